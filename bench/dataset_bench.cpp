// Benchmark of the Dataset layer on a generated database:
//   1. open a 100,000-row sample query and walk every field of every row, against the same SELECT
//      stepped with the plain sqlite3 C API, each text made a QString as the Dataset makes it
//      (target: within 1.5x): the first (cold) open of a process, each side in a fresh process of
//      its own, in turns, and the best reopen in this process, both sides in turns on connections
//      already open;
//   2. 10,000 single-row edit/post round trips (target: median under 1 ms);
//   3. open the catalogue join (Aqkcsp) into a DatasetModel and ask every cell's display text.
//
// usage: dataset_bench [--small] [--samples N] [--customers N] [--docs N] [--lines N]
//                      [--edits N] [--repeat N] [folder]
// (--cold raw|dataset: the child run of one cold walk, on the folder's database.)
// Without a folder a temporary program folder is used and removed. With one, its database is
// generated when it holds no samples yet, else reused as it is (the edits change it).

#include "benchcommon.h"
#include "generator.h"

#include "data/datasetmodel.h"
#include "data/dm.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <ctime>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <stdexcept>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// CPU time of this thread: on a busy machine the wall clock also counts the waits for a core
double cpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

double residentMiB() {
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() > 1 ? parts[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

// Keeps the values read alive so nothing is optimised away.
struct Sink {
    quint64 n = 0;
    double d = 0;
    void take(const QVariant &v) {
        switch (v.typeId()) {
        case QMetaType::QString:
            n += static_cast<const QString *>(v.constData())->size();
            break;
        case QMetaType::Double:
            d += *static_cast<const double *>(v.constData());
            break;
        case QMetaType::Bool:
            n += *static_cast<const bool *>(v.constData());
            break;
        default:
            n += v.isNull() ? 1 : 2;
        }
    }
};

// Page faults of this process so far: each page of fresh memory costs one.
long pageFaults() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_minflt + u.ru_majflt;
}

struct WalkResult {
    qint64 rows = 0;
    int fields = 0;
    double open = 0, walk = 0;
    double cpu = 0;
    long faults = 0;
    double total() const { return open + walk; }
};

// Dataset: open, then first/next over every row reading every field by its Field.
WalkResult walkDataset(mx::Dataset &ds, Sink &sink) {
    WalkResult r;
    ds.close();
    const double c0 = cpuSeconds();
    auto t0 = Clock::now();
    ds.open();
    r.open = secondsSince(t0);
    t0 = Clock::now();
    const int n = ds.fieldCount();
    for (ds.first(); !ds.eof(); ds.next()) {
        for (int i = 0; i < n; ++i)
            sink.take(ds.field(i).value());
        ++r.rows;
    }
    r.walk = secondsSince(t0);
    r.cpu = cpuSeconds() - c0;
    r.fields = n;
    return r;
}

// The same walk through the typed getters the windows use (asString, asFloat, ...).
double walkTyped(mx::Dataset &ds, Sink &sink) {
    const auto t0 = Clock::now();
    const int n = ds.fieldCount();
    for (ds.first(); !ds.eof(); ds.next()) {
        for (int i = 0; i < n; ++i) {
            const mx::Field f = ds.field(i);
            if (ds.isNumericField(i))
                sink.d += f.asFloat();
            else if (ds.isBooleanField(i))
                sink.n += f.asBoolean();
            else if (ds.fieldType(i) == QMetaType::QDateTime)
                sink.n += f.isNull();
            else
                sink.n += f.asString().size();
        }
    }
    return secondsSince(t0);
}

// A plain sqlite3 connection to the file, opened and its schema read (by the same count the
// dataset's connection ran) before any timing, as the program's connection is before a list opens.
sqlite3 *openRaw(const QString &path) {
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "sqlite3_open_v2: %s\n", sqlite3_errmsg(db));
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, "select count(*) from product", -1, &st, nullptr) == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW) {
        }
    sqlite3_finalize(st);
    return db;
}

// Plain sqlite3: prepare, step and read each column by its stored type.
WalkResult walkRaw(sqlite3 *db, const QString &sql, Sink &sink) {
    WalkResult r;
    if (!db)
        return r;
    const double c0 = cpuSeconds();
    const auto t0 = Clock::now();
    sqlite3_stmt *st = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(db, text.constData(), -1, &st, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "sqlite3_prepare_v2: %s\n", sqlite3_errmsg(db));
        return r;
    }
    const int n = sqlite3_column_count(st);
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int i = 0; i < n; ++i) {
            switch (sqlite3_column_type(st, i)) {
            case SQLITE_TEXT: {
                // the same conversion the Dataset makes: every text becomes a QString
                const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(st, i));
                const QString s = QString::fromUtf8(t, sqlite3_column_bytes(st, i));
                sink.n += s.size();
                break;
            }
            case SQLITE_FLOAT:
                sink.d += sqlite3_column_double(st, i);
                break;
            case SQLITE_INTEGER:
                sink.n += sqlite3_column_int64(st, i);
                break;
            case SQLITE_BLOB:
                sqlite3_column_blob(st, i);
                sink.n += sqlite3_column_bytes(st, i);
                break;
            default:
                ++sink.n;
            }
        }
        ++r.rows;
    }
    sqlite3_finalize(st);
    r.walk = secondsSince(t0);
    r.cpu = cpuSeconds() - c0;
    r.fields = n;
    return r;
}

WalkResult walkRaw(const QString &path, const QString &sql, Sink &sink) {
    sqlite3 *db = openRaw(path);
    const WalkResult r = walkRaw(db, sql, sink);
    sqlite3_close(db);
    return r;
}

// One cold walk in a fresh process of its own (this program run with --cold raw|dataset): the
// code, the allocator and both engines' caches as they are at the program's first open, the
// same for either side, and neither side reading pages the other has just read.
struct ColdRun {
    bool ok = false;
    WalkResult r;
};
ColdRun coldChild(const QString &side, const QString &folder) {
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--cold"), side, folder});
    ColdRun c;
    if (!p.waitForFinished(-1) || p.exitCode() != 0)
        return c;
    for (const QByteArray &line : p.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> f = line.split(' ');
        if (f.size() == 7 && f[0] == "cold") {
            c.r.open = f[1].toDouble();
            c.r.walk = f[2].toDouble();
            c.r.cpu = f[3].toDouble();
            c.r.rows = f[4].toLongLong();
            c.r.fields = f[5].toInt();
            c.r.faults = f[6].toLong();
            c.ok = true;
        }
    }
    return c;
}

using mx::bench::percentile;

int usage() {
    std::fprintf(stderr,
                 "usage: dataset_bench [--small] [--samples N] [--customers N] [--docs N] [--lines N]\n"
                 "                     [--edits N] [--repeat N] [folder]\n");
    return 2;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    mx::bench::Scale scale = mx::bench::Scale::forRun(false);
    int edits = mx::bench::tinyOr(10000, 50), repeat = mx::bench::tinyOr(3, 1);
    QString folder, coldSide;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString a = args[i];
        auto number = [&](int &out) {
            bool ok = false;
            if (i + 1 < args.size())
                out = args[++i].toInt(&ok);
            return ok;
        };
        if (a == QLatin1String("--small")) {
            scale = mx::bench::Scale::small();
            edits = 2000;
        } else if (a == QLatin1String("--samples")) {
            if (!number(scale.samples))
                return usage();
        } else if (a == QLatin1String("--customers")) {
            if (!number(scale.customers))
                return usage();
        } else if (a == QLatin1String("--docs")) {
            if (!number(scale.domesticDocs))
                return usage();
        } else if (a == QLatin1String("--lines")) {
            if (!number(scale.domesticLines))
                return usage();
        } else if (a == QLatin1String("--edits")) {
            if (!number(edits))
                return usage();
        } else if (a == QLatin1String("--repeat")) {
            if (!number(repeat) || repeat < 1)
                return usage();
        } else if (a == QLatin1String("--cold") && i + 1 < args.size()) {
            coldSide = args[++i]; // the child run of one cold walk
        } else if (a.startsWith(QLatin1String("--")) || !folder.isEmpty()) {
            return usage();
        } else {
            folder = a;
        }
    }

    QTemporaryDir temp;
    if (folder.isEmpty()) {
        if (!temp.isValid()) {
            std::fprintf(stderr, "no temporary folder\n");
            return 1;
        }
        folder = temp.path();
    }
    QDir().mkpath(folder);
    qputenv("MARVIX_HOME", QDir(folder).absolutePath().toLocal8Bit());

    try {
        mx::Tfrdm dm;
        const mx::DbSettings settings = mx::loadDbSettings(mx::programFolder());
        dm.connectDatabase(settings);
        mx::Connection &conn = dm.ADOCon;
        if (!coldSide.isEmpty()) {
            // the same start as the parent's run up to the walk, then one walk and its figures
            if (conn.scalar(QStringLiteral("select count(*) from product")).toLongLong() == 0)
                throw std::runtime_error("no samples to walk");
            Sink sink;
            WalkResult r;
            const long faults = pageFaults();
            if (coldSide == QLatin1String("raw")) {
                if (settings.isPostgres())
                    throw std::runtime_error("the bare walk is of sqlite3 only");
                sqlite3 *db = openRaw(settings.path);
                r = walkRaw(db, dm.AQproduct->sql(), sink);
                sqlite3_close(db);
            } else {
                r = walkDataset(*dm.AQproduct, sink);
            }
            std::printf("cold %.6f %.6f %.6f %lld %d %ld\n", r.open, r.walk, r.cpu, static_cast<long long>(r.rows),
                        r.fields, pageFaults() - faults);
            std::fprintf(stderr, "%s", sink.n == 42 ? " " : ""); // keeps the sink's values used
            return r.rows > 0 ? 0 : 1;
        }
        std::printf("database: %s\n", settings.isPostgres() ? qPrintable(QStringLiteral("postgres ") + settings.database)
                                                            : qPrintable(settings.path));

        if (conn.scalar(QStringLiteral("select count(*) from product")).toLongLong() == 0) {
            std::printf("generating: %d samples, %d customers, %d domestic documents with %d lines ...\n",
                        scale.samples, scale.customers, scale.domesticDocs, scale.domesticLines);
            std::fflush(stdout);
            mx::bench::generate(conn, scale).print(stdout);
        } else {
            std::printf("reusing the samples and documents already there\n");
        }
        if (!settings.isPostgres())
            conn.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));

        Sink sink;
        mx::Dataset &products = *dm.AQproduct;
        const QString productSql = products.sql();

        // 1. walk: the first open of a process (cold), each side in a fresh process of its own in
        // turns, apart from the best of the reopens in this one
        std::printf("\n1. open \"%s\" and walk every field of every row (cold, each side in a fresh process, "
                    "%d turns; then warm, best of %d)\n",
                    qPrintable(productSql), repeat, repeat);
        const bool sqlite = !settings.isPostgres();
        products.close();
        std::vector<double> coldRatios, coldCpuRatios;
        double bestColdDs = 1e9, bestColdRaw = 1e9;
        for (int r = 0; r < repeat; ++r) {
            // the side that goes first alternates, so neither gains from the other's reading
            ColdRun ds, raw;
            if (r % 2 == 0 || !sqlite) {
                ds = coldChild(QStringLiteral("dataset"), folder);
                if (sqlite)
                    raw = coldChild(QStringLiteral("raw"), folder);
            } else {
                raw = coldChild(QStringLiteral("raw"), folder);
                ds = coldChild(QStringLiteral("dataset"), folder);
            }
            if (!ds.ok || (sqlite && !raw.ok)) {
                std::fprintf(stderr, "a cold run failed\n");
                return 1;
            }
            std::printf("   cold %d: Dataset open %.3f s + walk %.3f s = %.3f s (CPU %.3f s, %ld page faults)", r + 1,
                        ds.r.open, ds.r.walk, ds.r.total(), ds.r.cpu, ds.r.faults);
            bestColdDs = std::min(bestColdDs, ds.r.total());
            if (sqlite) {
                bestColdRaw = std::min(bestColdRaw, raw.r.total());
                coldRatios.push_back(ds.r.total() / raw.r.total());
                coldCpuRatios.push_back(ds.r.cpu / raw.r.cpu);
                std::printf("; sqlite3 C API %.3f s (CPU %.3f s, %ld page faults): ratio %.2f, CPU ratio %.2f",
                            raw.r.total(), raw.r.cpu, raw.r.faults, coldRatios.back(), coldCpuRatios.back());
            }
            std::printf("\n");
            std::fflush(stdout);
        }
        if (sqlite)
            std::printf("   cold ratio Dataset / sqlite3, median of %d turns: %.2f, CPU %.2f; best against best: "
                        "%.3f s / %.3f s = %.2f (target <= 1.5)\n",
                        repeat, mx::bench::median(coldRatios), mx::bench::median(coldCpuRatios), bestColdDs,
                        bestColdRaw, bestColdDs / bestColdRaw);
        const double memBefore = residentMiB();
        walkDataset(products, sink);
        // the rows held: what a dataset of every sample costs in memory
        std::printf("   memory of the %d rows held: +%.1f MiB\n", products.recordCount(), residentMiB() - memBefore);
        products.close();
        sqlite3 *rawDb = sqlite ? openRaw(settings.path) : nullptr;
        WalkResult bestDs, bestRaw;
        bestDs.open = bestDs.walk = bestRaw.walk = 1e9;
        double bestDsCpu = 1e9, bestRawCpu = 1e9;
        for (int r = 0; r < repeat; ++r) {
            auto dataset = [&] {
                const WalkResult d = walkDataset(products, sink);
                if (d.total() < bestDs.total())
                    bestDs = d;
                bestDsCpu = std::min(bestDsCpu, d.cpu);
            };
            auto bare = [&] {
                if (!sqlite)
                    return;
                const WalkResult w = walkRaw(rawDb, productSql, sink);
                if (w.total() < bestRaw.total())
                    bestRaw = w;
                bestRawCpu = std::min(bestRawCpu, w.cpu);
            };
            // in turns, as the cold runs
            if (r % 2 == 0) {
                dataset();
                bare();
            } else {
                bare();
                dataset();
            }
        }
        sqlite3_close(rawDb);
        const double typed = walkTyped(products, sink);
        std::printf("   warm: Dataset %8lld rows x %d fields  open %.3f s + walk %.3f s = %.3f s\n",
                    static_cast<long long>(bestDs.rows), bestDs.fields, bestDs.open, bestDs.walk, bestDs.total());
        std::printf("   (typed getters asString/asFloat/... walk: %.3f s)\n", typed);
        if (sqlite) {
            std::printf("   sqlite3 C API %7lld rows x %d fields  %.3f s (texts made QStrings)\n",
                        static_cast<long long>(bestRaw.rows), bestRaw.fields, bestRaw.total());
            std::printf("   warm ratio Dataset / sqlite3: %.2f (target <= 1.5)\n", bestDs.total() / bestRaw.total());
            std::printf("   CPU time: Dataset %.3f s, sqlite3 %.3f s: ratio %.2f\n", bestDsCpu, bestRawCpu,
                        bestDsCpu / bestRawCpu);
        }

        // 2. edit/post round trips on the open sample dataset
        std::printf("\n2. %d single-row edit/post round trips on %s\n", edits, qPrintable(products.name()));
        std::vector<double> ms;
        ms.reserve(edits);
        std::mt19937 rng(7);
        const int rows = products.recordCount();
        QSet<int> touched;
        if (rows > 0) {
            const QString mark = QStringLiteral("bench");
            for (int i = 0; i < edits; ++i) {
                const int row = std::uniform_int_distribution<int>(0, rows - 1)(rng);
                const auto t0 = Clock::now();
                products.moveTo(row);
                products.edit();
                products.field(QStringLiteral("dj")).setValue(products.field(QStringLiteral("dj")).asFloat() + 0.01);
                products.field(QStringLiteral("opname")).setValue(mark);
                products.field(QStringLiteral("xgdate")).setValue(QDateTime::currentDateTime());
                products.post();
                ms.push_back(secondsSince(t0) * 1000.0);
                touched.insert(row);
            }
        }
        double sum = 0;
        for (double v : ms)
            sum += v;
        const qint64 written =
            conn.scalar(QStringLiteral("select count(*) from product where opname = :m"), {{QStringLiteral("m"), QStringLiteral("bench")}})
                .toLongLong();
        std::printf("   median %.3f ms  p95 %.3f ms  mean %.3f ms  max %.3f ms  (target median < 1 ms)\n",
                    percentile(ms, 0.5), percentile(ms, 0.95), ms.empty() ? 0.0 : sum / ms.size(),
                    percentile(ms, 1.0));
        std::printf("   rows changed in the database: %lld of %lld touched\n", static_cast<long long>(written),
                    static_cast<long long>(touched.size()));
        products.close();

        // 3. catalogue join into the grid model, every cell's display text row by row
        mx::Dataset &catalogue = *dm.Aqkcsp;
        const QString joinSql = catalogue.sql();
        std::printf("\n3. open the catalogue join %s into a DatasetModel and scroll it end to end\n",
                    qPrintable(catalogue.name()));
        double bestOpen = 1e9, bestScroll = 1e9, bestJoinRaw = 1e9;
        qint64 cells = 0, joinRows = 0;
        for (int r = 0; r < repeat; ++r) {
            catalogue.close();
            auto t0 = Clock::now();
            catalogue.open();
            bestOpen = std::min(bestOpen, secondsSince(t0));
            mx::DatasetModel model(&catalogue);
            t0 = Clock::now();
            // the grid reads on page by page as it is scrolled to the end
            while (model.canFetchMore({}))
                model.fetchMore({});
            const int nr = model.rowCount(), nc = model.columnCount();
            cells = 0;
            for (int row = 0; row < nr; ++row)
                for (int col = 0; col < nc; ++col) {
                    sink.take(model.data(model.index(row, col), Qt::DisplayRole));
                    ++cells;
                }
            bestScroll = std::min(bestScroll, secondsSince(t0));
            joinRows = nr;
            if (!settings.isPostgres())
                bestJoinRaw = std::min(bestJoinRaw, walkRaw(settings.path, joinSql, sink).total());
        }
        catalogue.close();
        std::printf("   %lld rows, %lld cells: open %.3f s + scroll %.3f s = %.3f s\n", static_cast<long long>(joinRows),
                    static_cast<long long>(cells), bestOpen, bestScroll, bestOpen + bestScroll);
        if (!settings.isPostgres())
            std::printf("   (the join stepped with sqlite3 C API: %.3f s)\n", bestJoinRaw);
        std::printf("\n(checksum %llu %.0f)\n", static_cast<unsigned long long>(sink.n), sink.d);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "error: %s\n", e.what());
        return 1;
    }
    return 0;
}
