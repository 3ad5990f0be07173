/*
 * Decides whether a database belongs to this program: an SQLite file, or the server or file behind
 * an open connection. It also reads the layout version a file records and tells whether a file or
 * a server dump already holds office data. File checks go through lookAt, which lists table names
 * on a throwaway read-only Qt connection. If that fails for any reason other than the file not
 * being a database, lookAt looks again with immutable=1, so a leftover journal is neither needed
 * nor rolled back. A table set counts as ours when it holds every signature table;
 * databaseFileHoldsOffice uses SQLite directly and answers true whenever it cannot tell.
 */
#include "ourdatabase.h"

#include "connection.h"
#include "pgtools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QUuid>

#include <sqlite3.h>

namespace mx {

namespace {

QString notOursText(const QString &where) {
    // The refusal message, with where naming either a file or a server database.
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
    // The match ignores case and allows any extra tables; a list lacking even one signature table
    // is not ours.
    for (const QString &t : signatureTables())
        if (!tables.contains(t, Qt::CaseInsensitive))
            return false;
    return true;
}

namespace {

// What a look at a database file found: its tables and its layout's version (0 without one).
struct FileLook {
    // read is true only when the table list was queried; notADatabase only when SQLite said the
    // file is no database.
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
    // A fresh connection name per look, so repeated looks never collide in Qt's registry of named
    // connections.
    const QString name = QStringLiteral("mxlook_") + QUuid::createUuid().toString(QUuid::Id128);
    {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        if (immutable) {
            // immutable is only honoured in URI form, hence the absolute path as an encoded file
            // URL plus the URI open flag.
            d.setDatabaseName(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded) +
                              QStringLiteral("?immutable=1"));
            d.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI"));
        } else {
            d.setDatabaseName(path);
            // A plain read waits up to 10 seconds for another writer's lock.
            d.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=10000"));
        }
        if (d.open()) {
            QSqlQuery q(d);
            if (q.exec(QStringLiteral("select name from sqlite_master where type = 'table'"))) {
                out.read = true;
                while (q.next())
                    out.tables << q.value(0).toString();
                // Only layouts that keep their version have schemainfo; a NULL max reads as 0.
                if (out.tables.contains(QStringLiteral("schemainfo"), Qt::CaseInsensitive) &&
                    q.exec(QStringLiteral("select max(version) from schemainfo")) && q.next())
                    out.version = q.value(0).toInt();
            } else if ((q.lastError().nativeErrorCode().toInt() & 0xff) == 26) {
                out.notADatabase = true; // SQLITE_NOTADB
            }
            q.finish();
        }
        // The query is finished and the database closed inside the block, so no handle is alive
        // when the connection is removed below.
        d.close();
    }
    QSqlDatabase::removeDatabase(name);
    return out;
}

// The file as a reader finds it; where a reader could not look without rolling back a write
// another program left unfinished, as the file itself stands.
FileLook lookAt(const QString &path) {
    FileLook look = lookAt(path, false);
    // A second look only when the first neither read the tables nor found a non-database, e.g.
    // when a read-only connection met a hot journal it could not roll back.
    if (!look.read && !look.notADatabase)
        look = lookAt(path, true);
    return look;
}

} // namespace

QString foreignDatabaseFile(const QString &path) {
    const QFileInfo fi(path);
    // A missing or empty file holds nothing to protect, so it may be opened.
    if (!fi.isFile() || fi.size() == 0)
        return {};
    const FileLook look = lookAt(path);
    if (look.notADatabase)
        return QStringLiteral("文件 %1 不是数据库文件。程序没有改动它,也没有启动;请把它移到别处后再启动。")
            .arg(QDir::toNativeSeparators(path));
    // A file with no tables, including one that could not be read at all, is not refused here.
    if (!look.tables.isEmpty() && !isOurTableSet(look.tables))
        return notOursText(QStringLiteral("数据库文件 ") + QDir::toNativeSeparators(path));
    return {};
}

int databaseFileVersion(const QString &path) {
    const QFileInfo fi(path);
    if (!fi.isFile() || fi.size() == 0)
        return 0;
    const FileLook look = lookAt(path);
    // A version recorded in the file is returned as it is, and so is whatever was found in a file
    // without our tables.
    if (look.version > 0 || !isOurTableSet(look.tables))
        return look.version;
    return 1; // ours, from before the layout kept its version
}

QString foreignDatabase(const Connection &c) {
    // On the server only the tables of the current schema count.
    QSqlQuery q = c.exec(c.isPostgres() ? QStringLiteral("select tablename from pg_catalog.pg_tables where schemaname = "
                                                         "current_schema()")
                                        : QStringLiteral("select name from sqlite_master where type = 'table'"));
    QStringList tables;
    while (q.next())
        tables << q.value(0).toString();
    // An empty database may become ours.
    if (tables.isEmpty() || isOurTableSet(tables))
        return {};
    const DbSettings &s = c.settings();
    return notOursText(s.isPostgres() ? QStringLiteral("数据库服务器 %1:%2 上的数据库 %3").arg(s.host).arg(s.port).arg(s.database)
                                      : QStringLiteral("数据库文件 ") + QDir::toNativeSeparators(s.path));
}

const QStringList &officeTables() {
    static const QStringList t{
        QStringLiteral("product"),    QStringLiteral("provider"), QStringLiteral("customer"),
        QStringLiteral("cproduct"),   QStringLiteral("employee"), QStringLiteral("freight"),
        QStringLiteral("relationjs"), QStringLiteral("bjlist"),   QStringLiteral("planlist"),
        QStringLiteral("outwlist"),   QStringLiteral("inlist"),   QStringLiteral("inbacklist"),
        QStringLiteral("dhlist"),     QStringLiteral("outlist"),  QStringLiteral("outbacklist"),
        QStringLiteral("getlist"),    QStringLiteral("putlist"),  QStringLiteral("tranlist")};
    return t;
}

bool databaseFileHoldsOffice(const QString &path) {
    if (!QFileInfo(path).isFile())
        return false;
    sqlite3 *db = nullptr;
    const QByteArray file = QFile::encodeName(path);
    // read-write without create, as the program opens it: a database in WAL mode needs its index
    int rc = sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_close_v2(db);
        db = nullptr;
        rc = sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    }
    if (rc != SQLITE_OK) {
        // A file that cannot be opened at all counts as holding an office.
        sqlite3_close_v2(db);
        return true;
    }
    sqlite3_busy_timeout(db, 10000);
    bool holds = false;
    for (const QString &t : officeTables()) {
        // Table names come only from the fixed list above; exists() yields 1 as soon as one row is
        // there.
        const QByteArray sql = "select exists(select 1 from " + t.toLatin1() + ")";
        sqlite3_stmt *st = nullptr;
        rc = sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
        if (rc != SQLITE_OK) {
            // an older layout without the table holds none of its rows
            const bool missing =
                QString::fromUtf8(sqlite3_errmsg(db)).contains(QLatin1String("no such table"));
            sqlite3_finalize(st);
            if (missing)
                continue;
            // Any other failure to prepare counts as holding an office.
            holds = true;
            break;
        }
        rc = sqlite3_step(st);
        // A step that yields no row counts as holding one too, the same as a row giving 1.
        holds = rc != SQLITE_ROW || sqlite3_column_int(st, 0) != 0;
        sqlite3_finalize(st);
        if (holds)
            break;
    }
    sqlite3_close_v2(db);
    return holds;
}

bool dumpHoldsOffice(const QString &file) {
    return pgArchiveHoldsRows(file, officeTables());
}

} // namespace mx
