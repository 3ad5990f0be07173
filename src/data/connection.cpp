#include "connection.h"
#include "writeguard.h"
#include "appname.h"
#include "dochold.h"

#include "checkpoint.h"
#include "dberror.h"
#include "errors.h"
#include "format.h"
#include "textcheck.h"
#include "textwidth.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlRecord>
#include <QSysInfo>
#include <QThread>

#include <atomic>
#include <map>
#include <mutex>
#include <thread>

namespace mx {

// With TZ unset, the C library looks at the zone file again (a stat at the least) for every
// local-time conversion, and reading 100,000 rows converts several dates per row. Naming the same
// file once makes it read once; the zone stays the system's.
static void pinLocalTimeZone() {
#ifdef Q_OS_LINUX
    static std::once_flag once;
    std::call_once(once, [] {
        if (!qEnvironmentVariableIsSet("TZ"))
            qputenv("TZ", ":/etc/localtime");
    });
#endif
}

QString programFolder() {
    const QByteArray env = qgetenv("MARVIX_HOME");
    QString dir = env.isEmpty() ? QCoreApplication::applicationDirPath() : QString::fromLocal8Bit(env);
    return QDir(dir).absolutePath();
}

QString ownPictureFolderOption() { return QStringLiteral("hostpicture/"); }

QString folderInUse(const QString &stored) {
    const QString f = stored.trimmed();
    if (f.isEmpty() || !QDir::isRelativePath(f))
        return f;
    return QDir(programFolder()).filePath(f);
}

QString worksFolder() { return programFolder() + QStringLiteral("/works"); }

QString defaultDatabasePath() { return worksFolder() + QStringLiteral("/mxdb.db"); }

QString defaultDatabasePassword() { return QStringLiteral("405962"); }

namespace {

const QStringList &knownKeys() {
    static const QStringList k{QStringLiteral("engine"),   QStringLiteral("host"),     QStringLiteral("port"),
                               QStringLiteral("database"), QStringLiteral("user"),     QStringLiteral("password")};
    return k;
}

[[noreturn]] void refuseSettings(const QString &ini, int line, const QString &what) {
    throw DatabaseError(QStringLiteral("连接设置文件 %1 第 %2 行:%3程序没有打开数据库,请改正该文件后再启动。")
                            .arg(QDir::toNativeSeparators(ini))
                            .arg(line)
                            .arg(what));
}

} // namespace

// The file is read line by line rather than by a settings reader: a password is taken exactly as
// written to the end of its line, with its commas, semicolons, quotes and backslashes, and a key
// or section that is not ours is refused instead of being passed over; so are a key given twice
// and a file without any key. Without password= the built-in database password applies.
DbSettings loadDbSettings(const QString &folder) {
    DbSettings s;
    s.path = folder + QStringLiteral("/works/mxdb.db");
    s.password = defaultDatabasePassword();
    const QString ini = folder + QStringLiteral("/works/connection.ini");
    if (!QFile::exists(ini))
        return s;
    QFile f(ini);
    if (!f.open(QIODevice::ReadOnly))
        throw DatabaseError(QStringLiteral("无法读取连接设置文件 %1:%2。程序没有打开数据库。")
                                .arg(QDir::toNativeSeparators(ini), f.errorString()));
    s.source = ini;
    QByteArray all = f.readAll();
    if (all.startsWith("\xEF\xBB\xBF"))
        all.remove(0, 3);
    const QStringList lines = QString::fromUtf8(all).split(QLatin1Char('\n'));
    const QString keysText = knownKeys().join(QStringLiteral(", "));
    bool inDatabase = false;
    QHash<QString, int> given; // key -> line
    for (int i = 0; i < lines.size(); ++i) {
        QString raw = lines[i];
        if (raw.endsWith(QLatin1Char('\r')))
            raw.chop(1);
        const QString line = raw.trimmed();
        const int no = i + 1;
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            if (line.compare(QLatin1String("[database]"), Qt::CaseInsensitive) != 0)
                refuseSettings(ini, no, QStringLiteral("不认识的段“%1”,本文件只有一段:[database]。").arg(line));
            inDatabase = true;
            continue;
        }
        const qsizetype eq = raw.indexOf(QLatin1Char('='));
        if (eq < 0)
            refuseSettings(ini, no, QStringLiteral("“%1”不是“项目=值”的形式。可用的项目有:%2。").arg(line, keysText));
        const QString key = raw.left(eq).trimmed().toLower();
        if (!knownKeys().contains(key))
            refuseSettings(ini, no,
                           QStringLiteral("不认识的项目“%1”。可用的项目有:%2。").arg(raw.left(eq).trimmed(), keysText));
        if (!inDatabase)
            refuseSettings(ini, no, QStringLiteral("项目“%1”必须写在 [database] 段中。").arg(key));
        // which of two values was meant, the file does not say
        if (given.contains(key))
            refuseSettings(ini, no,
                           QStringLiteral("项目“%1”写了两次(第 %2 行和第 %3 行),只能写一次。")
                               .arg(key)
                               .arg(given.value(key))
                               .arg(no));
        given.insert(key, no);
        // the password as written, every character up to the end of the line
        const QString value = key == QLatin1String("password") ? raw.mid(eq + 1) : raw.mid(eq + 1).trimmed();
        if (key == QLatin1String("engine")) {
            const QString e = value.toLower();
            if (e != QLatin1String("postgres") && e != QLatin1String("sqlite"))
                refuseSettings(ini, no,
                               QStringLiteral("engine 的值“%1”不对,只能是 postgres(数据库服务器)或 sqlite(本机文件)。")
                                   .arg(value));
            s.engine = e;
        } else if (key == QLatin1String("host")) {
            s.host = value;
        } else if (key == QLatin1String("port")) {
            bool ok = false;
            const int port = value.toInt(&ok);
            if (!ok || port <= 0 || port > 65535)
                refuseSettings(ini, no, QStringLiteral("port 的值“%1”不是端口号(1 到 65535)。").arg(value));
            s.port = port;
        } else if (key == QLatin1String("database")) {
            s.database = value;
        } else if (key == QLatin1String("user")) {
            s.user = value;
        } else if (key == QLatin1String("password")) {
            s.password = value;
            s.passwordGiven = true;
        }
    }
    // an empty file would otherwise start a new office on this PC's own file without a word
    if (given.isEmpty())
        throw DatabaseError(QStringLiteral("连接设置文件 %1 中没有任何设置(可用的项目有:%2)。程序没有打开数据库,"
                                           "请改正该文件后再启动;只用本机的数据库时请删除该文件。")
                                .arg(QDir::toNativeSeparators(ini), keysText));
    return s;
}

QString applicationName() {
    // the server keeps printable ASCII of it; a host name is that already, anything else is dropped
    QString host;
    for (const QChar ch : QSysInfo::machineHostName())
        if ((ch.isLetterOrNumber() && ch.unicode() < 128) || ch == QLatin1Char('-') || ch == QLatin1Char('.'))
            host += ch;
    return (kApplicationName + QLatin1Char(' ') + host).left(63);
}

bool isPlainIdentifier(const QString &s) {
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(s).hasMatch();
}

Connection::Connection(QString name) : m_name(std::move(name)) {}

Connection::~Connection() { close(); }

QSqlDatabase Connection::db() const { return QSqlDatabase::database(m_name, false); }

bool Connection::isOpen() const { return QSqlDatabase::contains(m_name) && db().isOpen(); }

// One sentence for the operator: where the server is and what to check; never the password.
static QString connectFailureMessage(const DbSettings &s, const QSqlError &err) {
    const QString where = QStringLiteral("%1:%2").arg(s.host).arg(s.port);
    const QString text = err.text();
    const QString file = s.source.isEmpty() ? QStringLiteral("连接设置")
                                            : QStringLiteral("连接设置文件 %1").arg(QDir::toNativeSeparators(s.source));
    if (err.nativeErrorCode() == QLatin1String("28P01") || err.nativeErrorCode() == QLatin1String("28000") ||
        text.contains(QLatin1String("password authentication failed")) ||
        text.contains(QLatin1String("no password supplied"))) {
        // without password= the built-in password was tried, which the operator cannot know
        if (!s.passwordGiven && s.password == defaultDatabasePassword())
            return QStringLiteral("无法连接数据库服务器 %1:%2中没有写密码(password=),程序试用了内置的默认密码,"
                                  "用户 %3 没能登录。请在%2中写上该用户的密码。")
                .arg(where, file, s.user);
        return QStringLiteral("无法连接数据库服务器 %1:用户 %2 的密码不正确或无权登录,请检查%3。")
            .arg(where, s.user, file);
    }
    if (text.contains(QLatin1String("does not exist")) && text.contains(QLatin1String("database")))
        return QStringLiteral("无法连接数据库服务器 %1:数据库 %2 不存在,请检查%3。").arg(where, s.database, file);
    return QStringLiteral("无法连接数据库服务器 %1 上的数据库 %2,请检查服务器是否已启动以及%3是否正确。")
        .arg(where, s.database, file);
}

void Connection::open(const DbSettings &settings) {
    pinLocalTimeZone();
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
        // a server that does not answer must not hang the start; the name lets the server (and a
        // restore on another PC) tell this program's sessions and the PC they come from
        d.setConnectOptions(QStringLiteral("connect_timeout=10;application_name='%1'").arg(applicationName()));
    } else {
        QFileInfo fi(settings.path);
        // the engine would blame the folder it lies in, which may well be writable
        if (fi.isDir())
            throw DatabaseError(QStringLiteral("无法打开数据库文件 %1:它是一个文件夹,不是数据库文件。请把它移到别处后再试。")
                                    .arg(QDir::toNativeSeparators(settings.path)));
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
    const bool ok = d.open();
    if (!ok) {
        const QSqlError err = d.lastError();
        d = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
        if (settings.isPostgres())
            throw DatabaseError(connectFailureMessage(settings, err), err.nativeErrorCode(), err.text());
        DatabaseError e = engineError(settings, err, {}, QStringLiteral("open"));
        throw DatabaseError(QStringLiteral("无法打开数据库文件 %1:").arg(QDir::toNativeSeparators(settings.path)) +
                                e.message(),
                            e.code(), e.detail());
    }
    // the password is needed no longer; keep it out of the connection's memory
    d.setPassword(QString());
    QSqlQuery q(d);
    if (settings.isPostgres()) {
        // notices such as "table does not exist, skipping" are no business of the operator
        q.exec(QStringLiteral("set client_min_messages = warning"));
    } else {
        q.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        // every commit is on the disk when it returns: what 过帐完毕 reported survives a power cut
        q.exec(QStringLiteral("PRAGMA synchronous=FULL"));
    }
    m_depth = 0;
    m_lost = false;
}

void Connection::clearStatements() const { m_prepared.clear(); }

void Connection::close() {
    // a copy of the log still running on another thread finishes before the file is let go
    if (!m_settings.isPostgres() && !m_settings.path.isEmpty())
        waitForCheckpoint(m_settings.path);
    releaseFailed();
    clearStatements();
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
    try {
        open(s);
    } catch (const DatabaseError &) {
        // the server is away: the next statement opens a session again, as after a lost one,
        // instead of running on a connection that no longer exists
        m_settings = s;
        m_lost = s.isPostgres();
        throw;
    }
}

QVariant Connection::toDb(const QVariant &v) const {
    if (v.isNull())
        return v;
    // an infinite or undefined number never reaches a balance or a price
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
        checkFinite(v.toDouble());
    // a NUL would cut the text on one engine and keep it whole on the other
    if (v.typeId() == QMetaType::QString && v.toString().contains(QChar(0)))
        throw Refusal(QStringLiteral("输入的文字中含有不能保存的空字符,没有保存。"));
    if (v.typeId() == QMetaType::QString && holdsLoneSurrogate(v.toString()))
        throw Refusal(QStringLiteral("输入的文字中含有不能保存的无效字符,没有保存。"));
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd 00:00:00"));
    return v;
}

QString Connection::forEngine(const QString &sql) const {
    if (!isPostgres() || !sql.contains(QLatin1String("like"), Qt::CaseInsensitive))
        return sql;
    QString out;
    out.reserve(sql.size() + 8);
    QChar quote; // inside '…' or "…" nothing is a keyword, nor is a placeholder's name
    auto wordChar = [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); };
    auto isLike = [&](qsizetype i) {
        return (i == 0 || !(wordChar(sql[i - 1]) || sql[i - 1] == QLatin1Char(':'))) &&
               sql.mid(i, 4).compare(QLatin1String("like"), Qt::CaseInsensitive) == 0 &&
               (i + 4 >= sql.size() || !wordChar(sql[i + 4]));
    };
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar ch = sql[i];
        if (!quote.isNull()) {
            if (ch == quote)
                quote = QChar();
        } else if (ch == QLatin1Char('\'') || ch == QLatin1Char('"')) {
            quote = ch;
        } else if (isLike(i)) {
            out += QLatin1String("ilike");
            i += 3;
            // a bound pattern is what the operator typed: its backslash is a letter, as on SQLite,
            // not the server's default escape
            qsizetype j = i + 1;
            while (j < sql.size() && sql[j].isSpace())
                ++j;
            if (j + 1 < sql.size() && sql[j] == QLatin1Char(':') && wordChar(sql[j + 1])) {
                qsizetype end = j + 1;
                while (end < sql.size() && wordChar(sql[end]))
                    ++end;
                qsizetype k = end;
                while (k < sql.size() && sql[k].isSpace())
                    ++k;
                const bool ownEscape = sql.mid(k, 6).compare(QLatin1String("escape"), Qt::CaseInsensitive) == 0 &&
                                       (k + 6 >= sql.size() || !wordChar(sql[k + 6]));
                out += sql.mid(i + 1, end - i - 1);
                if (!ownEscape)
                    out += QLatin1String(" escape ''");
                i = end - 1;
            }
            continue;
        }
        out += ch;
    }
    return out;
}

// Every write, whatever code runs it, stores no text past its column's width on either engine.
static void checkWidths(const QString &sql, const QVariantMap &params) {
    if (params.isEmpty())
        return;
    for (const WidthCheck &w : widthChecksFor(sql))
        checkTextFits(w.table, w.column, w.width, params.value(w.placeholder));
}

void Connection::bind(QSqlQuery &q, const QString &sql, const QVariantMap &params) const {
    checkWidths(sql, params);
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

// PostgreSQL prepares only these statements; DDL, VACUUM and the like go as plain text.
static bool isPreparable(const QString &sql) {
    static const QRegularExpression re(QStringLiteral("^\\s*\\(?\\s*(select|insert|update|delete|with|values)\\b"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(sql).hasMatch();
}

// A statement without placeholders runs as plain text on PostgreSQL: one round trip to the
// server instead of prepare, execute and deallocate.
static bool hasPlaceholder(const QString &sql) {
    static const QRegularExpression re(QStringLiteral("(?<![:\\w]):[A-Za-z_]"));
    return re.match(sql).hasMatch();
}

void Connection::fail(QSqlQuery &q, const QString &sql) const {
    const QSqlError err = q.lastError();
    DatabaseError e = failure(err, sql);
    if (isPostgres() && m_depth > 0 && !m_lost)
        m_failed.push_back(std::move(q));
    else
        q = QSqlQuery();
    throw e;
}

// Qt's driver lets go of a server connection it found broken: every later statement then fails
// without a word of the server's, Qt saying only that the database is not open.
bool Connection::driverLetGo() const {
    return isPostgres() && QSqlDatabase::contains(m_name) && !db().isOpen();
}

bool Connection::noteFailure(const QSqlError &err) const {
    if (isPostgres() &&
        (driverLetGo() || classifyDbError(true, err.nativeErrorCode(), err.text()) == DbFault::ConnectionLost))
        m_lost = true;
    return m_lost;
}

DatabaseError Connection::failure(const QSqlError &err, const QString &sql, const QString &doing) const {
    DatabaseError e = engineError(m_settings, err, sql, doing);
    // whatever words the driver found for it, a statement on a lost session is told as one
    if (noteFailure(err) && classifyDbError(true, err.nativeErrorCode(), err.text()) != DbFault::ConnectionLost)
        return DatabaseError(dbFaultText(DbFault::ConnectionLost, m_settings), e.code(),
                             QStringLiteral("session lost: ") + e.detail());
    return e;
}

void Connection::raise(const QSqlError &err, const QString &sql, const QString &doing) const {
    throw failure(err, sql, doing);
}

bool Connection::mayRetry(const QSqlError &err) const { return noteFailure(err) && m_depth == 0; }

void Connection::restoreIfLost() const {
    if (m_depth > 0 || !(m_lost || driverLetGo()))
        return;
    // The server ended this PC's session (a restart, an administrator): a new one, as at start.
    // Every kept statement belonged to the old session.
    auto *self = const_cast<Connection *>(this);
    const DbSettings s = m_settings;
    try {
        self->close();
        self->open(s);
    } catch (const DatabaseError &e) {
        self->m_settings = s;
        m_lost = true;
        throw DatabaseError(dbFaultText(DbFault::ConnectionLost, s), e.code(),
                            QStringLiteral("reconnect: ") + (e.detail().isEmpty() ? e.message() : e.detail()));
    }
}

void Connection::releaseFailed() const { m_failed.clear(); }

static bool isReadOnlyStatement(const QString &sql) {
    static const QRegularExpression re(QStringLiteral("^\\s*\\(?\\s*select\\b"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression lock(QStringLiteral("\\bfor\\s+(update|share)\\b|\\binto\\b|\\bnextval\\b"),
                                         QRegularExpression::CaseInsensitiveOption);
    return re.match(sql).hasMatch() && !lock.match(sql).hasMatch();
}

static bool isWriteStatement(const QString &sql) {
    static const QRegularExpression re(QStringLiteral("^\\s*(insert|update|delete)\\b"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(sql).hasMatch();
}

// A write statement with placeholders, worth keeping prepared.
static bool isReusableWrite(const QString &sql) {
    static const QRegularExpression re(QStringLiteral("^\\s*(insert|update|delete)\\b"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(sql).hasMatch() && hasPlaceholder(sql);
}

static QStringList placeholdersOf(const QString &sql) {
    static const QRegularExpression re(QStringLiteral("(?<![:\\w]):([A-Za-z_][A-Za-z0-9_]*)"));
    QStringList out;
    for (auto it = re.globalMatch(sql); it.hasNext();) {
        const QString name = it.next().captured(1);
        if (!out.contains(name))
            out << name;
    }
    return out;
}

QSqlQuery Connection::exec(const QString &statement, const QVariantMap &params) const {
    if (m_hold && m_depth == 0 && isWriteStatement(statement)) {
        // a held unit of work writes nothing the hold has not checked
        auto &self = const_cast<Connection &>(*this);
        Transaction t(self);
        QSqlQuery q = exec(statement, params);
        t.commit();
        return q;
    }
    const QString sql = forEngine(statement);
    restoreIfLost();
    if (isWriteStatement(sql))
        guardWrite(statement);
    if (m_depth > 0 && isWriteStatement(sql)) {
        QSqlQuery q = execOnce(sql, params);
        noteWritten(q.numRowsAffected());
        return q;
    }
    if (m_depth == 0 && isPostgres() && isReadOnlyStatement(sql)) {
        // a read outside a transaction changes nothing: a session the server ended since the last
        // statement is opened again and the read runs once more
        try {
            return execOnce(sql, params);
        } catch (const DatabaseError &) {
            if (!m_lost)
                throw;
        }
        restoreIfLost();
    }
    return execOnce(sql, params);
}

void Connection::guardWrite(const QString &sql) const {
    WriteGuard *g = writeGuard();
    if (!g || m_rightScopes > 0)
        return;
    if (const auto w = writeAttemptOf(sql))
        g->check(const_cast<Connection &>(*this), *w);
}

QSqlQuery Connection::execOnce(const QString &sql, const QVariantMap &params) const {
    if (isReusableWrite(sql)) {
        auto it = m_prepared.find(sql);
        if (it == m_prepared.end()) {
            if (m_prepared.size() >= 256)
                m_prepared.clear();
            Prepared p{QSqlQuery(db()), placeholdersOf(sql)};
            p.query.setForwardOnly(true);
            if (!p.query.prepare(sql))
                fail(p.query, sql);
            it = m_prepared.emplace(sql, std::move(p)).first;
        }
        // the caller's copy shares the kept statement (its rows affected, its insert id)
        QT_WARNING_PUSH
        QT_WARNING_DISABLE_DEPRECATED
        QSqlQuery q = it->second.query;
        QT_WARNING_POP
        checkWidths(sql, params);
        // every placeholder bound each time, so no value of an earlier run stays behind
        for (const QString &name : std::as_const(it->second.placeholders))
            q.bindValue(QLatin1Char(':') + name, toDb(params.value(name)));
        if (!q.exec()) {
            m_prepared.erase(it);
            fail(q, sql);
        }
        QT_WARNING_PUSH
        QT_WARNING_DISABLE_DEPRECATED
        return q;
        QT_WARNING_POP
    }
    QSqlQuery q(db());
    q.setForwardOnly(true);
    if (isPostgres() && (!isPreparable(sql) || (params.isEmpty() && !hasPlaceholder(sql)))) {
        if (!q.exec(sql))
            fail(q, sql);
        return q;
    }
    if (!q.prepare(sql))
        fail(q, sql);
    bind(q, sql, params);
    if (!q.exec())
        fail(q, sql);
    return q;
}

QVariant Connection::scalar(const QString &sql, const QVariantMap &params) const {
    QSqlQuery q = exec(sql, params);
    if (q.next())
        return q.value(0);
    return {};
}

bool Connection::beginOnce(QSqlError &err) {
    bool ok;
    if (isPostgres()) {
        ok = db().transaction();
        err = db().lastError();
    } else {
        QSqlQuery q(db());
        ok = q.exec(QStringLiteral("BEGIN IMMEDIATE"));
        err = q.lastError();
    }
    return ok;
}

void Connection::begin() {
    if (m_depth > 0) {
        ++m_depth;
        return;
    }
    restoreIfLost();
    QSqlError err;
    bool ok = beginOnce(err);
    // nothing has run yet: a session the server ended while the PC was idle is opened again
    if (!ok && noteFailure(err)) {
        restoreIfLost();
        ok = beginOnce(err);
    }
    if (!ok)
        throw failure(err, {}, QStringLiteral("begin transaction"));
    m_depth = 1;
    m_written = 0;
    ++m_txSerial;
    m_txHold = m_hold;
    if (m_txHold) {
        try {
            m_txHold->begun(*this);
        } catch (...) {
            rollback();
            throw;
        }
    }
}

void Connection::commit() {
    if (m_depth <= 0)
        return;
    if (m_depth == 1 && m_txHold) {
        try {
            m_txHold->committing(*this, m_written > 0);
        } catch (...) {
            rollback();
            throw;
        }
    }
    if (--m_depth == 0 && !db().commit()) {
        const DatabaseError e = failure(db().lastError(), {}, QStringLiteral("commit"));
        db().rollback();
        releaseFailed();
        if (WriteHold *h = std::exchange(m_txHold, nullptr))
            h->rolledBack();
        throw e;
    }
    if (m_depth == 0) {
        releaseFailed();
        if (WriteHold *h = std::exchange(m_txHold, nullptr))
            h->committed();
    }
}

void Connection::rollback() {
    if (m_depth <= 0)
        return;
    // An inner failure undoes the whole outer unit of work.
    m_depth = 0;
    db().rollback();
    releaseFailed();
    if (WriteHold *h = std::exchange(m_txHold, nullptr))
        h->rolledBack();
}

void Connection::runTransaction(const std::function<void()> &body, int attempts) {
    if (inTransaction()) {
        body();
        return;
    }
    for (int attempt = 1;; ++attempt) {
        try {
            Transaction t(*this);
            body();
            t.commit();
            return;
        } catch (const DatabaseError &e) {
            if (attempt >= attempts || !isTransientError(e))
                throw;
        }
        // back off a little, differently each time, so that two PCs do not collide again
        QThread::msleep(QRandomGenerator::global()->bounded(5, 20) * attempt);
    }
}

bool isTransientError(const DatabaseError &e) {
    const QString code = e.code();
    // PostgreSQL: serialization_failure, deadlock_detected, lock_not_available
    if (code == QLatin1String("40001") || code == QLatin1String("40P01") || code == QLatin1String("55P03"))
        return true;
    // SQLite: SQLITE_BUSY and SQLITE_LOCKED with their extended codes
    bool isNumber = false;
    const int n = code.toInt(&isNumber);
    return isNumber && ((n & 0xff) == 5 || (n & 0xff) == 6);
}

void Connection::addTo(const QString &table, const QString &column, double delta, const QString &keyColumn,
                       const QVariant &key) const {
    if (!isPlainIdentifier(table) || !isPlainIdentifier(column) || !isPlainIdentifier(keyColumn))
        throw DatabaseError(QStringLiteral("invalid identifier"));
    exec(QStringLiteral("update %1 set %2 = coalesce(%2,0) + :d where %3 = :k").arg(table, column, keyColumn),
         {{QStringLiteral("d"), delta}, {QStringLiteral("k"), key}});
}

int Connection::addTo(const QString &table, const QString &keyColumn, const QVariant &key,
                      const std::vector<std::pair<QString, double>> &deltas) const {
    if (!isPlainIdentifier(table) || !isPlainIdentifier(keyColumn))
        throw DatabaseError(QStringLiteral("invalid identifier"));
    if (deltas.empty())
        return 0;
    QStringList sets;
    QVariantMap params{{QStringLiteral("k"), key}};
    for (size_t i = 0; i < deltas.size(); ++i) {
        const QString &col = deltas[i].first;
        if (!isPlainIdentifier(col))
            throw DatabaseError(QStringLiteral("invalid identifier"));
        sets << QStringLiteral("%1 = coalesce(%1,0) + :d%2").arg(col).arg(i);
        params.insert(QStringLiteral("d%1").arg(i), deltas[i].second);
    }
    QSqlQuery q = exec(QStringLiteral("update %1 set %2 where %3 = :k").arg(table, sets.join(QStringLiteral(", ")), keyColumn),
                       params);
    return q.numRowsAffected();
}

QString Connection::addedSums(const std::vector<std::pair<QString, QString>> &columnDeltas) const {
    QStringList sets;
    for (const auto &[column, delta] : columnDeltas) {
        if (!isPlainIdentifier(column))
            throw DatabaseError(QStringLiteral("invalid identifier"));
        // "-:p" takes the parameter off
        const bool minus = delta.startsWith(QLatin1Char('-'));
        const QString sum = QStringLiteral("coalesce(%1,0) %2 %3")
                                .arg(column, minus ? QStringLiteral("-") : QStringLiteral("+"),
                                     minus ? delta.mid(1) : delta);
        sets << QStringLiteral("%1 = %2").arg(column, keptAmount(sum));
    }
    return sets.join(QStringLiteral(", "));
}

QString Connection::keptAmount(const QString &expr) const {
    // PostgreSQL rounds to decimals only a numeric; the result goes back as a double
    return QStringLiteral("round(%1, 4)")
        .arg(isPostgres() ? QStringLiteral("cast(%1 as numeric)").arg(expr) : expr);
}

namespace {

// The background checkpoints by database file, one at a time per file. Joined when the file's
// connection closes, and at the latest when the program ends.
struct Checkpoints {
    std::mutex lock;
    std::map<QString, std::thread> running;
    ~Checkpoints() {
        for (auto &[path, t] : running)
            if (t.joinable())
                t.join();
    }
};

Checkpoints &checkpoints() {
    static Checkpoints c;
    return c;
}

QString checkpointKey(const QString &path) { return QFileInfo(path).absoluteFilePath(); }

// A connection of the worker thread's own: Qt SQL connections belong to the thread that made them.
void copyLogBack(const QString &path, const QString &name) {
    {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        d.setDatabaseName(path);
        if (d.open()) {
            QSqlQuery q(d);
            // passive: never waits for a reader or a writer, copies what no reader still needs
            q.exec(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)"));
            q.finish();
        }
        d.close();
    }
    QSqlDatabase::removeDatabase(name);
}

void checkpointInBackground(const QString &path) {
    static std::atomic<int> serial{0};
    const QString key = checkpointKey(path);
    const QString name = QStringLiteral("mxcheckpoint%1").arg(++serial);
    Checkpoints &all = checkpoints();
    std::lock_guard<std::mutex> g(all.lock);
    std::thread &t = all.running[key];
    // the one before covers only the log as it was when it began
    if (t.joinable())
        t.join();
    t = std::thread(copyLogBack, path, name);
}

} // namespace

void waitForCheckpoint(const QString &path) {
    Checkpoints &all = checkpoints();
    std::thread t;
    {
        std::lock_guard<std::mutex> g(all.lock);
        auto it = all.running.find(checkpointKey(path));
        if (it == all.running.end())
            return;
        t = std::move(it->second);
        all.running.erase(it);
    }
    if (t.joinable())
        t.join();
}

DeferredCheckpoint::DeferredCheckpoint(Connection &c) : m_c(c) {
    if (c.isPostgres() || !c.isOpen())
        return;
    c.exec(QStringLiteral("PRAGMA wal_autocheckpoint=0"));
    m_active = true;
}

DeferredCheckpoint::~DeferredCheckpoint() {
    if (!m_active)
        return;
    try {
        // SQLite's own threshold, which the connection otherwise keeps
        m_c.exec(QStringLiteral("PRAGMA wal_autocheckpoint=1000"));
        if (!m_c.inTransaction())
            checkpointInBackground(m_c.settings().path);
    } catch (...) {
        // the next commit past the threshold checkpoints as usual
    }
}

bool Connection::tableExists(const QString &table) const {
    if (!isPlainIdentifier(table))
        return false;
    // one catalog look-up rather than listing every table; the name is a checked plain word
    const QString sql = isPostgres()
                            ? QStringLiteral("select count(*) from pg_catalog.pg_tables where schemaname = "
                                             "current_schema() and tablename = '%1'")
                                  .arg(table.toLower())
                            : QStringLiteral("select count(*) from sqlite_master where type = 'table' and "
                                             "lower(name) = '%1'")
                                  .arg(table.toLower());
    return scalar(sql).toInt() > 0;
}

QStringList Connection::columns(const QString &table) const {
    // unquoted names are stored in lower case on PostgreSQL, as written on SQLite
    QStringList out;
    const QSqlRecord r = db().record(isPostgres() ? table.toLower() : table);
    for (int i = 0; i < r.count(); ++i)
        out << r.fieldName(i);
    return out;
}

} // namespace mx
