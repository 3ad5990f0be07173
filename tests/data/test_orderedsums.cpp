// Rows summed as they are read in key order, on a reading thread: the same rows as the grouping
// statement, and every failure of either side reported, with the reading side stopped.

#include "data/dm.h"
#include "data/errors.h"
#include "data/orderedsums.h"
#include "support/testhome.h"

#include <gtest/gtest.h>

#include <QSqlQuery>
#include <QSqlRecord>

using namespace mx;

namespace {

QList<QVariantList> rowsOf(Connection &c, const QString &sql) {
    QList<QVariantList> out;
    QSqlQuery q = c.exec(sql);
    while (q.next()) {
        QVariantList row;
        for (int i = 0; i < q.record().count(); ++i)
            row << q.value(i);
        out << row;
    }
    return out;
}

class OrderedSumsTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (home.isPostgres())
            GTEST_SKIP() << "SQLite only";
        c = &home.dm().ADOCon;
        ASSERT_TRUE(canInsertOrderedSums(*c));
        c->exec("create table lines (k1 varchar(10), k2 varchar(10), a double, b double, n integer)");
        c->exec("create table grouped (k1 varchar(10), k2 varchar(10), a double, b double)");
        Transaction t(*c);
        // about 3,000 groups of a few lines each: more than one hand-over between the threads
        for (int i = 0; i < 9000; ++i)
            c->exec("insert into lines values (:k1, :k2, :a, :b, :n)",
                    {{"k1", i % 7 == 0 ? QVariant() : QVariant(QString("K%1").arg(i % 1499, 4, 10, QChar('0')))},
                     {"k2", QString("名%1").arg(i % 2)},
                     {"a", i % 5 == 0 ? QVariant() : QVariant(i * 0.1)},
                     {"b", i % 1500 == 3 ? QVariant() : QVariant(1.0 / (i + 1))},
                     {"n", i}});
        t.commit();
    }
    OrderedSums job(const QString &where = "n >= :lo") const {
        OrderedSums j;
        j.select = "select k1, k2, a, b from lines where " + where + " order by k1, k2";
        j.params = {{"lo", 10}};
        j.keys = 2;
        j.insert = "insert into grouped (k1, k2, a, b) values (?, ?, ?, ?)";
        return j;
    }
    test::TestHome home;
    Connection *c = nullptr;
};

} // namespace

TEST_F(OrderedSumsTest, TheSameRowsAndSumsAsTheGroupingStatement) {
    QVariantList totals;
    {
        Transaction t(*c);
        totals = insertOrderedSums(*c, job());
        t.commit();
    }
    const auto want = rowsOf(*c, "select k1, k2, sum(a), sum(b) from lines where n >= 10 group by k1, k2 order by k1, k2");
    const auto got = rowsOf(*c, "select k1, k2, a, b from grouped order by rowid");
    ASSERT_EQ(got.size(), want.size());
    ASSERT_GT(got.size(), 2000);
    for (int i = 0; i < got.size(); ++i)
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(got[i][k].isNull(), want[i][k].isNull()) << i << " " << k;
            EXPECT_EQ(got[i][k].toString(), want[i][k].toString()) << i << " " << k;
        }
    const auto sums = rowsOf(*c, "select sum(a), sum(b) from grouped");
    ASSERT_EQ(totals.size(), 2);
    EXPECT_DOUBLE_EQ(totals[0].toDouble(), sums[0][0].toDouble());
    EXPECT_DOUBLE_EQ(totals[1].toDouble(), sums[0][1].toDouble());
    // nothing read: no rows, and sums of nothing are null
    Transaction t(*c);
    const QVariantList none = insertOrderedSums(*c, job("n < 0"));
    ASSERT_EQ(none.size(), 2);
    EXPECT_TRUE(none[0].isNull());
    EXPECT_TRUE(none[1].isNull());
}

// Each failure reaches the caller as an error, twice in a row (nothing of the first is left
// waiting), and a transaction given up keeps nothing.
TEST_F(OrderedSumsTest, FailuresOfEitherSideAreReported) {
    OrderedSums numberKeys = job();
    numberKeys.select = "select n, k2, a, b from lines order by n, k2";
    OrderedSums badSelect = job();
    badSelect.select = "select k1, k2, a, b from no_such_table order by k1";
    OrderedSums badInsert = job();
    badInsert.insert = "insert into no_such_table (k1) values (?)";
    OrderedSums shortInsert = job();
    shortInsert.insert = "insert into grouped (k1, k2, a) values (?, ?, ?)";
    OrderedSums notNull = job();
    c->exec("create table strict_grouped (k1 varchar(10) not null, k2 varchar(10), a double, b double)");
    notNull.insert = "insert into strict_grouped values (?, ?, ?, ?)";
    for (const OrderedSums &j : {numberKeys, badSelect, badInsert, shortInsert, notNull})
        for (int twice = 0; twice < 2; ++twice) {
            SCOPED_TRACE(j.select.toStdString() + " / " + j.insert.toStdString());
            Transaction t(*c);
            EXPECT_THROW(insertOrderedSums(*c, j), DatabaseError);
        }
    EXPECT_EQ(c->scalar("select count(*) from grouped").toInt(), 0);
    EXPECT_EQ(c->scalar("select count(*) from strict_grouped").toInt(), 0);
}
