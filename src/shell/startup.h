#pragma once
#include <QDate>
#include <QString>
#include <QVariant>
#include <memory>

class QLockFile;

namespace mx {

class Connection;
class Tfrdm;

// One running copy per program folder: a lock file named after "marvixe" in the program folder,
// held for the whole run. A copy that died leaves a stale lock, which the next start takes over.
class SingleInstanceGuard {
public:
    explicit SingleInstanceGuard(const QString &programFolder);
    ~SingleInstanceGuard();
    SingleInstanceGuard(const SingleInstanceGuard &) = delete;
    SingleInstanceGuard &operator=(const SingleInstanceGuard &) = delete;

    // False when another running copy holds the lock (not when the lock file cannot be made).
    bool acquire();
    QString fileName() const { return m_fileName; }

    static QString alreadyRunningText() { return QStringLiteral("该程序正在运行!"); }
    static QString alreadyRunningTitle() { return QStringLiteral("Marvix软件"); }

private:
    QString m_fileName;
    std::unique_ptr<QLockFile> m_lock;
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
