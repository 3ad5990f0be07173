#pragma once
#include <QDate>
#include <QString>

namespace mx {

// The run's date separator and short date format, in the options' notation ("yyyy-mm-dd": "m" is the
// month; "/" in a format stands for the separator). Start-up and the options window set them
// (dateformat.h gives the same state as separate getters and setters).
struct DateFormat {
    QString separator = QStringLiteral("-");
    QString shortFormat = QStringLiteral("yyyy-mm-dd");
};
DateFormat &dateFormat();

// The options' pair: a separator other than "-" gives ".".
void applyDateOptions(const QString &dateformat, const QString &dateseparator);
// "-" and "yyyy-mm-dd" for the rest of the run: numbering reads year, month and day at fixed places.
void useIsoDateFormat();

// A date as text in the short date format.
QString formatShortDate(const QDate &d);
// Reads a date typed in the order of the short date format (numbers split by any non-digit);
// an invalid QDate when the text is not a date.
QDate parseShortDate(const QString &text);
// Empty, or only blanks and separators: what an untouched date mask holds ("    -  -  ").
bool isEmptyDateText(const QString &text);

// The date a date field hands to the picker: today for an empty or mask-only field, else the field's
// date. A text that is no date throws ConvertError.
QDate dateFieldStart(const QString &fieldText, const QDate &today = QDate::currentDate());

// The picker's caption line "YYYY,M,D" and its year and month steps (the day is cut to the month's end).
QString pickerTitle(const QDate &d);
QDate stepPickerDate(const QDate &d, int years, int months);

} // namespace mx
