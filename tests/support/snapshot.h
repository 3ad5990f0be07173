#pragma once
// Every table's rows, each as one text, in a fixed order, after a first line of column names: what
// the window walks compare before and after each action to see what an operator changed.
#include "data/connection.h"
#include "data/schemadef.h"

#include <QCryptographicHash>
#include <QMap>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

#include <algorithm>
#include <functional>

namespace mx::test {

// Tables and "table.column"s left out are those that change while an operator only looks.
inline QMap<QString, QStringList> tableContents(Connection &c, const QStringList &exemptTables,
                                                const QStringList &exemptColumns) {
    QMap<QString, QStringList> out;
    for (const TableDef &t : schemaTables()) {
        const QString name = QString::fromLatin1(t.name);
        if (exemptTables.contains(name))
            continue;
        QSqlQuery q = c.exec(QStringLiteral("select * from ") + name);
        QStringList columns;
        QList<int> kept;
        for (int i = 0; i < q.record().count(); ++i)
            if (!exemptColumns.contains(name + QLatin1Char('.') + q.record().fieldName(i).toLower())) {
                kept << i;
                columns << q.record().fieldName(i).toLower();
            }
        QStringList rows;
        while (q.next()) {
            QStringList f;
            for (int i : kept) {
                const QVariant v = q.value(i);
                // pictures and other blobs by their digest
                f << (v.isNull() ? QStringLiteral("<null>")
                                 : (v.typeId() == QMetaType::QByteArray
                                        ? QString::fromLatin1(
                                              QCryptographicHash::hash(v.toByteArray(), QCryptographicHash::Md5).toHex())
                                        : v.toString()));
            }
            rows << f.join(QChar(0x1f));
        }
        rows.sort();
        rows.prepend(columns.join(QChar(0x1f)));
        out.insert(name, rows);
    }
    return out;
}

// The rows of one table's snapshot by their first column, each split into its columns.
inline QMap<QString, QStringList> rowsByKey(const QStringList &snapshot) {
    QMap<QString, QStringList> out;
    for (int i = 1; i < snapshot.size(); ++i)
        out.insert(snapshot[i].section(QChar(0x1f), 0, 0), snapshot[i].split(QChar(0x1f)));
    return out;
}

// What to tell of the rows that differ between two snapshots.
struct ChangeFilter {
    bool deletions = true, additions = true;
    // a changed column worth telling (every one when empty)
    std::function<bool(const QString &column)> column;
    // a deleted or added row shown with its first columns beside its key
    bool withRow = true;
    // a table whose rows differ only where nothing is told still shows up
    bool everyChangedTable = true;
};

// One line per table whose rows changed: rows deleted, added, and the columns changed of a row
// that stayed (same first column), the first three of them.
inline QStringList describeChanges(const QMap<QString, QStringList> &before, const QMap<QString, QStringList> &after,
                                   const ChangeFilter &f = {}) {
    QStringList out;
    const QChar sep(0x1f);
    auto row = [&](const QString &key, const QStringList &fields) {
        return f.withRow ? QStringLiteral("%1 (%2)").arg(key, fields.mid(1, 3).join(QLatin1Char('|'))) : key;
    };
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        const QStringList now = after.value(it.key());
        if (now == it.value())
            continue;
        const QStringList columns = it.value().value(0).split(sep);
        const QMap<QString, QStringList> was = rowsByKey(it.value()), is = rowsByKey(now);
        QStringList what;
        for (auto w = was.cbegin(); w != was.cend(); ++w) {
            if (!is.contains(w.key())) {
                if (f.deletions)
                    what << QStringLiteral("deleted ") + row(w.key(), w.value());
                continue;
            }
            const QStringList n = is.value(w.key());
            QStringList cols;
            for (int i = 0; i < std::min(n.size(), w.value().size()); ++i)
                if (n[i] != w.value()[i] && (!f.column || f.column(columns.value(i))))
                    cols << QStringLiteral("%1 %2->%3").arg(columns.value(i), w.value()[i].left(20), n[i].left(20));
            if (!cols.isEmpty())
                what << QStringLiteral("changed %1: %2").arg(w.key(), cols.join(QStringLiteral(", ")));
        }
        if (f.additions)
            for (auto n = is.cbegin(); n != is.cend(); ++n)
                if (!was.contains(n.key()))
                    what << QStringLiteral("added ") + row(n.key(), n.value());
        if (what.isEmpty() && !f.everyChangedTable)
            continue;
        const qsizetype more = what.size() - 3;
        out << QStringLiteral("%1: %2%3")
                   .arg(it.key(), what.mid(0, 3).join(QStringLiteral("; ")),
                        more > 0 ? QStringLiteral(" (+%1 rows)").arg(more) : QString());
    }
    return out;
}

} // namespace mx::test
