// The catalogue's imports into the real export editors, through their picker line.
#include "catalogue/batchactions.h"
#include "catalogue/ui/kcsp.h"
#include "catalogue/ui/register.h"
#include "data/dataset.h"
#include "data/dm.h"
#include "export/ui/exportdetail.h"
#include "export/ui/exportlist.h"
#include "shell/protocols.h"
#include "shell/session.h"
#include "shell/ui/commands.h"
#include "shell/ui/prompts.h"
#include "support/docwindows.h"
#include "support/modal.h"
#include "support/office.h"
#include "support/testhome.h"

#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QTableView>
#include <QtTest>
#include <tuple>

using namespace mx;

namespace {

// Builds a QString from UTF-8, so the Chinese names and menu texts in the literals keep their
// characters.
QString S(const char *s) {
    return QString::fromUtf8(s);
}

// A customer trading in USD and two marked samples of one manufacturer, made by their editors.
void seed(Tfrdm &dm) {
    // The currency is inserted before the customer whose hbzl field names it.
    dm.ADOCon.exec(S("insert into hbzl (intno, name, hbhl) values ('1', 'USD', 6.5)"));
    test::addCustomer(dm, S("ACME"), {{S("persondeal"), S("Tom")}, {S("hbzl"), S("USD")}, {S("sprate"), 6.5}});
    // The maker is passed to both addSample calls, so both samples share one manufacturer.
    const test::Made maker = test::addManufacturer(dm, S("F"));
    QStringList keys;
    // the carton's sides give its volume (0.1 and 0.2), as the editor computes it
    for (const auto &[gsbh, sphh, spmc, sl_s, dj, dj_j, h] :
         {std::tuple{"G1", "H1", "茶杯", "10", "5", "3", "50"}, std::tuple{"G2", "H2", "茶壶", "20", "20", "12", "100"}}) {
        // A fresh form for each tuple, so no field of the first sample carries into the second.
        // Both samples are counted in PCS on a 50 by 40 carton base.
        SampleForm f;
        f.gsbh = S(gsbh);
        f.sphh = S(sphh);
        f.spmc = S(spmc);
        f.sl_s = S(sl_s);
        f.dj = S(dj);
        f.dj_j = S(dj_j);
        f.spds = S("PCS");
        f.l = S("50");
        f.w = S("40");
        f.h = S(h);
        keys << test::addSample(dm, maker, f);
    }
    // Marking both keys makes them the selected samples that the picker's import items take.
    markSamples(dm.ADOCon, keys);
}

using test::prepareList;

// Finds the visible ExportEditor among opener's children, which is where the list window's
// new-document button puts it.
ExportEditor *editorOf(QWidget *opener) {
    return test::visibleChildOf<ExportEditor>(opener);
}

using test::closeLater;

} // namespace

class BatchExport : public QObject {
    Q_OBJECT
    test::RecordingPrompts m_prompts;

private slots:
    // A new RecordingPrompts is installed for each test, so prompts from an earlier test are not
    // kept and no dialog waits for input.
    void init() {
        session().reset();
        session().OperatorNo = kAdministratorNo;
        m_prompts = test::RecordingPrompts();
        Prompts::install(&m_prompts);
    }
    void cleanup() {
        // The recorder is removed before the session reset, so nothing reaches m_prompts once the
        // test has ended.
        Prompts::install(nullptr);
        session().reset();
    }

    // For each export kind, a new document is opened from its list and its single line is
    // double-clicked to open the picker. Running the import item should then leave the two samples
    // followed by an empty current line.
    void marksGoIntoTheOpenDocument() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        seed(dm);
        registerCatalogueCommands();
        // The picker is created as a child of the opening editor, which the findChild call below
        // relies on. The editor's callerCode is passed on so the picker knows which document it
        // serves.
        CommandTable::instance().set(S("TFrkcsp"), [](QWidget *opener, const OpenRequest &r) {
            (new TFrkcsp(*frdm(), opener, r.callerCode))->show();
        });
        QWidget main;
        const struct {
            ExportKind kind;
            const char *item;
        } cases[] = {{ExportKind::Quotation, "将选中样品导入报价单"},
                     {ExportKind::Order, "将选中样品导入订货单"},
                     {ExportKind::Shipping, "将选中样品导入出口单证"}};
        for (const auto &cs : cases) {
            prepareList(dm, cs.kind);
            ExportListWindow *l = createExportList(dm, cs.kind, &main);
            l->show();
            // This button opens a new document, whose editor starts with one line.
            l->ToolButton5->trigger();
            ExportEditor *e = editorOf(l);
            QVERIFY(e);
            QCOMPARE(e->lines()->recordCount(), 1);
            e->gridDblClick();
            QPointer<TFrkcsp> picker = e->findChild<TFrkcsp *>();
            QVERIFY(picker);
            // The command name is "kcsp:" followed by the menu text, run with the picker as the
            // opener. The QPointer turns null once the picker is deleted, and QTRY_VERIFY waits
            // for that.
            QVERIFY(CommandTable::instance().run(S("kcsp:") + S(cs.item), picker));
            QTRY_VERIFY(!picker);
            // Three lines: the two imported samples and the empty line.
            QCOMPARE(e->lines()->recordCount(), 3);
            const QString table = exportKind(cs.kind).lineTable;
            QSqlQuery q =
                dm.ADOCon.exec(S("select gsbh, ss, dj from %1 where mainintno=:p1 order by intno").arg(table),
                               {{"p1", e->docNo()}});
            QStringList rows;
            while (q.next())
                rows << q.value(0).toString() + S("|") + q.value(1).toString() + S("|") +
                            q.value(2).toString();
            // Each imported line holds one carton (ss 1) and the sample's dj of 5 or 20. The empty
            // line has 0 for both.
            QCOMPARE(rows, (QStringList{S("G1|1|5"), S("G2|1|20"), S("|0|0")}));
            QCOMPARE(e->lines()->recNo(), 2); // the empty line last, current
            // The editor is quit before its list window is closed, so each kind starts again with
            // a new list and editor.
            e->quitAction->trigger();
            closeLater();
            l->close();
            closeLater();
        }
    }
    // a second double click in an export editor shows the catalogue already open, which then writes
    // the chosen sample into that editor's line
    void oneCatalogueForTheExportEditors() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        seed(dm);
        registerCatalogueCommands();
        QWidget main;
        prepareList(dm, ExportKind::Quotation);
        ExportListWindow *l = createExportList(dm, ExportKind::Quotation, &main);
        l->show();
        l->ToolButton5->trigger();
        ExportEditor *e = editorOf(l);
        QVERIFY(e);
        QVERIFY(QTest::qWaitForWindowExposed(e));
        // Counts the visible pickers among the top-level windows.
        auto catalogues = [] {
            int n = 0;
            for (QWidget *w : QApplication::topLevelWidgets())
                if (qobject_cast<TFrkcsp *>(w) && w->isVisible())
                    ++n;
            return n;
        };
        auto dblClickLine = [e] {
            // The first column that is not hidden is used, because a hidden column has no
            // rectangle to click in.
            int col = 0;
            while (e->DBGrid1->isColumnHidden(col))
                ++col;
            const QModelIndex cell = e->DBGrid1->model()->index(0, col);
            // a double click is a press and a release, then the second press
            QTest::mouseClick(e->DBGrid1->viewport(), Qt::LeftButton, {},
                              e->DBGrid1->visualRect(cell).center());
            QTest::mouseDClick(e->DBGrid1->viewport(), Qt::LeftButton, {},
                               e->DBGrid1->visualRect(cell).center());
        };
        dblClickLine();
        // Waits until the first double click has shown one picker.
        QTRY_COMPARE(catalogues(), 1);
        // A second double click must not open another picker, so the count stays 1.
        dblClickLine();
        QCoreApplication::processEvents();
        QCOMPARE(catalogues(), 1);
        // The picker found by name must be serving a quotation and have its sample list open.
        auto *k = qobject_cast<TFrkcsp *>(WindowRegistry::instance().find(S("TFrkcsp")));
        QVERIFY(k);
        QCOMPARE(k->callerCode(), int(CallerCodes::Quotation));
        QVERIFY(k->list()->isActive());
        // locate moves the list to G2, so the picker's double click takes that sample.
        QVERIFY(k->list()->locate(S("gsbh"), S("G2")));
        k->DBGrid1DblClick();
        // After writing the sample, the picker closes, and the editor's current line holds G2.
        QTRY_COMPARE(catalogues(), 0);
        QCOMPARE(e->lines()->value(S("gsbh")).toString(), S("G2"));
        e->quitAction->trigger();
        closeLater();
        l->close();
        closeLater();
    }
};

QTEST_MAIN(BatchExport)
#include "test_batch_export.moc"
