#pragma once
#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

namespace mx {

class Connection;
class Tfrdm;

// How a maintenance function talks to the operator: the windows give message boxes, the tests
// give scripted answers. A missing callback shows nothing; a missing confirm counts as OK.
struct OperatorPrompts {
    std::function<QString(const QString &prompt)> password; // re-entry; "" when cancelled
    std::function<bool(const QString &question)> confirm;   // OK/Cancel titled "提示！"
    std::function<void(const QString &text)> inform;        // an information box
    std::function<void(const QString &text)> warn;          // a warning box with OK
    std::function<void(const QString &text)> error;         // a failure, with its reason
    // the work's failure itself, so that it is logged by its own kind; without it, error() has its text
    std::function<void(const std::exception &e)> failed;
};

enum class PeriodOutcome { Done, WrongPassword, NotAdministrator, Cancelled, Failed };

struct PeriodResult {
    PeriodOutcome outcome = PeriodOutcome::Done;
    QString message; // the last message the operator was shown
    bool ok() const { return outcome == PeriodOutcome::Done; }
};

// The document tables that initialisation and year end empty, headers before their lines.
const QStringList &documentTables();

// The work itself, for an operator already checked. Each runs in one transaction: on a failure
// it rolls back and throws DatabaseError, leaving the database as it was.
void initialiseSystem(Connection &c, const QDate &today);
void monthEnd(Connection &c, const QDate &today);
void yearEnd(Connection &c, const QDate &today);
// The marked samples (szbj) take their counted cartons and quantity; returns the rows changed.
int updateStockQuantities(Connection &c);

// The menu functions with their password re-entry, administrator test, confirmation and
// messages in the order the operator meets them. operatorNo is the logged-in operator; the
// typed password is checked against that operator's stored hash.
PeriodResult runSystemInitialisation(Connection &c, const QString &operatorNo, const OperatorPrompts &p,
                                     const QDate &today);
PeriodResult runMonthEnd(Connection &c, const QString &operatorNo, const OperatorPrompts &p, const QDate &today);
PeriodResult runYearEnd(Connection &c, const QString &operatorNo, const OperatorPrompts &p, const QDate &today);
// 更新库存量: also reopens AQproduct over every sample.
PeriodResult runStockUpdate(Tfrdm &dm, const QString &operatorNo, const OperatorPrompts &p);
// 年度数据备份 into the folder named by the year of the date 60 days before today.
// programFile is the running program's file (copied beside the data).
PeriodResult runAnnualBackup(Connection &c, const QString &operatorNo, const OperatorPrompts &p, const QDate &today,
                             const QString &programFolder, const QString &programFile);

// The year the annual backup files under: that of the date 60 days before today, so a backup
// taken in the first weeks of a year still lands in the year it closes.
QString annualBackupYear(const QDate &today);

// What the stock window shows for each stock function.
struct StockView {
    int callerCode = 0;    // the stock window's mode
    QString caption;       // window caption, empty for the window's own
    QString shownColumn;   // the extra column it shows, empty for none
    QString shownButton;   // the extra button it shows, empty for none
};

// The data of the stock functions, ready for the stock window: AQproduct over the samples with a
// manufacturer, opened at its first row. Stocktaking is for the administrator only (Refusal).
StockView prepareStocktaking(Tfrdm &dm, const QString &operatorNo);
StockView prepareStockGainLoss(Tfrdm &dm);
StockView prepareStockValue(Tfrdm &dm);

} // namespace mx
