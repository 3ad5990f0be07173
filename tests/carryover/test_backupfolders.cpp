// The backup folders have one spelling each, and a folder already there under another spelling
// is the one used.
#include "admin/backup.h"
#include "support/testhome.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace mx;
using namespace mx::test;

TEST(BackupFolders, OneSpellingEachAndAnExistingFolderWhateverItsCase) {
    const struct {
        QStringList existing;
        const char *name;
        const char *expected;
    } cases[] = {
        {{}, "BAK", "BAK"},
        {{"bak"}, "BAK", "bak"},
        {{"Bak", "BAK3"}, "BAK", "Bak"},
        {{"bak3"}, "BAK3", "bak3"},
        {{"bak3"}, "BAK0", "BAK0"},
        {{"BAK", "bak"}, "BAK", "BAK"}, // made on another system: the exact spelling first
    };
    for (const auto &k : cases) {
        QTemporaryDir dir;
        for (const QString &d : k.existing)
            QDir(dir.path()).mkdir(d);
        EXPECT_EQ(backupFolderPath(dir.path(), QString::fromLatin1(k.name)),
                  dir.path() + QLatin1Char('/') + QString::fromLatin1(k.expected))
            << k.name << " with " << k.existing.join(QLatin1Char(',')).toStdString();
    }
    // a file of that name is no folder
    QTemporaryDir dir;
    QFile f(dir.path() + QStringLiteral("/bak"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_EQ(backupFolderPath(dir.path(), QStringLiteral("BAK")), dir.path() + QStringLiteral("/BAK"));
}

// The exit backup writes into the folders already there, whatever their case, and makes no twins.
TEST(BackupFolders, TheExitBackupUsesTheFoldersAlreadyThere) {
    TestHome home;
    Tfrdm &dm = home.dm();
    const DbSettings s = dm.ADOCon.settings();
    QDir(home.folder()).mkdir(QStringLiteral("bak"));
    QDir(home.folder()).mkdir(QStringLiteral("Bak3"));
    dm.disconnectAll();
    const ExitBackupResult r = exitBackup(s, home.folder(), QDate(2024, 6, 5)); // a Wednesday
    EXPECT_TRUE(r.ok);
    const QString copy = QLatin1Char('/') + backupFileName(s);
    EXPECT_TRUE(QFile::exists(home.folder() + QStringLiteral("/bak") + copy));
    EXPECT_TRUE(QFile::exists(home.folder() + QStringLiteral("/Bak3") + copy));
    QStringList folders = QDir(home.folder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    folders.removeAll(QStringLiteral("works"));
    folders.removeAll(QStringLiteral("hostpicture")); // the new office's picture folder
    folders.sort();
    EXPECT_EQ(folders, QStringList({QStringLiteral("Bak3"), QStringLiteral("bak")}));
}
