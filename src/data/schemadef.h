#pragma once
#include <QString>
#include <QVariant>
#include <utility>
#include <vector>

namespace mx {
// kind: "t" text(width), "f" double, "b" yes/no, "dt" date/time, "m" memo (long text),
//       "bl" binary (picture), "ai" counter (auto increment integer), "i" integer
struct ColumnDef {
    const char *name;
    const char *kind;
    int width = 0;        // text width; 0 for other kinds
    bool notNull = false; // balances, stock, month/year totals that posting adds to: NOT NULL DEFAULT 0
    // default other than the kind's own: "true" for a yes/no column, the text itself for a text or memo
    const char *defaultValue = nullptr;
};
struct TableDef {
    const char *name;
    const char *primaryKey; // column name, or "" when the table has no single key
    std::vector<ColumnDef> columns;
};
struct SeedRow {
    const char *table;
    std::vector<std::pair<const char *, QVariant>> values;
};
// An index on one or more columns ("cuintno,spintno"), named ix_<table>_<columns>.
struct IndexDef {
    const char *table;
    const char *columns;
};
const std::vector<TableDef> &schemaTables();
// every column a list's search or order, a posting, a reversal, a picker or a report fill looks
// rows up by
const std::vector<IndexDef> &schemaIndexes();
// rows a new database must hold before the program ever writes them (opcrl, config, company and
// dateconfig are seeded by the schema builder itself)
const std::vector<SeedRow> &seedRows();
} // namespace mx
