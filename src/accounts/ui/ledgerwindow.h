#pragma once
// The customer and supplier ledgers: every posted line of one party with its running balance,
// the period's part shown under the opening row, and the party's statement remark.
#include "partyreportwindow.h"

namespace mx {

class LedgerWindow : public PartyReportWindow {
    Q_OBJECT
protected:
    LedgerWindow(Tfrdm &dm, PartySide side, QWidget *owner);
    void doRefresh() override;
    QString notFoundMessage() const override;
    Dataset *workTable() const override;
    std::unique_ptr<report::ReportForm> makeForm() override;
};

} // namespace mx
