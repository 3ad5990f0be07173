#include "startup.h"

#include "data/connection.h"
#include "data/dm.h"
#include "data/errors.h"
#include "data/ourdatabase.h"
#include "data/schema.h"
#include "errorkinds.h"

#include <QDir>
#include <QFile>
#include <QCoreApplication>
#include <QLockFile>
#include <QSysInfo>
#include <QRegularExpression>
#include <QSqlQuery>

#include <cerrno>
#include <filesystem>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <system_error>

namespace mx {

SingleInstanceGuard::SingleInstanceGuard(const QString &programFolder)
    : m_fileName(QDir(programFolder).filePath(QStringLiteral("marvixe.lock"))) {}

SingleInstanceGuard::~SingleInstanceGuard() = default;

namespace {

// Whether the copy named in a lock file still runs on this machine. A lock without a readable
// owner was left half-written (a full disk); one from another machine sharing the folder is
// taken as running.
bool lockHolderRunning(const QLockFile &lock, const QString &fileName) {
    qint64 pid = 0;
    QString host, app;
    if (lock.getLockInfo(&pid, &host, &app) && !host.isEmpty() && host != QSysInfo::machineHostName())
        return true;
    // A running copy holds the system's lock on the file for as long as it runs, and the system
    // lets it go when the copy ends, however it ends: the lock alone tells. (The process number
    // may belong to another program since, and the program file may have been replaced since the
    // copy started.)
    const int fd = ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd); // a lock taken here goes with it
    return held;
}

} // namespace

QString SingleInstanceGuard::folderNotWritableText(const QString &folder) {
    return QStringLiteral("程序文件夹 %1 不能写入(只读、没有权限或磁盘已满),程序无法运行。请让本用户可以写入该文件夹后再启动。")
        .arg(QDir::toNativeSeparators(folder));
}

bool SingleInstanceGuard::acquire() {
    m_refusal.clear();
    if (m_lock && m_lock->isLocked())
        return true;
    const QString folder = QFileInfo(m_fileName).absolutePath();
    QDir().mkpath(folder);
    m_lock = std::make_unique<QLockFile>(m_fileName);
    // Only a lock whose process is gone counts as stale, however long the first copy has run.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0))
        return true;
    QLockFile::LockError err = m_lock->error();
    if (err == QLockFile::LockFailedError) {
        if (lockHolderRunning(*m_lock, m_fileName)) {
            m_lock.reset();
            m_refusal = alreadyRunningText();
            return false;
        }
        // the copy that left it has ended: its lock is stale, and taken over
        if (m_lock->removeStaleLockFile() && m_lock->tryLock(0))
            return true;
        err = m_lock->error();
        if (err == QLockFile::LockFailedError && QFileInfo::exists(m_fileName) && lockHolderRunning(*m_lock, m_fileName)) {
            m_lock.reset(); // another copy started meanwhile
            m_refusal = alreadyRunningText();
            return false;
        }
        // a stale lock that cannot be removed: the folder refuses writes
        if (QFileInfo::exists(m_fileName)) {
            m_lock.reset();
            m_refusal = folderNotWritableText(folder);
            return false;
        }
    }
    m_lock.reset();
    if (err == QLockFile::PermissionError) {
        m_refusal = folderNotWritableText(folder);
        return false;
    }
    // no lock file can be made for another reason (a full disk, a path that is no folder): the
    // database, which must be written too, names the real fault
    return true;
}

// ---- opening the database at start

namespace {

const QStringList &sideSuffixes() {
    static const QStringList s{QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")};
    return s;
}

bool renameOver(const QString &from, const QString &to) {
    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(QFile::encodeName(from).toStdString()),
                            std::filesystem::path(QFile::encodeName(to).toStdString()), ec);
    return !ec;
}

// A database file with its side files, moved as one.
bool moveFamily(const QString &from, const QString &to) {
    bool ok = !QFileInfo::exists(from) || renameOver(from, to);
    for (const QString &sfx : sideSuffixes())
        if (QFileInfo::exists(from + sfx))
            ok = renameOver(from + sfx, to + sfx) && ok;
    return ok;
}

} // namespace

QString newerDatabaseText() { return QStringLiteral("所选数据库来自较新版本的程序"); }

QString newerWorkingDatabaseText(const QString &path) {
    return QStringLiteral("数据库文件 %1 来自较新版本的程序,本程序不能打开它").arg(QDir::toNativeSeparators(path));
}

QString recoverInterruptedRestore(const QString &live) {
    const QString aside = live + QStringLiteral(".before-restore");
    const QString staged = live + QStringLiteral(".restore");
    if (QFileInfo::exists(live))
        return {}; // a leftover beside a working file is cleared by the next restore
    if (QFileInfo::exists(aside)) {
        // the restore never reported success: the data it moved aside comes back
        if (!moveFamily(aside, live))
            throw DatabaseError(QStringLiteral("上次的数据恢复没有完成,无法把原数据库 %1 放回 %2,请手工处理后再启动。")
                                    .arg(QDir::toNativeSeparators(aside), QDir::toNativeSeparators(live)));
        QFile::remove(staged);
        return QStringLiteral("上次的数据恢复没有完成,已还原为恢复前的数据库。");
    }
    if (QFileInfo::exists(staged)) {
        // only a whole copy ever gets this name; nothing was moved aside, so it becomes the database
        if (!renameOver(staged, live))
            throw DatabaseError(QStringLiteral("上次的数据恢复没有完成,无法把 %1 放回 %2,请手工处理后再启动。")
                                    .arg(QDir::toNativeSeparators(staged), QDir::toNativeSeparators(live)));
        return QStringLiteral("上次的数据恢复没有完成,已完成恢复。");
    }
    return {};
}

void removeInterruptedCopies(const QString &folder, const QString &name) {
    const QRegularExpression ours(QLatin1Char('^') + QRegularExpression::escape(name) +
                                  QStringLiteral("(\\.restore)?\\.~[0-9a-f]{8}\\.tmp(-wal|-shm|-journal)?$"));
    const QDir dir(folder);
    for (const QString &f : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (ours.match(f).hasMatch())
            QFile::remove(dir.filePath(f));
}

void removeInterruptedCopiesEverywhere(const QString &programFolder, const QString &name) {
    const QDir home(programFolder);
    removeInterruptedCopies(home.filePath(QStringLiteral("works")), name);
    static const QRegularExpression backupFolder(QStringLiteral("^bak\\d?$"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression yearFolder(QStringLiteral("^\\d{4}$"));
    for (const QString &d : home.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (backupFolder.match(d).hasMatch())
            removeInterruptedCopies(home.filePath(d), name);
        else if (yearFolder.match(d).hasMatch())
            removeInterruptedCopies(home.filePath(d + QStringLiteral("/works")), name);
    }
}

namespace {

const QString kDumpName = QStringLiteral("mxdb.dump");

// The backup folders of the program folder: "bak", "BAK" and "BAK0" ... "BAK6", in any case.
QStringList backupFolders(const QString &programFolder) {
    static const QRegularExpression backupFolder(QStringLiteral("^bak\\d?$"),
                                                 QRegularExpression::CaseInsensitiveOption);
    const QDir home(programFolder);
    QStringList out;
    for (const QString &d : home.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (backupFolder.match(d).hasMatch())
            out << home.filePath(d);
    return out;
}

QString shownFiles(const QStringList &files) {
    QStringList shown;
    for (const QString &f : files)
        shown << QDir::toNativeSeparators(f);
    return shown.join(QStringLiteral(", "));
}

// The newest of the copies: the one to put back.
QString newestCopy(const QStringList &copies) {
    QString newest;
    for (const QString &c : copies)
        if (newest.isEmpty() || QFileInfo(c).lastModified() > QFileInfo(newest).lastModified())
            newest = c;
    return newest;
}

// What the operator does where the start refused: the server's settings put back when the folder
// holds the server's dumps (the PC worked on the server), else a copy of the database put in
// place of the working file, with the program closed (the files beside it are of the file lost).
QString whatToDo(const QString &live, const QString &programFolder, const QStringList &copies, bool dumps) {
    if (dumps)
        return QStringLiteral("本机原来使用数据库服务器,请放回连接设置文件 %1 后再启动。")
            .arg(QDir::toNativeSeparators(
                QDir(programFolder).filePath(QStringLiteral("works/connection.ini"))));
    const QFileInfo fi(live);
    const QString copy = newestCopy(copies);
    return QStringLiteral("请从数据备份恢复该文件后再启动:关闭本系统,把文件夹 %1 中以 %2 开头的文件移到别处,"
                          "再把数据备份中的 %2%3 复制到该文件夹。")
        .arg(QDir::toNativeSeparators(fi.absolutePath()), fi.fileName(),
             copy.isEmpty() ? QString() : QStringLiteral("(如 %1)").arg(QDir::toNativeSeparators(copy)));
}

} // namespace

QString missingDatabaseEvidence(const QString &live, const QString &programFolder) {
    const QFileInfo fi(live);
    // a file of no bytes holds no office: SQLite would make a new, empty one in it; nor does a
    // sound database without a single table of ours (another program's tables are refused apart)
    const bool emptyFile = fi.isFile() && fi.size() == 0;
    const bool noTables = fi.isFile() && !emptyFile && foreignDatabaseFile(live).isEmpty() && databaseFileVersion(live) == 0;
    if (fi.exists() && !emptyFile && !noTables)
        return {};
    const QString name = fi.fileName();
    QStringList found, copies, dumps;
    const QDir dir = fi.absoluteDir();
    for (const QString &f : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (f.startsWith(name) && f != name)
            found << dir.filePath(f);
    // a copy in a backup folder, or the server's dump there: the PC held an office
    for (const QString &d : backupFolders(programFolder)) {
        if (QFileInfo::exists(d + QLatin1Char('/') + name))
            copies << d + QLatin1Char('/') + name;
        if (QFileInfo::exists(d + QLatin1Char('/') + kDumpName))
            dumps << d + QLatin1Char('/') + kDumpName;
    }
    found << copies << dumps;
    if (found.isEmpty())
        return {};
    const QString what = emptyFile  ? QStringLiteral("数据库文件 %1 是空文件(0 字节)")
                         : noTables ? QStringLiteral("数据库文件 %1 中没有本系统的任何数据表")
                                    : QStringLiteral("找不到数据库文件 %1");
    const QString left = dumps.isEmpty() ? QStringLiteral(",但留有它的其他文件或备份(%2)。")
                                         : QStringLiteral(",但留有数据库服务器的数据备份或其他文件(%2)。");
    return (what + left).arg(QDir::toNativeSeparators(live), shownFiles(found)) +
           QStringLiteral("为免丢失数据,程序不会新建空数据库;") +
           whatToDo(live, programFolder, copies, !dumps.isEmpty());
}

QString emptyOfficeEvidence(const QString &live, const QString &programFolder) {
    if (!QFileInfo(live).isFile() || databaseFileHoldsOffice(live))
        return {};
    const QString name = QFileInfo(live).fileName();
    QStringList copies, dumps;
    for (const QString &d : backupFolders(programFolder)) {
        const QString copy = d + QLatin1Char('/') + name, dump = d + QLatin1Char('/') + kDumpName;
        if (databaseFileHoldsOffice(copy))
            copies << copy;
        if (QFileInfo::exists(dump) && dumpHoldsOffice(dump))
            dumps << dump;
    }
    if (copies.isEmpty() && dumps.isEmpty())
        return {};
    return QStringLiteral("数据库文件 %1 中没有任何业务数据(样品、厂家、客户、员工、单据等),而%2中有(%3)。"
                          "为免丢失数据,程序没有启动;")
               .arg(QDir::toNativeSeparators(live),
                    dumps.isEmpty() ? QStringLiteral("原有的数据备份")
                                    : QStringLiteral("数据库服务器的数据备份"),
                    shownFiles(copies + dumps)) +
           whatToDo(live, programFolder, copies, !dumps.isEmpty());
}

bool connectionSettingsExposed(const QString &programFolder) {
    const QString ini = programFolder + QStringLiteral("/works/connection.ini");
    if (!QFileInfo::exists(ini))
        return false;
    return QFile::permissions(ini) & (QFileDevice::ReadGroup | QFileDevice::ReadOther);
}

QString firstPictureFolder(const QString &programFolder) {
    return QDir(programFolder).filePath(ownPictureFolderOption());
}

// A new office keeps its master pictures beside the program until the options name another place,
// so that no window asks for a folder on the first day. The option names the folder relative to
// the program folder, so that a moved or restored office finds its own pictures, never another's.
void setFirstPictureFolder(Connection &c, const QString &programFolder) {
    // a folder that cannot be made is left unset, and the windows ask for one
    if (!QDir().mkpath(firstPictureFolder(programFolder)))
        return;
    c.exec(QStringLiteral("update config set picpath = :p1 where picpath is null or picpath = ''"),
           {{QStringLiteral("p1"), ownPictureFolderOption()}});
}

void keepOwnPictureFolderRelative(Connection &c, const QString &programFolder) {
    // read first: a start writes nothing unless there is something to change
    const QString own = firstPictureFolder(programFolder);
    if (c.scalar(QStringLiteral("select count(*) from config where picpath = :p1"), {{QStringLiteral("p1"), own}})
            .toInt() == 0)
        return;
    c.exec(QStringLiteral("update config set picpath = :p1 where picpath = :p2"),
           {{QStringLiteral("p1"), ownPictureFolderOption()}, {QStringLiteral("p2"), firstPictureFolder(programFolder)}});
}

void openDatabaseAtStart(Tfrdm &dm, const DbSettings &settings) {
    QStringList notes;
    if (!settings.isPostgres()) {
        removeInterruptedCopiesEverywhere(programFolder(), QFileInfo(settings.path).fileName());
        const QString done = recoverInterruptedRestore(settings.path);
        if (!done.isEmpty())
            notes << done;
        const QString evidence = missingDatabaseEvidence(settings.path, programFolder());
        if (!evidence.isEmpty())
            throw DatabaseError(evidence);
        // another program's file, or a newer version's, is looked at read-only and refused before
        // the connection sets its own modes on it (the log mode rewrites the file's header, and
        // opening it rolls back a write another program left unfinished)
        const QString foreign = foreignDatabaseFile(settings.path);
        if (!foreign.isEmpty())
            throw DatabaseError(foreign);
        if (databaseFileVersion(settings.path) > kSchemaVersion)
            throw DatabaseError(newerWorkingDatabaseText(settings.path));
        // a file without a sample, partner or document starts as a new office only where no
        // backup shows that the office held some
        const QString emptied = emptyOfficeEvidence(settings.path, programFolder());
        if (!emptied.isEmpty())
            throw DatabaseError(emptied);
    }
    Connection &c = dm.ADOCon;
    c.open(settings);
    try {
        const QString foreign = foreignDatabase(c);
        if (!foreign.isEmpty())
            throw DatabaseError(foreign);
        // a newer program's layout is left exactly as it is
        const int version = schemaVersion(c);
        if (version > kSchemaVersion)
            throw DatabaseError(settings.isPostgres() ? newerDatabaseText() : newerWorkingDatabaseText(settings.path));
        ensureSchema(c);
        if (version == 0)
            setFirstPictureFolder(c, programFolder());
        else
            keepOwnPictureFolderRelative(c, programFolder());
    } catch (...) {
        c.close();
        throw;
    }
    if (connectionSettingsExposed(programFolder()))
        notes << QStringLiteral("连接设置文件 works/connection.ini 可被其他用户读取,其中的数据库密码可能泄露,请只让本用户读取该文件。");
    for (const QString &n : notes) {
        try {
            appendErrorLog(c, {QStringLiteral("提示"), kNoCaption, QStringLiteral("Tfrdm"), QDateTime::currentDateTime(), n});
        } catch (const Exception &) {
            // the log is a courtesy; the start goes on
        }
    }
}

bool isYearEndReminderDay(const QDate &today) { return today.month() == 12 && today.day() > 25; }

QString yearEndReminderText() {
    return QStringLiteral("提示:又到年底了,请做完本年度业务后,做新一年业务之前,先做年度数据备份\n\n"
                          "并做年终数据处理(一般是在12月31日做完业务后或1月1日做业务前).");
}

// A row is due when (date - today) in days is at most its terms; the dates may carry a time of
// day, which counts as a part of a day. A row without a date or terms is never due.
static bool anyDue(Connection &c, const QString &sql, const QDate &today) {
    QSqlQuery q = c.exec(sql, {{QStringLiteral("p1"), true}});
    const QDateTime start = today.startOfDay();
    while (q.next()) {
        const QVariant when = q.value(0), terms = q.value(1);
        if (when.isNull() || terms.isNull())
            continue;
        QDateTime dt = when.toDateTime();
        if (!dt.isValid())
            dt = QDateTime::fromString(when.toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!dt.isValid())
            continue;
        const double days = start.secsTo(dt) / 86400.0;
        if (days <= terms.toDouble())
            return true;
    }
    return false;
}

bool contactReminderDue(Connection &c, const QDate &today) {
    return anyDue(c, QStringLiteral("select nextdate, terms from relationjs where awake = :p1"), today);
}

bool orderReminderDue(Connection &c, const QDate &today) {
    return anyDue(c, QStringLiteral("select outdate, terms from planlist where awake = :p1"), today);
}

namespace {
void openConfig(Tfrdm &dm) {
    dm.Atconfig->close();
    dm.Atconfig->restoreDesignSql();
    dm.Atconfig->open();
}
} // namespace

QVariant readConfig(Tfrdm &dm, const QString &field) {
    openConfig(dm);
    const QVariant v = dm.Atconfig->isEmpty() ? QVariant() : dm.Atconfig->value(field);
    dm.Atconfig->close();
    return v;
}

void writeConfig(Tfrdm &dm, const QString &field, const QVariant &value) {
    openConfig(dm);
    Dataset *cfg = dm.Atconfig;
    try {
        if (cfg->isEmpty())
            cfg->append();
        else
            cfg->edit();
        cfg->setValue(field, value);
        cfg->post();
    } catch (...) {
        cfg->close();
        throw;
    }
    cfg->close();
}

bool configFlag(Tfrdm &dm, const QString &field) {
    const QVariant v = readConfig(dm, field);
    return v.isNull() || v.toBool();
}

} // namespace mx
