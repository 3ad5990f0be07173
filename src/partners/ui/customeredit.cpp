/*
 * Builds the customer editor on the shared master edit dialog. Most fields are registered with
 * their columns; a group box, destination port, balance, remark, date button and mail button are
 * laid out by hand. prepare fills the group, country and currency lists from the database.
 * setDefaults readies a new row, and loadShown copies the current list row's rate, date, port,
 * remark, balance and group into the hand-made fields. customerSave replaces the base save: it
 * checks the group, code and name, writes the fields, and then has the customer window select the
 * saved row. The currency looks up its rate only when a choice or a typed name is committed.
 */
#include "customeredit.h"

#include "admin/rights.h"
#include "admin/ui/admindialogs.h"
#include "kit/grouptree.h"
#include "kit/ui/amountboxes.h"
#include "kit/ui/combochoice.h"
#include "kit/ui/grouptreeview.h"
#include "customer.h"
#include "data/dm.h"
#include "data/errors.h"
#include "data/format.h"
#include "partners/customer.h"
#include "shell/session.h"
#include "shell/sharedfuncs.h"
#include "shell/ui/pickdate.h"
#include "shell/ui/prompts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSqlQuery>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace mx {

namespace {

QDate readDate(const QString &text) { return customerDateFromText(text); }

QString dateText(const QDate &d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }
} // namespace

Tfrcustomeredit::Tfrcustomeredit(TFrcustomer *list)
    : MasterEditDialog(list, QStringLiteral("客户资料录入修改"), true), m_customers(list) {
    setObjectName(QStringLiteral("frcustomeredit"));
    setRightsKey(QStringLiteral("customer"));
    resize(629, 439);
    // Each addEdit gives the field's object name, label, column and the keys it accepts; the tab
    // order is set separately by setChain at the end.
    Edit2 = addEdit(QStringLiteral("Edit2"), QStringLiteral("编号"), QStringLiteral("id"), Keys::Digits);
    Edit3 = addEdit(QStringLiteral("Edit3"), QStringLiteral("名称"), QStringLiteral("name"), Keys::Any);
    Edit1 = addEdit(QStringLiteral("Edit1"), QStringLiteral("电话"), QStringLiteral("tel"), Keys::Phone);
    Edit5 = addEdit(QStringLiteral("Edit5"), QStringLiteral("传真"), QStringLiteral("fax"), Keys::Phone);
    Edit4 = addEdit(QStringLiteral("Edit4"), QStringLiteral("手机"), QStringLiteral("movetel"), Keys::Phone);
    Edit6 = addEdit(QStringLiteral("Edit6"), QStringLiteral("E-mail"), QStringLiteral("email"), Keys::Any);
    Edit7 = addEdit(QStringLiteral("Edit7"), QStringLiteral("地址"), QStringLiteral("addr"), Keys::Any);
    Edit8 = addEdit(QStringLiteral("Edit8"), QStringLiteral("联系人"), QStringLiteral("persondeal"), Keys::Any);
    MaskEdit1 = addEdit(QStringLiteral("MaskEdit1"), QStringLiteral("登录日期"), QStringLiteral("custdate"), Keys::Any);
    // Ten characters hold the yyyy-MM-dd form that dateText writes.
    MaskEdit1->setMaxLength(10);
    MaskEdit1->setPlaceholderText(QStringLiteral("    -  -  "));
    Edit9 = addEdit(QStringLiteral("Edit9"), QStringLiteral("网址"), QStringLiteral("url"), Keys::Any);
    Edit10 = addEdit(QStringLiteral("Edit10"), QStringLiteral("银行帐号"), QStringLiteral("accounts"), Keys::Any);
    Edit11 = addEdit(QStringLiteral("Edit11"), QStringLiteral("开户银行"), QStringLiteral("bankname"), Keys::Any);
    Edit12 = addEdit(QStringLiteral("Edit12"), QStringLiteral("税号"), QStringLiteral("taxh"), Keys::Any);
    ComboBox3 = addCombo(QStringLiteral("ComboBox3"), QStringLiteral("国家地区"), QStringLiteral("nation"));
    ComboBox1 = addCombo(QStringLiteral("ComboBox1"), QStringLiteral("币种"), QStringLiteral("hbzl"));
    Edit14 = addEdit(QStringLiteral("Edit14"), QStringLiteral("汇率"), QStringLiteral("sprate"), Keys::Any);
    // Only digits and dots can be typed, and the empty text is accepted; leaving an empty box puts
    // 0 back into it.
    Edit14->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), Edit14));

    // shown beside the fields above: the group, port, balance and remark keep their own state
    auto *extra = new QGridLayout;
    Label2 = new QLabel(QStringLiteral("所属分组"), this);
    ComboBox2 = new QComboBox(this);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->setEditable(true);
    keepChoiceOnEnter(ComboBox2);
    Edit15 = new QLineEdit(this);
    Edit15->setObjectName(QStringLiteral("Edit15"));
    Edit15->setMaxLength(50);
    Edit13 = new QLineEdit(this);
    Edit13->setObjectName(QStringLiteral("Edit13"));
    Edit13->setReadOnly(true);
    // The balance is for display only: read-only, marked shown-only for the base dialog, and
    // masked by showBalance when amounts are hidden.
    setAmountField(Edit13, QStringLiteral("balance"));
    markShownOnly(Edit13);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setMaximumHeight(70);
    DateButton = new QToolButton(this);
    DateButton->setText(QStringLiteral("…"));
    extra->addWidget(Label2, 0, 0);
    extra->addWidget(ComboBox2, 0, 1);
    extra->addWidget(new QLabel(QStringLiteral("目的港"), this), 0, 2);
    extra->addWidget(Edit15, 0, 3);
    extra->addWidget(new QLabel(QStringLiteral("累计结余"), this), 1, 0);
    extra->addWidget(Edit13, 1, 1);
    extra->addWidget(new QLabel(QStringLiteral("备注"), this), 2, 0);
    extra->addWidget(Memo1, 2, 1, 1, 3);
    auto *outer = qobject_cast<QVBoxLayout *>(layout());
    outer->insertLayout(1, extra);
    // the "…" button sits right of the date field
    if (auto *fields = qobject_cast<QGridLayout *>(outer->itemAt(0)->layout())) {
        const int at = fields->indexOf(MaskEdit1);
        int row = 0, col = 0, rs = 0, cs = 0;
        fields->getItemPosition(at, &row, &col, &rs, &cs);
        fields->removeWidget(MaskEdit1);
        auto *box = new QHBoxLayout;
        box->setSpacing(2);
        box->addWidget(MaskEdit1, 1);
        box->addWidget(DateButton);
        fields->addLayout(box, row, col);
    }
    // Filtered so that a double click opens the date picker; see eventFilter.
    MaskEdit1->installEventFilter(this);

    Button3 = new QPushButton(QStringLiteral("发E-mail"), this);
    Button3->setAutoDefault(false);
    outer->insertWidget(2, Button3, 0, Qt::AlignLeft);

    // the customer's own save in place of the shared one
    disconnect(Button1, &QPushButton::clicked, this, nullptr);
    connect(Button1, &QPushButton::clicked, this, [this] { customerSave(); });
    // The box unlocks the remark and the date button, which loadShown locks for a row being shown.
    connect(CheckBox1, &QCheckBox::toggled, this, [this] { lockExtras(); });
    // 新增 inside the editor puts the next customer into the default group
    connect(Button2, &QPushButton::clicked, this, [this] {
        if (hasRight(Right::Add)) {
            ComboBox2->setCurrentText(CustomerMsg::DefaultGroup);
            takeSnapshot(); // the preset is nothing typed
        }
    });
    // the currency is looked up when chosen from the list or when a typed name is left, never at
    // each key of a name being typed
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    connect(ComboBox1, &QComboBox::textActivated, this, [this](const QString &text) {
        if (text == m_currencyLooked)
            return;
        // Clearing the modified flag stops the editingFinished handler below from looking up the
        // same name a second time.
        ComboBox1->lineEdit()->setModified(false);
        currencyChanged();
    });
    // Any typed key forgets the last lookup, so choosing an entry after editing always looks it up
    // again.
    connect(ComboBox1->lineEdit(), &QLineEdit::textEdited, this, [this] { m_currencyLooked.clear(); });
    connect(ComboBox1->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        if (!ComboBox1->lineEdit()->isModified())
            return;
        ComboBox1->lineEdit()->setModified(false);
        currencyChanged();
    });
    connect(Edit6, &QLineEdit::editingFinished, this, [this] { emailExit(); });
    connect(Button3, &QPushButton::clicked, this, [this] { mailClick(); });
    Edit6->installEventFilter(this);
    connect(MaskEdit1, &QLineEdit::editingFinished, this, [this] { dateExit(); });
    connect(DateButton, &QToolButton::clicked, this, [this] { pickDate(); });
    connect(Edit14, &QLineEdit::editingFinished, this, [this] {
        if (Edit14->text().isEmpty())
            Edit14->setText(QStringLiteral("0"));
    });
    // The chain runs through the registered fields in entry order and ends at Button1; the
    // hand-made fields are not in it.
    setChain({Edit2, Edit3, Edit1, Edit5, Edit4, Edit6, Edit7, Edit8, MaskEdit1, Edit9, Edit10, Edit11, Edit12,
              ComboBox3, ComboBox1, Edit14, Button1});
}

namespace {
// A function-local static shared by all editors and empty by default. Once setMailOpener sets it,
// mailClick hands links to it instead of to the desktop.
std::function<void(const QUrl &)> &mailOpener() {
    static std::function<void(const QUrl &)> f;
    return f;
}
} // namespace

void Tfrcustomeredit::setMailOpener(std::function<void(const QUrl &)> opener) {
    mailOpener() = std::move(opener);
}

void Tfrcustomeredit::mailClick() {
    // the link is built from a checked address only: never a query part or a second recipient
    const QUrl link = customerMailLink(Edit6->text());
    // An empty link means the address failed the check, so nothing is opened.
    if (link.isEmpty()) {
        inform(this, CustomerMsg::BadEmail);
        return;
    }
    if (mailOpener())
        mailOpener()(link);
    else
        QDesktopServices::openUrl(link);
}

bool Tfrcustomeredit::eventFilter(QObject *watched, QEvent *event) {
    // A double click on the e-mail field sends mail, and one on a writable date field opens the
    // picker. Both events are consumed; all other events go to the base filter.
    if (watched == Edit6 && event->type() == QEvent::MouseButtonDblClick) {
        mailClick();
        return true;
    }
    if (watched == MaskEdit1 && event->type() == QEvent::MouseButtonDblClick && !MaskEdit1->isReadOnly()) {
        pickDate();
        return true;
    }
    return MasterEditDialog::eventFilter(watched, event);
}

void Tfrcustomeredit::lockExtras() {
    const bool on = CheckBox1->isChecked();
    Memo1->setReadOnly(!on);
    DateButton->setEnabled(on);
}

void Tfrcustomeredit::prepare() {
    Connection &c = m_customers->dm().ADOCon;
    // 新增, 保存 and 修改 follow the rights in the base dialog, by the mode
    m_amountsHidden = hiddenFigures().contains(Edit13);
    // group box
    const bool groups = m_customers->groupsShown();
    ComboBox2->clear();
    if (groups) {
        // Each group name is listed once, in orderid order. The box then shows the tree's current
        // group, which a new customer gets unless it is changed.
        QSqlQuery q = c.exec(QStringLiteral("select distinct indexname, orderid from customertv order by orderid"));
        while (q.next())
            ComboBox2->addItem(q.value(0).toString().trimmed());
        ComboBox2->setCurrentText(m_customers->tv_zb->CurrentGroupName());
    } else {
        // With groups off, the box is hidden but still holds the default group, which customerSave
        // looks up.
        ComboBox2->setCurrentText(CustomerMsg::DefaultGroup);
    }
    ComboBox2->setVisible(groups);
    Label2->setVisible(groups);
    // countries and currencies
    ComboBox3->clear();
    // Only countries whose cybj column holds 常用 are offered.
    QSqlQuery q = c.exec(QStringLiteral("select distinct name from country where cybj=:p1"),
                         {{QStringLiteral("p1"), QStringLiteral("常用")}});
    while (q.next())
        ComboBox3->addItem(q.value(0).toString().trimmed());
    ComboBox1->clear();
    QSqlQuery h = c.exec(QStringLiteral("SELECT name from hbzl"));
    while (h.next())
        ComboBox1->addItem(h.value(0).toString().trimmed());
    // No currency is preselected, so nothing is looked up until one is chosen.
    ComboBox1->setCurrentIndex(-1);
}

void Tfrcustomeredit::setDefaults() {
    Edit14->setText(QStringLiteral("0"));
    // A new row has no stored rate to keep, so the save takes the typed rate as it parses.
    m_rateLoaded = false;
    MaskEdit1->setText(dateText(QDate::currentDate()));
    Edit15->clear();
    Memo1->clear();
    // with groups off the hidden box held the group of the customer shown before
    if (!m_customers->groupsShown())
        ComboBox2->setCurrentText(CustomerMsg::DefaultGroup);
    Memo1->setReadOnly(false);
    DateButton->setEnabled(true);
    Edit2->setFocus();
}

void Tfrcustomeredit::loadShown() {
    Dataset &ds = *m_customers->dataset();
    if (ds.isEmpty())
        return;
    Edit14->setText(QString::number(ds.value(QStringLiteral("sprate")).toDouble(), 'f', 2));
    // Pairs the rounded text with the full stored value, for example 6.8765 shown as 6.88, so the
    // save can compare what is in the box with what was shown.
    m_rateShown = {Edit14->text(), ds.value(QStringLiteral("sprate")).toDouble()};
    m_rateLoaded = true;
    // A stored date that gives no valid QDate leaves the field empty.
    const QDate d = storedDate(ds.value(QStringLiteral("custdate")));
    MaskEdit1->setText(d.isValid() ? dateText(d) : QString());
    Edit15->setText(ds.value(QStringLiteral("destport")).toString());
    Memo1->setPlainText(ds.value(QStringLiteral("remark")).toString());
    showBalance(ds.value(QStringLiteral("balance")).toDouble());
    // the row's own group, shown or not: a save keeps it there whether groups are on or off
    {
        // The group is read from customertv by the row's pintno. The box therefore holds the row's
        // own group even when the tree stands elsewhere; without a match it keeps its previous
        // text.
        QSqlQuery q = m_customers->dm().ADOCon.exec(QStringLiteral("select indexname from customertv where intno=:p1"),
                                                    {{QStringLiteral("p1"), ds.value(QStringLiteral("pintno"))}});
        if (q.next())
            ComboBox2->setCurrentText(q.value(0).toString().trimmed());
    }
    // A shown row's remark and date button stay locked until CheckBox1 is checked.
    Memo1->setReadOnly(true);
    DateButton->setEnabled(false);
    Edit2->setFocus();
}

QStringList Tfrcustomeredit::savedColumns() const {
    // every column the save writes, the group's too
    return customerEditorColumns() + QStringList{QStringLiteral("pintno"), QStringLiteral("orderid")};
}

void Tfrcustomeredit::showBalance(double balance) {
    const QString text = QString::number(balance, 'f', 2);
    // For example, a balance of 1234.5 shows as 1234.50, or as seven $ signs when amounts are
    // hidden.
    Edit13->setText(m_amountsHidden ? QString(text.size(), QLatin1Char('$')) : text);
}

void Tfrcustomeredit::currencyChanged() {
    runGuarded(this, "Tfrcustomeredit", [this] {
        // Recorded before the lookup, so choosing the same name again is skipped even after a
        // failed lookup.
        m_currencyLooked = ComboBox1->currentText();
        // an empty box is no currency to look up
        if (ComboBox1->currentText().trimmed().isEmpty())
            return;
        double rate = 0;
        // An unknown currency tells the operator and leaves the rate box as it was.
        if (!currencyRate(m_customers->dm().ADOCon, ComboBox1->currentText(), &rate)) {
            inform(this, CustomerMsg::NoCurrency);
            return;
        }
        Edit14->setText(QString::number(rate, 'f', 2));
    });
}

void Tfrcustomeredit::emailExit() {
    const QString t = Edit6->text().trimmed();
    // An empty address is allowed. A non-empty one that is not an address is reported, and the
    // field keeps its text.
    if (!t.isEmpty() && !IsEMail(t))
        inform(this, CustomerMsg::BadEmail);
}

bool Tfrcustomeredit::dateExit() {
    const QString t = MaskEdit1->text().trimmed();
    // Empty and readable dates pass. Otherwise the operator is told, focus returns to the field,
    // and false is returned.
    if (t.isEmpty() || readDate(t).isValid())
        return true;
    inform(this, MaskEdit1->text() + CustomerMsg::BadDate);
    MaskEdit1->setFocus();
    return false;
}

void Tfrcustomeredit::pickDate() {
    Tfrpickdate *p = frpickdate();
    const QDate d = readDate(MaskEdit1->text());
    // An unreadable or empty date opens the picker on today.
    p->SetDate(d.isValid() ? d : QDate::currentDate());
    if (p->exec() == QDialog::Accepted)
        MaskEdit1->setText(dateText(p->GetDate()));
}

void Tfrcustomeredit::customerSave() {
    runGuarded(this, "Tfrcustomeredit", [this] {
        if (!mayStore())
            return;
        Connection &c = m_customers->dm().ADOCon;
        const bool groups = m_customers->groupsShown();
        // with groups off the hidden box holds the row's own group, or the default one for a new row
        const QString groupName = ComboBox2->currentText();
        GroupRow group;
        // A group name that matches no customertv row stops the save. Focus goes to the box only
        // when groups are on, because otherwise it is hidden.
        if (!findGroupByName(c, QStringLiteral("customertv"), groupName, &group)) {
            inform(this, CustomerMsg::GroupMissing);
            if (groups)
                ComboBox2->setFocus();
            return;
        }
        const bool adding = newRecord();
        // checkSave gives a single result. An empty code, or a code or name already in use, stops
        // the save with focus on the field involved; a name that only needs asking about goes on
        // if the operator confirms.
        switch (checkSave(c, customerKind(), adding, Edit2->text(), Edit3->text(), rowKey())) {
        case SaveCheck::EmptyCode:
            inform(this, MasterMsg::EmptyCode);
            return;
        case SaveCheck::CodeUsed:
            inform(this, MasterMsg::CodeUsed);
            Edit2->setFocus();
            return;
        case SaveCheck::NameUsed:
            inform(this, MasterMsg::NameUsed);
            Edit3->setFocus();
            return;
        case SaveCheck::NameUsedAsk:
            if (!Prompts::current().confirm(this, MasterMsg::Title, MasterMsg::NameUsedAsk)) {
                Edit3->setFocus();
                return;
            }
            break;
        case SaveCheck::Ok:
            break;
        }
        // An edited row passes the row as it was read; a new row passes none.
        const QVariant day = customerDateToSave(MaskEdit1->text(), adding ? nullptr : &rowRead());
        // A new row, or one whose rate was never loaded, saves the parsed text. Otherwise
        // numberToStore gets the shown pair to compare the text with.
        const double rate = adding || !m_rateLoaded ? parseNumberText(Edit14->text())
                                                    : numberToStore(Edit14->text(), &m_rateShown);
        const QVariantMap fields{
            {QStringLiteral("tel"), Edit1->text()},       {QStringLiteral("id"), Edit2->text()},
            {QStringLiteral("name"), Edit3->text()},      {QStringLiteral("movetel"), Edit4->text()},
            {QStringLiteral("fax"), Edit5->text()},       {QStringLiteral("email"), Edit6->text()},
            {QStringLiteral("addr"), Edit7->text()},      {QStringLiteral("persondeal"), Edit8->text()},
            {QStringLiteral("custdate"), day},            {QStringLiteral("url"), Edit9->text()},
            {QStringLiteral("accounts"), Edit10->text()}, {QStringLiteral("bankname"), Edit11->text()},
            {QStringLiteral("taxh"), Edit12->text()},     {QStringLiteral("nation"), ComboBox3->currentText()},
            {QStringLiteral("sprate"), rate},             {QStringLiteral("destport"), Edit15->text()},
            {QStringLiteral("hbzl"), ComboBox1->currentText()},
            {QStringLiteral("remark"), Memo1->toPlainText()}};
        // writeCustomer returns the row's key, new or existing, and writes the group row along
        // with the fields.
        const QString key = writeCustomer(c, adding, rowKey(), fields, group, adding ? nullptr : &rowRead());
        // the box now stands for the rate as stored
        m_rateShown = {Edit14->text(), rate};
        m_rateLoaded = true;
        // The dialog re-reads the row and takes its key first. The list window then shows the
        // group and selects the saved customer, so both point at the same row before rowSaved
        // runs.
        rereadRow(key);
        setRowKey(key);
        m_customers->showSavedCustomer(group.indexname, key);
        rowSaved();
        inform(this, MasterMsg::Saved);
        Button2->setFocus();
    });
}

} // namespace mx
