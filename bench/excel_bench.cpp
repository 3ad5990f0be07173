// Benchmark of the catalogue's Excel export: 10,000 marked samples with every column chosen,
// written to a workbook, measured side by side with the bare read of the same statement.
//
// usage: excel_bench [--samples N] [--repeat N] [--keep FILE]

#include "benchcommon.h"
#include "catalogue/excelexport.h"
#include "data/connection.h"
#include "data/dm.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
// Milliseconds since t0 on the steady clock.
double msSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

using mx::bench::median;

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    // The sample count and the number of rounds both have defaults from tinyOr, which the flags
    // below replace.
    int samples = mx::bench::tinyOr(10000, 200), repeat = mx::bench::tinyOr(5, 1);
    QString keep;
    const QStringList args = app.arguments();
    // Each flag takes the argument after it. The loop stops one short of the end, so a flag in the
    // last place is ignored, and unknown arguments are skipped.
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--samples"))
            samples = args[++i].toInt();
        else if (args[i] == QLatin1String("--repeat"))
            repeat = args[++i].toInt();
        else if (args[i] == QLatin1String("--keep"))
            keep = args[++i];
    }
    QTemporaryDir dir;
    // The database is made in a fresh temporary folder on every run, so the tables start empty.
    qputenv("MARVIX_HOME", dir.path().toLocal8Bit());
    try {
        mx::Tfrdm dm;
        dm.connectDatabase(mx::loadDbSettings(mx::programFolder()));
        mx::Connection &c = dm.ADOCon;
        // The provider and all the samples are written in one transaction and commit together.
        c.runTransaction([&] {
            c.exec(QStringLiteral(
                       "insert into provider (intno, id, name, tel, fax) values ('000001', 'F01', :n, "
                       "'0571-8888', '0571-9999')"),
                   {{QStringLiteral("n"), QStringLiteral("义乌工厂")}});
            // The keys are zero padded: intno to 10 digits, gsbh to 6, and the barcode is "69"
            // followed by 11 digits, so n = 42 gives intno 0000000042 and gsbh 000042. The prices
            // vary with n % 7 and n % 9, szbj is true on every sample, and sptime moves one second
            // per sample.
            for (int n = 1; n <= samples; ++n)
                c.exec(QStringLiteral(
                           "insert into product (intno, gsbh, sphh, spmc, spmc1, pvintno, dj_j, dj, l, w, h, "
                           "sl_s, spnh, spmz, spzz, sptj, barcode, units, spbzxh, splb, szbj, sptime) values "
                           "(:a, :b, :c, :d, :e, '000001', :f, :g, 60, 40, 30, 12, 6, 8.5, 7.5, 0.072, :h, "
                           "'PCS', :i, :j, :k, :t)"),
                       {{QStringLiteral("a"), QStringLiteral("%1").arg(n, 10, 10, QLatin1Char('0'))},
                        {QStringLiteral("b"), QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0'))},
                        {QStringLiteral("c"), QStringLiteral("HH-%1").arg(n)},
                        {QStringLiteral("d"), QStringLiteral("陶瓷杯 %1").arg(n)},
                        {QStringLiteral("e"), QStringLiteral("Ceramic mug %1").arg(n)},
                        {QStringLiteral("f"), 3.2 + n % 7},
                        {QStringLiteral("g"), 5.6 + n % 9},
                        {QStringLiteral("h"), QStringLiteral("69%1").arg(n, 11, 10, QLatin1Char('0'))},
                        {QStringLiteral("i"), QStringLiteral("彩盒")},
                        {QStringLiteral("j"), QStringLiteral("杯")},
                        {QStringLiteral("k"), true},
                        {QStringLiteral("t"), QDateTime(QDate(2024, 1, 1), QTime(0, 0)).addSecs(n)}});
        });
        // Every export column's field is chosen, in the order exportColumns gives.
        QStringList fields;
        for (const mx::ExportColumn &col : mx::exportColumns())
            fields << col.field;
        // The workbook sits under the temporary folder and is written again in every round.
        const QString book = QDir(dir.path()).filePath(QStringLiteral("excel/book1.xlsx"));
        std::vector<double> write, bare;
        int rows = 0;
        for (int i = 0; i < repeat; ++i) {
            auto t0 = Clock::now();
            // A non-empty return is an error message; it is printed and the run ends with code 1.
            const QString err = mx::writeSamplesWorkbook(c, fields, book);
            write.push_back(msSince(t0));
            if (!err.isEmpty()) {
                std::fprintf(stderr, "%s\n", err.toUtf8().constData());
                return 1;
            }
            t0 = Clock::now();
            // The bare side runs exportSql for the same fields with p1 true, turns every value
            // into a string and adds up the lengths.
            QSqlQuery q = c.exec(mx::exportSql(fields), {{QStringLiteral("p1"), true}});
            rows = 0;
            long long sink = 0;
            while (q.next()) {
                ++rows;
                for (int f = 0; f < fields.size(); ++f)
                    sink += q.value(f).toString().size();
            }
            (void)sink;
            bare.push_back(msSince(t0));
        }
        // --keep copies the last workbook out before the temporary folder goes away. The target is
        // removed first because QFile::copy does not overwrite an existing file.
        if (!keep.isEmpty()) {
            QFile::remove(keep);
            QFile::copy(book, keep);
        }
        const double w = median(write), b = median(bare);
        // rows comes from the last bare round.
        std::printf("samples: %d, columns: %lld\n", rows, (long long)fields.size());
        std::printf("  export to .xlsx:          %8.2f ms  (%lld bytes)\n", w,
                    (long long)QFileInfo(book).size());
        // The ratio is 0 when the bare median is 0.
        std::printf("  bare statement, read all: %8.2f ms  ratio %.2f\n", b, b > 0 ? w / b : 0);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
