#pragma once
#include "data/connection.h"
#include "data/dm.h"
#include "shell/session.h"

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
    // On PostgreSQL the database named there is made (empty) when it is not there yet.
    DbSettings settings() const;
    // For a test that starts from the settings file alone: the server database it names exists,
    // empty, as before an office's first start (nothing on SQLite, whose file the start makes).
    void makeEmptyDatabase();
    bool isPostgres() const { return m_settings.isPostgres(); }
    // A data module connected to this folder's database, opened as the program opens it at start:
    // a new office has what the program's first start gives it (seed rows, picture folder), and the
    // options stored in it apply for the rest of the test (date format, display formats, barcode).
    Tfrdm &dm();
    // The program closed and started again on this office: options saved since apply now (as the
    // barcode choice, which 系统选项 saves for the next start). References to the old data module
    // are gone.
    Tfrdm &restart();
    // A second, independent connection to the same database.
    std::unique_ptr<Connection> openSecondConnection(const QString &name = QStringLiteral("second"));

private:
    bool makeDatabase(bool fromTemplate);
    bool replaceEmptyByTemplate();

    QTemporaryDir m_dir;
    QByteArray m_oldHome;
    DbSettings m_settings;
    bool m_made = false; // the server database exists
    std::unique_ptr<Tfrdm> m_dm;
};

// A host picture folder that exists, made in the current test's program folder, as a new office
// has one: the windows ask for a folder only when none is set or the one set is gone.
QString madeHostPictureFolder();

// True when the tests run on PostgreSQL.
bool testEngineIsPostgres();

// A fixture's own change of operators and rights, made as the administrator does it whoever the
// test has logged in meanwhile: those rows are the administrator's at the write.
inline QSqlQuery adminExec(const Connection &c, const QString &sql, const QVariantMap &params = {}) {
    const QString was = session().OperatorNo;
    session().OperatorNo = kAdministratorNo;
    try {
        QSqlQuery q = c.exec(sql, params);
        session().OperatorNo = was;
        return q;
    } catch (...) {
        session().OperatorNo = was;
        throw;
    }
}

} // namespace mx::test
