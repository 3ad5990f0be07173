/*
 * Builds the receipts' and payments' summary form over AQoutdetail, with its sums read from
 * AQtotallist. It also provides the company-name helper that supplies the form's top label.
 */
#include "rgettotal.h"

#include "data/dataset.h"

namespace mx::report {

QString companyNameOf(Dataset *company) {
    if (!company)
        return {};
    // Opening a closed dataset is a side effect on the caller's dataset; an empty dataset yields
    // an empty name.
    if (!company->isActive())
        company->open();
    return company->isEmpty() ? QString() : company->value(QStringLiteral("name")).toString().trimmed();
}

Tfrrgettotal::Tfrrgettotal(Dataset *list, Dataset *company, Dataset *totals, bool receipts) {
    Design s;
    s.dataset = QStringLiteral("AQoutdetail");
    s.list = list;
    s.company = company;
    s.totals = totals;
    // The fixed widths add up to 160 mm, so on the 190 mm portrait line the remark column gets the
    // remaining 30 mm.
    s.columns = {{QStringLiteral("日期"), QStringLiteral("billdate"), 24, FormCell::Date},
                 {receipts ? QStringLiteral("客户名称") : QStringLiteral("供应商名"),
                  QStringLiteral("customername"), 40},
                 {QStringLiteral("银行编号"), QStringLiteral("sphh"), 20},
                 {QStringLiteral("银行名称"), QStringLiteral("spmc"), 30},
                 {receipts ? QStringLiteral("收款金额") : QStringLiteral("付款金额"),
                  QStringLiteral("amount"), 24, FormCell::Money},
                 {QStringLiteral("扣除金额"), QStringLiteral("deduck"), 22, FormCell::Money},
                 {QStringLiteral("备注"), QStringLiteral("remark"), 0}};
    // The sums come from the precomputed AQtotallist fields rather than SUM over the lines. When
    // totals is null, build does not bind AQtotallist.
    s.sums = {{QStringLiteral("amount"), totalsMoney(QStringLiteral("amount"))},
              {QStringLiteral("deduck"), totalsMoney(QStringLiteral("deduck"))}};
    build(s);
    // the top label names the company and the kind; the form's own title stays empty
    setText(QStringLiteral("QRDBText20"), companyNameOf(company) + (receipts ? QStringLiteral("收款汇总单")
                                                                             : QStringLiteral("付款汇总单")));
}

} // namespace mx::report
