// Benchmark of the sample catalogue window on a generated database: opening the window from the
// menu until its grid holds its first rows, and a search by article number, through the window's
// own handlers on the offscreen platform. Measured side by side with the bare SQL of the same work
// (the same statement, every row it yields read), and printed as a ratio.
//
// usage: kcsp_bench [--samples N] [--repeat N] [folder]
// Without a folder a temporary program folder is used and removed. With one, its database is
// generated when it holds no samples yet, else reused.

#include "benchcommon.h"
#include "generator.h"
#include "schemaindexes.h"

#include "catalogue/cataloguelist.h"
#include "catalogue/ui/kcsp.h"
#include "data/dataset.h"
#include "data/dm.h"
#include "shell/session.h"
#include "shell/ui/prompts.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
// Elapsed time in milliseconds, as a double, on the steady clock, so changes to the wall clock do
// not disturb the figures.
double msSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

using mx::bench::median;

// Replaces the program's prompts so nothing waits for an operator on the offscreen platform:
// messages are dropped, and questions and confirmations are answered yes.
struct QuietPrompts : mx::Prompts {
    void message(QWidget *, Kind, const QString &, const QString &) override {}
    bool question(QWidget *, const QString &, const QString &) override { return true; }
    bool confirm(QWidget *, const QString &, const QString &) override { return true; }
};

// The bare statement through plain sqlite3 on its own read-only handle: prepare, bind, step and
// read each column by its stored type.
double bareRead(const QString &path, const QString &sql, const QVariantMap &params, int *rows) {
    // The clock starts before the file is opened, so the bare figure includes opening the handle
    // and preparing the statement as well as stepping.
    const auto t0 = Clock::now();
    sqlite3 *db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *st = nullptr;
    const QByteArray text = sql.toUtf8();
    // When preparing fails, the function returns 0 ms and leaves *rows as it was; the printed
    // ratio then shows 0 instead of dividing by it.
    if (sqlite3_prepare_v2(db, text.constData(), -1, &st, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "sqlite3_prepare_v2: %s\n", sqlite3_errmsg(db));
        sqlite3_close(db);
        return 0;
    }
    // Each key gets a colon in front, so key "p1" binds ":p1". Every value is bound as text
    // whatever its type, and SQLITE_TRANSIENT makes SQLite copy it, because v is gone when the
    // loop iteration ends.
    for (auto it = params.cbegin(); it != params.cend(); ++it) {
        const QByteArray name = (QLatin1Char(':') + it.key()).toUtf8();
        const QByteArray v = it.value().toString().toUtf8();
        sqlite3_bind_text(st, sqlite3_bind_parameter_index(st, name.constData()), v.constData(),
                          int(v.size()), SQLITE_TRANSIENT);
    }
    const int n = sqlite3_column_count(st);
    long long sink = 0;
    int count = 0;
    // Every row is stepped and every column read, so the bare side does at least the work of
    // reading all values. Each value is added into sink so the reads have a use.
    while (sqlite3_step(st) == SQLITE_ROW) {
        ++count;
        for (int i = 0; i < n; ++i) {
            switch (sqlite3_column_type(st, i)) {
            case SQLITE_TEXT:
                // The text is fetched before its byte count, so the count is the length of the
                // UTF-8 text.
                sqlite3_column_text(st, i);
                sink += sqlite3_column_bytes(st, i);
                break;
            case SQLITE_FLOAT:
                sink += (long long)sqlite3_column_double(st, i);
                break;
            case SQLITE_INTEGER:
                sink += sqlite3_column_int64(st, i);
                break;
            // NULL and blob values each count as one.
            default:
                ++sink;
            }
        }
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    *rows = count;
    (void)sink;
    return msSince(t0);
}

int usage() {
    std::fprintf(stderr, "usage: kcsp_bench [--samples N] [--repeat N] [folder]\n");
    return 2;
}

} // namespace

int main(int argc, char **argv) {
    // The offscreen platform is chosen only when none is set already, and it must be set before
    // QApplication is constructed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    mx::bench::Scale scale = mx::bench::Scale::small();
    // The default is 100,000 samples and 1,000 manufacturers on top of the small scale; the tiny
    // scale replaces all of it.
    scale.samples = 100000;
    scale.providers = 1000;
    if (mx::bench::tinyScale())
        scale = mx::bench::Scale::tiny();
    int repeat = mx::bench::tinyOr(15, 1);
    QString folder;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString a = args[i];
        bool ok = true;
        // A flag with no value after it falls through to the "--" test and ends in usage. So do a
        // second folder and a number that does not parse (ok false).
        if (a == QLatin1String("--samples") && i + 1 < args.size())
            scale.samples = args[++i].toInt(&ok);
        else if (a == QLatin1String("--repeat") && i + 1 < args.size())
            repeat = args[++i].toInt(&ok);
        else if (a.startsWith(QLatin1String("--")) || !folder.isEmpty())
            return usage();
        else
            folder = a;
        if (!ok)
            return usage();
    }
    // Manufacturers are capped at a tenth of the samples, with at least one: --samples 5000 gives
    // min(1000, 500) = 500, and --samples 5 gives 1.
    scale.providers = std::min(scale.providers, std::max(1, scale.samples / 10));
    // The temporary folder lives until main returns and is removed then; its path is used only
    // when no folder was given.
    QTemporaryDir temp;
    if (folder.isEmpty())
        folder = temp.path();
    QDir().mkpath(folder);
    qputenv("MARVIX_HOME", QDir(folder).absolutePath().toLocal8Bit());

    QuietPrompts quiet;
    // Installed before the data module connects, so any prompt raised while opening or generating
    // is answered too.
    mx::Prompts::install(&quiet);
    try {
        mx::Tfrdm dm;
        const mx::DbSettings settings = mx::loadDbSettings(mx::programFolder());
        dm.connectDatabase(settings);
        mx::Connection &conn = dm.ADOCon;
        // Generation runs only on an empty product table, so a folder that already holds samples
        // is reused as it is.
        if (conn.scalar(QStringLiteral("select count(*) from product")).toLongLong() == 0) {
            std::printf("generating: %d samples, %d manufacturers ...\n", scale.samples, scale.providers);
            std::fflush(stdout);
            mx::bench::generate(conn, scale).print(stdout);
        }
        mx::bench::checkSchemaIndexes(conn, {{"product", "gsbh"}, {"product", "sphh"}, {"product", "pvintno"}});
        // This check comes after generation, so a PostgreSQL database has already been filled when
        // the bench gives up. The bare side opens settings.path as an SQLite file.
        if (settings.isPostgres()) {
            std::fprintf(stderr, "the bare side reads the SQLite file; run on SQLite\n");
            return 1;
        }
        const qint64 samples = conn.scalar(QStringLiteral("select count(*) from product")).toLongLong();
        std::printf("samples: %lld\n", samples);

        mx::Session &s = mx::session();
        s.OperatorNo = mx::kAdministratorNo;
        QWidget main;

        // One pass of repeat rounds. Each round opens a fresh window, times it, times the bare
        // statement, searches, and closes the window; the medians are printed at the end.
        auto run = [&](const char *label) {
            std::vector<double> open, openBare, find, findBare;
            int shown = 0, bareRows = 0, found = 0, foundBare = 0;
            const QString listSql = mx::catalogueListSql();
            const QString findSql = mx::catalogueListSql({QStringLiteral("and (sphh like :p1)")});
            // The bare search adds a sphh like condition to the list statement, with pattern %12%
            // (article numbers containing 12).
            const QVariantMap findParams{{QStringLiteral("p1"), QStringLiteral("%12%")}};
            for (int i = 0; i < repeat; ++i) {
                auto t0 = Clock::now();
                auto *w = new mx::TFrkcsp(dm, &main);
                w->show();
                QApplication::processEvents();
                // The row count is what the grid's model holds after one round of events, which
                // may be fewer rows than the bare statement yields.
                shown = w->DBGrid1->model()->rowCount();
                open.push_back(msSince(t0));
                openBare.push_back(bareRead(settings.path, listSql, {}, &bareRows));

                w->ComboBox1->setCurrentText(QStringLiteral("货号"));
                w->Edit1->setText(QStringLiteral("12"));
                // The clock restarts after the combo box and the edit are filled, so only the
                // search handler and the events it posts are timed.
                t0 = Clock::now();
                w->findClick();
                QApplication::processEvents();
                found = w->DBGrid1->model()->rowCount();
                find.push_back(msSince(t0));
                findBare.push_back(bareRead(settings.path, findSql, findParams, &foundBare));
                // Deletions posted by closing are carried out at once, since no event loop runs
                // between rounds.
                w->close();
                QApplication::processEvents();
                QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            }
            // Medians over the repeat rounds; with --repeat 1 each is the single value measured.
            const double o = median(open), ob = median(openBare), f = median(find), fb = median(findBare);
            std::printf("%s\n", label);
            std::printf("  open the catalogue (first rows shown): %8.2f ms  (%d rows)\n", o, shown);
            std::printf("  bare list statement, every row read:   %8.2f ms  (%d rows)  ratio %.2f\n", ob,
                        bareRows, ob > 0 ? o / ob : 0);
            std::printf("  search 货号 12 in the window:           %8.2f ms  (%d rows)\n", f, found);
            std::printf("  bare search statement:                 %8.2f ms  (%d rows)  ratio %.2f\n", fb,
                        foundBare, fb > 0 ? f / fb : 0);
        };
        run("with the schema's own indexes:");
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
