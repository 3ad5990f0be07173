// The program's main window on a real X server, for the desk script (x11_desk.sh) to drive with
// real mouse and keys. It answers the script through two files in its folder: the script writes
// one command into "cmd", the driver runs it and writes its answer into "out" (then removes "cmd").
//   menu KEY       runs a main-menu item (as its menu entry does)
//   where          the centres of the list's 新开单 button, of the editor's grid cells on the last
//                  line (货号, 箱数), and a point of the list outside the editor; with the shipping
//                  documents open, of their list's 明细单, their editor's 打印 and the chooser's 取消
//   lines          the editor's document: the stored cartons of each line
//   cartonsize N   gives the editor's last line N pieces a carton (leaving 箱数 keeps cartons only then)
//   closeall       closes the editor (退回) and the list
//   relayouts      how often a list opened since the last "menu" was resized after its first size
//   shipdoc        puts a posted shipping document into the office (key 0000000001)
//   waiting        every shown window that keeps another waiting (modal, or its owner disabled):
//                  "window XID TITLE", one a line, for the script to see that each is mapped
//   enabled        whether the shipping document's editor takes input: 1 or 0
//   closeexport    closes the chooser, the shipping document's editor and its list
//   shot FILE      saves a picture of the whole screen
//   exportdocs     puts a posted quotation and a posted order of one line each into the office
//                  (key 0000000091 both) with their customer, and gives the office its picture
//                  folder
//   maximize       shows the main window maximised, as the program does
//   boxes on|off   the program's own message boxes (modal, to be answered with the mouse) or none
//   at WHAT        the screen point "X Y" of a control to click, "none" when it is not shown: WHAT is
//                  menu:KEY (a top menu of the menu bar), item:KEY (an item of the open menu),
//                  tool:NAME (a button of the main toolbar), list:detail, list:quit, row:NO (the
//                  export list's row of document NO), editor:convert, editor:copy, editor:quit (the
//                  front export editor's buttons), box:ok (the open message box's button)
//   state          how the main window takes the mouse: "enabled 0|1", "active CLASS", "grabber
//                  CLASS", "popup CLASS", "modal CLASS", "windows CLASS...", and "hovered NAME" or
//                  "down NAME" for each main toolbar button drawn hovered away from the pointer or
//                  drawn pressed
//   others         closes every window but the main one, a message box first, then front to back;
//                  answers "left" and the class names of what is left
//   time WHAT      does WHAT and answers "WINDOW SHOWN KEYS": the new window, the milliseconds from
//                  the action to its first drawing on the screen and to its taking the keys (none:
//                  not within 15 s); WHAT is menu:KEY, new (the list's
//                  新开单), customer (the quotation's customer picker), samples (a line, then the
//                  sample picker), close (closes every window but the main one, front first)
//   quit           ends the program
#include "admin/ui/reportlst.h"
#include "catalogue/ui/register.h"
#include "data/dataset.h"
#include "data/datasetmodel.h"
#include "data/dm.h"
#include "domestic/ui/outdetail.h"
#include "domestic/ui/outlist.h"
#include "domestic/ui/register.h"
#include "export/ui/exportdetail.h"
#include "export/ui/exportlist.h"
#include "export/ui/register.h"
#include "partners/ui/register.h"
#include "shell/session.h"
#include "shell/ui/application.h"
#include "shell/ui/main.h"
#include "shell/ui/password.h"
#include "shell/ui/prompts.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QSet>
#include <QSqlQuery>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>

#include <functional>
#include <utility>

using namespace mx;

namespace {

struct QuietPrompts : Prompts {
    void message(QWidget *, Kind, const QString &, const QString &text) override {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
    }
    bool question(QWidget *, const QString &, const QString &) override { return false; }
    bool confirm(QWidget *, const QString &, const QString &) override { return true; }
};

QPoint centreOf(QWidget *w, const QRect &r) {
    return w->mapToGlobal(r.center());
}

// Counts the lists' resizes after their first size: each one lays out and paints a whole list again.
struct RelayoutCount : QObject {
    int count = 0;
    bool eventFilter(QObject *o, QEvent *e) override {
        if (e->type() == QEvent::Resize && qobject_cast<DomesticListWindow *>(o) &&
            static_cast<QResizeEvent *>(e)->oldSize().isValid())
            ++count;
        return false;
    }
};

// The first window that an action opens: how long after the action the window system first drew
// it, and how long until it took the keys (became the active window).
struct FirstExpose : QObject {
    QElapsedTimer clock;
    QSet<QWidget *> before;
    std::function<void(const QString &)> done;
    QPointer<QWidget> shown;
    qint64 exposedAt = -1;
    bool eventFilter(QObject *o, QEvent *e) override {
        if (!done)
            return false;
        if (e->type() == QEvent::Expose && o->isWindowType() && !shown) {
            auto *win = static_cast<QWindow *>(o);
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->windowHandle() == win && !before.contains(w)) {
                    shown = w;
                    exposedAt = clock.elapsed();
                    break;
                }
        }
        if (shown && QApplication::activeWindow() == shown) {
            const auto answer = std::exchange(done, nullptr);
            answer(QStringLiteral("%1 %2 %3\n")
                       .arg(QString::fromLatin1(shown->metaObject()->className()))
                       .arg(exposedAt)
                       .arg(clock.elapsed()));
            shown = nullptr;
        }
        return false;
    }
};

template <class T> T *findWindow() {
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *t = qobject_cast<T *>(w); t && t->isVisible())
            return t;
    return nullptr;
}

// Closes every window but the main one, the front one first (an editor before its list): an
// editor through 退回, a window once what it opened has given it back. Answers the class names of
// the windows left open.
QString closeOthers(QWidget *main) {
    // a message box first: its window's handler waits for it
    for (int i = 0; i < 5 && QApplication::activeModalWidget(); ++i) {
        if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            d->reject();
        QCoreApplication::processEvents();
    }
    QList<QPointer<QWidget>> open;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w != main && w->isVisible())
            open << w;
    for (const QPointer<QWidget> &w : open)
        if (auto *e = qobject_cast<ExportEditor *>(w.data()); e && e->isVisible())
            e->quitAction->trigger();
        else if (auto *d = qobject_cast<DomesticEditor *>(w.data()); d && d->isVisible())
            d->quitClick();
    for (int i = 0; i < 10 && !open.isEmpty(); ++i) {
        for (const QPointer<QWidget> &w : open)
            if (w && w->isVisible() && w->isEnabled() && !QApplication::activeModalWidget())
                w->close();
        QCoreApplication::processEvents();
    }
    QString left;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w != main && w->isVisible())
            left += QLatin1Char(' ') + QString::fromLatin1(w->metaObject()->className());
    return left;
}

QString className(const QObject *o) {
    return o ? QString::fromLatin1(o->metaObject()->className()) : QStringLiteral("none");
}

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("样品贸易"));
    // the standard buttons read as the program shows them (确定)
    installChineseQtTexts();
    if (argc < 2) {
        std::fprintf(stderr, "usage: desk_x11_driver FOLDER\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    qputenv("MARVIX_HOME", folder.absolutePath().toLocal8Bit());
    QuietPrompts quiet;
    Prompts::install(&quiet);
    registerCatalogueCommands();
    registerPartnersCommands();
    registerDomesticCommands();
    registerExportCommands();

    Tfrdm dm;
    dm.connectDatabase(loadDbSettings(programFolder()));
    Tfrmain main(dm);
    main.hooks().today = [] { return QDate::currentDate(); };
    main.hooks().terminate = [] { QCoreApplication::quit(); };
    main.hooks().execModal = [](QDialog &d) {
        if (auto *login = qobject_cast<TFrpassword *>(&d)) {
            login->ComboBox1->setEditText(QStringLiteral("473"));
            login->Edit1->setText(QStringLiteral("473"));
            login->BokClick();
            return d.result();
        }
        return int(QDialog::Accepted);
    };
    main.show();
    if (!main.FormShow())
        return 1;

    const QString cmdFile = folder.filePath(QStringLiteral("cmd"));
    const QString outFile = folder.filePath(QStringLiteral("out"));
    auto answer = [&](const QString &text) {
        QFile f(outFile + QStringLiteral(".tmp"));
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(text.toUtf8());
        f.close();
        QFile::remove(outFile);
        QFile::rename(outFile + QStringLiteral(".tmp"), outFile);
        QFile::remove(cmdFile);
    };
    RelayoutCount relayouts;
    app.installEventFilter(&relayouts);
    FirstExpose firstExpose;
    app.installEventFilter(&firstExpose);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QFile f(cmdFile);
        if (!f.exists() || !f.open(QIODevice::ReadOnly))
            return;
        const QStringList cmd = QString::fromUtf8(f.readAll()).trimmed().split(QLatin1Char(' '));
        f.close();
        const QString verb = cmd.value(0);
        if (verb == QLatin1String("menu")) {
            relayouts.count = 0;
            main.runMenu(cmd.value(1));
            answer(QStringLiteral("ok\n"));
        } else if (verb == QLatin1String("where")) {
            QString out;
            auto *list = findWindow<DomesticListWindow>();
            if (list) {
                QWidget *button = list->ToolBar1->widgetForAction(list->ToolButton5);
                const QPoint p = centreOf(button, button->rect());
                out += QStringLiteral("newdoc %1 %2\n").arg(p.x()).arg(p.y());
            } else if (auto *l = findWindow<ExportListWindow>()) {
                QWidget *button = l->ToolBar1->widgetForAction(l->ToolButton5);
                const QPoint p = centreOf(button, button->rect());
                out += QStringLiteral("newdoc %1 %2\n").arg(p.x()).arg(p.y());
            }
            if (auto *e = list ? list->findChild<DomesticEditor *>() : nullptr; e && e->isVisible()) {
                const int row = e->lineModel()->rowCount() - 1;
                for (int col : {1, 3}) {
                    const QRect r = e->DBGrid1->visualRect(e->lineModel()->index(row, col));
                    const QPoint p = centreOf(e->DBGrid1->viewport(), r);
                    out += QStringLiteral("cell%1 %2 %3\n").arg(col).arg(p.x()).arg(p.y());
                }
                // a point of the list that the editor does not cover
                const QRect ef = e->frameGeometry();
                const QRect lf = list->frameGeometry();
                QPoint p(lf.left() + 40, lf.bottom() - 40);
                if (ef.contains(p))
                    p = QPoint(lf.right() - 40, lf.bottom() - 40);
                out += QStringLiteral("behind %1 %2\n").arg(p.x()).arg(p.y());
                out += QStringLiteral("editor %1\n").arg(e->docNo());
            }
            if (auto *list = findWindow<ExportListWindow>()) {
                QWidget *button = list->ToolBar1->widgetForAction(list->detail);
                const QPoint p = centreOf(button, button->rect());
                out += QStringLiteral("detail %1 %2\n").arg(p.x()).arg(p.y());
            }
            if (auto *e = findWindow<ExportEditor>()) {
                QWidget *button = e->ToolBar1->widgetForAction(e->printAction);
                const QPoint p = centreOf(button, button->rect());
                out += QStringLiteral("print %1 %2\n").arg(p.x()).arg(p.y());
            }
            if (auto *chooser = findWindow<TFrreportlst>()) {
                const QPoint p = centreOf(chooser->BitBtnCancel, chooser->BitBtnCancel->rect());
                out += QStringLiteral("cancel %1 %2\n").arg(p.x()).arg(p.y());
            }
            answer(out);
        } else if (verb == QLatin1String("lines")) {
            QString out;
            if (auto *list = findWindow<DomesticListWindow>())
                if (auto *e = list->findChild<DomesticEditor *>()) {
                    const QString table = docKind(e->kind()).lineTable;
                    QSqlQuery q = dm.ADOCon.exec(
                        QStringLiteral("select sphh, spmc, ss from %1 where mainintno = :p order by intno").arg(table),
                        {{QStringLiteral("p"), e->docNo()}});
                    while (q.next())
                        out += QStringLiteral("line %1|%2|%3\n")
                                   .arg(q.value(0).toString(), q.value(1).toString())
                                   .arg(q.value(2).toDouble());
                }
            answer(out);
        } else if (verb == QLatin1String("cartonsize")) {
            if (auto *list = findWindow<DomesticListWindow>())
                if (auto *e = list->findChild<DomesticEditor *>()) {
                    Dataset *lines = e->lines();
                    const QString key =
                        lines->value(lines->recordCount() - 1, lines->fieldIndex(QStringLiteral("intno"))).toString();
                    dm.ADOCon.exec(QStringLiteral("update %1 set sl_s = :n where intno = :k")
                                       .arg(docKind(e->kind()).lineTable),
                                   {{QStringLiteral("n"), cmd.value(1).toDouble()}, {QStringLiteral("k"), key}});
                    lines->refresh();
                }
            answer(QStringLiteral("ok\n"));
        } else if (verb == QLatin1String("closeall")) {
            if (auto *list = findWindow<DomesticListWindow>()) {
                if (auto *e = list->findChild<DomesticEditor *>(); e && e->isVisible())
                    e->quitClick();
                list->close();
            }
            answer(QStringLiteral("ok\n"));
        } else if (verb == QLatin1String("shipdoc")) {
            // a posted document of one line, as posting leaves it
            const QVariant yes = true;
            dm.ADOCon.exec(QStringLiteral("insert into outwlist (intno, billdate, customerid, customerintno, "
                                          "customername, hbzl, hbhl, amount, hjss, hjsl, pass) values ('0000000001', "
                                          ":d, '1', '0000000001', 'ACME', 'USD', 6.5, 120, 1, 12, :t)"),
                           {{QStringLiteral("d"), dm.ADOCon.toDb(QDate::currentDate())}, {QStringLiteral("t"), yes}});
            dm.ADOCon.exec(QStringLiteral("insert into outwdetail (intno, mainintno, gsbh, sphh, spmc, ss, sl_s, sl, "
                                          "dj, amount, pass) values ('0000000001', '0000000001', 'A-1', 'H1', 'cup', "
                                          "1, 12, 12, 10, 120, :t)"),
                           {{QStringLiteral("t"), yes}});
            answer(QStringLiteral("ok\n"));
        } else if (verb == QLatin1String("waiting")) {
            QString out;
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (!w->isVisible() || !w->isWindow())
                    continue;
                QWidget *owner = w->parentWidget() ? w->parentWidget()->window() : nullptr;
                if (w->isModal() || (owner && !owner->isEnabled()))
                    out += QStringLiteral("window %1 %2\n").arg(w->winId()).arg(w->windowTitle());
            }
            answer(out);
        } else if (verb == QLatin1String("enabled")) {
            auto *e = findWindow<ExportEditor>();
            answer(QStringLiteral("%1\n").arg(e && e->isEnabled() ? 1 : 0));
        } else if (verb == QLatin1String("closeexport")) {
            if (auto *chooser = findWindow<TFrreportlst>())
                chooser->close();
            // the editor has no close box: it leaves through 退回, and its list after it
            if (auto *e = findWindow<ExportEditor>())
                e->quitAction->trigger();
            QCoreApplication::processEvents();
            if (auto *list = findWindow<ExportListWindow>())
                list->close();
            answer(QStringLiteral("ok\n"));
        } else if (verb == QLatin1String("exportdocs")) {
            // posted, one line each, numbered away from what the counters give
            const QVariant yes = true;
            const QVariant today = dm.ADOCon.toDb(QDate::currentDate());
            for (const char *table : {"bjlist", "planlist"})
                dm.ADOCon.exec(
                    QStringLiteral(
                        "insert into %1 (intno, billdate, customerid, customerintno, customername, "
                        "hbzl, hbhl, amount, hjss, hjsl, pass, cancel) values ('0000000091', :d, "
                        "'1', '000001', 'ACME', 'USD', 6.5, 120, 1, 12, :t, :f)")
                        .arg(QLatin1String(table)),
                    {{QStringLiteral("d"), today}, {QStringLiteral("t"), yes}, {QStringLiteral("f"), false}});
            for (const char *table : {"bjdetail", "plandetail"})
                dm.ADOCon.exec(
                    QStringLiteral("insert into %1 (intno, mainintno, gsbh, sphh, spmc, ss, sl_s, sl, dj, "
                                   "amount, pass) values ('0000000091', '0000000091', 'A-1', 'H1', 'cup', "
                                   "1, 12, 12, 10, 120, :t)")
                        .arg(QLatin1String(table)),
                    {{QStringLiteral("t"), yes}});
            // their customer, whom an unposted copy looks up when it shows
            if (dm.ADOCon.scalar(QStringLiteral("select count(*) from customer where id = '1'")).toInt() == 0)
                dm.ADOCon.exec(
                    QStringLiteral("insert into customer (intno, id, name) values ('000001', '1', 'ACME')"));
            // the editors' history page says so in a box when the office has no picture folder
            folder.mkpath(QStringLiteral("hostpicture"));
            dm.ADOCon.exec(QStringLiteral("update config set picpath = :p"),
                           {{QStringLiteral("p"), folder.filePath(QStringLiteral("hostpicture"))}});
            answer(QStringLiteral("ok\n"));
        } else if (verb == QLatin1String("maximize")) {
            // as the program itself shows its main window
            main.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
            main.showMaximized();
            answer(QStringLiteral("ok\n"));
        } else if (verb == QLatin1String("boxes")) {
            Prompts::install(cmd.value(1) == QLatin1String("on") ? nullptr : &quiet);
            answer(QStringLiteral("ok\n"));
        } else if (verb == QLatin1String("at")) {
            const QString what = cmd.value(1);
            const QString name = what.section(QLatin1Char(':'), 1);
            QPoint p(-1, -1);
            auto centre = [&p](QWidget *w) {
                if (w && w->isVisible())
                    p = w->mapToGlobal(w->rect().center());
            };
            if (what.startsWith(QLatin1String("menu:"))) {
                if (QAction *a = main.menuItem(name))
                    p = main.menuBar()->mapToGlobal(main.menuBar()->actionGeometry(a).center());
            } else if (what.startsWith(QLatin1String("item:"))) {
                if (auto *m = qobject_cast<QMenu *>(QApplication::activePopupWidget()))
                    if (QAction *a = main.menuItem(name); a && m->actions().contains(a))
                        p = m->mapToGlobal(m->actionGeometry(a).center());
            } else if (what.startsWith(QLatin1String("tool:"))) {
                auto *bar = main.findChild<QToolBar *>(QStringLiteral("ToolBar1"));
                if (QAction *a = main.toolButton(name); a && bar)
                    centre(bar->widgetForAction(a));
            } else if (auto *l = findWindow<ExportListWindow>();
                       l && what.startsWith(QLatin1String("list:"))) {
                centre(l->ToolBar1->widgetForAction(name == QLatin1String("detail") ? l->detail : l->quit));
            } else if (l && what.startsWith(QLatin1String("row:"))) {
                QAbstractItemModel *m = l->DBGrid1->model();
                for (int r = 0; r < m->rowCount(); ++r)
                    if (m->index(r, 0).data().toString() == name) {
                        l->DBGrid1->scrollTo(m->index(r, 0));
                        p = centreOf(l->DBGrid1->viewport(), l->DBGrid1->visualRect(m->index(r, 0)));
                    }
            } else if (auto *e = findWindow<ExportEditor>(); e && what.startsWith(QLatin1String("editor:"))) {
                QAction *a = name == QLatin1String("convert") ? e->convertAction
                             : name == QLatin1String("copy")  ? e->copyAction
                                                              : e->quitAction;
                if (a)
                    centre(e->ToolBar1->widgetForAction(a));
            } else if (what == QLatin1String("box:ok")) {
                if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
                    centre(box->buttons().value(0));
            }
            answer(p.x() < 0 ? QStringLiteral("none\n") : QStringLiteral("%1 %2\n").arg(p.x()).arg(p.y()));
        } else if (verb == QLatin1String("state")) {
            QString out = QStringLiteral("enabled %1\n").arg(main.isEnabled() ? 1 : 0);
            out += QStringLiteral("active %1\n").arg(className(QApplication::activeWindow()));
            out += QStringLiteral("grabber %1\n").arg(className(QWidget::mouseGrabber()));
            out += QStringLiteral("popup %1\n").arg(className(QApplication::activePopupWidget()));
            out += QStringLiteral("modal %1\n").arg(className(QApplication::activeModalWidget()));
            out += QStringLiteral("windows");
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w != &main && w->isVisible())
                    out += QLatin1Char(' ') + className(w);
            out += QLatin1Char('\n');
            const QPoint cursor = QCursor::pos();
            if (auto *bar = main.findChild<QToolBar *>(QStringLiteral("ToolBar1")))
                for (QAction *a : bar->actions())
                    if (auto *b = qobject_cast<QToolButton *>(bar->widgetForAction(a))) {
                        const bool over = b->rect().contains(b->mapFromGlobal(cursor));
                        if (b->underMouse() && !over)
                            out += QStringLiteral("hovered %1\n").arg(a->objectName());
                        if (b->isDown())
                            out += QStringLiteral("down %1\n").arg(a->objectName());
                    }
            answer(out);
        } else if (verb == QLatin1String("others")) {
            answer(QStringLiteral("left%1\n").arg(closeOthers(&main)));
        } else if (verb == QLatin1String("relayouts")) {
            answer(QStringLiteral("%1\n").arg(relayouts.count));
        } else if (verb == QLatin1String("shot")) {
            QScreen *s = QGuiApplication::primaryScreen();
            s->grabWindow(0).save(cmd.value(1));
            answer(QStringLiteral("ok\n"));
        } else if (verb == QLatin1String("time")) {
            const QString what = cmd.value(1);
            if (what == QLatin1String("close")) {
                QElapsedTimer t;
                t.start();
                const QString left = closeOthers(&main);
                answer(QStringLiteral("closed %1%2\n").arg(t.elapsed()).arg(left));
                return;
            }
            firstExpose.before.clear();
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->isVisible())
                    firstExpose.before.insert(w);
            firstExpose.done = answer;
            firstExpose.shown = nullptr;
            firstExpose.clock.start();
            // the answer comes with the window's first expose; none within a while is an answer too
            QTimer::singleShot(15000, &firstExpose, [&] {
                if (auto a = std::exchange(firstExpose.done, nullptr))
                    a(QStringLiteral("%1 %2 none\n")
                          .arg(firstExpose.shown ? QString::fromLatin1(firstExpose.shown->metaObject()->className())
                                                 : QStringLiteral("none"))
                          .arg(firstExpose.exposedAt));
            });
            if (what.startsWith(QLatin1String("menu:"))) {
                main.runMenu(what.mid(5));
            } else if (what == QLatin1String("new")) {
                if (auto *l = findWindow<ExportListWindow>())
                    l->ToolButton5->trigger();
                else if (auto *d = findWindow<DomesticListWindow>())
                    d->ToolButton5->trigger();
            } else if (auto *e = findWindow<ExportEditor>()) {
                if (what == QLatin1String("customer"))
                    e->openCustomerPicker();
                else if (what == QLatin1String("samples")) {
                    if (e->lines()->isEmpty())
                        e->addAction->trigger();
                    firstExpose.clock.start();
                    e->gridDblClick();
                }
            }
        } else if (verb == QLatin1String("quit")) {
            answer(QStringLiteral("ok\n"));
            QCoreApplication::exit(0);
        } else {
            answer(QStringLiteral("unknown\n"));
        }
    });
    poll.start(100);
    return app.exec();
}
