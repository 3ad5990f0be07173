#include "counters.h"

#include "data/connection.h"
#include "data/errors.h"

#include <QSqlQuery>

namespace mx {

QString counterStartFor(const QDate &day) {
    if (!day.isValid())
        throw Refusal(QStringLiteral("日期无效"));
    // two digits of the year of the century, then the month; built by parts, since a placeholder
    // followed by the sequence's digits ("%2000001") would read as a higher placeholder number
    return QStringLiteral("%1").arg(day.year() % 100, 2, 10, QLatin1Char('0')) +
           QStringLiteral("%1").arg(day.month(), 2, 10, QLatin1Char('0')) + QStringLiteral("000001");
}

// Only the document counters (named after their header tables, "...list") restart with the month;
// the key counters of line tables keep counting forward.
int resetAllCounters(Connection &c, const QDate &today) {
    QSqlQuery q = c.exec(QStringLiteral("update nextno set intno=:p1 where tablename like '%list'"), {{QStringLiteral("p1"), counterStartFor(today)}});
    return q.numRowsAffected();
}

int resetCountersKeepingExportOrders(Connection &c, const QDate &today) {
    QSqlQuery q = c.exec(QStringLiteral("update nextno set intno=:p1 where (tablename<>'planlist') and tablename like '%list'"),
                         {{QStringLiteral("p1"), counterStartFor(today)}});
    return q.numRowsAffected();
}

} // namespace mx
