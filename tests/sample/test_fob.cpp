/*
 * Checks the price calculation from the catalogue's fob code against worked numbers, and its
 * refusals of zero inputs. It also checks the container label-to-volume table and the
 * currency-rate lookup by name in the hbzl table.
 */
#include "catalogue/fob.h"
#include "data/errors.h"
#include "support/testhome.h"

#include <gtest/gtest.h>

using namespace mx;
using namespace mx::test;

namespace {
QString S(const char *s) {
    return QString::fromUtf8(s);
}
// Every input is fixed except container volume and rate, so each worked case differs only in those
// two.
FobInputs sample(double containerVolume, double rate) {
    FobInputs in;
    in.factoryPrice = 10;
    in.piecesPerCarton = 24;
    in.cartonVolume = 0.12;
    in.containerVolume = containerVolume;
    in.containerCost = 600;
    in.margin = 8;
    in.rate = rate;
    return in;
}
} // namespace

TEST(Fob, WorkedExamples) {
    struct Case {
        double container, rate;
        const char *price;
    } cases[] = {
        {56, 1, "10.858"}, {56, 6.8, "1.597"}, {28, 1, "10.916"}, {68, 1, "10.848"}, {75, 1, "10.843"},
    };
    // Traced for 56 and rate 1: 24 x 56 / 0.12 = 11200 pieces a container, 600 / 11200 ≈ 0.0536
    // added to 10, times 1.08 gives 10.858; dividing by 6.8 gives 1.597.
    for (const Case &k : cases)
        EXPECT_EQ(fobPrice(sample(k.container, k.rate)), S(k.price)) << k.container << " " << k.rate;

    // the one formula: (price + cost / (pieces x container / carton)) x (100 + margin) / 100 / rate
    FobInputs in;
    in.factoryPrice = 2.35;
    in.piecesPerCarton = 48;
    in.cartonVolume = 0.085;
    in.containerVolume = 56;
    in.containerCost = 1200;
    in.margin = 5;
    in.rate = 1;
    // 48 x 56 / 0.085 ≈ 31624 pieces, so 1200 adds about 0.038; 2.388 x 1.05 ≈ 2.507, given as
    // text with three decimals.
    EXPECT_EQ(fobPrice(in), S("2.507"));
}

TEST(Fob, ZeroVolumeOrRateIsRefused) {
    for (auto [volume, rate] : {std::pair{0.0, 1.0}, std::pair{0.12, 0.0}, std::pair{0.0, 0.0}}) {
        FobInputs in = sample(56, rate);
        in.cartonVolume = volume;
        try {
            fobPrice(in);
            ADD_FAILURE() << volume << " " << rate;
        } catch (const Refusal &r) {
            EXPECT_EQ(QString::fromUtf8(r.what()), FobMsg::ZeroVolumeOrRate);
        }
    }
    FobInputs none = sample(56, 1);
    none.piecesPerCarton = 0;
    // Zero pieces per carton is not refused with the message; it throws ZeroDivide instead.
    EXPECT_THROW(fobPrice(none), ZeroDivide);
}

TEST(Fob, ContainerLabelsAndVolumesAgree) {
    // the window starts on the 40-foot container, whose load the calculation starts with
    EXPECT_EQ(kStartContainer, S("40\"柜"));
    EXPECT_EQ(containerVolume(kStartContainer), std::optional<double>(56));
    struct Case {
        const char *text;
        std::optional<double> volume;
    } cases[] = {{"20\"柜", 28}, {"40\"柜", 56},           {"40\"HQ", 68},
                 {"45\"柜", 75}, {"50\"柜", std::nullopt}, {"", std::nullopt}};
    for (const Case &k : cases)
        EXPECT_EQ(containerVolume(S(k.text)), k.volume) << k.text;
    ASSERT_EQ(containerTypes().size(), 4);
    EXPECT_EQ(containerTypes().first().name, S("20\"柜"));
}

TEST(Fob, CurrencyRateByName) {
    TestHome home;
    Connection &c = home.dm().ADOCon;
    c.exec(S("insert into hbzl (intno, name, hbhl) values ('1', 'USD', 6.8), ('2', 'RMB', 1)"));
    EXPECT_EQ(fobCurrencyRate(c, S("USD")), std::optional<QString>(S("6.80")));
    // The name is matched after trimming, and the rate comes back as text with two decimals.
    EXPECT_EQ(fobCurrencyRate(c, S(" RMB ")), std::optional<QString>(S("1.00")));
    EXPECT_EQ(fobCurrencyRate(c, S("EUR")), std::nullopt);
}
