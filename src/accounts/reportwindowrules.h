#pragma once
// What the report windows read from their boxes and write into them, without widgets.
#include "summariesbase.h"

#include <QString>

namespace mx {

// The period typed into the two date boxes. A text that is no date throws ConvertError
// ("'…' 不是有效的日期"), as every date box of the program does.
ReportPeriod periodFromTexts(const QString &fromText, const QString &toText);
// A date as the date boxes show it; empty for no date.
QString periodText(const QDate &d);
// A total as the totals boxes show it: fixed notation with the given decimals, in scientific
// notation beyond ten digits before the point; no value reads as 0.
QString totalText(double v, int decimals);
// The closing balance of rows read back: the balance column of the last row, 0 when there is none.
double closingBalance(const QVector<QVariantMap> &rows, const QString &column = QStringLiteral("rest"));

} // namespace mx
