// The two database engines side by side, on the same generated samples:
//   1. 10,000 single-row edit/post round trips through the Dataset layer;
//   2. 10,000 balance additions, each in its own transaction (the posting path of several PCs);
//   3. a 100,000-row read: open the sample query and walk every field of every row.
//
// usage: dbengines_bench [--samples N] [--edits N] [--repeat N]
// SQLite always runs (a temporary file); PostgreSQL runs when the environment names a server, as
// tests/pg.sh sets it up:  tests/pg.sh build/bench/dbengines_bench
// (MARVIX_TEST_PGHOST, MARVIX_TEST_PGPORT, MARVIX_TEST_PGUSER, MARVIX_TEST_PGPASSWORD). A database
// of its own is created on that server and dropped at the end.

#include "benchcommon.h"
#include "generator.h"

#include "data/dm.h"
#include "data/pgtools.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Wall time since t0 in milliseconds, as a double, read from the steady clock.
double msSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

using mx::bench::percentile;

// One engine's figures. The edit, addition and read times are in milliseconds from msSince, and
// print divides them by 1000. generate is already in seconds, taken from the generator's Counts.
struct Figures {
    QString engine;
    double editMedian = 0, editP95 = 0, editTotal = 0;
    double addMedian = 0, addP95 = 0, addTotal = 0;
    qint64 rows = 0;
    int fields = 0;
    double readOpen = 0, readWalk = 0;
    double generate = 0;
};

// Each default yields to the tiny run's count through tinyOr (300 samples, 50 edits, one repeat).
// main accepts only values of at least 1 in their place.
struct Options {
    int samples = mx::bench::tinyOr(100000, 300);
    int edits = mx::bench::tinyOr(10000, 50);
    int repeat = mx::bench::tinyOr(3, 1);
};

// Connects a fresh Tfrdm to settings and fills its database with samples only. It then settles it:
// a WAL checkpoint on SQLite, vacuum and analyze on PostgreSQL. After that it runs the three
// measures in order. The edits of step 1 change rows that step 3 later reads, so both engines go
// through the same sequence.
Figures runOn(const mx::DbSettings &settings, const Options &o) {
    Figures f;
    f.engine = settings.isPostgres() ? QStringLiteral("PostgreSQL") : QStringLiteral("SQLite");
    mx::Tfrdm dm;
    dm.connectDatabase(settings);
    mx::Connection &c = dm.ADOCon;

    mx::bench::Scale scale;
    scale.samples = o.samples;
    // One provider per hundred samples, never fewer than one: 300 samples give 3, and 50 give
    // max(1, 0) = 1.
    scale.providers = std::max(1, o.samples / 100);
    scale.customers = 200;
    scale.customerSamples = 0;
    scale.domesticDocs = 0;
    scale.domesticLines = 0;
    scale.exportDocs = 0;
    scale.exportLines = 0;
    const mx::bench::Counts n = mx::bench::generate(c, scale);
    f.generate = n.seconds;
    if (!settings.isPostgres())
        c.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    else
        mx::vacuumAnalyze(c);

    // 1. edit/post round trips on rows picked at random
    mx::Dataset &p = *dm.AQproduct;
    // Opened once for every edit, so rows stays fixed for the loop. With no rows the loop never
    // runs, ms stays empty and both percentiles come out 0.
    p.open();
    const int rows = p.recordCount();
    std::mt19937 rng(11);
    std::vector<double> ms;
    ms.reserve(o.edits);
    auto t0 = Clock::now();
    for (int i = 0; i < o.edits && rows > 0; ++i) {
        // The fixed seed makes both engines edit the same sequence of rows whenever their row
        // counts match.
        const int row = std::uniform_int_distribution<int>(0, rows - 1)(rng);
        const auto t = Clock::now();
        p.moveTo(row);
        p.edit();
        p.field(QStringLiteral("dj")).setValue(p.field(QStringLiteral("dj")).asFloat() + 0.01);
        p.field(QStringLiteral("opname")).setValue(QStringLiteral("bench"));
        p.field(QStringLiteral("xgdate")).setValue(QDateTime::currentDateTime());
        p.post();
        ms.push_back(msSince(t));
    }
    f.editTotal = msSince(t0);
    f.editMedian = percentile(ms, 0.5);
    f.editP95 = percentile(ms, 0.95);
    p.close();

    // 2. one-UPDATE additions, each committed on its own
    ms.clear();
    // Every addition goes to the single bank row whose intno this query gives. The same row is
    // updated each time.
    const QString bank = c.scalar(QStringLiteral("select intno from bank order by intno")).toString();
    t0 = Clock::now();
    for (int i = 0; i < o.edits; ++i) {
        const auto t = Clock::now();
        // A transaction of its own per addition, committed before the next starts, so each timing
        // holds one commit.
        mx::Transaction tr(c);
        c.addTo(QStringLiteral("bank"), QStringLiteral("balance"), 1, QStringLiteral("intno"), bank);
        tr.commit();
        ms.push_back(msSince(t));
    }
    f.addTotal = msSince(t0);
    f.addMedian = percentile(ms, 0.5);
    f.addP95 = percentile(ms, 0.95);

    // 3. the whole sample table read and walked
    quint64 sink = 0;
    // Large starting values so that the first run always becomes the best.
    f.readOpen = f.readWalk = 1e12;
    for (int r = 0; r < o.repeat; ++r) {
        p.close();
        t0 = Clock::now();
        p.open();
        const double open = msSince(t0);
        t0 = Clock::now();
        const int nf = p.fieldCount();
        qint64 count = 0;
        // count grows in the loop's step, once per row after its fields have been read. rows and
        // fields end up as those of the last run.
        for (p.first(); !p.eof(); p.next(), ++count)
            for (int i = 0; i < nf; ++i)
                sink += p.field(i).value().isNull() ? 1 : 2;
        const double walk = msSince(t0);
        // The best run is judged on open plus walk together, so the open and walk kept always come
        // from the same run.
        if (open + walk < f.readOpen + f.readWalk) {
            f.readOpen = open;
            f.readWalk = walk;
        }
        f.rows = count;
        f.fields = nf;
    }
    p.close();
    // Printing on an empty sum makes the values read count as used.
    if (sink == 0)
        std::printf("(empty)\n");
    return f;
}

// The times are converted from milliseconds to seconds here.
void print(const Figures &f, int edits) {
    std::printf("%s\n", qPrintable(f.engine));
    std::printf("  generated the samples in %.1f s\n", f.generate);
    std::printf("  %d edit/post round trips: median %.3f ms, p95 %.3f ms, total %.2f s\n", edits, f.editMedian,
                f.editP95, f.editTotal / 1000);
    std::printf("  %d one-row additions, each its own transaction: median %.3f ms, p95 %.3f ms, total %.2f s\n",
                edits, f.addMedian, f.addP95, f.addTotal / 1000);
    std::printf("  read %lld rows x %d fields: open %.3f s + walk %.3f s = %.3f s (best of runs)\n",
                static_cast<long long>(f.rows), f.fields, f.readOpen / 1000, f.readWalk / 1000,
                (f.readOpen + f.readWalk) / 1000);
}

int usage() {
    std::fprintf(stderr, "usage: dbengines_bench [--samples N] [--edits N] [--repeat N]\n");
    return 2;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    Options o;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        bool ok = false;
        // Each flag points at its Options field. Any other argument, a folder included, gives
        // nullptr and the usage message.
        int *out = args[i] == QLatin1String("--samples") ? &o.samples
                   : args[i] == QLatin1String("--edits")  ? &o.edits
                   : args[i] == QLatin1String("--repeat") ? &o.repeat
                                                          : nullptr;
        if (!out || i + 1 >= args.size())
            return usage();
        *out = args[++i].toInt(&ok);
        // A value that is not a number, or is below 1, exits with code 2.
        if (!ok || *out < 1)
            return usage();
    }

    std::vector<Figures> all;
    try {
        // SQLite runs in a temporary program folder whose database settings loadDbSettings reads.
        // The folder lives until the try block ends, after the PostgreSQL run.
        QTemporaryDir dir;
        mx::bench::useTemporaryProgramFolder(dir);
        all.push_back(runOn(mx::loadDbSettings(dir.path()), o));
        print(all.back(), o.edits);
        std::fflush(stdout);

        // Made only after the SQLite figures are printed. Without a named server its settings stay
        // empty, and the program ends with the SQLite figures alone.
        mx::bench::ScratchPgDatabase pg;
        if (!pg.settings()) {
            std::printf("\nPostgreSQL: no server named (run through tests/pg.sh)\n");
            return 0;
        }
        std::printf("\n");
        all.push_back(runOn(*pg.settings(), o));
        print(all.back(), o.edits);
        // Each ratio is PostgreSQL over SQLite. For example, edit medians of 0.8 ms and 0.2 ms
        // print as 4.0x.
        if (all.size() == 2)
            std::printf("\nPostgreSQL / SQLite: edit/post median %.1fx, addition median %.1fx, read %.1fx\n",
                        all[1].editMedian / all[0].editMedian, all[1].addMedian / all[0].addMedian,
                        (all[1].readOpen + all[1].readWalk) / (all[0].readOpen + all[0].readWalk));
    } catch (const std::exception &e) {
        // An exception from either run ends the program with 1, after any figures already printed.
        std::fprintf(stderr, "error: %s\n", e.what());
        return 1;
    }
    return 0;
}
