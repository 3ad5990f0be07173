#include "data/errors.h"
#include "export/ui/quotepricing.h"

#include <gtest/gtest.h>
#include <iterator>

using namespace mx;

namespace {
QuotePricingInput design(const char *P, const char *Q, const char *V, const char *R) {
    QuotePricingInput in;
    in.P = QString::fromLatin1(P);
    in.Q = QString::fromLatin1(Q);
    in.V = QString::fromLatin1(V);
    in.R = QString::fromLatin1(R);
    in.T = QStringLiteral("56");
    in.freight = QStringLiteral("300");
    in.customs = QStringLiteral("300");
    in.insurance = QStringLiteral("250");
    in.other = QStringLiteral("500");
    in.M = QStringLiteral("8");
    in.K = QStringLiteral("1");
    return in;
}
} // namespace

// The worked example with the design values: every shown figure.
TEST(QuotePricing, WorkedExample) {
    const QuotePricingResult r = computeQuotePricing(design("10", "24", "0.1", "7.60"));
    ASSERT_FALSE(r.refused);
    const struct {
        const char *name;
        QString got;
        const char *expected;
    } rows[] = {{"C", r.C, "1350.000"},
                {"N", r.N, "560.0"},
                {"每柜成本价", r.containerCostR, "135750.000"},
                {"每箱成本价", r.cartonCostR, "242.411"},
                {"每个费用", r.feeR, "0.1004"},
                {"成本价", r.costR, "10.100"},
                {"订货报价", r.priceR, "10.908"},
                {"每柜订货价", r.containerPriceR, "146610.000"},
                {"每柜成本价 外币", r.containerCostW, "17861.842"},
                {"每箱成本价 外币", r.cartonCostW, "31.896"},
                {"每个费用 外币", r.feeW, "0.0132"},
                {"成本价 外币", r.costW, "1.329"},
                {"订货报价 外币", r.priceW, "1.435"},
                {"每柜订货价 外币", r.containerPriceW, "19290.789"},
                {"总成本价", r.totalCostR, "10.209"},
                {"总成本价 外币", r.totalCostW, "1.343"},
                {"毛利", r.marginR, "0.699"},
                {"毛利 外币", r.marginW, "0.092"},
                {"毛利率", r.marginRate, "6.847"}};
    for (const auto &row : rows)
        EXPECT_EQ(row.got.toStdString(), std::string(row.expected)) << row.name;
}

// Each zero divisor is refused with the page's message; nothing infinite is ever shown.
TEST(QuotePricing, ZeroDivisorsRefused) {
    const struct {
        const char *P, *Q, *V, *R, *T;
    } cases[] = {
        {"10", "0", "0.1", "7.6", "56"}, // no packing
        {"10", "24", "0", "7.6", "56"},  // no volume
        {"10", "24", "0.1", "0", "56"},  // no rate
        {"10", "24", "0.1", "7.6", "0"}, // a container that holds no carton
        {"10", "24", "100", "7.6", "1"}, // N rounds to 0.0
    };
    for (int i = 0; i < int(std::size(cases)); ++i) {
        QuotePricingInput in = design(cases[i].P, cases[i].Q, cases[i].V, cases[i].R);
        in.T = QString::fromLatin1(cases[i].T);
        const QuotePricingResult r = computeQuotePricing(in);
        EXPECT_TRUE(r.refused) << i;
        EXPECT_EQ(r.message, kPricingZero) << i;
    }
    // a zero factory price and no costs: a total cost of 0 is refused, not divided by
    QuotePricingInput in = design("0", "24", "0.1", "7.6");
    in.freight = in.customs = in.insurance = in.other = QStringLiteral("0");
    const QuotePricingResult r = computeQuotePricing(in);
    EXPECT_TRUE(r.refused);
    EXPECT_EQ(r.message, kPricingZero);
}

// With a rate of 1 the foreign column equals the RMB column.
TEST(QuotePricing, RateOneMakesColumnsEqual) {
    const QuotePricingResult r = computeQuotePricing(design("10", "24", "0.1", "1"));
    ASSERT_FALSE(r.refused);
    EXPECT_EQ(r.feeR, r.feeW);
    EXPECT_EQ(r.costR, r.costW);
    EXPECT_EQ(r.priceR, r.priceW);
    EXPECT_EQ(r.cartonCostR, r.cartonCostW);
    EXPECT_EQ(r.containerCostR, r.containerCostW);
    EXPECT_EQ(r.containerPriceR, r.containerPriceW);
    EXPECT_EQ(r.totalCostR, r.totalCostW);
    EXPECT_EQ(r.marginR, r.marginW);
}

// Only plain finite decimals are numbers: an "inf" price or a "1e308" volume never reaches a figure.
TEST(QuotePricing, NumbersThatAreNoPlainDecimalsRefused) {
    for (const char *bad : {"inf", "nan", "1e308", "1,5", "abc"}) {
        EXPECT_THROW(computeQuotePricing(design(bad, "24", "0.1", "7.60")), ConvertError) << bad;
        EXPECT_THROW(computeQuotePricing(design("10", "24", bad, "7.60")), ConvertError) << bad;
    }
}
