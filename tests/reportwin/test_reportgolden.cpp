// The report fills read against documents posted through the program's own posting code.
#include "postedfixture.h"

#include "accounts/journal.h"
#include "accounts/ledgers.h"
#include "accounts/reportwindowrules.h"
#include "accounts/statements.h"
#include "accounts/summaries.h"
#include "data/dm.h"
#include "data/errors.h"
#include "support/testhome.h"

#include <QSet>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace mx::test {
namespace {

// Each test gets a fresh TestHome and a book recorded in SetUp; home is declared before c and
// book, so it is built first, as they both take home.dm().
class Golden : public ::testing::Test {
protected:
    TestHome home;
    Connection &c = home.dm().ADOCon;
    PostedBook book{home.dm()};
    // March is the report period of most tests; year covers every document in the book, February
    // and April included.
    const ReportPeriod march{QDate(2026, 3, 1), QDate(2026, 3, 31)};
    const ReportPeriod year{QDate(2026, 1, 1), QDate(2026, 12, 31)};

    void SetUp() override { book.standard(); }

    // Reads the stored balance column of a customer, provider or bank row by its id.
    double stored(const QString &table, const QString &id) {
        return c.scalar(QStringLiteral("select balance from %1 where id = :p").arg(table), {{"p", id}})
            .toDouble();
    }
    // Collects one column as text, trimmed so padded stored values compare equal to plain
    // literals.
    static QStringList col(const QVector<QVariantMap> &rows, const char *name) {
        QStringList out;
        for (const QVariantMap &r : rows)
            out << r.value(name).toString().trimmed();
        return out;
    }
};

// Expected line count and totals for one summary, filled in field order: name, kind, criteria,
// lines, then hjss, hjsl, amount, deduck, pay.
struct SummaryGolden {
    const char *name;
    DocKind kind;
    SummaryCriteria criteria;
    int lines;
    double hjss, hjsl, amount, deduck, pay;
};

TEST_F(Golden, SummaryTotalsAndLinesOfPostedDocuments) {
    // March: the sale of 3-31 counts; the February and April sales, the reversed and the unposted
    // sale, the unposted receipt, the reversed payment and every carry-over line do not.
    const QList<SummaryGolden> cases = {
        {"sales", DocKind::Sales, {}, 4, 6, 19, 134, 5, 20},
        {"sales of C01", DocKind::Sales, {"C01", "", "", ""}, 3, 3, 16, 110, 5, 20},
        {"sales of H1", DocKind::Sales, {"", "", "H1", ""}, 2, 1, 14, 70, 0, 0},
        {"sales, product code exact", DocKind::Sales, {"", "", "H", ""}, 0, 0, 0, 0, 0, 0},
        {"sales in dollars", DocKind::Sales, {"", "", "", "美元"}, 1, 3, 3, 24, 0, 0},
        {"sales returns", DocKind::SalesReturn, {}, 1, 0, 2, 10, 1, 4},
        {"purchases", DocKind::Purchase, {}, 1, 1, 10, 30, 0, 10},
        {"purchase returns", DocKind::PurchaseReturn, {}, 1, 0, 2, 6, 0, 6},
        {"receipts", DocKind::Receipt, {}, 1, 0, 0, 60, 0, 0},
        {"payments", DocKind::Payment, {}, 1, 0, 0, 15, 0, 0},
        {"transfers", DocKind::Transfer, {}, 1, 0, 0, 100, 0, 100},
    };
    // Traced for all sales: the March 5 lines (1 and 10, 2 and 2), March 31 (0 and 4) and C02's (3
    // and 3) give 4 lines, hjss 6, hjsl 19, amount 50 + 40 + 20 + 24 = 134, deduck 5 and pay 20.
    for (const SummaryGolden &k : cases) {
        SCOPED_TRACE(k.name);
        const SummaryResult r = refreshSummary(c, k.kind, march, k.criteria);
        const QVector<QVariantMap> lines = readRows(c, r.lines);
        EXPECT_EQ(lines.size(), k.lines);
        for (const QVariantMap &l : lines) {
            EXPECT_NE(l.value("spmc").toString(), kCarryOverName);
            EXPECT_GE(l.value("billdate").toDateTime().date(), march.from);
            EXPECT_LE(l.value("billdate").toDateTime().date(), march.to);
        }
        EXPECT_DOUBLE_EQ(r.totals.amount, k.amount);
        EXPECT_DOUBLE_EQ(r.totals.deduck, k.deduck);
        EXPECT_DOUBLE_EQ(r.totals.pay, k.pay);
        // Money kinds have no quantities, so hjss and hjsl are checked only for goods kinds.
        if (k.kind != DocKind::Receipt && k.kind != DocKind::Payment && k.kind != DocKind::Transfer) {
            EXPECT_DOUBLE_EQ(r.totals.hjss, k.hjss);
            EXPECT_DOUBLE_EQ(r.totals.hjsl, k.hjsl);
        }
    }
}

TEST_F(Golden, LineOnTheToDateCounts) {
    // A period of one day, the to date, still includes that day: the one March 31 line of 4 cups
    // at 5 gives 20.
    const SummaryResult r = refreshSummary(c, DocKind::Sales, {march.to, march.to}, {});
    EXPECT_EQ(readRows(c, r.lines).size(), 1);
    EXPECT_DOUBLE_EQ(r.totals.amount, 20);
}

TEST_F(Golden, GrossProfitOfLinesWithoutPurchasePriceIsQuantityTimesPrice) {
    // posted sales lines carry no purchase price: each earns its whole price
    EXPECT_EQ(c.scalar(QStringLiteral("select count(*) from outdetail where dj_w <> 0")).toInt(), 0);
    const SummaryResult r = refreshSummary(c, DocKind::Sales, march, {});
    double expected = 0;
    for (const QVariantMap &l : readRows(c, r.lines))
        expected += num(l.value("sl")) * num(l.value("dj_n"));
    // The same 134 that the summary case expects for all March sales.
    EXPECT_DOUBLE_EQ(expected, 10 * 5 + 2 * 20 + 4 * 5 + 3 * 8);
    EXPECT_DOUBLE_EQ(r.totals.rest, expected);
}

TEST_F(Golden, GrossProfitSubtractsThePurchasePrice) {
    // Giving every cup line a purchase price of 3 removes 3 for each of the 14 cups sold in March:
    // 134 − 42 = 92.
    c.exec(QStringLiteral("update outdetail set dj_w = 3 where spintno = '0000000001'"));
    const SummaryResult r = refreshSummary(c, DocKind::Sales, march, {});
    EXPECT_DOUBLE_EQ(r.totals.rest, 134 - 14 * 3);
}

TEST_F(Golden, GroupingGivesOneRowPerSample) {
    const SummaryResult r = groupSummary(c, DocKind::Sales, march, {});
    const QVector<QVariantMap> rows = readRows(c, r.lines);
    // The three samples sold in March give three rows; the first, H1, joins the March 5 and March
    // 31 cup lines: 10 + 4 = 14 units and 70.
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(col(rows, "sphh"), (QStringList{"H1", "H2", "H3"}));
    const QStringList keys = col(rows, "spintno");
    EXPECT_EQ(QSet<QString>(keys.begin(), keys.end()).size(), 3);
    EXPECT_DOUBLE_EQ(num(rows[0].value("sl")), 14);
    EXPECT_DOUBLE_EQ(num(rows[0].value("amount")), 70);
    EXPECT_DOUBLE_EQ(r.totals.amount, 134);
    const SummaryResult back = groupSummary(c, DocKind::SalesReturn, march, {});
    EXPECT_EQ(readRows(c, back.lines).size(), 1);
}

TEST_F(Golden, NoRowsAndAReversedPeriodReadZero) {
    // January 2025 holds no documents, so the totals are zero and still print in fixed form.
    const SummaryResult none = refreshSummary(c, DocKind::Sales, {QDate(2025, 1, 1), QDate(2025, 1, 31)}, {});
    EXPECT_EQ(readRows(c, none.lines).size(), 0);
    EXPECT_EQ(totalText(none.totals.amount, 2), "0.00");
    EXPECT_EQ(totalText(none.totals.hjsl, 0), "0");
    // A period whose from date is after its to date gives no rows and zero totals rather than an
    // error.
    const SummaryResult reversed = refreshSummary(c, DocKind::Sales, {march.to, march.from}, {});
    EXPECT_EQ(readRows(c, reversed.lines).size(), 0);
    for (double v :
         {reversed.totals.amount, reversed.totals.deduck, reversed.totals.pay, reversed.totals.rest})
        EXPECT_EQ(totalText(v, 2), "0.00");
}

TEST_F(Golden, ClosingBalancesEqualTheStoredBalances) {
    // The stored balances are the ones the posting code left after the whole book.
    const double c01 = stored("customer", "C01"), p01 = stored("provider", kPostedMaker);
    // the book moved every balance, so equality is no accident of untouched parties
    EXPECT_NE(c01, 100);
    EXPECT_NE(p01, 50);
    const QVector<QVariantMap> custLedger =
        readRows(c, refreshLedger(c, PartySide::Customer, year, {"C01", "x"}).rows);
    EXPECT_DOUBLE_EQ(closingBalance(custLedger), c01);
    const QVector<QVariantMap> provLedger =
        readRows(c, refreshLedger(c, PartySide::Supplier, year, {kPostedMaker, ""}).rows);
    EXPECT_DOUBLE_EQ(closingBalance(provLedger), p01);
    const QVector<QVariantMap> custStatement =
        readRows(c, refreshStatement(c, PartySide::Customer, year, {"C01", ""}).rows);
    EXPECT_DOUBLE_EQ(closingBalance(custStatement), c01);
    const QVector<QVariantMap> provStatement =
        readRows(c, refreshStatement(c, PartySide::Supplier, year, {kPostedMaker, ""}).rows);
    EXPECT_DOUBLE_EQ(closingBalance(provStatement), p01);
    // Each bank account's journal must close on that account's stored balance, the transfer's
    // receiving account 102 included.
    for (const char *account : {"101", "102"}) {
        SCOPED_TRACE(account);
        const QVector<QVariantMap> journal = readRows(c, refreshJournal(c, year, account).rows);
        EXPECT_DOUBLE_EQ(closingBalance(journal), stored("bank", account));
    }
    EXPECT_NE(stored("bank", "101"), 1000);
}

TEST_F(Golden, OpeningRowCarriesTheBalanceBeforeThePeriod) {
    // 100 opening + the February sale (100 less 30 paid)
    const QVector<QVariantMap> ledger =
        readRows(c, refreshLedger(c, PartySide::Customer, march, {"C01", ""}).rows);
    ASSERT_FALSE(ledger.isEmpty());
    EXPECT_EQ(ledger.first().value("spmc").toString(), "上期结余");
    EXPECT_DOUBLE_EQ(num(ledger.first().value("rest")), 170);
    const QVector<QVariantMap> statement =
        readRows(c, refreshStatement(c, PartySide::Customer, march, {"C01", ""}).rows);
    ASSERT_FALSE(statement.isEmpty());
    EXPECT_DOUBLE_EQ(num(statement.first().value("rest")), 170);
    // the April sale is paid in full, so March closes where the year does
    EXPECT_DOUBLE_EQ(closingBalance(statement), stored("customer", "C01"));
    const QVector<QVariantMap> journal = readRows(c, refreshJournal(c, march, "101").rows);
    ASSERT_FALSE(journal.isEmpty());
    // Cash opens March at 1000 plus the 30 paid on the February sale, posted to the default bank
    // 101.
    EXPECT_DOUBLE_EQ(num(journal.first().value("rest")), 1030);
}

TEST_F(Golden, TheWindowsPeriodTextsConvertOrRefuse) {
    // Texts formed by periodText must convert back to the same dates.
    const ReportPeriod p = periodFromTexts(periodText(march.from), periodText(march.to));
    EXPECT_EQ(p.from, march.from);
    EXPECT_EQ(p.to, march.to);
    // A blank date mask and an impossible month and day are both refused with ConvertError.
    EXPECT_THROW(periodFromTexts("    -  -  ", periodText(march.to)), ConvertError);
    EXPECT_THROW(periodFromTexts(periodText(march.from), "2026-13-45"), ConvertError);
}

TEST(TotalText, FixedNotationAndZero) {
    struct Case {
        double v;
        int decimals;
        const char *text;
    };
    // A tiny negative prints as unsigned zero, -12.345 prints as -12.35 with two decimals, and
    // amounts up to ten integer digits keep fixed notation.
    const QList<Case> cases = {{0, 2, "0.00"},         {0, 0, "0"},   {-0.0001, 2, "0.00"},
                               {1234.5, 2, "1234.50"}, {19, 0, "19"}, {9999999999.99, 2, "9999999999.99"},
                               {-12.345, 2, "-12.35"}};
    for (const Case &k : cases)
        EXPECT_EQ(totalText(k.v, k.decimals), k.text) << k.v;
    // A value with eleven integer digits is written in exponent form.
    EXPECT_TRUE(totalText(12345678901.0, 2).contains('E'));
}

} // namespace
} // namespace mx::test
