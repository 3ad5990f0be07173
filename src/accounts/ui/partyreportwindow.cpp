/*
 * Builds the party-specific part of the ledger and statement windows on top of ReportWindow. The
 * constructor adds the code and name boxes, a memo under the grid, and the customer or provider
 * picker, chosen by side. The first show loads the stored period but fills no rows. Leaving the
 * code box looks up the party and fills its name and remark, or clears them and closes the shown
 * rows. Printing refreshes first, then previews the subclass's form for the current period;
 * closing resets the shared queries to their whole-table SQL.
 */
#include "partyreportwindow.h"

#include "accounts/reportformkit.h"
#include "accounts/reportwindowrules.h"
#include "data/dataset.h"
#include "data/dm.h"
#include "shell/ui/prompts.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace mx {

PartyReportWindow::PartyReportWindow(Tfrdm &dm, PartySide side, QWidget *owner, const QString &objectName,
                                     const QString &caption, const char *className, Dataset *rows,
                                     int callerCode)
    : ReportWindow(dm, owner, objectName, caption, className, rows), m_side(side) {
    const bool c = customerSide();
    addThisMonthButton();
    Edit9 = addBox(m_top, 1, 0, "Edit9", c ? QStringLiteral("客户号") : QStringLiteral("供应商号"));
    Edit10 = addBox(m_top, 1, 2, "Edit10", c ? QStringLiteral("客户名") : QStringLiteral("供应商名"));
    // a name is longer than a date: the box reaches over the columns to its right
    m_top->removeWidget(Edit10);
    m_top->addWidget(Edit10, 1, 3, 1, 5);
    Edit10->setMaximumWidth(360);
    // The caller code goes to the picker, and closeEvent also passes it to menuWindowClosing.
    setPartyBox(Edit9, c ? PartyPicker::Customer : PartyPicker::Provider, callerCode);
    setAfterPeriod(Edit9);
    setEnterMoves(Edit9, Edit10);
    setEnterMoves(Edit10, nullptr);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setMaximumHeight(60);
    // the memo is the party's: typed only by an operator who may change the party
    Memo1->setReadOnly(!mayWriteReportMemo(conn(), c ? QStringLiteral("customer") : QStringLiteral("provider")));
    m_bottom->addWidget(new QLabel(QStringLiteral("备注"), this), 0, 0, Qt::AlignRight | Qt::AlignTop);
    m_bottom->addWidget(Memo1, 0, 1);
}

void PartyReportWindow::showEvent(QShowEvent *e) {
    ReportWindow::showEvent(e);
    // m_shown limits FormShow to the first show, so a window shown again keeps the period typed
    // into it.
    if (!m_shown) {
        m_shown = true;
        guarded([this] { FormShow(); });
    }
}

// the report is built only when asked for
void PartyReportWindow::FormShow() {
    loadStoredPeriod();
}

void PartyReportWindow::partyCodeLeft() {
    const ReportParty p = findReportParty(
        conn(), customerSide() ? QStringLiteral("customer") : QStringLiteral("provider"), Edit9->text());
    if (!p.found) {
        warn(this, notFoundMessage());
        Edit10->clear();
        Memo1->clear();
        forgetShownRows();
        return;
    }
    Edit10->setText(p.name);
    Memo1->setPlainText(p.remark1);
}

void PartyReportWindow::doPrint() {
    // The refresh runs first, so the form holds rows for the period and party now in the boxes.
    // ATcompany is reopened if something closed it before the form is built.
    doRefresh();
    const ReportPeriod p = period();
    if (!m_dm.ATcompany->isActive())
        m_dm.ATcompany->open();
    const std::unique_ptr<report::ReportForm> form = makeForm();
    form->setPeriod(periodText(p.from), periodText(p.to));
    previewHook(this, form->Qreport);
}

void PartyReportWindow::restoreDatasets() {
    // Each shared query gets its whole-table SQL back, so the next window that opens it does not
    // inherit this window's query.
    m_dm.AQoutlist->close();
    m_dm.AQoutlist->setSql(QStringLiteral("SELECT * from outlist"));
    Dataset *party = customerSide() ? m_dm.Aqcustomer : m_dm.AQprovider;
    party->close();
    party->setSql(customerSide() ? QStringLiteral("SELECT * from customer")
                                 : QStringLiteral("SELECT * from provider"));
    workTable()->close();
}

} // namespace mx
