// A customer the operator may not see, through the windows: typed into the quotation's and the
// shipping document's 客户号 and left there for 刷新, 过帐 and 转抄; typed into a receipt that then
// posts and is reversed; the customers an operator adds himself and the ones nobody was given; the
// customer window opened as a picker by an operator without the customer view right, and by an
// editor that hides prices.
#include "admin/operators.h"
#include "admin/rightsadmin.h"
#include "catalogue/batchactions.h"
#include "data/connection.h"
#include "data/dataset.h"
#include "data/datasetmodel.h"
#include "data/dm.h"
#include "data/errors.h"
#include "domestic/billkinds.h"
#include "domestic/ui/outdetail.h"
#include "domestic/ui/outlist.h"
#include "export/ui/exportdetail.h"
#include "export/ui/exportlist.h"
#include "accounts/ui/getdetail.h"
#include "accounts/ui/getlist.h"
#include "partners/ui/customer.h"
#include "partners/ui/customeredit.h"
#include "partners/ui/custsamplepage.h"
#include "shell/session.h"
#include "support/docwindows.h"
#include "support/editorgone.h"
#include "support/modal.h"
#include "support/office.h"
#include "support/recorders.h"
#include "support/testhome.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

using namespace mx;

namespace {

QString S(const char *s) { return QString::fromUtf8(s); }

const QString kClerk = QStringLiteral("002");
const QString kOther = QStringLiteral("003");

struct Office {
    test::Made mine, others; // C01 given to the clerk, C09 to operator 003 only
    QString sample;
};

// Two operators as the operator list adds them; two customers, each given by the rights window to
// one of them; a manufacturer and a sample with both prices; C01's kept sample of it; the cash
// account with money in it.
Office seed(Tfrdm &dm) {
    Connection &c = dm.ADOCon;
    Office o;
    {
        const test::AsAdministrator admin;
        dm.ATopcrl->open();
        appendOperator(*dm.ATopcrl, {kClerk, S("张三"), S("1"), S("1"), {}});
        appendOperator(*dm.ATopcrl, {kOther, S("李四"), S("1"), S("1"), {}});
        dm.ATopcrl->close();
        c.exec(S("insert into hbzl (intno, name, hbhl) values ('1', 'USD', 6.5)"));
        o.mine = test::addCustomer(dm, S("甲公司"), {{"id", S("C01")}, {"persondeal", S("Tom")}, {"hbzl", S("USD")}});
        o.others = test::addCustomer(dm, S("乙公司"),
                                     {{"id", S("C09")}, {"persondeal", S("Ann")}, {"tel", S("555")}, {"hbzl", S("USD")}});
        saveCustomerVisibility(c, kClerk, {{o.mine.key, S("C01"), S("甲公司"), true}});
        saveCustomerVisibility(c, kOther, {{o.others.key, S("C09"), S("乙公司"), true}});
        const test::Made maker = test::addManufacturer(dm, S("丙厂"));
        SampleForm f;
        f.gsbh = S("G1");
        f.barcode = S("690");
        f.sphh = S("H1");
        f.spmc = S("茶杯");
        f.sl_s = S("10");
        f.dj = S("135.28");
        f.dj_j = S("93.84");
        f.sptj = S("0.1");
        f.l = f.w = f.h = S("0");
        o.sample = test::addSample(dm, maker, f);
        // the customer window's 导入 of the catalogue's sample into C01's kept samples
        QVariantMap row;
        QSqlQuery q = c.exec(S("select * from product where intno = :k"), {{"k", o.sample}});
        q.next();
        for (int i = 0; i < q.record().count(); ++i)
            row.insert(q.record().fieldName(i).toLower(), q.value(i));
        row.insert(S("id"), maker.code);
        q.finish();
        importIntoCustomerSamples(c, o.mine.key, {row});
        // what the office is owed comes from postings
        c.exec(S("update customer set balance = 800 where intno in (:a, :b)"), {{"a", o.mine.key}, {"b", o.others.key}});
    }
    return o;
}

void noRight(Connection &c, const QString &key, char flag) { test::withoutRight(c, kClerk, key, flag); }

void activate(QWidget *w) {
    w->activateWindow();
    QApplication::setActiveWindow(w);
    QApplication::processEvents();
}

// Text typed into the widget that has the focus, a key at a time (an input method's characters too).
void typeText(QWidget *box, const QString &text) {
    for (const QChar ch : text) {
        QKeyEvent down(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QKeyEvent up(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(box, &down);
        QApplication::sendEvent(box, &up);
    }
    QApplication::processEvents();
}

// The box typed into as a person does: clicked into, its text replaced, then Tab.
void typeAndTab(QWidget *window, QLineEdit *box, const QString &text) {
    activate(window);
    box->setFocus(Qt::MouseFocusReason);
    box->selectAll();
    typeText(box, text);
    QTest::keyClick(box, Qt::Key_Tab);
    QApplication::processEvents();
}

void click(QToolBar *bar, QAction *a) {
    QWidget *w = bar->widgetForAction(a);
    // a button the tool bar has no room for: the window made as wide as a screen
    if (w && !w->isVisible()) {
        bar->window()->resize(1600, bar->window()->height());
        QApplication::processEvents();
    }
    QVERIFY2(w && w->isVisible() && w->isEnabled(), qPrintable(a->text()));
    QTest::mouseClick(w, Qt::LeftButton);
    test::closeLater();
}

// The grid's pop-up menu on a right click: its items and whether enabled; `pick` is then clicked.
QMap<QString, bool> popupItems(QTableView *grid, const QString &pick = {}) {
    QMap<QString, bool> items;
    QTimer::singleShot(0, [&items, pick] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        QAction *picked = nullptr;
        for (QAction *a : menu->actions())
            if (!a->isSeparator()) {
                items.insert(a->text(), a->isEnabled());
                if (a->text() == pick && a->isEnabled())
                    picked = a;
            }
        if (picked)
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(picked).center());
        else
            menu->hide();
    });
    const QModelIndex i = grid->model()->index(0, 0);
    emit grid->customContextMenuRequested(i.isValid() ? grid->visualRect(i).center() : QPoint(4, 4));
    QApplication::processEvents();
    return items;
}

// Where any document table, a document's lines or the customers' samples hold the refused
// customer: its code, key or name.
QStringList traces(Connection &c, const test::Made &who) {
    QStringList out;
    const QStringList tables = {"bjlist",  "bjdetail",  "planlist", "plandetail", "outwlist", "outwdetail",
                                "outlist", "outdetail", "dhlist",   "dhdetail",   "getlist",  "getdetail"};
    for (const QString &t : tables) {
        const int n = c.scalar(S("select count(*) from %1 where customerid = :id or customerintno = :k or "
                                 "customername = :n")
                                   .arg(t),
                               {{"id", who.code}, {"k", who.key}, {"n", S("乙公司")}})
                          .toInt();
        if (n)
            out << S("%1: %2 rows").arg(t).arg(n);
    }
    if (const int n = c.scalar(S("select count(*) from cproduct where cuintno = :k"), {{"k", who.key}}).toInt())
        out << S("cproduct: %1 rows").arg(n);
    return out;
}

// The customer window an editor opened as its picker.
TFrcustomer *pickerOf(QWidget *editor) { return test::visibleChildOf<TFrcustomer>(editor); }

// The columns of a grid shown, by caption.
QStringList shownColumns(QTableView *grid) {
    QStringList out;
    for (int col = 0; col < grid->model()->columnCount(); ++col)
        if (!grid->isColumnHidden(col))
            out << grid->model()->headerData(col, Qt::Horizontal).toString();
    return out;
}

// The pages a person can choose in the customer window.
QStringList choosablePages(TFrcustomer *w) {
    QStringList out;
    if (!w->PageControl1->isVisible())
        return out;
    for (int i = 0; i < w->PageControl1->count(); ++i)
        if (w->PageControl1->isTabVisible(i))
            out << w->PageControl1->tabText(i);
    return out;
}

} // namespace

class PartyVisibility : public QObject {
    Q_OBJECT
    test::RecordingPrompts m_prompts;
    test::RecordingBoxes m_boxes; // the refusals the guarded handlers show

private slots:
    void init() { test::beginRecording(m_prompts, m_boxes); }
    void cleanup() { test::endRecording(); }

    // The clerk types C09 (given to 003 only) over his own C01 and leaves it in the box: its Tab,
    // two 刷新, 过帐 and 转抄 each refuse it, and no row ever names C09 or takes its name, contact,
    // telephone or kept samples.
    void refusedCustomerIsNeverStored_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("postRefusal");
        QTest::newRow("quotation") << int(ExportKind::Quotation) << S("查无此客户号,不能保存！");
        QTest::newRow("shipping") << int(ExportKind::Shipping) << S("查无此客户号,不能过帐！");
        QTest::newRow("order") << int(ExportKind::Order) << S("查无此客户号！");
    }
    void refusedCustomerIsNeverStored() {
        QFETCH(int, kind);
        QFETCH(QString, postRefusal);
        const ExportKind k = ExportKind(kind);
        const ExportKindInfo &info = exportKind(k);
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        const Office o = seed(dm);
        session().OperatorNo = kClerk;
        QWidget main;
        test::prepareList(dm, k);
        ExportListWindow *list = createExportList(dm, k, &main);
        QPointer<ExportListWindow> listAlive(list);
        list->show();
        list->ToolButton5->trigger();
        ExportEditor *e = test::visibleChildOf<ExportEditor>(list);
        QVERIFY(e);
        const QString no = e->docNo();
        typeAndTab(e, e->Edit2, S("C01"));
        QCOMPARE(e->Edit3->text(), S("甲公司"));
        // a line of the sample, by its company code
        activate(e);
        e->Edit12->setFocus(Qt::MouseFocusReason);
        typeText(e->Edit12, S("G1"));
        QTest::keyClick(e->Edit12, Qt::Key_Return);
        QApplication::processEvents();
        QCOMPARE(c.scalar(S("select count(*) from %1 where mainintno = :n and spmc = '茶杯'").arg(info.lineTable),
                          {{"n", no}})
                     .toInt(),
                 1);

        m_prompts.messages.clear();
        typeAndTab(e, e->Edit2, S("C09"));
        QCOMPARE(m_prompts.messages, QStringList{S("查无此客户号！")});
        QCOMPARE(e->Edit3->text(), S("甲公司"));
        for (int i = 0; i < 2; ++i) {
            m_prompts.messages.clear();
            if (k == ExportKind::Order)
                e->Edit2->setFocus(Qt::MouseFocusReason);
            click(e->ToolBar1, e->refreshAction);
            QCOMPARE(m_prompts.messages.value(0), S("查无此客户号！"));
            QVERIFY2(traces(c, o.others).isEmpty(), qPrintable(traces(c, o.others).join('\n')));
            QCOMPARE(e->Edit3->text(), S("甲公司"));
            if (k != ExportKind::Order)
                QCOMPARE(c.scalar(S("select customerid from %1 where intno = :n").arg(info.headerTable), {{"n", no}})
                             .toString(),
                         S("C01"));
            // Tab again, as the operator does before the second 刷新
            typeAndTab(e, e->Edit2, S("C09"));
        }
        m_prompts.messages.clear();
        QPointer<ExportEditor> alive(e);
        click(e->ToolBar1, e->postAction);
        QVERIFY(alive);
        QVERIFY2(m_prompts.messages.contains(postRefusal), qPrintable(m_prompts.messages.join('|')));
        QVERIFY(!c.scalar(S("select pass from %1 where intno = :n").arg(info.headerTable), {{"n", no}}).toBool());
        QVERIFY2(traces(c, o.others).isEmpty(), qPrintable(traces(c, o.others).join('\n')));

        // 转抄, 转抄订单 and 转抄出货 with the code still in the box: the copies name the document's
        // customer, not the refused one
        e->Edit2->setText(S("C09"));
        m_prompts.messages.clear();
        click(e->ToolBar1, e->copyAction);
        QVERIFY2(traces(c, o.others).isEmpty(), qPrintable(traces(c, o.others).join('\n')));
        if (alive && e->convertAction) {
            e->Edit2->setText(S("C09"));
            click(e->ToolBar1, e->convertAction);
            QVERIFY2(traces(c, o.others).isEmpty(), qPrintable(traces(c, o.others).join('\n')));
        }
        QCOMPARE(test::g_errors, QStringList());
        if (alive) {
            e->quitAction->trigger();
            test::closeLater();
        }
        while (listAlive) {
            QPointer<ExportEditor> left = list->findChild<ExportEditor *>();
            if (!left)
                break;
            left->quitAction->trigger();
            test::closeLater();
            if (left)
                delete left.data();
        }
        if (listAlive)
            list->close();
        test::closeLater();
    }

    // Without the manufacturers' view right the clerk's purchase, purchase return and payment take
    // no manufacturer's code: its Tab, 刷新 and 过帐 each answer as for an unknown supplier, and no
    // header or line names it or shows its name.
    void hiddenManufacturerIsNeverTaken_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("postRefusal");
        QTest::newRow("purchase") << int(DocKind::Purchase) << S("查无此供应商号！");
        QTest::newRow("purchase return") << int(DocKind::PurchaseReturn) << S("查无此供应商号！");
        QTest::newRow("payment") << int(DocKind::Payment) << S("查无此供应商号,不能过帐！");
    }
    void hiddenManufacturerIsNeverTaken() {
        QFETCH(int, kind);
        QFETCH(QString, postRefusal);
        const DocKind k = DocKind(kind);
        const DocKindInfo &info = docKind(k);
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        seed(dm);
        const QString maker = c.scalar(S("select id from provider")).toString();
        QVERIFY(!maker.isEmpty());
        noRight(c, S("provider"), 'r');
        session().OperatorNo = kClerk;
        QWidget main;
        test::prepareList(dm, k);
        auto check = [&](auto *e, auto *list) {
            QVERIFY(e);
            const QString no = e->docNo();
            auto named = [&] {
                return c.scalar(S("select count(*) from %1 where intno = :n and (customerid = :m or customername = '丙厂')")
                                    .arg(info.headerTable),
                                {{"n", no}, {"m", maker}})
                           .toInt() +
                       c.scalar(S("select count(*) from %1 where mainintno = :n and (customerid = :m or customername = '丙厂')")
                                    .arg(info.lineTable),
                                {{"n", no}, {"m", maker}})
                           .toInt();
            };
            m_prompts.messages.clear();
            typeAndTab(e, e->Edit2, maker);
            QCOMPARE(m_prompts.messages, QStringList{S("查无此供应商号！")});
            QVERIFY(e->Edit3->text() != S("丙厂"));
            QCOMPARE(named(), 0);
            m_prompts.messages.clear();
            e->Edit2->setText(maker);
            click(e->ToolBar1, e->ToolButton3);
            QCOMPARE(m_prompts.messages.value(0), S("查无此供应商号！"));
            QVERIFY(e->Edit3->text() != S("丙厂"));
            QCOMPARE(named(), 0);
            m_prompts.messages.clear();
            e->Edit2->setText(maker);
            QPointer<QWidget> alive(e);
            click(e->ToolBar1, e->ToolButton4);
            QVERIFY2(m_prompts.messages.contains(postRefusal), qPrintable(m_prompts.messages.join('|')));
            QVERIFY(!c.scalar(S("select pass from %1 where intno = :n").arg(info.headerTable), {{"n", no}}).toBool());
            QCOMPARE(named(), 0);
            QCOMPARE(test::g_errors, QStringList());
            if (alive)
                delete alive.data();
            list->close();
            test::closeLater();
        };
        if (k == DocKind::Payment) {
            MoneyListWindow *list = createMoneyList(dm, k, &main);
            list->show();
            list->ToolButton5->trigger();
            check(test::visibleChildOf<MoneyEditor>(list), list);
        } else {
            DomesticListWindow *list = createDomesticList(dm, k, &main);
            list->show();
            list->ToolButton5->trigger();
            check(test::visibleChildOf<DomesticEditor>(list), list);
        }
    }

    // The domestic order typed C01, then C09 (given to 003 only): 转抄到销售 with C09 left in the box
    // is refused as the lookup refuses it, and makes no sale.
    void orderToSalesTakesNoRefusedCustomer() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        const Office o = seed(dm);
        session().OperatorNo = kClerk;
        QWidget main;
        test::prepareList(dm, DocKind::DomesticOrder);
        DomesticListWindow *list = createDomesticList(dm, DocKind::DomesticOrder, &main);
        list->show();
        list->ToolButton5->trigger();
        DomesticEditor *e = test::visibleChildOf<DomesticEditor>(list);
        QVERIFY(e);
        typeAndTab(e, e->Edit2, S("C01"));
        QCOMPARE(e->Edit3->text(), S("甲公司"));
        m_prompts.messages.clear();
        typeAndTab(e, e->Edit2, S("C09"));
        QCOMPARE(m_prompts.messages, QStringList{S("查无此客户号！")});
        const int sales = c.scalar(S("select count(*) from outlist")).toInt();
        m_prompts.messages.clear();
        QVERIFY(e->ToolButton10);
        click(e->ToolBar1, e->ToolButton10);
        QCOMPARE(m_prompts.messages.value(0), S("查无此客户号！"));
        QCOMPARE(c.scalar(S("select count(*) from outlist")).toInt(), sales);
        QVERIFY2(traces(c, o.others).isEmpty(), qPrintable(traces(c, o.others).join('\n')));
        QCOMPARE(test::g_errors, QStringList());
        if (QPointer<DomesticEditor> alive = e) {
            e->ToolButton11->trigger();
            test::closeLater();
        }
        list->close();
        test::closeLater();
    }

    // A receipt typed C01, then C09 (given to 003 only): 过帐 refuses C09 as the lookup does and
    // moves no balance; with C01 again it posts to C01, the customer the receipt names, and 冲数
    // takes back exactly that.
    void receiptPostsToTheCustomerItNames() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        const Office o = seed(dm);
        session().OperatorNo = kClerk;
        QWidget main;
        test::prepareList(dm, DocKind::Receipt);
        MoneyListWindow *list = createMoneyList(dm, DocKind::Receipt, &main);
        list->show();
        list->ToolButton5->trigger();
        MoneyEditor *e = test::visibleChildOf<MoneyEditor>(list);
        QVERIFY(e);
        const QString no = e->docNo();
        typeAndTab(e, e->Edit2, S("C01"));
        QCOMPARE(e->Edit3->text(), S("甲公司"));
        m_prompts.messages.clear();
        typeAndTab(e, e->Edit2, S("C09"));
        QCOMPARE(m_prompts.messages, QStringList{S("查无此客户号！")});
        QCOMPARE(e->Edit3->text(), S("甲公司"));
        // 银行编号 101 and 金额 100 in the line below the carry-over line
        test::clickCell(e, e->DBGrid1, 1, e->lineModel()->columnOf(S("sphh")));
        test::typeIntoCell(e, S("101"));
        test::clickCell(e, e->DBGrid1, 1, e->lineModel()->columnOf(S("amount")));
        test::typeIntoCell(e, S("100"));
        test::clickCell(e, e->DBGrid1, 1, e->lineModel()->columnOf(S("remark")));
        auto balance = [&c](const QString &key) {
            return c.scalar(S("select balance from customer where intno = :k"), {{"k", key}}).toDouble();
        };
        const double cash = c.scalar(S("select balance from bank where id = '101'")).toDouble();

        m_prompts.messages.clear();
        e->Edit2->setText(S("C09"));
        QPointer<MoneyEditor> alive(e);
        click(e->ToolBar1, e->ToolButton4);
        QVERIFY2(alive, qPrintable(m_prompts.messages.join('|')));
        QCOMPARE(m_prompts.messages.value(0), S("查无此客户号！"));
        QVERIFY(!c.scalar(S("select pass from getlist where intno = :n"), {{"n", no}}).toBool());
        QCOMPARE(balance(o.others.key), 800.0);
        QCOMPARE(balance(o.mine.key), 800.0);
        QCOMPARE(c.scalar(S("select balance from bank where id = '101'")).toDouble(), cash);
        QCOMPARE(c.scalar(S("select customerid from getlist where intno = :n"), {{"n", no}}).toString(), S("C01"));

        typeAndTab(e, e->Edit2, S("C01"));
        m_prompts.messages.clear();
        click(e->ToolBar1, e->ToolButton4);
        QVERIFY2(!alive, qPrintable(m_prompts.messages.join('|')));
        QVERIFY(c.scalar(S("select pass from getlist where intno = :n"), {{"n", no}}).toBool());
        QCOMPARE(balance(o.mine.key), 700.0);
        QCOMPARE(balance(o.others.key), 800.0);
        QCOMPARE(c.scalar(S("select balance from bank where id = '101'")).toDouble(), cash + 100);

        // 冲数 of the posted receipt: its own customer back, the other untouched
        QVERIFY(list->dataset()->locate(S("intno"), no));
        list->detail->trigger();
        e = test::visibleChildOf<MoneyEditor>(list);
        QVERIFY(e);
        alive = e;
        QString warning;
        test::typePassword(S("1"), &warning);
        click(e->ToolBar1, e->ToolButton8);
        QTRY_VERIFY(!alive);
        QVERIFY(warning.isEmpty());
        QCOMPARE(balance(o.mine.key), 800.0);
        QCOMPARE(balance(o.others.key), 800.0);
        QCOMPARE(c.scalar(S("select balance from bank where id = '101'")).toDouble(), cash);
        QCOMPARE(test::g_errors, QStringList());
        list->close();
        test::closeLater();
    }

    // The clerk adds a customer in 客户资料: it is his (his number in oprht), listed for him, and his
    // sales editor takes its code. A customer the administrator added, given to nobody, is the
    // administrator's alone: not listed, not picked, not taken by the clerk's editor.
    void customerAddedByAnOperatorIsHis() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        seed(dm);
        const test::Made nobodys = [&] {
            const test::AsAdministrator admin;
            return test::addCustomer(dm, S("丁公司"), {{"id", S("C05")}});
        }();
        QCOMPARE(c.scalar(S("select oprht from customer where id = 'C05'")).toString().trimmed(), QString());
        session().OperatorNo = kClerk;
        QWidget main;
        auto *w = new TFrcustomer(dm, &main);
        w->show();
        QApplication::processEvents();
        QVERIFY(!test::listedNumbers(w->dataset()).contains(nobodys.key));
        click(w->ToolBar1, w->ToolButton1);
        auto *d = qobject_cast<Tfrcustomeredit *>(w->editDialog());
        QVERIFY(d);
        activate(d);
        d->Edit2->setFocus(Qt::MouseFocusReason);
        d->Edit2->selectAll();
        typeText(d->Edit2, S("777"));
        d->Edit3->setFocus(Qt::MouseFocusReason);
        typeText(d->Edit3, S("戊公司"));
        m_prompts.messages.clear();
        QTest::mouseClick(d->Button1, Qt::LeftButton);
        QCOMPARE(m_prompts.messages.value(0), S("数据保存完毕！ "));
        const QString key = c.scalar(S("select intno from customer where id = '777'")).toString();
        QCOMPARE(c.scalar(S("select oprht from customer where id = '777'")).toString(), kClerk);
        QVERIFY(test::listedNumbers(w->dataset()).contains(key));
        d->close();
        w->close();
        test::closeLater();

        // his sales editor takes his own new customer and refuses the one nobody was given
        test::prepareList(dm, DocKind::Sales);
        DomesticListWindow *list = createDomesticList(dm, DocKind::Sales, &main);
        list->show();
        list->ToolButton5->trigger();
        DomesticEditor *e = test::visibleChildOf<DomesticEditor>(list);
        QVERIFY(e);
        const QString no = e->docNo();
        typeAndTab(e, e->Edit2, S("777"));
        QCOMPARE(e->Edit3->text(), S("戊公司"));
        m_prompts.messages.clear();
        typeAndTab(e, e->Edit2, S("C05"));
        QCOMPARE(m_prompts.messages, QStringList{S("查无此客户号！")});
        QCOMPARE(e->Edit3->text(), S("戊公司"));
        QCOMPARE(c.scalar(S("select customerid from outlist where intno = :n"), {{"n", no}}).toString(), S("777"));
        // nor does his customer picker list it
        QTest::mouseDClick(e->Edit2, Qt::LeftButton);
        TFrcustomer *picker = pickerOf(e);
        QVERIFY(picker);
        QVERIFY(!test::listedNumbers(picker->dataset()).contains(nobodys.key));
        QVERIFY(test::listedNumbers(picker->dataset()).contains(key));
        picker->close();
        e->ToolButton11->trigger();
        test::closeLater();
        list->close();
        test::closeLater();
        QCOMPARE(test::g_errors, QStringList());
    }

    // Without the customer view right the quotation's 客户号 picker lists the customers to pick and
    // nothing more: no kept samples with their prices, no contact log, no attachments, no editor of a
    // customer; 选中 still names the customer.
    void customerPickerWithoutTheCustomerViewRight() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        seed(dm);
        noRight(c, S("customer"), 'r');
        session().OperatorNo = kClerk;
        QWidget main;
        test::prepareList(dm, ExportKind::Quotation);
        ExportListWindow *list = createExportList(dm, ExportKind::Quotation, &main);
        list->show();
        list->ToolButton5->trigger();
        ExportEditor *e = test::visibleChildOf<ExportEditor>(list);
        QVERIFY(e);
        QVERIFY(!popupItems(e->DBGrid1).value(S("到客户留底样品选取"), true));
        for (int how = 0; how < 2; ++how) {
            if (how == 0)
                QTest::mouseDClick(e->Edit2, Qt::LeftButton);
            else
                QTest::mouseClick(e->findChild<QToolButton *>(S("Edit2Button")), Qt::LeftButton);
            QApplication::processEvents();
            TFrcustomer *picker = pickerOf(e);
            QVERIFY(picker);
            picker->grab().save(QDir::temp().filePath(S("customer_picker_without_view.png")));
            QCOMPARE(choosablePages(picker), QStringList());
            QVERIFY(!picker->TabSheet1->DBGrid2->isVisible());
            for (QAction *a : {picker->ToolButton1, picker->ToolButton2, picker->ToolButton3, picker->ToolButton16,
                               picker->ToolButton17, picker->ToolButton18})
                QVERIFY2(!a->isEnabled() || !a->isVisible(), qPrintable(a->text()));
            QVERIFY(picker->dataset()->locate(S("id"), S("C01")));
            if (how == 0) {
                picker->close();
                test::closeLater();
                continue;
            }
            picker->ToolButton7->trigger();
            test::closeLater();
            QVERIFY(!pickerOf(e));
            QCOMPARE(e->Edit2->text(), S("C01"));
            QCOMPARE(e->Edit3->text(), S("甲公司"));
        }
        QCOMPARE(c.scalar(S("select count(*) from bjdetail where spintno <> ''")).toInt(), 0);
        e->quitAction->trigger();
        test::closeLater();
        list->close();
        test::closeLater();
        QCOMPARE(test::g_errors, QStringList());
    }

    // An editor that hides prices opens the customer window without them: 到客户留底样品选取 and the
    // 客户号 picker of a quotation without its amounts right show neither 厂价 nor 销售价 of the kept
    // samples, and a shipping document's no 销售价 nor 体积; with the right both show.
    void keptSamplesPickerHidesWhatItsEditorHides_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("amounts");
        QTest::addColumn<QStringList>("hidden");
        QTest::newRow("quotation") << int(ExportKind::Quotation) << false << QStringList{S("厂价"), S("销售价")};
        QTest::newRow("shipping") << int(ExportKind::Shipping) << false << QStringList{S("销售价"), S("体积")};
        QTest::newRow("quotation with the right") << int(ExportKind::Quotation) << true << QStringList{};
    }
    void keptSamplesPickerHidesWhatItsEditorHides() {
        QFETCH(int, kind);
        QFETCH(bool, amounts);
        QFETCH(QStringList, hidden);
        const ExportKind k = ExportKind(kind);
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        seed(dm);
        if (!amounts)
            noRight(c, exportEditorRights(k), 'z');
        session().OperatorNo = kClerk;
        QWidget main;
        test::prepareList(dm, k);
        ExportListWindow *list = createExportList(dm, k, &main);
        list->show();
        list->ToolButton5->trigger();
        ExportEditor *e = test::visibleChildOf<ExportEditor>(list);
        QVERIFY(e);
        typeAndTab(e, e->Edit2, S("C01"));
        for (int how = 0; how < 2; ++how) {
            if (how == 0)
                popupItems(e->DBGrid1, S("到客户留底样品选取"));
            else
                QTest::mouseClick(e->findChild<QToolButton *>(S("Edit2Button")), Qt::LeftButton);
            QApplication::processEvents();
            TFrcustomer *picker = pickerOf(e);
            QVERIFY2(picker, qPrintable(m_prompts.messages.join('|')));
            QVERIFY(picker->dataset()->locate(S("id"), S("C01")));
            QTest::mouseClick(picker->DBGrid1->viewport(), Qt::LeftButton, {},
                              picker->DBGrid1->visualRect(picker->DBGrid1->model()->index(picker->dataset()->recNo(), 1))
                                  .center());
            picker->PageControl1->setCurrentIndex(0);
            QApplication::processEvents();
            QTableView *grid = picker->TabSheet1->DBGrid2;
            QVERIFY(grid->isVisible());
            QCOMPARE(grid->model()->rowCount(), 1);
            const QStringList shown = shownColumns(grid);
            if (!amounts)
                picker->grab().save(QDir::temp().filePath(S("kept_samples_picker_%1.png").arg(kind)));
            for (const QString &col : {S("厂价"), S("销售价"), S("体积")})
                QVERIFY2(shown.contains(col) != hidden.contains(col), qPrintable(col + S(": ") + shown.join(' ')));
            // nor do its prints or the kept sample's editor show the prices
            QCOMPARE(picker->TabSheet1->ToolButton14->isEnabled(), amounts);
            QCOMPARE(picker->TabSheet1->ToolButton7->isEnabled(), amounts);
            picker->close();
            test::closeLater();
        }
        e->quitAction->trigger();
        test::closeLater();
        list->close();
        test::closeLater();
        QCOMPARE(test::g_errors, QStringList());
    }

    // The sales editor's 客户号 picker: its kept samples, whose 销售价 a sale takes as its price,
    // hide it from an operator whose sales editor hides prices.
    void salesEditorsCustomerPickerHidesTheSellingPrice_data() {
        QTest::addColumn<bool>("amounts");
        QTest::newRow("without the amounts right") << false;
        QTest::newRow("with it") << true;
    }
    void salesEditorsCustomerPickerHidesTheSellingPrice() {
        QFETCH(bool, amounts);
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        seed(dm);
        if (!amounts)
            noRight(c, S("billdetail"), 'z');
        session().OperatorNo = kClerk;
        QWidget main;
        test::prepareList(dm, DocKind::Sales);
        DomesticListWindow *list = createDomesticList(dm, DocKind::Sales, &main);
        list->show();
        list->ToolButton5->trigger();
        DomesticEditor *e = test::visibleChildOf<DomesticEditor>(list);
        QVERIFY(e);
        QTest::mouseDClick(e->Edit2, Qt::LeftButton);
        TFrcustomer *picker = pickerOf(e);
        QVERIFY(picker);
        QVERIFY(picker->dataset()->locate(S("id"), S("C01")));
        QTest::mouseClick(picker->DBGrid1->viewport(), Qt::LeftButton, {},
                          picker->DBGrid1->visualRect(picker->DBGrid1->model()->index(picker->dataset()->recNo(), 1))
                              .center());
        picker->PageControl1->setCurrentIndex(0);
        QApplication::processEvents();
        QTableView *grid = picker->TabSheet1->DBGrid2;
        QCOMPARE(grid->model()->rowCount(), 1);
        QCOMPARE(shownColumns(grid).contains(S("销售价")), amounts);
        QVERIFY(shownColumns(grid).contains(S("厂价")));
        QCOMPARE(picker->TabSheet1->ToolButton14->isEnabled(), amounts);
        QCOMPARE(picker->TabSheet1->ToolButton7->isEnabled(), amounts);
        picker->close();
        test::closeLater();
        e->ToolButton11->trigger();
        test::closeLater();
        list->close();
        test::closeLater();
        QCOMPARE(test::g_errors, QStringList());
    }
};

QTEST_MAIN(PartyVisibility)
#include "test_party_visibility.moc"
