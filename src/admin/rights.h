#pragma once
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "rightspolicy.h"

namespace mx {

class Connection;

// Table-rights flags of oprhto.
enum class Right : char { Amounts = 'z', View = 'r', Modify = 'w', Delete = 'd', Add = 'a', Post = 'h' };

// The administrator is never tested; a missing row or a NULL flag restricts nothing;
// only a flag that is false restricts.
bool allowed(Connection &c, const QString &operatorNo, const QString &rightsKey, Right flag);
// Same, for the logged-in operator of the session.
bool allowed(Connection &c, const QString &rightsKey, Right flag);
// The value rule alone: only a stored false restricts.
bool flagAllows(const QVariant &storedFlag);
bool isAdministrator(const QString &operatorNo);

// Menu rights of an operator: menu key -> enabled (only items with a row appear).
QMap<QString, bool> menuRights(Connection &c, const QString &operatorNo);
// Whether the operator can reach a menu item: its row and its top menu's row (M25 and M2) do not
// disable it. The administrator reaches every item.
bool menuAllowed(Connection &c, const QString &operatorNo, const QString &menuKey);

// Whether the operator may see a customer whose oprht lists operator numbers joined by "、":
// whole numbers only, so "1" does not see the customers of "12".
bool customerVisibleTo(const QString &oprht, const QString &operatorNo);

// The same test in SQL, for a customer query: a condition on `column` (default oprht of the
// customer table) against the bound parameter `param`, which takes customerVisibilityToken().
// The stored list is wrapped in "、" so only a whole number between separators matches.
QString customerVisibilityCondition(const Connection &c, const QString &param,
                                    const QString &column = QStringLiteral("oprht"));
QString customerVisibilityToken(const QString &operatorNo);
// Keys (intno) of the customers the operator may see, in key order; every customer for the
// administrator.
QStringList visibleCustomerKeys(Connection &c, const QString &operatorNo);
// Whether an editor takes a customer code from the operator: as the customer window lists them, a
// customer whose oprht does not name him is refused (one given to nobody is the administrator's
// alone), unless the document already holds it (its customer stays its customer). A code of no
// customer is left to the lookup's own "not found".
bool mayNameCustomer(Connection &c, const QString &operatorNo, const QString &code, const QString &heldCode);
// The same for the session's operator typing a code into the document `docNo` of `headerTable`.
bool mayNameCustomerIn(Connection &c, const QString &headerTable, const QString &docNo, const QString &code);

// Whether an editor takes a manufacturer's code from the operator: without the manufacturers'
// view right none is shown to him, so none is taken, unless the document already holds it.
bool mayNameProvider(Connection &c, const QString &operatorNo, const QString &code, const QString &heldCode);
// The rule of the party table ("customer" or "provider") for the session's operator typing a code
// into the document `docNo` of `headerTable`; any other table names no party he may not see.
bool mayNamePartyIn(Connection &c, const QString &partyTable, const QString &headerTable, const QString &docNo,
                    const QString &code);

// The refusal of a command the operator's rights do not allow.
inline const QString NoRightToUse = QStringLiteral("该用户无权使用此功能！");
// Throws a Refusal with NoRightToUse unless the operator holds the flag of the key.
void requireRight(Connection &c, const QString &operatorNo, const QString &rightsKey, Right flag);

// Whether the operator may make a document that lands in the list of listKey by copying: the list's
// add right, and its view right, so that no copy lands in a list the operator may not open.
bool mayMakeInList(Connection &c, const QString &operatorNo, const QString &listKey);
void requireMakeInList(Connection &c, const QString &operatorNo, const QString &listKey);
// Whether the policy lets the operator change stored rows of the table (a window asks it before it
// offers a change the guard would refuse): every need of the table's change line.
bool mayChangeRows(Connection &c, const QString &operatorNo, const QString &table);

// Whether a copy or conversion may make a document of headerTable (outlist, planlist): the policy's
// add need of the table, the view right of its list and the list's menu item, so that the operator
// may open what he made.
bool mayMakeDocumentIn(Connection &c, const QString &operatorNo, const QString &headerTable);
void requireMakeDocumentIn(Connection &c, const QString &operatorNo, const QString &headerTable);

} // namespace mx
