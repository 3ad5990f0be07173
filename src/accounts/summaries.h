#pragma once
#include "domestic/billkinds.h"
#include "summariesbase.h"

namespace mx {

// What the operator typed into a summary's filter boxes; a filter counts only when its trimmed
// text is not empty.
struct SummaryCriteria {
    QString partyCode;   // customer, supplier or receiving account code
    QString partyName;   // party name (purchases, purchase returns, payments, receipts, transfers)
    QString productCode; // sales and sales returns: the line's sphh, exact
    QString currency;    // sales and sales returns
};

// The one row of sums in totallist.
struct SummaryTotals {
    double hjss = 0, hjsl = 0, hjjs = 0, amount = 0, deduck = 0, pay = 0, rest = 0;
};

struct SummaryResult {
    SummaryTotals totals;
    ReportView lines; // the document lines, or after a grouping one row per product
};

// Every kind but the domestic order has a summary; only sales and sales returns group.
bool hasSummary(DocKind kind);
bool hasSummaryGrouping(DocKind kind);
// The party table the summary's code box looks up (customer, provider or bank).
QString summaryPartyTable(DocKind kind);
// What the window says when the typed party code is not found.
QString summaryNotFoundMessage(DocKind kind);

// Refresh: stores the period, refills totallist with the sums and gives the line list.
SummaryResult refreshSummary(Connection &c, DocKind kind, const ReportPeriod &period,
                             const SummaryCriteria &criteria);
// Grouping by product: the sums as the refresh, custtotal refilled with one row per product.
SummaryResult groupSummary(Connection &c, DocKind kind, const ReportPeriod &period,
                           const SummaryCriteria &criteria);
// The sums row as it stands in totallist (zeros when empty).
SummaryTotals readSummaryTotals(Connection &c);

} // namespace mx
