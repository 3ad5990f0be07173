#include "dochold.h"

#include "connection.h"
#include "dberror.h"

#include <QSqlQuery>

namespace mx {

HoldScope::HoldScope(Connection &c, WriteHold *hold) : m_c(c), m_before(c.hold()), m_set(hold != nullptr) {
    if (m_set)
        m_c.setHold(hold);
}

HoldScope::~HoldScope() {
    if (m_set)
        m_c.setHold(m_before);
}

static void checkTable(const QString &table) {
    if (!isPlainIdentifier(table))
        throw DatabaseError(QStringLiteral("no document table '%1'").arg(table));
}

// What the header says now, read under the row lock on the server when `lock`.
static DocumentFate readFate(Connection &c, const QString &headerTable, const QString &docNo, qint64 version,
                             bool lock) {
    checkTable(headerTable);
    // SQLite's transaction holds the file's write lock from its start already
    const QString forUpdate = lock && c.isPostgres() ? QStringLiteral(" for update") : QString();
    QSqlQuery q = c.exec(QStringLiteral("select pass, cancel, coalesce(%1, 0) from %2 where intno = :k%3")
                             .arg(kVersionColumn, headerTable, forUpdate),
                         {{QStringLiteral("k"), docNo}});
    if (!q.next())
        return DocumentFate::Gone;
    const bool pass = q.value(0).toBool(), cancel = q.value(1).toBool();
    const qint64 v = q.value(2).toLongLong();
    q.finish();
    if (pass)
        return cancel ? DocumentFate::Reversed : DocumentFate::Posted;
    return v == version ? DocumentFate::AsRead : DocumentFate::Changed;
}

DocumentFate documentFate(Connection &c, const QString &headerTable, const QString &docNo, qint64 version) {
    return readFate(c, headerTable, docNo, version, false);
}

DocumentFate holdDocument(Connection &c, const QString &headerTable, const QString &docNo, qint64 version) {
    return readFate(c, headerTable, docNo, version, true);
}

void moveDocumentOn(Connection &c, const QString &headerTable, const QString &docNo) {
    checkTable(headerTable);
    c.exec(QStringLiteral("update %2 set %1 = coalesce(%1, 0) + 1 where intno = :k").arg(kVersionColumn, headerTable),
           {{QStringLiteral("k"), docNo}});
}

qint64 documentVersion(Connection &c, const QString &headerTable, const QString &docNo) {
    checkTable(headerTable);
    const QVariant v = c.scalar(
        QStringLiteral("select coalesce(%1, 0) from %2 where intno = :k").arg(kVersionColumn, headerTable),
        {{QStringLiteral("k"), docNo}});
    return v.isValid() ? v.toLongLong() : -1;
}

} // namespace mx
