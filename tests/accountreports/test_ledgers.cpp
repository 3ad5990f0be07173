#include "accounts/ledgers.h"
#include "accounts/statements.h"
#include "support/office.h"

#include <tuple>
#include "reportfixture.h"

namespace mx::test {
namespace {

class Ledgers : public ReportFixture {};

TEST_F(Ledgers, CustomerLedgerRunsOverAllDatesAndShowsThePeriod) {
    const LedgerResult r = refreshLedger(c, PartySide::Customer, march, {"C01", "对帐备注"});
    ASSERT_TRUE(r.party.found);
    const auto list = rows(r.rows);
    // opening row with the balance before March (100 + 100 - 30 of February), then March's lines in
    // order of date and type; carry-over lines, April and reversed or unposted documents left out
    EXPECT_EQ(column(list, "spmc"), QStringList({"上期结余", "茶杯", "茶壶", "茶杯", "现金", "茶杯"}));
    EXPECT_EQ(column(list, "billtype"), QStringList({"", "01", "01", "05", "13", "01"}));
    EXPECT_EQ(numbers(list, "rest"), QList<double>({170, 220, 245, 230, 170, 190}));
    // a receipt shows its amount as received money; a return lowers the balance by its amount, its
    // deduction and its payment
    EXPECT_EQ(numbers(list, "amount"), QList<double>({0, 50, 40, 10, 0, 20}));
    EXPECT_EQ(numbers(list, "pay"), QList<double>({0, 0, 20, 4, 60, 0}));
    EXPECT_EQ(list[0].value("billdate").toDateTime().date(), march.from);

    // the work table holds the period, with the carry-over rows at the running balance
    EXPECT_DOUBLE_EQ(c.scalar("select rest from custtotal1 order by mxkey desc").toDouble(), 190);
    EXPECT_EQ(c.scalar("select count(*) from custtotal1").toInt(), 10);
    EXPECT_EQ(c.scalar("select count(*) from custtotal1 where rest = 12345").toInt(), 0);

    EXPECT_EQ(c.scalar("select remark1 from customer where id = 'C01'").toString(), "对帐备注");
}

TEST_F(Ledgers, PeriodBounds) {
    // a period that starts after April's sale folds everything into the opening row
    const auto later = rows(refreshLedger(c, PartySide::Customer, {QDate(2026, 5, 1), QDate(2026, 5, 31)}, {"C01", ""}).rows);
    ASSERT_EQ(later.size(), 1);
    EXPECT_DOUBLE_EQ(num(later[0].value("rest")), 190);
    // the to date is included
    const auto lastDay =
        rows(refreshLedger(c, PartySide::Customer, {QDate(2026, 3, 31), QDate(2026, 3, 31)}, {"C01", ""}).rows);
    EXPECT_EQ(numbers(lastDay, "rest"), QList<double>({170, 190}));
    // an empty memo empties the remark
    EXPECT_EQ(c.scalar("select remark1 from customer where id = 'C01'").toString(), "");
}

TEST_F(Ledgers, PartyWithoutDocuments) {
    const auto list = rows(refreshLedger(c, PartySide::Customer, march, {"C03", ""}).rows);
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].value("spmc").toString(), "上期结余");
    EXPECT_DOUBLE_EQ(num(list[0].value("rest")), 7);
}

TEST_F(Ledgers, UnknownCustomerStopsBeforeTheWorkTables) {
    refreshLedger(c, PartySide::Customer, march, {"C01", "x"});
    const int before = c.scalar("select count(*) from custtotal1").toInt();
    const ReportPeriod april{QDate(2026, 4, 1), QDate(2026, 4, 30)};
    for (const QString code : {"C99", "c01", "", "C01 "}) {
        SCOPED_TRACE(code.toStdString());
        try {
            refreshLedger(c, PartySide::Customer, april, {code, "y"});
            ADD_FAILURE() << "no refusal";
        } catch (const Refusal &e) {
            EXPECT_EQ(e.message(), "查无此客户号！");
        }
    }
    EXPECT_EQ(c.scalar("select count(*) from custtotal1").toInt(), before);
    EXPECT_EQ(c.scalar("select remark1 from customer where id = 'C01'").toString(), "x");
    // the period was stored all the same
    EXPECT_EQ(storedReportPeriod(c).from, april.from);
}

TEST_F(Ledgers, SupplierLedger) {
    const LedgerResult r = refreshLedger(c, PartySide::Supplier, march, {"P01", "供应商备注"});
    const auto list = rows(r.rows);
    EXPECT_EQ(column(list, "billtype"), QStringList({"", "02", "06", "14"}));
    EXPECT_EQ(numbers(list, "rest"), QList<double>({50, 70, 64, 49}));
    EXPECT_EQ(numbers(list, "dj_w"), QList<double>({0, 3, 3, 0}));
    // a purchase return shows no quantity; it moves to the returned columns
    EXPECT_EQ(numbers(list, "sl"), QList<double>({0, 10, 0, 0}));
    EXPECT_EQ(numbers(list, "ss"), QList<double>({0, 1, 0, 0}));
    EXPECT_EQ(numbers(list, "sl_j"), QList<double>({0, 0, 2, 0}));
    EXPECT_EQ(numbers(list, "js"), QList<double>({0, 0, 1, 0}));
    // a payment shows as money paid
    EXPECT_EQ(numbers(list, "pay"), QList<double>({0, 10, 6, 15}));
    EXPECT_EQ(numbers(list, "amount"), QList<double>({0, 30, 6, 0}));
    EXPECT_EQ(c.scalar("select remark1 from provider where id = 'P01'").toString(), "供应商备注");
}

TEST_F(Ledgers, UnknownSupplierGoesOnFromZero) {
    const LedgerResult r = refreshLedger(c, PartySide::Supplier, march, {"P99", "memo"});
    EXPECT_FALSE(r.party.found);
    const auto list = rows(r.rows);
    ASSERT_EQ(list.size(), 1);
    EXPECT_DOUBLE_EQ(num(list[0].value("rest")), 0);
    EXPECT_EQ(c.scalar("select count(*) from provider where remark1 = 'memo'").toInt(), 0);

    // lines carrying a code that no supplier has still count, trimmed
    doc(DocKind::Purchase, "I9", {2026, 3, 2}, "P99", "旧厂", State::Posted, {{"H1", "茶杯", 0, 1, 0, 3, 3, 0, 0}});
    const auto orphan = rows(refreshLedger(c, PartySide::Supplier, march, {" P99", ""}).rows);
    EXPECT_EQ(numbers(orphan, "rest"), QList<double>({0, 3}));
}

TEST_F(Ledgers, EachConnectionKeepsItsOwnWorkRows) {
    auto other = home.openSecondConnection();
    refreshLedger(c, PartySide::Customer, march, {"C01", ""});
    refreshLedger(*other, PartySide::Supplier, march, {"P01", ""});
    EXPECT_EQ(c.scalar("select count(*) from custtotal1").toInt(), 10);
    EXPECT_EQ(other->scalar("select count(*) from custtotal1").toInt(), 7);
    const auto mine = rows(refreshLedger(c, PartySide::Customer, march, {"C01", ""}).rows);
    EXPECT_EQ(mine.size(), 6);
    EXPECT_EQ(readRows(*other, {"select * from custtotal1 where spmc = '现金'", {}}).size(), 1);
}

// The party a refresh gives (which the print shows) carries the memo just stored, not the remark
// read before it.
TEST_F(Ledgers, RefreshGivesThePartyWithTheMemoJustStored) {
    c.exec("update customer set remark1 = 'old' where id = 'C01'");
    c.exec("update provider set remark1 = 'old' where id = 'P01'");
    EXPECT_EQ(refreshLedger(c, PartySide::Customer, march, {"C01", "new"}).party.remark1, "new");
    EXPECT_EQ(refreshLedger(c, PartySide::Supplier, march, {"P01", "new"}).party.remark1, "new");
}

// A posted line without a name that moved the balance (a deduction without an account, posted
// before such lines were refused) has its row.
TEST_F(Ledgers, ANamelessLineThatMovedTheBalanceHasItsRow) {
    insert("getdetail", {{"intno", lineKey()},
                         {"mainintno", "G1"},
                         {"billdate", QDate(2026, 3, 7)},
                         {"pass", true},
                         {"cancel", false},
                         {"billtype", "13"},
                         {"billname", "收款单"},
                         {"customerid", "C01"},
                         {"customername", "甲公司"},
                         {"amount", 0.0},
                         {"deduck", 8.0},
                         {"pay", 0.0}});
    const auto list = rows(refreshLedger(c, PartySide::Customer, march, {"C01", ""}).rows);
    EXPECT_EQ(list.size(), 7);
    EXPECT_EQ(numbers(list, "deduck").count(8.0), 1);
}

} // namespace
} // namespace mx::test

namespace mx::test {
namespace {

// The ledgers and the statements of a party the operator may not see: a customer given to another
// operator only, and for an operator without the manufacturers' view right any supplier. Refused
// as the editors refuse it, before anything of it is read or written.
TEST_F(Ledgers, APartyTheOperatorMayNotSeeIsNotFound) {
    addOperator(home.dm(), "002");
    addOperator(home.dm(), "003");
    giveCustomer(home.dm(), "003", "C01");
    giveCustomer(home.dm(), "002", "C02");
    withoutRight(c, "002", "provider", 'r');
    c.exec("update customer set remark1 = 'kept' where id = 'C01'");
    c.exec("update provider set remark1 = 'kept' where id = 'P01'");
    session().OperatorNo = "002";
    for (const auto &[side, code, message] :
         {std::tuple{PartySide::Customer, "C01", "查无此客户号！"}, std::tuple{PartySide::Supplier, "P01", "查无此供应商号！"},
          std::tuple{PartySide::Supplier, "P99", "查无此供应商号！"}}) {
        SCOPED_TRACE(code);
        useOwnWorkTables(c);
        c.exec("delete from custtotal1");
        c.exec("delete from totallist1");
        try {
            refreshLedger(c, side, march, {code, "memo"});
            ADD_FAILURE() << "the ledger was filled";
        } catch (const Refusal &e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(message));
        }
        try {
            refreshStatement(c, side, march, {code, "memo"});
            ADD_FAILURE() << "the statement was filled";
        } catch (const Refusal &e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(message));
        }
        EXPECT_EQ(c.scalar("select count(*) from custtotal1").toInt(), 0);
        EXPECT_EQ(c.scalar("select count(*) from totallist1").toInt(), 0);
        EXPECT_EQ(findReportParty(c, side == PartySide::Customer ? "customer" : "provider", code).found, false);
    }
    EXPECT_EQ(c.scalar("select count(*) from customer where remark1 = 'memo'").toInt(), 0);
    EXPECT_EQ(c.scalar("select count(*) from provider where remark1 = 'memo'").toInt(), 0);
    // the customer he is given he sees (one given to nobody is the administrator's alone)
    EXPECT_EQ(refreshLedger(c, PartySide::Customer, march, {"C02", ""}).party.found, true);
    session().reset();
}

// 刷新 stores the memo typed into the party's remark1 only for an operator who may change the
// party; the report is made either way, and shows the remark as stored.
TEST_F(Ledgers, TheMemoIsWrittenOnlyWithTheRightToChangeTheParty) {
    addOperator(home.dm(), "002");
    giveCustomer(home.dm(), "002", "C01");
    withoutRight(c, "002", "customer", 'w');
    withoutRight(c, "002", "provider", 'w');
    c.exec("update customer set remark1 = 'kept' where id = 'C01'");
    c.exec("update provider set remark1 = 'kept' where id = 'P01'");
    session().OperatorNo = "002";
    for (const auto &[side, code, table] : {std::tuple{PartySide::Customer, "C01", "customer"},
                                            std::tuple{PartySide::Supplier, "P01", "provider"}}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(refreshLedger(c, side, march, {code, "memo"}).party.remark1, "kept");
        EXPECT_EQ(refreshStatement(c, side, march, {code, "memo"}).party.remark1, "kept");
        EXPECT_EQ(c.scalar(QStringLiteral("select remark1 from %1 where id = :p").arg(QLatin1String(table)),
                           {{"p", QString::fromLatin1(code)}})
                      .toString(),
                  "kept");
    }
    session().reset();
}

} // namespace
} // namespace mx::test
