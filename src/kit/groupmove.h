#pragma once
#include "grouptree.h"

#include <QString>

namespace mx {

class Connection;

namespace GroupMoveMsg {
inline const QString Caption = QStringLiteral("选择要转移的目标分组");
inline const QString Confirm = QStringLiteral("确实要转移资料吗?");
inline const QString ConfirmTitle = QStringLiteral("提示！");
inline const QString TargetGone = QStringLiteral("选择分组不存在,请重新选择!");
} // namespace GroupMoveMsg

// Which lists a move of sample groups rewrites: one statement for each window that is open.
struct GroupMoveScope {
    bool catalogue = false; // every sample of the source subtree
    bool provider = false;  // the current manufacturer's samples of the subtree
    QString providerKey;    // its intno
    bool customer = false;  // the current customer's samples (cproduct) of the subtree
    QString customerKey;    // its intno
};

// The target group by its remembered name; Refusal TargetGone when no row has that name.
GroupRow findMoveTarget(Connection &c, const QString &targetName);

// Files every sample of the source subtree (rows whose orderid begins with sourcePath) directly in
// the target group, by the statements of the scope, in one transaction. The group rows stay.
// Returns the rows changed.
int moveGroupSamples(Connection &c, const QString &sourcePath, const GroupRow &target,
                     const GroupMoveScope &scope);

} // namespace mx
