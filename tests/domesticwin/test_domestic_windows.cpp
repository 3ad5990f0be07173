/*
 * Drives the domestic list windows and their document editors the way an operator does, then
 * checks the database and the recorded prompts. Each test builds a TestHome, seeds parties and
 * samples with seedParties or bare headers with addHeader, prepares the list for a DocKind and
 * opens it under a local `main` widget. Editors are opened through 新开单 or the detail action and
 * found as the list's DomesticEditor child; some tests press keys and click toolbar widgets,
 * others call handler slots directly. init and cleanup wrap every test around the shared
 * FakePrompts, whose `answer` decides questions. Several tests snapshot every table with
 * tableContents and compare afterwards to prove that reopening and leaving a document writes
 * nothing.
 */
#include "admin/rightsadmin.h"
#include "catalogue/ui/provider.h"
#include "data/dataset.h"
#include "data/datasetmodel.h"
#include "data/dm.h"
#include "data/errors.h"
#include "domestic/billkinds.h"
#include "domestic/ui/outdetail.h"
#include "domestic/ui/outlist.h"
#include "domestic/ui/register.h"
#include "partners/ui/bank.h"
#include "partners/ui/customer.h"
#include "partners/ui/employee.h"
#include "shell/dateformat.h"
#include "shell/protocols.h"
#include "shell/session.h"
#include "shell/ui/commands.h"
#include "shell/ui/prompts.h"
#include "support/testhome.h"

#include "support/docwindows.h"
#include "support/editorgone.h"
#include "support/recorders.h"
#include "support/snapshot.h"
#include "support/modal.h"
#include "support/office.h"
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

using namespace mx;

// Registers DocKind with the meta-type system so QFETCH can read it from the data-driven rows.
Q_DECLARE_METATYPE(mx::DocKind)

namespace {

// Wraps a UTF-8 literal as a QString; every Chinese criterion, caption and message in these tests
// goes through it.
QString S(const char *s) {
    return QString::fromUtf8(s);
}

using FakePrompts = test::RecordingPrompts;

// Runs raw SQL with optional named parameters, for seeding rows the windows then read.
void exec(Connection &c, const char *sql, const QVariantMap &p = {}) {
    c.exec(S(sql), p);
}

// The office's parties and samples as its operators make them. The customer's code is the one the
// editors preset ("1"), typed by whoever made it.
struct Seeded {
    // The manufacturer doubles as the supplier; its `code` is what purchase tests type into the
    // party box.
    test::Made maker;
    QString cup, plate; // sample keys
};

// Seeds customer "1" (甲公司, contact 张三, currency 人民币) with balance 200, manufacturer 丙厂, cash
// account 101, a currency row, two samples and a stock of 100; tests read these back, e.g.
// "200.00" in Edit7.
Seeded seedParties(Tfrdm &dm) {
    Connection &c = dm.ADOCon;
    // Id "1" is the code new sales editors preset, so leaving the preset box finds this customer.
    test::addCustomer(dm, S("甲公司"), {{"id", S("1")}, {"persondeal", S("张三")}, {"hbzl", S("人民币")}});
    // what the office owes and is owed comes from postings
    exec(c, "update customer set balance = 200 where id = '1'");
    Seeded o;
    o.maker = test::addManufacturer(dm, S("丙厂"));
    // Updates account 101 rather than inserting it: the home already holds that row.
    exec(c, "update bank set name = '现金', balance = 0 where id = '101'");
    exec(c, "insert into hbzl (intno, name) values ('01', '人民币')");
    // Arguments run code, barcode, item number, name, carton count, price, cost; the lambda
    // returns the sample key addSample gives back.
    auto sample = [&](const char *code, const char *barcode, const char *item, const char *name,
                      const char *carton, const char *price, const char *cost) {
        SampleForm f;
        f.gsbh = S(code);
        f.barcode = S(barcode);
        f.sphh = S(item);
        f.spmc = S(name);
        f.sl_s = S(carton);
        f.dj = S(price);
        f.dj_j = S(cost);
        return test::addSample(dm, o.maker, f);
    };
    // The cup: code G1, barcode B1, 12 per carton, price 5, cost 3; a purchase line of one carton
    // is 12 × 3 = 36.
    o.cup = sample("G1", "B1", "H1", "杯子", "12", "5", "3");
    // a text that is one sample's code and another's barcode takes the code
    o.plate = sample("G2", "G1", "H2", "盘子", "6", "8", "4");
    // stock on hand comes from postings
    exec(c, "update product set sl = 100");
    return o;
}

// Inserts a bare header row into any header table; pass and cancel default to false and drive the
// list's blue and red rows.
void addHeader(Connection &c, const QString &table, const QString &no, const QDate &d, const QString &party,
               const QString &name, const QString &employee, const QString &summary, bool pass = false,
               bool cancel = false) {
    // The table name is formatted in with arg; every value is bound as a named parameter.
    c.exec(
        S("insert into %1 (intno, billdate, customerid, customername, employeename, summary, pass, cancel) "
          "values (:a, :b, :c, :d, :e, :f, :g, :h)")
            .arg(table),
        {{"a", no},
         {"b", d},
         {"c", party},
         {"d", name},
         {"e", employee},
         {"f", summary},
         {"g", pass},
         {"h", cancel}});
}

using test::prepareList;

using test::listedNumbers;

// Returns null when no editor was opened, which the refusal tests rely on.
DomesticEditor *openEditor(DomesticListWindow *list) {
    return list->findChild<DomesticEditor *>();
}

// A new document of the kind through 新开单 of its list, the list owned by `main`.
DomesticEditor *newFromList(Tfrdm &dm, QWidget *main, DocKind kind, DomesticListWindow *&list) {
    // The list is prepared before the window is made, and ToolButton5Click calls the handler
    // directly instead of triggering the action.
    prepareList(dm, kind);
    list = createDomesticList(dm, kind, main);
    list->show();
    list->ToolButton5Click();
    return openEditor(list);
}

// The criterion goes into ComboBox1, the text into Edit12, and findbill runs the query; the result
// is in the list's dataset.
void search(DomesticListWindow *w, const QString &criterion, const QString &text) {
    w->ComboBox1->setCurrentText(criterion);
    w->Edit12->setText(text);
    w->findbill->trigger();
}

// ---- the operator's path: buttons, keys, double clicks and the close box

// A new document through the list's 新开单 button, the editor made the active window.
DomesticEditor *clickNew(Tfrdm &dm, QWidget *main, DocKind kind, DomesticListWindow *&list) {
    // Unlike newFromList it triggers the action and then makes the editor the active window, so
    // later key events reach it; with no editor, nothing is activated and null comes back.
    prepareList(dm, kind);
    list = createDomesticList(dm, kind, main);
    list->show();
    list->ToolButton5->trigger();
    DomesticEditor *e = openEditor(list);
    if (e) {
        e->activateWindow();
        QApplication::setActiveWindow(e);
        QApplication::processEvents();
    }
    return e;
}

// A box typed into and left with `leave`.
void typeAndLeave(QLineEdit *box, const QString &text, int leave = Qt::Key_Tab) {
    // Mouse focus then select all, so the typed text replaces what the box held; the leaving key
    // (Tab by default) fires the box's exit handling.
    box->setFocus(Qt::MouseFocusReason);
    box->selectAll();
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key(leave));
    QApplication::processEvents();
}

// Keys to the widget that has the focus.
void pressKey(int key, const QString &text = {}) {
    test::press(key, text);
}

// A figure typed into a grid cell: the click, the digits, then the key that leaves it.
void typeIntoCell(DomesticEditor *e, int row, int column, const QString &digits, int leave) {
    // The editor is activated first so key presses reach its grid; the click at the cell's centre
    // makes that cell current.
    e->activateWindow();
    QApplication::setActiveWindow(e);
    e->DBGrid1->setFocus(Qt::MouseFocusReason);
    const QPoint at = e->DBGrid1->visualRect(e->lineModel()->index(row, column)).center();
    QTest::mouseClick(e->DBGrid1->viewport(), Qt::LeftButton, {}, at);
    QApplication::processEvents();
    // Each character is sent as a digit key with its text: for "3", Qt::Key_0 + 3 gives Qt::Key_3;
    // only digits map this way.
    for (const QChar ch : digits)
        pressKey(Qt::Key_0 + ch.digitValue(), QString(ch));
    // The leaving key ends the cell edit and fires whatever leaving that column does.
    pressKey(leave);
}

} // namespace

// Window-level tests of the domestic lists and editors; m_prompts records messages and questions
// and answers questions with its `answer` field.
class DomesticWindows : public QObject {
    Q_OBJECT
    FakePrompts m_prompts;

private slots:
    // Each test starts and ends through the shared window-test helpers with the same recorder.
    void init() {
        test::beginWindowTest(m_prompts);
    }
    void cleanup() { test::endWindowTest(); }

    // Two sales headers with distinct customers, contacts and summaries let each criterion find
    // exactly one of them.
    void customerListSearches() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        addHeader(c, "outlist", "2601C00001", QDate(2026, 1, 5), "A100", "东方商行", "王五", "销售商品:杯子");
        addHeader(c, "outlist", "2601C00002", QDate(2026, 1, 6), "B200", "西山公司", "李四", "销售商品:盘子");
        prepareList(dm, DocKind::Sales);
        QWidget main;
        auto *w = new Tfroutlist(dm, &main);
        w->show();
        QCOMPARE(w->windowTitle(), S("销售单据"));
        QCOMPARE(w->ComboBox1->currentText(), S("日期"));
        // Seven columns on the customer side, the extra one being the contact.
        QCOMPARE(w->model()->columnCount(), 7); // the contact column on the customer side
        QCOMPARE(w->model()->headerData(2, Qt::Horizontal).toString(), S("客户号"));

        // Each case gives a criterion, the typed text and the numbers expected, in list order;
        // "20" finds B200 as part of the code, "四" finds 李四 as part of the name, and an empty text
        // lists both.
        const struct {
            const char *criterion, *text;
            QStringList expected;
        } cases[] = {
            {"客户号", "20", {"2601C00002"}},
            {"客户名", "东方", {"2601C00001"}},
            {"负责人", "四", {"2601C00002"}},
            {"摘要", "杯", {"2601C00001"}},
            {"日期", "2026-01-06", {"2601C00002"}},
            {"单据号", "2601C00001", {"2601C00001"}},
            {"单据号", "C00001", {}}, // the number is typed as stored
            {"摘要", "", {"2601C00001", "2601C00002"}},
            {"日期", "", {"2601C00001", "2601C00002"}},
        };
        // Every search replaces the previous filter, so the cases do not depend on each other.
        for (const auto &k : cases) {
            search(w, S(k.criterion), S(k.text));
            QCOMPARE(listedNumbers(w->dataset()), k.expected);
        }
        // an invalid date keeps the rows and says so
        search(w, S("客户号"), S("20"));
        search(w, S("日期"), S("2026-13-45"));
        QCOMPARE(m_prompts.messages.value(0), S("2026-13-45是无效日期!"));
        QCOMPARE(listedNumbers(w->dataset()), QStringList{S("2601C00002")});
        // an unknown criterion changes nothing
        search(w, S("金额"), S("x"));
        QCOMPARE(listedNumbers(w->dataset()), QStringList{S("2601C00002")});
        w->close();
    }

    // Worked examples: "123" is padded on the left to ten characters, "0000000123"; the eleven
    // characters "92601J00001" keep their rightmost ten, "2601J00001"; an empty number becomes
    // "0000000000" and yet lists both documents.
    void supplierNumberIsPaddedWithZeros() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        addHeader(dm.ADOCon, "inlist", "0000000123", QDate(2026, 1, 5), "000001", "丙厂", "", "");
        addHeader(dm.ADOCon, "inlist", "2601J00001", QDate(2026, 1, 5), "000001", "丙厂", "", "");
        prepareList(dm, DocKind::Purchase);
        QWidget main;
        auto *w = new Tfrinlist(dm, &main);
        w->show();
        // Six columns on the supplier side, one fewer than the sales list.
        QCOMPARE(w->model()->columnCount(), 6);
        QCOMPARE(w->model()->headerData(3, Qt::Horizontal).toString(), S("供应商名"));
        search(w, S("单据号"), S("123"));
        QCOMPARE(w->Edit12->text(), S("0000000123"));
        QCOMPARE(listedNumbers(w->dataset()), QStringList{S("0000000123")});
        search(w, S("单据号"), S("92601J00001"));
        QCOMPARE(w->Edit12->text(), S("2601J00001"));
        QCOMPARE(listedNumbers(w->dataset()), QStringList{S("2601J00001")});
        search(w, S("单据号"), S(""));
        QCOMPARE(w->Edit12->text(), S("0000000000"));
        QCOMPARE(w->dataset()->recordCount(), 2);

        // a bad date pasted under 日期 is said and leaves the list as it stands, open
        search(w, S("单据号"), S("123"));
        // Static so the capture-less lambda can reach it; cleared first because the test body can
        // run more than once in a process.
        static QStringList errors;
        errors.clear();
        // The hook takes the message of the program's own Exception, or what() of any other
        // exception.
        setErrorHook([](const std::exception &e, const QString &) {
            const auto *mx = dynamic_cast<const Exception *>(&e);
            errors << (mx ? mx->message() : QString::fromUtf8(e.what()));
        });
        // This bad date goes through the error hook, not the prompts, unlike the sales list's
        // check; the list stays active with the previous result.
        search(w, S("日期"), S("2026-13-45"));
        // The hook is dropped at once so later errors are not collected into this list.
        setErrorHook(nullptr);
        QCOMPARE(errors, QStringList{S("'2026-13-45' 不是有效的日期")});
        QVERIFY(w->dataset()->isActive());
        QCOMPARE(listedNumbers(w->dataset()), QStringList{S("0000000123")});
        QCOMPARE(w->model()->rowCount(), 1);

        // a key press under 日期 makes the box read-only, under another criterion writable
        w->ComboBox1->setCurrentText(S("日期"));
        QTest::keyClick(w->Edit12, Qt::Key_1);
        QVERIFY(w->Edit12->isReadOnly());
        w->ComboBox1->setCurrentText(S("摘要"));
        QTest::keyClick(w->Edit12, Qt::Key_1);
        QVERIFY(!w->Edit12->isReadOnly());
        w->close();
    }

    // Choosing a name criterion sets the box's imeName to the session's input method, a code or
    // date criterion clears it, and every choice empties the box.
    void criterionChoiceSwitchesInputMethod() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        prepareList(dm, DocKind::Sales);
        session().ImeName = S("中文输入");
        QWidget main;
        auto *w = new Tfroutlist(dm, &main);
        w->show();
        for (const auto &[item, ime] : {std::pair{"客户名", "中文输入"}, std::pair{"负责人", "中文输入"},
                                        std::pair{"客户号", ""}, std::pair{"日期", ""}}) {
            w->Edit12->setText(S("abc"));
            w->ComboBox1->setCurrentText(S(item));
            // The select handler is called directly after setCurrentText, so each choice runs it
            // once.
            w->ComboBox1Select();
            QCOMPARE(w->Edit12->property("imeName").toString(), S(ime));
            QVERIFY(w->Edit12->text().isEmpty());
        }
        w->close();
    }

    // Row A is neither, B passed, C passed and cancelled: no colour, blue, red; so cancel
    // outweighs pass. The window is never shown, only its model is read.
    void postedBlueReversedRed() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        addHeader(dm.ADOCon, "outlist", "A", QDate(2026, 1, 5), "1", "", "", "");
        addHeader(dm.ADOCon, "outlist", "B", QDate(2026, 1, 5), "1", "", "", "", true);
        addHeader(dm.ADOCon, "outlist", "C", QDate(2026, 1, 5), "1", "", "", "", true, true);
        prepareList(dm, DocKind::Sales);
        QWidget main;
        auto *w = new Tfroutlist(dm, &main);
        auto colour = [w](int row) {
            return w->model()->data(w->model()->index(row, 0), Qt::ForegroundRole);
        };
        QVERIFY(!colour(0).isValid());
        QCOMPARE(colour(1).value<QColor>(), QColor(Qt::blue));
        QCOMPARE(colour(2).value<QColor>(), QColor(Qt::red));
        w->close();
    }

    void rightsDisableButtons() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        addHeader(dm.ADOCon, "outlist", "2601C00001", QDate(2026, 1, 5), "1", "", "", "");
        // Operator 007 holds a = true but r and w false on billlist, which leaves the detail and
        // 新开单 actions disabled.
        exec(dm.ADOCon,
             "insert into oprhto (opno, tablename, r, a, w) values ('007', 'billlist', :f, :t, :f)",
             {{"f", false}, {"t", true}});
        session().OperatorNo = S("007");
        prepareList(dm, DocKind::Sales);
        QWidget main;
        auto *w = new Tfroutlist(dm, &main);
        w->show();
        QVERIFY(!w->detail->isEnabled());
        QVERIFY(!w->ToolButton5->isEnabled());
        // no path around the disabled buttons: the double click and the handlers test the rights
        w->DBGrid1->doubleClicked(w->model()->index(0, 0));
        w->detailClick();
        w->ToolButton5Click();
        QVERIFY(!openEditor(w));
        QVERIFY(w->isEnabled());
        QCOMPARE(dm.ADOCon.scalar(S("select count(*) from outlist")).toInt(), 1);
        w->close();
    }

    // A customer given to other operators is not found from his editor, nor one given to nobody,
    // which is the administrator's alone; one given to him is.
    void customerOutsideTheOperatorsCustomers() {
        // Customer 2 is given to operator 003 alone and customer 1 to nobody; the test then works
        // as operator 002.
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        seedParties(dm);
        test::addCustomer(dm, S("乙公司"), {{"id", S("2")}});
        exec(c, "update customer set oprht = '003' where id = '2'");
        session().OperatorNo = S("002");
        // the preset code names a customer nobody was given: his editor does not take it
        {
            prepareList(dm, DocKind::Sales);
            QWidget main;
            auto *w = new Tfroutlist(dm, &main);
            w->show();
            w->ToolButton5->trigger();
            DomesticEditor *e = openEditor(w);
            QVERIFY(e);
            QCOMPARE(e->Edit2->text(), S("1"));
            e->Edit2Exit();
            QVERIFY(!m_prompts.messages.isEmpty());
            QCOMPARE(m_prompts.messages.last(), S("查无此客户号！"));
            QVERIFY(e->Edit3->text().isEmpty());
            e->close();
            w->close();
            test::closeLater();
        }
        // the administrator's rights window gives it to him
        {
            // The grant runs as administrator for the scope of this block; the customer's key is
            // looked up by its id.
            const test::AsAdministrator admin;
            const QString key = c.scalar(S("select intno from customer where id = '1'")).toString();
            // Gives customer 1 to operator 002, so the next editor accepts the preset code.
            saveCustomerVisibility(c, S("002"), {{key, S("1"), S("甲公司"), true}});
        }
        prepareList(dm, DocKind::Sales);
        QWidget main;
        // The parent starts disabled; the closing of the list is expected to hand it back, as in
        // the other list tests.
        main.setEnabled(false);
        auto *w = new Tfroutlist(dm, &main);
        w->show();
        w->ToolButton5->trigger();
        DomesticEditor *e = openEditor(w);
        QVERIFY(e);
        const QString no = e->docNo();
        // the preset code of his customer
        e->Edit2Exit();
        QCOMPARE(e->Edit3->text(), S("甲公司"));
        // A refused code leaves both the shown name and the stored customerid as they were.
        e->Edit2->setText(S("2"));
        e->Edit2Exit();
        QCOMPARE(m_prompts.messages.last(), S("查无此客户号！"));
        QCOMPARE(e->Edit3->text(), S("甲公司"));
        QCOMPARE(c.scalar(S("select customerid from outlist where intno=:p"), {{"p", no}}).toString(), S("1"));
        // 刷新 with the code still typed takes nothing of that customer either, nor its code: a
        // second 刷新 finds the document's own customer, not the refused one
        exec(c, "update customer set balance = 50 where id = '2'");
        // The cup's barcode adds a goods line, so 刷新 and 过帐 have a line to work on.
        e->Edit12->setText(S("B1"));
        e->lines()->last();
        e->Edit12Enter();
        // Two passes: the second proves the first refusal left no code of customer 2 in the
        // header.
        for (int i = 0; i < 2; ++i) {
            e->Edit2->setText(S("2"));
            m_prompts.messages.clear();
            e->ToolButton3->trigger();
            QCOMPARE(m_prompts.messages.value(0), S("查无此客户号！"));
            QCOMPARE(c.scalar(S("select customername from outlist where intno=:p"), {{"p", no}}).toString(),
                     S("甲公司"));
            QCOMPARE(c.scalar(S("select customerid from outlist where intno=:p"), {{"p", no}}).toString(),
                     S("1"));
        }
        // 过帐 with the code typed is refused as the lookup refuses it: no balance moves
        e->Edit2->setText(S("2"));
        m_prompts.messages.clear();
        e->ToolButton4->trigger();
        QCOMPARE(m_prompts.messages.value(0), S("查无此客户号！"));
        QVERIFY(!c.scalar(S("select pass from outlist where intno=:p"), {{"p", no}}).toBool());
        QCOMPARE(c.scalar(S("select balance from customer where id='2'")).toDouble(), 50.0);
        QCOMPARE(c.scalar(S("select balance from customer where id='1'")).toDouble(), 200.0);
        QCOMPARE(c.scalar(S("select count(*) from cproduct")).toInt(), 0);
        // given to him, it is found
        exec(c, "update customer set oprht = '003、002' where id = '2'");
        e->Edit2->setText(S("2"));
        e->Edit2Exit();
        QCOMPARE(e->Edit3->text(), S("乙公司"));
        QCOMPARE(c.scalar(S("select customerid from outlist where intno=:p"), {{"p", no}}).toString(), S("2"));
        e->close();
        w->close();
        test::closeLater();
    }

    // With no purchases at all, the detail action says kNoDocumentToOpen and opens nothing; the
    // window is never shown.
    void emptyListRefusesToOpen() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        prepareList(dm, DocKind::Purchase);
        QWidget main;
        auto *w = new Tfrinlist(dm, &main);
        w->detail->trigger();
        QCOMPARE(m_prompts.messages, QStringList{kNoDocumentToOpen});
        QVERIFY(!openEditor(w));
        QVERIFY(w->isEnabled());
        w->close();
    }

    void newSalesDocumentFromFilteredList() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        const Seeded o = seedParties(dm);
        // Two older documents, one summary containing 旧, so the search narrows the list to one
        // row.
        addHeader(c, "outlist", "2512C00001", QDate(2025, 12, 5), "1", "甲公司", "", "旧单");
        addHeader(c, "outlist", "2512C00002", QDate(2025, 12, 5), "1", "甲公司", "", "另一单");
        prepareList(dm, DocKind::Sales);
        QWidget main;
        main.setEnabled(false);
        auto *w = new Tfroutlist(dm, &main);
        w->show();
        search(w, S("摘要"), S("旧"));
        QCOMPARE(w->dataset()->recordCount(), 1);
        w->ToolButton5->trigger();
        DomesticEditor *e = openEditor(w);
        QVERIFY(e);
        // The list is disabled for as long as its editor is open.
        QVERIFY(!w->isEnabled());
        const QString no = e->docNo();
        // New sales numbers are four digits, C, five digits, like 2601C00001.
        QVERIFY(QRegularExpression(S("^\\d{4}C\\d{5}$")).match(no).hasMatch());
        QCOMPARE(e->Edit1->text(), no);
        QCOMPARE(e->Edit2->text(), S("1"));
        QCOMPARE(e->Edit6->text(), dateToText(QDate::currentDate()));
        // the search filter is gone behind the editor
        QCOMPARE(w->dataset()->recordCount(), 3);
        // the carry-over line and one empty line
        QCOMPARE(e->lines()->recordCount(), 2);
        // The carry-over line comes first; the blank line starts with a rebate of 100.
        QCOMPARE(e->lines()->value(0, e->lines()->fieldIndex(S("spmc"))).toString(), kCarryOverName);
        QCOMPARE(e->lines()->value(1, e->lines()->fieldIndex(S("rebate"))).toDouble(), 100.0);

        // Leaving the preset "1" fills name, contact, currency and balance, and writes the balance
        // 200 into the carry-over line's rest.
        e->Edit2Exit();
        QCOMPARE(e->Edit3->text(), S("甲公司"));
        QCOMPARE(e->Edit4->text(), S("张三"));
        QCOMPARE(e->ComboBox3->currentText(), S("人民币"));
        QCOMPARE(e->Edit7->text(), S("200.00"));
        QCOMPARE(c.scalar(S("select rest from outdetail where mainintno=:p and spmc=:s"),
                          {{"p", no}, {"s", kCarryOverName}})
                     .toDouble(),
                 200.0);
        // an unknown code changes nothing
        e->Edit2->setText(S("9"));
        e->Edit2Exit();
        QCOMPARE(m_prompts.messages.last(), S("查无此客户号！"));
        QCOMPARE(c.scalar(S("select customername from outlist where intno=:p"), {{"p", no}}).toString(),
                 S("甲公司"));
        // Puts the document's own code back so later steps do not run on the unknown one.
        e->Edit2->setText(S("1"));

        // code entry: unknown, then a code that is also another sample's barcode
        e->lines()->last(); // entering the code entry goes to the last line
        e->Edit12->setText(S("ZZ"));
        e->Edit12Enter();
        QCOMPARE(m_prompts.messages.last(), S("查无此公司编号或产品条码！"));
        e->lines()->last();
        // G1 is the cup's code and the plate's barcode; the code wins, so the line is the cup with
        // one carton of 12.
        e->Edit12->setText(S("G1"));
        e->Edit12Enter();
        QCOMPARE(c.scalar(S("select spmc from outdetail where mainintno=:p and spintno=:k"),
                          {{"p", no}, {"k", o.cup}})
                     .toString(),
                 S("杯子"));
        QCOMPARE(c.scalar(S("select sl from outdetail where mainintno=:p and spintno=:k"),
                          {{"p", no}, {"k", o.cup}})
                     .toDouble(),
                 12.0); // one carton of twelve, recalculated
        QCOMPARE(e->Edit14->text(), S("12"));
        // After code entry the grid's current column is 2.
        QCOMPARE(e->DBGrid1->currentIndex().column(), 2);

        // leaving 箱数 recalculates, leaving 折后价 does not
        {
            const int row = e->lines()->recNo();
            auto quantity = [&] {
                return c
                    .scalar(S("select sl from outdetail where mainintno=:p and spintno=:k"),
                            {{"p", no}, {"k", o.cup}})
                    .toDouble();
            };
            // Cartons set to 3 while column 8 is current; moving on to 9 leaves the quantity at
            // 12. Only leaving column 3 recalculates: 3 cartons × 12 = 36.
            e->DBGrid1->setCurrentIndex(e->lineModel()->index(row, 8));
            QVERIFY(e->lineModel()->setData(e->lineModel()->index(row, 3), 3));
            e->DBGrid1->setCurrentIndex(e->lineModel()->index(row, 9));
            QCOMPARE(quantity(), 12.0);
            e->DBGrid1->setCurrentIndex(e->lineModel()->index(row, 3));
            e->DBGrid1->setCurrentIndex(e->lineModel()->index(row, 4));
            QCOMPARE(quantity(), 36.0);
            QCOMPARE(e->DBGrid1->currentIndex().column(), 4);
            QCOMPARE(e->Edit14->text(), S("36"));
            e->DBGrid1->setCurrentIndex(e->lineModel()->index(row, 2));
        }
        // Enter on 品名 adds a line; Insert and Down on the last line add none
        QTest::keyClick(e->DBGrid1, Qt::Key_Return);
        QCOMPARE(e->lines()->recordCount(), 3);
        e->DBGrid1->setFocus();
        e->DBGrid1->setCurrentIndex(e->lineModel()->index(2, 3));
        QTest::keyClick(e->DBGrid1, Qt::Key_Down);
        QTest::keyClick(e->DBGrid1, Qt::Key_Insert);
        QCOMPARE(e->lines()->recordCount(), 3);

        // discount 95 typed: on every line but the carry-over line
        auto discounted = [&] {
            return c.scalar(S("select count(*) from outdetail where mainintno=:p and rebate=95"), {{"p", no}})
                .toInt();
        };
        e->ComboBox1->setFocus();
        e->ComboBox1->lineEdit()->selectAll();
        // Typing 95 applies to two of the three lines: the cup and the blank line, never the
        // carry-over line.
        QTest::keyClicks(e->ComboBox1->lineEdit(), S("95"));
        QCOMPARE(discounted(), 2);
        // emptied and left, the box shows "0", which is no one's choice: the lines keep 95
        QTest::keyClick(e->ComboBox1->lineEdit(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(e->ComboBox1->lineEdit(), Qt::Key_Backspace);
        QCOMPARE(e->ComboBox1->currentText(), QString());
        // The two messages are the earlier unknown customer 9 and unknown code ZZ; emptying the
        // box adds none.
        QCOMPARE(m_prompts.messages.size(), 2); // an emptied box raises nothing
        // rateLeft is called directly; the box then shows "0" while the lines keep 95.
        e->rateLeft(e->ComboBox1);
        QCOMPARE(e->ComboBox1->currentText(), S("0"));
        QCOMPARE(discounted(), 2);

        // 删除 refuses the carry-over line and deletes another without asking
        e->lines()->first();
        // The carry-over line is refused with kCarryOverLocked; the last line then goes without a
        // question, leaving 2.
        e->deleteLineClick();
        QCOMPARE(m_prompts.messages.last(), kCarryOverLocked);
        e->lines()->last();
        e->deleteLineClick();
        QCOMPARE(e->lines()->recordCount(), 2);
        QVERIFY(m_prompts.questions.isEmpty());

        // an empty line added and never filled goes when the editor closes; the list shows the document
        e->addLineClick();
        QCOMPARE(e->lines()->recordCount(), 3);
        QPointer<DomesticEditor> alive(e);
        // 退回 drops the added blank line, so two lines stay stored and the list re-enables on the
        // new document.
        e->ToolButton11->trigger();
        QTRY_VERIFY(!alive);
        QVERIFY(w->isEnabled());
        QVERIFY(w->dataset()->locate(S("intno"), no));
        QCOMPARE(c.scalar(S("select count(*) from outdetail where mainintno=:p"), {{"p", no}}).toInt(), 2);
        QCOMPARE(w->dataset()->value(S("customerid")).toString(), S("1"));
        // Closing the list hands `main` its enabled state back.
        w->close();
        QVERIFY(main.isEnabled());
    }

    void newPurchaseDocument() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        seedParties(dm);
        QWidget main;
        DomesticListWindow *w = nullptr;
        DomesticEditor *e = newFromList(dm, &main, DocKind::Purchase, w);
        QVERIFY(e);
        // Purchase numbers carry J where sales numbers carry C; no supplier is preset, but account
        // 101 is stored at once.
        QVERIFY(QRegularExpression(S("^\\d{4}J\\d{5}$")).match(e->docNo()).hasMatch());
        QVERIFY(e->Edit2->text().isEmpty());
        QCOMPARE(
            dm.ADOCon.scalar(S("select bankid from inlist where intno=:p"), {{"p", e->docNo()}}).toString(),
            S("101"));
        // The purchase editor has no contact box and no party button.
        QVERIFY(e->Edit4->isHidden());
        QVERIFY(!e->partyButton);
        // a charge line of the pop-up
        e->lines()->last();
        // A charge line writes "+" and 运费 into the current line's item number and name; on the
        // carry-over line it is refused.
        e->chargeLine(S("+"), S("运费"));
        QCOMPARE(e->lines()->value(S("sphh")).toString(), S("+"));
        QCOMPARE(e->lines()->value(S("spmc")).toString(), S("运费"));
        e->lines()->first();
        e->chargeLine(S("+"), S("运费"));
        QCOMPARE(m_prompts.messages.last(), kCarryOverLocked);
        // entry by code with only the carry-over line
        e->Edit12->setText(S("G1"));
        e->lines()->first();
        e->Edit12Enter();
        QCOMPARE(m_prompts.messages.last(), S("明细表中的没有记录,请先按新增！"));
        e->quitClick();
        w->close();
    }

    void purchaseGridEnterMoves() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        seedParties(dm);
        QWidget main;
        DomesticListWindow *w = nullptr;
        DomesticEditor *e = newFromList(dm, &main, DocKind::Purchase, w);
        const int row = e->lines()->recordCount() - 1;
        // Enter moves from column to column: 4→5, 7→8, 8→10 skipping 9, 10→11, and stays on 11.
        for (const auto &[from, to] :
             {std::pair{4, 5}, std::pair{7, 8}, std::pair{8, 10}, std::pair{10, 11}, std::pair{11, 11}}) {
            e->DBGrid1->setCurrentIndex(e->lineModel()->index(row, from));
            QTest::keyClick(e->DBGrid1, Qt::Key_Return);
            QCOMPARE(e->DBGrid1->currentIndex().column(), to);
        }
        e->DBGrid1->setCurrentIndex(e->lineModel()->index(row, 3));
        // Enter on column 3 adds a line, so the count becomes row + 2.
        QTest::keyClick(e->DBGrid1, Qt::Key_Return);
        QCOMPARE(e->lines()->recordCount(), row + 2);
        e->quitClick();
        w->close();
    }

    void voidingANewDocumentRemovesIt() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        seedParties(dm);
        QWidget main;
        DomesticListWindow *w = nullptr;
        DomesticEditor *e = newFromList(dm, &main, DocKind::Sales, w);
        const QString no = e->docNo();
        QPointer<DomesticEditor> alive(e);
        // Declining the question keeps both the editor and the stored header.
        m_prompts.answer = false; // Cancel keeps it
        e->ToolButton6->trigger();
        QVERIFY(alive);
        QCOMPARE(c.scalar(S("select count(*) from outlist where intno=:p"), {{"p", no}}).toInt(), 1);
        m_prompts.answer = true;
        // Accepting closes the editor and deletes header and lines; the list no longer holds the
        // number.
        e->ToolButton6->trigger();
        QTRY_VERIFY(!alive);
        QCOMPARE(c.scalar(S("select count(*) from outlist where intno=:p"), {{"p", no}}).toInt(), 0);
        QCOMPARE(c.scalar(S("select count(*) from outdetail where mainintno=:p"), {{"p", no}}).toInt(), 0);
        QVERIFY(!w->dataset()->locate(S("intno"), no));
        QVERIFY(w->isEnabled());
        w->close();
    }

    void postedDocumentOpensReadOnly() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        seedParties(dm);
        // A passed header with only its carry-over line opens in mode "F".
        addHeader(c, "outlist", "2601C00001", QDate(2026, 1, 5), "1", "甲公司", "", "", true);
        exec(
            c,
            "insert into outdetail (intno, mainintno, spmc) values ('0000000001', '2601C00001', '上期结转')");
        prepareList(dm, DocKind::Sales);
        QWidget main;
        auto *w = new Tfroutlist(dm, &main);
        w->show();
        w->detailClick();
        DomesticEditor *e = openEditor(w);
        QVERIFY(e);
        QCOMPARE(e->windowTitle(), S("销售明细单(已过帐)"));
        QCOMPARE(e->EditMode, S("F"));
        QVERIFY(e->ToolButton9->isVisible());
        QVERIFY(!e->ToolButton4->isVisible());
        // Buttons 1, 2, 3 and 6 are hidden on a passed document, as is 过帐, while ToolButton9
        // shows.
        for (QAction *a : {e->ToolButton1, e->ToolButton2, e->ToolButton3, e->ToolButton6})
            QVERIFY(!a->isVisible());
        QVERIFY(e->Edit2->isReadOnly());
        QVERIFY(!e->ComboBox1->isEnabled());
        // pickers and the date do nothing
        e->openEmployeePicker();
        QVERIFY(!e->findChild<TFremployee *>());
        e->addLineClick();
        QCOMPARE(e->lines()->recordCount(), 1);
        e->quitClick();
        w->close();
    }

    void operatorWithoutModifyRightSeesNewDocumentReadOnly() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        seedParties(dm);
        // Operator 007 has h, z and w false on billdetail, so even a new document opens read-only.
        exec(dm.ADOCon,
             "insert into oprhto (opno, tablename, h, z, w) values ('007', 'billdetail', :f, :f, :f)",
             {{"f", false}});
        session().OperatorNo = S("007");
        QWidget main;
        DomesticListWindow *w = nullptr;
        DomesticEditor *e = newFromList(dm, &main, DocKind::Sales, w);
        QVERIFY(e);
        QCOMPARE(e->EditMode, S("F"));
        QVERIFY(!e->ToolButton4->isEnabled());
        QVERIFY(!e->ToolButton7->isEnabled());
        QVERIFY(e->Edit5->isHidden());
        // The price column dj_n is hidden while amount stays shown.
        QVERIFY(e->DBGrid1->isColumnHidden(e->lineModel()->columnOf(S("dj_n"))));
        QVERIFY(!e->DBGrid1->isColumnHidden(e->lineModel()->columnOf(S("amount"))));
        // the document exists already
        QCOMPARE(
            dm.ADOCon.scalar(S("select count(*) from outlist where intno=:p"), {{"p", e->docNo()}}).toInt(),
            1);
        e->quitClick();
        w->close();
    }

    void postingClosesTheEditor() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        seedParties(dm);
        QWidget main;
        DomesticListWindow *w = nullptr;
        DomesticEditor *e = newFromList(dm, &main, DocKind::Sales, w);
        // The preset customer is taken and the cup added by barcode, so posting has a named line.
        e->Edit2Exit();
        e->Edit12->setText(S("B1"));
        e->lines()->last();
        e->Edit12Enter();
        const QString no = e->docNo();
        QPointer<DomesticEditor> alive(e);
        e->ToolButton4->trigger();
        QTRY_VERIFY(!alive);
        // Posting asks 确实要过帐吗? first; the recorder answers it and the editor closes.
        QVERIFY(m_prompts.questions.contains(S("确实要过帐吗?")));
        QVERIFY(c.scalar(S("select pass from outlist where intno=:p"), {{"p", no}}).toBool());
        QVERIFY(w->dataset()->locate(S("intno"), no));
        // The posted document's row in the list turns blue.
        QCOMPARE(
            w->model()->data(w->model()->index(w->dataset()->recNo(), 0), Qt::ForegroundRole).value<QColor>(),
            QColor(Qt::blue));
        w->close();
    }

    void copyingAPostedDocumentShowsTheCopy() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        const Seeded o = seedParties(dm);
        addHeader(c, "outlist", "2601C00001", QDate(2026, 1, 5), "1", "甲公司", "赵六", "", true);
        // The source carries account 101, 自定单号 ZD-1, a carry-over rest of 50 and a cup line of 4
        // at 5.
        exec(c, "update outlist set bankid = '101', djh = 'ZD-1' where intno = '2601C00001'");
        exec(c, "insert into outdetail (intno, mainintno, spmc, rest) values ('0000000001', '2601C00001', "
                "'上期结转', 50)");
        exec(c,
             "insert into outdetail (intno, mainintno, spintno, spmc, sl, dj_n, rebate) values "
             "('0000000002', '2601C00001', :k, '杯子', 4, 5, 100)",
             {{"k", o.cup}});
        prepareList(dm, DocKind::Sales);
        QWidget main;
        auto *w = new Tfroutlist(dm, &main);
        w->show();
        w->detailClick();
        DomesticEditor *e = openEditor(w);
        QVERIFY(e);
        QCOMPARE(e->EditMode, S("F"));
        QVERIFY(e->ToolButton8->isVisible() && e->ToolButton8->isEnabled());
        // 转抄 gives the editor a new number and turns it into an editable new sales document.
        e->ToolButton8->trigger();

        const QString no = e->docNo();
        QVERIFY(no != S("2601C00001"));
        // Character 4 of the number is the kind's letter, C for sales.
        QCOMPARE(no.mid(4, 1), S("C"));
        QCOMPARE(e->Edit1->text(), no);
        QCOMPARE(e->windowTitle(), S("销售明细单"));
        QCOMPARE(e->EditMode, S("T"));
        QVERIFY(e->ToolButton4->isVisible());
        QVERIFY(!e->ToolButton9->isVisible());
        QVERIFY(!e->Edit2->isReadOnly());
        // what the opening locked for the posted source stays locked until reopened
        QVERIFY(!e->ComboBox1->isEnabled());
        QCOMPARE(e->Edit6->text(), dateToText(QDate::currentDate()));
        QVERIFY(e->Edit17->text().isEmpty());
        // reopened on the copy: recalculated from the customer's balance now
        QCOMPARE(e->lines()->recordCount(), 2);
        // Recalculated on the copy: balance 200 from the customer, not the source's 50, and total
        // 4 × 5 = 20.00.
        QCOMPARE(e->Edit7->text(), S("200.00"));
        QCOMPARE(e->Edit5->text(), S("20.00"));
        e->grab().save(QDir::temp().filePath(S("domestic_editor_copy.png")));
        QVERIFY(w->dataset()->locate(S("intno"), no));
        // The source stays passed with its ZD-1.
        QVERIFY(c.scalar(S("select pass from outlist where intno='2601C00001'")).toBool());
        QCOMPARE(c.scalar(S("select djh from outlist where intno='2601C00001'")).toString(), S("ZD-1"));
        e->quitClick();
        w->close();
    }

    void orderToSalesClosesEditorAndList() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        seedParties(dm);
        prepareList(dm, DocKind::DomesticOrder);
        QWidget main;
        main.setEnabled(false); // as the menu leaves it
        QPointer<DomesticListWindow> w = new Tfrdhlist(dm, &main);
        w->show();
        // a new order: the closing must not refresh the header dataset the conversion closed
        w->ToolButton5Click();
        // QPointer for both, because the conversion closes the editor and the list.
        QPointer<DomesticEditor> e = openEditor(w);
        QVERIFY(e && e->ToolButton10);
        e->Edit2Exit();
        e->Edit12->setText(S("B1"));
        e->lines()->last();
        e->Edit12Enter();
        const QString order = e->docNo();
        const int sales = c.scalar(S("select count(*) from outlist")).toInt();
        // Numbers before the conversion, so addedNumber can find the one sales header it adds.
        const QStringList salesBefore = test::storedNumbers(c, S("outlist"));
        e->ToolButton10->trigger();
        QTRY_VERIFY(!e);
        QTRY_VERIFY(!w);
        QVERIFY(main.isEnabled());
        QVERIFY(m_prompts.messages.contains(S("该订货单已转抄到销售单,请到销售单查询打开新单.")));
        QCOMPARE(c.scalar(S("select count(*) from outlist")).toInt(), sales + 1);
        const QString no = test::addedNumber(c, S("outlist"), salesBefore);
        // The converted sale carries "0" at character 4, not C.
        QCOMPARE(no.mid(4, 1), S("0"));
        QCOMPARE(c.scalar(S("select customerid from outlist where intno=:p"), {{"p", no}}).toString(),
                 S("1"));
        QCOMPARE(c.scalar(S("select count(*) from outdetail where mainintno=:p and spmc='杯子'"), {{"p", no}})
                     .toInt(),
                 1);
        // The order header itself stays stored.
        QCOMPARE(c.scalar(S("select count(*) from dhlist where intno=:p"), {{"p", order}}).toInt(), 1);
    }

    void pickersWriteIntoTheHeader() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        const Seeded o = seedParties(dm);
        // The employee name is stored with trailing spaces; the editor shows it trimmed as 赵六.
        exec(dm.ADOCon, "insert into employee (intno, id, name) values ('0001', '01', '赵六  ')");
        for (DocKind kind : {DocKind::Sales, DocKind::Purchase}) {
            prepareList(dm, kind);
            QWidget main;
            auto *w = createDomesticList(dm, kind, &main);
            w->show();
            w->ToolButton5Click();
            DomesticEditor *e = openEditor(w);
            QVERIFY(e);
            // Pickers opened from a sales editor report caller code 1, from a purchase editor 2.
            const int code = kind == DocKind::Sales ? 1 : 2;

            e->openEmployeePicker();
            auto *emp = e->findChild<TFremployee *>();
            QVERIFY(emp);
            QCOMPARE(emp->callerCode(), code);
            // The first employee row is made current before the pick.
            dm.AQemployee->first();
            emp->pickClick();
            QCOMPARE(e->Edit16->text(), S("赵六"));

            e->openBankPicker();
            auto *bank = e->findChild<TFrbank *>();
            QVERIFY(bank);
            bank->dataset()->first();
            bank->pickClick();
            QCOMPARE(e->Edit10->text(), S("101"));

            e->Edit2->clear();
            e->openPartyPicker();
            // Sales opens the customer window, purchase the provider window.
            MasterListWindow *party = kind == DocKind::Sales
                                          ? static_cast<MasterListWindow *>(e->findChild<TFrcustomer *>())
                                          : e->findChild<TFrprovider *>();
            QVERIFY(party);
            QCOMPARE(party->callerCode(), code);
            // whatever group the window shows at first: the one party of the table
            party->dataset()->close();
            party->dataset()->setSql(kind == DocKind::Sales ? S("SELECT * from customer")
                                                            : S("SELECT * from provider"));
            party->dataset()->open();
            party->pickClick();
            // The pick writes the party's code into Edit2: "1" for the customer, the maker's code
            // for the supplier.
            QCOMPARE(e->Edit2->text(), kind == DocKind::Sales ? S("1") : o.maker.code);
            e->quitClick();
            w->close();
        }
    }

    void menuKeysOpenTheLists() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        // The commands are registered first so the menu keys M41 to M45 resolve.
        registerDomesticCommands();
        const struct {
            const char *key, *caption;
            DocKind kind;
        } keys[] = {{"M41", "进货单据", DocKind::Purchase},
                    {"M42", "进货退货单据", DocKind::PurchaseReturn},
                    {"M43", "客户订货单据", DocKind::DomesticOrder},
                    {"M44", "销售单据", DocKind::Sales},
                    {"M45", "销售退货单据", DocKind::SalesReturn}};
        QWidget main;
        for (const auto &k : keys) {
            prepareList(dm, k.kind);
            test::menuKeyOpensList<DomesticListWindow>(dm, main, S(k.key), S(k.caption));
            // The helper's checks return from itself only, so a failure is looked up here to stop
            // the loop.
            if (QTest::currentTestFailed())
                return;
        }
    }

    // Saves PNGs of a sales list with a passed and a cancelled row, a sales editor with the cup
    // and a purchase return editor; nothing is asserted.
    void screenshots() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        seedParties(dm);
        addHeader(c, "outlist", "2601C00001", QDate(2026, 1, 5), "1", "甲公司", "王五", "销售商品:杯子",
                  true);
        addHeader(c, "outlist", "2601C00002", QDate(2026, 1, 6), "1", "甲公司", "李四", "销售商品:盘子", true,
                  true);
        prepareList(dm, DocKind::Sales);
        QWidget main;
        auto *w = new Tfroutlist(dm, &main);
        w->resize(900, 500);
        w->show();
        w->grab().save(QDir::temp().filePath(S("domestic_list.png")));
        w->ToolButton5Click();
        DomesticEditor *e = openEditor(w);
        e->Edit2Exit();
        e->lines()->last();
        e->Edit12->setText(S("G1"));
        e->Edit12Enter();
        e->grab().save(QDir::temp().filePath(S("domestic_editor.png")));
        e->quitClick();
        w->close();

        prepareList(dm, DocKind::PurchaseReturn);
        auto *w2 = new Tfrinbacklist(dm, &main);
        w2->show();
        w2->ToolButton5Click();
        DomesticEditor *e2 = openEditor(w2);
        e2->grab().save(QDir::temp().filePath(S("domestic_editor_inback.png")));
        e2->quitClick();
        w2->close();
    }

    // The close box of a list whose editor is open leaves both as they are.
    void aListStaysOpenUnderItsEditor() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        seedParties(dm);
        QWidget main;
        DomesticListWindow *w = nullptr;
        DomesticEditor *e = clickNew(dm, &main, DocKind::Sales, w);
        QPointer<DomesticEditor> alive(e);
        const QString no = e->docNo();
        // The close request goes through the window handle, as the window manager's close box
        // sends it; the list refuses it while its editor is open.
        w->windowHandle()->close(); // the window manager's close box
        QApplication::processEvents();
        QVERIFY(w->isVisible());
        QVERIFY(alive && alive->isVisible());
        QCOMPARE(alive->docNo(), no);
        e->ToolButton11->trigger(); // 退回
        QTRY_VERIFY(!alive);
        // With the editor gone the same request closes the list.
        w->windowHandle()->close();
        QApplication::processEvents();
        QVERIFY(!w->isVisible());
    }

    // A refusal of the purchase posting says why, and nothing after it.
    void aRefusedPurchasePostingSaysOnlyWhy() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        const Seeded o = seedParties(dm);
        QWidget main;
        for (DocKind kind : {DocKind::Purchase, DocKind::PurchaseReturn}) {
            DomesticListWindow *w = nullptr;
            DomesticEditor *e = clickNew(dm, &main, kind, w);
            typeAndLeave(e->Edit2, o.maker.code);
            e->Edit10->setText(S("101"));
            // the blank line given a quantity: figures without a name are refused (a line nobody
            // filled would go at posting)
            dm.ADOCon.exec(S("update %1 set sl = 1 where mainintno = :p and intno <> (select min(intno) from %1 "
                             "where mainintno = :p)")
                               .arg(docKind(kind).lineTable),
                           {{"p", e->docNo()}});
            m_prompts.messages.clear();
            e->ToolButton4->trigger(); // 过帐 with the nameless line
            // Exactly one message and the editor stays open.
            QCOMPARE(m_prompts.messages, QStringList{S("明细表某些行没有商品名,不能过帐！")});
            QVERIFY(e->isVisible());
            e->ToolButton11->trigger();
            w->close();
            QApplication::processEvents();
        }
    }

    // 退回 of a new document whose header was typed into keeps it as stored; only one nobody typed
    // into goes (the preset customer's lookup is no typing).
    void quitKeepsANewDocumentWhoseHeaderWasTyped() {
        enum Box { Nothing, Employee, Note, Party, PresetPartyLeft };
        const struct {
            DocKind kind;
            Box box;
        } cases[] = {
            {DocKind::Sales, Employee},          {DocKind::Sales, Note},
            {DocKind::Purchase, Party},          {DocKind::SalesReturn, Employee},
            {DocKind::PurchaseReturn, Employee}, {DocKind::Sales, Nothing},
            {DocKind::Sales, PresetPartyLeft},   {DocKind::Purchase, Nothing},
        };
        // A fresh home per case, so no document of an earlier case is counted.
        for (const auto &k : cases) {
            test::TestHome home;
            Tfrdm &dm = home.dm();
            Connection &c = dm.ADOCon;
            const Seeded o = seedParties(dm);
            QWidget main;
            DomesticListWindow *w = nullptr;
            DomesticEditor *e = clickNew(dm, &main, k.kind, w);
            QVERIFY(e);
            const QString no = e->docNo();
            switch (k.box) {
            case Employee:
                typeAndLeave(e->Edit16, S("Wang"));
                break;
            case Note:
                e->Memo1->setFocus(Qt::MouseFocusReason);
                QTest::keyClicks(e->Memo1, S("by Friday"));
                break;
            case Party:
                typeAndLeave(e->Edit2, o.maker.code);
                break;
            case PresetPartyLeft:
                // Nothing is typed over the preset "1"; Tab only runs its lookup, which does not
                // count as typing, so 退回 removes the document.
                typeAndLeave(e->Edit2, QString());
                break;
            case Nothing:
                break;
            }
            QPointer<DomesticEditor> alive(e);
            e->ToolButton11->trigger(); // 退回
            QTRY_VERIFY(!alive);
            const QString header = docKind(k.kind).headerTable;
            const int kept =
                c.scalar(S("select count(*) from %1 where intno=:p").arg(header), {{"p", no}}).toInt();
            // Only Nothing and PresetPartyLeft leave no header behind.
            QCOMPARE(kept, k.box == Nothing || k.box == PresetPartyLeft ? 0 : 1);
            if (k.box == Employee)
                QCOMPARE(c.scalar(S("select employeename from %1 where intno=:p").arg(header), {{"p", no}})
                             .toString(),
                         S("Wang"));
            if (k.box == Party)
                QCOMPARE(c.scalar(S("select customerid from %1 where intno=:p").arg(header), {{"p", no}})
                             .toString(),
                         o.maker.code);
            w->close();
            QApplication::processEvents();
        }
    }

    // The freight station and its telephone take at most what their columns hold: a longer text
    // typed is cut at the column's width, and 退回 stores the document without a word.
    void freightBoxesTakeWhatTheirColumnsHold() {
        for (DocKind kind : {DocKind::Sales, DocKind::SalesReturn}) {
            test::TestHome home;
            Tfrdm &dm = home.dm();
            Connection &c = dm.ADOCon;
            seedParties(dm);
            QWidget main;
            DomesticListWindow *w = nullptr;
            DomesticEditor *e = clickNew(dm, &main, kind, w);
            QVERIFY(e && e->Edit18);
            const QString no = e->docNo();
            const QString header = docKind(kind).headerTable;
            // "North" plus 60 letters is 65 characters, stored as its first 40; the 17-character
            // phone is stored as its first 15, "0574-12345678-9".
            const QString station = S("North") + QString(60, QLatin1Char('s'));
            const QString phone = S("0574-12345678-901");
            typeAndLeave(e->Edit18, station);
            typeAndLeave(e->Edit19, phone);
            QPointer<DomesticEditor> alive(e);
            m_prompts.messages.clear();
            // 退回 is clicked on its toolbar widget, the operator's path rather than triggering the
            // action.
            QTest::mouseClick(e->ToolBar1->widgetForAction(e->ToolButton11), Qt::LeftButton); // 退回
            QTRY_VERIFY(!alive);
            QVERIFY2(m_prompts.messages.isEmpty(), qPrintable(m_prompts.messages.join('|')));
            QCOMPARE(
                c.scalar(S("select freightname from %1 where intno=:p").arg(header), {{"p", no}}).toString(),
                station.left(40));
            QCOMPARE(
                c.scalar(S("select freighttel from %1 where intno=:p").arg(header), {{"p", no}}).toString(),
                phone.left(15));
            w->close();
            QApplication::processEvents();
        }
    }

    // What was typed into a new document's header (the person in charge, the note and, on the
    // customer side, the freight station and its telephone) is stored by 退回, by 刷新 and by 过帐,
    // in every kind; a box nobody typed into writes nothing over its NULL (自定单号 at 退回). The
    // document reopened from the list and left with 退回 writes nothing at all.
    void typedHeaderIsKeptBy_data() {
        QTest::addColumn<DocKind>("kind");
        QTest::addColumn<QString>("how");
        // One row per goods kind and way of leaving: 退回, 刷新 and 过帐.
        for (DocKind kind : goodsDocKinds())
            for (const char *how : {"退回", "刷新", "过帐"})
                QTest::addRow("%s, %s", qPrintable(docKind(kind).headerTable), how) << kind << S(how);
    }
    void typedHeaderIsKeptBy() {
        QFETCH(DocKind, kind);
        QFETCH(QString, how);
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        const Seeded o = seedParties(dm);
        QWidget main;
        DomesticListWindow *w = nullptr;
        DomesticEditor *e = clickNew(dm, &main, kind, w);
        QVERIFY(e);
        const QString no = e->docNo();
        const QString header = docKind(kind).headerTable;
        // Maps each column to the text typed into it; only these are checked after the leaving.
        QMap<QString, QString> typed; // column: text
        if (!isCustomerSide(kind)) // no supplier is preset
            typeAndLeave(e->Edit2, o.maker.code);
        // Edit10 is empty only where no account is preset, so only then is bankid typed and
        // expected.
        if (e->Edit10->text().isEmpty()) { // nor the purchase return's account
            typeAndLeave(e->Edit10, S("101"));
            typed.insert(S("bankid"), S("101"));
        }
        typeAndLeave(e->Edit16, S("Wang"));
        typed.insert(S("employeename"), S("Wang"));
        if (e->Edit18) {
            typeAndLeave(e->Edit18, S("North"));
            typeAndLeave(e->Edit19, S("0574-1234"));
            typed.insert(S("freightname"), S("North"));
            typed.insert(S("freighttel"), S("0574-1234"));
        }
        e->Memo1->setFocus(Qt::MouseFocusReason);
        // Ctrl+A selects the memo's text so the typed note replaces it.
        QTest::keyClick(e->Memo1, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(e->Memo1, S("by Friday"));
        typed.insert(S("remark"), S("by Friday"));
        QPointer<DomesticEditor> alive(e);
        auto click = [&](QAction *a) { QTest::mouseClick(e->ToolBar1->widgetForAction(a), Qt::LeftButton); };
        if (how == S("刷新"))
            click(e->ToolButton3);
        else if (how == S("过帐"))
            click(e->ToolButton4);
        // A successful 过帐 has already closed the editor; after 刷新 it is still open and 退回 closes
        // it.
        if (alive)
            click(e->ToolButton11); // 退回
        QTRY_VERIFY(!alive);
        QCOMPARE(test::g_errors, QStringList());
        QCOMPARE(c.scalar(S("select pass from %1 where intno=:p").arg(header), {{"p", no}}).toBool(), how == S("过帐"));
        for (auto it = typed.cbegin(); it != typed.cend(); ++it)
            QCOMPARE(c.scalar(S("select %1 from %2 where intno=:p").arg(it.key(), header), {{"p", no}}).toString(),
                     it.value());
        // Only on 退回 is 自定单号 checked to stay NULL.
        if (how == S("退回"))
            QVERIFY(c.scalar(S("select djh from %1 where intno=:p").arg(header), {{"p", no}}).isNull());

        // reopened and left: nothing written
        const auto before = test::tableContents(c, {}, {});
        w->dataset()->refresh();
        e = test::openFromList<DomesticEditor>(w, w->dataset(), no);
        QVERIFY(e);
        alive = e;
        // The reopened editor shows what was stored.
        QCOMPARE(e->Memo1->toPlainText(), S("by Friday"));
        QCOMPARE(e->Edit16->text(), S("Wang"));
        click(e->ToolButton11);
        QTRY_VERIFY(!alive);
        const QStringList changes = test::describeChanges(before, test::tableContents(c, {}, {}));
        QVERIFY2(changes.isEmpty(), qPrintable(changes.join(QLatin1Char('\n'))));
        QCOMPARE(test::g_errors, QStringList());
        w->close();
        QApplication::processEvents();
    }

    // A stored document with a line and a 自定单号 nobody typed (NULL), reopened: its line's 箱数
    // cell opened (F2) and left by Tab, then by Enter, then 退回. No row changes: the header keeps
    // its NULL and its version.
    void passingThroughCartonsWritesNothing_data() {
        QTest::addColumn<DocKind>("kind");
        for (DocKind kind : goodsDocKinds())
            QTest::newRow(qPrintable(docKind(kind).headerTable)) << kind;
    }
    void passingThroughCartonsWritesNothing() {
        QFETCH(DocKind, kind);
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        const Seeded o = seedParties(dm);
        QWidget main;
        DomesticListWindow *w = nullptr;
        DomesticEditor *e = clickNew(dm, &main, kind, w);
        QVERIFY(e);
        const QString no = e->docNo();
        const DocKindInfo &k = docKind(kind);
        if (!isCustomerSide(kind))
            typeAndLeave(e->Edit2, o.maker.code);
        if (e->Edit10->text().isEmpty())
            typeAndLeave(e->Edit10, S("101"));
        // Enter after G1 adds the cup's line.
        typeAndLeave(e->Edit12, S("G1"), Qt::Key_Return); // the cup's line
        QPointer<DomesticEditor> alive(e);
        auto click = [&](QAction *a) { QTest::mouseClick(e->ToolBar1->widgetForAction(a), Qt::LeftButton); };
        click(e->ToolButton3); // 刷新
        click(e->ToolButton11); // 退回
        QTRY_VERIFY(!alive);
        // 自定单号 is forced to NULL after 退回, so the check starts from a NULL nobody typed.
        c.exec(S("update %1 set djh = null where intno = :p").arg(k.headerTable), {{"p", no}});
        const QString cup = c.scalar(S("select intno from %1 where mainintno = :p and spmc = :n").arg(k.lineTable),
                                     {{"p", no}, {"n", S("杯子")}})
                                .toString();
        QVERIFY(!cup.isEmpty());

        const auto before = test::tableContents(c, {}, {});
        w->dataset()->refresh();
        e = test::openFromList<DomesticEditor>(w, w->dataset(), no);
        QVERIFY(e);
        alive = e;
        // The cup's row is found by its key, since its position in the reopened grid is not fixed.
        int row = -1;
        for (int r = 0; r < e->lines()->recordCount(); ++r)
            if (e->lines()->value(r, e->lines()->fieldIndex(S("intno"))).toString() == cup)
                row = r;
        QVERIFY(row >= 0);
        const int col = e->lineModel()->columnOf(S("ss"));
        // (Enter in a purchase's 箱数 adds a line: no pass)
        const QList<int> keys = kind == DocKind::Purchase ? QList<int>{Qt::Key_Tab}
                                                          : QList<int>{Qt::Key_Tab, Qt::Key_Return};
        for (int key : keys) {
            test::clickCell(e, e->DBGrid1, row, col);
            // F2 opens the cell's editor on the stored value and the next key leaves it unchanged.
            pressKey(Qt::Key_F2); // the cell's editor, holding what is stored
            pressKey(key);
            QVERIFY(alive);
        }
        click(e->ToolButton11); // 退回
        QTRY_VERIFY(!alive);
        QCOMPARE(test::g_errors, QStringList());
        const QStringList changes = test::describeChanges(before, test::tableContents(c, {}, {}));
        QVERIFY2(changes.isEmpty(), qPrintable(changes.join(QLatin1Char('\n'))));
        QVERIFY(c.scalar(S("select djh from %1 where intno=:p").arg(k.headerTable), {{"p", no}}).isNull());
        w->close();
        QApplication::processEvents();
    }

    // A stored rate the list does not hold (17): Tab into 税率(%), Enter, 退回. The box keeps 17
    // and no line or header is written.
    void enterInTheTaxBoxKeepsTheStoredRate_data() {
        QTest::addColumn<DocKind>("kind");
        QTest::newRow("sale") << DocKind::Sales;
        QTest::newRow("sales return") << DocKind::SalesReturn;
    }
    void enterInTheTaxBoxKeepsTheStoredRate() {
        QFETCH(DocKind, kind);
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        seedParties(dm);
        QWidget main;
        DomesticListWindow *w = nullptr;
        DomesticEditor *e = clickNew(dm, &main, kind, w);
        QVERIFY(e);
        const QString no = e->docNo();
        const DocKindInfo &k = docKind(kind);
        e->Memo1->setFocus(Qt::MouseFocusReason);
        QTest::keyClicks(e->Memo1, S("kept")); // a typed header keeps the document
        QPointer<DomesticEditor> alive(e);
        QTest::mouseClick(e->ToolBar1->widgetForAction(e->ToolButton11), Qt::LeftButton);
        QTRY_VERIFY(!alive);
        // Header and lines both get 17, a rate the box's list does not hold.
        c.exec(S("update %1 set taxrate = 17 where intno = :p").arg(k.headerTable), {{"p", no}});
        c.exec(S("update %1 set taxrate = 17 where mainintno = :p").arg(k.lineTable), {{"p", no}});

        const auto before = test::tableContents(c, {}, {});
        w->dataset()->refresh();
        e = test::openFromList<DomesticEditor>(w, w->dataset(), no);
        QVERIFY(e);
        alive = e;
        QVERIFY(e->ComboBox2);
        // The box shows the stored 17 as "17.0".
        QCOMPARE(e->ComboBox2->currentText(), S("17.0"));
        // passed by Tab once, then arrived at by Tab again and left by Enter
        for (Qt::Key key : {Qt::Key_Tab, Qt::Key_Return}) {
            e->ComboBox2->setFocus(Qt::TabFocusReason);
            e->ComboBox2->lineEdit()->selectAll(); // as a Tab into the box leaves it
            QTest::keyClick(e->ComboBox2, key);
        }
        QCOMPARE(e->ComboBox2->currentText(), S("17.0"));
        QTest::mouseClick(e->ToolBar1->widgetForAction(e->ToolButton11), Qt::LeftButton);
        QTRY_VERIFY(!alive);
        const QStringList changes = test::describeChanges(before, test::tableContents(c, {}, {}));
        QVERIFY2(changes.isEmpty(), qPrintable(changes.join(QLatin1Char('\n'))));
        QCOMPARE(test::g_errors, QStringList());
        w->close();
        QApplication::processEvents();
    }

    // 转抄 of a new purchase nobody typed into names no supplier: refused with the lookup's word
    // before anything is written, and 退回 then leaves no purchase behind
    void copyOfAnUntypedNewPurchaseWritesNothing() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        seedParties(dm);
        QWidget main;
        DomesticListWindow *w = nullptr;
        DomesticEditor *e = clickNew(dm, &main, DocKind::Purchase, w);
        QVERIFY(e);
        const QString no = e->docNo();
        m_prompts.messages.clear();
        // 转抄 with no supplier typed is refused with the supplier lookup's message; the number and
        // the single stored purchase stay.
        QTest::mouseClick(e->ToolBar1->widgetForAction(e->ToolButton8), Qt::LeftButton); // 转抄
        QCOMPARE(m_prompts.messages, QStringList{S("查无此供应商号！")});
        QCOMPARE(e->docNo(), no);
        QCOMPARE(c.scalar(S("select count(*) from inlist")).toInt(), 1);
        QPointer<DomesticEditor> alive(e);
        QTest::mouseClick(e->ToolBar1->widgetForAction(e->ToolButton11), Qt::LeftButton); // 退回
        QTRY_VERIFY(!alive);
        // 退回 then removes header and lines, as for any untyped new document.
        QCOMPARE(c.scalar(S("select count(*) from inlist")).toInt(), 0);
        QCOMPARE(c.scalar(S("select count(*) from indetail")).toInt(), 0);
        w->close();
        QApplication::processEvents();
    }

    // A line the operator typed only a note or an article number into is no blank line: 过帐 keeps
    // it and refuses it as nameless, naming the line; a line nobody typed into still goes.
    void aTypedLineWithoutNameIsRefusedNotDropped() {
        // Each case types one field into the blank line; null field and value leave the line
        // untouched.
        const struct {
            DocKind kind;
            const char *field, *value;
        } cases[] = {
            {DocKind::Sales, "remark", "样品另寄"},          {DocKind::Sales, "sphh", "H9"},
            {DocKind::Purchase, "remark", "样品另寄"},       {DocKind::Purchase, "sphh", "H9"},
            {DocKind::SalesReturn, "remark", "样品另寄"},    {DocKind::PurchaseReturn, "remark", "样品另寄"},
            {DocKind::DomesticOrder, "remark", "样品另寄"},  {DocKind::Sales, nullptr, nullptr},
            {DocKind::Purchase, nullptr, nullptr},           {DocKind::DomesticOrder, nullptr, nullptr},
        };
        for (const auto &k : cases) {
            test::TestHome home;
            Tfrdm &dm = home.dm();
            Connection &c = dm.ADOCon;
            const Seeded o = seedParties(dm);
            QWidget main;
            DomesticListWindow *w = nullptr;
            DomesticEditor *e = clickNew(dm, &main, k.kind, w);
            QVERIFY(e);
            // A supplier and account are typed on the supplier side; on the customer side the
            // preset code is taken.
            if (!isCustomerSide(k.kind)) {
                typeAndLeave(e->Edit2, o.maker.code);
                e->Edit10->setText(S("101"));
            } else {
                e->Edit2Exit();
            }
            e->Edit12->setText(S("B1"));
            e->lines()->last();
            e->Edit12Enter();
            const QString no = e->docNo();
            const QString table = docKind(k.kind).lineTable;
            // the line for the next sample, which nobody typed into yet
            if (!e->lines()
                     ->value(e->lines()->recordCount() - 1, e->lines()->fieldIndex(S("spmc")))
                     .toString()
                     .isEmpty())
                e->addLineClick();
            const int row = e->lines()->recordCount() - 1;
            QCOMPARE(row, 2);
            QVERIFY(e->lines()->value(row, e->lines()->fieldIndex(S("spmc"))).toString().isEmpty());
            if (k.field)
                QVERIFY(e->lineModel()->setData(
                    e->lineModel()->index(row, e->lineModel()->columnOf(S(k.field))), S(k.value)));
            m_prompts.messages.clear();
            QPointer<DomesticEditor> alive(e);
            e->ToolButton4->trigger(); // 过帐
            QApplication::processEvents();
            const int lines =
                c.scalar(S("select count(*) from %1 where mainintno=:p").arg(table), {{"p", no}}).toInt();
            const bool posted =
                c.scalar(S("select pass from %1 where intno=:p").arg(docKind(k.kind).headerTable),
                         {{"p", no}})
                    .toBool();
            // Reads the typed field from the nameless line other than the carry-over one; called
            // only when a field was typed.
            auto typedLine = [&] {
                return c.scalar(S("select %1 from %2 where mainintno=:p and (spmc is null or spmc='') and "
                                  "intno<>(select min(intno) from %2 where mainintno=:p)")
                                    .arg(S(k.field), table),
                                {{"p", no}})
                    .toString();
            };
            // An order checks no names: it posts and keeps all three lines.
            if (k.field && k.kind == DocKind::DomesticOrder) {
                // an order checks no names: the line is posted with it, kept
                QVERIFY2(posted, qPrintable(m_prompts.messages.join(' ')));
                QCOMPARE(lines, 3);
                QCOMPARE(typedLine(), S(k.value));
            } else if (k.field) {
                QCOMPARE(m_prompts.messages,
                         QStringList{S("明细表第%1行没有商品名,不能过帐！").arg(row + 1)});
                QVERIFY(!posted);
                QCOMPARE(lines, 3);
                QCOMPARE(typedLine(), S(k.value));
                QVERIFY(alive);
                e->ToolButton11->trigger(); // 退回 keeps the line as typed
                QTRY_VERIFY(!alive);
                QCOMPARE(c.scalar(S("select count(*) from %1 where mainintno=:p").arg(table), {{"p", no}}).toInt(),
                         3);
                QCOMPARE(typedLine(), S(k.value));
            } else {
                QVERIFY2(posted, qPrintable(m_prompts.messages.join(' ')));
                QCOMPARE(lines, 2);
            }
            w->close();
            QApplication::processEvents();
        }
    }

    // Leaving 箱数 with Enter recalculates the line as Tab does.
    void enterLeavingCartonsRecalculates() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        const Seeded o = seedParties(dm);
        QWidget main;
        DomesticListWindow *w = nullptr;
        DomesticEditor *e = clickNew(dm, &main, DocKind::Purchase, w);
        typeAndLeave(e->Edit2, o.maker.code);
        // Purchases cost the cup 3, so one carton is 12 × 3 = 36.
        typeAndLeave(e->Edit12, S("G1"), Qt::Key_Return); // 杯子: 12 a carton at 3
        const int row = e->lineModel()->rowCount() - 1;
        const QString key = e->lines()->value(row, e->lines()->fieldIndex(S("intno"))).toString();
        auto amount = [&] {
            return c.scalar(S("select amount from indetail where intno=:p"), {{"p", key}}).toDouble();
        };
        QCOMPARE(amount(), 36.0);
        // 3 cartons left by Enter: 3 × 12 × 3 = 108, also shown in Edit5.
        typeIntoCell(e, row, e->lineModel()->columnOf(S("ss")), S("3"), Qt::Key_Return);
        QCOMPARE(amount(), 108.0);
        QCOMPARE(e->Edit5->text(), S("108.00"));
        e->ToolButton11->trigger();
        w->close();
        QApplication::processEvents();
    }

    // A new document starts on account "101" where the office has it, else on none: a new office
    // holds its cash account 101; one that deleted it has money go to no account nobody chose.
    void newDocumentsStartOn101OrNone() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        // No seedParties here: only a manufacturer, and account 101 as the home holds it.
        test::addManufacturer(dm, S("丙厂"));
        QCOMPARE(c.scalar(S("select name from bank where id = '101'")).toString(), S("现金"));
        QCOMPARE(c.scalar(S("select hbzl from bank where id = '101'")).toString(), S("RMB"));
        // A second account so the office still has one after 101 is deleted.
        exec(c, "insert into bank (intno, id, name, balance) values ('0000000001', '0000000001', '银行', 0)");
        QWidget main;
        for (const char *usual : {"101", ""}) {
            // The empty `usual` marks the second pass, run after account 101 is deleted.
            if (!*usual)
                exec(c, "delete from bank where id = '101'");
            for (DocKind kind : {DocKind::Purchase, DocKind::Sales}) {
                DomesticListWindow *w = nullptr;
                DomesticEditor *e = clickNew(dm, &main, kind, w);
                QCOMPARE(e->Edit10->text(), S(usual));
                if (kind == DocKind::Purchase)
                    QCOMPARE(c.scalar(S("select coalesce(bankid, '') from inlist where intno=:p"), {{"p", e->docNo()}})
                                 .toString(),
                             S(usual));
                // no customer "1" in this office: the code starts empty
                QCOMPARE(e->Edit2->text(), QString());
                e->ToolButton11->trigger();
                w->close();
                QApplication::processEvents();
            }
        }
        // No pass raises any message.
        QVERIFY(m_prompts.messages.isEmpty());
    }

    // Picking the party with the picker fills name and contact at once, without leaving the box.
    void pickingThePartyFillsItsRowAtOnce() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        const Seeded o = seedParties(dm);
        QWidget main;
        DomesticListWindow *w = nullptr;
        DomesticEditor *e = clickNew(dm, &main, DocKind::Sales, w);
        e->Edit2->clear();
        QVERIFY(e->partyButton);
        // The "…" button opens the customer picker; 选中 fills code, name, contact and balance at
        // once.
        QTest::mouseClick(e->partyButton, Qt::LeftButton); // "…"
        auto *cust = e->findChild<TFrcustomer *>();
        QVERIFY(cust);
        // the row found in the whole table, whatever group the window shows at first
        cust->dataset()->close();
        cust->dataset()->setSql(S("SELECT * from customer"));
        cust->dataset()->open();
        QVERIFY(cust->dataset()->locate(S("id"), S("1")));
        cust->ToolButton7->trigger(); // 选中
        QApplication::processEvents();
        QCOMPARE(e->Edit2->text(), S("1"));
        QCOMPARE(e->Edit3->text(), S("甲公司"));
        QCOMPARE(e->Edit4->text(), S("张三"));
        QCOMPARE(e->Edit7->text(), S("200.00"));
        // The screenshot is saved only when MARVIX_SCREENSHOTS is set.
        if (const QString dir = qEnvironmentVariable("MARVIX_SCREENSHOTS"); !dir.isEmpty()) {
            QDir().mkpath(dir);
            e->grab().save(dir + QStringLiteral("/sales_editor.png"));
        }
        e->ToolButton11->trigger();
        w->close();
        QApplication::processEvents();

        e = clickNew(dm, &main, DocKind::Purchase, w);
        // On a purchase a double click in Edit2 opens the provider picker.
        QTest::mouseDClick(e->Edit2, Qt::LeftButton);
        auto *prov = e->findChild<TFrprovider *>();
        QVERIFY(prov);
        // the row found in the whole table, whatever group the window shows at first
        prov->dataset()->close();
        prov->dataset()->setSql(S("SELECT * from provider"));
        prov->dataset()->open();
        QVERIFY(prov->dataset()->locate(S("id"), o.maker.code));
        prov->ToolButton7->trigger();
        QApplication::processEvents();
        QCOMPARE(e->Edit3->text(), S("丙厂"));
        e->ToolButton11->trigger();
        w->close();
        QApplication::processEvents();
    }
};

QTEST_MAIN(DomesticWindows)
#include "test_domestic_windows.moc"
