/*
 * Works out an FOB selling price for the sample open in an editor window. The constructor builds
 * the form and wires its controls, then FormShow fills the currency and loading-port lists from
 * the database and copies factory price, pieces per carton, carton volume and selling price out of
 * the editor's line edits found by object name. Choosing a currency fills in its rate and choosing
 * a container type fills in its volume. Button2Click turns the form's texts into FobInputs and
 * shows fobPrice's result. Button1Click copies that result into the editor's selling-price box,
 * unless FormShow found the editor hiding or masking prices, and then closes.
 */
#include "probj.h"

#include "admin/ui/admindialogs.h"
#include "catalogue/fob.h"
#include "catalogue/samplerules.h"
#include "data/dm.h"
#include "data/errors.h"
#include "kit/ui/amountboxes.h"
#include "shell/ui/prompts.h"
#include "shell/ui/windowkit.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace mx {

TFrprobj::TFrprobj(Tfrdm &dm, QWidget *editor) : QDialog(editor), m_dm(dm), m_editor(editor) {
    setObjectName(QStringLiteral("Frprobj"));
    // Qt deletes the dialog when it closes, so no pointer to it should be used after close().
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(FobMsg::Title);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::WindowStaysOnTopHint);
    setModal(true);
    ownWindow(this, editor);
    resize(371, 290);
    // centred on the main window, the top of the editor's owners
    QWidget *top = editor;
    // Climbs the parentWidget links to the outermost widget, so the dialog centres on the main
    // window rather than on the editor itself.
    while (top && top->parentWidget())
        top = top->parentWidget();
    centreFrameOn(this, top);

    // Each control gets an object name so it can be found by name, the same way editorField finds
    // the editor's boxes.
    auto edit = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    auto combo = [this](const char *name, bool editable) {
        auto *c = new QComboBox(this);
        c->setObjectName(QString::fromLatin1(name));
        c->setEditable(editable);
        return c;
    };
    edj_j = edit("edj_j");
    esl_s = edit("esl_s");
    Esptj = edit("Esptj");
    Esptj->setReadOnly(true);
    Cbhjtype = combo("Cbhjtype", false);
    for (const ContainerType &t : containerTypes())
        Cbhjtype->addItem(t.name);
    // Cbhjtype's change signal is connected only further down, so this selection does not run
    // CbhjtypeChange; epctj keeps the fixed text set on the next lines.
    Cbhjtype->setCurrentText(kStartContainer);
    epctj = edit("epctj");
    epctj->setText(QStringLiteral("56"));
    epchy = edit("epchy");
    epchy->setText(QStringLiteral("600"));
    cbsprate = combo("cbsprate", true);
    // The margin list is editable, so a value outside 1 to 10 may be typed; Button2Click parses
    // whatever text the box holds.
    for (int i = 1; i <= 10; ++i)
        cbsprate->addItem(QString::number(i));
    cbsprate->setCurrentText(QStringLiteral("8"));
    cbhbzl = combo("cbhbzl", true);
    // a name typed is looked up, never added to the list of the currencies
    cbhbzl->setInsertPolicy(QComboBox::NoInsert);
    // The list is still empty here; FormShow refills it and sets the same text again.
    cbhbzl->setEditText(QStringLiteral("RMB"));
    ehbhl = edit("ehbhl");
    ehbhl->setText(QStringLiteral("1.0"));
    cbloadport = combo("cbloadport", true);
    cbloadport->setEditText(QStringLiteral("深圳"));
    espdjw = edit("espdjw");
    // Tags the two price boxes with their fields, dj_j and dj; FormShow uses amountFieldOf on them
    // to find the editor's boxes for the same fields.
    setAmountField(edj_j, QStringLiteral("dj_j"));
    setAmountField(espdjw, QStringLiteral("dj"));

    auto *form = new QFormLayout;
    // Kept so FormShow can hide a whole row, label and box together, with setRowVisible.
    m_form = form;
    form->addRow(QStringLiteral("出厂价格"), edj_j);
    form->addRow(QStringLiteral("外箱装量"), esl_s);
    form->addRow(QStringLiteral("外箱体积"), Esptj);
    form->addRow(QStringLiteral("货柜类型"), Cbhjtype);
    form->addRow(QStringLiteral("每柜体积"), epctj);
    form->addRow(QStringLiteral("每柜费用"), epchy);
    form->addRow(QStringLiteral("利润率 (%)"), cbsprate);
    form->addRow(QStringLiteral("货币种类"), cbhbzl);
    form->addRow(QStringLiteral("货币汇率"), ehbhl);
    form->addRow(QStringLiteral("装运港"), cbloadport);
    form->addRow(QStringLiteral("FOB价格"), espdjw);
    Button2 = new QPushButton(QStringLiteral("计算报价"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button1 = new QPushButton(QStringLiteral("确定"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button2);
    buttons->addWidget(Button1);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(8, 6, 8, 6);
    lay->setSpacing(4);
    form->setVerticalSpacing(3);
    lay->addLayout(form);
    lay->addLayout(buttons);

    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Cbhjtype, &QComboBox::currentTextChanged, this, [this] { CbhjtypeChange(); });
    // textActivated fires only when the operator picks an entry, not on setEditText, so the
    // default set in FormShow does not trigger a lookup.
    connect(cbhbzl, &QComboBox::textActivated, this, [this] { cbhbzlChange(); });
    // a typed name is looked up once it is complete, not at every key
    connect(cbhbzl->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        // isModified is true only after typing. Resetting it before the lookup stops a second
        // editingFinished, such as the focus leaving after Return, from looking the same name up
        // again.
        if (cbhbzl->lineEdit()->isModified()) {
            cbhbzl->lineEdit()->setModified(false);
            cbhbzlChange();
        }
    });
    // Runs from the constructor, so the form is filled before the dialog is first shown.
    FormShow();
}

// Null when there is no editor or it has no QLineEdit of that name; callers test for null, so a
// missing box leaves this dialog's own value.
QLineEdit *TFrprobj::editorField(const char *name) const {
    return m_editor ? m_editor->findChild<QLineEdit *>(QString::fromLatin1(name)) : nullptr;
}

void TFrprobj::FormShow() {
    runGuarded(this, "TFrprobj", [this] {
        Connection &c = m_dm.ADOCon;
        {
            // Silences cbhbzl's own signals while its list is cleared and rebuilt.
            QSignalBlocker block(cbhbzl);
            cbhbzl->clear();
            QSqlQuery q = c.exec(QStringLiteral("SELECT name from hbzl"));
            while (q.next())
                cbhbzl->addItem(q.value(0).toString().trimmed());
            // Only the shown currency goes back to its default; ehbhl is not recalculated here.
            cbhbzl->setEditText(QStringLiteral("RMB"));
        }
        cbloadport->clear();
        QSqlQuery q = c.exec(QStringLiteral("SELECT loadport from pcyh"));
        while (q.next())
            cbloadport->addItem(q.value(0).toString().trimmed());
        cbloadport->setEditText(QStringLiteral("深圳"));
        // Each value is copied only when the editor has that box; otherwise the field keeps the
        // value set in the constructor (empty for edj_j, esl_s, Esptj and espdjw).
        if (QLineEdit *e = editorField("Edit17"))
            edj_j->setText(e->text());
        if (QLineEdit *e = editorField("Edit13"))
            esl_s->setText(e->text());
        if (QLineEdit *e = editorField("Esptj"))
            Esptj->setText(e->text());
        if (QLineEdit *e = editorField("Edit18"))
            espdjw->setText(e->text());
        // a price the editor hides or masks from this operator is hidden or masked here too, and a
        // selling price he may not see is not written back
        m_writeBack = true;
        for (QLineEdit *mine : {edj_j, espdjw}) {
            // the editor's box of the same field
            QLineEdit *e = nullptr;
            if (m_editor)
                for (QWidget *w : amountBoxes(m_editor, {amountFieldOf(mine)}))
                    if (w->window() == m_editor)
                        e = qobject_cast<QLineEdit *>(w);
            if (!e)
                continue;
            // isVisibleTo asks whether the box would show within the editor, whether or not the
            // editor itself is on screen.
            const bool hidden = !e->isVisibleTo(m_editor);
            const bool masked = e->echoMode() != QLineEdit::Normal;
            // A box the editor shows puts the row back, so a repeated FormShow can also undo an
            // earlier hiding.
            m_form->setRowVisible(mine, !hidden);
            if (masked) {
                // The value is still copied in, but it is shown the same masked way and cannot be
                // typed over.
                mine->setEchoMode(e->echoMode());
                mine->setStyleSheet(e->styleSheet());
                mine->setReadOnly(true);
            }
            if (mine == espdjw && (hidden || masked))
                m_writeBack = false;
            // the price worked out from a hidden factory price would show it back
            if (mine == edj_j && (hidden || masked))
                Button2->setEnabled(false);
        }
    });
}

void TFrprobj::cbhbzlChange() {
    runGuarded(this, "TFrprobj", [this] {
        // An unknown currency leaves ehbhl with its previous rate and only shows a message.
        const auto rate = fobCurrencyRate(m_dm.ADOCon, cbhbzl->currentText());
        if (!rate) {
            inform(this, FobMsg::NoCurrency);
            return;
        }
        ehbhl->setText(*rate);
    });
}

void TFrprobj::CbhjtypeChange() {
    // An unknown container type leaves epctj unchanged; otherwise the volume is written in
    // QString::number's default format.
    if (const auto v = containerVolume(Cbhjtype->currentText()))
        epctj->setText(QString::number(*v));
}

void TFrprobj::Button2Click() {
    // A disabled button emits no clicked, but the method is public; this check stops a direct call
    // from working out a price from a factory price FormShow found hidden or masked.
    if (!Button2->isEnabled())
        return;
    runGuarded(this, "TFrprobj", [this] {
        // an empty volume or rate is no more a number than a zero one
        if (Esptj->text().trimmed().isEmpty() || ehbhl->text().trimmed().isEmpty()) {
            inform(this, FobMsg::ZeroVolumeOrRate);
            return;
        }
        // the other inputs: an empty one is no number either, and fails as a malformed one does
        auto number = [](const QString &text) {
            if (text.trimmed().isEmpty())
                throw ConvertError(QStringLiteral("'' 不是有效的数字"));
            return fieldNumber(text);
        };
        FobInputs in;
        in.cartonVolume = number(Esptj->text());
        in.rate = number(ehbhl->text());
        in.factoryPrice = number(edj_j->text());
        in.piecesPerCarton = number(esl_s->text());
        in.containerVolume = number(epctj->text());
        in.containerCost = number(epchy->text());
        // The margin is read from the combo's text, so a typed value counts as well as a listed
        // one.
        in.margin = number(cbsprate->currentText());
        try {
            espdjw->setText(fobPrice(in));
        } catch (const Refusal &r) {
            inform(this, r.message());
        }
    });
}

void TFrprobj::Button1Click() {
    // With no Edit18 in the editor, or with write-back off, 确定 only closes; close() deletes the
    // dialog, so nothing may follow it.
    if (QLineEdit *e = editorField("Edit18"); e && m_writeBack)
        e->setText(espdjw->text());
    close();
}

} // namespace mx
