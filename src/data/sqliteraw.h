#pragma once

#include <QVariantMap>

struct sqlite3;
struct sqlite3_stmt;
class QSqlDatabase;

namespace mx {

class Connection;

// The SQLite connection's own handle, when the Qt driver runs on the same libsqlite3 as this
// program (as Debian builds it); null otherwise, and the caller goes through Qt instead.
sqlite3 *sqliteHandle(const QSqlDatabase &db);

// Binds each named parameter of the statement (":p1" from params["p1"], missing ones null) as
// Connection::exec would; the first SQLite error code, or 0.
int bindNamedParams(sqlite3_stmt *st, const QVariantMap &params, const Connection &c);

} // namespace mx
