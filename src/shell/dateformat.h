#pragma once
#include <QChar>
#include <QDate>
#include <QString>

namespace mx {

// The run's date separator and short date format, as start-up and the options window set them. The
// format is in the options' notation ("yyyy-mm-dd": "m" is the month; a "/" stands for the separator).
QChar dateSeparator();
void setDateSeparator(QChar separator);
QString shortDateFormat();
// An empty format falls back to "yyyy-mm-dd".
void setShortDateFormat(const QString &format);
// "-" and "yyyy-mm-dd" for the rest of the run: numbering reads year, month and day at fixed places.
void useIsoDateFormat();

// A date written in the short date format (empty for an invalid date).
QString dateToText(const QDate &date);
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
