#include "codelock.h"

#include "connection.h"
#include "errors.h"

namespace mx {

void holdCodes(Connection &c, const QString &table, const QString &key) {
    // outside a transaction the server's lock would end with the statement
    if (!c.inTransaction())
        throw DatabaseError(QStringLiteral("holdCodes outside a transaction"));
    if (!c.isPostgres())
        return;
    // two keys of their own space: no other lock of the program takes a pair
    // an empty key goes to the server as null, which would take no lock
    c.exec(QStringLiteral("select pg_advisory_xact_lock(hashtext(:t), hashtext(coalesce(:k, '')))"),
           {{QStringLiteral("t"), table.toLower()}, {QStringLiteral("k"), key}});
}

bool codeTaken(Connection &c, const QString &table, const QString &column, const QVariant &value,
               const QString &exceptKey, const QString &keyColumn) {
    if (!isPlainIdentifier(table) || !isPlainIdentifier(column) || !isPlainIdentifier(keyColumn))
        throw DatabaseError(QStringLiteral("invalid identifier"));
    QVariantMap p{{QStringLiteral("v"), value}};
    QString sql = QStringLiteral("select 1 from %1 where %2 = :v").arg(table, column);
    if (!exceptKey.isEmpty()) {
        sql += QStringLiteral(" and %1 <> :k").arg(keyColumn);
        p.insert(QStringLiteral("k"), exceptKey);
    }
    return c.scalar(sql + QStringLiteral(" limit 1"), p).isValid();
}

} // namespace mx
