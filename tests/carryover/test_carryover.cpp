// An office that grew from one PC: its SQLite backup restored into the program's database, on
// SQLite as a file restore and on PostgreSQL as a carry-over onto the server.
#include "officefixture.h"

#include "accounts/ledgers.h"
#include "admin/backup.h"
#include "data/dm.h"
#include "data/errors.h"
#include "data/numbering.h"
#include "data/schema.h"
#include "shell/startup.h"
#include "support/testhome.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace mx;
using namespace mx::test;

namespace {

const QString kDone = QStringLiteral("数据恢复完毕！ ");
const QString kFailed = QStringLiteral("恢复失败,请检查本系统的数据备份是否存在！ ");

// The closing balance of a customer's ledger over every date.
double closingBalance(Connection &c, const QString &customerCode) {
    const LedgerResult r =
        refreshLedger(c, PartySide::Customer, {QDate(2000, 1, 1), QDate(2100, 12, 31)}, {customerCode, QString()});
    const QVector<QVariantMap> rows = readRows(c, r.rows);
    return rows.isEmpty() ? 0.0 : rows.last().value(QStringLiteral("rest")).toDouble();
}

// An office's backup folder on disk: a small office on its own SQLite file, backed up.
struct OfficeBackup {
    QTemporaryDir dir;
    Connection office{QStringLiteral("office")};
    QString folder;
    explicit OfficeBackup(bool filled = true) {
        openOffice(office, dir.path() + QStringLiteral("/works/mxdb.db"));
        if (filled)
            fillOffice(office);
        else
            office.exec(QStringLiteral("insert into customer (intno, id, name) values ('000001', 'K1', '甲')"));
        folder = dir.path() + QStringLiteral("/BAK");
        const MaintenanceResult b = backupDatabase(office, folder);
        EXPECT_TRUE(b.ok) << b.detail.toStdString();
    }
    QString file() const { return folder + QStringLiteral("/mxdb.db"); }
};

} // namespace

TEST(CarryOver, TheRestoredOfficeHoldsTheSameRowsCountersAndBalances) {
    TestHome home;
    Connection &server = home.dm().ADOCon;
    server.exec(QStringLiteral("insert into customer (intno, id, name) values ('009999', 'OLD', '旧')"));
    OfficeBackup office;
    Connection &o = office.office;
    ASSERT_GT(o.scalar(QStringLiteral("select count(*) from outlist where pass = :t"), {{QStringLiteral("t"), true}}).toInt(), 0);

    std::vector<int> seen;
    const MaintenanceResult r = restoreDatabase(server, office.folder, [&](int p) { seen.push_back(p); });
    ASSERT_TRUE(r.ok) << r.detail.toStdString();
    EXPECT_EQ(r.message, kDone);
    ASSERT_TRUE(server.isOpen());
    ASSERT_FALSE(seen.empty());
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(seen.back(), 1000);

    // every table's rows, the pictures' paths and blobs among them; the server's own rows are gone
    for (const TableDef &t : schemaTables()) {
        const QString table = QString::fromLatin1(t.name);
        EXPECT_EQ(tableRows(server, table), tableRows(o, table)) << t.name;
    }
    EXPECT_EQ(server.scalar(QStringLiteral("select count(*) from customer where intno = '009999'")).toInt(), 0);
    EXPECT_EQ(server.scalar(QStringLiteral("select picpath from config")).toString(), QStringLiteral("/home/office/图片"));

    // the next document numbers follow on from the office's
    QSqlQuery kinds = o.exec(QStringLiteral("select tablename, intno from nextno order by tablename"));
    int counters = 0;
    while (kinds.next()) {
        const QString table = kinds.value(0).toString();
        const qint64 stored = kinds.value(1).toString().toLongLong();
        if (stored <= 1)
            continue;
        ++counters;
        const qint64 there = drawCounter(server, table, QDate(2024, 6, 20), CounterRule::Plain);
        EXPECT_EQ(there, stored) << table.toStdString();
        EXPECT_EQ(drawCounter(o, table, QDate(2024, 6, 20), CounterRule::Plain), there) << table.toStdString();
    }
    EXPECT_GT(counters, 5);
    // and so do the row keys the engine counts
    for (Connection *c : {&server, &o})
        c->exec(QStringLiteral("insert into custtotal1 (spmc) values ('x')"));
    EXPECT_EQ(server.scalar(QStringLiteral("select max(mxkey) from custtotal1")).toLongLong(),
              o.scalar(QStringLiteral("select max(mxkey) from custtotal1")).toLongLong());

    // a ledger closes on the same balance
    const QString busiest = o.scalar(QStringLiteral("select id from customer order by abs(balance) desc, id limit 1")).toString();
    ASSERT_FALSE(busiest.isEmpty());
    const double there = closingBalance(server, busiest);
    EXPECT_NE(there, 0.0);
    EXPECT_DOUBLE_EQ(there, closingBalance(o, busiest));
}

// A damaged, cut or newer file is refused and the program's database keeps every row.
TEST(CarryOver, ADamagedCutOrNewerFileChangesNothing) {
    enum Kind { Damaged, Cut, Newer };
    for (Kind kind : {Damaged, Cut, Newer}) {
        SCOPED_TRACE(kind);
        TestHome home;
        Connection &server = home.dm().ADOCon;
        server.exec(QStringLiteral("insert into customer (intno, id, name) values ('000007', 'K7', '本地')"));
        OfficeBackup office(false);
        for (int i = 0; i < 300; ++i)
            office.office.exec(QStringLiteral("insert into customer (intno, id, name) values (:k, :k, :n)"),
                               {{QStringLiteral("k"), QString::number(1000 + i)}, {QStringLiteral("n"), QString(30, QChar(0x4e00 + i))}});
        ASSERT_TRUE(backupDatabase(office.office, office.folder).ok);
        office.office.close();
        switch (kind) {
        case Damaged: ASSERT_TRUE(damageTable(office.file(), QStringLiteral("customer"))); break;
        case Cut: {
            QFile f(office.file());
            ASSERT_TRUE(f.resize(f.size() / 2));
            break;
        }
        case Newer: {
            Connection c(QStringLiteral("newer"));
            DbSettings s;
            s.path = office.file();
            c.open(s);
            c.exec(QStringLiteral("update schemainfo set version = 99"));
            c.exec(QStringLiteral("pragma journal_mode=delete"));
            break;
        }
        }
        const QStringList before = everyRow(server);
        const MaintenanceResult r = restoreDatabase(server, office.folder);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message, kFailed);
        EXPECT_FALSE(r.detail.isEmpty());
        ASSERT_TRUE(server.isOpen());
        EXPECT_EQ(everyRow(server), before);
    }
}

// A value the server cannot hold stops the carry-over midway: the server keeps its rows.
TEST(CarryOver, AFailureMidwayLeavesTheServerAsItWas) {
    if (!testEngineIsPostgres())
        GTEST_SKIP() << "a carry-over onto the server only";
    TestHome home;
    Connection &server = home.dm().ADOCon;
    server.exec(QStringLiteral("insert into customer (intno, id, name) values ('000007', 'K7', '本地')"));
    OfficeBackup office;
    // the file's last table of ours holds text wider than its column: SQLite keeps it, the server does not
    const TableDef &last = schemaTables().back();
    QString wide;
    for (const ColumnDef &col : last.columns)
        if (qstrcmp(col.kind, "t") == 0 && col.width > 0) {
            wide = QString::fromLatin1(col.name);
            break;
        }
    ASSERT_FALSE(wide.isEmpty());
    // as an older version wrote it: the program's own writes refuse such a text now
    QSqlQuery raw(office.office.db());
    ASSERT_TRUE(raw.prepare(QStringLiteral("insert into %1 (%2) values (?)").arg(QLatin1String(last.name), wide)));
    raw.addBindValue(QString(400, QLatin1Char('x')));
    ASSERT_TRUE(raw.exec());
    ASSERT_TRUE(backupDatabase(office.office, office.folder).ok);
    const QStringList before = everyRow(server);
    std::vector<int> seen;
    const MaintenanceResult r = restoreDatabase(server, office.folder, [&](int p) { seen.push_back(p); });
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, kFailed);
    EXPECT_EQ(r.detail, QStringLiteral("无法把数据表 %1 的数据写入数据库服务器,服务器上的数据保持不变").arg(QLatin1String(last.name)));
    EXPECT_TRUE(r.engine.contains(QLatin1String(last.name), Qt::CaseInsensitive)) << r.engine.toStdString();
    ASSERT_TRUE(server.isOpen());
    ASSERT_FALSE(seen.empty());
    EXPECT_GT(seen.back(), 0); // it had got far
    EXPECT_EQ(everyRow(server), before);
}

// A server's own dump in the folder is the backup a restore there takes.
TEST(CarryOver, TheServersOwnDumpComesFirst) {
    if (!testEngineIsPostgres())
        GTEST_SKIP() << "a restore on the server only";
    TestHome home;
    Connection &server = home.dm().ADOCon;
    server.exec(QStringLiteral("insert into customer (intno, id, name) values ('000007', 'K7', '本地')"));
    OfficeBackup office(false);
    ASSERT_TRUE(backupDatabase(server, office.folder).ok); // mxdb.dump beside mxdb.db
    server.exec(QStringLiteral("delete from customer"));
    const MaintenanceResult r = restoreDatabase(server, office.folder);
    ASSERT_TRUE(r.ok) << r.detail.toStdString();
    EXPECT_EQ(server.scalar(QStringLiteral("select name from customer")).toString(), QStringLiteral("本地"));
}

// A PC that worked on the server and lost its settings file: its backup folders hold the server's
// dumps of the office. The start makes no new, empty office in a file of its own, neither where
// there is no file nor in a file holding nothing (started once without the settings file), and
// says to put the settings file back; the exit backup of such a file writes no empty copy beside
// the dumps and replaces none. Its settings file back, the program works on the server again.
TEST(CarryOver, AFolderWhoseBackupsAreTheServersStartsNoLocalOffice) {
    if (!testEngineIsPostgres())
        GTEST_SKIP() << "the server's dumps";
    TestHome home;
    Tfrdm &dm = home.dm();
    Connection &server = dm.ADOCon;
    const DbSettings onServer = server.settings();
    for (int i = 1; i <= 30; ++i)
        server.exec(QStringLiteral("insert into customer (intno, id, name) values (:p1, :p1, :p2)"),
                    {{QStringLiteral("p1"), QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0'))},
                     {QStringLiteral("p2"), QStringLiteral("客户%1").arg(i)}});
    // the exit backups of a Monday: BAK and BAK1
    const QDate monday(2026, 12, 14);
    server.close();
    const ExitBackupResult made = exitBackup(onServer, home.folder(), monday);
    ASSERT_TRUE(made.ok) << made.messages.join(QLatin1Char('|')).toStdString();
    const QString dump = home.folder() + QStringLiteral("/BAK/mxdb.dump");
    ASSERT_TRUE(QFile::exists(dump));
    QFile d(dump);
    ASSERT_TRUE(d.open(QIODevice::ReadOnly));
    const QByteArray dumped = d.readAll();
    d.close();

    // the settings file gone: the PC's own file is the database
    DbSettings local;
    local.path = home.folder() + QStringLiteral("/works/mxdb.db");
    ASSERT_FALSE(QFile::exists(local.path));
    const QString ini = QDir::toNativeSeparators(home.folder() + QStringLiteral("/works/connection.ini"));
    auto refusal = [&](const DbSettings &s) {
        try {
            openDatabaseAtStart(dm, s);
        } catch (const DatabaseError &e) {
            return e.message();
        }
        return QString();
    };
    QString said = refusal(local);
    EXPECT_TRUE(said.contains(ini)) << said.toStdString();
    EXPECT_FALSE(QFile::exists(local.path));
    EXPECT_FALSE(dm.ADOCon.isOpen());

    // a file the PC made when it once started without the settings file: a new database, no office
    {
        Connection fresh(QStringLiteral("fresh"));
        fresh.open(local);
        ensureSchema(fresh);
        fresh.exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
    }
    said = refusal(local);
    EXPECT_TRUE(said.contains(ini)) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("没有任何业务数据"))) << said.toStdString();
    EXPECT_FALSE(dm.ADOCon.isOpen());

    // its exit backup: said once, no copy of the empty file beside the dumps, the dumps as they were
    const ExitBackupResult r = exitBackup(local, home.folder(), monday);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.messages, QStringList{backuptext::EmptyOffice});
    for (const char *folder : {"/BAK", "/BAK1"})
        EXPECT_FALSE(QFile::exists(home.folder() + QLatin1String(folder) + QStringLiteral("/mxdb.db")))
            << folder;
    ASSERT_TRUE(d.open(QIODevice::ReadOnly));
    EXPECT_TRUE(d.readAll() == dumped);
    d.close();
    // nor does 开始备份 put one there
    {
        Connection fresh(QStringLiteral("fresh"));
        fresh.open(local);
        const MaintenanceResult b = backupDatabase(fresh, home.folder() + QStringLiteral("/BAK"));
        EXPECT_FALSE(b.ok);
        EXPECT_EQ(b.message, backuptext::EmptyOffice);
        EXPECT_FALSE(QFile::exists(home.folder() + QStringLiteral("/BAK/mxdb.db")));
    }

    // the settings back: the server's office starts
    EXPECT_EQ(refusal(onServer), QString());
    ASSERT_TRUE(dm.ADOCon.isOpen());
    EXPECT_EQ(dm.ADOCon.scalar(QStringLiteral("select count(*) from customer")).toInt(), 30);
}

// The other way round: an office's SQLite copy in BAK (the PC that worked alone, before the carry-
// over) and a server that holds nothing yet. The exit backup and 开始备份 write no dump of the
// empty server beside it, which a restore from BAK would take instead of the office.
TEST(CarryOver, AnEmptyServerWritesNoDumpBesideAnOfficesCopy) {
    if (!testEngineIsPostgres())
        GTEST_SKIP() << "the server's dumps";
    TestHome home;
    Connection &server = home.dm().ADOCon;
    {
        Connection office(QStringLiteral("office"));
        openOffice(office, home.folder() + QStringLiteral("/old/mxdb.db"));
        office.exec(QStringLiteral("insert into customer (intno, id, name) values ('000001', 'K1', '甲')"));
        for (const char *folder : {"/BAK", "/BAK1"})
            ASSERT_TRUE(backupDatabase(office, home.folder() + QLatin1String(folder)).ok);
    }
    const QDate monday(2026, 12, 14);
    const ExitBackupResult r = exitBackup(server.settings(), home.folder(), monday);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.messages, QStringList{backuptext::EmptyOffice});
    const MaintenanceResult b = backupDatabase(server, home.folder() + QStringLiteral("/BAK"));
    EXPECT_FALSE(b.ok);
    EXPECT_EQ(b.message, backuptext::EmptyOffice);
    for (const char *folder : {"/BAK", "/BAK1"})
        EXPECT_FALSE(QFile::exists(home.folder() + QLatin1String(folder) + QStringLiteral("/mxdb.dump")))
            << folder;
    // the office carried over, the server's backups are made as always
    ASSERT_TRUE(restoreDatabase(server, home.folder() + QStringLiteral("/BAK")).ok);
    const ExitBackupResult after = exitBackup(server.settings(), home.folder(), monday);
    EXPECT_TRUE(after.ok) << after.messages.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(QFile::exists(home.folder() + QStringLiteral("/BAK1/mxdb.dump")));
}

// Run by readme_server.sh on the server the README sets up: the program's own start on the
// settings file it wrote, a carry-over, and a backup and restore of the server.
TEST(ReadmeServer, TheServerTheReadmeSetsUpTakesAnOfficeAndItsBackups) {
    const QString folder = qEnvironmentVariable("MARVIX_README_HOME");
    if (folder.isEmpty())
        GTEST_SKIP() << "run by tests/carryover/readme_server.sh";
    const QString ini = folder + QStringLiteral("/works/connection.ini");
    EXPECT_EQ(QFile::permissions(ini) & ~(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::Permissions());
    const DbSettings s = loadDbSettings(folder);
    ASSERT_TRUE(s.isPostgres());
    Connection server(QStringLiteral("readme"));
    server.open(s);
    ensureSchema(server); // the program's first start
    EXPECT_EQ(schemaVersion(server), kSchemaVersion);

    OfficeBackup office;
    const MaintenanceResult r = restoreDatabase(server, office.folder);
    ASSERT_TRUE(r.ok) << r.detail.toStdString();
    const QStringList carried = everyRow(server);
    EXPECT_EQ(carried, everyRow(office.office));

    const QString dumps = office.dir.path() + QStringLiteral("/server");
    const MaintenanceResult b = backupDatabase(server, dumps);
    ASSERT_TRUE(b.ok) << b.detail.toStdString();
    EXPECT_TRUE(QFile::exists(dumps + QStringLiteral("/mxdb.dump")));
    server.exec(QStringLiteral("delete from outlist"));
    const MaintenanceResult back = restoreDatabase(server, dumps);
    ASSERT_TRUE(back.ok) << back.detail.toStdString();
    EXPECT_EQ(everyRow(server), carried);
}
