#include "ourdatabase.h"

#include "connection.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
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

QString foreignDatabaseFile(const QString &path) {
    const QFileInfo fi(path);
    if (!fi.isFile() || fi.size() == 0)
        return {};
    const QString name = QStringLiteral("mxlook_") + QUuid::createUuid().toString(QUuid::Id128);
    QString why;
    {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        d.setDatabaseName(path);
        d.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=10000"));
        if (d.open()) {
            QSqlQuery q(d);
            if (q.exec(QStringLiteral("select name from sqlite_master where type = 'table'"))) {
                QStringList tables;
                while (q.next())
                    tables << q.value(0).toString();
                if (!tables.isEmpty() && !isOurTableSet(tables))
                    why = notOursText(QStringLiteral("数据库文件 ") + QDir::toNativeSeparators(path));
            } else if ((q.lastError().nativeErrorCode().toInt() & 0xff) == 26) {
                // SQLITE_NOTADB: some other kind of file under the database's name
                why = QStringLiteral("文件 %1 不是数据库文件。程序没有改动它,也没有启动;请把它移到别处后再启动。")
                          .arg(QDir::toNativeSeparators(path));
            }
            q.finish();
        }
        d.close();
    }
    QSqlDatabase::removeDatabase(name);
    return why;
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
