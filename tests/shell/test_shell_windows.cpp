/*
 * Drives the shell's windows through Qt Test, running under the program's own Application. Most
 * tests cover the error window: an exception raised in the event loop is given a kind caption,
 * written to the apperror table and shown modally. The rest cover the date picker and its hook on
 * line edits, the masked input boxes, the operator password check and the window registry. Each
 * error test opens a fresh TestHome and arms onModal with a callback that reads the modal window
 * and clicks a button to dismiss it. It then raises the error, either by a real mouse click or
 * through raiseInEventLoop, and checks both what was shown and the row logged. initTestCase
 * installs the error window before any of this.
 */
#include "data/dm.h"
#include "data/errors.h"
#include "data/dberror.h"
#include "shell/errorkinds.h"
#include "shell/dateformat.h"
#include "shell/session.h"
#include "shell/ui/MyErrorMessage.h"
#include "shell/ui/application.h"
#include "shell/ui/inputbox.h"
#include "shell/ui/pickdate.h"
#include "shell/ui/prompts.h"
#include "support/testhome.h"

#include <QAbstractItemModel>
#include <QCalendarWidget>
#include <QElapsedTimer>
#include <QFileSystemModel>
#include <QTemporaryDir>
#include <QDir>
#include <QLabel>
#include <QMainWindow>
#include <QStyledItemDelegate>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>
#include "support/modal.h"

#include <functional>

using namespace mx;

namespace {

using test::onModal;


// Runs f inside the event loop, so what it throws reaches the application's notify().
void raiseInEventLoop(QObject *context, std::function<void()> f) {
    // Queued, so the lambda runs later from the event queue. A direct call would throw out through
    // this function rather than through the application's notify().
    QMetaObject::invokeMethod(
        context, [f] { f(); }, Qt::QueuedConnection);
    // The first pass delivers the queued call; the thrown exception then opens the error window,
    // which the armed onModal callback dismisses.
    QCoreApplication::processEvents();
    // A second pass gives events posted during the first one a chance to run before the caller
    // checks the results.
    QCoreApplication::processEvents();
}

// Counts the rows of the error log. Tests expect 0 after an error that must not be logged.
int logRows(Connection &c) {
    return c.scalar(QStringLiteral("select count(*) from apperror")).toInt();
}

} // namespace

// The slots run in declaration order. errorWindow() is fetched by every error test, and the
// comment in errorWithoutActiveWindowHasNoCaption relies on the window left by the test before, so
// the tests share one window. Each test therefore dismisses it with Button1 before it ends.
class ShellWindows : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the other slots. Every error test depends on the window it installs
    // catching exceptions from the event loop.
    void initTestCase() { QVERIFY(installErrorWindow()); }

    // ------------------------------------------------------------ error window
    void errorInAHandlerIsNamedLoggedAndShown() {
        // The single-row checks below rely on this test's own home starting with an empty apperror
        // table.
        test::TestHome home;
        Connection &c = home.dm().ADOCon;
        TFrm_ErrorMessage *w = errorWindow();

        QWidget window;
        // The active window's title is what the log stores in the titl column.
        window.setWindowTitle(QStringLiteral("销售单"));
        auto *button = new QPushButton(QStringLiteral("刷新"), &window);
        // The throw happens inside the clicked signal, that is, while the mouse event is being
        // delivered through notify().
        connect(button, &QPushButton::clicked, [] { throw DivByZero(QStringLiteral("Division by zero")); });
        window.show();
        window.activateWindow();
        // Activation matters because the caption is taken from the active window. Without it, titl
        // would be logged as 无标题, as in the next test.
        QVERIFY(QTest::qWaitForWindowActive(&window));

        QString shownKind;
        int gridRows = -1;
        // The callback runs while the error window is modal, before mouseClick returns. Values are
        // copied out and compared afterwards, because a failing QCOMPARE inside the lambda only
        // returns from the lambda.
        onModal([&](QWidget *m) {
            QCOMPARE(m, static_cast<QWidget *>(w));
            shownKind = w->Label1->text();
            // The grid lists the log, so it holds exactly one row after one error.
            gridRows = w->DBGrid1->model()->rowCount();
            QCOMPARE(w->Mess->text(), QStringLiteral("Division by zero"));
            // The name is the class of the object the event was delivered to, here the button.
            QCOMPARE(w->Name->text(), QStringLiteral("QPushButton"));
            w->Button1->click(); // 返回
        });
        QTest::mouseClick(button, Qt::LeftButton);

        // DivByZero maps to this kind caption.
        QCOMPARE(shownKind, QStringLiteral("整数除0溢出"));
        QCOMPARE(gridRows, 1);
        QVERIFY(!w->isVisible());
        // The window's log dataset is closed again once the window is dismissed.
        QVERIFY(!home.dm().ATapperror->isActive()); // closed on the way out
        // Read straight through the connection, independent of the window's dataset.
        QSqlQuery q = c.exec(QStringLiteral("select capt, titl, name, mess from apperror"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("整数除0溢出"));
        QCOMPARE(q.value(1).toString(), QStringLiteral("销售单"));
        QCOMPARE(q.value(2).toString(), QStringLiteral("QPushButton"));
        QCOMPARE(q.value(3).toString(), QStringLiteral("Division by zero"));
        QVERIFY(!q.next());
    }

    // With no active window, the caption is logged as 无标题. The receiver named is the plain QObject
    // the queued call targeted.
    void errorWithoutActiveWindowHasNoCaption() {
        test::TestHome home;
        home.dm();
        TFrm_ErrorMessage *w = errorWindow();
        // the error window of the test before was hidden last and may still be reported active
        QVERIFY(!QApplication::activeWindow() || !QApplication::activeWindow()->isVisible());
        // The queued call is sent to this object, so its class name, QObject, is what the log
        // records.
        QObject context;
        onModal([&](QWidget *) { w->Button1->click(); });
        raiseInEventLoop(&context, [] {
            throw ConvertError(QStringLiteral("'abc' is not a valid floating point value"));
        });
        QSqlQuery q = home.dm().ADOCon.exec(QStringLiteral("select capt, titl, name from apperror"));
        QVERIFY(q.next());
        // ConvertError maps to this kind caption.
        QCOMPARE(q.value(0).toString(), QStringLiteral("输入的数据类型错误"));
        QCOMPARE(q.value(1).toString(), QStringLiteral("无标题"));
        QCOMPARE(q.value(2).toString(), QStringLiteral("QObject"));
    }

    // An engine's error reaches the operator as Chinese text: in the window's box and in its grid;
    // the engine's words and the statement are kept in the log row only.
    void engineErrorShowsOnlyTheOperatorsText() {
        test::TestHome home;
        Connection &c = home.dm().ADOCon;
        TFrm_ErrorMessage *w = errorWindow();
        QWidget window;
        window.setWindowTitle(QStringLiteral("销售明细单"));
        auto *button = new QPushButton(QStringLiteral("过帐"), &window);
        // what a full disk answers to a commit, on this engine
        const bool pg = c.isPostgres();
        const QString code = pg ? QStringLiteral("53100") : QStringLiteral("13");
        const QString engineWords = pg ? QStringLiteral("could not extend file \"base/1/2\": No space left on device")
                                       : QStringLiteral("database or disk is full");
        // The location the shown text must name: host:port on PostgreSQL, or the home's works
        // folder on the file engine. Native separators are used so it matches the displayed path
        // on Windows.
        const QString where = pg ? QStringLiteral("%1:%2").arg(c.settings().host).arg(c.settings().port)
                                 : QDir::toNativeSeparators(home.folder() + QStringLiteral("/works"));
        // c is captured by reference. That is valid because window, and with it the button, is
        // declared after home and is destroyed first.
        connect(button, &QPushButton::clicked, [&c, code, engineWords] {
            // The statement and the operation travel with the error, so the log row can keep them
            // while the shown text leaves them out.
            throw engineError(c.settings(), code, engineWords, QStringLiteral("update outdetail set pass = :p1"),
                              QStringLiteral("commit"));
        });
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QString shown, inGrid;
        onModal([&](QWidget *) {
            shown = w->Mess->text();
            // Column 4 of the last grid row holds the message. Its text is read through the
            // delegate, the way the grid draws it, rather than as raw model data.
            const QModelIndex last = w->DBGrid1->model()->index(w->DBGrid1->model()->rowCount() - 1, 4);
            if (auto *d = qobject_cast<QStyledItemDelegate *>(w->DBGrid1->itemDelegateForIndex(last)))
                inGrid = d->displayText(last.data(), QLocale());
            // The screenshot goes to the temp folder for visual inspection only; no check depends
            // on it.
            QPixmap shot = w->grab();
            shot.save(QDir::temp().filePath(QStringLiteral("mx_error_window.png")));
            w->Button1->click();
        });
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY2(shown.contains(QStringLiteral("磁盘已满")), qPrintable(shown));
        QVERIFY2(shown.contains(where), qPrintable(shown));
        // The engine's English words and the SQL statement must not appear in the shown text.
        QVERIFY2(!shown.contains(QStringLiteral("database")) && !shown.contains(QStringLiteral("update")) &&
                     !shown.contains(QStringLiteral("extend")),
                 qPrintable(shown));
        // Grid and box must agree, so the grid does not reveal the engine's words either.
        QCOMPARE(inGrid, shown);
        const QString logged = c.scalar(QStringLiteral("select mess from apperror")).toString();
        // The logged message begins with the operator's text and adds the engine's words and the
        // statement after it.
        QVERIFY(logged.startsWith(shown));
        QVERIFY(logged.contains(engineWords));
        QVERIFY(logged.contains(QStringLiteral("update outdetail set pass")));
    }

    // An exception of no known kind is named in Chinese too.
    void unknownExceptionIsNamedInChinese() {
        test::TestHome home;
        home.dm();
        TFrm_ErrorMessage *w = errorWindow();
        QObject context;
        QString shown, kind;
        onModal([&](QWidget *) {
            shown = w->Mess->text();
            kind = w->Label1->text();
            w->Button1->click();
        });
        // An int is not a std::exception, so it reaches the window as an exception of no known
        // kind.
        raiseInEventLoop(&context, [] { throw 42; });
        QCOMPARE(kind, QStringLiteral("系统错误!"));
        // kUnknownException is both the shown and the logged text for such a throw.
        QCOMPARE(shown, kUnknownException);
        QVERIFY(!shown.contains(QStringLiteral("Unknown")));
        QCOMPARE(home.dm().ADOCon.scalar(QStringLiteral("select mess from apperror")).toString(), kUnknownException);
    }

    // At start the main window is shown but not yet active: an error there is logged as raised while
    // no window is active, "无标题", not under the main window's caption.
    void startErrorBeforeAnyWindowIsActiveHasNoCaption() {
        test::TestHome home;
        home.dm();
        TFrm_ErrorMessage *w = errorWindow();
        QMainWindow main;
        main.setWindowTitle(QStringLiteral("Marvix样品贸易管理(V2009)-操作员:"));
        main.show();
        // Clearing focus and setting no active window reproduce the start state: the main window
        // is visible, but activeWindow() returns null.
        if (QApplication::activeWindow())
            QApplication::activeWindow()->clearFocus();
        QApplication::setActiveWindow(nullptr);
        QString caption;
        onModal([&](QWidget *) {
            caption = w->Titl->text();
            w->Button1->click();
        });
        QObject context;
        // Only the caption is checked; the message's content does not matter here.
        raiseInEventLoop(&context, [] { throw DatabaseError(QStringLiteral("无法连接数据库服务器 1.2.3.4:5432")); });
        QCOMPARE(caption, QStringLiteral("无标题"));
    }

    // Qt's own file dialog in Chinese: its buttons and captions from Qt's translations, a folder's
    // kind as 文件夹 (a word Qt's Chinese file leaves out).
    void fileDialogWordsAreChinese() {
        // Installs translators for Qt's own strings. The next line confirms that a QFileDialog
        // string resolves to Chinese.
        installChineseQtTexts();
        QCOMPARE(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("查找范围："));
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
        QFileSystemModel model;
        const QModelIndex root = model.setRootPath(dir.path());
        // QFileSystemModel loads directories asynchronously, so QTRY_COMPARE polls until the one
        // subfolder appears.
        QTRY_COMPARE(model.rowCount(root), 1);
        // Column 2 is the model's type column, where a folder's kind is shown.
        QCOMPARE(model.index(0, 2, root).data().toString(), QStringLiteral("文件夹"));
    }

    void silentAbortIsNeitherLoggedNorShown() {
        test::TestHome home;
        home.dm();
        QObject context;
        bool shown = false;
        // A 1 ms timer samples visibility throughout the wait. A window shown and hidden again in
        // between would escape a single check made afterwards.
        auto *watch = new QTimer;
        // The OR keeps shown true once any sample has seen the window.
        connect(watch, &QTimer::timeout, [&] { shown = shown || errorWindow()->isVisible(); });
        watch->start(1);
        raiseInEventLoop(&context, [] { throw Abort(); });
        QTest::qWait(30);
        // Deleted before the lambda's captured locals leave scope, so no timeout can reach a dead
        // reference.
        delete watch;
        QVERIFY(!shown);
        QCOMPARE(logRows(home.dm().ADOCon), 0);
    }

    // A one-word notice is still as wide as its caption and the title bar's buttons.
    void shortBoxShowsItsWholeTitle() {
        const QString title = QStringLiteral("样品贸易管理系统的提示");
        int width = 0, wanted = 0;
        onModal([&](QWidget *m) {
            auto *box = qobject_cast<QMessageBox *>(m);
            QVERIFY(box);
            QFont f = box->font();
            f.setBold(true);
            // The width expected: the title measured in a bold copy of the box font, plus
            // kTitleBarButtons for the title bar's buttons.
            wanted = QFontMetrics(f).horizontalAdvance(title) + kTitleBarButtons;
            width = box->width();
            box->button(QMessageBox::Ok)->click();
        });
        // A two-character text, so any width beyond the text's own must come from the title.
        Prompts::current().message(nullptr, Prompts::Information, title, QStringLiteral("好"));
        // Guards against the callback never running. That would leave both values at 0 and let the
        // width check pass.
        QVERIFY(wanted > 0);
        QVERIFY2(width >= wanted, qPrintable(QStringLiteral("%1 < %2").arg(width).arg(wanted)));
    }

    // A Refusal is shown as a plain message box carrying its text only, and it adds no log row.
    void refusalShowsItsMessageOnly() {
        test::TestHome home;
        home.dm();
        QObject context;
        QString text;
        onModal([&](QWidget *m) {
            auto *box = qobject_cast<QMessageBox *>(m);
            QVERIFY(box);
            text = box->text();
            box->button(QMessageBox::Ok)->click();
        });
        raiseInEventLoop(&context, [] { throw Refusal(QStringLiteral("该用户无查看权限！")); });
        QCOMPARE(text, QStringLiteral("该用户无查看权限！"));
        QCOMPARE(logRows(home.dm().ADOCon), 0);
    }

    void gridConversionErrorsReachTheWindow() {
        test::TestHome home;
        home.dm();
        TFrm_ErrorMessage *w = errorWindow();
        onModal([&](QWidget *) { w->Button1->click(); });
        // reportError takes an error outside notify(). The second argument names the object
        // reported as its source.
        reportError(ConvertError(QStringLiteral("'x1' is not a valid floating point value")),
                    QStringLiteral("TDBGrid"));
        QCOMPARE(home.dm().ADOCon.scalar(QStringLiteral("select name from apperror")).toString(),
                 QStringLiteral("TDBGrid"));

        // reported without an object: the application reported it
        onModal([&](QWidget *) { w->Button1->click(); });
        // Reported without an object, the log names the source Application.
        reportError(DatabaseError(QStringLiteral("lost")));
        QCOMPARE(home.dm().ADOCon.scalar(QStringLiteral("select name from apperror where capt = :p1"),
                                         {{QStringLiteral("p1"), QStringLiteral("数据库错误")}})
                     .toString(),
                 QStringLiteral("Application"));
    }

    void clearEmptiesTheLogAndKeepsTheWindowOpen() {
        test::TestHome home;
        Connection &c = home.dm().ADOCon;
        TFrm_ErrorMessage *w = errorWindow();
        QObject context;
        onModal([&](QWidget *) { w->Button1->click(); });
        // The first error gives the log exactly one row.
        raiseInEventLoop(&context, [] { throw DatabaseError(QStringLiteral("first")); });
        QCOMPARE(logRows(c), 1);

        bool stillOpen = false;
        int rowsAfter = -1;
        onModal([&](QWidget *) {
            // On the second showing the grid holds the first error plus the one being shown.
            QCOMPARE(w->DBGrid1->model()->rowCount(), 2);
            w->Button2->click(); // 清空错误记录
            // Clearing empties the grid but leaves the window up until 返回.
            stillOpen = w->isVisible();
            rowsAfter = w->DBGrid1->model()->rowCount();
            w->Button1->click();
        });
        raiseInEventLoop(&context, [] { throw FOpenError(QStringLiteral("second")); });
        QVERIFY(stillOpen);
        QCOMPARE(rowsAfter, 0);
        // The row of the error on display is removed too, so the log ends empty.
        QCOMPARE(logRows(c), 0);
    }

    void windowStillShowsWhenTheLogCannotBeWritten() {
        test::TestHome home;
        // With the connection closed, writing the log fails, yet the window must still appear.
        home.dm().ADOCon.close();
        TFrm_ErrorMessage *w = errorWindow();
        QObject context;
        bool shown = false;
        onModal([&](QWidget *) {
            shown = true;
            QCOMPARE(w->Label1->text(), QStringLiteral("浮点计算除0"));
            QCOMPARE(w->Mess->text(), QStringLiteral("Floating point division by zero"));
            QCOMPARE(w->Titl->text(), QStringLiteral("无标题"));
            w->Button1->click();
        });
        raiseInEventLoop(&context,
                         [] { throw ZeroDivide(QStringLiteral("Floating point division by zero")); });
        QVERIFY(shown);
        // lastEntryLogged() reports whether the error just shown reached the log.
        QVERIFY(!w->lastEntryLogged());
    }

    // A database error at a moment the log cannot be written (a first start that failed) promises
    // no record of its details.
    void anErrorNotLoggedPromisesNoRecord() {
        test::TestHome home;
        Connection &c = home.dm().ADOCon;
        // Settings are copied before close so the engine error can still name its location.
        const DbSettings settings = c.settings();
        c.close();
        TFrm_ErrorMessage *w = errorWindow();
        QObject context;
        QString shown;
        onModal([&](QWidget *) {
            shown = w->Mess->text();
            w->grab().save(QDir::temp().filePath(QStringLiteral("mx_error_window_unlogged.png")));
            w->Button1->click();
        });
        raiseInEventLoop(&context, [settings] {
            throw engineError(settings, QStringLiteral("23505"), QStringLiteral("duplicate key value"),
                              QStringLiteral("create table config (ID SERIAL PRIMARY KEY)"));
        });
        QVERIFY(!w->lastEntryLogged());
        // The generic database failure text is shown instead of the engine's words.
        QVERIFY2(shown.contains(QStringLiteral("数据库操作失败")), qPrintable(shown));
        // Since nothing was logged, the text must not say the error was recorded.
        QVERIFY2(!shown.contains(QStringLiteral("已记入错误记录")), qPrintable(shown));
    }

    void closeSystemEndsTheRun() {
        test::TestHome home;
        home.dm();
        TFrm_ErrorMessage *w = errorWindow();
        bool ended = false;
        const auto keep = w->terminateApplication;
        // terminateApplication is replaced by a flag setter so that Button3 does not end the test
        // process. The original is restored after the throw.
        w->terminateApplication = [&] { ended = true; };
        QObject context;
        onModal([&](QWidget *) { w->Button3->click(); });
        // A std::runtime_error has no specific kind, so it is logged under the generic system
        // error caption.
        raiseInEventLoop(&context, [] { throw std::runtime_error("x"); });
        w->terminateApplication = keep;
        QVERIFY(ended);
        QVERIFY(!w->isVisible());
        QCOMPARE(home.dm().ADOCon.scalar(QStringLiteral("select capt from apperror")).toString(),
                 QStringLiteral("系统错误!"));
    }

    void errorWindowLayout() {
        TFrm_ErrorMessage *w = errorWindow();
        QCOMPARE(w->windowTitle(), QStringLiteral("异常信息"));
        // No close button on the title bar: the window is left only through its three buttons.
        // Maximizing stays allowed.
        QVERIFY(!(w->windowFlags() & Qt::WindowCloseButtonHint));
        QVERIFY(w->windowFlags() & Qt::WindowMaximizeButtonHint);
        QCOMPARE(w->Button1->text(), QStringLiteral("返回"));
        QCOMPARE(w->Button2->text(), QStringLiteral("清空错误记录"));
        QCOMPARE(w->Button3->text(), QStringLiteral("关闭系统"));
    }

    // ------------------------------------------------------------ date picker
    void pickerStepsClampTheDay() {
        Tfrpickdate p;
        QCOMPARE(p.windowTitle(), QStringLiteral("选择日期"));
        // Weeks start on Sunday.
        QCOMPARE(p.Calendar1->firstDayOfWeek(), Qt::Sunday);
        p.SetDate(QDate(2009, 1, 31));
        p.SpeedButton2->click(); // 下一月
        // 31 January plus one month clamps to 28 February, since 2009 is not a leap year.
        QCOMPARE(p.GetDate(), QDate(2009, 2, 28));
        QCOMPARE(p.TitleLabel->text(), QStringLiteral("2009,2,28"));
        p.SpeedButton1->click(); // 上一月: the day stays cut
        // Going back keeps 28 rather than restoring 31, because only the clamped date is kept.
        QCOMPARE(p.GetDate(), QDate(2009, 1, 28));

        p.SetDate(QDate(2008, 2, 29));
        p.NextMonthBtn->click(); // 下一年
        // 29 February 2008 plus one year clamps to 28 February 2009. The buttons named
        // PrevMonthBtn and NextMonthBtn step by years.
        QCOMPARE(p.GetDate(), QDate(2009, 2, 28));
        p.PrevMonthBtn->click(); // 上一年
        // A year back stays on the 28th, although 2008 has a 29 February.
        QCOMPARE(p.GetDate(), QDate(2008, 2, 28));
        QCOMPARE(p.TitleLabel->text(), QStringLiteral("2008,2,28"));
        QCOMPARE(p.PrevMonthBtn->toolTip(), QStringLiteral("上一年"));
        QCOMPARE(p.NextMonthBtn->toolTip(), QStringLiteral("下一年"));
    }

    void dateFieldProtocol() {
        QLineEdit field;
        // The blank look of a masked date field. The picker treats it as no date and presets
        // today.
        field.setText(QStringLiteral("    -  -  "));
        QDate preset;
        onModal([&](QWidget *m) {
            auto *p = qobject_cast<Tfrpickdate *>(m);
            QVERIFY(p);
            preset = p->GetDate();
            p->OkBtn->click();
        });
        // pickDateInto returns true on OK and writes the chosen date in dateToText's format.
        QVERIFY(pickDateInto(&field));
        QCOMPARE(preset, QDate::currentDate());
        QCOMPARE(field.text(), dateToText(QDate::currentDate()));

        field.setText(QStringLiteral("2009-03-05"));
        onModal([&](QWidget *m) {
            auto *p = qobject_cast<Tfrpickdate *>(m);
            preset = p->GetDate();
            // One month back from the preset 2009-03-05.
            p->SpeedButton1->click();
            p->OkBtn->click();
        });
        QVERIFY(pickDateInto(&field));
        QCOMPARE(preset, QDate(2009, 3, 5));
        QCOMPARE(field.text(), QStringLiteral("2009-02-05"));

        // 取消 leaves the field alone
        onModal([&](QWidget *m) {
            auto *p = qobject_cast<Tfrpickdate *>(m);
            p->SpeedButton2->click();
            p->CancelBtn->click();
        });
        // Cancel returns false, and the month step made before it is discarded.
        QVERIFY(!pickDateInto(&field));
        QCOMPARE(field.text(), QStringLiteral("2009-02-05"));

        // the same on a double click of a masked date field; a read-only one does not open the picker
        QLineEdit masked;
        masked.setInputMask(QStringLiteral("9999-00-09;_"));
        // attachDatePicker makes a double click on the field open the picker, presetting its date
        // the same way.
        attachDatePicker(&masked);
        masked.show();
        onModal([&](QWidget *m) {
            auto *p = qobject_cast<Tfrpickdate *>(m);
            preset = p->GetDate();
            p->OkBtn->click();
        });
        QTest::mouseDClick(&masked, Qt::LeftButton);
        QCOMPARE(preset, QDate::currentDate());
        QCOMPARE(masked.text(), dateToText(QDate::currentDate()));

        masked.setText(QStringLiteral("2009-03-05"));
        masked.setReadOnly(true);
        bool opened = false;
        QTimer guard; // closes a picker that should not have opened
        // If the picker shows despite read-only, it is closed here so the test does not hang in
        // its modal loop, and the fact is recorded.
        connect(&guard, &QTimer::timeout, [&] {
            if (frpickdate()->isVisible()) {
                opened = true;
                frpickdate()->OkBtn->click();
            }
        });
        // Polls every 5 ms for the next 30 ms of waiting.
        guard.start(5);
        QTest::mouseDClick(&masked, Qt::LeftButton);
        QTest::qWait(30);
        QVERIFY(!opened);
        QCOMPARE(masked.text(), QStringLiteral("2009-03-05"));
    }

    // ------------------------------------------------------------ masked input
    void inputBoxMasksAndReturns() {
        QString shown;
        int maxLength = 0;
        QString caption, prompt;
        onModal([&](QWidget *m) {
            caption = m->windowTitle();
            prompt = m->findChild<QLabel *>(QStringLiteral("Prompt"))->text();
            auto *edit = m->findChild<QLineEdit *>(QStringLiteral("Edit"));
            maxLength = edit->maxLength();
            // Typed as key events. The display shows asterisks, while the dialog still returns the
            // real text.
            QTest::keyClicks(edit, QStringLiteral("s3cret"));
            shown = edit->displayText();
            m->findChild<QPushButton *>(QStringLiteral("OkButton"))->click();
        });
        // InputBoxps returns the typed text on OK.
        QCOMPARE(InputBoxps(kPasswordCaption, kPasswordPrompt, QString()), QStringLiteral("s3cret"));
        QCOMPARE(shown, QStringLiteral("******"));
        QCOMPARE(maxLength, 255);
        QCOMPARE(caption, QStringLiteral("提示信息"));
        // The prompt keeps the trailing spaces it is given.
        QCOMPARE(prompt, QStringLiteral("请输入操作员密码:          "));

        onModal([&](QWidget *m) {
            QTest::keyClicks(m->findChild<QLineEdit *>(QStringLiteral("Edit")), QStringLiteral("typed"));
            m->findChild<QPushButton *>(QStringLiteral("CancelButton"))->click();
        });
        // On cancel, the default is returned and the typed text is discarded.
        QCOMPARE(InputBoxps(QStringLiteral("c"), QStringLiteral("p"), QStringLiteral("def")),
                 QStringLiteral("def"));

        // InputQueryps presets the value, all selected, and leaves it unchanged on 取消
        QString value = QStringLiteral("old");
        QString preset;
        onModal([&](QWidget *m) {
            auto *edit = m->findChild<QLineEdit *>(QStringLiteral("Edit"));
            preset = edit->text();
            QVERIFY(edit->hasSelectedText());
            // Escape works as cancel.
            QTest::keyClick(edit, Qt::Key_Escape);
        });
        // InputQueryps returns false on cancel, leaving value untouched.
        QVERIFY(!InputQueryps(QStringLiteral("c"), QStringLiteral("p"), value));
        QCOMPARE(preset, QStringLiteral("old"));
        QCOMPARE(value, QStringLiteral("old"));
    }

    void passwordReEntry() {
        test::TestHome home;
        home.dm();
        // Runs as the administrator, whose password the check compares against.
        session().OperatorNo = kAdministratorNo;
        const struct {
            QString typed;
            bool ok;
        } cases[] = {{QStringLiteral(" 473 "), true}, {QStringLiteral("474"), false}, {QString(), false}};
        for (const auto &k : cases) {
            QString warning;
            onModal([&](QWidget *m) {
                QWidget *input = m;
                QTest::keyClicks(input->findChild<QLineEdit *>(QStringLiteral("Edit")), k.typed);
                // For a refused entry, the warning box appears after OK with the input dialog as
                // its parent. A nested onModal, armed on that parent, answers it.
                if (!k.ok)
                    onModal(
                        [&](QWidget *box) {
                            warning = qobject_cast<QMessageBox *>(box)->text();
                            qobject_cast<QMessageBox *>(box)->button(QMessageBox::Ok)->click();
                        },
                        input);
                input->findChild<QPushButton *>(QStringLiteral("OkButton"))->click();
            });
            QCOMPARE(askOperatorPassword(nullptr, kPasswordPromptDelete, kPasswordWrongShort), k.ok);
            QCOMPARE(warning, k.ok ? QString() : QStringLiteral("输入操作员密码错误！"));
        }
        // Resets the session so later tests do not run as administrator.
        session().reset();
    }

    // ------------------------------------------------------------ registry with real windows
    void registryFollowsRealWindows() {
        WindowRegistry &r = WindowRegistry::instance();
        auto *list = new QWidget;
        // Tracked under a mixed-case name and found as TFRBJLIST, so the lookup ignores case.
        r.track(list, QStringLiteral("Tfrbjlist"));
        list->show();
        QVERIFY(r.isOpen(QStringLiteral("TFRBJLIST")));
        list->close();
        // A closed (hidden) window counts as not open. Shown again, it counts as open; deleted, it
        // is gone.
        QVERIFY(!r.isOpen(QStringLiteral("Tfrbjlist")));
        list->show();
        QVERIFY(r.isOpen(QStringLiteral("Tfrbjlist")));
        delete list;
        QVERIFY(!r.isOpen(QStringLiteral("Tfrbjlist")));
    }
};

int main(int argc, char **argv) {
    // Application instead of QTEST_MAIN, so the slots run under the application's notify(), which
    // turns exceptions into the error window.
    Application app(argc, argv);
    ShellWindows t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_shell_windows.moc"
