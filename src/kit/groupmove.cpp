/*
 * Moves a product group's samples under another group. The target is found by name in producttv.
 * Then the samples whose orderid begins with the source path are given the target's intno and
 * orderid, in product, cproduct or both as the scope asks, within one transaction.
 */
#include "groupmove.h"

#include "data/connection.h"
#include "data/errors.h"

#include <QSqlQuery>

namespace mx {

GroupRow findMoveTarget(Connection &c, const QString &targetName) {
    GroupRow row;
    // A target name with no row is refused with TargetGone.
    if (!findGroupByName(c, QStringLiteral("producttv"), targetName, &row))
        throw Refusal(GroupMoveMsg::TargetGone);
    return row;
}

int moveGroupSamples(Connection &c, const QString &sourcePath, const GroupRow &target,
                     const GroupMoveScope &scope) {
    // an empty path would match every row of the table
    if (sourcePath.isEmpty())
        return 0;
    const QString update =
        QStringLiteral("update %1 set pintno=:p1,orderid=:p2 where (substr(orderid,1,:p3)=:p4)");
    QVariantMap p{{QStringLiteral("p1"), target.intno},
                  {QStringLiteral("p2"), target.orderid},
                  {QStringLiteral("p3"), static_cast<int>(sourcePath.size())},
                  {QStringLiteral("p4"), sourcePath}};
    int changed = 0;
    c.runTransaction([&] {
        // Counted from zero inside the body, so the total is that of the body's last run.
        changed = 0;
        if (scope.catalogue)
            changed += c.exec(update.arg(QStringLiteral("product")), p).numRowsAffected();
        if (scope.provider) {
            QVariantMap q = p;
            q.insert(QStringLiteral("p5"), scope.providerKey);
            changed +=
                c.exec(update.arg(QStringLiteral("product")) + QStringLiteral("\nand (pvintno=:p5)"), q)
                    .numRowsAffected();
        }
        if (scope.customer) {
            QVariantMap q = p;
            q.insert(QStringLiteral("p5"), scope.customerKey);
            changed +=
                c.exec(update.arg(QStringLiteral("cproduct")) + QStringLiteral("\nand (cuintno=:p5)"), q)
                    .numRowsAffected();
        }
    });
    return changed;
}

} // namespace mx
