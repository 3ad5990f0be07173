// 客户资料 and 厂家资料 open at once, each with its edit dialog: a dialog's 保存 changes the row its
// own list handed it, whatever row the other window stands on or whether the other dialog adds.
#include "catalogue/ui/provider.h"
#include "catalogue/ui/register.h"
#include "data/dm.h"
#include "data/errors.h"
#include "partners/ui/customer.h"
#include "partners/ui/customeredit.h"
#include "partners/ui/register.h"
#include "shell/session.h"
#include "shell/ui/commands.h"
#include "support/modal.h"
#include "support/office.h"
#include "support/recorders.h"
#include "support/testhome.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>
#include <QtTest>

using namespace mx;

namespace {

QString S(const char *s) { return QString::fromUtf8(s); }

void clickAction(QToolBar *bar, QAction *a) {
    QWidget *b = bar->widgetForAction(a);
    QVERIFY(b && b->isVisible() && b->isEnabled());
    QTest::mouseClick(b, Qt::LeftButton);
}

// A mouse click on the grid's row whose `column` holds `code`.
void clickRow(MasterListWindow *w, const char *column, const QString &code) {
    Dataset *ds = w->dataset();
    QVERIFY(ds->locate(S(column), code));
    QTableView *g = w->DBGrid1;
    const QModelIndex cell = g->model()->index(ds->recNo(), 1);
    g->scrollTo(cell);
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(cell).center());
    QCOMPARE(ds->value(S(column)).toString(), code);
}

// The dialog unlocked (修改 ticked by a click) and the name typed over.
void retypeName(MasterEditDialog *d, const QString &name) {
    if (d->CheckBox1 && !d->CheckBox1->isChecked())
        QTest::mouseClick(d->CheckBox1, Qt::LeftButton, {}, QPoint(4, d->CheckBox1->height() / 2));
    QLineEdit *box = d->nameEdit();
    QVERIFY(box && !box->isReadOnly());
    box->selectAll();
    QTest::keyClicks(box, name);
}

QString scalar(Connection &c, const char *sql, const QString &key) {
    return c.scalar(S(sql), {{S("p"), key}}).toString().trimmed();
}

int count(Connection &c, const char *sql) { return c.scalar(S(sql)).toInt(); }

} // namespace

class MastersSideBySide : public QObject {
    Q_OBJECT
    test::RecordingPrompts m_prompts;
    test::RecordingBoxes m_boxes;

    struct Open {
        QWidget main;
        QPointer<TFrcustomer> customers;
        QPointer<TFrprovider> providers;
        test::Made acme, bee, hm, jx;
    };

    // Two customers and two manufacturers; 客户资料 and 厂家资料 from the menu, side by side.
    void openBoth(test::TestHome &home, Open &o) {
        Tfrdm &dm = home.dm();
        o.acme = test::addCustomer(dm, S("ACME"));
        o.bee = test::addCustomer(dm, S("Bee"));
        o.hm = test::addManufacturer(dm, S("华美玩具厂"));
        o.jx = test::addManufacturer(dm, S("金星塑胶厂"));
        o.main.show();
        o.main.setEnabled(false);
        dm.Aqcustomer->open();
        QVERIFY(CommandTable::instance().run(S("M24"), &o.main));
        o.customers = qobject_cast<TFrcustomer *>(WindowRegistry::instance().find(S("TFrcustomer")));
        dm.AQprovider->open();
        QVERIFY(CommandTable::instance().run(S("M22"), &o.main));
        o.providers = qobject_cast<TFrprovider *>(WindowRegistry::instance().find(S("TFrprovider")));
        QVERIFY(o.customers && o.providers);
        QVERIFY(QTest::qWaitForWindowExposed(o.customers));
        QVERIFY(QTest::qWaitForWindowExposed(o.providers));
    }

private slots:
    void init() {
        test::beginRecording(m_prompts, m_boxes);
        registerCatalogueCommands();
        registerPartnersCommands();
    }
    void cleanup() {
        test::dropModalWatches();
        test::endRecording();
    }

    // The customer dialog on Bee; then 厂家资料 moves to another manufacturer and starts a new one:
    // the customer's 保存 changes Bee and adds no customer, the manufacturer's 保存 adds one, and a
    // second customer 保存 still changes Bee.
    void aCustomerSaveChangesItsRowWhileTheManufacturersAdd() {
        test::TestHome home;
        Open o;
        openBoth(home, o);
        Connection &c = home.dm().ADOCon;
        clickRow(o.customers, "id", o.bee.code);
        clickAction(o.customers->ToolBar1, o.customers->ToolButton2); // 修改
        QPointer<MasterEditDialog> cd = o.customers->editDialog();
        QVERIFY(cd);
        QCOMPARE(cd->nameEdit()->text(), S("Bee"));

        clickRow(o.providers, "id", o.jx.code);
        clickRow(o.providers, "id", o.hm.code);
        clickAction(o.providers->ToolBar1, o.providers->ToolButton1); // 新增
        QPointer<MasterEditDialog> pd = o.providers->editDialog();
        QVERIFY(pd);
        QVERIFY(pd->nameEdit()->text().isEmpty());

        retypeName(cd, S("Bee Two"));
        QTest::mouseClick(cd->Button1, Qt::LeftButton); // 保存
        QCOMPARE(m_prompts.messages.last(), S("数据保存完毕！ "));
        QCOMPARE(count(c, "select count(*) from customer"), 2);
        QCOMPARE(scalar(c, "select name from customer where intno=:p", o.bee.key), S("Bee Two"));
        QCOMPARE(scalar(c, "select name from customer where intno=:p", o.acme.key), S("ACME"));

        pd->codeEdit()->setText(S("777"));
        retypeName(pd, S("New Works"));
        QTest::mouseClick(pd->Button1, Qt::LeftButton);
        QCOMPARE(m_prompts.messages.last(), S("数据保存完毕！ "));
        QCOMPARE(count(c, "select count(*) from provider"), 3);
        QCOMPARE(scalar(c, "select name from provider where intno=:p", o.hm.key), S("华美玩具厂"));
        QCOMPARE(scalar(c, "select name from provider where intno=:p", o.jx.key), S("金星塑胶厂"));

        retypeName(cd, S("Bee Three"));
        QTest::mouseClick(cd->Button1, Qt::LeftButton);
        QCOMPARE(count(c, "select count(*) from customer"), 2);
        QCOMPARE(scalar(c, "select name from customer where intno=:p", o.bee.key), S("Bee Three"));
        QTest::keyClick(pd, Qt::Key_Escape);
        QTest::keyClick(cd, Qt::Key_Escape);
        QTRY_VERIFY(!pd && !cd);
        o.customers->close();
        o.providers->close();
    }

    // The manufacturer dialog on 金星; then 客户资料 clicks another customer and starts a new one:
    // the manufacturer's 保存 changes 金星 (its code check taking 金星's own row), the customer's
    // 保存 adds one customer.
    void aManufacturerSaveChangesItsRowWhileTheCustomersAdd() {
        test::TestHome home;
        Open o;
        openBoth(home, o);
        Connection &c = home.dm().ADOCon;
        clickRow(o.providers, "id", o.jx.code);
        clickAction(o.providers->ToolBar1, o.providers->ToolButton2); // 修改
        QPointer<MasterEditDialog> pd = o.providers->editDialog();
        QVERIFY(pd);
        QCOMPARE(pd->nameEdit()->text(), S("金星塑胶厂"));

        clickRow(o.customers, "id", o.acme.code);
        clickAction(o.customers->ToolBar1, o.customers->ToolButton1); // 新增
        QPointer<MasterEditDialog> cd = o.customers->editDialog();
        QVERIFY(cd);
        QVERIFY(cd->nameEdit()->text().isEmpty());

        retypeName(pd, S("JX Two"));
        QTest::mouseClick(pd->Button1, Qt::LeftButton);
        QCOMPARE(m_prompts.messages.last(), S("数据保存完毕！ "));
        QCOMPARE(count(c, "select count(*) from provider"), 2);
        QCOMPARE(scalar(c, "select name from provider where intno=:p", o.jx.key), S("JX Two"));
        QCOMPARE(scalar(c, "select name from provider where intno=:p", o.hm.key), S("华美玩具厂"));

        retypeName(cd, S("Cat"));
        QTest::mouseClick(cd->Button1, Qt::LeftButton);
        QCOMPARE(m_prompts.messages.last(), S("数据保存完毕！ "));
        QCOMPARE(count(c, "select count(*) from customer"), 3);
        QCOMPARE(scalar(c, "select name from customer where intno=:p", o.acme.key), S("ACME"));
        QCOMPARE(scalar(c, "select name from customer where intno=:p", o.bee.key), S("Bee"));
        QTest::keyClick(pd, Qt::Key_Escape);
        QTest::keyClick(cd, Qt::Key_Escape);
        QTRY_VERIFY(!pd && !cd);
        o.customers->close();
        o.providers->close();
    }
};

QTEST_MAIN(MastersSideBySide)
#include "test_masters_sidebyside.moc"
