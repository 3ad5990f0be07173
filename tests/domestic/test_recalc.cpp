/*
 * Runs recalculate over documents built by the domestic fixture and reads the stored columns back
 * to check them: line quantities, prices and amounts, the running balance for each document kind,
 * the header summary, discount and totals, the editor boxes copied to the header, the early exits,
 * and whether a repeat run writes anything. Each test makes a document with newDoc and adds lines
 * with addLine. It then builds an EditorState with editor and calls recalculate on the connection
 * c. Finally it reads rows by intno through num, text and scalar.
 */
#include "fixture.h"

#include "data/dochold.h"

using namespace mx;
using namespace mx::test;

namespace {
// An empty subclass that gives these tests their own suite name over DomesticFixture's setup.
class Recalc : public DomesticFixture {};
} // namespace

TEST_F(Recalc, QuantitiesPricesAndAmountsOfALine) {
    // Each case is a line as typed, followed by what recalculate must store for it: cartons ss,
    // quantity sl, discounted price djR, taxed price djT and amount, plus the discount text the
    // run returns.
    struct Case {
        TestLine line;
        double ss, sl, djR, djT, amount;
        const char *discount;
    };
    // In the last case, price 10 at discount 90 gives djR 9, and tax 17 gives djT 9 × 1.17 =
    // 10.53; with quantity 1 that is also the amount, and the discount text has one decimal where
    // undiscounted lines report 100.
    const Case cases[] = {
        {{"", "A", 5, 0, 7, 10}, 0, 7, 10, 10, 70, "100"},  // no pieces per carton: cartons 0, typed quantity
        {{"", "A", 0, 12, 7, 10}, 0, 7, 10, 10, 70, "100"}, // no cartons: typed quantity
        {{"", "A", 2, 12, 99, 10}, 2, 24, 10, 10, 240, "100"}, // cartons x pieces whatever was typed
        {{"", "A", 0, 0, 1, 10, 90, 17}, 0, 1, 9, 10.53, 10.53, "90.0"},
    };
    for (const Case &k : cases) {
        const QString no = newDoc(DocKind::Sales, "C01");
        const QString key = addLine(DocKind::Sales, no, k.line);
        const RecalcResult r = recalculate(c, DocKind::Sales, no, editor(DocKind::Sales, no, "C01"));
        ASSERT_EQ(r.outcome, RecalcOutcome::Done);
        EXPECT_DOUBLE_EQ(num("outdetail", "ss", "intno", key), k.ss);
        EXPECT_DOUBLE_EQ(num("outdetail", "sl", "intno", key), k.sl);
        EXPECT_DOUBLE_EQ(num("outdetail", "dj_r", "intno", key), k.djR);
        // A tolerance is used because the tax step leaves floating-point error: 9 × 1.17 is not
        // exactly 10.53.
        EXPECT_NEAR(num("outdetail", "dj_t", "intno", key), k.djT, 1e-9);
        EXPECT_NEAR(num("outdetail", "amount", "intno", key), k.amount, 1e-9);
        EXPECT_EQ(r.discountText, QString::fromLatin1(k.discount));
    }
}

TEST_F(Recalc, RunningBalanceByKind) {
    // balance 100 before; one line of amount 50, deduction 5, payment 20
    exec("update customer set balance = 100 where id = 'C01'");
    exec("update provider set balance = 100 where id = 'P01'");
    books.emplace(c); // written around the documents: the books start here
    // rest is the expected balance after the document; deduck and pay are what the header must
    // keep.
    struct Case {
        DocKind kind;
        const char *party;
        double rest, deduck, pay;
    };
    // Starting from balance 100 with amount 50, deduction 5 and payment 20: sales, orders and
    // purchases give 100 + 50 - 5 - 20 = 135. A sales return gives 100 - 50 - 5 - 20 = 25. A
    // purchase return takes only the amount, 100 - 50 = 50, and its header keeps deduction and
    // payment at 0.
    const Case cases[] = {
        {DocKind::Sales, "C01", 135, 5, 20},        {DocKind::DomesticOrder, "C01", 135, 5, 20},
        {DocKind::SalesReturn, "C01", 25, 5, 20},   {DocKind::Purchase, "P01", 135, 5, 20},
        {DocKind::PurchaseReturn, "P01", 50, 0, 0},
    };
    for (const Case &k : cases) {
        const QString no = newDoc(k.kind, k.party);
        // The line is quantity 5 at price 10, discount 100 and tax 0, with deduction 5 and payment
        // 20, so its amount is 50.
        const QString key = addLine(k.kind, no, {"", "A", 0, 0, 5, 10, 100, 0, 5, 20});
        const RecalcResult r = recalculate(c, k.kind, no, editor(k.kind, no, k.party));
        const DocKindInfo &info = docKind(k.kind);
        EXPECT_DOUBLE_EQ(r.rest, k.rest) << qPrintable(info.headerTable);
        EXPECT_DOUBLE_EQ(num(info.lineTable, "rest", "intno", key), k.rest);
        EXPECT_DOUBLE_EQ(num(info.headerTable, "rest", "intno", no), k.rest);
        EXPECT_DOUBLE_EQ(num(info.headerTable, "deduck", "intno", no), k.deduck);
        EXPECT_DOUBLE_EQ(num(info.headerTable, "pay", "intno", no), k.pay);
        EXPECT_DOUBLE_EQ(num(info.headerTable, "amount", "intno", no), 50);
        // Recalculation leaves the party's balance as it was; only rest carries the document's
        // effect.
        EXPECT_DOUBLE_EQ(r.balance, 100);
        EXPECT_EQ(text(info.lineTable, "billtype", "intno", key), info.billType);
        EXPECT_EQ(text(info.lineTable, "billname", "intno", key), info.lineBillName);
        EXPECT_EQ(text(info.lineTable, "customerid", "intno", key), QString::fromLatin1(k.party));
        // The line is given bank id 101 although the test line set none.
        EXPECT_EQ(text(info.lineTable, "bankid", "intno", key), "101");
        // the header gets billtype and billname only at posting
        EXPECT_TRUE(text(info.headerTable, "billtype", "intno", no).isEmpty());
    }
}

TEST_F(Recalc, SummaryDiscountAndTotals) {
    const QString no = newDoc(DocKind::Sales, "C01");
    // Lines whose goods name is empty count in the totals but not in the summary; names are
    // trimmed and joined after the kind's prefix.
    addLine(DocKind::Sales, no, {"", "", 1, 2, 0, 1, 90});
    addLine(DocKind::Sales, no, {"", " 茶杯 ", 1, 3, 0, 1, 80});
    addLine(DocKind::Sales, no, {"", "", 0, 0, 4, 1, 100});
    addLine(DocKind::Sales, no, {"", "茶壶", 0, 0, 1, 1, 100});
    const RecalcResult r = recalculate(c, DocKind::Sales, no, editor(DocKind::Sales, no, "C01"));
    EXPECT_EQ(r.summary, "销售商品:茶杯、茶壶");
    EXPECT_EQ(text("outlist", "summary", "intno", no), r.summary);
    // The discount text is the lowest line discount, 80 out of 90, 80, 100 and 100, and the same
    // value is stored as the header rebate.
    EXPECT_EQ(r.discountText, "80.0");
    EXPECT_DOUBLE_EQ(num("outlist", "rebate", "intno", no), 80);
    // hjss sums cartons, 1 + 1. hjsl sums quantities. With every price 1, the amount is 1.8 + 2.4
    // + 4 + 1 = 9.2.
    EXPECT_DOUBLE_EQ(r.hjss, 2);
    EXPECT_DOUBLE_EQ(r.hjsl, 2 + 3 + 4 + 1);
    EXPECT_DOUBLE_EQ(r.amount, 2 * 0.9 + 3 * 0.8 + 4 + 1);
}

TEST_F(Recalc, OnlyTheCarryOverLine) {
    const QString no = newDoc(DocKind::Purchase, "P01");
    // A purchase with no added lines still completes: its totals are zero, rest comes out at 300,
    // and the summary is the prefix alone.
    const RecalcResult r = recalculate(c, DocKind::Purchase, no, editor(DocKind::Purchase, no, "P01"));
    EXPECT_DOUBLE_EQ(r.amount, 0);
    EXPECT_DOUBLE_EQ(r.hjsl, 0);
    EXPECT_DOUBLE_EQ(r.rest, 300);
    EXPECT_EQ(r.summary, "购进商品:");
}

TEST_F(Recalc, HeaderTakesTheBoxesAndThePartyItsCurrentBalance) {
    const QString no = newDoc(DocKind::Sales, "C01");
    addLine(DocKind::Sales, no, {"", "A", 0, 0, 1, 10});
    // The balance changes after the document was made, so the run must read the party's current
    // 500, giving rest 500 + 10 = 510.
    exec("update customer set balance = 500 where id = 'C01'"); // another document posted since
    books.emplace(c); // written around the documents: the books start here
    EditorState e = editor(DocKind::Sales, no, "C01");
    // The typed party name is replaced by the stored name for the party code, while employee, tax
    // rate and bill date reach the header as typed.
    e.boxes.partyName = "typed";
    e.boxes.employee = "王五";
    e.boxes.taxRate = 3;
    e.boxes.billDate = QDate(2024, 5, 6);
    const RecalcResult r = recalculate(c, DocKind::Sales, no, e);
    EXPECT_TRUE(r.partyMessage.isEmpty());
    EXPECT_EQ(r.boxes.partyName, "甲公司");
    EXPECT_DOUBLE_EQ(r.balance, 500);
    EXPECT_DOUBLE_EQ(r.rest, 510);
    EXPECT_EQ(text("outlist", "customername", "intno", no), "甲公司");
    EXPECT_EQ(text("outlist", "employeename", "intno", no), "王五");
    EXPECT_DOUBLE_EQ(num("outlist", "taxrate", "intno", no), 3);
    EXPECT_EQ(scalar("select billdate from outlist where intno = :p", {{"p", no}}).toString().left(10),
              "2024-05-06");

    // an unknown code: the message, and the run goes on from the stored balance
    e.boxes.partyCode = "NONE";
    const RecalcResult unknown = recalculate(c, DocKind::Sales, no, e);
    EXPECT_EQ(unknown.partyMessage, "查无此客户号！");
    EXPECT_DOUBLE_EQ(unknown.rest, 510);
}

TEST_F(Recalc, ReadOnlyOrNoCurrentLineChangesNothing) {
    const QString no = newDoc(DocKind::Sales, "C01");
    const QString key = addLine(DocKind::Sales, no, {"", "A", 2, 12, 0, 10});
    EditorState e = editor(DocKind::Sales, no, "C01");
    // A read-only editor stops the run before any write.
    e.editable = false;
    EXPECT_EQ(recalculate(c, DocKind::Sales, no, e).outcome, RecalcOutcome::ReadOnly);
    e.editable = true;
    // On the customer side an empty current line key also stops the run, so sl and the header
    // amount stay 0 instead of 24 and 240.
    e.currentLineKey.clear();
    EXPECT_EQ(recalculate(c, DocKind::Sales, no, e).outcome, RecalcOutcome::NoCurrentLine);
    EXPECT_DOUBLE_EQ(num("outdetail", "sl", "intno", key), 0);
    EXPECT_DOUBLE_EQ(num("outlist", "amount", "intno", no), 0);

    // the supplier side runs without a current line
    const QString bought = newDoc(DocKind::Purchase, "P01");
    const QString line = addLine(DocKind::Purchase, bought, {"", "A", 2, 12, 0, 10});
    EditorState p = editor(DocKind::Purchase, bought, "P01");
    // On a purchase the same empty key does not stop the run, and the line gets 2 cartons × 12 =
    // 24.
    p.currentLineKey.clear();
    EXPECT_EQ(recalculate(c, DocKind::Purchase, bought, p).outcome, RecalcOutcome::Done);
    EXPECT_DOUBLE_EQ(num("indetail", "sl", "intno", line), 24);
}

namespace {
// Tells whether the transactions run under it changed any row.
class WriteWatch : public WriteHold {
public:
    void begun(Connection &) override {}
    // The flag passed by each commit is ORed in, so one writing transaction among several leaves
    // wrote true.
    void committing(Connection &, bool w) override { wrote = wrote || w; }
    void committed() override {}
    void rolledBack() override {}
    bool wrote = false;
};
} // namespace

// Boxes left empty over texts nobody typed (NULL) keep the NULLs, the party's empty telephone
// included; a second run over what the first stored changes no row at all.
TEST_F(Recalc, WritesOnlyWhatChanges) {
    // The parties' telephone, fax and address are set to empty strings, so the run's only values
    // for those header columns are empty texts, which must not replace the NULLs.
    exec("update customer set tel = '', fax = '', addr = '' where id = 'C01'");
    exec("update provider set tel = '', fax = '', addr = '' where id = 'P01'");
    for (DocKind kind : goodsDocKinds()) {
        const DocKindInfo &k = docKind(kind);
        const QString party = isCustomerSide(kind) ? QStringLiteral("C01") : QStringLiteral("P01");
        const QString no = newDoc(kind, party);
        const QString key = addLine(kind, no, {"", "A", 2, 12, 0, 10});
        // These header columns are set to NULL below; only the customer side adds the freight
        // columns.
        QStringList nullable = {"djh", "remark", "employeename", "tel", "fax", "addr"};
        if (isCustomerSide(kind))
            nullable << "freightname" << "freighttel";
        for (const QString &col : nullable)
            c.exec(QStringLiteral("update %1 set %2 = null where intno = :p").arg(k.headerTable, col), {{"p", no}});
        c.exec(QStringLiteral("update %1 set bankid = null where mainintno = :p").arg(k.lineTable), {{"p", no}});
        const EditorState e = editor(kind, no, party, QString());
        ASSERT_EQ(recalculate(c, kind, no, e).outcome, RecalcOutcome::Done) << qPrintable(k.headerTable);
        EXPECT_DOUBLE_EQ(num(k.lineTable, "sl", "intno", key), 24) << qPrintable(k.headerTable);
        for (const QString &col : nullable)
            EXPECT_TRUE(scalar(QStringLiteral("select %1 from %2 where intno = :p").arg(col, k.headerTable),
                               {{"p", no}})
                            .isNull())
                << qPrintable(k.headerTable + QLatin1Char(' ') + col);
        EXPECT_TRUE(scalar(QStringLiteral("select bankid from %1 where intno = :p").arg(k.lineTable), {{"p", key}})
                        .isNull())
            << qPrintable(k.lineTable);

        // The second run is made under a HoldScope carrying the watch, with the braces limiting it
        // to that run; any row it changed would set wrote.
        WriteWatch watch;
        {
            HoldScope hold(c, &watch);
            ASSERT_EQ(recalculate(c, kind, no, e).outcome, RecalcOutcome::Done);
        }
        EXPECT_FALSE(watch.wrote) << qPrintable(k.headerTable);
    }
}
