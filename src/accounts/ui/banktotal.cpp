/*
 * A cash and bank journal window: the operator gives one account code and a period, refreshJournal
 * fills the rows with their running balance, and the grid shows them. On the first show, the
 * stored period and the default account are loaded, and the journal refreshes at once when an
 * account exists. Leaving the code box looks the account up and shows its name. Printing refreshes
 * first, so the report uses the same rows and the same account.
 */
#include "banktotal.h"

#include "accounts/journal.h"
#include "accounts/rbanktotal.h"
#include "accounts/reportwindowrules.h"
#include "data/dataset.h"
#include "data/dm.h"
#include "domestic/document.h"
#include "shell/protocols.h"
#include "shell/ui/prompts.h"
#include "shell/ui/windowkit.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QToolButton>

namespace mx {

// The account box follows the period boxes. Enter moves from the code box to the name box, and
// from the name box nowhere.
Tfrbanktotal::Tfrbanktotal(Tfrdm &dm, QWidget *owner)
    : ReportWindow(dm, owner, QStringLiteral("frbanktotal"), QStringLiteral("现金银行流水帐"), "Tfrbanktotal",
                   dm.AQoutdetail) {
    addThisMonthButton();
    Edit3 = addBox(m_top, 1, 0, "Edit3", QStringLiteral("现金银行编号"));
    Edit3->setToolTip(QStringLiteral("双击进入现金银行表"));
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("…"));
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { guarded([this] { openPartyPicker(); }); });
    m_top->addWidget(SpeedButton1, 1, 2);
    Edit4 = addBox(m_top, 1, 3, "Edit4", QStringLiteral("名称"));
    setPartyBox(Edit3, PartyPicker::Bank, CallerCodes::CashBankJournal);
    setAfterPeriod(Edit3);
    setEnterMoves(Edit3, Edit4);
    setEnterMoves(Edit4, nullptr);
    checkPeriodOnLeave();
    setColumns({{"billdate", "日期"},
                {"customername", "客户或供应商名"},
                {"billname", "单据名称"},
                {"sphh", "现金银行编号"},
                {"spmc", "现金银行名称"},
                {"amount", "收款金额"},
                {"pay", "付款金额"},
                {"rest", "累计结余"},
                {"remark", "备注"}});
    fitFrameToScreen(this);
}

// A show event comes each time the window is shown again, and m_shown keeps FormShow to the first
// one.
void Tfrbanktotal::showEvent(QShowEvent *e) {
    ReportWindow::showEvent(e);
    if (!m_shown) {
        m_shown = true;
        guarded([this] { FormShow(); });
    }
}

void Tfrbanktotal::FormShow() {
    loadStoredPeriod();
    // the usual account where it exists, else the first; an office without accounts opens empty
    Edit3->setText(defaultAccountCode(conn()));
    if (!Edit3->text().isEmpty())
        doRefresh();
}

// An empty code is left alone. An unknown code clears the name and the rows shown, so no other
// account's journal stays in view.
void Tfrbanktotal::partyCodeLeft() {
    if (Edit3->text().trimmed().isEmpty())
        return;
    const ReportParty p = findReportParty(conn(), QStringLiteral("bank"), Edit3->text());
    if (!p.found) {
        warn(this, QStringLiteral("查无此银行编号！"));
        Edit4->clear();
        forgetShownRows();
        return;
    }
    Edit4->setText(p.name);
}

void Tfrbanktotal::doRefresh() {
    // the fill refuses an empty or unknown code once, before any work row is touched
    const JournalResult r = refreshJournal(conn(), period(), Edit3->text());
    m_account = r.account;
    Edit4->setText(r.account.name);
    showView(r.rows);
}

// The refresh makes m_rows and m_account match the boxes before the report is built. The company
// table is opened only when it is not open yet.
void Tfrbanktotal::doPrint() {
    doRefresh();
    const ReportPeriod p = period();
    if (!m_dm.ATcompany->isActive())
        m_dm.ATcompany->open();
    report::Tfrrbanktotal form(m_rows, m_dm.ATcompany, m_account);
    form.setPeriod(periodText(p.from), periodText(p.to));
    previewHook(this, form.Qreport);
}

// Sets the outlist dataset back to its plain select over outlist and closes custtotal1.
void Tfrbanktotal::restoreDatasets() {
    m_dm.AQoutlist->close();
    m_dm.AQoutlist->setSql(QStringLiteral("select * from outlist"));
    m_dm.ATcusttotal1->close();
}

} // namespace mx
