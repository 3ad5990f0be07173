/*
 * Builds the customer or supplier ledger window on the party report base. The constructor picks
 * the object name, caption, class name and caller code by side, and lays out each side's own grid
 * columns over AQoutdetail. doRefresh runs the ledger query and keeps the party it found. makeForm
 * then prints the kept rows under that party, so a print shows what the last refresh showed.
 */
#include "ledgerwindow.h"

#include "accounts/ledgers.h"
#include "accounts/rcusttotal.h"
#include "accounts/reportwindowrules.h"
#include "data/dataset.h"
#include "data/dm.h"
#include "shell/protocols.h"
#include "shell/ui/prompts.h"
#include "shell/ui/windowkit.h"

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
    : PartyReportWindow(dm, side, owner,
                        customer(side) ? QStringLiteral("frcusttotal") : QStringLiteral("frprovtotal"),
                        customer(side) ? QStringLiteral("客户汇总表") : QStringLiteral("供应商汇总帐"),
                        customer(side) ? "Tfrcusttotal" : "Tfrprovtotal", dm.AQoutdetail,
                        customer(side) ? CallerCodes::CustomerSummary : CallerCodes::SupplierSummary) {
    // Later branches read the side through the base, not from the side argument.
    const bool c = customerSide();
    checkPeriodOnLeave();
    // Customer columns carry the net, discounted and taxed prices and a remark; supplier columns
    // carry the purchase price and discount percent instead, and no remark.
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

void LedgerWindow::doRefresh() {
    // The side and period are passed together with the texts of both boxes, so each refresh reads
    // the boxes as they stand at that moment.
    const LedgerResult r = refreshLedger(conn(), m_side, period(), {Edit9->text(), Memo1->toPlainText()});
    // Kept so that makeForm heads the print with the same party as the rows on screen.
    m_party = r.party;
    showView(r.rows);
    // the supplier ledger goes on from 0 for a code no supplier has, and says so
    if (!r.party.found)
        warn(this, notFoundMessage());
}

QString LedgerWindow::notFoundMessage() const {
    return partyNotFoundMessage(m_side);
}

Dataset *LedgerWindow::workTable() const {
    // Both sides use the same work table.
    return m_dm.ATcusttotal1;
}

std::unique_ptr<report::ReportForm> LedgerWindow::makeForm() {
    // Each form gets the rows, the company dataset and the party of the last refresh.
    if (customerSide())
        return std::make_unique<report::Tfrrcusttotal>(m_rows, m_dm.ATcompany, m_party);
    return std::make_unique<report::Tfrrprovtotal>(m_rows, m_dm.ATcompany, m_party);
}

} // namespace mx
