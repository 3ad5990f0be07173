#pragma once
// The prints of the opening windows: the opening stock over AQproduct and the customer list over
// Aqcustomer (the supplier list is the catalogue's Tfrrprovider).
#include "report/statementlist.h"

namespace mx {

class Tfrdm;

// "产品期初情况表": one line per sample of AQproduct as it stands, no totals.
class Tfrrproduct_b : public report::StatementListReport {
public:
    explicit Tfrrproduct_b(Tfrdm &dm);
};

// "客户资料": the customers of Aqcustomer with the sums of the money columns.
class Tfrrcustomer : public report::StatementListReport {
public:
    explicit Tfrrcustomer(Tfrdm &dm);
};

} // namespace mx
