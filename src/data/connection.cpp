#include "connection.h"

#include "errors.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <QSqlError>
#include <QSqlRecord>

namespace mx {

QString programFolder() {
    const QByteArray env = qgetenv("MARVIX_HOME");
    QString dir = env.isEmpty() ? QCoreApplication::applicationDirPath() : QString::fromLocal8Bit(env);
    return QDir(dir).absolutePath();
}

QString worksFolder() { return programFolder() + QStringLiteral("/works"); }

QString defaultDatabasePath() { return worksFolder() + QStringLiteral("/mxdb.db"); }

QString defaultDatabasePassword() { return QStringLiteral("405962"); }

DbSettings loadDbSettings(const QString &folder) {
    DbSettings s;
    s.path = folder + QStringLiteral("/works/mxdb.db");
    s.password = defaultDatabasePassword();
    const QString ini = folder + QStringLiteral("/works/connection.ini");
    if (!QFile::exists(ini))
        return s;
    QSettings set(ini, QSettings::IniFormat);
    set.beginGroup(QStringLiteral("database"));
    s.engine = set.value(QStringLiteral("engine"), s.engine).toString().trimmed().toLower();
    if (s.engine == QLatin1String("postgresql") || s.engine == QLatin1String("psql"))
        s.engine = QStringLiteral("postgres");
    s.host = set.value(QStringLiteral("host"), s.host).toString();
    s.port = set.value(QStringLiteral("port"), s.port).toInt();
    s.database = set.value(QStringLiteral("database"), s.database).toString();
    s.user = set.value(QStringLiteral("user"), s.user).toString();
    s.password = set.value(QStringLiteral("password"), s.password).toString();
    const QString path = set.value(QStringLiteral("path")).toString();
    if (!path.isEmpty())
        s.path = QDir::isAbsolutePath(path) ? path : folder + QLatin1Char('/') + path;
    return s;
}

bool isPlainIdentifier(const QString &s) {
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(s).hasMatch();
}

Connection::Connection(QString name) : m_name(std::move(name)) {}

Connection::~Connection() { close(); }

QSqlDatabase Connection::db() const { return QSqlDatabase::database(m_name, false); }

bool Connection::isOpen() const { return QSqlDatabase::contains(m_name) && db().isOpen(); }

void Connection::open(const DbSettings &settings) {
    close();
    m_settings = settings;
    QSqlDatabase d;
    if (settings.isPostgres()) {
        d = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
        d.setHostName(settings.host);
        d.setPort(settings.port);
        d.setDatabaseName(settings.database);
        d.setUserName(settings.user);
        d.setPassword(settings.password);
    } else {
        QFileInfo fi(settings.path);
        QDir().mkpath(fi.absolutePath());
        const bool isNew = !fi.exists();
        d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        d.setDatabaseName(settings.path);
        d.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
        if (isNew) {
            // SQLite has no file password: keep the file to its owner instead.
            QFile f(settings.path);
            if (f.open(QIODevice::WriteOnly))
                f.close();
            QFile::setPermissions(settings.path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
    }
    if (!d.open()) {
        const QString err = d.lastError().text();
        d = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
        if (settings.isPostgres())
            throw DatabaseError(QStringLiteral("无法连接数据库服务器 %1:%2 (%3)")
                                    .arg(settings.host)
                                    .arg(settings.port)
                                    .arg(settings.database));
        throw DatabaseError(QStringLiteral("无法打开数据库文件 %1: %2").arg(settings.path, err));
    }
    if (!settings.isPostgres()) {
        QSqlQuery q(d);
        q.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        q.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    }
    m_depth = 0;
}

void Connection::close() {
    if (!QSqlDatabase::contains(m_name))
        return;
    {
        QSqlDatabase d = QSqlDatabase::database(m_name, false);
        if (d.isOpen())
            d.close();
    }
    QSqlDatabase::removeDatabase(m_name);
    m_depth = 0;
}

void Connection::reconnect() {
    const DbSettings s = m_settings;
    close();
    open(s);
}

QVariant Connection::toDb(const QVariant &v) const {
    if (isPostgres() || v.isNull())
        return v;
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd 00:00:00"));
    return v;
}

void Connection::bind(QSqlQuery &q, const QString &sql, const QVariantMap &params) const {
    for (auto it = params.cbegin(); it != params.cend(); ++it) {
        const QString ph = QLatin1Char(':') + it.key();
        // bind only placeholders the text holds, whole-word (":p1" must not catch ":p10")
        int at = sql.indexOf(ph);
        while (at >= 0) {
            const int end = at + ph.size();
            if (end >= sql.size() || !(sql[end].isLetterOrNumber() || sql[end] == QLatin1Char('_'))) {
                q.bindValue(ph, toDb(it.value()));
                break;
            }
            at = sql.indexOf(ph, end);
        }
    }
}

QSqlQuery Connection::exec(const QString &sql, const QVariantMap &params) const {
    QSqlQuery q(db());
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw DatabaseError(q.lastError().text() + QStringLiteral("\n") + sql);
    bind(q, sql, params);
    if (!q.exec())
        throw DatabaseError(q.lastError().text() + QStringLiteral("\n") + sql);
    return q;
}

QVariant Connection::scalar(const QString &sql, const QVariantMap &params) const {
    QSqlQuery q = exec(sql, params);
    if (q.next())
        return q.value(0);
    return {};
}

void Connection::begin() {
    if (m_depth++ == 0 && !db().transaction()) {
        m_depth = 0;
        throw DatabaseError(QStringLiteral("无法开始事务: ") + db().lastError().text());
    }
}

void Connection::commit() {
    if (m_depth <= 0)
        return;
    if (--m_depth == 0 && !db().commit()) {
        const QString err = db().lastError().text();
        db().rollback();
        throw DatabaseError(QStringLiteral("无法提交事务: ") + err);
    }
}

void Connection::rollback() {
    if (m_depth <= 0)
        return;
    // An inner failure undoes the whole outer unit of work.
    m_depth = 0;
    db().rollback();
}

void Connection::addTo(const QString &table, const QString &column, double delta, const QString &keyColumn,
                       const QVariant &key) const {
    if (!isPlainIdentifier(table) || !isPlainIdentifier(column) || !isPlainIdentifier(keyColumn))
        throw DatabaseError(QStringLiteral("invalid identifier"));
    exec(QStringLiteral("update %1 set %2 = coalesce(%2,0) + :d where %3 = :k").arg(table, column, keyColumn),
         {{QStringLiteral("d"), delta}, {QStringLiteral("k"), key}});
}

bool Connection::tableExists(const QString &table) const {
    const QStringList tables = db().tables();
    for (const QString &t : tables)
        if (t.compare(table, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QStringList Connection::columns(const QString &table) const {
    QStringList out;
    const QSqlRecord r = db().record(table);
    for (int i = 0; i < r.count(); ++i)
        out << r.fieldName(i);
    if (out.isEmpty() && isPostgres())
        out = QStringList(); // record() lowers nothing on PG when quoted; tables are created unquoted
    return out;
}

} // namespace mx
