#include "sqliteraw.h"

#include "connection.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>

#include <sqlite3.h>

namespace mx {

sqlite3 *sqliteHandle(const QSqlDatabase &db) {
    if (!db.isValid() || !db.driver())
        return nullptr;
    const QVariant v = db.driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    static const bool sameEngine = [&db] {
        QSqlQuery q(db);
        return q.exec(QStringLiteral("select sqlite_version(), sqlite_source_id()")) && q.next() &&
               q.value(0).toString() == QLatin1String(sqlite3_libversion()) &&
               q.value(1).toString() == QLatin1String(sqlite3_sourceid());
    }();
    return sameEngine ? *static_cast<sqlite3 *const *>(v.constData()) : nullptr;
}

int bindNamedParams(sqlite3_stmt *st, const QVariantMap &params, const Connection &c) {
    const int np = sqlite3_bind_parameter_count(st);
    for (int p = 1; p <= np; ++p) {
        const char *pn = sqlite3_bind_parameter_name(st, p);
        const auto it = pn && *pn ? params.constFind(QString::fromUtf8(pn + 1)) : params.cend();
        const QVariant v = it == params.cend() ? QVariant() : c.toDb(*it);
        int rc;
        if (v.isNull()) {
            rc = sqlite3_bind_null(st, p);
        } else {
            switch (v.typeId()) {
            case QMetaType::Bool:
                rc = sqlite3_bind_int(st, p, v.toBool() ? 1 : 0);
                break;
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
            case QMetaType::Short:
            case QMetaType::UShort:
            case QMetaType::Long:
            case QMetaType::ULong:
                rc = sqlite3_bind_int64(st, p, v.toLongLong());
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                rc = sqlite3_bind_double(st, p, v.toDouble());
                break;
            case QMetaType::QByteArray: {
                const QByteArray b = v.toByteArray();
                rc = sqlite3_bind_blob(st, p, b.constData(), int(b.size()), SQLITE_TRANSIENT);
                break;
            }
            default: {
                const QByteArray s = v.toString().toUtf8();
                rc = sqlite3_bind_text(st, p, s.constData(), int(s.size()), SQLITE_TRANSIENT);
            }
            }
        }
        if (rc != SQLITE_OK)
            return rc;
    }
    return 0;
}

} // namespace mx
