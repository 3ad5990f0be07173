/*
 * Keeps the group trees (sample groups and customer groups) and their rules for adding, renaming,
 * moving and deleting groups. Each group row holds its key (intno), its parent's key (pintno), a
 * unique name (indexname) and a path (orderid), which is the parent's path with the row's key
 * appended; member tables file rows under a group by the same path prefix. A GroupTree tracks one
 * window's current group: load resets it to the root, and click finds a group by its node text.
 * The check methods run before a dialog asks anything. The writing methods repeat their checks
 * inside a transaction under the lock of the tree's names.
 */
#include "grouptree.h"

#include "admin/rightspolicy.h"
#include "data/codelock.h"
#include "data/connection.h"
#include "data/dataset.h"
#include "data/errors.h"
#include "data/numbering.h"
#include "shell/session.h"

#include <QSqlQuery>

namespace mx {

const GroupTreeDef &sampleGroupTree() {
    // Sample groups live in producttv. Either a sample or a customer sample blocks the deletion of
    // a group, and the preset group named last is kept from renaming and deletion.
    static const GroupTreeDef d{QStringLiteral("producttv"),
                                QStringLiteral("product"),
                                GroupMsg::SamplesInGroup,
                                GroupMsg::RootMoveSamples,
                                {QStringLiteral("product"), QStringLiteral("cproduct")},
                                QStringLiteral("样品资料库")};
    return d;
}

const GroupTreeDef &customerGroupTree() {
    static const GroupTreeDef d{QStringLiteral("customertv"),
                                QStringLiteral("customer"),
                                GroupMsg::CustomersInGroup,
                                GroupMsg::RootMoveCustomers,
                                {QStringLiteral("customer")},
                                QStringLiteral("客户资料")};
    return d;
}

const GroupTreeDef &customerSampleGroupTree() {
    // This uses the same group table as sampleGroupTree, with the member roles swapped, so
    // deleting a sample group is blocked by either member kind from either window.
    static const GroupTreeDef d{QStringLiteral("producttv"),
                                QStringLiteral("cproduct"),
                                GroupMsg::SamplesInGroup,
                                GroupMsg::RootMoveSamples,
                                {QStringLiteral("cproduct"), QStringLiteral("product")},
                                QStringLiteral("样品资料库")};
    return d;
}

namespace {

// Table names are spliced into SQL text with %1 because they cannot be bound as parameters, so
// each one is checked first.
const QString &checkedTable(const QString &table) {
    if (!isPlainIdentifier(table))
        throw DatabaseError(QStringLiteral("'%1' is not a table name").arg(table));
    return table;
}

GroupRow rowFrom(const QSqlQuery &q) {
    return {q.value(QStringLiteral("intno")).toString(), q.value(QStringLiteral("pintno")).toString(),
            q.value(QStringLiteral("indexname")).toString(), q.value(QStringLiteral("orderid")).toString()};
}

GroupRow rowFrom(const Dataset &ds) {
    return {ds.value(QStringLiteral("intno")).toString(), ds.value(QStringLiteral("pintno")).toString(),
            ds.value(QStringLiteral("indexname")).toString(), ds.value(QStringLiteral("orderid")).toString()};
}

} // namespace

// A blank or non-numeric pintno becomes parent -1, the root's mark. An unreadable intno becomes
// key 0.
GroupNodeData GroupRow::node() const {
    bool ok = false;
    const int parent = pintno.trimmed().toInt(&ok);
    return {intno.trimmed().toInt(), ok ? parent : -1, indexname};
}

// Rows arrive in path order, so a row's parent is the row before it or one of that row's
// ancestors. The loop climbs from the previous row up its parent chain until it reaches a key
// equal to ParentKey. Example with keys and parents A(1,-1), B(2,1), C(3,2), D(4,1): A has no
// parent; B goes under A; C goes under B. For D the climb goes from C to B to A, so D is placed
// under A and the result is {-1,0,1,0}.
QVector<int> arrangeGroupRows(const QVector<GroupNodeData> &rows) {
    QVector<int> parents(rows.size(), -1);
    int climbing = -1; // row index of the climbing node; -1: none (the top level)
    int climbingKey = -1;
    for (int i = 0; i < rows.size(); ++i) {
        // The climb stops at -1, so a ParentKey that matches nothing ends the search at the top
        // level instead of running forever.
        while (climbingKey != rows[i].ParentKey && climbing >= 0) {
            climbing = parents[climbing];
            climbingKey = climbing >= 0 ? rows[climbing].Key : -1;
        }
        // never past the top level: a row whose parent is on no chain stays there
        parents[i] = climbing;
        climbing = i;
        climbingKey = rows[i].Key;
    }
    return parents;
}

// For example, key 42 becomes "000042".
QString groupKeyText(qint64 key) {
    return (QStringLiteral("000000") + QString::number(key)).right(6);
}

bool findGroupByName(Connection &c, const QString &groupTable, const QString &name, GroupRow *row) {
    QSqlQuery q = c.exec(
        QStringLiteral("select distinct * from %1 where indexname=:Parms").arg(checkedTable(groupTable)),
        {{QStringLiteral("Parms"), name}});
    // Only the first row found is used; names are unique over the whole table.
    if (!q.next())
        return false;
    if (row)
        *row = rowFrom(q);
    return true;
}

QVector<GroupRow> readGroupRows(Connection &c, const QString &groupTable) {
    QSqlQuery q = c.exec(QStringLiteral("SELECT * from %1  order by orderid").arg(checkedTable(groupTable)));
    QVector<GroupRow> rows;
    while (q.next())
        rows << rowFrom(q);
    return rows;
}

GroupTree::GroupTree(const GroupTreeDef &def, Dataset &groups, Connection &c, Session &s)
    : m_def(def), m_groups(groups), m_c(c), m_s(s) {
    checkedTable(def.groupTable);
    checkedTable(def.memberTable);
    for (const QString &t : def.blockingMembers)
        checkedTable(t);
}

QVector<GroupRow> GroupTree::load() {
    m_justAdded = false;
    // The dataset is reopened on the whole table in path order, so its first row is the root's row
    // when the root's path sorts first.
    m_groups.close();
    m_groups.clearParams();
    m_groups.setSql(QStringLiteral("SELECT * from %1 order by orderid").arg(m_def.groupTable));
    m_groups.open();
    QVector<GroupRow> rows;
    rows.reserve(m_groups.recordCount());
    for (m_groups.first(); !m_groups.eof(); m_groups.next())
        rows << rowFrom(m_groups);
    // The rows were read by walking the dataset, so it is rewound to leave it on the first row as
    // justAdded's callers expect.
    m_groups.first();
    CurrentGroupName = rows.isEmpty() ? QString() : rows.first().indexname.trimmed();
    // The root's path equals its key, because the root has no parent path to prefix.
    CurrentGroupKey = kRootGroupKey;
    CurrentGroupPath = kRootGroupKey;
    return rows;
}

bool GroupTree::click(const QString &nodeText) {
    // These values are set before the lookup, so a name with no row leaves the current group at
    // "-1"/"01" and the dataset empty.
    CurrentGroupKey = QStringLiteral("-1");
    CurrentGroupPath = QStringLiteral("01");
    CurrentGroupName = nodeText;
    m_groups.close();
    m_groups.clearParams();
    m_groups.setSql(QStringLiteral("select distinct * from %1 where indexname=:Parms").arg(m_def.groupTable));
    m_groups.setParam(QStringLiteral("Parms"), nodeText);
    m_groups.open();
    if (m_groups.isEmpty())
        return false;
    CurrentGroupKey = m_groups.value(QStringLiteral("intno")).toString();
    CurrentGroupPath = m_groups.value(QStringLiteral("orderid")).toString();
    return true;
}

bool GroupTree::groupRowMissing() const {
    // A closed or empty dataset also counts as a missing group, so every check method refuses
    // before it acts on stale state.
    return !m_groups.isActive() || m_groups.isEmpty() || m_groups.eof();
}

QString GroupTree::subtreeCondition() {
    // This matches every row whose path begins with the current group's path, which is the group
    // itself and all its subgroups.
    return QStringLiteral("(substr(orderid,1,:P0)=:p1)");
}

QVariantMap GroupTree::subtreeParams() const {
    // For example, path "000001000003" gives P0 = 12, so a member with orderid
    // "000001000003000007" is in the subtree.
    return {{QStringLiteral("P0"), static_cast<int>(CurrentGroupPath.size())},
            {QStringLiteral("p1"), CurrentGroupPath}};
}

bool GroupTree::mayChangeGroups() const { return holdsNeed(m_c, m_s.OperatorNo, work::Administrator); }

void GroupTree::checkAdministrator() const {
    if (!mayChangeGroups())
        throw Refusal(GroupMsg::AdminOnly);
}

void GroupTree::checkMayAdd() const {
    checkAdministrator();
    if (groupRowMissing())
        throw Refusal(GroupMsg::GoneNoAdd);
    // At 60 characters the path already holds ten six-character keys; no deeper level is allowed.
    if (CurrentGroupPath.trimmed().size() >= kMaxGroupPath)
        throw Refusal(GroupMsg::TooDeep);
}

GroupRow GroupTree::addGroup(const QString &typedName) {
    const QString name = typedName.trimmed();
    if (name.isEmpty())
        throw Refusal(GroupMsg::EmptyName);
    // This first check refuses early without taking the lock. The check inside the transaction
    // below is the one that holds against other PCs.
    if (findGroupByName(m_c, m_def.groupTable, name))
        throw Refusal(GroupMsg::AddExists);
    GroupRow row;
    // the key is drawn in the insert's own transaction: two PCs adding at once take two keys
    m_c.runTransaction([&] {
        // a name another PC gave a group since the check above, under the lock of the tree's names
        holdCodes(m_c, m_def.groupTable);
        if (findGroupByName(m_c, m_def.groupTable, name))
            throw Refusal(GroupMsg::AddExists);
        const QString key = drawKey(m_c, m_def.groupTable);
        // The new group hangs under the current group: its pintno is the current key and its path
        // is the current path plus the new key.
        row = {key, CurrentGroupKey, name, CurrentGroupPath + key};
        m_c.exec(
            QStringLiteral("insert into %1 (intno, indexname, pintno, orderid) values (:p1, :p2, :p3, :p4)")
                .arg(m_def.groupTable),
            {{QStringLiteral("p1"), row.intno},
             {QStringLiteral("p2"), row.indexname},
             {QStringLiteral("p3"), row.pintno},
             {QStringLiteral("p4"), row.orderid}});
    });
    // This is set only after the transaction succeeded. It stays set until load, and
    // checkMayDelete refuses while it holds.
    m_justAdded = true;
    CurrentGroupName = name;
    return row;
}

void GroupTree::checkMayRename() const {
    checkAdministrator();
    if (groupRowMissing())
        throw Refusal(GroupMsg::GoneNoRename);
    if (!m_def.presetGroup.isEmpty() && CurrentGroupName.trimmed() == m_def.presetGroup)
        throw Refusal(GroupMsg::PresetNoRename);
}

void GroupTree::rename(const QString &answer) {
    const QString name = answer.trimmed();
    if (name.isEmpty())
        throw Refusal(GroupMsg::EmptyName);
    // Renaming to the group's own name finds its own row here, so that name is refused as
    // existing.
    if (findGroupByName(m_c, m_def.groupTable, name))
        throw Refusal(GroupMsg::RenameExists);
    if (!m_def.presetGroup.isEmpty() && CurrentGroupName.trimmed() == m_def.presetGroup)
        throw Refusal(GroupMsg::PresetNoRename);
    m_c.runTransaction([&] {
        // a name another PC gave a group since the check above, under the lock of the tree's names
        holdCodes(m_c, m_def.groupTable);
        if (findGroupByName(m_c, m_def.groupTable, name))
            throw Refusal(GroupMsg::RenameExists);
        // The row is matched by its old name. Names are unique, so at most one row changes.
        m_c.exec(QStringLiteral("update %1 set indexname=:Pname where indexname=:Parms").arg(m_def.groupTable),
                 {{QStringLiteral("Pname"), name}, {QStringLiteral("Parms"), CurrentGroupName}});
    });
    CurrentGroupName = name;
}

void GroupTree::checkMayMove() const {
    checkAdministrator();
    if (groupRowMissing())
        throw Refusal(GroupMsg::GoneNoMove);
    // The root cannot be moved, because its subtree would be every member.
    if (CurrentGroupKey == kRootGroupKey)
        throw Refusal(m_def.rootMoveRefusal);
}

void GroupTree::checkMayDelete(const QString &selectedNodeText, bool selectedIsRoot,
                               const QList<int> &subtreeKeys) {
    checkAdministrator();
    if (groupRowMissing())
        throw Refusal(GroupMsg::GoneNoDelete);
    if (m_justAdded)
        throw Refusal(GroupMsg::JustAdded);
    // The name is taken before the root checks, so deleteConfirmText names the node the user
    // selected.
    CurrentGroupName = selectedNodeText;
    // Key 1 is the root's number, so a subtree that contains the root is refused even if it was
    // selected from below.
    if (CurrentGroupKey == kRootGroupKey || selectedIsRoot || subtreeKeys.contains(1))
        throw Refusal(GroupMsg::RootDelete);
    if (holdsPresetGroup(subtreeKeys))
        throw Refusal(GroupMsg::PresetNoDelete);
    // the groups that would go, not the list beside the tree: a find or another manufacturer's
    // view can show an empty list over a group that still holds rows
    if (subtreeHasMembers(subtreeKeys))
        throw Refusal(m_def.notEmptyRefusal);
}

bool GroupTree::holdsPresetGroup(const QList<int> &keys) const {
    if (m_def.presetGroup.isEmpty())
        return false;
    GroupRow preset;
    // When the preset row is gone, no key can be the preset group's.
    if (!findGroupByName(m_c, m_def.groupTable, m_def.presetGroup, &preset))
        return false;
    return keys.contains(preset.intno.trimmed().toInt());
}

bool GroupTree::subtreeHasMembers(const QList<int> &keys) const {
    for (const int key : keys) {
        const QString k = groupKeyText(key);
        // members filed by key, and by path under the group as the database holds it (subgroups
        // another PC added that this tree does not show)
        const QString path =
            m_c.scalar(QStringLiteral("select orderid from %1 where intno=:k").arg(m_def.groupTable),
                       {{QStringLiteral("k"), k}})
                .toString()
                .trimmed();
        for (const QString &t : m_def.blockingMembers) {
            QVariantMap p{{QStringLiteral("k"), k}};
            QString sql = QStringLiteral("select count(*) from %1 where pintno=:k").arg(t);
            if (!path.isEmpty()) {
                sql += QStringLiteral(" or substr(orderid,1,:n)=:p");
                p.insert(QStringLiteral("n"), static_cast<int>(path.size()));
                p.insert(QStringLiteral("p"), path);
            }
            // The search stops at the first group and table that hold a member.
            if (m_c.scalar(sql, p).toInt() > 0)
                return true;
        }
    }
    return false;
}

QString GroupTree::deleteConfirmText() const {
    return QStringLiteral("确实要将\"") + CurrentGroupName + QStringLiteral("\"节点下的所有信息都删除吗?");
}

void GroupTree::deleteGroups(const QList<int> &keys) {
    // The checks are run again in the same transaction as the deletes, so a member filed or a
    // rename to the preset name since checkMayDelete refuses before any group row goes.
    m_c.runTransaction([&] {
        if (holdsPresetGroup(keys))
            throw Refusal(GroupMsg::PresetNoDelete);
        if (subtreeHasMembers(keys))
            throw Refusal(m_def.notEmptyRefusal);
        for (const int key : keys) {
            // Keys are matched as six-digit text, the way intno is stored by groupKeyText.
            const QVariantMap p{{QStringLiteral("Parms"), groupKeyText(key)}};
            m_c.exec(QStringLiteral("delete from %1 where intno=:Parms").arg(m_def.groupTable), p);
        }
    });
}

} // namespace mx
