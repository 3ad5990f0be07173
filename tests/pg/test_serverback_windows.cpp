// The server stops while windows are open: closing a list, an editor or a dialog says so at most
// once per action, and once the server is back the next action works without a restart. A master
// editor left open reads nothing when it is only activated, and a cell typed into a document's
// grid keeps what was typed until the next action writes it.
#include "accounts/ui/getlist.h"
#include "accounts/ui/stock.h"
#include "admin/period.h"
#include "catalogue/samplesave.h"
#include "catalogue/ui/provider.h"
#include "data/connection.h"
#include "data/dataset.h"
#include "data/datasetmodel.h"
#include "data/dm.h"
#include "domestic/billkinds.h"
#include "domestic/ui/outdetail.h"
#include "domestic/ui/outlist.h"
#include "partners/ui/bank.h"
#include "partners/ui/customer.h"
#include "partners/ui/customeredit.h"
#include "partners/ui/employee.h"
#include "partners/ui/freight.h"
#include "shell/session.h"
#include "shell/ui/MyErrorMessage.h"
#include "shell/ui/application.h"
#include "shell/ui/password.h"
#include "support/docwindows.h"
#include "support/editorgone.h"
#include "support/modal.h"
#include "support/office.h"
#include "support/serveradmin.h"
#include "support/testhome.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QtTest>

#include <functional>

using namespace mx;

namespace {

QString S(const char *s) { return QString::fromUtf8(s); }

// A window's picture into $MARVIX_SCREENSHOTS, when set.
void shot(QWidget *w, const QString &name) {
    const QString dir = qEnvironmentVariable("MARVIX_SCREENSHOTS");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// Every error window that opens while it lives: its text kept, answered with 返回.
struct ErrorWindows {
    QStringList shown;
    QTimer timer;
    ErrorWindows() {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            auto *win = qobject_cast<TFrm_ErrorMessage *>(QApplication::activeModalWidget());
            if (!win || !win->isVisible())
                return;
            shown << win->MessText->toPlainText();
            shot(win, QStringLiteral("serverback_error_%1").arg(shown.size()));
            QTest::mouseClick(win->Button1, Qt::LeftButton); // 返回
        });
        timer.start(5);
    }
    QString all() const { return shown.join(QStringLiteral(" | ")); }
};

// What a person closes, and how: the window made while the server runs, then its close.
struct Case {
    const char *name;
    std::function<QWidget *(Tfrdm &, QWidget *main)> open;
    std::function<void(QWidget *)> close;
    int saves = 0;     // 保存 clicks before the close (the customer editor)
    int closeSays = 1; // error windows the close may bring: a list's close connects again
};

void clickAction(QWidget *w, const char *text) {
    for (QAction *a : w->findChildren<QAction *>())
        if (a->text().trimmed() == QString::fromUtf8(text)) {
            a->trigger();
            return;
        }
    QFAIL(text);
}

// A click on a window's frame: the window system makes it the active one.
void activate(QWidget *w) {
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    QTest::qWait(50);
}

// A master list window and the row its 修改 opens: made through the list's own 新增 and 保存
// where the office has none yet.
struct MasterCase {
    const char *name;
    std::function<MasterListWindow *(Tfrdm &, QWidget *main)> open;
    bool addThroughDialog = false;
};

} // namespace

class ServerBackWindows : public QObject {
    Q_OBJECT
    test::RecordingPrompts m_prompts;

private slots:
    void init() { test::beginWindowTest(m_prompts); }
    void cleanup() {
        test::dropModalWatches();
        test::endWindowTest();
    }

    void eachWindowClosesWithTheServerDownAndTheNextActionWorks_data() {
        QTest::addColumn<int>("which");
        for (int i = 0; i < int(cases().size()); ++i)
            QTest::newRow(cases()[size_t(i)].name) << i;
    }

    void eachWindowClosesWithTheServerDownAndTheNextActionWorks() {
        if (!test::testEngineIsPostgres())
            QSKIP("a server case");
        QFETCH(int, which);
        const Case &k = cases()[size_t(which)];
        test::TestHome home;
        Tfrdm &dm = home.dm();
        // an operator, not the administrator: his rights are read from the server
        session().OperatorNo = S("007");
        installErrorWindow();
        test::ServerAdmin admin(home);
        QWidget main;
        main.show();
        QWidget *w = k.open(dm, &main);
        QVERIFY(w);
        QPointer<QWidget> alive(w);

        ErrorWindows errors;
        admin.endSessions();
        admin.away(true);
        for (int i = 0; i < k.saves; ++i) {
            const int before = errors.shown.size();
            auto *d = qobject_cast<Tfrcustomeredit *>(w);
            QTest::mouseClick(d->Button1, Qt::LeftButton); // 保存
            QTRY_COMPARE(errors.shown.size(), before + 1);
        }
        const int beforeClose = errors.shown.size();
        k.close(w);
        QTest::qWait(200);
        QVERIFY2(errors.shown.size() <= beforeClose + k.closeSays, qPrintable(errors.all()));
        QVERIFY2(!alive || !alive->isVisible(), "the window stayed open");
        // no window of an earlier failure comes after it
        QTest::qWait(100);
        QVERIFY2(errors.shown.size() <= beforeClose + k.closeSays, qPrintable(errors.all()));

        // back: a customer is added through its window, as the next thing the operator does
        admin.away(false);
        const int beforeWork = errors.shown.size();
        m_prompts.messages.clear();
        auto *list = new TFrcustomer(dm, &main);
        list->show();
        list->ToolButton1->trigger(); // 新增
        auto *d = qobject_cast<Tfrcustomeredit *>(list->editDialog());
        QVERIFY(d);
        d->Edit2->setText(S("077"));
        d->Edit3->setText(S("回来公司"));
        d->Edit14->setText(S("0"));
        QTest::mouseClick(d->Button1, Qt::LeftButton); // 保存
        QVERIFY2(m_prompts.messages.contains(S("数据保存完毕！ ")), qPrintable(m_prompts.messages.join('|') + errors.all()));
        QCOMPARE(errors.shown.size(), beforeWork);
        QCOMPARE(dm.ADOCon.scalar(S("select name from customer where id = '077'")).toString(), S("回来公司"));
        for (const QString &t : errors.shown)
            QVERIFY2(!t.contains(S("错误记录无法写入")), qPrintable(t));
        d->close();
        list->close();
        if (alive)
            delete alive.data();
    }

    // 修改 on a master list, nothing typed; the server stops; the operator clicks the main window,
    // then the editor, a few times: no error window, as nothing was asked of the server. 下一条
    // with the server down says so once; once the server is back it works.
    void aMasterEditorLeftOpenReadsNothingWhenActivated_data() {
        QTest::addColumn<int>("which");
        for (int i = 0; i < int(masterCases().size()); ++i)
            QTest::newRow(masterCases()[size_t(i)].name) << i;
    }

    void aMasterEditorLeftOpenReadsNothingWhenActivated() {
        if (!test::testEngineIsPostgres())
            QSKIP("a server case");
        QFETCH(int, which);
        const MasterCase &k = masterCases()[size_t(which)];
        test::TestHome home;
        Tfrdm &dm = home.dm();
        installErrorWindow();
        test::addCustomer(dm, S("甲公司"), {{"id", S("000001")}});
        test::addCustomer(dm, S("乙公司"), {{"id", S("000002")}});
        test::addManufacturer(dm, S("丙厂"));
        test::addManufacturer(dm, S("丁厂"));
        test::ServerAdmin admin(home);
        QWidget main;
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        MasterListWindow *list = k.open(dm, &main);
        QVERIFY(list);
        list->show();
        QVERIFY(QTest::qWaitForWindowExposed(list));
        if (k.addThroughDialog) {
            for (const char *name : {"第一", "第二"}) {
                list->ToolButton1->trigger(); // 新增
                MasterEditDialog *d = list->editDialog();
                QVERIFY(d);
                d->nameEdit()->setText(S(name));
                QTest::mouseClick(d->Button1, Qt::LeftButton); // 保存
                QVERIFY2(m_prompts.messages.contains(S("数据保存完毕！ ")),
                         qPrintable(m_prompts.messages.join('|')));
                m_prompts.messages.clear();
                QTest::mouseClick(d->Button5, Qt::LeftButton); // 返回
                test::closeLater();
                QVERIFY(!list->editDialog() || !list->editDialog()->isVisible());
            }
        }
        QVERIFY(list->dataset()->recordCount() >= 2);
        list->dataset()->first();
        list->ToolButton2->trigger(); // 修改
        QPointer<MasterEditDialog> d = list->editDialog();
        QVERIFY(d);
        QVERIFY(QTest::qWaitForWindowExposed(d));
        activate(d);

        ErrorWindows errors;
        admin.endSessions();
        admin.away(true);
        for (int i = 0; i < 3; ++i) {
            activate(&main);
            activate(d);
        }
        QTest::qWait(300);
        QVERIFY2(errors.shown.isEmpty(),
                 qPrintable(QString::number(errors.shown.size()) + S(": ") + errors.all()));

        // what the operator asks for is read, and its failure said once
        QTest::mouseClick(d->BitBtn4, Qt::LeftButton); // 下一条
        QTRY_VERIFY(!errors.shown.isEmpty());
        QTest::qWait(300);
        activate(&main);
        activate(d);
        QTest::qWait(200);
        QVERIFY2(errors.shown.size() == 1,
                 qPrintable(QString::number(errors.shown.size()) + S(": ") + errors.all()));
        QVERIFY2(errors.shown.first().contains(S("连接已断开")), qPrintable(errors.all()));
        shot(d, S("serverback_master_%1").arg(which));

        admin.away(false);
        QTest::mouseClick(d->BitBtn4, Qt::LeftButton); // 下一条 again: it reads
        QTest::qWait(200);
        QCOMPARE(errors.shown.size(), 1);
        QVERIFY(d);
        QCOMPARE(d->nameEdit()->text(), list->dataset()->value(S("name")).toString());
        QTest::mouseClick(d->Button5, Qt::LeftButton); // 返回
        test::closeLater();
        list->ToolButton15->trigger();
        test::closeLater();
    }

    // 2 typed into 箱数 of a sale's line while the server is down: one error window, the cell keeps
    // the 2, and the next action once the server is back (刷新) writes it and recalculates.
    void aCellTypedWhileTheServerIsDownKeepsItsTyping() {
        if (!test::testEngineIsPostgres())
            QSKIP("a server case");
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        const test::Made customer =
            test::addCustomer(dm, S("甲公司"), {{"id", S("1")}, {"hbzl", S("人民币")}});
        Q_UNUSED(customer);
        c.exec(S("update bank set name = '现金', balance = 0 where id = '101'"));
        SampleForm f;
        f.gsbh = S("G1");
        f.barcode = S("B1");
        f.sphh = S("H1");
        f.spmc = S("杯子");
        f.sl_s = S("12");
        f.dj = S("5");
        f.dj_j = S("3");
        test::addSample(dm, test::addManufacturer(dm, S("丙厂")), f);
        installErrorWindow();
        test::ServerAdmin admin(home);

        QWidget main;
        test::prepareList(dm, DocKind::Sales);
        DomesticListWindow *list = createDomesticList(dm, DocKind::Sales, &main);
        list->show();
        list->ToolButton5->trigger(); // 新开单
        DomesticEditor *e = list->findChild<DomesticEditor *>();
        QVERIFY(e);
        QVERIFY(QTest::qWaitForWindowExposed(e));
        e->Edit2Exit();
        e->Edit12->setText(S("B1"));
        e->lines()->last();
        e->Edit12Enter();
        const QString no = e->docNo();
        QPointer<DomesticEditor> alive(e);
        int row = -1;
        for (int r = 0; r < e->lines()->recordCount(); ++r)
            if (e->lines()->value(r, e->lines()->fieldIndex(S("spmc"))).toString() == S("杯子"))
                row = r;
        QVERIFY(row >= 0);
        const QString line = e->lines()->value(row, e->lines()->fieldIndex(S("intno"))).toString();
        const int boxes = e->lineModel()->columnOf(S("ss"));
        QCOMPARE(c.scalar(S("select ss from outdetail where intno = :p"), {{"p", line}}).toDouble(), 1.0);

        test::clickCell(e, e->DBGrid1, row, boxes);
        ErrorWindows errors;
        admin.endSessions();
        admin.away(true);
        test::typeIntoCell(e, S("2"));
        QTRY_VERIFY(!errors.shown.isEmpty());
        QTest::qWait(300);
        QVERIFY2(errors.shown.size() == 1,
                 qPrintable(QString::number(errors.shown.size()) + S(": ") + errors.all()));
        QVERIFY2(errors.shown.first().contains(S("连接已断开")), qPrintable(errors.all()));
        QVERIFY(alive);
        QCOMPARE(e->lineModel()->data(e->lineModel()->index(row, boxes), Qt::EditRole).toString(), S("2"));
        shot(e, S("serverback_sale_typing_kept"));

        // back: the next action writes what was typed
        admin.away(false);
        e->ToolButton3->trigger(); // 刷新
        QTest::qWait(200);
        QCOMPARE(errors.shown.size(), 1);
        QVERIFY(alive);
        QCOMPARE(c.scalar(S("select ss from outdetail where intno = :p"), {{"p", line}}).toDouble(), 2.0);
        QCOMPARE(c.scalar(S("select sl from outdetail where intno = :p"), {{"p", line}}).toDouble(), 24.0);
        QCOMPARE(e->lineModel()->data(e->lineModel()->index(row, boxes), Qt::EditRole).toString(), S("2"));
        Q_UNUSED(no);
        e->ToolButton11->trigger(); // 退回
        test::closeLater();
        list->close();
    }

private:
    static const std::vector<MasterCase> &masterCases() {
        static const std::vector<MasterCase> all = {
            {"客户资料",
             [](Tfrdm &dm, QWidget *main) -> MasterListWindow * { return new TFrcustomer(dm, main); }},
            {"厂家资料",
             [](Tfrdm &dm, QWidget *main) -> MasterListWindow * { return new TFrprovider(dm, main); }},
            {"员工资料",
             [](Tfrdm &dm, QWidget *main) -> MasterListWindow * { return new TFremployee(dm, main); }, true},
            {"货运站",
             [](Tfrdm &dm, QWidget *main) -> MasterListWindow * { return new TFrfreight(dm, main); }, true},
            {"帐户", [](Tfrdm &dm, QWidget *main) -> MasterListWindow * { return new TFrbank(dm, main); },
             true},
        };
        return all;
    }

    static const std::vector<Case> &cases() {
        static const std::vector<Case> all = {
            {"收款单 list",
             [](Tfrdm &dm, QWidget *main) -> QWidget * {
                 test::prepareList(dm, DocKind::Receipt);
                 QWidget *w = createMoneyList(dm, DocKind::Receipt, main);
                 w->show();
                 return w;
             },
             [](QWidget *w) { clickAction(w, "返回"); }},
            {"销售单 list",
             [](Tfrdm &dm, QWidget *main) -> QWidget * {
                 test::prepareList(dm, DocKind::Sales);
                 QWidget *w = createDomesticList(dm, DocKind::Sales, main);
                 w->show();
                 return w;
             },
             [](QWidget *w) { clickAction(w, "返回"); }},
            {"库存 list",
             [](Tfrdm &dm, QWidget *main) -> QWidget * {
                 const StockView view = prepareStockValue(dm);
                 QWidget *w = new TFrproductp(dm, view, main);
                 w->show();
                 return w;
             },
             [](QWidget *w) { clickAction(w, "退出"); }},
            {"客户 list",
             [](Tfrdm &dm, QWidget *main) -> QWidget * {
                 auto *w = new TFrcustomer(dm, main);
                 w->show();
                 return w;
             },
             [](QWidget *w) { qobject_cast<TFrcustomer *>(w)->ToolButton15->trigger(); }},
            {"客户 editor after a failed 保存",
             [](Tfrdm &dm, QWidget *main) -> QWidget * {
                 auto *list = new TFrcustomer(dm, main);
                 list->show();
                 list->ToolButton1->trigger(); // 新增
                 auto *d = qobject_cast<Tfrcustomeredit *>(list->editDialog());
                 d->Edit2->setText(S("009"));
                 d->Edit3->setText(S("丁公司"));
                 d->Edit14->setText(S("0"));
                 return d;
             },
             // 返回 writes nothing: the save's failure was said, the editor closes (after asking
             // whether the typing may go)
             [](QWidget *w) { QTest::mouseClick(qobject_cast<Tfrcustomeredit *>(w)->Button5, Qt::LeftButton); },
             1, 0},
            {"登录 dialog",
             [](Tfrdm &dm, QWidget *main) -> QWidget * {
                 auto *d = new TFrpassword(dm, main);
                 d->show();
                 return d;
             },
             [](QWidget *w) { QTest::mouseClick(qobject_cast<TFrpassword *>(w)->Button2, Qt::LeftButton); }},
        };
        return all;
    }
};

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv);
    ServerBackWindows t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_serverback_windows.moc"
