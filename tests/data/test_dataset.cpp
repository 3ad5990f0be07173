/*
 * Exercises the dataset and connection layer against a fresh `test::TestHome` per test, whose
 * `Tfrdm` data module holds the `ADOCon` connection and named datasets. Each test seeds rows
 * through `Connection::exec` with named bound values. It then opens a `Dataset` via `setSql` or
 * `clearSql`/`addSql` plus `setParam`, moves through it, and edits with edit, setValue and post or
 * cancel. Results are checked both through the dataset and through a direct `scalar` query on the
 * connection, so the checks see what was really written. `AQcom` serves as a scratch dataset and
 * is cleared before each reuse. The error hook is global, so a test that sets it clears it again.
 */
#include "data/datasetmodel.h"
#include "data/dm.h"
#include "data/errors.h"
#include "support/testhome.h"

#include <gtest/gtest.h>

using namespace mx;

namespace {

// Binds `intno`, `id` and `name` as named values `a`, `b` and `c`, so texts with backslashes,
// quotes or leading zeros reach the table unchanged; the result is not checked here.
void addCustomer(Connection &c, const QString &intno, const QString &id, const QString &name) {
    c.exec(QStringLiteral("insert into customer (intno, id, name) values (:a, :b, :c)"),
           {{QStringLiteral("a"), intno}, {QStringLiteral("b"), id}, {QStringLiteral("c"), name}});
}

// Adds a `cproduct` row tied to a customer through `cuintno`; these are the detail rows that
// `MasterDetailFollow` expects `Aqcproduct` to show for the current customer.
void addCustomerSample(Connection &c, const QString &intno, const QString &cuintno, const QString &spmc) {
    c.exec(QStringLiteral("insert into cproduct (intno, cuintno, spmc) values (:a, :b, :c)"),
           {{QStringLiteral("a"), intno}, {QStringLiteral("b"), cuintno}, {QStringLiteral("c"), spmc}});
}

} // namespace

TEST(Dataset, NumericCellRule) {
    test::TestHome home;
    Tfrdm &dm = home.dm();
    // Seeds `sl`=5 and `dj_w`=2.5, so both the change to `sl` and the kept `dj_w` can be told
    // apart from defaults.
    dm.ADOCon.exec(QStringLiteral("insert into outdetail (intno, mainintno, spmc, sl, dj_w) values "
                                  "('0000000001', '0901C00001', 'cup', 5, 2.5)"));
    Dataset *d = dm.AQoutdetail;
    d->setSql(QStringLiteral("select * from outdetail"));
    d->open();
    ASSERT_EQ(d->recordCount(), 1);

    // emptied quantity stores 0, not NULL
    d->edit();
    // Empty text into a numeric cell; the read at 46-47 expects a stored 0 and not NULL.
    d->field(QStringLiteral("sl")).setText(QString());
    d->post();
    // letters in the price cell: conversion error, value kept
    d->edit();
    // The throw leaves the field as it was, and `cancel` then ends the edit, so 2.5 is still
    // stored when checked at 48.
    EXPECT_THROW(d->field(QStringLiteral("dj_w")).setText(QStringLiteral("abc")), ConvertError);
    d->cancel();

    // Reads through the connection rather than the dataset, so the check covers the stored row and
    // not a cached value.
    QSqlQuery q = dm.ADOCon.exec(QStringLiteral("select sl, dj_w from outdetail"));
    ASSERT_TRUE(q.next());
    EXPECT_FALSE(q.value(0).isNull());
    EXPECT_EQ(q.value(0).toDouble(), 0);
    EXPECT_DOUBLE_EQ(q.value(1).toDouble(), 2.5);
}

TEST(Dataset, GridModelRefusesLettersAndKeepsValue) {
    test::TestHome home;
    Tfrdm &dm = home.dm();
    dm.ADOCon.exec(QStringLiteral("insert into bjdetail (intno, mainintno, dj_j) values ('0000000001', 'B1', 7)"));
    QString reported;
    // Per the expectation below, `setData` does not throw; the failure reaches this global hook,
    // which checks that it is a `ConvertError`.
    setErrorHook([](const std::exception &e, const QString &) {
        // the grid edit reports through the hook instead of throwing across Qt
        EXPECT_NE(dynamic_cast<const ConvertError *>(&e), nullptr);
    });
    dm.AQbjdetail->open();
    DatasetModel model(dm.AQbjdetail);
    // `columnOf` gives a negative column for an unknown name, hence the `ASSERT_GE` before using
    // it in an index.
    const int col = model.columnOf(QStringLiteral("dj_j"));
    ASSERT_GE(col, 0);
    // Letters are refused: `setData` returns false and the hook above runs.
    EXPECT_FALSE(model.setData(model.index(0, col), QStringLiteral("x1")));
    // Valid text is both accepted and posted; the direct query at 67 sees 12.25 and the dataset is
    // back in `Browse` at 68.
    EXPECT_TRUE(model.setData(model.index(0, col), QStringLiteral("12.25")));
    // Resets the global hook so its lambda does not outlive this test.
    setErrorHook(nullptr);
    EXPECT_DOUBLE_EQ(dm.ADOCon.scalar(QStringLiteral("select dj_j from bjdetail")).toDouble(), 12.25);
    EXPECT_EQ(dm.AQbjdetail->state(), Dataset::Browse);
}

TEST(Dataset, MasterDetailFollow) {
    test::TestHome home;
    Tfrdm &dm = home.dm();
    addCustomer(dm.ADOCon, QStringLiteral("000001"), QStringLiteral("A"), QStringLiteral("Alpha"));
    addCustomer(dm.ADOCon, QStringLiteral("000002"), QStringLiteral("B"), QStringLiteral("Beta"));
    addCustomerSample(dm.ADOCon, QStringLiteral("0000000001"), QStringLiteral("000001"), QStringLiteral("a1"));
    addCustomerSample(dm.ADOCon, QStringLiteral("0000000002"), QStringLiteral("000002"), QStringLiteral("b1"));
    addCustomerSample(dm.ADOCon, QStringLiteral("0000000003"), QStringLiteral("000002"), QStringLiteral("b2"));
    // Ordering by `intno` makes the first customer `000001` (one sample) and the next `000002`
    // (two samples), which the counts below rely on.
    dm.Aqcustomer->setSql(QStringLiteral("SELECT * from customer order by intno"));
    dm.Aqcustomer->open();
    // `Aqcproduct` is never opened here; opening the master `Aqcustomer` makes it active and
    // filters it to the current customer.
    ASSERT_TRUE(dm.Aqcproduct->isActive());
    EXPECT_EQ(dm.Aqcproduct->recordCount(), 1);
    // Moving the master reloads the detail: customer `000002` has samples `b1` and `b2`.
    dm.Aqcustomer->next();
    EXPECT_EQ(dm.Aqcproduct->recordCount(), 2);
    EXPECT_EQ(dm.Aqcproduct->field(QStringLiteral("spmc")).asString(), QStringLiteral("b1"));
    // Moving back filters the detail again, down to the one sample of `000001`.
    dm.Aqcustomer->first();
    EXPECT_EQ(dm.Aqcproduct->recordCount(), 1);
}

TEST(Dataset, RefreshKeepsCurrentRowAndLeadingZeros) {
    test::TestHome home;
    Tfrdm &dm = home.dm();
    // `arg(i, 6, 10, '0')` pads to six digits, e.g. 4 becomes `"000004"`, so keys keep their
    // leading zeros and sort as text.
    for (int i = 1; i <= 5; ++i)
        addCustomer(dm.ADOCon, QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')), QStringLiteral("C%1").arg(i),
                    QStringLiteral("n%1").arg(i));
    Dataset *d = dm.Aqcustomer;
    d->setSql(QStringLiteral("SELECT * from customer order by intno"));
    d->open();
    // `locate` makes the matching row current and returns false when no row matches.
    ASSERT_TRUE(d->locate(QStringLiteral("intno"), QStringLiteral("000004")));
    // a row before it appears elsewhere: refresh must stay on the same customer
    addCustomer(dm.ADOCon, QStringLiteral("000000"), QStringLiteral("Z"), QStringLiteral("zero"));
    // `refresh` re-reads the rows and follows the current key, not the old position: `000004` is
    // now at `recNo` 4, counting from zero.
    d->refresh();
    EXPECT_EQ(d->field(QStringLiteral("intno")).asString(), QStringLiteral("000004"));
    EXPECT_EQ(d->recNo(), 4);
    d->first();
    // The new `000000` row is first, which shows `refresh` really read the table again.
    EXPECT_EQ(d->field(QStringLiteral("intno")).asString(), QStringLiteral("000000"));
}

TEST(Dataset, EditPostWritesOneRowAndAppendInsertsIt) {
    test::TestHome home;
    Tfrdm &dm = home.dm();
    addCustomer(dm.ADOCon, QStringLiteral("000001"), QStringLiteral("A"), QStringLiteral("Alpha"));
    addCustomer(dm.ADOCon, QStringLiteral("000002"), QStringLiteral("B"), QStringLiteral("Beta"));
    Dataset *d = dm.Aqcustomer;
    d->setSql(QStringLiteral("SELECT * from customer order by intno"));
    d->open();
    int resets = 0;
    // Counts full reloads; posting an edit is expected to write the single row without re-reading
    // the result.
    QObject::connect(d, &Dataset::reset, [&] { ++resets; });
    // From the first row to `000002`, the row edited below.
    d->next();
    d->edit();
    d->setValue(QStringLiteral("name"), QStringLiteral("Bravo"));
    d->post();
    EXPECT_EQ(resets, 0); // no re-read of the table
    // `append` starts a new row, and `post` then inserts it; the count check at 132 sees three
    // rows.
    d->append();
    d->setValue(QStringLiteral("intno"), QStringLiteral("000003"));
    d->setValue(QStringLiteral("name"), QStringLiteral("Gamma"));
    d->post();
    EXPECT_EQ(dm.ADOCon.scalar(QStringLiteral("select name from customer where intno='000002'")).toString(),
              QStringLiteral("Bravo"));
    // The untouched `000001` keeps its name, so the update reached only the current row.
    EXPECT_EQ(dm.ADOCon.scalar(QStringLiteral("select name from customer where intno='000001'")).toString(),
              QStringLiteral("Alpha"));
    EXPECT_EQ(dm.ADOCon.scalar(QStringLiteral("select count(*) from customer")).toInt(), 3);
    // Deletes the current record; the table count drops from 3 to 2.
    d->deleteRecord();
    EXPECT_EQ(dm.ADOCon.scalar(QStringLiteral("select count(*) from customer")).toInt(), 2);
}

TEST(Dataset, DisplayFormatsAndScratchProtocol) {
    test::TestHome home;
    Tfrdm &dm = home.dm();
    // With `bank` emptied, the one insert below is the only row `AQbank` can show.
    dm.ADOCon.exec(QStringLiteral("delete from bank")); // the account below alone, the cash account deleted
    Dataset *q = dm.AQcom;
    // The scratch dataset is closed before its SQL is replaced, then closed again after `execSql`.
    q->close();
    q->clearSql();
    // `addSql` appends lines that together form one statement; placeholders `:p1`..`:p4` are
    // filled by `setParam`.
    q->addSql(QStringLiteral("insert into bank (intno, id, name, balance)"));
    q->addSql(QStringLiteral("values (:p1, :p2, :p3, :p4)"));
    q->setParam(QStringLiteral("p1"), QStringLiteral("0000000001"));
    q->setParam(QStringLiteral("p2"), QStringLiteral("01"));
    q->setParam(QStringLiteral("p3"), QStringLiteral("x'); drop table bank; --"));
    q->setParam(QStringLiteral("p4"), 1234567.5);
    q->execSql();
    q->close();
    // The format is set before `open`: with `"0,.00"`, 1234567.5 shows as `"1,234,567.50"`, with
    // grouped thousands and two fixed decimals.
    dm.AQbank->setDisplayFormat(QStringLiteral("balance"), QStringLiteral("0,.00"));
    dm.AQbank->open();
    ASSERT_EQ(dm.AQbank->recordCount(), 1);
    EXPECT_EQ(dm.AQbank->field(QStringLiteral("balance")).displayText(), QStringLiteral("1,234,567.50"));
    EXPECT_EQ(dm.AQbank->field(QStringLiteral("name")).asString(), QStringLiteral("x'); drop table bank; --"));
    // `intno` comes back as text with its leading zeros.
    EXPECT_EQ(dm.AQbank->field(QStringLiteral("intno")).asString(), QStringLiteral("0000000001"));
}

TEST(Dataset, DesignDisplayFormatsOfTheDataModule) {
    test::TestHome home;
    // the data module as built, before a start puts the options' formats on it
    {
        // A module built alone inside this block, not through `home.dm()`, shows the formats it
        // has before any start changes them. It is destroyed at the closing brace.
        Tfrdm dm;
        struct Case {
            const char *dataset, *field, *format;
        };
        // Each entry names a dataset, a field and its expected format; the empty format for
        // `Aqkcsp.sl` means none is set.
        const Case cases[] = {
            {"AQhbzl", "hbhl", "0.00#"},
            {"Aqcustomer", "sprate", "0.00#"},
            {"Aqcproduct", "sprate", "0.00#"},
            {"AQoutwlist", "hbhl", "0.00#"},
            {"AQbjlist", "hjtj", "0.000"},
            {"AQplanlist", "amount", "0.00"},
            {"AQbjdetail", "l1", "0.#"},
            {"AQoutwdetail", "spnh", "0.#"},
            {"Aqplandetail", "sl_out", "0.#"},
            {"Aqplandetail", "dj_j", "0.00#"},
            {"Aqkcsp", "spnh", "0.#"},
            {"Aqkcsp", "spzs", "0.#"},
            {"Aqkcsp", "sl", ""},
            {"Aqkcsp", "sptj", "0.000"},
            {"AQproduct", "sl_out_m", "0.#"},
            {"AQproduct", "spzz", "0.00"},
            {"AQoutlist", "hjsl", "#.##"},
            {"AQoutlist", "taxrate", "0.##"},
            {"AQoutdetail", "dj_n", "#.#####"},
            {"AQoutdetail", "amount", "#.##"},
            {"AQbank", "rest0", "0.00"},
        };
        for (const Case &c : cases) {
            // `dataset` finds a dataset by name; a null result stops the test before the format
            // lookup dereferences it.
            Dataset *d = dm.dataset(QString::fromLatin1(c.dataset));
            ASSERT_NE(d, nullptr) << c.dataset;
            EXPECT_EQ(d->displayFormat(QString::fromLatin1(c.field)), QString::fromLatin1(c.format))
                << c.dataset << "." << c.field;
        }
    }
    Tfrdm &dm = home.dm();
    // a currency rate shows with two to three decimals
    dm.ADOCon.exec(QStringLiteral("insert into hbzl (intno, name, hbhl) values ('0000000002', 'USD', 6.825)"));
    dm.AQhbzl->open();
    ASSERT_TRUE(dm.AQhbzl->locate(QStringLiteral("name"), QStringLiteral("USD")));
    EXPECT_EQ(dm.AQhbzl->field(QStringLiteral("hbhl")).displayText(), QStringLiteral("6.825"));
    dm.AQhbzl->close();
}

TEST(Dataset, DateconfigRowAppendedAtFirstEdit) {
    test::TestHome home;
    Tfrdm &dm = home.dm();
    // With no row left, `editDateconfig` must create one.
    dm.ADOCon.exec(QStringLiteral("delete from dateconfig"));
    // `editDateconfig` leaves `ATdateconfig` open for editing; here it appends a row, so `post`
    // inserts it and the count becomes 1.
    dm.editDateconfig();
    dm.ATdateconfig->setValue(QStringLiteral("ksdate"), QDate(2010, 1, 1).startOfDay());
    dm.ATdateconfig->setValue(QStringLiteral("jsdate"), QDate(2010, 1, 31).startOfDay());
    dm.ATdateconfig->post();
    EXPECT_EQ(dm.ADOCon.scalar(QStringLiteral("select count(*) from dateconfig")).toInt(), 1);
    dm.ATdateconfig->close();
    // The second call edits the existing row rather than adding one, so the count stays 1.
    dm.editDateconfig();
    dm.ATdateconfig->setValue(QStringLiteral("bz"), true);
    dm.ATdateconfig->post();
    EXPECT_EQ(dm.ADOCon.scalar(QStringLiteral("select count(*) from dateconfig")).toInt(), 1);
    dm.ATdateconfig->close();
    // Reopening reads back from the table: `jsdate` from the first edit and `bz` from the second
    // are both kept.
    dm.ATdateconfig->open();
    EXPECT_EQ(dm.ATdateconfig->field(QStringLiteral("jsdate")).asDateTime().date(), QDate(2010, 1, 31));
    EXPECT_TRUE(dm.ATdateconfig->field(QStringLiteral("bz")).asBoolean());
}

TEST(Connection, AddToFromTwoConnections) {
    test::TestHome home;
    Tfrdm &dm = home.dm();
    dm.ADOCon.exec(QStringLiteral("insert into bank (intno, id, name) values ('0000000001', '01', 'cash')"));
    // A separate connection to the same database, owned by the returned pointer; `get()` lends it
    // to the loop.
    auto second = home.openSecondConnection();
    // 1000 rounds, each with one add of 1 per connection, alternating between them; the expected
    // 2000 shows that no add is lost and that the unset starting balance counts as zero.
    for (int i = 0; i < 1000; ++i) {
        for (Connection *c : {&dm.ADOCon, second.get()}) {
            // Each add runs in its own transaction, committed before the other connection takes
            // its turn.
            Transaction t(*c);
            c->addTo(QStringLiteral("bank"), QStringLiteral("balance"), 1, QStringLiteral("intno"),
                     QStringLiteral("0000000001"));
            t.commit();
        }
    }
    EXPECT_EQ(dm.ADOCon.scalar(QStringLiteral("select balance from bank where intno = '0000000001'")).toDouble(), 2000);
}

TEST(Dataset, ValuesComeBackWithTheirColumnKinds) {
    test::TestHome home;
    Tfrdm &dm = home.dm();
    Connection &c = dm.ADOCon;
    // A leap day with seconds, so both the date and the time part must survive the round trip.
    const QDateTime when(QDate(2024, 2, 29), QTime(23, 59, 58));
    // Binds a text with quotes, a double, a bool, a date-time, a plain date and a numeric-looking
    // text, one for each kind checked below.
    c.exec(QStringLiteral("insert into product (intno, spmc, dj, szbj, spdate, sptime, remark) "
                          "values (:a, :b, :c, :d, :e, :f, :g)"),
           {{QStringLiteral("a"), QStringLiteral("0000000007")},
            {QStringLiteral("b"), QStringLiteral("青花瓷瓶 'A' \"B\"")},
            {QStringLiteral("c"), 12.345},
            {QStringLiteral("d"), true},
            {QStringLiteral("e"), when},
            {QStringLiteral("f"), QDate(2024, 3, 1)},
            {QStringLiteral("g"), QStringLiteral("12")}});
    // A row with only its key, so its other columns keep their defaults or NULL for the second
    // query.
    c.exec(QStringLiteral("insert into product (intno) values ('0000000008')"));

    Dataset *d = dm.AQcom;
    d->clearSql();
    d->addSql(QStringLiteral("select intno, spmc, dj, sl, szbj, spdate, sptime, remark, barcode from product"));
    // `:p1` appears twice and binds at both places; the `|| 'x'` branch matches nothing, so only
    // one row comes back.
    d->addSql(QStringLiteral("where intno = :p1 or intno = :p1 || 'x' order by intno"));
    d->setParam(QStringLiteral("p1"), QStringLiteral("0000000007"));
    d->open();
    ASSERT_EQ(d->recordCount(), 1);
    EXPECT_EQ(d->field(QStringLiteral("intno")).asString(), QStringLiteral("0000000007"));
    EXPECT_EQ(d->field(QStringLiteral("spmc")).asString(), QStringLiteral("青花瓷瓶 'A' \"B\""));
    EXPECT_DOUBLE_EQ(d->field(QStringLiteral("dj")).asFloat(), 12.345);
    EXPECT_EQ(d->field(QStringLiteral("dj")).type(), QMetaType::Double);
    // `sl` was never given, yet reads as 0 rather than NULL.
    EXPECT_EQ(d->field(QStringLiteral("sl")).value().toDouble(), 0); // default of a posted number
    EXPECT_TRUE(d->field(QStringLiteral("szbj")).asBoolean());
    EXPECT_EQ(d->field(QStringLiteral("szbj")).type(), QMetaType::Bool);
    EXPECT_EQ(d->field(QStringLiteral("spdate")).asDateTime(), when);
    EXPECT_EQ(d->field(QStringLiteral("spdate")).asDateTime().time(), QTime(23, 59, 58));
    // A `QDate` bound into `sptime` reads back as midnight of that day.
    EXPECT_EQ(d->field(QStringLiteral("sptime")).asDateTime(), QDate(2024, 3, 1).startOfDay());
    // `"12"` stays text and is not turned into a number.
    EXPECT_EQ(d->field(QStringLiteral("remark")).asString(), QStringLiteral("12"));
    EXPECT_TRUE(d->field(QStringLiteral("barcode")).isNull());

    // a row of defaults and NULLs, bound by a bool and a date
    d->clearSql();
    // Row `0000000007` has `szbj` true and is filtered out; row `0000000008` passes with its
    // default false and NULL date.
    d->addSql(QStringLiteral("select intno, szbj, spdate, spmc from product where szbj = :p1 and (spdate is null or spdate < :p2)"));
    d->setParam(QStringLiteral("p1"), false);
    d->setParam(QStringLiteral("p2"), when);
    d->open();
    ASSERT_EQ(d->recordCount(), 1);
    EXPECT_EQ(d->field(QStringLiteral("intno")).asString(), QStringLiteral("0000000008"));
    EXPECT_FALSE(d->field(QStringLiteral("szbj")).asBoolean());
    EXPECT_TRUE(d->field(QStringLiteral("spdate")).isNull());
    // A NULL date reads as an invalid `QDateTime`, and a NULL text, at 291, as an empty `QString`.
    EXPECT_FALSE(d->field(QStringLiteral("spdate")).asDateTime().isValid());
    EXPECT_TRUE(d->field(QStringLiteral("spmc")).isNull());
    EXPECT_EQ(d->field(QStringLiteral("spmc")).asString(), QString());

    // computed columns read as numbers
    d->clearSql();
    d->addSql(QStringLiteral("select count(*) as n, sum(dj) as total, max(spmc) as top from product"));
    // This statement has no placeholders, so the `p1`/`p2` bindings of the previous query are
    // dropped first.
    d->clearParams();
    d->open();
    // Aggregate columns have no table column to take a type from, yet `n` (2 rows) counts as
    // numeric.
    EXPECT_TRUE(d->isNumericField(d->fieldIndex(QStringLiteral("n"))));
    EXPECT_EQ(d->field(QStringLiteral("n")).asInteger(), 2);
    EXPECT_DOUBLE_EQ(d->field(QStringLiteral("total")).asFloat(), 12.345);
    // `max` over the text column passes over the NULL name of the second row.
    EXPECT_EQ(d->field(QStringLiteral("top")).asString(), QStringLiteral("青花瓷瓶 'A' \"B\""));

    // an empty result still names its fields
    d->clearSql();
    d->addSql(QStringLiteral("select intno, dj from product where intno = :p1"));
    d->setParam(QStringLiteral("p1"), QStringLiteral("nothing"));
    d->open();
    // Even with no rows, the field list (two columns, `dj` numeric) is known from the statement.
    EXPECT_TRUE(d->isEmpty());
    EXPECT_TRUE(d->eof());
    EXPECT_EQ(d->fieldCount(), 2);
    EXPECT_TRUE(d->isNumericField(d->fieldIndex(QStringLiteral("dj"))));

    // a column that is not there is a database error, and the dataset stays closed
    d->clearSql();
    d->addSql(QStringLiteral("select nosuchcolumn from product"));
    // `open` throws `DatabaseError`, and `isActive` is false afterwards.
    EXPECT_THROW(d->open(), DatabaseError);
    EXPECT_FALSE(d->isActive());
}

// Texts come back exactly as Qt reads the stored bytes, on the fast path and past it; equal texts
// read close together share storage, and texts that only look alike do not.
TEST(Dataset, TextsComeBackAsStored) {
    test::TestHome home;
    Tfrdm &dm = home.dm();
    Connection &c = dm.ADOCon;
    // The two equal `"个"` entries in a row test shared storage, and the pair that differs only in
    // its middle digit must not share.
    const QStringList texts = {
        QStringLiteral("A"),
        QStringLiteral("SP-000123"),                         // eight bytes and more
        QStringLiteral("0123456789abcdefXYZ"),               // past sixteen
        QStringLiteral("青花瓷瓶"),
        QStringLiteral("杯 cup 12oz（样品）！，"),            // full-width punctuation
        QStringLiteral("café ñ ß"),                          // two-byte sequences
        QStringLiteral("𝄞 emoji 😀 after"),                  // four-byte sequences
        QStringLiteral("ABCDEFGH-1-IJKLMNOP"),               // same length, ends and start ...
        QStringLiteral("ABCDEFGH-2-IJKLMNOP"),               // ... as this one
        QStringLiteral("个"),
        QStringLiteral("个"),
        QStringLiteral(""),
        QStringLiteral("a\u00a0b \u200b\u3000"),
    };
    // Keys are the list index padded to ten digits, so ordering by `intno` returns row r holding
    // `texts[r]`.
    for (int i = 0; i < texts.size(); ++i)
        c.exec(QStringLiteral("insert into product (intno, spmc) values (:a, :b)"),
               {{QStringLiteral("a"), QStringLiteral("%1").arg(i, 10, 10, QLatin1Char('0'))}, {QStringLiteral("b"), texts[i]}});
    // bytes that are no plain UTF-8 can only be stored in SQLite
    const QList<QByteArray> odd = {
        QByteArray::fromHex("efbbbf41"),   // a byte-order mark first
        QByteArray::fromHex("41efbbbf42"), // and inside
        QByteArray::fromHex("ff41"),       // not UTF-8 at all
        QByteArray::fromHex("4180"),       // a lone continuation byte
        QByteArray::fromHex("41e6a0"),     // a cut sequence
        QByteArray::fromHex("c0af"),       // overlong
        QByteArray::fromHex("e080af"),
        QByteArray::fromHex("eda080"),     // a surrogate
        QByteArray::fromHex("efbfbe"),     // non-characters
        QByteArray::fromHex("efb790"),
        QByteArray::fromHex("410042"),     // a NUL inside
    };
    // A hex literal cast to text writes the raw bytes without UTF-8 conversion. Keys of the form
    // `"9"` plus nine digits sort after all the rows above.
    if (!c.isPostgres())
        for (int i = 0; i < odd.size(); ++i)
            c.exec(QStringLiteral("insert into product (intno, spmc) values (:a, cast(x'%1' as text))")
                       .arg(QString::fromLatin1(odd[i].toHex())),
                   {{QStringLiteral("a"), QStringLiteral("9%1").arg(i, 9, 10, QLatin1Char('0'))}});

    Dataset *d = dm.AQcom;
    d->clearSql();
    d->addSql(QStringLiteral("select intno, spmc from product order by intno"));
    d->open();
    // On Postgres only the texts are present; elsewhere the odd byte rows follow them.
    ASSERT_EQ(d->recordCount(), texts.size() + (c.isPostgres() ? 0 : odd.size()));
    for (int r = 0; r < texts.size(); ++r) {
        // `value(row, column)` reads any row without moving the current one.
        const QVariant v = d->value(r, 1);
        EXPECT_EQ(v.typeId(), QMetaType::QString) << r;
        EXPECT_EQ(v.toString(), texts[r]) << r;
        // An empty text comes back as an empty string, not a NULL one.
        EXPECT_FALSE(v.toString().isNull()) << r; // an empty text is not NULL
    }
    for (int i = 0; i < (c.isPostgres() ? 0 : odd.size()); ++i) {
        const QString got = d->value(texts.size() + i, 1).toString();
        // The expected text is what Qt's own UTF-8 decoding makes of the same bytes, whatever it
        // substitutes.
        EXPECT_EQ(got, QString::fromUtf8(odd[i])) << odd[i].toHex().constData();
        // The character past the end must be 0, so the returned string is NUL-terminated.
        EXPECT_EQ(got.utf16()[got.size()], 0) << odd[i].toHex().constData();
    }
}

// A text handed out is the caller's own: it stays as it was when its row changes, the rows are
// read again or the dataset closes, ends with a NUL, and changing it changes nothing else.
TEST(Dataset, TextsHandedOutAreTheCallersOwn) {
    test::TestHome home;
    Tfrdm &dm = home.dm();
    Connection &c = dm.ADOCon;
    for (int i = 0; i < 3; ++i)
        c.exec(QStringLiteral("insert into product (intno, spmc) values (:a, :b)"),
               {{QStringLiteral("a"), QStringLiteral("000000000%1").arg(i)}, {QStringLiteral("b"), QStringLiteral("样品%1号").arg(i)}});
    Dataset *d = dm.AQcom;
    d->clearSql();
    d->addSql(QStringLiteral("select intno, spmc from product order by intno"));
    // Names the table that `post` writes to; this dataset's SQL is set by hand.
    d->setUpdateTable(QStringLiteral("product"));
    d->open();
    QString first = d->value(0, 1).toString();
    QString second = d->value(1, 1).toString();
    // Kept as a `QVariant` to show that a held variant keeps its text too.
    const QVariant third = d->value(2, 1);

    // Row index 1 is `"样品1号"`, the row whose name `post` changes while `second` still holds the
    // old text.
    d->moveTo(1);
    d->edit();
    d->field(QStringLiteral("spmc")).setValue(QStringLiteral("改过的名称"));
    d->post();
    EXPECT_EQ(second, QStringLiteral("样品1号"));
    EXPECT_EQ(d->value(1, 1).toString(), QStringLiteral("改过的名称"));
    // Refreshing and then closing must not touch the texts already handed out.
    d->refresh();
    d->close();
    EXPECT_EQ(first, QStringLiteral("样品0号"));
    EXPECT_EQ(second, QStringLiteral("样品1号"));
    EXPECT_EQ(third.toString(), QStringLiteral("样品2号"));
    // The held copy still ends with a NUL after its last character.
    EXPECT_EQ(first.utf16()[first.size()], 0);

    // growing one of them leaves the others and the rows read later as they were
    first.append(QStringLiteral("，加长"));
    second.clear();
    EXPECT_EQ(first, QStringLiteral("样品0号，加长"));
    EXPECT_EQ(third.toString(), QStringLiteral("样品2号"));
    // A copy taken out of the variant and changed leaves the variant's own text alone.
    QString last = third.toString();
    last.append(QStringLiteral("!"));
    EXPECT_EQ(third.toString(), QStringLiteral("样品2号"));
    // Reopening reads from the table, which the changes to the held strings never reached.
    d->open();
    EXPECT_EQ(d->value(0, 1).toString(), QStringLiteral("样品0号"));
    EXPECT_EQ(d->value(2, 1).toString(), QStringLiteral("样品2号"));
}

// A field set again and again while every earlier value is still held keeps each of them and
// its own latest value, past the point where the texts are moved to fresh storage.
TEST(Dataset, ManyChangesWhileTheirTextsAreHeld) {
    test::TestHome home;
    Tfrdm &dm = home.dm();
    dm.ADOCon.exec(QStringLiteral("insert into product (intno, spmc) values ('0000000001', '前一行'), "
                                  "('0000000002', '原名'), ('0000000003', '后一行')"));
    Dataset *d = dm.AQcom;
    d->clearSql();
    d->addSql(QStringLiteral("select intno, spmc from product order by intno"));
    d->setUpdateTable(QStringLiteral("product"));
    d->open();
    d->moveTo(1);
    d->edit();
    // One `Field` handle is used for every change; `setValue` is called through a const handle.
    const Field name = d->field(QStringLiteral("spmc"));
    std::vector<QString> held;
    // 70000 values are all kept alive together, so the dataset must not reuse storage still held
    // by earlier texts.
    const int n = 70000;
    held.reserve(n);
    for (int i = 0; i < n; ++i) {
        name.setValue(QStringLiteral("名称%1").arg(i));
        held.push_back(name.asString());
    }
    // Every 997th held value is checked, about 71 samples, each against the text it was set to.
    for (int i = 0; i < n; i += 997)
        ASSERT_EQ(held[size_t(i)], QStringLiteral("名称%1").arg(i));
    EXPECT_EQ(held.back(), QStringLiteral("名称%1").arg(n - 1));
    EXPECT_EQ(name.asString(), QStringLiteral("名称%1").arg(n - 1));
    // The rows before and after the edited one keep their names.
    EXPECT_EQ(d->value(0, 1).toString(), QStringLiteral("前一行"));
    EXPECT_EQ(d->value(2, 1).toString(), QStringLiteral("后一行"));
    // `cancel` brings back the value from before `edit`, despite 70000 changes in between.
    d->cancel();
    EXPECT_EQ(name.asString(), QStringLiteral("原名"));
}

// A joined column keeps the type its own table gives it: the catalogue's manufacturer code comes
// from provider.id, a text, though the first table with an "id" column counts it; and a column of
// the update table keeps the schema's kind.
TEST(Dataset, JoinedColumnsKeepTheirOwnTablesTypes) {
    test::TestHome home;
    Tfrdm &dm = home.dm();
    Connection &c = dm.ADOCon;
    // Provider codes are texts; `'0012'` would lose its leading zeros if the column were read as a
    // number.
    c.exec(QStringLiteral("insert into provider (intno, id, name) values ('000001', 'AB-07', '甲厂'), "
                          "('000002', '0012', '乙厂')"));
    c.exec(QStringLiteral("insert into product (intno, pvintno, gsbh, sphh, dj) values "
                          "('0000000001', '000001', 'G1', 'H1', 2.5), ('0000000002', '000002', 'G2', 'H2', 3)"));
    // Each case runs the same columns, once with an update table and once without.
    const struct {
        const char *name;
        const char *sql;
        const char *updateTable; // "" for none
    } cases[] = {
        {"catalogue with its update table", "select a.intno, gsbh, dj, b.id, b.name from product a, provider b "
                                            "where a.pvintno = b.intno order by a.intno",
         "product"},
        {"join without an update table", "select a.intno, gsbh, dj, b.id, b.name from product a join provider b "
                                         "on a.pvintno = b.intno order by a.intno",
         ""},
    };
    for (const auto &t : cases) {
        SCOPED_TRACE(t.name);
        // A dataset on the stack, given the connection, a name and its SQL directly.
        Dataset d(&c, QStringLiteral("joined"), QString::fromLatin1(t.sql));
        if (*t.updateTable)
            d.setUpdateTable(QLatin1String(t.updateTable), QStringLiteral("intno"));
        d.open();
        ASSERT_EQ(d.recordCount(), 2);
        // `id` must be typed from `provider`, where it is text, in both cases.
        EXPECT_EQ(d.fieldType(d.fieldIndex(QStringLiteral("id"))), QMetaType::QString);
        EXPECT_FALSE(d.isNumericField(d.fieldIndex(QStringLiteral("id"))));
        EXPECT_EQ(d.field(QStringLiteral("id")).asString(), QStringLiteral("AB-07"));
        EXPECT_EQ(d.field(QStringLiteral("id")).displayText(), QStringLiteral("AB-07"));
        d.next();
        EXPECT_EQ(d.field(QStringLiteral("id")).asString(), QStringLiteral("0012")); // leading zeros kept
        // `dj` keeps the product table's double type; the integer literal 3 reads back as 3.0.
        EXPECT_EQ(d.fieldType(d.fieldIndex(QStringLiteral("dj"))), QMetaType::Double);
        EXPECT_DOUBLE_EQ(d.field(QStringLiteral("dj")).asFloat(), 3);
        EXPECT_EQ(d.field(QStringLiteral("name")).asString(), QStringLiteral("乙厂"));
    }
}

// A backslash typed into a find is a letter on both engines, whether the pattern is bound to a
// plain statement or a dataset; a statement naming its own escape keeps it.
TEST(Connection, BackslashInBoundPatternMatchesItself) {
    test::TestHome home;
    Connection &c = home.dm().ADOCon;
    // The C++ literal `"a\\b"` stores a, backslash, b, next to `"ab"` and `"a_b"`.
    addCustomer(c, QStringLiteral("000001"), QStringLiteral("B1"), QStringLiteral("a\\b"));
    addCustomer(c, QStringLiteral("000002"), QStringLiteral("B2"), QStringLiteral("ab"));
    addCustomer(c, QStringLiteral("000003"), QStringLiteral("B3"), QStringLiteral("a_b"));
    // Traced cases: `a\%` matches only `a\b` (1) because the backslash is literal, where an escape
    // would mean the text `a%` and match nothing. `%\%` finds the one name with a backslash, which
    // `id = 'B2'` excludes (0), and `not like` leaves 2. With `escape '!'`, `a!_b` matches only
    // `a_b`; bare `a_b` matches both `a\b` and `a_b`.
    const struct {
        const char *sql, *param;
        int count;
    } cases[] = {
        {"select count(*) from customer where (name like :p)", "%a\\b%", 1},
        {"select count(*) from customer where name like :p", "a\\%", 1},
        {"select count(*) from customer where (name LIKE :p) and id = 'B2'", "%\\%", 0},
        {"select count(*) from customer where name not like :p", "%\\%", 2},
        {"select count(*) from customer where name like :p escape '!'", "a!_b", 1},
        {"select count(*) from customer where name like :p", "a_b", 2},
    };
    // Each case runs twice, as a plain `scalar` with a parameter map and through a `Dataset` with
    // `setParam`, and both must give the same count.
    for (const auto &k : cases) {
        const QString sql = QString::fromLatin1(k.sql);
        const QVariantMap p{{QStringLiteral("p"), QString::fromLatin1(k.param)}};
        EXPECT_EQ(c.scalar(sql, p).toInt(), k.count) << k.sql << " " << k.param;
        Dataset d(&c, QStringLiteral("likeslash"));
        d.setSql(sql);
        d.setParam(QStringLiteral("p"), p.value(QStringLiteral("p")));
        d.open();
        // The single row holds the count in column 0.
        EXPECT_EQ(d.value(0, 0).toInt(), k.count) << k.sql << " " << k.param;
    }
}

// A find typed in either case finds the row on both engines, through a plain statement and a
// dataset alike; a quoted "like" stays the text it is.
TEST(Connection, LikeMatchesLettersOfEitherCase) {
    test::TestHome home;
    Tfrdm &dm = home.dm();
    Connection &c = dm.ADOCon;
    addCustomer(c, QStringLiteral("000001"), QStringLiteral("HM-01"), QStringLiteral("Toy Factory"));
    // The names `"like"` and `"LIKE"` are data, used by the placeholder check and the last case.
    addCustomer(c, QStringLiteral("000002"), QStringLiteral("hm-02"), QStringLiteral("like"));
    addCustomer(c, QStringLiteral("000003"), QStringLiteral("JX-03"), QStringLiteral("LIKE"));
    // Traced: `hm%` finds `HM-01` and `hm-02` (2), and `%X%` finds `JX-03` (1). `not like 'HM%'`
    // leaves 1, and `name = 'like'` matches only the lower-case row, since `=` stays
    // case-sensitive while `like` does not. The `:like` query above matches both `"like"` and
    // `"LIKE"` (2).
    const struct {
        const char *sql, *param;
        int count;
    } cases[] = {
        {"select count(*) from customer where id like :p", "hm%", 2},
        {"select count(*) from customer where id LIKE :p", "%X%", 1},
        {"select count(*) from customer where (name like :p)", "%factory%", 1},
        {"select count(*) from customer where id not like :p", "HM%", 1},
        {"select count(*) from customer where name = 'like' and id like :p", "%", 1},
    };
    // a placeholder of that name is bound as it is written
    EXPECT_EQ(c.scalar(QStringLiteral("select count(*) from customer where name like :like"),
                       {{QStringLiteral("like"), QStringLiteral("like")}})
                  .toInt(),
              2);
    // Each case runs twice, as a plain statement and through a dataset, so both paths must match
    // letters in either case.
    for (const auto &k : cases) {
        const QString sql = QString::fromLatin1(k.sql);
        const QVariantMap p{{QStringLiteral("p"), QString::fromLatin1(k.param)}};
        EXPECT_EQ(c.scalar(sql, p).toInt(), k.count) << k.sql << " " << k.param;
        Dataset d(&c, QStringLiteral("likecase"));
        d.setSql(sql);
        d.setParam(QStringLiteral("p"), p.value(QStringLiteral("p")));
        d.open();
        EXPECT_EQ(d.value(0, 0).toInt(), k.count) << k.sql << " " << k.param;
    }
}
