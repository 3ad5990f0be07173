#pragma once
#include <QMap>
#include <QString>

namespace mx {

class Connection;

// Table-rights flags of oprhto.
enum class Right : char { Amounts = 'z', View = 'r', Modify = 'w', Delete = 'd', Add = 'a', Post = 'h' };

// The administrator is never tested; a missing row or a NULL flag restricts nothing;
// only a flag that is false restricts.
bool allowed(Connection &c, const QString &operatorNo, const QString &rightsKey, Right flag);
// Same, for the logged-in operator of the session.
bool allowed(Connection &c, const QString &rightsKey, Right flag);
bool isAdministrator(const QString &operatorNo);

// Menu rights of an operator: menu key -> enabled (only items with a row appear).
QMap<QString, bool> menuRights(Connection &c, const QString &operatorNo);

// Whether the operator may see a customer whose oprht lists operator numbers joined by "、":
// whole numbers only, so "1" does not see the customers of "12".
bool customerVisibleTo(const QString &oprht, const QString &operatorNo);

} // namespace mx
