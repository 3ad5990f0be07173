// Backup and restore of an SQLite database against a plain copy of its file, and the time an
// office's file takes to be carried over onto a PostgreSQL server.
//
//   restore_bench [--repeat N] DATABASE          backup and restore of a copy of DATABASE
//   restore_bench --scaling [--repeat N] DATABASE the check of a copy of DATABASE against a
//                                                database about twice its size made from it
//                                                (each table twice), both rebuilt alike
//   restore_bench --carryover DATABASE           DATABASE carried onto the server that
//                                                $MARVIX_HOME/works/connection.ini names
//
// Each run works on a copy of DATABASE in a temporary program folder beside it, so the file
// itself is never changed. "copy" is the file copied byte for byte, read and written by the
// program (as the backup folders' other files are), as cp copies it (in the kernel), and as a
// copy that replaces an older one must be made: cp into a new file, written through to the disk,
// renamed over the older copy. backup is 开始备份 into the program's BAK folder (over the copy of
// the run before); restore is 开始恢复 from it; "check" is the restore's own check of the copy
// alone, and the backup's of the working file. Medians of the runs, warm (the file was read just
// before); the machine's load is shown before and after.
#include "benchcommon.h"

#include "admin/backup.h"
#include "data/connection.h"
#include "data/schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <QRegularExpression>
#include <QSqlQuery>
#include <QThread>

#include <cstdio>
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
    const qint64 rows = c.scalar(QStringLiteral("select (select count(*) from product) + (select count(*) from outdetail) "
                                                "+ (select count(*) from outlist)"))
                            .toLongLong();
    std::printf("carry-over of %s (%.0f MB) onto %s:%d: %.1f s (samples + sales lines + sales headers now on the server: %lld)\n",
                qPrintable(file), bytes / 1048576.0, qPrintable(s.host), s.port, ms / 1000.0, static_cast<long long>(rows));
    return 0;
}

void showLoad(const char *when) {
    QFile f(QStringLiteral("/proc/loadavg"));
    const QByteArray load = f.open(QIODevice::ReadOnly) ? f.readLine().trimmed() : QByteArray("?");
    std::printf("load %s: %s (%d processors for this program)\n", when, load.constData(), QThread::idealThreadCount());
}

// cp into a new file, the bytes written through to the disk, renamed over the older copy.
bool durableCopy(const QString &from, const QString &to) {
    const QString tmp = to + QStringLiteral(".new");
    std::error_code ec;
    std::filesystem::copy_file(from.toStdString(), tmp.toStdString(), std::filesystem::copy_options::overwrite_existing, ec);
    if (ec)
        return false;
    const int fd = ::open(QFile::encodeName(tmp).constData(), O_RDWR);
    const bool synced = fd >= 0 && ::fdatasync(fd) == 0;
    if (fd >= 0)
        ::close(fd);
    std::filesystem::rename(tmp.toStdString(), to.toStdString(), ec);
    return synced && !ec;
}

// A database about twice the size of file: each table of it once more, made by its own statement
// under another name, with its rows and its indexes.
bool makeTwice(const QString &file, const QString &twice) {
    QFile::remove(twice);
    if (!QFile::copy(file, twice))
        return false;
    Connection c(QStringLiteral("twice"));
    DbSettings s;
    s.path = twice;
    c.open(s);
    std::vector<std::pair<QString, QString>> tables, indexes; // name, statement
    QSqlQuery q = c.exec(QStringLiteral("select type, name, sql from sqlite_master where sql is not null and name not like 'sqlite%'"));
    while (q.next())
        (q.value(0).toString() == QLatin1String("table") ? tables : indexes).emplace_back(q.value(1).toString(), q.value(2).toString());
    const QRegularExpression createTable(QStringLiteral("^CREATE TABLE\\s+\"?(\\w+)\"?"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpression createIndex(QStringLiteral("^CREATE (UNIQUE )?INDEX\\s+\"?(\\w+)\"?\\s+ON\\s+\"?(\\w+)\"?"),
                                         QRegularExpression::CaseInsensitiveOption);
    Transaction t(c);
    for (const auto &[name, sql] : tables) {
        QString made = sql;
        made.replace(createTable, QStringLiteral("CREATE TABLE \"\\1_twice\""));
        c.exec(made);
        c.exec(QStringLiteral("insert into \"%1_twice\" select * from \"%1\"").arg(name));
    }
    for (const auto &[name, sql] : indexes) {
        QString made = sql;
        made.replace(createIndex, QStringLiteral("CREATE \\1INDEX \"\\2_twice\" ON \"\\3_twice\""));
        c.exec(made);
    }
    t.commit();
    c.exec(QStringLiteral("pragma journal_mode=delete"));
    c.close();
    return true;
}

// The file rebuilt in place, so that two files compared are laid out alike.
bool rebuild(const QString &path) {
    Connection c(QStringLiteral("rebuild"));
    DbSettings s;
    s.path = path;
    c.open(s);
    c.exec(QStringLiteral("vacuum"));
    c.exec(QStringLiteral("pragma journal_mode=delete"));
    c.close();
    return true;
}

// The restore's check of file and of a file about twice its size: the times should stand as the sizes do.
int scaling(const QString &file, int repeat) {
    QTemporaryDir dir(QFileInfo(file).absolutePath() + QStringLiteral("/restore-scaling-XXXXXX"));
    const QString one = dir.filePath(QStringLiteral("one.db")), two = dir.filePath(QStringLiteral("two.db"));
    // both rebuilt, so that the larger one is not laid out more densely than the other
    if (!QFile::copy(file, one) || !makeTwice(file, two) || !rebuild(one) || !rebuild(two)) {
        std::fprintf(stderr, "restore_bench: cannot make the larger database\n");
        return 1;
    }
    showLoad("before");
    std::vector<double> oneMs, twoMs;
    for (int i = 0; i < repeat; ++i) {
        for (auto [path, runs] : {std::pair{one, &oneMs}, std::pair{two, &twoMs}}) {
            QString why;
            runs->push_back(bench::timedMs([&] { why = checkRestorableDatabase(path); }));
            if (!why.isEmpty()) {
                std::fprintf(stderr, "restore_bench: %s refused: %s\n", qPrintable(path), qPrintable(why));
                return 1;
            }
        }
    }
    const qint64 a = QFileInfo(one).size(), b = QFileInfo(two).size();
    const double ma = bench::median(oneMs), mb = bench::median(twoMs);
    std::printf("restore's check, %d runs, medians\n", repeat);
    std::printf("  %6.0f MB  %8.0f ms  %.0f MB/s\n", a / 1048576.0, ma, a / 1048576.0 / (ma / 1000));
    std::printf("  %6.0f MB  %8.0f ms  %.0f MB/s\n", b / 1048576.0, mb, b / 1048576.0 / (mb / 1000));
    std::printf("  size ratio %.2f, time ratio %.2f\n", double(b) / a, mb / ma);
    showLoad("after");
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    int repeat = 3;
    bool carry = false, scale = false;
    QString file;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--repeat") && i + 1 < args.size())
            repeat = std::max(1, args[++i].toInt());
        else if (args[i] == QLatin1String("--carryover"))
            carry = true;
        else if (args[i] == QLatin1String("--scaling"))
            scale = true;
        else
            file = args[i];
    }
    if (file.isEmpty() || !QFileInfo(file).isFile()) {
        std::fprintf(stderr, "usage: restore_bench [--repeat N] [--carryover | --scaling] DATABASE\n");
        return 2;
    }
    file = QFileInfo(file).absoluteFilePath();
    if (carry)
        return carryOver(file);
    if (scale)
        return scaling(file, repeat);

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
    std::vector<double> copyMs, kernelMs, durableMs, backupMs, checkMs, liveCheckMs, restoreMs;
    const QString older = home.path() + QStringLiteral("/older.db");
    // the backup and the durable copy each replace a copy of the run before
    QDir().mkpath(bak);
    if (!copyFileReplacing(file, older) || !copyFileReplacing(file, bak + QStringLiteral("/mxdb.db"))) {
        std::fprintf(stderr, "restore_bench: cannot copy %s\n", qPrintable(file));
        return 1;
    }
    Connection c(QStringLiteral("bench"));
    c.open(loadDbSettings(home.path()));
    showLoad("before");
    // each step starts with the disk idle: what the backup replaced is freed on a thread of its own
    auto settled = [](const std::function<void()> &f) {
        waitForReplacedFiles();
        return bench::timedMs(f);
    };
    for (int i = 0; i < repeat; ++i) {
        copyMs.push_back(bench::timedMs([&] { copyFileReplacing(live, plain, true); }));
        QFile::remove(plain);
        kernelMs.push_back(bench::timedMs([&] {
            std::filesystem::copy_file(live.toStdString(), plain.toStdString(), std::filesystem::copy_options::overwrite_existing);
        }));
        QFile::remove(plain);
        durableMs.push_back(settled([&] { durableCopy(live, older); }));
        MaintenanceResult b, r;
        backupMs.push_back(bench::timedMs([&] { b = backupDatabase(c, bak); }));
        checkMs.push_back(bench::timedMs([&] {
            if (!checkRestorableDatabase(bak + QStringLiteral("/mxdb.db")).isEmpty())
                b.ok = false;
        }));
        liveCheckMs.push_back(bench::timedMs([&] {
            if (!sqliteDamage(live).isEmpty())
                b.ok = false;
        }));
        restoreMs.push_back(settled([&] { r = restoreDatabase(c, bak); }));
        if (!b.ok || !r.ok) {
            std::fprintf(stderr, "restore_bench: %s %s\n", qPrintable(b.detail), qPrintable(r.detail));
            return 1;
        }
    }
    const double copy = bench::median(copyMs), kernel = bench::median(kernelMs), durable = bench::median(durableMs);
    std::printf("database %s: %.0f MB, %d runs, medians\n", qPrintable(file), bytes / 1048576.0, repeat);
    std::printf("  copy of the file (read/write)      %8.0f ms\n", copy);
    std::printf("  copy of the file (as cp does)      %8.0f ms\n", kernel);
    std::printf("  copy replacing an older one        %8.0f ms  (cp, written to disk, renamed over it)\n", durable);
    auto line = [&](const char *what, const std::vector<double> &runs) {
        const double m = bench::median(runs);
        std::printf("  %-34s %8.0f ms  %.2fx read/write, %.2fx cp, %.2fx replacing copy\n", what, m, m / copy, m / kernel,
                    m / durable);
    };
    line("backup (开始备份)", backupMs);
    line("restore (开始恢复)", restoreMs);
    line("restore's check alone", checkMs);
    line("backup's check of the working file", liveCheckMs);
    showLoad("after");
    return 0;
}
