/*
 * Checks the pure rules behind a sample record: the key, code and record number a new sample gets,
 * the company code and the barcode made from it, which codes may name a picture file, carton and
 * container arithmetic, the volume written at save, and selling prices with their decimal formats.
 * Most tests run a table of cases through one function and tag each failure with the input. Only
 * the numbering test reads a database, through a test home whose connection holds the stored keys
 * and the prefix.
 */
#include "catalogue/samplerules.h"
#include "data/errors.h"
#include "report/barcode.h"
#include "support/testhome.h"

#include <gtest/gtest.h>

using namespace mx;
using namespace mx::test;

namespace {
// Converts the UTF-8 literals of the case tables, so the Chinese inputs reach the functions as
// proper text.
QString S(const char *s) {
    return QString::fromUtf8(s);
}
} // namespace

// The key is n padded to ten digits, the record number keeps its last eight digits, and the code
// joins the trimmed prefix to its last six: for 123456789 that gives 0123456789, 23456789 and
// A456789.
TEST(SampleCodes, KeyCodeAndRecordNumberOfTheNthSample) {
    struct Case {
        qlonglong n;
        const char *prechar, *key, *code, *recordNo;
    } cases[] = {
        {1, "MX-", "0000000001", "MX-000001", "00000001"},
        {18, " MX- ", "0000000018", "MX-000018", "00000018"},
        {1234567, "", "0001234567", "234567", "01234567"}, // the code keeps the last six digits
        {123456789, "A", "0123456789", "A456789", "23456789"},
    };
    for (const Case &k : cases) {
        // Each case depends only on the number and the prefix; no stored row is read.
        const NewSampleCodes c = sampleCodesFor(k.n, S(k.prechar));
        EXPECT_EQ(c.key, S(k.key)) << k.n;
        EXPECT_EQ(c.code, S(k.code)) << k.n;
        EXPECT_EQ(c.recordNo, S(k.recordNo)) << k.n;
    }
}

// The next number is one past the highest stored product key, not the row count: with keys 9 and
// 17 it is 18, though only two rows exist. Provider keys follow the same rule with six digits and
// start at 000001 on an empty table.
TEST(SampleCodes, NextNumberFollowsTheHighestStoredKey) {
    TestHome home;
    Connection &c = home.dm().ADOCon;
    // The prefix is read from the config table, so setting it here shapes the codes below.
    c.exec(S("update config set prechar='MX-'"));
    EXPECT_EQ(newSampleCodes(c).key, S("0000000001"));
    // Asking twice on an empty table gives the first number both times, so asking reserves no key.
    EXPECT_EQ(newSampleCodes(c).code, S("MX-000001"));
    c.exec(S("insert into product (intno, gsbh) values ('0000000009', 'A'), ('0000000017', 'B')"));
    EXPECT_EQ(nextSampleNumber(c), 18);
    EXPECT_EQ(newSampleCodes(c).recordNo, S("00000018"));
    EXPECT_EQ(nextProviderKey(c), S("000001"));
    c.exec(S("insert into provider (intno, id) values ('000017', '17')"));
    EXPECT_EQ(nextProviderKey(c), S("000018"));
}

// The trimmed prefix, manufacturer number and article are joined with a hyphen between the number
// and the article, and the prefix brings its own hyphen. With no prefix and no article the result
// still ends in that hyphen, as 12- shows.
TEST(SampleCodes, CompanyCodeFromManufacturerAndArticle) {
    EXPECT_EQ(companyCodeFrom(S("MX-"), S("000012"), S("A-7")), S("MX-000012-A-7"));
    EXPECT_EQ(companyCodeFrom(S(" MX- "), S(" 12 "), S(" A7 ")), S("MX-12-A7"));
    EXPECT_EQ(companyCodeFrom(QString(), S("12"), QString()), S("12-"));
}

// The twelve digits come from the trimmed code as the case comments show and are padded with
// zeros. The check digit closes them: for 580000000000 the odd places sum to 5 and the even ones
// to 8, weighted 3 to 24, so 29 needs 1.
TEST(SampleCodes, BarcodeFollowsTheCompanyCode) {
    struct Case {
        const char *code, *barcode;
    } cases[] = {
        {"abc", "7890000000000"},
        {"", "0000000000000"},
        {"  abc  ", "7890000000000"},       // trimmed
        {"K0d", "5800000000001"},           // K=75 -> 5, 0=48 -> 8, d=100 -> 0
        {"MX-000012-A-7", "7858888905558"}, // thirteen digits: the first twelve
        {"中", "1000000000009"},            // two GBK bytes D6 D0: 214 -> 1, 208 -> 0
        {"1\t1", "9900000000004"},          // a byte below 10 gives no digit
    };
    for (const Case &k : cases)
        EXPECT_EQ(barcodeFromCode(S(k.code)), S(k.barcode)) << k.code;
    // the check digit of known EAN-13 numbers
    struct Check {
        const char *twelve;
        int digit;
    } checks[] = {{"400638133393", 1}, {"590123412345", 7}, {"000000000000", 0}, {"978020137962", 4}};
    // The digits are weighted 1 and 3 alternately from the left, and the check digit lifts the sum
    // to a multiple of ten. For 400638133393 the odd places give 20 and the even ones 23×3=69, so
    // 89 needs 1.
    for (const Check &k : checks)
        EXPECT_EQ(report::ean13CheckDigit(S(k.twelve)), k.digit) << k.twelve;
}

// A code may name a file only without slash, backslash, colon, a run of two dots, a lone dot or a
// tab. An empty code and Chinese letters pass.
TEST(SampleCodes, CodesThatCannotNameAFile) {
    struct Case {
        const char *code;
        bool safe;
    } cases[] = {{"A12", true},   {"MX-000001", true}, {"中文", true},  {"", true},
                 {"a.b", true},   {"a/b", false},      {"a\\b", false}, {"..", false},
                 {"a..b", false}, {".", false},        {"c:", false},   {"a\tb", false}};
    for (const Case &k : cases)
        EXPECT_EQ(isSafePictureName(S(k.code)), k.safe) << k.code;
}

// Pieces are the product of the two texts, written without trailing zeros, so 0.5×3 is 1.5 and
// 2.5×4 is 10. An empty factor counts as zero, but a text that is no number throws.
TEST(SamplePacking, PiecesPerCarton) {
    struct Case {
        const char *perBox, *boxes, *pieces;
    } cases[] = {
        {"12", "10", "120"}, {"2.5", "4", "10"}, {"", "10", "0"}, {"3", "", "0"}, {"0.5", "3", "1.5"}};
    for (const Case &k : cases)
        EXPECT_EQ(piecesPerCarton(S(k.perBox), S(k.boxes)), S(k.pieces)) << k.perBox << " x " << k.boxes;
    EXPECT_THROW(piecesPerCarton(S("1.2.3"), S("2")), ConvertError);
}

// A volume exists only when all three sides are nonzero numbers. 60×40×50/1000000 gives 0.120, and
// 0.12×35.32 = 4.2384 is shown as 4.238.
TEST(SamplePacking, CartonVolumeFromDimensions) {
    struct Case {
        const char *l, *w, *h;
        bool computed;
        const char *m3, *ft3;
    } cases[] = {
        {"60", "40", "50", true, "0.120", "4.238"},
        {"60", "40", "0", false, "", ""},
        {"0", "40", "50", false, "", ""},
        {"60", "40", "0.0", false, "", ""}, // a side is compared as a number: "0.0" is no dimension
        {"60", "40", "00", false, "", ""},
        {"60", "40", "0.", false, "", ""},
        {"10", "10", "10", true, "0.001", "0.035"},
        {"100", "100", "100", true, "1.000", "35.320"},
    };
    for (const Case &k : cases) {
        const auto v = cartonVolumeBoxes(S(k.l), S(k.w), S(k.h));
        // ASSERT rather than EXPECT, so an absent volume is never dereferenced below.
        ASSERT_EQ(v.has_value(), k.computed) << k.l << k.w << k.h;
        if (v) {
            EXPECT_EQ(v->cubicMetres, S(k.m3));
            EXPECT_EQ(v->cubicFeet, S(k.ft3));
        }
    }
    // Three decimals unless a count is given. The reverse conversion divides by the same factor,
    // so 17.66 cubic feet gives 0.500.
    EXPECT_EQ(cubicFeetFromVolume(0.5), S("17.660"));
    EXPECT_EQ(volumeFromCubicFeet(17.66), S("0.500"));
    EXPECT_EQ(cubicFeetFromVolume(0.12, 4), S("4.2384"));
}

// Each load is a fixed figure over the carton volume times the pieces, rounded to whole pieces:
// 28/0.12×24 = 5600 and 28/0.33×10 = 848.48 → 848. A zero volume gives four empty texts instead of
// a division.
TEST(SamplePacking, ContainerLoads) {
    struct Case {
        double volume, pieces;
        QStringList loads;
    } cases[] = {
        {0.12, 24, {S("5600"), S("11200"), S("13600"), S("15000")}},
        {0, 24, {QString(), QString(), QString(), QString()}},
        {0.5, 7, {S("392"), S("784"), S("952"), S("1050")}},
        {0.33, 10, {S("848"), S("1697"), S("2061"), S("2273")}}, // rounded to whole pieces
    };
    for (const Case &k : cases)
        EXPECT_EQ(containerLoads(k.volume, k.pieces), k.loads) << k.volume;
}

// Three nonzero sides decide the stored volume, unrounded, so 33×21×17/1000000 stays 0.011781.
// Otherwise the box value is stored as typed.
TEST(SamplePacking, VolumeStoredAtSave) {
    struct Case {
        const char *l, *w, *h, *box;
        double stored;
    } cases[] = {
        {"60", "40", "50", "0.5", 0.12}, // full dimensions win over the box
        {"0", "0", "0", "0.5", 0.5},
        {"60", "40", "0", "0.25", 0.25},
        {"33", "21", "17", "0", 33.0 * 21 * 17 / 1000000}, // not rounded
        {"60", "40", "0.0", "0.7", 0.7}, // the box shown is what is stored, however the zero is typed
        {"60", "00", "50", "0.7", 0.7},
    };
    for (const Case &k : cases)
        EXPECT_DOUBLE_EQ(volumeAtSave(S(k.l), S(k.w), S(k.h), S(k.box)), k.stored) << k.l << k.w << k.h;
}

// A stored volume shown rounded is kept while its box still shows it so, and a side is 0.
TEST(SamplePacking, VolumeShownRoundedIsKeptAtSave) {
    struct Case {
        const char *l, *box, *shownText;
        double stored, saved;
    } cases[] = {
        {"0", "0.046", "0.046", 0.0455, 0.0455}, // three volume decimals, unchanged
        {"0", "0.13", "0.13", 0.125, 0.125},     // two
        {"0", "0.05", "0.046", 0.0455, 0.05},    // typed anew: stored as typed
        {"60", "0.046", "0.046", 0.0455, 0.12},  // the dimensions decide
    };
    for (const Case &k : cases) {
        // Width 40 and height 50 are fixed, so the length alone decides whether the dimensions
        // apply. With 60 they give 0.12 and the shown value is ignored.
        const ShownNumber shown{S(k.shownText), k.stored};
        EXPECT_DOUBLE_EQ(volumeAtSave(S(k.l), S("40"), S("50"), S(k.box), &shown), k.saved) << k.l << " " << k.box;
    }
}

// The price is the factory price raised by the mark-up percent, with two decimals: 3.333×1.08 =
// 3.59964 → 3.60 and 2.5×1.6 = 4.00. The mark-up list has twenty entries, from 1 to 60.
TEST(SamplePrices, SellingPriceFromFactoryPriceAndMarkUp) {
    struct Case {
        double factory, markUp;
        const char *price;
    } cases[] = {{5, 10, "5.50"},    {10, 1.0, "10.10"}, {0, 8, "0.00"},
                 {3.333, 8, "3.60"}, {1.25, 0, "1.25"},  {2.5, 60, "4.00"}};
    for (const Case &k : cases)
        EXPECT_EQ(sellingPrice(k.factory, k.markUp), S(k.price)) << k.factory << " " << k.markUp;
    EXPECT_EQ(markUpItems().size(), 20);
    EXPECT_EQ(markUpItems().first(), S("1"));
    EXPECT_EQ(markUpItems().last(), S("60"));
}

// The price decimals are the digits after the point. The plain decimals add one when a comma
// precedes the point. An empty format or one ending in its point gives zero.
TEST(SamplePrices, DecimalsOfTheStoredFormats) {
    struct Case {
        const char *format;
        int price, plain;
    } cases[] = {{"0.00", 2, 2}, {"0,.00", 2, 3}, {"0.000", 3, 3},
                 {"0.", 0, 0},   {"", 0, 0},      {"0,.0000", 4, 5}};
    for (const Case &k : cases) {
        EXPECT_EQ(priceDecimals(S(k.format)), k.price) << k.format;
        EXPECT_EQ(plainDecimals(S(k.format)), k.plain) << k.format;
    }
}

// Rounding to ten significant digits first removes binary noise, such as 1.005 stored just below
// itself. The half step then rounds away from zero: 1.005 → 1.01 and -1.5 → -2.
TEST(SamplePrices, FixedTextsRoundTenSignificantDigitsFirst) {
    struct Case {
        double v;
        int decimals;
        const char *text;
    } cases[] = {{8, 3, "8.000"}, {0.1 + 0.2, 2, "0.30"},     {1.005, 2, "1.01"},  {2.675, 2, "2.68"},
                 {-1.5, 0, "-2"}, {12345.6789, 1, "12345.7"}, {0.0005, 3, "0.001"}};
    for (const Case &k : cases)
        EXPECT_EQ(fixedNumber(k.v, k.decimals), S(k.text)) << k.v;
}
