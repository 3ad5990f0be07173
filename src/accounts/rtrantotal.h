#pragma once
// The transfers' summary form: each transfer's accounts, amounts and rate, and the sums row.
#include "reportformkit.h"

namespace mx::report {

class Tfrrtrantotal : public ReportForm {
public:
    Tfrrtrantotal(Dataset *list, Dataset *company, Dataset *totals);
};

} // namespace mx::report
