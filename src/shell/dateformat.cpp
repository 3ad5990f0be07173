/*
 * Keeps the run's date separator and short date format in one function-local state and uses it
 * both to write dates and to read typed ones, so whatever start-up or the options set reaches
 * every later call. dateToText walks the format in runs of one letter, parseShortDate takes only
 * the order of y, m and d from it, and the date field and picker helpers build on that parsing.
 */
#include "dateformat.h"

#include "data/errors.h"

#include <QRegularExpression>
#include <QStringList>

namespace mx {

namespace {
const QString kIsoFormat = QStringLiteral("yyyy-mm-dd");

struct DateState {
    QChar separator = QLatin1Char('-');
    QString format = kIsoFormat;
};

// Created on first use and shared by every function here; a null separator or a blank format is
// never stored, because the setters put the defaults in instead.
DateState &state() {
    static DateState s;
    return s;
}
} // namespace

QChar dateSeparator() {
    return state().separator;
}

void setDateSeparator(QChar separator) {
    state().separator = separator.isNull() ? QLatin1Char('-') : separator;
}

QString shortDateFormat() {
    return state().format;
}

void setShortDateFormat(const QString &format) {
    const QString f = format.trimmed();
    state().format = f.isEmpty() ? kIsoFormat : f;
}

void useIsoDateFormat() {
    setDateSeparator(QLatin1Char('-'));
    setShortDateFormat(kIsoFormat);
}

QString dateToText(const QDate &d) {
    if (!d.isValid())
        return {};
    const QString fmt = state().format;
    QString out;
    // Each pass takes a run of one repeated letter, case ignored: for month 3, "m" writes 3 and
    // "mm" writes 03; a "y" run of one or two writes year % 100 padded to two digits, a longer run
    // the full year; any other run, a literal "-" included, is copied as it stands.
    for (int i = 0; i < fmt.size();) {
        const QChar c = fmt[i].toLower();
        int n = 1;
        while (i + n < fmt.size() && fmt[i + n].toLower() == c)
            ++n;
        if (c == QLatin1Char('y'))
            out += n <= 2 ? QStringLiteral("%1").arg(d.year() % 100, 2, 10, QLatin1Char('0'))
                          : QString::number(d.year());
        else if (c == QLatin1Char('m'))
            out += n >= 2 ? QStringLiteral("%1").arg(d.month(), 2, 10, QLatin1Char('0'))
                          : QString::number(d.month());
        else if (c == QLatin1Char('d'))
            out += n >= 2 ? QStringLiteral("%1").arg(d.day(), 2, 10, QLatin1Char('0'))
                          : QString::number(d.day());
        else if (c == QLatin1Char('/'))
            out += QString(n, state().separator);
        else
            out += fmt.mid(i, n);
        i += n;
    }
    return out;
}

QDate parseShortDate(const QString &text) {
    static const QRegularExpression nonDigits(QStringLiteral("[^0-9]+"));
    const QStringList parts = text.trimmed().split(nonDigits, Qt::SkipEmptyParts);
    if (parts.size() != 3)
        return {};
    // year, month and day in the order the format gives them
    QString order;
    // The first y, m and d met give the order, so "dd.mm.yyyy" reads "5.3.24" as day 5, month 3,
    // year 24; a format lacking one of the three letters falls back to year, month, day.
    for (const QChar ch : state().format) {
        const QChar c = ch.toLower();
        if ((c == QLatin1Char('y') || c == QLatin1Char('m') || c == QLatin1Char('d')) && !order.contains(c))
            order += c;
    }
    if (order.size() != 3)
        order = QStringLiteral("ymd");
    int y = 0, m = 0, d = 0;
    for (int i = 0; i < 3; ++i) {
        const int v = parts[i].toInt();
        if (order[i] == QLatin1Char('y')) {
            y = v;
            // One or two typed digits get a century: 49 becomes 2049 and 50 becomes 1950; a month
            // or day out of range makes the QDate built below invalid.
            if (parts[i].size() <= 2)
                y += y < 50 ? 2000 : 1900;
        } else if (order[i] == QLatin1Char('m')) {
            m = v;
        } else {
            d = v;
        }
    }
    return QDate(y, m, d);
}

bool isEmptyDateText(const QString &text) {
    for (const QChar c : text)
        if (c.isLetterOrNumber())
            return false;
    return true;
}

QDate dateFieldStart(const QString &fieldText, const QDate &today) {
    if (isEmptyDateText(fieldText))
        return today;
    const QDate d = parseShortDate(fieldText);
    if (!d.isValid())
        throw ConvertError(QStringLiteral("'%1' 不是有效的日期").arg(fieldText));
    return d;
}

QString pickerTitle(const QDate &d) {
    return QStringLiteral("%1,%2,%3").arg(d.year()).arg(d.month()).arg(d.day());
}

QDate stepPickerDate(const QDate &d, int years, int months) {
    // QDate keeps the day where it can and otherwise takes the last day of the month
    return d.addYears(years).addMonths(months);
}

} // namespace mx
