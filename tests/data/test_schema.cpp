/*
 * Tests that the database schema is set up and upgraded correctly. A fresh test::TestHome must
 * create every table and column that schemaTables lists, along with its first rows. Running
 * ensureSchema again, or on an older layout laid down by createVersion1Schema or createOldSchema,
 * must reach kSchemaVersion without adding duplicate rows and without bringing back preset rows
 * the office deleted. Most tests either use the home's Tfrdm connection ADOCon or open a second
 * Connection named "old" on the same settings so they can build the older layout themselves. On
 * Postgres, some tests narrow columns and lower the stored schemainfo version so that a single
 * upgrade step runs again. The last test checks stored password hashes against fixed keys and a
 * freshly made one.
 */
#include "data/dm.h"
#include "data/errors.h"
#include "data/password.h"
#include "data/schema.h"
#include "support/testhome.h"

#include <QFile>
#include <QMap>
#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace mx;

TEST(Schema, NewDatabaseHoldsEveryTableAndFirstRows) {
    test::TestHome home;
    Tfrdm &dm = home.dm();
    for (const TableDef &t : schemaTables()) {
        // ASSERT rather than EXPECT, so a missing table ends the test before its columns are read;
        // the streamed name shows which table failed.
        ASSERT_TRUE(dm.ADOCon.tableExists(QString::fromLatin1(t.name))) << t.name;
        const QStringList have = dm.ADOCon.columns(QString::fromLatin1(t.name));
        // Names are compared case-insensitively, so a backend that reports column names in another
        // case still passes.
        for (const ColumnDef &c : t.columns)
            EXPECT_TRUE(have.contains(QString::fromLatin1(c.name), Qt::CaseInsensitive)) << t.name << "." << c.name;
    }
    // Each of config, company and dateconfig is seeded with exactly one row.
    EXPECT_EQ(dm.ADOCon.scalar(QStringLiteral("select count(*) from config")).toInt(), 1);
    EXPECT_EQ(dm.ADOCon.scalar(QStringLiteral("select count(*) from company")).toInt(), 1);
    EXPECT_EQ(dm.ADOCon.scalar(QStringLiteral("select count(*) from dateconfig")).toInt(), 1);
    // The seeded operator row with bh '473' has the password "473", checked through checkPassword
    // rather than by comparing strings.
    const QString pw = dm.ADOCon.scalar(QStringLiteral("select pw from opcrl where bh='473'")).toString();
    EXPECT_TRUE(checkPassword(QStringLiteral("473"), pw));
    // stored as its salted hash only: the hex digits of a random salt may hold "473" by chance
    EXPECT_TRUE(pw.startsWith(QStringLiteral("pbkdf2$"))) << pw.toStdString();
    // Splitting on '$' yields the format's parts; no whole part may equal the clear text, although
    // a part may contain it as a substring.
    EXPECT_FALSE(pw.split(QLatin1Char('$')).contains(QStringLiteral("473")));
    // nextno only needs at least one counter row; the exact count is not fixed here.
    EXPECT_GT(dm.ADOCon.scalar(QStringLiteral("select count(*) from nextno")).toInt(), 0);
    EXPECT_EQ(schemaVersion(dm.ADOCon), kSchemaVersion);
    // Only for a file database: the file at settings().path must not be readable by its group or
    // by others.
    if (!home.isPostgres()) {
        const auto perms = QFile::permissions(home.settings().path);
        EXPECT_FALSE(perms & (QFileDevice::ReadOther | QFileDevice::ReadGroup));
    }
}

TEST(Schema, SecondStartChangesNothing) {
    test::TestHome home;
    Tfrdm &dm = home.dm();
    // Row counts are keyed by table name, so the two snapshots compare as whole maps and a failure
    // shows which table changed.
    auto rowsPerTable = [&] {
        QMap<QString, int> out;
        for (const TableDef &t : schemaTables())
            out.insert(QString::fromLatin1(t.name),
                       dm.ADOCon.scalar(QStringLiteral("select count(*) from %1").arg(QLatin1String(t.name))).toInt());
        return out;
    };
    const QMap<QString, int> before = rowsPerTable();
    // Two further runs on a database the home has already set up; every table must keep its row
    // count.
    ensureSchema(dm.ADOCon);
    ensureSchema(dm.ADOCon);
    // seeded rows keyed by a counter (the rights master list) are found by their values
    EXPECT_EQ(rowsPerTable(), before);
    // oprhtm holds 20 rows after the first start and still 20 after the reruns, so matching preset
    // rows by key rather than value would show up here.
    EXPECT_EQ(before.value(QStringLiteral("oprhtm")), 20);
    // Still one operator after the reruns, so the seeded '473' operator is not added again.
    EXPECT_EQ(dm.ADOCon.scalar(QStringLiteral("select count(*) from opcrl")).toInt(), 1);
}

TEST(Schema, OldLayoutIsBroughtUpToDate) {
    test::TestHome home;
    // The connection is opened on the home's settings without going through dm(), so the test lays
    // down the version 1 layout itself.
    Connection c(QStringLiteral("old"));
    c.open(home.settings());
    createVersion1Schema(c);
    // One row each in config and planlist before the upgrade, to see what the added columns hold
    // on rows that already exist.
    c.exec(QStringLiteral("insert into config (amountformat) values ('0.00')"));
    c.exec(QStringLiteral("insert into planlist (intno) values ('0901010001')"));
    // Version 1 config has no flashbj column, so finding it afterwards proves the upgrade added
    // it.
    EXPECT_FALSE(c.columns(QStringLiteral("config")).contains(QStringLiteral("flashbj"), Qt::CaseInsensitive));
    EXPECT_EQ(schemaVersion(c), 1);
    ensureSchema(c);
    EXPECT_EQ(schemaVersion(c), kSchemaVersion);
    QSqlQuery q = c.exec(QStringLiteral("select flashbj, upbj, downbj from config"));
    ASSERT_TRUE(q.next());
    // The existing config row gets flashbj true and upbj and downbj 'T'.
    EXPECT_TRUE(q.value(0).toBool());
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("T"));
    EXPECT_EQ(q.value(2).toString(), QStringLiteral("T"));
    EXPECT_FALSE(q.next()); // the existing row kept, none added
    QSqlQuery p = c.exec(QStringLiteral("select awake from planlist"));
    ASSERT_TRUE(p.next());
    // The existing planlist row gets awake false.
    EXPECT_FALSE(p.value(0).toBool());
    // a new order gets the default too
    c.exec(QStringLiteral("insert into planlist (intno) values ('0901010002')"));
    // Both the old row and the new one match awake bound to false, so the count is 2.
    EXPECT_EQ(c.scalar(QStringLiteral("select count(*) from planlist where awake = :f"), {{QStringLiteral("f"), false}})
                  .toInt(),
              2);
}

// An office of the previous version gets the groups and lookup rows its editors preset once, after
// its own keys; one it deletes later stays deleted.
TEST(Schema, AnOlderOfficeGetsThePresetRowsOnce) {
    test::TestHome home;
    Connection c(QStringLiteral("old"));
    c.open(home.settings());
    // A version 7 layout; the tree rows below take keys 000001 and 000002 in producttv and 000001
    // and 000005 in customertv, and hbzl holds USD at 0000000001.
    createOldSchema(c, 7);
    c.exec(QStringLiteral("insert into producttv (intno, pintno, indexname, orderid) values "
                          "('000001', '-1', '全部样品', '000001'), ('000002', '000001', '玩具', '000001000002')"));
    c.exec(QStringLiteral("insert into customertv (intno, pintno, indexname, orderid) values "
                          "('000001', '-1', '全部客户', '000001'), ('000005', '000001', '华东', '000001000005')"));
    c.exec(QStringLiteral("insert into hbzl (intno, name, hbhl) values ('0000000001', 'USD', 6.8)"));
    ensureSchema(c);
    // Each row becomes its first two columns, each trimmed, joined by '|'.
    auto row = [&](const char *sql) {
        QSqlQuery q = c.exec(QString::fromUtf8(sql));
        QStringList out;
        while (q.next())
            out << q.value(0).toString().trimmed() + QLatin1Char('|') + q.value(1).toString().trimmed();
        return out;
    };
    // The preset group takes the key after the highest existing one: 000002 becomes 000003. Its
    // orderid is the parent's orderid 000001 followed by its own key, giving 000001000003.
    EXPECT_EQ(row("select intno, orderid from producttv where indexname = '样品资料库'"),
              QStringList{QStringLiteral("000003|000001000003")});
    // In customertv the highest key is 000005, so the preset takes 000006 and orderid
    // 000001000006.
    EXPECT_EQ(row("select intno, orderid from customertv where indexname = '客户资料'"),
              QStringList{QStringLiteral("000006|000001000006")});
    // RMB follows USD's 0000000001 as 0000000002, with rate 1.
    EXPECT_EQ(row("select intno, hbhl from hbzl where name = 'RMB'"), QStringList{QStringLiteral("0000000002|1")});
    // units was empty, so its preset PCS takes the first key, 0000000001.
    EXPECT_EQ(row("select intno, name from units"), QStringList{QStringLiteral("0000000001|PCS")});
    c.exec(QStringLiteral("delete from producttv where indexname = '样品资料库'"));
    c.exec(QStringLiteral("delete from hbzl where name = 'RMB'"));
    ensureSchema(c); // the next start
    // After the deletes, a further ensureSchema adds nothing back: producttv keeps its own 2 rows
    // and hbzl keeps only USD.
    EXPECT_EQ(c.scalar(QStringLiteral("select count(*) from producttv")).toInt(), 2);
    EXPECT_EQ(c.scalar(QStringLiteral("select count(*) from hbzl")).toInt(), 1);
}

// A new office holds the category the sample editor presets for a new sample ("00"); an older
// office brought up to date gets none it never had, and one deleted stays deleted.
// A new office holds the cash account its new sales and purchases start on (101, 现金, RMB); an
// older office brought up to date gets none it never had, and one deleted stays deleted.
TEST(Schema, ANewOfficeHoldsItsCashAccount) {
    {
        // A new home holds exactly one bank row: account 101, 现金, in RMB, with balance 0.
        test::TestHome home;
        Connection &c = home.dm().ADOCon;
        QSqlQuery q = c.exec(QStringLiteral("select id, name, hbzl, balance from bank"));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString(), QStringLiteral("101"));
        EXPECT_EQ(q.value(1).toString(), QStringLiteral("现金"));
        EXPECT_EQ(q.value(2).toString(), QStringLiteral("RMB"));
        EXPECT_EQ(q.value(3).toDouble(), 0.0);
        EXPECT_FALSE(q.next());
        // Once the office deletes it, the next start does not recreate it.
        c.exec(QStringLiteral("delete from bank"));
        ensureSchema(c); // the next start
        EXPECT_EQ(c.scalar(QStringLiteral("select count(*) from bank")).toInt(), 0);
    }
    // An upgrade from version 1 or 7, or a run on a layout already at kSchemaVersion, adds no bank
    // row.
    for (int from : {1, 7, kSchemaVersion}) {
        SCOPED_TRACE(from);
        test::TestHome home;
        Connection c(QStringLiteral("old"));
        c.open(home.settings());
        createOldSchema(c, from);
        ensureSchema(c);
        EXPECT_EQ(c.scalar(QStringLiteral("select count(*) from bank")).toInt(), 0);
    }
}

TEST(Schema, ANewOfficeHoldsTheCategoryTheSampleEditorPresets) {
    {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        // A new home holds ptype '00' with a non-empty name.
        EXPECT_EQ(c.scalar(QStringLiteral("select count(*) from ptype where id = '00'")).toInt(), 1);
        EXPECT_FALSE(c.scalar(QStringLiteral("select name from ptype where id = '00'")).toString().trimmed().isEmpty());
        c.exec(QStringLiteral("delete from ptype where id = '00'"));
        ensureSchema(c); // the next start
        // After '00' is deleted, the next start leaves ptype empty.
        EXPECT_EQ(c.scalar(QStringLiteral("select count(*) from ptype")).toInt(), 0);
    }
    for (int from : {1, 7, kSchemaVersion}) {
        SCOPED_TRACE(from);
        test::TestHome home;
        Connection c(QStringLiteral("old"));
        c.open(home.settings());
        createOldSchema(c, from);
        // Each older layout holds only the office's own category '01'; after the upgrade the count
        // stays 1, so '00' is not added.
        c.exec(QStringLiteral("insert into ptype (intno, id, name) values ('0000000001', '01', :n)"),
               {{QStringLiteral("n"), QStringLiteral("玩具")}});
        ensureSchema(c);
        EXPECT_EQ(c.scalar(QStringLiteral("select count(*) from ptype")).toInt(), 1);
    }
}

// The columns of the start-up repairs get the same defaults on a new database as on one of an
// earlier layout brought up to date; rows of the earlier layout come through unchanged.
TEST(Schema, RepairColumnsGetTheirDefaultsOnEveryLayout) {
    // With 0, createOldSchema is skipped and ensureSchema builds everything on the empty "old"
    // connection; 1 and 2 are upgrades.
    for (int from : {0, 1, 2}) { // 0: a new database
        SCOPED_TRACE(from);
        test::TestHome home;
        Connection c(QStringLiteral("old"));
        c.open(home.settings());
        if (from > 0) {
            createOldSchema(c, from);
            EXPECT_EQ(schemaVersion(c), from);
            // The config row with amountformat '0.000' and product 0000000001 must come through
            // the upgrade unchanged.
            c.exec(QStringLiteral("insert into config (amountformat) values ('0.000')"));
            c.exec(QStringLiteral("insert into product (intno, gsbh, spmc, ss, sl, remark) values "
                                  "('0000000001', '007', :n, 5, 60, :r)"),
                   {{QStringLiteral("n"), QStringLiteral("茶杯")}, {QStringLiteral("r"), QStringLiteral("易碎")}});
        }
        ensureSchema(c);
        EXPECT_EQ(schemaVersion(c), kSchemaVersion);

        // A row inserted after setup, with none of the repair columns given, must get the same
        // defaults on every layout.
        c.exec(QStringLiteral("insert into config (amountformat) values ('0.0')"));
        QSqlQuery q = c.exec(QStringLiteral("select flashbj, upbj, downbj from config where amountformat = '0.0'"));
        ASSERT_TRUE(q.next());
        EXPECT_TRUE(q.value(0).toBool());
        EXPECT_EQ(q.value(1).toString(), QStringLiteral("T"));
        EXPECT_EQ(q.value(2).toString(), QStringLiteral("T"));
        // In both product and cproduct, a row inserted without remark stores an empty string, not
        // NULL.
        for (const char *table : {"product", "cproduct"}) {
            c.exec(QStringLiteral("insert into %1 (intno) values ('0000000002')").arg(QLatin1String(table)));
            const QVariant remark =
                c.scalar(QStringLiteral("select remark from %1 where intno = '0000000002'").arg(QLatin1String(table)));
            EXPECT_FALSE(remark.isNull()) << table;
            EXPECT_EQ(remark.toString(), QString()) << table;
        }
        c.exec(QStringLiteral("insert into planlist (intno) values ('0901010001')"));
        EXPECT_FALSE(c.scalar(QStringLiteral("select awake from planlist")).toBool());

        if (from > 0) {
            // The old config row survives next to the new '0.0' row.
            EXPECT_EQ(c.scalar(QStringLiteral("select count(*) from config where amountformat = '0.000'")).toInt(), 1);
            QSqlQuery p = c.exec(QStringLiteral("select gsbh, spmc, ss, sl, remark from product where intno = '0000000001'"));
            ASSERT_TRUE(p.next());
            EXPECT_EQ(p.value(0).toString(), QStringLiteral("007"));
            EXPECT_EQ(p.value(1).toString(), QStringLiteral("茶杯"));
            EXPECT_EQ(p.value(2).toDouble(), 5);
            EXPECT_EQ(p.value(3).toDouble(), 60);
            EXPECT_EQ(p.value(4).toString(), QStringLiteral("易碎"));
        }
        // a further start finds nothing to do
        ensureSchema(c);
        // product holds the new 0000000002 on every layout, plus 0000000001 on upgraded ones,
        // hence 2 or 1; the further run adds none.
        EXPECT_EQ(c.scalar(QStringLiteral("select count(*) from product")).toInt(), from > 0 ? 2 : 1);
    }
}

// outlist refuses a second row with the same intno; the refusal is a DatabaseError and the first
// row stays.
TEST(Schema, DuplicateDocumentNumberRefused) {
    test::TestHome home;
    Tfrdm &dm = home.dm();
    dm.ADOCon.exec(QStringLiteral("insert into outlist (intno) values ('0901C00001')"));
    EXPECT_THROW(dm.ADOCon.exec(QStringLiteral("insert into outlist (intno) values ('0901C00001')")), DatabaseError);
    EXPECT_EQ(dm.ADOCon.scalar(QStringLiteral("select count(*) from outlist")).toInt(), 1);
}

TEST(Schema, TransactionRollsBackEverything) {
    test::TestHome home;
    Tfrdm &dm = home.dm();
    try {
        // The second insert throws inside the scope, so commit is never reached; the test expects
        // the first insert to be undone too, leaving a count of 0.
        Transaction t(dm.ADOCon);
        dm.ADOCon.exec(QStringLiteral("insert into outlist (intno) values ('0901C00001')"));
        dm.ADOCon.exec(QStringLiteral("insert into outlist (intno) values ('0901C00001')"));
        t.commit();
    } catch (const DatabaseError &) {
    }
    EXPECT_EQ(dm.ADOCon.scalar(QStringLiteral("select count(*) from outlist")).toInt(), 0);
}

// A transfer keeps the account's code (10 characters) where other kinds keep a 6-character party
// code; an older server database is widened by its upgrade step.
TEST(Schema, TransferHoldsAnAccountCode) {
    test::TestHome home;
    Tfrdm &dm = home.dm();
    // On Postgres, the four columns are narrowed back to VARCHAR(6) and the version set to 3, so
    // ensureSchema runs the widening step again. A file database is tested as built.
    if (home.isPostgres()) {
        for (const char *t : {"tranlist", "trandetail"})
            for (const char *col : {"customerid", "customerintno"})
                dm.ADOCon.exec(QStringLiteral("alter table %1 alter column %2 type VARCHAR(6)")
                                   .arg(QLatin1String(t), QLatin1String(col)));
        dm.ADOCon.exec(QStringLiteral("update schemainfo set version = 3"));
        ensureSchema(dm.ADOCon);
    }
    // The code is 10 characters, longer than the 6 the narrowed columns would hold.
    const QString code = QStringLiteral("0000000012");
    dm.ADOCon.exec(QStringLiteral("insert into tranlist (intno, customerid, customerintno) values ('0901Z00001', :p1, :p1)"),
                   {{QStringLiteral("p1"), code}});
    dm.ADOCon.exec(QStringLiteral("insert into trandetail (intno, mainintno, customerid, customerintno) "
                                  "values ('0000000001', '0901Z00001', :p1, :p1)"),
                   {{QStringLiteral("p1"), code}});
    EXPECT_EQ(dm.ADOCon.scalar(QStringLiteral("select customerintno from trandetail")).toString(), code);
    // The replayed upgrade leaves the version at kSchemaVersion.
    EXPECT_EQ(dm.ADOCon.scalar(QStringLiteral("select version from schemainfo")).toInt(), kSchemaVersion);
}

// A picture's path holds as long a path as the program folder's own paths reach (a folder under a
// deep program folder, as the host picture folder does): the order sheet's pictures, the shipping
// marks' and the options' picture files. An older server database is widened by its upgrade step.
TEST(Schema, PicturePathsHoldAPathUnderADeepProgramFolder) {
    test::TestHome home;
    Tfrdm &dm = home.dm();
    Connection &c = dm.ADOCon;
    // Nine columns; on a new database each must have a defined width of at least 255 and hold the
    // long path.
    const QList<std::pair<const char *, const char *>> columns = {
        {"config", "rpicpath"},    {"config", "npicpath"},     {"config", "toppath"},
        {"config", "picfilename"}, {"config", "picpath"},      {"mark", "rpicpath"},
        {"mark", "npicpath"},      {"plandetail", "rpicpath"}, {"plandetail", "npicpath"}};
    if (home.isPostgres()) {
        // as an office of the schema before the step left them
        for (const auto &[t, col] : columns)
            if (QLatin1String(col) != QLatin1String("picpath"))
                c.exec(QStringLiteral("alter table %1 alter column %2 type VARCHAR(%3)")
                           .arg(QLatin1String(t), QLatin1String(col))
                           .arg(QLatin1String(col) == QLatin1String("toppath")       ? 100
                                : QLatin1String(col) == QLatin1String("picfilename") ? 150
                                                                                     : 80));
        c.exec(QStringLiteral("update schemainfo set version = 12"));
        ensureSchema(c);
    }
    // 13 + 220 + 6 = 239 characters, under 255, so left(255) keeps the whole path.
    const QString path =
        QStringLiteral("/home/office/") + QString(220, QLatin1Char('d')) + QStringLiteral("/p.jpg");
    // mark and plandetail start empty, so each gets one row for the update to write to; config
    // already has its seeded row.
    c.exec(QStringLiteral("insert into mark (intno, mark) values ('0000000001', 'M1')"));
    c.exec(QStringLiteral("insert into plandetail (intno, mainintno) values ('0000000001', '1')"));
    for (const auto &[t, col] : columns) {
        SCOPED_TRACE(std::string(t) + "." + col);
        // findColumn reads the column's definition from the schema list; the stored value must
        // then read back unchanged.
        const ColumnDef *def = findColumn(QLatin1String(t), QLatin1String(col));
        ASSERT_TRUE(def);
        EXPECT_GE(def->width, 255);
        EXPECT_NO_THROW(
            c.exec(QStringLiteral("update %1 set %2 = :p").arg(QLatin1String(t), QLatin1String(col)),
                   {{QStringLiteral("p"), path.left(255)}}));
        EXPECT_EQ(c.scalar(QStringLiteral("select %2 from %1").arg(QLatin1String(t), QLatin1String(col)))
                      .toString(),
                  path.left(255));
    }
    EXPECT_EQ(c.scalar(QStringLiteral("select version from schemainfo")).toInt(), kSchemaVersion);
}

// Stored password hashes are standard PBKDF2-HMAC-SHA256: hashes written by any earlier build,
// whatever computed them, keep their operators able to log in. Keys of published test vectors.
TEST(StoredPassword, StandardKeysAreAccepted) {
    // Each case pairs a clear text with a stored string of the form pbkdf2$count$salt$key and
    // states whether it must be accepted. Changing the count from 1 to 2 or to 0 with the same
    // key, changing the letter case, or giving an empty clear text must be refused. The third case
    // expects acceptance even with a trailing space.
    const struct {
        const char *clear, *stored;
        bool accepted;
    } cases[] = {
        {"passwd", "pbkdf2$1$73616c74$55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc", true},
        {"Password", "pbkdf2$80000$4e61436c$4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56", true},
        {"Password ", "pbkdf2$80000$4e61436c$4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56", true},
        {"password", "pbkdf2$80000$4e61436c$4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56", false},
        {"passwd", "pbkdf2$2$73616c74$55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc", false},
        {"passwd", "pbkdf2$0$73616c74$55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc", false},
        {"", "pbkdf2$1$73616c74$55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc", false},
    };
    for (const auto &k : cases)
        EXPECT_EQ(checkPassword(QString::fromLatin1(k.clear), QString::fromLatin1(k.stored)), k.accepted)
            << k.clear << " " << k.stored;
    // A fresh hash from hashPassword verifies against its own clear text and not against a
    // neighbouring one.
    const QString fresh = hashPassword(QStringLiteral("473"));
    EXPECT_TRUE(checkPassword(QStringLiteral("473"), fresh));
    EXPECT_FALSE(checkPassword(QStringLiteral("474"), fresh));
}
