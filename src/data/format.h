#pragma once
#include <QString>

namespace mx {

// Formats a number with a display-format string: "0" a required digit, "#" an optional one
// (so "#.##" shows 0 as empty), "," anywhere before the point asks for thousands separators,
// "." the decimal point, other characters are copied. Up to three sections "pos;neg;zero".
// Rounding is half away from zero, on the shown decimals only.
QString formatFloat(const QString &format, double value);

// Parses a text typed into a numeric cell: empty -> 0; a plain finite decimal (thousands commas
// in their places only) -> its value; anything else ("inf", "nan", "1e308", "1,5") ConvertError.
double parseNumberText(const QString &text);
// ConvertError for a value that is not a finite number (an overflowed amount, a NaN).
void checkFinite(double v);

} // namespace mx
