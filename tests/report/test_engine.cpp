/*
 * Checks the report engine end to end. Each test builds a Layout of bands and objects, binds row
 * sources to dataset names, calls prepare and then reads back the placed PageItems page by page. A
 * Report needs its layout and data bound before prepare. pageItems, dumpText and renderPage show
 * only what the last prepare placed. The tests cover pagination, page numbers, sums and counts,
 * groups, master-detail linking, expression and format evaluation, stretching bands, pictures,
 * barcodes, loading layout files, and the shared engine bound to the data module.
 */
#include "fixture.h"
#include "support/testhome.h"

#include "report/barcode.h"
#include "report/engine.h"
#include "report/jpeg.h"
#include "report/report.h"
#include "report/reportfiles.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace mx;
using namespace mx::report;
using namespace mx::test;

namespace {

// Texts of one object on each page ("" when the page has none).
QStringList textsOf(const Report &r, const QString &object)
{
    // Walks every page in order and adds one entry per matching item. A page without the object
    // adds nothing, and an object placed twice on one page adds two entries.
    QStringList out;
    for (int p = 0; p < r.pageCount(); ++p)
        for (const PageItem &it : r.pageItems(p))
            if (it.object == object)
                out << it.text;
    return out;
}

// Gives the 1-based number of each page that carries the object, once per matching item, so a
// header printed on three pages yields 1, 2, 3.
QVector<int> pagesOf(const Report &r, const QString &object)
{
    QVector<int> out;
    for (int p = 0; p < r.pageCount(); ++p)
        for (const PageItem &it : r.pageItems(p))
            if (it.object == object)
                out << p + 1;
    return out;
}

} // namespace

TEST(ReportEngine, TotalPagesIsKnownOnTheFirstPageAndTheHeaderIsOnEveryPage)
{
    Report r;
    r.setLayout(listLayout());
    r.data().bind(QStringLiteral("RMDBDataSet1"), listRows(60)); // 26 rows a page
    // 60 rows at 26 a page need 26 + 26 + 8, so three pages; prepare returns the page count.
    ASSERT_EQ(r.prepare(), 3);
    // Page 1 already shows the total of 3, so the page total is known before the first page is
    // filled.
    EXPECT_EQ(textsOf(r, QStringLiteral("PageNo")),
              QStringList({QStringLiteral("第1页 共3页"), QStringLiteral("第2页 共3页"), QStringLiteral("第3页 共3页")}));
    EXPECT_EQ(pagesOf(r, QStringLiteral("Title")), QVector<int>({1, 2, 3}));
    // The summary prints once, after the last row, so it appears on the last page only.
    EXPECT_EQ(pagesOf(r, QStringLiteral("Total")), QVector<int>({3}));
    EXPECT_EQ(textsOf(r, QStringLiteral("Name")).size(), 60);
    // rows never run into the bottom margin
    for (int p = 0; p < r.pageCount(); ++p)
        for (const PageItem &it : r.pageItems(p))
            EXPECT_LE(it.rect.bottom(), 297 - 10 + 0.01) << it.object.toStdString() << " on page " << p + 1;
}

TEST(ReportEngine, SumsCountsAndFormatStrings)
{
    Report r;
    r.setLayout(listLayout());
    r.data().bind(QStringLiteral("RMDBDataSet1"), listRows(60));
    r.prepare();
    // 60 × 1000 + 0.25 × (0 + … + 59)
    EXPECT_EQ(textsOf(r, QStringLiteral("Total")), QStringList(QStringLiteral("合计: 60,442.50")));
    EXPECT_EQ(textsOf(r, QStringLiteral("Count")), QStringList(QStringLiteral("共60行")));
    // value(1) is the second row, whose amount 1000.25 is printed with the object's own format.
    EXPECT_EQ(textsOf(r, QStringLiteral("Amount")).value(1), QStringLiteral("1000.25"));
}

TEST(ReportEngine, RunningTotalDownTheDataBand)
{
    Layout l = listLayout();
    // A SUM placed inside the data band accumulates row by row instead of giving the grand total.
    l.bands[1].objects << textObject(QStringLiteral("Running"), 120, 0, 60, 10,
                                     QStringLiteral("[SUM(RMDBDataSet1.\"amount\")]"), QStringLiteral("0.00"));
    Report r;
    r.setLayout(l);
    r.data().bind(QStringLiteral("RMDBDataSet1"), listRows(60));
    ASSERT_EQ(r.prepare(), 3);
    // pages drawn out of order give the same totals
    auto running = [&](int page) {
        QStringList out;
        for (const PageItem &it : r.pageItems(page))
            if (it.object == QLatin1String("Running"))
                out << it.text;
        return out;
    };
    // Page 3 is read before page 1, so any state left behind by reading one page would show in the
    // other's totals.
    const QStringList last = running(2);
    const QStringList first = running(0);
    // Row 0 adds 1000.00 and row 1 adds 1000.25, giving 2000.25.
    EXPECT_EQ(first.value(0), QStringLiteral("1000.00"));
    EXPECT_EQ(first.value(1), QStringLiteral("2000.25"));
    // The last running value on the last page equals the grand total 60442.50.
    EXPECT_EQ(last.value(last.size() - 1), QStringLiteral("60442.50"));
    // Reading page 3 a second time must give the same list, so reading a page leaves its items
    // unchanged.
    EXPECT_EQ(running(2), last);
}

TEST(ReportEngine, NoRowsStillPrintsOnePageWithHeaderAndSummary)
{
    Report r;
    r.setLayout(listLayout());
    r.data().bind(QStringLiteral("RMDBDataSet1"), listRows(0));
    // Even with zero rows, prepare yields one page, and a sum over no rows formats as 0.00.
    ASSERT_EQ(r.prepare(), 1);
    EXPECT_EQ(textsOf(r, QStringLiteral("PageNo")), QStringList(QStringLiteral("第1页 共1页")));
    EXPECT_EQ(textsOf(r, QStringLiteral("Total")), QStringList(QStringLiteral("合计: 0.00")));
    EXPECT_TRUE(textsOf(r, QStringLiteral("Name")).isEmpty());
}

TEST(ReportEngine, PagesOfAnOlderLayoutAreNotDrawnWithAChangedOne)
{
    Report r;
    r.setLayout(listLayout());
    r.data().bind(QStringLiteral("RMDBDataSet1"), listRows(5));
    ASSERT_EQ(r.prepare(), 1);
    r.layout().bands[1].objects.removeLast(); // a designer's edit before the next prepare
    // Editing the layout through the non-const layout() drops the prepared pages, so page 0 reads
    // empty instead of mixing old items with the new layout.
    EXPECT_TRUE(r.pageItems(0).isEmpty());
    r.prepare();
    // The next prepare uses the edited layout: names still print for all 5 rows, while the removed
    // last object, Amount, is gone.
    EXPECT_EQ(textsOf(r, QStringLiteral("Name")).size(), 5);
    EXPECT_TRUE(textsOf(r, QStringLiteral("Amount")).isEmpty());
}

TEST(ReportEngine, AnUnboundDatasetPrintsNoRowsAndIsReported)
{
    Report r;
    r.setLayout(listLayout());
    // No source is bound for the data band, yet prepare still gives one page and records a warning
    // that names the dataset.
    ASSERT_EQ(r.prepare(), 1);
    EXPECT_TRUE(textsOf(r, QStringLiteral("Name")).isEmpty());
    EXPECT_TRUE(r.warnings().join(QLatin1Char('\n')).contains(QStringLiteral("RMDBDataSet1")));
}

TEST(ReportEngine, GroupFooterPerGroupWithItsOwnSum)
{
    Layout l = listLayout();
    // The condition is evaluated for each row; a change in its value starts a new group, with its
    // own header and its own footer.
    Band gh = band(QStringLiteral("GroupHeader1"), BandKind::GroupHeader, 8);
    gh.condition = QStringLiteral("[RMDBDataSet1.\"grp\"]");
    gh.objects << textObject(QStringLiteral("GroupName"), 0, 0, 60, 8, QStringLiteral("组 [RMDBDataSet1.\"grp\"]"));
    Band gf = band(QStringLiteral("GroupFooter1"), BandKind::GroupFooter, 8);
    gf.objects << textObject(QStringLiteral("GroupSum"), 0, 0, 120, 8,
                             QStringLiteral("[RMDBDataSet1.\"grp\"] 小计 [FORMATFLOAT('0.00',SUM(RMDBDataSet1.\"amount\"))] "
                                            "[COUNT()]行"));
    l.bands.insert(1, gh);
    l.bands.append(gf);
    Report r;
    r.setLayout(l);
    r.data().bind(QStringLiteral("RMDBDataSet1"), listRows(35)); // groups of 10, 10, 10, 5
    r.prepare();
    // GroupName prints once at the head of each group, so four groups give four entries.
    EXPECT_EQ(textsOf(r, QStringLiteral("GroupName")),
              QStringList({QStringLiteral("组 G0"), QStringLiteral("组 G1"), QStringLiteral("组 G2"), QStringLiteral("组 G3")}));
    // G0: 10 × 1000 + 0.25 × (0 + … + 9); G3: 5 × 1000 + 0.25 × (30 + … + 34)
    EXPECT_EQ(textsOf(r, QStringLiteral("GroupSum")),
              QStringList({QStringLiteral("G0 小计 10011.25 10行"), QStringLiteral("G1 小计 10036.25 10行"),
                           QStringLiteral("G2 小计 10061.25 10行"), QStringLiteral("G3 小计 5040.00 5行")}));
    // each footer follows the last row of its group
    const QString dump = r.dumpText();
    // In the dump, row 9, the last of G0, precedes G0's footer, and row 10, the first of G1,
    // follows it. The trailing newline makes each search match a whole text. Worked for G1: 10000
    // + 0.25 × (10 + … + 19) = 10000 + 36.25.
    EXPECT_LT(dump.indexOf(QStringLiteral("样品9\n")), dump.indexOf(QStringLiteral("G0 小计")));
    EXPECT_GT(dump.indexOf(QStringLiteral("样品10\n")), dump.indexOf(QStringLiteral("G0 小计")));
}

TEST(ReportEngine, PageFooterOnEveryPageAtTheBottom)
{
    Layout l = listLayout();
    Band pf = band(QStringLiteral("PageFooter1"), BandKind::PageFooter, 8);
    // COUNT() in a page footer counts only the rows on that page.
    pf.objects << textObject(QStringLiteral("Foot"), 0, 0, 100, 8, QStringLiteral("本页[COUNT()]行"));
    l.bands << pf;
    Report r;
    r.setLayout(l);
    r.data().bind(QStringLiteral("RMDBDataSet1"), listRows(40));
    // 40 rows at 25 a page need two pages.
    ASSERT_EQ(r.prepare(), 2);
    // 277 mm of body less the 12 mm header and 8 mm footer: 25 rows on the first page
    EXPECT_EQ(textsOf(r, QStringLiteral("Foot")), QStringList({QStringLiteral("本页25行"), QStringLiteral("本页15行")}));
    // The footer is pinned to the bottom of the body, 297 - 10 = 287 mm, and is not placed right
    // under the last row.
    for (int p = 0; p < 2; ++p)
        for (const PageItem &it : r.pageItems(p))
            if (it.object == QLatin1String("Foot"))
                EXPECT_NEAR(it.rect.bottom(), 287, 0.01);
}

TEST(ReportEngine, DetailBandPrintsTheLinkedRowsUnderEachMasterRow)
{
    Layout l;
    Band md = band(QStringLiteral("MasterData1"), BandKind::MasterData, 8, QStringLiteral("RMDBDataSet2"));
    md.objects << textObject(QStringLiteral("DocNo"), 0, 0, 50, 8, QStringLiteral("[intno]"));
    Band dd = band(QStringLiteral("DetailData1"), BandKind::DetailData, 6, QStringLiteral("RMDBDataSet1"));
    // Detail rows are the source rows whose mainintno equals the current master row's intno.
    dd.masterField = QStringLiteral("intno");
    dd.detailField = QStringLiteral("mainintno");
    dd.objects << textObject(QStringLiteral("Item"), 10, 0, 50, 6, QStringLiteral("[spmc]"));
    Band sm = band(QStringLiteral("Summary1"), BandKind::Summary, 6);
    // Naming the band as the second argument sums sl over the rows DetailData1 printed: 3 + 2 + 4
    // = 9.
    sm.objects << textObject(QStringLiteral("Lines"), 0, 0, 50, 6, QStringLiteral("[SUM(RMDBDataSet1.\"sl\",'DetailData1')]"));
    l.bands << md << dd << sm;
    auto heads = std::make_shared<TableSource>(QStringList{"intno"});
    heads->addRow({QStringLiteral("A")});
    heads->addRow({QStringLiteral("B")});
    auto lines = std::make_shared<TableSource>(QStringList{"mainintno", "spmc", "sl"});
    // The lines are stored out of master order, so each master must pick its own lines and cannot
    // take them in source order.
    lines->addRow({QStringLiteral("B"), QStringLiteral("b1"), 2.0});
    lines->addRow({QStringLiteral("A"), QStringLiteral("a1"), 3.0});
    lines->addRow({QStringLiteral("B"), QStringLiteral("b2"), 4.0});
    Report r;
    r.setLayout(l);
    r.data().bind(QStringLiteral("RMDBDataSet2"), heads);
    r.data().bind(QStringLiteral("RMDBDataSet1"), lines);
    r.prepare();
    QStringList order;
    for (const PageItem &it : r.pageItems(0))
        order << it.text;
    // Expected: master A, its single line, master B, then b1 and b2 in their source order, then
    // the summary 9.
    EXPECT_EQ(order, QStringList({QStringLiteral("A"), QStringLiteral("a1"), QStringLiteral("B"), QStringLiteral("b1"),
                                  QStringLiteral("b2"), QStringLiteral("9")}));
}

TEST(ReportEngine, ExpressionsInTexts)
{
    // With qty 12: 12 > 10 gives many, 12 × 2 + 1 gives 25, and division by zero yields 0 instead
    // of an error. COPY counts from 1 on the untrimmed name, so position 3 of "  Bear " is B, and
    // two characters give Be.
    struct Case {
        const char *text;
        const char *format;
        const char *expected;
    } cases[] = {
        {"[IIF(RMDBDataSet2.\"qty\" > 10, 'many', 'few')]", "", "many"},
        {"[RMDBDataSet2.\"qty\" * 2 + 1]", "", "25"},
        {"[RMDBDataSet2.\"qty\" / 0]", "", "0"},
        {"[TRIM(RMDBDataSet2.\"name\") + '-' + UPPERCASE('ab')]", "", "Bear-AB"},
        {"[COPY(RMDBDataSet2.\"name\", 3, 2)]", "", "Be"},
        {"[RMDBDataSet2.\"price\"]", "0.00", "3.50"},
        {"[RMDBDataSet2.\"price\"]", "#.##", "3.5"},
        {"[RMDBDataSet2.\"zero\"]", "#.##", ""},
        {"[RMDBDataSet2.\"big\"]", "#,##0.00", "1,234,567.89"},
        {"[FORMATDATETIME('yyyy-mm-dd', RMDBDataSet2.\"day\")]", "", "2024-02-29"},
        {"[RMDBDataSet2.\"day\"]", "yyyy年mm月dd日", "2024年02月29日"},
        {"[rmxm]", "", "张三"},
        {"[RMDBDataSet2.\"nofield\"]", "", ""},
        {"[1 +]", "", "[1 +]"}, // a malformed expression prints as written
        {"no brackets", "", "no brackets"},
    };
    auto src = std::make_shared<TableSource>(QStringList{"qty", "name", "price", "zero", "big", "day"});
    src->addRow({12.0, QStringLiteral("  Bear "), 3.5, 0.0, 1234567.891, QDateTime(QDate(2024, 2, 29), QTime(0, 0))});
    // Format 0.00 pads 3.5 to 3.50. #.## drops the trailing zero and prints nothing at all for 0.
    // #,##0.00 rounds 1234567.891 to 1,234,567.89.
    for (const Case &c : cases) {
        Layout l;
        Band t = band(QStringLiteral("ReportTitle1"), BandKind::ReportTitle, 10);
        // Each case gets a fresh report whose only band is a report title, so the object prints
        // once with the single source row current.
        t.objects << textObject(QStringLiteral("T"), 0, 0, 150, 10, QString::fromUtf8(c.text), QString::fromUtf8(c.format));
        l.bands << t;
        Report r;
        r.setLayout(l);
        r.data().bind(QStringLiteral("RMDBDataSet2"), src);
        // A report variable is reached by its bare name. An unknown field prints empty, and a
        // malformed expression keeps its brackets.
        r.setVariable(QStringLiteral("rmxm"), QStringLiteral("张三"));
        r.prepare();
        EXPECT_EQ(textsOf(r, QStringLiteral("T")).value(0), QString::fromUtf8(c.expected)) << c.text;
    }
}

TEST(ReportEngine, StretchingBandGrowsWithItsWrappedText)
{
    Layout l;
    Band md = band(QStringLiteral("MasterData1"), BandKind::MasterData, 6, QStringLiteral("RMDBDataSet1"));
    // The band and its object both stretch: the object grows to fit its wrapped text, and the band
    // grows with it, pushing later rows down.
    md.stretch = true;
    ReportObject note = textObject(QStringLiteral("Note"), 0, 0, 30, 6, QStringLiteral("[name]"));
    note.wordWrap = true;
    note.stretch = true;
    note.frame.setAll(true);
    md.objects << note;
    l.bands << md;
    auto src = std::make_shared<TableSource>(QStringList{"name"});
    src->addRow({QStringLiteral("短")});
    src->addRow({QStringLiteral("一段很长的附加说明文字需要折成好几行才能放得下")});
    src->addRow({QStringLiteral("末行")});
    Report r;
    r.setLayout(l);
    r.data().bind(QStringLiteral("RMDBDataSet1"), src);
    r.prepare();
    const QVector<PageItem> items = r.pageItems(0);
    // One item per row. The short text keeps the 6 mm design height, while the long text, wrapped
    // into a 30 mm wide box, grows past 10 mm.
    ASSERT_EQ(items.size(), 3);
    EXPECT_NEAR(items[0].rect.height(), 6, 0.01);
    EXPECT_GT(items[1].rect.height(), 10);
    EXPECT_NEAR(items[2].rect.top(), items[1].rect.bottom(), 0.01); // the next row starts under it
}

TEST(ReportEngine, MissingOrMalformedLayoutFileIsReportedAndChangesNothing)
{
    TestHome home;
    Report r;
    r.setLayout(listLayout());
    r.setFileName(QStringLiteral("keep.rmf"));
    // Copied so the test can show that failed loads leave the report's layout and file name as
    // they were.
    const Layout before = r.layout();
    QString error;
    EXPECT_FALSE(r.loadFromFile(home.folder() + QStringLiteral("/report/none.rmf"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("不存在"))) << error.toStdString();

    const QString bad = home.folder() + QStringLiteral("/bad.rmf");
    // Four bad contents: broken JSON, a different format name, an unsupported version and an
    // unknown band kind; each must fail with a message.
    for (const QByteArray &content : {QByteArray("{not json"), QByteArray("{\"format\":\"other\",\"version\":1}"),
                                      QByteArray("{\"format\":\"marvix-report\",\"version\":99,\"bands\":[]}"),
                                      QByteArray("{\"format\":\"marvix-report\",\"version\":1,\"bands\":[{\"kind\":\"Nope\"}]}")}) {
        // The same file is reused for every case; opening WriteOnly truncates it first.
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        // Cleared so that each failing case must fill in its own message.
        error.clear();
        EXPECT_FALSE(r.loadFromFile(bad, &error)) << content.constData();
        EXPECT_FALSE(error.isEmpty());
    }
    EXPECT_EQ(r.layout(), before);
    EXPECT_EQ(r.fileName(), QStringLiteral("keep.rmf"));

    // the shared engine keeps what it held as well
    RMReport1().setLayout(before);
    // A failed load through the shared RMReport1 must leave the layout that engine held.
    EXPECT_FALSE(loadReportFile(home.folder() + QStringLiteral("/report/plandetail")));
    EXPECT_EQ(RMReport1().layout(), before);
}

TEST(ReportEngine, LayoutFileRoundTrip)
{
    TestHome home;
    Layout l = listLayout();
    l.page.setPaper(QStringLiteral("Letter"));
    l.page.landscape = true;
    l.title = QStringLiteral("清单");
    ReportObject pic;
    pic.name = QStringLiteral("Pic");
    pic.kind = ObjectKind::Picture;
    pic.rect = QRectF(1, 2, 30, 20);
    pic.pictureSource = PictureSource::PathExpression;
    pic.picture = QStringLiteral("picture/[gsbh].jpg");
    pic.pictureScale = PictureScale::Stretch;
    ReportObject bar;
    bar.name = QStringLiteral("Bar");
    bar.kind = ObjectKind::Barcode;
    bar.rect = QRectF(40, 2, 40, 15);
    bar.barcodeType = BarcodeType::Ean13;
    bar.text = QStringLiteral("[barcode]");
    l.bands[1].objects << pic << bar;
    // objects[0] is the band's first object, given a frame and a bold font so these also pass
    // through save and load.
    l.bands[1].objects[0].frame.setAll(true);
    l.bands[1].objects[0].font.bold = true;
    const QString path = home.folder() + QStringLiteral("/x.rmf");
    ASSERT_TRUE(l.save(path));
    Layout back;
    QString error;
    ASSERT_TRUE(Layout::load(path, &back, &error)) << error.toStdString();
    // The loaded layout must equal the saved one field by field, including paper, orientation,
    // title, picture and barcode settings.
    EXPECT_EQ(back, l);
}

TEST(ReportEngine, PictureFromAPathExpressionIsDrawn)
{
    TestHome home;
    QDir(home.folder()).mkpath(QStringLiteral("picture/02"));
    QImage red(40, 30, QImage::Format_RGB32);
    red.fill(Qt::red);
    // A 40 × 30 red JPEG under picture/02 in the home folder, which only the first row's fields
    // point at.
    ASSERT_TRUE(writeJpeg(home.folder() + QStringLiteral("/picture/02/A-100.jpg"), red));

    Layout l;
    l.page.margins = QMarginsF(10, 10, 10, 10);
    Band md = band(QStringLiteral("MasterData1"), BandKind::MasterData, 30, QStringLiteral("RMDBDataSet1"));
    ReportObject pic;
    pic.name = QStringLiteral("Pic");
    pic.kind = ObjectKind::Picture;
    pic.rect = QRectF(0, 0, 40, 30);
    pic.pictureSource = PictureSource::PathExpression;
    pic.pictureScale = PictureScale::Stretch;
    // Backslashes act as separators, and each bracketed field is filled from the row, so row one
    // names picture/02/A-100.jpg.
    pic.picture = QStringLiteral("picture\\[splbh]\\[gsbh].jpg");
    md.objects << pic;
    l.bands << md;
    auto src = std::make_shared<TableSource>(QStringList{"splbh", "gsbh"});
    src->addRow({QStringLiteral("02"), QStringLiteral("A-100")});
    src->addRow({QStringLiteral("02"), QStringLiteral("NONE")});
    // This row's fields make the path climb with .. segments.
    src->addRow({QStringLiteral(".."), QStringLiteral("../../etc/passwd")});
    Report r;
    r.setLayout(l);
    r.data().bind(QStringLiteral("RMDBDataSet1"), src);
    r.prepare();
    const QVector<PageItem> items = r.pageItems(0);
    ASSERT_EQ(items.size(), 3);
    EXPECT_FALSE(items[0].image.isNull());
    // A path with no file behind it still gives an item, with a null image and no error.
    EXPECT_TRUE(items[1].image.isNull());
    EXPECT_TRUE(items[2].image.isNull()); // a path out of the program folder is refused

    const QImage page = r.renderPage(0, 25.4); // 1 pixel per mm
    // With the 10 mm margin, (30, 25) is the middle of the first row's 40 × 30 picture; JPEG
    // compression keeps it near red but not exact.
    const QColor c = page.pixelColor(10 + 20, 10 + 15);
    EXPECT_GT(c.red(), 200);
    EXPECT_LT(c.green(), 60);
    // (30, 55) is the middle of the second row, 30 mm lower, where no picture was found.
    EXPECT_EQ(page.pixelColor(10 + 20, 10 + 45), QColor(Qt::white)); // the missing picture leaves paper
}

TEST(ReportEngine, PictureFromABlobField)
{
    QImage blue(20, 20, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    Layout l;
    Band md = band(QStringLiteral("MasterData1"), BandKind::MasterData, 20, QStringLiteral("RMDBDataSet3"));
    ReportObject pic;
    pic.name = QStringLiteral("Logo");
    pic.kind = ObjectKind::Picture;
    pic.rect = QRectF(0, 0, 20, 20);
    pic.pictureSource = PictureSource::BlobField;
    // For a blob field the picture names the dataset field that holds encoded image bytes, not a
    // path.
    pic.picture = QStringLiteral("RMDBDataSet3.\"logo\"");
    md.objects << pic;
    l.bands << md;
    auto src = std::make_shared<TableSource>(QStringList{"logo"});
    src->addRow({encodeJpeg(blue)});
    // Bytes that do not decode as an image leave a null image, but the row still yields an item.
    src->addRow({QByteArray("not a picture")});
    Report r;
    r.setLayout(l);
    r.data().bind(QStringLiteral("RMDBDataSet3"), src);
    r.prepare();
    const QVector<PageItem> items = r.pageItems(0);
    ASSERT_EQ(items.size(), 2);
    ASSERT_FALSE(items[0].image.isNull());
    // (10, 10) is the middle of the 20 × 20 blue source.
    EXPECT_GT(items[0].image.pixelColor(10, 10).blue(), 200);
    EXPECT_TRUE(items[1].image.isNull());
}

TEST(ReportEngine, Ean13EncodesItsCheckDigit)
{
    // Weights 1 and 3 alternate from the left. For 400638133393: 4+0+3+1+3+9 = 20 and 3 ×
    // (0+6+8+3+3+3) = 69, total 89, so the check digit is 10 - 9 = 1.
    EXPECT_EQ(ean13CheckDigit(QStringLiteral("400638133393")), 1);
    // For 690123456789: 26 + 3 × 34 = 128, so the check digit is 2. Input that is not 12 digits
    // gives -1.
    EXPECT_EQ(ean13CheckDigit(QStringLiteral("690123456789")), 2);
    EXPECT_EQ(ean13CheckDigit(QStringLiteral("12345")), -1);
    QString digits, error;
    // Appends the check digit and returns the bit pattern: 3 start guard + 6 × 7 + 5 centre guard
    // + 6 × 7 + 3 end guard = 95 modules.
    const QString m = ean13Modules(QStringLiteral("400638133393"), &digits);
    EXPECT_EQ(digits, QStringLiteral("4006381333931"));
    ASSERT_EQ(m.size(), 95);
    EXPECT_TRUE(m.startsWith(QStringLiteral("101")));
    // The centre guard starts after 3 + 6 × 7 = 45 modules.
    EXPECT_EQ(m.mid(45, 5), QStringLiteral("01010"));
    // the last symbol is the check digit 1 in the right-hand set
    EXPECT_EQ(m.mid(85, 7), QStringLiteral("1100110"));
    // Thirteen digits with the correct check digit give the same pattern; a wrong check digit
    // gives an empty result and an error message.
    EXPECT_EQ(ean13Modules(QStringLiteral("4006381333931")), m);
    EXPECT_TRUE(ean13Modules(QStringLiteral("4006381333932"), nullptr, &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());

    // drawn on a page with its 13 digits under the bars
    Layout l;
    Band t = band(QStringLiteral("ReportTitle1"), BandKind::ReportTitle, 30);
    ReportObject bar;
    bar.name = QStringLiteral("Bar");
    bar.kind = ObjectKind::Barcode;
    bar.barcodeType = BarcodeType::Ean13;
    bar.rect = QRectF(0, 0, 60, 25);
    bar.text = QStringLiteral("[RMDBDataSet1.\"barcode\"]");
    t.objects << bar;
    l.bands << t;
    auto src = std::make_shared<TableSource>(QStringList{"barcode"});
    src->addRow({QStringLiteral("690123456789")});
    Report r;
    r.setLayout(l);
    r.data().bind(QStringLiteral("RMDBDataSet1"), src);
    r.prepare();
    // dumpText writes one tab-separated line per item (page, band, object, text), here the barcode
    // digits with the check digit 2 appended.
    EXPECT_EQ(r.dumpText(), QStringLiteral("1\tReportTitle1\tBar\t6901234567892\n"));
    EXPECT_EQ(r.pageItems(0).value(0).modules.size(), 95);
}

TEST(ReportEngine, Code128)
{
    const QString m = code128Modules(QStringLiteral("AB-12"));
    EXPECT_TRUE(m.startsWith(QStringLiteral("11010010000"))); // start B
    EXPECT_TRUE(m.endsWith(QStringLiteral("1100011101011")));  // stop
    // Start, one symbol for each of the five characters, one check symbol and the 13-module stop:
    // 11 × 7 + 13 = 90.
    EXPECT_EQ(m.size(), 11 * (1 + 5 + 1) + 13);
    EXPECT_TRUE(code128Modules(QStringLiteral("123456")).startsWith(QStringLiteral("11010011100"))); // start C
    QString error;
    // Characters outside the code sets give an empty pattern and an error.
    EXPECT_TRUE(code128Modules(QStringLiteral("中文"), &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
}

TEST(ReportEngine, SharedEngineFollowsTheDataModuleUntilPointedElsewhere)
{
    TestHome home;
    // The shared RMReport1 starts out bound to datasets of the data module that TestHome provides.
    Tfrdm &dm = home.dm();
    const DataSource *first = RMReport1().data().source(QStringLiteral("RMDBDataSet1"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(static_cast<const DatasetSource *>(first)->dataset(), dm.AQoutwdetail);
    // The lower-case name still finds a source, here bound to dm.ATcompany.
    EXPECT_EQ(static_cast<const DatasetSource *>(RMReport1().data().source(QStringLiteral("rmdbdataset3")))->dataset(),
              dm.ATcompany);
    // Rebinds RMDBDataSet1 to another dataset. Later lookups, both on the shared engine and
    // through currentReportDatasets, return the new one.
    pointReportDataset(1, dm.AQbjdetail);
    EXPECT_EQ(static_cast<const DatasetSource *>(RMReport1().data().source(QStringLiteral("RMDBDataSet1")))->dataset(),
              dm.AQbjdetail);
    // the pointing is the one the report-file list and the designer read as well
    EXPECT_EQ(static_cast<const DatasetSource *>(currentReportDatasets().source(QStringLiteral("RMDBDataSet1")))->dataset(),
              dm.AQbjdetail);
    // Undoes this test's binding on the shared dataset list.
    reportDatasets().unbind(QStringLiteral("RMDBDataSet1"));
}
