#include "statements.h"

#include "data/connection.h"
#include "data/errors.h"

namespace mx {

QString statementNotFoundMessage(PartySide side) {
    return side == PartySide::Supplier ? QStringLiteral("查无此供应商号！") : QStringLiteral("查无此客户号！");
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

    const QList<DocKind> kinds = supplier
                                     ? QList<DocKind>{DocKind::Purchase, DocKind::PurchaseReturn, DocKind::Payment}
                                     : QList<DocKind>{DocKind::Sales, DocKind::SalesReturn, DocKind::Receipt};
    const QString moneyType = docKind(kinds[2]).billType;
    const QString addType = docKind(kinds[0]).billType;
    const QString cols = QStringLiteral("summary,hjss,hjjs,hjsl,amount,deduck,pay,rest,balance,billdate,billtype,"
                                        "billname,djh,customerid,customername");
    const QStringList copyCols = QStringLiteral("billdate,djh,customerid,customername,balance,amount,deduck,pay,"
                                                "rest,hjsl,hjjs,hjss,summary,billtype,billname")
                                     .split(QLatin1Char(','));

    useOwnWorkTables(c);
    c.runTransaction([&] {
        double running = r.party.rest;
        c.exec(QStringLiteral("update %1 set remark1 = :p1 where intno = :p2").arg(table),
               {{QStringLiteral("p1"), criteria.memo}, {QStringLiteral("p2"), r.party.intno}});
        c.exec(QStringLiteral("delete from totallist"));
        c.exec(QStringLiteral("delete from totallist1"));
        c.exec(QStringLiteral("insert into totallist (%1) values ('', 0,0,0,0,0,0,0,0, :p1, '', :p2, '', '', '')")
                   .arg(cols),
               {{QStringLiteral("p1"), period.from}, {QStringLiteral("p2"), QStringLiteral("上期结余")}});
        QVariantMap params{{QStringLiteral("p1"), criteria.partyCode.trimmed()}};
        bindPostedFlags(params);
        for (DocKind k : kinds)
            c.exec(QStringLiteral("insert into totallist (%1) select %1 from %2 where %3 and trim(customerid) = :p1")
                       .arg(cols, docKind(k).headerTable, QString::fromLatin1(kPostedNotReversed)),
                   params);

        copyWorkRows(c, QStringLiteral("select * from totallist order by billdate, coalesce(billtype, ''), mxkey"), {},
                     QStringLiteral("totallist1"), copyCols, [&](QVariantMap &row) {
                         const QString type = row.value(QStringLiteral("billtype")).toString();
                         auto v = [&](const char *col) { return row.value(QLatin1String(col)).toDouble(); };
                         if (type == moneyType) {
                             row[QStringLiteral("pay")] = v("amount");
                             row[QStringLiteral("amount")] = 0.0;
                         }
                         row[QStringLiteral("balance")] = running;
                         const double rest = type == addType ? running + v("amount") + v("deduck") - v("pay")
                                                             : running - v("amount") + v("deduck") - v("pay");
                         row[QStringLiteral("rest")] = rest;
                         running = rest;
                     });
    });

    r.rows.sql = QStringLiteral("select * from totallist1 where billdate >= :p1 and billdate <= :p2 order by mxkey");
    r.rows.params = {{QStringLiteral("p1"), period.from}, {QStringLiteral("p2"), period.to}};
    return r;
}

} // namespace mx
