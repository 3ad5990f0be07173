#include "statements.h"

#include "data/connection.h"
#include "data/errors.h"
#include "data/format.h"
#include "data/writeguard.h"

namespace mx {

StatementResult refreshStatement(Connection &c, PartySide side, const ReportPeriod &period,
                                 const StatementCriteria &criteria) {
    const bool supplier = side == PartySide::Supplier;
    if (side == PartySide::Account)
        throw Refusal(partyNotFoundMessage(side));
    storeReportPeriod(c, period);

    const QString table = supplier ? QStringLiteral("provider") : QStringLiteral("customer");
    StatementResult r;
    r.party = findReportParty(c, table, criteria.partyCode);
    if (!r.party.found)
        throw Refusal(partyNotFoundMessage(side));

    const QList<DocKind> kinds =
        supplier ? QList<DocKind>{DocKind::Purchase, DocKind::PurchaseReturn, DocKind::Payment}
                 : QList<DocKind>{DocKind::Sales, DocKind::SalesReturn, DocKind::Receipt};
    const QString moneyType = docKind(kinds[2]).billType;
    const QString cols =
        QStringLiteral("summary,hjss,hjjs,hjsl,amount,deduck,pay,billdate,billtype,billname,djh,"
                       "customerid,customername");
    // intno: the document's number, which the printed statement shows
    const QStringList copyCols =
        QStringLiteral(
            "billdate,djh,customerid,customername,amount,deduck,pay,hjsl,hjjs,hjss,summary,billtype,billname,"
            "intno")
            .split(QLatin1Char(','));

    const QString posted = QString::fromLatin1(kPostedNotReversed);
    // the balance before the period, from the party's opening balance and what posting moved (a
    // posted document always carries its date)
    QStringList before;
    QList<UnionPart> parts;
    for (DocKind k : kinds) {
        before << QStringLiteral(
                      "select sum(%1) as e from %2 where %3 and customerid = :p1 and billdate < :p2")
                      .arg(partyEffect(k), docKind(k).headerTable, posted);
        parts << UnionPart{
            cols, docKind(k).headerTable,
            posted + QStringLiteral(" and customerid = :p1 and billdate >= :p2 and billdate <= :p3")};
    }
    QVariantMap params{{QStringLiteral("p1"), criteria.partyCode.trimmed()},
                       {QStringLiteral("p2"), period.from},
                       {QStringLiteral("p3"), period.to}};
    bindPostedFlags(params);

    // the period's documents in the order of date and type; the documents after it are not shown
    RunningRows rows;
    rows.target = QStringLiteral("totallist1");
    rows.from = unionOf(parts);
    rows.columns = copyCols;
    rows.balanceColumn = QStringLiteral("balance");
    rows.order = QStringLiteral("billdate, coalesce(billtype, ''), src, intno");
    rows.effect = partyEffectByType(kinds);
    rows.firstKey = 2;
    // the money document shows its amount as paid
    const QString isMoney = QStringLiteral("billtype = %1").arg(literal(moneyType));
    rows.exprs.insert(
        QStringLiteral("pay"),
        QStringLiteral("case when %1 then coalesce(amount, 0) else coalesce(pay, 0) end").arg(isMoney));
    rows.exprs.insert(QStringLiteral("amount"),
                      QStringLiteral("case when %1 then 0 else coalesce(amount, 0) end").arg(isMoney));

    useOwnWorkTables(c);
    c.runTransaction([&] {
        // kept as the postings keep the balance it stands for
        const double opening = roundAmount(
            r.party.rest +
            num(c.scalar(
                QStringLiteral("select sum(e) from (%1) x").arg(before.join(QStringLiteral(" union all "))),
                params)));
        // the memo is the party's: written when changed, by whoever may change the party; the
        // print shows the remark as now stored
        if (criteria.memo != r.party.remark1 && mayWriteReportMemo(c, table)) {
            // the report's own write, whatever the party list's menu item
            const RightScope scope(c, supplier ? QStringLiteral("M55") : QStringLiteral("M5A"));
            c.exec(QStringLiteral("update %1 set remark1 = :p1 where intno = :p2").arg(table),
                   {{QStringLiteral("p1"), criteria.memo}, {QStringLiteral("p2"), r.party.intno}});
            r.party.remark1 = criteria.memo;
        }
        c.exec(QStringLiteral("delete from totallist"));
        c.exec(QStringLiteral("delete from totallist1"));
        // the opening row, at the balance before the period
        const QString empty = QStringLiteral("");
        insertWorkRow(c, QStringLiteral("totallist1"),
                      {{QStringLiteral("mxkey"), 1},
                       {QStringLiteral("billdate"), period.from},
                       {QStringLiteral("djh"), empty},
                       {QStringLiteral("customerid"), empty},
                       {QStringLiteral("customername"), empty},
                       {QStringLiteral("balance"), opening},
                       {QStringLiteral("amount"), 0.0},
                       {QStringLiteral("deduck"), 0.0},
                       {QStringLiteral("pay"), 0.0},
                       {QStringLiteral("rest"), opening},
                       {QStringLiteral("hjsl"), 0.0},
                       {QStringLiteral("hjjs"), 0.0},
                       {QStringLiteral("hjss"), 0.0},
                       {QStringLiteral("summary"), empty},
                       {QStringLiteral("billtype"), empty},
                       {QStringLiteral("billname"), QStringLiteral("上期结余")}});
        fillRunningRows(c, rows, opening, params);
    });

    r.rows.sql =
        QStringLiteral("select * from totallist1 where billdate >= :p1 and billdate <= :p2 order by mxkey");
    r.rows.params = {{QStringLiteral("p1"), period.from}, {QStringLiteral("p2"), period.to}};
    return r;
}

} // namespace mx
