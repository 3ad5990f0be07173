#pragma once
#include "summariesbase.h"

namespace mx {

// The cash/bank journal: every posted movement of money through one account with a running
// balance from the account's opening balance.
struct JournalResult {
    ReportParty account;
    ReportView rows; // opening row "上期结转" first, then the period's movements
};

// Marks a transfer into the account, in the journal's work rows only.
inline const QString kTransferInType = QStringLiteral("ZZ");

// Refresh: stores the period; an empty code stops with "银行编号不能为空！", an unknown one with
// "查无此银行编号！" (Refusals, before any work table is touched); else refills custtotal and
// custtotal1 and gives the rows.
JournalResult refreshJournal(Connection &c, const ReportPeriod &period, const QString &accountCode);

} // namespace mx
