#include "docrows.h"

#include "data/connection.h"

#include "data/errors.h"

#include <QSqlError>
#include <QSqlQuery>

namespace mx {

namespace {
QString text(const QSqlQuery &q, const char *name) {
    return q.value(QLatin1String(name)).toString();
}
double num(const QSqlQuery &q, const char *name) {
    return q.value(QLatin1String(name)).toDouble();
}
bool flag(const QSqlQuery &q, const char *name) {
    return q.value(QLatin1String(name)).toBool();
}
} // namespace

Prepared::Prepared(Connection &c, const QString &sql) : m_c(c), m_sql(sql), m_q(c.db()) {
    m_q.setForwardOnly(true);
    if (!m_q.prepare(sql))
        throw DatabaseError(m_q.lastError().text() + QStringLiteral("\n") + sql, m_q.lastError().nativeErrorCode());
}

QSqlQuery &Prepared::run(const QVariantMap &params) {
    m_q.finish();
    m_c.bind(m_q, m_sql, params);
    if (!m_q.exec())
        throw DatabaseError(m_q.lastError().text() + QStringLiteral("\n") + m_sql, m_q.lastError().nativeErrorCode());
    return m_q;
}

HeaderRow readHeader(Connection &c, DocKind kind, const QString &docNo) {
    HeaderRow h;
    QSqlQuery q = c.exec(QStringLiteral("select * from %1 where intno = :p1").arg(docKind(kind).headerTable),
                         {{QStringLiteral("p1"), docNo}});
    if (!q.next())
        return h;
    h.found = true;
    h.intno = text(q, "intno");
    h.pass = flag(q, "pass");
    h.cancel = flag(q, "cancel");
    h.balance = num(q, "balance");
    h.amount = num(q, "amount");
    h.deduck = num(q, "deduck");
    h.pay = num(q, "pay");
    h.rest = num(q, "rest");
    h.hjss = num(q, "hjss");
    h.hjsl = num(q, "hjsl");
    h.rebate = num(q, "rebate");
    h.taxrate = num(q, "taxrate");
    h.hbzl = text(q, "hbzl");
    h.bankid = text(q, "bankid");
    h.customerintno = text(q, "customerintno");
    h.customerid = text(q, "customerid");
    h.customername = text(q, "customername");
    h.persondeal = text(q, "persondeal");
    h.summary = text(q, "summary");
    h.opno1 = text(q, "opno1");
    h.opno2 = text(q, "opno2");
    h.opno3 = text(q, "opno3");
    h.billtype = text(q, "billtype");
    h.billname = text(q, "billname");
    return h;
}

QVector<LineRow> readLines(Connection &c, DocKind kind, const QString &docNo) {
    QVector<LineRow> out;
    QSqlQuery q = c.exec(
        QStringLiteral("select * from %1 where mainintno = :p1 order by intno").arg(docKind(kind).lineTable),
        {{QStringLiteral("p1"), docNo}});
    while (q.next()) {
        LineRow l;
        l.intno = text(q, "intno");
        l.spintno = text(q, "spintno");
        l.spmc = text(q, "spmc");
        l.pvintno = text(q, "pvintno");
        l.pvid = text(q, "pvid");
        l.gsbh = text(q, "gsbh");
        l.sphh = text(q, "sphh");
        l.ss = num(q, "ss");
        l.sl_s = num(q, "sl_s");
        l.sl = num(q, "sl");
        l.rebate = num(q, "rebate");
        l.dj_n = num(q, "dj_n");
        l.dj_w = num(q, "dj_w");
        l.taxrate = num(q, "taxrate");
        l.amount = num(q, "amount");
        l.deduck = num(q, "deduck");
        l.pay = num(q, "pay");
        l.rest = num(q, "rest");
        l.pass = flag(q, "pass");
        l.cancel = flag(q, "cancel");
        out.push_back(l);
    }
    return out;
}

QVector<CheckedLine> linesWithStock(Connection &c, const DocKindInfo &k, const QString &docNo) {
    QVector<CheckedLine> out;
    QSqlQuery q = c.exec(QStringLiteral("select d.spintno, d.spmc, d.sl, p.intno, p.sl from %1 d left join product p "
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
    return {};
}

bool codeExists(Connection &c, const QString &table, const QString &code) {
    QSqlQuery q =
        c.exec(QStringLiteral("select id from %1 where id = :p1").arg(table), {{QStringLiteral("p1"), code}});
    while (q.next()) {
        if (q.value(0).toString() == code)
            return true;
    }
    return false;
}

bool claimForPosting(Connection &c, const DocKindInfo &k, const QString &docNo, const QString &operatorNo) {
    return c.exec(QStringLiteral("update %1 set pass = :p1, billname = :p2, billtype = :p3, opno2 = :p4 "
                                 "where intno = :p5 and (pass = :p6 or pass is null)")
                      .arg(k.headerTable),
                  {{QStringLiteral("p1"), true},
                   {QStringLiteral("p2"), k.headerBillName},
                   {QStringLiteral("p3"), k.billType},
                   {QStringLiteral("p4"), operatorNo},
                   {QStringLiteral("p5"), docNo},
                   {QStringLiteral("p6"), false}})
               .numRowsAffected() == 1;
}

} // namespace mx
