// Period work on a large database: month end and year end on the generator's full scale
// (100,000 samples, 200,000 domestic and money documents with their lines, export documents,
// customers, manufacturers, accounts), plus the online backup, the restore and the compaction
// of the same database. Month end and year end run as the menu's commands run them: the password
// typed again and checked against its salted hash, the question answered, then the work; the
// password check alone is printed beside, and so is the checkpoint month end leaves to a thread
// of its own (waited for after the command, before the backup).
//
// usage: period_bench [--small] [--repeat N] [folder]
// Without a folder a temporary program folder is used and removed. With one, its database is
// generated once and kept as a pristine copy beside it ("pristine.db"); every run starts from it.
// The engine is SQLite unless the folder's works/connection.ini names PostgreSQL.

#include "benchcommon.h"
#include "generator.h"

#include "admin/backup.h"
#include "admin/period.h"
#include "data/checkpoint.h"
#include "shell/session.h"
#include "data/dm.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include <unistd.h>

using namespace mx;

namespace {

using mx::bench::timedMs;

using mx::bench::median;

qint64 count(Connection &c, const char *table) {
    return c.scalar(QStringLiteral("select count(*) from ") + QLatin1String(table)).toLongLong();
}

qint64 documentRows(Connection &c) {
    qint64 n = 0;
    for (const QString &t : documentTables())
        n += c.scalar(QStringLiteral("select count(*) from ") + t).toLongLong();
    return n;
}

// The copy a run starts from is written out before the run, so that the kernel's write-back of
// half a gigabyte does not land in the first figures of the run.
void flushFile(const QString &path) {
    QFile f(path);
    if (f.open(QIODevice::ReadWrite))
        ::fsync(f.handle());
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const bench::RunArgs args = bench::parseRunArgs(argc, argv, 1);
    const bool small = args.small;
    const int repeat = args.repeat;
    QString folder = args.folder;
    QTemporaryDir tmp;
    bench::useProgramFolder(folder, tmp);

    try {
        const DbSettings settings = loadDbSettings(folder);
        const QString pristine = folder + QStringLiteral("/pristine.db");
        Tfrdm dm;
        dm.connectDatabase(settings);
        Connection &c = dm.ADOCon;

        if (count(c, "product") == 0) {
            bench::Scale scale = bench::Scale::forRun(small);
            scale.lastDay = QDate(2010, 12, 20);
            const bench::Counts n = bench::generate(c, scale);
            n.print(stdout);
            if (!settings.isPostgres()) {
                QString err;
                if (!copySqliteDatabase(settings.path, pristine, &err))
                    throw DatabaseError(err);
            }
        }
        std::printf("engine %s: %lld samples, %lld documents, %lld document rows (headers and lines)\n",
                    qPrintable(settings.engine), count(c, "product"), count(c, "inlist") + count(c, "inbacklist") +
                        count(c, "dhlist") + count(c, "outlist") + count(c, "outbacklist") + count(c, "getlist") +
                        count(c, "putlist") + count(c, "tranlist") + count(c, "bjlist") + count(c, "planlist") +
                        count(c, "outwlist"),
                    documentRows(c));
        if (!settings.isPostgres())
            std::printf("database file %.1f MB\n", QFileInfo(settings.path).size() / 1048576.0);

        std::vector<double> checkpoint, month, year, backup, restore, compact, password;
        // the administrator's answers, as typed at the prompts
        OperatorPrompts prompts;
        prompts.password = [](const QString &) { return QStringLiteral("473"); };
        prompts.confirm = [](const QString &) { return true; };
        auto command = [&](PeriodResult (*run)(Connection &, const QString &, const OperatorPrompts &, const QDate &),
                           const QDate &day) {
            const PeriodResult r = run(c, kAdministratorNo, prompts, day);
            if (!r.ok())
                throw DatabaseError(QStringLiteral("period work refused: ") + r.message);
        };
        const QDate today(2011, 1, 3);
        const QString bak = folder + QStringLiteral("/bak");
        for (int run = 0; run < repeat; ++run) {
            if (run > 0 && !settings.isPostgres()) {
                // every run starts from the generated rows again
                dm.disconnectAll();
                QString err;
                if (!copySqliteDatabase(pristine, settings.path, &err))
                    throw DatabaseError(err);
                flushFile(settings.path);
                dm.connectDatabase(settings);
            } else if (run > 0) {
                std::printf("PostgreSQL: one run only (year end emptied the documents)\n");
                break;
            }
            password.push_back(timedMs([&] { verifyOperatorPassword(c, kAdministratorNo, QStringLiteral("473")); }));
            month.push_back(timedMs([&] { command(runMonthEnd, today); }));
            std::printf("run %d: month end %.1f ms\n", run + 1, month.back());
            // month end leaves the copy of its log into the file to a thread of its own
            checkpoint.push_back(timedMs([&] { waitForCheckpoint(settings.path); }));
            backup.push_back(timedMs([&] {
                const MaintenanceResult r = backupDatabase(c, bak);
                if (!r.ok)
                    throw DatabaseError(r.detail);
            }));
            const qint64 before = documentRows(c);
            year.push_back(timedMs([&] { command(runYearEnd, today); }));
            std::printf("run %d: year end removed %lld document rows\n", run + 1, before - documentRows(c));
            compact.push_back(timedMs([&] {
                const MaintenanceResult r = compactDatabase(c);
                if (!r.ok)
                    throw DatabaseError(r.detail);
            }));
            restore.push_back(timedMs([&] {
                const MaintenanceResult r = restoreDatabase(c, bak);
                if (!r.ok)
                    throw DatabaseError(r.detail);
            }));
            std::printf("run %d: after restore %lld document rows\n", run + 1, documentRows(c));
        }
        std::printf("password check     %9.1f ms (part of month end and year end)\n", median(password));
        std::printf("month end          %9.1f ms (median of %zu)\n", median(month), month.size());
        std::printf("its checkpoint     %9.1f ms (on a thread of its own, waited for after month end)\n",
                    median(checkpoint));
        std::printf("year end           %9.1f ms\n", median(year));
        std::printf("backup (online)    %9.1f ms\n", median(backup));
        std::printf("compaction (empty) %9.1f ms\n", median(compact));
        std::printf("restore            %9.1f ms\n", median(restore));
    } catch (const Exception &e) {
        std::fprintf(stderr, "period_bench: %s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
