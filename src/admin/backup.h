#pragma once
// Backup, restore, compaction and folder copies of the database.
//
// Exit backup, for the main window's close: after it has closed ATcompany and the connection
// (Tfrdm::disconnectAll) and the operator has answered 是 to "若系统正常,则选择[是],否则选择[否]":
//
//     const mx::ExitBackupResult r = mx::exitBackup();
//     for (const QString &m : r.messages) QMessageBox::information(this, title, m);
//
// exitBackup() reads the program folder, its connection settings and today's date itself. The
// database goes through SQLite's online backup into a new file beside BAK's copy, is checked there
// (a damaged database stops the backup: nothing compacted, nothing replaced) and then replaces the
// older copy; the working file is compacted and the day's folder "BAK" + the weekday digit ("0"
// Sunday ... "6" Saturday) gets a copy of the checked one. The rest of the works folder is copied
// into both, except the PC's own connection settings (they hold the password); on the server the
// dump alone goes into both. messages holds, in order, the compaction's failure message (when it
// failed, with its cause) and then "数据备份完毕！ " or, when a copy failed, its cause (the full
// disk and its folder, the server that does not answer) with the backup failure message on the
// next line. A working file that is a folder, not a database of ours or of a newer version, and
// an office holding nothing (no sample, partner or document) where a copy in BAK or the day's
// folder holds an office, are said in one message, and nothing is copied or compacted: a copy of
// either engine counts (the server's dump beside an SQLite copy, and an SQLite copy beside a
// dump, which a restore from the folder would no longer take).
#include "data/connection.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>

namespace mx {

// How far a backup or restore has come, 0 to 1000.
using RestoreProgress = std::function<void(int permille)>;

struct ExitBackupResult {
    bool ok = false;      // every copy made
    bool compacted = false;
    QStringList messages; // to show, in order
    QString detail;       // what went wrong, for the error log
};
ExitBackupResult exitBackup();
ExitBackupResult exitBackup(const DbSettings &settings, const QString &programFolder, const QDate &today,
                            const RestoreProgress &progress = {});
// "BAK" + the weekday digit of the day: "0" for Sunday up to "6" for Saturday.
QString weekdayBackupFolderName(const QDate &day);

// The backup folder name ("BAK", "BAK3") under the program folder. The names were one folder
// whatever their case where the backups began, so a folder already there under another spelling
// ("bak", "Bak3") is the one used; else the name as given.
QString backupFolderPath(const QString &programFolder, const QString &name);
// The folder of the manual backups and the exit backup's latest copy.
inline const QString kBackupFolderName = QStringLiteral("BAK");

// The outcome of a backup, restore or compaction: message is the system's own text for the
// operator, detail the cause of a failure in the operator's words (no room on the disk and which
// folder, a file that cannot be read, not a database of this program, damaged, of a newer
// version; empty on success), engine the engine's own text for the error log only.
struct MaintenanceResult {
    bool ok = false;
    QString message;
    QString detail;
    QString engine;
};

// The name of a backup copy in a backup folder: the database file's own name on SQLite,
// "mxdb.dump" for a PostgreSQL dump.
QString backupFileName(const DbSettings &settings);

// 开始备份: the live database into folder + the backup file name through SQLite's online backup,
// into a new file beside it that SQLite's integrity_check finds sound and that is on the disk
// before it replaces an older copy: a damaged database gets backuptext::DatabaseDamaged and leaves
// the older copy as it was; an office holding nothing where a copy in folder (of either engine)
// holds one gets backuptext::EmptyOffice and writes nothing. Interrupted copies left in folder are
// removed first.
MaintenanceResult backupDatabase(const Connection &c, const QString &folder, const RestoreProgress &progress = {});

// The name of the SQLite engine's backup copy ("mxdb.db"), which a restore on PostgreSQL also takes.
QString sqliteBackupFileName();

// 开始恢复: the copy in folder replaces the working database. It must be a sound database
// (integrity_check, run once) of this system (known tables, a schema version this program can
// open, text in UTF-8 as the program's own connection reads it); a copy of this program's layout
// and the working file's page size is checked where it lies and written from the same read of it,
// an older one is read once into a private copy beside the working file and brought up to this
// program's layout there. Only then does it go into the working database through the online
// backup, in one write transaction, so that every connection (another program's too) sees the old
// data or the new. The copy is read through the program's own driver before it is written. No
// copy of the working data is made: it stays in the working file, held by a read transaction,
// while the restored data goes into the file's log, and comes back from there should the
// program's connection not read the restored data. A restore cut short, or refused, leaves the
// working data as it was. Refused when the Qt driver runs on another SQLite library than the
// program (sqliteLibraryDifference), as is 开始备份. On PostgreSQL the folder's dump is loaded;
// without a dump, the SQLite engine's copy (sqliteBackupFileName) is carried over by
// carryOverSqliteFile; either is refused while another session of the program (by its
// application name, data/appname.h) is connected to the server's database, naming how many and
// from which PCs. The connection is open again afterwards in every case.
MaintenanceResult restoreDatabase(Connection &c, const QString &folder, const RestoreProgress &progress = {});

// An office's SQLite database file carried onto the server of c: after the checks of a restore,
// every table of ours on the server gets the file's rows instead of its own, and every counter
// follows on from the file's, in one transaction; a failure leaves the server as it was. An
// older file is brought up to this program's layout in a private copy first; the file itself is
// only read.
MaintenanceResult carryOverSqliteFile(Connection &c, const QString &file, const RestoreProgress &progress = {});

// SQLite's integrity_check of a database: "" when sound, else its first answer (English, for the
// log) or why it could not be opened.
QString sqliteDamage(const QString &path);

// Why a file cannot be restored, in the operator's words ("" when it can): missing, unreadable,
// not ours, damaged, newer; checked in a private copy.
QString checkRestorableDatabase(const QString &path);

// Copies an SQLite database (live or not) through the online backup into a new file beside dest,
// then renames it over dest once the copy is on the disk. false (with the reason) leaves dest as
// it was.
bool copySqliteDatabase(const QString &sourcePath, const QString &destPath, QString *error = nullptr);

// The names of the copies a backup or restore makes beside its target ("mxdb.db.~1a2b3c4d.tmp",
// "mxdb.db.restore.~1a2b3c4d.tmp" and their side files) are declared in shell/startup.h, which
// removes those left by a run cut short: at start, and before each backup and restore.

// Copies one file through a temporary name, so an older dest stays until the copy is whole.
// ownerOnly: the copy is readable by its owner only (the backup copies), else it keeps the
// source's permissions (the program file).
bool copyFileReplacing(const QString &sourcePath, const QString &destPath, bool ownerOnly = false);

// The recursive folder copy: false at once when source is empty, false when source holds
// nothing; creates dest and every missing folder, replaces files of the same name (with
// owner-only copies), skips a file that cannot be copied. A source folder that cannot be read throws FOpenError. Works with
// absolute paths: the process's current folder is never changed.
bool CopyDir(const QString &source, const QString &dest);

// The purge before compaction: blank lines (no name, '' as stored, and nothing else typed) and lines
// without a key, of unposted documents that no editor has open on this PC or another (or of none);
// headers and master rows without a key ('' only: NULL is not blank). One transaction; throws
// DatabaseError after rolling back.
void purgeBlankRows(Connection &c);

// Rebuilds a closed SQLite database file in place (VACUUM): SQLite writes the new content
// through its journal, so a failure leaves the old content. false with the reason on failure.
bool CompactDatabaseFile(const QString &path, QString *error = nullptr);

// 压缩整理: purge, close the connection, rebuild the file, open the connection again. On
// PostgreSQL the server rebuilds its tables in place (VACUUM) without closing the connection.
MaintenanceResult compactDatabase(Connection &c);

// The annual backup's copies into folder: the program file (copyProgram) and the database
// (into folder + "/works"). Each reports on its own so the second runs after a failed first.
bool copyProgramFileTo(const QString &programFile, const QString &folder);
MaintenanceResult backupDatabaseToWorks(const Connection &c, const QString &folder);

// Message texts shared with the windows.
namespace backuptext {
inline const QString BackupDone = QStringLiteral("数据备份完毕！ ");
inline const QString BackupFailed = QStringLiteral("请检查本系统的数据备份是否存在！ ");
inline const QString RestoreDone = QStringLiteral("数据恢复完毕！ ");
inline const QString RestoreFailed = QStringLiteral("恢复失败,请检查本系统的数据备份是否存在！ ");
inline const QString CompactFailed = QStringLiteral("压缩数据库失败\r原因：可能此数据库正在被其他程序打开。");
inline const QString CompactDone = QStringLiteral("数据的压缩整理完毕！");
inline const QString DatabaseDamaged = QStringLiteral("数据库已损坏,没有进行备份,原有的数据备份保持不变！ ");
// a new or emptied office never replaces a copy holding an office's data
inline const QString EmptyOffice =
    QStringLiteral("数据库中没有任何业务数据,而原有的数据备份中有,没有进行备份,原有的数据备份保持不变！ ");
} // namespace backuptext

} // namespace mx
