/*
 * Tests the commands that copy an export document: a quotation or order into a new one of its
 * kind, a quotation into an order, an order into a shipping document, and a shipping document into
 * another. Each test builds its source with the fixture's header and line helpers and calls the
 * copy. It then reads the new rows back to see which fields were kept, which were reset to one
 * carton and which were cleared, and whether the source stayed as it was. The last test makes the
 * copy fail partway and compares whole table snapshots from before and after.
 */
#include "shell/session.h"
#include "fixture.h"

using namespace mx;
using namespace mx::test;

namespace {

using ExportCopying = ExportFixture;

// Every line is of sample 0000000001 with sl_s 2 and fixed measures; sptj is given as it stands
// and not derived from them.
ExLine ln(const char *gsbh, double ss, double dj) {
    ExLine l;
    l.spintno = "0000000001";
    l.gsbh = gsbh;
    l.sphh = gsbh;
    l.ss = ss;
    l.sl_s = 2;
    l.dj = dj;
    l.l = 50;
    l.w = 40;
    l.h = 30;
    l.sptj = 2.1192;
    return l;
}

TEST_F(ExportCopying, QuotationCopyHasEveryLineAtOneCarton) {
    const QString src = header(ExportKind::Quotation, "0000000001");
    // The company codes go in out of order, so their keys rise as E, B, D, A, C.
    for (const char *g : {"E", "B", "D", "A", "C"})
        line(ExportKind::Quotation, src, ln(g, 7, 3));
    // Gives every line an l1 that the copy must carry over.
    c.exec("update bjdetail set l1 = 11");
    // The source is posted first, so its lines carry pass set and the copy must clear it.
    ASSERT_TRUE(postExportDoc(c, ExportKind::Quotation, src, boxes(), true, s, yes).done());
    const QStringList srcLines = [&] {
        QStringList out;
        // Captured after posting; at this point bjdetail holds only the source's lines, so this
        // list matches the filtered query at the end.
        QSqlQuery q = c.exec("select intno, ss, pass from bjdetail order by intno");
        while (q.next())
            out << q.value(0).toString() + q.value(1).toString() + q.value(2).toString();
        return out;
    }();

    ExportBoxes b = boxes();
    b.trademeans = "C.I.F";
    b.remark = "note";
    const QDate today = QDate::currentDate();
    const QString no = copyExportDoc(c, ExportKind::Quotation, src, b, today, kAdministratorNo);
    EXPECT_NE(no, src);
    // Quotation copies are numbered from the year and month: today's yyMM leads the new number.
    EXPECT_EQ(no.left(4), today.toString("yyMM"));
    EXPECT_FALSE(val("bjlist", "pass", no).toBool());
    EXPECT_EQ(val("bjlist", "billdate", no).toDate(), today);
    EXPECT_EQ(text("bjlist", "trademeans", no), QStringLiteral("C.I.F"));
    EXPECT_EQ(text("bjlist", "remark", no), QStringLiteral("note"));
    // Neither the typed HT-1 nor the header's REF9 is copied, so the reference stays empty.
    EXPECT_TRUE(text("bjlist", "djh", no).isEmpty());
    QSqlQuery q = c.exec("select gsbh, ss, dj, l1, sl, pass from bjdetail where mainintno = :p order by intno",
                         {{"p", no}});
    QStringList order;
    while (q.next()) {
        order << q.value(0).toString();
        // Every copied line is set to one carton, keeps its price and l1, and has sl at 0.
        EXPECT_DOUBLE_EQ(q.value(1).toDouble(), 1);
        EXPECT_DOUBLE_EQ(q.value(2).toDouble(), 3);
        EXPECT_DOUBLE_EQ(q.value(3).toDouble(), 11);
        EXPECT_DOUBLE_EQ(q.value(4).toDouble(), 0);
        EXPECT_FALSE(q.value(5).toBool());
    }
    EXPECT_EQ(order, QStringList({"A", "B", "C", "D", "E"})); // new keys follow the company codes
    // the source is unchanged
    QStringList after;
    QSqlQuery s2 = c.exec("select intno, ss, pass from bjdetail where mainintno = :p order by intno", {{"p", src}});
    while (s2.next())
        after << s2.value(0).toString() + s2.value(1).toString() + s2.value(2).toString();
    EXPECT_EQ(after, srcLines);
}

TEST_F(ExportCopying, QuotationToOrder) {
    const QString src = header(ExportKind::Quotation, "0000000001");
    line(ExportKind::Quotation, src, ln("A", 7, 3));
    line(ExportKind::Quotation, src, ln("B", 2, 4));
    const QDate today = QDate::currentDate();
    const QString no = copyQuotationToOrder(c, src, boxes(), today, kAdministratorNo);
    // Order numbers put the day of the month at the fifth and sixth characters.
    EXPECT_EQ(no.mid(4, 2), today.toString("dd"));
    // The new order's reference is its own number, not the typed HT-1.
    EXPECT_EQ(text("planlist", "djh", no), no);
    EXPECT_EQ(val("planlist", "billdate", no).toDate(), today);
    // The delivery date becomes today, not the out date that boxes() types.
    EXPECT_EQ(val("planlist", "outdate", no).toDate(), today);
    EXPECT_EQ(text("planlist", "hbzl", no), QStringLiteral("USD"));
    EXPECT_EQ(count("select count(*) from plandetail where mainintno = :p and ss = 1", {{"p", no}}), 2);
    EXPECT_EQ(count("select count(*) from bjdetail where mainintno = :p", {{"p", src}}), 2);
}

TEST_F(ExportCopying, OrderCopyKeepsContractNumberAndDeliversToday) {
    const QString src = header(ExportKind::Order, "2601020001");
    line(ExportKind::Order, src, ln("A", 7, 3));
    // Order-line progress is set on the source, so the copy must reset it.
    c.exec("update plandetail set mark = 'M', sl_out = 5");
    const QDate today = QDate::currentDate();
    const QString no = copyExportDoc(c, ExportKind::Order, src, boxes(), today, kAdministratorNo);
    // Unlike a quotation copied to an order, a copy of an order keeps the typed contract number
    // HT-1.
    EXPECT_EQ(text("planlist", "djh", no), QStringLiteral("HT-1"));
    EXPECT_EQ(val("planlist", "outdate", no).toDate(), today);
    QSqlQuery q = c.exec("select ss, mark, sl_out from plandetail where mainintno = :p", {{"p", no}});
    ASSERT_TRUE(q.next());
    EXPECT_DOUBLE_EQ(q.value(0).toDouble(), 1);
    EXPECT_TRUE(q.value(1).toString().isEmpty());
    EXPECT_DOUBLE_EQ(q.value(2).toDouble(), 0);
}

TEST_F(ExportCopying, OrderToShippingKeepsCartonsAndLinks) {
    const QString src = header(ExportKind::Order, "2601020001");
    QStringList keys;
    keys << line(ExportKind::Order, src, ln("A", 7, 3)) << line(ExportKind::Order, src, ln("B", 2, 4))
         << line(ExportKind::Order, src, ln("C", 5, 1));
    const QString no = copyOrderToShipping(c, src, boxes(), QDate::currentDate(), kAdministratorNo);
    // Sorting by the link returns the lines in their source order, because line() hands out rising
    // keys.
    QSqlQuery q = c.exec("select planintno, ss from outwdetail where mainintno = :p order by planintno", {{"p", no}});
    QStringList links;
    QList<double> cartons;
    while (q.next()) {
        links << q.value(0).toString();
        cartons << q.value(1).toDouble();
    }
    EXPECT_EQ(links, keys);
    // The cartons keep their source values here, unlike the copies that start every line at one.
    EXPECT_EQ(cartons, QList<double>({7, 2, 5}));
    EXPECT_FALSE(val("outwlist", "pass", no).toBool());
    // the new document posts against the order lines it came from
    ASSERT_TRUE(postExportDoc(c, ExportKind::Shipping, no, boxes(), true, s, yes).done());
    EXPECT_DOUBLE_EQ(num("plandetail", "sl_out", keys[0]), 14);
}

TEST_F(ExportCopying, ShippingCopyHasNoOrderLinkAndKeepsTerms) {
    const QString src = header(ExportKind::Shipping, "2601000001");
    // Terms on the source header: hph and bsh must survive the copy, paymeans and preamount must
    // not.
    c.exec("update outwlist set hph = 'INV1', bsh = 12, paymeans = 'T/T', preamount = 50");
    line(ExportKind::Shipping, src, ln("A", 7, 3));
    // A link and a box reference on the line, both of which the copy must drop.
    c.exec("update outwdetail set planintno = '0000000099', djh = 'BOX1'");
    const QString no = copyExportDoc(c, ExportKind::Shipping, src, boxes(), QDate::currentDate(), kAdministratorNo);
    EXPECT_EQ(text("outwlist", "hph", no), QStringLiteral("INV1"));
    EXPECT_DOUBLE_EQ(num("outwlist", "bsh", no), 12);
    EXPECT_TRUE(text("outwlist", "paymeans", no).isEmpty());
    EXPECT_DOUBLE_EQ(num("outwlist", "preamount", no), 0);
    QSqlQuery q = c.exec("select planintno, djh, ss from outwdetail where mainintno = :p", {{"p", no}});
    ASSERT_TRUE(q.next());
    EXPECT_TRUE(q.value(0).toString().isEmpty());
    EXPECT_TRUE(q.value(1).toString().isEmpty());
    EXPECT_DOUBLE_EQ(q.value(2).toDouble(), 1);
}

TEST_F(ExportCopying, FailureMidwayLeavesNoDocumentAndNoNumberTaken) {
    const QString src = header(ExportKind::Quotation, "0000000001");
    line(ExportKind::Quotation, src, ln("A", 7, 3));
    // the line table out of reach makes the copy fail after the number was taken and the header
    // written (a number in use no longer does: the draw passes over it)
    const QStringList before = snapshot();
    // Renaming the line table makes the line insert fail, while the number draw and the header
    // insert succeed.
    c.exec("alter table bjdetail rename to bjdetail_gone");
    EXPECT_ANY_THROW(copyExportDoc(c, ExportKind::Quotation, src, boxes(), QDate::currentDate(), kAdministratorNo));
    c.exec("alter table bjdetail_gone rename to bjdetail");
    // Equal snapshots mean the header and the drawn number were rolled back together.
    EXPECT_EQ(snapshot(), before);
}

} // namespace
