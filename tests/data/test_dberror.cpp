#include "data/connection.h"
#include "data/dataset.h"
#include "data/dberror.h"
#include "data/dm.h"
#include "support/testhome.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace mx;

namespace {

QString S(const char *s) { return QString::fromUtf8(s); }

// No run of Latin letters that reads as the engine's words or a statement.
bool holdsEngineWords(const QString &text) {
    for (const char *w : {"database", "disk", "error", "insert", "update", "select", "commit", "transaction",
                          "Unable", "full", "could", "value", "varying", "FATAL", "server"})
        if (text.contains(QLatin1String(w), Qt::CaseInsensitive))
            return true;
    return false;
}

DbSettings sqliteAt(const QString &path) {
    DbSettings s;
    s.path = path;
    return s;
}

DbSettings serverAt() {
    DbSettings s;
    s.engine = QStringLiteral("postgres");
    s.host = QStringLiteral("10.0.0.5");
    s.port = 5433;
    return s;
}

} // namespace

// Each engine's error is named by its cause in Chinese: the folder or the server, never the
// engine's words, which stay in the detail for the log.
TEST(EngineErrorText, EachCauseIsNamedInChinese) {
    const DbSettings lite = sqliteAt(S("/srv/office/works/mxdb.db"));
    const DbSettings pg = serverAt();
    const struct {
        const DbSettings *s;
        const char *code, *engine;
        DbFault fault;
        const char *says; // a part of the operator's text
    } cases[] = {
        {&lite, "13", "database or disk is full Unable to commit transaction", DbFault::DiskFull, "/srv/office/works"},
        {&lite, "", "database or disk is full", DbFault::DiskFull, "磁盘已满"},
        {&lite, "778", "disk I/O error", DbFault::DiskIo, "/srv/office/works"},
        {&lite, "8", "attempt to write a readonly database", DbFault::ReadOnly, "不能写入"},
        {&lite, "5", "database is locked", DbFault::Busy, "其他电脑"},
        {&lite, "26", "file is not a database", DbFault::Damaged, "已损坏"},
        {&lite, "1", "no such table: nextno", DbFault::Other, "数据库操作失败"},
        {&pg, "53100", "ERROR: could not extend file \"base/16384/2619\": No space left on device", DbFault::DiskFull,
         "10.0.0.5:5433 的磁盘已满"},
        {&pg, "", "could not extend file \"base/1/2\": wrote only 4096 of 8192 bytes", DbFault::DiskFull, "磁盘已满"},
        {&pg, "57P01", "FATAL: terminating connection due to administrator command", DbFault::ConnectionLost,
         "连接已断开"},
        {&pg, "", "server closed the connection unexpectedly", DbFault::ConnectionLost, "10.0.0.5:5433"},
        {&pg, "08006", "could not receive data from server", DbFault::ConnectionLost, "重新连接"},
        {&pg, "22001", "ERROR: value too long for type character varying(6)", DbFault::TextTooLong, "长度"},
        {&pg, "42601", "ERROR: unterminated quoted string at or near \"'ab\"", DbFault::BadCharacter, "字符"},
        {&pg, "40P01", "deadlock detected", DbFault::Busy, "稍后再试"},
        {&pg, "42P01", "relation \"x\" does not exist", DbFault::Other, "数据库操作失败"},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.engine);
        EXPECT_EQ(classifyDbError(k.s->isPostgres(), QString::fromLatin1(k.code), QString::fromLatin1(k.engine)), k.fault);
        const DatabaseError e = engineError(*k.s, QString::fromLatin1(k.code), QString::fromLatin1(k.engine),
                                            S("insert into outlist (intno) values (:p1)"), S("commit"));
        EXPECT_TRUE(e.message().contains(S(k.says))) << e.message().toStdString();
        EXPECT_FALSE(holdsEngineWords(e.message())) << e.message().toStdString();
        // the log keeps what the engine said and the statement
        EXPECT_TRUE(e.detail().contains(QString::fromLatin1(k.engine)));
        EXPECT_TRUE(e.detail().contains(S("insert into outlist")));
        EXPECT_EQ(operatorText(e, *k.s), e.message());
        // thrown elsewhere with the engine's words as its message: shown the same way
        EXPECT_EQ(operatorText(DatabaseError(QString::fromLatin1(k.engine), QString::fromLatin1(k.code)), *k.s),
                  e.message());
    }
}

namespace {

enum class WritePath { DatasetPost, Transaction, BigInsert };

// In a child process whose files may grow no further: SQLite answers SQLITE_FULL (or a refused
// write), as on a full disk. The child writes what it was told into `answer`.
void writeOnAFullDisk(const QString &folder, WritePath path, const QString &answer) {
    const QString db = folder + S("/works/mxdb.db");
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        int rc = 3;
        {
            Connection c(S("full"));
            c.open(sqliteAt(db));
            c.exec(S("create table bigt (intno varchar(10) primary key, summary text)"));
            c.exec(S("insert into bigt (intno, summary) values ('1', 'a')"));
            c.exec(S("PRAGMA wal_checkpoint(TRUNCATE)"));
            std::signal(SIGXFSZ, SIG_IGN);
            struct rlimit lim{};
            lim.rlim_cur = lim.rlim_max = 64 * 1024; // room for the file as it is, not for a megabyte more
            setrlimit(RLIMIT_FSIZE, &lim);
            const QString big(1 << 20, QLatin1Char('x'));
            QString told;
            try {
                switch (path) {
                case WritePath::DatasetPost: {
                    Dataset d(&c, S("d"));
                    d.setSql(S("select * from bigt"));
                    d.setUpdateTable(S("bigt"), S("intno"));
                    d.open();
                    d.edit();
                    d.setValue(S("summary"), big);
                    d.post();
                    break;
                }
                case WritePath::Transaction:
                    c.runTransaction([&] {
                        for (int i = 0; i < 4; ++i)
                            c.exec(S("insert into bigt (intno, summary) values (:p1, :p2)"),
                                   {{S("p1"), QString::number(10 + i)}, {S("p2"), big}});
                    });
                    break;
                case WritePath::BigInsert:
                    c.exec(S("insert into bigt (intno, summary) values (:p1, :p2)"), {{S("p1"), S("9")}, {S("p2"), big}});
                    break;
                }
                rc = 1; // no failure
            } catch (const DatabaseError &e) {
                told = e.message() + S("\n--\n") + e.detail();
                rc = 0;
            }
            QFile f(answer);
            if (f.open(QIODevice::WriteOnly))
                f.write(told.toUtf8());
        }
        _exit(rc);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << "the write did not fail";
}

} // namespace

// A full disk on every way of writing says so in Chinese and names the database's folder; the
// engine's words go to the detail for the log only.
TEST(EngineErrorText, AFullDiskIsNamedWithItsFolder) {
    const WritePath paths[] = {WritePath::DatasetPost, WritePath::Transaction, WritePath::BigInsert};
    for (WritePath p : paths) {
        SCOPED_TRACE(int(p));
        QTemporaryDir dir;
        QDir(dir.path()).mkpath(S("works"));
        const QString answer = dir.path() + S("/answer.txt");
        writeOnAFullDisk(dir.path(), p, answer);
        QFile f(answer);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString told = QString::fromUtf8(f.readAll());
        const QString shown = told.section(S("\n--\n"), 0, 0);
        const QString detail = told.section(S("\n--\n"), 1);
        EXPECT_TRUE(shown.contains(S("磁盘已满"))) << shown.toStdString();
        EXPECT_TRUE(shown.contains(QDir::toNativeSeparators(dir.path() + S("/works")))) << shown.toStdString();
        EXPECT_FALSE(holdsEngineWords(QString(shown).remove(QDir::toNativeSeparators(dir.path() + S("/works")))))
            << shown.toStdString();
        EXPECT_FALSE(detail.isEmpty());
    }
}

// A text longer than its column, or with a NUL or half of a UTF-16 pair in it, is refused before it
// is written, in the same Chinese words on both engines, naming the table and the column.
TEST(EngineErrorText, TooLongTextOrNulIsRefusedNamingTheField) {
    test::TestHome home;
    Tfrdm &dm = home.dm();
    Connection &c = dm.ADOCon;
    c.exec(S("insert into customer (intno, id, name) values ('000001', '1', 'a')"));
    const struct {
        const char *field;
        QString value;
        const char *says;
    } cases[] = {
        {"id", S("1234567"), "最多能存 6 个字符"},           // 7 characters in a text(6)
        {"tel", QString(17, QLatin1Char('9')), "栏目“tel”"}, // one past the width
        {"name", S("甲") + QChar(0) + S("乙"), "空字符"},
        // half of a pair: one engine keeps another character and drops the next, the other a "?"
        {"name", S("甲") + QChar(0xD83D) + S("乙"), "无效字符"},
        {"name", S("甲") + QChar(0xDE00), "无效字符"},
        {"addr", QString(QChar(0xDE00)) + QChar(0xD83D), "无效字符"}, // the halves in the wrong order
        {"tel", S("12") + QChar(0xD83D), "无效字符"},
    };
    Dataset d(&c, S("cust"));
    d.setSql(S("select * from customer"));
    d.setUpdateTable(S("customer"), S("intno"));
    for (const auto &k : cases) {
        SCOPED_TRACE(k.field);
        d.close();
        d.open();
        d.edit();
        d.setValue(S(k.field), k.value);
        try {
            d.post();
            ADD_FAILURE() << "written";
        } catch (const Refusal &r) {
            EXPECT_TRUE(r.message().contains(S(k.says))) << r.message().toStdString();
            EXPECT_TRUE(r.message().contains(S("customer"))) << r.message().toStdString();
        }
        d.cancel();
        EXPECT_EQ(c.scalar(S("select name from customer where intno = '000001'")).toString(), S("a"));
    }
    // a NUL through a bound value anywhere is refused alike
    try {
        c.exec(S("update customer set name = :p1 where intno = '000001'"), {{S("p1"), S("a") + QChar(0)}});
        ADD_FAILURE() << "written";
    } catch (const Refusal &r) {
        EXPECT_TRUE(r.message().contains(S("空字符")));
    }
    try {
        c.exec(S("update customer set name = :p1 where intno = '000001'"),
               {{S("p1"), S("a") + QChar(0xDC00)}});
        ADD_FAILURE() << "written";
    } catch (const Refusal &r) {
        EXPECT_TRUE(r.message().contains(S("无效字符")));
    }
    EXPECT_EQ(c.scalar(S("select name from customer where intno = '000001'")).toString(), S("a"));
    // a whole pair is one character, kept as typed
    const QString smile = S("笑\U0001F600");
    c.exec(S("update customer set name = :p1 where intno = '000001'"), {{S("p1"), smile}});
    EXPECT_EQ(c.scalar(S("select name from customer where intno = '000001'")).toString(), smile);
    c.exec(S("update customer set name = 'a' where intno = '000001'"));
    // the width fits exactly
    d.close();
    d.open();
    d.edit();
    d.setValue(S("id"), S("甲乙丙丁戊己")); // six characters, whatever their bytes
    d.post();
    EXPECT_EQ(c.scalar(S("select id from customer where intno = '000001'")).toString(), S("甲乙丙丁戊己"));
}
