// The main window with several windows of its menus open: it is given back only when the last
// window holding it closes; the document lists list their own kind, whatever other list is open;
// 更换操作员 asks the windows that are open and leaves the next operator no window he may not use.
#include "admin/backup.h"
#include "admin/ui/pack.h"
#include "admin/ui/register.h"
#include "data/dm.h"
#include "data/errors.h"
#include "data/password.h"
#include "domestic/document.h"
#include "domestic/ui/outdetail.h"
#include "domestic/ui/outlist.h"
#include "domestic/ui/register.h"
#include "kit/ui/documentwatch.h"
#include "shell/session.h"
#include "shell/ui/commands.h"
#include "shell/ui/main.h"
#include "shell/ui/password.h"
#include "shell/ui/prompts.h"
#include "support/docwindows.h"
#include "support/modal.h"
#include "support/recorders.h"
#include "support/testhome.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

using namespace mx;

namespace {

QString S(const char *s) { return QString::fromUtf8(s); }

// With MX_SCREENSHOT_DIR set, the window as shown, for a person to look at.
void saveShot(QWidget *w, const char *name) {
    const QByteArray dir = qgetenv("MX_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        w->grab().save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + QString::fromLatin1(name) + S(".png"));
}

// A main window on its own office, logging in whom `number` names.
struct Fixture {
    test::TestHome home;
    test::RecordingPrompts prompts;
    test::RecordingBoxes boxes;
    std::unique_ptr<Tfrmain> w;
    QString number = kAdministratorNo;

    Fixture() {
        test::beginRecording(prompts, boxes);
        registerAdminCommands();
        registerDomesticCommands();
        w = std::make_unique<Tfrmain>(home.dm());
        w->hooks().today = [] { return QDate::currentDate(); };
        w->hooks().terminate = [] {};
        w->hooks().execModal = [this](QDialog &d) {
            if (auto *login = qobject_cast<TFrpassword *>(&d)) {
                login->ComboBox1->setEditText(number);
                login->Edit1->setText(number);
                login->BokClick();
                return d.result();
            }
            return int(QDialog::Accepted);
        };
        QVERIFY(w->FormShow());
        w->show();
    }
    ~Fixture() {
        for (QWidget *t : QApplication::topLevelWidgets())
            if (t != w.get() && t->isVisible() && t->parentWidget() == w.get())
                t->close();
        QApplication::processEvents();
        w.reset();
        test::endRecording();
    }
    Connection &conn() { return home.dm().ADOCon; }
    // what the office's administrator sets up, whoever is logged in here
    void adminExec(const QString &sql, const QVariantMap &p = {}) { test::adminExec(conn(), sql, p); }
    void addOperator(const QString &no) {
        adminExec(S("insert into opcrl (bh, xm, pw, rh) values (:p1, :p2, :p3, '')"),
                  {{S("p1"), no}, {S("p2"), S("操作员") + no}, {S("p3"), hashPassword(no)}});
    }
    void menuRight(const QString &no, const QString &key, bool on) {
        adminExec(S("insert into configo (bh, intno, name, szbj) values (:p1, :p2, :p2, :p3)"),
                  {{S("p1"), no}, {S("p2"), key}, {S("p3"), on}});
    }
    void tableRight(const QString &no, const QString &table, bool view) {
        adminExec(S("insert into oprhto (opno, tablename, ctablename, z, r, w, d, a, h) "
                    "values (:p1, :p2, :p2, :t, :p3, :t, :t, :t, :t)"),
                  {{S("p1"), no}, {S("p2"), table}, {S("p3"), view}, {S("t"), true}});
    }
    // The item of the main menu, chosen as a person chooses it: only while the main window and
    // the item are enabled.
    bool choose(const char *key) {
        QAction *a = w->menuItem(QString::fromLatin1(key));
        if (!a || !w->isEnabled() || !a->isEnabled())
            return false;
        a->trigger();
        return true;
    }
    template <class W> W *open(const char *className) {
        return qobject_cast<W *>(WindowRegistry::instance().find(QString::fromLatin1(className)));
    }
};

} // namespace

class MainWindowSideBySide : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { test::dropModalWatches(); }

    // 操作员管理 open, then 进货单: closing 操作员管理 leaves the main window to the list.
    void theMainWindowComesBackWithItsLastHolder() {
        Fixture f;
        QVERIFY(f.choose("M11"));
        QPointer<QWidget> operators = f.open<QWidget>("Tfropcrl");
        QVERIFY(operators && operators->isVisible());
        QVERIFY(f.choose("M41"));
        QPointer<DomesticListWindow> purchases = f.open<DomesticListWindow>("Tfrinlist");
        QVERIFY(purchases && purchases->isVisible());
        QVERIFY(!f.w->isEnabled());
        operators->close();
        QTRY_VERIFY(!operators);
        QVERIFY(!f.w->isEnabled());
        QVERIFY(!f.choose("M12"));
        purchases->quit->trigger();
        QTRY_VERIFY(!purchases);
        QVERIFY(f.w->isEnabled());
    }

    // A 进货单 list and a 销售单 list open at once: each lists its own kind, and 明细单 opens the
    // document shown, without a word about another user.
    void eachListListsItsOwnKind() {
        Fixture f;
        Connection &c = f.conn();
        Session s = session();
        const QString purchase = createNewDocument(c, DocKind::Purchase, s, QDate::currentDate()).number;
        const QString sale = createNewDocument(c, DocKind::Sales, s, QDate::currentDate()).number;
        QVERIFY(f.choose("M41"));
        DomesticListWindow *purchases = f.open<DomesticListWindow>("Tfrinlist");
        QVERIFY(purchases);
        // the second list, as the main window runs its menu item
        f.w->runMenu(S("M44"));
        DomesticListWindow *sales = f.open<DomesticListWindow>("Tfroutlist");
        QVERIFY(sales);
        QCOMPARE(test::listedNumbers(purchases->dataset()), QStringList{purchase});
        QCOMPARE(test::listedNumbers(sales->dataset()), QStringList{sale});
        purchases->activateWindow();
        purchases->detail->trigger();
        QPointer<DomesticEditor> e = f.open<DomesticEditor>("Tfrindetail");
        QVERIFY(e);
        QCOMPARE(e->docNo(), purchase);
        QVERIFY2(f.prompts.messages.isEmpty(), qPrintable(f.prompts.messages.join('|')));
        QVERIFY2(test::g_errors.isEmpty(), qPrintable(test::g_errors.join('|')));
        QCOMPARE(test::listedNumbers(sales->dataset()), QStringList{sale});
        e->quitClick();
        QTRY_VERIFY(!e);
    }

    // A 销售单 list's 新开单, then a 进货单 list's 明细单: each editor holds the document its own list
    // handed it, and the new sale's 作废 still gives its number back, though the purchase list
    // opened a stored document since.
    void eachEditorKeepsTheDocumentItsListChose() {
        Fixture f;
        Connection &c = f.conn();
        Session s = session();
        const QString purchase = createNewDocument(c, DocKind::Purchase, s, QDate::currentDate()).number;
        QVERIFY(f.choose("M44"));
        QPointer<DomesticListWindow> sales = f.open<DomesticListWindow>("Tfroutlist");
        QVERIFY(sales);
        QTest::mouseClick(sales->ToolBar1->widgetForAction(sales->ToolButton5), Qt::LeftButton);
        QPointer<DomesticEditor> sale = f.open<DomesticEditor>("Tfroutdetail");
        QVERIFY(sale);
        const QString saleNo = sale->docNo();
        QVERIFY(!saleNo.isEmpty());
        // the second list, as the main window runs its menu item
        f.w->runMenu(S("M41"));
        QPointer<DomesticListWindow> purchases = f.open<DomesticListWindow>("Tfrinlist");
        QVERIFY(purchases);
        purchases->activateWindow();
        QTest::mouseClick(purchases->ToolBar1->widgetForAction(purchases->detail), Qt::LeftButton);
        QPointer<DomesticEditor> bought = f.open<DomesticEditor>("Tfrindetail");
        QVERIFY(bought);
        QCOMPARE(bought->docNo(), purchase);
        QCOMPARE(bought->Edit1->text(), purchase);
        QCOMPARE(sale->docNo(), saleNo);
        QCOMPARE(sale->Edit1->text(), saleNo);
        saveShot(sale, "sale_beside_purchase");
        saveShot(bought, "purchase_beside_sale");

        sale->activateWindow();
        QTest::mouseClick(sale->ToolBar1->widgetForAction(sale->ToolButton6), Qt::LeftButton); // 作废
        QTRY_VERIFY(!sale);
        QCOMPARE(c.scalar(S("select count(*) from outlist where intno = :p"), {{S("p"), saleNo}}).toInt(), 0);
        // the number went back: the list's next 新开单 takes it again
        QTRY_VERIFY(sales->isEnabled());
        QTest::mouseClick(sales->ToolBar1->widgetForAction(sales->ToolButton5), Qt::LeftButton);
        sale = f.open<DomesticEditor>("Tfroutdetail");
        QVERIFY(sale);
        QCOMPARE(sale->docNo(), saleNo);
        QCOMPARE(bought->docNo(), purchase);
        QVERIFY2(f.prompts.messages.isEmpty(), qPrintable(f.prompts.messages.join('|')));
        QVERIFY2(test::g_errors.isEmpty(), qPrintable(test::g_errors.join('|')));
        sale->quitClick();
        bought->quitClick();
        QTRY_VERIFY(!sale && !bought);
    }

    // 更换操作员 with a 销售单 list open is refused, whatever datasets are open; after the list is
    // left, the next operator (no 销售单 view right, 数据维护 closed) keeps no window of 数据整理.
    void changeOfOperatorAsksTheOpenWindows() {
        Fixture f;
        f.addOperator(S("402"));
        f.menuRight(S("402"), S("M8"), false);
        f.menuRight(S("402"), S("M81"), false);
        f.tableRight(S("402"), S("outlist"), false);
        QVERIFY(f.choose("M81"));
        QPointer<Tfrpack> pack = f.open<Tfrpack>("Tfrpack");
        if (!pack)
            for (QWidget *t : QApplication::topLevelWidgets())
                if (auto *p = qobject_cast<Tfrpack *>(t); p && p->isVisible())
                    pack = p;
        QVERIFY(pack && pack->isVisible());
        QVERIFY(f.choose("M44"));
        QPointer<DomesticListWindow> sales = f.open<DomesticListWindow>("Tfroutlist");
        QVERIFY(sales);
        f.number = S("402");
        f.w->M12Click();
        QCOMPARE(f.prompts.messages, QStringList{S("还有程序未退出,请先退出所有程序后再交换操作员!")});
        QCOMPARE(session().OperatorNo, kAdministratorNo);
        QVERIFY(sales);
        sales->quit->trigger();
        QTRY_VERIFY(!sales);
        f.prompts.messages.clear();
        QVERIFY(f.choose("M12"));
        QCOMPARE(session().OperatorNo, S("402"));
        QTRY_VERIFY(!pack || !pack->isVisible());
        QVERIFY(f.w->isEnabled());
        QVERIFY(!f.choose("M81"));
        // nor does he open a 销售单 list anew
        f.choose("M44");
        QVERIFY(!f.open<DomesticListWindow>("Tfroutlist"));
    }

    // The purge of 数据整理 asks the right at the write: an operator whose menus close it purges
    // nothing, whatever window started it.
    void thePurgeAsksTheRightAtTheWrite() {
        test::TestHome home;
        Connection &c = home.dm().ADOCon;
        test::RecordingPrompts prompts;
        test::RecordingBoxes boxes;
        test::beginRecording(prompts, boxes);
        test::adminExec(c, S("insert into opcrl (bh, xm, pw, rh) values ('402', 'x', :p, '')"),
                        {{S("p"), hashPassword(S("402"))}});
        test::adminExec(c, S("insert into configo (bh, intno, name, szbj) values ('402', 'M81', 'M81', :f)"),
                        {{S("f"), false}});
        test::adminExec(c, S("insert into employee (intno, id, name) values ('', '', 'blank')"));
        session().OperatorNo = S("402");
        bool refused = false;
        try {
            purgeBlankRows(c);
        } catch (const Refusal &) {
            refused = true;
        }
        QVERIFY(refused);
        QCOMPARE(c.scalar(S("select count(*) from employee where intno = ''")).toInt(), 1);
        session().OperatorNo = kAdministratorNo;
        purgeBlankRows(c);
        QCOMPARE(c.scalar(S("select count(*) from employee where intno = ''")).toInt(), 0);
        test::endRecording();
    }
};

QTEST_MAIN(MainWindowSideBySide)
#include "test_mainwindow_sidebyside.moc"
