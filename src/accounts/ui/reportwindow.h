#pragma once
// The design the summary, ledger, statement and journal windows share: the period boxes with the
// date picker and the stored period, "本月", the party box with its picker by caller code, a
// read-only grid over a shared query, totals boxes, 刷新, 打印 and 返回. Each window adds its boxes
// and says what its refresh and print do.
#include "accounts/summariesbase.h"
#include "kit/ui/pickerline.h"

#include <QHash>
#include <QWidget>
#include <functional>

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QTableView;

namespace mx::report {
class Report;
}

namespace mx {

class Dataset;
class DatasetModel;
class Tfrdm;

// Which master window a party box picks from.
enum class PartyPicker { Customer, Provider, Bank };

class ReportWindow : public QWidget, public PickedInto {
    Q_OBJECT
public:
    ~ReportWindow() override;

    Dataset *rows() const { return m_rows; }
    DatasetModel *model() const { return m_model; }
    // The text the grid shows in a row and a column given by its field.
    QString cellText(int row, const QString &field) const;

    void refreshClick(); // 刷新 (流水帐)
    void reportClick();  // 打印
    void cancelClick();  // 返回
    void Button1Click(); // 本月
    // Opens the party picker (the code box's double click).
    void openPartyPicker();
    // Looks the party of the code box up when it is left.
    virtual void partyCodeLeft() {}
    // The picker wrote the code: looked up at once.
    void pickerWrote() override;

    // An unknown code: the rows of the party last shown go, so that none stand under the new code.
    void forgetShownRows();

    // Shows a fixed form (the modal preview unless a test replaces it).
    static std::function<void(QWidget *, report::Report &)> previewHook;

    QLineEdit *MaskEdit1, *MaskEdit2;
    QPushButton *Button1 = nullptr; // 本月, where the window has it
    QPushButton *refresh, *report, *cancel;
    QTableView *DBGrid2;
    QLineEdit *partyCode = nullptr; // the box the picker writes into
    QStatusBar *StatusBar1 = nullptr;

protected:
    struct Column {
        QString field, title;
    };
    ReportWindow(Tfrdm &dm, QWidget *owner, const QString &objectName, const QString &caption,
                 const char *className, Dataset *rows);

    // What each window does.
    virtual void doRefresh() = 0;
    virtual void doPrint() = 0;
    // Puts the shared datasets back as the window's kind leaves them.
    virtual void restoreDatasets() {}

    // Pieces the windows lay out.
    QLineEdit *addBox(QGridLayout *grid, int row, int col, const char *name, const QString &label,
                      bool readOnly = false);
    void setColumns(const QList<Column> &cols);
    void setPartyBox(QLineEdit *box, PartyPicker picker, int callerCode);
    void addThisMonthButton();
    // Enter in the to box: the refresh (summaries) or the next box.
    void setAfterPeriod(QWidget *next) { m_afterPeriod = next; }
    // Leaving a period box with no date in it says so and keeps the focus there.
    void checkPeriodOnLeave() { m_checkPeriod = true; }
    // Enter in a box moves to `next`, or runs the refresh when next is null.
    void setEnterMoves(QLineEdit *box, QWidget *next) { m_enter.insert(box, next); }
    // Reconnect at closing (all but the purchase summaries, which reopen the company only).
    void setReconnectOnClose(bool on) { m_reconnect = on; }

    ReportPeriod period() const;
    void showPeriod(const ReportPeriod &p);
    void loadStoredPeriod();
    // Points the grid's dataset at a view of a fill and opens it.
    void showView(const ReportView &v);
    void guarded(const std::function<void()> &f);
    Connection &conn();

    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

    Tfrdm &m_dm;
    QWidget *m_owner;
    const char *m_className;
    Dataset *m_rows;
    DatasetModel *m_model;
    QGridLayout *m_top; // period and party boxes
    QHBoxLayout *m_buttons;
    QGridLayout *m_bottom; // totals or memo

private:
    void periodKey(QLineEdit *box, QKeyEvent *k, bool &eaten);
    PartyPicker m_picker = PartyPicker::Customer;
    int m_callerCode = 0;
    QWidget *m_afterPeriod = nullptr;
    QHash<QLineEdit *, QWidget *> m_enter;
    bool m_checkPeriod = false;
    bool m_refocusing = false;
    bool m_reconnect = true;
};

} // namespace mx
