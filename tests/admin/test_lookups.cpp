/*
 * Tests the lookup-table rules: ten-digit zero-padded keys, drawing keys for new rows, adding a
 * row on each lookup kind, writing a change to the keyed row, and writing the units' current row.
 * Each test builds a fresh TestHome database and changes rows directly through the connection's
 * exec. It then calls the lookup functions on the data module's datasets and reads the outcome
 * back with scalar queries. Bad numbers and dates are expected to throw ConvertError before any
 * row is written.
 */
#include "admin/lookups.h"
#include "data/dm.h"
#include "data/errors.h"
#include "data/numbering.h"
#include "support/testhome.h"

#include <gtest/gtest.h>

using namespace mx;

namespace {
// Inserts a row with only intno set. The table name is spliced into the SQL with arg, while the
// key is bound as a parameter.
void addKey(Connection &c, const QString &table, const QString &key) {
    c.exec(QStringLiteral("insert into %1 (intno) values (:k)").arg(table), {{QStringLiteral("k"), key}});
}
} // namespace

// padLookupKey left-pads with zeros to ten digits. A number that already has ten digits, such as
// 1234567890, comes back unchanged.
TEST(Lookups, KeyPadding) {
    EXPECT_EQ(padLookupKey(1), QStringLiteral("0000000001"));
    EXPECT_EQ(padLookupKey(42), QStringLiteral("0000000042"));
    EXPECT_EQ(padLookupKey(1234567890), QStringLiteral("1234567890"));
}

// A new row's key is drawn past the keys in use, and never goes back to one handed out before.
TEST(Lookups, NewKeysPassOverTheKeysInUseAndOnlyMoveForward) {
    // In a fresh home these four tables give 0000000001 at once. hbzl and units already hold one
    // preset row, so they give 0000000002.
    test::TestHome home;
    Connection &c = home.dm().ADOCon;
    for (const char *t : {"pcyh", "package", "country", "ptype"})
        EXPECT_EQ(drawKey(c, QString::fromLatin1(t)), QStringLiteral("0000000001")) << t;
    // a new office holds the currency and unit the windows preset
    for (const char *t : {"hbzl", "units"})
        EXPECT_EQ(drawKey(c, QString::fromLatin1(t)), QStringLiteral("0000000002")) << t;
    // gaps below the highest key do not matter
    for (const char *k : {"0000000003", "0000000041", "0000000007"})
        addKey(c, QStringLiteral("hbzl"), QString::fromLatin1(k));
    // After keys 3, 41 and 7 are inserted, the highest key is 41, so the next key is 42. Free
    // numbers such as 4 to 6 are not reused.
    EXPECT_EQ(drawKey(c, QStringLiteral("hbzl")), QStringLiteral("0000000042"));
    // a key once drawn is not drawn again, whatever was deleted since
    c.exec(QStringLiteral("delete from hbzl where intno='0000000007'"));
    // Deleting 7, and then the highest key 41, does not bring the key back down. The draws go on
    // 43, then 44, so drawKey does not just read the current maximum.
    EXPECT_EQ(drawKey(c, QStringLiteral("hbzl")), QStringLiteral("0000000043"));
    c.exec(QStringLiteral("delete from hbzl where intno='0000000041'"));
    EXPECT_EQ(drawKey(c, QStringLiteral("hbzl")), QStringLiteral("0000000044"));
    // A table name carrying ';' makes drawKey throw DatabaseError.
    EXPECT_THROW(drawKey(c, QStringLiteral("hbzl;drop")), DatabaseError);
}

TEST(Lookups, EveryPageAddsWithTheNextKey) {
    test::TestHome home;
    Tfrdm &dm = home.dm();
    struct Case {
        LookupKind kind;
        Dataset *ds;
        LookupTexts texts;
    };
    // Each case pairs a lookup kind with its dataset in the data module and the texts typed into
    // the page, keyed by column name.
    const Case cases[] = {
        {LookupKind::Currency, dm.AQhbzl,
         {{"allname", "美元"}, {"name", "USD"}, {"hbfh", "$"}, {"hbhl", "6.85"}, {"xgdate", "2024-05-06"}, {"opname", "张三"}}},
        {LookupKind::Freight, dm.AQpcyh,
         {{"loadport", "宁波"}, {"destport", "汉堡"}, {"hjtype", "40HQ"}, {"pcyh", "3200"}, {"xgdate", "2024-05-06"}, {"opname", "张三"}}},
        {LookupKind::Packing, dm.AQpackage, {{"name", "纸箱"}, {"name1", "Carton"}}},
        {LookupKind::Category, dm.AQptype, {{"id", "12"}, {"name", "玩具"}, {"name1", "Toys"}}},
        {LookupKind::Country, dm.AQcountry,
         {{"bh", "049"}, {"name", "德国"}, {"cybj", "常用"}, {"hgbh", "304"}, {"nameen", "Germany"}, {"zzbj", "EU"}}},
        {LookupKind::Units, dm.AQunits, {{"name", "打"}}},
    };
    for (const Case &k : cases) {
        const LookupDef &def = lookupDef(k.kind);
        // Seeding key 41 in every table makes 42 the expected key whether or not the table started
        // with a preset row.
        addKey(dm.ADOCon, def.table, QStringLiteral("0000000041"));
        // The dataset runs the definition's ordered SQL for this case. restoreDesignSql at the end
        // of the loop puts its start-up SQL back.
        k.ds->setSql(def.orderedSql());
        k.ds->open();
        const QString key = saveLookupAdd(*k.ds, def, k.texts);
        EXPECT_EQ(key, QStringLiteral("0000000042")) << def.table.toStdString();
        QSqlQuery q = dm.ADOCon.exec(QStringLiteral("select * from %1 where intno=:k").arg(def.table),
                                     {{QStringLiteral("k"), key}});
        ASSERT_TRUE(q.next()) << def.table.toStdString();
        for (auto it = k.texts.cbegin(); it != k.texts.cend(); ++it) {
            const QVariant v = q.value(it.key());
            // Rate and freight are compared as doubles, since the stored number need not print as
            // typed. The date is compared by prefix, because the stored value may carry a time.
            if (it.key() == QLatin1String("hbhl") || it.key() == QLatin1String("pcyh"))
                EXPECT_DOUBLE_EQ(v.toDouble(), it.value().toDouble());
            else if (it.key() == QLatin1String("xgdate"))
                EXPECT_TRUE(v.toString().startsWith(QStringLiteral("2024-05-06"))) << v.toString().toStdString();
            else
                EXPECT_EQ(v.toString(), it.value()) << def.table.toStdString() << "." << it.key().toStdString();
        }
        k.ds->close();
        k.ds->restoreDesignSql();
    }
    // the category page leaves maxno alone
    EXPECT_TRUE(dm.ADOCon.scalar(QStringLiteral("select maxno from ptype where intno='0000000042'")).isNull());
}

TEST(Lookups, ChangeModeWritesTheKeyedRow) {
    test::TestHome home;
    Tfrdm &dm = home.dm();
    const LookupDef &def = lookupDef(LookupKind::Currency);
    dm.ADOCon.exec(QStringLiteral("delete from hbzl")); // every currency deleted, RMB too
    dm.AQhbzl->open();
    // change mode on an empty table
    try {
        // Change mode with an empty key on an empty table throws a Refusal asking the user to
        // press add first, and writes nothing. FAIL() is reached only if no exception is thrown.
        saveLookupChange(*dm.AQhbzl, def, QString(), {{"allname", "x"}});
        FAIL();
    } catch (const Refusal &e) {
        EXPECT_EQ(e.message(), QStringLiteral("请先按添加!"));
    }
    EXPECT_EQ(dm.ADOCon.scalar(QStringLiteral("select count(*) from hbzl")).toInt(), 0);

    const QString a = saveLookupAdd(*dm.AQhbzl, def, {{"allname", "美元"}, {"hbhl", "7"}, {"xgdate", "2024-01-02"}});
    // An empty date box is stored as NULL, as the check below shows.
    const QString b = saveLookupAdd(*dm.AQhbzl, def, {{"allname", "欧元"}, {"hbhl", "8"}, {"xgdate", ""}});
    EXPECT_EQ(a, QStringLiteral("0000000001"));
    EXPECT_EQ(b, QStringLiteral("0000000002"));
    EXPECT_TRUE(dm.ADOCon.scalar(QStringLiteral("select xgdate from hbzl where intno=:k"), {{QStringLiteral("k"), b}}).isNull());

    // The change writes only the row keyed a. Row b keeps 欧元.
    saveLookupChange(*dm.AQhbzl, def, a, {{"allname", "美金"}, {"hbhl", "7.1"}, {"xgdate", "2024-01-03"}});
    EXPECT_EQ(dm.ADOCon.scalar(QStringLiteral("select allname from hbzl where intno=:k"), {{QStringLiteral("k"), a}}).toString(),
              QStringLiteral("美金"));
    EXPECT_EQ(dm.ADOCon.scalar(QStringLiteral("select allname from hbzl where intno=:k"), {{QStringLiteral("k"), b}}).toString(),
              QStringLiteral("欧元"));

    // a bad rate or date stops before the row changes
    dm.AQhbzl->setSql(def.plainSql());
    dm.AQhbzl->open();
    // A rate of "abc", a month of 13 and a rate of "1,2x" each throw ConvertError. Afterwards row
    // a still reads 美金 and the count is still 2, so conversion happens before any write.
    EXPECT_THROW(saveLookupChange(*dm.AQhbzl, def, a, {{"allname", "x"}, {"hbhl", "abc"}}), ConvertError);
    EXPECT_THROW(saveLookupChange(*dm.AQhbzl, def, a, {{"allname", "x"}, {"xgdate", "2024-13-01"}}), ConvertError);
    EXPECT_THROW(saveLookupAdd(*dm.AQhbzl, def, {{"allname", "x"}, {"hbhl", "1,2x"}}), ConvertError);
    EXPECT_EQ(dm.ADOCon.scalar(QStringLiteral("select allname from hbzl where intno=:k"), {{QStringLiteral("k"), a}}).toString(),
              QStringLiteral("美金"));
    EXPECT_EQ(dm.ADOCon.scalar(QStringLiteral("select count(*) from hbzl")).toInt(), 2);
}

TEST(Lookups, UnitsWriteTheCurrentRow) {
    test::TestHome home;
    Tfrdm &dm = home.dm();
    const LookupDef &def = lookupDef(LookupKind::Units);
    dm.ADOCon.exec(QStringLiteral("delete from units")); // every unit deleted, PCS too
    dm.AQunits->open();
    // On an empty dataset there is no current row, so nothing is written.
    saveLookupCurrentRow(*dm.AQunits, def, {{"name", "个"}}); // nothing on an empty table
    EXPECT_EQ(dm.ADOCon.scalar(QStringLiteral("select count(*) from units")).toInt(), 0);
    saveLookupAdd(*dm.AQunits, def, {{"name", "个"}});
    // Add mode draws a new key on every save, so the same name gives keys 0000000001 and
    // 0000000002.
    saveLookupAdd(*dm.AQunits, def, {{"name", "个"}}); // saved twice in add mode: two rows
    EXPECT_EQ(dm.ADOCon.scalar(QStringLiteral("select count(*) from units")).toInt(), 2);
    dm.AQunits->setSql(def.orderedSql());
    dm.AQunits->open();
    // In ordered SQL, last() moves to key 0000000002. The change lands there, and 0000000001 keeps
    // 个.
    dm.AQunits->last();
    saveLookupCurrentRow(*dm.AQunits, def, {{"name", "箱"}});
    EXPECT_EQ(dm.ADOCon.scalar(QStringLiteral("select name from units where intno='0000000002'")).toString(), QStringLiteral("箱"));
    EXPECT_EQ(dm.ADOCon.scalar(QStringLiteral("select name from units where intno='0000000001'")).toString(), QStringLiteral("个"));
}
