/*
 * Reads and saves the rights an administrator sets for one operator: table flags in oprhto against
 * the master list oprhtm, menu switches in configo against configm, and customer visibility as the
 * operator's number in each customer's "、"-joined oprht. Each reader merges the master list with
 * the operator's stored rows, so every key shows, with a default where no row exists. Each saver
 * writes in one transaction under the administrator's right scope, updating a row and inserting it
 * when the update touches none. The savers rely on the stored, byDefault and adminOnly marks their
 * reader set, so they expect the rows it returned.
 */
#include "rightsadmin.h"

#include "data/connection.h"
#include "data/errors.h"
#include "data/writeguard.h"
#include "rights.h"
#include "shell/mainmenu.h"

#include <QHash>
#include <QSqlQuery>

namespace mx {

namespace {
// The separator between operator numbers in a customer's oprht.
const QString kJoin = QStringLiteral("、");

// Splits an oprht into its numbers, trimming each and dropping empty pieces; e.g. "1、 、12" gives
// ["1", "12"]. Duplicates stay.
QStringList numbers(const QString &oprht) {
    QStringList out;
    for (const QString &p : oprht.split(kJoin, Qt::SkipEmptyParts))
        if (!p.trimmed().isEmpty())
            out << p.trimmed();
    return out;
}
} // namespace

// Starts from every key of oprhtm in id order, with all flags on and not stored, then lays the
// operator's oprhto rows over them; the operator number is compared trimmed on both sides.
QList<TableRightRow> readTableRights(Connection &c, const QString &operatorNo) {
    QList<TableRightRow> rows;
    QSqlQuery m = c.exec(QStringLiteral("select tablename, ctablename from oprhtm order by id"));
    while (m.next()) {
        TableRightRow r;
        r.key = m.value(0).toString().trimmed();
        r.caption = m.value(1).toString().trimmed();
        rows << r;
    }
    QSqlQuery q = c.exec(QStringLiteral("select tablename, ctablename, z, r, w, d, a, h from oprhto where rtrim(opno)=:p1"),
                         {{QStringLiteral("p1"), operatorNo.trimmed()}});
    while (q.next()) {
        const QString key = q.value(0).toString().trimmed();
        auto it = std::find_if(rows.begin(), rows.end(), [&](const TableRightRow &r) { return r.key == key; });
        if (it == rows.end()) {
            TableRightRow r; // a key the master list lacks still shows
            r.key = key;
            r.caption = q.value(1).toString().trimmed();
            it = rows.insert(rows.end(), r);
        } else if (it->stored) {
            continue; // the reader takes the first row of a key
        }
        // flagAllows lets NULL and true through, so a NULL column shows on and only a stored false
        // shows off.
        it->z = flagAllows(q.value(2));
        it->r = flagAllows(q.value(3));
        it->w = flagAllows(q.value(4));
        it->d = flagAllows(q.value(5));
        it->a = flagAllows(q.value(6));
        it->h = flagAllows(q.value(7));
        it->stored = true;
    }
    return rows;
}

// Writes only keys that already have a row or restrict something, so an all-on key without a row
// keeps having none, which acts the same.
void saveTableRights(Connection &c, const QString &operatorNo, const QList<TableRightRow> &rows) {
    const QString op = operatorNo.trimmed();
    Transaction t(c);
    // checked at the write, whoever opened the window
    const RightScope admin(c, work::Administrator);
    for (const TableRightRow &r : rows) {
        if (!r.stored && !r.restricts())
            continue;
        QVariantMap p{{QStringLiteral("op"), op},     {QStringLiteral("key"), r.key},
                      {QStringLiteral("cap"), r.caption}, {QStringLiteral("z"), r.z},
                      {QStringLiteral("r"), r.r},     {QStringLiteral("w"), r.w},
                      {QStringLiteral("d"), r.d},     {QStringLiteral("a"), r.a},
                      {QStringLiteral("h"), r.h}};
        QSqlQuery u = c.exec(QStringLiteral("update oprhto set ctablename=:cap, z=:z, r=:r, w=:w, d=:d, a=:a, h=:h "
                                            "where rtrim(opno)=:op and rtrim(tablename)=:key"),
                             p);
        // No row updated means the key had none for this operator, so it is inserted; a key stored
        // several times is updated in every copy.
        if (u.numRowsAffected() <= 0)
            c.exec(QStringLiteral("insert into oprhto (opno, tablename, ctablename, z, r, w, d, a, h) "
                                  "values (:op, :key, :cap, :z, :r, :w, :d, :a, :h)"),
                   p);
    }
    t.commit();
}

QList<MenuRightRow> readMenuRights(Connection &c, const QString &operatorNo) {
    QList<MenuRightRow> rows;
    // an item without a row stays as the login leaves it (外销业务 and 内销业务 closed by the
    // number's first character), so it shows and saves as that
    const MenuPlan login = planMenus(operatorNo, {}, BusinessScope{});
    QSqlQuery m = c.exec(QStringLiteral("select intno, name from configm order by intno"));
    while (m.next()) {
        MenuRightRow r;
        r.key = m.value(0).toString().trimmed();
        r.caption = m.value(1).toString().trimmed();
        // enabled and byDefault start equal, so an item the administrator leaves untouched is not
        // saved.
        r.enabled = r.byDefault = login.isEnabled(r.key);
        rows << r;
    }
    // the login reads the rows by the number as it stands
    QSqlQuery q = c.exec(QStringLiteral("select intno, name, szbj from configo where bh=:p1"),
                         {{QStringLiteral("p1"), operatorNo}});
    while (q.next()) {
        const QString key = q.value(0).toString().trimmed();
        auto it = std::find_if(rows.begin(), rows.end(), [&](const MenuRightRow &r) { return r.key == key; });
        if (it == rows.end()) {
            MenuRightRow r;
            r.key = key;
            r.caption = q.value(1).toString().trimmed();
            // A stored item that configm lacks is kept, with its login default for comparison.
            r.byDefault = login.isEnabled(key);
            it = rows.insert(rows.end(), r);
        }
        // rows are applied in order, so the last one of a key wins
        it->enabled = q.value(2).toBool();
        it->stored = true;
    }
    // the login closes the administrator's own items to everyone else, whatever the rows say
    if (!isAdministrator(operatorNo))
        for (MenuRightRow &r : rows)
            if (administratorMenuKeys().contains(r.key)) {
                r.adminOnly = true;
                // byDefault is cleared as well, and adminOnly keeps saveMenuRights from writing
                // the item at all.
                r.enabled = r.byDefault = false;
            }
    return rows;
}

// Skips an unstored item left at its login default, since no row acts the same, and every
// administrator-only item, which the login closes anyway.
void saveMenuRights(Connection &c, const QString &operatorNo, const QList<MenuRightRow> &rows) {
    Transaction t(c);
    const RightScope admin(c, work::Administrator);
    for (const MenuRightRow &r : rows) {
        if ((!r.stored && r.enabled == r.byDefault) || r.adminOnly)
            continue;
        QVariantMap p{{QStringLiteral("op"), operatorNo},
                      {QStringLiteral("key"), r.key},
                      {QStringLiteral("name"), r.caption},
                      {QStringLiteral("on"), r.enabled}};
        // The operator number is matched as given, not trimmed, as readMenuRights reads it; only
        // the stored key is trimmed.
        QSqlQuery u = c.exec(QStringLiteral("update configo set name=:name, szbj=:on where bh=:op and rtrim(intno)=:key"), p);
        if (u.numRowsAffected() <= 0)
            c.exec(QStringLiteral("insert into configo (bh, intno, name, szbj) values (:op, :key, :name, :on)"), p);
    }
    t.commit();
}

// Appends the trimmed number once, after normalising the list through numbers(); e.g. "1、 12" with
// "3" gives "1、12、3", and with "12" gives "1、12". An empty number only normalises the list.
QString withOperator(const QString &oprht, const QString &operatorNo) {
    QStringList list = numbers(oprht);
    const QString me = operatorNo.trimmed();
    if (!me.isEmpty() && !list.contains(me))
        list << me;
    return list.join(kJoin);
}

// Removes every whole entry equal to the trimmed number; e.g. "12、1、1" without "1" gives "12". The
// result is normalised too, so it can differ from the input even when the number was absent.
QString withoutOperator(const QString &oprht, const QString &operatorNo) {
    QStringList list = numbers(oprht);
    list.removeAll(operatorNo.trimmed());
    return list.join(kJoin);
}

// Lists every customer in intno order with whether the operator's number is a whole entry of its
// oprht; intno stays untrimmed because saveCustomerVisibility matches it against the raw column.
QList<CustomerVisibilityRow> readCustomerVisibility(Connection &c, const QString &operatorNo) {
    QList<CustomerVisibilityRow> rows;
    QSqlQuery q = c.exec(QStringLiteral("select intno, id, name, oprht from customer order by intno"));
    while (q.next()) {
        CustomerVisibilityRow r;
        r.intno = q.value(0).toString();
        r.id = q.value(1).toString().trimmed();
        r.name = q.value(2).toString().trimmed();
        r.visible = customerVisibleTo(q.value(3).toString(), operatorNo);
        rows << r;
    }
    return rows;
}

// Rereads every customer's oprht inside the transaction and changes only rows whose visibility the
// caller flipped, so the entries of other operators stay as they are now.
void saveCustomerVisibility(Connection &c, const QString &operatorNo, const QList<CustomerVisibilityRow> &rows) {
    Transaction t(c);
    const RightScope admin(c, work::Administrator);
    QHash<QString, QString> current;
    QSqlQuery q = c.exec(QStringLiteral("select intno, oprht from customer"));
    while (q.next())
        current.insert(q.value(0).toString(), q.value(1).toString());
    QList<std::pair<QString, QString>> changes; // intno, new oprht
    for (const CustomerVisibilityRow &r : rows) {
        auto it = current.constFind(r.intno);
        // A customer removed since the window read it, or one already as wanted, is skipped.
        if (it == current.cend() || customerVisibleTo(*it, operatorNo) == r.visible)
            continue;
        const QString next = r.visible ? withOperator(*it, operatorNo) : withoutOperator(*it, operatorNo);
        // Checked for every change before any update runs, so one list that is too long refuses
        // the whole save with nothing written; the customer is named by id, or by name when the id
        // is empty.
        if (next.size() > kOprhtWidth)
            throw Refusal(RightsMsg::ListTooLong.arg(r.id.isEmpty() ? r.name : r.id));
        changes.append({r.intno, next});
    }
    for (const auto &[intno, oprht] : changes)
        c.exec(QStringLiteral("update customer set oprht=:p1 where intno=:p2"),
               {{QStringLiteral("p1"), oprht}, {QStringLiteral("p2"), intno}});
    t.commit();
}

} // namespace mx
