/*
 * Checks refreshStatement for customers and suppliers against the fixture's March documents. It
 * covers the rows returned (opening row, running balances, amounts, payments, deductions), the
 * memo stored on the party, and the refusals for unknown codes. Every test works on the fixture
 * connection c and reads results through rows, column and numbers. The refresh writes the work
 * table totallist1 and the party's remark1, so the tests also read those back.
 */
#include "accounts/statements.h"
#include "reportfixture.h"

namespace mx::test {
namespace {

class Statements : public ReportFixture {};

TEST_F(Statements, CustomerStatementByDocuments) {
    const StatementResult r = refreshStatement(c, PartySide::Customer, march, {"C01", "月结"});
    const auto list = rows(r.rows);
    EXPECT_EQ(column(list, "billname"), QStringList({"上期结余", "销售单", "销售退货单", "收款单", "销售单"}));
    EXPECT_EQ(column(list, "summary"), QStringList({"", "S2", "R1", "G1", "S3"}));
    // Each row's balance is the previous row's rest; the opening row carries 170 in both.
    EXPECT_EQ(numbers(list, "balance"), QList<double>({170, 170, 245, 230, 170}));
    EXPECT_EQ(numbers(list, "rest"), QList<double>({170, 245, 230, 170, 190}));
    // a receipt shows 0 as its amount and its amount as paid
    EXPECT_EQ(numbers(list, "amount"), QList<double>({0, 90, 10, 0, 20}));
    EXPECT_EQ(numbers(list, "pay"), QList<double>({0, 20, 4, 60, 0}));
    EXPECT_EQ(numbers(list, "deduck"), QList<double>({0, 5, 1, 0, 0}));
    EXPECT_EQ(numbers(list, "hjsl"), QList<double>({0, 12, 2, 0, 4}));
    EXPECT_EQ(c.scalar("select remark1 from customer where id = 'C01'").toString(), "月结");
    // the work table holds the period's documents
    EXPECT_EQ(c.scalar("select count(*) from totallist1").toInt(), 5);
}

TEST_F(Statements, SupplierStatement) {
    const auto list = rows(refreshStatement(c, PartySide::Supplier, march, {"P01", ""}).rows);
    EXPECT_EQ(column(list, "billtype"), QStringList({"", "02", "06", "14"}));
    EXPECT_EQ(numbers(list, "balance"), QList<double>({50, 50, 70, 64}));
    EXPECT_EQ(numbers(list, "rest"), QList<double>({50, 70, 64, 49}));
    EXPECT_EQ(numbers(list, "pay"), QList<double>({0, 10, 6, 15}));
}

TEST_F(Statements, PartyWithoutDocumentsAndPeriodBounds) {
    const auto none = rows(refreshStatement(c, PartySide::Customer, march, {"C03", ""}).rows);
    ASSERT_EQ(none.size(), 1);
    EXPECT_DOUBLE_EQ(num(none[0].value("balance")), 7);
    EXPECT_DOUBLE_EQ(num(none[0].value("rest")), 7);

    const auto lastDay =
        rows(refreshStatement(c, PartySide::Customer, {QDate(2026, 3, 31), QDate(2026, 3, 31)}, {"C01", ""}).rows);
    EXPECT_EQ(numbers(lastDay, "rest"), QList<double>({170, 190}));
}

TEST_F(Statements, UnknownPartyStopsBeforeTheWorkTables) {
    // Fills totallist1 with five rows, which the refused refreshes below must leave untouched.
    refreshStatement(c, PartySide::Customer, march, {"C01", ""});
    const struct {
        PartySide side;
        const char *code, *message;
    } cases[] = {{PartySide::Customer, "C99", "查无此客户号！"},
                 {PartySide::Customer, "", "查无此客户号！"},
                 {PartySide::Supplier, "P99", "查无此供应商号！"},
                 {PartySide::Supplier, "p01", "查无此供应商号！"}};
    for (const auto &k : cases) {
        SCOPED_TRACE(k.code);
        try {
            refreshStatement(c, k.side, march, {k.code, "memo"});
            ADD_FAILURE() << "no refusal";
        } catch (const Refusal &e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(k.message));
        }
    }
    // Neither the work table nor any memo changed, so every refusal came before any write.
    EXPECT_EQ(c.scalar("select count(*) from totallist1").toInt(), 5);
    EXPECT_EQ(c.scalar("select count(*) from customer where remark1 = 'memo'").toInt(), 0);
}

// The party a refresh gives (which the print shows) carries the memo just stored.
TEST_F(Statements, RefreshGivesThePartyWithTheMemoJustStored) {
    c.exec("update customer set remark1 = 'old' where id = 'C01'");
    c.exec("update provider set remark1 = 'old' where id = 'P01'");
    EXPECT_EQ(refreshStatement(c, PartySide::Customer, march, {"C01", "new"}).party.remark1, "new");
    EXPECT_EQ(refreshStatement(c, PartySide::Supplier, march, {"P01", "new"}).party.remark1, "new");
}

} // namespace
} // namespace mx::test
