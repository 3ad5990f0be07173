#pragma once
#include <QString>

namespace mx {

// An amount or quantity in English capital words, words joined by three blanks ("ONE   HUNDRED  ONLY").
// withOnly: the amount form (cents as "AND   CENTS ...", ending in "ONLY"); without it only the whole part.
// The digits after the point are read as one number of cents ("0.50" FIFTY, "0.05" FIVE); an amount
// without cents is whole ("1234.00"). Throws Exception "Out   of   range, ..." outside 0.01 - 99999999.99
// and ConvertError for a text that is no plain decimal number.
QString DigitToEn(const QString &text, bool withOnly);

// The e-mail shape test: something before the first "@", and after it a "." that is neither its first
// nor its last character.
bool IsEMail(const QString &text);

// Writes a copy of a JPEG picture stretched to exactly width x height, encoded at quality 1-100.
// Source and destination may be the same file: the copy is written to a temporary file that then
// replaces the destination. Returns false, writing nothing, for an unreadable or non-JPEG source,
// a size <= 0 (or beyond what a JPEG or memory can hold), a quality outside 1-100 or a failed write.
bool JResize(const QString &sourceFile, const QString &destFile, int width, int height, int quality);

} // namespace mx
