/*
 * Tests the customer list window, its editor, its contact and attachment pages and its group tree
 * against a fresh office built by test::TestHome in each test. fill gives every test the same
 * start: the root 全部客户, the preset 客户资料, the group 华东, a USD currency and three customers with
 * known keys, ids and operator visibility. Tests drive the windows either by clicking or by
 * calling their handlers directly. They then check what is listed, the status panel, the recorded
 * prompts and errors, and row counts read back with SQL. Messages and questions go into m_prompts
 * and errors into g_errors, and nothing is shown on screen.
 */
#include "admin/rightsadmin.h"
#include "admin/ui/admindialogs.h"
#include "kit/ui/grouptreeview.h"
#include "data/dm.h"
#include "data/errors.h"
#include "partners/customer.h"
#include "partners/ui/attachpage.h"
#include "partners/ui/customer.h"
#include "partners/ui/customeredit.h"
#include "partners/ui/customerjsb.h"
#include "partners/ui/register.h"
#include "shell/protocols.h"
#include "kit/grouptree.h"
#include "shell/session.h"
#include "shell/ui/commands.h"
#include "shell/ui/prompts.h"
#include "support/office.h"
#include "support/testhome.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QtTest>
#include "support/modal.h"
#include "support/recorders.h"

using namespace mx;

namespace {

using test::onModal;
using test::typePassword;

// Every literal goes through fromUtf8 so that Chinese group names, column names and expected
// messages compare equal to what the windows produce.
QString S(const char *s) { return QString::fromUtf8(s); }

using FakePrompts = test::RecordingPrompts;

using FakeBoxes = test::RecordingBoxes;

using test::g_errors;
using test::recordError;



// A customer as the editor saves it in `group`; the operators who see it as the rights window saves
// them, and the balance (which only postings give) by hand.
void addCustomer(Tfrdm &dm, const QString &id, const QString &name, const QString &group,
                 const QString &oprht = {}, double balance = 0) {
    // A single connection serves the save, the visibility rows and the balance update, so all
    // three land in the same database the windows read.
    Connection &c = dm.ADOCon;
    // Currency USD and rate 6.5 are the same for every customer, so a picker or editor later shows
    // the rate as 6.50, not the currency table's 6.85.
    const test::Made m =
        test::addCustomer(dm, name, {{S("id"), id}, {S("hbzl"), S("USD")}, {S("sprate"), 6.5}}, group);
    // An empty operator list writes no visibility row at all; fill always passes one, either '7'
    // or '12'.
    if (!oprht.isEmpty())
        saveCustomerVisibility(c, oprht, {{m.key, id, name, true}});
    // The balance is written straight into the row after the save because the save itself does not
    // set it. 乙公司's 100.0 is what brings up the nonzero-balance question in the delete test.
    c.exec(S("update customer set balance=:b where intno=:k"), {{S("b"), balance}, {S("k"), m.key}});
}

// Reads the first column of the first row as an int, which suits the count(*) queries the tests
// run.
int count(Connection &c, const QString &sql) { return c.scalar(sql).toInt(); }

// The group tree's 新增组 under the root; the tree is then read again, as the window does.
void addGroup(Tfrdm &dm, const QString &name) {
    // Keys follow creation order: the office already holds the root and 客户资料 (000002), so fill's
    // 华东 becomes 000003 and a later 华南 becomes 000004.
    test::addGroup(dm, customerGroupTree(), *dm.Aqcustomertv, name);
}

// Root "全部客户" with the group "华东" beside the new office's "客户资料", and three customers: one at
// the root, two in 华东.
void fill(Tfrdm &dm) {
    Connection &c = dm.ADOCon;
    addGroup(dm, S("华东")); // 000003, beside the new office's 000002
    // The editor's currency box looks up this row, so choosing USD fills the rate with 6.85.
    // Customers saved by addCustomer keep their own 6.5.
    c.exec(S("insert into hbzl (intno, name, hbhl) values ('1', 'USD', 6.85)"));
    // Insertion order fixes the keys: 甲公司 000001 (id 003, at the root), 乙公司 000002 (id 001,
    // balance 100) and 丙贸易 000003 (id 002). Operator 7 sees 甲公司 and 丙贸易, and operator 12 sees only
    // 乙公司.
    addCustomer(dm, S("003"), S("甲公司"), S("全部客户"), S("7"));
    addCustomer(dm, S("001"), S("乙公司"), S("华东"), S("12"), 100.0);
    addCustomer(dm, S("002"), S("丙贸易"), S("华东"), S("7"));
}

// Collects the id column of each record in the dataset's own order, so a comparison also checks
// how the list is ordered.
QStringList listed(Dataset *ds) {
    QStringList out;
    for (int r = 0; r < ds->recordCount(); ++r)
        out << ds->value(r, ds->fieldIndex(S("id"))).toString();
    return out;
}

// Setting the current item alone does not requery the list. The list follows the chosen group only
// once tv_zbClick runs, so this helper always calls it.
void clickGroup(TFrcustomer *w, const QString &name) {
    w->tv_zb->setCurrentItem(w->tv_zb->findNode(name));
    w->tv_zbClick();
}

} // namespace

// Each slot builds its own TestHome, so no database state carries over between tests. Session
// state such as OperatorNo is set inside the tests that need it.
class CustomerWindows : public QObject {
    Q_OBJECT

    FakePrompts m_prompts;
    FakeBoxes m_boxes;

private slots:
    // Recording wraps every slot, so message boxes and prompts are caught instead of blocking the
    // test.
    void init() {
        test::beginRecording(m_prompts, m_boxes);
    }
    void cleanup() {
        test::endRecording();
    }

    void menuKeyOpensTheWindowOnTheRootGroup() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        fill(dm);
        // The partner commands must be registered before M24 can be found in the command table.
        registerPartnersCommands();
        QWidget main;
        // The main window starts disabled so that the re-enable check after closing shows the
        // customer window gave it back.
        main.setEnabled(false);
        QVERIFY(CommandTable::instance().run(S("M24"), &main));
        auto *w = qobject_cast<TFrcustomer *>(WindowRegistry::instance().find(S("TFrcustomer")));
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), S("客户资料"));
        // The root group lists all three customers, one from the root and two from 华东.
        QCOMPARE(listed(dm.Aqcustomer), (QStringList{S("001"), S("002"), S("003")}));
        QCOMPARE(w->StatusPanel1->text(), S("记录数:3"));
        // In menu mode all six tabs are present and visible, unlike the picker mode below, which
        // hides two of them.
        QCOMPARE(w->PageControl1->count(), 6);
        QCOMPARE(w->PageControl1->tabText(4), S("联系记事本"));
        for (int i = 0; i < 6; ++i)
            QVERIFY(w->PageControl1->isTabVisible(i));
        w->resize(1000, 640);
        // The screenshot goes to the temp folder and is only a by-product; nothing compares it.
        w->grab().save(QDir::temp().filePath(S("customers_window.png")));
        w->close();
        QVERIFY(main.isEnabled());
        // Closing the window closes the customer dataset.
        QVERIFY(!dm.Aqcustomer->isActive());
    }

    void groupClickFindAndOperatorNarrowing() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        fill(dm);
        QWidget main;
        QPointer<TFrcustomer> w = new TFrcustomer(dm, &main);
        w->show();
        clickGroup(w, S("华东"));
        // Clicking 华东 narrows the list to 乙公司 (001) and 丙贸易 (002), and the status panel counts 2.
        QCOMPARE(listed(dm.Aqcustomer), (QStringList{S("001"), S("002")}));
        QCOMPARE(w->StatusPanel1->text(), S("记录数:2"));
        w->ComboBox1->setCurrentText(S("客户名"));
        w->Edit1->setText(S("丙"));
        // The find searches within the group shown, so 客户名 containing 丙 leaves only 002.
        w->customerFind();
        QCOMPARE(listed(dm.Aqcustomer), QStringList{S("002")});
        w->close();

        // an operator sees only the customers listing its number, in the group click and the find
        session().OperatorNo = S("7");
        QPointer<TFrcustomer> v = new TFrcustomer(dm, &main);
        v->show();
        QCOMPARE(listed(dm.Aqcustomer), (QStringList{S("002"), S("003")}));
        // The group filter and the operator filter combine: 华东 holds 001 and 002, but operator 7
        // sees only 002.
        clickGroup(v, S("华东"));
        QCOMPARE(listed(dm.Aqcustomer), QStringList{S("002")});
        v->close();
    }

    void deleteAsksPasswordBalanceAndConfirmation() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        fill(dm);
        // Rows tied to customer 000002 in relationjs and cproduct show that a delete also removes
        // them.
        c.exec(S("insert into relationjs (pvintno, title) values ('000002', 't')"));
        c.exec(S("insert into cproduct (intno, cuintno) values ('1', '000002')"));
        QWidget main;
        auto *w = new TFrcustomer(dm, &main);
        w->show();
        QVERIFY(dm.Aqcustomer->locate(S("intno"), S("000002")));
        QString warning;
        // Arms the next password box with a wrong password, and the warning it raises is written
        // into warning.
        typePassword(S("999"), &warning);
        w->deleteClick();
        QCOMPARE(warning, S("输入操作员密码错误！"));
        // A wrong password stops the delete before any question is asked, so all three rows
        // remain.
        QCOMPARE(count(c, S("select count(*) from customer")), 3);

        // Cancel on the balance question
        m_prompts.answers = {false};
        typePassword(S("473"), &warning);
        w->deleteClick();
        QCOMPARE(m_prompts.questions, QStringList{S("该客户应收结余不为0,是否要删除?")});
        QCOMPARE(count(c, S("select count(*) from customer")), 3);

        m_prompts.questions.clear();
        typePassword(S("473"), &warning);
        w->deleteClick();
        // Both questions appear in order, the balance question first and the confirmation second,
        // and only then are the customer and its related rows removed.
        QCOMPARE(m_prompts.questions, (QStringList{S("该客户应收结余不为0,是否要删除?"), S("确实要删除记录吗?")}));
        QCOMPARE(count(c, S("select count(*) from customer where intno='000002'")), 0);
        QCOMPARE(count(c, S("select count(*) from relationjs")), 0);
        QCOMPARE(count(c, S("select count(*) from cproduct")), 0);
        // The list is requeried after the delete, so it keeps 002 and 003 and the status panel
        // shows 2.
        QCOMPARE(listed(dm.Aqcustomer), (QStringList{S("002"), S("003")}));
        QCOMPARE(w->StatusPanel1->text(), S("记录数:2"));
        w->close();
    }

    void pickerWritesIntoTheCallerAndCloses() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        fill(dm);
        QWidget caller;
        // The picker writes into caller widgets found by object name, so the edits are named
        // Edit2, Edit17 and Edit10 for the id, the currency and the rate.
        auto *e2 = new QLineEdit(&caller);
        e2->setObjectName(S("Edit2"));
        auto *e17 = new QLineEdit(&caller);
        e17->setObjectName(S("Edit17"));
        auto *e10 = new QLineEdit(&caller);
        e10->setObjectName(S("Edit10"));
        // Opened with a caller code, the window is a picker: pick writes into the caller and
        // closes itself instead of opening the editor.
        QPointer<TFrcustomer> w = new TFrcustomer(dm, &caller, dm.Aqcustomer, CallerCodes::Quotation);
        w->show();
        // In picker mode tabs 1 and 3 are hidden while tabs 0, 4 and 5 stay visible.
        QVERIFY(!w->PageControl1->isTabVisible(1) && !w->PageControl1->isTabVisible(3));
        QVERIFY(w->PageControl1->isTabVisible(0) && w->PageControl1->isTabVisible(4) && w->PageControl1->isTabVisible(5));
        QVERIFY(dm.Aqcustomer->locate(S("intno"), S("000003")));
        w->ToolButton7->trigger();
        QCOMPARE(e2->text(), S("002"));
        QCOMPARE(e17->text(), S("USD"));
        // The rate is written with two decimals, so the stored 6.5 appears as 6.50.
        QCOMPARE(e10->text(), S("6.50"));
        // The window closes and deletes itself after picking. QTRY_VERIFY waits until the QPointer
        // turns null.
        QTRY_VERIFY(!w);
    }

    void pickInMenuModeOpensTheEditor() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        fill(dm);
        QWidget main;
        auto *w = new TFrcustomer(dm, &main);
        w->show();
        QVERIFY(dm.Aqcustomer->locate(S("intno"), S("000003")));
        // With no caller, pick opens the editor on the current customer and disables the list
        // window while it is open.
        w->ToolButton7->trigger();
        auto *d = qobject_cast<Tfrcustomeredit *>(w->editDialog());
        QVERIFY(d);
        QVERIFY(!w->isEnabled());
        QCOMPARE(d->Edit2->text(), S("002"));
        QCOMPARE(d->ComboBox2->currentText(), S("华东"));
        QCOMPARE(d->Edit14->text(), S("6.50"));
        // The editor opens with the name read-only until its edit check box is ticked.
        QVERIFY(d->Edit3->isReadOnly());
        QVERIFY(!d->Edit15->isReadOnly()); // 目的港 stays editable
        d->close();
        QVERIFY(w->isEnabled());
        w->close();
    }

    // Tab through 所属分组 and back, then Enter: the box keeps the customer's group.
    void enterInTheGroupBoxKeepsTheGroup() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        fill(dm);
        QWidget main;
        auto *w = new TFrcustomer(dm, &main);
        w->show();
        QVERIFY(dm.Aqcustomer->locate(S("intno"), S("000003")));
        w->ToolButton7->trigger();
        auto *d = qobject_cast<Tfrcustomeredit *>(w->editDialog());
        QVERIFY(d);
        QVERIFY(d->ComboBox2->isVisible());
        QCOMPARE(d->ComboBox2->currentText(), S("华东"));
        for (Qt::Key key : {Qt::Key_Tab, Qt::Key_Return}) {
            // Each key is sent with the whole text selected, as after tabbing into the box, so a
            // selected group name must survive both Tab and Return.
            d->ComboBox2->setFocus(Qt::TabFocusReason);
            d->ComboBox2->lineEdit()->selectAll(); // as a Tab into the box leaves it
            QTest::keyClick(d->ComboBox2, key);
        }
        QCOMPARE(d->ComboBox2->currentText(), S("华东"));
        d->close();
        w->close();
    }

    void editorAddsIntoTheChosenGroup() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        fill(dm);
        QWidget main;
        auto *w = new TFrcustomer(dm, &main);
        w->show();
        clickGroup(w, S("华东"));
        // With 华东 current in the tree, 新增 presets the new customer's group to 华东.
        w->ToolButton1->trigger();
        auto *d = qobject_cast<Tfrcustomeredit *>(w->editDialog());
        QVERIFY(d);
        // The new customer's next key 000004 is offered in the id box, with rate 0 and today's
        // date.
        QCOMPARE(d->Edit2->text(), S("000004"));
        QCOMPARE(d->ComboBox2->currentText(), S("华东"));
        QCOMPARE(d->Edit14->text(), S("0"));
        QCOMPARE(d->MaskEdit1->text(), QDate::currentDate().toString(S("yyyy-MM-dd")));
        d->grab().save(QDir::temp().filePath(S("customers_editor.png")));

        // the currency fills the rate; an unknown one is reported
        d->ComboBox1->setCurrentText(S("US"));
        // currencyChanged runs by hand because setCurrentText alone does not trigger the lookup.
        // 'US' matches no currency row and is reported.
        d->currencyChanged();
        QCOMPARE(m_prompts.messages.takeLast(), S("查无此货币名,请重新录入！"));
        d->ComboBox1->setCurrentText(S("USD"));
        d->currencyChanged();
        QCOMPARE(d->Edit14->text(), S("6.85"));
        d->Edit6->setText(S("a@b"));
        // The email warning does not clear the box: 'a@b' is still saved and found by the count
        // below.
        d->emailExit();
        QCOMPARE(m_prompts.messages.takeLast(), S("Email格式无效!"));

        d->Edit2->setText(S("001"));
        d->Edit3->setText(S("丁公司"));
        d->customerSave();
        // Id 001 belongs to 乙公司, so the save is refused before any row is written.
        QCOMPARE(m_prompts.messages.takeLast(), S("该编号已存在,不能再录入！ "));
        d->Edit2->setText(S("009"));
        d->ComboBox2->setCurrentText(S("没有的组"));
        d->customerSave();
        // A group name missing from the tree refuses the save as well, so the id 009 goes nowhere
        // yet.
        QCOMPARE(m_prompts.messages.takeLast(), S("所属分组不存在,请重新选择!"));
        d->ComboBox2->setCurrentText(S("华东"));
        d->Memo1->setPlainText(S("老客户"));
        d->customerSave();
        QCOMPARE(m_prompts.messages.takeLast(), S("数据保存完毕！ "));
        // A saved customer stores its group both as pintno (000003) and as the root-plus-group
        // path 000001000003 in orderid.
        QCOMPARE(count(c, S("select count(*) from customer where intno='000004' and orderid='000001000003' "
                            "and pintno='000003' and remark='老客户' and email='a@b'")),
                 1);
        // the list shows the group with the saved customer current
        QCOMPARE(listed(dm.Aqcustomer), (QStringList{S("001"), S("002"), S("009")}));
        QCOMPARE(dm.Aqcustomer->value(S("intno")).toString(), S("000004"));
        QVERIFY(!d->newRecord());
        // After the first save the editor holds the stored key 000004, so later saves update that
        // row.
        QCOMPARE(d->rowKey(), S("000004"));
        // a second save edits the same customer
        d->Edit3->setText(S("丁公司二"));
        d->customerSave();
        // A second save updates the row in place, so the count stays at 4 and only the name
        // changes.
        QCOMPARE(count(c, S("select count(*) from customer")), 4);
        QCOMPARE(c.scalar(S("select name from customer where intno='000004'")).toString(), S("丁公司二"));
        // its own unchanged name is no duplicate: no question
        m_prompts.questions.clear();
        d->customerSave();
        QVERIFY(m_prompts.questions.isEmpty());
        QCOMPARE(m_prompts.messages.takeLast(), S("数据保存完毕！ "));
        d->close();
        w->close();
    }

    void editorOnAnEmptyListSavesNothing() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        fill(dm);
        QWidget main;
        auto *w = new TFrcustomer(dm, &main);
        w->show();
        w->ComboBox1->setCurrentText(S("客户名"));
        w->Edit1->setText(S("没有这个"));
        w->customerFind();
        // A find for a name no customer has leaves the dataset empty before 新增 opens the editor.
        QVERIFY(dm.Aqcustomer->isEmpty());
        w->ToolButton1->trigger();
        auto *d = qobject_cast<Tfrcustomeredit *>(w->editDialog());
        QVERIFY(d);
        // moving through the empty list, then typing and saving: there is no row to write
        d->BitBtn1->click();
        QVERIFY(!d->newRecord());
        d->CheckBox1->setChecked(true);
        d->Edit2->setText(S("777"));
        d->Edit3->setText(S("无行"));
        d->MaskEdit1->setText(S("2026-01-02"));
        d->Edit14->setText(S("0"));
        m_prompts.messages.clear();
        d->customerSave();
        QVERIFY(!m_prompts.messages.contains(S("数据保存完毕！ ")));
        // The save is refused with the deleted-or-changed message rather than inserting, and the
        // join of messages and errors explains the failure if the check fails.
        QVERIFY2(m_prompts.messages.contains(S("该记录已被其他用户删除或修改,请刷新后重试!")),
                 qPrintable((m_prompts.messages + g_errors).join('|')));
        QCOMPARE(count(c, S("select count(*) from customer")), 3);
        QCOMPARE(count(c, S("select count(*) from customer where id='777' or name='无行'")), 0);
        d->close();
        w->close();
    }

    void mailGoesOnlyToACheckedAddress() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        fill(dm);
        QWidget main;
        auto *w = new TFrcustomer(dm, &main);
        w->show();
        QVERIFY(dm.Aqcustomer->locate(S("intno"), S("000003")));
        w->editClick();
        auto *d = qobject_cast<Tfrcustomeredit *>(w->editDialog());
        QVERIFY(d);
        QList<QUrl> opened;
        // The mail opener is swapped for a recorder so that no mail program starts; it is reset to
        // nullptr before the check.
        Tfrcustomeredit::setMailOpener([&](const QUrl &u) { opened << u; });
        // An address with a query part fails the format check both by the button and by
        // double-clicking the box, so nothing is opened.
        d->Edit6->setText(S("li@example.com?attach=/etc/passwd"));
        d->Button3->click();
        QCOMPARE(m_prompts.messages.takeLast(), S("Email格式无效!"));
        QTest::mouseDClick(d->Edit6, Qt::LeftButton);
        QCOMPARE(m_prompts.messages.takeLast(), S("Email格式无效!"));
        QVERIFY(opened.isEmpty());
        // Surrounding spaces are trimmed before the check, so both ways open the same mailto URL.
        d->Edit6->setText(S(" li@example.com "));
        d->Button3->click();
        QTest::mouseDClick(d->Edit6, Qt::LeftButton);
        Tfrcustomeredit::setMailOpener(nullptr);
        QCOMPARE(opened, (QList<QUrl>{QUrl(S("mailto:li@example.com")), QUrl(S("mailto:li@example.com"))}));
        d->close();
        w->close();
    }

    void withoutGroupsEverySaveNeedsTheDefaultGroup() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        fill(dm);
        test::setOtherOptions(dm, [](OtherSettingsPage &p) { p.customerTree = false; });
        QWidget main;
        auto *w = new TFrcustomer(dm, &main);
        w->show();
        // With customerTree off, the group tree and the list's check box are hidden, as is the
        // group box in the editor.
        QVERIFY(!w->tv_zb->isVisible());
        QVERIFY(!w->CheckBox1->isVisible());
        w->ToolButton1->trigger();
        auto *d = qobject_cast<Tfrcustomeredit *>(w->editDialog());
        QVERIFY(d);
        QVERIFY(!d->ComboBox2->isVisible());
        d->Edit3->setText(S("戊"));
        // a new office holds the group the editor presets
        d->customerSave();
        QCOMPARE(m_prompts.messages.takeLast(), S("数据保存完毕！ "));
        // Without a group box the editor files the customer under the preset 客户资料, matched here by
        // orderid.
        QCOMPARE(count(c, S("select count(*) from customer c, customertv g where c.orderid=g.orderid and "
                            "g.indexname='客户资料'")),
                 1);
        d->close();
        w->close();
    }

    void rightsLockTheCommandsAndMaskTheBalance();
    void contactLogPageAndEditor();
    void groupDeletionNeedsAnEmptyList();
};


void CustomerWindows::rightsLockTheCommandsAndMaskTheBalance() {
    test::TestHome home;
    Tfrdm &dm = home.dm();
    Connection &c = dm.ADOCon;
    fill(dm);
    // Written as administrator: operator 7 gets r and w set but a, d and z cleared for customer,
    // which the button checks below reflect.
    mx::test::adminExec(c, S("insert into oprhto (opno, tablename, r, a, w, d, z) values ('7', 'customer', :t, :f, :t, :f, :f)"),
           {{S("t"), true}, {S("f"), false}});
    session().OperatorNo = S("7");
    QWidget main;
    auto *w = new TFrcustomer(dm, &main);
    w->show();
    QVERIFY(!w->ToolButton1->isEnabled() && !w->ToolButton9->isEnabled());
    QVERIFY(!w->ToolButton3->isEnabled() && !w->ToolButton10->isEnabled());
    QVERIFY(w->ToolButton2->isEnabled());
    QVERIFY(dm.Aqcustomer->locate(S("intno"), S("000003")));
    w->editClick();
    auto *d = qobject_cast<Tfrcustomeredit *>(w->editDialog());
    QVERIFY(d);
    QVERIFY(!d->Button2->isEnabled());
    // For this operator the balance box shows $$$$ instead of the amount.
    QCOMPARE(d->Edit13->text(), S("$$$$"));
    // newClick checks the right itself, so calling it directly still leaves the editor out of new
    // mode.
    d->newClick(); // 新增 refuses by itself too
    QVERIFY(!d->newRecord());
    d->close();
    // The closed editor is deleted later; flushing deferred deletes lets editDialog() return null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!w->editDialog());

    // every way into a command the buttons refuse refuses in its handler too (the rows it would
    // reach are the administrator's)
    session().OperatorNo = kAdministratorNo;
    c.exec(S("insert into relationjs (pvintno, title, awake) values ('000003', '一条', :f)"),
           {{S("f"), false}});
    c.exec(S("insert into relationda (pvintno, name) values ('000003', 'x.txt')"));
    session().OperatorNo = S("7");
    w->deleteClick(); // no password box: the handler stops before it
    w->addCustomerClick();
    w->addGroupClick();
    w->deleteGroupClick();
    QVERIFY(!w->editDialog());
    // None of the refused handlers raises a message or question; they simply return.
    QVERIFY(m_prompts.messages.isEmpty() && m_prompts.questions.isEmpty());
    QCOMPARE(count(c, S("select count(*) from customer")), 3);
    // Three groups remain: the root, 客户资料 and 华东.
    QCOMPARE(count(c, S("select count(*) from customertv")), 3);

    QVERIFY(dm.Aqcustomer->locate(S("intno"), S("000003")));
    w->PageControl1->setCurrentIndex(4);
    CustomerContactPage *contacts = w->TabSheet5;
    // On the contact page adding and deleting are off, while 修改 and the N1 menu entry stay on.
    QVERIFY(!contacts->ToolButton1->isEnabled() && !contacts->ToolButton3->isEnabled());
    QVERIFY(contacts->ToolButton2->isEnabled() && contacts->N1->isEnabled());
    contacts->addClick();
    QVERIFY(!contacts->editor());
    contacts->deleteClick();
    QCOMPARE(count(c, S("select count(*) from relationjs")), 1);
    contacts->editClick(); // changing is allowed, adding is not
    TFrjsb *e = contacts->editor();
    QVERIFY(e);
    QVERIFY(!e->Button1->isEnabled());
    QVERIFY(e->Button2->isEnabled());
    // The contact editor's own add handler refuses too, and the loaded entry 一条 stays in place.
    e->addClick();
    QVERIFY(!e->adding());
    QCOMPARE(e->Edit1->text(), S("一条"));
    e->close();

    w->PageControl1->setCurrentIndex(5);
    CustomerAttachPage *files = w->TabSheet6;
    QVERIFY(!files->ToolButton1->isEnabled() && !files->ToolButton3->isEnabled());
    bool chosen = false;
    // The stub records whether the file chooser was reached; the add handler must refuse before
    // opening it.
    CustomerAttachPage::setFileChooser([&](QWidget *) {
        chosen = true;
        return QString();
    });
    files->addClick();
    CustomerAttachPage::setFileChooser(nullptr);
    QVERIFY(!chosen);
    files->deleteClick();
    QCOMPARE(count(c, S("select count(*) from relationda")), 1);
    QVERIFY(m_prompts.messages.isEmpty() && m_prompts.questions.isEmpty());
    w->close();

    // without the modify right: no editor by 修改, 选中, a double click; no contact change; no save
    mx::test::adminExec(c, S("update oprhto set a=:t, w=:f, d=:t where opno='7'"), {{S("t"), true}, {S("f"), false}});
    auto *v = new TFrcustomer(dm, &main);
    v->show();
    QVERIFY(!v->ToolButton2->isEnabled());
    QVERIFY(dm.Aqcustomer->locate(S("intno"), S("000003")));
    v->editClick();
    v->pickClick();
    // The double click targets column 1 of the current record's row, and like 修改 and 选中 it opens
    // no editor.
    const QModelIndex cell = v->DBGrid1->model()->index(dm.Aqcustomer->recNo(), 1);
    QTest::mouseDClick(v->DBGrid1->viewport(), Qt::LeftButton, {}, v->DBGrid1->visualRect(cell).center());
    QVERIFY(!v->editDialog());
    v->renameGroupClick();
    v->moveGroupClick();
    QVERIFY(m_prompts.messages.isEmpty());
    QVERIFY(v->isEnabled());
    v->PageControl1->setCurrentIndex(4);
    // 修改 opens the entry to be read: every box read-only, 保存 off, nothing written
    QVERIFY(v->TabSheet5->ToolButton2->isEnabled() && !v->TabSheet5->N1->isEnabled());
    const QString contactsBefore = c.scalar(S("select title from relationjs")).toString();
    QTest::mouseClick(v->TabSheet5->ToolBar1->widgetForAction(v->TabSheet5->ToolButton2), Qt::LeftButton);
    QPointer<TFrjsb> ro = v->TabSheet5->editor();
    QVERIFY(ro);
    QCOMPARE(ro->Edit1->text(), S("一条"));
    QVERIFY(ro->Edit1->isReadOnly() && ro->Memo1->isReadOnly() && ro->Memo2->isReadOnly() &&
            ro->Memo3->isReadOnly() && ro->MaskEdit1->isReadOnly() && !ro->CheckBox1->isEnabled());
    // The editor's add button follows the add right, which is set now, but the check expects it
    // disabled.
    QVERIFY(!ro->Button2->isEnabled()); // 添加 follows the add right, which he holds
    // The screenshot is taken only when the environment variable names a folder.
    if (const QString dir = qEnvironmentVariable("MARVIX_SCREENSHOTS"); !dir.isEmpty())
        ro->grab().save(dir + S("/contact-readonly.png"));
    ro->saveClick();
    QCOMPARE(c.scalar(S("select title from relationjs")).toString(), contactsBefore);
    ro->close();
    // The read-only editor is deleted later; QTRY_VERIFY then waits for the list window to be
    // enabled again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTRY_VERIFY(v->isEnabled());
    v->TabSheet5->cancelReminderClick();
    v->TabSheet5->addReminderClick();
    QVERIFY(m_prompts.messages.isEmpty());
    // a new customer is his to add; once stored, 保存 needs the modify right
    v->addCustomerClick();
    auto *nd = qobject_cast<Tfrcustomeredit *>(v->editDialog());
    QVERIFY(nd);
    QVERIFY(nd->Button1->isEnabled());
    nd->Edit2->setText(S("555"));
    nd->Edit3->setText(S("新客户"));
    nd->customerSave();
    QCOMPARE(count(c, S("select count(*) from customer")), 4);
    // Once the new customer is stored, Button1 follows the modify right and turns off, and a
    // direct customerSave writes nothing either.
    QVERIFY(!nd->Button1->isEnabled());
    nd->Edit3->setText(S("不该存"));
    nd->customerSave();
    QCOMPARE(count(c, S("select count(*) from customer where name='不该存'")), 0);
    nd->close();
    v->close();
}

void CustomerWindows::contactLogPageAndEditor() {
    test::TestHome home;
    Tfrdm &dm = home.dm();
    Connection &c = dm.ADOCon;
    fill(dm);
    QWidget main;
    auto *w = new TFrcustomer(dm, &main);
    w->show();
    QVERIFY(dm.Aqcustomer->locate(S("intno"), S("000003")));
    w->PageControl1->setCurrentIndex(4);
    CustomerContactPage *page = w->TabSheet5;
    // Showing the contact tab opens the relationjs dataset for the current customer, which has no
    // entries yet.
    QVERIFY(dm.aqrelationjs->isActive());
    QVERIFY(dm.aqrelationjs->isEmpty());
    page->editClick(); // nothing to change yet
    QVERIFY(!page->editor());

    page->addClick();
    TFrjsb *e = page->editor();
    QVERIFY(e);
    QVERIFY(!w->isEnabled());
    // The contact editor's title is the customer's name followed by →联系记录, and its id box shows
    // that customer's id.
    QCOMPARE(e->windowTitle(), S("丙贸易→联系记录"));
    QCOMPARE(e->Edit2->text(), S("002"));
    const QString today = QDate::currentDate().toString(S("yyyy-MM-dd"));
    QCOMPARE(e->MaskEdit1->text(), today);
    QCOMPARE(e->MaskEdit2->text(), today);
    e->Edit1->setText(S("寄样"));
    e->Memo1->setPlainText(S("寄了三个样品"));
    // The test sets the editor's date picker to 2030-01-02, and the save stores a feeddate along
    // with the entry.
    e->DateTimePicker1->setDate(QDate(2030, 1, 2));
    e->grab().save(QDir::temp().filePath(S("customers_contact_editor.png")));
    e->saveClick();
    QVERIFY(!e->adding());
    QCOMPARE(dm.aqrelationjs->recordCount(), 1);
    QCOMPARE(count(c, S("select count(*) from relationjs where pvintno='000003' and custid='002' and feeddate is not null")), 1);

    // a contact date that is no date writes nothing
    e->addClick();
    e->MaskEdit1->setText(S("2026-02-30"));
    e->saveClick();
    // The impossible date 2026-02-30 records exactly one error and leaves relationjs at one row.
    QCOMPARE(g_errors.size(), 1);
    QCOMPARE(count(c, S("select count(*) from relationjs")), 1);
    e->close();
    QVERIFY(w->isEnabled());

    // reminders from the page's menu
    struct Days : GroupNameInput {
        QString answer;
        bool ask(QWidget *, const QString &, const QString &, QString &value) override {
            value = answer;
            return true;
        }
    } days;
    GroupNameInput::install(&days);
    days.answer = S("x");
    page->addReminderClick(); // the new entry has its reminder on already
    QCOMPARE(m_prompts.messages.takeLast(), S("该项已加提醒,请先取消提醒."));
    page->cancelReminderClick();
    QCOMPARE(m_prompts.messages.takeLast(), S("该项已取消提醒."));
    page->addReminderClick();
    // The answer must parse as an integer, and 'x' is refused with its own message.
    QCOMPARE(m_prompts.messages.takeLast(), S("x不是整数!"));
    days.answer = S("4");
    page->addReminderClick();
    GroupNameInput::install(nullptr);
    // The accepted day count is stored in terms for the current entry.
    QCOMPARE(c.scalar(S("select terms from relationjs")).toInt(), 4);
    w->grab().save(QDir::temp().filePath(S("customers_contacts.png")));

    // A find on 联系日期 needs a date, so abc is refused.
    page->ComboBox1->setCurrentText(S("联系日期"));
    page->Edit1->setText(S("abc"));
    page->findClick();
    QCOMPARE(m_prompts.messages.takeLast(), S("abc是无效日期!"));
    // The queued yes answers the delete confirmation; an empty 主题 find lists the entries again
    // first.
    m_prompts.answers = {true};
    page->ComboBox1->setCurrentText(S("主题"));
    page->Edit1->clear();
    page->findClick();
    page->deleteClick();
    QCOMPARE(count(c, S("select count(*) from relationjs")), 0);
    w->close();
    // Closing the window closes the relationjs dataset as well.
    QVERIFY(!dm.aqrelationjs->isActive());
}

void CustomerWindows::groupDeletionNeedsAnEmptyList() {
    test::TestHome home;
    Tfrdm &dm = home.dm();
    Connection &c = dm.ADOCon;
    fill(dm);
    // 华南 is added empty, making four groups, while 华东 holds 乙公司 and 丙贸易.
    addGroup(dm, S("华南"));
    // Rows tied to 乙公司 must survive every refused group delete, as the counts near the end check.
    c.exec(S("insert into cproduct (intno, cuintno) values ('1', '000002')"));
    c.exec(S("insert into relationjs (pvintno, title) values ('000002', 't')"));
    QWidget main;
    auto *w = new TFrcustomer(dm, &main);
    w->show();
    w->tv_zb->expandAll();
    clickGroup(w, S("华东"));
    w->ToolButton10->trigger();
    QCOMPARE(m_prompts.messages.takeLast(), S("该分组中存在客户资料,不能删除该分组!"));
    QCOMPARE(count(c, S("select count(*) from customertv")), 4);
    // a find that empties the list leaves the group's customers in it: still refused
    w->ComboBox1->setCurrentText(S("客户名"));
    w->Edit1->setText(S("没有这个"));
    w->customerFind();
    QCOMPARE(dm.Aqcustomer->recordCount(), 0);
    // The node is made current without tv_zbClick, so the list stays empty from the find while 华东
    // is current.
    w->tv_zb->setCurrentItem(w->tv_zb->findNode(S("华东")));
    w->ToolButton10->trigger();
    QCOMPARE(m_prompts.messages.takeLast(), S("该分组中存在客户资料,不能删除该分组!"));
    // the arrow keys move the selection from the empty 华南 that was clicked to 华东
    clickGroup(w, S("华南"));
    QCOMPARE(dm.Aqcustomer->recordCount(), 0);
    w->tv_zb->setFocus();
    QTest::keyClick(w->tv_zb, Qt::Key_Up);
    // Key_Up from 华南 lands on 华东 because 华南 was added after it under the same parent.
    QCOMPARE(w->tv_zb->currentItem()->text(0), S("华东"));
    w->ToolButton10->trigger();
    QCOMPARE(m_prompts.messages.takeLast(), S("该分组中存在客户资料,不能删除该分组!"));
    QVERIFY(m_prompts.questions.isEmpty());
    QCOMPARE(count(c, S("select count(*) from customertv")), 4);
    QCOMPARE(count(c, S("select count(*) from customer")), 3);
    QCOMPARE(count(c, S("select count(*) from cproduct")), 1);
    QCOMPARE(count(c, S("select count(*) from relationjs")), 1);
    // an empty group goes after the question
    clickGroup(w, S("华南"));
    w->ToolButton10->trigger();
    // An empty group is deleted after the question names it, which brings the groups back to three
    // and leaves every customer in place.
    QCOMPARE(m_prompts.questions, QStringList{S("确实要将\"华南\"节点下的所有信息都删除吗?")});
    QCOMPARE(count(c, S("select count(*) from customertv")), 3);
    QCOMPARE(count(c, S("select count(*) from customer")), 3);
    w->close();
}

QTEST_MAIN(CustomerWindows)
#include "test_customer_windows.moc"
