/*
 * Builds the lists behind the customers' month and year statements. customerVisibilityClause turns
 * the operator into an extra SQL condition plus its parameter, and reopen joins that condition to
 * a statement's own WHERE text before re-running the customer query ordered by id at its first
 * row. The month statement first rewrites rest0 on every customer with one update and then lists
 * the rows that show any figure; the year statement only reopens the list.
 */
#include "customerstatement.h"

#include "admin/rights.h"
#include "data/connection.h"
#include "data/dataset.h"

namespace mx {

QString customerVisibilityClause(const Connection &c, const QString &operatorNo, QVariantMap &params,
                                 const QString &param) {
    if (isAdministrator(operatorNo))
        return {};
    if (operatorNo.trimmed().isEmpty())
        return QStringLiteral(" and (1=0)"); // no operator: nobody's customers
    params.insert(param, customerVisibilityToken(operatorNo));
    return QStringLiteral(" and ") + customerVisibilityCondition(c, param);
}

namespace {

void reopen(const Connection &c, Dataset &customers, const QString &where, const QString &operatorNo) {
    QVariantMap p;
    QString cond = where;
    const QString vis = customerVisibilityClause(c, operatorNo, p);
    if (!vis.isEmpty())
        cond = cond.isEmpty() ? QStringLiteral("WHERE (1=1)") + vis : QStringLiteral("WHERE (%1)%2").arg(where.mid(6), vis);
    customers.close();
    // The parameters are cleared before the new ones are set, so a parameter left from an earlier
    // visibility clause is not sent with the new text.
    customers.clearParams();
    customers.setSql(QStringLiteral("SELECT * from customer\n") + cond + QStringLiteral(" order by id"));
    for (auto it = p.cbegin(); it != p.cend(); ++it)
        customers.setParam(it.key(), it.value());
    customers.open();
    customers.first();
}

} // namespace

void prepareCustomerMonthStatement(Connection &c, Dataset &customers, const QString &operatorNo) {
    c.exec(QStringLiteral("update customer set rest0=balance-amount+deduck+pay"));
    reopen(c, customers, QStringLiteral("WHERE balance<>0 or rest<>0 or amount<>0 or deduck<>0 or pay<>0"), operatorNo);
}

void prepareCustomerYearStatement(const Connection &c, Dataset &customers, const QString &operatorNo) {
    reopen(c, customers, {}, operatorNo);
}

QString customerStatementTitle(const QDate &today, bool month) {
    return QStringLiteral("%1年%2月客户%3")
        .arg(today.year())
        .arg(today.month())
        .arg(month ? QStringLiteral("月结表") : QStringLiteral("年结表"));
}

} // namespace mx
