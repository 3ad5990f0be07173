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

void seed(Connection &c) {
    c.exec(S("insert into customer (intno, id, name, persondeal, hbzl, sprate) values "
             "('000001', '000001', 'ACME', 'Tom', 'USD', 6.5)"));
    c.exec(S("insert into provider (intno, id, name) values ('000001', 'P01', '丙厂')"));
    c.exec(S("insert into hbzl (intno, name, hbhl) values ('1', 'USD', 6.5)"));
    c.exec(
        S("insert into product (intno, gsbh, barcode, sphh, spmc, pvintno, sl_s, sl, dj, dj_j, spds, sptj) "
          "values ('0000000001', 'G1', '690', 'H1', '茶杯', '000001', 10, 500, 5, 3, 'PCS', 0.1)"));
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
        seed(c);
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
        QCOMPARE(c.scalar(S("select sl from product where intno = '0000000001'")).toDouble(), stockAfter);
        list->close();
    }
};

QTEST_MAIN(ExportBlankLines)
#include "test_export_blank_lines.moc"
