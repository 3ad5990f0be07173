#include "ledgers.h"

#include "data/connection.h"
#include "data/errors.h"

namespace mx {

namespace {

const QString kOpeningRow = QStringLiteral("上期结余");

QStringList split(const char *list) {
    return QString::fromLatin1(list).split(QLatin1Char(','));
}

} // namespace

QString ledgerNotFoundMessage(PartySide side) {
    return side == PartySide::Supplier ? QStringLiteral("查无此供应商号！")
                                       : QStringLiteral("查无此客户号！");
}

LedgerResult refreshLedger(Connection &c, PartySide side, const ReportPeriod &period,
                           const LedgerCriteria &criteria) {
    const bool supplier = side == PartySide::Supplier;
    if (side == PartySide::Account)
        throw Refusal(ledgerNotFoundMessage(side));
    storeReportPeriod(c, period);

    LedgerResult r;
    r.party = findReportParty(c, supplier ? QStringLiteral("provider") : QStringLiteral("customer"),
                              criteria.partyCode);
    if (!r.party.found && !supplier)
        throw Refusal(ledgerNotFoundMessage(side));

    const QList<DocKind> kinds =
        supplier ? QList<DocKind>{DocKind::Purchase, DocKind::PurchaseReturn, DocKind::Payment}
                 : QList<DocKind>{DocKind::Sales, DocKind::SalesReturn, DocKind::Receipt};
    const QString moneyType = docKind(kinds[2]).billType; // moved from amount to pay
    const QString openingCols = QStringLiteral(
        "sphh,spmc,remark,ss,sl_s,sl,dj_n,dj_r,dj_t,rebate,taxrate,amount,deduck,pay,rest,billdate,billtype,"
        "billname,djh,customerid,customername");
    const QString lineCols =
        supplier ? QStringLiteral("sphh,spmc,ss,sl_s,sl,dj_w,dj_r,dj_t,rebate,taxrate,amount,deduck,pay,rest,"
                                  "billdate,billtype,billname,djh,customerid,customername")
                 : openingCols;
    QStringList copyCols = split(
        "billdate,billname,djh,sphh,spmc,amount,deduck,pay,rest,dj_n,dj_r,dj_t,rebate,taxrate,sl,ss,sl_s,"
        "remark,billtype,sl_j,js");
    if (supplier) {
        copyCols.replaceInStrings(QStringLiteral("dj_n"), QStringLiteral("dj_w"));
        copyCols << QStringLiteral("units");
    }

    // the balance before the period, from the party's opening balance and what posting moved
    const QString carry = QStringLiteral("case when spmc = :carry then 0 else %1 end");
    QStringList before;
    for (DocKind k : kinds)
        before << QStringLiteral(
                      "select sum(%1) as e from %2 where %3 and customerid = :p1 and (billdate < :p2 or "
                      "billdate is null)")
                      .arg(carry.arg(partyEffect(k)), docKind(k).lineTable,
                           QString::fromLatin1(kPostedNotReversed));
    QVariantMap params{{QStringLiteral("p1"), criteria.partyCode.trimmed()},
                       {QStringLiteral("p2"), period.from},
                       {QStringLiteral("p3"), period.to},
                       {QStringLiteral("carry"), kCarryOverName}};
    bindPostedFlags(params);

    RunningRows rows;
    rows.source = QStringLiteral("custtotal");
    rows.target = QStringLiteral("custtotal1");
    rows.columns = copyCols;
    rows.columns.removeAll(QStringLiteral("rest"));
    rows.order = QStringLiteral("billdate, coalesce(billtype, ''), coalesce(sphh, '')");
    rows.effect = carry.arg(partyEffectByType(kinds));
    // the money document shows its amount as paid
    const QString isMoney = QStringLiteral("billtype = %1").arg(literal(moneyType));
    rows.exprs.insert(QStringLiteral("pay"),
                      QStringLiteral("case when %1 then coalesce(amount, 0) else coalesce(pay, 0) "
                                     "end")
                          .arg(isMoney));
    rows.exprs.insert(QStringLiteral("amount"),
                      QStringLiteral("case when %1 then 0 else coalesce(amount, 0) end").arg(isMoney));
    if (supplier) {
        // returned quantities are printed among the returned sums
        const QString isReturn =
            QStringLiteral("billtype = %1").arg(literal(docKind(DocKind::PurchaseReturn).billType));
        rows.exprs.insert(
            QStringLiteral("sl_j"),
            QStringLiteral("case when %1 then coalesce(sl, 0) else coalesce(sl_j, 0) end").arg(isReturn));
        rows.exprs.insert(
            QStringLiteral("js"),
            QStringLiteral("case when %1 then coalesce(ss, 0) else coalesce(js, 0) end").arg(isReturn));
        rows.exprs.insert(QStringLiteral("sl"),
                          QStringLiteral("case when %1 then 0 else coalesce(sl, 0) end").arg(isReturn));
        rows.exprs.insert(QStringLiteral("ss"),
                          QStringLiteral("case when %1 then 0 else coalesce(ss, 0) end").arg(isReturn));
    }

    useOwnWorkTables(c);
    c.runTransaction([&] {
        double opening = r.party.found ? r.party.rest : 0.0;
        opening += num(c.scalar(
            QStringLiteral("select sum(e) from (%1) x").arg(before.join(QStringLiteral(" union all "))),
            params));
        if (r.party.found) {
            const QString table = supplier ? QStringLiteral("provider") : QStringLiteral("customer");
            c.exec(QStringLiteral("update %1 set remark1 = :p1 where intno = :p2").arg(table),
                   {{QStringLiteral("p1"), criteria.memo}, {QStringLiteral("p2"), r.party.intno}});
        }
        c.exec(QStringLiteral("delete from custtotal"));
        c.exec(QStringLiteral("delete from custtotal1"));
        c.exec(QStringLiteral("insert into custtotal (%1) values ('', :p2, '', 0,0,0,0,0,0,0,0,0,0,0,0, :p1, "
                              "'', '', '', '', '')")
                   .arg(openingCols),
               {{QStringLiteral("p1"), period.from}, {QStringLiteral("p2"), kOpeningRow}});
        // the period's lines; those before it are in the opening balance, those after it not shown
        for (DocKind k : kinds)
            c.exec(QStringLiteral(
                       "insert into custtotal (%1) select %1 from %2 where %3 and customerid = :p1 and "
                       "billdate >= :p2 and billdate <= :p3 order by intno")
                       .arg(lineCols, docKind(k).lineTable, QString::fromLatin1(kPostedNotReversed)),
                   params);
        fillRunningRows(c, rows, opening, params);
    });

    r.rows.sql =
        QStringLiteral("select * from custtotal1 where spmc <> :p3 and billdate >= :p1 and billdate <= :p2 "
                       "order by mxkey");
    r.rows.params = {{QStringLiteral("p1"), period.from},
                     {QStringLiteral("p2"), period.to},
                     {QStringLiteral("p3"), kCarryOverName}};
    return r;
}

} // namespace mx
