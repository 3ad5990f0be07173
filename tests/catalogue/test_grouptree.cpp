/*
 * Exercises the catalogue's group tree: pure helpers that hang path-ordered rows under their
 * parents and format six-digit keys, then a GroupTree bound to the sample group table, its
 * dataset, the connection and a session. The fixture's tree starts holding only the root. Most
 * tests call load() first, select a group by name with click(), and then either ask the checkMay*
 * methods, which throw a Refusal carrying a fixed GroupMsg text, or run addGroup, rename or
 * deleteGroups against the tables. The session carries the operator number and the GroupJustAdded
 * flag, which add sets and load clears.
 */
#include "catalogue/grouptree.h"
#include "data/dm.h"
#include "data/errors.h"
#include "fixture.h"
#include "shell/session.h"
#include "support/testhome.h"

#include <gtest/gtest.h>

using namespace mx;
using namespace mx::test;

namespace {

// The message of the refusal that f throws, or "" when it throws none.
template <class F> QString refusalOf(F &&f) {
    // Only Refusal is caught, so other exceptions reach the test. A call that returns normally
    // yields the empty string, which the tests compare against to mean allowed.
    try {
        f();
    } catch (const Refusal &r) {
        return r.message();
    }
    return {};
}

// Members are built in declaration order, so tree is bound to home's dataset and connection before
// SetUp runs. The operator number is read at each check, which is why changing it after load still
// takes effect.
struct Trees : ::testing::Test {
    TestHome home;
    Tfrdm &dm = home.dm();
    Connection &c = dm.ADOCon;
    Session s;
    GroupTree tree{sampleGroupTree(), *dm.AQkcsptv, c, s};

    // Every fixture test starts as the administrator; OnlyTheAdministratorChangesGroups switches
    // the operator afterwards.
    void SetUp() override { s.OperatorNo = kAdministratorNo; }
    // Counts all rows of the sample group table, the root included.
    int groups() { return countRows(c, QStringLiteral("select count(*) from producttv")); }
};

} // namespace

// arrangeGroupRows returns, for each row in input order, the index of its parent row, or -1. A1x
// has parent key 3, which is the row at index 2, so 2. B's parent key 1 is row 0. lost names
// parent 42, which no row has, so -1, yet its child still hangs under it at index 6.
TEST(GroupArrange, RowsInPathOrderHangUnderTheirParents) {
    // root, A, A1, A1x, B, B1, and a damaged row whose parent is on no chain
    const QVector<GroupNodeData> rows = {{1, -1, "root"}, {2, 1, "A"},          {3, 2, "A1"},
                                         {7, 3, "A1x"},   {4, 1, "B"},          {5, 4, "B1"},
                                         {9, 42, "lost"}, {10, 9, "under lost"}};
    const QVector<int> expected = {-1, 0, 1, 2, 0, 4, -1, 6};
    EXPECT_EQ(arrangeGroupRows(rows), expected);
    // No rows give an empty vector rather than an error.
    EXPECT_TRUE(arrangeGroupRows({}).isEmpty());
}

// Keys are zero-padded to six digits, and node() turns the text fields back into integers, keeping
// the root's parent as -1.
TEST(GroupArrange, KeysAreSixDigits) {
    EXPECT_EQ(groupKeyText(1), QStringLiteral("000001"));
    EXPECT_EQ(groupKeyText(10), QStringLiteral("000010"));
    EXPECT_EQ(groupKeyText(123456), QStringLiteral("123456"));
    const GroupNodeData root = GroupRow{"000001", "-1", "全部", "000001"}.node();
    EXPECT_EQ(root.Key, 1);
    EXPECT_EQ(root.ParentKey, -1);
}

// load() returns the root first, giving two rows here. It turns the session's just-added flag from
// T to F, makes the root current by key, path and trimmed name, and moves the sample group dataset
// onto the root row.
TEST_F(Trees, LoadStartsAtTheRoot) {
    addGroupRow(c, "producttv", "000002", "000001", "玩具", "000001000002");
    s.GroupJustAdded = QStringLiteral("T");
    const QVector<GroupRow> rows = tree.load();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1].indexname, QStringLiteral("玩具"));
    EXPECT_EQ(s.GroupJustAdded, QStringLiteral("F"));
    EXPECT_EQ(tree.CurrentGroupKey, kRootGroupKey);
    EXPECT_EQ(tree.CurrentGroupPath, kRootGroupKey);
    EXPECT_EQ(tree.CurrentGroupName, rows[0].indexname.trimmed());
    EXPECT_FALSE(tree.groupRowMissing());
    EXPECT_EQ(dm.AQkcsptv->value(QStringLiteral("intno")).toString(), kRootGroupKey);
}

// click() finds the node by its name and takes the group's key and path. subtreeParams gives P0 as
// the path's length, 12 for 000001000002, and p1 as the path itself.
TEST_F(Trees, ClickFindsTheGroupByName) {
    addGroupRow(c, "producttv", "000002", "000001", "玩具", "000001000002");
    tree.load();
    ASSERT_TRUE(tree.click(QStringLiteral("玩具")));
    EXPECT_EQ(tree.CurrentGroupKey, QStringLiteral("000002"));
    EXPECT_EQ(tree.CurrentGroupPath, QStringLiteral("000001000002"));
    const QVariantMap p = tree.subtreeParams();
    EXPECT_EQ(p.value(QStringLiteral("P0")).toInt(), 12);
    EXPECT_EQ(p.value(QStringLiteral("p1")).toString(), QStringLiteral("000001000002"));
    // the condition selects the subtree's members on both engines
    addSample(c, "0000000001", "A", "000001", "000002", "000001000002");
    // A has the group's own path and B a deeper path starting with it, so both are counted; C sits
    // in the root and is not, so the condition matches by path prefix.
    addSample(c, "0000000002", "B", "000001", "000003", "000001000002000003");
    addSample(c, "0000000003", "C", "000001", "000001", "000001");
    EXPECT_EQ(countRows(c,
                        QStringLiteral("select count(*) from product where ") + GroupTree::subtreeCondition(),
                        p),
              2);
}

// After the row is renamed in the table, a click on the old name fails. The key becomes -1 and the
// path 01, the name stays the clicked text, and groupRowMissing reports it, so each of the four
// checks throws its Gone message.
TEST_F(Trees, AGroupRenamedElsewhereMakesEveryCommandRefuse) {
    addGroupRow(c, "producttv", "000002", "000001", "玩具", "000001000002");
    tree.load();
    c.exec(QStringLiteral("update producttv set indexname='文具' where intno='000002'"));
    EXPECT_FALSE(tree.click(QStringLiteral("玩具")));
    EXPECT_EQ(tree.CurrentGroupKey, QStringLiteral("-1"));
    EXPECT_EQ(tree.CurrentGroupPath, QStringLiteral("01"));
    EXPECT_EQ(tree.CurrentGroupName, QStringLiteral("玩具"));
    EXPECT_TRUE(tree.groupRowMissing());
    EXPECT_EQ(refusalOf([&] { tree.checkMayAdd(); }), GroupMsg::GoneNoAdd);
    EXPECT_EQ(refusalOf([&] { tree.checkMayRename(); }), GroupMsg::GoneNoRename);
    EXPECT_EQ(refusalOf([&] { tree.checkMayMove(); }), GroupMsg::GoneNoMove);
    EXPECT_EQ(refusalOf([&] { tree.checkMayDelete(QStringLiteral("玩具"), false, false); }),
              GroupMsg::GoneNoDelete);
    // a node whose name exists makes them work again
    EXPECT_TRUE(tree.click(QStringLiteral("文具")));
    // Clicking a name that exists restores a real key, and the add check passes again.
    EXPECT_EQ(refusalOf([&] { tree.checkMayAdd(); }), QString());
}

// Any operator number other than the administrator's makes each of the four checks refuse with
// AdminOnly.
TEST_F(Trees, OnlyTheAdministratorChangesGroups) {
    tree.load();
    s.OperatorNo = QStringLiteral("001");
    EXPECT_EQ(refusalOf([&] { tree.checkMayAdd(); }), GroupMsg::AdminOnly);
    EXPECT_EQ(refusalOf([&] { tree.checkMayRename(); }), GroupMsg::AdminOnly);
    EXPECT_EQ(refusalOf([&] { tree.checkMayMove(); }), GroupMsg::AdminOnly);
    EXPECT_EQ(refusalOf([&] { tree.checkMayDelete(QStringLiteral("x"), false, false); }),
              GroupMsg::AdminOnly);
}

// addGroup trims the name and draws the next key, 000002 here. It hangs the row under the current
// group, builds its path as the parent's path plus the key, and sets GroupJustAdded to T. The
// current key stays the parent's, while the current name becomes the new group's.
TEST_F(Trees, AddWritesTheNextKeyUnderTheCurrentGroup) {
    tree.load();
    const GroupRow r = tree.addGroup(QStringLiteral("  玩具 "));
    EXPECT_EQ(r.intno, QStringLiteral("000002"));
    EXPECT_EQ(r.pintno, kRootGroupKey);
    EXPECT_EQ(r.orderid, QStringLiteral("000001000002"));
    EXPECT_EQ(r.indexname, QStringLiteral("玩具"));
    EXPECT_EQ(s.GroupJustAdded, QStringLiteral("T"));
    // the current group stays the parent
    EXPECT_EQ(tree.CurrentGroupKey, kRootGroupKey);
    EXPECT_EQ(tree.CurrentGroupName, QStringLiteral("玩具"));
    // The row is written to the table, not only returned: the lookup by name reads it back with
    // the same path and parent.
    GroupRow stored;
    ASSERT_TRUE(findGroupByName(c, QStringLiteral("producttv"), QStringLiteral("玩具"), &stored));
    EXPECT_EQ(stored.orderid, QStringLiteral("000001000002"));
    EXPECT_EQ(stored.pintno, kRootGroupKey);
}

// Names are checked after trimming, and uniqueness covers the whole table. 深处 sits two levels
// down, under A, yet it still refuses an add at the root. A refused add writes nothing and leaves
// the just-added flag unset.
TEST_F(Trees, AddRefusesEmptyAndExistingNames) {
    addGroupRow(c, "producttv", "000002", "000001", "A", "000001000002");
    addGroupRow(c, "producttv", "000003", "000002", "深处", "000001000002000003");
    tree.load();
    EXPECT_EQ(refusalOf([&] { tree.addGroup(QString()); }), GroupMsg::EmptyName); // 取消
    EXPECT_EQ(refusalOf([&] { tree.addGroup(QStringLiteral("   ")); }), GroupMsg::EmptyName);
    // a name anywhere in the tree, not only among the siblings
    EXPECT_EQ(refusalOf([&] { tree.addGroup(QStringLiteral(" 深处")); }), GroupMsg::AddExists);
    EXPECT_EQ(groups(), 3);
    EXPECT_NE(s.GroupJustAdded, QStringLiteral("T"));
}

// Builds a chain L2 to L10 under the root, each path six characters longer than its parent's. L9's
// path is 6 + 8×6 = 54 characters and may still take a child. L10's path is already 60 characters,
// so an add there is refused with TooDeep.
TEST_F(Trees, NineLevelsTakeAChildTenDoNot) {
    QString path = kRootGroupKey;
    QString parent = kRootGroupKey;
    for (int k = 2; k <= 10; ++k) {
        const QString key = groupKeyText(k);
        path += key;
        addGroupRow(c, "producttv", key, parent, QStringLiteral("L%1").arg(k), path);
        parent = key;
    }
    tree.load();
    ASSERT_TRUE(tree.click(QStringLiteral("L9")));
    EXPECT_EQ(tree.CurrentGroupPath.size(), 54);
    EXPECT_EQ(refusalOf([&] { tree.checkMayAdd(); }), QString());
    ASSERT_TRUE(tree.click(QStringLiteral("L10")));
    EXPECT_EQ(tree.CurrentGroupPath.size(), 60);
    EXPECT_EQ(refusalOf([&] { tree.checkMayAdd(); }), GroupMsg::TooDeep);
}

// nextGroupKey counts on from the key shown rather than into gaps. It gives 000010 after 000009
// even though 000002 to 000008 are free, and 000001 on an empty table.
TEST_F(Trees, NextKeyCountsOnFromTheLastKey) {
    EXPECT_EQ(nextGroupKey(c, sampleGroupTree()), QStringLiteral("000002"));
    addGroupRow(c, "producttv", "000009", "000001", "nine", "000001000009");
    EXPECT_EQ(nextGroupKey(c, sampleGroupTree()), QStringLiteral("000010"));
    c.exec(QStringLiteral("delete from producttv"));
    EXPECT_EQ(nextGroupKey(c, sampleGroupTree()), QStringLiteral("000001"));
}

// rename refuses a name that is blank after trimming, and any name already present, including the
// group's own unchanged name. A new name is stored trimmed and replaces the old one in the table.
TEST_F(Trees, RenameRefusesEmptyExistingAndUnchangedNames) {
    addGroupRow(c, "producttv", "000002", "000001", "A", "000001000002");
    addGroupRow(c, "producttv", "000003", "000001", "B", "000001000003");
    tree.load();
    ASSERT_TRUE(tree.click(QStringLiteral("A")));
    EXPECT_EQ(refusalOf([&] { tree.rename(QStringLiteral(" ")); }), GroupMsg::EmptyName);
    // 取消 gives back the default, the unchanged name
    EXPECT_EQ(refusalOf([&] { tree.rename(tree.CurrentGroupName); }), GroupMsg::RenameExists);
    EXPECT_EQ(refusalOf([&] { tree.rename(QStringLiteral("B")); }), GroupMsg::RenameExists);
    tree.rename(QStringLiteral(" C "));
    EXPECT_EQ(tree.CurrentGroupName, QStringLiteral("C"));
    EXPECT_TRUE(findGroupByName(c, QStringLiteral("producttv"), QStringLiteral("C")));
    EXPECT_FALSE(findGroupByName(c, QStringLiteral("producttv"), QStringLiteral("A")));
}

// The root cannot be moved, and the refusal text depends on the tree definition: RootMoveSamples
// for the sample tree, RootMoveCustomers for the customer tree. A non-root group passes.
TEST_F(Trees, MoveRefusesTheRootWithTheTreesOwnText) {
    addGroupRow(c, "producttv", "000002", "000001", "A", "000001000002");
    tree.load();
    EXPECT_EQ(refusalOf([&] { tree.checkMayMove(); }), GroupMsg::RootMoveSamples);
    ASSERT_TRUE(tree.click(QStringLiteral("A")));
    EXPECT_EQ(refusalOf([&] { tree.checkMayMove(); }), QString());

    GroupTree customers(customerGroupTree(), *dm.Aqcustomertv, c, s);
    customers.load();
    EXPECT_EQ(refusalOf([&] { customers.checkMayMove(); }), GroupMsg::RootMoveCustomers);
}

// The checks run in a fixed order. Right after load the current group is the root, so RootDelete
// comes first. With A current, a true second argument still gives RootDelete. A true third
// argument gives SamplesInGroup, or CustomersInGroup for the customer tree.
TEST_F(Trees, DeleteRefusalsInTheirOrder) {
    addGroupRow(c, "producttv", "000002", "000001", "A", "000001000002");
    tree.load();
    // the root, by the current key or by the selected node
    EXPECT_EQ(refusalOf([&] { tree.checkMayDelete(QStringLiteral("x"), false, false); }),
              GroupMsg::RootDelete);
    ASSERT_TRUE(tree.click(QStringLiteral("A")));
    EXPECT_EQ(refusalOf([&] { tree.checkMayDelete(QStringLiteral("root"), true, false); }),
              GroupMsg::RootDelete);
    EXPECT_EQ(refusalOf([&] { tree.checkMayDelete(QStringLiteral("A"), false, true); }),
              GroupMsg::SamplesInGroup);
    EXPECT_EQ(refusalOf([&] { tree.checkMayDelete(QStringLiteral("A"), false, false); }), QString());
    // The confirmation quotes the current group's name.
    EXPECT_EQ(tree.deleteConfirmText(), QStringLiteral("确实要将\"A\"节点下的所有信息都删除吗?"));

    // after any group was added, no group can be deleted until a tree is loaded again
    tree.addGroup(QStringLiteral("新"));
    // Any add sets the session flag. While the flag is T, every delete is refused with JustAdded,
    // even for a group other than the one added, and only load clears it.
    ASSERT_TRUE(tree.click(QStringLiteral("A")));
    EXPECT_EQ(refusalOf([&] { tree.checkMayDelete(QStringLiteral("A"), false, false); }),
              GroupMsg::JustAdded);
    tree.load();
    ASSERT_TRUE(tree.click(QStringLiteral("A")));
    EXPECT_EQ(refusalOf([&] { tree.checkMayDelete(QStringLiteral("A"), false, false); }), QString());

    GroupTree customers(customerGroupTree(), *dm.Aqcustomertv, c, s);
    addGroupRow(c, "customertv", "000002", "000001", "K", "000001000002");
    customers.load();
    ASSERT_TRUE(customers.click(QStringLiteral("K")));
    EXPECT_EQ(refusalOf([&] { customers.checkMayDelete(QStringLiteral("K"), false, true); }),
              GroupMsg::CustomersInGroup);
}

// Five groups go (G, G3, G4, G5, G6); the root and H remain.
TEST_F(Trees, DeletingFiveGroupsTakesTheirMembers) {
    // G(2) with children 3, 4, 5; 4 has child 6; 7 is a sibling of G
    addGroupRow(c, "producttv", "000002", "000001", "G", "000001000002");
    addGroupRow(c, "producttv", "000003", "000002", "G3", "000001000002000003");
    addGroupRow(c, "producttv", "000004", "000002", "G4", "000001000002000004");
    addGroupRow(c, "producttv", "000006", "000004", "G6", "000001000002000004000006");
    addGroupRow(c, "producttv", "000005", "000002", "G5", "000001000002000005");
    addGroupRow(c, "producttv", "000007", "000001", "H", "000001000007");
    int n = 0;
    // n runs from 1 to 7, giving sample keys 0000000001 to 0000000007, one per group. Each
    // sample's path is x, so the deletion must find members by their group key, not by path.
    for (const char *g : {"000002", "000003", "000004", "000005", "000006", "000007", "000001"})
        addSample(c, groupKeyText(++n).rightJustified(10, QLatin1Char('0')), QStringLiteral("S%1").arg(n),
                  "000001", QString::fromLatin1(g), QStringLiteral("x"));
    tree.load();
    tree.deleteGroups({6, 5, 4, 3, 2});
    EXPECT_EQ(groups(), 2);
    EXPECT_EQ(countRows(c, QStringLiteral("select count(*) from product")), 2);
    EXPECT_EQ(
        countRows(c, QStringLiteral("select count(*) from product where pintno in ('000007','000001')")), 2);
}

// The customer tree's delete removes group K and its customer C1 and keeps C2 in the root. The
// sample group table stays at its single root row.
TEST_F(Trees, TheCustomerTreeDeletesCustomers) {
    addGroupRow(c, "customertv", "000002", "000001", "K", "000001000002");
    c.exec(QStringLiteral(
        "insert into customer (intno, id, pintno, orderid) values ('000001','C1','000002','000001000002')"));
    c.exec(QStringLiteral(
        "insert into customer (intno, id, pintno, orderid) values ('000002','C2','000001','000001')"));
    GroupTree customers(customerGroupTree(), *dm.Aqcustomertv, c, s);
    customers.load();
    customers.deleteGroups({2});
    EXPECT_EQ(countRows(c, QStringLiteral("select count(*) from customertv")), 1);
    EXPECT_EQ(countRows(c, QStringLiteral("select count(*) from customer")), 1);
    // the sample tree is untouched
    EXPECT_EQ(groups(), 1);
}
