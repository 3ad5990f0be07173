// The check of a backup before a restore: every table's and index's tree, the list of free pages
// and the file's length; a sound file with free pages passes.
#include "officefixture.h"

#include "admin/backup.h"
#include "support/testhome.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

using namespace mx;
using namespace mx::test;

namespace {

// Reads the big-endian 32-bit value at byte offset at, the way SQLite stores its header fields.
qint64 readU32(QFile &f, qint64 at) {
    f.seek(at);
    const QByteArray b = f.read(4);
    return qint64(uchar(b[0])) << 24 | uchar(b[1]) << 16 | uchar(b[2]) << 8 | uchar(b[3]);
}

// Writes v big-endian at offset at, the inverse of readU32.
void writeU32(QFile &f, qint64 at, quint32 v) {
    f.seek(at);
    const char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    f.write(b, 4);
}

} // namespace

TEST(BackupCheck, DamageAnywhereIsRefusedAndASoundFileWithFreePagesIsTaken) {
    enum Kind { Sound, TablePage, IndexPage, OtherTable, FreeListPastTheEnd, FreeListCount, Cut };
    const struct {
        Kind kind;
        const char *name;
    } cases[] = {{Sound, "sound"},           {TablePage, "a table's page"},   {IndexPage, "an index's page"},
                 {OtherTable, "another table"}, {FreeListPastTheEnd, "free list past the end"},
                 {FreeListCount, "free list count"}, {Cut, "cut"}};
    // Each case builds a fresh home and office and damages its own backup, so no case sees
    // another's changes.
    for (const auto &k : cases) {
        SCOPED_TRACE(k.name);
        TestHome home;
        Connection &c = home.dm().ADOCon;
        // This row marks the home's own data: a refused restore must keep it, and a sound restore
        // replaces it with the office's 400 customers.
        c.exec(QStringLiteral("insert into customer (intno, id, name) values ('000007', 'K7', '本地')"));
        QTemporaryDir dir;
        const QString file = dir.path() + QStringLiteral("/BAK/mxdb.db");
        {
            Connection office(QStringLiteral("office"));
            openOffice(office, dir.path() + QStringLiteral("/works/mxdb.db"));
            // A second table gives a damage target other than customer and, once its rows are
            // deleted, free pages.
            office.exec(QStringLiteral("create table junk (id integer primary key, body text)"));
            Transaction t(office);
            // Keys run from 100000 to 100399, each name 30 copies of a different character.
            for (int i = 0; i < 400; ++i) {
                const QString n = QString::number(100000 + i);
                office.exec(QStringLiteral("insert into customer (intno, id, name) values (:k, :k, :n)"),
                            {{QStringLiteral("k"), n}, {QStringLiteral("n"), QString(30, QChar(0x4e00 + i))}});
                office.exec(QStringLiteral("insert into junk (body) values (:b)"), {{QStringLiteral("b"), QString(300, QLatin1Char('j'))}});
            }
            t.commit();
            office.exec(QStringLiteral("delete from junk where id > 200")); // free pages
            ASSERT_TRUE(backupDatabase(office, dir.path() + QStringLiteral("/BAK")).ok);
        }
        // Switching journal mode before the connection closes leaves no log beside the backup, so
        // the bytes edited afterwards are the whole database.
        auto rootOf = [&](const QString &sql) {
            Connection r(QStringLiteral("root"));
            DbSettings s;
            s.path = file;
            r.open(s);
            const int root = r.scalar(sql).toInt();
            r.exec(QStringLiteral("pragma journal_mode=delete"));
            return root;
        };
        QFile f(file);
        switch (k.kind) {
        case Sound: break;
        case TablePage: ASSERT_TRUE(damageTable(file, QStringLiteral("customer"))); break;
        case OtherTable: ASSERT_TRUE(damageTable(file, QStringLiteral("junk"))); break;
        case IndexPage: {
            // Indexes SQLite creates for constraints have null sql, so this picks an index named
            // in the schema.
            const int root = rootOf(QStringLiteral("select rootpage from sqlite_master where type = 'index' and tbl_name = 'customer' "
                                                   "and sql is not null order by name limit 1"));
            ASSERT_GT(root, 1);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            f.seek(16);
            const QByteArray ps = f.read(2);
            // The page size sits big-endian at header offset 16.
            const qint64 size = (qint64(uchar(ps[0])) << 8) | uchar(ps[1]);
            // Byte 8 of the page follows a leaf page header; with root 10 and 4096-byte pages the
            // write starts at 36872.
            f.seek((root - 1) * size + 8);
            f.write(QByteArray(64, char(0xA5)));
            break;
        }
        case FreeListPastTheEnd: {
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            ASSERT_GT(readU32(f, 36), 0); // free pages there
            // Offset 28 holds the page count and 32 the first free-list trunk page; with 120 pages
            // the trunk is sent to page 170.
            writeU32(f, 32, quint32(readU32(f, 28) + 50));
            break;
        }
        case FreeListCount: {
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            // Offset 36 holds the free page count; three more than the list really holds.
            writeU32(f, 36, quint32(readU32(f, 36) + 3));
            break;
        }
        case Cut:
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            // Drops 12288 bytes from the end of the file.
            ASSERT_TRUE(f.resize(f.size() - 3 * 4096));
            break;
        }
        // The file is closed before the restore reads it.
        f.close();
        const QStringList before = tableRows(c, QStringLiteral("customer"));
        const MaintenanceResult r = restoreDatabase(c, dir.path() + QStringLiteral("/BAK"));
        // Whatever the outcome, the home's connection must remain usable.
        ASSERT_TRUE(c.isOpen());
        if (k.kind == Sound) {
            EXPECT_TRUE(r.ok) << r.detail.toStdString();
            EXPECT_EQ(c.scalar(QStringLiteral("select count(*) from customer")).toInt(), 400);
            continue;
        }
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message, QStringLiteral("恢复失败,请检查本系统的数据备份是否存在！ "));
        EXPECT_FALSE(r.detail.isEmpty());
        // A refused restore leaves the home's customer rows exactly as they were.
        EXPECT_EQ(tableRows(c, QStringLiteral("customer")), before);
    }
}

// A working file cut short, which the program itself can no longer read, never replaces the
// older copy: the backup says the database is damaged.
TEST(BackupCheck, AWorkingFileCutShortIsNotBackedUp) {
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/works/mxdb.db");
    const QString bak = dir.path() + QStringLiteral("/BAK");
    Connection office(QStringLiteral("office"));
    openOffice(office, path);
    fillOffice(office);
    // The first, sound backup is the copy that must survive the later refused one.
    ASSERT_TRUE(backupDatabase(office, bak).ok);
    QFile copy(bak + QStringLiteral("/mxdb.db"));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    const QByteArray good = copy.readAll();
    copy.close();
    // Saved so the same file can be reopened after it is cut.
    const DbSettings s = office.settings();
    office.close(); // the write-ahead log goes into the file
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // Removes 6144 bytes, one and a half 4096-byte pages.
    ASSERT_TRUE(f.resize(f.size() - 4096 - 2048));
    f.close();
    office.open(s);
    const MaintenanceResult r = backupDatabase(office, bak);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, QStringLiteral("数据库已损坏,没有进行备份,原有的数据备份保持不变！ "));
    EXPECT_FALSE(r.engine.isEmpty());
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    // The older copy keeps its bytes, and no other file is left beside it.
    EXPECT_EQ(copy.readAll(), good);
    EXPECT_EQ(QDir(bak).entryList(QDir::Files), QStringList{QStringLiteral("mxdb.db")});
}

// Sound files of every layout the check reads are taken as sound: small and large pages, tables
// without row numbers, indexes on expressions, values over many overflow pages, pages with free
// blocks and fragments after updates and deletes, free pages, and SQLite's own check agreeing.
TEST(BackupCheck, SoundFilesOfEveryLayoutPass) {
    const struct {
        const char *name;
        int pageSize;
        bool withoutRowid;
        bool churn;
    } layouts[] = {{"512-byte pages", 512, false, true},
                   {"4096-byte pages", 4096, true, true},
                   {"65536-byte pages", 65536, true, false},
                   {"8192-byte pages, no deletes", 8192, false, false}};
    for (const auto &l : layouts) {
        SCOPED_TRACE(l.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("layout.db"));
        // A unique connection name keeps each pass's QSqlDatabase apart from the last.
        const QString name = QStringLiteral("layout-") + QUuid::createUuid().toString(QUuid::Id128);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(path);
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            auto run = [&](const QString &sql) { ASSERT_TRUE(q.exec(sql)) << sql.toStdString() << q.lastError().text().toStdString(); };
            // The page size must be set before the first table is created for it to take effect.
            run(QStringLiteral("pragma page_size=%1").arg(l.pageSize));
            run(QStringLiteral("create table t (id integer primary key, k text, v blob, n real)"));
            run(QStringLiteral("create index t_k on t (k)"));
            run(QStringLiteral("create index t_expr on t (lower(k), n desc)"));
            run(QStringLiteral("create table w (a text, b integer, c text, primary key (a, b))")
                + (l.withoutRowid ? QStringLiteral(" without rowid") : QString()));
            run(QStringLiteral("begin"));
            for (int i = 0; i < 1500; ++i) {
                QSqlQuery ins(db);
                ins.prepare(QStringLiteral("insert into t (k, v, n) values (?, ?, ?)"));
                // 7919 and 1500 share no factor, so i * 7919 % 1500 visits each of 0..1499 once,
                // out of order: i = 1 gives "键419-x".
                ins.addBindValue(QStringLiteral("键%1-").arg(i * 7919 % 1500) + QString(i % 37, QLatin1Char('x')));
                // Every row with i % 97 == 5 holds a 200000-byte blob spread over overflow pages;
                // the others hold 0 to 480 bytes.
                ins.addBindValue(QByteArray(i % 97 == 5 ? 200000 : i % 13 * 40, char('a' + i % 26)));
                ins.addBindValue(i * 0.25);
                ASSERT_TRUE(ins.exec());
                QSqlQuery w(db);
                w.prepare(QStringLiteral("insert into w values (?, ?, ?)"));
                w.addBindValue(QString(i % 300 + 1, QChar(0x4e00 + i % 500)));
                w.addBindValue(i);
                w.addBindValue(QString(i % 11 * 30, QLatin1Char('c')));
                ASSERT_TRUE(w.exec());
            }
            run(QStringLiteral("commit"));
            if (l.churn) {
                // Updates change cell sizes and the deletes empty whole ranges, leaving free
                // blocks, fragments and free pages.
                run(QStringLiteral("update t set k = k || 'y', v = substr(v, 1, length(v) / 2) where id % 3 = 0"));
                run(QStringLiteral("delete from t where id % 5 = 1 or id between 600 and 800"));
                run(QStringLiteral("delete from w where b % 4 = 2"));
            }
            // SQLite's own check must report ok before the program's check is asked.
            q.exec(QStringLiteral("pragma integrity_check"));
            ASSERT_TRUE(q.next());
            ASSERT_EQ(q.value(0).toString(), QStringLiteral("ok"));
            db.close();
        }
        // The handle is destroyed by the end of the scope above, so the connection can be removed.
        QSqlDatabase::removeDatabase(name);
        EXPECT_EQ(sqliteDamage(path), QString());
    }
}
