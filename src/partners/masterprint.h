#pragma once
// The print layouts of the freight-station list and of the cash/bank statements, over the data
// module's datasets by name (Aqfreight / AQbank, ATcompany for the letterhead).
#include "report/statementlist.h"

namespace mx {

class Tfrdm;

// "货运站资料": one ruled row per station.
class Tfrrfreight {
public:
    explicit Tfrrfreight(Tfrdm &dm);
    report::Report Qreport;
};

// "现金银行情况表": the month statement rebinds the four amount columns and their sums.
class Tfrrbank : public report::StatementListReport {
public:
    explicit Tfrrbank(Tfrdm &dm);
};

// "客户资料": the customers' receivables; the month statement rebinds the four amount columns.
class Tfrrcustomer : public report::StatementListReport {
public:
    explicit Tfrrcustomer(Tfrdm &dm);
};

} // namespace mx
