// The quotation's print first copies the missing sample pictures from the host folder.
#include "export/exportprint.h"
#include "support/testhome.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace mx;

namespace {

void writeFile(const QString &path, const QByteArray &bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray readFile(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(QuotationPictures, MissingLocalPicturesAreCopiedIntoTheirCategoryFolder) {
    test::TestHome home;
    const QString local = home.folder() + QStringLiteral("/picture");
    const QString host = home.folder() + QStringLiteral("/host");
    writeFile(host + QStringLiteral("/02/A-100.jpg"), "host 02");
    writeFile(host + QStringLiteral("/A-100.jpg"), "host root");
    writeFile(host + QStringLiteral("/B-1.jpg"), "host b");
    writeFile(local + QStringLiteral("/B-1.jpg"), "local b");
    writeFile(host + QStringLiteral("/secret.jpg"), "outside");
    const QVector<SamplePictureRow> rows{{QStringLiteral("02"), QStringLiteral("A-100")},
                                         {QStringLiteral("  "), QStringLiteral("A-100")},
                                         {QString(), QStringLiteral("B-1")},
                                         {QStringLiteral(".."), QStringLiteral("secret")},
                                         {QString(), QStringLiteral("../host/secret")},
                                         {QString(), QStringLiteral("NONE")}};
    EXPECT_TRUE(copyHostPictures(local, host, rows).isEmpty());
    // with the category: picture/02/A-100.jpg, the folder made first; without: picture/A-100.jpg
    EXPECT_EQ(readFile(local + QStringLiteral("/02/A-100.jpg")), QByteArray("host 02"));
    EXPECT_EQ(readFile(local + QStringLiteral("/A-100.jpg")), QByteArray("host root"));
    // a local picture is kept
    EXPECT_EQ(readFile(local + QStringLiteral("/B-1.jpg")), QByteArray("local b"));
    // codes that would leave the folders copy nothing
    EXPECT_FALSE(QFile::exists(local + QStringLiteral("/secret.jpg")));
    EXPECT_FALSE(QFile::exists(home.folder() + QStringLiteral("/secret.jpg")));
    // no separator is lost between the folder and the category ("picture02")
    EXPECT_FALSE(QFile::exists(home.folder() + QStringLiteral("/picture02")));
}

TEST(QuotationPictures, AFailedCopyIsReportedPerLineAndTheOthersGoOn) {
    test::TestHome home;
    const QString local = home.folder() + QStringLiteral("/picture");
    const QString host = home.folder() + QStringLiteral("/host");
    writeFile(host + QStringLiteral("/03/C-1.jpg"), "c");
    writeFile(host + QStringLiteral("/D-1.jpg"), "d");
    // a file where the category folder should be: the copy into it fails
    writeFile(local + QStringLiteral("/03"), "not a folder");
    const QStringList failed = copyHostPictures(
        local, host, {{QStringLiteral("03"), QStringLiteral("C-1")}, {QString(), QStringLiteral("D-1")}});
    EXPECT_EQ(failed, QStringList{QStringLiteral("C-1")});
    EXPECT_EQ(readFile(local + QStringLiteral("/D-1.jpg")), QByteArray("d"));
}

} // namespace
