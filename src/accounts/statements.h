#pragma once
#include "domestic/billkinds.h"
#include "summariesbase.h"

namespace mx {

// The customer statement (sales, sales returns, receipts) or the supplier statement (purchases,
// purchase returns, payments), document by document with the balance before and after each.
struct StatementCriteria {
    QString partyCode; // as typed
    QString memo;      // the statement remark, stored into the party's remark1
};

struct StatementResult {
    ReportParty party;
    ReportView rows; // opening row "上期结余" first, then the period's documents
};

// Refresh: stores the period; an unknown party code stops with a Refusal carrying the message
// before any work table is touched; else stores the memo, refills totallist and totallist1 and
// gives the rows.
StatementResult refreshStatement(Connection &c, PartySide side, const ReportPeriod &period,
                                 const StatementCriteria &criteria);

} // namespace mx
