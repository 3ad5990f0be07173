#pragma once
#include "domestic/billkinds.h"
#include "summariesbase.h"

namespace mx {

// The customer ledger (sales, sales returns, receipts) or the supplier ledger (purchases,
// purchase returns, payments), line by line with a running balance.
struct LedgerCriteria {
    QString partyCode; // as typed
    QString memo;      // the statement remark, stored into the party's remark1
};

struct LedgerResult {
    ReportParty party; // found false for an unknown supplier code
    ReportView rows;   // opening row "上期结余" first, then the period's lines
};

// Refresh: stores the period; an unknown customer code stops with a Refusal carrying the message
// before any work table is touched (an unknown supplier code goes on from a balance of 0 without
// storing the memo); else stores the memo, refills custtotal and custtotal1 and gives the rows.
LedgerResult refreshLedger(Connection &c, PartySide side, const ReportPeriod &period,
                           const LedgerCriteria &criteria);

} // namespace mx
