#pragma once
#include <QString>
#include <QVariant>

#include <vector>

namespace mx {

// A column a write statement fills straight from a placeholder, with the column's text width.
struct WidthCheck {
    QString placeholder; // without the colon
    QString table;
    QString column;
    int width = 0;
};

// The text columns of known width that an INSERT (insert into t (a, b) values (:p1, :p2)) or an
// UPDATE (update t set a = :p1, b = :p2 where ...) fills straight from a placeholder. A value
// worked on in the statement (coalesce(:p1, ''), a select) is not looked at.
std::vector<WidthCheck> widthChecksOf(const QString &sql);
// The same, worked out once per statement text and kept (for any thread).
std::vector<WidthCheck> widthChecksFor(const QString &sql);

// Refuses a text longer than its column, naming the table and the column, as the Dataset does:
// SQLite would keep it whole, PostgreSQL refuse it without saying which column.
void checkTextFits(const QString &table, const QString &column, int width, const QVariant &value);

} // namespace mx
