#include "backup.h"
#include "rightspolicy.h"
#include "data/writeguard.h"

#include "data/appname.h"
#include "data/dberror.h"
#include "data/dochold.h"
#include "data/errors.h"
#include "data/ourdatabase.h"
#include "data/pgtools.h"
#include "data/schema.h"
#include "data/schemadef.h"
#include "data/sqliteraw.h"
#include "shell/startup.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <sqlite3.h>
#include <system_error>
#include <unistd.h>

namespace mx {

namespace {

const QString kDumpName = QStringLiteral("mxdb.dump");
const QString kSqliteName = QStringLiteral("mxdb.db");

// Pages the online backup copies per step: a fiftieth of the database, at most about 8 MB at the
// usual page size, so that a progress bar moves several times a second. The first step is small:
// the size of the database is known after it.
int stepPages(sqlite3_backup *b) {
    const int total = sqlite3_backup_pagecount(b);
    return total <= 0 ? 64 : std::clamp(total / 50, 64, 2048);
}

// A new name beside a file, for the copy that becomes it (kind ".restore" for a restore's private
// copy); removeInterruptedCopies knows these names.
QString siblingTempName(const QString &dest, const QString &kind = {}) {
    return dest + kind + QStringLiteral(".~") + QUuid::createUuid().toString(QUuid::Id128).left(8) + QStringLiteral(".tmp");
}

const QStringList &sideSuffixes() {
    static const QStringList s{QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")};
    return s;
}

void removeIfThere(const QString &path) {
    if (QFileInfo::exists(path))
        QFile::remove(path);
}

// A copy of ours with the files SQLite may have made beside it.
void removeFamily(const QString &path) {
    removeIfThere(path);
    for (const QString &s : sideSuffixes())
        removeIfThere(path + s);
}

// A copy of ours (never a live database) on the disk, and the folder's entry of it.
bool flushFile(const QString &path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}
void flushFolder(const QString &folder) {
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// rename(2) replaces the target in one step; QFile::rename refuses an existing target.
bool replaceFile(const QString &from, const QString &to, QString *error = nullptr) {
    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(QFile::encodeName(from).toStdString()),
                            std::filesystem::path(QFile::encodeName(to).toStdString()), ec);
    if (ec && error)
        *error = QString::fromStdString(ec.message());
    if (!ec)
        flushFolder(QFileInfo(to).absolutePath());
    return !ec;
}

class Sqlite {
public:
    Sqlite() = default;
    ~Sqlite() { close(); }
    Sqlite(const Sqlite &) = delete;
    Sqlite &operator=(const Sqlite &) = delete;
    // rc of the open; the handle stays for errmsg and errno when it failed
    int open(const QString &path, int flags) {
        close();
        const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, flags, nullptr);
        if (m_db) {
            sqlite3_extended_result_codes(m_db, 1);
            sqlite3_busy_timeout(m_db, 10000);
        }
        return rc;
    }
    void close() {
        if (m_db)
            sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
    sqlite3 *handle() const { return m_db; }
    QString message() const { return m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString(); }
    int exec(const char *sql) { return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr); }
    // The first column of the first row as text; rc as SQLite gives it (SQLITE_OK for a row or none).
    QString scalar(const char *sql, int *rcOut = nullptr) {
        sqlite3_stmt *st = nullptr;
        int rc = sqlite3_prepare_v2(m_db, sql, -1, &st, nullptr);
        QString out;
        if (rc == SQLITE_OK) {
            rc = sqlite3_step(st);
            if (rc == SQLITE_ROW) {
                const unsigned char *t = sqlite3_column_text(st, 0);
                out = t ? QString::fromUtf8(reinterpret_cast<const char *>(t)) : QString();
                rc = SQLITE_OK;
            } else if (rc == SQLITE_DONE) {
                rc = SQLITE_OK;
            }
        }
        sqlite3_finalize(st);
        if (rcOut)
            *rcOut = rc;
        return out;
    }

private:
    sqlite3 *m_db = nullptr;
};

// ---- what went wrong, in the operator's words

enum class Fault { None, Missing, NoRoom, Unreadable, Unwritable, NotOurs, Damaged, Newer, Busy, SamePlace, ServerDown, Other };

struct Outcome {
    Fault fault = Fault::None;
    QString place;  // the folder without room, the file that cannot be read or written
    QString engine; // the engine's own text, for the error log
    bool ok() const { return fault == Fault::None; }
};

Outcome failed(Fault f, const QString &place = {}, const QString &engine = {}) { return {f, place, engine}; }

bool noRoomErrno(int e) { return e == ENOSPC || e == EFBIG || e == EDQUOT; }

// An SQLite failure on a connection: written is the side that writes (a copy being made), whose
// folder a full disk names; else the file read.
Outcome sqliteFault(sqlite3 *db, int rc, const QString &path, bool written) {
    const int primary = rc & 0xff;
    const int sys = db ? sqlite3_system_errno(db) : 0;
    QString engine = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
    if (sys)
        engine += QStringLiteral(" (errno %1)").arg(sys);
    engine = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), engine);
    const QString folder = QFileInfo(path).absolutePath();
    // a full disk on the side that is only read too: SQLite makes the side files of a database in
    // WAL mode (its log and index) beside it before it reads
    if (primary == SQLITE_FULL || noRoomErrno(sys))
        return failed(Fault::NoRoom, folder, engine);
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
        return failed(Fault::Busy, path, engine);
    if (written)
        return failed(Fault::Unwritable, folder, engine);
    if (primary == SQLITE_CORRUPT)
        return failed(Fault::Damaged, path, engine);
    if (primary == SQLITE_NOTADB)
        return failed(Fault::NotOurs, path, engine);
    return failed(Fault::Unreadable, path, engine);
}

QString faultText(const Outcome &o) {
    const QString place = QDir::toNativeSeparators(o.place);
    switch (o.fault) {
    case Fault::None: return {};
    case Fault::Missing: return QStringLiteral("所选位置没有数据备份文件");
    case Fault::NoRoom: return QStringLiteral("磁盘空间不足: 文件夹 %1 所在的磁盘已满").arg(place);
    case Fault::Unreadable: return QStringLiteral("无法读取所选文件 %1").arg(place);
    case Fault::Unwritable: return QStringLiteral("无法写入文件夹 %1").arg(place);
    case Fault::NotOurs: return QStringLiteral("所选文件不是本系统的数据库");
    case Fault::Damaged: return QStringLiteral("所选数据库文件已损坏");
    case Fault::Newer: return newerDatabaseText();
    case Fault::Busy: return QStringLiteral("数据库正被其他程序使用,请稍后再试");
    case Fault::SamePlace: return QStringLiteral("备份位置不能是工作位置");
    case Fault::ServerDown:
        return QStringLiteral("无法连接数据库服务器 %1,请确认服务器已经启动、网络已经接通后再试").arg(o.place);
    case Fault::Other: return QStringLiteral("数据库出错");
    }
    return {};
}

// A failure of the server's client tools in the operator's words: the server that does not
// answer, or the disk without room for the dump; else Other. file is the dump being written.
Outcome pgFault(const DbSettings &s, const QString &toolOutput, const QString &file) {
    static const char *const kNoRoom[] = {"No space left on device", "File too large", "Disk quota exceeded"};
    for (const char *t : kNoRoom)
        if (toolOutput.contains(QLatin1String(t)))
            return failed(Fault::NoRoom, QFileInfo(file).absolutePath(), toolOutput);
    static const char *const kServer[] = {"connection to server", "could not connect to server", "server closed the connection",
                                          "no connection to the server", "terminating connection", "Connection refused",
                                          "timeout expired"};
    for (const char *t : kServer)
        if (toolOutput.contains(QLatin1String(t), Qt::CaseInsensitive))
            return failed(Fault::ServerDown, QStringLiteral("%1:%2 上的数据库 %3").arg(s.host).arg(s.port).arg(s.database),
                          toolOutput);
    return failed(Fault::Other, QFileInfo(file).absolutePath(), toolOutput);
}

// How far a long step has come, as a part [from, to] of the whole bar.
struct Stage {
    const RestoreProgress *progress = nullptr;
    int from = 0, to = 1000;
    void at(double fraction) const {
        if (progress && *progress)
            (*progress)(from + int(std::clamp(fraction, 0.0, 1.0) * (to - from)));
    }
};

// ---- the copies, all through SQLite's online backup

// A step of the online backup that failed: SQLite puts the error on the destination's connection
// whichever side it came from, so the side is told by the system's error of each connection.
Outcome stepFault(Sqlite &src, const QString &srcPath, Sqlite &dst, const QString &dstPath, int rc) {
    const int primary = rc & 0xff;
    const int dstErrno = sqlite3_system_errno(dst.handle()), srcErrno = sqlite3_system_errno(src.handle());
    if (primary == SQLITE_FULL || noRoomErrno(dstErrno) || primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
        return sqliteFault(dst.handle(), rc, dstPath, true);
    if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || srcErrno != 0 || dstErrno == 0)
        return sqliteFault(src.handle(), rc, srcPath, false);
    return sqliteFault(dst.handle(), rc, dstPath, true);
}

// Runs an online backup to its end in steps that move the bar, and finishes it. Another program in
// the middle of a write is waited for a while. SQLITE_DONE when the copy is whole.
int runBackup(sqlite3_backup *b, const Stage &stage) {
    int rc = SQLITE_OK, busy = 0;
    for (;;) {
        rc = sqlite3_backup_step(b, stepPages(b));
        if (rc == SQLITE_OK) {
            const int total = sqlite3_backup_pagecount(b);
            stage.at(total > 0 ? 1.0 - double(sqlite3_backup_remaining(b)) / total : 1.0);
            continue;
        }
        if ((rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && ++busy < 100) {
            sqlite3_sleep(100);
            continue;
        }
        break;
    }
    sqlite3_backup_finish(b);
    return rc;
}

// Makes an empty file only its owner may read, so that no byte of the copy is ever readable by others.
Outcome makePrivateFile(const QString &path) {
    QFile made(path);
    if (made.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return {};
    const int e = errno;
    return failed(noRoomErrno(e) ? Fault::NoRoom : Fault::Unwritable, QFileInfo(path).absolutePath(), made.errorString());
}

// Copies the database of src into the empty file tmp, page by page in steps, under one read
// transaction of src (its own, or the one src already holds, which stays open): a consistent copy
// however other connections write meanwhile. The copy keeps no log beside it and is on the disk
// at the end. srcPath names the source in a failure.
Outcome backupPages(Sqlite &src, const QString &srcPath, const QString &tmp, const Stage &stage) {
    const bool held = !sqlite3_get_autocommit(src.handle());
    const auto endRead = [&] {
        if (!held)
            src.exec("ROLLBACK");
    };
    int rc = held ? SQLITE_OK : src.exec("BEGIN");
    if (rc == SQLITE_OK)
        src.scalar("select count(*) from sqlite_master", &rc);
    if (rc != SQLITE_OK) {
        const Outcome o = sqliteFault(src.handle(), rc, srcPath, false);
        endRead();
        return o;
    }
    // the copy is a new file of ours: no journal while it is made (a failure drops it whole), and
    // it is put on the disk once, at the end
    src.exec("PRAGMA mmap_size=1073741824");
    Sqlite dst;
    rc = dst.open(tmp, SQLITE_OPEN_READWRITE);
    if (rc == SQLITE_OK)
        rc = dst.exec("PRAGMA journal_mode=OFF");
    if (rc == SQLITE_OK)
        rc = dst.exec("PRAGMA synchronous=OFF");
    if (rc != SQLITE_OK) {
        endRead();
        return sqliteFault(dst.handle(), rc, tmp, true);
    }
    sqlite3_backup *b = sqlite3_backup_init(dst.handle(), "main", src.handle(), "main");
    if (!b) {
        endRead();
        return sqliteFault(dst.handle(), sqlite3_errcode(dst.handle()), tmp, true);
    }
    stage.at(0);
    rc = runBackup(b, stage);
    endRead();
    if (rc != SQLITE_DONE)
        return stepFault(src, srcPath, dst, tmp, rc);
    // the copy stands alone: no write-ahead log beside it
    int jr = SQLITE_OK;
    const QString mode = dst.scalar("PRAGMA journal_mode=DELETE", &jr);
    if (jr != SQLITE_OK || mode.compare(QLatin1String("delete"), Qt::CaseInsensitive) != 0)
        return sqliteFault(dst.handle(), jr == SQLITE_OK ? SQLITE_IOERR : jr, tmp, true);
    stage.at(1);
    return {};
}

extern "C" int tickProgress(void *p) {
    (*static_cast<const std::function<void()> *>(p))();
    return 0;
}

// SQLite's own check of a database: integrity_check (every index against its table as well) or
// quick_check. The file's first answer when it is not "ok" goes to engine.
Outcome checkOpenDatabase(Sqlite &db, const QString &path, bool thorough, const Stage &stage);
Outcome checkDatabase(const QString &path, bool thorough, const Stage &stage) {
    Sqlite db;
    int rc = db.open(path, SQLITE_OPEN_READONLY);
    if (rc != SQLITE_OK)
        return sqliteFault(db.handle(), rc, path, false);
    return checkOpenDatabase(db, path, thorough, stage);
}
// The same on a connection already open on path (inside a read transaction when it holds one).
Outcome checkOpenDatabase(Sqlite &db, const QString &path, bool thorough, const Stage &stage) {
    int rc = SQLITE_OK;
    // the check walks every tree and every index against its table: pages come from the file's
    // map and a cache that holds the indexes' upper levels, rather than a read for each visit
    db.exec("PRAGMA mmap_size=1073741824");
    db.exec("PRAGMA cache_size=-262144");
    // the bar moves while the check runs; its end is not known, so the part covered grows with the
    // time spent against the time a file of this size takes, never quite reaching it
    const double expected = std::max(0.2, QFileInfo(path).size() / (thorough ? 40e6 : 300e6));
    QElapsedTimer since;
    since.start();
    std::function<void()> tick = [&] { stage.at(1.0 - std::exp(-since.elapsed() / 1000.0 / expected)); };
    if (stage.progress && *stage.progress)
        sqlite3_progress_handler(db.handle(), 200000, tickProgress, &tick);
    const QString first = db.scalar(thorough ? "PRAGMA integrity_check(10)" : "PRAGMA quick_check(10)", &rc);
    sqlite3_progress_handler(db.handle(), 0, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        Outcome o = sqliteFault(db.handle(), rc, path, false);
        if (o.fault == Fault::Unreadable || o.fault == Fault::NotOurs)
            o.fault = Fault::Damaged; // a copy we made ourselves reads unless it is damaged
        return o;
    }
    if (first != QLatin1String("ok"))
        return failed(Fault::Damaged, path, QDir::toNativeSeparators(path) + QStringLiteral(": ") + first);
    stage.at(1);
    return {};
}

// A database whose text is UTF-8, as the working file's: a connection that has read the working
// file reads no other encoding. A fresh connection takes any unknown encoding in the header for
// UTF-8, so the file is attached to one whose encoding is set, which compares the header as the
// program's own connection would after a restore.
Outcome utf8Database(const QString &path) {
    Sqlite db;
    int rc = db.open(QStringLiteral(":memory:"), SQLITE_OPEN_READWRITE);
    if (rc == SQLITE_OK)
        rc = db.exec("PRAGMA encoding='UTF-8'");
    if (rc == SQLITE_OK)
        db.scalar("select count(*) from sqlite_master", &rc);
    if (rc != SQLITE_OK)
        return sqliteFault(db.handle(), rc, path, false);
    sqlite3_stmt *st = nullptr;
    rc = sqlite3_prepare_v2(db.handle(), "ATTACH ?1 AS chosen", -1, &st, nullptr);
    if (rc == SQLITE_OK) {
        const QByteArray p = QFile::encodeName(path);
        sqlite3_bind_text(st, 1, p.constData(), int(p.size()), SQLITE_TRANSIENT);
        rc = sqlite3_step(st);
        if (rc == SQLITE_DONE)
            rc = SQLITE_OK;
    }
    sqlite3_finalize(st);
    if (rc == SQLITE_OK)
        db.scalar("select count(*) from chosen.sqlite_master", &rc);
    if (rc != SQLITE_OK)
        return failed(Fault::Damaged, path, QDir::toNativeSeparators(path) + QStringLiteral(": ") + db.message());
    return {};
}

// A database file of this program, not of a newer version: its version, or the fault.
Outcome ourOpenDatabase(Sqlite &db, const QString &path, int *version);
Outcome ourDatabase(const QString &path, int *version) {
    Sqlite db;
    int rc = db.open(path, SQLITE_OPEN_READONLY);
    if (rc != SQLITE_OK)
        return sqliteFault(db.handle(), rc, path, false);
    return ourOpenDatabase(db, path, version);
}
Outcome ourOpenDatabase(Sqlite &db, const QString &path, int *version) {
    int rc = SQLITE_OK;
    auto hasTable = [&](const char *name) {
        sqlite3_stmt *st = nullptr;
        bool there = false;
        if (sqlite3_prepare_v2(db.handle(), "select 1 from sqlite_master where type = 'table' and name = ?1", -1, &st,
                               nullptr) == SQLITE_OK) {
            sqlite3_bind_text(st, 1, name, -1, SQLITE_STATIC);
            there = sqlite3_step(st) == SQLITE_ROW;
        }
        sqlite3_finalize(st);
        return there;
    };
    if (!hasTable("config") || !hasTable("opcrl") || !hasTable("nextno"))
        return failed(Fault::NotOurs, path);
    *version = 1;
    if (hasTable("schemainfo")) {
        const QString v = db.scalar("select max(version) from schemainfo", &rc);
        if (rc != SQLITE_OK)
            return sqliteFault(db.handle(), rc, path, false);
        *version = v.isEmpty() ? 1 : v.toInt();
    }
    if (*version < 1)
        return failed(Fault::NotOurs, path);
    if (*version > kSchemaVersion)
        return failed(Fault::Newer, path);
    return {};
}

// A backup copy of either engine (an SQLite file, or the server's dump) that holds an office.
bool copyHoldsOffice(const QString &copy) {
    if (!QFileInfo(copy).isFile())
        return false;
    return copy.endsWith(QLatin1Char('/') + kDumpName) ? dumpHoldsOffice(copy)
                                                       : databaseFileHoldsOffice(copy);
}

// The copies of either engine in the backup folders given: the file of the name given and the dump.
QStringList copiesIn(const QStringList &folders, const QString &sqliteName) {
    QStringList out;
    for (const QString &f : folders) {
        out << f + QLatin1Char('/') + sqliteName << f + QLatin1Char('/') + kDumpName;
        if (sqliteName != kSqliteName)
            out << f + QLatin1Char('/') + kSqliteName;
    }
    return out;
}

// An office holding nothing never replaces a copy that holds something: a working file that
// started empty (lost, or of no bytes) must not take the last good copy with it. copies: every
// copy the backup is about to replace, and the copies of the other engine beside them (a dump is
// evidence of an office as a file is, and a restore from the folder would take it).
bool wouldReplaceOfficeWithNothing(const QString &live, const QStringList &copies) {
    bool copyHolds = false;
    for (const QString &copy : copies)
        copyHolds = copyHolds || copyHoldsOffice(copy);
    return copyHolds && !databaseFileHoldsOffice(live);
}

// The copy of a database into dest: into a new file beside it, checked there, on the disk, then
// renamed over an older dest. check: none, quick_check or integrity_check of the copy. A failure
// leaves dest as it was and no file of the copy behind.
enum class Check { None, Quick, Full };
Outcome copyDatabase(const QString &sourcePath, const QString &destPath, Check check, const Stage &stage,
                     bool sourceReadOnly = false) {
    if (!QFileInfo(sourcePath).isFile())
        return failed(Fault::Missing, sourcePath);
    // the live file replaced by a copy of itself would lose what its open connections write next
    if (QFileInfo(destPath).canonicalFilePath() == QFileInfo(sourcePath).canonicalFilePath())
        return failed(Fault::SamePlace, destPath);
    const QString folder = QFileInfo(destPath).absolutePath();
    if (!QDir().mkpath(folder))
        return failed(Fault::Unwritable, folder);
    removeInterruptedCopies(folder, QFileInfo(destPath).fileName());
    const QString tmp = siblingTempName(destPath);
    Outcome o = makePrivateFile(tmp);
    if (!o.ok())
        return o;
    {
        Sqlite src;
        // read-write without create: a live database in WAL mode needs its shared-memory index
        int rc = sourceReadOnly ? SQLITE_CANTOPEN : src.open(sourcePath, SQLITE_OPEN_READWRITE);
        if (rc != SQLITE_OK)
            rc = src.open(sourcePath, SQLITE_OPEN_READONLY);
        if (rc != SQLITE_OK)
            o = sqliteFault(src.handle(), rc, sourcePath, false);
        else
            o = backupPages(src, sourcePath, tmp, {stage.progress, stage.from, check == Check::None ? stage.to : (stage.from + stage.to) / 2});
    }
    // the copy goes to the disk while SQLite checks it: both are done before it replaces dest
    std::future<bool> flushed;
    if (o.ok())
        flushed = std::async(std::launch::async, [tmp] { return flushFile(tmp); });
    if (o.ok() && check != Check::None)
        o = checkDatabase(tmp, check == Check::Full, {stage.progress, (stage.from + stage.to) / 2, stage.to});
    if (flushed.valid() && !flushed.get() && o.ok())
        o = failed(Fault::Unwritable, folder);
    QString err;
    if (o.ok() && !replaceFile(tmp, destPath, &err))
        o = failed(Fault::Unwritable, folder, err);
    if (!o.ok())
        removeFamily(tmp);
    return o;
}

// The check of a backup's copy: SQLite's full check (every index against its table too) where it
// takes about as long as the copy itself, up to a few hundred megabytes; beyond that its quick
// check, which walks every tree but compares no index with its table, so that the backup of a
// large office stays within seconds. A restore always runs the full check.
constexpr qint64 kFullCheckUpTo = 256LL << 20;
Check backupCheck(const QString &path) {
    return QFileInfo(path).size() <= kFullCheckUpTo ? Check::Full : Check::Quick;
}

// A chosen file staged in a private copy at priv and found sound there: SQLite's full check, a
// database of this program and not of a newer version, brought up to this program's layout.
Outcome stageChecked(const QString &source, const QString &priv, const Stage &stage) {
    if (!QFileInfo(source).isFile())
        return failed(Fault::Missing, source);
    if (!QFileInfo(source).isReadable())
        return failed(Fault::Unreadable, source);
    const int mid = stage.from + (stage.to - stage.from) * 2 / 5;
    Outcome o = makePrivateFile(priv);
    if (o.ok()) {
        Sqlite src;
        const int rc = src.open(source, SQLITE_OPEN_READONLY);
        o = rc != SQLITE_OK ? sqliteFault(src.handle(), rc, source, false) : backupPages(src, source, priv, {stage.progress, stage.from, mid});
    }
    if (o.ok())
        o = checkDatabase(priv, true, {stage.progress, mid, stage.to - 20});
    if (o.ok())
        o = utf8Database(priv);
    int version = 0;
    if (o.ok())
        o = ourDatabase(priv, &version);
    if (o.ok() && version < kSchemaVersion) {
        // an older layout is brought up to date in the copy, never in the working database
        try {
            Connection up(QStringLiteral("restore-") + QUuid::createUuid().toString(QUuid::Id128).left(8));
            DbSettings us;
            us.path = priv;
            up.open(us);
            ensureSchema(up);
            up.exec(QStringLiteral("pragma journal_mode=delete"));
            up.close();
        } catch (const Exception &e) {
            o = failed(Fault::Damaged, source, e.message());
        }
    }
    // a file the copy read is never called ours to blame: what was read is named
    if (!o.ok() && o.place == priv)
        o.place = source;
    if (!o.ok() && o.fault == Fault::NoRoom)
        o.place = QFileInfo(priv).absolutePath();
    stage.at(1);
    return o;
}

// The chosen file checked where it lies, on db, which keeps one read transaction open on it when
// it is sound so that the copy written next is the one checked: SQLite's full check (when
// thorough), text in UTF-8, a database of this program. Other with no place when it is sound but
// must be changed first (an older layout, or a page size other than the working file's).
// privateCopy: a copy of ours already checked and brought up to date, whose page size the write
// may change.
Outcome checkInPlace(Sqlite &db, const QString &source, const QString &live, const Stage &stage, bool privateCopy = false) {
    const bool thorough = !privateCopy;
    if (!QFileInfo(source).isFile())
        return failed(Fault::Missing, source);
    if (!QFileInfo(source).isReadable())
        return failed(Fault::Unreadable, source);
    int rc = db.open(source, SQLITE_OPEN_READONLY);
    if (rc == SQLITE_OK)
        rc = db.exec("BEGIN");
    if (rc == SQLITE_OK)
        db.scalar("select count(*) from sqlite_master", &rc);
    if (rc != SQLITE_OK)
        return sqliteFault(db.handle(), rc, source, false);
    // a file to be changed in a private copy first is told before the check, which the copy gets
    if (!privateCopy) {
        int version = 0;
        Sqlite w;
        if (ourOpenDatabase(db, source, &version).ok() &&
            (version < kSchemaVersion ||
             (w.open(live, SQLITE_OPEN_READWRITE) == SQLITE_OK && w.scalar("PRAGMA page_size") != db.scalar("PRAGMA page_size"))))
            return failed(Fault::Other);
    }
    Outcome o = thorough ? checkOpenDatabase(db, source, true, stage) : Outcome{};
    if (o.ok())
        o = utf8Database(source);
    int version = 0;
    if (o.ok())
        o = ourOpenDatabase(db, source, &version);
    if (o.ok() && version < kSchemaVersion)
        return failed(Fault::Other);
    if (!o.ok())
        db.close();
    return o;
}

// A private copy read through the program's own driver, read-only, as the working file will be
// read after the restore: its tables, the options row and this program's layout version.
Outcome readableByProgram(const QString &path) {
    const QString name = QStringLiteral("restore-read-") + QUuid::createUuid().toString(QUuid::Id128).left(8);
    QString error;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!db.open()) {
            error = db.lastError().text();
        } else {
            QSqlQuery q(db);
            for (const char *sql : {"select count(*) from sqlite_master", "select count(*) from config",
                                    "select max(version) from schemainfo"}) {
                if (!q.exec(QString::fromLatin1(sql)) || !q.next()) {
                    error = q.lastError().text();
                    break;
                }
            }
            if (error.isEmpty() && q.value(0).toInt() != kSchemaVersion)
                error = QStringLiteral("schema version %1").arg(q.value(0).toInt());
            q.finish();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    if (!error.isEmpty())
        return failed(Fault::Other, path, QDir::toNativeSeparators(path) + QStringLiteral(": ") + error);
    return {};
}

// The database of src (open on from; when it holds a read transaction, what that transaction
// reads) into the working database at live, through the online backup in one write transaction:
// every connection, of this program or another, sees the old data or the new, and a failure
// leaves the old. The working file is in WAL mode, so the new pages go into its log and the file's
// own pages stay as they were until a checkpoint (checkpointWorkingFile) copies them in. A copy of
// another page size is rebuilt to the working file's first, as a database in WAL mode takes pages
// of its own size only.
Outcome writeOpenDatabaseInto(Sqlite &src, const QString &from, const QString &live, const Stage &stage) {
    Sqlite dst;
    int rc = SQLITE_OK;
    if ((rc = dst.open(live, SQLITE_OPEN_READWRITE)) != SQLITE_OK)
        return sqliteFault(dst.handle(), rc, live, true);
    const QString want = dst.scalar("PRAGMA page_size");
    if (src.scalar("PRAGMA page_size") != want) {
        // only a copy of ours is rebuilt, never the working file putting its own data back
        if (QFileInfo(from).canonicalFilePath() == QFileInfo(live).canonicalFilePath())
            return failed(Fault::Other, live);
        src.close();
        Sqlite fix;
        rc = fix.open(from, SQLITE_OPEN_READWRITE);
        if (rc == SQLITE_OK)
            rc = fix.exec(QStringLiteral("PRAGMA page_size=%1").arg(want.toInt()).toUtf8().constData());
        if (rc == SQLITE_OK)
            rc = fix.exec("VACUUM");
        if (rc != SQLITE_OK)
            return sqliteFault(fix.handle(), rc, from, true);
        fix.close();
        if ((rc = src.open(from, SQLITE_OPEN_READONLY)) != SQLITE_OK)
            return sqliteFault(src.handle(), rc, from, false);
    }
    sqlite3_backup *b = sqlite3_backup_init(dst.handle(), "main", src.handle(), "main");
    if (!b)
        return sqliteFault(dst.handle(), sqlite3_errcode(dst.handle()), live, true);
    rc = runBackup(b, stage);
    if (rc != SQLITE_DONE)
        return stepFault(src, from, dst, live, rc);
    stage.at(1);
    return {};
}

// The log of the working file gives its pages back to the file, once no read transaction holds
// the data of before. A checkpoint that cannot finish leaves them in the log, where every
// connection reads them, for the next one.
void checkpointWorkingFile(const QString &live) {
    Sqlite db;
    if (db.open(live, SQLITE_OPEN_READWRITE) == SQLITE_OK)
        db.exec("PRAGMA wal_checkpoint(TRUNCATE)");
}

// A read transaction on the working file at live, held on db: while it lasts, the data it reads
// stays in the file as it is, whatever is written into the file's log after it. The file is put
// in WAL mode, as the program's connection keeps it, should it not be.
Outcome holdWorkingData(Sqlite &db, const QString &live) {
    int rc = db.open(live, SQLITE_OPEN_READWRITE);
    QString mode;
    if (rc == SQLITE_OK)
        mode = db.scalar("PRAGMA journal_mode=WAL", &rc);
    if (rc == SQLITE_OK && mode.compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
        rc = SQLITE_BUSY; // another program holds it in its rollback journal
    if (rc == SQLITE_OK)
        rc = db.exec("BEGIN");
    if (rc == SQLITE_OK)
        db.scalar("select count(*) from sqlite_master", &rc);
    if (rc != SQLITE_OK) {
        // the restore writes the working file: its folder is named, never the chosen file's words
        const Outcome o = sqliteFault(db.handle(), rc, live, true);
        db.close();
        return o;
    }
    return {};
}

// A PostgreSQL database is dumped and restored by the server's client tools.
bool pgDumpTo(const DbSettings &settings, const QString &file, QString *error, const RestoreProgress &progress = {}) {
    const PgToolResult r = pgBackup(settings, file, progress);
    if (!r.ok && error)
        *error = r.detail;
    return r.ok;
}

// The server's dump into target. When a copy in the folders it goes to holds an office (the dump it
// replaces, the day's copy made from it after, or an SQLite copy beside them, which a restore
// would no longer take), the new dump is made beside target first and replaces it only when it
// holds an office too: an empty office's dump is refused (emptyOffice set), the copies stay.
bool dumpServer(const DbSettings &settings, const QString &target, const QStringList &replaced, QString *error,
                bool *emptyOffice, const RestoreProgress &progress = {}) {
    *emptyOffice = false;
    bool guarded = false;
    for (const QString &f : replaced)
        guarded = guarded || copyHoldsOffice(f);
    if (!guarded)
        return pgDumpTo(settings, target, error, progress);
    const QString fresh = target + QStringLiteral(".new");
    removeIfThere(fresh);
    if (!pgDumpTo(settings, fresh, error, progress))
        return false;
    if (!dumpHoldsOffice(fresh)) {
        removeIfThere(fresh);
        *emptyOffice = true;
        return false;
    }
    if (!replaceFile(fresh, target, error)) {
        removeIfThere(fresh);
        return false;
    }
    return true;
}

// Copies the bytes of src into a new file dst that only its owner may read from the first byte
// on. For the plain files of the works folder, never a database.
// writeErrno: the system's error of a failed write or creation (0 when reading failed).
bool copyOwnerOnly(const QString &src, const QString &dst, int *writeErrno = nullptr) {
    auto fail = [&](bool writing) {
        if (writeErrno)
            *writeErrno = writing ? (errno ? errno : EIO) : 0;
        return false;
    };
    QFile in(src);
    if (!in.open(QIODevice::ReadOnly))
        return fail(false);
    QFile out(dst);
    errno = 0;
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered,
                  QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return fail(true);
    QByteArray buf(1 << 16, Qt::Uninitialized);
    for (;;) {
        const qint64 n = in.read(buf.data(), buf.size());
        if (n < 0)
            return fail(false);
        if (n == 0)
            break;
        errno = 0;
        if (out.write(buf.constData(), n) != n)
            return fail(true);
    }
    return true;
}

using SkipFn = std::function<bool(const QString &name)>;

bool doCopyDir(const QString &source, const QString &dest, const SkipFn &skip) {
    const QDir sd(source);
    if (!sd.exists() || !QFileInfo(source).isReadable())
        throw FOpenError(QStringLiteral("无法打开文件夹 %1").arg(QDir::toNativeSeparators(source)));
    const QFileInfoList entries =
        sd.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::NoSort);
    if (entries.isEmpty())
        return false;
    QDir().mkpath(dest);
    // a destination inside the source must not be copied into itself
    const QString destCanonical = QFileInfo(dest).canonicalFilePath();
    for (const QFileInfo &e : entries) {
        const QString target = dest + QLatin1Char('/') + e.fileName();
        if (e.isDir()) {
            if (e.isSymLink() || e.canonicalFilePath() == destCanonical)
                continue;
            QDir().mkpath(target);
            doCopyDir(e.absoluteFilePath(), target, skip);
        } else {
            if (skip && skip(e.fileName()))
                continue;
            copyFileReplacing(e.absoluteFilePath(), target, true); // a file that cannot be copied is skipped
        }
    }
    return true;
}

// A file with a tenth or more of its pages free: rebuilding it gives that space back. Below that
// the rebuild would rewrite the whole file for little.
bool worthCompacting(const QString &path) {
    Sqlite db;
    if (db.open(path, SQLITE_OPEN_READWRITE) != SQLITE_OK)
        return true; // the compaction reports what is wrong
    const qint64 pages = db.scalar("PRAGMA page_count").toLongLong();
    const qint64 free = db.scalar("PRAGMA freelist_count").toLongLong();
    return free * 10 >= pages && free > 0;
}

MaintenanceResult resultOf(const Outcome &o, const QString &done, const QString &failedText) {
    MaintenanceResult r;
    r.ok = o.ok();
    r.message = r.ok ? done : failedText;
    r.detail = faultText(o);
    r.engine = o.engine;
    return r;
}

} // namespace

namespace {
Outcome copyFileOutcome(const QString &sourcePath, const QString &destPath, bool ownerOnly) {
    if (!QFileInfo(sourcePath).isFile())
        return failed(Fault::Missing, sourcePath);
    const QString tmp = siblingTempName(destPath);
    const QString folder = QFileInfo(destPath).absolutePath();
    int e = 0;
    if (!(ownerOnly ? copyOwnerOnly(sourcePath, tmp, &e) : QFile::copy(sourcePath, tmp))) {
        removeIfThere(tmp);
        if (ownerOnly && e == 0)
            return failed(Fault::Unreadable, sourcePath);
        return failed(noRoomErrno(e) ? Fault::NoRoom : Fault::Unwritable, folder,
                      QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(tmp), QString::fromLocal8Bit(std::strerror(e))));
    }
    QString err;
    if (!replaceFile(tmp, destPath, &err)) {
        removeIfThere(tmp);
        return failed(Fault::Unwritable, folder, err);
    }
    return {};
}
} // namespace

bool copyFileReplacing(const QString &sourcePath, const QString &destPath, bool ownerOnly) {
    if (!QFileInfo(sourcePath).isFile())
        return false;
    const QString tmp = siblingTempName(destPath);
    if (!(ownerOnly ? copyOwnerOnly(sourcePath, tmp) : QFile::copy(sourcePath, tmp))) {
        removeIfThere(tmp);
        return false;
    }
    if (!replaceFile(tmp, destPath)) {
        removeIfThere(tmp);
        return false;
    }
    return true;
}

bool CopyDir(const QString &source, const QString &dest) {
    if (source.isEmpty())
        return false;
    return doCopyDir(source, dest, {});
}

bool copySqliteDatabase(const QString &sourcePath, const QString &destPath, QString *error) {
    const Outcome o = copyDatabase(sourcePath, destPath, Check::None, {});
    if (!o.ok() && error)
        *error = faultText(o) + (o.engine.isEmpty() ? QString() : QStringLiteral(" (") + o.engine + QLatin1Char(')'));
    return o.ok();
}

QString sqliteDamage(const QString &path) {
    Sqlite db;
    // read-write without create, as the backup opens it: a live WAL database needs its index
    int rc = db.open(path, SQLITE_OPEN_READWRITE);
    if (rc != SQLITE_OK)
        rc = db.open(path, SQLITE_OPEN_READONLY);
    if (rc != SQLITE_OK)
        return db.message();
    const QString first = db.scalar("PRAGMA integrity_check(10)", &rc);
    if (rc != SQLITE_OK)
        return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED ? QString() : db.message();
    return first == QLatin1String("ok") ? QString() : first;
}

QString checkRestorableDatabase(const QString &path) {
    QTemporaryDir staging; // owner-only: the copy holds the office's data
    if (!staging.isValid())
        return staging.errorString();
    const Outcome o = stageChecked(path, staging.filePath(kSqliteName), {});
    return faultText(o);
}

QString backupFileName(const DbSettings &settings) {
    if (settings.isPostgres())
        return kDumpName;
    return QFileInfo(settings.path).fileName();
}

MaintenanceResult backupDatabase(const Connection &c, const QString &folder, const RestoreProgress &progress) {
    const DbSettings &s = c.settings();
    const QString target = folder + QLatin1Char('/') + backupFileName(s);
    if (s.isPostgres()) {
        Outcome o;
        QString err;
        bool emptyOffice = false;
        if (!QDir().mkpath(folder))
            o = failed(Fault::Unwritable, folder);
        else if (!dumpServer(s, target, copiesIn({folder}, kSqliteName), &err, &emptyOffice, progress) &&
                 !emptyOffice)
            o = pgFault(s, err, target);
        if (emptyOffice) {
            MaintenanceResult r;
            r.message = backuptext::EmptyOffice;
            return r;
        }
        MaintenanceResult r = resultOf(o, backuptext::BackupDone, backuptext::BackupFailed);
        if (o.fault == Fault::Other)
            r.detail = QStringLiteral("数据库服务器的备份程序出错");
        return r;
    }
    // the copy opens connections of its own on the live file beside the driver's: safe only when
    // both are one SQLite library
    if (c.isOpen()) {
        if (const QString other = sqliteLibraryDifference(c.db()); !other.isEmpty()) {
            MaintenanceResult r;
            r.message = backuptext::BackupFailed;
            r.detail = other;
            return r;
        }
    }
    if (wouldReplaceOfficeWithNothing(s.path, copiesIn({folder}, backupFileName(s)))) {
        MaintenanceResult r;
        r.message = backuptext::EmptyOffice;
        return r;
    }
    // a damaged database must not replace a sound older copy: the copy is checked before it does
    const Outcome o = copyDatabase(s.path, target, backupCheck(s.path), {&progress, 0, 1000});
    MaintenanceResult r = resultOf(o, backuptext::BackupDone, backuptext::BackupFailed);
    if (o.fault == Fault::Damaged) {
        r.message = backuptext::DatabaseDamaged;
        r.detail.clear();
    } else if (o.fault == Fault::Missing) {
        r.detail = QStringLiteral("数据库文件不存在: %1").arg(QDir::toNativeSeparators(s.path));
    }
    return r;
}

MaintenanceResult backupDatabaseToWorks(const Connection &c, const QString &folder) {
    return backupDatabase(c, folder + QStringLiteral("/works"));
}

bool copyProgramFileTo(const QString &programFile, const QString &folder) {
    if (programFile.isEmpty() || !QDir().mkpath(folder))
        return false;
    return copyFileReplacing(programFile, folder + QLatin1Char('/') + QFileInfo(programFile).fileName());
}

namespace {

// One value of the file as the server's column takes it; kind as in the schema ("ai" for a
// counter column the schema does not list). Throws DatabaseError naming the value when it is none.
QVariant serverValue(sqlite3_stmt *st, int i, const QString &kind, const QString &where) {
    const int type = sqlite3_column_type(st, i);
    if (type == SQLITE_NULL)
        return {};
    auto text = [&] {
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, i)), sqlite3_column_bytes(st, i));
    };
    auto refuse = [&]() -> QVariant {
        throw DatabaseError(QStringLiteral("%1: 值 \"%2\" 不是该列的类型").arg(where, text().left(40)));
    };
    if (kind == QLatin1String("f")) {
        if (type == SQLITE_INTEGER || type == SQLITE_FLOAT)
            return sqlite3_column_double(st, i);
        bool ok = false;
        const double d = text().trimmed().toDouble(&ok);
        return ok ? QVariant(d) : refuse();
    }
    if (kind == QLatin1String("ai") || kind == QLatin1String("i")) {
        if (type == SQLITE_INTEGER)
            return qlonglong(sqlite3_column_int64(st, i));
        bool ok = false;
        const double d = type == SQLITE_FLOAT ? sqlite3_column_double(st, i) : text().trimmed().toDouble(&ok);
        if (type == SQLITE_FLOAT)
            ok = true;
        return ok && d == std::floor(d) ? QVariant(qlonglong(d)) : refuse();
    }
    if (kind == QLatin1String("b")) {
        if (type == SQLITE_INTEGER || type == SQLITE_FLOAT)
            return sqlite3_column_double(st, i) != 0;
        const QString t = text().trimmed().toLower();
        if (t == QLatin1String("1") || t == QLatin1String("true") || t == QLatin1String("t"))
            return true;
        if (t == QLatin1String("0") || t == QLatin1String("false") || t == QLatin1String("f"))
            return false;
        return refuse();
    }
    if (kind == QLatin1String("bl")) {
        const char *b = static_cast<const char *>(sqlite3_column_blob(st, i));
        return QByteArray(b, sqlite3_column_bytes(st, i));
    }
    // text, memo and dates: dates are stored as "yyyy-MM-dd HH:mm:ss", which the server reads as
    // a TIMESTAMP as it is
    if (type == SQLITE_FLOAT || type == SQLITE_INTEGER) {
        if (kind == QLatin1String("dt"))
            return refuse();
    }
    return text();
}

// The columns of a table in the file, as declared there.
QStringList fileColumns(Sqlite &db, const QString &table) {
    QStringList out;
    sqlite3_stmt *st = nullptr;
    const QByteArray sql = "select name from pragma_table_info(?1)";
    if (sqlite3_prepare_v2(db.handle(), sql.constData(), -1, &st, nullptr) != SQLITE_OK)
        throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(db.handle())));
    const QByteArray t = table.toUtf8();
    sqlite3_bind_text(st, 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
    while (sqlite3_step(st) == SQLITE_ROW)
        out << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return out;
}

qint64 fileCount(Sqlite &db, const QString &table) {
    int rc = SQLITE_OK;
    const QString v = db.scalar(QStringLiteral("select count(*) from \"%1\"").arg(table).toUtf8().constData(), &rc);
    if (rc != SQLITE_OK)
        throw DatabaseError(db.message());
    return v.toLongLong();
}

// The last value SQLite handed out for a table's counter; 0 when none was.
qint64 fileSequence(Sqlite &db, const QString &table) {
    if (db.scalar("select count(*) from sqlite_master where name = 'sqlite_sequence'").toInt() == 0)
        return 0;
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db.handle(), "select seq from sqlite_sequence where lower(name) = lower(?1)", -1, &st, nullptr)
        != SQLITE_OK)
        return 0;
    const QByteArray t = table.toUtf8();
    sqlite3_bind_text(st, 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
    const qint64 v = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : 0;
    sqlite3_finalize(st);
    return v;
}

void execOrThrow(QSqlQuery &q, const QString &where) {
    if (!q.exec())
        throw DatabaseError(where + QStringLiteral(": ") + q.lastError().text(), q.lastError().nativeErrorCode());
}

} // namespace

QString sqliteBackupFileName() { return kSqliteName; }

MaintenanceResult carryOverSqliteFile(Connection &c, const QString &file, const RestoreProgress &progress) {
    requireAdministratorWork(c);
    MaintenanceResult r;
    r.message = backuptext::RestoreFailed;
    auto report = [&](int permille) {
        if (progress)
            progress(permille);
    };
    if (!c.isPostgres() || !c.isOpen()) {
        r.detail = QStringLiteral("没有连接数据库服务器");
        return r;
    }
    QTemporaryDir staging; // owner-only: the copy holds the office's data
    if (!staging.isValid()) {
        r.detail = faultText(failed(Fault::Unwritable, QDir::tempPath()));
        r.engine = staging.errorString();
        return r;
    }
    // the file is read once, into a private copy that is checked and brought up to date
    const QString source = staging.filePath(kSqliteName);
    QString current; // the table being copied, named when the server refuses its rows
    const Outcome staged = stageChecked(file, source, {&progress, 0, 300});
    if (!staged.ok()) {
        r.detail = faultText(staged);
        r.engine = staged.engine;
        return r;
    }
    try {
        Sqlite db;
        if (db.open(source, SQLITE_OPEN_READONLY) != SQLITE_OK)
            throw DatabaseError(db.message());

        // what is copied: every table of ours, the columns both sides have
        struct Plan {
            QString table;
            QStringList columns;
            QStringList kinds;
            qint64 rows = 0;
        };
        std::vector<Plan> plans;
        qint64 total = 0;
        for (const TableDef &t : schemaTables()) {
            Plan p;
            p.table = QString::fromLatin1(t.name);
            QSet<QString> server;
            for (const QString &col : c.columns(p.table))
                server.insert(col.toLower());
            for (const QString &col : fileColumns(db, p.table)) {
                if (!server.contains(col.toLower()) || !isPlainIdentifier(col))
                    continue;
                const ColumnDef *def = findColumn(p.table, col);
                p.columns << col;
                p.kinds << (def ? QString::fromLatin1(def->kind) : QStringLiteral("ai")); // the row key of a keyless table
            }
            if (p.columns.isEmpty())
                continue;
            p.rows = fileCount(db, p.table);
            total += p.rows;
            plans.push_back(p);
        }

        QSqlDatabase sdb = c.db();
        Transaction tr(c);
        // another PC's lock must not hold the carry-over up for ever
        c.exec(QStringLiteral("set local lock_timeout = '60s'"));
        QStringList all;
        for (const TableDef &t : schemaTables())
            all << QString::fromLatin1(t.name);
        c.exec(QStringLiteral("truncate table ") + all.join(QStringLiteral(", ")));

        qint64 done = 0;
        int shown = -1;
        for (const Plan &p : plans) {
            current = p.table;
            const int ncols = int(p.columns.size());
            // multi-row inserts, well under the server's limit of bound values per statement
            const int batch = std::max(1, std::min(500, 20000 / ncols));
            auto insertSql = [&](int rows) {
                const QString one = QLatin1Char('(') + QStringList(ncols, QStringLiteral("?")).join(QLatin1Char(',')) + QLatin1Char(')');
                return QStringLiteral("insert into %1 (%2) values ").arg(p.table, p.columns.join(QStringLiteral(", ")))
                       + QStringList(rows, one).join(QLatin1Char(','));
            };
            QSqlQuery full(sdb);
            if (!full.prepare(insertSql(batch)))
                throw DatabaseError(p.table + QStringLiteral(": ") + full.lastError().text());
            QStringList quoted;
            for (const QString &col : p.columns)
                quoted << QLatin1Char('"') + col + QLatin1Char('"');
            const QByteArray select =
                QStringLiteral("select %1 from \"%2\"").arg(quoted.join(QStringLiteral(", ")), p.table).toUtf8();
            sqlite3_stmt *st = nullptr;
            if (sqlite3_prepare_v2(db.handle(), select.constData(), -1, &st, nullptr) != SQLITE_OK)
                throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(db.handle())));
            std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)> guard(st, sqlite3_finalize);
            QVariantList values;
            values.reserve(batch * ncols);
            qint64 rowNo = 0;
            auto flush = [&](int rows) {
                if (rows == 0)
                    return;
                QSqlQuery part(sdb);
                QSqlQuery &q = rows == batch ? full : part;
                if (rows != batch && !q.prepare(insertSql(rows)))
                    throw DatabaseError(p.table + QStringLiteral(": ") + q.lastError().text());
                for (int i = 0; i < values.size(); ++i)
                    q.bindValue(i, values[i]);
                execOrThrow(q, p.table);
                values.clear();
                done += rows;
                const int now = total > 0 ? int(done * 1000 / total) : 1000;
                if (now != shown) {
                    shown = now;
                    report(300 + std::min(699, now * 7 / 10));
                }
            };
            int inBatch = 0;
            int rc;
            while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
                ++rowNo;
                for (int i = 0; i < ncols; ++i)
                    values << serverValue(st, i, p.kinds[i],
                                          QStringLiteral("%1.%2 (第 %3 行)").arg(p.table, p.columns[i]).arg(rowNo));
                if (++inBatch == batch) {
                    flush(batch);
                    inBatch = 0;
                }
            }
            if (rc != SQLITE_DONE)
                throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(db.handle())));
            flush(inBatch);
        }

        // every counter column goes on after the file's last value (or its rows' highest)
        QSqlQuery counters = c.exec(QStringLiteral(
            "select table_name, column_name from information_schema.columns "
            "where table_schema = current_schema() and column_default like 'nextval(%'"));
        QSet<QString> ours;
        for (const QString &t : all)
            ours.insert(t.toLower());
        std::vector<std::pair<QString, QString>> serials;
        while (counters.next())
            if (ours.contains(counters.value(0).toString()))
                serials.emplace_back(counters.value(0).toString(), counters.value(1).toString());
        for (const auto &[table, column] : serials) {
            if (!isPlainIdentifier(table) || !isPlainIdentifier(column))
                continue;
            qint64 last = c.scalar(QStringLiteral("select coalesce(max(%1), 0) from %2").arg(column, table)).toLongLong();
            last = std::max(last, fileSequence(db, table));
            c.exec(QStringLiteral("select setval(pg_get_serial_sequence(:t, :c), :v, :called)"),
                   {{QStringLiteral("t"), table},
                    {QStringLiteral("c"), column},
                    {QStringLiteral("v"), std::max<qint64>(last, 1)},
                    {QStringLiteral("called"), last > 0}});
        }
        tr.commit();
    } catch (const Exception &e) {
        r.detail = current.isEmpty() ? QStringLiteral("无法把数据写入数据库服务器")
                                     : QStringLiteral("无法把数据表 %1 的数据写入数据库服务器,服务器上的数据保持不变").arg(current);
        r.engine = e.message();
        return r;
    }
    report(1000);
    r.ok = true;
    r.message = backuptext::RestoreDone;
    r.detail.clear();
    return r;
}

namespace {

// The program's other sessions on the server's database, by the names they carry (the PC's): a
// restore replaces every table under them. The server's own tools started by a PC count too.
QStringList otherProgramSessions(const Connection &c) {
    QStringList out;
    QSqlQuery q = c.exec(QStringLiteral("select application_name from pg_stat_activity where datname = current_database() "
                                        "and pid <> pg_backend_pid() and application_name like :p1 order by 1"),
                         {{QStringLiteral("p1"), kApplicationName + QLatin1Char('%')}});
    while (q.next())
        out << q.value(0).toString();
    return out;
}

QString otherSessionsText(const QStringList &sessions) {
    QStringList pcs;
    for (const QString &name : sessions) {
        const QString pc = name.section(QLatin1Char(' '), 1).trimmed();
        const QString shown = pc.isEmpty() ? QStringLiteral("未知电脑") : pc;
        if (!pcs.contains(shown))
            pcs << shown;
    }
    return QStringLiteral("数据库服务器上还有 %1 个本系统的连接(来自电脑:%2),请先在这些电脑上退出本系统再开始恢复,"
                          "原有数据保持不变")
        .arg(sessions.size())
        .arg(pcs.join(QStringLiteral("、")));
}

} // namespace

MaintenanceResult restoreDatabase(Connection &c, const QString &folder, const RestoreProgress &progress) {
    // the whole database is replaced: the administrator's, whoever opened the window
    requireAdministratorWork(c);
    MaintenanceResult r;
    r.message = backuptext::RestoreFailed;
    const DbSettings s = c.settings();
    const QString source = folder + QLatin1Char('/') + backupFileName(s);
    QString openFailure; // why the connection did not open again, in the operator's words
    auto reopen = [&] {
        if (!c.isOpen()) {
            try {
                c.open(s);
            } catch (const Exception &e) {
                r.engine += QLatin1Char('\n') + e.message();
                openFailure = e.message();
            }
        }
    };
    if (s.isPostgres()) {
        // another PC working on the database would lose what it shows and writes
        try {
            if (const QStringList others = otherProgramSessions(c); !others.isEmpty()) {
                r.detail = otherSessionsText(others);
                return r;
            }
        } catch (const DatabaseError &e) {
            r.detail = operatorText(e, s);
            r.engine = e.detail();
            return r;
        }
        // an office that grew from one PC brings its SQLite file
        const QString file = folder + QLatin1Char('/') + kSqliteName;
        if (!QFileInfo(source).isFile() && QFileInfo(file).isFile()) {
            MaintenanceResult carried = carryOverSqliteFile(c, file, progress);
            reopen();
            return carried;
        }
        if (!QFileInfo(source).isFile()) {
            r.detail = faultText(failed(Fault::Missing, source));
            return r;
        }
        if (!QFileInfo(source).isReadable()) {
            r.detail = faultText(failed(Fault::Unreadable, source));
            return r;
        }
        // refused before the connection is touched; the load itself is all or nothing
        const PgToolResult check = pgCheckBackup(source);
        if (!check.ok) {
            r.detail = faultText(failed(Fault::NotOurs, source));
            r.engine = check.detail;
            return r;
        }
        c.close(); // a lock of this PC would hold the restore up
        const PgToolResult done = pgRestore(s, source, progress);
        reopen();
        if (!done.ok) {
            r.detail = QStringLiteral("数据库服务器没有接受这份备份,原有数据保持不变");
            r.engine = done.detail + r.engine;
            return r;
        }
        if (!c.isOpen())
            return r;
        try {
            ensureSchema(c); // an older copy is brought up to this program's layout
        } catch (const Exception &e) {
            r.detail = faultText(failed(Fault::Other));
            r.engine = e.message();
            return r;
        }
        r.ok = true;
        r.message = backuptext::RestoreDone;
        return r;
    }

    const QString live = s.path;
    if (c.isOpen()) {
        if (const QString other = sqliteLibraryDifference(c.db()); !other.isEmpty()) {
            r.detail = other;
            return r;
        }
    }
    Stage all{&progress, 0, 1000};
    if (QFileInfo(source).canonicalFilePath() == QFileInfo(live).canonicalFilePath() && QFileInfo::exists(live)) {
        r.detail = faultText(failed(Fault::SamePlace));
        reopen();
        return r;
    }
    all.at(0);
    const QString works = QFileInfo(live).absolutePath();
    removeInterruptedCopies(works, QFileInfo(live).fileName());
    // a copy of this program's layout and the working file's page size is checked where it lies
    // and written from the same read of it, so that what goes in is what was checked; an older
    // one, or one of another page size, is changed in a private copy first
    Sqlite chosen;
    QString priv;
    Outcome o = checkInPlace(chosen, source, live, {&progress, 0, 600});
    if (o.fault == Fault::Other && o.place.isEmpty()) {
        chosen.close();
        priv = siblingTempName(live, QStringLiteral(".restore"));
        o = stageChecked(source, priv, {&progress, 0, 600});
        if (o.ok())
            o = checkInPlace(chosen, priv, live, {}, true);
    }
    if (o.ok())
        o = readableByProgram(priv.isEmpty() ? source : priv);
    // the working data of before stays in the file, held by a read transaction, until the
    // restored data has been read back; the restored data goes into the file's log, so a restore
    // cut off before its commit leaves the working data as it was
    Sqlite before;
    if (o.ok())
        o = holdWorkingData(before, live);
    // then the copy goes into the working database through SQLite, in one write transaction: every
    // connection, of this program or another, sees either the old data or the restored data
    if (o.ok())
        o = writeOpenDatabaseInto(chosen, priv.isEmpty() ? source : priv, live, {&progress, 610, 980});
    chosen.close();
    if (!priv.isEmpty())
        removeFamily(priv);
    if (!o.ok()) {
        before.close();
        r.detail = faultText(o);
        r.engine = o.engine;
        reopen();
        return r;
    }
    all.at(0.985); // written
    reopen();
    try {
        // the program's own connection reads the restored file as it will from now on
        if (!c.isOpen())
            throw DatabaseError(QStringLiteral("没有连接数据库"));
        c.scalar(QStringLiteral("select count(*) from sqlite_master"));
        c.scalar(QStringLiteral("select count(*) from config"));
        if (schemaVersion(c) != kSchemaVersion)
            throw DatabaseError(QStringLiteral("schema version %1").arg(schemaVersion(c)));
    } catch (const Exception &e) {
        r.detail = faultText(failed(Fault::Other));
        r.engine = e.message();
        // what was written goes: the working data of before, as the held transaction reads it,
        // comes back
        c.close();
        const Outcome back = writeOpenDatabaseInto(before, live, live, {});
        if (!back.ok()) {
            // kept under a name the next start leaves alone while the working file is there
            const QString kept = live + QStringLiteral(".before-restore");
            const QString tmp = siblingTempName(live, QStringLiteral(".restore"));
            Outcome k = makePrivateFile(tmp);
            if (k.ok())
                k = backupPages(before, live, tmp, {});
            if (k.ok() && !flushFile(tmp))
                k = failed(Fault::Unwritable, works);
            if (k.ok() && !replaceFile(tmp, kept))
                k = failed(Fault::Unwritable, works);
            if (!k.ok())
                removeFamily(tmp);
            // the restored data is whole and in place (its write was committed, and the write
            // back changed nothing): the cause is what keeps the program from it
            r.detail = !openFailure.isEmpty()         ? openFailure
                       : isOperatorText(e.message()) ? e.message()
                                                     : faultText(failed(Fault::Other));
            r.message = QStringLiteral("数据已经恢复到数据库文件 %1,但本系统现在无法打开它,请排除上述原因后重新启动本系统。")
                            .arg(QDir::toNativeSeparators(live));
            if (k.ok())
                r.message += QStringLiteral("恢复前的数据保存在 %1。").arg(QDir::toNativeSeparators(kept));
            r.engine += QLatin1Char('\n') + back.engine + (k.ok() ? QString() : QLatin1Char('\n') + k.engine);
            before.close();
            reopen();
            return r;
        }
        before.close();
        checkpointWorkingFile(live);
        reopen();
        return r;
    }
    before.close();
    checkpointWorkingFile(live);
    all.at(1);
    r.ok = true;
    r.message = backuptext::RestoreDone;
    return r;
}

namespace {

// What an operator types or picks into a line besides its name: a line holding any of it is no
// blank line, whatever its name. The figures the program works out (amounts, running balances, the
// order's stock columns) and what it copies from the header are left out.
const char *const kTypedTexts[] = {"spintno", "gsbh",   "sphh",  "spmc1", "spec",  "units",   "spbzxh",
                                   "spbzxh1", "remark", "spds",  "pvid",  "splbh", "pvintno", "mark",
                                   "rmark",   "lmark",  "nmark", "rpicpath", "npicpath"};
const char *const kTypedFigures[] = {"ss", "sl_s", "sl",   "js",   "sl_j", "l",    "w",    "h",    "l1",     "w1",
                                     "h1", "spnh", "spmz", "spzz", "dj",   "dj_j", "dj_n", "dj_w", "deduck", "pay"};

// A blank line of the line table (its columns named after `as`): no name ('' as stored: a NULL
// name is no blank) and nothing else typed; or no key, which no editor can write into.
QString blankLineCondition(const QString &lineTable, const QString &as) {
    QStringList c{QStringLiteral("%1spmc = ''").arg(as)};
    for (const char *col : kTypedTexts)
        if (findColumn(lineTable, QString::fromLatin1(col)))
            c << QStringLiteral("coalesce(trim(%1%2), '') = ''").arg(as, QLatin1String(col));
    for (const char *col : kTypedFigures)
        if (findColumn(lineTable, QString::fromLatin1(col)))
            c << QStringLiteral("coalesce(%1%2, 0) = 0").arg(as, QLatin1String(col));
    return QStringLiteral("(%1intno = '' or (%2))").arg(as, c.join(QStringLiteral(" and ")));
}

} // namespace

void purgeBlankRows(Connection &c) {
    // the document kinds whose editors leave blank lines behind
    static const char *const kLines[][2] = {{"bjdetail", "bjlist"}, {"plandetail", "planlist"}, {"outdetail", "outlist"}};
    // headers and master rows without a key: nobody can open them
    static const char *const kKeyless[] = {"bjlist",   "planlist", "outlist",  "product",
                                           "cproduct", "provider", "customer", "employee"};
    // blank rows nobody can open go, for whoever may run 数据整理 (its item and its menu open): the
    // right is asked here at the write, whichever window started the purge
    const RightScope scope(c, QStringLiteral("M81"));
    Transaction t(c);
    const QVariantMap unposted{{QStringLiteral("f"), false}};
    for (const auto &[lineTable, headerTable] : kLines) {
        const QString lines = QString::fromLatin1(lineTable), header = QString::fromLatin1(headerTable);
        const QString blank = blankLineCondition(lines, QString());
        // a line whose document is gone goes while it is not posted itself: nobody can open it
        c.exec(QStringLiteral("delete from %1 where %2 and (pass is null or pass = :f) and "
                              "not exists (select 1 from %3 h where h.intno = %1.mainintno)")
                   .arg(lines, blank, header),
               unposted);
        // otherwise only unposted documents' lines: a posted line stays, however it looks, for the
        // ledgers read it
        QStringList docs;
        {
            QSqlQuery q = c.exec(QStringLiteral("select distinct l.mainintno from %1 l join %2 h on h.intno = l.mainintno "
                                                "where %3 and (h.pass is null or h.pass = :f)")
                                     .arg(lines, header, blankLineCondition(lines, QStringLiteral("l."))),
                                 unposted);
            while (q.next())
                docs << q.value(0).toString();
        }
        for (const QString &doc : std::as_const(docs)) {
            // a document another PC's editor (or one of this PC's) has open keeps what is being typed
            if (documentHeldOpen(c, header, doc))
                continue;
            const int deleted =
                c.exec(QStringLiteral("delete from %1 where mainintno = :d and %2 and exists (select 1 from %3 where "
                                      "intno = :d and (pass is null or pass = :f))")
                           .arg(lines, blank, header),
                       {{QStringLiteral("d"), doc}, {QStringLiteral("f"), false}})
                    .numRowsAffected();
            // an editor whose hold the server no longer knows (its session opened again) is told
            // at its next write that the document changed
            if (deleted > 0)
                moveDocumentOn(c, header, doc);
        }
    }
    for (const char *table : kKeyless)
        c.exec(QStringLiteral("delete from %1\nWHERE intno=''").arg(QLatin1String(table)));
    t.commit();
}

namespace {

// The rebuild of a closed database file in place: the fault in the operator's words. SQLite
// builds the new content in a temporary file of its own and writes it back through the log beside
// the file: both need room as large as the file.
Outcome compactFile(const QString &path) {
    if (!QFileInfo(path).isFile())
        return failed(Fault::Missing, path);
    Sqlite db;
    // no create flag: a missing file must not turn into an empty database
    int rc = db.open(path, SQLITE_OPEN_READWRITE);
    if (rc == SQLITE_OK)
        rc = db.exec("VACUUM");
    if (rc != SQLITE_OK)
        return sqliteFault(db.handle(), rc, path, true);
    return {};
}

// 压缩整理's failure: the system's own text where the cause is another program holding the file
// or not known, else the cause itself.
QString compactFailureText(const Outcome &o) {
    if (o.fault == Fault::Busy || o.fault == Fault::Other || o.fault == Fault::None)
        return backuptext::CompactFailed;
    return QStringLiteral("压缩数据库失败\r原因：") + faultText(o) + QStringLiteral("。");
}

} // namespace

bool CompactDatabaseFile(const QString &path, QString *error) {
    const Outcome o = compactFile(path);
    if (!o.ok() && error)
        *error = o.fault == Fault::Missing ? QStringLiteral("数据库文件不存在: %1").arg(QDir::toNativeSeparators(path))
                                           : faultText(o) + QStringLiteral(" (") + o.engine + QLatin1Char(')');
    return o.ok();
}

MaintenanceResult compactDatabase(Connection &c) {
    MaintenanceResult r;
    r.message = backuptext::CompactFailed;
    const DbSettings s = c.settings();
    try {
        purgeBlankRows(c);
    } catch (const Exception &e) {
        r.engine = e.message();
        r.detail = e.message();
        // a disk without room or a folder that refuses writes is the cause, in the data layer's
        // words, which name the folder
        if (const auto *db = dynamic_cast<const DatabaseError *>(&e); db && !s.isPostgres()) {
            const DbFault f = classifyDbError(false, db->code(), db->detail());
            if (f == DbFault::DiskFull || f == DbFault::DiskIo || f == DbFault::ReadOnly) {
                r.message = QStringLiteral("压缩数据库失败\r原因：") + e.message();
                r.detail.clear();
                r.engine = db->detail().isEmpty() ? e.message() : db->detail();
            }
        }
        return r;
    }
    if (s.isPostgres()) {
        // the server rebuilds its tables in place; the connection stays
        try {
            vacuumAnalyze(c);
            r.ok = true;
        } catch (const Exception &e) {
            r.detail = e.message();
            r.engine = e.message();
        }
    } else {
        c.close();
        const Outcome o = compactFile(s.path);
        r.ok = o.ok();
        if (!o.ok()) {
            r.message = compactFailureText(o);
            // the cause is in the message; the engine's words go to the log
            r.detail = o.fault == Fault::Busy || o.fault == Fault::Other ? faultText(o) : QString();
            r.engine = o.engine;
        }
        try {
            c.open(s);
        } catch (const Exception &e) {
            r.ok = false;
            r.detail += (r.detail.isEmpty() ? QString() : QStringLiteral("\n")) + e.message();
        }
    }
    if (r.ok) {
        r.message = backuptext::CompactDone;
        r.detail.clear();
    }
    return r;
}

QString weekdayBackupFolderName(const QDate &day) {
    return kBackupFolderName + QString::number(day.dayOfWeek() % 7); // Qt: Monday 1 .. Sunday 7
}

QString backupFolderPath(const QString &programFolder, const QString &name) {
    const QDir home(programFolder);
    if (QFileInfo(home.filePath(name)).isDir())
        return home.filePath(name);
    const QStringList others = home.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    for (const QString &d : others)
        if (d.compare(name, Qt::CaseInsensitive) == 0)
            return home.filePath(d);
    return home.filePath(name);
}

namespace {
// Why the working file cannot be backed up at all, naming it ("" when it can be tried): a folder
// in its place, a file that is no database of ours, one of a newer version.
QString workingFileRefusal(const QString &path) {
    const QString name = QDir::toNativeSeparators(path);
    const QFileInfo fi(path);
    const QString kept = QStringLiteral(",没有进行备份,原有的数据备份保持不变！ ");
    if (fi.isDir())
        return QStringLiteral("数据库文件 %1 是一个文件夹,不是数据库文件").arg(name) + kept;
    if (!fi.isFile())
        return {}; // compaction and copy say it, and the rest of the works folder is still copied
    if (!foreignDatabaseFile(path).isEmpty())
        return QStringLiteral("数据库文件 %1 不是本系统的数据库或文件头已损坏").arg(name) + kept;
    if (databaseFileVersion(path) > kSchemaVersion)
        return newerWorkingDatabaseText(path) + kept;
    return {};
}
} // namespace

ExitBackupResult exitBackup() {
    const QString folder = programFolder();
    return exitBackup(loadDbSettings(folder), folder, QDate::currentDate());
}

ExitBackupResult exitBackup(const DbSettings &settings, const QString &folder, const QDate &today,
                            const RestoreProgress &progress) {
    ExitBackupResult r;
    QString err;
    const QString works = folder + QStringLiteral("/works");
    const QString dbName = settings.isPostgres() ? QString() : QFileInfo(settings.path).fileName();
    const QString latest = backupFolderPath(folder, kBackupFolderName);
    const QString weekday = backupFolderPath(folder, weekdayBackupFolderName(today));
    const QString copyName = QLatin1Char('/') + backupFileName(settings);
    // the database goes in through SQLite, and the PC's own settings (its password) never
    const SkipFn skip = [&](const QString &name) {
        if (name.compare(QLatin1String("connection.ini"), Qt::CaseInsensitive) == 0)
            return true;
        if (dbName.isEmpty())
            return false;
        if (name.startsWith(dbName + QStringLiteral(".")) || name == dbName)
            return true; // the database, its side files and our copies of it
        for (const QString &sfx : sideSuffixes())
            if (name == dbName + sfx)
                return true;
        return false;
    };
    bool ok = true;
    QString cause; // why the backup failed, in the operator's words
    // the day's copy of the latest one
    auto copyToWeekday = [&] {
        if (!QDir().mkpath(weekday)) {
            cause = faultText(failed(Fault::Unwritable, weekday));
            return false;
        }
        const Outcome o = copyFileOutcome(latest + copyName, weekday + copyName, true);
        if (!o.ok()) {
            cause = faultText(o);
            r.detail += o.engine;
            return false;
        }
        return true;
    };
    if (settings.isPostgres()) {
        r.compacted = true; // the server keeps its own files
        bool emptyOffice = false;
        ok = dumpServer(settings, latest + copyName, copiesIn({latest, weekday}, kSqliteName), &err,
                        &emptyOffice, progress);
        if (emptyOffice) {
            r.messages << backuptext::EmptyOffice;
            r.detail = backuptext::EmptyOffice;
            return r;
        }
        if (!ok) {
            r.detail = err;
            cause = faultText(pgFault(settings, err, latest + copyName));
        }
        // the day's copy is the same archive
        ok = ok && copyToWeekday();
    } else if (const QString refused = workingFileRefusal(settings.path); !refused.isEmpty()) {
        // said once, and nothing is done: no copy replaced, nothing compacted
        r.messages << refused;
        r.detail = refused;
        return r;
    } else if (!QFileInfo(settings.path).isFile()) {
        r.compacted = false;
        r.messages << backuptext::CompactFailed;
        ok = false;
    } else if (wouldReplaceOfficeWithNothing(settings.path, copiesIn({latest, weekday}, dbName))) {
        r.messages << backuptext::EmptyOffice;
        r.detail = backuptext::EmptyOffice;
        return r;
    } else {
        // the latest copy first, checked before it replaces the older one: a damaged database is
        // neither compacted (which would carry the damage into a file that looks sound) nor copied
        const Outcome o = copyDatabase(settings.path, latest + copyName, backupCheck(settings.path), {&progress, 0, 700});
        if (o.fault == Fault::Damaged) {
            r.messages << backuptext::DatabaseDamaged;
            r.detail = o.engine;
            return r;
        }
        // the working file itself cannot be read: said once, naming it, and nothing compacted
        if ((o.fault == Fault::Unreadable || o.fault == Fault::NotOurs) && o.place == settings.path) {
            r.messages << QStringLiteral("无法读取数据库文件 %1,没有进行备份,原有的数据备份保持不变！ ")
                              .arg(QDir::toNativeSeparators(settings.path));
            r.detail = o.engine;
            return r;
        }
        ok = o.ok();
        if (!ok) {
            cause = faultText(o);
            r.detail = cause + QLatin1Char('\n') + o.engine;
        }
        if (worthCompacting(settings.path)) {
            const Outcome compacted = compactFile(settings.path);
            r.compacted = compacted.ok();
            if (!r.compacted) {
                r.messages << compactFailureText(compacted);
                r.detail += QLatin1Char('\n') + compacted.engine;
            }
        } else {
            r.compacted = true;
        }
        // the day's copy is the checked one's file as it stands: no connection has it open
        if (ok)
            ok = copyToWeekday() && flushFile(weekday + copyName);
    }
    for (const QString &dest : {latest, weekday}) {
        try {
            // the server's backup is its dump: the works folder holds nothing of its data, and an
            // old SQLite file or its side files left there would travel beside the dump
            if (!settings.isPostgres() && QFileInfo(works).isDir())
                doCopyDir(works, dest, skip);
        } catch (const Exception &) {
            ok = false;
        }
        // a copy of the settings left there by an older version goes: it holds the password
        removeIfThere(dest + QStringLiteral("/connection.ini"));
    }
    if (progress)
        progress(1000);
    r.ok = ok;
    // the cause first: the system's own words after it
    r.messages << (ok ? backuptext::BackupDone
                      : cause.isEmpty() ? backuptext::BackupFailed : cause + QLatin1Char('\n') + backuptext::BackupFailed);
    return r;
}

} // namespace mx
