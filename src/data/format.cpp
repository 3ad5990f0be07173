#include "format.h"

#include "errors.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringList>
#include <cmath>

namespace mx {

static QString formatSection(const QString &fmt, double value, bool dropSign) {
    // Split the section into prefix literals, the digit pattern and suffix literals.
    int first = -1, last = -1;
    for (int i = 0; i < fmt.size(); ++i) {
        const QChar c = fmt[i];
        if (c == QLatin1Char('0') || c == QLatin1Char('#') || c == QLatin1Char('.') || c == QLatin1Char(',')) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    if (first < 0)
        return fmt; // no digits at all: the literal text
    const QString prefix = fmt.left(first);
    const QString suffix = fmt.mid(last + 1);
    const QString pat = fmt.mid(first, last - first + 1);

    const int point = pat.indexOf(QLatin1Char('.'));
    const QString intPat = point < 0 ? pat : pat.left(point);
    const QString decPat = point < 0 ? QString() : pat.mid(point + 1);
    const bool thousands = intPat.contains(QLatin1Char(','));
    int minInt = 0;
    for (QChar c : intPat)
        if (c == QLatin1Char('0'))
            ++minInt;
    int minDec = 0, maxDec = 0;
    for (int i = 0; i < decPat.size(); ++i) {
        if (decPat[i] == QLatin1Char('0'))
            minDec = maxDec + 1, ++maxDec;
        else if (decPat[i] == QLatin1Char('#'))
            ++maxDec;
    }

    const bool negative = value < 0;
    double a = std::fabs(value);
    const double scale = std::pow(10.0, maxDec);
    // half away from zero, with a nudge against binary representation (2.675 -> 2.68)
    double scaled = std::floor(a * scale + 0.5 + 1e-9 * std::max(1.0, a * scale));
    QString digits = QString::number(scaled, 'f', 0);
    while (digits.size() <= maxDec)
        digits.prepend(QLatin1Char('0'));
    QString intDigits = digits.left(digits.size() - maxDec);
    QString decDigits = digits.mid(digits.size() - maxDec);
    // drop optional trailing decimals
    while (decDigits.size() > minDec && decDigits.endsWith(QLatin1Char('0')))
        decDigits.chop(1);
    // integer part: strip leading zeros, then pad to the required count
    while (intDigits.size() > 0 && intDigits[0] == QLatin1Char('0'))
        intDigits.remove(0, 1);
    while (intDigits.size() < minInt)
        intDigits.prepend(QLatin1Char('0'));
    if (thousands && intDigits.size() > 3) {
        QString grouped;
        int n = 0;
        for (int i = intDigits.size() - 1; i >= 0; --i) {
            grouped.prepend(intDigits[i]);
            if (++n % 3 == 0 && i > 0)
                grouped.prepend(QLatin1Char(','));
        }
        intDigits = grouped;
    }
    QString body = intDigits;
    if (!decDigits.isEmpty())
        body += QLatin1Char('.') + decDigits;
    const bool allZero = scaled == 0;
    QString out = prefix + body + suffix;
    if (negative && !allZero && !dropSign)
        out.prepend(QLatin1Char('-'));
    return out;
}

QString formatFloat(const QString &format, double value) {
    if (std::isnan(value) || std::isinf(value))
        return QString::number(value);
    if (format.isEmpty()) {
        // general format: shortest round-trip text
        QString s = QString::number(value, 'g', 15);
        return s;
    }
    const QStringList sections = format.split(QLatin1Char(';'));
    if (sections.size() >= 3 && value == 0)
        return formatSection(sections[2], 0, true);
    if (sections.size() >= 2 && value < 0)
        return formatSection(sections[1], value, true);
    return formatSection(sections[0], value, false);
}

double parseNumberText(const QString &text) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0;
    // plain decimals only: no exponent, no "inf" or "nan", a thousands comma only between
    // groups of three digits ("1,234.5", never "1,5")
    static const QRegularExpression decimal(
        QStringLiteral("^[+-]?(\\d{1,3}(,\\d{3})+|\\d+)?(\\.\\d*)?$"));
    bool ok = false;
    double v = 0;
    if (decimal.match(t).hasMatch() && t.contains(QRegularExpression(QStringLiteral("\\d")))) {
        QString plain = t;
        plain.remove(QLatin1Char(','));
        v = QLocale::c().toDouble(plain, &ok);
    }
    if (!ok || !std::isfinite(v))
        throw ConvertError(QStringLiteral("'%1' 不是有效的数字").arg(t));
    return v;
}

double roundAmount(double v) {
    if (!std::isfinite(v))
        return v;
    // the digits as fifteen significant digits write the magnitude: d.dddddddddddddde+x
    const QString e = QString::number(std::fabs(v), 'e', 14);
    const qsizetype at = e.indexOf(QLatin1Char('e'));
    const QString digits = e.left(1) + e.mid(2, at - 2);
    const int exponent = e.mid(at + 1).toInt();
    // the digits kept: those before the point and four after it
    const int keep = exponent + 1 + 4;
    if (keep >= digits.size())
        return v < 0 ? -e.toDouble() : e.toDouble();
    if (keep < 0)
        return 0.0;
    qint64 units = keep == 0 ? 0 : digits.left(keep).toLongLong();
    if (digits.at(keep) >= QLatin1Char('5'))
        ++units;
    if (units == 0)
        return 0.0;
    // a whole number of ten-thousandths divided once: the double nearest to the decimal
    const double r = double(units) / 10000.0;
    return v < 0 ? -r : r;
}

void checkFinite(double v) {
    if (!std::isfinite(v))
        throw ConvertError(QStringLiteral("'%1' 不是有效的数字").arg(QString::number(v)));
}

} // namespace mx
