/*
 * Unit tests for the opening-balance functions. They cover the search queries behind the product,
 * customer, supplier and bank lists, applying those queries to the data module's datasets, carton
 * and quantity conversion, the check on typed values, saving dialog boxes into the current row
 * against concurrent changes, and deleting rows that have no key. Each test gets a fresh TestHome
 * through Fixture, seeds rows with raw SQL on the data module's connection, and reads results back
 * with column(). The save and delete functions work on a dataset's current row, so every test
 * applies a query with applyOpeningQuery or opens the dataset before calling them.
 */
#include "accounts/opening.h"
#include "data/dataset.h"
#include "data/dm.h"
#include "data/errors.h"
#include "support/testhome.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace mx;

namespace {

// Converts a UTF-8 literal so the non-ASCII criteria, names and values reach Qt intact.
QString S(const char *s) { return QString::fromUtf8(s); }

// dm and c bind to objects inside home, so home must stay declared first: members are initialised
// in declaration order.
struct Fixture : ::testing::Test {
    test::TestHome home;
    Tfrdm &dm = home.dm();
    Connection &c = dm.ADOCon;
    // the searches below count the accounts they add: a new office's cash account 101 goes first
    const bool noPresetAccount = (c.exec(S("delete from bank where id = '101'")), true);

    // Writes restss as 0 and the carton size into sl_s, defaulting to 12; rest is the opening
    // stock that the "初值非0" search looks at.
    void addProduct(const QString &key, const QString &sphh, const QString &spmc, const QString &pv, double rest,
                    double perCarton = 12) {
        c.exec(S("insert into product (intno, sphh, spmc, pvintno, rest, restss, sl_s) values (:k,:h,:m,:p,:r,0,:s)"),
               {{S("k"), key}, {S("h"), sphh}, {S("m"), spmc}, {S("p"), pv}, {S("r"), rest}, {S("s"), perCarton}});
    }
    // The table name is spliced in with arg, so callers pass only the fixed table names; tel is
    // empty and balance and rest are 0 unless given.
    void addParty(const QString &table, const QString &key, const QString &id, const QString &name,
                  const QString &tel = {}, double balance = 0, double rest = 0) {
        c.exec(S("insert into %1 (intno, id, name, tel, balance, rest) values (:k,:i,:n,:t,:b,:r)").arg(table),
               {{S("k"), key}, {S("i"), id}, {S("n"), name}, {S("t"), tel}, {S("b"), balance}, {S("r"), rest}});
    }
    // Keeps dataset order, so comparing against an unsorted expected list also checks the query's
    // ORDER BY.
    QStringList column(Dataset &ds, const QString &field) {
        QStringList out;
        for (int r = 0; r < ds.recordCount(); ++r)
            out << ds.value(r, ds.fieldIndex(field)).toString();
        return out;
    }
};

} // namespace

// Products 1 and 2 share pvintno 7 and product 3 has none, so A-150 appears in no case; A-100 is
// listed before B-200 although it was inserted after it.
TEST_F(Fixture, StockSearchListsSamplesWithManufacturerOrderedByArticle) {
    addProduct(S("1"), S("B-200"), S("杯子"), S("7"), 0);
    addProduct(S("2"), S("A-100"), S("盘子"), S("7"), 24);
    addProduct(S("3"), S("A-150"), S("无厂家"), QString(), 5);
    Dataset &ds = *dm.AQproduct;

    // With empty text every product that has a manufacturer is listed; " -20 " is trimmed and
    // matched inside "B-200"; "盘" matches within the name; "初值非0" ignores the text and keeps only
    // A-100, whose rest is 24.
    struct Case {
        const char *criterion, *text;
        QStringList expected;
    } cases[] = {
        {"货号", "", {S("A-100"), S("B-200")}},
        {"货号", " -20 ", {S("B-200")}},
        {"品名", "盘", {S("A-100")}},
        {"初值非0", "anything", {S("A-100")}},
    };
    for (const Case &k : cases) {
        // Every case applies its own query to the same dataset, so no case sees the rows of the
        // one before.
        applyOpeningQuery(ds, productOpeningQuery(S(k.criterion), S(k.text)));
        EXPECT_EQ(column(ds, S("sphh")), k.expected) << k.criterion << " " << k.text;
    }
}

// The rows are inserted with keys 2, 1, 3 but listed by code. "东" matches both at the start of one
// name and in the middle of another, and "1234" matches both inside 5551234 and as the whole of
// 1234.
TEST_F(Fixture, PartySearchMatchesAnywhereOrderedByCode) {
    for (const char *t : {"customer", "provider"}) {
        const QString table = S(t);
        addParty(table, S("2"), S("0002"), S("东方贸易"), S("5551234"));
        addParty(table, S("1"), S("0001"), S("西方东进"), S("5559999"));
        addParty(table, S("3"), S("0003"), S("南方"), S("1234"));
        Dataset &ds = table == S("customer") ? *dm.Aqcustomer : *dm.AQprovider;
        applyOpeningQuery(ds, partyOpeningQuery(table, S("名称"), S("东")));
        EXPECT_EQ(column(ds, S("id")), (QStringList{S("0001"), S("0002")})) << t;
        applyOpeningQuery(ds, partyOpeningQuery(table, S("电话"), S("1234")));
        EXPECT_EQ(column(ds, S("id")), (QStringList{S("0002"), S("0003")})) << t;
        // An empty code text lists all three rows.
        applyOpeningQuery(ds, partyOpeningQuery(table, S("编号"), QString()));
        EXPECT_EQ(ds.recordCount(), 3) << t;
        // a criterion naming no item leaves the list as it is
        EXPECT_FALSE(partyOpeningQuery(table, S("别的"), S("x")).run);
    }
}

// The codes are chosen so that a prefix match on "0000000001" excludes both 0000000012 and
// 1000000001, whereas a substring match would not.
TEST_F(Fixture, BankSearchIsAPrefixSearchOnTheZeroPaddedCode) {
    addParty(S("bank"), S("1"), S("0000000001"), S("现金"));
    addParty(S("bank"), S("2"), S("0000000012"), S("工行"));
    addParty(S("bank"), S("3"), S("1000000001"), S("农行现金"));
    addParty(S("bank"), S("4"), S("0000000000"), S("建行"));
    Dataset &ds = *dm.AQbank;

    // The text " 1 " is trimmed and left-padded with zeros to ten digits, giving 0000000001, which
    // is reported back for the search box; the ids are sorted because this search's order is not
    // asserted.
    BankOpeningSearch s = bankOpeningQuery(S("编号"), S(" 1 "), S("id"));
    EXPECT_EQ(s.shownText, S("0000000001"));
    applyOpeningQuery(ds, s.query);
    QStringList ids = column(ds, S("id"));
    ids.sort();
    EXPECT_EQ(ids, QStringList{S("0000000001")});

    // empty text: the box shows ten zeros and only codes starting with them are listed
    s = bankOpeningQuery(S("编号"), QString(), S("id"));
    EXPECT_EQ(s.shownText, S("0000000000"));
    applyOpeningQuery(ds, s.query);
    EXPECT_EQ(column(ds, S("id")), QStringList{S("0000000000")});

    // A name search matches "农行" inside "农行现金" only.
    s = bankOpeningQuery(S("名称"), S("农行"), S("id"));
    applyOpeningQuery(ds, s.query);
    EXPECT_EQ(column(ds, S("id")), QStringList{S("1000000001")});

    // no criterion: the grid's current column, matched anywhere
    s = bankOpeningQuery(S("  "), S("现金"), S("name"));
    applyOpeningQuery(ds, s.query);
    ids = column(ds, S("id"));
    ids.sort();
    EXPECT_EQ(ids, (QStringList{S("0000000001"), S("1000000001")}));
    // With no criterion and accno as the current column, the query is marked not to run.
    EXPECT_FALSE(bankOpeningQuery(QString(), S("x"), S("accno")).query.run);
}

// openingQuantity multiplies cartons by the carton size (5×12=60, -2×12=-24); openingCartons
// divides and rounds (61/12≈5.08 gives 5), and a carton size of 0 yields an empty optional.
TEST_F(Fixture, ConversionBetweenCartonsAndQuantity) {
    EXPECT_EQ(openingQuantity(5, 12), 60);
    EXPECT_EQ(openingCartons(61, 12), 5);
    EXPECT_EQ(openingCartons(66, 12), 6); // 5.5 rounds up
    EXPECT_FALSE(openingCartons(61, 0).has_value());
    EXPECT_EQ(openingQuantity(-2, 12), -24);
}

// Only A has both balance and rest at 0, so it is dropped; a negative opening value such as C's -3
// counts as nonzero.
TEST_F(Fixture, PrintListsOnlyPartiesWithABalanceOrOpeningBalance) {
    addParty(S("customer"), S("1"), S("0001"), S("A"), {}, 0, 0);
    addParty(S("customer"), S("2"), S("0002"), S("B"), {}, 10, 0);
    addParty(S("customer"), S("3"), S("0003"), S("C"), {}, 0, -3);
    applyOpeningQuery(*dm.Aqcustomer, partyPrintQuery(S("customer")));
    QStringList ids = column(*dm.Aqcustomer, S("id"));
    ids.sort();
    EXPECT_EQ(ids, (QStringList{S("0002"), S("0003")}));
}

TEST_F(Fixture, SaveWritesTheBoxesIntoTheCurrentRow) {
    addParty(S("bank"), S("1"), S("0001"), S("现金"));
    Dataset &ds = *dm.AQbank;
    // An empty criterion and text with the column id still yield a runnable query here, unlike
    // accno above, so the one bank row becomes current.
    applyOpeningQuery(ds, bankOpeningQuery(QString(), QString(), S("id")).query);
    const QStringList boxes{S("name"), S("accno"), S("rest")};
    // readOpeningRow captures the row for the three boxes; the last argument names rest as the
    // numeric column, and id, which is not among the boxes, keeps 0001.
    saveOpeningRow(ds, readOpeningRow(ds, boxes),
                   {{S("name"), S("零用金")}, {S("accno"), S("62-01")}, {S("rest"), S("12.5")}}, {S("rest")});
    QSqlQuery q = c.exec(S("select id, name, accno, rest from bank where intno=:k"), {{S("k"), S("1")}});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), S("0001"));
    EXPECT_EQ(q.value(1).toString(), S("零用金"));
    EXPECT_EQ(q.value(2).toString(), S("62-01"));
    EXPECT_DOUBLE_EQ(q.value(3).toDouble(), 12.5);
    // The dataset's own row is refreshed too, not only the table.
    EXPECT_EQ(ds.value(S("name")).toString(), S("零用金"));

    // a lone "-" is no number: nothing is written
    EXPECT_THROW(saveOpeningRow(ds, readOpeningRow(ds, {S("rest")}), {{S("rest"), S("-")}}, {S("rest")}),
                 ConvertError);
    // After the failed conversion the dataset is back in Browse rather than left in edit, and the
    // stored 12.5 is untouched.
    EXPECT_EQ(ds.state(), Dataset::Browse);
    EXPECT_DOUBLE_EQ(c.scalar(S("select rest from bank where intno='1'")).toDouble(), 12.5);
    // A minus sign followed by digits is a valid number and is stored as -4.
    saveOpeningRow(ds, readOpeningRow(ds, {S("rest")}), {{S("rest"), S("-4")}}, {S("rest")});
    EXPECT_DOUBLE_EQ(c.scalar(S("select rest from bank where intno='1'")).toDouble(), -4);
    // a column the dialog did not read is never written
    EXPECT_THROW(saveOpeningRow(ds, readOpeningRow(ds, {S("rest")}), {{S("id"), S("0009")}}, {}), DatabaseError);
    // The attempt on id fails with DatabaseError and leaves the stored code unchanged.
    EXPECT_EQ(c.scalar(S("select id from bank where intno='1'")).toString(), S("0001"));
}

// An opening balance of an account, a customer or a supplier is an amount the books start from: kept
// to four decimals by the rule of stored amounts; an opening stock is a quantity, kept as typed.
TEST_F(Fixture, OpeningBalancesAreKeptToFourDecimals) {
    addParty(S("bank"), S("1"), S("0001"), S("现金"));
    addParty(S("customer"), S("1"), S("C1"), S("甲"));
    addParty(S("provider"), S("1"), S("P1"), S("乙"));
    addProduct(S("1"), S("H1"), S("杯"), S("1"), 0);
    struct Case {
        const char *table;
        Dataset *ds;
        const char *typed;
        double kept;
    };
    // 12.345678 keeps 12.3457, -0.00005 gives -0.0001 and 3.33335 gives 3.3334, so the typed
    // decimal is rounded half away from zero; the product quantity 2.345678 is stored unrounded.
    const Case cases[] = {{"bank", dm.AQbank, "12.345678", 12.3457},
                          {"customer", dm.Aqcustomer, "-0.00005", -0.0001},
                          {"provider", dm.AQprovider, "3.33335", 3.3334},
                          {"product", dm.AQproduct, "2.345678", 2.345678}};
    for (const Case &k : cases) {
        Dataset &ds = *k.ds;
        // Each dataset is reopened on its whole table so that the row with intno 1 is current
        // whatever the list's own search query filters.
        ds.close();
        ds.setSql(S("SELECT * from %1").arg(QLatin1String(k.table)));
        ds.open();
        saveOpeningRow(ds, readOpeningRow(ds, {S("rest")}), {{S("rest"), S(k.typed)}}, {S("rest")});
        // The stored value is compared exactly with the same double literal, so the save must
        // store precisely the rounded number.
        EXPECT_EQ(c.scalar(S("select rest from %1 where intno='1'").arg(QLatin1String(k.table))).toDouble(), k.kept)
            << k.table;
    }
}

// Another PC saves the row between this PC's read and its save: what the other PC saved in the
// columns this save does not write stays; a change of the written columns, or a removal, is
// refused with nothing written.
TEST_F(Fixture, SaveCarriesTheRowAsRead) {
    // A second connection stands in for another PC writing to the same database.
    auto other = home.openSecondConnection();
    // refused tells whether the save must fail; rest and name are the values expected afterwards,
    // and a null rest means the row is expected to be gone.
    const struct Case {
        const char *table, *otherSql;
        bool refused;
        const char *rest, *name;
    } cases[] = {
        {"customer", "update customer set name='乙方', tel='6660' where intno='1'", false, "12.5", "乙方"},
        {"provider", "update provider set name='乙方' where intno='1'", false, "12.5", "乙方"},
        {"customer", "update customer set rest=9 where intno='1'", true, "9", "甲方"},
        {"bank", "update bank set accno='77' where intno='1'", true, "1", "甲方"},
        {"customer", "delete from customer where intno='1'", true, nullptr, nullptr},
        // nothing changed meanwhile, and a value no decimal writes exactly compares alike
        {"customer", "update customer set rest=1.0/3 where intno='1'", false, "12.5", "甲方"},
    };
    // Each case starts from a single row with key 1, tel 5550, balance 3 and rest 1.
    for (const Case &k : cases) {
        const QString table = S(k.table);
        c.exec(S("delete from %1").arg(table));
        addParty(table, S("1"), S("0001"), S("甲方"), S("5550"), 3, 1);
        Dataset &ds = table == S("customer") ? *dm.Aqcustomer : table == S("bank") ? *dm.AQbank : *dm.AQprovider;
        // In the 1.0/3 case the update runs on this connection before the read, so the row read
        // already carries the value; every other case runs on the other connection between the
        // read and the save.
        const bool unchanged = QByteArray(k.otherSql).contains("1.0/3");
        if (unchanged)
            c.exec(S(k.otherSql));
        // Opens the whole table directly instead of through a list search.
        applyOpeningQuery(ds, OpeningQuery{true, {S("select * from %1").arg(table)}, {}});
        // Bank saves name, accno and rest and the others save only rest, which is why a changed
        // accno is refused for bank while a changed name is kept for customer and provider.
        const QStringList written =
            table == S("bank") ? QStringList{S("name"), S("accno"), S("rest")} : QStringList{S("rest")};
        const OpeningRead read = readOpeningRow(ds, written);
        if (!unchanged)
            other->exec(S(k.otherSql));
        QList<QPair<QString, QString>> texts{{S("rest"), S("12.5")}};
        if (table == S("bank"))
            texts << qMakePair(S("name"), S("甲方")) << qMakePair(S("accno"), S("88"));
        if (k.refused) {
            try {
                saveOpeningRow(ds, read, texts, {S("rest")});
                ADD_FAILURE() << k.otherSql << ": saved";
            } catch (const Refusal &r) {
                // A refusal must carry exactly the shared kRowChangedByOthers message.
                EXPECT_EQ(r.message(), QString::fromUtf8(kRowChangedByOthers)) << k.otherSql;
            }
        } else {
            saveOpeningRow(ds, read, texts, {S("rest")});
        }
        QSqlQuery q = c.exec(S("select rest, name, tel from %1 where intno='1'").arg(table));
        // In the removal case the table has no row and the dataset is left empty.
        if (!k.rest) {
            EXPECT_FALSE(q.next()) << k.otherSql;
            EXPECT_EQ(ds.recordCount(), 0) << k.otherSql;
            continue;
        }
        ASSERT_TRUE(q.next()) << k.otherSql;
        // QString::number prints 12.5, 9 and 1 without trailing zeros, matching the expected
        // texts.
        EXPECT_EQ(QString::number(q.value(0).toDouble()), S(k.rest)) << k.otherSql;
        EXPECT_EQ(q.value(1).toString(), S(k.name)) << k.otherSql;
        // Only the first customer case changes tel and is saved, so 6660 is expected there and the
        // seeded 5550 everywhere else.
        EXPECT_EQ(q.value(2).toString(), table == S("customer") && !k.refused && !unchanged ? S("6660") : S("5550"))
            << k.otherSql;
        // the list shows the row as stored now
        EXPECT_EQ(ds.value(S("name")).toString(), S(k.name)) << k.otherSql;
        EXPECT_EQ(ds.state(), Dataset::Browse) << k.otherSql;
    }
}

// Row 0003 is given an empty key and a nonzero rest; on the non-Postgres engine, rows 0002 and
// 0004 are added with a NULL key.
TEST_F(Fixture, AKeylessRowIsDeletedAloneByItsValues) {
    addParty(S("customer"), S("1"), S("0001"), S("A"));
    addParty(S("customer"), S(""), S("0003"), S("C"), S("5550"), 0, 7.5);
    // the embedded engine also keeps rows whose key is NULL
    const bool nullKeys = !c.isPostgres();
    if (nullKeys)
        for (const char *id : {"0002", "0004"})
            c.exec(S("insert into customer (id, name) values (:i, 'B')"), {{S("i"), S(id)}});
    Dataset &ds = *dm.Aqcustomer;
    // The empty code text lists every row, and ds.first() lands on 0001, which has a key.
    applyOpeningQuery(ds, partyOpeningQuery(S("customer"), S("编号"), QString()));
    ds.first();
    EXPECT_FALSE(isKeylessRow(ds));
    // only the row under the cursor goes, not every keyless row of the table
    ASSERT_TRUE(ds.locate(S("id"), S("0003")));
    EXPECT_TRUE(isKeylessRow(ds));
    // Only 0003 is removed, leaving 0001, 0002 and 0004 (three rows) with NULL keys, or just 0001
    // (one row) on Postgres; the dataset shrinks to match.
    deleteKeylessRow(ds);
    EXPECT_EQ(c.scalar(S("select count(*) from customer where id='0003'")).toInt(), 0);
    EXPECT_EQ(c.scalar(S("select count(*) from customer")).toInt(), nullKeys ? 3 : 1);
    EXPECT_EQ(ds.recordCount(), nullKeys ? 3 : 1);
    // a keyed row is never deleted this way
    ASSERT_TRUE(ds.locate(S("id"), S("0001")));
    // Deleting while a keyed row is current removes nothing.
    deleteKeylessRow(ds);
    EXPECT_EQ(c.scalar(S("select count(*) from customer where id='0001'")).toInt(), 1);
    if (!nullKeys)
        return;
    // 0004 is deleted by its values alone, leaving 0002, whose key is also NULL.
    ASSERT_TRUE(ds.locate(S("id"), S("0004")));
    EXPECT_TRUE(isKeylessRow(ds));
    deleteKeylessRow(ds);
    EXPECT_EQ(c.scalar(S("select count(*) from customer where id in ('0002','0004')")).toInt(), 1);
    // two rows alike in every value cannot be told apart: nothing goes
    c.exec(S("insert into customer (id, name) values ('0002', 'B')"));
    // The query is reapplied so the dataset also holds the second identical 0002 row.
    applyOpeningQuery(ds, partyOpeningQuery(S("customer"), S("编号"), QString()));
    ASSERT_TRUE(ds.locate(S("id"), S("0002")));
    EXPECT_THROW(deleteKeylessRow(ds), Refusal);
    EXPECT_EQ(c.scalar(S("select count(*) from customer where id='0002'")).toInt(), 2);
}

// The opening values take one leading minus and one decimal point, nothing else.
TEST(OpeningValues, SignedDecimalText) {
    // "" and a lone "-" pass because they can be the start of a number being typed; the save
    // rejects "-" later. A leading or trailing point passes, while a plus sign, an exponent, a
    // space or a comma do not.
    const struct {
        const char *text;
        bool ok;
    } cases[] = {{"", true},      {"-", true},   {"12", true},   {"-12.5", true}, {".5", true},
                 {"-.5", true},   {"12.", true}, {"--1", false}, {"1-2", false},  {"1.2.3", false},
                 {"1..2", false}, {"+1", false}, {"1e5", false}, {" 1", false},   {"1,5", false}};
    for (const auto &t : cases)
        EXPECT_EQ(isOpeningValueText(QString::fromLatin1(t.text)), t.ok) << t.text;
}
