#pragma once
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QHash>
#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>
#include <vector>

namespace mx {

class DatabaseError;
class WriteHold;

struct DbSettings {
    QString engine = QStringLiteral("sqlite"); // "sqlite" or "postgres"
    QString path;                               // sqlite file
    QString host = QStringLiteral("127.0.0.1");
    int port = 5432;
    QString database = QStringLiteral("marvix");
    QString user = QStringLiteral("marvix");
    QString password; // from the settings; never logged or shown
    QString source;   // the settings file read, empty without one
    bool passwordGiven = false; // password= was in the settings file; else the built-in one is tried
    bool isPostgres() const { return engine == QLatin1String("postgres"); }
};

// The program folder: $MARVIX_HOME when set, else the executable's folder.
QString programFolder();
// The host picture folder a new office starts with, as the options store it: relative to the
// program folder, so that it follows the office when its folder is moved or restored elsewhere.
QString ownPictureFolderOption();
// A folder option as the program uses it: one stored relative lies in the program folder, one
// stored absolute is used as it stands; empty stays empty.
QString folderInUse(const QString &stored);
QString worksFolder();
QString defaultDatabasePath();
// The default database password when no setting names one.
QString defaultDatabasePassword();
// Reads works/connection.ini under the given program folder (sqlite defaults when missing).
// A section, key or engine that is not ours is refused with DatabaseError naming the file and
// the line; values are read as written, the password to the end of its line.
DbSettings loadDbSettings(const QString &programFolder);

// One named Qt SQL connection with the few dialect differences of the two engines.
class Connection {
public:
    explicit Connection(QString name = QStringLiteral("mxdb"));
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // Opens (creating the file for sqlite); throws DatabaseError with a clear message.
    void open(const DbSettings &settings);
    void close();
    void reconnect();
    bool isOpen() const;
    bool isPostgres() const { return m_settings.isPostgres(); }
    const DbSettings &settings() const { return m_settings; }
    QString name() const { return m_name; }
    QSqlDatabase db() const;

    // Runs a statement with named parameters (":p1" bound from params["p1"]); throws DatabaseError.
    QSqlQuery exec(const QString &sql, const QVariantMap &params = {}) const;
    // First column of the first row, or an invalid QVariant when no row.
    QVariant scalar(const QString &sql, const QVariantMap &params = {}) const;

    // begin() on SQLite takes the write lock at once (BEGIN IMMEDIATE): every unit of work here
    // writes, and a read-then-write transaction could otherwise fail midway on a busy file.
    void begin();
    void commit();
    void rollback();
    bool inTransaction() const { return m_depth > 0; }
    // The hold every outermost transaction begun from now on checks first (dochold.h); a write
    // outside a transaction runs in one of its own while a hold is installed.
    WriteHold *hold() const { return m_hold; }
    void setHold(WriteHold *hold) { m_hold = hold; }
    // Puts a write to the rights policy's guard (writeguard.h) unless the work is inside a
    // RightScope; throws the refusal. exec() asks by itself; a statement run outside it asks here.
    void guardWrite(const QString &sql) const;
    bool inRightScope() const { return m_rightScopes > 0; }
    void enterRightScope() { ++m_rightScopes; }
    void leaveRightScope() { --m_rightScopes; }
    // Counts outermost transactions: the guard tells the writes of one unit of work by it.
    quint64 transactionSerial() const { return m_depth > 0 ? m_txSerial : 0; }
    // Rows a statement run outside exec() changed, counted for the hold of the open transaction.
    void noteWritten(int rows) const {
        if (m_depth > 0 && rows > 0)
            m_written += rows;
    }

    // Runs body in a transaction and commits it; a transaction lost to another connection
    // (serialization failure, deadlock, busy file) is rolled back and run again, up to attempts
    // times. Inside a caller's transaction body simply runs there and the caller decides.
    void runTransaction(const std::function<void()> &body, int attempts = 5);

    // Adds delta to a numeric column with one UPDATE, so two PCs cannot lose each other's change.
    void addTo(const QString &table, const QString &column, double delta, const QString &keyColumn,
               const QVariant &key) const;
    // Adds each delta to its column of one row in ONE UPDATE (set a = a + :d0, b = b + :d1 ...);
    // returns the rows changed (0 when no row has that key).
    int addTo(const QString &table, const QString &keyColumn, const QVariant &key,
              const std::vector<std::pair<QString, double>> &deltas) const;

    // The SET list of an update that adds to balances, amounts and stock figures, each kept to
    // four decimals ("balance = round(coalesce(balance,0) + :b, 4), ..."), so that a settled party
    // is stored as exactly 0 rather than as the residue of binary fractions. A delta "-:p" subtracts.
    QString addedSums(const std::vector<std::pair<QString, QString>> &columnDeltas) const;
    // An SQL figure kept to four decimals as addedSums keeps a balance (the rule of roundAmount in
    // format.h): for a figure a report works out and stores, such as a running balance.
    QString keptAmount(const QString &expr) const;

    // Dates go to both engines as local wall-clock text "yyyy-MM-dd HH:mm:ss": sortable on SQLite,
    // and on PostgreSQL read as a TIMESTAMP without any shift by the server's time zone.
    QVariant toDb(const QVariant &v) const;
    // The statement as this engine runs it: a "like" matches letters of either case on both, as
    // SQLite's does (PostgreSQL's own is case-sensitive; ilike is not).
    QString forEngine(const QString &sql) const;
    void bind(QSqlQuery &q, const QString &sql, const QVariantMap &params) const;

    bool tableExists(const QString &table) const;
    QStringList columns(const QString &table) const;

    // A statement run outside exec() that failed: throws the operator's text (dberror.h), and
    // notes a lost session, which the next statement outside a transaction opens again.
    [[noreturn]] void raise(const QSqlError &err, const QString &sql, const QString &doing = {}) const;
    // After a failed read outside exec(): true when the session was lost and no transaction is
    // open, so that the read may run again after restoreIfLost().
    bool mayRetry(const QSqlError &err) const;
    // Opens a session the server ended again, outside a transaction; throws DatabaseError with the
    // operator's text while the server cannot be reached (and tries again at the next call).
    void restoreIfLost() const;
    bool sessionLost() const { return m_lost; }

private:
    [[noreturn]] void fail(QSqlQuery &q, const QString &sql) const;
    QSqlQuery execOnce(const QString &sql, const QVariantMap &params) const;
    bool beginOnce(QSqlError &err);
    bool noteFailure(const QSqlError &err) const;
    bool driverLetGo() const;
    DatabaseError failure(const QSqlError &err, const QString &sql, const QString &doing = {}) const;
    void releaseFailed() const;
    void clearStatements() const;

    // Prepared writes (INSERT, UPDATE, DELETE) kept by their text and run again with new values.
    // Reads are never kept: a finished read holds no lock another PC's write must wait for.
    struct Prepared {
        QSqlQuery query;
        QStringList placeholders;
        Prepared(QSqlQuery q, QStringList p) : query(std::move(q)), placeholders(std::move(p)) {}
        Prepared(Prepared &&) = default;
        Prepared &operator=(Prepared &&) = default;
    };

    QString m_name;
    DbSettings m_settings;
    int m_depth = 0;
    WriteHold *m_hold = nullptr;
    WriteHold *m_txHold = nullptr; // the hold the open transaction began under
    mutable int m_written = 0;     // rows the open transaction's statements changed
    int m_rightScopes = 0;
    quint64 m_txSerial = 0;
    mutable bool m_lost = false;
    // Statements that failed inside a PostgreSQL transaction: their server-side statement can be
    // freed only once the aborted transaction has ended.
    mutable std::vector<QSqlQuery> m_failed;
    struct TextHash {
        size_t operator()(const QString &s) const { return qHash(s); }
    };
    mutable std::unordered_map<QString, Prepared, TextHash> m_prepared;
};

// Commits when commit() is called, rolls back when it goes out of scope without.
class Transaction {
public:
    explicit Transaction(Connection &c) : m_c(c) { m_c.begin(); }
    ~Transaction() {
        if (!m_done) {
            try { m_c.rollback(); } catch (...) {}
        }
    }
    void commit() { m_c.commit(); m_done = true; }

private:
    Connection &m_c;
    bool m_done = false;
};

// True for an error that says only that another connection got there first: running the
// same transaction again may succeed.
bool isTransientError(const DatabaseError &e);

// Checks that an identifier (table or column name) is a plain word, since those cannot be bound.
bool isPlainIdentifier(const QString &s);

} // namespace mx
