// The catalogue opened by the manufacturer window's 产品资料, both trees at work: each tree's
// 转移组 moves the group last clicked in that tree, whatever was clicked in the other.
#include "catalogue/ui/kcsp.h"
#include "catalogue/ui/provider.h"
#include "catalogue/ui/register.h"
#include "catalogue/ui/tvkcsp.h"
#include "data/dm.h"
#include "data/errors.h"
#include "kit/grouptree.h"
#include "kit/ui/grouptreeview.h"
#include "shell/session.h"
#include "shell/ui/commands.h"
#include "support/modal.h"
#include "support/office.h"
#include "support/testhome.h"

#include <QAction>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>
#include <QTreeWidget>
#include <QtTest>

using namespace mx;

namespace {

QString S(const char *s) { return QString::fromUtf8(s); }

QStringList g_errors;
void captureError(const std::exception &e, const QString &) { g_errors << QString::fromUtf8(e.what()); }

void addSample(Tfrdm &dm, const test::Made &maker, const char *gsbh, const char *group) {
    SampleForm f;
    f.gsbh = S(gsbh);
    f.sphh = S(gsbh);
    f.spmc = S("样品") + f.gsbh;
    f.group = S(group);
    test::addSample(dm, maker, f);
}

QString groupOf(Connection &c, const char *gsbh) {
    return c.scalar(S("select g.indexname from product p, producttv g where p.pintno=g.intno and p.gsbh=:p"),
                    {{S("p"), S(gsbh)}})
        .toString()
        .trimmed();
}

// A mouse click on the tree's node of that name, its parents opened first.
void clickNode(QTreeWidget *tree, const char *name) {
    const QList<QTreeWidgetItem *> found = tree->findItems(S(name), Qt::MatchExactly | Qt::MatchRecursive);
    QCOMPARE(found.size(), 1);
    for (QTreeWidgetItem *p = found.first()->parent(); p; p = p->parent())
        p->setExpanded(true);
    tree->scrollToItem(found.first());
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(found.first()).center());
    QCOMPARE(tree->currentItem(), found.first());
}

void clickAction(QToolBar *bar, QAction *a) {
    QWidget *b = bar->widgetForAction(a);
    QVERIFY(b && b->isVisible() && b->isEnabled());
    QTest::mouseClick(b, Qt::LeftButton);
}

// The move dialog open now: the root chosen as the target, 确定.
void moveIntoRoot() {
    auto *d = qobject_cast<Tfrtvkcsp *>(WindowRegistry::instance().find(S("Tfrtvkcsp")));
    QVERIFY(d);
    QPointer<Tfrtvkcsp> alive(d);
    QTest::mouseClick(d->tv_zb->viewport(), Qt::LeftButton, {},
                      d->tv_zb->visualItemRect(d->tv_zb->topLevelItem(0)).center());
    QCOMPARE(d->targetName(), S("全部样品"));
    QTest::mouseClick(d->Button1, Qt::LeftButton);
    QTRY_VERIFY(!alive);
}

} // namespace

class GroupTreesSideBySide : public QObject {
    Q_OBJECT
    test::RecordingPrompts prompts;

    struct Open {
        QWidget main;
        QPointer<TFrprovider> provider;
        QPointer<TFrkcsp> catalogue;
        test::Made hm, jx;
    };

    // 华美 has HM-1 in 玩具 and HM-2 in 玩具 > 小车; 金星 has JX-1 in 玩具 and JX-2 in 小车. The
    // manufacturer window from the menu on 华美, its 产品资料 opening the catalogue.
    void openBoth(test::TestHome &home, Open &o) {
        Tfrdm &dm = home.dm();
        test::setOtherOptions(dm, [](OtherSettingsPage &p) { p.sampleTree = true; });
        {
            test::AsAdministrator admin;
            Dataset groups(&dm.ADOCon, S("groups"), S("SELECT * from producttv"));
            test::addGroup(dm, sampleGroupTree(), groups, S("玩具"));
            test::addGroup(dm, sampleGroupTree(), groups, S("小车"), S("玩具"));
        }
        o.hm = test::addManufacturer(dm, S("华美玩具厂"));
        o.jx = test::addManufacturer(dm, S("金星塑胶厂"));
        addSample(dm, o.hm, "HM-1", "玩具");
        addSample(dm, o.hm, "HM-2", "小车");
        addSample(dm, o.jx, "JX-1", "玩具");
        addSample(dm, o.jx, "JX-2", "小车");
        registerCatalogueCommands();
        o.main.show();
        o.main.setEnabled(false);
        dm.AQprovider->open();
        QVERIFY(CommandTable::instance().run(S("M22"), &o.main));
        o.provider = qobject_cast<TFrprovider *>(WindowRegistry::instance().find(S("TFrprovider")));
        QVERIFY(o.provider);
        QTableView *g = o.provider->DBGrid1;
        Dataset *list = o.provider->dataset();
        QVERIFY(list->locate(S("id"), o.hm.code));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(g->model()->index(list->recNo(), 2)).center());
        o.provider->ToolButton4->trigger(); // 产品资料
        o.catalogue = qobject_cast<TFrkcsp *>(WindowRegistry::instance().find(S("TFrkcsp")));
        QVERIFY(o.catalogue);
        QVERIFY(o.catalogue->tv_zb->isVisible());
    }

private slots:
    void init() {
        session().reset();
        session().OperatorNo = kAdministratorNo;
        prompts = test::RecordingPrompts();
        Prompts::install(&prompts);
        g_errors.clear();
        setErrorHook(&captureError);
    }
    void cleanup() {
        setErrorHook(nullptr);
        Prompts::install(nullptr);
        session().reset();
    }

    // 玩具 clicked in the catalogue, then 小车 in the manufacturer tab: the catalogue's 转移组 moves
    // 玩具 with its subgroup, every manufacturer's samples.
    void theCataloguesMoveTakesItsOwnGroup() {
        test::TestHome home;
        Open o;
        openBoth(home, o);
        Connection &c = home.dm().ADOCon;
        clickNode(o.catalogue->tv_zb, "玩具");
        clickNode(o.provider->tv_zb, "小车");
        clickAction(o.catalogue->ToolBar1, o.catalogue->ToolButton4);
        moveIntoRoot();
        QVERIFY2(g_errors.isEmpty(), qPrintable(g_errors.join('|')));
        for (const char *s : {"HM-1", "HM-2", "JX-1", "JX-2"})
            QCOMPARE(groupOf(c, s), S("全部样品"));
        o.catalogue->close();
        o.provider->close();
    }

    // 小车 clicked in the catalogue, then 玩具 in the manufacturer tab: the tab's 转移组 moves 玩具
    // of its manufacturer alone, 小车 included.
    void theManufacturerTabsMoveTakesItsOwnGroup() {
        test::TestHome home;
        Open o;
        openBoth(home, o);
        Connection &c = home.dm().ADOCon;
        clickNode(o.provider->tv_zb, "玩具");
        clickNode(o.catalogue->tv_zb, "小车");
        clickAction(o.provider->ToolBar2, o.provider->ToolButton14);
        moveIntoRoot();
        QVERIFY2(g_errors.isEmpty(), qPrintable(g_errors.join('|')));
        QCOMPARE(groupOf(c, "HM-1"), S("全部样品"));
        QCOMPARE(groupOf(c, "HM-2"), S("全部样品"));
        QCOMPARE(groupOf(c, "JX-1"), S("玩具"));
        QCOMPARE(groupOf(c, "JX-2"), S("小车"));
        o.catalogue->close();
        o.provider->close();
    }
};

QTEST_MAIN(GroupTreesSideBySide)
#include "test_grouptrees_sidebyside.moc"
