#pragma once
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <functional>

namespace mx {

struct DbSettings {
    QString engine = QStringLiteral("sqlite"); // "sqlite" or "postgres"
    QString path;                               // sqlite file
    QString host = QStringLiteral("127.0.0.1");
    int port = 5432;
    QString database = QStringLiteral("marvix");
    QString user = QStringLiteral("marvix");
    QString password; // from the settings; never logged or shown
    bool isPostgres() const { return engine == QLatin1String("postgres"); }
};

// The program folder: $MARVIX_HOME when set, else the executable's folder.
QString programFolder();
QString worksFolder();
QString defaultDatabasePath();
// The default database password when no setting names one.
QString defaultDatabasePassword();
// Reads works/connection.ini under the given program folder (sqlite defaults when missing).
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

    void begin();
    void commit();
    void rollback();
    bool inTransaction() const { return m_depth > 0; }

    // Adds delta to a numeric column with one UPDATE, so two PCs cannot lose each other's change.
    void addTo(const QString &table, const QString &column, double delta, const QString &keyColumn,
               const QVariant &key) const;

    // Dates go to SQLite as sortable text "yyyy-MM-dd HH:mm:ss"; PostgreSQL takes them as they are.
    QVariant toDb(const QVariant &v) const;
    void bind(QSqlQuery &q, const QString &sql, const QVariantMap &params) const;

    bool tableExists(const QString &table) const;
    QStringList columns(const QString &table) const;

private:
    QString m_name;
    DbSettings m_settings;
    int m_depth = 0;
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

// Checks that an identifier (table or column name) is a plain word, since those cannot be bound.
bool isPlainIdentifier(const QString &s);

} // namespace mx
