#pragma once
// The cash/bank journal's fixed form (现金流水帐): the movements with their running balance and
// the closing balance; it also names the account and the period, so that a printed page says
// whose money it follows and over which days.
#include "reportformkit.h"
#include "summariesbase.h"

namespace mx::report {

class Tfrrbanktotal : public ReportForm {
public:
    Tfrrbanktotal(Dataset *list, Dataset *company, const ReportParty &account);
};

} // namespace mx::report
