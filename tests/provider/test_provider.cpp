/*
 * Checks the manufacturer rules of the catalogue layer against a scratch database, without any
 * window. Each test builds a test::TestHome, inserts provider, product or cproduct rows directly
 * through the helpers below, and then runs one rule and compares the rows or counts that result.
 * The rules are a find, a save check, a delete, a statement preparation, a title or a pick target.
 * A find built by providerFind, providerSamples and the like only changes a list once applyFind
 * runs it on a data module Dataset, so each list check reads the dataset after applyFind.
 */
#include "catalogue/provider.h"
#include "data/dm.h"
#include "shell/protocols.h"
#include "support/testhome.h"

#include <gtest/gtest.h>

using namespace mx;

namespace {

// Turns a UTF-8 literal into a QString, so the Chinese option names and values in the case tables
// compare as text.
QString S(const char *s) {
    return QString::fromUtf8(s);
}

// Builds one insert with a named placeholder per column, v0, v1 and so on, in the map's key order.
// For example, {id, name} on provider gives "insert into provider (id,name) values (:v0,:v1)" with
// both values bound. Table and column names go into the SQL text as they are, so they must be real
// identifiers.
void insertRow(Connection &c, const QString &table, const QVariantMap &values) {
    QStringList cols, ph;
    QVariantMap p;
    int n = 0;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        cols << it.key();
        const QString pn = QStringLiteral("v%1").arg(n++);
        ph << QLatin1Char(':') + pn;
        p.insert(pn, it.value());
    }
    c.exec(QStringLiteral("insert into %1 (%2) values (%3)").arg(table, cols.join(','), ph.join(',')), p);
}

// Inserts a provider row; key, id and name overwrite any intno, id or name also given in more.
void addProvider(Connection &c, const QString &key, const QString &id, const QString &name,
                 const QVariantMap &more = {}) {
    QVariantMap v = more;
    v.insert(S("intno"), key);
    v.insert(S("id"), id);
    v.insert(S("name"), name);
    insertRow(c, S("provider"), v);
}

void addSample(Connection &c, const QString &key, const QString &provider, const QString &gsbh,
               const QVariantMap &more = {}) {
    QVariantMap v = more;
    v.insert(S("intno"), key);
    v.insert(S("pvintno"), provider);
    v.insert(S("gsbh"), gsbh);
    // The sample goes into group 000001 (the root in these tests) only when more names no orderid
    // of its own.
    if (!v.contains(S("orderid")))
        v.insert(S("orderid"), S("000001"));
    insertRow(c, S("product"), v);
}

// Steps the dataset from its first row and trims each value, so the padding of fixed-width columns
// does not spoil the comparisons; the cursor is left at eof.
QStringList column(Dataset &ds, const char *field) {
    QStringList out;
    for (ds.first(); !ds.eof(); ds.next())
        out << ds.value(QString::fromLatin1(field)).toString().trimmed();
    return out;
}

int count(Connection &c, const QString &sql) {
    return c.scalar(sql).toInt();
}

} // namespace

// The three makers are inserted out of code order (30, 10, 20), so every expected list in 10, 20,
// 30 order shows that the find sorts by id and not by key or insert order.
TEST(ProviderRules, FindByOptionContainsAndOrdersByCode) {
    test::TestHome home;
    Tfrdm &dm = home.dm();
    Connection &c = dm.ADOCon;
    addProvider(c, S("000001"), S("30"), S("丙厂"), {{S("tel"), S("5588123")}, {S("persondeal"), S("王")}});
    addProvider(c, S("000002"), S("10"), S("甲厂"), {{S("tel"), S("123")}, {S("tel2"), S("88")}});
    addProvider(c, S("000003"), S("20"), S("乙厂"), {{S("tel"), S("880")}});
    Dataset &ds = *dm.AQprovider;

    const struct {
        const char *option, *text;
        QStringList ids;
    } cases[] = {
        {"电话1", "", {S("10"), S("20"), S("30")}}, // empty edit: every row by code
        {"电话1", "88", {S("20"), S("30")}},        // contains, in tel only
        {"电话2", " 88 ", {S("10")}},               // the text is trimmed
        {"厂名", "乙", {S("20")}},
        {"联系人", "王", {S("30")}},
        {"编号", "0", {S("10"), S("20"), S("30")}},
    };
    for (const auto &k : cases) {
        // Each find replaces the dataset's query, so every case starts from the whole table rather
        // than narrowing the previous case's list.
        applyFind(ds, providerFind(S(k.option), S(k.text)));
        EXPECT_EQ(column(ds, "id"), k.ids) << k.option << " " << k.text;
    }
    // an option that names no column leaves the list as it is
    applyFind(ds, providerFind(S("厂名"), S("甲")));
    // 地址 names no column, so the find comes back with run false and applyFind keeps the previous
    // list, which the 厂名 甲 find left at 10 alone.
    EXPECT_FALSE(providerFind(S("地址"), S("x")).run);
    applyFind(ds, providerFind(S("地址"), S("x")));
    EXPECT_EQ(column(ds, "id"), QStringList{S("10")});
    // typed text never becomes SQL
    applyFind(ds, providerFind(S("厂名"), S("' or 1=1 --")));
    // The quoted text is only matched as a name, so no row holds it and the list is empty instead
    // of every row.
    EXPECT_TRUE(column(ds, "id").isEmpty());
}

// Adding passes no key; editing passes key 000001, the row with code 100 and name 甲厂, so that
// row's own code and name are not taken as duplicates while code 200 and name 乙厂 belong to another
// row.
TEST(ProviderRules, SaveChecksInOrder) {
    test::TestHome home;
    Connection &c = home.dm().ADOCon;
    addProvider(c, S("000001"), S("100"), S("甲厂"));
    addProvider(c, S("000002"), S("200"), S("乙厂"));
    const struct {
        bool adding;
        const char *code, *name, *key;
        ProviderSaveCheck want;
    } cases[] = {
        {true, "", "丙厂", "", ProviderSaveCheck::EmptyCode},
        {true, "100", "丙厂", "", ProviderSaveCheck::CodeUsedAdding},
        {true, "300", "甲厂", "",
         ProviderSaveCheck::NameUsedAsk}, // adding may share a name after the question
        {true, "300", "丙厂", "", ProviderSaveCheck::Ok},
        {false, "", "甲厂", "000001", ProviderSaveCheck::EmptyCode},
        {false, "200", "甲厂", "000001", ProviderSaveCheck::CodeUsedEditing},
        {false, "100", "甲厂", "000001", ProviderSaveCheck::Ok},          // its own name is no duplicate
        {false, "100", "乙厂", "000001", ProviderSaveCheck::NameUsedAsk}, // another row's name is
        {false, "100", "新名", "000001", ProviderSaveCheck::Ok},
    };
    // The streamed adding flag, code and name identify the failing case.
    for (const auto &k : cases)
        EXPECT_EQ(checkProviderSave(c, k.adding, S(k.code), S(k.name), S(k.key)), k.want)
            << k.adding << " " << k.code << " " << k.name;
}

// The cproduct row refers to sample 0000000001 through spintno. Its survival shows that the delete
// removes rows from provider and product only.
TEST(ProviderRules, DeleteTakesTheManufacturersSamplesAlong) {
    test::TestHome home;
    Tfrdm &dm = home.dm();
    Connection &c = dm.ADOCon;
    addProvider(c, S("000001"), S("100"), S("甲厂"));
    addProvider(c, S("000002"), S("200"), S("乙厂"));
    addSample(c, S("0000000001"), S("000001"), S("A1"));
    addSample(c, S("0000000002"), S("000001"), S("A2"));
    addSample(c, S("0000000003"), S("000002"), S("B1"));
    insertRow(c, S("cproduct"), {{S("intno"), S("0000000001")}, {S("spintno"), S("0000000001")}});
    Dataset &ds = *dm.AQprovider;
    applyFind(ds, providerFind(S("编号"), S("")));
    // deleteProviderWithSamples works on the row the dataset stands on, so this locate picks the
    // maker whose two samples A1 and A2 go.
    ASSERT_TRUE(ds.locate(S("intno"), S("000001")));
    deleteProviderWithSamples(c, ds);
    EXPECT_EQ(count(c, S("select count(*) from provider")), 1);
    EXPECT_EQ(count(c, S("select count(*) from product where pvintno='000001'")), 0);
    // Only B1, the sample of 000002, remains.
    EXPECT_EQ(count(c, S("select count(*) from product")), 1);
    // customer samples that name a deleted sample stay
    EXPECT_EQ(count(c, S("select count(*) from cproduct")), 1);

    // an empty list deletes nothing
    applyFind(ds, providerFind(S("编号"), S("nothing")));
    // The find for code "nothing" leaves no current row, and the delete then removes neither a
    // provider nor B1.
    deleteProviderWithSamples(c, ds);
    EXPECT_EQ(count(c, S("select count(*) from product")), 1);
}

// Maker 000001 has month figures, 000002 only a rest and 000003 only a yearly amount and a stale
// rest0 of 9. The month list keeps the first two in code order (10, 30).
TEST(ProviderRules, MonthStatementSetsRest0OnEveryRow) {
    test::TestHome home;
    Tfrdm &dm = home.dm();
    Connection &c = dm.ADOCon;
    addProvider(c, S("000001"), S("30"), S("甲"),
                {{S("balance"), 100.0},
                 {S("amount"), 40.0},
                 {S("deduck"), 5.0},
                 {S("pay"), 10.0},
                 {S("rest"), 0.0},
                 {S("amount_y"), 0.0},
                 {S("pay_y"), 0.0},
                 {S("deduck_y"), 0.0}});
    addProvider(c, S("000002"), S("10"), S("乙"),
                {{S("balance"), 0.0},
                 {S("amount"), 0.0},
                 {S("deduck"), 0.0},
                 {S("pay"), 0.0},
                 {S("rest"), 7.0},
                 {S("amount_y"), 0.0},
                 {S("pay_y"), 0.0},
                 {S("deduck_y"), 0.0}});
    addProvider(c, S("000003"), S("20"), S("丙"),
                {{S("balance"), 0.0},
                 {S("amount"), 0.0},
                 {S("deduck"), 0.0},
                 {S("pay"), 0.0},
                 {S("rest"), 0.0},
                 {S("rest0"), 9.0},
                 {S("amount_y"), 3.0},
                 {S("pay_y"), 0.0},
                 {S("deduck_y"), 0.0}});
    Dataset &ds = *dm.AQprovider;
    // Recomputes rest0 on every provider row as balance - amount + deduck + pay, which is 100 - 40
    // + 5 + 10 = 75 for 000001. Then it narrows the list to the rows with something in the month.
    prepareProviderMonthStatement(c, ds);
    EXPECT_EQ(column(ds, "id"), (QStringList{S("10"), S("30")}));
    EXPECT_DOUBLE_EQ(c.scalar(S("select rest0 from provider where intno='000001'")).toDouble(),
                     100.0 - 40 + 5 + 10);
    // not printed, still recomputed
    EXPECT_DOUBLE_EQ(c.scalar(S("select rest0 from provider where intno='000003'")).toDouble(), 0.0);

    // rest0 is forced to 99 everywhere to show that the year statement leaves the stored rest0
    // alone; it lists the same two makers here.
    c.exec(S("update provider set rest0=99"));
    prepareProviderYearStatement(ds);
    EXPECT_EQ(column(ds, "id"), (QStringList{S("10"), S("30")}));
    EXPECT_DOUBLE_EQ(c.scalar(S("select rest0 from provider where intno='000001'")).toDouble(), 99.0);

    // nothing in the month: an empty list
    c.exec(S("update provider set balance=0,rest=0,amount=0,deduck=0,pay=0"));
    // With every month column at zero, no row qualifies and the month list is empty.
    prepareProviderMonthStatement(c, ds);
    EXPECT_TRUE(ds.isEmpty());
}

// The title takes the year and month of the date and ignores the day; true chooses the month
// statement title and false the year one, which still names the month.
TEST(ProviderRules, StatementTitles) {
    EXPECT_EQ(providerStatementTitle(QDate(2009, 3, 5), true), S("2009年3月供应商月结表"));
    EXPECT_EQ(providerStatementTitle(QDate(2012, 11, 30), false), S("2012年11月供应商年结表"));
}

// providerPickTarget gives the objectName of the caller's line edit that receives a picked code;
// an empty name means the pick writes nothing for that caller.
TEST(ProviderRules, PickTargetsByCallerCode) {
    const struct {
        int code;
        const char *edit;
    } cases[] = {{CallerCodes::Purchase, "Edit2"},
                 {CallerCodes::PurchaseReturn, "Edit2"},
                 {CallerCodes::Payment, "Edit2"},
                 {CallerCodes::SampleEditor, "Edit25"},
                 {CallerCodes::SupplierSummary, "Edit9"},
                 {CallerCodes::SupplierStatement, "Edit9"},
                 {CallerCodes::PurchaseSummary, "Edit1"},
                 {CallerCodes::PurchaseReturnSummary, "Edit1"},
                 {CallerCodes::PaymentSummary, "Edit1"},
                 {CallerCodes::Receipt, ""},
                 {CallerCodes::Menu, ""},
                 {CallerCodes::Sales, ""}};
    for (const auto &k : cases)
        EXPECT_EQ(providerPickTarget(k.code), S(k.edit)) << k.code;
}

// orderid is a group path of six-digit steps: 000001 is the root, 000001000002 its child and
// 000001000002000003 a grandchild. Sample D of maker 000002 sits in the same group as C, so the
// lists also show that only the asked maker's samples are taken.
TEST(ProviderRules, SampleListsOfOneManufacturer) {
    test::TestHome home;
    Tfrdm &dm = home.dm();
    Connection &c = dm.ADOCon;
    addProvider(c, S("000001"), S("100"), S("甲厂"));
    addProvider(c, S("000002"), S("200"), S("乙厂"));
    // group 000001 (root) > 000002 > 000003; and 000004 beside
    addSample(c, S("0000000001"), S("000001"), S("C"),
              {{S("orderid"), S("000001000002")}, {S("sphh"), S("X-1")}});
    addSample(c, S("0000000002"), S("000001"), S("A"),
              {{S("orderid"), S("000001000002000003")}, {S("spmc"), S("杯子")}});
    addSample(c, S("0000000003"), S("000001"), S("B"),
              {{S("orderid"), S("000001000004")}, {S("barcode"), S("69001")}});
    addSample(c, S("0000000004"), S("000002"), S("D"),
              {{S("orderid"), S("000001000002")}, {S("sphh"), S("X-2")}});
    Dataset &ds = *dm.AQproduct;

    applyFind(ds, providerSamples(S("000001")));
    // Inserted as C, A, B, listed by company code as A, B, C.
    EXPECT_EQ(column(ds, "gsbh"), (QStringList{S("A"), S("B"), S("C")}));
    applyFind(ds, providerGroupSamples(S("000001"), S("000001000002")));
    EXPECT_EQ(column(ds, "gsbh"), (QStringList{S("A"), S("C")})); // the group and its subgroups
    // Maker 000002 has nothing in 000001000004, so the list is empty although 000001 has B there.
    applyFind(ds, providerGroupSamples(S("000002"), S("000001000004")));
    EXPECT_TRUE(ds.isEmpty());

    const struct {
        const char *option, *text;
        QStringList gsbh;
    } finds[] = {
        {"货号", "", {S("A"), S("B"), S("C")}}, // the whole manufacturer, whatever group
        {"货号", "X-", {S("C")}},
        {"品名", "杯", {S("A")}},
        {"条码", "690", {S("B")}},
        {"公司编号", " B ", {S("B")}},
    };
    for (const auto &k : finds) {
        // Every sample find is limited to maker 000001, so D (sphh X-2) never matches X-.
        applyFind(ds, providerSampleFind(S("000001"), S(k.option), S(k.text)));
        EXPECT_EQ(column(ds, "gsbh"), k.gsbh) << k.option << " " << k.text;
    }
    // 单价 names no searchable column, so the find is not run.
    EXPECT_FALSE(providerSampleFind(S("000001"), S("单价"), S("1")).run);

    // Only the named sample goes; three of the four product rows stay.
    deleteSample(c, S("0000000002"));
    EXPECT_EQ(count(c, S("select count(*) from product")), 3);
}

// One more sample than the limit is inserted in descending order. The list must both cut and sort:
// it holds G00001 to G05000, and G05001 is dropped.
TEST(ProviderRules, SampleListStopsAt5000InCodeOrder) {
    test::TestHome home;
    Tfrdm &dm = home.dm();
    Connection &c = dm.ADOCon;
    addProvider(c, S("000001"), S("100"), S("甲厂"));
    {
        // One transaction for all the inserts, committed once.
        Transaction t(c);
        // Keys and company codes are zero-padded to 10 and 5 digits, so text order matches number
        // order.
        for (int i = kProviderSampleLimit + 1; i >= 1; --i)
            addSample(c, QStringLiteral("%1").arg(i, 10, 10, QLatin1Char('0')), S("000001"),
                      QStringLiteral("G%1").arg(i, 5, 10, QLatin1Char('0')));
        t.commit();
    }
    Dataset &ds = *dm.AQproduct;
    applyFind(ds, providerSamples(S("000001")));
    EXPECT_EQ(ds.recordCount(), kProviderSampleLimit);
    ds.first();
    EXPECT_EQ(ds.value(S("gsbh")).toString().trimmed(), S("G00001"));
    ds.last();
    EXPECT_EQ(ds.value(S("gsbh")).toString().trimmed(), S("G05000"));
}
