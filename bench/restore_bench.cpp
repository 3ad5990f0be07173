// Backup and restore of an SQLite database against a plain copy of its file, and the time an
// office's file takes to be carried over onto a PostgreSQL server.
//
//   restore_bench [--repeat N] DATABASE          backup and restore of a copy of DATABASE
//   restore_bench --carryover DATABASE           DATABASE carried onto the server that
//                                                $MARVIX_HOME/works/connection.ini names
//
// Each run works on a copy of DATABASE in a temporary program folder beside it, so the file
// itself is never changed. "copy" is the file copied byte for byte, read and written by the
// program (as the backup folders' other files are), and as cp copies it (in the kernel); backup is 开始备份 into the program's BAK folder;
// restore is 开始恢复 from it; "check" is the restore's own check of the copy alone. Medians of
// the runs, warm (the file was read just before).
#include "benchcommon.h"

#include "admin/backup.h"
#include "data/connection.h"
#include "data/schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <filesystem>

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
    const qint64 rows = c.scalar(QStringLiteral("select (select count(*) from product) + (select count(*) from outdetail) "
                                                "+ (select count(*) from outlist)"))
                            .toLongLong();
    std::printf("carry-over of %s (%.0f MB) onto %s:%d: %.1f s (samples + sales lines + sales headers now on the server: %lld)\n",
                qPrintable(file), bytes / 1048576.0, qPrintable(s.host), s.port, ms / 1000.0, static_cast<long long>(rows));
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    int repeat = 3;
    bool carry = false;
    QString file;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--repeat") && i + 1 < args.size())
            repeat = std::max(1, args[++i].toInt());
        else if (args[i] == QLatin1String("--carryover"))
            carry = true;
        else
            file = args[i];
    }
    if (file.isEmpty() || !QFileInfo(file).isFile()) {
        std::fprintf(stderr, "usage: restore_bench [--repeat N] [--carryover] DATABASE\n");
        return 2;
    }
    file = QFileInfo(file).absoluteFilePath();
    if (carry)
        return carryOver(file);

    QTemporaryDir home(QFileInfo(file).absolutePath() + QStringLiteral("/restore-bench-XXXXXX"));
    qputenv("MARVIX_HOME", home.path().toLocal8Bit());
    QDir(home.path()).mkpath(QStringLiteral("works"));
    const QString live = home.path() + QStringLiteral("/works/mxdb.db");
    const QString plain = home.path() + QStringLiteral("/plain.db");
    const QString bak = backupFolderPath(home.path(), kBackupFolderName);
    if (!copyFileReplacing(file, live)) {
        std::fprintf(stderr, "restore_bench: cannot copy %s\n", qPrintable(file));
        return 1;
    }
    const qint64 bytes = QFileInfo(file).size();
    std::vector<double> copyMs, kernelMs, backupMs, checkMs, restoreMs;
    Connection c(QStringLiteral("bench"));
    c.open(loadDbSettings(home.path()));
    for (int i = 0; i < repeat; ++i) {
        copyMs.push_back(bench::timedMs([&] { copyFileReplacing(live, plain, true); }));
        QFile::remove(plain);
        kernelMs.push_back(bench::timedMs([&] {
            std::filesystem::copy_file(live.toStdString(), plain.toStdString(), std::filesystem::copy_options::overwrite_existing);
        }));
        QFile::remove(plain);
        MaintenanceResult b, r;
        backupMs.push_back(bench::timedMs([&] { b = backupDatabase(c, bak); }));
        checkMs.push_back(bench::timedMs([&] {
            if (!checkRestorableDatabase(bak + QStringLiteral("/mxdb.db")).isEmpty())
                b.ok = false;
        }));
        restoreMs.push_back(bench::timedMs([&] { r = restoreDatabase(c, bak); }));
        if (!b.ok || !r.ok) {
            std::fprintf(stderr, "restore_bench: %s %s\n", qPrintable(b.detail), qPrintable(r.detail));
            return 1;
        }
    }
    const double copy = bench::median(copyMs), kernel = bench::median(kernelMs);
    std::printf("database %s: %.0f MB, %d runs, medians\n", qPrintable(file), bytes / 1048576.0, repeat);
    std::printf("  copy of the file (read/write)   %8.0f ms\n", copy);
    std::printf("  copy of the file (as cp does)   %8.0f ms\n", kernel);
    auto line = [&](const char *what, const std::vector<double> &runs) {
        const double m = bench::median(runs);
        std::printf("  %-31s %8.0f ms  %.2fx the read/write copy, %.2fx cp\n", what, m, m / copy, m / kernel);
    };
    line("backup (开始备份)", backupMs);
    line("restore (开始恢复)", restoreMs);
    line("restore's check alone", checkMs);
    return 0;
}
