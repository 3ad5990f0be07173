#include "backup.h"

#include "data/errors.h"
#include "data/pgtools.h"
#include "data/schema.h"
#include "shell/startup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <filesystem>
#include <functional>
#include <sqlite3.h>
#include <system_error>

namespace mx {

namespace {

const QString kDumpName = QStringLiteral("mxdb.dump");

// A unique name beside a file, for the copy that becomes it.
QString siblingTempName(const QString &dest) {
    return dest + QStringLiteral(".~") + QUuid::createUuid().toString(QUuid::Id128).left(8) + QStringLiteral(".tmp");
}

// rename(2) replaces the target in one step; QFile::rename refuses an existing target.
bool replaceFile(const QString &from, const QString &to, QString *error = nullptr) {
    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(from.toStdString()), std::filesystem::path(to.toStdString()), ec);
    if (ec && error)
        *error = QString::fromStdString(ec.message());
    return !ec;
}

void removeIfThere(const QString &path) {
    if (QFileInfo::exists(path))
        QFile::remove(path);
}

// The files SQLite keeps beside a database.
const QStringList &sideSuffixes() {
    static const QStringList s{QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")};
    return s;
}

class Sqlite {
public:
    Sqlite() = default;
    ~Sqlite() { close(); }
    Sqlite(const Sqlite &) = delete;
    Sqlite &operator=(const Sqlite &) = delete;
    bool open(const QString &path, int flags, QString *error) {
        const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, flags, nullptr);
        if (rc != SQLITE_OK) {
            if (error)
                *error = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromUtf8(sqlite3_errstr(rc));
            close();
            return false;
        }
        sqlite3_busy_timeout(m_db, 10000);
        return true;
    }
    void close() {
        if (m_db)
            sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
    sqlite3 *handle() const { return m_db; }
    bool exec(const char *sql, QString *error) {
        char *msg = nullptr;
        const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, &msg);
        if (rc != SQLITE_OK) {
            if (error)
                *error = msg ? QString::fromUtf8(msg) : QString::fromUtf8(sqlite3_errstr(rc));
            sqlite3_free(msg);
            return false;
        }
        return true;
    }
    // The first column of the first row as text; ok false on an error.
    QString scalar(const char *sql, bool *ok, QString *error) {
        sqlite3_stmt *st = nullptr;
        *ok = false;
        if (sqlite3_prepare_v2(m_db, sql, -1, &st, nullptr) != SQLITE_OK) {
            if (error)
                *error = QString::fromUtf8(sqlite3_errmsg(m_db));
            return {};
        }
        QString out;
        const int rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) {
            const unsigned char *t = sqlite3_column_text(st, 0);
            out = t ? QString::fromUtf8(reinterpret_cast<const char *>(t)) : QString();
            *ok = true;
        } else if (rc == SQLITE_DONE) {
            *ok = true;
        } else if (error) {
            *error = QString::fromUtf8(sqlite3_errmsg(m_db));
        }
        sqlite3_finalize(st);
        return out;
    }

private:
    sqlite3 *m_db = nullptr;
};

// A PostgreSQL database is dumped and restored by the server's client tools.
bool pgDumpTo(const DbSettings &settings, const QString &file, QString *error) {
    const PgToolResult r = pgBackup(settings, file);
    if (!r.ok && error)
        *error = r.detail;
    return r.ok;
}

// Copies the bytes of src into a new file dst that only its owner may read from the first byte
// on: a copy of the data is as private as the database itself.
bool copyOwnerOnly(const QString &src, const QString &dst) {
    QFile in(src);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QFile out(dst);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return false;
    QByteArray buf(1 << 16, Qt::Uninitialized);
    for (;;) {
        const qint64 n = in.read(buf.data(), buf.size());
        if (n < 0)
            return false;
        if (n == 0)
            break;
        if (out.write(buf.constData(), n) != n)
            return false;
    }
    return out.flush();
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
    QString err;
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (!QFileInfo(sourcePath).isFile())
        return fail(QStringLiteral("数据库文件不存在: %1").arg(QDir::toNativeSeparators(sourcePath)));
    // the live file replaced by a copy of itself would lose what its open connections write next
    if (QFileInfo(destPath).canonicalFilePath() == QFileInfo(sourcePath).canonicalFilePath())
        return fail(QStringLiteral("备份位置不能是工作位置"));
    if (!QDir().mkpath(QFileInfo(destPath).absolutePath()))
        return fail(QStringLiteral("无法建立文件夹 %1").arg(QDir::toNativeSeparators(QFileInfo(destPath).absolutePath())));
    const QString tmp = siblingTempName(destPath);
    auto cleanTmp = [&] {
        removeIfThere(tmp);
        for (const QString &s : sideSuffixes())
            removeIfThere(tmp + s);
    };
    {
        Sqlite src, dst;
        // read-write without create: a live WAL database needs its shared-memory index
        if (!src.open(sourcePath, SQLITE_OPEN_READWRITE, &err) &&
            !src.open(sourcePath, SQLITE_OPEN_READONLY, &err))
            return fail(err);
        // the copy is made owner-only before the first byte of data goes in
        {
            QFile made(tmp);
            if (!made.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
                return fail(made.errorString());
        }
        if (!dst.open(tmp, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, &err)) {
            cleanTmp();
            return fail(err);
        }
        sqlite3_backup *b = sqlite3_backup_init(dst.handle(), "main", src.handle(), "main");
        if (!b) {
            err = QString::fromUtf8(sqlite3_errmsg(dst.handle()));
            dst.close();
            cleanTmp();
            return fail(err);
        }
        int rc = SQLITE_OK;
        for (int attempt = 0; attempt < 100; ++attempt) {
            rc = sqlite3_backup_step(b, -1);
            if (rc != SQLITE_BUSY && rc != SQLITE_LOCKED)
                break;
            sqlite3_sleep(100);
        }
        sqlite3_backup_finish(b);
        if (rc != SQLITE_DONE) {
            err = QString::fromUtf8(sqlite3_errstr(rc));
            dst.close();
            cleanTmp();
            return fail(err);
        }
        // the copy stands alone: no write-ahead log beside it
        if (!dst.exec("PRAGMA journal_mode=DELETE", &err)) {
            dst.close();
            cleanTmp();
            return fail(err);
        }
    }
    if (!replaceFile(tmp, destPath, &err)) {
        cleanTmp();
        return fail(err);
    }
    return true;
}

QString sqliteDamage(const QString &path) {
    Sqlite db;
    QString err;
    // read-write without create, as the backup opens it: a live WAL database needs its index
    if (!db.open(path, SQLITE_OPEN_READWRITE, &err) && !db.open(path, SQLITE_OPEN_READONLY, &err))
        return err;
    bool ok = false;
    const QString check = db.scalar("PRAGMA quick_check(1)", &ok, &err);
    if (!ok) {
        // a file held by another program is not damaged: the copy itself reports that failure
        const int code = sqlite3_errcode(db.handle()) & 0xff;
        return code == SQLITE_BUSY || code == SQLITE_LOCKED ? QString() : err;
    }
    return check == QLatin1String("ok") ? QString() : check;
}

QString checkRestorableDatabase(const QString &path) {
    if (!QFileInfo(path).isFile())
        return QStringLiteral("所选位置没有数据备份文件");
    Sqlite db;
    QString err;
    if (!db.open(path, SQLITE_OPEN_READONLY, &err))
        return QStringLiteral("所选文件不是本系统的数据库: ") + err;
    bool ok = false;
    const QString check = db.scalar("PRAGMA integrity_check(1)", &ok, &err);
    if (!ok)
        return QStringLiteral("所选文件不是本系统的数据库: ") + err;
    if (check != QLatin1String("ok"))
        return QStringLiteral("所选数据库文件已损坏: ") + check;
    auto hasTable = [&](const char *name) {
        bool k = false;
        const QString sql = QStringLiteral("select count(*) from sqlite_master where type='table' and name='%1'")
                                .arg(QLatin1String(name));
        return db.scalar(sql.toUtf8().constData(), &k, nullptr).toInt() > 0 && k;
    };
    if (!hasTable("config") || !hasTable("opcrl") || !hasTable("nextno"))
        return QStringLiteral("所选文件不是本系统的数据库");
    int version = 1;
    if (hasTable("schemainfo")) {
        const QString v = db.scalar("select max(version) from schemainfo", &ok, &err);
        if (!ok)
            return QStringLiteral("所选文件不是本系统的数据库: ") + err;
        version = v.isEmpty() ? 1 : v.toInt();
    }
    if (version < 1)
        return QStringLiteral("所选文件不是本系统的数据库");
    if (version > kSchemaVersion)
        return newerDatabaseText();
    return {};
}

QString backupFileName(const DbSettings &settings) {
    if (settings.isPostgres())
        return kDumpName;
    return QFileInfo(settings.path).fileName();
}

MaintenanceResult backupDatabase(const Connection &c, const QString &folder) {
    MaintenanceResult r;
    const DbSettings &s = c.settings();
    const QString target = folder + QLatin1Char('/') + backupFileName(s);
    QString err;
    if (!s.isPostgres() && QFileInfo(s.path).isFile()) {
        // a damaged database must not replace a sound older copy
        const QString damage = sqliteDamage(s.path);
        if (!damage.isEmpty()) {
            r.message = backuptext::DatabaseDamaged;
            r.detail = damage;
            return r;
        }
    }
    if (!QDir().mkpath(folder))
        err = QStringLiteral("无法建立文件夹 %1").arg(QDir::toNativeSeparators(folder));
    else if (s.isPostgres())
        r.ok = pgDumpTo(s, target, &err);
    else
        r.ok = copySqliteDatabase(s.path, target, &err);
    r.message = r.ok ? backuptext::BackupDone : backuptext::BackupFailed;
    if (!r.ok)
        r.detail = err;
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

MaintenanceResult restoreDatabase(Connection &c, const QString &folder) {
    MaintenanceResult r;
    r.message = backuptext::RestoreFailed;
    const DbSettings s = c.settings();
    const QString source = folder + QLatin1Char('/') + backupFileName(s);
    auto reopen = [&] {
        if (!c.isOpen()) {
            try {
                c.open(s);
            } catch (const Exception &e) {
                r.detail += QLatin1Char('\n') + e.message();
            }
        }
    };
    if (s.isPostgres()) {
        if (!QFileInfo(source).isFile()) {
            r.detail = QStringLiteral("所选位置没有数据备份文件");
            return r;
        }
        // refused before the connection is touched; the load itself is all or nothing
        const PgToolResult check = pgCheckBackup(source);
        if (!check.ok) {
            r.detail = check.detail;
            return r;
        }
        c.close(); // a lock of this PC would hold the restore up
        const PgToolResult done = pgRestore(s, source);
        reopen();
        if (!done.ok) {
            r.detail = done.detail + r.detail;
            return r;
        }
        if (!c.isOpen())
            return r;
        try {
            ensureSchema(c); // an older copy is brought up to this program's layout
        } catch (const Exception &e) {
            r.detail = e.message();
            return r;
        }
        r.ok = true;
        r.message = backuptext::RestoreDone;
        r.detail.clear();
        return r;
    }

    const QString live = s.path;
    if (QFileInfo(source).canonicalFilePath() == QFileInfo(live).canonicalFilePath() && QFileInfo::exists(live)) {
        r.detail = QStringLiteral("备份位置不能是工作位置");
        reopen();
        return r;
    }
    r.detail = checkRestorableDatabase(source);
    if (!r.detail.isEmpty()) {
        reopen();
        return r;
    }

    // the new content is staged whole beside the working file before anything is replaced
    const QString staged = live + QStringLiteral(".restore");
    removeIfThere(staged);
    QString err;
    if (!copySqliteDatabase(source, staged, &err)) {
        r.detail = err;
        reopen();
        return r;
    }

    c.close();
    const QString aside = live + QStringLiteral(".before-restore");
    auto moveFamily = [](const QString &from, const QString &to) {
        bool ok = true;
        if (QFileInfo::exists(from))
            ok = replaceFile(from, to);
        for (const QString &sfx : sideSuffixes()) {
            removeIfThere(to + sfx);
            if (QFileInfo::exists(from + sfx))
                ok = replaceFile(from + sfx, to + sfx) && ok;
        }
        return ok;
    };
    auto removeFamily = [](const QString &path) {
        removeIfThere(path);
        for (const QString &sfx : sideSuffixes())
            removeIfThere(path + sfx);
    };
    removeFamily(aside);
    if (!moveFamily(live, aside)) {
        moveFamily(aside, live);
        removeFamily(staged);
        r.detail = QStringLiteral("无法移开工作数据库");
        reopen();
        return r;
    }
    if (!replaceFile(staged, live, &err)) {
        moveFamily(aside, live);
        removeFamily(staged);
        r.detail = err;
        reopen();
        return r;
    }
    try {
        c.open(s);
        ensureSchema(c); // an older copy is brought up to this program's layout
        c.scalar(QStringLiteral("select count(*) from config"));
    } catch (const Exception &e) {
        c.close();
        removeFamily(live);
        moveFamily(aside, live);
        r.detail = e.message();
        reopen();
        return r;
    }
    removeFamily(aside);
    r.ok = true;
    r.message = backuptext::RestoreDone;
    r.detail.clear();
    return r;
}

void purgeBlankRows(Connection &c) {
    // lines without a name or key, then headers and master rows without a key
    static const char *const kStatements[][2] = {
        {"delete from bjdetail", "WHERE spmc='' or intno=''"},
        {"delete from plandetail", "WHERE spmc='' or intno=''"},
        {"delete from outdetail", "WHERE spmc='' or intno=''"},
        {"delete from bjlist", "WHERE intno=''"},
        {"delete from planlist", "WHERE intno=''"},
        {"delete from outlist", "WHERE intno=''"},
        {"delete from product", "WHERE intno=''"},
        {"delete from cproduct", "WHERE intno=''"},
        {"delete from provider", "WHERE intno=''"},
        {"delete from customer", "WHERE intno=''"},
        {"delete from employee", "WHERE intno=''"},
    };
    Transaction t(c);
    for (const auto &st : kStatements)
        c.exec(QString::fromLatin1(st[0]) + QLatin1Char('\n') + QString::fromLatin1(st[1]));
    t.commit();
}

bool CompactDatabaseFile(const QString &path, QString *error) {
    if (!QFileInfo(path).isFile()) {
        if (error)
            *error = QStringLiteral("数据库文件不存在: %1").arg(QDir::toNativeSeparators(path));
        return false;
    }
    Sqlite db;
    QString err;
    // no create flag: a missing file must not turn into an empty database
    if (!db.open(path, SQLITE_OPEN_READWRITE, &err) || !db.exec("VACUUM", &err)) {
        if (error)
            *error = err;
        return false;
    }
    return true;
}

MaintenanceResult compactDatabase(Connection &c) {
    MaintenanceResult r;
    r.message = backuptext::CompactFailed;
    try {
        purgeBlankRows(c);
    } catch (const Exception &e) {
        r.detail = e.message();
        return r;
    }
    const DbSettings s = c.settings();
    if (s.isPostgres()) {
        // the server rebuilds its tables in place; the connection stays
        try {
            vacuumAnalyze(c);
            r.ok = true;
        } catch (const Exception &e) {
            r.detail = e.message();
        }
    } else {
        c.close();
        r.ok = CompactDatabaseFile(s.path, &r.detail);
        try {
            c.open(s);
        } catch (const Exception &e) {
            r.ok = false;
            r.detail += QLatin1Char('\n') + e.message();
        }
    }
    if (r.ok) {
        r.message = backuptext::CompactDone;
        r.detail.clear();
    }
    return r;
}

QString weekdayBackupFolderName(const QDate &day) {
    return QStringLiteral("BAK") + QString::number(day.dayOfWeek() % 7); // Qt: Monday 1 .. Sunday 7
}

ExitBackupResult exitBackup() {
    const QString folder = programFolder();
    return exitBackup(loadDbSettings(folder), folder, QDate::currentDate());
}

ExitBackupResult exitBackup(const DbSettings &settings, const QString &folder, const QDate &today) {
    ExitBackupResult r;
    QString err;
    if (!settings.isPostgres() && QFileInfo(settings.path).isFile()) {
        // checked before the compaction rewrites it and before any copy replaces a sound one
        const QString damage = sqliteDamage(settings.path);
        if (!damage.isEmpty()) {
            r.messages << backuptext::DatabaseDamaged;
            r.detail = damage;
            return r;
        }
    }
    if (settings.isPostgres()) {
        r.compacted = true; // the server keeps its own files
    } else {
        r.compacted = CompactDatabaseFile(settings.path, &err);
        if (!r.compacted)
            r.messages << backuptext::CompactFailed;
    }
    const QString works = folder + QStringLiteral("/works");
    const QString dbName = settings.isPostgres() ? QString() : QFileInfo(settings.path).fileName();
    // the database goes through the online backup, never as a raw file copy
    const SkipFn skip = [&](const QString &name) {
        if (dbName.isEmpty())
            return false;
        if (name == dbName || name.startsWith(dbName + QStringLiteral(".~")) || name == dbName + QStringLiteral(".restore") ||
            name.startsWith(dbName + QStringLiteral(".before-restore")))
            return true;
        for (const QString &sfx : sideSuffixes())
            if (name == dbName + sfx)
                return true;
        return false;
    };
    bool ok = true;
    for (const QString &dest : {folder + QStringLiteral("/BAK"), folder + QLatin1Char('/') + weekdayBackupFolderName(today)}) {
        try {
            if (QFileInfo(works).isDir())
                doCopyDir(works, dest, skip);
        } catch (const Exception &) {
            ok = false;
        }
        const QString target = dest + QLatin1Char('/') + backupFileName(settings);
        const bool copied = settings.isPostgres() ? pgDumpTo(settings, target, &err) : copySqliteDatabase(settings.path, target, &err);
        ok = ok && copied;
    }
    r.ok = ok;
    r.messages << (ok ? backuptext::BackupDone : backuptext::BackupFailed);
    return r;
}

} // namespace mx
