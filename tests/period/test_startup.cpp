// Opening the database at start: a newer program's database, an interrupted restore, a missing
// database whose folder shows it existed, and the connection settings file.
#include "periodfixture.h"

#include "admin/backup.h"
#include "data/errors.h"
#include "data/schema.h"
#include "shell/startup.h"
#include "support/testhome.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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

    EXPECT_EQ(startRefusal(dm, s), newerDatabaseText());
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
    } cases[] = {{"works/mxdb.db-wal"}, {"works/mxdb.db-journal"}, {"BAK/mxdb.db"}, {"BAK4/mxdb.db"}};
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
        EXPECT_FALSE(dm.ADOCon.isOpen());
        EXPECT_FALSE(QFile::exists(s.path));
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
