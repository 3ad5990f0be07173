#pragma once
// The fixed "情况表" statement of a master list (manufacturers, cash/bank accounts): letterhead,
// title, print date and page number, one ruled row per record and the sums of the amount columns.
#include "report.h"

#include <initializer_list>

namespace mx {
class Dataset;
}

namespace mx::report {

// A text object of the fixed forms built in code.
ReportObject formText(const QString &name, double x, double y, double w, double h, const QString &text,
                      HAlign align = HAlign::Left, double size = 9, bool bold = false);
// The same object ruled on all four sides.
ReportObject boxed(ReportObject o);
// An empty band of the fixed forms; `dataset` for a data band.
Band formBand(const QString &name, BandKind kind, double height, const QString &dataset = {});
// The print date on the left and "第 n 页" on the right of a page header, on the line at y of a
// page `width` wide.
void addPrintDateAndPage(Band &header, double y, double width);

struct StatementColumn {
    const char *caption;
    const char *field;
    double width; // 0: the rest of the line
    bool amount;  // printed "0.00" and summed
};

class StatementListReport {
public:
    // `dataset` names the list in the layout; the columns 4 to 7 are the four amounts the month
    // statement rebinds.
    StatementListReport(const QString &dataset, Dataset *list, Dataset *company, const QString &title,
                        std::initializer_list<StatementColumn> columns);
    Report Qreport;
    void setTitleLabel(const QString &text);
    QString titleLabel() const;
    // rest0, amount, deduck, pay in place of rest, amount_y, deduck_y, pay_y, columns and sums.
    void bindMonth();

private:
    QString money(const QString &field) const;
    QString moneySum(const QString &field) const;
    QString m_dataset;
};

} // namespace mx::report
