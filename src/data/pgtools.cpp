#include "pgtools.h"

#include "errors.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>

namespace mx {

namespace {

// Tables every database of this program holds; an archive without them is not ours.
const char *const kMarkerTables[] = {"config", "nextno", "opcrl"};

QProcessEnvironment childEnvironment(const DbSettings &s) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // only the settings say where to connect
    for (const char *v : {"PGHOST", "PGHOSTADDR", "PGPORT", "PGDATABASE", "PGUSER", "PGSERVICE", "PGSERVICEFILE",
                          "PGPASSFILE", "PGOPTIONS"})
        env.remove(QString::fromLatin1(v));
    env.insert(QStringLiteral("PGPASSWORD"), s.password);
    env.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QStringLiteral("10"));
    env.insert(QStringLiteral("PGAPPNAME"), QStringLiteral("marvix"));
    return env;
}

QStringList connectionArguments(const DbSettings &s) {
    return {QStringLiteral("--host=") + s.host, QStringLiteral("--port=") + QString::number(s.port),
            QStringLiteral("--username=") + s.user, QStringLiteral("--no-password")};
}

PgToolResult run(const PgToolCommand &cmd, const QString &secret = {}, QString *output = nullptr) {
    PgToolResult r;
    if (cmd.program.isEmpty()) {
        r.detail = QStringLiteral("PostgreSQL client tools not installed");
        return r;
    }
    QProcess p;
    p.setProgram(cmd.program);
    p.setArguments(cmd.arguments);
    p.setProcessEnvironment(cmd.environment);
    p.setStandardInputFile(QProcess::nullDevice());
    p.start();
    if (!p.waitForStarted()) {
        r.detail = p.errorString();
        return r;
    }
    p.waitForFinished(-1);
    r.ok = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    r.detail = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
    if (output)
        *output = QString::fromUtf8(p.readAllStandardOutput());
    if (!r.ok && r.detail.isEmpty())
        r.detail = QStringLiteral("%1 failed (%2)").arg(QFileInfo(cmd.program).fileName()).arg(p.exitCode());
    if (!secret.isEmpty())
        r.detail.replace(secret, QStringLiteral("***"));
    return r;
}

PgToolResult listArchive(const QString &file, QStringList &tables) {
    QString listing;
    PgToolResult r = run({findPgTool(QStringLiteral("pg_restore")), {QStringLiteral("--list"), file},
                          QProcessEnvironment::systemEnvironment()},
                         {}, &listing);
    // "215; 1259 16389 TABLE public config owner"
    static const QRegularExpression re(QStringLiteral("^\\d+;\\s*\\d+\\s+\\d+\\s+TABLE\\s+\\S+\\s+(\\w+)\\s"),
                                       QRegularExpression::MultilineOption);
    for (auto it = re.globalMatch(listing); it.hasNext();)
        tables << it.next().captured(1).toLower();
    return r;
}

} // namespace

QString findPgTool(const QString &name) {
    const QString inPath = QStandardPaths::findExecutable(name);
    if (!inPath.isEmpty())
        return inPath;
    QDir lib(QStringLiteral("/usr/lib/postgresql"));
    QStringList versions = lib.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QCollator numeric;
    numeric.setNumericMode(true);
    std::sort(versions.begin(), versions.end(), [&](const QString &a, const QString &b) { return numeric.compare(a, b) > 0; });
    for (const QString &v : versions) {
        const QString path = lib.filePath(v + QStringLiteral("/bin/") + name);
        if (QFileInfo(path).isExecutable())
            return path;
    }
    return {};
}

PgToolCommand pgDumpCommand(const DbSettings &s, const QString &file) {
    PgToolCommand cmd;
    cmd.program = findPgTool(QStringLiteral("pg_dump"));
    cmd.arguments = connectionArguments(s);
    cmd.arguments << QStringLiteral("--format=custom") << QStringLiteral("--file=") + file
                  << QStringLiteral("--dbname=") + s.database;
    cmd.environment = childEnvironment(s);
    return cmd;
}

PgToolResult pgCheckBackup(const QString &file) {
    PgToolResult r;
    if (!QFileInfo(file).isFile()) {
        r.detail = QStringLiteral("%1: no such file").arg(file);
        return r;
    }
    QStringList tables;
    r = listArchive(QFileInfo(file).absoluteFilePath(), tables);
    if (!r.ok)
        return r;
    for (const char *t : kMarkerTables) {
        if (!tables.contains(QString::fromLatin1(t))) {
            r.ok = false;
            r.detail = QStringLiteral("%1: not a backup of this program's database (no table %2)")
                           .arg(file, QString::fromLatin1(t));
            return r;
        }
    }
    return r;
}

PgToolResult pgBackup(const DbSettings &s, const QString &file) {
    // the old backup stays until the new one is complete
    const QString part = file + QStringLiteral(".part");
    QFile::remove(part);
    QDir().mkpath(QFileInfo(file).absolutePath());
    PgToolResult r = run(pgDumpCommand(s, part), s.password);
    if (r.ok)
        r = pgCheckBackup(part);
    if (r.ok) {
        QFile::setPermissions(part, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QFile::remove(file);
        if (!QFile::rename(part, file)) {
            r.ok = false;
            r.detail = QStringLiteral("%1: cannot be written").arg(file);
        }
    }
    if (!r.ok)
        QFile::remove(part);
    return r;
}

PgToolResult pgRestore(const DbSettings &s, const QString &file) {
    PgToolResult r = pgCheckBackup(file);
    if (!r.ok)
        return r;
    // the archive becomes a script in a private folder, then runs after the drop in one transaction
    QTemporaryDir tmp;
    if (!tmp.isValid()) {
        r.ok = false;
        r.detail = tmp.errorString();
        return r;
    }
    const QString script = tmp.filePath(QStringLiteral("restore.sql"));
    r = run({findPgTool(QStringLiteral("pg_restore")),
             {QStringLiteral("--no-owner"), QStringLiteral("--no-privileges"), QStringLiteral("--file=") + script,
              QFileInfo(file).absoluteFilePath()},
             QProcessEnvironment::systemEnvironment()});
    if (!r.ok)
        return r;
    // every table goes, so that none outlives the restore with rows of its own
    const QString dropAll = QStringLiteral(
        "do $$ declare r record; begin "
        "for r in select tablename from pg_catalog.pg_tables where schemaname = current_schema() loop "
        "execute format('drop table if exists %I cascade', r.tablename); end loop; end $$");
    PgToolCommand psql;
    psql.program = findPgTool(QStringLiteral("psql"));
    psql.arguments = connectionArguments(s);
    psql.arguments << QStringLiteral("--no-psqlrc") << QStringLiteral("--quiet") << QStringLiteral("--set=ON_ERROR_STOP=1")
                   << QStringLiteral("--single-transaction") << QStringLiteral("--dbname=") + s.database
                   << QStringLiteral("--command=") + dropAll << QStringLiteral("--file=") + script;
    psql.environment = childEnvironment(s);
    // another PC's lock must not make the restore wait for ever
    psql.environment.insert(QStringLiteral("PGOPTIONS"), QStringLiteral("-c lock_timeout=60000 -c client_min_messages=warning"));
    return run(psql, s.password);
}

void vacuumAnalyze(Connection &c) {
    if (c.inTransaction())
        throw DatabaseError(QStringLiteral("VACUUM cannot run inside a transaction"));
    if (c.isPostgres()) {
        c.exec(QStringLiteral("VACUUM ANALYZE"));
    } else {
        c.exec(QStringLiteral("VACUUM"));
        c.exec(QStringLiteral("ANALYZE"));
    }
}

} // namespace mx
