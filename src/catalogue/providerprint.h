#pragma once
// The manufacturer statement layout "供应商情况表" over AQprovider (ATcompany for the letterhead):
// the month and year statements of the manufacturer window and the supplier opening balances.
#include "report/report.h"

namespace mx {

class Tfrdm;

class Tfrrprovider {
public:
    explicit Tfrrprovider(Tfrdm &dm);
    report::Report Qreport;
    void setTitleLabel(const QString &text);
    QString titleLabel() const;
    // rest0, amount, deduck, pay in place of rest, amount_y, deduck_y, pay_y, columns and totals.
    void bindMonth();
};

} // namespace mx
