// The print commands of the export editors: 打印, 订货单, the order layouts' design and restore,
// the Excel export and the two order sheets.
#include "admin/ui/reportlst.h"
#include "catalogue/marks.h"
#include "catalogue/ui/mark.h"
#include "catalogue/ui/register.h"
#include "data/dataset.h"
#include "data/dm.h"
#include "data/schema.h"
#include "export/exportprint.h"
#include "export/ui/exportdetail.h"
#include "export/ui/exportprintui.h"
#include "export/ui/exportrows.h"
#include "export/ui/ordersheet.h"
#include "report/engine.h"
#include "report/reportfiles.h"
#include "shell/dateformat.h"
#include "shell/session.h"
#include "shell/ui/pickdate.h"
#include "support/modal.h"
#include "support/office.h"
#include "support/otherpc.h"
#include "support/recorders.h"
#include "support/testhome.h"

#include <QAction>
#include <QCalendarWidget>
#include <QPushButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QProcess>
#include <QSqlQuery>
#include <QToolBar>
#include <QWindow>
#include <QtTest>

using namespace mx;

namespace {

// Builds a QString from UTF-8 bytes so the Chinese captions and file names compare as text.
QString S(const char *s) { return QString::fromUtf8(s); }

// Gives an empty array when the file cannot be opened, so a missing file compares as empty.
QByteArray readFile(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
// Creates the parent folders first; a failed open stops only this helper through QVERIFY, with the
// failure recorded for the running test.
void writeFile(const QString &path, const QByteArray &bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Records messages with whether the Excel file named in the test existed when each was shown.
struct Prompts2 : test::RecordingPrompts {
    // The full path of the workbook to watch; while it is empty every message records false.
    QString watched;
    // One entry per message, in the order the messages were shown.
    QList<bool> existed;
    // The file is checked before the message is passed on, so each entry tells what was on disk at
    // the moment the message appeared.
    void message(QWidget *w, Kind k, const QString &t, const QString &text) override {
        existed << (!watched.isEmpty() && QFile::exists(watched));
        RecordingPrompts::message(w, k, t, text);
    }
};

// The office's customer, manufacturer and sample as their editors save them (the sample's key is
// 0000000001 in a new office), and one document of each kind by hand.
void seed(Tfrdm &dm) {
    // seed writes through the data module's own connection, the one the editors read.
    Connection &c = dm.ADOCon;
    test::addCustomer(dm, S("ACME"), {{"tel", S("T1")}, {"fax", S("F1")}});
    // The manufacturer's code becomes the lines' pvid below; its movetel PM is what the factory
    // sheet later shows in Edpvfax.
    const test::Made maker = test::addManufacturer(dm, S("明华厂"), {{"tel", S("PT")}, {"movetel", S("PM")}});
    SampleForm f;
    f.gsbh = S("A-1");
    f.sphh = S("H1");
    f.spmc = S("茶杯");
    f.spbzxh = S("纸箱");
    // l, w and h of 60, 40 and 35.25 appear on the factory sheet as 60.0×40.0×35.3, one decimal
    // each, and spmz 12.5 appears as 毛:12.50.
    f.l = S("60");
    f.w = S("40");
    f.h = S("35.25");
    f.spnh = S("6");
    f.spds = S("DOZ");
    f.spmz = S("12.5");
    f.spzz = S("11");
    const QString sample = test::addSample(dm, maker, f);
    // The same number 0000000001 goes into all three header tables, so open() finds a document of
    // every kind; billdate and outdate are both 2026-01-05.
    for (const char *t : {"bjlist", "planlist", "outwlist"})
        c.exec(S("insert into %1 (intno, billdate, outdate, customerid, customerintno, customername, hbzl, hbhl, "
                 "amount) values ('0000000001', :d, :d, '000001', '000001', 'ACME', 'USD', 6.5, 240)")
                   .arg(QString::fromLatin1(t)),
               {{S("d"), c.toDb(QDate(2026, 1, 5))}});
    for (const char *t : {"bjdetail", "plandetail", "outwdetail"})
        c.exec(S("insert into %1 (intno, mainintno, spintno, gsbh, sphh, spmc, ss, sl_s, sl, dj, dj_j, spds, pvid, "
                 "amount) values ('0000000011', '0000000001', :s, 'A-1', 'H1', '茶杯', 10, 12, 1440, 3, 2, "
                 "'DOZ', :pv, 4320)")
                   .arg(QString::fromLatin1(t)),
               {{S("s"), sample}, {S("pv"), maker.code}});
}

} // namespace

// Each private slot is one QtTest case; init builds a fresh office, seeds it and installs the
// factory layouts before every case, and cleanup closes leftover choosers and clears every hook
// after it.
class ExportPrintWindows : public QObject {
    Q_OBJECT
    Prompts2 m_prompts;
    // Owns the test office; reset in cleanup only after the widgets are gone.
    std::unique_ptr<test::TestHome> m_home;
    // Parent widget for the editors; deleted in cleanup.
    QWidget *m_main = nullptr;

    // Sets the operator before the editor is made, so the rights the editor reads are that
    // operator's; it opens document 0000000001 of the given kind and processes events so the
    // window is fully shown.
    ExportEditor *open(ExportKind kind, const QString &operatorNo = kAdministratorNo) {
        session().OperatorNo = operatorNo;
        ExportEditor *e = createExportEditor(m_home->dm(), kind, m_main, true,
                                             openListedDocument(exportKind(kind).billType, S("0000000001")));
        e->show();
        QApplication::processEvents();
        return e;
    }
    Connection &c() { return m_home->dm().ADOCon; }
    // Used before real key presses so the sheet's focus changes are delivered; a failed wait stops
    // only this helper, with the failure recorded.
    void activateSheet(QWidget *w) {
        w->activateWindow();
        QApplication::setActiveWindow(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
    }
    // Builds the editor's popup menu afresh and finds an item by its caption; returns nullptr when
    // no item has it.
    QAction *menuItem(ExportEditor *e, const QString &caption) {
        QMenu *m = e->makePopup();
        for (QAction *a : m->actions())
            if (a->text() == caption)
                return a;
        return nullptr;
    }

private slots:
    // Prompts are installed before the office is made so anything shown while seeding is recorded;
    // the yyyy-mm-dd short format is the one the date texts compared below are written in.
    void init() {
        session().reset();
        m_prompts = Prompts2();
        Prompts::install(&m_prompts);
        setShortDateFormat(S("yyyy-mm-dd"));
        m_home = std::make_unique<test::TestHome>();
        seed(m_home->dm());
        // The factory layouts are installed so restoreFactoryLayout and the print commands find
        // their files.
        installFactoryLayouts(QString::fromUtf8(MX_LAYOUTS));
        m_main = new QWidget;
    }
    void cleanup() {
        // The print chooser can be a top-level window of its own; any still visible is closed
        // before the office it reads goes away.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w != m_main && w->parentWidget() == nullptr && w->isVisible() && w->inherits("mx::TFrreportlst"))
                w->close();
        // m_main is deleted before m_home.reset(), so the widgets it parents go while the database
        // they use still exists.
        delete m_main;
        m_main = nullptr;
        QApplication::processEvents();
        m_home.reset();
        Prompts::install(nullptr);
        // The hooks hold lambdas that capture a test's locals by reference; clearing them keeps a
        // later call from reaching variables that no longer exist.
        ExportPrintHooks::preview = nullptr;
        ExportPrintHooks::design = nullptr;
        ExportPrintHooks::askExcelFile = nullptr;
        OrderSheet::askPicture = nullptr;
        OrderSheet::askMark = nullptr;
        OrderSheet::startProgram = nullptr;
        onOrderSheetOpen = nullptr;
        session().reset();
    }

    // Without its layout file the order sheet command shows only MissingLayout and reaches no
    // preview; once the factory copy is restored, one preview of that file follows, with the
    // order's lines bound as RMDBDataSet1 and AMOUNTWORDS filled.
    void orderPrintReportsAMissingLayoutAndPreviewsNothing() {
        ExportEditor *e = open(ExportKind::Order);
        QStringList previewed;
        ExportPrintHooks::preview = [&](QWidget *, report::Report &r) { previewed << r.fileName(); };
        QFile::remove(reportFilePath(kOrderLayout));
        m_prompts.messages.clear();
        // trigger runs the command at once, so the messages can be checked right after it.
        e->orderSheetAction->trigger();
        QCOMPARE(m_prompts.messages, QStringList{ExportPrintMsg::MissingLayout});
        QVERIFY(previewed.isEmpty());
        // with the factory copy in place the order's own lines and header are printed
        QCOMPARE(restoreFactoryLayout(kOrderLayout), RestoreResult::Restored);
        m_prompts.messages.clear();
        e->orderSheetAction->trigger();
        QCOMPARE(previewed.size(), 1);
        // Only the file name is compared, since the preview gets the report's full path.
        QCOMPARE(QFileInfo(previewed[0]).fileName(), kOrderLayout);
        auto *lines = dynamic_cast<report::DatasetSource *>(report::RMReport1().data().source(S("RMDBDataSet1")));
        QVERIFY(lines && lines->dataset() == m_home->dm().Aqplandetail);
        QVERIFY(!report::RMReport1().variable(S("AMOUNTWORDS")).toString().isEmpty());
        QVERIFY(m_prompts.messages.isEmpty());
    }

    // Operator 007 has no rights row here, so the design and restore items are disabled;
    // triggering a disabled QAction does nothing, hence no message, while calling
    // designOrderLayout and restoreOrderLayout directly gives NoRight each time without asking a
    // question.
    void designAndRestoreAreTheAdministrators() {
        ExportEditor *e = open(ExportKind::Order, S("007"));
        QStringList designed;
        ExportPrintHooks::design = [&](QWidget *, const QString &path) { designed << path; };
        m_prompts.messages.clear();
        // another operator finds the layout items disabled, and is refused behind them
        for (const char *item : {"设计订货单", "设计客户订单", "设计厂家定单", "订货单使用默认样式", "客户订单使用默认样式",
                                 "厂家定单使用默认样式"})
            QVERIFY2(!menuItem(e, S(item))->isEnabled(), item);
        menuItem(e, S("设计客户订单"))->trigger();
        QVERIFY(m_prompts.messages.isEmpty());
        designOrderLayout(e, kCustomerSheetLayout);
        restoreOrderLayout(e, kCustomerSheetLayout);
        QCOMPARE(m_prompts.messages, (QStringList{ExportPrintMsg::NoRight, ExportPrintMsg::NoRight}));
        QVERIFY(designed.isEmpty());
        QVERIFY(m_prompts.questions.isEmpty());
        e->close();
        QApplication::processEvents();
        e = open(ExportKind::Order);
        // a missing file is designed as a new layout under its name, with the customer as RMDBDataSet5
        QFile::remove(reportFilePath(kCustomerSheetLayout));
        menuItem(e, S("设计客户订单"))->trigger();
        // The design hook gets the writable path of the missing file; RMDBDataSet5 is bound again
        // by each design command, to the customer for the customer sheet and to the provider for
        // the factory sheet.
        QCOMPARE(designed, QStringList{writableReportFilePath(kCustomerSheetLayout)});
        auto *party = dynamic_cast<report::DatasetSource *>(reportDatasets().source(S("RMDBDataSet5")));
        QVERIFY(party && party->dataset() == m_home->dm().Aqcustomer);
        menuItem(e, S("设计厂家定单"))->trigger();
        party = dynamic_cast<report::DatasetSource *>(reportDatasets().source(S("RMDBDataSet5")));
        QVERIFY(party && party->dataset() == m_home->dm().AQprovider);
    }

    // The office's own layout is kept whenever no factory copy exists: AskRestore is still asked,
    // then NoFactory is shown.
    void restoreWhenTheFactoryFileIsMissingLeavesTheLayoutAlone() {
        ExportEditor *e = open(ExportKind::Order);
        writeFile(reportFilePath(kFactorySheetLayout), "mine");
        QFile::remove(factoryReportFilePath(kFactorySheetLayout));
        m_prompts.messages.clear();
        menuItem(e, S("厂家定单使用默认样式"))->trigger();
        QCOMPARE(m_prompts.questions, QStringList{ExportPrintMsg::AskRestore});
        QCOMPARE(m_prompts.messages, QStringList{ExportPrintMsg::NoFactory});
        QCOMPARE(readFile(reportFilePath(kFactorySheetLayout)), QByteArray("mine"));
        // Cancel stops silently
        writeFile(factoryReportFilePath(kFactorySheetLayout), "factory");
        // One false answer cancels the next restore silently; the trigger after it has no answer
        // queued and, like the first trigger, goes past the question, this time replacing the
        // file.
        m_prompts.answers = {false};
        m_prompts.messages.clear();
        menuItem(e, S("厂家定单使用默认样式"))->trigger();
        QVERIFY(m_prompts.messages.isEmpty());
        QCOMPARE(readFile(reportFilePath(kFactorySheetLayout)), QByteArray("mine"));
        menuItem(e, S("厂家定单使用默认样式"))->trigger();
        QCOMPARE(m_prompts.messages, QStringList{ExportPrintMsg::Restored});
        QCOMPARE(readFile(reportFilePath(kFactorySheetLayout)), QByteArray("factory"));
    }

    // The chosen name has no extension, so watching the name with .xlsx also checks that the
    // extension is added; existed being {true} means ExcelDone, the only message, came after the
    // workbook was on disk. Each kind is reached through its own menu caption.
    void excelExportIsReportedOnceTheFileIsWritten() {
        struct Case {
            ExportKind kind;
            const char *item;
        } cases[] = {{ExportKind::Quotation, "导出报价单到EXCEL"}, {ExportKind::Order, "导出资料到EXCEL"},
                     {ExportKind::Shipping, "导出到EXCEL"}};
        for (const Case &k : cases) {
            ExportEditor *e = open(k.kind);
            const QString chosen = m_home->folder() + S("/lines") + QString::number(int(k.kind));
            m_prompts.watched = chosen + S(".xlsx");
            m_prompts.messages.clear();
            m_prompts.existed.clear();
            ExportPrintHooks::askExcelFile = [&](QWidget *) { return chosen; };
            QAction *a = menuItem(e, S(k.item));
            QVERIFY2(a, k.item);
            a->trigger();
            // no reminder to close a workbook that is not there yet
            QCOMPARE(m_prompts.messages, (QStringList{ExportPrintMsg::ExcelDone}));
            QCOMPARE(m_prompts.existed, (QList<bool>{true}));
            // Cancel stops silently
            ExportPrintHooks::askExcelFile = [](QWidget *) { return QString(); };
            m_prompts.messages.clear();
            a->trigger();
            QVERIFY(m_prompts.messages.isEmpty());
            e->close();
            QApplication::processEvents();
        }
    }

    // The line's splbh 02 and gsbh A-1 give the picture path 02/A-1.jpg under the configured
    // picpath folder; printing copies it into the home's picture folder.
    void quotationPrintCopiesHostPicturesAndOpensTheChooser() {
        c().exec(S("update bjdetail set splbh = '02'"));
        // the picture in the office's own folder
        writeFile(folderInUse(c().scalar(S("select picpath from config")).toString()) + S("02/A-1.jpg"), "jpeg");
        ExportEditor *e = open(ExportKind::Quotation);
        m_prompts.messages.clear();
        e->printAction->trigger();
        QCOMPARE(readFile(m_home->folder() + S("/picture/02/A-1.jpg")), QByteArray("jpeg"));
        // The editor stays disabled while the chooser is open and is enabled again once it closes;
        // lines and header are bound as RMDBDataSet1 and RMDBDataSet2, and the chooser's
        // Aqreportlst list holds two layouts.
        QVERIFY(!e->isEnabled());
        auto *lines = dynamic_cast<report::DatasetSource *>(reportDatasets().source(S("RMDBDataSet1")));
        QVERIFY(lines && lines->dataset() == m_home->dm().AQbjdetail);
        auto *head = dynamic_cast<report::DatasetSource *>(reportDatasets().source(S("RMDBDataSet2")));
        QVERIFY(head && head->dataset() == m_home->dm().AQbjlist);
        auto *chooser = qobject_cast<TFrreportlst *>(WindowRegistry::instance().find(S("TFrreportlst")));
        QVERIFY(chooser);
        QCOMPARE(m_home->dm().Aqreportlst->recordCount(), 2);
        chooser->close();
        QApplication::processEvents();
        QVERIFY(e->isEnabled());
    }

    // The factory sheet shows the manufacturer's name, its movetel and the seeded sizes; its 120
    // and the printed 240 equal ss × sl_s (10 × 12) and that times dj_j (2), while the stored line
    // keeps 1440 and 4320.
    void factorySheetPrintsFactoryFiguresAndKeepsTheOrder() {
        ExportEditor *e = open(ExportKind::Order);
        QCOMPARE(restoreFactoryLayout(kFactorySheetLayout), RestoreResult::Restored);
        OrderSheet *sheet = nullptr;
        // The hook hands the test the sheet as it opens.
        onOrderSheetOpen = [&](OrderSheet *s) { sheet = s; };
        e->factoryOrderAction->trigger();
        QVERIFY(sheet);
        QCOMPARE(sheet->windowTitle(), S("厂家定货单-添加和编辑的图片必须是JPG格式"));
        QCOMPARE(sheet->Edit2->text(), S("明华厂"));
        QCOMPARE(sheet->Edpvfax->text(), S("PM"));
        QCOMPARE(sheet->Edit9->text(), S("60.0×40.0×35.3"));
        QCOMPARE(sheet->Edit12->text(), S("120"));
        QCOMPARE(sheet->Edit15->text(), S("毛:12.50"));
        const double slBefore = c().scalar(S("select sl from plandetail where intno = '0000000011'")).toDouble();
        const double amountBefore = c().scalar(S("select amount from plandetail where intno = '0000000011'")).toDouble();
        report::Report *printed = nullptr;
        ExportPrintHooks::preview = [&](QWidget *, report::Report &r) { printed = &r; };
        sheet->Memo2->setPlainText(S("FRONT"));
        // With MX_SHEET_SHOT set, the shown sheet is grabbed and saved as a picture at that path.
        if (const QString shot = qEnvironmentVariable("MX_SHEET_SHOT"); !shot.isEmpty()) {
            sheet->show();
            QApplication::processEvents();
            sheet->grab().save(shot);
        }
        sheet->Memo1->setPlainText(S("厂家备注"));
        sheet->printClick();
        QVERIFY(printed);
        // the print reads the factory figures; the stored line keeps the order's
        const report::DataSource *lines = printed->data().source(S("RMDBDataSet1"));
        QVERIFY(lines);
        QCOMPARE(lines->value(0, lines->fieldIndex(S("sl"))).toDouble(), 120.0);
        QCOMPARE(lines->value(0, lines->fieldIndex(S("amount"))).toDouble(), 240.0);
        QCOMPARE(c().scalar(S("select sl from plandetail where intno = '0000000011'")).toDouble(), slBefore);
        QCOMPARE(c().scalar(S("select amount from plandetail where intno = '0000000011'")).toDouble(), amountBefore);
        // Memo2 is written to the line's rmark and also to config's rmark; on the factory sheet
        // Memo1 goes to the line's remark, unlike the customer sheet, whose Memo1 goes to
        // planlist.remark1.
        QCOMPARE(c().scalar(S("select rmark from plandetail where intno = '0000000011'")).toString(), S("FRONT"));
        QCOMPARE(c().scalar(S("select remark from plandetail where intno = '0000000011'")).toString(), S("厂家备注"));
        QCOMPARE(c().scalar(S("select rmark from config")).toString(), S("FRONT"));
        sheet->close();
    }

    // the sheet stores marks, pictures and dates into the order and the options: without the
    // modify right of the order's lines it prints what is stored and writes nothing
    void sheetWithoutModifyRightWritesNothing() {
        // A rights row for 007 with every flag true except w, so the editor opens without the
        // modify right.
        c().exec(S("insert into oprhto (opno, tablename, ctablename, r, a, w, d, h, z) values "
                   "('007', :t, :t, :y, :y, :n, :y, :y, :y)"),
                 {{"t", exportWindow(ExportKind::Order).editorRights}, {"y", true}, {"n", false}});
        ExportEditor *e = open(ExportKind::Order, S("007"));
        QVERIFY(!e->mayModify());
        OrderSheet *sheet = nullptr;
        onOrderSheetOpen = [&](OrderSheet *s) { sheet = s; };
        e->customerOrderAction->trigger();
        QVERIFY(sheet);
        const QVariant before = c().scalar(S("select rmark from plandetail where intno = '0000000011'"));
        const QVariant options = c().scalar(S("select rmark from config"));
        ExportPrintHooks::preview = [](QWidget *, report::Report &) {};
        sheet->Memo2->setPlainText(S("TYPED FRONT"));
        sheet->printClick();
        sheet->returnClick();
        // Both print and 返回 ran, yet neither the line's rmark nor config's rmark changed.
        QCOMPARE(c().scalar(S("select rmark from plandetail where intno = '0000000011'")), before);
        QCOMPARE(c().scalar(S("select rmark from config")), options);
    }

    // the mark window as the sheet's picker: the picked template's marks reach the sheet
    void markWindowPicksForTheSheet() {
        ExportEditor *e = open(ExportKind::Order);
        registerCatalogueCommands();
        MarkTemplate m;
        m.mark = S("ACME");
        m.rmark = S("ACME FRONT");
        m.lmark = S("SIDE");
        m.nmark = S("INNER");
        addMark(c(), m);
        OrderSheet *sheet = nullptr;
        onOrderSheetOpen = [&](OrderSheet *s) { sheet = s; };
        e->customerOrderAction->trigger();
        QVERIFY(sheet);
        // The double click opens the mark window as a child of the sheet and disables the sheet
        // until it goes.
        sheet->Edit5DblClick();
        QPointer<TFrmark> picker = sheet->findChild<TFrmark *>();
        QVERIFY(picker);
        QVERIFY(!sheet->isEnabled());
        // The grid's current record decides what is picked, so ACME is located before the double
        // click.
        QVERIFY(m_home->dm().AQmark->locate(S("mark"), S("ACME")));
        picker->DBGrid1DblClick();
        // The QPointer turns null once the picker is deleted; QTRY waits for that, and the marks
        // arrive only afterwards.
        QTRY_VERIFY(!picker);
        QVERIFY(sheet->isEnabled());
        QCOMPARE(sheet->Edit5->text(), S("ACME"));
        // taken once the picker is gone
        QTRY_COMPARE(sheet->Memo2->toPlainText(), S("ACME FRONT"));
        sheet->close();
    }

    // Another PC saves the order while B's mark picker is open; B picks a template: the editor
    // says once that the order changed and closes, the picked marks are not written, and the
    // program goes on (the refusal never leaves the picker's going as an exception).
    void markPickedAfterAnotherPCSaved() {
        // The admin dialogs report into the same recorder, so every box the refusal shows lands in
        // m_prompts.messages.
        test::RecordingBoxes boxes;
        boxes.prompts = &m_prompts;
        AdminDialogs::install(&boxes);
        test::g_errors.clear();
        // Any error that reaches the error hook is recorded in g_errors, which must stay empty.
        setErrorHook(&test::recordError);
        ExportEditor *e = open(ExportKind::Order);
        QPointer<ExportEditor> alive(e);
        registerCatalogueCommands();
        MarkTemplate m;
        m.mark = S("ACME");
        m.rmark = S("ACME FRONT");
        addMark(c(), m);
        OrderSheet *sheet = nullptr;
        onOrderSheetOpen = [&](OrderSheet *s) { sheet = s; };
        e->customerOrderAction->trigger();
        QVERIFY(sheet);
        sheet->show();
        QTest::mouseDClick(sheet->Edit5, Qt::LeftButton);
        QPointer<TFrmark> picker = sheet->findChild<TFrmark *>();
        QVERIFY(picker);
        // A second connection saves planlist 0000000001 as another PC would, setting the line's
        // rmark to C while the picker is open.
        auto other = m_home->openSecondConnection();
        test::saveOnOtherPC(*other, S("planlist"), S("0000000001"), [&] {
            other->exec(S("update plandetail set rmark = 'C' where intno = '0000000011'"));
        });
        m_prompts.messages.clear();
        QVERIFY(m_home->dm().AQmark->locate(S("mark"), S("ACME")));
        picker->DBGrid1DblClick();
        // The editor closes on its own: exactly one kDocumentChanged, no recorded error, and rmark
        // still C, so the picked ACME FRONT was never written.
        QTRY_VERIFY(!alive);
        QApplication::processEvents();
        QCOMPARE(m_prompts.messages, QStringList{kDocumentChanged});
        QCOMPARE(test::g_errors, QStringList());
        QCOMPARE(c().scalar(S("select rmark from plandetail where intno = '0000000011'")).toString(), S("C"));
        setErrorHook(nullptr);
        AdminDialogs::install(nullptr);
    }

    // A chosen JPG becomes the front picture and shows Image1; an empty answer, as Cancel gives,
    // keeps the earlier choice without a word; a PNG gets BadPicture and sets nothing.
    void sheetPicturesCancelCheckAndEditorArguments() {
        ExportEditor *e = open(ExportKind::Order);
        OrderSheet *sheet = nullptr;
        onOrderSheetOpen = [&](OrderSheet *s) { sheet = s; };
        e->customerOrderAction->trigger();
        QVERIFY(sheet);
        QCOMPARE(sheet->windowTitle(), S("客户订货单"));
        const QString pic = m_home->folder() + S("/marks/front mark.jpg");
        QImage img(40, 30, QImage::Format_RGB32);
        img.fill(Qt::red);
        QDir().mkpath(QFileInfo(pic).absolutePath());
        QVERIFY(img.save(pic, "JPEG"));
        QString answer = pic;
        OrderSheet::askPicture = [&](QWidget *) { return answer; };
        sheet->addPicture(true);
        QCOMPARE(sheet->frontPicture(), pic);
        QVERIFY(!sheet->Image1->isHidden());
        // Cancel changes nothing, also after an earlier choice
        answer.clear();
        m_prompts.messages.clear();
        sheet->addPicture(true);
        QCOMPARE(sheet->frontPicture(), pic);
        QVERIFY(m_prompts.messages.isEmpty());
        // only BMP and JPG
        answer = m_home->folder() + S("/x.png");
        sheet->addPicture(false);
        QCOMPARE(m_prompts.messages, QStringList{ExportPrintMsg::BadPicture});
        QVERIFY(sheet->innerPicture().isEmpty());
        // the editor gets the path as one argument, blanks and all
        QString program;
        QStringList args;
        // startProgram stands in for starting the picture editor; the path with its blank must
        // arrive as one argument, not split.
        OrderSheet::startProgram = [&](const QString &p, const QStringList &a) {
            program = p;
            args = a;
            return true;
        };
        sheet->editPicture(true);
        QVERIFY(!program.isEmpty());
        QCOMPARE(args, QStringList{pic});
        sheet->clearPicture(true);
        QVERIFY(sheet->frontPicture().isEmpty());
        QVERIFY(sheet->Image1->isHidden());
        // the customer sheet's note goes to the header, never to the line
        sheet->Memo1->setPlainText(S("客户备注"));
        sheet->returnClick();
        // The customer sheet writes Memo1 to planlist.remark1 and leaves the line's remark empty;
        // the front picture cleared above leaves rpicpath empty.
        QCOMPARE(c().scalar(S("select remark1 from planlist where intno = '0000000001'")).toString(), S("客户备注"));
        QCOMPARE(c().scalar(S("select remark from plandetail where intno = '0000000011'")).toString(), QString());
        QCOMPARE(c().scalar(S("select rpicpath from plandetail where intno = '0000000011'")).toString(), QString());
    }

    // 添加图形 takes a picture under a deep folder (its column holds a path as long as the program
    // folder's own paths reach) and 返回 stores it; a path longer than the column is refused with
    // a word and changes nothing, so that what was typed is stored whole.
    void sheetPictureUnderADeepFolderIsStoredWhole() {
        ExportEditor *e = open(ExportKind::Order);
        OrderSheet *sheet = nullptr;
        onOrderSheetOpen = [&](OrderSheet *s) { sheet = s; };
        e->customerOrderAction->trigger();
        QVERIFY(sheet);
        QPushButton *add = nullptr;
        for (QPushButton *b : sheet->findChildren<QPushButton *>())
            if (b->text() == S("添加图形") && !add)
                add = b; // the front picture's
        QVERIFY(add);
        // rpicpath's width comes from the schema; deep is 135 characters (5 + 120 + 10), and
        // tooLong is width + 15, so it is over the column whatever the width.
        const int width = findColumn(S("plandetail"), S("rpicpath"))->width;
        const QString deep = S("/tmp/") + QString(120, QLatin1Char('d')) + S("/front.jpg");
        const QString tooLong = S("/tmp/") + QString(width, QLatin1Char('e')) + S("/front.jpg");
        QString answer = tooLong;
        OrderSheet::askPicture = [&](QWidget *) { return answer; };
        m_prompts.messages.clear();
        QTest::mouseClick(add, Qt::LeftButton);
        // The refusal names the width and leaves the front picture empty; the deep path is then
        // taken on the second click.
        QCOMPARE(m_prompts.messages, QStringList{MarkMsg::PathTooLong.arg(width)});
        QVERIFY(sheet->frontPicture().isEmpty());
        answer = deep;
        m_prompts.messages.clear();
        QTest::mouseClick(add, Qt::LeftButton);
        QCOMPARE(sheet->frontPicture(), deep);
        sheet->Memo1->setPlainText(S("深目录"));
        QPointer<OrderSheet> alive(sheet);
        QTest::mouseClick(sheet->Button3, Qt::LeftButton); // 返回
        // 返回 closes the sheet; QTRY waits until it is deleted before the stored columns are read.
        QTRY_VERIFY(!alive);
        QVERIFY2(m_prompts.messages.isEmpty(), qPrintable(m_prompts.messages.join('|')));
        QCOMPARE(test::g_errors, QStringList());
        QCOMPARE(c().scalar(S("select rpicpath from plandetail where intno = '0000000011'")).toString(),
                 deep);
        QCOMPARE(c().scalar(S("select remark1 from planlist where intno = '0000000001'")).toString(),
                 S("深目录"));
    }

    void excelWithoutTheAmountsRightHasNoPrices() {
        // A rights row with only z false, which the editor reads as no amounts right.
        c().exec(S("insert into oprhto (opno, tablename, z) values ('007', :t, :f)"),
                 {{S("t"), exportWindow(ExportKind::Order).editorRights}, {S("f"), false}});
        ExportEditor *e = open(ExportKind::Order, S("007"));
        QVERIFY(!e->mayAmounts());
        const QString chosen = m_home->folder() + S("/noprices.xlsx");
        ExportPrintHooks::askExcelFile = [&](QWidget *) { return chosen; };
        menuItem(e, S("导出资料到EXCEL"))->trigger();
        QVERIFY(QFile::exists(chosen));
        QProcess unzip;
        // unzip is started by name; if it cannot run the output is empty and the test skips, after
        // the export itself was checked.
        unzip.start(S("unzip"), {S("-p"), chosen, S("xl/sharedStrings.xml")});
        unzip.waitForFinished();
        const QString strings = QString::fromUtf8(unzip.readAllStandardOutput());
        if (strings.isEmpty())
            QSKIP("unzip is not installed");
        QVERIFY(strings.contains(S("箱数")));
        QVERIFY(!strings.contains(S("销售价")) && !strings.contains(S("金额")) && !strings.contains(S("厂价")));
    }

    void markTemplateFillsTheSheetAndTheLineAtOnce() {
        // a short folder of its own: the column holds 255 characters, and the test's home may lie
        // under a long temporary folder
        QTemporaryDir marks(S("/tmp/mxmark-XXXXXX"));
        QVERIFY(marks.isValid());
        const QString pic = marks.filePath(S("r.jpg"));
        QImage img(40, 30, QImage::Format_RGB32);
        img.fill(Qt::blue);
        QVERIFY(img.save(pic, "JPEG"));
        // rpicpath names the real picture and npicpath a file that does not exist, so Image1 shows
        // and Image2 stays hidden.
        c().exec(S("insert into mark (intno, mark, rmark, lmark, nmark, rpicpath, npicpath) values "
                   "('0000000001', 'ACME', 'ACME NY', 'MADE IN CHINA', 'ITEM', :p1, 'missing.jpg')"),
                 {{S("p1"), pic}});
        ExportEditor *e = open(ExportKind::Order);
        OrderSheet *sheet = nullptr;
        onOrderSheetOpen = [&](OrderSheet *s) { sheet = s; };
        e->customerOrderAction->trigger();
        QVERIFY(sheet);
        // askMark stands in for the picker window and answers ACME.
        OrderSheet::askMark = [](QWidget *) { return S("ACME"); };
        sheet->Edit5DblClick();
        QCOMPARE(sheet->Edit5->text(), S("ACME"));
        QCOMPARE(sheet->Memo2->toPlainText(), S("ACME NY"));
        QCOMPARE(sheet->Memo3->toPlainText(), S("MADE IN CHINA"));
        QCOMPARE(sheet->Memo4->toPlainText(), S("ITEM"));
        QVERIFY(!sheet->Image1->isHidden());
        QVERIFY(sheet->Image2->isHidden());
        // The template reaches the stored line at once, before any 返回.
        QCOMPARE(c().scalar(S("select lmark from plandetail where intno = '0000000011'")).toString(), S("MADE IN CHINA"));
        QCOMPARE(c().scalar(S("select rpicpath from plandetail where intno = '0000000011'")).toString(), pic);
        // a name of no template empties the marks and hides the pictures
        sheet->Edit5->setText(S("NOPE"));
        // Leaving Edit5 with a name no template has empties the memos, hides the pictures and
        // stores the typed name itself with an empty rmark.
        sheet->Edit5Exit();
        QVERIFY(sheet->Memo2->toPlainText().isEmpty() && sheet->Memo3->toPlainText().isEmpty());
        QVERIFY(sheet->Image1->isHidden());
        QCOMPARE(c().scalar(S("select mark from plandetail where intno = '0000000011'")).toString(), S("NOPE"));
        QCOMPARE(c().scalar(S("select rmark from plandetail where intno = '0000000011'")).toString(), QString());
        sheet->close();
    }

    void deliveryDateChangesTheEditorAndTheStoredOrder() {
        ExportEditor *e = open(ExportKind::Order);
        OrderSheet *sheet = nullptr;
        onOrderSheetOpen = [&](OrderSheet *s) { sheet = s; };
        e->customerOrderAction->trigger();
        QVERIFY(sheet);
        // onModal answers the date picker when it opens modally, selecting 2026-04-09 and pressing
        // OK; any other modal window is left alone.
        test::onModal([](QWidget *w) {
            auto *picker = qobject_cast<Tfrpickdate *>(w);
            if (!picker)
                return;
            picker->Calendar1->setSelectedDate(QDate(2026, 4, 9));
            picker->OkBtn->click();
        });
        sheet->Edit4DblClick();
        // The same date reaches the sheet, the editor's outDateEdit and planlist.outdate, written
        // in the yyyy-mm-dd format set in init.
        QCOMPARE(sheet->Edit4->text(), S("2026-04-09"));
        QCOMPARE(e->outDateEdit->text(), S("2026-04-09"));
        QCOMPARE(c().scalar(S("select outdate from planlist where intno = '0000000001'")).toDate(), QDate(2026, 4, 9));
        sheet->close();
    }

    void emptyLineOpensNoSheet() {
        // With an empty spmc on every detail row neither sheet opens; each command gives its own
        // message, the customer sheet's first.
        c().exec(S("update plandetail set spmc = ''"));
        ExportEditor *e = open(ExportKind::Order);
        bool opened = false;
        onOrderSheetOpen = [&](OrderSheet *) { opened = true; };
        m_prompts.messages.clear();
        e->customerOrderAction->trigger();
        e->factoryOrderAction->trigger();
        QVERIFY(!opened);
        QCOMPARE(m_prompts.messages, (QStringList{ExportPrintMsg::EmptyLineOrder, ExportPrintMsg::EmptyLineFactory}));
    }

    // a posted shipping document prints its own words, whatever document was recalculated last
    void readOnlyDocumentPrintsItsOwnWords() {
        // A posted (pass true) shipping document 0000000002 with amount 120 and hjsl 12; its words
        // are the ones its print must show.
        c().exec(S("insert into outwlist (intno, billdate, customerid, customerintno, customername, hbzl, hbhl, amount, "
                   "hjsl, pass) values ('0000000002', :d, '000001', '000001', 'ACME', 'USD', 6.5, 120, 12, :t)"),
                 {{S("d"), c().toDb(QDate(2026, 1, 5))}, {S("t"), true}});
        c().exec(S("insert into outwdetail (intno, mainintno, spmc, gsbh, ss, sl_s, sl, dj, amount, pass) values "
                   "('0000000021', '0000000002', '茶杯', 'A-1', 1, 12, 12, 10, 120, :t)"),
                 {{S("t"), true}});
        // the other document, recalculated by its editor's 刷新
        ExportEditor *other = open(ExportKind::Shipping);
        // 刷新 on document 0000000001 writes that document's words into config's endigitje.
        other->refreshAction->trigger();
        QVERIFY(c().scalar(S("select endigitje from config")).toString().startsWith(S("FOUR THOUSAND")));
        other->quitAction->trigger();
        QApplication::processEvents();
        ExportEditor *e = createExportEditor(m_home->dm(), ExportKind::Shipping, m_main, true,
                                             openListedDocument(exportKind(ExportKind::Shipping).billType, S("0000000002")));
        e->show();
        QApplication::processEvents();
        // EditMode F: the document opens read-only.
        QCOMPARE(e->EditMode, S("F"));
        e->printAction->trigger();
        // The print gets its own copy of the options as RMDBDataSet4, holding 120 and 12 in words,
        // while config keeps the other document's words.
        const report::DataBindings printed = currentReportDatasets();
        const report::DataSource *options = printed.source(S("RMDBDataSet4"));
        QVERIFY(options);
        const int row = options->currentRow();
        QCOMPARE(options->value(row, options->fieldIndex(S("endigitje"))).toString(), S("ONE HUNDRED AND TWENTY ONLY"));
        QCOMPARE(options->value(row, options->fieldIndex(S("endigitsl"))).toString(), S("TWELVE"));
        // nothing of the read-only document was written
        QVERIFY(c().scalar(S("select endigitje from config")).toString().startsWith(S("FOUR THOUSAND")));
        auto *chooser = qobject_cast<TFrreportlst *>(WindowRegistry::instance().find(S("TFrreportlst")));
        QVERIFY(chooser);
        chooser->close();
        QApplication::processEvents();
        e->quitAction->trigger();
        QApplication::processEvents();
        // the copy goes with the editor
        QVERIFY(!reportDatasets().contains(S("RMDBDataSet4")));
    }

    // 打印 of a posted shipping document: the chooser is the editor's own window from its first
    // showing on; a window shown, then given another owner and shown again may never be mapped by
    // a window manager, and the disabled editor would wait for it for good
    void printChooserIsOwnedBeforeItFirstShows() {
        // The same posted document as in the test above, without lines.
        c().exec(S("insert into outwlist (intno, billdate, customerid, customerintno, customername, hbzl, hbhl, amount, "
                   "hjsl, pass) values ('0000000002', :d, '000001', '000001', 'ACME', 'USD', 6.5, 120, 12, :t)"),
                 {{S("d"), c().toDb(QDate(2026, 1, 5))}, {S("t"), true}});
        ExportEditor *e = createExportEditor(m_home->dm(), ExportKind::Shipping, m_main, true,
                                             openListedDocument(exportKind(ExportKind::Shipping).billType, S("0000000002")));
        e->show();
        QVERIFY(QTest::qWaitForWindowExposed(e));
        QCOMPARE(e->EditMode, S("F"));

        // what the chooser goes through, in order
        struct Watch : QObject {
            QStringList seen;
            bool eventFilter(QObject *o, QEvent *ev) override {
                if (!o->inherits("mx::TFrreportlst"))
                    return false;
                auto *w = static_cast<QWidget *>(o);
                if (ev->type() == QEvent::Show)
                    seen << S("show:") + (w->parentWidget() ? w->parentWidget()->objectName() : S("none"));
                else if (ev->type() == QEvent::Hide)
                    seen << S("hide");
                else if (ev->type() == QEvent::ParentChange)
                    seen << S("parent");
                return false;
            }
        } watch;
        // The filter sits on the application so it sees the chooser from its creation on, and the
        // real toolbar button is clicked as a user would.
        qApp->installEventFilter(&watch);
        QWidget *button = e->ToolBar1->widgetForAction(e->printAction);
        QVERIFY(button && button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
        QApplication::processEvents();
        qApp->removeEventFilter(&watch);

        auto *chooser = qobject_cast<TFrreportlst *>(WindowRegistry::instance().find(S("TFrreportlst")));
        QVERIFY(chooser);
        QVERIFY(chooser->isVisible());
        QVERIFY(!e->isEnabled());
        // shown once, already the editor's, and never taken down and put up again
        QCOMPARE(watch.seen.filter(S("show:")).size(), 1);
        QCOMPARE(watch.seen.filter(S("show:")).first(), S("show:") + e->objectName());
        QVERIFY2(!watch.seen.contains(S("hide")), qPrintable(watch.seen.join(u' ')));
        const qsizetype shown = watch.seen.indexOf(S("show:") + e->objectName());
        QVERIFY2(!watch.seen.mid(shown).contains(S("parent")), qPrintable(watch.seen.join(u' ')));
        // the window system is told whose it is
        QVERIFY(chooser->isWindow());
        // A Dialog whose window has the editor's window as transient parent tells the window
        // manager whose the chooser is.
        QCOMPARE(chooser->windowType(), Qt::Dialog);
        QVERIFY(chooser->windowHandle() && chooser->windowHandle()->transientParent() == e->windowHandle());
        chooser->close();
        QApplication::processEvents();
        // Closing the chooser enables the editor again.
        QVERIFY(e->isEnabled());
    }

    // the mark picker opened from the sheet leaves the marks typed so far; leaving the mark box
    // for another control with an unknown name empties them
    void openingTheMarkPickerKeepsTypedMarks() {
        registerCatalogueCommands();
        ExportEditor *e = open(ExportKind::Order);
        OrderSheet *sheet = nullptr;
        onOrderSheetOpen = [&](OrderSheet *s) { sheet = s; };
        e->customerOrderAction->trigger();
        QVERIFY(sheet);
        sheet->show();
        sheet->activateWindow();
        QApplication::setActiveWindow(sheet);
        QVERIFY(QTest::qWaitForWindowActive(sheet));
        // Memo2 gets its text through real key clicks, then Edit5 gets NEW the same way.
        sheet->Memo2->setFocus(Qt::MouseFocusReason);
        QTest::keyClicks(sheet->Memo2, S("TYPED FRONT"));
        sheet->Edit5->setFocus(Qt::MouseFocusReason);
        QTest::keyClicks(sheet->Edit5, S("NEW"));
        // Opening the picker by double click does not run the exit handling that empties the
        // marks, so Memo2 keeps its text both while the picker is open and after it closes without
        // a pick.
        QTest::mouseDClick(sheet->Edit5, Qt::LeftButton);
        QPointer<TFrmark> picker = sheet->findChild<TFrmark *>();
        QVERIFY(picker);
        QVERIFY(!sheet->isEnabled());
        QCOMPARE(sheet->Memo2->toPlainText(), S("TYPED FRONT"));
        picker->close();
        QTRY_VERIFY(!picker);
        QVERIFY(sheet->isEnabled());
        QCOMPARE(sheet->Memo2->toPlainText(), S("TYPED FRONT"));
        // a real exit with a name of no template
        activateSheet(sheet);
        // With the sheet active again, Tab leaves Edit5 for real, and since NEW matches no
        // template Memo2 is emptied.
        sheet->Edit5->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(sheet->Edit5, Qt::Key_Tab);
        QCOMPARE(sheet->Memo2->toPlainText(), QString());
        sheet->close();
    }

    // the sheet's delivery date is the order's: without the modify right its double click changes
    // nothing
    void sheetDeliveryDateNeedsTheModifyRight() {
        // Rights with every flag true except w, as in the earlier test without the modify right.
        c().exec(S("insert into oprhto (opno, tablename, ctablename, r, a, w, d, h, z) values "
                   "('007', :t, :t, :y, :y, :n, :y, :y, :y)"),
                 {{"t", exportWindow(ExportKind::Order).editorRights}, {"y", true}, {"n", false}});
        ExportEditor *e = open(ExportKind::Order, S("007"));
        OrderSheet *sheet = nullptr;
        onOrderSheetOpen = [&](OrderSheet *s) { sheet = s; };
        e->customerOrderAction->trigger();
        QVERIFY(sheet);
        sheet->show();
        bool asked = false;
        test::onModal([&](QWidget *w) {
            auto *picker = qobject_cast<Tfrpickdate *>(w);
            if (!picker)
                return;
            asked = true;
            picker->Calendar1->setSelectedDate(QDate(2026, 4, 9));
            picker->OkBtn->click();
        });
        QTest::mouseDClick(sheet->Edit4, Qt::LeftButton);
        // The wait gives a double click the time it would need to open the date picker; asked must
        // stay false, and the stored and shown date stay 2026-01-05.
        QTest::qWait(100);
        QVERIFY(!asked);
        QCOMPARE(c().scalar(S("select outdate from planlist where intno = '0000000001'")).toDate(), QDate(2026, 1, 5));
        QCOMPARE(sheet->Edit4->text(), dateToText(QDate(2026, 1, 5)));
        sheet->close();
        // the date picker's answer is not needed
        test::dropModalWatches();
    }

    // a line added and not filled yet is not the sheet's line, on either engine
    void sheetWorksOnTheLastFilledLine() {
        // A line with only its keys, no spmc or figures, added to order 0000000001.
        c().exec(S("insert into plandetail (intno, mainintno) values ('0000000099', '0000000001')"));
        ExportEditor *e = open(ExportKind::Order);
        e->lines()->locate(S("intno"), S("0000000011"));
        OrderSheet *sheet = nullptr;
        onOrderSheetOpen = [&](OrderSheet *s) { sheet = s; };
        e->customerOrderAction->trigger();
        QVERIFY(sheet);
        QCOMPARE(sheet->Edit1->text(), S("0000000011"));
        QCOMPARE(sheet->Edit7->text(), S("茶杯"));
        sheet->Memo2->setPlainText(S("FRONT"));
        ExportPrintHooks::preview = [](QWidget *, report::Report &) {};
        sheet->returnClick();
        QCOMPARE(c().scalar(S("select rmark from plandetail where intno = '0000000011'")).toString(), S("FRONT"));
    }
};

// QTEST_MAIN builds the application and runs every private slot with init and cleanup around each;
// the .moc include is needed because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(ExportPrintWindows)
#include "test_exportprint_windows.moc"
