#pragma once

#include <QString>
#include <QVariantMap>

struct sqlite3;
struct sqlite3_stmt;
class QSqlDatabase;

namespace mx {

class Connection;

// The SQLite connection's own handle, when the Qt driver runs on the same libsqlite3 as this
// program (as Debian builds it); null otherwise, and the caller goes through Qt instead.
sqlite3 *sqliteHandle(const QSqlDatabase &db);

// Why a connection of this program's own on a file the driver has open would be unsafe: the
// driver runs on another SQLite library (version, source id) than the program, and two libraries
// in one process drop each other's file locks. "" when they are one library; else the refusal
// for the operator, naming both.
QString sqliteLibraryDifference(const QString &driverVersion, const QString &driverSourceId);
// The same for an open SQLite connection of the driver (asked once per process).
QString sqliteLibraryDifference(const QSqlDatabase &db);

// Binds each named parameter of the statement (":p1" from params["p1"], missing ones null) as
// Connection::exec would; the first SQLite error code, or 0.
int bindNamedParams(sqlite3_stmt *st, const QVariantMap &params, const Connection &c);

} // namespace mx
