// A server that restarts or goes away under an open editor: the editor says so in Chinese,
// keeps what was typed, and its 过帐 succeeds once the server is back.
#include "data/connection.h"
#include "data/dataset.h"
#include "data/dm.h"
#include "domestic/billkinds.h"
#include "domestic/ui/outdetail.h"
#include "domestic/ui/outlist.h"
#include "partners/ui/customer.h"
#include "partners/ui/customeredit.h"
#include "shell/ui/MyErrorMessage.h"
#include "shell/ui/application.h"
#include "support/docwindows.h"
#include "support/modal.h"
#include "support/office.h"
#include "support/serveradmin.h"
#include "support/testhome.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QPointer>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

using namespace mx;

namespace {

QString S(const char *s) { return QString::fromUtf8(s); }

using Admin = test::ServerAdmin;

// Answers the error window the action opens with 返回 and gives back what it showed.
struct ErrorWindowAnswer {
    QString kind, shown, caption;
    bool seen = false;
    void arm() {
        seen = false;
        test::onModal([this](QWidget *w) {
            if (auto *win = qobject_cast<TFrm_ErrorMessage *>(w)) {
                seen = true;
                kind = win->Label1->text();
                shown = win->Mess->text();
                caption = win->Titl->text();
                QTest::mouseClick(win->Button1, Qt::LeftButton); // 返回
            }
        });
    }
};

// A customer, manufacturer and sample as their editors save them (the sample's key is 0000000001 in a
// new office), a cash account, and what only postings give: the customer's balance and the stock.
void seedSale(Tfrdm &dm) {
    Connection &c = dm.ADOCon;
    // code 1 as typed in its editor: the usual customer a new sale presets
    const test::Made customer =
        test::addCustomer(dm, S("甲公司"), {{"id", S("1")}, {"persondeal", S("张三")}, {"hbzl", S("人民币")}});
    const test::Made maker = test::addManufacturer(dm, S("丙厂"));
    c.exec(S("update bank set name = '现金', balance = 0 where id = '101'"));
    SampleForm f;
    f.gsbh = S("G1");
    f.barcode = S("B1");
    f.sphh = S("H1");
    f.spmc = S("杯子");
    f.sl_s = S("12");
    f.dj = S("5");
    f.dj_j = S("3");
    const QString sample = test::addSample(dm, maker, f);
    c.exec(S("update customer set balance = 200 where intno = :k"), {{"k", customer.key}});
    c.exec(S("update product set sl = 100 where intno = :k"), {{"k", sample}});
}

bool holdsEnglish(const QString &s) {
    for (const char *w : {"FATAL", "terminating", "server", "QPSQL", "update", "select", "begin", "connection"})
        if (s.contains(QLatin1String(w), Qt::CaseInsensitive))
            return true;
    return false;
}

} // namespace

class ReconnectWindows : public QObject {
    Q_OBJECT
    test::RecordingPrompts m_prompts;

private slots:
    void init() { test::beginWindowTest(m_prompts); }
    void cleanup() { test::endWindowTest(); }

    void aSalePostsOnceTheServerIsBack() {
        if (!test::testEngineIsPostgres())
            QSKIP("a server case");
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        seedSale(dm);
        installErrorWindow();
        Admin admin(home);

        QWidget main;
        test::prepareList(dm, DocKind::Sales);
        DomesticListWindow *list = createDomesticList(dm, DocKind::Sales, &main);
        list->show();
        list->ToolButton5->trigger(); // 新开单
        DomesticEditor *e = list->findChild<DomesticEditor *>();
        QVERIFY(e);
        e->Edit2Exit();
        e->Edit12->setText(S("B1"));
        e->lines()->last();
        e->Edit12Enter();
        const QString no = e->docNo();
        QPointer<DomesticEditor> alive(e);

        // the server restarts while the operator types; then stays away
        admin.endSessions();
        admin.away(true);
        e->Memo1->setPlainText(S("送货上门"));
        ErrorWindowAnswer answer;
        for (int i = 0; i < 2; ++i) { // as often as the operator tries
            answer.arm();
            e->ToolButton4->trigger(); // 过帐
            QTRY_VERIFY(answer.seen);
            QVERIFY2(answer.shown.contains(S("连接已断开")), qPrintable(answer.shown));
            QVERIFY2(!holdsEnglish(answer.shown), qPrintable(answer.shown));
            QCOMPARE(answer.kind, S("数据库错误"));
            QVERIFY(alive);
            QCOMPARE(e->Memo1->toPlainText(), S("送货上门"));
            QCOMPARE(e->lines()->recordCount(), 2);
        }

        // back: the same 过帐 posts the document with what was typed
        admin.away(false);
        m_prompts.questions.clear();
        e->ToolButton4->trigger();
        QTRY_VERIFY(!alive);
        QVERIFY(m_prompts.questions.contains(S("确实要过帐吗?")));
        QVERIFY(c.scalar(S("select pass from outlist where intno=:p"), {{"p", no}}).toBool());
        QSqlQuery q = c.exec(S("select * from outlist where intno=:p"), {{"p", no}});
        QVERIFY(q.next());
        bool kept = false;
        for (int i = 0; i < q.record().count(); ++i)
            kept = kept || q.value(i).toString().contains(S("送货上门"));
        QVERIFY2(kept, "the typed note was not saved");
        QCOMPARE(c.scalar(S("select sl from product where intno='0000000001'")).toDouble(), 88.0); // one carton of 12, posted once
        list->close();
    }

    // The server ends the session inside 过帐's own statements (at a stock update): the editor says
    // the connection is lost, and the next 过帐 connects again and posts, as the message promises.
    void aSaleCutInsideItsPostingPostsAtTheNextTry() {
        if (!test::testEngineIsPostgres())
            QSKIP("a server case");
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        seedSale(dm);
        installErrorWindow();
        {
            // the server ends the session at the first stock update from now
            auto own = home.openSecondConnection(S("trigger"));
            own->exec(S("create sequence mx_test_updates"));
            own->exec(S("create function mx_test_end() returns trigger language plpgsql as $$ begin "
                        "if nextval('mx_test_updates') = 1 then perform pg_terminate_backend(pg_backend_pid()); "
                        "perform pg_sleep(5); end if; return new; end $$"));
            own->exec(S("create trigger mx_test_end after update on product for each row execute function mx_test_end()"));
        }

        QWidget main;
        test::prepareList(dm, DocKind::Sales);
        DomesticListWindow *list = createDomesticList(dm, DocKind::Sales, &main);
        list->show();
        list->ToolButton5->trigger(); // 新开单
        DomesticEditor *e = list->findChild<DomesticEditor *>();
        QVERIFY(e);
        e->Edit2Exit();
        e->Edit12->setText(S("B1"));
        e->lines()->last();
        e->Edit12Enter();
        const QString no = e->docNo();
        QPointer<DomesticEditor> alive(e);

        ErrorWindowAnswer answer;
        answer.arm();
        e->ToolButton4->trigger(); // 过帐
        QTRY_VERIFY(answer.seen);
        QVERIFY2(answer.shown.contains(S("连接已断开")), qPrintable(answer.shown));
        QVERIFY(alive);
        QVERIFY(!c.inTransaction());

        m_prompts.questions.clear();
        answer.arm();
        e->ToolButton4->trigger(); // 过帐 again
        QTRY_VERIFY(!alive);
        QVERIFY2(!answer.seen, qPrintable(answer.shown));
        QVERIFY(c.scalar(S("select pass from outlist where intno=:p"), {{"p", no}}).toBool());
        QCOMPARE(c.scalar(S("select sl from product where intno='0000000001'")).toDouble(), 88.0);
        list->close();
        test::dropModalWatches(); // the answer armed for a second error window is not needed
    }

    void aCustomerSavesOnceTheServerIsBack() {
        if (!test::testEngineIsPostgres())
            QSKIP("a server case");
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        installErrorWindow();
        Admin admin(home);
        QWidget main;
        auto *w = new TFrcustomer(dm, &main);
        w->show();
        w->ToolButton1->trigger(); // 新增
        auto *d = qobject_cast<Tfrcustomeredit *>(w->editDialog());
        QVERIFY(d);
        d->Edit2->setText(S("009"));
        d->Edit3->setText(S("丁公司"));
        d->Edit14->setText(S("0"));

        admin.endSessions();
        admin.away(true);
        ErrorWindowAnswer answer;
        answer.arm();
        QTest::mouseClick(d->Button1, Qt::LeftButton); // 保存
        QTRY_VERIFY(answer.seen);
        QVERIFY2(answer.shown.contains(S("连接已断开")), qPrintable(answer.shown));
        QVERIFY2(!holdsEnglish(answer.shown), qPrintable(answer.shown));
        QVERIFY(!m_prompts.messages.contains(S("数据保存完毕！ ")));
        QCOMPARE(d->Edit3->text(), S("丁公司"));

        admin.away(false);
        QTest::mouseClick(d->Button1, Qt::LeftButton);
        QVERIFY2(m_prompts.messages.contains(S("数据保存完毕！ ")), qPrintable(m_prompts.messages.join('|')));
        QCOMPARE(c.scalar(S("select name from customer where id = '009'")).toString(), S("丁公司"));
        d->close();
        w->close();
    }
};

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv);
    ReconnectWindows t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_reconnect_windows.moc"
