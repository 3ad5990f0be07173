// A new office's first start: the database is made by the start-up itself, and the windows that
// show pictures find a host picture folder there without asking for one, and ask once it is gone.
#include "catalogue/ui/register.h"
#include "data/connection.h"
#include "data/dm.h"
#include "partners/ui/register.h"
#include "shell/session.h"
#include "shell/startup.h"
#include "shell/ui/main.h"
#include "shell/ui/password.h"
#include "shell/ui/prompts.h"
#include "support/testhome.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QToolBar>
#include <QtTest>

using namespace mx;

namespace {

const QString kNoHostFolder = QStringLiteral("没有设置主机图片位置,请到系统设置选项进行设置！");

struct RecordingPrompts : Prompts {
    QStringList messages;
    void message(QWidget *, Kind, const QString &, const QString &text) override { messages << text; }
    bool question(QWidget *, const QString &, const QString &) override { return false; }
};

} // namespace

class TestNewOffice : public QObject {
    Q_OBJECT
private slots:
    void firstStartNeedsNoPictureFolder();
};

void TestNewOffice::firstStartNeedsNoPictureFolder() {
    test::TestHome home; // a program folder with no database in it yet
    home.makeEmptyDatabase(); // on a server: the empty database an office starts on
    RecordingPrompts prompts;
    Prompts::install(&prompts);
    session().reset();
    {
        Tfrdm dm;
        Tfrmain w(dm);
        registerCatalogueCommands();
        registerPartnersCommands();
        w.hooks().terminate = [] {};
        w.hooks().execModal = [](QDialog &d) {
            if (auto *login = qobject_cast<TFrpassword *>(&d)) {
                login->ComboBox1->setEditText(QStringLiteral("473"));
                login->Edit1->setText(QStringLiteral("473"));
                login->BokClick();
                return d.result();
            }
            return int(QDialog::Accepted);
        };
        w.show();
        QVERIFY(w.FormShow());
        QVERIFY(QTest::qWaitForWindowExposed(&w));

        // kept relative to the program folder, so that it follows the office
        const QString option = dm.ADOCon.scalar(QStringLiteral("select picpath from config")).toString();
        QCOMPARE(option, ownPictureFolderOption());
        const QString folder = folderInUse(option);
        QCOMPARE(folder, firstPictureFolder(home.folder()));
        QVERIFY(QDir(folder).exists());

        // the windows of the first hour: customers, the catalogue, each opened and closed twice
        QToolBar *bar = w.findChild<QToolBar *>(QStringLiteral("ToolBar1"));
        const auto openAndClose = [&](const char *button) {
            const QWidgetList before = QApplication::topLevelWidgets();
            QTest::mouseClick(bar->widgetForAction(w.toolButton(QString::fromLatin1(button))), Qt::LeftButton);
            QWidget *opened = nullptr;
            QTRY_VERIFY((opened = [&]() -> QWidget * {
                for (QWidget *t : QApplication::topLevelWidgets())
                    if (t->isVisible() && !before.contains(t))
                        return t;
                for (QWidget *t : w.findChildren<QWidget *>())
                    if (t->isWindow() && t->isVisible() && t != &w)
                        return t;
                return nullptr;
            }()));
            opened->close();
            QTRY_VERIFY(w.isEnabled());
        };
        for (const char *button : {"ToolButton3", "ToolButton1", "ToolButton3", "ToolButton1"}) {
            openAndClose(button);
            if (QTest::currentTestFailed())
                return;
        }
        QVERIFY2(!prompts.messages.contains(kNoHostFolder), qPrintable(prompts.messages.join(QLatin1Char('|'))));

        // a folder that was set and is gone is named, once per window opened
        const QString gone = QStringLiteral("主机图片位置\"%1\"不存在,请检查该文件夹或到系统设置选项重新设置！")
                                 .arg(QDir::toNativeSeparators(folder.trimmed()));
        QVERIFY(QDir(folder).removeRecursively());
        openAndClose("ToolButton3");
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(prompts.messages.count(gone), 1);
        QVERIFY(!prompts.messages.contains(kNoHostFolder));
        QVERIFY(QDir().mkpath(folder));
        openAndClose("ToolButton3");
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(prompts.messages.count(gone), 1);
    }
    Prompts::install(nullptr);
}

QTEST_MAIN(TestNewOffice)
#include "test_newoffice.moc"
