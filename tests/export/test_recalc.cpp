/*
 * Tests the recalculation of export documents (quotations, orders and shipping documents) against
 * the tables set up by ExportFixture. Each test writes a header and lines with the fixture's
 * header() and line() helpers, then calls recalcExportDoc, previewExportRecalc, postExportDoc or
 * shippingWords on the connection c. It reads the stored figures back with num(), text() and
 * val(), or compares snapshot() lists taken before and after a call. The last flag passed to
 * recalcExportDoc marks the editor editable, and runs without it are checked to leave the snapshot
 * unchanged. Parameterised suites cover the per-kind line arithmetic, the amount and quantity
 * words stored in config, and the cases where those words are left empty.
 */
#include "fixture.h"

#include "data/errors.h"
#include "shell/sharedfuncs.h"

using namespace mx;
using namespace mx::test;

namespace {

// exportSummary trims each number and skips empty ones, but it puts "、" before any item that has
// an entry ahead of it in the list, even an empty first one: {"", "B"} gives ":、B", while {"A",
// "", "C"} gives one separator, not two.
TEST(ExportSummary, SeparatorFollowsTheNextLinesNumber) {
    EXPECT_EQ(exportSummary("报价货号:", {"A", "", "C"}), QStringLiteral("报价货号:A、C"));
    EXPECT_EQ(exportSummary("报价货号:", {"", "B"}), QStringLiteral("报价货号:、B"));
    EXPECT_EQ(exportSummary("出货货号:", {" A ", "B "}), QStringLiteral("出货货号:A、B"));
    EXPECT_EQ(exportSummary("订货货号:", {}), QStringLiteral("订货货号:"));
}

// 50 × 40 × 30 cm is 60000 cubic centimetres, expected as 2.1192 cubic feet.
TEST(ExportVolume, CubicFeetFromCentimetres) { EXPECT_NEAR(cartonVolume(50, 40, 30), 2.1192, 1e-9); }

// One line's figures after a recalculation, per kind.
struct LineCase {
    const char *name;
    ExportKind kind;
    ExLine in;
    // sl, amount and sptj are expected on the line, hjsl, hjtj and hjmz on the header; with a
    // single line the header amount must equal the line amount.
    double sl, amount, sptj, hjsl, hjtj, hjmz;
};

class ExportLineRecalc : public ExportFixture, public ::testing::WithParamInterface<LineCase> {};

TEST_P(ExportLineRecalc, Figures) {
    const LineCase &t = GetParam();
    // header() returns the document number and line() returns the new line's key, and num() and
    // text() use these to find the rows again.
    const QString no = header(t.kind, "0000000001");
    const QString key = line(t.kind, no, t.in);
    // True marks the editor editable, so the results are written to the tables that the checks
    // below read.
    const ExportRecalcResult r = recalcExportDoc(c, t.kind, no, boxes(), true);
    ASSERT_TRUE(r.ran);
    // The table names come from the kind, so one body serves all three kinds.
    const QString lt = exportKind(t.kind).lineTable, ht = exportKind(t.kind).headerTable;
    EXPECT_DOUBLE_EQ(num(lt, "sl", key), t.sl);
    EXPECT_DOUBLE_EQ(num(lt, "amount", key), t.amount);
    EXPECT_NEAR(num(lt, "sptj", key), t.sptj, 1e-9);
    EXPECT_DOUBLE_EQ(num(ht, "hjsl", no), t.hjsl);
    EXPECT_NEAR(num(ht, "hjtj", no), t.hjtj, 1e-9);
    EXPECT_DOUBLE_EQ(num(ht, "hjmz", no), t.hjmz);
    EXPECT_DOUBLE_EQ(num(ht, "amount", no), t.amount);
    // Only an order fills its stock columns: css takes the typed cartons and csl the recalculated
    // quantity.
    if (t.kind == ExportKind::Order) {
        EXPECT_DOUBLE_EQ(num(lt, "css", key), t.in.ss);
        EXPECT_DOUBLE_EQ(num(lt, "csl", key), t.sl);
    }
    // Each line is stamped with its kind's bill type and name and with the customer number that
    // the run resolves from boxes().
    EXPECT_EQ(text(lt, "billtype", key), exportKind(t.kind).billType);
    EXPECT_EQ(text(lt, "billname", key), exportKind(t.kind).billName);
    EXPECT_EQ(text(lt, "customerintno", key), QStringLiteral("000001"));
}

// Builds a line from positional values: ss, sl_s, sl, dj, spds, the carton's l, w and h, then sptj
// and spmz.
ExLine mk(double ss, double sls, double sl, double dj, const char *spds, double l, double w, double h, double tj,
          double mz) {
    ExLine x;
    x.ss = ss;
    x.sl_s = sls;
    x.sl = sl;
    x.dj = dj;
    x.spds = spds;
    x.l = l;
    x.w = w;
    x.h = h;
    x.sptj = tj;
    x.spmz = mz;
    return x;
}

// Traced: in QuotationDozen, 2 × 10 × 12 for DOZ gives sl 240 and amount 120, yet hjsl is 2 × 10 =
// 20, and the typed 0.5 and 3 reach the header unmultiplied; with zero cartons even a typed 99
// becomes 0. In OrderDozen, 10 × 12 × 12 gives 1440, sptj 2.1192 comes from the carton and hjtj is
// 10 × 2.1192; with no cartons the typed 7 and 1.5 are kept. In ShippingVolume, 3 × 4 gives 12 and
// hjtj is 3 × 2.1192 = 6.3576; a zero length keeps the typed 0.7, totalled as 2 × 0.7 = 1.4.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExportLineRecalc,
    ::testing::Values(
        // quotation: per-carton figures once per line, the volume never computed
        LineCase{"QuotationDozen", ExportKind::Quotation, mk(2, 10, 0, 0.5, "DOZ", 50, 40, 30, 0.5, 3), 240, 120, 0.5, 20, 0.5, 3},
        LineCase{"QuotationNoCartons", ExportKind::Quotation, mk(0, 10, 99, 2, "PCS", 0, 0, 0, 0, 0), 0, 0, 0, 0, 0, 0},
        // order and shipping document: volume from the carton, per-carton figures times the cartons
        LineCase{"OrderDozen", ExportKind::Order, mk(10, 12, 0, 1, "DOZ", 50, 40, 30, 0, 2), 1440, 1440, 2.1192, 120, 21.192, 20},
        LineCase{"OrderTypedQuantity", ExportKind::Order, mk(0, 12, 7, 3, "PCS", 50, 0, 30, 1.5, 2), 7, 21, 1.5, 0, 0, 0},
        LineCase{"ShippingVolume", ExportKind::Shipping, mk(3, 4, 0, 2, "PCS", 50, 40, 30, 0, 1), 12, 24, 2.1192, 12, 6.3576, 3},
        LineCase{"ShippingKeepsVolume", ExportKind::Shipping, mk(2, 5, 0, 1, "PCS", 0, 40, 30, 0.7, 0), 10, 10, 0.7, 10, 1.4, 0}),
    [](const ::testing::TestParamInfo<LineCase> &i) { return std::string(i.param.name); });

using ExportRecalc = ExportFixture;

// Three lines of 10 cartons each: hjtj is 0.5 + 0.2 + 0.1 = 0.8, so each typed volume is added
// once per line, while hjss counts the cartons, 3 × 10 = 30.
TEST_F(ExportRecalc, QuotationSumsPerCartonValuesOncePerLine) {
    const QString no = header(ExportKind::Quotation, "0000000001");
    for (double tj : {0.5, 0.2, 0.1})
        line(ExportKind::Quotation, no, mk(10, 1, 0, 1, "PCS", 0, 0, 0, tj, 0));
    recalcExportDoc(c, ExportKind::Quotation, no, boxes(), true);
    EXPECT_NEAR(num("bjlist", "hjtj", no), 0.8, 1e-12);
    EXPECT_DOUBLE_EQ(num("bjlist", "hjss", no), 30);
}

TEST_F(ExportRecalc, ReadOnlyQuotationIsLeftAlone) {
    const QString no = header(ExportKind::Quotation, "0000000001");
    line(ExportKind::Quotation, no, mk(2, 3, 0, 1, "PCS", 0, 0, 0, 0, 0));
    const QStringList before = snapshot();
    // With editable false a quotation is not recalculated at all: ran is false and nothing
    // changes, unlike the read-only order further down, which is still computed.
    EXPECT_FALSE(recalcExportDoc(c, ExportKind::Quotation, no, boxes(), false).ran);
    EXPECT_EQ(snapshot(), before);
}

// Lines a, b and cc differ only in gsbh and sphh, and b's empty sphh drops out of the summary,
// leaving "A、C" with one separator; the customer fields come from the lookup, and trademeans and
// bgport from the boxes passed in.
TEST_F(ExportRecalc, HeaderTakesLookupBoxesAndSummary) {
    const QString no = header(ExportKind::Quotation, "0000000001");
    ExLine a = mk(1, 1, 0, 1, "PCS", 0, 0, 0, 0, 0);
    a.sphh = "A";
    a.gsbh = "1";
    ExLine b = a;
    b.sphh = "";
    b.gsbh = "2";
    ExLine cc = a;
    cc.sphh = "C";
    cc.gsbh = "3";
    line(ExportKind::Quotation, no, a);
    line(ExportKind::Quotation, no, b);
    line(ExportKind::Quotation, no, cc);
    ExportBoxes bx = boxes();
    bx.trademeans = "F.O.B";
    bx.bgport = "Ningbo";
    const ExportRecalcResult r = recalcExportDoc(c, ExportKind::Quotation, no, bx, true);
    EXPECT_TRUE(r.customerMessage.isEmpty());
    EXPECT_EQ(text("bjlist", "summary", no), QStringLiteral("报价货号:A、C"));
    EXPECT_EQ(text("bjlist", "customername", no), QStringLiteral("ACME")); // the lookup fills the name box
    EXPECT_EQ(text("bjlist", "persondeal", no), QStringLiteral("Tom"));
    EXPECT_EQ(text("bjlist", "addr", no), QStringLiteral("Road 1"));
    EXPECT_EQ(text("bjlist", "trademeans", no), QStringLiteral("F.O.B"));
    EXPECT_EQ(text("bjlist", "bgport", no), QStringLiteral("Ningbo"));
    EXPECT_DOUBLE_EQ(num("bjlist", "hbhl", no), 6.5);
}

// A line added and not filled yet (as 添加 leaves it: no sample, no name) names nothing in the
// summary, wherever it stands; a filled line without an article number still leaves its "、".
TEST_F(ExportRecalc, SummaryLeavesOutLinesNotFilled) {
    // Each kind has its own summary prefix, and the expected text puts the filled line without a
    // number before B.
    const struct {
        ExportKind kind;
        const char *summary;
    } cases[] = {{ExportKind::Quotation, "报价货号:、B"}, {ExportKind::Order, "订货货号:、B"}, {ExportKind::Shipping, "出货货号:、B"}};
    int n = 0;
    for (const auto &t : cases) {
        // arg(n, 10, 10, '0') pads n with zeros to ten digits, giving each kind a new document
        // number.
        const QString no = header(t.kind, QStringLiteral("%1").arg(++n, 10, 10, QLatin1Char('0')));
        const QString lt = exportKind(t.kind).lineTable;
        // the blank line sorts first on either engine, its codes being NULL
        c.exec(QStringLiteral("insert into %1 (intno, mainintno) values ('9%2', :m)").arg(lt).arg(n),
               {{"m", no}});
        ExLine named = mk(1, 1, 0, 1, "PCS", 0, 0, 0, 0, 0);
        named.gsbh = "1";
        named.sphh = "";
        ExLine b = named;
        b.gsbh = "2";
        b.sphh = "B";
        line(t.kind, no, named);
        line(t.kind, no, b);
        // With the blank row, the filled line without a number and B, only the last two count, so
        // the summary keeps its "、".
        ASSERT_TRUE(recalcExportDoc(c, t.kind, no, boxes(), true).written);
        EXPECT_EQ(text(exportKind(t.kind).headerTable, "summary", no), QString::fromUtf8(t.summary));
        // and with nothing but the blank line before B
        c.exec(QStringLiteral("delete from %1 where mainintno = :m and gsbh = '1'").arg(lt), {{"m", no}});
        ASSERT_TRUE(recalcExportDoc(c, t.kind, no, boxes(), true).written);
        // With only the blank row before B the separator disappears, because the blank row counts
        // as no entry at all, whereas an empty first number given to exportSummary still leaves
        // one.
        EXPECT_EQ(text(exportKind(t.kind).headerTable, "summary", no),
                  QString::fromUtf8(t.summary).remove(QStringLiteral("、")));
    }
}

TEST_F(ExportRecalc, QuotationWithUnknownCustomerOnlyInforms) {
    const QString no = header(ExportKind::Quotation, "0000000001");
    line(ExportKind::Quotation, no, mk(2, 3, 0, 1, "PCS", 0, 0, 0, 0, 0));
    // For a quotation an unknown customer code only sets customerMessage, and the figures are
    // still written: amount 2 × 3 × 1 = 6.
    const ExportRecalcResult r = recalcExportDoc(c, ExportKind::Quotation, no, boxes("00001 "), true); // no such code, and it fits the column
    EXPECT_EQ(r.customerMessage, QStringLiteral("查无此客户号！"));
    EXPECT_DOUBLE_EQ(num("bjlist", "amount", no), 6);
}

TEST_F(ExportRecalc, OrderWithUnknownCustomerWritesNothing) {
    const QString no = header(ExportKind::Order, "2601020001");
    line(ExportKind::Order, no, mk(2, 3, 0, 1, "PCS", 0, 0, 0, 0, 0));
    const QStringList before = snapshot();
    // For an order the same failed lookup sets refused and writes nothing, so the snapshot stays
    // as it was.
    const ExportRecalcResult r = recalcExportDoc(c, ExportKind::Order, no, boxes("c02"), true);
    EXPECT_TRUE(r.refused);
    EXPECT_EQ(r.customerMessage, QStringLiteral("查无此客户号！"));
    EXPECT_EQ(snapshot(), before);
}

TEST_F(ExportRecalc, OrderWithoutDateChangesNothing) {
    const QString no = header(ExportKind::Order, "2601020001");
    line(ExportKind::Order, no, mk(2, 3, 0, 1, "PCS", 50, 40, 30, 0, 0));
    const QStringList before = snapshot();
    ExportBoxes b = boxes();
    b.billDate = QDate();
    // A null billDate makes recalcExportDoc throw ConvertError, and the snapshot check after it
    // relies on the whole run being undone.
    EXPECT_THROW(recalcExportDoc(c, ExportKind::Order, no, b, true), ConvertError);
    EXPECT_EQ(snapshot(), before); // the lines written before the failure are rolled back too
}

TEST_F(ExportRecalc, EditableOrderRecalcResetsStockColumns) {
    const QString no = header(ExportKind::Order, "2601020001");
    const QString key = line(ExportKind::Order, no, mk(4, 5, 0, 1, "PCS", 0, 0, 0, 0, 0));
    // The stock columns are preset to 9 and 99 so the test can see the recalculation overwrite
    // them: css becomes the 4 cartons and csl the quantity 4 × 5 = 20.
    c.exec("update plandetail set css = 9, csl = 99");
    const ExportRecalcResult r = recalcExportDoc(c, ExportKind::Order, no, boxes(), true);
    EXPECT_TRUE(r.written);
    EXPECT_DOUBLE_EQ(num("plandetail", "css", key), 4);
    EXPECT_DOUBLE_EQ(num("plandetail", "csl", key), 20);
    EXPECT_EQ(text("planlist", "djh", no), QStringLiteral("HT-1"));
    EXPECT_EQ(val("planlist", "outdate", no).toDate(), QDate(2026, 2, 3));
}

TEST_F(ExportRecalc, ReadOnlyOrderIsComputedForDisplayOnly) {
    // a posted order, or one opened from the customer window
    const QString no = header(ExportKind::Order, "2601020001");
    ExLine a = mk(4, 5, 0, 2, "PCS", 50, 40, 30, 0, 1.5);
    a.sphh = "A";
    const QString key = line(ExportKind::Order, no, a);
    c.exec("update plandetail set css = 9, csl = 99, pass = :t", {{"t", true}});
    c.exec("update planlist set pass = :t", {{"t", true}});
    ExportBoxes b = boxes("c02"); // not even a customer: a read-only editor looks nobody up
    b.outDate = QDate();          // nor converts the delivery date
    const QStringList before = snapshot();
    // Read-only: nothing is written, yet the result carries the display figures: amount 4 × 5 × 2
    // = 40, hjmz 4 × 1.5 = 6, hjtj for four cartons of 2.1192, and per line the css and csl an
    // editable run would store.
    const ExportRecalcResult r = recalcExportDoc(c, ExportKind::Order, no, b, false);
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(r.ran);
    EXPECT_FALSE(r.written);
    EXPECT_FALSE(r.refused);
    EXPECT_DOUBLE_EQ(r.amount, 40);
    EXPECT_DOUBLE_EQ(r.hjss, 4);
    EXPECT_DOUBLE_EQ(r.hjsl, 20);
    EXPECT_DOUBLE_EQ(r.hjmz, 6);
    EXPECT_NEAR(r.hjtj, 4 * 2.1192, 1e-9);
    EXPECT_EQ(r.summary, QStringLiteral("订货货号:A"));
    // r.lines holds one entry per document line, keyed as line() returned it.
    ASSERT_EQ(r.lines.size(), 1);
    EXPECT_EQ(r.lines[0].key, key);
    EXPECT_DOUBLE_EQ(r.lines[0].sl, 20);
    EXPECT_DOUBLE_EQ(r.lines[0].amount, 40);
    EXPECT_DOUBLE_EQ(r.lines[0].css, 4);
    EXPECT_DOUBLE_EQ(r.lines[0].csl, 20);
    EXPECT_NEAR(r.lines[0].sptj, 2.1192, 1e-9);
}

// Net amount = amount - commission - deposit; the words change only for a net amount in range.
struct WordsCase {
    const char *name;
    double yjl, preamount;
    bool written;
    // netText is the net amount to spell out, and empty where no amount words are expected.
    const char *netText;
};

class ExportWords : public ExportFixture, public ::testing::WithParamInterface<WordsCase> {};

TEST_P(ExportWords, NetAmountInWords) {
    const WordsCase &t = GetParam();
    // Both word columns start as OLD so the test can tell whether the recalculation overwrote
    // them.
    c.exec("update config set endigitje = 'OLD', endigitsl = 'OLDQ'");
    const QString no = header(ExportKind::Shipping, "2601000001");
    // yjl acts as a percentage: 10 on 1234.5 is 123.45, so 1234.5 − 123.45 − 11.05 = 1100.00; a
    // 2000 deposit makes the net amount negative.
    c.exec("update outwlist set yjl = :y, preamount = :p", {{"y", t.yjl}, {"p", t.preamount}});
    line(ExportKind::Shipping, no, mk(10, 12, 0, 10.2875, "PCS", 0, 0, 0, 0, 0)); // 120 pieces, 1234.5
    // opening shows the net amount 刷新 stores, and writes no words
    const ExportRecalcResult shown = previewExportRecalc(c, ExportKind::Shipping, no);
    EXPECT_EQ(c.scalar("select endigitje from config").toString(), QStringLiteral("OLD"));
    const ExportRecalcResult r = recalcExportDoc(c, ExportKind::Shipping, no, boxes(), true);
    EXPECT_DOUBLE_EQ(shown.netAmount, r.netAmount);
    // wordsWritten is true in every case here, including the one whose amount words are emptied.
    EXPECT_EQ(r.wordsWritten, t.written);
    const QString je = c.scalar("select endigitje from config").toString();
    const QString sl = c.scalar("select endigitsl from config").toString();
    // the words of this document, single-spaced; a net amount the words cannot say leaves the
    // amount words empty rather than another document's
    EXPECT_EQ(je, *t.netText ? DigitToEn(QString::fromLatin1(t.netText), true).simplified() : QString());
    // The quantity words are those of the 120 pieces in every case, whatever the net amount.
    EXPECT_EQ(sl, DigitToEn("120", false).simplified());
    EXPECT_FALSE(je.contains(QStringLiteral("  "))) << je.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, ExportWords,
                         ::testing::Values(WordsCase{"Plain", 0, 0, true, "1234.50"},
                                           WordsCase{"DepositAboveAmount", 0, 2000, true, ""},
                                           WordsCase{"CommissionAndDeposit", 10, 11.05, true, "1100.00"}),
                         [](const ::testing::TestParamInfo<WordsCase> &i) { return std::string(i.param.name); });

TEST_F(ExportRecalc, ShippingWordsOfNetAmountWithCents) {
    const QString no = header(ExportKind::Shipping, "2601000001");
    line(ExportKind::Shipping, no, mk(10, 12, 0, 10.2875, "PCS", 0, 0, 0, 0, 0));
    const ExportRecalcResult r = recalcExportDoc(c, ExportKind::Shipping, no, boxes(), true);
    // 1234.5 is spelled with its cents, the fraction following the whole part as "CENTS FIFTY".
    EXPECT_DOUBLE_EQ(r.netAmount, 1234.5);
    EXPECT_EQ(c.scalar("select endigitje from config").toString(),
              QStringLiteral("ONE THOUSAND TWO HUNDRED AND THIRTY-FOUR AND CENTS FIFTY ONLY"));
}

// A total quantity the words cannot say leaves the quantity words empty; the rest of the
// recalculation, the amount words included, stands, and the document can be posted.
struct QuantityWordsCase {
    const char *name;
    ExLine in;
    // netText gives both the expected amount words and the expected header amount, since no
    // commission or deposit is set.
    const char *netText;
};

class ExportQuantityWords : public ExportFixture, public ::testing::WithParamInterface<QuantityWordsCase> {};

// Quantity totals of 0, 0.4 and 2e8 pieces leave endigitsl empty, yet the amount words, the header
// amount and the line stamps are written, and postExportDoc then succeeds.
TEST_P(ExportQuantityWords, LeftEmpty) {
    const QuantityWordsCase &t = GetParam();
    c.exec("update config set endigitje = 'OLD', endigitsl = 'OLDQ'");
    const QString no = header(ExportKind::Shipping, "2601000001");
    const QString key = line(ExportKind::Shipping, no, t.in);
    const ExportRecalcResult r = recalcExportDoc(c, ExportKind::Shipping, no, boxes(), true);
    EXPECT_TRUE(r.wordsWritten);
    EXPECT_EQ(c.scalar("select endigitje from config").toString(),
              DigitToEn(QString::fromLatin1(t.netText), true).simplified());
    EXPECT_EQ(c.scalar("select endigitsl from config").toString(), QString());
    EXPECT_DOUBLE_EQ(num("outwlist", "amount", no), QString::fromLatin1(t.netText).toDouble());
    EXPECT_EQ(text("outwdetail", "billtype", key), QStringLiteral("51"));
    const ExportActionResult p = postExportDoc(c, ExportKind::Shipping, no, boxes(), true, s, yes);
    EXPECT_TRUE(p.done()) << p.message.toStdString();
}

// Traced: 0 cartons of 12 give hjsl 0 while the typed 5 at 10 gives 50; 1 × 0.4 pieces at 100 give
// 40; 2 × 1e8 pieces at 1e-7 give 20.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExportQuantityWords,
    ::testing::Values(QuantityWordsCase{"TypedQuantityTotalZero", mk(0, 12, 5, 10, "PCS", 0, 0, 0, 0, 0),
                                        "50.00"},
                      QuantityWordsCase{"BelowOnePiece", mk(1, 0.4, 0, 100, "PCS", 0, 0, 0, 0, 0), "40.00"},
                      QuantityWordsCase{"AboveTheWords", mk(2, 1e8, 0, 1e-7, "PCS", 0, 0, 0, 0, 0), "20.00"}),
    [](const ::testing::TestParamInfo<QuantityWordsCase> &i) { return std::string(i.param.name); });

// The words a print reads are computed from the document printed, whatever was recalculated last;
// nothing is written.
TEST_F(ExportRecalc, WordsOfTheDocumentPrinted) {
    const QString a = header(ExportKind::Shipping, "2601000001");
    line(ExportKind::Shipping, a, mk(10, 12, 0, 1, "PCS", 0, 0, 0, 0, 0)); // 120
    recalcExportDoc(c, ExportKind::Shipping, a, boxes(), true);
    const QString b = header(ExportKind::Shipping, "2601000002");
    line(ExportKind::Shipping, b, mk(70, 12, 0, 1, "PCS", 0, 0, 0, 0, 0)); // 840
    recalcExportDoc(c, ExportKind::Shipping, b, boxes(), true);
    // After both runs config holds b's words, for 70 × 12 = 840.
    EXPECT_EQ(c.scalar("select endigitje from config").toString(), QStringLiteral("EIGHT HUNDRED AND FORTY ONLY"));
    const QStringList before = snapshot();
    // shippingWords recomputes a's words, for 10 × 12 = 120, from a alone, and the unchanged
    // snapshot shows it writes nothing.
    const ShippingWords w = shippingWords(c, a);
    EXPECT_EQ(w.amount, QStringLiteral("ONE HUNDRED AND TWENTY ONLY"));
    EXPECT_EQ(w.quantity, QStringLiteral("ONE HUNDRED AND TWENTY"));
    EXPECT_EQ(snapshot(), before);
}

// An order whose delivery date was left empty is recalculated again and keeps it empty.
TEST_F(ExportRecalc, OrderWithoutDeliveryDate) {
    const QString no = header(ExportKind::Order, "2601020001");
    line(ExportKind::Order, no, mk(2, 12, 0, 1, "PCS", 0, 0, 0, 0, 0));
    c.exec("update planlist set outdate = null");
    ExportBoxes b = boxes();
    b.outDate = QDate();
    // Unlike a missing billDate, a missing outDate is accepted: the run writes, outdate stays null
    // and amount is 2 × 12 × 1 = 24.
    const ExportRecalcResult r = recalcExportDoc(c, ExportKind::Order, no, b, true);
    EXPECT_TRUE(r.written);
    EXPECT_TRUE(val("planlist", "outdate", no).isNull());
    EXPECT_DOUBLE_EQ(num("planlist", "amount", no), 24);
}

} // namespace

// A price with more decimals than four: each line's amount and the document's amount are kept to
// four decimals by the rule of stored amounts, the total being the sum of the lines as kept.
TEST_F(ExportRecalc, AmountsAreKeptToFourDecimals) {
    // The same two lines are written for each kind, under a header number built from the kind.
    for (const ExportKind kind : {ExportKind::Quotation, ExportKind::Order, ExportKind::Shipping}) {
        const QString no = header(kind, QStringLiteral("00000000%1").arg(int(kind) + 10));
        ExLine a;
        a.ss = 1;
        a.sl_s = 7;
        a.sl = 7;
        a.dj = 3.33 * 0.95 * 1.17; // 25.909065 for the seven
        ExLine b = a;
        b.sl_s = b.sl = 3;
        b.dj = 0.33333; // 0.99999
        const QString ka = line(kind, no, a), kb = line(kind, no, b);
        ASSERT_TRUE(recalcExportDoc(c, kind, no, boxes(), true).written);
        const QString lt = exportKind(kind).lineTable, ht = exportKind(kind).headerTable;
        // EXPECT_EQ compares exactly, so the stored values must equal the literals: 25.909065 is
        // kept as 25.9091, 0.99999 as 1.0, and the header as 25.9091 + 1.0 = 26.9091.
        EXPECT_EQ(num(lt, "amount", ka), 25.9091) << qPrintable(lt);
        EXPECT_EQ(num(lt, "amount", kb), 1.0) << qPrintable(lt);
        EXPECT_EQ(num(ht, "amount", no), 26.9091) << qPrintable(ht);
    }
}
