#include "journal.h"

#include "data/connection.h"
#include "data/errors.h"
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
    const QString goodsCols = QStringLiteral("sphh,spmc,ss,js,sl_s,sl_j,sl,dj_n,amount,deduck,pay,rest,billdate,"
                                             "billtype,billname,djh,customername,bankid");
    const QString moneyCols = QStringLiteral("sphh,spmc,ss,js,sl_s,sl_j,sl,dj_n,amount,deduck,pay,rest,billdate,"
                                             "billtype,billname,djh,customername");
    struct Source {
        QString columns, select, table, where;
    };
    const QString goodsWhere = posted + QStringLiteral(" and pay <> 0 and trim(bankid) = :p1");
    const QString moneyWhere = posted + QStringLiteral(" and spmc <> :p2 and trim(sphh) = :p1");
    const QString salesSelect = goodsCols;
    // the purchase price goes into dj_n
    const QString purchaseSelect = QString(goodsCols).replace(QStringLiteral("dj_n"), QStringLiteral("dj_w"));
    const QList<Source> sources = {
        {goodsCols, salesSelect, QStringLiteral("outdetail"), goodsWhere},
        {goodsCols, salesSelect, QStringLiteral("outbackdetail"), goodsWhere},
        {goodsCols, purchaseSelect, QStringLiteral("indetail"), goodsWhere},
        {goodsCols, purchaseSelect, QStringLiteral("inbackdetail"), goodsWhere},
        {moneyCols, moneyCols, QStringLiteral("getdetail"), moneyWhere},
        {moneyCols, moneyCols, QStringLiteral("putdetail"), moneyWhere},
        // transfers out of the account
        {moneyCols,
         QStringLiteral("sphh,spmc,ss,js,sl_s,sl_j,sl,dj_n,amount,deduck,0,0,billdate,billtype,billname,djh,"
                        "customername"),
         QStringLiteral("trandetail"), moneyWhere},
        // transfers into the account: the receiving account is the row's account
        {goodsCols,
         QStringLiteral("customerid,customername,ss,js,sl_s,sl_j,sl,dj_n,0,0,pay,0,billdate,'ZZ',billname,djh,spmc,"
                        "customerid"),
         QStringLiteral("trandetail"), posted + QStringLiteral(" and pay <> 0 and trim(customerid) = :p1")},
    };
    const QStringList copyCols = QStringLiteral("billdate,billname,djh,sphh,spmc,amount,deduck,pay,rest,dj_n,ss,"
                                                "sl_s,js,sl_j,customername,remark,billtype,bankid")
                                     .split(QLatin1Char(','));
    const QString sales = docKind(DocKind::Sales).billType;
    const QString salesReturn = docKind(DocKind::SalesReturn).billType;
    const QString purchase = docKind(DocKind::Purchase).billType;
    const QString purchaseReturn = docKind(DocKind::PurchaseReturn).billType;
    const QString payment = docKind(DocKind::Payment).billType;
    const QString transferOut = docKind(DocKind::Transfer).billType;

    useOwnWorkTables(c);
    c.runTransaction([&] {
        double running = r.account.rest;
        c.exec(QStringLiteral("delete from custtotal"));
        c.exec(QStringLiteral("delete from custtotal1"));
        c.exec(QStringLiteral("insert into custtotal (sphh,spmc,billdate,ss,js,sl_s,sl_j,sl,dj_n,amount,deduck,pay,"
                              "rest,billtype,billname,djh,customername,bankid) values ('', :p2, :p1, "
                              "0,0,0,0,0,0,0,0,0,0,'','','','','')"),
               {{QStringLiteral("p1"), period.from}, {QStringLiteral("p2"), kCarryOverName}});
        QVariantMap params{{QStringLiteral("p1"), accountCode.trimmed()},
                           {QStringLiteral("p2"), kCarryOverName}};
        bindPostedFlags(params);
        for (const Source &s : sources)
            c.exec(QStringLiteral("insert into custtotal (%1) select %2 from %3 where %4")
                       .arg(s.columns, s.select, s.table, s.where),
                   params);

        copyWorkRows(
            c,
            QStringLiteral("select * from custtotal order by billdate, coalesce(billtype, ''), coalesce(sphh, ''), "
                           "mxkey"),
            {}, QStringLiteral("custtotal1"), copyCols, [&](QVariantMap &row) {
                const QString type = row.value(QStringLiteral("billtype")).toString();
                auto v = [&](const char *col) { return row.value(QLatin1String(col)).toDouble(); };
                if (type == sales || type == salesReturn) {
                    row[QStringLiteral("sphh")] = row.value(QStringLiteral("bankid"));
                    row[QStringLiteral("spmc")] = QString();
                    row[QStringLiteral("amount")] = v("pay");
                    row[QStringLiteral("pay")] = 0.0;
                } else if (type == kTransferInType) {
                    row[QStringLiteral("amount")] = v("pay");
                    row[QStringLiteral("pay")] = 0.0;
                } else if (type == transferOut || type == payment) {
                    row[QStringLiteral("pay")] = v("amount");
                    row[QStringLiteral("amount")] = 0.0;
                } else if (type == purchase || type == purchaseReturn) {
                    row[QStringLiteral("sphh")] = row.value(QStringLiteral("bankid"));
                    row[QStringLiteral("spmc")] = QString();
                    row[QStringLiteral("amount")] = 0.0;
                }
                const double rest = row.value(QStringLiteral("spmc")).toString() == kCarryOverName
                                        ? running
                                        : running + v("amount") - v("pay");
                row[QStringLiteral("rest")] = rest;
                running = rest;
            });
    });

    r.rows.sql = QStringLiteral("select * from custtotal1 where billdate >= :p1 and billdate <= :p2 order by mxkey");
    r.rows.params = {{QStringLiteral("p1"), period.from}, {QStringLiteral("p2"), period.to}};
    return r;
}

} // namespace mx
