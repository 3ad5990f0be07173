#pragma once
// The goods summaries' fixed form (进货统计单, 进货退货统计单, 销售统计单, 销售退货统计单): the
// lines as the window lists them and the sums row of totallist.
#include "reportformkit.h"

namespace mx::report {

class GoodsSummaryForm : public ReportForm {
protected:
    // list: the lines (AQoutdetail); totals: the sums row (AQtotallist).
    GoodsSummaryForm(Dataset *list, Dataset *company, Dataset *totals, const QString &title,
                     bool customerSide);
};

class Tfrrintotal : public GoodsSummaryForm {
public:
    Tfrrintotal(Dataset *list, Dataset *company, Dataset *totals);
};
class Tfrrinbacktotal : public GoodsSummaryForm {
public:
    Tfrrinbacktotal(Dataset *list, Dataset *company, Dataset *totals);
};
class Tfrrouttotal : public GoodsSummaryForm {
public:
    Tfrrouttotal(Dataset *list, Dataset *company, Dataset *totals);
};
class Tfrroutbacktotal : public GoodsSummaryForm {
public:
    Tfrroutbacktotal(Dataset *list, Dataset *company, Dataset *totals);
};

} // namespace mx::report
