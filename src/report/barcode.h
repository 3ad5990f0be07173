#pragma once
// Barcodes drawn by the engine: bar patterns as module strings ('1' bar, '0' space), without
// the quiet zones.
#include <QString>

namespace mx::report {

// The check digit of 12 EAN-13 digits; -1 when the text is not 12 digits.
int ean13CheckDigit(const QString &twelveDigits);

// 95 modules of an EAN-13 symbol. 12 digits get their check digit appended, 13 digits must carry
// the right one. On an error returns empty and sets *error; *digits gets the 13 digits printed.
QString ean13Modules(const QString &data, QString *digits = nullptr, QString *error = nullptr);

// Modules of a Code 128 symbol (set C for all-digit data of even length, else set B; printable
// ASCII only) with its check symbol and stop pattern.
QString code128Modules(const QString &data, QString *error = nullptr);

} // namespace mx::report
