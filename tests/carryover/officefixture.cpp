/*
 * Builds, fills, reads and damages test offices kept in SQLite files. openOffice opens the file at
 * a path and ensures the schema; fillOffice then fills it through the benchmark generator at a
 * fixed scale and adds picture paths and blobs. tableRows and everyRow turn table contents into
 * sorted text lines, so two databases, even on different engines, compare with a plain equality.
 * damageTable works on the file itself: it reads the table's root page through a short-lived
 * connection of its own and overwrites that page only after the connection is gone.
 */
#include "officefixture.h"

#include "data/schema.h"
#include "data/schemadef.h"
#include "generator.h"

#include <QDateTime>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>

namespace mx::test {

void openOffice(Connection &c, const QString &path) {
    // Only the path is set; every other setting keeps DbSettings' defaults.
    DbSettings s;
    s.path = path;
    c.open(s);
    // Runs after open, so the schema goes into the file just opened.
    ensureSchema(c);
}

void fillOffice(Connection &c) {
    // Fixed counts keep the filled office the same size on every run, so comparisons and timings
    // stay stable.
    bench::Scale scale;
    scale.samples = 120;
    scale.providers = 8;
    scale.customers = 15;
    scale.customerSamples = 40;
    scale.employees = 4;
    scale.banks = 3;
    scale.domesticDocs = 160;
    scale.domesticLines = 600;
    scale.exportDocs = 24;
    scale.exportLines = 120;
    scale.months = 3;
    scale.lastDay = QDate(2024, 6, 20);
    bench::generate(c, scale);
    // where the pictures are, and a few pictures kept in the database itself
    c.exec(QStringLiteral("update config set picpath = :p, picfilename = :f"),
           {{QStringLiteral("p"), QStringLiteral("/home/office/图片")}, {QStringLiteral("f"), QStringLiteral("/home/office/图片/0001.jpg")}});
    // The blob is 4 bytes followed by 6 bytes repeated 50 times, 304 bytes in all.
    QByteArray jpeg("\xff\xd8\xff\xe0", 4);
    jpeg += QByteArray("\x00\x01\x02\x27\x5c\xff", 6).repeated(50);
    // No where clause, so every company row gets the blob.
    c.exec(QStringLiteral("update company set pic = :b"), {{QStringLiteral("b"), jpeg}});
    // Only the five plandetail rows with the lowest intno get the picture; the quote inside the
    // bound path needs no escaping.
    c.exec(QStringLiteral("update plandetail set rpic = :b, rpicpath = :p where intno in "
                          "(select intno from plandetail order by intno limit 5)"),
           {{QStringLiteral("b"), jpeg}, {QStringLiteral("p"), QStringLiteral("/home/office/唛头/r'1.jpg")}});
}

namespace {

QString cell(const QVariant &v, const QString &kind) {
    // NULL is tested before the kind, so a null never reaches a conversion that would turn it into
    // 0 or an empty string.
    if (v.isNull())
        return QStringLiteral("NULL");
    if (kind == QLatin1String("f"))
        return QString::number(v.toDouble(), 'g', 17);
    if (kind == QLatin1String("b"))
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (kind == QLatin1String("i") || kind == QLatin1String("ai"))
        return QString::number(v.toLongLong());
    if (kind == QLatin1String("bl"))
        return QString::fromLatin1(v.toByteArray().toHex());
    if (kind == QLatin1String("dt")) {
        QDateTime d = v.toDateTime();
        // An engine that returns the datetime as text such as "2024-06-20 10:00:00.000" gets its
        // space turned into 'T' so ISO parsing accepts it and both forms print alike.
        if (v.typeId() == QMetaType::QString) {
            QString t = v.toString();
            t.replace(QLatin1Char(' '), QLatin1Char('T'));
            d = QDateTime::fromString(t, Qt::ISODateWithMs);
        }
        return d.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    }
    // Kinds not matched above, and text, fall back to the variant's own string.
    return v.toString();
}

} // namespace

QStringList tableRows(Connection &c, const QString &table) {
    QStringList rows;
    QSqlQuery q = c.exec(QStringLiteral("select * from %1").arg(table));
    const QSqlRecord rec = q.record();
    QStringList kinds;
    for (int i = 0; i < rec.count(); ++i) {
        // Columns the schema definition does not know are formatted as integers.
        const ColumnDef *def = findColumn(table, rec.fieldName(i));
        kinds << (def ? QString::fromLatin1(def->kind) : QStringLiteral("i"));
    }
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < rec.count(); ++i)
            cells << rec.fieldName(i).toLower() + QLatin1Char('=') + cell(q.value(i), kinds[i]);
        std::sort(cells.begin(), cells.end()); // column order may differ between the engines
        rows << table + QStringLiteral(": ") + cells.join(QLatin1Char('|'));
    }
    // Sorting the rows makes the result independent of the order the engine returns them in.
    std::sort(rows.begin(), rows.end());
    return rows;
}

QStringList everyRow(Connection &c) {
    QStringList out;
    // Tables come in schemaTables order; rows are sorted only within each table.
    for (const TableDef &t : schemaTables())
        out << tableRows(c, QString::fromLatin1(t.name));
    return out;
}

bool damageTable(const QString &path, const QString &table) {
    int root = 0, pageSize = 0;
    {
        Connection c(QStringLiteral("damage"));
        DbSettings s;
        s.path = path;
        c.open(s);
        // A table that is not found gives a null scalar and so 0, which the root > 1 check below
        // rejects.
        root = c.scalar(QStringLiteral("select rootpage from sqlite_master where name = :t"), {{QStringLiteral("t"), table}}).toInt();
        pageSize = c.scalar(QStringLiteral("pragma page_size")).toInt();
        // Leaving write-ahead mode brings the log back into the main file, so the page overwritten
        // below is the one SQLite will read.
        c.exec(QStringLiteral("pragma journal_mode=delete"));
    }
    QFile f(path);
    // Pages are numbered from 1: root 5 with 4096-byte pages starts at byte 16384. Page 1 is
    // refused because it holds the file header and the schema. The file is opened only once root
    // and pageSize are valid.
    return root > 1 && pageSize > 0 && f.open(QIODevice::ReadWrite) && f.seek(qint64(root - 1) * pageSize)
           && f.write(QByteArray(pageSize, char(0xA5))) == pageSize;
}

} // namespace mx::test
