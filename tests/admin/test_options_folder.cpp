// The host picture folder: a new office under a long program folder still gets one, and 其它设置
// refuses only a folder box whose path does not fit, keeping everything typed on the page.
#include "admin/options.h"
#include "admin/ui/admindialogs.h"
#include "admin/ui/config.h"
#include "data/dm.h"
#include "shell/session.h"
#include "shell/startup.h"
#include "support/recorders.h"
#include "support/testhome.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>

using namespace mx;

namespace {

QString S(const char *s) { return QString::fromUtf8(s); }

QString configText(Connection &c, const char *column) {
    return c.scalar(QStringLiteral("select %1 from config").arg(QString::fromLatin1(column))).toString();
}

void retype(QLineEdit *e, const QString &text) {
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, text);
}

} // namespace

class OptionsFolder : public QObject {
    Q_OBJECT
    test::RecordingPrompts m_prompts;
    test::RecordingBoxes m_boxes;

private slots:
    void init() { test::beginRecording(m_prompts, m_boxes); }
    void cleanup() { test::endRecording(); }

    // A program folder of 90 characters: the new office's picture folder is there, and the
    // options page shows it.
    void aLongProgramFolderGetsItsPictureFolder() {
        test::TestHome home;
        const QByteArray before = qgetenv("MARVIX_HOME");
        const QString deep = QDir(home.folder()).filePath(S("a-rather-long-folder-name-for-the-program/") +
                                                          S("and-one-more-level-below-it"));
        QVERIFY(deep.size() > 60);
        QVERIFY(QDir().mkpath(deep + S("/works")));
        qputenv("MARVIX_HOME", deep.toLocal8Bit());
        DbSettings settings = home.settings();
        if (!settings.isPostgres())
            settings.path = deep + S("/works/mxdb.db");
        {
            Tfrdm dm;
            openDatabaseAtStart(dm, settings);
            const QString expected = deep + S("/hostpicture/");
            // stored relative to the program folder, shown as the full path
            QCOMPARE(configText(dm.ADOCon, "picpath"), S("hostpicture/"));
            QVERIFY(QDir(expected).exists());
            auto *w = new Tfrconfig(dm);
            w->setAttribute(Qt::WA_DeleteOnClose);
            QPointer<Tfrconfig> alive(w);
            w->show();
            QTabBar *tabs = w->PageControl1->tabBar();
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(Tfrconfig::OtherPage).center());
            QCOMPARE(w->EditPicPath->text(), expected);
            w->close();
            QTRY_VERIFY(alive.isNull());
        }
        qputenv("MARVIX_HOME", before);
    }

    // A folder too long for its option: the refusal names the box, the window stays with every
    // choice typed, nothing is written; a folder that fits then saves them all.
    void aFolderTooLongKeepsWhatWasTyped() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        const QString picBefore = configText(c, "picpath");
        auto *w = new Tfrconfig(dm);
        w->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<Tfrconfig> alive(w);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QTabBar *tabs = w->PageControl1->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(Tfrconfig::OtherPage).center());
        const QString tooLong = S("/srv/") + QString(300, QLatin1Char('p'));
        retype(w->EditPicPath, tooLong);
        retype(w->EditOtherPrefix, S("MX"));
        retype(w->EditTopPath, S("/mnt/front"));
        w->ComboSampleTree->setCurrentText(S("否"));
        w->RadioCode2->setChecked(true);
        QTest::mouseClick(w->BtnOtherOk, Qt::LeftButton);

        QVERIFY(!alive.isNull());
        QVERIFY(w->isVisible());
        QCOMPARE(m_prompts.messages.size(), 1);
        QVERIFY2(m_prompts.messages.first().contains(S("主机图片")), qPrintable(m_prompts.messages.first()));
        QCOMPARE(w->EditPicPath->text(), tooLong);
        QCOMPARE(w->EditOtherPrefix->text(), S("MX"));
        QCOMPARE(w->EditTopPath->text(), S("/mnt/front"));
        QCOMPARE(w->ComboSampleTree->currentText(), S("否"));
        QVERIFY(w->RadioCode2->isChecked());
        QVERIFY(w->EditPicPath->hasFocus());
        QCOMPARE(configText(c, "picpath"), picBefore);
        QCOMPARE(configText(c, "prechar"), QString());
        if (const QByteArray dir = qgetenv("MX_SCREENSHOT_DIR"); !dir.isEmpty())
            w->grab().save(QString::fromLocal8Bit(dir) + S("/options_folder_refused.png"));

        retype(w->EditPicPath, S("/srv/pictures"));
        QTest::mouseClick(w->BtnOtherOk, Qt::LeftButton);
        QTRY_VERIFY(alive.isNull());
        QCOMPARE(configText(c, "picpath"), S("/srv/pictures/"));
        QCOMPARE(configText(c, "prechar"), S("MX"));
        QCOMPARE(configText(c, "toppath"), S("/mnt/front/"));
        QVERIFY(!c.scalar(S("select prolevel from config")).toBool());
        QVERIFY(c.scalar(S("select autobj from config")).toBool());
    }

    // A code prefix that no picture file name may hold is refused on either page, once, with why;
    // nothing is written and the window stays.
    void aPrefixNoFileNameMayHoldIsRefused_data() {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("prefix");
        for (const char *p : {"A/B", "A\\B", "A:B", ".."}) {
            QTest::addRow("其它设置 %s", p) << int(Tfrconfig::OtherPage) << S(p);
            QTest::addRow("数据设置 %s", p) << int(Tfrconfig::DataPage) << S(p);
        }
    }
    void aPrefixNoFileNameMayHoldIsRefused() {
        QFETCH(int, page);
        QFETCH(QString, prefix);
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        auto *w = new Tfrconfig(dm);
        w->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<Tfrconfig> alive(w);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QTabBar *tabs = w->PageControl1->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(page).center());
        retype(page == Tfrconfig::OtherPage ? w->EditOtherPrefix : w->EditPrefix, prefix);
        QTest::mouseClick(page == Tfrconfig::OtherPage ? w->BtnOtherOk : w->BtnDataOk, Qt::LeftButton);
        QCOMPARE(m_prompts.messages, QStringList{PrefixUnsafe});
        QVERIFY(!alive.isNull());
        QCOMPARE(configText(c, "prechar"), QString());
        w->close();
    }
};

QTEST_MAIN(OptionsFolder)
#include "test_options_folder.moc"
