/*
 * Answers whether an operator may use a function, see a customer or write a table. The
 * administrator number passes every test; for others, table flags come from `oprhto` and menu
 * items from `configo`. Customer visibility rests on `oprht`, a list of operator numbers joined by
 * "、". The composite tests chain these, and each `require…` form throws Refusal(NoRightToUse)
 * where its test fails.
 */
#include "rights.h"
#include "rightspolicy.h"

#include "data/connection.h"
#include "data/errors.h"
#include "shell/mainmenu.h"
#include "shell/session.h"

#include <QSqlQuery>

namespace mx {

namespace {
// The separator between operator numbers in a customer's `oprht` list.
const QString kJoin = QStringLiteral("、");
// Wherever the rights rules are linked (the program, every test of a window or rule above them),
// the data layer holds the policy: no path writes around it.
[[maybe_unused]] const bool kPolicyHeld = (installRightsPolicy(), true);
} // namespace

bool isAdministrator(const QString &operatorNo) { return operatorNo == kAdministratorNo; }

// A null or invalid flag, or a blank string, allows. A string denies only for "0", "false" or "f"
// after trimming and lower-casing, so " F " denies and "no" allows. Any other value goes by
// toBool.
bool flagAllows(const QVariant &storedFlag) {
    if (!storedFlag.isValid() || storedFlag.isNull())
        return true;
    if (storedFlag.typeId() == QMetaType::QString) {
        const QString s = storedFlag.toString().trimmed().toLower();
        if (s.isEmpty())
            return true;
        return !(s == QLatin1String("0") || s == QLatin1String("false") || s == QLatin1String("f"));
    }
    return storedFlag.toBool();
}

bool allowed(Connection &c, const QString &operatorNo, const QString &rightsKey, Right flag) {
    if (isAdministrator(operatorNo))
        return true;
    // The Right enumerator's value, read as one Latin-1 character, is the name of the flag column
    // selected.
    const QString col = QString(QChar::fromLatin1(static_cast<char>(flag)));
    QSqlQuery q = c.exec(QStringLiteral("select %1 from oprhto where (rtrim(opno)=:p1) and (rtrim(tablename)=:p2)").arg(col),
                         {{QStringLiteral("p1"), operatorNo.trimmed()}, {QStringLiteral("p2"), rightsKey}});
    // An operator with no row for this key keeps every right on it.
    if (!q.next())
        return true;
    return flagAllows(q.value(0));
}

bool allowed(Connection &c, const QString &rightsKey, Right flag) {
    return allowed(c, session().OperatorNo, rightsKey, flag);
}

// Maps each trimmed menu key to its `szbj` flag; a key stored twice keeps the value of the row
// read last.
QMap<QString, bool> menuRights(Connection &c, const QString &operatorNo) {
    QMap<QString, bool> out;
    QSqlQuery q = c.exec(QStringLiteral("select intno, szbj from configo where bh=:p1"),
                         {{QStringLiteral("p1"), operatorNo}});
    while (q.next())
        out.insert(q.value(0).toString().trimmed(), q.value(1).toBool());
    return out;
}

bool menuAllowed(Connection &c, const QString &operatorNo, const QString &menuKey) {
    if (isAdministrator(operatorNo))
        return true;
    const QMap<QString, bool> rights = menuRights(c, operatorNo);
    // The key is upper-cased before lookup, while the stored keys are only trimmed.
    const QString key = menuKey.toUpper();
    // an item without a row keeps its state: enabled
    if (!rights.value(key, true))
        return false;
    // An item longer than two characters also needs its two-character parent: "M72" passes only if
    // "M72" and "M7" are both unset or true.
    return key.size() <= 2 || rights.value(key.left(2), true);
}

// An empty operator number sees no customer. Otherwise each entry is trimmed and compared whole,
// so "01、 02" is visible to "02" and not to "2".
bool customerVisibleTo(const QString &oprht, const QString &operatorNo) {
    const QString me = operatorNo.trimmed();
    if (me.isEmpty())
        return false;
    const QStringList parts = oprht.split(kJoin, Qt::SkipEmptyParts);
    for (const QString &p : parts)
        if (p.trimmed() == me)
            return true;
    return false;
}

// The stored list is wrapped in separators and has its blanks removed. "01、02" becomes "、01、02、",
// which contains the token "、02、" but not "、2、", so only whole numbers match.
QString customerVisibilityCondition(const Connection &c, const QString &param, const QString &column) {
    // blanks are dropped from the stored list as customerVisibleTo trims each number
    const QString hay = QStringLiteral("('、' || replace(coalesce(%1, ''), ' ', '') || '、')").arg(column);
    if (c.isPostgres())
        return QStringLiteral("(strpos(%1, :%2) > 0)").arg(hay, param);
    return QStringLiteral("(instr(%1, :%2) > 0)").arg(hay, param);
}

// The token that customerVisibilityCondition searches for; it must be built the same way, with
// blanks removed and separators on both sides.
QString customerVisibilityToken(const QString &operatorNo) {
    QString me = operatorNo.trimmed();
    me.remove(QLatin1Char(' '));
    return kJoin + me + kJoin;
}

// The administrator gets every customer. Any other operator with a blank number gets an empty
// list.
QStringList visibleCustomerKeys(Connection &c, const QString &operatorNo) {
    QStringList out;
    if (!isAdministrator(operatorNo) && operatorNo.trimmed().isEmpty())
        return out;
    QSqlQuery q = isAdministrator(operatorNo)
                      ? c.exec(QStringLiteral("select intno from customer order by intno"))
                      : c.exec(QStringLiteral("select intno from customer where %1 order by intno")
                                   .arg(customerVisibilityCondition(c, QStringLiteral("p1"))),
                               {{QStringLiteral("p1"), customerVisibilityToken(operatorNo)}});
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// Naming the code already held passes, so a document keeps the customer it has. A code with no
// customer row also passes.
bool mayNameCustomer(Connection &c, const QString &operatorNo, const QString &code, const QString &heldCode) {
    // nobody logged in (work of the program itself) names any customer
    if (isAdministrator(operatorNo) || operatorNo.trimmed().isEmpty() || code == heldCode)
        return true;
    // The first row whose id equals the code exactly decides.
    QSqlQuery q = c.exec(QStringLiteral("select id, oprht from customer where id=:p1"), {{QStringLiteral("p1"), code}});
    // the customer window's rule: a customer given to nobody is the administrator's alone
    while (q.next())
        if (q.value(0).toString() == code)
            return customerVisibleTo(q.value(1).toString(), operatorNo);
    return true;
}

// The held code is the `customerid` of the header row `docNo` in headerTable.
bool mayNameCustomerIn(Connection &c, const QString &headerTable, const QString &docNo, const QString &code) {
    const QString held =
        c.scalar(QStringLiteral("select customerid from %1 where intno=:p1").arg(headerTable), {{QStringLiteral("p1"), docNo}})
            .toString();
    return mayNameCustomer(c, session().OperatorNo, code, held);
}

// Unlike customers, a provider has no per-operator list; the operator's view flag on the
// `provider` key decides.
bool mayNameProvider(Connection &c, const QString &operatorNo, const QString &code, const QString &heldCode) {
    if (operatorNo.trimmed().isEmpty() || code == heldCode)
        return true;
    return allowed(c, operatorNo, QStringLiteral("provider"), Right::View);
}

// Only `customer` and `provider` are checked; any other party table passes. The provider's held
// code is also read from `customerid`.
bool mayNamePartyIn(Connection &c, const QString &partyTable, const QString &headerTable, const QString &docNo,
                    const QString &code) {
    if (partyTable == QLatin1String("customer"))
        return mayNameCustomerIn(c, headerTable, docNo, code);
    if (partyTable != QLatin1String("provider"))
        return true;
    const QString held =
        c.scalar(QStringLiteral("select customerid from %1 where intno=:p1").arg(headerTable), {{QStringLiteral("p1"), docNo}})
            .toString();
    return mayNameProvider(c, session().OperatorNo, code, held);
}

void requireRight(Connection &c, const QString &operatorNo, const QString &rightsKey, Right flag) {
    if (!allowed(c, operatorNo, rightsKey, flag))
        throw Refusal(NoRightToUse);
}

// Making a document in a list needs both the Add and the View flag on its key.
bool mayMakeInList(Connection &c, const QString &operatorNo, const QString &listKey) {
    return allowed(c, operatorNo, listKey, Right::Add) && allowed(c, operatorNo, listKey, Right::View);
}

void requireMakeInList(Connection &c, const QString &operatorNo, const QString &listKey) {
    if (!mayMakeInList(c, operatorNo, listKey))
        throw Refusal(NoRightToUse);
}

namespace {
// The menu item of the document list that shows headerTable's rows.
QString listMenuItemOf(const QString &headerTable) {
    // The first main-menu item whose step views headerTable and carries a bill type; empty when
    // none does.
    for (const MainMenuItem &i : mainMenuItems()) {
        const MenuStep *s = findMenuStep(i.key);
        if (s && s->viewRight == headerTable && !s->billType.isEmpty())
            return s->key;
    }
    return {};
}
} // namespace

// A table without a policy passes; otherwise every need in its change list must be held.
bool mayChangeRows(Connection &c, const QString &operatorNo, const QString &table) {
    const TablePolicy *p = tablePolicy(table);
    if (isAdministrator(operatorNo) || !p)
        return true;
    for (const QString &need : p->change)
        if (!holdsNeed(c, operatorNo, need))
            return false;
    return true;
}

// Unlike mayChangeRows, a table without a policy is refused to anyone but the administrator. After
// the add needs, the View flag on the header table is required, and so is its list's menu item
// when one is found.
bool mayMakeDocumentIn(Connection &c, const QString &operatorNo, const QString &headerTable) {
    if (isAdministrator(operatorNo))
        return true;
    const TablePolicy *p = tablePolicy(headerTable);
    if (!p)
        return false;
    for (const QString &need : p->add)
        if (!holdsNeed(c, operatorNo, need))
            return false;
    const QString menu = listMenuItemOf(headerTable);
    return allowed(c, operatorNo, headerTable, Right::View) &&
           (menu.isEmpty() || menuAllowed(c, operatorNo, menu));
}

void requireMakeDocumentIn(Connection &c, const QString &operatorNo, const QString &headerTable) {
    if (!mayMakeDocumentIn(c, operatorNo, headerTable))
        throw Refusal(NoRightToUse);
}

} // namespace mx
