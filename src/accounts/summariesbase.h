#pragma once
#include "domestic/billkinds.h"

#include <QDate>
#include <QMap>
#include <QString>
#include <QVariantMap>
#include <QVector>

namespace mx {

class Connection;

// The period of the summaries, ledgers, statements and journal; both ends count.
struct ReportPeriod {
    QDate from;
    QDate to;
};

// The period last stored by any of these windows (invalid dates when none was ever stored).
ReportPeriod storedReportPeriod(Connection &c);
// Stores the period in the one dateconfig row; a date that is no date stops with a conversion error.
void storeReportPeriod(Connection &c, const ReportPeriod &p);
// First to last day of the month of the given day ("本月").
ReportPeriod monthOf(const QDate &day);

// The work tables carry no column for the PC, so a shared table would let two PCs overwrite each
// other's rows between filling and reading. Each connection therefore fills and reads its own
// temporary tables of the same names and columns, which hide the shared ones for it alone.
// Temporary tables end with the connection; every fill calls this first.
void useOwnWorkTables(Connection &c);

// What a report grid shows: a query over a work table or a line table.
struct ReportView {
    QString sql;
    QVariantMap params;
};
// The rows of a view, each as column (lower case) -> value.
QVector<QVariantMap> readRows(Connection &c, const ReportView &v);

// The condition every report puts on document rows: posted and not reversed.
inline constexpr const char *kPostedNotReversed = "pass = :ptrue and (cancel is null or cancel = :pfalse)";
// Binds the two flags of that condition.
void bindPostedFlags(QVariantMap &params);

// An empty number reads as 0.
double num(const QVariant &v);

} // namespace mx

namespace mx {

// A party (customer, supplier or account) found by the code typed into a report window: the row
// found by "=" must carry exactly the typed text, and the operator must be one who may see it.
struct ReportParty {
    bool found = false;
    bool hidden = false; // a party the operator may not see: nothing of it is shown
    QString intno, id, name, tel, hbzl, remark1;
    double rest = 0; // opening balance
};
// table: customer, provider or bank.
ReportParty findReportParty(Connection &c, const QString &table, const QString &code);
// Whether the logged-in operator may see the party of the code in a report, as in the editors: a
// customer given to other operators only is not; no supplier is without the manufacturers' view
// right; every account is.
bool reportPartyVisible(Connection &c, const QString &table, const QString &code);
// Whether the logged-in operator may write the report's memo into the party's remark1: the right
// to change the party (customer w, provider w), whether or not the party's list is on his menu.
bool mayWriteReportMemo(Connection &c, const QString &table);

// What a ledger or statement says of an unknown customer or supplier code.
QString partyNotFoundMessage(PartySide side);

} // namespace mx

namespace mx {

// The work rows of a report with a running balance, filled in one INSERT … SELECT: the rows of
// `from` in the report's order, each column copied (an empty number as 0) or made by its own
// expression, rest the balance after the row and, when asked, balanceColumn the balance before it.
// The row keys follow the order from firstKey on, so the view reads the rows by mxkey.
struct RunningRows {
    QString target;
    QString from;                 // a table, or a subquery with its alias
    QStringList columns;          // target columns besides rest and balanceColumn
    QMap<QString, QString> exprs; // column -> expression over the row of `from`
    QString order;                // the report's order, ties broken
    QString effect;               // what the row adds to the balance
    QString balanceColumn;        // empty: none
    int firstKey = 1;
};
void fillRunningRows(Connection &c, const RunningRows &r, double opening, const QVariantMap &params);

// Several tables' rows as one FROM item "w": each part's select list over its table where its
// condition holds; `src` numbers the parts and `intno` is each row's own key, to break ties in
// the order.
struct UnionPart {
    QString select, table, where;
};
QString unionOf(const QList<UnionPart> &parts);
// Writes one row of a work table (the opening row) from column -> value.
void insertWorkRow(Connection &c, const QString &table, const QVariantMap &values);

// An empty number as 0, in SQL.
QString zeroIfNull(const QString &column);
// A code-made text as an SQL literal (never for a value typed by an operator).
QString literal(const QString &text);

// How posting moved the party's balance by a document or line of the kind, from its amount, deduck
// and pay: purchase returns move by their amount alone, receipts and payments lower the balance by
// their deduction as well as their amount.
QString partyEffect(DocKind kind);
// The same by billtype over rows of several kinds; rows of no listed kind move nothing.
QString partyEffectByType(const QList<DocKind> &kinds);

} // namespace mx
