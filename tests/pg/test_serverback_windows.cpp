// The server stops while windows are open: closing a list, an editor or a dialog says so at most
// once per action, and once the server is back the next action works without a restart.
#include "accounts/ui/getlist.h"
#include "accounts/ui/stock.h"
#include "admin/period.h"
#include "data/connection.h"
#include "data/dm.h"
#include "domestic/billkinds.h"
#include "domestic/ui/outlist.h"
#include "partners/ui/customer.h"
#include "partners/ui/customeredit.h"
#include "shell/session.h"
#include "shell/ui/MyErrorMessage.h"
#include "shell/ui/application.h"
#include "shell/ui/password.h"
#include "support/docwindows.h"
#include "support/modal.h"
#include "support/office.h"
#include "support/serveradmin.h"
#include "support/testhome.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <functional>

using namespace mx;

namespace {

QString S(const char *s) { return QString::fromUtf8(s); }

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

private:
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
                 session().CallerCode = view.callerCode;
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
