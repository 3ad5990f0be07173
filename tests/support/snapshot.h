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

} // namespace mx::test
