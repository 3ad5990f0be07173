#pragma once
#include <QChar>
#include <QDate>
#include <QString>

namespace mx {

// The run's date separator and short date format (the one state of datetext.h), as start-up and
// the options window set them: "-" or ".", and the options' "yyyy-mm-dd" notation.
QChar dateSeparator();
void setDateSeparator(QChar separator);
QString shortDateFormat();
void setShortDateFormat(const QString &format);

// A date written in the short date format.
QString dateToText(const QDate &date);

} // namespace mx
