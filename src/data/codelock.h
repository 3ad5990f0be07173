#pragma once
// Rows that must be one per typed code (a customer's 编号, a sample's 公司编号, an operator's number,
// a group's name) or per key (a customer's kept sample) are checked inside the insert's own
// transaction, under a lock that makes the checks of one table and key wait for each other among
// PCs until the transaction ends: a second PC's check then sees the first PC's row. Offices may
// already hold a code twice, so the database itself declares nothing unique.
//
//   c.runTransaction([&] {
//       holdCodes(c, "customer");
//       if (codeTaken(c, "customer", "id", code))
//           throw Refusal(MasterMsg::CodeUsed);
//       ... insert ...
//   });
#include <QString>
#include <QVariant>

namespace mx {

class Connection;

// Inside the caller's transaction, until it ends: on the server a lock of its own for the table and
// key (none: the whole table); on SQLite the transaction holds the file's write lock from its start.
void holdCodes(Connection &c, const QString &table, const QString &key = {});

// Inside the transaction, after holdCodes: whether a row other than `exceptKey` (by `keyColumn`)
// holds `value` in `column`, compared as stored.
bool codeTaken(Connection &c, const QString &table, const QString &column, const QVariant &value,
               const QString &exceptKey = {}, const QString &keyColumn = QStringLiteral("intno"));

} // namespace mx
