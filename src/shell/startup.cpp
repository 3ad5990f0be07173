#include "startup.h"

#include "data/connection.h"
#include "data/dm.h"

#include <QDir>
#include <QLockFile>
#include <QSqlQuery>

namespace mx {

SingleInstanceGuard::SingleInstanceGuard(const QString &programFolder)
    : m_fileName(QDir(programFolder).filePath(QStringLiteral("marvixe.lock"))) {}

SingleInstanceGuard::~SingleInstanceGuard() = default;

bool SingleInstanceGuard::acquire() {
    if (m_lock && m_lock->isLocked())
        return true;
    QDir().mkpath(QFileInfo(m_fileName).absolutePath());
    m_lock = std::make_unique<QLockFile>(m_fileName);
    // Only a lock whose process is gone counts as stale, however long the first copy has run.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0))
        return true;
    // Only a lock held by another copy refuses the start; a folder where no lock file can be
    // made is left to the database connection, which names the real fault.
    const bool heldByOther = m_lock->error() == QLockFile::LockFailedError;
    m_lock.reset();
    return !heldByOther;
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
