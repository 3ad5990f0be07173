// A line that Enter in 单价 adds (添加) and nobody fills: posting each kind of export document
// through its editor's 过帐 leaves no such line behind, and the stock counts only the filled line.
#include "data/datasetmodel.h"
#include "data/dm.h"
#include "export/ui/exportdetail.h"
#include "export/ui/exportlist.h"
#include "export/ui/exportrows.h"
#include "shell/session.h"
#include "support/docwindows.h"
#include "support/modal.h"
#include "support/office.h"
#include "support/testhome.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>
#include <QtTest>

using namespace mx;

namespace {

QString S(const char *s) {
    return QString::fromUtf8(s);
}

// The office's customer, manufacturer and sample as their editors save them; returns the sample's key.
QString seed(Tfrdm &dm) {
    Connection &c = dm.ADOCon;
    test::addCustomer(dm, S("ACME"), {{"persondeal", S("Tom")}, {"hbzl", S("USD")}, {"sprate", 6.5}});
    const test::Made maker = test::addManufacturer(dm, S("丙厂"));
    c.exec(S("insert into hbzl (intno, name, hbhl) values ('1', 'USD', 6.5)"));
    SampleForm f;
    f.gsbh = S("G1");
    f.barcode = S("690");
    f.sphh = S("H1");
    f.spmc = S("茶杯");
    f.sl_s = S("10");
    f.dj = S("5");
    f.dj_j = S("3");
    f.spds = S("PCS");
    f.sptj = S("0.1");
    // no sizes, as a new sample shows them: the volume stays as typed
    f.l = f.w = f.h = S("0");
    const QString sample = test::addSample(dm, maker, f);
    // stock on hand, which only postings give
    c.exec(S("update product set sl = 500 where intno = :k"), {{"k", sample}});
    return sample;
}

} // namespace

class ExportBlankLines : public QObject {
    Q_OBJECT
    test::RecordingPrompts m_prompts;

private slots:
    void init() { test::beginWindowTest(m_prompts); }
    void cleanup() { test::endWindowTest(); }

    void enterInPriceThenPosted_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<double>("stockAfter");
        QTest::newRow("quotation") << int(ExportKind::Quotation) << 500.0;
        QTest::newRow("order") << int(ExportKind::Order) << 500.0;
        QTest::newRow("shipping") << int(ExportKind::Shipping) << 490.0;
    }
    void enterInPriceThenPosted() {
        QFETCH(int, kind);
        QFETCH(double, stockAfter);
        const ExportKind k = ExportKind(kind);
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        const QString sample = seed(dm);
        QWidget main;
        test::prepareList(dm, k);
        ExportListWindow *list = createExportList(dm, k, &main);
        list->show();
        list->ToolButton5->trigger();
        ExportEditor *e = test::visibleChildOf<ExportEditor>(list);
        QVERIFY(e);
        const QString no = e->docNo();
        e->Edit2->setText(S("000001"));
        e->Edit2Exit();
        e->setCurrentLineFields(sampleLineFields(c, k, S("G1")));
        if (k != ExportKind::Quotation) {
            const int row = e->lines()->recNo();
            QVERIFY(
                e->lineModel()->setData(e->lineModel()->index(row, e->lineModel()->columnOf(S("sl"))), 10.0));
        }
        // Enter in 单价 adds a line, which is left as 添加 makes it
        e->activateWindow();
        QApplication::setActiveWindow(e);
        e->DBGrid1->setFocus();
        const int row = e->lines()->recNo();
        e->DBGrid1->setCurrentIndex(e->lineModel()->index(row, e->lineModel()->columnOf(S("dj"))));
        QTest::keyClick(e->DBGrid1, Qt::Key_Return);
        const QString lines = exportKind(k).lineTable;
        QCOMPARE(c.scalar(S("select count(*) from %1 where mainintno = :n and spmc is null").arg(lines),
                          {{"n", no}})
                     .toInt(),
                 1);
        QPointer<ExportEditor> alive(e);
        e->postAction->trigger();
        test::closeLater();
        QVERIFY(!alive);
        QVERIFY(
            c.scalar(S("select pass from %1 where intno = :n").arg(exportKind(k).headerTable), {{"n", no}})
                .toBool());
        QCOMPARE(c.scalar(S("select count(*) from %1 where mainintno = :n").arg(lines), {{"n", no}}).toInt(),
                 1);
        QCOMPARE(
            c.scalar(
                 S("select count(*) from %1 where mainintno = :n and (spmc is null or spmc = '')").arg(lines),
                 {{"n", no}})
                .toInt(),
            0);
        QCOMPARE(c.scalar(S("select sl from product where intno = :k"), {{"k", sample}}).toDouble(), stockAfter);
        list->close();
    }
};

QTEST_MAIN(ExportBlankLines)
#include "test_export_blank_lines.moc"
