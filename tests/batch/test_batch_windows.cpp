/*
 * Drives the catalogue's batch windows through Qt Test: the sample catalogue window TFrkcsp with
 * its menu commands, the mark template window TFrmark and the picture import window TFrinput. Each
 * test builds a fresh test::TestHome with its own data module and seeds samples through seed or
 * seedCatalogue. It then drives a window either by running a menu caption through CommandTable
 * under the "kcsp:" prefix or by clicking its buttons directly. Dialogs are replaced by the
 * RecordingPrompts member and by lambdas placed in BatchHooks or TFrmark::hooks(), so results are
 * read from recorded messages, questions and database rows. init and cleanup wrap every test in
 * beginWindowTest/endWindowTest, and initTestCase registers the commands once so run can find
 * them.
 */
#include "catalogue/batchactions.h"
#include "catalogue/cataloguelist.h"
#include "catalogue/cataloguereports.h"
#include "catalogue/excelexport.h"
#include "catalogue/marks.h"
#include "catalogue/picturebatch.h"
#include "catalogue/ui/batch.h"
#include "catalogue/ui/export.h"
#include "catalogue/ui/input.h"
#include "catalogue/ui/kcsp.h"
#include "catalogue/ui/mark.h"
#include "catalogue/ui/register.h"
#include "data/dataset.h"
#include "data/dm.h"
#include "data/schema.h"
#include "kit/ui/pickerline.h"
#include "report/export.h"
#include "report/report.h"
#include "report/reportfiles.h"
#include "shell/dateformat.h"
#include "shell/protocols.h"
#include "shell/session.h"
#include "shell/ui/commands.h"
#include "shell/ui/prompts.h"
#include "support/docwindows.h"
#include "support/modal.h"
#include "support/office.h"
#include "support/testhome.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QtTest>

using namespace mx;

namespace {

// Converts a UTF-8 literal. The captions, SQL and expected messages in this file hold Chinese
// text, which only compares equal to the menu texts when decoded as UTF-8.
QString S(const char *s) {
    return QString::fromUtf8(s);
}

// Zero-pads n to ten decimal digits, so key(1) is "0000000001". Tests compare it with the intno
// values that the inserts produced, so key(2) names the second row added.
QString key(int n) {
    return QStringLiteral("%1").arg(n, 10, 10, QLatin1Char('0'));
}

// An editor with a line grid over one of the data module's line datasets.
class FakeEditor : public QWidget, public PickerLineTarget {
public:
    // The dataset is only pointed at, not owned. It must stay open and alive for as long as the
    // catalogue window may call back into this editor.
    FakeEditor(Dataset *lines, int code) : m_lines(lines), m_code(code) {}
    int pickerCallerCode() const override { return m_code; }
    // Reports a line only when the dataset is open and holds at least one row. The import commands
    // test this before writing.
    bool pickerHasLine() const override { return m_lines->isActive() && !m_lines->isEmpty(); }
    // Key and name are read from whatever row the dataset's cursor stands on, which is the line
    // the import writes over first.
    QString pickerLineKey() const override { return m_lines->value(S("intno")).toString(); }
    QString pickerLineName() const override { return m_lines->value(S("spmc")).toString(); }
    bool pickerLineWritable() const override { return writable; }
    // Puts the current row in edit mode once, writes every pair in the given order and posts once,
    // so all fields of one sample land in a single post.
    void setPickerLineFields(const QVector<QPair<QString, QVariant>> &fields) override {
        m_lines->edit();
        for (const auto &[name, value] : fields)
            m_lines->setValue(name, value);
        m_lines->post();
    }
    // Public so a test can turn it off before opening the catalogue and make every import refuse
    // the document.
    bool writable = true;

private:
    Dataset *m_lines;
    int m_code;
};

// `samples` samples G0001, G0002, … of one manufacturer, the first `marked` of them marked; returns
// their keys.
QStringList seed(Tfrdm &dm, int samples, int marked) {
    // All samples share one manufacturer named "A"; the returned Made handle is passed to each
    // addSample.
    const test::Made maker = test::addManufacturer(dm, S("A"));
    QStringList keys;
    for (int n = 1; n <= samples; ++n) {
        SampleForm f;
        // Pads n to four digits: n = 12 gives "G0012". Names therefore sort in key order, which
        // the picture tests rely on when they expect G0001 and G0002 as file names.
        f.gsbh = QStringLiteral("G%1").arg(n, 4, 10, QLatin1Char('0'));
        f.sphh = QStringLiteral("H%1").arg(n);
        f.spmc = QStringLiteral("P%1").arg(n);
        f.dj = QString::number(n);
        keys << test::addSample(dm, maker, f);
    }
    // Marks the first `marked` keys. mid(0, 0) is empty, so seed(dm, 4, 0) leaves every sample
    // unmarked.
    markSamples(dm.ADOCon, keys.mid(0, marked));
    return keys;
}

// A picture of a window in $MX_SHOT_DIR, when set, to be looked at.
void shot(QWidget *w, const char *name) {
    // Without the variable nothing is written, so an ordinary test run leaves no images behind.
    const QString dir = qEnvironmentVariable("MX_SHOT_DIR");
    if (!dir.isEmpty())
        w->grab().save(dir + QLatin1Char('/') + QString::fromLatin1(name) + S(".png"));
}

// Builds the command name as "kcsp:" plus the menu caption, which is how
// everyMenuItemHasItsCommand expects each item to be registered. The tests require the call to
// return true for every caption they use.
bool run(TFrkcsp *k, const char *caption) {
    return CommandTable::instance().run(S("kcsp:") + S(caption), k);
}

// Samples a trading office would send: pictures, barcodes, sizes, stock.
QStringList seedCatalogue(Tfrdm &dm, const QString &home) {
    // Fills the company header fields. The report tests look for the company's name in every
    // layout's output and in the yearly stock report's title.
    Connection &c = dm.ADOCon;
    c.exec(S("update company set name=:n, addr=:a, tel1='0579-85551234', fax='0579-85551235', "
             "email='sales@example.com'"),
           {{"n", S("义乌星辰进出口有限公司")}, {"a", S("浙江省义乌市国际商贸城三区 88 号")}});
    // A manufacturer with a telephone number and a contact person, so the internal quotation has
    // manufacturer details to print.
    const test::Made maker =
        test::addManufacturer(dm, S("金华陶瓷厂"), {{S("tel"), S("0579-1234567")}, {S("persondeal"), S("王经理")}});
    // the carton's sides give its volume, as the editor computes it
    const struct {
        const char *gsbh, *sphh, *spmc, *spmc1, *splbh, *barcode;
        double dj, djj, ss;
        // Carton sides as text, the way the editor receives them. The first row's 50×40×25 = 50
        // 000 is read back in quotationsAndStockReports as sptj 0.05.
        const char *l, *w, *h;
        QColor colour;
    } rows[] = {
        {"CB001", "MG-1001", "陶瓷马克杯", "Ceramic mug 350ml", "CUP", "6901234567892", 1.85, 1.2, 3, "50", "40",
         "25", QColor(200, 60, 60)},
        {"CB002", "MG-1002", "双层玻璃杯", "Double wall glass", "CUP", "6901234567908", 2.4, 1.6, 10, "50", "40",
         "31", QColor(60, 120, 200)},
        {"PL001", "PL-2001", "骨瓷餐盘 10寸", "Bone china plate 10\"", "", "6901234567915", 3.1, 2.05, 0, "45",
         "40", "45", QColor(60, 160, 90)},
        {"PL002", "PL-2002", "手绘果盘", "Hand painted fruit bowl", "", "", 4.75, 3.3, 5, "50", "38", "50",
         QColor(220, 170, 40)},
    };
    QStringList keys;
    int n = 0;
    // n counts rows from 1 and only chooses the movement figures below: the first row has month
    // intake, the second has month output, and the first three have year intake.
    for (const auto &r : rows) {
        ++n;
        SampleForm f;
        f.gsbh = S(r.gsbh);
        f.sphh = S(r.sphh);
        f.spmc = S(r.spmc);
        f.spmc1 = S(r.spmc1);
        f.splbh = S(r.splbh);
        f.barcode = S(r.barcode);
        f.dj = QString::number(r.dj);
        f.dj_j = QString::number(r.djj);
        // 48 pieces per carton. The stock update below sets sl to ss × 48, so the second row's 10
        // cartons give 480 pieces.
        f.sl_s = S("48");
        f.l = S(r.l);
        f.w = S(r.w);
        f.h = S(r.h);
        f.spmz = S("12.5");
        f.spzz = S("11");
        f.spbzxh = S("彩盒");
        f.spbzxh1 = S("colour box");
        const QString key = test::addSample(dm, maker, f);
        keys << key;
        // the stock and the month's and year's movements the postings left
        c.exec(S("update product set ss=:i, sl=:sl, sl_in_m=:im, sl_out_m=:om, sl_in_y=:iy, sl_out_y=:oy "
                 "where intno=:a"),
               {{"a", key},
                {"i", r.ss},
                {"sl", r.ss * 48},
                {"im", n == 1 ? 96.0 : 0.0},
                {"om", n == 2 ? 48.0 : 0.0},
                {"iy", n <= 3 ? 144.0 : 0.0},
                {"oy", 0.0}});
        // A 400×300 white image with a coloured disc for each sample. catalogueLayoutsRender
        // counts four non-null pictures in every layout.
        QImage img(400, 300, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        p.setBrush(r.colour);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRect(90, 40, 220, 220));
        // Painting is ended before the save so that the file holds the finished disc.
        p.end();
        // Pictures go into picture/<category>. The two rows with an empty category end up directly
        // in the picture folder.
        const QString folder = home + S("/picture/") + S(r.splbh);
        QDir().mkpath(folder);
        img.save(folder + S("/") + S(r.gsbh) + S(".jpg"), "JPEG");
    }
    // All four catalogue samples are marked, so the quick quotations, picture prints and stock
    // reports have rows without further setup.
    markSamples(c, keys);
    return keys;
}

} // namespace

// Qt Test class whose private slots run in declaration order, with init before and cleanup after
// each. m_prompts collects every message and question shown and hands out the queued answers.
class BatchWindows : public QObject {
    Q_OBJECT
    test::RecordingPrompts m_prompts;

private slots:
    // Runs once so every "kcsp:" caption used below resolves in CommandTable.
    void initTestCase() { registerCatalogueCommands(); }
    void init() {
        test::beginWindowTest(m_prompts);
    }
    void cleanup() { test::endWindowTest(); }

    // The quotation already holds one line with spmc 'old' and the editor stands on it. After the
    // import, no row keeps 'old': the three rows read back are P1, P2 and an empty one.
    void importIntoTheOpenQuotation() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        seed(dm, 3, 2);
        dm.ADOCon.exec(S("insert into bjdetail (intno, mainintno, spmc) values (:a, 'Q7', 'old')"),
                       {{"a", key(1)}});
        dm.AQbjdetail->setSql(S("SELECT * from bjdetail where mainintno='Q7' order by intno"));
        dm.AQbjdetail->open();
        FakeEditor editor(dm.AQbjdetail, CallerCodes::Quotation);
        // A QPointer because the catalogue closes itself after a successful import and may already
        // be gone when it is checked.
        QPointer<TFrkcsp> k = new TFrkcsp(dm, &editor, CallerCodes::Quotation);
        k->show();
        // another kind's lines are not open: that kind's message, nothing written, still open
        QVERIFY(run(k, "将选中样品导入订货单"));
        // Orders and export documents have no open line dataset here, so each command gives its
        // own message. The window must stay open, which is what the isVisible check confirms.
        QCOMPARE(m_prompts.messages, QStringList{BatchMsg::NoOrder});
        QVERIFY(run(k, "将选中样品导入出口单证"));
        QCOMPARE(m_prompts.messages.last(), BatchMsg::NoDocument);
        QVERIFY(k->isVisible());
        // the quotation takes both marked samples and keeps an empty line last
        QVERIFY(run(k, "将选中样品导入报价单"));
        // The close happens after the command returns, so the check waits until the window is
        // either deleted or hidden.
        QTRY_VERIFY(!k || !k->isVisible());
        QCOMPARE(dm.AQbjdetail->recordCount(), 3);
        QStringList spmc;
        for (int r = 0; r < 3; ++r)
            spmc << dm.AQbjdetail->value(r, dm.AQbjdetail->fieldIndex(S("spmc"))).toString();
        QCOMPARE(spmc, (QStringList{S("P1"), S("P2"), QString()}));
        // Checks the line the cursor is left on after the import.
        QCOMPARE(dm.AQbjdetail->recNo(), 2);
        // If the window deleted itself, the QPointer is null and this delete does nothing.
        delete k;
    }

    // 导入 into a document that may not be changed now (posted, or opened read-only) says why, as
    // the picker's double click does, writes nothing and leaves the catalogue open
    void importIntoADocumentThatMayNotChangeSaysWhy() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        seed(dm, 3, 2);
        dm.ADOCon.exec(S("insert into bjdetail (intno, mainintno, spmc) values (:a, 'Q7', 'old')"),
                       {{"a", key(1)}});
        dm.AQbjdetail->setSql(S("SELECT * from bjdetail where mainintno='Q7' order by intno"));
        dm.AQbjdetail->open();
        FakeEditor editor(dm.AQbjdetail, CallerCodes::Quotation);
        editor.writable = false;
        QPointer<TFrkcsp> k = new TFrkcsp(dm, &editor, CallerCodes::Quotation);
        k->show();
        QAction *item = nullptr;
        // Looks up the menu action by its caption, so the test triggers exactly what an operator
        // would click.
        for (QAction *a : k->MainMenu1->findChildren<QAction *>())
            if (a->text() == S("将选中样品导入报价单"))
                item = a;
        QVERIFY(item);
        // the double click says why
        k->DBGrid1DblClick();
        QCOMPARE(m_prompts.messages, QStringList{kNoLineGoods});
        m_prompts.messages.clear();
        item->trigger();
        QCOMPARE(m_prompts.messages, QStringList{kNoLineGoods});
        // Lets any deferred close run before the check that the window stayed open.
        QCoreApplication::processEvents();
        QVERIFY(k && k->isVisible());
        // Only the original 'old' line is in the table, and its name is unchanged.
        QCOMPARE(dm.ADOCon.scalar(S("select count(*) from bjdetail")).toInt(), 1);
        QCOMPARE(dm.ADOCon.scalar(S("select spmc from bjdetail")).toString(), S("old"));
        QCOMPARE(k->callerCode(), int(CallerCodes::Quotation));
        delete k;
    }

    void tooManyAreRefused() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        // 201 marked samples are enough to make the export document import refuse with TooMany
        // before writing any line.
        seed(dm, 201, 201);
        dm.AQoutwdetail->setSql(S("SELECT * from outwdetail order by intno"));
        dm.AQoutwdetail->open();
        FakeEditor editor(dm.AQoutwdetail, CallerCodes::ExportDocs);
        auto *k = new TFrkcsp(dm, &editor, CallerCodes::ExportDocs);
        k->show();
        QVERIFY(run(k, "将选中样品导入出口单证"));
        QCOMPARE(m_prompts.messages, QStringList{BatchMsg::TooMany});
        QCOMPARE(dm.ADOCon.scalar(S("select count(*) from outwdetail")).toInt(), 0);
        QVERIFY(k->isVisible());
        delete k;
    }

    void customerImportNeedsTheSampleList() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        seed(dm, 2, 2);
        QWidget owner;
        // Opened without a caller code, so no customer sample list is behind the window and that
        // import has nowhere to go.
        auto *k = new TFrkcsp(dm, &owner);
        k->show();
        QVERIFY(run(k, "将选中样品导入客户样品"));
        QCOMPARE(m_prompts.messages, QStringList{BatchMsg::NoCustomerSamples});
        delete k;
    }

    void deleteMarkedAsksTheOperatorAndConfirms() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        seed(dm, 3, 2);
        QWidget owner;
        auto *k = new TFrkcsp(dm, &owner);
        k->show();
        QString typed;
        // Replaces the number prompt: whatever `typed` holds when a command runs is the operator's
        // answer.
        BatchHooks::current().askText = [&typed](QWidget *, const QString &, const QString &) {
            return typed;
        };
        // a wrong number deletes nothing
        typed = S("999");
        QVERIFY(run(k, "删除所选样品"));
        QCOMPARE(dm.ADOCon.scalar(S("select count(*) from product")).toInt(), 3);
        // cancelled confirmation deletes nothing
        typed = S(" 473 ");
        m_prompts.answers = {false};
        QVERIFY(run(k, "删除所选样品"));
        QCOMPARE(m_prompts.questions.last(), BatchMsg::DeleteMarkedConfirm);
        QCOMPARE(dm.ADOCon.scalar(S("select count(*) from product")).toInt(), 3);
        m_prompts.answers = {true};
        // Confirmed, the two marked samples go. One product is left, and the window's list shows
        // it.
        QVERIFY(run(k, "删除所选样品"));
        QCOMPARE(dm.ADOCon.scalar(S("select count(*) from product")).toInt(), 1);
        QCOMPARE(k->list()->recordCount(), 1);
        delete k;
    }

    void markAllShowMarkedAndClear() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        const QStringList keys = seed(dm, 4, 0);
        QWidget owner;
        auto *k = new TFrkcsp(dm, &owner);
        k->show();
        QVERIFY(run(k, "选择全部样品"));
        QCOMPARE(dm.ADOCon.scalar(S("select count(*) from product where szbj=:t"), {{"t", true}}).toInt(), 4);
        // One mark is cleared behind the window's back. "Show marked" then lists 3, so it reads
        // the marks from the table, not from the earlier state.
        dm.ADOCon.exec(S("update product set szbj=:f where intno=:k"), {{"f", false}, {"k", keys[1]}});
        QVERIFY(run(k, "显示被选中样品"));
        QCOMPARE(k->list()->recordCount(), 3);
        QVERIFY(run(k, "清除选择标记"));
        QCOMPARE(dm.ADOCon.scalar(S("select count(*) from product where szbj=:t"), {{"t", true}}).toInt(), 0);
        delete k;
    }

    void excelDialogExportsAndOpensTheWrittenFile() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        seed(dm, 3, 2);
        QWidget owner;
        auto *k = new TFrkcsp(dm, &owner);
        k->show();
        QString opened;
        bool existedWhenOpened = false;
        // Answers only the Excel save dialog, with "out" in the folder it offers; any other save
        // dialog gets an empty path.
        BatchHooks::current().askSaveFile = [](QWidget *, const QString &caption, const QString &folder,
                                               const QString &file, const QString &) {
            return caption == ExcelMsg::SaveTitle ? folder + S("/") + S("out") : QString();
        };
        // Records the path handed to the opener and whether the file already existed at that
        // moment, which shows the export wrote the workbook before opening it.
        BatchHooks::current().openFile = [&](const QString &p) {
            opened = p;
            existedWhenOpened = QFileInfo::exists(p);
        };
        // The export dialog is a child of the catalogue, and the catalogue stays disabled until
        // the dialog closes.
        k->exportClick();
        QVERIFY(!k->isEnabled());
        auto *d = k->findChild<Tfrexport *>();
        QVERIFY(d);
        QTRY_VERIFY(dm.AQexport->isActive());
        // One row per exportable field: 31 in all, and row 2 shows the field 品名.
        QCOMPARE(dm.AQexport->recordCount(), 31);
        QCOMPARE(d->DBGrid1->model()->index(2, 1).data().toString(), S("品名"));
        shot(d, "export");
        // After ticking row 2, the chosen fields read from the database are gsbh and spmc. The
        // check-box then chooses all 31.
        d->ToggleBoolCell(2);
        QCOMPARE(chosenExportFields(dm.ADOCon), (QStringList{S("gsbh"), S("spmc")}));
        d->CheckBox1->click();
        QCOMPARE(chosenExportFields(dm.ADOCon).size(), 31);
        d->Button1->click();
        // The extension is added and the file lands in the excel folder of the test home.
        QCOMPARE(opened, home.folder() + S("/excel/out.xlsx"));
        QVERIFY(existedWhenOpened);
        // no workbook was there yet, so none can be open
        QVERIFY(!m_prompts.messages.contains(ExcelMsg::closeFirst(opened)));
        // The second export finds the workbook written by the first and asks for it to be closed
        // first.
        d->Button1->click();
        QVERIFY(m_prompts.messages.contains(ExcelMsg::closeFirst(opened)));
        // Closing the dialog gives the catalogue back; QTRY waits because the re-enable may come
        // after the click returns.
        d->Button2->click();
        QTRY_VERIFY(k->isEnabled());
        delete k;
    }

    void reportsNeedMarkedSamples() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        // Two samples, none marked. Each of the four print commands must say NothingMarked and
        // never reach preview.
        seed(dm, 2, 0);
        installFactoryLayouts(S(MX_SOURCE_DIR "/resources/report0"));
        int previews = 0;
        // Counts previews instead of showing them.
        BatchHooks::current().preview = [&previews](report::Report &, QWidget *, bool) { ++previews; };
        QWidget owner;
        auto *k = new TFrkcsp(dm, &owner);
        k->show();
        for (const char *c : {"快捷客户报价单", "快捷内部报价单", "浏览选中样品图片", "显示打印图象集"})
            QVERIFY(run(k, c));
        QCOMPARE(m_prompts.messages, QStringList(4, ReportMsg::NothingMarked));
        QCOMPARE(previews, 0);
        delete k;
    }

    void everyMenuItemHasItsCommand() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        QWidget owner;
        auto *k = new TFrkcsp(dm, &owner);
        // These three actions are handled by the window itself and have no command. They are left
        // out of the count, as are separators.
        const QList<QAction *> own{k->N_multiFind, k->N_priceToggle, k->N_browse};
        int linked = 0;
        // Walks every top-level menu's items. The caption of each remaining item must be a
        // registered "kcsp:" command, and the QVERIFY2 names any item that is not.
        for (QAction *menu : k->MainMenu1->actions())
            for (QAction *a : menu->menu()->actions()) {
                if (a->isSeparator() || own.contains(a))
                    continue;
                ++linked;
                QVERIFY2(CommandTable::instance().has(S("kcsp:") + a->text()), qPrintable(a->text()));
            }
        // 21 items are linked this way. The 导出 command and M17 are registered as well.
        QCOMPARE(linked, 21);
        QVERIFY(CommandTable::instance().has(S("kcsp:导出")));
        QVERIFY(CommandTable::instance().has(S("M17")));
        delete k;
    }

    // an operator without the price rights and the samples' modify right: the price prints and the
    // layout designs are off and say so when reached, and so is the stock cartons' rewrite; the
    // picture prints and the restore of a layout work as for anyone
    void menuItemsOfAnOperatorWithoutPriceRights() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        seedCatalogue(dm, home.folder());
        installFactoryLayouts(S(MX_SOURCE_DIR "/resources/report0"));
        // Switches on the domestic option for this office, as the rights tests that follow expect.
        test::setOtherOptions(dm, [](OtherSettingsPage &p) { p.domestic = true; });
        // Stock is zeroed, so a refused stock carton rewrite is seen as ss staying 0.
        dm.ADOCon.exec(S("update product set ss=0"));
        // Operator 001 holds r, a, d and h on product but not w or z.
        dm.ADOCon.exec(
            S("insert into oprhto (opno, tablename, r, a, w, d, z, h) values ('001', 'product', :t, :t, "
              ":f, :t, :f, :t)"),
            {{"t", true}, {"f", false}});
        session().OperatorNo = S("001");
        int previews = 0;
        QString designed;
        BatchHooks::current().preview = [&previews](report::Report &, QWidget *, bool) { ++previews; };
        BatchHooks::current().design = [&designed](QWidget *, const QString &path) { designed = path; };
        QWidget owner;
        auto *k = new TFrkcsp(dm, &owner);
        k->show();
        auto item = [k](const char *caption) -> QAction * {
            for (QAction *menu : k->MainMenu1->actions())
                for (QAction *a : menu->menu()->actions())
                    if (a->text() == S(caption))
                        return a;
            return nullptr;
        };
        // Each item must be greyed in the menu and, when run anyway, refuse with the no-rights
        // message and reach no preview.
        for (const char *c : {"快捷客户报价单", "快捷内部报价单", "打印月报表", "打印年报表"}) {
            QVERIFY2(item(c) && !item(c)->isEnabled(), c);
            m_prompts.messages.clear();
            QVERIFY(run(k, c));
            QCOMPARE(m_prompts.messages, QStringList{S("该用户无权使用此功能！")});
        }
        QCOMPARE(previews, 0);
        for (const char *c : {"设计客户报价单", "设计内部报价单", "计算库存箱数"}) {
            QVERIFY2(item(c) && !item(c)->isEnabled(), c);
            m_prompts.messages.clear();
            QVERIFY(run(k, c));
            QCOMPARE(m_prompts.messages, QStringList{S("该用户无权使用此功能！")});
        }
        QVERIFY(designed.isEmpty());
        // CB002 was seeded with 10 cartons. A rewrite would have put a value back; 0 shows the
        // refused rewrite wrote nothing.
        QCOMPARE(dm.ADOCon.scalar(S("select ss from product where gsbh='CB002'")).toDouble(), 0.0);
        // the picture prints carry 销售价: refused as the other price prints are
        for (const char *c : {"浏览选中样品图片", "显示打印图象集"}) {
            QVERIFY2(item(c) && !item(c)->isEnabled(), c);
            m_prompts.messages.clear();
            QVERIFY(run(k, c));
            QCOMPARE(m_prompts.messages, QStringList{S("该用户无权使用此功能！")});
        }
        QCOMPARE(previews, 0);
        // restoring a layout is the administrator's, as designing one is
        QVERIFY(item("恢复客户报价单默认样式") && !item("恢复客户报价单默认样式")->isEnabled());
        // Questions are cleared so the check shows that the refused restore never asked whether to
        // restore.
        m_prompts.questions.clear();
        QVERIFY(run(k, "恢复客户报价单默认样式"));
        QCOMPARE(m_prompts.questions, QStringList());
        QCOMPARE(m_prompts.messages.last(), S("该用户无权使用此功能！"));
        delete k;
    }

    // Each catalogue item that writes shared rows or shows prices follows its right, for an
    // operator who lacks that one right: off in the menu, refused when reached, nothing written;
    // the items guarded by other rights stay on.
    void catalogueItemsFollowTheirRights_data() {
        // Each row removes one right (flag) on one table and lists the items among the four
        // watched ones that must then be off.
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("flag");
        QTest::addColumn<QStringList>("off");
        QTest::newRow("product w") << S("product") << S("w") << QStringList{S("计算库存箱数")};
        QTest::newRow("product z") << S("product") << S("z")
                                   << QStringList{S("设计客户报价单"), S("设计内部报价单")};
        QTest::newRow("customer r") << S("customer") << S("r")
                                    << QStringList{S("设计客户报价单"), S("设计内部报价单")};
        // the internal quote prints 厂价 and the manufacturer's name, contact and telephone
        QTest::newRow("provider r") << S("provider") << S("r")
                                    << QStringList{S("进货价显示/隐藏"), S("设计内部报价单")};
    }
    void catalogueItemsFollowTheirRights() {
        QFETCH(QString, table);
        QFETCH(QString, flag);
        QFETCH(QStringList, off);
        test::TestHome home;
        Tfrdm &dm = home.dm();
        seedCatalogue(dm, home.folder());
        installFactoryLayouts(S(MX_SOURCE_DIR "/resources/report0"));
        test::setOtherOptions(dm, [](OtherSettingsPage &p) { p.domestic = true; });
        dm.ADOCon.exec(S("update product set ss=0"));
        // bz starts false so that a price toggle that went through shows as bz turning true.
        dm.ADOCon.exec(S("update dateconfig set bz=:f"), {{"f", false}});
        // Grants all six flags on the row's table, then the next statement clears just the one
        // named by the row. The flag is a column name, so it is put into the SQL text rather than
        // bound.
        dm.ADOCon.exec(
            S("insert into oprhto (opno, tablename, r, a, w, d, z, h) values ('001', :k, :t, :t, :t, "
              ":t, :t, :t)"),
            {{"k", table}, {"t", true}});
        dm.ADOCon.exec(S("update oprhto set %1=:f where tablename=:k").arg(flag),
                       {{"k", table}, {"f", false}});
        session().OperatorNo = S("001");
        QString designed;
        BatchHooks::current().design = [&designed](QWidget *, const QString &path) { designed = path; };
        QWidget owner;
        QPointer<TFrkcsp> k = new TFrkcsp(dm, &owner);
        k->show();
        auto item = [k](const QString &caption) -> QAction * {
            for (QAction *menu : k->MainMenu1->actions())
                for (QAction *a : menu->menu()->actions())
                    if (a->text() == caption)
                        return a;
            return nullptr;
        };
        const QStringList all{S("计算库存箱数"), S("设计客户报价单"), S("设计内部报价单"),
                              S("进货价显示/隐藏")};
        for (const QString &c : all) {
            QVERIFY2(item(c), qPrintable(c));
            QVERIFY2(item(c)->isEnabled() == !off.contains(c), qPrintable(c));
        }
        // Pops up the menu holding the first item that should be off and takes a shot of it. The
        // short wait lets it paint; the menu is hidden again before the test goes on.
        if (QMenu *menu = item(off.first())->parentWidget()
                              ? qobject_cast<QMenu *>(item(off.first())->parentWidget())
                              : nullptr) {
            menu->popup(k->mapToGlobal(QPoint(0, 0)));
            QTest::qWait(20);
            shot(menu, qPrintable(S("catalogue_rights_") + table + flag));
            menu->hide();
        }
        // reached all the same, an item that is off refuses and writes nothing
        for (const QString &c : off) {
            m_prompts.messages.clear();
            // The price toggle is one of the window's own actions with no command, so it is
            // reached through its click handler.
            if (c == S("进货价显示/隐藏"))
                k->priceToggleClick();
            else
                QVERIFY(run(k, c.toUtf8().constData()));
            QCOMPARE(m_prompts.messages, QStringList{S("该用户无权使用此功能！")});
        }
        QVERIFY(designed.isEmpty());
        QVERIFY(!dm.ADOCon.scalar(S("select bz from dateconfig")).toBool());
        QCOMPARE(dm.ADOCon.scalar(S("select ss from product where gsbh='CB002'")).toDouble(), 0.0);
        // the items left on work
        if (!off.contains(S("计算库存箱数"))) {
            // Enabled, the rewrite puts CB002 back from its pieces: 480 / 48 = 10 cartons.
            item(S("计算库存箱数"))->trigger();
            QCOMPARE(dm.ADOCon.scalar(S("select ss from product where gsbh='CB002'")).toDouble(), 10.0);
        }
        if (!off.contains(S("设计客户报价单"))) {
            item(S("设计客户报价单"))->trigger();
            QCOMPARE(QFileInfo(designed).fileName(), S("kcsp2.rmf"));
        }
        if (!off.contains(S("进货价显示/隐藏"))) {
            item(S("进货价显示/隐藏"))->trigger();
            QVERIFY(dm.ADOCon.scalar(S("select bz from dateconfig")).toBool());
        }
        delete k;
    }

    void designAndRestoreLayouts() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        // Puts the factory layout files in place; every report and design test needs them.
        installFactoryLayouts(S(MX_SOURCE_DIR "/resources/report0"));
        QString designed;
        BatchHooks::current().design = [&designed](QWidget *, const QString &path) { designed = path; };
        QWidget owner;
        auto *k = new TFrkcsp(dm, &owner);
        k->show();
        QVERIFY(run(k, "设计客户报价单"));
        // The customer quotation's layout is kcsp2.rmf in the report folder; the internal one is
        // kcsp.rmf.
        QCOMPARE(QFileInfo(designed).fileName(), S("kcsp2.rmf"));
        QCOMPARE(QFileInfo(designed).dir().dirName(), S("report"));
        QVERIFY(run(k, "设计内部报价单"));
        QCOMPARE(QFileInfo(designed).fileName(), S("kcsp.rmf"));
        // a changed layout comes back from the factory copy; refused, it stays
        QFile f(designed);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("{}");
        f.close();
        m_prompts.answers = {false, true};
        QVERIFY(run(k, "恢复内部报价单默认样式"));
        QCOMPARE(QFileInfo(designed).size(), 2);
        QVERIFY(run(k, "恢复内部报价单默认样式"));
        QCOMPARE(m_prompts.questions, (QStringList{ReportMsg::RestoreAsk, ReportMsg::RestoreAsk}));
        QCOMPARE(m_prompts.messages.last(), ReportMsg::Restored);
        // After the restore the file is far larger than two bytes, so it was copied back from the
        // factory file.
        QVERIFY(QFileInfo(designed).size() > 1000);
        // With its factory copy removed, the customer layout's restore ends in RestoreFailed.
        QFile::remove(factoryReportFilePath(S("kcsp2.rmf")));
        QVERIFY(run(k, "恢复客户报价单默认样式"));
        QCOMPARE(m_prompts.messages.last(), ReportMsg::RestoreFailed);
        delete k;
    }

    void quotationsAndStockReports() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        const QStringList keys = seedCatalogue(dm, home.folder());
        installFactoryLayouts(S(MX_SOURCE_DIR "/resources/report0"));
        QStringList texts;
        // Each preview prepares the report and keeps its text dump, which the checks then search.
        BatchHooks::current().preview = [&texts](report::Report &r, QWidget *, bool) {
            r.prepare();
            texts << r.dumpText();
        };
        QWidget owner;
        auto *k = new TFrkcsp(dm, &owner);
        k->show();
        QVERIFY(run(k, "快捷客户报价单"));
        QVERIFY(run(k, "快捷客户报价单"));
        QVERIFY(run(k, "快捷内部报价单"));
        QCOMPARE(texts.size(), 3);
        QVERIFY(m_prompts.messages.isEmpty());
        // 3 cartons of 0.05: 0.150 for the customer, twice the same; the carton's own 0.050 inside
        QVERIFY2(texts[0].contains(S("\t0.150")), qPrintable(texts[0]));
        QCOMPARE(texts[1], texts[0]);
        // The internal quotation prints the carton's own 0.050 and no total of 0.150.
        QVERIFY(texts[2].contains(S("\t0.050")));
        QVERIFY(!texts[2].contains(S("\t0.150")));
        QCOMPARE(dm.ADOCon.scalar(S("select sptj from product where intno=:k"), {{"k", keys[0]}}).toDouble(),
                 0.05);
        QCOMPARE(k->list()->recordCount(), 4); // the list keeps the marked samples

        // month: movements of the month only, by article number; year: also the third sample
        texts.clear();
        QVERIFY(run(k, "打印月报表"));
        QVERIFY(run(k, "打印年报表"));
        QVERIFY(texts[0].contains(S("产品库存月报表")));
        QVERIFY(texts[0].contains(S("MG-1001")) && texts[0].contains(S("MG-1002")));
        QVERIFY(!texts[0].contains(S("PL-2001")));
        QVERIFY(texts[0].indexOf(S("MG-1001")) < texts[0].indexOf(S("MG-1002")));
        QVERIFY(texts[1].contains(S("义乌星辰进出口有限公司产品库存年报表")));
        QVERIFY(texts[1].contains(S("PL-2001")));
        delete k;
    }

    // Every factory layout of the catalogue over real samples with pictures, as PDF (kept in
    // $MX_RENDER_DIR when set, to be looked at).
    void catalogueLayoutsRender() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        seedCatalogue(dm, home.folder());
        installFactoryLayouts(S(MX_SOURCE_DIR "/resources/report0"));
        QString out = qEnvironmentVariable("MX_RENDER_DIR");
        if (out.isEmpty())
            out = home.folder();
        // The marked list and the configuration are opened by hand, as the commands would do,
        // before the layouts are loaded directly.
        openMarkedList(*dm.Aqkcsp);
        dm.Atconfig->open();
        // Reopened so that the company row updated by seedCatalogue is read fresh.
        dm.ATcompany->close();
        dm.ATcompany->open();
        for (CatalogueLayout l : {CatalogueLayout::CustomerQuote, CatalogueLayout::InternalQuote,
                                  CatalogueLayout::Pictures, CatalogueLayout::PictureSet}) {
            report::Report r;
            QString error;
            QVERIFY2(loadCatalogueLayout(r, l, dm.Aqkcsp, dm.ATcompany, dm.Atconfig, &error),
                     qPrintable(error));
            r.prepare();
            QVERIFY2(r.warnings().isEmpty(), qPrintable(r.warnings().join(S("\n"))));
            const QString text = r.dumpText();
            // On the first page, every text of 14 points or more must be set in 宋体.
            for (const report::PageItem &it : r.pageItems(0))
                if (it.kind == report::ObjectKind::Text && it.style.font.pointSize >= 14)
                    QCOMPARE(it.style.font.family, S("宋体"));
            QVERIFY(text.contains(S("义乌星辰进出口有限公司")));
            QVERIFY(text.contains(S("MG-1001")));
            QVERIFY(text.contains(S("6901234567892")));
            int pictures = 0;
            // Counts non-null pictures across all pages: one for each of the four marked samples.
            for (int p = 0; p < r.pageCount(); ++p)
                for (const report::PageItem &it : r.pageItems(p))
                    if (it.kind == report::ObjectKind::Picture && !it.image.isNull())
                        ++pictures;
            QCOMPARE(pictures, 4);
            QVERIFY(report::exportPdf(r, out + S("/") + catalogueLayoutFile(l) + S(".pdf")));
        }
        Tfrrproduct1 month(dm.ADOCon, false);
        // Only the first two samples have movements in the month, so the month report has 2 rows.
        QCOMPARE(month.rowCount(), 2);
        // the titles are set in 宋体
        month.Qreport.prepare();
        bool titled = false;
        for (const report::PageItem &it : month.Qreport.pageItems(0))
            if (it.text.endsWith(S("产品库存月报表"))) {
                titled = true;
                QCOMPARE(it.style.font.family, S("宋体"));
                QCOMPARE(it.style.font.pointSize, 16.0);
                QVERIFY(it.style.font.bold && it.style.font.underline);
            }
        QVERIFY(titled);
        // The preview window's title the month report carries.
        QCOMPARE(month.Qreport.title(), S("Marvix打印预览"));
        QVERIFY(report::exportPdf(month.Qreport, out + S("/rproduct1.pdf")));
    }

    void markTemplates() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        const QString picA = home.folder() + S("/a.jpg");
        QImage(40, 30, QImage::Format_RGB32).save(picA, "JPEG");
        // Fields in order: an empty intno, then name, front, side, inner, and two picture paths.
        // Template A has pictures and B has none.
        addMark(c, {QString(), S("A"), S("front A"), S("side A"), S("inner A"), picA, picA});
        addMark(c, {QString(), S("B"), S("front B"), S("side B"), S("inner B"), QString(), QString()});
        QWidget main;
        // The main window is disabled while the mark window is open. Button4 must re-enable it,
        // which the end of the test checks.
        main.setEnabled(false);
        auto *w = new TFrmark(dm, &main);
        w->show();
        QCOMPARE(w->windowTitle(), MarkMsg::Caption);
        QCOMPARE(w->Edit1->text(), S("A"));
        QCOMPARE(w->frontPicture(), picA);

        // 保存 writes the template shown, not the row the grid stands on
        dm.AQmark->moveTo(1);
        w->Memo2->setPlainText(S("front A2"));
        w->Button1->click();
        QCOMPARE(loadMark(c, key(1)).rmark, S("front A2"));
        QCOMPARE(loadMark(c, key(2)).rmark, S("front B"));

        // 删除 asks first; refused, nothing goes
        w->DBGrid1CellClick(0);
        m_prompts.answers = {false};
        w->Button3->click();
        QCOMPARE(m_prompts.questions.last(), MarkMsg::DeleteConfirm);
        QCOMPARE(c.scalar(S("select count(*) from mark")).toInt(), 2);
        // confirmed: B is shown whole, and a 保存 keeps none of A's pictures
        m_prompts.answers = {true};
        w->Button3->click();
        QCOMPARE(c.scalar(S("select count(*) from mark")).toInt(), 1);
        QCOMPARE(w->Edit1->text(), S("B"));
        QCOMPARE(w->frontPicture(), QString());
        // Saving after the delete must not carry A's picture paths over to B.
        w->Button1->click();
        QCOMPARE(loadMark(c, key(2)).rpicpath, QString());
        QCOMPARE(loadMark(c, key(2)).npicpath, QString());

        // names are neither required nor unique; the order sheets take the first
        for (const char *name : {"", "SAME", "SAME"}) {
            w->Button2->click();
            // Pressing add keeps the shown template's side text as the start of the new one.
            QCOMPARE(w->Memo3->toPlainText(), S("side B")); // kept as the template of the new mark
            w->Edit1->setText(S(name));
            w->Memo2->setPlainText(S(name) + S(" front"));
            w->Button1->click();
        }
        QCOMPARE(c.scalar(S("select count(*) from mark")).toInt(), 4);
        QCOMPARE(c.scalar(S("select count(*) from mark where mark=''")).toInt(), 1);
        QCOMPARE(findMarkByName(c, S("SAME")).intno, key(4));

        // pictures: only BMP or JPG
        TFrmark::hooks().askPicture = [](QWidget *) { return S("/tmp/x.png"); };
        w->Button7->click();
        QCOMPARE(m_prompts.messages.last(), MarkMsg::NotPicture);
        QString edited;
        TFrmark::hooks().askPicture = [picA](QWidget *) { return picA; };
        TFrmark::hooks().startEditor = [&edited](const QString &p) { edited = p; };
        // Button5 takes the inner picture, Button10 opens it in the editor hook and Button8 clears
        // it.
        w->Button5->click();
        QCOMPARE(w->innerPicture(), picA);
        w->Button10->click();
        QCOMPARE(edited, picA);
        w->Button8->click();
        QCOMPARE(w->innerPicture(), QString());

        // a double click from the menu does nothing; 返回 gives the main window back
        shot(w, "mark");
        // Opened without a caller code, so a double-click picks nothing and the window stays open.
        w->DBGrid1DblClick();
        QVERIFY(w->isVisible());
        w->Button4->click();
        QVERIFY(main.isEnabled());
    }

    // a double click on either picture edits it; a template deleted meanwhile is not saved as if it
    // were there; a picture path longer than its column is refused
    void markPicturesAndSaves() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        const QString pic = home.folder() + S("/a.jpg");
        QImage(40, 30, QImage::Format_RGB32).save(pic, "JPEG");
        addMark(c, {QString(), S("A"), S("front A"), S("side A"), S("inner A"), pic, pic});
        QWidget main;
        auto *w = new TFrmark(dm, &main);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        // The hooks are saved here and restored at the end so the replaced editor and picker do
        // not leak into later tests.
        const TFrmark::Hooks saved = TFrmark::hooks();
        QStringList edited;
        TFrmark::hooks().startEditor = [&edited](const QString &p) { edited << p; };
        QTest::mouseDClick(w->Image1, Qt::LeftButton);
        QTest::mouseDClick(w->Image2, Qt::LeftButton);
        QCOMPARE(edited, (QStringList{pic, pic}));

        // a path longer than the column (of 255) does not fit
        const int width = findColumn(S("mark"), S("rpicpath"))->width;
        // Grows the folder by "/" plus 100 characters until the folder plus "/b.jpg" (6
        // characters) exceeds the column. With a width of 255, for example, the loop stops once
        // the folder is longer than 249 characters.
        QString longDir = home.folder();
        while (longDir.size() + 6 <= width)
            longDir += S("/") + QString(100, QLatin1Char('d'));
        QDir().mkpath(longDir);
        const QString longPic = longDir + S("/b.jpg");
        QVERIFY(longPic.size() > width);
        QImage(40, 30, QImage::Format_RGB32).save(longPic, "JPEG");
        TFrmark::hooks().askPicture = [longPic](QWidget *) { return longPic; };
        m_prompts.messages.clear();
        QTest::mouseClick(w->Button7, Qt::LeftButton);
        // The refusal names the column width and leaves the front picture as it was.
        QCOMPARE(m_prompts.messages, QStringList{S("图片路径超过%1个字符,请选择路径较短的图片!").arg(width)});
        QCOMPARE(w->frontPicture(), pic);

        // saved on another PC since it was shown: 保存 says so, keeps the other PC's text and shows it;
        // a 保存 then goes through
        const QString key = c.scalar(S("select intno from mark")).toString();
        // Another connection changes the side text. The window's next save sees the row changed
        // under it, keeps the stored text and reloads what it shows.
        home.openSecondConnection()->exec(S("update mark set lmark = 'side C' where intno = :k"), {{S("k"), key}});
        m_prompts.messages.clear();
        w->Memo2->setPlainText(S("front B"));
        QTest::mouseClick(w->Button1, Qt::LeftButton);
        QCOMPARE(m_prompts.messages, QStringList{S("该记录已被其他用户删除或修改,请刷新后重试!")});
        QCOMPARE(loadMark(c, key).rmark, S("front A"));
        QCOMPARE(w->Memo3->toPlainText(), S("side C"));
        QCOMPARE(w->Memo2->toPlainText(), S("front A"));
        w->grab().save(QDir::temp().filePath(S("mark_other_pc.png")));
        w->Memo2->setPlainText(S("front B"));
        QTest::mouseClick(w->Button1, Qt::LeftButton);
        // The second save goes through without adding a message and keeps the other connection's
        // side text.
        QCOMPARE(m_prompts.messages.size(), 1);
        QCOMPARE(loadMark(c, key).rmark, S("front B"));
        QCOMPARE(loadMark(c, key).lmark, S("side C"));

        // deleted on another PC: 保存 says so and stores nothing
        c.exec(S("delete from mark"));
        m_prompts.messages.clear();
        w->Memo2->setPlainText(S("front A2"));
        QTest::mouseClick(w->Button1, Qt::LeftButton);
        QCOMPARE(m_prompts.messages, QStringList{S("该记录已被其他用户删除或修改,请刷新后重试!")});
        QCOMPARE(c.scalar(S("select count(*) from mark")).toInt(), 0);
        w->close();
        TFrmark::hooks() = saved;
    }

    // an office without templates: 保存 of a name and text typed says to press 添加 first and
    // stores nothing; after 添加 the same 保存 stores them, and the next 保存 changes that template
    void markSavedWithoutTemplatesSaysToAddFirst() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        QCOMPARE(c.scalar(S("select count(*) from mark")).toInt(), 0);
        QWidget main;
        QPointer<TFrmark> w = new TFrmark(dm, &main);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        // Replaces the name and front text the way an operator would: the name is selected and
        // retyped, and Memo2 gets Ctrl+A before the typing.
        auto type = [&] {
            w->Edit1->setFocus(Qt::MouseFocusReason);
            w->Edit1->selectAll();
            QTest::keyClicks(w->Edit1, S("ACME"));
            w->Memo2->setFocus(Qt::MouseFocusReason);
            QTest::keyClick(w->Memo2, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(w->Memo2, S("ACME NINGBO"));
        };
        type();
        m_prompts.messages.clear();
        QTest::mouseClick(w->Button1, Qt::LeftButton); // 保存
        // With no template in the table, the first save only asks for add to be pressed and stores
        // nothing.
        QCOMPARE(m_prompts.messages, QStringList{MarkMsg::AddFirst});
        QCOMPARE(c.scalar(S("select count(*) from mark")).toInt(), 0);
        QTest::mouseClick(w->Button2, Qt::LeftButton); // 添加
        type();
        QTest::mouseClick(w->Button1, Qt::LeftButton);
        QCOMPARE(c.scalar(S("select count(*) from mark")).toInt(), 1);
        QCOMPARE(findMarkByName(c, S("ACME")).rmark, S("ACME NINGBO"));
        QCOMPARE(w->DBGrid1->model()->rowCount(), 1);
        // Appended to the current text; the save changes the same row, so the count stays 1.
        QTest::keyClicks(w->Memo2, S(" CHINA"));
        QTest::mouseClick(w->Button1, Qt::LeftButton);
        QCOMPARE(c.scalar(S("select count(*) from mark")).toInt(), 1);
        QCOMPARE(findMarkByName(c, S("ACME")).rmark, S("ACME NINGBO CHINA"));
        // Only the first save produced a message.
        QCOMPARE(m_prompts.messages, QStringList{MarkMsg::AddFirst});
        w->close();
    }

    void markPickerWritesTheName() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        addMark(dm.ADOCon, {QString(), S("M-ONE"), S("x"), S("y"), S("z"), QString(), QString()});
        addMark(dm.ADOCon, {QString(), S("M-TWO"), S("x"), S("y"), S("z"), QString(), QString()});
        for (int code : {CallerCodes::CustomerSummary, CallerCodes::SampleEditor}) {
            QWidget sheet;
            auto *box = new QLineEdit(&sheet);
            // The window writes the chosen name into the child named Edit5 of its parent for these
            // two caller codes.
            box->setObjectName(S("Edit5"));
            sheet.setEnabled(false);
            QPointer<TFrmark> w = new TFrmark(dm, &sheet, code);
            w->show();
            // Both the grid's current index and the dataset are moved to the second template,
            // M-TWO.
            w->DBGrid1->setCurrentIndex(w->DBGrid1->model()->index(1, 0));
            dm.AQmark->moveTo(1);
            w->DBGrid1DblClick();
            QCOMPARE(box->text(), S("M-TWO"));
            // After picking, the window deletes itself and gives the sheet back, which is why it
            // is held by a QPointer.
            QTRY_VERIFY(!w);
            QVERIFY(sheet.isEnabled());
        }
    }

    // 添加 puts only its own window in add mode: a second window opened meanwhile changes the
    // template it shows, the first adds once and then changes what it added
    void markWindowAddsWhenLeftInAddMode() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        addMark(c, {QString(), S("A"), S("x"), S("y"), S("z"), QString(), QString()});
        QWidget main;
        auto *w = new TFrmark(dm, &main);
        w->show();
        // This window enters add mode and gets the name B, but does not save yet.
        QTest::mouseClick(w->Button2, Qt::LeftButton); // 添加
        w->Edit1->setText(S("B"));
        auto *other = new TFrmark(dm, &main);
        other->show();
        // A second window opened meanwhile shows A and is not in add mode, so its save changes A
        // in place.
        QCOMPARE(other->Edit1->text(), S("A"));
        other->Memo2->setPlainText(S("A2"));
        QTest::mouseClick(other->Button1, Qt::LeftButton); // 保存
        QCOMPARE(c.scalar(S("select count(*) from mark")).toInt(), 1);
        QCOMPARE(findMarkByName(c, S("A")).rmark, S("A2"));
        // The first window's save adds B. Its next save changes B, so the count stays 2 and A
        // keeps A2.
        QTest::mouseClick(w->Button1, Qt::LeftButton);
        QCOMPARE(c.scalar(S("select count(*) from mark")).toInt(), 2);
        QTest::mouseClick(w->Button1, Qt::LeftButton);
        QCOMPARE(c.scalar(S("select count(*) from mark")).toInt(), 2);
        QCOMPARE(findMarkByName(c, S("A")).rmark, S("A2"));
        delete other;
        delete w;
    }

    // a picture that cannot be stored says so, its text broken into two lines
    void pictureImportFailureIsSaidOnTwoLines() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        seed(dm, 1, 1);
        dm.ADOCon.exec(S("update product set splbh='CUP'"));
        // the category folder's name is taken by a file
        QDir().mkpath(home.folder() + S("/picture"));
        QFile blocker(home.folder() + S("/picture/CUP"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const QString src = home.folder() + S("/incoming");
        QDir().mkpath(src);
        QImage img(30, 20, QImage::Format_RGB32);
        img.fill(Qt::red);
        QVERIFY(img.save(src + S("/a.jpg"), "JPEG"));
        QWidget owner;
        auto *k = new TFrkcsp(dm, &owner);
        k->show();
        QVERIFY(run(k, "批量导入图片到选中样品"));
        auto *w = k->findChild<TFrinput *>();
        QVERIFY(w);
        w->setFolder(src);
        w->FileListBox1->item(0)->setSelected(true);
        m_prompts.messages.clear();
        w->importClick();
        // The two adjacent literals join into one string; the line break in the message is the \n
        // inside it.
        QCOMPARE(m_prompts.messages.value(0), S("保存图片失败，请检查选择图片、公司编号及系统设置中的图片\n保"
                                                "存位置是否正确,图片属性是否为非只读."));
        // Button4 closes the import window before the catalogue is deleted.
        w->Button4->click();
        delete k;
    }

    void pictureImportPairsSelectedFilesWithMarkedSamples() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        // Only G0001 and G0002 are marked, and only G0001 has the CUP category.
        const QStringList keys = seed(dm, 3, 2); // G0001, G0002 marked
        dm.ADOCon.exec(S("update product set splbh='CUP' where intno=:k"), {{"k", keys[0]}});
        const QString src = home.folder() + S("/incoming");
        QDir().mkpath(src);
        const QColor colours[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::cyan};
        // The names are out of order, and one has an uppercase BMP extension, so the test can
        // check how the list sorts and which formats it accepts.
        const char *names[] = {"e.jpg", "b.BMP", "c.jpg", "a.jpg", "d.jpg"};
        for (int i = 0; i < 5; ++i) {
            QImage img(30, 20, QImage::Format_RGB32);
            img.fill(colours[i]);
            img.save(src + S("/") + S(names[i]), QByteArray(names[i]).endsWith("BMP") ? "BMP" : "JPEG");
        }
        // A JPEG copied under a .txt name is left out of the list, so the list follows the
        // extension, not the content.
        QFile::copy(src + S("/a.jpg"), src + S("/notes.txt"));
        QWidget owner;
        auto *k = new TFrkcsp(dm, &owner);
        k->show();
        QVERIFY(run(k, "批量导入图片到选中样品"));
        auto *w = k->findChild<TFrinput *>();
        QVERIFY(w);
        // The catalogue is disabled while the import window is open, and its list narrows to the 2
        // marked samples.
        QVERIFY(!k->isEnabled());
        QTRY_COMPARE(k->list()->recordCount(), 2);
        w->setFolder(src);
        QStringList files;
        for (int i = 0; i < w->FileListBox1->count(); ++i)
            files << w->FileListBox1->item(i)->text();
        QCOMPARE(files, (QStringList{S("a.jpg"), S("b.BMP"), S("c.jpg"), S("d.jpg"), S("e.jpg")}));

        // the 2nd and the 4th of five: the BMP to the first sample, d.jpg to the second
        w->FileListBox1->item(1)->setSelected(true);
        w->FileListBox1->item(3)->setSelected(true);
        w->FileListBox1Click(3);
        shot(w, "input");
        w->importClick();
        const QString first = home.folder() + S("/picture/CUP/G0001.jpg");
        const QString second = home.folder() + S("/picture/G0002.jpg"); // no category: directly in the folder
        // The BMP is stored as a JPEG under the sample's name, not copied in its own format.
        QCOMPARE(QImageReader::imageFormat(first), QByteArray("jpeg")); // converted, not copied as it was
        QCOMPARE(QImage(first).pixelColor(5, 5).green() > 200, true);   // b.BMP was green
        QFile d(src + S("/d.jpg")), s2(second);
        QVERIFY(d.open(QIODevice::ReadOnly) && s2.open(QIODevice::ReadOnly));
        QCOMPARE(s2.readAll(), d.readAll()); // a JPEG goes byte for byte

        // three files for two samples: the third is not used
        w->FileListBox1->clearSelection();
        // Selecting all and then dropping d and e leaves a, b and c. a goes to G0001 and b to
        // G0002; c has no marked sample left and is not used.
        w->selectAllClick();
        w->FileListBox1->item(3)->setSelected(false);
        w->FileListBox1->item(4)->setSelected(false);
        w->importClick();
        const QColor a = QImage(first).pixelColor(5, 5); // a.jpg is yellow
        QVERIFY(a.red() > 200 && a.green() > 200 && a.blue() < 100);
        QCOMPARE(QImage(second).pixelColor(5, 5).green() > 200, true); // b.BMP
        QVERIFY(!QFileInfo::exists(home.folder() + S("/picture/G0003.jpg")));
        QVERIFY(m_prompts.messages.isEmpty());
        w->Button4->click();
        QVERIFY(k->isEnabled());

        // the export: into the chosen file's folder, by company code
        const QString out = home.folder() + S("/out");
        QDir().mkpath(out);
        // The save dialog's answer only supplies a folder; the file name in it is ignored, and
        // each picture is copied under its sample's gsbh.
        BatchHooks::current().askSaveFile = [out](QWidget *, const QString &, const QString &,
                                                  const QString &,
                                                  const QString &) { return out + S("/anything.jpg"); };
        QVERIFY(run(k, "导出选中样品图片"));
        QCOMPARE(m_prompts.messages.last(), PictureMsg::ExportDone);
        QCOMPARE(QDir(out).entryList(QDir::Files), (QStringList{S("G0001.jpg"), S("G0002.jpg")}));
        // nothing marked: done, nothing copied
        dm.ADOCon.exec(S("update product set szbj=:f"), {{"f", false}});
        QDir(out).removeRecursively();
        QDir().mkpath(out);
        QVERIFY(run(k, "导出选中样品图片"));
        QCOMPARE(m_prompts.messages.last(), PictureMsg::ExportDone);
        QVERIFY(QDir(out).entryList(QDir::Files).isEmpty());
        // A cancelled save dialog gives an empty path, and the export says no folder was chosen.
        BatchHooks::current().askSaveFile = [](QWidget *, const QString &, const QString &, const QString &,
                                               const QString &) { return QString(); };
        QVERIFY(run(k, "导出选中样品图片"));
        QCOMPARE(m_prompts.messages.last(), PictureMsg::ExportNoFolder);
        delete k;
    }
};

// QTEST_MAIN creates the application object the windows need. The moc include is required because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(BatchWindows)
#include "test_batch_windows.moc"
