#pragma once
// The receipts' and payments' summary form: the lines with their accounts and the sums row.
#include "reportformkit.h"

namespace mx::report {

class Tfrrgettotal : public ReportForm {
public:
    // receipts: 收款汇总单, else 付款汇总单 with the supplier's caption.
    Tfrrgettotal(Dataset *list, Dataset *company, Dataset *totals, bool receipts);
};

// The company's name as the top label of the money summaries reads it (trimmed).
QString companyNameOf(Dataset *company);

} // namespace mx::report
