// The order sheets print the marks they show: through the sheet's 打印订单 button, read back from
// the PDF, twice with different marks around a 订货单 print, and as an operator who may only look.
#include "data/dm.h"
#include "export/exportprint.h"
#include "export/ui/exportdetail.h"
#include "export/ui/exportprintui.h"
#include "export/ui/exportrows.h"
#include "export/ui/ordersheet.h"
#include "report/reportfiles.h"
#include "shell/dateformat.h"
#include "shell/session.h"
#include "support/modal.h"
#include "support/office.h"
#include "support/testhome.h"
#include "pdftext.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QtTest>

using namespace mx;

namespace {

// S reads a literal as UTF-8, so the Chinese captions and the SQL text in these tests keep their
// non-ASCII characters.
QString S(const char *s) { return QString::fromUtf8(s); }

// The office's customer, manufacturer and sample as their editors save them, and one order by hand.
void seed(Tfrdm &dm) {
    Connection &c = dm.ADOCon;
    test::addCustomer(dm, S("ACME"), {{"tel", S("T1")}, {"fax", S("F1")}});
    const test::Made maker = test::addManufacturer(dm, S("MINGHUA"), {{"tel", S("PT")}});
    SampleForm f;
    f.gsbh = S("A-1");
    f.sphh = S("H1");
    f.spmc = S("CUP");
    const QString sample = test::addSample(dm, maker, f);
    // One order header, 0000000001, for customer ACME; the single :d parameter fills both billdate
    // and outdate with 2026-01-05.
    c.exec(S("insert into planlist (intno, billdate, outdate, customerid, customerintno, customername, hbzl, hbhl, "
             "amount) values ('0000000001', :d, :d, '000001', '000001', 'ACME', 'USD', 6.5, 240)"),
           {{S("d"), c.toDb(QDate(2026, 1, 5))}});
    // The order's only line, 0000000011, refers to the seeded sample by the key addSample returned
    // and to the manufacturer by maker.code; 10 cartons of 12 give 120 pieces, and at price 2 that
    // is the stored amount 240.
    c.exec(S("insert into plandetail (intno, mainintno, spintno, gsbh, sphh, spmc, ss, sl_s, sl, dj, dj_j, pvid, "
             "amount) values ('0000000011', '0000000001', :s, 'A-1', 'H1', 'CUP', 10, 12, 120, 2, 1.5, :pv, 240)"),
           {{S("s"), sample}, {S("pv"), maker.code}});
}

} // namespace

// Qt Test runs init before each private slot and cleanup after it, so each test gets a fresh home,
// a freshly seeded database, new prompts and its own preview hook.
class SheetMarksPrint : public QObject {
    Q_OBJECT
    test::RecordingPrompts m_prompts;
    std::unique_ptr<test::TestHome> m_home;
    QWidget *m_main = nullptr;
    QString m_printed; // the last print's text, as a reader of the PDF sees it
    // Counts the previews, so each print writes its own print1.pdf, print2.pdf and so on; the
    // screenshot copy reuses the same number.
    int m_pdfs = 0;

    // The operator is set on the session before the editor is created, so the rights the editor
    // checks (mayModify, mayAmounts) are this operator's; processEvents lets the shown window
    // settle before the test clicks in it.
    ExportEditor *openOrder(const QString &operatorNo) {
        session().OperatorNo = operatorNo;
        ExportEditor *e = createExportEditor(m_home->dm(), ExportKind::Order, m_main, true,
                                             openListedDocument(exportKind(ExportKind::Order).billType, S("0000000001")));
        e->show();
        QApplication::processEvents();
        return e;
    }
    Connection &c() { return m_home->dm().ADOCon; }

    // The customer's sheet with these marks typed, printed by its button, then left by 返回.
    void printSheet(ExportEditor *e, const QString &front, const QString &side, const QString &inner) {
        OrderSheet *sheet = nullptr;
        // The hook hands over the sheet that the action creates; without it the test could not
        // reach the sheet's mark boxes or buttons.
        onOrderSheetOpen = [&](OrderSheet *s) { sheet = s; };
        e->customerOrderAction->trigger();
        QVERIFY(sheet);
        // Memo2, Memo3 and Memo4 take the front, side and inner mark; each is cleared first so the
        // typed text replaces whatever the sheet loaded, and focused so keyClicks types into it.
        for (auto [box, text] : {std::pair{sheet->Memo2, front}, {sheet->Memo3, side}, {sheet->Memo4, inner}}) {
            box->clear();
            box->setFocus();
            QTest::keyClicks(box, text);
        }
        // Clearing first means the non-empty check after the click proves that this click reached
        // the preview hook.
        m_printed.clear();
        QVERIFY(sheet->PrintButton->isEnabled());
        QTest::mouseClick(sheet->PrintButton, Qt::LeftButton);
        QVERIFY(!m_printed.isEmpty());
        // Button3 is the sheet's 返回; processEvents lets the sheet finish closing before the next
        // step.
        QTest::mouseClick(sheet->Button3, Qt::LeftButton);
        QApplication::processEvents();
    }

private slots:
    void init() {
        session().reset();
        m_prompts = test::RecordingPrompts();
        Prompts::install(&m_prompts);
        // The date format and prompts are set before the home is built and seeded.
        setShortDateFormat(S("yyyy-mm-dd"));
        m_home = std::make_unique<test::TestHome>();
        seed(m_home->dm());
        installFactoryLayouts(QString::fromUtf8(MX_LAYOUTS));
        m_main = new QWidget;
        // Replaces the on-screen preview: each report is rendered to a new PDF in the home folder
        // and its text is read back; when pdftotext is missing, the placeholder text still counts
        // as a print.
        ExportPrintHooks::preview = [this](QWidget *, report::Report &r) {
            bool missing = false;
            m_printed = test::printedPdfText(r, m_home->folder() + QStringLiteral("/print%1.pdf").arg(++m_pdfs),
                                             &missing);
            if (missing)
                m_printed = S("<no pdftotext>");
            if (const QString dir = qEnvironmentVariable("MX_SCREENSHOT_DIR"); !dir.isEmpty())
                QFile::copy(m_home->folder() + QStringLiteral("/print%1.pdf").arg(m_pdfs),
                            dir + QStringLiteral("/sheet_print%1.pdf").arg(m_pdfs));
        };
    }
    // The main window goes first, and processEvents lets the deletions it triggers run before the
    // home and its database are released; the hooks are cleared so no later test calls into this
    // object.
    void cleanup() {
        delete m_main;
        m_main = nullptr;
        QApplication::processEvents();
        m_home.reset();
        Prompts::install(nullptr);
        ExportPrintHooks::preview = nullptr;
        onOrderSheetOpen = nullptr;
        session().reset();
    }

    void sheetPrintsTheMarksItShows() {
        if (QStandardPaths::findExecutable(S("pdftotext")).isEmpty())
            QSKIP("pdftotext is not installed");
        ExportEditor *e = openOrder(kAdministratorNo);
        printSheet(e, S("XFRONT"), S("XSIDE"), S("XINNER"));
        for (const char *mark : {"XFRONT", "XSIDE", "XINNER"})
            QVERIFY2(m_printed.contains(S(mark)), qPrintable(m_printed));
        // 订货单 binds the options of its own print
        m_printed.clear();
        e->orderSheetAction->trigger();
        QVERIFY(!m_printed.isEmpty());
        // a second sheet with other marks prints them, not the first sheet's
        printSheet(e, S("YFRONT"), S("YSIDE"), S("YINNER"));
        for (const char *mark : {"YFRONT", "YSIDE", "YINNER"})
            QVERIFY2(m_printed.contains(S(mark)), qPrintable(m_printed));
        // The second print must not carry anything from the first sheet.
        QVERIFY2(!m_printed.contains(S("XFRONT")), qPrintable(m_printed));
        // An administrator's print stores the front mark in config, and the last sheet printed
        // wins.
        QCOMPARE(c().scalar(S("select rmark from config")).toString(), S("YFRONT"));
        e->close();
    }

    // an operator who may not change the order prints what the sheet shows and stores nothing
    void viewOnlyOperatorPrintsWithoutStoring() {
        if (QStandardPaths::findExecutable(S("pdftotext")).isEmpty())
            QSKIP("pdftotext is not installed");
        // Stored marks are preset so that the test can tell whether the print used them instead of
        // the typed ones.
        c().exec(S("update config set rmark='STOREDFRONT', lmark='STOREDSIDE', nmark='STOREDINNER'"));
        // Operator 007 gets every flag on the editor's rights table except w, which is enough to
        // make mayModify false.
        mx::test::adminExec(c(), S("insert into oprhto (opno, tablename, ctablename, r, a, w, d, h, z) values "
                   "('007', :t, :t, :y, :y, :n, :y, :y, :y)"),
                 {{"t", exportWindow(ExportKind::Order).editorRights}, {"y", true}, {"n", false}});
        ExportEditor *e = openOrder(S("007"));
        QVERIFY(!e->mayModify());
        printSheet(e, S("ZFRONT"), S("ZSIDE"), S("ZINNER"));
        for (const char *mark : {"ZFRONT", "ZSIDE", "ZINNER"})
            QVERIFY2(m_printed.contains(S(mark)), qPrintable(m_printed));
        QVERIFY2(!m_printed.contains(S("STORED")), qPrintable(m_printed));
        // Neither the options in config nor the order line receive the typed marks.
        QCOMPARE(c().scalar(S("select rmark from config")).toString(), S("STOREDFRONT"));
        QVERIFY(c().scalar(S("select rmark from plandetail where intno='0000000011'")).toString().isEmpty());
        e->close();
    }

    // the order's lines to Excel: the prices the grid hides from the operator are not written
    void excelLeavesOutThePricesTheGridHides() {
        if (QStandardPaths::findExecutable(S("unzip")).isEmpty())
            QSKIP("unzip is not installed");
        // Each row names the table whose r flag is refused, and the captions that must be missing
        // from the workbook or present in it.
        struct Row {
            const char *table; // the view right refused
            QStringList absent, present;
        } rows[] = {
            {"customer", {S("销售价"), S("金额")}, {S("厂价"), S("箱数")}},
            {"provider", {S("厂价")}, {S("销售价"), S("金额"), S("箱数")}},
        };
        int n = 0;
        for (const Row &r : rows) {
            // The table is emptied first, so that only this row's refusal applies in each pass.
            mx::test::adminExec(c(), S("delete from oprhto"));
            mx::test::adminExec(c(), S("insert into oprhto (opno, tablename, ctablename, r, a, w, d, h, z) values "
                       "('007', :t, :t, :f, :y, :y, :y, :y, :y)"),
                     {{"t", S(r.table)}, {"y", true}, {"f", false}});
            ExportEditor *e = openOrder(S("007"));
            QVERIFY(e->mayAmounts());
            // Numbered names keep the second pass from finding the first pass's workbook.
            const QString chosen = m_home->folder() + QStringLiteral("/lines%1.xlsx").arg(++n);
            // The hook answers the file dialog with the chosen path.
            ExportPrintHooks::askExcelFile = [chosen](QWidget *) { return chosen; };
            QAction *item = nullptr;
            // The menu item is found by its caption; if two share it, the last one wins.
            for (QAction *a : e->makePopup()->actions())
                if (a->text() == S("导出资料到EXCEL"))
                    item = a;
            QVERIFY(item);
            item->trigger();
            QVERIFY(QFile::exists(chosen));
            QProcess unzip;
            // unzip -p prints the workbook's shared strings to stdout; the captions are checked
            // there as text.
            unzip.start(S("unzip"), {S("-p"), chosen, S("xl/sharedStrings.xml")});
            unzip.waitForFinished();
            const QString strings = QString::fromUtf8(unzip.readAllStandardOutput());
            for (const QString &caption : r.absent)
                QVERIFY2(!strings.contains(caption), qPrintable(r.table + QLatin1Char(' ') + caption));
            for (const QString &caption : r.present)
                QVERIFY2(strings.contains(caption), qPrintable(r.table + QLatin1Char(' ') + caption));
            ExportPrintHooks::askExcelFile = nullptr;
            e->close();
        }
    }
};

// QTEST_MAIN builds the QApplication and runs the slots; the moc include supplies the meta-object
// code for a Q_OBJECT class declared in a .cpp file.
QTEST_MAIN(SheetMarksPrint)
#include "test_sheet_marks.moc"
