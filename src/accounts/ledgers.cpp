#include "ledgers.h"

#include "data/connection.h"
#include "data/errors.h"

namespace mx {

namespace {

const QString kOpeningRow = QStringLiteral("上期结余");

QStringList split(const char *list) { return QString::fromLatin1(list).split(QLatin1Char(',')); }

} // namespace

QString ledgerNotFoundMessage(PartySide side) {
    return side == PartySide::Supplier ? QStringLiteral("查无此供应商号！") : QStringLiteral("查无此客户号！");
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

    const QList<DocKind> kinds = supplier
                                     ? QList<DocKind>{DocKind::Purchase, DocKind::PurchaseReturn, DocKind::Payment}
                                     : QList<DocKind>{DocKind::Sales, DocKind::SalesReturn, DocKind::Receipt};
    const QString moneyType = docKind(kinds[2]).billType; // moved from amount to pay
    const QString addType = docKind(kinds[0]).billType;   // adds its amount to the balance
    const QString openingCols = QStringLiteral(
        "sphh,spmc,remark,ss,sl_s,sl,dj_n,dj_r,dj_t,rebate,taxrate,amount,deduck,pay,rest,billdate,billtype,"
        "billname,djh,customerid,customername");
    const QString lineCols =
        supplier ? QStringLiteral("sphh,spmc,ss,sl_s,sl,dj_w,dj_r,dj_t,rebate,taxrate,amount,deduck,pay,rest,"
                                  "billdate,billtype,billname,djh,customerid,customername")
                 : openingCols;
    QStringList copyCols =
        split("billdate,billname,djh,sphh,spmc,amount,deduck,pay,rest,dj_n,dj_r,dj_t,rebate,taxrate,sl,ss,sl_s,"
              "remark,billtype,sl_j,js");
    if (supplier) {
        copyCols.replaceInStrings(QStringLiteral("dj_n"), QStringLiteral("dj_w"));
        copyCols << QStringLiteral("units");
    }

    useOwnWorkTables(c);
    c.runTransaction([&] {
        double running = r.party.found ? r.party.rest : 0.0;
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
        QVariantMap params{{QStringLiteral("p1"), criteria.partyCode.trimmed()}};
        bindPostedFlags(params);
        for (DocKind k : kinds)
            c.exec(QStringLiteral("insert into custtotal (%1) select %1 from %2 where %3 and trim(customerid) = :p1")
                       .arg(lineCols, docKind(k).lineTable, QString::fromLatin1(kPostedNotReversed)),
                   params);

        copyWorkRows(
            c,
            QStringLiteral("select * from custtotal order by billdate, coalesce(billtype, ''), coalesce(sphh, ''), "
                           "mxkey"),
            {}, QStringLiteral("custtotal1"), copyCols, [&](QVariantMap &row) {
                const QString type = row.value(QStringLiteral("billtype")).toString();
                auto v = [&](const char *col) { return row.value(QLatin1String(col)).toDouble(); };
                if (type == moneyType) {
                    row[QStringLiteral("pay")] = v("amount");
                    row[QStringLiteral("amount")] = 0.0;
                }
                if (supplier && type == docKind(DocKind::PurchaseReturn).billType) {
                    // returned quantities are printed among the returned sums
                    row[QStringLiteral("sl_j")] = v("sl");
                    row[QStringLiteral("js")] = v("ss");
                    row[QStringLiteral("sl")] = 0.0;
                    row[QStringLiteral("ss")] = 0.0;
                }
                double rest;
                if (row.value(QStringLiteral("spmc")).toString() == kCarryOverName)
                    rest = running;
                else if (type == addType)
                    rest = running + v("amount") + v("deduck") - v("pay");
                else
                    rest = running - v("amount") + v("deduck") - v("pay");
                row[QStringLiteral("rest")] = rest;
                running = rest;
            });
    });

    r.rows.sql = QStringLiteral("select * from custtotal1 where spmc <> :p3 and billdate >= :p1 and billdate <= :p2 "
                                "order by mxkey");
    r.rows.params = {{QStringLiteral("p1"), period.from},
                     {QStringLiteral("p2"), period.to},
                     {QStringLiteral("p3"), kCarryOverName}};
    return r;
}

} // namespace mx
