/*
 * Builds the seven summary windows from one table. memberOf gives each DocKind its names, caption,
 * party picker, caller code, closing header query, reconnect flag, total boxes and grid columns.
 * Sales and sales return get a customer code box, a currency combo, a product box and a grouping
 * button; the other kinds get party code and name boxes. doRefresh and Button1Click both fetch
 * lines and totals for the period and criteria, then show them through showTotals, which also
 * reopens AQtotallist. doPrint picks the report form by kind and hands it to previewHook.
 */
#include "summarywindow.h"

#include "accounts/reportwindowrules.h"
#include "accounts/rgettotal.h"
#include "accounts/rintotal.h"
#include "accounts/rtrantotal.h"
#include "accounts/summaries.h"
#include "data/dataset.h"
#include "data/dm.h"
#include "shell/protocols.h"
#include "shell/ui/prompts.h"
#include "shell/ui/windowkit.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QStatusBar>
#include <QVBoxLayout>
#include <memory>

namespace mx {

namespace {

// One read-only total box: the SummaryTotals column it shows, its decimals, and whether the box
// and its label stay visible. A hidden box is still filled.
struct TotalBox {
    const char *name;
    const char *label;
    const char *column;
    int decimals;
    bool visible;
};

// Everything that sets one document kind's window apart, looked up by memberOf.
struct Member {
    const char *objectName;
    const char *className;
    const char *caption;
    const char *codeLabel; // Edit1 (Edit2 in the sales windows)
    const char *nameLabel; // Edit2 beside the code; none in the sales windows
    PartyPicker picker;
    int callerCode;
    const char *headerSql; // the shared header query at closing; none: left as it is
    bool reconnect;
    QList<TotalBox> totals;
    QList<std::pair<const char *, const char *>> columns; // field, title
};

// the display labels of the shared line query
const QMap<QString, QString> &labels() {
    // Titles for grid columns whose entry in Member::columns has a null title.
    static const QMap<QString, QString> m{
        {"billdate", "日期"}, {"customerid", "客户号"}, {"customername", "客户名"}, {"sphh", "货号"},
        {"spmc", "品名"},     {"ss", "箱数"},           {"sl_s", "数量/箱"},        {"sl", "数量"},
        {"dj_n", "单价"},     {"dj_r", "折后价"},       {"amount", "金额"},         {"deduck", "增减款项"},
        {"pay", "付款金额"},  {"remark", "备注"},       {"rebate", "打折%"},        {"hbzl", "币种"},
        {"spec", "规格"}};
    return m;
}

const Member &memberOf(DocKind kind) {
    using namespace CallerCodes;
    // Shared by purchase and purchase return.
    static const QList<TotalBox> goodsIn = {{"Edit10", "合计箱数", "hjss", 0, true},
                                            {"Edit12", "合计数量", "hjsl", 0, true},
                                            {"Edit9", "货款合计", "amount", 2, true},
                                            {"Edit13", "增减合计", "deduck", 2, true},
                                            {"Edit11", "付款合计", "pay", 2, true}};
    // Shared by payment and receipt; the balance box is filled but hidden.
    static const QList<TotalBox> money = {{"Edit9", "合计金额", "amount", 2, true},
                                          {"Edit10", "合计扣除", "deduck", 2, true},
                                          {"Edit11", "合计余额", "rest", 2, false}};
    // In the goods-in grids customername carries the supplier, and dj_r is titled as the purchase
    // price.
    static const QList<std::pair<const char *, const char *>> goodsInCols = {{"customername", "供应商名称"},
                                                                             {"billdate", nullptr},
                                                                             {"sphh", nullptr},
                                                                             {"spmc", nullptr},
                                                                             {"ss", nullptr},
                                                                             {"sl_s", nullptr},
                                                                             {"dj_r", "进货价"},
                                                                             {"amount", nullptr},
                                                                             {"deduck", nullptr},
                                                                             {"pay", nullptr}};
    // Purchase return has no header query, so restoreDatasets leaves AQoutlist alone for it.
    // Purchase and purchase return are the two kinds with reconnect off.
    static const QMap<DocKind, Member> members{
        {DocKind::Purchase,
         {"frintotal", "Tfrintotal", "进货汇总表", "供应商编号", "供应商名", PartyPicker::Provider,
          PurchaseSummary, "SELECT * from inlist", false, goodsIn, goodsInCols}},
        {DocKind::PurchaseReturn,
         {"frinbacktotal", "Tfrinbacktotal", "进货退货汇总表", "供应商编号", "供应商名",
          PartyPicker::Provider, PurchaseReturnSummary, nullptr, false, goodsIn, goodsInCols}},
        {DocKind::Payment,
         {"frputtotal",
          "Tfrputtotal",
          "付款汇总表",
          "供应商编号",
          "供应商名",
          PartyPicker::Provider,
          PaymentSummary,
          "SELECT * from putlist",
          true,
          money,
          {{"customername", "供应商名"},
           {"billdate", nullptr},
           {"sphh", "银行编号"},
           {"spmc", "银行名称"},
           {"amount", nullptr},
           {"deduck", nullptr},
           {"remark", nullptr}}}},
        {DocKind::Sales,
         {"frouttotal",
          "Tfrouttotal",
          "销售汇总表",
          "客户号",
          nullptr,
          PartyPicker::Customer,
          SalesSummary,
          "SELECT * from outlist",
          true,
          {{"Edit11", "合计箱数", "hjss", 0, true},
           {"Edit1", "合计数量", "hjsl", 0, true},
           {"Edit9", "合计金额", "amount", 2, true},
           {"Edit10", "增减合计", "deduck", 2, true},
           {"Edit12", "合计收款", "pay", 2, true},
           {"Edit4", "合计毛利", "rest", 2, true}},
          {{"customerid", nullptr},
           {"customername", nullptr},
           {"billdate", nullptr},
           {"sphh", nullptr},
           {"spmc", nullptr},
           {"ss", nullptr},
           {"sl_s", nullptr},
           {"sl", nullptr},
           {"dj_n", nullptr},
           {"amount", nullptr},
           {"deduck", nullptr},
           {"pay", "收款金额"},
           {"remark", nullptr}}}},
        {DocKind::SalesReturn,
         {"froutbacktotal",
          "Tfroutbacktotal",
          "销售退货汇表",
          "客户号",
          nullptr,
          PartyPicker::Customer,
          SalesReturnSummary,
          "SELECT * from outbacklist",
          true,
          {{"Edit10", "合计箱数", "hjss", 2, true},
           {"Edit11", "合计数量", "hjsl", 2, true},
           {"Edit9", "合计金额", "amount", 2, true}},
          {{"customerid", nullptr},
           {"customername", nullptr},
           {"billdate", nullptr},
           {"sphh", nullptr},
           {"spmc", nullptr},
           {"ss", nullptr},
           {"sl", nullptr},
           {"dj_n", nullptr},
           {"amount", nullptr},
           {"remark", nullptr}}}},
        {DocKind::Receipt,
         {"frgettotal",
          "Tfrgettotal",
          "收款汇总表",
          "客户编号",
          "客户名称",
          PartyPicker::Customer,
          ReceiptSummary,
          "SELECT * from getlist",
          true,
          money,
          {{"customername", nullptr},
           {"billdate", nullptr},
           {"sphh", "银行编号"},
           {"spmc", "银行名称"},
           {"amount", nullptr},
           {"deduck", nullptr},
           {"remark", nullptr}}}},
        {DocKind::Transfer,
         {"frtrantotal",
          "Tfrtrantotal",
          "银行转帐汇总表",
          "转入银行号",
          "转入银行名称",
          PartyPicker::Bank,
          TransferSummary,
          "SELECT * from tranlist",
          true,
          {{"Edit9", "转出金额合计", "amount", 2, true},
           {"Edit11", "转入金额合计", "pay", 2, true},
           {"Edit10", "合计扣除", "deduck", 2, false}},
          {{"customername", "转入银行名"},
           {"billdate", nullptr},
           {"sphh", "转出银行编号"},
           {"spmc", "转出银行名称"},
           {"spec", "转出币种"},
           {"amount", "转出金额"},
           {"rebate", "汇率"},
           {"hbzl", "转入币种"},
           {"pay", "转入金额"},
           {"remark", nullptr}}}},
    };
    // Every kind passed to SummaryWindow must have an entry here.
    return members.find(kind).value();
}

// Decides the box layout, the criteria fields and whether a currency combo exists.
bool salesSide(DocKind k) {
    return k == DocKind::Sales || k == DocKind::SalesReturn;
}

} // namespace

// The base arguments come from memberOf(kind) because m_kind is set only after the base is built.
SummaryWindow::SummaryWindow(Tfrdm &dm, DocKind kind, QWidget *owner)
    : ReportWindow(dm, owner, QString::fromLatin1(memberOf(kind).objectName),
                   QString::fromUtf8(memberOf(kind).caption), memberOf(kind).className, dm.AQoutdetail),
      m_kind(kind) {
    const Member &m = memberOf(kind);
    // On the sales side there is no Edit1: Edit2 is the customer code. A non-null ComboBox1 is
    // what later methods test to tell this side apart.
    if (salesSide(kind)) {
        Edit2 = addBox(m_top, 1, 0, "Edit2", QString::fromUtf8(m.codeLabel));
        ComboBox1 = new QComboBox(this);
        ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
        ComboBox1->setEditable(true);
        ComboBox1->installEventFilter(this);
        m_top->addWidget(new QLabel(QStringLiteral("币种"), this), 1, 2, Qt::AlignRight);
        m_top->addWidget(ComboBox1, 1, 3);
        Edit3 = addBox(m_top, 1, 4, "Edit3", QStringLiteral("产品货号"));
        setPartyBox(Edit2, m.picker, m.callerCode);
        groupButton = new QPushButton(QStringLiteral("分类汇总"), this);
        groupButton->setObjectName(QStringLiteral("Button1"));
        groupButton->setToolTip(QStringLiteral("按相同货品计算合计值"));
        connect(groupButton, &QPushButton::clicked, this, [this] { guarded([this] { Button1Click(); }); });
        m_buttons->insertWidget(1, groupButton);
        // On the sales side the base's refresh button shows the plain line list, next to the
        // grouping button inserted just before.
        refresh->setText(QStringLiteral("流水帐"));
        StatusBar1 = new QStatusBar(this);
        StatusBar1->showMessage(
            QStringLiteral("在客户号、货品号文本框输入客户号、货品号时，可按某客户或某货品进行汇总，"
                           "当客户号和货品号为空时，对全部流水进行汇总。"));
        // The base window's layout must be a QVBoxLayout for this cast to hold.
        static_cast<QVBoxLayout *>(layout())->addWidget(StatusBar1);
    } else {
        Edit1 = addBox(m_top, 1, 0, "Edit1", QString::fromUtf8(m.codeLabel));
        Edit2 = addBox(m_top, 1, 2, "Edit2", QString::fromUtf8(m.nameLabel));
        setPartyBox(Edit1, m.picker, m.callerCode);
    }
    // Each total takes two grid columns, its label at col and its box after it. With goodsIn, for
    // example, Edit10 starts at column 0, Edit12 at 2 and Edit9 at 4.
    int col = 0;
    for (const TotalBox &t : m.totals) {
        QLineEdit *e = addBox(m_bottom, 0, col, t.name, QString::fromUtf8(t.label), true);
        e->setAlignment(Qt::AlignRight);
        if (!t.visible) {
            e->hide();
            // The item at col is the box's label, hidden together with the box.
            m_bottom->itemAtPosition(0, col)->widget()->hide();
        }
        const QString c = QString::fromLatin1(t.column);
        // Keyed by column, so showTotals and partyCodeLeft find each box's decimals under the same
        // key.
        m_totals.insert(c, e);
        m_decimals.insert(c, t.decimals);
        col += 2;
    }
    QList<Column> cols;
    for (const auto &[field, title] : m.columns) {
        const QString f = QString::fromLatin1(field);
        // A field with a null title and no entry in labels() gets an empty title.
        cols.append({f, title ? QString::fromUtf8(title) : labels().value(f)});
    }
    setColumns(cols);
    setReconnectOnClose(m.reconnect);
    fitFrameToScreen(this);
}

void SummaryWindow::showEvent(QShowEvent *e) {
    ReportWindow::showEvent(e);
    // FormShow runs on the first show only, so a later show keeps the operator's filters and rows.
    if (!m_shown) {
        m_shown = true;
        guarded([this] { FormShow(); });
    }
}

void SummaryWindow::FormShow() {
    if (ComboBox1) {
        // the currency filter starts empty: all currencies
        ComboBox1->clear();
        ComboBox1->setCurrentText(QString());
        QSqlQuery q = conn().exec(QStringLiteral("SELECT name from hbzl order by intno"));
        while (q.next())
            ComboBox1->addItem(q.value(0).toString().trimmed());
        ComboBox1->setCurrentIndex(-1);
        ComboBox1->setCurrentText(QString());
    }
    // The stored period is loaded before the first refresh, which uses it.
    loadStoredPeriod();
    doRefresh();
}

SummaryCriteria SummaryWindow::criteria() const {
    SummaryCriteria c;
    // The sales side filters by customer code, product code and currency; the others by party code
    // and name.
    if (salesSide(m_kind)) {
        c.partyCode = Edit2->text();
        c.productCode = Edit3->text();
        c.currency = ComboBox1->currentText();
    } else {
        c.partyCode = Edit1->text();
        c.partyName = Edit2->text();
    }
    return c;
}

void SummaryWindow::showTotals(const SummaryTotals &t) {
    // Each box looks up its own column in v and formats it with that column's decimals.
    const QMap<QString, double> v{{"hjss", t.hjss},     {"hjsl", t.hjsl},     {"hjjs", t.hjjs},
                                  {"amount", t.amount}, {"deduck", t.deduck}, {"pay", t.pay},
                                  {"rest", t.rest}};
    for (auto it = m_totals.cbegin(); it != m_totals.cend(); ++it)
        it.value()->setText(totalText(v.value(it.key()), m_decimals.value(it.key())));
    // AQtotallist is reopened after each refresh or grouping so that a print reads the totals just
    // computed.
    m_dm.AQtotallist->close();
    m_dm.AQtotallist->setSql(QStringLiteral("select * from totallist"));
    m_dm.AQtotallist->open();
}

void SummaryWindow::doRefresh() {
    const SummaryResult r = refreshSummary(conn(), m_kind, period(), criteria());
    showTotals(r.totals);
    showView(r.lines);
}

void SummaryWindow::Button1Click() {
    // Same flow as doRefresh, only the lines and totals come from groupSummary.
    const SummaryResult r = groupSummary(conn(), m_kind, period(), criteria());
    showTotals(r.totals);
    showView(r.lines);
}

void SummaryWindow::partyCodeLeft() {
    const ReportParty p = findReportParty(conn(), summaryPartyTable(m_kind), partyCode->text());
    if (!p.found && partyCode->text().trimmed().isEmpty()) {
        // no code: every party's figures, which those shown already are; only the name goes
        warn(this, summaryNotFoundMessage(m_kind));
        if (!ComboBox1)
            Edit2->clear();
        return;
    }
    // An unknown code zeroes each total at its own decimals and forgets the shown rows.
    if (!p.found) {
        warn(this, summaryNotFoundMessage(m_kind));
        // nothing of the customer shown before stays beside the new code: its name, its sums, its lines
        if (!ComboBox1)
            Edit2->clear();
        for (auto it = m_totals.cbegin(); it != m_totals.cend(); ++it)
            it.value()->setText(totalText(0, m_decimals.value(it.key())));
        forgetShownRows();
        return;
    }
    // A found party sets the currency on the sales side and the party name elsewhere.
    if (ComboBox1)
        ComboBox1->setCurrentText(p.hbzl);
    else
        Edit2->setText(p.name);
}

void SummaryWindow::doPrint() {
    // the sales window prints what it shows (the product rows after a grouping); the others refresh first
    if (m_kind != DocKind::Sales)
        doRefresh();
    const ReportPeriod p = period();
    std::unique_ptr<report::ReportForm> form;
    Dataset *list = m_dm.AQoutdetail, *company = m_dm.ATcompany, *totals = m_dm.AQtotallist;
    // Every form reads the company table, so it is opened when inactive.
    if (!company->isActive())
        company->open();
    switch (m_kind) {
    case DocKind::Purchase:
        form = std::make_unique<report::Tfrrintotal>(list, company, totals);
        break;
    case DocKind::PurchaseReturn:
        form = std::make_unique<report::Tfrrinbacktotal>(list, company, totals);
        break;
    case DocKind::Sales:
        form = std::make_unique<report::Tfrrouttotal>(list, company, totals);
        break;
    case DocKind::SalesReturn:
        form = std::make_unique<report::Tfrroutbacktotal>(list, company, totals);
        break;
    case DocKind::Receipt:
        // Receipt and payment share one form; the flag is true only for receipt.
        form = std::make_unique<report::Tfrrgettotal>(list, company, totals, true);
        break;
    case DocKind::Payment:
        form = std::make_unique<report::Tfrrgettotal>(list, company, totals, false);
        break;
    case DocKind::Transfer:
        form = std::make_unique<report::Tfrrtrantotal>(list, company, totals);
        break;
    // Any other kind prints nothing.
    default:
        return;
    }
    form->setPeriod(periodText(p.from), periodText(p.to));
    previewHook(this, form->Qreport);
}

void SummaryWindow::restoreDatasets() {
    // Only kinds with a header query reset AQoutlist, leaving it closed with that query set.
    if (const char *sql = memberOf(m_kind).headerSql) {
        m_dm.AQoutlist->close();
        m_dm.AQoutlist->setSql(QString::fromLatin1(sql));
    }
}

} // namespace mx
