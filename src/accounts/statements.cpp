#include "statements.h"

#include "data/connection.h"
#include "data/errors.h"

namespace mx {

QString statementNotFoundMessage(PartySide side) {
    return side == PartySide::Supplier ? QStringLiteral("查无此供应商号！")
                                       : QStringLiteral("查无此客户号！");
}

StatementResult refreshStatement(Connection &c, PartySide side, const ReportPeriod &period,
                                 const StatementCriteria &criteria) {
    const bool supplier = side == PartySide::Supplier;
    if (side == PartySide::Account)
        throw Refusal(statementNotFoundMessage(side));
    storeReportPeriod(c, period);

    const QString table = supplier ? QStringLiteral("provider") : QStringLiteral("customer");
    StatementResult r;
    r.party = findReportParty(c, table, criteria.partyCode);
    if (!r.party.found)
        throw Refusal(statementNotFoundMessage(side));

    const QList<DocKind> kinds =
        supplier ? QList<DocKind>{DocKind::Purchase, DocKind::PurchaseReturn, DocKind::Payment}
                 : QList<DocKind>{DocKind::Sales, DocKind::SalesReturn, DocKind::Receipt};
    const QString moneyType = docKind(kinds[2]).billType;
    const QString cols =
        QStringLiteral("summary,hjss,hjjs,hjsl,amount,deduck,pay,rest,balance,billdate,billtype,"
                       "billname,djh,customerid,customername");
    const QStringList copyCols =
        QStringLiteral("billdate,djh,customerid,customername,balance,amount,deduck,pay,"
                       "rest,hjsl,hjjs,hjss,summary,billtype,billname")
            .split(QLatin1Char(','));

    QStringList before;
    for (DocKind k : kinds)
        before << QStringLiteral(
                      "select sum(%1) as e from %2 where %3 and customerid = :p1 and (billdate < :p2 or "
                      "billdate is null)")
                      .arg(partyEffect(k), docKind(k).headerTable, QString::fromLatin1(kPostedNotReversed));
    QVariantMap params{{QStringLiteral("p1"), criteria.partyCode.trimmed()},
                       {QStringLiteral("p2"), period.from},
                       {QStringLiteral("p3"), period.to}};
    bindPostedFlags(params);

    RunningRows rows;
    rows.source = QStringLiteral("totallist");
    rows.target = QStringLiteral("totallist1");
    rows.columns = copyCols;
    rows.columns.removeAll(QStringLiteral("rest"));
    rows.columns.removeAll(QStringLiteral("balance"));
    rows.balanceColumn = QStringLiteral("balance");
    rows.order = QStringLiteral("billdate, coalesce(billtype, '')");
    rows.effect = partyEffectByType(kinds);
    // the money document shows its amount as paid
    const QString isMoney = QStringLiteral("billtype = %1").arg(literal(moneyType));
    rows.exprs.insert(QStringLiteral("pay"),
                      QStringLiteral("case when %1 then coalesce(amount, 0) else coalesce(pay, 0) "
                                     "end")
                          .arg(isMoney));
    rows.exprs.insert(QStringLiteral("amount"),
                      QStringLiteral("case when %1 then 0 else coalesce(amount, 0) end").arg(isMoney));

    useOwnWorkTables(c);
    c.runTransaction([&] {
        const double opening =
            r.party.rest +
            num(c.scalar(
                QStringLiteral("select sum(e) from (%1) x").arg(before.join(QStringLiteral(" union all "))),
                params));
        c.exec(QStringLiteral("update %1 set remark1 = :p1 where intno = :p2").arg(table),
               {{QStringLiteral("p1"), criteria.memo}, {QStringLiteral("p2"), r.party.intno}});
        c.exec(QStringLiteral("delete from totallist"));
        c.exec(QStringLiteral("delete from totallist1"));
        c.exec(QStringLiteral(
                   "insert into totallist (%1) values ('', 0,0,0,0,0,0,0,0, :p1, '', :p2, '', '', '')")
                   .arg(cols),
               {{QStringLiteral("p1"), period.from}, {QStringLiteral("p2"), QStringLiteral("上期结余")}});
        // the period's documents; those before it are in the opening balance, those after it not shown
        for (DocKind k : kinds)
            c.exec(QStringLiteral(
                       "insert into totallist (%1) select %1 from %2 where %3 and customerid = :p1 and "
                       "billdate >= :p2 and billdate <= :p3 order by intno")
                       .arg(cols, docKind(k).headerTable, QString::fromLatin1(kPostedNotReversed)),
                   params);
        fillRunningRows(c, rows, opening, params);
    });

    r.rows.sql =
        QStringLiteral("select * from totallist1 where billdate >= :p1 and billdate <= :p2 order by mxkey");
    r.rows.params = {{QStringLiteral("p1"), period.from}, {QStringLiteral("p2"), period.to}};
    return r;
}

} // namespace mx
