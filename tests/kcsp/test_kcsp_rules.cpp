/*
 * Checks the catalogue rules with no window open, against the data of a fresh TestHome per test.
 * The find and search builders turn typed choices into SQL conditions with named parameters, and
 * openCatalogueList applies them to the Aqkcsp dataset, whose rows are then read back as article
 * numbers. Further tests cover the columns a picker copies for each caller code, the checks made
 * before a picked line is written, the deletion of a sample together with its customer copies, the
 * hidden factory price flag and an operator's rights. Most tests seed two makers and six samples
 * first.
 */
#include "catalogue/catalogueactions.h"
#include "catalogue/cataloguelist.h"
#include "catalogue/samplesearch.h"
#include "data/dataset.h"
#include "data/dm.h"
#include "kit/ui/pickerline.h"
#include "shell/dateformat.h"
#include "shell/protocols.h"
#include "support/testhome.h"

#include <gtest/gtest.h>

using namespace mx;
using namespace mx::test;

namespace {

QString S(const char *s) {
    return QString::fromUtf8(s);
}

// Values are bound as named parameters, so a quote in a name is never spliced into the statement.
void addProvider(Connection &c, const char *intno, const char *id, const char *name, const char *tel = "") {
    c.exec(S("insert into provider (intno, id, name, tel) values (:a, :b, :c, :d)"),
           {{"a", S(intno)}, {"b", S(id)}, {"c", S(name)}, {"d", S(tel)}});
}

// The product name is 品 followed by the article number, dj is twice dj_j and sl_s is 12. An
// invalid spdate is stored as a null datetime.
void addSample(Connection &c, const char *intno, const char *gsbh, const char *sphh, const char *pv,
               const QDateTime &spdate = {}, double djj = 0, const char *splb = "") {
    c.exec(S("insert into product (intno, gsbh, sphh, spmc, pvintno, spdate, dj_j, dj, sl_s, splb, szbj) "
             "values (:a, :b, :c, :d, :e, :f, :g, :h, :i, :j, :k)"),
           {{"a", S(intno)},
            {"b", S(gsbh)},
            {"c", S(sphh)},
            {"d", S("品") + S(sphh)},
            {"e", S(pv)},
            {"f", spdate.isValid() ? QVariant(spdate) : QVariant(QMetaType(QMetaType::QDateTime))},
            {"g", djj},
            {"h", djj * 2},
            {"i", 12.0},
            {"j", S(splb)},
            {"k", false}});
}

// Article numbers around "12", two makers, dates and factory prices.
void seed(Connection &c) {
    // The phone numbers are searched by 电话1: "77" matches only 7702, which gives the F02 samples.
    addProvider(c, "000001", "F01", "一厂", "8801");
    addProvider(c, "000002", "F02", "二厂", "7702");
    addSample(c, "0000000001", "G01", "A12", "000001", QDateTime(QDate(2024, 3, 1), QTime(0, 0)), 5, "杯");
    // The time 9:30 on the same day as A12 lets the same-day date range show that its upper end is
    // midnight.
    addSample(c, "0000000002", "G02", "120", "000001", QDateTime(QDate(2024, 3, 1), QTime(9, 30)), 10, "杯");
    addSample(c, "0000000003", "G03", "312B", "000002", QDateTime(QDate(2024, 4, 1), QTime(0, 0)), 15, "盘");
    addSample(c, "0000000004", "G04", "12", "000002", QDateTime(QDate(2024, 5, 1), QTime(0, 0)), 20, "盘");
    addSample(c, "0000000005", "G05", "X9", "000001", QDateTime(QDate(2024, 6, 1), QTime(0, 0)), 25, "杯");
    // no manufacturer row: never found
    addSample(c, "0000000006", "G06", "12", "000099", QDateTime(QDate(2024, 5, 1), QTime(0, 0)), 20, "盘");
}

// Reads one column of every record, in the dataset's order.
QStringList listed(Dataset &ds, const char *field = "sphh") {
    QStringList out;
    for (int r = 0; r < ds.recordCount(); ++r)
        out << ds.value(r, ds.fieldIndex(S(field))).toString();
    return out;
}

// Every TEST_F gets its own TestHome, so seeded rows never carry from one test to another.
class Kcsp : public ::testing::Test {
protected:
    TestHome home;
};

} // namespace

TEST_F(Kcsp, CatalogueFindByOneField) {
    Tfrdm &dm = home.dm();
    seed(dm.ADOCon);
    // The expected article numbers are in company-code order, G01 to G05. G06 is never listed
    // because its maker 000099 has no provider row. Blanks around " 12 " are ignored, so it lists
    // the same as "12". A login date of 2024-04-01 lists G03, G04 and G05, the samples from that
    // date on.
    const struct {
        const char *choice, *text, *category;
        CatalogueFind::Outcome outcome;
        QStringList sphh; // listed, by company code
    } cases[] = {
        {"货号", "12", "", CatalogueFind::Run, {S("A12"), S("120"), S("312B"), S("12")}},
        {"货号", " 12 ", "", CatalogueFind::Run, {S("A12"), S("120"), S("312B"), S("12")}},
        {"货号", "", "", CatalogueFind::Run, {S("A12"), S("120"), S("312B"), S("12"), S("X9")}},
        {"类别", "", "", CatalogueFind::Run, {S("A12"), S("120"), S("312B"), S("12"), S("X9")}},
        {"类别", "", "盘", CatalogueFind::Run, {S("312B"), S("12")}},
        {"厂号", "F01", "", CatalogueFind::Run, {S("A12"), S("120"), S("X9")}},
        {"厂名", "二", "", CatalogueFind::Run, {S("312B"), S("12")}},
        {"电话1", "77", "", CatalogueFind::Run, {S("312B"), S("12")}},
        {"公司编号", "G0", "", CatalogueFind::Run, {S("A12"), S("120"), S("312B"), S("12"), S("X9")}},
        {"登录日期", "2024-04-01", "", CatalogueFind::Run, {S("312B"), S("12"), S("X9")}},
        {"登录日期", "2009-13-01", "", CatalogueFind::BadDate, {}},
        // a typed quote is only a character to look for
        {"品名", "'; delete from product; --", "", CatalogueFind::Run, {}},
        {"不是选项", "12", "", CatalogueFind::Keep, {}},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(std::string(k.choice) + " / " + k.text);
        // Each case starts from a list narrowed to G05, so every case begins in the same state.
        openCatalogueList(*dm.Aqkcsp, {QStringLiteral("and (gsbh=:p9)")}, {{"p9", S("G05")}});
        const CatalogueFind f = catalogueFind(S(k.choice), S(k.text), S(k.category));
        ASSERT_EQ(f.outcome, k.outcome);
        if (f.outcome == CatalogueFind::BadDate) {
            EXPECT_EQ(f.message, S("2009-13-01是无效日期!"));
            continue;
        }
        if (f.outcome == CatalogueFind::Keep)
            continue;
        openCatalogueList(*dm.Aqkcsp, f.conditions, f.params);
        EXPECT_EQ(listed(*dm.Aqkcsp), k.sphh);
    }
    // The quoted text was only searched for, so all six products remain.
    EXPECT_EQ(dm.ADOCon.scalar(S("select count(*) from product")).toInt(), 6);
}

// a group click lists the group and its subgroups, on either engine
TEST_F(Kcsp, GroupFindTakesTheSubgroups) {
    Tfrdm &dm = home.dm();
    seed(dm.ADOCon);
    Connection &c = dm.ADOCon;
    const struct {
        const char *key, *orderid;
    } filed[] = {{"0000000001", "000001000002"},
                 {"0000000002", "000001000002000003"},
                 {"0000000003", "000001000004"},
                 {"0000000004", "000001"},
                 {"0000000005", "000001000002"}};
    for (const auto &f : filed)
        c.exec(S("update product set orderid=:o where intno=:k"), {{"o", S(f.orderid)}, {"k", S(f.key)}});
    const struct {
        const char *path;
        QStringList sphh;
    } cases[] = {
        {"000001000002", {S("A12"), S("120"), S("X9")}},
        {"000001000002000003", {S("120")}},
        {"000001000004", {S("312B")}},
        {"000001", {S("A12"), S("120"), S("312B"), S("12"), S("X9")}},
        {"000001000009", {}},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.path);
        const CatalogueFind f = catalogueGroupFind(S(k.path));
        ASSERT_EQ(f.outcome, CatalogueFind::Run);
        openCatalogueList(*dm.Aqkcsp, f.conditions, f.params);
        EXPECT_EQ(listed(*dm.Aqkcsp), k.sphh);
    }
}

TEST_F(Kcsp, MultiFieldSearchCases) {
    Tfrdm &dm = home.dm();
    seed(dm.ADOCon);
    // Makes a ticked search row with number n and the given text.
    auto row = [](int n, const char *text) {
        SearchRow r;
        r.checked = true;
        r.text = S(text);
        return std::make_pair(n, r);
    };
    // Rows 13 and 14 bound the factory price at both ends: from 10 to 15 lists G02 at 10 and G03
    // at 15. Rows 11 and 12 bound the login date. A blank ticked row matches nothing when exact
    // and everything when not.
    const struct {
        const char *name;
        bool exact;
        std::vector<std::pair<int, SearchRow>> rows;
        SearchBuild::Outcome outcome;
        QStringList sphh;
    } cases[] = {
        {"nothing ticked", false, {}, SearchBuild::Run, {S("A12"), S("120"), S("312B"), S("12"), S("X9")}},
        {"like 12", false, {row(2, "12")}, SearchBuild::Run, {S("A12"), S("120"), S("312B"), S("12")}},
        {"exact 12", true, {row(2, "12")}, SearchBuild::Run, {S("12")}},
        {"exact blank edit", true, {row(2, "")}, SearchBuild::Run, {}},
        {"like blank edit",
         false,
         {row(2, "")},
         SearchBuild::Run,
         {S("A12"), S("120"), S("312B"), S("12"), S("X9")}},
        {"maker and price from",
         false,
         {row(4, "F0"), row(13, "10")},
         SearchBuild::Run,
         {S("120"), S("312B"), S("12"), S("X9")}},
        {"price range", false, {row(13, "10"), row(14, "15")}, SearchBuild::Run, {S("120"), S("312B")}},
        {"same day both ends: midnight only",
         false,
         {row(11, "2024-03-01"), row(12, "2024-03-01")},
         SearchBuild::Run,
         {S("A12")}},
        {"bad date", false, {row(2, "12"), row(12, "2024-02-30")}, SearchBuild::BadDate, {}},
        {"bad price", false, {row(13, "十")}, SearchBuild::BadPrice, {}},
        {"empty price", false, {row(14, "")}, SearchBuild::BadPrice, {}},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.name);
        // Starting from a list of only X9 shows that a refused search leaves the list untouched.
        openCatalogueList(*dm.Aqkcsp, {QStringLiteral("and (gsbh=:p9)")}, {{"p9", S("G05")}});
        SearchInput in;
        in.exact = k.exact;
        for (const auto &r : k.rows)
            in.row(r.first) = r.second;
        const SearchBuild b = buildCatalogueSearch(in);
        ASSERT_EQ(b.outcome, k.outcome);
        if (b.outcome != SearchBuild::Run) {
            // refused before the list is touched
            EXPECT_TRUE(b.conditions.isEmpty());
            EXPECT_EQ(listed(*dm.Aqkcsp), QStringList{S("X9")});
            if (b.outcome == SearchBuild::BadDate)
                EXPECT_EQ(b.message, S("2024-02-30是无效日期!"));
            continue;
        }
        // Typed text reaches the query only as a parameter, never as part of the SQL.
        EXPECT_FALSE(b.sql.contains(S("F0")));
        openCatalogueList(*dm.Aqkcsp, b.conditions, b.params);
        EXPECT_EQ(listed(*dm.Aqkcsp), k.sphh);
    }
}

TEST_F(Kcsp, OwnerSearchKeepsToTheOwner) {
    Tfrdm &dm = home.dm();
    seed(dm.ADOCon);
    SearchInput in;
    in.row(2) = {true, S("12")};
    // The owner search keeps to the given maker: article numbers like "12" from maker 000002 are
    // 12 and 312B.
    SearchBuild b = buildOwnerSearch(in, SampleOwner::Manufacturer, S("000002"));
    ASSERT_EQ(b.outcome, SearchBuild::Run);
    Dataset &ds = *dm.AQproduct;
    ds.close();
    ds.clearParams();
    ds.setSql(b.sql);
    for (auto it = b.params.cbegin(); it != b.params.cend(); ++it)
        ds.setParam(it.key(), it.value());
    ds.open();
    // by article number
    EXPECT_EQ(listed(ds), (QStringList{S("12"), S("312B")}));
    in.row(4) = {true, S("盘")};
    in.exact = true;
    b = buildOwnerSearch(in, SampleOwner::Customer, S("000001"));
    // The customer owner reads cproduct. p0 carries the owner's key and p4 carries the text of row
    // 4.
    EXPECT_TRUE(b.sql.startsWith(S("select * from cproduct")));
    EXPECT_EQ(b.params.value(S("p4")).toString(), S("盘"));
    EXPECT_EQ(b.params.value(S("p0")).toString(), S("000001"));
}

TEST_F(Kcsp, PickedColumnsByCallerCode) {
    Tfrdm &dm = home.dm();
    seed(dm.ADOCon);
    // Fills the extra columns of the first sample so that the export column lists have values to
    // copy.
    dm.ADOCon.exec(
        S("update product set spmc1='Cup', units='只', l=1, w=2, h=3, l1=4, w1=5, h1=6, splbh='01' "
          "where intno='0000000001'"));
    openCatalogueList(*dm.Aqkcsp);
    ASSERT_EQ(dm.Aqkcsp->value(S("gsbh")).toString(), S("G01"));
    auto names = [](const LineFields &f) {
        QStringList out;
        for (const auto &p : f)
            out << p.first;
        return out;
    };
    const QStringList domestic{S("spintno"), S("pvintno"), S("pvid"), S("gsbh"), S("sphh"),
                               S("spmc"),    S("sl_s"),    S("dj_w"), S("dj_n"), S("ss")};
    const QStringList exportCols{S("spintno"), S("pvintno"), S("pvid"),    S("gsbh"),  S("sphh"), S("spmc"),
                                 S("spmc1"),   S("spbzxh"),  S("spbzxh1"), S("units"), S("l"),    S("w"),
                                 S("h"),       S("sl_s"),    S("spds"),    S("spnh"),  S("spmz"), S("spzz"),
                                 S("sptj"),    S("dj_j"),    S("dj"),      S("splbh"), S("ss")};
    // The quotation columns are the export columns with l1, w1 and h1 inserted in that order after
    // h.
    QStringList quotation = exportCols;
    quotation.insert(quotation.indexOf(S("h")) + 1, S("l1"));
    quotation.insert(quotation.indexOf(S("l1")) + 1, S("w1"));
    quotation.insert(quotation.indexOf(S("w1")) + 1, S("h1"));
    const struct {
        int code;
        QStringList columns;
    } cases[] = {{1, domestic}, {2, domestic},    {3, domestic},    {5, domestic},
                 {6, domestic}, {51, exportCols}, {10, exportCols}, {53, quotation},
                 {55, {}},      {0, {}},          {13, {}}};
    for (const auto &k : cases) {
        SCOPED_TRACE(k.code);
        const LineFields f = pickedLineFields(k.code, *dm.Aqkcsp);
        EXPECT_EQ(names(f), k.columns);
        if (f.isEmpty())
            continue;
        // ss comes last with 1. The first field is the sample's own key, and the third is its
        // maker's id, F01.
        EXPECT_EQ(f.last().second.toDouble(), 1.0); // ss
        EXPECT_EQ(f[0].second.toString(), S("0000000001"));
        EXPECT_EQ(f[2].second.toString(), S("F01"));
    }
    const LineFields d = pickedLineFields(1, *dm.Aqkcsp);
    // The domestic list takes its two prices from the sample: dj_w from dj_j, which is 5, and dj_n
    // from dj, which is 10.
    EXPECT_EQ(d[7].second.toDouble(), 5.0);  // dj_w <- dj_j
    EXPECT_EQ(d[8].second.toDouble(), 10.0); // dj_n <- dj
}

namespace {
// A picker line whose answers each case sets, and which records the fields handed to it.
struct FakeLine : PickerLineTarget {
    bool writable = true, has = true;
    QString key = S("0000000009"), name;
    LineFields written;
    int pickerCallerCode() const override { return 1; }
    bool pickerHasLine() const override { return has; }
    QString pickerLineKey() const override { return key; }
    QString pickerLineName() const override { return name; }
    bool pickerLineWritable() const override { return writable; }
    void setPickerLineFields(const LineFields &f) override { written = f; }
};
} // namespace

// The carry-over name 上期结转 is recognised even with blanks around it. A read-only document, a
// missing line or a line without a key all refuse the write.
TEST(PickerLine, ChecksTheLineAgainAtWriteTime) {
    const LineFields f{{S("gsbh"), S("G1")}, {S("ss"), 1.0}};
    const struct {
        const char *name;
        bool writable, has;
        const char *key, *lineName;
        PickWrite result;
    } cases[] = {
        {"open line", true, true, "1", "杯子", PickWrite::Written},
        {"empty line", true, true, "1", "", PickWrite::Written},
        {"carry-over", true, true, "1", "上期结转", PickWrite::CarryOver},
        {"carry-over with blanks", true, true, "1", " 上期结转 ", PickWrite::CarryOver},
        {"read-only document", false, true, "1", "杯子", PickWrite::NotWritable},
        {"no line", true, false, "", "", PickWrite::NotWritable},
        {"line without key", true, true, "", "", PickWrite::NotWritable},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.name);
        FakeLine t;
        t.writable = k.writable;
        t.has = k.has;
        t.key = S(k.key);
        t.name = S(k.lineName);
        EXPECT_EQ(writePickedLine(t, f), k.result);
        // Fields reach the line only when the result is Written.
        EXPECT_EQ(t.written.isEmpty(), k.result != PickWrite::Written);
    }
}

TEST_F(Kcsp, DeleteTakesTheCustomerSamplesInOneGo) {
    Tfrdm &dm = home.dm();
    seed(dm.ADOCon);
    // Two customer copies, of G01 and G02. Deleting sample 0000000001 takes its copy with it,
    // leaving one.
    dm.ADOCon.exec(S("insert into cproduct (intno, spintno, gsbh, cuintno) values ('0000000001', "
                     "'0000000001', 'G01', '000001')"));
    dm.ADOCon.exec(S("insert into cproduct (intno, spintno, gsbh, cuintno) values ('0000000002', "
                     "'0000000002', 'G02', '000001')"));
    deleteCatalogueSample(dm.ADOCon, S("0000000001"));
    EXPECT_EQ(dm.ADOCon.scalar(S("select count(*) from product where intno='0000000001'")).toInt(), 0);
    EXPECT_EQ(dm.ADOCon.scalar(S("select count(*) from cproduct")).toInt(), 1);
    EXPECT_EQ(dm.ADOCon.scalar(S("select count(*) from product")).toInt(), 5);
}

TEST_F(Kcsp, FactoryPriceFlagFlips) {
    Tfrdm &dm = home.dm();
    // Starts from false, so each call returns the new value of the flag: first true, then false.
    dm.ADOCon.exec(S("update dateconfig set bz=:p"), {{"p", false}});
    EXPECT_TRUE(toggleFactoryPriceHidden(dm.ADOCon));
    EXPECT_TRUE(dm.ADOCon.scalar(S("select bz from dateconfig")).toBool());
    EXPECT_FALSE(toggleFactoryPriceHidden(dm.ADOCon));
    EXPECT_FALSE(dm.ADOCon.scalar(S("select bz from dateconfig")).toBool());
}

TEST_F(Kcsp, RightsOfAnOperator) {
    Tfrdm &dm = home.dm();
    // Writes an oprhto row for operator 001 on one table with the given r, a, w, d and z flags.
    auto rights = [&](const char *table, bool r, bool a, bool w, bool d, bool z) {
        dm.ADOCon.exec(
            S("insert into oprhto (opno, tablename, r, a, w, d, z, h) values ('001', :t, :r, :a, :w, "
              ":d, :z, true)"),
            {{"t", S(table)}, {"r", r}, {"a", a}, {"w", w}, {"d", d}, {"z", z}});
    };
    EXPECT_TRUE(catalogueRights(dm.ADOCon, kAdministratorNo).exportAllowed);
    // With no oprhto rows, 001 may modify, view makers and print, but may not export.
    CatalogueRights none = catalogueRights(dm.ADOCon, S("001"));
    EXPECT_FALSE(none.exportAllowed); // only the administrator exports
    EXPECT_TRUE(none.modify && none.providerView && none.print);
    // product has r, d and z but neither a nor w, so adding and modifying are refused and removing
    // is allowed. provider and customer lack r, so neither view is allowed, and printing is
    // refused with the customer view.
    rights("product", true, false, false, true, true);
    rights("provider", false, true, true, true, true);
    rights("customer", false, true, true, true, true);
    const CatalogueRights r = catalogueRights(dm.ADOCon, S("001"));
    EXPECT_FALSE(r.add);
    EXPECT_FALSE(r.modify);
    EXPECT_TRUE(r.remove);
    EXPECT_FALSE(r.providerView);
    EXPECT_FALSE(r.customerView);
    EXPECT_FALSE(r.print); // the customer view right also takes the prints
}
