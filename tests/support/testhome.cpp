#include "testhome.h"

#include "data/errors.h"
#include "data/schema.h"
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

// On PostgreSQL, creating the seventy-odd tables and the first rows for every test costs far more
// than the test itself. One database per test process gets them once; each test's database is
// then a copy of it.
struct SchemaTemplate {
    QString name;   // empty until made
    bool failed = false;
    DbSettings admin;
};

SchemaTemplate &schemaTemplate() {
    static SchemaTemplate t;
    return t;
}

void dropSchemaTemplate() {
    SchemaTemplate &t = schemaTemplate();
    if (t.name.isEmpty())
        return;
    try {
        Connection admin(QStringLiteral("pgtemplate"));
        admin.open(t.admin);
        admin.exec(QStringLiteral("drop database if exists %1 with (force)").arg(t.name));
    } catch (...) {
    }
    t.name.clear();
}

// The template's name, made on first use; empty when it cannot be made.
QString schemaTemplateFor(const DbSettings &s) {
    SchemaTemplate &t = schemaTemplate();
    if (!t.name.isEmpty() || t.failed)
        return t.name;
    t.failed = true;
    t.admin = adminSettings(s);
    const QString name = QStringLiteral("tpl_") + QUuid::createUuid().toString(QUuid::Id128).left(16);
    try {
        {
            Connection admin(QStringLiteral("pgtemplate"));
            admin.open(t.admin);
            admin.exec(QStringLiteral("create database ") + name);
        }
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
    // while Qt is still there to run the statement
    qAddPostRoutine(dropSchemaTemplate);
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
        const QString name = QStringLiteral("t_") + QUuid::createUuid().toString(QUuid::Id128).left(16);
        {
            Connection admin(QStringLiteral("pgadmin"));
            DbSettings a = m_settings;
            a.database = QStringLiteral("postgres");
            admin.open(a);
            admin.exec(QStringLiteral("create database ") + name);
        }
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
    if (isPostgres()) {
        try {
            Connection admin(QStringLiteral("pgadmin"));
            DbSettings a = m_settings;
            a.database = QStringLiteral("postgres");
            admin.open(a);
            admin.exec(QStringLiteral("drop database if exists ") + m_settings.database + QStringLiteral(" with (force)"));
        } catch (...) {
        }
    }
    if (m_oldHome.isNull())
        qunsetenv("MARVIX_HOME");
    else
        qputenv("MARVIX_HOME", m_oldHome);
}

// Replaces the test's database by a copy of the schema template, but only while it is still
// empty and nobody is connected to it: a test that wrote to it first keeps what it wrote.
bool TestHome::copySchemaTemplate() {
    try {
        {
            Connection own(QStringLiteral("pgcheck"));
            own.open(m_settings);
            if (own.scalar(QStringLiteral("select count(*) from pg_catalog.pg_tables where schemaname = "
                                          "current_schema()"))
                    .toInt() != 0)
                return false;
        }
        // made only when a test needs it: a database filled beforehand makes none
        const QString tpl = schemaTemplateFor(m_settings);
        if (tpl.isEmpty())
            return false;
        Connection admin(QStringLiteral("pgadmin"));
        admin.open(adminSettings(m_settings));
        try {
            admin.exec(QStringLiteral("drop database ") + m_settings.database); // refused while in use
        } catch (const DatabaseError &) {
            return false;
        }
        try {
            admin.exec(QStringLiteral("create database %1 template %2").arg(m_settings.database, tpl));
            return true;
        } catch (const DatabaseError &) {
            admin.exec(QStringLiteral("create database ") + m_settings.database);
        }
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
        const bool copied = isPostgres() && copySchemaTemplate();
        m_dm = std::make_unique<Tfrdm>();
        openDatabaseAtStart(*m_dm, m_settings);
        if (copied)
            setFirstPictureFolder(m_dm->ADOCon, m_dir.path());
    }
    return *m_dm;
}

std::unique_ptr<Connection> TestHome::openSecondConnection(const QString &name) {
    auto c = std::make_unique<Connection>(name);
    c->open(m_settings);
    return c;
}

} // namespace mx::test
