/*
 * Reads a document's header and lines into HeaderRow and LineRow, either every column by name or
 * the narrower column lists that posting and reversal use by position, and writes rows back along
 * two paths. Prepared keeps one prepared statement per SQL text in a StatementCache that hangs
 * under the connection's driver, so later runs of the same text skip the preparing.
 * writeChangedColumns compares computed values with the stored row and updates only the columns
 * that differ. Table names come from docKind and are spliced into the SQL text, while document
 * keys are always bound as :p1.
 */
#include "docrows.h"

#include "data/connection.h"

#include "data/errors.h"

#include <QDate>
#include <QHash>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>

namespace mx {

namespace {
// Fields by name, their positions looked up once per query rather than once per value.
class Fields {
public:
    // The record is taken once, at construction, and at() resolves every later name against it, so
    // readLines can build Fields before its first next().
    explicit Fields(const QSqlQuery &q) : m_q(q), m_record(q.record()) {}
    QString text(const char *name) { return m_q.value(at(name)).toString(); }
    double num(const char *name) { return m_q.value(at(name)).toDouble(); }
    bool flag(const char *name) { return m_q.value(at(name)).toBool(); }

private:
    // Each name's index is looked up in the record the first time and cached; a name the record
    // lacks caches -1, and value(-1) gives an invalid QVariant, which reads as empty text, 0 or
    // false.
    int at(const char *name) {
        auto it = m_at.constFind(name);
        if (it == m_at.cend())
            it = m_at.insert(name, m_record.indexOf(QLatin1String(name)));
        return *it;
    }
    const QSqlQuery &m_q;
    QSqlRecord m_record;
    // Keyed by the pointer rather than the text, so each string literal is one entry; two literals
    // with equal text simply resolve to the same index twice.
    QHash<const char *, int> m_at;
};
} // namespace

namespace {

// The prepared writing statements of one connection, a child of its driver: they live as long as
// the connection does and go before it.
class StatementCache : public QObject {
public:
    // Because the driver is the parent, the cache and its QSqlQuery objects are deleted with the
    // driver; cachedStatement finds the cache again by this object name.
    explicit StatementCache(QObject *driver) : QObject(driver) {
        setObjectName(QStringLiteral("mx-statements"));
    }
    QHash<QString, QSqlQuery> queries;
};

// A failure goes through the connection, so that a session the server ended is noted as lost and
// opened again at the next action.
QSqlQuery prepareStatement(Connection &c, const QString &sql) {
    QSqlQuery q(c.db());
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        c.raise(q.lastError(), sql);
    return q;
}

// Null when the statement cannot be kept with the driver: a driver of another thread takes no
// children from this one.
QSqlQuery *cachedStatement(Connection &c, const QString &sql) {
    const QSqlDatabase db = c.db();
    QSqlDriver *driver = db.driver();
    // Without a driver or an open database nothing can be prepared, so this is reported to the
    // connection as a ConnectionError together with the SQL text.
    if (!driver || !db.isOpen())
        c.raise(QSqlError(QStringLiteral("no database connection"), {}, QSqlError::ConnectionError), sql);
    // QObject children must live in their parent's thread, so a caller on another thread gets null
    // here and Prepared prepares a statement of its own.
    if (driver->thread() != QThread::currentThread())
        return nullptr;
    // Only direct children are searched; if another child carries the name but is not a
    // StatementCache, the cast gives null and a fresh cache is created.
    auto *cache = dynamic_cast<StatementCache *>(
        driver->findChild<QObject *>(QStringLiteral("mx-statements"), Qt::FindDirectChildrenOnly));
    if (!cache)
        cache = new StatementCache(driver);
    // Keyed by the full SQL text after arg(), so the same statement on two tables makes two
    // entries; a miss prepares the statement once and keeps it for every later Prepared on this
    // connection.
    auto it = cache->queries.find(sql);
    if (it != cache->queries.end())
        return &*it;
    return &*cache->queries.insert(sql, prepareStatement(c, sql));
}

} // namespace

// m_q points either into the driver's cache or, when the cache refuses, at m_own, so run() works
// the same way through m_q in both cases.
Prepared::Prepared(Connection &c, const QString &sql) : m_c(c), m_sql(sql), m_q(cachedStatement(c, sql)) {
    if (!m_q) {
        m_own = prepareStatement(c, sql);
        m_q = &m_own;
    }
}

int Prepared::run(const QVariantMap &params) {
    // The connection checks the write first and binds the named values exactly as exec does, so
    // ":name" keys in params must match the statement's placeholders.
    m_c.guardWrite(m_sql);
    m_c.bind(*m_q, m_sql, params);
    // The error is copied before finish() releases the statement's result, so a cached query is
    // left ready for its next run even when this run fails.
    if (!m_q->exec()) {
        const QSqlError e = m_q->lastError();
        m_q->finish();
        m_c.raise(e, m_sql);
    }
    // The count is read before finish(); a driver that cannot tell reports -1, and that value is
    // passed on to noteWritten and to the caller unchanged.
    const int rows = m_q->numRowsAffected();
    m_q->finish();
    m_c.noteWritten(rows);
    return rows;
}

HeaderRow readHeader(Connection &c, DocKind kind, const QString &docNo) {
    HeaderRow h;
    QSqlQuery q = c.exec(QStringLiteral("select * from %1 where intno = :p1").arg(docKind(kind).headerTable),
                         {{QStringLiteral("p1"), docNo}});
    // No matching header leaves the default HeaderRow, with found false and every figure 0.
    if (!q.next())
        return h;
    Fields f(q);
    h.found = true;
    h.intno = f.text("intno");
    h.pass = f.flag("pass");
    h.cancel = f.flag("cancel");
    h.balance = f.num("balance");
    h.amount = f.num("amount");
    h.deduck = f.num("deduck");
    h.pay = f.num("pay");
    h.rest = f.num("rest");
    h.hjss = f.num("hjss");
    h.hjsl = f.num("hjsl");
    h.rebate = f.num("rebate");
    h.taxrate = f.num("taxrate");
    h.hbzl = f.text("hbzl");
    h.bankid = f.text("bankid");
    h.customerintno = f.text("customerintno");
    h.customerid = f.text("customerid");
    h.customername = f.text("customername");
    h.persondeal = f.text("persondeal");
    h.summary = f.text("summary");
    h.opno1 = f.text("opno1");
    h.opno2 = f.text("opno2");
    h.opno3 = f.text("opno3");
    h.billtype = f.text("billtype");
    h.billname = f.text("billname");
    return h;
}

QVector<LineRow> readLines(Connection &c, DocKind kind, const QString &docNo) {
    QVector<LineRow> out;
    QSqlQuery q = c.exec(
        QStringLiteral("select * from %1 where mainintno = :p1 order by intno").arg(docKind(kind).lineTable),
        {{QStringLiteral("p1"), docNo}});
    Fields f(q);
    while (q.next()) {
        LineRow l;
        l.intno = f.text("intno");
        l.spintno = f.text("spintno");
        l.spmc = f.text("spmc");
        l.pvintno = f.text("pvintno");
        l.pvid = f.text("pvid");
        l.gsbh = f.text("gsbh");
        l.sphh = f.text("sphh");
        l.ss = f.num("ss");
        l.sl_s = f.num("sl_s");
        l.sl = f.num("sl");
        l.rebate = f.num("rebate");
        l.dj_n = f.num("dj_n");
        l.dj_w = f.num("dj_w");
        l.taxrate = f.num("taxrate");
        l.amount = f.num("amount");
        l.deduck = f.num("deduck");
        l.pay = f.num("pay");
        l.rest = f.num("rest");
        l.pass = f.flag("pass");
        l.cancel = f.flag("cancel");
        out.push_back(l);
    }
    return out;
}

// The indexes follow the SELECT's column order, so a change to that list means renumbering the
// reads below; rebate, taxrate, rest, pass and cancel keep their defaults.
QVector<LineRow> readLinesForPosting(Connection &c, DocKind kind, const QString &docNo) {
    QVector<LineRow> out;
    QSqlQuery q =
        c.exec(QStringLiteral("select intno, spintno, ss, sl, pvintno, pvid, gsbh, sphh, spmc, sl_s, dj_n, "
                              "dj_w, amount, deduck, pay from %1 where mainintno = :p1 order by intno")
                   .arg(docKind(kind).lineTable),
               {{QStringLiteral("p1"), docNo}});
    while (q.next()) {
        LineRow l;
        l.intno = q.value(0).toString();
        l.spintno = q.value(1).toString();
        l.ss = q.value(2).toDouble();
        l.sl = q.value(3).toDouble();
        l.pvintno = q.value(4).toString();
        l.pvid = q.value(5).toString();
        l.gsbh = q.value(6).toString();
        l.sphh = q.value(7).toString();
        l.spmc = q.value(8).toString();
        l.sl_s = q.value(9).toDouble();
        l.dj_n = q.value(10).toDouble();
        l.dj_w = q.value(11).toDouble();
        l.amount = q.value(12).toDouble();
        l.deduck = q.value(13).toDouble();
        l.pay = q.value(14).toDouble();
        out.push_back(l);
    }
    return out;
}

HeaderRow readHeaderForPosting(Connection &c, DocKind kind, const QString &docNo) {
    HeaderRow h;
    QSqlQuery q =
        c.exec(QStringLiteral("select intno, amount, deduck, pay, rest, hbzl, customerintno, pass, cancel "
                              "from %1 where intno = :p1")
                   .arg(docKind(kind).headerTable),
               {{QStringLiteral("p1"), docNo}});
    if (!q.next())
        return h;
    // balance, the totals, party names and bill fields are not selected and stay empty or 0.
    h.found = true;
    h.intno = q.value(0).toString();
    h.amount = q.value(1).toDouble();
    h.deduck = q.value(2).toDouble();
    h.pay = q.value(3).toDouble();
    h.rest = q.value(4).toDouble();
    h.hbzl = q.value(5).toString();
    h.customerintno = q.value(6).toString();
    h.pass = q.value(7).toBool();
    h.cancel = q.value(8).toBool();
    return h;
}

bool isPosted(Connection &c, DocKind kind, const QString &docNo) {
    // A header whose pass is NULL also reads as not posted, since a null QVariant converts to
    // false.
    return c
        .scalar(QStringLiteral("select pass from %1 where intno = :p1").arg(docKind(kind).headerTable),
                {{QStringLiteral("p1"), docNo}})
        .toBool();
}

QVector<CheckedLine> linesWithStock(Connection &c, const DocKindInfo &k, const QString &docNo) {
    QVector<CheckedLine> out;
    // The left join keeps a line whose sample has no product row; sampleFound is then false and
    // stock reads 0 from the null p.sl.
    QSqlQuery q =
        c.exec(QStringLiteral("select d.spintno, d.spmc, d.sl, p.intno, p.sl from %1 d left join product p "
                              "on p.intno = d.spintno where d.mainintno = :p1 order by d.intno")
                   .arg(k.lineTable),
               {{QStringLiteral("p1"), docNo}});
    while (q.next()) {
        CheckedLine l;
        l.spintno = q.value(0).toString();
        l.spmc = q.value(1).toString();
        l.sl = q.value(2).toDouble();
        l.sampleFound = !q.value(3).isNull();
        l.stock = q.value(4).toDouble();
        out << l;
    }
    return out;
}

QString partyTable(PartySide side) {
    switch (side) {
    case PartySide::Customer:
        return QStringLiteral("customer");
    case PartySide::Supplier:
        return QStringLiteral("provider");
    case PartySide::Account:
        return QStringLiteral("bank");
    }
    // Reached only for a value outside the enum, and gives an empty table name.
    return {};
}

bool codeExists(Connection &c, const QString &table, const QString &code) {
    QSqlQuery q =
        c.exec(QStringLiteral("select id from %1 where id = :p1").arg(table), {{QStringLiteral("p1"), code}});
    // Returns on the first id that equals code character for character; any other row the
    // database's "=" matched is skipped.
    while (q.next()) {
        if (q.value(0).toString() == code)
            return true;
    }
    return false;
}

bool claimForPosting(Connection &c, const DocKindInfo &k, const QString &docNo, const QString &operatorNo) {
    // The WHERE clause matches only a header whose pass is false or NULL, so of two concurrent
    // claims one updates one row and gets true, and the other updates none; a result of -1 also
    // counts as not claimed.
    return Prepared(c, QStringLiteral("update %1 set pass = :p1, billname = :p2, billtype = :p3, opno2 = :p4 "
                                      "where intno = :p5 and (pass = :p6 or pass is null)")
                           .arg(k.headerTable))
               .run({{QStringLiteral("p1"), true},
                     {QStringLiteral("p2"), k.headerBillName},
                     {QStringLiteral("p3"), k.billType},
                     {QStringLiteral("p4"), operatorNo},
                     {QStringLiteral("p5"), docNo},
                     {QStringLiteral("p6"), false}}) == 1;
}

namespace {

// The day a stored date or timestamp holds (SQLite hands timestamps over as text).
QDate storedDay(const QVariant &v) {
    // Text is cut to its first ten characters, the yyyy-MM-dd part, before parsing; anything else
    // goes through QVariant's own date conversion.
    if (v.typeId() == QMetaType::QString)
        return QDate::fromString(v.toString().left(10), Qt::ISODate);
    return v.toDate();
}

// Whether a value the recalculation works out is the one the row stores: an empty text over a NULL,
// the same figure or the same day is no change, and is not written.
bool sameAsStored(const QVariant &stored, const QVariant &v) {
    // Worked cases: stored NULL against "" is the same, because NULL reads as empty text; stored
    // NULL against 0.0 differs, so the 0 is written; stored 12.5 against 12.5 is the same. Other
    // types fall back to QVariant equality.
    switch (v.typeId()) {
    case QMetaType::QString:
        return stored.toString() == v.toString();
    case QMetaType::Double:
        return !stored.isNull() && stored.toDouble() == v.toDouble();
    case QMetaType::QDate:
        return !stored.isNull() && storedDay(stored) == v.toDate();
    default:
        return stored == v;
    }
}

} // namespace

bool writeChangedColumns(Connection &c, const QString &table, const QString &key,
                         const QList<std::pair<QString, QVariant>> &values, QSqlRecord stored) {
    // With no record given, the row is read here; when no row has that key, nothing is written and
    // the result is false.
    if (stored.isEmpty()) {
        QSqlQuery q = c.exec(QStringLiteral("select * from %1 where intno = :p1").arg(table),
                             {{QStringLiteral("p1"), key}});
        if (!q.next())
            return false;
        stored = q.record();
    }
    QStringList sets;
    QVariantMap p;
    // Column names are spliced into the SQL and also serve as parameter names, so two changed
    // columns produce "a = :a, b = :b" with a and b bound.
    for (const auto &[column, value] : values) {
        if (sameAsStored(stored.value(column), value))
            continue;
        sets << QStringLiteral("%1 = :%1").arg(column);
        p.insert(column, value);
    }
    if (sets.isEmpty())
        return false;
    // The key goes under a parameter name of its own, kept apart from the column-named parameters
    // above.
    p.insert(QStringLiteral("rowkey"), key);
    // a statement of its own columns: not kept prepared
    c.exec(QStringLiteral("update %1 set %2 where intno = :rowkey").arg(table, sets.join(QStringLiteral(", "))), p);
    return true;
}

} // namespace mx
