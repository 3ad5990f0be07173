#pragma once
// The statements' fixed forms: the customer statement (客户对帐表) and the supplier statement
// (厂家对帐表), document by document with the balance before and after each, and the closing balance.
#include "reportformkit.h"
#include "summariesbase.h"

namespace mx::report {

class StatementForm : public ReportForm {
protected:
    StatementForm(Dataset *list, Dataset *company, const ReportParty &party, bool customer);
};

class Tfrrcusttotalist : public StatementForm {
public:
    // list: the statement rows as the window shows them (AQoutlist).
    Tfrrcusttotalist(Dataset *list, Dataset *company, const ReportParty &party);
};

class Tfrrprovtotalist : public StatementForm {
public:
    Tfrrprovtotalist(Dataset *list, Dataset *company, const ReportParty &party);
};

} // namespace mx::report
