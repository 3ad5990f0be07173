/*
 * Shared machinery of the report windows: the stored report period, per-connection temporary work
 * tables, looking up a party under the operator's view rights, and builders of SQL text for
 * balance effects, unions of document tables and running-balance fills. A fill calls
 * useOwnWorkTables first. It then writes the work table with fillRunningRows, and with
 * insertWorkRow for an opening row. readRows reads the table back through a ReportView.
 * partyEffect gives the per-kind expression that partyEffectByType and the running balances reuse,
 * so a report's balance moves as posting moved the party.
 */
#include "summariesbase.h"

#include "admin/rights.h"
#include "data/connection.h"
#include "data/errors.h"
#include "data/format.h"
#include "data/schema.h"
#include "domestic/billkinds.h"
#include "shell/session.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace mx {

// Reads only the first dateconfig row by id, and with no row both dates stay invalid. When the
// driver hands back text rather than a datetime, only its first ten characters are parsed as
// yyyy-MM-dd, so a value with a time part keeps just its date.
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

// Both ends are checked before the transaction, so an invalid date writes nothing. The count and
// the insert-or-update share one transaction. The update has no where clause, so it rewrites every
// row there is.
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

// The last day is the first of the next month minus one day, so February of a leap year ends on
// the 29th.
ReportPeriod monthOf(const QDate &day) {
    const QDate first(day.year(), day.month(), 1);
    return {first, first.addMonths(1).addDays(-1)};
}

void useOwnWorkTables(Connection &c) {
    // SQLite keeps them in memory rather than in a temporary file: emptying and refilling tens of
    // thousands of rows then writes no file pages. Set before the first is made, since a change
    // drops every temporary table.
    if (!c.isPostgres() && c.scalar(QStringLiteral("select count(*) from sqlite_temp_master")).toInt() == 0)
        c.exec(QStringLiteral("PRAGMA temp_store=MEMORY"));
    // Each header and line work table gets a temporary twin built from its schema definition.
    // Because of if not exists, a later call on the same connection leaves the existing tables and
    // their rows as they are.
    QStringList tables = headerWorkTables();
    tables += lineWorkTables();
    for (const QString &name : tables) {
        const TableDef *t = findTable(name);
        // A name with no schema definition stops with a DatabaseError, and tables made earlier in
        // the loop stay.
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

// Field names are lower-cased, so callers find a column by one key whatever case the driver
// reports. A name repeated in the select keeps only its last value, since the map key repeats.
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

// The names match the :ptrue and :pfalse holders of kPostedNotReversed. A query using that
// condition without these binds leaves those holders unbound.
void bindPostedFlags(QVariantMap &params) {
    params.insert(QStringLiteral("ptrue"), true);
    params.insert(QStringLiteral("pfalse"), false);
}

double num(const QVariant &v) { return v.isNull() ? 0.0 : v.toDouble(); }

} // namespace mx

namespace mx {

// A customer goes through mayNameCustomer with the session's operator and an empty name. A
// supplier needs the view right on provider. Any other table, bank included, is visible.
bool reportPartyVisible(Connection &c, const QString &table, const QString &code) {
    if (table == QLatin1String("customer"))
        return mayNameCustomer(c, session().OperatorNo, code, QString());
    if (table == QLatin1String("provider"))
        return allowed(c, QStringLiteral("provider"), Right::View);
    return true;
}

bool mayWriteReportMemo(Connection &c, const QString &table) {
    return allowed(c, table, Right::Modify);
}

// A table name that is no plain identifier gives not found before any SQL is built, since the name
// is pasted into the statement. A row whose id differs from the typed code in case or trailing
// spaces counts as not found. Columns the table lacks read as empty text, and rest reads as 0 when
// null or absent.
ReportParty findReportParty(Connection &c, const QString &table, const QString &code) {
    ReportParty p;
    if (!isPlainIdentifier(table))
        return p;
    // A hidden party returns before the lookup, so found stays false and nothing of the row is
    // read.
    if (!reportPartyVisible(c, table, code)) {
        p.hidden = true;
        return p;
    }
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

QString zeroIfNull(const QString &column) {
    return QStringLiteral("coalesce(%1, 0)").arg(column);
}

// Doubles each single quote: a'b becomes 'a''b'.
QString literal(const QString &text) {
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) +
           QLatin1Char('\'');
}

// Null figures count as 0. With amount 100, deduck 5 and pay 30, a sale moves the balance by 100 +
// 5 - 30 = 75, a sales return by -135, a purchase return by -100 and a receipt by -105. Any other
// kind moves nothing.
QString partyEffect(DocKind kind) {
    const QString a = zeroIfNull(QStringLiteral("amount"));
    const QString d = zeroIfNull(QStringLiteral("deduck"));
    const QString p = zeroIfNull(QStringLiteral("pay"));
    switch (kind) {
    case DocKind::Sales:
    case DocKind::Purchase:
        return QStringLiteral("(%1 + %2 - %3)").arg(a, d, p);
    case DocKind::SalesReturn:
        return QStringLiteral("(0 - %1 - %2 - %3)").arg(a, d, p);
    case DocKind::PurchaseReturn:
        return QStringLiteral("(0 - %1)").arg(a);
    case DocKind::Receipt:
    case DocKind::Payment:
        return QStringLiteral("(0 - %1 - %2)").arg(a, d);
    default:
        break;
    }
    return QStringLiteral("0");
}

// The bill types are code-made, so they go in as literals rather than binds. For Sales and
// SalesReturn the result is a case with one when per kind, then else 0 end.
QString partyEffectByType(const QList<DocKind> &kinds) {
    QString s = QStringLiteral("case");
    for (DocKind k : kinds)
        s += QStringLiteral(" when billtype = %1 then %2").arg(literal(docKind(k).billType), partyEffect(k));
    return s + QStringLiteral(" else 0 end");
}

// Each part adds its 1-based position as src and its intno. The parts are joined with union all,
// so duplicate rows stay. Every part's select list must give the same columns in the same order.
QString unionOf(const QList<UnionPart> &parts) {
    QStringList selects;
    for (int i = 0; i < parts.size(); ++i)
        selects << QStringLiteral("select %1, %2 as src, intno from %3 where %4")
                       .arg(parts[i].select)
                       .arg(i + 1)
                       .arg(parts[i].table, parts[i].where);
    return QStringLiteral("(%1) w").arg(selects.join(QStringLiteral(" union all ")));
}

// Columns follow the map's sorted key order, and each value is bound as :v0, :v1 and so on. The
// keys are pasted into the SQL as they stand.
void insertWorkRow(Connection &c, const QString &table, const QVariantMap &values) {
    QStringList cols, holders;
    QVariantMap params;
    int i = 0;
    for (auto it = values.cbegin(); it != values.cend(); ++it, ++i) {
        cols << it.key();
        holders << QStringLiteral(":v%1").arg(i);
        params.insert(QStringLiteral("v%1").arg(i), it.value());
    }
    c.exec(QStringLiteral("insert into %1 (%2) values (%3)")
               .arg(table, cols.join(QStringLiteral(", ")), holders.join(QStringLiteral(", "))),
           params);
}

// mxkey is firstKey - 1 plus the row_number in r.order. With firstKey 2 the rows are numbered 2, 3
// and so on, which leaves key 1 for an opening row.
void fillRunningRows(Connection &c, const RunningRows &r, double opening, const QVariantMap &params) {
    QStringList cols{QStringLiteral("mxkey")};
    QStringList select{
        QStringLiteral("%1 + row_number() over (order by %2)").arg(r.firstKey - 1).arg(r.order)};
    for (const QString &col : r.columns) {
        cols << col;
        if (r.exprs.contains(col)) {
            select << r.exprs.value(col);
        } else {
            const ColumnDef *def = findColumn(r.target, col);
            // Float columns of the target are wrapped in coalesce, so an empty number arrives as
            // 0. Other columns are copied as they are.
            select << (def && qstrcmp(def->kind, "f") == 0 ? zeroIfNull(col) : col);
        }
    }
    // the balances kept as the postings keep the party's: a settled party closes on exactly 0
    const QString start = QStringLiteral("cast(:mxopen as double precision)");
    // rest is the opening plus every effect up to and including this row. An opening of 100 with
    // effects 20 and then -50 gives 120, then 70.
    cols << QStringLiteral("rest");
    select << c.keptAmount(
        QStringLiteral("%1 + sum(%2) over (order by %3 rows between unbounded preceding and current row)")
            .arg(start, r.effect, r.order));
    // This sum stops at the previous row. The first row has none, so coalesce makes its balance
    // the opening itself: 100, then 120.
    if (!r.balanceColumn.isEmpty()) {
        cols << r.balanceColumn;
        select << c.keptAmount(
            QStringLiteral("%1 + coalesce(sum(%2) over (order by %3 rows between unbounded "
                           "preceding and 1 preceding), 0)")
                .arg(start, r.effect, r.order));
    }
    QVariantMap p = params;
    // The rounded opening is bound as :mxopen, which the cast in start turns into double precision
    // inside the sums.
    p.insert(QStringLiteral("mxopen"), roundAmount(opening));
    // The outer order by uses the same order as the keys, so rows go in in key order.
    c.exec(QStringLiteral("insert into %1 (%2) select %3 from %4 order by %5")
               .arg(r.target, cols.join(QStringLiteral(", ")), select.join(QStringLiteral(", ")), r.from,
                    r.order),
           p);
}

// Any side other than Supplier gets the customer message.
QString partyNotFoundMessage(PartySide side) {
    return side == PartySide::Supplier ? QStringLiteral("查无此供应商号！") : QStringLiteral("查无此客户号！");
}

} // namespace mx
