#pragma once
// The benches stand on the schema's own indexes: they name the ones their work looks rows up by
// and say which the database lacks, and create none themselves.
#include "data/connection.h"
#include "data/schema.h"

#include <QSqlQuery>
#include <QStringList>

#include <cstdio>
#include <initializer_list>

namespace mx::bench {

inline bool hasSchemaIndex(Connection &c, const QString &name) {
    return c.isPostgres()
               ? c.scalar(QStringLiteral("select count(*) from pg_indexes where schemaname = current_schema() "
                                         "and indexname = :n"),
                          {{QStringLiteral("n"), name.toLower()}})
                         .toInt() > 0
               : c.scalar(QStringLiteral("select count(*) from sqlite_master where type = 'index' and name = :n"),
                          {{QStringLiteral("n"), name}})
                         .toInt() > 0;
}

// Prints the schema indexes ("table(col,col)") the bench relies on that the database lacks, then
// refreshes the planner's statistics of a freshly generated database. Returns the missing ones.
inline QStringList checkSchemaIndexes(Connection &c, std::initializer_list<IndexDef> wanted) {
    QStringList missing;
    for (const IndexDef &ix : wanted)
        if (!hasSchemaIndex(c, indexName(ix)))
            missing << QStringLiteral("%1(%2)").arg(QLatin1String(ix.table), QLatin1String(ix.columns));
    if (missing.isEmpty())
        std::printf("the schema has the %d indexes this bench looks rows up by\n", int(wanted.size()));
    else
        std::printf("the schema LACKS %lld of the indexes this bench looks rows up by: %s\n",
                    static_cast<long long>(missing.size()), qPrintable(missing.join(QStringLiteral(" "))));
    c.exec(QStringLiteral("analyze"));
    return missing;
}

} // namespace mx::bench
