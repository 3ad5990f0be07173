// Posting through the editors' buttons by an operator who may post but not modify, orders with
// lines never filled, and 转抄到销售: after each action the books close on the stored balances.
#include "data/dm.h"
#include "domestic/billkinds.h"
#include "domestic/copying.h"
#include "domestic/ui/outdetail.h"
#include "domestic/ui/outlist.h"
#include "shell/session.h"
#include "shell/ui/prompts.h"
#include "support/books.h"
#include "support/docwindows.h"
#include "support/testhome.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QtTest>

using namespace mx;

namespace {

QString S(const char *s) {
    return QString::fromUtf8(s);
}

const QString kPoster = QStringLiteral("007");

// A customer, two accounts and a sample of 120 pieces; operator 007 may post the goods documents
// but not modify them.
void seedOffice(Connection &c) {
    c.exec(S("insert into customer (intno, id, name, persondeal, hbzl, balance, rest) values "
             "('000001', '1', '甲公司', '张三', '人民币', 200, 200)"));
    c.exec(S("insert into provider (intno, id, name, balance, rest) values ('000001', 'P01', '丙厂', 0, 0)"));
    c.exec(S("insert into bank (intno, id, name, balance, rest) values ('0000000001', '101', '现金', 1000, "
             "1000)"));
    c.exec(S("insert into bank (intno, id, name, balance, rest) values ('0000000002', '102', '工行', 0, 0)"));
    c.exec(S("insert into hbzl (intno, name) values ('1', '人民币')"));
    c.exec(S("insert into product (intno, gsbh, barcode, sphh, spmc, pvintno, sl_s, sl, dj, dj_j) values "
             "('0000000001', 'G1', 'B1', 'H1', '杯子', '000001', 12, 120, 5, 3)"));
    c.exec(S("insert into oprhto (opno, tablename, r, a, w, d, h, z) values "
             "(:o, 'billdetail', :t, :t, :f, :t, :t, :t)"),
           {{"o", kPoster}, {"t", true}, {"f", false}});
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
        if (!dm.AQoutlist->locate(S("intno"), no))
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
        seedOffice(c);
        seedDocument(c, DocKind::DomesticOrder, S("2601D00001"), 0, false);
        test::Books books(c);
        QWidget main;
        DomesticListWindow *list = nullptr;
        DomesticEditor *order = openFromList(dm, &main, DocKind::DomesticOrder, S("2601D00001"), list);
        QVERIFY(order);
        QVERIFY(order->ToolButton10);
        order->ToolButton10->trigger();
        test::closeLater();
        QVERIFY(m_prompts.messages.contains(kConvertedToSales));
        const QString sale = session().CurrentDocNo;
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
        seedOffice(c);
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

    // An order with a line added and never filled, posted; then 转抄到销售 of the posted order and
    // 过帐 of the sale: neither keeps the line, and the sale posts without a refusal.
    void orderPostedWithABlankLineThenConverted() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        seedOffice(c);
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
        e->ToolButton10->trigger();
        test::closeLater();
        const QString sale = session().CurrentDocNo;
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
};

QTEST_MAIN(PostingRights)
#include "test_posting_rights.moc"
