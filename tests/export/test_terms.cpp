/*
 * Tests how the shipping terms of an export document are read, saved and read back through
 * readShippingTerms and saveShippingTerms, and how dateBox turns typed date text into an optional
 * date. Each fixture test makes a header with header(), reads its current terms, changes some
 * fields, saves, then reads the terms again or checks the stored columns with text() and val(). A
 * date that is present but invalid must make the save throw and leave the rows as snapshot() saw
 * them, while a date left empty saves as NULL. currencyRate is checked for matching an hbzl name
 * with the blanks around it ignored.
 */
#include "shell/session.h"
#include "fixture.h"

#include "data/errors.h"
#include "export/shippingterms.h"

using namespace mx;
using namespace mx::test;

namespace {

using ExportTerms = ExportFixture;

TEST_F(ExportTerms, SavedTermsReadBack) {
    const QString no = header(ExportKind::Shipping, "2601000001");
    ShippingTermsValues t = readShippingTerms(c, no);
    t.paymeans = "OTHER"; // the widest settlement value fits
    t.trademeans = "C&F";
    t.hph = "INV-7";
    t.yjl = 5;
    t.preamount = 100.25;
    t.bsh = 3.5;
    t.remark = "r";
    t.billdate = QDate(2026, 3, 4);
    t.outdate = QDate(2026, 4, 5);
    t.inviddate = QDateTime(QDate(2026, 5, 6), QTime(7, 8, 9));
    saveShippingTerms(c, no, t);
    const ShippingTermsValues back = readShippingTerms(c, no);
    EXPECT_EQ(back.paymeans, QStringLiteral("OTHER"));
    EXPECT_EQ(back.trademeans, QStringLiteral("C&F"));
    EXPECT_EQ(back.hph, QStringLiteral("INV-7"));
    EXPECT_DOUBLE_EQ(back.preamount, 100.25);
    // The test never sets hbhl or hbzl, so these come from the terms read at the start and must
    // survive the save unchanged.
    EXPECT_DOUBLE_EQ(back.hbhl, 6.5);
    EXPECT_EQ(back.hbzl, QStringLiteral("USD"));
    EXPECT_EQ(back.billdate, QDate(2026, 3, 4));
    EXPECT_EQ(back.outdate, QDate(2026, 4, 5));
    EXPECT_EQ(back.inviddate, QDateTime(QDate(2026, 5, 6), QTime(7, 8, 9)));
}

// February 30 does not exist, so dateBox gives a date that is present but invalid; the save must
// throw ConvertError instead of storing part of the terms, and snapshot() must read the same
// afterwards.
TEST_F(ExportTerms, DateThatIsNoDateSavesNothing) {
    const QString no = header(ExportKind::Shipping, "2601000001");
    ShippingTermsValues t = readShippingTerms(c, no);
    t.hph = "INV-7";
    t.billdate = QDate(2026, 3, 4);
    t.inviddate = QDateTime(QDate(2026, 5, 6), QTime());
    t.outdate = dateBox("2026-02-30");
    const QStringList before = snapshot();
    EXPECT_THROW(saveShippingTerms(c, no, t), ConvertError);
    EXPECT_EQ(snapshot(), before);
}

// A document made by 转抄出货 or 新开单 has no delivery or validity date: its terms save with
// the empty dates left empty.
struct EmptyDatesCase {
    // Becomes the suffix of the generated test name, so it must be a valid identifier.
    const char *name;
    // Whether the case fills outdate or inviddate before saving; a case with both filled is not
    // among the instantiated ones.
    bool outdate, inviddate;
};

class ExportTermsEmptyDates : public ExportFixture, public ::testing::WithParamInterface<EmptyDatesCase> {};

// The new header starts with neither date and with billdate 2026-01-02, which every case expects
// to survive the save untouched.
TEST_P(ExportTermsEmptyDates, SaveWithDatesLeftEmpty) {
    const EmptyDatesCase &t = GetParam();
    const QString no = header(ExportKind::Shipping, "2601000001");
    ShippingTermsValues v = readShippingTerms(c, no);
    EXPECT_FALSE(v.outdate.has_value());
    EXPECT_FALSE(v.inviddate.has_value());
    EXPECT_EQ(v.billdate, std::optional<QDate>(QDate(2026, 1, 2)));
    v.hph = "INV-9";
    if (t.outdate)
        v.outdate = dateBox("2026-04-05");
    if (t.inviddate)
        v.inviddate = QDateTime(QDate(2026, 5, 6), QTime(7, 8, 9));
    saveShippingTerms(c, no, v);
    EXPECT_EQ(text("outwlist", "hph", no), QStringLiteral("INV-9"));
    const ShippingTermsValues back = readShippingTerms(c, no);
    EXPECT_EQ(back.hph, QStringLiteral("INV-9"));
    EXPECT_EQ(back.outdate, t.outdate ? std::optional<QDate>(QDate(2026, 4, 5)) : std::nullopt);
    EXPECT_EQ(back.inviddate.has_value(), t.inviddate);
    // isNull on the raw column: a date left empty must be stored as SQL NULL, not as some
    // placeholder date.
    EXPECT_EQ(val("outwlist", "outdate", no).isNull(), !t.outdate);
    EXPECT_EQ(val("outwlist", "inviddate", no).isNull(), !t.inviddate);
    EXPECT_EQ(back.billdate, std::optional<QDate>(QDate(2026, 1, 2)));
}

INSTANTIATE_TEST_SUITE_P(Cases, ExportTermsEmptyDates,
                         ::testing::Values(EmptyDatesCase{"BothEmpty", false, false},
                                           EmptyDatesCase{"NoDeliveryDate", false, true},
                                           EmptyDatesCase{"NoValidityDate", true, false}),
                         [](const ::testing::TestParamInfo<EmptyDatesCase> &i) {
                             return std::string(i.param.name);
                         });

// The three outcomes saveShippingTerms depends on: nullopt for nothing typed, a valid date, and a
// present but invalid date for text that is no date, which is what makes a save throw.
TEST(ExportDateBox, EmptyStaysEmptyAndNoDateIsInvalid) {
    EXPECT_EQ(dateBox(""), std::nullopt);
    EXPECT_EQ(dateBox("    -  -  "), std::nullopt); // the untouched mask
    EXPECT_EQ(dateBox("2026-04-05"), std::optional<QDate>(QDate(2026, 4, 5)));
    const std::optional<QDate> bad = dateBox("abc");
    ASSERT_TRUE(bad.has_value());
    EXPECT_FALSE(bad->isValid());
}

// An order with one default line is copied into a new shipping document; its number comes back
// from copyOrderToShipping, and that document's terms must save like a hand-made one.
TEST_F(ExportTerms, TermsOfACopiedOrderSave) {
    const QString order = header(ExportKind::Order, "2601020001");
    line(ExportKind::Order, order, ExLine{});
    const QString no = copyOrderToShipping(c, order, boxes(), QDate::currentDate(), kAdministratorNo);
    ShippingTermsValues v = readShippingTerms(c, no);
    v.hph = "INV-1";
    saveShippingTerms(c, no, v);
    EXPECT_EQ(text("outwlist", "hph", no), QStringLiteral("INV-1"));
}

// The name is compared without the blanks around it; anything else must match.
TEST_F(ExportTerms, CurrencyNameTrimmed) {
    c.exec("insert into hbzl (intno, name, hbhl) values ('1', 'EUR', 7.75)");
    EXPECT_EQ(currencyRate(c, "EUR"), std::optional<double>(7.75));
    // Blanks before or after the name are ignored, but a prefix such as EU matches nothing, and an
    // unknown name gives nullopt rather than zero.
    EXPECT_EQ(currencyRate(c, "EUR "), std::optional<double>(7.75));
    EXPECT_EQ(currencyRate(c, " EUR"), std::optional<double>(7.75));
    EXPECT_EQ(currencyRate(c, "EU"), std::nullopt);
    EXPECT_EQ(currencyRate(c, "GBP"), std::nullopt);
}

} // namespace
