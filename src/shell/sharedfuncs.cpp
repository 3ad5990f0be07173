/*
 * Three independent helpers: one spells a decimal amount in English capital words, one tests the
 * shape of an e-mail address, and one stretches a JPEG picture to a given size. DigitToEn checks
 * the text first. It then splits the whole part into millions, thousands and units, spelling each
 * through group and tens, and spells the digits after the point as one number. JResize only guards
 * resize against allocation failure. resize decodes with libjpeg-turbo, turns CMYK into RGB,
 * resamples through stretch using filterTaps weights (along rows first, then along columns) and
 * writes the re-encoded picture through QSaveFile.
 */
#include "sharedfuncs.h"

#include "data/errors.h"

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringList>

#include <turbojpeg.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

namespace mx {

// ---------------------------------------------------------------- amounts in words

namespace {

const char *const kOnes[] = {"",         "ONE",     "TWO",     "THREE",     "FOUR",     "FIVE",    "SIX",
                             "SEVEN",    "EIGHT",   "NINE",    "TEN",       "ELEVEN",   "TWELVE",  "THIRTEEN",
                             "FOURTEEN", "FIFTEEN", "SIXTEEN", "SEVENTEEN", "EIGHTEEN", "NINETEEN"};
const char *const kTens[] = {"",      "",      "TWENTY",  "THIRTY", "FORTY",
                             "FIFTY", "SIXTY", "SEVENTY", "EIGHTY", "NINETY"};

const QString kGap = QStringLiteral("   ");

// 1-99
QString tens(int n) {
    // Below 20 each number has its own word, and kOnes[0] is empty, so tens(0) gives an empty
    // text. Example: 45 gives kTens[4] "FORTY" plus "-FIVE".
    if (n < 20)
        return QString::fromLatin1(kOnes[n]);
    QString s = QString::fromLatin1(kTens[n / 10]);
    if (n % 10)
        s += QLatin1Char('-') + QString::fromLatin1(kOnes[n % 10]);
    return s;
}

// 0-999; zero gives an empty text
QString group(int n, bool withAnd) {
    if (n <= 0)
        return {};
    if (n < 100)
        return tens(n);
    // Example: 305 gives "THREE   HUNDRED", then "   AND   FIVE" when withAnd is set, because the
    // remainder 5 is not zero.
    QString s = QString::fromLatin1(kOnes[n / 100]) + kGap + QStringLiteral("HUNDRED");
    const int r = n % 100;
    if (r)
        s += (withAnd ? kGap + QStringLiteral("AND") + kGap : kGap) + tens(r);
    return s;
}

} // namespace

QString DigitToEn(const QString &text, bool withOnly) {
    const QString t = text.trimmed();
    // plain decimal notation only: the cents are read from the digits as typed
    static const QRegularExpression decimal(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)$"));
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !decimal.match(t).hasMatch())
        throw ConvertError(QStringLiteral("'%1' 不是有效的数字").arg(text));
    // Zero and negative amounts are refused here, since the range starts at 0.01.
    if (!(v >= 0.01 && v <= 99999999.99))
        throw Exception(QStringLiteral("Out   of   range,   must   between   0.01   -   99999999.99"));

    const double wholeValue = std::floor(v);
    // This decides whether cents are spelled; "1234.00" parses to a whole value, so its zero cents
    // are dropped.
    const bool fraction = v != wholeValue;
    const long long whole = static_cast<long long>(wholeValue);

    // The whole part by groups of three; a group that is zero is left out with its scale word
    // ("ONE   MILLION", not "ONE   MILLION      THOUSAND").
    QStringList parts;
    // whole is at most 99999999, so millions is at most 99 and every group stays within group()'s
    // 0-999. Example: 1002003 gives 1, 2 and 3.
    const int millions = static_cast<int>(whole / 1000000);
    const int thousands = static_cast<int>(whole / 1000 % 1000);
    const int units = static_cast<int>(whole % 1000);
    if (millions)
        parts << group(millions, false) + kGap + QStringLiteral("MILLION");
    if (thousands)
        parts << group(thousands, false) + kGap + QStringLiteral("THOUSAND");
    if (units)
        parts << group(units, true);
    const QString w = parts.join(kGap);

    // The digits after the point, read as one whole number ("05" FIVE, "50" FIFTY); only when the
    // amount has a fraction, so "1234.00" is a whole amount. Longer runs of digits are kept as typed.
    QString c;
    if (fraction) {
        // The cents come from the typed text, not from v, so no floating-point rounding enters.
        // Example: "12.5" gives "5" and "12.05" gives "05", and both spell FIVE.
        c = t.mid(t.indexOf(QLatin1Char('.')) + 1);
        if (c.size() <= 3)
            c = group(c.toInt(), true);
    }

    // Without withOnly the cents are dropped and w alone is returned. Below 1 the whole part is
    // empty, so only the cent words come back, with no "ONLY".
    if (!w.isEmpty() && !c.isEmpty())
        return withOnly ? w + QStringLiteral("  AND   CENTS   ") + c + QStringLiteral("   ONLY") : w;
    if (!w.isEmpty())
        return withOnly ? w + QStringLiteral("  ONLY") : w;
    if (!c.isEmpty())
        return c;
    return QStringLiteral("ZERO");
}

// ---------------------------------------------------------------- e-mail shape

bool IsEMail(const QString &text) {
    const int at = text.indexOf(QLatin1Char('@'));
    if (at < 1)
        return false;
    const QString rest = text.mid(at + 1);
    const int dot = rest.indexOf(QLatin1Char('.'));
    return dot >= 1 && dot < rest.size() - 1;
}

// ---------------------------------------------------------------- JPEG scaling

namespace {

// Destroys the handle on every way out of resize, including early false returns and allocation
// exceptions.
struct TjHandle {
    tjhandle h;
    explicit TjHandle(tjhandle x) : h(x) {}
    ~TjHandle() {
        if (h)
            tjDestroy(h);
    }
};

// The weights for one output pixel: w[j] applies to source index first + j.
struct Taps {
    int first = 0;
    std::vector<float> w;
};

// Triangle filter, widened by the scale when shrinking so every source pixel counts.
std::vector<Taps> filterTaps(int srcLen, int dstLen) {
    std::vector<Taps> out(dstLen);
    // Example: shrinking 300 to 100 gives scale 3, so each output pixel weighs source pixels
    // within 3 of its centre. Enlarging keeps support 1, which is linear interpolation.
    const double scale = double(srcLen) / dstLen;
    const double support = std::max(scale, 1.0);
    for (int i = 0; i < dstLen; ++i) {
        const double center = (i + 0.5) * scale;
        // The tap range is clamped to the source, so pixels at the edges get fewer taps.
        // Normalising by sum below keeps their brightness.
        const int lo = std::max(0, int(std::floor(center - support)));
        const int hi = std::min(srcLen, int(std::ceil(center + support)));
        Taps &t = out[i];
        t.first = lo;
        double sum = 0;
        for (int j = lo; j < hi; ++j) {
            const double x = std::abs((j + 0.5 - center) / support);
            const double wt = x < 1.0 ? 1.0 - x : 0.0;
            t.w.push_back(float(wt));
            sum += wt;
        }
        // When no tap got any weight, the nearest source pixel is taken alone, so no Taps is ever
        // empty.
        if (sum <= 0) {
            t.first = std::clamp(int(center), 0, srcLen - 1);
            t.w.assign(1, 1.0f);
        } else {
            for (float &x : t.w)
                x = float(x / sum);
        }
    }
    return out;
}

std::vector<unsigned char> stretch(const std::vector<unsigned char> &src, int sw, int sh, int ch, int dw,
                                   int dh) {
    const auto tx = filterTaps(sw, dw);
    const auto ty = filterTaps(sh, dh);
    // The first pass resizes each source row into the float buffer mid (sh rows of dw pixels). The
    // second pass resizes the columns of mid, so rounding to bytes happens only once.
    std::vector<float> mid(size_t(sh) * dw * ch);
    for (int y = 0; y < sh; ++y) {
        const unsigned char *row = src.data() + size_t(y) * sw * ch;
        float *out = mid.data() + size_t(y) * dw * ch;
        for (int x = 0; x < dw; ++x) {
            const Taps &t = tx[x];
            for (int k = 0; k < ch; ++k) {
                float acc = 0;
                for (size_t j = 0; j < t.w.size(); ++j)
                    acc += t.w[j] * row[(t.first + j) * ch + k];
                out[x * ch + k] = acc;
            }
        }
    }
    std::vector<unsigned char> dst(size_t(dh) * dw * ch);
    for (int y = 0; y < dh; ++y) {
        const Taps &t = ty[y];
        unsigned char *out = dst.data() + size_t(y) * dw * ch;
        for (int x = 0; x < dw * ch; ++x) {
            float acc = 0;
            for (size_t j = 0; j < t.w.size(); ++j)
                acc += t.w[j] * mid[(t.first + j) * size_t(dw) * ch + x];
            // Rounding and then clamping keeps each result a valid byte in 0-255.
            out[x] = static_cast<unsigned char>(std::clamp(std::lround(acc), 0L, 255L));
        }
    }
    return dst;
}

constexpr int kMaxJpegSide = 65500;
// Pictures beyond this are refused rather than decoded: a short file can announce any size.
constexpr long long kMaxPixels = 100LL * 1000 * 1000;

bool resize(const QString &sourceFile, const QString &destFile, int width, int height, int quality) {
    // Size and quality are checked before the source is opened, so a refused request reads and
    // writes nothing.
    if (width <= 0 || height <= 0 || width > kMaxJpegSide || height > kMaxJpegSide ||
        (long long)width * height > kMaxPixels || quality < 1 || quality > 100)
        return false;
    QFile in(sourceFile);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QByteArray jpeg = in.readAll();
    in.close();
    if (jpeg.isEmpty())
        return false;

    TjHandle dec(tjInitDecompress());
    if (!dec.h)
        return false;
    auto *jbuf = reinterpret_cast<unsigned char *>(const_cast<char *>(jpeg.constData()));
    int sw = 0, sh = 0, subsamp = 0, colorspace = 0;
    // The header alone gives the size, which is checked against kMaxPixels before any pixel buffer
    // is allocated.
    if (tjDecompressHeader3(dec.h, jbuf, static_cast<unsigned long>(jpeg.size()), &sw, &sh, &subsamp,
                            &colorspace) != 0 ||
        sw <= 0 || sh <= 0 || (long long)sw * sh > kMaxPixels)
        return false;

    const bool gray = colorspace == TJCS_GRAY;
    const bool cmyk = colorspace == TJCS_CMYK || colorspace == TJCS_YCCK;
    // The decode keeps the file's channel count: gray gives 1, CMYK 4 and all others 3
    // (tjPixelSize).
    const int pf = gray ? TJPF_GRAY : cmyk ? TJPF_CMYK : TJPF_RGB;
    const int srcCh = tjPixelSize[pf];
    std::vector<unsigned char> pixels(size_t(sw) * sh * srcCh);
    if (tjDecompress2(dec.h, jbuf, static_cast<unsigned long>(jpeg.size()), pixels.data(), sw, 0, sh, pf,
                      0) != 0 &&
        tjGetErrorCode(dec.h) != TJERR_WARNING) // a warning (a short file) still leaves a picture
        return false;

    int ch = srcCh;
    if (cmyk) {
        // CMYK as JPEG files keep it (inverted, 255 = no ink): r = c * k / 255
        std::vector<unsigned char> rgb(size_t(sw) * sh * 3);
        for (size_t i = 0, n = size_t(sw) * sh; i < n; ++i) {
            const unsigned c = pixels[i * 4], m = pixels[i * 4 + 1], y = pixels[i * 4 + 2],
                           k = pixels[i * 4 + 3];
            // Example: c = 200, k = 128 gives (25600 + 127) / 255 = 100. The + 127 rounds to the
            // nearest value.
            rgb[i * 3] = static_cast<unsigned char>((c * k + 127) / 255);
            rgb[i * 3 + 1] = static_cast<unsigned char>((m * k + 127) / 255);
            rgb[i * 3 + 2] = static_cast<unsigned char>((y * k + 127) / 255);
        }
        pixels.swap(rgb);
        ch = 3;
    }

    const std::vector<unsigned char> scaled = stretch(pixels, sw, sh, ch, width, height);

    TjHandle enc(tjInitCompress());
    if (!enc.h)
        return false;
    unsigned char *out = nullptr;
    unsigned long outSize = 0;
    // Gray pictures stay single-channel with gray sampling; all others are written as RGB with
    // 4:2:0 chroma subsampling.
    if (tjCompress2(enc.h, scaled.data(), width, 0, height, gray ? TJPF_GRAY : TJPF_RGB, &out, &outSize,
                    gray ? TJSAMP_GRAY : TJSAMP_420, quality, 0) != 0) {
        tjFree(out);
        return false;
    }
    // The bytes are copied out, so the library's buffer can be freed before the file is written.
    const QByteArray encoded(reinterpret_cast<const char *>(out), static_cast<qsizetype>(outSize));
    tjFree(out);

    // QSaveFile writes to a temporary file and replaces destFile only on commit, so source and
    // destination may be the same file.
    QSaveFile save(destFile);
    if (!save.open(QIODevice::WriteOnly))
        return false;
    if (save.write(encoded) != encoded.size()) {
        // A short write throws the temporary file away and leaves destFile untouched.
        save.cancelWriting();
        return false;
    }
    return save.commit();
}

} // namespace

bool JResize(const QString &sourceFile, const QString &destFile, int width, int height, int quality) {
    try {
        return resize(sourceFile, destFile, width, height, quality);
    } catch (const std::bad_alloc &) {
        // a picture too large to hold in memory: refused like any other unreadable source
        return false;
    }
}

} // namespace mx
