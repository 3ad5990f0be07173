/*
 * Qt Test suite that drives the operator-administration and options windows through their widgets
 * and slots, then checks the results by querying the test database directly. Before each test,
 * init installs a FakeDialogs that records message and confirmation texts and answers file and
 * folder choosers, routes errors to captureError, and resets the session; cleanup removes the fake
 * and resets the session again. Each test builds its own TestHome, opens Tfropcrl or Tfrconfig on
 * its data module, and sets session().OperatorNo first, because the windows act for whichever
 * operator the session holds when a button is pressed. Assertions compare the recorded messages,
 * the collected errors, widget state and `select` results. saveShot writes PNGs only when
 * MX_SCREENSHOT_DIR is set.
 */
#include "admin/options.h"
#include "admin/rights.h"
#include "admin/rightsadmin.h"
#include "admin/ui/admindialogs.h"
#include "admin/ui/config.h"
#include "admin/ui/lookuppage.h"
#include "admin/ui/opadd.h"
#include "admin/ui/opcrl.h"
#include "admin/ui/opedit.h"
#include "admin/ui/oprights.h"
#include "data/dm.h"
#include "data/errors.h"
#include "data/password.h"
#include "data/schema.h"
#include "shell/dateformat.h"
#include "shell/mainmenu.h"
#include "shell/session.h"
#include "shell/ui/commands.h"
#include "support/office.h"
#include "support/testhome.h"

#include <QDir>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QTabBar>
#include <QTimer>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTreeWidget>
#include <QMenu>
#include <QtTest>

using namespace mx;

namespace mx {
// Declared in namespace mx. menuKeysOpenTheWindows calls it before running M11 and M14 through
// CommandTable, so those keys have commands behind them.
void registerOperatorCommands();
}

namespace {

// Answers the message boxes and file dialogs of the admin windows.
struct FakeDialogs : AdminDialogs {
    // Every text passed to message or okCancel, in call order. Tests compare the whole list, so an
    // unexpected extra message fails them just as a missing one does.
    QStringList messages;
    // The answer okCancel gives. true stands for OK; deleteRulesOfTheAdministrator sets it to
    // false to play a Cancel on the delete question.
    bool ok = true;
    // What the picture/BMP choosers and the folder chooser return. An empty string plays a
    // cancelled dialog, as companyLogoIsBmpOnly and orderNotesAndOtherSettings use it.
    QString file, folder;
    // Records the text and shows nothing, so no test blocks on a modal box.
    void message(QWidget *, const QString &text) override { messages << text; }
    // The question is recorded like any message, so a confirmation counts in messages.size()
    // alongside the plain messages.
    bool okCancel(QWidget *, const QString &text, const QString &) override {
        messages << text;
        return ok;
    }
    // Both picture choosers hand back the same file, so a test sets one path whichever chooser the
    // window asks.
    QString openPicture(QWidget *) override { return file; }
    QString openBmp(QWidget *) override { return file; }
    // The two string arguments are ignored; only folder decides the result.
    QString chooseFolder(QWidget *, const QString &, const QString &) override { return folder; }
};

// captureError has no state of its own, so the collected error texts live in this global. init
// clears it, so each test counts errors from zero.
QStringList g_errors;
// Converts what() from UTF-8, so Chinese error texts compare equal to QStringLiteral values such
// as the unreadable-file message. The second argument is ignored.
void captureError(const std::exception &e, const QString &) { g_errors << QString::fromUtf8(e.what()); }

// Runs a one-value query and converts it with toInt; meant for count(*) queries, where a null
// result turns into 0.
int count(Connection &c, const QString &sql, const QVariantMap &p = {}) { return c.scalar(sql, p).toInt(); }

// Inserts the operator row straight into opcrl, bypassing the add dialog. The password goes
// through hashPassword, so verifyOperatorPassword accepts pw for it; rh is set to an empty string.
void addOperatorRow(Connection &c, const QString &no, const QString &name, const QString &pw = QStringLiteral("1")) {
    c.exec(QStringLiteral("insert into opcrl (bh, xm, pw, rh) values (:b, :x, :p, '')"),
           {{QStringLiteral("b"), no}, {QStringLiteral("x"), name}, {QStringLiteral("p"), hashPassword(pw)}});
}

// Moves the dataset's current row to the first row whose bh equals no and reports whether one was
// found. Tests wrap it in QVERIFY, so a later click never acts on a row other than the one named.
bool selectOperator(Dataset &ds, const QString &no) { return ds.locate(QStringLiteral("bh"), no); }

// Grid row of a lookup key (the pages' queries have no order).
int rowOf(Dataset &ds, const char *key) {
    // locate makes the match current and recNo reports its position; a missing key gives -1.
    // Callers pass the result to rowClicked, which takes a grid row.
    return ds.locate(QStringLiteral("intno"), QString::fromLatin1(key)) ? ds.recNo() : -1;
}

// The column name is spliced into the SQL text rather than bound, so callers pass only literal
// column names. scalar returns the first value of the config table.
QString configText(Connection &c, const char *column) {
    return c.scalar(QStringLiteral("select %1 from config").arg(QString::fromLatin1(column))).toString();
}

// Types any text, Chinese too, as key presses carrying the characters.
void typeText(QWidget *w, const QString &text) {
    // Each QChar goes out as a key event with Key_unknown and the character as its text, which a
    // QLineEdit or QPlainTextEdit inserts as typed input. A character outside the BMP would go out
    // as two surrogate halves.
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

void saveShot(QWidget *w, const char *name) {
    // Screenshots are taken only when MX_SCREENSHOT_DIR is set; otherwise this returns at once, so
    // normal runs write no files.
    const QByteArray dir = qgetenv("MX_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    // Builds the path as directory + '/' + name + ".png". grab renders the widget itself, and the
    // result of save is not checked.
    w->grab().save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + QString::fromLatin1(name) + QStringLiteral(".png"));
}

} // namespace

// One private slot per scenario. fake is a member reused across tests, so init resets it before
// each test.
class AdminWindows : public QObject {
    Q_OBJECT
    FakeDialogs fake;

private slots:
    // Qt Test runs this before every test slot. The fake is reset to ok = true with empty texts
    // before being installed, so no answer or message carries over from the previous test.
    void init() {
        fake = FakeDialogs();
        AdminDialogs::install(&fake);
        g_errors.clear();
        setErrorHook(&captureError);
        session().reset();
    }
    // Runs after each test slot. install(nullptr) brings back the real dialogs, which
    // logoDialogOffersOnlyBmp also relies on.
    void cleanup() {
        AdminDialogs::install(nullptr);
        session().reset();
    }

    // ------------------------------------------------------------ placing
    // The operator and options windows open centred on the main window, above it.
    void operatorAndOptionsWindowsCentreOnTheMainWindow() {
        // Each test builds its own TestHome; only the session, the fake and g_errors are shared
        // between tests, and init resets all three.
        test::TestHome home;
        Tfrdm &dm = home.dm();
        // The same number is treated later as the administrator's row:
        // twoOperatorListsKeepTheirOwnRows reads row 473 when kAdministratorNo is selected.
        session().OperatorNo = QStringLiteral("473");
        QWidget mainWindow;
        mainWindow.resize(700, 500);
        mainWindow.move(180, 120);
        mainWindow.show();
        QVERIFY(QTest::qWaitForWindowExposed(&mainWindow));
        // Reference point for both windows. The 4-pixel Manhattan tolerance below allows frame
        // rounding: a centre at (532, 371) against (530, 370) gives 2 + 1 = 3 and passes.
        const QPoint centre = mainWindow.frameGeometry().center();
        auto *list = new Tfropcrl(dm, &mainWindow);
        auto *options = new Tfrconfig(dm, &mainWindow);
        // The casts give the initializer list one element type, QWidget *.
        for (QWidget *w : {static_cast<QWidget *>(list), static_cast<QWidget *>(options)}) {
            w->show();
            QVERIFY(QTest::qWaitForWindowExposed(w));
            // The available geometry of the screen the window is on, without task bars.
            const QRect avail = w->screen()->availableGeometry();
            // A window that fits on the screen must either sit on the centre or lie wholly inside
            // the available area. A window larger than the screen skips this check and only has
            // its title bar tested.
            if (w->frameGeometry().width() <= avail.width() && w->frameGeometry().height() <= avail.height())
                QVERIFY2((w->frameGeometry().center() - centre).manhattanLength() <= 4 ||
                             avail.contains(w->frameGeometry()),
                         qPrintable(w->objectName()));
            // the title bar stays on the screen
            QVERIFY(avail.contains(w->frameGeometry().topLeft()));
            // The operator list alone must be centred; the options window may be shifted, provided
            // it stays inside the screen.
            if (w == list)
                QVERIFY((w->frameGeometry().center() - centre).manhattanLength() <= 4);
            // owned: the window manager keeps it above the main window
            QCOMPARE(w->windowType(), Qt::Dialog);
            // Checks the owner relation at the QWindow level, which is what the window manager
            // uses to keep the window above its parent.
            QCOMPARE(w->windowHandle()->transientParent(), mainWindow.windowHandle());
            // Both windows were created with mainWindow as parent, so Qt deletes them when
            // mainWindow goes out of scope.
            w->close();
        }
    }

    // The operator list's dialogs belong to the list they keep waiting: above it, and usable.
    void operatorDialogsStayAboveTheList() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        session().OperatorNo = QStringLiteral("473");
        QWidget mainWindow;
        mainWindow.show();
        auto *list = new Tfropcrl(dm, &mainWindow);
        list->show();
        QVERIFY(QTest::qWaitForWindowExposed(list));
        // Triggers the toolbar action rather than calling addClick, so the path a user takes is
        // tested.
        list->ToolAdd->trigger();
        // addDialog returns the dialog object whether or not it is shown;
        // nonAdministratorIsRefusedAddAndDelete checks isVisible on it after a refusal.
        QWidget *add = list->addDialog();
        QVERIFY(add->isVisible());
        // The list is disabled while its dialog is open and enabled again when the dialog closes,
        // which the check after add->close() confirms.
        QVERIFY(!list->isEnabled());
        QVERIFY(add->isEnabled());
        // The dialog's parent is the list, not the main window, so it stays over the window it
        // blocks.
        QCOMPARE(add->parentWidget(), static_cast<QWidget *>(list));
        QCOMPARE(add->windowHandle()->transientParent(), list->windowHandle());
        add->close();
        QVERIFY(list->isEnabled());
        list->close();
    }

    // ------------------------------------------------------------ operator list
    void nonAdministratorIsRefusedAddAndDelete() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        addOperatorRow(dm.ADOCon, QStringLiteral("002"), QStringLiteral("李四"));
        // Operator 002 is not the administrator, so add, delete and rights must be refused.
        session().OperatorNo = QStringLiteral("002");
        auto *list = new Tfropcrl(dm);
        list->show();
        // His own row is selected, which is what keeps the password action enabled.
        QVERIFY(selectOperator(*list->operators(), QStringLiteral("002")));
        // offered disabled, on the toolbar and in the pop-up; his own password stays his
        for (QAction *a : {list->ToolAdd, list->ToolDelete, list->ToolRights})
            QVERIFY2(!a->isEnabled(), qPrintable(a->text()));
        QVERIFY(list->ToolPassword->isEnabled());
        // In the pop-up menu only the two items with these captions may be enabled; any other item
        // must be disabled.
        for (QAction *a : list->PopupMenu1->actions())
            QCOMPARE(a->isEnabled(), a->text() == QStringLiteral("修改") || a->text() == QStringLiteral("退回"));
        saveShot(list, "operators_not_administrator");
        // trigger does nothing on a disabled QAction, so no message and no dialog follow.
        list->ToolAdd->trigger();
        QVERIFY(fake.messages.isEmpty());
        // and refused behind the buttons all the same
        list->addClick();
        list->deleteClick();
        QCOMPARE(fake.messages, (QStringList{QStringLiteral("该用户无权增加操作员！"), QStringLiteral("该用户无权删除操作员！")}));
        QVERIFY(!list->addDialog()->isVisible());
        QVERIFY(list->isEnabled());
        // Two rows: the one the home starts with plus 002.
        QCOMPARE(count(dm.ADOCon, QStringLiteral("select count(*) from opcrl")), 2);
        list->close();
    }

    void deleteRulesOfTheAdministrator() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        addOperatorRow(c, QStringLiteral("002"), QStringLiteral("李四"));
        // A menu-rights row in configo and a table-rights row in oprhto for 002, so the test can
        // show that deleting the operator removes the first and keeps the second.
        c.exec(QStringLiteral("insert into configo (bh, intno, name, szbj) values ('002', 'M44', 'x', :f)"),
               {{QStringLiteral("f"), false}});
        c.exec(QStringLiteral("insert into oprhto (opno, tablename, ctablename, r) values ('002', 'outlist', 'x', :f)"),
               {{QStringLiteral("f"), false}});
        session().OperatorNo = kAdministratorNo;
        auto *list = new Tfropcrl(dm);
        list->show();

        // The administrator's own row: the delete is refused with a single message and no
        // confirmation is asked.
        QVERIFY(selectOperator(*list->operators(), kAdministratorNo));
        list->deleteClick();
        QCOMPARE(fake.messages, QStringList{QStringLiteral("不能删除管理员用户！")});

        fake.messages.clear();
        // The next delete question is answered Cancel, so nothing may be deleted.
        fake.ok = false; // Cancel
        QVERIFY(selectOperator(*list->operators(), QStringLiteral("002")));
        list->deleteClick();
        // After the clear, only the question is recorded; the Cancel leaves opcrl and configo as
        // they were.
        QCOMPARE(fake.messages, QStringList{QStringLiteral("确实要删除该操作员吗?")});
        QCOMPARE(count(c, QStringLiteral("select count(*) from opcrl")), 2);
        QCOMPARE(count(c, QStringLiteral("select count(*) from configo")), 1);

        fake.ok = true;
        // With ok back to true, the same delete goes through; its question is added to messages
        // but is not checked here.
        list->deleteClick();
        QCOMPARE(count(c, QStringLiteral("select count(*) from opcrl where bh='002'")), 0);
        QCOMPARE(count(c, QStringLiteral("select count(*) from configo")), 0);
        QCOMPARE(count(c, QStringLiteral("select count(*) from oprhto")), 1); // table rights stay
        // The grid drops the deleted row at once: one row remains.
        QCOMPARE(list->DBGrid1->model()->rowCount(), 1);
        list->close();
    }

    void passwordOnlyForTheOwnRow() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        addOperatorRow(dm.ADOCon, QStringLiteral("002"), QStringLiteral("李四"));
        session().OperatorNo = kAdministratorNo;
        auto *list = new Tfropcrl(dm);
        list->show();
        QVERIFY(selectOperator(*list->operators(), QStringLiteral("002")));
        // Even the administrator may not change another operator's password: a message, and the
        // dialog stays hidden.
        list->passwordClick();
        QCOMPARE(fake.messages, QStringList{QStringLiteral("不能修改他人密码！")});
        QVERIFY(!list->passwordDialog()->isVisible());

        QVERIFY(selectOperator(*list->operators(), kAdministratorNo));
        list->passwordClick();
        // Still one message: on his own row the dialog opens without a new one, and it disables
        // the list until closed.
        QCOMPARE(fake.messages.size(), 1);
        QVERIFY(list->passwordDialog()->isVisible());
        QVERIFY(!list->isEnabled());
        list->passwordDialog()->close();
        QVERIFY(list->isEnabled());
        list->close();
    }

    // ------------------------------------------------------------ add dialog
    void addDialogRefusals_data() {
        // The six columns are the four edits' texts, the one expected message, and which edit the
        // refusal empties.
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("pw1");
        QTest::addColumn<QString>("pw2");
        QTest::addColumn<QString>("message");
        // "pw" means Edit3 is emptied while Edit1 keeps the number; any other value means Edit1 is
        // emptied while Edit3 keeps the password.
        QTest::addColumn<QString>("cleared"); // which edit is emptied
        QTest::newRow("passwords differ") << "005" << "王五" << "12" << "13" << "密码输入不合法!" << "pw";
        QTest::newRow("empty password") << "005" << "王五" << "" << "" << "密码输入不合法!" << "pw";
        // A number of blanks only counts as empty, as does a name of blanks in the next row.
        QTest::newRow("no number") << " " << "王五" << "12" << "12" << "编号或姓名为空,请重新输入!" << "number";
        QTest::newRow("no name") << "005" << "  " << "12" << "12" << "编号或姓名为空,请重新输入!" << "number";
        QTest::newRow("number exists") << "002" << "王五" << "12" << "12" << "该编号已存在,请重新输入编号!" << "number";
        // The number is trimmed before the duplicate check, so " 002" clashes with the existing
        // 002.
        QTest::newRow("exists once trimmed") << " 002" << "王五" << "12" << "12" << "该编号已存在,请重新输入编号!" << "number";
        // Four characters against a three-character limit.
        QTest::newRow("number too long") << "1234" << "王五" << "12" << "12" << "编号不能超过3位,请重新输入!" << "number";
    }
    void addDialogRefusals() {
        QFETCH(QString, number);
        QFETCH(QString, name);
        QFETCH(QString, pw1);
        QFETCH(QString, pw2);
        QFETCH(QString, message);
        QFETCH(QString, cleared);
        test::TestHome home;
        Tfrdm &dm = home.dm();
        addOperatorRow(dm.ADOCon, QStringLiteral("002"), QStringLiteral("李四"));
        session().OperatorNo = kAdministratorNo;
        auto *list = new Tfropcrl(dm);
        list->show();
        // Opened as administrator, so the refusals come only from the typed values.
        list->addClick();
        TFropadd *d = list->addDialog();
        QVERIFY(d->isVisible());
        QVERIFY(!list->isEnabled());
        d->Edit1->setText(number);
        d->Edit2->setText(name);
        d->Edit3->setText(pw1);
        d->Edit4->setText(pw2);
        // BitBtn1 saves and BitBtn2 cancels, as the end of this test shows.
        d->BitBtn1->click();
        QCOMPARE(fake.messages, QStringList{message});
        // A refusal leaves the dialog open so the operator can correct the entry; nothing is
        // inserted.
        QVERIFY(d->isVisible());
        QCOMPARE(count(dm.ADOCon, QStringLiteral("select count(*) from opcrl")), 2);
        if (cleared == QLatin1String("pw")) {
            QVERIFY(d->Edit3->text().isEmpty());
            QCOMPARE(d->Edit1->text(), number);
        } else {
            QVERIFY(d->Edit1->text().isEmpty());
            QCOMPARE(d->Edit3->text(), pw1);
        }
        // Cancel hides the dialog and enables the list again.
        d->BitBtn2->click();
        QVERIFY(!d->isVisible());
        QVERIFY(list->isEnabled());
        list->close();
    }

    void addedOperatorIsStoredTrimmedAndHashed() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        session().OperatorNo = kAdministratorNo;
        auto *list = new Tfropcrl(dm);
        list->show();
        list->addClick();
        TFropadd *d = list->addDialog();
        d->Edit1->setText(QStringLiteral("012"));
        // The blanks around the name are stripped before storing, as the select below shows.
        d->Edit2->setText(QStringLiteral(" 赵六 "));
        d->Edit3->setText(QStringLiteral("123456"));
        d->Edit4->setText(QStringLiteral("123456"));
        d->BitBtn1->click();
        QVERIFY(fake.messages.isEmpty());
        QVERIFY(!d->isVisible());
        QVERIFY(list->isEnabled());
        Connection &c = dm.ADOCon;
        QCOMPARE(c.scalar(QStringLiteral("select xm from opcrl where bh='012'")).toString(), QStringLiteral("赵六"));
        // The password is checked through verifyOperatorPassword rather than by reading the pw
        // column; a shorter prefix of it must fail.
        QVERIFY(verifyOperatorPassword(c, QStringLiteral("012"), QStringLiteral("123456")));
        QVERIFY(!verifyOperatorPassword(c, QStringLiteral("012"), QStringLiteral("12345")));
        QCOMPARE(list->DBGrid1->model()->rowCount(), 2);
        // "12" is another number than "012"
        list->addClick();
        // The dialog object is reused, and its boxes are emptied each time it is shown.
        QVERIFY(d->Edit1->text().isEmpty()); // emptied on show
        // Keys are compared as text, so "12" is a new operator next to "012".
        d->Edit1->setText(QStringLiteral("12"));
        d->Edit2->setText(QStringLiteral("钱七"));
        d->Edit3->setText(QStringLiteral("1"));
        d->Edit4->setText(QStringLiteral("1"));
        // Enter in the last password box goes to 保存, and Enter there saves
        QTest::keyClick(d->Edit4, Qt::Key_Return);
        QCOMPARE(count(c, QStringLiteral("select count(*) from opcrl")), 2);
        // Enter on the focused save button presses it: a third row and the dialog closed.
        QTest::keyClick(d->BitBtn1, Qt::Key_Return);
        QVERIFY(fake.messages.isEmpty());
        QCOMPARE(count(c, QStringLiteral("select count(*) from opcrl")), 3);
        QVERIFY(!d->isVisible());
        // Esc closes the dialog like its close box: the list is usable again
        list->addClick();
        QVERIFY(!list->isEnabled());
        // Escape closes the dialog and enables the list, just as cancel or the close box do.
        QTest::keyClick(d, Qt::Key_Escape);
        QVERIFY(!d->isVisible());
        QVERIFY(list->isEnabled());
        list->close();
    }

    // ------------------------------------------------------------ password dialog
    void passwordDialogChecksAndWrites() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        addOperatorRow(c, QStringLiteral("002"), QStringLiteral("李四"), QStringLiteral("1"));
        session().OperatorNo = QStringLiteral("002");
        // rmxm fills the name box when the dialog opens, and the dialog writes a changed name back
        // to it.
        session().rmxm = QStringLiteral("李四");
        auto *list = new Tfropcrl(dm);
        list->show();
        QVERIFY(selectOperator(*list->operators(), QStringLiteral("002")));
        list->passwordClick();
        Tfropedit *d = list->passwordDialog();
        QVERIFY(d->isVisible());
        QCOMPARE(d->Edit1->text(), QStringLiteral("李四"));

        d->Edit1->clear();
        d->Edit2->setText(QStringLiteral("1"));
        d->Edit3->setText(QStringLiteral("2"));
        // The name is checked before the passwords: only the name message appears, and the
        // password boxes keep what was typed.
        d->BitBtn1->click(); // the name is checked first
        QCOMPARE(fake.messages, QStringList{QStringLiteral("操作员姓名不能为空!")});
        QCOMPARE(d->Edit2->text(), QStringLiteral("1"));

        d->Edit1->setText(QStringLiteral("李小四"));
        // "1" against "2" is refused: Edit2 is emptied, and the stored password is still "1".
        d->BitBtn1->click();
        QCOMPARE(fake.messages.last(), QStringLiteral("密码输入不合法!"));
        QVERIFY(d->Edit2->text().isEmpty());
        QVERIFY(verifyOperatorPassword(c, QStringLiteral("002"), QStringLiteral("1")));

        d->Edit2->setText(QStringLiteral("654321"));
        d->Edit3->setText(QStringLiteral("654321"));
        // Matching passwords: no new message (the count stays at two), the dialog closes, and both
        // the name and the password are stored.
        d->BitBtn1->click();
        QCOMPARE(fake.messages.size(), 2);
        QVERIFY(!d->isVisible());
        QVERIFY(list->isEnabled());
        QVERIFY(verifyOperatorPassword(c, QStringLiteral("002"), QStringLiteral("654321")));
        QVERIFY(!verifyOperatorPassword(c, QStringLiteral("002"), QStringLiteral("1")));
        QCOMPARE(c.scalar(QStringLiteral("select xm from opcrl where bh='002'")).toString(), QStringLiteral("李小四"));
        // The session's name follows the rename, so the rest of the program shows the new name.
        QCOMPARE(session().rmxm, QStringLiteral("李小四"));
        list->close();
    }

    // ------------------------------------------------------------ rights window
    void rightsWindowIsForTheAdministratorOnly() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        addOperatorRow(dm.ADOCon, QStringLiteral("002"), QStringLiteral("李四"));
        session().OperatorNo = QStringLiteral("002");
        auto *list = new Tfropcrl(dm);
        list->show();
        // Refused for a non-administrator before the window is built: rightsWindow() stays null.
        list->rightsClick();
        QCOMPARE(fake.messages, QStringList{QStringLiteral("该用户无权使用此功能！")});
        QVERIFY(!list->rightsWindow());
        list->close();
    }

    void rightsWindowEditsReachTheReaders() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        addOperatorRow(c, QStringLiteral("002"), QStringLiteral("李四"));
        // C1 seen by operator 12 (as this window saved it before), C2 by nobody
        const test::Made c1 = test::addCustomer(dm, QStringLiteral("甲"), {{QStringLiteral("id"), QStringLiteral("C1")}});
        // The customers come out with keys 000001 and 000002, which the checks further down rely
        // on.
        test::addCustomer(dm, QStringLiteral("乙"), {{QStringLiteral("id"), QStringLiteral("C2")}});
        // Operator "12" is stored as seeing C1; the customer grid later shows that this entry does
        // not count for "002".
        saveCustomerVisibility(c, QStringLiteral("12"), {{c1.key, QStringLiteral("C1"), QStringLiteral("甲"), true}});
        session().OperatorNo = kAdministratorNo;
        auto *list = new Tfropcrl(dm);
        list->show();
        QVERIFY(selectOperator(*list->operators(), QStringLiteral("002")));
        list->rightsClick();
        Tfroprights *w = list->rightsWindow();
        QVERIFY(w && w->isVisible());
        QVERIFY(!list->isEnabled());
        QCOMPARE(w->operatorNo(), QStringLiteral("002"));
        // The test expects twenty table rows in the table-rights grid.
        QCOMPARE(w->TableGrid->rowCount(), 20);

        // 销售单: no view; 销售单 menu off; sees customer C2 only
        int outlist = -1;
        // The outlist row is found by the table name kept under Qt::UserRole in column 0, not by
        // its position.
        for (int i = 0; i < w->TableGrid->rowCount(); ++i)
            if (w->TableGrid->item(i, 0)->data(Qt::UserRole).toString() == QLatin1String("outlist"))
                outlist = i;
        QVERIFY(outlist >= 0);
        // Column 1 is the view right. With no oprhto row for 002 it shows ticked; unticking it is
        // what turns View off after the save.
        QCOMPARE(w->TableGrid->item(outlist, 1)->checkState(), Qt::Checked); // no row: every right
        w->TableGrid->item(outlist, 1)->setCheckState(Qt::Unchecked);
        // Column 1 of the menu tree holds the menu key and column 0 the caption with its tick, so
        // items are found by key.
        const auto m44 = w->MenuTree->findItems(QStringLiteral("M44"), Qt::MatchExactly | Qt::MatchRecursive, 1);
        QCOMPARE(m44.size(), 1);
        QCOMPARE(m44.first()->text(0), QStringLiteral("销售单"));
        m44.first()->setCheckState(0, Qt::Unchecked);
        QCOMPARE(w->CustomerGrid->rowCount(), 2);
        // Row 0 is C1 and row 1 is C2. Row 0 is unticked because visibility is matched on the text
        // "002", not on the number 12.
        QCOMPARE(w->CustomerGrid->item(0, 0)->checkState(), Qt::Unchecked); // "12" is not "002"
        w->CustomerGrid->item(1, 0)->setCheckState(Qt::Checked);
        saveShot(w, "oprights");
        // The page switches here are only for the screenshots; they change nothing that is saved.
        w->PageControl1->setCurrentIndex(1);
        saveShot(w, "oprights_menu");
        w->PageControl1->setCurrentIndex(2);
        saveShot(w, "oprights_customers");
        // A successful save shows no message, closes the window and enables the list again.
        w->BitBtn1->click();
        QVERIFY(fake.messages.isEmpty());
        QVERIFY(!w->isVisible());
        QVERIFY(list->isEnabled());

        // Only outlist's View is taken away: its Add right stays, and other tables such as inlist
        // keep every right.
        QVERIFY(!allowed(c, QStringLiteral("002"), QStringLiteral("outlist"), Right::View));
        QVERIFY(allowed(c, QStringLiteral("002"), QStringLiteral("outlist"), Right::Add));
        QVERIFY(allowed(c, QStringLiteral("002"), QStringLiteral("inlist"), Right::View));
        // One oprhto row: only the table whose rights differ from the full set is stored.
        QCOMPARE(count(c, QStringLiteral("select count(*) from oprhto")), 1);
        const QMap<QString, bool> menus = menuRights(c, QStringLiteral("002"));
        QCOMPARE(menus.size(), 1);
        // The default of true in value() makes a missing M44 entry fail the check, not pass it.
        QCOMPARE(menus.value(QStringLiteral("M44"), true), false);
        // the login's menu pass takes it
        const MenuPlan plan = planMenus(QStringLiteral("002"), menus, readBusinessScope(c));
        QVERIFY(!plan.isEnabled(QStringLiteral("M44")));
        QVERIFY(plan.isEnabled(QStringLiteral("M14")));
        QCOMPARE(visibleCustomerKeys(c, QStringLiteral("002")), QStringList{QStringLiteral("000002")});
        // Saving for 002 leaves C1's entry for operator 12 in oprht untouched.
        QCOMPARE(c.scalar(QStringLiteral("select oprht from customer where intno='000001'")).toString(), QStringLiteral("12"));

        // reopened, the window shows what was saved
        list->rightsClick();
        w = list->rightsWindow();
        QCOMPARE(w->TableGrid->item(outlist, 1)->checkState(), Qt::Unchecked);
        QCOMPARE(w->CustomerGrid->item(1, 0)->checkState(), Qt::Checked);
        w->BitBtn2->click();
        list->close();
    }

    // Two 操作员管理 lists: each works on its own rows, and 修改密码 writes the row its dialog
    // showed, by key, whatever the other list did meanwhile.
    void twoOperatorListsKeepTheirOwnRows() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        addOperatorRow(c, QStringLiteral("402"), QStringLiteral("王五"), QStringLiteral("1"));
        // Concatenating pw and xm with || snapshots the administrator's row in one value, to prove
        // later that neither column changed.
        const QString adminRow = c.scalar(QStringLiteral("select pw || xm from opcrl where bh='473'")).toString();
        session().OperatorNo = QStringLiteral("402");
        session().rmxm = QStringLiteral("王五");
        auto *first = new Tfropcrl(dm);
        first->show();
        QVERIFY(selectOperator(*first->operators(), QStringLiteral("402")));
        // The dialog belongs to the first list and shows row 402.
        first->ToolPassword->trigger();
        Tfropedit *d = first->passwordDialog();
        QVERIFY(d->isVisible());

        auto *second = new Tfropcrl(dm);
        second->show();
        // The second list moves its own cursor to the administrator's row; the first list's
        // current row stays 402.
        QVERIFY(selectOperator(*second->operators(), kAdministratorNo));
        QCOMPARE(first->operators()->value(QStringLiteral("bh")).toString(), QStringLiteral("402"));

        d->Edit1->setText(QStringLiteral("王小五"));
        d->Edit2->setText(QStringLiteral("222"));
        d->Edit3->setText(QStringLiteral("222"));
        // The save writes row 402 by its key even though another list now points at the
        // administrator's row.
        d->BitBtn1->click();
        QVERIFY(fake.messages.isEmpty());
        QVERIFY(!d->isVisible());
        QVERIFY(verifyOperatorPassword(c, QStringLiteral("402"), QStringLiteral("222")));
        QCOMPARE(c.scalar(QStringLiteral("select xm from opcrl where bh='402'")).toString(), QStringLiteral("王小五"));
        QCOMPARE(c.scalar(QStringLiteral("select pw || xm from opcrl where bh='473'")).toString(), adminRow);
        QCOMPARE(second->operators()->value(QStringLiteral("bh")).toString(), kAdministratorNo);
        // the first list shows the row as stored now
        QCOMPARE(first->operators()->value(QStringLiteral("xm")).toString().trimmed(), QStringLiteral("王小五"));
        second->close();
        first->close();
    }

    // The administrator's windows left open when another operator is logged in: each save is
    // checked at the write and refused; nothing is stored.
    void administratorsWindowsRefuseTheNextOperatorAtTheWrite() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        addOperatorRow(c, QStringLiteral("402"), QStringLiteral("王五"), QStringLiteral("1"));
        session().OperatorNo = kAdministratorNo;
        auto *list = new Tfropcrl(dm);
        list->show();
        QVERIFY(selectOperator(*list->operators(), QStringLiteral("402")));
        list->ToolRights->trigger();
        Tfroprights *rights = list->rightsWindow();
        QVERIFY(rights && rights->isVisible());
        // Every view right is unticked, so a save that went through would store oprhto rows.
        for (int i = 0; i < rights->TableGrid->rowCount(); ++i)
            rights->TableGrid->item(i, 1)->setCheckState(Qt::Unchecked);
        const QString before = c.scalar(QStringLiteral("select pw from opcrl where bh='473'")).toString();

        // The session switches while the window is open: the save checks the operator logged in at
        // the moment of writing and refuses it.
        session().OperatorNo = QStringLiteral("402");
        rights->BitBtn1->click();
        QCOMPARE(fake.messages, QStringList{QStringLiteral("该用户无权使用此功能！")});
        QCOMPARE(count(c, QStringLiteral("select count(*) from oprhto")), 0);
        QCOMPARE(count(c, QStringLiteral("select count(*) from configo")), 0);
        rights->BitBtn2->click();

        // Back to the administrator so that the add dialog opens, then switched again just before
        // its save.
        session().OperatorNo = kAdministratorNo;
        list->ToolAdd->trigger();
        TFropadd *add = list->addDialog();
        QVERIFY(add->isVisible());
        add->Edit1->setText(QStringLiteral("499"));
        add->Edit2->setText(QStringLiteral("赵六"));
        add->Edit3->setText(QStringLiteral("9"));
        add->Edit4->setText(QStringLiteral("9"));
        session().OperatorNo = QStringLiteral("402");
        add->BitBtn1->click();
        // Two messages: the earlier refusal plus the add dialog's own, and operator 499 is not
        // inserted.
        QCOMPARE(fake.messages.size(), 2);
        QCOMPARE(fake.messages.last(), QStringLiteral("该用户无权使用此功能！"));
        QCOMPARE(count(c, QStringLiteral("select count(*) from opcrl where bh='499'")), 0);
        add->BitBtn2->click();

        // the administrator's own row in the password dialog: his, not the next operator's
        session().OperatorNo = kAdministratorNo;
        QVERIFY(selectOperator(*list->operators(), kAdministratorNo));
        list->ToolPassword->trigger();
        Tfropedit *d = list->passwordDialog();
        QVERIFY(d->isVisible());
        d->Edit2->setText(QStringLiteral("5"));
        d->Edit3->setText(QStringLiteral("5"));
        // The dialog was opened on the administrator's own row, but the operator logged in at the
        // save is 402, so it is refused as another's password and the hash stays as it was.
        session().OperatorNo = QStringLiteral("402");
        d->BitBtn1->click();
        QCOMPARE(fake.messages.last(), QStringLiteral("不能修改他人密码！"));
        QCOMPARE(c.scalar(QStringLiteral("select pw from opcrl where bh='473'")).toString(), before);
        d->BitBtn2->click();
        list->close();
    }

    // 外销业务 and 内销业务 stay closed at the login for an operator whose number does not start
    // like the administrator's: the rights window shows them so, and a tick is stored.
    void rightsWindowShowsAndStoresTheBusinessMenusAsTheLoginGivesThem() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        addOperatorRow(c, QStringLiteral("002"), QStringLiteral("李四"));
        addOperatorRow(c, QStringLiteral("402"), QStringLiteral("王五"));
        session().OperatorNo = kAdministratorNo;
        auto *list = new Tfropcrl(dm);
        list->show();
        // Returns the item only when exactly one item has that key in column 1; otherwise it
        // returns nullptr.
        auto menuItem = [](Tfroprights *w, const char *key) {
            const auto found = w->MenuTree->findItems(QString::fromLatin1(key), Qt::MatchExactly | Qt::MatchRecursive, 1);
            return found.size() == 1 ? found.first() : nullptr;
        };
        QVERIFY(selectOperator(*list->operators(), QStringLiteral("402")));
        list->ToolRights->trigger();
        Tfroprights *w = list->rightsWindow();
        // For 402 the business menu M3 is ticked, and saving without changes stores no configo
        // row.
        QCOMPARE(menuItem(w, "M3")->checkState(0), Qt::Checked);
        w->BitBtn1->click();
        QCOMPARE(count(c, QStringLiteral("select count(*) from configo")), 0);

        QVERIFY(selectOperator(*list->operators(), QStringLiteral("002")));
        list->ToolRights->trigger();
        w = list->rightsWindow();
        // For 002, M3 and M4 start unticked while M2, which is not one of them, is ticked.
        QCOMPARE(menuItem(w, "M3")->checkState(0), Qt::Unchecked);
        QCOMPARE(menuItem(w, "M4")->checkState(0), Qt::Unchecked);
        QCOMPARE(menuItem(w, "M2")->checkState(0), Qt::Checked);
        // Ticking M3 stores exactly one row, M3 = true; M4, left as the login gives it, gets no
        // row.
        menuItem(w, "M3")->setCheckState(0, Qt::Checked);
        w->BitBtn1->click();
        QVERIFY(fake.messages.isEmpty());
        const QMap<QString, bool> menus = menuRights(c, QStringLiteral("002"));
        QCOMPARE(menus, (QMap<QString, bool>{{QStringLiteral("M3"), true}}));
        const MenuPlan plan = planMenus(QStringLiteral("002"), menus, readBusinessScope(c));
        // The login plan follows the stored tick for M3, while M4 stays closed.
        QVERIFY(plan.isEnabled(QStringLiteral("M3")));
        QVERIFY(!plan.isEnabled(QStringLiteral("M4")));
        list->ToolRights->trigger();
        w = list->rightsWindow();
        QCOMPARE(menuItem(w, "M3")->checkState(0), Qt::Checked);
        QCOMPARE(menuItem(w, "M4")->checkState(0), Qt::Unchecked);
        w->BitBtn2->click();
        list->close();
    }

    // The administrator's own menu items (期初建帐, 系统初始化, 数据备份恢复, month and year end …) are
    // off for every other operator whatever his rows say: the rights window shows them off, and a
    // click on their tick changes nothing and stores nothing, while a click on another item's does.
    void rightsWindowShowsTheAdministratorsItemsAsTheLoginGivesThem() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        addOperatorRow(c, QStringLiteral("402"), QStringLiteral("王五"));
        // a row an earlier version stored for one of them, ticked
        c.exec(QStringLiteral("insert into configo (bh, intno, name, szbj) values ('402', 'M61', '期初商品库存', :t)"),
               {{QStringLiteral("t"), true}});
        session().OperatorNo = kAdministratorNo;
        auto *list = new Tfropcrl(dm);
        list->show();
        QVERIFY(selectOperator(*list->operators(), QStringLiteral("402")));
        list->ToolRights->trigger();
        Tfroprights *w = list->rightsWindow();
        QVERIFY(w);
        // The menu page is shown and its events processed before any click, so the tree has its
        // geometry when the tick rectangles are computed.
        w->PageControl1->setCurrentIndex(1);
        QApplication::processEvents();
        auto item = [w](const QString &key) {
            const auto found = w->MenuTree->findItems(key, Qt::MatchExactly | Qt::MatchRecursive, 1);
            return found.size() == 1 ? found.first() : nullptr;
        };
        // a click on the tick at the left of the item's caption
        auto clickTick = [w](QTreeWidgetItem *it) {
            // Scrolled into view first, because visualItemRect is empty for an item that is not on
            // screen.
            w->MenuTree->scrollToItem(it);
            const QRect r = w->MenuTree->visualItemRect(it);
            QStyleOptionViewItem opt;
            opt.initFrom(w->MenuTree);
            // The option spans column 0 of the item's row and has the check-indicator feature set,
            // so subElementRect returns the tick's rectangle inside it.
            opt.rect = QRect(r.left(), r.top(), w->MenuTree->columnWidth(0), r.height());
            opt.features |= QStyleOptionViewItem::HasCheckIndicator;
            const QRect tick =
                w->MenuTree->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, w->MenuTree);
            QTest::mouseClick(w->MenuTree->viewport(), Qt::LeftButton, {}, tick.center());
            QApplication::processEvents();
        };
        // The login plan for 402 is built from his stored rows, including the ticked M61 row.
        const MenuPlan login = planMenus(QStringLiteral("402"), menuRights(c, QStringLiteral("402")), readBusinessScope(c));
        for (const QString &key : administratorMenuKeys()) {
            QTreeWidgetItem *it = item(key);
            QVERIFY2(it, qPrintable(key));
            QVERIFY(!login.isEnabled(key));
            QCOMPARE(it->checkState(0), Qt::Unchecked);
            // Either missing flag is enough: an item that is disabled or not user-checkable cannot
            // be ticked by a click.
            QVERIFY2(!(it->flags() & Qt::ItemIsEnabled) || !(it->flags() & Qt::ItemIsUserCheckable), qPrintable(key));
            clickTick(it);
            QCOMPARE(it->checkState(0), Qt::Unchecked);
        }
        saveShot(w, "oprights_admin_items");
        // the same click on an item of his own takes its tick off
        QTreeWidgetItem *m44 = item(QStringLiteral("M44"));
        QCOMPARE(m44->checkState(0), Qt::Checked);
        clickTick(m44);
        QCOMPARE(m44->checkState(0), Qt::Unchecked);
        QTest::mouseClick(w->BitBtn1, Qt::LeftButton);
        QVERIFY(fake.messages.isEmpty());
        QMap<QString, bool> menus = menuRights(c, QStringLiteral("402"));
        QCOMPARE(menus.value(QStringLiteral("M44"), true), false);
        // nothing stored for the administrator's items beyond what was there
        QCOMPARE(count(c, QStringLiteral("select count(*) from configo where intno <> 'M44'")), 1);
        list->close();
    }

    void rightsWindowWritesNothingWhenACustomerListIsFull() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        addOperatorRow(c, QStringLiteral("002"), QStringLiteral("李四"));
        // C1 seen by twelve operators, as this window saved them before: its list is full
        const test::Made c1 = test::addCustomer(dm, QStringLiteral("甲"), {{QStringLiteral("id"), QStringLiteral("C1")}});
        // Operators 101 to 112 are stored as seeing C1, twelve entries in all, which fills its
        // list.
        for (int op = 101; op <= 112; ++op)
            saveCustomerVisibility(c, QString::number(op), {{c1.key, QStringLiteral("C1"), QStringLiteral("甲"), true}});
        // The numbers are joined with 、 in the order they were saved.
        QCOMPARE(c.scalar(QStringLiteral("select oprht from customer")).toString(),
                 QStringLiteral("101、102、103、104、105、106、107、108、109、110、111、112"));
        // The rights window is built directly on the connection, without the operator list.
        Tfroprights w(c, QStringLiteral("002"));
        w.show();
        // A table-right change that would store an oprhto row, together with a customer tick that
        // no longer fits.
        w.TableGrid->item(0, 1)->setCheckState(Qt::Unchecked);
        w.CustomerGrid->item(0, 0)->setCheckState(Qt::Checked);
        w.BitBtn1->click();
        // The whole save is refused: one message naming the customer, the window stays open, and
        // even the table-right change is not written, so the customer check comes before any
        // write.
        QCOMPARE(fake.messages, QStringList{QStringLiteral("客户C1的可查看操作员已满,不能再增加!")});
        QVERIFY(w.isVisible());
        QCOMPARE(count(c, QStringLiteral("select count(*) from oprhto")), 0);
    }

    // ------------------------------------------------------------ options: data formats
    void dataPageSavesAndAppliesAtOnce() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        QWidget mainWindow;
        // The main window starts disabled so the test can show that closing the options window
        // enables it again.
        mainWindow.setEnabled(false);
        auto *w = new Tfrconfig(dm, &mainWindow);
        w->show();
        w->showPage(Tfrconfig::DataPage);
        // Two decimals with separators: amountformat becomes "0,.00".
        w->EditAmount->setText(QStringLiteral("2"));
        w->ComboAmountSep->setCurrentText(QStringLiteral("是"));
        // A count above six is stored as six: 9 becomes "0.000000", and the reopened page shows 6;
        // the volume box's 7 does the same for qtypformat.
        w->EditPrice->setText(QStringLiteral("9"));
        w->ComboPriceSep->setCurrentText(QStringLiteral("否"));
        // An empty decimal box gives qtyformat "0.", with no decimal digits.
        w->EditQty->setText(QString()); // an empty box becomes 0 decimals
        w->EditWeight->setText(QStringLiteral("1"));
        w->EditVolume->setText(QStringLiteral("7"));
        w->EditYear->setText(QStringLiteral("YYYY"));
        // The year "YYYY" and mask "0000" give dateformat "YYYY-mm-dd" with separator "-" and an
        // edit mask of "0000/00/00;1;".
        w->EditYearMask->setText(QStringLiteral("0000"));
        w->EditMarkup->setText(QStringLiteral("12.5"));
        w->MemoSalesNote->setPlainText(QStringLiteral("附加说明"));
        // Up and Down move through the boxes off the Enter path too
        QTest::keyClick(w->EditMarkup, Qt::Key_Up);
        QCOMPARE(w->focusWidget(), w->EditPrefix);
        QTest::keyClick(w->EditYearMask, Qt::Key_Return);
        QCOMPARE(w->focusWidget(), w->BtnDataOk);
        saveShot(w, "config_data");
        // The QPointer turns null when the window is deleted; that can happen later through the
        // event loop, so QTRY_VERIFY polls for it.
        QPointer<Tfrconfig> alive(w);
        w->BtnDataOk->click();
        QVERIFY(g_errors.isEmpty());
        QVERIFY(fake.messages.isEmpty());
        QTRY_VERIFY(alive.isNull()); // closed and gone
        QVERIFY(mainWindow.isEnabled());

        QCOMPARE(configText(c, "amountformat"), QStringLiteral("0,.00"));
        QCOMPARE(configText(c, "priceformat"), QStringLiteral("0.000000"));
        QCOMPARE(configText(c, "qtyformat"), QStringLiteral("0."));
        QCOMPARE(configText(c, "weightformat"), QStringLiteral("0.0"));
        QCOMPARE(configText(c, "qtypformat"), QStringLiteral("0.000000"));
        QCOMPARE(configText(c, "dateformat"), QStringLiteral("YYYY-mm-dd"));
        QCOMPARE(configText(c, "dateseparator"), QStringLiteral("-"));
        QCOMPARE(configText(c, "dateeditmask"), QStringLiteral("0000/00/00;1;"));
        QCOMPARE(configText(c, "remark2"), QStringLiteral("附加说明"));
        QCOMPARE(c.scalar(QStringLiteral("select djbl from config")).toDouble(), 12.5);
        // applied to the data module at once
        QCOMPARE(dm.AQoutdetail->displayFormat(QStringLiteral("amount")), QStringLiteral("0,.00"));
        QCOMPARE(dm.AQoutdetail->displayFormat(QStringLiteral("dj_w")), QStringLiteral("0.000000"));
        QCOMPARE(dm.Aqkcsp->displayFormat(QStringLiteral("sptj")), QStringLiteral("0.000000"));
        QCOMPARE(dm.AQbjdetail->displayFormat(QStringLiteral("spmz")), QStringLiteral("0.0"));
        // The program-wide short date format follows the saved date format too.
        QCOMPARE(shortDateFormat(), QStringLiteral("YYYY-mm-dd"));
        QVERIFY(!dm.Atconfig->isActive());

        // reopening the page shows what was stored
        auto *again = new Tfrconfig(dm);
        again->show();
        again->showPage(Tfrconfig::DataPage);
        QCOMPARE(again->EditAmount->text(), QStringLiteral("2"));
        QCOMPARE(again->ComboAmountSep->currentText(), QStringLiteral("是"));
        // The stored six is shown, not the nine that was typed; the markup comes back with three
        // decimals, "12.500".
        QCOMPARE(again->EditPrice->text(), QStringLiteral("6"));
        QCOMPARE(again->EditYear->text(), QStringLiteral("yyyy"));
        QCOMPARE(again->EditYearMask->text(), QStringLiteral("0000"));
        QCOMPARE(again->EditMarkup->text(), QStringLiteral("12.500"));
        again->close();
    }

    void dataPageConversionErrorWritesNothing() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        const QString before = configText(c, "amountformat");
        auto *w = new Tfrconfig(dm);
        w->show();
        w->showPage(Tfrconfig::DataPage);
        w->EditAmount->setText(QStringLiteral("3"));
        // A decimal count must be a whole number, so "1.2" raises one error through the hook. The
        // window stays open, and even the valid amount change is not written.
        w->EditPrice->setText(QStringLiteral("1.2"));
        w->BtnDataOk->click();
        QCOMPARE(g_errors.size(), 1);
        QVERIFY(w->isVisible()); // the window stays open
        QCOMPARE(configText(c, "amountformat"), before);
        w->close();
    }

    // a page never shown writes nothing, whichever 确定 is used: it holds no loaded values, only
    // its boxes' defaults
    void okOfAPageNotShownWritesNothing() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        // Latin-1 is enough for these column names; configText takes a const char *.
        const QStringList columns = {"amountformat", "priceformat", "qtypformat", "dateeditmask"};
        QStringList before;
        for (const QString &col : columns)
            before << configText(c, col.toLatin1().constData());
        auto *w = new Tfrconfig(dm);
        w->show();
        // The data page is never shown, and its OK is pressed while the company page is current;
        // the window closes, but none of the four data columns changes.
        w->showPage(Tfrconfig::CompanyPage);
        QPointer<Tfrconfig> alive(w);
        w->BtnDataOk->click();
        for (int i = 0; i < columns.size(); ++i)
            QCOMPARE(configText(c, columns[i].toLatin1().constData()), before[i]);
        QTRY_VERIFY(alive.isNull());
    }

    // Every page shown, nothing typed, 确定: the notes and the input method the office never filled
    // stay unfilled (an empty box is not a value typed over them).
    void okWithNothingTypedKeepsUnfilledSettings() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        const QStringList columns = {"remark", "remark1", "remark2", "imename"};
        // Nulls first, so that an empty string written by the save would be seen as a change.
        c.exec(QStringLiteral("update config set remark = null, remark1 = null, remark2 = null, imename = null"));
        auto *w = new Tfrconfig(dm);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QTabBar *tabs = w->PageControl1->tabBar();
        // Each page is shown by a real click on its tab, as an operator would do it, before OK on
        // the last page.
        for (Tfrconfig::Page p : {Tfrconfig::DataPage, Tfrconfig::CustomerNotePage, Tfrconfig::FactoryNotePage,
                                  Tfrconfig::OtherPage})
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(p).center());
        QPointer<Tfrconfig> alive(w);
        QTest::mouseClick(w->BtnOtherOk, Qt::LeftButton);
        QTRY_VERIFY(alive.isNull());
        for (const QString &col : columns)
            QVERIFY2(c.scalar(QStringLiteral("select %1 from config").arg(col)).isNull(), qPrintable(col));
        QVERIFY(g_errors.isEmpty());
    }

    // ------------------------------------------------------------ options: company
    void companyLogoIsBmpOnly() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        // An upper-case .BMP extension, accepted below like a lower-case one.
        const QString bmp = home.folder() + QStringLiteral("/logo.BMP");
        QImage img(8, 8, QImage::Format_RGB32);
        img.fill(Qt::red);
        QVERIFY(img.save(bmp, "BMP"));

        auto *w = new Tfrconfig(dm);
        w->show();
        QCOMPARE(w->PageControl1->currentIndex(), int(Tfrconfig::CompanyPage));
        // The .jpeg file is never created, so it is refused by its name before anything is opened.
        fake.file = home.folder() + QStringLiteral("/a.jpeg");
        w->BtnImport->click();
        QCOMPARE(fake.messages, QStringList{QStringLiteral("PEG不是BMP图片")});
        QVERIFY(w->ImageLogo->pixmap().isNull());

        // a text file named like a BMP picture is refused by what it holds
        const QString fakeBmp = home.folder() + QStringLiteral("/fake.bmp");
        {
            QFile f(fakeBmp);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("this is not a picture\n");
        }
        fake.file = fakeBmp;
        w->BtnImport->click();
        QCOMPARE(fake.messages.value(1), QStringLiteral("fake.bmp不是BMP图片"));
        QVERIFY(w->ImageLogo->pixmap().isNull());
        // Drops that second message, so the later size checks count from the first one alone.
        fake.messages.removeLast();

        // An empty path plays a cancelled chooser: no new message and no change.
        fake.file.clear(); // cancelled dialog: nothing changes
        w->BtnImport->click();
        QCOMPARE(fake.messages.size(), 1);

        // a BMP that cannot be read is said in Chinese (a folder: root reads every file)
        const QString unreadable = home.folder() + QStringLiteral("/folder.bmp");
        QVERIFY(QDir().mkpath(unreadable));
        fake.file = unreadable;
        w->BtnImport->click();
        QCOMPARE(g_errors, QStringList{QStringLiteral("无法打开文件 \"%1\"").arg(unreadable)});
        QVERIFY(w->ImageLogo->pixmap().isNull());
        g_errors.clear();

        // A real BMP is accepted without a message and shown as the logo; the company save then
        // stores the name, phone and picture.
        fake.file = bmp;
        w->BtnImport->click();
        QCOMPARE(fake.messages.size(), 1);
        QVERIFY(!w->ImageLogo->pixmap().isNull());
        w->EditName->setText(QStringLiteral("测试公司"));
        w->EditTel1->setText(QStringLiteral("0571-1234"));
        saveShot(w, "config_company");
        w->BtnCompanyOk->click();
        QVERIFY(g_errors.isEmpty());
        QCOMPARE(c.scalar(QStringLiteral("select name from company")).toString(), QStringLiteral("测试公司"));
        QCOMPARE(c.scalar(QStringLiteral("select tel1 from company")).toString(), QStringLiteral("0571-1234"));
        QVERIFY(!c.scalar(QStringLiteral("select pic from company")).toByteArray().isEmpty());

        // what was typed stays while other pages are visited, and 确定 saves it
        w = new Tfrconfig(dm);
        w->show();
        w->EditName->setText(QStringLiteral("新公司"));
        // Switching pages keeps both the typed name and the loaded logo.
        w->showPage(Tfrconfig::DataPage);
        w->showPage(Tfrconfig::CompanyPage);
        QCOMPARE(w->EditName->text(), QStringLiteral("新公司"));
        QVERIFY(!w->ImageLogo->pixmap().isNull());
        // Enter on the focused OK button presses it and stores the name.
        QTest::keyClick(w->BtnCompanyOk, Qt::Key_Return); // Enter on 确定 presses it
        QCOMPARE(c.scalar(QStringLiteral("select name from company")).toString(), QStringLiteral("新公司"));

        // 取消 leaves the row as it was; 清除图片 empties the logo at once
        w = new Tfrconfig(dm);
        w->show();
        QCOMPARE(w->EditName->text(), QStringLiteral("新公司"));
        w->EditName->setText(QStringLiteral("不保存"));
        // Clearing the picture writes the empty logo at once, before any OK, so the later Cancel
        // does not bring it back; Cancel only drops the typed name.
        w->BtnClear->click();
        QVERIFY(c.scalar(QStringLiteral("select pic from company")).toByteArray().isEmpty());
        w->BtnCompanyCancel->click();
        QCOMPARE(c.scalar(QStringLiteral("select name from company")).toString(), QStringLiteral("新公司"));
    }

    // ------------------------------------------------------------ options: notes and other settings
    void orderNotesAndOtherSettings() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        auto *w = new Tfrconfig(dm);
        w->show();
        w->showPage(Tfrconfig::FactoryNotePage);
        w->MemoFactoryNote->setPlainText(QStringLiteral("厂家注意"));
        QPointer<Tfrconfig> alive(w);
        // The slot is called directly with the page it belongs to; it stores remark1 and closes
        // the window.
        w->noteOkClick(Tfrconfig::FactoryNotePage);
        QTRY_VERIFY(alive.isNull());
        QCOMPARE(configText(c, "remark1"), QStringLiteral("厂家注意"));

        w = new Tfrconfig(dm);
        w->show();
        w->showPage(Tfrconfig::OtherPage);
        // The blanks around the input-method name are trimmed in config, while the session keeps
        // the text as typed.
        w->ComboIme->setEditText(QStringLiteral(" 拼音 "));
        w->EditPicPath->setText(QStringLiteral("/old/pic"));
        // A cancelled folder chooser leaves the typed path as it was.
        fake.folder.clear(); // cancelled
        w->BtnPicFolder->click();
        QCOMPARE(w->EditPicPath->text(), QStringLiteral("/old/pic"));
        // Choosing a file takes its folder: the folder is reported in a message and put in the
        // path box.
        fake.file = QStringLiteral("/srv/pictures/a.jpg");
        w->BtnPicFile->click();
        QCOMPARE(fake.messages, QStringList{QStringLiteral("/srv/pictures")});
        QCOMPARE(w->EditPicPath->text(), QStringLiteral("/srv/pictures"));
        fake.folder = QStringLiteral("/mnt/front/works/");
        w->BtnTopFolder->click();
        w->RadioCode2->setChecked(true);
        w->ComboSampleTree->setCurrentText(QStringLiteral("是"));
        w->ComboBarcode->setCurrentText(QStringLiteral("是"));
        w->CheckDomestic->setChecked(true);
        w->CheckExport->setChecked(false);
        saveShot(w, "config_other");
        const QString barcodeBefore = session().BarcodeFromCode;
        alive = w;
        w->BtnOtherOk->click();
        QTRY_VERIFY(alive.isNull());
        QVERIFY(g_errors.isEmpty());
        // The picture path gains a trailing slash on save; the top folder already has one and
        // keeps it as it is.
        QCOMPARE(configText(c, "picpath"), QStringLiteral("/srv/pictures/"));
        QCOMPARE(configText(c, "toppath"), QStringLiteral("/mnt/front/works/"));
        QCOMPARE(configText(c, "imename"), QStringLiteral("拼音"));
        QCOMPARE(configText(c, "bcszbj"), QStringLiteral("T"));
        QCOMPARE(session().ImeName, QStringLiteral(" 拼音 "));
        // The session's barcode setting is not refreshed by this page's save.
        QCOMPARE(session().BarcodeFromCode, barcodeBefore); // waits for the data-format page
        QVERIFY(c.scalar(QStringLiteral("select autobj from config")).toBool());
        QVERIFY(c.scalar(QStringLiteral("select prolevel from config")).toBool());
        QVERIFY(c.scalar(QStringLiteral("select saleinbj from config")).toBool());
        QVERIFY(!c.scalar(QStringLiteral("select exportbj from config")).toBool());
    }

    // ------------------------------------------------------------ options: the whole window
    // What is typed on one page stays while other pages are shown, and 确定 of any page stores
    // every page's changes in one go.
    void typedValuesStayAcrossPagesAndOkStoresThemAll() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        QWidget mainWindow;
        mainWindow.setEnabled(false);
        auto *w = new Tfrconfig(dm, &mainWindow);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QTabBar *tabs = w->PageControl1->tabBar();
        // Shows a page by a real click on its tab and checks that it became current.
        auto page = [&](Tfrconfig::Page p) {
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(p).center());
            QCOMPARE(w->PageControl1->currentIndex(), int(p));
        };
        // Focus plus select-all makes the typed text replace the box's contents.
        auto retype = [](QLineEdit *e, const QString &text) {
            e->setFocus();
            e->selectAll();
            typeText(e, text);
        };
        page(Tfrconfig::OtherPage);
        retype(w->EditPicPath, QStringLiteral("/srv/pictures"));
        // The other-settings prefix box and the data page's prefix box share the prechar column,
        // so what is typed on one appears on the other.
        retype(w->EditOtherPrefix, QStringLiteral("MX"));
        page(Tfrconfig::CurrencyPage);
        page(Tfrconfig::OtherPage);
        QCOMPARE(w->EditPicPath->text(), QStringLiteral("/srv/pictures"));
        page(Tfrconfig::DataPage);
        QCOMPARE(w->EditPrefix->text(), QStringLiteral("MX")); // one column, one value on both pages
        retype(w->EditAmount, QStringLiteral("3"));
        page(Tfrconfig::CustomerNotePage);
        w->MemoCustomerNote->setFocus();
        typeText(w->MemoCustomerNote, QStringLiteral("客户注意"));
        page(Tfrconfig::FactoryNotePage);
        w->MemoFactoryNote->setFocus();
        typeText(w->MemoFactoryNote, QStringLiteral("工厂注意"));
        page(Tfrconfig::DataPage);
        QCOMPARE(w->EditAmount->text(), QStringLiteral("3"));
        QCOMPARE(w->MemoCustomerNote->toPlainText(), QStringLiteral("客户注意"));
        page(Tfrconfig::CompanyPage);
        retype(w->EditName, QStringLiteral("新名称"));
        page(Tfrconfig::OtherPage);
        page(Tfrconfig::CompanyPage);
        QCOMPARE(w->EditName->text(), QStringLiteral("新名称"));
        QPointer<Tfrconfig> alive(w);
        // One OK on the company page stores what was typed on every page; the amount box's 3 with
        // no separator becomes "0.000".
        QTest::mouseClick(w->BtnCompanyOk, Qt::LeftButton);
        QTRY_VERIFY(alive.isNull());
        QVERIFY2(g_errors.isEmpty(), qPrintable(g_errors.join('|')));
        QVERIFY(mainWindow.isEnabled());
        // The picture path typed without a slash is stored with one.
        QCOMPARE(configText(c, "picpath"), QStringLiteral("/srv/pictures/"));
        QCOMPARE(configText(c, "prechar"), QStringLiteral("MX"));
        QCOMPARE(configText(c, "amountformat"), QStringLiteral("0.000"));
        QCOMPARE(configText(c, "remark"), QStringLiteral("客户注意"));
        QCOMPARE(configText(c, "remark1"), QStringLiteral("工厂注意"));
        QCOMPARE(c.scalar(QStringLiteral("select name from company")).toString(), QStringLiteral("新名称"));
        // applied at once, as the data page's own save does
        QCOMPARE(dm.AQoutdetail->displayFormat(QStringLiteral("amount")), QStringLiteral("0.000"));
    }

    // Esc, and 取消 on any page (其它设置 too), close the window and store nothing typed.
    void escAndCancelStoreNothing_data() {
        // 0 presses Esc in a box, 1 clicks the other-settings page's Cancel, and 2 clicks the
        // company page's Cancel.
        QTest::addColumn<int>("how");
        QTest::newRow("Esc") << 0;
        QTest::newRow("其它设置 取消") << 1;
        QTest::newRow("公司资料 取消") << 2;
    }
    void escAndCancelStoreNothing() {
        QFETCH(int, how);
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        const QString picpath = configText(c, "picpath"), name = c.scalar(QStringLiteral("select name from company")).toString();
        QWidget mainWindow;
        mainWindow.setEnabled(false);
        auto *w = new Tfrconfig(dm, &mainWindow);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QTabBar *tabs = w->PageControl1->tabBar();
        w->EditName->setFocus();
        w->EditName->selectAll();
        // Both the company name and the picture path are typed over, so any leak would show up in
        // one of the two checks at the end.
        typeText(w->EditName, QStringLiteral("不要的名称"));
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(Tfrconfig::OtherPage).center());
        w->EditPicPath->setFocus();
        w->EditPicPath->selectAll();
        QTest::keyClicks(w->EditPicPath, QStringLiteral("/tmp/nowhere"));
        QPointer<Tfrconfig> alive(w);
        if (how == 0) {
            QTest::keyClick(w->EditPicPath, Qt::Key_Escape);
        } else if (how == 1) {
            QPushButton *cancel = nullptr;
            // The test has no member for this page's Cancel button, so it is found among the
            // page's buttons by its caption.
            for (QPushButton *b : w->PageControl1->widget(Tfrconfig::OtherPage)->findChildren<QPushButton *>())
                if (b->text() == QStringLiteral("取消"))
                    cancel = b;
            QVERIFY(cancel);
            QVERIFY(cancel->isVisible());
            saveShot(w, "config_other_cancel");
            QTest::mouseClick(cancel, Qt::LeftButton);
        } else {
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(Tfrconfig::CompanyPage).center());
            QTest::mouseClick(w->BtnCompanyCancel, Qt::LeftButton);
        }
        // Whichever way is used, the window is deleted, the main window is enabled, and the
        // picture path and company name are as before.
        QTRY_VERIFY(alive.isNull());
        QVERIFY(mainWindow.isEnabled());
        QCOMPARE(configText(c, "picpath"), picpath);
        QCOMPARE(c.scalar(QStringLiteral("select name from company")).toString(), name);
        QVERIFY(g_errors.isEmpty());
    }

    // The logo dialog offers the BMP pictures it accepts, and no others.
    void logoDialogOffersOnlyBmp() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        // With no fake installed, the window opens the real file dialog.
        AdminDialogs::install(nullptr); // the real dialog
        auto *w = new Tfrconfig(dm);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QStringList offered;
        bool seen = false;
        // Clicking BtnImport blocks in the dialog's own event loop. This zero-delay timer fires
        // inside that loop and starts a 10 ms poll that finds the visible QFileDialog, reads its
        // filters and rejects it.
        QTimer::singleShot(0, [&] {
            auto *t = new QTimer;
            QObject::connect(t, &QTimer::timeout, [&, t] {
                for (QWidget *top : QApplication::topLevelWidgets())
                    if (auto *d = qobject_cast<QFileDialog *>(top); d && d->isVisible()) {
                        t->stop();
                        // The poll timer stops and deletes itself after the first find, so it
                        // cannot reject a later dialog.
                        t->deleteLater();
                        seen = true;
                        offered = d->nameFilters();
                        saveShot(d, "config_logo_dialog");
                        d->reject();
                        return;
                    }
            });
            t->start(10);
        });
        QTest::mouseClick(w->BtnImport, Qt::LeftButton);
        QTRY_VERIFY(seen);
        QVERIFY(!offered.isEmpty());
        // Every filter must offer *.bmp and none may offer jpg, png or the all-files pattern
        // "(*)".
        for (const QString &f : offered) {
            QVERIFY2(!f.contains(QStringLiteral("jpg"), Qt::CaseInsensitive) &&
                         !f.contains(QStringLiteral("png"), Qt::CaseInsensitive) && !f.contains(QStringLiteral("(*)")),
                     qPrintable(f));
            QVERIFY2(f.contains(QStringLiteral("*.bmp"), Qt::CaseInsensitive), qPrintable(f));
        }
        // Rejecting the dialog leaves the logo empty.
        QVERIFY(w->ImageLogo->pixmap().isNull());
        w->close();
    }

    // The path examples name folders as they are written here.
    void pathExamplesAreThisSystemsForms() {
        test::TestHome home;
        auto *w = new Tfrconfig(home.dm());
        w->show();
        QStringList texts;
        for (QLabel *l : w->PageControl1->widget(Tfrconfig::OtherPage)->findChildren<QLabel *>())
            texts << l->text();
        const QString all = texts.join('\n');
        // The example texts on the other-settings page use forward slashes, with no backslash and
        // no drive letter.
        QVERIFY2(!all.contains(QLatin1Char('\\')), qPrintable(all));
        QVERIFY2(!all.contains(QStringLiteral(":\\")) && !all.contains(QStringLiteral("h:")), qPrintable(all));
        QVERIFY2(all.contains(QStringLiteral("如:/")), qPrintable(all));
        w->close();
    }

    // ------------------------------------------------------------ lookup pages
    void currencyPage() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        // With hbzl empty, the page starts in change mode with nothing to change.
        c.exec(QStringLiteral("delete from hbzl")); // an office whose currencies were all deleted, RMB too
        // The operator name the page fills into the changed-by box.
        session().rmxm = QStringLiteral("管理员");
        auto *w = new Tfrconfig(dm);
        w->show();
        w->showPage(Tfrconfig::CurrencyPage);
        LookupPage *p = w->lookupPage(Tfrconfig::CurrencyPage);
        // Enter in the changed-by box goes to 保存; Up goes back to the date
        QTest::keyClick(p->box(QStringLiteral("opname")), Qt::Key_Return);
        QCOMPARE(w->focusWidget(), p->BtnSave);
        QTest::keyClick(p->box(QStringLiteral("opname")), Qt::Key_Up);
        QCOMPARE(w->focusWidget(), p->box(QStringLiteral("xgdate")));
        // an empty table shows the defaults
        QCOMPARE(p->box(QStringLiteral("hbhl"))->text(), QStringLiteral("0"));
        QCOMPARE(p->box(QStringLiteral("opname"))->text(), QStringLiteral("管理员"));
        QVERIFY(parseDateBox(p->box(QStringLiteral("xgdate"))->text()) == QDate::currentDate());
        // Save in change mode with no rows is refused with a message, and nothing is written.
        p->BtnSave->click();
        QCOMPARE(fake.messages, QStringList{QStringLiteral("请先按添加!")});
        QCOMPARE(count(c, QStringLiteral("select count(*) from hbzl")), 0);

        // Each Add then Save inserts one row and leaves add mode; keys are ten-digit numbers
        // counting up from 0000000001.
        for (const char *name : {"美元", "欧元"}) {
            p->BtnAdd->click();
            QVERIFY(p->addMode());
            p->box(QStringLiteral("allname"))->setText(QString::fromUtf8(name));
            p->box(QStringLiteral("hbhl"))->setText(QStringLiteral("7.1"));
            p->BtnSave->click();
            QVERIFY(!p->addMode());
        }
        QCOMPARE(c.scalar(QStringLiteral("select allname from hbzl where intno='0000000001'")).toString(), QStringLiteral("美元"));
        QCOMPARE(c.scalar(QStringLiteral("select allname from hbzl where intno='0000000002'")).toString(), QStringLiteral("欧元"));
        // recNo counts from 0, so 1 is the second and last row, the one just added.
        QCOMPARE(p->dataset().recNo(), 1); // the row added, the last

        // change mode writes the row shown
        p->rowClicked(rowOf(p->dataset(), "0000000001"));
        QCOMPARE(p->box(QStringLiteral("allname"))->text(), QStringLiteral("美元"));
        QCOMPARE(p->box(QStringLiteral("hbhl"))->text(), QStringLiteral("7.10"));
        p->box(QStringLiteral("name"))->setText(QStringLiteral("USD"));
        // Change mode updates only the row shown; the row count stays at two.
        p->BtnSave->click();
        QCOMPARE(c.scalar(QStringLiteral("select name from hbzl where intno='0000000001'")).toString(), QStringLiteral("USD"));
        QCOMPARE(count(c, QStringLiteral("select count(*) from hbzl")), 2);

        // a rate that is no number stops before the row is written
        p->rowClicked(rowOf(p->dataset(), "0000000001"));
        // "." is no number: one error through the hook, and the changed name is not written
        // either.
        p->box(QStringLiteral("hbhl"))->setText(QStringLiteral("."));
        p->box(QStringLiteral("name"))->setText(QStringLiteral("XXX"));
        p->BtnSave->click();
        QCOMPARE(g_errors.size(), 1);
        QCOMPARE(c.scalar(QStringLiteral("select name from hbzl where intno='0000000001'")).toString(), QStringLiteral("USD"));

        // 下移 on the last row stays there
        p->rowClicked(1);
        const QString lastName = p->box(QStringLiteral("allname"))->text();
        p->BtnNext->click();
        QCOMPARE(p->dataset().recNo(), 1);
        QCOMPARE(p->box(QStringLiteral("allname"))->text(), lastName);
        saveShot(w, "config_currency");

        // 删除 deletes at once and a following 保存 changes the row then shown
        p->rowClicked(rowOf(p->dataset(), "0000000002"));
        // The delete needs no confirmation; the remaining row becomes current and its boxes are
        // shown.
        p->BtnDelete->click();
        QCOMPARE(count(c, QStringLiteral("select count(*) from hbzl")), 1);
        QCOMPARE(p->box(QStringLiteral("allname"))->text(), QStringLiteral("美元"));
        p->box(QStringLiteral("hbfh"))->setText(QStringLiteral("$"));
        p->BtnSave->click();
        QCOMPARE(c.scalar(QStringLiteral("select hbfh from hbzl where intno='0000000001'")).toString(), QStringLiteral("$"));
        // the largest key was deleted: it is not handed out again, another PC may still hold it
        p->BtnAdd->click();
        p->box(QStringLiteral("allname"))->setText(QStringLiteral("日元"));
        p->BtnSave->click();
        QCOMPARE(c.scalar(QStringLiteral("select allname from hbzl where intno='0000000003'")).toString(), QStringLiteral("日元"));

        QPointer<Tfrconfig> alive(w);
        // Back closes the whole options window.
        p->BtnBack->click();
        QTRY_VERIFY(alive.isNull());
    }

    // Another PC saved the rate shown (7.10) meanwhile: 保存 of this page's boxes does not put 7.00
    // back, says so, and shows the row as stored; a 保存 then goes through.
    void lookupPageSaveAfterAnotherPC() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        auto *w = new Tfrconfig(dm);
        w->show();
        w->showPage(Tfrconfig::CurrencyPage);
        LookupPage *p = w->lookupPage(Tfrconfig::CurrencyPage);
        p->BtnAdd->click();
        p->box(QStringLiteral("allname"))->setText(QStringLiteral("美元"));
        p->box(QStringLiteral("hbhl"))->setText(QStringLiteral("7.00"));
        p->BtnSave->click();
        // The key of the row just added; it is used both to find its grid row and to update it
        // from outside.
        const QString key = p->rowKey();
        // A real click on the row's first cell, so the page reloads its boxes from the grid as a
        // user would do it.
        QTest::mouseClick(p->DBGrid1->viewport(), Qt::LeftButton, {},
                          p->DBGrid1->visualRect(p->DBGrid1->model()->index(rowOf(p->dataset(), qPrintable(key)), 0)).center());
        QCOMPARE(p->box(QStringLiteral("hbhl"))->text(), QStringLiteral("7.00"));
        // A second connection changes the rate behind the page, as another computer would.
        home.openSecondConnection()->exec(QStringLiteral("update hbzl set hbhl = 7.10 where intno = :k"),
                                          {{QStringLiteral("k"), key}});
        p->box(QStringLiteral("name"))->setText(QStringLiteral("USD"));
        fake.messages.clear();
        // The save compares the values shown with those stored. The rate differs, so it is refused
        // with a message, nothing is written, and the boxes are reloaded.
        p->BtnSave->click();
        QCOMPARE(fake.messages, QStringList{QStringLiteral("该记录已被其他用户删除或修改,请刷新后重试!")});
        QCOMPARE(c.scalar(QStringLiteral("select hbhl from hbzl where intno=:k"), {{QStringLiteral("k"), key}}).toDouble(), 7.10);
        QVERIFY(c.scalar(QStringLiteral("select name from hbzl where intno=:k"), {{QStringLiteral("k"), key}}).toString() !=
                QStringLiteral("USD"));
        QCOMPARE(p->box(QStringLiteral("hbhl"))->text(), QStringLiteral("7.10"));
        saveShot(w, "config_currency_other_pc");
        // what is shown now is what the next 保存 compares
        p->box(QStringLiteral("name"))->setText(QStringLiteral("USD"));
        p->BtnSave->click();
        QCOMPARE(fake.messages.size(), 1);
        QCOMPARE(c.scalar(QStringLiteral("select name from hbzl where intno=:k"), {{QStringLiteral("k"), key}}).toString(),
                 QStringLiteral("USD"));
        QCOMPARE(c.scalar(QStringLiteral("select hbhl from hbzl where intno=:k"), {{QStringLiteral("k"), key}}).toDouble(), 7.10);
        w->close();
    }

    // A rate or freight stored with more decimals than the box shows stays as stored on a 保存 that
    // did not type it; a number typed is stored as typed, also one typed back to what was shown.
    void lookupNumberShownRoundedIsKeptOnSave_data() {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<double>("stored");
        QTest::addColumn<QString>("shown");
        // 6.8537 is shown with two decimals as "6.85"; the freight row's 1234.5678 is shown as
        // "1234.57".
        QTest::newRow("货币种类") << int(Tfrconfig::CurrencyPage) << "hbzl" << "hbhl" << 6.8537 << "6.85";
        QTest::newRow("运费设置") << int(Tfrconfig::FreightPage) << "pcyh" << "pcyh" << 1234.5678 << "1234.57";
    }
    void lookupNumberShownRoundedIsKeptOnSave() {
        QFETCH(int, page);
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(double, stored);
        QFETCH(QString, shown);
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        c.exec(QStringLiteral("delete from %1").arg(table));
        // The row is seeded with a modification date converted by the connection's toDb.
        c.exec(QStringLiteral("insert into %1 (intno, %2, xgdate) values ('0000000001', :v, :d)").arg(table, column),
               {{QStringLiteral("v"), stored}, {QStringLiteral("d"), c.toDb(QDate(2026, 3, 4).startOfDay())}});
        auto *w = new Tfrconfig(dm);
        w->show();
        w->showPage(Tfrconfig::Page(page));
        LookupPage *p = w->lookupPage(Tfrconfig::Page(page));
        QVERIFY(p && p->isVisible());
        QLineEdit *box = p->box(column);
        QCOMPARE(box->text(), shown);
        const auto storedNow = [&] {
            return c.scalar(QStringLiteral("select %1 from %2 where intno = '0000000001'").arg(column, table)).toDouble();
        };
        const struct Step {
            const char *typed; // nullptr: nothing typed
            double saved;
        } steps[] = {{nullptr, stored}, {nullptr, stored}, {"7.25", 7.25}, {nullptr, 7.25}};
        for (const Step &t : steps) {
            if (t.typed) {
                box->setFocus();
                box->selectAll();
                QTest::keyClicks(box, QString::fromLatin1(t.typed));
            }
            QTest::mouseClick(p->BtnSave, Qt::LeftButton);
            QCOMPARE(storedNow(), t.saved);
        }
        // the row shown again, and its rounded text typed back: what is typed is what is stored
        p->rowClicked(0);
        QCOMPARE(box->text(), QStringLiteral("7.25"));
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, shown);
        QTest::mouseClick(p->BtnSave, Qt::LeftButton);
        QCOMPARE(storedNow(), shown.toDouble());
        saveShot(w, table == QLatin1String("hbzl") ? "config_rate_kept" : "config_freight_kept");
        QVERIFY2(g_errors.isEmpty(), qPrintable(g_errors.join('|')));
        w->close();
    }

    void everyPageRefusesAChangeOnAnEmptyTable_data() {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("firstBox"); // focus after 添加
        // firstBox is the box that gets the focus after Add: name, id, bh, allname or destport
        // depending on the page.
        QTest::newRow("包装方式") << int(Tfrconfig::PackingPage) << "package" << "name" << "name";
        QTest::newRow("产品类别") << int(Tfrconfig::CategoryPage) << "ptype" << "name" << "id";
        QTest::newRow("国家地区") << int(Tfrconfig::CountryPage) << "country" << "name" << "bh";
        QTest::newRow("货币种类") << int(Tfrconfig::CurrencyPage) << "hbzl" << "allname" << "allname";
        QTest::newRow("运费设置") << int(Tfrconfig::FreightPage) << "pcyh" << "destport" << "destport";
    }
    void everyPageRefusesAChangeOnAnEmptyTable() {
        QFETCH(int, page);
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(QString, firstBox);
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        c.exec(QStringLiteral("delete from %1").arg(table)); // a new office holds RMB: every row deleted
        auto *w = new Tfrconfig(dm);
        w->show();
        w->showPage(Tfrconfig::Page(page));
        LookupPage *p = w->lookupPage(Tfrconfig::Page(page));
        QVERIFY(p && p->isVisible());
        // A value typed into a box without pressing Add is refused on Save, as on an empty table
        // in change mode.
        p->box(column)->setText(QStringLiteral("甲"));
        p->BtnSave->click();
        QCOMPARE(fake.messages, QStringList{QStringLiteral("请先按添加!")});
        QCOMPARE(count(c, QStringLiteral("select count(*) from %1").arg(table)), 0);

        p->BtnAdd->click();
        // Add empties the boxes and puts the focus on the page's first box.
        QVERIFY(p->box(column)->text().isEmpty());
        QCOMPARE(w->focusWidget(), p->box(firstBox));
        p->box(column)->setText(QStringLiteral("乙"));
        p->BtnSave->click();
        // The save adds no message and no error, writes key 0000000001, and moves the focus to Add
        // for the next row.
        QCOMPARE(fake.messages.size(), 1);
        QVERIFY(g_errors.isEmpty());
        QCOMPARE(c.scalar(QStringLiteral("select %1 from %2 where intno='0000000001'").arg(column, table)).toString(),
                 QStringLiteral("乙"));
        QCOMPARE(w->focusWidget(), p->BtnAdd);
        saveShot(w, qPrintable(QStringLiteral("config_") + table));

        // 删除 without asking; only the country page empties its boxes when the last row goes
        p->BtnDelete->click();
        QVERIFY(fake.messages.size() == 1);
        QCOMPARE(count(c, QStringLiteral("select count(*) from %1").arg(table)), 0);
        // After the delete only the country page's box is empty; the other pages keep showing the
        // deleted value.
        QCOMPARE(p->box(column)->text().isEmpty(), table == QLatin1String("country"));
        w->close();
    }

    // Every box of a lookup page bound to a text column takes at most what the column holds: a
    // longer name typed is cut at the column's width, and 保存 stores it without a word.
    void lookupBoxesTakeWhatTheirColumnsHold_data() {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::newRow("包装方式") << int(Tfrconfig::PackingPage) << "package"
                                  << "name";
        QTest::newRow("产品类别") << int(Tfrconfig::CategoryPage) << "ptype"
                                  << "name1";
        QTest::newRow("国家地区") << int(Tfrconfig::CountryPage) << "country"
                                  << "nameen";
        QTest::newRow("货币种类") << int(Tfrconfig::CurrencyPage) << "hbzl"
                                  << "hbfh";
        QTest::newRow("运费设置") << int(Tfrconfig::FreightPage) << "pcyh"
                                  << "destport";
        QTest::newRow("计量单位") << int(Tfrconfig::UnitsPage) << "units"
                                  << "name";
    }
    void lookupBoxesTakeWhatTheirColumnsHold() {
        QFETCH(int, page);
        QFETCH(QString, table);
        QFETCH(QString, column);
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        auto *w = new Tfrconfig(dm);
        w->show();
        w->showPage(Tfrconfig::Page(page));
        LookupPage *p = w->lookupPage(Tfrconfig::Page(page));
        QVERIFY(p && p->isVisible());
        int boxes = 0;
        // Boxes are matched to schema columns by object name; only text columns, of kind "t", are
        // checked against their width.
        for (QLineEdit *box : p->findChildren<QLineEdit *>()) {
            const ColumnDef *def = findColumn(table, box->objectName());
            if (!def || qstrcmp(def->kind, "t") != 0)
                continue;
            ++boxes;
            QVERIFY2(box->maxLength() <= def->width, qPrintable(box->objectName()));
        }
        // At least one box must have been checked, so that an empty match does not pass silently.
        QVERIFY(boxes > 0);
        const int width = findColumn(table, column)->width;
        QTest::mouseClick(p->BtnAdd, Qt::LeftButton);
        // The largest key before the save; a different largest key afterwards proves a new row was
        // added.
        const QString before = c.scalar(QStringLiteral("select max(intno) from %1").arg(table)).toString();
        QLineEdit *box = p->box(column);
        box->setFocus(Qt::MouseFocusReason);
        // Five characters more than the column holds are typed: for a width of 20, 25 are typed
        // and 20 are kept.
        QTest::keyClicks(box, QString(width + 5, QLatin1Char('x')));
        QCOMPARE(box->text(), QString(width, QLatin1Char('x')));
        fake.messages.clear();
        QTest::mouseClick(p->BtnSave, Qt::LeftButton);
        QVERIFY2(fake.messages.isEmpty(), qPrintable(fake.messages.join('|')));
        QVERIFY(g_errors.isEmpty());
        const QString added = c.scalar(QStringLiteral("select max(intno) from %1").arg(table)).toString();
        QVERIFY(added != before);
        // The new row holds exactly width characters, and the save showed no message and no error.
        QCOMPARE(c.scalar(QStringLiteral("select %1 from %2 where intno=:p").arg(column, table),
                          {{QStringLiteral("p"), added}})
                     .toString(),
                 QString(width, QLatin1Char('x')));
        w->close();
    }

    void unitsPageAddsUntilAnotherRowIsShown() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        c.exec(QStringLiteral("delete from units")); // every unit deleted, PCS too
        auto *w = new Tfrconfig(dm);
        w->show();
        w->showPage(Tfrconfig::UnitsPage);
        LookupPage *p = w->lookupPage(Tfrconfig::UnitsPage);
        // Unlike the other pages, Save in change mode on the empty units table gives no message
        // and writes nothing.
        p->BtnSave->click(); // change mode on an empty table does nothing
        QVERIFY(fake.messages.isEmpty());
        QCOMPARE(count(c, QStringLiteral("select count(*) from units")), 0);
        p->BtnAdd->click();
        QVERIFY(p->addMode());
        p->box(QStringLiteral("name"))->setText(QStringLiteral("个"));
        // Add mode lasts until another row is shown: two saves insert two rows, 0000000001 and
        // 0000000002.
        p->BtnSave->click();
        p->BtnSave->click();
        QCOMPARE(count(c, QStringLiteral("select count(*) from units where name='个'")), 2);
        QCOMPARE(c.scalar(QStringLiteral("select max(intno) from units")).toString(), QStringLiteral("0000000002"));
        // Showing row 0, the row with key 0000000001, ends add mode, so the next save changes that
        // row.
        p->rowClicked(0);
        QVERIFY(!p->addMode());
        p->box(QStringLiteral("name"))->setText(QStringLiteral("只"));
        p->BtnSave->click();
        QCOMPARE(count(c, QStringLiteral("select count(*) from units")), 2);
        QCOMPARE(c.scalar(QStringLiteral("select name from units where intno='0000000001'")).toString(), QStringLiteral("只"));
        // 删除 shows the unit then current, which a following 保存 writes
        p->BtnDelete->click();
        QCOMPARE(count(c, QStringLiteral("select count(*) from units")), 1);
        QCOMPARE(p->box(QStringLiteral("name"))->text(), QStringLiteral("个"));
        w->close();
    }

    void otherLookupPagesKeepTheirKeysAndFields() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        // Keys 3 and 41 leave a gap; the new key is the largest plus one, 0000000042, not the row
        // count plus one.
        for (int k : {3, 41})
            c.exec(QStringLiteral("insert into country (intno, bh, name) values (:k, 'x', 'x')"),
                   {{QStringLiteral("k"), QStringLiteral("%1").arg(k, 10, 10, QLatin1Char('0'))}});
        auto *w = new Tfrconfig(dm);
        w->show();
        w->showPage(Tfrconfig::CountryPage);
        LookupPage *country = w->lookupPage(Tfrconfig::CountryPage);
        country->BtnAdd->click();
        country->box(QStringLiteral("bh"))->setText(QStringLiteral("CN"));
        country->box(QStringLiteral("name"))->setText(QStringLiteral("中国"));
        country->box(QStringLiteral("cybj"))->setText(QStringLiteral("常用"));
        country->BtnSave->click();
        QCOMPARE(c.scalar(QStringLiteral("select name from country where intno='0000000042'")).toString(), QStringLiteral("中国"));
        QCOMPARE(c.scalar(QStringLiteral("select cybj from country where intno='0000000042'")).toString(), QStringLiteral("常用"));
        saveShot(w, "config_country");

        w->showPage(Tfrconfig::CategoryPage);
        LookupPage *cat = w->lookupPage(Tfrconfig::CategoryPage);
        // The category code box takes two characters, and the page leaves maxno null or empty on
        // its new row.
        QCOMPARE(cat->box(QStringLiteral("id"))->maxLength(), 2);
        cat->BtnAdd->click();
        cat->box(QStringLiteral("id"))->setText(QStringLiteral("01"));
        cat->box(QStringLiteral("name"))->setText(QStringLiteral("玩具"));
        cat->BtnSave->click();
        QCOMPARE(c.scalar(QStringLiteral("select name from ptype where intno='0000000001'")).toString(), QStringLiteral("玩具"));
        QVERIFY(c.scalar(QStringLiteral("select maxno from ptype where intno='0000000001'")).isNull() ||
                c.scalar(QStringLiteral("select maxno from ptype where intno='0000000001'")).toString().isEmpty());

        w->showPage(Tfrconfig::FreightPage);
        LookupPage *fr = w->lookupPage(Tfrconfig::FreightPage);
        fr->BtnAdd->click();
        fr->box(QStringLiteral("loadport"))->setText(QStringLiteral("宁波"));
        fr->box(QStringLiteral("destport"))->setText(QStringLiteral("汉堡"));
        fr->box(QStringLiteral("pcyh"))->setText(QStringLiteral("1500"));
        fr->BtnSave->click();
        QCOMPARE(c.scalar(QStringLiteral("select loadport from pcyh")).toString(), QStringLiteral("宁波"));
        QCOMPARE(c.scalar(QStringLiteral("select pcyh from pcyh")).toDouble(), 1500.0);
        // the next rate starts from the same loading port, the focus on the destination
        fr->BtnAdd->click();
        QCOMPARE(fr->box(QStringLiteral("loadport"))->text(), QStringLiteral("宁波"));
        QVERIFY(fr->box(QStringLiteral("destport"))->text().isEmpty());
        QCOMPARE(w->focusWidget(), fr->box(QStringLiteral("destport")));
        fr->box(QStringLiteral("destport"))->setText(QStringLiteral("鹿特丹"));
        fr->BtnSave->click();
        QCOMPARE(c.scalar(QStringLiteral("select loadport from pcyh where intno='0000000002'")).toString(), QStringLiteral("宁波"));
        // a change stores the loading port shown, like the other boxes
        fr->rowClicked(rowOf(fr->dataset(), "0000000001"));
        fr->box(QStringLiteral("loadport"))->setText(QStringLiteral("上海"));
        fr->BtnSave->click();
        // The change is written only to row 0000000001; the second row keeps its loading port.
        QCOMPARE(c.scalar(QStringLiteral("select loadport from pcyh where intno='0000000001'")).toString(), QStringLiteral("上海"));
        QCOMPARE(c.scalar(QStringLiteral("select loadport from pcyh where intno='0000000002'")).toString(), QStringLiteral("宁波"));
        w->close();
    }

    // ------------------------------------------------------------ menu keys
    void menuKeysOpenTheWindows() {
        test::TestHome home;
        // Called only to build the data module before the commands run.
        home.dm();
        registerOperatorCommands();
        session().OperatorNo = kAdministratorNo;
        QWidget mainWindow;
        mainWindow.show();

        // 操作员管理 leaves the main window enabled; closing the list enables it in any case
        QVERIFY(CommandTable::instance().run(QStringLiteral("M11"), &mainWindow));
        auto *list = mainWindow.findChild<Tfropcrl *>();
        QVERIFY(list && list->isVisible());
        QVERIFY(mainWindow.isEnabled());
        QVERIFY(WindowRegistry::instance().isOpen(QStringLiteral("Tfropcrl")));
        list->close();
        // Closing the list takes it out of the registry.
        QVERIFY(!WindowRegistry::instance().isOpen(QStringLiteral("Tfropcrl")));

        // 系统选项设置 disables the main window until the options window closes
        QVERIFY(CommandTable::instance().run(QStringLiteral("M14"), &mainWindow));
        auto *options = mainWindow.findChild<Tfrconfig *>();
        QVERIFY(options && options->isVisible());
        QVERIFY(!mainWindow.isEnabled());
        QCOMPARE(options->windowTitle(), QStringLiteral("系统选项"));
        QCOMPARE(options->PageControl1->count(), 11);
        QCOMPARE(options->PageControl1->tabText(Tfrconfig::OtherPage), QStringLiteral("其它设置"));
        options->close();
        QVERIFY(mainWindow.isEnabled());
    }

    // ------------------------------------------------------------ what a person sees
    void operatorListLooksRight() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        addOperatorRow(dm.ADOCon, QStringLiteral("002"), QStringLiteral("李四"));
        session().OperatorNo = kAdministratorNo;
        auto *list = new Tfropcrl(dm);
        list->show();
        QCOMPARE(list->windowTitle(), QStringLiteral("操作员管理"));
        QCOMPARE(list->DBGrid1->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("编号"));
        QCOMPARE(list->DBGrid1->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("用户名"));
        // Two rows: the home's starting row and 002.
        QCOMPARE(list->DBGrid1->model()->rowCount(), 2);
        saveShot(list, "opcrl");
        list->addClick();
        saveShot(list->addDialog(), "opadd");
        list->addDialog()->close();
        list->close();
    }
};

QTEST_MAIN(AdminWindows)
#include "test_admin_windows.moc"
