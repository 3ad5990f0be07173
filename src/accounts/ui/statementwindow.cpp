/*
 * Builds the customer or supplier statement window on the party report base, choosing every
 * side-dependent name, caption, class name and caller code from PartySide. doRefresh asks
 * refreshStatement for the period's rows and the party it found. makeForm then prints those rows
 * for that same party, on the side's own report form.
 */
#include "statementwindow.h"

#include "accounts/rcusttotalist.h"
#include "accounts/reportwindowrules.h"
#include "accounts/statements.h"
#include "data/dataset.h"
#include "data/dm.h"
#include "shell/protocols.h"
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

// customer() is true only for PartySide::Customer, so any other side gets each of the supplier
// values in these five arguments.
StatementWindow::StatementWindow(Tfrdm &dm, PartySide side, QWidget *owner)
    : PartyReportWindow(dm, side, owner,
                        customer(side) ? QStringLiteral("frcusttotalist") : QStringLiteral("frprovtotalist"),
                        customer(side) ? QStringLiteral("客户对帐表") : QStringLiteral("厂家对帐表"),
                        customer(side) ? "Tfrcusttotalist" : "Tfrprovtotalist", dm.AQoutlist,
                        customer(side) ? CallerCodes::CustomerStatement : CallerCodes::SupplierStatement) {
    // Only the titles of the party id and name columns depend on the side; the other ten columns
    // are the same for both.
    const bool c = customerSide();
    setColumns({{"billname", "单据名"},
                {"billdate", "日期"},
                {"customerid", c ? "客户号" : "供应商号"},
                {"customername", c ? "客户名" : "供应商名"},
                {"balance", "上期结转"},
                {"hjss", "合计箱数"},
                {"hjsl", "合计数量"},
                {"amount", "本次金额"},
                {"deduck", "增减款项"},
                {"pay", "付款金额"},
                {"rest", "结余金额"},
                {"summary", "摘要"}});
    fitFrameToScreen(this);
}

void StatementWindow::doRefresh() {
    // The filter is the text of Edit9 and Memo1. The party returned is kept so that the printed
    // form names the party whose rows are shown.
    const StatementResult r =
        refreshStatement(conn(), m_side, period(), {Edit9->text(), Memo1->toPlainText()});
    m_party = r.party;
    showView(r.rows);
}

QString StatementWindow::notFoundMessage() const {
    return partyNotFoundMessage(m_side);
}

Dataset *StatementWindow::workTable() const {
    return m_dm.ATtotallist1;
}

std::unique_ptr<report::ReportForm> StatementWindow::makeForm() {
    if (customerSide())
        return std::make_unique<report::Tfrrcusttotalist>(m_rows, m_dm.ATcompany, m_party);
    return std::make_unique<report::Tfrrprovtotalist>(m_rows, m_dm.ATcompany, m_party);
}

} // namespace mx
