#pragma once
// The ledgers' fixed forms: the customer ledger (客户汇总表) and the supplier ledger (供应商流水帐),
// the party in the letterhead, the rows with their running balance, the sums and the closing balance.
#include "reportformkit.h"
#include "summariesbase.h"

namespace mx::report {

class Tfrrcusttotal : public ReportForm {
public:
    // list: the ledger rows as the window shows them (AQoutdetail).
    Tfrrcusttotal(Dataset *list, Dataset *company, const ReportParty &party);
};

class Tfrrprovtotal : public ReportForm {
public:
    Tfrrprovtotal(Dataset *list, Dataset *company, const ReportParty &party);
};

} // namespace mx::report
