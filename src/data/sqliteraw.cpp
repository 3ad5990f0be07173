/*
 * Decides whether the Qt SQLite driver and this program run on one SQLite library, hands out the
 * driver's raw sqlite3 handle only when they do, and binds named parameters onto raw statements.
 * sqliteHandle relies on the per-process answer of sqliteLibraryDifference(db), so the first
 * successful version query settles it for every later connection. bindNamedParams passes each
 * value through the Connection's toDb before choosing the SQLite binding by the converted value's
 * type.
 */
#include "sqliteraw.h"

#include "connection.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>

#include <sqlite3.h>

#include <optional>

namespace mx {

QString sqliteLibraryDifference(const QString &version, const QString &sourceId) {
    // Both the version and the source id must match; an equal version from a different build still
    // gets the refusal.
    if (version == QLatin1String(sqlite3_libversion()) && sourceId == QLatin1String(sqlite3_sourceid()))
        return {};
    // The first argument is the driver's version, or a fixed text when it is empty; the second is
    // this program's own library version.
    return QStringLiteral("数据库驱动使用的 SQLite %1 与本程序的 SQLite %2 不是同一个库,两者同时打开工作数据库会破坏"
                          "它的文件锁,所以没有进行此操作。请让数据库驱动和本程序使用同一个 SQLite 库后再试。")
        .arg(version.isEmpty() ? QStringLiteral("(未知版本)") : version, QLatin1String(sqlite3_libversion()));
}

QString sqliteLibraryDifference(const QSqlDatabase &db) {
    // one driver library per process: asked once it answers
    static std::optional<QString> difference;
    if (difference)
        return *difference;
    QSqlQuery q(db);
    // A failed query or an empty result compares empty strings, which never match, so a refusal
    // comes back; it is not kept, and the next call asks again.
    if (!q.exec(QStringLiteral("select sqlite_version(), sqlite_source_id()")) || !q.next())
        return sqliteLibraryDifference(QString(), QString());
    difference = sqliteLibraryDifference(q.value(0).toString(), q.value(1).toString());
    return *difference;
}

sqlite3 *sqliteHandle(const QSqlDatabase &db) {
    if (!db.isValid() || !db.driver())
        return nullptr;
    const QVariant v = db.driver()->handle();
    // The Qt SQLite driver reports its handle under the type name "sqlite3*"; any other driver
    // gives another name and so null.
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    // The variant holds the sqlite3 pointer itself; it is given out only when the libraries agree,
    // so the caller otherwise falls back to Qt.
    return sqliteLibraryDifference(db).isEmpty() ? *static_cast<sqlite3 *const *>(v.constData()) : nullptr;
}

int bindNamedParams(sqlite3_stmt *st, const QVariantMap &params, const Connection &c) {
    // SQLite numbers parameters from 1 up to this count.
    const int np = sqlite3_bind_parameter_count(st);
    for (int p = 1; p <= np; ++p) {
        const char *pn = sqlite3_bind_parameter_name(st, p);
        // The name comes back with its prefix, so ":p1" is looked up as "p1"; a nameless "?"
        // parameter has no name and is bound null.
        const auto it = pn && *pn ? params.constFind(QString::fromUtf8(pn + 1)) : params.cend();
        const QVariant v = it == params.cend() ? QVariant() : c.toDb(*it);
        int rc;
        if (v.isNull()) {
            rc = sqlite3_bind_null(st, p);
        } else {
            // Booleans become 0/1, every integer width a 64-bit integer, float and double a
            // double, byte arrays a blob, and anything else the UTF-8 of its toString.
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
                // SQLITE_TRANSIENT makes SQLite copy the bytes, needed because b dies at the end
                // of this case.
                rc = sqlite3_bind_blob(st, p, b.constData(), int(b.size()), SQLITE_TRANSIENT);
                break;
            }
            default: {
                const QByteArray s = v.toString().toUtf8();
                rc = sqlite3_bind_text(st, p, s.constData(), int(s.size()), SQLITE_TRANSIENT);
            }
            }
        }
        // Binding stops at the first failing parameter and the later ones stay unbound.
        if (rc != SQLITE_OK)
            return rc;
    }
    return 0;
}

} // namespace mx
