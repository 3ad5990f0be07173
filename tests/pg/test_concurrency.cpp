/*
 * Checks that two connections working at once lose no update and draw no number twice, and that
 * only transient database errors make a transaction rerun. Each test seeds a row through the data
 * module's own connection and runs a loop on two threads through onTwoConnections. Once both
 * threads have joined, it reads the totals back through that first connection. Expected totals are
 * the per-thread loop count doubled, so a lost update or a repeated number shows up as a shortfall
 * or a duplicate.
 */
#include "data/dm.h"
#include "data/errors.h"
#include "data/numbering.h"
#include "support/testhome.h"

#include <QSet>
#include <QSqlQuery>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace mx;

// Two PCs are two connections working at the same time: on SQLite two connections to one file,
// on PostgreSQL two sessions, each in a thread of its own.

namespace {

// Runs work(connection, worker number) on two threads, each with its own connection, started together.
template <class Work>
void onTwoConnections(const DbSettings &s, Work work) {
    // ready counts the workers whose connection is open, and each worker spins until both are.
    // This makes the two loops overlap instead of one finishing before the other has even
    // connected.
    std::atomic<int> ready{0};
    // Exceptions are caught inside each thread, because one escaping a std::thread would call
    // std::terminate. Their messages are gathered here under errorsLock and reported after both
    // joins.
    QStringList errors;
    std::mutex errorsLock;
    auto body = [&](int n) {
        try {
            // Each worker's connection gets its own name built from n ("pc0", "pc1").
            Connection c(QStringLiteral("pc%1").arg(n));
            c.open(s);
            ++ready;
            while (ready.load() < 2)
                std::this_thread::yield();
            work(c, n);
        } catch (const std::exception &e) {
            std::lock_guard<std::mutex> g(errorsLock);
            errors << QString::fromUtf8(e.what());
        }
    };
    std::thread a(body, 0), b(body, 1);
    a.join();
    b.join();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
}

} // namespace

// Two workers each commit 1000 separate increments of 1, so the balance reaches 2000 only if no
// increment is lost to the other connection.
TEST(Concurrency, TwoConnectionsAddingToOneBalanceLoseNothing) {
    test::TestHome home;
    Connection &c = home.dm().ADOCon;
    c.exec(QStringLiteral("insert into bank (intno, id, name) values ('0000000001', '01', 'cash')"));
    onTwoConnections(home.settings(), [](Connection &pc, int) {
        for (int i = 0; i < 1000; ++i) {
            Transaction t(pc);
            pc.addTo(QStringLiteral("bank"), QStringLiteral("balance"), 1, QStringLiteral("intno"),
                     QStringLiteral("0000000001"));
            t.commit();
        }
    });
    EXPECT_EQ(c.scalar(QStringLiteral("select balance from bank where intno = '0000000001'")).toDouble(), 2000);
}

// Each step reads sl and writes back sl + 1; a lost race would overwrite the other worker's write
// unless runTransaction reruns the step. Two workers times 200 steps must give 400.
TEST(Concurrency, ReadChangeWriteInRetriedTransactionsLosesNothing) {
    // the read-change-post of a row, made safe: each step is a transaction that a lost race reruns
    test::TestHome home;
    Connection &c = home.dm().ADOCon;
    c.exec(QStringLiteral("insert into product (intno, sl) values ('0000000001', 0)"));
    onTwoConnections(home.settings(), [](Connection &pc, int) {
        for (int i = 0; i < 200; ++i) {
            pc.runTransaction(
                [&] {
                    // The isolation level is set as the transaction's first statement, so a
                    // concurrent change to the row makes this step fail instead of silently basing
                    // its write on a stale read.
                    if (pc.isPostgres())
                        pc.exec(QStringLiteral("set transaction isolation level repeatable read"));
                    const double sl =
                        pc.scalar(QStringLiteral("select sl from product where intno = '0000000001'")).toDouble();
                    pc.exec(QStringLiteral("update product set sl = :v where intno = '0000000001'"),
                            {{QStringLiteral("v"), sl + 1}});
                },
                1000);
        }
    });
    EXPECT_EQ(c.scalar(QStringLiteral("select sl from product where intno = '0000000001'")).toDouble(), 400);
}

TEST(Concurrency, TwoConnectionsNeverDrawTheSameNumber) {
    test::TestHome home;
    Connection &c = home.dm().ADOCon;
    const QDate today = QDate::currentDate();
    // start is the first number of this month's counter. For example, a counterYearMonth of 12
    // gives 12 × 1000000 + 1 = 12000001.
    const qint64 start = counterYearMonth(today) * qint64(1000000) + 1;
    // There is one list per worker, indexed by n, so the two threads never append to the same
    // list.
    QList<qint64> drawn[2];
    onTwoConnections(home.settings(), [&](Connection &pc, int n) {
        for (int i = 0; i < 200; ++i)
            drawn[n] << drawCounter(pc, QStringLiteral("outlist"), today, CounterRule::Plain);
    });
    QSet<qint64> all;
    for (const auto &list : drawn)
        for (qint64 v : list)
            all.insert(v);
    // 400 distinct values, with the lowest at start and the highest at start + 399, means the
    // numbers form one unbroken run with no gap and no repeat.
    EXPECT_EQ(all.size(), 400);
    EXPECT_EQ(*std::min_element(all.begin(), all.end()), start);
    EXPECT_EQ(*std::max_element(all.begin(), all.end()), start + 399);
    // nextno is left holding, as text, the next number to be drawn: start + 400.
    EXPECT_EQ(c.scalar(QStringLiteral("select intno from nextno where tablename = 'outlist'")).toString(),
              QString::number(start + 400));
}

TEST(Concurrency, TwoConnectionsNeverWriteTheSameReceiptNumber) {
    test::TestHome home;
    Connection &c = home.dm().ADOCon;
    onTwoConnections(home.settings(), [](Connection &pc, int) {
        for (int i = 0; i < 100; ++i) {
            // the number is drawn and the header written under one lock
            pc.runTransaction([&] {
                // A rerun redraws the number, because the draw and the insert sit in the same
                // transaction. The count of 200 and the highest value "0000000200" expect
                // ten-digit, zero-padded numbers ending at 200.
                const QString no = drawReceiptNumber(pc);
                pc.exec(QStringLiteral("insert into getlist (intno) values (:n)"), {{QStringLiteral("n"), no}});
            });
        }
    });
    EXPECT_EQ(c.scalar(QStringLiteral("select count(*) from getlist")).toInt(), 200);
    EXPECT_EQ(c.scalar(QStringLiteral("select max(intno) from getlist")).toString(), QStringLiteral("0000000200"));
}

// Each code is paired with the verdict isTransientError must give. The message "x" plays no part;
// only the code decides, and an empty code is expected to be judged not transient.
TEST(Concurrency, TransientErrorsAreTold) {
    struct Case {
        const char *code;
        bool transient;
    } cases[] = {
        {"40001", true}, {"40P01", true}, {"55P03", true}, {"5", true},      {"517", true}, {"6", true},
        {"23505", false}, {"42601", false}, {"19", false}, {"2067", false}, {"", false},
    };
    for (const Case &k : cases)
        EXPECT_EQ(isTransientError(DatabaseError(QStringLiteral("x"), QString::fromLatin1(k.code))), k.transient) << k.code;
}

// The second insert of the same intno is expected to fail. runTransaction must then rethrow
// without rerunning (runs stays 1), leave no transaction open, and roll back the first insert, so
// the table stays empty.
TEST(Concurrency, RealFaultIsNotRetried) {
    test::TestHome home;
    Connection &c = home.dm().ADOCon;
    int runs = 0;
    EXPECT_THROW(c.runTransaction([&] {
        ++runs;
        c.exec(QStringLiteral("insert into outlist (intno) values ('X')"));
        c.exec(QStringLiteral("insert into outlist (intno) values ('X')"));
    }),
                 DatabaseError);
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(c.inTransaction());
    EXPECT_EQ(c.scalar(QStringLiteral("select count(*) from outlist")).toInt(), 0);
}
