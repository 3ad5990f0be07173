/*
 * Builds the terms page of a shipping document from the kBoxes table, fills it from the stored
 * header and the first page, and saves it back. The constructor lays out the boxes twelve to a
 * column with Enter, arrow and date-picker handling. TabSheet2Show fills them while m_filling is
 * set, and values() reads them into ShippingTermsValues for Button1Click to save. m_pageTyped
 * links these steps: boxes typed into since the last fill, save or cancel are not overwritten when
 * the page is shown again. The currency box looks up its rate only when its name differs from
 * m_currencyShown.
 */
#include "termspage.h"

#include "admin/ui/admindialogs.h"
#include "data/dataset.h"
#include "data/dm.h"
#include "data/errors.h"
#include "data/format.h"
#include "data/schema.h"
#include "export/shippingterms.h"
#include "exportdetail.h"
#include "kit/ui/documentwindow.h"
#include "shell/dateformat.h"
#include "shell/ui/pickdate.h"
#include "shell/ui/prompts.h"

#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSqlQuery>
#include <QToolButton>

namespace mx {

namespace {
// One row of the page: its label, the widget's object name and its kind. 'D' is a date box left
// writable: it takes the digit validator and the picker button, and is counted among the typed
// boxes.
struct Box {
    const char *caption, *name;
    char kind; // t text, n number, d date (picker), r read-only, c list
};
// Thirty-six boxes in page order, which is also the Enter order; laid out twelve to a column, they
// fill three label-and-box column pairs.
const Box kBoxes[] = {
    {"出口单号", "Eintno", 'r'},       {"货票日期", "Ebilldate", 'd'},   {"发票号码", "Ehph", 't'},
    {"报价方式", "Cbtrademeans", 'c'}, {"结汇方式", "Cbpaymeans", 'c'},  {"合同编号", "Econtract", 't'},
    {"有效日期", "Einviddate", 'd'},   {"交货日期", "Eoutdate", 'D'},    {"佣金率(%)", "Eyjl", 'n'},
    {"预付订金", "Epreamount", 'n'},   {"货柜类型", "Cbhjtype", 'c'},    {"货柜号码", "Ehjh", 't'},
    {"车牌号码", "Ecph", 't'},         {"提单号", "Ecusttake", 't'},     {"目的港", "Edestport", 't'},
    {"封条编号", "Ehth", 't'},         {"铅封号码", "Eyhh", 't'},        {"装运港", "Eloadport", 't'},
    {"船  名", "Ebgport", 't'},        {"拖车行", "Etcport", 't'},       {"信用证号", "Ezsh", 't'},
    {"客户号", "Ecustomerid", 'r'},    {"客户名", "Ecustomername", 'r'}, {"联系人", "Epersondeal", 'r'},
    {"报关费用", "Ebgh", 'n'},         {"拖车费用", "Etch", 'n'},        {"海运费用", "Ehyh", 'n'},
    {"装柜费用", "Ezjh", 'n'},         {"ORC费用", "Eorch", 'n'},        {"提单费用", "Efetchh", 'n'},
    {"CO或FO费用", "Ecofoh", 'n'},     {"保险费用", "Ebsh", 'n'},        {"货币种类", "Cbhbzl", 'c'},
    {"货币汇率", "Ehbhl", 'n'},        {"备注", "Eremark", 't'},         {"负责人", "Eemployee", 'r'}};

// Money, rates and percentages are shown with two decimals, so 6.5 reads 6.50.
QString fixed(double v) {
    return QString::number(v, 'f', 2);
}
double number(const QString &t) {
    // an empty box is no number here; otherwise the one rule of typed numbers (no "inf", "1e308")
    if (t.trimmed().isEmpty())
        throw ConvertError(QStringLiteral("'%1' 不是有效的数字").arg(t));
    return parseNumberText(t);
}
} // namespace

ShippingTermsPage::ShippingTermsPage(ExportEditor *editor) : QWidget(editor), m_editor(editor) {
    setObjectName(QStringLiteral("TabSheet2"));
    auto *grid = new QGridLayout(this);
    // Shared by the number boxes and both kinds of date box: only digits and points can be typed,
    // so a minus sign cannot.
    auto *digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), this);
    const int perColumn = 12;
    int i = 0;
    for (const Box &b : kBoxes) {
        const QString name = QString::fromLatin1(b.name);
        QWidget *w;
        if (b.kind == 'c') {
            auto *c = new QComboBox(this);
            c->setEditable(true);
            c->lineEdit()->installEventFilter(this);
            w = c;
        } else {
            auto *e = new QLineEdit(this);
            // Read-only ('r') and picker-only ('d') boxes are still line edits in m_boxes but stay
            // out of m_typed, so setReadOnlyPage never makes them writable.
            e->setReadOnly(b.kind == 'r' || b.kind == 'd');
            if (b.kind == 'n' || b.kind == 'd' || b.kind == 'D')
                e->setValidator(digits);
            m_boxes.insert(name, e);
            if (b.kind != 'r' && b.kind != 'd')
                m_typed << e;
            w = e;
        }
        w->setObjectName(name);
        // a text box takes at most what its column of the export header holds
        if (b.kind == 't' || b.kind == 'c')
            if (const ColumnDef *col =
                    findColumn(QStringLiteral("outwlist"), name.mid(b.kind == 'c' ? 2 : 1));
                col && qstrcmp(col->kind, "t") == 0 && col->width > 0) {
                if (auto *c = qobject_cast<QComboBox *>(w))
                    c->lineEdit()->setMaxLength(col->width);
                else
                    static_cast<QLineEdit *>(w)->setMaxLength(col->width);
            }
        // A combo gets the filter both on itself and on its line edit; the Enter handling maps the
        // line edit back to the combo.
        w->installEventFilter(this);
        m_order << w;
        if (auto *c = qobject_cast<QComboBox *>(w)) {
            // Typing into a combo's text or choosing from its list both mark it as typed, so a
            // refill keeps the choice.
            connect(c->lineEdit(), &QLineEdit::textEdited, this, [this, c] { m_pageTyped.insert(c); });
            connect(c, &QComboBox::activated, this, [this, c] { m_pageTyped.insert(c); });
        } else {
            connect(static_cast<QLineEdit *>(w), &QLineEdit::textEdited, this, [this, w] { m_pageTyped.insert(w); });
        }
        // Labels sit in even grid columns and each box in the odd column to its right: box 14 goes
        // to row 2, columns 2 and 3.
        grid->addWidget(new QLabel(QString::fromUtf8(b.caption), this), i % perColumn, (i / perColumn) * 2);
        QWidget *cell = w;
        if (b.kind == 'd' || b.kind == 'D') {
            // "…" beside a date box opens the date picker, as its double click does
            cell = new QWidget(this);
            auto *h = new QHBoxLayout(cell);
            h->setContentsMargins(0, 0, 0, 0);
            h->setSpacing(1);
            h->addWidget(w, 1);
            auto *dots = new QToolButton(cell);
            dots->setText(QStringLiteral("…"));
            // The picker buttons are named by box: SpeedButton4 for Ebilldate, SpeedButton5 for
            // Eoutdate, and SpeedButton6 for Einviddate, the only other date box.
            dots->setObjectName(name == QLatin1String("Ebilldate")    ? QStringLiteral("SpeedButton4")
                                : name == QLatin1String("Eoutdate") ? QStringLiteral("SpeedButton5")
                                                                      : QStringLiteral("SpeedButton6"));
            h->addWidget(dots);
            m_dateButtons << dots;
            auto *box = static_cast<QLineEdit *>(w);
            connect(dots, &QToolButton::clicked, this, [this, box] { pickDate(box); });
        }
        grid->addWidget(cell, i % perColumn, (i / perColumn) * 2 + 1);
        ++i;
    }
    // Combos are not in m_boxes, so they are found by object name and reached through these
    // members.
    Cbtrademeans = findChild<QComboBox *>(QStringLiteral("Cbtrademeans"));
    Cbpaymeans = findChild<QComboBox *>(QStringLiteral("Cbpaymeans"));
    Cbhjtype = findChild<QComboBox *>(QStringLiteral("Cbhjtype"));
    Cbhbzl = findChild<QComboBox *>(QStringLiteral("Cbhbzl"));
    Cbtrademeans->addItems({QStringLiteral("F.O.B"), QStringLiteral("C.I.F"), QStringLiteral("C&F")});
    Cbpaymeans->addItems(
        {QStringLiteral("L/C"), QStringLiteral("D/P"), QStringLiteral("T/T"), QStringLiteral("OTHER")});
    Cbhbzl->lineEdit()->setValidator(nullptr);
    Button1 = new QPushButton(QStringLiteral("确定"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("取消"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(Button1);
    row->addWidget(Button2);
    // The buttons take row 12, below the twelve box rows, across all six grid columns.
    grid->addLayout(row, perColumn, 0, 1, 6);
    // Button1 follows the last box in the Enter order; Button2 is not in it. The arrow keys get
    // only the boxes.
    m_order << Button1;
    KeyChain::installArrows(this, m_order.mid(0, m_order.size() - 1));

    auto guarded = [this](const std::function<void()> &f) { m_editor->guarded(f); };
    // values() throws on a box that holds no number, so Button1 runs inside the editor's guard;
    // cancelling only clears the typed marks and switches pages.
    connect(Button1, &QPushButton::clicked, this, [this, guarded] { guarded([this] { Button1Click(); }); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    // the currency is looked up when chosen from the list, or when a typed name is left: never at
    // each key of a name being typed. The box's own completion rewrites the text as it is typed,
    // and a name equal to the list's current entry is not activated, so neither the modified flag
    // nor the activation tells a change: the name shown before does.
    auto lookUp = [this, guarded] {
        // m_filling stops TabSheet2Show's own setting of the box from starting a lookup.
        if (!m_filling && Cbhbzl->currentText() != m_currencyShown)
            guarded([this] { CbhbzlChange(); });
    };
    connect(Cbhbzl, &QComboBox::textActivated, this, lookUp);
    connect(Cbhbzl->lineEdit(), &QLineEdit::editingFinished, this, lookUp);
}

void ShippingTermsPage::TabSheet2Show() {
    Connection &c = m_editor->dm().ADOCon;
    const ShippingTermsValues t = readShippingTerms(c, m_editor->docNo());
    m_filling = true;
    // a box typed into on this page and not yet saved keeps what was typed
    auto set = [this](const char *n, const QString &v) {
        QLineEdit *box = m_boxes.value(QString::fromLatin1(n));
        if (!m_pageTyped.contains(box))
            box->setText(v);
    };
    auto setCombo = [this](QComboBox *box, const QString &v) {
        if (!m_pageTyped.contains(box))
            box->setCurrentText(v);
    };
    set("Eintno", m_editor->docNo());
    // what the first page shows, typed there or stored: its date, customer, currency, rate, note and
    // person in charge
    set("Ebilldate", m_editor->dateEdit->text());
    set("Ehph", t.hph);
    setCombo(Cbtrademeans, t.trademeans);
    setCombo(Cbpaymeans, t.paymeans);
    set("Econtract", t.contract);
    // an empty date stays empty rather than showing the zero date
    set("Einviddate", t.inviddate ? t.inviddate->date().toString(QStringLiteral("yyyy-MM-dd")) : QString());
    set("Eoutdate", t.outdate ? t.outdate->toString(QStringLiteral("yyyy-MM-dd")) : QString());
    set("Eyjl", fixed(t.yjl));
    set("Epreamount", fixed(t.preamount));
    setCombo(Cbhjtype, t.hjtype);
    set("Ehjh", t.hjh);
    set("Ecph", t.cph);
    set("Ecusttake", t.custtake);
    set("Edestport", t.destport);
    set("Ehth", t.hth);
    set("Eyhh", t.yhh);
    set("Eloadport", t.loadport);
    set("Ebgport", t.bgport);
    set("Etcport", t.tcport);
    set("Ezsh", t.zsh);
    set("Ecustomerid", m_editor->Edit2->text());
    set("Ecustomername", m_editor->Edit3->text());
    set("Epersondeal", m_editor->Edit4->text());
    set("Ebgh", fixed(t.bgh));
    set("Etch", fixed(t.tch));
    set("Ehyh", fixed(t.hyh));
    set("Ezjh", fixed(t.zjh));
    set("Eorch", fixed(t.orch));
    set("Efetchh", fixed(t.fetchh));
    set("Ecofoh", fixed(t.cofoh));
    set("Ebsh", fixed(t.bsh));
    setCombo(Cbhbzl, m_editor->currencyEdit->text());
    // Recorded after the fill, so leaving the box with the name it was filled with starts no
    // lookup; only a different name does.
    m_currencyShown = Cbhbzl->currentText();
    set("Ehbhl", m_editor->rateEdit->text());
    set("Eremark", m_editor->Edit9->text());
    set("Eemployee", m_editor->Edit16->text());
    m_filling = false;
}

// Reads every writable term; the document number, customer fields and person in charge are only
// shown and are not read. Any number box that is empty or holds no number throws ConvertError, so
// nothing half-read is returned.
ShippingTermsValues ShippingTermsPage::values() const {
    ShippingTermsValues t;
    auto text = [this](const char *n) { return m_boxes.value(QString::fromLatin1(n))->text(); };
    t.hbzl = Cbhbzl->currentText();
    t.hbhl = number(text("Ehbhl"));
    t.trademeans = Cbtrademeans->currentText();
    t.paymeans = Cbpaymeans->currentText();
    t.hph = text("Ehph");
    t.zsh = text("Ezsh");
    t.hjh = text("Ehjh");
    t.hjtype = Cbhjtype->currentText();
    t.cph = text("Ecph");
    t.loadport = text("Eloadport");
    t.destport = text("Edestport");
    t.bgport = text("Ebgport");
    t.custtake = text("Ecusttake");
    t.contract = text("Econtract");
    t.billdate = dateBox(text("Ebilldate"));
    t.outdate = dateBox(text("Eoutdate"));
    // The validity date is stored as that day at 00:00; with no date from dateBox it stays unset.
    if (const std::optional<QDate> d = dateBox(text("Einviddate")))
        t.inviddate = QDateTime(*d, QTime(0, 0));
    t.tcport = text("Etcport");
    t.yjl = number(text("Eyjl"));
    t.preamount = number(text("Epreamount"));
    t.bgh = number(text("Ebgh"));
    t.tch = number(text("Etch"));
    t.hyh = number(text("Ehyh"));
    t.zjh = number(text("Ezjh"));
    t.orch = number(text("Eorch"));
    t.fetchh = number(text("Efetchh"));
    t.cofoh = number(text("Ecofoh"));
    t.bsh = number(text("Ebsh"));
    t.hth = text("Ehth");
    t.yhh = text("Eyhh");
    t.remark = text("Eremark");
    return t;
}

void ShippingTermsPage::Button1Click() {
    // Mode F saves nothing and leaves the page as it is.
    if (m_editor->EditMode == QLatin1String("F"))
        return;
    // values() runs before anything is written, so a bad number stops the save before
    // saveShippingTerms is called.
    const ShippingTermsValues t = values();
    saveShippingTerms(m_editor->dm().ADOCon, m_editor->docNo(), t);
    // After the save nothing on the page counts as typed, so the next show fills every box from
    // the stored terms.
    m_pageTyped.clear();
    m_editor->pageSaved();
    m_editor->reloadDocument();
    // The first page gets what was saved: the remark, the bill date only when one was given, the
    // currency, and the rate at two decimals.
    m_editor->Edit9->setText(t.remark);
    if (t.billdate)
        m_editor->dateEdit->setText(dateToText(*t.billdate));
    m_editor->currencyEdit->setText(t.hbzl);
    m_editor->rateEdit->setText(fixed(t.hbhl));
    m_editor->showFirstPage();
}

void ShippingTermsPage::Button2Click() {
    // what was typed here goes: the page shows the terms afresh next time
    m_pageTyped.clear();
    m_editor->showFirstPage();
}

void ShippingTermsPage::CbhbzlChange() {
    // said once for a name that is none, however the box is left
    m_currencyShown = Cbhbzl->currentText();
    const std::optional<double> rate = currencyRate(m_editor->dm().ADOCon, Cbhbzl->currentText());
    if (!rate) {
        inform(m_editor, kNoSuchCurrency);
        return;
    }
    // A found rate replaces whatever rate was shown, typed or not, with two decimals.
    m_boxes.value(QStringLiteral("Ehbhl"))->setText(fixed(*rate));
}

bool ShippingTermsPage::eventFilter(QObject *o, QEvent *e) {
    if (e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            QObject *w = o;
            // Enter inside a combo arrives at its line edit; the combo is what m_order holds.
            if (auto *le = qobject_cast<QLineEdit *>(o); le && qobject_cast<QComboBox *>(le->parentWidget()))
                w = le->parentWidget();
            const int i = m_order.indexOf(static_cast<QWidget *>(w));
            // Enter moves to the next widget in m_order, so from Eemployee, the last box, it goes
            // to Button1. On Button1 the key is passed on.
            if (i >= 0 && i + 1 < m_order.size()) {
                m_order[i + 1]->setFocus(Qt::TabFocusReason);
                return true;
            }
        }
    } else if (e->type() == QEvent::FocusOut) {
        // the number boxes but the deposit are never left empty
        auto *le = qobject_cast<QLineEdit *>(o);
        // Only editable boxes with the digit validator qualify, which means the number boxes and
        // Eoutdate. Eoutdate is excluded by name like the deposit, so that date can stay empty.
        if (le && le->validator() && le->text().isEmpty() && !le->isReadOnly() &&
            le->objectName() != QLatin1String("Epreamount") && le->objectName() != QLatin1String("Eoutdate"))
            le->setText(QStringLiteral("0"));
    } else if (e->type() == QEvent::MouseButtonDblClick) {
        auto *le = qobject_cast<QLineEdit *>(o);
        // Double click opens the picker on the three date boxes, and the event is consumed.
        if (le && (le->objectName() == QLatin1String("Ebilldate") ||
                   le->objectName() == QLatin1String("Eoutdate") ||
                   le->objectName() == QLatin1String("Einviddate"))) {
            pickDate(le);
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

void ShippingTermsPage::pickDate(QLineEdit *box) {
    // A read-only page ignores both the double click and the button.
    if (m_readOnly)
        return;
    runGuarded(m_editor, "Tfroutwdetail", [this, box] {
        const QString before = box->text();
        pickDateIntoBox(box);
        // A date left unchanged does not mark the box as typed.
        if (box->text() != before)
            m_pageTyped.insert(box);
    });
}

void ShippingTermsPage::setReadOnlyPage(bool readOnly) {
    // a posted document's terms stay readable; nothing on the page changes them
    m_readOnly = readOnly;
    // Only m_typed boxes are toggled; 'r' and 'd' boxes stay read-only either way, and the picker
    // alone fills the latter.
    for (QLineEdit *e : m_typed)
        e->setReadOnly(readOnly);
    for (QComboBox *c : {Cbtrademeans, Cbpaymeans, Cbhjtype, Cbhbzl})
        c->setEnabled(!readOnly);
    for (QToolButton *b : m_dateButtons)
        b->setEnabled(!readOnly);
    // Button2 stays visible, so a read-only page can still go back to the lines.
    Button1->setVisible(!readOnly);
}

} // namespace mx
