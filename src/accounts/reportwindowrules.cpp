/*
 * Converts between the report windows' text boxes and values: date texts become a period, while
 * dates and totals become display texts. It also gives the closing balance of the rows read back
 * from a report.
 */
#include "reportwindowrules.h"

#include "data/errors.h"
#include "shell/dateformat.h"

#include <cmath>

namespace mx {

namespace {
QDate dateOf(const QString &text) {
    const QDate d = parseShortDate(text);
    if (!d.isValid())
        throw ConvertError(QStringLiteral("'%1' 不是有效的日期").arg(text));
    return d;
}
} // namespace

ReportPeriod periodFromTexts(const QString &fromText, const QString &toText) {
    // The braced list evaluates left to right, so when both texts are bad, the error names the
    // from text.
    return {dateOf(fromText), dateOf(toText)};
}

QString periodText(const QDate &d) {
    return d.isValid() ? dateToText(d) : QString();
}

QString totalText(double v, int decimals) {
    // NaN, the infinities and negative zero all become 0 before formatting.
    if (!std::isfinite(v) || v == 0)
        v = 0;
    if (std::abs(v) >= 1e10)
        return QString::number(v, 'E', 14);
    QString t = QString::number(v, 'f', decimals);
    // A small negative value that rounds to zero, such as -0.001 with 2 decimals, would read
    // "-0.00"; the sign is dropped.
    if (t == QStringLiteral("-0") || t == QStringLiteral("-0.00"))
        t.remove(0, 1);
    return t;
}

double closingBalance(const QVector<QVariantMap> &rows, const QString &column) {
    return rows.isEmpty() ? 0 : num(rows.last().value(column));
}

} // namespace mx
