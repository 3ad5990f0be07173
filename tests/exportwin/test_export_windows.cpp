/*
 * Drives the quotation, order and shipping windows (lists, editors, their extra pages and the
 * customer and catalogue pickers) through their public widget calls, then reads the stored rows
 * back with SQL to check what each action wrote. Each test slot builds its own TestHome office,
 * fills it through seed() or setHeader(), and parents the windows it opens to a local QWidget.
 * Helpers open a list, start or open a document from it and quit again, with closeLater() after
 * each close so pending deletions finish before the next step. Messages and questions the windows
 * raise are caught in m_prompts, which the tests compare against the expected Chinese wording.
 */
#include "catalogue/ui/kcsp.h"
#include "catalogue/ui/register.h"
#include "data/dataset.h"
#include "data/datasetmodel.h"
#include "data/dm.h"
#include "data/errors.h"
#include "data/schema.h"
#include "export/ui/bjdetail.h"
#include "export/ui/bjlist.h"
#include "export/ui/exportrows.h"
#include "export/ui/historypage.h"
#include "export/ui/outwdetail.h"
#include "export/ui/outwlist.h"
#include "export/ui/plandetail.h"
#include "export/ui/planlist.h"
#include "export/ui/pricepage.h"
#include "export/ui/register.h"
#include "export/ui/termspage.h"
#include "partners/ui/customer.h"
#include "shell/dateformat.h"
#include "shell/protocols.h"
#include "shell/session.h"
#include "shell/ui/commands.h"
#include "support/docwindows.h"
#include "support/modal.h"
#include "support/office.h"
#include "support/testhome.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QTabBar>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>

using namespace mx;

namespace {

// Builds a QString from a UTF-8 literal, so the Chinese captions, messages and sample names
// compare exactly as written.
QString S(const char *s) {
    return QString::fromUtf8(s);
}

// Reads a single value through the connection's scalar call; the tests check stored rows this way
// rather than what a widget shows.
QVariant one(Connection &c, const QString &sql, const QVariantMap &p = {}) {
    return c.scalar(sql, p);
}

// The office's customers, manufacturer and samples as their editors save them (keys 000001/000002
// and 0000000001/0000000002 in a new office).
// `g1` changes the first sample as its editor would before the save.
void seed(Tfrdm &dm, const std::function<void(SampleForm &)> &g1 = {}) {
    Connection &c = dm.ADOCon;
    // The customer's hbzl and sprate are what the customer picker later copies into an editor's
    // currency and rate boxes: EUR and 7.25 for the second customer.
    test::addCustomer(dm, S("ACME"), {{"persondeal", S("Tom")}, {"hbzl", S("USD")}, {"sprate", 6.5}});
    test::addCustomer(dm, S("Bee"), {{"persondeal", S("Ann")}, {"hbzl", S("EUR")}, {"sprate", 7.25}});
    const test::Made maker = test::addManufacturer(dm, S("丙厂"));
    // A USD currency row with rate 6.5 in hbzl, next to the customers' own rates.
    c.exec(S("insert into hbzl (intno, name, hbhl) values ('1', 'USD', 6.5)"));
    // One row per sample: sl_s is the quantity per carton that a line multiplies by its carton
    // count ss, so one carton of G2 gives sl 20; stock is written to the product row afterwards.
    const struct {
        const char *gsbh, *barcode, *sphh, *spmc, *sl_s, *dj, *dj_j, *sptj;
        int stock;
    } samples[] = {{"G1", "690", "H1", "茶杯", "10", "5", "3", "0.1", 500},
                   {"G2", "691", "H2", "茶壶", "20", "20", "12", "0.2", 300}};
    // The order of the rows matters: the tests refer to G1 and G2 by the product keys they get
    // here, such as spintno '0000000002' for the teapot.
    for (const auto &r : samples) {
        SampleForm f;
        f.gsbh = S(r.gsbh);
        f.barcode = S(r.barcode);
        f.sphh = S(r.sphh);
        f.spmc = S(r.spmc);
        f.sl_s = S(r.sl_s);
        f.dj = S(r.dj);
        f.dj_j = S(r.dj_j);
        f.spds = S("PCS");
        f.sptj = S(r.sptj);
        // no sizes, as a new sample shows them: the volume stays as typed
        f.l = f.w = f.h = S("0");
        // The hook runs only for G1 and after the defaults are set, so it can override any field,
        // as visitingCustomerPage does with dj_j and sl_s.
        if (g1 && f.gsbh == S("G1"))
            g1(f);
        // addSample saves the form for the manufacturer and returns the new product key, which the
        // stock update below needs.
        const QString key = test::addSample(dm, maker, f);
        // stock on hand, which only postings give
        c.exec(S("update product set sl = :s where intno = :k"), {{"s", r.stock}, {"k", key}});
    }
}

using test::closeLater;
using test::prepareList;

// Null when the opener shows no editor, which the rights tests use to see that an open was
// refused.
ExportEditor *editorOf(QWidget *opener) {
    return test::visibleChildOf<ExportEditor>(opener);
}

// A new document of the kind through 新开单 of its list, the list owned by `main`.
ExportEditor *newFromList(Tfrdm &dm, QWidget *main, ExportKind kind, ExportListWindow *&list) {
    // prepareList runs before every list window is built, here and wherever the tests create a
    // list themselves.
    prepareList(dm, kind);
    list = createExportList(dm, kind, main);
    list->show();
    // ToolButton5 is the list's 新开单; the new editor opens as a visible child of the list.
    list->ToolButton5->trigger();
    return editorOf(list);
}

// The editor quit, then its list closed, each let go before the next step.
void quitEditorAndList(ExportEditor *e, ExportListWindow *l) {
    e->quitAction->trigger();
    closeLater();
    l->close();
    closeLater();
}

// Opens the document through its list's 明细单.
ExportEditor *openFromList(ExportListWindow *list, const QString &no) {
    // locate makes the row with this intno current, and detail opens the current row, so the two
    // calls must run in this order.
    list->dataset()->locate(S("intno"), no);
    list->detail->trigger();
    return editorOf(list);
}

// Writes a header row straight into a header table, bypassing the editors; pass, cancel and awake
// are the posted, reversed and reminder flags the list colours and guards read.
void setHeader(Connection &c, const QString &table, const QString &no, const QString &customer,
               bool pass = false, bool cancel = false, bool awake = false) {
    // Only planlist has an awake column, so both the column and its placeholder are added for that
    // table alone; for the others %2 and %3 become empty.
    QString sql =
        S("insert into %1 (intno, billdate, customerid, customername, summary, pass, cancel%2) values "
          "(:a, :b, :c, :d, :e, :f, :g%3)")
            .arg(table, table == QLatin1String("planlist") ? S(", awake") : QString(),
                 table == QLatin1String("planlist") ? S(", :h") : QString());
    // The name and summary are built from the code, so code A100 gives 名A100 and 货号:A100, the
    // values the 客户名 and 摘要 searches in listSearches match.
    c.exec(sql, {{"a", no},
                 {"b", c.toDb(QDate(2026, 1, 5))},
                 {"c", customer},
                 {"d", S("名") + customer},
                 {"e", S("货号:") + customer},
                 {"f", pass},
                 {"g", cancel},
                 {"h", awake}});
}

} // namespace

// A Qt Test fixture whose private slots each run as a test, with init and cleanup around every
// slot; m_prompts holds the messages and questions the windows raised during the current slot.
class ExportWindows : public QObject {
    Q_OBJECT
    test::RecordingPrompts m_prompts;

private slots:
    // Hands m_prompts to the window-test setup, so prompts are recorded instead of shown and the
    // tests read them through messages.last() and questions.
    void init() {
        test::beginWindowTest(m_prompts);
    }
    // Undoes what init set up, once every test slot has finished.
    void cleanup() { test::endWindowTest(); }

    // quotation -> order -> shipping documents, posted, reversed
    void chainThroughTheThreeDocuments() {
        // A new office for this test; dm is its data module and c its connection.
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        seed(dm);
        // the customer already has a history row for the teapot: posting leaves it alone
        c.exec(S("insert into cproduct (intno, cuintno, spintno, gsbh, dj) values ('0000000077', '000001', "
                 "'0000000002', 'G2', 99)"));
        // Parent of every list window; lists still open when the test ends go with it.
        QWidget main;

        // --- quotation
        prepareList(dm, ExportKind::Quotation);
        // Tfrbjlist is the quotation list.
        auto *ql = new Tfrbjlist(dm, &main);
        ql->show();
        ql->ToolButton5->trigger();
        ExportEditor *q = editorOf(ql);
        QVERIFY(q);
        // While its editor is open the list is disabled; it is enabled again once the editor
        // closes.
        QVERIFY(!ql->isEnabled());
        const QString qno = q->docNo();
        // EditMode "T" is the writable mode; "F" is asserted wherever a document opens read-only
        // or posted.
        QCOMPARE(q->EditMode, S("T"));
        q->Edit2->setText(S("000001"));
        // Edit2Exit looks up the typed customer code and fills the name into Edit3.
        q->Edit2Exit();
        QCOMPARE(q->Edit3->text(), S("ACME"));
        // two samples written through the line interface the catalogue uses
        q->setCurrentLineFields(sampleLineFields(c, ExportKind::Quotation, S("G1")));
        // addLineClick after the first sample adds a second line, the next setCurrentLineFields
        // fills it, and refreshClick stores it, giving two named lines.
        q->addLineClick();
        q->setCurrentLineFields(sampleLineFields(c, ExportKind::Quotation, S("G2")));
        q->refreshClick();
        QCOMPARE(
            one(c, S("select count(*) from bjdetail where mainintno = :p1 and spmc <> ''"), {{"p1", qno}})
                .toInt(),
            2);
        // The QPointer turns null once the editor is deleted, which is how the test sees that
        // posting closed it.
        QPointer<ExportEditor> qp = q;
        q->postClick();
        closeLater();
        QVERIFY(qp.isNull());
        QVERIFY(ql->isEnabled());
        QVERIFY(one(c, S("select pass from bjlist where intno = :p1"), {{"p1", qno}}).toBool());
        // a history row for the new pair only; the old one keeps its price
        QCOMPARE(one(c, S("select count(*) from cproduct where cuintno = '000001'")).toInt(), 2);
        QCOMPARE(one(c, S("select dj from cproduct where spintno = '0000000002'")).toDouble(), 99.0);

        // 转抄订单 from the posted quotation (read-only)
        q = openFromList(ql, qno);
        QVERIFY(q);
        QCOMPARE(q->EditMode, S("F"));
        QVERIFY(q->windowTitle().endsWith(S("(已过帐)")));
        // 转抄订单 copies the quotation's lines into a new order; planlist holds only that row, so its
        // number is read straight back.
        q->convertAction->trigger();
        QCOMPARE(m_prompts.messages.last(), S("该报价单已转抄到订货单,请到订货单查询打开新单."));
        const QString ono = one(c, S("select intno from planlist")).toString();
        QCOMPARE(one(c, S("select count(*) from plandetail where mainintno = :p1"), {{"p1", ono}}).toInt(),
                 2);
        q->quitAction->trigger();
        closeLater();
        ql->close();
        closeLater();

        // --- order: 10 cartons of 10 on the cup line, 1 carton of 20 on the teapot line
        prepareList(dm, ExportKind::Order);
        // Tfrplanlist is the order list; the converted order is unposted, so it opens writable,
        // and its contract number is the order number itself.
        auto *ol = new Tfrplanlist(dm, &main);
        ol->show();
        ExportEditor *o = openFromList(ol, ono);
        QVERIFY(o);
        QCOMPARE(o->EditMode, S("T"));
        QCOMPARE(o->contractEdit->text(), ono);
        // Worked figures: the cup line becomes 10 cartons × sl_s 10 = 100 and the teapot stays 1 ×
        // 20, so slBox shows 120 after refreshClick.
        o->lines()->locate(S("gsbh"), S("G1"));
        o->setCurrentLineFields({{S("ss"), 10}});
        o->refreshClick();
        QCOMPARE(o->slBox->text(), S("120"));
        QPointer<ExportEditor> op = o;
        o->postClick();
        closeLater();
        QVERIFY(op.isNull());
        QVERIFY(one(c, S("select pass from planlist where intno = :p1"), {{"p1", ono}}).toBool());
        // The cup line's key is kept to follow sl_out and djh through both shipments and the
        // reversal.
        const QString cupLine = one(c, S("select intno from plandetail where gsbh = 'G1'")).toString();
        QCOMPARE(one(c, S("select sl from plandetail where intno = :p1"), {{"p1", cupLine}}).toDouble(),
                 100.0);

        // 转抄出货 twice: 60 and then 40 against the cup line of 100
        QString shipped;
        // Each call converts the posted order into a new shipping document, sets the cup line to
        // `cartons`, saves the terms page, posts it and closes its list.
        auto ship = [&](int cartons) {
            ExportEditor *ro = openFromList(ol, ono);
            QPointer<QWidget> listAlive = ol;
            // Converting from the order closes both the order editor and the order list, so the
            // list is rebuilt below and ol reassigned; listAlive checks that the old one went.
            ro->convertAction->trigger();
            closeLater();
            // The newest shipping document is taken to be the one with the largest number.
            const QString sno = one(c, S("select max(intno) from outwlist")).toString();
            QVERIFY(!sno.isEmpty());
            // the order editor and the order list closed
            QVERIFY(listAlive.isNull());
            prepareList(dm, ExportKind::Order);
            ol = new Tfrplanlist(dm, &main);
            ol->show();
            // Both order lines came over, each tied back to its order line through planintno.
            QCOMPARE(one(c, S("select count(*) from outwdetail where mainintno = :p1 and planintno <> ''"),
                         {{"p1", sno}})
                         .toInt(),
                     2);
            prepareList(dm, ExportKind::Shipping);
            auto *sl = new Tfroutwlist(dm, &main);
            sl->show();
            ExportEditor *s = openFromList(sl, sno);
            s->lines()->locate(S("gsbh"), S("G1"));
            s->setCurrentLineFields({{S("ss"), cartons}});
            // On the second shipment the teapot line is deleted, so only the cup line is posted.
            if (cartons == 4) {
                s->lines()->locate(S("gsbh"), S("G2"));
                s->deleteLineClick();
            }
            // the terms page saved
            s->PageControl1->setCurrentWidget(s->termsPage);
            // The invoice number goes into the box for hph; Button1 saves the terms and returns to
            // the first page.
            s->termsPage->box(S("Ehph"))->setText(S("INV-") + QString::number(cartons));
            s->termsPage->Button1->click();
            QCOMPARE(s->PageControl1->currentWidget(), s->firstPage);
            QCOMPARE(one(c, S("select hph from outwlist where intno = :p1"), {{"p1", sno}}).toString(),
                     S("INV-") + QString::number(cartons));
            QPointer<ExportEditor> sp = s;
            s->postClick();
            closeLater();
            // If posting did not close the editor, the recorded messages are printed to show the
            // refusal.
            if (!sp.isNull())
                qWarning() << m_prompts.messages;
            QVERIFY(sp.isNull());
            sl->close();
            closeLater();
            shipped = sno;
        };
        // 6 cartons × 10 = 60 of the line's 100 shipped: sl_out is 60 and the line is not yet
        // marked 已完成发货.
        ship(6);
        // A failed check inside the lambda returns only from the lambda, so the test stops here
        // itself.
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(one(c, S("select sl_out from plandetail where intno = :p1"), {{"p1", cupLine}}).toDouble(),
                 60.0);
        QVERIFY(one(c, S("select djh from plandetail where intno = :p1"), {{"p1", cupLine}}).toString() !=
                S("已完成发货"));
        // 4 × 10 = 40 more brings sl_out to the full 100, and djh turns to 已完成发货.
        ship(4);
        if (QTest::currentTestFailed())
            return;
        const QString second = shipped;
        QCOMPARE(one(c, S("select sl_out from plandetail where intno = :p1"), {{"p1", cupLine}}).toDouble(),
                 100.0);
        QCOMPARE(one(c, S("select djh from plandetail where intno = :p1"), {{"p1", cupLine}}).toString(),
                 S("已完成发货"));
        // G1's stock: 500 − 60 − 40 = 400.
        QCOMPARE(one(c, S("select sl from product where intno = '0000000001'")).toDouble(), 400.0);

        // 冲数 of the second document: the order line and the stock as after the first
        prepareList(dm, ExportKind::Shipping);
        auto *sl = new Tfroutwlist(dm, &main);
        sl->show();
        ExportEditor *s = openFromList(sl, second);
        // 冲数 is offered on the posted shipping document.
        QVERIFY(s->reverseAction->isVisible());
        QPointer<ExportEditor> sp = s;
        // Reversal sets cancel, takes the 40 back off the order line (sl_out 60, djh cleared) and
        // returns it to stock: 400 + 40 = 440.
        s->reverseAction->trigger();
        closeLater();
        QVERIFY(sp.isNull());
        QVERIFY(one(c, S("select cancel from outwlist where intno = :p1"), {{"p1", second}}).toBool());
        QCOMPARE(one(c, S("select sl_out from plandetail where intno = :p1"), {{"p1", cupLine}}).toDouble(),
                 60.0);
        QCOMPARE(
            one(c, S("select djh from plandetail where intno = :p1"), {{"p1", cupLine}}).toString().trimmed(),
            QString());
        QCOMPARE(one(c, S("select sl from product where intno = '0000000001'")).toDouble(), 440.0);
        // posting a reversed document is refused
        s = openFromList(sl, second);
        // A reversed document no longer offers 过帐.
        QVERIFY(!s->postAction->isVisible());
        s->quitAction->trigger();
        closeLater();
        sl->close();
        // ol is the order list the last ship() call rebuilt.
        ol->close();
        closeLater();
    }

    // a new document: numbered and stored at once, one empty line, the customer code "1"
    void newDocumentNumberAndFirstRows() {
        // Each kind with its editor's window title.
        const struct {
            ExportKind kind;
            const char *caption;
        } cases[] = {{ExportKind::Quotation, "报价明细单"},
                     {ExportKind::Order, "订货明细单"},
                     {ExportKind::Shipping, "出口单证明细单"}};
        for (const auto &k : cases) {
            // A new office per kind, so numbering and rows start from empty.
            test::TestHome home;
            Tfrdm &dm = home.dm();
            Connection &c = dm.ADOCon;
            seed(dm);
            QWidget main;
            ExportListWindow *l = nullptr;
            ExportEditor *e = newFromList(dm, &main, k.kind, l);
            QVERIFY(e);
            QCOMPARE(e->windowTitle(), S(k.caption));
            const QString no = e->docNo();
            // Numbers have ten characters beginning with today's yyMM; for orders the day follows
            // at positions 4 and 5.
            QCOMPARE(no.size(), 10);
            const QDate today = QDate::currentDate();
            QCOMPARE(no.left(4), today.toString(S("yyMM")));
            if (k.kind == ExportKind::Order)
                QCOMPARE(no.mid(4, 2), today.toString(S("dd")));
            // exportKind maps a kind to its header and line table names.
            const QString header = exportKind(k.kind).headerTable, lines = exportKind(k.kind).lineTable;
            // The header is stored as soon as the editor opens, with exactly one line row.
            QCOMPARE(one(c, S("select count(*) from %1 where intno = :p1").arg(header), {{"p1", no}}).toInt(),
                     1);
            QCOMPARE(
                one(c, S("select count(*) from %1 where mainintno = :p1").arg(lines), {{"p1", no}}).toInt(),
                1);
            QCOMPARE(e->lines()->recordCount(), 1);
            QCOMPARE(e->Edit2->text(), S("1"));
            QCOMPARE(e->Edit1->text(), no);
            // dateToText gives the text form the editor shows a date in.
            QCOMPARE(e->dateEdit->text(), dateToText(today));
            // Orders show their own number as contract number; the other kinds default the
            // currency to RMB.
            if (k.kind == ExportKind::Order)
                QCOMPARE(e->contractEdit->text(), no);
            else
                QCOMPARE(e->currencyEdit->text(), S("RMB"));
            // the list shows the new document after the editor closes
            e->quitAction->trigger();
            closeLater();
            // Quitting the editor enables the list again.
            QVERIFY(l->isEnabled());
            l->close();
            closeLater();
        }
    }

    // from the customer window's history: read-only even for the administrator; closing enables it
    void openedReadOnlyFromTheCustomerWindow() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        seed(dm);
        // The export commands are registered before a document is opened by bill type from outside
        // a list.
        registerExportCommands();
        // Each header table is paired with a bill type; exportKindOfBillType turns the type into
        // the kind whose line table gets the line.
        for (const auto &[table, bill] :
             {std::pair{"bjlist", "53"}, std::pair{"planlist", "10"}, std::pair{"outwlist", "51"}}) {
            // The same number serves in all three tables, since each kind keeps its headers in its
            // own table.
            setHeader(c, S(table), S("2601000001"), S("000001"));
            c.exec(S("insert into %1 (intno, mainintno, spmc, gsbh, ss, sl_s, dj) values ('0000000901', "
                     "'2601000001', "
                     "'杯', 'G1', 1, 10, 2)")
                       .arg(exportKind(exportKindOfBillType(S(bill))).lineTable));
            QWidget customerWindow;
            customerWindow.show();
            // The customer window is the opener, disabled while the editor is open.
            openExportDocumentReadOnly(&customerWindow, S(bill), S("2601000001"));
            ExportEditor *e = editorOf(&customerWindow);
            QVERIFY(e);
            QVERIFY(!customerWindow.isEnabled());
            QCOMPARE(e->EditMode, S("F"));
            QVERIFY(!e->addAction->isVisible());
            QVERIFY(!e->deleteAction->isVisible());
            QVERIFY(e->Edit2->isReadOnly());
            // the extra pages are hidden
            QVERIFY(!e->PageControl1->isTabVisible(e->PageControl1->indexOf(e->historyPage)));
            // line methods refuse to write
            e->setCurrentLineFields({{S("dj"), 99}});
            // The price is still the 2 inserted above.
            QCOMPARE(one(c, S("select dj from %1 where intno = '0000000901'")
                                .arg(exportKind(exportKindOfBillType(S(bill))).lineTable))
                         .toDouble(),
                     2.0);
            e->quitAction->trigger();
            closeLater();
            QVERIFY(customerWindow.isEnabled());
        }
    }

    // rights: no row restricts nothing; a false flag restricts its commands, the handlers included
    void editorRights() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        seed(dm);
        setHeader(c, S("bjlist"), S("2601000001"), S("000001"));
        c.exec(S("insert into bjdetail (intno, mainintno, spmc, gsbh, ss, sl_s, dj) values ('0000000901', "
                 "'2601000001', "
                 "'杯', 'G1', 1, 10, 2)"));
        // Operator 007 is the one the oprhto rows below restrict; with no row yet, the first open
        // is fully writable.
        session().OperatorNo = S("007");
        QWidget main;
        // Each open builds a new list, so the rights are read again when the editor opens.
        auto open = [&]() {
            prepareList(dm, ExportKind::Quotation);
            auto *l = new Tfrbjlist(dm, &main);
            l->show();
            return std::pair{l, openFromList(l, S("2601000001"))};
        };
        {
            auto [l, e] = open();
            QVERIFY(e);
            QCOMPARE(e->EditMode, S("T"));
            QVERIFY(e->postAction->isEnabled());
            QVERIFY(e->PageControl1->indexOf(e->historyPage) >= 0);
            quitEditorAndList(e, l);
        }
        // w and d false on bjdetail make the editor open read-only, with 作废 and 转抄 disabled.
        mx::test::adminExec(c, S("insert into oprhto (opno, tablename, w, d) values ('007', 'bjdetail', :f, :f)"),
               {{"f", false}});
        // r false on customer takes the history and price pages out of the editor.
        mx::test::adminExec(c, S("insert into oprhto (opno, tablename, r) values ('007', 'customer', :f)"), {{"f", false}});
        {
            auto [l, e] = open();
            QVERIFY(e);
            QCOMPARE(e->EditMode, S("F"));
            QVERIFY(!e->voidAction->isEnabled());
            QVERIFY(!e->copyAction->isEnabled());
            // the customer pages are gone at opening; the editor stays
            QCOMPARE(e->PageControl1->indexOf(e->historyPage), -1);
            QCOMPARE(e->PageControl1->indexOf(e->pricePage), -1);
            QVERIFY(e->isVisible());
            // Calling the handlers directly does nothing either: bjlist still has its single row,
            // so no copy was made.
            e->voidClick();
            e->copyClick();
            QCOMPARE(one(c, S("select count(*) from bjlist")).toInt(), 1);
            quitEditorAndList(e, l);
        }
        // the list's view right holds for the double click as well
        mx::test::adminExec(c, S("insert into oprhto (opno, tablename, r) values ('007', 'bjlist', :f)"), {{"f", false}});
        prepareList(dm, ExportKind::Quotation);
        auto *l = new Tfrbjlist(dm, &main);
        l->show();
        // With no view right on bjlist, neither the double click nor detailClick opens an editor.
        QVERIFY(!l->detail->isEnabled());
        emit l->DBGrid1->doubleClicked(l->model()->index(0, 0));
        l->detailClick();
        QVERIFY(!editorOf(l));
        QVERIFY(l->isEnabled());
        l->close();
        closeLater();
    }

    // line entry: a company code no sample has, then a barcode one sample has
    void lineEntryCodeThenBarcode() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        seed(dm);
        QWidget main;
        ExportListWindow *l = nullptr;
        ExportEditor *e = newFromList(dm, &main, ExportKind::Shipping, l);
        // Edit12 takes a company code (gsbh) or a barcode; NOPE matches neither.
        e->Edit12->setText(S("NOPE"));
        e->Edit12Enter();
        QCOMPARE(m_prompts.messages.last(), S("查无此公司编号或产品条码！"));
        // 691 is G2's barcode: the line takes that sample with one carton and the manufacturer's
        // key in pvid.
        e->Edit12->setText(S("691"));
        e->Edit12Enter();
        QCOMPARE(e->lines()->value(S("gsbh")).toString(), S("G2"));
        QCOMPARE(e->lines()->value(S("ss")).toDouble(), 1.0);
        QCOMPARE(e->lines()->value(S("pvid")).toString(), S("000001"));
        // refreshed: 1 carton of 20
        QCOMPARE(e->lines()->value(S("sl")).toDouble(), 20.0);
        // The grid cursor moves to the ss column, so the carton count can be typed next.
        QCOMPARE(e->DBGrid1->currentIndex().column(), e->lineModel()->columnOf(S("ss")));
        // Empty input is refused with its own message.
        e->Edit12->clear();
        e->Edit12Enter();
        QCOMPARE(m_prompts.messages.last(), S("请输入公司编号或条形码！"));
        quitEditorAndList(e, l);
    }

    // deleting in an empty grid, and 退回 of a document without lines
    void emptyDocuments() {
        // headerKept: only the order keeps its empty header on 退回, with a message; the other kinds
        // delete it.
        const struct {
            ExportKind kind;
            bool headerKept;
        } cases[] = {
            {ExportKind::Quotation, false}, {ExportKind::Order, true}, {ExportKind::Shipping, false}};
        for (const auto &k : cases) {
            test::TestHome home;
            Tfrdm &dm = home.dm();
            Connection &c = dm.ADOCon;
            seed(dm);
            QWidget main;
            ExportListWindow *l = nullptr;
            ExportEditor *e = newFromList(dm, &main, k.kind, l);
            const QString no = e->docNo();
            // The first delete removes the new document's single empty line; the second finds none
            // and is refused.
            e->deleteLineClick();
            QCOMPARE(e->lines()->recordCount(), 0);
            // Cleared so the comparison sees exactly the one message of the second delete.
            m_prompts.messages.clear();
            e->deleteLineClick();
            QCOMPARE(m_prompts.messages, QStringList{S("明细表为空,不能删除或修改")});
            QPointer<ExportEditor> ep = e;
            e->quitAction->trigger();
            closeLater();
            QVERIFY(ep.isNull());
            QCOMPARE(one(c,
                         S("select count(*) from %1 where intno = :p1").arg(exportKind(k.kind).headerTable),
                         {{"p1", no}})
                         .toInt(),
                     k.headerKept ? 1 : 0);
            if (k.headerKept)
                QCOMPARE(m_prompts.messages.last(), S("该单据为空白单据！"));
            l->close();
            closeLater();
        }
    }

    // closing deletes only the empty lines the editor added itself, and only while unposted: no line
    // another PC (or another document) holds
    void closingKeepsOtherDocumentsLines() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        seed(dm);
        // Three quotations for one customer; the third is posted.
        setHeader(c, S("bjlist"), S("2601000001"), S("000001"));
        setHeader(c, S("bjlist"), S("2601000002"), S("000001"));
        setHeader(c, S("bjlist"), S("2601000003"), S("000001"), true);
        // One blank line (empty spmc) per document, written directly so that no editor added it.
        for (const auto &[key, doc] :
             {std::pair{"0000000901", "2601000001"}, std::pair{"0000000902", "2601000002"},
              std::pair{"0000000903", "2601000003"}})
            c.exec(S("insert into bjdetail (intno, mainintno, spmc) values (:k, :m, '')"),
                   {{"k", S(key)}, {"m", S(doc)}});
        // A filled line on the first document next to its blank one.
        c.exec(S("insert into bjdetail (intno, mainintno, spmc, gsbh) values ('0000000904', '2601000001', "
                 "'杯', 'G1')"));
        QWidget main;
        prepareList(dm, ExportKind::Quotation);
        auto *l = new Tfrbjlist(dm, &main);
        l->show();
        // 2601000001 (unposted: blank 0901, filled 0904) and 2601000003 (posted: blank 0903) are
        // opened and quit; 2601000002 is never opened.
        for (const char *no : {"2601000001", "2601000003"}) {
            ExportEditor *e = openFromList(l, S(no));
            e->quitAction->trigger();
            closeLater();
        }
        // a blank line the editor did not add (another PC's 添加) stays with its document too
        QCOMPARE(one(c, S("select count(*) from bjdetail where intno = '0000000901'")).toInt(), 1);
        QCOMPARE(one(c, S("select count(*) from bjdetail where intno = '0000000902'")).toInt(), 1);
        QCOMPARE(one(c, S("select count(*) from bjdetail where intno = '0000000903'")).toInt(), 1);
        QCOMPARE(one(c, S("select count(*) from bjdetail where intno = '0000000904'")).toInt(), 1);
        l->close();
        closeLater();
    }

    // the customer picker fills currency and rate; the typed code does not
    void pickedCustomerFillsCurrencyAndRate() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        seed(dm);
        QWidget main;
        // The currency and rate boxes have different object names per kind; the editor exposes
        // them as currencyEdit and rateEdit.
        const struct {
            ExportKind kind;
            const char *currency, *rate;
        } cases[] = {{ExportKind::Quotation, "Edit17", "Edit10"},
                     {ExportKind::Order, "Edit11", "Edit19"},
                     {ExportKind::Shipping, "Edit18", "Edit10"}};
        // One office for all three kinds; each pass opens a new document and quits it.
        for (const auto &k : cases) {
            ExportListWindow *l = nullptr;
            ExportEditor *e = newFromList(dm, &main, k.kind, l);
            QCOMPARE(e->currencyEdit->objectName(), S(k.currency));
            QCOMPARE(e->rateEdit->objectName(), S(k.rate));
            // The typed code fills the customer, but the currency does not turn to that customer's
            // EUR.
            e->Edit2->setText(S("000002"));
            e->Edit2Exit();
            QVERIFY(e->currencyEdit->text() != S("EUR"));
            e->openCustomerPicker();
            // The picker opens as a child of the editor and carries that kind's caller code.
            auto *picker = e->findChild<TFrcustomer *>();
            QVERIFY(picker);
            QCOMPARE(picker->callerCode(), exportWindow(k.kind).callerCode);
            // the customers of no group: listed plainly
            picker->dataset()->close();
            picker->dataset()->setSql(S("SELECT * from customer"));
            picker->dataset()->open();
            picker->dataset()->locate(S("intno"), S("000002"));
            // ToolButton7 hands the current customer back: code 000002, currency EUR and rate 7.25
            // from its sprate.
            picker->ToolButton7->trigger();
            closeLater();
            QCOMPARE(e->Edit2->text(), S("000002"));
            QCOMPARE(e->currencyEdit->text(), S("EUR"));
            QCOMPARE(e->rateEdit->text(), S("7.25"));
            quitEditorAndList(e, l);
        }
    }

    // 选取历史价: the customer's earlier price into the line; an empty history changes nothing
    void historyPick() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        seed(dm);
        QWidget main;
        ExportListWindow *l = nullptr;
        ExportEditor *e = newFromList(dm, &main, ExportKind::Order, l);
        e->Edit2->setText(S("000001"));
        e->Edit2Exit();
        e->PageControl1->setCurrentWidget(e->historyPage);
        // With no history rows, pickClick refuses, switches back to the first page and leaves the
        // line empty.
        e->historyPage->pickClick();
        QCOMPARE(m_prompts.messages.last(), S("报价明细表没有记录或历史报价没有数据！"));
        QCOMPARE(e->PageControl1->currentWidget(), e->firstPage);
        QVERIFY(e->lines()->value(S("spmc")).toString().isEmpty());
        // Three history rows: two for customer 000001 (teapot at 18.5, cup at 4) and one for
        // 000002.
        c.exec(
            S("insert into cproduct (intno, cuintno, spintno, gsbh, sphh, spmc, dj, dj_j, sl_s, hbzl) values "
              "('0000000001', '000001', '0000000002', 'G2', 'H2', '茶壶', 18.5, 12, 20, 'USD')"));
        c.exec(S("insert into cproduct (intno, cuintno, spintno, gsbh, dj) values ('0000000002', '000001', "
                 "'0000000001', 'G1', 4)"));
        c.exec(S("insert into cproduct (intno, cuintno, spintno, gsbh, dj) values ('0000000003', '000002', "
                 "'0000000002', 'G2', 1)"));
        // a line without a sample: every row of the document's customer
        e->PageControl1->setCurrentWidget(e->historyPage);
        // Showing the page lists the two rows of 000001; the row of 000002 is left out.
        QCOMPARE(e->historyPage->model()->dataset()->recordCount(), 2);
        e->historyPage->model()->dataset()->locate(S("spintno"), S("0000000002"));
        // The pick writes the teapot's price 18.5, one carton and G2, then closes the page's
        // dataset so that the next showing queries again.
        e->historyPage->pickClick();
        QCOMPARE(e->lines()->value(S("dj")).toDouble(), 18.5);
        QCOMPARE(e->lines()->value(S("ss")).toDouble(), 1.0);
        QCOMPARE(e->lines()->value(S("gsbh")).toString(), S("G2"));
        QVERIFY(!e->historyPage->model()->dataset()->isActive());
        // a line with a sample: that sample's row only
        e->PageControl1->setCurrentWidget(e->historyPage);
        // The line now holds sample 0000000002, so only the teapot row is listed.
        QCOMPARE(e->historyPage->model()->dataset()->recordCount(), 1);
        QCOMPARE(e->historyPage->model()->dataset()->value(S("dj")).toDouble(), 18.5);
        // showFirstPage leaves the history page before the editor quits.
        e->showFirstPage();
        quitEditorAndList(e, l);
    }

    // Two editors' history pages at once: each lists and picks its own customer's rows, whatever the
    // other page showed since (they shared one list of the data module).
    void historyPagesOfTwoEditorsKeepTheirRows() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        seed(dm);
        // One teapot row per customer: 18.5 for 000001 and 1 for 000002.
        c.exec(S("insert into cproduct (intno, cuintno, spintno, gsbh, dj) values ('0000000001', '000001', "
                 "'0000000002', 'G2', 18.5)"));
        c.exec(S("insert into cproduct (intno, cuintno, spintno, gsbh, dj) values ('0000000002', '000002', "
                 "'0000000002', 'G2', 1)"));
        QWidget main;
        ExportListWindow *lo = nullptr, *lq = nullptr;
        // Two editors are open at once on the same data module.
        ExportEditor *order = newFromList(dm, &main, ExportKind::Order, lo);
        order->Edit2->setText(S("000001"));
        order->Edit2Exit();
        ExportEditor *quote = newFromList(dm, &main, ExportKind::Quotation, lq);
        quote->Edit2->setText(S("000002"));
        quote->Edit2Exit();
        // Clicks the tab on the tab bar, so the page change arrives through the tab widget as a
        // user's click does.
        auto showHistory = [](ExportEditor *e) {
            QTabBar *bar = e->PageControl1->tabBar();
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(e->PageControl1->indexOf(e->historyPage)).center());
        };
        showHistory(order);
        QCOMPARE(order->historyPage->model()->dataset()->recordCount(), 1);
        showHistory(quote);
        QCOMPARE(quote->historyPage->model()->dataset()->recordCount(), 1);
        QCOMPARE(quote->historyPage->model()->dataset()->value(S("cuintno")).toString(), S("000002"));
        // the order's page still lists its own customer's row, and 选取历史价 writes that one
        QCOMPARE(order->historyPage->model()->dataset()->value(S("cuintno")).toString(), S("000001"));
        // Button1 is the page's 选取历史价.
        QTest::mouseClick(order->historyPage->Button1, Qt::LeftButton);
        QCOMPARE(order->lines()->value(S("dj")).toDouble(), 18.5);
        QTest::mouseClick(quote->historyPage->Button1, Qt::LeftButton);
        QCOMPARE(quote->lines()->value(S("dj")).toDouble(), 1.0);
        quitEditorAndList(quote, lq);
        quitEditorAndList(order, lo);
    }

    // 见客报价 on a quotation line: computed from the line, 选取报价 writes the foreign price
    void visitingCustomerPage() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        // The cup gets a foreign price dj_j of 10 and 24 per carton for the price calculation.
        seed(dm, [](SampleForm &f) {
            f.dj_j = S("10");
            f.sl_s = S("24");
        });
        QWidget main;
        ExportListWindow *l = nullptr;
        ExportEditor *e = newFromList(dm, &main, ExportKind::Quotation, l);
        // The line holds G1 before the page is shown.
        e->setCurrentLineFields(sampleLineFields(c, ExportKind::Quotation, S("G1")));
        e->currencyEdit->setText(S("USD"));
        e->rateEdit->setText(S("7.60"));
        // Showing the page calculates from the current line and the typed currency and rate.
        e->PageControl1->setCurrentWidget(e->pricePage);
        QuotePricePage *p = e->pricePage;
        QCOMPARE(p->edj_j->text(), S("10.000"));
        QCOMPARE(p->espdjr->text(), S("10.908"));
        // 1.435 is 10.908 divided by the rate 7.60, rounded to three places.
        QCOMPARE(p->espdjw->text(), S("1.435"));
        QCOMPARE(p->Edit26->text(), S("6.847"));
        // The question is asked before writing; after it the line's dj holds the foreign price
        // 1.435.
        p->pickClick();
        QCOMPARE(m_prompts.questions.last(), S("是否将计算报价替换该产品单价?"));
        QCOMPARE(e->lines()->value(S("dj")).toDouble(), 1.435);
        // a zero volume is refused and the figures of the last calculation go, so that 选取报价
        // has nothing to write
        p->esptj->setText(S("0"));
        p->calculateClick();
        QCOMPARE(m_prompts.messages.last(), S("外箱材积、每箱装量和客户汇率不能为0!"));
        QCOMPARE(p->espdjr->text(), QString());
        QCOMPARE(p->espdjw->text(), QString());
        quitEditorAndList(e, l);
    }

    // the list searches: padding, LIKE anywhere, the order list as typed, the marks of the lines
    void listSearches() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        // Headers only, no seed data; the customer codes A100 and B200 drive the searches.
        setHeader(c, S("bjlist"), S("0000000123"), S("A100"));
        setHeader(c, S("bjlist"), S("2345678901"), S("B200"));
        setHeader(c, S("planlist"), S("0000000123"), S("A100"));
        setHeader(c, S("planlist"), S("2601050001"), S("B200"));
        // A mark on the order's line for the 唛头 search.
        c.exec(S(
            "insert into plandetail (intno, mainintno, mark) values ('0000000001', '2601050001', 'MK-RED')"));
        QWidget main;
        prepareList(dm, ExportKind::Quotation);
        auto *l = new Tfrbjlist(dm, &main);
        l->show();
        // Criterion, typed text, the text the box shows after the search, and the intno values
        // expected in the list.
        const struct {
            const char *criterion, *text, *shown;
            QStringList expected;
        } cases[] = {
            {"单据号", "123", "0000000123", {"0000000123"}},
            {"单据号", "12345678901", "2345678901", {"2345678901"}},
            {"单据号", "", "0000000000", {"0000000123", "2345678901"}},
            {"客户号", "20", "20", {"2345678901"}},
            {"客户名", "A1", "A1", {"0000000123"}},
            {"摘要", "B2", "B2", {"2345678901"}},
            {"客户号", "", "", {"0000000123", "2345678901"}},
        };
        // Collects every row's intno and sorts them, so the dataset's row order does not matter.
        auto listed = [](Dataset *ds) {
            QStringList out;
            for (int r = 0; r < ds->recordCount(); ++r)
                out << ds->value(r, ds->fieldIndex(S("intno"))).toString();
            out.sort();
            return out;
        };
        // 单据号 pads to ten digits (123 → 0000000123), keeps the last ten of eleven, and turns empty
        // into zeros while listing both; customer number 20 is found anywhere in B200.
        for (const auto &k : cases) {
            l->ComboBox1->setCurrentText(S(k.criterion));
            l->Edit12->setText(S(k.text));
            l->findbill->trigger();
            QCOMPARE(l->Edit12->text(), S(k.shown));
            QCOMPARE(listed(l->dataset()), k.expected);
        }
        // Both headers carry the bill date setHeader writes; an invalid date is refused and the
        // two rows stay listed.
        l->ComboBox1->setCurrentText(S("日期"));
        l->Edit12->setText(S("2026-01-05"));
        l->findbill->trigger();
        QCOMPARE(l->dataset()->recordCount(), 2);
        l->Edit12->setText(S("abc"));
        l->findbill->trigger();
        QCOMPARE(m_prompts.messages.last(), S("abc是无效日期!"));
        QCOMPARE(l->dataset()->recordCount(), 2);
        l->close();
        closeLater();

        prepareList(dm, ExportKind::Order);
        auto *o = new Tfrplanlist(dm, &main);
        o->show();
        // The order list starts on 订货日期, and its 订单号 search uses the text as typed: 123 finds
        // nothing, the full number finds the order.
        QCOMPARE(o->ComboBox1->currentText(), S("订货日期"));
        o->ComboBox1->setCurrentText(S("订单号"));
        o->Edit12->setText(S("123"));
        o->findbill->trigger();
        QCOMPARE(o->Edit12->text(), S("123"));
        QCOMPARE(o->dataset()->recordCount(), 0);
        o->Edit12->setText(S("0000000123"));
        o->findbill->trigger();
        QCOMPARE(listed(o->dataset()), QStringList{S("0000000123")});
        // 唛头 searches the marks of the lines: RED inside MK-RED finds that line's order.
        o->ComboBox1->setCurrentText(S("唛头"));
        o->Edit12->setText(S("RED"));
        o->findbill->trigger();
        QCOMPARE(listed(o->dataset()), QStringList{S("2601050001")});
        o->close();
        closeLater();
    }

    // reminders: 7, "abc", Cancel, removal; colours: posted blue, reversed red, reminder fuchsia
    void remindersAndColours() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        // Three orders (plain, posted, posted with reminder) and two shipping documents (posted,
        // posted and reversed).
        setHeader(c, S("planlist"), S("2601050001"), S("A"));
        setHeader(c, S("planlist"), S("2601050002"), S("B"), true);
        setHeader(c, S("planlist"), S("2601050003"), S("C"), true, false, true);
        setHeader(c, S("outwlist"), S("2601000001"), S("A"), true);
        setHeader(c, S("outwlist"), S("2601000002"), S("B"), true, true);
        QWidget main;
        prepareList(dm, ExportKind::Order);
        auto *o = new Tfrplanlist(dm, &main);
        o->show();
        // Foreground colour of a row's first column.
        auto colour = [](ExportListWindow *w, int row) {
            return w->model()->data(w->model()->index(row, 0), Qt::ForegroundRole).value<QColor>();
        };
        // A plain row has no colour set, so the QColor is invalid.
        QCOMPARE(colour(o, 0).isValid(), false);
        QCOMPARE(colour(o, 1), QColor(Qt::blue));
        QCOMPARE(colour(o, 2), QColor(Qt::magenta));
        // The replaced inputBox hands these answers out in order; the empty string stands for
        // Cancel.
        QStringList answers = {S("7"), S("abc"), QString()};
        o->inputBox = [&answers](const QString &caption, const QString &prompt) {
            Q_UNUSED(caption);
            Q_UNUSED(prompt);
            return answers.takeFirst();
        };
        o->dataset()->locate(S("intno"), S("2601050001"));
        // The first N1 takes "7": awake set, terms 7, and the row turns magenta.
        o->N1Click();
        QVERIFY(one(c, S("select awake from planlist where intno = '2601050001'")).toBool());
        QCOMPARE(one(c, S("select terms from planlist where intno = '2601050001'")).toDouble(), 7.0);
        QCOMPARE(colour(o, o->dataset()->recNo()), QColor(Qt::magenta));
        // A second N1 on the same row is refused before asking, so "abc" is still the next answer.
        o->N1Click();
        QCOMPARE(m_prompts.messages.last(), S("该单已为提醒单,请先取消提醒."));
        o->dataset()->locate(S("intno"), S("2601050002"));
        // On 2601050002, "abc" is refused and then the empty answer; the order stays without a
        // reminder.
        o->N1Click();
        QCOMPARE(m_prompts.messages.last(), S("abc不是整数!"));
        o->N1Click();
        QCOMPARE(m_prompts.messages.last(), S("不是整数!"));
        QVERIFY(!one(c, S("select awake from planlist where intno = '2601050002'")).toBool());
        // N2 on an order without a reminder is refused; on 2601050001 it clears awake.
        o->N2Click();
        QCOMPARE(m_prompts.messages.last(), S("该单不是提醒单,不能取消提醒!"));
        o->dataset()->locate(S("intno"), S("2601050001"));
        o->N2Click();
        QCOMPARE(m_prompts.messages.last(), S("该单已取消提醒."));
        QVERIFY(!one(c, S("select awake from planlist where intno = '2601050001'")).toBool());
        o->close();
        closeLater();

        // the reminder list: its own caption, no 新开单
        registerExportCommands();
        prepareList(dm, ExportKind::Order);
        // Command M34 opens the order list as the reminder list under main.
        CommandTable::instance().run(S("M34"), &main);
        auto *r = main.findChild<Tfrplanlist *>();
        QVERIFY(r);
        QCOMPARE(r->windowTitle(), S("提醒订货单"));
        QVERIFY(!r->ToolButton5->isVisible());
        r->close();
        closeLater();

        prepareList(dm, ExportKind::Shipping);
        auto *s = new Tfroutwlist(dm, &main);
        s->show();
        QCOMPARE(colour(s, 0), QColor(Qt::blue));
        QCOMPARE(colour(s, 1), QColor(Qt::red));
        s->close();
        closeLater();
    }

    // the catalogue is opened by its class name with the editor's caller code, and fills the line
    // through the line interface
    void catalogueOpensByCallerCode() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        seed(dm);
        QWidget main;
        int seenCode = -1;
        QWidget *seenOpener = nullptr;
        // Replaces the catalogue command with a stub that records the caller code and opener and,
        // when the line is writable, writes G2 into it.
        CommandTable::instance().set(S("TFrkcsp"), [&](QWidget *opener, const OpenRequest &r) {
            seenCode = r.callerCode;
            seenOpener = opener;
            auto *e = qobject_cast<ExportEditor *>(opener);
            if (e && e->lineWritable())
                e->setCurrentLineFields(sampleLineFields(e->dm().ADOCon, e->kind(), S("G2")));
        });
        for (ExportKind k : {ExportKind::Quotation, ExportKind::Order, ExportKind::Shipping}) {
            ExportListWindow *l = nullptr;
            ExportEditor *e = newFromList(dm, &main, k, l);
            e->gridDblClick();
            QCOMPARE(seenCode, exportWindow(k).callerCode);
            QCOMPARE(seenOpener, static_cast<QWidget *>(e));
            QCOMPARE(e->lines()->value(S("gsbh")).toString(), S("G2"));
            QCOMPARE(e->lines()->value(S("ss")).toDouble(), 1.0);
            // an unknown column is refused, nothing written
            QVERIFY_THROWS_EXCEPTION(Refusal, e->setCurrentLineFields({{S("pass"), true}}));
            // After the only line is deleted, gridDblClick is refused before the command runs, so
            // seenCode stays -1.
            e->deleteLineClick();
            seenCode = -1;
            m_prompts.messages.clear();
            e->gridDblClick();
            QCOMPARE(seenCode, -1);
            QCOMPARE(m_prompts.messages, QStringList{S("明细表中的没有记录,请先按新增！")});
            quitEditorAndList(e, l);
        }
        // Resets the command to a no-op, so no later caller reaches this stub's references to the
        // test's locals.
        CommandTable::instance().set(S("TFrkcsp"), [](QWidget *) {});
    }

    // the real catalogue as the picker: its double click writes the chosen sample into the
    // editor's current line through the picker line
    void catalogueWritesTheCurrentLine() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        seed(dm);
        // The real catalogue window is registered for TFrkcsp.
        registerCatalogueCommands();
        QWidget main;
        for (ExportKind k : {ExportKind::Quotation, ExportKind::Order, ExportKind::Shipping}) {
            ExportListWindow *l = nullptr;
            ExportEditor *e = newFromList(dm, &main, k, l);
            e->gridDblClick();
            // Held in a QPointer so its deletion after the double click can be seen.
            QPointer<TFrkcsp> picker = e->findChild<TFrkcsp *>();
            QVERIFY(picker);
            QCOMPARE(picker->callerCode(), exportWindow(k).callerCode);
            QVERIFY(picker->list()->locate(S("gsbh"), S("G2")));
            picker->DBGrid1DblClick();
            // QTRY_VERIFY keeps processing events until the picker has been deleted.
            QTRY_VERIFY(!picker);
            QCOMPARE(e->lines()->value(S("gsbh")).toString(), S("G2"));
            QCOMPARE(e->lines()->value(S("spmc")).toString(), S("茶壶"));
            QCOMPARE(e->lines()->value(S("ss")).toDouble(), 1.0);
            // The line's key is read to check the line table row itself, not only the editor's
            // copy.
            const QString key = e->lines()->value(S("intno")).toString();
            QCOMPARE(one(dm.ADOCon, S("select gsbh from %1 where intno = :p1").arg(exportKind(k).lineTable),
                         {{"p1", key}})
                         .toString(),
                     S("G2"));
            quitEditorAndList(e, l);
        }
        // The catalogue command is reset to a no-op once the test is done.
        CommandTable::instance().set(S("TFrkcsp"), [](QWidget *) {});
    }

    // date fields checked when left; 转抄 shows the copy, unposted and editable
    void dateCheckAndCopy() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        seed(dm);
        // A posted quotation with one line of 3 cartons and sl_s 10.
        setHeader(c, S("bjlist"), S("2601000001"), S("000001"), true);
        c.exec(S("insert into bjdetail (intno, mainintno, spmc, gsbh, spintno, ss, sl_s, dj) values "
                 "('0000000901', '2601000001', '杯', 'G1', '0000000001', 3, 10, 2)"));
        QWidget main;
        prepareList(dm, ExportKind::Quotation);
        auto *l = new Tfrbjlist(dm, &main);
        l->show();
        ExportEditor *e = openFromList(l, S("2601000001"));
        QCOMPARE(e->EditMode, S("F"));
        QVERIFY(e->voidAction->isVisible());
        // 转抄 gives a new unposted number and a writable editor titled without the posted suffix,
        // with one line reset to 1 carton, so sl is 1 × 10 = 10.
        e->copyAction->trigger();
        const QString no = e->docNo();
        QVERIFY(no != S("2601000001"));
        QCOMPARE(e->Edit1->text(), no);
        QCOMPARE(e->windowTitle(), S("报价明细单"));
        QCOMPARE(e->EditMode, S("T"));
        QCOMPARE(e->lines()->recordCount(), 1);
        QCOMPARE(e->lines()->value(S("ss")).toDouble(), 1.0);
        QCOMPARE(e->lines()->value(S("sl")).toDouble(), 10.0);
        QVERIFY(!one(c, S("select pass from bjlist where intno = :p1"), {{"p1", no}}).toBool());
        // Month 13 and day 45 make the date invalid: checkDateField returns false and names the
        // text in its message.
        e->dateEdit->setText(S("2026-13-45"));
        QVERIFY(!e->checkDateField(e->dateEdit));
        QCOMPARE(m_prompts.messages.last(), S("2026-13-45是无效日期!"));
        e->dateEdit->setText(dateToText(QDate::currentDate()));
        QVERIFY(e->checkDateField(e->dateEdit));
        quitEditorAndList(e, l);
    }

    // the order editor without the customer view right: pages gone, prices and amounts hidden
    void orderRights() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        seed(dm);
        setHeader(c, S("planlist"), S("2601050001"), S("000001"));
        c.exec(S("update planlist set outdate = billdate"));
        c.exec(S("insert into plandetail (intno, mainintno, spmc, gsbh, ss, sl_s, dj) values ('0000000901', "
                 "'2601050001', '杯', 'G1', 1, 10, 2)"));
        // Customer and provider view off, and h false on plandetail hides the dj, amount and dj_j
        // columns and the amount box.
        mx::test::adminExec(c, S("insert into oprhto (opno, tablename, r) values ('007', 'customer', :f)"), {{"f", false}});
        mx::test::adminExec(c, S("insert into oprhto (opno, tablename, r) values ('007', 'provider', :f)"), {{"f", false}});
        mx::test::adminExec(c, S("insert into oprhto (opno, tablename, h) values ('007', 'plandetail', :f)"), {{"f", false}});
        session().OperatorNo = S("007");
        QWidget main;
        prepareList(dm, ExportKind::Order);
        auto *l = new Tfrplanlist(dm, &main);
        l->show();
        ExportEditor *e = openFromList(l, S("2601050001"));
        QVERIFY(e);
        QVERIFY(e->isVisible());
        QCOMPARE(e->PageControl1->indexOf(e->historyPage), -1);
        QVERIFY(e->DBGrid1->isColumnHidden(e->lineModel()->columnOf(S("dj"))));
        QVERIFY(e->DBGrid1->isColumnHidden(e->lineModel()->columnOf(S("amount"))));
        QVERIFY(e->DBGrid1->isColumnHidden(e->lineModel()->columnOf(S("dj_j"))));
        QVERIFY(e->amountBox->isHidden());
        QVERIFY(!e->factoryOrderAction->isEnabled());
        QVERIFY(!e->customerOrderAction->isEnabled());
        // no post right: the handler does nothing either
        QVERIFY(!e->postAction->isEnabled());
        // With no post right, postClick asks nothing and the order stays unposted.
        e->postClick();
        QVERIFY(m_prompts.questions.isEmpty());
        QVERIFY(!one(c, S("select pass from planlist")).toBool());
        quitEditorAndList(e, l);
    }

    // 冲数 of a new shipping document is refused; 作废 of a posted one asks for reversal first
    void shippingReversalAndVoidGuards() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        seed(dm);
        QWidget main;
        ExportListWindow *l = nullptr;
        ExportEditor *e = newFromList(dm, &main, ExportKind::Shipping, l);
        QVERIFY(e->reverseAction->isVisible());
        QVERIFY(e->postAction->isVisible());
        QPointer<ExportEditor> ep = e;
        // 冲数 of a new, unposted document is refused and the editor stays open.
        e->reverseClick();
        QCOMPARE(m_prompts.messages.last(), S("该单据未过帐,不能冲数！"));
        QVERIFY(!ep.isNull());
        const QString no = e->docNo();
        // a line, so that 退回 keeps the document (a new one nobody filled goes)
        e->Edit12->setText(S("G1"));
        // The Return key in Edit12 adds G1 the way Edit12Enter does.
        QTest::keyClick(e->Edit12, Qt::Key_Return);
        e->quitAction->trigger();
        closeLater();
        // Marked posted directly in the table, so the reopened document counts as posted.
        c.exec(S("update outwlist set pass = :t where intno = :p1"), {{"t", true}, {"p1", no}});
        e = openFromList(l, no);
        QVERIFY(e);
        QVERIFY(e->voidAction->isVisible());
        // 作废 of a posted document is refused and its header stays.
        e->voidClick();
        QCOMPARE(m_prompts.messages.last(), S("单据必须先冲数才能废弃！"));
        QCOMPARE(one(c, S("select count(*) from outwlist where intno = :p1"), {{"p1", no}}).toInt(), 1);
        quitEditorAndList(e, l);
    }

    // Enter in the search box: the quotation list searches, the order list only moves to the grid
    void searchBoxEnter() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        setHeader(c, S("bjlist"), S("0000000123"), S("A100"));
        setHeader(c, S("bjlist"), S("0000000124"), S("B200"));
        setHeader(c, S("planlist"), S("0000000123"), S("A100"));
        setHeader(c, S("planlist"), S("0000000124"), S("B200"));
        QWidget main;
        for (ExportKind k : {ExportKind::Quotation, ExportKind::Order}) {
            prepareList(dm, k);
            ExportListWindow *l = createExportList(dm, k, &main);
            l->show();
            // The list must be the active window for the key click to reach the search box.
            l->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(l));
            l->ComboBox1->setCurrentText(S("客户号"));
            l->Edit12->setFocus();
            l->Edit12->setText(S("B2"));
            QTest::keyClick(l->Edit12, Qt::Key_Return);
            QApplication::processEvents();
            // The quotation list searches customer numbers for B2 and finds one row; the order
            // list keeps both.
            QCOMPARE(l->dataset()->recordCount(), k == ExportKind::Quotation ? 1 : 2);
            l->close();
            closeLater();
        }
    }

    // Enter moves through the header fields as the keyboard map says
    void editorEnterChain() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        seed(dm);
        QWidget main;
        ExportListWindow *l = nullptr;
        ExportEditor *e = newFromList(dm, &main, ExportKind::Quotation, l);
        e->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(e));
        // Pairs of focus before and after Return: Edit9 wraps to Edit1, and the trade and port
        // boxes go back to Edit2.
        const QList<QPair<QLineEdit *, QLineEdit *>> moves = {
            {e->Edit1, e->Edit2}, {e->Edit3, e->Edit4},     {e->Edit4, e->dateEdit}, {e->dateEdit, e->Edit9},
            {e->Edit9, e->Edit1}, {e->tradeEdit, e->Edit2}, {e->portEdit, e->Edit2}};
        for (const auto &[from, to] : moves) {
            from->setFocus();
            QTest::keyClick(from, Qt::Key_Return);
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(to));
        }
        quitEditorAndList(e, l);
    }

    // screenshots for a look under X (MX_SHOT_DIR set)
    // The shipping terms' boxes take at most what their columns hold: a 20-character invoice
    // number is cut at the 16 of `hph`, and 确定 stores it without a word.
    void termsBoxesTakeWhatTheirColumnsHold() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        seed(dm);
        QWidget main;
        ExportListWindow *l = nullptr;
        ExportEditor *e = newFromList(dm, &main, ExportKind::Shipping, l);
        QVERIFY(e->termsPage);
        const QString no = e->docNo();
        e->Edit2->setText(S("000001"));
        e->Edit2Exit();
        e->PageControl1->setCurrentWidget(e->termsPage);
        // every text box of the page: the box named E<column>, a list box Cb<column>
        int boxes = 0;
        for (QLineEdit *box : e->termsPage->findChildren<QLineEdit *>()) {
            // An editable combo box keeps its line edit as a child, so the column comes from the
            // combo's Cb<column> name; a plain box is named E<column>.
            const bool list = qobject_cast<QComboBox *>(box->parentWidget()) != nullptr;
            const QString column = list ? box->parentWidget()->objectName().mid(2) : box->objectName().mid(1);
            const ColumnDef *def = findColumn(S("outwlist"), column);
            // Only editable boxes bound to text columns (kind "t") of outwlist are counted.
            if (box->isReadOnly() || !def || qstrcmp(def->kind, "t") != 0)
                continue;
            ++boxes;
            // A box may not take more characters than its column's width.
            QVERIFY2(box->maxLength() <= def->width, qPrintable(column));
        }
        QVERIFY(boxes > 10);
        QLineEdit *hph = e->termsPage->box(S("Ehph"));
        // Focus plus key clicks make maxLength apply while typing: of the 18 characters typed, the
        // first 16 stay.
        hph->setFocus(Qt::MouseFocusReason);
        QTest::keyClicks(hph, S("INV-2026-0001-XYZW"));
        QCOMPARE(hph->text(), S("INV-2026-0001-XY"));
        m_prompts.messages.clear();
        QTest::mouseClick(e->termsPage->Button1, Qt::LeftButton); // 确定
        // Saving the cut number raises no message.
        QVERIFY2(m_prompts.messages.isEmpty(), qPrintable(m_prompts.messages.join('|')));
        QCOMPARE(e->PageControl1->currentWidget(), e->firstPage);
        QCOMPARE(one(c, S("select hph from outwlist where intno = :p1"), {{"p1", no}}).toString(),
                 S("INV-2026-0001-XY"));
        quitEditorAndList(e, l);
    }

    // Saves grabs of each kind's editor, its terms and price pages and its list into MX_SHOT_DIR;
    // skipped when that variable is empty.
    void screenshots() {
        const QString dir = qEnvironmentVariable("MX_SHOT_DIR");
        if (dir.isEmpty())
            QSKIP("MX_SHOT_DIR not set");
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        seed(dm);
        QWidget main;
        main.resize(1200, 800);
        main.show();
        for (ExportKind k : {ExportKind::Quotation, ExportKind::Order, ExportKind::Shipping}) {
            ExportListWindow *l = nullptr;
            ExportEditor *e = newFromList(dm, &main, k, l);
            e->Edit2->setText(S("000001"));
            e->Edit2Exit();
            e->Edit12->setText(S("G1"));
            e->Edit12Enter();
            e->addLineClick();
            e->Edit12->setText(S("G2"));
            e->Edit12Enter();
            e->resize(1100, 650);
            QTest::qWait(200);
            // Editor and list file names carry int(k); terms.png and price.png do not, so a later
            // kind with that page writes over the earlier file.
            e->grab().save(dir + S("/editor%1.png").arg(int(k)));
            if (e->termsPage) {
                e->PageControl1->setCurrentWidget(e->termsPage);
                QTest::qWait(100);
                e->grab().save(dir + S("/terms.png"));
            }
            if (e->pricePage) {
                e->PageControl1->setCurrentWidget(e->pricePage);
                QTest::qWait(100);
                e->grab().save(dir + S("/price.png"));
                // Back to the first page before the editor quits.
                e->showFirstPage();
            }
            e->quitAction->trigger();
            closeLater();
            // The list's dataset is closed and reopened so the new document shows in the grab.
            l->dataset()->close();
            l->dataset()->open();
            l->resize(1000, 400);
            QTest::qWait(100);
            l->grab().save(dir + S("/list%1.png").arg(int(k)));
            l->close();
            closeLater();
        }
    }
};

// QTEST_MAIN creates the application and runs every private slot; the moc include supplies the
// Q_OBJECT code for a class declared in a .cpp file.
QTEST_MAIN(ExportWindows)
#include "test_export_windows.moc"
