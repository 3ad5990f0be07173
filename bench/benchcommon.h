#pragma once
// Pieces every benchmark program shares: timing, the figures drawn from the runs, the program
// folder a run works in, and a throw-away PostgreSQL database. Data layer only, so that the data
// layer's own benchmarks may use it.

#include "data/connection.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QUuid>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

namespace mx::bench {

// MARVIX_BENCH_SCALE=tiny (test.sh's bench step, through bench/tiny.sh): every bench runs its work
// once or twice on a few hundred rows, only to show that it still runs; its figures mean nothing
// then. Each bench takes its counts from tinyOr() and its database's scale from
// Scale::forRun() (generator.h); restore_bench is given a tiny database by its argument.
inline bool tinyScale() { return qgetenv("MARVIX_BENCH_SCALE") == "tiny"; }

// n, or the tiny run's count.
inline int tinyOr(int n, int tiny) { return tinyScale() ? tiny : n; }

// How long one call of f takes, in milliseconds.
template <typename F> double timedMs(F f) {
    QElapsedTimer t;
    t.start();
    f();
    return t.nsecsElapsed() / 1e6;
}

// The middle run (the upper of the two middle ones on an even count); 0 with no runs.
inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The run at fraction p (0..1) of the sorted runs, nearest rank; 0 with no runs.
inline double percentile(std::vector<double> v, double p) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * (v.size() - 1) + 0.5))];
}

// The usual arguments "[--small] [--repeat N] [folder]": the generator's small scale, how many
// runs (at least one), the program folder (empty: a temporary one).
struct RunArgs {
    bool small = false;
    int repeat = 1;
    QString folder;
};
inline RunArgs parseRunArgs(int argc, char **argv, int defaultRepeat) {
    RunArgs a;
    a.repeat = tinyOr(defaultRepeat, 1);
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--small"))
            a.small = true;
        else if (!std::strcmp(argv[i], "--repeat") && i + 1 < argc)
            a.repeat = std::max(1, std::atoi(argv[++i]));
        else
            a.folder = QString::fromLocal8Bit(argv[i]);
    }
    return a;
}

// Makes folder the program folder of this run: the temporary one when none was named (it lives
// as long as tmp). The name is passed on as given, so a relative folder stays relative.
inline void useProgramFolder(QString &folder, const QTemporaryDir &tmp) {
    if (folder.isEmpty())
        folder = tmp.path();
    QDir().mkpath(folder);
    qputenv("MARVIX_HOME", QFile::encodeName(folder));
}

// A fresh temporary program folder (with its works folder) as the program folder of this run.
inline void useTemporaryProgramFolder(const QTemporaryDir &dir) {
    QDir(dir.path()).mkpath(QStringLiteral("works"));
    qputenv("MARVIX_HOME", dir.path().toLocal8Bit());
}

// A database of its own on the PostgreSQL server tests/pg.sh names, dropped again when this goes
// out of scope. Without a named server there is none (settings() is empty).
class ScratchPgDatabase {
public:
    ScratchPgDatabase() : m_admin(QStringLiteral("benchadmin")) {
        const QByteArray host = qgetenv("MARVIX_TEST_PGHOST");
        if (host.isEmpty())
            return;
        DbSettings pg;
        pg.engine = QStringLiteral("postgres");
        pg.host = QString::fromLocal8Bit(host);
        pg.port = qEnvironmentVariableIntValue("MARVIX_TEST_PGPORT");
        pg.user = qEnvironmentVariable("MARVIX_TEST_PGUSER");
        pg.password = qEnvironmentVariable("MARVIX_TEST_PGPASSWORD");
        DbSettings admin = pg;
        admin.database = QStringLiteral("postgres");
        pg.database = QStringLiteral("bench_") + QUuid::createUuid().toString(QUuid::Id128).left(12);
        m_admin.open(admin);
        m_admin.exec(QStringLiteral("create database ") + pg.database);
        m_settings = pg;
    }
    ~ScratchPgDatabase() {
        if (!m_settings)
            return;
        try {
            m_admin.exec(QStringLiteral("drop database if exists %1 with (force)").arg(m_settings->database));
        } catch (...) {
        }
    }
    ScratchPgDatabase(const ScratchPgDatabase &) = delete;
    ScratchPgDatabase &operator=(const ScratchPgDatabase &) = delete;

    const std::optional<DbSettings> &settings() const { return m_settings; }

private:
    Connection m_admin;
    std::optional<DbSettings> m_settings;
};

} // namespace mx::bench
