/*
 * Drives the customer window, its samples page and history pages, the customer-sample browser, the
 * sample editor and the catalogue the way an operator would, through Qt Test, against a fresh test
 * home database. Each test function builds a TestHome, seeds it with fill(), sets the session
 * operator and rows of oprhto, and opens windows either through open() or through the
 * CommandTable. It then checks datasets, stored rows, recorded prompts and g_errors. init()
 * installs recorders for prompts and message boxes before each test, and cleanup() removes them
 * after it, so questions get their answers from m_prompts and messages are captured. The helpers
 * in the anonymous namespace read dataset columns, table rows and visible grid text, and send real
 * clicks to cells, tabs, tool buttons and pop-up menus.
 */
#include "admin/rightsadmin.h"
#include "admin/ui/admindialogs.h"
#include "catalogue/ui/kcsp.h"
#include "catalogue/ui/register.h"
#include "kit/ui/grouptreeview.h"
#include "data/dataset.h"
#include "data/dm.h"
#include "data/errors.h"
#include "kit/ui/pickerline.h"
#include "partners/customersamples.h"
#include "partners/ui/cproduct.h"
#include "partners/ui/cproductedit.h"
#include "partners/ui/custsamplepage.h"
#include "partners/ui/customer.h"
#include "partners/ui/docspage.h"
#include "partners/ui/register.h"
#include "report/layout.h"
#include "report/report.h"
#include "shell/protocols.h"
#include "kit/grouptree.h"
#include "shell/session.h"
#include "shell/ui/commands.h"
#include "shell/ui/prompts.h"
#include "support/layouts.h"
#include "support/modal.h"
#include "support/recorders.h"
#include "support/office.h"
#include "support/testhome.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>
#include <QContextMenuEvent>
#include <QTableView>
#include <QToolBar>
#include <QTreeWidget>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

using namespace mx;

namespace {

// Builds a QString from a UTF-8 literal. Every literal below goes through it, so the Chinese texts
// compared against the windows decode in the same way.
QString S(const char *s) { return QString::fromUtf8(s); }
using FakePrompts = test::RecordingPrompts;

using FakeBoxes = test::RecordingBoxes;

using test::g_errors;
using test::recordError;

// A customer as the editor saves it; the operator who sees it as the rights window saves it, and the
// sums only postings give by hand.
void addCustomer(Tfrdm &dm, const QString &id, const QString &name, const QString &oprht, double balance = 0,
                 double amount = 0, double pay = 0) {
    // The visibility row written here decides which operator sees the customer. Customers 001 and
    // 002 go to operator 7 and 003 to operator 8, which is why operator 7's lists never hold 丙公司.
    Connection &c = dm.ADOCon;
    // The telephone 0571-88 is given to each seeded customer. The editor test reads it back from
    // Edit1.
    const test::Made m = test::addCustomer(dm, name, {{S("id"), id}, {S("tel"), S("0571-88")}});
    saveCustomerVisibility(c, oprht, {{m.key, id, name, true}});
    // The year columns amount_y and pay_y take the same sums as the month columns amount and pay,
    // so the month and year statements start from the same figures for customer 001.
    c.exec(S("update customer set balance=:b, amount=:a, pay=:p, amount_y=:a, pay_y=:p where intno=:k"),
           {{S("k"), m.key}, {S("b"), balance}, {S("a"), amount}, {S("p"), pay}});
}

// The manufacturer of every customer sample: the first the editor makes, under a 厂号 the operator
// typed, so that a code taken for the key shows.
const QString kMaker = S("000001"), kMakerCode = S("P01");

// Inserts one cproduct row. Its spintno equals its key and its sphh equals its gsbh. orderid and
// pintno place it in a group: by default the root 000001, or a group such as 000003 with orderid
// 000001000003, which is the parent's orderid followed by the group's own key.
void addSample(Connection &c, const QString &key, const QString &customer, const QString &gsbh, bool marked,
               const QString &orderid = S("000001"), const QString &pintno = S("000001")) {
    // The prices are fixed so that tests can recognise them: dj 2.5 is the sales price the editor
    // shows as 2.50 and a pick writes, and dj_j 1.2 must survive an editor save. pvid and pvintno
    // carry the maker's code and key, and a domestic double click writes that code into djh.
    c.exec(S("insert into cproduct (intno, cuintno, spintno, gsbh, sphh, spmc, szbj, dj, dj_j, l, w, h, sl_s, "
             "spbzxh, orderid, pintno, pvid, pvintno) values (:k,:c,:k,:g,:g,:m,:z,2.5,1.2,60,40,50,24,'彩盒',:o,:p,"
             ":i,:v)"),
           {{S("k"), key}, {S("c"), customer}, {S("g"), gsbh}, {S("m"), S("毛绒玩具") + gsbh}, {S("z"), marked},
            {S("o"), orderid}, {S("p"), pintno}, {S("i"), kMakerCode}, {S("v"), kMaker}});
}

// The samples page's 新增组 under the root; the tree is then read again, as the page does.
void addSampleGroup(Tfrdm &dm, const QString &name) {
    // The group tests rely on the first group added this way getting the key 000003.
    test::addGroup(dm, customerSampleGroupTree(), *dm.AQkcsptv, name);
}

// Seeds the data shared by the tests. It turns on both tree options and names the company. It adds
// three customers, one manufacturer and four samples: T1001, T1002 and T1003 for customer 000001,
// with T1002 unmarked, and B2001 for 000002. It also adds six documents. The tests assume the
// customers get the keys 000001 to 000003 in the order they are added.
void fill(Tfrdm &dm) {
    Connection &c = dm.ADOCon;
    test::setOtherOptions(dm, [](OtherSettingsPage &p) {
        p.sampleTree = true;
        p.customerTree = true;
    });
    c.exec(S("update company set name='宁波测试贸易有限公司'"));
    addCustomer(dm, S("001"), S("甲公司"), S("7"), 250, 300, 50);
    addCustomer(dm, S("002"), S("乙公司"), S("7"));
    addCustomer(dm, S("003"), S("丙公司"), S("8"), 80);
    // A failing QCOMPARE here returns only from fill(). The key must be 000001 because addSample
    // stores kMaker as the sample's pvintno.
    QCOMPARE(test::addManufacturer(dm, S("厂家"), {{S("id"), kMakerCode}}).key, kMaker);
    addSample(c, S("0000000001"), S("000001"), S("T1001"), true);
    addSample(c, S("0000000002"), S("000001"), S("T1002"), false);
    addSample(c, S("0000000003"), S("000001"), S("T1003"), true);
    addSample(c, S("0000000004"), S("000002"), S("B2001"), true);
    // Every document carries 2009-03-05. The exact-day search and the March 2009 statements depend
    // on this date.
    const QDateTime d(QDate(2009, 3, 5), QTime(0, 0));
    // Inserts a document into bjlist, planlist or outwlist. Only planlist takes the extra columns
    // awake, outdate and terms. That is why the column list (%2), the placeholder list (%3) and
    // the parameter map grow together, and :a is bound only then. customername becomes 客户 followed
    // by the id, for example 客户001, which the history-amount test looks for in the grid.
    auto doc = [&](const char *table, const char *key, const char *cust, bool pass, bool cancel, bool awake) {
        const bool plan = QString::fromLatin1(table) == S("planlist");
        c.exec(S("insert into %1 (intno, billdate, customerid, customername, pass, cancel, amount, remark%2) values "
                 "(:k,:d,:c,:n,:p,:x,120,'备注'%3)")
                   .arg(QString::fromLatin1(table), plan ? S(", awake, outdate, terms") : QString(),
                        plan ? S(", :a, :d, 3") : QString()),
               plan ? QVariantMap{{S("k"), S(key)}, {S("d"), d}, {S("c"), S(cust)}, {S("n"), S("客户") + S(cust)},
                                  {S("p"), pass}, {S("x"), cancel}, {S("a"), awake}}
                    : QVariantMap{{S("k"), S(key)}, {S("d"), d}, {S("c"), S(cust)}, {S("n"), S("客户") + S(cust)},
                                  {S("p"), pass}, {S("x"), cancel}});
    };
    // Quotations: 0011 is posted, 0012 is posted and reversed, and 0013 is unposted and belongs to
    // 002. The history test expects the colours blue and red for 0011 and 0012.
    doc("bjlist", "0000000011", "001", true, false, false);
    doc("bjlist", "0000000012", "001", true, true, false);
    doc("bjlist", "0000000013", "002", false, false, false);
    // Orders: 0021 is posted with the reminder flag set, which shows magenta, and 0022 is neither
    // posted nor flagged, so it has no colour.
    doc("planlist", "0000000021", "001", true, false, true);
    doc("planlist", "0000000022", "001", false, false, false);
    doc("outwlist", "0000000031", "001", true, false, false);
}

// Returns the named column's value for each row. fetchAll() runs first so the count covers rows
// that have not been fetched yet. An inactive dataset yields an empty list, so a closed list
// compares as empty instead of being read.
QStringList col(Dataset *ds, const char *name) {
    QStringList out;
    if (!ds->isActive())
        return out;
    ds->fetchAll();
    for (int r = 0; r < ds->fetchedCount(); ++r)
        out << ds->value(r, ds->fieldIndex(S(name))).toString();
    return out;
}

using test::pageText;

// Every row of the tables named, every column.
QString rowsOf(Connection &c, const QStringList &tables) {
    // Returns a text snapshot of whole tables. Comparing two snapshots proves that a refused
    // action changed no column of any row.
    QString out;
    for (const QString &t : tables) {
        // Ordering by intno makes two snapshots of the same rows come out identical. Each value
        // ends with '|' and each row ends with a newline.
        QSqlQuery q = c.exec(S("select * from ") + t + S(" order by intno"));
        while (q.next()) {
            for (int i = 0; i < q.record().count(); ++i)
                out += q.value(i).toString() + QLatin1Char('|');
            out += QLatin1Char('\n');
        }
    }
    return out;
}

// The texts of the grid's visible headers and cells.
QString shownText(QTableView *v) {
    // The output is column by column: the header, then every row's cell. A column hidden because
    // of a right contributes neither its header nor its values, and this is what the amount tests
    // rely on.
    QString out;
    const QAbstractItemModel *m = v->model();
    for (int col = 0; col < m->columnCount(); ++col) {
        if (v->isColumnHidden(col))
            continue;
        out += m->headerData(col, Qt::Horizontal).toString() + QLatin1Char('|');
        for (int row = 0; row < m->rowCount(); ++row)
            out += m->index(row, col).data().toString() + QLatin1Char('|');
    }
    return out;
}

// A person's click on a page's tab.
void clickTab(QTabWidget *tabs, QWidget *page) {
    // The click lands in the centre of the page's tab on the bar, so the page change goes through
    // the same path as a user's click. The current widget is then checked.
    QTabBar *bar = tabs->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tabs->indexOf(page)).center());
    QCOMPARE(tabs->currentWidget(), page);
}

// A document editor's line, as the export and domestic editors offer it to the pickers.
class FakeEditor : public QWidget, public PickerLineTarget {
public:
    // Stands in for the document editor that owns a picker. code selects how the picker behaves.
    // key makes pickerHasLine true while it is not empty. name is the line name checked against
    // the carry-over text. writable and docNo answer the remaining queries.
    int code = CallerCodes::Quotation;
    QString key = S("0000000005"), name;
    bool writable = true;
    QString docNo;
    // Holds the fields from the most recent setPickerLineFields call, in the order they were
    // written.
    QVector<QPair<QString, QVariant>> written;
    int pickerCallerCode() const override { return code; }
    QString pickerDocNo() const override { return docNo; }
    bool pickerHasLine() const override { return !key.isEmpty(); }
    QString pickerLineKey() const override { return key; }
    QString pickerLineName() const override { return name; }
    bool pickerLineWritable() const override { return writable; }
    // Each call replaces the earlier fields. Tests check that the last pair written is ss.
    void setPickerLineFields(const QVector<QPair<QString, QVariant>> &f) override { written = f; }
};

// The real mouse on a grid cell and a tool bar button.
void clickCell(QTableView *v, int row, int column) {
    // The press goes to the viewport at the centre of the cell's visual rectangle. The cell must
    // already be scrolled into view.
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(v->model()->index(row, column)).center());
}
// The single click first makes the cell current. The double click that follows then acts on that
// cell.
void doubleClickCell(QTableView *v, int row, int column) {
    const QPoint at = v->visualRect(v->model()->index(row, column)).center();
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, at);
}
// A right click on the grid, then the item of the pop-up menu it opens.
void choosePopupItem(QTableView *v, QMenu *menu, QAction *item) {
    // Right-clicks row 0, column 1 when the grid has rows, and a fixed point in the viewport
    // otherwise. A QContextMenuEvent is sent straight to the viewport. The helper waits for the
    // menu to appear, clicks the item's geometry, and waits for the menu to close. A disabled item
    // leaves the menu open, so the price-print test handles that case itself.
    const QPoint at = v->model()->rowCount() ? v->visualRect(v->model()->index(0, 1)).center() : QPoint(20, 20);
    QContextMenuEvent ev(QContextMenuEvent::Mouse, at, v->viewport()->mapToGlobal(at));
    QApplication::sendEvent(v->viewport(), &ev);
    QTRY_VERIFY(menu->isVisible());
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    QTRY_VERIFY(!menu->isVisible());
}
void clickTool(QToolBar *bar, QAction *a) {
    // widgetForAction is null when the action is not on this bar. The QVERIFY then returns only
    // from this helper.
    QWidget *b = bar->widgetForAction(a);
    QVERIFY(b);
    QTest::mouseClick(b, Qt::LeftButton);
}
// Creates the folder if needed and saves a 40 by 30 picture filled with one colour. Different
// colours give different bytes, which the export test compares.
void writePicture(const QString &file, Qt::GlobalColor colour = Qt::red) {
    QDir().mkpath(QFileInfo(file).path());
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(colour);
    QVERIFY(img.save(file, "JPG"));
}

} // namespace

// The test class. Each test function creates its own TestHome and data. The two recorders are
// members so that init() and cleanup() can install and remove them around each test.
class CustPagesWindows : public QObject {
    Q_OBJECT
    FakePrompts m_prompts;
    FakeBoxes m_boxes;

    // Opens Aqcustomer first because the window is built on that dataset. The size keeps the grid
    // cells used by clicks on screen, and the short wait lets the shown window settle. A caller
    // code other than Menu makes the window a picker for the owner, with the history tabs hidden.
    TFrcustomer *open(Tfrdm &dm, QWidget *owner, int callerCode = CallerCodes::Menu) {
        dm.Aqcustomer->open();
        auto *w = new TFrcustomer(dm, owner, dm.Aqcustomer, callerCode);
        w->resize(1100, 720);
        w->show();
        QTest::qWait(20);
        return w;
    }

private slots:
    // Qt Test calls this before each test function.
    void init() {
        test::beginRecording(m_prompts, m_boxes);
    }
    // Called after each test function, including failed ones, so no recorder outlives its test.
    void cleanup() {
        test::endRecording();
    }

    void statementsListOnlyVisibleCustomers() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        fill(dm);
        mx::test::adminExec(dm.ADOCon, S("insert into oprhto (opno, tablename, r, a, w, d, z) values ('7','customer',:t,:t,:t,:t,:t)"),
                       {{S("t"), true}});
        session().OperatorNo = S("7");
        QWidget main;
        QPointer<TFrcustomer> w = open(dm, &main);
        QVERIFY(w->ToolButton17->isEnabled());
        QString text;
        // Fixing today at 2009-03-15 makes the month statement cover March 2009, which contains
        // the documents' date.
        w->today = [] { return QDate(2009, 3, 15); };
        // Instead of opening a preview window, the report's text is captured. pageText also saves
        // the rendered page under the given image name.
        w->preview = [&text](report::Report &r, QWidget *) { text = pageText(r, S("customer_month.png")); };
        w->ToolButton17->trigger();
        QVERIFY2(text.contains(S("2009年3月客户月结表")), qPrintable(text));
        QVERIFY(text.contains(S("甲公司")));
        QVERIFY(!text.contains(S("乙公司"))); // nothing in the month
        QVERIFY(!text.contains(S("丙公司"))); // not his customer
        QVERIFY(text.contains(S("期初应收")));
        // opening 0 = 250 - 300 + 50; closing 250
        QVERIFY(text.contains(S("250.00")));
        // The test expects the stored rest0 of customer 001 to read 0 after the month statement,
        // the same opening figure the report shows.
        QCOMPARE(dm.ADOCon.scalar(S("select rest0 from customer where id='001'")).toDouble(), 0.0);
        // The year statement reuses the same capture. 乙公司 appears here although it has nothing in
        // the month.
        w->ToolButton18->trigger();
        QVERIFY(text.contains(S("2009年3月客户年结表")));
        QVERIFY(text.contains(S("乙公司")));
        QVERIFY(!text.contains(S("丙公司")));
        QVERIFY(g_errors.isEmpty());
        w->close();

        // without the amounts right both are off, and the handler itself refuses
        mx::test::adminExec(dm.ADOCon, S("update oprhto set z=:f"), {{S("f"), false}});
        w = open(dm, &main);
        // With z switched off in the oprhto row, both statement buttons open disabled.
        QVERIFY(!w->ToolButton17->isEnabled());
        QVERIFY(!w->ToolButton18->isEnabled());
        text.clear();
        w->preview = [&text](report::Report &, QWidget *) { text = S("shown"); };
        // Calling the handler directly gets past the disabled button. The preview is never
        // reached, so text stays empty.
        w->showStatement(true);
        QVERIFY(text.isEmpty());
        w->close();
    }

    void historyPagesFollowTheCustomer() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        fill(dm);
        registerPartnersCommands();
        QStringList opened;
        // Replaces the quotation-detail command after registerPartnersCommands, so the detail
        // button only records its request as billType:docNo:T or F instead of opening an editor.
        CommandTable::instance().set(S("Tfrbjdetail"), [&opened](QWidget *opener, const OpenRequest &r) {
            opened << r.billType + S(":") + r.docNo + S(":") + (r.newDocument ? S("T") : S("F"));
            QVERIFY(opener != nullptr);
        });
        QWidget main;
        QPointer<TFrcustomer> w = open(dm, &main);
        QVERIFY(dm.Aqcustomer->locate(S("intno"), S("000001")));
        // Showing the quotation page opens AQbjlist for the current customer, 000001. Its two
        // quotations are listed in key order.
        w->PageControl1->setCurrentWidget(w->TabSheet2);
        QCOMPARE(col(dm.AQbjlist, "intno"), (QStringList{S("0000000011"), S("0000000012")}));
        // colours: posted blue, posted and reversed red
        QCOMPARE(w->TabSheet2->rowColour(0), QColor(Qt::blue));
        // Row 1 is 0012, posted and reversed.
        QCOMPARE(w->TabSheet2->rowColour(1), QColor(Qt::red));
        w->grab().save(QDir::temp().filePath(S("customer_history_quotations.png")));
        // the keyboard moves the customer: the page follows
        w->DBGrid1->setFocus();
        // Down in the customer grid moves Aqcustomer to 000002. The quotation page requeries for
        // that customer and shows only 0013.
        QTest::keyClick(w->DBGrid1, Qt::Key_Down);
        QCOMPARE(dm.Aqcustomer->value(S("intno")).toString(), S("000002"));
        QCOMPARE(col(dm.AQbjlist, "intno"), QStringList{S("0000000013")});
        QTest::keyClick(w->DBGrid1, Qt::Key_Up);
        // exact-day date search
        w->TabSheet2->ComboBox1->setCurrentText(S("日期"));
        // With the date field chosen, 2009-03-05 matches both of 001's quotations, 2009-03-04
        // matches none, and 3月5日 is refused with a message.
        w->TabSheet2->Edit1->setText(S("2009-03-05"));
        w->TabSheet2->findClick();
        QCOMPARE(col(dm.AQbjlist, "intno").size(), 2);
        w->TabSheet2->Edit1->setText(S("2009-03-04"));
        w->TabSheet2->findClick();
        QVERIFY(dm.AQbjlist->isEmpty());
        w->TabSheet2->Edit1->setText(S("3月5日"));
        w->TabSheet2->findClick();
        QCOMPARE(m_prompts.messages.value(0), S("3月5日是无效日期!"));
        // An empty search brings the full list back before the detail button is pressed on its
        // first row.
        w->TabSheet2->Edit1->clear();
        w->TabSheet2->findClick();
        dm.AQbjlist->first();
        w->TabSheet2->detailClick();
        // F says the detail command was asked to open quotation 0011 as an existing document, not
        // a new one.
        QCOMPARE(opened, QStringList{S("53:0000000011:F")});

        // the order page: the reminder wins over posted
        w->PageControl1->setCurrentWidget(w->TabSheet3);
        QVERIFY(!dm.AQbjlist->isActive()); // the page left closes its list
        QCOMPARE(col(dm.AQplanlist, "intno"), (QStringList{S("0000000021"), S("0000000022")}));
        QCOMPARE(w->TabSheet3->rowColour(0), QColor(Qt::magenta));
        QVERIFY(!w->TabSheet3->rowColour(1).isValid());
        w->grab().save(QDir::temp().filePath(S("customer_history_orders.png")));
        w->PageControl1->setCurrentWidget(w->TabSheet4);
        QCOMPARE(col(dm.AQoutwlist, "intno"), QStringList{S("0000000031")});
        w->grab().save(QDir::temp().filePath(S("customer_history_documents.png")));
        w->close();
    }

    // The customer groups, the sample groups and deleting kept samples are the administrator's:
    // another operator holding every right finds them disabled, the administrator enabled.
    void administratorsWorkOfferedOnlyToHim() {
        // Operator 402 and the administrator each open a fresh window. The nine group and delete
        // actions must match whether the operator is the administrator.
        test::TestHome home;
        Tfrdm &dm = home.dm();
        fill(dm);
        QWidget main;
        for (const QString &op : {S("402"), kAdministratorNo}) {
            session().OperatorNo = op;
            const bool admin = op == kAdministratorNo;
            QPointer<TFrcustomer> w = open(dm, &main);
            CustomerSamplePage *p = w->TabSheet1;
            // On failure the message names the operator and the action's text, so it shows which
            // of the nine actions was wrong.
            for (QAction *a : {w->ToolButton9, w->ToolButton10, w->ToolButton11, w->ToolButton12, p->ToolButton1,
                               p->ToolButton2, p->ToolButton3, p->ToolButton4, p->ToolButton8})
                QVERIFY2(a->isEnabled() == admin, qPrintable(op + QLatin1Char(' ') + a->text()));
            // ToolButton1 of the window and ToolButton5 of the samples page stay enabled for both
            // operators.
            QVERIFY(w->ToolButton1->isEnabled() && p->ToolButton5->isEnabled());
            w->close();
        }
        QVERIFY(m_prompts.messages.isEmpty());
    }

    void samplesPageListsMarksAndDeletes() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        fill(dm);
        QWidget main;
        QPointer<TFrcustomer> w = open(dm, &main);
        QVERIFY(dm.Aqcustomer->locate(S("intno"), S("000001")));
        w->PageControl1->setCurrentWidget(w->TabSheet1);
        CustomerSamplePage *p = w->TabSheet1;
        // A real click on row 0 of the customer grid makes 001 current. The samples page lists its
        // three samples.
        QTest::mouseClick(w->DBGrid1->viewport(), Qt::LeftButton, {},
                          w->DBGrid1->visualRect(w->DBGrid1->model()->index(0, 1)).center());
        QCOMPARE(col(p->list(), "gsbh"), (QStringList{S("T1001"), S("T1002"), S("T1003")}));
        // The status panel shows the count of the page's list.
        QCOMPARE(w->StatusPanel1->text(), S("样品记录数:3"));
        w->grab().save(QDir::temp().filePath(S("customer_samples.png")));
        // the wheel moves the customer, and the page follows
        dm.Aqcustomer->next();
        // Moving Aqcustomer directly is enough for the page to requery. 000002 has only B2001.
        QCOMPARE(col(p->list(), "gsbh"), QStringList{S("B2001")});
        dm.Aqcustomer->prior();
        QCOMPARE(col(p->list(), "gsbh").size(), 3);

        // find by company code
        p->ComboBox1->setCurrentText(S("公司编号"));
        // The company-code search with 1003 finds T1003, a part that is not the code's beginning.
        p->Edit1->setText(S("1003"));
        p->ToolButton12Click();
        QCOMPARE(col(p->list(), "gsbh"), QStringList{S("T1003")});
        QCOMPARE(w->StatusPanel1->text(), S("查找到产品记录数:1"));
        p->Edit1->clear();
        p->ToolButton12Click();

        // clearing the marks reaches every customer
        p->clearMarksClick();
        // Clearing the marks clears szbj on each cproduct row, including B2001 of customer 000002,
        // so the count falls from 3 to 0.
        QCOMPARE(c.scalar(S("select count(*) from cproduct where szbj=:t"), {{S("t"), true}}).toInt(), 0);
        p->selectAllClick();
        // Select all marks only the current customer's three rows. The count is 3, not 4.
        QCOMPARE(c.scalar(S("select count(*) from cproduct where szbj=:t"), {{S("t"), true}}).toInt(), 3);

        // 删除: the administrator only, then the password, then the question
        session().OperatorNo = S("7");
        mx::test::adminExec(c, S("insert into oprhto (opno, tablename, r, a, w, d, z) values ('7','customer',:t,:t,:t,:t,:t)"),
               {{S("t"), true}});
        p->ToolButton8Click();
        QCOMPARE(m_prompts.messages.value(0), S("该用户无此权限,请用473登录系统！"));
        session().OperatorNo = kAdministratorNo;
        QString warning;
        // A wrong password is queued for the prompt that opens and its warning is captured.
        // Nothing is deleted and the count stays 4.
        test::typePassword(S("999"), &warning);
        p->ToolButton8Click();
        QCOMPARE(warning, S("输入操作员密码错误,请重新操作！"));
        QCOMPARE(c.scalar(S("select count(*) from cproduct")).toInt(), 4);
        p->list()->first();
        // With the right password the question is asked, and the recorder's answer lets T1001, the
        // first row, be deleted. Three rows remain.
        test::typePassword(S("473"), &warning);
        p->ToolButton8Click();
        QCOMPARE(m_prompts.questions.value(0), S("确实要删除当前记录?"));
        QCOMPARE(c.scalar(S("select count(*) from cproduct")).toInt(), 3);
        QCOMPARE(col(p->list(), "gsbh"), (QStringList{S("T1002"), S("T1003")}));
        QVERIFY2(g_errors.isEmpty(), qPrintable(g_errors.join('\n')));
        w->close();
    }

    void groupDeleteRefusedWhileAnySampleIsInTheSubtree() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        fill(dm);
        addSampleGroup(dm, S("玩具")); // 000003, beside the new office's 样品资料库
        // another customer's sample in the group, none of the current customer's
        addSample(c, S("0000000009"), S("000002"), S("B9"), false, S("000001000003"), S("000003"));
        QWidget main;
        QPointer<TFrcustomer> w = open(dm, &main);
        QVERIFY(dm.Aqcustomer->locate(S("intno"), S("000001")));
        CustomerSamplePage *p = w->TabSheet1;
        // Selecting the 玩具 node and running the tree click filters the page to that group. It is
        // empty for customer 000001.
        p->tv_zb->setCurrentItem(p->tv_zb->findNode(S("玩具")));
        p->tv_prozbClick();
        QVERIFY(p->list()->isEmpty());
        // The confirmation is answered yes, so only the sample check can stop the delete.
        m_prompts.answer = true;
        // The delete is refused. The group row 000003 and the other customer's sample in it both
        // remain.
        p->ToolButton2Click();
        QCOMPARE(c.scalar(S("select count(*) from producttv where intno='000003'")).toInt(), 1);
        QCOMPARE(c.scalar(S("select count(*) from cproduct where intno='0000000009'")).toInt(), 1);
        // The refusal may come through the prompt recorder or the error recorder, so both lists
        // are searched together.
        QVERIFY2((m_prompts.messages + g_errors).contains(S("该分组中存在商品资料,不能删除该分组!")),
                 qPrintable((m_prompts.messages + g_errors).join('|')));

        // a catalogue sample alone keeps the group too
        c.exec(S("delete from cproduct where intno='0000000009'"));
        SampleForm k1;
        k1.gsbh = S("K1");
        k1.group = S("玩具");
        // Adds a catalogue product in the group 玩具. With no customer sample left in the group,
        // this product alone must keep the group.
        test::addSample(dm, {kMaker, kMakerCode}, k1);
        m_prompts.messages.clear();
        g_errors.clear();
        p->ToolButton2Click();
        QCOMPARE(c.scalar(S("select count(*) from producttv where intno='000003'")).toInt(), 1);
        // The refusal also leaves the catalogue product in place.
        QCOMPARE(c.scalar(S("select count(*) from product")).toInt(), 1);
        w->close();
    }

    void doubleClickWritesByCodeAndRefusesTheCarryOverLine() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        fill(dm);
        // Each case opens the window as a picker for one caller code and line name, then
        // double-clicks the current sample.
        struct Case {
            int code;
            const char *lineName;
            bool written;
            bool refused;
        };
        // Quotation, export order and sales lines are written. A sales or purchase-return line
        // named 上期结转 is refused, also when surrounded by spaces. A domestic order is neither
        // written nor refused.
        const Case cases[] = {{CallerCodes::Quotation, "", true, false},
                              {CallerCodes::ExportOrder, "", true, false},
                              {CallerCodes::Sales, "", true, false},
                              {CallerCodes::Sales, "上期结转", false, true},
                              {CallerCodes::PurchaseReturn, " 上期结转 ", false, true},
                              {CallerCodes::DomesticOrder, "", false, false}};
        for (const Case &k : cases) {
            FakeEditor editor;
            editor.code = k.code;
            editor.name = S(k.lineName);
            m_prompts.messages.clear();
            // The FakeEditor is the owner, so the window asks it for its line and writes back into
            // it.
            QPointer<TFrcustomer> w = open(dm, &editor, k.code);
            QVERIFY(dm.Aqcustomer->locate(S("intno"), S("000001")));
            // a picker offers no history pages
            for (int i = 1; i <= 3; ++i)
                QVERIFY(!w->PageControl1->isTabVisible(i));
            // The requery loads customer 000001's samples. The double click then acts on the
            // current first row.
            w->TabSheet1->requery();
            w->TabSheet1->DBGrid2DblClick();
            QCOMPARE(!editor.written.isEmpty(), k.written);
            // A write ends with the ss field, as the browser test also checks.
            if (k.written)
                QCOMPARE(editor.written.last().first, S("ss"));
            QCOMPARE(m_prompts.messages.contains(S("明细表中的第一行为上期结转行,不能删除或修改")), k.refused);
            // written: the window closes; refused: it stays for another choice
            QCOMPARE(w.isNull() || !w->isVisible(), !k.refused);
            if (w)
                w->close();
            // Gives the event loop a turn before the editor, which owns the window, is destroyed
            // at the end of the iteration.
            QTest::qWait(1);
        }
    }

    void importFromThePopupThroughTheEditorsLine() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        fill(dm);
        // Key 0000000005 is FakeEditor's default line key. The line belongs to document
        // 0000000100, the editor's docNo.
        c.exec(S("insert into bjdetail (intno, mainintno, gsbh) values ('0000000005','0000000100','OLD')"));
        FakeEditor editor;
        editor.docNo = S("0000000100");
        QPointer<TFrcustomer> w = open(dm, &editor, CallerCodes::Quotation);
        QVERIFY(dm.Aqcustomer->locate(S("intno"), S("000001")));
        // no quotation open
        w->TabSheet1->importMarkedClick(CallerCodes::Quotation);
        QCOMPARE(m_prompts.messages.value(0), S("报价单没有打开,不能导入报价单!"));
        // Opening AQbjdetail on the document's lines is what counts as the quotation being open
        // for the import.
        dm.AQbjdetail->setSql(S("select * from bjdetail where mainintno='0000000100'"));
        dm.AQbjdetail->open();
        // the wrong command for this caller writes nothing and closes
        w->TabSheet1->importMarkedClick(CallerCodes::ExportOrder);
        // The export-order import finds no open export order and only says so.
        QCOMPARE(m_prompts.messages.value(1), S("订货单没有打开,不能导入订货单!"));
        w->TabSheet1->importMarkedClick(CallerCodes::Quotation);
        QCOMPARE(col(dm.AQbjdetail, "gsbh"), (QStringList{S("T1001"), S("T1003"), QString()}));
        QCOMPARE(dm.AQbjdetail->value(S("gsbh")).toString(), QString()); // on the empty line
        QVERIFY(w.isNull() || !w->isVisible());
        dm.AQbjdetail->close();
    }

    void browserFromTheMenuKeepsToVisibleCustomers() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        fill(dm);
        mx::test::adminExec(c, S("insert into oprhto (opno, tablename, r, a, w, d, z) values ('7','cproduct',:t,:t,:t,:t,:t)"),
               {{S("t"), true}});
        // Operator 7 holds every cproduct right, but sees only his own customers.
        session().OperatorNo = S("7");
        registerPartnersCommands();
        QWidget main;
        // The opener starts disabled. The test expects it enabled again once the browser closes.
        main.setEnabled(false);
        // M27 is the menu command for the browser. The window is then found by class name in the
        // WindowRegistry.
        QVERIFY(CommandTable::instance().run(S("M27"), &main));
        QPointer<TFrcproduct> w = qobject_cast<TFrcproduct *>(WindowRegistry::instance().find(S("TFrcproduct")));
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), S("客户历史报价样品"));
        // customer 003 belongs to operator 8
        QCOMPARE(col(dm.Aqcustomer, "id"), (QStringList{S("001"), S("002")}));
        // Three samples: those of the first visible customer, 001.
        QCOMPARE(col(dm.Aqcproduct, "gsbh").size(), 3);
        w->grab().save(QDir::temp().filePath(S("customer_sample_browser.png")));

        // the code is zero-padded; a customer he may not see is never found
        w->ComboBox2->setCurrentText(S("编号"));
        // The code 3 is padded to six digits, 000003. That is operator 8's customer, so the list
        // comes back empty.
        w->Edit2->setText(S("3"));
        w->Button7Click();
        QCOMPARE(w->Edit2->text(), S("000003"));
        QVERIFY(dm.Aqcustomer->isEmpty());
        w->Edit2->setText(S(""));
        w->Button7Click();
        QCOMPARE(col(dm.Aqcustomer, "id").size(), 2);

        // 快速 takes the beginning, 模糊 any part
        dm.Aqcustomer->first();
        // The cell click on the first customer loads its samples before the sample searches.
        w->DBGrid1CellClick();
        w->ComboBox1->setCurrentText(S("公司编号"));
        // The quick search matches from the beginning, so 1002 finds nothing among codes starting
        // with T. The fuzzy search chosen by RadioButton2 finds T1002.
        w->Edit1->setText(S("1002"));
        w->Button6Click();
        QVERIFY(dm.Aqcproduct->isEmpty());
        w->RadioButton2->setChecked(true);
        w->Button6Click();
        QCOMPARE(col(dm.Aqcproduct, "gsbh"), QStringList{S("T1002")});

        // Down on the last row stays there
        dm.Aqcproduct->last();
        // A Down key on the only row does not append a new row. The count stays 1 and the row
        // number 0.
        w->DBGrid2->setFocus();
        QTest::keyClick(w->DBGrid2, Qt::Key_Down);
        QCOMPARE(dm.Aqcproduct->recordCount(), 1);
        QCOMPARE(dm.Aqcproduct->recNo(), 0);

        // one row goes without a question; all of a customer's rows after one
        w->Button3Click();
        // Button3 deleted T1002 without asking, leaving customer 001 with two rows. A second press
        // on the empty list only gives the message.
        QVERIFY(m_prompts.questions.isEmpty());
        QCOMPARE(c.scalar(S("select count(*) from cproduct where cuintno='000001'")).toInt(), 2);
        w->Button3Click();
        QCOMPARE(m_prompts.messages.value(0), S("商品表为空表,不能删除记录。"));
        m_prompts.answers = {false};
        // The first delete-all is answered no and keeps both rows. The second gets the recorder's
        // next answer and deletes them. Both questions are recorded.
        w->N1Click();
        QCOMPARE(c.scalar(S("select count(*) from cproduct where cuintno='000001'")).toInt(), 2);
        w->N1Click();
        QCOMPARE(m_prompts.questions, (QStringList{S("确实要删除该客户的全部商品表吗?"), S("确实要删除该客户的全部商品表吗?")}));
        QCOMPARE(c.scalar(S("select count(*) from cproduct where cuintno='000001'")).toInt(), 0);
        // Only B2001 of customer 000002 remains, and no customer row is deleted.
        QCOMPARE(c.scalar(S("select count(*) from cproduct")).toInt(), 1);
        QCOMPARE(c.scalar(S("select count(*) from customer")).toInt(), 3);

        // a double click from the menu does nothing
        w->DBGrid2DblClick();
        // Opened from the menu, the browser is no picker, so a double click leaves it open.
        QVERIFY(w && w->isVisible());
        w->close();
        QVERIFY(main.isEnabled());
        // Closing the browser also closes Aqcustomer.
        QVERIFY(!dm.Aqcustomer->isActive());
    }

    void browserPickWritesTheQuotationLine() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        fill(dm);
        registerPartnersCommands();
        FakeEditor editor;
        editor.setEnabled(false);
        // the quotation editor has pointed the samples at its customer
        dm.Aqcproduct->setSql(S("SELECT * from cproduct WHERE (cuintno=:intno)"));
        // Aqcproduct is pointed at customer 000002 before the browser opens. The browser takes its
        // current customer from that parameter.
        dm.Aqcproduct->setParam(S("intno"), S("000002"));
        dm.Aqcproduct->open();
        OpenRequest history;
        history.callerCode = CallerCodes::SupplierStatement;
        // The browser opens for the disabled editor as opener, with the caller code given in the
        // request.
        QVERIFY(CommandTable::instance().run(S("TFrcproduct"), &editor, history));
        QPointer<TFrcproduct> w = qobject_cast<TFrcproduct *>(WindowRegistry::instance().find(S("TFrcproduct")));
        QVERIFY(w);
        // The customer list stands on 000002, taken from the samples dataset's parameter.
        QCOMPARE(dm.Aqcustomer->value(S("intno")).toString(), S("000002"));
        QCOMPARE(col(dm.Aqcproduct, "gsbh"), QStringList{S("B2001")});
        // The double click writes B2001's code, its sales price 2.5 and ss 1 into the editor's
        // line, closes the browser and enables the editor again.
        w->DBGrid2DblClick();
        QVERIFY(w.isNull() || !w->isVisible());
        QVERIFY(editor.isEnabled());
        QVariantMap f;
        for (const auto &[k, v] : editor.written)
            f.insert(k, v);
        QCOMPARE(f.value(S("gsbh")).toString(), S("B2001"));
        QCOMPARE(f.value(S("dj")).toDouble(), 2.5);
        QCOMPARE(f.value(S("ss")).toInt(), 1);
        QCOMPARE(editor.written.last().first, S("ss"));

        // an operator who may not see the quotation's customer gets none of its samples
        session().OperatorNo = S("8");
        // Operator 8 sees only customer 003. None of 000002's samples may reach his list, even
        // though the dataset was pointed there.
        editor.written.clear();
        dm.Aqcproduct->setSql(S("SELECT * from cproduct WHERE (cuintno=:intno)"));
        dm.Aqcproduct->setParam(S("intno"), S("000002"));
        dm.Aqcproduct->open();
        QVERIFY(CommandTable::instance().run(S("TFrcproduct"), &editor, history));
        w = qobject_cast<TFrcproduct *>(WindowRegistry::instance().find(S("TFrcproduct")));
        QVERIFY(w);
        QCOMPARE(col(dm.Aqcustomer, "id"), QStringList{S("003")});
        QVERIFY(!col(dm.Aqcproduct, "cuintno").contains(S("000002")));
        w->close();
    }

    void sampleEditorStoresOnlyTheSalesPrice() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        fill(dm);
        // remark and spmc1 are set on every row so the save can be shown to leave them as they
        // were.
        c.exec(S("update cproduct set remark='旧备注', spmc1='Plush toy'"));
        QWidget main;
        QPointer<TFrcustomer> w = open(dm, &main);
        QVERIFY(dm.Aqcustomer->locate(S("intno"), S("000001")));
        w->TabSheet1->requery();
        w->TabSheet1->list()->first();
        // The detail button opens the editor and disables the customer window until the editor
        // closes.
        w->TabSheet1->ToolButton7Click();
        QVERIFY(!w->isEnabled());
        QPointer<Tfrcproductedit> e =
            qobject_cast<Tfrcproductedit *>(WindowRegistry::instance().find(S("Tfrcproductedit")));
        QVERIFY(e);
        QCOMPARE(e->windowTitle(), S("客户样品修改-只能修改销售价,其它资料不能修改."));
        QCOMPARE(e->GroupBox1->title(), S("客户资料"));
        QCOMPARE(e->Edit25->text(), S("001"));
        QCOMPARE(e->Edit3->text(), S("甲公司"));
        QCOMPARE(e->Edit2->text(), S("T1001"));
        // The price 2.5 is shown with two decimals and stays read-only until 修改 is checked.
        QCOMPARE(e->Edit18->text(), S("2.50"));
        QVERIFY(e->Edit18->isReadOnly());
        e->grab().save(QDir::temp().filePath(S("customer_sample_editor.png")));

        // everything typed over, only the sales price stored
        e->CheckBox1->click();
        // 修改 unlocks the price and the customer code.
        QVERIFY(!e->Edit18->isReadOnly());
        QVERIFY(!e->Edit25->isReadOnly());
        e->Edit8->setText(S("改过的品名"));
        e->Edit17->setText(S("9.99"));
        e->Edit20->setText(S("新备注"));
        e->Edit18->setText(S("3.75"));
        e->Bpost->click();
        // The confirmation text ends with a space. Of the four fields typed, only dj takes its new
        // value; spmc, dj_j and remark keep their stored values.
        QCOMPARE(m_prompts.messages.value(0), S("数据保存完毕！ "));
        QCOMPARE(c.scalar(S("select dj from cproduct where intno='0000000001'")).toDouble(), 3.75);
        QCOMPARE(c.scalar(S("select spmc from cproduct where intno='0000000001'")).toString(), S("毛绒玩具T1001"));
        QCOMPARE(c.scalar(S("select dj_j from cproduct where intno='0000000001'")).toDouble(), 1.2);
        QCOMPARE(c.scalar(S("select remark from cproduct where intno='0000000001'")).toString(), S("旧备注"));

        // navigation at both ends shows the end row again
        e->BPrior->click();
        // Prior on the first row and Next on the last row each show the same end row again. Moving
        // also clears the 修改 check.
        QCOMPARE(e->Edit2->text(), S("T1001"));
        e->BLast->click();
        QCOMPARE(e->Edit2->text(), S("T1003"));
        e->BNext->click();
        QCOMPARE(e->Edit2->text(), S("T1003"));
        // Back on the first row, the stored price 3.75 is shown.
        QVERIFY(!e->CheckBox1->isChecked());
        e->BFirst->click();
        QCOMPARE(e->Edit18->text(), S("3.75"));

        // a group name that is none refuses the save
        e->ComboBox4->setEditText(S("没有这个组"));
        // A group name that does not exist in the tree refuses the save with a message.
        m_prompts.messages.clear();
        e->Bpost->click();
        QCOMPARE(m_prompts.messages.value(0), S("所属分组不存在,请重新选择!"));
        e->close();
        QVERIFY(w->isEnabled());
        QVERIFY2(g_errors.isEmpty(), qPrintable(g_errors.join('|')));

        // without the customer view right: no customer block, no save
        mx::test::adminExec(c, S("insert into oprhto (opno, tablename, r, a, w, d, z) values ('7','customer',:f,:t,:t,:t,:t)"),
               {{S("t"), true}, {S("f"), false}});
        mx::test::adminExec(c, S("insert into oprhto (opno, tablename, r, a, w, d, z) values ('7','product',:t,:t,:t,:t,:t)"),
               {{S("t"), true}});
        // Operator 7 now lacks only the customer view right and holds every product right. The
        // editor then hides the customer block and Edit17 and disables saving, but still shows the
        // sales price.
        session().OperatorNo = S("7");
        w->TabSheet1->ToolButton7Click();
        e = qobject_cast<Tfrcproductedit *>(WindowRegistry::instance().find(S("Tfrcproductedit")));
        QVERIFY(e);
        QVERIFY(!e->GroupBox1->isVisible());
        QVERIFY(!e->Bpost->isEnabled());
        QVERIFY(!e->Edit17->isVisible());
        QVERIFY(e->Edit18->isVisible());
        e->close();
        w->close();
    }

    void quickQuotationAndPicturesOfTheMarkedSamples() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        fill(dm);
        // a layout over RMDBDataSet1 under both names
        const report::Layout l = test::oneFieldLayout(S("RMDBDataSet1"), S("gsbh"));
        // The same one-field layout is saved under both report names, kcsp2.rmf and prodpic.rmf,
        // so both prints find a layout.
        QDir(home.folder()).mkpath(S("report"));
        QVERIFY(l.save(QDir(home.folder()).filePath(S("report/kcsp2.rmf"))));
        QVERIFY(l.save(QDir(home.folder()).filePath(S("report/prodpic.rmf"))));
        // the pictures: one on the host only, one local
        const QString host = folderInUse(c.scalar(S("select picpath from config")).toString());
        // The host folder comes from config.picpath through folderInUse. T1001's picture exists
        // only on the host, and T1003's only in the local picture folder.
        QImage img(40, 30, QImage::Format_RGB32);
        img.fill(Qt::red);
        QVERIFY(img.save(QDir(host).filePath(S("T1001.jpg"))));
        QDir(home.folder()).mkpath(S("picture"));
        QVERIFY(img.save(QDir(home.folder()).filePath(S("picture/T1003.jpg"))));

        QWidget main;
        QPointer<TFrcustomer> w = open(dm, &main);
        QVERIFY(dm.Aqcustomer->locate(S("intno"), S("000001")));
        CustomerSamplePage *p = w->TabSheet1;
        QString text;
        int shown = 0;
        // The preview is replaced by a counter and a capture of the page text, so each print can
        // be counted.
        p->preview = [&](report::Report &r, QWidget *) {
            ++shown;
            text = pageText(r, S("customer_quick_quotation.png"));
        };
        // The quick quotation prints the current customer's marked samples only: T1001 and T1003,
        // not the unmarked T1002 or B2001 of customer 000002.
        p->ToolButton14Click();
        QCOMPARE(shown, 1);
        QVERIFY2(text.contains(S("T1001")) && text.contains(S("T1003")), qPrintable(text));
        QVERIFY(!text.contains(S("T1002")));
        QVERIFY(!text.contains(S("B2001"))); // another customer's mark

        // the picture print fetches the host copy first
        p->printPicturesClick();
        // The picture print first copied T1001's host picture into the local picture folder.
        QCOMPARE(shown, 2);
        QVERIFY(QFile::exists(QDir(home.folder()).filePath(S("picture/T1001.jpg"))));

        // the export copies the local pictures into the chosen file's folder
        const QString out = QDir(home.folder()).filePath(S("out"));
        QDir().mkpath(out);
        // Only the folder of the chosen file is used. The file name 11.jpg itself is not created,
        // and the files listed below are the pictures alone.
        p->chooseExportFile = [out](QWidget *) { return QDir(out).filePath(S("11.jpg")); };
        p->exportPicturesClick();
        QCOMPARE(m_prompts.messages.last(), S("图片导出完毕！ "));
        QStringList files = QDir(out).entryList(QDir::Files);
        files.sort();
        QCOMPARE(files, (QStringList{S("T1001.jpg"), S("T1003.jpg")}));
        // Cancelling the choice, which gives an empty name, leads to the invalid-location message.
        p->chooseExportFile = [](QWidget *) { return QString(); };
        p->exportPicturesClick();
        QCOMPARE(m_prompts.messages.last(), S("选择图片导出位置无效！请在导出时输入任意文件名。"));

        // nothing marked: the message and no print
        p->clearMarksClick();
        // With no marks left, the print is not shown and the count stays 2.
        p->ToolButton14Click();
        QCOMPARE(shown, 2);
        QCOMPARE(m_prompts.messages.last(), S("没有选取打印样品,请先选取要打印的样品!"));
        QVERIFY2(g_errors.isEmpty(), qPrintable(g_errors.join('|')));
        w->close();
    }

    void importButtonOpensTheCatalogueForTheCustomer() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        fill(dm);
        int opened = 0, code = -1;
        QString customer;
        // Replaces the catalogue command to record how it was opened and for which customer the
        // opener stood.
        CommandTable::instance().set(S("TFrkcsp"), [&](QWidget *opener, const OpenRequest &r) {
            ++opened;
            code = r.callerCode;
            // the import goes to the customer its opener stands on
            if (auto *customers = qobject_cast<TFrcustomer *>(opener))
                customer = customers->dataset()->value(S("intno")).toString();
        });
        QWidget main;
        QPointer<TFrcustomer> w = open(dm, &main);
        QVERIFY(dm.Aqcustomer->locate(S("intno"), S("000002")));
        w->TabSheet1->ToolButton5Click();
        QCOMPARE(opened, 1);
        QCOMPARE(code, CallerCodes::CustomerImport);
        QCOMPARE(customer, S("000002"));
        // The import button leaves the customer window enabled.
        QVERIFY(w->isEnabled());
        // the customer find moves the list, and the page follows
        w->PageControl1->setCurrentWidget(w->TabSheet1);
        // The customer search by name moves Aqcustomer. The samples page follows: 乙 gives B2001,
        // and 甲 gives the three samples of 001.
        w->ComboBox1->setCurrentText(S("客户名"));
        w->Edit1->setText(S("乙"));
        w->customerFind();
        QCOMPARE(col(dm.Aqcproduct, "gsbh"), QStringList{S("B2001")});
        w->Edit1->setText(S("甲"));
        w->customerFind();
        QCOMPARE(col(dm.Aqcproduct, "gsbh").size(), 3);
        w->close();
    }

    // 导入 pressed twice shows the one catalogue again: it keeps its list and still imports for the
    // customer, and closing it leaves no second one behind.
    void importPressedTwiceOpensOneCatalogue() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        fill(dm);
        // Adds two catalogue products, MX-1 and MX-2, through the catalogue editor.
        for (const auto &[gsbh, sphh, spmc, dj_j, dj, sl_s] :
             {std::tuple{"MX-1", "A1", "CUP", "5", "8", "24"}, std::tuple{"MX-2", "A2", "PLATE", "6", "9", "12"}}) {
            SampleForm f;
            f.gsbh = S(gsbh);
            f.sphh = S(sphh);
            f.spmc = S(spmc);
            f.dj_j = S(dj_j);
            f.dj = S(dj);
            f.sl_s = S(sl_s);
            test::addSample(dm, {kMaker, kMakerCode}, f);
        }
        // the catalogue's mark on the first
        c.exec(S("update product set szbj=:t where gsbh='MX-1'"), {{S("t"), true}});
        // The real catalogue commands are registered here, so 导入 opens a TFrkcsp.
        registerCatalogueCommands();
        QWidget main;
        QPointer<TFrcustomer> w = open(dm, &main);
        QVERIFY(dm.Aqcustomer->locate(S("intno"), S("000002")));
        CustomerSamplePage *p = w->TabSheet1;
        // Counts the visible catalogues that are children of the customer window, so a second
        // catalogue would show as two.
        const auto shown = [&w] {
            QList<TFrkcsp *> out;
            for (TFrkcsp *k : w->findChildren<TFrkcsp *>())
                if (k->isVisible())
                    out << k;
            return out;
        };
        clickTool(p->ToolBar1, p->ToolButton5);
        QCOMPARE(shown().size(), 1);
        QPointer<TFrkcsp> k = shown().first();
        // The catalogue's list is waited for, since it may become active only after the window
        // shows.
        QTRY_VERIFY(k->list()->isActive() && k->list()->recordCount() == 2);
        // The customer window is activated again, as the user would return to it, before 导入 is
        // pressed a second time.
        w->activateWindow();
        clickTool(p->ToolBar1, p->ToolButton5);
        QApplication::processEvents();
        QCOMPARE(shown().size(), 1);
        // The second press shows the same instance. It keeps its caller code, an active list and
        // two rows.
        QCOMPARE(shown().first(), k.data());
        QCOMPARE(k->callerCode(), int(CallerCodes::CustomerImport));
        QVERIFY(k->list()->isActive());
        QCOMPARE(k->list()->recordCount(), 2);
        // the one catalogue imports its marked sample into the customer's samples and closes
        QAction *item = nullptr;
        // The menu item is found by its text among all actions of the catalogue.
        for (QAction *a : k->findChildren<QAction *>())
            if (a->text() == S("将选中样品导入客户样品"))
                item = a;
        QVERIFY(item);
        item->trigger();
        QTRY_VERIFY(!k || !k->isVisible());
        QVERIFY2(m_prompts.messages.isEmpty(), qPrintable(m_prompts.messages.join('|')));
        // Exactly one MX-1 row now belongs to customer 000002. No message appears, and no
        // catalogue is left visible.
        QCOMPARE(c.scalar(S("select count(*) from cproduct where cuintno='000002' and gsbh='MX-1'")).toInt(), 1);
        QVERIFY(shown().isEmpty());
        w->close();
    }

    // ------------------------------------------------------------ through the mouse and the pop-up menu

    // Another PC deleted the row while the editor showed it: 保存 stores nothing and says so.
    void sampleEditorSaveOfAVanishedRowIsRefused() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        fill(dm);
        QWidget main;
        QPointer<TFrcustomer> w = open(dm, &main);
        QVERIFY(dm.Aqcustomer->locate(S("intno"), S("000001")));
        CustomerSamplePage *p = w->TabSheet1;
        clickCell(p->DBGrid2, 0, 1);
        clickTool(p->ToolBar1, p->ToolButton7);
        QPointer<Tfrcproductedit> e =
            qobject_cast<Tfrcproductedit *>(WindowRegistry::instance().find(S("Tfrcproductedit")));
        QVERIFY(e);
        QCOMPARE(e->Edit2->text(), S("T1001"));
        // The row is deleted under the open editor, as another PC would delete it.
        c.exec(S("delete from cproduct where intno='0000000001'"));
        // The click lands near the left edge, on the check box's indicator.
        QTest::mouseClick(e->CheckBox1, Qt::LeftButton, {}, QPoint(4, e->CheckBox1->height() / 2));
        QVERIFY(!e->Edit18->isReadOnly());
        // Selecting all first makes the typed text replace the shown price.
        e->Edit18->selectAll();
        QTest::keyClicks(e->Edit18, S("3.75"));
        QTest::mouseClick(e->Bpost, Qt::LeftButton);
        // The save gives exactly this one message, stores no 3.75 and leaves three rows.
        QCOMPARE(m_prompts.messages, QStringList{S("该记录已被其他用户删除或修改,请刷新后重试!")});
        QCOMPARE(c.scalar(S("select count(*) from cproduct where dj=3.75")).toInt(), 0);
        QCOMPARE(c.scalar(S("select count(*) from cproduct")).toInt(), 3);
        QVERIFY2(g_errors.isEmpty(), qPrintable(g_errors.join('|')));
        e->close();
        w->close();
    }

    // "导出选中样品图片" into the picture folder itself, or a category folder of it: the pictures
    // stay; a copy that fails is never reported as done.
    void pictureExportNeverLosesThePicturesItCopies() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        fill(dm);
        // T1003 gets the category A1, so its picture lives in picture/A1.
        c.exec(S("update cproduct set splbh='A1' where intno='0000000003'"));
        const QDir pics(QDir(home.folder()).filePath(S("picture")));
        writePicture(pics.filePath(S("T1001.jpg")));
        writePicture(pics.filePath(S("A1/T1003.jpg")), Qt::blue);
        // Reads a file's bytes, or returns empty when it cannot be opened. The byte comparisons
        // prove the pictures were not overwritten or truncated.
        auto bytes = [](const QString &f) {
            QFile in(f);
            return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
        };
        const QByteArray a = bytes(pics.filePath(S("T1001.jpg"))), b = bytes(pics.filePath(S("A1/T1003.jpg")));
        QVERIFY(!a.isEmpty() && !b.isEmpty());

        QWidget main;
        QPointer<TFrcustomer> w = open(dm, &main);
        QVERIFY(dm.Aqcustomer->locate(S("intno"), S("000001")));
        CustomerSamplePage *p = w->TabSheet1;
        struct Case {
            const char *folder;
            const char *copied; // the file of the other sample that lands there
        };
        // In each case one of the two pictures is already in the target folder as its own source.
        // That picture must keep its bytes, while the other sample's picture is copied beside it.
        for (const Case &k : {Case{"", "T1003.jpg"}, Case{"A1", "T1001.jpg"}}) {
            m_prompts.messages.clear();
            // An empty folder name makes the target the picture folder itself.
            const QString target = pics.filePath(S(k.folder));
            p->chooseExportFile = [target](QWidget *) { return QDir(target).filePath(S("11.jpg")); };
            choosePopupItem(p->DBGrid2, p->PopupMenu1, p->N8);
            QCOMPARE(m_prompts.messages, QStringList{S("图片导出完毕！ ")});
            QCOMPARE(bytes(pics.filePath(S("T1001.jpg"))), a);
            QCOMPARE(bytes(pics.filePath(S("A1/T1003.jpg"))), b);
            QVERIFY(QFile::exists(QDir(target).filePath(S(k.copied))));
        }

        // a target that cannot be written: the failure and no word of success
        const QString out = QDir(home.folder()).filePath(S("out"));
        // A directory named T1001.jpg blocks that copy. The export must report the error, not
        // success, and still copy T1003.
        QDir().mkpath(out + S("/T1001.jpg"));
        p->chooseExportFile = [out](QWidget *) { return QDir(out).filePath(S("11.jpg")); };
        m_prompts.messages.clear();
        choosePopupItem(p->DBGrid2, p->PopupMenu1, p->N8);
        QCOMPARE(m_prompts.messages, QStringList{S("图片导出错误！")});
        QVERIFY(QFile::exists(QDir(out).filePath(S("T1003.jpg"))));
        QVERIFY2(g_errors.isEmpty(), qPrintable(g_errors.join('|')));
        w->close();
    }

    // The import through the pop-up menu draws its line keys from the line table's counter: a key
    // another editor drew (and whose line it deleted) is never handed out again.
    void importThroughThePopupDrawsKeysFromTheCounter() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        fill(dm);
        c.exec(S("insert into bjdetail (intno, mainintno, gsbh) values ('0000000005','0000000100','OLD')"));
        // The counter for bjdetail is set to 60, past the key 0000000005 already used, so the
        // drawn keys must come from the counter.
        c.exec(S("delete from nextno where tablename='bjdetail'"));
        c.exec(S("insert into nextno (tablename, intno) values ('bjdetail','60')"));
        FakeEditor editor;
        editor.docNo = S("0000000100");
        dm.AQbjdetail->setSql(S("select * from bjdetail where mainintno='0000000100' order by intno"));
        dm.AQbjdetail->open();
        QPointer<TFrcustomer> w = open(dm, &editor, CallerCodes::Quotation);
        QVERIFY(dm.Aqcustomer->locate(S("intno"), S("000001")));
        // N1 of the pop-up menu imports the marked samples into the editor's document.
        choosePopupItem(w->TabSheet1->DBGrid2, w->TabSheet1->PopupMenu1, w->TabSheet1->N1);
        QCOMPARE(col(dm.AQbjdetail, "intno"), (QStringList{S("0000000005"), S("0000000060"), S("0000000061")}));
        QCOMPARE(col(dm.AQbjdetail, "gsbh"), (QStringList{S("T1001"), S("T1003"), QString()}));
        // on the server the keys come from the table's sequence, which starts past the counter
        if (!c.isPostgres())
            QCOMPARE(c.scalar(S("select intno from nextno where tablename='bjdetail'")).toString().toInt(), 62);
        QVERIFY(w.isNull() || !w->isVisible());
        QVERIFY2(g_errors.isEmpty(), qPrintable(g_errors.join('|')));
        dm.AQbjdetail->close();
    }

    // A double click into a domestic line writes the sample's maker code into djh, so the line
    // never keeps the previous sample's.
    void doubleClickIntoADomesticLineWritesTheMakerCode() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        fill(dm);
        FakeEditor editor;
        editor.code = CallerCodes::Sales;
        QPointer<TFrcustomer> w = open(dm, &editor, CallerCodes::Sales);
        QVERIFY(dm.Aqcustomer->locate(S("intno"), S("000001")));
        // Row 1 is T1002, unmarked: a double click writes the sample it stands on, marked or not.
        doubleClickCell(w->TabSheet1->DBGrid2, 1, 1);
        QVariantMap f;
        for (const auto &[k, v] : editor.written)
            f.insert(k, v);
        QCOMPARE(f.value(S("gsbh")).toString(), S("T1002"));
        QVERIFY(f.contains(S("djh")));
        // djh receives P01, the code of the sample's maker.
        QCOMPARE(f.value(S("djh")).toString(), kMakerCode);
        QCOMPARE(editor.written.last().first, S("ss"));
    }

    // The picture preview of the samples page: a group click and leaving the grid close it;
    // closing it puts the grid on its fourth column; showing the page reads the group tree again.
    void picturePreviewFollowsTheGridAndThePageReloadsItsTree() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        fill(dm);
        addSampleGroup(dm, S("玩具")); // 000003, beside the new office's 样品资料库
        const QDir pics(QDir(home.folder()).filePath(S("picture")));
        writePicture(pics.filePath(S("T1001.jpg")));
        writePicture(pics.filePath(S("T1002.jpg")), Qt::blue);
        QWidget main;
        QPointer<TFrcustomer> w = open(dm, &main);
        w->activateWindow();
        // Opening and closing the preview depends on focus, so the window must really be active
        // before the clicks.
        QVERIFY(QTest::qWaitForWindowActive(w));
        QVERIFY(dm.Aqcustomer->locate(S("intno"), S("000001")));
        CustomerSamplePage *p = w->TabSheet1;
        // Finds the visible top-level picture preview by its object name, or returns null.
        auto preview = [] {
            for (QWidget *t : QApplication::topLevelWidgets())
                if (t->objectName() == S("frimg2") && t->isVisible())
                    return t;
            return static_cast<QWidget *>(nullptr);
        };
        // Clicking the grid can leave the preview active, so focus is returned to the customer
        // window before the next step.
        auto backToTheWindow = [&] {
            w->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(w));
        };

        // a click on a group
        clickCell(p->DBGrid2, 0, 2);
        // A click on row 0, column 2 opens the picture of T1001.
        QTRY_VERIFY(p->pictureOpen());
        backToTheWindow();
        p->tv_zb->expandAll();
        QTreeWidgetItem *toys = p->tv_zb->findNode(S("玩具"));
        QVERIFY(toys);
        // Clicking the 玩具 group makes 000003 current and closes the preview. Clicking the root
        // item then lists the three samples again.
        QTest::mouseClick(p->tv_zb->viewport(), Qt::LeftButton, {}, p->tv_zb->visualItemRect(toys).center());
        QCOMPARE(p->tv_zb->CurrentGroupKey(), S("000003"));
        QTRY_VERIFY(!p->pictureOpen());
        QTest::mouseClick(p->tv_zb->viewport(), Qt::LeftButton, {},
                          p->tv_zb->visualItemRect(p->tv_zb->topLevelItem(0)).center());
        QCOMPARE(col(dm.Aqcproduct, "gsbh").size(), 3);

        // leaving the grid for the search box
        clickCell(p->DBGrid2, 0, 2);
        QTRY_VERIFY(p->pictureOpen());
        backToTheWindow();
        // Focus moves from the grid to the search box by a real click, and that closes the
        // preview.
        p->DBGrid2->setFocus();
        QTest::mouseClick(p->Edit1, Qt::LeftButton);
        QTRY_VERIFY(!p->pictureOpen());

        // a double click on the preview closes it and the grid stands on 品名
        clickCell(p->DBGrid2, 1, 2);
        // Row 1 is T1002, whose picture exists, so a preview window opens for it.
        QTRY_VERIFY(preview());
        QWidget *shown = preview();
        // A double click on the preview closes it and leaves the grid on row 1, column 3.
        QTest::mouseDClick(shown, Qt::LeftButton, {}, shown->rect().center());
        QTRY_VERIFY(!p->pictureOpen());
        QCOMPARE(p->DBGrid2->currentIndex().row(), 1);
        QCOMPARE(p->DBGrid2->currentIndex().column(), 3);

        // another PC adds a group; showing the page again reads the tree
        c.exec(S("insert into producttv (intno, pintno, indexname, orderid) values "
                 "('000013','000001','新组','000001000013')"));
        // Showing another tab and then the samples tab again rereads the tree. 新组 appears, no node
        // counts as just added, and the current group is the root 000001.
        QTabBar *tabs = w->PageControl1->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
        QCOMPARE(w->PageControl1->currentWidget(), static_cast<QWidget *>(p));
        QVERIFY(p->tv_zb->findNode(S("新组")));
        QVERIFY(!p->tv_zb->rules().justAdded());
        QCOMPARE(p->tv_zb->CurrentGroupKey(), S("000001"));
        QVERIFY2(g_errors.isEmpty(), qPrintable(g_errors.join('|')));
        w->close();
    }

    // The editor's picture opens one preview, however often it is double clicked.
    void sampleEditorOpensOnePreview() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        fill(dm);
        writePicture(QDir(home.folder()).filePath(S("picture/T1001.jpg")));
        QWidget main;
        QPointer<TFrcustomer> w = open(dm, &main);
        QVERIFY(dm.Aqcustomer->locate(S("intno"), S("000001")));
        CustomerSamplePage *p = w->TabSheet1;
        clickCell(p->DBGrid2, 0, 1);
        clickTool(p->ToolBar1, p->ToolButton7);
        QPointer<Tfrcproductedit> e =
            qobject_cast<Tfrcproductedit *>(WindowRegistry::instance().find(S("Tfrcproductedit")));
        QVERIFY(e);
        // The editor loads T1001's picture from the local folder.
        QVERIFY(!e->Image1->pixmap().isNull());
        // Counts the visible picture previews among the top-level windows.
        auto previews = [] {
            int n = 0;
            for (QWidget *t : QApplication::topLevelWidgets())
                n += t->objectName() == S("frimg2") && t->isVisible();
            return n;
        };
        QTest::mouseDClick(e->Image1, Qt::LeftButton, {}, e->Image1->rect().center());
        QTRY_COMPARE(previews(), 1);
        // A second double click does not open a second preview. The count stays 1.
        QTest::mouseDClick(e->Image1, Qt::LeftButton, {}, e->Image1->rect().center());
        QTest::qWait(20);
        QCOMPARE(previews(), 1);
        e->close();
        // Closing the editor also closes its preview.
        QTRY_COMPARE(previews(), 0);
        w->close();
    }

    // 删除 and "删除该客户的全部商品表" of the customer-sample browser delete the rows the customer
    // window's samples page guards with the customer delete right: the same right here, whatever
    // the browser's own key says. Without it both ways are disabled, and reached anyway they say so
    // and delete nothing; with it they delete.
    void browserDeletesOnlyWithTheDeleteRight() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        fill(dm);
        // Operator 7 holds every cproduct right. The customer row has every right except delete,
        // and the loop below toggles that delete right.
        mx::test::adminExec(c, S("insert into oprhto (opno, tablename, r, a, w, d, z) values ('7','cproduct',:t,:t,:t,:t,:t)"),
               {{S("t"), true}});
        mx::test::adminExec(c, S("insert into oprhto (opno, tablename, r, a, w, d, z) values ('7','customer',:t,:t,:t,:f,:t)"),
               {{S("t"), true}, {S("f"), false}});
        session().OperatorNo = S("7");
        registerPartnersCommands();
        QWidget main;
        // The opener starts disabled, as in the menu browser test.
        main.setEnabled(false);
        for (bool mayDelete : {false, true}) {
            // Each pass sets the customer delete right first, then opens a fresh browser through
            // M27.
            mx::test::adminExec(c, S("update oprhto set d = :d where opno = '7' and tablename = 'customer'"), {{S("d"), mayDelete}});
            m_prompts.questions.clear();
            m_prompts.messages.clear();
            QVERIFY(CommandTable::instance().run(S("M27"), &main));
            QPointer<TFrcproduct> w =
                qobject_cast<TFrcproduct *>(WindowRegistry::instance().find(S("TFrcproduct")));
            QVERIFY(w);
            QVERIFY(dm.Aqcustomer->locate(S("intno"), S("000001")));
            w->DBGrid1CellClick();
            QCOMPARE(col(dm.Aqcproduct, "gsbh").size(), 3);
            QCOMPARE(w->Button3->isEnabled(), mayDelete);
            QCOMPARE(w->N1->isEnabled(), mayDelete);
            if (!mayDelete) {
                w->grab().save(QDir::temp().filePath(S("customer_sample_browser_view_only.png")));
                // Both ways are reached with their controls disabled. The test expects the refusal
                // message once and the four rows kept.
                emit w->Button3->clicked();
                w->N1->trigger();
                QCOMPARE(m_prompts.messages, QStringList{S("该用户无权使用此功能！")});
                QCOMPARE(c.scalar(S("select count(*) from cproduct")).toInt(), 4);
                w->close();
                // Posted deletions run now, so the closed browser is gone and QPointer w goes null
                // before the next pass opens a new one.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                QTRY_VERIFY(!w);
                continue;
            }
            // With the right, Button3 deletes one of customer 001's rows without a question. The
            // pop-up delete-all asks once and removes the remaining two.
            QTest::mouseClick(w->Button3, Qt::LeftButton);
            QCOMPARE(c.scalar(S("select count(*) from cproduct where cuintno='000001'")).toInt(), 2);
            choosePopupItem(w->DBGrid2, w->PopupMenu1, w->N1);
            QCOMPARE(m_prompts.questions, QStringList{S("确实要删除该客户的全部商品表吗?")});
            QCOMPARE(c.scalar(S("select count(*) from cproduct where cuintno='000001'")).toInt(), 0);
            QCOMPARE(c.scalar(S("select count(*) from cproduct")).toInt(), 1);
            QVERIFY2(g_errors.isEmpty() && m_prompts.messages.isEmpty(),
                     qPrintable((g_errors + m_prompts.messages).join('|')));
            w->close();
        }
    }

    // ------------------------------------------------------------ an operator with one right off

    // The history pages list the amount that the document's own editor and list hide without the
    // editor's amounts right, and nothing another key's right says.
    void historyAmountsFollowTheEditorsAmountsRight_data() {
        QTest::addColumn<int>("page"); // 2 历史报价单, 3 历史订货单, 4 历史出口单证
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("shown");
        QTest::newRow("quotations, bjdetail z") << 2 << S("bjdetail") << false;
        QTest::newRow("quotations, outwdetail z") << 2 << S("outwdetail") << true;
        QTest::newRow("quotations, bjlist z") << 2 << S("bjlist") << true;
        QTest::newRow("documents, outwdetail z") << 4 << S("outwdetail") << false;
        QTest::newRow("documents, bjdetail z") << 4 << S("bjdetail") << true;
        QTest::newRow("orders, plandetail z") << 3 << S("plandetail") << false;
        QTest::newRow("quotations, all on") << 2 << QString() << true;
        QTest::newRow("documents, all on") << 4 << QString() << true;
    }
    // Each row switches off one key's amounts right z for operator 7, or none, then reads the
    // chosen history page's visible grid for customer 001.
    void historyAmountsFollowTheEditorsAmountsRight() {
        QFETCH(int, page);
        QFETCH(QString, key);
        QFETCH(bool, shown);
        test::TestHome home;
        Tfrdm &dm = home.dm();
        fill(dm);
        // withoutRight switches off the given flag of that key for operator 7.
        if (!key.isEmpty())
            test::withoutRight(dm.ADOCon, S("7"), key, 'z');
        session().OperatorNo = S("7");
        QWidget main;
        QPointer<TFrcustomer> w = open(dm, &main);
        QVERIFY(dm.Aqcustomer->locate(S("intno"), S("000001")));
        // Page 2 is TabSheet2, page 3 is TabSheet3, and any other value is TabSheet4.
        CustomerDocsPage *p = page == 2 ? w->TabSheet2 : page == 3 ? w->TabSheet3 : w->TabSheet4;
        clickTab(w->PageControl1, p);
        // The page's dataset must hold rows, so that a missing 120 means a hidden column and not
        // an empty list.
        QVERIFY(p->dataset()->isActive() && !p->dataset()->isEmpty());
        const QString text = shownText(p->DBGrid1);
        QVERIFY2(text.contains(S("客户001")), qPrintable(text));
        // the orders page lists no amount at all
        const bool amounts = page != 3 && shown;
        QVERIFY2(text.contains(S("金额")) == amounts, qPrintable(text));
        QVERIFY2(text.contains(S("120")) == amounts, qPrintable(text));
        // Screenshots are saved only when MX_SCREENSHOT_DIR is set.
        if (const QByteArray dir = qgetenv("MX_SCREENSHOT_DIR"); !dir.isEmpty())
            w->grab().save(QString::fromLocal8Bit(dir) + S("/history_%1_%2.png").arg(page).arg(key));
        w->close();
    }

    // 报价单 and 显示被选样品图片 of the samples page print the prices: the catalogue's price prints'
    // rights hold them; off they are disabled, and reached all the same they say so and print nothing.
    void samplePricePrintsFollowTheCataloguesRights_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("flag");
        QTest::addColumn<bool>("prints");
        // Switching off product z stops both prints. product w and customer z leave them working.
        QTest::newRow("product z") << S("product") << S("z") << false;
        QTest::newRow("product w") << S("product") << S("w") << true;
        QTest::newRow("customer z") << S("customer") << S("z") << true;
        QTest::newRow("all on") << QString() << QString() << true;
    }
    // Sets up both layouts and a host-only picture, switches off the row's right, then tries both
    // prints by tool bar, by pop-up menu and by direct call.
    void samplePricePrintsFollowTheCataloguesRights() {
        QFETCH(QString, key);
        QFETCH(QString, flag);
        QFETCH(bool, prints);
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        fill(dm);
        const report::Layout l = test::oneFieldLayout(S("RMDBDataSet1"), S("gsbh"));
        QDir(home.folder()).mkpath(S("report"));
        QVERIFY(l.save(QDir(home.folder()).filePath(S("report/kcsp2.rmf"))));
        QVERIFY(l.save(QDir(home.folder()).filePath(S("report/prodpic.rmf"))));
        // a picture on the host only: the picture print copies it first
        const QString host = folderInUse(c.scalar(S("select picpath from config")).toString());
        writePicture(QDir(host).filePath(S("T1001.jpg")));
        const QString local = QDir(home.folder()).filePath(S("picture/T1001.jpg"));
        if (!key.isEmpty())
            test::withoutRight(c, S("7"), key, flag.at(0).toLatin1());
        session().OperatorNo = S("7");
        QWidget main;
        QPointer<TFrcustomer> w = open(dm, &main);
        QVERIFY(dm.Aqcustomer->locate(S("intno"), S("000001")));
        clickTab(w->PageControl1, w->TabSheet1);
        CustomerSamplePage *p = w->TabSheet1;
        int previews = 0;
        p->preview = [&previews](report::Report &, QWidget *) { ++previews; };
        // The tool button and the pop-up item N7 are enabled exactly when the prints are allowed.
        QCOMPARE(p->ToolButton14->isEnabled(), prints);
        QCOMPARE(p->N7->isEnabled(), prints);
        // A click on the disabled tool button does not print. The direct call then gives the
        // refusal message.
        clickTool(p->ToolBar1, p->ToolButton14);
        QCOMPARE(previews, prints ? 1 : 0);
        if (!prints) {
            p->ToolButton14Click();
            QCOMPARE(m_prompts.messages, QStringList{S("该用户无权使用此功能！")});
        }
        m_prompts.messages.clear();
        // The list is requeried before the pop-up menu is opened on its first row.
        p->requery();
        if (prints) {
            choosePopupItem(p->DBGrid2, p->PopupMenu1, p->N7);
        } else {
            // a click on the disabled item leaves the menu open: the operator closes it
            const QPoint at = p->DBGrid2->visualRect(p->DBGrid2->model()->index(0, 1)).center();
            // Opens the menu by hand because choosePopupItem waits for the menu to close, which a
            // disabled item's click does not do.
            QContextMenuEvent ev(QContextMenuEvent::Mouse, at, p->DBGrid2->viewport()->mapToGlobal(at));
            QApplication::sendEvent(p->DBGrid2->viewport(), &ev);
            QTRY_VERIFY(p->PopupMenu1->isVisible());
            QTest::mouseClick(p->PopupMenu1, Qt::LeftButton, {}, p->PopupMenu1->actionGeometry(p->N7).center());
            QTest::keyClick(p->PopupMenu1, Qt::Key_Escape);
            QTRY_VERIFY(!p->PopupMenu1->isVisible());
        }
        QCOMPARE(previews, prints ? 2 : 0);
        if (!prints) {
            p->printPicturesClick();
            QCOMPARE(m_prompts.messages, QStringList{S("该用户无权使用此功能！")});
        }
        // The local copy of T1001 exists only when the picture print ran, since that print copies
        // the host picture first.
        QCOMPARE(QFile::exists(local), prints);
        QVERIFY2(g_errors.isEmpty(), qPrintable(g_errors.join('|')));
        w->close();
    }

    // 客户留底样品 → 明细 → 修改 → 保存 changes the customer's row: it needs the customer modify right
    // besides the samples' one; without either 保存 is off and the row stays as it was.
    void customerSampleSaveNeedsTheCustomerModifyRight_data() {
        // Switching off customer w, product w, or the M24 menu item stops the save. Switching off
        // customer a does not.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("flag");
        QTest::addColumn<bool>("saves");
        QTest::newRow("customer w") << S("customer") << S("w") << false;
        QTest::newRow("product w") << S("product") << S("w") << false;
        QTest::newRow("customer a") << S("customer") << S("a") << true;
        // the customer window opened other than from its menu item, 客户资料 closed
        QTest::newRow("M24 closed") << S("M24") << QString() << false;
        QTest::newRow("all on") << QString() << QString() << true;
    }
    // Opens the editor on the first sample and tries to change its price. It then checks either
    // the stored 7.75 or an unchanged cproduct snapshot.
    void customerSampleSaveNeedsTheCustomerModifyRight() {
        QFETCH(QString, key);
        QFETCH(QString, flag);
        QFETCH(bool, saves);
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        fill(dm);
        // A key without a flag names a menu item to switch off. A key with a flag switches off
        // that right.
        if (flag.isEmpty() && !key.isEmpty())
            test::withoutMenuItem(c, S("7"), key);
        else if (!key.isEmpty())
            test::withoutRight(c, S("7"), key, flag.at(0).toLatin1());
        session().OperatorNo = S("7");
        // The snapshot is taken before any window opens, so any write after it shows up in the
        // comparison.
        const QString before = rowsOf(c, {S("cproduct")});
        QWidget main;
        QPointer<TFrcustomer> w = open(dm, &main);
        QVERIFY(dm.Aqcustomer->locate(S("intno"), S("000001")));
        clickTab(w->PageControl1, w->TabSheet1);
        CustomerSamplePage *p = w->TabSheet1;
        QVERIFY(dm.Aqcproduct->isActive() && !dm.Aqcproduct->isEmpty());
        clickCell(p->DBGrid2, 0, 3);
        clickTool(p->ToolBar1, p->ToolButton7); // 明细
        QPointer<Tfrcproductedit> e =
            qobject_cast<Tfrcproductedit *>(WindowRegistry::instance().find(S("Tfrcproductedit")));
        QVERIFY(e);
        const QString row = dm.Aqcproduct->value(S("intno")).toString();
        // Bpost and the 修改 check box are enabled exactly when saving is allowed. The clicks below
        // still go to them.
        QCOMPARE(e->Bpost->isEnabled(), saves);
        QCOMPARE(e->CheckBox1->isEnabled(), saves);
        QTest::mouseClick(e->CheckBox1, Qt::LeftButton); // 修改
        e->Edit18->setText(S("7.75"));
        m_prompts.messages.clear();
        QTest::mouseClick(e->Bpost, Qt::LeftButton); // 保存
        if (!saves)
            QVERIFY(!m_prompts.messages.contains(S("数据保存完毕！ ")));
        if (saves) {
            QCOMPARE(m_prompts.messages.value(0), S("数据保存完毕！ "));
            QCOMPARE(c.scalar(S("select dj from cproduct where intno=:k"), {{S("k"), row}}).toDouble(), 7.75);
        } else {
            QCOMPARE(rowsOf(c, {S("cproduct")}), before);
            // reached all the same: still nothing written
            e->saveClick();
            // Calling the save handler directly, past the disabled button, still writes nothing.
            QCOMPARE(rowsOf(c, {S("cproduct")}), before);
        }
        e->close();
        w->close();
    }

    // 修改 → 客号 of the customer-sample editor shows a customer the operator may see, never one given
    // to other operators only (as the document editors refuse its code).
    void customerSampleEditorShowsOnlyVisibleCustomers() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        fill(dm);
        session().OperatorNo = S("7");
        QWidget main;
        QPointer<TFrcustomer> w = open(dm, &main);
        QVERIFY(dm.Aqcustomer->locate(S("intno"), S("000001")));
        clickTab(w->PageControl1, w->TabSheet1);
        CustomerSamplePage *p = w->TabSheet1;
        clickCell(p->DBGrid2, 0, 3);
        clickTool(p->ToolBar1, p->ToolButton7); // 明细
        QPointer<Tfrcproductedit> e =
            qobject_cast<Tfrcproductedit *>(WindowRegistry::instance().find(S("Tfrcproductedit")));
        QVERIFY(e);
        QVERIFY(QTest::qWaitForWindowExposed(e));
        QTest::mouseClick(e->CheckBox1, Qt::LeftButton, {}, QPoint(4, e->CheckBox1->height() / 2)); // 修改
        QVERIFY(e->CheckBox1->isChecked());
        QVERIFY(!e->Edit25->isReadOnly());
        // Code 003 belongs to operator 8, so the name stays 甲公司 from the current row. Code 002 is
        // visible and shows 乙公司.
        const struct { const char *code, *shown; } cases[] = {{"003", "甲公司"}, {"002", "乙公司"}};
        for (const auto &k : cases) {
            e->Edit25->setText(S(k.code));
            e->customerCodeExit();
            QCOMPARE(e->Edit3->text(), S(k.shown));
            // The telephone is 0571-88 in both cases, the number each seeded customer carries.
            QVERIFY(e->Edit1->text() == S("0571-88"));
        }
        e->close();
        w->close();
    }

    // 将选中样品导入客户样品 of the catalogue adds the customer's sample rows: the customer add right,
    // as the samples page's own 导入; off the item is disabled, and reached all the same it says so
    // and adds nothing.
    void catalogueImportIntoCustomerSamplesNeedsTheCustomerAddRight_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("flag");
        QTest::addColumn<bool>("imports");
        // Switching off customer a stops the import. Switching off customer w does not.
        QTest::newRow("customer a") << S("customer") << S("a") << false;
        QTest::newRow("customer w") << S("customer") << S("w") << true;
        QTest::newRow("all on") << QString() << QString() << true;
    }
    void catalogueImportIntoCustomerSamplesNeedsTheCustomerAddRight() {
        QFETCH(QString, key);
        QFETCH(QString, flag);
        QFETCH(bool, imports);
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        fill(dm);
        SampleForm f;
        f.gsbh = S("MX-1");
        f.sphh = S("A1");
        f.spmc = S("CUP");
        f.dj = S("8");
        // Adds the catalogue product MX-1 and marks it, so the import has one sample to add.
        test::addSample(dm, {kMaker, kMakerCode}, f);
        c.exec(S("update product set szbj=:t where gsbh='MX-1'"), {{S("t"), true}});
        if (!key.isEmpty())
            test::withoutRight(c, S("7"), key, flag.at(0).toLatin1());
        session().OperatorNo = S("7");
        registerCatalogueCommands();
        const QString before = rowsOf(c, {S("cproduct")});
        QWidget main;
        QPointer<TFrcustomer> w = open(dm, &main);
        // Customer 000002 is current, and the import is checked against its rows.
        QVERIFY(dm.Aqcustomer->locate(S("intno"), S("000002")));
        clickTab(w->PageControl1, w->TabSheet1);
        // the samples page's own 导入 follows the same right
        QCOMPARE(w->TabSheet1->ToolButton5->isEnabled(), imports);
        // the catalogue from the main menu
        QVERIFY(CommandTable::instance().run(S("M23"), &main));
        // M23 opens the catalogue from the main menu. It is found by class name in the
        // WindowRegistry.
        QPointer<TFrkcsp> k = qobject_cast<TFrkcsp *>(WindowRegistry::instance().find(S("TFrkcsp")));
        QVERIFY(k);
        QAction *item = nullptr;
        // Searches the items of each submenu of the catalogue's main menu for the import item.
        for (QAction *menu : k->MainMenu1->actions())
            if (menu->menu())
                for (QAction *a : menu->menu()->actions())
                    if (a->text() == S("将选中样品导入客户样品"))
                        item = a;
        QVERIFY(item);
        QCOMPARE(item->isEnabled(), imports);
        m_prompts.messages.clear();
        if (imports) {
            item->trigger();
            QCOMPARE(c.scalar(S("select count(*) from cproduct where cuintno='000002' and gsbh='MX-1'")).toInt(), 1);
        } else {
            item->trigger(); // a disabled item does nothing
            QCOMPARE(rowsOf(c, {S("cproduct")}), before);
            // Runs the catalogue's import command by name with the catalogue as opener, past the
            // disabled item. The refusal message is expected, and no row is added.
            QVERIFY(CommandTable::instance().run(S("kcsp:将选中样品导入客户样品"), k));
            QCOMPARE(m_prompts.messages, QStringList{S("该用户无权使用此功能！")});
            QCOMPARE(rowsOf(c, {S("cproduct")}), before);
        }
        if (k)
            k->close();
        w->close();
    }
};

// Creates the application and runs each private slot as a test. The moc include is needed because
// the Q_OBJECT class is declared in this source file.
QTEST_MAIN(CustPagesWindows)
#include "test_custpages_windows.moc"
