/*
 * Checks DigitToEn's amount-in-words output, IsEMail's shape rules, and JResize's JPEG
 * re-encoding. For JResize, source pictures are built with the TurboJPEG API as baseline colour,
 * progressive, grey and CMYK files. Each result is then decoded, and its first quantisation table
 * is read straight from the bytes to confirm size, colour space and quality. The failure cases
 * check that every refused call leaves an existing destination file byte for byte as it was.
 */
#include "data/errors.h"
#include "shell/sharedfuncs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <vector>

using namespace mx;

// ---------------------------------------------------------------- DigitToEn

struct WordsCase {
    // The amount as typed. Surrounding spaces are ignored, as the " 8.08 " case shows.
    const char *text;
    // With false, the words stop after the whole part, with no cents and no ONLY. An amount below
    // one with true gives only the cents in words.
    bool withOnly;
    const char *words;
};

class DigitToEnWords : public ::testing::TestWithParam<WordsCase> {};

TEST_P(DigitToEnWords, ReadsAsWords) {
    const WordsCase &c = GetParam();
    EXPECT_EQ(DigitToEn(QString::fromLatin1(c.text), c.withOnly), QString::fromLatin1(c.words));
}

// Words are separated by three spaces, but the word before "AND   CENTS" or "ONLY" is followed by
// two. The cents are the digits after the point read as one number, so .5 and .05 both read FIVE
// while .50 reads FIFTY. AND appears only inside the last hundreds group, and zero groups drop out
// with their scale word.
INSTANTIATE_TEST_SUITE_P(
    Cases, DigitToEnWords,
    ::testing::Values(
        WordsCase{"1234.56", true,
                  "ONE   THOUSAND   TWO   HUNDRED   AND   THIRTY-FOUR  AND   CENTS   FIFTY-SIX   ONLY"},
        WordsCase{"1234.56", false, "ONE   THOUSAND   TWO   HUNDRED   AND   THIRTY-FOUR"},
        WordsCase{"100", true, "ONE   HUNDRED  ONLY"}, WordsCase{"0.50", true, "FIFTY"},
        WordsCase{"0.05", true, "FIVE"}, WordsCase{"15", false, "FIFTEEN"},
        WordsCase{"21", false, "TWENTY-ONE"}, WordsCase{"120", false, "ONE   HUNDRED   AND   TWENTY"},
        WordsCase{"0.01", true, "ONE"},
        // a zero group is left out with its scale word
        WordsCase{"1000000", true, "ONE   MILLION  ONLY"}, WordsCase{"1000", true, "ONE   THOUSAND  ONLY"},
        WordsCase{"1000001", true, "ONE   MILLION   ONE  ONLY"},
        WordsCase{"2000300", false, "TWO   MILLION   THREE   HUNDRED"},
        WordsCase{"5000000.25", true, "FIVE   MILLION  AND   CENTS   TWENTY-FIVE   ONLY"},
        // whole amounts written with zero cents
        WordsCase{"1234.00", true, "ONE   THOUSAND   TWO   HUNDRED   AND   THIRTY-FOUR  ONLY"},
        WordsCase{"1050", true, "ONE   THOUSAND   FIFTY  ONLY"},
        // the thousands and millions groups have no AND
        WordsCase{"12345678.90", true,
                  "TWELVE   MILLION   THREE   HUNDRED   FORTY-FIVE   THOUSAND   SIX   HUNDRED   AND   "
                  "SEVENTY-EIGHT  AND   CENTS   NINETY   ONLY"},
        WordsCase{"99999999.99", true,
                  "NINETY-NINE   MILLION   NINE   HUNDRED   NINETY-NINE   THOUSAND   NINE   HUNDRED   AND   "
                  "NINETY-NINE  AND   CENTS   NINETY-NINE   ONLY"},
        WordsCase{"2000000.00", true, "TWO   MILLION  ONLY"},
        WordsCase{"1001000", false, "ONE   MILLION   ONE   THOUSAND"},
        // the digits after the point are one number of cents, whatever their count
        WordsCase{"0.5", true, "FIVE"}, WordsCase{"3.10", true, "THREE  AND   CENTS   TEN   ONLY"},
        WordsCase{" 8.08 ", true, "EIGHT  AND   CENTS   EIGHT   ONLY"}));

// Accepted amounts run from 0.01 to 99999999.99. Zero, negatives, values above the top and amounts
// with three decimals throw an Exception carrying the range text. ConvertError is caught first, so
// a range case refused as a parse error fails the test. Text that is not a plain decimal throws
// ConvertError, including empty text, grouping commas, exponents, nan and a second point.
TEST(DigitToEn, RefusesOutOfRangeAndNonNumbers) {
    for (const char *t : {"0.001", "0", "0.009", "100000000", "99999999.999", "-5"}) {
        try {
            DigitToEn(QString::fromLatin1(t), true);
            ADD_FAILURE() << t;
        } catch (const ConvertError &) {
            ADD_FAILURE() << t << " is a number";
        } catch (const Exception &e) {
            EXPECT_EQ(e.message(),
                      QStringLiteral("Out   of   range,   must   between   0.01   -   99999999.99"))
                << t;
        }
    }
    for (const char *t : {"abc", "", "nan", "1,234.00", "1e3", "12.5.1"})
        EXPECT_THROW(DigitToEn(QString::fromLatin1(t), true), ConvertError) << t;
}

// ---------------------------------------------------------------- IsEMail

TEST(IsEMail, Shapes) {
    // There must be something before the first '@'. After it there must be a '.' that neither
    // directly follows the '@' nor is only the final character. Dots before the '@', a second '@'
    // or doubled dots later do not matter.
    const struct {
        const char *text;
        bool ok;
    } cases[] = {
        {"sales@example.com", true},
        {"a@b.c", true},
        {"a@b.c.d", true},
        {"a@b..c", true},
        {"a@b@c.d", true},
        {"@b.c", false},   // nothing before "@"
        {"a@.com", false}, // "." right after "@"
        {"ab@cd", false},  // no "." after "@"
        {"ab@cd.", false}, // only a final "."
        {"ab.cd", false},  // no "@"
        {"", false},
        {"a.b@c", false}, // the dot before "@" does not count
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsEMail(QString::fromLatin1(c.text)), c.ok) << c.text;
}

// ---------------------------------------------------------------- JResize

namespace {

enum class Kind { Colour, Progressive, Gray, Cmyk };

// A small picture: left half red, right half blue (grey levels for the grey one).
QByteArray makeJpeg(Kind kind, int w, int h) {
    // The pixel format follows the kind, and ch is its bytes per pixel (1, 3 or 4).
    const int pf = kind == Kind::Gray ? TJPF_GRAY : kind == Kind::Cmyk ? TJPF_CMYK : TJPF_RGB;
    const int ch = tjPixelSize[pf];
    std::vector<unsigned char> px(size_t(w) * h * ch);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned char *p = &px[(size_t(y) * w + x) * ch];
            const bool left = x < w / 2;
            if (kind == Kind::Gray) {
                p[0] = left ? 40 : 220;
            } else if (kind == Kind::Cmyk) {
                // stored inverted (255 = no ink): red has no cyan, blue no yellow
                p[0] = left ? 255 : 0;
                p[1] = 0;
                p[2] = left ? 0 : 255;
                p[3] = 255;
            } else {
                p[0] = left ? 255 : 0;
                p[1] = 0;
                p[2] = left ? 0 : 255;
            }
        }
    tjhandle h2 = tjInitCompress();
    unsigned char *out = nullptr;
    unsigned long size = 0;
    const int flags = kind == Kind::Progressive ? TJFLAG_PROGRESSIVE : 0;
    // Grey is stored unsubsampled grey, CMYK at 4:4:4 and the colour kinds at 4:2:0, all at
    // quality 90. A pitch of 0 below means rows packed at w*ch bytes.
    const int samp = kind == Kind::Gray ? TJSAMP_GRAY : kind == Kind::Cmyk ? TJSAMP_444 : TJSAMP_420;
    EXPECT_EQ(tjCompress2(h2, px.data(), w, 0, h, pf, &out, &size, samp, 90, flags), 0) << tjGetErrorStr2(h2);
    // The compressed bytes are copied out before tjFree releases TurboJPEG's buffer.
    QByteArray r(reinterpret_cast<const char *>(out), static_cast<qsizetype>(size));
    tjFree(out);
    tjDestroy(h2);
    return r;
}

// ASSERT_TRUE in a void helper returns only from the helper, so the calling test carries on after
// a failed open.
void writeFile(const QString &path, const QByteArray &data) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// An unreadable or missing file reads as empty, so comparisons against the earlier contents still
// fail visibly.
QByteArray readFile(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// colorspace stays -1 and the other fields stay empty when the header cannot be read.
struct Decoded {
    int w = 0, h = 0, colorspace = -1;
    std::vector<unsigned char> rgb;
};

Decoded decode(const QByteArray &jpeg) {
    Decoded d;
    tjhandle h = tjInitDecompress();
    auto *buf = reinterpret_cast<unsigned char *>(const_cast<char *>(jpeg.constData()));
    int subsamp = 0;
    // The output is always decoded to 3-byte RGB. A header failure leaves 0x0, which fails the
    // size checks.
    if (tjDecompressHeader3(h, buf, jpeg.size(), &d.w, &d.h, &subsamp, &d.colorspace) == 0) {
        d.rgb.resize(size_t(d.w) * d.h * 3);
        tjDecompress2(h, buf, jpeg.size(), d.rgb.data(), d.w, 0, d.h, TJPF_RGB, 0);
    }
    tjDestroy(h);
    return d;
}

// First two entries (DC and the first AC in zigzag order) of the first quantisation table.
std::pair<int, int> lumaQuant(const QByteArray &jpeg) {
    // Walks marker segments from offset 2, just past SOI. Each segment is FF, a marker byte and a
    // big-endian length that counts itself, so the next segment starts at i+2+len. In DQT (0xDB),
    // byte i+4 holds precision and table id, and i+5 and i+6 are read as the first two 8-bit
    // entries.
    for (int i = 2; i + 4 < jpeg.size();) {
        if (uchar(jpeg[i]) != 0xFF)
            return {-1, -1};
        const int marker = uchar(jpeg[i + 1]);
        const int len = (uchar(jpeg[i + 2]) << 8) | uchar(jpeg[i + 3]);
        if (marker == 0xDB)
            return {uchar(jpeg[i + 5]), uchar(jpeg[i + 6])};
        i += 2 + len;
    }
    return {-1, -1};
}

// The same picture with another size written into its frame header (the data stays small).
QByteArray announceSize(QByteArray jpeg, int w, int h) {
    // Finds the baseline or progressive frame header (SOF0 or SOF2). There, byte i+4 is the sample
    // precision, i+5..6 the height and i+7..8 the width, both big-endian.
    for (int i = 2; i + 9 < jpeg.size();) {
        const int marker = uchar(jpeg[i + 1]);
        const int len = (uchar(jpeg[i + 2]) << 8) | uchar(jpeg[i + 3]);
        if (marker == 0xC0 || marker == 0xC2) {
            jpeg[i + 5] = char(h >> 8);
            jpeg[i + 6] = char(h & 0xFF);
            jpeg[i + 7] = char(w >> 8);
            jpeg[i + 8] = char(w & 0xFF);
            break;
        }
        i += 2 + len;
    }
    return jpeg;
}

// libjpeg's scaling of the standard luminance table (DC 16, first AC 11) at a quality
int expectedQuant(int base, int quality) {
    // For example, quality 75 gives scale 50, so DC is (16*50+50)/100 = 8 and the first AC is
    // (11*50+50)/100 = 6. Quality 10 gives scale 500, so the entries are 80 and 55. Quality 100
    // gives scale 0, which the clamp raises to 1.
    const int scale = quality < 50 ? 5000 / quality : 200 - quality * 2;
    return std::clamp((base * scale + 50) / 100, 1, 255);
}

} // namespace

// Four kinds times four targets, including 1x1 and an enlargement to 100x90. Every result must be
// YCbCr except the grey source, so a CMYK source comes out as colour JPEG. Each run overwrites
// out.jpg.
TEST(JResize, ExactSizeAndQualityForEveryKindOfSource) {
    QTemporaryDir dir;
    const struct {
        Kind kind;
        const char *name;
    } kinds[] = {{Kind::Colour, "colour"},
                 {Kind::Progressive, "progressive"},
                 {Kind::Gray, "gray"},
                 {Kind::Cmyk, "cmyk"}};
    const struct { int w, h, q; } sizes[] = {{30, 20, 75}, {100, 90, 10}, {1, 1, 100}, {64, 7, 50}};
    for (const auto &k : kinds) {
        const QString src = dir.filePath(QString::fromLatin1(k.name) + QStringLiteral(".jpg"));
        writeFile(src, makeJpeg(k.kind, 64, 48));
        for (const auto &s : sizes) {
            SCOPED_TRACE(std::string(k.name) + " " + std::to_string(s.w) + "x" + std::to_string(s.h));
            const QString dst = dir.filePath(QStringLiteral("out.jpg"));
            ASSERT_TRUE(JResize(src, dst, s.w, s.h, s.q));
            const QByteArray out = readFile(dst);
            const Decoded d = decode(out);
            EXPECT_EQ(d.w, s.w);
            EXPECT_EQ(d.h, s.h);
            EXPECT_EQ(d.colorspace, k.kind == Kind::Gray ? int(TJCS_GRAY) : int(TJCS_YCbCr));
            const auto q = lumaQuant(out);
            EXPECT_EQ(q.first, expectedQuant(16, s.q));
            EXPECT_EQ(q.second, expectedQuant(11, s.q));
            // Colour is sampled only at widths of at least 30, on the middle row at x=1 and x=w-2,
            // so both samples lie well inside their half. Red means high R with low B, and blue
            // the reverse.
            if (k.kind != Kind::Gray && s.w >= 30) {
                // the left edge stays red, the right edge blue
                const unsigned char *l = &d.rgb[(size_t(s.h / 2) * s.w + 1) * 3];
                const unsigned char *r = &d.rgb[(size_t(s.h / 2) * s.w + s.w - 2) * 3];
                EXPECT_GT(l[0], 200);
                EXPECT_LT(l[2], 60);
                EXPECT_LT(r[0], 60);
                EXPECT_GT(r[2], 200);
            }
        }
    }
}

// The source is read fully before the same path is written. The file listing afterwards shows that
// any intermediate file is removed.
TEST(JResize, SourceAndDestinationMayBeTheSameFile) {
    QTemporaryDir dir;
    const QString f = dir.filePath(QStringLiteral("1.jpg"));
    writeFile(f, makeJpeg(Kind::Colour, 80, 60));
    ASSERT_TRUE(JResize(f, f, 40, 30, 80));
    const Decoded d = decode(readFile(f));
    EXPECT_EQ(d.w, 40);
    EXPECT_EQ(d.h, 30);
    // no temporary file is left behind
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("1.jpg")});
}

TEST(JResize, RefusesBadInputAndLeavesTheDestinationUntouched) {
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("good.jpg"));
    writeFile(good, makeJpeg(Kind::Colour, 32, 32));
    const QString text = dir.filePath(QStringLiteral("notes.jpg"));
    writeFile(text, "this is not a picture");
    const QString truncatedHeader = dir.filePath(QStringLiteral("cut.jpg"));
    writeFile(truncatedHeader, makeJpeg(Kind::Colour, 32, 32).left(20));
    const QString empty = dir.filePath(QStringLiteral("empty.jpg"));
    writeFile(empty, QByteArray());
    const QString huge = dir.filePath(QStringLiteral("huge.jpg"));
    // The header claims 60000x60000 while the data stays 32x32, so a refusal has to come from the
    // header alone.
    writeFile(huge, announceSize(makeJpeg(Kind::Colour, 32, 32), 60000, 60000));
    const QString dst = dir.filePath(QStringLiteral("dest.jpg"));
    const QByteArray before("previous content");
    writeFile(dst, before);

    const struct {
        QString src;
        int w, h, q;
        const char *why;
    } cases[] = {
        {dir.filePath(QStringLiteral("missing.jpg")), 10, 10, 75, "missing source"},
        {text, 10, 10, 75, "not a JPEG"},
        {truncatedHeader, 10, 10, 75, "cut before the picture"},
        {empty, 10, 10, 75, "empty file"},
        {huge, 10, 10, 75, "announces more pixels than memory holds"},
        {good, 0, 10, 75, "width 0"},
        {good, 10, -1, 75, "negative height"},
        {good, 10, 10, 0, "quality 0"},
        {good, 10, 10, 101, "quality 101"},
        {good, 70000, 10, 75, "wider than a JPEG can be"},
        {good, 60000, 60000, 75, "more pixels than memory holds"},
    };
    // Every refused case must leave dest.jpg holding "previous content".
    for (const auto &c : cases) {
        EXPECT_FALSE(JResize(c.src, dst, c.w, c.h, c.q)) << c.why;
        EXPECT_EQ(readFile(dst), before) << c.why;
    }
    // a destination that cannot be written
    EXPECT_FALSE(JResize(good, dir.filePath(QStringLiteral("no/such/folder/x.jpg")), 10, 10, 75));
    // A folder as destination also fails.
    EXPECT_FALSE(JResize(good, dir.path(), 10, 10, 75));
    // Only the six files written above remain (good, notes, cut, empty, huge and dest), so failed
    // writes leave nothing behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 6);
}
