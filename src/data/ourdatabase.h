#pragma once
#include <QString>
#include <QStringList>

namespace mx {

class Connection;

// The tables that every database of this program holds, whatever its version.
const QStringList &signatureTables();

// Whether a list of table names is one of ours: it holds every signature table.
bool isOurTableSet(const QStringList &tables);

// SQLite: why the file at path may not be opened as this program's database ("" when it may: no
// file, an empty one, or one of ours). Looks at it read-only, so a file that is not ours is left
// exactly as it was; one with another program's write left unfinished (a hot journal) is looked at
// as it stands, without the rollback a reader would make.
QString foreignDatabaseFile(const QString &path);

// SQLite: the layout version of the database file at path, looked at read-only as above (0 for
// no file, an empty one, or one without our tables), so that a file of a newer program is refused
// before anything writes to it.
int databaseFileVersion(const QString &path);

// The same for an open connection (the server's database): "" when it holds no table or ours.
QString foreignDatabase(const Connection &c);

// The tables of an office's own data: samples, partners, documents. A new office holds no row of
// them; the rows every new database starts with (options, operators, counters, the first cash
// account and groups) are elsewhere.
const QStringList &officeTables();

// SQLite: whether the database file at path holds an office: a row of officeTables(). A file that
// is missing holds none; one that cannot be read counts as holding one, so that nothing is
// replaced or started anew on a guess.
bool databaseFileHoldsOffice(const QString &path);

// The same for a dump of the server (mxdb.dump), read by the server's client tools; without them,
// or when the dump cannot be read, it counts as holding one.
bool dumpHoldsOffice(const QString &file);

} // namespace mx
