// The line grids of the document editors with ordinary codes and names: the code and name columns
// show their text whole, and the grid's columns fill its width rather than leaving half of it empty.
#include "accounts/ui/getdetail.h"
#include "accounts/ui/getlist.h"
#include "data/dataset.h"
#include "data/datasetmodel.h"
#include "data/dm.h"
#include "domestic/billkinds.h"
#include "domestic/ui/outdetail.h"
#include "domestic/ui/outlist.h"
#include "export/exportdocs.h"
#include "export/ui/exportdetail.h"
#include "export/ui/exportlist.h"
#include "support/docwindows.h"
#include "support/editorgone.h"
#include "support/modal.h"
#include "support/testhome.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QScreen>
#include <QTableView>
#include <QtTest>

using namespace mx;

namespace {

// Reads a literal as UTF-8, so the Chinese sample names reach the database and the comparisons as
// written.
QString S(const char *s) { return QString::fromUtf8(s); }

// The header number that addDocument writes and the tests later pass to openFromList, so the two
// always agree.
const QString kDoc = QStringLiteral("0000000001");

// One posted document with one line of the given text columns.
void addDocument(Connection &c, const QString &headerTable, const QString &lineTable, const QVariantMap &line) {
    // The header row: number kDoc, a fixed bill date and posted set to true.
    c.exec(S("insert into %1 (intno, billdate, pass) values (:n, :d, :t)").arg(headerTable),
           {{S("n"), kDoc}, {S("d"), c.toDb(QDate(2026, 3, 2))}, {S("t"), true}});
    // cols and holders stay parallel: every column has a placeholder at the same position,
    // starting with the line's own key, its link to the header and its posted flag.
    QStringList cols{S("intno"), S("mainintno"), S("pass")}, holders{S(":k"), S(":n"), S(":t")};
    QVariantMap p{{S("k"), S("0000000011")}, {S("n"), kDoc}, {S("t"), true}};
    int i = 0;
    // Each caller field adds one column and a numbered placeholder. For example, {gsbh, sphh}
    // gives the columns intno, mainintno, pass, gsbh, sphh with the values :k, :n, :t, :v0, :v1.
    // QVariantMap walks its keys in sorted order, and each name stays paired with its value.
    for (auto it = line.begin(); it != line.end(); ++it, ++i) {
        cols << it.key();
        holders << S(":v%1").arg(i);
        p.insert(S("v%1").arg(i), it.value());
    }
    // Table and column names can't be bound, so they are spliced in with arg; only the values go
    // in as bound parameters.
    c.exec(S("insert into %1 (%2) values (%3)").arg(lineTable, cols.join(u','), holders.join(u',')), p);
}

// The columns of `fields` show their cell and title whole, and no room is left empty at the right.
void checkColumns(QTableView *grid, const QStringList &fields) {
    // Widths are read only after the window is exposed and pending events have run, so the layout
    // has already given the grid its final width.
    QVERIFY(QTest::qWaitForWindowExposed(grid->window()));
    QApplication::processEvents();
    // what the operator sees, when asked for
    if (const QByteArray dir = qgetenv("MX_SCREENSHOT_DIR"); !dir.isEmpty())
        grid->window()->grab().save(QString::fromLocal8Bit(dir) + u'/' + grid->window()->objectName() + S(".png"));
    // The cast is needed for columnOf, which finds a column by field name. The check fails if the
    // grid shows some other model.
    auto *model = qobject_cast<DatasetModel *>(grid->model());
    QVERIFY(model);
    // Row 0 must exist, because its text is quoted in the failure message.
    QVERIFY(model->rowCount() > 0);
    QHeaderView *h = grid->horizontalHeader();
    // what a cell needs to show its text whole, as the view measures it
    const QAbstractItemView *view = grid;
    for (const QString &f : fields) {
        const int col = model->columnOf(f);
        QVERIFY2(col >= 0, qPrintable(f));
        const QString text = model->index(0, col).data().toString();
        // sizeHintForColumn measures the cells' content. A narrower column elides the text, as in
        // "00000000…".
        QVERIFY2(grid->columnWidth(col) >= view->sizeHintForColumn(col),
                 qPrintable(S("%1 \"%2\": %3 wide, needs %4")
                                .arg(f, text)
                                .arg(grid->columnWidth(col))
                                .arg(view->sizeHintForColumn(col))));
        // The header's section hint covers the column title, which can be wider than the cell.
        QVERIFY2(grid->columnWidth(col) >= h->sectionSizeHint(col), qPrintable(f));
    }
    // The header length is the sum of the column widths. If it is shorter than the viewport, the
    // grid leaves empty room at its right.
    QVERIFY2(h->length() >= grid->viewport()->width(),
             qPrintable(S("columns %1 wide in a grid %2 wide").arg(h->length()).arg(grid->viewport()->width())));
}

// The same on a wide screen, the window stretched wider than its columns were.
void checkColumnsWide(QTableView *grid, const QStringList &fields) {
    checkColumns(grid, fields);
    // At 2600 pixels the window is wider than its columns were laid out for. The second check
    // catches columns that don't grow into the new width.
    grid->window()->resize(2600, grid->window()->height());
    QApplication::processEvents();
    checkColumns(grid, fields);
}

} // namespace

class DeskColumns : public QObject {
    Q_OBJECT
    test::RecordingPrompts m_prompts;

private slots:
    // Runs before each test slot; cleanup runs after it, so every slot starts and ends a window
    // test with m_prompts.
    void init() { test::beginWindowTest(m_prompts); }
    void cleanup() {
        test::closeLater();
        test::endWindowTest();
    }

    void exportEditorsShowCodesAndNamesWhole() {
        // Each kind gets its own TestHome, so every kind starts from a fresh database and kDoc is
        // inserted only once per database.
        for (ExportKind k : {ExportKind::Quotation, ExportKind::Order, ExportKind::Shipping}) {
            test::TestHome home;
            Tfrdm &dm = home.dm();
            const ExportKindInfo &info = exportKind(k);
            // The long Chinese and English names make a column too narrow for them easy to see.
            addDocument(dm.ADOCon, info.headerTable, info.lineTable,
                        {{S("gsbh"), S("MG-2026-0415")},
                         {S("sphh"), S("MG-2026-0415-BL")},
                         {S("spmc"), S("陶瓷咖啡杯带盖350毫升")},
                         {S("spmc1"), S("CERAMIC COFFEE MUG WITH LID 350ML")}});
            // The list's parent lives on the stack, so it is destroyed at the end of each pass of
            // the loop.
            QWidget main;
            test::prepareList(dm, k);
            ExportListWindow *list = createExportList(dm, k, &main);
            list->show();
            QApplication::processEvents();
            auto *e = test::openFromList<ExportEditor>(list, list->dataset(), kDoc);
            QVERIFY(e);
            checkColumnsWide(e->DBGrid1, {S("gsbh"), S("sphh"), S("spmc"), S("spmc1")});
            e->close();
            list->close();
            // Closed windows are disposed of before the next kind's TestHome is built.
            test::closeLater();
        }
    }

    void domesticEditorsShowCodesAndNamesWhole() {
        for (DocKind k : {DocKind::Sales, DocKind::Purchase, DocKind::PurchaseReturn}) {
            test::TestHome home;
            Tfrdm &dm = home.dm();
            addDocument(dm.ADOCon, docKind(k).headerTable, docKind(k).lineTable,
                        {{S("sphh"), S("MG-2026-0415-BL")}, {S("spmc"), S("陶瓷咖啡杯带盖350毫升蓝色")}});
            QWidget main;
            test::prepareList(dm, k);
            DomesticListWindow *list = createDomesticList(dm, k, &main);
            list->show();
            QApplication::processEvents();
            auto *e = test::openFromList<DomesticEditor>(list, list->dataset(), kDoc);
            QVERIFY(e);
            checkColumnsWide(e->DBGrid1, {S("sphh"), S("spmc")});
            e->close();
            list->close();
            test::closeLater();
        }
    }

    // the account column of a transfer shows the account's code whole, not "00000000…"
    void transferShowsTheAccountWhole() {
        for (DocKind k : {DocKind::Transfer, DocKind::Receipt}) {
            test::TestHome home;
            Tfrdm &dm = home.dm();
            // Here sphh holds a twelve-digit account code and spmc a bank name; the check is that
            // the code isn't cut short.
            addDocument(dm.ADOCon, docKind(k).headerTable, docKind(k).lineTable,
                        {{S("sphh"), S("000000000201")}, {S("spmc"), S("中国银行宁波分行营业部")}});
            QWidget main;
            test::prepareList(dm, k);
            MoneyListWindow *list = createMoneyList(dm, k, &main);
            list->show();
            QApplication::processEvents();
            auto *e = test::openFromList<MoneyEditor>(list, list->dataset(), kDoc);
            QVERIFY(e);
            checkColumnsWide(e->DBGrid1, {S("sphh"), S("spmc")});
            e->close();
            list->close();
            test::closeLater();
        }
    }
};

QTEST_MAIN(DeskColumns)
#include "test_desk_columns.moc"
