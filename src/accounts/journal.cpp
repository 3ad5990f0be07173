#include "journal.h"

#include "data/connection.h"
#include "data/errors.h"
#include "data/format.h"
#include "domestic/billkinds.h"

namespace mx {

JournalResult refreshJournal(Connection &c, const ReportPeriod &period, const QString &accountCode) {
    storeReportPeriod(c, period);
    if (accountCode.trimmed().isEmpty())
        throw Refusal(QStringLiteral("银行编号不能为空！"));
    JournalResult r;
    r.account = findReportParty(c, QStringLiteral("bank"), accountCode);
    if (!r.account.found)
        throw Refusal(QStringLiteral("查无此银行编号！"));

    const QString posted = QString::fromLatin1(kPostedNotReversed);
    // every part gives the columns of the goods lines, in this order
    const QString goodsCols =
        QStringLiteral("sphh,spmc,ss,js,sl_s,sl_j,sl,dj_n,amount,deduck,pay,billdate,billtype,"
                       "billname,djh,customername,bankid");
    const QString moneyCols =
        QStringLiteral("sphh,spmc,ss,js,sl_s,sl_j,sl,dj_n,amount,deduck,pay,billdate,billtype,"
                       "billname,djh,customername,null");
    // effect: what the part's row moved the account by at posting
    struct Source {
        UnionPart part;
        QString effect;
    };
    const QString goodsWhere = posted + QStringLiteral(" and pay <> 0 and bankid = :p1");
    const QString moneyWhere =
        posted + QStringLiteral(" and (spmc <> :carry or spmc is null) and sphh = :p1");
    // the purchase price goes into dj_n
    const QString purchaseSelect = QString(goodsCols).replace(QStringLiteral("dj_n"), QStringLiteral("dj_w"));
    const QString pay = zeroIfNull(QStringLiteral("pay"));
    const QString amount = zeroIfNull(QStringLiteral("amount"));
    const QString deduck = zeroIfNull(QStringLiteral("deduck"));
    // a purchase return moves no money, whatever payment its lines carry, and is not listed
    const QList<Source> sources = {
        {{goodsCols, QStringLiteral("outdetail"), goodsWhere}, pay},
        {{goodsCols, QStringLiteral("outbackdetail"), goodsWhere}, pay},
        {{purchaseSelect, QStringLiteral("indetail"), goodsWhere}, QStringLiteral("0 - ") + pay},
        {{moneyCols, QStringLiteral("getdetail"), moneyWhere}, amount},
        {{moneyCols, QStringLiteral("putdetail"), moneyWhere}, QStringLiteral("0 - ") + amount},
        // transfers out of the account
        {{QStringLiteral("sphh,spmc,ss,js,sl_s,sl_j,sl,dj_n,amount,deduck,0,billdate,billtype,billname,djh,"
                         "customername,null"),
          QStringLiteral("trandetail"), moneyWhere},
         QStringLiteral("0 - ") + amount},
        // transfers into the account: the receiving account is the row's account and the sending
        // account the counterparty; it receives the money less the transfer's deduction
        {{QStringLiteral(
              "customerid,customername,ss,js,sl_s,sl_j,sl,dj_n,0,deduck,pay,billdate,'ZZ',billname,djh,"
              "spmc,customerid"),
          QStringLiteral("trandetail"),
          posted + QStringLiteral(" and (pay <> 0 or deduck <> 0) and customerid = :p1")},
         QStringLiteral("%1 - %2").arg(pay, deduck)},
    };
    const QString inPeriod = QStringLiteral(" and billdate >= :p2 and billdate <= :p3");
    // the balance before the period, from the account's opening balance and what posting moved (a
    // posted document always carries its date)
    QStringList before;
    QList<UnionPart> parts;
    for (const Source &s : sources) {
        before << QStringLiteral("select sum(%1) as e from %2 where %3 and billdate < :p2")
                      .arg(s.effect, s.part.table, s.part.where);
        parts << UnionPart{s.part.select, s.part.table, s.part.where + inPeriod};
    }
    QVariantMap params{{QStringLiteral("p1"), accountCode.trimmed()},
                       {QStringLiteral("p2"), period.from},
                       {QStringLiteral("p3"), period.to},
                       {QStringLiteral("carry"), kCarryOverName}};
    bindPostedFlags(params);

    auto types = [](std::initializer_list<DocKind> kinds) {
        QStringList t;
        for (DocKind k : kinds)
            t << literal(docKind(k).billType);
        return QStringLiteral("billtype in (%1)").arg(t.join(QStringLiteral(", ")));
    };
    const QString goods =
        types({DocKind::Sales, DocKind::SalesReturn, DocKind::Purchase, DocKind::PurchaseReturn});
    const QString received = types({DocKind::Sales, DocKind::SalesReturn});
    const QString paidOut = types({DocKind::Payment, DocKind::Transfer});
    const QString spent = types({DocKind::Purchase, DocKind::PurchaseReturn});
    const QString receipt = types({DocKind::Receipt});
    const QString in = QStringLiteral("billtype = %1").arg(literal(kTransferInType));
    // the classification: money received shows under amount, money paid out under pay; a receipt's
    // own pay column is not money moved
    const QString amountExpr =
        QStringLiteral("case when %1 then %3 when %2 then %3 - %5 when %6 then 0 when %7 then 0 else %4 end")
            .arg(received, in, pay, amount, deduck, paidOut, spent);
    const QString payExpr =
        QStringLiteral("case when %1 then 0 when %2 then 0 when %3 then %5 when %4 then 0 "
                       "else %6 end")
            .arg(received, in, paidOut, receipt, amount, pay);
    // the period's movements in the order of date, type and code; those after it are not shown
    RunningRows rows;
    rows.target = QStringLiteral("custtotal1");
    rows.from = unionOf(parts);
    rows.columns = QStringLiteral("billdate,billname,djh,sphh,spmc,amount,deduck,pay,dj_n,ss,sl_s,js,sl_j,"
                                  "customername,remark,billtype,bankid")
                       .split(QLatin1Char(','));
    rows.order = QStringLiteral("billdate, coalesce(billtype, ''), coalesce(sphh, ''), src, intno");
    rows.exprs.insert(QStringLiteral("sphh"),
                      QStringLiteral("case when %1 then bankid else sphh end").arg(goods));
    rows.exprs.insert(QStringLiteral("spmc"),
                      QStringLiteral("case when %1 then '' else spmc end").arg(goods));
    rows.exprs.insert(QStringLiteral("amount"), amountExpr);
    rows.exprs.insert(QStringLiteral("pay"), payExpr);
    rows.exprs.insert(QStringLiteral("remark"), QStringLiteral("null"));
    rows.effect = QStringLiteral("(%1) - (%2)").arg(amountExpr, payExpr);
    rows.firstKey = 2;

    useOwnWorkTables(c);
    c.runTransaction([&] {
        // kept as the postings keep the balance it stands for
        const double opening = roundAmount(
            r.account.rest +
            num(c.scalar(
                QStringLiteral("select sum(e) from (%1) x").arg(before.join(QStringLiteral(" union all "))),
                params)));
        // only the table this report fills: the grouped summary's rows in custtotal are its own
        c.exec(QStringLiteral("delete from custtotal1"));
        // the opening row, at the balance before the period
        const QString empty = QStringLiteral("");
        QVariantMap first{{QStringLiteral("mxkey"), 1},
                          {QStringLiteral("billdate"), period.from},
                          {QStringLiteral("spmc"), kCarryOverName},
                          {QStringLiteral("rest"), opening},
                          {QStringLiteral("billname"), empty},
                          {QStringLiteral("djh"), empty},
                          {QStringLiteral("sphh"), empty},
                          {QStringLiteral("customername"), empty},
                          {QStringLiteral("billtype"), empty},
                          {QStringLiteral("bankid"), empty}};
        for (const char *col : {"amount", "deduck", "pay", "dj_n", "ss", "sl_s", "js", "sl_j"})
            first.insert(QLatin1String(col), 0.0);
        insertWorkRow(c, QStringLiteral("custtotal1"), first);
        fillRunningRows(c, rows, opening, params);
    });

    r.rows.sql =
        QStringLiteral("select * from custtotal1 where billdate >= :p1 and billdate <= :p2 order by mxkey");
    r.rows.params = {{QStringLiteral("p1"), period.from}, {QStringLiteral("p2"), period.to}};
    return r;
}

} // namespace mx
