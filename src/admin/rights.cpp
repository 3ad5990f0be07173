#include "rights.h"

#include "data/connection.h"
#include "shell/session.h"

#include <QSqlQuery>

namespace mx {

bool isAdministrator(const QString &operatorNo) { return operatorNo == kAdministratorNo; }

bool allowed(Connection &c, const QString &operatorNo, const QString &rightsKey, Right flag) {
    if (isAdministrator(operatorNo))
        return true;
    const QString col = QString(QChar::fromLatin1(static_cast<char>(flag)));
    QSqlQuery q = c.exec(QStringLiteral("select %1 from oprhto where (rtrim(opno)=:p1) and (rtrim(tablename)=:p2)").arg(col),
                         {{QStringLiteral("p1"), operatorNo.trimmed()}, {QStringLiteral("p2"), rightsKey}});
    if (!q.next())
        return true;
    const QVariant v = q.value(0);
    if (v.isNull())
        return true;
    return v.toBool();
}

bool allowed(Connection &c, const QString &rightsKey, Right flag) {
    return allowed(c, session().OperatorNo, rightsKey, flag);
}

QMap<QString, bool> menuRights(Connection &c, const QString &operatorNo) {
    QMap<QString, bool> out;
    QSqlQuery q = c.exec(QStringLiteral("select intno, szbj from configo where bh=:p1"),
                         {{QStringLiteral("p1"), operatorNo}});
    while (q.next())
        out.insert(q.value(0).toString().trimmed(), q.value(1).toBool());
    return out;
}

bool customerVisibleTo(const QString &oprht, const QString &operatorNo) {
    const QString me = operatorNo.trimmed();
    if (me.isEmpty())
        return false;
    const QStringList parts = oprht.split(QStringLiteral("、"), Qt::SkipEmptyParts);
    for (const QString &p : parts)
        if (p.trimmed() == me)
            return true;
    return false;
}

} // namespace mx
