#pragma once
// The customers' month and year statements (receivables from the running balance columns) and the
// operator visibility that every customer list applies.
#include <QDate>
#include <QString>
#include <QVariantMap>

namespace mx {

class Connection;
class Dataset;

// " and <visibility>" for an operator (empty for the administrator, a condition that matches
// nothing for no operator), with its parameter added to `params` under `param`.
QString customerVisibilityClause(const Connection &c, const QString &operatorNo, QVariantMap &params,
                                 const QString &param = QStringLiteral("pv"));

// Month statement: rest0 := balance - amount + deduck + pay on every customer, then the list holds
// the customers the operator may see with anything in the month, by code, at the first row.
void prepareCustomerMonthStatement(Connection &c, Dataset &customers, const QString &operatorNo);
// Year statement: every customer the operator may see, by code; rest0 untouched.
void prepareCustomerYearStatement(const Connection &c, Dataset &customers, const QString &operatorNo);
// "2009年3月客户月结表" / "2009年3月客户年结表".
QString customerStatementTitle(const QDate &today, bool month);

} // namespace mx
