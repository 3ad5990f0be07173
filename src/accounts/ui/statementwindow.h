#pragma once
// The customer and supplier statements: every posted document of one party with the balance
// before and after it, the period's documents shown under the opening row.
#include "reportwindow.h"

#include "domestic/billkinds.h"

class QPlainTextEdit;

namespace mx {

class StatementWindow : public ReportWindow {
    Q_OBJECT
public:
    PartySide side() const { return m_side; }
    void FormShow();
    void partyCodeLeft() override; // Edit9Exit

    QLineEdit *Edit9, *Edit10;
    QPlainTextEdit *Memo1;

protected:
    StatementWindow(Tfrdm &dm, PartySide side, QWidget *owner);
    void doRefresh() override;
    void doPrint() override;
    void restoreDatasets() override;
    void showEvent(QShowEvent *e) override;

private:
    PartySide m_side;
    ReportParty m_party;
    bool m_shown = false;
};

} // namespace mx
