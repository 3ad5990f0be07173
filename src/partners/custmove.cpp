/*
 * Moves customers in two calls. findCustomerMoveTarget looks up the target by name in the customer
 * group table, and its row feeds moveGroupCustomers, which rewrites the customers' group key and
 * path.
 */
#include "custmove.h"

#include "kit/groupmove.h"
#include "data/connection.h"
#include "data/errors.h"

#include <QSqlQuery>

namespace mx {

GroupRow findCustomerMoveTarget(Connection &c, const QString &targetName) {
    GroupRow row;
    if (!findGroupByName(c, customerGroupTree().groupTable, targetName, &row))
        throw Refusal(GroupMoveMsg::TargetGone);
    return row;
}

int moveGroupCustomers(Connection &c, const QString &sourcePath, const GroupRow &target) {
    // an empty path would match every customer
    if (sourcePath.isEmpty())
        return 0;
    // The prefix test matches the source group and every subgroup. Each match takes the target's
    // own orderid, so the subgroup levels are flattened into the target.
    return c
        .exec(QStringLiteral("update customer set pintno=:p1,orderid=:p2 where (substr(orderid,1,:p3)=:p4)"),
              {{QStringLiteral("p1"), target.intno},
               {QStringLiteral("p2"), target.orderid},
               {QStringLiteral("p3"), static_cast<int>(sourcePath.size())},
               {QStringLiteral("p4"), sourcePath}})
        .numRowsAffected();
}

} // namespace mx
