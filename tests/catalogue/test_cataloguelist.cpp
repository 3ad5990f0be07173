/*
 * Google Test cases for the catalogue list query and its row limit, the mark toggle and its time
 * stamp, sample picture paths, copying pictures from the host folder and where the office's host
 * picture folder is stored and resolved. Each test builds a fresh office with TestHome and fills
 * tables directly through the connection or the fixture helpers. The list tests open the catalogue
 * dataset with openCatalogueList and read it record by record; the picture tests compare returned
 * paths and HostPicture results.
 */
#include "admin/options.h"
#include "catalogue/cataloguelist.h"
#include "data/dm.h"
#include "shell/startup.h"
#include "fixture.h"
#include "support/testhome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace mx;
using namespace mx::test;

TEST(CatalogueList, SamplesWithoutManufacturerAreInNoList) {
    TestHome home;
    Tfrdm &dm = home.dm();
    Connection &c = dm.ADOCon;
    addProvider(c, QStringLiteral("000001"), QStringLiteral("F01"), QStringLiteral("一厂"));
    addSample(c, QStringLiteral("0000000002"), QStringLiteral("B2"), QStringLiteral("000001"));
    addSample(c, QStringLiteral("0000000001"), QStringLiteral("A1"), QStringLiteral("000001"));
    // Its provider 000099 does not exist, so this sample joins no list.
    addSample(c, QStringLiteral("0000000003"), QStringLiteral("C3"), QStringLiteral("000099"));
    openCatalogueList(*dm.Aqkcsp);
    ASSERT_EQ(dm.Aqkcsp->recordCount(), 2);
    // ordered by company code, with the manufacturer's columns
    EXPECT_EQ(dm.Aqkcsp->value(QStringLiteral("gsbh")).toString(), QStringLiteral("A1"));
    EXPECT_EQ(dm.Aqkcsp->value(QStringLiteral("id")).toString(), QStringLiteral("F01"));
    EXPECT_EQ(dm.Aqkcsp->value(QStringLiteral("name")).toString(), QStringLiteral("一厂"));
    EXPECT_EQ(dm.Aqkcsp->value(QStringLiteral("intno")).toString(), QStringLiteral("0000000001"));

    // a caller's condition with a bound parameter
    openCatalogueList(*dm.Aqkcsp, {QStringLiteral("and (gsbh like :p1)")},
                      {{QStringLiteral("p1"), QStringLiteral("%B%")}});
    ASSERT_EQ(dm.Aqkcsp->recordCount(), 1);
    EXPECT_EQ(dm.Aqkcsp->value(QStringLiteral("gsbh")).toString(), QStringLiteral("B2"));
}

TEST(CatalogueList, AtMostFiveThousandRows) {
    TestHome home;
    Tfrdm &dm = home.dm();
    Connection &c = dm.ADOCon;
    addProvider(c, QStringLiteral("000001"), QStringLiteral("F01"));
    // 5003 samples in one statement
    c.exec(QStringLiteral("insert into product (intno, gsbh, pvintno, szbj) "
                          "with recursive n(i) as (select 1 union all select i + 1 from n where i < 5003) "
                          "select cast(1000000000 + i as text), 'G' || cast(100000 + i as text), '000001', "
                          "false from n"));
    ASSERT_EQ(countRows(c, QStringLiteral("select count(*) from product")), 5003);
    openCatalogueList(*dm.Aqkcsp);
    EXPECT_EQ(dm.Aqkcsp->recordCount(), kCatalogueListLimit);
    dm.Aqkcsp->last();
    // The list stops at its limit in company-code order: the 5000th row is G100000 + 5000 =
    // G105000.
    EXPECT_EQ(dm.Aqkcsp->value(QStringLiteral("gsbh")).toString(), QStringLiteral("G105000"));
}

TEST(CatalogueList, ToggleStampsEveryChangeOfTheMark) {
    TestHome home;
    Tfrdm &dm = home.dm();
    Connection &c = dm.ADOCon;
    addProvider(c, QStringLiteral("000001"), QStringLiteral("F01"));
    addSample(c, QStringLiteral("0000000001"), QStringLiteral("A1"), QStringLiteral("000001"));
    addSample(c, QStringLiteral("0000000002"), QStringLiteral("A2"), QStringLiteral("000001"));
    openCatalogueList(*dm.Aqkcsp);
    auto stored = [&](const char *col) {
        return c.scalar(
            QStringLiteral("select %1 from product where intno='0000000001'").arg(QLatin1String(col)));
    };

    toggleSelected(*dm.Aqkcsp);
    EXPECT_TRUE(stored("szbj").toBool());
    EXPECT_TRUE(stored("sptime").toDateTime().isValid());
    // unticking stamps the time too
    c.exec(QStringLiteral("update product set sptime=:p1"),
           {{QStringLiteral("p1"), QDateTime(QDate(2001, 1, 1), QTime(8, 0))}});
    dm.Aqkcsp->refresh();
    toggleSelected(*dm.Aqkcsp);
    EXPECT_FALSE(stored("szbj").toBool());
    // A year after 2001 shows that unticking stamps the time as well.
    EXPECT_GT(stored("sptime").toDateTime().date().year(), 2001);
    // ticked again: marked, with the last tick's time
    c.exec(QStringLiteral("update product set sptime=:p1 where intno='0000000001'"),
           {{QStringLiteral("p1"), QDateTime(QDate(2001, 1, 1), QTime(8, 0))}});
    dm.Aqkcsp->refresh();
    // before is one second back and the check drops its milliseconds; e.g. 10:00:04.750 becomes
    // 10:00:04.000, so a stored time kept to whole seconds still compares as not earlier.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    toggleSelected(*dm.Aqkcsp);
    EXPECT_TRUE(stored("szbj").toBool());
    EXPECT_GE(stored("sptime").toDateTime(), before.addMSecs(-before.time().msec()));
    // the other sample is untouched
    EXPECT_FALSE(c.scalar(QStringLiteral("select szbj from product where intno='0000000002'")).toBool());
    EXPECT_EQ(c.scalar(QStringLiteral("select sptime from product where intno='0000000002'"))
                  .toDateTime()
                  .date()
                  .year(),
              2001);
}

TEST(CatalogueList, ToggleOnAnEmptyListDoesNothing) {
    TestHome home;
    Tfrdm &dm = home.dm();
    openCatalogueList(*dm.Aqkcsp);
    // No samples are added, so the list is empty and the toggle must not throw.
    EXPECT_NO_THROW(toggleSelected(*dm.Aqkcsp));
}

// Blank or spaced category codes put the file straight in the folder; both parts are trimmed; an
// empty company code, "..", "/" or "\\" in either part gives an empty path.
TEST(CataloguePictures, FileByCategoryAndCompanyCode) {
    const QString f = QStringLiteral("/pics");
    struct Case {
        const char *splbh, *gsbh, *expected;
    } cases[] = {
        {"", "AB-1", "/pics/AB-1.jpg"},
        {"   ", " AB-1 ", "/pics/AB-1.jpg"},
        {"A1", "X9", "/pics/A1/X9.jpg"},
        {" A1 ", "X9  ", "/pics/A1/X9.jpg"},
        {"A1", "", ""},
        {"..", "X9", ""},
        {"A1", "../X9", ""},
        {"A1", "a\\b", ""},
    };
    for (const Case &k : cases)
        EXPECT_EQ(samplePictureFile(f, QString::fromUtf8(k.splbh), QString::fromUtf8(k.gsbh)),
                  QString::fromUtf8(k.expected))
            << k.splbh << "|" << k.gsbh;
}

TEST(CataloguePictures, MissingLocalFileComesFromTheHost) {
    TestHome home;
    const QString local = home.folder() + QStringLiteral("/picture");
    const QString host = home.folder() + QStringLiteral("/host");
    QDir().mkpath(host + QStringLiteral("/A1"));
    QFile h(host + QStringLiteral("/A1/X9.jpg"));
    ASSERT_TRUE(h.open(QIODevice::WriteOnly));
    h.write("jpeg");
    h.close();

    EXPECT_EQ(localPictureFolder(), QDir(home.folder()).filePath(QStringLiteral("picture")));
    // An unknown code or an empty host folder both give NoHostFile.
    EXPECT_EQ(fetchHostPicture(local, host, QStringLiteral("A1"), QStringLiteral("NONE"), true),
              HostPicture::NoHostFile);
    EXPECT_EQ(fetchHostPicture(local, {}, QStringLiteral("A1"), QStringLiteral("X9"), true),
              HostPicture::NoHostFile);
    // without the subfolder the copy fails, and the caller goes on with its message
    EXPECT_EQ(fetchHostPicture(local, host, QStringLiteral("A1"), QStringLiteral("X9"), false),
              HostPicture::CopyFailed);
    EXPECT_EQ(fetchHostPicture(local, host, QStringLiteral("A1"), QStringLiteral("X9"), true),
              HostPicture::Copied);
    EXPECT_TRUE(QFile::exists(local + QStringLiteral("/A1/X9.jpg")));
    // Once copied, the local file is found and no copy is made.
    EXPECT_EQ(fetchHostPicture(local, host, QStringLiteral("A1"), QStringLiteral("X9"), true),
              HostPicture::LocalPresent);
    EXPECT_EQ(fetchHostPicture(local, host, QStringLiteral("A1"), QStringLiteral(""), true),
              HostPicture::NoPicture);

    Connection &c = home.dm().ADOCon;
    // The surrounding spaces are trimmed when the folder is read.
    c.exec(QStringLiteral("update config set picpath=:p1"),
           {{QStringLiteral("p1"), QStringLiteral("  /srv/pics  ")}});
    EXPECT_EQ(hostPictureFolder(c), QStringLiteral("/srv/pics"));
}

// A new office's own host picture folder goes with the office: moved, or its database restored
// into an office elsewhere, it finds the pictures in its own program folder and never in the
// first one's. A folder the operator sets stays as set.
TEST(CatalogueList, TheOfficesOwnPictureFolderFollowsTheOffice) {
    TestHome home;
    Tfrdm &dm = home.dm();
    Connection &c = dm.ADOCon;
    auto stored = [&] { return c.scalar(QStringLiteral("select picpath from config")).toString(); };
    // A new office stores the relative "hostpicture/", resolved against the home folder and
    // created as a directory.
    EXPECT_EQ(stored(), QStringLiteral("hostpicture/"));
    EXPECT_EQ(hostPictureFolder(c), QDir(home.folder()).filePath(QStringLiteral("hostpicture/")));
    EXPECT_TRUE(QFileInfo(hostPictureFolder(c)).isDir());

    // an office saved by an older start, with the full path of its own folder: made relative
    c.exec(QStringLiteral("update config set picpath = :p1"),
           {{QStringLiteral("p1"), firstPictureFolder(home.folder())}});
    Connection &again = home.restart().ADOCon;
    EXPECT_EQ(again.scalar(QStringLiteral("select picpath from config")).toString(), QStringLiteral("hostpicture/"));

    // the options page shows the full path and an unchanged save keeps the option relative
    OtherSettingsPage page = loadOtherSettingsPage(*home.dm().Atconfig);
    // The options page shows the resolved full path, and saving it unchanged stores the relative
    // form again.
    EXPECT_EQ(page.picturePath, firstPictureFolder(home.folder()));
    saveOtherSettingsPage(*home.dm().Atconfig, page);
    EXPECT_EQ(again.scalar(QStringLiteral("select picpath from config")).toString(), QStringLiteral("hostpicture/"));

    // the program folder moved: the pictures are found where the office now is
    QTemporaryDir moved;
    ASSERT_TRUE(moved.isValid());
    ASSERT_TRUE(QDir().mkpath(moved.filePath(QStringLiteral("hostpicture/A1"))));
    QFile pic(moved.filePath(QStringLiteral("hostpicture/A1/X9.jpg")));
    ASSERT_TRUE(pic.open(QIODevice::WriteOnly));
    pic.write("jpeg");
    pic.close();
    // MARVIX_HOME is pointed at the moved folder so the relative option resolves there, and it is
    // set back afterwards.
    const QByteArray home0 = qgetenv("MARVIX_HOME");
    qputenv("MARVIX_HOME", moved.path().toLocal8Bit());
    const QString host = hostPictureFolder(again);
    EXPECT_EQ(QDir::cleanPath(host), QDir::cleanPath(moved.filePath(QStringLiteral("hostpicture"))));
    // No note is given for a folder that resolves as expected.
    EXPECT_EQ(hostPictureFolderNote(host), QString());
    EXPECT_EQ(fetchHostPicture(localPictureFolder(), host, QStringLiteral("A1"), QStringLiteral("X9"), true),
              HostPicture::Copied);
    EXPECT_TRUE(QFile::exists(moved.filePath(QStringLiteral("picture/A1/X9.jpg"))));
    qputenv("MARVIX_HOME", home0);

    // a folder the operator sets is kept as set
    page = loadOtherSettingsPage(*home.dm().Atconfig);
    page.picturePath = QStringLiteral("/srv/pics");
    saveOtherSettingsPage(*home.dm().Atconfig, page);
    // A path the operator sets is kept as an absolute path, stored with a trailing slash.
    EXPECT_EQ(again.scalar(QStringLiteral("select picpath from config")).toString(), QStringLiteral("/srv/pics/"));
    EXPECT_EQ(hostPictureFolder(again), QStringLiteral("/srv/pics/"));
}
