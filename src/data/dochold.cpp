#include "dochold.h"

#include "connection.h"
#include "dberror.h"
#include "schema.h"

#include <QCryptographicHash>
#include <QMultiHash>
#include <QMutex>
#include <QDateTime>
#include <QSqlDatabase>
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

namespace {

// SQLite's source of versions: one counter row of nextno for every header table.
const QString kVersionCounter = QStringLiteral("rowver");

// The server's source of a header table's versions: a sequence owned by its version column, as a
// counter column's is, so that the server's backup of the table carries it along.
QString versionSequence(const QString &headerTable) {
    return headerTable.toLower() + QStringLiteral("_rowver_seq");
}

// The highest version any header stores (0 when none).
QString highestVersionSql() {
    QStringList each;
    for (const QString &t : documentHeaderTables())
        each << QStringLiteral("select max(%1) as v from %2").arg(kVersionColumn, t);
    return QStringLiteral("select coalesce(max(v), 0) from (%1) versions").arg(each.join(QStringLiteral(" union all ")));
}

// SQLite: the counter moved on by one, made past every stored version where it is missing.
QStringList counterMovesSql() {
    return {QStringLiteral("insert into nextno (tablename, intno) select '%1', cast((%2) as text) "
                           "where not exists (select 1 from nextno where tablename = '%1')")
                .arg(kVersionCounter, highestVersionSql()),
            QStringLiteral("update nextno set intno = cast(cast(intno as integer) + 1 as text) where tablename = '%1'")
                .arg(kVersionCounter)};
}

} // namespace

QStringList documentHeaderTables() {
    static const QStringList tables = [] {
        QStringList out;
        for (const TableDef &t : schemaTables())
            for (const ColumnDef &col : t.columns)
                if (kVersionColumn.compare(QLatin1String(col.name), Qt::CaseInsensitive) == 0)
                    out << QString::fromLatin1(t.name);
        return out;
    }();
    return tables;
}

qint64 drawDocumentVersion(Connection &c, const QString &headerTable) {
    checkTable(headerTable);
    if (c.isPostgres())
        return c.scalar(QStringLiteral("select nextval('%1')").arg(versionSequence(headerTable))).toLongLong();
    // the transaction holds the file's write lock from its start: no other PC draws in between
    for (const QString &sql : counterMovesSql())
        c.exec(sql);
    return c.scalar(QStringLiteral("select cast(intno as integer) from nextno where tablename = '%1'").arg(kVersionCounter))
        .toLongLong();
}

void createDocumentVersions(Connection &c) {
    const QStringList headers = documentHeaderTables();
    if (c.isPostgres()) {
        for (const QString &t : headers) {
            // one made by an earlier start runs on as it stands: set back, it could hand out a
            // version an editor holds
            const QString seq = versionSequence(t);
            if (c.scalar(QStringLiteral("select to_regclass(:s)"), {{QStringLiteral("s"), seq}}).isNull())
                c.exec(QStringLiteral("create sequence %1 owned by %2.%3").arg(seq, t, kVersionColumn));
            // a header stored by any statement that does not name its version draws one
            c.exec(QStringLiteral("alter table %1 alter column %2 set default nextval('%3')")
                       .arg(t, kVersionColumn, seq));
        }
        passStoredVersions(c);
        return;
    }
    passStoredVersions(c);
    // SQLite has no default that draws: every header stored draws its version as it is stored
    for (const QString &t : headers)
        c.exec(QStringLiteral("create trigger if not exists %1_rowver after insert on %1 for each row begin %2; %3; "
                              "update %1 set %4 = (select cast(intno as integer) from nextno where tablename = '%5') "
                              "where rowid = new.rowid; end")
                   .arg(t, counterMovesSql().at(0), counterMovesSql().at(1), kVersionColumn, kVersionCounter));
}

void passStoredVersions(Connection &c) {
    if (c.isPostgres()) {
        for (const QString &t : documentHeaderTables()) {
            const QString seq = versionSequence(t);
            QSqlQuery q = c.exec(QStringLiteral("select s.last_value, s.is_called, (select coalesce(max(%1), 0) from %2) "
                                                "from %3 s")
                                     .arg(kVersionColumn, t, seq));
            if (!q.next())
                continue;
            const qint64 next = q.value(0).toLongLong() + (q.value(1).toBool() ? 1 : 0);
            const qint64 highest = q.value(2).toLongLong();
            q.finish();
            if (next <= highest)
                c.exec(QStringLiteral("select setval('%1', %2, false)").arg(seq).arg(highest + 1));
        }
        return;
    }
    const qint64 highest = c.scalar(highestVersionSql()).toLongLong();
    c.exec(counterMovesSql().first());
    c.exec(QStringLiteral("update nextno set intno = cast(:v as text) where tablename = '%1' and "
                          "cast(intno as integer) < :v")
               .arg(kVersionCounter),
           {{QStringLiteral("v"), highest}});
}

namespace {

// The documents this program's editors hold open, by table and number: the connection of each hold.
struct OpenNotes {
    QMutex mutex;
    QMultiHash<QString, QString> connections;
};
OpenNotes &openNotes() {
    static OpenNotes notes;
    return notes;
}
QString openNoteKey(const QString &headerTable, const QString &docNo) {
    return headerTable.toLower() + QChar(0x1f) + docNo;
}
// The server's lock of an open document: its pair of keys, apart from those of the typed codes'.
const QString kOpenLockKeys = QStringLiteral("hashtext('open ' || :t), hashtext(:d)");

} // namespace

OpenDocument::~OpenDocument() {
    release();
}

void OpenDocument::hold(Connection &c, const QString &headerTable, const QString &docNo) {
    if (!m_docNo.isEmpty() && m_connection == c.name() && m_table == headerTable && m_docNo == docNo)
        return;
    release();
    if (docNo.isEmpty())
        return;
    m_connection = c.name();
    m_server = c.isPostgres();
    m_table = headerTable;
    m_docNo = docNo;
    {
        QMutexLocker lock(&openNotes().mutex);
        openNotes().connections.insert(openNoteKey(headerTable, docNo), m_connection);
    }
    if (!m_server)
        return;
    try {
        c.exec(QStringLiteral("select pg_advisory_lock_shared(%1)").arg(kOpenLockKeys),
               {{QStringLiteral("t"), headerTable.toLower()}, {QStringLiteral("d"), docNo}});
    } catch (...) {
        // a server gone away: this program's note stands, and the editor's next read holds it again
    }
}

void OpenDocument::release() {
    if (m_docNo.isEmpty())
        return;
    {
        QMutexLocker lock(&openNotes().mutex);
        openNotes().connections.remove(openNoteKey(m_table, m_docNo), m_connection);
    }
    if (m_server && QSqlDatabase::contains(m_connection)) {
        // a session the server ended holds nothing any more; a failure here is of no account
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        if (db.isOpen()) {
            QSqlQuery q(db);
            if (q.prepare(QStringLiteral("select pg_advisory_unlock_shared(hashtext('open ' || ?), hashtext(?))"))) {
                q.addBindValue(m_table.toLower());
                q.addBindValue(m_docNo);
                q.exec();
            }
        }
    }
    m_table.clear();
    m_docNo.clear();
}

bool documentHeldOpen(Connection &c, const QString &headerTable, const QString &docNo) {
    {
        QMutexLocker lock(&openNotes().mutex);
        const QStringList holders = openNotes().connections.values(openNoteKey(headerTable, docNo));
        // on the server another connection is another PC, which its lock tells
        if (c.isPostgres() ? holders.contains(c.name()) : !holders.isEmpty())
            return true;
    }
    if (!c.isPostgres())
        return false;
    return !c.scalar(QStringLiteral("select pg_try_advisory_xact_lock(%1)").arg(kOpenLockKeys),
                     {{QStringLiteral("t"), headerTable.toLower()}, {QStringLiteral("d"), docNo}})
                .toBool();
}

qint64 moveDocumentOn(Connection &c, const QString &headerTable, const QString &docNo) {
    checkTable(headerTable);
    const qint64 version = drawDocumentVersion(c, headerTable);
    c.exec(QStringLiteral("update %2 set %1 = :v where intno = :k").arg(kVersionColumn, headerTable),
           {{QStringLiteral("v"), version}, {QStringLiteral("k"), docNo}});
    return version;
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
