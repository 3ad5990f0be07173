#include "testhome.h"

#include "data/errors.h"
#include "data/schema.h"
#include "shell/dateformat.h"
#include "shell/displayformats.h"
#include "shell/startup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>
#include <QUuid>

namespace mx::test {

namespace {

DbSettings adminSettings(DbSettings s) {
    s.database = QStringLiteral("postgres");
    return s;
}

// One connection to the server's own database for the whole process: a login per test database
// made and dropped costs more than the statement.
struct Admin {
    std::unique_ptr<Connection> c;
};

void dropSchemaTemplate();

Admin &adminHolder() {
    static Admin a;
    return a;
}

Connection &admin(const DbSettings &s) {
    Admin &a = adminHolder();
    if (!a.c || !a.c->isOpen()) {
        if (!a.c)
            qAddPostRoutine(dropSchemaTemplate);
        a.c = std::make_unique<Connection>(QStringLiteral("pgadmin"));
        a.c->open(adminSettings(s));
    }
    return *a.c;
}

// On PostgreSQL, creating the seventy-odd tables and the first rows for every test costs far more
// than the test itself. One database per test process gets them once; each test's database is
// then a copy of it.
struct SchemaTemplate {
    QString name;   // empty until made
    bool failed = false;
};

SchemaTemplate &schemaTemplate() {
    static SchemaTemplate t;
    return t;
}

// At the process's end, while Qt is still there to run the statements.
void dropSchemaTemplate() {
    SchemaTemplate &t = schemaTemplate();
    Admin &a = adminHolder();
    if (!t.name.isEmpty() && a.c && a.c->isOpen()) {
        try {
            a.c->exec(QStringLiteral("drop database if exists %1 with (force)").arg(t.name));
        } catch (...) {
        }
    }
    t.name.clear();
    a.c.reset();
}

// The template's name, made on first use; empty when it cannot be made.
QString schemaTemplateFor(const DbSettings &s) {
    SchemaTemplate &t = schemaTemplate();
    if (!t.name.isEmpty() || t.failed)
        return t.name;
    t.failed = true;
    const QString name = QStringLiteral("tpl_") + QUuid::createUuid().toString(QUuid::Id128).left(16);
    try {
        admin(s).exec(QStringLiteral("create database ") + name);
        DbSettings ts = s;
        ts.database = name;
        Connection c(QStringLiteral("pgtemplate"));
        c.open(ts);
        ensureSchema(c);
    } catch (...) {
        return {};
    }
    t.name = name;
    t.failed = false;
    return t.name;
}

} // namespace

QString madeHostPictureFolder() {
    const QString folder = QDir(QString::fromLocal8Bit(qgetenv("MARVIX_HOME"))).filePath(QStringLiteral("hostpicture"));
    QDir().mkpath(folder);
    return folder + QLatin1Char('/');
}

bool testEngineIsPostgres() { return qgetenv("MARVIX_TEST_ENGINE") == "postgres"; }

TestHome::TestHome() {
    m_oldHome = qgetenv("MARVIX_HOME");
    qputenv("MARVIX_HOME", m_dir.path().toLocal8Bit());
    QDir(m_dir.path()).mkpath(QStringLiteral("works"));
    m_settings = loadDbSettings(m_dir.path());
    if (testEngineIsPostgres()) {
        // each test gets a fresh database on the private server
        m_settings.engine = QStringLiteral("postgres");
        m_settings.host = QString::fromLocal8Bit(qgetenv("MARVIX_TEST_PGHOST"));
        m_settings.port = qEnvironmentVariableIntValue("MARVIX_TEST_PGPORT");
        m_settings.user = QString::fromLocal8Bit(qgetenv("MARVIX_TEST_PGUSER"));
        m_settings.password = QString::fromLocal8Bit(qgetenv("MARVIX_TEST_PGPASSWORD"));
        // made when first needed (makeDatabase): most tests want a new office, copied from the template
        const QString name = QStringLiteral("t_") + QUuid::createUuid().toString(QUuid::Id128).left(16);
        m_settings.database = name;
        // written so that code reading the settings file finds the same server, for its owner only
        QFile ini(m_dir.path() + QStringLiteral("/works/connection.ini"));
        if (ini.open(QIODevice::WriteOnly)) {
            ini.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            ini.write(QStringLiteral("[database]\nengine=postgres\nhost=%1\nport=%2\ndatabase=%3\nuser=%4\npassword=%5\n")
                          .arg(m_settings.host)
                          .arg(m_settings.port)
                          .arg(m_settings.database, m_settings.user, m_settings.password)
                          .toUtf8());
        }
    }
}

TestHome::~TestHome() {
    m_dm.reset();
    if (m_made) {
        try {
            admin(m_settings).exec(QStringLiteral("drop database if exists ") + m_settings.database +
                                   QStringLiteral(" with (force)"));
        } catch (...) {
        }
    }
    if (m_oldHome.isNull())
        qunsetenv("MARVIX_HOME");
    else
        qputenv("MARVIX_HOME", m_oldHome);
}

DbSettings TestHome::settings() const {
    // whoever reads the settings may connect: the database named there exists
    const_cast<TestHome *>(this)->makeEmptyDatabase();
    return m_settings;
}

void TestHome::makeEmptyDatabase() {
    if (isPostgres() && !m_made)
        makeDatabase(false);
}

// The test's database on the server: a copy of the schema template (a new office made elsewhere)
// or an empty one. False when the copy was asked for and could not be made.
bool TestHome::makeDatabase(bool fromTemplate) {
    const QString tpl = fromTemplate ? schemaTemplateFor(m_settings) : QString();
    Connection &a = admin(m_settings);
    m_made = true;
    if (!tpl.isEmpty()) {
        try {
            // a small database: copying its files beats logging every page
            a.exec(QStringLiteral("create database %1 template %2 strategy file_copy").arg(m_settings.database, tpl));
            return true;
        } catch (const DatabaseError &) {
        }
    }
    a.exec(QStringLiteral("create database ") + m_settings.database);
    return false;
}

// A database made empty beforehand (the test read the settings) is replaced by a copy of the
// template, but only while it is still empty and nobody is connected to it: a test that wrote to
// it first keeps what it wrote.
bool TestHome::replaceEmptyByTemplate() {
    try {
        {
            Connection own(QStringLiteral("pgcheck"));
            own.open(m_settings);
            if (own.scalar(QStringLiteral("select count(*) from pg_catalog.pg_tables where schemaname = "
                                          "current_schema()"))
                    .toInt() != 0)
                return false;
        }
        if (schemaTemplateFor(m_settings).isEmpty())
            return false;
        try {
            admin(m_settings).exec(QStringLiteral("drop database ") + m_settings.database); // refused while in use
        } catch (const DatabaseError &) {
            return false;
        }
        return makeDatabase(true);
    } catch (const Exception &) {
        // the database stays as it was; the schema is then made the slow way
    }
    return false;
}

// The office is opened as the program opens it at start; a copy of the template is a new office
// made elsewhere, which gets the new office's own picture folder here.
Tfrdm &TestHome::dm() {
    if (!m_dm) {
        // SQLite makes a new office's schema about as fast as it copies one: no template there
        const bool copied = isPostgres() && (m_made ? replaceEmptyByTemplate() : makeDatabase(true));
        m_dm = std::make_unique<Tfrdm>();
        openDatabaseAtStart(*m_dm, m_settings);
        if (copied)
            setFirstPictureFolder(m_dm->ADOCon, m_dir.path());
        // as the program's start goes on after the login: the office's own date format, display
        // formats and barcode choice, not what an earlier test of this process left behind
        useIsoDateFormat();
        applyConfigOptions(*m_dm);
    }
    return *m_dm;
}

Tfrdm &TestHome::restart() {
    m_dm.reset();
    return dm();
}

std::unique_ptr<Connection> TestHome::openSecondConnection(const QString &name) {
    auto c = std::make_unique<Connection>(name);
    c->open(settings());
    return c;
}

} // namespace mx::test
