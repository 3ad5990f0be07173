#pragma once
// The stock sheet Tfrrproduct: one line per sample with book and counted stock, titled and
// totalled by the stock window's mode.
#include "report/report.h"

namespace mx {
class Dataset;
}

namespace mx::report {

class Tfrrproduct {
public:
    // list: the samples as listed; totals: the totallist row (read in the footer).
    Tfrrproduct(Dataset *list, Dataset *company, Dataset *totals);
    Report Qreport;
    // The adjustments of the window's mode (4, 5, 6).
    void adjustForMode(int mode);
    // Leaves out the sample columns the operator's rights hide (and the stock value's total with
    // the amount), after the mode's adjustments.
    void leaveOut(const QStringList &fields);
    QString text(const QString &object) const;

private:
    void setText(const QString &object, const QString &text);
};

} // namespace mx::report
