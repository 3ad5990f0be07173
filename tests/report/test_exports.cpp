/*
 * Exercises the report exporters (XLSX, HTML, JPEG, BMP and PDF) on reports that are already
 * prepared. Most tests build a three-page list through ExportFixture, export it into a temporary
 * folder and inspect what was written. Zip members are read with the external unzip tool, HTML as
 * text, images through QImage, and PDF bytes with regular expressions. The failure test checks
 * that the PDF, XLSX, HTML and JPEG exporters each report an error for a folder that does not
 * exist.
 */
#include "fixture.h"

#include "domestic/rroutdetail.h"
#include "report/export.h"
#include "report/report.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

using namespace mx;
using namespace mx::report;
using namespace mx::test;

namespace {

// A three-page list: 60 rows, a picture in the page header and a barcode in the summary.
struct ExportFixture {
    // Prepared in the constructor, so each test can export it straight away.
    Report report;
    ExportFixture()
    {
        Layout l = listLayout();
        ReportObject box;
        box.name = QStringLiteral("Box");
        box.kind = ObjectKind::Rectangle;
        // A 190 × 4 mm rectangle 7 mm down the first band, which the image test finds as dark
        // pixels.
        box.rect = QRectF(0, 7, 190, 4);
        box.lineWidth = 1;
        l.bands[0].objects << box;
        ReportObject bar;
        bar.name = QStringLiteral("Bar");
        bar.kind = ObjectKind::Barcode;
        bar.barcodeType = BarcodeType::Ean13;
        // The barcode gets a fixed 12-digit text, so it is drawn without reading any row.
        bar.rect = QRectF(130, 0, 50, 10);
        bar.text = QStringLiteral("690123456789");
        l.bands[2].objects << bar;
        report.setLayout(l);
        report.data().bind(QStringLiteral("RMDBDataSet1"), listRows(60));
        // Sixty rows give three pages.
        report.prepare();
    }
};

QByteArray unzipMember(const QString &zip, const QString &member)
{
    // Runs unzip -p, which writes the member to standard output. A 20 s timeout, a nonzero exit or
    // a missing member all give an empty array, which the tests read as absent.
    QProcess p;
    p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), zip, member});
    if (!p.waitForFinished(20000) || p.exitCode() != 0)
        return {};
    return p.readAllStandardOutput();
}

QString readText(const QString &path)
{
    QFile f(path);
    // An unreadable file reads as an empty string.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

TEST(ReportExports, XlsxHoldsTheTextsAsStringsAndTheNumbersAsNumbers)
{
    QTemporaryDir dir;
    ExportFixture f;
    const QString path = dir.filePath(QStringLiteral("list.xlsx"));
    QString error;
    ASSERT_TRUE(exportXlsx(f.report, path, &error)) << error.toStdString();
    // workbook.xml is read only to prove the file is a readable zip.
    const QString types = QString::fromUtf8(unzipMember(path, QStringLiteral("xl/workbook.xml")));
    ASSERT_FALSE(types.isEmpty()) << "not a readable zip";
    const QString sheet = QString::fromUtf8(unzipMember(path, QStringLiteral("xl/worksheets/sheet1.xml")));
    EXPECT_TRUE(sheet.contains(QStringLiteral("<t>样品清单</t>")));
    EXPECT_TRUE(sheet.contains(QStringLiteral("<t>样品59</t>")));
    EXPECT_TRUE(sheet.contains(QStringLiteral("<t>合计: 60,442.50</t>")));
    // the amount of 样品1 is the number 1000.25, not its text
    EXPECT_TRUE(sheet.contains(QRegularExpression(QStringLiteral("<c r=\"B\\d+\"[^>]*><v>1000.25</v></c>"))));
    EXPECT_FALSE(sheet.contains(QStringLiteral("<t>1000.25</t>")));
    // Each of the 60 row names appears exactly once although the rows span three pages, so all
    // pages go into one sheet.
    EXPECT_EQ(sheet.count(QRegularExpression(QStringLiteral("<t>样品\\d+</t>"))), 60);
    // a second sheet is never written
    EXPECT_TRUE(unzipMember(path, QStringLiteral("xl/worksheets/sheet2.xml")).isEmpty());
}

TEST(ReportExports, XlsxJoinsNearEdgesIntoOneColumnButKeepsALinesTextsApart)
{
    // page header: a label and its value 3 mm apart on one line; column header and rows a
    // millimetre or two off the header's edges
    Layout l;
    Band ph = band(QStringLiteral("PageHeader1"), BandKind::PageHeader, 8);
    ph.objects << textObject(QStringLiteral("NoLabel"), 0, 0, 3, 6, QStringLiteral("单号:"))
               << textObject(QStringLiteral("NoValue"), 3, 0, 30, 6, QStringLiteral("A-1"));
    Band ch = band(QStringLiteral("ColumnHeader1"), BandKind::ColumnHeader, 8);
    ch.objects << textObject(QStringLiteral("NameTitle"), 1, 0, 39, 6, QStringLiteral("品名"))
               << textObject(QStringLiteral("AmountTitle"), 40, 0, 30, 6, QStringLiteral("金额"));
    Band md = band(QStringLiteral("MasterData1"), BandKind::MasterData, 8, QStringLiteral("RMDBDataSet1"));
    md.objects << textObject(QStringLiteral("Name"), 0.5, 0, 41, 6, QStringLiteral("[name]"))
               << textObject(QStringLiteral("Amount"), 42, 0, 30, 6, QStringLiteral("[amount]"), QStringLiteral("0.00"));
    l.bands << ph << ch << md;
    Report r;
    r.setLayout(l);
    r.data().bind(QStringLiteral("RMDBDataSet1"), listRows(2));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cols.xlsx"));
    QString error;
    ASSERT_TRUE(exportXlsx(r, path, &error)) << error.toStdString();
    const QString sheet = QString::fromUtf8(unzipMember(path, QStringLiteral("xl/worksheets/sheet1.xml")));
    // Returns the cell reference of the inline string holding the given text, or an empty string
    // if there is none.
    auto cellOf = [&](const QString &text) {
        return QRegularExpression(QStringLiteral("<c r=\"([A-Z]+\\d+)\"[^>]*><is><t>%1</t>").arg(text)).match(sheet).captured(1);
    };
    // The label at 0 mm and its value at 3 mm share a line, so they stay in A and B even though
    // their edges are close.
    EXPECT_EQ(cellOf(QStringLiteral("单号:")), QStringLiteral("A1"));
    EXPECT_EQ(cellOf(QStringLiteral("A-1")), QStringLiteral("B1"));
    // Left edges at 0, 0.5 and 1 mm fall into column A, and 40 and 42 mm into column C. Rows: page
    // header 1, column header 2, data 3 and 4.
    EXPECT_EQ(cellOf(QStringLiteral("品名")), QStringLiteral("A2"));
    EXPECT_EQ(cellOf(QStringLiteral("金额")), QStringLiteral("C2"));
    EXPECT_EQ(cellOf(QStringLiteral("样品1")), QStringLiteral("A4"));
    EXPECT_TRUE(sheet.contains(QRegularExpression(QStringLiteral("<c r=\"C4\"[^>]*><v>1000.25</v></c>"))));
    // Three columns and four rows are used.
    EXPECT_TRUE(sheet.contains(QStringLiteral("<dimension ref=\"A1:C4\"/>")));
}

TEST(ReportExports, XlsxNumberFormatsKeepTheirMeaning)
{
    // a "," anywhere asks for thousands separators and "0." prints no point, as in the options
    const struct {
        const char *layout, *workbook;
    } cases[] = {
        {"0.00", "0.00"},       {"0,.00", "#,##0.00"}, {"0,.", "#,##0"},         {"0.", "0"},
        {"#,##0.00", "#,##0.00"}, {"#.##", "#.##"},    {"00000,.0", "00,000.0"}, {"0,.00;-0,.00", "#,##0.00;-#,##0.00"},
        {"'RMB '0,.00", "\"RMB \"#,##0.00"},
    };
    // Besides grouping and the point, a single-quoted literal becomes double-quoted and each
    // ;-separated section is converted on its own. For example, 00000,.0 keeps five digits as
    // 00,000.0.
    for (const auto &c : cases)
        EXPECT_EQ(workbookNumberFormat(QString::fromUtf8(c.layout)), QString::fromUtf8(c.workbook)) << c.layout;
}

TEST(ReportExports, HtmlPagesAreLinkedInOrder)
{
    QTemporaryDir dir;
    ExportFixture f;
    QString error;
    // Returns the written page files in order; the first keeps the given name.
    const QStringList pages = exportHtml(f.report, dir.filePath(QStringLiteral("list.html")), &error);
    ASSERT_EQ(pages.size(), 3) << error.toStdString();
    EXPECT_EQ(QFileInfo(pages[0]).fileName(), QStringLiteral("list.html"));
    // follow 下一页 from the first page to the last
    auto href = [](const QString &html, const QString &caption) {
        const QRegularExpression re(QStringLiteral("<a href=\"([^\"]+)\">%1</a>").arg(caption));
        return re.match(html).captured(1);
    };
    // Starts on page 1 and follows the next-page link three times, checking the first, last and
    // previous links and the page-number text on each page.
    QString file = QFileInfo(pages[0]).fileName();
    for (int i = 0; i < 3; ++i) {
        const QString html = readText(dir.filePath(file));
        ASSERT_FALSE(html.isEmpty()) << file.toStdString();
        EXPECT_EQ(file, QFileInfo(pages[i]).fileName());
        EXPECT_EQ(href(html, QStringLiteral("第一页")), QFileInfo(pages[0]).fileName());
        EXPECT_EQ(href(html, QStringLiteral("最后页")), QFileInfo(pages[2]).fileName());
        // On page 1 the previous link points at page 1 itself.
        EXPECT_EQ(href(html, QStringLiteral("上一页")), QFileInfo(pages[qMax(0, i - 1)]).fileName());
        EXPECT_TRUE(html.contains(QStringLiteral("第%1页 共3页").arg(i + 1)));
        file = href(html, QStringLiteral("下一页"));
    }
    EXPECT_EQ(file, QFileInfo(pages[2]).fileName()); // the last page points at itself
    // the barcode went out as a JPEG picture beside the pages
    const QString last = readText(pages[2]);
    // The src is relative to the pages' folder, so it is joined to dir before loading.
    const QString img = QRegularExpression(QStringLiteral("<img class=\"p\" src=\"([^\"]+)\"")).match(last).captured(1);
    ASSERT_TRUE(img.endsWith(QStringLiteral(".jpg")));
    EXPECT_FALSE(QImage(dir.filePath(img)).isNull());
}

// Font family, texts and file names are the layout's and the data's: none may end the attribute
// or the element it is written into.
TEST(ReportExports, HtmlEscapesEveryTextItWrites)
{
    QTemporaryDir dir;
    Layout l = listLayout();
    // The family holds quotes, a closing brace, a style end tag and a script element, so unescaped
    // output would show up as a second </style> or a <script>.
    const QString evil = QStringLiteral("x'\";}</style><script>alert(1)</script>");
    for (ReportObject &o : l.bands[0].objects)
        o.font.family = evil;
    l.bands[0].objects[0].text = QStringLiteral("<b>\"&'</b>");
    Report report;
    report.setLayout(l);
    report.data().bind(QStringLiteral("RMDBDataSet1"), listRows(3));
    report.prepare();
    QString error;
    // The file name holds a quote, angle brackets and #, which the links must percent-encode.
    const QStringList pages = exportHtml(report, dir.filePath(QStringLiteral("a\"b<c>#.html")), &error);
    ASSERT_EQ(pages.size(), 1) << error.toStdString();
    const QString html = readText(pages[0]);
    EXPECT_FALSE(html.contains(QStringLiteral("<script"))) << html.toStdString();
    // Only the export's own style block closes.
    EXPECT_EQ(html.count(QStringLiteral("</style>")), 1) << html.toStdString();
    EXPECT_FALSE(html.contains(QStringLiteral("<b>")));
    // Element text is written with entities, while the single quote stays as written.
    EXPECT_TRUE(html.contains(QStringLiteral("&lt;b&gt;&quot;&amp;'&lt;/b&gt;")));
    // every style attribute is closed by its own quote: no quote or angle bracket inside
    const QRegularExpression style(QStringLiteral("style=\"([^\"]*)\""));
    for (auto it = style.globalMatch(html); it.hasNext();) {
        const QString value = it.next().captured(1);
        EXPECT_FALSE(value.contains(QLatin1Char('<')) || value.contains(QLatin1Char('>'))) << value.toStdString();
        // Fails if the family was written inside single quotes with its own quote left raw, which
        // the pattern font-family:'x' would reveal.
        EXPECT_FALSE(value.contains(QLatin1Char('\''))
                     && value.contains(QStringLiteral("font-family:'x'"))) << value.toStdString();
    }
    // the links name the page files so that a browser finds them
    const QRegularExpression href(QStringLiteral("<a href=\"([^\"]+)\">"));
    const QString target = href.match(html).captured(1);
    EXPECT_FALSE(target.contains(QLatin1Char('"')) || target.contains(QLatin1Char('<')));
    // Decoding the percent-encoding must give back the first page's real file name.
    EXPECT_EQ(QUrl::fromPercentEncoding(target.toLatin1()), QFileInfo(pages[0]).fileName());
}

TEST(ReportExports, ImagesHaveThePageSize)
{
    QTemporaryDir dir;
    ExportFixture f;
    QString error;
    const QStringList jpgs = exportJpeg(f.report, dir.filePath(QStringLiteral("list.jpg")), 100, 85, &error);
    ASSERT_EQ(jpgs.size(), 3) << error.toStdString();
    const QStringList bmps = exportBmp(f.report, dir.filePath(QStringLiteral("list.bmp")), 100, &error);
    ASSERT_EQ(bmps.size(), 3) << error.toStdString();
    // Page files are numbered from 1 after an underscore, so page 3 is list_3.bmp.
    EXPECT_EQ(QFileInfo(bmps[2]).fileName(), QStringLiteral("list_3.bmp"));
    // 210 × 297 mm at 100 dpi: 210 / 25.4 × 100 = 826.8 rounds to 827, and 297 / 25.4 × 100 =
    // 1169.3 rounds to 1169 pixels.
    const QSize a4(qRound(210 / 25.4 * 100), qRound(297 / 25.4 * 100));
    for (const QString &file : jpgs + bmps) {
        QImage img(file);
        ASSERT_FALSE(img.isNull()) << file.toStdString();
        EXPECT_EQ(img.size(), a4) << file.toStdString();
    }
    // something is drawn: the rectangle of the page header crosses the page at 17 to 21 mm
    QImage first(jpgs[0]);
    // 17 mm at 100 dpi is row 67; the middle of that row must be darker than mid-grey.
    const int y = qRound(17.0 / 25.4 * 100);
    EXPECT_LT(qGray(first.pixel(first.width() / 2, y)), 128);
}

TEST(ReportExports, PdfHasOnePagePerReportPage)
{
    QTemporaryDir dir;
    // A sales form with 60 lines, whose prepared report spans three pages of Letter landscape.
    auto form = createDomesticForm(DomesticKind::Sales, 0);
    const SalesFixture s = salesFixture(60);
    prepareDomesticForm(*form, DomesticKind::Sales, s.header, s.lines, s.company, QStringLiteral("张三"));
    const QString path = dir.filePath(QStringLiteral("sales.pdf"));
    QString error;
    ASSERT_TRUE(exportPdf(form->Qreport, path, &error)) << error.toStdString();
    QFile pdf(path);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF-"));
    const QString text = QString::fromLatin1(bytes);
    // Counts the page objects; the lookahead leaves out /Pages and any longer name.
    EXPECT_EQ(text.count(QRegularExpression(QStringLiteral("/Type\\s*/Page(?![s\\w])"))), 3);
    // US Letter across: 792 × 612 points
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("/MediaBox\\s*\\[\\s*0\\s+0\\s+792(\\.0+)?\\s+612"))));
}

TEST(ReportExports, AnUnwritablePlaceIsReported)
{
    ExportFixture f;
    // A folder that does not exist, so no file can be created in it.
    const QString nowhere = QStringLiteral("/nonexistent-folder/x");
    QString error;
    EXPECT_FALSE(exportPdf(f.report, nowhere + QStringLiteral(".pdf"), &error));
    EXPECT_FALSE(error.isEmpty());
    error.clear();
    EXPECT_FALSE(exportXlsx(f.report, nowhere + QStringLiteral(".xlsx"), &error));
    EXPECT_FALSE(error.isEmpty());
    error.clear();
    // The exporters that return a list of files give an empty list on failure and still set the
    // error.
    EXPECT_TRUE(exportHtml(f.report, nowhere + QStringLiteral(".html"), &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
    error.clear();
    EXPECT_TRUE(exportJpeg(f.report, nowhere + QStringLiteral(".jpg"), 50, 80, &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
}
