#include "summariesbase.h"

#include "data/connection.h"
#include "data/errors.h"
#include "data/schema.h"
#include "domestic/billkinds.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace mx {

ReportPeriod storedReportPeriod(Connection &c) {
    QSqlQuery q = c.exec(QStringLiteral("select ksdate, jsdate from dateconfig order by id"));
    ReportPeriod p;
    if (q.next()) {
        p.from = q.value(0).toDateTime().date();
        p.to = q.value(1).toDateTime().date();
        if (!p.from.isValid())
            p.from = QDate::fromString(q.value(0).toString().left(10), QStringLiteral("yyyy-MM-dd"));
        if (!p.to.isValid())
            p.to = QDate::fromString(q.value(1).toString().left(10), QStringLiteral("yyyy-MM-dd"));
    }
    return p;
}

void storeReportPeriod(Connection &c, const ReportPeriod &p) {
    if (!p.from.isValid() || !p.to.isValid())
        throw ConvertError(QStringLiteral("无效日期"));
    const QVariantMap params{{QStringLiteral("p1"), p.from}, {QStringLiteral("p2"), p.to}};
    c.runTransaction([&] {
        if (c.scalar(QStringLiteral("select count(*) from dateconfig")).toInt() == 0)
            c.exec(QStringLiteral("insert into dateconfig (ksdate, jsdate) values (:p1, :p2)"), params);
        else
            c.exec(QStringLiteral("update dateconfig set ksdate = :p1, jsdate = :p2"), params);
    });
}

ReportPeriod monthOf(const QDate &day) {
    const QDate first(day.year(), day.month(), 1);
    return {first, first.addMonths(1).addDays(-1)};
}

void useOwnWorkTables(Connection &c) {
    QStringList tables = headerWorkTables();
    tables += lineWorkTables();
    for (const QString &name : tables) {
        const TableDef *t = findTable(name);
        if (!t)
            throw DatabaseError(QStringLiteral("work table %1 is missing").arg(name));
        QStringList cols;
        for (const ColumnDef &col : t->columns)
            cols << QString::fromLatin1(col.name) + QLatin1Char(' ') + sqlType(c, col);
        // the row key keeps the order in which rows were added
        const ColumnDef key{"mxkey", "ai"};
        cols << QStringLiteral("mxkey ") + sqlType(c, key) + QStringLiteral(" primary key");
        c.exec(QStringLiteral("create temporary table if not exists %1 (%2)").arg(name, cols.join(QStringLiteral(", "))));
    }
}

QVector<QVariantMap> readRows(Connection &c, const ReportView &v) {
    QVector<QVariantMap> out;
    QSqlQuery q = c.exec(v.sql, v.params);
    while (q.next()) {
        const QSqlRecord r = q.record();
        QVariantMap row;
        for (int i = 0; i < r.count(); ++i)
            row.insert(r.fieldName(i).toLower(), r.value(i));
        out << row;
    }
    return out;
}

void bindPostedFlags(QVariantMap &params) {
    params.insert(QStringLiteral("ptrue"), true);
    params.insert(QStringLiteral("pfalse"), false);
}

double num(const QVariant &v) { return v.isNull() ? 0.0 : v.toDouble(); }

} // namespace mx

namespace mx {

ReportParty findReportParty(Connection &c, const QString &table, const QString &code) {
    ReportParty p;
    if (!isPlainIdentifier(table))
        return p;
    QSqlQuery q = c.exec(QStringLiteral("select * from %1 where id = :p1").arg(table), {{QStringLiteral("p1"), code}});
    if (!q.next() || q.value(QStringLiteral("id")).toString() != code)
        return p;
    const QSqlRecord r = q.record();
    auto text = [&](const char *col) {
        const int i = r.indexOf(QLatin1String(col));
        return i < 0 ? QString() : q.value(i).toString();
    };
    p.found = true;
    p.intno = text("intno");
    p.id = text("id");
    p.name = text("name");
    p.tel = text("tel");
    p.hbzl = text("hbzl");
    p.remark1 = text("remark1");
    p.rest = num(q.value(QStringLiteral("rest")));
    return p;
}

} // namespace mx

namespace mx {

void copyWorkRows(Connection &c, const QString &selectSql, const QVariantMap &params, const QString &target,
                  const QStringList &columns, const std::function<void(QVariantMap &row)> &step) {
    QStringList numeric;
    for (const QString &col : columns) {
        const ColumnDef *def = findColumn(target, col);
        if (def && qstrcmp(def->kind, "f") == 0)
            numeric << col;
    }
    QStringList holders;
    for (int i = 0; i < columns.size(); ++i)
        holders << QStringLiteral(":c%1").arg(i);
    const QString insert =
        QStringLiteral("insert into %1 (%2) values (%3)").arg(target, columns.join(QStringLiteral(", ")),
                                                            holders.join(QStringLiteral(", ")));
    const QVector<QVariantMap> rows = readRows(c, {selectSql, params});
    for (QVariantMap row : rows) {
        for (const QString &col : numeric)
            row[col] = num(row.value(col));
        step(row);
        QVariantMap values;
        for (int i = 0; i < columns.size(); ++i)
            values.insert(QStringLiteral("c%1").arg(i), row.value(columns[i]));
        c.exec(insert, values);
    }
}

} // namespace mx
