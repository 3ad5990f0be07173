// Opening the database at start: a newer program's database, an interrupted restore, a missing
// database whose folder shows it existed, and the connection settings file.
#include "periodfixture.h"

#include "admin/backup.h"
#include "data/errors.h"
#include "data/schema.h"
#include "shell/session.h"
#include "shell/startup.h"
#include "support/testhome.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <memory>

using namespace mx;
using namespace mx::test;

namespace {

QString startRefusal(Tfrdm &dm, const DbSettings &s) {
    try {
        openDatabaseAtStart(dm, s);
    } catch (const DatabaseError &e) {
        return e.message();
    }
    return {};
}

int logRows(Connection &c, const QString &like) {
    return c.scalar(QStringLiteral("select count(*) from apperror where mess like :p1"), {{QStringLiteral("p1"), like}})
        .toInt();
}

void writeFile(const QString &path, const QByteArray &data) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

} // namespace

TEST(Startup, ADatabaseOfANewerProgramIsRefusedAndLeftAsItIs) {
    TestHome home;
    Tfrdm &dm = home.dm();
    Connection &c = dm.ADOCon;
    c.exec(QStringLiteral("update schemainfo set version = 99"));
    c.exec(QStringLiteral("delete from nextno"));
    const DbSettings s = c.settings();
    c.close();

    // the working file is named, not called a chosen one
    EXPECT_EQ(startRefusal(dm, s), testEngineIsPostgres() ? newerDatabaseText() : newerWorkingDatabaseText(s.path));
    if (!testEngineIsPostgres())
        EXPECT_TRUE(startRefusal(dm, s).contains(QDir::toNativeSeparators(s.path)));
    EXPECT_EQ(newerDatabaseText(), QStringLiteral("所选数据库来自较新版本的程序"));
    EXPECT_FALSE(c.isOpen());
    // nothing of this program's layout or first rows was written into it
    c.open(s);
    EXPECT_EQ(schemaVersion(c), 99);
    EXPECT_EQ(c.scalar(QStringLiteral("select count(*) from nextno")).toInt(), 0);
}

TEST(Startup, ASoundOrNewDatabaseOpens) {
    TestHome home;
    Tfrdm &dm = home.dm();
    const DbSettings s = dm.ADOCon.settings();
    dm.ADOCon.close();
    EXPECT_EQ(startRefusal(dm, s), QString());
    ASSERT_TRUE(dm.ADOCon.isOpen());
    EXPECT_EQ(schemaVersion(dm.ADOCon), kSchemaVersion);
    if (testEngineIsPostgres())
        return;
    // a folder that never held a database gets a new one with the administrator
    dm.ADOCon.close();
    QDir(home.folder() + QStringLiteral("/works")).removeRecursively();
    EXPECT_EQ(startRefusal(dm, s), QString());
    EXPECT_EQ(dm.ADOCon.scalar(QStringLiteral("select count(*) from opcrl where bh='473'")).toInt(), 1);
}

// The restore moves the working file aside, then puts the staged copy in its place; a crash in
// between leaves no working file.
TEST(Startup, AnInterruptedRestoreIsUndoneOrFinished) {
    if (testEngineIsPostgres())
        GTEST_SKIP() << "sqlite only";
    enum Cut { AsideAndStaged, AsideOnly, StagedOnly };
    for (Cut cut : {AsideAndStaged, AsideOnly, StagedOnly}) {
        SCOPED_TRACE(cut);
        TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        const DbSettings s = c.settings();
        const QString bak = home.folder() + QStringLiteral("/bak");
        ASSERT_TRUE(backupDatabase(c, bak).ok); // the copy: no customers
        fillPeriodFixture(c);                   // the working data: one customer and more
        const QStringList working = snapshot(c);
        const QString live = s.path, aside = live + QStringLiteral(".before-restore"),
                      staged = live + QStringLiteral(".restore");
        c.close();
        ASSERT_TRUE(copySqliteDatabase(bak + QStringLiteral("/mxdb.db"), staged));
        if (cut == StagedOnly)
            ASSERT_TRUE(QFile::remove(live));
        else
            ASSERT_TRUE(QFile::rename(live, aside));
        if (cut == AsideOnly)
            ASSERT_TRUE(QFile::remove(staged));

        EXPECT_EQ(startRefusal(dm, s), QString());
        ASSERT_TRUE(c.isOpen());
        if (cut == StagedOnly) {
            EXPECT_EQ(c.scalar(QStringLiteral("select count(*) from customer")).toInt(), 0);
        } else {
            EXPECT_EQ(snapshot(c), working); // the data moved aside is back, not an empty database
        }
        EXPECT_FALSE(QFile::exists(aside));
        EXPECT_FALSE(QFile::exists(staged));
        EXPECT_EQ(logRows(c, QStringLiteral("%数据恢复没有完成%")), 1);
    }
}

TEST(Startup, NoNewDatabaseWhereTheFolderShowsOneExisted) {
    if (testEngineIsPostgres())
        GTEST_SKIP() << "sqlite only";
    struct Case {
        const char *left; // relative to the program folder
    } cases[] = {{"works/mxdb.db-wal"},
                 {"works/mxdb.db-journal"},
                 {"BAK/mxdb.db"},
                 {"BAK4/mxdb.db"},
                 // the server's dump: the PC worked on the server and lost its settings file
                 {"BAK/mxdb.dump"},
                 {"bak5/mxdb.dump"}};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.left);
        TestHome home;
        Tfrdm &dm = home.dm();
        const DbSettings s = dm.ADOCon.settings();
        dm.ADOCon.close();
        ASSERT_TRUE(QFile::remove(s.path));
        writeFile(home.folder() + QLatin1Char('/') + QLatin1String(k.left), "something");
        const QString refusal = startRefusal(dm, s);
        EXPECT_TRUE(refusal.contains(QStringLiteral("不会新建空数据库"))) << refusal.toStdString();
        EXPECT_TRUE(refusal.contains(QFileInfo(QLatin1String(k.left)).fileName())) << refusal.toStdString();
        // what to do: the server's settings put back, or a backup copy put in place of the file
        if (QByteArray(k.left).endsWith(".dump")) {
            EXPECT_TRUE(refusal.contains(
                QDir::toNativeSeparators(home.folder() + QStringLiteral("/works/connection.ini"))))
                << refusal.toStdString();
            EXPECT_FALSE(refusal.contains(QStringLiteral("请从数据备份恢复"))) << refusal.toStdString();
        } else {
            EXPECT_TRUE(refusal.contains(
                QStringLiteral("请从数据备份恢复该文件后再启动:关闭本系统,把文件夹 %1 中以 mxdb.db "
                               "开头的文件移到别处,再把数据备份中的 mxdb.db")
                    .arg(QDir::toNativeSeparators(home.folder() + QStringLiteral("/works")))))
                << refusal.toStdString();
        }
        EXPECT_FALSE(dm.ADOCon.isOpen());
        EXPECT_FALSE(QFile::exists(s.path));
    }
}

// A working file holding only what every new database holds (options, operators, counters, its
// layout's version), no sample, partner or document, is a new office only where no backup holds
// one: where a copy in a backup folder (or the server's dump there) does, the start stops, saying
// what to do, and the file and the copies stay as they were; the exit backup of a new office
// (a copy holding none) or no copy at all lets it start.
TEST(Startup, AFileWithoutAnOfficeStartsOnlyWhereNoBackupHoldsOne) {
    if (testEngineIsPostgres())
        GTEST_SKIP() << "sqlite only";
    struct Case {
        const char *copyIn; // the backup folder holding a copy, nullptr: none
        bool copyHoldsOffice;
        bool dump; // the copy is the server's dump
        bool refused;
    } cases[] = {{"BAK", true, false, true},
                 {"BAK3", true, false, true},
                 {"bak", true, false, true},
                 {"BAK", false, false, false},
                 {nullptr, false, false, false},
                 // a dump this PC's tools cannot read counts as holding an office
                 {"BAK", true, true, true}};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.copyIn ? k.copyIn : "no copy");
        SCOPED_TRACE(k.dump ? "dump" : k.copyHoldsOffice ? "copy of an office" : "copy of a new office");
        TestHome home;
        Tfrdm &dm = home.dm();
        const DbSettings s = dm.ADOCon.settings();
        const QString copyFolder =
            k.copyIn ? home.folder() + QLatin1Char('/') + QLatin1String(k.copyIn) : QString();
        if (k.dump) {
            writeFile(copyFolder + QStringLiteral("/mxdb.dump"), "PGDMP of another PC");
        } else if (k.copyIn) {
            if (k.copyHoldsOffice)
                for (int i = 1; i <= 300; ++i)
                    dm.ADOCon.exec(
                        QStringLiteral("insert into customer (intno, id, name) values (:p1, :p1, :p2)"),
                        {{QStringLiteral("p1"), QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0'))},
                         {QStringLiteral("p2"), QStringLiteral("客户%1").arg(i)}});
            ASSERT_TRUE(backupDatabase(dm.ADOCon, copyFolder).ok);
        }
        dm.ADOCon.close();
        // the working file lost, and a new database made in its place: only its first rows
        for (const QString &side : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
            QFile::remove(s.path + side);
        {
            Connection fresh(QStringLiteral("fresh"));
            fresh.open(s);
            ensureSchema(fresh);
            // an option changed and an operator's right: rows, but no office
            fresh.exec(QStringLiteral("update config set dateformat = 'yy-mm-dd'"));
            fresh.exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
            fresh.close();
        }
        QFile f(s.path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray before = f.readAll();
        f.close();
        const QString refusal = startRefusal(dm, s);
        if (!k.refused) {
            EXPECT_EQ(refusal, QString());
            EXPECT_TRUE(dm.ADOCon.isOpen());
            continue;
        }
        EXPECT_TRUE(refusal.contains(QStringLiteral("没有任何业务数据"))) << refusal.toStdString();
        EXPECT_TRUE(refusal.contains(QDir::toNativeSeparators(s.path))) << refusal.toStdString();
        EXPECT_TRUE(refusal.contains(QDir::toNativeSeparators(
            copyFolder + (k.dump ? QStringLiteral("/mxdb.dump") : QStringLiteral("/mxdb.db")))))
            << refusal.toStdString();
        EXPECT_TRUE(refusal.contains(k.dump ? QStringLiteral("connection.ini")
                                            : QStringLiteral("请从数据备份恢复该文件后再启动")))
            << refusal.toStdString();
        EXPECT_FALSE(dm.ADOCon.isOpen());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_TRUE(f.readAll() == before) << "the working file was written";
        f.close();
        if (!k.dump) {
            Connection copy(QStringLiteral("bakcopy"));
            DbSettings b;
            b.path = copyFolder + QStringLiteral("/mxdb.db");
            copy.open(b);
            EXPECT_EQ(copy.scalar(QStringLiteral("select count(*) from customer")).toInt(), 300);
        }
    }
}

// A working file of no bytes, or a sound database holding no table at all (one whose tables were
// all dropped), holds no office: where a backup shows that one existed, the start stops as for a
// missing file, and the file and the backup stay as they were; where nothing does, a new office
// starts in it as in an empty folder.
TEST(Startup, AnEmptyWorkingFileCountsAsAMissingOne) {
    if (testEngineIsPostgres())
        GTEST_SKIP() << "sqlite only";
    struct Case {
        const char *backup; // relative to the program folder; nullptr: none
        bool refused;
    } cases[] = {{"BAK/mxdb.db", true}, {"BAK2/mxdb.db", true}, {"works/mxdb.db-wal", true}, {nullptr, false}};
    for (const bool tableless : {false, true})
    for (const Case &k : cases) {
        SCOPED_TRACE(k.backup ? k.backup : "none");
        SCOPED_TRACE(tableless ? "a database without tables" : "a file of no bytes");
        TestHome home;
        Tfrdm &dm = home.dm();
        const DbSettings s = dm.ADOCon.settings();
        if (k.backup && QByteArray(k.backup).startsWith("BAK")) {
            dm.ADOCon.exec(QStringLiteral("insert into customer (intno, name) values ('000001', '老客户')"));
            ASSERT_TRUE(backupDatabase(dm.ADOCon, home.folder() + QLatin1Char('/') +
                                                      QFileInfo(QLatin1String(k.backup)).path()).ok);
        }
        dm.ADOCon.close();
        for (const QString &side : {QStringLiteral("-wal"), QStringLiteral("-shm")})
            QFile::remove(s.path + side);
        writeFile(s.path, QByteArray());
        if (tableless) {
            Connection other(QStringLiteral("otherprogram"));
            other.open(s);
            other.exec(QStringLiteral("create table x (a integer)"));
            other.exec(QStringLiteral("drop table x"));
            other.exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
            other.close();
            ASSERT_GT(QFileInfo(s.path).size(), 0);
        }
        if (k.backup && !QByteArray(k.backup).startsWith("BAK"))
            writeFile(home.folder() + QLatin1Char('/') + QLatin1String(k.backup), "something");
        QFile f(s.path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray before = f.readAll();
        f.close();
        const QString refusal = startRefusal(dm, s);
        if (!k.refused) {
            EXPECT_EQ(refusal, QString());
            ASSERT_TRUE(dm.ADOCon.isOpen());
            EXPECT_EQ(dm.ADOCon.scalar(QStringLiteral("select count(*) from opcrl where bh='473'")).toInt(), 1);
            continue;
        }
        EXPECT_TRUE(refusal.contains(QStringLiteral("程序不会新建空数据库"))) << refusal.toStdString();
        EXPECT_TRUE(refusal.contains(QDir::toNativeSeparators(s.path))) << refusal.toStdString();
        EXPECT_FALSE(dm.ADOCon.isOpen());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_TRUE(f.readAll() == before) << "the working file was written";
        if (QByteArray(k.backup).startsWith("BAK")) {
            Connection copy(QStringLiteral("bakcopy"));
            DbSettings b;
            b.path = home.folder() + QLatin1Char('/') + QLatin1String(k.backup);
            copy.open(b);
            EXPECT_EQ(copy.scalar(QStringLiteral("select count(*) from customer")).toInt(), 1);
        }
    }
}

TEST(Startup, ConnectionSettingsReadableByOthersAreLoggedOnce) {
    TestHome home;
    Tfrdm &dm = home.dm();
    const DbSettings s = dm.ADOCon.settings();
    const QString ini = home.folder() + QStringLiteral("/works/connection.ini");
    if (!QFile::exists(ini))
        writeFile(ini, "[database]\nengine=sqlite\n");
    const QString like = QStringLiteral("%connection.ini%");
    const struct {
        QFileDevice::Permissions perms;
        int rows;
    } cases[] = {
        {QFileDevice::ReadOwner | QFileDevice::WriteOwner, 0},
        {QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther, 1},
        {QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther, 1},
    };
    for (const auto &k : cases) {
        dm.ADOCon.exec(QStringLiteral("delete from apperror"));
        dm.ADOCon.close();
        ASSERT_TRUE(QFile::setPermissions(ini, k.perms));
        EXPECT_EQ(startRefusal(dm, s), QString());
        EXPECT_EQ(logRows(dm.ADOCon, like), k.rows);
    }
    // reading the settings again (as the backups do) adds nothing
    loadDbSettings(home.folder());
    EXPECT_EQ(logRows(dm.ADOCon, like), 1);
}

TEST(Startup, TheDefaultPasswordAppliesOnlyWhereTheSettingsNameNone) {
    const struct {
        const char *ini;
        const char *password;
    } cases[] = {
        {nullptr, "405962"},
        {"[database]\nengine=sqlite\n", "405962"},
        {"[database]\nengine=postgres\nuser=clerk\n", "405962"},
        {"[database]\nengine=postgres\npassword=s3cret\n", "s3cret"},
        {"[database]\nengine=postgres\npassword=\n", ""},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.ini ? k.ini : "no file");
        QTemporaryDir dir;
        if (k.ini)
            writeFile(dir.path() + QStringLiteral("/works/connection.ini"), k.ini);
        EXPECT_EQ(loadDbSettings(dir.path()).password, QString::fromLatin1(k.password));
    }
}

// A typo in the settings file is refused at start, naming the file, the line and the keys it
// knows; no database is made (an office would otherwise start empty on a new file).
TEST(Startup, ATypoInTheSettingsFileIsRefusedNamingFileAndLine) {
    const struct {
        const char *ini;
        int line;
        const char *says;
    } cases[] = {
        {"[database]\nengin=postgres\nhost=10.0.0.5\n", 2, "engin"},
        {"[databse]\nengine=postgres\n", 1, "[databse]"},
        {"[database]\nengine=postgress\n", 2, "postgress"},
        {"[database]\nengine=postgres\npasword=abc\n", 3, "pasword"},
        {"engine=postgres\n", 1, "[database]"},
        {"[database]\nengine postgres\n", 2, "engine postgres"},
        {"[database]\nengine=postgres\nport=54x2\n", 3, "54x2"},
        {"; a comment\n\n[database]\r\nengine=postgres\r\nhots=10.0.0.5\r\n", 5, "hots"},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.ini);
        QTemporaryDir dir;
        const QString ini = dir.path() + QStringLiteral("/works/connection.ini");
        writeFile(ini, k.ini);
        QString said;
        try {
            loadDbSettings(dir.path());
        } catch (const DatabaseError &e) {
            said = e.message();
        }
        EXPECT_TRUE(said.contains(QDir::toNativeSeparators(ini))) << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("第 %1 行").arg(k.line))) << said.toStdString();
        EXPECT_TRUE(said.contains(QString::fromUtf8(k.says))) << said.toStdString();
        if (QByteArray(k.says) != "54x2" && QByteArray(k.says) != "postgress")
            EXPECT_TRUE(said.contains(QStringLiteral("engine, host, port, database, user, password")) ||
                        said.contains(QStringLiteral("[database]")))
                << said.toStdString();
        EXPECT_FALSE(QFileInfo::exists(dir.path() + QStringLiteral("/works/mxdb.db")));
    }
    // what is ours is read, whatever the case of the section and the blanks around the keys
    QTemporaryDir dir;
    writeFile(dir.path() + QStringLiteral("/works/connection.ini"),
              "[Database]\n  Engine = Postgres\nhost = 10.0.0.5 \nport=5433\n# done\n");
    const DbSettings s = loadDbSettings(dir.path());
    EXPECT_TRUE(s.isPostgres());
    EXPECT_EQ(s.host, QStringLiteral("10.0.0.5"));
    EXPECT_EQ(s.port, 5433);
}

// A password is read as written to the end of its line: commas, semicolons, quotes, backslashes
// and an equals sign are its own; on the server each such password logs in.
TEST(Startup, APasswordIsReadAsWritten) {
    const char *passwords[] = {"a,b", "a;b", "a\"b\"", "a\\b", "\"ab\"", "x=y", "a, b ;c\\\\d\"", "口令,1"};
    std::unique_ptr<Connection> admin;
    DbSettings server;
    if (testEngineIsPostgres()) {
        TestHome home;
        server = home.settings();
        server.database = QStringLiteral("postgres");
        admin = std::make_unique<Connection>(QStringLiteral("pwadmin"));
        admin->open(server);
    }
    int n = 0;
    for (const char *pw : passwords) {
        const QString password = QString::fromUtf8(pw);
        SCOPED_TRACE(pw);
        QTemporaryDir dir;
        const QString role = QStringLiteral("mx_pw_%1").arg(++n);
        QByteArray ini = "[database]\nengine=postgres\nhost=" + server.host.toUtf8() + "\nport=" +
                         QByteArray::number(server.port) + "\ndatabase=postgres\nuser=" + role.toUtf8() +
                         "\npassword=" + password.toUtf8() + "\n";
        writeFile(dir.path() + QStringLiteral("/works/connection.ini"), ini);
        const DbSettings s = loadDbSettings(dir.path());
        EXPECT_EQ(s.password, password);
        if (!admin)
            continue;
        // a role name and a password cannot be bound: the literal is the test's own, quoted
        QString literal = password;
        literal.replace(QLatin1Char('\''), QStringLiteral("''"));
        admin->exec(QStringLiteral("create role %1 login password '%2'").arg(role, literal));
        try {
            Connection c(QStringLiteral("pwuser"));
            c.open(s);
            EXPECT_EQ(c.scalar(QStringLiteral("select current_user")).toString(), role);
        } catch (const DatabaseError &e) {
            ADD_FAILURE() << e.message().toStdString();
        }
        admin->exec(QStringLiteral("drop role %1").arg(role));
    }
}

// A settings file without password= tries the built-in password; when the server refuses it, the
// refusal says so, and a password written in the file that is wrong is said as before.
TEST(Startup, ARefusedLoginSaysWhenTheBuiltInPasswordWasTried) {
    if (!testEngineIsPostgres())
        GTEST_SKIP() << "a server that asks for a password";
    TestHome home;
    const DbSettings server = home.settings();
    const struct {
        const char *passwordLine;
        bool builtIn;
    } cases[] = {{"", true}, {"password=wrong-one\n", false}};
    for (const auto &k : cases) {
        SCOPED_TRACE(k.passwordLine);
        QTemporaryDir dir;
        const QByteArray ini = "[database]\nengine=postgres\nhost=" + server.host.toUtf8() + "\nport=" +
                               QByteArray::number(server.port) + "\ndatabase=" + server.database.toUtf8() +
                               "\nuser=" + server.user.toUtf8() + "\n" + k.passwordLine;
        writeFile(dir.path() + QStringLiteral("/works/connection.ini"), ini);
        const DbSettings s = loadDbSettings(dir.path());
        QString said;
        try {
            Connection c(QStringLiteral("builtin"));
            c.open(s);
        } catch (const DatabaseError &e) {
            said = e.message();
        }
        ASSERT_FALSE(said.isEmpty());
        EXPECT_EQ(said.contains(QStringLiteral("内置的默认密码")), k.builtIn) << said.toStdString();
        EXPECT_EQ(said.contains(QStringLiteral("password=")), k.builtIn) << said.toStdString();
        EXPECT_TRUE(said.contains(QDir::toNativeSeparators(dir.path() + QStringLiteral("/works/connection.ini"))))
            << said.toStdString();
        EXPECT_FALSE(said.contains(defaultDatabasePassword())) << said.toStdString();
        EXPECT_FALSE(said.contains(QStringLiteral("wrong-one"))) << said.toStdString();
    }
}

// Another program's SQLite file under the database's name is refused at start and left exactly as
// it was; an empty file or none at all still gives a new database.
TEST(Startup, AnotherProgramsDatabaseIsRefusedUntouched) {
    TestHome home;
    if (testEngineIsPostgres()) {
        // the server's database holds another program's tables: none of ours is added
        {
            auto other = home.openSecondConnection(QStringLiteral("otherprogram"));
            other->exec(QStringLiteral("create table invoices (id integer primary key, total double precision)"));
        }
        Tfrdm dm;
        const QString said = startRefusal(dm, home.settings());
        EXPECT_TRUE(said.contains(QStringLiteral("不是本系统的数据库"))) << said.toStdString();
        EXPECT_TRUE(said.contains(home.settings().database)) << said.toStdString();
        auto look = home.openSecondConnection(QStringLiteral("look"));
        EXPECT_FALSE(look->tableExists(QStringLiteral("config")));
        return;
    }
    const QString path = home.folder() + QStringLiteral("/works/mxdb.db");
    {
        Connection other(QStringLiteral("otherprogram"));
        DbSettings s;
        s.path = path;
        other.open(s);
        other.exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
        other.exec(QStringLiteral("create table invoices (id integer primary key, total real)"));
        other.exec(QStringLiteral("insert into invoices (total) values (12.5)"));
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();
    Tfrdm dm;
    DbSettings s = home.settings();
    const QString said = startRefusal(dm, s);
    EXPECT_TRUE(said.contains(QStringLiteral("不是本系统的数据库"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QDir::toNativeSeparators(path))) << said.toStdString();
    EXPECT_FALSE(dm.ADOCon.isOpen());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    f.close();
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral("-wal")));

    // a file that is no database at all
    writeFile(path, QByteArray(4096, 'z'));
    EXPECT_FALSE(startRefusal(dm, s).isEmpty());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray(4096, 'z'));
    f.close();

    // an empty file is a new database
    writeFile(path, QByteArray());
    EXPECT_EQ(startRefusal(dm, s), QString());
    EXPECT_TRUE(dm.ADOCon.tableExists(QStringLiteral("config")));
    dm.ADOCon.close();
    // and ours opens again
    EXPECT_EQ(startRefusal(dm, s), QString());
    dm.ADOCon.close();
}

namespace {

// A copy of the program that takes the lock and ends without letting go of it: a crash.
void crashHoldingTheLock(const QString &folder) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        auto *guard = new SingleInstanceGuard(folder);
        _exit(guard->acquire() ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// acquire() in a process of an ordinary user, who may not write the folder; its refusal text
// comes back through a pipe.
int acquireAsUser(const QString &folder, QString *said) {
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        if (getuid() == 0 && setuid(65534) != 0)
            _exit(3);
        SingleInstanceGuard guard(folder);
        const bool ok = guard.acquire();
        const QByteArray text = guard.refusalText().toUtf8();
        if (write(fds[1], text.constData(), size_t(text.size())) < 0)
            _exit(4);
        close(fds[1]);
        _exit(ok ? 0 : 1);
    }
    close(fds[1]);
    QByteArray got;
    char buf[512];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;)
        got.append(buf, n);
    close(fds[0]);
    *said = QString::fromUtf8(got);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

// A lock left by a copy that ended abnormally is taken over; a half-written one too (a full disk
// leaves an empty file); a running copy's lock still refuses.
TEST(SingleInstanceStart, AStaleLockIsTakenOver) {
    TestHome home;
    crashHoldingTheLock(home.folder());
    const QString lock = home.folder() + QStringLiteral("/marvixe.lock");
    ASSERT_TRUE(QFileInfo::exists(lock));
    {
        SingleInstanceGuard next(home.folder());
        EXPECT_TRUE(next.acquire()) << next.refusalText().toStdString();
        SingleInstanceGuard second(home.folder());
        EXPECT_FALSE(second.acquire());
        EXPECT_EQ(second.refusalText(), SingleInstanceGuard::alreadyRunningText());
    }
    writeFile(lock, QByteArray());
    SingleInstanceGuard afterFullDisk(home.folder());
    EXPECT_TRUE(afterFullDisk.acquire()) << afterFullDisk.refusalText().toStdString();
}

// A program folder the program cannot write to is named, with or without a stale lock in it;
// it is never taken for another running copy.
TEST(SingleInstanceStart, AFolderThatCannotBeWrittenIsNamed) {
    QTemporaryDir outside;
    const QString folder = outside.path() + QStringLiteral("/office");
    QDir().mkpath(folder);
    QFile::setPermissions(outside.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                              QFileDevice::ExeOther | QFileDevice::ReadOther);
    // the folder is the owner's, readable by all, writable by the owner only
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                      QFileDevice::ReadOther | QFileDevice::ExeOther);
    if (getuid() != 0)
        GTEST_SKIP() << "needs another user to refuse the folder to";
    for (bool staleLock : {false, true}) {
        SCOPED_TRACE(staleLock ? "a stale lock in it" : "no lock in it");
        if (staleLock)
            crashHoldingTheLock(folder);
        QString said;
        EXPECT_EQ(acquireAsUser(folder, &said), 1);
        EXPECT_TRUE(said.contains(QDir::toNativeSeparators(folder))) << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("不能写入"))) << said.toStdString();
        EXPECT_NE(said, SingleInstanceGuard::alreadyRunningText());
    }
}

// A server that cannot be reached is named with the settings file to look at.
TEST(Startup, AConnectionFailureNamesTheSettingsFile) {
    TestHome home;
    QTemporaryDir dir;
    const QString ini = dir.path() + QStringLiteral("/works/connection.ini");
    writeFile(ini, "[database]\nengine=postgres\nhost=127.0.0.1\nport=1\npassword=x\n");
    Tfrdm dm;
    const QString said = startRefusal(dm, loadDbSettings(dir.path()));
    EXPECT_TRUE(said.contains(QDir::toNativeSeparators(ini))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("127.0.0.1:1"))) << said.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir.path() + QStringLiteral("/works/mxdb.db")));
}

// Month end and year end on a full disk (a file-size limit in a child process, as SQLite meets
// a full disk) say so in Chinese, naming the database's folder, and change nothing.
TEST(Startup, PeriodWorkOnAFullDiskSaysSo) {
    if (testEngineIsPostgres())
        GTEST_SKIP() << "a file case";
    const QDate day(2010, 1, 31);
    for (int which = 0; which < 2; ++which) {
        SCOPED_TRACE(which == 0 ? "month end" : "year end");
        TestHome home;
        Connection &c = home.dm().ADOCon;
        fillPeriodFixture(c);
        c.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        const QStringList before = snapshot(c);
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            std::signal(SIGXFSZ, SIG_IGN);
            struct rlimit lim{};
            lim.rlim_cur = lim.rlim_max = 4096; // the log may not grow past its first page
            setrlimit(RLIMIT_FSIZE, &lim);
            Script s;
            const PeriodResult r = which == 0 ? runMonthEnd(c, kAdministratorNo, s.prompts(), day)
                                              : runYearEnd(c, kAdministratorNo, s.prompts(), day);
            const QByteArray said = s.log.join(QLatin1Char('|')).toUtf8();
            if (write(fds[1], said.constData(), size_t(said.size())) < 0)
                _exit(4);
            _exit(r.outcome == PeriodOutcome::Failed ? 0 : 1);
        }
        close(fds[1]);
        QByteArray got;
        char buf[1024];
        for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;)
            got.append(buf, n);
        close(fds[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        const QString said = QString::fromUtf8(got);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << said.toStdString();
        const QString last = said.section(QLatin1Char('|'), -1);
        EXPECT_TRUE(last.startsWith(QStringLiteral("error:"))) << said.toStdString();
        EXPECT_TRUE(last.contains(QStringLiteral("磁盘已满"))) << last.toStdString();
        EXPECT_TRUE(last.contains(QDir::toNativeSeparators(home.folder() + QStringLiteral("/works")))) << last.toStdString();
        EXPECT_FALSE(last.contains(QStringLiteral("disk")) || last.contains(QStringLiteral("update ")) ||
                     last.contains(QStringLiteral("事务")))
            << last.toStdString();
        EXPECT_EQ(snapshot(c), before);
    }
}
