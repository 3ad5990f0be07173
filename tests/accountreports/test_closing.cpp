// Every ledger, statement and journal closes on the balance that posting stored, whatever kinds of
// documents moved it: the documents here are made, posted and reversed by the program's own rules.
#include "accounts/journal.h"
#include "accounts/ledgers.h"
#include "accounts/moneydocument.h"
#include "accounts/moneyposting.h"
#include "accounts/statements.h"
#include "admin/period.h"
#include "data/connection.h"
#include "data/dm.h"
#include "domestic/docrows.h"
#include "domestic/document.h"
#include "domestic/posting.h"
#include "domestic/reversal.h"
#include "shell/session.h"
#include "support/testhome.h"

#include <gtest/gtest.h>

namespace mx::test {
namespace {

// Brace lists give these in order: quantity, unit price, deduction, payment. goods() writes the
// price into the customer or the supplier price column, depending on the kind's side.
struct GoodsLine {
    double sl = 0, price = 0, deduck = 0, pay = 0;
};
// Brace order is account, amount, deduction, rebate, payment. Members left out stay zero, so
// {"101", 15, 1} is an amount of 15 with a deduction of 1 and nothing else.
struct CashLine {
    QString account;
    double amount = 0, deduck = 0, rebate = 0, pay = 0;
};

// Each test starts from one office with opening balances. Documents are built through the
// program's create, lookup and post calls, so every report is checked against balances that
// posting itself stored.
class Closing : public ::testing::Test {
protected:
    TestHome home;
    Connection &c = home.dm().ADOCon;
    Session s;
    OperatorPrompts yes;
    const QDate feb{2026, 2, 10}, mar{2026, 3, 5};

    // The opening figures go only into the rest columns, and initialiseSystem carries them into
    // the stored balances, so the inserts must come first. C01 opens at 200, P01 at 300 and
    // account 101 at 1000.
    void SetUp() override {
        s.OperatorNo = kAdministratorNo;
        yes.confirm = [](const QString &) { return true; };
        yes.password = [](const QString &) { return QStringLiteral("473"); };
        // opening balances, taken into the balances as the system initialisation does
        exec("insert into customer (intno, id, name, hbzl, rest) values ('000001', 'C01', '甲公司', "
             "'人民币', 200)");
        exec("insert into customer (intno, id, name, hbzl, rest) values ('000002', 'C02', '乙公司', "
             "'人民币', 0)");
        exec("insert into provider (intno, id, name, rest) values ('000001', 'P01', '丙厂', 300)");
        // Account 101 already exists and is updated rather than inserted; 102 is kept in another
        // currency.
        exec("update bank set name = '现金', hbzl = '人民币', rest = 1000 where id = '101'");
        exec("insert into bank (intno, id, name, hbzl, rest) values ('0000000002', '102', '工行', '美元', "
             "50)");
        exec("insert into bank (intno, id, name, hbzl, rest) values ('0000000003', '201', '中行', '人民币', "
             "0)");
        initialiseSystem(c, mar);
    }

    // Runs fixed UTF-8 SQL with no parameters.
    void exec(const char *sql) { c.exec(QString::fromUtf8(sql)); }

    EditorState editor(DocKind kind, const QString &no, const QString &party, const QDate &day) {
        EditorState e;
        // The document's highest line key becomes the editor's current line, as if the cursor
        // rested on the last line typed.
        e.currentLineKey =
            c.scalar(QStringLiteral("select intno from %1 where mainintno = :p order by intno desc")
                         .arg(docKind(kind).lineTable),
                     {{"p", no}})
                .toString();
        e.boxes.partyCode = party;
        // Goods documents here always settle on account 101, which is why their payments appear in
        // the 101 figures below.
        e.boxes.bankId = QStringLiteral("101");
        e.boxes.billDate = day;
        e.boxes.currency = QStringLiteral("人民币");
        return e;
    }

    // A goods document with the given lines, posted unless told otherwise.
    QString goods(DocKind kind, const QString &party, const QDate &day, const QList<GoodsLine> &lines,
                  bool post = true) {
        const DocKindInfo &k = docKind(kind);
        const QString no = createNewDocument(c, kind, s, day).number;
        lookupParty(c, kind, no, party);
        // Drops the blank lines a new document starts with, so only the given lines are posted.
        c.exec(QStringLiteral("delete from %1 where mainintno = :m and spmc is null").arg(k.lineTable),
               {{"m", no}});
        const bool customer = k.party == PartySide::Customer;
        // Rebate 100 and tax 0 keep each line's amount at quantity times price. For example, {10,
        // 10, 5, 30} has an amount of 100, which the hand sums below rely on.
        for (const GoodsLine &l : lines)
            c.exec(QStringLiteral(
                       "insert into %1 (intno, mainintno, spmc, sl, dj_n, dj_w, rebate, taxrate, deduck, "
                       "pay) values (:k, :m, '货品', :sl, :dn, :dw, 100, 0, :dd, :py)")
                       .arg(k.lineTable),
                   {{"k", nextLineKey(c, k.lineTable)},
                    {"m", no},
                    {"sl", l.sl},
                    {"dn", customer ? l.price : 0.0},
                    {"dw", customer ? 0.0 : l.price},
                    {"dd", l.deduck},
                    {"py", l.pay}});
        // With post false the document stays in the tables unposted, to show that such documents
        // move no balance.
        if (post)
            EXPECT_TRUE(postDocument(c, kind, no, editor(kind, no, party, day), s, yes).done())
                << qPrintable(no);
        return no;
    }

    MoneyBoxes boxes(const QString &party, const QDate &day) {
        MoneyBoxes b;
        b.partyCode = party;
        b.billDate = day;
        b.currency = QStringLiteral("人民币");
        return b;
    }

    // A receipt, payment or transfer with the given lines, posted unless told otherwise.
    QString money(DocKind kind, const QString &party, const QDate &day, const QList<CashLine> &lines,
                  bool post = true) {
        const QString table = docKind(kind).lineTable;
        const QString no = createMoneyDocument(c, kind, s, day);
        lookupMoneyParty(c, kind, no, party);
        // A new money document already has one line. Its key takes the first given line, and
        // addMoneyLine makes each further one.
        QString key =
            c.scalar(
                 QStringLiteral("select intno from %1 where mainintno = :p order by intno desc").arg(table),
                 {{"p", no}})
                .toString();
        for (int i = 0; i < lines.size(); ++i) {
            if (i > 0)
                key = addMoneyLine(c, kind, no);
            // setLineAccount answers an empty string when it accepts the account; anything else is
            // its refusal text.
            EXPECT_EQ(setLineAccount(c, kind, no, key, lines[i].account), QString());
            c.exec(QStringLiteral(
                       "update %1 set amount = :a, deduck = :d, rebate = :r, pay = :p where intno = :k")
                       .arg(table),
                   {{"a", lines[i].amount},
                    {"d", lines[i].deduck},
                    {"r", lines[i].rebate},
                    {"p", lines[i].pay},
                    {"k", key}});
        }
        if (post)
            EXPECT_TRUE(postMoneyDocument(c, kind, no, boxes(party, day), true, s, yes).done())
                << qPrintable(no);
        return no;
    }

    // Reads the balance column, the figure that posting and reversal maintain, by party or account
    // code.
    double stored(const char *table, const QString &id) {
        return c
            .scalar(QStringLiteral("select balance from %1 where id = :p").arg(QLatin1String(table)),
                    {{"p", id}})
            .toDouble();
    }
    double closing(const ReportView &v) {
        const QVector<QVariantMap> list = readRows(c, v);
        // An empty report gives -1e9, a figure no balance here matches, so the comparison fails
        // instead of reading a missing row.
        return list.isEmpty() ? -1e9 : num(list.last().value("rest"));
    }
    double opening(const ReportView &v) {
        const QVector<QVariantMap> list = readRows(c, v);
        // The first row is the carried-forward row, so its rest is the balance before the period.
        return list.isEmpty() ? -1e9 : num(list.first().value("rest"));
    }
};

TEST_F(Closing, EveryReportClosesOnTheStoredBalance) {
    // February: a sale with a deduction and a payment, a purchase
    goods(DocKind::Sales, "C01", feb, {{10, 10, 5, 30}});
    goods(DocKind::Purchase, "P01", feb, {{10, 3, 2, 10}});
    // March: every kind
    goods(DocKind::Sales, "C01", mar, {{4, 5, 2, 0}, {2, 20, 0, 10}});
    goods(DocKind::SalesReturn, "C01", mar, {{2, 5, 1, 4}});
    goods(DocKind::Sales, "C02", mar, {{1, 8, 0, 8}});
    goods(DocKind::Purchase, "P01", mar, {{5, 4, 1, 6}});
    // a purchase return's typed deduction and payment are not posted
    goods(DocKind::PurchaseReturn, "P01", mar, {{2, 3, 1, 2}});
    // a receipt line's typed payment is not posted either
    money(DocKind::Receipt, "C01", mar, {{"101", 60, 3, 0, 7}, {"102", 10, 0, 0, 0}});
    money(DocKind::Payment, "P01", mar, {{"101", 15, 1}, {"102", 5, 0}});
    // A transfer's party is the receiving account and each line a sending account. As
    // RowsShowWhatMovedTheBalance shows, 201 receives 100 less the deduction of 2.
    money(DocKind::Transfer, "201", mar, {{"101", 100, 2, 1}, {"102", 20, 0, 2}});
    money(DocKind::Transfer, "102", mar, {{"101", 30, 0, 1}});

    // reversed and unposted documents move nothing
    const QString reversed = goods(DocKind::Sales, "C02", mar, {{3, 10, 1, 5}});
    // The reversed sale and the reversed payment of 40 + 2 must leave no trace in any figure
    // below.
    ASSERT_TRUE(reverseDocument(c, DocKind::Sales, reversed, {"C02", "101"}, s, yes).done());
    const QString reversedPayment = money(DocKind::Payment, "P01", mar, {{"101", 40, 2}});
    ASSERT_TRUE(reverseMoneyDocument(c, DocKind::Payment, reversedPayment, "P01", s, yes).done());
    // Neither of these is posted, so their nines must appear in no figure.
    goods(DocKind::Sales, "C01", mar, {{9, 9, 9, 9}}, false);
    money(DocKind::Receipt, "C01", mar, {{"101", 99, 9}}, false);

    // the figures posting stored, worked out by hand
    ASSERT_DOUBLE_EQ(stored("customer", "C01"),
                     200 + (100 + 5 - 30) + (60 + 2 - 10) - (10 + 1 + 4) - (70 + 3));
    // For C01, the terms above are: the February sale 100+5-30, the March sales 60+2-10, the
    // return 10+1+4, and the receipt 70+3 without its typed payment of 7; the total is 239. For
    // P01 the figure is 22 from February, 15 from March, minus 6 for the return's amount alone and
    // minus 21 for the payment, giving 310.
    ASSERT_DOUBLE_EQ(stored("provider", "P01"), 300 + (30 + 2 - 10) + (20 + 1 - 6) - 6 - (20 + 1));
    // Account 101 takes the goods payments of 30, 10, 10, 4, 8 and 6, the receipt's 60, the
    // payment's 15 and the transfers of 100 and 30 sent from it, giving 951.
    ASSERT_DOUBLE_EQ(stored("bank", "101"), 1000 + 30 - 10 + 10 + 4 + 8 - 6 + 60 - 15 - 100 - 30);

    const ReportPeriod all{QDate(2026, 1, 1), QDate(2026, 12, 31)};
    const ReportPeriod march{QDate(2026, 3, 1), QDate(2026, 3, 31)};
    // Every document falls in February or March, so the whole year and March alone must close on
    // the same stored figures.
    for (const ReportPeriod &p : {all, march}) {
        SCOPED_TRACE(p.from.toString(Qt::ISODate).toStdString());
        for (const QString id : {"C01", "C02"}) {
            SCOPED_TRACE(id.toStdString());
            EXPECT_DOUBLE_EQ(closing(refreshLedger(c, PartySide::Customer, p, {id, ""}).rows),
                             stored("customer", id));
            EXPECT_DOUBLE_EQ(closing(refreshStatement(c, PartySide::Customer, p, {id, ""}).rows),
                             stored("customer", id));
        }
        EXPECT_DOUBLE_EQ(closing(refreshLedger(c, PartySide::Supplier, p, {"P01", ""}).rows),
                         stored("provider", "P01"));
        EXPECT_DOUBLE_EQ(closing(refreshStatement(c, PartySide::Supplier, p, {"P01", ""}).rows),
                         stored("provider", "P01"));
        for (const QString id : {"101", "102", "201"}) {
            SCOPED_TRACE(id.toStdString());
            EXPECT_DOUBLE_EQ(closing(refreshJournal(c, p, id).rows), stored("bank", id));
        }
    }

    // March opens on what February's documents left
    EXPECT_DOUBLE_EQ(opening(refreshLedger(c, PartySide::Customer, march, {"C01", ""}).rows), 200 + 75);
    // March opens C01 on 200 + 75 from the February sale, P01 on 300 + 22, and 101 on 1000 plus
    // February's 30 in and 10 out.
    EXPECT_DOUBLE_EQ(opening(refreshStatement(c, PartySide::Supplier, march, {"P01", ""}).rows), 300 + 22);
    EXPECT_DOUBLE_EQ(opening(refreshJournal(c, march, "101").rows), 1000 + 30 - 10);
}

// Each row moves the balance as its posting did, so the rows add up to the closing figure.
TEST_F(Closing, RowsShowWhatMovedTheBalance) {
    goods(DocKind::PurchaseReturn, "P01", mar, {{2, 3, 1, 2}});
    money(DocKind::Receipt, "C01", mar, {{"101", 60, 3, 0, 7}});
    money(DocKind::Transfer, "201", mar, {{"101", 100, 2, 1}});
    const ReportPeriod march{QDate(2026, 3, 1), QDate(2026, 3, 31)};

    // the account: the receipt's typed payment is no money paid out; the purchase return moved none
    const auto journal = readRows(c, refreshJournal(c, march, "101").rows);
    // The expected rows are the opening row, the receipt "13" and the transfer out "28"; the
    // purchase return has no row at all.
    QStringList types;
    for (const auto &r : journal)
        types << r.value("billtype").toString();
    EXPECT_EQ(types, QStringList({"", "13", "28"}));
    // The receipt's amount of 60 shows, while its typed payment of 7 shows as 0 paid.
    EXPECT_DOUBLE_EQ(num(journal[1].value("amount")), 60);
    EXPECT_DOUBLE_EQ(num(journal[1].value("pay")), 0);
    // the receiving account gets the transfer less its deduction
    const auto in = readRows(c, refreshJournal(c, march, "201").rows);
    // The expected rows are the opening row plus the incoming transfer: 100 less the deduction of
    // 2 is 98, and from an opening of 0 the running rest is also 98.
    ASSERT_EQ(in.size(), 2);
    EXPECT_DOUBLE_EQ(num(in[1].value("amount")), 98);
    EXPECT_DOUBLE_EQ(num(in[1].value("rest")), 98);

    // the customer: a receipt's deduction lowers the balance with its amount
    const auto ledger = readRows(c, refreshLedger(c, PartySide::Customer, march, {"C01", ""}).rows);
    // The 60 received plus the 3 deducted lower C01 from 200 to 137.
    ASSERT_EQ(ledger.size(), 2);
    EXPECT_DOUBLE_EQ(num(ledger[1].value("rest")), 200 - 63);
    // the supplier: the purchase return lowers the balance by its amount alone
    const auto statement = readRows(c, refreshStatement(c, PartySide::Supplier, march, {"P01", ""}).rows);
    ASSERT_EQ(statement.size(), 2);
    // The balance column holds the 300 before the row, and rest holds the 294 after the return's
    // amount of 6; its deduction of 1 and payment of 2 move nothing.
    EXPECT_DOUBLE_EQ(num(statement[1].value("balance")), 300);
    EXPECT_DOUBLE_EQ(num(statement[1].value("rest")), 294);
}

} // namespace
} // namespace mx::test
