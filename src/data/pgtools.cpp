/*
 * Drives the PostgreSQL client tools to back up and restore only this program's tables and to look
 * inside archives. run starts a tool with a cleaned environment and moves a Ticker bar while it
 * works. It also hides the password in the tool's error text. A restore passes its gates in order:
 * pgCheckBackup refuses an archive with any entry outside ourTables or without the marker tables.
 * A use-list of our entries is then turned into an SQL script, and foreignStatement holds every
 * statement to a fixed pattern. Only then does psql drop our tables and run the script. A backup
 * is written to a .part file, checked the same way and renamed over the old one.
 */
#include "pgtools.h"

#include "errors.h"
#include "schemadef.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>

namespace mx {

namespace {

// Tables every database of this program holds; an archive without them is not ours.
const char *const kMarkerTables[] = {"config", "nextno", "opcrl"};

QProcessEnvironment childEnvironment(const DbSettings &s) {
    // The password is passed in the environment, not as an argument; connecting gives up after 10
    // seconds.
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

// A bar that moves while a tool runs whose end is not known: each tick covers a little of what is left.
struct Ticker {
    const PgProgress *progress = nullptr;
    int from = 0, to = 1000;
    double covered = 0;
    void tick() {
        if (!progress || !*progress)
            return;
        // Each tick covers 3% of what is left: with from 0 and to 950 the first tick shows 28, and
        // after 23 ticks, about 2.3 seconds at 100 ms, covered is near 0.50, so the bar slows and
        // never reaches to until done.
        covered += (1.0 - covered) * 0.03;
        (*progress)(from + int(covered * (to - from)));
    }
    void done() {
        if (progress && *progress)
            (*progress)(to);
    }
};

// Returns ok false with a reason when the tool is not found, cannot start or ends other than
// normally with exit code 0; output receives its standard output only after it has ended.
PgToolResult run(const PgToolCommand &cmd, const QString &secret = {}, QString *output = nullptr, Ticker *ticker = nullptr) {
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
    // the caller's bar moves (and its window is painted) while the tool runs
    while (p.state() != QProcess::NotRunning && !p.waitForFinished(ticker ? 100 : -1))
        if (ticker)
            ticker->tick();
    if (ticker)
        ticker->done();
    r.ok = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    r.detail = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
    if (output)
        *output = QString::fromUtf8(p.readAllStandardOutput());
    // With nothing on standard error the reason reads e.g. "pg_dump failed (1)".
    if (!r.ok && r.detail.isEmpty())
        r.detail = QStringLiteral("%1 failed (%2)").arg(QFileInfo(cmd.program).fileName()).arg(p.exitCode());
    if (!secret.isEmpty())
        r.detail.replace(secret, QStringLiteral("***"));
    return r;
}

// The tables of this program's schema: the only ones a restore drops or loads.
const QSet<QString> &ourTables() {
    // Built once: schemainfo plus every schema table, lowercased to match the lowercased names
    // read from listings.
    static const QSet<QString> t = [] {
        QSet<QString> out{QStringLiteral("schemainfo")};
        for (const TableDef &d : schemaTables())
            out.insert(QString::fromLatin1(d.name).toLower());
        return out;
    }();
    return t;
}

// A sequence of one of our tables' counters: <table>_<column>_seq.
bool isOurSequence(const QString &name) {
    if (!name.endsWith(QLatin1String("_seq")))
        return false;
    for (const QString &t : ourTables())
        if (name.startsWith(t + QLatin1Char('_')) && name.size() > t.size() + 5)
            return true;
    return false;
}

// One entry of an archive's table of contents.
struct ArchiveEntry {
    QString line; // as listed, for the use-list
    QString kind; // "TABLE", "TABLE DATA", "SEQUENCE SET" ...
    QStringList words; // schema, name(s), owner
};

// The kinds a backup of our schema holds, longest first so that "TABLE DATA" is not "TABLE".
const QStringList &restorableKinds() {
    // The first kind a description starts with wins, so "TABLE DATA" must come before "TABLE" and
    // each "SEQUENCE ..." before "SEQUENCE".
    static const QStringList k{QStringLiteral("SEQUENCE OWNED BY"), QStringLiteral("SEQUENCE SET"),
                               QStringLiteral("FK CONSTRAINT"),     QStringLiteral("TABLE DATA"),
                               QStringLiteral("CONSTRAINT"),        QStringLiteral("SEQUENCE"),
                               QStringLiteral("DEFAULT"),           QStringLiteral("TABLE"),
                               QStringLiteral("INDEX")};
    return k;
}

// Entries an older dump tool adds for the standard schema and language: left out, not refused.
bool isStandardEntry(const QString &desc) {
    static const QStringList harmless{QStringLiteral("SCHEMA - public"),           QStringLiteral("COMMENT - SCHEMA public"),
                                      QStringLiteral("ACL - SCHEMA public"),       QStringLiteral("EXTENSION - plpgsql"),
                                      QStringLiteral("COMMENT - EXTENSION plpgsql"), QStringLiteral("ENCODING - ENCODING"),
                                      QStringLiteral("STDSTRINGS - STDSTRINGS"),   QStringLiteral("SEARCHPATH - SEARCHPATH")};
    for (const QString &h : harmless)
        if (desc.startsWith(h + QLatin1Char(' ')) || desc == h)
            return true;
    return false;
}

// Lists the archive with pg_restore: every TABLE name goes to tables, entries of our objects to
// entries, and the description of any other entry, the standard ones aside, to foreign.
PgToolResult listArchive(const QString &file, QStringList &tables, QList<ArchiveEntry> *entries = nullptr,
                         QStringList *foreign = nullptr) {
    QString listing;
    PgToolResult r = run({findPgTool(QStringLiteral("pg_restore")), {QStringLiteral("--list"), file},
                          QProcessEnvironment::systemEnvironment()},
                         {}, &listing);
    // "215; 1259 16389 TABLE public config owner"
    static const QRegularExpression re(QStringLiteral("^\\d+;\\s*\\d+\\s+\\d+\\s+(.*)$"));
    for (const QString &line : listing.split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch m = re.match(line.trimmed());
        if (!m.hasMatch())
            continue;
        const QString desc = m.captured(1).trimmed();
        ArchiveEntry e;
        e.line = line.trimmed();
        for (const QString &k : restorableKinds()) {
            if (desc.startsWith(k + QLatin1Char(' '))) {
                e.kind = k;
                // E.g. "TABLE public config owner" gives kind TABLE and words public, config,
                // owner, so the name is words[1].
                e.words = desc.mid(k.size() + 1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
                break;
            }
        }
        if (e.kind == QLatin1String("TABLE") && e.words.size() >= 2)
            tables << e.words[1].toLower();
        if (isStandardEntry(desc))
            continue;
        // the object's own name: a table, or the table a default or constraint belongs to
        const QString name = e.words.value(1).toLower();
        bool ours = false;
        if (e.kind == QLatin1String("TABLE") || e.kind == QLatin1String("TABLE DATA") || e.kind == QLatin1String("DEFAULT")
            || e.kind == QLatin1String("CONSTRAINT") || e.kind == QLatin1String("FK CONSTRAINT"))
            ours = ourTables().contains(name);
        else if (e.kind.startsWith(QLatin1String("SEQUENCE")))
            ours = isOurSequence(name);
        else if (e.kind == QLatin1String("INDEX"))
            ours = isPlainIdentifier(name); // its table is checked in the script
        if (!ours) {
            if (foreign)
                *foreign << desc;
            continue;
        }
        if (entries)
            entries->append(e);
    }
    return r;
}

// The script a restore runs, statement by statement: only what builds and fills our tables.
// Returns the first statement that is anything else ("" when all are).
QString foreignStatement(const QString &script) {
    static const QRegularExpression allowed(
        QStringLiteral("^(?:"
                       "CREATE TABLE (?:public\\.)?(\\w+) \\("
                       "|ALTER TABLE (?:ONLY )?(?:public\\.)?(\\w+) (?:ALTER COLUMN \\w+ SET DEFAULT nextval\\('(?:public\\.)?\\w+'::regclass\\)|ADD CONSTRAINT \\w+ (?:PRIMARY KEY|UNIQUE|FOREIGN KEY) )"
                       "|CREATE SEQUENCE (?:public\\.)?(\\w+)\\s"
                       "|ALTER SEQUENCE (?:public\\.)?(\\w+) OWNED BY (?:public\\.)?(\\w+)\\.\\w+$"
                       "|ALTER TABLE (?:public\\.)?(\\w+) ALTER COLUMN \\w+ ADD GENERATED"
                       "|SELECT pg_catalog\\.setval\\('(?:public\\.)?(\\w+)', \\d+, (?:true|false)\\)$"
                       "|SELECT pg_catalog\\.set_config\\('search_path', '', false\\)$"
                       "|SET (?:statement_timeout|lock_timeout|idle_in_transaction_session_timeout|client_encoding|"
                       "standard_conforming_strings|check_function_bodies|xmloption|client_min_messages|row_security|"
                       "default_tablespace|default_table_access_method|default_with_oids) = [\\w']*$"
                       "|COPY (?:public\\.)?(\\w+) \\([\\w, ]*\\) FROM stdin$"
                       "|CREATE (?:UNIQUE )?INDEX \\w+ ON (?:ONLY )?(?:public\\.)?(\\w+) USING btree \\([\\w, ]*\\)$"
                       ")"),
        QRegularExpression::DotMatchesEverythingOption);
    QString statement;
    bool inCopy = false;
    // simplified() joins a multi-line statement into one line of single spaces, so the patterns
    // see it whole.
    auto judge = [&](QString st) -> bool {
        st = st.simplified();
        if (st.endsWith(QLatin1Char(';')))
            st.chop(1);
        if (st.isEmpty())
            return true;
        // one statement only: no further semicolon outside quotes
        bool quoted = false;
        // Quotes toggle a flag, so a doubled quote inside a string toggles twice and keeps the
        // state; e.g. "SET x = 1; DROP ..." is refused.
        for (const QChar ch : st) {
            if (ch == QLatin1Char('\''))
                quoted = !quoted;
            else if (ch == QLatin1Char(';') && !quoted)
                return false;
        }
        const QRegularExpressionMatch m = allowed.match(st);
        if (!m.hasMatch())
            return false;
        // String literals are blanked first, so parentheses and words inside a default do not
        // count.
        if (st.startsWith(QLatin1String("CREATE TABLE "))) {
            // columns with types, NOT NULL and literal defaults only: nothing that computes
            QString bare = st;
            static const QRegularExpression literal(QStringLiteral("'[^']*'"));
            bare.replace(literal, QStringLiteral("''"));
            static const QRegularExpression call(QStringLiteral("(\\w+)\\s*\\("));
            static const QSet<QString> typeWords{QStringLiteral("varying"), QStringLiteral("character"),
                                                 QStringLiteral("numeric"), QStringLiteral("char"),
                                                 QStringLiteral("timestamp"), QStringLiteral("time")};
            bool first = true;
            for (auto it = call.globalMatch(bare); it.hasNext();) {
                const QString w = it.next().captured(1).toLower();
                if (first) { // the table's own name before its column list
                    first = false;
                    continue;
                }
                // E.g. "character varying(40)" and "numeric(12,2)" pass, while "default now()"
                // fails on now.
                if (!typeWords.contains(w))
                    return false;
            }
            static const QRegularExpression computed(QStringLiteral("\\b(?:GENERATED|CHECK|REFERENCES|COLLATE|INHERITS|PARTITION)\\b"),
                                                     QRegularExpression::CaseInsensitiveOption);
            if (computed.match(bare).hasMatch())
                return false;
        }
        // Every name an alternative captured must be one of our tables or their sequences, e.g.
        // config in "COPY config (id, name) FROM stdin"; captures of other alternatives are empty
        // and skipped.
        for (int i = 1; i <= m.lastCapturedIndex(); ++i) {
            const QString n = m.captured(i).toLower();
            if (!n.isEmpty() && !ourTables().contains(n) && !isOurSequence(n))
                return false;
        }
        return true;
    };
    for (const QString &raw : script.split(QLatin1Char('\n'))) {
        if (inCopy) {
            // COPY data rows are skipped up to their "\." end line, so they are never judged as
            // statements.
            if (raw == QLatin1String("\\."))
                inCopy = false;
            continue;
        }
        // Blank and comment lines are dropped only between statements; inside one they are kept.
        if (statement.isEmpty() && (raw.trimmed().isEmpty() || raw.startsWith(QLatin1String("--"))))
            continue;
        if (statement.isEmpty() && raw.startsWith(QLatin1Char('\\'))) {
            // the tool's own guard around the script is the only client command allowed
            static const QRegularExpression guard(QStringLiteral("^\\\\(?:un)?restrict [A-Za-z0-9]+$"));
            if (guard.match(raw).hasMatch())
                continue;
            return raw;
        }
        statement += raw + QLatin1Char('\n');
        // A statement ends at a line ending in ';', so a CREATE TABLE spread over lines is judged
        // whole at its closing ");".
        if (raw.endsWith(QLatin1Char(';'))) {
            if (!judge(statement))
                return statement.trimmed();
            // After an accepted COPY the following lines are its data.
            inCopy = statement.startsWith(QLatin1String("COPY "));
            statement.clear();
        }
    }
    // Text left without a closing ';' counts as foreign.
    if (!statement.trimmed().isEmpty())
        return statement.trimmed();
    return {};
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
    // Newest version first by numeric comparison, so "16" comes before "9", which a plain string
    // sort would put first.
    std::sort(versions.begin(), versions.end(), [&](const QString &a, const QString &b) { return numeric.compare(a, b) > 0; });
    for (const QString &v : versions) {
        const QString path = lib.filePath(v + QStringLiteral("/bin/") + name);
        if (QFileInfo(path).isExecutable())
            return path;
    }
    // An empty result makes run report the tools as not installed.
    return {};
}

PgToolCommand pgDumpCommand(const DbSettings &s, const QString &file) {
    PgToolCommand cmd;
    cmd.program = findPgTool(QStringLiteral("pg_dump"));
    cmd.arguments = connectionArguments(s);
    // The custom format is the one pg_restore can list and pick entries from.
    cmd.arguments << QStringLiteral("--format=custom") << QStringLiteral("--file=") + file
                  << QStringLiteral("--dbname=") + s.database;
    // our tables only (with their counters, keys and indexes): what a restore will load
    QStringList names(ourTables().cbegin(), ourTables().cend());
    // One --table per table of ours, sorted so the arguments come out in the same order every
    // time.
    names.sort();
    for (const QString &t : names)
        cmd.arguments << QStringLiteral("--table=") + t;
    cmd.environment = childEnvironment(s);
    return cmd;
}

PgToolResult pgCheckBackup(const QString &file) {
    PgToolResult r;
    if (!QFileInfo(file).isFile()) {
        r.detail = QStringLiteral("%1: no such file").arg(file);
        return r;
    }
    QStringList tables, foreign;
    r = listArchive(QFileInfo(file).absoluteFilePath(), tables, nullptr, &foreign);
    if (!r.ok)
        return r;
    // At most five of the foreign descriptions are shown in the reason.
    if (!foreign.isEmpty()) {
        // functions, extensions, large objects, other tables: never run by a restore
        r.ok = false;
        r.detail = QStringLiteral("%1: not a backup of this program's database (it also holds %2)")
                       .arg(file, foreign.mid(0, 5).join(QStringLiteral("; ")));
        return r;
    }
    // tables holds lowercased names, which these lowercase markers match.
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

PgToolResult pgBackup(const DbSettings &s, const QString &file, const PgProgress &progress) {
    // the old backup stays until the new one is complete
    const QString part = file + QStringLiteral(".part");
    // Any stale .part is removed first, since the NewOnly open below fails when the file already
    // exists.
    QFile::remove(part);
    QDir().mkpath(QFileInfo(file).absolutePath());
    {
        // made owner-only before the tool writes into it
        QFile made(part);
        if (!made.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
            PgToolResult r;
            r.detail = QStringLiteral("%1: cannot be written").arg(part);
            return r;
        }
    }
    Ticker dumping{&progress, 0, 950};
    // The dump covers 0 to 950 of the bar, and the password is hidden in any error it reports.
    PgToolResult r = run(pgDumpCommand(s, part), s.password, nullptr, &dumping);
    if (r.ok)
        r = pgCheckBackup(part);
    if (r.ok) {
        QFile::setPermissions(part, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // The old backup is removed before the rename, since QFile::rename does not overwrite an
        // existing file.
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

PgToolResult pgRestore(const DbSettings &s, const QString &file, const PgProgress &progress) {
    PgToolResult r = pgCheckBackup(file);
    if (!r.ok)
        return r;
    // the archive's entries of our tables become a script in a private folder, which is read
    // through before it runs, after the drop, in one transaction
    QTemporaryDir tmp;
    if (!tmp.isValid()) {
        r.ok = false;
        r.detail = tmp.errorString();
        return r;
    }
    QStringList tables;
    QList<ArchiveEntry> entries;
    r = listArchive(QFileInfo(file).absoluteFilePath(), tables, &entries);
    if (!r.ok)
        return r;
    // The use-list limits pg_restore to the listed entries, all of them ours, since foreign ones
    // were refused above.
    const QString useList = tmp.filePath(QStringLiteral("restore.list"));
    {
        QFile f(useList);
        if (!f.open(QIODevice::WriteOnly)) {
            r.ok = false;
            r.detail = f.errorString();
            return r;
        }
        for (const ArchiveEntry &e : entries)
            f.write(e.line.toUtf8() + '\n');
    }
    const QString script = tmp.filePath(QStringLiteral("restore.sql"));
    Ticker scripting{&progress, 0, 200};
    // With --file the tool writes the script instead of connecting; the no-owner, privilege and
    // comment options keep those statements out of it, so it holds only what foreignStatement
    // allows. This step covers 0 to 200 of the bar.
    r = run({findPgTool(QStringLiteral("pg_restore")),
             {QStringLiteral("--no-owner"), QStringLiteral("--no-privileges"), QStringLiteral("--no-comments"),
              QStringLiteral("--use-list=") + useList, QStringLiteral("--file=") + script, QFileInfo(file).absoluteFilePath()},
             QProcessEnvironment::systemEnvironment()},
            {}, nullptr, &scripting);
    if (!r.ok)
        return r;
    {
        QFile f(script);
        if (!f.open(QIODevice::ReadOnly)) {
            r.ok = false;
            r.detail = f.errorString();
            return r;
        }
        const QString bad = foreignStatement(QString::fromUtf8(f.readAll()));
        if (!bad.isEmpty()) {
            r.ok = false;
            r.detail = QStringLiteral("%1: not a backup of this program's database (statement: %2)").arg(file, bad.left(200));
            return r;
        }
    }
    // our tables go, so that none outlives the restore with rows of its own; others are not touched
    QStringList names(ourTables().cbegin(), ourTables().cend());
    names.sort();
    const QString dropOurs = QStringLiteral(
                                 "do $$ declare t text; begin foreach t in array array['%1'] loop "
                                 "execute format('drop table if exists %I cascade', t); end loop; end $$")
                                 .arg(names.join(QStringLiteral("','")));
    PgToolCommand psql;
    psql.program = findPgTool(QStringLiteral("psql"));
    psql.arguments = connectionArguments(s);
    // ON_ERROR_STOP ends psql at the first error with a failing exit code; the drop runs before
    // the script.
    psql.arguments << QStringLiteral("--no-psqlrc") << QStringLiteral("--quiet") << QStringLiteral("--set=ON_ERROR_STOP=1")
                   << QStringLiteral("--single-transaction") << QStringLiteral("--dbname=") + s.database
                   << QStringLiteral("--command=") + dropOurs << QStringLiteral("--file=") + script;
    psql.environment = childEnvironment(s);
    // another PC's lock must not make the restore wait for ever
    psql.environment.insert(QStringLiteral("PGOPTIONS"), QStringLiteral("-c lock_timeout=60000 -c client_min_messages=warning"));
    // Loading moves the bar from 200 to 1000.
    Ticker loading{&progress, 200, 1000};
    return run(psql, s.password, nullptr, &loading);
}

bool pgArchiveHoldsRows(const QString &file, const QStringList &tables) {
    const QString tool = findPgTool(QStringLiteral("pg_restore"));
    // Without the tool or the file the answer is true, so nothing is replaced on a guess.
    if (tool.isEmpty() || !QFileInfo(file).isFile())
        return true;
    // Only the data of the named tables, written to standard output; error output is discarded.
    QStringList args{QStringLiteral("--data-only"), QStringLiteral("--file=-")};
    for (const QString &t : tables)
        args << QStringLiteral("--table=") + t;
    args << QFileInfo(file).absoluteFilePath();
    QProcess p;
    p.setProgram(tool);
    p.setArguments(args);
    p.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    p.setStandardInputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start();
    if (!p.waitForStarted())
        return true;
    // the data of a table comes as "COPY … FROM stdin;", its rows, then "\.": the first row is
    // enough, and the tool is stopped there rather than writing out a large office
    bool copying = false, found = false;
    auto take = [&] {
        while (!found && p.canReadLine()) {
            const QByteArray line = p.readLine().trimmed();
            if (copying)
                found = line != "\\.";
            // E.g. "COPY public.product (...) FROM stdin;" sets copying; "\." next means an empty
            // table and copying ends, while any other next line sets found.
            copying = !found && line.startsWith("COPY ") && line.endsWith("FROM stdin;");
        }
    };
    for (;;) {
        take();
        // The wait returns false once the tool has ended and has nothing more to read; the take
        // after the loop reads what is left in the buffer.
        if (found || !p.waitForReadyRead(-1))
            break;
    }
    take();
    if (found) {
        // Once a row is seen the tool is killed rather than left to write out the rest.
        p.kill();
        p.waitForFinished();
        return true;
    }
    p.waitForFinished(-1);
    // an archive that cannot be read is taken to hold something: nothing is replaced on a guess
    return p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0;
}

void vacuumAnalyze(Connection &c) {
    // VACUUM cannot run inside a transaction, so it is refused here instead of failing in the
    // database.
    if (c.inTransaction())
        throw DatabaseError(QStringLiteral("VACUUM cannot run inside a transaction"));
    if (c.isPostgres()) {
        c.exec(QStringLiteral("VACUUM ANALYZE"));
    } else {
        // SQLite has no combined VACUUM ANALYZE, so the two run one after the other.
        c.exec(QStringLiteral("VACUUM"));
        c.exec(QStringLiteral("ANALYZE"));
    }
}

} // namespace mx
