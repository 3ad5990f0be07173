/*
 * Qt Test cases drive the backup-and-restore window, the data-tidying window and the error route
 * of the main window's prompts, each against a temporary program home. A case opens the home's
 * data module, answers the window's questions through a Script or through lambdas that record each
 * question, and then checks texts, files and row counts. Windows are created on the heap and
 * watched by a QPointer, so a case can wait until a window has closed and freed itself. The error
 * case installs a recording hook and clears it again before comparing.
 */
#include "periodfixture.h"

#include "admin/backup.h"
#include "admin/ui/copydir.h"
#include "admin/ui/maintenance.h"
#include "admin/ui/pack.h"
#include "data/errors.h"
#include "data/dm.h"
#include "support/testhome.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>

using namespace mx;
using namespace mx::test;

namespace {

// The window's message boxes answered by a script.
void script(Tfrcopydir *w, Script &s) { w->prompts = s.prompts(); }

// Saves what the window shows when MARVIX_SCREENSHOTS names a folder.
void screenshot(QWidget *w, const QString &name) {
    const QString dir = qEnvironmentVariable("MARVIX_SCREENSHOTS");
    // With no folder named, screenshots are skipped entirely and nothing is created.
    if (dir.isEmpty())
        return;
    // mkpath also makes missing parents; for example, MARVIX_SCREENSHOTS=/tmp/shots with name
    // frcopydir saves /tmp/shots/frcopydir.png.
    QDir().mkpath(dir);
    w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace

class PeriodWindows : public QObject {
    Q_OBJECT
private slots:
    void copydirShowsTheBakFolder();
    void copydirBacksUpAndRestores();
    void copydirCancelChangesNothing();
    void packPurgesAndAsksWhenOthersAreOpen();
    void periodFailureReachesTheErrorWindowByItsKind();
};

namespace {
// Shared between recordReported and the test, which clears it first so earlier runs leave no
// entries.
QStringList g_reported;
void recordReported(const std::exception &e, const QString &sender) {
    // The casts are tried in order, and an exception matching neither is recorded as "other", so a
    // lost type shows up as a mismatch in the final comparison.
    const char *kind = dynamic_cast<const FOpenError *>(&e)      ? "FOpenError"
                       : dynamic_cast<const DatabaseError *>(&e) ? "DatabaseError"
                                                                  : "other";
    g_reported << sender + QLatin1Char(' ') + QString::fromLatin1(kind);
}
} // namespace

// The menu's month end and year end hand a failure to the error window as it was raised: a file
// that cannot be opened is named so, not "数据库错误".
void PeriodWindows::periodFailureReachesTheErrorWindowByItsKind() {
    g_reported.clear();
    // The hook must be in place before p.failed runs and cleared afterwards, so later cases do not
    // report into g_reported.
    setErrorHook(&recordReported);
    QWidget main;
    const OperatorPrompts p = widgetPrompts(&main);
    QVERIFY(p.failed);
    p.failed(FOpenError(QStringLiteral("works/mxdb.db")));
    p.failed(DatabaseError(QStringLiteral("no such table: nextno")));
    setErrorHook(nullptr);
    // The "Tfrmain" sender comes from the prompts built for main, not from the exceptions.
    QCOMPARE(g_reported, (QStringList{QStringLiteral("Tfrmain FOpenError"), QStringLiteral("Tfrmain DatabaseError")}));
}

void PeriodWindows::copydirShowsTheBakFolder() {
    TestHome home;
    home.dm();
    auto *w = new Tfrcopydir;
    // The QPointer turns null once the window is deleted, which is how closing and freeing are
    // detected.
    QPointer<Tfrcopydir> guard(w);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QCOMPARE(w->windowTitle(), QStringLiteral("数据备份恢复-请慎重选择!"));
    const QString bak = home.folder() + QStringLiteral("/BAK");
    QVERIFY(QDir(bak).exists());
    QCOMPARE(w->Edit1->text(), QDir::toNativeSeparators(bak));
    QVERIFY(w->Edit1->isReadOnly());
    QCOMPARE(w->Button1->text(), QStringLiteral("开始备份"));
    QCOMPARE(w->Button2->text(), QStringLiteral("开始恢复"));
    QCOMPARE(w->Button4->text(), QStringLiteral("取消"));
    QCOMPARE(w->StatusBar1->text(), QStringLiteral("将数据复制到备份位置或从备份位置复制到工作位置。"));
    screenshot(w, QStringLiteral("frcopydir"));
    // moving in the folder list (keyboard or mouse) changes the chosen folder
    QTest::keyClick(w->DirectoryListBox1, Qt::Key_Up); // "BAK" is the first folder under the program folder
    // After one step up, the chosen folder is the program folder itself, shown with native
    // separators.
    QCOMPARE(w->Edit1->text(), QDir::toNativeSeparators(home.folder()));
    QCOMPARE(w->folder(), home.folder());
    w->Button4->click();
    // Deletion is deferred to the event loop, so QTRY_VERIFY keeps processing events until the
    // pointer clears.
    QTRY_VERIFY(guard.isNull()); // closed and freed
}

void PeriodWindows::copydirBacksUpAndRestores() {
    TestHome home;
    Tfrdm &dm = home.dm();
    fillPeriodFixture(dm.ADOCon);
    const QString bak = home.folder() + QStringLiteral("/BAK");
    const QString copy = bak + QLatin1Char('/') + backupFileName(dm.ADOCon.settings());
    QWidget owner;
    // The owner starts disabled; the check after closing shows the backup window enables it again.
    owner.setEnabled(false);

    auto *w = new Tfrcopydir(&owner);
    QPointer<Tfrcopydir> guard(w);
    Script s;
    script(w, s);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    w->Button1Click();
    // The expected order is: the path is announced first, then the confirmation, then completion.
    QCOMPARE(s.log, QStringList({QStringLiteral("inform:你选择的数据备份位置是:") + QDir::toNativeSeparators(copy),
                                 QStringLiteral("confirm:是否进行备份数据?"), QStringLiteral("inform:数据备份完毕！ ")}));
    QVERIFY(QFile::exists(copy));
    QVERIFY(dm.ATcompany->isActive());
    QTRY_VERIFY(guard.isNull());
    QVERIFY(owner.isEnabled());

    // Customers are emptied so the restore's effect can be measured: the count returns to 1 from
    // the copy.
    dm.ADOCon.exec(QStringLiteral("delete from customer"));
    w = new Tfrcopydir(&owner);
    // The guard is repointed at the new window so the next close can be awaited.
    guard = w;
    Script r;
    script(w, r);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    w->Button2Click();
    // on the server the question says that every PC's data is replaced
    const QString ask = dm.ADOCon.isPostgres()
                            ? QStringLiteral("恢复将替换数据库服务器上的全部数据,所有电脑看到的都将是所选备份中的数据。\n请先关闭其他所有电脑上的本系统,它们打开的窗口仍是原来的数据。\n其他电脑都已关闭,是否进行数据恢复?")
                            : QStringLiteral("是否进行数据恢复?");
    QCOMPARE(r.log, QStringList({QStringLiteral("inform:你选择的数据备份位置是:") + QDir::toNativeSeparators(copy),
                                 QStringLiteral("confirm:") + ask, QStringLiteral("inform:数据恢复完毕！ ")}));
    QCOMPARE(dm.ADOCon.scalar(QStringLiteral("select count(*) from customer")).toInt(), 1);
    QVERIFY(dm.ATcompany->isActive());
    QTRY_VERIFY(guard.isNull());

    // a folder without a copy: the failure message, and the working database stays
    dm.ADOCon.exec(QStringLiteral("delete from customer"));
    w = new Tfrcopydir(&owner);
    guard = w;
    Script f;
    script(w, f);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    // The works folder holds no backup copy, so the restore must fail.
    w->setFolder(home.folder() + QStringLiteral("/works"));
    w->Button2Click();
    // the cause first, the failure message after it
    QVERIFY2(f.log.last().endsWith(QStringLiteral("\n恢复失败,请检查本系统的数据备份是否存在！ ")), qPrintable(f.log.last()));
    QVERIFY2(!f.log.last().startsWith(QStringLiteral("inform:恢复失败")), qPrintable(f.log.last()));
    // A count still at 0 shows the working database was not replaced by anything.
    QCOMPARE(dm.ADOCon.scalar(QStringLiteral("select count(*) from customer")).toInt(), 0);
    QVERIFY(dm.ATcompany->isActive());
    QTRY_VERIFY(guard.isNull());
}

void PeriodWindows::copydirCancelChangesNothing() {
    TestHome home;
    Tfrdm &dm = home.dm();
    fillPeriodFixture(dm.ADOCon);
    const QStringList before = snapshot(dm.ADOCon);
    for (bool restore : {false, true}) {
        auto *w = new Tfrcopydir;
        QPointer<Tfrcopydir> guard(w);
        Script s;
        // answer false makes every confirmation return no.
        s.answer = false;
        script(w, s);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        // The loop tries backup first, then restore, each refused at its confirmation.
        restore ? w->Button2Click() : w->Button1Click();
        QVERIFY(s.log.last().startsWith(QStringLiteral("confirm:")));
        QVERIFY(!guard.isNull() && w->isVisible()); // Cancel leaves the window open
        w->close();
    }
    // An empty BAK folder proves the refused backup wrote no file.
    QVERIFY(QDir(home.folder() + QStringLiteral("/BAK")).entryList(QDir::Files).isEmpty());
    QCOMPARE(snapshot(dm.ADOCon), before);
}

void PeriodWindows::packPurgesAndAsksWhenOthersAreOpen() {
    TestHome home;
    Tfrdm &dm = home.dm();
    Connection &c = dm.ADOCon;
    // This row with an empty spmc is what the purge removes, taking the count from 1 to 0.
    insertRow(c, QStringLiteral("bjdetail"), {{QStringLiteral("intno"), QStringLiteral("1")}, {QStringLiteral("spmc"), QStringLiteral("")}});
    auto *w = new Tfrpack;
    QPointer<Tfrpack> guard(w);
    QStringList asked;
    bool answer = false;
    // The lambda captures by reference, so setting answer later changes the reply to the next
    // question.
    w->confirm = [&](QWidget *, const QString &q) {
        asked << q;
        return answer;
    };
    // Any failure text fails the test, with that text as the message.
    w->failure = [&](QWidget *, const QString &t) { QFAIL(qPrintable(t)); };
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QCOMPARE(w->windowTitle(), QStringLiteral("数据整理"));
    QCOMPARE(w->Label1->text(), QStringLiteral("准备数据整理……"));
    QCOMPARE(w->ToolButton1->text(), QStringLiteral("压缩整理"));
    QCOMPARE(w->ToolButton1->toolTip(), QStringLiteral("开始整理"));
    screenshot(w, QStringLiteral("frpack"));

    // a customer window still has its rows open: Cancel purges nothing
    dm.Aqcustomer->open();
    w->ToolButton1Click();
    QCOMPARE(asked, QStringList{QStringLiteral("还有程序未退出,是否整理数据?")});
    QCOMPARE(w->Label1->text(), QStringLiteral("准备数据整理……"));
    QCOMPARE(c.scalar(QStringLiteral("select count(*) from bjdetail")).toInt(), 1);

    answer = true;
    w->ToolButton1Click();
    QCOMPARE(w->Label1->text(), QStringLiteral("数据的压缩整理完毕！"));
    QCOMPARE(c.scalar(QStringLiteral("select count(*) from bjdetail")).toInt(), 0);
    QVERIFY(dm.ATcompany->isActive());

    // again, with nothing left open: no question, and it still works
    dm.Aqcustomer->close();
    asked.clear();
    w->ToolButton1Click();
    QVERIFY(asked.isEmpty());
    QCOMPARE(w->Label1->text(), QStringLiteral("数据的压缩整理完毕！"));
    QVERIFY(!guard.isNull()); // the window stays open after a run
    // ToolButton7 closes the window; the guard then clears.
    w->ToolButton7->click();
    QTRY_VERIFY(guard.isNull());
}

// QTEST_MAIN creates the application object needed for the widgets, then runs every private slot
// as a test.
QTEST_MAIN(PeriodWindows)
#include "test_periodwindows.moc"
