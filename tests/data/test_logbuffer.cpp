// The layer that gathers the write-ahead log's writes: other connections must see exactly the
// committed rows, at once, and a write the disk refuses must fail the commit that needed it.

#include "data/walbuffer.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <csignal>
#include <string>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace mx;

namespace {

struct Db {
    sqlite3 *h = nullptr;
    explicit Db(const QString &path, int cachePages = 20) {
        sqlite3_open_v2(path.toUtf8().constData(), &h, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        run("PRAGMA journal_mode=WAL");
        run("PRAGMA synchronous=NORMAL");
        run("PRAGMA busy_timeout=5000");
        // a small page cache makes a long transaction spill its pages into the log before commit
        run(("PRAGMA cache_size=" + std::to_string(cachePages)).c_str());
    }
    ~Db() { sqlite3_close(h); }
    int run(const char *sql) { return sqlite3_exec(h, sql, nullptr, nullptr, nullptr); }
    long long value(const char *sql) {
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(h, sql, -1, &st, nullptr);
        long long v = -1;
        if (sqlite3_step(st) == SQLITE_ROW)
            v = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
        return v;
    }
    std::string text(const char *sql) {
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(h, sql, -1, &st, nullptr);
        std::string v;
        if (sqlite3_step(st) == SQLITE_ROW)
            v = reinterpret_cast<const char *>(sqlite3_column_text(st, 0));
        sqlite3_finalize(st);
        return v;
    }
};

class LogBuffer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(installLogWriteBuffer());
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("t.db"));
        Db db(path);
        ASSERT_EQ(db.run("CREATE TABLE t(k INTEGER PRIMARY KEY, v TEXT)"), SQLITE_OK);
    }
    QTemporaryDir dir;
    QString path;
};

// n rows of 600 bytes each, numbered from `from`
int insert(Db &db, int from, int n) {
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db.h, "INSERT INTO t(k,v) VALUES(?, printf('%600d', ?))", -1, &st, nullptr);
    int rc = SQLITE_OK;
    for (int k = from; k < from + n && rc == SQLITE_OK; ++k) {
        sqlite3_bind_int(st, 1, k);
        sqlite3_bind_int(st, 2, k);
        rc = sqlite3_step(st) == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(db.h);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    return rc;
}


} // namespace

TEST_F(LogBuffer, OtherConnectionsSeeExactlyTheCommittedRows) {
    Db writer(path), reader(path);
    // several megabytes: more than the buffer holds, and spilled before the commit
    ASSERT_EQ(writer.run("BEGIN"), SQLITE_OK);
    ASSERT_EQ(insert(writer, 1, 8000), SQLITE_OK);
    EXPECT_EQ(reader.value("SELECT count(*) FROM t"), 0);
    // a checkpoint while the writer's spilled pages are still its own copies nothing of them
    EXPECT_EQ(reader.run("PRAGMA wal_checkpoint(PASSIVE)"), SQLITE_OK);
    EXPECT_EQ(reader.value("SELECT count(*) FROM t"), 0);
    ASSERT_EQ(writer.run("COMMIT"), SQLITE_OK);
    EXPECT_EQ(reader.value("SELECT count(*) FROM t"), 8000);
    EXPECT_EQ(reader.value("SELECT sum(k) FROM t"), 8000LL * 8001 / 2);

    // pages rewritten inside one transaction, and a part of it undone
    ASSERT_EQ(writer.run("BEGIN"), SQLITE_OK);
    ASSERT_EQ(writer.run("UPDATE t SET v=printf('%600d', k+1)"), SQLITE_OK);
    ASSERT_EQ(writer.run("SAVEPOINT s"), SQLITE_OK);
    ASSERT_EQ(writer.run("DELETE FROM t WHERE k%2=0"), SQLITE_OK);
    ASSERT_EQ(insert(writer, 100001, 3000), SQLITE_OK);
    ASSERT_EQ(writer.run("ROLLBACK TO s"), SQLITE_OK);
    ASSERT_EQ(writer.run("RELEASE s"), SQLITE_OK);
    ASSERT_EQ(writer.run("UPDATE t SET v='x' WHERE k=7"), SQLITE_OK);
    ASSERT_EQ(writer.run("COMMIT"), SQLITE_OK);
    EXPECT_EQ(reader.value("SELECT count(*) FROM t"), 8000);
    EXPECT_EQ(reader.value("SELECT count(*) FROM t WHERE trim(v)=CAST(k+1 AS TEXT)"), 7999);
    EXPECT_EQ(reader.text("SELECT v FROM t WHERE k=7"), "x");

    // a transaction given up leaves nothing, and the next one writes over its frames
    ASSERT_EQ(writer.run("BEGIN"), SQLITE_OK);
    ASSERT_EQ(insert(writer, 200001, 4000), SQLITE_OK);
    ASSERT_EQ(writer.run("ROLLBACK"), SQLITE_OK);
    ASSERT_EQ(writer.run("DELETE FROM t WHERE k>7000"), SQLITE_OK);
    EXPECT_EQ(reader.value("SELECT count(*) FROM t"), 7000);
    EXPECT_EQ(reader.value("SELECT max(k) FROM t"), 7000);

    // the reader copies the log into the file and the file holds it whole
    EXPECT_EQ(reader.run("PRAGMA wal_checkpoint(TRUNCATE)"), SQLITE_OK);
    EXPECT_EQ(reader.text("PRAGMA integrity_check"), "ok");
}

TEST_F(LogBuffer, LogLeftByAClosedWriterIsReadOnReopen) {
    {
        Db writer(path);
        // the file stays in write-ahead mode with its log when the last connection closes
        int keep = 1;
        sqlite3_file_control(writer.h, "main", SQLITE_FCNTL_PERSIST_WAL, &keep);
        ASSERT_EQ(writer.run("PRAGMA wal_autocheckpoint=0"), SQLITE_OK);
        ASSERT_EQ(writer.run("BEGIN"), SQLITE_OK);
        ASSERT_EQ(insert(writer, 1, 3000), SQLITE_OK);
        ASSERT_EQ(writer.run("COMMIT"), SQLITE_OK);
        ASSERT_EQ(writer.run("UPDATE t SET v='last' WHERE k=3000"), SQLITE_OK);
    }
    Db again(path);
    EXPECT_EQ(again.value("SELECT count(*) FROM t"), 3000);
    EXPECT_EQ(again.text("SELECT v FROM t WHERE k=3000"), "last");
    EXPECT_EQ(again.text("PRAGMA integrity_check"), "ok");
}

// The disk refuses the commit's writes: the commit reports the failure and the file keeps the
// rows it had. Run in a child process, whose file size limit stands in for a full disk.
TEST_F(LogBuffer, AWriteTheDiskRefusesFailsTheCommit) {
    {
        Db db(path);
        ASSERT_EQ(insert(db, 1, 100), SQLITE_OK);
        ASSERT_EQ(db.run("PRAGMA wal_checkpoint(TRUNCATE)"), SQLITE_OK);
    }
    struct stat st {};
    ASSERT_EQ(::stat(path.toUtf8().constData(), &st), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // a page cache large enough that every frame is written at the commit itself
        Db db(path, 10000);
        std::signal(SIGXFSZ, SIG_IGN);
        const rlim_t limit = rlim_t(st.st_size) + 256 * 1024;
        const rlimit r{limit, limit};
        ::setrlimit(RLIMIT_FSIZE, &r);
        int rc = db.run("BEGIN");
        if (rc == SQLITE_OK)
            rc = insert(db, 1000, 1000); // less than the buffer holds
        if (rc == SQLITE_OK)
            rc = db.run("COMMIT");
        ::_exit(rc == SQLITE_OK ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the commit reported success with its frames never written";
    Db after(path);
    EXPECT_EQ(after.value("SELECT count(*) FROM t"), 100);
    EXPECT_EQ(after.text("PRAGMA integrity_check"), "ok");
}
