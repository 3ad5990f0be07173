/*
 * Builds two party statement forms, the customer summary and the supplier journal. Each fills a
 * Design with the AQoutdetail dataset, the list and company datasets, a party header and its
 * columns, and hands it to build. Both print landscape, total the money columns with moneySum,
 * show the closing balance from closingText(list) under 累计结余, and end with the party's remark1.
 * Only the supplier form adds the company address and also totals quantities.
 */
#include "rcusttotal.h"

namespace mx::report {

Tfrrcusttotal::Tfrrcusttotal(Dataset *list, Dataset *company, const ReportParty &party) {
    Design s;
    s.dataset = QStringLiteral("AQoutdetail");
    // m_dataset keeps the same name the design binds its columns to.
    m_dataset = s.dataset;
    s.list = list;
    s.company = company;
    s.title = QStringLiteral("客户汇总表");
    s.landscape = true;
    // The header names the customer by code, name and telephone from the ReportParty passed in.
    s.party = {{QStringLiteral("客户号:"), party.id},
               {QStringLiteral("客户名称:"), party.name},
               {QStringLiteral("电话:"), party.tel}};
    s.columns = {{QStringLiteral("日期"), QStringLiteral("billdate"), 24, FormCell::Date},
                 {QStringLiteral("单据名"), QStringLiteral("billname"), 22},
                 {QStringLiteral("编  号"), QStringLiteral("sphh"), 22},
                 {QStringLiteral("名 称"), QStringLiteral("spmc"), 34},
                 {QStringLiteral("箱数"), QStringLiteral("ss"), 14, FormCell::Whole},
                 {QStringLiteral("数量/箱"), QStringLiteral("sl_s"), 16, FormCell::Whole},
                 {QStringLiteral("数量"), QStringLiteral("sl"), 16, FormCell::Whole},
                 {QStringLiteral("单价"), QStringLiteral("dj_t"), 18, FormCell::Money},
                 {QStringLiteral("金额"), QStringLiteral("amount"), 24, FormCell::Money},
                 {QStringLiteral("增减款项"), QStringLiteral("deduck"), 22, FormCell::Money},
                 {QStringLiteral("收款金额"), QStringLiteral("pay"), 24, FormCell::Money},
                 {QStringLiteral("累计结余"), QStringLiteral("rest"), 0, FormCell::Money}};
    // sums read "0.00" over no rows, as every other figure of these forms
    s.sumCaption = QStringLiteral("总计：");
    // The closing balance is read from the list and not summed, because the running balance of
    // every row would otherwise be added up.
    s.sums = {{QStringLiteral("amount"), moneySum(QStringLiteral("amount"))},
              {QStringLiteral("deduck"), moneySum(QStringLiteral("deduck"))},
              {QStringLiteral("pay"), moneySum(QStringLiteral("pay"))},
              {QStringLiteral("rest"), closingText(list)}};
    s.remarkCaption = QStringLiteral("备注：");
    // The remark printed at the foot is the party's remark1, not a note typed for this print.
    s.remarkText = party.remark1;
    build(s);
}

Tfrrprovtotal::Tfrrprovtotal(Dataset *list, Dataset *company, const ReportParty &party) {
    Design s;
    s.dataset = QStringLiteral("AQoutdetail");
    m_dataset = s.dataset;
    s.list = list;
    s.company = company;
    s.companyAddress = true;
    s.title = QStringLiteral("供应商流水帐");
    s.landscape = true;
    s.party = {{QStringLiteral("供应商号:"), party.id},
               {QStringLiteral("供应商名:"), party.name},
               {QStringLiteral("电话:"), party.tel}};
    s.columns = {{QStringLiteral("日期"), QStringLiteral("billdate"), 24, FormCell::Date},
                 {QStringLiteral("单据名"), QStringLiteral("billname"), 22},
                 {QStringLiteral("编号"), QStringLiteral("sphh"), 22},
                 {QStringLiteral("名称"), QStringLiteral("spmc"), 30},
                 {QStringLiteral("箱数"), QStringLiteral("ss"), 16, FormCell::Whole},
                 {QStringLiteral("数量/箱"), QStringLiteral("sl_s"), 16, FormCell::Whole},
                 {QStringLiteral("数量"), QStringLiteral("sl"), 16, FormCell::Whole},
                 {QStringLiteral("进价"), QStringLiteral("dj_w"), 18, FormCell::Money},
                 {QStringLiteral("打折"), QStringLiteral("rebate"), 14, FormCell::Money},
                 {QStringLiteral("金额"), QStringLiteral("amount"), 22, FormCell::Money},
                 {QStringLiteral("增减款项"), QStringLiteral("deduck"), 20, FormCell::Money},
                 {QStringLiteral("付款金额"), QStringLiteral("pay"), 22, FormCell::Money},
                 {QStringLiteral("累计结余"), QStringLiteral("rest"), 0, FormCell::Money}};
    // Each sum is printed under the column named first but adds up the field named second: 箱数
    // carries the total of sl, 数量/箱 the total of ss, 数量 the total of sl_j, and 进价 the total of js;
    // no column of this form shows sl_j or js.
    s.sumCaption = QStringLiteral("总计：");
    // from the left the quantities of purchases and of purchase returns, then the money
    s.sums = {{QStringLiteral("ss"), moneySum(QStringLiteral("sl"))},
              {QStringLiteral("sl_s"), moneySum(QStringLiteral("ss"))},
              {QStringLiteral("sl"), moneySum(QStringLiteral("sl_j"))},
              {QStringLiteral("dj_w"), moneySum(QStringLiteral("js"))},
              {QStringLiteral("amount"), moneySum(QStringLiteral("amount"))},
              {QStringLiteral("deduck"), moneySum(QStringLiteral("deduck"))},
              {QStringLiteral("pay"), moneySum(QStringLiteral("pay"))},
              {QStringLiteral("rest"), closingText(list)}};
    s.remarkCaption = QStringLiteral("备注:");
    // As on the customer form, the foot shows the supplier's remark1.
    s.remarkText = party.remark1;
    build(s);
}

} // namespace mx::report
