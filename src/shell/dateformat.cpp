#include "dateformat.h"

#include "datetext.h"

namespace mx {

QChar dateSeparator() {
    const QString s = dateFormat().separator;
    return s.isEmpty() ? QLatin1Char('-') : s.at(0);
}

void setDateSeparator(QChar separator) { dateFormat().separator = QString(separator); }

QString shortDateFormat() { return dateFormat().shortFormat; }

void setShortDateFormat(const QString &format) {
    const QString f = format.trimmed();
    dateFormat().shortFormat = f.isEmpty() ? QStringLiteral("yyyy-mm-dd") : f;
}

QString dateToText(const QDate &date) { return formatShortDate(date); }

} // namespace mx
