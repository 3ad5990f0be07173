/*
 * Drives the stock window TFrproductp and its counting dialog Tfrproductpedit as a user would, in
 * the views built by prepareStocktaking, prepareStockGainLoss and prepareStockValue. Each test
 * builds a fresh TestHome, fills it through the sample-editor path in fillStockOffice, prepares a
 * StockView, and only then opens the window: directly, through openStockWindow, or through a
 * registered menu command. Window and dialog both act on dm.AQproduct, so the tests read that
 * dataset and the product table to check what was shown and stored. Closed windows are awaited
 * with QPointer and QTRY_VERIFY, since they disappear only after later event processing.
 */
#include "stockfixture.h"

#include "accounts/stock.h"
#include "accounts/stockprint.h"
#include "accounts/ui/register.h"
#include "accounts/ui/stock.h"
#include "admin/period.h"
#include "admin/ui/maintenance.h"
#include "admin/ui/register.h"
#include "data/datasetmodel.h"
#include "data/dm.h"
#include "shell/session.h"
#include "shell/ui/commands.h"
#include "support/office.h"
#include "support/recorders.h"
#include "support/testhome.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QToolBar>
#include <QtTest>

using namespace mx;
using namespace mx::test;

namespace {

// Saves a PNG of the widget only when MARVIX_SCREENSHOTS names a directory; otherwise nothing is
// written.
void screenshot(QWidget *w, const QString &name) {
    const QString dir = qEnvironmentVariable("MARVIX_SCREENSHOTS");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// Four samples of two manufacturers as their editors save them (C'3 first, key 0000000001), and one
// left without a manufacturer; "B-2" and "C'3" marked. The stock, the counted stock and the marks are
// what postings, stocktaking and the mark column give.
void fillStockOffice(Tfrdm &dm) {
    Connection &c = dm.ADOCon;
    const Made makers[] = {addManufacturer(dm, QStringLiteral("甲厂")), addManufacturer(dm, QStringLiteral("乙厂"))};
    const struct {
        const char *sphh, *spmc;
        int maker;
        double sl_s, ss, sl, factss, factsl, dj_j;
        bool szbj;
    } rows[] = {
        {"C'3", "茶杯", 0, 24, 2, 48, 3, 72, 1.5, true},
        {"A-1", "花瓶", 0, 12, 5, 60, 4, 50, 10, false},
        {"B-2", "茶壶", 1, 6, 1, 6, 1, 6, 20, true},
        {"D-4", "台灯", 1, 10, 0, 0, 0, 0, 8, false},
        {"AA-9", "无厂商", 1, 10, 3, 30, 0, 0, 2, false},
    };
    // Each sample goes through addSample first and gets its stock columns written afterwards, so
    // the rows carry the keys the editor hands out in this order.
    for (const auto &r : rows) {
        SampleForm f;
        f.sphh = QString::fromUtf8(r.sphh);
        f.spmc = QString::fromUtf8(r.spmc);
        f.sl_s = QString::number(r.sl_s);
        f.dj_j = QString::number(r.dj_j);
        const QString key = addSample(dm, makers[r.maker], f);
        c.exec(QStringLiteral("update product set ss=:a, sl=:b, factss=:c, factsl=:d, szbj=:e where intno=:k"),
               {{QStringLiteral("a"), r.ss},
                {QStringLiteral("b"), r.sl},
                {QStringLiteral("c"), r.factss},
                {QStringLiteral("d"), r.factsl},
                {QStringLiteral("e"), r.szbj},
                {QStringLiteral("k"), key}});
        // a sample without a manufacturer, which older data may hold though no editor leaves one
        if (r.spmc == std::string_view("无厂商"))
            c.exec(QStringLiteral("update product set pvintno='' where intno=:k"), {{QStringLiteral("k"), key}});
    }
}

QStringList headers(TFrproductp *w) {
    QStringList out;
    for (int i = 0; i < w->model()->columnCount(); ++i)
        out << w->model()->headerData(i, Qt::Horizontal).toString();
    return out;
}

} // namespace

class StockWindow : public QObject {
    Q_OBJECT
private slots:
    void stocktakingOpensThroughTheMenuHookAndCloses();
    void profitAndLossShowsTheDifferenceWithoutCounting();
    void countingDialogConvertsAndSaves();
    void countingDialogKeepsAnotherPCsCount();
    void countingEnterThroughKeepsTheStoredCounts();
    void printResetsTheListInModesFourAndFive();
    void windowFrameOnScreenAndOwned();
    void reportsOpenFromTheMenuWithoutTheSampleRights();
};

// The stock window fills the screen with its frame and belongs to the main window.
void StockWindow::windowFrameOnScreenAndOwned() {
    TestHome home;
    Tfrdm &dm = home.dm();
    fillStockOffice(dm);
    QWidget mainWindow;
    mainWindow.show();
    const StockView view = prepareStockValue(dm);
    auto *w = new TFrproductp(dm, view, &mainWindow);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    // The whole frame, not only the client area, must lie inside the available geometry and start
    // at its top-left corner.
    const QRect avail = w->screen()->availableGeometry();
    QTRY_VERIFY(avail.contains(w->frameGeometry()));
    QTRY_COMPARE(w->frameGeometry().topLeft(), avail.topLeft());
    QCOMPARE(w->windowType(), Qt::Dialog);
    // Owned means the native window is transient for the main window's handle.
    QCOMPARE(w->windowHandle()->transientParent(), mainWindow.windowHandle());
    w->close();
}

void StockWindow::stocktakingOpensThroughTheMenuHookAndCloses() {
    TestHome home;
    Tfrdm &dm = home.dm();
    fillStockOffice(dm);
    QWidget mainWindow;
    // Commands are registered before openStockWindow, which is expected to open the window as a
    // child of mainWindow and to disable mainWindow meanwhile.
    registerAccountsCommands();
    const StockView view = prepareStocktaking(dm, QStringLiteral("473"));
    QVERIFY(openStockWindow(&mainWindow, view));
    QVERIFY(!mainWindow.isEnabled());
    QPointer<TFrproductp> w = mainWindow.findChild<TFrproductp *>();
    QVERIFY(w);
    QCOMPARE(w->mode(), 4);
    QCOMPARE(w->windowTitle(), QStringLiteral("产品库存管理"));
    QVERIFY(w->ToolButton2->isVisible());
    // Counting mode shows 11 columns, with the counted-cartons column tenth. It lists the four
    // samples that have a manufacturer, by article number.
    QCOMPARE(headers(w).size(), 11);
    QCOMPARE(headers(w).at(9), QStringLiteral("盘点库存箱数"));
    QCOMPARE(articles(*dm.AQproduct), (QStringList{"A-1", "B-2", "C'3", "D-4"}));

    // every keystroke searches
    w->ComboBox1->setCurrentText(QStringLiteral("品名"));
    // Typing "x" under 品名 matches no name, so the list empties at once; clearing the box brings
    // all four back.
    QTest::keyClicks(w->Edit1, QStringLiteral("x"));
    QVERIFY(dm.AQproduct->isEmpty());
    w->Edit1->clear();
    QCOMPARE(articles(*dm.AQproduct).size(), 4);
    screenshot(w, QStringLiteral("stocktaking"));

    // the mark column toggles on Space
    w->DBGrid1->setCurrentIndex(w->model()->index(0, 0));
    const bool before = dm.AQproduct->value(QStringLiteral("szbj")).toBool();
    QTest::keyClick(w->DBGrid1, Qt::Key_Space);
    QCOMPARE(dm.AQproduct->value(QStringLiteral("szbj")).toBool(), !before);

    // Closing re-enables the main window and closes the dataset.
    w->ToolButton15Click();
    QTRY_VERIFY(!w);
    QVERIFY(mainWindow.isEnabled());
    QVERIFY(!dm.AQproduct->isActive());
}

void StockWindow::profitAndLossShowsTheDifferenceWithoutCounting() {
    TestHome home;
    Tfrdm &dm = home.dm();
    fillStockOffice(dm);
    // Gain/loss is ordered by balance, with A-1 at -10 first. Value is ordered by amount, with
    // A-1's 60×10=600, the largest, last. Neither view shows the counting button.
    for (int mode : {StockGainLoss, StockValue}) {
        const StockView view = mode == StockGainLoss ? prepareStockGainLoss(dm) : prepareStockValue(dm);
        const QString column = mode == StockGainLoss ? QStringLiteral("差额数量") : QStringLiteral("库存金额");
        auto *w = new TFrproductp(dm, view, nullptr);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QCOMPARE(w->windowTitle(), view.caption);
        QVERIFY(!w->ToolButton2->isVisible());
        QCOMPARE(headers(w).last(), column);
        // gain/loss by difference (A-1 -10 first), value by amount (A-1 600 last)
        QCOMPARE(articles(*dm.AQproduct).indexOf(QStringLiteral("A-1")), mode == StockGainLoss ? 0 : 3);
        screenshot(w, QStringLiteral("stock%1").arg(view.callerCode));
        w->close();
    }
}

void StockWindow::countingDialogConvertsAndSaves() {
    TestHome home;
    Tfrdm &dm = home.dm();
    fillStockOffice(dm);
    const StockView view = prepareStocktaking(dm, QStringLiteral("473"));
    auto *w = new TFrproductp(dm, view, nullptr);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    // first row A-1, 12 per carton; move to C'3, 24 per carton
    dm.AQproduct->moveTo(2);
    w->ToolButton2Click();
    auto *d = w->findChild<Tfrproductpedit *>();
    QVERIFY(d);
    QVERIFY(QTest::qWaitForWindowExposed(d));
    // The grid stays disabled while the dialog is open.
    QVERIFY(!w->DBGrid1->isEnabled());
    QCOMPARE(d->windowTitle(), QStringLiteral("录入实际库存量"));
    QCOMPARE(d->Edit1->text(), QStringLiteral("C'3"));
    QCOMPARE(d->Edit3->text(), QStringLiteral("24"));
    // Leaving Edit4 converts cartons to pieces, 3×24=72. Leaving Edit5 converts back, 50/24≈2.08
    // giving 2. An emptied Edit5 sets both boxes to 0.
    d->Edit4->setText(QStringLiteral("3"));
    d->Edit4Exit();
    QCOMPARE(d->Edit5->text(), QStringLiteral("72"));
    d->Edit5->setText(QStringLiteral("50"));
    d->Edit5Exit();
    QCOMPARE(d->Edit4->text(), QStringLiteral("2"));
    d->Edit5->clear();
    d->Edit5Exit();
    QCOMPARE(d->Edit5->text(), QStringLiteral("0"));
    QCOMPARE(d->Edit4->text(), QStringLiteral("0"));
    d->Edit5->setText(QStringLiteral("50"));
    d->Edit5Exit();
    screenshot(d, QStringLiteral("stockcount"));
    // Button1 stores the count under C'3's key 0000000001: 2 cartons and 50 pieces.
    d->Button1Click();
    QSqlQuery q = dm.ADOCon.exec(QStringLiteral("select factss,factsl from product where intno=:p1"),
                                 {{QStringLiteral("p1"), QStringLiteral("0000000001")}});
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toDouble(), 2.0);
    QCOMPARE(q.value(1).toDouble(), 50.0);
    // Button4 moves to D-4, whose count is 0. After Button3, Edit5 shows 50 again, the count just
    // stored for C'3.
    d->Button4Click();
    QCOMPARE(d->Edit1->text(), QStringLiteral("D-4"));
    d->Button3Click();
    QCOMPARE(d->Edit5->text(), QStringLiteral("50"));
    QPointer<Tfrproductpedit> guard(d);
    // Button2 closes the dialog; once it is deleted the grid is enabled again.
    d->Button2Click();
    QTRY_VERIFY(!guard);
    QVERIFY(w->DBGrid1->isEnabled());
    w->close();
}

// Another PC counted C'3 (5 cartons) while this dialog showed its count: 保存 writes nothing over it,
// says so, and shows the count as stored; a 保存 then goes through.
void StockWindow::countingDialogKeepsAnotherPCsCount() {
    TestHome home;
    Tfrdm &dm = home.dm();
    fillStockOffice(dm);
    RecordingPrompts prompts;
    RecordingBoxes boxes;
    beginRecording(prompts, boxes);
    const StockView view = prepareStocktaking(dm, QStringLiteral("473"));
    auto *w = new TFrproductp(dm, view, nullptr);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    dm.AQproduct->moveTo(2);
    w->ToolButton2Click();
    auto *d = w->findChild<Tfrproductpedit *>();
    QVERIFY(d);
    QVERIFY(QTest::qWaitForWindowExposed(d));
    QCOMPARE(d->Edit1->text(), QStringLiteral("C'3"));
    // The second connection stores 5 cartons and 120 pieces behind the open dialog, so this
    // dialog's save meets a changed row.
    home.openSecondConnection()->exec(
        QStringLiteral("update product set factss = 5, factsl = 120 where intno = '0000000001'"));
    d->Edit4->setText(QStringLiteral("1"));
    d->Edit4Exit();
    QTest::mouseClick(d->Button1, Qt::LeftButton);
    // The refusal is a prompt, not an error. The stored 5/120 stays, and the dialog reloads it
    // into its boxes.
    QCOMPARE(prompts.messages, QStringList{QStringLiteral("该记录已被其他用户删除或修改,请刷新后重试!")});
    QCOMPARE(g_errors, QStringList());
    auto count = [&] {
        QSqlQuery q = dm.ADOCon.exec(QStringLiteral("select factss, factsl from product where intno = '0000000001'"));
        return q.next() ? QStringList{q.value(0).toString(), q.value(1).toString()} : QStringList();
    };
    QCOMPARE(count(), (QStringList{QStringLiteral("5"), QStringLiteral("120")}));
    QCOMPARE(d->Edit4->text(), QStringLiteral("5"));
    QCOMPARE(d->Edit5->text(), QStringLiteral("120"));
    screenshot(d, QStringLiteral("stockcount_other_pc"));
    // With the stored count now shown, a second save of 1 carton (1×24=24 pieces) is accepted
    // without a further prompt.
    d->Edit4->setText(QStringLiteral("1"));
    d->Edit4Exit();
    QTest::mouseClick(d->Button1, Qt::LeftButton);
    QCOMPARE(prompts.messages.size(), 1);
    QCOMPARE(count(), (QStringList{QStringLiteral("1"), QStringLiteral("24")}));
    QPointer<Tfrproductpedit> guard(d);
    d->Button2Click();
    QTRY_VERIFY(!guard);
    w->close();
    endRecording();
}

// 盘点录入 from the tool bar, then Enter, Enter, Enter (保存) on each of the first two samples: A-1
// (12 a carton, 4 cartons and 50 pieces counted) and B-2 (2 cartons and 12.5 pieces counted) keep
// their counts, which the boxes show as stored; a box typed into still converts and is saved.
void StockWindow::countingEnterThroughKeepsTheStoredCounts() {
    TestHome home;
    Tfrdm &dm = home.dm();
    fillStockOffice(dm);
    // a count with a fraction of a piece, as older data may hold
    dm.ADOCon.exec(QStringLiteral("update product set factss = 2, factsl = 12.5 where sphh = 'B-2'"));
    RecordingPrompts prompts;
    RecordingBoxes boxes;
    beginRecording(prompts, boxes);
    QWidget mainWindow;
    registerAccountsCommands();
    const StockView view = prepareStocktaking(dm, QStringLiteral("473"));
    QVERIFY(openStockWindow(&mainWindow, view));
    QPointer<TFrproductp> w = mainWindow.findChild<TFrproductp *>();
    QVERIFY(w);
    QVERIFY(QTest::qWaitForWindowExposed(w));
    auto count = [&](const char *sphh) {
        QSqlQuery q = dm.ADOCon.exec(QStringLiteral("select factss, factsl from product where sphh = :p1"),
                                     {{QStringLiteral("p1"), QString::fromLatin1(sphh)}});
        return q.next() ? QStringList{q.value(0).toString(), q.value(1).toString()} : QStringList();
    };
    QCOMPARE(articles(*dm.AQproduct).mid(0, 2), (QStringList{"A-1", "B-2"}));
    // The tool bar button opens the dialog on the first row, A-1, with focus in Edit4.
    QTest::mouseClick(w->ToolBar1->widgetForAction(w->ToolButton2), Qt::LeftButton);
    auto *d = w->findChild<Tfrproductpedit *>();
    QVERIFY(d);
    QVERIFY(QTest::qWaitForWindowExposed(d));
    d->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(d));
    QCOMPARE(d->Edit1->text(), QStringLiteral("A-1"));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(d->Edit4));
    QCOMPARE(d->Edit4->text(), QStringLiteral("4"));
    QCOMPARE(d->Edit5->text(), QStringLiteral("50"));
    // Three Enters walk from Edit4 through Edit5 to 保存 without typing, and the stored 4/50 comes
    // back unchanged.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(count("A-1"), (QStringList{QStringLiteral("4"), QStringLiteral("50")}));
    // 保存 went on to 下一条: B-2
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(d->Button4));
    QTest::keyClick(d->Button4, Qt::Key_Space);
    QCOMPARE(d->Edit1->text(), QStringLiteral("B-2"));
    QCOMPARE(d->Edit4->text(), QStringLiteral("2"));
    // The fractional 12.5 is shown as stored.
    QCOMPARE(d->Edit5->text(), QStringLiteral("12.5"));
    d->Edit4->setFocus();
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // Saving B-2 untouched keeps its fraction: 2 and 12.5.
    QCOMPARE(count("B-2"), (QStringList{QStringLiteral("2"), QStringLiteral("12.5")}));
    // typed: 3 cartons of 6 give 18 pieces
    d->Edit4->setFocus();
    d->Edit4->selectAll();
    // selectAll then typing replaces the text, and Return on Edit4 converts 3×6=18 before focus
    // moves on.
    QTest::keyClicks(d->Edit4, QStringLiteral("3"));
    QTest::keyClick(d->Edit4, Qt::Key_Return);
    QCOMPARE(d->Edit5->text(), QStringLiteral("18"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(count("B-2"), (QStringList{QStringLiteral("3"), QStringLiteral("18")}));
    // Neither save met a conflict or an error.
    QCOMPARE(prompts.messages, QStringList());
    QCOMPARE(g_errors, QStringList());
    QPointer<Tfrproductpedit> guard(d);
    QTest::mouseClick(d->Button2, Qt::LeftButton);
    QTRY_VERIFY(!guard);
    w->ToolButton15Click();
    QTRY_VERIFY(!w);
    endRecording();
}

void StockWindow::printResetsTheListInModesFourAndFive() {
    TestHome home;
    Tfrdm &dm = home.dm();
    fillStockOffice(dm);
    QStringList titles;
    // The hook replaces the preview. It collects each report's title and, when MARVIX_SCREENSHOTS
    // is set, saves the first page as sheetN.png.
    TFrproductp::previewHook = [&](QWidget *, report::Tfrrproduct &r) {
        titles << r.text(QStringLiteral("QRLabel1"));
        r.Qreport.prepare();
        const QString dir = qEnvironmentVariable("MARVIX_SCREENSHOTS");
        if (!dir.isEmpty())
            r.Qreport.renderPage(0, 72).save(dir + QStringLiteral("/sheet%1.png").arg(titles.size()));
    };
    for (int mode : {StockCounting, StockGainLoss, StockValue}) {
        const StockView view = mode == StockCounting   ? prepareStocktaking(dm, QStringLiteral("473"))
                               : mode == StockGainLoss ? prepareStockGainLoss(dm)
                                                       : prepareStockValue(dm);
        auto *w = new TFrproductp(dm, view, nullptr);
        w->show();
        // ToolButton7Click prints and reopens dm.AQproduct. Only the value view keeps ORDER BY
        // amount, the others have no order clause, and each ends with the four samples that have a
        // manufacturer.
        w->ToolButton7Click();
        const QString sql = dm.AQproduct->sql();
        if (mode == StockValue)
            QVERIFY(sql.contains(QStringLiteral("ORDER BY amount")));
        else
            QVERIFY2(!sql.contains(QStringLiteral("order"), Qt::CaseInsensitive), qPrintable(sql));
        QCOMPARE(articles(*dm.AQproduct).size(), 4);
        w->close();
    }
    // The three titles arrive in the order the modes were run.
    QCOMPARE(titles, (QStringList{"库存商品情况表", "库存盈亏表", "库存资产表"}));
    TFrproductp::previewHook = nullptr;
}

// 库存盈亏表 and 库存资产表 from their menu items, for an operator short of one sample or manufacturer
// right: the window opens with its figures worked out; the purchase price and the stock value are
// hidden and left out of the print where the catalogue hides 厂价.
void StockWindow::reportsOpenFromTheMenuWithoutTheSampleRights() {
    // Each right the operator lacks, with whether the dj_j and amount columns are expected hidden:
    // product.w hides neither, product.z and provider.r hide both.
    const struct {
        const char *key;
        char flag;
        bool hides;
    } rights[] = {{"product", 'w', false}, {"product", 'z', true}, {"provider", 'r', true}};
    for (const auto &k : rights)
        for (const char *menu : {"M72", "M73"}) {
            const QString what =
                QStringLiteral("%1 without %2.%3")
                    .arg(QString::fromLatin1(menu), QString::fromLatin1(k.key), QChar(k.flag));
            // A fresh home per pass, so each right is removed from an unchanged office.
            TestHome home;
            Tfrdm &dm = home.dm();
            fillStockOffice(dm);
            // Operator 006 loses the right and becomes the session operator before the commands
            // are registered and run.
            withoutRight(dm.ADOCon, QStringLiteral("006"), QString::fromLatin1(k.key), k.flag);
            session().OperatorNo = QStringLiteral("006");
            registerAdminCommands();
            registerAccountsCommands();
            QWidget mainWindow;
            QVERIFY2(CommandTable::instance().run(QString::fromLatin1(menu), &mainWindow), qPrintable(what));
            QPointer<TFrproductp> w = mainWindow.findChild<TFrproductp *>();
            QVERIFY2(w, qPrintable(what));
            // C'3: 72 counted against 48 on the books, 48 at 1.5
            const QVariant figure =
                dm.ADOCon.scalar(QStringLiteral("select %1 from product where sphh='C''3'")
                                     .arg(menu == std::string_view("M72") ? "balance" : "amount"));
            // M72 gives C'3's balance, 72-48=24; M73 gives its amount, 48×1.5=72. So the figures
            // are worked out even without the right.
            QVERIFY2(figure.toDouble() == (menu == std::string_view("M72") ? 24.0 : 72.0), qPrintable(what));
            for (const char *f : {"dj_j", "amount"}) {
                // columnOf returns a negative index for a column the view lacks, and that column
                // is skipped.
                const int col = w->model()->columnOf(QString::fromLatin1(f));
                if (col >= 0)
                    QVERIFY2(w->DBGrid1->isColumnHidden(col) == k.hides,
                             qPrintable(what + QLatin1Char(' ') + f));
            }
            screenshot(w, QStringLiteral("stock-%1-%2%3")
                              .arg(QString::fromLatin1(menu), QString::fromLatin1(k.key), QChar(k.flag)));
            QString printed;
            TFrproductp::previewHook = [&](QWidget *, report::Tfrrproduct &r) {
                r.Qreport.prepare();
                printed = r.Qreport.dumpText();
            };
            // The print goes through the hook, which keeps the dumped text. The hook is cleared
            // before printed goes out of scope at the end of the pass.
            QTest::mouseClick(w->ToolBar1->widgetForAction(w->ToolButton7), Qt::LeftButton);
            TFrproductp::previewHook = nullptr;
            // B-2's purchase price
            QVERIFY2(printed.contains(QStringLiteral("茶壶")), qPrintable(what + printed));
            // 20.00 is B-2's dj_j and is printed only when the right leaves it visible; 茶壶 shows
            // the row itself is printed either way.
            QVERIFY2(printed.contains(QStringLiteral("20.00")) != k.hides, qPrintable(what + printed));
            w->close();
            // The session operator is set back to 473 for the next pass.
            session().OperatorNo = QStringLiteral("473");
        }
}

QTEST_MAIN(StockWindow)
#include "test_stockwindow.moc"
