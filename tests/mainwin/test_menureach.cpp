// The navigator's pictures and links and the toolbar's buttons open what a menu item opens: they
// are usable exactly where that item is, whether a row of the operator's menu rights or the first
// character of his number closed the item itself or its whole top menu.
#include "data/password.h"
#include "shell/session.h"
#include "shell/ui/commands.h"
#include "shell/ui/main.h"
#include "shell/ui/mainwidgets.h"
#include "shell/ui/password.h"
#include "shell/ui/prompts.h"
#include "support/testhome.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

using namespace mx;

namespace {

// Records each message text instead of showing it, and answers every question with false; the test
// asserts the list stays empty, so a click that raises any prompt fails its row.
struct SilentPrompts : Prompts {
    QStringList messages;
    void message(QWidget *, Kind, const QString &, const QString &text) override { messages << text; }
    bool question(QWidget *, const QString &, const QString &) override { return false; }
};

// Counts the runs of one command key; opens nothing, so the main window stays usable.
struct CountingCommand {
    // The command-table key whose entry this object replaces for its lifetime.
    QString key;
    int runs = 0;
    // The installed lambda captures this, so the object must outlive every run of the key; the
    // destructor swaps in a no-op so the table keeps no pointer to a destroyed counter.
    explicit CountingCommand(const QString &k) : key(k) {
        CommandTable::instance().set(key, [this](QWidget *main) {
            ++runs;
            // Re-enables the main widget when one is passed, so it still takes the next click
            // after a run.
            if (main)
                main->setEnabled(true);
        });
    }
    // Leaves a do-nothing entry for the key instead of the lambda that points at this object.
    ~CountingCommand() { CommandTable::instance().set(key, [](QWidget *) {}); }
};

// One fresh test home per row: prompts are installed and the session reset before the main window
// is built on the home's data module. The destructor frees the window before uninstalling the
// prompts, so its teardown still reports into the recorder.
struct Office {
    test::TestHome home;
    SilentPrompts prompts;
    std::unique_ptr<Tfrmain> w;
    // Typed into the login dialog as both number and password; addOperator stores
    // hashPassword(no), so this matches for any operator it added.
    QString number;

    Office() {
        Prompts::install(&prompts);
        session().reset();
        w = std::make_unique<Tfrmain>(home.dm());
        // A no-op, so a call to terminate from the window does not end the test run.
        w->hooks().terminate = [] {};
        // A login dialog gets number in both fields and its OK handler, and its own result is
        // returned; any other dialog is reported accepted without being shown.
        w->hooks().execModal = [this](QDialog &d) {
            if (auto *login = qobject_cast<TFrpassword *>(&d)) {
                login->ComboBox1->setEditText(number);
                login->Edit1->setText(number);
                login->BokClick();
                return d.result();
            }
            return int(QDialog::Accepted);
        };
    }
    ~Office() {
        w.reset();
        Prompts::install(nullptr);
    }
    void exec(const QString &sql, const QVariantMap &p) { mx::test::adminExec(home.dm().ADOCon, sql, p); }
    void addOperator(const QString &no) {
        exec(QStringLiteral("insert into opcrl (bh, xm, pw, rh) values (:p1, :p2, :p3, :p4)"),
             {{QStringLiteral("p1"), no}, {QStringLiteral("p2"), QStringLiteral("操作员") + no},
              {QStringLiteral("p3"), hashPassword(no)}, {QStringLiteral("p4"), QString()}});
    }
    // One configo row per operator and menu key, with the key also used as the name; szbj carries
    // the flag, and the test writes only false rows.
    void addMenuRight(const QString &no, const QString &key, bool on) {
        exec(QStringLiteral("insert into configo (bh, intno, name, szbj) values (:p1, :p2, :p3, :p4)"),
             {{QStringLiteral("p1"), no}, {QStringLiteral("p2"), key}, {QStringLiteral("p3"), key}, {QStringLiteral("p4"), on}});
    }
    // number must be set before FormShow, because FormShow's login dialog is answered through the
    // execModal hook; a false FormShow means the login failed.
    bool login(const QString &no) {
        number = no;
        if (!w->FormShow())
            return false;
        w->show();
        // Waits until the window is exposed so the mouse clicks below reach real widgets.
        return QTest::qWaitForWindowExposed(w.get());
    }
    // A click where the operator clicks: the picture or link on its group page, the button on the
    // toolbar.
    void click(const QString &control, int group) {
        // The text after the first colon: "button:ToolButton4" gives "ToolButton4", "picture:M31"
        // gives "M31".
        const QString key = control.section(QLatin1Char(':'), 1);
        // The button must exist on ToolBar1, but a hidden one is not clicked; that counts as
        // closed, since runs then stays 0.
        if (control.startsWith(QLatin1String("button:"))) {
            QToolBar *bar = w->findChild<QToolBar *>(QStringLiteral("ToolBar1"));
            QWidget *b = bar->widgetForAction(w->toolButton(key));
            QVERIFY2(b, qPrintable(control));
            if (b->isVisible())
                QTest::mouseClick(b, Qt::LeftButton);
            return;
        }
        // Selects the group page first, so that its pictures and links are shown.
        QTest::mouseClick(w->groupSelector(group), Qt::LeftButton);
        // Unlike a button, a picture or link must stay visible when closed, so a closed one is
        // expected to show and still run nothing.
        QWidget *target = control.startsWith(QLatin1String("picture:")) ? static_cast<QWidget *>(w->navigatorEntry(key))
                                                                         : static_cast<QWidget *>(w->navigatorLine(key));
        QVERIFY2(target && target->isVisible(), qPrintable(control));
        QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(8, 8));
    }
};

} // namespace

class TestMenuReach : public QObject {
    Q_OBJECT
private slots:
    void closedMenuClosesItsControls_data();
    void closedMenuClosesItsControls();
};

void TestMenuReach::closedMenuClosesItsControls_data() {
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("closed"); // menu-right rows set to false, comma-separated
    QTest::addColumn<QString>("control"); // picture:KEY, link:KEY or button:NAME
    // Index of the group page to select; button rows ignore it.
    QTest::addColumn<int>("group");
    // The menu key the control opens, whose command is counted.
    QTest::addColumn<QString>("key");

    // an operator whose number does not start like the administrator's loses 外销业务 and 内销业务
    QTest::newRow("101 quotation picture") << "101" << "" << "picture:M31" << 3 << "M31";
    QTest::newRow("101 order picture") << "101" << "" << "picture:M32" << 3 << "M32";
    QTest::newRow("101 shipping picture") << "101" << "" << "picture:M33" << 3 << "M33";
    QTest::newRow("101 purchase picture") << "101" << "" << "picture:M41" << 1 << "M41";
    QTest::newRow("101 sales picture") << "101" << "" << "picture:M44" << 1 << "M44";
    QTest::newRow("101 domestic order picture") << "101" << "" << "picture:M43" << 1 << "M43";
    QTest::newRow("101 receipt picture") << "101" << "" << "picture:M46" << 2 << "M46";
    // a row on a top menu closes every control under it
    QTest::newRow("M2 sample button") << "401" << "M2" << "button:ToolButton1" << 0 << "M23";
    QTest::newRow("M2 manufacturer button") << "401" << "M2" << "button:ToolButton2" << 0 << "M22";
    QTest::newRow("M2 customer button") << "401" << "M2" << "button:ToolButton3" << 0 << "M24";
    QTest::newRow("M2 sample picture") << "401" << "M2" << "picture:M23" << 0 << "M23";
    QTest::newRow("M2 customer picture") << "401" << "M2" << "picture:M24" << 0 << "M24";
    // Each button row pairs a toolbar button with the item it opens, for example ToolButton4 with
    // M31 under top menu M3.
    QTest::newRow("M3 quotation button") << "401" << "M3" << "button:ToolButton4" << 3 << "M31";
    QTest::newRow("M3 order button") << "401" << "M3" << "button:ToolButton5" << 3 << "M32";
    QTest::newRow("M3 shipping button") << "401" << "M3" << "button:ToolButton6" << 3 << "M33";
    QTest::newRow("M3 quotation picture") << "401" << "M3" << "picture:M31" << 3 << "M31";
    QTest::newRow("M4 transfer picture") << "401" << "M4" << "picture:M48" << 2 << "M48";
    QTest::newRow("M5 purchase summary link") << "401" << "M5" << "link:M51" << 1 << "M51";
    QTest::newRow("M5 bank journal link") << "401" << "M5" << "link:M5C" << 2 << "M5C";
    QTest::newRow("M1 options picture") << "401" << "M1" << "picture:M14" << 4 << "M14";
    QTest::newRow("M1 operators picture") << "401" << "M1" << "picture:M11" << 4 << "M11";
    QTest::newRow("M9 help picture") << "401" << "M9" << "picture:M92" << 4 << "M92";
    QTest::newRow("M9 calculator button") << "401" << "M9" << "button:ToolButton8" << 0 << "M95";
    // a row on the item itself closes its button too
    QTest::newRow("M95 calculator button") << "401" << "M95" << "button:ToolButton8" << 0 << "M95";
    QTest::newRow("M31 quotation button") << "401" << "M31" << "button:ToolButton4" << 3 << "M31";
}

// Logs in the row's operator with the closed rows, clicks once and expects no run and no message.
// Then, as operator 402 with no rows, the same click must run exactly once.
void TestMenuReach::closedMenuClosesItsControls() {
    QFETCH(QString, op);
    QFETCH(QString, closed);
    QFETCH(QString, control);
    QFETCH(int, group);
    QFETCH(QString, key);
    Office o;
    o.addOperator(op);
    // Empty parts are skipped, so "" adds no rows and "M2" adds one.
    for (const QString &k : closed.split(QLatin1Char(','), Qt::SkipEmptyParts))
        o.addMenuRight(op, k, false);
    // Installed before login and destroyed with the test, so both clicks hit the counting entry.
    CountingCommand command(key);
    QVERIFY(o.login(op));
    o.click(control, group);
    // Set MX_SCREENSHOT_DIR to keep a picture of the window per row, named after the data tag.
    if (const QString keep = qEnvironmentVariable("MX_SCREENSHOT_DIR"); !keep.isEmpty())
        o.w->grab().save(keep + QStringLiteral("/menureach_%1.png").arg(QString::fromLatin1(QTest::currentDataTag())));
    QCOMPARE(command.runs, 0);
    QVERIFY(o.prompts.messages.isEmpty());

    // the same control as an operator whose menus are open runs its command
    o.addOperator(QStringLiteral("402"));
    // Set before M12Click, so any login dialog it opens is answered as 402.
    o.number = QStringLiteral("402");
    o.w->M12Click();
    o.click(control, group);
    // One run shows the click itself works, so the earlier zero comes from the closed rights and
    // not from a missed click.
    QCOMPARE(command.runs, 1);
}

QTEST_MAIN(TestMenuReach)
#include "test_menureach.moc"
