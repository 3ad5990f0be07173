#pragma once
// What the ledgers and the statements of one party share: the party's code and name boxes, its
// statement remark, the lookup when the code is left, and the print of the filled rows.
#include "reportwindow.h"

#include "domestic/billkinds.h"

#include <memory>

class QPlainTextEdit;

namespace mx {

namespace report {
class ReportForm;
}

class PartyReportWindow : public ReportWindow {
    Q_OBJECT
public:
    PartySide side() const { return m_side; }
    void FormShow();
    void partyCodeLeft() override; // Edit9Exit

    QLineEdit *Edit9, *Edit10;
    QPlainTextEdit *Memo1;

protected:
    PartyReportWindow(Tfrdm &dm, PartySide side, QWidget *owner, const QString &objectName,
                      const QString &caption, const char *className, Dataset *rows, int callerCode);
    bool customerSide() const { return m_side == PartySide::Customer; }
    void doPrint() override;
    void restoreDatasets() override;
    void showEvent(QShowEvent *e) override;
    // the warning for a party code that is not found
    virtual QString notFoundMessage() const = 0;
    // the work table the report fills, closed when the window goes
    virtual Dataset *workTable() const = 0;
    // the fixed form that prints the filled rows
    virtual std::unique_ptr<report::ReportForm> makeForm() = 0;

    PartySide m_side;
    ReportParty m_party;

private:
    bool m_shown = false;
};

} // namespace mx
