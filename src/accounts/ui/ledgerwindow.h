#pragma once
// The customer and supplier ledgers: every posted line of one party with its running balance,
// the period's part shown under the opening row, and the party's statement remark.
#include "reportwindow.h"

#include "domestic/billkinds.h"

class QPlainTextEdit;

namespace mx {

class LedgerWindow : public ReportWindow {
    Q_OBJECT
public:
    PartySide side() const { return m_side; }
    void FormShow();
    void partyCodeLeft() override; // Edit9Exit

    QLineEdit *Edit9, *Edit10;
    QPlainTextEdit *Memo1;

protected:
    LedgerWindow(Tfrdm &dm, PartySide side, QWidget *owner);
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
