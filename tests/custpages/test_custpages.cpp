/*
 * Checks the customer statement, history, sample list, sample import and export, sample browser
 * and sample editor functions against a database from test::TestHome. Tests insert rows directly
 * through Connection::exec with addCustomer, addSample and addDoc. They then either run a returned
 * FindQuery with column or load a Dataset and read it with datasetColumn. ImportFixture seeds two
 * customers, a chosen number of marked samples for the first, one marked sample for the second and
 * a quotation already holding a line; the import, clear and delete tests run against it. Refusals
 * are checked by catching Refusal and comparing its message.
 */
#include "shell/session.h"
#include "catalogue/cataloguelist.h"
#include "data/dataset.h"
#include "data/dm.h"
#include "data/errors.h"
#include "partners/customerhistory.h"
#include "partners/customersamples.h"
#include "partners/customerstatement.h"
#include "shell/protocols.h"
#include "support/testhome.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace mx;

namespace {

QString S(const char *s) { return QString::fromUtf8(s); }

// Inserts one customer with orderid 000001. amount, deduck and pay are written both to the plain
// columns and to their _y counterparts. oprht is the text the statement and find functions filter
// by.
void addCustomer(Connection &c, const QString &key, const QString &id, const QString &name, const QString &oprht,
                 double balance = 0, double rest = 0, double amount = 0, double deduck = 0, double pay = 0) {
    c.exec(S("insert into customer (intno, id, name, orderid, oprht, balance, rest, amount, deduck, pay, amount_y, "
             "deduck_y, pay_y) values (:k,:i,:n,'000001',:o,:b,:r,:a,:d,:p,:a,:d,:p)"),
           {{S("k"), key}, {S("i"), id}, {S("n"), name}, {S("o"), oprht}, {S("b"), balance}, {S("r"), rest},
            {S("a"), amount}, {S("d"), deduck}, {S("p"), pay}});
}

// Inserts one cproduct row for the customer key. spintno equals the row key, sphh falls back to
// gsbh when empty, spmc is the sample prefix plus gsbh, and szbj holds the mark. dj_j is fixed at
// 1.0 while dj defaults to 1.5, and pvid P01 and splbh A1 are fixed too, which the mapping tests
// rely on.
void addSample(Connection &c, const QString &key, const QString &customer, const QString &gsbh,
               const QVariant &marked = false, double dj = 1.5, const QString &sphh = {}) {
    c.exec(S("insert into cproduct (intno, cuintno, spintno, gsbh, sphh, spmc, szbj, dj, dj_j, l, w, h, l1, sl_s, "
             "spds, splbh, pvid, orderid) values (:k,:c,:s,:g,:h,:m,:z,:dj,1.0,10,20,30,5,12,'PCS','A1','P01',"
             "'000001')"),
           {{S("k"), key},
            {S("c"), customer},
            {S("s"), key},
            {S("g"), gsbh},
            {S("h"), sphh.isEmpty() ? gsbh : sphh},
            {S("m"), S("样品") + gsbh},
            {S("z"), marked},
            {S("dj"), dj}});
}

// Runs a FindQuery's SQL with its parameters and collects one named column from every result row,
// in result order.
QStringList column(Connection &c, const FindQuery &q, const char *col) {
    QStringList out;
    QSqlQuery r = c.exec(q.sql, q.params);
    while (r.next())
        out << r.value(S(col)).toString();
    return out;
}

// Fetches every row first so fetchedCount covers the whole result, then reads the named column row
// by row.
QStringList datasetColumn(Dataset &ds, const char *col) {
    QStringList out;
    ds.fetchAll();
    for (int r = 0; r < ds.fetchedCount(); ++r)
        out << ds.value(r, ds.fieldIndex(S(col))).toString();
    return out;
}

} // namespace

// ---------------------------------------------------------------- statements

TEST(CustomerStatement, MonthClosingEqualsStoredBalanceAndListsOnlyCustomersWithFigures) {
    test::TestHome home;
    Tfrdm &dm = home.dm();
    Connection &c = dm.ADOCon;
    // start of month 100, goods 250, adjustment 30 off, received 70: balance 250
    addCustomer(c, S("000001"), S("001"), S("甲"), S("7"), 250, 0, 250, 30, 70);
    addCustomer(c, S("000002"), S("002"), S("乙"), S("7"));             // nothing at all
    addCustomer(c, S("000003"), S("003"), S("丙"), S("8"), 40, 40); // not his
    // rest0 is set to 999 everywhere, so the checks can see the prepare step recompute it rather
    // than keep a stored value.
    c.exec(S("update customer set rest0=999"));

    // With rights text "7" only 001 is listed: 002 has no figures and 003's oprht is 8.
    prepareCustomerMonthStatement(c, *dm.Aqcustomer, S("7"));
    EXPECT_EQ(datasetColumn(*dm.Aqcustomer, "id"), QStringList{S("001")});
    Dataset &d = *dm.Aqcustomer;
    d.first();
    // closing = rest0 + amount - deduck - pay; with rest0 100 this is 100 + 250 - 30 - 70 = 250,
    // the stored balance.
    const double closing = d.value(S("rest0")).toDouble() + d.value(S("amount")).toDouble() -
                           d.value(S("deduck")).toDouble() - d.value(S("pay")).toDouble();
    EXPECT_DOUBLE_EQ(closing, d.value(S("balance")).toDouble());
    EXPECT_DOUBLE_EQ(d.value(S("rest0")).toDouble(), 100.0);
    // rest0 is rewritten on every customer, also on those not listed
    EXPECT_DOUBLE_EQ(c.scalar(S("select rest0 from customer where id='003'")).toDouble(), 40.0);
    // 003 gets 40 from its balance of 40 with no movements; 002, with every figure 0, gets 0.
    EXPECT_DOUBLE_EQ(c.scalar(S("select rest0 from customer where id='002'")).toDouble(), 0.0);

    // With "473" as the rights text both customers with figures, 001 and 003, are listed, but
    // still not 002.
    prepareCustomerMonthStatement(c, *dm.Aqcustomer, S("473"));
    EXPECT_EQ(datasetColumn(*dm.Aqcustomer, "id"), (QStringList{S("001"), S("003")}));
}

TEST(CustomerStatement, YearListsEveryVisibleCustomerByCode) {
    test::TestHome home;
    Tfrdm &dm = home.dm();
    Connection &c = dm.ADOCon;
    addCustomer(c, S("000001"), S("002"), S("甲"), S("7、12"));
    addCustomer(c, S("000002"), S("001"), S("乙"), S("1"));
    addCustomer(c, S("000003"), S("003"), S("丙"), S("17"));
    // oprht 7、12 matches "7" but 17 does not, and "1" matches only oprht 1, not 7、12 or 17. The
    // rights text is therefore matched as a whole item, not as a substring.
    prepareCustomerYearStatement(c, *dm.Aqcustomer, S("7"));
    EXPECT_EQ(datasetColumn(*dm.Aqcustomer, "id"), QStringList{S("002")});
    prepareCustomerYearStatement(c, *dm.Aqcustomer, S("1"));
    EXPECT_EQ(datasetColumn(*dm.Aqcustomer, "id"), QStringList{S("001")});
    prepareCustomerYearStatement(c, *dm.Aqcustomer, S("473"));
    // All three are listed ordered by id, 001, 002, 003, although they were inserted as 002, 001,
    // 003.
    EXPECT_EQ(datasetColumn(*dm.Aqcustomer, "id"), (QStringList{S("001"), S("002"), S("003")}));
    // An empty rights text lists nobody.
    prepareCustomerYearStatement(c, *dm.Aqcustomer, QString());
    EXPECT_TRUE(dm.Aqcustomer->isEmpty());
}

TEST(CustomerStatement, TitleCarriesTheMonthWithoutLeadingZeros) {
    // The month is printed as 3, not 03. The bool picks the month title when true and the year
    // title when false.
    EXPECT_EQ(customerStatementTitle(QDate(2009, 3, 31), true), S("2009年3月客户月结表"));
    EXPECT_EQ(customerStatementTitle(QDate(2010, 12, 1), false), S("2010年12月客户年结表"));
}

// ---------------------------------------------------------------- history

namespace {
// Inserts one document header into the named table, with the customer name built from the id and
// the given pass and cancel flags.
void addDoc(Connection &c, const char *table, const QString &key, const QString &customerId, const QDateTime &when,
            bool pass, bool cancel, const QString &remark = {}) {
    c.exec(S("insert into %1 (intno, billdate, customerid, customername, pass, cancel, remark) values "
             "(:k,:d,:c,:n,:p,:x,:r)")
               .arg(QString::fromLatin1(table)),
           {{S("k"), key},
            {S("d"), when},
            {S("c"), customerId},
            {S("n"), S("客户") + customerId},
            {S("p"), pass},
            {S("x"), cancel},
            {S("r"), remark}});
}
} // namespace

TEST(CustomerHistory, ListsOnlyTheCustomersDocumentsAndFindsWithinThem) {
    test::TestHome home;
    Connection &c = home.dm().ADOCon;
    // Two 001 quotations, on 5 March at midnight and 6 March at 15:30, and one 002 quotation. Only
    // the first 001 quotation carries the remark.
    addDoc(c, "bjlist", S("0000000001"), S("001"), QDateTime(QDate(2009, 3, 5), QTime(0, 0)), false, false, S("红色"));
    addDoc(c, "bjlist", S("0000000002"), S("002"), QDateTime(QDate(2009, 3, 5), QTime(0, 0)), false, false, S("红色"));
    addDoc(c, "bjlist", S("0000000003"), S("001"), QDateTime(QDate(2009, 3, 6), QTime(15, 30)), false, false);
    // The list for 001 returns only its two quotations, in key order.
    EXPECT_EQ(column(c, historyList(HistoryKind::Quotations, S("001")), "intno"),
              (QStringList{S("0000000001"), S("0000000003")}));
    // 客户号 and 客户名 search within the customer's own documents only
    EXPECT_EQ(column(c, historyFind(HistoryKind::Quotations, S("001"), S("客户号"), S("00")), "intno").size(), 2);
    EXPECT_EQ(column(c, historyFind(HistoryKind::Quotations, S("001"), S("备注"), S("红")), "intno"),
              QStringList{S("0000000001")});
    // the date is the day, whatever the time stored with it
    EXPECT_EQ(column(c, historyFind(HistoryKind::Quotations, S("001"), S("日期"), S("2009-03-06")), "intno"),
              QStringList{S("0000000003")});
    EXPECT_EQ(column(c, historyFind(HistoryKind::Quotations, S("001"), S("日期"), S("2009-03-05")), "intno"),
              QStringList{S("0000000001")});
    EXPECT_TRUE(column(c, historyFind(HistoryKind::Quotations, S("001"), S("日期"), S("2009-03-07")), "intno").isEmpty());
    // an empty text lists them all
    EXPECT_EQ(column(c, historyFind(HistoryKind::Quotations, S("001"), S("日期"), S("  ")), "intno").size(), 2);
}

TEST(CustomerHistory, ANonDateIsRefusedBeforeAnyQuery) {
    try {
        // Month 13, day 45 is no date, so historyFind must throw a Refusal with the invalid-date
        // message instead of returning a query.
        historyFind(HistoryKind::Orders, S("001"), S("订货日期"), S("2009-13-45"));
        FAIL() << "no refusal";
    } catch (const Refusal &r) {
        EXPECT_EQ(r.message(), S("2009-13-45是无效日期!"));
    }
    // the date item of the order page is 订货日期, so 日期 there is no date item
    EXPECT_NO_THROW(historyFind(HistoryKind::Orders, S("001"), S("日期"), S("abc")));
}

TEST(CustomerHistory, ColourPrecedence) {
    struct Case {
        bool pass, cancel, awake;
        QColor want;
    };
    // Expected precedence: awake gives magenta whatever pass and cancel are. Otherwise cancel
    // gives red even when passed, then pass gives blue. A row with no flag gets an invalid QColor.
    const Case cases[] = {{false, false, false, QColor()},     {true, false, false, QColor(Qt::blue)},
                          {false, true, false, QColor(Qt::red)}, {true, true, false, QColor(Qt::red)},
                          {true, true, true, QColor(Qt::magenta)}, {false, false, true, QColor(Qt::magenta)}};
    for (const Case &k : cases)
        EXPECT_EQ(historyRowColour(k.pass, k.cancel, k.awake), k.want) << k.pass << k.cancel << k.awake;
}

TEST(CustomerHistory, DueOrdersOfTheCustomer) {
    test::TestHome home;
    Connection &c = home.dm().ADOCon;
    const QDate today(2009, 3, 10);
    // Inserts one planlist order whose outdate is daysAway days after today, with terms days and
    // the awake flag.
    auto add = [&](const char *key, const char *cust, int daysAway, double terms, bool awake) {
        c.exec(S("insert into planlist (intno, customerid, outdate, terms, awake) values (:k,:c,:o,:t,:a)"),
               {{S("k"), S(key)}, {S("c"), S(cust)}, {S("o"), QDateTime(today.addDays(daysAway), QTime(0, 0))},
                {S("t"), terms}, {S("a"), awake}});
    };
    add("0000000001", "001", 3, 5, true);  // due
    add("0000000002", "001", 9, 5, true);  // not yet
    add("0000000003", "001", 1, 5, false); // no reminder
    add("0000000004", "002", 1, 5, true);  // another customer's
    // Order 1 is 3 days away, within its 5-day terms, with the reminder on. Order 2 is 9 days
    // away, order 3 has awake off and order 4 belongs to 002. today and the connection are passed
    // in so the date is fixed.
    EXPECT_EQ(column(c, historyFind(HistoryKind::Orders, S("001"), S("最近要交货"), {}, today, &c), "intno"),
              QStringList{S("0000000001")});
}

// ---------------------------------------------------------------- samples page

TEST(CustomerSamples, DoubleClickWritesTheCallersColumnsByCode) {
    test::TestHome home;
    Tfrdm &dm = home.dm();
    Connection &c = dm.ADOCon;
    // One unmarked sample with dj 8.5 and dj_j 1.0, so the price checks can tell the two source
    // columns apart.
    addSample(c, S("0000000001"), S("000001"), S("G1"), false, 8.5);
    Dataset ds(&c, S("ds"), S("select * from cproduct"));
    ds.setSql(S("select * from cproduct"));
    ds.open();
    struct Case {
        int code;
        int columns; // ss included
        const char *price;
        const char *priceFrom;
    };
    // columns counts the returned (column, value) pairs, ss included. price names the caller
    // column that receives the price and priceFrom the sample column it is copied from. Zero means
    // that caller code gets no pairs.
    const Case cases[] = {{CallerCodes::Quotation, 26, "dj", "dj"},      {CallerCodes::ExportOrder, 23, "dj", "dj"},
                          {CallerCodes::ExportDocs, 23, "dj", "dj"},      {CallerCodes::Sales, 11, "dj_n", "dj"},
                          {CallerCodes::Purchase, 11, "dj_n", "dj"},      {CallerCodes::SalesReturn, 11, "dj_w", "dj_j"},
                          {CallerCodes::PurchaseReturn, 11, "dj_w", "dj_j"}, {CallerCodes::DomesticOrder, 0, "", ""},
                          {CallerCodes::SupplierStatement, 0, "", ""},   {CallerCodes::Menu, 0, "", ""}};
    for (const Case &k : cases) {
        const CustLineFields f = customerSampleLineFields(k.code, ds);
        ASSERT_EQ(f.size(), k.columns) << k.code;
        if (!k.columns)
            continue;
        // Every non-empty mapping ends with ss = 1.
        EXPECT_EQ(f.last(), (QPair<QString, QVariant>(S("ss"), 1))) << k.code;
        bool found = false;
        for (const auto &[col, v] : f)
            if (col == S(k.price)) {
                found = true;
                // For example a sales return takes dj_w from dj_j, 1.0 here, not from dj's 8.5.
                EXPECT_DOUBLE_EQ(v.toDouble(), ds.value(S(k.priceFrom)).toDouble()) << k.code;
            }
        EXPECT_TRUE(found) << k.code;
        // the export order and document lines have no product size
        for (const auto &[col, v] : f)
            if (k.code != CallerCodes::Quotation)
                EXPECT_NE(col, S("l1")) << k.code;
        // a domestic line takes the maker's code as its djh, never keeping the last sample's
        const bool domestic = k.code == CallerCodes::Sales || k.code == CallerCodes::Purchase ||
                              k.code == CallerCodes::SalesReturn || k.code == CallerCodes::PurchaseReturn;
        bool djh = false;
        for (const auto &[col, v] : f)
            if (col == S("djh")) {
                djh = true;
                // P01 is the pvid addSample writes.
                EXPECT_EQ(v.toString(), S("P01")) << k.code;
            }
        EXPECT_EQ(djh, domestic) << k.code;
    }
}

namespace {
struct ImportFixture {
    test::TestHome home;
    // home is declared first, so it is built before this reference to its connection is taken.
    Connection &c = home.dm().ADOCon;
    ImportFixture(int samples) {
        addCustomer(c, S("000001"), S("001"), S("甲"), S("7"));
        addCustomer(c, S("000002"), S("002"), S("乙"), S("7"));
        c.runTransaction([&] {
            for (int i = 1; i <= samples; ++i)
                addSample(c, QStringLiteral("%1").arg(i, 10, 10, QLatin1Char('0')), S("000001"),
                          QStringLiteral("G%1").arg(i, 4, 10, QLatin1Char('0')), true, i);
        });
        addSample(c, S("0000009999"), S("000002"), S("X1"), true); // another customer's mark
        c.exec(S("insert into bjlist (intno) values ('0000000100')"));
        // the quotation holds a line with a sample, and another document a line with a higher key
        c.exec(S("insert into bjdetail (intno, mainintno, spintno, gsbh, dj, ss) values "
                 "('0000000005','0000000100','OLD','OLD',99,7)"));
        c.exec(S("insert into bjdetail (intno, mainintno) values ('0000000041','0000000077')"));
    }
    QStringList lines(const char *col) {
        QStringList out;
        QSqlQuery q = c.exec(S("select %1 from bjdetail where mainintno='0000000100' order by intno").arg(S(col)));
        while (q.next())
            out << q.value(0).toString();
        return out;
    }
};
} // namespace

TEST(CustomerSamples, ImportFillsTheCurrentLineThenAppendsAndLeavesOneEmptyLine) {
    ImportFixture f(3);
    // Only 000001's three marked rows come back, not 000002's X1.
    const QVector<QVariantMap> rows = readMarkedSamples(f.c, S("000001"));
    ASSERT_EQ(rows.size(), 3);
    QString empty;
    // The arguments are caller code, document key, current line key and rows. The count returned
    // is the number of samples written, and the pointer receives the key of the empty line left at
    // the end.
    EXPECT_EQ(importMarkedSamples(f.c, CallerCodes::Quotation, S("0000000100"), S("0000000005"), rows, &empty), 3);
    // The current line takes G0001. G0002 and G0003 get 42 and 43 after 41, the highest key in
    // bjdetail though it belongs to another document, and the empty line gets 44.
    EXPECT_EQ(empty, S("0000000044"));
    // the current line took the first sample; the new keys follow the whole table's last key
    EXPECT_EQ(f.lines("intno"), (QStringList{S("0000000005"), S("0000000042"), S("0000000043"), S("0000000044")}));
    EXPECT_EQ(f.lines("gsbh"), (QStringList{S("G0001"), S("G0002"), S("G0003"), QString()}));
    // dj copies each sample's number; the empty line has dj 0 and ss 0.
    EXPECT_EQ(f.lines("dj"), (QStringList{S("1"), S("2"), S("3"), S("0")}));
    EXPECT_EQ(f.lines("ss"), (QStringList{S("1"), S("1"), S("1"), S("0")}));
    EXPECT_EQ(f.lines("spintno").last(), QString());
    // spds is not copied by the import
    EXPECT_TRUE(f.c.scalar(S("select spds from bjdetail where intno='0000000005'")).isNull());
}

TEST(CustomerSamples, ImportDrawsItsKeysFromTheLineCounter) {
    ImportFixture f(3);
    // another editor drew keys up to 0000000069 and deleted its lines
    f.c.exec(S("delete from nextno where tablename='bjdetail'"));
    f.c.exec(S("insert into nextno (tablename, intno) values ('bjdetail','70')"));
    QString empty;
    EXPECT_EQ(importMarkedSamples(f.c, CallerCodes::Quotation, S("0000000100"), S("0000000005"),
                                  readMarkedSamples(f.c, S("000001")), &empty),
              3);
    EXPECT_EQ(f.lines("intno"), (QStringList{S("0000000005"), S("0000000070"), S("0000000071"), S("0000000072")}));
    EXPECT_EQ(empty, S("0000000072"));
    // on the server the keys come from the table's sequence, which starts past the counter
    if (!f.c.isPostgres())
        EXPECT_EQ(f.c.scalar(S("select intno from nextno where tablename='bjdetail'")).toString().toInt(), 73);
}

TEST(CustomerSamples, ImportTakes200AndRefuses201) {
    {
        // 200 marked samples are accepted. The current line takes one, 199 are appended and one
        // empty line follows: 201 lines in all.
        ImportFixture f(200);
        EXPECT_EQ(importMarkedSamples(f.c, CallerCodes::Quotation, S("0000000100"), S("0000000005"),
                                      readMarkedSamples(f.c, S("000001"))),
                  200);
        EXPECT_EQ(f.lines("intno").size(), 201);
    }
    {
        // 201 marked samples are refused with the too-many message, and the current line still
        // holds OLD afterwards.
        ImportFixture f(201);
        try {
            importMarkedSamples(f.c, CallerCodes::Quotation, S("0000000100"), S("0000000005"),
                                readMarkedSamples(f.c, S("000001")));
            FAIL() << "no refusal";
        } catch (const Refusal &r) {
            EXPECT_EQ(r.message(), S("选择导出记录太多,不能导出!"));
        }
        EXPECT_EQ(f.lines("gsbh"), QStringList{S("OLD")});
    }
}

TEST(CustomerSamples, ImportWithAWrongCodeWritesNothing) {
    ImportFixture f(2);
    // Sales has a mapping in the double-click test yet imports nothing here. Menu, the supplier
    // statement code and 99 return 0 as well.
    for (int code : {CallerCodes::Sales, CallerCodes::Menu, CallerCodes::SupplierStatement, 99})
        EXPECT_EQ(importMarkedSamples(f.c, code, S("0000000100"), S("0000000005"), readMarkedSamples(f.c, S("000001"))),
                  0);
    EXPECT_EQ(f.lines("gsbh"), QStringList{S("OLD")});
    // Still only the fixture's two bjdetail rows.
    EXPECT_EQ(f.c.scalar(S("select count(*) from bjdetail")).toInt(), 2);
}

TEST(CustomerSamples, ClearingMarksReachesEveryCustomer) {
    ImportFixture f(2);
    // The fixture marks samples of both customers; clearing takes no customer and must leave no
    // szbj true anywhere.
    clearCustomerSampleMarks(f.c);
    EXPECT_EQ(f.c.scalar(S("select count(*) from cproduct where szbj=:t"), {{S("t"), true}}).toInt(), 0);
}

TEST(CustomerSamples, AnEmptyMarkCountsAsNotSet) {
    test::TestHome home;
    Tfrdm &dm = home.dm();
    Connection &c = dm.ADOCon;
    addSample(c, S("0000000001"), S("000001"), S("G1"), false);
    addSample(c, S("0000000002"), S("000001"), S("G2"), true);
    // An invalid QVariant and a null bool both count as unmarked, as do 0 and false; only true
    // counts.
    EXPECT_FALSE(sampleMarked(QVariant()));
    EXPECT_FALSE(sampleMarked(QVariant(QMetaType::fromType<bool>())));
    EXPECT_FALSE(sampleMarked(QVariant(0)));
    EXPECT_FALSE(sampleMarked(QVariant(false)));
    EXPECT_TRUE(sampleMarked(QVariant(true)));
    // Only G2 is read as marked; G1 was inserted unmarked.
    EXPECT_EQ(readMarkedSamples(c, S("000001")).size(), 1);
    // the toggle of an empty mark sets it
    applyFind(*dm.Aqcproduct, customerSamples(S("000001")));
    dm.Aqcproduct->first();
    toggleSelected(*dm.Aqcproduct);
    // The check reads row 0000000001 back from the database, so the toggle must reach cproduct,
    // not only the dataset.
    EXPECT_TRUE(c.scalar(S("select szbj from cproduct where intno='0000000001'")).toBool());
}

TEST(CustomerSamples, SelectAllMarksOnlyTheListedRows) {
    test::TestHome home;
    Tfrdm &dm = home.dm();
    Connection &c = dm.ADOCon;
    addSample(c, S("0000000001"), S("000001"), S("AB1"));
    addSample(c, S("0000000002"), S("000001"), S("CD1"));
    // Company code AB lists only AB1, so marking the listed rows must leave CD1 unmarked.
    applyFind(*dm.Aqcproduct, customerSampleFind(S("000001"), S("公司编号"), S("AB")));
    markListedSamples(c, *dm.Aqcproduct);
    EXPECT_EQ(readMarkedSamples(c, S("000001")).size(), 1);
    // The dataset cursor ends back on the first row, recNo 0.
    EXPECT_EQ(dm.Aqcproduct->recNo(), 0);
}

TEST(CustomerSamples, ListsAndFindsStayWithTheCustomer) {
    test::TestHome home;
    Connection &c = home.dm().ADOCon;
    addSample(c, S("0000000001"), S("000001"), S("AB1"));
    addSample(c, S("0000000002"), S("000002"), S("AB2"));
    // Only 000001's sample moves to group 000001000002. The group find for that group returns AB1,
    // and another group returns nothing.
    c.exec(S("update cproduct set orderid='000001000002' where intno='0000000001'"));
    EXPECT_EQ(column(c, customerSamples(S("000001")), "gsbh"), QStringList{S("AB1")});
    // B matches inside AB1, while AB2 of customer 000002 is left out.
    EXPECT_EQ(column(c, customerSampleFind(S("000001"), S("公司编号"), S("B")), "gsbh"), QStringList{S("AB1")});
    EXPECT_EQ(column(c, customerGroupSamples(S("000001"), S("000001000002")), "gsbh"), QStringList{S("AB1")});
    EXPECT_TRUE(column(c, customerGroupSamples(S("000001"), S("000001000003")), "gsbh").isEmpty());
}

TEST(CustomerSamples, ExportIntoTheSourceFolderKeepsThePictures) {
    QTemporaryDir local;
    QDir(local.path()).mkpath(S("A1"));
    // Helpers that write and read a file's bytes; read gives an empty array when the file cannot
    // be opened.
    auto write = [](const QString &path, const QByteArray &data) {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(data);
    };
    auto read = [](const QString &path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    write(local.filePath(S("G1.jpg")), "one");
    write(local.filePath(S("A1/G2.jpg")), "two");
    // G1 has no category and sits in the picture root. G2's category A1 puts its picture in the A1
    // folder.
    const QVector<QVariantMap> rows{{{S("gsbh"), S("G1")}, {S("splbh"), S("")}},
                                    {{S("gsbh"), S("G2")}, {S("splbh"), S("A1")}}};
    // the picture folder, its category folder, and the folder through another spelling
    for (const QString &target : {local.path(), local.filePath(S("A1")), local.path() + S("/A1/..")}) {
        // Each export returns 0 and leaves both source pictures as they were, whichever spelling
        // names the target.
        EXPECT_EQ(exportSamplePictures(rows, local.path(), target), 0) << target.toStdString();
        EXPECT_EQ(read(local.filePath(S("G1.jpg"))), QByteArray("one")) << target.toStdString();
        EXPECT_EQ(read(local.filePath(S("A1/G2.jpg"))), QByteArray("two")) << target.toStdString();
    }
    // Exporting into A1 copied G1.jpg there, and exporting into the root copied G2.jpg up from A1.
    EXPECT_EQ(read(local.filePath(S("A1/G1.jpg"))), QByteArray("one"));
    EXPECT_EQ(read(local.filePath(S("G2.jpg"))), QByteArray("two"));
}

TEST(CustomerSamples, ExportPathsStayInsideTheirFolders) {
    QTemporaryDir local, target;
    QDir(local.path()).mkpath(S("A1"));
    auto write = [](const QString &path) {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write("jpg");
    };
    write(local.filePath(S("A1/G1.jpg")));
    write(local.filePath(S("G2.jpg")));
    // G1 in category A1 and G2 in the root are exported. The gsbh ../G3 and the category .. point
    // outside their folders, and afterwards the target holds only G1.jpg and G2.jpg.
    const QVector<QVariantMap> rows{{{S("gsbh"), S("G1")}, {S("splbh"), S("A1")}},
                                    {{S("gsbh"), S("G2")}, {S("splbh"), S("")}},
                                    {{S("gsbh"), S("../G3")}, {S("splbh"), S("")}},
                                    {{S("gsbh"), S("G4")}, {S("splbh"), S("..")}}};
    EXPECT_EQ(exportSamplePictures(rows, local.path(), target.path()), 0);
    EXPECT_TRUE(QFile::exists(target.filePath(S("G1.jpg"))));
    EXPECT_TRUE(QFile::exists(target.filePath(S("G2.jpg"))));
    EXPECT_EQ(QDir(target.path()).entryList(QDir::Files).size(), 2);
    // exportPictureFile returns an empty path for a name with a parent step or a separator. For G1
    // it returns the absolute target path with .jpg added.
    EXPECT_TRUE(exportPictureFile(target.path(), S("../x")).isEmpty());
    EXPECT_TRUE(exportPictureFile(target.path(), S("a/b")).isEmpty());
    EXPECT_EQ(exportPictureFile(target.path(), S("G1")), QDir(target.path()).absoluteFilePath(S("G1.jpg")));
}

// ---------------------------------------------------------------- the browser

TEST(CustomerSampleBrowser, CustomerFindPadsTheCodeAndKeepsToVisibleCustomers) {
    test::TestHome home;
    Connection &c = home.dm().ADOCon;
    addCustomer(c, S("000001"), S("000012"), S("甲"), S("7"));
    addCustomer(c, S("000002"), S("100012"), S("乙"), S("7"));
    addCustomer(c, S("000003"), S("000013"), S("丙"), S("8"));
    QString shown;
    // A code of 12 is left-padded with zeros to six digits, 000012. It is reported through shown
    // and searched as that code, so 100012 is not found.
    FindQuery q = cproductCustomerFind(c, S("7"), S("编号"), S("12"), 0, &shown);
    EXPECT_EQ(shown, S("000012"));
    QStringList ids = column(c, q, "id");
    ids.sort();
    // the padded code is searched, not the bare "12"
    EXPECT_EQ(ids, (QStringList{S("000012")}));
    // More than six digits keep the last six: 1234567 becomes 234567.
    q = cproductCustomerFind(c, S("7"), S("编号"), S("1234567"), 0, &shown);
    EXPECT_EQ(shown, S("234567"));
    // empty: every customer he may see
    q = cproductCustomerFind(c, S("7"), S("编号"), S(""), 0, &shown);
    EXPECT_EQ(column(c, q, "id").size(), 2);
    // Rights text 473 sees all three customers, including 003 of operator 8.
    q = cproductCustomerFind(c, S("473"), S("编号"), S(""), 0, &shown);
    EXPECT_EQ(column(c, q, "id").size(), 3);
    // By name, 丙 is found for operator 8, whose customer it is, and not for operator 7.
    q = cproductCustomerFind(c, S("8"), S("客户名"), S("丙"), 0, nullptr);
    EXPECT_EQ(column(c, q, "id"), QStringList{S("000013")});
    q = cproductCustomerFind(c, S("7"), S("客户名"), S("丙"), 0, nullptr);
    EXPECT_TRUE(column(c, q, "id").isEmpty());
    // no item: the grid column picks the field; a column past 联系人 does nothing
    q = cproductCustomerFind(c, S("473"), QString(), S("乙"), 1, nullptr);
    EXPECT_EQ(column(c, q, "id"), QStringList{S("100012")});
    EXPECT_FALSE(cproductCustomerFind(c, S("473"), QString(), S("乙"), 7, nullptr).run);
}

TEST(CustomerSampleBrowser, QuickFindsPrefixesFuzzyFindsContents) {
    test::TestHome home;
    Connection &c = home.dm().ADOCon;
    addSample(c, S("0000000001"), S("000001"), S("AB100"));
    addSample(c, S("0000000002"), S("000001"), S("XAB20"));
    addSample(c, S("0000000003"), S("000002"), S("AB300"));
    // Quick find matches from the start: AB finds AB100 but not XAB20, and 000002's AB300 never
    // appears. Fuzzy find also takes XAB20.
    EXPECT_EQ(column(c, cproductSampleFind(S("000001"), S("公司编号"), S("AB"), false), "gsbh"), QStringList{S("AB100")});
    QStringList fuzzy = column(c, cproductSampleFind(S("000001"), S("公司编号"), S("AB"), true), "gsbh");
    fuzzy.sort();
    EXPECT_EQ(fuzzy, (QStringList{S("AB100"), S("XAB20")}));
    // An empty text for 货号 lists both of 000001's samples. An item such as 条码 gives a query whose
    // run is false.
    EXPECT_EQ(column(c, cproductSampleFind(S("000001"), S("货号"), S(""), false), "gsbh").size(), 2);
    EXPECT_FALSE(cproductSampleFind(S("000001"), S("条码"), S("AB"), false).run);
}

TEST(CustomerSampleBrowser, DeleteAllTakesOnlyThatCustomersRows) {
    ImportFixture f(3);
    // Deleting 000001's samples leaves 000002's X1 and both customer rows.
    deleteCustomerSamples(f.c, S("000001"));
    EXPECT_EQ(f.c.scalar(S("select count(*) from cproduct")).toInt(), 1);
    EXPECT_EQ(f.c.scalar(S("select count(*) from customer")).toInt(), 2);
}

TEST(CustomerSampleBrowser, PickWritesNumbersAndNeverHalfALine) {
    test::TestHome home;
    Tfrdm &dm = home.dm();
    Connection &c = dm.ADOCon;
    addSample(c, S("0000000001"), S("000001"), S("G1"), false, 4.25);
    // spnh and spmz are nulled, so the pick must still produce numbers for them: spnh comes back
    // as a valid 0.
    c.exec(S("update cproduct set spnh=null, spmz=null"));
    Dataset ds(&c, S("ds"), S("select * from cproduct"));
    ds.setSql(S("select * from cproduct"));
    ds.open();
    const CustLineFields f = cproductPickFields(ds);
    QVariantMap m;
    for (const auto &[k, v] : f)
        m.insert(k, v);
    // 24 pairs, with dj copied from the sample and ss 1.
    EXPECT_EQ(f.size(), 24);
    EXPECT_DOUBLE_EQ(m.value(S("dj")).toDouble(), 4.25);
    EXPECT_TRUE(m.value(S("spnh")).isValid());
    EXPECT_DOUBLE_EQ(m.value(S("spnh")).toDouble(), 0.0);
    EXPECT_EQ(m.value(S("ss")).toInt(), 1);
}

// ---------------------------------------------------------------- the editor

TEST(CustomerSampleEditor, OnlyTheSalesPriceIsStored) {
    test::TestHome home;
    Connection &c = home.dm().ADOCon;
    addSample(c, S("0000000001"), S("000001"), S("G1"), false, 2.0);
    addSample(c, S("0000000002"), S("000001"), S("G2"), false, 2.0);
    // Snapshots a whole cproduct row as a column-to-value map, so every column can be compared
    // before and after the save.
    const auto before = [&](const char *key) {
        QSqlQuery q = c.exec(S("select * from cproduct where intno=:k"), {{S("k"), S(key)}});
        q.next();
        QVariantMap m;
        for (int i = 0; i < q.record().count(); ++i)
            m.insert(q.record().fieldName(i), q.value(i));
        return m;
    };
    const QVariantMap a = before("0000000001"), b = before("0000000002");
    // Only row 1's dj may change: with dj removed, row 1 must equal its snapshot, and row 2 must
    // be untouched.
    saveCustomerSamplePrice(c, S("0000000001"), 7.75, kAdministratorNo);
    QVariantMap after = before("0000000001");
    EXPECT_DOUBLE_EQ(after.value(S("dj")).toDouble(), 7.75);
    after.remove(S("dj"));
    QVariantMap was = a;
    was.remove(S("dj"));
    EXPECT_EQ(after, was);
    EXPECT_EQ(before("0000000002"), b);
}

TEST(CustomerSampleEditor, ASaveThatReachesNoRowIsRefused) {
    test::TestHome home;
    Connection &c = home.dm().ADOCon;
    addSample(c, S("0000000001"), S("000001"), S("G1"), false, 2.0);
    // A key that matches no row and an empty key must each throw the changed-record refusal.
    for (const char *key : {"0000000002", ""}) {
        try {
            saveCustomerSamplePrice(c, S(key), 7.75, kAdministratorNo);
            ADD_FAILURE() << "no refusal for '" << key << "'";
        } catch (const Refusal &r) {
            EXPECT_EQ(r.message(), S("该记录已被其他用户删除或修改,请刷新后重试!"));
        }
    }
    // No row holds 7.75 and the row count is unchanged, so a save that misses writes and inserts
    // nothing.
    EXPECT_EQ(c.scalar(S("select count(*) from cproduct where dj=7.75")).toInt(), 0);
    EXPECT_EQ(c.scalar(S("select count(*) from cproduct")).toInt(), 1);
}
