// Benchmark of the report engine: a list layout over 50,000 rows (about 1,000 A4 pages, a page
// header with "第 n 页 共 m 页", a ruled column header, framed data rows with formatted numbers,
// a page footer with the page's sum, a summary) prepared and written to a PDF file.
// Prints the time of each pass and the peak memory of the process.
//
// usage: report_bench [--rows N] [output.pdf]
// Without an output file the PDF goes to a temporary folder and is removed.

#include "benchcommon.h"
#include "report/export.h"
#include "report/report.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstring>

using namespace mx::report;

namespace {

using Clock = std::chrono::steady_clock;
// Uses the steady clock, so a change of the system time during a pass cannot distort the measured
// seconds.
double secondsSince(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

double peakMiB()
{
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    // ru_maxrss is the process's high-water mark of resident memory, so each reading is the peak
    // so far, never the current use; dividing kilobytes by 1024 gives MiB.
    return ru.ru_maxrss / 1024.0; // kilobytes on Linux
}

// Every object sits at the top of its band (y = 0); only its x, width and height vary,
// left-aligned and unformatted unless the caller says otherwise.
ReportObject text(const QString &name, double x, double w, double h, const QString &t, HAlign align = HAlign::Left,
                  const QString &format = {})
{
    ReportObject o;
    o.name = name;
    o.rect = QRectF(x, 0, w, h);
    o.text = t;
    o.hAlign = align;
    o.format = format;
    return o;
}

// Bands are appended in the order page header, column header, master data, page footer, summary;
// the six column widths add up to 190, the same width as the footer and summary texts, so their
// right-aligned sums end under the last column.
Layout benchLayout()
{
    Layout l;
    l.page.setPaper(QStringLiteral("A4"));
    Band ph;
    ph.name = QStringLiteral("PageHeader1");
    ph.kind = BandKind::PageHeader;
    ph.height = 12;
    ph.objects << text(QStringLiteral("Title"), 0, 120, 8, QStringLiteral("样品库存清单"))
               << text(QStringLiteral("PageNo"), 120, 70, 8, QStringLiteral("第 [PAGE#] 页 共 [TOTALPAGES] 页"), HAlign::Right);
    // Index 0 is the title, appended first just above; the page number keeps the default font.
    ph.objects[0].font.pointSize = 14;
    ph.objects[0].font.bold = true;
    Band ch;
    ch.name = QStringLiteral("ColumnHeader1");
    ch.kind = BandKind::ColumnHeader;
    ch.height = 6;
    const struct {
        const char *caption, *field, *format;
        double width;
        bool number;
    } cols[] = {{"编号", "gsbh", "", 25, false},    {"货号", "sphh", "", 25, false},       {"品名", "spmc", "", 60, false},
                {"数量", "sl", "0", 20, true},       {"单价", "dj", "0.00", 25, true},     {"金额", "amount", "#,##0.00", 35, true}};
    Band md;
    md.name = QStringLiteral("MasterData1");
    md.kind = BandKind::MasterData;
    md.dataset = QStringLiteral("RMDBDataSet1");
    md.height = 5;
    double x = 0;
    // Each column yields a header cell and a data cell at the same x, so header and rows line up;
    // x then advances by that column's width.
    for (const auto &c : cols) {
        ReportObject h = text(QStringLiteral("H_%1").arg(QLatin1String(c.field)), x, c.width, 6, QString::fromUtf8(c.caption),
                              HAlign::Center);
        h.frame.setAll(true);
        ch.objects << h;
        ReportObject d = text(QStringLiteral("D_%1").arg(QLatin1String(c.field)), x, c.width, 5,
                              QStringLiteral("[RMDBDataSet1.\"%1\"]").arg(QLatin1String(c.field)),
                              c.number ? HAlign::Right : HAlign::Left, QString::fromUtf8(c.format));
        // The top edge is left out: a row's top is bordered by the header frame or by the bottom
        // line of the row above.
        d.frame.left = d.frame.right = d.frame.bottom = true;
        md.objects << d;
        x += c.width;
    }
    Band pf;
    pf.name = QStringLiteral("PageFooter1");
    pf.kind = BandKind::PageFooter;
    pf.height = 6;
    pf.objects << text(QStringLiteral("PageSum"), 0, 190, 6, QStringLiteral("本页金额: [SUM(RMDBDataSet1.\"amount\")]"),
                       HAlign::Right, QStringLiteral("#,##0.00"));
    Band sm;
    sm.name = QStringLiteral("Summary1");
    sm.kind = BandKind::Summary;
    sm.height = 8;
    sm.objects << text(QStringLiteral("Total"), 0, 190, 8, QStringLiteral("合计金额: [SUM(RMDBDataSet1.\"amount\")]"),
                       HAlign::Right, QStringLiteral("#,##0.00"));
    l.bands << ph << ch << md << pf << sm;
    return l;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    int rows = mx::bench::tinyOr(50000, 200);
    QString out;
    for (int i = 1; i < argc; ++i) {
        // Any argument other than --rows and its value is taken as the output path; a later one
        // replaces an earlier one.
        if (!std::strcmp(argv[i], "--rows") && i + 1 < argc)
            rows = std::atoi(argv[++i]);
        else
            out = QString::fromLocal8Bit(argv[i]);
    }
    // The temporary folder is removed with its contents when main returns, so the default PDF does
    // not outlast the run; a path given on the command line is not inside it.
    QTemporaryDir tmp;
    if (out.isEmpty())
        out = tmp.filePath(QStringLiteral("report_bench.pdf"));

    const double baseMiB = peakMiB();
    auto t0 = Clock::now();
    auto src = std::make_shared<TableSource>(QStringList{"gsbh", "sphh", "spmc", "sl", "dj", "amount"});
    src->reserve(rows);
    for (int i = 0; i < rows; ++i) {
        // Example: row 100 gives sl = 10 + 10 = 20, dj = 1.25 + 26 * 0.5 = 14.25, amount = 285.
        const double sl = 10 + i % 90, dj = 1.25 + (i % 37) * 0.5;
        // Codes are zero-padded to six digits (G000042); item numbers repeat every 5,000 rows.
        src->addRow({QStringLiteral("G%1").arg(i, 6, 10, QLatin1Char('0')), QStringLiteral("HH-%1").arg(i % 5000),
                     QStringLiteral("毛绒玩具样品%1号").arg(i), sl, dj, sl * dj});
    }
    const double tData = secondsSince(t0);
    const double dataMiB = peakMiB();

    Report report;
    report.setLayout(benchLayout());
    // The name must match the dataset the master band and the field and SUM references in
    // benchLayout use.
    report.data().bind(QStringLiteral("RMDBDataSet1"), src);
    t0 = Clock::now();
    const int pages = report.prepare();
    const double tPrepare = secondsSince(t0);
    const double prepareMiB = peakMiB();

    t0 = Clock::now();
    QString error;
    // On failure the error text is printed and nothing of the figures is reported.
    if (!exportPdf(report, out, &error)) {
        std::fprintf(stderr, "PDF failed: %s\n", qPrintable(error));
        return 1;
    }
    const double tPdf = secondsSince(t0);
    const double endMiB = peakMiB();

    std::printf("rows            %d\n", rows);
    std::printf("pages           %d\n", pages);
    std::printf("data in memory  %.2f s   peak %.1f MiB (process start %.1f MiB)\n", tData, dataMiB, baseMiB);
    std::printf("prepare         %.2f s   peak %.1f MiB\n", tPrepare, prepareMiB);
    std::printf("PDF             %.2f s   peak %.1f MiB   %.1f MiB file\n", tPdf, endMiB,
                QFileInfo(out).size() / 1048576.0);
    // qMax guards the per-page figure against division by zero when prepare yields no pages.
    std::printf("total render    %.2f s   (%.1f ms a page)\n", tPrepare + tPdf, (tPrepare + tPdf) * 1000 / qMax(1, pages));
    for (const QString &w : report.warnings())
        std::printf("warning: %s\n", qPrintable(w));
    return 0;
}
