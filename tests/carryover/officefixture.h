#pragma once
#include "data/connection.h"

#include <QString>
#include <QStringList>

namespace mx::test {

// An office kept on one PC: its SQLite file at path, with the schema and, when filled, documents
// of every kind (most of them posted), pictures' paths and blobs, and counters well past their
// first numbers.
void openOffice(Connection &c, const QString &path);
void fillOffice(Connection &c);

// Every row of every table of ours, one line per row as "table: col=value|...", each value
// written the same way whichever engine it was read from; sorted within each table.
QStringList everyRow(Connection &c);
QStringList tableRows(Connection &c, const QString &table);

// Overwrites the root page of a table in a closed SQLite file with garbage; false when it could not.
bool damageTable(const QString &path, const QString &table);

} // namespace mx::test
