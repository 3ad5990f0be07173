/*
 * Builds the cash/bank journal form by filling a Design with the AQoutdetail dataset, the list and
 * company datasets, the company address, the account's code and name as the header, and eight
 * columns, then handing it to build.
 */
#include "rbanktotal.h"

namespace mx::report {

Tfrrbanktotal::Tfrrbanktotal(Dataset *list, Dataset *company, const ReportParty &account) {
    Design s;
    s.dataset = QStringLiteral("AQoutdetail");
    m_dataset = s.dataset;
    s.list = list;
    s.company = company;
    s.companyAddress = true;
    s.title = QStringLiteral("现金流水帐");
    s.party = {{QStringLiteral("现金银行编号:"), account.id}, {QStringLiteral("名称:"), account.name}};
    s.columns = {{QStringLiteral("日期"), QStringLiteral("billdate"), 22, FormCell::Date},
                 {QStringLiteral("单据类型"), QStringLiteral("billname"), 20},
                 {QStringLiteral("客户/供应商名"), QStringLiteral("customername"), 34},
                 {QStringLiteral("银行名称"), QStringLiteral("spmc"), 24},
                 {QStringLiteral("收款金额"), QStringLiteral("amount"), 22, FormCell::Money},
                 {QStringLiteral("付款金额"), QStringLiteral("pay"), 22, FormCell::Money},
                 {QStringLiteral("累计余额"), QStringLiteral("rest"), 24, FormCell::Money},
                 {QStringLiteral("备注"), QStringLiteral("remark"), 0}};
    // No caption is printed before the sums, and the only sum is the closing balance under 累计结余,
    // taken from closingText(list) and not added up over the rows, because summing a running
    // balance would give a meaningless figure.
    s.sumCaption = QString();
    s.sums = {{QStringLiteral("rest"), closingText(list)}};
    build(s);
}

} // namespace mx::report
