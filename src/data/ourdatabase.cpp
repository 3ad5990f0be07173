#include "ourdatabase.h"

#include "connection.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QUuid>

namespace mx {

namespace {

QString notOursText(const QString &where) {
    return QStringLiteral("%1 中已有别的程序的数据表,不是本系统的数据库。程序没有改动它,也没有启动;"
                          "请把它移到别处(或在 works/connection.ini 中指定本系统的数据库)后再启动。")
        .arg(where);
}

} // namespace

const QStringList &signatureTables() {
    static const QStringList t{QStringLiteral("config"), QStringLiteral("opcrl"), QStringLiteral("nextno")};
    return t;
}

bool isOurTableSet(const QStringList &tables) {
    for (const QString &t : signatureTables())
        if (!tables.contains(t, Qt::CaseInsensitive))
            return false;
    return true;
}

namespace {

// What a look at a database file found: its tables and its layout's version (0 without one).
struct FileLook {
    bool read = false;
    bool notADatabase = false;
    QStringList tables;
    int version = 0;
};

// Reads the file's table names read-only. immutable: the file is taken as it stands, without the
// journal an unfinished write left beside it (which a plain reader would have to roll back into
// the file first) and without taking a lock.
FileLook lookAt(const QString &path, bool immutable) {
    FileLook out;
    const QString name = QStringLiteral("mxlook_") + QUuid::createUuid().toString(QUuid::Id128);
    {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        if (immutable) {
            d.setDatabaseName(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded) +
                              QStringLiteral("?immutable=1"));
            d.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI"));
        } else {
            d.setDatabaseName(path);
            d.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=10000"));
        }
        if (d.open()) {
            QSqlQuery q(d);
            if (q.exec(QStringLiteral("select name from sqlite_master where type = 'table'"))) {
                out.read = true;
                while (q.next())
                    out.tables << q.value(0).toString();
                if (out.tables.contains(QStringLiteral("schemainfo"), Qt::CaseInsensitive) &&
                    q.exec(QStringLiteral("select max(version) from schemainfo")) && q.next())
                    out.version = q.value(0).toInt();
            } else if ((q.lastError().nativeErrorCode().toInt() & 0xff) == 26) {
                out.notADatabase = true; // SQLITE_NOTADB
            }
            q.finish();
        }
        d.close();
    }
    QSqlDatabase::removeDatabase(name);
    return out;
}

// The file as a reader finds it; where a reader could not look without rolling back a write
// another program left unfinished, as the file itself stands.
FileLook lookAt(const QString &path) {
    FileLook look = lookAt(path, false);
    if (!look.read && !look.notADatabase)
        look = lookAt(path, true);
    return look;
}

} // namespace

QString foreignDatabaseFile(const QString &path) {
    const QFileInfo fi(path);
    if (!fi.isFile() || fi.size() == 0)
        return {};
    const FileLook look = lookAt(path);
    if (look.notADatabase)
        return QStringLiteral("文件 %1 不是数据库文件。程序没有改动它,也没有启动;请把它移到别处后再启动。")
            .arg(QDir::toNativeSeparators(path));
    if (!look.tables.isEmpty() && !isOurTableSet(look.tables))
        return notOursText(QStringLiteral("数据库文件 ") + QDir::toNativeSeparators(path));
    return {};
}

int databaseFileVersion(const QString &path) {
    const QFileInfo fi(path);
    if (!fi.isFile() || fi.size() == 0)
        return 0;
    const FileLook look = lookAt(path);
    if (look.version > 0 || !isOurTableSet(look.tables))
        return look.version;
    return 1; // ours, from before the layout kept its version
}

QString foreignDatabase(const Connection &c) {
    QSqlQuery q = c.exec(c.isPostgres() ? QStringLiteral("select tablename from pg_catalog.pg_tables where schemaname = "
                                                         "current_schema()")
                                        : QStringLiteral("select name from sqlite_master where type = 'table'"));
    QStringList tables;
    while (q.next())
        tables << q.value(0).toString();
    if (tables.isEmpty() || isOurTableSet(tables))
        return {};
    const DbSettings &s = c.settings();
    return notOursText(s.isPostgres() ? QStringLiteral("数据库服务器 %1:%2 上的数据库 %3").arg(s.host).arg(s.port).arg(s.database)
                                      : QStringLiteral("数据库文件 ") + QDir::toNativeSeparators(s.path));
}

} // namespace mx
