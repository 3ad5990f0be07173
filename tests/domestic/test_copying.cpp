/*
 * Tests copying sales, domestic order and purchase documents, and converting an order into a sales
 * document. The Copying fixture builds a source document whose recalculation leaves a carry-over
 * line plus two goods lines, optionally posts it, and wraps it in a CopySource that carries the
 * editor's header boxes, a rebate and a summary. Each test calls copyDocument or
 * convertOrderToSales, then reads the new header and lines back through SQL and compares them with
 * the source, the nextno counter and the figures snapshot. In these tests, a copy from a
 * non-editable source comes back unrecalculated, while a copy from an editable source comes back
 * recalculated.
 */
#include "fixture.h"

#include "data/errors.h"
#include "data/numbering.h"
#include "domestic/copying.h"
#include "domestic/posting.h"

using namespace mx;
using namespace mx::test;

namespace {

class Copying : public DomesticFixture {
protected:
    // Read once when the fixture is built; every number prefix and date in a test uses this value.
    QDate today = QDate::currentDate();
    QString yymm() const {
        // counterYearMonth(today) zero-padded to four digits, which is the prefix of every
        // expected document number.
        return QStringLiteral("%1").arg(counterYearMonth(today), 4, 10, QLatin1Char('0'));
    }
    // The table's current nextno value, as text.
    QString counter(const QString &table) { return text("nextno", "intno", "tablename", table); }

    // A document of the kind with two goods lines, recalculated, and its header's extra boxes set.
    QString sourceDoc(DocKind kind, const QString &party, bool post) {
        const DocKindInfo &k = docKind(kind);
        const QString no = newDoc(kind, party);
        // Fields in TestLine order: ss 2, sl_s 10, sl 0, price 5, rebate 90, taxrate 17, deduck 3,
        // pay 4.
        addLine(kind, no, {"0000000001", "茶杯", 2, 10, 0, 5, 90, 17, 3, 4});
        // Has only sl 3 at price 20; its key is kept so the extra columns can be filled below.
        const QString key = addLine(kind, no, {"0000000002", "茶壶", 0, 0, 3, 20, 100, 0, 0, 0});
        // Tests then check which of these reach a copy (gsbh, sphh, pvintno, pvid, djh, remark)
        // and which come out empty or zero (spec, units, js, sl_j).
        c.exec(QStringLiteral("update %1 set spec = 'S', js = 2, sl_j = 6, units = '只', gsbh = 'G2', "
                              "sphh = 'H2', pvintno = '000001', pvid = 'P01', djh = 'D9', remark = '易碎' "
                              "where intno = :k")
                   .arg(k.lineTable),
               {{"k", key}});
        // Recalculation and posting read these boxes, including account 102.
        const EditorState e = sourceEditor(kind, no, party, true);
        EXPECT_EQ(recalculate(c, kind, no, e).outcome, RecalcOutcome::Done);
        // prompts() answers yes to every question posting asks.
        if (post)
            EXPECT_TRUE(postDocument(c, kind, no, e, s, prompts()).done());
        return no;
    }

    EditorState sourceEditor(DocKind kind, const QString &no, const QString &party, bool editable) {
        // Starts from editor() and overrides the header boxes that the copy tests look for. The
        // bill date is set three days back, so a copy dated today can be told apart from its
        // source.
        EditorState e = editor(kind, no, party);
        e.editable = editable;
        e.boxes.partyName = text("customer", "name", "id", party);
        // Supplier-side kinds take the party name from the provider table instead.
        if (!isCustomerSide(kind))
            e.boxes.partyName = text("provider", "name", "id", party);
        e.boxes.contact = QStringLiteral("王五");
        e.boxes.employee = QStringLiteral("赵六");
        e.boxes.bankId = QStringLiteral("102");
        e.boxes.ownNumber = QStringLiteral("ZD-7");
        e.boxes.note = QStringLiteral("月底结清");
        e.boxes.freightName = QStringLiteral("东站");
        e.boxes.freightTel = QStringLiteral("555");
        // Tax rate 17 on the customer side only; supplier-side kinds get 0.
        e.boxes.taxRate = isCustomerSide(kind) ? 17 : 0;
        e.boxes.billDate = today.addDays(-3);
        return e;
    }

    CopySource source(DocKind kind, const QString &no, const QString &party, bool editable) {
        CopySource src;
        src.docNo = no;
        src.editor = sourceEditor(kind, no, party, editable);
        // The rebate and the summary travel in the CopySource itself, not in the editor boxes.
        src.rebate = 90;
        src.summary = QStringLiteral("摘要文字");
        return src;
    }

    bool isEmptyCell(const QString &table, const QString &col, const QString &key) {
        const QVariant v =
            scalar(QStringLiteral("select %1 from %2 where intno = :p").arg(col, table), {{"p", key}});
        // Null and empty text count alike.
        return v.isNull() || v.toString().isEmpty();
    }

    // The value of a line column, by document and position in key order.
    QVariant lineCell(const QString &table, const QString &docNo, int row, const QString &col) {
        // Steps through the document's lines in intno order up to row; past the last line it
        // returns an invalid QVariant, which reads as 0 or as an empty string.
        QSqlQuery q =
            c.exec(QStringLiteral("select %1 from %2 where mainintno = :p order by intno").arg(col, table),
                   {{"p", docNo}});
        for (int i = 0; q.next(); ++i) {
            if (i == row)
                return q.value(0);
        }
        return {};
    }
    QStringList lineKeys(const QString &table, const QString &docNo) {
        QStringList out;
        QSqlQuery q =
            c.exec(QStringLiteral("select intno from %1 where mainintno = :p order by intno").arg(table),
                   {{"p", docNo}});
        while (q.next())
            out << q.value(0).toString();
        return out;
    }
};

} // namespace

TEST_F(Copying, PostedSalesGivesUnpostedCopyWithTheLinesOnly) {
    const QString src = sourceDoc(DocKind::Sales, "C01", true);
    const QMap<QString, double> before = figures();
    // Three lines: the carry-over line and the two goods lines.
    const int srcLines = count("select count(*) from outdetail where mainintno = :p", {{"p", src}});
    // The number is the four-digit year-month, the letter C, and the counter text from its sixth
    // character on.
    const QString nextNo = yymm() + "C" + counter("outlist").mid(5);

    // The source is passed as non-editable, so the copy is not recalculated.
    const CopyResult r = copyDocument(c, DocKind::Sales, source(DocKind::Sales, src, "C01", false), s, today);

    EXPECT_EQ(r.number, nextNo);
    EXPECT_FALSE(r.recalculated);
    // header: the boxes, unposted, today; no creator, own number or freight
    EXPECT_FALSE(flag("outlist", "pass", r.number));
    EXPECT_FALSE(flag("outlist", "cancel", r.number));
    EXPECT_EQ(scalar("select billdate from outlist where intno = :p", {{"p", r.number}}).toDate(), today);
    EXPECT_EQ(text("outlist", "customerid", "intno", r.number), "C01");
    EXPECT_EQ(text("outlist", "customername", "intno", r.number), "甲公司");
    EXPECT_EQ(text("outlist", "persondeal", "intno", r.number), "王五");
    EXPECT_EQ(text("outlist", "employeename", "intno", r.number), "赵六");
    EXPECT_EQ(text("outlist", "bankid", "intno", r.number), "102");
    EXPECT_DOUBLE_EQ(num("outlist", "rebate", "intno", r.number), 90);
    EXPECT_DOUBLE_EQ(num("outlist", "taxrate", "intno", r.number), 17);
    EXPECT_EQ(text("outlist", "remark", "intno", r.number), "月底结清");
    for (const char *col : {"opno1", "opno2", "djh", "freightname", "freighttel", "summary", "billtype"})
        EXPECT_TRUE(isEmptyCell("outlist", col, r.number)) << col;
    for (const char *col : {"amount", "balance", "rest"})
        EXPECT_DOUBLE_EQ(num("outlist", col, "intno", r.number), 0) << col;

    // lines: same count and order, the carry-over line without its balance
    ASSERT_EQ(count("select count(*) from outdetail where mainintno = :p", {{"p", r.number}}), srcLines);
    // Position 0 is the carry-over line; its rest is 0 because no recalculation ran.
    EXPECT_EQ(lineCell("outdetail", r.number, 0, "spmc").toString(), kCarryOverName);
    EXPECT_DOUBLE_EQ(lineCell("outdetail", r.number, 0, "rest").toDouble(), 0);
    EXPECT_EQ(lineCell("outdetail", r.number, 1, "spmc").toString(), "茶杯");
    // Row 1 is the first goods line; its quantities, prices and rates must match the source's row
    // 1.
    for (const char *col : {"ss", "sl_s", "sl", "dj_n", "dj_r", "dj_t", "rebate", "taxrate", "deduck", "pay"})
        EXPECT_DOUBLE_EQ(lineCell("outdetail", r.number, 1, col).toDouble(),
                         lineCell("outdetail", src, 1, col).toDouble())
            << col;
    // Row 2 is the line given extra columns in sourceDoc; its identifying columns carry over
    // unchanged.
    for (const char *col : {"spintno", "gsbh", "sphh", "pvintno", "pvid", "djh", "remark"})
        EXPECT_EQ(lineCell("outdetail", r.number, 2, col).toString(),
                  lineCell("outdetail", src, 2, col).toString())
            << col;
    const QString copied = lineKeys("outdetail", r.number).at(2);
    // Its descriptive and per-posting columns come out blank or zero, and the copied line is
    // unposted.
    for (const char *col : {"spec", "units", "billtype", "billname", "customerid", "bankid", "hbzl"})
        EXPECT_TRUE(isEmptyCell("outdetail", col, copied)) << col;
    for (const char *col : {"js", "sl_j", "amount", "rest"})
        EXPECT_DOUBLE_EQ(num("outdetail", col, "intno", copied), 0) << col;
    EXPECT_FALSE(flag("outdetail", "pass", copied));

    // the source and every balance, stock and account stay as they were
    EXPECT_TRUE(flag("outlist", "pass", src));
    EXPECT_EQ(count("select count(*) from outdetail where mainintno = :p", {{"p", src}}), srcLines);
    // An empty map of changes means the copy moved no balance, total or stock.
    EXPECT_TRUE(changes(before, figures()).isEmpty());

    // reopened in the editor, the copy is recalculated with the customer's current balance
    EditorState e = editor(DocKind::Sales, r.number, "C01", "102");
    const RecalcResult rr = recalculate(c, DocKind::Sales, r.number, e);
    ASSERT_EQ(rr.outcome, RecalcOutcome::Done);
    const double balance = num("customer", "balance", "id", "C01");
    // The balance is read back rather than assumed, because posting the source may have moved it.
    EXPECT_DOUBLE_EQ(lineCell("outdetail", r.number, 0, "rest").toDouble(), balance);
    // The lines match the source's, so the totals match too.
    EXPECT_DOUBLE_EQ(rr.amount, num("outlist", "amount", "intno", src));
    EXPECT_EQ(rr.summary, "销售商品:茶杯、茶壶");
}

TEST_F(Copying, UnpostedSourceRecalculatesWithItsBoxes) {
    const QString src = sourceDoc(DocKind::Sales, "C01", false);
    const CopyResult r = copyDocument(c, DocKind::Sales, source(DocKind::Sales, src, "C01", true), s, today);

    // An editable source makes copyDocument recalculate the copy with the source's boxes.
    ASSERT_TRUE(r.recalculated);
    // The own number and the freight boxes carry over only on this path; the posted-source copy
    // leaves them empty.
    EXPECT_EQ(text("outlist", "djh", "intno", r.number), "ZD-7");
    EXPECT_EQ(text("outlist", "remark", "intno", r.number), "月底结清");
    EXPECT_EQ(text("outlist", "freightname", "intno", r.number), "东站");
    EXPECT_EQ(text("outlist", "freighttel", "intno", r.number), "555");
    EXPECT_EQ(text("outlist", "hbzl", "intno", r.number), "人民币");
    EXPECT_EQ(text("outlist", "summary", "intno", r.number), "销售商品:茶杯、茶壶");
    EXPECT_EQ(scalar("select billdate from outlist where intno = :p", {{"p", r.number}}).toDate(), today);
    // 200 is C01's seeded balance, unchanged because the source was never posted.
    EXPECT_DOUBLE_EQ(num("outlist", "balance", "intno", r.number), 200);
    EXPECT_DOUBLE_EQ(lineCell("outdetail", r.number, 0, "rest").toDouble(), 200);
    EXPECT_DOUBLE_EQ(num("outlist", "amount", "intno", r.number), num("outlist", "amount", "intno", src));
    EXPECT_DOUBLE_EQ(num("outlist", "rest", "intno", r.number), num("outlist", "rest", "intno", src));
    // Recalculation fills the line's billtype, which an unrecalculated copy leaves empty.
    EXPECT_EQ(lineCell("outdetail", r.number, 1, "billtype").toString(), "01");
    EXPECT_FALSE(flag("outlist", "pass", src));
}

// The copy's line keys continue from the highest key in the whole line table, not from the
// source's own keys.
TEST_F(Copying, LineKeysContinueTheWholeTable) {
    const QString src = sourceDoc(DocKind::Sales, "C01", false);
    // a later document holds the table's highest keys
    const QString other = newDoc(DocKind::Sales, "AB1");
    const QString highest = addLine(DocKind::Sales, other, {"", "托盘", 0, 0, 1, 8});
    const CopyResult r = copyDocument(c, DocKind::Sales, source(DocKind::Sales, src, "C01", false), s, today);
    const QStringList keys = lineKeys("outdetail", r.number);
    ASSERT_EQ(keys.size(), 3);
    for (int i = 0; i < keys.size(); ++i)
        EXPECT_EQ(keys[i], QStringLiteral("%1").arg(highest.toLongLong() + 1 + i, 10, 10, QLatin1Char('0')));
}

TEST_F(Copying, OrderAndPurchaseUseTheirOwnTables) {
    struct Case {
        DocKind kind;
        const char *party;
        const char *letter;
    };
    // Orders take the letter C like sales and purchases take J, but each counts in its own header
    // table.
    const Case cases[] = {{DocKind::DomesticOrder, "C01", "C"}, {DocKind::Purchase, "P01", "J"}};
    for (const Case &k : cases) {
        const DocKindInfo &info = docKind(k.kind);
        const QString src = sourceDoc(k.kind, k.party, true);
        const QString salesCounter = counter("outlist");
        const QString expected = yymm() + k.letter + counter(info.headerTable).mid(5);
        const CopyResult r =
            copyDocument(c, k.kind, source(k.kind, src, QString::fromLatin1(k.party), false), s, today);
        EXPECT_EQ(r.number, expected);
        // Copying an order or a purchase leaves the sales counter untouched.
        EXPECT_EQ(counter("outlist"), salesCounter);
        // Purchase headers also store the party id in customerid.
        EXPECT_EQ(text(info.headerTable, "customerid", "intno", r.number), QString::fromLatin1(k.party));
        EXPECT_EQ(count(QStringLiteral("select count(*) from %1 where mainintno = :p").arg(info.lineTable),
                        {{"p", r.number}}),
                  3);
        // Row 2 is the second goods line, with sl 3.
        EXPECT_DOUBLE_EQ(lineCell(info.lineTable, r.number, 2, "sl").toDouble(), 3);
    }
}

TEST_F(Copying, PurchaseCarriesNoSellingPricesOrTaxRate) {
    const QString src = sourceDoc(DocKind::Purchase, "P01", true);
    // Selling-side values are written onto the posted purchase's lines so the test can show the
    // copy drops them.
    c.exec("update indetail set dj_n = 7, dj_t = 8, taxrate = 9 where mainintno = :p", {{"p", src}});
    CopySource from = source(DocKind::Purchase, src, "P01", false);
    from.editor.boxes.taxRate = 17; // the supplier side has no tax-rate box; a value here goes nowhere
    const CopyResult r = copyDocument(c, DocKind::Purchase, from, s, today);
    EXPECT_DOUBLE_EQ(num("inlist", "taxrate", "intno", r.number), 0);
    const QString line = lineKeys("indetail", r.number).at(1);
    for (const char *col : {"dj_n", "dj_r", "dj_t", "taxrate", "amount"})
        EXPECT_DOUBLE_EQ(num("indetail", col, "intno", line), 0) << col;
    // dj_w keeps the first goods line's price of 5.
    EXPECT_DOUBLE_EQ(num("indetail", "dj_w", "intno", line), 5);
    // a posted purchase's copy waits for 刷新: no totals, no previous balance
    EXPECT_DOUBLE_EQ(num("inlist", "amount", "intno", r.number), 0);
    EXPECT_DOUBLE_EQ(num("inlist", "balance", "intno", r.number), 0);

    // an unposted purchase's copy comes recalculated
    const QString open = sourceDoc(DocKind::Purchase, "P01", false);
    const CopyResult r2 =
        copyDocument(c, DocKind::Purchase, source(DocKind::Purchase, open, "P01", true), s, today);
    ASSERT_TRUE(r2.recalculated);
    EXPECT_DOUBLE_EQ(num("inlist", "amount", "intno", r2.number), num("inlist", "amount", "intno", open));
    EXPECT_DOUBLE_EQ(num("inlist", "taxrate", "intno", r2.number), 0);
}

TEST_F(Copying, OnlySalesOrderAndPurchaseCopy) {
    // Every goods kind is checked; only these three may be copied.
    for (DocKind k : goodsDocKinds())
        EXPECT_EQ(canCopy(k), k == DocKind::Sales || k == DocKind::DomesticOrder || k == DocKind::Purchase);
    const QString ret = newDoc(DocKind::SalesReturn, "C01");
    // Any other kind is refused with a Refusal instead of being copied.
    EXPECT_THROW(
        copyDocument(c, DocKind::SalesReturn, source(DocKind::SalesReturn, ret, "C01", true), s, today),
        Refusal);
}

// A counter pointing at a number in use moves past it: the copy is made under the next free number.
TEST_F(Copying, ACopyPassesOverANumberInUse) {
    const QString src = sourceDoc(DocKind::Sales, "C01", false);
    const QString before = counter("outlist");
    // taken is exactly the number the counter would produce next.
    const QString taken = yymm() + "C" + before.mid(5);
    // A bare header row is enough to occupy that number.
    c.exec("insert into outlist (intno, pass) values (:p, :f)", {{"p", taken}, {"f", false}});
    CopyResult r;
    ASSERT_NO_THROW(r = copyDocument(c, DocKind::Sales, source(DocKind::Sales, src, "C01", true), s, today));
    // The copy takes the following number, and the counter ends two steps on: from a suffix ending
    // in 5, the copy gets 6 and the counter stands at 7.
    EXPECT_EQ(r.number, yymm() + "C" + counterText(before.toLongLong() + 1).mid(5));
    EXPECT_EQ(counter("outlist").toLongLong(), before.toLongLong() + 2);
}

TEST_F(Copying, AFailedCopyLeavesNothingBehind) {
    const QString src = sourceDoc(DocKind::Sales, "C01", false);
    const QString before = counter("outlist");
    // Row counts of the whole tables, since a failed copy has no number to look up.
    const int lines = count("select count(*) from outdetail");
    const int headers = count("select count(*) from outlist");
    // the recalculation of the copy, after its header and lines are stored, cannot read the customer
    exec("alter table customer rename to customer_gone");
    EXPECT_ANY_THROW(copyDocument(c, DocKind::Sales, source(DocKind::Sales, src, "C01", true), s, today));
    // Restored before the checks, so later queries and the books at TearDown can read customers
    // again.
    exec("alter table customer_gone rename to customer");
    // Counter, headers and lines are all as they were, so the stored header and lines were undone
    // along with the counter step.
    EXPECT_EQ(counter("outlist"), before);
    EXPECT_EQ(count("select count(*) from outdetail"), lines);
    EXPECT_EQ(count("select count(*) from outlist"), headers);
}

TEST_F(Copying, OrderToSalesRestartsTheCounterAndLeavesTheSalesUnrecalculated) {
    const QString order = sourceDoc(DocKind::DomesticOrder, "C01", false);
    const QMap<QString, double> before = figures();
    // A counter well ahead of one, to show that conversion ignores it.
    c.exec("update nextno set intno = :v where tablename = 'outlist'", {{"v", "0001000077"}});
    const CopySource src = source(DocKind::DomesticOrder, order, "C01", true);

    // The source is editable, yet unlike copyDocument the new sales document is not recalculated.
    const QString no = convertOrderToSales(c, src, s, today);
    // No letter here: the year-month followed by a six-digit counter that starts again at 000001.
    EXPECT_EQ(no, yymm() + "000001");
    EXPECT_EQ(counter("outlist"), yymm() + "000002");
    EXPECT_EQ(text("outlist", "customerid", "intno", no), "C01");
    // The summary comes from the CopySource, since no recalculation wrote one.
    EXPECT_EQ(text("outlist", "summary", "intno", no), "摘要文字");
    EXPECT_EQ(text("outlist", "remark", "intno", no), "月底结清");
    EXPECT_EQ(text("outlist", "hbzl", "intno", no), "人民币");
    EXPECT_EQ(text("outlist", "djh", "intno", no), "ZD-7");
    EXPECT_EQ(text("outlist", "freightname", "intno", no), "东站");
    EXPECT_EQ(text("outlist", "freighttel", "intno", no), "555");
    EXPECT_EQ(text("outlist", "bankid", "intno", no), "102");
    EXPECT_EQ(text("outlist", "employeename", "intno", no), "赵六");
    EXPECT_DOUBLE_EQ(num("outlist", "taxrate", "intno", no), 17);
    EXPECT_DOUBLE_EQ(num("outlist", "rebate", "intno", no), 90);
    EXPECT_FALSE(flag("outlist", "pass", no));
    EXPECT_EQ(scalar("select billdate from outlist where intno = :p", {{"p", no}}).toDate(), today);
    // not recalculated: no totals, no balance, no line amounts or stamps
    for (const char *col : {"amount", "balance", "rest"})
        EXPECT_DOUBLE_EQ(num("outlist", col, "intno", no), 0) << col;
    ASSERT_EQ(count("select count(*) from outdetail where mainintno = :p", {{"p", no}}), 3);
    EXPECT_EQ(lineCell("outdetail", no, 0, "spmc").toString(), kCarryOverName);
    EXPECT_DOUBLE_EQ(lineCell("outdetail", no, 0, "rest").toDouble(), 0);
    // dj_n 5 is copied from the order's first goods line, while amount stays 0.
    EXPECT_DOUBLE_EQ(lineCell("outdetail", no, 1, "dj_n").toDouble(), 5);
    EXPECT_DOUBLE_EQ(lineCell("outdetail", no, 1, "amount").toDouble(), 0);
    EXPECT_TRUE(lineCell("outdetail", no, 1, "billtype").toString().isEmpty());
    EXPECT_TRUE(lineCell("outdetail", no, 2, "spec").toString().isEmpty());

    // the order stays; converting again makes another sales document
    EXPECT_FALSE(flag("dhlist", "pass", order));
    EXPECT_EQ(count("select count(*) from dhdetail where mainintno = :p", {{"p", order}}), 3);
    EXPECT_TRUE(changes(before, figures()).isEmpty());
    // The same source converts again under the next number; the order is neither marked nor used
    // up.
    const QString again = convertOrderToSales(c, src, s, today);
    EXPECT_EQ(again, yymm() + "000002");
}

// 转抄到销售 copies the carry-over line and the lines with a name: a line added and never filled,
// or a name of blanks, stays behind, so the sale posts; its posting works its figures out.
TEST_F(Copying, OrderToSalesCopiesNamedLinesOnlyAndTheSalePosts) {
    const QString order = sourceDoc(DocKind::DomesticOrder, "C01", false);
    // One line added and never filled, and one whose name is a single blank, both follow the two
    // goods lines.
    addEmptyLine(c, DocKind::DomesticOrder, order);
    addLine(DocKind::DomesticOrder, order, {"0000000001", " ", 1, 10, 0, 5});
    const QString no = convertOrderToSales(c, source(DocKind::DomesticOrder, order, "C01", true), s, today);
    // The carry-over line and the two goods lines; the two unnamed lines are not copied.
    ASSERT_EQ(count("select count(*) from outdetail where mainintno = :p", {{"p", no}}), 3);
    EXPECT_EQ(
        count("select count(*) from outdetail where mainintno = :p and (spmc is null or trim(spmc) = '')",
              {{"p", no}}),
        0);
    // Checked before posting, so a fault shows up against the conversion rather than the posting.
    expectBooksClose();
    // A non-editable state, and prompts that always confirm without recording into asked.
    EditorState e;
    e.editable = false;
    OperatorPrompts yes;
    yes.confirm = [](const QString &) { return true; };
    const DocActionResult r = postDocument(c, DocKind::Sales, no, e, s, yes);
    ASSERT_TRUE(r.done()) << qPrintable(r.message);
    // Posting works out the amount that the unrecalculated sale lacked, and links the customer by
    // its intno 000001.
    EXPECT_GT(num("outlist", "amount", "intno", no), 0);
    EXPECT_EQ(text("outlist", "customerintno", "intno", no), "000001");
    expectBooksClose();
}
