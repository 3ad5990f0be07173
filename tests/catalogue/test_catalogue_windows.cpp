/*
 * Qt Test suite that drives the catalogue's group tree widget, the grid's mark column and wheel
 * stepping, and the group-move dialog against a fresh test office database built by TestHome.
 * Before each test, init installs fake prompt and name-input objects; they record every message
 * text and every default name offered, so tests compare exact messages instead of showing dialogs.
 * An error hook gathers exception texts into g_errors, and most tests end by checking that it
 * stayed empty. The tests build a group tree with addTree, add samples with makeSample, click
 * widgets through QTest, then check both the widgets and the stored rows.
 */
#include "catalogue/cataloguelist.h"
#include "kit/groupmove.h"
#include "kit/ui/gridhelpers.h"
#include "kit/ui/grouptreeview.h"
#include "catalogue/ui/tvkcsp.h"
#include "data/datasetmodel.h"
#include "data/dm.h"
#include "data/errors.h"
#include "fixture.h"
#include "shell/session.h"
#include "shell/ui/prompts.h"
#include "support/office.h"
#include "support/testhome.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTableView>
#include <QWheelEvent>
#include <QtTest>

using namespace mx;
using namespace mx::test;

namespace {

// Records every text shown; question and confirm answer with ok, so a test sets ok to false to act
// as the user pressing cancel.
struct FakePrompts : Prompts {
    QStringList messages;
    bool ok = true;
    void message(QWidget *, Kind, const QString &, const QString &text) override { messages << text; }
    bool question(QWidget *, const QString &, const QString &text) override {
        messages << text;
        return ok;
    }
    bool confirm(QWidget *, const QString &, const QString &text) override {
        messages << text;
        return ok;
    }
};

// ask first records the default it was handed, then overwrites it with answer only when ok; on
// cancel the caller gets the default back unchanged and false.
struct FakeInput : GroupNameInput {
    QString answer;
    bool ok = true;
    QStringList defaults;
    bool ask(QWidget *, const QString &, const QString &, QString &value) override {
        defaults << value;
        if (ok)
            value = answer;
        return ok;
    }
};

// Filled by captureError once init registers it with setErrorHook; init clears it so each test
// sees only its own errors.
QStringList g_errors;
void captureError(const std::exception &e, const QString &) {
    g_errors << QString::fromUtf8(e.what());
}

// Does nothing unless MX_SCREENSHOT_DIR is set; with "/tmp/s" and "catalogue_markcolumn" the file
// is "/tmp/s/catalogue_markcolumn.png".
void saveShot(QWidget *w, const char *name) {
    const QByteArray dir = qgetenv("MX_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        w->grab().save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + QString::fromLatin1(name) +
                       QStringLiteral(".png"));
}

// 新增组 as the administrator: root > 样品资料库 (the new office's), A > A1, A2 > A2x; root > B
void addTree(Tfrdm &dm) {
    // The group commands need the administrator's operator number, as
    // nonAdministratorsAreRefusedEveryGroupCommand shows for anyone else.
    Session admin;
    admin.OperatorNo = kAdministratorNo;
    GroupTree tree(sampleGroupTree(), *dm.AQkcsptv, dm.ADOCon, admin);
    for (const auto &[parent, name] : {std::pair{"全部样品", "A"}, std::pair{"A", "A1"}, std::pair{"A", "A2"},
                                       std::pair{"A2", "A2x"}, std::pair{"全部样品", "B"}}) {
        // Reloaded in every round so the group added in the previous round is clickable, e.g. A2
        // must be in the tree before A2x is added under it.
        tree.load();
        // A failing QVERIFY returns from addTree only; the calling test goes on and fails at its
        // own checks.
        QVERIFY(tree.click(QString::fromUtf8(parent)));
        tree.addGroup(QString::fromUtf8(name));
    }
}

// The stored row of the group with that name.
GroupRow groupRow(Connection &c, const char *name) {
    GroupRow row;
    // The found flag is ignored, so an unknown name gives a default-constructed row.
    findGroupByName(c, QStringLiteral("producttv"), QString::fromUtf8(name), &row);
    return row;
}

// A group renamed on another PC.
void renameElsewhere(Connection &c, const char *from, const char *to) {
    // Written straight to the table, so an already loaded tree or dialog still shows the old name.
    c.exec(QStringLiteral("update producttv set indexname=:t where indexname=:f"),
           {{QStringLiteral("t"), QString::fromUtf8(to)}, {QStringLiteral("f"), QString::fromUtf8(from)}});
}

// A sample of `maker` as the sample editor saves it, in the group named (the editor's preset group
// when none); returns its key.
QString makeSample(Tfrdm &dm, const Made &maker, const char *gsbh, const char *group = "") {
    SampleForm f;
    f.gsbh = QString::fromLatin1(gsbh);
    f.group = QString::fromUtf8(group);
    return addSample(dm, maker, f);
}

QStringList childNames(const QTreeWidgetItem *it) {
    QStringList out;
    for (int i = 0; i < it->childCount(); ++i)
        out << it->child(i)->text(0);
    return out;
}

void clickNode(QTreeWidget *tree, QTreeWidgetItem *item) {
    tree->scrollToItem(item);
    // Scrolling first keeps the item's rect inside the viewport, so the click lands on the item.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
}

} // namespace

// A stand-in for the catalogue window: the move dialog enables it and runs its group click.
class FakeCatalogue : public QWidget {
    Q_OBJECT
public:
    int clicks = 0;
    // Q_INVOKABLE so the move dialog can call it by name on its parent; clicks counts those calls.
    Q_INVOKABLE void tv_zbClick() { ++clicks; }
};

class CatalogueWindows : public QObject {
    Q_OBJECT
    FakePrompts prompts;
    FakeInput input;

private slots:
    // Fresh fakes per test, so answers, ok flags and recorded messages from an earlier test cannot
    // leak in.
    void init() {
        prompts = FakePrompts();
        input = FakeInput();
        Prompts::install(&prompts);
        GroupNameInput::install(&input);
        g_errors.clear();
        setErrorHook(&captureError);
        session().reset();
        session().OperatorNo = kAdministratorNo;
    }
    void cleanup() {
        Prompts::install(nullptr);
        // Uninstalled so nothing after this test calls into the fakes.
        GroupNameInput::install(nullptr);
        session().reset();
    }

    void treeIsBuiltInPathOrderAndClicksFindTheGroup() {
        TestHome home;
        Tfrdm &dm = home.dm();
        addTree(dm);
        GroupTreeView tree(sampleGroupTree(), dm.ADOCon);
        tree.LoadGroupTree();
        tree.resize(200, 300);
        tree.expandAll();
        tree.show();
        // A freshly loaded tree has no just-added mark, so deletion is not blocked.
        QVERIFY(!tree.rules().justAdded());
        // One top-level item: every group hangs under the sample root.
        QCOMPARE(tree.topLevelItemCount(), 1);
        QTreeWidgetItem *root = tree.topLevelItem(0);
        QCOMPARE(tree.currentItem(), root);
        // Children follow path order, so the new office's own group comes before A and B although
        // it was added first.
        QCOMPARE(childNames(root),
                 (QStringList{QStringLiteral("样品资料库"), QStringLiteral("A"), QStringLiteral("B")}));
        QCOMPARE(childNames(root->child(1)), (QStringList{QStringLiteral("A1"), QStringLiteral("A2")}));
        const GroupRow a2 = groupRow(dm.ADOCon, "A2");
        // Node keys are integers, while the stored intno is text, hence the toInt conversion.
        QCOMPARE(groupNodeData(root->child(1)->child(1)->child(0)).Key, groupRow(dm.ADOCon, "A2x").intno.toInt());
        QCOMPARE(groupNodeData(root->child(1)->child(1)->child(0)).ParentKey, a2.intno.toInt());
        // After loading, the root is current and the root key is reported before any click.
        QCOMPARE(tree.CurrentGroupKey(), kRootGroupKey);

        QSignalSpy clicked(&tree, &GroupTreeView::groupClicked);
        clickNode(&tree, root->child(1)->child(1));
        QCOMPARE(clicked.count(), 1);
        // The signal's first argument is true when the clicked node's group is still found in the
        // table.
        QCOMPARE(clicked.first().first().toBool(), true);
        QCOMPARE(tree.CurrentGroupKey(), a2.intno);
        QCOMPARE(tree.CurrentGroupPath(), a2.orderid);

        // the keyboard moves the selection without a group click
        tree.setFocus();
        QTest::keyClick(&tree, Qt::Key_Down);
        // The count stays at 1: only a mouse click emits groupClicked.
        QCOMPARE(clicked.count(), 1);

        // a group renamed on another PC: found no more
        renameElsewhere(dm.ADOCon, "B", "BB");
        clickNode(&tree, root->child(2));
        // The node still reads B but its stored group is now BB, so the click reports not found
        // and the current key becomes "-1".
        QCOMPARE(clicked.last().first().toBool(), false);
        QCOMPARE(tree.CurrentGroupKey(), QStringLiteral("-1"));
        tree.addGroupClick();
        // With no current group the add is refused before the name box is asked, so no default is
        // recorded.
        QCOMPARE(prompts.messages, QStringList{GroupMsg::GoneNoAdd});
        QVERIFY(input.defaults.isEmpty());
    }

    void addAndRenameChangeTheSelectedNode() {
        TestHome home;
        Tfrdm &dm = home.dm();
        addTree(dm);
        GroupTreeView tree(sampleGroupTree(), dm.ADOCon);
        tree.LoadGroupTree();
        tree.expandAll();
        tree.show();
        QTreeWidgetItem *b = tree.findNode(QStringLiteral("B"));
        clickNode(&tree, b);

        // The spaces test trimming: the node and the stored group are both named 新组.
        input.answer = QStringLiteral(" 新组 ");
        tree.addGroupClick();
        QVERIFY(prompts.messages.isEmpty());
        QCOMPARE(childNames(b), QStringList{QStringLiteral("新组")});
        QVERIFY(b->isExpanded());
        QCOMPARE(groupNodeData(b->child(0)).Key, groupRow(dm.ADOCon, "新组").intno.toInt());
        QCOMPARE(groupNodeData(b->child(0)).ParentKey, groupRow(dm.ADOCon, "B").intno.toInt());
        // After an add the parent B stays current and the tree is marked as just added.
        QVERIFY(tree.rules().justAdded());
        QCOMPARE(tree.CurrentGroupKey(), groupRow(dm.ADOCon, "B").intno); // still the parent
        QCOMPARE(tree.currentItem(), b);

        // 取消 in the add box
        input.ok = false;
        // With cancel the box returns false and the tree reports an empty name.
        tree.addGroupClick();
        QCOMPARE(prompts.messages, QStringList{GroupMsg::EmptyName});

        // 取消 in the rename box gives back the unchanged name
        prompts.messages.clear();
        // Cancel hands back the default, which equals an existing name, so the tree refuses it as
        // a name already in use.
        tree.renameGroupClick();
        QCOMPARE(input.defaults.last(), QStringLiteral("新组")); // CurrentGroupName after the add
        QCOMPARE(prompts.messages, QStringList{GroupMsg::RenameExists});

        // Clicked again so the rename acts on B itself.
        clickNode(&tree, b);
        input.ok = true;
        input.answer = QStringLiteral("乙");
        prompts.messages.clear();
        tree.renameGroupClick();
        QVERIFY(prompts.messages.isEmpty());
        QCOMPARE(b->text(0), QStringLiteral("乙"));
        QVERIFY(findGroupByName(dm.ADOCon, QStringLiteral("producttv"), QStringLiteral("乙")));

        // no deletion after an add until the tree is loaded again
        clickNode(&tree, b->child(0));
        // Refused while the just-added mark from the earlier add is set.
        tree.deleteGroupClick();
        QCOMPARE(prompts.messages, QStringList{GroupMsg::JustAdded});
    }

    void deleteTakesTheSubtreeAndClicksTheNextNode() {
        TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        addTree(dm);
        const Made maker = addManufacturer(dm, QStringLiteral("一厂"));
        makeSample(dm, maker, "S1", "A2x");
        makeSample(dm, maker, "S2", "B");
        GroupTreeView tree(sampleGroupTree(), c);
        tree.LoadGroupTree();
        tree.expandAll();
        tree.show();
        QTreeWidgetItem *root = tree.topLevelItem(0);

        // The root is current after loading, and deleting it is refused.
        tree.deleteGroupClick();
        QCOMPARE(prompts.messages, QStringList{GroupMsg::RootDelete});

        // S1 lies deep under A: the group stays, whatever list a window shows
        clickNode(&tree, root->child(1));
        prompts.messages.clear();
        tree.deleteGroupClick();
        QCOMPARE(prompts.messages, QStringList{GroupMsg::SamplesInGroup});
        // Nothing deleted: the seven groups are the root, 样品资料库, A, A1, A2, A2x and B.
        QCOMPARE(countRows(c, QStringLiteral("select count(*) from producttv")), 7);

        // S1 moved out of A's subtree by the group move of the catalogue
        GroupRow a2x, top;
        QVERIFY(findGroupByName(c, QStringLiteral("producttv"), QStringLiteral("A2x"), &a2x));
        QVERIFY(findGroupByName(c, QStringLiteral("producttv"), QStringLiteral("全部样品"), &top));
        // Moves the single sample S1 from A2x to the root, leaving A's subtree without samples.
        QCOMPARE(moveGroupSamples(c, a2x.orderid, top, GroupMoveScope{.catalogue = true}), 1);
        clickNode(&tree, root->child(1));
        prompts.ok = false; // 取消
        prompts.messages.clear();
        tree.deleteGroupClick();
        // The confirmation names the group; with ok false it is cancelled and all seven rows
        // remain.
        QCOMPARE(prompts.messages, QStringList{QStringLiteral("确实要将\"A\"节点下的所有信息都删除吗?")});
        QCOMPARE(countRows(c, QStringLiteral("select count(*) from producttv")), 7);

        prompts.ok = true;
        QSignalSpy clicked(&tree, &GroupTreeView::groupClicked);
        tree.deleteGroupClick();
        // A, A1, A2 and A2x go (seven rows to three), while both samples stay in product.
        QCOMPARE(countRows(c, QStringLiteral("select count(*) from producttv")), 3);
        QCOMPARE(countRows(c, QStringLiteral("select count(*) from product")), 2);
        QCOMPARE(childNames(root), (QStringList{QStringLiteral("样品资料库"), QStringLiteral("B")}));
        // the node selected after the deletion is clicked
        QCOMPARE(clicked.count(), 1);
        // After the deletion B is selected and clicked, so the current key is B's.
        QCOMPARE(tree.CurrentGroupKey(), groupRow(c, "B").intno);
        QVERIFY(g_errors.isEmpty());
    }

    void deleteGroupNodeReturnsThePreviousSibling() {
        TestHome home;
        Tfrdm &dm = home.dm();
        addTree(dm);
        GroupTreeView tree(sampleGroupTree(), dm.ADOCon);
        tree.LoadGroupTree();
        QTreeWidgetItem *a = tree.findNode(QStringLiteral("A"));
        // Deleting A2 removes A2 and A2x and returns the previous sibling A1; A1 is then the first
        // child, so its deletion returns nullptr.
        QCOMPARE(tree.DeleteGroupNode(tree.findNode(QStringLiteral("A2"))),
                 tree.findNode(QStringLiteral("A1")));
        QCOMPARE(tree.DeleteGroupNode(tree.findNode(QStringLiteral("A1"))), nullptr);
        QCOMPARE(a->childCount(), 0);
        // Seven rows less A2, A2x and A1 leave four.
        QCOMPARE(countRows(dm.ADOCon, QStringLiteral("select count(*) from producttv")), 4);
    }

    void nonAdministratorsAreRefusedEveryGroupCommand() {
        TestHome home;
        Tfrdm &dm = home.dm();
        // Any operator number other than the administrator's is refused; here with the customer
        // tree.
        session().OperatorNo = QStringLiteral("002");
        GroupTreeView tree(customerGroupTree(), dm.ADOCon);
        tree.LoadGroupTree();
        tree.addGroupClick();
        tree.renameGroupClick();
        QVERIFY(!tree.moveGroupClick());
        tree.deleteGroupClick();
        // One AdminOnly message for each of the four commands, and the name box is never asked.
        QCOMPARE(prompts.messages, QStringList(4, GroupMsg::AdminOnly));
        QVERIFY(input.defaults.isEmpty());
    }

    void markColumnTogglesOnAClickOnly() {
        TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        const Made maker = addManufacturer(dm, QStringLiteral("一厂"));
        const QString a1 = makeSample(dm, maker, "A1");
        const QString a2 = makeSample(dm, maker, "A2");
        openCatalogueList(*dm.Aqkcsp);
        QTableView grid;
        auto *model = new DatasetModel(dm.Aqkcsp, &grid);
        model->setColumns({{QStringLiteral("szbj"), QStringLiteral("选"), true},
                           {QStringLiteral("gsbh"), QStringLiteral("公司编号"), true},
                           {QStringLiteral("dj"), QStringLiteral("售价"), false}});
        grid.setModel(model);
        grid.setEditTriggers(QAbstractItemView::DoubleClicked);
        // MarkColumn takes the column bound to szbj as its mark column; GridWheelStep turns wheel
        // turns into record moves.
        auto *mark = new MarkColumn(&grid, dm.Aqkcsp);
        new GridWheelStep(&grid, dm.Aqkcsp);
        grid.resize(300, 150);
        grid.show();
        QCOMPARE(mark->column(), 0);

        auto clickCell = [&](int row, int col) {
            QTest::mouseClick(grid.viewport(), Qt::LeftButton, {},
                              grid.visualRect(model->index(row, col)).center());
        };
        auto marked = [&](const QString &intno) {
            return c.scalar(QStringLiteral("select szbj from product where intno=:p1"), {{QStringLiteral("p1"), intno}})
                .toBool();
        };
        // Rows follow the company code, so row 1 is A2; a single click on the mark cell ticks it
        // and stores it.
        clickCell(1, 0);
        QVERIFY(marked(a2));
        QVERIFY(!marked(a1));
        // Ticking also stamps sptime on the sample's row.
        QVERIFY(!c.scalar(QStringLiteral("select sptime from product where intno=:p1"), {{QStringLiteral("p1"), a2}})
                     .isNull());
        // the mark column cannot be typed into; the others can again
        QCOMPARE(grid.editTriggers(), QAbstractItemView::NoEditTriggers);
        // A click on another column keeps the mark and restores the DoubleClicked editing that the
        // mark column had switched off.
        clickCell(1, 1);
        QVERIFY(marked(a2));
        QCOMPARE(grid.editTriggers(), QAbstractItemView::DoubleClicked);
        clickCell(1, 0);
        QVERIFY(!marked(a2));

        clickCell(0, 0);
        saveShot(&grid, "catalogue_markcolumn");

        // the wheel: towards the user the next row, away the previous; the last row stays
        auto wheel = [&](int dy) {
            const QPoint p = grid.viewport()->rect().center();
            QWheelEvent e(p, grid.viewport()->mapToGlobal(p), {}, QPoint(0, dy), Qt::NoButton, {},
                          Qt::NoScrollPhase, false);
            QApplication::sendEvent(grid.viewport(), &e);
        };
        dm.Aqkcsp->first();
        wheel(-120);
        QCOMPARE(dm.Aqkcsp->recNo(), 1);
        wheel(-120);
        QCOMPARE(dm.Aqkcsp->recNo(), 1);
        wheel(120);
        QCOMPARE(dm.Aqkcsp->recNo(), 0);

        // an empty list: a click does nothing
        openCatalogueList(*dm.Aqkcsp, {QStringLiteral("and (gsbh=:p1)")},
                          {{QStringLiteral("p1"), QStringLiteral("none")}});
        // The condition matches no sample, so the click hits no row and must not raise an error.
        clickCell(0, 0);
        QVERIFY(g_errors.isEmpty());
    }

    void moveDialogMovesAndRefreshesTheOpenWindows() {
        TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        addTree(dm);
        const Made maker = addManufacturer(dm, QStringLiteral("一厂"));
        makeSample(dm, maker, "S1", "A1");
        makeSample(dm, maker, "S2", "A");
        FakeCatalogue catalogue;
        // Registered under the catalogue window's class name so the dialog finds it; disabled so
        // the test can see the dialog enable it again.
        WindowRegistry::instance().add(&catalogue, QStringLiteral("TFrkcsp"));
        catalogue.setEnabled(false);
        // the source: the group last clicked in the catalogue's tree
        GroupTree source(sampleGroupTree(), *dm.AQkcsptv, c, session());
        source.load();
        QVERIFY(source.click(QStringLiteral("A")));

        // Opened from the catalogue with group A's path as the source of the move.
        auto *dlg = new Tfrtvkcsp(dm, Tfrtvkcsp::Opener::Catalogue, source.CurrentGroupPath, QString(), &catalogue);
        QPointer<Tfrtvkcsp> alive(dlg);
        dlg->tv_zb->expandAll();
        dlg->show();
        QVERIFY(dlg->windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(dlg->windowTitle(), GroupMoveMsg::Caption);
        // Before any click the target is the group with intno '000001'.
        QCOMPARE(dlg->targetName(),
                 c.scalar(QStringLiteral("select indexname from producttv where intno='000001'")).toString());
        saveShot(dlg, "catalogue_groupmove");

        clickNode(dlg->tv_zb,
                  dlg->tv_zb->findItems(QStringLiteral("B"), Qt::MatchExactly | Qt::MatchRecursive).first());
        QCOMPARE(dlg->targetName(), QStringLiteral("B"));

        // Cancel in the confirmation: nothing moves, the dialog stays
        prompts.ok = false;
        // Button1 asks for confirmation; cancelling leaves S1 in A1 and the dialog open.
        dlg->Button1->click();
        QCOMPARE(prompts.messages, QStringList{GroupMoveMsg::Confirm});
        QVERIFY(alive && dlg->isVisible());
        QCOMPARE(c.scalar(QStringLiteral("select pintno from product where gsbh='S1'")).toString(),
                 groupRow(c, "A1").intno);

        // a target renamed meanwhile
        prompts.ok = true;
        prompts.messages.clear();
        // The target is checked again after the confirmation: renamed meanwhile, the move is
        // refused with TargetGone, and the name is put back for the next step.
        renameElsewhere(c, "B", "BB");
        dlg->Button1->click();
        QCOMPARE(prompts.messages, (QStringList{GroupMoveMsg::Confirm, GroupMoveMsg::TargetGone}));
        QVERIFY(alive && dlg->isVisible());
        renameElsewhere(c, "BB", "B");

        prompts.messages.clear();
        dlg->Button1->click();
        // QTRY_VERIFY waits for the dialog's deletion, which clears the QPointer.
        QTRY_VERIFY(!alive);
        // Both S1 in A1 and S2 in A moved: the whole subtree of A goes to B, key and path alike.
        for (const char *s : {"S1", "S2"}) {
            QSqlQuery q = c.exec(QStringLiteral("select pintno, orderid from product where gsbh=:p1"),
                                 {{QStringLiteral("p1"), QString::fromLatin1(s)}});
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toString(), groupRow(c, "B").intno);
            QCOMPARE(q.value(1).toString(), groupRow(c, "B").orderid);
        }
        // On success the registered catalogue is enabled again and its group click runs once.
        QVERIFY(catalogue.isEnabled());
        QCOMPARE(catalogue.clicks, 1);
        // Removed because the registered widget is destroyed at the end of this test.
        WindowRegistry::instance().remove(&catalogue);
        QVERIFY(g_errors.isEmpty());
    }

    void moveDialogWithoutOpenWindowsMovesNothing() {
        TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        addTree(dm);
        makeSample(dm, addManufacturer(dm, QStringLiteral("一厂")), "S1", "A1");
        GroupTree source(sampleGroupTree(), *dm.AQkcsptv, c, session());
        source.load();
        QVERIFY(source.click(QStringLiteral("A")));
        auto *dlg = new Tfrtvkcsp(dm, Tfrtvkcsp::Opener::Catalogue, source.CurrentGroupPath, QString());
        QPointer<Tfrtvkcsp> alive(dlg);
        dlg->show();
        // Button2 closes the dialog, and S1 stays in A1.
        dlg->Button2->click();
        QTRY_VERIFY(!alive);
        QCOMPARE(c.scalar(QStringLiteral("select pintno from product where gsbh='S1'")).toString(),
                 groupRow(c, "A1").intno);
    }

    void screenshotOfATreeBesideAList() {
        TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        addTree(dm);
        const Made maker = addManufacturer(dm, QStringLiteral("一厂"));
        for (const char *gsbh : {"A1", "A2", "A3"})
            makeSample(dm, maker, gsbh, "全部样品");
        openCatalogueList(*dm.Aqkcsp);
        QWidget w;
        auto *lay = new QHBoxLayout(&w);
        auto *tree = new GroupTreeView(sampleGroupTree(), c);
        tree->LoadGroupTree();
        tree->expandAll();
        auto *grid = new QTableView;
        auto *model = new DatasetModel(dm.Aqkcsp, grid);
        model->setColumns({{QStringLiteral("szbj"), QStringLiteral("选"), true},
                           {QStringLiteral("gsbh"), QStringLiteral("公司编号"), true},
                           {QStringLiteral("name"), QStringLiteral("厂家名"), true}});
        grid->setModel(model);
        new MarkColumn(grid, dm.Aqkcsp);
        lay->addWidget(tree);
        lay->addWidget(grid);
        w.resize(520, 260);
        w.show();
        // The second record is ticked and row 2 made current, so the picture shows a mark and a
        // selection.
        dm.Aqkcsp->moveTo(1);
        toggleSelected(*dm.Aqkcsp);
        grid->setCurrentIndex(model->index(2, 1));
        // Waits until the window is exposed, so grab captures painted content.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        saveShot(&w, "catalogue_tree_and_list");
    }
};

QTEST_MAIN(CatalogueWindows)
#include "test_catalogue_windows.moc"
