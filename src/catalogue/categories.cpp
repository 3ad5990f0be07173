/*
 * Reads the category tables ptype and subtype: whole name columns as lists in key order, or one
 * category found by code or by name. Lookups run a fixed select with the condition and one
 * parameter p1 and throw Refusal with the caller's message when no row comes back.
 */
#include "categories.h"

#include "data/connection.h"
#include "data/errors.h"

#include <QSqlQuery>

namespace mx {

namespace {

QStringList column(Connection &c, const QString &sql, bool trimmed) {
    QSqlQuery q = c.exec(sql);
    QStringList out;
    while (q.next())
        out << (trimmed ? q.value(0).toString().trimmed() : q.value(0).toString());
    return out;
}

// Only the first matching row is read; with several categories of the same name, the rest are
// ignored.
Category lookup(Connection &c, const QString &condition, const QString &value, const QString &refusal) {
    QSqlQuery q =
        c.exec(QStringLiteral("SELECT * from ptype\n") + condition, {{QStringLiteral("p1"), value}});
    if (!q.next())
        throw Refusal(refusal);
    return {q.value(QStringLiteral("intno")).toString(), q.value(QStringLiteral("id")).toString(),
            q.value(QStringLiteral("name")).toString(), q.value(QStringLiteral("name1")).toString()};
}

} // namespace

// rows come in key order, which is the order they were added
QStringList categoryNames(Connection &c, bool trimmed) {
    return column(c, QStringLiteral("SELECT name from ptype order by intno"), trimmed);
}

QStringList categoryEnglishNames(Connection &c, bool trimmed) {
    return column(c, QStringLiteral("SELECT name1 from ptype order by intno"), trimmed);
}

Category categoryByCode(Connection &c, const QString &code) {
    // The code is trimmed before the lookup, but names are matched exactly as given, so a name
    // with stray spaces finds nothing.
    return lookup(c, QStringLiteral("WHERE (ID=:p1)"), code.trimmed(), CategoryMsg::NoSuchCode);
}

Category categoryByName(Connection &c, const QString &name) {
    return lookup(c, QStringLiteral("WHERE (name=:p1)"), name, CategoryMsg::NoSuchName);
}

Category categoryByEnglishName(Connection &c, const QString &name1) {
    return lookup(c, QStringLiteral("WHERE (name1=:p1)"), name1, CategoryMsg::NoSuchName);
}

QStringList subCategoryNames(Connection &c) {
    // Sub-categories are ordered by intno1, and their names are always trimmed.
    return column(c, QStringLiteral("SELECT name from subtype order by intno1"), true);
}

} // namespace mx
