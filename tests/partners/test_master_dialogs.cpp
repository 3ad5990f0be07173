// The master dialogs and the master lists opened as pickers, as an operator with partial rights
// goes through them: the buttons he clicks, what he types, what the database holds afterwards.
// Also the customer editor's desk: 修改, the balance, the currency box, the date and closing.
#include "catalogue/ui/provider.h"
#include "data/dm.h"
#include "data/textcheck.h"
#include "domestic/billkinds.h"
#include "domestic/ui/outdetail.h"
#include "domestic/ui/outlist.h"
#include "kit/grouptree.h"
#include "kit/ui/grouptreeview.h"
#include "partners/ui/bank.h"
#include "partners/ui/cproduct.h"
#include "partners/ui/customer.h"
#include "partners/ui/customeredit.h"
#include "partners/ui/employee.h"
#include "partners/ui/freight.h"
#include "shell/protocols.h"
#include "shell/session.h"
#include "shell/ui/prompts.h"
#include "support/docwindows.h"
#include "support/modal.h"
#include "support/office.h"
#include "support/recorders.h"
#include "support/testhome.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>
#include <QWindow>
#include <QtTest>

using namespace mx;

namespace {

QString S(const char *s) { return QString::fromUtf8(s); }

int count(Connection &c, const QString &sql) { return c.scalar(sql).toInt(); }

// One table-rights row; the flags not named are true.
void setRights(Connection &c, const QString &op, const QString &key, const QString &off) {
    QVariantMap p{{S("o"), op}, {S("k"), key}};
    QStringList cols;
    for (const char *f : {"z", "r", "w", "d", "a", "h"}) {
        p.insert(QString::fromLatin1(f), !off.contains(QLatin1Char(*f)));
        cols << S(":") + QString::fromLatin1(f);
    }
    c.exec(S("insert into oprhto (opno, tablename, ctablename, z, r, w, d, a, h) values (:o, :k, :k, %1)")
               .arg(cols.join(',')),
           p);
}

void setMenuRight(Connection &c, const QString &op, const QString &key, bool on) {
    c.exec(S("insert into configo (bh, intno, name, szbj) values (:p1, :p2, :p2, :p3)"),
           {{S("p1"), op}, {S("p2"), key}, {S("p3"), on}});
}

void addBank(Connection &c, const QString &key, const QString &id, const QString &name, double balance) {
    c.exec(S("insert into bank (intno, id, name, balance) values (:k, :i, :n, :b)"),
           {{S("k"), key}, {S("i"), id}, {S("n"), name}, {S("b"), balance}});
}

void clickAction(QToolBar *bar, QAction *a) {
    QWidget *b = bar->widgetForAction(a);
    QVERIFY(b);
    QTest::mouseClick(b, Qt::LeftButton);
}

void click(QWidget *b) { QTest::mouseClick(b, Qt::LeftButton); }

// Keys as the operator types them, Chinese ones too (each character one key with its text).
void typeKeys(QWidget *w, const QString &text) {
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &release);
    }
}

// What an operator types into a box: the old text selected and typed over.
void typeOver(QLineEdit *e, const QString &text) {
    e->setFocus();
    e->selectAll();
    typeKeys(e, text);
}

// The list holds only the accounts a test adds: the cash account a new office starts with deleted.
TFrbank *openBank(Tfrdm &dm, QWidget &main) {
    dm.ADOCon.exec(QStringLiteral("delete from bank where id = '101'"));
    dm.AQbank->open();
    auto *w = new TFrbank(dm, &main);
    w->show();
    return w;
}

void shot(QWidget *w, const char *name) { w->grab().save(QDir::temp().filePath(QString::fromLatin1(name))); }

TFrcustomer *openCustomers(Tfrdm &dm, QWidget &main) {
    auto *w = new TFrcustomer(dm, &main);
    w->show();
    // the group a new office has and the editor presets
    w->tv_zb->setCurrentItem(w->tv_zb->findNode(S("客户资料")));
    w->tv_zbClick();
    return w;
}

} // namespace

class MasterDialogs : public QObject {
    Q_OBJECT

    test::RecordingPrompts m_prompts;
    test::RecordingBoxes m_boxes;

private slots:
    void init() {
        test::beginRecording(m_prompts, m_boxes);
        session().OperatorNo = kAdministratorNo;
    }
    void cleanup() { test::endRecording(); }

    // An operator who may add accounts but not change them: 添加, then 首记录 shows a stored
    // account, whose name he cannot change; a new account is his to save, once.
    void bankDialogAddOnlyChangesNoStoredAccount() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        addBank(c, S("0000000001"), S("01"), S("现金"), 100.0);
        setRights(c, S("007"), S("customer"), S("w"));
        session().OperatorNo = S("007");
        QWidget main;
        TFrbank *w = openBank(dm, main);
        QVERIFY(!w->ToolButton2->isEnabled());
        clickAction(w->ToolBar1, w->ToolButton1);
        QPointer<Tfrbankedit> d = qobject_cast<Tfrbankedit *>(w->editDialog());
        QVERIFY(d);
        QVERIFY(d->Button1->isEnabled());
        click(d->BitBtn1);
        QCOMPARE(d->Edit3->text(), S("现金"));
        QVERIFY(!d->Button1->isEnabled());
        typeOver(d->Edit3, S("改名"));
        click(d->Button1);
        QCOMPARE(c.scalar(S("select name from bank where intno='0000000001'")).toString(), S("现金"));
        QVERIFY(!m_prompts.messages.contains(MasterMsg::Saved));
        shot(d, "rights_bank_add_only_stored.png");

        // 新增: a new account he may save
        click(d->Button2);
        QVERIFY(d->Button1->isEnabled());
        typeOver(d->Edit3, S("工行"));
        click(d->Button1);
        QCOMPARE(m_prompts.messages.takeLast(), MasterMsg::Saved);
        QCOMPARE(count(c, S("select count(*) from bank")), 2);
        // stored now: a second 保存 would change it
        QVERIFY(!d->Button1->isEnabled());
        typeOver(d->Edit3, S("工行二"));
        click(d->Button1);
        QCOMPARE(count(c, S("select count(*) from bank where name='工行'")), 1);
        d->close();
        QVERIFY(!d || !d->isVisible());
        w->close();
    }

    // An operator who may change accounts but not add them: 修改, then 新增 adds nothing.
    void bankDialogModifyOnlyAddsNoAccount() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        addBank(c, S("0000000001"), S("01"), S("现金"), 100.0);
        setRights(c, S("008"), S("customer"), S("a"));
        session().OperatorNo = S("008");
        QWidget main;
        TFrbank *w = openBank(dm, main);
        QVERIFY(!w->ToolButton1->isEnabled());
        clickAction(w->ToolBar1, w->ToolButton2);
        auto *d = qobject_cast<Tfrbankedit *>(w->editDialog());
        QVERIFY(d);
        QVERIFY(!d->Button2->isEnabled());
        click(d->Button2);
        typeOver(d->Edit2, S("0000000009"));
        typeOver(d->Edit3, S("新帐户"));
        click(d->Button1);
        QCOMPARE(count(c, S("select count(*) from bank")), 1);
        d->close();
        w->close();
    }

    // 累计余额 is only shown: in a new account and in a stored one it takes no typing and looks so,
    // and the save keeps the stored balance.
    void bankDialogBalanceTakesNoTyping() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        addBank(c, S("0000000001"), S("01"), S("现金"), 100.0);
        QWidget main;
        TFrbank *w = openBank(dm, main);
        clickAction(w->ToolBar1, w->ToolButton1);
        QPointer<Tfrbankedit> d = qobject_cast<Tfrbankedit *>(w->editDialog());
        QVERIFY(d);
        QVERIFY(d->Button1->isEnabled());
        QVERIFY(d->Edit9->isReadOnly());
        QVERIFY(!d->Edit3->isReadOnly());
        QVERIFY(d->Edit9->palette().color(QPalette::Base) != d->Edit3->palette().color(QPalette::Base));
        typeOver(d->Edit3, S("工行"));
        typeOver(d->Edit9, S("5000"));
        QCOMPARE(d->Edit9->text(), S("0"));
        click(d->Button1);
        QCOMPARE(m_prompts.messages.takeLast(), MasterMsg::Saved);
        QCOMPARE(c.scalar(S("select balance from bank where name='工行'")).toDouble(), 0.0);
        shot(d, "bank_balance_shown_only.png");

        // a stored account, unlocked to change
        click(d->BitBtn1);
        QCOMPARE(d->Edit3->text(), S("现金"));
        QVERIFY(d->Button1->isEnabled());
        QVERIFY(d->Edit9->isReadOnly());
        QCOMPARE(d->Edit9->text(), S("100.00"));
        typeOver(d->Edit9, S("5000"));
        QCOMPARE(d->Edit9->text(), S("100.00"));
        typeOver(d->Edit4, S("6222"));
        click(d->Button1);
        QCOMPARE(m_prompts.messages.takeLast(), MasterMsg::Saved);
        QCOMPARE(c.scalar(S("select balance from bank where intno='0000000001'")).toDouble(), 100.0);
        QCOMPARE(c.scalar(S("select accno from bank where intno='0000000001'")).toString(), S("6222"));
        d->close();
        w->close();
    }

    // A name holding half of a UTF-16 pair is refused at 保存 in Chinese, and nothing is stored;
    // a whole pair is kept as typed.
    void bankDialogRefusesHalfACharacter() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        QWidget main;
        TFrbank *w = openBank(dm, main);
        clickAction(w->ToolBar1, w->ToolButton1);
        QPointer<Tfrbankedit> d = qobject_cast<Tfrbankedit *>(w->editDialog());
        QVERIFY(d);
        // pasted from another program's text, cut inside a pair
        typeOver(d->Edit3, S("工行"));
        QApplication::clipboard()->setText(QString(QChar(0xD83D)) + S("支行"));
        QTest::keyClick(d->Edit3, Qt::Key_V, Qt::ControlModifier);
        QVERIFY(holdsLoneSurrogate(d->Edit3->text()));
        click(d->Button1);
        QVERIFY(!m_prompts.messages.contains(MasterMsg::Saved));
        QStringList said = m_prompts.messages + test::g_errors;
        QVERIFY2(said.join(S("|")).contains(S("无效字符")), qPrintable(said.join(S("|"))));
        QCOMPARE(count(c, S("select count(*) from bank")), 0);

        const QString pair = S("工行\U0001F600");
        typeOver(d->Edit3, S("工行"));
        QApplication::clipboard()->setText(S("\U0001F600"));
        QTest::keyClick(d->Edit3, Qt::Key_V, Qt::ControlModifier);
        click(d->Button1);
        QCOMPARE(m_prompts.messages.takeLast(), MasterMsg::Saved);
        QCOMPARE(c.scalar(S("select name from bank")).toString(), pair);
        d->close();
        w->close();
    }

    // Without the amounts right the list hides the balances: the dialog shows none either.
    void bankDialogHidesTheBalanceTheListHides() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        addBank(c, S("0000000001"), S("01"), S("现金"), 1234.5);
        setRights(c, S("009"), S("customer"), S("z"));
        session().OperatorNo = S("009");
        QWidget main;
        TFrbank *w = openBank(dm, main);
        QVERIFY(w->DBGrid1->isColumnHidden(9));
        clickAction(w->ToolBar1, w->ToolButton2);
        auto *d = qobject_cast<Tfrbankedit *>(w->editDialog());
        QVERIFY(d);
        QCOMPARE(d->Edit3->text(), S("现金"));
        QVERIFY2(!d->Edit9->text().contains(S("1234")), qPrintable(d->Edit9->text()));
        QVERIFY(!d->Edit9->text().contains(QRegularExpression(S("[0-9]"))));
        shot(d, "rights_bank_no_amounts.png");
        d->close();
        w->close();
    }

    // An account added through the dialog shows in the list at once as the list would show it
    // after a refresh, its balances included.
    void newBankRowShowsItsColumnsAtOnce() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        QWidget main;
        TFrbank *w = openBank(dm, main);
        clickAction(w->ToolBar1, w->ToolButton1);
        auto *d = qobject_cast<Tfrbankedit *>(w->editDialog());
        QVERIFY(d);
        typeOver(d->Edit3, S("工行"));
        typeOver(d->Edit1, S("123-4"));
        click(d->Button1);
        QCOMPARE(m_prompts.messages.takeLast(), MasterMsg::Saved);
        auto row = [&] {
            QStringList out;
            const int r = dm.AQbank->recNo();
            for (int col = 0; col < w->DBGrid1->model()->columnCount(); ++col)
                out << w->DBGrid1->model()->index(r, col).data().toString();
            return out;
        };
        const QStringList shown = row();
        QVERIFY(shown.contains(S("工行")));
        d->close();
        dm.AQbank->refresh();
        dm.AQbank->locate(S("name"), S("工行"));
        QCOMPARE(shown, row());
        w->close();
    }

    // An operator who may add customers and manufacturers but not change them fills the form of
    // 新增 and saves it; the row stored, 保存 is off.
    void addOnlyOperatorSavesANewCustomerAndManufacturer() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        setRights(c, S("007"), S("customer"), S("w"));
        setRights(c, S("007"), S("provider"), S("w"));
        session().OperatorNo = S("007");
        QWidget main;
        TFrcustomer *w = openCustomers(dm, main);
        clickAction(w->ToolBar1, w->ToolButton1);
        auto *d = qobject_cast<Tfrcustomeredit *>(w->editDialog());
        QVERIFY(d);
        QVERIFY(d->Button1->isEnabled());
        typeOver(d->Edit3, S("新客户"));
        click(d->Button1);
        QCOMPARE(m_prompts.messages.takeLast(), MasterMsg::Saved);
        QCOMPARE(count(c, S("select count(*) from customer where name='新客户'")), 1);
        QVERIFY(!d->Button1->isEnabled());
        QVERIFY(!d->CheckBox1->isEnabled());
        d->close();
        w->close();

        dm.AQprovider->open();
        auto *p = new TFrprovider(dm, &main);
        p->show();
        clickAction(p->ToolBar1, p->ToolButton1);
        auto *pd = qobject_cast<Tfrprovideredit *>(p->editDialog());
        QVERIFY(pd);
        QVERIFY(pd->Button1->isEnabled());
        typeOver(pd->Edit3, S("新厂"));
        click(pd->Button1);
        QCOMPARE(m_prompts.messages.takeLast(), S("数据保存完毕！ "));
        QCOMPARE(count(c, S("select count(*) from provider where name='新厂'")), 1);
        QVERIFY(!pd->Button1->isEnabled());
        pd->close();
        p->close();
    }

    // Employees, freight stations and accounts double-clicked open from a sales document: whose
    // menu item (or its top menu) is closed picks, and adds, changes or deletes nothing.
    void pickersWriteOnlyWithTheMenuRight_data() {
        QTest::addColumn<QString>("closed");
        QTest::addColumn<bool>("writes");
        QTest::newRow("items closed") << S("M25 M26 M21") << false;
        QTest::newRow("top menu closed") << S("M2") << false;
        QTest::newRow("open") << QString() << true;
    }
    void pickersWriteOnlyWithTheMenuRight() {
        QFETCH(QString, closed);
        QFETCH(bool, writes);
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        addBank(c, S("0000000001"), S("101"), S("现金"), 0);
        c.exec(S("insert into employee (intno, id, name) values ('0000000001', '000001', '赵六')"));
        c.exec(S("insert into freight (intno, id, name, tel) values ('0000000001', '0000000001', '城东货运', '55')"));
        for (const QString &k : closed.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            setMenuRight(c, S("007"), k, false);
        session().OperatorNo = S("007");
        test::prepareList(dm, DocKind::Sales);
        QWidget main;
        DomesticListWindow *list = createDomesticList(dm, DocKind::Sales, &main);
        list->show();
        list->ToolButton5->trigger();
        auto *e = list->findChild<DomesticEditor *>();
        QVERIFY(e && e->Edit18);
        const struct {
            QLineEdit *box;
            const char *className;
            const char *picked;
        } boxes[] = {{e->Edit16, "TFremployee", "赵六"}, {e->Edit18, "TFrfreight", "城东货运"}, {e->Edit10, "TFrbank", "101"}};
        for (const auto &b : boxes) {
            QTest::mouseDClick(b.box, Qt::LeftButton);
            QPointer<MasterListWindow> p;
            for (auto *m : e->findChildren<MasterListWindow *>())
                if (m->className() == QLatin1String(b.className))
                    p = m;
            QVERIFY2(p, b.className);
            QVERIFY(p->isVisible());
            const QString table = p->kind().table;
            const int rows = count(c, S("select count(*) from ") + table);
            QCOMPARE(p->ToolButton1->isEnabled(), writes);
            QCOMPARE(p->ToolButton2->isEnabled(), writes);
            QCOMPARE(p->ToolButton3->isEnabled(), writes);
            if (!writes) {
                shot(p, "rights_picker_menu_closed.png");
                clickAction(p->ToolBar1, p->ToolButton1);
                QVERIFY(!p->editDialog());
                // reached anyway, the handlers stop too
                p->addClick();
                p->editClick();
                QVERIFY(!p->editDialog());
            } else {
                clickAction(p->ToolBar1, p->ToolButton1);
                QVERIFY(p->editDialog());
                p->editDialog()->close();
            }
            QCOMPARE(count(c, S("select count(*) from ") + table), rows);
            // picking works either way
            p->dataset()->first();
            clickAction(p->ToolBar1, p->ToolButton7);
            QTRY_VERIFY(!p);
            QCOMPARE(b.box->text(), S(b.picked));
        }
        e->close();
        list->close();
    }

    // The customer-sample browser a quotation opens as a picker deletes only where its menu item
    // 客户历史报价 would let the operator in.
    void historyPickerDeletesOnlyWithTheMenuRight() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        test::addCustomer(dm, S("甲公司"), {{S("id"), S("001")}});
        c.exec(S("insert into cproduct (intno, cuintno, gsbh) values ('0000000001', '000001', 'T1')"));
        setMenuRight(c, S("007"), S("M27"), false);
        session().OperatorNo = S("007");
        QWidget quotation;
        quotation.setEnabled(false);
        QPointer<TFrcproduct> w = new TFrcproduct(dm, &quotation, CallerCodes::SupplierStatement);
        w->show();
        QVERIFY(!w->Button3->isEnabled());
        QVERIFY(!w->N1->isEnabled());
        click(w->Button3);
        w->N1->trigger();
        QCOMPARE(count(c, S("select count(*) from cproduct")), 1);
        w->close();
    }

    // ---- the customer editor's desk

    // 修改 in the customer window opens the row ready to be changed; the navigation shows the
    // other rows locked as before.
    void customerOpenedToModifyIsUnlocked() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        for (const auto &[id, name, balance] : {std::tuple{"001", "甲公司", 10}, std::tuple{"002", "乙公司", 20}}) {
            const test::Made m =
                test::addCustomer(dm, S(name), {{S("id"), S(id)}, {S("custdate"), QDateTime(QDate(2024, 1, 5), QTime())}});
            // the balance only postings give
            c.exec(S("update customer set balance=:b where intno=:k"), {{S("b"), balance}, {S("k"), m.key}});
        }
        QWidget main;
        TFrcustomer *w = openCustomers(dm, main);
        QVERIFY(dm.Aqcustomer->locate(S("intno"), S("000001")));
        clickAction(w->ToolBar1, w->ToolButton2);
        auto *d = qobject_cast<Tfrcustomeredit *>(w->editDialog());
        QVERIFY(d);
        QVERIFY(d->CheckBox1->isChecked());
        QVERIFY(!d->Edit3->isReadOnly());
        typeOver(d->Edit3, S("甲公司改"));
        QCOMPARE(d->Edit3->text(), S("甲公司改"));
        shot(d, "rights_customer_modify.png");
        click(d->Button1);
        QCOMPARE(c.scalar(S("select name from customer where intno='000001'")).toString(), S("甲公司改"));
        click(d->BitBtn2);
        QVERIFY(!d->CheckBox1->isChecked());
        QVERIFY(d->Edit3->isReadOnly());

        // another PC posts: an activation reads nothing; the row shown again (末记录) is read as
        // stored, its balance included
        QCOMPARE(d->Edit13->text(), S("20.00"));
        c.exec(S("update customer set balance = balance + 5 where intno='000002'"));
        QWidget other;
        other.show();
        QApplication::setActiveWindow(&other);
        QApplication::processEvents();
        d->activateWindow();
        QApplication::setActiveWindow(d);
        QApplication::processEvents();
        QCOMPARE(d->Edit13->text(), S("20.00"));
        click(d->BitBtn2);
        QCOMPARE(d->Edit13->text(), S("25.00"));
        d->close();
        w->close();
    }

    // The currency is looked up when chosen or left, never at each key; an empty box is no error.
    void customerCurrencyLookedUpWhenLeft() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        c.exec(S("insert into hbzl (intno, name, hbhl) values ('1', 'USD', 6.85)"));
        QWidget main;
        TFrcustomer *w = openCustomers(dm, main);
        clickAction(w->ToolBar1, w->ToolButton1);
        auto *d = qobject_cast<Tfrcustomeredit *>(w->editDialog());
        QVERIFY(d);
        d->activateWindow();
        QApplication::setActiveWindow(d);
        QLineEdit *box = d->ComboBox1->lineEdit();
        box->setFocus();
        QTest::keyClicks(box, S("USD"));
        QCOMPARE(box->text(), S("USD"));
        QVERIFY2(m_prompts.messages.isEmpty(), qPrintable(m_prompts.messages.join('|')));
        QTest::keyClick(box, Qt::Key_Tab);
        QApplication::processEvents();
        QCOMPARE(d->Edit14->text(), S("6.85"));
        QVERIFY(m_prompts.messages.isEmpty());
        // an unknown name is said once, when left
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, S("EU"));
        QVERIFY(m_prompts.messages.isEmpty());
        QTest::keyClick(box, Qt::Key_Tab);
        QApplication::processEvents();
        QCOMPARE(m_prompts.messages, QStringList{S("查无此货币名,请重新录入！")});
        QCOMPARE(d->Edit14->text(), S("6.85"));
        m_prompts.messages.clear();
        // cleared and left: nothing to look up
        box->setFocus();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClick(box, Qt::Key_Tab);
        QApplication::processEvents();
        QVERIFY2(m_prompts.messages.isEmpty(), qPrintable(m_prompts.messages.join('|')));
        // chosen from the list
        typeOver(d->Edit14, S("1"));
        d->ComboBox1->showPopup();
        QTest::keyClick(d->ComboBox1->view(), Qt::Key_Down);
        QTest::keyClick(d->ComboBox1->view(), Qt::Key_Return);
        QApplication::processEvents();
        QCOMPARE(d->ComboBox1->currentText(), S("USD"));
        QCOMPARE(d->Edit14->text(), S("6.85"));
        QVERIFY(m_prompts.messages.isEmpty());
        d->close();
        w->close();
    }

    // An empty 登录日期 at 保存 is said in Chinese.
    void customerEmptyDateSaidInChinese() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        QWidget main;
        TFrcustomer *w = openCustomers(dm, main);
        clickAction(w->ToolBar1, w->ToolButton1);
        auto *d = qobject_cast<Tfrcustomeredit *>(w->editDialog());
        QVERIFY(d);
        typeOver(d->Edit3, S("新客户"));
        d->MaskEdit1->clear();
        click(d->Button1);
        QCOMPARE(count(c, S("select count(*) from customer")), 0);
        const QString said = (test::g_errors + m_prompts.messages).join('|');
        QVERIFY2(said.contains(S("不是有效的日期")), qPrintable(said));
        QVERIFY2(!said.contains(S("valid")), qPrintable(said));
        d->MaskEdit1->setText(QDate::currentDate().toString(S("yyyy-MM-dd")));
        d->close();
        w->close();
    }

    // Esc, the close box and 返回 with typing not saved ask first; Cancel keeps the typing.
    void unsavedTypingAsksBeforeClosing_data() {
        QTest::addColumn<int>("how");
        QTest::newRow("Esc") << 0;
        QTest::newRow("close box") << 1;
        QTest::newRow("返回") << 2;
    }
    void unsavedTypingAsksBeforeClosing() {
        QFETCH(int, how);
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        QWidget main;
        TFrcustomer *w = openCustomers(dm, main);
        clickAction(w->ToolBar1, w->ToolButton1);
        QPointer<Tfrcustomeredit> d = qobject_cast<Tfrcustomeredit *>(w->editDialog());
        QVERIFY(d);
        // nothing typed: closes without a word
        auto closeIt = [&] {
            switch (how) {
            case 0: QTest::keyClick(d->Edit3, Qt::Key_Escape); break;
            case 1: d->windowHandle()->close(); break;
            default: click(d->Button5); break;
            }
            QApplication::processEvents();
        };
        closeIt();
        QVERIFY(m_prompts.questions.isEmpty());
        QTRY_VERIFY(!d);
        clickAction(w->ToolBar1, w->ToolButton1);
        d = qobject_cast<Tfrcustomeredit *>(w->editDialog());
        QVERIFY(d);
        typeOver(d->Edit3, S("新客户"));
        typeOver(d->Edit1, S("123"));
        m_prompts.answers = {false};
        closeIt();
        QCOMPARE(m_prompts.questions, QStringList{S("资料已修改,尚未保存,确实要放弃修改吗?")});
        QVERIFY(d && d->isVisible());
        QCOMPARE(d->Edit3->text(), S("新客户"));
        // saved: nothing to lose
        click(d->Button1);
        QCOMPARE(count(c, S("select count(*) from customer")), 1);
        m_prompts.questions.clear();
        closeIt();
        QVERIFY(m_prompts.questions.isEmpty());
        QTRY_VERIFY(!d);
        // typed again and the question answered OK: closed, nothing saved
        QVERIFY(dm.Aqcustomer->locate(S("name"), S("新客户")));
        clickAction(w->ToolBar1, w->ToolButton2);
        d = qobject_cast<Tfrcustomeredit *>(w->editDialog());
        QVERIFY(d);
        typeOver(d->Edit3, S("别的名"));
        m_prompts.answer = true;
        closeIt();
        QCOMPARE(m_prompts.questions.size(), 1);
        QTRY_VERIFY(!d);
        QCOMPARE(count(c, S("select count(*) from customer where name='新客户'")), 1);
        w->close();
    }
};

QTEST_MAIN(MasterDialogs)
#include "test_master_dialogs.moc"
