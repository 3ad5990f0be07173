// Numbers typed into the stock and opening boxes: the plain decimals an operator types, and
// nothing else, whatever the C library would make of it.
#include "accounts/opening.h"
#include "accounts/stock.h"
#include "data/errors.h"

#include <gtest/gtest.h>

#include <functional>

namespace mx::test {

TEST(TypedNumbers, StockAndOpeningBoxesTakePlainDecimalsOnly) {
    const std::pair<const char *, std::function<double(const QString &)>> boxes[] = {
        {"stock", stockBoxNumber},
        {"opening", openingNumber},
    };
    const struct {
        const char *text;
        double value;
    } good[] = {{"12", 12}, {" 3.5 ", 3.5}, {"-2", -2}, {"1,234.5", 1234.5}, {".5", 0.5}};
    const char *bad[] = {"inf", "-inf", "nan", "1e308", "1e3", "1,5", "0x10", "abc", "12abc"};
    for (const auto &[name, parse] : boxes) {
        SCOPED_TRACE(name);
        for (const auto &g : good)
            EXPECT_DOUBLE_EQ(parse(QString::fromLatin1(g.text)), g.value) << g.text;
        for (const char *b : bad)
            EXPECT_THROW(parse(QString::fromLatin1(b)), ConvertError) << b;
    }
}

} // namespace mx::test
