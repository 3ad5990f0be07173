/*
 * Turns barcode text into module strings. EAN-13 appends or checks the check digit, then encodes
 * the 13 digits through parity-chosen digit patterns between guard bars. Code 128 picks set C or
 * set B, maps the text to symbol values, adds a weighted check symbol and the stop, and expands
 * each symbol's widths into bars and spaces.
 */
#include "report/barcode.h"

#include <QVector>

namespace mx::report {

namespace {

const char *const kEanL[10] = {"0001101", "0011001", "0010011", "0111101", "0100011",
                               "0110001", "0101111", "0111011", "0110111", "0001011"};
const char *const kEanG[10] = {"0100111", "0110011", "0011011", "0100001", "0011101",
                               "0111001", "0000101", "0010001", "0001001", "0010111"};
const char *const kEanR[10] = {"1110010", "1100110", "1101100", "1000010", "1011100",
                               "1001110", "1010000", "1000100", "1001000", "1110100"};
// Parity of the left six digits, chosen by the first digit.
const char *const kEanParity[10] = {"LLLLLL", "LLGLGG", "LLGGLG", "LLGGGL", "LGLLGG",
                                    "LGGLLG", "LGGGLL", "LGLGLG", "LGLGGL", "LGGLGL"};

// Bar and space widths of the Code 128 symbols 0..105 and the stop (106).
const char *const kCode128[107] = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213", "221312",
    "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132", "221231", "213212",
    "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211", "212123", "212321", "232121",
    "111323", "131123", "131321", "112313", "132113", "132311", "211313", "231113", "231311", "112133", "112331",
    "132131", "113123", "113321", "133121", "313121", "211331", "231131", "213113", "213311", "213131", "311123",
    "311321", "331121", "312113", "312311", "332111", "314111", "221411", "431111", "111224", "111422", "121124",
    "121421", "141122", "141221", "112214", "112412", "122114", "122411", "142112", "142211", "241211", "221114",
    "413111", "241112", "134111", "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112",
    "421211", "212141", "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311",
    "113141", "114131", "311141", "411131", "211412", "211214", "211232", "2331112"};

// Empty text is not all digits, so callers that need digits also reject empty input.
bool allDigits(const QString &s)
{
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return !s.isEmpty();
}

QString widthsToModules(const char *widths)
{
    QString m;
    bool bar = true;
    for (const char *p = widths; *p; ++p) {
        // Each width digit becomes that many copies of one module, alternating bar and space and
        // starting with a bar; for example, widths 312 give 111011.
        m += QString(*p - '0', bar ? QLatin1Char('1') : QLatin1Char('0'));
        bar = !bar;
    }
    return m;
}

} // namespace

int ean13CheckDigit(const QString &d)
{
    // Digits at odd indexes count three times. Example: 400638133393 sums
    // 4+0+0+18+3+24+1+9+3+9+9+9 = 89, so the check digit is (10 - 9) % 10 = 1; a sum ending in 0
    // gives 0, not 10.
    if (d.size() != 12 || !allDigits(d))
        return -1;
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += (d[i].unicode() - '0') * (i % 2 ? 3 : 1);
    return (10 - sum % 10) % 10;
}

QString ean13Modules(const QString &data, QString *digits, QString *error)
{
    // Surrounding whitespace is dropped before the checks, unlike code128Modules, which encodes
    // its text as given.
    const QString s = data.trimmed();
    auto fail = [&](const QString &msg) {
        if (error)
            *error = msg;
        return QString();
    };
    if (!allDigits(s) || (s.size() != 12 && s.size() != 13))
        return fail(QStringLiteral("EAN-13条码需要12或13位数字: %1").arg(s));
    const int check = ean13CheckDigit(s.left(12));
    // A 13th digit must equal the computed one; a 12-digit input just gets the computed digit
    // appended.
    if (s.size() == 13 && s[12].unicode() - '0' != check)
        return fail(QStringLiteral("EAN-13条码校验位错误: %1").arg(s));
    const QString full = s.left(12) + QString::number(check);
    if (digits)
        *digits = full;
    // The first digit has no pattern of its own: it only picks which of the next six digits use
    // the L table and which use the G table.
    const int first = full[0].unicode() - '0';
    // Module count: 3 start guard + 6×7 + 5 centre guard + 6×7 + 3 end guard = 95.
    QString m = QStringLiteral("101");
    for (int i = 1; i <= 6; ++i) {
        const int d = full[i].unicode() - '0';
        m += QLatin1String(kEanParity[first][i - 1] == 'L' ? kEanL[d] : kEanG[d]);
    }
    m += QStringLiteral("01010");
    for (int i = 7; i <= 12; ++i)
        m += QLatin1String(kEanR[full[i].unicode() - '0']);
    m += QStringLiteral("101");
    return m;
}

QString code128Modules(const QString &data, QString *error)
{
    QVector<int> symbols;
    if (data.isEmpty()) {
        if (error)
            *error = QStringLiteral("条码内容为空");
        return {};
    }
    // Odd-length digit strings cannot be split into pairs, so they go through set B one character
    // per symbol.
    if (allDigits(data) && data.size() % 2 == 0) {
        symbols << 105; // start C: digit pairs
        for (int i = 0; i < data.size(); i += 2)
            symbols << data.mid(i, 2).toInt();
    } else {
        symbols << 104; // start B
        for (QChar c : data) {
            if (c.unicode() < 32 || c.unicode() > 126) {
                if (error)
                    *error = QStringLiteral("Code 128条码只能包含ASCII字符: %1").arg(data);
                return {};
            }
            // Set B values are the character code minus 32, so a space is 0 and '~' is 94.
            symbols << c.unicode() - 32;
        }
    }
    // Example: AB in set B gives 104, 33, 34; sum = 104 + 33×1 + 34×2 = 205, and 205 % 103 = 102
    // is the check symbol.
    int sum = symbols[0];
    for (int i = 1; i < symbols.size(); ++i)
        sum += symbols[i] * i;
    // The check symbol and the stop (106) follow the data symbols.
    symbols << sum % 103 << 106;
    QString m;
    for (int s : symbols)
        m += widthsToModules(kCode128[s]);
    return m;
}

} // namespace mx::report
