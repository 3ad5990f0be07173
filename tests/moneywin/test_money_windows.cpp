/*
 * Drives the receipt, payment and transfer windows as an operator would, then checks the windows
 * and the database tables they write. Each test makes its own test::TestHome, usually seeds it
 * with seed, opens a list window with createMoneyList under a throwaway main widget, and reaches
 * the MoneyEditor that the list creates as its child. The helpers in the anonymous namespace come
 * in two styles: some call the windows' slots directly, others send real clicks and key presses
 * through QTest. Results are read back with Connection::scalar. init and cleanup run around each
 * test function, saving and restoring the print hooks and resetting the prompts and the session,
 * so that one test's replacements do not reach the next.
 */
#include "accounts/moneychecks.h"
#include "accounts/rgetdetail.h"
#include "accounts/ui/getdetail.h"
#include "accounts/ui/getlist.h"
#include "accounts/ui/printmoney.h"
#include "accounts/ui/register.h"
#include "catalogue/ui/provider.h"
#include "data/dataset.h"
#include "data/datasetmodel.h"
#include "data/dm.h"
#include "domestic/billkinds.h"
#include "partners/ui/bank.h"
#include "partners/ui/customer.h"
#include "partners/ui/employee.h"
#include "report/export.h"
#include "shell/dateformat.h"
#include "shell/protocols.h"
#include "shell/session.h"
#include "shell/ui/commands.h"
#include "shell/ui/prompts.h"
#include "support/docwindows.h"
#include "support/recorders.h"
#include "support/snapshot.h"
#include "support/editorgone.h"
#include "support/modal.h"
#include "support/office.h"
#include "support/testhome.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTableView>
#include <QToolBar>
#include <QWindow>
#include <QtTest>
#include <stdexcept>

using namespace mx;

// Registers DocKind with Qt's meta-type system, so that QTest::addColumn and QFETCH can carry it
// in the data-driven tests below.
Q_DECLARE_METATYPE(mx::DocKind)

namespace {

// Turns a UTF-8 literal into a QString; the captions, SQL text and party codes in this file all go
// through it.
QString S(const char *s) {
    return QString::fromUtf8(s);
}

// Runs one SQL statement with optional named parameters, used for seeding and for changes made
// behind the windows' backs.
void exec(Connection &c, const char *sql, const QVariantMap &p = {}) {
    c.exec(S(sql), p);
}

// The code the manufacturer editor proposes for an office's first manufacturer.
constexpr const char *kMaker = "000001";

// Builds the ledger most tests start from: customer C01 owing 1000, every provider at 500, cash
// account 101 at 1000 in 人民币, account 102 in 美元 at 0, account 201 in 人民币 at 5000, and the two
// currency rows. The expected balances in later tests are worked out from these figures.
void seed(Tfrdm &dm) {
    Connection &c = dm.ADOCon;
    test::addCustomer(
        dm, S("甲公司"),
        {{"id", S("C01")}, {"persondeal", S("张三")}, {"hbzl", S("人民币")}, {"tel", S("123")}});
    // If the first manufacturer got any other code, every test that types kMaker would name no
    // party, so seeding stops with a logic_error instead of letting those tests fail in confusing
    // ways.
    if (test::addManufacturer(dm, S("丙厂")).code != QLatin1String(kMaker))
        throw std::logic_error("the first manufacturer's code");
    // what the office is owed and owes comes from postings
    exec(c, "update customer set balance = 1000 where id = 'C01'");
    // With no where clause every provider row is set, including the manufacturer just added; the
    // payment tests read it back under id 000001 at 500.
    exec(c, "update provider set balance = 500");
    // An update, not an insert: it relies on a row with id 101 already being in the office, and
    // gives it a name, a currency and a balance of 1000.
    exec(c, "update bank set name = '现金', hbzl = '人民币', balance = 1000 where id = '101'");
    // Account 102 is the one account in 美元; a transfer out of it keeps a rate of 0 until one is
    // typed.
    exec(c,
         "insert into bank (intno, id, name, hbzl, balance) values ('0000000002', '102', '工行', '美元', 0)");
    exec(c, "insert into bank (intno, id, name, hbzl, tel, balance) values "
            "('0000000003', '201', '中行', '人民币', '789', 5000)");
    exec(c, "insert into hbzl (intno, name) values ('01', '人民币')");
    exec(c, "insert into hbzl (intno, name) values ('02', '美元')");
}

// Inserts a bare header row straight into a header table, without going through an editor. pass
// and cancel default to false, so a plain call gives an unposted, unreversed document with an
// empty employee name and summary.
void addHeader(Connection &c, const QString &table, const QString &no, const QDate &d, const QString &party,
               const QString &name, bool pass = false, bool cancel = false) {
    c.exec(
        S("insert into %1 (intno, billdate, customerid, customername, employeename, summary, pass, cancel) "
          "values (:a, :b, :c, :d, '', '', :g, :h)")
            .arg(table),
        {{"a", no}, {"b", d}, {"c", party}, {"d", name}, {"g", pass}, {"h", cancel}});
}

using test::prepareList;

using test::listedNumbers;

// Searches as the toolbar does: pick the field in ComboBox1, put the text in Edit12, then fire the
// findbill action. The list may rewrite Edit12 afterwards, for instance by padding a document
// number.
void search(MoneyListWindow *w, const QString &field, const QString &text) {
    w->ComboBox1->setCurrentText(field);
    w->Edit12->setText(text);
    w->findbill->trigger();
}

// Returns the first MoneyEditor child of the list, or null. Tests that open one editor after
// another rely on the earlier editor having been deleted first.
MoneyEditor *editorOf(QWidget *list) {
    return list->findChild<MoneyEditor *>();
}

// A new document of the kind through 新开单 of its list, the list owned by `main`.
MoneyEditor *newFromList(Tfrdm &dm, QWidget *main, DocKind kind, MoneyListWindow *&list) {
    // Prepares the list, creates it as a child of main, shows it and calls its 新开单 slot directly.
    // The new editor is then looked up among the list's children, so the result is null if the
    // slot opened nothing.
    prepareList(dm, kind);
    list = createMoneyList(dm, kind, main);
    list->show();
    list->ToolButton5Click();
    return editorOf(list);
}

// The party code typed and left, as the operator does.
void enterParty(MoneyEditor *e, const char *code) {
    // Edit2Exit is the handler for leaving the box. Setting the text alone looks nothing up, so
    // without this call Edit3, Edit4 and Edit7 would keep their old contents.
    e->Edit2->setText(S(code));
    e->Edit2Exit();
}

double num(Connection &c, const QString &sql, const QVariantMap &p = {}) {
    return c.scalar(sql, p).toDouble();
}
double bankBalance(Connection &c, const char *id) {
    return num(c, S("select balance from bank where id=:p"), {{"p", S(id)}});
}

// Picks an account into the editor's current line through the account window.
void pickAccount(Tfrdm &dm, MoneyEditor *e, const char *id) {
    // A double click on the current line opens the account picker, a TFrbank child of the editor.
    // On the carry-over line no picker opens, which is why this helper is always called after
    // moving the lines dataset off row 0.
    e->gridDblClick();
    // the picker just opened (one closed before may wait for its deletion)
    TFrbank *bank = nullptr;
    for (TFrbank *b : e->findChildren<TFrbank *>())
        if (b->isVisible())
            bank = b;
    // A failing QVERIFY returns from this helper only. The calling test keeps running but is
    // marked as failed.
    QVERIFY(bank);
    // The account is found by its internal intno, which is looked up from its id first. This works
    // whatever order or filter the picker shows, as long as the row is loaded.
    QVERIFY(bank->dataset()->locate(S("intno"),
                              dm.ADOCon.scalar(S("select intno from bank where id=:p"), {{"p", S(id)}})));
    bank->pickClick();
    // Processing events lets the pick reach the editor's line. It also lets the closed picker be
    // deleted before the next call looks for a visible one.
    QCoreApplication::processEvents();
}

// Types a figure into a cell of the current line.
void typeCell(MoneyEditor *e, const char *field, double v) {
    // Writes through the line model at the dataset's current record, so callers first move the
    // lines with first(), last() or addLineClick. If setData returns false, for example on a
    // column the model will not edit, the check fails.
    const int row = e->lines()->recNo();
    QVERIFY(e->lineModel()->setData(e->lineModel()->index(row, e->lineModel()->columnOf(S(field))), v));
}

// A new transfer out of account 201 with one line into `to`: the amount out and the rate.
MoneyEditor *newTransfer(Tfrdm &dm, QWidget *main, MoneyListWindow *&list, const char *to, double amount,
                         double rate) {
    // Account 201 is the receiving side typed into Edit2; the line's account is the one money
    // leaves. For example, with to = "102", amount 100 and rate 7.5, the line shows 750 coming
    // into 201.
    MoneyEditor *e = newFromList(dm, main, DocKind::Transfer, list);
    enterParty(e, "201");
    e->lines()->last();
    pickAccount(dm, e, to);
    typeCell(e, "amount", amount);
    typeCell(e, "rebate", rate);
    return e;
}

// Collects one field across all lines in record order, carry-over line first, so a test can
// compare a whole column at once, such as rest = {1000, 680, 480}.
QVector<double> column(MoneyEditor *e, const char *field) {
    QVector<double> out;
    for (int r = 0; r < e->lines()->recordCount(); ++r)
        out << e->lines()->value(r, e->lines()->fieldIndex(S(field))).toDouble();
    return out;
}

using test::press;
// Sends each character as a key press. Only digits are meant here: the key code is Qt::Key_0 plus
// the digit's value, so '3' gives Qt::Key_3 with text "3".
void typeDigits(const QString &s) {
    for (const QChar ch : s)
        press(Qt::Key_0 + ch.digitValue(), QString(ch));
}

// ---- the operator's path: buttons, keys, double clicks and the close box

// A new document through the list's 新开单 button, the editor made the active window.
MoneyEditor *clickNew(Tfrdm &dm, QWidget *main, DocKind kind, MoneyListWindow *&list) {
    // Unlike newFromList, this triggers the ToolButton5 action as a click does, rather than
    // calling the slot.
    prepareList(dm, kind);
    list = createMoneyList(dm, kind, main);
    list->show();
    list->ToolButton5->trigger();
    MoneyEditor *e = editorOf(list);
    // When there is an editor, it is made the active window both through the widget and through
    // QApplication, and events are processed. Without this, keys sent by press could land in the
    // list instead of the editor.
    if (e) {
        e->activateWindow();
        QApplication::setActiveWindow(e);
        QApplication::processEvents();
    }
    return e;
}

// A box typed into and left with Tab.
void typeAndTab(QLineEdit *box, const QString &text) {
    // The mouse focus reason and the select-all mimic a click into the box, so the typed text
    // replaces whatever the editor proposed instead of being appended to it.
    box->setFocus(Qt::MouseFocusReason);
    box->selectAll();
    QTest::keyClicks(box, text);
    // Tab leaves the box, so the editor runs its own leave handling; for Edit2 this is the party
    // lookup that enterParty runs by calling Edit2Exit.
    QTest::keyClick(box, Qt::Key_Tab);
    QApplication::processEvents();
}

QPoint cellCentre(MoneyEditor *e, int row, const char *field) {
    // Gives the cell's centre in viewport coordinates, which is what QTest::mouseClick on
    // DBGrid1->viewport() expects.
    return e->DBGrid1->visualRect(e->lineModel()->index(row, e->lineModel()->columnOf(S(field)))).center();
}

// A figure typed into a grid cell (the click, the digits, then `leave`: Tab or Enter).
void typeIntoCell(MoneyEditor *e, int row, const char *field, const QString &digits,
                  int leave = Qt::Key_Tab) {
    // the click that brings the editor to the front again after a picker
    e->activateWindow();
    QApplication::setActiveWindow(e);
    // Focus goes to the grid before the click, so the click selects the cell and the digits that
    // follow start an edit in it instead of going to a header box.
    e->DBGrid1->setFocus(Qt::MouseFocusReason);
    QTest::mouseClick(e->DBGrid1->viewport(), Qt::LeftButton, {}, cellCentre(e, row, field));
    QApplication::processEvents();
    typeDigits(digits);
    // The cell is left with Tab by default; passing Qt::Key_Return instead tests Enter, which
    // moves along a different path in the grid (see gridKeysAndColumnsThatRecalculate).
    press(leave);
}

// The account picker opened by a double click on the line's account cell, the account chosen
// with 选中.
void pickAccountByClicks(Tfrdm &dm, MoneyEditor *e, int row, const char *id) {
    // a real double click: the first click, then the second that the system reports as double
    QTest::mouseClick(e->DBGrid1->viewport(), Qt::LeftButton, {}, cellCentre(e, row, "sphh"));
    // The first click selects the cell. QTest::mouseDClick then delivers the double-click event
    // that opens the picker, as a real double click would.
    QTest::mouseDClick(e->DBGrid1->viewport(), Qt::LeftButton, {}, cellCentre(e, row, "sphh"));
    QApplication::processEvents();
    // This takes the first TFrbank child, unlike pickAccount, which looks for a visible one.
    // Callers use it on an editor where no picker has been opened before.
    auto *bank = e->findChild<TFrbank *>();
    QVERIFY(bank);
    // The account is located by its visible id here, where pickAccount uses intno; both end on the
    // same bank row.
    QVERIFY(bank->dataset()->locate(S("id"), S(id)));
    // ToolButton7 is the picker's 选中 action, so this goes through the same action a toolbar click
    // fires.
    bank->ToolButton7->trigger();
    QApplication::processEvents();
}

double lineValue(MoneyEditor *e, int row, const char *field) {
    // Reads a line's field from the lines dataset by row number, returning 0 if the value does not
    // convert to a number.
    return e->lines()->value(row, e->lines()->fieldIndex(S(field))).toDouble();
}

} // namespace

// Each private slot is one Qt test function. init and cleanup run before and after each of them,
// and the *_data slots feed rows to the test with the same name.
class MoneyWindows : public QObject {
    Q_OBJECT
    test::RecordingPrompts m_prompts;
    // Copies of the two print hooks taken in init. Several tests replace the hooks with lambdas
    // that capture locals, and cleanup puts the copies back so those lambdas do not outlive their
    // test.
    std::function<void(report::Report &, QWidget *)> m_preview;
    std::function<bool(QWidget *, QPrinter &, int)> m_askPrinter;

private slots:
    void init() {
        m_preview = MoneyPrintHooks::preview;
        m_askPrinter = MoneyPrintHooks::askPrinter;
        // beginWindowTest is given the recorder, so the windows' prompts are recorded instead of
        // shown.
        test::beginWindowTest(m_prompts);
    }
    void cleanup() {
        MoneyPrintHooks::preview = m_preview;
        MoneyPrintHooks::askPrinter = m_askPrinter;
        // Removes the installed prompts and resets the session, which clears the operator number
        // the rights tests set and the person name the voucher test sets.
        Prompts::install(nullptr);
        session().reset();
    }

    void receiptPostedAndReversedBack() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        seed(dm);
        QWidget main;
        MoneyListWindow *w = nullptr;
        MoneyEditor *e = newFromList(dm, &main, DocKind::Receipt, w);
        // The list's caption and the editor's caption name the receipt kind; the editor opens on
        // the first document number of an empty office.
        QCOMPARE(w->windowTitle(), S("收款单据"));
        QVERIFY(e);
        QCOMPARE(e->windowTitle(), S("收款明细单"));
        // no customer "1" in this office: the code starts empty rather than on a code that names nothing
        QCOMPARE(e->Edit2->text(), QString());
        QCOMPARE(e->docNo(), S("0000000001"));
        // A new receipt opens with two lines: the carry-over line named kCarryOverName at row 0,
        // and one empty line ready for an account.
        QCOMPARE(e->lines()->recordCount(), 2);
        QCOMPARE(e->lines()->value(0, e->lines()->fieldIndex(S("spmc"))).toString(), kCarryOverName);

        // Looking up C01 fills the name, the contact and the customer's current balance of 1000.00
        // into Edit7.
        enterParty(e, "C01");
        QCOMPARE(e->Edit3->text(), S("甲公司"));
        QCOMPARE(e->Edit4->text(), S("张三"));
        QCOMPARE(e->Edit7->text(), S("1000.00"));

        // the carry-over line takes no account
        e->lines()->first();
        e->gridDblClick();
        // A double click on the carry-over line only says kCarryOverLocked; no picker is created.
        QCOMPARE(m_prompts.messages.last(), kCarryOverLocked);
        QVERIFY(!e->findChild<TFrbank *>());

        e->lines()->last();
        // The pick copies the account's id into sphh and its name into spmc on the current line.
        pickAccount(dm, e, "101");
        QCOMPARE(e->lines()->value(S("sphh")).toString(), S("101"));
        QCOMPARE(e->lines()->value(S("spmc")).toString(), S("现金"));
        // The first line gets 300 with a deduction of 20; addLineClick then adds a third line for
        // 200 into account 102.
        typeCell(e, "amount", 300);
        typeCell(e, "deduck", 20);
        e->addLineClick();
        QCOMPARE(e->lines()->recordCount(), 3);
        pickAccount(dm, e, "102");
        typeCell(e, "amount", 200);
        // 刷新 works the running rest down from the customer's balance: 1000 on the carry-over line,
        // then 1000 - 300 - 20 = 680, then 680 - 200 = 480. Edit5 totals the amounts (500), Edit15
        // the deductions (20), and Edit8 ends at 480.
        e->refreshClick();
        QCOMPARE(column(e, "rest"), (QVector<double>{1000, 680, 480}));
        QCOMPARE(e->Edit5->text(), S("500.00"));
        QCOMPARE(e->Edit15->text(), S("20.00"));
        QCOMPARE(e->Edit8->text(), S("480.00"));
        // The summary is built from the customer's name and the names of the accounts on the
        // lines, in line order.
        QCOMPARE(e->Edit9->text(), S("客户甲公司付款到现金银行帐:现金、工行"));

        const QString no = e->docNo();
        // The QPointer becomes null when the editor is deleted, so QTRY_VERIFY waits until posting
        // has closed and destroyed it.
        QPointer<MoneyEditor> alive(e);
        e->ToolButton4->trigger();
        QTRY_VERIFY(!alive);
        // Posting asked for confirmation first; the recorder's answer let it go on.
        QVERIFY(m_prompts.questions.contains(S("确实要过帐吗?")));
        // Posting moves the figures: the customer's balance becomes 1000 - 500 - 20 = 480, pay
        // records 500, account 101 rises by 300 to 1300, and account 102 rises by 200.
        QCOMPARE(num(c, S("select balance from customer where id='C01'")), 480.0);
        QCOMPARE(num(c, S("select pay from customer where id='C01'")), 500.0);
        QCOMPARE(bankBalance(c, "101"), 1300.0);
        QCOMPARE(bankBalance(c, "102"), 200.0);
        QVERIFY(w->isEnabled());
        QVERIFY(w->dataset()->locate(S("intno"), no));
        // The posted row is drawn in blue in the list's first column.
        QCOMPARE(
            w->model()->data(w->model()->index(w->dataset()->recNo(), 0), Qt::ForegroundRole).value<QColor>(),
            QColor(Qt::blue));

        // reopened: read-only, 冲数 in place of 过帐
        w->detailClick();
        e = editorOf(w);
        QVERIFY(e);
        QCOMPARE(e->windowTitle(), S("收款明细单(已过帐)"));
        // A posted document reopens in EditMode "F", showing 冲数 and hiding 过帐 and the line and
        // edit buttons.
        QCOMPARE(e->EditMode, S("F"));
        QVERIFY(e->ToolButton8->isVisible());
        QVERIFY(!e->ToolButton4->isVisible());
        for (QAction *a : {e->ToolButton1, e->ToolButton2, e->ToolButton3, e->ToolButton6})
            QVERIFY(!a->isVisible());
        QCOMPARE(e->Edit8->text(), S("480.00"));
        alive = e;
        QString warning;
        // typePassword prepares the answer to the password prompt that the reversal asks for, and
        // collects any warning it raises; the warning stays empty when the password is taken.
        test::typePassword(S("473"), &warning);
        e->ToolButton8->trigger();
        QTRY_VERIFY(!alive);
        QVERIFY(warning.isEmpty());
        // The reversal undoes everything posting changed: the balance is back to 1000, pay and
        // deduck are 0, the accounts are back to 1000 and 0, and account 101's amount total is 0
        // again.
        QCOMPARE(num(c, S("select balance from customer where id='C01'")), 1000.0);
        QCOMPARE(num(c, S("select pay from customer where id='C01'")), 0.0);
        QCOMPARE(num(c, S("select deduck from customer where id='C01'")), 0.0);
        QCOMPARE(bankBalance(c, "101"), 1000.0);
        QCOMPARE(bankBalance(c, "102"), 0.0);
        QCOMPARE(num(c, S("select amount from bank where id='101'")), 0.0);
        QVERIFY(w->dataset()->locate(S("intno"), no));
        QCOMPARE(
            w->model()->data(w->model()->index(w->dataset()->recNo(), 0), Qt::ForegroundRole).value<QColor>(),
            QColor(Qt::red));
        w->close();
    }

    void transferBetweenTwoCurrencies() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        seed(dm);
        QWidget main;
        MoneyListWindow *w = nullptr;
        MoneyEditor *e = newFromList(dm, &main, DocKind::Transfer, w);
        QCOMPARE(w->windowTitle(), S("查询银行转帐单"));
        QVERIFY(e);
        QCOMPARE(e->windowTitle(), S("转帐明细单"));
        QVERIFY(e->Edit2->text().isEmpty());
        // The transfer editor hides Edit4 and Edit15: a bank account has no contact, and a
        // transfer carries no deduction.
        QVERIFY(e->Edit4->isHidden());
        QVERIFY(e->Edit15->isHidden());

        // the receiving account through its picker
        e->openPartyPicker();
        auto *bank = e->findChild<TFrbank *>();
        QVERIFY(bank);
        QCOMPARE(bank->callerCode(), CallerCodes::TransferDestination);
        // The row with intno 0000000003 is account 201 as seeded.
        QVERIFY(bank->dataset()->locate(S("intno"), S("0000000003")));
        bank->pickClick();
        QCOMPARE(e->Edit2->text(), S("201"));
        // Picking only fills the code; Edit2Exit then loads the account's name and currency.
        e->Edit2Exit();
        QCOMPARE(e->Edit3->text(), S("中行"));
        QCOMPARE(e->ComboBox2->currentText(), S("人民币"));

        e->lines()->last();
        pickAccount(dm, e, "102");
        // A line's spec takes the currency of the account the money leaves, here 美元 for account
        // 102.
        QCOMPARE(e->lines()->value(S("spec")).toString(), S("美元"));
        typeCell(e, "amount", 100);
        typeCell(e, "rebate", 7.5);
        e->refreshClick();
        // pay is the line's incoming amount, worked out as amount × rate = 100 × 7.5 = 750, with 0
        // on the carry-over line. rest runs 5000, then 5750.
        QCOMPARE(column(e, "pay"), (QVector<double>{0, 750}));
        QCOMPARE(column(e, "rest"), (QVector<double>{5000, 5750}));
        // The line's hbzl becomes the receiving account's currency, 人民币, while spec keeps 美元.
        QCOMPARE(e->lines()->value(1, e->lines()->fieldIndex(S("hbzl"))).toString(), S("人民币"));
        QCOMPARE(e->Edit5->text(), S("750.00"));
        QCOMPARE(e->Edit8->text(), S("5750.00"));

        QPointer<MoneyEditor> alive(e);
        e->ToolButton4->trigger();
        QTRY_VERIFY(!alive);
        // Account 201 gains 750 and account 102 falls by 100 to -100. bank.amount accumulates
        // 201's incoming money and bank.pay accumulates 102's outgoing money.
        QCOMPARE(bankBalance(c, "201"), 5750.0);
        QCOMPARE(bankBalance(c, "102"), -100.0);
        QCOMPARE(num(c, S("select amount from bank where id='201'")), 750.0);
        QCOMPARE(num(c, S("select pay from bank where id='102'")), 100.0);
        w->close();
    }

    void transferFromAnAccountToItselfNetsItsTwoSides() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        seed(dm);
        QWidget main;
        MoneyListWindow *w = nullptr;
        // Both sides are account 201: 100 goes out at rate 1.2, so 120 comes back in.
        MoneyEditor *e = newTransfer(dm, &main, w, "201", 100, 1.2);
        QPointer<MoneyEditor> alive(e);
        e->ToolButton4->trigger();
        QTRY_VERIFY(!alive);
        // pay 120 in, amount 100 out
        QCOMPARE(bankBalance(c, "201"), 5020.0);
        w->close();
    }

    void voidingGivesBackOnlyANewPaymentOrTransfersNumber() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        seed(dm);
        QWidget main;
        // The same sequence is run for each kind, and the receipt kind adds one extra step for a
        // refused question.
        for (DocKind kind : {DocKind::Payment, DocKind::Transfer, DocKind::Receipt}) {
            const QString table = docKind(kind).headerTable;
            // Reads the kind's next-number row in nextno, to check whether voiding hands a number
            // back.
            auto counter = [&] {
                return c.scalar(S("select intno from nextno where tablename=:p"), {{"p", table}}).toString();
            };
            prepareList(dm, kind);
            auto *w = createMoneyList(dm, kind, &main);
            w->show();
            // The counter is read before the new document takes its number, so the comparison
            // after voiding shows whether the number was returned.
            const QString before = counter();
            w->ToolButton5Click();
            MoneyEditor *e = editorOf(w);
            const QString first = e->docNo();
            QPointer<MoneyEditor> alive(e);
            if (kind == DocKind::Receipt) {
                // Cancel in the receipt's question says so and keeps the document
                m_prompts.answer = false;
                e->ToolButton6->trigger();
                QVERIFY(alive);
                QCOMPARE(m_prompts.messages.last(), kReceiptNotAvailable);
                m_prompts.answer = true;
            }
            // With the answer back to true, voiding deletes the new header and all of its lines,
            // closes the editor, and re-enables the list.
            e->ToolButton6->trigger();
            QTRY_VERIFY(!alive);
            QCOMPARE(c.scalar(S("select count(*) from %1 where intno=:p").arg(table), {{"p", first}}).toInt(),
                     0);
            QCOMPARE(c.scalar(S("select count(*) from %1 where mainintno=:p").arg(docKind(kind).lineTable),
                              {{"p", first}})
                         .toInt(),
                     0);
            // Voiding the newest document puts the counter back, so the next 新开单 reuses the same
            // number.
            QCOMPARE(counter(), before);
            QVERIFY(!w->dataset()->locate(S("intno"), first));
            QVERIFY(w->isEnabled());
            // the next new document takes the same number again
            w->ToolButton5Click();
            e = editorOf(w);
            QCOMPARE(e->docNo(), first);
            // a figure on its line, so that 退回 keeps it (a new document nobody filled goes)
            c.exec(S("update %1 set amount = 1 where mainintno = :p and spmc is null").arg(docKind(kind).lineTable),
                   {{"p", first}});
            // 退回 keeps this second document, because its line now holds a figure.
            e->quitClick();
            QCoreApplication::processEvents();
            // afterNew is the counter with the reused number taken again.
            const QString afterNew = counter();

            // reopened from the list and voided: the counter stays
            QVERIFY(w->dataset()->locate(S("intno"), first));
            // Voiding a stored document reopened from the list deletes it but leaves the counter
            // alone, so no number is handed back a second time.
            w->detailClick();
            e = editorOf(w);
            QVERIFY(e);
            alive = e;
            e->ToolButton6->trigger();
            QTRY_VERIFY(!alive);
            QCOMPARE(counter(), afterNew);
            QCOMPARE(c.scalar(S("select count(*) from %1 where intno=:p").arg(table), {{"p", first}}).toInt(),
                     0);
            w->close();
            QCoreApplication::processEvents();
        }
    }

    void lineWithoutAccountIsRefusedAtPosting() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        seed(dm);
        QWidget main;
        MoneyListWindow *w = nullptr;
        MoneyEditor *e = newFromList(dm, &main, DocKind::Payment, w);
        // A payment to the manufacturer with an amount but no account on its line.
        enterParty(e, kMaker);
        e->lines()->last();
        typeCell(e, "amount", 100);
        QPointer<MoneyEditor> alive(e);
        // Posting refuses with kLineWithoutAccount, the editor stays open, the provider's balance
        // stays 500, and pass stays false.
        e->ToolButton4->trigger();
        QCoreApplication::processEvents();
        QVERIFY(alive);
        QCOMPARE(m_prompts.messages.last(), kLineWithoutAccount);
        QCOMPARE(num(c, S("select balance from provider where id='000001'")), 500.0);
        QVERIFY(!c.scalar(S("select pass from putlist where intno=:p"), {{"p", e->docNo()}}).toBool());
        // with the account picked it posts
        pickAccount(dm, e, "101");
        e->ToolButton4->trigger();
        QTRY_VERIFY(!alive);
        // Once the account is picked, posting goes through: the provider's 500 - 100 = 400, and
        // account 101's 1000 - 100 = 900.
        QCOMPARE(num(c, S("select balance from provider where id='000001'")), 400.0);
        QCOMPARE(bankBalance(c, "101"), 900.0);
        w->close();
    }

    void listSearches() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        QWidget main;
        for (DocKind kind : {DocKind::Receipt, DocKind::Payment, DocKind::Transfer}) {
            const QString table = docKind(kind).headerTable;
            // No seeding is needed; two headers are inserted into each kind's table, with party
            // codes A1 and B2 and names 华美 and 中华.
            addHeader(c, table, S("0000000012"), QDate(2026, 1, 5), S("A1"), S("华美"));
            addHeader(c, table, S("0000000013"), QDate(2026, 1, 6), S("B2"), S("中华"));
            prepareList(dm, kind);
            auto *w = createMoneyList(dm, kind, &main);
            w->show();
            // The list opens searching by 日期 and shows six columns.
            QCOMPARE(w->ComboBox1->currentText(), S("日期"));
            QCOMPARE(w->model()->columnCount(), 6);
            // Item 3 is the name field. Its caption differs between kinds, as
            // listCaptionsAndColumns checks, so it is read from the combo box.
            const QString nameItem = w->ComboBox1->itemText(3);
            // The number 12 is padded to ten digits, 0000000012, in Edit12 itself, and only that
            // document is listed.
            search(w, S("单据号"), S("12"));
            QCOMPARE(w->Edit12->text(), S("0000000012"));
            QCOMPARE(listedNumbers(w->dataset()), QStringList{S("0000000012")});
            // An empty search text lists both documents again.
            search(w, S("单据号"), S(""));
            QCOMPARE(listedNumbers(w->dataset()).size(), 2);
            search(w, nameItem, S("华"));
            // 华 finds both 华美 and 中华 in receipts, but only 华美 in payments and transfers, so the
            // kinds match names differently.
            QCOMPARE(listedNumbers(w->dataset()), kind == DocKind::Receipt
                                               ? (QStringList{S("0000000012"), S("0000000013")})
                                               : QStringList{S("0000000012")});
            // Item 2 is the party code field; searching for 2 lists only the document of party B2.
            search(w, w->ComboBox1->itemText(2), S("2"));
            QCOMPARE(listedNumbers(w->dataset()), QStringList{S("0000000013")});
            search(w, S("日期"), S("2026-01-06"));
            QCOMPARE(listedNumbers(w->dataset()), QStringList{S("0000000013")});
            if (kind != DocKind::Receipt) {
                // In payments and transfers an impossible date raises a message that quotes the
                // text, and the rows from the previous search stay listed.
                search(w, S("日期"), S("2026-13-45"));
                QCOMPARE(m_prompts.messages.last(), S("2026-13-45是无效日期!"));
                QCOMPARE(listedNumbers(w->dataset()), QStringList{S("0000000013")});
            }
            w->close();
            QCoreApplication::processEvents();
        }
    }

    void listCaptionsAndColumns() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        QWidget main;
        const struct {
            DocKind kind;
            const char *caption, *code, *name, *nameItem;
        } cases[] = {{DocKind::Receipt, "收款单据", "客户号", "客户名", "客户名"},
                     {DocKind::Payment, "查询付款单", "供应商号", "供应商名称", "供应商名"},
                     {DocKind::Transfer, "查询银行转帐单", "转入银行号", "转入银行名称", "转入银行名"}};
        // For each kind, the caption, the headers of columns 2 and 3, and combo item 3 are
        // compared with the table above.
        for (const auto &k : cases) {
            prepareList(dm, k.kind);
            auto *w = createMoneyList(dm, k.kind, &main);
            QCOMPARE(w->windowTitle(), S(k.caption));
            QCOMPARE(w->model()->headerData(2, Qt::Horizontal).toString(), S(k.code));
            QCOMPARE(w->model()->headerData(3, Qt::Horizontal).toString(), S(k.name));
            QCOMPARE(w->ComboBox1->itemText(3), S(k.nameItem));
            w->close();
        }
    }

    void paymentListEmptiesTheSearchOnEveryFieldChange() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        prepareList(dm, DocKind::Payment);
        QWidget main;
        // The payment list class is built directly here instead of through createMoneyList.
        auto *w = new Tfrputlist(dm, &main);
        w->show();
        w->Edit12->setText(S("abc"));
        // Choosing another field clears what was typed into Edit12, even before any search is run.
        w->ComboBox1->setCurrentText(S("摘要"));
        QVERIFY(w->Edit12->text().isEmpty());
        w->close();
    }

    void viewRightGuardsEveryWayIntoADocument() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        addHeader(c, S("getlist"), S("0000000001"), QDate(2026, 1, 5), S("C01"), S("甲公司"));
        // Operator 007 gets false for r and true for a and w on billlist, and the session is then
        // switched to that operator.
        exec(c, "insert into oprhto (opno, tablename, r, a, w) values ('007', 'billlist', :f, :t, :t)",
             {{"f", false}, {"t", true}});
        session().OperatorNo = S("007");
        prepareList(dm, DocKind::Receipt);
        QWidget main;
        auto *w = new Tfrgetlist(dm, &main);
        w->show();
        // Without that right the detail action is disabled, while new documents can still be
        // started.
        QVERIFY(!w->detail->isEnabled());
        QVERIFY(w->ToolButton5->isEnabled());
        // Neither a double click on a row nor a direct detailClick opens an editor, and the list
        // stays enabled.
        w->DBGrid1->doubleClicked(w->model()->index(0, 0));
        w->detailClick();
        QVERIFY(!editorOf(w));
        QVERIFY(w->isEnabled());
        w->close();
    }

    void postRightGuardsTransferPostingAndItsPopup() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        seed(dm);
        // On billdetail, operator 007 gets h false and z and w true.
        exec(c, "insert into oprhto (opno, tablename, h, z, w) values ('007', 'billdetail', :f, :t, :t)",
             {{"f", false}, {"t", true}});
        session().OperatorNo = S("007");
        QWidget main;
        MoneyListWindow *w = nullptr;
        MoneyEditor *e = newFromList(dm, &main, DocKind::Transfer, w);
        QVERIFY(e);
        // Both 过帐 and 冲数 are disabled in the editor, and so is 过帐 in its popup menu, while 新增
        // stays enabled.
        QVERIFY(!e->ToolButton4->isEnabled());
        QVERIFY(!e->ToolButton8->isEnabled());
        // The popup is owned by the unique_ptr and deleted when the test ends.
        std::unique_ptr<QMenu> popup(e->makePopup());
        for (QAction *a : popup->actions()) {
            if (a->text() == S("过帐"))
                QVERIFY(!a->isEnabled());
            if (a->text() == S("新增"))
                QVERIFY(a->isEnabled());
        }
        enterParty(e, "201");
        e->lines()->last();
        pickAccount(dm, e, "101");
        typeCell(e, "amount", 100);
        typeCell(e, "rebate", 1);
        // Even the slot called directly asks no question and writes nothing: pass stays false and
        // account 201 keeps 5000.
        e->postClick();
        QVERIFY(m_prompts.questions.isEmpty());
        QVERIFY(!c.scalar(S("select pass from tranlist where intno=:p"), {{"p", e->docNo()}}).toBool());
        QCOMPARE(bankBalance(c, "201"), 5000.0);
        e->quitClick();
        w->close();
    }

    void amountsRightHidesFiguresAndPrint() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        seed(dm);
        // On billdetail, operator 007 gets h true and z and w false.
        exec(dm.ADOCon,
             "insert into oprhto (opno, tablename, h, z, w) values ('007', 'billdetail', :t, :f, :f)",
             {{"f", false}, {"t", true}});
        session().OperatorNo = S("007");
        QWidget main;
        MoneyListWindow *w = nullptr;
        MoneyEditor *e = newFromList(dm, &main, DocKind::Receipt, w);
        // The editor opens in EditMode "F" with ToolButton5 disabled, Edit5 and the amount column
        // hidden, and the remark column shown.
        QCOMPARE(e->EditMode, S("F"));
        QVERIFY(!e->ToolButton5->isEnabled());
        QVERIFY(e->Edit5->isHidden());
        QVERIFY(e->DBGrid1->isColumnHidden(e->lineModel()->columnOf(S("amount"))));
        QVERIFY(!e->DBGrid1->isColumnHidden(e->lineModel()->columnOf(S("remark"))));
        QVERIFY(e->ToolButton4->isEnabled());
        bool shown = false;
        // The preview hook only flags that it ran, so the check after printClick shows the print
        // produced no preview.
        MoneyPrintHooks::preview = [&shown](report::Report &, QWidget *) { shown = true; };
        e->printClick();
        QVERIFY(!shown);
        e->quitClick();
        w->close();
    }

    void voucherPrintsTheCarryOverFirst() {
        // The voucher text is extracted from a PDF with pdftotext, which must be found on the
        // PATH.
        const QString pdftotext = QStandardPaths::findExecutable(S("pdftotext"));
        QVERIFY2(!pdftotext.isEmpty(), "pdftotext (poppler-utils, setup.sh) is needed");
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        seed(dm);
        // The company name goes into the voucher's title and the session's rmxm is printed on it;
        // both are checked below.
        exec(c, "update company set name = '海天贸易'");
        session().rmxm = S("赵六");
        QWidget main;
        MoneyListWindow *w = nullptr;
        MoneyEditor *e = newFromList(dm, &main, DocKind::Receipt, w);
        enterParty(e, "C01");
        const char *accounts[] = {"101", "102", "201"};
        const double amounts[] = {100, 200, 300};
        // Three lines into 101, 102 and 201 of 100, 200 and 300; each line after the first is
        // added with addLineClick.
        for (int i = 0; i < 3; ++i) {
            if (i > 0)
                e->addLineClick();
            e->lines()->last();
            pickAccount(dm, e, accounts[i]);
            typeCell(e, "amount", amounts[i]);
        }
        QTemporaryDir dir;
        QString text;
        int offered = -1;
        // The preview hook exports the report to a PDF in the temporary directory and reads its
        // text with pdftotext -layout, which writes to standard output when given "-".
        MoneyPrintHooks::preview = [&](report::Report &r, QWidget *) {
            const QString pdf = dir.filePath(S("voucher.pdf"));
            QString error;
            QVERIFY2(report::exportPdf(r, pdf, &error), qPrintable(error));
            QProcess p;
            p.start(pdftotext, {S("-layout"), pdf, S("-")});
            // The wait gives pdftotext 20 seconds before the check fails.
            QVERIFY(p.waitForFinished(20000));
            text = QString::fromUtf8(p.readAllStandardOutput());
        };
        // The printer hook records how many pages it was offered and returns false, so nothing is
        // printed.
        MoneyPrintHooks::askPrinter = [&offered](QWidget *, QPrinter &, int pages) {
            offered = pages;
            return false; // cancelled: nothing printed
        };
        e->printClick();
        QCOMPARE(offered, 1);
        QVERIFY2(text.contains(S("海天贸易收款单")), qPrintable(text));
        QVERIFY(text.contains(S("客户名称:")));
        QVERIFY(text.contains(S("甲公司")));
        // Spaces are removed first, so the page line is found however the layout spaces out its
        // characters.
        QVERIFY(QString(text).remove(QLatin1Char(' ')).contains(S("共1页")));
        QVERIFY(text.contains(S("赵六")));
        // the detail rows: the carry-over line, then the three accounts in line order
        QStringList rows;
        // Keeps only the carry-over row and the rows that begin with one of the three account
        // codes, whitespace-simplified for prefix comparison.
        for (const QString &line : text.split(QLatin1Char('\n'))) {
            if (line.contains(kCarryOverName) ||
                line.contains(QRegularExpression(S("^\\s*(101|102|201)\\s"))))
                rows << line.simplified();
        }
        QCOMPARE(rows.size(), 4);
        // The carry-over row comes first and shows the customer's balance of 1000.00.
        QVERIFY2(rows[0].startsWith(kCarryOverName) && rows[0].contains(S("1000.00")), qPrintable(rows[0]));
        QVERIFY2(rows[1].startsWith(S("101 现金 100.00")), qPrintable(rows[1]));
        QVERIFY2(rows[2].startsWith(S("102 工行 200.00")), qPrintable(rows[2]));
        QVERIFY2(rows[3].startsWith(S("201 中行 300.00")), qPrintable(rows[3]));
        QVERIFY(rows[3].contains(S("400.00"))); // 1000 - 600
        e->quitClick();
        w->close();
    }

    // The receipt offers the voucher's pages after the preview and prints the range chosen.
    void receiptPrintsTheChosenPages() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        seed(dm);
        QWidget main;
        MoneyListWindow *w = nullptr;
        MoneyEditor *e = newFromList(dm, &main, DocKind::Receipt, w);
        enterParty(e, "C01");
        // Ninety extra lines of 1 each into account 101 are inserted in one transaction, with keys
        // from nextLineKey, to make the voucher run to several pages.
        c.runTransaction([&] {
            for (int i = 0; i < 90; ++i) {
                const QString key = nextLineKey(c, S("getdetail"));
                c.exec(S("insert into getdetail (intno, mainintno, sphh, spmc, amount, deduck, pass, cancel) "
                         "values (:k, :m, '101', :n, 1, 0, :f, :f)"),
                       {{"k", key}, {"m", e->docNo()}, {"n", S("现金")}, {"f", false}});
            }
        });
        // 刷新 reloads the lines, so the editor and its voucher see all the rows inserted behind it.
        e->refreshClick();
        QTemporaryDir dir;
        const QString pdf = dir.filePath(S("printed.pdf"));
        int offered = -1;
        int previewPages = -1;
        // The preview hook only counts the report's pages.
        MoneyPrintHooks::preview = [&previewPages](report::Report &r, QWidget *) {
            previewPages = r.pageCount();
        };
        // The printer hook prints to a PDF file, asks for pages 2 to 3, and returns true so that
        // printing goes ahead.
        MoneyPrintHooks::askPrinter = [&](QWidget *, QPrinter &printer, int pages) {
            offered = pages;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            printer.setPrintRange(QPrinter::PageRange);
            printer.setFromTo(2, 3);
            return true;
        };
        e->printClick();
        // Both the preview and the printer offer see three pages.
        QCOMPARE(previewPages, 3);
        QCOMPARE(offered, 3);
        const QString pdfinfo = QStandardPaths::findExecutable(S("pdfinfo"));
        QVERIFY2(!pdfinfo.isEmpty(), "pdfinfo (poppler-utils, setup.sh) is needed");
        QProcess p;
        p.start(pdfinfo, {pdf});
        QVERIFY(p.waitForFinished(20000));
        // pdfinfo reports two pages in the file, the range 2 to 3 that was chosen.
        QVERIFY(
            QString::fromUtf8(p.readAllStandardOutput()).contains(QRegularExpression(S("Pages:\\s+2\\b"))));

        // cancelled: nothing printed
        QFile::remove(pdf);
        // Even with an output file set, returning false means the file must never be written.
        MoneyPrintHooks::askPrinter = [&](QWidget *, QPrinter &printer, int) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            return false;
        };
        e->printClick();
        QVERIFY(!QFile::exists(pdf));
        e->quitClick();
        w->close();
    }

    void transferVoucherIsRelabelled() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        seed(dm);
        QWidget main;
        MoneyListWindow *w = nullptr;
        // A transfer from 102 of 100 at rate 7.5, so 750 arrives in 201.
        MoneyEditor *e = newTransfer(dm, &main, w, "102", 100, 7.5);
        QString dump;
        bool asked = false;
        MoneyPrintHooks::preview = [&dump](report::Report &r, QWidget *) { dump = r.dumpText(); };
        // The hook marks that it was called and returns true; the check below expects a transfer
        // never to reach it.
        MoneyPrintHooks::askPrinter = [&asked](QWidget *, QPrinter &, int) { return asked = true; };
        e->printClick();
        QVERIFY(!asked); // the transfer prints from its preview
        for (const char *t :
             {"转入银行:", "转出银行编号:", "转出金额:", "转入金额:", "汇率:", "750.00", "7.5"})
            QVERIFY2(dump.contains(S(t)), t);
        // the column caption changes, the summary's deduction stays
        QVERIFY(dump.contains(S("\tQRLabel4\t转入金额:")));
        QVERIFY(dump.contains(S("\tQRLabel27\t增减款项:")));
        e->quitClick();
        w->close();
    }

    // A reopened receipt shows its figures worked out against the customer's balance now, a payment
    // its stored ones; either is stored by the operator's 刷新 alone, never by opening and 退回.
    void reopenedReceiptRecalculatesAPaymentShowsItsStoredFigures() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        seed(dm);
        QWidget main;
        for (DocKind kind : {DocKind::Receipt, DocKind::Payment}) {
            const DocKindInfo &k = docKind(kind);
            // Receipts are made out to C01 and payments to the manufacturer; each kind gets
            // documents 5 and 6.
            const QString party = kind == DocKind::Receipt ? S("C01") : S(kMaker);
            addHeader(c, k.headerTable, S("0000000005"), QDate(2026, 1, 5), party, S("x"));
            addHeader(c, k.headerTable, S("0000000006"), QDate(2026, 1, 6), party, S("y"));
            // Document 5 stores balance 1, amount 2 and rest 3, figures that no calculation would
            // give, so a recalculated display can be told apart from a stored one.
            c.exec(S("update %1 set balance = 1, amount = 2, rest = 3 where intno = '0000000005'")
                       .arg(k.headerTable));
            // Document 5 gets a carry-over line with rest 1 and one line of 100 into account 101.
            c.exec(
                S("insert into %1 (intno, mainintno, spmc, rest) values ('0000000001', '0000000005', :n, 1)")
                    .arg(k.lineTable),
                {{"n", kCarryOverName}});
            c.exec(S("insert into %1 (intno, mainintno, sphh, spmc, amount, deduck) values "
                     "('0000000002', '0000000005', '101', '现金', 100, 0)")
                       .arg(k.lineTable));
            prepareList(dm, kind);
            auto *w = createMoneyList(dm, kind, &main);
            w->show();
            // a search keeps its rows: the editor reads back its own row only
            search(w, S("单据号"), S("5"));
            QCOMPARE(listedNumbers(w->dataset()), QStringList{S("0000000005")});
            w->detailClick();
            MoneyEditor *e = editorOf(w);
            QVERIFY(e);
            QCOMPARE(e->docNo(), S("0000000005"));
            if (kind == DocKind::Receipt) {
                // The receipt works its figures out from the customer's balance now: Edit7 shows
                // 1000.00 and Edit8 shows 1000 - 100 = 900.00.
                QCOMPARE(e->Edit7->text(), S("1000.00"));
                QCOMPARE(e->Edit8->text(), S("900.00"));
            } else {
                // The payment shows the stored 1.00 and 3.00; 刷新 then recalculates from the
                // provider's 500 to 500 - 100 = 400.00.
                QCOMPARE(e->Edit7->text(), S("1.00"));
                QCOMPARE(e->Edit8->text(), S("3.00"));
                e->refreshClick();
                QCOMPARE(e->Edit8->text(), S("400.00"));
            }
            e->quitClick();
            QCoreApplication::processEvents();
            QCOMPARE(listedNumbers(w->dataset()), QStringList{S("0000000005")});
            // After 退回 the list's row still reads rest 3 for the receipt, because opening wrote
            // nothing, and 400 for the payment, which its 刷新 stored.
            QCOMPARE(w->dataset()->value(S("rest")).toDouble(), kind == DocKind::Receipt ? 3.0 : 400.0);
            w->close();
            QCoreApplication::processEvents();
        }
    }

    void gridKeysAndColumnsThatRecalculate() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        seed(dm);
        QWidget main;
        const struct {
            DocKind kind;
            QList<QPair<int, QPair<int, int>>> moves; // column -> (row step, column)
        } cases[] = {{DocKind::Receipt, {{3, {0, 4}}, {4, {1, 3}}}},
                     {DocKind::Payment, {{2, {0, 3}}, {3, {1, 2}}}},
                     {DocKind::Transfer, {{2, {0, 3}}, {3, {1, 2}}}}};
        for (const auto &k : cases) {
            prepareList(dm, k.kind);
            auto *w = createMoneyList(dm, k.kind, &main);
            w->show();
            w->ToolButton5Click();
            MoneyEditor *e = editorOf(w);
            e->addLineClick();
            QCOMPARE(e->lines()->recordCount(), 3);
            // For each move, Enter in column `from` of row 1 must land on row 1 + step in column
            // to.second. For a receipt, Enter in column 3 goes to column 4 on the same row, and
            // Enter in column 4 goes to column 3 of the next row.
            for (const auto &[from, to] : k.moves) {
                e->DBGrid1->setFocus();
                e->DBGrid1->setCurrentIndex(e->lineModel()->index(1, from));
                QTest::keyClick(e->DBGrid1, Qt::Key_Return);
                QCOMPARE(e->DBGrid1->currentIndex().row(), 1 + to.first);
                QCOMPARE(e->DBGrid1->currentIndex().column(), to.second);
            }
            // Insert and Down on the last line add nothing
            e->DBGrid1->setCurrentIndex(e->lineModel()->index(2, 2));
            QTest::keyClick(e->DBGrid1, Qt::Key_Down);
            QTest::keyClick(e->DBGrid1, Qt::Key_Insert);
            QCOMPARE(e->lines()->recordCount(), 3);
            // leaving the amount column recalculates: the summary is written
            e->Edit2->setText(k.kind == DocKind::Receipt   ? S("C01")
                              : k.kind == DocKind::Payment ? S(kMaker)
                                                           : S("201"));
            const int amount = e->lineModel()->columnOf(S("amount"));
            e->DBGrid1->setCurrentIndex(e->lineModel()->index(1, amount));
            QVERIFY(e->lineModel()->setData(e->lineModel()->index(1, amount), 10));
            // Edit9 is cleared first, so text found in it afterwards proves that leaving the
            // amount column wrote the summary again.
            e->Edit9->clear();
            e->DBGrid1->setCurrentIndex(e->lineModel()->index(1, e->lineModel()->columnOf(S("remark"))));
            QVERIFY(!e->Edit9->text().isEmpty());
            // recalcColumns includes the amount column but not the remark column, which matches
            // the recalculation on leaving amount only.
            QVERIFY(e->recalcColumns().contains(amount));
            QVERIFY(!e->recalcColumns().contains(e->lineModel()->columnOf(S("remark"))));
            // 删除 deletes an ordinary line without a question, refuses the carry-over line
            e->lines()->first();
            e->deleteLineClick();
            QCOMPARE(m_prompts.messages.last(), kCarryOverLocked);
            e->lines()->last();
            e->deleteLineClick();
            QCOMPARE(e->lines()->recordCount(), 2);
            QVERIFY(m_prompts.questions.isEmpty());
            e->quitClick();
            w->close();
            QCoreApplication::processEvents();
        }
    }

    void wrongPasswordStopsReversal() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        seed(dm);
        // A posted payment of 50 to the manufacturer, inserted directly and opened from the list's
        // current row.
        addHeader(c, S("putlist"), S("0000000001"), QDate(2026, 1, 5), S(kMaker), S("丙厂"), true);
        c.exec(S("update putlist set amount = 50 where intno = '0000000001'"));
        prepareList(dm, DocKind::Payment);
        QWidget main;
        auto *w = new Tfrputlist(dm, &main);
        w->show();
        w->detailClick();
        MoneyEditor *e = editorOf(w);
        QVERIFY(e);
        // The registered function acts on the next modal dialog: it types 999 into the box named
        // Edit and clicks OkButton.
        test::onModal([](QWidget *input) {
            QTest::keyClicks(input->findChild<QLineEdit *>(S("Edit")), S("999"));
            input->findChild<QPushButton *>(S("OkButton"))->click();
        });
        e->reverseClick();
        // QList::value gives an empty string on an empty list instead of asserting, so a missing
        // message fails the comparison cleanly.
        QCOMPARE(m_prompts.messages.value(m_prompts.messages.size() - 1),
                 S("输入操作员密码错误,请重新操作！"));
        // No confirmation question is reached, cancel stays false, and the provider's balance
        // stays 500.
        QVERIFY(m_prompts.questions.isEmpty());
        QVERIFY(!c.scalar(S("select cancel from putlist where intno='0000000001'")).toBool());
        QCOMPARE(num(c, S("select balance from provider where id='000001'")), 500.0);
        e->quitClick();
        w->close();
    }

    // An amount typed into the grid is kept by Enter and by a tool bar button alike.
    void typedAmountsAreKept() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        seed(dm);
        QWidget main;
        for (DocKind kind : {DocKind::Receipt, DocKind::Payment, DocKind::Transfer}) {
            prepareList(dm, kind);
            auto *w = createMoneyList(dm, kind, &main);
            w->show();
            w->ToolButton5Click();
            MoneyEditor *e = editorOf(w);
            e->activateWindow();
            QApplication::setActiveWindow(e);
            // The last model row is the ordinary line; its intno key is used to read the stored
            // amount back from the line table.
            const int row = e->lineModel()->rowCount() - 1;
            const QString key = e->lines()->value(row, e->lines()->fieldIndex(S("intno"))).toString();
            const int amount = e->lineModel()->columnOf(S("amount"));
            auto stored = [&] {
                return num(c, S("select amount from %1 where intno=:p").arg(docKind(kind).lineTable),
                           {{"p", key}});
            };
            e->DBGrid1->setFocus();
            e->DBGrid1->setCurrentIndex(e->lineModel()->index(row, amount));
            QApplication::processEvents();
            // Digits typed into the cell and committed with Enter are stored: 300.
            typeDigits(S("300"));
            press(Qt::Key_Return);
            QCOMPARE(stored(), 300.0);
            e->DBGrid1->setFocus();
            e->DBGrid1->setCurrentIndex(e->lineModel()->index(row, amount));
            QApplication::processEvents();
            // The digits 250 are still in the cell's editor when the toolbar's 刷新 fires; it
            // commits them before recalculating, so 250 is stored.
            typeDigits(S("250"));
            e->ToolButton3->trigger(); // 刷新
            QCOMPARE(stored(), 250.0);
            // Transfers are left out of the Edit5 check; the other kinds show the new amount total
            // of 250.00.
            if (kind != DocKind::Transfer)
                QCOMPARE(e->Edit5->text(), S("250.00"));
            e->quitClick();
            w->close();
            QCoreApplication::processEvents();
        }
    }

    // The editor belongs to its list, the list to the main window.
    void editorStaysInFrontOfItsList() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        seed(dm);
        QWidget main;
        // The main widget is shown so that it has a window handle to be a transient parent.
        main.show();
        prepareList(dm, DocKind::Payment);
        auto *w = new Tfrputlist(dm, &main);
        w->show();
        w->ToolButton5Click();
        MoneyEditor *e = editorOf(w);
        QVERIFY(QTest::qWaitForWindowExposed(e));
        // The editor's window is transient for the list's, and the list's for main's, so the
        // window system keeps each in front of its owner.
        QCOMPARE(e->windowHandle()->transientParent(), w->windowHandle());
        QCOMPARE(w->windowHandle()->transientParent(), main.windowHandle());
        // The list is disabled for as long as its editor is open.
        QVERIFY(!w->isEnabled());
        e->quitClick();
        w->close();
    }

    // 刷新 and the party lookup read the editor's own header row again, no other row of the list.
    void commandsReReadTheirOwnDocumentOnly() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        seed(dm);
        addHeader(c, S("getlist"), S("0000000001"), QDate(2026, 1, 5), S("C01"), S("甲公司"));
        addHeader(c, S("getlist"), S("0000000002"), QDate(2026, 1, 6), S("C01"), S("甲公司"));
        // Only document 2 gets a line, a carry-over line; document 1 has none.
        c.exec(S("insert into getdetail (intno, mainintno, spmc) values ('0000000001', '0000000002', :n)"),
               {{"n", kCarryOverName}});
        prepareList(dm, DocKind::Receipt);
        QWidget main;
        auto *w = new Tfrgetlist(dm, &main);
        w->show();
        Dataset *ds = w->dataset();
        const int rows = ds->recordCount();
        auto summaryOf = [ds](const QString &no) {
            for (int r = 0; r < ds->recordCount(); ++r)
                if (ds->value(r, ds->fieldIndex(S("intno"))).toString() == no)
                    return ds->value(r, ds->fieldIndex(S("summary"))).toString();
            return S("<none>");
        };
        QVERIFY(ds->locate(S("intno"), S("0000000002")));
        w->detailClick();
        MoneyEditor *e = editorOf(w);
        QVERIFY(e);
        // Document 1's summary is changed in the database behind the list's back.
        c.exec(S("update getlist set summary='别处改的' where intno='0000000001'"));
        e->refreshClick();
        e->Edit2Exit();
        // Neither 刷新 nor the party lookup reread document 1, so the list's copy of it stays empty;
        // the row count and the current row stay as they were.
        QCOMPARE(summaryOf(S("0000000001")), QString());
        QCOMPARE(ds->recordCount(), rows);
        QCOMPARE(ds->value(S("intno")).toString(), S("0000000002"));
        // Document 2's own summary is rewritten, with nothing after the colon because no line has
        // an account.
        QCOMPARE(ds->value(S("summary")).toString(), S("客户甲公司付款到现金银行帐:"));
        e->quitClick();
        QCOMPARE(summaryOf(S("0000000001")), QString());
        w->close();
    }

    // What the operator is told when posting is refused, kind by kind.
    void postingRefusalsInTheirOrder() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        seed(dm);
        QWidget main;
        const struct {
            DocKind kind;
            const char *code;
            // The messages are expected in exactly this order, each list holding everything the
            // recorder caught during one 过帐.
            QStringList messages;
        } cases[] = {
            {DocKind::Receipt, "X9", {S("查无此客户号！"), S("查无此客户号！"), kReceiptNotAvailable}},
            {DocKind::Payment, "X9", {S("查无此供应商号！"), S("查无此供应商号,不能过帐！")}},
            {DocKind::Transfer, "X9", {S("查无此银行号！"), S("查无此银行号,不能过帐！")}},
            {DocKind::Receipt, "0000000000", {S("没有选取客户,不能过帐！"), kReceiptNotAvailable}},
            {DocKind::Payment, "0", {S("没有选取供应商,不能过帐！")}},
            {DocKind::Transfer, "", {S("没有选取现金银行,不能过帐！")}},
        };
        for (const auto &k : cases) {
            prepareList(dm, k.kind);
            auto *w = createMoneyList(dm, k.kind, &main);
            w->show();
            w->ToolButton5Click();
            MoneyEditor *e = editorOf(w);
            // The code is put in the box without the lookup, so 过帐 itself finds the missing or
            // unknown party. The code 0000000000 for receipts, 0 for payments, and an empty code
            // for transfers all count as no party chosen.
            e->Edit2->setText(S(k.code));
            m_prompts.messages.clear();
            e->ToolButton4->trigger();
            QCOMPARE(m_prompts.messages, k.messages);
            // Whatever the refusal, the header's pass flag stays false.
            QVERIFY(!dm.ADOCon
                         .scalar(S("select pass from %1 where intno=:p").arg(docKind(k.kind).headerTable),
                                 {{"p", e->docNo()}})
                         .toBool());
            e->quitClick();
            w->close();
            QCoreApplication::processEvents();
        }
    }

    void pickersWriteIntoTheHeader() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        seed(dm);
        // The employee's name is stored with trailing spaces; the picker writes it into Edit16
        // trimmed.
        exec(dm.ADOCon, "insert into employee (intno, id, name) values ('0001', '01', '赵六  ')");
        QWidget main;
        const struct {
            DocKind kind;
            // The caller codes each picker must report, by kind, for the employee picker and the
            // party picker.
            int employeeCode, partyCode;
            const char *party;
        } cases[] = {{DocKind::Receipt, 13, 13, "C01"},
                     {DocKind::Payment, 14, 14, kMaker},
                     {DocKind::Transfer, 28, 37, "201"}};
        for (const auto &k : cases) {
            prepareList(dm, k.kind);
            auto *w = createMoneyList(dm, k.kind, &main);
            w->show();
            w->ToolButton5Click();
            MoneyEditor *e = editorOf(w);
            e->openEmployeePicker();
            auto *emp = e->findChild<TFremployee *>();
            QVERIFY(emp);
            QCOMPARE(emp->callerCode(), k.employeeCode);
            // The dataset's first row is the only employee in the office.
            dm.AQemployee->first();
            emp->pickClick();
            QCOMPARE(e->Edit16->text(), S("赵六"));

            e->Edit2->clear();
            e->openPartyPicker();
            // The party picker's class depends on the kind; each is cast to MasterListWindow to
            // reach callerCode, dataset and pickClick.
            MasterListWindow *party =
                k.kind == DocKind::Receipt   ? static_cast<MasterListWindow *>(e->findChild<TFrcustomer *>())
                : k.kind == DocKind::Payment ? static_cast<MasterListWindow *>(e->findChild<TFrprovider *>())
                                             : e->findChild<TFrbank *>();
            QVERIFY(party);
            QCOMPARE(party->callerCode(), k.partyCode);
            // whatever group the window shows at first: the whole table
            party->dataset()->close();
            party->dataset()->setSql(S("SELECT * from ") + (k.kind == DocKind::Receipt   ? S("customer")
                                                            : k.kind == DocKind::Payment ? S("provider")
                                                                                         : S("bank")));
            party->dataset()->open();
            QVERIFY(party->dataset()->locate(S("id"), S(k.party)));
            party->pickClick();
            QCOMPARE(e->Edit2->text(), S(k.party));
            e->quitClick();
            w->close();
            QCoreApplication::processEvents();
        }
    }

    void menuKeysOpenTheLists() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        // Registers the accounts commands, so that the menu keys M46 to M48 resolve to the three
        // lists.
        registerAccountsCommands();
        const struct {
            const char *key, *caption;
            DocKind kind;
        } keys[] = {{"M46", "收款单据", DocKind::Receipt},
                    {"M47", "查询付款单", DocKind::Payment},
                    {"M48", "查询银行转帐单", DocKind::Transfer}};
        QWidget main;
        for (const auto &k : keys) {
            prepareList(dm, k.kind);
            test::menuKeyOpensList<MoneyListWindow>(dm, main, S(k.key), S(k.caption));
            // The helper's checks return only from the helper, so the loop stops here at the first
            // failure instead of running the remaining keys.
            if (QTest::currentTestFailed())
                return;
        }
    }

    void screenshots() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        seed(dm);
        // One posted document and one posted-and-reversed document, so the receipt list shows both
        // row colours in its picture.
        addHeader(c, S("getlist"), S("0000000001"), QDate(2026, 1, 5), S("C01"), S("甲公司"), true);
        addHeader(c, S("getlist"), S("0000000002"), QDate(2026, 1, 6), S("C01"), S("甲公司"), true, true);
        QWidget main;
        for (DocKind kind : {DocKind::Receipt, DocKind::Payment, DocKind::Transfer}) {
            prepareList(dm, kind);
            auto *w = createMoneyList(dm, kind, &main);
            w->resize(900, 400);
            w->show();
            // Only the receipt list is saved as a picture; each kind's editor and voucher are
            // saved under its billType.
            if (kind == DocKind::Receipt)
                w->grab().save(QDir::temp().filePath(S("money_list.png")));
            w->ToolButton5Click();
            MoneyEditor *e = editorOf(w);
            e->Edit2->setText(kind == DocKind::Receipt   ? S("C01")
                              : kind == DocKind::Payment ? S(kMaker)
                                                         : S("201"));
            e->Edit2Exit();
            e->lines()->last();
            pickAccount(dm, e, kind == DocKind::Transfer ? "102" : "101");
            typeCell(e, "amount", 300);
            // Transfers get a rate of 7.5 on their line; receipts and payments get a deduction of
            // 20.
            if (kind == DocKind::Transfer)
                typeCell(e, "rebate", 7.5);
            else
                typeCell(e, "deduck", 20);
            e->refreshClick();
            e->grab().save(QDir::temp().filePath(S("money_editor_%1.png").arg(docKind(kind).billType)));
            const QString voucher =
                QDir::temp().filePath(S("money_voucher_%1.pdf").arg(docKind(kind).billType));
            // The preview hook writes the voucher straight to a PDF in the temporary directory,
            // and the printer hook declines, so nothing is printed.
            MoneyPrintHooks::preview = [voucher](report::Report &r, QWidget *) {
                report::exportPdf(r, voucher);
            };
            MoneyPrintHooks::askPrinter = [](QWidget *, QPrinter &, int) { return false; };
            e->printClick();
            e->quitClick();
            w->close();
            QCoreApplication::processEvents();
        }
    }

    // A transfer between two accounts of one currency starts at rate 1, so the money sent arrives;
    // a line whose incoming amount is 0 while money goes out is not posted.
    void transferRateStartsAtOneAndAZeroIncomingIsRefused() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        seed(dm);
        QWidget main;
        MoneyListWindow *w = nullptr;
        MoneyEditor *e = clickNew(dm, &main, DocKind::Transfer, w);
        QVERIFY(e);
        typeAndTab(e->Edit2, S("201")); // into 中行 (人民币)
        QCOMPARE(e->Edit3->text(), S("中行"));
        const int row = e->lineModel()->rowCount() - 1;
        pickAccountByClicks(dm, e, row, "101"); // out of 现金 (人民币)
        // Both accounts are in 人民币, so the rate starts at 1 without any typing.
        QCOMPARE(lineValue(e, row, "rebate"), 1.0);
        typeIntoCell(e, row, "amount", S("2000"));
        // The incoming amount is 2000 × 1 = 2000.
        QCOMPARE(lineValue(e, row, "pay"), 2000.0);
        QPointer<MoneyEditor> alive(e);
        e->ToolButton4->trigger(); // 过帐
        QTRY_VERIFY(!alive);
        // Account 101 falls from 1000 to 1000 - 2000 = -1000, and account 201 rises from 5000 to
        // 7000.
        QCOMPARE(bankBalance(c, "101"), -1000.0);
        QCOMPARE(bankBalance(c, "201"), 7000.0);
        w->close();
        QCoreApplication::processEvents();

        // another currency keeps its rate to be typed; left at 0 the posting refuses
        e = clickNew(dm, &main, DocKind::Transfer, w);
        typeAndTab(e->Edit2, S("201"));
        // The row found in the first document is reused; a second new transfer has the same two
        // lines.
        pickAccountByClicks(dm, e, row, "102"); // 工行 (美元)
        // Account 102 is in 美元, so its rate stays 0 until one is typed.
        QCOMPARE(lineValue(e, row, "rebate"), 0.0);
        typeIntoCell(e, row, "amount", S("100"));
        m_prompts.messages.clear();
        e->ToolButton4->trigger();
        // With 100 going out and 0 coming in, posting refuses with kTransferNothingIncoming, keeps
        // the editor open, and changes no balance.
        QCOMPARE(m_prompts.messages, QStringList{kTransferNothingIncoming});
        QVERIFY(e->isVisible());
        QCOMPARE(bankBalance(c, "102"), 0.0);
        QCOMPARE(bankBalance(c, "201"), 7000.0);
        QVERIFY(!c.scalar(S("select pass from tranlist where intno=:p"), {{"p", e->docNo()}}).toBool());
        // ToolButton7 is the editor's 退回.
        e->ToolButton7->trigger();
        w->close();
        QCoreApplication::processEvents();
    }

    // 退回 takes the blank lines of its own document away, of every money kind.
    void closingAnEditorRemovesItsBlankLines() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        seed(dm);
        QWidget main;
        for (DocKind kind : {DocKind::Receipt, DocKind::Payment, DocKind::Transfer}) {
            MoneyListWindow *w = nullptr;
            MoneyEditor *e = clickNew(dm, &main, kind, w);
            QVERIFY(e);
            const QString no = e->docNo();
            const QString table = docKind(kind).lineTable;
            // the first line holds a figure, so that 退回 keeps the document (a new one nobody
            // filled goes whole)
            c.exec(S("update %1 set amount = 1, spmc = :n where mainintno = :p and spmc is null").arg(table),
                   {{"p", no}, {"n", S("现金")}});
            // 新增 adds a blank third line, after the carry-over line and the filled line.
            e->ToolButton1->trigger(); // 新增: a blank line
            QCOMPARE(
                c.scalar(S("select count(*) from %1 where mainintno=:p").arg(table), {{"p", no}}).toInt(), 3);
            QPointer<MoneyEditor> alive(e);
            e->ToolButton7->trigger(); // 退回
            QTRY_VERIFY(!alive);
            // After 退回 only the carry-over line and the filled line remain; the blank line is
            // deleted.
            QCOMPARE(
                c.scalar(S("select count(*) from %1 where mainintno=:p").arg(table), {{"p", no}}).toInt(), 2);
            w->close();
            QCoreApplication::processEvents();
        }
    }

    // 退回 of a new document whose header was typed into keeps it as stored; only one nobody typed
    // into goes.
    void quitKeepsANewDocumentWhoseHeaderWasTyped() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        seed(dm);
        QWidget main;
        // Which header box is typed into before 退回, or none at all.
        enum Box { Nothing, Employee, Party, Note };
        const struct {
            DocKind kind;
            Box box;
        } cases[] = {
            {DocKind::Receipt, Employee}, {DocKind::Receipt, Party},   {DocKind::Payment, Employee},
            {DocKind::Transfer, Note},    {DocKind::Receipt, Note},    {DocKind::Payment, Note},
            {DocKind::Receipt, Nothing},  {DocKind::Transfer, Nothing},
        };
        for (const auto &k : cases) {
            MoneyListWindow *w = nullptr;
            MoneyEditor *e = clickNew(dm, &main, k.kind, w);
            QVERIFY(e);
            const QString no = e->docNo();
            switch (k.box) {
            case Employee:
                typeAndTab(e->Edit16, S("Wang"));
                break;
            case Party:
                typeAndTab(e->Edit2, S("C01"));
                break;
            case Note:
                // The note is typed into Memo1 without leaving it, so 退回 must still store it.
                e->Memo1->setFocus(Qt::MouseFocusReason);
                QTest::keyClicks(e->Memo1, S("by Friday"));
                break;
            case Nothing:
                break;
            }
            QPointer<MoneyEditor> alive(e);
            e->ToolButton7->trigger(); // 退回
            QTRY_VERIFY(!alive);
            const QString header = docKind(k.kind).headerTable;
            // The document stays stored unless nothing was typed into it; when it stays, the typed
            // value is found in the matching column.
            QCOMPARE(c.scalar(S("select count(*) from %1 where intno=:p").arg(header), {{"p", no}}).toInt(),
                     k.box == Nothing ? 0 : 1);
            if (k.box == Employee)
                QCOMPARE(c.scalar(S("select employeename from %1 where intno=:p").arg(header), {{"p", no}})
                             .toString(),
                         S("Wang"));
            if (k.box == Party)
                QCOMPARE(c.scalar(S("select customerid from %1 where intno=:p").arg(header), {{"p", no}})
                             .toString(),
                         S("C01"));
            if (k.box == Note)
                QCOMPARE(c.scalar(S("select remark from %1 where intno=:p").arg(header), {{"p", no}}).toString(),
                         S("by Friday"));
            w->close();
            QCoreApplication::processEvents();
        }
    }

    // What was typed into a new document's header (the person in charge, the note) is stored by
    // 退回, by 刷新 and by 过帐, in every kind; the hidden 单据号 nobody typed into stays NULL, and
    // 附加说明, which 刷新 and 过帐 make of the lines, takes no typing. The document reopened from
    // the list and left with 退回 writes nothing at all.
    void typedHeaderIsKeptBy_data() {
        QTest::addColumn<DocKind>("kind");
        QTest::addColumn<QString>("how");
        // One row for each kind and each way of leaving, named after the header table and the
        // action.
        for (DocKind kind : {DocKind::Receipt, DocKind::Payment, DocKind::Transfer})
            for (const char *how : {"退回", "刷新", "过帐"})
                QTest::addRow("%s, %s", qPrintable(docKind(kind).headerTable), how) << kind << S(how);
    }
    void typedHeaderIsKeptBy() {
        QFETCH(DocKind, kind);
        QFETCH(QString, how);
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        seed(dm);
        QWidget main;
        MoneyListWindow *w = nullptr;
        MoneyEditor *e = clickNew(dm, &main, kind, w);
        QVERIFY(e);
        const QString no = e->docNo();
        const QString header = docKind(kind).headerTable;
        // The party, an account and an amount of 10 make a document that 过帐 can post.
        typeAndTab(e->Edit2, kind == DocKind::Receipt ? S("C01") : (kind == DocKind::Payment ? S(kMaker) : S("201")));
        e->lines()->last();
        pickAccount(dm, e, "101");
        typeIntoCell(e, e->lines()->recordCount() - 1, "amount", S("10"));
        typeAndTab(e->Edit16, S("Wang"));
        e->Memo1->setFocus(Qt::MouseFocusReason);
        QTest::keyClicks(e->Memo1, S("by Friday"));
        // Edit9 is read-only, so the typed "mine" never reaches it; 刷新 and 过帐 build it from the
        // lines.
        QVERIFY(e->Edit9->isReadOnly());
        e->Edit9->setFocus(Qt::MouseFocusReason);
        QTest::keyClicks(e->Edit9, S("mine"));
        QVERIFY(!e->Edit9->text().contains(S("mine")));
        QPointer<MoneyEditor> alive(e);
        // Clicks the toolbar widget that shows the action, as a mouse would, instead of triggering
        // the action.
        auto click = [&](QAction *a) { QTest::mouseClick(e->ToolBar1->widgetForAction(a), Qt::LeftButton); };
        if (how == S("刷新"))
            click(e->ToolButton3);
        else if (how == S("过帐"))
            click(e->ToolButton4);
        // 退回 is clicked only if the editor is still open: after 退回 itself or after 刷新, but not
        // after a 过帐 that has closed the editor.
        if (alive)
            click(e->ToolButton7); // 退回
        QTRY_VERIFY(!alive);
        // test::g_errors collects errors raised during the test, and it must stay empty.
        QCOMPARE(test::g_errors, QStringList());
        auto stored = [&](const char *column) {
            return c.scalar(S("select %1 from %2 where intno=:p").arg(S(column), header), {{"p", no}});
        };
        // pass is true only in the 过帐 rows, while the employee name and the note are stored by all
        // three ways of leaving.
        QCOMPARE(stored("pass").toBool(), how == S("过帐"));
        QCOMPARE(stored("employeename").toString(), S("Wang"));
        QCOMPARE(stored("remark").toString(), S("by Friday"));
        if (kind != DocKind::Transfer) // the transfer's 刷新 stores its hidden box too
            QVERIFY(stored("djh").isNull());

        // reopened and left: nothing written
        const auto before = test::tableContents(c, {}, {});
        // The list dataset is refreshed so the stored document is listed and can be opened from
        // it.
        w->dataset()->refresh();
        e = test::openFromList<MoneyEditor>(w, w->dataset(), no);
        QVERIFY(e);
        alive = e;
        QCOMPARE(e->Memo1->toPlainText(), S("by Friday"));
        click(e->ToolButton7);
        QTRY_VERIFY(!alive);
        const QStringList changes = test::describeChanges(before, test::tableContents(c, {}, {}));
        QVERIFY2(changes.isEmpty(), qPrintable(changes.join(QLatin1Char('\n'))));
        QCOMPARE(test::g_errors, QStringList());
        w->close();
        QCoreApplication::processEvents();
    }

    // A line holding only a typed 备注 is no blank line: 退回 of a new document keeps the
    // document and the line with its note, in every kind, also after a refused posting.
    void aLineWithOnlyANoteStays() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        seed(dm);
        QWidget main;
        for (DocKind kind : {DocKind::Receipt, DocKind::Payment, DocKind::Transfer}) {
            for (bool post : {false, true}) {
                MoneyListWindow *w = nullptr;
                MoneyEditor *e = clickNew(dm, &main, kind, w);
                QVERIFY(e);
                const QString no = e->docNo();
                const QString table = docKind(kind).lineTable;
                const int row = e->lines()->recordCount() - 1;
                // A new document has exactly two lines, so row 1 is the ordinary line.
                QCOMPARE(row, 1);
                QVERIFY(e->lineModel()->setData(
                    e->lineModel()->index(row, e->lineModel()->columnOf(S("remark"))), S("下月再付")));
                if (post) {
                    QPointer<MoneyEditor> alive(e);
                    // Posting is refused because no party was chosen, and the editor must stay
                    // open.
                    e->ToolButton4->trigger(); // 过帐, refused
                    QCoreApplication::processEvents();
                    QVERIFY(alive);
                }
                QPointer<MoneyEditor> alive(e);
                e->ToolButton7->trigger(); // 退回
                QTRY_VERIFY(!alive);
                QCOMPARE(c.scalar(S("select count(*) from %1 where intno=:p").arg(docKind(kind).headerTable),
                                  {{"p", no}})
                             .toInt(),
                         1);
                QCOMPARE(c.scalar(S("select count(*) from %1 where mainintno=:p").arg(table), {{"p", no}}).toInt(),
                         2);
                // The lowest line key of the document is its carry-over line, so the subquery
                // excludes it and reads the ordinary line's remark.
                QCOMPARE(c.scalar(S("select remark from %1 where mainintno=:p and intno<>(select min(intno) "
                                    "from %1 where mainintno=:p)")
                                      .arg(table),
                                  {{"p", no}})
                             .toString(),
                         S("下月再付"));
                w->close();
                QCoreApplication::processEvents();
            }
        }
    }

    // The account list stays open over the editor: the operator may click the carry-over line
    // before 选中, which then writes nothing into it and leaves the list open.
    void accountPickerRefusesTheCarryOverLine() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        seed(dm);
        QWidget main;
        for (DocKind kind : {DocKind::Receipt, DocKind::Payment, DocKind::Transfer}) {
            MoneyListWindow *w = nullptr;
            MoneyEditor *e = clickNew(dm, &main, kind, w);
            QVERIFY(e);
            const QString table = docKind(kind).lineTable;
            // The carry-over line's key is the document's lowest line intno.
            const QString firstKey =
                c.scalar(S("select min(intno) from %1 where mainintno=:p").arg(table), {{"p", e->docNo()}})
                    .toString();
            QTest::mouseClick(e->DBGrid1->viewport(), Qt::LeftButton, {}, cellCentre(e, 1, "sphh"));
            QTest::mouseDClick(e->DBGrid1->viewport(), Qt::LeftButton, {}, cellCentre(e, 1, "sphh"));
            QApplication::processEvents();
            QPointer<TFrbank> bank = e->findChild<TFrbank *>();
            QVERIFY(bank);
            // While the picker stays open, a click on row 0 moves the lines' current record to the
            // carry-over line.
            QTest::mouseClick(e->DBGrid1->viewport(), Qt::LeftButton, {}, cellCentre(e, 0, "spmc"));
            QCOMPARE(e->lines()->recNo(), 0);
            QVERIFY(bank->dataset()->locate(S("id"), S("102")));
            m_prompts.messages.clear();
            bank->ToolButton7->trigger(); // 选中
            QApplication::processEvents();
            // 选中 there says kNoLineMoney and leaves the picker open; the carry-over line keeps its
            // name and gets no account or currency.
            QCOMPARE(m_prompts.messages, QStringList{kNoLineMoney});
            QVERIFY(bank);
            QSqlQuery q =
                c.exec(S("select spmc, sphh, spec from %1 where intno=:p").arg(table), {{"p", firstKey}});
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toString(), kCarryOverName);
            QVERIFY(q.value(1).toString().isEmpty());
            QVERIFY(q.value(2).toString().isEmpty());
            // back on the ordinary line, 选中 writes as before
            QTest::mouseClick(e->DBGrid1->viewport(), Qt::LeftButton, {}, cellCentre(e, 1, "sphh"));
            bank->ToolButton7->trigger();
            QApplication::processEvents();
            // Back on row 1, 选中 writes account 102 into the ordinary line, and the picker closes,
            // which the QPointer shows by becoming null.
            QCOMPARE(c.scalar(S("select sphh from %1 where mainintno=:p and intno<>:k").arg(table),
                              {{"p", e->docNo()}, {"k", firstKey}})
                         .toString(),
                     S("102"));
            QVERIFY(!bank);
            e->ToolButton7->trigger(); // 退回
            w->close();
            QCoreApplication::processEvents();
        }
    }

    // A code typed into the account cell is looked up and taken as 选中 takes it; an unknown code is
    // said and changes nothing.
    void aTypedAccountCodeIsTaken() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        seed(dm);
        QWidget main;
        const std::pair<DocKind, const char *> kinds[] = {
            {DocKind::Receipt, "C01"}, {DocKind::Payment, kMaker}, {DocKind::Transfer, "201"}};
        for (const auto &[kind, party] : kinds) {
            MoneyListWindow *w = nullptr;
            MoneyEditor *e = clickNew(dm, &main, kind, w);
            QVERIFY(e);
            enterParty(e, party);
            const QString table = docKind(kind).lineTable;
            // Reads a field of the ordinary line, skipping the carry-over line by its name, and
            // trims the stored text.
            const auto stored = [&](const char *col) {
                return c.scalar(S("select %1 from %2 where mainintno=:p and (spmc is null or spmc<>:c)")
                                    .arg(S(col), table),
                                {{"p", e->docNo()}, {"c", kCarryOverName}})
                    .toString()
                    .trimmed();
            };
            m_prompts.messages.clear();
            // Typing 102 into the account cell and tabbing out takes the account as 选中 would: sphh
            // 102 and spmc 工行, both in the table and in the editor, with no message.
            typeIntoCell(e, 1, "sphh", S("102"));
            QApplication::processEvents();
            QVERIFY2(m_prompts.messages.isEmpty(), qPrintable(m_prompts.messages.join('|')));
            QCOMPARE(stored("sphh"), S("102"));
            QCOMPARE(stored("spmc"), S("工行"));
            QCOMPARE(e->lines()->value(1, e->lines()->fieldIndex(S("spmc"))).toString().trimmed(), S("工行"));

            // The unknown code 999 only says 查无此银行编号！, keeps 102 stored, and opens no picker.
            typeIntoCell(e, 1, "sphh", S("999"));
            QApplication::processEvents();
            QCOMPARE(m_prompts.messages, QStringList{S("查无此银行编号！")});
            QCOMPARE(stored("sphh"), S("102"));
            QVERIFY(!e->findChild<TFrbank *>()); // typing opens no list
            e->ToolButton7->trigger(); // 退回
            w->close();
            QCoreApplication::processEvents();
        }
    }

    // An Enter through a line's account cell commits the cell once, into its own line, and the grid
    // is handed back no editor it has already let go: with nothing typed nothing is written, a typed
    // code is taken into that line alone.
    void anEnterThroughTheAccountCellCommitsItOnce_data() {
        QTest::addColumn<DocKind>("kind");
        for (DocKind kind : {DocKind::Receipt, DocKind::Payment, DocKind::Transfer})
            QTest::addRow("%s", qPrintable(docKind(kind).headerTable)) << kind;
    }
    void anEnterThroughTheAccountCellCommitsItOnce() {
        QFETCH(DocKind, kind);
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        seed(dm);
        QWidget main;
        MoneyListWindow *w = nullptr;
        MoneyEditor *e = clickNew(dm, &main, kind, w);
        QVERIFY(e);
        const QString no = e->docNo();
        typeAndTab(e->Edit2, kind == DocKind::Receipt ? S("C01") : (kind == DocKind::Payment ? S(kMaker) : S("201")));
        e->lines()->last();
        pickAccount(dm, e, "101");
        typeIntoCell(e, 1, "amount", S("10"));
        QPointer<MoneyEditor> alive(e);
        // 退回 keeps the document, which has an amount; it is reopened from the list with its two
        // lines.
        QTest::mouseClick(e->ToolBar1->widgetForAction(e->ToolButton7), Qt::LeftButton); // 退回
        QTRY_VERIFY(!alive);
        w->dataset()->refresh();
        e = test::openFromList<MoneyEditor>(w, w->dataset(), no);
        QVERIFY(e);
        alive = e;
        QCOMPARE(e->lines()->recordCount(), 2);

        // what Qt says of the grid's editors while the keys go through
        static QStringList warnings;
        warnings.clear();
        // Installs the handler on construction and reinstalls the previous one in the destructor,
        // so the handler is removed whenever the test leaves this scope.
        struct Handler {
            QtMessageHandler previous = qInstallMessageHandler([](QtMsgType t, const QMessageLogContext &,
                                                                  const QString &m) {
                // Debug and info messages and the plugin-support notice are ignored; any other
                // message from Qt counts as a warning.
                if (t != QtDebugMsg && t != QtInfoMsg && !m.startsWith(QLatin1String("This plugin does not support")))
                    warnings << m;
            });
            ~Handler() { qInstallMessageHandler(previous); }
        } handler;
        m_prompts.messages.clear();
        const int sphh = e->lineModel()->columnOf(S("sphh"));
        const auto cell = [&](int row) { return e->lineModel()->index(row, sphh); };

        // opened with F2 and left with Enter, nothing typed: the carry-over line and an account line
        const auto before = test::tableContents(c, {}, {});
        for (int row : {0, 1}) {
            // F2 opens an editor widget on the cell, and Enter must close it again with no
            // warning, no write, and the current index left on the same cell.
            test::clickCell(e, e->DBGrid1, row, sphh);
            press(Qt::Key_F2);
            QVERIFY(e->DBGrid1->indexWidget(cell(row)));
            press(Qt::Key_Return);
            test::closeLater();
            QCOMPARE(warnings, QStringList());
            QVERIFY(!e->DBGrid1->indexWidget(cell(row)));
            QCOMPARE(e->DBGrid1->currentIndex(), cell(row));
        }
        const QStringList changes = test::describeChanges(before, test::tableContents(c, {}, {}));
        QVERIFY2(changes.isEmpty(), qPrintable(changes.join(QLatin1Char('\n'))));

        // a code typed over the account line's and left with Enter
        test::clickCell(e, e->DBGrid1, 1, sphh);
        // Typing over the account line's cell starts an edit without F2, and Enter commits 102
        // into that line only.
        typeDigits(S("102"));
        press(Qt::Key_Return);
        test::closeLater();
        QCOMPARE(warnings, QStringList());
        QCOMPARE(m_prompts.messages, QStringList());
        QCOMPARE(test::g_errors, QStringList());
        const auto key = [&](int row) { return e->lines()->value(row, e->lines()->fieldIndex(S("intno"))).toString(); };
        const QString carryOver = key(0), account = key(1);
        auto stored = [&](const char *column, const QString &line) {
            return c.scalar(S("select %1 from %2 where intno=:i").arg(S(column), docKind(kind).lineTable), {{"i", line}})
                .toString()
                .trimmed();
        };
        // The account line gets 102 and 工行, while the carry-over line keeps its name and no
        // account; the current row stays 1.
        QCOMPARE(stored("sphh", account), S("102"));
        QCOMPARE(stored("spmc", account), S("工行"));
        QCOMPARE(stored("sphh", carryOver), QString());
        QCOMPARE(stored("spmc", carryOver), kCarryOverName);
        QCOMPARE(e->DBGrid1->currentIndex().row(), 1);

        QTest::mouseClick(e->ToolBar1->widgetForAction(e->ToolButton7), Qt::LeftButton); // 退回
        QTRY_VERIFY(!alive);
        QCOMPARE(warnings, QStringList());
        w->close();
        QCoreApplication::processEvents();
    }

    // A deduction on a line without an account would move the party's balance with no account and
    // no ledger row: the posting refuses it as it refuses an amount without an account.
    void aDeductionWithoutAccountIsNotPosted() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        seed(dm);
        QWidget main;
        MoneyListWindow *w = nullptr;
        MoneyEditor *e = clickNew(dm, &main, DocKind::Receipt, w);
        typeAndTab(e->Edit2, S("C01"));
        const int row = e->lineModel()->rowCount() - 1;
        // Only a deduction of 50 is typed, on a line with no account.
        typeIntoCell(e, row, "deduck", S("50"));
        // The deduction total is shown at once as 50.00.
        QCOMPARE(e->Edit15->text(), S("50.00"));
        m_prompts.messages.clear();
        e->ToolButton4->trigger();
        // Posting refuses with kLineWithoutAccount, the customer's balance stays 1000, and pass
        // stays false.
        QVERIFY(m_prompts.messages.contains(kLineWithoutAccount));
        QVERIFY(e->isVisible());
        QCOMPARE(num(c, S("select balance from customer where id='C01'")), 1000.0);
        QVERIFY(!c.scalar(S("select pass from getlist where intno=:p"), {{"p", e->docNo()}}).toBool());
        e->ToolButton7->trigger();
        w->close();
        QCoreApplication::processEvents();
    }

    // The close box of a list whose editor is open leaves both as they are.
    void aListStaysOpenUnderItsEditor() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        seed(dm);
        QWidget main;
        MoneyListWindow *w = nullptr;
        MoneyEditor *e = clickNew(dm, &main, DocKind::Receipt, w);
        QPointer<MoneyEditor> alive(e);
        e->Memo1->setPlainText(S("typed"));
        w->windowHandle()->close(); // the window manager's close box
        QApplication::processEvents();
        // Both the list and its editor stay visible after the close request.
        QVERIFY(w->isVisible());
        QVERIFY(alive && alive->isVisible());
        e->ToolButton7->trigger();
        QTRY_VERIFY(!alive);
        QVERIFY(w->isEnabled());
        // Once the editor is gone and the list is enabled again, the same close request does close
        // it.
        w->windowHandle()->close();
        QApplication::processEvents();
        QVERIFY(!w->isVisible());
        Q_UNUSED(c);
    }

    // Picking the party with the picker fills the name at once, without leaving the box.
    void pickingThePartyFillsItsNameAtOnce() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        seed(dm);
        QWidget main;
        MoneyListWindow *w = nullptr;
        MoneyEditor *e = clickNew(dm, &main, DocKind::Receipt, w);
        // A double click into the party box opens the customer picker.
        QTest::mouseDClick(e->Edit2, Qt::LeftButton);
        auto *cust = e->findChild<TFrcustomer *>();
        QVERIFY(cust);
        // the row found in the whole table, whatever group the window shows at first
        cust->dataset()->close();
        cust->dataset()->setSql(S("SELECT * from customer"));
        cust->dataset()->open();
        QVERIFY(cust->dataset()->locate(S("id"), S("C01")));
        cust->ToolButton7->trigger(); // 选中
        QApplication::processEvents();
        QCOMPARE(e->Edit2->text(), S("C01"));
        QCOMPARE(e->Edit3->text(), S("甲公司"));
        QCOMPARE(e->Edit4->text(), S("张三"));
        // The name, the contact and the balance are filled as soon as 选中 fires, without Edit2Exit.
        QCOMPARE(e->Edit7->text(), S("1000.00"));
        e->ToolButton7->trigger();
        QApplication::processEvents();
        // the transfer's receiving account likewise
        e = clickNew(dm, &main, DocKind::Transfer, w);
        QTest::mouseDClick(e->Edit2, Qt::LeftButton);
        auto *bank = e->findChild<TFrbank *>();
        QVERIFY(bank);
        QVERIFY(bank->dataset()->locate(S("id"), S("201")));
        bank->ToolButton7->trigger();
        QApplication::processEvents();
        QCOMPARE(e->Edit3->text(), S("中行"));
        QCOMPARE(e->Edit7->text(), S("5000.00"));
        e->ToolButton7->trigger();
        QApplication::processEvents();
        Q_UNUSED(c);
    }

    // The transfer's status text speaks of its own lines.
    void transferStatusTextNamesTransfers() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        seed(dm);
        QWidget main;
        MoneyListWindow *w = nullptr;
        MoneyEditor *e = clickNew(dm, &main, DocKind::Transfer, w);
        QVERIFY(!e->statusLeft->text().startsWith(S("付款")));
        // The status text begins with 转帐明细表 and not with 付款.
        QVERIFY(e->statusLeft->text().startsWith(S("转帐明细表")));
        e->ToolButton7->trigger();
        QApplication::processEvents();
    }
    // A failure of the receipt's 新增 says the receipt's notice.
    void aFailingReceiptLineAddSaysTheNotice() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        seed(dm);
        QWidget main;
        MoneyListWindow *w = nullptr;
        MoneyEditor *e = clickNew(dm, &main, DocKind::Receipt, w);
        // Renaming the line table away makes 新增 fail inside the receipt editor.
        c.exec(S("alter table getdetail rename to getdetail_gone"));
        m_prompts.messages.clear();
        e->ToolButton1->trigger(); // 新增
        // The table is renamed back before the check, so it is in place again even if the check
        // fails.
        c.exec(S("alter table getdetail_gone rename to getdetail"));
        QVERIFY(m_prompts.messages.contains(kReceiptNotAvailable));
        e->ToolButton7->trigger();
        QApplication::processEvents();
    }
    // What a person sees at 1280×800: the transfer editor with a line and the account window; saved
    // where MARVIX_SCREENSHOTS points. The grids show or scroll to their last column.
    void screensAtTheSmallDesk() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        seed(dm);
        // Pictures are saved only when the screenshot environment variable names a directory;
        // otherwise save does nothing.
        const QString dir = qEnvironmentVariable("MARVIX_SCREENSHOTS");
        auto save = [&](QWidget *w, const QString &name) {
            if (dir.isEmpty())
                return;
            QDir().mkpath(dir);
            w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
        };
        QWidget main;
        // The main widget is sized to 1280×800.
        main.resize(1280, 800);
        MoneyListWindow *w = nullptr;
        MoneyEditor *e = clickNew(dm, &main, DocKind::Transfer, w);
        typeAndTab(e->Edit2, S("201"));
        const int row = e->lineModel()->rowCount() - 1;
        pickAccountByClicks(dm, e, row, "101");
        typeIntoCell(e, row, "amount", S("2000"));
        QApplication::processEvents();
        save(e, S("transfer_editor"));
        const int last = e->lineModel()->columnOf(S("remark"));
        // After scrolling to the remark column, its cell must end within the viewport, allowing
        // one pixel.
        e->DBGrid1->scrollTo(e->lineModel()->index(row, last));
        const QRect cell = e->DBGrid1->visualRect(e->lineModel()->index(row, last));
        QVERIFY(cell.right() <= e->DBGrid1->viewport()->width() + 1);
        e->ToolButton7->trigger();
        w->close();
        QApplication::processEvents();

        // The bank window is opened on its own, over the whole bank table reloaded into AQbank.
        auto *bank = new TFrbank(dm, &main);
        dm.AQbank->close();
        dm.AQbank->setSql(S("SELECT * from bank"));
        dm.AQbank->open();
        bank->show();
        QApplication::processEvents();
        // The window's frame must fit the available width of its screen.
        QVERIFY(bank->frameGeometry().width() <= bank->screen()->availableGeometry().width());
        save(bank, S("bank_window"));
        // 累计余额 whole as the window opens; the columns after it are scrolled to
        QAbstractItemModel *m = bank->DBGrid1->model();
        int balance = -1;
        // The 累计余额 column is found by its header caption, not by a fixed column number.
        for (int col = 0; col < m->columnCount(); ++col)
            if (m->headerData(col, Qt::Horizontal).toString() == S("累计余额"))
                balance = col;
        QVERIFY(balance >= 0);
        const QRect b = bank->DBGrid1->visualRect(m->index(0, balance));
        if (bank->screen()->availableGeometry().width() >= 1280) // a desk's screen, not the test's
            QVERIFY2(b.right() <= bank->DBGrid1->viewport()->width() + 1,
                     qPrintable(QString::number(b.right())));
        const int lastColumn = m->columnCount() - 1;
        // The last column must come fully into view after scrolling to it.
        bank->DBGrid1->scrollTo(m->index(0, lastColumn));
        QVERIFY(bank->DBGrid1->visualRect(m->index(0, lastColumn)).right() <=
                bank->DBGrid1->viewport()->width() + 1);
        bank->close();
        QApplication::processEvents();
    }
};

// QTEST_MAIN creates the QApplication and runs every test slot of MoneyWindows; the moc include
// below supplies the code Q_OBJECT needs.
QTEST_MAIN(MoneyWindows)
#include "test_money_windows.moc"
