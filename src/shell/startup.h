#pragma once
#include <QDate>
#include <QString>
#include <QVariant>
#include <memory>

class QLockFile;

namespace mx {

class Connection;
class Tfrdm;
struct DbSettings;

// Opening the database at start, instead of connecting blindly:
//  - SQLite: a restore cut short between moving the working file aside and putting the copy in
//    its place is finished or undone first (the file kept aside comes back); where the working
//    file is missing but its folder shows that one existed (its side files, a restore's files,
//    a copy in a "BAK*" backup folder), the start stops with a message instead of making a new,
//    empty database;
//  - a database of a newer program version is refused with newerWorkingDatabaseText();
//  - the schema is brought up to date (a new database is created where none ever was);
//  - what was repaired, and a works/connection.ini that others may read, go into the error log.
// Throws DatabaseError with the message to show; the connection is closed then.
void openDatabaseAtStart(Tfrdm &dm, const DbSettings &settings);

// The host picture folder a new database starts with: "hostpicture/" in the program folder.
QString firstPictureFolder(const QString &programFolder);
// Creates that folder and puts it into the options where no folder is set yet.
void setFirstPictureFolder(Connection &c, const QString &programFolder);
// An office that stored its own folder by its full path (an older start): the option is made
// relative, so that it follows the office from now on. A folder set elsewhere is left as set.
void keepOwnPictureFolderRelative(Connection &c, const QString &programFolder);

// The refusal of a database written by a newer version of the program: the chosen copy of a
// restore, and the working file at start or at the exit backup, named.
QString newerDatabaseText();
QString newerWorkingDatabaseText(const QString &path);

// SQLite: puts an interrupted restore right (see openDatabaseAtStart). Returns what was done for
// the error log ("" when there was nothing to do); throws DatabaseError where it cannot.
QString recoverInterruptedRestore(const QString &databasePath);

// Removes, in folder, the copies of the database file named databaseFileName that a backup or
// restore cut short left behind: "<name>.~xxxxxxxx.tmp" (a backup's new copy) and
// "<name>.restore.~xxxxxxxx.tmp" (a restore's private copy), with their side files. Nothing else.
void removeInterruptedCopies(const QString &folder, const QString &databaseFileName);
// The same in the works folder and every backup folder of the program folder ("BAK", "BAK0" ...
// "BAK6" in any case, and the annual backups' "<year>/works").
void removeInterruptedCopiesEverywhere(const QString &programFolder, const QString &databaseFileName);

// Why no new database may be made at databasePath ("" when it may): the file is missing, or of no
// bytes, but something beside it, a backup copy or the server's dump in a backup folder shows that
// the PC held an office. The text says what to do: put a backup copy in place of the file, or,
// where the server's dumps are, put the server's settings file back.
QString missingDatabaseEvidence(const QString &databasePath, const QString &programFolder);
// Why the database file at databasePath, which holds no office (no sample, partner or document:
// databaseFileHoldsOffice), may not start as a new one ("" when it may): a backup copy or dump in
// a backup folder holds an office.
QString emptyOfficeEvidence(const QString &databasePath, const QString &programFolder);

// True when works/connection.ini under the program folder may be read by others than its owner.
bool connectionSettingsExposed(const QString &programFolder);

// One running copy per program folder: a lock file named after "marvixe" in the program folder,
// held for the whole run. A copy that died leaves a stale lock, which the next start takes over.
class SingleInstanceGuard {
public:
    explicit SingleInstanceGuard(const QString &programFolder);
    ~SingleInstanceGuard();
    SingleInstanceGuard(const SingleInstanceGuard &) = delete;
    SingleInstanceGuard &operator=(const SingleInstanceGuard &) = delete;

    // False when another running copy holds the lock, or when the program folder cannot be
    // written (refusalText() says which). A lock left by a copy that no longer runs is taken over.
    bool acquire();
    QString fileName() const { return m_fileName; }
    // Why acquire() refused: alreadyRunningText() or folderNotWritableText().
    QString refusalText() const { return m_refusal; }
    static QString folderNotWritableText(const QString &folder);

    static QString alreadyRunningText() { return QStringLiteral("该程序正在运行!"); }
    static QString alreadyRunningTitle() { return QStringLiteral("Marvix软件"); }

private:
    QString m_fileName;
    std::unique_ptr<QLockFile> m_lock;
    QString m_refusal;
};

// 26 to 31 December: time to remind of the annual backup and the year end.
bool isYearEndReminderDay(const QDate &today);
QString yearEndReminderText();

// The reminders of the first activation: a contact whose next date is due within its terms
// (days), and an export order whose delivery date is; both only where awake is set.
bool contactReminderDue(Connection &c, const QDate &today);
bool orderReminderDue(Connection &c, const QDate &today);

// One option of the config row, read or written through Atconfig (open, edit, post, close).
QVariant readConfig(Tfrdm &dm, const QString &field);
void writeConfig(Tfrdm &dm, const QString &field, const QVariant &value);

// The options' yes/no columns: a missing value counts as yes, as on a new system.
bool configFlag(Tfrdm &dm, const QString &field);

} // namespace mx
