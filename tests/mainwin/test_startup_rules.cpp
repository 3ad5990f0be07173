/*
 * Google Test checks of the start-up rules: year-end reminder days, the single-instance lock,
 * login checking, menu plans built from the operator number, rights rows and business scope, the
 * menu steps, reminder due checks and stored options. Tests that need data build a TestHome and
 * use its data module and connection. Its database already holds operator 473, whom these tests
 * treat as the administrator. Each test builds its own home, so rows added in one never reach
 * another.
 */
#include "admin/rights.h"
#include "data/password.h"
#include "shell/dateformat.h"
#include "shell/displayformats.h"
#include "shell/login.h"
#include "shell/mainmenu.h"
#include "shell/session.h"
#include "shell/startup.h"
#include "support/testhome.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace mx;

namespace {

// The password is the hash of the number, so checkLogin succeeds with the number typed as
// password.
void addOperator(Connection &c, const QString &no, const QString &name) {
    c.exec(QStringLiteral("insert into opcrl (bh, xm, pw, rh) values (:p1, :p2, :p3, :p4)"),
           {{QStringLiteral("p1"), no}, {QStringLiteral("p2"), name}, {QStringLiteral("p3"), hashPassword(no)},
            {QStringLiteral("p4"), QString()}});
}

} // namespace

TEST(YearEndReminder, RemindsFrom26To31December) {
    struct Case {
        QDate day;
        bool remind;
    } cases[] = {{{2026, 12, 25}, false}, {{2026, 12, 26}, true}, {{2026, 12, 31}, true},
                 {{2027, 1, 1}, false},   {{2026, 11, 27}, false}};
    for (const Case &c : cases)
        EXPECT_EQ(isYearEndReminderDay(c.day), c.remind) << c.day.toString(Qt::ISODate).toStdString();
    // Only the text's start is compared.
    EXPECT_TRUE(yearEndReminderText().startsWith(QStringLiteral("提示:又到年底了")));
}

TEST(SingleInstance, SecondGuardOnTheSameFolderIsRefused) {
    test::TestHome home;
    auto first = std::make_unique<SingleInstanceGuard>(home.folder());
    // The first copy holds the lock on the folder.
    ASSERT_TRUE(first->acquire());
    SingleInstanceGuard second(home.folder());
    EXPECT_FALSE(second.acquire());
    first.reset(); // the first copy ends
    // The same second guard succeeds once the first is destroyed, so a refused acquire can be
    // retried.
    EXPECT_TRUE(second.acquire());
}

TEST(SingleInstance, FolderWithoutRoomForTheLockIsNoSecondCopy) {
    test::TestHome home;
    // the "program folder" lies under a plain file, so no lock file can be made there
    const QString file = home.folder() + QStringLiteral("/plain");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    SingleInstanceGuard guard(file + QStringLiteral("/sub"));
    // When no lock file can be made, acquire still succeeds: a folder that cannot be locked is
    // taken as no other copy running.
    EXPECT_TRUE(guard.acquire());
}

TEST(Login, NumberAsTypedPasswordTrimmed) {
    test::TestHome home;
    Connection &c = home.dm().ADOCon;
    struct Case {
        const char *number, *password;
        bool ok;
    } cases[] = {{"473", "473", true},  {"473", "473 ", true}, {" 473", "473", false},
                 {"473", "474", false}, {"473", "", false},    {"999", "999", false}};
    for (const Case &k : cases) {
        const LoginCheck r = checkLogin(c, QString::fromLatin1(k.number), QString::fromLatin1(k.password));
        EXPECT_EQ(r.ok, k.ok) << k.number << "/" << k.password;
        if (r.ok)
            EXPECT_EQ(r.operatorName, QStringLiteral("系统管理员"));
    }
    addOperator(c, QStringLiteral("101"), QStringLiteral("张三"));
    // Both numbers come back, with 101 before 473.
    EXPECT_EQ(operatorNumbers(c), (QStringList{QStringLiteral("101"), QStringLiteral("473")}));
    const LoginCheck r = checkLogin(c, QStringLiteral("101"), QStringLiteral("101"));
    ASSERT_TRUE(r.ok);
    // Copies the number and the checked name into the session.
    enterSession(QStringLiteral("101"), r);
    EXPECT_EQ(session().OperatorNo, QStringLiteral("101"));
    EXPECT_EQ(session().rmxm, QStringLiteral("张三"));
}

TEST(MenuPlan, FirstCharacterRightsAndScope) {
    QMap<QString, bool> rights{{QStringLiteral("M22"), false}, {QStringLiteral("M3"), true}, {QStringLiteral("M44"), false}};
    const BusinessScope both;

    // the administrator gets no rights pass
    MenuPlan admin = planMenus(QStringLiteral("473"), rights, both);
    EXPECT_TRUE(admin.isEnabled(QStringLiteral("M22")));
    EXPECT_TRUE(admin.exportButtonsVisible);

    // same first character: both businesses, then the rows
    MenuPlan same = planMenus(QStringLiteral("401"), rights, both);
    EXPECT_FALSE(same.isEnabled(QStringLiteral("M22")));
    EXPECT_FALSE(same.isEnabled(QStringLiteral("M44")));
    EXPECT_TRUE(same.isEnabled(QStringLiteral("M4")));
    EXPECT_FALSE(same.reachable(QStringLiteral("M44")));

    // other first character: both businesses off, a row may switch the top menu on again
    MenuPlan other = planMenus(QStringLiteral("101"), rights, both);
    EXPECT_FALSE(other.exportButtonsVisible);
    EXPECT_TRUE(other.isEnabled(QStringLiteral("M3")));
    EXPECT_FALSE(other.isEnabled(QStringLiteral("M4")));
    EXPECT_FALSE(other.reachable(QStringLiteral("M41")));

    // every plan starts from all items enabled, whatever the previous operator had, but for the
    // administrator's own items
    MenuPlan fresh = planMenus(QStringLiteral("402"), {}, both);
    for (const MainMenuItem &i : mainMenuItems())
        EXPECT_EQ(fresh.isEnabled(i.key), !administratorMenuKeys().contains(i.key)) << i.key.toStdString();
}

// All-true rows for 402 still leave the listed keys unreachable while 473 reaches them; M11, M72,
// M73, M81 and M85 stay reachable for 402.
TEST(MenuPlan, AdministratorsOwnItemsOnlyForHim) {
    // rows that give every item give no other operator the administrator's work
    QMap<QString, bool> every;
    for (const MainMenuItem &i : mainMenuItems())
        every.insert(i.key, true);
    const MenuPlan other = planMenus(QStringLiteral("402"), every, BusinessScope());
    const MenuPlan admin = planMenus(QStringLiteral("473"), {}, BusinessScope());
    for (const char *k : {"M13", "M61", "M62", "M63", "M64", "M71", "M74", "M82", "M83", "M84"}) {
        EXPECT_FALSE(other.reachable(QString::fromLatin1(k))) << k;
        EXPECT_TRUE(admin.reachable(QString::fromLatin1(k))) << k;
    }
    // his own password, the reports and the index upkeep stay his
    for (const char *k : {"M11", "M72", "M73", "M81", "M85"})
        EXPECT_TRUE(other.reachable(QString::fromLatin1(k))) << k;
}

TEST(MenuPlan, BusinessScopeHidesMenusAndMovesGroups) {
    struct Case {
        bool saleIn, exportOn;
        int top4, top5;
        bool menu3, menu4;
    } cases[] = {{true, true, 388, 514, true, true},
                 {false, true, 140, 268, true, false},
                 {true, false, 388, 388, false, true},
                 {false, false, 388, 140, false, false}};
    for (const Case &c : cases) {
        const MenuPlan p = planMenus(QStringLiteral("473"), {}, {c.saleIn, c.exportOn});
        EXPECT_EQ(p.groupTop[4], c.top5) << c.saleIn << c.exportOn;
        if (c.exportOn)
            EXPECT_EQ(p.groupTop[3], c.top4);
        // M3 is hidden exactly when export is off, and M4 to M7 exactly when saleIn is off.
        EXPECT_EQ(!p.hiddenMenus.contains(QStringLiteral("M3")), c.menu3);
        for (const char *k : {"M4", "M5", "M6", "M7"})
            EXPECT_EQ(!p.hiddenMenus.contains(QString::fromLatin1(k)), c.menu4) << k;
        EXPECT_EQ(p.exportButtonsVisible, c.exportOn);
        EXPECT_EQ(p.exportGroupVisible, c.exportOn);
        EXPECT_EQ(p.saleGroupsVisible, c.saleIn);
    }
}

TEST(MenuSteps, DocumentListsAndReminderList) {
    const MenuStep *sales = findMenuStep(QStringLiteral("M44"));
    ASSERT_TRUE(sales);
    EXPECT_EQ(sales->billType, QStringLiteral("01"));
    EXPECT_EQ(sales->viewRight, QStringLiteral("outlist"));
    // the list reads its own rows: the main window prepares no shared dataset for it
    EXPECT_TRUE(sales->dataset.isEmpty());
    EXPECT_TRUE(sales->sql.isEmpty());
    const MenuStep *remind = findMenuStep(QStringLiteral("M34"));
    ASSERT_TRUE(remind);
    EXPECT_EQ(remind->viewRight, QStringLiteral("planlist"));
    EXPECT_EQ(remind->emptyRefusal, QStringLiteral("查无提醒订货单!"));
    for (const char *k : {"M51", "M55", "M5C"})
        EXPECT_TRUE(findMenuStep(QString::fromLatin1(k))->viewRight.isEmpty()) << k;
    for (const char *k : {"M61", "M62", "M63", "M64"})
        EXPECT_TRUE(findMenuStep(QString::fromLatin1(k))->adminOnly) << k;
}

TEST(MenuSteps, ReminderListEmptyIsRefusedAndLeftClosed) {
    test::TestHome home;
    Tfrdm &dm = home.dm();
    const MenuStep *remind = findMenuStep(QStringLiteral("M34"));
    // With an empty planlist, prepareMenuDataset returns false and leaves AQplanlist closed.
    EXPECT_FALSE(prepareMenuDataset(dm, *remind));
    EXPECT_FALSE(dm.AQplanlist->isActive());
    dm.ADOCon.exec(QStringLiteral("insert into planlist (intno, awake) values (:p1, :p2)"),
                   {{QStringLiteral("p1"), QStringLiteral("2612000001")}, {QStringLiteral("p2"), true}});
    dm.ADOCon.exec(QStringLiteral("insert into planlist (intno, awake) values (:p1, :p2)"),
                   {{QStringLiteral("p1"), QStringLiteral("2612000002")}, {QStringLiteral("p2"), false}});
    // One awake and one asleep row give a record count of 1, so only awake rows are listed.
    EXPECT_TRUE(prepareMenuDataset(dm, *remind));
    EXPECT_EQ(dm.AQplanlist->recordCount(), 1);
    dm.AQplanlist->close();
}

TEST(Reminders, DueWithinTermsAndAwakeOnly) {
    test::TestHome home;
    Connection &c = home.dm().ADOCon;
    const QDate today(2026, 12, 12);
    // Empty tables make neither reminder due.
    EXPECT_FALSE(contactReminderDue(c, today));
    EXPECT_FALSE(orderReminderDue(c, today));

    struct Case {
        int daysAhead;
        double terms;
        bool awake;
        bool due;
    } cases[] = {{3, 3, true, true}, {4, 3, true, false}, {-10, 0, true, true}, {1, 5, false, false}};
    int n = 0;
    for (const Case &k : cases) {
        Connection &cc = c;
        // Both tables are cleared per case, so each check sees only that case's row.
        cc.exec(QStringLiteral("delete from relationjs"));
        cc.exec(QStringLiteral("delete from planlist"));
        const QDateTime when = today.addDays(k.daysAhead).startOfDay();
        cc.exec(QStringLiteral("insert into relationjs (nextdate, terms, awake) values (:p1, :p2, :p3)"),
                {{QStringLiteral("p1"), when}, {QStringLiteral("p2"), k.terms}, {QStringLiteral("p3"), k.awake}});
        cc.exec(QStringLiteral("insert into planlist (intno, outdate, terms, awake) values (:p1, :p2, :p3, :p4)"),
                {{QStringLiteral("p1"), QStringLiteral("26120000%1").arg(++n, 2, 10, QLatin1Char('0'))},
                 {QStringLiteral("p2"), when},
                 {QStringLiteral("p3"), k.terms},
                 {QStringLiteral("p4"), k.awake}});
        EXPECT_EQ(contactReminderDue(cc, today), k.due) << k.daysAhead << " " << k.terms << " " << k.awake;
        EXPECT_EQ(orderReminderDue(cc, today), k.due) << k.daysAhead << " " << k.terms << " " << k.awake;
    }
}

TEST(Options, ConfigReadWriteAndStartOptions) {
    test::TestHome home;
    Tfrdm &dm = home.dm();
    EXPECT_TRUE(configFlag(dm, QStringLiteral("flashbj")));
    writeConfig(dm, QStringLiteral("flashbj"), false);
    EXPECT_FALSE(configFlag(dm, QStringLiteral("flashbj")));
    // Writing leaves the config dataset closed.
    EXPECT_FALSE(dm.Atconfig->isActive());

    writeConfig(dm, QStringLiteral("dateseparator"), QStringLiteral("/"));
    writeConfig(dm, QStringLiteral("dateformat"), QStringLiteral("yyyy/mm/dd"));
    writeConfig(dm, QStringLiteral("amountformat"), QStringLiteral("0,.00"));
    writeConfig(dm, QStringLiteral("qtypformat"), QStringLiteral("0.0000"));
    writeConfig(dm, QStringLiteral("imename"), QStringLiteral("  拼音  "));
    writeConfig(dm, QStringLiteral("picfilename"), QStringLiteral(" /tmp/none.jpg "));
    // applyConfigOptions returns picfilename trimmed and trims imename into the session.
    // amountformat goes to balance and to AQproduct's sptj, qtypformat to Aqkcsp's sptj.
    const QString picture = applyConfigOptions(dm);
    EXPECT_EQ(picture, QStringLiteral("/tmp/none.jpg"));
    EXPECT_EQ(dateSeparator(), QLatin1Char('.'));
    EXPECT_EQ(shortDateFormat(), QStringLiteral("yyyy/mm/dd"));
    EXPECT_EQ(session().ImeName, QStringLiteral("拼音"));
    EXPECT_EQ(dm.AQoutlist->displayFormat(QStringLiteral("balance")), QStringLiteral("0,.00"));
    EXPECT_EQ(dm.AQproduct->displayFormat(QStringLiteral("sptj")), QStringLiteral("0,.00"));
    EXPECT_EQ(dm.Aqkcsp->displayFormat(QStringLiteral("sptj")), QStringLiteral("0.0000"));
    // A second write and apply changes the separator, so options are re-read on every apply.
    writeConfig(dm, QStringLiteral("dateseparator"), QStringLiteral("-"));
    applyConfigOptions(dm);
    EXPECT_EQ(dateSeparator(), QLatin1Char('-'));
}
