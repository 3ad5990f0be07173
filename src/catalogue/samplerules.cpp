/*
 * Derives the codes, numbers and text layouts of the sample editor: new keys and codes from the
 * highest stored key, company codes, barcodes, carton volumes, container loads and prices. Number
 * text goes in through fieldNumber and comes out through fixedNumber or generalNumber.
 */
#include "samplerules.h"

#include "data/connection.h"
#include "data/errors.h"
#include "data/format.h"
#include "report/barcode.h"

#include <QStringEncoder>
#include <cmath>

namespace mx {

namespace {

// Pads with zeros on the left and keeps the last width digits: 42 at width 6 gives 000042, and
// 1234567 gives 234567.
QString lastDigits(qlonglong n, int width) {
    return (QString(width, QLatin1Char('0')) + QString::number(n)).right(width);
}

} // namespace

// Example: n 42 with prechar " A " gives key 0000000042, code A000042 and record number 00000042.
NewSampleCodes sampleCodesFor(qlonglong n, const QString &prechar) {
    NewSampleCodes c;
    c.key = lastDigits(n, 10);
    c.code = prechar.trimmed() + lastDigits(n, 6);
    c.recordNo = lastDigits(n, 8);
    return c;
}

qlonglong nextSampleNumber(Connection &c) {
    // Keys are zero-padded to one width, so their text order matches their numeric order; an empty
    // table starts at 1.
    const QVariant top = c.scalar(QStringLiteral("select intno from product order by intno desc limit 1"));
    if (!top.isValid())
        return 1;
    return top.toString().trimmed().toLongLong() + 1;
}

NewSampleCodes newSampleCodes(Connection &c) {
    const QString prechar = c.scalar(QStringLiteral("select prechar from config")).toString();
    return sampleCodesFor(nextSampleNumber(c), prechar);
}

QString nextProviderKey(Connection &c) {
    const QVariant top = c.scalar(QStringLiteral("select intno from provider order by intno desc limit 1"));
    const qlonglong n = top.isValid() ? top.toString().trimmed().toLongLong() + 1 : 1;
    return lastDigits(n, 6);
}

QString companyCodeFrom(const QString &prechar, const QString &providerId, const QString &articleNo) {
    return prechar.trimmed() + providerId.trimmed() + QLatin1Char('-') + articleNo.trimmed();
}

QString barcodeFromCode(const QString &companyCode) {
    // the code as the bytes of the Chinese ANSI code page: a Chinese character gives two digits
    QStringEncoder gbk("GBK");
    const QByteArray bytes =
        gbk.isValid() ? QByteArray(gbk.encode(companyCode.trimmed())) : companyCode.trimmed().toLocal8Bit();
    QString digits;
    for (const char ch : bytes) {
        const int b = static_cast<unsigned char>(ch);
        // Bytes below 10 have a single digit and are skipped. Every other byte gives the second
        // digit of its decimal form, so "A1" (bytes 65 and 49) gives 5 and 9.
        if (b < 10)
            continue;
        digits += QString::number(b).at(1); // the second decimal digit of the byte
    }
    // The digits are padded with zeros or cut to 12, then the EAN-13 check digit makes 13.
    digits = digits.leftJustified(12, QLatin1Char('0')).left(12);
    return digits + QString::number(report::ean13CheckDigit(digits));
}

// A name is refused if it holds "..", a slash, a backslash, a colon or a control character, so it
// cannot reach outside the picture folder; "." alone is refused too.
bool isSafePictureName(const QString &code) {
    if (code.contains(QLatin1String("..")))
        return false;
    for (const QChar ch : code)
        if (ch == QLatin1Char('/') || ch == QLatin1Char('\\') || ch == QLatin1Char(':') || ch.unicode() < 32)
            return false;
    return code != QLatin1String(".");
}

QStringList markUpItems() {
    QStringList items;
    for (int v : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 15, 20, 25, 30, 35, 40, 45, 50, 55, 60})
        items << QString::number(v);
    return items;
}

QString generalNumber(double v) {
    return QString::number(v, 'g', 15);
}

QString fixedNumber(double v, int decimals) {
    // ten significant digits first, so 0.1 + 0.2 and the like lay out as typed
    const double ten = QString::number(v, 'g', 10).toDouble();
    // Example: decimals 3 builds the format 0.000, while 0 or fewer leaves 0 with no decimal
    // point.
    QString format = QStringLiteral("0");
    if (decimals > 0)
        format += QLatin1Char('.') + QString(decimals, QLatin1Char('0'));
    return formatFloat(format, ten);
}

double fieldNumber(const QString &text) {
    return parseNumberText(text.trimmed());
}

double numberToStore(const QString &text, const ShownNumber *shown) {
    // Text left exactly as shown keeps the stored value, so a number shown rounded is not saved
    // back at its shown precision.
    if (shown && text == shown->text)
        return shown->stored;
    return fieldNumber(text);
}

QString piecesPerCarton(const QString &perInnerBox, const QString &innerBoxes) {
    return generalNumber(fieldNumber(perInnerBox) * fieldNumber(innerBoxes));
}

// Whether a carton side is no dimension: compared as a number, so that "0.0", "00" or "0." is no
// dimension either, and a volume typed into the box is what the save keeps.
static bool noSide(const QString &side) {
    return fieldNumber(side) == 0;
}

std::optional<CartonVolume> cartonVolumeBoxes(const QString &l, const QString &w, const QString &h) {
    // Dividing by 1000000 turns cm³ into m³: 50 × 40 × 30 = 60000 gives 0.060.
    if (noSide(l) || noSide(w) || noSide(h))
        return std::nullopt;
    const double product = fieldNumber(l) * fieldNumber(w) * fieldNumber(h);
    return CartonVolume{fixedNumber(product / 1000000, 3),
                        fixedNumber(product * kCubicFeetPerCubicMetre / 1000000, 3)};
}

QString cubicFeetFromVolume(double cubicMetres, int decimals) {
    return fixedNumber(cubicMetres * kCubicFeetPerCubicMetre, decimals);
}

QString volumeFromCubicFeet(double cubicFeet) {
    return fixedNumber(cubicFeet / kCubicFeetPerCubicMetre, 3);
}

QStringList containerLoads(double volume, double pieces) {
    QStringList loads;
    for (double capacity : kContainerCapacities)
        loads << (volume == 0 ? QString() : fixedNumber(pieces * capacity / volume, 0));
    return loads;
}

double volumeAtSave(const QString &l, const QString &w, const QString &h, const QString &volumeBox,
                    const ShownNumber *shown) {
    // With all three sides given, the unrounded product is stored, not the 3-decimal text shown.
    if (noSide(l) || noSide(w) || noSide(h))
        return numberToStore(volumeBox, shown);
    return fieldNumber(l) * fieldNumber(w) * fieldNumber(h) / 1000000;
}

QString sellingPrice(double factoryPrice, double markUp) {
    return fixedNumber(factoryPrice * (100 + markUp) / 100, 2);
}

int priceDecimals(const QString &priceFormat) {
    // A format with a thousands comma has one more character before the decimals: "0.00" gives 4 -
    // 2 = 2, ",0.00" gives 5 - 3 = 2, and "0" gives 0.
    const int n = priceFormat.size() - (priceFormat.contains(QLatin1Char(',')) ? 3 : 2);
    return std::max(0, n);
}

int plainDecimals(const QString &format) {
    return std::max(0, int(format.size()) - 2);
}

} // namespace mx
