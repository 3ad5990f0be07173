#include "dochold.h"

#include "connection.h"
#include "dberror.h"
#include "schema.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QSqlQuery>
#include <QSqlRecord>

namespace mx {

HoldScope::HoldScope(Connection &c, WriteHold *hold) : m_c(c), m_before(c.hold()), m_set(hold != nullptr) {
    if (m_set)
        m_c.setHold(hold);
}

HoldScope::~HoldScope() {
    if (m_set)
        m_c.setHold(m_before);
}

HoldLifted::HoldLifted(Connection &c) : m_c(c), m_before(c.hold()) {
    m_c.setHold(nullptr);
}

HoldLifted::~HoldLifted() {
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

// Each value with its kind, so that a null, an empty text and a zero differ; doubles to the last bit.
static void addValue(QCryptographicHash &h, const QVariant &v) {
    if (v.isNull()) {
        h.addData(QByteArrayView("\x01N", 2));
        return;
    }
    QByteArray b;
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        b = QByteArray::number(v.toDouble(), 'g', 17);
        break;
    case QMetaType::QDateTime:
        b = v.toDateTime().toString(Qt::ISODateWithMs).toUtf8();
        break;
    case QMetaType::QByteArray:
        b = v.toByteArray();
        break;
    default:
        b = v.toString().toUtf8();
    }
    h.addData(QByteArray::number(b.size()) + ':');
    h.addData(b);
}

static void addRows(QCryptographicHash &h, QSqlQuery &q, int skip) {
    const int n = q.record().count();
    while (q.next()) {
        h.addData(QByteArrayView("\x02R", 2));
        for (int i = 0; i < n; ++i)
            if (i != skip)
                addValue(h, q.value(i));
    }
    q.finish();
}

// The lines of every document kind sit in the table named after its header's ("bjlist" → "bjdetail").
static QString lineTableOf(const QString &headerTable) {
    if (!headerTable.endsWith(QLatin1String("list")))
        return {};
    const QString lines = headerTable.chopped(4) + QStringLiteral("detail");
    return findTable(lines) ? lines : QString();
}

QByteArray documentDigest(Connection &c, const QString &headerTable, const QString &docNo) {
    checkTable(headerTable);
    QCryptographicHash h(QCryptographicHash::Sha1);
    const QVariantMap key{{QStringLiteral("k"), docNo}};
    QSqlQuery header = c.exec(QStringLiteral("select * from %1 where intno = :k").arg(headerTable), key);
    addRows(h, header, header.record().indexOf(kVersionColumn));
    if (const QString lines = lineTableOf(headerTable); !lines.isEmpty()) {
        QSqlQuery q =
            c.exec(QStringLiteral("select * from %1 where mainintno = :k order by intno").arg(lines), key);
        addRows(h, q, -1);
    }
    return h.result();
}

} // namespace mx
