/*
 * Exercises the maintenance functions end to end in a TestHome folder: manual backup and restore,
 * copying and compacting SQLite files, removing blank rows, copying folders, and the backup taken
 * on exit into BAK and the weekday folders. Most tests fill the fixture, take a snapshot, run one
 * operation, then compare the snapshot, the files on disk or the returned message with what is
 * expected. Several cases skip when testEngineIsPostgres() is true. Others branch on
 * DbSettings::isPostgres(), because the server's backup is its dump rather than a copy of the
 * working folder. The helpers in the anonymous namespace write, read, damage and check files
 * without going through the code under test.
 */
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
#include <sys/stat.h>

using namespace mx;
using namespace mx::test;

namespace {

// Reads one scalar as a double, so counts compare directly with integer literals.
double num(Connection &c, const QString &sql, const QVariantMap &params = {}) { return c.scalar(sql, params).toDouble(); }

// Missing parent folders are created first. The ASSERT returns from this helper only, so a failed
// open skips the write but does not stop the calling test.
void writeFile(const QString &path, const QByteArray &data) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// Yields an empty array when the file cannot be opened, so a missing file never equals non-empty
// expected content.
QByteArray readFile(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Damages the working SQLite file: a table of its own gets a page of garbage; the file still
// opens and the other tables still read. The connection is closed afterwards.
void damageDatabase(Connection &c) {
    // junk gets 200 rows of 200 characters, with the letter cycling a to z by i % 26, before its
    // root page is located.
    c.exec("create table junk (id integer primary key, body text)");
    for (int i = 0; i < 200; ++i)
        c.exec("insert into junk (body) values (:p1)", {{QStringLiteral("p1"), QString(200, QLatin1Char('a' + i % 26))}});
    // rootpage counts from 1, so the page starts at (root - 1) * pageSize bytes. With root 40 and
    // 4096-byte pages, the write begins at offset 159744.
    const int root = c.scalar("select rootpage from sqlite_master where name = 'junk'").toInt();
    const int pageSize = c.scalar("pragma page_size").toInt();
    const QString path = c.settings().path;
    c.close(); // the write-ahead log goes into the file
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.seek(qint64(root - 1) * pageSize));
    // The whole page is overwritten with 0xA5 bytes, and the file is closed when f leaves scope.
    f.write(QByteArray(pageSize, char(0xA5)));
}

// True only when the file exists and no group or other read, write or execute bit is set; the
// owner bits are not looked at.
bool ownerOnly(const QString &path) {
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther |
                                            QFileDevice::WriteOther | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    return QFileInfo::exists(path) && !(QFile::permissions(path) & others);
}

// Adds a customer with only intno and name. Tests count customer rows to see which database a
// write reached.
void addCustomer(Connection &c, const QString &intno) {
    insertRow(c, QStringLiteral("customer"), {{QStringLiteral("intno"), intno}, {QStringLiteral("name"), QStringLiteral("乙")}});
}

} // namespace

// Changes made after the backup, an extra customer and an emptied bjlist, must all be undone by
// the restore. The connection must then be open, match the earlier snapshot and accept writes.
TEST(Backup, BackupThenRestoreRoundTrips) {
    TestHome home;
    Connection &c = home.dm().ADOCon;
    fillPeriodFixture(c);
    const QString bak = home.folder() + QStringLiteral("/bak");
    // The path where backupDatabase is expected to write, named by backupFileName for these
    // settings.
    const QString copy = bak + QLatin1Char('/') + backupFileName(c.settings());
    const QStringList backedUp = snapshot(c);

    MaintenanceResult r = backupDatabase(c, bak);
    ASSERT_TRUE(r.ok) << r.detail.toStdString();
    EXPECT_EQ(r.message, QStringLiteral("数据备份完毕！ "));
    EXPECT_TRUE(QFile::exists(copy));
    // The copy must stand alone, with no write-ahead log file beside it.
    EXPECT_FALSE(QFile::exists(copy + QStringLiteral("-wal")));

    // changed after the backup, gone after the restore
    addCustomer(c, QStringLiteral("000002"));
    c.exec("delete from bjlist");
    r = restoreDatabase(c, bak);
    ASSERT_TRUE(r.ok) << r.detail.toStdString();
    EXPECT_EQ(r.message, QStringLiteral("数据恢复完毕！ "));
    ASSERT_TRUE(c.isOpen());
    EXPECT_EQ(num(c, "select count(*) from customer"), 1);
    EXPECT_EQ(num(c, "select count(*) from bjlist"), 1);
    EXPECT_EQ(snapshot(c), backedUp);
    // the working file is ours again and nothing is left aside
    const QStringList left = QDir(home.folder() + QStringLiteral("/works")).entryList(QDir::Files);
    for (const QString &f : left)
        EXPECT_FALSE(f.contains(QStringLiteral("restore")) || f.contains(QStringLiteral(".~"))) << f.toStdString();
    // and can be written
    addCustomer(c, QStringLiteral("000003"));
    EXPECT_EQ(num(c, "select count(*) from customer"), 2);
}

// The restore yields only the customer added between the two backups, so the second backup
// replaced the first. The folder then holds that single file.
TEST(Backup, ReplacesAnOlderCopy) {
    TestHome home;
    Connection &c = home.dm().ADOCon;
    const QString bak = home.folder() + QStringLiteral("/bak");
    ASSERT_TRUE(backupDatabase(c, bak).ok);
    addCustomer(c, QStringLiteral("000009"));
    ASSERT_TRUE(backupDatabase(c, bak).ok);
    c.exec("delete from customer");
    ASSERT_TRUE(restoreDatabase(c, bak).ok);
    EXPECT_EQ(num(c, "select count(*) from customer"), 1);
    EXPECT_EQ(QDir(bak).entryList(QDir::Files), QStringList{backupFileName(c.settings())});
}

// copySqliteDatabase must fail for a source that is no database and for one that does not exist.
// dest keeps its earlier bytes, and no temporary file is left beside it; entryList with
// QDir::Files ignores the src folder.
TEST(Backup, AFailedCopyKeepsThePreviousOne) {
    TestHome home;
    QTemporaryDir dir;
    const QString dest = dir.path() + QStringLiteral("/mxdb.db");
    writeFile(dest, "previous backup");
    writeFile(dir.path() + QStringLiteral("/src/garbage.db"), QByteArray(8192, 'x'));
    QString err;
    EXPECT_FALSE(copySqliteDatabase(dir.path() + QStringLiteral("/src/garbage.db"), dest, &err));
    EXPECT_FALSE(err.isEmpty());
    EXPECT_FALSE(copySqliteDatabase(dir.path() + QStringLiteral("/none.db"), dest, &err));
    EXPECT_EQ(readFile(dest), QByteArray("previous backup"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("mxdb.db")});
}

// Every kind of bad copy must give the same failure message, a non-empty detail, an open
// connection, an unchanged snapshot and no *restore* files in works.
TEST(Restore, RefusedCopiesLeaveTheWorkingDatabase) {
    enum Kind { NoFile, Garbage, Empty, OtherSqlite, Newer };
    for (Kind kind : {NoFile, Garbage, Empty, OtherSqlite, Newer}) {
        // The trace shows the enum's numeric value, for example 2 for Empty.
        SCOPED_TRACE(kind);
        if (kind == Newer && testEngineIsPostgres())
            continue; // the layout version is read from an SQLite copy only
        TestHome home;
        Connection &c = home.dm().ADOCon;
        fillPeriodFixture(c);
        const QString bak = home.folder() + QStringLiteral("/bak");
        QDir().mkpath(bak);
        const QString file = bak + QLatin1Char('/') + backupFileName(c.settings());
        switch (kind) {
        // NoFile leaves the bak folder created but empty.
        case NoFile: break;
        case Garbage: writeFile(file, QByteArray(4096, 'z')); break;
        case Empty: writeFile(file, QByteArray()); break;
        // A valid SQLite file that holds only an unrelated table.
        case OtherSqlite: {
            Connection other(QStringLiteral("other"));
            DbSettings s;
            s.path = file;
            other.open(s);
            other.exec("create table notes (id integer, body text)");
            other.close();
            break;
        }
        // Starts from a genuine backup and changes only schemainfo.version, to 99, in the copy.
        case Newer: {
            ASSERT_TRUE(backupDatabase(c, bak).ok);
            Connection other(QStringLiteral("other"));
            DbSettings s;
            s.path = file;
            other.open(s);
            other.exec("update schemainfo set version = 99");
            other.close();
            break;
        }
        }
        const QStringList before = snapshot(c);
        const MaintenanceResult r = restoreDatabase(c, bak);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message, QStringLiteral("恢复失败,请检查本系统的数据备份是否存在！ "));
        EXPECT_FALSE(r.detail.isEmpty());
        ASSERT_TRUE(c.isOpen());
        EXPECT_EQ(snapshot(c), before);
        EXPECT_EQ(QDir(home.folder() + QStringLiteral("/works")).entryList({QStringLiteral("*restore*")}, QDir::Files),
                  QStringList());
    }
}

// A copy built with createVersion1Schema must be restored, reach kSchemaVersion and keep its
// customer. Afterwards exactly one opcrl row with bh '473' must exist.
TEST(Restore, AnOlderLayoutIsBroughtUpToDate) {
    if (testEngineIsPostgres())
        GTEST_SKIP() << "sqlite only";
    TestHome home;
    Connection &c = home.dm().ADOCon;
    const QString bak = home.folder() + QStringLiteral("/old");
    {
        // Built in its own scope, so the connection to the old copy is closed and destroyed before
        // restoreDatabase reads the file.
        Connection old(QStringLiteral("old"));
        DbSettings s;
        s.path = bak + QStringLiteral("/mxdb.db");
        old.open(s);
        createVersion1Schema(old);
        old.exec("insert into customer (intno, name) values ('000077', 'old')");
        old.close();
    }
    const MaintenanceResult r = restoreDatabase(c, bak);
    ASSERT_TRUE(r.ok) << r.detail.toStdString();
    EXPECT_EQ(schemaVersion(c), kSchemaVersion);
    EXPECT_EQ(c.scalar("select name from customer where intno='000077'").toString(), QStringLiteral("old"));
    EXPECT_EQ(num(c, "select count(*) from opcrl where bh='473'"), 1);
}

// The kept flags spell out purgeBlankRows: an empty intno removes the row in every table here
// except indetail. An empty spmc removes bjdetail, plandetail and outdetail rows, but not product
// rows. A NULL or non-empty spmc stays. indetail keeps even a row with both values empty.
TEST(Compaction, PurgeDeletesBlankKeepsNull) {
    TestHome home;
    Connection &c = home.dm().ADOCon;
    // rows: table, key, name (nullptr = NULL), kept?
    const struct {
        const char *table;
        const char *intno;
        const char *spmc;
        bool kept;
    } rows[] = {
        {"bjdetail", "1", "", false},    {"bjdetail", "2", nullptr, true}, {"bjdetail", "3", "x", true},
        {"bjdetail", "", "x", false},    {"plandetail", "1", "", false},   {"plandetail", "2", nullptr, true},
        {"outdetail", "1", "", false},   {"outdetail", "2", "y", true},    {"bjlist", "", nullptr, false},
        {"bjlist", "1", nullptr, true},  {"planlist", "", nullptr, false}, {"outlist", "", nullptr, false},
        {"product", "", "x", false},     {"product", "1", "", true},       {"cproduct", "", nullptr, false},
        {"provider", "", nullptr, false}, {"customer", "", nullptr, false}, {"customer", "1", nullptr, true},
        {"employee", "", nullptr, false}, {"employee", "1", nullptr, true}, {"indetail", "", "", true},
    };
    for (const auto &r : rows) {
        QVariantMap v{{QStringLiteral("intno"), QString::fromLatin1(r.intno)}};
        if (findColumn(QString::fromLatin1(r.table), QStringLiteral("spmc")))
            v.insert(QStringLiteral("spmc"), r.spmc ? QVariant(QString::fromLatin1(r.spmc)) : QVariant(QMetaType(QMetaType::QString)));
        insertRow(c, QString::fromLatin1(r.table), v);
    }
    purgeBlankRows(c);
    // Counting by intno works because each table's keys in the list are distinct. A failure names
    // the table and key.
    for (const auto &r : rows)
        EXPECT_EQ(num(c, QStringLiteral("select count(*) from %1 where intno=:p1").arg(QLatin1String(r.table)),
                      {{QStringLiteral("p1"), QString::fromLatin1(r.intno)}}),
                  r.kept ? 1 : 0)
            << r.table << " '" << r.intno << "'";
}

// Both runs must succeed and leave the connection open. The only row removed is the extra bjdetail
// with an empty spmc, so the snapshot shrinks by exactly one line.
TEST(Compaction, TwiceInARowWorks) {
    TestHome home;
    Connection &c = home.dm().ADOCon;
    fillPeriodFixture(c);
    insertRow(c, QStringLiteral("bjdetail"), {{QStringLiteral("intno"), QStringLiteral("9")}, {QStringLiteral("spmc"), QStringLiteral("")}});
    const QStringList before = snapshot(c);
    for (int run = 0; run < 2; ++run) {
        const MaintenanceResult r = compactDatabase(c);
        EXPECT_TRUE(r.ok) << r.detail.toStdString();
        EXPECT_EQ(r.message, QStringLiteral("数据的压缩整理完毕！"));
        ASSERT_TRUE(c.isOpen());
    }
    EXPECT_EQ(num(c, "select count(*) from bjdetail"), 1);
    EXPECT_EQ(snapshot(c).size(), before.size() - 1);
}

TEST(Compaction, ShrinksTheFileAndReportsFailures) {
    if (testEngineIsPostgres())
        GTEST_SKIP() << "sqlite only";
    TestHome home;
    Connection &c = home.dm().ADOCon;
    {
        Transaction t(c);
        // 2000 products with 500-character remarks are inserted and then deleted, so the file
        // holds pages that compaction can give back.
        for (int i = 0; i < 2000; ++i)
            insertRow(c, QStringLiteral("product"),
                      {{QStringLiteral("intno"), QStringLiteral("%1").arg(i, 10, 10, QLatin1Char('0'))},
                       {QStringLiteral("remark"), QString(500, QLatin1Char('r'))}});
        t.commit();
    }
    c.exec("delete from product");
    const QString path = c.settings().path;
    c.close();
    // The main file and its -wal are summed, since the data may sit in either; a missing -wal
    // counts as zero bytes.
    const qint64 before = QFileInfo(path).size() + QFileInfo(path + "-wal").size();
    QString err;
    ASSERT_TRUE(CompactDatabaseFile(path, &err)) << err.toStdString();
    EXPECT_LT(QFileInfo(path).size() + QFileInfo(path + "-wal").size(), before);

    // a missing file is not created, a file that is no database keeps its content
    QTemporaryDir dir;
    EXPECT_FALSE(CompactDatabaseFile(dir.path() + QStringLiteral("/none.db"), &err));
    EXPECT_FALSE(QFile::exists(dir.path() + QStringLiteral("/none.db")));
    const QString garbage = dir.path() + QStringLiteral("/g.db");
    writeFile(garbage, QByteArray(4096, 'g'));
    EXPECT_FALSE(CompactDatabaseFile(garbage, &err));
    EXPECT_FALSE(err.isEmpty());
    // The failed compaction must leave the 4096 'g' bytes untouched.
    EXPECT_EQ(readFile(garbage), QByteArray(4096, 'g'));
}

TEST(CopyDir, NestedFoldersReplacedFilesCurrentFolderKept) {
    QTemporaryDir dir;
    const QString src = dir.path() + QStringLiteral("/works");
    const QString dst = dir.path() + QStringLiteral("/BAK/deeper");
    writeFile(src + QStringLiteral("/a.txt"), "new a");
    writeFile(src + QStringLiteral("/sub/b.txt"), "b");
    writeFile(src + QStringLiteral("/sub/inner/c.txt"), "c");
    QDir().mkpath(src + QStringLiteral("/emptysub"));
    // a file that cannot be read is skipped, the rest is still copied
    QFile::link(src + QStringLiteral("/nowhere"), src + QStringLiteral("/sub/broken.lnk"));
    writeFile(dst + QStringLiteral("/a.txt"), "old a");
    writeFile(dst + QStringLiteral("/kept.txt"), "kept");

    // The current folder is recorded so the test sees if CopyDir changes it, after success and
    // after the throwing call alike.
    const QString cwd = QDir::currentPath();
    // CopyDir merges src into dst: nested files and empty folders are copied, same-named files are
    // overwritten, and files only in dst stay.
    EXPECT_TRUE(CopyDir(src, dst));
    EXPECT_EQ(QDir::currentPath(), cwd);
    EXPECT_EQ(readFile(dst + QStringLiteral("/a.txt")), QByteArray("new a"));
    EXPECT_EQ(readFile(dst + QStringLiteral("/sub/b.txt")), QByteArray("b"));
    EXPECT_EQ(readFile(dst + QStringLiteral("/sub/inner/c.txt")), QByteArray("c"));
    // QDir::System would list a dangling link too, so this shows the broken link was not copied.
    EXPECT_EQ(QDir(dst + QStringLiteral("/sub")).entryList(QDir::Files | QDir::System), QStringList{"b.txt"});
    EXPECT_TRUE(QDir(dst + QStringLiteral("/emptysub")).exists());
    EXPECT_EQ(readFile(dst + QStringLiteral("/kept.txt")), QByteArray("kept"));
    EXPECT_EQ(QDir(dst).entryList(QDir::Files), QStringList({"a.txt", "kept.txt"})); // no temporary left

    // An empty source path and an empty source folder both return false. A missing source throws
    // FOpenError instead.
    EXPECT_FALSE(CopyDir(QString(), dst));
    EXPECT_FALSE(CopyDir(src + QStringLiteral("/emptysub"), dir.path() + QStringLiteral("/x")));
    EXPECT_THROW(CopyDir(dir.path() + QStringLiteral("/missing"), dst), FOpenError);
    EXPECT_EQ(QDir::currentPath(), cwd);
}

TEST(ExitBackup, WeekdayFolders) {
    const struct {
        QDate day;
        const char *name;
    } cases[] = {
        {QDate(2024, 6, 2), "BAK0"}, {QDate(2024, 6, 3), "BAK1"}, {QDate(2024, 6, 5), "BAK3"}, {QDate(2024, 6, 8), "BAK6"},
    };
    // Each day maps to BAK followed by one digit; the four cases fix which digit each day gets.
    for (const auto &k : cases)
        EXPECT_EQ(weekdayBackupFolderName(k.day), QString::fromLatin1(k.name));
}

// On the day that maps to BAK3, the exit backup must compact, report one message, and leave a
// restorable copy without -wal in both BAK and BAK3, replacing the old BAK copy. BAK0 must not
// appear.
TEST(ExitBackup, WednesdayWritesBakAndBak3) {
    TestHome home;
    Tfrdm &dm = home.dm();
    fillPeriodFixture(dm.ADOCon);
    const DbSettings s = dm.ADOCon.settings();
    writeFile(home.folder() + QStringLiteral("/works/notes/readme.txt"), "r");
    const QString copy = QLatin1Char('/') + backupFileName(s);
    writeFile(home.folder() + QStringLiteral("/BAK") + copy, "old copy");
    // exitBackup works from the settings alone, so every connection is closed before it runs.
    dm.disconnectAll();

    const ExitBackupResult r = exitBackup(s, home.folder(), QDate(2024, 6, 5));
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(r.compacted);
    EXPECT_EQ(r.messages, QStringList{QStringLiteral("数据备份完毕！ ")});
    for (const char *bak : {"/BAK", "/BAK3"}) {
        const QString f = home.folder() + QLatin1String(bak);
        EXPECT_EQ(whyNotRestorable(s, f + copy), QString()) << bak;
        // the rest of works goes with the SQLite file; the server's backup is its dump alone
        if (s.isPostgres())
            EXPECT_FALSE(QFile::exists(f + QStringLiteral("/notes/readme.txt")));
        else
            EXPECT_EQ(readFile(f + QStringLiteral("/notes/readme.txt")), QByteArray("r"));
        EXPECT_FALSE(QFile::exists(f + copy + QStringLiteral("-wal")));
    }
    EXPECT_FALSE(QDir(home.folder() + QStringLiteral("/BAK0")).exists());
}

// A PC whose backup folders hold the server's dumps (it worked on the server): the backups of a
// working file without an office write no copy beside a dump, in BAK or the day's folder, by the
// exit backup or 开始备份; a working file holding an office is backed up beside it as always. A dump
// this PC's tools cannot read counts as holding an office.
TEST(ExitBackup, AnEmptyOfficeWritesNoCopyBesideTheServersDump) {
    if (testEngineIsPostgres())
        GTEST_SKIP() << "an SQLite working file";
    // Four cases: the server's dump in BAK or in BAK3, crossed with an empty working file or one
    // where a customer is added.
    for (const char *dumpIn : {"/BAK", "/BAK3"})
        for (const bool office : {false, true}) {
            SCOPED_TRACE(dumpIn);
            SCOPED_TRACE(office ? "an office" : "no office");
            TestHome home;
            Tfrdm &dm = home.dm();
            const DbSettings s = dm.ADOCon.settings();
            if (office)
                addCustomer(dm.ADOCon, QStringLiteral("000001"));
            const QString dump = home.folder() + QLatin1String(dumpIn) + QStringLiteral("/mxdb.dump");
            writeFile(dump, "PGDMP of the server");
            const MaintenanceResult b = backupDatabase(dm.ADOCon, home.folder() + QLatin1String(dumpIn));
            // Without a customer, both the manual and the exit backup refuse with
            // backuptext::EmptyOffice and write no mxdb.db. With one, both succeed and mxdb.db
            // appears in BAK and BAK3. The dump must keep its content in every case.
            EXPECT_EQ(b.ok, office);
            if (!office)
                EXPECT_EQ(b.message, backuptext::EmptyOffice);
            dm.disconnectAll();
            const ExitBackupResult r = exitBackup(s, home.folder(), QDate(2024, 6, 5)); // a Wednesday
            EXPECT_EQ(r.ok, office);
            EXPECT_EQ(r.messages, QStringList{office ? backuptext::BackupDone : backuptext::EmptyOffice});
            for (const char *bak : {"/BAK", "/BAK3"})
                EXPECT_EQ(QFile::exists(home.folder() + QLatin1String(bak) + QStringLiteral("/mxdb.db")),
                          office)
                    << bak;
            EXPECT_EQ(readFile(dump), QByteArray("PGDMP of the server"));
        }
}

// No database file exists, so compaction fails and its message comes first. The exit backup still
// copies works into the day's folder, here BAK1, and reports the failure.
TEST(ExitBackup, FailedCompactionIsReportedAndCopiesAreStillMade) {
    if (testEngineIsPostgres())
        GTEST_SKIP() << "sqlite only";
    TestHome home;
    writeFile(home.folder() + QStringLiteral("/works/a.txt"), "a");
    DbSettings s = loadDbSettings(home.folder()); // no database file at all
    const ExitBackupResult r = exitBackup(s, home.folder(), QDate(2024, 6, 3));
    EXPECT_FALSE(r.compacted);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.messages, QStringList({QStringLiteral("压缩数据库失败\r原因：可能此数据库正在被其他程序打开。"),
                                       QStringLiteral("请检查本系统的数据备份是否存在！ ")}));
    EXPECT_EQ(readFile(home.folder() + QStringLiteral("/BAK1/a.txt")), QByteArray("a"));
}

// The working folder itself as the backup place: the live file is never replaced by its copy.
TEST(Backup, IntoTheWorkingFolderIsRefused) {
    if (testEngineIsPostgres())
        GTEST_SKIP() << "sqlite only";
    TestHome home;
    Connection &c = home.dm().ADOCon;
    fillPeriodFixture(c);
    const DbSettings s = c.settings();
    // The destination is the folder that holds the live file itself.
    const MaintenanceResult r = backupDatabase(c, QFileInfo(s.path).absolutePath());
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, QStringLiteral("请检查本系统的数据备份是否存在！ "));
    // what is written afterwards still lands in the working database
    addCustomer(c, QStringLiteral("000005"));
    // Reopening from the same settings shows the write reached the file on disk: the fixture's
    // customer plus this one.
    c.close();
    c.open(s);
    EXPECT_EQ(num(c, "select count(*) from customer"), 2);
}

// A purge statement failing midway undoes the ones before it, and the run is not reported done.
TEST(Compaction, FailedPurgeChangesNothing) {
    TestHome home;
    Connection &c = home.dm().ADOCon;
    insertRow(c, QStringLiteral("bjdetail"), {{QStringLiteral("intno"), QStringLiteral("1")}, {QStringLiteral("spmc"), QStringLiteral("")}});
    insertRow(c, QStringLiteral("customer"), {{QStringLiteral("intno"), QStringLiteral("")}});
    // With employee renamed away, the purge statement for that table fails. The earlier deletions
    // of the blank bjdetail and customer rows must be rolled back, with no transaction left open.
    c.exec("alter table employee rename to employee_gone"); // the last statement fails
    const MaintenanceResult r = compactDatabase(c);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.message, QStringLiteral("数据的压缩整理完毕！"));
    EXPECT_FALSE(r.detail.isEmpty());
    ASSERT_TRUE(c.isOpen());
    EXPECT_FALSE(c.inTransaction());
    EXPECT_EQ(num(c, "select count(*) from bjdetail"), 1);
    EXPECT_EQ(num(c, "select count(*) from customer"), 1);
    c.exec("alter table employee_gone rename to employee");
}

// A damaged working database never replaces the older copies: the manual backup, the exit
// backup and the annual backup keep them and say that the database is damaged.
TEST(Backup, ADamagedDatabaseNeverReplacesACopy) {
    if (testEngineIsPostgres())
        GTEST_SKIP() << "sqlite only";
    TestHome home;
    Tfrdm &dm = home.dm();
    Connection &c = dm.ADOCon;
    fillPeriodFixture(c);
    const DbSettings s = c.settings();
    const QString bak = home.folder() + QStringLiteral("/bak");
    // A good backup is taken first, and its bytes are planted as mxdb.db in BAK, BAK3 and
    // 2024/works, so each later path has a copy that must survive unchanged.
    ASSERT_TRUE(backupDatabase(c, bak).ok);
    const QString copy = bak + QStringLiteral("/mxdb.db");
    const QByteArray good = readFile(copy);
    for (const char *dir : {"/BAK", "/BAK3", "/2024/works"})
        writeFile(home.folder() + QLatin1String(dir) + QStringLiteral("/mxdb.db"), good);

    damageDatabase(c);
    // The damage is confirmed through sqliteDamage before any backup is tried.
    ASSERT_FALSE(sqliteDamage(s.path).isEmpty());
    c.open(s);
    const MaintenanceResult r = backupDatabase(c, bak);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, QStringLiteral("数据库已损坏,没有进行备份,原有的数据备份保持不变！ "));
    // The refusal carries non-empty engine text alongside the fixed message.
    EXPECT_FALSE(r.engine.isEmpty());
    EXPECT_EQ(readFile(copy), good);

    const MaintenanceResult annual = backupDatabaseToWorks(c, home.folder() + QStringLiteral("/2024"));
    EXPECT_FALSE(annual.ok);
    EXPECT_EQ(readFile(home.folder() + QStringLiteral("/2024/works/mxdb.db")), good);

    dm.disconnectAll();
    const QByteArray damaged = readFile(s.path);
    const ExitBackupResult e = exitBackup(s, home.folder(), QDate(2024, 6, 5));
    EXPECT_FALSE(e.ok);
    EXPECT_EQ(e.messages, QStringList{QStringLiteral("数据库已损坏,没有进行备份,原有的数据备份保持不变！ ")});
    EXPECT_EQ(readFile(home.folder() + QStringLiteral("/BAK/mxdb.db")), good);
    EXPECT_EQ(readFile(home.folder() + QStringLiteral("/BAK3/mxdb.db")), good);
    // Compaction on exit must leave the damaged file's bytes exactly as they were.
    EXPECT_EQ(readFile(s.path), damaged); // not rewritten by the compaction either
    // a sound database is backed up as before
    EXPECT_EQ(sqliteDamage(copy), QString());
}

// Every copy of the data is its owner's alone, whatever the process's umask, and so is the
// working file after a restore.
TEST(Backup, CopiesAndTheRestoredFileAreOwnerOnly) {
    // Under umask 022, new files would get group and other read bits, so ownerOnly passing shows
    // the code sets the permissions itself. The old mask is restored at the end.
    const mode_t oldMask = ::umask(022);
    TestHome home;
    Tfrdm &dm = home.dm();
    Connection &c = dm.ADOCon;
    fillPeriodFixture(c);
    const DbSettings s = c.settings();
    const QString name = QLatin1Char('/') + backupFileName(s);
    writeFile(home.folder() + QStringLiteral("/works/notes/readme.txt"), "r");

    const QString bak = home.folder() + QStringLiteral("/BAK");
    ASSERT_TRUE(backupDatabase(c, bak).ok);
    EXPECT_TRUE(ownerOnly(bak + name));
    ASSERT_TRUE(backupDatabaseToWorks(c, home.folder() + QStringLiteral("/2024")).ok);
    EXPECT_TRUE(ownerOnly(home.folder() + QStringLiteral("/2024/works") + name));

    // Restore is checked only on SQLite, where the working file is a file on disk.
    if (!s.isPostgres()) {
        addCustomer(c, QStringLiteral("000002"));
        ASSERT_TRUE(restoreDatabase(c, bak).ok);
        EXPECT_TRUE(ownerOnly(s.path));
    }

    dm.disconnectAll();
    const ExitBackupResult e = exitBackup(s, home.folder(), QDate(2024, 6, 5));
    EXPECT_TRUE(e.ok);
    for (const char *dir : {"/BAK", "/BAK3"}) {
        const QString f = home.folder() + QLatin1String(dir);
        EXPECT_TRUE(ownerOnly(f + name)) << dir;
        if (!s.isPostgres()) // the server's backup is its dump alone
            EXPECT_TRUE(ownerOnly(f + QStringLiteral("/notes/readme.txt"))) << dir;
    }
    ::umask(oldMask);
}

// The copies a backup or restore cut short leaves behind go at the next start or backup; files
// of other names stay.
TEST(Backup, CopiesLeftByAnInterruptedRunAreRemoved) {
    if (testEngineIsPostgres())
        GTEST_SKIP() << "sqlite only";
    TestHome home;
    Tfrdm &dm = home.dm();
    const DbSettings s = dm.ADOCon.settings();
    const QString works = home.folder() + QStringLiteral("/works/"), bak = home.folder() + QStringLiteral("/BAK/"),
                  bak3 = home.folder() + QStringLiteral("/bak3/"), year = home.folder() + QStringLiteral("/2023/works/");
    // ours follow the pattern mxdb.db, an optional .restore, .~, eight hex digits, .tmp and an
    // optional -journal, in works, BAK, bak3 and a year's works. others differ in the base name,
    // in the hex part or by a suffix after .tmp, and must survive.
    const QStringList ours{works + "mxdb.db.restore.~1a2b3c4d.tmp", works + "mxdb.db.restore.~1a2b3c4d.tmp-journal",
                           works + "mxdb.db.~0f0f0f0f.tmp", bak + "mxdb.db.~1a2b3c4d.tmp", bak3 + "mxdb.db.~9e8d7c6b.tmp",
                           year + "mxdb.db.~00000000.tmp"};
    const QStringList others{works + "mxdb.db.~notours.tmp", works + "notes.tmp", bak + "mxdb.db.~1a2b3c4d.tmp.keep",
                             bak + "other.db.~1a2b3c4d.tmp"};
    for (const QString &f : ours + others)
        writeFile(f, QByteArray(4096, 'x'));
    dm.disconnectAll();
    // openDatabaseAtStart must sweep the leftover temporaries before the checks below.
    openDatabaseAtStart(dm, s);
    for (const QString &f : ours)
        EXPECT_FALSE(QFile::exists(f)) << f.toStdString();
    for (const QString &f : others)
        EXPECT_TRUE(QFile::exists(f)) << f.toStdString();

    // a backup clears its own folder first
    writeFile(bak + "mxdb.db.~abcdef01.tmp", QByteArray(4096, 'x'));
    // backupDatabase removes the leftover temporary in its own destination but keeps the one named
    // after other.db.
    ASSERT_TRUE(backupDatabase(dm.ADOCon, bak).ok);
    EXPECT_FALSE(QFile::exists(bak + "mxdb.db.~abcdef01.tmp"));
    EXPECT_TRUE(QFile::exists(bak + "other.db.~1a2b3c4d.tmp"));
}
