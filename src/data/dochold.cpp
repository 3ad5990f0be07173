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

DocumentFate documentFate(Connection &c, const QString &headerTable, const QString &docNo, qint64 version) {
    checkTable(headerTable);
    QSqlQuery q = c.exec(QStringLiteral("select pass, cancel, coalesce(%1, 0) from %2 where intno = :k")
                             .arg(kVersionColumn, headerTable),
                         {{QStringLiteral("k"), docNo}});
    if (!q.next())
        return DocumentFate::Gone;
    const bool pass = q.value(0).toBool(), cancel = q.value(1).toBool();
    const qint64 v = q.value(2).toLongLong();
    if (pass)
        return cancel ? DocumentFate::Reversed : DocumentFate::Posted;
    return v == version ? DocumentFate::AsRead : DocumentFate::Changed;
}

DocumentFate holdDocument(Connection &c, const QString &headerTable, const QString &docNo, qint64 version) {
    checkTable(headerTable);
    // the check and the hold are one statement: no other PC comes between them
    const int held = c.exec(QStringLiteral("update %2 set %1 = coalesce(%1, 0) + 1 where intno = :k and "
                                           "coalesce(%1, 0) = :v and (pass is null or pass = :f)")
                                .arg(kVersionColumn, headerTable),
                            {{QStringLiteral("k"), docNo}, {QStringLiteral("v"), version}, {QStringLiteral("f"), false}})
                         .numRowsAffected();
    if (held == 1)
        return DocumentFate::AsRead;
    const DocumentFate f = documentFate(c, headerTable, docNo, version);
    // a row at the version read and unposted was held above: what is left is another PC's doing
    return f == DocumentFate::AsRead ? DocumentFate::Changed : f;
}

qint64 documentVersion(Connection &c, const QString &headerTable, const QString &docNo) {
    checkTable(headerTable);
    const QVariant v = c.scalar(
        QStringLiteral("select coalesce(%1, 0) from %2 where intno = :k").arg(kVersionColumn, headerTable),
        {{QStringLiteral("k"), docNo}});
    return v.isValid() ? v.toLongLong() : -1;
}

} // namespace mx
