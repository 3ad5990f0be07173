// 系统选项's 其它设置 page as the operator finds it: the input-method box says why its list is
// empty, and the folder choosers carry the captions of the disk boxes they replace.
#include "admin/ui/admindialogs.h"
#include "admin/ui/config.h"
#include "data/dm.h"
#include "shell/session.h"
#include "support/testhome.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>

using namespace mx;

namespace {

// Records each folder caption the page asks with and answers every folder request with whatever
// folder holds at that moment. Messages are dropped, so the test can check both the captions asked
// for and the paths that land in the boxes.
struct CaptionDialogs : AdminDialogs {
    QStringList captions;
    QString folder;
    void message(QWidget *, const QString &) override {}
    QString chooseFolder(QWidget *, const QString &caption, const QString &) override {
        captions << caption;
        return folder;
    }
};

} // namespace

class OptionsOtherPage : public QObject {
    Q_OBJECT
private slots:
    // Opens 系统选项 on the 其它设置 tab, checks the input-method note and the editable box, then presses
    // both folder buttons and checks which caption each one passed and which box received the
    // answer.
    void inputMethodNoteAndFolderCaptions() {
        test::TestHome home;
        CaptionDialogs dialogs;
        // From here the page's dialogs go through this local object, so the install is undone
        // before it leaves scope.
        AdminDialogs::install(&dialogs);
        session().reset();
        session().OperatorNo = QStringLiteral("473");
        auto *w = new Tfrconfig(home.dm());
        w->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<Tfrconfig> alive(w);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QTabBar *tabs = w->PageControl1->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(Tfrconfig::OtherPage).center());
        QCOMPARE(w->PageControl1->currentIndex(), int(Tfrconfig::OtherPage));

        QLabel *note = w->findChild<QLabel *>(QStringLiteral("LabelImeNote"));
        QVERIFY(note && note->isVisible());
        QVERIFY(note->text().contains(QStringLiteral("不切换输入法")));
        QVERIFY(w->ComboIme->isEditable());

        // chooseFolder returns whatever folder holds at the time of the click, so it is set before
        // each button. The first click then yields /srv/pic and the second /srv/front, and the
        // caption list shows that order.
        dialogs.folder = QStringLiteral("/srv/pic");
        QTest::mouseClick(w->BtnPicFolder, Qt::LeftButton);
        dialogs.folder = QStringLiteral("/srv/front");
        QTest::mouseClick(w->BtnTopFolder, Qt::LeftButton);
        QCOMPARE(dialogs.captions, (QStringList{QStringLiteral("选择图片存放磁盘"), QStringLiteral("选择前台共享磁盘")}));
        QCOMPARE(w->EditPicPath->text(), QStringLiteral("/srv/pic"));
        QCOMPARE(w->EditTopPath->text(), QStringLiteral("/srv/front"));
        if (const QByteArray dir = qgetenv("MX_SCREENSHOT_DIR"); !dir.isEmpty())
            w->grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/options_other.png"));
        w->close();
        // With WA_DeleteOnClose the window is deleted later from the event loop, not inside
        // close(), so the QPointer is polled until it goes null.
        QTRY_VERIFY(alive.isNull());
        AdminDialogs::install(nullptr);
    }
};

QTEST_MAIN(OptionsOtherPage)
#include "test_options_other.moc"
