// The figures of the customer and factory order sheets, the mark templates, what a print stores.
#include "../export/fixture.h"
#include "export/exportprint.h"

using namespace mx;
using namespace mx::test;

namespace {

// SetUp builds order 0000000001 with lines A-2, A-1 and B-1 under manufacturers A and B.
class OrderSheets : public ExportFixture {
protected:
    QString a1, a2, b1;
    void SetUp() override {
        ExportFixture::SetUp();
        header(ExportKind::Order, QStringLiteral("0000000001"));
        ExLine l;
        l.gsbh = QStringLiteral("A-2");
        // A-2 has 10 cartons of 12, and its stored sl of 1440 is 120 pieces times the dozen
        // factor; per carton, 0.1 volume, 5 gross and 4 net give the factory totals 1.0, 50 and
        // 40.
        l.ss = 10, l.sl_s = 12, l.sl = 1440, l.dj = 3, l.spds = QStringLiteral("DOZ"), l.sptj = 0.1, l.spmz = 5,
        l.spzz = 4;
        a2 = line(ExportKind::Order, QStringLiteral("0000000001"), l);
        // l is reused, so A-1 keeps A-2's price, volume and weights and changes only the fields
        // set here: no cartons, 6 per carton, sl 0, PCS.
        l.gsbh = QStringLiteral("A-1"), l.ss = 0, l.sl_s = 6, l.sl = 0, l.spds = QStringLiteral("PCS");
        a1 = line(ExportKind::Order, QStringLiteral("0000000001"), l);
        // B-1 has 3 cartons of 100, stored as 300 pieces.
        l.gsbh = QStringLiteral("B-1"), l.ss = 3, l.sl_s = 100, l.sl = 300;
        b1 = line(ExportKind::Order, QStringLiteral("0000000001"), l);
        c.exec("update plandetail set pvid = 'A', dj_j = 2, amount = 99 where intno in (:a, :b)", {{"a", a1}, {"b", a2}});
        c.exec("update plandetail set pvid = 'B', dj_j = 7, amount = 900 where intno = :a", {{"a", b1}});
        // The header figures 5000 and 13 differ from any sum of the lines, so a sheet can be seen
        // to use either the stored header or recomputed totals.
        c.exec("update planlist set amount = 5000, hjss = 13 where intno = '0000000001'");
    }
    QVariant cell(const report::TableSource &t, int row, const char *f) {
        return t.value(row, t.fieldIndex(QString::fromLatin1(f)));
    }
};

// A line added and not filled yet has no codes: it comes first on either engine, so the sheet's
// line is the last filled one.
TEST_F(OrderSheets, BlankLineComesFirstOnEitherEngine) {
    // A line holding only its keys, with no codes.
    c.exec("insert into plandetail (intno, mainintno) values ('0000000099', '0000000001')");
    const OrderSheetData d = customerSheetData(c, QStringLiteral("0000000001"));
    // The customer sheet counts the blank line and puts it first, yet lastLine skips it and stays
    // b1.
    ASSERT_EQ(d.lines->rowCount(), 4);
    EXPECT_EQ(cell(*d.lines, 0, "intno").toString(), QStringLiteral("0000000099"));
    EXPECT_EQ(d.lastLine, b1);
    const OrderSheetData f = factorySheetData(c, QStringLiteral("0000000001"), QStringLiteral("A"));
    EXPECT_EQ(f.lastLine, a2);
}

TEST_F(OrderSheets, FactorySheetHoldsOnlyItsManufacturerAtFactoryPricesAndLeavesTheOrderAlone) {
    // Taken before the sheet is built, so the test can show that building it writes nothing.
    const QStringList before = snapshot();
    const OrderSheetData d = factorySheetData(c, QStringLiteral("0000000001"), QStringLiteral("A"));
    ASSERT_EQ(d.lines->rowCount(), 2);
    // company-code order: A-1 first, the sheet's line is A-2
    EXPECT_EQ(cell(*d.lines, 0, "gsbh").toString(), QStringLiteral("A-1"));
    EXPECT_EQ(d.lastLine, a2);
    // DOZ 10 x 12 at factory price 2: no dozen factor
    EXPECT_DOUBLE_EQ(cell(*d.lines, 1, "sl").toDouble(), 120);
    EXPECT_DOUBLE_EQ(cell(*d.lines, 1, "amount").toDouble(), 240);
    EXPECT_DOUBLE_EQ(cell(*d.lines, 1, "css").toDouble(), 10);
    EXPECT_DOUBLE_EQ(cell(*d.lines, 1, "csl").toDouble(), 120);
    // no cartons: the amount of the recalculation stays, the quantity is 0
    EXPECT_DOUBLE_EQ(cell(*d.lines, 0, "amount").toDouble(), 99);
    EXPECT_DOUBLE_EQ(cell(*d.lines, 0, "sl").toDouble(), 0);
    // A's totals only
    EXPECT_DOUBLE_EQ(d.totals.amount, 339);
    EXPECT_DOUBLE_EQ(d.totals.hjss, 10);
    EXPECT_DOUBLE_EQ(d.totals.hjsl, 120);
    EXPECT_NEAR(d.totals.hjtj, 1.0, 1e-9);
    EXPECT_DOUBLE_EQ(d.totals.hjmz, 50);
    EXPECT_DOUBLE_EQ(d.totals.hjzz, 40);
    ASSERT_EQ(d.header->rowCount(), 1);
    // The factory header shows A's totals, not the stored 5000 and 13.
    EXPECT_DOUBLE_EQ(cell(*d.header, 0, "amount").toDouble(), 339);
    EXPECT_DOUBLE_EQ(cell(*d.header, 0, "hjss").toDouble(), 10);
    // the stored order keeps its own figures: sl is not set to 0 for the line without cartons
    EXPECT_EQ(snapshot(), before);
    EXPECT_DOUBLE_EQ(num("plandetail", "sl", a2), 1440);
    EXPECT_DOUBLE_EQ(num("plandetail", "amount", a2), 99);
    EXPECT_DOUBLE_EQ(num("planlist", "amount", "0000000001"), 5000);
}

TEST_F(OrderSheets, CustomerSheetHoldsEveryLineByManufacturerAndCode) {
    const OrderSheetData d = customerSheetData(c, QStringLiteral("0000000001"));
    // All three lines, ordered by manufacturer and then by code: A-1, A-2, B-1.
    ASSERT_EQ(d.lines->rowCount(), 3);
    EXPECT_EQ(cell(*d.lines, 0, "gsbh").toString(), QStringLiteral("A-1"));
    EXPECT_EQ(cell(*d.lines, 2, "gsbh").toString(), QStringLiteral("B-1"));
    EXPECT_EQ(d.lastLine, b1);
    // the stored figures, dozen factor included
    EXPECT_DOUBLE_EQ(cell(*d.lines, 1, "sl").toDouble(), 1440);
    EXPECT_DOUBLE_EQ(cell(*d.header, 0, "amount").toDouble(), 5000);
}

TEST_F(OrderSheets, TemplateFillsTheMarksAndAnUnknownNameClearsThem) {
    c.exec("insert into mark (intno, mark, rmark, lmark, nmark, rpicpath, npicpath) values "
           "('0000000001', 'ACME', 'ACME\nNEW YORK', 'MADE IN CHINA', 'ITEM NO.', ' pics/r.jpg ', 'pics/n.jpg')");
    // The name is looked up with spaces around it and still finds the ACME row.
    const SheetMarks m = markTemplate(c, QStringLiteral(" ACME "));
    EXPECT_EQ(m.mark, QStringLiteral("ACME"));
    EXPECT_EQ(m.rmark, QStringLiteral("ACME\nNEW YORK"));
    EXPECT_EQ(m.lmark, QStringLiteral("MADE IN CHINA"));
    EXPECT_EQ(m.nmark, QStringLiteral("ITEM NO."));
    EXPECT_EQ(m.rpicpath, QStringLiteral("pics/r.jpg"));
    EXPECT_EQ(m.npicpath, QStringLiteral("pics/n.jpg"));
    // An unknown name stays as the mark, and every other field comes back empty.
    const SheetMarks none = markTemplate(c, QStringLiteral("NOPE"));
    EXPECT_EQ(none.mark, QStringLiteral("NOPE"));
    EXPECT_TRUE(none.rmark.isEmpty() && none.lmark.isEmpty() && none.nmark.isEmpty());
    EXPECT_TRUE(none.rpicpath.isEmpty() && none.npicpath.isEmpty());
}

TEST_F(OrderSheets, PrintStoresMarksIntoTheLineHeaderAndOptions) {
    struct Case {
        bool factory;
        const char *lineRemark;
        const char *remark1;
    } cases[] = {{false, "", "客户备注"}, {true, "客户备注", ""}};
    for (const Case &k : cases) {
        // Both remarks are reset on each pass, so that the second case cannot see what the first
        // one stored.
        c.exec("update plandetail set remark = ''");
        c.exec("update planlist set remark1 = ''");
        SheetStore s;
        s.docNo = QStringLiteral("0000000001");
        s.lineKey = b1;
        s.factory = k.factory;
        // The fields go in the order mark, rmark, lmark, nmark, rpicpath, npicpath, as the checks
        // below read them back; the empty npicpath is stored as empty.
        s.marks = {QStringLiteral("ACME"), QStringLiteral("R"), QStringLiteral("L"), QStringLiteral("N"),
                   QStringLiteral("r.jpg"), QString()};
        s.note = QStringLiteral("客户备注");
        s.outDate = QDate(2026, 5, 6);
        // With toOptions set, config also receives the marks and picture paths.
        s.toOptions = true;
        storeSheet(c, s);
        EXPECT_EQ(text("plandetail", "rmark", b1), QStringLiteral("R"));
        EXPECT_EQ(text("plandetail", "npicpath", b1), QString());
        EXPECT_EQ(text("plandetail", "remark", b1), QString::fromUtf8(k.lineRemark));
        EXPECT_EQ(text("planlist", "remark1", "0000000001"), QString::fromUtf8(k.remark1));
        EXPECT_EQ(val("planlist", "outdate", "0000000001").toDate(), QDate(2026, 5, 6));
        EXPECT_EQ(c.scalar("select lmark from config").toString(), QStringLiteral("L"));
        EXPECT_EQ(c.scalar("select rpicpath from config").toString(), QStringLiteral("r.jpg"));
        // the other lines are not touched
        EXPECT_EQ(text("plandetail", "rmark", a2), QString());
    }
}

TEST(MarkPictures, OnlyBmpAndJpgFilesAreTaken) {
    struct Case {
        const char *path;
        bool ok;
    } cases[] = {{"a.jpg", true}, {"C:/x/A.BMP", true}, {"a.png", false}, {"", false}, {"jpg", false}};
    for (const Case &k : cases)
        EXPECT_EQ(acceptableMarkPicture(QString::fromUtf8(k.path)), k.ok) << k.path;
}

} // namespace
