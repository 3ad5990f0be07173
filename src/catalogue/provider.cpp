/*
 * Builds the queries and checks behind the manufacturer window and its samples tab. The find
 * functions return a FindQuery whose run flag tells the caller whether to reload, together with
 * SQL and named parameters. The save check queries the provider table in a fixed order and stops
 * at the first problem. The delete and statement functions act directly on the Dataset that shows
 * the list.
 */
#include "provider.h"

#include "data/connection.h"
#include "data/dataset.h"
#include "data/writeguard.h"
#include "shell/protocols.h"

namespace mx {

// Built once on the first call and then returned by reference to every caller.
const MasterKind &providerKind() {
    static const MasterKind k = [] {
        MasterKind m;
        m.table = QStringLiteral("provider");
        m.keyWidth = 6;
        m.codeWidth = 6;
        m.balanceRule = BalanceRule::Ask;
        m.balanceMessage = ProviderMsg::BalanceAsk;
        m.deleteConfirm = ProviderMsg::DeleteConfirm;
        m.codeUsedAdding = ProviderMsg::CodeUsedAdding;
        m.codeUsedEditing = ProviderMsg::CodeUsedEditing;
        m.nameRefusedAdding = false; // a name may be shared after the question
        return m;
    }();
    return k;
}

namespace {

const QString kSelect = QStringLiteral("SELECT * from provider");

// The parameter number is left open as %1, so the group query can bind the key as p2 while p1
// holds the group path.
QString sampleSelect() {
    return QStringLiteral("select * from product\nwhere pvintno<>''\nand (pvintno=:p%1)");
}

// Every sample list goes through here, so all of them are sorted by company code and capped at
// kProviderSampleLimit rows.
QString limited(const QString &sql) {
    // both engines take the limit at the end, after the order
    return sql + QStringLiteral("\norder by gsbh\nlimit %1").arg(kProviderSampleLimit);
}

} // namespace

QString providerFindColumn(const QString &option) {
    static const QList<QPair<QString, QString>> options = {
        {QStringLiteral("编号"), QStringLiteral("id")},
        {QStringLiteral("厂名"), QStringLiteral("name")},
        {QStringLiteral("电话1"), QStringLiteral("tel")},
        {QStringLiteral("电话2"), QStringLiteral("tel2")},
        {QStringLiteral("传真"), QStringLiteral("fax")},
        {QStringLiteral("手机1"), QStringLiteral("movetel")},
        {QStringLiteral("手机2"), QStringLiteral("movetel2")},
        {QStringLiteral("联系人"), QStringLiteral("persondeal")}};
    for (const auto &o : options)
        if (o.first == option)
            return o.second;
    return {};
}

FindQuery providerFind(const QString &option, const QString &text) {
    FindQuery q;
    const QString column = providerFindColumn(option);
    if (column.isEmpty())
        return q; // an option naming no column leaves the list as it is
    q.run = true;
    q.sql = kSelect;
    // An empty text lists every manufacturer. Otherwise the trimmed text may match anywhere in the
    // column: "138" under 电话1 becomes tel like '%138%'. Text of spaces alone is not empty and
    // trims to '%%', which matches any non-null value.
    if (!text.isEmpty()) {
        q.sql += QStringLiteral("\nWHERE (%1 like :p1)").arg(column);
        q.params.insert(QStringLiteral("p1"), QStringLiteral("%") + text.trimmed() + QStringLiteral("%"));
    }
    q.sql += QStringLiteral("\norder by id");
    return q;
}

ProviderSaveCheck checkProviderSave(Connection &c, bool adding, const QString &code, const QString &name,
                                    const QString &currentKey) {
    // Checks stop at the first failure: empty code, then a code held by another row, then a shared
    // name.
    if (code.isEmpty())
        return ProviderSaveCheck::EmptyCode;
    if (adding) {
        if (c.exec(kSelect + QStringLiteral(" where id=:p1"), {{QStringLiteral("p1"), code}}).next())
            return ProviderSaveCheck::CodeUsedAdding;
    } else if (c.exec(kSelect + QStringLiteral(" where id=:p1 and intno<>:p2"),
                      {{QStringLiteral("p1"), code}, {QStringLiteral("p2"), currentKey}})
                   .next()) {
        return ProviderSaveCheck::CodeUsedEditing;
    }
    // a name may be shared after the question; the edited row's own name is no duplicate
    const bool used =
        adding ? c.exec(kSelect + QStringLiteral(" where name=:p1"), {{QStringLiteral("p1"), name}}).next()
               : c.exec(kSelect + QStringLiteral(" where name=:p1 and intno<>:p2"),
                        {{QStringLiteral("p1"), name}, {QStringLiteral("p2"), currentKey}})
                     .next();
    if (used)
        return ProviderSaveCheck::NameUsedAsk;
    return ProviderSaveCheck::Ok;
}

void deleteProviderWithSamples(Connection &c, Dataset &providers) {
    // A closed or empty list has no current row, so nothing is read or deleted.
    if (!providers.isActive() || providers.isEmpty())
        return;
    const QString key = providers.value(QStringLiteral("intno")).toString();
    // the samples and their manufacturer go together or not at all
    Transaction t(c);
    {
        // its samples go with the manufacturer, under the right that deletes it
        const RightScope scope(c, QStringLiteral("provider.d"));
        c.exec(QStringLiteral("delete from product where pvintno=:p1"), {{QStringLiteral("p1"), key}});
    }
    // The manufacturer row is deleted after its samples, and the commit comes only after both
    // deletes.
    providers.deleteRecord();
    t.commit();
}

QString providerPickTarget(int code) {
    switch (code) {
    case CallerCodes::Purchase:
    case CallerCodes::PurchaseReturn:
    case CallerCodes::Payment:
        return QStringLiteral("Edit2");
    case CallerCodes::SampleEditor:
        return QStringLiteral("Edit25");
    case CallerCodes::SupplierSummary:
    case CallerCodes::SupplierStatement:
        return QStringLiteral("Edit9");
    case CallerCodes::PurchaseSummary:
    case CallerCodes::PurchaseReturnSummary:
    case CallerCodes::PaymentSummary:
        return QStringLiteral("Edit1");
    default:
        return {};
    }
}

void prepareProviderMonthStatement(Connection &c, Dataset &providers) {
    // This touches every provider row, not just the listed ones. Example: balance 500, amount 300,
    // deduck 20 and pay 100 give rest0 = 500 - 300 + 20 + 100 = 320.
    c.exec(QStringLiteral("update provider set rest0=balance-amount+deduck+pay"));
    providers.close();
    // The new SQL binds nothing, while an earlier find may have bound p1.
    providers.clearParams();
    providers.setSql(
        kSelect +
        QStringLiteral("\nWHERE balance<>0 or rest<>0 or amount<>0 or deduck<>0 or pay<>0 order by id"));
    providers.open();
    providers.first();
}

void prepareProviderYearStatement(Dataset &providers) {
    providers.close();
    providers.clearParams();
    providers.setSql(kSelect + QStringLiteral("\nWHERE balance<>0 or rest<>0 order by id"));
    providers.open();
    providers.first();
}

QString providerStatementTitle(const QDate &today, bool month) {
    // Example: a date in March 2009 with month true gives 2009年3月供应商月结表; the month has no leading
    // zero.
    return QStringLiteral("%1年%2月供应商%3")
        .arg(today.year())
        .arg(today.month())
        .arg(month ? QStringLiteral("月结表") : QStringLiteral("年结表"));
}

FindQuery providerSamples(const QString &providerKey) {
    FindQuery q;
    q.run = true;
    q.sql = limited(sampleSelect().arg(1));
    q.params.insert(QStringLiteral("p1"), providerKey);
    return q;
}

FindQuery providerGroupSamples(const QString &providerKey, const QString &groupPath) {
    FindQuery q;
    q.run = true;
    // The substr test keeps samples whose orderid begins with the group path, which takes in the
    // subgroups. Example: path "0102" binds P0 = 4 and matches "0102" and "010203" but not "0103".
    q.sql = limited(sampleSelect().arg(2) + QStringLiteral("\nand (substr(orderid,1,:P0)=:p1)"));
    q.params.insert(QStringLiteral("p2"), providerKey);
    q.params.insert(QStringLiteral("P0"), static_cast<int>(groupPath.size()));
    q.params.insert(QStringLiteral("p1"), groupPath);
    return q;
}

QString sampleFindColumn(const QString &option) {
    static const QList<QPair<QString, QString>> options = {
        {QStringLiteral("货号"), QStringLiteral("sphh")},
        {QStringLiteral("类别"), QStringLiteral("splb")},
        {QStringLiteral("品名"), QStringLiteral("spmc")},
        {QStringLiteral("公司编号"), QStringLiteral("gsbh")},
        {QStringLiteral("条码"), QStringLiteral("barcode")}};
    for (const auto &o : options)
        if (o.first == option)
            return o.second;
    return {};
}

FindQuery providerSampleFind(const QString &providerKey, const QString &option, const QString &text) {
    FindQuery q;
    const QString column = sampleFindColumn(option);
    // An unknown option returns a FindQuery with run false, so the sample list stays as it is.
    if (column.isEmpty())
        return q;
    q.run = true;
    QString sql = sampleSelect().arg(1);
    q.params.insert(QStringLiteral("p1"), providerKey);
    // The same contains match as providerFind, bound as p2 next to the key in p1.
    if (!text.isEmpty()) {
        sql += QStringLiteral("\nand (%1 like :p2)").arg(column);
        q.params.insert(QStringLiteral("p2"), QStringLiteral("%") + text.trimmed() + QStringLiteral("%"));
    }
    q.sql = limited(sql);
    return q;
}

void deleteSample(Connection &c, const QString &sampleKey) {
    c.exec(QStringLiteral("delete from product \nWHERE intno=:p1"), {{QStringLiteral("p1"), sampleKey}});
}

} // namespace mx
