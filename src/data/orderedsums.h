#pragma once

#include <QString>
#include <QVariantList>
#include <QVariantMap>

namespace mx {

class Connection;

// Lines read in the order of their key columns, each run of equal keys summed into one row.
struct OrderedSums {
    QString select; // the key columns (text) first, then the values to sum; ordered by the keys
    QVariantMap params;
    int keys = 0;
    QString insert; // "insert into t (...) values (?, ...)": the keys, then the sums
};

// True where the rows can be summed this way: SQLite, reached through its own handle.
bool canInsertOrderedSums(const Connection &c);

// What "insert ... select keys, sum(..) ... group by keys order by keys" inserts, in the same
// order and with the same sums (nulls skipped, null where every value is). The lines are read
// on a connection and a thread of their own while this connection inserts the groups already
// read, so the two take about as long as the longer of them. Returns each value's sum over all
// the groups, as SQL's sum() over the inserted rows. Throws DatabaseError.
QVariantList insertOrderedSums(Connection &c, const OrderedSums &job);

} // namespace mx
