#pragma once
// The customer and supplier statements: every posted document of one party with the balance
// before and after it, the period's documents shown under the opening row.
#include "partyreportwindow.h"

namespace mx {

class StatementWindow : public PartyReportWindow {
    Q_OBJECT
protected:
    StatementWindow(Tfrdm &dm, PartySide side, QWidget *owner);
    void doRefresh() override;
    QString notFoundMessage() const override;
    Dataset *workTable() const override;
    std::unique_ptr<report::ReportForm> makeForm() override;
};

} // namespace mx
