/*
 * Checks that the schema, the type mapping, date handling, the settings file and failed
 * connections behave the same on SQLite and PostgreSQL. expectedType turns each ColumnDef from
 * schemaTables() into a short type word. storedTypes reads each stored column back from the
 * engine's catalogue into the same words, and expectSchemaAsDefined compares the two for every
 * table. That comparison runs on a new database and on one upgraded from the version-1 schema. The
 * remaining tests go through Connection, loadDbSettings and the data module's Dataset members to
 * check case folding, defaults, booleans, wall-clock dates, settings parsing and rejection, and
 * error wording.
 */
#include "data/dm.h"
#include "data/errors.h"
#include "data/schema.h"
#include "support/testhome.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace mx;

namespace {

// A column's type as one word: "t16" (text of 16), "f", "b", "dt", "m", "bl", "i"; "!" marks NOT NULL.
QString expectedType(const ColumnDef &c, bool isKey) {
    // Text without a width is expected at 20: width 0 gives "t20", width 16 gives "t16". "ai" is
    // expected to be stored as a plain integer. Boolean columns are expected NOT NULL even without
    // notNull, and the key never gets "!" because storedTypes also leaves it off the key.
    const QString kind = QString::fromLatin1(c.kind);
    QString t;
    if (kind == QLatin1String("t"))
        t = QStringLiteral("t%1").arg(c.width > 0 ? c.width : 20);
    else if (kind == QLatin1String("ai"))
        t = QStringLiteral("i");
    else
        t = kind;
    if (!isKey && (c.notNull || kind == QLatin1String("b")))
        t += QLatin1Char('!');
    return t;
}

// Returns a map from lower-cased column name to type word, built with the same words as
// expectedType so the two compare as plain strings. A type with no word passes through unchanged,
// so a mismatch shows the engine's own type name.
QHash<QString, QString> storedTypes(Connection &c, const QString &table, const QString &key) {
    QHash<QString, QString> out;
    if (c.isPostgres()) {
        // The table name is lowered because PostgreSQL stores unquoted names in lower case.
        // current_schema() limits the lookup to the connection's own schema.
        QSqlQuery q = c.exec(QStringLiteral("select column_name, data_type, character_maximum_length, is_nullable "
                                            "from information_schema.columns where table_schema = current_schema() "
                                            "and table_name = :t"),
                             {{QStringLiteral("t"), table.toLower()}});
        while (q.next()) {
            const QString name = q.value(0).toString();
            const QString dt = q.value(1).toString();
            // The width comes from character_maximum_length, so a varchar of 16 becomes "t16".
            QString t = dt == QLatin1String("character varying")             ? QStringLiteral("t%1").arg(q.value(2).toInt())
                        : dt == QLatin1String("double precision")            ? QStringLiteral("f")
                        : dt == QLatin1String("boolean")                     ? QStringLiteral("b")
                        : dt == QLatin1String("timestamp without time zone") ? QStringLiteral("dt")
                        : dt == QLatin1String("text")                        ? QStringLiteral("m")
                        : dt == QLatin1String("bytea")                       ? QStringLiteral("bl")
                        : dt == QLatin1String("integer")                     ? QStringLiteral("i")
                                                                             : dt;
            if (q.value(3).toString() == QLatin1String("NO") && name.compare(key, Qt::CaseInsensitive) != 0)
                t += QLatin1Char('!');
            out.insert(name.toLower(), t);
        }
    } else {
        QSqlQuery q = c.exec(QStringLiteral("PRAGMA table_info(%1)").arg(table));
        while (q.next()) {
            const QString name = q.value(1).toString();
            const QString dt = q.value(2).toString().toUpper();
            QString t;
            // For "VARCHAR(16)", mid(8) leaves "16)" and chopped(1) leaves "16", giving "t16".
            if (dt.startsWith(QLatin1String("VARCHAR(")))
                t = QStringLiteral("t") + dt.mid(8).chopped(1);
            else if (dt == QLatin1String("DOUBLE"))
                t = QStringLiteral("f");
            else if (dt == QLatin1String("BOOLEAN"))
                t = QStringLiteral("b");
            else if (dt == QLatin1String("TIMESTAMP"))
                t = QStringLiteral("dt");
            else if (dt == QLatin1String("TEXT"))
                t = QStringLiteral("m");
            else if (dt == QLatin1String("BLOB"))
                t = QStringLiteral("bl");
            else if (dt == QLatin1String("INTEGER"))
                t = QStringLiteral("i");
            else
                t = dt;
            if (q.value(3).toInt() != 0 && name.compare(key, Qt::CaseInsensitive) != 0)
                t += QLatin1Char('!');
            out.insert(name.toLower(), t);
        }
    }
    return out;
}

// Every defined column must be stored with its expected type, and the stored column count must
// equal the defined count, so an extra column fails too. The key name is compared lower-cased
// because catalogue names are lowered.
void expectSchemaAsDefined(Connection &c) {
    for (const TableDef &t : schemaTables()) {
        const QString table = QString::fromLatin1(t.name);
        const QString key = primaryKeyOf(table);
        const auto have = storedTypes(c, table, key);
        int expectedCount = int(t.columns.size());
        for (const ColumnDef &col : t.columns) {
            const QString name = QString::fromLatin1(col.name).toLower();
            EXPECT_EQ(have.value(name), expectedType(col, name == key.toLower())) << t.name << "." << col.name;
        }
        // A table whose primaryKey is null or empty must carry an extra integer "mxkey" column,
        // which also counts toward the total.
        if (!(t.primaryKey && *t.primaryKey)) {
            EXPECT_EQ(have.value(QStringLiteral("mxkey")), QStringLiteral("i")) << t.name << ".mxkey";
            ++expectedCount;
        }
        EXPECT_EQ(have.size(), expectedCount) << t.name;
    }
}

} // namespace

TEST(Engines, NewDatabaseHasEveryColumnWithItsType) {
    test::TestHome home;
    expectSchemaAsDefined(home.dm().ADOCon);
}

// Builds the version-1 tables first and lets ensureSchema upgrade them; the result must match a
// freshly created schema column for column.
TEST(Engines, UpgradedDatabaseHasEveryColumnWithItsType) {
    test::TestHome home;
    Connection c(QStringLiteral("old"));
    c.open(home.settings());
    createVersion1Schema(c);
    ensureSchema(c);
    expectSchemaAsDefined(c);
}

// Table and column lookups must succeed in any letter case.
TEST(Engines, ColumnsFoldToLowerCaseAndAreFoundEitherWay) {
    test::TestHome home;
    Connection &c = home.dm().ADOCon;
    // config's key is written "ID"; PostgreSQL keeps it as "id"
    EXPECT_TRUE(c.columns(QStringLiteral("config")).contains(QStringLiteral("ID"), Qt::CaseInsensitive));
    EXPECT_TRUE(c.columns(QStringLiteral("CONFIG")).contains(QStringLiteral("flashbj"), Qt::CaseInsensitive));
    EXPECT_TRUE(c.tableExists(QStringLiteral("Config")));
    EXPECT_FALSE(c.tableExists(QStringLiteral("nosuchtable")));
    // A name with a further statement after it must be reported as missing rather than run.
    EXPECT_FALSE(c.tableExists(QStringLiteral("config; drop table config")));
    Dataset *cfg = home.dm().Atconfig;
    cfg->open();
    ASSERT_EQ(cfg->recordCount(), 1);
    EXPECT_GT(cfg->field(QStringLiteral("ID")).asInteger(), 0);
    // Dataset field lookups must also ignore case, reaching the same field.
    EXPECT_EQ(cfg->field(QStringLiteral("id")).asInteger(), cfg->field(QStringLiteral("ID")).asInteger());
}

// Row 1 is inserted with only intno. szbj must default to false, not NULL; sl to 0; and spmc stays
// NULL. Bound true and false values must each match one stored row on both engines.
TEST(Engines, DefaultsAndBooleansAgree) {
    test::TestHome home;
    Connection &c = home.dm().ADOCon;
    c.exec(QStringLiteral("insert into product (intno) values ('0000000001')"));
    c.exec(QStringLiteral("insert into product (intno, szbj) values ('0000000002', :t)"), {{QStringLiteral("t"), true}});
    QSqlQuery q = c.exec(QStringLiteral("select szbj, sl, spmc from product where intno = '0000000001'"));
    ASSERT_TRUE(q.next());
    EXPECT_FALSE(q.value(0).isNull());
    EXPECT_FALSE(q.value(0).toBool());
    EXPECT_FALSE(q.value(1).isNull()); // posting adds to it: never NULL
    EXPECT_EQ(q.value(1).toDouble(), 0);
    EXPECT_TRUE(q.value(2).isNull());
    EXPECT_EQ(c.scalar(QStringLiteral("select count(*) from product where szbj = :t"), {{QStringLiteral("t"), true}}).toInt(), 1);
    EXPECT_EQ(c.scalar(QStringLiteral("select count(*) from product where szbj = :f"), {{QStringLiteral("f"), false}}).toInt(), 1);

    Dataset *p = home.dm().AQproduct;
    p->setSql(QStringLiteral("select * from product order by intno"));
    p->open();
    ASSERT_EQ(p->recordCount(), 2);
    // The dataset must see szbj as boolean. Setting row 2 to false through it must store a value
    // that the same bound-false query finds, raising that count from 1 to 2.
    EXPECT_TRUE(p->isBooleanField(p->fieldIndex(QStringLiteral("szbj"))));
    EXPECT_FALSE(p->field(QStringLiteral("szbj")).asBoolean());
    p->next();
    EXPECT_TRUE(p->field(QStringLiteral("szbj")).asBoolean());
    p->edit();
    p->field(QStringLiteral("szbj")).setValue(false);
    p->post();
    EXPECT_EQ(c.scalar(QStringLiteral("select count(*) from product where szbj = :f"), {{QStringLiteral("f"), false}}).toInt(), 2);
}

// A QDateTime written must read back unchanged, and a bound QDate must read back as midnight of
// that day.
TEST(Engines, DatesKeepTheirWallClockWhateverTheServerZone) {
    test::TestHome home;
    Connection &c = home.dm().ADOCon;
    // a server far from the client must not move the time written
    if (c.isPostgres())
        c.exec(QStringLiteral("set time zone 'Pacific/Kiritimati'"));
    const QDateTime when(QDate(2024, 3, 5), QTime(10, 20, 30));
    c.exec(QStringLiteral("delete from dateconfig"));
    c.exec(QStringLiteral("insert into dateconfig (ksdate, jsdate) values (:k, :j)"),
           {{QStringLiteral("k"), when}, {QStringLiteral("j"), QDate(2024, 3, 31)}});
    EXPECT_EQ(c.scalar(QStringLiteral("select ksdate from dateconfig")).toDateTime(), when);
    EXPECT_EQ(c.scalar(QStringLiteral("select jsdate from dateconfig")).toDateTime(), QDate(2024, 3, 31).startOfDay());
    // comparisons against bound dates, at the edges
    struct Case {
        QDateTime from, to;
        int count;
    } cases[] = {
        {QDate(2024, 3, 5).startOfDay(), QDate(2024, 3, 6).startOfDay(), 1},
        {when, when.addSecs(1), 1},
        {when.addSecs(1), QDate(2024, 3, 6).startOfDay(), 0},
        {QDate(2024, 3, 4).startOfDay(), when, 0},
    };
    for (const Case &k : cases)
        EXPECT_EQ(c.scalar(QStringLiteral("select count(*) from dateconfig where ksdate >= :a and ksdate < :b"),
                           {{QStringLiteral("a"), k.from}, {QStringLiteral("b"), k.to}})
                      .toInt(),
                  k.count)
            << k.from.toString().toStdString();

    // Editing through the data module's dateconfig dataset must show the same stored time. The
    // posted last second of the year must read back exact to the second.
    Tfrdm &dm = home.dm();
    dm.editDateconfig();
    EXPECT_EQ(dm.ATdateconfig->field(QStringLiteral("ksdate")).asDateTime(), when);
    dm.ATdateconfig->field(QStringLiteral("jsdate")).setValue(QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59)));
    dm.ATdateconfig->post();
    EXPECT_EQ(c.scalar(QStringLiteral("select jsdate from dateconfig")).toDateTime(),
              QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59)));
}

TEST(Engines, SettingsFileChoosesTheEngine) {
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("works"));
    // With no connection.ini, the engine is SQLite on works/mxdb.db under the given folder.
    DbSettings none = loadDbSettings(dir.path());
    EXPECT_FALSE(none.isPostgres());
    EXPECT_EQ(none.path, dir.path() + QStringLiteral("/works/mxdb.db"));

    struct Case {
        const char *ini;
        bool postgres;
        const char *host;
        int port;
        const char *database, *user, *password;
    } cases[] = {
        {"[database]\nengine=postgres\nhost=10.0.0.5\nport=5433\ndatabase=trade\nuser=clerk\n", true, "10.0.0.5", 5433,
         "trade", "clerk", "405962"},
        {"[database]\nengine=Postgres\npassword=s3cret\n", true, "127.0.0.1", 5432, "marvix", "marvix", "s3cret"},
        {"[database]\nengine=sqlite\n", false, "127.0.0.1", 5432, "marvix", "marvix", "405962"},
    };
    // Each case overwrites the file (Truncate) and expects any key it leaves out to take the
    // default seen in the other rows. Engine names are matched without regard to case, as
    // "Postgres" shows.
    for (const Case &k : cases) {
        QFile f(dir.filePath(QStringLiteral("works/connection.ini")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(k.ini);
        f.close();
        const DbSettings s = loadDbSettings(dir.path());
        EXPECT_EQ(s.isPostgres(), k.postgres) << k.ini;
        EXPECT_EQ(s.host, QLatin1String(k.host)) << k.ini;
        EXPECT_EQ(s.port, k.port) << k.ini;
        EXPECT_EQ(s.database, QLatin1String(k.database)) << k.ini;
        EXPECT_EQ(s.user, QLatin1String(k.user)) << k.ini;
        EXPECT_EQ(s.password, QLatin1String(k.password)) << k.ini;
    }
}

// What the README does not list is refused, naming the file and the line: an empty file (which
// would start a new office on this PC's own file), a key given twice, the key path and the
// engine's other names.
TEST(Engines, SettingsFileRefusesWhatItDoesNotSay) {
    const struct {
        const char *ini;
        int line; // 0: the file as a whole
        const char *says;
    } cases[] = {
        {"", 0, "没有任何设置"},
        {"\n; only a comment\n\n", 0, "没有任何设置"},
        {"[database]\n", 0, "没有任何设置"},
        {"[database]\nengine=postgres\nhost=10.0.0.5\nhost=10.0.0.6\n", 4, "host"},
        {"[database]\nengine=postgres\npassword=a\nuser=u\nPassword=b\n", 5, "第 3 行"},
        {"[database]\nengine=sqlite\npath=other.db\n", 3, "path"},
        {"[database]\nengine=postgresql\n", 2, "postgresql"},
        {"[database]\nengine=psql\n", 2, "psql"},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.ini);
        QTemporaryDir dir;
        QDir(dir.path()).mkpath(QStringLiteral("works"));
        const QString ini = dir.filePath(QStringLiteral("works/connection.ini"));
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(k.ini);
        f.close();
        // If loadDbSettings does not throw, said stays empty and the checks below fail.
        QString said;
        try {
            loadDbSettings(dir.path());
        } catch (const DatabaseError &e) {
            said = e.message();
        }
        EXPECT_TRUE(said.contains(QDir::toNativeSeparators(ini))) << said.toStdString();
        if (k.line > 0)
            EXPECT_TRUE(said.contains(QStringLiteral("第 %1 行").arg(k.line))) << said.toStdString();
        EXPECT_TRUE(said.contains(QString::fromUtf8(k.says))) << said.toStdString();
    }
}

// Runs only on PostgreSQL. Starting the way the program does, connectDatabase on an empty database
// must bring the schema to kSchemaVersion and seed it: operator "473", one config row with flashbj
// true and upbj "T", one company row and ten nextno rows.
TEST(Engines, DataModuleStartsAgainstTheServer) {
    if (!test::testEngineIsPostgres())
        GTEST_SKIP() << "PostgreSQL only";
    test::TestHome home;
    home.makeEmptyDatabase();
    // the program's own way: the settings file of the program folder
    const DbSettings s = loadDbSettings(programFolder());
    ASSERT_TRUE(s.isPostgres());
    Tfrdm dm;
    dm.connectDatabase(s);
    EXPECT_TRUE(dm.ADOCon.isPostgres());
    EXPECT_EQ(schemaVersion(dm.ADOCon), kSchemaVersion);
    dm.ATopcrl->open();
    ASSERT_TRUE(dm.ATopcrl->locate(QStringLiteral("bh"), QStringLiteral("473")));
    EXPECT_EQ(dm.ATopcrl->field(QStringLiteral("xm")).asString(), QStringLiteral("系统管理员"));
    dm.Atconfig->open();
    ASSERT_EQ(dm.Atconfig->recordCount(), 1);
    EXPECT_TRUE(dm.Atconfig->field(QStringLiteral("flashbj")).asBoolean());
    EXPECT_EQ(dm.Atconfig->field(QStringLiteral("upbj")).asString(), QStringLiteral("T"));
    dm.ATcompany->open();
    EXPECT_EQ(dm.ATcompany->recordCount(), 1);
    dm.atnextno->open();
    EXPECT_EQ(dm.atnextno->recordCount(), 10);
    // Reconnecting must leave already-open datasets open.
    dm.refreshConnection();
    EXPECT_TRUE(dm.ATcompany->isActive());
}

TEST(Engines, FailedConnectionIsOneClearSentence) {
    if (!test::testEngineIsPostgres())
        GTEST_SKIP() << "PostgreSQL only";
    test::TestHome home;
    const DbSettings good = home.settings();
    // Each case starts from the good settings, and one field is changed after the array is built.
    struct Case {
        const char *what;
        DbSettings s;
        const char *says;
    } cases[] = {
        {"wrong password", good, "密码"},
        {"unknown user", good, "密码"},
        {"no such database", good, "不存在"},
        {"no server on the port", good, "服务器是否已启动"},
    };
    cases[0].s.password = QStringLiteral("wrong-Pa55word");
    cases[1].s.user = QStringLiteral("nobody_here");
    cases[1].s.password = QStringLiteral("wrong-Pa55word");
    cases[2].s.database = QStringLiteral("no_such_db");
    cases[3].s.port = 1; // nothing listens there
    // Every failure must produce one line containing the expected fragment and host:port but
    // neither password. The connection must be left closed.
    for (const Case &k : cases) {
        Connection c(QStringLiteral("bad"));
        try {
            c.open(k.s);
            ADD_FAILURE() << k.what << ": connected";
        } catch (const DatabaseError &e) {
            const QString m = e.message();
            EXPECT_TRUE(m.contains(QString::fromUtf8(k.says))) << k.what << ": " << m.toStdString();
            EXPECT_TRUE(m.contains(QStringLiteral("%1:%2").arg(k.s.host).arg(k.s.port))) << m.toStdString();
            EXPECT_FALSE(m.contains(QLatin1Char('\n'))) << m.toStdString();
            EXPECT_FALSE(m.contains(k.s.password)) << k.what;
            EXPECT_FALSE(m.contains(good.password)) << k.what;
        }
        EXPECT_FALSE(c.isOpen());
    }
    // the program still starts on the right settings afterwards
    Connection ok(QStringLiteral("good"));
    ok.open(good);
    EXPECT_TRUE(ok.isOpen());
}
