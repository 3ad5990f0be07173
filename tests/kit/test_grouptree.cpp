/*
 * Tests GroupTree, which loads a group table into a tree and keeps the current group's key, path
 * and name. It also checks and performs adding, renaming, moving and deleting groups against a
 * TestHome database. Trees builds a fresh home for each test, makes the operator the administrator
 * and binds a sample-group tree to the dataset the home provides. Tests that need a customer or
 * customer-sample tree build one over the same connection and session. Rows go in through
 * addGroupRow, and a path is the six-digit keys from the root down, joined. Most tests call load
 * before click and the checks.
 */
#include "kit/grouptree.h"
#include "data/dm.h"
#include "data/errors.h"
#include "data/numbering.h"
#include "catalogue/fixture.h"
#include "shell/session.h"
#include "support/testhome.h"

#include <functional>
#include <gtest/gtest.h>

using namespace mx;
using namespace mx::test;

namespace {

// The message of the refusal that f throws, or "" when it throws none.
template <class F> QString refusalOf(F &&f) {
    try {
        f();
    } catch (const Refusal &r) {
        // Only Refusal is caught; any other exception escapes refusalOf and fails the test.
        return r.message();
    }
    return {};
}

struct Trees : ::testing::Test {
    TestHome home;
    Tfrdm &dm = home.dm();
    Connection &c = dm.ADOCon;
    Session s;
    // Declared after home, dm, c and s, so those members are initialized before the tree that
    // refers to them.
    GroupTree tree{sampleGroupTree(), *dm.AQkcsptv, c, s};

    // Every test starts as the administrator; OnlyTheAdministratorChangesGroups switches to
    // another operator after load to see the refusals.
    void SetUp() override { s.OperatorNo = kAdministratorNo; }
    // Counts rows of the sample group table, the one this fixture's tree writes to.
    int groups() { return countRows(c, QStringLiteral("select count(*) from producttv")); }
};

} // namespace

TEST(GroupArrange, RowsInPathOrderHangUnderTheirParents) {
    // root, A, A1, A1x, B, B1, and a damaged row whose parent is on no chain
    const QVector<GroupNodeData> rows = {{1, -1, "root"}, {2, 1, "A"},          {3, 2, "A1"},
                                         {7, 3, "A1x"},   {4, 1, "B"},          {5, 4, "B1"},
                                         {9, 42, "lost"}, {10, 9, "under lost"}};
    // Each entry is the index of the row's parent in rows, or -1: A and B hang under index 0, A1x
    // under A1 at 2, B1 under B at 4. "lost" names parent 42, which no row has, so it gets -1. Its
    // child still finds it at index 6.
    const QVector<int> expected = {-1, 0, 1, 2, 0, 4, -1, 6};
    EXPECT_EQ(arrangeGroupRows(rows), expected);
    // No rows give no indexes.
    EXPECT_TRUE(arrangeGroupRows({}).isEmpty());
}

TEST(GroupArrange, KeysAreSixDigits) {
    EXPECT_EQ(groupKeyText(1), QStringLiteral("000001"));
    EXPECT_EQ(groupKeyText(10), QStringLiteral("000010"));
    EXPECT_EQ(groupKeyText(123456), QStringLiteral("123456"));
    // Key columns are text; node() turns "000001" into 1 and the parent text "-1" into -1.
    const GroupNodeData root = GroupRow{"000001", "-1", "全部", "000001"}.node();
    EXPECT_EQ(root.Key, 1);
    EXPECT_EQ(root.ParentKey, -1);
}

TEST_F(Trees, LoadStartsAtTheRoot) {
    addGroupRow(c, "producttv", "000002", "000001", "玩具", "000001000002");
    const QVector<GroupRow> rows = tree.load();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1].indexname, QStringLiteral("玩具"));
    EXPECT_FALSE(tree.justAdded());
    // After load the current group is the root, and justAdded is false.
    EXPECT_EQ(tree.CurrentGroupKey, kRootGroupKey);
    EXPECT_EQ(tree.CurrentGroupPath, kRootGroupKey);
    EXPECT_EQ(tree.CurrentGroupName, rows[0].indexname.trimmed());
    EXPECT_FALSE(tree.groupRowMissing());
    // load also leaves the group dataset positioned on the root's row.
    EXPECT_EQ(dm.AQkcsptv->value(QStringLiteral("intno")).toString(), kRootGroupKey);
}

TEST_F(Trees, ClickFindsTheGroupByName) {
    addGroupRow(c, "producttv", "000002", "000001", "玩具", "000001000002");
    tree.load();
    ASSERT_TRUE(tree.click(QStringLiteral("玩具")));
    EXPECT_EQ(tree.CurrentGroupKey, QStringLiteral("000002"));
    EXPECT_EQ(tree.CurrentGroupPath, QStringLiteral("000001000002"));
    const QVariantMap p = tree.subtreeParams();
    // P0 is the length of the current path, 12 for two six-digit keys, and p1 is the path itself.
    EXPECT_EQ(p.value(QStringLiteral("P0")).toInt(), 12);
    EXPECT_EQ(p.value(QStringLiteral("p1")).toString(), QStringLiteral("000001000002"));
    // the condition selects the subtree's members on both engines
    addSample(c, "0000000001", "A", "000001", "000002", "000001000002");
    // B lies one level deeper, under a path that starts with G's path, so it counts. C at the root
    // path alone does not, giving 2.
    addSample(c, "0000000002", "B", "000001", "000003", "000001000002000003");
    addSample(c, "0000000003", "C", "000001", "000001", "000001");
    EXPECT_EQ(countRows(c,
                        QStringLiteral("select count(*) from product where ") + GroupTree::subtreeCondition(),
                        p),
              2);
}

TEST_F(Trees, AGroupRenamedElsewhereMakesEveryCommandRefuse) {
    addGroupRow(c, "producttv", "000002", "000001", "玩具", "000001000002");
    tree.load();
    // Renamed straight through the connection, behind the loaded tree's back.
    c.exec(QStringLiteral("update producttv set indexname='文具' where intno='000002'"));
    EXPECT_FALSE(tree.click(QStringLiteral("玩具")));
    // The failed click leaves key "-1" and path "01" but keeps the clicked text as the name.
    // groupRowMissing then turns every check into its own "gone" refusal.
    EXPECT_EQ(tree.CurrentGroupKey, QStringLiteral("-1"));
    EXPECT_EQ(tree.CurrentGroupPath, QStringLiteral("01"));
    EXPECT_EQ(tree.CurrentGroupName, QStringLiteral("玩具"));
    EXPECT_TRUE(tree.groupRowMissing());
    EXPECT_EQ(refusalOf([&] { tree.checkMayAdd(); }), GroupMsg::GoneNoAdd);
    EXPECT_EQ(refusalOf([&] { tree.checkMayRename(); }), GroupMsg::GoneNoRename);
    EXPECT_EQ(refusalOf([&] { tree.checkMayMove(); }), GroupMsg::GoneNoMove);
    EXPECT_EQ(refusalOf([&] { tree.checkMayDelete(QStringLiteral("玩具"), false, {2}); }),
              GroupMsg::GoneNoDelete);
    // a node whose name exists makes them work again
    EXPECT_TRUE(tree.click(QStringLiteral("文具")));
    EXPECT_EQ(refusalOf([&] { tree.checkMayAdd(); }), QString());
}

TEST_F(Trees, OnlyTheAdministratorChangesGroups) {
    tree.load();
    // Any operator number other than the administrator's is refused, here "001", even after a load
    // as administrator.
    s.OperatorNo = QStringLiteral("001");
    EXPECT_EQ(refusalOf([&] { tree.checkMayAdd(); }), GroupMsg::AdminOnly);
    EXPECT_EQ(refusalOf([&] { tree.checkMayRename(); }), GroupMsg::AdminOnly);
    EXPECT_EQ(refusalOf([&] { tree.checkMayMove(); }), GroupMsg::AdminOnly);
    EXPECT_EQ(refusalOf([&] { tree.checkMayDelete(QStringLiteral("x"), false, {2}); }), GroupMsg::AdminOnly);
}

TEST_F(Trees, AddWritesTheNextKeyUnderTheCurrentGroup) {
    tree.load();
    // The name is trimmed before it is stored and compared.
    const GroupRow r = tree.addGroup(QStringLiteral("  玩具 "));
    // after the root and the new office's 样品资料库
    EXPECT_EQ(r.intno, QStringLiteral("000003"));
    EXPECT_EQ(r.pintno, kRootGroupKey);
    // orderid is the parent's path followed by the new key: 000001 + 000003.
    EXPECT_EQ(r.orderid, QStringLiteral("000001000003"));
    EXPECT_EQ(r.indexname, QStringLiteral("玩具"));
    EXPECT_TRUE(tree.justAdded());
    // the current group stays the parent
    EXPECT_EQ(tree.CurrentGroupKey, kRootGroupKey);
    // The name follows the new group while the key stays the parent's, so the two can name
    // different groups after an add.
    EXPECT_EQ(tree.CurrentGroupName, QStringLiteral("玩具"));
    GroupRow stored;
    // Reading the row back shows the write reached the table, not only the returned GroupRow.
    ASSERT_TRUE(findGroupByName(c, QStringLiteral("producttv"), QStringLiteral("玩具"), &stored));
    EXPECT_EQ(stored.orderid, QStringLiteral("000001000003"));
    EXPECT_EQ(stored.pintno, kRootGroupKey);
}

TEST_F(Trees, AddRefusesEmptyAndExistingNames) {
    addGroupRow(c, "producttv", "000002", "000001", "A", "000001000002");
    addGroupRow(c, "producttv", "000003", "000002", "深处", "000001000002000003");
    tree.load();
    EXPECT_EQ(refusalOf([&] { tree.addGroup(QString()); }), GroupMsg::EmptyName); // 取消
    EXPECT_EQ(refusalOf([&] { tree.addGroup(QStringLiteral("   ")); }), GroupMsg::EmptyName);
    // a name anywhere in the tree, not only among the siblings
    EXPECT_EQ(refusalOf([&] { tree.addGroup(QStringLiteral(" 深处")); }), GroupMsg::AddExists);
    // The refused adds wrote no row, and justAdded stays false.
    EXPECT_EQ(groups(), 3);
    EXPECT_FALSE(tree.justAdded());
}

// A group just added keeps its own tree from deleting until that tree loads again; another tree
// over the same table, loaded or adding meanwhile, neither clears nor sets it.
TEST_F(Trees, JustAddedIsTheTreesOwn) {
    // A second dataset over the same group table, so the two trees share rows but not their own
    // state.
    Dataset otherRows(&c, QStringLiteral("other"), QStringLiteral("SELECT * from producttv"));
    GroupTree other{sampleGroupTree(), otherRows, c, s};
    tree.load();
    other.load();
    tree.addGroup(QStringLiteral("玩具"));
    other.load();
    EXPECT_TRUE(tree.justAdded());
    EXPECT_FALSE(other.justAdded());
    // Key 3 is the one tree's add drew for 玩具; the flag refuses its deletion.
    EXPECT_EQ(refusalOf([&] { tree.checkMayDelete(QStringLiteral("玩具"), false, {3}); }), GroupMsg::JustAdded);
    other.addGroup(QStringLiteral("文具"));
    // Only a tree's own load clears its flag; other's add set only other's.
    tree.load();
    EXPECT_FALSE(tree.justAdded());
    EXPECT_TRUE(other.justAdded());
}

TEST_F(Trees, NineLevelsTakeAChildTenDoNot) {
    QString path = kRootGroupKey;
    QString parent = kRootGroupKey;
    // Builds the chain L2 under the root, L3 under L2, up to L10, each path six characters longer
    // than its parent's.
    for (int k = 2; k <= 10; ++k) {
        const QString key = groupKeyText(k);
        path += key;
        addGroupRow(c, "producttv", key, parent, QStringLiteral("L%1").arg(k), path);
        parent = key;
    }
    tree.load();
    ASSERT_TRUE(tree.click(QStringLiteral("L9")));
    // L9's path is the root and eight more keys, 9 × 6 = 54 characters, and a child is still
    // allowed there.
    EXPECT_EQ(tree.CurrentGroupPath.size(), 54);
    EXPECT_EQ(refusalOf([&] { tree.checkMayAdd(); }), QString());
    ASSERT_TRUE(tree.click(QStringLiteral("L10")));
    // L10's path is 60 characters, one level more, and adding under it is refused as too deep.
    EXPECT_EQ(tree.CurrentGroupPath.size(), 60);
    EXPECT_EQ(refusalOf([&] { tree.checkMayAdd(); }), GroupMsg::TooDeep);
}

TEST_F(Trees, NewKeysCountOnPastTheKeysInUse) {
    EXPECT_EQ(drawKey(c, QStringLiteral("producttv")), QStringLiteral("000003")); // 样品资料库 holds 000002
    // Inserted directly, bypassing drawKey; the next draw still passes over it to 000010.
    addGroupRow(c, "producttv", "000009", "000001", "nine", "000001000009");
    EXPECT_EQ(drawKey(c, QStringLiteral("producttv")), QStringLiteral("000010"));
    // a key once drawn is not drawn again
    c.exec(QStringLiteral("delete from producttv"));
    // The table is empty, yet 000010 is not reused and the next draw is 000011.
    EXPECT_EQ(drawKey(c, QStringLiteral("producttv")), QStringLiteral("000011"));
}

TEST_F(Trees, RenameRefusesEmptyExistingAndUnchangedNames) {
    addGroupRow(c, "producttv", "000002", "000001", "A", "000001000002");
    addGroupRow(c, "producttv", "000003", "000001", "B", "000001000003");
    tree.load();
    ASSERT_TRUE(tree.click(QStringLiteral("A")));
    // A name of only spaces counts as empty once trimmed.
    EXPECT_EQ(refusalOf([&] { tree.rename(QStringLiteral(" ")); }), GroupMsg::EmptyName);
    // 取消 gives back the default, the unchanged name
    EXPECT_EQ(refusalOf([&] { tree.rename(tree.CurrentGroupName); }), GroupMsg::RenameExists);
    // Another group's name is refused the same way as the unchanged one.
    EXPECT_EQ(refusalOf([&] { tree.rename(QStringLiteral("B")); }), GroupMsg::RenameExists);
    // Stored and kept as "C", trimmed, and the old name is gone from the table.
    tree.rename(QStringLiteral(" C "));
    EXPECT_EQ(tree.CurrentGroupName, QStringLiteral("C"));
    EXPECT_TRUE(findGroupByName(c, QStringLiteral("producttv"), QStringLiteral("C")));
    EXPECT_FALSE(findGroupByName(c, QStringLiteral("producttv"), QStringLiteral("A")));
}

TEST_F(Trees, MoveRefusesTheRootWithTheTreesOwnText) {
    addGroupRow(c, "producttv", "000002", "000001", "A", "000001000002");
    tree.load();
    // Right after load the root is current, and the sample tree refuses with its own text; the
    // customer tree below uses a different one.
    EXPECT_EQ(refusalOf([&] { tree.checkMayMove(); }), GroupMsg::RootMoveSamples);
    ASSERT_TRUE(tree.click(QStringLiteral("A")));
    EXPECT_EQ(refusalOf([&] { tree.checkMayMove(); }), QString());

    GroupTree customers(customerGroupTree(), *dm.Aqcustomertv, c, s);
    customers.load();
    EXPECT_EQ(refusalOf([&] { customers.checkMayMove(); }), GroupMsg::RootMoveCustomers);
}

TEST_F(Trees, DeleteRefusalsInTheirOrder) {
    addGroupRow(c, "producttv", "000002", "000001", "A", "000001000002");
    tree.load();
    // the root, by the current key or by the selected node
    EXPECT_EQ(refusalOf([&] { tree.checkMayDelete(QStringLiteral("x"), false, {2}); }), GroupMsg::RootDelete);
    ASSERT_TRUE(tree.click(QStringLiteral("A")));
    // A is current here, yet passing true with key list {1} still meets the root refusal.
    EXPECT_EQ(refusalOf([&] { tree.checkMayDelete(QStringLiteral("root"), true, {1}); }),
              GroupMsg::RootDelete);
    EXPECT_EQ(refusalOf([&] { tree.checkMayDelete(QStringLiteral("A"), false, {2}); }), QString());
    // The confirmation quotes the current group's name.
    EXPECT_EQ(tree.deleteConfirmText(), QStringLiteral("确实要将\"A\"节点下的所有信息都删除吗?"));

    // after any group was added, no group can be deleted until a tree is loaded again
    tree.addGroup(QStringLiteral("新"));
    ASSERT_TRUE(tree.click(QStringLiteral("A")));
    EXPECT_EQ(refusalOf([&] { tree.checkMayDelete(QStringLiteral("A"), false, {2}); }), GroupMsg::JustAdded);
    tree.load();
    ASSERT_TRUE(tree.click(QStringLiteral("A")));
    EXPECT_EQ(refusalOf([&] { tree.checkMayDelete(QStringLiteral("A"), false, {2}); }), QString());
}

// Whatever list stands beside the tree, a group goes only when no row of any owner is filed in it or
// under it: samples of any manufacturer, customer samples, customers.
TEST_F(Trees, DeleteAsksTheDatabaseWhetherTheSubtreeHoldsMembers) {
    // G(2) > G3(3) > G9(9, a subgroup only the database knows); H(7) beside G
    addGroupRow(c, "producttv", "000002", "000001", "G", "000001000002");
    addGroupRow(c, "producttv", "000003", "000002", "G3", "000001000002000003");
    addGroupRow(c, "producttv", "000007", "000001", "H", "000001000007");
    addGroupRow(c, "customertv", "000002", "000001", "K", "000001000002");
    addGroupRow(c, "customertv", "000003", "000002", "K3", "000001000002000003");
    GroupTree customerSamples(customerSampleGroupTree(), *dm.AQkcsptv, c, s);
    GroupTree customers(customerGroupTree(), *dm.Aqcustomertv, c, s);
    // fill puts the members in; keys go to both checkMayDelete and deleteGroups, the deeper group
    // first; want is the refusal, empty for none.
    struct Case {
        const char *what;
        std::function<void()> fill;
        GroupTree *tree;
        const char *group;
        QList<int> keys;
        QString want;
    };
    // none is an empty QString, the value refusalOf returns when nothing is refused.
    const QString samples = GroupMsg::SamplesInGroup, none;
    const Case cases[] = {
        {"empty groups", [] {}, &tree, "G", {3, 2}, none},
        {"a sample of another maker in a subgroup",
         [&] { addSample(c, "0000000001", "S", "000009", "000003", "000001000002000003"); },
         &tree,
         "G",
         {3, 2},
         samples},
        {"a sample filed by path only, under a subgroup the tree lacks",
         [&] { addSample(c, "0000000001", "S", "000009", "000009", "000001000002000003000009"); },
         &tree,
         "G",
         {3, 2},
         samples},
        {"a sample filed by key only",
         [&] { addSample(c, "0000000001", "S", "000009", "000003", ""); },
         &tree,
         "G",
         {3, 2},
         samples},
        {"a sample beside the group",
         [&] { addSample(c, "0000000001", "S", "000009", "000007", "000001000007"); },
         &tree,
         "G",
         {3, 2},
         none},
        {"a customer sample keeps the shared group from the catalogue",
         [&] { addSample(c, "0000000001", "S", "000009", "000003", "000001000002000003", "cproduct"); },
         &tree,
         "G",
         {3, 2},
         samples},
        {"a customer sample, from the customer window's sample page",
         [&] { addSample(c, "0000000001", "S", "000009", "000002", "000001000002", "cproduct"); },
         &customerSamples,
         "G",
         {3, 2},
         samples},
        {"a catalogue sample, from the customer window's sample page",
         [&] { addSample(c, "0000000001", "S", "000009", "000002", "000001000002"); },
         &customerSamples,
         "G",
         {3, 2},
         samples},
        {"a customer in a subgroup",
         [&] {
             // Customer C1 is filed under K3, key 000003 in customertv, below K.
             c.exec(QStringLiteral("insert into customer (intno, id, pintno, orderid) values "
                                   "('000001','C1','000003','000001000002000003')"));
         },
         &customers,
         "K",
         {3, 2},
         GroupMsg::CustomersInGroup},
        {"a customer in the root only",
         [&] {
             // Filed at the root, outside K's subtree, so K may go.
             c.exec(QStringLiteral("insert into customer (intno, id, pintno, orderid) values "
                                   "('000001','C1','000001','000001')"));
         },
         &customers,
         "K",
         {3, 2},
         none},
    };
    // Clears all three member tables so each case sees only the rows its own fill adds.
    for (const Case &t : cases) {
        for (const char *table : {"product", "cproduct", "customer"})
            c.exec(QStringLiteral("delete from %1").arg(QString::fromLatin1(table)));
        t.fill();
        // Each case loads and clicks again, since cases use different trees and the previous case
        // may have left another group current.
        t.tree->load();
        ASSERT_TRUE(t.tree->click(QString::fromUtf8(t.group))) << t.what;
        EXPECT_EQ(refusalOf([&] { t.tree->checkMayDelete(QString::fromUtf8(t.group), false, t.keys); }),
                  t.want)
            << t.what;
        // the deletion itself refuses too, and then leaves every group in place
        if (t.want.isEmpty())
            continue;
        // Counts the group table of the tree under test, the one deleteGroups would change.
        const QString count = QStringLiteral("select count(*) from %1").arg(t.tree->def().groupTable);
        const int before = countRows(c, count);
        EXPECT_EQ(refusalOf([&] { t.tree->deleteGroups(t.keys); }), t.want) << t.what;
        EXPECT_EQ(countRows(c, count), before) << t.what;
    }
}

TEST_F(Trees, DeletingFiveEmptyGroupsLeavesTheOthers) {
    // G(2) with children 3, 4, 5; 4 has child 6; 7 is a sibling of G
    addGroupRow(c, "producttv", "000002", "000001", "G", "000001000002");
    addGroupRow(c, "producttv", "000003", "000002", "G3", "000001000002000003");
    addGroupRow(c, "producttv", "000004", "000002", "G4", "000001000002000004");
    addGroupRow(c, "producttv", "000006", "000004", "G6", "000001000002000004000006");
    addGroupRow(c, "producttv", "000005", "000002", "G5", "000001000002000005");
    addGroupRow(c, "producttv", "000007", "000001", "H", "000001000007");
    addSample(c, "0000000001", "S1", "000001", "000007", "000001000007");
    addSample(c, "0000000002", "S2", "000001", "000001", "000001");
    tree.load();
    // Keys come deepest first. S1 in H and S2 at the root are outside G, so deletion goes ahead
    // and both samples remain.
    tree.deleteGroups({6, 5, 4, 3, 2});
    EXPECT_EQ(groups(), 2);
    EXPECT_EQ(countRows(c, QStringLiteral("select count(*) from product")), 2);
}

TEST_F(Trees, TheCustomerTreeKeepsAGroupWithCustomers) {
    addGroupRow(c, "customertv", "000002", "000001", "K", "000001000002");
    c.exec(QStringLiteral(
        "insert into customer (intno, id, pintno, orderid) values ('000001','C1','000002','000001000002')"));
    c.exec(QStringLiteral(
        "insert into customer (intno, id, pintno, orderid) values ('000002','C2','000001','000001')"));
    GroupTree customers(customerGroupTree(), *dm.Aqcustomertv, c, s);
    customers.load();
    // C1 in K blocks the deletion, and neither the group nor the customer table changes.
    EXPECT_EQ(refusalOf([&] { customers.deleteGroups({2}); }), GroupMsg::CustomersInGroup);
    EXPECT_EQ(countRows(c, QStringLiteral("select count(*) from customertv")), 2);
    EXPECT_EQ(countRows(c, QStringLiteral("select count(*) from customer")), 2);
    // Moving C1 to the root empties K, so the same call now succeeds.
    c.exec(QStringLiteral("update customer set pintno='000001', orderid='000001' where intno='000001'"));
    customers.deleteGroups({2});
    EXPECT_EQ(countRows(c, QStringLiteral("select count(*) from customertv")), 1);
    // Deleting the group removed no customer rows.
    EXPECT_EQ(countRows(c, QStringLiteral("select count(*) from customer")), 2);
    // the sample tree is untouched: the root and 样品资料库
    EXPECT_EQ(groups(), 2);
}

// The group the editors save into while groups are off keeps its name and its row in each tree: 改组名
// and 删除组 on it, or 删除组 on a group above it, are refused with the reason; other groups still go.
TEST_F(Trees, ThePresetGroupIsNeitherRenamedNorDeleted) {
    // One case per tree kind; the customer-sample tree shares producttv and the sample dataset
    // with the sample tree.
    struct Case {
        const GroupTreeDef &def;
        Dataset &groups;
        QString table, preset;
    };
    const Case cases[] = {{sampleGroupTree(), *dm.AQkcsptv, QStringLiteral("producttv"), QStringLiteral("样品资料库")},
                          {customerGroupTree(), *dm.Aqcustomertv, QStringLiteral("customertv"), QStringLiteral("客户资料")},
                          {customerSampleGroupTree(), *dm.AQkcsptv, QStringLiteral("producttv"), QStringLiteral("样品资料库")}};
    const QString noRename = QStringLiteral("该分组是系统预设分组,不能改名!");
    const QString noDelete = QStringLiteral("该分组是系统预设分组,不能删除!");
    for (const Case &k : cases) {
        // Labels every failure inside the loop with the member table of the case.
        SCOPED_TRACE(k.def.memberTable.toStdString());
        GroupTree t(k.def, k.groups, c, s);
        t.load();
        GroupRow preset;
        ASSERT_TRUE(findGroupByName(c, k.table, k.preset, &preset));
        // The preset's key is read from its stored row rather than assumed.
        const int key = preset.intno.toInt();
        ASSERT_TRUE(t.click(k.preset));
        // Both the check and the action itself refuse, for renaming and for deleting.
        EXPECT_EQ(refusalOf([&] { t.checkMayRename(); }), noRename);
        EXPECT_EQ(refusalOf([&] { t.rename(QStringLiteral("改过的名")); }), noRename);
        EXPECT_EQ(refusalOf([&] { t.checkMayDelete(k.preset, false, {key}); }), noDelete);
        EXPECT_EQ(refusalOf([&] { t.deleteGroups({key}); }), noDelete);
        EXPECT_TRUE(findGroupByName(c, k.table, k.preset));
        // 删除组 on a group whose subtree holds the preset group
        const QString above = k.table == QLatin1String("producttv") ? QStringLiteral("外层") : QStringLiteral("外层客户");
        if (!findGroupByName(c, k.table, above)) {
            // Clicks whichever root name exists in this tree, so the outer group is added directly
            // under the root.
            ASSERT_TRUE(t.click(QStringLiteral("全部样品")) || t.click(QStringLiteral("全部客户")));
            t.addGroup(above);
        }
        GroupRow outer;
        ASSERT_TRUE(findGroupByName(c, k.table, above, &outer));
        // Reloads because the add set justAdded, which would otherwise refuse any deletion.
        t.load();
        ASSERT_TRUE(t.click(above));
        // Listing the preset key among the keys is enough to refuse the whole deletion.
        EXPECT_EQ(refusalOf([&] { t.checkMayDelete(above, false, {outer.intno.toInt(), key}); }), noDelete);
        EXPECT_EQ(refusalOf([&] { t.deleteGroups({key, outer.intno.toInt()}); }), noDelete);
        EXPECT_TRUE(findGroupByName(c, k.table, k.preset));
        // another group is renamed and deleted as before
        t.rename(above + QStringLiteral("2"));
        EXPECT_EQ(refusalOf([&] { t.checkMayDelete(above + QStringLiteral("2"), false, {outer.intno.toInt()}); }),
                  QString());
        // With only the outer key listed, the deletion goes through.
        t.deleteGroups({outer.intno.toInt()});
        EXPECT_FALSE(findGroupByName(c, k.table, above + QStringLiteral("2")));
    }
}
