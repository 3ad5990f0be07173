/*
 * Tests the number helpers from data/format.h. formatFloat renders a double through a picture
 * string, parseNumberText reads typed text as a number, and roundAmount fixes stored amounts to
 * four decimals. Each test is table-driven, pairing an input with the exact result expected. The
 * last test sends figures through a test home's connection, so the balance the engine stores can
 * be checked against roundAmount.
 */
#include "data/errors.h"
#include "data/format.h"
#include "support/testhome.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>

using namespace mx;

// One formatFloat case: the picture string, the value, and the exact text expected back.
struct FormatCase {
    const char *format;
    double value;
    const char *expected;
};

TEST(FormatFloat, Cases) {
    // A "#" shows a digit only when needed, so "#.##" gives "" for 0 and ".5" for 0.5. A picture
    // with ";" picks its section by sign: -5 gives "(5.00)" and 0 gives "zero". -0.001 rounds to
    // zero and shows with no minus sign.
    const FormatCase cases[] = {
        {"0.00", 1234.5, "1234.50"},
        {"0.00", 0, "0.00"},
        {"0.00", -2.005, "-2.01"},
        {"0,.00", 1234567.891, "1,234,567.89"},
        {"0,.00", 999.999, "1,000.00"},
        {"0,.00", -1234.5, "-1,234.50"},
        {"#.##", 0, ""},
        {"#.##", 1.5, "1.5"},
        {"#.##", 12, "12"},
        {"#.##", 0.5, ".5"},
        {"#.##", 2.345, "2.35"},
        {"0.00#", 1.5, "1.50"},
        {"0.00#", 1.2345, "1.235"},
        {"0.#", 3, "3"},
        {"0.#", 3.25, "3.3"},
        {"0.#", 0, "0"},
        {"0.", 12.6, "13"},
        {"0.000", 0.1234, "0.123"},
        {"#.#####", 0.123456, ".12346"},
        {"0.00;(0.00);zero", -5, "(5.00)"},
        {"0.00;(0.00);zero", 0, "zero"},
        {"0.00", -0.001, "0.00"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(formatFloat(QString::fromLatin1(c.format), c.value).toStdString(), c.expected)
            << c.format << " " << c.value;
}

TEST(NumberText, EmptyIsZeroAndLettersRefused) {
    // Empty or blank text counts as zero rather than being refused.
    EXPECT_EQ(parseNumberText(QString()), 0);
    EXPECT_EQ(parseNumberText(QStringLiteral("  ")), 0);
    EXPECT_DOUBLE_EQ(parseNumberText(QStringLiteral("12.5")), 12.5);
    EXPECT_DOUBLE_EQ(parseNumberText(QStringLiteral("-3")), -3);
    // Text that is not one number, whether letters or a second decimal point, throws ConvertError.
    EXPECT_THROW(parseNumberText(QStringLiteral("abc")), ConvertError);
    EXPECT_THROW(parseNumberText(QStringLiteral("1.2.3")), ConvertError);
}

// The rule of stored amounts: four decimals, half away from zero, on the number as fifteen digits
// write it; a figure kept so stays as it is, and nothing is ever -0.
TEST(RoundAmount, FourDecimalsHalfAwayFromZero) {
    struct Case {
        double value, expected;
    };
    const Case cases[] = {
        {3.33 * 0.95 * 1.17 * 7, 25.9091}, // 25.909065 though its double is a hair below
        {-3.33 * 0.95 * 1.17 * 7, -25.9091},
        {7 * 9.99 * 0.67 * 1.17, 54.8181},
        {33.33 * 7.1234, 237.4229},
        {1.00005, 1.0001},
        {2.67505, 2.6751},
        {0.00004999, 0},
        {-0.00004, 0},
        {0.1 + 0.2, 0.3},
        {5600, 5600},
        {25.9091, 25.9091},
        {123456789.12345, 123456789.1235},
        {0, 0},
    };
    for (const Case &c : cases) {
        const double r = roundAmount(c.value);
        EXPECT_EQ(r, c.expected) << std::setprecision(17) << c.value << " -> " << r;
        // r == 0 alone cannot tell -0 from 0, so signbit is checked; for example -0.00004 must
        // come out as +0.
        EXPECT_FALSE(std::signbit(r) && r == 0) << c.value << " gives -0";
        // Rounding a kept figure again must leave it unchanged.
        EXPECT_EQ(roundAmount(r), r) << "a kept figure moves: " << r;
    }
}

// The balance a posting moves is kept by the engine's own round(x, 4): for any figure it is the
// figure kept by the program's rule, on either engine.
TEST(RoundAmount, AsTheEngineKeepsABalance) {
    test::TestHome home;
    Connection &c = home.dm().ADOCon;
    // The clause text comes from the connection, so the same statement runs on whichever engine
    // the test home opened.
    const QString add = QStringLiteral("update bank set %1 where id = '101'")
                            .arg(c.addedSums({{QStringLiteral("balance"), QStringLiteral(":b")}}));
    // 0.00005 and -0.00005 are exact halves at the fourth decimal, so they must go away from zero
    // to 0.0001 and -0.0001.
    const double values[] = {3.33 * 0.95 * 1.17 * 7, -25.909065, 54.818127, 237.422922, 1.00005, 2.67505,
                              0.00004999, -0.00004, 0.1 + 0.2, 12345.67895, 0.00005, -0.00005};
    for (const double v : values) {
        // Resetting to zero first makes the stored balance equal to the one added figure.
        c.exec(QStringLiteral("update bank set balance = 0 where id = '101'"));
        c.exec(add, {{QStringLiteral("b"), v}});
        const double stored = c.scalar(QStringLiteral("select balance from bank where id = '101'")).toDouble();
        EXPECT_EQ(stored, roundAmount(v)) << std::setprecision(17) << v;
    }
}
