// What an operator of the export windows sees, is refused and leaves behind, through the real
// widgets: the lists' columns and pop-up items by rights, a delivery date that is no date, the
// terms page's currency, 冲数 of a reversed document, a new document left at once, the print
// chooser's owner, the order grid's titles and the Excel reminder.
#include "admin/rights.h"
#include "admin/rightsadmin.h"
#include "admin/ui/reportlst.h"
#include "data/connection.h"
#include "data/dataset.h"
#include "data/datasetmodel.h"
#include "data/dm.h"
#include "data/errors.h"
#include "export/ui/exportprintui.h"
#include "export/ui/exportrows.h"
#include "export/ui/ordersheet.h"
#include "export/ui/outwdetail.h"
#include "export/ui/outwlist.h"
#include "export/ui/plandetail.h"
#include "export/ui/planlist.h"
#include "export/ui/termspage.h"
#include "partners/ui/customer.h"
#include "shell/session.h"
#include "support/docwindows.h"
#include "support/modal.h"
#include "support/office.h"
#include "support/testhome.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QWindow>
#include <QtTest>
#include <stdexcept>

using namespace mx;

namespace {

QString S(const char *s) { return QString::fromUtf8(s); }

// Collects every error routed through the error hook. init clears it and installs recordError, and
// cleanup removes the hook, so each test function sees only its own errors.
QStringList g_errors;
void recordError(const std::exception &e, const QString &) {
    // mx Exceptions contribute their message(). Any other std::exception contributes what(),
    // decoded as local 8-bit.
    const auto *mine = dynamic_cast<const Exception *>(&e);
    g_errors << (mine ? mine->message() : QString::fromLocal8Bit(e.what()));
}

// The office's customer, manufacturer and sample as their editors save them.
void seed(Tfrdm &dm) {
    Connection &c = dm.ADOCon;
    test::addCustomer(dm, S("ACME"), {{"persondeal", S("Tom")}, {"hbzl", S("USD")}, {"sprate", 6.5}});
    const test::Made maker = test::addManufacturer(dm, S("丙厂"));
    // Two currencies with rates 6.5 and 7.9. The terms test expects them back as "6.50" and
    // "7.90".
    c.exec(S("insert into hbzl (intno, name, hbhl) values ('1', 'USD', 6.5)"));
    c.exec(S("insert into hbzl (intno, name, hbhl) values ('2', 'EUR', 7.9)"));
    // The sample's fields are strings, as typed into the sample editor.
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
    const QString sample = test::addSample(dm, maker, f);
    // stock on hand, which only postings give
    c.exec(S("update product set sl = 500 where intno = :k"), {{"k", sample}});
}

// A header of the kind's table, with one named line.
void seedDocument(Connection &c, ExportKind kind, const QString &no, bool pass = false, bool cancel = false) {
    // pass and cancel default to false, giving an unposted, unreversed document. The bill date
    // goes through c.toDb so it is stored in the database's own date form.
    const ExportKindInfo &k = exportKind(kind);
    c.exec(S("insert into %1 (intno, billdate, customerid, customername, amount, pass, cancel) values "
             "(:n, :d, '000001', 'ACME', 123.45, :p, :c)")
               .arg(k.headerTable),
           {{"n", no}, {"d", c.toDb(QDate(2026, 1, 5))}, {"p", pass}, {"c", cancel}});
    // The line key is the last four characters of the number followed by "000901". For example,
    // "2601050001" gives "0001000901". The line has quantity 10 at price 5.
    c.exec(S("insert into %1 (intno, mainintno, spintno, spmc, gsbh, ss, sl_s, sl, dj) values "
             "(:k, :n, '0000000001', '茶杯', 'G1', 1, 10, 10, 5)")
               .arg(k.lineTable),
           {{"k", no.right(4) + S("000901")}, {"n", no}});
}

// Writes an oprhto row that sets the given flag column to false for operator '007' on the table.
// It runs as administrator for the scope of AsAdministrator. The flag name is spliced into the SQL
// as a column name, so only fixed literals are passed.
void noRight(Connection &c, const QString &table, const char *flag) {
    const test::AsAdministrator admin;
    mx::test::adminExec(c, S("insert into oprhto (opno, tablename, %1) values ('007', :t, :f)").arg(QString::fromLatin1(flag)),
           {{"t", table}, {"f", false}});
}

ExportListWindow *showList(Tfrdm &dm, QWidget *main, ExportKind kind) {
    test::prepareList(dm, kind);
    ExportListWindow *l = createExportList(dm, kind, main);
    l->show();
    return l;
}

// Moves the list's dataset to the row whose intno is no, then opens it. The result is the visible
// editor child, which the callers check for null.
ExportEditor *openFromList(ExportListWindow *l, const QString &no) {
    l->dataset()->locate(S("intno"), no);
    l->detail->trigger();
    return test::visibleChildOf<ExportEditor>(l);
}

// A failing QVERIFY here returns only from this helper. The failure is still recorded, but the
// calling test goes on.
void click(QToolBar *bar, QAction *a) {
    QWidget *w = bar->widgetForAction(a);
    QVERIFY(w && w->isVisible());
    QTest::mouseClick(w, Qt::LeftButton);
}

// The items of the grid's pop-up menu as it opens on a right click: text and whether enabled.
// `pick`: the item then clicked, when it is enabled.
QMap<QString, bool> popupItems(QTableView *grid, const QString &pick = {}) {
    QMap<QString, bool> items;
    // The zero-delay timer is queued before the signal, so it fires inside the menu's own event
    // loop while the menu is up. Without an active popup it does nothing and the map stays empty.
    QTimer::singleShot(0, [&items, pick] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        QAction *picked = nullptr;
        for (QAction *a : menu->actions())
            if (!a->isSeparator()) {
                // Items are keyed by text, so two items with the same text collapse into one
                // entry. Separators are skipped.
                items.insert(a->text(), a->isEnabled());
                if (a->text() == pick && a->isEnabled())
                    picked = a;
            }
        // The picked item is clicked at its own rectangle's centre. Otherwise the menu is hidden,
        // so its loop ends and the emit below returns.
        if (picked)
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(picked).center());
        else
            menu->hide();
    });
    const QModelIndex i = grid->model()->index(0, 0);
    // The right click lands on the first cell's centre, or at (4, 4) when the grid has no rows.
    emit grid->customContextMenuRequested(i.isValid() ? grid->visualRect(i).center() : QPoint(4, 4));
    QApplication::processEvents();
    return items;
}

// With MX_SHOTS set, what the operator sees is kept there as a picture.
void shot(QWidget *w, const QString &name) {
    const QString dir = qEnvironmentVariable("MX_SHOTS");
    if (dir.isEmpty())
        return;
    // Pending events are processed first so the grab shows the latest paint. The picture is saved
    // as <MX_SHOTS>/<name>.png.
    QApplication::processEvents();
    w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

void activate(QWidget *w) {
    w->activateWindow();
    QApplication::setActiveWindow(w);
    // The window is waited for until it is really active, because keyboard input sent before that
    // could go elsewhere.
    QVERIFY(QTest::qWaitForWindowActive(w));
}

} // namespace

class ExportOperator : public QObject {
    Q_OBJECT
    test::RecordingPrompts m_prompts;

private slots:
    void init() {
        test::beginWindowTest(m_prompts);
        g_errors.clear();
        setErrorHook(&recordError);
    }
    void cleanup() {
        setErrorHook(nullptr);
        test::endWindowTest();
    }

    // The shipping list shows no 金额 to an operator whose editor hides amounts.
    void listHidesTheAmountsItsEditorHides() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        seed(dm);
        seedDocument(c, ExportKind::Shipping, S("2601000001"));
        QWidget main;
        // The first pass runs as the default operator. The second removes the z flag on the
        // shipping editor's rights key and switches to operator 007. Each pass opens its own list
        // on the same database.
        for (bool hidden : {false, true}) {
            if (hidden) {
                noRight(c, exportWindow(ExportKind::Shipping).editorRights, "z");
                session().OperatorNo = S("007");
            }
            ExportListWindow *l = showList(dm, &main, ExportKind::Shipping);
            const int col = l->model()->columnOf(S("amount"));
            QVERIFY(col >= 0);
            QCOMPARE(l->DBGrid1->isColumnHidden(col), hidden);
            shot(l, hidden ? S("shippinglist-007") : S("shippinglist-admin"));
            l->close();
            test::closeLater();
        }
    }

    // 加入提醒订货单 and 取消提醒订货单 change the order's header: the items are enabled exactly when
    // the rights policy lets the operator change a stored order, and a click then writes the reminder.
    void reminderItemsFollowThePolicy() {
        // An empty key removes no right. Only removing w on plandetail disables the items;
        // removing w on planlist leaves them enabled, so the items follow the editor's key, not
        // the list's.
        const struct {
            const char *key, *flag;
            bool may;
        } cases[] = {{"", "", true}, {"plandetail", "w", false}, {"planlist", "w", true}};
        for (const auto &k : cases) {
            test::TestHome home;
            Tfrdm &dm = home.dm();
            Connection &c = dm.ADOCon;
            seed(dm);
            seedDocument(c, ExportKind::Order, S("2601050001"));
            if (*k.key)
                noRight(c, S(k.key), k.flag);
            session().OperatorNo = S("007");
            QWidget main;
            ExportListWindow *l = showList(dm, &main, ExportKind::Order);
            // The input box is stubbed to answer "7" so the reminder click never blocks on a
            // dialog.
            l->inputBox = [](const QString &, const QString &) { return S("7"); };
            const QMap<QString, bool> items = popupItems(l->DBGrid1, S("加入提醒订货单"));
            // The default !k.may makes a missing item count as wrong, whatever k.may is.
            QVERIFY2(items.value(S("加入提醒订货单"), !k.may) == k.may, k.key);
            QVERIFY2(items.value(S("取消提醒订货单"), !k.may) == k.may, k.key);
            // what the enabled item offers is written, never refused
            QVERIFY2(c.scalar(S("select awake from planlist")).toBool() == k.may, k.key);
            QVERIFY2(!m_prompts.messages.contains(NoRightToUse), k.key);
            l->close();
            test::closeLater();
        }
    }

    // A customer given only to another operator is not found from the export editors: leaving
    // 客户号 with its code says so and writes none of it into the header, as in the sales editor.
    void customerOfAnotherOperatorIsNotFound() {
        for (ExportKind kind : {ExportKind::Quotation, ExportKind::Order, ExportKind::Shipping}) {
            test::TestHome home;
            Tfrdm &dm = home.dm();
            Connection &c = dm.ADOCon;
            seed(dm);
            test::addCustomer(dm, S("OTHER"),
                              {{"id", S("OTH")}, {"tel", S("555-0100")}, {"addr", S("Elsewhere")}});
            // oprht '008' gives the customer OTH only to operator 008, not to 007.
            c.exec(S("update customer set oprht = '008' where id = 'OTH'"));
            seedDocument(c, kind, S("2601050001"));
            session().OperatorNo = S("007");
            const QString header = exportKind(kind).headerTable;
            const QString what = header;
            QWidget main;
            QPointer<ExportListWindow> l = showList(dm, &main, kind);
            QPointer<ExportEditor> e = openFromList(l, S("2601050001"));
            QVERIFY2(e, qPrintable(what));
            activate(e);
            m_prompts.messages.clear();
            // selectAll then typing replaces the field's text. The Tab leaves the field, which is
            // when the code is looked up.
            e->Edit2->setFocus();
            e->Edit2->selectAll();
            QTest::keyClicks(e->Edit2, S("OTH"));
            QTest::keyClick(e->Edit2, Qt::Key_Tab);
            QVERIFY2(m_prompts.messages.contains(S("查无此客户号！")), qPrintable(what));
            QVERIFY2(e->Edit3->text() != S("OTHER"), qPrintable(what));
            // The header must still hold ACME's code and name, with no tel or addr taken from
            // OTHER.
            QSqlQuery q = c.exec(S("select customerid, customername, tel, addr from %1").arg(header));
            QVERIFY(q.next());
            QVERIFY2(q.value(0).toString() == S("000001") && q.value(1).toString() == S("ACME") &&
                         q.value(2).toString().isEmpty() && q.value(3).toString().isEmpty(),
                     qPrintable(what));
            // given to him too, it is found
            c.exec(S("update customer set oprht = '008、007' where id = 'OTH'"));
            e->Edit2->setFocus();
            e->Edit2->selectAll();
            QTest::keyClicks(e->Edit2, S("OTH"));
            QTest::keyClick(e->Edit2, Qt::Key_Tab);
            QVERIFY2(c.scalar(S("select customername from %1").arg(header)).toString() == S("OTHER"),
                     qPrintable(what));
            // The editor and list are held in QPointers and closed only if they still exist.
            if (e)
                e->close();
            test::closeLater();
            if (l)
                l->close();
            test::closeLater();
        }
    }

    // 到客户留底样品选取 follows the customer view right, as the editor's customer pages do.
    void keptSamplesFollowTheCustomerViewRight() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        seed(dm);
        seedDocument(c, ExportKind::Order, S("2601050001"));
        QWidget main;
        // The first pass runs with full rights. The second removes the customer r flag and
        // switches to 007; that right then stays removed.
        for (bool may : {true, false}) {
            if (!may) {
                noRight(c, S("customer"), "r");
                session().OperatorNo = S("007");
            }
            ExportListWindow *l = showList(dm, &main, ExportKind::Order);
            ExportEditor *e = openFromList(l, S("2601050001"));
            QVERIFY(e);
            QCOMPARE(e->EditMode, S("T"));
            const QMap<QString, bool> items = popupItems(e->DBGrid1);
            QVERIFY(items.contains(S("到客户留底样品选取")));
            QCOMPARE(items.value(S("到客户留底样品选取")), may);
            // picked from the menu where it is enabled; the handler itself opens nothing otherwise
            popupItems(e->DBGrid1, S("到客户留底样品选取"));
            // When the item is disabled, the menu click did nothing, so the handler is called
            // directly to show it opens no customer window by itself either.
            if (!may)
                e->openKeptSamplePicker();
            QCOMPARE(test::visibleChildOf<TFrcustomer>(e) != nullptr, may);
            if (TFrcustomer *w = test::visibleChildOf<TFrcustomer>(e))
                w->close();
            test::closeLater();
            click(e->ToolBar1, e->quitAction);
            test::closeLater();
            l->close();
            test::closeLater();
        }
    }

    // A delivery date that is no date stops every command that would store it; the saved one stays.
    void deliveryDateThatIsNoDateWritesNothing_data() {
        QTest::addColumn<QString>("command");
        QTest::newRow("刷新") << S("刷新");
        QTest::newRow("过帐") << S("过帐");
        QTest::newRow("客户订单") << S("客户订单");
        QTest::newRow("厂家定单") << S("厂家定单");
        QTest::newRow("订货单") << S("订货单");
        QTest::newRow("退回") << S("退回");
    }
    void deliveryDateThatIsNoDateWritesNothing() {
        QFETCH(QString, command);
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        seed(dm);
        seedDocument(c, ExportKind::Order, S("2601050001"));
        c.exec(S("update planlist set outdate = :d"), {{"d", c.toDb(QDate(2026, 3, 1))}});
        QWidget main;
        ExportListWindow *l = showList(dm, &main, ExportKind::Order);
        ExportEditor *e = openFromList(l, S("2601050001"));
        QVERIFY(e && e->outDateEdit);
        e->outDateEdit->setFocus(Qt::MouseFocusReason);
        e->outDateEdit->selectAll();
        // The eight digits show as "2026-13-45", a month 13 and day 45 that no date has.
        QTest::keyClicks(e->outDateEdit, S("20261345"));
        QCOMPARE(e->outDateEdit->text(), S("2026-13-45"));
        // where the date got through, the sheet or the preview would open: none is kept open
        onOrderSheetOpen = [](OrderSheet *sheet) { sheet->deleteLater(); };
        ExportPrintHooks::preview = [](QWidget *, report::Report &) {};
        QAction *a = nullptr;
        // The command is found by its toolbar text with the & shortcut marks removed, as a prefix
        // match. If several match, the last one wins.
        for (QAction *x : e->ToolBar1->actions())
            if (x->text().remove(QLatin1Char('&')).startsWith(command))
                a = x;
        QVERIFY2(a, qPrintable(command));
        QPointer<ExportEditor> alive(e);
        a->trigger();
        test::closeLater();
        QVERIFY(alive);
        onOrderSheetOpen = nullptr;
        ExportPrintHooks::preview = nullptr;
        // Exactly one error is raised, with this text. A second report of the same date would fail
        // the comparison.
        QCOMPARE(g_errors, QStringList{S("'2026-13-45' 不是有效的日期")});
        // The stored delivery date is unchanged and the order is not posted, whichever command was
        // tried.
        QCOMPARE(c.scalar(S("select outdate from planlist")).toDate(), QDate(2026, 3, 1));
        QVERIFY(!c.scalar(S("select pass from planlist")).toBool());
        // A valid date is put back before 退回, so leaving the editor is not itself stopped by the
        // bad date.
        e->outDateEdit->setText(S("2026-03-01"));
        click(e->ToolBar1, e->quitAction);
        test::closeLater();
        l->close();
        test::closeLater();
    }

    // The terms page's 货币种类 typed and left by Tab, Enter or a click elsewhere takes the
    // currency's rate, whichever entry of the list stands current.
    void termsCurrencyTypedAndLeft_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("leave");
        QTest::addColumn<QString>("rate");
        // Each currency is left in three ways: leave 0 is Tab, 1 is Enter, and 2 is a click on the
        // remark box. That makes six rows, each expecting the rate as two-decimal text.
        for (const auto &[name, rate] : {std::pair{"USD", "6.50"}, std::pair{"EUR", "7.90"}}) {
            QTest::newRow(qPrintable(S(name) + S(" Tab"))) << S(name) << 0 << S(rate);
            QTest::newRow(qPrintable(S(name) + S(" Enter"))) << S(name) << 1 << S(rate);
            QTest::newRow(qPrintable(S(name) + S(" click"))) << S(name) << 2 << S(rate);
        }
    }
    void termsCurrencyTypedAndLeft() {
        QFETCH(QString, typed);
        QFETCH(int, leave);
        QFETCH(QString, rate);
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        seed(dm);
        QWidget main;
        ExportListWindow *l = showList(dm, &main, ExportKind::Shipping);
        l->ToolButton5->trigger();
        ExportEditor *e = test::visibleChildOf<ExportEditor>(l);
        QVERIFY(e);
        activate(e);
        const int tab = e->PageControl1->indexOf(e->termsPage);
        QTest::mouseClick(e->PageControl1->tabBar(), Qt::LeftButton, {},
                          e->PageControl1->tabBar()->tabRect(tab).center());
        ShippingTermsPage *t = e->termsPage;
        // A new shipping document starts with RMB at rate 1, so any other rate seen later comes
        // from the typed currency.
        QCOMPARE(t->Cbhbzl->currentText(), S("RMB"));
        QCOMPARE(t->box(S("Ehbhl"))->text().toDouble(), 1.0);
        t->Cbhbzl->setFocus(Qt::MouseFocusReason);
        t->Cbhbzl->lineEdit()->selectAll();
        QTest::keyClicks(t->Cbhbzl, typed);
        if (leave == 0) {
            QTest::keyClick(t->Cbhbzl, Qt::Key_Tab);
        } else if (leave == 1) {
            QTest::keyClick(t->Cbhbzl, Qt::Key_Return);
        } else {
            QLineEdit *other = t->box(S("Eremark"));
            QTest::mouseClick(other, Qt::LeftButton);
            // Both the click and the focus change take focus off the currency box, so its leave
            // handling has to run.
            other->setFocus(Qt::MouseFocusReason);
        }
        QApplication::processEvents();
        QCOMPARE(t->Cbhbzl->currentText(), typed);
        QCOMPARE(t->box(S("Ehbhl"))->text(), rate);
        // The picture is named from the data tag with spaces turned into dashes, for example
        // "terms-USD-Tab".
        shot(e, S("terms-") + QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-')));
        QVERIFY2(m_prompts.messages.isEmpty(), qPrintable(m_prompts.messages.join(' ')));
        QTest::mouseClick(t->Button2, Qt::LeftButton);
        click(e->ToolBar1, e->quitAction);
        test::closeLater();
        l->close();
        test::closeLater();
    }

    // 冲数 of a shipping document reversed already is refused before anything is asked.
    void reversingAReversedDocumentAsksNothing() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        seed(dm);
        // Seeded both posted and reversed.
        seedDocument(c, ExportKind::Shipping, S("2601000001"), true, true);
        QWidget main;
        ExportListWindow *l = showList(dm, &main, ExportKind::Shipping);
        ExportEditor *e = openFromList(l, S("2601000001"));
        QVERIFY(e);
        QVERIFY(e->reverseAction->isVisible());
        click(e->ToolBar1, e->reverseAction);
        // No question is asked at all, and exactly this one message is shown.
        QCOMPARE(m_prompts.questions, QStringList());
        QCOMPARE(m_prompts.messages, QStringList{S("该单据已冲数,不能再冲数！")});
        click(e->ToolBar1, e->quitAction);
        test::closeLater();
        l->close();
        test::closeLater();
    }

    // 新开单 then 退回 at once leaves no numbered document in the list, and an export order gives its
    // number back as its 作废 would (the next 新开单 takes it); one with a line stays.
    void newDocumentLeftAtOnceLeavesNothing_data() {
        QTest::addColumn<int>("kind");
        QTest::newRow("quotation") << int(ExportKind::Quotation);
        QTest::newRow("order") << int(ExportKind::Order);
        QTest::newRow("shipping") << int(ExportKind::Shipping);
    }
    void newDocumentLeftAtOnceLeavesNothing() {
        QFETCH(int, kind);
        const ExportKind k = ExportKind(kind);
        const ExportKindInfo &info = exportKind(k);
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        seed(dm);
        QWidget main;
        QString left;
        // Both passes share one database. The first leaves a new document empty. The second adds
        // line G1 through Edit12 and Enter. left carries the first number, so only for an order
        // must the second document get the same number back.
        for (bool filled : {false, true}) {
            ExportListWindow *l = showList(dm, &main, k);
            l->ToolButton5->trigger();
            ExportEditor *e = test::visibleChildOf<ExportEditor>(l);
            QVERIFY(e);
            const QString no = e->docNo();
            if (filled)
                QCOMPARE(no == left, k == ExportKind::Order);
            left = no;
            if (filled) {
                e->Edit12->setText(S("G1"));
                QTest::keyClick(e->Edit12, Qt::Key_Return);
            }
            click(e->ToolBar1, e->quitAction);
            test::closeLater();
            // A header with this number remains only for the filled document, and only the filled
            // one is listed.
            QCOMPARE(c.scalar(S("select count(*) from %1 where intno = :n").arg(info.headerTable), {{"n", no}})
                         .toInt(),
                     filled ? 1 : 0);
            QCOMPARE(test::listedNumbers(l->dataset()).contains(no), filled);
            // The empty document leaves no lines behind either.
            if (!filled)
                QCOMPARE(c.scalar(S("select count(*) from %1 where mainintno = :n").arg(info.lineTable),
                                  {{"n", no}})
                             .toInt(),
                         0);
            l->close();
            test::closeLater();
        }
    }

    // 打印 of a posted shipping document: 选择报表格式 is the editor's own window, and takes input.
    void printChooserIsOwnedByTheEditor() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        seed(dm);
        seedDocument(c, ExportKind::Shipping, S("2601000001"), true);
        QWidget main;
        main.show();
        ExportListWindow *l = showList(dm, &main, ExportKind::Shipping);
        ExportEditor *e = openFromList(l, S("2601000001"));
        QVERIFY(e);
        activate(e);
        click(e->ToolBar1, e->printAction);
        QApplication::processEvents();
        auto *chooser = test::visibleChildOf<TFrreportlst>(e);
        QVERIFY(chooser);
        QCOMPARE(chooser->windowTitle(), S("选择报表格式"));
        QVERIFY(chooser->isWindow());
        QVERIFY(chooser->isEnabled());
        // While the chooser is open the editor takes no input. After it closes, the editor is
        // enabled again.
        QVERIFY(!e->isEnabled());
        QVERIFY(chooser->windowHandle());
        // The chooser's window is transient for the editor's window, which makes it the editor's
        // own window.
        QCOMPARE(chooser->windowHandle()->transientParent(), e->windowHandle());
        shot(chooser, S("chooser"));
        chooser->close();
        test::closeLater();
        QVERIFY(e->isEnabled());
        click(e->ToolBar1, e->quitAction);
        test::closeLater();
        l->close();
        test::closeLater();
    }

    // Every column title of the order grid shows whole.
    void orderGridTitlesShowWhole() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        seed(dm);
        seedDocument(c, ExportKind::Order, S("2601050001"));
        QWidget main;
        ExportListWindow *l = showList(dm, &main, ExportKind::Order);
        ExportEditor *e = openFromList(l, S("2601050001"));
        QVERIFY(e);
        QHeaderView *h = e->DBGrid1->horizontalHeader();
        const int col = e->lineModel()->columnOf(S("sptj"));
        QCOMPARE(e->lineModel()->headerData(col, Qt::Horizontal).toString(), S("体积(立方英尺)"));
        for (int i = 0; i < e->lineModel()->columnCount(); ++i) {
            const QString title = e->lineModel()->headerData(i, Qt::Horizontal).toString();
            // Each header section is at least as wide as its size hint, so no title is cut.
            QVERIFY2(h->sectionSize(i) >= h->sectionSizeHint(i), qPrintable(title));
        }
        e->DBGrid1->scrollTo(e->lineModel()->index(0, col));
        shot(e, S("ordergrid"));
        // read again after 刷新: the titles stay whole
        click(e->ToolBar1, e->refreshAction);
        // After 刷新 only the volume column is checked again.
        QVERIFY(h->sectionSize(col) >= h->sectionSizeHint(col));
        click(e->ToolBar1, e->quitAction);
        test::closeLater();
        l->close();
        test::closeLater();
    }

    // The Excel reminder to close the workbook is said only when the file is there already.
    void excelReminderOnlyForAFileThatIsThere() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        seed(dm);
        seedDocument(c, ExportKind::Order, S("2601050001"));
        QTemporaryDir dir;
        // The file lives in a fresh temporary directory, so it does not exist at first. The hook
        // returns it instead of asking the operator.
        const QString file = dir.filePath(S("lines.xlsx"));
        ExportPrintHooks::askExcelFile = [file](QWidget *) { return file; };
        QWidget main;
        ExportListWindow *l = showList(dm, &main, ExportKind::Order);
        ExportEditor *e = openFromList(l, S("2601050001"));
        QVERIFY(e);
        const QString reminder = S("若") + file + S("已打开,请先关闭!");
        // On the first pass the file is absent and no reminder is expected. The export creates the
        // file, so on the second pass the reminder must be shown.
        for (bool there : {false, true}) {
            QCOMPARE(QFile::exists(file), there);
            m_prompts.messages.clear();
            QVERIFY(popupItems(e->DBGrid1, S("导出资料到EXCEL")).value(S("导出资料到EXCEL")));
            QCOMPARE(m_prompts.messages.contains(reminder), there);
            QVERIFY(QFile::exists(file));
        }
        ExportPrintHooks::askExcelFile = nullptr;
        click(e->ToolBar1, e->quitAction);
        test::closeLater();
        l->close();
        test::closeLater();
    }

    // 转抄, 转抄订单 and 转抄出货 make a document only for an operator whom the target list takes
    // it from (its add and view rights): the button is off and the copying rule refuses.
    void copiesNeedTheTargetListsRights() {
        // A missing value of 0 means the menu item is removed through withoutMenuItem rather than
        // a flag. In the cases where may is true, the right taken away belongs to the source list
        // or to another menu item, so the copy still goes ahead.
        struct Case {
            ExportKind from;
            bool convert;      // 转抄订单 / 转抄出货, else 转抄
            ExportKind target;
            const char *missingKey; // the key and flag the operator lacks
            char missing;
            bool may;
        } cases[] = {
            {ExportKind::Quotation, false, ExportKind::Quotation, "bjlist", 'a', false},
            {ExportKind::Quotation, true, ExportKind::Order, "planlist", 'a', false},
            {ExportKind::Quotation, true, ExportKind::Order, "planlist", 'r', false},
            {ExportKind::Quotation, true, ExportKind::Order, "bjlist", 'a', true},
            {ExportKind::Order, false, ExportKind::Order, "planlist", 'a', false},
            {ExportKind::Order, true, ExportKind::Shipping, "outwlist", 'a', false},
            {ExportKind::Order, true, ExportKind::Shipping, "outwlist", 'r', false},
            {ExportKind::Order, true, ExportKind::Shipping, "planlist", 'a', true},
            {ExportKind::Shipping, false, ExportKind::Shipping, "outwlist", 'a', false},
            // the target list's menu item closed (no flag)
            {ExportKind::Quotation, true, ExportKind::Order, "M32", 0, false},
            {ExportKind::Order, true, ExportKind::Shipping, "M33", 0, false},
            {ExportKind::Quotation, true, ExportKind::Order, "M31", 0, true},
        };
        for (const Case &k : cases) {
            // The failure tag reads like "<from header> convert without planlist.a". For menu
            // cases the flag character is a NUL.
            const QString what = S("%1 %2 without %3.%4")
                                     .arg(exportKind(k.from).headerTable, k.convert ? S("convert") : S("copy"),
                                          S(k.missingKey), QChar::fromLatin1(k.missing));
            test::TestHome home;
            Tfrdm &dm = home.dm();
            Connection &c = dm.ADOCon;
            seed(dm);
            seedDocument(c, k.from, S("2601050001"));
            if (k.missing)
                test::withoutRight(c, S("007"), S(k.missingKey), k.missing);
            else
                test::withoutMenuItem(c, S("007"), S(k.missingKey));
            session().OperatorNo = S("007");
            const QString count = S("select count(*) from %1").arg(exportKind(k.target).headerTable);
            const int before = c.scalar(count).toInt();
            QWidget main;
            QPointer<ExportListWindow> l = showList(dm, &main, k.from);
            QPointer<ExportEditor> e = openFromList(l, S("2601050001"));
            QVERIFY2(e, qPrintable(what));
            QAction *a = k.convert ? e->convertAction : e->copyAction;
            QVERIFY2(a, qPrintable(what));
            QVERIFY2(a->isEnabled() == k.may, qPrintable(what));
            m_prompts.messages.clear();
            click(e->ToolBar1, a);
            test::closeLater();
            // When allowed, the target header count rises by exactly one; otherwise it stays the
            // same.
            QVERIFY2(c.scalar(count).toInt() == before + (k.may ? 1 : 0), qPrintable(what));
            // the rule holds whatever path reaches it
            if (!k.may) {
                QString refusal;
                // The copy function is called directly for 007 with fresh boxes and today's date.
                // It must throw a Refusal carrying NoRightToUse. If nothing is thrown, refusal
                // stays empty and the check fails.
                try {
                    ExportBoxes b;
                    if (!k.convert)
                        copyExportDoc(c, k.from, S("2601050001"), b, QDate::currentDate(), S("007"));
                    else if (k.from == ExportKind::Quotation)
                        copyQuotationToOrder(c, S("2601050001"), b, QDate::currentDate(), S("007"));
                    else
                        copyOrderToShipping(c, S("2601050001"), b, QDate::currentDate(), S("007"));
                } catch (const Refusal &r) {
                    refusal = r.message();
                }
                QVERIFY2(refusal == NoRightToUse, qPrintable(what));
                QVERIFY2(c.scalar(count).toInt() == before, qPrintable(what));
            }
            if (e)
                e->close();
            test::closeLater();
            if (l)
                l->close();
            test::closeLater();
        }
    }

    // 导出到EXCEL leaves out what the editor's grid hides without the amounts right, prices and
    // measures alike; the grid and the workbook take it from one place.
    void excelLeavesOutWhatTheGridHides() {
        // The workbook is read by unpacking it with unzip, so without unzip the test cannot check
        // anything.
        if (QStandardPaths::findExecutable(S("unzip")).isEmpty())
            QSKIP("unzip is not installed");
        const struct {
            ExportKind kind;
            const char *item;
        } cases[] = {{ExportKind::Quotation, "导出报价单到EXCEL"},
                     {ExportKind::Order, "导出资料到EXCEL"},
                     {ExportKind::Shipping, "导出到EXCEL"}};
        for (const auto &k : cases) {
            test::TestHome home;
            Tfrdm &dm = home.dm();
            Connection &c = dm.ADOCon;
            seed(dm);
            seedDocument(c, k.kind, S("2601050001"));
            // figures no shared-string index can be mistaken for
            c.exec(S("update %1 set spzz = 7.25, sptj = 3.125, spmz = 9.5, dj = 5.125, amount = 50.5").arg(exportKind(k.kind).lineTable));
            const QString key = exportWindow(k.kind).editorRights;
            test::withoutRight(c, S("007"), key, 'z');
            session().OperatorNo = S("007");
            QTemporaryDir dir;
            const QString file = dir.filePath(S("lines.xlsx"));
            ExportPrintHooks::askExcelFile = [file](QWidget *) { return file; };
            QWidget main;
            ExportListWindow *l = showList(dm, &main, k.kind);
            ExportEditor *e = openFromList(l, S("2601050001"));
            QVERIFY(e);
            QVERIFY(popupItems(e->DBGrid1, S(k.item)).value(S(k.item)));
            ExportPrintHooks::askExcelFile = nullptr;
            QProcess unzip;
            // unzip -p writes one member to standard output. Text cells are in sharedStrings.xml
            // and numeric <v> values in sheet1.xml.
            unzip.start(QStandardPaths::findExecutable(S("unzip")), {S("-p"), file, S("xl/sharedStrings.xml")});
            QVERIFY(unzip.waitForFinished(20000));
            const QString strings = QString::fromUtf8(unzip.readAllStandardOutput());
            unzip.start(QStandardPaths::findExecutable(S("unzip")), {S("-p"), file, S("xl/worksheets/sheet1.xml")});
            QVERIFY(unzip.waitForFinished(20000));
            const QString sheet = QString::fromUtf8(unzip.readAllStandardOutput());
            // The gross weight column is exported in every case: its 毛重 title is among the strings
            // and 9.5 is among the values.
            QVERIFY2(strings.contains(S("毛重")) && sheet.contains(S("<v>9.5</v>")), qPrintable(key));
            const QMap<QString, QString> figures = {{S("spzz"), S("<v>7.25</v>")}, {S("sptj"), S("<v>3.125</v>")},
                                                    {S("dj"), S("<v>5.125</v>")}, {S("amount"), S("<v>50.5</v>")}};
            for (auto f = figures.cbegin(); f != figures.cend(); ++f) {
                const int col = e->lineModel()->columnOf(f.key());
                if (col < 0)
                    continue; // the quotation has no 金额
                const bool hidden = e->DBGrid1->isColumnHidden(col);
                // A grid column is hidden exactly when amountsHiddenFields lists the field for
                // this rights key.
                QVERIFY2(hidden == amountsHiddenFields(key).contains(f.key()), qPrintable(key + S(" ") + f.key()));
                // Weight and volume appear in the sheet exactly when the grid shows them. Price
                // and amount never appear for this operator.
                if (f.key() == S("spzz") || f.key() == S("sptj"))
                    QVERIFY2(sheet.contains(f.value()) == !hidden, qPrintable(key + S(" ") + f.key()));
                else
                    QVERIFY2(!sheet.contains(f.value()), qPrintable(key + S(" ") + f.key()));
            }
            click(e->ToolBar1, e->quitAction);
            test::closeLater();
            l->close();
            test::closeLater();
        }
    }
};

QTEST_MAIN(ExportOperator)
#include "test_export_operator.moc"
