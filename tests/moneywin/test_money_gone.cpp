// Two PCs on one database: PC B has a receipt, payment or transfer open in its editor while PC C
// voids it (its own connection). Whatever B does next, the editor says once that the document is
// gone and closes, and no other document, balance or account is touched.
#include "accounts/moneyposting.h"
#include "accounts/ui/getdetail.h"
#include "accounts/ui/getlist.h"
#include "admin/period.h"
#include "data/dataset.h"
#include "data/datasetmodel.h"
#include "data/dm.h"
#include "domestic/billkinds.h"
#include "shell/dateformat.h"
#include "shell/session.h"
#include "support/docwindows.h"
#include "support/modal.h"
#include "support/recorders.h"
#include "support/snapshot.h"
#include "support/testhome.h"

#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QTableView>
#include <QtTest>

using namespace mx;

Q_DECLARE_METATYPE(mx::DocKind)

namespace {

QString S(const char *s) {
    return QString::fromUtf8(s);
}

const QString kGone = S("该单据已被其他用户作废或删除");
const QStringList kNumbers = {S("2601S00001"), S("2601S00002"), S("2601S00003")};

// X1 before D, X2 after it; each with its carry-over line and one line on account 101.
void seed(Connection &c, DocKind kind, bool neighboursPosted) {
    c.exec(S("insert into customer (intno, id, name, persondeal, hbzl, balance) values "
             "('000001', 'C01', '甲公司', '张三', '人民币', 1000)"));
    c.exec(S("insert into provider (intno, id, name, balance) values ('000001', 'P01', '丙厂', 500)"));
    c.exec(S("insert into bank (intno, id, name, hbzl, balance) values ('0000000001', '101', '现金', '人民币', 1000)"));
    c.exec(S("insert into bank (intno, id, name, hbzl, balance) values ('0000000002', '201', '中行', '人民币', 50)"));
    c.exec(S("insert into hbzl (intno, name) values ('01', '人民币')"));
    const DocKindInfo &k = docKind(kind);
    const QString party = kind == DocKind::Receipt ? S("C01") : (kind == DocKind::Payment ? S("P01") : S("201"));
    int line = 0;
    for (const QString &no : kNumbers) {
        const bool posted = neighboursPosted && no != kNumbers[1];
        c.exec(S("insert into %1 (intno, billdate, customerid, customername, pass, cancel, amount) "
                 "values (:n, :d, :c, '甲', :p, :f, 10)")
                   .arg(k.headerTable),
               {{"n", no}, {"d", QDate(2026, 1, 5)}, {"c", party}, {"p", posted}, {"f", false}});
        c.exec(S("insert into %1 (intno, mainintno, spmc, rest, amount, deduck, pass, cancel) "
                 "values (:k, :n, '上期结转', 1000, 0, 0, :p, :f)")
                   .arg(k.lineTable),
               {{"k", QString::number(++line).rightJustified(10, QLatin1Char('0'))}, {"n", no}, {"p", posted},
                {"f", false}});
        c.exec(S("insert into %1 (intno, mainintno, sphh, spmc, hbzl, spec, amount, rebate, deduck, pass, cancel) "
                 "values (:k, :n, '101', '现金', '人民币', '人民币', 10, 1, 0, :p, :f)")
                   .arg(k.lineTable),
               {{"k", QString::number(++line).rightJustified(10, QLatin1Char('0'))}, {"n", no}, {"p", posted},
                {"f", false}});
    }
}

void voidOnOtherPC(Connection &other, DocKind kind, const QString &no) {
    Session s;
    s.OperatorNo = kAdministratorNo;
    s.NewDocMode = QStringLiteral("F");
    OperatorPrompts yes;
    yes.confirm = [](const QString &) { return true; };
    yes.inform = [](const QString &) {};
    yes.password = [](const QString &) { return QString(); };
    QVERIFY(voidMoneyDocument(other, kind, no, s, yes).done());
}

} // namespace

class MoneyEditorGone : public QObject {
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
        QTest::addColumn<DocKind>("kind");
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("neighboursPosted");
        for (DocKind kind : {DocKind::Receipt, DocKind::Payment, DocKind::Transfer})
            for (bool posted : {false, true})
                for (const char *a : {"金额", "退回", "过帐", "刷新", "作废", "新增", "删除"})
                    QTest::addRow("%s, %s, %s", qPrintable(docKind(kind).headerTable), a,
                                  posted ? "posted neighbours" : "unposted neighbours")
                        << kind << S(a) << posted;
    }

    void actionAfterAnotherPCVoided() {
        QFETCH(DocKind, kind);
        QFETCH(QString, action);
        QFETCH(bool, neighboursPosted);
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        seed(c, kind, neighboursPosted);
        const QString D = kNumbers[1];
        auto other = home.openSecondConnection();

        test::prepareList(dm, kind);
        QWidget main;
        MoneyListWindow *list = createMoneyList(dm, kind, &main);
        list->show();
        QApplication::processEvents();
        const int row = test::listedNumbers(dm.AQoutlist).indexOf(D);
        QVERIFY(row >= 0);
        QTest::mouseClick(list->DBGrid1->viewport(), Qt::LeftButton, {},
                          list->DBGrid1->visualRect(list->model()->index(row, 0)).center());
        list->detail->trigger();
        MoneyEditor *e = list->findChild<MoneyEditor *>();
        QVERIFY(e);
        QCOMPARE(e->docNo(), D);
        QPointer<MoneyEditor> alive(e);
        QApplication::processEvents();
        // B is in the amount cell of the account line when C voids D
        if (action == S("金额")) {
            e->activateWindow();
            QApplication::setActiveWindow(e);
            e->DBGrid1->setFocus(Qt::MouseFocusReason);
            QTest::mouseClick(e->DBGrid1->viewport(), Qt::LeftButton, {},
                              e->DBGrid1->visualRect(e->lineModel()->index(1, e->lineModel()->columnOf(S("amount"))))
                                  .center());
            QApplication::processEvents();
        }

        voidOnOtherPC(*other, kind, D);
        const auto before = test::tableContents(c, {}, {});
        m_prompts.messages.clear();
        m_prompts.answer = true;

        for (const QString &step : {action, S("退回"), S("close")}) {
            if (!alive)
                break;
            if (step == S("金额")) {
                for (const char *key : {"5", "\t"}) {
                    if (!alive || !alive->isVisible())
                        break;
                    if (QLatin1String(key) == QLatin1String("\t"))
                        test::press(Qt::Key_Tab);
                    else
                        test::press(Qt::Key_5, S(key));
                }
            } else if (step == S("退回"))
                e->ToolButton7->trigger();
            else if (step == S("过帐"))
                e->ToolButton4->trigger();
            else if (step == S("刷新"))
                e->ToolButton3->trigger();
            else if (step == S("作废"))
                e->ToolButton6->trigger();
            else if (step == S("新增"))
                e->ToolButton1->trigger();
            else if (step == S("删除")) {
                e->lines()->last();
                e->ToolButton2->trigger();
            } else
                e->close();
            test::closeLater();
        }

        const DocKindInfo &k = docKind(kind);
        for (const QString &x : {kNumbers[0], kNumbers[2]}) {
            QCOMPARE(c.scalar(S("select count(*) from %1 where intno=:p").arg(k.headerTable), {{"p", x}}).toInt(), 1);
            QCOMPARE(c.scalar(S("select count(*) from %1 where mainintno=:p").arg(k.lineTable), {{"p", x}}).toInt(), 2);
        }
        QCOMPARE(test::tableContents(c, {}, {}), before);
        QCOMPARE(m_prompts.messages.count(kGone), 1);
        QVERIFY(!m_prompts.messages.contains(S("该单据已过帐,不能再过帐！")));
        QCOMPARE(test::g_errors, QStringList());
        QVERIFY(!alive);
        QVERIFY(list->isEnabled());
        list->quit->trigger();
        test::closeLater();
        QCOMPARE(m_prompts.messages.count(kGone), 1);
    }
};

QTEST_MAIN(MoneyEditorGone)
#include "test_money_gone.moc"
