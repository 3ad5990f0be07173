#include "data/dm.h"
#include "data/errors.h"
#include "data/dochold.h"
#include "data/numbering.h"
#include "data/schema.h"
#include "support/testhome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <QMap>
#include <atomic>
#include <memory>
#include <set>
#include <thread>

using namespace mx;

namespace {

void setCounter(Connection &c, const QString &table, const QString &value) {
    c.exec(QStringLiteral("update nextno set intno = :v where tablename = :t"),
           {{QStringLiteral("v"), value}, {QStringLiteral("t"), table}});
}

QString counter(Connection &c, const QString &table) {
    return c
        .scalar(QStringLiteral("select intno from nextno where tablename = :t"),
                {{QStringLiteral("t"), table}})
        .toString();
}

const QDate kToday(2024, 3, 15);

} // namespace

TEST(Numbering, DrawsAndMovesTheCounterOn) {
    test::TestHome home;
    Connection &c = home.dm().ADOCon;
    struct Case {
        const char *what, *stored;
        CounterRule rule;
        qint64 handedOut;
        const char *after;
    } cases[] = {
        {"this month", "2403000012", CounterRule::Plain, 2403000012, "2403000013"},
        {"older month, no restart", "2402000012", CounterRule::Plain, 2402000012, "2402000013"},
        {"older month, restart", "2402000012", CounterRule::MonthlyRestart, 2403000001, "2403000002"},
        {"older year, restart", "2312000400", CounterRule::MonthlyRestart, 2403000001, "2403000002"},
        {"this month, restart rule", "2403000045", CounterRule::MonthlyRestart, 2403000045, "2403000046"},
        {"ahead of today runs on", "2405000007", CounterRule::MonthlyRestart, 2405000007, "2405000008"},
        {"padded small value, plain digits back", "0000000005", CounterRule::Plain, 5, "6"},
        {"small value, restart writes ten digits", "12", CounterRule::MonthlyRestart, 2403000001,
         "2403000002"},
        {"beyond 32 bits", "9912999999", CounterRule::Plain, 9912999999LL, "9913000000"},
        {"sequence past 100000", "2403123456", CounterRule::Plain, 2403123456, "2403123457"},
        {"blanks around", " 2403000012 ", CounterRule::Plain, 2403000012, "2403000013"},
        {"not a number counts as 0", "abc", CounterRule::Plain, 0, "1"},
    };
    for (const Case &k : cases) {
        setCounter(c, QStringLiteral("outlist"), QString::fromLatin1(k.stored));
        EXPECT_EQ(drawCounter(c, QStringLiteral("outlist"), kToday, k.rule), k.handedOut) << k.what;
        EXPECT_EQ(counter(c, QStringLiteral("outlist")), QString::fromLatin1(k.after)) << k.what;
    }
}

TEST(Numbering, TextAndYearMonth) {
    EXPECT_EQ(counterText(2403000012), QStringLiteral("2403000012"));
    EXPECT_EQ(counterText(5), QStringLiteral("0000000005"));
    EXPECT_EQ(counterText(9913000000LL), QStringLiteral("9913000000"));
    EXPECT_EQ(counterYearMonth(QDate(2024, 3, 15)), 2403);
    EXPECT_EQ(counterYearMonth(QDate(2009, 12, 31)), 912);
    EXPECT_EQ(counterYearMonth(QDate(2100, 1, 1)), 1);
}

TEST(Numbering, MissingCounterRowStartsThisMonth) {
    test::TestHome home;
    Connection &c = home.dm().ADOCon;
    c.exec(QStringLiteral("delete from nextno where tablename = 'dhlist'"));
    EXPECT_EQ(drawCounter(c, QStringLiteral("dhlist"), kToday, CounterRule::Plain), 2403000001);
    EXPECT_EQ(drawCounter(c, QStringLiteral("dhlist"), kToday, CounterRule::Plain), 2403000002);
    EXPECT_EQ(counter(c, QStringLiteral("dhlist")), QStringLiteral("2403000003"));
    EXPECT_EQ(c.scalar(QStringLiteral("select count(*) from nextno where tablename = 'dhlist'")).toInt(), 1);
}

TEST(Numbering, GiveBackHandsTheSameNumberOutAgain) {
    test::TestHome home;
    Connection &c = home.dm().ADOCon;
    setCounter(c, QStringLiteral("outlist"), QStringLiteral("2403000012"));
    const qint64 first = drawCounter(c, QStringLiteral("outlist"), kToday, CounterRule::Plain);
    giveBackCounter(c, QStringLiteral("outlist"));
    EXPECT_EQ(counter(c, QStringLiteral("outlist")), QStringLiteral("2403000012"));
    EXPECT_EQ(drawCounter(c, QStringLiteral("outlist"), kToday, CounterRule::Plain), first);
    // a padded counter comes back as plain digits
    setCounter(c, QStringLiteral("putlist"), QStringLiteral("0000000010"));
    giveBackCounter(c, QStringLiteral("putlist"));
    EXPECT_EQ(counter(c, QStringLiteral("putlist")), QStringLiteral("9"));
    // a missing row is left missing
    c.exec(QStringLiteral("delete from nextno where tablename = 'tranlist'"));
    giveBackCounter(c, QStringLiteral("tranlist"));
    EXPECT_EQ(c.scalar(QStringLiteral("select count(*) from nextno where tablename = 'tranlist'")).toInt(),
              0);
}

TEST(Numbering, CallersRollbackLeavesTheCounter) {
    test::TestHome home;
    Connection &c = home.dm().ADOCon;
    setCounter(c, QStringLiteral("inlist"), QStringLiteral("2403000020"));
    {
        Transaction t(c);
        const qint64 n = drawCounter(c, QStringLiteral("inlist"), kToday, CounterRule::Plain);
        EXPECT_EQ(n, 2403000020);
        c.exec(QStringLiteral("insert into inlist (intno) values (:n)"),
               {{QStringLiteral("n"), counterText(n)}});
        // no commit: the header and the counter go back together
    }
    EXPECT_FALSE(c.inTransaction());
    EXPECT_EQ(counter(c, QStringLiteral("inlist")), QStringLiteral("2403000020"));
    EXPECT_EQ(c.scalar(QStringLiteral("select count(*) from inlist")).toInt(), 0);
    {
        Transaction t(c);
        drawCounter(c, QStringLiteral("inlist"), kToday, CounterRule::Plain);
        t.commit();
    }
    EXPECT_EQ(counter(c, QStringLiteral("inlist")), QStringLiteral("2403000021"));
}

TEST(Numbering, ReceiptsTakeTheHighestPlusOne) {
    test::TestHome home;
    Connection &c = home.dm().ADOCon;
    EXPECT_EQ(drawReceiptNumber(c), QStringLiteral("0000000001"));
    for (int i = 1; i <= 17; ++i)
        c.exec(QStringLiteral("insert into getlist (intno) values (:n)"),
               {{QStringLiteral("n"), counterText(i)}});
    EXPECT_EQ(drawReceiptNumber(c), QStringLiteral("0000000018"));
    // nothing is stored: asking again without a new receipt gives the same number
    EXPECT_EQ(drawReceiptNumber(c), QStringLiteral("0000000018"));
    c.exec(QStringLiteral("delete from getlist where intno = '0000000017'"));
    EXPECT_EQ(drawReceiptNumber(c), QStringLiteral("0000000017"));
}

TEST(Numbering, GiveBackOnlyRightAfterTheNumber) {
    test::TestHome home;
    Connection &c = home.dm().ADOCon;
    const NumberOf plain = [](qint64 v) { return counterText(v); };
    setCounter(c, QStringLiteral("putlist"), QStringLiteral("2403000012"));
    const qint64 mine = drawCounter(c, QStringLiteral("putlist"), kToday, CounterRule::Plain);
    const qint64 theirs = drawCounter(c, QStringLiteral("putlist"), kToday, CounterRule::Plain);
    EXPECT_EQ(theirs, mine + 1);
    // another number was drawn since: the counter stays
    EXPECT_FALSE(giveBackCounter(c, QStringLiteral("putlist"), counterText(mine), plain));
    EXPECT_EQ(counter(c, QStringLiteral("putlist")), QStringLiteral("2403000014"));
    // the last number drawn goes back, written as the rule writes it
    EXPECT_TRUE(giveBackCounter(c, QStringLiteral("putlist"), counterText(theirs), plain));
    EXPECT_EQ(counter(c, QStringLiteral("putlist")), QStringLiteral("2403000013"));
    setCounter(c, QStringLiteral("bjlist"), QStringLiteral("2403000013"));
    EXPECT_TRUE(giveBackCounter(c, QStringLiteral("bjlist"), QStringLiteral("2403000012"), plain,
                                CounterRule::MonthlyRestart));
    EXPECT_EQ(counter(c, QStringLiteral("bjlist")), QStringLiteral("2403000012"));
}

TEST(Numbering, DrawPassesOverNumbersInUse) {
    test::TestHome home;
    Connection &c = home.dm().ADOCon;
    const NumberOf plain = [](qint64 v) { return counterText(v); };
    setCounter(c, QStringLiteral("putlist"), QStringLiteral("2403000001"));
    for (const char *n : {"2403000001", "2403000002", "2403000004"})
        c.exec(QStringLiteral("insert into putlist (intno) values (:n)"),
               {{QStringLiteral("n"), QString::fromLatin1(n)}});
    EXPECT_EQ(drawCounter(c, QStringLiteral("putlist"), kToday, CounterRule::Plain, QStringLiteral("putlist"),
                          plain),
              2403000003);
    EXPECT_EQ(drawCounter(c, QStringLiteral("putlist"), kToday, CounterRule::Plain, QStringLiteral("putlist"),
                          plain),
              2403000005);
    EXPECT_EQ(counter(c, QStringLiteral("putlist")), QStringLiteral("2403000006"));
}

TEST(Numbering, KeysOnlyMoveForward) {
    test::TestHome home;
    Connection &c = home.dm().ADOCon;
    EXPECT_EQ(drawKeys(c, QStringLiteral("cproduct"), 3), 1);
    EXPECT_EQ(drawKeys(c, QStringLiteral("cproduct")), 4);
    c.exec(QStringLiteral("insert into cproduct (intno) values ('0000000040')"));
    EXPECT_EQ(drawKeys(c, QStringLiteral("cproduct")), 41);
    c.exec(QStringLiteral("delete from cproduct"));
    EXPECT_EQ(drawKeys(c, QStringLiteral("cproduct")), 42);
}

// On the server a PC drawing line keys never waits for another PC's transaction that drew keys of
// the same table and has not committed yet (before, both queued on the table's counter row).
TEST(Numbering, LineKeysDrawnWithoutWaitingForAnotherPC) {
    if (!test::testEngineIsPostgres())
        GTEST_SKIP() << "one SQLite file has one writer at a time";
    test::TestHome home;
    Connection &c = home.dm().ADOCon;
    auto other = home.openSecondConnection();
    other->exec(QStringLiteral("set lock_timeout = '500ms'"));
    c.begin();
    const qint64 mine = drawKeys(c, QStringLiteral("outdetail"));
    c.exec(QStringLiteral("insert into outdetail (intno, mainintno) values (:k, 'x')"), {{"k", counterText(mine)}});
    qint64 theirs = 0;
    try {
        theirs = drawKeys(*other, QStringLiteral("outdetail"), 3);
    } catch (const DatabaseError &e) {
        ADD_FAILURE() << "waited: " << e.message().toStdString() << "\n" << e.detail().toStdString();
    }
    c.rollback();
    EXPECT_GT(theirs, mine);
    // the key of the rolled-back line is not handed out again
    EXPECT_GT(drawKeys(c, QStringLiteral("outdetail")), theirs + 2);
}

// A database of the version before takes the key sequences at its next start, each past the keys in
// use and past the counter the keys came from until then.
TEST(Numbering, AnOlderDatabaseDrawsOnPastItsKeysAndCounter) {
    test::TestHome home;
    Connection c(QStringLiteral("old"));
    c.open(home.settings());
    createOldSchema(c, 7);
    c.exec(QStringLiteral("insert into nextno (tablename, intno) values ('outdetail', '600')"));
    c.exec(QStringLiteral("insert into outdetail (intno, mainintno) values ('0000000501', 'x')"));
    c.exec(QStringLiteral("insert into cproduct (intno) values ('0000000077')"));
    ensureSchema(c);
    EXPECT_EQ(schemaVersion(c), kSchemaVersion);
    EXPECT_EQ(drawKeys(c, QStringLiteral("outdetail")), 600);
    EXPECT_EQ(drawKeys(c, QStringLiteral("outdetail"), 2), 601);
    EXPECT_EQ(drawKeys(c, QStringLiteral("outdetail")), 603);
    EXPECT_EQ(drawKeys(c, QStringLiteral("cproduct")), 78);
    EXPECT_EQ(drawKeys(c, QStringLiteral("indetail")), 1);
}

// An office of the version before draws the six-digit keys of customers, manufacturers and group
// trees past the keys it holds; a key sequence made before runs on from where it stood, so a key
// drawn and not yet stored is not handed out again.
TEST(Numbering, AnOlderOfficeDrawsSixDigitKeysPastItsOwn) {
    test::TestHome home;
    Connection c(QStringLiteral("old"));
    c.open(home.settings());
    createOldSchema(c, 11);
    c.exec(QStringLiteral("insert into customer (intno, id, name) values ('000123', '000123', 'a')"));
    c.exec(QStringLiteral("insert into provider (intno, id, name) values ('000050', '000050', 'b')"));
    ensureSchema(c);
    EXPECT_EQ(schemaVersion(c), kSchemaVersion);
    EXPECT_EQ(drawKey(c, QStringLiteral("customer")), QStringLiteral("000124"));
    EXPECT_EQ(drawKey(c, QStringLiteral("provider")), QStringLiteral("000051"));
    const QString before = drawKey(c, QStringLiteral("producttv"));
    EXPECT_EQ(before.size(), 6);
    const QString drawn = drawKey(c, QStringLiteral("customer"));
    EXPECT_EQ(drawn, QStringLiteral("000125"));
    // the step again (a second start on an upgraded server): the sequences stay where they stood
    createKeySequences(c);
    EXPECT_EQ(drawKey(c, QStringLiteral("customer")), QStringLiteral("000126"));
    EXPECT_GT(drawKey(c, QStringLiteral("producttv")), before);
    // rows written past the sequence by other means (a restore carrying an office's file over)
    c.exec(QStringLiteral("insert into customer (intno, id, name) values ('000500', '000500', 'c')"));
    EXPECT_EQ(drawKey(c, QStringLiteral("customer")), QStringLiteral("000501"));
}

// Eight PCs drawing keys of one table at once: every key once.
TEST(Numbering, KeysDrawnByEightPCsAtOnceAreUnique) {
    test::TestHome home;
    home.dm();
    std::vector<std::thread> pcs;
    std::vector<std::vector<qint64>> keys(8);
    std::atomic<int> failures{0};
    for (int n = 0; n < 8; ++n)
        pcs.emplace_back([&, n] {
            try {
                auto c = std::make_unique<Connection>(QStringLiteral("pc%1").arg(n));
                c->open(home.settings());
                for (int i = 0; i < 40; ++i) {
                    const int count = 1 + (i % 3);
                    qint64 first = 0;
                    c->runTransaction([&] { first = drawKeys(*c, QStringLiteral("cproduct"), count); });
                    for (int k = 0; k < count; ++k)
                        keys[n].push_back(first + k);
                }
            } catch (const std::exception &) {
                ++failures;
            }
        });
    for (auto &t : pcs)
        t.join();
    EXPECT_EQ(failures.load(), 0);
    std::set<qint64> all;
    size_t drawn = 0;
    for (const auto &k : keys) {
        all.insert(k.begin(), k.end());
        drawn += k.size();
    }
    EXPECT_EQ(all.size(), drawn);
}

namespace {

qint64 versionOf(Connection &c, const QString &table, const QString &no) {
    return c.scalar(QStringLiteral("select rowver from %1 where intno = :n").arg(table), {{QStringLiteral("n"), no}})
        .toLongLong();
}

} // namespace

// A document header's version is drawn from a source that only moves forward, when the header is
// stored (whatever statement stores it) and at each move; a document made again under a number given
// back never carries a version the one before had. An office of the version before keeps its
// headers' versions and draws past them.
TEST(Numbering, AHeadersVersionIsNeverUsedTwice) {
    test::TestHome home;
    Connection c(QStringLiteral("old"));
    c.open(home.settings());
    createOldSchema(c, 12);
    // headers whose editors' saves moved them on under the version before
    c.exec(QStringLiteral("insert into outlist (intno, rowver) values ('2601C00001', 9)"));
    c.exec(QStringLiteral("insert into getlist (intno, rowver) values ('0000000001', 3)"));
    ensureSchema(c);
    EXPECT_EQ(versionOf(c, QStringLiteral("outlist"), QStringLiteral("2601C00001")), 9);
    EXPECT_EQ(versionOf(c, QStringLiteral("getlist"), QStringLiteral("0000000001")), 3);

    // each version of a table's headers past every one it had
    QMap<QString, qint64> highest{{QStringLiteral("outlist"), 9}, {QStringLiteral("getlist"), 3}};
    auto stored = [&](const QString &table, const QString &no) {
        const qint64 v = versionOf(c, table, no);
        EXPECT_GT(v, highest.value(table)) << table.toStdString() << " " << no.toStdString();
        highest[table] = v;
    };
    c.exec(QStringLiteral("insert into outlist (intno) values ('2601C00002')"));
    stored(QStringLiteral("outlist"), QStringLiteral("2601C00002"));
    c.exec(QStringLiteral("insert into getlist (intno, pass) values ('0000000002', :f)"), {{QStringLiteral("f"), false}});
    stored(QStringLiteral("getlist"), QStringLiteral("0000000002"));
    // an editor's save moves it on
    {
        Transaction t(c);
        const qint64 moved = moveDocumentOn(c, QStringLiteral("outlist"), QStringLiteral("2601C00002"));
        t.commit();
        EXPECT_EQ(versionOf(c, QStringLiteral("outlist"), QStringLiteral("2601C00002")), moved);
    }
    stored(QStringLiteral("outlist"), QStringLiteral("2601C00002"));
    // voided, its number given back and taken again
    c.exec(QStringLiteral("delete from outlist where intno = '2601C00002'"));
    c.exec(QStringLiteral("insert into outlist (intno) values ('2601C00002')"));
    stored(QStringLiteral("outlist"), QStringLiteral("2601C00002"));
    // the next start, and the step run again (a restored older backup): the sources stay
    ensureSchema(c);
    createDocumentVersions(c);
    c.exec(QStringLiteral("insert into outlist (intno) values ('2601C00003')"));
    stored(QStringLiteral("outlist"), QStringLiteral("2601C00003"));
    // rows come in with versions of their own (an office carried over to the server)
    c.exec(QStringLiteral("update getlist set rowver = 1000 where intno = '0000000001'"));
    highest[QStringLiteral("getlist")] = 1000;
    passStoredVersions(c);
    c.exec(QStringLiteral("insert into getlist (intno) values ('0000000003')"));
    stored(QStringLiteral("getlist"), QStringLiteral("0000000003"));
    if (!c.isPostgres()) {
        // a counter row lost: the next version is still past every one stored
        c.exec(QStringLiteral("delete from nextno where tablename = 'rowver'"));
        c.exec(QStringLiteral("insert into getlist (intno) values ('0000000004')"));
        stored(QStringLiteral("getlist"), QStringLiteral("0000000004"));
    }
}
