// The export editors and lists used as an office uses them: through their buttons, keys, double
// clicks and close boxes, as operators with full and with partial rights.
#include "catalogue/batchactions.h"
#include "catalogue/ui/kcsp.h"
#include "catalogue/ui/register.h"
#include "data/dataset.h"
#include "data/datasetmodel.h"
#include "data/dm.h"
#include "domestic/ui/outdetail.h"
#include "domestic/ui/outlist.h"
#include "export/ui/register.h"
#include "export/ui/bjdetail.h"
#include "export/ui/bjlist.h"
#include "export/ui/exportrows.h"
#include "export/ui/outwdetail.h"
#include "export/ui/outwlist.h"
#include "export/ui/plandetail.h"
#include "export/ui/planlist.h"
#include "export/ui/pricepage.h"
#include "export/ui/termspage.h"
#include "partners/ui/cproduct.h"
#include "partners/ui/custsamplepage.h"
#include "partners/ui/customer.h"
#include "partners/ui/docspage.h"
#include "partners/ui/register.h"
#include "shell/dateformat.h"
#include "shell/protocols.h"
#include "shell/session.h"
#include "shell/ui/commands.h"
#include "shell/ui/pickdate.h"
#include "support/docwindows.h"
#include "support/recorders.h"
#include "support/snapshot.h"
#include "support/modal.h"
#include "support/office.h"
#include "support/testhome.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

using namespace mx;

// Lets ExportKind be a QTest data column, which typedPagesAreKeptBy_data fills and QFETCH reads
// back.
Q_DECLARE_METATYPE(mx::ExportKind)

namespace {

// Every literal goes through fromUtf8, so the Chinese names, messages and SQL text are compared as
// the windows show them.
QString S(const char *s) { return QString::fromUtf8(s); }

// The office's customers, manufacturer and sample as their editors save them.
// `g1` changes the first sample as its editor would before the save.
void seed(Tfrdm &dm, const std::function<void(SampleForm &)> &g1 = {}) {
    // ACME is added first and Bee second. The tests reach them as 000001 and 000002, and reach Bee
    // by its typed code 1001.
    Connection &c = dm.ADOCon;
    // ACME's own rate, 6.5, is the same as the USD rate in hbzl. Only Bee's rates differ.
    test::addCustomer(dm, S("ACME"), {{"persondeal", S("Tom")}, {"tel", S("T-1")}, {"hbzl", S("USD")}, {"sprate", 6.5}});
    // a customer whose code, as typed in its editor, is not its internal number (000002)
    test::addCustomer(dm, S("Bee"),
                      {{"id", S("1001")}, {"persondeal", S("Ann")}, {"tel", S("T-2")}, {"hbzl", S("EUR")}, {"sprate", 7.25}});
    const test::Made maker = test::addManufacturer(dm, S("丙厂"));
    c.exec(S("insert into hbzl (intno, name, hbhl) values ('1', 'USD', 6.5)"));
    // EUR's table rate, 7.75, differs from Bee's own 7.25. This lets a test tell a rate taken from
    // the customer from one looked up by currency name: picking Bee shows 7.25, and leaving a
    // currency box on EUR shows 7.75.
    c.exec(S("insert into hbzl (intno, name, hbhl) values ('2', 'EUR', 7.75)"));
    // The one sample every test enters by its code G1. Its name 茶杯 is what the line checks look
    // for.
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
    // Runs before addSample, so the changed figures are the ones saved. The price tests use this
    // to set 10 and 24 in place of 3 and 10.
    if (g1)
        g1(f);
    // The sample's key, used only to put stock on it.
    const QString sample = test::addSample(dm, maker, f);
    // stock on hand, which only postings give
    c.exec(S("update product set sl = 500 where intno = :k"), {{"k", sample}});
}

using test::closeLater;

// The editor the given window opened, found among its visible children. It is null when none is
// shown.
ExportEditor *editorOf(QWidget *opener) { return test::visibleChildOf<ExportEditor>(opener); }

// prepareList runs before the list window is made, as in every opener here. The window is shown at
// once, so tests can click in it.
ExportListWindow *showList(Tfrdm &dm, QWidget *main, ExportKind kind) {
    test::prepareList(dm, kind);
    ExportListWindow *l = createExportList(dm, kind, main);
    l->show();
    return l;
}

// 新开单 of the kind's list.
ExportEditor *newFromList(Tfrdm &dm, QWidget *main, ExportKind kind, ExportListWindow *&list) {
    // The list is handed back through `list` so the caller can close it after the editor.
    list = showList(dm, main, kind);
    list->ToolButton5->trigger();
    return editorOf(list);
}

// 明细单 on a document of the list.
ExportEditor *openFromList(Tfrdm &dm, QWidget *main, ExportKind kind, const QString &no, ExportListWindow *&list) {
    // A new list window is made for every call. It is positioned on `no` before 明细单, so the editor
    // opens that document.
    list = showList(dm, main, kind);
    list->dataset()->locate(S("intno"), no);
    list->detail->trigger();
    return editorOf(list);
}

void click(QToolBar *bar, QAction *a) {
    // The click goes through the tool button the operator would press. A hidden or disabled button
    // fails here instead of the action firing behind the operator's back. QVERIFY only leaves this
    // helper; the failure is still recorded for the test.
    QWidget *w = bar->widgetForAction(a);
    QVERIFY(w && w->isVisible() && w->isEnabled());
    QTest::mouseClick(w, Qt::LeftButton);
}

void activate(QWidget *w) {
    // Key clicks, focus-out checks and Tab order depend on an active window. The wait makes later
    // steps fail here if activation never arrives.
    w->activateWindow();
    QApplication::setActiveWindow(w);
    QVERIFY(QTest::qWaitForWindowActive(w));
}

// Types into a box as the operator does: click in, select what is there, type, then Tab away.
void typeInto(QLineEdit *box, const QString &text, bool leave = true) {
    // Mouse focus, then select-all: the typed text replaces what was there, as a click in the box
    // followed by typing does.
    box->setFocus(Qt::MouseFocusReason);
    box->selectAll();
    QTest::keyClicks(box, text);
    // Tab fires the box's exit handling (customer or currency lookup, date check). With leave
    // false the focus stays, so Return can follow.
    if (leave)
        QTest::keyClick(box, Qt::Key_Tab);
    // Lets the handlers queued by the key presses run before the caller checks the result.
    QApplication::processEvents();
}

// A line for the sample G1 through the line-entry box.
void enterSample(ExportEditor *e) {
    // G1 is typed without Tab, so Return reaches the line-entry box itself. That adds the line.
    typeInto(e->Edit12, S("G1"), false);
    QTest::keyClick(e->Edit12, Qt::Key_Return);
}

void quitBoth(ExportEditor *e, ExportListWindow *l) {
    // 退回 first, then the list. The list refuses to close while its editor is open, as
    // listRefusesToCloseUnderItsEditor shows.
    click(e->ToolBar1, e->quitAction);
    closeLater();
    l->close();
    closeLater();
}

void grantAllBut(Connection &c, const QString &table, const char *missing) {
    // Both tablename and ctablename are bound to the same table. :n is the false value given to
    // the one right left out.
    QVariantMap p{{S("t"), table}, {S("y"), true}};
    QString sql = S("insert into oprhto (opno, tablename, ctablename, r, a, w, d, h, z) values ('007', :t, :t");
    // Each of the six rights gets :y except the one named. With "z" the values run ('007', :t, :t,
    // :y, :y, :y, :y, :y, :n). A letter that matches none grants all six.
    for (const char *f : {"r", "a", "w", "d", "h", "z"}) {
        sql += QString::fromLatin1(f) == QString::fromLatin1(missing) ? S(", :n") : S(", :y");
    }
    p.insert(S("n"), false);
    c.exec(sql + S(")"), p);
}

} // namespace

// Each test builds its own TestHome and windows. m_prompts records the messages the windows give,
// and a test clears it just before the step whose messages it checks.
class ExportDesk : public QObject {
    Q_OBJECT
    test::RecordingPrompts m_prompts;

private slots:
    void init() { test::beginWindowTest(m_prompts); }
    void cleanup() {
        // Pending closes run before the window test is ended.
        closeLater();
        test::endWindowTest();
    }

    // the list's close box while its editor is open: the list stays, the editor keeps its work
    void listRefusesToCloseUnderItsEditor() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        seed(dm);
        QWidget main;
        // One shared home for all three kinds. Each pass opens and closes its own list and editor.
        for (ExportKind k : {ExportKind::Quotation, ExportKind::Order, ExportKind::Shipping}) {
            ExportListWindow *l = nullptr;
            ExportEditor *e = newFromList(dm, &main, k, l);
            QVERIFY(e);
            QPointer<ExportEditor> alive(e);
            const QString no = e->docNo();
            // The note is typed but not left, so only a later save can store it.
            typeInto(e->Edit9, S("typed note"), false);
            // While its editor is open, the list is disabled and its close box is refused.
            QVERIFY(!l->isEnabled());
            QVERIFY(!l->close());
            closeLater();
            // The refused close must not touch the editor: it stays alive and visible, with the
            // typed note and the same document number.
            QVERIFY(alive && alive->isVisible());
            QVERIFY(l->isVisible());
            QCOMPARE(e->Edit9->text(), S("typed note"));
            QCOMPARE(alive->docNo(), no);
            // A line is entered before 退回, so the document and its note are kept.
            enterSample(e);
            quitBoth(e, l);
            QVERIFY(!l->isVisible());
            // The remark reached the header though its box was never left: 退回 saved it.
            QCOMPARE(dm.ADOCon.scalar(S("select remark from %1 where intno = :p1").arg(exportKind(k).headerTable),
                                      {{S("p1"), no}})
                         .toString(),
                     S("typed note"));
        }
    }

    // customers whose code is not their internal number are quoted, ordered and shipped; a code
    // that names nobody is refused with the lookup's message first and the code selected
    void customerByCodePostsInEveryEditor() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        seed(dm);
        QWidget main;
        for (ExportKind k : {ExportKind::Quotation, ExportKind::Order, ExportKind::Shipping}) {
            ExportListWindow *l = nullptr;
            ExportEditor *e = newFromList(dm, &main, k, l);
            activate(e);
            const QString no = e->docNo();
            enterSample(e);
            // An unknown code is left with Tab. The message list is cleared after this, so what
            // follows counts only the post's messages.
            typeInto(e->Edit2, S("X9"));
            m_prompts.messages.clear();
            click(e->ToolBar1, e->postAction);
            const QString refusal = k == ExportKind::Quotation ? S("查无此客户号,不能保存！") : S("查无此客户号,不能过帐！");
            // The order gives only the lookup's message. The quotation and the shipping document
            // add their own refusal, worded for a save or a post.
            if (k == ExportKind::Order)
                QCOMPARE(m_prompts.messages, QStringList{S("查无此客户号！")});
            else
                QCOMPARE(m_prompts.messages, (QStringList{S("查无此客户号！"), refusal}));
            QVERIFY(e->isVisible());
            // The unknown code is left selected, so the next typing replaces it.
            QCOMPARE(e->Edit2->selectedText(), S("X9"));
            // The refused post leaves the header unposted.
            QVERIFY(!c.scalar(S("select pass from %1 where intno = :p1").arg(exportKind(k).headerTable),
                              {{S("p1"), no}})
                         .toBool());
            typeInto(e->Edit2, S("1001"));
            // Typing the code 1001 and leaving fills the name of the customer whose code it is.
            QCOMPARE(e->Edit3->text(), S("Bee"));
            m_prompts.messages.clear();
            click(e->ToolBar1, e->postAction);
            QVERIFY2(m_prompts.messages.isEmpty(), qPrintable(m_prompts.messages.join(' ')));
            closeLater();
            // A successful post closes the editor. None is left under the list.
            QVERIFY(!editorOf(l));
            QVERIFY(c.scalar(S("select pass from %1 where intno = :p1").arg(exportKind(k).headerTable),
                             {{S("p1"), no}})
                        .toBool());
            // The header stores the internal number 000002, not the typed code 1001.
            QCOMPARE(c.scalar(S("select customerintno from %1 where intno = :p1").arg(exportKind(k).headerTable),
                              {{S("p1"), no}})
                         .toString(),
                     S("000002"));
            l->close();
            closeLater();
        }
        // Three documents of the same sample for Bee leave one cproduct row for her.
        QCOMPARE(c.scalar(S("select count(*) from cproduct where cuintno = '000002'")).toInt(), 1);
    }

    // an order's delivery date emptied keeps the stored one, which its reminder reads: 刷新 and
    // 退回 show it again, and the order reopens, recalculates and posts with no English text
    void orderKeepsItsDeliveryDateWhenTheBoxIsEmptied() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        seed(dm);
        QWidget main;
        ExportListWindow *l = nullptr;
        ExportEditor *e = newFromList(dm, &main, ExportKind::Order, l);
        activate(e);
        const QString no = e->docNo();
        // Today as the date box writes it. Both the box and the stored outdate are expected to
        // fall back to it.
        const QString today = QDate::currentDate().toString(S("yyyy-MM-dd"));
        auto stored = [&] {
            // The outdate column, which the order's reminder reads.
            return c.scalar(S("select outdate from planlist where intno = :p1"), {{S("p1"), no}}).toDate();
        };
        typeInto(e->Edit2, S("000001"));
        enterSample(e);
        auto empty = [&] {
            // Select-all then Delete empties the box the way an operator does. isEmptyDateText
            // confirms the box reads as empty.
            e->outDateEdit->setFocus(Qt::MouseFocusReason);
            e->outDateEdit->selectAll();
            QTest::keyClick(e->outDateEdit, Qt::Key_Delete);
            QVERIFY(isEmptyDateText(e->outDateEdit->text()));
        };
        empty();
        // 刷新 with the box empty keeps the stored date and writes it back into the box.
        click(e->ToolBar1, e->refreshAction);
        QCOMPARE(stored(), QDate::currentDate());
        QCOMPARE(e->outDateEdit->text(), today);
        empty();
        // 退回 with the box emptied again keeps the stored date too.
        quitBoth(e, l);
        QCOMPARE(stored(), QDate::currentDate());
        m_prompts.messages.clear();
        e = openFromList(dm, &main, ExportKind::Order, no, l);
        QVERIFY(e);
        activate(e);
        // Reopening raises no message at all, which is how the test sees that no English text is
        // shown.
        QVERIFY2(m_prompts.messages.isEmpty(), qPrintable(m_prompts.messages.join(' ')));
        QCOMPARE(e->outDateEdit->text(), today);
        // The line entered before 退回 is already counted in the reopened order's amount.
        QCOMPARE(e->amountBox->text(), S("50.00"));
        enterSample(e);
        empty();
        // Posting with the box emptied a third time succeeds, and the stored date still stands.
        click(e->ToolBar1, e->postAction);
        QVERIFY2(m_prompts.messages.isEmpty(), qPrintable(m_prompts.messages.join(' ')));
        QVERIFY(c.scalar(S("select pass from planlist where intno = :p1"), {{S("p1"), no}}).toBool());
        QCOMPARE(stored(), QDate::currentDate());
        l->close();
        closeLater();
    }

    // 新增 in a new sale after the customer picker's 历史报价单 showed a quotation: the line goes
    // under the sale, not under the quotation the history page opened
    void saleLineStaysUnderTheSaleAfterTheHistoryPage() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        seed(dm);
        // The export commands are registered before the customer window is used, for its 明细单
        // below.
        registerExportCommands();
        QWidget main;
        ExportListWindow *ql = nullptr;
        ExportEditor *q = newFromList(dm, &main, ExportKind::Quotation, ql);
        activate(q);
        const QString quotation = q->docNo();
        typeInto(q->Edit2, S("000001"));
        enterSample(q);
        quitBoth(q, ql);
        auto lineCount = [&](const char *table, const QString &no) {
            return c.scalar(S("select count(*) from %1 where mainintno = :p1").arg(S(table)), {{S("p1"), no}})
                .toInt();
        };
        // The quotation's line count before the sale. The later 新增 must not change it.
        const int quoted = lineCount("bjdetail", quotation);

        test::prepareList(dm, DocKind::Sales);
        DomesticListWindow *sl = createDomesticList(dm, DocKind::Sales, &main);
        sl->show();
        sl->ToolButton5->trigger(); // 新开单
        // The sale's editor is taken as the list's child DomesticEditor.
        DomesticEditor *e = sl->findChild<DomesticEditor *>();
        QVERIFY(e);
        activate(e);
        const QString sale = e->docNo();
        // the customer window of the main menu, opened beside the editor
        dm.Aqcustomer->close();
        dm.Aqcustomer->setSql(S("SELECT * from customer"));
        dm.Aqcustomer->open();
        QPointer<TFrcustomer> w = new TFrcustomer(dm, &main);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QVERIFY(dm.Aqcustomer->locate(S("intno"), S("000001")));
        QTabBar *tabs = w->PageControl1->tabBar();
        // The history tab is clicked on its tab bar, as an operator does. The quotation is then
        // located in its list.
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(w->PageControl1->indexOf(w->TabSheet2)).center());
        QCOMPARE(w->PageControl1->currentWidget(), w->TabSheet2);
        QVERIFY(w->TabSheet2->dataset()->locate(S("intno"), quotation));
        w->TabSheet2->ToolButton6->trigger(); // 明细单
        // The history page's 明细单 opens the stored quotation in an export editor of its own.
        QPointer<ExportEditor> h = test::visibleChildOf<ExportEditor>(w);
        QVERIFY(h);
        QCOMPARE(h->docNo(), quotation);
        click(h->ToolBar1, h->quitAction);
        // QTRY waits for the editor and the customer window to be deleted, not only hidden.
        QTRY_VERIFY(!h);
        w->close();
        QTRY_VERIFY(!w);
        activate(e);
        // 新增 in the sale after the history page had the quotation open. The checks that follow
        // make sure the line was added to the sale.
        click(e->ToolBar1, e->ToolButton1); // 新增
        QCOMPARE(lineCount("bjdetail", quotation), quoted);
        QCOMPARE(lineCount("outdetail", quotation), 0);
        // Three lines in the sale and in its editor. The quotation keeps its count and gets no
        // outdetail line.
        QCOMPARE(lineCount("outdetail", sale), 3); // the carry-over line, the first line, the new one
        QCOMPARE(e->lines()->recordCount(), 3);
        QPointer<DomesticEditor> alive(e);
        click(e->ToolBar1, e->ToolButton11); // 退回
        QTRY_VERIFY(!alive);
        sl->close();
        closeLater();
    }

    // What is typed into a new document that has no sample yet, on the first page or on the
    // shipping document's 出口单证条款 (saved by 确定), keeps the document at 退回 with the values.
    void typedPagesOfANewDocumentStayAtQuit() {
        enum Page { First, Terms };
        // Quotation, order and shipping on the first page, plus shipping on its terms page. Each
        // case gets a fresh home, so no documents carry over.
        const struct {
            ExportKind kind;
            Page page;
        } cases[] = {{ExportKind::Quotation, First}, {ExportKind::Order, First}, {ExportKind::Shipping, First},
                     {ExportKind::Shipping, Terms}};
        for (const auto &k : cases) {
            test::TestHome home;
            Tfrdm &dm = home.dm();
            Connection &c = dm.ADOCon;
            seed(dm);
            QWidget main;
            ExportListWindow *l = nullptr;
            ExportEditor *e = newFromList(dm, &main, k.kind, l);
            QVERIFY(e);
            activate(e);
            // No sample is entered in any case: the document has no line when it is left.
            const QString no = e->docNo();
            QMap<QString, QString> typed; // column: text
            if (k.page == First) {
                typeInto(e->Edit9, S("samples apart"));
                typed.insert(S("remark"), S("samples apart"));
                // tradeEdit and contractEdit are null in the kinds that lack those boxes. Only the
                // boxes that exist are typed and expected.
                if (e->tradeEdit) {
                    typeInto(e->tradeEdit, S("FOB"));
                    typeInto(e->portEdit, S("NINGBO"));
                    typed.insert(S("trademeans"), S("FOB"));
                    typed.insert(S("bgport"), S("NINGBO"));
                }
                if (e->contractEdit) {
                    typeInto(e->contractEdit, S("HT-7"));
                    typed.insert(S("djh"), S("HT-7"));
                }
            } else {
                QTabBar *tabs = e->PageControl1->tabBar();
                // The terms tab is reached by clicking it. Its boxes are then looked up by object
                // name.
                QTest::mouseClick(tabs, Qt::LeftButton, {},
                                  tabs->tabRect(e->PageControl1->indexOf(e->termsPage)).center());
                QCOMPARE(e->PageControl1->currentWidget(), e->termsPage);
                const std::pair<const char *, const char *> boxes[] = {
                    {"Econtract", "contract"}, {"Ehph", "hph"}, {"Edestport", "destport"}};
                for (const auto &[box, column] : boxes) {
                    // Each box gets its own name as its text (T-Econtract, T-Ehph, T-Edestport),
                    // so a value stored in the wrong column shows.
                    const QString text = S("T-") + S(box);
                    typeInto(e->termsPage->box(S(box)), text);
                    typed.insert(S(column), text);
                }
                // 确定 saves the terms page and returns to the first page.
                QTest::mouseClick(e->termsPage->Button1, Qt::LeftButton); // 确定
                QCOMPARE(e->PageControl1->currentWidget(), e->firstPage);
            }
            QPointer<ExportEditor> alive(e);
            click(e->ToolBar1, e->quitAction);
            QTRY_VERIFY(!alive);
            const QString table = exportKind(k.kind).headerTable;
            // The header was kept with the typed values, though the document has no lines.
            QCOMPARE(c.scalar(S("select count(*) from %1 where intno = :p1").arg(table), {{S("p1"), no}}).toInt(), 1);
            for (auto it = typed.cbegin(); it != typed.cend(); ++it)
                QCOMPARE(c.scalar(S("select %1 from %2 where intno = :p1").arg(it.key(), table), {{S("p1"), no}})
                             .toString(),
                         it.value());
            l->close();
            closeLater();
        }
    }

    // What was typed on a page of a new document is stored by the command that saves that page:
    // the first page's boxes by 退回, by 刷新 and by 过帐 (the order's 备注 too), the terms page's by
    // its 确定; the terms page opened after typing on the first page shows that typing (备注,
    // 货票日期) and its 确定 keeps it. The document reopened from the list and left with 退回
    // writes nothing; one left without lines stays (a stored document goes by 作废 alone).
    void typedPagesAreKeptBy_data() {
        QTest::addColumn<ExportKind>("kind");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("how");
        // 3 ways of leaving × (3 first-page rows + terms + both) = 15 rows. Rows are named after
        // the header table, such as "planlist, first page, 过帐".
        for (const char *how : {"退回", "刷新", "过帐"}) {
            for (ExportKind kind : {ExportKind::Quotation, ExportKind::Order, ExportKind::Shipping})
                QTest::addRow("%s, first page, %s", qPrintable(exportKind(kind).headerTable), how)
                    << kind << S("first") << S(how);
            QTest::addRow("outwlist, terms page, %s", how) << ExportKind::Shipping << S("terms") << S(how);
            QTest::addRow("outwlist, terms after the first, %s", how) << ExportKind::Shipping << S("both") << S(how);
        }
    }
    void typedPagesAreKeptBy() {
        QFETCH(ExportKind, kind);
        QFETCH(QString, page);
        QFETCH(QString, how);
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        seed(dm);
        QWidget main;
        ExportListWindow *l = nullptr;
        ExportEditor *e = newFromList(dm, &main, kind, l);
        QVERIFY(e);
        activate(e);
        const QString no = e->docNo();
        const QString table = exportKind(kind).headerTable;
        // A customer and a sample first, so the document has a line and can be posted.
        typeInto(e->Edit2, S("000001"));
        enterSample(e);
        QMap<QString, QString> typed; // column: text
        if (page != S("terms")) {
            typeInto(e->Edit9, S("by sea"));
            typed.insert(S("remark"), S("by sea"));
            typeInto(e->Edit16, S("Wang"));
            typed.insert(S("employee"), S("Wang"));
            if (e->tradeEdit) {
                typeInto(e->tradeEdit, S("FOB"));
                typed.insert(S("trademeans"), S("FOB"));
            }
            if (e->contractEdit) {
                typeInto(e->contractEdit, S("HT-7"));
                typed.insert(S("djh"), S("HT-7"));
            }
            // Only the "both" rows type the date, so the terms page can be seen to show it.
            if (page == S("both")) {
                typeInto(e->dateEdit, dateToText(QDate(2026, 3, 9)));
                typed.insert(S("billdate"), S("2026-03-09"));
            }
        }
        if (page != S("first")) {
            QTabBar *tabs = e->PageControl1->tabBar();
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(e->PageControl1->indexOf(e->termsPage)).center());
            QCOMPARE(e->PageControl1->currentWidget(), e->termsPage);
            if (page == S("both")) {
                // The terms page opened after the first page shows its 备注, 货票日期 and 业务员 as typed.
                QCOMPARE(e->termsPage->box(S("Eremark"))->text(), S("by sea"));
                QCOMPARE(e->termsPage->box(S("Ebilldate"))->text(), dateToText(QDate(2026, 3, 9)));
                QCOMPARE(e->termsPage->box(S("Eemployee"))->text(), S("Wang"));
            }
            typeInto(e->termsPage->box(S("Ehph")), S("INV-1"));
            typed.insert(S("hph"), S("INV-1"));
            typeInto(e->termsPage->box(S("Edestport")), S("HAMBURG"));
            typed.insert(S("destport"), S("HAMBURG"));
            QTest::mouseClick(e->termsPage->Button1, Qt::LeftButton); // 确定
            QCOMPARE(e->PageControl1->currentWidget(), e->firstPage);
            if (page == S("both")) {
                // After 确定, the first page still shows the remark and date typed there.
                QCOMPARE(e->Edit9->text(), S("by sea"));
                QCOMPARE(e->dateEdit->text(), dateToText(QDate(2026, 3, 9)));
            }
        }
        QPointer<ExportEditor> alive(e);
        // 过帐 closes the editor itself. 刷新 leaves it open, so 退回 follows only if the editor is
        // still alive.
        if (how == S("刷新"))
            click(e->ToolBar1, e->refreshAction);
        else if (how == S("过帐"))
            click(e->ToolBar1, e->postAction);
        closeLater();
        if (alive)
            click(e->ToolBar1, e->quitAction);
        QTRY_VERIFY(!alive);
        // No error was recorded during the save.
        QCOMPARE(test::g_errors, QStringList());
        auto stored = [&](const QString &column) {
            return c.scalar(S("select %1 from %2 where intno = :p1").arg(column, table), {{S("p1"), no}});
        };
        // Only 过帐 marks the header posted.
        QCOMPARE(stored(S("pass")).toBool(), how == S("过帐"));
        for (auto it = typed.cbegin(); it != typed.cend(); ++it)
            QCOMPARE(it.key() == S("billdate") ? stored(it.key()).toDate().toString(S("yyyy-MM-dd"))
                                               : stored(it.key()).toString(),
                     it.value());

        // reopened and left: nothing written
        const auto before = test::tableContents(c, {}, {});
        l->dataset()->refresh();
        e = openFromList(dm, &main, kind, no, l);
        QVERIFY(e);
        alive = e;
        // The reopened editor shows the stored remark, so it did load the document.
        QCOMPARE(e->Edit9->text(), typed.value(S("remark")));
        click(e->ToolBar1, e->quitAction);
        QTRY_VERIFY(!alive);
        QStringList changes = test::describeChanges(before, test::tableContents(c, {}, {}));
        QVERIFY2(changes.isEmpty(), qPrintable(changes.join(QLatin1Char('\n'))));
        // without its lines (another PC deleted them), reopened and left: still there
        if (how != S("过帐")) {
            // The lines are deleted straight from the table, as another PC would delete them.
            c.exec(S("delete from %1 where mainintno = :p1").arg(exportKind(kind).lineTable), {{S("p1"), no}});
            const auto empty = test::tableContents(c, {}, {});
            l->dataset()->refresh();
            e = openFromList(dm, &main, kind, no, l);
            QVERIFY(e);
            alive = e;
            click(e->ToolBar1, e->quitAction);
            QTRY_VERIFY(!alive);
            changes = test::describeChanges(empty, test::tableContents(c, {}, {}));
            QVERIFY2(changes.isEmpty(), qPrintable(changes.join(QLatin1Char('\n'))));
        }
        QCOMPARE(test::g_errors, QStringList());
        l->close();
        closeLater();
    }

    // A customer's kept sample imported, or picked by a double click, into a new document whose
    // only line was deleted fills a line of its own rather than going nowhere without a word.
    void keptSamplesFillANewDocumentWithoutLines() {
        const struct {
            ExportKind kind;
            bool import;
        } cases[] = {{ExportKind::Quotation, true}, {ExportKind::Order, true}, {ExportKind::Shipping, true},
                     {ExportKind::Quotation, false}, {ExportKind::Shipping, false}};
        for (const auto &k : cases) {
            test::TestHome home;
            Tfrdm &dm = home.dm();
            Connection &c = dm.ADOCon;
            seed(dm);
            // ACME keeps the sample, as the catalogue's 将选中样品导入客户样品 leaves it
            QVector<QVariantMap> rows;
            {
                // Every product row, with lower-case field names, in the form
                // importIntoCustomerSamples takes.
                QSqlQuery q = c.exec(S("select * from product"));
                while (q.next()) {
                    QVariantMap m;
                    for (int i = 0; i < q.record().count(); ++i)
                        m.insert(q.record().fieldName(i).toLower(), q.value(i));
                    rows << m;
                }
            }
            // One sample imported for ACME. The customer window below lists it.
            QCOMPARE(importIntoCustomerSamples(c, S("000001"), rows), 1);
            QWidget main;
            ExportListWindow *l = nullptr;
            ExportEditor *e = newFromList(dm, &main, k.kind, l);
            QVERIFY(e);
            activate(e);
            const QString no = e->docNo();
            const QString lines = exportKind(k.kind).lineTable;
            typeInto(e->Edit2, S("000001"));
            m_prompts.messages.clear();
            // The only line is deleted, so the sample must make a line of its own.
            click(e->ToolBar1, e->deleteAction);
            QCOMPARE(e->lines()->recordCount(), 0);
            // the customer window as the code box's double click opens it
            QTest::mouseDClick(e->Edit2, Qt::LeftButton);
            // The customer window opens as a child of the editor and lists ACME's one kept sample.
            QPointer<TFrcustomer> w = test::visibleChildOf<TFrcustomer>(e);
            QVERIFY(w);
            QVERIFY(w->TabSheet1->list()->isActive());
            QCOMPARE(w->TabSheet1->list()->recordCount(), 1);
            if (k.import) {
                // 选择全部样品 marks the samples. The import item is then chosen by kind: N1 for the
                // quotation, N2 for the order, N3 for the shipping document.
                w->TabSheet1->N4->trigger(); // 选择全部样品
                (k.kind == ExportKind::Quotation ? w->TabSheet1->N1
                 : k.kind == ExportKind::Order   ? w->TabSheet1->N2
                                                 : w->TabSheet1->N3)
                    ->trigger();
            } else {
                QTableView *grid = w->TabSheet1->DBGrid2;
                // A single click selects the sample's row first, then a double click on the same
                // cell picks it.
                const QPoint at = grid->visualRect(grid->model()->index(0, 1)).center();
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
                QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
            }
            // The customer window closes itself once the sample is taken.
            QTRY_VERIFY(!w);
            // Exactly one line of 茶杯 under the new document, and no message along the way.
            QCOMPARE(c.scalar(S("select count(*) from %1 where mainintno = :p1 and spmc = :p2").arg(lines),
                              {{S("p1"), no}, {S("p2"), S("茶杯")}})
                         .toInt(),
                     1);
            QVERIFY2(m_prompts.messages.isEmpty(), qPrintable(m_prompts.messages.join(' ')));
            quitBoth(e, l);
        }
    }

    // 见客报价: a refused 计算报价 leaves no figures for 选取报价; the currency is looked up once
    // the box is left, not while the name is typed
    void visitingPriceRefusalAndCurrencyLookup() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        // Factory price 10 and 24 to the carton, the figures the shown prices below come from.
        seed(dm, [](SampleForm &f) {
            f.dj_j = S("10");
            f.sl_s = S("24");
        });
        QWidget main;
        ExportListWindow *l = nullptr;
        ExportEditor *e = newFromList(dm, &main, ExportKind::Quotation, l);
        activate(e);
        enterSample(e);
        typeInto(e->currencyEdit, S("USD"));
        typeInto(e->rateEdit, S("7.60"));
        e->PageControl1->setCurrentWidget(e->pricePage);
        QuotePricePage *p = e->pricePage;
        // The price page works out a price as soon as it is shown: 1.435 at the rate 7.60.
        QCOMPARE(p->espdjw->text(), S("1.435"));
        // a line without volume: refused, and nothing left to pick
        click(e->ToolBar1, e->addAction);
        // The new line is given price 9 and volume 0 in its table, then reread and made current.
        // Its calculation must then be refused.
        c.exec(S("update bjdetail set dj = 9, sptj = 0 where intno = :p1"), {{S("p1"), e->currentLineKey()}});
        e->lines()->refresh();
        e->lines()->last();
        e->PageControl1->setCurrentWidget(e->firstPage);
        m_prompts.messages.clear();
        // Leaving the price page and coming back runs the calculation again, on the zero-volume
        // line.
        e->PageControl1->setCurrentWidget(e->pricePage);
        QCOMPARE(m_prompts.messages, QStringList{S("外箱材积、每箱装量和客户汇率不能为0!")});
        // After the refusal both price boxes are blank. 选取报价 then has nothing to write, and the
        // line keeps its 9.
        QCOMPARE(p->espdjw->text(), QString());
        QCOMPARE(p->espdjr->text(), QString());
        QTest::mouseClick(p->pickButton, Qt::LeftButton);
        QCOMPARE(c.scalar(S("select dj from bjdetail where intno = :p1"), {{S("p1"), e->currentLineKey()}}).toDouble(), 9.0);
        // the currency typed letter by letter, then left
        m_prompts.messages.clear();
        p->cbhbzl->setFocus(Qt::MouseFocusReason);
        p->cbhbzl->lineEdit()->selectAll();
        // Typing EUR letter by letter gives no message. The lookup waits for Tab.
        QTest::keyClicks(p->cbhbzl, S("EUR"));
        QVERIFY2(m_prompts.messages.isEmpty(), qPrintable(m_prompts.messages.join(' ')));
        QTest::keyClick(p->cbhbzl, Qt::Key_Tab);
        QVERIFY2(m_prompts.messages.isEmpty(), qPrintable(m_prompts.messages.join(' ')));
        // EUR's rate, 7.75, comes from the currency table once the box is left.
        QCOMPARE(p->ehbhl->text(), S("7.75"));
        // an unknown name is said once, when left
        p->cbhbzl->setFocus(Qt::MouseFocusReason);
        p->cbhbzl->lineEdit()->selectAll();
        QTest::keyClicks(p->cbhbzl, S("XYZ"));
        QTest::keyClick(p->cbhbzl, Qt::Key_Tab);
        // The unknown name is reported once, and the rate box keeps the last known rate.
        QCOMPARE(m_prompts.messages, QStringList{S("查无此货币名,请重新录入！")});
        QCOMPARE(p->ehbhl->text(), S("7.75"));
        e->PageControl1->setCurrentWidget(e->firstPage);
        quitBoth(e, l);
    }

    // 选取报价 after the currency changed writes the price at the rate shown, never the one worked
    // out at the rate before
    void pickedPriceFollowsTheRateShown() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        seed(dm, [](SampleForm &f) {
            f.dj_j = S("10");
            f.sl_s = S("24");
        });
        QWidget main;
        ExportListWindow *l = nullptr;
        ExportEditor *e = newFromList(dm, &main, ExportKind::Quotation, l);
        activate(e);
        enterSample(e);
        typeInto(e->currencyEdit, S("USD"));
        typeInto(e->rateEdit, S("7.60"));
        e->PageControl1->setCurrentWidget(e->pricePage);
        QuotePricePage *p = e->pricePage;
        // 1.435 at 7.60 before the currency is changed.
        QCOMPARE(p->espdjw->text(), S("1.435"));
        p->cbhbzl->setFocus(Qt::MouseFocusReason);
        p->cbhbzl->lineEdit()->selectAll();
        QTest::keyClicks(p->cbhbzl, S("EUR"));
        QTest::keyClick(p->cbhbzl, Qt::Key_Tab);
        QCOMPARE(p->ehbhl->text(), S("7.75"));
        m_prompts.messages.clear();
        // 选取报价 right after the currency changed, with no recalculation asked for.
        QTest::mouseClick(p->pickButton, Qt::LeftButton);
        QVERIFY2(m_prompts.messages.isEmpty(), qPrintable(m_prompts.messages.join(' ')));
        const double picked =
            c.scalar(S("select dj from bjdetail where intno = :p1"), {{S("p1"), e->currentLineKey()}})
                .toDouble();
        // what 计算报价 shows at the rate shown is what was written
        QTest::mouseClick(p->calcButton, Qt::LeftButton);
        // The picked price matches the price at 7.75, not the one at 7.60. The two stand in
        // inverse ratio to the rates: 1.435 × 7.60 and 1.407 × 7.75 both come to about 10.905.
        QCOMPARE(p->espdjw->text(), S("1.407"));
        QCOMPARE(picked, 1.407);
        // The header's currency and rate follow what the price page shows.
        QCOMPARE(e->currencyEdit->text(), S("EUR"));
        QCOMPARE(e->rateEdit->text(), S("7.75"));
        e->PageControl1->setCurrentWidget(e->firstPage);
        quitBoth(e, l);
    }

    // a posted shipping document keeps its terms page, read-only
    void postedShippingTermsStayReadable() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        seed(dm);
        // A posted shipping document stored directly, with an invoice number and a port to show on
        // its terms page.
        c.exec(S("insert into outwlist (intno, billdate, customerid, customerintno, customername, hph, bgport, pass, "
                 "hbzl, hbhl) values ('2601000001', :d, '000001', '000001', 'ACME', 'INV-77', 'MV SEA', :t, 'USD', 6.5)"),
               {{S("d"), c.toDb(QDate(2026, 1, 5))}, {S("t"), true}});
        c.exec(S("insert into outwdetail (intno, mainintno, spmc, gsbh, ss, sl_s, dj, pass) values "
                 "('0000000001', '2601000001', '茶杯', 'G1', 2, 10, 3, :t)"),
               {{S("t"), true}});
        QWidget main;
        ExportListWindow *l = nullptr;
        ExportEditor *e = openFromList(dm, &main, ExportKind::Shipping, S("2601000001"), l);
        QVERIFY(e);
        // The editor opens the posted document with EditMode "F".
        QCOMPARE(e->EditMode, S("F"));
        const int tab = e->PageControl1->indexOf(e->termsPage);
        QVERIFY(tab >= 0);
        // The terms tab is still offered for a posted document, and a click opens it.
        QVERIFY(e->PageControl1->isTabVisible(tab));
        QTest::mouseClick(e->PageControl1->tabBar(), Qt::LeftButton, {},
                          e->PageControl1->tabBar()->tabRect(tab).center());
        QCOMPARE(e->PageControl1->currentWidget(), static_cast<QWidget *>(e->termsPage));
        ShippingTermsPage *t = e->termsPage;
        QCOMPARE(t->box(S("Ehph"))->text(), S("INV-77"));
        QCOMPARE(t->box(S("Ebgport"))->text(), S("MV SEA"));
        // Its boxes show the stored values but cannot be typed into. The currency box and the date
        // button are disabled, and 确定 is hidden.
        QVERIFY(t->box(S("Ehph"))->isReadOnly());
        QVERIFY(t->box(S("Eyjl"))->isReadOnly());
        QVERIFY(!t->Cbhbzl->isEnabled());
        QVERIFY(!t->Button1->isVisible());
        QVERIFY(!t->findChild<QToolButton *>(S("SpeedButton5"))->isEnabled());
        // The screenshot is taken only when MX_TERMS_SHOT names a file.
        if (const QString shot = qEnvironmentVariable("MX_TERMS_SHOT"); !shot.isEmpty()) {
            e->resize(1100, 640);
            QApplication::processEvents();
            e->grab().save(shot);
        }
        // Button2 leaves the page, and nothing is written: hph stays INV-77.
        QTest::mouseClick(t->Button2, Qt::LeftButton);
        quitBoth(e, l);
        QCOMPARE(c.scalar(S("select hph from outwlist")).toString(), S("INV-77"));
    }

    // the terms page's 货币种类 typed letter by letter is looked up once, when left or chosen
    void termsCurrencyIsLookedUpWhenLeftOrChosen() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        seed(dm);
        QWidget main;
        ExportListWindow *l = nullptr;
        ExportEditor *e = newFromList(dm, &main, ExportKind::Shipping, l);
        activate(e);
        const int tab = e->PageControl1->indexOf(e->termsPage);
        QTest::mouseClick(e->PageControl1->tabBar(), Qt::LeftButton, {},
                          e->PageControl1->tabBar()->tabRect(tab).center());
        ShippingTermsPage *t = e->termsPage;
        // Each row types a currency name and Tab. `said` holds the messages expected on leaving;
        // none may come while typing.
        struct Row {
            const char *typed;
            QStringList said;
            const char *rate; // the rate box after the currency is left
        } rows[] = {
            {"EUR", {}, "7.75"},
            {"XYZ", {S("查无此货币名,请重新录入！")}, "7.75"},
            {"USD", {}, "6.50"},
        };
        for (const Row &r : rows) {
            m_prompts.messages.clear();
            t->Cbhbzl->setFocus(Qt::MouseFocusReason);
            t->Cbhbzl->lineEdit()->selectAll();
            QTest::keyClicks(t->Cbhbzl, S(r.typed));
            QVERIFY2(m_prompts.messages.isEmpty(), qPrintable(m_prompts.messages.join(' ')));
            QTest::keyClick(t->Cbhbzl, Qt::Key_Tab);
            QCOMPARE(m_prompts.messages, r.said);
            QCOMPARE(t->box(S("Ehbhl"))->text(), S(r.rate));
        }
        // chosen from the list: the other currency than the one shown
        QVERIFY(t->Cbhbzl->count() >= 2);
        // The item that is not current, so choosing it is a real change.
        const int other = t->Cbhbzl->currentIndex() == 0 ? 1 : 0;
        const QString chosen = t->Cbhbzl->itemText(other);
        m_prompts.messages.clear();
        // The pop-up is opened and an item clicked in its view, as the operator chooses one. The
        // choice gives no message.
        t->Cbhbzl->showPopup();
        QAbstractItemView *list = t->Cbhbzl->view();
        QTRY_VERIFY(list->isVisible());
        const QRect item = list->visualRect(list->model()->index(other, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
        QTRY_COMPARE(t->Cbhbzl->currentText(), chosen);
        QVERIFY(m_prompts.messages.isEmpty());
        // the new office's RMB is listed too
        QCOMPARE(t->box(S("Ehbhl"))->text(),
                 chosen == S("EUR") ? S("7.75") : (chosen == S("USD") ? S("6.50") : S("1.00")));
        QTest::mouseClick(t->Button2, Qt::LeftButton);
        quitBoth(e, l);
    }

    // the "…" buttons beside the three date boxes of the terms page
    void termsDateButtons() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        seed(dm);
        QWidget main;
        ExportListWindow *l = nullptr;
        ExportEditor *e = newFromList(dm, &main, ExportKind::Shipping, l);
        e->PageControl1->setCurrentWidget(e->termsPage);
        ShippingTermsPage *t = e->termsPage;
        const struct {
            // Each "…" button, the date box it fills, and the date picked for it.
            const char *button, *box;
            QDate date;
        } cases[] = {{"SpeedButton4", "Ebilldate", QDate(2026, 3, 4)},
                     {"SpeedButton5", "Eoutdate", QDate(2026, 5, 6)},
                     {"SpeedButton6", "Einviddate", QDate(2026, 7, 8)}};
        for (const auto &k : cases) {
            auto *b = t->findChild<QToolButton *>(S(k.button));
            QVERIFY2(b, k.button);
            QCOMPARE(b->text(), S("…"));
            const QDate d = k.date;
            // The modal date picker is answered before the click opens it. The handler chooses the
            // date and presses OK, and ignores other modal windows.
            test::onModal([d](QWidget *w) {
                auto *picker = qobject_cast<Tfrpickdate *>(w);
                if (!picker)
                    return;
                picker->Calendar1->setSelectedDate(d);
                picker->OkBtn->click();
            });
            QTest::mouseClick(b, Qt::LeftButton);
            // The box shows the picked date in the program's date text.
            QCOMPARE(t->box(S(k.box))->text(), dateToText(d));
        }
        if (const QString shot = qEnvironmentVariable("MX_TERMS_EDIT_SHOT"); !shot.isEmpty()) {
            e->resize(1100, 640);
            QApplication::processEvents();
            e->grab().save(shot);
        }
        // A line is entered before 退回, so the document is kept.
        enterSample(e);
        quitBoth(e, l);
    }

    // 报价日期 and 订货日期 typed while the document may be changed, checked when left
    void documentDateTypedAndChecked() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        seed(dm);
        QWidget main;
        for (ExportKind k : {ExportKind::Quotation, ExportKind::Order}) {
            ExportListWindow *l = nullptr;
            ExportEditor *e = newFromList(dm, &main, k, l);
            activate(e);
            // The date box is Edit6 on the quotation and Edit5 on the order. Both must be typable.
            QCOMPARE(e->dateEdit->objectName(), k == ExportKind::Quotation ? S("Edit6") : S("Edit5"));
            QVERIFY(!e->dateEdit->isReadOnly());
            typeInto(e->Edit2, S("000001"));
            m_prompts.messages.clear();
            // 30 February is refused when the box is left, with one message. The focus stays in
            // the box.
            typeInto(e->dateEdit, S("2026-02-30"));
            QCOMPARE(m_prompts.messages.join('|'), S("2026-02-30是无效日期!"));
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(e->dateEdit));
            m_prompts.messages.clear();
            // A real date passes without a message and is what the header stores.
            typeInto(e->dateEdit, S("2026-02-27"));
            QVERIFY(m_prompts.messages.isEmpty());
            enterSample(e);
            const QString no = e->docNo();
            quitBoth(e, l);
            QCOMPARE(dm.ADOCon.scalar(S("select billdate from %1 where intno = :p1").arg(exportKind(k).headerTable),
                                      {{S("p1"), no}})
                         .toDate(),
                     QDate(2026, 2, 27));
        }
    }

    // the grid's pop-up items in order for each kind, and the tool-bar hints of the order
    void popupOrderAndHints() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        seed(dm);
        QWidget main;
        // The pop-up items expected for quotation, order and shipping, in that order. The loop
        // below runs over the kinds in the same order, and separators are left out.
        const QStringList want[] = {
            {S("导出报价单到EXCEL"), S("到历史报价选取"), S("到客户留底样品选取")},
            {S("导出资料到EXCEL"), S("到客户留底样品选取"), S("设计订货单"), S("设计客户订单"), S("设计厂家定单"),
             S("订货单使用默认样式"), S("客户订单使用默认样式"), S("厂家定单使用默认样式")},
            {S("导出到EXCEL"), S("到客户留底样品选取")}};
        int i = 0;
        for (ExportKind k : {ExportKind::Quotation, ExportKind::Order, ExportKind::Shipping}) {
            ExportListWindow *l = nullptr;
            ExportEditor *e = newFromList(dm, &main, k, l);
            QStringList items;
            {
                // The menu from makePopup is deleted when the block ends.
                std::unique_ptr<QMenu> m(e->makePopup());
                for (QAction *a : m->actions())
                    if (!a->isSeparator())
                        items << a->text();
            }
            QCOMPARE(items, want[i++]);
            if (k == ExportKind::Order) {
                // Only the order's tool-bar hints are checked.
                QCOMPARE(e->postAction->toolTip(), S("过帐"));
                QCOMPARE(e->copyAction->toolTip(), S("转抄生成新订货单"));
                QCOMPARE(e->convertAction->toolTip(), S("转抄生成出口单证"));
            }
            enterSample(e);
            quitBoth(e, l);
        }
    }

    // 到历史报价选取 without the amounts right of the quotation lines: no factory or selling prices
    void historyBrowserHidesPricesWithoutTheAmountsRight() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        seed(dm);
        registerPartnersCommands();
        // A history price row for ACME, so the browser has dj and dj_j to show.
        c.exec(S("insert into cproduct (intno, cuintno, spintno, gsbh, sphh, spmc, dj, dj_j) values "
                 "('0000000001', '000001', '0000000001', 'G1', 'H1', '茶杯', 4.5, 3.25)"));
        // Operator 007 gets every right on bjdetail but z. The operator number is then set so
        // these rights apply.
        grantAllBut(c, S("bjdetail"), "z");
        session().OperatorNo = S("007");
        QWidget main;
        ExportListWindow *l = nullptr;
        ExportEditor *e = newFromList(dm, &main, ExportKind::Quotation, l);
        // Without z, the editor reports no right to the amounts.
        QVERIFY(!e->mayAmounts());
        typeInto(e->Edit2, S("000001"));
        enterSample(e);
        {
            std::unique_ptr<QMenu> m(e->makePopup());
            QAction *pick = nullptr;
            for (QAction *a : m->actions())
                if (a->text() == S("到历史报价选取"))
                    pick = a;
            // 到历史报价选取 is still offered and enabled. Only the price columns are hidden.
            QVERIFY(pick && pick->isEnabled());
            pick->trigger();
        }
        auto *browser = e->findChild<TFrcproduct *>();
        QVERIFY(browser);
        auto *model = qobject_cast<DatasetModel *>(browser->DBGrid2->model());
        QVERIFY(model);
        for (const char *f : {"dj_j", "dj"}) {
            const int col = model->columnOf(S(f));
            QVERIFY(col >= 0);
            // Both price columns are hidden, while the sample code column stays visible.
            QVERIFY2(browser->DBGrid2->isColumnHidden(col), f);
        }
        QVERIFY(!browser->DBGrid2->isColumnHidden(model->columnOf(S("gsbh"))));
        browser->close();
        closeLater();
        quitBoth(e, l);
    }

    // two double clicks in the grid: one catalogue, the one already open shown again
    void oneCatalogueForTheEditor() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        seed(dm);
        registerCatalogueCommands();
        QWidget main;
        for (ExportKind k : {ExportKind::Quotation, ExportKind::Order, ExportKind::Shipping}) {
            ExportListWindow *l = nullptr;
            ExportEditor *e = newFromList(dm, &main, k, l);
            activate(e);
            // Row 0's name cell of the new document's first line. It is clicked, then
            // double-clicked, as an operator does.
            const QRect cell =
                e->DBGrid1->visualRect(e->lineModel()->index(0, e->lineModel()->columnOf(S("spmc"))));
            QTest::mouseClick(e->DBGrid1->viewport(), Qt::LeftButton, {}, cell.center());
            QTest::mouseDClick(e->DBGrid1->viewport(), Qt::LeftButton, {}, cell.center());
            // The first double click opens one catalogue under the editor.
            QTRY_COMPARE(e->findChildren<TFrkcsp *>().size(), 1);
            activate(e);
            QTest::mouseClick(e->DBGrid1->viewport(), Qt::LeftButton, {}, cell.center());
            QTest::mouseDClick(e->DBGrid1->viewport(), Qt::LeftButton, {}, cell.center());
            closeLater();
            // A second double click opens no second catalogue. The one already open is shown
            // again.
            QCOMPARE(e->findChildren<TFrkcsp *>().size(), 1);
            QPointer<TFrkcsp> picker = e->findChild<TFrkcsp *>();
            QVERIFY(picker->isVisible());
            // The catalogue knows which kind of editor called it.
            QCOMPARE(picker->callerCode(), exportWindow(k).callerCode);
            QVERIFY(picker->list()->isActive() && picker->list()->locate(S("gsbh"), S("G1")));
            // Picking G1 in the catalogue closes it and puts G1 on the editor's current line.
            picker->DBGrid1DblClick();
            QTRY_VERIFY(!picker);
            QCOMPARE(e->lines()->value(S("gsbh")).toString(), S("G1"));
            quitBoth(e, l);
        }
    }

    // 退回 of a new document whose header was typed into keeps it with what 退回 saves; only one
    // nobody typed into goes (the preset customer's lookup is no typing).
    void quitKeepsANewDocumentWhoseHeaderWasTyped() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        seed(dm);
        QWidget main;
        // Which header box a case types into. Nothing types none, and PresetLeft leaves the
        // customer box with its own preset text.
        enum Box { Nothing, Contract, DeliveryDate, Employee, Remark, Customer, PresetLeft };
        const struct {
            ExportKind kind;
            Box box;
            const char *column, *typed;
        } cases[] = {
            {ExportKind::Order, Contract, "djh", "HT-01"},
            {ExportKind::Order, DeliveryDate, "outdate", "2026-09-30"},
            {ExportKind::Quotation, Employee, "employee", "Wang"},
            {ExportKind::Shipping, Remark, "remark", "by sea"},
            {ExportKind::Quotation, Customer, "customerid", "1001"},
            {ExportKind::Quotation, Nothing, nullptr, nullptr},
            {ExportKind::Order, Nothing, nullptr, nullptr},
            {ExportKind::Shipping, PresetLeft, nullptr, nullptr},
        };
        // All cases share one home. Each checks only the document it made.
        for (const auto &k : cases) {
            ExportListWindow *l = nullptr;
            ExportEditor *e = newFromList(dm, &main, k.kind, l);
            QVERIFY(e);
            activate(e);
            const QString no = e->docNo();
            // Customer and PresetLeft both fall through to the customer code box, Edit2.
            QLineEdit *box = k.box == Contract       ? e->contractEdit
                             : k.box == DeliveryDate ? e->outDateEdit
                             : k.box == Employee     ? e->Edit16
                             : k.box == Remark       ? e->Edit9
                                                     : e->Edit2;
            if (k.box == PresetLeft)
                typeInto(box, e->Edit2->text());
            else if (k.typed)
                typeInto(box, S(k.typed));
            m_prompts.messages.clear();
            QPointer<ExportEditor> alive(e);
            click(e->ToolBar1, e->quitAction);
            QTRY_VERIFY(!alive);
            const QString header = exportKind(k.kind).headerTable;
            // A header is kept only where something was typed. The untouched and preset cases
            // leave no row.
            QCOMPARE(c.scalar(S("select count(*) from %1 where intno=:p").arg(header), {{"p", no}}).toInt(),
                     k.typed ? 1 : 0);
            if (k.typed) {
                const QVariant v =
                    c.scalar(S("select %1 from %2 where intno=:p").arg(S(k.column), header), {{"p", no}});
                // outdate is read back as a date and written as yyyy-MM-dd, to match the typed
                // text.
                QCOMPARE(k.box == DeliveryDate ? v.toDate().toString(S("yyyy-MM-dd")) : v.toString(),
                         S(k.typed));
            }
            l->close();
            closeLater();
        }
    }

    // A catalogue opened from one kind's editor imports its marked samples into another kind's
    // editor that is open too: into that editor's own document, the other left as it was.
    void importIntoAnotherOpenEditorOfItsKind() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        seed(dm);
        registerCatalogueCommands();
        // G1 is marked in the catalogue, so its import items have a sample to bring in.
        markSamples(dm.ADOCon, {dm.ADOCon.scalar(S("select intno from product where gsbh='G1'")).toString()});
        const struct {
            // Each kind is imported into once, from a catalogue opened by another kind's editor.
            ExportKind into;
            const char *item;
            ExportKind from;
        } cases[] = {
            {ExportKind::Quotation, "将选中样品导入报价单", ExportKind::Order},
            {ExportKind::Order, "将选中样品导入订货单", ExportKind::Shipping},
            {ExportKind::Shipping, "将选中样品导入出口单证", ExportKind::Quotation},
        };
        for (const auto &k : cases) {
            QWidget main;
            ExportListWindow *intoList = nullptr, *fromList = nullptr;
            // Both editors are open at once. The target is opened first, then the source, which is
            // made active.
            ExportEditor *into = newFromList(dm, &main, k.into, intoList);
            QVERIFY(into);
            ExportEditor *from = newFromList(dm, &main, k.from, fromList);
            QVERIFY(from);
            activate(from);
            const QRect cell = from->DBGrid1->visualRect(
                from->lineModel()->index(0, from->lineModel()->columnOf(S("spmc"))));
            QTest::mouseClick(from->DBGrid1->viewport(), Qt::LeftButton, {}, cell.center());
            QTest::mouseDClick(from->DBGrid1->viewport(), Qt::LeftButton, {}, cell.center());
            QTRY_VERIFY(from->findChild<TFrkcsp *>());
            QPointer<TFrkcsp> picker = from->findChild<TFrkcsp *>();
            // The catalogue names the editor that opened it, not the one it imports into.
            QCOMPARE(picker->callerCode(), exportWindow(k.from).callerCode);
            m_prompts.messages.clear();
            // The import item is run through the command table, as its menu would run it.
            QVERIFY(CommandTable::instance().run(S("kcsp:") + S(k.item), picker));
            QVERIFY2(m_prompts.messages.isEmpty(), qPrintable(m_prompts.messages.join(' ')));
            QTRY_VERIFY(!picker || !picker->isVisible());
            const QString intoTable = exportKind(k.into).lineTable, fromTable = exportKind(k.from).lineTable;
            // One G1 line under the target's document, none in the source's line table, and no
            // target line under any other document.
            QCOMPARE(dm.ADOCon
                         .scalar(S("select count(*) from %1 where mainintno=:p and gsbh='G1'").arg(intoTable),
                                 {{"p", into->docNo()}})
                         .toInt(),
                     1);
            QCOMPARE(dm.ADOCon.scalar(S("select count(*) from %1 where gsbh='G1'").arg(fromTable)).toInt(),
                     0);
            QCOMPARE(dm.ADOCon
                         .scalar(S("select count(*) from %1 where mainintno<>:p").arg(intoTable),
                                 {{"p", into->docNo()}})
                         .toInt(),
                     0);
            quitBoth(from, fromList);
            quitBoth(into, intoList);
            // The target's lines are cleared after each case. Case three checks bjdetail, case
            // one's target table, for no G1 lines.
            dm.ADOCon.exec(S("delete from %1").arg(intoTable));
        }
    }

    // the customer picker fills the name and contact at once; picking the same customer again
    // keeps the currency and the rate
    void customerPickerFillsAtOnce() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        seed(dm);
        QWidget main;
        for (ExportKind k : {ExportKind::Quotation, ExportKind::Order, ExportKind::Shipping}) {
            ExportListWindow *l = nullptr;
            ExportEditor *e = newFromList(dm, &main, k, l);
            activate(e);
            // Bee is picked twice. The second pick must leave the currency and rate as the first
            // set them.
            for (int round = 0; round < 2; ++round) {
                // The "…" button beside the code box opens the customer picker under the editor.
                QTest::mouseClick(e->findChild<QToolButton *>(S("Edit2Button")), Qt::LeftButton);
                auto *picker = e->findChild<TFrcustomer *>();
                QVERIFY(picker);
                // the customers of no group: listed plainly
                picker->dataset()->close();
                picker->dataset()->setSql(S("SELECT * from customer"));
                picker->dataset()->open();
                QVERIFY(picker->dataset()->locate(S("intno"), S("000002")));
                // ToolButton7 picks Bee. Code, name, contact, currency and rate are filled at
                // once, and the rate is Bee's own 7.25, not EUR's table rate.
                picker->ToolButton7->trigger();
                closeLater();
                QCOMPARE(e->Edit2->text(), S("1001"));
                QCOMPARE(e->Edit3->text(), S("Bee"));
                QCOMPARE(e->Edit4->text(), S("Ann"));
                QCOMPARE(e->currencyEdit->text(), S("EUR"));
                QCOMPARE(e->rateEdit->text(), S("7.25"));
            }
            QVERIFY(m_prompts.messages.isEmpty());
            enterSample(e);
            // Entering a line does not reset the currency or the rate.
            QCOMPARE(e->currencyEdit->text(), S("EUR"));
            QCOMPARE(e->rateEdit->text(), S("7.25"));
            quitBoth(e, l);
        }
    }

    // a customer typed by code fills the header as the same customer picked does: name, contact,
    // currency and rate, in the boxes and, after 刷新, in the stored header; leaving the code box
    // again without typing in it keeps a rate the operator changed since
    void typedCustomerFillsTheHeaderAsPickedDoes() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        seed(dm);
        QWidget main;
        for (ExportKind k : {ExportKind::Quotation, ExportKind::Order, ExportKind::Shipping}) {
            const QString table = exportKind(k).headerTable;
            auto stored = [&](const QString &no) {
                // The seven customer columns of the header, trimmed, in one list. It stays empty
                // when no header row is found.
                QSqlQuery q = c.exec(S("select customerintno, customerid, customername, persondeal, tel, hbzl, hbhl "
                                       "from %1 where intno = :p1")
                                         .arg(table),
                                     {{S("p1"), no}});
                QStringList row;
                if (q.next())
                    for (int i = 0; i < 7; ++i)
                        row << q.value(i).toString().trimmed();
                return row;
            };
            auto shown = [](ExportEditor *e) {
                return QStringList{e->Edit2->text(), e->Edit3->text(), e->Edit4->text(), e->currencyEdit->text(),
                                   e->rateEdit->text()};
            };
            // picked
            ExportListWindow *l = nullptr;
            ExportEditor *e = newFromList(dm, &main, k, l);
            activate(e);
            QTest::mouseClick(e->findChild<QToolButton *>(S("Edit2Button")), Qt::LeftButton);
            auto *picker = e->findChild<TFrcustomer *>();
            QVERIFY(picker);
            picker->dataset()->close();
            picker->dataset()->setSql(S("SELECT * from customer"));
            picker->dataset()->open();
            QVERIFY(picker->dataset()->locate(S("intno"), S("000002")));
            picker->ToolButton7->trigger();
            closeLater();
            // What picking Bee shows, and after 刷新 what it stores. The typed code must give the
            // same.
            const QStringList picked = shown(e);
            QCOMPARE(picked, (QStringList{S("1001"), S("Bee"), S("Ann"), S("EUR"), S("7.25")}));
            click(e->ToolBar1, e->refreshAction);
            const QStringList pickedRow = stored(e->docNo());
            quitBoth(e, l);

            // typed
            e = newFromList(dm, &main, k, l);
            activate(e);
            typeInto(e->Edit2, S("1001"));
            QCOMPARE(shown(e), picked);
            click(e->ToolBar1, e->refreshAction);
            QCOMPARE(stored(e->docNo()), pickedRow);
            // The stored currency and rate are Bee's EUR and 7.25.
            QCOMPARE(pickedRow.mid(5), (QStringList{S("EUR"), S("7.25")}));

            // the code box left again, untouched: the rate typed since stays
            typeInto(e->rateEdit, S("8"));
            e->Edit2->setFocus(Qt::MouseFocusReason);
            QTest::keyClick(e->Edit2, Qt::Key_Tab);
            QApplication::processEvents();
            QCOMPARE(e->rateEdit->text(), S("8"));
            QCOMPARE(e->currencyEdit->text(), S("EUR"));
            // another code typed: that customer's
            typeInto(e->Edit2, S("000001"));
            // A different code typed replaces all five boxes with that customer's values, the rate
            // shown as 6.50.
            QCOMPARE(shown(e), (QStringList{S("000001"), S("ACME"), S("Tom"), S("USD"), S("6.50")}));
            QVERIFY2(m_prompts.messages.isEmpty(), qPrintable(m_prompts.messages.join(' ')));
            quitBoth(e, l);
        }
    }

    // 冲数 of a shipping document gives its quantity back to the order line; the line stays
    // "已完成发货" while what is still shipped reaches its quantity
    void reversalKeepsAReachedShippingMark() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        seed(dm);
        c.exec(S("insert into planlist (intno, billdate, customerid, customerintno, pass) values "
                 "('2601020001', :d, '000001', '000001', :t)"),
               {{S("d"), c.toDb(QDate(2026, 1, 5))}, {S("t"), true}});
        // An order line of 100 pieces that has shipped 130 and carries the "已完成发货" mark.
        c.exec(S("insert into plandetail (intno, mainintno, spintno, spmc, ss, sl_s, sl, css, csl, sl_out, djh) values "
                 "('0000000001', '2601020001', '0000000001', '茶杯', 10, 10, 100, 10, 100, 130, '已完成发货')"));
        const struct {
            const char *no;
            double cartons;
            const char *mark;
        } docs[] = {{"2601000001", 3, "已完成发货"}, {"2601000002", 10, " "}};
        for (const auto &d : docs)
            c.exec(S("insert into outwlist (intno, billdate, customerid, customerintno, customername, pass) values "
                     "(:n, :d, '000001', '000001', 'ACME', :t)"),
                   {{S("n"), S(d.no)}, {S("d"), c.toDb(QDate(2026, 1, 6))}, {S("t"), true}});
        c.exec(S("insert into outwdetail (intno, mainintno, spintno, planintno, spmc, gsbh, ss, sl_s, sl, dj, pass) values "
                 "('0000000001', '2601000001', '0000000001', '0000000001', '茶杯', 'G1', 3, 10, 30, 1, :t)"),
               {{S("t"), true}});
        c.exec(S("insert into outwdetail (intno, mainintno, spintno, planintno, spmc, gsbh, ss, sl_s, sl, dj, pass) values "
                 "('0000000002', '2601000002', '0000000001', '0000000001', '茶杯', 'G1', 10, 10, 100, 1, :t)"),
               {{S("t"), true}});
        QWidget main;
        for (const auto &d : docs) {
            ExportListWindow *l = nullptr;
            // The documents are reversed in order.
            ExportEditor *e = openFromList(dm, &main, ExportKind::Shipping, S(d.no), l);
            QVERIFY(e);
            m_prompts.messages.clear();
            // 冲数 gives no message, closes the editor and marks the shipping document cancelled.
            click(e->ToolBar1, e->reverseAction);
            QVERIFY2(m_prompts.messages.isEmpty(), qPrintable(m_prompts.messages.join(' ')));
            closeLater();
            QVERIFY(!editorOf(l));
            QVERIFY(c.scalar(S("select cancel from outwlist where intno = :p1"), {{S("p1"), S(d.no)}}).toBool());
            // After the first, 130 − 30 = 100 still reaches the order's 100, so the mark stays.
            // After the second, 100 − 100 = 0, so the mark is cleared to a space.
            QCOMPARE(c.scalar(S("select djh from plandetail where intno = '0000000001'")).toString(), S(d.mark));
            l->close();
            closeLater();
        }
        // Both quantities given back: nothing is left shipped on the order line.
        QCOMPARE(c.scalar(S("select sl_out from plandetail where intno = '0000000001'")).toDouble(), 0.0);
    }
};

// QTEST_MAIN makes the QApplication these window tests need and runs every slot above.
QTEST_MAIN(ExportDesk)
#include "test_export_desk.moc"
