#include "statementwindow.h"

#include "accounts/rcusttotalist.h"
#include "accounts/reportwindowrules.h"
#include "accounts/statements.h"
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

StatementWindow::StatementWindow(Tfrdm &dm, PartySide side, QWidget *owner)
    : ReportWindow(dm, owner,
                   customer(side) ? QStringLiteral("frcusttotalist") : QStringLiteral("frprovtotalist"),
                   customer(side) ? QStringLiteral("客户对帐表") : QStringLiteral("厂家对帐表"),
                   customer(side) ? "Tfrcusttotalist" : "Tfrprovtotalist", dm.AQoutlist),
      m_side(side) {
    const bool c = customer(side);
    addThisMonthButton();
    Edit9 = addBox(m_top, 1, 0, "Edit9", c ? QStringLiteral("客户号") : QStringLiteral("供应商号"));
    Edit10 = addBox(m_top, 1, 2, "Edit10", c ? QStringLiteral("客户名") : QStringLiteral("供应商名"));
    setPartyBox(Edit9, c ? PartyPicker::Customer : PartyPicker::Provider,
                c ? CallerCodes::CustomerStatement : CallerCodes::SupplierStatement);
    setAfterPeriod(Edit9);
    setEnterMoves(Edit9, Edit10);
    setEnterMoves(Edit10, nullptr);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setMaximumHeight(60);
    m_bottom->addWidget(new QLabel(QStringLiteral("备注"), this), 0, 0, Qt::AlignRight | Qt::AlignTop);
    m_bottom->addWidget(Memo1, 0, 1);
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

void StatementWindow::showEvent(QShowEvent *e) {
    ReportWindow::showEvent(e);
    if (!m_shown) {
        m_shown = true;
        guarded([this] { FormShow(); });
    }
}

// the statement is built only when asked for
void StatementWindow::FormShow() {
    loadStoredPeriod();
}

void StatementWindow::partyCodeLeft() {
    const ReportParty p = findReportParty(
        conn(), customer(m_side) ? QStringLiteral("customer") : QStringLiteral("provider"), Edit9->text());
    if (!p.found) {
        warn(this, statementNotFoundMessage(m_side));
        return;
    }
    Edit10->setText(p.name);
    Memo1->setPlainText(p.remark1);
}

void StatementWindow::doRefresh() {
    const StatementResult r =
        refreshStatement(conn(), m_side, period(), {Edit9->text(), Memo1->toPlainText()});
    m_party = r.party;
    showView(r.rows);
}

void StatementWindow::doPrint() {
    doRefresh();
    const ReportPeriod p = period();
    if (!m_dm.ATcompany->isActive())
        m_dm.ATcompany->open();
    std::unique_ptr<report::ReportForm> form;
    if (customer(m_side))
        form = std::make_unique<report::Tfrrcusttotalist>(m_rows, m_dm.ATcompany, m_party);
    else
        form = std::make_unique<report::Tfrrprovtotalist>(m_rows, m_dm.ATcompany, m_party);
    form->setPeriod(periodText(p.from), periodText(p.to));
    previewHook(this, form->Qreport);
}

void StatementWindow::restoreDatasets() {
    m_dm.AQoutlist->close();
    m_dm.AQoutlist->setSql(QStringLiteral("SELECT * from outlist"));
    Dataset *party = customer(m_side) ? m_dm.Aqcustomer : m_dm.AQprovider;
    party->close();
    party->setSql(customer(m_side) ? QStringLiteral("SELECT * from customer")
                                   : QStringLiteral("SELECT * from provider"));
    m_dm.ATtotallist1->close();
}

} // namespace mx
