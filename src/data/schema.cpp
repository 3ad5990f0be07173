#include "schema.h"

#include "connection.h"
#include "dochold.h"
#include "errors.h"
#include "numbering.h"
#include "password.h"
#include "writeguard.h"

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

// The SQL literal of a column's own default ("" when it has none beyond its kind's).
static QString defaultLiteral(const Connection &c, const ColumnDef &col) {
    if (!col.defaultValue)
        return {};
    if (qstrcmp(col.kind, "b") == 0) {
        const bool on = qstrcmp(col.defaultValue, "true") == 0;
        return c.isPostgres() ? (on ? QStringLiteral("true") : QStringLiteral("false"))
                              : (on ? QStringLiteral("1") : QStringLiteral("0"));
    }
    QString text = QString::fromLatin1(col.defaultValue);
    text.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

QString sqlType(const Connection &c, const ColumnDef &col) {
    const QString kind = QString::fromLatin1(col.kind);
    const bool pg = c.isPostgres();
    const QString dflt = defaultLiteral(c, col);
    const QString ownDefault = dflt.isEmpty() ? QString() : QStringLiteral(" DEFAULT ") + dflt;
    if (kind == QLatin1String("t"))
        return QStringLiteral("VARCHAR(%1)").arg(col.width > 0 ? col.width : 20) + ownDefault;
    if (kind == QLatin1String("f"))
        return (pg ? QStringLiteral("DOUBLE PRECISION") : QStringLiteral("DOUBLE")) +
               (col.notNull ? QStringLiteral(" NOT NULL DEFAULT 0") : QStringLiteral(" DEFAULT 0"));
    if (kind == QLatin1String("b"))
        return QStringLiteral("BOOLEAN NOT NULL DEFAULT ") +
               (dflt.isEmpty() ? (pg ? QStringLiteral("false") : QStringLiteral("0")) : dflt);
    if (kind == QLatin1String("dt"))
        return QStringLiteral("TIMESTAMP");
    if (kind == QLatin1String("m"))
        return QStringLiteral("TEXT") + ownDefault;
    if (kind == QLatin1String("bl"))
        return pg ? QStringLiteral("BYTEA") : QStringLiteral("BLOB");
    if (kind == QLatin1String("ai"))
        return pg ? QStringLiteral("SERIAL") : QStringLiteral("INTEGER");
    if (kind == QLatin1String("i"))
        return QStringLiteral("INTEGER DEFAULT 0");
    return QStringLiteral("VARCHAR(20)");
}

static QString columnSql(const Connection &c, const TableDef &t, ColumnDef col, bool withoutOwnDefault) {
    QString s = QString::fromLatin1(col.name) + QLatin1Char(' ');
    const bool isKey = t.primaryKey && *t.primaryKey && qstrcmp(t.primaryKey, col.name) == 0;
    if (isKey && qstrcmp(col.kind, "ai") == 0)
        return s + (c.isPostgres() ? QStringLiteral("SERIAL PRIMARY KEY")
                                   : QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT"));
    if (withoutOwnDefault)
        col.defaultValue = nullptr;
    s += sqlType(c, col);
    if (isKey)
        s += QStringLiteral(" PRIMARY KEY");
    return s;
}

static QString rowKeySql(const Connection &c) {
    return QString::fromLatin1(kRowKey) + (c.isPostgres() ? QStringLiteral(" SERIAL PRIMARY KEY")
                                                           : QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT"));
}

// The layout of an earlier schema version, for the upgrade steps' tests: version 1 lacks the
// columns of the start-up repairs, versions 1 and 2 lack their defaults.
struct OldLayout {
    int version = kSchemaVersion;
};

static void createTableAs(Connection &c, const TableDef &t, const QString &name, OldLayout layout = {}) {
    QStringList cols;
    for (const ColumnDef &col : t.columns) {
        if (layout.version < 2 && isLaterColumn(QString::fromLatin1(t.name), QString::fromLatin1(col.name)))
            continue;
        cols << columnSql(c, t, col, layout.version < 3);
    }
    if (!(t.primaryKey && *t.primaryKey))
        cols << rowKeySql(c);
    c.exec(QStringLiteral("create table %1 (%2)").arg(name, cols.join(QStringLiteral(", "))));
}

static void createTable(Connection &c, const TableDef &t, OldLayout layout = {}) {
    createTableAs(c, t, QString::fromLatin1(t.name), layout);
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

// The next key of a table with zero-padded counter keys, `width` characters: one past the largest
// key that is a number.
static QString nextPaddedKey(Connection &c, const QString &table, int width) {
    qint64 last = 0;
    QSqlQuery q = c.exec(QStringLiteral("select intno from %1").arg(table));
    while (q.next()) {
        bool ok = false;
        const qint64 n = q.value(0).toString().trimmed().toLongLong(&ok);
        if (ok && n > last)
            last = n;
    }
    return QString::number(last + 1).rightJustified(width, QLatin1Char('0'));
}

void ensurePresetGroups(Connection &c) {
    const std::pair<const char *, const char *> groups[] = {{"producttv", "样品资料库"}, {"customertv", "客户资料"}};
    for (const auto &[tableName, groupName] : groups) {
        const QString table = QString::fromLatin1(tableName), name = QString::fromUtf8(groupName);
        if (c.scalar(QStringLiteral("select count(*) from %1 where indexname = :n").arg(table), {{QStringLiteral("n"), name}})
                .toInt() > 0)
            continue;
        // a child of the root, filed under the root's path as a group the tree adds is
        const QString root = QStringLiteral("000001");
        QString rootPath = c.scalar(QStringLiteral("select orderid from %1 where intno = :k").arg(table),
                                    {{QStringLiteral("k"), root}})
                               .toString()
                               .trimmed();
        if (rootPath.isEmpty())
            rootPath = root;
        const QString key = nextPaddedKey(c, table, 6);
        c.exec(QStringLiteral("insert into %1 (intno, indexname, pintno, orderid) values (:k, :n, :p, :o)").arg(table),
               {{QStringLiteral("k"), key},
                {QStringLiteral("n"), name},
                {QStringLiteral("p"), root},
                {QStringLiteral("o"), rootPath + key}});
    }
}

void ensurePresetLookups(Connection &c) {
    if (c.scalar(QStringLiteral("select count(*) from hbzl where name = :n"), {{QStringLiteral("n"), QStringLiteral("RMB")}})
            .toInt() == 0)
        c.exec(QStringLiteral("insert into hbzl (intno, allname, name, hbfh, hbhl, opname, xgdate) "
                              "values (:k, :a, :n, :s, :r, :o, :d)"),
               {{QStringLiteral("k"), nextPaddedKey(c, QStringLiteral("hbzl"), 10)},
                {QStringLiteral("a"), QStringLiteral("人民币")},
                {QStringLiteral("n"), QStringLiteral("RMB")},
                {QStringLiteral("s"), QStringLiteral("￥")},
                {QStringLiteral("r"), 1.0},
                {QStringLiteral("o"), QString()},
                {QStringLiteral("d"), QDateTime::currentDateTime()}});
    if (c.scalar(QStringLiteral("select count(*) from units where name = :n"), {{QStringLiteral("n"), QStringLiteral("PCS")}})
            .toInt() == 0)
        c.exec(QStringLiteral("insert into units (intno, name) values (:k, :n)"),
               {{QStringLiteral("k"), nextPaddedKey(c, QStringLiteral("units"), 10)}, {QStringLiteral("n"), QStringLiteral("PCS")}});
}

static void seedPresetCategory(Connection &c) {
    if (c.scalar(QStringLiteral("select count(*) from ptype where id = :id"), {{QStringLiteral("id"), QStringLiteral("00")}})
            .toInt() > 0)
        return;
    // keyed below the keys the category page gives, so that its first category still gets 1
    c.exec(QStringLiteral("insert into ptype (intno, id, name, name1) values (:k, :id, :n, :e)"),
           {{QStringLiteral("k"), QStringLiteral("0000000000")},
            {QStringLiteral("id"), QStringLiteral("00")},
            {QStringLiteral("n"), QStringLiteral("未分类")},
            {QStringLiteral("e"), QStringLiteral("UNCLASSIFIED")}});
}

// The cash account a new sale or purchase names (101), so that the first document of a new office
// posts without an account being made first.
static void seedPresetAccount(Connection &c) {
    if (c.scalar(QStringLiteral("select count(*) from bank where id = :id"), {{QStringLiteral("id"), QStringLiteral("101")}})
            .toInt() > 0)
        return;
    // keyed below the keys the account window gives, so that its first account still gets 1
    c.exec(QStringLiteral("insert into bank (intno, id, name, hbzl, rest, balance, amount, amount_y, pay, pay_y, "
                          "deduck, deduck_y, rest0) values (:k, :id, :n, :h, 0, 0, 0, 0, 0, 0, 0, 0, 0)"),
           {{QStringLiteral("k"), QStringLiteral("0000000000")},
            {QStringLiteral("id"), QStringLiteral("101")},
            {QStringLiteral("n"), QStringLiteral("现金")},
            {QStringLiteral("h"), QStringLiteral("RMB")}});
}

// Adds a column the program expects, with the type and default given for it.
static void addColumn(Connection &c, const QString &table, const QString &column, const QString &typeAndDefault) {
    c.exec(QStringLiteral("alter table %1 add column %2 %3").arg(table, column, typeAndDefault));
}

static void addDefinedColumn(Connection &c, const char *table, const char *column) {
    const ColumnDef *col = findColumn(QString::fromLatin1(table), QString::fromLatin1(column));
    Q_ASSERT(col);
    addColumn(c, QString::fromLatin1(table), QString::fromLatin1(column), sqlType(c, *col));
}

static void upgradeTo2(Connection &c) {
    // The four repairs of older layouts: splash flag, up/down flags, order reminder flag, memo remarks.
    const bool pg = c.isPostgres();
    if (!hasColumn(c.columns(QStringLiteral("config")), QStringLiteral("flashbj"))) {
        addDefinedColumn(c, "config", "flashbj");
        c.exec(QStringLiteral("update config set flashbj = :t"), {{QStringLiteral("t"), true}});
    }
    if (!hasColumn(c.columns(QStringLiteral("planlist")), QStringLiteral("awake"))) {
        addDefinedColumn(c, "planlist", "awake");
        c.exec(QStringLiteral("update planlist set awake = :f"), {{QStringLiteral("f"), false}});
    }
    const QStringList cfg = c.columns(QStringLiteral("config"));
    if (!hasColumn(cfg, QStringLiteral("upbj")))
        addDefinedColumn(c, "config", "upbj");
    if (!hasColumn(cfg, QStringLiteral("downbj")))
        addDefinedColumn(c, "config", "downbj");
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

// Columns whose default is their own, not their kind's.
static std::vector<std::pair<QString, const ColumnDef *>> columnsWithOwnDefault() {
    std::vector<std::pair<QString, const ColumnDef *>> out;
    for (const TableDef &t : schemaTables())
        for (const ColumnDef &col : t.columns)
            if (col.defaultValue)
                out.emplace_back(QString::fromLatin1(t.name), &col);
    return out;
}

// The default SQLite keeps for a column, as written in its definition (null when none).
static QVariant sqliteDefault(Connection &c, const QString &table, const QString &column) {
    QSqlQuery q = c.exec(QStringLiteral("PRAGMA table_info(%1)").arg(table));
    while (q.next())
        if (q.value(1).toString().compare(column, Qt::CaseInsensitive) == 0)
            return q.value(4);
    return {};
}

// Makes a SQLite table again from its definition and copies its rows over: SQLite cannot change
// a column's default in place.
static void rebuildSqliteTable(Connection &c, const TableDef &t) {
    const QString name = QString::fromLatin1(t.name);
    const QString fresh = name + QStringLiteral("_mxnew");
    const QStringList have = c.columns(name);
    if (c.tableExists(fresh))
        c.exec(QStringLiteral("drop table %1").arg(fresh));
    createTableAs(c, t, fresh);
    QStringList into, from;
    for (const ColumnDef &col : t.columns) {
        const QString cn = QString::fromLatin1(col.name);
        if (!hasColumn(have, cn))
            continue;
        into << cn;
        const bool keepsValue = col.notNull || qstrcmp(col.kind, "b") == 0;
        from << (keepsValue ? QStringLiteral("coalesce(%1, 0)").arg(cn) : cn);
    }
    if (!(t.primaryKey && *t.primaryKey) && hasColumn(have, QString::fromLatin1(kRowKey))) {
        into << QString::fromLatin1(kRowKey);
        from << QString::fromLatin1(kRowKey);
    }
    c.exec(QStringLiteral("insert into %1 (%2) select %3 from %4")
               .arg(fresh, into.join(QLatin1Char(',')), from.join(QLatin1Char(',')), name));
    c.exec(QStringLiteral("drop table %1").arg(name));
    c.exec(QStringLiteral("alter table %1 rename to %2").arg(fresh, name));
}

static void upgradeTo3(Connection &c) {
    // The columns of the four repairs take the same defaults on a database made new as on one
    // the repairs brought up to date: flashbj true, upbj and downbj "T", the memo remarks empty.
    const auto cols = columnsWithOwnDefault();
    if (c.isPostgres()) {
        for (const auto &[table, col] : cols)
            c.exec(QStringLiteral("alter table %1 alter column %2 set default %3")
                       .arg(table, QString::fromLatin1(col->name), defaultLiteral(c, *col)));
        return;
    }
    QStringList stale;
    for (const auto &[table, col] : cols)
        if (c.tableExists(table) && !stale.contains(table) &&
            sqliteDefault(c, table, QString::fromLatin1(col->name)).toString() != defaultLiteral(c, *col))
            stale << table;
    for (const QString &table : stale)
        rebuildSqliteTable(c, *findTable(table));
}

static void upgradeTo4(Connection &c) {
    // A transfer keeps an account code (up to 10 characters) where the other kinds keep a party
    // code of 6: the transfer tables' party columns take the account's width. SQLite does not
    // hold text to its declared width, so only the server needs the change.
    if (!c.isPostgres())
        return;
    for (const char *table : {"tranlist", "trandetail"})
        for (const char *column : {"customerintno", "customerid"})
            if (c.tableExists(QString::fromLatin1(table)))
                c.exec(QStringLiteral("alter table %1 alter column %2 type VARCHAR(%3)")
                           .arg(QString::fromLatin1(table), QString::fromLatin1(column))
                           .arg(findColumn(QString::fromLatin1(table), QString::fromLatin1(column))->width));
}

QString indexName(const IndexDef &ix) {
    return QStringLiteral("ix_%1_%2").arg(QLatin1String(ix.table), QString::fromLatin1(ix.columns).replace(QLatin1Char(','), QLatin1Char('_')));
}

void createIndexes(Connection &c) {
    for (const IndexDef &ix : schemaIndexes())
        if (c.tableExists(QString::fromLatin1(ix.table)))
            c.exec(QStringLiteral("create index if not exists %1 on %2 (%3)")
                       .arg(indexName(ix), QLatin1String(ix.table), QLatin1String(ix.columns)));
}

static void upgradeTo5(Connection &c) {
    createIndexes(c);
    // Party codes are compared as stored from now on: codes typed with blanks around them lose
    // them once here, so that a lookup by code can use its index.
    for (const char *table : {"customer", "provider", "bank"})
        c.exec(QStringLiteral("update %1 set id = trim(id) where id <> trim(id)").arg(QLatin1String(table)));
    for (const TableDef &t : schemaTables()) {
        const QString tn = QString::fromLatin1(t.name);
        if (findColumn(tn, QStringLiteral("customerid")) && c.tableExists(tn))
            c.exec(QStringLiteral("update %1 set customerid = trim(customerid) where customerid <> trim(customerid)")
                       .arg(tn));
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
            createTable(c, t);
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

// Key of the advisory lock under which a PC creates or brings up the tables on the server (any
// fixed number no other part of the program uses).
constexpr qint64 kSchemaLockKey = 0x6d78'7363'6865LL;

void ensureSchema(Connection &c) {
    Transaction tr(c);
    // the program's own work, whoever is logged in (a new office's first rows, an older schema
    // brought up to date)
    const RightScope own(c, kProgramWork);
    // Two PCs starting at once on a new server database: the second waits here until the first
    // has committed, then finds the tables made and adds nothing. (SQLite's transaction holds the
    // file's write lock from its start already.)
    if (c.isPostgres())
        c.exec(QStringLiteral("select pg_advisory_xact_lock(:k)"), {{QStringLiteral("k"), kSchemaLockKey}});
    const int v = schemaVersion(c);
    if (v == 0) {
        for (const TableDef &t : schemaTables())
            if (!c.tableExists(QString::fromLatin1(t.name)))
                createTable(c, t);
    } else {
        if (v < 2)
            upgradeTo2(c);
        if (v < 3)
            upgradeTo3(c);
        if (v < 4)
            upgradeTo4(c);
    }
    if (!c.tableExists(QStringLiteral("schemainfo")))
        c.exec(QStringLiteral("create table schemainfo (version INTEGER NOT NULL)"));
    createMissing(c); // also each document header's version column (10)
    if (v < 5)
        upgradeTo5(c); // after createMissing: a new database gets its indexes at creation too
    if (v < 7)
        createIndexes(c); // the fills' pair indexes (6), the grouped sales summary's (7); those there stay
    if (v < 8)
        createKeySequences(c); // line keys from a sequence on the server (8)
    if (v >= 1 && v < 9 && c.isPostgres())
        // the host picture folder holds a path under any program folder; SQLite keeps any length (9)
        c.exec(QStringLiteral("alter table config alter column picpath type VARCHAR(%1)")
                   .arg(findColumn(QStringLiteral("config"), QStringLiteral("picpath"))->width));
    if (v >= 7 && v < 11)
        createIndexes(c); // a maker's and a customer's samples in code order (11)
    if (v >= 8 && v < 12)
        createKeySequences(c); // the six-digit keys of customers, manufacturers and group trees (12)
    if (v < 13)
        createDocumentVersions(c); // header versions never used twice (13)
    if (v >= 1 && v < 15 && c.isPostgres())
        // the picture files' paths hold a path under any program folder, as the host picture
        // folder does (15)
        for (const auto &[table, column] :
             {std::pair{"config", "rpicpath"}, std::pair{"config", "npicpath"},
              std::pair{"config", "picfilename"}, std::pair{"config", "toppath"},
              std::pair{"mark", "rpicpath"}, std::pair{"mark", "npicpath"},
              std::pair{"plandetail", "rpicpath"}, std::pair{"plandetail", "npicpath"}})
            c.exec(QStringLiteral("alter table %1 alter column %2 type VARCHAR(%3)")
                       .arg(QLatin1String(table), QLatin1String(column))
                       .arg(findColumn(QLatin1String(table), QLatin1String(column))->width));
    if (v < kSchemaVersion)
        setVersion(c, kSchemaVersion);
    seed(c);
    if (v == 0) {
        // the category a new sample is preset with ("00") and the cash account new documents name
        // (101), in a new office only: an older office keeps the categories and accounts it chose
        seedPresetCategory(c);
        seedPresetAccount(c);
    }
    if (v < 9) {
        // what the editors and documents preset is there in a new office, and once in an older one (9)
        ensurePresetGroups(c);
        ensurePresetLookups(c);
    }
    tr.commit();
}

void createOldSchema(Connection &c, int version) {
    Transaction tr(c);
    for (const TableDef &t : schemaTables())
        if (!c.tableExists(QString::fromLatin1(t.name)))
            createTable(c, t, OldLayout{version});
    if (version >= 2) {
        c.exec(QStringLiteral("create table schemainfo (version INTEGER NOT NULL)"));
        setVersion(c, version);
    }
    tr.commit();
}

void createVersion1Schema(Connection &c) { createOldSchema(c, 1); }

WholeTableDeletes::WholeTableDeletes(Connection &c) : m_c(c) {
    if (c.isPostgres())
        return;
    const QString before = c.scalar(QStringLiteral("PRAGMA secure_delete")).toString();
    if (before == QLatin1String("0") || before == QLatin1String("2"))
        return; // already off or fast
    c.scalar(QStringLiteral("PRAGMA secure_delete=FAST"));
    m_before = before;
}

WholeTableDeletes::~WholeTableDeletes() {
    if (m_before.isEmpty())
        return;
    try {
        m_c.scalar(QStringLiteral("PRAGMA secure_delete=%1").arg(m_before == QLatin1String("1") ? 1 : 0));
    } catch (...) {
    }
}

} // namespace mx
