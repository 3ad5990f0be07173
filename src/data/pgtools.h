#pragma once
#include "connection.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>

// Backup, restore and compaction of a PostgreSQL database through the server's client tools.
//
// The tools are started with argument lists (never a shell string); the password reaches them only
// through the environment of the child (PGPASSWORD), never the argument list, a file or a message.
// Close the data module's connection around a restore (as around the file copy of the SQLite
// database) and open it again afterwards: a connection of this PC holding a lock would make the
// restore wait.
//
//   PgToolResult r = pgBackup(settings, folder + "/mxdb.db");   // pg_dump custom format
//   if (!r.ok) ... show the backup failure message; r.detail is for the error log only
//   PgToolResult r = pgRestore(settings, folder + "/mxdb.db");  // checked first; all or nothing
//   vacuumAnalyze(conn);                                         // compaction after the purge
//
// A backup holds the tables of this program's schema only. A restore first checks that the file
// is a custom-format archive of this program's database (it holds the tables config, nextno and
// opcrl, and nothing but our tables with their counters, keys and indexes: no functions,
// extensions, large objects or other tables), reads through the SQL it would run, then, in one
// transaction, drops our tables (others are left alone) and loads the archive. When anything
// fails the database keeps its old content.

namespace mx {

// How a tool is run: program, argument list and the environment of the child.
struct PgToolCommand {
    QString program;
    QStringList arguments;
    QProcessEnvironment environment;
};

// How far a backup or restore has come, 0 to 1000; called every tenth of a second while a tool runs.
using PgProgress = std::function<void(int permille)>;

struct PgToolResult {
    bool ok = false;
    QString detail; // the tool's own error output, for the log; never holds the password
};

// Full path of a client tool ("pg_dump", "pg_restore", "psql"): from PATH, else the newest
// /usr/lib/postgresql/<version>/bin; empty when not installed.
QString findPgTool(const QString &name);

// The pg_dump run that writes a custom-format archive of our tables to file.
PgToolCommand pgDumpCommand(const DbSettings &s, const QString &file);

// Writes a custom-format archive to file, replacing a file of that name only once the new
// archive is complete and readable. The file is kept to its owner.
PgToolResult pgBackup(const DbSettings &s, const QString &file, const PgProgress &progress = {});

// Checks that file is a readable custom-format archive of this program's database holding
// nothing else.
PgToolResult pgCheckBackup(const QString &file);

// Replaces the database's content by the archive in file, after checking it.
PgToolResult pgRestore(const DbSettings &s, const QString &file, const PgProgress &progress = {});

// Whether the archive in file holds a row of any of tables. An archive that cannot be read counts
// as holding one. Reads the file only, without the server.
bool pgArchiveHoldsRows(const QString &file, const QStringList &tables);

// Compaction: VACUUM ANALYZE on PostgreSQL, VACUUM and ANALYZE on SQLite. Outside a transaction.
void vacuumAnalyze(Connection &c);

} // namespace mx
