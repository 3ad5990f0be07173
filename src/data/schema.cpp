#include "schema.h"

#include "connection.h"
#include "errors.h"
#include "password.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QSqlQuery>

namespace mx {

namespace {

struct Index {
    QHash<QString, const TableDef *> tables;
    QHash<QString, QHash<QString, const ColumnDef *>> columns;
    QHash<QString, QString> kindByColumn;
};

const Index &index() {
    static const Index idx = [] {
        Index i;
        for (const TableDef &t : schemaTables()) {
            const QString tn = QString::fromLatin1(t.name).toLower();
            i.tables.insert(tn, &t);
            auto &cols = i.columns[tn];
            for (const ColumnDef &c : t.columns) {
                const QString cn = QString::fromLatin1(c.name).toLower();
                cols.insert(cn, &c);
                if (!i.kindByColumn.contains(cn))
                    i.kindByColumn.insert(cn, QString::fromLatin1(c.kind));
            }
        }
        return i;
    }();
    return idx;
}

// Columns that came with later program versions; version-1 databases lack them.
struct LaterColumn {
    const char *table;
    const char *column;
};
const LaterColumn kLaterColumns[] = {
    {"config", "flashbj"}, {"config", "upbj"}, {"config", "downbj"}, {"planlist", "awake"}};

bool isLaterColumn(const QString &table, const QString &column) {
    for (const auto &l : kLaterColumns)
        if (table.compare(QLatin1String(l.table), Qt::CaseInsensitive) == 0 &&
            column.compare(QLatin1String(l.column), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

// Hidden row key for tables that have no key of their own (settings, rights, log).
static const char *kRowKey = "mxkey";

const TableDef *findTable(const QString &name) { return index().tables.value(name.toLower(), nullptr); }

const ColumnDef *findColumn(const QString &table, const QString &column) {
    const auto &idx = index();
    auto it = idx.columns.constFind(table.toLower());
    if (it == idx.columns.cend())
        return nullptr;
    return it->value(column.toLower(), nullptr);
}

QString kindOfColumnName(const QString &column) { return index().kindByColumn.value(column.toLower()); }

QString primaryKeyOf(const QString &table) {
    const TableDef *t = findTable(table);
    if (!t)
        return {};
    if (t->primaryKey && *t->primaryKey)
        return QString::fromLatin1(t->primaryKey);
    return QString::fromLatin1(kRowKey);
}

QString sqlType(const Connection &c, const ColumnDef &col) {
    const QString kind = QString::fromLatin1(col.kind);
    const bool pg = c.isPostgres();
    if (kind == QLatin1String("t"))
        return QStringLiteral("VARCHAR(%1)").arg(col.width > 0 ? col.width : 20);
    if (kind == QLatin1String("f"))
        return (pg ? QStringLiteral("DOUBLE PRECISION") : QStringLiteral("DOUBLE")) +
               (col.notNull ? QStringLiteral(" NOT NULL DEFAULT 0") : QStringLiteral(" DEFAULT 0"));
    if (kind == QLatin1String("b"))
        return QStringLiteral("BOOLEAN NOT NULL DEFAULT ") + (pg ? QStringLiteral("false") : QStringLiteral("0"));
    if (kind == QLatin1String("dt"))
        return QStringLiteral("TIMESTAMP");
    if (kind == QLatin1String("m"))
        return QStringLiteral("TEXT");
    if (kind == QLatin1String("bl"))
        return pg ? QStringLiteral("BYTEA") : QStringLiteral("BLOB");
    if (kind == QLatin1String("ai"))
        return pg ? QStringLiteral("SERIAL") : QStringLiteral("INTEGER");
    if (kind == QLatin1String("i"))
        return QStringLiteral("INTEGER DEFAULT 0");
    return QStringLiteral("VARCHAR(20)");
}

static QString columnSql(const Connection &c, const TableDef &t, const ColumnDef &col) {
    QString s = QString::fromLatin1(col.name) + QLatin1Char(' ');
    const bool isKey = t.primaryKey && *t.primaryKey && qstrcmp(t.primaryKey, col.name) == 0;
    if (isKey && qstrcmp(col.kind, "ai") == 0)
        return s + (c.isPostgres() ? QStringLiteral("SERIAL PRIMARY KEY")
                                   : QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT"));
    s += sqlType(c, col);
    if (isKey)
        s += QStringLiteral(" PRIMARY KEY");
    return s;
}

static QString rowKeySql(const Connection &c) {
    return QString::fromLatin1(kRowKey) + (c.isPostgres() ? QStringLiteral(" SERIAL PRIMARY KEY")
                                                           : QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT"));
}

static void createTable(Connection &c, const TableDef &t, bool version1) {
    QStringList cols;
    for (const ColumnDef &col : t.columns) {
        if (version1 && isLaterColumn(QString::fromLatin1(t.name), QString::fromLatin1(col.name)))
            continue;
        cols << columnSql(c, t, col);
    }
    if (!(t.primaryKey && *t.primaryKey))
        cols << rowKeySql(c);
    c.exec(QStringLiteral("create table %1 (%2)").arg(QString::fromLatin1(t.name), cols.join(QStringLiteral(", "))));
}

static bool hasColumn(const QStringList &cols, const QString &name) {
    for (const QString &c : cols)
        if (c.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

int schemaVersion(const Connection &c) {
    if (!c.tableExists(QStringLiteral("schemainfo")))
        return c.tableExists(QStringLiteral("config")) ? 1 : 0;
    const QVariant v = c.scalar(QStringLiteral("select max(version) from schemainfo"));
    return v.isNull() ? 1 : v.toInt();
}

static void setVersion(Connection &c, int v) {
    c.exec(QStringLiteral("delete from schemainfo"));
    c.exec(QStringLiteral("insert into schemainfo (version) values (:v)"), {{QStringLiteral("v"), v}});
}

// The administrator's first password is "473", kept only as a salted hash.


static void seed(Connection &c) {
    const QVariantMap none;
    if (c.scalar(QStringLiteral("select count(*) from opcrl")).toInt() == 0) {
        // Operator 473 is the built-in administrator.
        c.exec(QStringLiteral("insert into opcrl (bh, xm, pw, rh) values (:no, :name, :pw, :rh)"),
               {{QStringLiteral("no"), QStringLiteral("473")},
                {QStringLiteral("name"), QStringLiteral("系统管理员")},
                {QStringLiteral("pw"), hashPassword(QStringLiteral("473"))},
                {QStringLiteral("rh"), QString()}});
    }
    if (c.scalar(QStringLiteral("select count(*) from config")).toInt() == 0)
        // a new system: both business scopes on, the usual formats, the splash shown
        c.exec(QStringLiteral("insert into config (priceformat, qtyformat, amountformat, weightformat, qtypformat, "
                              "dateformat, dateeditmask, dateseparator, prechar, djbl, bcszbj, autobj, upbj, downbj, "
                              "startbj, prolevel, custlevel, saleinbj, exportbj, updatebj, flashbj) values "
                              "('0.00', '0.', '0.00', '0.00', '0.000', 'yyyy-mm-dd', '0000/00/00;1;', '-', '', 0, 'F', "
                              ":f, 'T', 'T', :f, :t, :t, :t, :t, :f, :t)"),
               {{QStringLiteral("t"), true}, {QStringLiteral("f"), false}});
    if (c.scalar(QStringLiteral("select count(*) from company")).toInt() == 0)
        c.exec(QStringLiteral("insert into company (name) values (:n)"), {{QStringLiteral("n"), QString()}});
    if (c.scalar(QStringLiteral("select count(*) from dateconfig")).toInt() == 0) {
        const QDate today = QDate::currentDate();
        c.exec(QStringLiteral("insert into dateconfig (ksdate, jsdate) values (:k, :j)"),
               {{QStringLiteral("k"), QDate(today.year(), today.month(), 1).startOfDay()},
                {QStringLiteral("j"), today.startOfDay()}});
    }
    // Seed rows go in only where their key is not there yet.
    for (const SeedRow &r : seedRows()) {
        const QString table = QString::fromLatin1(r.table);
        const TableDef *t = findTable(table);
        if (!t || r.values.empty())
            continue;
        // a keyed row is there when its key is; an unkeyed row when all its values are
        QStringList conds;
        QVariantMap cp;
        QString pk = t->primaryKey ? QString::fromLatin1(t->primaryKey) : QString();
        // a counter key the row leaves to the engine says nothing: the row is found by its values
        bool keyGiven = false;
        for (const auto &[col, val] : r.values)
            keyGiven = keyGiven || QString::fromLatin1(col).compare(pk, Qt::CaseInsensitive) == 0;
        if (!keyGiven)
            pk.clear();
        int j = 0;
        for (const auto &[col, val] : r.values) {
            const QString cn = QString::fromLatin1(col);
            if (!pk.isEmpty() && cn.compare(pk, Qt::CaseInsensitive) != 0)
                continue;
            conds << QStringLiteral("%1 = :k%2").arg(cn).arg(j);
            cp.insert(QStringLiteral("k%1").arg(j++), val);
        }
        if (!conds.isEmpty() &&
            c.scalar(QStringLiteral("select count(*) from %1 where %2").arg(table, conds.join(QStringLiteral(" and "))), cp)
                    .toInt() > 0)
            continue;
        QStringList cols, ph;
        QVariantMap params;
        int i = 0;
        for (const auto &[col, val] : r.values) {
            cols << QString::fromLatin1(col);
            ph << QStringLiteral(":v%1").arg(i);
            params.insert(QStringLiteral("v%1").arg(i), val);
            ++i;
        }
        c.exec(QStringLiteral("insert into %1 (%2) values (%3)").arg(table, cols.join(QLatin1Char(',')), ph.join(QLatin1Char(','))),
               params);
    }
    Q_UNUSED(none);
}

// Adds a column the program expects, with the default given for it.
static void addColumn(Connection &c, const QString &table, const QString &column, const QString &typeAndDefault) {
    c.exec(QStringLiteral("alter table %1 add column %2 %3").arg(table, column, typeAndDefault));
}

static void upgradeTo2(Connection &c) {
    // The four repairs of older layouts: splash flag, up/down flags, order reminder flag, memo remarks.
    const bool pg = c.isPostgres();
    const QString boolTrue = pg ? QStringLiteral("true") : QStringLiteral("1");
    const QString boolFalse = pg ? QStringLiteral("false") : QStringLiteral("0");
    if (!hasColumn(c.columns(QStringLiteral("config")), QStringLiteral("flashbj"))) {
        addColumn(c, QStringLiteral("config"), QStringLiteral("flashbj"),
                  QStringLiteral("BOOLEAN NOT NULL DEFAULT ") + boolTrue);
        c.exec(QStringLiteral("update config set flashbj = :t"), {{QStringLiteral("t"), true}});
    }
    if (!hasColumn(c.columns(QStringLiteral("planlist")), QStringLiteral("awake"))) {
        addColumn(c, QStringLiteral("planlist"), QStringLiteral("awake"),
                  QStringLiteral("BOOLEAN NOT NULL DEFAULT ") + boolFalse);
        c.exec(QStringLiteral("update planlist set awake = :f"), {{QStringLiteral("f"), false}});
    }
    const QStringList cfg = c.columns(QStringLiteral("config"));
    if (!hasColumn(cfg, QStringLiteral("upbj")))
        addColumn(c, QStringLiteral("config"), QStringLiteral("upbj"), QStringLiteral("VARCHAR(1) DEFAULT 'T'"));
    if (!hasColumn(cfg, QStringLiteral("downbj")))
        addColumn(c, QStringLiteral("config"), QStringLiteral("downbj"), QStringLiteral("VARCHAR(1) DEFAULT 'T'"));
    if (!hasColumn(cfg, QStringLiteral("upbj")) || !hasColumn(cfg, QStringLiteral("downbj")))
        c.exec(QStringLiteral("update config set downbj = 'T', upbj = 'T'"));
    // remark becomes a long text; SQLite keeps any length in a VARCHAR already
    if (pg) {
        c.exec(QStringLiteral("alter table product alter column remark type text"));
        c.exec(QStringLiteral("alter table product alter column remark set default ''"));
        c.exec(QStringLiteral("alter table cproduct alter column remark type text"));
        c.exec(QStringLiteral("alter table cproduct alter column remark set default ''"));
    }
}

// Brings any table or column the program knows but the database lacks into being.
// Every table's columns in one look at the server's catalog (lower-case names), so that a start
// on an up-to-date database costs one round trip rather than two per table.
static QHash<QString, QStringList> serverColumns(Connection &c) {
    QHash<QString, QStringList> out;
    QSqlQuery q = c.exec(QStringLiteral("select c.relname, a.attname from pg_catalog.pg_attribute a "
                                        "join pg_catalog.pg_class c on c.oid = a.attrelid "
                                        "where c.relnamespace = current_schema()::regnamespace and c.relkind = 'r' "
                                        "and a.attnum > 0 and not a.attisdropped order by c.relname, a.attnum"));
    while (q.next())
        out[q.value(0).toString()] << q.value(1).toString();
    return out;
}

static void createMissing(Connection &c) {
    const QHash<QString, QStringList> catalog = c.isPostgres() ? serverColumns(c) : QHash<QString, QStringList>();
    for (const TableDef &t : schemaTables()) {
        const QString tn = QString::fromLatin1(t.name);
        if (c.isPostgres() ? !catalog.contains(tn.toLower()) : !c.tableExists(tn)) {
            createTable(c, t, false);
            continue;
        }
        const QStringList have = c.isPostgres() ? catalog.value(tn.toLower()) : c.columns(tn);
        for (const ColumnDef &col : t.columns) {
            if (hasColumn(have, QString::fromLatin1(col.name)))
                continue;
            QString type = sqlType(c, col);
            addColumn(c, tn, QString::fromLatin1(col.name), type);
        }
        if (!(t.primaryKey && *t.primaryKey) && !hasColumn(have, QString::fromLatin1(kRowKey)) && c.isPostgres())
            c.exec(QStringLiteral("alter table %1 add column %2 SERIAL").arg(tn, QString::fromLatin1(kRowKey)));
    }
}

void ensureSchema(Connection &c) {
    Transaction tr(c);
    const int v = schemaVersion(c);
    if (v == 0) {
        for (const TableDef &t : schemaTables())
            if (!c.tableExists(QString::fromLatin1(t.name)))
                createTable(c, t, false);
    } else if (v < 2) {
        upgradeTo2(c);
    }
    if (!c.tableExists(QStringLiteral("schemainfo")))
        c.exec(QStringLiteral("create table schemainfo (version INTEGER NOT NULL)"));
    createMissing(c);
    if (v < kSchemaVersion)
        setVersion(c, kSchemaVersion);
    seed(c);
    tr.commit();
}

void createVersion1Schema(Connection &c) {
    Transaction tr(c);
    for (const TableDef &t : schemaTables())
        if (!c.tableExists(QString::fromLatin1(t.name)))
            createTable(c, t, true);
    tr.commit();
}

} // namespace mx
