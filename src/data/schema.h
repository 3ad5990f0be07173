#pragma once
#include "schemadef.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace mx {

class Connection;

// The schema version this program writes; older databases are brought up by numbered steps.
constexpr int kSchemaVersion = 15;

const TableDef *findTable(const QString &name);
const ColumnDef *findColumn(const QString &table, const QString &column);
// The kind a column of this name has in the first table that owns it ("" when unknown).
QString kindOfColumnName(const QString &column);
QString primaryKeyOf(const QString &table);

// SQL type text of a column on the connection's engine.
QString sqlType(const Connection &c, const ColumnDef &col);

// Creates every missing table on a new or old database, runs the upgrade steps and seeds
// the first rows. Safe to run on every start.
void ensureSchema(Connection &c);
// Creates every index of the schema that is not there yet (quietly when all are).
void createIndexes(Connection &c);
QString indexName(const IndexDef &ix);
int schemaVersion(const Connection &c);

// The groups the sample and customer editors preset ("样品资料库" under 全部样品, "客户资料"
// under 全部客户), each made where no group of that name is; a new office has them from the start.
void ensurePresetGroups(Connection &c);
// The lookup rows the windows preset (currency RMB at rate 1, unit PCS), each added where no row
// of that name is.
void ensurePresetLookups(Connection &c);

// The layout of an earlier version (1: without the columns of the start-up repairs; 2: with them
// but without their defaults), for tests of the upgrade path.
void createOldSchema(Connection &c, int version);
void createVersion1Schema(Connection &c);

// While it lives, emptying whole tables does not overwrite each freed page of an SQLite file
// (some builds do so by default, which writes every page of the emptied tables again, twice
// through the log); rows are still cleared where a page is written anyway, and compaction drops
// the freed pages from the file. Nothing on PostgreSQL. The connection's setting comes back after.
class WholeTableDeletes {
public:
    explicit WholeTableDeletes(Connection &c);
    ~WholeTableDeletes();
    WholeTableDeletes(const WholeTableDeletes &) = delete;
    WholeTableDeletes &operator=(const WholeTableDeletes &) = delete;

private:
    Connection &m_c;
    QString m_before; // empty: nothing to put back
};

} // namespace mx
