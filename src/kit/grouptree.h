#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QVector>

namespace mx {

class Connection;
class Dataset;
struct Session;

// One group tree: the group table and the member rows deleted with a group.
struct GroupTreeDef {
    QString groupTable;      // producttv or customertv
    QString memberTable;     // product, customer or cproduct
    QString notEmptyRefusal; // 删除组 while a member lies in the group's subtree
    QString rootMoveRefusal; // 转移组 on the root
    // Tables whose rows keep a group from being deleted: the sample groups are shared by the
    // samples and the customer samples, so either kind keeps them.
    QStringList blockingMembers;
    // The group the editors save into while groups are switched off: kept from renaming and deletion,
    // or no row of the tree could be saved any more.
    QString presetGroup;
};
// Sample groups of the catalogue and the manufacturer window.
const GroupTreeDef &sampleGroupTree();
// Customer groups of the customer window.
const GroupTreeDef &customerGroupTree();
// Sample groups of the customer window's samples page (members: the customer samples).
const GroupTreeDef &customerSampleGroupTree();

namespace GroupMsg {
inline const QString AdminOnly = QStringLiteral("该用户无权使用此功能,请用管理员登录！");
inline const QString GoneNoAdd = QStringLiteral("该节点已被其它用户删除，不能新建子类!");
inline const QString TooDeep = QStringLiteral("分类层次太多了,请重新分类!");
inline const QString EmptyName = QStringLiteral("分组名称不能为空!");
inline const QString AddExists = QStringLiteral("新增组名已存在,请重新建立分组!");
inline const QString GoneNoRename = QStringLiteral("该节点已被其它用户删除，不能改名!");
inline const QString RenameExists = QStringLiteral("更改组名已存在,请重新更改组名!");
inline const QString GoneNoMove = QStringLiteral("该节点已被其它用户删除，不能转移该分类的资料!");
inline const QString RootMoveSamples = QStringLiteral("不能转移根节点的所有商品!");
inline const QString RootMoveCustomers = QStringLiteral("不能转移根节点的所有客户!");
inline const QString GoneNoDelete = QStringLiteral("该节点已被其它用户删除，不能再删除!");
inline const QString JustAdded =
    QStringLiteral("刚新建了节点暂不能进行删除节点操作,请退出后再进行删除节点操作!");
inline const QString RootDelete = QStringLiteral("根节点不能删除!");
inline const QString SamplesInGroup = QStringLiteral("该分组中存在商品资料,不能删除该分组!");
inline const QString CustomersInGroup = QStringLiteral("该分组中存在客户资料,不能删除该分组!");
inline const QString PresetNoRename = QStringLiteral("该分组是系统预设分组,不能改名!");
inline const QString PresetNoDelete = QStringLiteral("该分组是系统预设分组,不能删除!");
inline const QString ConfirmTitle = QStringLiteral("提示！");
inline const QString InputCaption = QStringLiteral("提示信息");
inline const QString InputPrompt = QStringLiteral("请输入新的分组名：       ");
} // namespace GroupMsg

inline const QString kRootGroupKey = QStringLiteral("000001");
// A path this long (ten levels) gets no children.
inline constexpr int kMaxGroupPath = 60;

// The record attached to each node of a group tree.
struct GroupNodeData {
    int Key = 0;        // intno as a number
    int ParentKey = -1; // pintno as a number, -1 for the root
    QString Name;       // indexname
};

struct GroupRow {
    QString intno, pintno, indexname, orderid;
    GroupNodeData node() const;
};

// Where each row goes, for rows in path order: the index of its parent row, or -1 for the top level.
// Each row's parent is the previous row or one of its ancestors; a row whose parent is on no such
// chain (a damaged table) goes to the top level.
QVector<int> arrangeGroupRows(const QVector<GroupNodeData> &rows);

// A key written with six digits and leading zeros.
QString groupKeyText(qint64 key);
// The group row of that name, if any (names are unique over the whole table).
bool findGroupByName(Connection &c, const QString &groupTable, const QString &name, GroupRow *row = nullptr);
// Every row of the group table in path order.
QVector<GroupRow> readGroupRows(Connection &c, const QString &groupTable);

// The rules of one group tree of one window: the window's current group (CurrentGroupKey,
// CurrentGroupPath, CurrentGroupName), the group dataset and the group commands. Each tree keeps its
// own fields, so a command of one tree never takes the group of another tree of the same window.
// Refusals are thrown as Refusal with the message to show.
class GroupTree {
public:
    GroupTree(const GroupTreeDef &def, Dataset &groups, Connection &c, Session &s);

    const GroupTreeDef &def() const { return m_def; }
    Dataset &groups() const { return m_groups; }

    // LoadGroupTree, the data half: justAdded() false, the rows in path order; the group dataset ends
    // on the first row, whose name becomes the current name; key and path are the root's.
    QVector<GroupRow> load();
    // The group click: finds the group by the node's text. False when no row has that name (the
    // current group is then "-1" / "01" and the group dataset at its end).
    bool click(const QString &nodeText);
    // The group dataset stands at its end: the current group counts as deleted by another user.
    bool groupRowMissing() const;
    // Subtree condition of the member lists and its parameters for the current group.
    static QString subtreeCondition(); // "(substr(orderid,1,:P0)=:p1)"
    QVariantMap subtreeParams() const;

    // 新增组: refusals before the name is asked.
    void checkMayAdd() const;
    // 新增组 with the typed name (empty after 取消): the rest of the refusals, then the row is written
    // and justAdded() holds. The current group stays the parent. Returns the new row.
    GroupRow addGroup(const QString &typedName);

    // 改组名: refusals before the name is asked; the box's default is CurrentGroupName.
    void checkMayRename() const;
    // The answer (the default after 取消); an unchanged name is refused as existing, the preset group
    // is never renamed.
    void rename(const QString &answer);

    // 转移组: the refusals; the window then opens the move dialog.
    void checkMayMove() const;

    // 删除组: the refusals in their order. CurrentGroupName becomes the selected node's text.
    // subtreeKeys: the keys of the selected node and of every group under it, the groups that would
    // go; the database is asked whether any member (whoever's, whatever a list shows) lies in them.
    void checkMayDelete(const QString &selectedNodeText, bool selectedIsRoot, const QList<int> &subtreeKeys);
    QString deleteConfirmText() const;
    // Whether a row of a blocking member table is filed under one of these groups or their subgroups.
    bool subtreeHasMembers(const QList<int> &keys) const;
    // Deletes the groups with these keys, in this order, in one transaction; refused when a member
    // has come into them meanwhile, or when the preset group is one of them.
    void deleteGroups(const QList<int> &keys);
    // Whether one of these keys is the preset group's.
    bool holdsPresetGroup(const QList<int> &keys) const;

    QString CurrentGroupKey;
    QString CurrentGroupPath;
    QString CurrentGroupName;
    // A group was added to this tree since it was last loaded: no group of it is deleted until the
    // tree is loaded again (the tree's own flag; another tree's adds and loads leave it alone).
    bool justAdded() const { return m_justAdded; }

    // Adding, renaming, moving and deleting groups are the administrator's work: windows offer
    // them only when this holds.
    bool mayChangeGroups() const;

private:
    void checkAdministrator() const;

    const GroupTreeDef &m_def;
    Dataset &m_groups;
    Connection &m_c;
    Session &m_s;
    bool m_justAdded = false;
};

} // namespace mx
