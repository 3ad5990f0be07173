/*
 * An editor for one stored customer sample, built on SampleEditor, that only changes the sale
 * price. The constructor relabels the manufacturer block as a customer block, hides the append,
 * picture and size tools, and rewires the save and navigation buttons to this class's handlers.
 * The rows are the customer window's TabSheet1 list. moveClick moves that list, and showRow reads
 * the row's stored price into m_read, shows it, applies this editor's rights and locks the
 * customer boxes. saveClick checks the group and the price, saves the price together with m_read,
 * then refreshes and relocates the row. Leaving the customer code box runs customerCodeExit, which
 * only refills the boxes shown.
 */
#include "cproductedit.h"

#include "customer.h"
#include "custsamplepage.h"

#include "admin/rights.h"
#include "admin/ui/admindialogs.h"
#include "catalogue/cataloguelist.h"
#include "kit/grouptree.h"
#include "kit/ui/amountboxes.h"
#include "catalogue/samplerules.h"
#include "catalogue/samplesave.h"
#include "catalogue/ui/img2.h"
#include "data/dataset.h"
#include "data/dm.h"
#include "data/errors.h"
#include "partners/customersamples.h"
#include "shell/session.h"
#include "shell/ui/prompts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSpinBox>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

namespace mx {

namespace {
// Passed to SampleEditor and used by runGuarded in each handler.
const char *kClass = "Tfrcproductedit";
const QString kTitle = QStringLiteral("客户样品修改-只能修改销售价,其它资料不能修改.");
const QString kPanel1 = QStringLiteral("客户样品资料,是针对某客户而保存历史样品资料,方便以后对客户报价或订货。");
const QString kPanel2 = QStringLiteral("客户样品图片与总样品库中的相同样品的图片相同.");
const QString kCodeEmpty = QStringLiteral("客户号不能为空,请输入客户号！");
const QString kCodeTwice = QStringLiteral("客户号出现二个以上相同，请到客户资料查询并修改！！");

// The masked box keeps its text but shows it as echo characters drawn in the base colour.
void maskText(QLineEdit *e, bool masked) {
    // "$" signs in the field's own background colour, as the sample editors mask a field
    e->setEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
    // An empty style sheet undoes the masking style, so one call reverses the other.
    e->setStyleSheet(masked ? QStringLiteral("QLineEdit { lineedit-password-character: 36; color: palette(base); }")
                            : QString());
}
} // namespace

Tfrcproductedit::Tfrcproductedit(TFrcustomer *customers)
    // a stored sample, the page's current row, which showRow reads
    : SampleEditor(customers->dm(), customers, Kind::Provider, QString::fromLatin1(kClass), false, QString()),
      m_customers(customers) {
    setObjectName(QStringLiteral("frcproductedit"));
    setWindowTitle(kTitle);
    resize(800, 554);
    // the customer block in place of the manufacturer's
    GroupBox1->setTitle(QStringLiteral("客户资料"));
    // Labels are matched by their exact text. A manufacturer caption found in the map takes the
    // customer caption, and the second phone and mobile labels are hidden.
    const QHash<QString, QString> captions{{QStringLiteral("厂号"), QStringLiteral("客号")},
                                           {QStringLiteral("厂名"), QStringLiteral("客户名")},
                                           {QStringLiteral("电话1"), QStringLiteral("电话")},
                                           {QStringLiteral("手机1"), QStringLiteral("手机")}};
    for (QLabel *l : GroupBox1->findChildren<QLabel *>()) {
        if (captions.contains(l->text()))
            l->setText(captions.value(l->text()));
        else if (l->text() == QStringLiteral("电话2") || l->text() == QStringLiteral("手机2"))
            l->hide();
    }
    Edit26->hide();
    Edit27->hide();
    SpeedButton1->hide();
    // one row is corrected here: no new sample, no picture of its own, no picture tools
    for (QWidget *w : {static_cast<QWidget *>(Bappend), static_cast<QWidget *>(Button1),
                       static_cast<QWidget *>(Button5), static_cast<QWidget *>(ToolBar1),
                       static_cast<QWidget *>(eWidth), static_cast<QWidget *>(eHeight),
                       static_cast<QWidget *>(ecompress), static_cast<QWidget *>(UpDown1)})
        w->hide();
    // Labels inside GroupBox2 are skipped, so only the same-named labels outside it are hidden.
    for (QLabel *l : findChildren<QLabel *>())
        if (l->parentWidget() != GroupBox2 &&
            (l->text() == QStringLiteral("宽") || l->text() == QStringLiteral("高") ||
             l->text() == QStringLiteral("压比%")))
            l->hide();
    StatusPanel1->setText(kPanel1);
    StatusPanel2->setText(kPanel2);

    // This removes the base class's connections from Bpost to this object. Without it, both the
    // base save and saveClick would run on one click.
    disconnect(Bpost, &QPushButton::clicked, this, nullptr);
    connect(Bpost, &QPushButton::clicked, this, [this] { saveClick(); });
    // Codes -1 to -4 stand for first, prior, next and last in moveClick.
    for (auto [b, to] : {std::pair{BFirst, -1}, std::pair{BPrior, -2}, std::pair{BNext, -3}, std::pair{BLast, -4}}) {
        disconnect(b, &QPushButton::clicked, this, nullptr);
        // The structured binding is copied to a plain variable so that the lambda can capture it.
        const int where = to;
        connect(b, &QPushButton::clicked, this, [this, where] { moveClick(where); });
    }
    // 修改 opens the customer block as well, 客号 included
    connect(CheckBox1, &QCheckBox::clicked, this, [this] { lockCustomer(); });
}

// Every handler works on the current row of the customer window's sample page.
Dataset *Tfrcproductedit::list() const { return m_customers->TabSheet1->list(); }

GroupTreeView *Tfrcproductedit::groupTree() const { return m_customers->TabSheet1->tv_zb; }

QWidget *Tfrcproductedit::windowToEnable() const { return m_customers; }

// A key missing from the map yields empty text, so an empty map clears all eight boxes.
void Tfrcproductedit::fillCustomer(const QVariantMap &row) {
    Edit3->setText(row.value(QStringLiteral("name")).toString());
    Edit1->setText(row.value(QStringLiteral("tel")).toString());
    Edit4->setText(row.value(QStringLiteral("movetel")).toString());
    Edit5->setText(row.value(QStringLiteral("persondeal")).toString());
    Edit31->setText(row.value(QStringLiteral("fax")).toString());
    Edit32->setText(row.value(QStringLiteral("email")).toString());
    Edit33->setText(row.value(QStringLiteral("addr")).toString());
    Edit34->setText(row.value(QStringLiteral("url")).toString());
}

void Tfrcproductedit::loadManufacturer() {
    Dataset *rows = list();
    // The code box shows the id of the customer whose intno the current sample row holds in
    // cuintno.
    const QVariant id = dm().ADOCon.scalar(QStringLiteral("SELECT id from customer WHERE (intno=:p1)"),
                                           {{QStringLiteral("p1"), rows->value(QStringLiteral("cuintno")).toString()}});
    Edit25->setText(id.toString());
    // The other boxes come from the customer window's current row. An empty or closed dataset
    // gives an empty map, which clears them.
    Dataset *c = m_customers->dataset();
    QVariantMap row;
    if (c->isActive() && !c->isEmpty())
        for (const char *f : {"name", "tel", "movetel", "persondeal", "fax", "email", "addr", "url"})
            row.insert(QString::fromLatin1(f), c->value(QString::fromLatin1(f)));
    fillCustomer(row);
}

void Tfrcproductedit::showRow() {
    Dataset *rows = list();
    // With no row, m_read is a default RowRead. saveClick later hands m_read back to the save.
    m_read = rows->isActive() && !rows->isEmpty()
                 ? readCustomerSamplePrice(dm().ADOCon, rows->value(QStringLiteral("intno")).toString())
                 : RowRead();
    // The order matters: showSample applies the sample editor's rights, applyCustomerRights then
    // replaces them, and lockCustomer sets read-only last.
    showSample();
    applyCustomerRights();
    lockCustomer();
}

void Tfrcproductedit::lockCustomer() {
    // The customer boxes are editable only while CheckBox1 is checked.
    const bool on = CheckBox1->isChecked();
    for (QLineEdit *e : {Edit25, Edit3, Edit1, Edit4, Edit5, Edit31, Edit32, Edit33, Edit34})
        e->setReadOnly(!on);
}

void Tfrcproductedit::applyCustomerRights() {
    // the show applied the sample editors' rights; this editor's own replace them
    m_customerHidden = false;
    GroupBox1->setVisible(true);
    for (QWidget *w : {static_cast<QWidget *>(Edit17), static_cast<QWidget *>(Label17),
                       static_cast<QWidget *>(Edit18), static_cast<QWidget *>(Label18),
                       static_cast<QWidget *>(ComboBox3), static_cast<QWidget *>(Label3)})
        w->setVisible(true);
    for (QWidget *w : {static_cast<QWidget *>(Bpost), static_cast<QWidget *>(CheckBox1),
                       static_cast<QWidget *>(Button2)})
        w->setEnabled(true);
    maskText(Edit17, false);
    maskText(Edit18, false);
    maskText(Edit20, false);
    const Session &s = session();
    // Administrators keep the full editor.
    if (s.isAdministrator())
        return;
    Connection &c = dm().ADOCon;
    const QString product = QStringLiteral("product"), customer = QStringLiteral("customer");
    // the rows are the customer's, as the history browser's delete is: the save rule needs the
    // customer modify right besides
    // the customer window's own modify right (客户资料 open, as it is for its 修改), and what the
    // policy asks of a change of the rows
    if (!allowed(c, s.OperatorNo, product, Right::Modify) || !m_customers->hasRight(Right::Modify) ||
        !mayChangeRows(c, s.OperatorNo, QStringLiteral("cproduct"))) {
        Bpost->setEnabled(false);
        CheckBox1->setEnabled(false);
    }
    // Without the amounts right, the boxes named by the policy are masked, both price boxes become
    // read-only, and ComboBox3 is fixed at 1.00.
    if (!allowed(c, s.OperatorNo, product, Right::Amounts)) {
        // which boxes: the rights policy's rule of this editor (the sample editor marks them)
        for (QWidget *w : hiddenAmountBoxes(c, s.OperatorNo, product, this))
            if (auto *e = qobject_cast<QLineEdit *>(w))
                maskText(e, true);
        Edit17->setReadOnly(true);
        Edit18->setReadOnly(true);
        ComboBox3->setEditText(QStringLiteral("1.00"));
        ComboBox3->setEnabled(false);
    }
    // Without the customer view right, the customer block is hidden, Edit20 is masked, and saving
    // and Button2 are disabled.
    if (!allowed(c, s.OperatorNo, customer, Right::View)) {
        m_customerHidden = true;
        Edit17->setVisible(false);
        Label17->setVisible(false);
        maskText(Edit20, true);
        GroupBox1->setVisible(false);
        Bpost->setEnabled(false);
        Button2->setEnabled(false);
    }
}

// An empty or closed list leaves the editor unchanged.
void Tfrcproductedit::moveClick(int to) {
    runGuarded(this, kClass, [this, to] {
        Dataset *ds = list();
        if (!ds->isActive() || ds->isEmpty())
            return;
        // Any code other than -1, -2 or -3 moves to the last row.
        if (to == -1)
            ds->first();
        else if (to == -2)
            ds->prior();
        else if (to == -3)
            ds->next();
        else
            ds->last();
        // setStoredRecord runs after the move and before showRow, which then shows the new current
        // row.
        setStoredRecord();
        showRow();
    });
}

void Tfrcproductedit::saveClick() {
    runGuarded(this, kClass, [this] {
        // The rights checks disable Bpost, so a refused save stops here as well.
        if (!Bpost->isEnabled())
            return;
        Dataset *ds = list();
        if (!ds->isActive() || ds->isEmpty())
            return;
        GroupRow group;
        // The trimmed group name must match a group in producttv. Focus goes back to the combo
        // only if it is visible.
        if (!findGroupByName(dm().ADOCon, QStringLiteral("producttv"), ComboBox4->currentText().trimmed(), &group)) {
            inform(this, CustSampleMsg::GroupMissing);
            if (ComboBox4->isVisible())
                ComboBox4->setFocus();
            return;
        }
        // The price in Edit18 must pass checkNumber before anything is saved.
        if (!checkNumber(Edit18))
            return;
        const QString key = ds->value(QStringLiteral("intno")).toString();
        // refused when another PC deleted the row: then no picture file is touched either; a price
        // box left as shown keeps the stored price unrounded
        try {
            saveCustomerSamplePrice(dm().ADOCon, key, Edit18->text(), shownNumber(QStringLiteral("dj")),
                                    session().OperatorNo, &m_read);
        } catch (const Refusal &) {
            // another PC's save stands: the editor shows the row as stored now, then says why
            ds->refresh();
            // If the row is still there, it is shown as now stored. Then the Refusal is rethrown
            // for runGuarded to report.
            if (ds->locate(QStringLiteral("intno"), key))
                showRow();
            throw;
        }
        // When the picture file exists but is not writable, the editor tries to add owner and user
        // write permission. It warns only if that fails, and the save itself stands.
        const QString picture = safePictureFile(localPictureFolder(), Edit14->text(), ds->value(QStringLiteral("gsbh")).toString());
        if (!picture.isEmpty() && QFileInfo::exists(picture) && !QFileInfo(picture).isWritable() &&
            !QFile::setPermissions(picture, QFile::permissions(picture) | QFileDevice::WriteOwner | QFileDevice::WriteUser))
            inform(this, SampleSaveMsg::ReadOnlyPicture);
        // The list is refreshed and relocated by key, and m_read is re-read, so the next save
        // starts from the values now stored.
        ds->refresh();
        ds->locate(QStringLiteral("intno"), key);
        m_read = readCustomerSamplePrice(dm().ADOCon, key);
        setStoredRecord();
        inform(this, CustSampleMsg::Saved);
    });
}

void Tfrcproductedit::customerCodeExit() {
    // m_inCodeExit stops re-entry, since the message or focus change below can raise another
    // FocusOut on Edit25. A read-only code box is not checked at all.
    if (Edit25->isReadOnly() || m_inCodeExit)
        return;
    m_inCodeExit = true;
    runGuarded(this, kClass, [this] {
        const QString code = Edit25->text().trimmed();
        // An empty code is refused and focus returns to the box.
        if (code.isEmpty()) {
            inform(this, kCodeEmpty);
            Edit25->setFocus();
            return;
        }
        Connection &c = dm().ADOCon;
        // a customer given to other operators only is not found here, as in the document editors
        const QString held = c.scalar(QStringLiteral("SELECT id from customer WHERE (intno=:p1)"),
                                      {{QStringLiteral("p1"), list()->value(QStringLiteral("cuintno"))}})
                                 .toString();
        if (!mayNameCustomer(c, session().OperatorNo, code, held))
            return;
        QSqlQuery q =
            c.exec(QStringLiteral("SELECT * from customer WHERE (id=:p1)"), {{QStringLiteral("p1"), code}});
        QList<QVariantMap> rows;
        while (q.next()) {
            QVariantMap r;
            for (int i = 0; i < q.record().count(); ++i)
                r.insert(q.record().fieldName(i).toLower(), q.value(i));
            rows << r;
        }
        // Duplicate ids draw a warning, but the first row is still used below.
        if (rows.size() > 1)
            inform(this, kCodeTwice);
        if (!rows.isEmpty() && rows.first().value(QStringLiteral("id")).toString() == code) {
            // only what is shown: the row's customer never changes
            Edit25->setText(code);
            fillCustomer(rows.first());
        }
    });
    // The flag is cleared after runGuarded returns, so later focus-outs are checked again.
    m_inCodeExit = false;
}

bool Tfrcproductedit::eventFilter(QObject *watched, QEvent *event) {
    // FocusOut is not consumed, so the focus change still happens.
    if (watched == Edit25 && event->type() == QEvent::FocusOut) {
        customerCodeExit();
        return false;
    }
    if (event->type() == QEvent::MouseButtonDblClick) {
        // Double clicks on the code and price boxes are swallowed, so the base editor's actions
        // for them never run.
        if (watched == Edit25 || watched == Edit18 || watched == ComboBox3->lineEdit())
            return true; // no manufacturer picker, no price calculator here
        if (watched == Image1) {
            const QPixmap shown = Image1->pixmap();
            // one preview at a time: an open one stays as it is
            if (shown.isNull() || m_preview)
                return true;
            // The preview opens on the sample list and is sized from the shown pixmap's width and
            // height. m_preview remembers it so a second double click is ignored.
            auto *w = new Tfrimg2(list(), this);
            m_preview = w;
            w->resize(pictureWindowSize(shown.width(), shown.height()));
            w->show();
            w->reload();
            return true;
        }
    }
    // All other events go to SampleEditor's filter.
    return SampleEditor::eventFilter(watched, event);
}

} // namespace mx
