#include "ledgerwindow.h"

#include "accounts/ledgers.h"
#include "accounts/rcusttotal.h"
#include "accounts/reportwindowrules.h"
#include "data/dataset.h"
#include "data/dm.h"
#include "shell/protocols.h"
#include "shell/ui/prompts.h"
#include "shell/ui/windowkit.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <memory>

namespace mx {

namespace {
bool customer(PartySide s) {
    return s == PartySide::Customer;
}
} // namespace

LedgerWindow::LedgerWindow(Tfrdm &dm, PartySide side, QWidget *owner)
    : ReportWindow(dm, owner, customer(side) ? QStringLiteral("frcusttotal") : QStringLiteral("frprovtotal"),
                   customer(side) ? QStringLiteral("客户汇总表") : QStringLiteral("供应商汇总帐"),
                   customer(side) ? "Tfrcusttotal" : "Tfrprovtotal", dm.AQoutdetail),
      m_side(side) {
    const bool c = customer(side);
    addThisMonthButton();
    Edit9 = addBox(m_top, 1, 0, "Edit9", c ? QStringLiteral("客户号") : QStringLiteral("供应商号"));
    Edit10 = addBox(m_top, 1, 2, "Edit10", c ? QStringLiteral("客户名") : QStringLiteral("供应商名"));
    setPartyBox(Edit9, c ? PartyPicker::Customer : PartyPicker::Provider,
                c ? CallerCodes::CustomerSummary : CallerCodes::SupplierSummary);
    setAfterPeriod(Edit9);
    setEnterMoves(Edit9, Edit10);
    setEnterMoves(Edit10, nullptr);
    checkPeriodOnLeave();
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setMaximumHeight(60);
    m_bottom->addWidget(new QLabel(QStringLiteral("备注"), this), 0, 0, Qt::AlignRight | Qt::AlignTop);
    m_bottom->addWidget(Memo1, 0, 1);
    if (c)
        setColumns({{"billdate", "日期"},
                    {"billname", "单据名"},
                    {"sphh", "编号"},
                    {"spmc", "名称"},
                    {"ss", "箱数"},
                    {"sl_s", "数量/箱"},
                    {"sl", "数量"},
                    {"dj_n", "单价"},
                    {"dj_r", "折后价"},
                    {"dj_t", "税后价"},
                    {"amount", "金额"},
                    {"deduck", "增减款项"},
                    {"pay", "收款金额"},
                    {"rest", "累计结余"},
                    {"remark", "备注"}});
    else
        setColumns({{"billdate", "日期"},
                    {"billname", "单据类型"},
                    {"sphh", "编号"},
                    {"spmc", "名称"},
                    {"ss", "箱数"},
                    {"sl_s", "数量/箱"},
                    {"sl", "数量"},
                    {"dj_w", "进货价"},
                    {"rebate", "打折%"},
                    {"amount", "金额"},
                    {"deduck", "增减款项"},
                    {"pay", "付款金额"},
                    {"rest", "累计结余"}});
    fitFrameToScreen(this);
}

void LedgerWindow::showEvent(QShowEvent *e) {
    ReportWindow::showEvent(e);
    if (!m_shown) {
        m_shown = true;
        guarded([this] { FormShow(); });
    }
}

// the ledger is built only when asked for
void LedgerWindow::FormShow() {
    loadStoredPeriod();
}

void LedgerWindow::partyCodeLeft() {
    const ReportParty p = findReportParty(
        conn(), customer(m_side) ? QStringLiteral("customer") : QStringLiteral("provider"), Edit9->text());
    if (!p.found) {
        warn(this, ledgerNotFoundMessage(m_side));
        return;
    }
    Edit10->setText(p.name);
    Memo1->setPlainText(p.remark1);
}

void LedgerWindow::doRefresh() {
    const LedgerResult r = refreshLedger(conn(), m_side, period(), {Edit9->text(), Memo1->toPlainText()});
    m_party = r.party;
    showView(r.rows);
}

void LedgerWindow::doPrint() {
    doRefresh();
    const ReportPeriod p = period();
    if (!m_dm.ATcompany->isActive())
        m_dm.ATcompany->open();
    std::unique_ptr<report::ReportForm> form;
    if (customer(m_side))
        form = std::make_unique<report::Tfrrcusttotal>(m_rows, m_dm.ATcompany, m_party);
    else
        form = std::make_unique<report::Tfrrprovtotal>(m_rows, m_dm.ATcompany, m_party);
    form->setPeriod(periodText(p.from), periodText(p.to));
    previewHook(this, form->Qreport);
}

void LedgerWindow::restoreDatasets() {
    m_dm.AQoutlist->close();
    m_dm.AQoutlist->setSql(QStringLiteral("SELECT * from outlist"));
    Dataset *party = customer(m_side) ? m_dm.Aqcustomer : m_dm.AQprovider;
    party->close();
    party->setSql(customer(m_side) ? QStringLiteral("SELECT * from customer")
                                   : QStringLiteral("SELECT * from provider"));
    m_dm.ATcusttotal1->close();
}

} // namespace mx
