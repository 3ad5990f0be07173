#include "testhome.h"

#include "data/schema.h"

#include <QDir>
#include <QSqlQuery>
#include <QUuid>

namespace mx::test {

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
        // written so that code reading the settings file finds the same server
        QFile ini(m_dir.path() + QStringLiteral("/works/connection.ini"));
        if (ini.open(QIODevice::WriteOnly)) {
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

Tfrdm &TestHome::dm() {
    if (!m_dm) {
        m_dm = std::make_unique<Tfrdm>();
        m_dm->connectDatabase(m_settings);
    }
    return *m_dm;
}

std::unique_ptr<Connection> TestHome::openSecondConnection(const QString &name) {
    auto c = std::make_unique<Connection>(name);
    c->open(m_settings);
    return c;
}

} // namespace mx::test
