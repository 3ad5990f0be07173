// Pickers side by side: a customer picker, the catalogue and the customer samples page opened by
// export editors, several at once. Each writes into the window that opened it, whatever another
// picker did or how it closed; each customer picker lists its own rows.
#include "catalogue/ui/kcsp.h"
#include "catalogue/ui/kcspdetail.h"
#include "catalogue/ui/productedit.h"
#include "catalogue/ui/provider.h"
#include "catalogue/ui/register.h"
#include "data/dm.h"
#include "data/errors.h"
#include "domestic/ui/outdetail.h"
#include "domestic/ui/outlist.h"
#include "export/ui/bjlist.h"
#include "export/ui/exportdetail.h"
#include "export/ui/exportlist.h"
#include "export/ui/exportrows.h"
#include "export/ui/register.h"
#include "partners/ui/cproductedit.h"
#include "partners/ui/custsamplepage.h"
#include "partners/ui/customer.h"
#include "partners/ui/register.h"
#include "shell/session.h"
#include "shell/ui/commands.h"
#include "support/docwindows.h"
#include "support/modal.h"
#include "support/office.h"
#include "support/recorders.h"
#include "support/testhome.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>
#include <QToolBar>
#include <QtTest>

using namespace mx;

namespace {

QString S(const char *s) { return QString::fromUtf8(s); }

struct Office {
    test::Made acme, bee;
};

// Two customers, a manufacturer with two samples, ACME's kept sample G1 marked.
Office seed(Tfrdm &dm) {
    Office o;
    o.acme = test::addCustomer(dm, S("ACME"), {{"hbzl", S("USD")}});
    o.bee = test::addCustomer(dm, S("Bee"), {{"hbzl", S("EUR")}});
    const test::Made maker = test::addManufacturer(dm, S("丙厂"));
    for (const char *g : {"G1", "G2"}) {
        SampleForm f;
        f.gsbh = S(g);
        f.sphh = S(g);
        f.spmc = S("样品") + f.gsbh;
        f.dj = S("5");
        f.sl_s = S("10");
        const QString key = test::addSample(dm, maker, f);
        if (f.gsbh == S("G1"))
            dm.ADOCon.exec(S("insert into cproduct (intno, cuintno, spintno, gsbh, sphh, spmc, szbj, dj, sl_s, "
                             "orderid, pintno, pvintno) values ('0000000001', :c, :s, 'G1', 'G1', :n, :t, 5, 10, "
                             "'000001', '000001', :v)"),
                           {{S("c"), o.acme.key}, {S("s"), key}, {S("n"), f.spmc}, {S("t"), true}, {S("v"), maker.key}});
    }
    return o;
}

// A new document of the kind through 新开单 of its list, the list owned by `main`.
ExportEditor *newDocument(Tfrdm &dm, QWidget *main, ExportKind kind) {
    test::prepareList(dm, kind);
    ExportListWindow *list = createExportList(dm, kind, main);
    list->show();
    list->ToolButton5->trigger();
    return test::visibleChildOf<ExportEditor>(list);
}

// A new goods document of the kind through 新开单 of its list, the list owned by `main`.
DomesticEditor *newDocument(Tfrdm &dm, QWidget *main, DocKind kind) {
    test::prepareList(dm, kind);
    DomesticListWindow *list = createDomesticList(dm, kind, main);
    list->show();
    list->ToolButton5->trigger();
    return test::visibleChildOf<DomesticEditor>(list);
}

// The party picker of a goods document, opened by a double click on its party code.
template <typename Picker> Picker *openPartyPicker(DomesticEditor *e) {
    const QList<Picker *> before = e->findChildren<Picker *>();
    QTest::mouseDClick(e->Edit2, Qt::LeftButton);
    for (Picker *w : e->findChildren<Picker *>())
        if (!before.contains(w) && w->isVisible())
            return w;
    return nullptr;
}

// The customer picker of the editor, opened by a double click on 客户号.
TFrcustomer *openCustomerPicker(ExportEditor *e) {
    const QList<TFrcustomer *> before = e->findChildren<TFrcustomer *>();
    QTest::mouseDClick(e->Edit2, Qt::LeftButton);
    for (TFrcustomer *w : e->findChildren<TFrcustomer *>())
        if (!before.contains(w) && w->isVisible())
            return w;
    return nullptr;
}

// The catalogue picking for the editor, by a double click on its current line.
TFrkcsp *openCatalogue(ExportEditor *e) {
    QTableView *g = e->DBGrid1;
    const QModelIndex cell = g->model()->index(qMax(0, e->lines()->recNo()), 0);
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(cell).center());
    QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(cell).center());
    return qobject_cast<TFrkcsp *>(WindowRegistry::instance().find(S("TFrkcsp")));
}

// A double click on the catalogue's row of that company code.
void pickSample(TFrkcsp *k, const char *gsbh) {
    QVERIFY(k->list()->locate(S("gsbh"), S(gsbh)));
    QTableView *g = k->DBGrid1;
    const QModelIndex cell = g->model()->index(k->list()->recNo(), 3);
    g->scrollTo(cell);
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(cell).center());
    QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(cell).center());
}

// 选中 on the customer window's row of that code.
void chooseCustomer(TFrcustomer *w, const QString &code) {
    QVERIFY(w->dataset()->locate(S("id"), code));
    w->ToolButton7->trigger();
}

QStringList docNosOf(Connection &c, const QString &lineTable, const char *gsbh) {
    QStringList out;
    QSqlQuery q = c.exec(S("select mainintno from %1 where gsbh = :g order by mainintno").arg(lineTable), {{S("g"), S(gsbh)}});
    while (q.next())
        out << q.value(0).toString();
    return out;
}

} // namespace

class PickersSideBySide : public QObject {
    Q_OBJECT
    test::RecordingPrompts m_prompts;
    test::RecordingBoxes m_boxes;

private slots:
    void init() {
        test::beginRecording(m_prompts, m_boxes);
        registerCatalogueCommands();
        registerPartnersCommands();
        registerExportCommands();
    }
    void cleanup() {
        test::dropModalWatches();
        test::endRecording();
    }

    // A quotation's customer picker open, the catalogue used from the line grid and closed: the
    // customer window's 选中 still writes the code into the quotation.
    void theCustomerPickerOutlivesTheCatalogue() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        const Office o = seed(dm);
        QWidget main;
        ExportEditor *e = newDocument(dm, &main, ExportKind::Quotation);
        QVERIFY(e);
        QPointer<TFrcustomer> customers = openCustomerPicker(e);
        QVERIFY(customers);
        QPointer<TFrkcsp> k = openCatalogue(e);
        QVERIFY(k);
        k->ToolButton14->trigger(); // 返回
        QTRY_VERIFY(!k);
        chooseCustomer(customers, o.bee.code);
        QTRY_VERIFY(!customers);
        QCOMPARE(e->Edit2->text().trimmed(), o.bee.code);
        QVERIFY(!e->findChild<MasterEditDialog *>());
        QVERIFY2(test::g_errors.isEmpty(), qPrintable(test::g_errors.join('|')));
    }

    // A shipping document with the catalogue open: the customer window opened and left with 返回,
    // or its samples page's 导入 started and the window left, the catalogue's double click still
    // writes the line and opens no sample editor.
    void theCatalogueOutlivesTheCustomerWindow_data() {
        QTest::addColumn<bool>("samplesImport");
        QTest::newRow("返回") << false;
        QTest::newRow("导入") << true;
    }
    void theCatalogueOutlivesTheCustomerWindow() {
        QFETCH(bool, samplesImport);
        test::TestHome home;
        Tfrdm &dm = home.dm();
        seed(dm);
        QWidget main;
        ExportEditor *e = newDocument(dm, &main, ExportKind::Shipping);
        QVERIFY(e);
        QPointer<TFrkcsp> k = openCatalogue(e);
        QVERIFY(k);
        QPointer<TFrcustomer> customers = openCustomerPicker(e);
        QVERIFY(customers);
        if (samplesImport)
            customers->TabSheet1->ToolButton5->trigger(); // 导入: the catalogue picks for the samples page
        customers->ToolButton15->trigger();               // 返回
        QTRY_VERIFY(!customers);
        QVERIFY(k);
        pickSample(k, "G2");
        QVERIFY(!WindowRegistry::instance().isOpen(S("Tfrkcspdetail")));
        QTRY_VERIFY(!k);
        QCOMPARE(e->lines()->value(S("gsbh")).toString(), S("G2"));
        QVERIFY2(test::g_errors.isEmpty(), qPrintable(test::g_errors.join('|')));
    }

    // A sales document's customer picker open while a quotation's catalogue is used and closed:
    // the customer window's 选中 writes into the sales document, nothing into the quotation.
    void twoOpenersEachGetTheirOwnPick() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        const Office o = seed(dm);
        QWidget main, otherMain;
        DomesticEditor *sale = newDocument(dm, &main, DocKind::Sales);
        QVERIFY(sale);
        QPointer<TFrcustomer> customers = openPartyPicker<TFrcustomer>(sale);
        QVERIFY(customers);
        ExportEditor *quotation = newDocument(dm, &otherMain, ExportKind::Quotation);
        QVERIFY(quotation);
        const QString quotedCustomer = quotation->Edit2->text();
        QPointer<TFrkcsp> k = openCatalogue(quotation);
        QVERIFY(k);
        pickSample(k, "G2");
        QTRY_VERIFY(!k);
        QCOMPARE(quotation->lines()->value(S("gsbh")).toString(), S("G2"));
        QVERIFY(customers);
        customers->activateWindow();
        chooseCustomer(customers, o.bee.code);
        QTRY_VERIFY(!customers);
        QCOMPARE(sale->Edit2->text().trimmed(), o.bee.code);
        QCOMPARE(quotation->Edit2->text(), quotedCustomer);
        QVERIFY(!sale->findChild<MasterEditDialog *>());
        QVERIFY(!quotation->findChild<MasterEditDialog *>());
        QVERIFY2(test::g_errors.isEmpty(), qPrintable(test::g_errors.join('|')));
    }

    // The manufacturer window from the menu, with a purchase document's manufacturer picker open
    // beside it: a double click on one of its samples opens that sample (明细), as it does alone.
    void theMenuManufacturerWindowKeepsItsModeBesideAPicker() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        seed(dm);
        QWidget main, otherMain;
        DomesticEditor *purchase = newDocument(dm, &otherMain, DocKind::Purchase);
        QVERIFY(purchase);
        QPointer<TFrprovider> picker = openPartyPicker<TFrprovider>(purchase);
        QVERIFY(picker);
        main.setEnabled(false); // as the main window leaves itself for the window it opens
        dm.AQprovider->restoreDesignSql();
        dm.AQprovider->open();
        QVERIFY(CommandTable::instance().run(S("M22"), &main));
        QPointer<TFrprovider> menu = test::visibleChildOf<TFrprovider>(&main);
        QVERIFY(menu && menu != picker);
        QTableView *makers = menu->DBGrid1;
        const QModelIndex maker = makers->model()->index(0, 1);
        QTest::mouseClick(makers->viewport(), Qt::LeftButton, {}, makers->visualRect(maker).center());
        QTableView *samples = menu->DBGrid2;
        QTRY_COMPARE(samples->model()->rowCount(), 2);
        const QModelIndex sample = samples->model()->index(0, 3);
        QTest::mouseClick(samples->viewport(), Qt::LeftButton, {}, samples->visualRect(sample).center());
        QTest::mouseDClick(samples->viewport(), Qt::LeftButton, {}, samples->visualRect(sample).center());
        QTRY_VERIFY(menu && menu->findChild<Tfrproductedit *>());
        QVERIFY(menu->isVisible());
        QVERIFY(picker && picker->isVisible());
        menu->findChild<Tfrproductedit *>()->close();
        QVERIFY2(test::g_errors.isEmpty(), qPrintable(test::g_errors.join('|')));
    }

    // Two customer pickers of one editor: closing the first leaves the second its rows, and its
    // 选中 writes.
    void eachCustomerPickerHasItsOwnRows() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        const Office o = seed(dm);
        QWidget main;
        ExportEditor *e = newDocument(dm, &main, ExportKind::Order);
        QVERIFY(e);
        QPointer<TFrcustomer> first = openCustomerPicker(e);
        QPointer<TFrcustomer> second = openCustomerPicker(e);
        QVERIFY(first && second && first != second);
        first->ToolButton15->trigger();
        QTRY_VERIFY(!first);
        QCOMPARE(second->StatusPanel1->text(), S("记录数:2"));
        QCOMPARE(second->dataset()->recordCount(), 2);
        chooseCustomer(second, o.acme.code);
        QTRY_VERIFY(!second);
        QCOMPARE(e->Edit2->text().trimmed(), o.acme.code);
    }

    // Two customer pickers of one editor, the second opened over the first and closed: the first
    // one's samples page keeps its rows, and its 明细 opens the kept sample it shows.
    void theFirstPickersSamplesOutliveTheSecond() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        const Office o = seed(dm);
        QWidget main;
        ExportEditor *e = newDocument(dm, &main, ExportKind::Quotation);
        QVERIFY(e);
        QPointer<TFrcustomer> first = openCustomerPicker(e);
        QVERIFY(first);
        QVERIFY(first->dataset()->locate(S("id"), o.acme.code));
        first->PageControl1->setCurrentWidget(first->TabSheet1);
        QTableView *samples = first->TabSheet1->DBGrid2;
        QTRY_COMPARE(samples->model()->rowCount(), 1);
        QPointer<TFrcustomer> second = openCustomerPicker(e);
        QVERIFY(second && second != first);
        QVERIFY(second->dataset()->locate(S("id"), o.bee.code));
        second->PageControl1->setCurrentWidget(second->TabSheet1);
        QTest::mouseClick(second->ToolBar1->widgetForAction(second->ToolButton15), Qt::LeftButton); // 返回
        QTRY_VERIFY(!second);
        QCOMPARE(samples->model()->rowCount(), 1);
        const QModelIndex cell = samples->model()->index(0, 3);
        QTest::mouseClick(samples->viewport(), Qt::LeftButton, {}, samples->visualRect(cell).center());
        QTest::mouseClick(first->TabSheet1->ToolBar1->widgetForAction(first->TabSheet1->ToolButton7), Qt::LeftButton); // 明细
        Tfrcproductedit *editor = first->findChild<Tfrcproductedit *>();
        QVERIFY(editor && editor->isVisible());
        QCOMPARE(editor->Edit2->text(), S("G1"));
        QCOMPARE(editor->Edit25->text(), o.acme.code);
        QVERIFY2(test::g_errors.isEmpty(), qPrintable(test::g_errors.join('|')));
    }

    // The customer samples page's 将选中样品导入报价单 writes under the number of the quotation whose
    // picker it is, while an order opened later is open beside it.
    void theSamplesPageImportsUnderItsEditorsNumber() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        const Office o = seed(dm);
        QWidget main, otherMain;
        ExportEditor *quotation = newDocument(dm, &main, ExportKind::Quotation);
        QVERIFY(quotation);
        const QString mine = quotation->docNo();
        ExportEditor *order = newDocument(dm, &otherMain, ExportKind::Order);
        QVERIFY(order && order->docNo() != mine);
        QPointer<TFrcustomer> customers = openCustomerPicker(quotation);
        QVERIFY(customers);
        QVERIFY(customers->dataset()->locate(S("id"), o.acme.code));
        customers->PageControl1->setCurrentWidget(customers->TabSheet1);
        customers->TabSheet1->N1->trigger(); // 将选中样品导入报价单
        QTRY_VERIFY(!customers);
        QVERIFY2(test::g_errors.isEmpty(), qPrintable(test::g_errors.join('|')));
        QCOMPARE(docNosOf(dm.ADOCon, S("bjdetail"), "G1"), QStringList{mine});
        // the order beside it holds no quotation line
        QCOMPARE(dm.ADOCon.scalar(S("select count(*) from bjdetail where mainintno = :p"), {{S("p"), order->docNo()}}).toInt(), 0);
    }
};

QTEST_MAIN(PickersSideBySide)
#include "test_pickers_sidebyside.moc"
