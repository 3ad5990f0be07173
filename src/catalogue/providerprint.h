#pragma once
// The manufacturer statement layout "供应商情况表" over AQprovider (ATcompany for the letterhead):
// the month and year statements of the manufacturer window and the supplier opening balances.
#include "report/statementlist.h"

namespace mx {

class Tfrdm;

class Tfrrprovider : public report::StatementListReport {
public:
    explicit Tfrrprovider(Tfrdm &dm);
};

} // namespace mx
