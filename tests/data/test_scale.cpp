// The data layer at an office's scale: indexes, rows read by pages, compact rows, writes that
// must reach their row, numbers and texts that must fit their column.
#include "data/datasetmodel.h"
#include "data/dm.h"
#include "data/errors.h"
#include "data/format.h"
#include "data/schema.h"
#include "support/testhome.h"

#include <QSqlQuery>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace mx;

namespace {

// The engine's own account of how it would run a query.
QString queryPlan(Connection &c, QString sql, const QVariantMap &params) {
    // EXPLAIN is not a statement that takes parameters on the server: the test's own constants
    // go in as literals
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        sql.replace(QLatin1Char(':') + it.key(), QLatin1Char('\'') + c.toDb(it.value()).toString() + QLatin1Char('\''));
    // The parameters are already written into the text as literals, so the statement runs with an
    // empty map and has no placeholders left to bind.
    const QVariantMap none;
    QStringList out;
    // Postgres and SQLite report plans in different shapes. Each branch collects one plan line per
    // result row into the same list.
    if (c.isPostgres()) {
        // with a handful of rows the planner rightly prefers reading the table; the question
        // here is whether an index is there to be used at all
        c.exec(QStringLiteral("set enable_seqscan = off"));
        // Postgres's EXPLAIN returns one text column, each row one line of the plan tree, for
        // example a line naming an index scan and its index.
        QSqlQuery q = c.exec(QStringLiteral("explain ") + sql, none);
        while (q.next())
            out << q.value(0).toString();
        // Sequential scans are switched back on because the setting lasts for the session. Left
        // off, it would skew every later plan and query on this connection.
        c.exec(QStringLiteral("set enable_seqscan = on"));
    } else {
        // SQLite's EXPLAIN QUERY PLAN returns id, parent, notused and detail columns. The fourth
        // column holds the readable step, such as a search using an index.
        QSqlQuery q = c.exec(QStringLiteral("explain query plan ") + sql, none);
        while (q.next())
            out << q.value(3).toString();
    }
    // Joining the lines with newlines lets callers search one string and print the whole plan when
    // a check fails.
    return out.join(QLatin1Char('\n'));
}

// An index passes only if its name appears in the plan and the word Index does too. The name is a
// substring match, so a prefix like ix_cproduct_ accepts any index starting with it. A miss is
// recorded with ADD_FAILURE, which does not stop the test, so every lookup is checked in one run.
bool planUsesIndex(Connection &c, const QString &sql, const QVariantMap &params, const QString &index) {
    const QString plan = queryPlan(c, sql, params);
    const bool ok = plan.contains(index, Qt::CaseInsensitive) && plan.contains(QLatin1String("Index"), Qt::CaseInsensitive);
    if (!ok)
        ADD_FAILURE() << qPrintable(sql) << " plan:\n" << qPrintable(plan);
    return ok;
}

// These are the eleven line tables whose lookup by mainintno must go through their own index.
// dhdetail is checked here although the plan fill leaves it empty.
const char *const kLineTables[] = {"bjdetail", "plandetail", "outwdetail", "indetail", "inbackdetail", "dhdetail",
                                   "outdetail", "outbackdetail", "getdetail", "putdetail", "trandetail"};

// Rows enough, with their statistics, for the planner to weigh one index against another as it
// does on an office's database: many parties and accounts, years of dates.
void fillForPlans(Connection &c) {
    // Each row's date is n times nine hours after 2022-01-01. For n from 1 to 3000 that spans
    // 27000 hours, about 1125 days, reaching early 2025. The year 2024 therefore holds roughly 976
    // rows of each table.
    const QString date = c.isPostgres() ? QStringLiteral("timestamp '2022-01-01' + n * interval '9 hours'")
                                        : QStringLiteral("datetime('2022-01-01', '+' || (n * 9) || ' hours')");
    // This builds an SQL expression for a code with a set spread. For example, code("C", 300)
    // gives 'C0' to 'C299', so each of 300 customers has 10 of the 3000 rows, a selectivity the
    // planner can weigh.
    const auto code = [](const char *prefix, int spread) {
        return QStringLiteral("'%1' || cast(n % %2 as varchar(10))").arg(QLatin1String(prefix)).arg(spread);
    };
    // Each entry pairs a column with its generating expression. A table gets only the entries for
    // columns it actually has.
    const QList<QPair<QString, QString>> values = {{QStringLiteral("customerid"), code("C", 300)},
                                                   {QStringLiteral("billdate"), date},
                                                   {QStringLiteral("bankid"), code("B", 40)},
                                                   {QStringLiteral("sphh"), code("S", 500)},
                                                   {QStringLiteral("spmc"), code("N", 700)},
                                                   {QStringLiteral("mainintno"), code("M", 1000)}};
    // The tables that received rows are recorded so that only they are analyzed afterwards.
    QStringList filled;
    // One transaction covers all seventeen bulk inserts, so they commit together.
    Transaction t(c);
    for (const char *table : {"outdetail", "outbackdetail", "getdetail", "indetail", "inbackdetail", "putdetail",
                              "trandetail", "outlist", "outbacklist", "getlist", "inlist", "inbacklist", "putlist",
                              "tranlist", "bjdetail", "plandetail", "outwdetail"}) {
        const QString tn = QLatin1String(table);
        // Every row gets a distinct key, from F1 to F3000.
        QStringList cols{QStringLiteral("intno")}, exprs{QStringLiteral("'F' || cast(n as varchar(10))")};
        // findColumn reads the schema, so one value list serves both header and line tables. A
        // column the table lacks is simply left out of the insert.
        for (const auto &[col, expr] : values)
            if (findColumn(tn, col)) {
                cols << col;
                exprs << expr;
            }
        // The recursive CTE generates n from 1 to 3000. One INSERT ... SELECT per table writes all
        // its rows, a form both engines accept.
        c.exec(QStringLiteral("insert into %1 (%2) with recursive s(n) as (select 1 union all select n + 1 from s "
                              "where n < 3000) select %3 from s")
                   .arg(tn, cols.join(QLatin1Char(',')), exprs.join(QLatin1Char(','))));
        filled << tn;
    }
    t.commit();
    // only the tables filled: a table of one row is rightly read whole once its size is known
    for (const QString &tn : filled)
        c.exec(QStringLiteral("analyze %1").arg(tn));
}

// The fills' lookups: a party's or an account's rows of a period go by the pair index, not by
// the date alone (every party's rows of the period) nor by the code alone.
void checkFillLookupsUseIndexes(Connection &c) {
    // One period, the whole of 2024, serves every query. The code C01 stands for any column's key;
    // only its type matters to the plan.
    const QVariantMap period{{QStringLiteral("a"), QDate(2024, 1, 1).startOfDay()},
                             {QStringLiteral("z"), QDate(2024, 12, 31).startOfDay()},
                             {QStringLiteral("k"), QStringLiteral("C01")}};
    // Each pair names a table and a code column. The expected index is then
    // ix_<table>_<code>_billdate, and there are 21 pairs.
    const struct {
        const char *table;
        const char *code;
    } pairs[] = {
        {"outdetail", "customerid"},  {"outbackdetail", "customerid"}, {"getdetail", "customerid"},
        {"indetail", "customerid"},   {"inbackdetail", "customerid"},  {"putdetail", "customerid"},
        {"trandetail", "customerid"}, {"outlist", "customerid"},       {"outbacklist", "customerid"},
        {"getlist", "customerid"},    {"inlist", "customerid"},        {"inbacklist", "customerid"},
        {"putlist", "customerid"},    {"tranlist", "customerid"},      {"outdetail", "bankid"},
        {"outbackdetail", "bankid"},  {"indetail", "bankid"},          {"inbackdetail", "bankid"},
        {"getdetail", "sphh"},        {"putdetail", "sphh"},           {"trandetail", "sphh"},
    };
    // Each pair is checked with two query shapes: the open sum before the period, and the rows
    // within it.
    for (const auto &p : pairs) {
        const QString table = QLatin1String(p.table), code = QLatin1String(p.code);
        // the sum before the period and the rows in it
        planUsesIndex(c, QStringLiteral("select sum(amount) from %1 where %2 = :k and billdate < :a").arg(table, code),
                      period, QStringLiteral("ix_%1_%2_billdate").arg(table, code));
        // Here the period is closed at both ends. It must still go through the pair index rather
        // than the date index alone.
        planUsesIndex(c,
                      QStringLiteral("select * from %1 where %2 = :k and billdate >= :a and billdate <= :z")
                          .arg(table, code),
                      period, QStringLiteral("ix_%1_%2_billdate").arg(table, code));
    }
    // The period's quantity totals across all parties have no code, so these two tables must use
    // their single-date index.
    for (const char *t : {"outdetail", "outbackdetail"})
        planUsesIndex(c,
                      QStringLiteral("select sum(sl) from %1 where billdate >= :a and billdate <= :z").arg(QLatin1String(t)),
                      period, QStringLiteral("ix_%1_billdate").arg(QLatin1String(t)));
    // Lookups by name on the quote, plan and out-work lines each need their spmc index.
    for (const char *t : {"bjdetail", "plandetail", "outwdetail"})
        planUsesIndex(c, QStringLiteral("select intno from %1 where spmc = :k").arg(QLatin1String(t)), period,
                      QStringLiteral("ix_%1_spmc").arg(QLatin1String(t)));
    // The product lookup by gsbh needs its own index as well.
    planUsesIndex(c, QStringLiteral("select * from product where gsbh = :k"), period, QStringLiteral("ix_product_gsbh"));
}

// Plan choices depend on row counts and statistics, so the tables are filled and analyzed before
// any plan is read. The same checks run on a new database and on an upgraded one.
void checkLookupsUseIndexes(Connection &c) {
    fillForPlans(c);
    for (const char *t : kLineTables)
        planUsesIndex(c, QStringLiteral("select * from %1 where mainintno = :m").arg(QLatin1String(t)),
                      {{QStringLiteral("m"), QStringLiteral("2401C00001")}},
                      QStringLiteral("ix_%1_mainintno").arg(QLatin1String(t)));
    // Customers and providers are looked up by their code, each through its id index.
    planUsesIndex(c, QStringLiteral("select * from customer where id = :c"), {{QStringLiteral("c"), QStringLiteral("C01")}},
                  QStringLiteral("ix_customer_id"));
    planUsesIndex(c, QStringLiteral("select * from provider where id = :c"), {{QStringLiteral("c"), QStringLiteral("P01")}},
                  QStringLiteral("ix_provider_id"));
    // The name given is only a prefix, so any cproduct index satisfies this check.
    planUsesIndex(c, QStringLiteral("select * from cproduct where cuintno = :c and spintno = :s"),
                  {{QStringLiteral("c"), QStringLiteral("000001")}, {QStringLiteral("s"), QStringLiteral("0000000001")}},
                  QStringLiteral("ix_cproduct_")); // the pair's index, or the sample's on a tiny table
    // A month's headers are selected with a half-open date range, from the first of January up to
    // but excluding the first of February.
    planUsesIndex(c, QStringLiteral("select * from outlist where billdate >= :a and billdate < :b"),
                  {{QStringLiteral("a"), QDate(2024, 1, 1).startOfDay()}, {QStringLiteral("b"), QDate(2024, 2, 1).startOfDay()}},
                  QStringLiteral("ix_outlist_billdate"));
    // The fill lookups run last, on the same filled and analyzed tables.
    checkFillLookupsUseIndexes(c);
}

// Only indexes named ix_ are counted, so the engines' automatic primary-key indexes stay out and
// the count can equal schemaIndexes(). The underscore is escaped because it is a LIKE wildcard.
// Postgres uses backslash as its default escape, while SQLite needs the ESCAPE clause.
int indexCount(Connection &c) {
    return c.isPostgres()
               ? c.scalar(QStringLiteral("select count(*) from pg_indexes where schemaname = current_schema() "
                                         "and indexname like 'ix\\_%'"))
                     .toInt()
               : c.scalar(QStringLiteral("select count(*) from sqlite_master where type = 'index' and name like 'ix\\_%' "
                                         "escape '\\'"))
                     .toInt();
}

// This writes n outlist headers. For example, i = 1 gets intno 2400000001, dated 2024-01-01 plus i
// mod 300 days. Customers cycle through 37 codes, the amount is 1.5 times i, and every third
// header is passed.
void addHeaders(Connection &c, int n) {
    Transaction t(c);
    for (int i = 1; i <= n; ++i)
        c.exec(QStringLiteral("insert into outlist (intno, billdate, customerid, customername, amount, pass) "
                              "values (:a, :d, :c, :n, :m, :p)"),
               {{QStringLiteral("a"), QStringLiteral("24%1").arg(i, 8, 10, QLatin1Char('0'))},
                {QStringLiteral("d"), QDate(2024, 1, 1).addDays(i % 300).startOfDay()},
                {QStringLiteral("c"), QStringLiteral("C%1").arg(i % 37)},
                {QStringLiteral("n"), QStringLiteral("客户%1").arg(i % 37)},
                {QStringLiteral("m"), i * 1.5},
                {QStringLiteral("p"), i % 3 == 0}});
    t.commit();
}

// The walk moves the dataset's cursor and leaves it at eof. On a paged dataset the walk itself
// fetches the later pages.
QStringList column(Dataset &d, const QString &field) {
    QStringList out;
    for (d.first(); !d.eof(); d.next())
        out << d.field(field).asString();
    return out;
}

} // namespace

TEST(Indexes, NewDatabaseHasThemAndLookupsUseThem) {
    test::TestHome home;
    Connection &c = home.dm().ADOCon;
    // A new database has exactly the ix_ indexes the schema lists, no more and no fewer.
    EXPECT_EQ(indexCount(c), int(schemaIndexes().size()));
    checkLookupsUseIndexes(c);
}

// A maker's samples and a customer's samples, as their pages list them in code order: the pair
// index gives the rows in order, so neither the whole table is read by code nor the rows sorted.
TEST(Indexes, SamplesOfAMakerOrACustomerComeInCodeOrderByTheirIndex) {
    // Here the product and cproduct tables are filled and analyzed so the planner can choose an
    // index that returns one owner's rows already in code order.
    test::TestHome home;
    Connection &c = home.dm().ADOCon;
    {
        Transaction t(c);
        // Each table gets 4000 rows with owners M0 to M19, which is 200 rows per owner, and a
        // distinct gsbh on every row.
        for (const char *table : {"product", "cproduct"}) {
            // The owner column differs by table: pvintno for a maker's samples and cuintno for a
            // customer's.
            const QString owner = QLatin1String(table) == QLatin1String("product")
                                      ? QStringLiteral("pvintno")
                                      : QStringLiteral("cuintno");
            c.exec(
                QStringLiteral("insert into %1 (intno, %2, gsbh) with recursive s(n) as (select 1 union all "
                               "select n + 1 from s where n < 4000) select 'F' || cast(n as varchar(10)), "
                               "'M' || cast(n % 20 as varchar(10)), 'G' || cast(n as varchar(10)) from s")
                    .arg(QLatin1String(table), owner));
        }
        t.commit();
    }
    // Analyzing the tables lets the planner know there are only 20 owners.
    c.exec(QStringLiteral("analyze product"));
    c.exec(QStringLiteral("analyze cproduct"));
    // The single key M3 serves both queries, since both bind the parameter p1.
    const QVariantMap maker{{QStringLiteral("p1"), QStringLiteral("M3")}};
    // The text keeps the pages' own shape, with its line breaks, parentheses and the 5000-row
    // limit, so the plan checked is the one those pages get.
    const QString makerSql = QStringLiteral(
        "select * from product\nwhere pvintno<>''\nand (pvintno=:p1)\norder by gsbh\nlimit 5000");
    const QString customerSql = QStringLiteral(
        "select * from cproduct\nwhere cuintno<>''\nand (cuintno=:p1)\norder by gsbh\nlimit 5000");
    // the server rightly sorts a few hundred rows itself; the question there is whether an index
    // can give them in order at all
    if (c.isPostgres()) {
        // With sorts and bitmap scans discouraged, Postgres must use an index that returns rows in
        // gsbh order if such an index exists. A bitmap scan does not keep index order.
        c.exec(QStringLiteral("set enable_sort = off"));
        c.exec(QStringLiteral("set enable_bitmapscan = off"));
    }
    EXPECT_TRUE(planUsesIndex(c, makerSql, maker, QStringLiteral("ix_product_pvintno_gsbh")));
    EXPECT_TRUE(planUsesIndex(c, customerSql, maker, QStringLiteral("ix_cproduct_cuintno_gsbh")));
    for (const QString &sql : {makerSql, customerSql}) {
        const QString plan = queryPlan(c, sql, maker);
        // TEMP B-TREE is how SQLite reports sorting for ORDER BY, and Sort is Postgres's node
        // name. Either one means the rows were sorted after they were read.
        EXPECT_FALSE(plan.contains(QLatin1String("TEMP B-TREE"), Qt::CaseInsensitive) ||
                     plan.contains(QLatin1String("Sort"), Qt::CaseSensitive))
            << qPrintable(plan);
    }
    // The planner settings are restored so they do not carry over on this connection.
    if (c.isPostgres()) {
        c.exec(QStringLiteral("set enable_sort = on"));
        c.exec(QStringLiteral("set enable_bitmapscan = on"));
    }
}

TEST(Indexes, OldDatabaseIsBroughtUpWithItsRowsAndTrimmedCodes) {
    test::TestHome home;
    // A separate connection on the test home's settings receives the old schema built by
    // createOldSchema.
    Connection c(QStringLiteral("old"));
    c.open(home.settings());
    createOldSchema(c, 4);
    // Codes are stored with surrounding spaces so the upgrade's trimming can be seen. For example,
    // ' C01 ' should come back as C01.
    c.exec(QStringLiteral("insert into customer (intno, id, name) values ('000001', ' C01 ', 'a'), ('000002', 'C02', 'b')"));
    c.exec(QStringLiteral("insert into provider (intno, id, name) values ('000001', 'P01 ', 'm')"));
    c.exec(QStringLiteral("insert into bank (intno, id, name) values ('000001', ' 01', 'cash')"));
    c.exec(QStringLiteral("insert into outlist (intno, customerintno, customerid) values ('2401C00001', '000001', ' C01 ')"));
    c.exec(QStringLiteral("insert into outdetail (intno, mainintno, customerid, sl) values "
                          "('0000000001', '2401C00001', ' C01 ', 3), ('0000000002', '2401C00001', ' C01 ', 4)"));
    // The old schema starts with no ix_ indexes at all.
    ASSERT_EQ(indexCount(c), 0);

    // This single call must build every index, trim the codes and record the current schema
    // version.
    ensureSchema(c);
    EXPECT_EQ(schemaVersion(c), kSchemaVersion);
    EXPECT_EQ(indexCount(c), int(schemaIndexes().size()));
    // rows kept, codes trimmed once
    EXPECT_EQ(c.scalar(QStringLiteral("select count(*) from customer")).toInt(), 2);
    EXPECT_EQ(c.scalar(QStringLiteral("select count(*) from outdetail")).toInt(), 2);
    // The two lines' quantities, 3 and 4, must still add up to 7 after the upgrade.
    EXPECT_EQ(c.scalar(QStringLiteral("select sum(sl) from outdetail")).toDouble(), 7);
    EXPECT_EQ(c.scalar(QStringLiteral("select id from customer where intno = '000001'")).toString(), QStringLiteral("C01"));
    EXPECT_EQ(c.scalar(QStringLiteral("select id from provider")).toString(), QStringLiteral("P01"));
    EXPECT_EQ(c.scalar(QStringLiteral("select id from bank")).toString(), QStringLiteral("01"));
    EXPECT_EQ(c.scalar(QStringLiteral("select customerid from outlist")).toString(), QStringLiteral("C01"));
    // The detail rows were trimmed too, so both lines now match the plain code C01.
    EXPECT_EQ(c.scalar(QStringLiteral("select count(*) from outdetail where customerid = 'C01'")).toInt(), 2);
    // The lookups are checked on the upgraded database. checkLookupsUseIndexes first adds 3000
    // rows to each table on top of the old ones.
    checkLookupsUseIndexes(c);
    // a second start finds everything there and changes nothing
    EXPECT_NO_THROW(ensureSchema(c));
    // The second call to ensureSchema must leave the index count unchanged.
    EXPECT_EQ(indexCount(c), int(schemaIndexes().size()));
}

// A database of the version before the fills' indexes gets them on its next start, and a start
// that finds them there already goes through quietly.
TEST(Indexes, VersionFiveDatabaseGetsTheFillsPairIndexes) {
    test::TestHome home;
    home.dm(); // a database of today's version
    // A second connection is used to roll the database back to what a version-5 database looked
    // like.
    Connection c(QStringLiteral("v5"));
    c.open(home.settings());
    QStringList dropped;
    // These indexes are dropped: every index whose column list mentions billdate, and every index
    // on spmc alone.
    for (const IndexDef &ix : schemaIndexes())
        if (QLatin1String(ix.columns).contains(QLatin1String("billdate")) || QLatin1String(ix.columns) == QLatin1String("spmc"))
            dropped << indexName(ix);
    // the version-5 list: the single-date indexes of the headers stay
    dropped.removeIf([](const QString &n) { return n.endsWith(QLatin1String("list_billdate")); });
    // An empty drop list would leave nothing for the upgrade to add, so the test would prove
    // nothing.
    ASSERT_FALSE(dropped.isEmpty());
    for (const QString &n : dropped)
        c.exec(QStringLiteral("drop index %1").arg(n));
    // Setting the version back to 5 makes ensureSchema treat the database as older than the
    // current version.
    c.exec(QStringLiteral("update schemainfo set version = 5"));
    // This count confirms that every drop took effect before the upgrade runs.
    ASSERT_EQ(indexCount(c), int(schemaIndexes().size()) - int(dropped.size()));

    ensureSchema(c);
    EXPECT_EQ(schemaVersion(c), kSchemaVersion);
    EXPECT_EQ(indexCount(c), int(schemaIndexes().size()));
    // The plan checks need filled and analyzed tables, just as on a new database.
    fillForPlans(c);
    checkFillLookupsUseIndexes(c);

    // The version is set to 5 again while every index is still present. ensureSchema must then go
    // through without failing on indexes that already exist.
    c.exec(QStringLiteral("update schemainfo set version = 5"));
    EXPECT_NO_THROW(ensureSchema(c));
    EXPECT_EQ(indexCount(c), int(schemaIndexes().size()));
}

TEST(FetchOnDemand, FirstPageAtOnceTheRestAsAsked) {
    test::TestHome home;
    Tfrdm &dm = home.dm();
    addHeaders(dm.ADOCon, 1000);
    // With 1000 headers of amount 1.5·i, the condition amount > 3 keeps i from 3 to 1000, which is
    // 998 rows. Because intno is unique, the order is the same on every read.
    const QString sql = QStringLiteral("select * from outlist where amount > :p1 order by billdate, intno");

    Dataset whole(&dm.ADOCon, QStringLiteral("whole"), sql);
    whole.setParam(QStringLiteral("p1"), 3);
    whole.open();
    ASSERT_EQ(whole.recordCount(), 998);
    // This full list is the reference for every walk and lookup on the paged dataset.
    const QStringList expected = column(whole, QStringLiteral("intno"));

    Dataset paged(&dm.ADOCon, QStringLiteral("paged"), sql);
    // Rows are fetched in pages of 50.
    paged.setFetchOnDemand(true, 50);
    paged.setParam(QStringLiteral("p1"), 3);
    paged.open();
    // Opening the dataset reads only the first page.
    EXPECT_EQ(paged.fetchedCount(), 50);
    EXPECT_TRUE(paged.canFetchMore());
    // counting needs no rows
    EXPECT_EQ(paged.recordCount(), 998);
    EXPECT_EQ(paged.fetchedCount(), 50);
    paged.setParam(QStringLiteral("p1"), 500); // a later parameter does not change the open query
    // One fetchMore adds further rows but stops short of the end.
    paged.fetchMore();
    EXPECT_GT(paged.fetchedCount(), 50);
    EXPECT_LT(paged.fetchedCount(), 998);
    // a walk goes on past the rows held, in the same order
    EXPECT_EQ(column(paged, QStringLiteral("intno")), expected);
    EXPECT_FALSE(paged.canFetchMore());
    EXPECT_EQ(paged.recordCount(), 998);

    // last() and a row by number reach the end
    paged.setParam(QStringLiteral("p1"), 3);
    // Reopening starts again from the first page only, so each check below begins with most rows
    // unread.
    paged.open();
    // To reach the last row, last() has to read every remaining page.
    paged.last();
    EXPECT_EQ(paged.field(QStringLiteral("intno")).asString(), expected.last());
    paged.open();
    // Asking for row 900 by number reads forward until that row is held.
    EXPECT_EQ(paged.value(900, paged.fieldIndex(QStringLiteral("intno"))).toString(), expected.value(900));
    // locate reads pages until the row turns up
    paged.open();
    ASSERT_TRUE(paged.locate(QStringLiteral("intno"), expected.value(700)));
    // recNo is zero-based, like moveTo, so the row found at position 700 of expected reports 700.
    EXPECT_EQ(paged.recNo(), 700);
    // Reading stopped at the page that held the row, so not every row was fetched.
    EXPECT_LT(paged.fetchedCount(), 998);
    // refresh comes back to the same row
    paged.refresh();
    EXPECT_EQ(paged.field(QStringLiteral("intno")).asString(), expected.value(700));
    // a deleted row leaves the next page where it was
    paged.open();
    paged.moveTo(10);
    // The update table names where the deletion is written.
    paged.setUpdateTable(QStringLiteral("outlist"));
    paged.deleteRecord();
    QStringList after = expected;
    after.removeAt(10);
    // The count drops by one, from 998 to 997, after the deletion.
    EXPECT_EQ(paged.recordCount(), 997);
    // The walk must match the reference minus its eleventh row. A page boundary shifted by the
    // deletion would show up as a skipped or repeated row.
    EXPECT_EQ(column(paged, QStringLiteral("intno")), after);
}

// Texts of earlier pages held while later pages arrive keep their values, and so do the rows.
TEST(FetchOnDemand, TextsHeldWhilePagesArrive) {
    test::TestHome home;
    Tfrdm &dm = home.dm();
    addHeaders(dm.ADOCon, 300);
    const QString sql = QStringLiteral("select * from outlist order by intno");
    Dataset whole(&dm.ADOCon, QStringLiteral("whole"), sql);
    whole.open();
    const QStringList names = column(whole, QStringLiteral("customername"));

    Dataset paged(&dm.ADOCon, QStringLiteral("paged"), sql);
    // With pages of 7, the 300 rows arrive in 43 pages: 42 full pages and a last page of 6.
    paged.setFetchOnDemand(true, 7);
    paged.open();
    const int col = paged.fieldIndex(QStringLiteral("customername"));
    QStringList held;
    // every other page with nothing held, so pages both join the storage and start their own
    for (int page = 0; paged.canFetchMore(); ++page) {
        // On odd pages, the last held row's name is read just before the next page arrives.
        if (page % 2)
            held << paged.value(paged.fetchedCount() - 1, col).toString();
        paged.fetchMore();
    }
    // After the loop, the last row is read, which is row 299.
    held << paged.value(paged.fetchedCount() - 1, col).toString();
    EXPECT_EQ(column(paged, QStringLiteral("customername")), names);
    // Each text read earlier must still be a real customer name, not storage overwritten by a
    // later page.
    for (const QString &h : held)
        EXPECT_TRUE(names.contains(h)) << qPrintable(h);
    // The last text read must be the list's final name.
    EXPECT_EQ(held.last(), names.last());
}

// Pages of a list sorted by a column with many equal values show every row once.
TEST(FetchOnDemand, EqualSortKeysNeitherRepeatNorDropRowsBetweenPages) {
    test::TestHome home;
    Tfrdm &dm = home.dm();
    addHeaders(dm.ADOCon, 1000);
    // Sorting only by customerid leaves 37 codes over 1000 rows, about 27 equal keys each. Many
    // page boundaries of 30 therefore fall inside a run of equal keys.
    Dataset paged(&dm.ADOCon, QStringLiteral("paged"), QStringLiteral("select * from outlist order by customerid"));
    paged.setFetchOnDemand(true, 30);
    paged.open();
    DatasetModel model(&paged);
    // The model drives the paging here, just as a grid would.
    while (model.canFetchMore({}))
        model.fetchMore({});
    QStringList seen, codes;
    for (int r = 0; r < model.rowCount(); ++r) {
        seen << paged.value(r, paged.fieldIndex(QStringLiteral("intno"))).toString();
        codes << paged.value(r, paged.fieldIndex(QStringLiteral("customerid"))).toString();
    }
    EXPECT_EQ(seen.size(), 1000);
    // All 1000 rows must be present and distinct, so no row was repeated or dropped across pages.
    EXPECT_EQ(QSet<QString>(seen.begin(), seen.end()).size(), 1000);
    QStringList sorted = codes;
    std::sort(sorted.begin(), sorted.end());
    // The codes must still come out in non-decreasing order.
    EXPECT_EQ(codes, sorted);
}

TEST(FetchOnDemand, ModelGrowsByPagesAndAppendGoesLast) {
    test::TestHome home;
    Tfrdm &dm = home.dm();
    addHeaders(dm.ADOCon, 300);
    Dataset d(&dm.ADOCon, QStringLiteral("d"), QStringLiteral("select * from outlist"));
    d.setFetchOnDemand(true, 40);
    d.open();
    DatasetModel model(&d);
    // The model shows only the first page's 40 rows at first.
    EXPECT_EQ(model.rowCount(), 40);
    ASSERT_TRUE(model.canFetchMore({}));
    int inserted = 0;
    // Each rowsInserted signal adds the size of its row span to the count.
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&](const QModelIndex &, int f, int l) { inserted += l - f + 1; });
    while (model.canFetchMore({}))
        model.fetchMore({});
    EXPECT_EQ(model.rowCount(), 300);
    // The 260 rows that arrive later, 300 minus the first 40, must all be announced to views.
    EXPECT_EQ(inserted, 260);
    // a new row goes after every row of the query
    d.open();
    d.append();
    EXPECT_EQ(d.recNo(), 300);
    // The key is outside the 2400000001 to 2400000300 range, so it clashes with no header.
    d.field(QStringLiteral("intno")).setValue(QStringLiteral("2499999999"));
    d.post();
    // The 300 original rows plus the appended one make 301.
    EXPECT_EQ(dm.ADOCon.scalar(QStringLiteral("select count(*) from outlist")).toInt(), 301);
}

// A paged read leaves nothing open on the connection: a write of another PC and then one of
// ours both go through (no "database is locked").
TEST(FetchOnDemand, PagedReadHoldsNoLockAgainstWrites) {
    test::TestHome home;
    Tfrdm &dm = home.dm();
    addHeaders(dm.ADOCon, 500);
    // The second connection plays the part of another PC's program.
    auto second = home.openSecondConnection();
    // The data module's own header dataset is used. The check that follows requires it to still
    // have rows to fetch after opening.
    Dataset *list = dm.AQoutlist;
    list->setSql(QStringLiteral("select * from outlist"));
    list->open();
    ASSERT_TRUE(list->canFetchMore());
    list->next();
    // The other PC writes while our read still has pages pending.
    second->runTransaction([&] {
        second->exec(QStringLiteral("update outlist set summary = 'other PC' where intno = :k"),
                     {{QStringLiteral("k"), QStringLiteral("2400000001")}});
    });
    EXPECT_NO_THROW(dm.ADOCon.runTransaction([&] {
        dm.ADOCon.exec(QStringLiteral("update outlist set remark = 'ours' where intno = :k"),
                       {{QStringLiteral("k"), QStringLiteral("2400000002")}});
    }));
    // Fetching a page between our writes must not leave anything open on the connection either.
    list->fetchMore();
    EXPECT_NO_THROW(dm.ADOCon.runTransaction([&] {
        dm.ADOCon.exec(QStringLiteral("update outlist set remark = 'ours again' where intno = :k"),
                       {{QStringLiteral("k"), QStringLiteral("2400000003")}});
    }));
    // The other connection sees our last write, so that transaction committed.
    EXPECT_EQ(second->scalar(QStringLiteral("select remark from outlist where intno = '2400000003'")).toString(),
              QStringLiteral("ours again"));
}

TEST(CompactRows, EveryKindComesBackAndEditsRoundTrip) {
    test::TestHome home;
    Tfrdm &dm = home.dm();
    Connection &c = dm.ADOCon;
    // The second row holds NULL text, number and date with a false flag. Rows one and three carry
    // values of every kind.
    c.exec(QStringLiteral("insert into product (intno, spmc, units, dj, szbj, spdate) values "
                          "('0000000001', 'a', 'pcs', 1.5, :t, :d), ('0000000002', null, 'pcs', null, :f, null), "
                          "('0000000003', 'c', 'pcs', -2, :t, :d)"),
           {{QStringLiteral("t"), true}, {QStringLiteral("f"), false}, {QStringLiteral("d"), QDate(2024, 5, 6).startOfDay()}});
    // The constant column two exists in no table. It checks that a computed column is stored and
    // read back too.
    Dataset d(&c, QStringLiteral("d"), QStringLiteral("select intno, spmc, units, dj, szbj, spdate, 2 as two from product order by intno"));
    d.open();
    ASSERT_EQ(d.recordCount(), 3);
    const int spmc = d.fieldIndex(QStringLiteral("spmc")), dj = d.fieldIndex(QStringLiteral("dj")),
              szbj = d.fieldIndex(QStringLiteral("szbj")), spdate = d.fieldIndex(QStringLiteral("spdate"));
    EXPECT_EQ(d.value(0, spmc).toString(), QStringLiteral("a"));
    EXPECT_TRUE(d.value(1, spmc).isNull());
    EXPECT_TRUE(d.value(1, dj).isNull());
    // A NULL number keeps its Double type, so it still presents as a number.
    EXPECT_EQ(d.value(1, dj).typeId(), QMetaType::Double);
    EXPECT_DOUBLE_EQ(d.value(2, dj).toDouble(), -2);
    EXPECT_FALSE(d.value(1, szbj).toBool());
    // Flags come back as Bool rather than as numbers.
    EXPECT_EQ(d.value(0, szbj).typeId(), QMetaType::Bool);
    EXPECT_TRUE(d.value(1, spdate).isNull());
    EXPECT_EQ(d.value(2, spdate).toDateTime(), QDate(2024, 5, 6).startOfDay());
    EXPECT_EQ(d.value(0, d.fieldIndex(QStringLiteral("units"))).toString(), QStringLiteral("pcs"));
    // The computed column's value comes back as 2.
    EXPECT_DOUBLE_EQ(d.value(0, d.fieldIndex(QStringLiteral("two"))).toDouble(), 2);

    // an edit cancelled gives back every value as it was, NULLs included
    d.setUpdateTable(QStringLiteral("product"));
    // The second row is chosen because it is the one whose values are NULL.
    d.moveTo(1);
    d.edit();
    d.field(QStringLiteral("spmc")).setValue(QStringLiteral("changed"));
    d.field(QStringLiteral("dj")).setValue(9.0);
    d.field(QStringLiteral("spdate")).setValue(QDate(2020, 1, 1).startOfDay());
    // Cancelling the edit must restore all three values as they were.
    d.cancel();
    EXPECT_TRUE(d.value(1, spmc).isNull());
    EXPECT_TRUE(d.value(1, dj).isNull());
    EXPECT_TRUE(d.value(1, spdate).isNull());
    // a value of another kind set into a text field keeps its kind
    d.edit();
    // A whole number is set into the text column spmc.
    d.field(QStringLiteral("spmc")).setValue(QVariant(qlonglong(42)));
    EXPECT_EQ(d.value(1, spmc).typeId(), QMetaType::LongLong);
    d.cancel();
    // Cancelling again brings back the NULL. The first row, never edited, keeps its text.
    EXPECT_TRUE(d.value(1, spmc).isNull());
    EXPECT_EQ(d.value(0, spmc).toString(), QStringLiteral("a"));
}

// A list long enough that each column's values span many storage blocks and its texts many
// text blocks: every value comes back, whether read at once or by pages, and a row deleted or
// changed past the first block moves or changes only that row.
TEST(CompactRows, LongListsKeepEveryValueAcrossStorageBlocks) {
    test::TestHome home;
    Tfrdm &dm = home.dm();
    Connection &c = dm.ADOCon;
    // Twenty thousand rows fill many storage and text blocks per column.
    constexpr int n = 20000;
    struct Row {
        QString intno;
        QVariant spmc, dj;
        bool szbj;
        QVariant spdate;
    };
    std::vector<Row> rows;
    rows.reserve(n);
    for (int i = 0; i < n; ++i) {
        Row r;
        // Zero-padding to 10 digits makes text order equal number order, so the rows come back in
        // the same order as order by intno. For example, 42 becomes 0000000042.
        r.intno = QStringLiteral("%1").arg(i, 10, 10, QLatin1Char('0'));
        // plain, Chinese, a character outside the basic plane, an empty text, a NULL met late
        r.spmc = i % 1000 == 7 ? QVariant(QStringLiteral("𠀋样品%1").arg(i))
                 : i % 5 == 0  ? QVariant(QStringLiteral("样品 %1 号").arg(i % 37))
                 : i % 97 == 0 ? QVariant(QStringLiteral(""))
                 : i % 89 == 0 ? QVariant(QMetaType(QMetaType::QString))
                               : QVariant(QStringLiteral("sample-%1").arg(i));
        // the first NULL number only after several blocks of values
        r.dj = i >= 15000 && i % 11 == 0 ? QVariant() : QVariant(i * 0.25);
        // Every third row is flagged, so true and false both run through every block.
        r.szbj = i % 3 == 0;
        // Dates turn NULL only from row 12000 on, at multiples of 13, the first being 12012.
        // Numbers turn NULL from 15000 on, at multiples of 11, starting at 15004.
        r.spdate = i >= 12000 && i % 13 == 0 ? QVariant() : QVariant(QDate(2020, 1, 1).addDays(i % 900).startOfDay());
        rows.push_back(r);
    }
    // All 20000 inserts run in one transaction.
    c.runTransaction([&] {
        // A NULL number or date is bound as a typed NULL, so the insert knows each value's kind
        // even when it is NULL.
        for (const Row &r : rows)
            c.exec(QStringLiteral("insert into product (intno, spmc, dj, szbj, spdate) values (:i, :s, :d, :b, :t)"),
                   {{QStringLiteral("i"), r.intno},
                    {QStringLiteral("s"), r.spmc},
                    {QStringLiteral("d"), r.dj.isNull() ? QVariant(QMetaType(QMetaType::Double)) : r.dj},
                    {QStringLiteral("b"), r.szbj},
                    {QStringLiteral("t"), r.spdate.isNull() ? QVariant(QMetaType(QMetaType::QDateTime)) : r.spdate}});
    });
    const QString sql = QStringLiteral("select intno, spmc, dj, szbj, spdate from product order by intno");
    // In this lambda, ASSERT_EQ returns only from the lambda. The test itself goes on to the next
    // check.
    auto check = [&](Dataset &d, const std::vector<Row> &want, const char *what) {
        ASSERT_EQ(d.recordCount(), int(want.size())) << what;
        // Reporting stops after five mismatches, so one shifted row cannot flood the output with
        // 20000 failures.
        int row = 0, wrong = 0;
        for (d.first(); !d.eof() && wrong < 5; d.next(), ++row) {
            const Row &r = want[size_t(row)];
            // Null-ness and text are compared separately, because a NULL text and an empty text
            // can read back the same as strings.
            const bool same = d.field(QStringLiteral("intno")).asString() == r.intno
                && d.field(QStringLiteral("spmc")).isNull() == r.spmc.isNull()
                && d.field(QStringLiteral("spmc")).asString() == r.spmc.toString()
                && d.field(QStringLiteral("dj")).isNull() == r.dj.isNull()
                && (r.dj.isNull() || d.field(QStringLiteral("dj")).asFloat() == r.dj.toDouble())
                && d.field(QStringLiteral("szbj")).asBoolean() == r.szbj
                && d.field(QStringLiteral("spdate")).isNull() == r.spdate.isNull()
                && (r.spdate.isNull() || d.field(QStringLiteral("spdate")).asDateTime() == r.spdate.toDateTime());
            if (!same) {
                ++wrong;
                ADD_FAILURE() << what << ": row " << row << " " << qPrintable(r.intno);
            }
        }
        // The walk must cover every expected row. Stopping early, through eof or the mismatch cap,
        // fails here.
        EXPECT_EQ(row, int(want.size())) << what;
    };

    Dataset whole(&c, QStringLiteral("whole"), sql);
    whole.open();
    check(whole, rows, "read at once");

    Dataset paged(&c, QStringLiteral("paged"), sql);
    // With pages of 100, the 20000 rows arrive over 200 fetches before the check walks them.
    paged.setFetchOnDemand(true, 100);
    paged.open();
    while (paged.canFetchMore())
        paged.fetchMore();
    check(paged, rows, "read by pages");

    // a row past the first block deleted, another changed to NULLs and a new text
    whole.setUpdateTable(QStringLiteral("product"));
    // moveTo reports whether the row exists. Row 9000 lies past the first block.
    ASSERT_TRUE(whole.moveTo(9000));
    whole.deleteRecord();
    // The expected list drops the same row, so it stays aligned with the dataset.
    rows.erase(rows.begin() + 9000);
    // After the deletion, position 17000 holds what was first row 17001. The expected list's
    // position 17000 holds that same row.
    ASSERT_TRUE(whole.moveTo(17000));
    whole.edit();
    whole.field(QStringLiteral("dj")).setValue(QVariant());
    whole.field(QStringLiteral("spmc")).setValue(QStringLiteral("改过 %1").arg(17000));
    whole.field(QStringLiteral("spdate")).setValue(QVariant());
    whole.post();
    // The expected row gets the same NULL number, new text and NULL date that were posted.
    rows[17000].dj = QVariant();
    rows[17000].spmc = QStringLiteral("改过 %1").arg(17000);
    rows[17000].spdate = QVariant();
    check(whole, rows, "after a delete and an edit");
    // refresh reads the rows again from the database, so this check compares what was actually
    // written.
    whole.refresh();
    check(whole, rows, "read again");
}

TEST(RowCheck, EditOfRowDeletedByAnotherPcIsRefused) {
    test::TestHome home;
    Tfrdm &dm = home.dm();
    // Two lines of one document are stored, with quantities 1 and 2.
    dm.ADOCon.exec(QStringLiteral("insert into outdetail (intno, mainintno, spmc, sl) values "
                                  "('0000000001', '2401C00001', 'cup', 1), ('0000000002', '2401C00001', 'pot', 2)"));
    auto second = home.openSecondConnection();
    Dataset *lines = dm.AQoutdetail;
    lines->setSql(QStringLiteral("select * from outdetail where mainintno = :m order by intno"));
    lines->setParam(QStringLiteral("m"), QStringLiteral("2401C00001"));
    // The check fields add mainintno to the row match, so a line moved to another document no
    // longer counts as its row.
    lines->setCheckFields({QStringLiteral("mainintno")});
    lines->open();
    ASSERT_EQ(lines->recordCount(), 2);

    // The other PC deletes the current row, which is the first line.
    second->exec(QStringLiteral("delete from outdetail where intno = '0000000001'"));
    lines->edit();
    lines->field(QStringLiteral("sl")).setValue(5.0);
    try {
        // post must throw Refusal. Reaching the next line means the update matched no row and said
        // nothing.
        lines->post();
        ADD_FAILURE() << "post reached no row and said nothing";
    } catch (const Refusal &e) {
        EXPECT_EQ(e.message(), QStringLiteral("该记录已被其他用户删除或修改,请刷新后重试!"));
    }
    // Cancelling drops the refused edit, so the dataset can be used again.
    lines->cancel();
    // Only the other PC's deletion took effect in the database.
    EXPECT_EQ(second->scalar(QStringLiteral("select count(*) from outdetail")).toInt(), 1);

    // the line moved to another document by the other PC: refused, its quantity untouched
    second->exec(QStringLiteral("update outdetail set mainintno = '2401C00002' where intno = '0000000002'"));
    // The second line is the one the other PC moved to document 2401C00002.
    lines->moveTo(1);
    lines->edit();
    lines->field(QStringLiteral("sl")).setValue(7.0);
    EXPECT_THROW(lines->post(), Refusal);
    lines->cancel();
    // The refused edit left its quantity at 2.
    EXPECT_EQ(second->scalar(QStringLiteral("select sl from outdetail where intno = '0000000002'")).toDouble(), 2);
    // and so is its deletion
    EXPECT_THROW(lines->deleteRecord(), Refusal);
    // The refused deletion left that line in place.
    EXPECT_EQ(second->scalar(QStringLiteral("select count(*) from outdetail")).toInt(), 1);

    // a row still there is written as before
    lines->refresh();
    // The document now has no lines: one was deleted and the other moved.
    EXPECT_EQ(lines->recordCount(), 0);
    // Reading the other document brings the moved line back as a current row, and it can be
    // written again.
    lines->setParam(QStringLiteral("m"), QStringLiteral("2401C00002"));
    lines->open();
    lines->edit();
    lines->field(QStringLiteral("sl")).setValue(8.0);
    lines->post();
    EXPECT_EQ(second->scalar(QStringLiteral("select sl from outdetail where intno = '0000000002'")).toDouble(), 8);
}

TEST(Connection, AddToChangesEveryColumnOfARowInOneUpdate) {
    test::TestHome home;
    Connection &c = home.dm().ADOCon;
    c.exec(QStringLiteral("insert into customer (intno, id, name) values ('000001', 'C01', 'a')"));
    // addTo reports the number of rows it updated. Starting from zero, the two calls give 10+1,
    // 4+1 and −1.5+1, that is 11, 5 and −0.5.
    EXPECT_EQ(c.addTo(QStringLiteral("customer"), QStringLiteral("intno"), QStringLiteral("000001"),
                      {{QStringLiteral("amount"), 10}, {QStringLiteral("balance"), 4}, {QStringLiteral("rest"), -1.5}}),
              1);
    EXPECT_EQ(c.addTo(QStringLiteral("customer"), QStringLiteral("intno"), QStringLiteral("000001"),
                      {{QStringLiteral("amount"), 1}, {QStringLiteral("balance"), 1}, {QStringLiteral("rest"), 1}}),
              1);
    QSqlQuery q = c.exec(QStringLiteral("select amount, balance, rest from customer"));
    ASSERT_TRUE(q.next());
    EXPECT_DOUBLE_EQ(q.value(0).toDouble(), 11);
    EXPECT_DOUBLE_EQ(q.value(1).toDouble(), 5);
    EXPECT_DOUBLE_EQ(q.value(2).toDouble(), -0.5);
    // An unknown key updates nothing and reports 0.
    EXPECT_EQ(c.addTo(QStringLiteral("customer"), QStringLiteral("intno"), QStringLiteral("999999"),
                      {{QStringLiteral("amount"), 1}}),
              0);
    // A column name that is not a plain column is refused with DatabaseError, before anything is
    // changed.
    EXPECT_THROW(c.addTo(QStringLiteral("customer"), QStringLiteral("intno"), QStringLiteral("000001"),
                         {{QStringLiteral("amount; drop table customer"), 1}}),
                 DatabaseError);
}

TEST(Connection, ReusedStatementTakesEachRunsOwnValues) {
    test::TestHome home;
    Connection &c = home.dm().ADOCon;
    // The same statement text is used for every run, so a statement reused for it must not keep an
    // earlier run's values.
    const QString insert = QStringLiteral("insert into units (intno, id, name) values (:a, :b, :c)");
    c.exec(insert, {{QStringLiteral("a"), QStringLiteral("01")}, {QStringLiteral("b"), QStringLiteral("x")},
                    {QStringLiteral("c"), QStringLiteral("one")}});
    // the same text again without :c binds NULL, not the earlier run's value
    c.exec(insert, {{QStringLiteral("a"), QStringLiteral("02")}, {QStringLiteral("b"), QStringLiteral("y")}});
    EXPECT_EQ(c.scalar(QStringLiteral("select name from units where intno = '01'")).toString(), QStringLiteral("one"));
    EXPECT_TRUE(c.scalar(QStringLiteral("select name from units where intno = '02'")).isNull());
    const QString update = QStringLiteral("update units set name = :n where intno = :k");
    QSqlQuery q1 = c.exec(update, {{QStringLiteral("n"), QStringLiteral("A")}, {QStringLiteral("k"), QStringLiteral("01")}});
    // numRowsAffected is per run: 1 for the existing key, then 0 for the unknown key zz.
    EXPECT_EQ(q1.numRowsAffected(), 1);
    QSqlQuery q2 = c.exec(update, {{QStringLiteral("n"), QStringLiteral("B")}, {QStringLiteral("k"), QStringLiteral("zz")}});
    EXPECT_EQ(q2.numRowsAffected(), 0);
    // a failed run leaves the statement usable
    EXPECT_THROW(c.exec(insert, {{QStringLiteral("a"), QStringLiteral("01")}}), DatabaseError);
    // After the failure, the same text runs again with its own values. It leaves b unset and
    // stores three as the name.
    c.exec(insert, {{QStringLiteral("a"), QStringLiteral("03")}, {QStringLiteral("c"), QStringLiteral("three")}});
    EXPECT_EQ(c.scalar(QStringLiteral("select name from units where intno = '03'")).toString(), QStringLiteral("three"));
}

TEST(NumberText, OnlyFiniteDecimalsAreNumbers) {
    struct Case {
        const char *text;
        bool ok;
        double value;
    };
    // The accepted forms are an optional sign, a leading or trailing point, commas only in groups
    // of three, and spaces around the number. Infinities, NaN, any exponent form, misgrouped
    // commas, hex, a second point, a lone sign or point, and inner spaces all throw ConvertError.
    // For refused cases the value 0 is never read.
    const Case cases[] = {
        {"12.5", true, 12.5},         {"-3", true, -3},           {"+4", true, 4},
        {".5", true, 0.5},            {"5.", true, 5},            {"1,234.5", true, 1234.5},
        {"1,234,567", true, 1234567}, {" 7 ", true, 7},           {"inf", false, 0},
        {"-inf", false, 0},           {"Infinity", false, 0},     {"nan", false, 0},
        {"NaN", false, 0},            {"1e308", false, 0},        {"1E5", false, 0},
        {"1,5", false, 0},            {"12,34", false, 0},        {"1,2345", false, 0},
        {",123", false, 0},           {"0x10", false, 0},         {"1.2.3", false, 0},
        {"abc", false, 0},            {"-", false, 0},            {".", false, 0},
        {"1 000", false, 0},
    };
    for (const Case &c : cases) {
        const QString t = QString::fromLatin1(c.text);
        if (c.ok) {
            EXPECT_DOUBLE_EQ(parseNumberText(t), c.value) << c.text;
        } else {
            EXPECT_THROW(parseNumberText(t), ConvertError) << c.text;
        }
    }
    EXPECT_THROW(parseNumberText(QString(400, QLatin1Char('9'))), ConvertError); // overflows to inf
}

TEST(NumberText, InfiniteValuesNeverReachTheDatabase) {
    test::TestHome home;
    Tfrdm &dm = home.dm();
    Connection &c = dm.ADOCon;
    c.exec(QStringLiteral("insert into customer (intno, id, balance) values ('000001', 'C01', 5)"));
    const double inf = std::numeric_limits<double>::infinity();
    // This addTo form takes the value before the key column. An infinite amount throws
    // ConvertError before the update runs.
    EXPECT_THROW(c.addTo(QStringLiteral("customer"), QStringLiteral("balance"), inf, QStringLiteral("intno"),
                         QStringLiteral("000001")),
                 ConvertError);
    // A NaN bound into a plain statement is refused the same way.
    EXPECT_THROW(c.exec(QStringLiteral("update customer set balance = :b"), {{QStringLiteral("b"), std::nan("")}}),
                 ConvertError);
    // Neither refused call changed the stored balance of 5.
    EXPECT_DOUBLE_EQ(c.scalar(QStringLiteral("select balance from customer")).toDouble(), 5);

    Dataset *d = dm.Aqcustomer;
    d->open();
    d->edit();
    // The text inf, an infinite value, and the misgrouped text 1,5 are each refused as they are
    // set into the field.
    EXPECT_THROW(d->field(QStringLiteral("balance")).setText(QStringLiteral("inf")), ConvertError);
    EXPECT_THROW(d->field(QStringLiteral("balance")).setValue(inf), ConvertError);
    EXPECT_THROW(d->field(QStringLiteral("balance")).setText(QStringLiteral("1,5")), ConvertError);
    // The post has nothing refused to write, so the balance stays 5.
    d->post();
    EXPECT_DOUBLE_EQ(c.scalar(QStringLiteral("select balance from customer")).toDouble(), 5);

    // the grid refuses them the same way, with the conversion error
    bool convertError = false;
    // The hook lambda captures nothing, so it reaches this test's local flag through a static
    // pointer.
    static bool *seen = nullptr;
    seen = &convertError;
    // The flag is set only when the reported exception is a ConvertError.
    setErrorHook([](const std::exception &e, const QString &) { *seen = dynamic_cast<const ConvertError *>(&e) != nullptr; });
    DatasetModel model(d);
    // setData reports the refusal as false rather than throwing, and passes the error to the hook.
    EXPECT_FALSE(model.setData(model.index(0, model.columnOf(QStringLiteral("balance"))), QStringLiteral("nan")));
    // The hook is cleared here so no later report reaches this test's flag.
    setErrorHook(nullptr);
    EXPECT_TRUE(convertError);
    EXPECT_DOUBLE_EQ(c.scalar(QStringLiteral("select balance from customer")).toDouble(), 5);
}

// A 40-character text in a box of 10 is refused at the edit on both engines, and the width is
// there for any box bound to the field.
TEST(TextWidth, GridEditTakesAtMostTheColumnsWidth) {
    test::TestHome home;
    Tfrdm &dm = home.dm();
    dm.ADOCon.exec(QStringLiteral("insert into outlist (intno, djh) values ('2401C00001', 'A1')"));
    Dataset *d = dm.AQoutlist;
    d->setSql(QStringLiteral("select * from outlist"));
    d->open();
    // The dataset takes the field's width from the schema column.
    EXPECT_EQ(d->fieldWidth(QStringLiteral("djh")), findColumn(QStringLiteral("outlist"), QStringLiteral("djh"))->width);
    EXPECT_EQ(d->fieldWidth(QStringLiteral("djh")), 10);
    // A numeric column has no text width, which reads as 0.
    EXPECT_EQ(d->fieldWidth(QStringLiteral("amount")), 0);
    DatasetModel model(d);
    const QModelIndex djh = model.index(0, model.columnOf(QStringLiteral("djh")));
    // Views read the limit through MaxLengthRole.
    EXPECT_EQ(model.data(djh, DatasetModel::MaxLengthRole).toInt(), 10);
    // A static counter serves the capture-free hook, for the same reason as the flag in the test
    // above.
    static int reported = 0;
    reported = 0;
    setErrorHook([](const std::exception &, const QString &) { ++reported; });
    // Forty characters are refused, and the refusal is reported exactly once.
    EXPECT_FALSE(model.setData(djh, QString(40, QLatin1Char('X'))));
    EXPECT_EQ(reported, 1);
    // Four Chinese characters and six digits make exactly 10 characters, so this fits. The width
    // counts characters: in UTF-8 the same text is 18 bytes.
    EXPECT_TRUE(model.setData(djh, QStringLiteral("自定单号012345")));
    setErrorHook(nullptr);
    EXPECT_EQ(dm.ADOCon.scalar(QStringLiteral("select djh from outlist")).toString(), QStringLiteral("自定单号012345"));

    // A plain QObject stands for an edit box. Only its maxLength property matters here.
    QObject box;
    box.setProperty("maxLength", 32767);
    // limitToField lowers the box's maxLength from 32767 to the field's width of 10.
    limitToField(&box, *d, QStringLiteral("djh"));
    EXPECT_EQ(box.property("maxLength").toInt(), 10);
}
