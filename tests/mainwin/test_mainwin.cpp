/*
 * Tests that drive the main window through its login, menu and table rights, navigator, startup
 * notices and closing backup, with no user present. FakePrompts records every message and question
 * and answers questions from a queue. Fixture installs it, builds the window on its own TestHome,
 * and replaces the window's hooks for today, terminate and modal exec, so login dialogs are filled
 * in and accepted or cancelled in process. FakeCommand puts its own handler under a menu key in
 * CommandTable, counting runs and optionally opening a window owned by the main window. Each test
 * builds its own Fixture, whose constructor resets the session so no operator carries over between
 * tests.
 */
#include "admin/backup.h"
#include "admin/ui/copydir.h"
#include "admin/ui/opadd.h"
#include "admin/ui/opcrl.h"
#include "admin/ui/oprights.h"
#include "data/password.h"
#include "shell/session.h"
#include "shell/startup.h"
#include "shell/ui/About.h"
#include "shell/ui/commands.h"
#include "shell/ui/company.h"
#include "shell/ui/flash.h"
#include "shell/ui/main.h"
#include "shell/ui/mainwidgets.h"
#include "shell/ui/password.h"
#include "shell/ui/prompts.h"
#include "shell/ui/start.h"
#include "support/testhome.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QToolButton>
#include <QtTest>

using namespace mx;

namespace mx {
// Declared here so changeOperatorClosesTheAdministratorsWindows can register the commands behind
// M11 and M82 before starting the window.
void registerOperatorCommands();
void registerMaintenanceCommands();
}

namespace {

// Answers the message and question boxes and keeps what they said.
struct FakePrompts : Prompts {
    // messages and titles grow in step, one entry each per message() call.
    QStringList messages, titles, questions;
    QList<bool> answers; // taken in order; 是 when empty
    void message(QWidget *, Kind, const QString &title, const QString &text) override {
        titles << title;
        messages << text;
        // events interleaves messages with the dialogs logged by Fixture's execModal, so a test
        // can check their order, as yearEndReminder does.
        events << QStringLiteral("message:") + text;
    }
    bool question(QWidget *, const QString &, const QString &text) override {
        questions << text;
        return answers.isEmpty() ? true : answers.takeFirst();
    }
    // Entries are prefixed message: or dialog: so both kinds share one ordered list.
    QStringList events;
};

// A main window on its own program folder, with given answers, date and login.
struct Fixture {
    test::TestHome home;
    FakePrompts prompts;
    std::unique_ptr<Tfrmain> w;
    // These are typed into the login dialog. Both start at 473, the number start() uses by default
    // and that administratorLogsIn expects as the operator.
    QString number = QStringLiteral("473"), password = QStringLiteral("473");
    bool cancelLogin = false;
    // The day the today hook returns; the status-bar date and reminder tests depend on it.
    QDate today{2026, 12, 12};
    // Counts calls of the terminate hook, which replaces ending the process.
    int terminated = 0;
    // Each modal dialog is recorded here by object name in the order it was run.
    QStringList shown; // dialogs shown modally, by object name
    QString numberOffered, passwordOffered;

    Fixture() {
        // Prompts are installed before the window is built, so any message raised during
        // construction is recorded. The session is reset so a previous test's operator does not
        // carry over.
        Prompts::install(&prompts);
        session().reset();
        w = std::make_unique<Tfrmain>(home.dm());
        w->hooks().today = [this] { return today; };
        w->hooks().terminate = [this] { ++terminated; };
        w->hooks().execModal = [this](QDialog &d) {
            shown << d.objectName();
            prompts.events << QStringLiteral("dialog:") + d.objectName();
            // The login dialog is answered here. Any other dialog is only recorded and counted as
            // accepted, so splash or guide windows never block a test.
            if (auto *login = qobject_cast<TFrpassword *>(&d)) {
                // What the dialog offers is captured before anything is typed, so tests can check
                // that the number is prefilled and the password is not.
                numberOffered = login->ComboBox1->currentText();
                passwordOffered = login->Edit1->text();
                if (cancelLogin) {
                    // Button2Click cancels and BokClick submits. Either way the dialog's own
                    // result is returned, so a failed login reports whatever BokClick left.
                    login->Button2Click();
                } else {
                    login->ComboBox1->setEditText(number);
                    login->Edit1->setText(password);
                    login->BokClick();
                }
                return d.result();
            }
            return int(QDialog::Accepted);
        };
    }
    ~Fixture() {
        // The window is destroyed first because its hooks capture this fixture; the prompts are
        // uninstalled only after it is gone.
        w.reset();
        Prompts::install(nullptr);
    }
    Connection &conn() { return home.dm().ADOCon; }
    // what the office's administrator sets up (on another PC), whoever is logged in here
    void exec(const QString &sql, const QVariantMap &p = {}) {
        const QString was = session().OperatorNo;
        // The rows are written as the administrator whatever the current operator's rights. The
        // previous operator is restored on both the normal and the exception path.
        session().OperatorNo = kAdministratorNo;
        try {
            conn().exec(sql, p);
        } catch (...) {
            session().OperatorNo = was;
            throw;
        }
        session().OperatorNo = was;
    }
    void addOperator(const QString &no) {
        // pw holds hashPassword(no), so each added operator's password equals the number, which is
        // what start() types.
        exec(QStringLiteral("insert into opcrl (bh, xm, pw, rh) values (:p1, :p2, :p3, :p4)"),
             {{QStringLiteral("p1"), no}, {QStringLiteral("p2"), QStringLiteral("操作员") + no},
              {QStringLiteral("p3"), hashPassword(no)}, {QStringLiteral("p4"), QString()}});
    }
    void addMenuRight(const QString &no, const QString &key, bool on) {
        // intno and name both receive the key; szbj carries whether the item is on.
        exec(QStringLiteral("insert into configo (bh, intno, name, szbj) values (:p1, :p2, :p3, :p4)"),
             {{QStringLiteral("p1"), no}, {QStringLiteral("p2"), key}, {QStringLiteral("p3"), key}, {QStringLiteral("p4"), on}});
    }
    void addTableRight(const QString &no, const QString &table, bool view) {
        // Every right column is set true except r, which takes view. :p2 fills both table-name
        // columns.
        exec(QStringLiteral("insert into oprhto (opno, tablename, ctablename, z, r, w, d, a, h) "
                            "values (:p1, :p2, :p2, :t, :p3, :t, :t, :t, :t)"),
             {{QStringLiteral("p1"), no}, {QStringLiteral("p2"), table}, {QStringLiteral("p3"), view}, {QStringLiteral("t"), true}});
    }
    void setConfig(const QString &field, const QVariant &v) { writeConfig(home.dm(), field, v); }
    // number and password are set to the same value, matching addOperator. The result is
    // FormShow's, true only when the login succeeded.
    bool start(const QString &no = QStringLiteral("473")) {
        number = no;
        password = no;
        return w->FormShow();
    }
};

// Counts the runs of a command key and opens a plain window owned by the main window.
struct FakeCommand {
    int runs = 0;
    QPointer<QWidget> opened;
    QString key;
    explicit FakeCommand(const QString &k, bool openWindow = true) : key(k) {
        // The handler captures this. The destructor puts back an empty handler so the table never
        // calls into a destroyed FakeCommand.
        CommandTable::instance().set(key, [this, openWindow](QWidget *main) {
            ++runs;
            if (openWindow) {
                opened = new QWidget(main, Qt::Window);
                // With delete-on-close, a window the test closes is freed and the QPointer becomes
                // null, so the delete in the destructor then does nothing.
                opened->setAttribute(Qt::WA_DeleteOnClose);
                opened->show();
            }
        });
    }
    ~FakeCommand() {
        CommandTable::instance().set(key, [](QWidget *) {});
        delete opened;
    }
};

} // namespace

class TestMainwin : public QObject {
    Q_OBJECT
private slots:
    void secondInstanceIsRefused();
    void statusDateInOptionsFormat();
    void closingRefusedWhileAWindowHoldsIt();
    void administratorLogsIn();
    void wrongLoginEndsTheRun_data();
    void wrongLoginEndsTheRun();
    void cancelEndsTheRunSilently();
    void menuRightsDisableItemsAndTwins();
    void administratorIgnoresMenuRights();
    void firstCharacterRule();
    void businessScopeHidesMenusEvenForAdministrator();
    void viewRightRefusedWhereverStarted();
    void allowedCommandRunsWithMainDisabled();
    void reminderListRefusals();
    void yearEndReminder_data();
    void yearEndReminder();
    void splashShownByOptionAndClickNoSwitchesItOff();
    void firstActivationOnlyOnce();
    void quickStartCheckBoxWritesOption();
    void closingWithYesBacksUpByWeekday();
    void closingWithNoMakesNoCopies();
    void changeOperatorRefusedWhileMasterWindowOpen();
    void changeOperatorClosesTheAdministratorsWindows_data();
    void changeOperatorClosesTheAdministratorsWindows();
    void menusTheLoginClosedStayClosedAfterAWindowCloses();
    void navigatorGroupsLinesAndCheckBox();
    void backgroundPictureKeptInOptions();
    void brochureClosingReenablesMain();
    void aboutLinksOpenAndClose();
    void missingHelpFileIsTold();
    void exitButtonStaysWhateverTheMenuRights();
};

// No Fixture is used here, so the prompts are installed and removed by hand. Two guards on the
// same folder: the first passes and the second is refused with exactly one message and title.
void TestMainwin::secondInstanceIsRefused() {
    test::TestHome home;
    FakePrompts p;
    Prompts::install(&p);
    SingleInstanceGuard first(home.folder());
    QVERIFY(checkSingleInstance(first));
    SingleInstanceGuard second(home.folder());
    QVERIFY(!checkSingleInstance(second));
    QCOMPARE(p.messages, QStringList{QStringLiteral("该程序正在运行!")});
    QCOMPARE(p.titles, QStringList{QStringLiteral("Marvix软件")});
    Prompts::install(nullptr);
}

void TestMainwin::administratorLogsIn() {
    Fixture f;
    QVERIFY(f.start());
    QCOMPARE(f.terminated, 0);
    QVERIFY(f.w->isLoggedIn());
    QCOMPARE(f.w->windowTitle(), QStringLiteral("Marvix样品贸易管理(V2009)-操作员:系统管理员"));
    QCOMPARE(session().OperatorNo, QStringLiteral("473"));
    // A successful login leaves FirstActivate set to T.
    QCOMPARE(session().FirstActivate, QStringLiteral("T"));
    // the number may be offered, the password never
    QCOMPARE(f.numberOffered, QStringLiteral("473"));
    QCOMPARE(f.passwordOffered, QString());
    // Panel 0 shows the slogan and panel 2 starts with the current-date label.
    QCOMPARE(f.w->statusPanel(0)->text(), Tfrmain::slogan());
    QVERIFY(f.w->statusPanel(2)->text().startsWith(QStringLiteral("当前日期:")));
    QVERIFY(f.home.dm().ATcompany->isActive());
    QVERIFY(f.prompts.messages.isEmpty());
}

// Each row is a bad login. A leading blank in the number is not ignored, so it fails like an
// unknown operator.
void TestMainwin::wrongLoginEndsTheRun_data() {
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("password");
    QTest::newRow("wrong password") << "473" << "474";
    QTest::newRow("empty password") << "473" << "";
    QTest::newRow("leading blank in number") << " 473" << "473";
    QTest::newRow("unknown operator") << "999" << "999";
}

void TestMainwin::wrongLoginEndsTheRun() {
    QFETCH(QString, number);
    QFETCH(QString, password);
    Fixture f;
    f.number = number;
    f.password = password;
    // A failed login returns false, calls terminate once, shows one message and leaves the
    // connection closed.
    QVERIFY(!f.w->FormShow());
    QCOMPARE(f.terminated, 1);
    QVERIFY(f.w->hasEnded());
    QVERIFY(!f.w->isLoggedIn());
    QCOMPARE(f.prompts.messages, QStringList{QStringLiteral("密码错误,非法用户！")});
    QVERIFY(!f.conn().isOpen());
}

void TestMainwin::cancelEndsTheRunSilently() {
    Fixture f;
    f.cancelLogin = true;
    // Cancelling also ends the run, but without any message.
    QVERIFY(!f.w->FormShow());
    QCOMPARE(f.terminated, 1);
    QVERIFY(f.prompts.messages.isEmpty());
}

void TestMainwin::menuRightsDisableItemsAndTwins() {
    Fixture f;
    // Operator 401 gets five items switched off and M23 switched on explicitly.
    f.addOperator(QStringLiteral("401"));
    for (const char *k : {"M22", "M44", "M51", "M95", "M14"})
        f.addMenuRight(QStringLiteral("401"), QString::fromLatin1(k), false);
    f.addMenuRight(QStringLiteral("401"), QStringLiteral("M23"), true);
    QVERIFY(f.start(QStringLiteral("401")));
    Tfrmain &w = *f.w;
    QVERIFY(!w.menuItem(QStringLiteral("M22"))->isEnabled());
    // ToolButton2 is the toolbar twin of M22 and is disabled with it; the navigator entry follows
    // as well.
    QVERIFY(!w.toolButton(QStringLiteral("ToolButton2"))->isEnabled());
    QVERIFY(!w.navigatorEntry(QStringLiteral("M22"))->isEnabled());
    QVERIFY(!w.menuItem(QStringLiteral("M44"))->isEnabled());
    QVERIFY(!w.navigatorEntry(QStringLiteral("M44"))->isEnabled());
    QVERIFY(!w.navigatorLine(QStringLiteral("M51"))->isEnabled());
    QVERIFY(!w.navigatorEntry(QStringLiteral("M14"))->isEnabled());
    // the calculator's button runs the same item, so it follows the row as well
    QVERIFY(!w.menuItem(QStringLiteral("M95"))->isEnabled());
    QVERIFY(!w.toolButton(QStringLiteral("ToolButton8"))->isEnabled());
    // M23 is on by its row, and M24 has no row at all yet stays enabled, so a missing row leaves
    // an item usable.
    QVERIFY(w.menuItem(QStringLiteral("M23"))->isEnabled());
    QVERIFY(w.toolButton(QStringLiteral("ToolButton1"))->isEnabled());
    QVERIFY(w.menuItem(QStringLiteral("M24"))->isEnabled());

    // a disabled picture does not react to the mouse
    FakeCommand provider(QStringLiteral("M22"));
    QTest::mouseClick(w.navigatorEntry(QStringLiteral("M22")), Qt::LeftButton);
    QCOMPARE(provider.runs, 0);

    // the next operator starts from every item enabled
    f.number = f.password = QStringLiteral("473");
    // M12Click logs in again through the login hook, now with the administrator's number set just
    // above.
    w.M12Click();
    QVERIFY(w.menuItem(QStringLiteral("M22"))->isEnabled());
    QVERIFY(w.toolButton(QStringLiteral("ToolButton2"))->isEnabled());
    QVERIFY(w.navigatorEntry(QStringLiteral("M22"))->isEnabled());
    QVERIFY(w.navigatorLine(QStringLiteral("M51"))->isEnabled());
    QVERIFY(w.menuItem(QStringLiteral("M95"))->isEnabled());
    QCOMPARE(session().OperatorNo, QStringLiteral("473"));
}

void TestMainwin::administratorIgnoresMenuRights() {
    Fixture f;
    // Rows switching M22 and M4 off exist for 473, yet the administrator's items all stay enabled.
    f.addMenuRight(QStringLiteral("473"), QStringLiteral("M22"), false);
    f.addMenuRight(QStringLiteral("473"), QStringLiteral("M4"), false);
    QVERIFY(f.start());
    QVERIFY(f.w->menuItem(QStringLiteral("M22"))->isEnabled());
    QVERIFY(f.w->menuItem(QStringLiteral("M4"))->isEnabled());
    QVERIFY(f.w->toolButton(QStringLiteral("ToolButton2"))->isEnabled());
}

void TestMainwin::firstCharacterRule() {
    Fixture f;
    f.addOperator(QStringLiteral("101"));
    // Operator 101 loses M3 and M4 and the ToolButton4–6 shortcuts by the first character of the
    // number, with no menu-right rows at all.
    QVERIFY(f.start(QStringLiteral("101")));
    Tfrmain &w = *f.w;
    QVERIFY(!w.menuItem(QStringLiteral("M3"))->isEnabled());
    QVERIFY(!w.menuItem(QStringLiteral("M4"))->isEnabled());
    for (const char *b : {"ToolButton4", "ToolButton5", "ToolButton6"})
        QVERIFY2(!w.toolButton(QString::fromLatin1(b))->isVisible(), b);
    QVERIFY(w.toolButton(QStringLiteral("ToolButton1"))->isVisible());

    // Operator 402, whose number starts differently, gets those menus back after the change of
    // operator.
    f.addOperator(QStringLiteral("402"));
    f.number = f.password = QStringLiteral("402");
    w.M12Click();
    QVERIFY(w.menuItem(QStringLiteral("M3"))->isEnabled());
    QVERIFY(w.menuItem(QStringLiteral("M4"))->isEnabled());
    QVERIFY(w.toolButton(QStringLiteral("ToolButton4"))->isVisible());
}

void TestMainwin::businessScopeHidesMenusEvenForAdministrator() {
    Fixture f;
    // With saleinbj and exportbj both false, menus M3 to M7 are hidden even for the administrator.
    // Group selectors 1 to 3 disappear and selector 4 moves up to y 140.
    f.setConfig(QStringLiteral("saleinbj"), false);
    f.setConfig(QStringLiteral("exportbj"), false);
    QVERIFY(f.start());
    Tfrmain &w = *f.w;
    for (const char *k : {"M3", "M4", "M5", "M6", "M7"})
        QVERIFY2(!w.menuItem(QString::fromLatin1(k))->isVisible(), k);
    for (const char *k : {"M1", "M2", "M8", "M9"})
        QVERIFY2(w.menuItem(QString::fromLatin1(k))->isVisible(), k);
    for (const char *b : {"ToolButton4", "ToolButton5", "ToolButton6"})
        QVERIFY2(!w.toolButton(QString::fromLatin1(b))->isVisible(), b);
    QVERIFY(w.groupSelector(1)->isHidden());
    QVERIFY(w.groupSelector(2)->isHidden());
    QVERIFY(w.groupSelector(3)->isHidden());
    QCOMPARE(w.groupSelector(4)->y(), 140);

    // domestic only off: the export group moves up
    f.setConfig(QStringLiteral("exportbj"), true);
    w.M12Click();
    QVERIFY(w.menuItem(QStringLiteral("M3"))->isVisible());
    QVERIFY(!w.menuItem(QStringLiteral("M4"))->isVisible());
    QVERIFY(!w.groupSelector(3)->isHidden());
    QCOMPARE(w.groupSelector(3)->y(), 140);
    // Once the export group shows again it takes y 140, and selector 4 moves to 268, 128 below it.
    QCOMPARE(w.groupSelector(4)->y(), 268);
}

void TestMainwin::viewRightRefusedWhereverStarted() {
    Fixture f;
    f.addOperator(QStringLiteral("401"));
    // View is false for outlist and customer, so the sales list (M44) and the customer list (M24)
    // are refused.
    f.addTableRight(QStringLiteral("401"), QStringLiteral("outlist"), false);
    f.addTableRight(QStringLiteral("401"), QStringLiteral("customer"), false);
    FakeCommand sales(QStringLiteral("M44")), customers(QStringLiteral("M24"));
    QVERIFY(f.start(QStringLiteral("401")));
    Tfrmain &w = *f.w;
    w.show();

    // the items whose windows the view right refuses are not offered, wherever a person would start them
    QVERIFY(!w.menuItem(QStringLiteral("M44"))->isEnabled());
    QVERIFY(!w.navigatorEntry(QStringLiteral("M44"))->isEnabled());
    QVERIFY(!w.menuItem(QStringLiteral("M24"))->isEnabled());
    QVERIFY(!w.toolButton(QStringLiteral("ToolButton3"))->isEnabled());
    // Group 0 is selected so the customer entry is visible before it is clicked.
    w.selectGroup(0);
    QVERIFY(!w.navigatorEntry(QStringLiteral("M24"))->isEnabled());
    QTest::mouseClick(w.navigatorEntry(QStringLiteral("M24")), Qt::LeftButton);
    QVERIFY(f.prompts.messages.isEmpty());
    // and the command itself still refuses them
    w.runMenu(QStringLiteral("M44"));
    w.runMenu(QStringLiteral("M24"));
    QCOMPARE(sales.runs, 0);
    QCOMPARE(customers.runs, 0);
    // One refusal message for each runMenu call, and neither fake command ran.
    QCOMPARE(f.prompts.messages, QStringList(2, QStringLiteral("该用户无查看权限！")));
    QVERIFY(w.isEnabled());
    QVERIFY(!f.home.dm().AQoutlist->isActive());

    // the administrator is never tested; the summaries test nobody
    FakeCommand summary(QStringLiteral("M56"));
    QTest::mouseClick(w.navigatorLine(QStringLiteral("M56")), Qt::LeftButton);
    QCOMPARE(summary.runs, 1);
}

void TestMainwin::allowedCommandRunsWithMainDisabled() {
    Fixture f;
    FakeCommand sales(QStringLiteral("M44"));
    QVERIFY(f.start());
    Tfrmain &w = *f.w;
    w.show();
    w.menuItem(QStringLiteral("M44"))->trigger();
    QCOMPARE(sales.runs, 1);
    // the list reads its own rows: no shared dataset is prepared for it
    QVERIFY(!f.home.dm().AQoutlist->isActive());
    // the main window waits, the opened window takes input
    QVERIFY(!w.isEnabled());
    QVERIFY(sales.opened && sales.opened->isEnabled());
    // Re-enabling and disabling the main window again leaves the opened window enabled.
    w.setEnabled(true);
    w.setEnabled(false);
    QVERIFY(sales.opened->isEnabled());
    sales.opened->close();
    w.setEnabled(true);

    // a command that opens nothing leaves the main window usable
    FakeCommand nothing(QStringLiteral("M25"), false);
    w.menuItem(QStringLiteral("M25"))->trigger();
    QCOMPARE(nothing.runs, 1);
    QVERIFY(w.isEnabled());
}

void TestMainwin::reminderListRefusals() {
    Fixture f;
    f.addOperator(QStringLiteral("401"));
    FakeCommand list(QStringLiteral("M34"));
    // The administrator is logged in here. With no planlist rows the reminder list is refused with
    // a message, and its dataset stays closed.
    QVERIFY(f.start());
    f.w->runMenu(QStringLiteral("M34"));
    QCOMPARE(f.prompts.messages, QStringList{QStringLiteral("查无提醒订货单!")});
    QVERIFY(!f.home.dm().AQplanlist->isActive());
    QCOMPARE(list.runs, 0);

    // One row with awake true is enough for the list to run and hold exactly one record.
    f.exec(QStringLiteral("insert into planlist (intno, awake) values (:p1, :p2)"),
           {{QStringLiteral("p1"), QStringLiteral("2612000001")}, {QStringLiteral("p2"), true}});
    f.w->runMenu(QStringLiteral("M34"));
    QCOMPARE(list.runs, 1);
    QCOMPARE(f.home.dm().AQplanlist->recordCount(), 1);
    // The list is closed, the main window given back and the dataset closed, so the later refusal
    // starts from a clean state.
    list.opened->close();
    f.w->setEnabled(true);
    f.home.dm().AQplanlist->close();

    // the reminder list asks the export orders' view right like 查录订货单
    f.addTableRight(QStringLiteral("401"), QStringLiteral("planlist"), false);
    f.number = f.password = QStringLiteral("401");
    f.w->M12Click();
    f.prompts.messages.clear();
    // Both the reminder list and M32 are refused, and the run count stays at 1.
    f.w->runMenu(QStringLiteral("M34"));
    f.w->runMenu(QStringLiteral("M32"));
    QCOMPARE(f.prompts.messages, QStringList(2, QStringLiteral("该用户无查看权限！")));
    QCOMPARE(list.runs, 1);
}

void TestMainwin::yearEndReminder_data() {
    QTest::addColumn<QDate>("today");
    QTest::addColumn<bool>("reminded");
    // The rows bracket the reminder period at both ends: the day before it starts, its first and
    // last days, and the first day of the next year.
    QTest::newRow("25 December") << QDate(2026, 12, 25) << false;
    QTest::newRow("26 December") << QDate(2026, 12, 26) << true;
    QTest::newRow("31 December") << QDate(2026, 12, 31) << true;
    QTest::newRow("1 January") << QDate(2027, 1, 1) << false;
}

void TestMainwin::yearEndReminder() {
    QFETCH(QDate, today);
    QFETCH(bool, reminded);
    Fixture f;
    f.today = today;
    QVERIFY(f.start());
    const QString text = yearEndReminderText();
    QCOMPARE(f.prompts.messages.contains(text), reminded);
    if (reminded) // before the login
        QVERIFY(f.prompts.events.indexOf(QStringLiteral("message:") + text) <
                f.prompts.events.indexOf(QStringLiteral("dialog:Frpassword")));
}

void TestMainwin::splashShownByOptionAndClickNoSwitchesItOff() {
    {
        Fixture f;
        QVERIFY(f.start());
        // With default options the splash is the first modal dialog shown.
        QCOMPARE(f.shown.first(), QStringLiteral("Frflash"));
    }
    Fixture f;
    TFrflash splash(f.home.dm(), f.w.get());
    // Each click asks the same question; yes turns flashbj on and no turns it off.
    f.prompts.answers = {true};
    splash.Image1Click();
    QVERIFY(configFlag(f.home.dm(), QStringLiteral("flashbj")));
    f.prompts.answers = {false};
    splash.Image1Click();
    QCOMPARE(f.prompts.questions, QStringList(2, QStringLiteral("以后启动时是否要显示此图示?")));
    QVERIFY(!configFlag(f.home.dm(), QStringLiteral("flashbj")));
    // The splash's timer is set to 3000 ms.
    QVERIFY(splash.Timer1->interval() == 3000);

    // The next login, with flashbj now off, shows no splash.
    QVERIFY(f.start());
    QVERIFY(!f.shown.contains(QStringLiteral("Frflash")));
}

void TestMainwin::firstActivationOnlyOnce() {
    Fixture f;
    const QDateTime soon = f.today.addDays(2).startOfDay();
    // One contact row and one order row, each due two days after the fixture's today and marked
    // awake, so both startup notices are raised.
    f.exec(QStringLiteral("insert into relationjs (nextdate, terms, awake) values (:p1, :p2, :p3)"),
           {{QStringLiteral("p1"), soon}, {QStringLiteral("p2"), 3.0}, {QStringLiteral("p3"), true}});
    f.exec(QStringLiteral("insert into planlist (intno, outdate, terms, awake) values (:p1, :p2, :p3, :p4)"),
           {{QStringLiteral("p1"), QStringLiteral("2612000001")}, {QStringLiteral("p2"), soon},
            {QStringLiteral("p3"), 5.0}, {QStringLiteral("p4"), true}});
    QVERIFY(f.start());
    f.shown.clear();
    // activations: the first one, then one after the main window was disabled and enabled again
    auto activate = [&] {
        QEvent act(QEvent::WindowActivate);
        QApplication::sendEvent(f.w.get(), &act);
        QCoreApplication::processEvents();
    };
    activate();
    f.w->setEnabled(false);
    f.w->setEnabled(true);
    activate();
    // Across two activations the guide is shown and the two notices raised only once, and the
    // order dataset is left closed.
    QCOMPARE(f.shown, QStringList{QStringLiteral("Frstart")});
    QCOMPARE(f.prompts.messages, (QStringList{QStringLiteral("最近有部分客户联系事务,请到客户联系记录查询!"),
                                              QStringLiteral("最近有部分客户订货单即将交货,请到订单查询!")}));
    QVERIFY(!f.home.dm().AQplanlist->isActive());

    // with the guide switched off and nothing due, the first activation shows nothing
    Fixture g;
    // With startbj true the guide is switched off; FormActivate is called directly, without an
    // event.
    g.setConfig(QStringLiteral("startbj"), true);
    QVERIFY(g.start());
    g.shown.clear();
    g.w->FormActivate();
    QVERIFY(g.shown.isEmpty());
    QVERIFY(g.prompts.messages.isEmpty());
    // the toolbar button still shows it
    g.w->toolButton(QStringLiteral("ToolButton10"))->trigger();
    QCOMPARE(g.shown, QStringList{QStringLiteral("Frstart")});
}

void TestMainwin::quickStartCheckBoxWritesOption() {
    Fixture f;
    TFrstart guide(f.home.dm(), f.w.get());
    guide.show();
    QVERIFY(!guide.CheckBox1->isChecked());
    QVERIFY(guide.Memo1->toPlainText().contains(QStringLiteral("《快 速 入 门》")));
    // a new database holds no rows: the guide promises no example rows
    QVERIFY2(!guide.Memo1->toPlainText().contains(QStringLiteral("示例")), qPrintable(guide.Memo1->toPlainText()));
    QVERIFY(guide.Memo1->toPlainText().contains(QStringLiteral("新建的数据库是空的")));
    // The click lands 6 pixels in, halfway down, on the check box itself. Checking it writes
    // startbj at once, and a new guide reads the option back.
    QTest::mouseClick(guide.CheckBox1, Qt::LeftButton, {}, QPoint(6, guide.CheckBox1->height() / 2));
    QVERIFY(guide.CheckBox1->isChecked());
    QVERIFY(readConfig(f.home.dm(), QStringLiteral("startbj")).toBool());
    guide.close();
    TFrstart again(f.home.dm(), f.w.get());
    again.show();
    QVERIFY(again.CheckBox1->isChecked());
}

void TestMainwin::closingWithYesBacksUpByWeekday() {
    Fixture f;
    f.today = QDate(2026, 12, 9); // a Wednesday
    QVERIFY(f.start());
    f.w->show();
    f.prompts.answers = {true};
    f.w->close();
    QCOMPARE(f.prompts.questions, QStringList{QStringLiteral("若系统正常,则选择[是],否则选择[否]")});
    QCOMPARE(f.terminated, 1);
    const QString folder = f.home.folder();
    // the database file's copy, or the server's dump of its database (the file is the server's)
    const QString db = backupFileName(f.home.settings());
    // These are the first bytes of an SQLite database file and of a pg_dump custom-format archive.
    const QByteArray magic = f.home.isPostgres() ? QByteArray("PGDMP") : QByteArray("SQLite format 3");
    // For this weekday both BAK and BAK3 receive the copy, and BAK4 is not created.
    for (const char *bak : {"/BAK/", "/BAK3/"}) {
        QFile copy(folder + QLatin1String(bak) + db);
        QVERIFY2(copy.open(QIODevice::ReadOnly), qPrintable(copy.fileName()));
        QCOMPARE(copy.read(magic.size()), magic);
        // the PC's own settings hold the server's password: never in a backup
        QVERIFY(!QFileInfo::exists(folder + QLatin1String(bak) + QStringLiteral("connection.ini")));
    }
    QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/BAK4")));
    QVERIFY(f.prompts.messages.contains(QStringLiteral("数据备份完毕！ ")));
    // Closing ends with the connection closed.
    QVERIFY(!f.conn().isOpen());
}

void TestMainwin::statusDateInOptionsFormat() {
    Fixture f;
    // Format and separator come from the options table. With the fixed today the status bar reads
    // year-month-day joined by dashes.
    f.setConfig(QStringLiteral("dateformat"), QStringLiteral("yyyy-mm-dd"));
    f.setConfig(QStringLiteral("dateseparator"), QStringLiteral("-"));
    QVERIFY(f.start());
    QCOMPARE(f.w->statusPanel(2)->text(), QStringLiteral("当前日期:2026-12-12"));
}

void TestMainwin::closingRefusedWhileAWindowHoldsIt() {
    Fixture f;
    FakeCommand sales(QStringLiteral("M44"));
    QVERIFY(f.start());
    f.w->show();
    f.w->menuItem(QStringLiteral("M44"))->trigger();
    QVERIFY(!f.w->isEnabled());
    // Alt+F4 on the waiting main window: no backup question, no end of the run
    QVERIFY(!f.w->close());
    QVERIFY(f.prompts.questions.isEmpty());
    QCOMPARE(f.terminated, 0);
    // The connection stays open because the refused close did not end the run.
    QVERIFY(f.conn().isOpen());
    QVERIFY(sales.opened && sales.opened->isVisible());
    // once the list is closed the main window closes as usual
    sales.opened->close();
    // Setting the window enabled again stands in for what a closing list does, after which a
    // normal close asks the backup question.
    f.w->setEnabled(true);
    // Answering no closes without a backup, and terminate is called once.
    f.prompts.answers = {false};
    QVERIFY(f.w->close());
    QCOMPARE(f.terminated, 1);
}

void TestMainwin::closingWithNoMakesNoCopies() {
    Fixture f;
    QVERIFY(f.start());
    f.w->show();
    f.prompts.answers = {false};
    f.w->close();
    QCOMPARE(f.terminated, 1);
    // Answering no makes no backup folder and shows no message.
    QVERIFY(!QFileInfo::exists(f.home.folder() + QStringLiteral("/BAK")));
    QVERIFY(f.prompts.messages.isEmpty());
}

void TestMainwin::changeOperatorRefusedWhileMasterWindowOpen() {
    Fixture f;
    QVERIFY(f.start());
    f.addOperator(QStringLiteral("401"));
    // the windows open are asked: the customers, the manufacturers, the catalogue, the export lists
    for (const char *className : {"TFrcustomer", "TFrprovider", "TFrkcsp", "Tfroutwlist", "Tfrplanlist"}) {
        QWidget window;
        // Each class is registered in turn. Any one of them blocks M12 with a message, shows no
        // dialog and keeps the administrator logged in.
        WindowRegistry::instance().add(&window, QString::fromLatin1(className));
        f.shown.clear();
        f.prompts.messages.clear();
        f.number = f.password = QStringLiteral("401");
        f.w->runMenu(QStringLiteral("M12"));
        QCOMPARE(f.prompts.messages, QStringList{QStringLiteral("还有程序未退出,请先退出所有程序后再交换操作员!")});
        QVERIFY(f.shown.isEmpty());
        QCOMPARE(session().OperatorNo, QStringLiteral("473"));
        WindowRegistry::instance().remove(&window);
    }
    // With every window removed from the registry the change goes through and the title names the
    // new operator.
    f.w->runMenu(QStringLiteral("M12"));
    QCOMPARE(session().OperatorNo, QStringLiteral("401"));
    QCOMPARE(f.w->windowTitle(), QStringLiteral("Marvix样品贸易管理(V2009)-操作员:操作员401"));
}

void TestMainwin::navigatorGroupsLinesAndCheckBox() {
    Fixture f;
    QVERIFY(f.start());
    Tfrmain &w = *f.w;
    w.show();
    QCOMPARE(w.currentGroup(), 0);
    QVERIFY(w.groupSelector(0)->isTabStyle());
    // Clicking selector 2 shows only page 2 and gives only its selector the tab look.
    QTest::mouseClick(w.groupSelector(2), Qt::LeftButton);
    QCOMPARE(w.currentGroup(), 2);
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(w.groupPage(i)->isVisible(), i == 2);
        QCOMPARE(w.groupSelector(i)->isTabStyle(), i == 2);
    }
    NavLine *line = w.navigatorLine(QStringLiteral("M58"));
    QVERIFY(line->isVisible());
    // Entering the line turns it red, and leaving turns it back.
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(line, &enter);
    QVERIFY(line->isRed());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(line, &leave);
    QVERIFY(!line->isRed());

    QVERIFY(w.navigatorCheckBox()->isChecked());
    // Unchecking hides the navigator column and its pages and shows the background picture;
    // checking brings the column back.
    w.navigatorCheckBox()->click();
    QVERIFY(!w.navigatorColumn()->isVisible());
    QVERIFY(!w.groupPage(2)->isVisible());
    QVERIFY(w.backgroundPicture()->isVisible());
    w.navigatorCheckBox()->click();
    QVERIFY(w.navigatorColumn()->isVisible());
}

void TestMainwin::backgroundPictureKeptInOptions() {
    Fixture f;
    const QString file = f.home.folder() + QStringLiteral("/bg.png");
    QImage img(64, 48, QImage::Format_RGB32);
    img.fill(Qt::darkGreen);
    QVERIFY(img.save(file));
    QVERIFY(f.start());
    // The blanks around the path are trimmed before it is stored in picfilename, and the picture
    // loads at the file's 64×48 size.
    f.w->setBackgroundPicture(QStringLiteral("  ") + file + QStringLiteral(" "));
    QCOMPARE(readConfig(f.home.dm(), QStringLiteral("picfilename")).toString(), file);
    QCOMPARE(f.w->backgroundPicture()->picture().size(), QSize(64, 48));

    // the next start loads it again; a missing file leaves the design picture without a word
    Fixture g;
    g.setConfig(QStringLiteral("picfilename"), file);
    QVERIFY(g.start());
    QCOMPARE(g.w->backgroundPicture()->picture().size(), QSize(64, 48));
    Fixture h;
    // A missing file is ignored: no message, and the picture is not the 64×48 one.
    h.setConfig(QStringLiteral("picfilename"), h.home.folder() + QStringLiteral("/missing.jpg"));
    QVERIFY(h.start());
    QVERIFY(h.w->backgroundPicture()->picture().size() != QSize(64, 48));
    QVERIFY(h.prompts.messages.isEmpty());
}

void TestMainwin::brochureClosingReenablesMain() {
    Fixture f;
    f.exec(QStringLiteral("update company set doc = :p1"), {{QStringLiteral("p1"), QStringLiteral("本公司专营各类样品")}});
    QVERIFY(f.start());
    f.w->show();
    // The brochure disables the main window while it is open, and closing it enables the main
    // window again.
    f.w->runMenu(QStringLiteral("M94"));
    QVERIFY(!f.w->isEnabled());
    auto *brochure = f.w->findChild<TFrcompany *>();
    QVERIFY(brochure);
    QVERIFY(brochure->isVisible() && brochure->isEnabled());
    QCOMPARE(brochure->windowTitle(), QStringLiteral("Marvix软件产品"));
    QCOMPARE(brochure->Memo1->toPlainText(), QStringLiteral("本公司专营各类样品"));
    brochure->close();
    QVERIFY(f.w->isEnabled());
    // Closing leaves the stored doc text unchanged and the company dataset in Browse state.
    QCOMPARE(f.conn().scalar(QStringLiteral("select doc from company")).toString(), QStringLiteral("本公司专营各类样品"));
    QCOMPARE(f.home.dm().ATcompany->state(), Dataset::Browse);
}

void TestMainwin::aboutLinksOpenAndClose() {
    TAboutBox box;
    QList<QUrl> opened;
    // openUrl is replaced so clicks are recorded instead of opening anything. Each link click
    // records one URL and hides the box.
    box.openUrl = [&](const QUrl &u) {
        opened << u;
        return true;
    };
    box.show();
    QTest::mouseClick(box.MailLink, Qt::LeftButton);
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened[0].scheme(), QStringLiteral("mailto"));
    QVERIFY(!box.isVisible());
    box.show();
    QTest::mouseClick(box.HomeLink, Qt::LeftButton);
    QCOMPARE(opened.size(), 2);
    // The home link opens exactly the text it shows.
    QCOMPARE(opened[1].toString(), box.HomeLink->text());
    QVERIFY(!box.isVisible());
}

void TestMainwin::missingHelpFileIsTold() {
    Fixture f;
    QVERIFY(f.start());
    f.w->menuItem(QStringLiteral("M92"))->trigger();
    QCOMPARE(f.prompts.messages.size(), 1);
    // A missing help file raises one message naming mxhelp.chm and leaves the main window enabled.
    QVERIFY(f.prompts.messages[0].contains(QStringLiteral("mxhelp.chm")));
    QVERIFY(f.w->isEnabled());
}

// 退出's menu right enables or disables its menu item only: the tool bar's 退出 stays and ends the
// run for an operator whose rights close 系统管理 and 退出系统.
void TestMainwin::exitButtonStaysWhateverTheMenuRights() {
    Fixture f;
    f.addOperator(QStringLiteral("402"));
    // M1 and M19 are switched off for operator 402.
    f.addMenuRight(QStringLiteral("402"), QStringLiteral("M1"), false);
    f.addMenuRight(QStringLiteral("402"), QStringLiteral("M19"), false);
    QVERIFY(f.start(QStringLiteral("402")));
    Tfrmain &w = *f.w;
    w.show();
    QVERIFY(!w.menuItem(QStringLiteral("M19"))->isEnabled());
    QAction *exit = w.toolButton(QStringLiteral("ToolButton9"));
    QVERIFY(exit->isEnabled());
    FakeCommand quit(QStringLiteral("M19"), false);
    QToolButton *button = nullptr;
    // The toolbar's real button is found among the action's associated widgets, so the click goes
    // through the widget a user would press.
    for (QObject *o : exit->associatedObjects())
        if (auto *b = qobject_cast<QToolButton *>(o))
            button = b;
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(quit.runs, 1);
}

// 更换操作员 with a window of the administrator's work open: the window closes with the
// administrator's session, so the next operator never saves in it.
void TestMainwin::changeOperatorClosesTheAdministratorsWindows_data() {
    QTest::addColumn<QString>("window");
    // Each row names the window to have open when the operator changes.
    for (const char *w : {"操作员管理", "新增", "权限设置", "数据备份恢复"})
        QTest::newRow(w) << QString::fromUtf8(w);
}

void TestMainwin::changeOperatorClosesTheAdministratorsWindows() {
    QFETCH(QString, window);
    // The real commands are registered so M11 and M82 open the real administration windows instead
    // of fakes.
    registerOperatorCommands();
    registerMaintenanceCommands();
    Fixture f;
    f.addOperator(QStringLiteral("402"));
    QVERIFY(f.start());
    Tfrmain &w = *f.w;
    w.show();
    // Finds a visible top-level window by object name, or returns null.
    auto visibleWindow = [](const char *objectName) -> QWidget * {
        for (QWidget *t : QApplication::topLevelWidgets())
            if (t->objectName() == QLatin1String(objectName) && t->isVisible())
                return t;
        return nullptr;
    };
    QPointer<QWidget> open;
    if (window == QStringLiteral("数据备份恢复")) {
        w.menuItem(QStringLiteral("M82"))->trigger();
        open = visibleWindow("frcopydir");
    } else {
        w.menuItem(QStringLiteral("M11"))->trigger();
        auto *list = qobject_cast<Tfropcrl *>(visibleWindow("fropcrl"));
        QVERIFY(list);
        open = list;
        if (window == QStringLiteral("新增")) {
            list->ToolAdd->trigger();
            open = list->addDialog();
        } else if (window == QStringLiteral("权限设置")) {
            // Operator 402 is made current in the list before its rights window is opened.
            QVERIFY(list->operators()->locate(QStringLiteral("bh"), QStringLiteral("402")));
            list->ToolRights->trigger();
            open = list->rightsWindow();
        }
    }
    QVERIFY(open && open->isVisible());
    // Either the main window is enabled or the opened window is visible.
    QVERIFY(w.isEnabled() || open->isVisible());

    f.number = f.password = QStringLiteral("402");
    w.menuItem(QStringLiteral("M12"))->trigger();
    QCOMPARE(session().OperatorNo, QStringLiteral("402"));
    // After the change the window that was open is gone or hidden, and none of the four
    // administration windows is visible.
    QVERIFY(!open || !open->isVisible());
    for (const char *name : {"fropcrl", "Fropadd", "froprights", "frcopydir"})
        QVERIFY2(!visibleWindow(name), name);
    QVERIFY(w.isEnabled());
    // No rights or menu rows were written, so nothing was saved during the change of operator.
    QCOMPARE(f.conn().scalar(QStringLiteral("select count(*) from oprhto")).toInt(), 0);
    QCOMPARE(f.conn().scalar(QStringLiteral("select count(*) from configo")).toInt(), 0);
}

// A menu the login's plan closed (基本资料 by the operator's menu rights, 外销业务 and 内销业务 by
// the first character of his number) stays closed after a window of the menus gives the main
// window back.
void TestMainwin::menusTheLoginClosedStayClosedAfterAWindowCloses() {
    Fixture f;
    f.addOperator(QStringLiteral("101"));
    // Operator 101 loses M2 by a menu right, and M3 and M4 by the first character of the number.
    f.addMenuRight(QStringLiteral("101"), QStringLiteral("M2"), false);
    FakeCommand options(QStringLiteral("M14"));
    QVERIFY(f.start(QStringLiteral("101")));
    Tfrmain &w = *f.w;
    w.show();
    // A menu counts as closed when neither its action nor its submenu is enabled. M1 and M8 must
    // stay enabled, so the check cannot pass by everything being shut.
    auto closedMenus = [&] {
        for (const char *k : {"M2", "M3", "M4"}) {
            QAction *a = w.menuItem(QString::fromLatin1(k));
            if (a->isEnabled() || (a->menu() && a->menu()->isEnabled()))
                return false;
        }
        return w.menuItem(QStringLiteral("M1"))->isEnabled() && w.menuItem(QStringLiteral("M8"))->isEnabled();
    };
    QVERIFY(closedMenus());
    w.menuItem(QStringLiteral("M14"))->trigger();
    QCOMPARE(options.runs, 1);
    QVERIFY(!w.isEnabled());
    // the window closes and gives the main window back, as every window of the menus does
    options.opened->close();
    w.setEnabled(true);
    QVERIFY(closedMenus());
    // When MX_SCREENSHOT_DIR is set, the window is saved as a picture there for inspection.
    if (const QByteArray dir = qgetenv("MX_SCREENSHOT_DIR"); !dir.isEmpty())
        w.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/mainwin_menus_after_close.png"));
    // what the operator sees: the menu bar does not open 基本资料
    QMenuBar *bar = w.menuBar();
    // The M2 entry still takes room on the bar, so the click below hits it, yet its submenu does
    // not open.
    QVERIFY(!bar->actionGeometry(w.menuItem(QStringLiteral("M2"))).isEmpty());
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(w.menuItem(QStringLiteral("M2"))).center());
    QVERIFY(!w.menuItem(QStringLiteral("M2"))->menu()->isVisible());
}

// QTEST_MAIN supplies main() and the application object. The moc include is needed because the
// Q_OBJECT test class is declared in this .cpp file.
QTEST_MAIN(TestMainwin)
#include "test_mainwin.moc"

