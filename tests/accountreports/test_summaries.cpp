#include "accounts/ledgers.h"
#include "accounts/summaries.h"
#include "reportfixture.h"
#include "support/office.h"

#include <array>
#include <map>
#include <tuple>

namespace mx::test {
namespace {

class Summaries : public ReportFixture {};

double sumOf(const QList<double> &v) {
    double t = 0;
    for (double x : v)
        t += x;
    return t;
}

struct SummaryCase {
    const char *name;
    DocKind kind;
    SummaryCriteria criteria;
    int lines;
    double amount, deduck, pay, hjsl, rest;
};

TEST_F(Summaries, SumsAndLinesOfEachKind) {
    // Only posted, not reversed lines of March count; carry-over lines never do.
    const QList<SummaryCase> cases = {
        {"sales, all", DocKind::Sales, {}, 4, 134, 5, 20, 19, 80},
        {"sales of one customer", DocKind::Sales, {"C01", "", "", ""}, 3, 110, 5, 20, 16, 68},
        {"sales, customer code trimmed", DocKind::Sales, {" C01 ", "", "", ""}, 3, 110, 5, 20, 16, 68},
        {"sales of one product", DocKind::Sales, {"", "", "H1", ""}, 2, 70, 0, 0, 14, 28},
        {"sales, product code exact", DocKind::Sales, {"", "", "H", ""}, 0, 0, 0, 0, 0, 0},
        {"sales in one currency", DocKind::Sales, {"", "", "", "美元"}, 1, 24, 0, 0, 3, 12},
        {"sales of an unknown customer", DocKind::Sales, {"C99", "", "", ""}, 0, 0, 0, 0, 0, 0},
        {"sales returns", DocKind::SalesReturn, {}, 1, 10, 1, 4, 2, 2},
        // every summary's sums and lines follow the party's code, never the name beside it
        {"purchases", DocKind::Purchase, {}, 1, 30, 0, 10, 10, 0},
        {"purchases by supplier code", DocKind::Purchase, {"P01", "丁厂", "", ""}, 1, 30, 0, 10, 10, 0},
        {"purchases of another code", DocKind::Purchase, {"P09", "丙厂", "", ""}, 0, 0, 0, 0, 0, 0},
        {"purchase returns of another code", DocKind::PurchaseReturn, {"P09", "丙厂", "", ""}, 0, 0, 0, 0, 0, 0},
        {"purchase returns of P01", DocKind::PurchaseReturn, {" P01 ", "", "", ""}, 1, 6, 0, 6, 2, 0},
        {"purchase returns", DocKind::PurchaseReturn, {}, 1, 6, 0, 6, 2, 0},
        {"payments", DocKind::Payment, {}, 1, 15, 0, 0, 0, 0},
        {"payments, sums by code", DocKind::Payment, {"P09", "丙厂", "", ""}, 0, 0, 0, 0, 0, 0},
        {"payments, list by code", DocKind::Payment, {"P01", "丁厂", "", ""}, 1, 15, 0, 0, 0, 0},
        {"receipts", DocKind::Receipt, {}, 1, 60, 0, 0, 0, 0},
        {"receipts, sums by code", DocKind::Receipt, {"C02", "甲公司", "", ""}, 0, 0, 0, 0, 0, 0},
        {"receipts, list by code", DocKind::Receipt, {"C01", "乙公司", "", ""}, 1, 60, 0, 0, 0, 0},
        {"transfers", DocKind::Transfer, {}, 3, 155, 0, 755, 0, 0},
        {"transfers into one account", DocKind::Transfer, {"102", "现金", "", ""}, 1, 100, 0, 700, 0, 0},
    };
    for (const SummaryCase &k : cases) {
        SCOPED_TRACE(k.name);
        const SummaryResult r = refreshSummary(c, k.kind, march, k.criteria);
        EXPECT_DOUBLE_EQ(r.totals.amount, k.amount);
        EXPECT_DOUBLE_EQ(r.totals.deduck, k.deduck);
        EXPECT_DOUBLE_EQ(r.totals.pay, k.pay);
        if (k.kind != DocKind::Payment && k.kind != DocKind::Receipt && k.kind != DocKind::Transfer)
            EXPECT_DOUBLE_EQ(r.totals.hjsl, k.hjsl);
        EXPECT_DOUBLE_EQ(r.totals.rest, k.rest);
        EXPECT_EQ(rows(r.lines).size(), k.lines);
        // the totals are the sums of the lines listed
        EXPECT_DOUBLE_EQ(sumOf(numbers(rows(r.lines), "amount")), k.amount);
        // one row of sums, read back as the totals fields show it
        EXPECT_EQ(c.scalar("select count(*) from totallist").toInt(), 1);
        EXPECT_DOUBLE_EQ(readSummaryTotals(c).amount, k.amount);
    }
}

// A code no party has, typed with the name of a party that has documents (as the box keeps the
// name of the party shown before, or an empty one): no lines and zero sums, in every summary.
TEST_F(Summaries, AnUnknownCodeGivesNoLinesAndZeroSums) {
    for (const DocKind kind : {DocKind::Sales, DocKind::SalesReturn, DocKind::Purchase, DocKind::PurchaseReturn,
                               DocKind::Payment, DocKind::Receipt, DocKind::Transfer}) {
        for (const QString &name : {QStringLiteral("甲公司"), QStringLiteral("丙厂"), QString()}) {
            SCOPED_TRACE(docKind(kind).lineTable.toStdString() + " " + name.toStdString());
            const SummaryResult r = refreshSummary(c, kind, march, {"X99", name, "", ""});
            EXPECT_TRUE(rows(r.lines).isEmpty());
            EXPECT_DOUBLE_EQ(r.totals.amount, 0);
            EXPECT_DOUBLE_EQ(r.totals.pay, 0);
            EXPECT_DOUBLE_EQ(r.totals.deduck, 0);
            EXPECT_DOUBLE_EQ(r.totals.hjsl, 0);
            if (hasSummaryGrouping(kind))
                EXPECT_TRUE(rows(groupSummary(c, kind, march, {"X99", name, "", ""}).lines).isEmpty());
        }
    }
}

// Two customers of one name keep their own figures.
TEST_F(Summaries, TwoPartiesOfOneNameAreSummedApart) {
    insert("customer", {{"intno", "000004"}, {"id", "C04"}, {"name", "甲公司"}, {"rest", 0.0}});
    insert("provider", {{"intno", "000002"}, {"id", "P02"}, {"name", "丙厂"}, {"rest", 0.0}});
    doc(DocKind::Receipt, "G4", {2026, 3, 8}, "C04", "甲公司", State::Posted, {{"102", "工行", 0, 0, 0, 0, 500, 0, 0}});
    doc(DocKind::Sales, "S9", {2026, 3, 8}, "C04", "甲公司", State::Posted, {{"H1", "茶杯", 0, 1, 7, 3, 7, 0, 0}});
    doc(DocKind::Purchase, "I4", {2026, 3, 8}, "P02", "丙厂", State::Posted, {{"H1", "茶杯", 1, 1, 0, 3, 3, 0, 0}});
    doc(DocKind::PurchaseReturn, "B4", {2026, 3, 8}, "P02", "丙厂", State::Posted, {{"H1", "茶杯", 1, 1, 0, 3, 3, 0, 0}});
    struct Case {
        DocKind kind;
        const char *code, *name;
        int lines;
        double amount;
    };
    const Case cases[] = {{DocKind::Receipt, "C01", "甲公司", 1, 60},      {DocKind::Receipt, "C04", "甲公司", 1, 500},
                          {DocKind::Sales, "C04", "", 1, 7},               {DocKind::Purchase, "P01", "丙厂", 1, 30},
                          {DocKind::Purchase, "P02", "丙厂", 1, 3},        {DocKind::PurchaseReturn, "P01", "丙厂", 1, 6},
                          {DocKind::PurchaseReturn, "P02", "丙厂", 1, 3}};
    for (const Case &k : cases) {
        SCOPED_TRACE(std::string(k.code) + " " + docKind(k.kind).lineTable.toStdString());
        const SummaryResult r = refreshSummary(c, k.kind, march, {k.code, k.name, "", ""});
        EXPECT_EQ(rows(r.lines).size(), k.lines);
        EXPECT_DOUBLE_EQ(r.totals.amount, k.amount);
        EXPECT_EQ(column(rows(r.lines), "customerid"), QStringList(k.lines, k.code));
    }
}

// A customer the operator may not see (given to another operator) and, without the manufacturers'
// view right, any supplier: the code shows nothing of the party, as an unknown one.
TEST_F(Summaries, APartyTheOperatorMayNotSeeShowsNothing) {
    addOperator(home.dm(), "002");
    addOperator(home.dm(), "003");
    giveCustomer(home.dm(), "003", "C01");
    giveCustomer(home.dm(), "002", "C02");
    withoutRight(c, "002", "provider", 'r');
    session().OperatorNo = "002";
    struct Case {
        DocKind kind;
        const char *code;
        int lines;
    };
    const Case cases[] = {{DocKind::Sales, "C01", 0},          {DocKind::SalesReturn, "C01", 0},
                          {DocKind::Receipt, "C01", 0},        {DocKind::Sales, "C02", 1},
                          {DocKind::Purchase, "P01", 0},       {DocKind::PurchaseReturn, "P01", 0},
                          {DocKind::Payment, "P01", 0},        {DocKind::Transfer, "102", 1}};
    for (const Case &k : cases) {
        SCOPED_TRACE(std::string(k.code) + " " + docKind(k.kind).lineTable.toStdString());
        const SummaryResult r = refreshSummary(c, k.kind, march, {k.code, "", "", ""});
        EXPECT_EQ(rows(r.lines).size(), k.lines);
        if (k.lines == 0) {
            EXPECT_DOUBLE_EQ(r.totals.amount, 0);
            EXPECT_DOUBLE_EQ(r.totals.pay, 0);
        }
        if (hasSummaryGrouping(k.kind))
            EXPECT_EQ(rows(groupSummary(c, k.kind, march, {k.code, "", "", ""}).lines).size(), k.lines);
    }
    // no code typed: the figures of the customers he may see, none of the others'
    const SummaryResult all = refreshSummary(c, DocKind::Sales, march, {});
    EXPECT_EQ(column(rows(all.lines), "mainintno"), QStringList({"S7"}));
    EXPECT_DOUBLE_EQ(all.totals.amount, 24);
    EXPECT_EQ(rows(groupSummary(c, DocKind::Sales, march, {}).lines).size(), 1);
    EXPECT_TRUE(rows(refreshSummary(c, DocKind::SalesReturn, march, {}).lines).isEmpty());
    session().reset();
}

TEST_F(Summaries, SalesLinesInDateOrderWithinThePeriodBounds) {
    const SummaryResult r = refreshSummary(c, DocKind::Sales, march, {});
    const auto list = rows(r.lines);
    EXPECT_EQ(column(list, "mainintno"), QStringList({"S2", "S2", "S7", "S3"}));
    EXPECT_EQ(numbers(list, "amount"), QList<double>({50, 40, 24, 20}));
    EXPECT_DOUBLE_EQ(r.totals.hjss, 3);

    // a line dated on the to date counts; from after to gives nothing and zero sums
    EXPECT_EQ(rows(refreshSummary(c, DocKind::Sales, {QDate(2026, 3, 31), QDate(2026, 3, 31)}, {}).lines).size(), 1);
    const SummaryResult none = refreshSummary(c, DocKind::Sales, {QDate(2026, 4, 2), QDate(2026, 3, 1)}, {});
    EXPECT_TRUE(rows(none.lines).isEmpty());
    EXPECT_DOUBLE_EQ(none.totals.amount, 0);
    EXPECT_DOUBLE_EQ(none.totals.hjsl, 0);
    EXPECT_EQ(c.scalar("select count(*) from totallist").toInt(), 1);
}

TEST_F(Summaries, RefreshStoresThePeriod) {
    refreshSummary(c, DocKind::Purchase, march, {});
    const ReportPeriod p = storedReportPeriod(c);
    EXPECT_EQ(p.from, march.from);
    EXPECT_EQ(p.to, march.to);
    // every other PC opens with it too
    auto other = home.openSecondConnection();
    EXPECT_EQ(storedReportPeriod(*other).to, march.to);
    EXPECT_THROW(refreshSummary(c, DocKind::Purchase, {QDate(), march.to}, {}), ConvertError);
}

TEST_F(Summaries, GroupingByProduct) {
    const SummaryResult r = groupSummary(c, DocKind::Sales, march, {});
    EXPECT_DOUBLE_EQ(r.totals.amount, 134);
    EXPECT_DOUBLE_EQ(r.totals.rest, 80);
    const auto list = rows(r.lines);
    EXPECT_EQ(column(list, "sphh"), QStringList({"H1", "H2", "H3"}));
    EXPECT_EQ(numbers(list, "sl"), QList<double>({14, 2, 3}));
    EXPECT_EQ(numbers(list, "amount"), QList<double>({70, 40, 24}));
    EXPECT_EQ(numbers(list, "deduck"), QList<double>({0, 5, 0}));
    EXPECT_EQ(numbers(list, "pay"), QList<double>({0, 20, 0}));
    EXPECT_TRUE(column(list, "customerid").join("").isEmpty());

    const SummaryResult back = groupSummary(c, DocKind::SalesReturn, march, {"C01", "", "", ""});
    EXPECT_DOUBLE_EQ(back.totals.amount, 10);
    EXPECT_DOUBLE_EQ(back.totals.rest, 0); // not summed by the return grouping
    const auto backRows = rows(back.lines);
    ASSERT_EQ(backRows.size(), 1);
    EXPECT_DOUBLE_EQ(num(backRows[0].value("amount")), 10);
    EXPECT_DOUBLE_EQ(num(backRows[0].value("deduck")), 0);

    EXPECT_FALSE(hasSummaryGrouping(DocKind::Receipt));
    EXPECT_THROW(groupSummary(c, DocKind::Receipt, march, {}), Refusal);
}

// The grouping's sums row equals the refresh's under each filter, gross profit included.
TEST_F(Summaries, GroupingSumsEqualTheRefreshSums) {
    const SummaryCriteria cases[] = {{}, {"C01", "", "", ""}, {"", "", "H1", ""}, {"C02", "", "", "美元"}};
    for (const SummaryCriteria &k : cases) {
        SCOPED_TRACE((k.partyCode + "/" + k.productCode + "/" + k.currency).toStdString());
        const SummaryTotals lines = refreshSummary(c, DocKind::Sales, march, k).totals;
        const SummaryTotals grouped = groupSummary(c, DocKind::Sales, march, k).totals;
        EXPECT_DOUBLE_EQ(grouped.hjss, lines.hjss);
        EXPECT_DOUBLE_EQ(grouped.hjsl, lines.hjsl);
        EXPECT_DOUBLE_EQ(grouped.amount, lines.amount);
        EXPECT_DOUBLE_EQ(grouped.deduck, lines.deduck);
        EXPECT_DOUBLE_EQ(grouped.pay, lines.pay);
        EXPECT_DOUBLE_EQ(grouped.rest, lines.rest);
        EXPECT_DOUBLE_EQ(readSummaryTotals(c).rest, lines.rest);
    }
}

// The grouping reads a long period's lines in its own order and a short one's by date; either way
// the grouped rows are the period's lines summed by sample, code and name, in that order.
TEST_F(Summaries, GroupingOfShortAndLongPeriodsSumsTheLines) {
    // one sample sold under a second name and a second code
    doc(DocKind::Sales, "S8", {2026, 3, 20}, "C02", "乙公司", State::Posted,
        {{"H1", "茶杯(新)", 1, 6, 7, 2, 42, 1, 2}, {"H0", "茶杯", 2, 5, 3, 1, 15, 0, 3, 0, "H1"}});
    const ReportPeriod periods[] = {{QDate(2026, 3, 5), QDate(2026, 3, 5)},
                                    march,
                                    {QDate(2026, 2, 1), QDate(2026, 4, 30)},
                                    {QDate(2025, 1, 1), QDate(2025, 1, 31)}};
    const SummaryCriteria filters[] = {{}, {"", "", "H1", ""}, {"", "", "", "人民币"}};
    for (const ReportPeriod &p : periods) {
        for (const SummaryCriteria &k : filters) {
            SCOPED_TRACE(p.from.toString(Qt::ISODate).toStdString() + " .. " +
                         p.to.toString(Qt::ISODate).toStdString() + " " +
                         (k.productCode + "/" + k.currency).toStdString());
            using Key = std::tuple<QString, QString, QString>;
            std::map<Key, std::array<double, 6>> want;
            for (const QVariantMap &l : rows(refreshSummary(c, DocKind::Sales, p, k).lines)) {
                auto &w = want[{l.value("spintno").toString(), l.value("sphh").toString(),
                                l.value("spmc").toString()}];
                const double sl = num(l.value("sl"));
                const double add[] = {
                    num(l.value("ss")),     sl,
                    num(l.value("amount")), num(l.value("deduck")),
                    num(l.value("pay")),    sl * (num(l.value("dj_n")) - num(l.value("dj_w")))};
                for (int i = 0; i < 6; ++i)
                    w[i] += add[i];
            }
            const auto got = rows(groupSummary(c, DocKind::Sales, p, k).lines);
            ASSERT_EQ(got.size(), int(want.size()));
            int i = 0;
            for (const auto &[key, sums] : want) {
                const QVariantMap &g = got[i++];
                EXPECT_EQ(g.value("spintno").toString(), std::get<0>(key));
                EXPECT_EQ(g.value("sphh").toString(), std::get<1>(key));
                EXPECT_EQ(g.value("spmc").toString(), std::get<2>(key));
                const char *cols[] = {"ss", "sl", "amount", "deduck", "pay", "rest"};
                for (int j = 0; j < 6; ++j)
                    EXPECT_DOUBLE_EQ(num(g.value(cols[j])), sums[j]) << cols[j];
            }
        }
    }
}

// The grouping's rows and its sums row are what the grouping statement gives, for a long period
// (read in the grouping's order) and a short one (found by date): the same rows in the same order,
// a line with no value left out of a sum, a sample whose every line has none shows none (not 0),
// and lines without a sample number form a group of their own.
TEST_F(Summaries, GroupingGivesWhatTheGroupingStatementGives) {
    doc(DocKind::Sales, "S8", {2026, 3, 20}, "C02", "乙公司", State::Posted,
        {{"H1", "茶杯(新)", 1, 6, 7, 2, 42, 1, 2}, {"H4", "花瓶", 2, 5, 3, 1, 15, 0, 3}, {"H2", "碗", 2, 1, 3, 1, 3, 0, 3}});
    c.exec("update outdetail set amount = null, dj_w = null where sphh = 'H4'");
    c.exec("update outdetail set deduck = null, spintno = null where sphh = 'H2' and mainintno = 'S8'");
    const QString statement =
        "select spintno, sphh, spmc, sum(ss) as ss, sum(sl) as sl, sum(amount) as amount, sum(deduck) as deduck, "
        "sum(pay) as pay, sum(sl * (dj_n - coalesce(dj_w, 0))) as rest from outdetail where spmc <> '上期结转' "
        "and pass = :ptrue and (cancel is null or cancel = :pfalse) and billdate >= :p1 and billdate <= :p2 "
        "group by spintno, sphh, spmc order by spintno, sphh, spmc";
    const QString columns[] = {"spintno", "sphh", "spmc", "ss", "sl", "amount", "deduck", "pay", "rest"};
    // a quarter holding every line (read in the grouping's order) and one day (found by date)
    for (const ReportPeriod &p : {ReportPeriod{QDate(2026, 2, 1), QDate(2026, 4, 30)}, ReportPeriod{QDate(2026, 3, 5), QDate(2026, 3, 5)}}) {
        SCOPED_TRACE(p.to.toString(Qt::ISODate).toStdString());
        const SummaryResult r = groupSummary(c, DocKind::Sales, p, {});
        const auto want = rows({statement, {{"p1", p.from}, {"p2", p.to}, {"ptrue", true}, {"pfalse", false}}});
        const auto got = rows(r.lines);
        ASSERT_EQ(got.size(), want.size());
        double sums[6] = {};
        bool any[6] = {};
        for (int i = 0; i < got.size(); ++i) {
            for (int k = 0; k < 9; ++k) {
                const QVariant g = got[i].value(columns[k]), w = want[i].value(columns[k]);
                SCOPED_TRACE(std::to_string(i) + " " + columns[k].toStdString());
                EXPECT_EQ(g.isNull(), w.isNull());
                if (k < 3)
                    EXPECT_EQ(g.toString(), w.toString());
                else if (!g.isNull() && !w.isNull())
                    EXPECT_DOUBLE_EQ(g.toDouble(), w.toDouble());
            }
            for (int j = 0; j < 6; ++j)
                if (!got[i].value(columns[3 + j]).isNull()) {
                    sums[j] += got[i].value(columns[3 + j]).toDouble();
                    any[j] = true;
                }
        }
        if (p.from == p.to) {
            EXPECT_GE(got.size(), 1);
            continue;
        }
        EXPECT_GE(got.size(), 6);
        // what the operator reads in those rows
        int withoutSample = 0, vases = 0;
        for (const QVariantMap &row : got) {
            if (row.value("spintno").isNull()) {
                ++withoutSample;
                EXPECT_EQ(row.value("sphh").toString(), "H2");
                EXPECT_EQ(row.value("spmc").toString(), "碗");
                EXPECT_TRUE(row.value("deduck").isNull());
                EXPECT_DOUBLE_EQ(row.value("amount").toDouble(), 3);
            }
            if (row.value("sphh").toString() == "H4") {
                ++vases;
                EXPECT_TRUE(row.value("amount").isNull()) << "no amount on any line, yet the group shows one";
                EXPECT_DOUBLE_EQ(row.value("sl").toDouble(), 5);
            }
        }
        EXPECT_EQ(withoutSample, 1);
        EXPECT_EQ(vases, 1);
        // the sums row: quantities, amounts and profit summed over the grouped rows
        const auto total = rows({"select hjss, hjsl, amount, deduck, pay, rest from totallist", {}});
        ASSERT_EQ(total.size(), 1);
        const char *totalCols[] = {"hjss", "hjsl", "amount", "deduck", "pay", "rest"};
        for (int j = 0; j < 6; ++j) {
            EXPECT_TRUE(any[j]);
            EXPECT_DOUBLE_EQ(total[0].value(totalCols[j]).toDouble(), sums[j]) << totalCols[j];
        }
        EXPECT_DOUBLE_EQ(r.totals.amount, sums[2]);
        EXPECT_DOUBLE_EQ(r.totals.rest, sums[5]);
    }
}

// A ledger or journal run after a grouping empties only its own work rows: the grouped rows stay
// as they were until the next grouping replaces them.
TEST_F(Summaries, OtherReportsLeaveTheGroupedRows) {
    const auto grouped = rows(groupSummary(c, DocKind::Sales, march, {}).lines);
    ASSERT_EQ(grouped.size(), 3);
    refreshLedger(c, PartySide::Customer, march, {"C01", ""});
    EXPECT_EQ(rows({"select * from custtotal order by mxkey", {}}), grouped);
    EXPECT_EQ(column(rows({"select * from custtotal order by mxkey", {}}), "sphh"), QStringList({"H1", "H2", "H3"}));
    const auto again = rows(groupSummary(c, DocKind::Sales, march, {"", "", "H1", ""}).lines);
    EXPECT_EQ(column(again, "sphh"), QStringList({"H1"}));
}

TEST_F(Summaries, GrossProfitWithoutPurchasePrice) {
    // H2 of S2 has no purchase price: its profit is quantity times price
    const SummaryResult r = refreshSummary(c, DocKind::Sales, march, {"", "", "H2", ""});
    EXPECT_DOUBLE_EQ(r.totals.rest, 2 * 20);
}

TEST_F(Summaries, PartyLookup) {
    EXPECT_TRUE(findReportParty(c, "customer", "C01").found);
    EXPECT_EQ(findReportParty(c, "customer", "C02").hbzl, "美元");
    EXPECT_FALSE(findReportParty(c, "customer", "c01").found);
    EXPECT_FALSE(findReportParty(c, "customer", "C01 ").found);
    EXPECT_FALSE(findReportParty(c, "customer", "").found);
    EXPECT_EQ(findReportParty(c, "provider", "P01").name, "丙厂");
    EXPECT_EQ(findReportParty(c, "bank", "102").name, "工行");
    EXPECT_EQ(summaryPartyTable(DocKind::Transfer), "bank");
    EXPECT_EQ(summaryPartyTable(DocKind::PurchaseReturn), "provider");
    EXPECT_EQ(summaryNotFoundMessage(DocKind::Payment), "查无此供应商号！");
    EXPECT_EQ(summaryNotFoundMessage(DocKind::SalesReturn), "查无此客户号！");
    EXPECT_EQ(summaryNotFoundMessage(DocKind::Receipt), "查无此客户编号！");
    EXPECT_EQ(summaryNotFoundMessage(DocKind::Transfer), "查无此银行编号！");
}

TEST_F(Summaries, MonthOfToday) {
    EXPECT_EQ(monthOf(QDate(2026, 2, 14)).to, QDate(2026, 2, 28));
    EXPECT_EQ(monthOf(QDate(2024, 2, 1)).to, QDate(2024, 2, 29));
    EXPECT_EQ(monthOf(QDate(2026, 12, 31)).from, QDate(2026, 12, 1));
    EXPECT_EQ(monthOf(QDate(2026, 12, 31)).to, QDate(2026, 12, 31));
}

} // namespace
} // namespace mx::test
