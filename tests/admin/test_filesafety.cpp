// The working file is left as it was by everything that refuses it: a restore whose copy the
// program's own connection could not read, a file of another program with an unfinished write,
// a file of a newer version. Commits are on the disk when they return; the backup refuses a
// driver on another SQLite library than the program's.
#include "admin/backup.h"
#include "data/connection.h"
#include "data/dm.h"
#include "data/errors.h"
#include "data/ourdatabase.h"
#include "data/schema.h"
#include "data/sqliteraw.h"
#include "shell/startup.h"
#include "support/testhome.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <gtest/gtest.h>

#include <sqlite3.h>

using namespace mx;
using namespace mx::test;

namespace {

QByteArray readFile(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeBytes(const QString &path, qint64 at, const QByteArray &bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.seek(at));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QStringList rows(Connection &c, const QString &sql) {
    QStringList out;
    QSqlQuery q = c.exec(sql);
    while (q.next())
        out << q.value(0).toString();
    return out;
}

void addCustomer(Connection &c, const QString &intno) {
    c.exec(QStringLiteral("insert into customer (intno, name) values (:p1, :p2)"),
           {{QStringLiteral("p1"), intno}, {QStringLiteral("p2"), QStringLiteral("客户") + intno}});
}

QString startRefusal(Tfrdm &dm, const DbSettings &s) {
    try {
        openDatabaseAtStart(dm, s);
    } catch (const DatabaseError &e) {
        return e.message();
    }
    return {};
}

// The working file and its side files, as bytes.
struct FileFamily {
    QByteArray db, wal, journal;
    bool walThere = false, shmThere = false, journalThere = false;
    static FileFamily of(const QString &path) {
        FileFamily f;
        f.db = readFile(path);
        f.walThere = QFile::exists(path + QStringLiteral("-wal"));
        f.shmThere = QFile::exists(path + QStringLiteral("-shm"));
        f.journalThere = QFile::exists(path + QStringLiteral("-journal"));
        f.wal = readFile(path + QStringLiteral("-wal"));
        f.journal = readFile(path + QStringLiteral("-journal"));
        return f;
    }
};

void expectSameFiles(const FileFamily &before, const FileFamily &after) {
    EXPECT_TRUE(before.db == after.db) << "the database file was written";
    EXPECT_EQ(before.walThere, after.walThere);
    EXPECT_EQ(before.journalThere, after.journalThere);
    EXPECT_TRUE(before.wal == after.wal) << "the log was written";
    EXPECT_TRUE(before.journal == after.journal) << "the journal was rolled back or changed";
}

} // namespace

// ---- restore

TEST(RestoreLeavesTheWorkingFile, ACopyWithAnotherTextEncodingIsRefusedBeforeAnythingIsWritten) {
    if (testEngineIsPostgres())
        GTEST_SKIP() << "the working file is SQLite's";
    TestHome home;
    Connection &c = home.dm().ADOCon;
    addCustomer(c, QStringLiteral("000001"));
    const QString bak = home.folder() + QStringLiteral("/BAK");
    ASSERT_TRUE(backupDatabase(c, bak).ok);
    // the copy's header names text encoding 4 (offset 56) instead of UTF-8's 1; integrity_check
    // and a fresh connection read it as UTF-8
    writeBytes(bak + QStringLiteral("/mxdb.db"), 56, QByteArray("\x00\x00\x00\x04", 4));
    addCustomer(c, QStringLiteral("000002"));
    c.scalar(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    const QString live = c.settings().path;
    const FileFamily before = FileFamily::of(live);

    const MaintenanceResult r = restoreDatabase(c, bak);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, backuptext::RestoreFailed);
    EXPECT_EQ(r.detail, QStringLiteral("所选数据库文件已损坏")) << r.detail.toStdString();
    expectSameFiles(before, FileFamily::of(live));
    // the program's connection goes on with the data it had
    ASSERT_TRUE(c.isOpen());
    EXPECT_EQ(rows(c, QStringLiteral("select intno from customer order by intno")),
              (QStringList{QStringLiteral("000001"), QStringLiteral("000002")}));
}

TEST(RestoreLeavesTheWorkingFile, AFailureAfterTheWritePutsTheWorkingDataBack) {
    if (testEngineIsPostgres())
        GTEST_SKIP() << "the working file is SQLite's";
    TestHome home;
    Connection &c = home.dm().ADOCon;
    addCustomer(c, QStringLiteral("000001"));
    const QString bak = home.folder() + QStringLiteral("/BAK");
    ASSERT_TRUE(backupDatabase(c, bak).ok);
    addCustomer(c, QStringLiteral("000002"));
    const QString live = c.settings().path;

    // another program takes the config table away right after the restore's write, so that the
    // last check on the program's connection fails
    bool broken = false;
    const MaintenanceResult r = restoreDatabase(c, bak, [&](int permille) {
        if (permille < 985 || broken)
            return;
        broken = true;
        sqlite3 *other = nullptr;
        ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(live).constData(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        sqlite3_busy_timeout(other, 5000);
        EXPECT_EQ(sqlite3_exec(other, "alter table config rename to config_gone", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(other);
    });
    ASSERT_TRUE(broken) << "the restore reported no step after its write";
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, backuptext::RestoreFailed);
    ASSERT_TRUE(c.isOpen());
    // the data of before the restore: both customers and the config table
    EXPECT_EQ(rows(c, QStringLiteral("select intno from customer order by intno")),
              (QStringList{QStringLiteral("000001"), QStringLiteral("000002")}));
    EXPECT_EQ(c.scalar(QStringLiteral("select count(*) from config")).toInt(), 1);
    EXPECT_EQ(sqliteDamage(live), QString());
}

// After the write the working file cannot be opened at all (a folder took its place while the
// file went aside): the restored data is in the file, so the restore says so, leads with what
// keeps the program from it, and never claims that the old data was lost.
TEST(RestoreLeavesTheWorkingFile, AWorkingFileThatCannotBeOpenedAfterTheWriteIsSaidSo) {
    if (testEngineIsPostgres())
        GTEST_SKIP() << "the working file is SQLite's";
    TestHome home;
    Connection &c = home.dm().ADOCon;
    addCustomer(c, QStringLiteral("000001"));
    const QString bak = home.folder() + QStringLiteral("/BAK");
    ASSERT_TRUE(backupDatabase(c, bak).ok);
    addCustomer(c, QStringLiteral("000002"));
    const QString live = c.settings().path, aside = live + QStringLiteral(".aside");

    bool moved = false;
    const MaintenanceResult r = restoreDatabase(c, bak, [&](int permille) {
        if (permille < 985 || moved)
            return;
        moved = true;
        c.close(); // the program's connection must open the file again, as after a lost one
        ASSERT_TRUE(QFile::rename(live, aside));
        ASSERT_TRUE(QDir().mkpath(live));
    });
    ASSERT_TRUE(moved) << "the restore reported no step after its write";
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.detail.contains(QStringLiteral("是一个文件夹"))) << r.detail.toStdString();
    EXPECT_TRUE(r.message.contains(QStringLiteral("数据已经恢复到数据库文件"))) << r.message.toStdString();
    EXPECT_FALSE((r.detail + r.message).contains(QStringLiteral("原数据也没能放回"))) << r.message.toStdString();

    // the file back in its place holds the restored data, whole
    ASSERT_TRUE(QDir(live).removeRecursively());
    ASSERT_TRUE(QFile::rename(aside, live));
    EXPECT_EQ(sqliteDamage(live), QString());
    DbSettings s = c.settings();
    c.open(s);
    EXPECT_EQ(rows(c, QStringLiteral("select intno from customer order by intno")), QStringList{QStringLiteral("000001")});
}

// While the restored data goes in, the working data stays in the working file, where another
// connection still reads it, and is copied nowhere: the restored pages go into the file's log,
// which gives them to the file once the program's connection has read them back.
TEST(RestoreLeavesTheWorkingFile, WhileTheDataGoesInTheWorkingDataStaysInTheFileUncopied) {
    if (testEngineIsPostgres())
        GTEST_SKIP() << "the working file is SQLite's";
    TestHome home;
    Connection &c = home.dm().ADOCon;
    addCustomer(c, QStringLiteral("000001"));
    const QString bak = home.folder() + QStringLiteral("/BAK");
    ASSERT_TRUE(backupDatabase(c, bak).ok);
    // enough pages for the write to take several steps
    c.begin();
    for (int i = 2; i <= 3000; ++i)
        addCustomer(c, QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')));
    c.commit();
    c.scalar(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    const QString live = c.settings().path;
    const QString works = QFileInfo(live).absolutePath();
    const QByteArray fileBefore = readFile(live);

    int seen = 0;
    const MaintenanceResult r = restoreDatabase(c, bak, [&](int permille) {
        if (permille <= 610 || permille >= 980)
            return;
        ++seen;
        EXPECT_EQ(QDir(works).entryList(QDir::Files).join(QLatin1Char(' ')).toStdString(), "mxdb.db mxdb.db-shm mxdb.db-wal");
        EXPECT_TRUE(readFile(live) == fileBefore) << "the working file was written before the commit";
        sqlite3 *other = nullptr;
        ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(live).constData(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        sqlite3_stmt *st = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(other, "select count(*) from customer", -1, &st, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
        EXPECT_EQ(sqlite3_column_int(st, 0), 3000);
        sqlite3_finalize(st);
        sqlite3_close(other);
    });
    EXPECT_GT(seen, 0) << "the write reported no step";
    ASSERT_TRUE(r.ok) << r.detail.toStdString();
    EXPECT_EQ(rows(c, QStringLiteral("select intno from customer order by intno")), QStringList{QStringLiteral("000001")});
    // the log has given its pages to the file
    EXPECT_EQ(QFileInfo(live + QStringLiteral("-wal")).size(), 0);
    EXPECT_EQ(sqliteDamage(live), QString());
}

// ---- a file that is not ours, or of a newer version, at start

namespace {

// Another program's database in rollback-journal mode, cut off in the middle of a write: the
// file and its hot journal are copied while the write holds them, as a power cut leaves them.
void makeForeignFileWithHotJournal(const QString &dest) {
    const QString scratch = QFileInfo(dest).absolutePath() + QStringLiteral("/../scratch");
    QDir().mkpath(scratch);
    const QString path = scratch + QStringLiteral("/other.db");
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "pragma journal_mode=delete; pragma cache_size=10;"
                           "create table ledger (id integer primary key, body text);"
                           "with recursive n(i) as (select 1 union all select i + 1 from n where i < 2000) "
                           "insert into ledger (body) select printf('%0200d', i) from n;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // a small cache spills the changed pages into the file before the commit
    ASSERT_EQ(sqlite3_exec(db, "begin; update ledger set body = upper(hex(randomblob(100)));", nullptr, nullptr, nullptr),
              SQLITE_OK);
    ASSERT_TRUE(QFile::exists(path + QStringLiteral("-journal")));
    QFile::remove(dest);
    QFile::remove(dest + QStringLiteral("-journal"));
    ASSERT_TRUE(QFile::copy(path, dest));
    ASSERT_TRUE(QFile::copy(path + QStringLiteral("-journal"), dest + QStringLiteral("-journal")));
    sqlite3_exec(db, "rollback", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

void removeFamily(const QString &path) {
    for (const QString &s : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")})
        QFile::remove(path + s);
}

} // namespace

TEST(StartLeavesAFileItRefuses, AnotherProgramsDatabaseWithAHotJournal) {
    if (testEngineIsPostgres())
        GTEST_SKIP() << "the working file is SQLite's";
    TestHome home;
    Tfrdm &dm = home.dm();
    const DbSettings s = dm.ADOCon.settings();
    dm.ADOCon.close();
    removeFamily(s.path);
    makeForeignFileWithHotJournal(s.path);
    const FileFamily before = FileFamily::of(s.path);
    ASSERT_TRUE(before.journalThere);

    const QString why = startRefusal(dm, s);
    EXPECT_TRUE(why.contains(QStringLiteral("不是本系统的数据库"))) << why.toStdString();
    EXPECT_TRUE(why.contains(QStringLiteral("程序没有改动它"))) << why.toStdString();
    EXPECT_FALSE(dm.ADOCon.isOpen());
    expectSameFiles(before, FileFamily::of(s.path));
    EXPECT_FALSE(QFile::exists(s.path + QStringLiteral("-shm")));
}

// A folder where the working file belongs is said to be one: the folder it lies in is writable
// and no fault of the operator's.
TEST(StartLeavesAFileItRefuses, AFolderInTheWorkingFilesPlaceIsNamedAsOne) {
    if (testEngineIsPostgres())
        GTEST_SKIP() << "the working file is SQLite's";
    TestHome home;
    Tfrdm &dm = home.dm();
    const DbSettings s = dm.ADOCon.settings();
    dm.ADOCon.close();
    removeFamily(s.path);
    ASSERT_TRUE(QDir().mkpath(s.path));

    const QString why = startRefusal(dm, s);
    EXPECT_TRUE(why.contains(QStringLiteral("是一个文件夹"))) << why.toStdString();
    EXPECT_TRUE(why.contains(QDir::toNativeSeparators(s.path))) << why.toStdString();
    EXPECT_FALSE(why.contains(QStringLiteral("不能写入"))) << why.toStdString();
    EXPECT_FALSE(dm.ADOCon.isOpen());
    EXPECT_TRUE(QFileInfo(s.path).isDir());
}

TEST(StartLeavesAFileItRefuses, ADatabaseOfANewerVersionKeepsItsHeader) {
    if (testEngineIsPostgres())
        GTEST_SKIP() << "the working file is SQLite's";
    TestHome home;
    Tfrdm &dm = home.dm();
    Connection &c = dm.ADOCon;
    c.exec(QStringLiteral("update schemainfo set version = :p1"), {{QStringLiteral("p1"), kSchemaVersion + 1}});
    const DbSettings s = c.settings();
    c.close();
    // the newer version keeps its file in rollback-journal mode
    {
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(s.path).constData(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, "pragma journal_mode=delete", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    const FileFamily before = FileFamily::of(s.path);
    ASSERT_EQ(before.db.at(18), 1);

    EXPECT_EQ(startRefusal(dm, s), newerWorkingDatabaseText(s.path));
    expectSameFiles(before, FileFamily::of(s.path));
    EXPECT_FALSE(QFile::exists(s.path + QStringLiteral("-shm")));
}

TEST(StartLeavesAFileItRefuses, OurOwnFileWithAnUnfinishedWriteStillOpens) {
    if (testEngineIsPostgres())
        GTEST_SKIP() << "the working file is SQLite's";
    TestHome home;
    Tfrdm &dm = home.dm();
    Connection &c = dm.ADOCon;
    addCustomer(c, QStringLiteral("000001"));
    const DbSettings s = c.settings();
    c.close();
    // cut off in the middle of a write in rollback-journal mode (as an older copy kept it)
    const QString scratch = home.folder() + QStringLiteral("/scratch.db");
    ASSERT_TRUE(QFile::copy(s.path, scratch));
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(scratch).constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "pragma journal_mode=delete; pragma cache_size=2; begin; delete from customer;"
                               "update config set picpath = upper(hex(randomblob(20)));",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    removeFamily(s.path);
    ASSERT_TRUE(QFile::copy(scratch, s.path));
    ASSERT_TRUE(QFile::copy(scratch + QStringLiteral("-journal"), s.path + QStringLiteral("-journal")));
    sqlite3_exec(db, "rollback", nullptr, nullptr, nullptr);
    sqlite3_close(db);

    EXPECT_EQ(startRefusal(dm, s), QString());
    ASSERT_TRUE(c.isOpen());
    // the engine rolled the unfinished write back
    EXPECT_EQ(rows(c, QStringLiteral("select intno from customer")), QStringList{QStringLiteral("000001")});
}

// ---- commits on the disk

TEST(WorkingFile, EveryCommitIsSyncedToTheDisk) {
    if (testEngineIsPostgres())
        GTEST_SKIP() << "the working file is SQLite's";
    TestHome home;
    Connection &c = home.dm().ADOCon;
    EXPECT_EQ(c.scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
    EXPECT_EQ(c.scalar(QStringLiteral("PRAGMA synchronous")).toInt(), 2); // FULL
}

// ---- the backup's own connections

TEST(BackupConnections, ADriverOnAnotherSqliteLibraryIsRefused) {
    // the program's own library is the same as itself
    EXPECT_EQ(sqliteLibraryDifference(QString::fromLatin1(sqlite3_libversion()), QString::fromLatin1(sqlite3_sourceid())),
              QString());
    const QString other = sqliteLibraryDifference(QStringLiteral("3.7.17"), QStringLiteral("2013-05-20 00:56:22 118a3b35"));
    EXPECT_TRUE(other.contains(QStringLiteral("3.7.17"))) << other.toStdString();
    EXPECT_TRUE(other.contains(QString::fromLatin1(sqlite3_libversion()))) << other.toStdString();
    EXPECT_TRUE(other.contains(QStringLiteral("没有进行"))) << other.toStdString();
    // the same version built from another source is another library as well
    EXPECT_NE(sqliteLibraryDifference(QString::fromLatin1(sqlite3_libversion()), QStringLiteral("other")), QString());

    // the driver here runs on the program's library, so the backup and restore go ahead
    if (testEngineIsPostgres())
        return;
    TestHome home;
    Connection &c = home.dm().ADOCon;
    EXPECT_EQ(sqliteLibraryDifference(c.db()), QString());
    const MaintenanceResult r = backupDatabase(c, home.folder() + QStringLiteral("/BAK"));
    EXPECT_TRUE(r.ok) << r.detail.toStdString();
}
