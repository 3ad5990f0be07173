/*
 * Qt Test suite for the report preview window, mostly on a 60-row list layout of three pages. The
 * tests drive ReportPreview through its actions and its replaceable hooks (askFileName,
 * askPrinter, askPageSetup, askText, inform, openFile), so no real dialog ever opens. They cover
 * the progress window and 取消 in previewReport(), paging, zoom, find, loading and saving layouts
 * behind the administrator switch and the path checks, exports, printed page ranges and numbering,
 * page setup, and the modal fixed-form preview. ReportPreview::setMaySaveLayouts is a static
 * switch, so each test that sets it clears it again with {}.
 */
#include "fixture.h"
#include "../exportprint/pdftext.h"

#include "domestic/rroutdetail.h"
#include "report/ui/preview.h"
#include "support/testhome.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace mx;
using namespace mx::report;
using namespace mx::test;

class TestPreview : public QObject {
    Q_OBJECT

private:
    // 60 rows, 26 a page: three pages
    void fill(Report &r)
    {
        // 60 rows at 26 a page give pages of 26, 26 and 8 rows.
        r.setLayout(listLayout());
        r.data().bind(QStringLiteral("RMDBDataSet1"), listRows(60));
    }

    // What the operator meets while previewReport() runs: the progress window, clicked 取消 on
    // when `cancel`, and the preview, noted and closed. Watches from the event loop the progress
    // window turns while the pages are laid out.
    struct Met {
        // `stop` ends the polling chain once previewReport() has returned. `progress` is set on
        // first sight, so 取消 is clicked at most once.
        bool progress = false, preview = false, stop = false;
        int previewPages = 0;
    };
    // Each pass scans the top-level widgets and then starts another zero timer, so the check
    // repeats inside previewReport()'s own event loop. The chain stops when a preview is found or
    // `stop` is set.
    void watch(const std::shared_ptr<Met> &met, bool cancel) {
        QTimer::singleShot(0, this, [this, met, cancel] {
            if (met->stop)
                return;
            for (QWidget *w : QApplication::topLevelWidgets()) {
                // Handles only the first visible progress window. Later passes only look for the
                // preview.
                if (auto *p = qobject_cast<QProgressDialog *>(w); p && p->isVisible() && !met->progress) {
                    met->progress = true;
                    if (const QByteArray dir = qgetenv("MX_SCREENSHOT_DIR"); !dir.isEmpty())
                        p->grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/preview_progress.png"));
                    if (cancel) {
                        for (QPushButton *b : p->findChildren<QPushButton *>())
                            if (b->text() == QStringLiteral("取消"))
                                QTest::mouseClick(b, Qt::LeftButton);
                    }
                }
                if (auto *v = qobject_cast<ReportPreview *>(w); v && v->isVisible()) {
                    met->preview = true;
                    met->previewPages = v->pageCount();
                    // Rejecting the modal preview makes previewReport() return, and returning here
                    // ends the chain.
                    v->reject();
                    return;
                }
            }
            watch(met, cancel);
        });
    }

private slots:
    // A long print: a progress window with 取消 while its pages are laid out; 取消 shows no
    // preview and leaves nothing prepared, otherwise the preview opens on every page.
    void longPrintShowsProgressAndMayBeCancelled() {
        // The cancelled run comes first, and the run that goes on to the preview second.
        for (bool cancel : {true, false}) {
            Report r;
            r.setLayout(listLayout());
            // 3000 rows make the layout long enough to bring up the progress window.
            r.data().bind(QStringLiteral("RMDBDataSet1"), listRows(3000));
            auto met = std::make_shared<Met>();
            watch(met, cancel);
            previewReport(r);
            // Set only after previewReport() returns, so no later pass acts on widgets of another
            // test.
            met->stop = true;
            QVERIFY(met->progress);
            QCOMPARE(met->preview, !cancel);
            // A cancelled layout leaves the report unprepared, not half-prepared.
            QCOMPARE(r.isPrepared(), !cancel);
            if (!cancel)
                QCOMPARE(met->previewPages, 116); // 26 rows a page, the summary on the last
        }
        // a short one goes straight to its preview
        Report r;
        fill(r);
        auto met = std::make_shared<Met>();
        watch(met, false);
        previewReport(r);
        met->stop = true;
        // 60 rows lay out quickly enough that no progress window is shown.
        QVERIFY(!met->progress);
        QVERIFY(met->preview);
        QCOMPARE(met->previewPages, 3);
    }

    void navigatesPages()
    {
        Report r;
        fill(r);
        ReportPreview w(r);
        w.show();
        QCOMPARE(w.pageCount(), 3);
        QCOMPARE(w.windowTitle(), QStringLiteral("Marvix打印预览"));
        QCOMPARE(w.currentPage(), 0);
        // Prior is disabled on the first page, as Next is on the last.
        QVERIFY(!w.actPrior->isEnabled());
        w.actNext->trigger();
        QCOMPARE(w.currentPage(), 1);
        // The page box counts from 1, while currentPage() counts from 0.
        QCOMPARE(w.pageBox->value(), 2);
        w.actLast->trigger();
        QCOMPARE(w.currentPage(), 2);
        QVERIFY(!w.actNext->isEnabled());
        // Setting the box moves the view, so the box and the view agree both ways.
        w.pageBox->setValue(1);
        QCOMPARE(w.currentPage(), 0);
        // An index past the end is clamped to the last page, index 2.
        w.setPage(99);
        QCOMPARE(w.currentPage(), 2);
    }

    void zooms()
    {
        Report r;
        fill(r);
        ReportPreview w(r);
        w.resize(900, 700);
        w.show();
        // Waits until the window is on screen, because the fit modes use the viewport's real size.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.setZoom(ReportPreview::ZoomMode::FitPage);
        const QSize fitPage = w.pageWidget()->size();
        w.setZoom(ReportPreview::ZoomMode::FitWidth);
        QVERIFY(w.pageWidget()->width() > fitPage.width()); // A4 upright: the width fit is larger
        w.setZoom(ReportPreview::ZoomMode::Percent, 100);
        // At 100%, the page widget is 210 mm at the screen's logical dpi plus 24 pixels. At 96 dpi
        // that is about 794 + 24 = 818 pixels, within 2.
        const double px = w.logicalDpiX() / 25.4;
        QVERIFY(qAbs(w.pageWidget()->width() - (210 * px + 24)) <= 2);
        w.zoomBox->setCurrentText(QStringLiteral("200%"));
        // setCurrentText() does not emit textActivated, so the signal a user's choice would send
        // is emitted by hand.
        emit w.zoomBox->textActivated(QStringLiteral("200%"));
        QCOMPARE(w.zoomMode(), ReportPreview::ZoomMode::Percent);
        QVERIFY(qAbs(w.zoomPercent() - 200) < 0.01);
        // the page is drawn: not all paper white
        const QImage shot = w.pageWidget()->grab().toImage();
        // Every third pixel is sampled. More than 50 dark samples show that text was drawn, not
        // only blank paper.
        int dark = 0;
        for (int y = 0; y < shot.height(); y += 3)
            for (int x = 0; x < shot.width(); x += 3)
                dark += qGray(shot.pixel(x, y)) < 100;
        QVERIFY(dark > 50);
    }

    void findsText()
    {
        Report r;
        fill(r);
        ReportPreview w(r);
        w.show();
        QVERIFY(w.findText(QStringLiteral("样品40")));
        // currentPage() is zero-based, so 1 is the second page.
        QCOMPARE(w.currentPage(), 1);
        QVERIFY(w.findText(QStringLiteral("样品1"))); // 样品1 on page 1, then 样品10 … further on
        const int firstHit = w.currentPage();
        // The second search continues past the first hit and never goes back to an earlier page.
        QVERIFY(w.findText(QStringLiteral("样品1")));
        QVERIFY(w.currentPage() >= firstHit);
        QVERIFY(!w.findText(QStringLiteral("没有这段文字")));
        // the find action asks for the text and says when nothing is found
        QString told;
        // Both hooks stand in for dialogs: askText for the input box and inform for the message
        // box, whose text is captured.
        w.askText = [](QWidget *, const QString &) { return QStringLiteral("不存在的"); };
        w.inform = [&](QWidget *, const QString &t) { told = t; };
        w.actFind->trigger();
        QVERIFY(told.contains(QStringLiteral("不存在的")));
    }

    void loadsAndSavesLayouts()
    {
        QTemporaryDir dir;
        Report r;
        fill(r);
        ReportPreview w(r);
        QString told;
        w.inform = [&](QWidget *, const QString &t) { told = t; };
        const Layout before = r.layout();
        // A missing file is refused with a message containing 不存在. The layout and the three
        // laid-out pages stay as they were.
        QVERIFY(!w.loadLayout(dir.filePath(QStringLiteral("missing.rmf"))));
        QVERIFY(told.contains(QStringLiteral("不存在")));
        QCOMPARE(r.layout(), before);
        QCOMPARE(w.pageCount(), 3);

        Layout other = listLayout();
        // At 52 rows a page, the 60 rows take two pages.
        other.bands[1].height = 5; // twice the rows a page
        QVERIFY(other.save(dir.filePath(QStringLiteral("other.rmf"))));
        w.askFileName = [&](QWidget *, const QString &, const QString &, bool) { return dir.filePath(QStringLiteral("other.rmf")); };
        w.actLoad->trigger();
        QCOMPARE(w.pageCount(), 2);
        // After a load, the report's file name follows the loaded file.
        QCOMPARE(r.fileName(), dir.filePath(QStringLiteral("other.rmf")));

        // a name typed without an extension is saved as a layout file, in the report folder
        test::TestHome home;
        // The static switch that allows saving. It is reset at the end so other tests start with
        // saving off.
        ReportPreview::setMaySaveLayouts([] { return true; });
        w.askFileName = [&](QWidget *, const QString &, const QString &, bool) {
            return home.folder() + QStringLiteral("/report/copy");
        };
        w.actSave->trigger();
        Layout copy;
        // The bare name typed in the report folder is saved with the .rmf extension added.
        QVERIFY(Layout::load(home.folder() + QStringLiteral("/report/copy.rmf"), &copy));
        QCOMPARE(copy, r.layout());
        ReportPreview::setMaySaveLayouts({});
    }

    // Saving is the administrator's, by a bare name into the report folder; neither a save nor
    // an export may land on the database, its side files or its backups.
    void savesOnlyIntoTheReportFolderAndNeverOverTheDatabase()
    {
        test::TestHome home;
        Connection &c = home.dm().ADOCon;
        // A marker value in the database. If a save or export wrote over the database, the check
        // at the end would no longer find it.
        c.exec(QStringLiteral("update config set prechar = :p1"), {{QStringLiteral("p1"), QStringLiteral("keep")}});
        Report r;
        fill(r);
        ReportPreview w(r);
        QStringList told;
        w.inform = [&](QWidget *, const QString &t) { told << t; };
        QString answer;
        int asked = 0;
        w.askFileName = [&](QWidget *, const QString &, const QString &, bool) {
            ++asked;
            return answer;
        };
        const QString folder = home.folder();
        QDir(folder).mkpath(QStringLiteral("report"));
        QDir(folder).mkpath(QStringLiteral("BAK3"));
        const QString db = home.settings().path;
        auto dbSize = [&] { return QFileInfo(db).size(); };
        // With PostgreSQL there is no database file to measure, so the size check below is
        // skipped.
        const qint64 before = home.isPostgres() ? 0 : dbSize();

        // an operator who is not the administrator: not offered 保存, and refused before any file
        // is asked for
        w.show();
        // Without setMaySaveLayouts, the save action starts disabled.
        QVERIFY(!w.actSave->isEnabled());
        if (const QByteArray shots = qgetenv("MX_SCREENSHOT_DIR"); !shots.isEmpty())
            w.grab().save(QString::fromLocal8Bit(shots) + QStringLiteral("/preview_not_administrator.png"));
        w.hide();
        // Enabled by hand to show that the action itself refuses, not just its disabled state.
        w.actSave->setEnabled(true);
        answer = folder + QStringLiteral("/report/plandetail.rmf");
        w.actSave->trigger();
        QCOMPARE(told.value(0), QStringLiteral("该用户无权使用此功能！"));
        // The refusal comes before any file name is asked for.
        QCOMPARE(asked, 0);
        QVERIFY(!QFileInfo::exists(answer));
        // The direct call is refused in the same way.
        QVERIFY(!w.saveLayout(QStringLiteral("plandetail.rmf")));

        ReportPreview::setMaySaveLayouts([] { return true; });
        struct Case {
            const char *what;
            QString answer;
        } refused[] = {
            {"the database", db},
            {"a folder outside report", folder + QStringLiteral("/other.rmf")},
            {"up and out", folder + QStringLiteral("/report/../works/mxdb.db")},
            {"a backup copy", folder + QStringLiteral("/BAK3/mxdb.db")},
        };
        // Each refused target must give a message and write nothing outside the report folder.
        for (const Case &cs : refused) {
            told.clear();
            answer = cs.answer;
            w.actSave->trigger();
            QVERIFY2(!told.isEmpty(), cs.what);
            QVERIFY2(!QFileInfo::exists(folder + QStringLiteral("/other.rmf")), cs.what);
            QVERIFY2(!QFileInfo::exists(folder + QStringLiteral("/BAK3/mxdb.db")), cs.what);
        }
        // a link in the report folder that leads to the database
        QVERIFY(QFile::link(db, folder + QStringLiteral("/report/evil.rmf")));
        told.clear();
        QVERIFY(!w.saveLayout(QStringLiteral("evil.rmf")));
        QVERIFY(!told.isEmpty());
        // the engine itself refuses the database however it is reached
        QString error;
        // Below the preview, Report::saveToFile and Layout::save refuse the database and its -wal
        // file themselves and set an error.
        QVERIFY(!r.saveToFile(db, &error));
        QVERIFY(!r.layout().save(db + QStringLiteral("-wal"), &error));
        QVERIFY(!error.isEmpty());

        // the exports
        const QList<QAction *> menu = w.actExport->menu()->actions();
        // The database and its side files, a file in the backup folder, and a path outside the
        // report folder.
        const QStringList targets{db, db + QStringLiteral("-wal"), db + QStringLiteral("-shm"), db + QStringLiteral("-journal"),
                                  folder + QStringLiteral("/BAK3/page.pdf"), folder + QStringLiteral("/works/x.html")};
        // Every export action is tried on every target, and each attempt must bring a message.
        for (const QString &t : targets) {
            for (QAction *a : menu) {
                told.clear();
                answer = t;
                a->trigger();
                QVERIFY2(!told.isEmpty(), qPrintable(a->text() + QLatin1Char(' ') + t));
            }
        }
        QVERIFY(!QFileInfo::exists(db + QStringLiteral("-journal")));
        QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/BAK3/page.pdf")));
        QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/works/x.html")));
        if (!home.isPostgres())
            QCOMPARE(dbSize(), before);
        // The marker is intact, so the database content was not replaced.
        QCOMPARE(c.scalar(QStringLiteral("select prechar from config")).toString(), QStringLiteral("keep"));

        // the administrator's save by a bare name, and over a layout of the folder
        told.clear();
        // Once the switch allows it, a bare name is saved as plandetail.rmf in the report folder.
        QVERIFY(w.saveLayout(QStringLiteral("plandetail")));
        QVERIFY(QFileInfo::exists(folder + QStringLiteral("/report/plandetail.rmf")));
        answer = folder + QStringLiteral("/report/plandetail.rmf");
        w.actSave->trigger();
        // Saving over an existing layout in the report folder goes through without a message.
        QVERIFY(told.isEmpty());
        ReportPreview::setMaySaveLayouts({});
    }

    void exportsAndOpensTheWorkbook()
    {
        QTemporaryDir dir;
        Report r;
        fill(r);
        ReportPreview w(r);
        QString opened;
        w.openFile = [&](const QString &p) { opened = p; };
        QString answer = dir.filePath(QStringLiteral("out"));
        bool askedToSave = true;
        w.askFileName = [&](QWidget *, const QString &, const QString &, bool save) {
            // Stays true only if every request for a name was made as a save dialog.
            askedToSave = askedToSave && save;
            return answer;
        };
        const QList<QAction *> menu = w.actExport->menu()->actions();
        // Five exports, in the order Excel, HTML, JPEG, BMP and PDF.
        QCOMPARE(menu.size(), 5);
        menu[0]->trigger(); // Excel
        QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("out.xlsx"))));
        // Only the workbook export is checked for opening its file through openFile.
        QCOMPARE(opened, dir.filePath(QStringLiteral("out.xlsx")));
        menu[1]->trigger(); // HTML
        QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("out.html"))));
        // HTML writes out.html, plus files with an _n page suffix, out_3 being the third page. The
        // image exports below use the same suffixes.
        QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("out_3.html"))));
        menu[2]->trigger();
        QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("out_2.jpg"))));
        menu[3]->trigger();
        QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("out_3.bmp"))));
        menu[4]->trigger();
        QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("out.pdf"))));
        opened.clear();
        // An empty answer means the file dialog was cancelled, so nothing is written or opened.
        answer.clear(); // cancelled
        menu[0]->trigger();
        QVERIFY(opened.isEmpty());
        QVERIFY(askedToSave);
    }

    void printsThePagesChosenInThePrinterDialog()
    {
        QTemporaryDir dir;
        Report r;
        fill(r);
        ReportPreview w(r);
        struct Case {
            QPrinter::PrintRange range;
            int from, to;
            int pages; // printed
        } cases[] = {{QPrinter::AllPages, 0, 0, 3}, {QPrinter::PageRange, 2, 3, 2}, {QPrinter::CurrentPage, 0, 0, 1}};
        // The range 2–3 prints two pages, and CurrentPage prints the page chosen by setPage(1).
        int n = 0;
        for (const Case &c : cases) {
            const QString pdf = dir.filePath(QStringLiteral("printed%1.pdf").arg(++n));
            int offered = 0;
            w.askPrinter = [&](QWidget *, QPrinter &printer, int pageCount) {
                offered = pageCount;
                printer.setOutputFormat(QPrinter::PdfFormat);
                printer.setOutputFileName(pdf);
                printer.setPrintRange(c.range);
                printer.setFromTo(c.from, c.to);
                return true;
            };
            w.setPage(1);
            w.actPrint->trigger();
            // The dialog hook is offered the full page count whatever the range.
            QCOMPARE(offered, 3);
            QFile f(pdf);
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QString text = QString::fromLatin1(f.readAll());
            // Counts PDF page objects. The lookahead leaves out /Pages and any longer name, so
            // only pages are counted.
            QCOMPARE(text.count(QRegularExpression(QStringLiteral("/Type\\s*/Page(?![s\\w])"))), c.pages);
        }
        // cancelled: nothing printed
        const QString none = dir.filePath(QStringLiteral("none.pdf"));
        // Returning false is a cancelled print dialog, so no file is written.
        w.askPrinter = [&](QWidget *, QPrinter &printer, int) {
            printer.setOutputFileName(none);
            return false;
        };
        w.actPrint->trigger();
        QVERIFY(!QFileInfo::exists(none));
    }

    // Each path that prints numbers its pages against the whole count.
    void printsPageNumbersOfTheWholeCountOnEveryPath()
    {
        QTemporaryDir dir;
        Report r;
        fill(r);
        ReportPreview w(r);
        w.openFile = [](const QString &) {};
        // Blanks are removed, because extracted PDF text spaces the words unpredictably.
        const QRegularExpression blanks(QStringLiteral("\\s+"));
        // the print dialog, to a PDF
        const QString pdf = dir.filePath(QStringLiteral("dialog.pdf"));
        w.askPrinter = [&](QWidget *, QPrinter &printer, int) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            return true;
        };
        w.actPrint->trigger();
        bool missing = false;
        QString text = pdfText(pdf, &missing).remove(blanks);
        // pdfText() reports through `missing` when the extraction tool is absent, and the test is
        // then skipped.
        if (missing)
            QSKIP("pdftotext (poppler-utils) is not installed");
        for (int page = 1; page <= 3; ++page)
            QVERIFY2(text.contains(QStringLiteral("第%1页共3页").arg(page)), qPrintable(text));
        // the PDF export of the preview
        const QString exported = dir.filePath(QStringLiteral("export.pdf"));
        QVERIFY(w.exportTo(ReportPreview::ExportKind::Pdf, exported));
        text = pdfText(exported).remove(blanks);
        QVERIFY2(text.contains(QStringLiteral("第3页共3页")), qPrintable(text));
        // the page as shown and as an image export: what the page holds
        for (const PageItem &it : r.pageItems(1))
            if (it.object == QStringLiteral("PageNo"))
                QCOMPARE(it.text, QStringLiteral("第2页 共3页"));
        QVERIFY(w.exportTo(ReportPreview::ExportKind::Jpeg, dir.filePath(QStringLiteral("page.jpg"))));
        for (const PageItem &it : r.pageItems(0))
            if (it.object == QStringLiteral("PageNo"))
                QCOMPARE(it.text, QStringLiteral("第1页 共3页"));
    }

    void pageSetupLaysTheReportOutAgain()
    {
        Report r;
        fill(r);
        ReportPreview w(r);
        QCOMPARE(w.pageCount(), 3);
        w.askPageSetup = [](QWidget *, QPrinter &printer) {
            // Only the orientation changes; the paper stays A4.
            printer.setPageOrientation(QPageLayout::Landscape);
            return true;
        };
        w.actPageSetup->trigger();
        QVERIFY(r.layout().page.landscape);
        QCOMPARE(r.layout().page.paper, QStringLiteral("A4"));
        // Landscape A4 holds fewer rows a page, so the 60 rows need four pages.
        QCOMPARE(w.pageCount(), 4); // fewer rows a page across
        // margins that leave no room are refused and change nothing
        QString told;
        w.inform = [&](QWidget *, const QString &t) { told = t; };
        w.askPageSetup = [](QWidget *, QPrinter &printer) {
            // Margins of 150 mm left and right leave no printable width on A4, so the setup is
            // refused and the margins stay at 10 mm on every side.
            printer.setPageMargins(QMarginsF(150, 10, 150, 10), QPageLayout::Millimeter);
            return true;
        };
        w.actPageSetup->trigger();
        QCOMPARE(told, QStringLiteral("纸张大小或页边距不正确"));
        QCOMPARE(r.layout().page.margins, QMarginsF(10, 10, 10, 10));
        // a custom paper of 20 m is refused as well
        w.askPageSetup = [](QWidget *, QPrinter &printer) {
            // 20000 mm is beyond kMaxLayoutLength, so this setup is refused with the message
            // naming the 2000 mm maximum.
            printer.setPageSize(QPageSize(QSizeF(20000, 20000), QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
            return true;
        };
        told.clear();
        w.actPageSetup->trigger();
        QCOMPARE(told, QStringLiteral("纸张大小或页边距超出范围(最大2000毫米)"));
        QVERIFY(r.layout().page.width() <= kMaxLayoutLength && r.layout().page.height() <= kMaxLayoutLength);
    }

    void fixedFormPreviewIsModalMaximisedAndFitsThePage()
    {
        auto form = createDomesticForm(DomesticKind::Sales, 10);
        // 30 lines with a tax rate of 10 and a discount of 95, which lay out on two pages.
        const SalesFixture f = salesFixture(30, 10, 95);
        prepareDomesticForm(*form, DomesticKind::Sales, f.header, f.lines, f.company, QStringLiteral("张三"));
        QString title;
        bool maximised = false, modal = false;
        int pages = 0;
        ReportPreview::ZoomMode mode = ReportPreview::ZoomMode::Percent;
        // Runs inside previewReport()'s modal loop, where the preview is the active modal widget.
        // actExit then closes it so previewReport() returns.
        QTimer::singleShot(0, [&] {
            auto *w = qobject_cast<ReportPreview *>(QApplication::activeModalWidget());
            QVERIFY(w);
            title = w->windowTitle();
            maximised = w->windowState() & Qt::WindowMaximized;
            modal = w->isModal();
            mode = w->zoomMode();
            pages = w->pageCount();
            w->actExit->trigger();
        });
        previewReport(form->Qreport);
        QCOMPARE(title, QStringLiteral("Marvix打印预览"));
        QVERIFY(maximised);
        QVERIFY(modal);
        QCOMPARE(mode, ReportPreview::ZoomMode::FitPage);
        QCOMPARE(pages, 2);
    }
};

// The Q_OBJECT class is declared in this .cpp, so the generated moc file is included here.
QTEST_MAIN(TestPreview)
#include "test_preview.moc"
