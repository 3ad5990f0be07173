// Posting through the editors' buttons by an operator who may post but not modify, orders with
// lines never filled, and 转抄到销售: after each action the books close on the stored balances.
#include "admin/rights.h"
#include "admin/rightsadmin.h"
#include "data/dm.h"
#include "data/errors.h"
#include "domestic/billkinds.h"
#include "domestic/copying.h"
#include "domestic/reversal.h"
#include "domestic/ui/outdetail.h"
#include "domestic/ui/outlist.h"
#include "shell/session.h"
#include "shell/ui/prompts.h"
#include "support/books.h"
#include "support/docwindows.h"
#include "support/office.h"
#include "support/snapshot.h"
#include "support/testhome.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QToolBar>
#include <QLineEdit>
#include <QPointer>
#include <QtTest>
#include <stdexcept>

using namespace mx;

namespace {

QString S(const char *s) {
    return QString::fromUtf8(s);
}

const QString kPoster = QStringLiteral("007");

// A customer, a manufacturer, two accounts and a sample of 120 pieces; operator 007 may post the
// goods documents but not modify them. Returns the manufacturer's code.
// The one sample's key: the first a new office gives.
const QString kCup = QStringLiteral("0000000001");

QString seedOffice(Tfrdm &dm) {
    Connection &c = dm.ADOCon;
    // the code the editors preset ("1"), typed by whoever made the customer
    test::addCustomer(dm, S("甲公司"), {{"id", S("1")}, {"persondeal", S("张三")}, {"hbzl", S("人民币")}});
    // what the office is owed comes from postings
    c.exec(S("update customer set balance = 200, rest = 200 where id = '1'"));
    const test::Made maker = test::addManufacturer(dm, S("丙厂"));
    c.exec(S("update bank set name = '现金', balance = 1000, rest = 1000 where id = '101'"));
    c.exec(S("insert into bank (intno, id, name, balance, rest) values ('0000000002', '102', '工行', 0, 0)"));
    c.exec(S("insert into hbzl (intno, name) values ('1', '人民币')"));
    SampleForm cup;
    cup.gsbh = S("G1");
    cup.barcode = S("B1");
    cup.sphh = S("H1");
    cup.spmc = S("杯子");
    cup.sl_s = S("12");
    cup.dj = S("5");
    cup.dj_j = S("3");
    if (test::addSample(dm, maker, cup) != kCup)
        throw std::logic_error("the first sample's key");
    // stock on hand comes from postings
    c.exec(S("update product set sl = 120 where intno = :k"), {{"k", kCup}});
    c.exec(S("insert into oprhto (opno, tablename, r, a, w, d, h, z) values "
             "(:o, 'billdetail', :t, :t, :f, :t, :t, :t)"),
           {{"o", kPoster}, {"t", true}, {"f", false}});
    return maker.code;
}

// An unposted document as an editor leaves it: the carry-over line, a line of two cartons of the
// sample at 5 (收款 `pay`), and with `blank` a line added and never filled.
void seedDocument(Connection &c, DocKind kind, const QString &no, double pay, bool blank) {
    const DocKindInfo &k = docKind(kind);
    static int keys = 0;
    auto key = [] { return QStringLiteral("%1").arg(++keys, 10, 10, QLatin1Char('0')); };
    c.exec(S("insert into %1 (intno, pass, cancel, billdate, customerid, customername, bankid, rebate, hbzl) "
             "values (:n, :f, :f, :d, '1', '甲公司', '101', 100, '人民币')")
               .arg(k.headerTable),
           {{"n", no}, {"f", false}, {"d", QDate::currentDate()}});
    c.exec(S("insert into %1 (intno, mainintno, spmc, pass, cancel) values (:k, :n, :s, :f, :f)")
               .arg(k.lineTable),
           {{"k", key()}, {"n", no}, {"s", kCarryOverName}, {"f", false}});
    c.exec(
        S("insert into %1 (intno, mainintno, spintno, spmc, ss, sl_s, sl, dj_n, rebate, taxrate, pay, pass, "
          "cancel) values (:k, :n, '0000000001', '杯子', 2, 12, 24, 5, 100, 0, :p, :f, :f)")
            .arg(k.lineTable),
        {{"k", key()}, {"n", no}, {"p", pay}, {"f", false}});
    if (blank)
        c.exec(
            S("insert into %1 (intno, mainintno, rebate, taxrate) values (:k, :n, 100, 0)").arg(k.lineTable),
            {{"k", key()}, {"n", no}});
}

double number(Connection &c, const QString &sql, const QVariantMap &p = {}) {
    return c.scalar(sql, p).toDouble();
}

} // namespace

class PostingRights : public QObject {
    Q_OBJECT
    test::RecordingPrompts m_prompts;

    // The document's editor through its list: the row, then 明细.
    DomesticEditor *openFromList(Tfrdm &dm, QWidget *main, DocKind kind, const QString &no,
                                 DomesticListWindow *&list) {
        test::prepareList(dm, kind);
        list = createDomesticList(dm, kind, main);
        list->show();
        if (!list->dataset()->locate(S("intno"), no))
            return nullptr;
        list->detail->trigger();
        auto *e = list->findChild<DomesticEditor *>();
        if (e) {
            e->activateWindow();
            QApplication::setActiveWindow(e);
            QApplication::processEvents();
        }
        return e;
    }

    // 过帐 of the editor; true when the editor closed.
    static bool post(DomesticEditor *e) {
        QPointer<DomesticEditor> alive(e);
        e->ToolButton4->trigger();
        test::closeLater();
        return !alive;
    }

private slots:
    void init() { test::beginWindowTest(m_prompts); }
    void cleanup() { test::endWindowTest(); }

    // 转抄到销售, then 过帐 of the sale by the operator who may post but not modify: the figures
    // posted are worked out by the posting.
    void saleFromAnOrderPostedWithoutTheModifyRight() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        seedOffice(dm);
        seedDocument(c, DocKind::DomesticOrder, S("2601D00001"), 0, false);
        test::Books books(c);
        QWidget main;
        DomesticListWindow *list = nullptr;
        DomesticEditor *order = openFromList(dm, &main, DocKind::DomesticOrder, S("2601D00001"), list);
        QVERIFY(order);
        QVERIFY(order->ToolButton10);
        const QStringList salesBefore = test::storedNumbers(c, S("outlist"));
        order->ToolButton10->trigger();
        test::closeLater();
        QVERIFY(m_prompts.messages.contains(kConvertedToSales));
        const QString sale = test::addedNumber(c, S("outlist"), salesBefore);
        QVERIFY(!sale.isEmpty());
        QVERIFY2(books.faults().isEmpty(), qPrintable(books.report()));

        session().OperatorNo = kPoster;
        DomesticEditor *e = openFromList(dm, &main, DocKind::Sales, sale, list);
        QVERIFY(e);
        QCOMPARE(e->EditMode, S("F"));
        QVERIFY(e->ToolButton4->isEnabled());
        QVERIFY(post(e));
        QVERIFY(c.scalar(S("select pass from outlist where intno = :n"), {{"n", sale}}).toBool());
        QCOMPARE(number(c, S("select sl from product where intno = '0000000001'")), 96.0);
        QCOMPARE(number(c, S("select amount from outlist where intno = :n"), {{"n", sale}}), 120.0);
        QCOMPARE(number(c, S("select balance from customer where id = '1'")), 320.0);
        QCOMPARE(c.scalar(S("select cuintno from cproduct where spintno = '0000000001'")).toString(),
                 S("000001"));
        QCOMPARE(
            c.scalar(
                 S("select count(*) from outdetail where mainintno = :n and billdate is null and spmc <> :c"),
                 {{"n", sale}, {"c", kCarryOverName}})
                .toInt(),
            0);
        QVERIFY2(books.faults().isEmpty(), qPrintable(books.report()));
        list->close();
    }

    // 刷新 with 收款 on one account, 收款银行 changed, 退回, then 过帐 by the operator who may post
    // but not modify: the money reaches the account the lines and the header name.
    void accountChangedBeforeLeavingThenPostedWithoutTheModifyRight() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        seedOffice(dm);
        seedDocument(c, DocKind::Sales, S("2601C00001"), 40, false);
        test::Books books(c);
        QWidget main;
        DomesticListWindow *list = nullptr;
        DomesticEditor *e = openFromList(dm, &main, DocKind::Sales, S("2601C00001"), list);
        QVERIFY(e);
        QCOMPARE(e->Edit10->text(), S("101"));
        e->ToolButton3->trigger();
        e->Edit10->setText(S("102"));
        QPointer<DomesticEditor> alive(e);
        e->ToolButton11->trigger();
        test::closeLater();
        QVERIFY(!alive);
        list->close();
        QVERIFY2(books.faults().isEmpty(), qPrintable(books.report()));

        session().OperatorNo = kPoster;
        e = openFromList(dm, &main, DocKind::Sales, S("2601C00001"), list);
        QVERIFY(e);
        QCOMPARE(e->Edit10->text(), S("102"));
        QVERIFY(post(e));
        QCOMPARE(number(c, S("select balance from bank where id = '101'")), 1000.0);
        QCOMPARE(number(c, S("select balance from bank where id = '102'")), 40.0);
        QCOMPARE(
            c.scalar(S("select count(*) from outdetail where mainintno = '2601C00001' and bankid = '101'"))
                .toInt(),
            0);
        QVERIFY2(books.faults().isEmpty(), qPrintable(books.report()));
        list->close();
    }

    // 过帐 that ends in a refusal (a line with figures but no name) or in 否 to the stock question,
    // from a read-only editor (the operator who may post but not modify) and from an editable one:
    // the recalculation the posting ran is unwound with it, nothing of the document is written.
    void refusedOrCancelledPostingWritesNothing_data() {
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<bool>("nameless");
        QTest::addColumn<QString>("said");
        const QString nameless = S("明细表某些行没有商品名,不能过帐！");
        QTest::newRow("read-only, nameless line") << true << true << nameless;
        QTest::newRow("read-only, stock 否") << true << false << QString();
        QTest::newRow("editable, nameless line") << false << true << nameless;
        QTest::newRow("editable, stock 否") << false << false << QString();
    }
    void refusedOrCancelledPostingWritesNothing() {
        QFETCH(bool, readOnly);
        QFETCH(bool, nameless);
        QFETCH(QString, said);
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        seedOffice(dm);
        seedDocument(c, DocKind::Sales, S("2601C00001"), 0, false);
        // as stored before: two cartons of 12 typed over a quantity of 5, never recalculated
        c.exec(S("update outdetail set sl = 5 where mainintno = '2601C00001' and spmc = :n"), {{"n", S("杯子")}});
        if (nameless)
            c.exec(S("insert into outdetail (intno, mainintno, spmc, sl, dj_n, rebate, taxrate) values "
                     "('0000000900', '2601C00001', '', 3, 5, 100, 0)"));
        else
            c.exec(S("update product set sl = 10 where intno = '0000000001'"));
        if (readOnly)
            session().OperatorNo = kPoster;
        QWidget main;
        DomesticListWindow *list = nullptr;
        DomesticEditor *e = openFromList(dm, &main, DocKind::Sales, S("2601C00001"), list);
        QVERIFY(e);
        QCOMPARE(e->EditMode, readOnly ? S("F") : S("T"));
        // an editable editor's 刷新 stores its recalculation (the opening only shows it): what 过帐
        // finds stored; the save before the posting moves the document's version on, and writes
        // nothing else
        if (!readOnly)
            e->ToolButton3->trigger();
        const QStringList version{S("outlist.rowver")};
        const auto before = test::tableContents(c, {}, version);
        m_prompts.messages.clear();
        m_prompts.questions.clear();
        m_prompts.answers = {true, false}; // 确实要过帐吗? yes; 库存不足 no
        QVERIFY(!post(e));
        m_prompts.answers.clear();
        if (said.isEmpty()) {
            QVERIFY(m_prompts.questions.contains(S("库存不足,是否要过帐?")));
            QVERIFY(m_prompts.messages.isEmpty());
        } else {
            QCOMPARE(m_prompts.messages, QStringList{said});
        }
        QVERIFY(!c.scalar(S("select pass from outlist where intno = '2601C00001'")).toBool());
        const QStringList changed = test::describeChanges(before, test::tableContents(c, {}, version));
        QVERIFY2(changed.isEmpty(), qPrintable(changed.join(QLatin1Char('\n'))));
        e->ToolButton11->trigger();
        test::closeLater();
        list->close();
    }

    // 作废 of a document another PC posted meanwhile says another user posted it; 冲数 of one reversed
    // already is refused before the password and the question.
    void refusalsSayWhyBeforeAsking() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        seedOffice(dm);
        seedDocument(c, DocKind::Sales, S("2601C00001"), 0, false);
        QWidget main;
        DomesticListWindow *list = nullptr;
        DomesticEditor *e = openFromList(dm, &main, DocKind::Sales, S("2601C00001"), list);
        QVERIFY(e);
        QCOMPARE(e->EditMode, S("T"));
        // another PC posts it while the editor is open
        c.exec(S("update outlist set pass = :t where intno = '2601C00001'"), {{"t", true}});
        m_prompts.messages.clear();
        m_prompts.questions.clear();
        QPointer<DomesticEditor> alive(e);
        e->ToolButton6->trigger();
        test::closeLater();
        // said once, before any question, and the editor closes: it holds what another PC posted
        QCOMPARE(m_prompts.questions, QStringList());
        QCOMPARE(m_prompts.messages, QStringList{kDocumentPosted});
        QCOMPARE(c.scalar(S("select count(*) from outlist where intno = '2601C00001'")).toInt(), 1);
        QVERIFY(!alive);
        list->close();
        test::closeLater();

        // reversed already (by another PC): 冲数 asks for nothing
        c.exec(S("update outlist set cancel = :t where intno = '2601C00001'"), {{"t", true}});
        e = openFromList(dm, &main, DocKind::Sales, S("2601C00001"), list);
        QVERIFY(e);
        QVERIFY(e->ToolButton9->isVisible());
        m_prompts.messages.clear();
        m_prompts.questions.clear();
        QStringList modals;
        {
            QTimer watch;
            connect(&watch, &QTimer::timeout, [&modals] {
                if (auto *m = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                    modals << m->windowTitle();
                    m->reject();
                }
            });
            watch.start(5);
            e->ToolButton9->trigger();
            test::closeLater();
        }
        QCOMPARE(modals, QStringList());
        QCOMPARE(m_prompts.questions, QStringList());
        QCOMPARE(m_prompts.messages, QStringList{S("该单据已冲数,不能再冲数！")});
        e->ToolButton11->trigger();
        list->close();
        test::closeLater();
    }

    // 新开单 then 退回 at once: no numbered document stays in the list; one with a line filled stays.
    void newDocumentLeftAtOnceLeavesNothing_data() {
        QTest::addColumn<int>("kind");
        QTest::newRow("sales") << int(DocKind::Sales);
        QTest::newRow("domestic order") << int(DocKind::DomesticOrder);
        QTest::newRow("purchase") << int(DocKind::Purchase);
        QTest::newRow("purchase return") << int(DocKind::PurchaseReturn);
    }
    void newDocumentLeftAtOnceLeavesNothing() {
        QFETCH(int, kind);
        const DocKind k = DocKind(kind);
        const DocKindInfo &info = docKind(k);
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        seedOffice(dm);
        QWidget main;
        for (bool filled : {false, true}) {
            test::prepareList(dm, k);
            DomesticListWindow *list = createDomesticList(dm, k, &main);
            list->show();
            list->ToolButton5->trigger();
            auto *e = test::visibleChildOf<DomesticEditor>(list);
            QVERIFY(e);
            const QString no = e->docNo();
            if (filled)
                c.exec(S("update %1 set spmc = :n, sl = 2 where mainintno = :m and intno <> (select min(intno) "
                         "from %1 where mainintno = :m)")
                           .arg(info.lineTable),
                       {{"n", S("杯子")}, {"m", no}});
            QPointer<DomesticEditor> alive(e);
            e->ToolButton11->trigger();
            test::closeLater();
            QVERIFY(!alive);
            QCOMPARE(c.scalar(S("select count(*) from %1 where intno = :n").arg(info.headerTable), {{"n", no}})
                         .toInt(),
                     filled ? 1 : 0);
            QCOMPARE(test::listedNumbers(list->dataset()).contains(no), filled);
            if (!filled) {
                QCOMPARE(c.scalar(S("select count(*) from %1 where mainintno = :n").arg(info.lineTable),
                                  {{"n", no}})
                             .toInt(),
                         0);
                // the next new document of a kind that gives numbers back takes the same number
                test::prepareList(dm, k);
                list->ToolButton5->trigger();
                auto *next = test::visibleChildOf<DomesticEditor>(list);
                QVERIFY(next);
                if (k == DocKind::Sales || k == DocKind::DomesticOrder)
                    QCOMPARE(next->docNo(), no);
                next->ToolButton11->trigger();
                test::closeLater();
            }
            list->close();
            test::closeLater();
        }
    }

    // An operator who may not delete documents leaves the new one as the editor made it.
    void newDocumentLeftAtOnceStaysWithoutTheDeleteRight() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        seedOffice(dm);
        c.exec(S("insert into oprhto (opno, tablename, r, a, w, d, h, z) values "
                 "('008', 'billdetail', :t, :t, :t, :f, :t, :t)"),
               {{"t", true}, {"f", false}});
        session().OperatorNo = S("008");
        QWidget main;
        test::prepareList(dm, DocKind::Sales);
        DomesticListWindow *list = createDomesticList(dm, DocKind::Sales, &main);
        list->show();
        list->ToolButton5->trigger();
        auto *e = test::visibleChildOf<DomesticEditor>(list);
        QVERIFY(e);
        const QString no = e->docNo();
        e->ToolButton11->trigger();
        test::closeLater();
        QCOMPARE(c.scalar(S("select count(*) from outlist where intno = :n"), {{"n", no}}).toInt(), 1);
        list->close();
        test::closeLater();
    }

    // A purchase and a sale whose editor added a line nobody filled post through 过帐; the line goes.
    void lineNobodyFilledGoesAtPosting_data() {
        QTest::addColumn<int>("kind");
        QTest::newRow("sales") << int(DocKind::Sales);
        QTest::newRow("purchase") << int(DocKind::Purchase);
        QTest::newRow("sales return") << int(DocKind::SalesReturn);
    }
    void lineNobodyFilledGoesAtPosting() {
        QFETCH(int, kind);
        const DocKind k = DocKind(kind);
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        const QString maker = seedOffice(dm);
        seedDocument(c, k, S("2601X00001"), 0, true);
        if (k == DocKind::Purchase || k == DocKind::PurchaseReturn)
            c.exec(S("update %1 set customerid = :p, customername = :n").arg(docKind(k).headerTable),
                   {{"p", maker}, {"n", S("丙厂")}});
        test::Books books(c);
        QWidget main;
        DomesticListWindow *list = nullptr;
        DomesticEditor *e = openFromList(dm, &main, k, S("2601X00001"), list);
        QVERIFY(e);
        m_prompts.messages.clear();
        QVERIFY2(post(e), qPrintable(m_prompts.messages.join('|')));
        QVERIFY(!m_prompts.messages.contains(S("明细表某些行没有商品名,不能过帐！")));
        QCOMPARE(c.scalar(S("select count(*) from %1 where mainintno = '2601X00001'").arg(docKind(k).lineTable))
                     .toInt(),
                 2);
        QVERIFY2(books.faults().isEmpty(), qPrintable(books.report()));
        list->close();
    }

    // An order with a line added and never filled, posted; then 转抄到销售 of the posted order and
    // 过帐 of the sale: neither keeps the line, and the sale posts without a refusal.
    void orderPostedWithABlankLineThenConverted() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        seedOffice(dm);
        seedDocument(c, DocKind::DomesticOrder, S("2601D00001"), 0, true);
        test::Books books(c);
        QWidget main;
        DomesticListWindow *list = nullptr;
        DomesticEditor *e = openFromList(dm, &main, DocKind::DomesticOrder, S("2601D00001"), list);
        QVERIFY(e);
        QVERIFY(post(e));
        const QString lines = docKind(DocKind::DomesticOrder).lineTable;
        QVERIFY(c.scalar(S("select pass from %1 where intno = '2601D00001'")
                             .arg(docKind(DocKind::DomesticOrder).headerTable))
                    .toBool());
        QCOMPARE(c.scalar(S("select count(*) from %1 where mainintno = '2601D00001'").arg(lines)).toInt(), 2);
        list->close();
        QVERIFY2(books.faults().isEmpty(), qPrintable(books.report()));

        e = openFromList(dm, &main, DocKind::DomesticOrder, S("2601D00001"), list);
        QVERIFY(e);
        const QStringList salesBefore = test::storedNumbers(c, S("outlist"));
        e->ToolButton10->trigger();
        test::closeLater();
        const QString sale = test::addedNumber(c, S("outlist"), salesBefore);
        QCOMPARE(c.scalar(S("select count(*) from outdetail where mainintno = :n"), {{"n", sale}}).toInt(),
                 2);
        QVERIFY2(books.faults().isEmpty(), qPrintable(books.report()));

        m_prompts.messages.clear();
        e = openFromList(dm, &main, DocKind::Sales, sale, list);
        QVERIFY(e);
        QVERIFY(post(e));
        QVERIFY(!m_prompts.messages.contains(S("明细表某些行没有商品名,不能过帐！")));
        QVERIFY(c.scalar(S("select pass from outlist where intno = :n"), {{"n", sale}}).toBool());
        QVERIFY2(books.faults().isEmpty(), qPrintable(books.report()));
        list->close();
    }
    // 转抄 and 转抄到销售 make a document only for an operator whom the lists take it from (their
    // add and view rights): the button is off, a click writes nothing and the copying rule refuses.
    void copiesNeedTheListsRights_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("convert");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("flag");
        QTest::addColumn<bool>("may");
        QTest::newRow("sales 转抄 without billlist.a") << int(DocKind::Sales) << false << S("billlist") << S("a") << false;
        QTest::newRow("sales 转抄 without billlist.r") << int(DocKind::Sales) << false << S("billlist") << S("r") << false;
        QTest::newRow("purchase 转抄 without billlist.a") << int(DocKind::Purchase) << false << S("billlist") << S("a") << false;
        QTest::newRow("order 转抄 without billlist.a") << int(DocKind::DomesticOrder) << false << S("billlist") << S("a") << false;
        QTest::newRow("order 转抄到销售 without billlist.a") << int(DocKind::DomesticOrder) << true << S("billlist") << S("a") << false;
        QTest::newRow("order 转抄到销售 without billlist.r") << int(DocKind::DomesticOrder) << true << S("billlist") << S("r") << false;
        QTest::newRow("sales 转抄 without billdetail.d") << int(DocKind::Sales) << false << S("billdetail") << S("d") << true;
        QTest::newRow("order 转抄到销售 without billlist.w") << int(DocKind::DomesticOrder) << true << S("billlist") << S("w") << true;
        // the sale lands in 销售单's list: its view right and its menu item
        QTest::newRow("order 转抄到销售 without outlist.r") << int(DocKind::DomesticOrder) << true << S("outlist") << S("r") << false;
        QTest::newRow("order 转抄到销售 with M44 closed") << int(DocKind::DomesticOrder) << true << S("M44") << QString() << false;
        QTest::newRow("order 转抄 with M44 closed") << int(DocKind::DomesticOrder) << false << S("M44") << QString() << true;
    }
    void copiesNeedTheListsRights() {
        QFETCH(int, kind);
        QFETCH(bool, convert);
        QFETCH(QString, key);
        QFETCH(QString, flag);
        QFETCH(bool, may);
        const DocKind k = DocKind(kind);
        const DocKind target = convert ? DocKind::Sales : k;
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        const QString maker = seedOffice(dm);
        seedDocument(c, k, S("2601X00001"), 0, false);
        if (!isCustomerSide(k))
            c.exec(S("update %1 set customerid = :p, customername = :n").arg(docKind(k).headerTable),
                   {{"p", maker}, {"n", S("丙厂")}});
        if (flag.isEmpty())
            test::withoutMenuItem(c, S("008"), key);
        else
            test::withoutRight(c, S("008"), key, flag.at(0).toLatin1());
        session().OperatorNo = S("008");
        const QString count = S("select count(*) from %1").arg(docKind(target).headerTable);
        const int before = c.scalar(count).toInt();
        // the window's path, where the list opens the document for this operator
        if (key != S("billlist") || flag != S("r")) {
            QWidget main;
            DomesticListWindow *list = nullptr;
            QPointer<DomesticEditor> e = openFromList(dm, &main, k, S("2601X00001"), list);
            QVERIFY(e);
            QPointer<DomesticListWindow> alive(list);
            QAction *a = convert ? e->ToolButton10 : e->ToolButton8;
            QVERIFY(a);
            QCOMPARE(a->isEnabled(), may);
            QWidget *button = e->ToolBar1->widgetForAction(a);
            QVERIFY(button && button->isVisible());
            QTest::mouseClick(button, Qt::LeftButton);
            test::closeLater();
            QCOMPARE(c.scalar(count).toInt(), before + (may ? 1 : 0));
            if (e)
                e->close();
            test::closeLater();
            if (alive)
                alive->close();
            test::closeLater();
        }
        if (may)
            return;
        // the rule holds whatever path reaches it
        CopySource src;
        src.docNo = S("2601X00001");
        QString refusal;
        try {
            if (convert)
                convertOrderToSales(c, src, session(), QDate::currentDate());
            else
                copyDocument(c, k, src, session(), QDate::currentDate());
        } catch (const Refusal &r) {
            refusal = r.message();
        }
        QCOMPARE(refusal, NoRightToUse);
        QCOMPARE(c.scalar(count).toInt(), before);
    }
};

QTEST_MAIN(PostingRights)
#include "test_posting_rights.moc"
