/*
 * Builds the four goods summary forms from one shared column design over the AQoutdetail lines,
 * with a sums row read from the totals dataset. The four classes differ only in their title and in
 * customerSide, which decides whether the party and last money columns are captioned for customers
 * and receipts or for suppliers and payments.
 */
#include "rintotal.h"

namespace mx::report {

GoodsSummaryForm::GoodsSummaryForm(Dataset *list, Dataset *company, Dataset *totals, const QString &title,
                                   bool customerSide) {
    Design s;
    s.dataset = QStringLiteral("AQoutdetail");
    s.list = list;
    s.company = company;
    s.totals = totals;
    s.title = title;
    // customerSide changes only two captions; the field names stay customername and pay on both
    // sides, so one line layout serves purchases and sales alike.
    s.columns = {{QStringLiteral("日期"), QStringLiteral("billdate"), 22, FormCell::Date},
                 {customerSide ? QStringLiteral("客户名") : QStringLiteral("供应商名"),
                  QStringLiteral("customername"), 30},
                 {QStringLiteral("货号"), QStringLiteral("sphh"), 20},
                 {QStringLiteral("品   名"), QStringLiteral("spmc"), 30},
                 {QStringLiteral("箱数"), QStringLiteral("ss"), 12, FormCell::Whole},
                 {QStringLiteral("数量"), QStringLiteral("sl"), 14, FormCell::Whole},
                 {QStringLiteral("金额"), QStringLiteral("amount"), 20, FormCell::Money},
                 {QStringLiteral("增减款项"), QStringLiteral("deduck"), 18, FormCell::Money},
                 {customerSide ? QStringLiteral("收款金额") : QStringLiteral("付款金额"),
                  QStringLiteral("pay"), 0, FormCell::Money}};
    // Each sum is keyed by the line column it sits under: the box and quantity sums read the
    // totals row's hjss and hjsl, while the money sums read fields of the same name.
    s.sums = {{QStringLiteral("ss"), totalsWhole(QStringLiteral("hjss"))},
              {QStringLiteral("sl"), totalsWhole(QStringLiteral("hjsl"))},
              {QStringLiteral("amount"), totalsMoney(QStringLiteral("amount"))},
              {QStringLiteral("deduck"), totalsMoney(QStringLiteral("deduck"))},
              {QStringLiteral("pay"), totalsMoney(QStringLiteral("pay"))}};
    build(s);
}

// The purchase and purchase-return forms pass false, so they get supplier and payment captions;
// the two sales forms below pass true.
Tfrrintotal::Tfrrintotal(Dataset *list, Dataset *company, Dataset *totals)
    : GoodsSummaryForm(list, company, totals, QStringLiteral("进货统计单"), false) {}
Tfrrinbacktotal::Tfrrinbacktotal(Dataset *list, Dataset *company, Dataset *totals)
    : GoodsSummaryForm(list, company, totals, QStringLiteral("进货退货统计单"), false) {}
Tfrrouttotal::Tfrrouttotal(Dataset *list, Dataset *company, Dataset *totals)
    : GoodsSummaryForm(list, company, totals, QStringLiteral("销售统计单"), true) {}
Tfrroutbacktotal::Tfrroutbacktotal(Dataset *list, Dataset *company, Dataset *totals)
    : GoodsSummaryForm(list, company, totals, QStringLiteral("销售退货统计单"), true) {}

} // namespace mx::report
