// The document editors on a large screen: the first opens over most of it, not at its designed
// size, and the next of its kind opens as the operator left the last one, maximised included.
// The test runs on a screen of 1920 × 1080 of its own.
#include "accounts/ui/getdetail.h"
#include "accounts/ui/getlist.h"
#include "data/dm.h"
#include "domestic/ui/outdetail.h"
#include "domestic/ui/outlist.h"
#include "export/ui/exportdetail.h"
#include "export/ui/exportlist.h"
#include "support/docwindows.h"
#include "support/modal.h"
#include "support/testhome.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

using namespace mx;

namespace {

// Opens a new document of one editor kind through its list and returns the editor; `leave` closes
// it through its own 退回 and the list after it.
struct Kind {
    const char *name;
    std::function<QWidget *(Tfrdm &, QWidget *, QWidget *&list)> open;
    std::function<void(QWidget *editor)> leave;
};

QList<Kind> kinds() {
    return {
        {"export shipping",
         [](Tfrdm &dm, QWidget *main, QWidget *&list) -> QWidget * {
             test::prepareList(dm, ExportKind::Shipping);
             ExportListWindow *l = createExportList(dm, ExportKind::Shipping, main);
             l->show();
             list = l;
             l->ToolButton5->trigger();
             return test::visibleChildOf<ExportEditor>(l);
         },
         [](QWidget *e) { static_cast<ExportEditor *>(e)->quitAction->trigger(); }},
        {"sales",
         [](Tfrdm &dm, QWidget *main, QWidget *&list) -> QWidget * {
             test::prepareList(dm, DocKind::Sales);
             DomesticListWindow *l = createDomesticList(dm, DocKind::Sales, main);
             l->show();
             list = l;
             l->ToolButton5->trigger();
             return test::visibleChildOf<DomesticEditor>(l);
         },
         [](QWidget *e) { static_cast<DomesticEditor *>(e)->ToolButton11->trigger(); }},
        {"receipt",
         [](Tfrdm &dm, QWidget *main, QWidget *&list) -> QWidget * {
             test::prepareList(dm, DocKind::Receipt);
             MoneyListWindow *l = createMoneyList(dm, DocKind::Receipt, main);
             l->show();
             list = l;
             l->ToolButton5->trigger();
             return test::visibleChildOf<MoneyEditor>(l);
         },
         [](QWidget *e) { static_cast<MoneyEditor *>(e)->ToolButton7->trigger(); }},
    };
}

} // namespace

class EditorSize : public QObject {
    Q_OBJECT
    test::RecordingPrompts m_prompts;

private slots:
    void init() { test::beginWindowTest(m_prompts); }
    void cleanup() { test::endWindowTest(); }

    void openLargeThenAsLeft() {
        const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
        QCOMPARE(avail.size(), QSize(1920, 1080));
        test::TestHome home;
        Tfrdm &dm = home.dm();
        for (const Kind &k : kinds()) {
            QWidget main;
            main.show();
            // the first: most of the screen
            QWidget *list = nullptr;
            QWidget *e = k.open(dm, &main, list);
            QVERIFY2(e, k.name);
            QVERIFY2(e->width() >= avail.width() * 3 / 4 && e->height() >= avail.height() * 3 / 4,
                     qPrintable(QStringLiteral("%1: %2x%3").arg(QString::fromLatin1(k.name)).arg(e->width()).arg(e->height())));
            QVERIFY(e->frameGeometry().left() >= avail.left() && e->frameGeometry().right() <= avail.right());
            // maximised, then left: the next opens maximised
            e->showMaximized();
            QApplication::processEvents();
            QVERIFY(e->isMaximized());
            k.leave(e);
            test::closeLater();
            list->close();
            test::closeLater();
            e = k.open(dm, &main, list);
            QVERIFY(e);
            QApplication::processEvents();
            QVERIFY2(e->isMaximized(), k.name);
            // restored to a size of the operator's and left: the next opens at that size
            e->showNormal();
            e->resize(1000, 700);
            QApplication::processEvents();
            k.leave(e);
            test::closeLater();
            list->close();
            test::closeLater();
            e = k.open(dm, &main, list);
            QVERIFY(e);
            QApplication::processEvents();
            QVERIFY(!e->isMaximized());
            QCOMPARE(e->size(), QSize(1000, 700));
            k.leave(e);
            test::closeLater();
            list->close();
            test::closeLater();
        }
    }
};

int main(int argc, char **argv) {
    // a large screen of the test's own
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("screen.json"));
    QFile f(config);
    if (!f.open(QIODevice::WriteOnly))
        return 1;
    f.write(R"({"synchronousWindowSystem": true, "windowFrameMargins": false, "screens": [{"name": "large",
        "x": 0, "y": 0, "width": 1920, "height": 1080, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    f.close();
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + config.toLocal8Bit());
    QApplication app(argc, argv);
    EditorSize t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}

#include "test_editor_size.moc"
