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

// The one rule by which every amount a document stores and every balance a posting or reversal
// moves is kept: four decimals, half away from zero, taken on the number as its fifteen
// significant digits write it (3.33 x 0.95 x 1.17 x 7 is 25.909065, kept as 25.9091), as both
// engines' round(x, 4) takes a double. A balance moved by amounts kept so moves by exactly what
// is stored, and every ledger, statement and journal closes on it. Zero is never -0.
double roundAmount(double v);

} // namespace mx
