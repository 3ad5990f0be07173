// Backup, restore and the exit backup of an SQLite database beside a plain copy of its file, and
// the time an office's file takes to be carried over onto a PostgreSQL server.
//
//   restore_bench [--small] [--repeat N] [DATABASE]   the office (a tenth of the generator's
//                                                     database) and the full database, or the
//                                                     tiny scale with --small, or DATABASE alone
//   restore_bench --scale F [--repeat N]              F times the generator's database and twice
//                                                     that, to see how a restore grows with the office
//   restore_bench --carryover DATABASE                DATABASE carried onto the server that
//                                                     $MARVIX_HOME/works/connection.ini names
//
// Each run works in a temporary program folder, so a DATABASE given is never changed. "cp + sync"
// is the file copied as cp copies it, written to the disk and renamed over an older copy: what a
// backup that replaces an older one must at least do. backup is 开始备份 into the program's BAK
// folder (over the copy of the run before); restore is 开始恢复 from it, with the number of times
// it moved its progress bar, the longest wait between two moves and its parts as the bar tells
// them (the full check, the write into the working file's log, the checkpoint and the last read
// of the program's connection); the exit backup is the one of closing the program. Medians of the
// runs; the machine's load is shown before each database and after all. Where the system tells
// them, the bytes the restore wrote and those dropped before they reached the disk.
#include "benchcommon.h"
#include "generator.h"

#include "admin/backup.h"
#include "data/connection.h"
#include "data/schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

using namespace mx;

namespace {

int carryOver(const QString &file) {
    const DbSettings s = loadDbSettings(programFolder());
    if (!s.isPostgres()) {
        std::fprintf(stderr, "restore_bench: %s/works/connection.ini names no server\n", qPrintable(programFolder()));
        return 2;
    }
    Connection c(QStringLiteral("bench"));
    c.open(s);
    ensureSchema(c);
    const qint64 bytes = QFileInfo(file).size();
    int lastShown = -100;
    MaintenanceResult r;
    const double ms = bench::timedMs([&] {
        r = carryOverSqliteFile(c, file, [&](int p) {
            if (p - lastShown >= 100) {
                lastShown = p;
                std::fprintf(stderr, "  %d%%\n", p / 10);
            }
        });
    });
    if (!r.ok) {
        std::fprintf(stderr, "restore_bench: carry-over failed: %s\n", qPrintable(r.detail));
        return 1;
    }
    std::printf("carry-over of %s (%.0f MB) onto %s:%d: %.1f s\n", qPrintable(file), bytes / 1048576.0, qPrintable(s.host),
                s.port, ms / 1000.0);
    return 0;
}

void showLoad(const char *when) {
    QFile f(QStringLiteral("/proc/loadavg"));
    const QByteArray load = f.open(QIODevice::ReadOnly) ? f.readLine().trimmed() : QByteArray("?");
    std::printf("load %s: %s (%d processors)\n", when, load.constData(), QThread::idealThreadCount());
}

// What this process has written through the page cache and what of it was dropped before it
// reached the disk (a file removed while its pages were still in memory), in bytes; 0 where the
// system does not tell.
struct Written {
    double bytes = 0, dropped = 0;
};
Written writtenSoFar() {
    Written w;
    QFile f(QStringLiteral("/proc/self/io"));
    if (!f.open(QIODevice::ReadOnly))
        return w;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith("write_bytes:"))
            w.bytes = line.mid(12).trimmed().toDouble();
        else if (line.startsWith("cancelled_write_bytes:"))
            w.dropped = line.mid(22).trimmed().toDouble();
    }
    return w;
}

// cp into a new file, written to the disk, renamed over the older copy.
bool cpSync(const QString &from, const QString &to) {
    const QString tmp = to + QStringLiteral(".new");
    std::error_code ec;
    std::filesystem::copy_file(from.toStdString(), tmp.toStdString(), std::filesystem::copy_options::overwrite_existing, ec);
    if (ec)
        return false;
    const int fd = ::open(QFile::encodeName(tmp).constData(), O_RDWR);
    const bool synced = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0)
        ::close(fd);
    std::filesystem::rename(tmp.toStdString(), to.toStdString(), ec);
    return synced && !ec;
}

// A database of the generator's at scale, made in a file of its own (kept from an earlier run
// in the folder $RESTORE_BENCH_KEEP names, when it does).
QString generated(const QString &folder, const QString &name, const bench::Scale &scale) {
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".db");
    if (QFileInfo::exists(path))
        return path;
    Connection c(QStringLiteral("gen-") + name);
    DbSettings s;
    s.path = path;
    c.open(s);
    ensureSchema(c);
    const bench::Counts n = bench::generate(c, scale);
    c.exec(QStringLiteral("pragma wal_checkpoint(truncate)"));
    c.close();
    std::printf("%s: %lld rows generated in %.0f s\n", qPrintable(name), static_cast<long long>(n.total()), n.seconds);
    return path;
}

// One database: its copy, backup, restore and exit backup, each timed repeat times.
int measure(const QString &label, const QString &file, int repeat) {
    QTemporaryDir home(QFileInfo(file).absolutePath() + QStringLiteral("/restore-bench-XXXXXX"));
    qputenv("MARVIX_HOME", home.path().toLocal8Bit());
    QDir(home.path()).mkpath(QStringLiteral("works"));
    const QString live = home.path() + QStringLiteral("/works/mxdb.db");
    const QString older = home.path() + QStringLiteral("/older.db");
    const QString bak = backupFolderPath(home.path(), kBackupFolderName);
    std::error_code ec;
    std::filesystem::copy_file(file.toStdString(), live.toStdString(), ec);
    if (ec || !cpSync(file, older)) {
        std::fprintf(stderr, "restore_bench: cannot copy %s\n", qPrintable(file));
        return 1;
    }
    const qint64 bytes = QFileInfo(file).size();
    const DbSettings settings = loadDbSettings(home.path());
    std::vector<double> cpMs, backupMs, restoreMs, exitMs, gapMs;
    std::vector<double> checkMs, writeMs, afterMs; // the restore's parts, told by its progress bar
    std::vector<double> writtenMb, droppedMb;
    std::vector<double> moves;
    showLoad(qPrintable(label));
    Connection c(QStringLiteral("bench"));
    c.open(settings);
    for (int i = 0; i < repeat; ++i) {
        cpMs.push_back(bench::timedMs([&] { cpSync(live, older); }));
        MaintenanceResult b, r;
        backupMs.push_back(bench::timedMs([&] { b = backupDatabase(c, bak); }));
        QElapsedTimer since;
        QElapsedTimer whole;
        double longest = 0, checked = 0, written = 0;
        int moved = 0, last = -1;
        const Written w0 = writtenSoFar();
        restoreMs.push_back(bench::timedMs([&] {
            since.start();
            whole.start();
            r = restoreDatabase(c, bak, [&](int permille) {
                if (permille == last)
                    return;
                // the check ends at 600 of the bar, the write at 985
                if (permille > 600 && checked == 0)
                    checked = whole.nsecsElapsed() / 1e6;
                if (permille >= 985 && written == 0)
                    written = whole.nsecsElapsed() / 1e6;
                last = permille;
                ++moved;
                longest = std::max(longest, since.nsecsElapsed() / 1e6);
                since.restart();
            });
        }));
        const Written w1 = writtenSoFar();
        writtenMb.push_back((w1.bytes - w0.bytes) / 1048576.0);
        droppedMb.push_back((w1.dropped - w0.dropped) / 1048576.0);
        checkMs.push_back(checked);
        writeMs.push_back(written - checked);
        afterMs.push_back(restoreMs.back() - written);
        longest = std::max(longest, since.nsecsElapsed() / 1e6);
        gapMs.push_back(longest);
        moves.push_back(moved);
        if (!b.ok || !r.ok) {
            std::fprintf(stderr, "restore_bench: %s %s\n", qPrintable(b.detail), qPrintable(r.detail));
            return 1;
        }
        c.close();
        ExitBackupResult e;
        exitMs.push_back(bench::timedMs([&] { e = exitBackup(settings, home.path(), QDate(2024, 6, 5)); }));
        c.open(settings);
        if (!e.ok) {
            std::fprintf(stderr, "restore_bench: exit backup: %s\n", qPrintable(e.messages.join(QLatin1Char(' '))));
            return 1;
        }
    }
    const double cp = bench::median(cpMs);
    std::printf("%s: %s, %.0f MB, %d runs, medians\n", qPrintable(label), qPrintable(file), bytes / 1048576.0, repeat);
    std::printf("  cp + sync (replacing an older copy) %8.0f ms\n", cp);
    auto line = [&](const char *what, const std::vector<double> &runs) {
        const double m = bench::median(runs);
        std::printf("  %-35s %8.0f ms  %.2fx cp + sync\n", what, m, cp > 0 ? m / cp : 0.0);
    };
    line("backup (开始备份)", backupMs);
    line("restore (开始恢复)", restoreMs);
    std::printf("  %-35s %8.0f moves, longest still %.0f ms\n", "  its progress bar", bench::median(moves),
                bench::median(gapMs));
    std::printf("  %-35s %8.0f ms  write %.0f ms  checkpoint and the rest %.0f ms\n", "  its check", bench::median(checkMs),
                bench::median(writeMs), bench::median(afterMs));
    std::printf("  %-35s %8.0f MB written, %.0f MB of them dropped before the disk\n", "  its writes",
                bench::median(writtenMb), bench::median(droppedMb));
    line("exit backup (BAK and BAK3)", exitMs);
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    bool carry = false;
    double factor = 0; // --scale: this part of the full database and twice it
    QStringList rest;
    std::vector<char *> kept{argv[0]};
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--carryover"))
            carry = true;
        if (!std::strcmp(argv[i], "--scale") && i + 1 < argc) {
            factor = std::atof(argv[++i]);
            continue;
        }
        rest << QString::fromLocal8Bit(argv[i]);
        kept.push_back(argv[i]);
    }
    const bench::RunArgs args = bench::parseRunArgs(int(kept.size()), kept.data(), 3);
    QString file = carry ? rest.value(rest.size() - 1) : args.folder;
    if (carry) {
        if (file.isEmpty() || !QFileInfo(file).isFile()) {
            std::fprintf(stderr, "usage: restore_bench --carryover DATABASE\n");
            return 2;
        }
        return carryOver(QFileInfo(file).absoluteFilePath());
    }
    showLoad("before");
    int rc = 0;
    if (!file.isEmpty()) {
        if (!QFileInfo(file).isFile()) {
            std::fprintf(stderr, "usage: restore_bench [--small] [--repeat N] [DATABASE]\n");
            return 2;
        }
        rc = measure(QStringLiteral("database"), QFileInfo(file).absoluteFilePath(), args.repeat);
    } else {
        QTemporaryDir made;
        const QString keep = qEnvironmentVariable("RESTORE_BENCH_KEEP");
        std::vector<std::pair<QString, bench::Scale>> scales;
        auto scaled = [](double f) {
            bench::Scale s;
            for (int *n : {&s.samples, &s.providers, &s.customers, &s.customerSamples, &s.domesticDocs, &s.domesticLines,
                           &s.exportDocs, &s.exportLines})
                *n = std::max(1, int(*n * f));
            return s;
        };
        if (args.small) {
            scales.emplace_back(QStringLiteral("tiny"), bench::Scale::small());
        } else if (factor > 0) {
            scales.emplace_back(QStringLiteral("x%1").arg(factor), scaled(factor));
            scales.emplace_back(QStringLiteral("x%1").arg(2 * factor), scaled(2 * factor));
        } else {
            bench::Scale office;
            office.samples /= 10;
            office.providers /= 10;
            office.customers /= 10;
            office.customerSamples /= 10;
            office.domesticDocs /= 10;
            office.domesticLines /= 10;
            office.exportDocs /= 10;
            office.exportLines /= 10;
            scales.emplace_back(QStringLiteral("office"), office);
            scales.emplace_back(QStringLiteral("full"), bench::Scale());
        }
        for (auto &[name, scale] : scales) {
            scale.lastDay = QDate(2024, 5, 31);
            const QString path = generated(keep.isEmpty() ? made.path() : keep, name, scale);
            rc = measure(name, path, args.repeat);
            if (keep.isEmpty())
                QFile::remove(path);
            if (rc != 0)
                break;
        }
    }
    showLoad("after");
    return rc;
}
