#include "data/lastfolder.h"
#include "support/testhome.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace mx;

namespace {
QString S(const char *s) {
    return QString::fromUtf8(s);
}
} // namespace

// The file dialogs start where a file was last chosen, while that folder is there, else in the
// program folder; a cancelled dialog (an empty choice) changes nothing.
TEST(FileDialogFolder, LastFolderUsedElseTheProgramFolder) {
    test::TestHome home;
    const QString start = fileDialogFolder();
    // whatever an earlier choice of this run left, a folder that is gone is no start
    EXPECT_TRUE(start == home.folder() || QDir(start).exists()) << start.toStdString();
    {
        QTemporaryDir chosen;
        const QString file = chosen.filePath(S("报价 单.xlsx"));
        EXPECT_EQ(rememberFileChoice(file), file);
        EXPECT_EQ(fileDialogFolder(), chosen.path());
        EXPECT_EQ(fileDialogStart(S("a.xlsx")), chosen.filePath(S("a.xlsx")));
        // a cancelled dialog
        EXPECT_EQ(rememberFileChoice(QString()), QString());
        EXPECT_EQ(fileDialogFolder(), chosen.path());
        // a folder chosen is the folder itself
        QDir(chosen.path()).mkdir(S("sub"));
        rememberFileChoice(chosen.filePath(S("sub")));
        EXPECT_EQ(fileDialogFolder(), chosen.filePath(S("sub")));
    }
    EXPECT_EQ(fileDialogFolder(), home.folder());
    EXPECT_EQ(fileDialogStart(QString()), home.folder());
}
