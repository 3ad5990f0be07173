// The check of a backup before a restore: every table's and index's tree, the list of free pages
// and the file's length; a sound file with free pages passes.
#include "officefixture.h"

#include "admin/backup.h"
#include "support/testhome.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace mx;
using namespace mx::test;

namespace {

qint64 readU32(QFile &f, qint64 at) {
    f.seek(at);
    const QByteArray b = f.read(4);
    return qint64(uchar(b[0])) << 24 | uchar(b[1]) << 16 | uchar(b[2]) << 8 | uchar(b[3]);
}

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
    for (const auto &k : cases) {
        SCOPED_TRACE(k.name);
        TestHome home;
        Connection &c = home.dm().ADOCon;
        c.exec(QStringLiteral("insert into customer (intno, id, name) values ('000007', 'K7', '本地')"));
        QTemporaryDir dir;
        const QString file = dir.path() + QStringLiteral("/BAK/mxdb.db");
        {
            Connection office(QStringLiteral("office"));
            openOffice(office, dir.path() + QStringLiteral("/works/mxdb.db"));
            office.exec(QStringLiteral("create table junk (id integer primary key, body text)"));
            Transaction t(office);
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
            const int root = rootOf(QStringLiteral("select rootpage from sqlite_master where type = 'index' and tbl_name = 'customer' "
                                                   "and sql is not null order by name limit 1"));
            ASSERT_GT(root, 1);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            f.seek(16);
            const QByteArray ps = f.read(2);
            const qint64 size = (qint64(uchar(ps[0])) << 8) | uchar(ps[1]);
            f.seek((root - 1) * size + 8);
            f.write(QByteArray(64, char(0xA5)));
            break;
        }
        case FreeListPastTheEnd: {
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            ASSERT_GT(readU32(f, 36), 0); // free pages there
            writeU32(f, 32, quint32(readU32(f, 28) + 50));
            break;
        }
        case FreeListCount: {
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            writeU32(f, 36, quint32(readU32(f, 36) + 3));
            break;
        }
        case Cut:
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            ASSERT_TRUE(f.resize(f.size() - 3 * 4096));
            break;
        }
        f.close();
        const QStringList before = tableRows(c, QStringLiteral("customer"));
        const MaintenanceResult r = restoreDatabase(c, dir.path() + QStringLiteral("/BAK"));
        ASSERT_TRUE(c.isOpen());
        if (k.kind == Sound) {
            EXPECT_TRUE(r.ok) << r.detail.toStdString();
            EXPECT_EQ(c.scalar(QStringLiteral("select count(*) from customer")).toInt(), 400);
            continue;
        }
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message, QStringLiteral("恢复失败,请检查本系统的数据备份是否存在！ "));
        EXPECT_FALSE(r.detail.isEmpty());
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
    ASSERT_TRUE(backupDatabase(office, bak).ok);
    QFile copy(bak + QStringLiteral("/mxdb.db"));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    const QByteArray good = copy.readAll();
    copy.close();
    const DbSettings s = office.settings();
    office.close(); // the write-ahead log goes into the file
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.resize(f.size() - 4096 - 2048));
    f.close();
    office.open(s);
    const MaintenanceResult r = backupDatabase(office, bak);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, QStringLiteral("数据库已损坏,没有进行备份,原有的数据备份保持不变！ "));
    EXPECT_FALSE(r.detail.isEmpty());
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), good);
    EXPECT_EQ(QDir(bak).entryList(QDir::Files), QStringList{QStringLiteral("mxdb.db")});
}
