// Benchmark of what an operator feels on a full office database, each figure beside the bare SQL
// of the same work measured in the same run:
//   1. the schema step that adds the indexes (when the database is still of the older layout);
//   2. a document's lines looked up by mainintno, with and without the index;
//   3. the sales list window opened as its menu command opens it, on 200,000 headers: time to
//      the first screen painted and resident memory growth, against stepping the first screen's
//      rows with sqlite3 (and counting them) and against reading the whole table;
//   4. the same list scrolled to its end.
//
// usage: list_bench [--headers N] [folder]
// The folder's database is generated at the full scale when it holds no samples yet. The sales
// header table is topped up to N rows (copies of its own rows under new numbers) when it holds
// fewer: the bench's database is the bench's own.

#include "generator.h"

#include "data/datasetmodel.h"
#include "domestic/ui/outlist.h"
#include "shell/session.h"

#include <QApplication>
#include <QTableView>
#include "data/dm.h"
#include "data/schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

double residentMiB() {
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() > 1 ? parts[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

// Bare SQL: prepare, bind one text, step up to limit rows reading every column.
double bareMs(sqlite3 *db, const QByteArray &sql, const QByteArray &param, qint64 limit, qint64 *rowsOut = nullptr) {
    const auto t0 = Clock::now();
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "sqlite3_prepare_v2: %s\n", sqlite3_errmsg(db));
        return 0;
    }
    if (!param.isNull())
        sqlite3_bind_text(st, 1, param.constData(), int(param.size()), SQLITE_TRANSIENT);
    qint64 rows = 0, sink = 0;
    const int n = sqlite3_column_count(st);
    while ((limit < 0 || rows < limit) && sqlite3_step(st) == SQLITE_ROW) {
        for (int i = 0; i < n; ++i) {
            if (sqlite3_column_type(st, i) == SQLITE_TEXT)
                sink += sqlite3_column_bytes(st, i), sqlite3_column_text(st, i);
            else
                sink += sqlite3_column_int64(st, i);
        }
        ++rows;
    }
    sqlite3_finalize(st);
    if (rowsOut)
        *rowsOut = rows + (sink == -1);
    return msSince(t0);
}


int usage() {
    std::fprintf(stderr, "usage: list_bench [--headers N] [folder]\n");
    return 2;
}

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int headers = mx::bench::tinyOr(200000, 500);
    QString folder;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--headers") && i + 1 < args.size()) {
            headers = args[++i].toInt();
        } else if (args[i].startsWith(QLatin1String("--")) || !folder.isEmpty()) {
            return usage();
        } else {
            folder = args[i];
        }
    }
    QTemporaryDir temp;
    if (folder.isEmpty())
        folder = temp.path();
    QDir().mkpath(folder);
    qputenv("MARVIX_HOME", QDir(folder).absolutePath().toLocal8Bit());

    try {
        const mx::DbSettings settings = mx::loadDbSettings(mx::programFolder());
        if (settings.isPostgres()) {
            std::fprintf(stderr, "list_bench compares with sqlite3 stepping: run it on the SQLite database\n");
            return 2;
        }
        // 1. the schema step, timed on its own connection before the data module opens
        int before = 0;
        {
            mx::Connection probe(QStringLiteral("probe"));
            probe.open(settings);
            before = mx::schemaVersion(probe);
            if (before > 0 && before < mx::kSchemaVersion) {
                const auto t0 = Clock::now();
                mx::ensureSchema(probe);
                std::printf("1. schema step %d -> %d (indexes, trimmed codes): %.1f s\n", before, mx::kSchemaVersion,
                            msSince(t0) / 1000.0);
            } else {
                std::printf("1. schema already at version %d\n", before);
            }
        }
        mx::Tfrdm dm;
        dm.connectDatabase(settings);
        mx::Connection &conn = dm.ADOCon;
        if (conn.scalar(QStringLiteral("select count(*) from product")).toLongLong() == 0) {
            std::printf("generating the full scale ...\n");
            std::fflush(stdout);
            mx::bench::generate(conn, mx::bench::Scale::forRun(false)).print(stdout);
        }
        const qint64 have = conn.scalar(QStringLiteral("select count(*) from outlist")).toLongLong();
        if (have < headers) {
            // copies of the table's own rows under new numbers ("Z" + nine digits of their own)
            std::printf("topping up outlist from %lld to %d rows ...\n", static_cast<long long>(have), headers);
            std::fflush(stdout);
            const QStringList cols = conn.columns(QStringLiteral("outlist"));
            QStringList from = cols;
            from[from.indexOf(QStringLiteral("intno"))] = QStringLiteral("'Z' || substr('000000000' || (rowid + :r * 1000000), -9)");
            conn.runTransaction([&] {
                for (int round = 0; conn.scalar(QStringLiteral("select count(*) from outlist")).toLongLong() < headers;
                     ++round) {
                    const qint64 missing = headers - conn.scalar(QStringLiteral("select count(*) from outlist")).toLongLong();
                    conn.exec(QStringLiteral("insert into outlist (%1) select %2 from outlist where intno not like 'Z%' "
                                             "order by intno limit %3")
                                  .arg(cols.join(QLatin1Char(',')), from.join(QLatin1Char(',')))
                                  .arg(missing),
                              {{QStringLiteral("r"), round}});
                }
            });
        }
        conn.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        const qint64 total = conn.scalar(QStringLiteral("select count(*) from outlist")).toLongLong();

        sqlite3 *raw = nullptr;
        sqlite3_open_v2(settings.path.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr);

        // 2. lines by mainintno
        {
            std::vector<QString> docs;
            QSqlQuery q = conn.exec(QStringLiteral("select intno from outlist where intno not like 'Z%' order by intno"));
            while (q.next())
                docs.push_back(q.value(0).toString());
            std::mt19937 rng(11);
            std::shuffle(docs.begin(), docs.end(), rng);
            docs.resize(std::min<size_t>(docs.size(), 200));
            const QString sql = QStringLiteral("select * from outdetail where mainintno = :m");
            mx::Dataset lines(&conn, QStringLiteral("lines"), sql);
            double ours = 0, bare = 0;
            qint64 rows = 0;
            for (const QString &d : docs) {
                lines.setParam(QStringLiteral("m"), d);
                auto t0 = Clock::now();
                lines.open();
                ours += msSince(t0);
                rows += lines.recordCount();
                bare += bareMs(raw, "select * from outdetail where mainintno = ?", d.toUtf8(), -1);
            }
            const double noIndex =
                bareMs(raw, "select * from outdetail not indexed where mainintno = ?", docs.front().toUtf8(), -1);
            std::printf("\n2. lines of %zu sales documents by mainintno (%lld lines, 398k in the table)\n", docs.size(),
                        static_cast<long long>(rows));
            std::printf("   Dataset %.3f ms per document, bare SQL %.3f ms: ratio %.2f\n", ours / docs.size(),
                        bare / docs.size(), ours / bare);
            std::printf("   (the same lookup reading the whole table, index not used: %.1f ms)\n", noIndex);
        }

        // 3. the list's first screen
        const int screen = 40;
        std::printf("\n3. sales list on %lld headers: first screen (%d rows)\n", static_cast<long long>(total), screen);
        {
            const double rss0 = residentMiB();
            mx::Dataset *list = dm.AQoutlist;
            QWidget main;
            // as the menu command does: the header dataset opened over the kind's table, then the
            // list window shown and its first screen painted
            const auto t0 = Clock::now();
            mx::session().OperatorNo = mx::kAdministratorNo;
            list->close();
            list->clearSql();
            list->clearParams();
            list->addSql(QStringLiteral("SELECT * from outlist"));
            list->open();
            mx::DomesticListWindow *w = mx::createDomesticList(dm, mx::DocKind::Sales, &main);
            w->resize(1024, 40 * 24);
            w->show();
            QApplication::processEvents();
            w->DBGrid1->viewport()->grab(); // the first screen painted
            const double first = msSince(t0);
            mx::DatasetModel &model = *w->model();
            const double rss1 = residentMiB();
            qint64 bareRows = 0;
            const double bareFirst = bareMs(raw, "SELECT * from outlist", QByteArray(), screen, &bareRows);
            const double bareCount = bareMs(raw, "select count(*) from outlist", QByteArray(), -1);
            const double bareAll = bareMs(raw, "SELECT * from outlist", QByteArray(), -1);
            std::printf("   the list window: first screen painted after %.2f ms (%d rows held of %d counted), memory "
                        "+%.1f MiB\n",
                        first, list->fetchedCount(), list->recordCount(), rss1 - rss0);
            std::printf("   bare SQL: first %lld rows %.2f ms, count %.2f ms, whole table %.1f ms\n",
                        static_cast<long long>(bareRows), bareFirst, bareCount, bareAll);
            std::printf("   ratio first screen / (bare first rows + bare count): %.2f   (target: under 50 ms, +50 MiB)\n",
                        first / (bareFirst + bareCount));

            // 4. scrolled to the end, as the grid asks page after page
            auto t1 = Clock::now();
            int pages = 0;
            while (model.canFetchMore({})) {
                model.fetchMore({});
                ++pages;
            }
            const double scroll = msSince(t1);
            std::printf("\n4. scrolled to the end: %d pages, %.1f ms, %d rows, memory +%.1f MiB; bare whole table %.1f ms: "
                        "ratio %.2f\n",
                        pages, scroll, model.rowCount(), residentMiB() - rss0, bareAll, (first + scroll) / bareAll);
            w->close();
            QApplication::processEvents();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            list->close();
        }
        {
            // the whole table at once, for comparison (what the list read before)
            const double rss0 = residentMiB();
            mx::Dataset all(&conn, QStringLiteral("all"), QStringLiteral("SELECT * from outlist"));
            const auto t0 = Clock::now();
            all.open();
            const double ms = msSince(t0);
            std::printf("   (the whole table into one dataset: %.1f ms, memory +%.1f MiB)\n", ms, residentMiB() - rss0);
        }
        sqlite3_close(raw);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "error: %s\n", e.what());
        return 1;
    }
    return 0;
}
