/*
 * Tests the helpers that turn a typed layout name into a path under the program folder's report
 * folder (layouts in use) or report0 folder (factory copies). The same helpers check whether a
 * layout exists, restore a factory copy over the one in use, install shipped layouts, and refuse
 * print output aimed at the database or its backups. Each test builds a fresh program folder
 * through TestHome, so files written by one test never reach another. The two local helpers touch
 * files directly, so setting up and checking never goes through the code under test.
 */
#include "report/reportfiles.h"
#include "support/testhome.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace mx;

namespace {

// Missing parent folders are made first, so a test can place a file under report or report0 before
// anything else has created them; ASSERT_TRUE in a void helper returns from the helper only, and
// the calling test goes on.
void writeFile(const QString &path, const QByteArray &content) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
}

// A missing or unreadable file reads as an empty array, so a content comparison fails instead of
// throwing.
QByteArray readFile(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Each case pairs what was typed with the expected bare name; an accepted name is trimmed and gets
// ".rmf" when it has no extension, so "invoice" becomes "<home>/report/invoice.rmf" and
// "<home>/report0/invoice.rmf".
TEST(ReportFiles, OnlyBareNamesAreAccepted) {
    test::TestHome home;
    struct Case {
        const char *typed;
        const char *name; // "" = refused
    } cases[] = {
        {"bjdetail.rmf", "bjdetail.rmf"},
        {"  packing.rmf  ", "packing.rmf"}, // surrounding blanks are trimmed
        {"invoice", "invoice.rmf"},         // the engine's default extension
        {"报价单.rmf", "报价单.rmf"},
        {"../x.rmf", ""},
        {"..\\x.rmf", ""},
        {"sub/x.rmf", ""},
        {"/etc/passwd", ""},
        {"c:x.rmf", ""},
        {"..", ""},
        {".", ""},
        {"", ""},
        {"   ", ""},
        {"a\nb.rmf", ""},
    };
    for (const Case &c : cases) {
        const QString typed = QString::fromUtf8(c.typed);
        // One test runs every case, so the trace labels each failure with the typed text.
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(safeReportFileName(typed), QString::fromUtf8(c.name));
        // A nonempty expected name marks an accepted case.
        if (*c.name) {
            EXPECT_EQ(reportFilePath(typed),
                      QDir(home.folder()).filePath(QStringLiteral("report/")) + QString::fromUtf8(c.name));
            EXPECT_EQ(factoryReportFilePath(typed),
                      QDir(home.folder()).filePath(QStringLiteral("report0/")) + QString::fromUtf8(c.name));
        } else {
            EXPECT_TRUE(reportFilePath(typed).isEmpty());
            EXPECT_TRUE(factoryReportFilePath(typed).isEmpty());
            // A refused name also never counts as existing, even when a file of that spelling is
            // reachable.
            EXPECT_FALSE(reportFileExists(typed));
        }
    }
}

TEST(ReportFiles, ExistenceIsCheckedInsideTheReportFolder) {
    test::TestHome home;
    writeFile(home.folder() + QStringLiteral("/report/bjdetail.rmf"), "{}");
    writeFile(home.folder() + QStringLiteral("/x.rmf"), "{}");
    EXPECT_TRUE(reportFileExists(QStringLiteral(" bjdetail.rmf ")));
    EXPECT_FALSE(reportFileExists(QStringLiteral("packing.rmf")));
    // the file exists one level up, but the name leads out of the folder
    EXPECT_FALSE(reportFileExists(QStringLiteral("../x.rmf")));
    // a link inside the folder that points outside it is not a layout of ours
    ASSERT_TRUE(QFile::link(home.folder() + QStringLiteral("/x.rmf"),
                            home.folder() + QStringLiteral("/report/link.rmf")));
    // The link sits inside the report folder but resolves to x.rmf one level up, so the check must
    // follow links before deciding the file is inside the folder.
    EXPECT_FALSE(reportFileExists(QStringLiteral("link.rmf")));
}

// The trailing blank in the name is trimmed before the factory copy is looked up.
TEST(ReportFiles, RestoreOverwritesAChangedLayout) {
    test::TestHome home;
    const QString inUse = home.folder() + QStringLiteral("/report/bjdetail.rmf");
    writeFile(home.folder() + QStringLiteral("/report0/bjdetail.rmf"), "factory");
    writeFile(inUse, "changed by the administrator");
    EXPECT_EQ(restoreFactoryLayout(QStringLiteral("bjdetail.rmf ")), RestoreResult::Restored);
    EXPECT_EQ(readFile(inUse), QByteArray("factory"));
    // After a restore no "<name>.part" file may remain next to the layout in use.
    EXPECT_FALSE(QFile::exists(inUse + QStringLiteral(".part")));
}

// A missing factory copy gives NoFactoryCopy, while a name that leads out of the folder or is
// empty gives Refused; in every case the file in use keeps its content.
TEST(ReportFiles, RestoreRefusalsLeaveTheLayoutInUse) {
    test::TestHome home;
    const QString inUse = home.folder() + QStringLiteral("/report/packing.rmf");
    writeFile(inUse, "mine");
    writeFile(home.folder() + QStringLiteral("/x.rmf"), "outside");
    EXPECT_EQ(restoreFactoryLayout(QStringLiteral("packing.rmf")), RestoreResult::NoFactoryCopy);
    EXPECT_EQ(restoreFactoryLayout(QStringLiteral("../x.rmf")), RestoreResult::Refused);
    EXPECT_EQ(restoreFactoryLayout(QString()), RestoreResult::Refused);
    EXPECT_EQ(readFile(inUse), QByteArray("mine"));
}

// No report folder exists here, so restoring must create it before copying.
TEST(ReportFiles, RestoreIntoAMissingReportFolder) {
    test::TestHome home;
    writeFile(home.folder() + QStringLiteral("/report0/invoice.rmf"), "factory");
    EXPECT_EQ(restoreFactoryLayout(QStringLiteral("invoice.rmf")), RestoreResult::Restored);
    EXPECT_EQ(readFile(home.folder() + QStringLiteral("/report/invoice.rmf")), QByteArray("factory"));
}

// Installing copies every shipped .rmf into report0, replacing older factory copies, but into
// report only where no layout is there yet; the returned list names only layouts newly placed in
// report, and other extensions are skipped.
TEST(ReportFiles, InstallKeepsChangedLayoutsAndRefreshesFactoryCopies) {
    test::TestHome home;
    QTemporaryDir shipped;
    writeFile(shipped.filePath(QStringLiteral("bjdetail.rmf")), "new factory");
    writeFile(shipped.filePath(QStringLiteral("packing.rmf")), "packing factory");
    writeFile(shipped.filePath(QStringLiteral("notes.txt")), "not a layout");
    writeFile(home.folder() + QStringLiteral("/report/bjdetail.rmf"), "changed");
    writeFile(home.folder() + QStringLiteral("/report0/bjdetail.rmf"), "old factory");

    const QStringList installed = installFactoryLayouts(shipped.path());
    EXPECT_EQ(installed, QStringList{QStringLiteral("packing.rmf")});
    EXPECT_EQ(readFile(home.folder() + QStringLiteral("/report/bjdetail.rmf")), QByteArray("changed"));
    EXPECT_EQ(readFile(home.folder() + QStringLiteral("/report/packing.rmf")), QByteArray("packing factory"));
    EXPECT_EQ(readFile(home.folder() + QStringLiteral("/report0/bjdetail.rmf")), QByteArray("new factory"));
    EXPECT_EQ(readFile(home.folder() + QStringLiteral("/report0/packing.rmf")),
              QByteArray("packing factory"));
    EXPECT_FALSE(QFile::exists(home.folder() + QStringLiteral("/report/notes.txt")));

    // a second start changes nothing
    EXPECT_TRUE(installFactoryLayouts(shipped.path()).isEmpty());
}

// Every seeded reportlst row must name a layout that, after installing from the build's shipped
// folder, exists both in use and as a factory copy.
TEST(ReportFiles, ShippedLayoutsCoverTheSeededRows) {
    test::TestHome home;
    const QStringList installed = installFactoryLayouts(QStringLiteral(MX_SOURCE_REPORT0));
    Connection &c = home.dm().ADOCon;
    QSqlQuery q = c.exec(QStringLiteral("select reportfile from reportlst"));
    int rows = 0;
    while (q.next()) {
        ++rows;
        const QString file = q.value(0).toString();
        SCOPED_TRACE(file.toStdString());
        EXPECT_TRUE(reportFileExists(file));
        EXPECT_TRUE(QFile::exists(factoryReportFilePath(file)));
    }
    // Requiring at least one row keeps an empty table from passing.
    EXPECT_GT(rows, 0);
}

// Nothing of a print may be written over the database, its side files or its backups, however
// the path is spelled; everything else may.
TEST(ReportFiles, TheDatabaseAndItsBackupsAreNeverWrittenByAPrint) {
    // Two links are set up first: report/db.rmf points at the database file, and worklink points
    // at the works folder. They let the table check that a refused path stays refused when it is
    // reached through a link.
    test::TestHome home;
    const QString h = home.folder();
    QDir(h).mkpath(QStringLiteral("report"));
    QDir(h).mkpath(QStringLiteral("BAK2"));
    QDir(h).mkpath(QStringLiteral("backgrounds"));
    ASSERT_TRUE(QFile::link(home.settings().path, h + QStringLiteral("/report/db.rmf")));
    ASSERT_TRUE(QFile::link(h + QStringLiteral("/works"), h + QStringLiteral("/worklink")));
    struct Case {
        const char *path; // under the program folder
        bool refused;
    } cases[] = {
        {"/works/mxdb.db", true},
        {"/works/mxdb.db-wal", true},
        {"/works/mxdb.db-shm", true},
        {"/works/mxdb.db-journal", true},
        {"/works/mxdb.db.before-restore", true},
        {"/works/connection.ini", true},
        {"/report/../works/mxdb.db", true},
        {"/report/db.rmf", true},       // a link to the database
        {"/worklink/page.html", true},  // through a linked folder
        {"/BAK/mxdb.db", true},
        {"/BAK2/page.pdf", true},
        {"/bak/list.xlsx", true},
        {"/2024/works/mxdb.db", true},  // the year's copy
        {"/elsewhere/mxdb.dump", true},
        {"/report/plandetail.rmf", false},
        {"/out.pdf", false},
        {"/backgrounds/page.jpg", false},
        {"/exports/mxdb-list.xlsx", false},
    };
    for (const Case &c : cases) {
        const QString path = h + QLatin1String(c.path);
        // A nonempty refusal text means the path is refused; the allowed cases include names that
        // merely start like the database's, such as mxdb-list.xlsx.
        EXPECT_EQ(!protectedPathRefusal(path).isEmpty(), c.refused) << c.path;
    }
}
