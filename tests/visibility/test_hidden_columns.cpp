// What the customers' and the manufacturers' view rights hide in the windows that still open
// without them, through the windows: the manufacturer window's samples tab from 厂家资料 and as the
// purchase editor's supplier picker, and the export editors' grids.
#include "admin/rights.h"
#include "catalogue/ui/provider.h"
#include "catalogue/ui/register.h"
#include "data/connection.h"
#include "data/dataset.h"
#include "data/datasetmodel.h"
#include "data/dm.h"
#include "data/errors.h"
#include "domestic/billkinds.h"
#include "domestic/ui/outdetail.h"
#include "domestic/ui/outlist.h"
#include "export/ui/exportdetail.h"
#include "export/ui/exportlist.h"
#include "shell/session.h"
#include "shell/ui/commands.h"
#include "support/docwindows.h"
#include "support/modal.h"
#include "support/office.h"
#include "support/recorders.h"
#include "support/testhome.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTableView>
#include <QtTest>

using namespace mx;

namespace {

QString S(const char *s) { return QString::fromUtf8(s); }

const QString kClerk = QStringLiteral("002");

// A manufacturer and his sample with both prices, as their editors save them.
void seed(Tfrdm &dm) {
    const test::AsAdministrator admin;
    const test::Made maker = test::addManufacturer(dm, S("丙厂"));
    SampleForm f;
    f.gsbh = S("G1");
    f.sphh = S("H1");
    f.spmc = S("茶杯");
    f.sl_s = S("10");
    f.dj = S("135.28");
    f.dj_j = S("93.84");
    test::addSample(dm, maker, f);
}

QStringList shownColumns(QTableView *grid) {
    QStringList out;
    for (int col = 0; col < grid->model()->columnCount(); ++col)
        if (!grid->isColumnHidden(col))
            out << grid->model()->headerData(col, Qt::Horizontal).toString();
    return out;
}

// The manufacturer row clicked, as a person picks the manufacturer whose samples the tab shows.
void clickFirstRow(QTableView *grid) {
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, 1)).center());
    QApplication::processEvents();
}

} // namespace

class HiddenColumns : public QObject {
    Q_OBJECT
    test::RecordingPrompts m_prompts;

private slots:
    void init() {
        test::beginWindowTest(m_prompts);
        test::g_errors.clear();
        setErrorHook(&test::recordError);
    }
    void cleanup() {
        setErrorHook(nullptr);
        test::endWindowTest();
    }

    // The samples tab of 厂家资料: 单价 is the selling price, which the customers' view right hides
    // (as the catalogue hides 售价); 厂价 the manufacturer's, which the manufacturers' view right hides
    // where the window opens without it, as the purchase editor's supplier picker.
    void manufacturerSamplesTab_data() {
        QTest::addColumn<QString>("without"); // rights key whose view right is off, "" for none
        QTest::addColumn<bool>("asPicker");
        QTest::addColumn<QStringList>("hidden");
        QTest::newRow("厂家资料") << QString() << false << QStringList{};
        QTest::newRow("厂家资料 without the customer view right") << S("customer") << false << QStringList{S("单价")};
        QTest::newRow("supplier picker") << QString() << true << QStringList{};
        QTest::newRow("supplier picker without the customer view right")
            << S("customer") << true << QStringList{S("单价")};
        QTest::newRow("supplier picker without the manufacturer view right")
            << S("provider") << true << QStringList{S("厂价")};
    }
    void manufacturerSamplesTab() {
        QFETCH(QString, without);
        QFETCH(bool, asPicker);
        QFETCH(QStringList, hidden);
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        seed(dm);
        if (!without.isEmpty())
            test::withoutRight(c, kClerk, without, 'r');
        session().OperatorNo = kClerk;
        QWidget main;
        TFrprovider *w = nullptr;
        DomesticListWindow *list = nullptr;
        DomesticEditor *e = nullptr;
        if (asPicker) {
            test::prepareList(dm, DocKind::Purchase);
            list = createDomesticList(dm, DocKind::Purchase, &main);
            list->show();
            list->ToolButton5->trigger();
            e = test::visibleChildOf<DomesticEditor>(list);
            QVERIFY(e);
            QTest::mouseDClick(e->Edit2, Qt::LeftButton);
            QApplication::processEvents();
            w = test::visibleChildOf<TFrprovider>(e);
        } else {
            main.setEnabled(false);
            registerCatalogueCommands();
            QVERIFY(CommandTable::instance().run(S("M22"), &main));
            w = qobject_cast<TFrprovider *>(WindowRegistry::instance().find(S("TFrprovider")));
        }
        QVERIFY(w);
        clickFirstRow(w->DBGrid1);
        QCOMPARE(w->samples()->recordCount(), 1);
        const QStringList shown = shownColumns(w->DBGrid2);
        if (!hidden.isEmpty())
            w->grab().save(QDir::temp().filePath(S("manufacturer_tab_without_%1.png").arg(without)));
        for (const QString &col : {S("厂价"), S("单价")})
            QVERIFY2(shown.contains(col) != hidden.contains(col), qPrintable(col + S(": ") + shown.join(' ')));
        // nor does the picker open a manufacturer's editor, print or statement without the view right
        for (QAction *a : {w->ToolButton1, w->ToolButton2, w->ToolButton3, w->ToolButton5, w->ToolButton26,
                           w->ToolButton27})
            QVERIFY2(a->isEnabled() != (without == S("provider")), qPrintable(a->text()));
        w->close();
        test::closeLater();
        if (e) {
            e->ToolButton11->trigger();
            test::closeLater();
            list->close();
            test::closeLater();
        }
        QCOMPARE(test::g_errors, QStringList());
    }

    // The export editors' grids hide 厂价 from an operator without the manufacturers' view right,
    // as every other window of samples does.
    void exportGridsHideTheFactoryPrice_data() {
        QTest::addColumn<int>("kind");
        QTest::newRow("quotation") << int(ExportKind::Quotation);
        QTest::newRow("order") << int(ExportKind::Order);
        QTest::newRow("shipping") << int(ExportKind::Shipping);
    }
    void exportGridsHideTheFactoryPrice() {
        QFETCH(int, kind);
        const ExportKind k = ExportKind(kind);
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        seed(dm);
        test::withoutRight(c, kClerk, S("provider"), 'r');
        QWidget main;
        for (const QString &who : {QString(kAdministratorNo), kClerk}) {
            session().OperatorNo = who;
            test::prepareList(dm, k);
            ExportListWindow *list = createExportList(dm, k, &main);
            list->show();
            list->ToolButton5->trigger();
            ExportEditor *e = test::visibleChildOf<ExportEditor>(list);
            QVERIFY(e);
            const QStringList shown = shownColumns(e->DBGrid1);
            QCOMPARE(shown.contains(S("厂价")), who == kAdministratorNo);
            if (who == kClerk)
                e->grab().save(QDir::temp().filePath(S("export_grid_without_provider_%1.png").arg(kind)));
            e->quitAction->trigger();
            test::closeLater();
            list->close();
            test::closeLater();
        }
        QCOMPARE(test::g_errors, QStringList());
    }
};

QTEST_MAIN(HiddenColumns)
#include "test_hidden_columns.moc"
