// Text longer than its column is refused on both engines by every write, whatever code runs it,
// naming the table and the column, as the Dataset's own save does; nothing of the action is written.
#include "catalogue/batchactions.h"
#include "data/connection.h"
#include "data/dm.h"
#include "data/errors.h"
#include "data/textwidth.h"
#include "support/testhome.h"

#include <gtest/gtest.h>

using namespace mx;

namespace {
QString S(const char *s) { return QString::fromUtf8(s); }
}

// Each case runs in one transaction: a valid update of `sphh` first, then the overlong write. The
// refusal must undo the earlier, valid statement too, and the final `sphh` check proves it did.
TEST(TextWidth, EveryWriteRefusesTextPastItsColumnNamingIt) {
    test::TestHome home;
    Connection &c = home.dm().ADOCon;
    // This single product row is what every update case targets. Its `spmc` and `gsbh` values are
    // what must still be there after each refusal.
    c.exec(S("insert into product (intno, gsbh, spmc) values ('0000000001', 'G1', '杯子')"));
    const QString name46 = QString(46, QChar(0x7532)); // 46 characters into a 40-character name
    // Ten thousand characters is far past the `spmc` column, so each update case is refused
    // whatever that column's exact width is.
    const QString long10k = QString(10000, QLatin1Char('x'));
    // The update cases differ only in spacing and letter case. The check must therefore find
    // `spmc` however the statement is written. `table` and `column` are the names the refusal
    // message has to contain.
    const struct {
        const char *what, *sql;
        QVariantMap params;
        const char *table, *column;
    } cases[] = {
        {"insert", "insert into customer (intno, id, name) values (:p1, :p2, :p3)",
         {{"p1", S("000001")}, {"p2", S("C1")}, {"p3", name46}}, "customer", "name"},
        {"update", "update product set gsbh = :p1, spmc = :p2 where intno = :p3",
         {{"p1", S("G2")}, {"p2", long10k}, {"p3", S("0000000001")}}, "product", "spmc"},
        {"update without blanks", "update product set gsbh=:p1,spmc=:p2 where intno=:p3",
         {{"p1", S("G2")}, {"p2", long10k}, {"p3", S("0000000001")}}, "product", "spmc"},
        {"upper case", "UPDATE product SET spmc=:v WHERE intno=:k", {{"v", long10k}, {"k", S("0000000001")}},
         "product", "spmc"},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.what);
        QString said;
        try {
            c.runTransaction([&] {
                c.exec(S("update product set sphh = 'H9' where intno = '0000000001'"));
                c.exec(QString::fromLatin1(k.sql), k.params);
            });
        } catch (const Refusal &e) {
            // `said` stays empty when no `Refusal` is thrown, so the `contains` checks then fail.
            // A missing refusal shows up there rather than as a crash. Any other exception type
            // propagates and fails the test.
            said = e.message();
        }
        EXPECT_TRUE(said.contains(QLatin1String(k.table)) && said.contains(QLatin1String(k.column)))
            << said.toStdString();
        EXPECT_TRUE(said.contains(S("没有保存"))) << said.toStdString();
        // nothing of the action is written
        EXPECT_EQ(c.scalar(S("select count(*) from customer")).toInt(), 0);
        EXPECT_EQ(c.scalar(S("select spmc from product")).toString(), S("杯子"));
        EXPECT_EQ(c.scalar(S("select gsbh from product")).toString(), S("G1"));
        // The row was inserted without `sphh`, so the test only requires that the transaction's
        // first update to 'H9' did not survive.
        EXPECT_NE(c.scalar(S("select sphh from product")).toString(), S("H9"));
    }
    // a text that fits is written whole, on both engines
    const QString name40 = QString(40, QChar(0x7532));
    // Forty characters is the width named for `name` at the 46-character case. A text exactly as
    // long as its column is accepted and read back unchanged, not cut short.
    c.exec(S("insert into customer (intno, id, name) values (:p1, :p2, :p3)"),
           {{"p1", S("000001")}, {"p2", S("C1")}, {"p3", name40}});
    EXPECT_EQ(c.scalar(S("select name from customer")).toString(), name40);
}

// The catalogue's 导入 into a customer's samples copies a sample's values: one too long for the
// customer's sample list refuses the whole import, naming the column.
TEST(TextWidth, ACustomerImportOfATooLongNameWritesNothing) {
    test::TestHome home;
    Connection &c = home.dm().ADOCon;
    c.exec(S("insert into customer (intno, id, name) values ('000001', 'C1', 'a')"));
    QVariantMap fits{{"intno", S("0000000001")}, {"gsbh", S("G1")}, {"spmc", S("杯子")}};
    // The first sample fits and only the second is too long. A count of zero in `cproduct`
    // afterwards proves the import writes all rows or none, not the rows before the failing one.
    QVariantMap tooLong{{"intno", S("0000000002")}, {"gsbh", S("G2")}, {"spmc", QString(46, QChar(0x58f6))}};
    QString said;
    try {
        importIntoCustomerSamples(c, S("000001"), {fits, tooLong});
    } catch (const Refusal &e) {
        said = e.message();
    }
    EXPECT_TRUE(said.contains(S("cproduct")) && said.contains(S("spmc"))) << said.toStdString();
    EXPECT_EQ(c.scalar(S("select count(*) from cproduct")).toInt(), 0);
}

// `widthChecksOf` must pair a placeholder with a column only when the placeholder's value goes
// into the column unchanged. Wrapping in `coalesce` or `upper`, arithmetic such as `balance + :d`,
// insert-select, select statements and unknown tables all give no check for that placeholder.
TEST(TextWidth, TheColumnsAStatementFillsStraightFromAPlaceholder) {
    const struct {
        const char *sql;
        const char *checked; // placeholder=column, ...
    } cases[] = {
        {"insert into customer (intno, id, name) values (:a, :b, :c)", "a=intno,b=id,c=name"},
        {"insert into customer (intno, name, balance) values (:a, coalesce(:b, ''), :c)", "a=intno"},
        {"insert into nextno (tablename, intno) values (:t, :v) on conflict do nothing", "t=tablename,v=intno"},
        {"insert into cproduct (intno, spmc) select :k, spmc from product", ""},
        {"update customer set name = :n, balance = balance + :d where id = :id", "n=name"},
        {"update customer set name = upper(:n) where id = :id", ""},
        {"select name from customer where name = :n", ""},
        {"update notatable set name = :n", ""},
    };
    for (const auto &k : cases) {
        QStringList got;
        for (const WidthCheck &w : widthChecksOf(QString::fromLatin1(k.sql)))
            got << w.placeholder + QLatin1Char('=') + w.column;
        // An empty expected string means the statement yields no checks at all. Otherwise the
        // pairs must come back in the order the statement names them.
        EXPECT_EQ(got.join(QLatin1Char(',')), QString::fromLatin1(k.checked)) << k.sql;
    }
}
