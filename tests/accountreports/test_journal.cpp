#include "accounts/journal.h"
#include "accounts/ledgers.h"
#include "reportfixture.h"

namespace mx::test {
namespace {

class Journal : public ReportFixture {};

TEST_F(Journal, EveryMovementOfTheAccount) {
    const JournalResult r = refreshJournal(c, march, "101");
    EXPECT_EQ(r.account.name, "现金");
    const auto list = rows(r.rows);
    // ordered by date, then type code; a transfer to itself appears out and in; the purchase
    // return's payment moved no money and is not listed
    EXPECT_EQ(column(list, "billtype"), QStringList({"", "01", "05", "13", "02", "14", "28", "ZZ", "28", "ZZ"}));
    EXPECT_EQ(numbers(list, "amount"), QList<double>({0, 20, 4, 60, 0, 0, 0, 50, 0, 5}));
    EXPECT_EQ(numbers(list, "pay"), QList<double>({0, 0, 0, 0, 10, 15, 100, 0, 5, 0}));
    EXPECT_EQ(numbers(list, "rest"), QList<double>({1030, 1050, 1054, 1114, 1104, 1089, 989, 1039, 1034, 1039}));
    // goods documents show the account code and no account name; money documents keep the name
    EXPECT_EQ(column(list, "sphh"), QStringList({"", "101", "101", "101", "101", "101", "101", "101", "101", "101"}));
    EXPECT_EQ(column(list, "spmc"), QStringList({"上期结转", "", "", "现金", "", "现金", "现金", "现金", "现金", "现金"}));
    // the transfer in names the sending account as the counterparty
    EXPECT_EQ(list[7].value("customername").toString(), "工行");
    EXPECT_EQ(list[0].value("billdate").toDateTime().date(), march.from);
    // the work table holds the period: April's sale is not in it
    EXPECT_DOUBLE_EQ(c.scalar("select rest from custtotal1 order by mxkey desc").toDouble(), 1039);
}

TEST_F(Journal, TransferInIsInTheReceivingCurrency) {
    const auto list = rows(refreshJournal(c, march, "102").rows);
    EXPECT_EQ(column(list, "billtype"), QStringList({"", "ZZ", "28"}));
    EXPECT_EQ(numbers(list, "amount"), QList<double>({0, 700, 0}));
    EXPECT_EQ(numbers(list, "pay"), QList<double>({0, 0, 50}));
    EXPECT_EQ(numbers(list, "rest"), QList<double>({0, 700, 650}));
}

TEST_F(Journal, AccountWithoutMovementsAndPeriodBounds) {
    const auto none = rows(refreshJournal(c, march, "103").rows);
    ASSERT_EQ(none.size(), 1);
    EXPECT_DOUBLE_EQ(num(none[0].value("rest")), 9);

    const auto later = rows(refreshJournal(c, {QDate(2026, 3, 13), QDate(2026, 3, 31)}, "101").rows);
    EXPECT_EQ(numbers(later, "rest"), QList<double>({989 + 50, 1034, 1039}));
}

TEST_F(Journal, EmptyOrUnknownAccountStopsBeforeTheWorkTables) {
    refreshJournal(c, march, "101");
    const struct {
        const char *code, *message;
    } cases[] = {{"", "银行编号不能为空！"}, {"  ", "银行编号不能为空！"}, {"999", "查无此银行编号！"}, {"101 ", "查无此银行编号！"}};
    for (const auto &k : cases) {
        SCOPED_TRACE(k.code);
        try {
            refreshJournal(c, march, k.code);
            ADD_FAILURE() << "no refusal";
        } catch (const Refusal &e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(k.message));
        }
    }
    EXPECT_EQ(rows({"select * from custtotal1", {}}).size(), 10);
}

TEST_F(Journal, OtherConnectionsKeepTheirRows) {
    auto other = home.openSecondConnection();
    refreshLedger(*other, PartySide::Customer, march, {"C01", ""});
    refreshJournal(c, march, "103");
    EXPECT_EQ(other->scalar("select count(*) from custtotal1").toInt(), 10);
    EXPECT_EQ(c.scalar("select count(*) from custtotal1").toInt(), 1);
}

} // namespace
} // namespace mx::test
