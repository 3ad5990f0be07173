// Two PCs on one database: PC B has a goods document open in its editor while PC C voids it (its
// own connection). Whatever B does next, the editor says once that the document is gone and
// closes, and no other document is touched: not the list's neighbouring rows, posted or not.
#include "data/dataset.h"
#include "data/datasetmodel.h"
#include "data/dm.h"
#include "domestic/billkinds.h"
#include "domestic/reversal.h"
#include "domestic/ui/outdetail.h"
#include "domestic/ui/outlist.h"
#include "admin/period.h"
#include "shell/dateformat.h"
#include "shell/session.h"
#include "shell/ui/prompts.h"
#include "support/docwindows.h"
#include "support/editorgone.h"
#include "support/modal.h"
#include "support/office.h"
#include "support/recorders.h"
#include "support/snapshot.h"
#include "support/testhome.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

using namespace mx;

namespace {

QString S(const char *s) {
    return QString::fromUtf8(s);
}

const QString kGone = test::kDocumentGoneMessage;

// X1 before D, X2 after it in the list; each with its carry-over line and one line of goods.
void seed(Tfrdm &dm, bool neighboursPosted) {
    Connection &c = dm.ADOCon;
    // the code the editors preset ("1"), typed by whoever made the customer
    const test::Made customer = test::addCustomer(
        dm, S("甲公司"), {{"id", S("1")}, {"persondeal", S("张三")}, {"hbzl", S("人民币")}});
    // what the office is owed comes from postings
    c.exec(S("update customer set balance = 200 where intno = :k"), {{"k", customer.key}});
    c.exec(S("update bank set name = '现金', balance = 0 where id = '101'"));
    c.exec(S("insert into hbzl (intno, name) values ('01', '人民币')"));
    SampleForm f;
    f.gsbh = S("G1");
    f.barcode = S("B1");
    f.sphh = S("H1");
    f.spmc = S("杯子");
    f.sl_s = S("12");
    f.dj = S("5");
    f.dj_j = S("3");
    const QString cup = test::addSample(dm, test::addManufacturer(dm, S("丙厂")), f);
    // stock on hand comes from postings
    c.exec(S("update product set sl = 100 where intno = :k"), {{"k", cup}});
    int line = 0;
    for (const char *no : {"2601C00001", "2601C00002", "2601C00003"}) {
        const bool posted = neighboursPosted && QString::fromLatin1(no) != QLatin1String("2601C00002");
        c.exec(S("insert into outlist (intno, billdate, customerintno, customerid, customername, bankid, "
                 "pass, cancel, amount) values (:n, :d, :c, '1', '甲公司', '101', :p, :f, 60)"),
               {{"n", S(no)}, {"d", QDate(2026, 1, 5)}, {"c", customer.key}, {"p", posted}, {"f", false}});
        c.exec(S("insert into outdetail (intno, mainintno, spmc, rest, pass) values (:k, :n, '上期结转', 200, :p)"),
               {{"k", QString::number(++line).rightJustified(10, QLatin1Char('0'))}, {"n", S(no)}, {"p", posted}});
        c.exec(S("insert into outdetail (intno, mainintno, spintno, gsbh, spmc, ss, sl_s, sl, dj_n, rebate, "
                 "taxrate, amount, pass) values (:k, :n, :s, 'G1', '杯子', 1, 12, 12, 5, 100, 0, 60, :p)"),
               {{"k", QString::number(++line).rightJustified(10, QLatin1Char('0'))},
                {"n", S(no)},
                {"s", cup},
                {"p", posted}});
    }
}

// PC C voids the document through its own connection.
void voidOnOtherPC(Connection &other, const QString &no) {
    OperatorPrompts yes;
    yes.confirm = [](const QString &) { return true; };
    yes.inform = [](const QString &) {};
    QVERIFY(voidDocument(other, DocKind::Sales, no, false, yes).done());
}

} // namespace

class EditorGone : public QObject {
    Q_OBJECT
    test::RecordingPrompts m_prompts;
    test::RecordingBoxes m_boxes;

private slots:
    void init() {
        test::beginRecording(m_prompts, m_boxes);
        setShortDateFormat(QStringLiteral("yyyy-mm-dd"));
    }
    void cleanup() { test::endRecording(); }

    void actionAfterAnotherPCVoided_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("neighboursPosted");
        for (bool posted : {false, true}) {
            const char *tag = posted ? "posted neighbours" : "unposted neighbours";
            for (const char *a : {"箱数", "退回", "过帐", "刷新", "作废", "新增", "删除"})
                QTest::addRow("%s, %s", a, tag) << S(a) << posted;
        }
    }

    void actionAfterAnotherPCVoided() {
        QFETCH(QString, action);
        QFETCH(bool, neighboursPosted);
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        seed(dm, neighboursPosted);
        const QString D = S("2601C00002");
        auto other = home.openSecondConnection();

        // PC B: 销售单据, the row of D, 明细单
        test::prepareList(dm, DocKind::Sales);
        QWidget main;
        DomesticListWindow *list = createDomesticList(dm, DocKind::Sales, &main);
        list->show();
        QApplication::processEvents();
        DomesticEditor *e = test::openFromList<DomesticEditor>(list, list->dataset(), D);
        QVERIFY(e);
        QCOMPARE(e->docNo(), D);
        QPointer<DomesticEditor> alive(e);
        QApplication::processEvents();

        // B is in the cell of 箱数 of the line of goods when C voids D
        if (action == S("箱数"))
            test::clickCell(e, e->DBGrid1, 1, e->lineModel()->columnOf(S("ss")));
        // PC C voids D
        voidOnOtherPC(*other, D);
        const auto before = test::tableContents(c, {}, {});
        m_prompts.messages.clear();
        m_prompts.answer = true;

        // the action, then what a person does when the editor stays: 退回, then the close box
        test::actThenLeave(alive, action,
                           {{S("箱数"), [&] { test::typeIntoCell(e, S("2")); }},
                            {S("退回"), [&] { e->ToolButton11->trigger(); }},
                            {S("过帐"), [&] { e->ToolButton4->trigger(); }},
                            {S("刷新"), [&] { e->ToolButton3->trigger(); }},
                            {S("作废"), [&] { e->ToolButton6->trigger(); }},
                            {S("新增"), [&] { e->ToolButton1->trigger(); }},
                            {S("删除"), [&] {
                                 e->lines()->last();
                                 e->ToolButton2->trigger();
                             }}});

        // nothing else changed: not X1 or X2, not their lines, balances or stock; said once, closed
        test::checkGoneOutcome(c, S("outlist"), S("outdetail"), {S("2601C00001"), S("2601C00003")}, 2, before,
                               m_prompts, alive, list);
    }

    // What the operator sees: the editor, then the message box the first action after the void
    // shows over it (the real box, grabbed to the temporary folder).
    void screenshot() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        seed(dm, true);
        auto other = home.openSecondConnection();
        test::prepareList(dm, DocKind::Sales);
        QWidget main;
        DomesticListWindow *list = createDomesticList(dm, DocKind::Sales, &main);
        list->show();
        QVERIFY(list->dataset()->locate(S("intno"), S("2601C00002")));
        list->detail->trigger();
        DomesticEditor *e = list->findChild<DomesticEditor *>();
        QVERIFY(e);
        QApplication::processEvents();
        QVERIFY(e->grab().save(QDir::temp().filePath(S("editor_gone_editor.png"))));
        voidOnOtherPC(*other, S("2601C00002"));
        Prompts::install(nullptr);
        QString shown;
        test::onModal([&shown](QWidget *box) {
            box->grab().save(QDir::temp().filePath(S("editor_gone_box.png")));
            if (auto *mb = qobject_cast<QMessageBox *>(box)) {
                shown = mb->text();
                mb->button(QMessageBox::Ok)->click();
            }
        });
        e->ToolButton4->trigger(); // 过帐
        test::closeLater();
        QCOMPARE(shown, kGone);
        list->close();
    }
};

QTEST_MAIN(EditorGone)
#include "test_editor_gone.moc"
