#pragma once
// The prints of the opening windows: the opening stock over AQproduct and the customer list over
// Aqcustomer (the supplier list is the catalogue's Tfrrprovider, the customer list the customer
// window's Tfrrcustomer).
#include "partners/masterprint.h" // Tfrrcustomer, the customer window's layout
#include "report/statementlist.h"

namespace mx {

class Tfrdm;

// "产品期初情况表": one line per sample of AQproduct as it stands, no totals.
class Tfrrproduct_b : public report::StatementListReport {
public:
    explicit Tfrrproduct_b(Tfrdm &dm);
};

} // namespace mx
