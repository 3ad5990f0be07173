#include "data/errors.h"
#include "data/format.h"

#include <gtest/gtest.h>

using namespace mx;

struct FormatCase {
    const char *format;
    double value;
    const char *expected;
};

TEST(FormatFloat, Cases) {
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
    EXPECT_EQ(parseNumberText(QString()), 0);
    EXPECT_EQ(parseNumberText(QStringLiteral("  ")), 0);
    EXPECT_DOUBLE_EQ(parseNumberText(QStringLiteral("12.5")), 12.5);
    EXPECT_DOUBLE_EQ(parseNumberText(QStringLiteral("-3")), -3);
    EXPECT_THROW(parseNumberText(QStringLiteral("abc")), ConvertError);
    EXPECT_THROW(parseNumberText(QStringLiteral("1.2.3")), ConvertError);
}
