/*
 * Tests posting, reversing and voiding of quotations, orders and shipping documents against the
 * seeded database. Posting files a document under the customer whose code the operator typed and
 * adds a cproduct history row for each sample that customer lacks. For shipping documents, posting
 * also moves stock out and adds to the linked order lines; a reversal gives that back and marks
 * the document cancelled. Voiding deletes an unposted or reversed document. Refusals are checked
 * by their exact message and by a snapshot showing that no row changed; ShippingFlow adds an order
 * line of 100 pieces for shipments to count against.
 */
#include "shell/session.h"
#include "fixture.h"

#include <functional>

#include "data/dochold.h"
#include "domestic/docnumber.h"

using namespace mx;
using namespace mx::test;

namespace {

using ExportPosting = ExportFixture;

// sphh is built from the last digit, so 0000000001 gives H1 like the seeded product; an empty
// spintno gives a line with no sample.
ExLine sample(const QString &spintno, double ss, double sls, double dj, const QString &planintno = {}) {
    ExLine l;
    l.spintno = spintno;
    l.sphh = "H" + spintno.right(1);
    l.ss = ss;
    l.sl_s = sls;
    l.dj = dj;
    l.planintno = planintno;
    return l;
}

TEST_F(ExportPosting, QuotationAddsOnlyMissingHistoryRows) {
    // the customer has the first sample already, at an older price
    c.exec("insert into cproduct (intno, cuintno, spintno, dj, spmc) values ('0000000007', '000001', '0000000001', 1, "
           "'old')");
    // The quotation has samples 1 and 2 and one line with no sample; only sample 2 lacks a history
    // row for 000001.
    const QString no = header(ExportKind::Quotation, "0000000001");
    const QString k1 = line(ExportKind::Quotation, no, sample("0000000001", 1, 2, 9));
    const QString k2 = line(ExportKind::Quotation, no, sample("0000000002", 1, 2, 8));
    line(ExportKind::Quotation, no, sample("", 1, 2, 8)); // no sample: no history row
    // a name-less line of another quotation, being typed on another PC, stays
    header(ExportKind::Quotation, "0000000002");
    // A second quotation with a line whose name is cleared; posting the first quotation must not
    // remove that line.
    ExLine blank = sample("0000000002", 1, 1, 1);
    blank.spmc = "";
    line(ExportKind::Quotation, "0000000002", blank);

    const ExportActionResult r = postExportDoc(c, ExportKind::Quotation, no, boxes(), true, s, yes);
    ASSERT_TRUE(r.done()) << r.message.toStdString();
    // Posting asks exactly one confirmation.
    EXPECT_EQ(questions, 1);
    EXPECT_TRUE(val("bjlist", "pass", no).toBool());
    EXPECT_EQ(text("bjlist", "opno2", no), QStringLiteral("473"));
    EXPECT_TRUE(val("bjdetail", "pass", k1).toBool());
    EXPECT_EQ(text("bjdetail", "djh", k2), QStringLiteral("REF9")); // the header's reference number

    // Two rows: the existing one and one for sample 2; the line without a sample adds none.
    EXPECT_EQ(count("select count(*) from cproduct"), 2);
    EXPECT_EQ(c.scalar("select dj from cproduct where intno = '0000000007'").toDouble(), 1); // never refreshed
    EXPECT_EQ(c.scalar("select spmc from cproduct where intno = '0000000007'").toString(), QStringLiteral("old"));
    QSqlQuery q = c.exec("select intno, cuintno, dj, hbzl, sprate, barcode, l1, pvintno from cproduct where spintno = "
                         "'0000000002'");
    ASSERT_TRUE(q.next());
    // The new key is one past the highest existing key, 0000000007.
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("0000000008"));
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("000001"));
    EXPECT_DOUBLE_EQ(q.value(2).toDouble(), 8);
    // The currency and rate match USD and 6.5, which both the header and boxes() carry.
    EXPECT_EQ(q.value(3).toString(), QStringLiteral("USD"));
    EXPECT_DOUBLE_EQ(q.value(4).toDouble(), 6.5);
    // The only nameless line left is the other quotation's.
    EXPECT_EQ(count("select count(*) from bjdetail where spmc = ''"), 1);
    EXPECT_EQ(count("select count(*) from bjdetail where spmc = '' and mainintno = '0000000002'"), 1);
}

// Counts the transactions a unit of work commits and rolls back on a connection.
struct CountingHold : WriteHold {
    // Incremented by begun, committed and rolledBack; committing is not counted.
    int begins = 0, commits = 0, rollbacks = 0;
    void begun(Connection &) override { ++begins; }
    void committing(Connection &, bool) override {}
    void committed() override { ++commits; }
    void rolledBack() override { ++rollbacks; }
};

// The recalculation of what the editor shows and the posting are one transaction: one commit.
TEST_F(ExportPosting, APostingIsOneTransaction) {
    // Both kinds run in one test; their header numbers match, but the headers live in different
    // tables.
    for (ExportKind kind : {ExportKind::Quotation, ExportKind::Order}) {
        const QString no = header(kind, "0000000001");
        line(kind, no, sample("0000000001", 1, 2, 9));
        CountingHold counted;
        ExportActionResult r;
        {
            // The hold counts only while the scope lives, and the scope ends before the counts are
            // read.
            const HoldScope scope(c, &counted);
            r = postExportDoc(c, kind, no, boxes(), true, s, yes);
        }
        ASSERT_TRUE(r.done()) << r.message.toStdString();
        // One begin and one commit: the recalculation inside the posting did not run a transaction
        // of its own.
        EXPECT_EQ(counted.begins, 1);
        EXPECT_EQ(counted.commits, 1);
        EXPECT_EQ(counted.rollbacks, 0);
    }
}

TEST_F(ExportPosting, HistoryRowTakesSampleData) {
    const QString no = header(ExportKind::Order, "2601020001");
    line(ExportKind::Order, no, sample("0000000001", 1, 2, 9));
    ASSERT_TRUE(postExportDoc(c, ExportKind::Order, no, boxes(), true, s, yes).done());
    // Only one history row exists, since the table was empty before.
    QSqlQuery q = c.exec("select intno, barcode, l1, h1, dj, sprate from cproduct");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("0000000001")); // the first key of an empty table
    // The barcode, l1 and h1 come from product 0000000001 (690, 7, 9), while dj 9 comes from the
    // line, not from the product's 5.
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("690"));
    EXPECT_DOUBLE_EQ(q.value(2).toDouble(), 7);
    EXPECT_DOUBLE_EQ(q.value(3).toDouble(), 9);
    EXPECT_DOUBLE_EQ(q.value(4).toDouble(), 9);
    // posting the same sample again for the customer adds nothing
    const QString no2 = header(ExportKind::Order, "2601020002");
    // Same customer and sample at a different price.
    line(ExportKind::Order, no2, sample("0000000001", 1, 2, 4));
    ASSERT_TRUE(postExportDoc(c, ExportKind::Order, no2, boxes(), true, s, yes).done());
    EXPECT_EQ(count("select count(*) from cproduct"), 1);
}

// Refusals: the exact message, and no row changed.
struct RefusalCase {
    const char *name;
    ExportKind kind;
    // Set by hand before the posting, not through a posting.
    bool posted;
    // The customer code typed into boxes(); an empty code means no customer was selected.
    const char *code;
    const char *message;
};

class ExportPostingRefusal : public ExportFixture, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(ExportPostingRefusal, NothingChanges) {
    const RefusalCase &t = GetParam();
    const QString no = header(t.kind, "2601020001");
    line(t.kind, no, sample("0000000001", 1, 2, 9));
    if (t.posted) {
        c.exec(QStringLiteral("update %1 set pass = :t").arg(exportKind(t.kind).headerTable), {{"t", true}});
        books.emplace(c); // marked posted by hand: its cartons never left the stock
    }
    // recalculations first, so that the one the posting runs finds its work done (twice: the lines
    // take the code the header held before a code that names nobody is written into it)
    if (!t.posted)
        for (int i = 0; i < 2; ++i)
            recalcExportDoc(c, t.kind, no, boxes(QString::fromUtf8(t.code)), true);
    const QStringList before = snapshot();
    const ExportActionResult r = postExportDoc(c, t.kind, no, boxes(QString::fromUtf8(t.code)), true, s, yes);
    EXPECT_EQ(r.outcome, ExportOutcome::Refused);
    EXPECT_EQ(r.message, QString::fromUtf8(t.message));
    const QStringList after = snapshot();
    // Compared row by row before the sizes, so a failure prints the rows that differ.
    for (int i = 0; i < qMin(after.size(), before.size()); ++i)
        EXPECT_EQ(after[i].toStdString(), before[i].toStdString());
    EXPECT_EQ(after.size(), before.size());
}

// KeyIsNoCode passes 000002, which is customer 000002's internal number but nobody's code, so the
// lookup goes by code only.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExportPostingRefusal,
    ::testing::Values(RefusalCase{"QuotationPosted", ExportKind::Quotation, true, "000001", "该单据已保存过,不能再保存！"},
                      RefusalCase{"QuotationNoCustomer", ExportKind::Quotation, false, "", "没有选取客户,不能保存到历史报价！"},
                      RefusalCase{"QuotationUnknownCode", ExportKind::Quotation, false, "X9", "查无此客户号,不能保存！"},
                      RefusalCase{"QuotationKeyIsNoCode", ExportKind::Quotation, false, "000002", "查无此客户号,不能保存！"},
                      RefusalCase{"OrderPosted", ExportKind::Order, true, "000001", "该单据已过帐,不能再过帐！"},
                      RefusalCase{"OrderNoCustomer", ExportKind::Order, false, "", "没有选取客户,不能过帐！"},
                      RefusalCase{"OrderUnknownCode", ExportKind::Order, false, "X9", "查无此客户号！"},

                      RefusalCase{"ShippingPosted", ExportKind::Shipping, true, "000001", "该单据已过帐,不能再过帐！"},
                      RefusalCase{"ShippingUnknownCode", ExportKind::Shipping, false, "X9", "查无此客户号,不能过帐！"},
                      RefusalCase{"ShippingKeyIsNoCode", ExportKind::Shipping, false, "000002", "查无此客户号,不能过帐！"}),
    [](const ::testing::TestParamInfo<RefusalCase> &i) { return std::string(i.param.name); });

// A customer whose code is not its internal number: the lookup by code finds it, and the posting
// files the document and the history under that customer.
struct CodedCustomerCase {
    const char *name;
    ExportKind kind;
    const char *earlierKey; // the header's customer key before the posting
};

class ExportCodedCustomer : public ExportFixture, public ::testing::WithParamInterface<CodedCustomerCase> {};

TEST_P(ExportCodedCustomer, PostedUnderTheCustomerOfTheCode) {
    const CodedCustomerCase &t = GetParam();
    // The header is typed with code C02, which belongs to customer 000002.
    const QString no = header(t.kind, "2601000001", "C02");
    const QString key = line(t.kind, no, sample("0000000001", 1, 2, 9));
    // An empty earlierKey leaves customerintno unset; otherwise the header starts under 000001 and
    // the posting must move it.
    if (*t.earlierKey)
        c.exec(QStringLiteral("update %1 set customerintno = :k").arg(exportKind(t.kind).headerTable),
               {{"k", QString::fromUtf8(t.earlierKey)}});
    const ExportActionResult r = postExportDoc(c, t.kind, no, boxes("C02"), true, s, yes);
    ASSERT_TRUE(r.done()) << r.message.toStdString();
    EXPECT_EQ(count("select count(*) from cproduct"), 1);
    // The history row, the header and the line all end under 000002, the customer found by code
    // C02.
    EXPECT_EQ(c.scalar("select cuintno from cproduct").toString(), QStringLiteral("000002"));
    EXPECT_EQ(text(exportKind(t.kind).headerTable, "customerintno", no), QStringLiteral("000002"));
    EXPECT_EQ(text(exportKind(t.kind).lineTable, "customerintno", key), QStringLiteral("000002"));
    EXPECT_TRUE(val(exportKind(t.kind).headerTable, "pass", no).toBool());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExportCodedCustomer,
    ::testing::Values(CodedCustomerCase{"Quotation", ExportKind::Quotation, ""},
                      CodedCustomerCase{"QuotationEarlierCustomer", ExportKind::Quotation, "000001"},
                      CodedCustomerCase{"Order", ExportKind::Order, ""},
                      CodedCustomerCase{"Shipping", ExportKind::Shipping, ""},
                      CodedCustomerCase{"ShippingEarlierCustomer", ExportKind::Shipping, "000001"}),
    [](const ::testing::TestParamInfo<CodedCustomerCase> &i) { return std::string(i.param.name); });

// A code that is one customer's code and another customer's internal number names the customer
// whose code it is.
class ExportTwoCustomers : public ExportFixture, public ::testing::WithParamInterface<ExportKind> {};

TEST_P(ExportTwoCustomers, TheCodeDecides) {
    const ExportKind kind = GetParam();
    // Customer 000003 has the code 000002, which is also customer 000002's internal number.
    c.exec("insert into customer (intno, id, name) values ('000003', '000002', 'Cat')");
    const QString no = header(kind, "2601000001", "000002");
    line(kind, no, sample("0000000001", 1, 2, 9));
    const ExportActionResult r = postExportDoc(c, kind, no, boxes("000002"), true, s, yes);
    ASSERT_TRUE(r.done()) << r.message.toStdString();
    // Filed under 000003: the code wins over a matching internal number.
    EXPECT_EQ(text(exportKind(kind).headerTable, "customerintno", no), QStringLiteral("000003"));
    EXPECT_EQ(c.scalar("select cuintno from cproduct").toString(), QStringLiteral("000003"));
}

INSTANTIATE_TEST_SUITE_P(Kinds, ExportTwoCustomers,
                         ::testing::Values(ExportKind::Quotation, ExportKind::Order, ExportKind::Shipping));

// A code that names nobody: the lookup's message first, then the posting's; the code is to be
// selected.
TEST_F(ExportPosting, UnknownCodeSaysTheLookupFirst) {
    const QString no = header(ExportKind::Quotation, "2601000001");
    line(ExportKind::Quotation, no, sample("0000000001", 1, 2, 9));
    // X9 is nobody's code.
    const ExportActionResult r = postExportDoc(c, ExportKind::Quotation, no, boxes("X9"), true, s, yes);
    EXPECT_EQ(r.lookupMessage, QStringLiteral("查无此客户号！"));
    EXPECT_EQ(r.message, QStringLiteral("查无此客户号,不能保存！"));
    // customerRefused marks a refusal caused by the customer code, apart from the message text.
    EXPECT_TRUE(r.customerRefused);
}

TEST_F(ExportPosting, CancelStopsBeforeAnything) {
    const QString no = header(ExportKind::Order, "2601020001");
    line(ExportKind::Order, no, sample("0000000001", 1, 2, 9));
    // Taken with no recalculation run first, so a cancel must stop before it even recalculates.
    const QStringList before = snapshot();
    OperatorPrompts no_;
    // Every confirmation is answered no.
    no_.confirm = [](const QString &) { return false; };
    EXPECT_EQ(postExportDoc(c, ExportKind::Order, no, boxes(), true, s, no_).outcome, ExportOutcome::Cancelled);
    EXPECT_EQ(snapshot(), before);
}

class ShippingFlow : public ExportFixture {
protected:
    QString order, planLine;
    void SetUp() override {
        ExportFixture::SetUp();
        order = header(ExportKind::Order, "2601020001");
        planLine = line(ExportKind::Order, order, sample("0000000001", 10, 10, 1)); // 100 pieces
        // Recalculated once, so the order line holds its figures before any shipment counts
        // against it.
        recalcExportDoc(c, ExportKind::Order, order, boxes(), true);
    }
    // Each shipping document has one line of sample 1 at 10 pieces a carton, linked to the order
    // line.
    QString shipping(const QString &no, double ss) {
        header(ExportKind::Shipping, no);
        line(ExportKind::Shipping, no, sample("0000000001", ss, 10, 1, planLine));
        return no;
    }
};

TEST_F(ShippingFlow, PostingFeedsOrderAndStockAndReversalTakesItBack) {
    const QString a = shipping("2601000001", 6), b = shipping("2601000002", 4);
    ASSERT_TRUE(postExportDoc(c, ExportKind::Shipping, a, boxes(), true, s, yes).done());
    // 6 cartons of 10 give 60 shipped, and the stock falls by the same amount: 500 - 60 = 440.
    EXPECT_DOUBLE_EQ(num("plandetail", "sl_out", planLine), 60);
    // At 60 of the 100 ordered, the finished mark is not set.
    EXPECT_EQ(text("plandetail", "djh", planLine).trimmed(), QString());
    EXPECT_DOUBLE_EQ(num("product", "sl", "0000000001"), 440);

    ASSERT_TRUE(postExportDoc(c, ExportKind::Shipping, b, boxes(), true, s, yes).done());
    // 60 + 40 reaches the 100 ordered, so the line is marked finished.
    EXPECT_DOUBLE_EQ(num("plandetail", "sl_out", planLine), 100);
    EXPECT_EQ(text("plandetail", "djh", planLine), QStringLiteral("已完成发货"));
    EXPECT_DOUBLE_EQ(num("product", "sl", "0000000001"), 400);
    // Both running totals of the sample count the 100 pieces shipped.
    EXPECT_DOUBLE_EQ(num("product", "sl_out_m", "0000000001"), 100);
    EXPECT_DOUBLE_EQ(num("product", "sl_out_y", "0000000001"), 100);
    EXPECT_EQ(count("select count(*) from cproduct"), 1);

    // Reverses b, the later shipment, under the customer code 000001.
    ASSERT_TRUE(reverseShippingDoc(c, b, "000001", yes).done());
    EXPECT_TRUE(val("outwlist", "cancel", b).toBool());
    // A reversed document stays posted, with cancel set on its header and on its line.
    EXPECT_TRUE(val("outwlist", "pass", b).toBool());
    EXPECT_EQ(count("select count(*) from outwdetail where mainintno = :p and cancel = :t", {{"p", b}, {"t", true}}), 1);
    // The reversal adds the reversed 4 cartons and 40 pieces to the order line's 10 and 100,
    // giving 14 and 140.
    EXPECT_DOUBLE_EQ(num("plandetail", "csl", planLine), 140);
    EXPECT_DOUBLE_EQ(num("plandetail", "css", planLine), 14);
    // After the reversal the mark is a single space, not an empty string.
    EXPECT_EQ(text("plandetail", "djh", planLine), QStringLiteral(" "));
    // the shipped quantity and the stock come back exactly
    EXPECT_DOUBLE_EQ(num("plandetail", "sl_out", planLine), 60);
    EXPECT_DOUBLE_EQ(num("product", "sl", "0000000001"), 440);
    EXPECT_DOUBLE_EQ(num("product", "sl_out_m", "0000000001"), 60);
    EXPECT_DOUBLE_EQ(num("product", "sl_out_y", "0000000001"), 60);
    EXPECT_EQ(count("select count(*) from cproduct"), 1); // customer samples stay

    const QStringList before = snapshot();
    // A second reversal of b is refused and writes nothing.
    const ExportActionResult again = reverseShippingDoc(c, b, "000001", yes);
    EXPECT_EQ(again.message, QStringLiteral("该单据已冲数,不能再冲数！"));
    EXPECT_EQ(snapshot(), before);
}

TEST_F(ShippingFlow, ShippedCartonsLeaveTheStockWithTheQuantityAndComeBackAtReversal) {
    // 20 cartons of 10 in stock beside the 500 pieces the fixture starts with
    c.exec("update product set ss = 20, sl = 200 where intno = '0000000001'");
    // The books are restarted because the stock was written by hand.
    books.emplace(c);
    const QString a = shipping("2601000001", 6), b = shipping("2601000002", 4);
    struct Step {
        const char *what;
        std::function<bool()> act;
        double cartons, quantity;
    };
    // Each step follows from the one before: 20 - 6 = 14 cartons and 200 - 60 = 140 pieces, then
    // 14 - 4 = 10 and 100. The reversals, later document first, add the same amounts back.
    const QList<Step> steps = {
        {"first shipment", [&] { return postExportDoc(c, ExportKind::Shipping, a, boxes(), true, s, yes).done(); },
         14, 140},
        {"second shipment", [&] { return postExportDoc(c, ExportKind::Shipping, b, boxes(), true, s, yes).done(); },
         10, 100},
        {"second reversed", [&] { return reverseShippingDoc(c, b, "000001", yes).done(); }, 14, 140},
        {"first reversed", [&] { return reverseShippingDoc(c, a, "000001", yes).done(); }, 20, 200},
    };
    for (const Step &t : steps) {
        // Names the step in any failure below.
        SCOPED_TRACE(t.what);
        ASSERT_TRUE(t.act());
        EXPECT_DOUBLE_EQ(num("product", "ss", "0000000001"), t.cartons);
        EXPECT_DOUBLE_EQ(num("product", "sl", "0000000001"), t.quantity);
    }
}

TEST_F(ShippingFlow, ShippedFiguresAreStoredToFourDecimals) {
    // a third of a carton three times: what the order line and the sample keep has no binary residue
    c.exec("update product set ss = 1, sl = 0.3 where intno = '0000000001'");
    books.emplace(c);
    for (const char *no : {"2601000001", "2601000002", "2601000003"}) {
        header(ExportKind::Shipping, no);
        ExLine l = sample("0000000001", 0, 0, 0, planLine);
        // ss and sl_s are zero, so sl alone carries the 0.1 pieces of each document.
        l.sl = 0.1;
        line(ExportKind::Shipping, no, l);
        ASSERT_TRUE(postExportDoc(c, ExportKind::Shipping, no, boxes(), true, s, yes).done());
    }
    // Exact comparisons: as doubles, 0.1 + 0.1 + 0.1 is not 0.3, so these hold only if each stored
    // figure is rounded to four decimals.
    EXPECT_EQ(num("product", "sl", "0000000001"), 0.0);
    EXPECT_EQ(num("plandetail", "sl_out", planLine), 0.3);
    // Reversing the third shipment returns 0.1 to the stock and leaves 0.2 shipped.
    ASSERT_TRUE(reverseShippingDoc(c, "2601000003", "000001", yes).done());
    EXPECT_EQ(num("product", "sl", "0000000001"), 0.1);
    EXPECT_EQ(num("plandetail", "sl_out", planLine), 0.2);
}

TEST_F(ShippingFlow, FailureMidwayChangesNothing) {
    // a history key that is no number makes the next key clash with an existing row, after the
    // order line and the stock were already written
    c.exec("insert into cproduct (intno, cuintno, spintno) values ('0000000001', '000002', '0000000002')");
    // Both history rows belong to customer 000002, so the posting needs a new history row for
    // 000001.
    c.exec("insert into cproduct (intno, cuintno, spintno) values ('zz', '000002', '0000000001')");
    const QString no = shipping("2601000001", 6);
    // Recalculated before the snapshot, as the refusal cases do.
    recalcExportDoc(c, ExportKind::Shipping, no, boxes(), true);
    const QStringList before = snapshot();
    EXPECT_ANY_THROW(postExportDoc(c, ExportKind::Shipping, no, boxes(), true, s, yes));
    EXPECT_EQ(snapshot(), before);
    // Neither the order line nor the stock keeps the writes made before the failure.
    EXPECT_DOUBLE_EQ(num("plandetail", "sl_out", planLine), 0);
    EXPECT_DOUBLE_EQ(num("product", "sl", "0000000001"), 500);
}

TEST_F(ShippingFlow, LinesWithoutOrderLinkChangeNoOrder) {
    const QString no = header(ExportKind::Shipping, "2601000001");
    line(ExportKind::Shipping, no, sample("0000000002", 20, 1, 1)); // more than the stock of 10
    ASSERT_TRUE(postExportDoc(c, ExportKind::Shipping, no, boxes(), true, s, yes).done());
    // The line has no order link, so the order line is untouched.
    EXPECT_DOUBLE_EQ(num("plandetail", "sl_out", planLine), 0);
    EXPECT_DOUBLE_EQ(num("product", "sl", "0000000002"), -10); // no stock test
}

TEST_F(ShippingFlow, ReversingAnUnpostedDocumentIsRefused) {
    // nothing was shipped, so there is nothing to give back to the order line
    const QString no = shipping("2601000001", 3);
    recalcExportDoc(c, ExportKind::Shipping, no, boxes(), true);
    const QStringList before = snapshot();
    const ExportActionResult r = reverseShippingDoc(c, no, "000001", yes);
    EXPECT_EQ(r.outcome, ExportOutcome::Refused);
    EXPECT_EQ(r.message, QStringLiteral("该单据未过帐,不能冲数！"));
    EXPECT_EQ(snapshot(), before);
    // it can still be posted and then reversed
    ASSERT_TRUE(postExportDoc(c, ExportKind::Shipping, no, boxes(), true, s, yes).done());
    ASSERT_TRUE(reverseShippingDoc(c, no, "000001", yes).done());
    // 13 and 130: the order's 10 cartons and 100 pieces plus the 3 and 30 reversed.
    EXPECT_DOUBLE_EQ(num("plandetail", "css", planLine), 13);
    EXPECT_DOUBLE_EQ(num("plandetail", "csl", planLine), 130);
    EXPECT_DOUBLE_EQ(num("plandetail", "sl_out", planLine), 0);
    EXPECT_DOUBLE_EQ(num("product", "sl", "0000000001"), 500);
}

TEST_F(ShippingFlow, ReversedUnpostedDocumentCannotBePosted) {
    // a document reversed before it was posted, as older versions allowed
    const QString no = shipping("2601000001", 3);
    recalcExportDoc(c, ExportKind::Shipping, no, boxes(), true);
    // cancel is set by hand on an unposted header and its lines.
    c.exec("update outwlist set cancel = :t", {{"t", true}});
    c.exec("update outwdetail set cancel = :t", {{"t", true}});
    const QStringList before = snapshot();
    const ExportActionResult r = postExportDoc(c, ExportKind::Shipping, no, boxes(), true, s, yes);
    EXPECT_EQ(r.outcome, ExportOutcome::Refused);
    EXPECT_EQ(r.message, QStringLiteral("该单据已冲数,不能过帐！"));
    EXPECT_EQ(snapshot(), before);
    // The refusal leaves the order line and the stock as they were.
    EXPECT_DOUBLE_EQ(num("plandetail", "sl_out", planLine), 0);
    EXPECT_DOUBLE_EQ(num("product", "sl", "0000000001"), 500);
    // voiding it is still possible and changes no stock
    ASSERT_TRUE(voidExportDoc(c, ExportKind::Shipping, no, s, false, yes).done());
    EXPECT_DOUBLE_EQ(num("product", "sl", "0000000001"), 500);
}

TEST_F(ShippingFlow, NamelessLineIsNotCountedOutOfStock) {
    const QString no = header(ExportKind::Shipping, "2601000001");
    // Two lines linked to the order line: 2 cartons of 10 of sample 1, and a nameless line of
    // sample 2.
    line(ExportKind::Shipping, no, sample("0000000001", 2, 10, 1, planLine));
    ExLine nameless = sample("0000000002", 3, 1, 1, planLine);
    nameless.spmc = "";
    line(ExportKind::Shipping, no, nameless);
    ASSERT_TRUE(postExportDoc(c, ExportKind::Shipping, no, boxes(), true, s, yes).done());
    // Posting removed the nameless line, leaving one.
    EXPECT_EQ(count("select count(*) from outwdetail where mainintno = :p", {{"p", no}}), 1);
    // 500 - 2 x 10 = 480, while sample 2 keeps its 10 and its running total stays at 0.
    EXPECT_DOUBLE_EQ(num("product", "sl", "0000000001"), 480);
    EXPECT_DOUBLE_EQ(num("product", "sl", "0000000002"), 10);
    EXPECT_DOUBLE_EQ(num("product", "sl_out_m", "0000000002"), 0);
    // Only the named line's 20 pieces reach the order line.
    EXPECT_DOUBLE_EQ(num("plandetail", "sl_out", planLine), 20);
    // no history row for the line that the posting removed
    EXPECT_EQ(count("select count(*) from cproduct where spintno = '0000000002'"), 0);
    // The reversal restores both samples and the order line.
    ASSERT_TRUE(reverseShippingDoc(c, no, "000001", yes).done());
    EXPECT_DOUBLE_EQ(num("product", "sl", "0000000001"), 500);
    EXPECT_DOUBLE_EQ(num("product", "sl", "0000000002"), 10);
    EXPECT_DOUBLE_EQ(num("plandetail", "sl_out", planLine), 0);
}

TEST_F(ShippingFlow, TwoLinesOfOneSampleAndOrderLine) {
    // both lines count; the sample and the order line each change once by the sum
    const QString no = header(ExportKind::Shipping, "2601000001");
    // 2 x 10 and 8 x 10 of sample 1 sum to 100 pieces; sample 2's unlinked line ships 1 x 4.
    line(ExportKind::Shipping, no, sample("0000000001", 2, 10, 1, planLine));
    line(ExportKind::Shipping, no, sample("0000000001", 8, 10, 1, planLine));
    line(ExportKind::Shipping, no, sample("0000000002", 1, 4, 1));
    ASSERT_TRUE(postExportDoc(c, ExportKind::Shipping, no, boxes(), true, s, yes).done());
    // 500 - 100 = 400 for sample 1, and 10 - 4 = 6 for sample 2.
    EXPECT_DOUBLE_EQ(num("product", "sl", "0000000001"), 400);
    EXPECT_DOUBLE_EQ(num("product", "sl_out_y", "0000000001"), 100);
    EXPECT_DOUBLE_EQ(num("product", "sl", "0000000002"), 6);
    EXPECT_DOUBLE_EQ(num("plandetail", "sl_out", planLine), 100);
    EXPECT_EQ(text("plandetail", "djh", planLine), QStringLiteral("已完成发货"));
    // One history row per sample for the one customer.
    EXPECT_EQ(count("select count(*) from cproduct"), 2);
    ASSERT_TRUE(reverseShippingDoc(c, no, "000001", yes).done());
    EXPECT_DOUBLE_EQ(num("product", "sl", "0000000001"), 500);
    EXPECT_DOUBLE_EQ(num("product", "sl_out_m", "0000000001"), 0);
    EXPECT_DOUBLE_EQ(num("product", "sl", "0000000002"), 10);
    EXPECT_DOUBLE_EQ(num("plandetail", "sl_out", planLine), 0);
    // The reversal adds 10 cartons and 100 pieces to the order's 10 and 100, giving 20 and 200.
    EXPECT_DOUBLE_EQ(num("plandetail", "css", planLine), 20);
    EXPECT_DOUBLE_EQ(num("plandetail", "csl", planLine), 200);
    EXPECT_EQ(text("plandetail", "djh", planLine), QStringLiteral(" "));
}

TEST_F(ShippingFlow, ReversalRefusesACodeOfAnotherCustomer) {
    const QString no = shipping("2601000001", 3);
    ASSERT_TRUE(postExportDoc(c, ExportKind::Shipping, no, boxes(), true, s, yes).done());
    const QStringList before = snapshot();
    // C02 is the other customer's code, X9 is nobody's code, and 000002 is an internal number but
    // no code.
    for (const char *code : {"C02", "X9", "000002"}) {
        const ExportActionResult r = reverseShippingDoc(c, no, code, yes);
        EXPECT_EQ(r.message, QStringLiteral("查无此客户号,不能冲数！")) << code;
        EXPECT_TRUE(r.customerRefused);
    }
    // None of the three refusals wrote anything.
    EXPECT_EQ(snapshot(), before);
}

TEST_F(ShippingFlow, CustomerWithItsOwnCodeIsPostedAndReversed) {
    // The header is under code C02, so both the posting and the reversal must be given that code.
    const QString no = header(ExportKind::Shipping, "2601000001", "C02");
    line(ExportKind::Shipping, no, sample("0000000001", 3, 10, 1, planLine));
    ASSERT_TRUE(postExportDoc(c, ExportKind::Shipping, no, boxes("C02"), true, s, yes).done());
    // 3 cartons of 10 give 30.
    EXPECT_DOUBLE_EQ(num("plandetail", "sl_out", planLine), 30);
    ASSERT_TRUE(reverseShippingDoc(c, no, "C02", yes).done());
    EXPECT_DOUBLE_EQ(num("plandetail", "sl_out", planLine), 0);
}

// A reversal blanks "已完成发货" only when what stays shipped no longer reaches the order quantity.
struct FinishedMarkCase {
    const char *name;
    double first, second; // cartons of the two documents, 10 pieces each, against an order of 100
    // Which document the reversal takes back: the first when true, otherwise the second.
    bool reverseFirst;
    const char *mark;
};

class ShippingFinishedMark : public ShippingFlow, public ::testing::WithParamInterface<FinishedMarkCase> {};

TEST_P(ShippingFinishedMark, AfterReversal) {
    const FinishedMarkCase &t = GetParam();
    const QString a = shipping("2601000001", t.first), b = shipping("2601000002", t.second);
    ASSERT_TRUE(postExportDoc(c, ExportKind::Shipping, a, boxes(), true, s, yes).done());
    ASSERT_TRUE(postExportDoc(c, ExportKind::Shipping, b, boxes(), true, s, yes).done());
    EXPECT_EQ(text("plandetail", "djh", planLine), QStringLiteral("已完成发货"));
    ASSERT_TRUE(reverseShippingDoc(c, t.reverseFirst ? a : b, "000001", yes).done());
    EXPECT_EQ(text("plandetail", "djh", planLine), QString::fromUtf8(t.mark));
}

// ShortAgain: 60 + 40 reaches 100, and reversing 40 leaves 60. StillReached: 120 + 30, and
// reversing 30 leaves 120. ExactlyReachedStill: 100 + 50 leaves exactly 100, which keeps the mark.
// FirstTakenBack: 100 + 30, and reversing the 100 leaves 30.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShippingFinishedMark,
    ::testing::Values(FinishedMarkCase{"ShortAgain", 6, 4, false, " "},
                      FinishedMarkCase{"StillReached", 12, 3, false, "已完成发货"},
                      FinishedMarkCase{"ExactlyReachedStill", 10, 5, false, "已完成发货"},
                      FinishedMarkCase{"FirstTakenBack", 10, 3, true, " "}),
    [](const ::testing::TestParamInfo<FinishedMarkCase> &i) { return std::string(i.param.name); });

TEST_F(ShippingFlow, VoidingNeedsReversalThenPassword) {
    const QString no = shipping("2601000001", 3);
    ASSERT_TRUE(postExportDoc(c, ExportKind::Shipping, no, boxes(), true, s, yes).done());
    int asked = 0;
    OperatorPrompts p = yes;
    // Counts the prompts and always answers with a wrong password.
    p.password = [&](const QString &prompt) {
        ++asked;
        EXPECT_EQ(prompt, QStringLiteral("为避免误操作,请输入操作员密码:          "));
        return QStringLiteral("wrong");
    };
    QStringList before = snapshot();
    // A posted shipping document that was not reversed is refused.
    EXPECT_EQ(voidExportDoc(c, ExportKind::Shipping, no, s, false, p).message, QStringLiteral("单据必须先冲数才能废弃！"));
    EXPECT_EQ(asked, 0); // refused before the password
    ASSERT_TRUE(reverseShippingDoc(c, no, "000001", yes).done());
    // Retaken because the reversal changed rows.
    before = snapshot();
    const ExportActionResult wrong = voidExportDoc(c, ExportKind::Shipping, no, s, false, p);
    EXPECT_EQ(wrong.outcome, ExportOutcome::WrongPassword);
    EXPECT_EQ(wrong.message, QStringLiteral("输入操作员密码错误,请重新操作！"));
    EXPECT_EQ(snapshot(), before);
    // With the right password the header and its lines are deleted, while the history row stays.
    ASSERT_TRUE(voidExportDoc(c, ExportKind::Shipping, no, s, false, yes).done());
    EXPECT_EQ(count("select count(*) from outwlist"), 0);
    EXPECT_EQ(count("select count(*) from outwdetail"), 0);
    EXPECT_EQ(count("select count(*) from cproduct"), 1);
}

// A posted quotation or order stays, as a posted shipping document does until it is reversed; the
// unposted quotation beside it goes without a password, and the history its neighbour's posting
// left stays.
TEST_F(ExportPosting, VoidingAPostedQuotationOrOrderIsRefused) {
    struct Case {
        ExportKind kind;
        const char *said;
    };
    // One posted and one unposted document per kind; the posted one must stay.
    for (const Case &k : {Case{ExportKind::Quotation, "该单据已保存过,不能废弃！"},
                          Case{ExportKind::Order, "该单据已过帐,不能废弃！"}}) {
        SCOPED_TRACE(exportKind(k.kind).headerTable.toStdString());
        const QString no = header(k.kind, "2601000001");
        line(k.kind, no, sample("0000000001", 1, 2, 9));
        const QString other = header(k.kind, "2601000002");
        line(k.kind, other, sample("0000000002", 1, 2, 9));
        ASSERT_TRUE(postExportDoc(c, k.kind, no, boxes(), true, s, yes).done());
        const QStringList before = snapshot();
        const ExportActionResult r = voidExportDoc(c, k.kind, no, s, false, yes);
        EXPECT_EQ(r.outcome, ExportOutcome::Refused);
        EXPECT_EQ(r.message, QString::fromUtf8(k.said));
        EXPECT_EQ(snapshot(), before);
        OperatorPrompts p = yes;
        // A quotation void must ask for no password; the order void uses the fixture's password.
        if (k.kind == ExportKind::Quotation)
            p.password = [](const QString &) -> QString {
                ADD_FAILURE() << "no password for quotations";
                return {};
            };
        ASSERT_TRUE(voidExportDoc(c, k.kind, other, s, false, p).done());
        // Only the posted document remains.
        EXPECT_EQ(count(QStringLiteral("select count(*) from %1").arg(exportKind(k.kind).headerTable)), 1);
        EXPECT_EQ(count(QStringLiteral("select count(*) from %1").arg(exportKind(k.kind).lineTable)), 1);
        c.exec(QStringLiteral("delete from %1").arg(exportKind(k.kind).headerTable));
        c.exec(QStringLiteral("delete from %1").arg(exportKind(k.kind).lineTable));
    }
    // The quotation posting added sample 1 for 000001; the order posting of the same sample added
    // nothing.
    EXPECT_EQ(count("select count(*) from cproduct"), 1);
}

// Another PC's unposted document keeps the line being typed into (its name cleared), whatever
// document is posted meanwhile.
TEST_F(ExportPosting, PostingLeavesAnotherDocumentsNamelessLine) {
    for (const ExportKind kind : {ExportKind::Quotation, ExportKind::Order, ExportKind::Shipping}) {
        SCOPED_TRACE(exportKind(kind).headerTable.toStdString());
        const QString no = header(kind, "2601000011");
        line(kind, no, sample("0000000001", 1, 10, 9));
        const QString other = header(kind, "2601000012");
        ExLine typing = sample("0000000002", 1, 10, 9);
        // The update below then sets the name to an empty string, whatever a null QString is
        // stored as.
        typing.spmc = QString();
        line(kind, other, typing);
        c.exec(QStringLiteral("update %1 set spmc = '' where mainintno = :m").arg(exportKind(kind).lineTable),
               {{"m", other}});
        // Posting the first document must leave the other document's nameless line in place.
        ASSERT_TRUE(postExportDoc(c, kind, no, boxes(), true, s, yes).done());
        EXPECT_EQ(count(QStringLiteral("select count(*) from %1 where mainintno = :m and spmc = ''")
                            .arg(exportKind(kind).lineTable),
                        {{"m", other}}),
                  1);
    }
}

TEST_F(ExportPosting, VoidingANewOrderGivesItsNumberBack) {
    const QDate today = QDate::currentDate();
    // none names no document, so each call here draws the next order number.
    const QString first = copyExportDoc(c, ExportKind::Order, "none", boxes(), today, kAdministratorNo);
    OperatorPrompts p = yes;
    QString prompt;
    // The password arrives with spaces around it and is still accepted.
    p.password = [&](const QString &pr) { prompt = pr; return QStringLiteral(" 473 "); };
    // Voiding with true gives the number back, so the next draw returns the same number.
    ASSERT_TRUE(voidExportDoc(c, ExportKind::Order, first, s, true, p).done());
    // A new order's prompt differs from the one a shipping void shows.
    EXPECT_EQ(prompt, QStringLiteral("请输入操作员密码:          "));
    EXPECT_EQ(copyExportDoc(c, ExportKind::Order, "none", boxes(), today, kAdministratorNo), first);
    // an order opened from the list keeps its number taken
    ASSERT_TRUE(voidExportDoc(c, ExportKind::Order, first, s, false, yes).done());
    EXPECT_NE(copyExportDoc(c, ExportKind::Order, "none", boxes(), today, kAdministratorNo), first);
}

// another PC's order numbered in between: the voided number is not handed out again, and the
// next draw still opens a new order
TEST_F(ExportPosting, VoidingANewOrderAfterAnotherKeepsTheCounter) {
    const QDate today = QDate::currentDate();
    const QString first = copyExportDoc(c, ExportKind::Order, "none", boxes(), today, kAdministratorNo);
    const QString second = copyExportDoc(c, ExportKind::Order, "none", boxes(), today, kAdministratorNo);
    // first is voided with its number given back after second was drawn.
    ASSERT_TRUE(voidExportDoc(c, ExportKind::Order, first, s, true, yes).done());
    const QString third = copyExportDoc(c, ExportKind::Order, "none", boxes(), today, kAdministratorNo);
    // third repeats neither earlier number.
    EXPECT_NE(third, first);
    EXPECT_NE(third, second);
    EXPECT_FALSE(third.isEmpty());
}

TEST_F(ExportPosting, VoidingCancelledChangesNothing) {
    const QString no = header(ExportKind::Order, "2601020001");
    line(ExportKind::Order, no, sample("0000000001", 1, 2, 9));
    OperatorPrompts p = yes;
    // Checks the question asked, then declines.
    p.confirm = [](const QString &q) {
        EXPECT_EQ(q, QStringLiteral("单据确实要废弃吗?"));
        return false;
    };
    const QStringList before = snapshot();
    EXPECT_EQ(voidExportDoc(c, ExportKind::Order, no, s, false, p).outcome, ExportOutcome::Cancelled);
    EXPECT_EQ(snapshot(), before);
}

} // namespace

// The line 添加 inserts carries a key and its document's number and nothing else (a NULL name):
// posting removes it with the lines of an empty name, and it moves no stock.
TEST_F(ExportPosting, LineNeverFilledGoesAtPosting) {
    for (const ExportKind kind : {ExportKind::Quotation, ExportKind::Order, ExportKind::Shipping}) {
        SCOPED_TRACE(exportKind(kind).headerTable.toStdString());
        const QString no = header(kind, "2601000009");
        line(kind, no, sample("0000000001", 1, 10, 9));
        // Added beside one filled line, so the count below shows that only this bare line went.
        c.exec(QStringLiteral("insert into %1 (intno, mainintno) values (:k, :m)")
                   .arg(exportKind(kind).lineTable),
               {{"k", QStringLiteral("9999999999")}, {"m", no}});
        // Read before posting, so the change is measured for each kind.
        const double stock = num("product", "sl", "0000000001");
        ASSERT_TRUE(postExportDoc(c, kind, no, boxes(), true, s, yes).done());
        // Only the filled line remains.
        EXPECT_EQ(count(QStringLiteral("select count(*) from %1 where mainintno = :p")
                            .arg(exportKind(kind).lineTable),
                        {{"p", no}}),
                  1);
        EXPECT_EQ(
            count(
                QStringLiteral("select count(*) from %1 where spmc is null").arg(exportKind(kind).lineTable)),
            0);
        // Only a shipping posting moves stock: 1 carton of 10 from the filled line, and nothing
        // from the bare line.
        EXPECT_DOUBLE_EQ(stock - num("product", "sl", "0000000001"), kind == ExportKind::Shipping ? 10 : 0);
    }
}
