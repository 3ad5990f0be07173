#pragma once
#include "data/connection.h"
#include "data/dm.h"

#include <QTemporaryDir>
#include <memory>

namespace mx::test {

// A private program folder with its own database for one test. The engine comes from
// MARVIX_TEST_ENGINE ("sqlite" by default, "postgres" for the second run of the rules suite).
class TestHome {
public:
    TestHome();
    ~TestHome();
    QString folder() const { return m_dir.path(); }
    DbSettings settings() const { return m_settings; }
    bool isPostgres() const { return m_settings.isPostgres(); }
    // A data module connected to this folder's database, opened as the program opens it at start:
    // a new office has what the program's first start gives it (seed rows, picture folder).
    Tfrdm &dm();
    // A second, independent connection to the same database.
    std::unique_ptr<Connection> openSecondConnection(const QString &name = QStringLiteral("second"));

private:
    bool copySchemaTemplate();

    QTemporaryDir m_dir;
    QByteArray m_oldHome;
    DbSettings m_settings;
    std::unique_ptr<Tfrdm> m_dm;
};

// A host picture folder that exists, made in the current test's program folder, as a new office
// has one: the windows ask for a folder only when none is set or the one set is gone.
QString madeHostPictureFolder();

// True when the tests run on PostgreSQL.
bool testEngineIsPostgres();

} // namespace mx::test
