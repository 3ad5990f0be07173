/*
 * Tests initialisation, month end and year end, plus the stock update, stock views and annual
 * backup, each on a database filled by fillPeriodFixture in a fresh TestHome. The bare functions
 * are called directly to check the rows they leave. The run* flows go through a Script: its
 * prompts() log every message as "kind:text" in s.log and answer with s.typed and s.answer.
 * Several tests run many cases on one database and compare snapshot() before and after, so a case
 * that changed data would also fail the cases after it. Counter values and backup years come from
 * the date passed to each function.
 */
#include "periodfixture.h"

#include "admin/backup.h"
#include "admin/counters.h"
#include "admin/period.h"
#include "data/checkpoint.h"
#include "data/errors.h"
#include "shell/dateformat.h"
#include "shell/session.h"
#include "support/testhome.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace mx;
using namespace mx::test;

namespace {

// Counter start for this date is 1001000001: the two-digit year, the two-digit month, then 000001,
// as the Counters test shows.
const QDate kJan2010(2010, 1, 15);
const QString kJanCounter = QStringLiteral("1001000001");

// These read the first column of the query's first row, as a number or as text; most checks below
// go through them.
double num(Connection &c, const QString &sql) { return c.scalar(sql).toDouble(); }
QString text(Connection &c, const QString &sql) { return c.scalar(sql).toString(); }

// Names one of the three period functions, so one table of cases can cover all three.
enum class Fn { Init, Month, Year };
const char *fnName(Fn f) { return f == Fn::Init ? "init" : f == Fn::Month ? "month end" : "year end"; }

// Runs a period function with no password, question or message, for tests of its effect on the
// rows alone.
void runBare(Fn f, Connection &c, const QDate &day) {
    switch (f) {
    case Fn::Init: initialiseSystem(c, day); break;
    case Fn::Month: monthEnd(c, day); break;
    case Fn::Year: yearEnd(c, day); break;
    }
}

// Runs the whole operator flow through the script's prompts, so the returned outcome and s.log can
// both be checked.
PeriodResult runFlow(Fn f, Connection &c, const QString &op, Script &s, const QDate &day) {
    switch (f) {
    case Fn::Init: return runSystemInitialisation(c, op, s.prompts(), day);
    case Fn::Month: return runMonthEnd(c, op, s.prompts(), day);
    case Fn::Year: return runYearEnd(c, op, s.prompts(), day);
    }
    return {};
}

} // namespace

TEST(Counters, StartValueComesFromTheDateItself) {
    const struct {
        QDate day;
        const char *want;
    } cases[] = {
        {QDate(2010, 1, 15), "1001000001"}, {QDate(2009, 12, 31), "0912000001"},
        {QDate(2000, 3, 1), "0003000001"},  {QDate(2123, 11, 5), "2311000001"},
        {QDate(999, 7, 4), "9907000001"},
    };
    // Year and month each give their last two digits: year 999 gives 99 and year 2123 gives 23. An
    // invalid date is refused rather than given a number.
    for (const auto &k : cases)
        EXPECT_EQ(counterStartFor(k.day), QString::fromLatin1(k.want)) << k.day.toString().toStdString();
    EXPECT_THROW(counterStartFor(QDate()), Refusal);
}

TEST(Counters, ResetsEveryRowOrAllButExportOrders) {
    TestHome home;
    Connection &c = home.dm().ADOCon;
    fillPeriodFixture(c);
    // a line table's key counter keeps counting forward through month end
    c.exec("insert into nextno (tablename, intno) values ('outdetail', '0000000500')");
    // Nine rows take 1106000001 (year 11, month 06). Planlist keeps its old value, and the
    // outdetail row inserted above is not among those counted.
    EXPECT_EQ(resetCountersKeepingExportOrders(c, QDate(2011, 6, 1)), 9);
    EXPECT_EQ(text(c, "select intno from nextno where tablename='planlist'"), kOldCounter);
    EXPECT_EQ(num(c, "select count(*) from nextno where intno='1106000001'"), 9);
    // resetAllCounters counts ten rows, the nine plus planlist, and the line table's counter is
    // still untouched after it.
    EXPECT_EQ(resetAllCounters(c, QDate(2011, 7, 1)), 10);
    EXPECT_EQ(num(c, "select count(*) from nextno where intno='1107000001'"), 10);
    EXPECT_EQ(text(c, "select intno from nextno where tablename='outdetail'"), QStringLiteral("0000000500"));
}

// The effects table of the three period functions, column by column.
TEST(PeriodWork, EffectsTable) {
    // One row per function; each flag says which of the fixture's values that function changes.
    struct Expect {
        Fn fn;
        bool docsDeleted, relationsDeleted;
        bool balanceFromRest, restFromBalance;
        bool yearZero, planlistReset;
    };
    // Initialisation deletes documents and relations, sets balance from rest, zeroes year totals
    // and resets planlist. Month end only zeroes month totals. Year end deletes documents, sets
    // rest from balance and zeroes year totals.
    const Expect cases[] = {
        {Fn::Init, true, true, true, false, true, true},
        {Fn::Month, false, false, false, false, false, false},
        {Fn::Year, true, false, false, true, true, false},
    };
    for (const Expect &e : cases) {
        SCOPED_TRACE(fnName(e.fn));
        // A fresh home for each function, since each one changes the fixture.
        TestHome home;
        Connection &c = home.dm().ADOCon;
        fillPeriodFixture(c);
        // A work-table row, to show that none of the three functions touches totallist.
        c.exec("insert into totallist (hjsl) values (9)");
        runBare(e.fn, c, kJan2010);

        // The fixture holds one row in each document table, so a count of 1 means the table was
        // kept.
        for (const QString &t : documentTables())
            EXPECT_EQ(num(c, "select count(*) from " + t), e.docsDeleted ? 0 : 1) << t.toStdString();
        EXPECT_EQ(num(c, "select count(*) from relationjs"), e.relationsDeleted ? 0 : 1);
        EXPECT_EQ(num(c, "select count(*) from relationda"), e.relationsDeleted ? 0 : 1);

        // The three party tables hold the same figures offset by 0, 1000 and 2000, so a value
        // taken from the wrong table would show.
        for (const auto &[table, off] : {std::pair<QString, double>{"customer", 0}, {"provider", 1000}, {"bank", 2000}}) {
            SCOPED_TRACE(table.toStdString());
            const QString w = " from " + table + " where intno='000001'";
            // The fixture's balance is 100 and its rest 40, plus the offset. Initialisation turns
            // balance into 40, year end turns rest into 100, and month end leaves both.
            EXPECT_EQ(num(c, "select balance" + w), (e.balanceFromRest ? 40 : 100) + off);
            EXPECT_EQ(num(c, "select rest" + w), (e.restFromBalance ? 100 : 40) + off);
            // Month totals are zeroed by all three functions.
            for (const char *col : {"amount", "pay", "deduck"})
                EXPECT_EQ(num(c, QStringLiteral("select %1").arg(QLatin1String(col)) + w), 0) << col;
            EXPECT_EQ(num(c, "select amount_y" + w), e.yearZero ? 0 : 20 + off);
            EXPECT_EQ(num(c, "select pay_y" + w), e.yearZero ? 0 : 21 + off);
            EXPECT_EQ(num(c, "select deduck_y" + w), e.yearZero ? 0 : 22 + off);
            // rest0 stays at 5 plus the offset, whichever function runs.
            EXPECT_EQ(num(c, "select rest0" + w), 5 + off);
        }

        const QString p1 = " from product where intno='0000000001'";
        // Product 1 starts with sl 10 and rest 3: initialisation brings sl down to 3, and year end
        // brings rest up to 10.
        EXPECT_EQ(num(c, "select sl" + p1), e.balanceFromRest ? 3 : 10);
        EXPECT_EQ(num(c, "select rest" + p1), e.restFromBalance ? 10 : 3);
        EXPECT_EQ(num(c, "select sl_in_m" + p1), 0);
        EXPECT_EQ(num(c, "select sl_out_m" + p1), 0);
        // The year totals, 3 in and 4 out, survive month end only.
        EXPECT_EQ(num(c, "select sl_in_y" + p1), e.yearZero ? 0 : 3);
        EXPECT_EQ(num(c, "select sl_out_y" + p1), e.yearZero ? 0 : 4);
        // cartons and counted stock are not period work's business
        EXPECT_EQ(num(c, "select ss" + p1), 5);
        EXPECT_EQ(num(c, "select restss" + p1), 2);
        EXPECT_EQ(num(c, "select factsl" + p1), 7);

        // Only initialisation resets the export-order counter; month end and year end keep
        // kOldCounter.
        EXPECT_EQ(text(c, "select intno from nextno where tablename='planlist'"),
                  e.planlistReset ? kJanCounter : kOldCounter);
        // For a January 2010 run, the nine other counters take 1001000001 under all three
        // functions.
        EXPECT_EQ(num(c, "select count(*) from nextno where tablename<>'planlist' and intno='1001000001'"), 9);

        // freight stations are left alone
        EXPECT_EQ(num(c, "select balance from freight"), 50);
        EXPECT_EQ(num(c, "select rest from freight"), 1);
        EXPECT_EQ(num(c, "select amount from freight"), 2);
        EXPECT_EQ(num(c, "select amount_y from freight"), 4);
        // the work tables are left alone
        EXPECT_EQ(num(c, "select hjsl from totallist"), 9);
        // master data stays
        EXPECT_EQ(num(c, "select count(*) from product"), 3);
        EXPECT_EQ(num(c, "select count(*) from employee"), 1);
    }
}

TEST(PeriodWork, InitialisationInJanuaryWritesYear01) {
    TestHome home;
    Connection &c = home.dm().ADOCon;
    fillPeriodFixture(c);
    // the documents' versions run on through an initialisation: a document made again under a number
    // never takes a version an editor read of one deleted
    const double versionBefore = num(c, "select max(rowver) from outlist");
    ASSERT_GT(versionBefore, 0);
    Script s;
    // A run on 31 January 2013 gives 1301000001 to all ten counters. The rowver row is left out of
    // the count because it keeps running.
    ASSERT_TRUE(runSystemInitialisation(c, kAdministratorNo, s.prompts(), QDate(2013, 1, 31)).ok());
    EXPECT_EQ(num(c, "select count(*) from nextno where tablename<>'rowver'"), 10);
    EXPECT_EQ(num(c, "select count(*) from nextno where intno='1301000001'"), 10);
    // A new document under a reused number must get a version above any version the deleted
    // documents had.
    c.exec(QStringLiteral("insert into outlist (intno) values ('1301000001')"));
    EXPECT_GT(num(c, "select rowver from outlist where intno='1301000001'"), versionBefore);
}

TEST(PeriodWork, MonthEndKeepsExportOrderCounter) {
    TestHome home;
    Connection &c = home.dm().ADOCon;
    fillPeriodFixture(c);
    Script s;
    // A month end dated 1 February 2010 starts bjlist at 1002000001 while planlist keeps its
    // value.
    ASSERT_TRUE(runMonthEnd(c, kAdministratorNo, s.prompts(), QDate(2010, 2, 1)).ok());
    EXPECT_EQ(text(c, "select intno from nextno where tablename='planlist'"), kOldCounter);
    EXPECT_EQ(text(c, "select intno from nextno where tablename='bjlist'"), QStringLiteral("1002000001"));
}

// Month end leaves the copy of its log into the database file to a thread of its own: another
// connection sees the month end at once, the connection checkpoints by its threshold again after
// it, and the file itself holds the month end once the copy is done.
TEST(PeriodWork, MonthEndReachesOtherConnectionsAndTheFile) {
    TestHome home;
    Connection &c = home.dm().ADOCon;
    fillPeriodFixture(c);
    const QString p1 = " from product where intno='0000000001'";
    // The month total must be non-zero beforehand, or its zero afterwards would prove nothing.
    ASSERT_NE(num(c, "select sl_in_m" + p1), 0);
    if (!c.isPostgres())
        c.exec("pragma wal_checkpoint(truncate)"); // the file holds the rows before month end
    Script s;
    ASSERT_TRUE(runMonthEnd(c, kAdministratorNo, s.prompts(), QDate(2010, 2, 1)).ok());
    // A second connection sees the result at once, whether or not the copy into the file has
    // finished.
    auto other = home.openSecondConnection();
    EXPECT_EQ(num(*other, "select sl_in_m" + p1), 0);
    EXPECT_EQ(num(*other, "select amount from customer where intno='000001'"), 0);
    if (c.isPostgres())
        return;
    // After the month end, the connection's automatic checkpoint threshold is back at 1000 pages.
    EXPECT_EQ(c.scalar("pragma wal_autocheckpoint").toInt(), 1000);
    // Waits for the copy into the file before copying the file below.
    waitForCheckpoint(c.settings().path);
    // the file alone, without its log
    const QString fileOnly = home.folder() + "/fileonly.db";
    // QFile::copy copies only the main file, so the connection opened on the copy shows what the
    // file alone holds.
    ASSERT_TRUE(QFile::copy(c.settings().path, fileOnly));
    DbSettings copy = c.settings();
    copy.path = fileOnly;
    Connection f(QStringLiteral("fileonly"));
    f.open(copy);
    EXPECT_EQ(num(f, "select sl_in_m" + p1), 0);
    EXPECT_EQ(num(f, "select sl_out_m" + p1), 0);
    EXPECT_EQ(num(f, "select amount from customer where intno='000001'"), 0);
}

// Messages, questions and prompts in the order the operator meets them.
TEST(PeriodWork, OperatorSeesStepsInOrder) {
    // The padded prompt text is matched exactly, trailing spaces included.
    const QString pw = QStringLiteral("password:请输入操作员密码:          ");
    const struct {
        Fn fn;
        QStringList want;
    } cases[] = {
        {Fn::Init,
         {pw, "confirm:初始化将清除所有试用单据,保留所有基本资料,请再次确认是否初始化?",
          "inform:初始化完成，请到数据维护中进行数据整理。"}},
        {Fn::Month,
         {"inform:月终数据处理之前,请先将其它电脑均退出本系统！",
          "password:请输入您的操作员密码,以防误操作...........", "confirm:确实要月终数据处理?",
          "inform:已做完月终数据处理!"}},
        {Fn::Year,
         {pw, "inform:年终数据处理将清除所有单据,请先备份年度数据后再进行年终处理!!!",
          "inform:年终数据处理之前,请先将其它电脑均退出本系统！", "confirm:年终处理将清除所有单据,请再次确认是否年终处理?",
          "inform:年终数据处理完成，请到数据维护中进行数据整理。"}},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(fnName(k.fn));
        TestHome home;
        Connection &c = home.dm().ADOCon;
        fillPeriodFixture(c);
        Script s;
        s.typed = QStringLiteral("  473 "); // trimmed before the check
        // Each flow must end Done, and its log must match want entry for entry, in order.
        const PeriodResult r = runFlow(k.fn, c, kAdministratorNo, s, kJan2010);
        EXPECT_EQ(r.outcome, PeriodOutcome::Done);
        EXPECT_EQ(s.log, k.want);
    }
}

// A wrong password, another operator or Cancel: the function's message, and nothing changes.
TEST(PeriodWork, RefusalsChangeNothing) {
    // How a case stops: a wrong password, no password at all, an operator other than the
    // administrator with their own password, or No at the confirm.
    enum class Why { WrongPassword, EmptyPassword, NotAdmin, Cancel };
    const struct {
        Fn fn;
        Why why;
        PeriodOutcome outcome;
        const char *lastLog;
    } cases[] = {
        {Fn::Init, Why::WrongPassword, PeriodOutcome::WrongPassword, "warn:输入操作员密码错误,请重新操作！"},
        {Fn::Init, Why::NotAdmin, PeriodOutcome::NotAdministrator, "inform:该用户无权对系统进行初始化！"},
        {Fn::Init, Why::Cancel, PeriodOutcome::Cancelled, nullptr},
        {Fn::Month, Why::WrongPassword, PeriodOutcome::WrongPassword, "warn:输入操作员密码错误！"},
        {Fn::Month, Why::EmptyPassword, PeriodOutcome::WrongPassword, "warn:输入操作员密码错误！"},
        {Fn::Month, Why::NotAdmin, PeriodOutcome::NotAdministrator, "inform:该用户无权使用此功能！"},
        {Fn::Month, Why::Cancel, PeriodOutcome::Cancelled, nullptr},
        {Fn::Year, Why::WrongPassword, PeriodOutcome::WrongPassword, "warn:输入操作员密码错误,请重新操作！"},
        {Fn::Year, Why::NotAdmin, PeriodOutcome::NotAdministrator, "inform:该用户无此权限,请用473登录系统！"},
        {Fn::Year, Why::Cancel, PeriodOutcome::Cancelled, nullptr},
    };
    // nothing changes, so every case runs on the same database
    TestHome home;
    Connection &c = home.dm().ADOCon;
    fillPeriodFixture(c);
    // Taken once, and every case is compared with it, so a change made by one case would show in
    // all later ones.
    const QStringList before = snapshot(c);
    for (const auto &k : cases) {
        SCOPED_TRACE(std::string(fnName(k.fn)) + " case " + std::to_string(int(k.why)));
        Script s;
        QString op = kAdministratorNo;
        if (k.why == Why::WrongPassword)
            s.typed = QStringLiteral("474");
        if (k.why == Why::EmptyPassword)
            s.typed.clear();
        // Operator 001 with password abc passes the password check and is stopped at the
        // administrator test, as the expected messages show.
        if (k.why == Why::NotAdmin) {
            op = QStringLiteral("001");
            s.typed = QStringLiteral("abc");
        }
        if (k.why == Why::Cancel)
            s.answer = false;
        const PeriodResult r = runFlow(k.fn, c, op, s, kJan2010);
        EXPECT_EQ(r.outcome, k.outcome);
        // A refusal ends on its own message; a cancel ends on the confirm that was answered No.
        if (k.lastLog)
            EXPECT_EQ(s.log.last(), QString::fromUtf8(k.lastLog));
        else
            EXPECT_TRUE(s.log.last().startsWith(QStringLiteral("confirm:")));
        EXPECT_EQ(snapshot(c), before);
    }
}

// A statement failing midway undoes the statements before it; no success message is shown.
TEST(PeriodWork, FailureMidwayChangesNothing) {
    const struct {
        Fn fn;
        const char *broken; // renamed away so its statement fails
    } cases[] = {
        {Fn::Init, "nextno"},  {Fn::Init, "relationda"}, {Fn::Month, "nextno"},
        {Fn::Year, "nextno"},  {Fn::Year, "trandetail"},
    };
    // One database serves every case, because each case renames its table back at the end.
    TestHome home;
    Connection &c = home.dm().ADOCon;
    fillPeriodFixture(c);
    for (const auto &k : cases) {
        SCOPED_TRACE(std::string(fnName(k.fn)) + " without " + k.broken);
        const QString broken = QString::fromLatin1(k.broken);
        // Renaming the table away makes the function's statement on that table fail.
        c.exec(QStringLiteral("alter table %1 rename to %1_gone").arg(broken));
        const QStringList before = snapshot(c, {broken});
        Script s;
        const PeriodResult r = runFlow(k.fn, c, kAdministratorNo, s, kJan2010);
        EXPECT_EQ(r.outcome, PeriodOutcome::Failed);
        ASSERT_FALSE(s.log.isEmpty());
        // The last message must be the error, and no line of the log may be a completion message.
        EXPECT_TRUE(s.log.last().startsWith(QStringLiteral("error:"))) << s.log.last().toStdString();
        for (const QString &line : s.log) // no success message
            EXPECT_FALSE(line.contains(QStringLiteral("完成")) || line.contains(QStringLiteral("已做完"))) << line.toStdString();
        EXPECT_EQ(snapshot(c, {broken}), before);
        // The failed run must leave no transaction open on the shared connection.
        EXPECT_FALSE(c.inTransaction());
        // Renamed back so the next case starts with the full schema.
        c.exec(QStringLiteral("alter table %1_gone rename to %1").arg(broken));
    }
}

// A failing month end or year end hands the failure itself on, so that it is logged by its own kind
// with the engine's words, not rebuilt from its text.
TEST(PeriodWork, FailureIsHandedOnAsItself) {
    TestHome home;
    Connection &c = home.dm().ADOCon;
    fillPeriodFixture(c);
    // With nextno gone, month end and year end both fail; the table is renamed back at the end of
    // the test.
    c.exec(QStringLiteral("alter table nextno rename to nextno_gone"));
    for (Fn fn : {Fn::Month, Fn::Year}) {
        SCOPED_TRACE(fnName(fn));
        Script s;
        OperatorPrompts p = s.prompts();
        QStringList handed;
        // Receives the exception itself: a DatabaseError is recorded with its message, anything
        // else as "other".
        p.failed = [&handed](const std::exception &e) {
            const auto *db = dynamic_cast<const DatabaseError *>(&e);
            handed << (db ? QStringLiteral("DatabaseError:") + db->message() : QStringLiteral("other"));
        };
        const PeriodResult r = fn == Fn::Month ? runMonthEnd(c, kAdministratorNo, p, kJan2010)
                                               : runYearEnd(c, kAdministratorNo, p, kJan2010);
        EXPECT_EQ(r.outcome, PeriodOutcome::Failed);
        // Exactly one failure is handed on per run, and it carries the same text as the result's
        // message.
        ASSERT_EQ(handed.size(), 1);
        EXPECT_TRUE(handed.first().startsWith(QStringLiteral("DatabaseError:"))) << handed.first().toStdString();
        EXPECT_EQ(QStringLiteral("DatabaseError:") + r.message, handed.first());
        for (const QString &line : s.log) // handed on once, not also as a text
            EXPECT_FALSE(line.startsWith(QStringLiteral("error:"))) << line.toStdString();
    }
    c.exec(QStringLiteral("alter table nextno_gone rename to nextno"));
}

// The forced yyyy-mm-dd format takes effect at its own step: before the administrator test in the
// initialisation, before the question in the annual backup, only after it in month end and year end.
TEST(PeriodWork, DateFormatForcedAtItsStep) {
    // Annual is the annual backup, added here to the three period functions.
    enum class F { Init, Month, Year, Annual };
    enum class Stop { WrongPassword, NotAdmin, Cancel, None };
    const struct {
        F fn;
        Stop stop;
        bool forced;
    } cases[] = {
        {F::Init, Stop::WrongPassword, false}, {F::Init, Stop::NotAdmin, true},    {F::Init, Stop::None, true},
        {F::Month, Stop::NotAdmin, false},     {F::Month, Stop::Cancel, false},    {F::Month, Stop::None, true},
        {F::Year, Stop::Cancel, false},        {F::Annual, Stop::WrongPassword, false},
        {F::Annual, Stop::Cancel, true},
    };
    TestHome home;
    Connection &c = home.dm().ADOCon;
    fillPeriodFixture(c);
    for (const auto &k : cases) {
        SCOPED_TRACE(std::to_string(int(k.fn)) + " stop " + std::to_string(int(k.stop)));
        // The format is set back to day-first with "/" before every case, because a forced run
        // leaves yyyy-mm-dd and "-" behind.
        setDateSeparator(QLatin1Char('/'));
        setShortDateFormat(QStringLiteral("dd/mm/yyyy"));
        Script s;
        QString op = kAdministratorNo;
        if (k.stop == Stop::WrongPassword)
            s.typed = QStringLiteral("x");
        if (k.stop == Stop::NotAdmin) {
            op = QStringLiteral("001");
            s.typed = QStringLiteral("abc");
        }
        // Every stop except Cancel answers yes at the confirm.
        s.answer = k.stop != Stop::Cancel;
        switch (k.fn) {
        case F::Init: runSystemInitialisation(c, op, s.prompts(), kJan2010); break;
        case F::Month: runMonthEnd(c, op, s.prompts(), kJan2010); break;
        case F::Year: runYearEnd(c, op, s.prompts(), kJan2010); break;
        case F::Annual: runAnnualBackup(c, op, s.prompts(), kJan2010, home.folder(), QString()); break;
        }
        // Forced means separator "-" and format yyyy-mm-dd. For example, initialisation stops
        // before the forcing on a wrong password, but stops after it for a non-administrator.
        EXPECT_EQ(dateSeparator(), k.forced ? QLatin1Char('-') : QLatin1Char('/'));
        EXPECT_EQ(shortDateFormat(), k.forced ? QStringLiteral("yyyy-mm-dd") : QStringLiteral("dd/mm/yyyy"));
    }
}

TEST(PeriodWork, YearEndOpeningBalancesEqualClosingOnes) {
    TestHome home;
    Connection &c = home.dm().ADOCon;
    fillPeriodFixture(c);
    // Values that are not round, so that a rounded or recomputed value would differ from the one
    // set.
    c.exec("update customer set balance=123.456");
    c.exec("update product set sl=77.5");
    // Year end copies balance into rest and sl into rest, and leaves balance itself unchanged.
    yearEnd(c, kJan2010);
    EXPECT_DOUBLE_EQ(num(c, "select rest from customer"), 123.456);
    EXPECT_DOUBLE_EQ(num(c, "select balance from customer"), 123.456);
    EXPECT_DOUBLE_EQ(num(c, "select rest from product where intno='0000000001'"), 77.5);
}

TEST(StockFunctions, UpdateTouchesOnlyMarkedSamples) {
    TestHome home;
    Tfrdm &dm = home.dm();
    Connection &c = dm.ADOCon;
    fillPeriodFixture(c);
    Script s;
    // The stock update runs the password prompt and then the confirm, with no other message.
    const PeriodResult r = runStockUpdate(dm, kAdministratorNo, s.prompts());
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(s.log, QStringList({"password:请输入操作员密码:          ", "confirm:确实要更新被选中商品库存量吗?"}));
    // Marked samples 1 and 3 get new sl and ss; sample 2 is not marked and keeps 20 and 6.
    EXPECT_EQ(num(c, "select sl from product where intno='0000000001'"), 7);
    EXPECT_EQ(num(c, "select ss from product where intno='0000000001'"), 4);
    EXPECT_EQ(num(c, "select sl from product where intno='0000000003'"), 2);
    EXPECT_EQ(num(c, "select sl from product where intno='0000000002'"), 20); // not marked
    EXPECT_EQ(num(c, "select ss from product where intno='0000000002'"), 6);
    // AQproduct over every sample, at its first row
    EXPECT_TRUE(dm.AQproduct->isActive());
    // Afterwards AQproduct is open over all three samples, positioned at its first row.
    EXPECT_EQ(dm.AQproduct->recordCount(), 3);
    EXPECT_EQ(dm.AQproduct->recNo(), 0);
}

TEST(StockFunctions, UpdateRefusals) {
    const struct {
        QString op, typed;
        bool answer;
        const char *last;
    } cases[] = {
        {kAdministratorNo, "x", true, "warn:输入操作员密码错误,请重新操作！"},
        {"001", "abc", true, "inform:该用户无此权限,请用473登录！"},
        {kAdministratorNo, "473", false, "confirm:确实要更新被选中商品库存量吗?"},
    };
    TestHome home;
    Tfrdm &dm = home.dm();
    fillPeriodFixture(dm.ADOCon);
    const QStringList before = snapshot(dm.ADOCon);
    // A wrong password, a non-administrator and No at the confirm: each returns not ok and leaves
    // the snapshot unchanged.
    for (const auto &k : cases) {
        Script s;
        s.typed = k.typed;
        s.answer = k.answer;
        EXPECT_FALSE(runStockUpdate(dm, k.op, s.prompts()).ok());
        EXPECT_EQ(s.log.last(), QString::fromUtf8(k.last));
        EXPECT_EQ(snapshot(dm.ADOCon), before);
    }
}

TEST(StockFunctions, PrepareDataForTheStockWindow) {
    TestHome home;
    Tfrdm &dm = home.dm();
    Connection &c = dm.ADOCon;
    fillPeriodFixture(c);

    // The stocktaking view is refused to operator 001 and granted to the administrator.
    EXPECT_THROW(prepareStocktaking(dm, QStringLiteral("001")), Refusal);
    StockView v = prepareStocktaking(dm, kAdministratorNo);
    EXPECT_EQ(v.callerCode, 4);
    EXPECT_EQ(v.shownButton, QStringLiteral("盘点录入"));
    // samples with a manufacturer, by article number
    ASSERT_EQ(dm.AQproduct->recordCount(), 2);
    EXPECT_EQ(dm.AQproduct->field("sphh").asString(), QStringLiteral("A"));

    v = prepareStockGainLoss(dm);
    EXPECT_EQ(v.callerCode, 5);
    EXPECT_EQ(v.caption, QStringLiteral("库存盈亏表"));
    EXPECT_EQ(v.shownColumn, QStringLiteral("balance"));
    // Gain and loss writes its difference into balance: -3 for sample 1 and -5 for sample 2. The
    // ascending order then puts sample 2 first.
    EXPECT_EQ(num(c, "select balance from product where intno='0000000001'"), -3);
    EXPECT_EQ(num(c, "select balance from product where intno='0000000002'"), -5);
    EXPECT_EQ(dm.AQproduct->field("intno").asString(), QStringLiteral("0000000002")); // smallest first

    // An extra totallist row beforehand shows that prepareStockValue leaves a single total row in
    // its place.
    c.exec("insert into totallist (hjsl) values (999)");
    v = prepareStockValue(dm);
    EXPECT_EQ(v.callerCode, 6);
    EXPECT_EQ(v.caption, QStringLiteral("库存资产表"));
    EXPECT_EQ(v.shownColumn, QStringLiteral("amount"));
    // Sample 1's stock value is 25; the total row's rest adds 25, 20 and 100 over all samples.
    EXPECT_EQ(num(c, "select amount from product where intno='0000000001'"), 25);
    EXPECT_EQ(num(c, "select count(*) from totallist"), 1);
    EXPECT_EQ(num(c, "select hjsl from totallist"), 31);       // 10 + 20 + 1, over all samples
    EXPECT_EQ(num(c, "select rest from totallist"), 25 + 20 + 100);
    EXPECT_TRUE(dm.AQtotallist->isActive());
    EXPECT_EQ(dm.AQtotallist->recordCount(), 1);
}

// The year is taken 60 days back. 1 March 2010 less 60 days is 31 December 2009, so 2009; 2 March
// gives 1 January 2010. In a leap year, 29 February 2012 gives 31 December 2011.
TEST(AnnualBackup, YearOfTheDateSixtyDaysBefore) {
    const struct {
        QDate today;
        const char *year;
    } cases[] = {
        {QDate(2010, 2, 15), "2009"}, {QDate(2010, 3, 2), "2010"}, {QDate(2010, 3, 1), "2009"},
        {QDate(2012, 2, 29), "2011"}, {QDate(2010, 12, 31), "2010"},
    };
    for (const auto &k : cases)
        EXPECT_EQ(annualBackupYear(k.today), QString::fromLatin1(k.year)) << k.today.toString().toStdString();
}

TEST(AnnualBackup, CopiesProgramAndDatabaseIntoTheYearFolder) {
    TestHome home;
    Connection &c = home.dm().ADOCon;
    // Where the database copy lies inside the year folder.
    const QString copy = QStringLiteral("/works/") + backupFileName(c.settings());
    fillPeriodFixture(c);
    const QString program = home.folder() + QStringLiteral("/marvix");
    {
        QFile f(program);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("program");
    }
    // 15 February 2010 backs up into folder 2009 and 2 March 2010 into folder 2010, each folder
    // made by its own run.
    for (const auto &[day, year] : {std::pair{QDate(2010, 2, 15), "2009"}, std::pair{QDate(2010, 3, 2), "2010"}}) {
        Script s;
        const PeriodResult r = runAnnualBackup(c, kAdministratorNo, s.prompts(), day, home.folder(), program);
        EXPECT_TRUE(r.ok());
        const QString folder = home.folder() + QLatin1Char('/') + QLatin1String(year);
        EXPECT_EQ(s.log, QStringList({"password:请输入操作员密码:          ", "confirm:年度数据备份以备今后查数,请确认是否备份?",
                                      "inform:年度数据将备份到:" + QDir::toNativeSeparators(folder),
                                      "inform:继续进行年度数据备份！ ", "inform:年度数据备份完毕！ "}));
        EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/marvix")));
        // An empty reason means the copied database can be restored.
        EXPECT_EQ(whyNotRestorable(c.settings(), folder + copy), QString());
    }
    // a missing program file is reported and the data is still copied
    Script s;
    // Folder 2009 is removed first, so the data copy found below is the one this run made.
    QDir(home.folder() + QStringLiteral("/2009")).removeRecursively();
    runAnnualBackup(c, kAdministratorNo, s.prompts(), QDate(2010, 2, 15), home.folder(), home.folder() + "/nothing");
    // The failed program copy is only reported; the run still ends on the completion message.
    EXPECT_TRUE(s.log.contains(QStringLiteral("inform:年度程序备份失败,请通过手工备份！ ")));
    EXPECT_EQ(s.log.last(), QStringLiteral("inform:年度数据备份完毕！ "));
    EXPECT_TRUE(QFile::exists(home.folder() + QStringLiteral("/2009") + copy));
}

TEST(AnnualBackup, AFailedDataCopyIsReportedAsFailure) {
    TestHome home;
    Connection &c = home.dm().ADOCon;
    const QString program = home.folder() + QStringLiteral("/marvix");
    {
        QFile f(program);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("program");
        // a file where the year folder should be: neither copy can be made
        QFile block(home.folder() + QStringLiteral("/2009"));
        ASSERT_TRUE(block.open(QIODevice::WriteOnly));
        block.write("in the way");
    }
    Script s;
    const PeriodResult r = runAnnualBackup(c, kAdministratorNo, s.prompts(), QDate(2010, 2, 15), home.folder(), program);
    // The run fails with the data-copy message as its result after both copies were reported
    // failed, and the connection stays open.
    EXPECT_EQ(r.outcome, PeriodOutcome::Failed);
    EXPECT_EQ(r.message, QStringLiteral("年度数据备份失败,请通过手工备份！ "));
    EXPECT_TRUE(s.log.contains(QStringLiteral("inform:年度程序备份失败,请通过手工备份！ ")));
    EXPECT_TRUE(s.log.contains(QStringLiteral("inform:年度数据备份失败,请通过手工备份！ ")));
    EXPECT_FALSE(s.log.contains(QStringLiteral("inform:年度数据备份完毕！ ")));
    EXPECT_TRUE(c.isOpen());
}

TEST(AnnualBackup, RefusalsCopyNothing) {
    const struct {
        QString op, typed;
        bool answer;
        const char *last;
    } cases[] = {
        {kAdministratorNo, "x", true, "warn:输入操作员密码错误,请重新操作！"},
        {kAdministratorNo, "473", false, "confirm:年度数据备份以备今后查数,请确认是否备份?"},
        {"001", "abc", true, "inform:该用户无此权限,请用473登录系统！"},
    };
    TestHome home;
    Connection &c = home.dm().ADOCon;
    fillPeriodFixture(c);
    for (const auto &k : cases) {
        Script s;
        s.typed = k.typed;
        s.answer = k.answer;
        EXPECT_FALSE(runAnnualBackup(c, k.op, s.prompts(), QDate(2010, 2, 15), home.folder(), home.folder()).ok());
        EXPECT_EQ(s.log.last(), QString::fromUtf8(k.last));
        // No refusal creates the 2009 year folder.
        EXPECT_FALSE(QDir(home.folder() + QStringLiteral("/2009")).exists());
    }
}

namespace {

// Records the key of every row an UPDATE writes to the table, on either engine.
void recordWrites(Connection &c, const QString &table) {
    // A shared log table: each trigger below appends the table's name and the written row's key
    // for every updated row.
    c.exec("create table if not exists touched (tbl varchar(20), intno varchar(20))");
    // PostgreSQL needs a separate plpgsql trigger function, while SQLite takes the insert straight
    // into the trigger body.
    if (c.isPostgres()) {
        c.exec("create function touched_" + table + "() returns trigger as $$ begin insert into touched values ('" +
               table + "', new.intno); return new; end $$ language plpgsql");
        c.exec("create trigger touch_" + table + " after update on " + table + " for each row execute function touched_" +
               table + "()");
    } else {
        c.exec("create trigger touch_" + table + " after update on " + table + " begin insert into touched values ('" +
               table + "', new.intno); end");
    }
}

QStringList written(Connection &c, const QString &table) {
    QStringList keys;
    // Sorted by key, so the result can be compared with the expected lists in intno order.
    QSqlQuery q = c.exec("select intno from touched where tbl = '" + table + "' order by intno");
    while (q.next())
        keys << q.value(0).toString();
    return keys;
}

} // namespace

// Month end and year end give the same rows as clearing every row would, and write only the rows
// whose totals (or, at year end, opening values) are not already what they become.
TEST(PeriodWork, ClearsOnlyRowsNotAlreadyCleared) {
    struct Row {
        const char *intno;
        double sl, rest, inM, outM, inY, outY;
    };
    const Row rows[] = {
        {"0000000011", 5, 5, 0, 0, 0, 0},  // nothing to do at either
        {"0000000012", 5, 5, 2, 0, 0, 0},  // month total in
        {"0000000013", 5, 5, 0, -1, 0, 0}, // month total out
        {"0000000014", 5, 5, 0, 0, 3, 0},  // year total in only
        {"0000000015", 7, 5, 0, 0, 0, 0},  // stock moved, totals already 0
        {"0000000016", 0, 0, 0, 0, 0, 4},  // year total out only
    };
    // The rows each function must actually update, for product and for the customers below.
    struct Case {
        Fn fn;
        QStringList productsWritten;
        QStringList partiesWritten; // of the customers below
    };
    // Month end writes only rows with a non-zero month total. Year end also writes rows with year
    // totals, or with sl different from rest. So 0000000011 is never written.
    const Case cases[] = {
        {Fn::Month, {"0000000012", "0000000013"}, {"000012"}},
        {Fn::Year,
         {"0000000012", "0000000013", "0000000014", "0000000015", "0000000016"},
         {"000012", "000013", "000014"}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(fnName(k.fn));
        TestHome home;
        Connection &c = home.dm().ADOCon;
        for (const Row &r : rows)
            insertRow(c, "product",
                      {{"intno", QString::fromLatin1(r.intno)}, {"sphh", QString::fromLatin1(r.intno)},
                       {"sl", r.sl}, {"rest", r.rest}, {"sl_in_m", r.inM}, {"sl_out_m", r.outM},
                       {"sl_in_y", r.inY}, {"sl_out_y", r.outY}});
        // customers: settled; month totals; year totals only; balance moved since the opening
        const struct {
            const char *intno;
            double balance, rest, amount, amountY;
        } parties[] = {{"000011", 9, 9, 0, 0}, {"000012", 9, 9, 4, 0}, {"000013", 9, 9, 0, 6}, {"000014", 9, 1, 0, 0}};
        for (const auto &p : parties)
            insertRow(c, "customer",
                      {{"intno", QString::fromLatin1(p.intno)}, {"balance", p.balance}, {"rest", p.rest},
                       {"amount", p.amount}, {"pay", 0.0}, {"deduck", 0.0}, {"amount_y", p.amountY},
                       {"pay_y", 0.0}, {"deduck_y", 0.0}});
        // The triggers are made after the inserts, so only the function's own updates are
        // recorded.
        recordWrites(c, "product");
        recordWrites(c, "customer");
        runBare(k.fn, c, kJan2010);

        EXPECT_EQ(written(c, "product"), k.productsWritten);
        EXPECT_EQ(written(c, "customer"), k.partiesWritten);
        const bool year = k.fn == Fn::Year;
        for (const Row &r : rows) {
            SCOPED_TRACE(r.intno);
            QSqlQuery q = c.exec("select sl, rest, sl_in_m, sl_out_m, sl_in_y, sl_out_y from product where intno = :p1",
                                 {{"p1", QString::fromLatin1(r.intno)}});
            ASSERT_TRUE(q.next());
            // Every row ends as clearing all rows would leave it: sl kept, rest set to sl at year
            // end, month totals 0, and year totals 0 only at year end.
            EXPECT_EQ(q.value(0).toDouble(), r.sl);
            EXPECT_EQ(q.value(1).toDouble(), year ? r.sl : r.rest);
            EXPECT_EQ(q.value(2).toDouble(), 0);
            EXPECT_EQ(q.value(3).toDouble(), 0);
            EXPECT_EQ(q.value(4).toDouble(), year ? 0 : r.inY);
            EXPECT_EQ(q.value(5).toDouble(), year ? 0 : r.outY);
        }
        for (const auto &p : parties) {
            SCOPED_TRACE(p.intno);
            QSqlQuery q = c.exec("select rest, amount, amount_y from customer where intno = :p1",
                                 {{"p1", QString::fromLatin1(p.intno)}});
            ASSERT_TRUE(q.next());
            // For customers likewise: rest takes balance at year end only, amount is always 0, and
            // amount_y is zeroed only at year end.
            EXPECT_EQ(q.value(0).toDouble(), year ? p.balance : p.rest);
            EXPECT_EQ(q.value(1).toDouble(), 0);
            EXPECT_EQ(q.value(2).toDouble(), year ? 0 : p.amountY);
        }
    }
}

// Emptying the document tables leaves the connection's overwriting of deleted rows as it found it.
TEST(PeriodWork, DeletedRowsSettingComesBack) {
    TestHome home;
    Connection &c = home.dm().ADOCon;
    if (c.isPostgres())
        GTEST_SKIP() << "an SQLite setting";
    fillPeriodFixture(c);
    const std::pair<const char *, const char *> settings[] = {{"1", "1"}, {"0", "0"}, {"fast", "2"}, {"1", "1"}};
    for (const auto &[setting, reads] : settings) {
        // Year end and initialisation both empty the document tables; every run after the first
        // finds them already empty.
        for (Fn f : {Fn::Year, Fn::Init}) {
            SCOPED_TRACE(std::string(fnName(f)) + " from " + setting);
            c.scalar(QStringLiteral("PRAGMA secure_delete=%1").arg(QLatin1String(setting)));
            // Confirms the setting took before the run, so the check after the run compares like
            // with like.
            ASSERT_EQ(text(c, "PRAGMA secure_delete"), QLatin1String(reads));
            runBare(f, c, kJan2010);
            // After the run, the setting is the same as before it.
            EXPECT_EQ(text(c, "PRAGMA secure_delete"), QLatin1String(reads));
            for (const QString &t : documentTables())
                EXPECT_EQ(num(c, "select count(*) from " + t), 0) << t.toStdString();
        }
    }
}
