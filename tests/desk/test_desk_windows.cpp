// The desk windows as an operator meets them: typed cells that stay typed, editors that stay in
// front of their opener, windows whose frame is on screen, rights on every path, and editors that
// re-read their own document only.
#include "admin/rights.h"
#include "data/dataset.h"
#include "data/datasetmodel.h"
#include "data/dm.h"
#include "data/errors.h"
#include "domestic/billkinds.h"
#include "domestic/posting.h"
#include "domestic/ui/outdetail.h"
#include "domestic/ui/outlist.h"
#include "export/ui/exportdetail.h"
#include "export/ui/exportlist.h"
#include "shell/dateformat.h"
#include "shell/protocols.h"
#include "shell/session.h"
#include "shell/ui/prompts.h"
#include "support/docwindows.h"
#include "support/modal.h"
#include "support/office.h"
#include "support/testhome.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QToolBar>
#include <QMenu>
#include <QPointer>
#include <QTableView>
#include <QtTest>

#include <functional>

using namespace mx;

namespace {

QString S(const char *s) {
    return QString::fromUtf8(s);
}

// The customer and the manufacturer as their editors save them (codes 000001), sample G1 as the sample
// editor saves it; the balance and the stock only postings give.
void seed(Tfrdm &dm) {
    Connection &c = dm.ADOCon;
    c.exec(S("insert into hbzl (intno, name) values ('1', '人民币')"));
    const test::Made customer =
        test::addCustomer(dm, S("甲公司"), {{S("persondeal"), S("张三")}, {S("hbzl"), S("人民币")}});
    c.exec(S("update customer set balance=200 where intno=:k"), {{S("k"), customer.key}});
    const test::Made maker = test::addManufacturer(dm, S("丙厂"));
    c.exec(S("update bank set name = '现金', balance = 0 where id = '101'"));
    SampleForm g1;
    g1.gsbh = S("G1");
    g1.barcode = S("B1");
    g1.sphh = S("H1");
    g1.spmc = S("杯子");
    g1.sl_s = S("12");
    g1.dj = S("5");
    g1.dj_j = S("3");
    const QString key = test::addSample(dm, maker, g1);
    c.exec(S("update product set sl=100 where intno=:k"), {{S("k"), key}});
}

using test::prepareList;

using test::press;
void typeText(const QString &s) {
    for (const QChar ch : s)
        press(ch.isDigit() ? Qt::Key_0 + ch.digitValue() : (ch.isLetter() ? Qt::Key_A + (ch.toUpper().unicode() - 'A') : 0),
              QString(ch));
}

QVariant lineValue(Connection &c, const QString &table, const QString &key, const QString &field) {
    return c.scalar(S("select %1 from %2 where intno=:p").arg(field, table), {{S("p"), key}});
}

// The operator's rights on one table; every flag not named is true.
void grant(Connection &c, const QString &op, const QString &table, const QString &falseFlags) {
    QVariantMap p = {{S("o"), op}, {S("t"), table}};
    for (const char *f : {"r", "a", "w", "d", "h", "z"})
        p.insert(QString::fromLatin1(f), !falseFlags.contains(QLatin1Char(*f)));
    mx::test::adminExec(c, S("insert into oprhto (opno, tablename, ctablename, r, a, w, d, h, z) "
             "values (:o, :t, :t, :r, :a, :w, :d, :h, :z)"),
           p);
}

QStringList g_errors;
void captureError(const std::exception &e, const QString &) {
    g_errors << QString::fromUtf8(e.what());
}

} // namespace

class DeskWindows : public QObject {
    Q_OBJECT
    test::RecordingPrompts m_prompts;

    // An editor of a new document, shown and active, its grid focused on the last line at `column`.
    DomesticEditor *newDocument(Tfrdm &dm, DocKind kind, QWidget *main, DomesticListWindow *&list) {
        prepareList(dm, kind);
        list = createDomesticList(dm, kind, main);
        list->show();
        list->ToolButton5Click();
        auto *e = list->findChild<DomesticEditor *>();
        e->activateWindow();
        QApplication::setActiveWindow(e);
        return e;
    }
    void focusCell(DomesticEditor *e, int column) {
        const int row = e->lineModel()->rowCount() - 1;
        e->DBGrid1->setFocus();
        e->DBGrid1->setCurrentIndex(e->lineModel()->index(row, column));
        QApplication::processEvents();
    }

    // A stored, unposted document of the kind (party, account and one line of sample G1 with
    // `cartons`), made by the administrator through the editor; returns its number.
    QString storedDocument(Tfrdm &dm, DocKind kind, double cartons) {
        const QString op = session().OperatorNo;
        session().OperatorNo = kAdministratorNo;
        QWidget main;
        DomesticListWindow *list = nullptr;
        DomesticEditor *e = newDocument(dm, kind, &main, list);
        const QString no = e->docNo();
        e->Edit2->setText(S("000001"));
        e->Edit2Exit();
        e->Edit10->setText(S("101"));
        e->lines()->last();
        e->Edit12->setText(S("G1"));
        e->Edit12Enter();
        e->lines()->last();
        e->lines()->edit();
        e->lines()->setValue(S("ss"), cartons);
        e->lines()->post();
        e->refreshClick();
        e->quitClick();
        list->close();
        session().OperatorNo = op;
        return no;
    }
    DomesticEditor *openStored(Tfrdm &dm, DocKind kind, const QString &no, QWidget *main,
                               DomesticListWindow *&list) {
        prepareList(dm, kind);
        list = createDomesticList(dm, kind, main);
        list->show();
        list->dataset()->locate(S("intno"), no);
        list->detailClick();
        return list->findChild<DomesticEditor *>();
    }
    // What an operator's actions could change: rows of the document tables and the balances.
    QString snapshot(Connection &c) {
        QStringList out;
        for (const char *t : {"inlist", "indetail", "inbacklist", "inbackdetail", "dhlist", "dhdetail", "outlist",
                              "outdetail", "outbacklist", "outbackdetail", "cproduct", "nextno"})
            out << QString::fromLatin1(t) + S("=") + c.scalar(S("select count(*) from %1").arg(QString::fromLatin1(t))).toString();
        for (const char *t : {"inlist", "inbacklist", "dhlist", "outlist", "outbacklist"})
            out << c.scalar(S("select count(*) from %1 where pass = :t").arg(QString::fromLatin1(t)), {{S("t"), true}}).toString();
        out << c.scalar(S("select sum(sl) from product")).toString()
            << c.scalar(S("select sum(balance) from customer")).toString()
            << c.scalar(S("select sum(balance) from provider")).toString()
            << c.scalar(S("select sum(balance) from bank")).toString();
        return out.join(QLatin1Char(' '));
    }
    double stockOf(Connection &c) {
        return c.scalar(S("select sl from product where intno='0000000001'")).toDouble();
    }
    bool posted(Connection &c, DocKind kind, const QString &no) {
        return c.scalar(S("select pass from %1 where intno=:p").arg(docKind(kind).headerTable), {{S("p"), no}})
            .toBool();
    }

private slots:
    void init() {
        // a handler that pulls the rows from under an open cell shows up as one of these
        QTest::failOnWarning(QRegularExpression(S("does not belong to this view|index was invalid|editing failed")));
        test::beginWindowTest(m_prompts);
    }
    void cleanup() { test::endWindowTest(); }

    // 箱数, Enter: the typed cartons are kept and the next line is added.
    void typedCartonsKeptByEnter() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        seed(dm);
        QWidget main;
        DomesticListWindow *list = nullptr;
        DomesticEditor *e = newDocument(dm, DocKind::Purchase, &main, list);
        const int rows = e->lines()->recordCount();
        const QString key = e->lines()->value(rows - 1, e->lines()->fieldIndex(S("intno"))).toString();
        // a line of 12 a carton: leaving 箱数 recalculates it, which keeps cartons only with pieces
        dm.ADOCon.exec(S("update indetail set sl_s = 12 where intno = :k"), {{S("k"), key}});
        e->lines()->refresh();
        focusCell(e, 3);
        typeText(S("5"));
        press(Qt::Key_Return);
        QTRY_COMPARE(e->lines()->recordCount(), rows + 1);
        QCOMPARE(lineValue(dm.ADOCon, S("indetail"), key, S("ss")).toDouble(), 5.0);
        QCOMPARE(lineValue(dm.ADOCon, S("indetail"), key, S("sl")).toDouble(), 60.0);
        e->quitClick();
        list->close();
    }

    // 货号, Tab, 品名, Tab, 箱数, Tab: every typed cell is kept.
    void typedCellsKeptByTab() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        seed(dm);
        QWidget main;
        DomesticListWindow *list = nullptr;
        DomesticEditor *e = newDocument(dm, DocKind::Purchase, &main, list);
        const int rows = e->lines()->recordCount();
        const QString key = e->lines()->value(rows - 1, e->lines()->fieldIndex(S("intno"))).toString();
        // a line with pieces per carton, so that the recalculation keeps the cartons
        e->Edit12->setText(S("G1"));
        e->Edit12Enter();
        QCOMPARE(lineValue(dm.ADOCon, S("indetail"), key, S("ss")).toDouble(), 1.0);
        focusCell(e, 1);
        typeText(S("H9"));
        press(Qt::Key_Tab);
        typeText(S("cup"));
        press(Qt::Key_Tab);
        typeText(S("5"));
        press(Qt::Key_Tab);
        QApplication::processEvents();
        QCOMPARE(lineValue(dm.ADOCon, S("indetail"), key, S("sphh")).toString(), S("H9"));
        QCOMPARE(lineValue(dm.ADOCon, S("indetail"), key, S("spmc")).toString(), S("cup"));
        QCOMPARE(lineValue(dm.ADOCon, S("indetail"), key, S("ss")).toDouble(), 5.0);
        // the recalculation saw the cartons
        QCOMPARE(lineValue(dm.ADOCon, S("indetail"), key, S("sl")).toDouble(), 60.0);
        QCOMPARE(e->Edit13->text(), S("5"));
        QCOMPARE(e->DBGrid1->currentIndex().column(), 4);
        e->quitClick();
        list->close();
    }

    // A tool bar button pressed while a cell is being typed works on the typed value.
    void buttonCommitsTheOpenCell() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        seed(dm);
        QWidget main;
        DomesticListWindow *list = nullptr;
        DomesticEditor *e = newDocument(dm, DocKind::Purchase, &main, list);
        const int rows = e->lines()->recordCount();
        const QString key = e->lines()->value(rows - 1, e->lines()->fieldIndex(S("intno"))).toString();
        e->Edit12->setText(S("G1"));
        e->Edit12Enter();
        focusCell(e, 3);
        typeText(S("9"));
        e->ToolButton3->trigger(); // 刷新
        QCOMPARE(lineValue(dm.ADOCon, S("indetail"), key, S("ss")).toDouble(), 9.0);
        QCOMPARE(e->Edit13->text(), S("9"));
        e->quitClick();
        list->close();
    }

    // The editor belongs to its list: the window manager keeps it above, and activating the
    // disabled list hands the activation back to the editor.
    void editorStaysInFrontOfItsList() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        seed(dm);
        QWidget main;
        main.show();
        DomesticListWindow *list = nullptr;
        DomesticEditor *e = newDocument(dm, DocKind::Purchase, &main, list);
        QVERIFY(QTest::qWaitForWindowExposed(e));
        QCOMPARE(e->windowType(), Qt::Dialog);
        QCOMPARE(e->windowHandle()->transientParent(), list->windowHandle());
        QCOMPARE(list->windowType(), Qt::Dialog);
        QCOMPARE(list->windowHandle()->transientParent(), main.windowHandle());
        QVERIFY(!list->isEnabled());
        // another window is active; then the disabled list is activated (a click on it)
        QTest::qWait(50);
        QWidget other;
        other.show();
        other.activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), &other);
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(list, &activate);
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget *>(e));
        e->quitClick();
        list->close();
    }

    // A list fills the screen with its frame, title bar included.
    void listFrameOnScreen() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        QWidget main;
        for (DocKind k : {DocKind::Sales, DocKind::SalesReturn, DocKind::DomesticOrder, DocKind::Purchase,
                          DocKind::PurchaseReturn}) {
            prepareList(dm, k);
            DomesticListWindow *list = createDomesticList(dm, k, &main);
            list->show();
            QVERIFY(QTest::qWaitForWindowExposed(list));
            const QRect avail = list->screen()->availableGeometry();
            QTRY_VERIFY2(avail.contains(list->frameGeometry()), qPrintable(QStringLiteral("%1 %2,%3 %4x%5 min %6").arg(list->windowTitle()).arg(list->frameGeometry().x()).arg(list->frameGeometry().y()).arg(list->frameGeometry().width()).arg(list->frameGeometry().height()).arg(list->minimumSizeHint().width())));
            QTRY_COMPARE(list->frameGeometry().topLeft(), avail.topLeft());
            list->close();
        }
    }

    // A list as it opens, its search field box holding the focus: a double click on a document
    // opens it at once. Leaving the box takes no choice of field (which would fill the text box
    // with a date and give it the focus, and the next press leaving that box searches the list
    // again, under the double click).
    void firstDoubleClickOnAListOpensTheDocument() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        seed(dm);
        struct Case {
            const char *name;
            std::function<QWidget *(QWidget *)> open; // the list, shown over the main window
            std::function<QWidget *(QWidget *)> editor;
        };
        auto exportList = [&dm](ExportKind k) {
            return [&dm, k](QWidget *main) -> QWidget * {
                dm.ADOCon.exec(
                    S("insert into %1 (intno, billdate, customerid, customername, pass, cancel) values "
                      "('0000000091', :d, '000001', '甲公司', :f, :f)")
                        .arg(exportKind(k).headerTable),
                    {{S("d"), dm.ADOCon.toDb(QDate::currentDate())}, {S("f"), false}});
                test::prepareList(dm, k);
                return createExportList(dm, k, main);
            };
        };
        auto domesticList = [&dm](DocKind k) {
            return [&dm, k](QWidget *main) -> QWidget * {
                dm.ADOCon.exec(
                    S("insert into %1 (intno, billdate, customerid, pass) values ('0000000091', :d, "
                      "'000001', :f)")
                        .arg(docKind(k).headerTable),
                    {{S("d"), dm.ADOCon.toDb(QDate::currentDate())}, {S("f"), false}});
                test::prepareList(dm, k);
                return createDomesticList(dm, k, main);
            };
        };
        auto exportEditor = [](QWidget *list) -> QWidget * {
            return test::visibleChildOf<ExportEditor>(list);
        };
        auto domesticEditor = [](QWidget *list) -> QWidget * {
            return test::visibleChildOf<DomesticEditor>(list);
        };
        const QList<Case> cases = {
            {"报价单", exportList(ExportKind::Quotation), exportEditor},
            {"出口单证", exportList(ExportKind::Shipping), exportEditor},
            {"销售单", domesticList(DocKind::Sales), domesticEditor},
            {"进货单", domesticList(DocKind::Purchase), domesticEditor},
        };
        for (const Case &c : cases) {
            QWidget main;
            main.show();
            QWidget *list = c.open(&main);
            list->show();
            QVERIFY(QTest::qWaitForWindowExposed(list));
            QApplication::setActiveWindow(list);
            auto *field = list->findChild<QComboBox *>(S("ComboBox1"));
            auto *text = list->findChild<QLineEdit *>(S("Edit12"));
            auto *grid = list->findChild<QTableView *>(S("DBGrid1"));
            QVERIFY2(field && text && grid, c.name);
            field->setFocus(Qt::OtherFocusReason);
            QTRY_VERIFY2(field->hasFocus(), c.name);
            QCOMPARE(field->currentText(), S("日期"));
            const QPoint row = grid->visualRect(grid->model()->index(0, 0)).center();
            // a double click: press, release, the second press, release
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, row);
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, row);
            QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, row);
            QTRY_VERIFY2(c.editor(list), c.name);
            QCOMPARE(field->currentText(), S("日期"));
            QVERIFY2(text->text().isEmpty(), c.name);
            if (auto *e = qobject_cast<ExportEditor *>(c.editor(list)))
                e->quitAction->trigger();
            else if (auto *d = qobject_cast<DomesticEditor *>(c.editor(list)))
                d->quitClick();
            test::closeLater();
            QVERIFY2(list->isEnabled(), c.name);
            list->close();
            test::closeLater();
        }
    }

    // Without 过帐 and amounts rights the purchase-return pop-up offers neither 过帐 nor 打印, and
    // the handlers refuse whatever calls them.
    void popupAndHandlersFollowTheRights() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        seed(dm);
        const QString no = storedDocument(dm, DocKind::PurchaseReturn, 1);
        grant(dm.ADOCon, S("007"), S("billdetail"), S("hz"));
        session().OperatorNo = S("007");
        QWidget main;
        DomesticListWindow *list = nullptr;
        DomesticEditor *e = openStored(dm, DocKind::PurchaseReturn, no, &main, list);
        QVERIFY(e);
        std::unique_ptr<QMenu> popup(e->makePopup());
        QStringList offered;
        for (QAction *a : popup->actions())
            if (a->isEnabled())
                offered << a->text();
        QCOMPARE(offered, (QStringList{S("新增"), S("删除"), S("刷新"), S("退回")}));
        e->postClick();
        e->printClick();
        QCOMPARE(stockOf(dm.ADOCon), 100.0);
        QVERIFY(!posted(dm.ADOCon, DocKind::PurchaseReturn, no));
        QVERIFY(e->isVisible());
        e->quitClick();
        list->close();
    }

    // 过帐 without the modify right posts the stored figures.
    void postRightWithoutModifyRightPosts() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        seed(dm);
        const QString no = storedDocument(dm, DocKind::Purchase, 2);
        grant(dm.ADOCon, S("007"), S("billdetail"), S("w"));
        session().OperatorNo = S("007");
        QWidget main;
        DomesticListWindow *list = nullptr;
        DomesticEditor *e = openStored(dm, DocKind::Purchase, no, &main, list);
        QCOMPARE(e->EditMode, S("F"));
        QVERIFY(e->ToolButton4->isEnabled() && e->ToolButton4->isVisible());
        e->ToolButton4->trigger();
        QVERIFY(posted(dm.ADOCon, DocKind::Purchase, no));
        QCOMPARE(stockOf(dm.ADOCon), 124.0);
        QVERIFY(!list->findChild<DomesticEditor *>() || !list->findChild<DomesticEditor *>()->isVisible());
        list->close();
    }

    // A database error during a purchase posting is followed by the purchase side's notice.
    void purchaseCatchAllFollowsErrors() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        seed(dm);
        for (DocKind kind : {DocKind::Purchase, DocKind::PurchaseReturn}) {
            m_prompts.messages.clear();
            g_errors.clear();
            const QString no = storedDocument(dm, kind, 1);
            QWidget main;
            DomesticListWindow *list = nullptr;
            DomesticEditor *e = openStored(dm, kind, no, &main, list);
            setErrorHook(&captureError);
            // the sample table renamed away under the open editor: the posting fails in the database
            dm.ADOCon.exec(S("alter table product rename to product_gone"));
            e->ToolButton4->trigger();
            dm.ADOCon.exec(S("alter table product_gone rename to product"));
            setErrorHook(nullptr);
            QCOMPARE(g_errors.size(), 1);
            QCOMPARE(m_prompts.messages.value(m_prompts.messages.size() - 1), kPostingNotAvailable);
            QVERIFY(!posted(dm.ADOCon, kind, no));
            QVERIFY(e->isVisible());
            e->quitClick();
            list->close();
        }
    }

    // The detail of a conversion error is in our own words: a number typed into a cell, a date
    // at 退回.
    void conversionErrorsInChinese() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        seed(dm);
        QWidget main;
        DomesticListWindow *list = nullptr;
        // a stored document: 退回 keeps it and so reads its date (a new one nobody filled goes)
        const QString no = storedDocument(dm, DocKind::Purchase, 1);
        DomesticEditor *e = openStored(dm, DocKind::Purchase, no, &main, list);
        g_errors.clear();
        setErrorHook(&captureError);
        focusCell(e, 3);
        typeText(S("abc"));
        press(Qt::Key_Return);
        e->Edit6->setText(S("2026-02-30"));
        e->ToolButton11->trigger(); // 退回
        setErrorHook(nullptr);
        QCOMPARE(g_errors, (QStringList{S("'abc' 不是有效的数字"), S("'2026-02-30' 不是有效的日期")}));
        QVERIFY(e->isVisible());
        e->Edit6->setText(dateToText(QDate::currentDate()));
        e->quitClick();
        list->close();
    }

    // The editor's commands re-read its own header and lines, not the list's other documents: a
    // change another PC made to another document does not show until the list searches again.
    void commandsReReadTheirOwnDocumentOnly() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        seed(dm);
        const QString other = storedDocument(dm, DocKind::Sales, 1);
        const QString mine = storedDocument(dm, DocKind::Sales, 1);
        QWidget main;
        DomesticListWindow *list = nullptr;
        DomesticEditor *e = openStored(dm, DocKind::Sales, mine, &main, list);
        Dataset *ds = list->dataset();
        const int rows = ds->recordCount();
        auto summaryOf = [ds](const QString &no) {
            for (int r = 0; r < ds->recordCount(); ++r)
                if (ds->value(r, ds->fieldIndex(S("intno"))).toString() == no)
                    return ds->value(r, ds->fieldIndex(S("summary"))).toString();
            return S("<none>");
        };
        const QString before = summaryOf(other);
        dm.ADOCon.exec(S("update outlist set summary='别处改的' where intno=:p"), {{S("p"), other}});
        dm.ADOCon.exec(S("update outlist set remark='x' where intno=:p"), {{S("p"), mine}});
        // a line typed, 刷新, the party lookup
        focusCell(e, 3);
        typeText(S("3"));
        press(Qt::Key_Return);
        e->refreshClick();
        e->Edit2Exit();
        QCOMPARE(summaryOf(other), before);
        QCOMPARE(ds->recordCount(), rows);
        // its own row is current and read again
        QCOMPARE(ds->value(S("intno")).toString(), mine);
        QCOMPARE(e->Edit13->text(), S("3"));
        QCOMPARE(ds->value(S("hjss")).toDouble(), 3.0);
        e->quitClick();
        // a new document joins the list without the list being read again
        list->ToolButton5Click();
        DomesticEditor *fresh = list->findChild<DomesticEditor *>();
        const QString added = fresh->docNo();
        dm.ADOCon.exec(S("update outlist set summary='又改了' where intno=:p"), {{S("p"), other}});
        fresh->quitClick();
        QVERIFY(summaryOf(added) != S("<none>"));
        QCOMPARE(summaryOf(other), S("别处改的")); // 新开单 read the table once; closing did not
        list->close();
    }

    // Operator 007 holds no rights at all: the goods menus refuse; with only the view right on the
    // header tables the lists open, but no button, pop-up row, double click or Enter of a list or
    // editor writes anything, opens a document or shows an amount.
    void operatorWithoutRightsChangesNothing() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        seed(dm);
        QMap<DocKind, QString> docs;
        for (DocKind k : {DocKind::Sales, DocKind::SalesReturn, DocKind::DomesticOrder, DocKind::Purchase,
                          DocKind::PurchaseReturn})
            docs.insert(k, storedDocument(dm, k, 2));
        for (const char *t : {"inlist", "inbacklist", "dhlist", "outlist", "outbacklist", "billlist", "billdetail",
                              "product", "customer", "provider"})
            grant(c, S("007"), QString::fromLatin1(t), S("rawdhz"));
        session().OperatorNo = S("007");
        const QString before = snapshot(c);

        // the menus: refused, nothing opened, the session as it was
        QWidget main;
        main.show();
        for (DocKind k : docs.keys()) {
            QVERIFY(!allowed(c, S("007"), docKind(k).headerTable, Right::View));
        }

        // the view right only: the list opens, nothing else goes
        mx::test::adminExec(c, S("update oprhto set r = :t where opno = '007' and tablename in "
                 "('inlist', 'inbacklist', 'dhlist', 'outlist', 'outbacklist')"),
               {{S("t"), true}});
        for (auto it = docs.cbegin(); it != docs.cend(); ++it) {
            prepareList(dm, it.key());
            DomesticListWindow *list = createDomesticList(dm, it.key(), &main);
            list->show();
            list->dataset()->locate(S("intno"), it.value());
            for (QAction *a : list->ToolBar1->actions())
                if (a != list->quit && a != list->findbill)
                    a->trigger();
            const QModelIndex cell = list->model()->index(list->dataset()->recNo(), 0);
            emit list->DBGrid1->doubleClicked(cell);
            QTest::keyClick(list->DBGrid1, Qt::Key_Return);
            QVERIFY2(!list->findChild<DomesticEditor *>(), qPrintable(list->windowTitle()));
            QVERIFY(list->isEnabled());

            // the editor itself, were it opened some other way: read-only, no amounts, nothing written
            DomesticEditor *e =
                createDomesticEditor(dm, it.key(), list, openListedDocument(docKind(it.key()).billType, it.value()));
            e->show();
            QCOMPARE(e->EditMode, S("F"));
            QVERIFY(e->Edit5->isHidden() && e->Edit8->isHidden());
            for (QAction *a : e->ToolBar1->actions())
                if (a != e->ToolButton11 && a->isVisible() && a->isEnabled())
                    a->trigger();
            e->postClick();
            e->reverseClick();
            e->printClick();
            e->voidClick();
            e->addLineClick();
            e->deleteLineClick();
            if (std::unique_ptr<QMenu> popup{e->makePopup()})
                for (QAction *a : popup->actions())
                    if (a->isEnabled() && a->text() != S("退回"))
                        a->trigger();
            emit e->DBGrid1->doubleClicked(e->lineModel()->index(1, 1));
            QVERIFY(e->isVisible());
            e->quitClick();
            list->close();
            QCOMPARE(snapshot(c), before);
        }
        QCOMPARE(snapshot(c), before);
    }

    // Sales: 箱数, Enter moves on and keeps the number; 品名, Enter adds a line.
    void salesCartonsKeptByEnter() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        seed(dm);
        QWidget main;
        DomesticListWindow *list = nullptr;
        DomesticEditor *e = newDocument(dm, DocKind::Sales, &main, list);
        const int rows = e->lines()->recordCount();
        const QString key = e->lines()->value(rows - 1, e->lines()->fieldIndex(S("intno"))).toString();
        e->Edit2Exit();
        e->lines()->last();
        e->Edit12->setText(S("G1"));
        e->Edit12Enter();
        focusCell(e, 3);
        typeText(S("7"));
        press(Qt::Key_Return);
        QApplication::processEvents();
        QCOMPARE(lineValue(dm.ADOCon, S("outdetail"), key, S("ss")).toDouble(), 7.0);
        QCOMPARE(lineValue(dm.ADOCon, S("outdetail"), key, S("sl")).toDouble(), 84.0);
        QCOMPARE(e->DBGrid1->currentIndex().column(), 2);
        e->quitClick();
        list->close();
    }
};

QTEST_MAIN(DeskWindows)
#include "test_desk_windows.moc"
