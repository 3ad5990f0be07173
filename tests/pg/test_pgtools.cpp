/*
 * Tests the PostgreSQL tool helpers: how the pg_dump command line and child environment are built,
 * compaction with vacuumAnalyze, and backup and restore round trips. The PgBackup fixture skips
 * unless the test engine is PostgreSQL and fails if pg_dump, pg_restore or psql cannot be found.
 * It then gives each test a fresh TestHome and a backup path under that home's folder. A typical
 * test writes rows, calls pgBackup, changes the database, closes the connection, calls pgRestore,
 * then reopens and checks what came back. Refused restores are checked by finding the live content
 * unchanged.
 */
#include "data/dm.h"
#include "data/dochold.h"
#include "data/errors.h"
#include "data/pgtools.h"

#include <algorithm>
#include "support/testhome.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace mx;

namespace {

// Reads a single value as text so that results of either numeric or string type compare as
// strings.
QString text(Connection &c, const QString &sql) { return c.scalar(sql).toString(); }

} // namespace

TEST(PgTools, DumpCommandKeepsThePasswordInTheChildEnvironment) {
    DbSettings s;
    s.engine = QStringLiteral("postgres");
    s.host = QStringLiteral("db.local");
    s.port = 5433;
    s.database = QStringLiteral("trade");
    s.user = QStringLiteral("clerk");
    // The password holds a space, a quote and a semicolon, so it would show up in the argument
    // list if it were passed on the command line; the loop below checks that no argument contains
    // any part of it.
    s.password = QStringLiteral("pa ss'; rm -rf /");
    const PgToolCommand cmd = pgDumpCommand(s, QStringLiteral("/backups/my file.db"));
    for (const QString &a : cmd.arguments)
        EXPECT_FALSE(a.contains(QStringLiteral("pa ss"))) << a.toStdString();
    EXPECT_TRUE(cmd.arguments.contains(QStringLiteral("--format=custom")));
    EXPECT_TRUE(cmd.arguments.contains(QStringLiteral("--file=/backups/my file.db")));
    EXPECT_TRUE(cmd.arguments.contains(QStringLiteral("--dbname=trade")));
    EXPECT_TRUE(cmd.arguments.contains(QStringLiteral("--host=db.local")));
    EXPECT_TRUE(cmd.arguments.contains(QStringLiteral("--port=5433")));
    EXPECT_TRUE(cmd.arguments.contains(QStringLiteral("--username=clerk")));
    // never prompts: a wrong password fails instead of waiting for a keyboard
    EXPECT_TRUE(cmd.arguments.contains(QStringLiteral("--no-password")));
    // The password reaches the child only through PGPASSWORD, and the command adds neither
    // PGPASSFILE nor PGHOST, so the host comes only from --host.
    EXPECT_EQ(cmd.environment.value(QStringLiteral("PGPASSWORD")), s.password);
    EXPECT_FALSE(cmd.environment.contains(QStringLiteral("PGPASSFILE")));
    EXPECT_FALSE(cmd.environment.contains(QStringLiteral("PGHOST")));
    // the program's own environment does not get it
    EXPECT_NE(qEnvironmentVariable("PGPASSWORD"), s.password);
}

TEST(PgTools, CompactionRunsOnBothEnginesOutsideATransaction) {
    test::TestHome home;
    Connection &c = home.dm().ADOCon;
    c.exec(QStringLiteral("insert into product (intno, spmc) values ('0000000001', 'a')"));
    // Outside a transaction the call succeeds; inside the open Transaction below it must throw
    // DatabaseError, and t is destroyed without a commit.
    EXPECT_NO_THROW(vacuumAnalyze(c));
    {
        Transaction t(c);
        EXPECT_THROW(vacuumAnalyze(c), DatabaseError);
    }
    // The row inserted before compaction is still there, so compaction removed no data.
    EXPECT_EQ(text(c, QStringLiteral("select spmc from product")), QStringLiteral("a"));
}

class PgBackup : public ::testing::Test {
protected:
    // GTEST_SKIP and GTEST_FAIL both return from SetUp, so home stays null and the test body does
    // not run.
    void SetUp() override {
        if (!test::testEngineIsPostgres())
            GTEST_SKIP() << "PostgreSQL only";
        if (findPgTool(QStringLiteral("pg_dump")).isEmpty() || findPgTool(QStringLiteral("pg_restore")).isEmpty() ||
            findPgTool(QStringLiteral("psql")).isEmpty())
            GTEST_FAIL() << "PostgreSQL client tools missing";
        home = std::make_unique<test::TestHome>();
        // The backup sits in a bak subfolder of the test home.
        file = home->folder() + QStringLiteral("/bak/mxdb.db");
    }
    Connection &conn() { return home->dm().ADOCon; }
    std::unique_ptr<test::TestHome> home;
    QString file;
};

TEST_F(PgBackup, BackupThenRestoreBringsTheOldContentBack) {
    Connection &c = conn();
    c.exec(QStringLiteral("insert into product (intno, spmc, sl) values ('0000000001', :n, 5)"),
           {{QStringLiteral("n"), QStringLiteral("青花瓷瓶")}});
    // the caller's progress bar hears from each tool until it is done
    QList<int> shown;
    // Progress arrives in thousandths; each call is recorded so the order and the final value can
    // be checked.
    auto progress = [&shown](int permille) { shown << permille; };
    PgToolResult r = pgBackup(home->settings(), file, progress);
    ASSERT_TRUE(r.ok) << r.detail.toStdString();
    ASSERT_FALSE(shown.isEmpty());
    // A backup stops at 950 and a restore reaches 1000; is_sorted checks that the values never go
    // backwards.
    EXPECT_EQ(shown.last(), 950); // the check of the archive follows
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
    // The archive must have no read or write bits for group or others.
    EXPECT_EQ(QFileInfo(file).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());
    // No file with a .part suffix may remain next to the archive after a successful backup.
    EXPECT_FALSE(QFile::exists(file + QStringLiteral(".part")));

    c.exec(QStringLiteral("update product set sl = 99"));
    c.exec(QStringLiteral("insert into product (intno, spmc) values ('0000000002', 'new')"));
    c.exec(QStringLiteral("create table stray (x integer)"));
    c.exec(QStringLiteral("insert into stray (x) values (7)"));
    // The connection is closed before the restore and reopened only after it.
    c.close(); // as the window does around the restore
    shown.clear();
    r = pgRestore(home->settings(), file, progress);
    ASSERT_TRUE(r.ok) << r.detail.toStdString();
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.last(), 1000);
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
    c.open(home->settings());
    // One row means the product added after the backup is gone; the checks below show that the
    // name and sl = 5 from the backup are back.
    EXPECT_EQ(text(c, QStringLiteral("select count(*) from product")), QStringLiteral("1"));
    EXPECT_EQ(text(c, QStringLiteral("select spmc from product")), QStringLiteral("青花瓷瓶"));
    EXPECT_EQ(c.scalar(QStringLiteral("select sl from product")).toDouble(), 5);
    // a table that is not ours is neither dropped nor emptied
    EXPECT_EQ(text(c, QStringLiteral("select x from stray")), QStringLiteral("7"));
    // the restored layout is whole: counters, the administrator, every later upgrade step
    EXPECT_EQ(text(c, QStringLiteral("select count(*) from nextno")), QStringLiteral("10"));
    // Operator 473 restored with its name shows that the rows of the administrator came back with
    // the tables.
    EXPECT_EQ(text(c, QStringLiteral("select xm from opcrl where bh = '473'")), QStringLiteral("系统管理员"));
}

// The source of the documents' versions comes back with the tables: a header stored after the
// restore draws a version past every one restored.
TEST_F(PgBackup, ARestoredOfficeDrawsDocumentVersionsPastItsOwn) {
    Connection &c = conn();
    c.exec(QStringLiteral("insert into outlist (intno) values ('2601C00001')"));
    {
        Transaction t(c);
        moveDocumentOn(c, QStringLiteral("outlist"), QStringLiteral("2601C00001"));
        t.commit();
    }
    // rowver is read after moveDocumentOn has committed, so it is the version the backup will
    // hold.
    const qint64 before = c.scalar(QStringLiteral("select rowver from outlist")).toLongLong();
    ASSERT_TRUE(pgBackup(home->settings(), file).ok);
    c.close();
    ASSERT_TRUE(pgRestore(home->settings(), file).ok);
    c.open(home->settings());
    EXPECT_EQ(c.scalar(QStringLiteral("select rowver from outlist")).toLongLong(), before);
    c.exec(QStringLiteral("insert into outlist (intno) values ('2601C00002')"));
    // A header inserted after the restore must draw a rowver greater than the restored one, so
    // whatever hands out versions was restored too.
    EXPECT_GT(c.scalar(QStringLiteral("select rowver from outlist where intno = '2601C00002'")).toLongLong(), before);
}

TEST_F(PgBackup, ANewBackupReplacesTheOldOneOnlyWhenComplete) {
    Connection &c = conn();
    c.exec(QStringLiteral("insert into product (intno, spmc) values ('0000000001', 'first')"));
    ASSERT_TRUE(pgBackup(home->settings(), file).ok);
    // The size of the first good archive is kept to show that a failed run leaves that file
    // unchanged.
    const qint64 firstSize = QFileInfo(file).size();

    // a failed backup (wrong password) keeps the previous copy and never tells the password
    DbSettings wrong = home->settings();
    wrong.password = QStringLiteral("Wr0ng-pass");
    const PgToolResult bad = pgBackup(wrong, file);
    EXPECT_FALSE(bad.ok);
    EXPECT_FALSE(bad.detail.isEmpty());
    EXPECT_FALSE(bad.detail.contains(wrong.password));
    // After the failed run the old archive keeps its size and still passes pgCheckBackup.
    EXPECT_EQ(QFileInfo(file).size(), firstSize);
    EXPECT_TRUE(pgCheckBackup(file).ok);

    c.exec(QStringLiteral("insert into product (intno, spmc) values ('0000000002', 'second')"));
    ASSERT_TRUE(pgBackup(home->settings(), file).ok);
    c.exec(QStringLiteral("delete from product"));
    c.close();
    ASSERT_TRUE(pgRestore(home->settings(), file).ok);
    c.open(home->settings());
    // Two rows come back because the second backup, made after the second insert, replaced the
    // first.
    EXPECT_EQ(text(c, QStringLiteral("select count(*) from product")), QStringLiteral("2"));
}

TEST_F(PgBackup, RestoreRefusesWhatIsNotOurBackupAndChangesNothing) {
    Connection &c = conn();
    c.exec(QStringLiteral("insert into product (intno, spmc) values ('0000000001', 'kept')"));
    const QString dir = home->folder() + QStringLiteral("/other");
    QDir().mkpath(dir);

    // a text file named like a backup
    const QString textFile = dir + QStringLiteral("/text.db");
    {
        QFile f(textFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("select 1;\n");
    }
    // an archive of some other database
    const QString foreign = dir + QStringLiteral("/foreign.db");
    {
        // A separate connection to the postgres database creates a second database named after the
        // test database with _f appended, holding nothing but a config table.
        Connection admin(QStringLiteral("admin"));
        DbSettings a = home->settings();
        a.database = QStringLiteral("postgres");
        admin.open(a);
        DbSettings f = home->settings();
        f.database = home->settings().database + QStringLiteral("_f");
        admin.exec(QStringLiteral("create database ") + f.database);
        {
            Connection other(QStringLiteral("other"));
            other.open(f);
            other.exec(QStringLiteral("create table config (x integer)"));
        }
        // pgBackup refuses that database and leaves no .raw file behind.
        ASSERT_TRUE(pgBackup(f, foreign + QStringLiteral(".raw")).ok == false); // refused: not ours
        EXPECT_FALSE(QFile::exists(foreign + QStringLiteral(".raw")));
        // written with the tool directly, so that the restore's own check is what refuses it
        PgToolCommand cmd = pgDumpCommand(f, foreign);
        QProcess p;
        p.setProcessEnvironment(cmd.environment);
        p.start(cmd.program, cmd.arguments);
        ASSERT_TRUE(p.waitForFinished(60000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        // The other database is dropped with force so that sessions still open on it do not block
        // the drop.
        admin.exec(QStringLiteral("drop database if exists %1 with (force)").arg(f.database));
    }
    c.close();
    // A text file, an archive of the other database and a path that does not exist must each fail
    // with a detail, while the content checked below stays as it was.
    for (const QString &f : {textFile, foreign, dir + QStringLiteral("/missing.db")}) {
        const PgToolResult r = pgRestore(home->settings(), f);
        EXPECT_FALSE(r.ok) << f.toStdString();
        EXPECT_FALSE(r.detail.isEmpty()) << f.toStdString();
    }
    c.open(home->settings());
    EXPECT_EQ(text(c, QStringLiteral("select spmc from product")), QStringLiteral("kept"));
    EXPECT_EQ(text(c, QStringLiteral("select count(*) from nextno")), QStringLiteral("10"));
}

namespace {

// A pg_dump run over the whole database, not just our tables: what an archive from elsewhere holds.
bool dumpWholeDatabase(const DbSettings &s, const QString &file, QString *error) {
    // Every --table= argument is dropped, so pg_dump writes the whole database and not only the
    // selected tables.
    PgToolCommand cmd = pgDumpCommand(s, file);
    QStringList args;
    for (const QString &a : cmd.arguments)
        if (!a.startsWith(QStringLiteral("--table=")))
            args << a;
    QProcess p;
    p.setProcessEnvironment(cmd.environment);
    p.start(cmd.program, args);
    // On a timeout or a nonzero exit the tool's stderr goes into *error for the assertion message.
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        *error = QString::fromLocal8Bit(p.readAllStandardError());
        return false;
    }
    return true;
}

} // namespace

// An archive that holds more than our tables, or whose SQL would compute anything, is refused
// before the database is touched; a backup of ours leaves out what is not ours.
TEST_F(PgBackup, RestoreRunsOnlyTheTablesOfOurSchema) {
    Connection &c = conn();
    c.exec(QStringLiteral("insert into product (intno, spmc) values ('0000000001', 'kept')"));
    // Each case adds an object, dumps the whole database, then undoes the object, so anything
    // found afterwards could only have come from the restore.
    const struct {
        const char *what;
        const char *add;
        const char *undo;
    } cases[] = {
        {"a function", "create function evil() returns integer language sql as 'select 1'", "drop function evil()"},
        {"a large object", "select lo_create(424242)", "select lo_unlink(424242)"},
        {"another table", "create table notes (body text)", "drop table notes"},
        {"a view", "create view pv as select intno from product", "drop view pv"},
        {"a computed column", "alter table product add column shout text generated always as (upper(spmc)) stored",
         "alter table product drop column shout"},
        {"a check calling a function", "alter table customer add constraint c_len check (length(coalesce(name, '')) < 500)",
         "alter table customer drop constraint c_len"},
    };
    const QString dir = home->folder() + QStringLiteral("/other");
    QDir().mkpath(dir);
    for (const auto &k : cases) {
        SCOPED_TRACE(k.what);
        c.exec(QString::fromLatin1(k.add));
        const QString whole = dir + QStringLiteral("/whole.dump");
        // The previous case's dump is deleted so that each case restores only its own archive.
        QFile::remove(whole);
        QString error;
        ASSERT_TRUE(dumpWholeDatabase(home->settings(), whole, &error)) << error.toStdString();
        c.exec(QString::fromLatin1(k.undo));
        // The change to after must survive the refused restore, which shows the database was not
        // touched.
        c.exec(QStringLiteral("update product set spmc = 'after'"));
        c.close();
        const PgToolResult r = pgRestore(home->settings(), whole);
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.detail.isEmpty());
        c.open(home->settings());
        EXPECT_EQ(text(c, QStringLiteral("select spmc from product")), QStringLiteral("after"));
        // Neither the function nor the notes table may have been created by the refused restore.
        EXPECT_EQ(text(c, QStringLiteral("select count(*) from pg_proc where proname = 'evil'")), QStringLiteral("0"));
        EXPECT_FALSE(c.tableExists(QStringLiteral("notes")));
        // The name is set back to kept so the next case dumps the same content.
        c.exec(QStringLiteral("update product set spmc = 'kept'"));
    }
    // our own backup of the same database leaves the foreign objects out and restores
    c.exec(QStringLiteral("create function evil() returns integer language sql as 'select 1'"));
    c.exec(QStringLiteral("create table notes (body text)"));
    c.exec(QStringLiteral("insert into notes values ('mine')"));
    // With a foreign function and table present, our own backup still succeeds and passes the
    // check, because it leaves them out.
    ASSERT_TRUE(pgBackup(home->settings(), file).ok);
    EXPECT_TRUE(pgCheckBackup(file).ok);
    c.exec(QStringLiteral("update product set spmc = 'changed'"));
    c.close();
    const PgToolResult r = pgRestore(home->settings(), file);
    ASSERT_TRUE(r.ok) << r.detail.toStdString();
    c.open(home->settings());
    EXPECT_EQ(text(c, QStringLiteral("select spmc from product")), QStringLiteral("kept"));
    // notes keeps mine because the restore leaves alone any table that is not in the archive.
    EXPECT_EQ(text(c, QStringLiteral("select body from notes")), QStringLiteral("mine"));
    // The test drops the foreign function it created.
    c.exec(QStringLiteral("drop function evil()"));
}
