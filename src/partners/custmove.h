#pragma once
// Moving the customers of a customer group, subgroups included, into another group.
#include "kit/grouptree.h"

#include <QString>

namespace mx {

class Connection;

// The target group by its name; Refusal "选择分组不存在,请重新选择!" when no row has that name.
GroupRow findCustomerMoveTarget(Connection &c, const QString &targetName);

// Files every customer whose orderid begins with sourcePath directly in the target group. The group
// rows stay. An empty source path moves nothing. Returns the customers moved.
int moveGroupCustomers(Connection &c, const QString &sourcePath, const GroupRow &target);

} // namespace mx
