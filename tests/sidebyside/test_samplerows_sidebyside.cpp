// Windows that list samples side by side: the catalogue from the menu beside the catalogue a
// quotation picks from, the manufacturer window's samples tab beside a sample editor's manufacturer
// picker, the customer window's samples page beside a quotation and its customer picker. What one
// window moves, filters or closes leaves the row the other's 明细, pick or list acts on.
#include "catalogue/ui/kcsp.h"
#include "catalogue/ui/kcspdetail.h"
#include "catalogue/ui/productedit.h"
#include "catalogue/ui/provider.h"
#include "catalogue/ui/register.h"
#include "data/dm.h"
#include "data/errors.h"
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
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

using namespace mx;

namespace {

QString S(const char *s) { return QString::fromUtf8(s); }

QString addSample(Tfrdm &dm, const test::Made &maker, const char *gsbh) {
    SampleForm f;
    f.gsbh = S(gsbh);
    f.sphh = S(gsbh);
    f.spmc = S("样品") + f.gsbh;
    f.dj = S("5");
    f.sl_s = S("10");
    return test::addSample(dm, maker, f);
}

// A click on the grid's cell of that row and column.
void clickCell(QTableView *g, int row, int column) {
    const QModelIndex cell = g->model()->index(row, column);
    g->scrollTo(cell);
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(cell).center());
}

// A click on the row of the grid whose dataset holds that value in that field.
void clickRow(QTableView *g, Dataset *rows, const char *field, const QString &value, int column) {
    QVERIFY2(rows->locate(S(field), value), qPrintable(value));
    clickCell(g, rows->recNo(), column);
    QCOMPARE(rows->value(S(field)).toString(), value);
}

void clickAction(QToolBar *bar, QAction *a) {
    QWidget *b = bar->widgetForAction(a);
    QVERIFY(b && b->isVisible() && b->isEnabled());
    QTest::mouseClick(b, Qt::LeftButton);
}

// The window of that class among the children of `w` made since `before`.
template <typename W> W *newChildOf(QObject *w, const QList<W *> &before) {
    for (W *c : w->findChildren<W *>())
        if (!before.contains(c) && c->isVisible())
            return c;
    return nullptr;
}

// A new document of the kind through 新开单 of its list, the list owned by `main`.
ExportEditor *newDocument(Tfrdm &dm, QWidget *main, ExportKind kind) {
    test::prepareList(dm, kind);
    ExportListWindow *list = createExportList(dm, kind, main);
    list->show();
    list->ToolButton5->trigger();
    return test::visibleChildOf<ExportEditor>(list);
}

// The catalogue picking for the editor, by a double click on its current line.
TFrkcsp *openCatalogue(ExportEditor *e) {
    const QList<TFrkcsp *> before = e->findChildren<TFrkcsp *>();
    QTableView *g = e->DBGrid1;
    const QModelIndex cell = g->model()->index(qMax(0, e->lines()->recNo()), 0);
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(cell).center());
    QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(cell).center());
    return newChildOf<TFrkcsp>(e, before);
}

// The customer picker of the editor, opened by a double click on 客户号.
TFrcustomer *openCustomerPicker(ExportEditor *e) {
    const QList<TFrcustomer *> before = e->findChildren<TFrcustomer *>();
    QTest::mouseDClick(e->Edit2, Qt::LeftButton);
    return newChildOf<TFrcustomer>(e, before);
}

QStringList listed(Dataset *ds, const char *field) {
    QStringList out;
    if (!ds->isActive())
        return out;
    ds->fetchAll();
    for (int r = 0; r < ds->recordCount(); ++r)
        out << ds->value(r, ds->fieldIndex(S(field))).toString().trimmed();
    return out;
}

} // namespace

class SampleRowsSideBySide : public QObject {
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

    // A quotation's catalogue on G2, the catalogue from the menu opened beside it on G1: the menu's
    // 明细 opens G1, its search and its 返回 leave the picker its rows, and the picker's double click
    // writes G2 into the quotation's line.
    void eachCatalogueActsOnItsOwnRow() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        const test::Made maker = test::addManufacturer(dm, S("丙厂"));
        for (const char *g : {"G1", "G2"})
            addSample(dm, maker, g);
        QWidget main, otherMain;
        ExportEditor *quotation = newDocument(dm, &otherMain, ExportKind::Quotation);
        QVERIFY(quotation);
        QPointer<TFrkcsp> picker = openCatalogue(quotation);
        QVERIFY(picker);
        QTRY_COMPARE(listed(picker->list(), "gsbh"), (QStringList{S("G1"), S("G2")}));

        main.show();
        main.setEnabled(false);
        const QList<TFrkcsp *> before = main.findChildren<TFrkcsp *>();
        QVERIFY(CommandTable::instance().run(S("M23"), &main));
        QPointer<TFrkcsp> menu = newChildOf<TFrkcsp>(&main, before);
        QVERIFY(menu && menu != picker);
        QTRY_COMPARE(listed(menu->list(), "gsbh"), (QStringList{S("G1"), S("G2")}));

        clickRow(menu->DBGrid1, menu->list(), "gsbh", S("G1"), 3);
        menu->grab().save(QDir::temp().filePath(S("samplerows_catalogue.png")));
        clickRow(picker->DBGrid1, picker->list(), "gsbh", S("G2"), 3);

        // the menu catalogue's 明细: the sample it stands on
        clickAction(menu->ToolBar1, menu->ToolButton6);
        auto *editor = qobject_cast<Tfrkcspdetail *>(WindowRegistry::instance().find(S("Tfrkcspdetail")));
        QVERIFY(editor && editor->isVisible());
        QCOMPARE(editor->Edit2->text().trimmed(), S("G1"));
        editor->close();
        QTRY_VERIFY(menu->isEnabled());

        // its search for G1 and its 返回
        menu->ComboBox1->setCurrentText(S("货号"));
        QTest::keyClicks(menu->Edit1, S("G1"));
        QTest::keyClick(menu->Edit1, Qt::Key_Return);
        QCOMPARE(listed(menu->list(), "gsbh"), QStringList{S("G1")});
        QCOMPARE(listed(picker->list(), "gsbh"), (QStringList{S("G1"), S("G2")}));
        QCOMPARE(picker->list()->value(S("gsbh")).toString(), S("G2"));
        clickAction(menu->ToolBar1, menu->ToolButton14);
        QTRY_VERIFY(!menu);

        // the picker's double click on its current row
        QVERIFY(picker->isVisible());
        QCOMPARE(picker->list()->value(S("gsbh")).toString(), S("G2"));
        QTableView *g = picker->DBGrid1;
        const QModelIndex cell = g->model()->index(picker->list()->recNo(), 3);
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(cell).center());
        QTRY_VERIFY(!picker);
        QCOMPARE(quotation->lines()->value(S("gsbh")).toString(), S("G2"));
        QVERIFY2(test::g_errors.isEmpty(), qPrintable(test::g_errors.join('|')));
    }

    // The manufacturer window from the menu on 华美's HM-2; the catalogue's new sample opens the
    // manufacturer picker, which is moved to 金星 and left: the menu window still lists 华美 and
    // its samples, and its 明细 opens HM-2.
    void theSamplesTabKeepsItsRowsBesideThePicker() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        const test::Made hm = test::addManufacturer(dm, S("华美玩具厂"));
        const test::Made jx = test::addManufacturer(dm, S("金星塑胶厂"));
        addSample(dm, hm, "HM-1");
        addSample(dm, hm, "HM-2");
        addSample(dm, jx, "JX-1");
        QWidget main;
        main.show();
        main.setEnabled(false);
        dm.AQprovider->open();
        QVERIFY(CommandTable::instance().run(S("M22"), &main));
        QPointer<TFrprovider> provider = qobject_cast<TFrprovider *>(WindowRegistry::instance().find(S("TFrprovider")));
        QVERIFY(provider);
        clickRow(provider->DBGrid1, provider->dataset(), "id", hm.code, 2);
        QTRY_COMPARE(listed(provider->samples(), "gsbh"), (QStringList{S("HM-1"), S("HM-2")}));
        clickRow(provider->DBGrid2, provider->samples(), "gsbh", S("HM-2"), 3);

        // the catalogue from the menu beside it: 新增, and the new sample's 厂号 picker
        QWidget otherMain;
        otherMain.show();
        otherMain.setEnabled(false);
        QVERIFY(CommandTable::instance().run(S("M23"), &otherMain));
        QPointer<TFrkcsp> k = otherMain.findChild<TFrkcsp *>();
        QVERIFY(k);
        clickAction(k->ToolBar1, k->ToolButton5);
        QPointer<Tfrkcspdetail> editor = qobject_cast<Tfrkcspdetail *>(WindowRegistry::instance().find(S("Tfrkcspdetail")));
        QVERIFY(editor && editor->isVisible());
        const QList<TFrprovider *> before = editor->findChildren<TFrprovider *>();
        QTest::mouseClick(editor->SpeedButton1, Qt::LeftButton);
        QPointer<TFrprovider> picker = newChildOf<TFrprovider>(editor, before);
        QVERIFY(picker && picker != provider);
        clickRow(picker->DBGrid1, picker->dataset(), "id", jx.code, 2);
        QTRY_COMPARE(listed(picker->samples(), "gsbh"), QStringList{S("JX-1")});
        clickAction(picker->ToolBar1, picker->ToolButton15); // 返回
        QTRY_VERIFY(!picker);
        editor->close();
        QTRY_VERIFY(!editor || !editor->isVisible());
        k->close();
        QTRY_VERIFY(!k);

        // the menu window as it was left
        QCOMPARE(provider->dataset()->value(S("id")).toString(), hm.code);
        QCOMPARE(listed(provider->samples(), "gsbh"), (QStringList{S("HM-1"), S("HM-2")}));
        QCOMPARE(provider->DBGrid2->model()->rowCount(), 2);
        clickRow(provider->DBGrid2, provider->samples(), "gsbh", S("HM-2"), 3);
        provider->grab().save(QDir::temp().filePath(S("samplerows_provider.png")));
        clickAction(provider->ToolBar2, provider->ToolButton17); // 明细
        auto *sampleEditor = provider->findChild<Tfrproductedit *>();
        QVERIFY(sampleEditor && sampleEditor->isVisible());
        QCOMPARE(sampleEditor->Edit2->text().trimmed(), S("HM-2"));
        sampleEditor->close();
        QVERIFY2(test::g_errors.isEmpty(), qPrintable(test::g_errors.join('|')));
    }

    // The customer window from the menu on ACME's kept sample G1; a quotation opened beside it, its
    // customer picker used on Bee and left, the quotation closed: the menu window's samples page
    // still lists G1 and its 明细 opens it.
    void theMenuSamplesPageKeepsItsRowsBesideAnEditor() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        const test::Made acme = test::addCustomer(dm, S("ACME"), {{"hbzl", S("USD")}});
        const test::Made bee = test::addCustomer(dm, S("Bee"), {{"hbzl", S("EUR")}});
        const test::Made maker = test::addManufacturer(dm, S("丙厂"));
        const QString g1 = addSample(dm, maker, "G1");
        dm.ADOCon.exec(S("insert into cproduct (intno, cuintno, spintno, gsbh, sphh, spmc, szbj, dj, sl_s, "
                         "orderid, pintno, pvintno) values ('0000000001', :c, :s, 'G1', 'G1', :n, :t, 5, 10, "
                         "'000001', '000001', :v)"),
                       {{S("c"), acme.key}, {S("s"), g1}, {S("n"), S("样品G1")}, {S("t"), true}, {S("v"), maker.key}});
        QWidget main, otherMain;
        dm.Aqcustomer->open();
        dm.Aqcproduct->open();
        QPointer<TFrcustomer> customers = new TFrcustomer(dm, &main);
        customers->show();
        clickRow(customers->DBGrid1, customers->dataset(), "id", acme.code, 2);
        customers->PageControl1->setCurrentWidget(customers->TabSheet1);
        QTableView *samples = customers->TabSheet1->DBGrid2;
        QTRY_COMPARE(samples->model()->rowCount(), 1);

        ExportEditor *quotation = newDocument(dm, &otherMain, ExportKind::Quotation);
        QVERIFY(quotation);
        QPointer<ExportEditor> q(quotation);
        QPointer<TFrcustomer> picker = openCustomerPicker(quotation);
        QVERIFY(picker && picker != customers);
        clickRow(picker->DBGrid1, picker->dataset(), "id", bee.code, 2);
        picker->PageControl1->setCurrentWidget(picker->TabSheet1);
        picker->ToolButton15->trigger(); // 返回
        QTRY_VERIFY(!picker);
        clickAction(quotation->ToolBar1, quotation->quitAction); // 退回
        QTRY_VERIFY(!q || !q->isVisible());

        QVERIFY(customers);
        QCOMPARE(customers->dataset()->value(S("id")).toString(), acme.code);
        QCOMPARE(samples->model()->rowCount(), 1);
        clickCell(samples, 0, 3);
        customers->grab().save(QDir::temp().filePath(S("samplerows_customers.png")));
        clickAction(customers->TabSheet1->ToolBar1, customers->TabSheet1->ToolButton7); // 明细
        Tfrcproductedit *editor = customers->findChild<Tfrcproductedit *>();
        QVERIFY(editor && editor->isVisible());
        QCOMPARE(editor->Edit2->text(), S("G1"));
        QCOMPARE(editor->Edit25->text(), acme.code);
        editor->close();
        QVERIFY2(test::g_errors.isEmpty(), qPrintable(test::g_errors.join('|')));
    }
};

QTEST_MAIN(SampleRowsSideBySide)
#include "test_samplerows_sidebyside.moc"
