#include "ledgers.h"

#include "data/connection.h"
#include "data/errors.h"
#include "data/format.h"
#include "data/schema.h"
#include "data/writeguard.h"

namespace mx {

namespace {

const QString kOpeningRow = QStringLiteral("上期结余");

QStringList split(const char *list) {
    return QString::fromLatin1(list).split(QLatin1Char(','));
}

} // namespace

LedgerResult refreshLedger(Connection &c, PartySide side, const ReportPeriod &period,
                           const LedgerCriteria &criteria) {
    const bool supplier = side == PartySide::Supplier;
    if (side == PartySide::Account)
        throw Refusal(partyNotFoundMessage(side));
    storeReportPeriod(c, period);

    LedgerResult r;
    r.party = findReportParty(c, supplier ? QStringLiteral("provider") : QStringLiteral("customer"),
                              criteria.partyCode);
    // a party the operator may not see is not found, and nothing of it is shown
    if (!r.party.found && (!supplier || r.party.hidden))
        throw Refusal(partyNotFoundMessage(side));

    const QList<DocKind> kinds =
        supplier ? QList<DocKind>{DocKind::Purchase, DocKind::PurchaseReturn, DocKind::Payment}
                 : QList<DocKind>{DocKind::Sales, DocKind::SalesReturn, DocKind::Receipt};
    const QString moneyType = docKind(kinds[2]).billType; // moved from amount to pay
    // the columns the line tables give; the supplier ledger shows the purchase price and no remark
    const QString lineCols =
        supplier
            ? QStringLiteral("sphh,spmc,ss,sl_s,sl,dj_w,dj_r,dj_t,rebate,taxrate,amount,deduck,pay,billdate,"
                             "billtype,billname,djh")
            : QStringLiteral("sphh,spmc,remark,ss,sl_s,sl,dj_n,dj_r,dj_t,rebate,taxrate,amount,deduck,pay,"
                             "billdate,billtype,billname,djh");
    QStringList copyCols =
        split("billdate,billname,djh,sphh,spmc,amount,deduck,pay,dj_n,dj_r,dj_t,rebate,taxrate,"
              "sl,ss,sl_s,remark,billtype,sl_j,js");
    if (supplier) {
        copyCols.replaceInStrings(QStringLiteral("dj_n"), QStringLiteral("dj_w"));
        copyCols << QStringLiteral("units");
    }

    const QString posted = QString::fromLatin1(kPostedNotReversed);
    // the carry-over lines of the documents move nothing
    const QString carry = QStringLiteral("case when spmc = :carry then 0 else %1 end");
    // the balance before the period, from the party's opening balance and what posting moved (a
    // posted document always carries its date)
    QStringList before;
    QList<UnionPart> parts;
    for (DocKind k : kinds) {
        before << QStringLiteral(
                      "select sum(%1) as e from %2 where %3 and customerid = :p1 and billdate < :p2")
                      .arg(carry.arg(partyEffect(k)), docKind(k).lineTable, posted);
        parts << UnionPart{
            lineCols, docKind(k).lineTable,
            posted + QStringLiteral(" and customerid = :p1 and billdate >= :p2 and billdate <= :p3")};
    }
    QVariantMap params{{QStringLiteral("p1"), criteria.partyCode.trimmed()},
                       {QStringLiteral("p2"), period.from},
                       {QStringLiteral("p3"), period.to},
                       {QStringLiteral("carry"), kCarryOverName}};
    bindPostedFlags(params);

    // the period's lines in the order of date, type and code; the lines after it are not shown
    RunningRows rows;
    rows.target = QStringLiteral("custtotal1");
    rows.from = unionOf(parts);
    rows.columns = copyCols;
    rows.order = QStringLiteral("billdate, coalesce(billtype, ''), coalesce(sphh, ''), src, intno");
    rows.effect = carry.arg(partyEffectByType(kinds));
    rows.firstKey = 2;
    // the money document shows its amount as paid
    const QString isMoney = QStringLiteral("billtype = %1").arg(literal(moneyType));
    rows.exprs.insert(
        QStringLiteral("pay"),
        QStringLiteral("case when %1 then coalesce(amount, 0) else coalesce(pay, 0) end").arg(isMoney));
    rows.exprs.insert(QStringLiteral("amount"),
                      QStringLiteral("case when %1 then 0 else coalesce(amount, 0) end").arg(isMoney));
    rows.exprs.insert(QStringLiteral("sl_j"), QStringLiteral("0"));
    rows.exprs.insert(QStringLiteral("js"), QStringLiteral("0"));
    if (supplier) {
        // returned quantities are printed among the returned sums
        const QString isReturn =
            QStringLiteral("billtype = %1").arg(literal(docKind(DocKind::PurchaseReturn).billType));
        rows.exprs.insert(QStringLiteral("sl_j"),
                          QStringLiteral("case when %1 then coalesce(sl, 0) else 0 end").arg(isReturn));
        rows.exprs.insert(QStringLiteral("js"),
                          QStringLiteral("case when %1 then coalesce(ss, 0) else 0 end").arg(isReturn));
        rows.exprs.insert(QStringLiteral("sl"),
                          QStringLiteral("case when %1 then 0 else coalesce(sl, 0) end").arg(isReturn));
        rows.exprs.insert(QStringLiteral("ss"),
                          QStringLiteral("case when %1 then 0 else coalesce(ss, 0) end").arg(isReturn));
        rows.exprs.insert(QStringLiteral("remark"), QStringLiteral("null"));
        rows.exprs.insert(QStringLiteral("units"), QStringLiteral("null"));
    }

    useOwnWorkTables(c);
    c.runTransaction([&] {
        // kept as the postings keep the balance it stands for
        const double opening = roundAmount(
            (r.party.found ? r.party.rest : 0.0) +
            num(c.scalar(
                QStringLiteral("select sum(e) from (%1) x").arg(before.join(QStringLiteral(" union all "))),
                params)));
        const QString table = supplier ? QStringLiteral("provider") : QStringLiteral("customer");
        // the memo is the party's: written when changed, by whoever may change the party
        if (r.party.found && criteria.memo != r.party.remark1 && mayWriteReportMemo(c, table)) {
            // the report's own write, whatever the party list's menu item
            const RightScope scope(c, supplier ? QStringLiteral("M54") : QStringLiteral("M59"));
            c.exec(QStringLiteral("update %1 set remark1 = :p1 where intno = :p2").arg(table),
                   {{QStringLiteral("p1"), criteria.memo}, {QStringLiteral("p2"), r.party.intno}});
            // the print shows the remark as now stored
            r.party.remark1 = criteria.memo;
        }
        // only the table this report fills: the grouped summary's rows in custtotal are its own
        c.exec(QStringLiteral("delete from custtotal1"));
        // the opening row, at the balance before the period
        QVariantMap first{{QStringLiteral("mxkey"), 1},
                          {QStringLiteral("billdate"), period.from},
                          {QStringLiteral("spmc"), kOpeningRow},
                          {QStringLiteral("rest"), opening}};
        for (const QString &col : copyCols) {
            if (first.contains(col) || col == QLatin1String("units"))
                continue;
            const ColumnDef *def = findColumn(QStringLiteral("custtotal1"), col);
            first.insert(col,
                         def && qstrcmp(def->kind, "f") == 0 ? QVariant(0.0) : QVariant(QStringLiteral("")));
        }
        insertWorkRow(c, QStringLiteral("custtotal1"), first);
        fillRunningRows(c, rows, opening, params);
    });

    r.rows.sql =
        QStringLiteral("select * from custtotal1 where coalesce(spmc, '') <> :p3 and billdate >= :p1 "
                       "and billdate <= :p2 "
                       "order by mxkey");
    r.rows.params = {{QStringLiteral("p1"), period.from},
                     {QStringLiteral("p2"), period.to},
                     {QStringLiteral("p3"), kCarryOverName}};
    return r;
}

} // namespace mx
