/*
 * Builds the transfers' summary form over the AQoutdetail lines, reusing the goods lines' field
 * names for the two banks, the amounts and the rate.
 */
#include "rtrantotal.h"

#include "rgettotal.h"

namespace mx::report {

Tfrrtrantotal::Tfrrtrantotal(Dataset *list, Dataset *company, Dataset *totals) {
    Design s;
    s.dataset = QStringLiteral("AQoutdetail");
    s.list = list;
    s.company = company;
    s.totals = totals;
    s.columns = {{QStringLiteral("日期"), QStringLiteral("billdate"), 24, FormCell::Date},
                 {QStringLiteral("转入银行名"), QStringLiteral("customername"), 36},
                 {QStringLiteral("转出银行号"), QStringLiteral("sphh"), 20},
                 {QStringLiteral("转出银行名称"), QStringLiteral("spmc"), 36},
                 {QStringLiteral("转出金额"), QStringLiteral("amount"), 26, FormCell::Money},
                 {QStringLiteral("汇率"), QStringLiteral("rebate"), 16, FormCell::Money},
                 {QStringLiteral("转入金额"), QStringLiteral("pay"), 0, FormCell::Money}};
    // Only the sent and received amounts are summed; the rate column gets no sum.
    s.sums = {{QStringLiteral("amount"), totalsMoney(QStringLiteral("amount"))},
              {QStringLiteral("pay"), totalsMoney(QStringLiteral("pay"))}};
    build(s);
    // Runs after build so that it overwrites the title object QRDBText20 with the company's name
    // followed by the form's title.
    setText(QStringLiteral("QRDBText20"), companyNameOf(company) + QStringLiteral("转帐汇总单"));
}

} // namespace mx::report
