/*
 * Drives the bank, staff and freight-station list windows against a fresh test home. Each test
 * opens the window's dataset, builds the window over a plain parent widget, and calls its click
 * handlers directly. It then checks the widgets and the rows in the database. Prompts go to a
 * recording fake installed in init: it collects messages and questions, and its answer field
 * decides each yes/no question. typePassword supplies the password the next delete asks for and
 * captures any warning. Pickers get a caller code and a caller widget whose named line edits
 * receive the picked values, and screenshots and page texts land in the temp directory.
 */
#include "data/dm.h"
#include "data/password.h"
#include "partners/masterprint.h"
#include "partners/ui/bank.h"
#include "partners/ui/employee.h"
#include "partners/ui/freight.h"
#include "report/report.h"
#include "shell/protocols.h"
#include "shell/session.h"
#include "partners/ui/register.h"
#include "shell/ui/commands.h"
#include "shell/ui/prompts.h"
#include "support/layouts.h"
#include "support/testhome.h"

#include "support/modal.h"
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTimer>
#include <QtTest>

using namespace mx;

namespace {

using test::typePassword;

using test::onModal;

// Turns the UTF-8 source literals, including the Chinese prompt texts, into QString.
QString S(const char *s) { return QString::fromUtf8(s); }

using FakePrompts = test::RecordingPrompts;



// Inserts one row with intno, id and name, plus each entry of more as an extra column. For
// example, more {tel: 8888-1} on freight gives insert into freight (intno,id,name,tel) values
// (:k,:i,:n,:m0). Column and table names are pasted into the SQL as given, so only fixed test
// names are passed.
void addRow(Connection &c, const QString &table, const QString &key, const QString &id, const QString &name,
            const QVariantMap &more = {}) {
    QStringList cols{S("intno"), S("id"), S("name")};
    QStringList ph{S(":k"), S(":i"), S(":n")};
    QVariantMap p{{S("k"), key}, {S("i"), id}, {S("n"), name}};
    // Numbers the extra placeholders in the map's key order, which keeps the column list and the
    // placeholder list aligned: for {pay, hbzl} the sorted keys make hbzl :m0 and pay :m1.
    int n = 0;
    for (auto it = more.cbegin(); it != more.cend(); ++it) {
        cols << it.key();
        ph << S(":m") + QString::number(n);
        p.insert(S("m") + QString::number(n++), it.value());
    }
    c.exec(S("insert into %1 (%2) values (%3)").arg(table, cols.join(','), ph.join(',')), p);
}

// Returns the first column of the first row as an int, which is 0 when the scalar is null.
int count(Connection &c, const QString &sql) { return c.scalar(sql).toInt(); }

// Names the rendered page after the dataset of the layout's third band; QList::value(2) yields an
// empty band, and so an empty name, when the layout has fewer bands.
QString pageText(report::Report &r) {
    return test::pageText(r, QStringLiteral("partners_%1.png").arg(r.layout().bands.value(2).dataset));
}

// Writes a grab of the widget into the temp directory so a run leaves a picture of each window for
// inspection.
void saveShot(QWidget *w, const QString &name) {
    w->grab().save(QDir::temp().filePath(name));
}

} // namespace

// Every slot starts as the administrator with a fresh recorder installed, and cleanup removes it,
// so no operator, answer or recorded text leaks from one test into the next.
class PartnersWindows : public QObject {
    Q_OBJECT

    FakePrompts m_prompts;

private slots:
    void init() {
        session().reset();
        session().OperatorNo = kAdministratorNo;
        // Reassigning a default-constructed recorder clears the previous test's messages and
        // questions before it is installed again.
        m_prompts = FakePrompts();
        Prompts::install(&m_prompts);
    }
    void cleanup() {
        // Uninstalled before the reset so code run after the slot no longer reaches this object's
        // member.
        Prompts::install(nullptr);
        session().reset();
    }

    // For each menu key, running the command against a disabled main window must open the matching
    // list as main's child, enabled and centred on main inside the available screen area. Closing
    // it must re-enable main and close the dataset.
    void menuKeysOpenTheLists() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        registerPartnersCommands();
        const struct {
            const char *key, *className;
            Dataset *ds;
        } keys[] = {{"M21", "TFrbank", dm.AQbank}, {"M25", "TFremployee", dm.AQemployee}, {"M26", "TFrfreight", dm.Aqfreight}};
        for (const auto &k : keys) {
            QWidget main;
            main.setGeometry(300, 380, 420, 300);
            main.show();
            // Disabled as the menu leaves it; the list must still come up enabled, and it
            // re-enables main when it closes.
            main.setEnabled(false);
            k.ds->open();
            QVERIFY(CommandTable::instance().run(QString::fromLatin1(k.key), &main));
            auto *w = qobject_cast<MasterListWindow *>(WindowRegistry::instance().find(QString::fromLatin1(k.className)));
            QVERIFY2(w, k.key);
            QCOMPARE(w->parentWidget(), &main);
            QVERIFY(w->isVisible() && w->isEnabled());
            // centred on the main window as far as the screen allows, the whole frame on it
            QTest::qWait(20);
            const QRect avail = w->screen()->availableGeometry(), f = w->frameGeometry();
            QVERIFY2(avail.contains(f), k.key);
            // The wanted top-left is main's frame centre minus half the frame, clamped so the
            // whole frame stays on screen. On a 1920-wide screen starting at x 0, a 600-wide frame
            // and a centre at x 1800 give 1500, which is clamped to 1920 - 600 = 1320.
            const QPoint want(std::clamp(main.frameGeometry().center().x() - f.width() / 2, avail.left(),
                                         avail.right() + 1 - f.width()),
                              std::clamp(main.frameGeometry().center().y() - f.height() / 2, avail.top(),
                                         avail.bottom() + 1 - f.height()));
            // Allows two pixels of rounding in x and y together.
            QVERIFY2((f.topLeft() - want).manhattanLength() <= 2, k.key);
            // leaving the find edit on close does not open the list again
            w->Edit1->setText(S("1"));
            w->close();
            emit w->Edit1->editingFinished();
            QVERIFY(main.isEnabled());
            QVERIFY(!k.ds->isActive());
        }
    }

    // Walks the staff editor through new-row defaults, input filters, save and re-save, copy mode,
    // validation messages, and read-only mode for an existing row.
    void employeeAddSaveAndEditAgain() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        QWidget main;
        main.setEnabled(false); // the menu disabled it
        dm.AQemployee->open();
        // QPointer lets the end of the test see the window delete itself after close.
        QPointer<TFremployee> w = new TFremployee(dm, &main);
        w->show();
        QVERIFY(w->isEnabled());
        w->addClick();
        auto *d = qobject_cast<Tfremployeeedit *>(w->editDialog());
        QVERIFY(d);
        // The list stays disabled while its edit dialog is up.
        QVERIFY(!w->isEnabled());
        QVERIFY(d->isEnabled());
        // The first code for an empty table is six digits, while the key stored on save is the
        // ten-digit 0000000001.
        QCOMPARE(d->Edit2->text(), S("000001"));
        QVERIFY(d->CheckBox1->isChecked());
        QVERIFY(!d->Edit2->isReadOnly());
        d->Edit3->setText(S("张三"));
        // Edit1, stored as tel, keeps digits and '-': typing 12ab-3 leaves 12-3.
        QTest::keyClicks(d->Edit1, S("12ab-3"));
        QCOMPARE(d->Edit1->text(), S("12-3")); // letters dropped, "-" kept
        // The code field rejects letters, so x leaves the default code unchanged.
        QTest::keyClicks(d->Edit2, S("x"));
        QCOMPARE(d->Edit2->text(), S("000001"));

        // Enter in the last field lands on 保存 without saving
        d->show();
        d->activateWindow();
        d->Edit7->setFocus();
        QTest::keyClick(d->Edit7, Qt::Key_Return);
        // A count of 0 proves that Return only moved focus.
        QCOMPARE(count(dm.ADOCon, S("select count(*) from employee")), 0);

        d->saveClick();
        QCOMPARE(m_prompts.messages, QStringList{S("数据保存完毕！ ")});
        QCOMPARE(dm.ADOCon.scalar(S("select intno from employee where id='000001'")).toString(), S("0000000001"));
        QCOMPARE(dm.ADOCon.scalar(S("select tel from employee")).toString(), S("12-3"));
        // After a save the dialog sits on the stored row rather than a new one, which is why the
        // next save updates instead of inserting.
        QVERIFY(!d->newRecord());
        QCOMPARE(d->rowKey(), S("0000000001"));
        saveShot(d, S("partners_employee_edit.png"));

        // a second 保存 edits the row: its own unchanged name is no duplicate
        m_prompts.answer = false;
        d->Edit4->setText(S("139"));
        d->saveClick();
        QVERIFY(m_prompts.questions.isEmpty());
        m_prompts.answer = true;
        QCOMPARE(count(dm.ADOCon, S("select count(*) from employee")), 1);
        QCOMPARE(dm.ADOCon.scalar(S("select movetel from employee")).toString(), S("139"));

        // 新增 with the copy box keeps every field but the code
        d->CheckBox2->setChecked(true);
        d->newClick();
        QCOMPARE(d->Edit2->text(), S("000002"));
        QCOMPARE(d->Edit3->text(), S("张三"));
        m_prompts.messages.clear();
        d->saveClick();
        QCOMPARE(m_prompts.messages, QStringList{S("该名称已存在,不能再录入！ ")});
        // Without copy mode a new row starts empty, and an emptied code is refused with its own
        // message.
        d->CheckBox2->setChecked(false);
        d->newClick();
        QVERIFY(d->Edit3->text().isEmpty());
        d->Edit2->clear();
        m_prompts.messages.clear();
        d->saveClick();
        QCOMPARE(m_prompts.messages, QStringList{S("编号不能为空!")});

        // an existing row opens read-only until 修改
        d->close();
        QVERIFY(w->isEnabled());
        // editClick reopens the current row; CheckBox1 switches the fields between read-only and
        // editable.
        w->editClick();
        d = qobject_cast<Tfremployeeedit *>(w->editDialog());
        QVERIFY(d);
        QCOMPARE(d->Edit3->text(), S("张三"));
        QVERIFY(d->Edit3->isReadOnly());
        d->CheckBox1->setChecked(true);
        QVERIFY(!d->Edit3->isReadOnly());
        d->close();

        // 选中 from the menu does nothing and the window stays
        w->pickClick();
        QVERIFY(w);
        QVERIFY(w->isVisible());
        w->close();
        QVERIFY(main.isEnabled());
        // QTRY_VERIFY waits for the deferred deletion that follows close.
        QTRY_VERIFY(!w);
        QVERIFY(!dm.AQemployee->isActive());
    }

    // Adding from a filtered list must restore every row and select the new one, and the dialog's
    // navigation buttons then move through the whole dataset.
    void addingDropsTheFilterAndNavigates() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        // Three stations with keys 0000000001 to 0000000003, so the next code is 0000000004.
        for (int i = 1; i <= 3; ++i)
            addRow(dm.ADOCon, S("freight"), padNumber(i, 10), padNumber(i, 10), S("站%1").arg(i));
        QWidget main;
        dm.Aqfreight->open();
        QPointer<TFrfreight> w = new TFrfreight(dm, &main);
        w->show(); // finds at show
        QCOMPARE(dm.Aqfreight->recordCount(), 3);
        w->ComboBox1->setCurrentText(S("名称"));
        w->Edit1->setText(S("2"));
        w->findClick();
        // Searching names for 2 leaves only the second station, yet the new code below still
        // counts all rows.
        QCOMPARE(dm.Aqfreight->recordCount(), 1);
        w->addClick();
        auto *d = qobject_cast<Tfrfreightedit *>(w->editDialog());
        QCOMPARE(d->Edit2->text(), S("0000000004"));
        d->Edit3->setText(S("新站"));
        d->saveClick();
        QCOMPARE(dm.Aqfreight->recordCount(), 4);
        QCOMPARE(dm.Aqfreight->value(S("intno")).toString(), S("0000000004"));
        d->firstClick();
        QCOMPARE(d->Edit3->text(), S("站1"));
        QCOMPARE(d->rowKey(), S("0000000001"));
        // Rows reached by navigation open read-only, like any existing row.
        QVERIFY(d->Edit3->isReadOnly());
        d->nextClick();
        QCOMPARE(d->Edit3->text(), S("站2"));
        d->lastClick();
        QCOMPARE(d->Edit3->text(), S("新站"));
        saveShot(w, S("partners_freight_list.png"));
        d->close();
        w->close();
    }

    // With a Quotation caller code, picking writes the name with trailing spaces removed into the
    // caller's edit named Edit16 and closes the picker. main stays disabled because only the
    // caller is the picker's parent.
    void employeePickerWritesTheTrimmedName() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        addRow(dm.ADOCon, S("employee"), S("0000000001"), S("000001"), S("李四  "));
        QWidget main;
        main.setEnabled(false);
        QWidget caller;
        auto *staff = new QLineEdit(&caller);
        staff->setObjectName(S("Edit16"));
        dm.AQemployee->open();
        QPointer<TFremployee> w = new TFremployee(dm, &caller, CallerCodes::Quotation);
        w->show();
        w->pickClick();
        QCOMPARE(staff->text(), S("李四"));
        QTRY_VERIFY(!w);
        QVERIFY(!main.isEnabled());
        QVERIFY(caller.isEnabled());
    }

    // With a SalesReturn caller, picking copies the name as stored, trailing space included, into
    // Edit18 and the phone into Edit19. The print hook is replaced to capture the report.
    void freightPickerAndPrint() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        addRow(dm.ADOCon, S("freight"), S("0000000001"), S("0000000001"), S("顺达货运 "), {{S("tel"), S("8888-1")}});
        QWidget caller;
        auto *name = new QLineEdit(&caller);
        name->setObjectName(S("Edit18"));
        auto *tel = new QLineEdit(&caller);
        tel->setObjectName(S("Edit19"));
        dm.Aqfreight->open();
        // the caller passes its code as it opens the picker
        QPointer<TFrfreight> w = new TFrfreight(dm, &caller, CallerCodes::SalesReturn);
        w->show();
        QString printed;
        // preview is a replaceable hook: the lambda reads the report's title and page text instead
        // of showing a window.
        w->preview = [&](report::Report &r, QWidget *) {
            QCOMPARE(r.title(), S("Marvix打印预览"));
            printed = pageText(r);
        };
        w->printClick();
        QVERIFY(printed.contains(S("货运站资料")));
        QVERIFY(printed.contains(S("货运站名称")));
        QVERIFY(printed.contains(S("8888-1")));
        w->pickClick();
        QCOMPARE(name->text(), S("顺达货运 ")); // as stored
        QCOMPARE(tel->text(), S("8888-1"));
        QTRY_VERIFY(!w);
    }

    // Each delete asks for the operator password. A wrong one warns and deletes nothing, and
    // surrounding spaces around the right one are ignored. Staff rows go without confirmation,
    // while freight rows with a nonzero balance are refused and the others need a yes.
    void deleteAsksThePasswordAndTheMembersTests() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        addRow(c, S("employee"), S("0000000001"), S("000001"), S("甲"));
        addRow(c, S("freight"), S("0000000001"), S("1"), S("有余额"), {{S("balance"), 5.0}});
        addRow(c, S("freight"), S("0000000002"), S("2"), S("无余额"));
        QWidget main;

        dm.AQemployee->open();
        auto *e = new TFremployee(dm, &main);
        e->show();
        QString warning;
        typePassword(S("999"), &warning);
        e->deleteClick();
        QCOMPARE(warning, S("输入操作员密码错误！"));
        QCOMPARE(count(c, S("select count(*) from employee")), 1);
        warning.clear();
        typePassword(S(" 473 "), &warning);
        e->deleteClick();
        QVERIFY(warning.isEmpty());
        QVERIFY(m_prompts.questions.isEmpty()); // no confirmation for staff
        QCOMPARE(count(c, S("select count(*) from employee")), 0);
        e->close();

        dm.Aqfreight->open();
        auto *f = new TFrfreight(dm, &main);
        f->show();
        // locate moves the current row, which is the row deleteClick acts on.
        dm.Aqfreight->locate(S("intno"), S("0000000001"));
        typePassword(S("473"), &warning);
        f->deleteClick();
        QCOMPARE(m_prompts.messages, QStringList{S("该供应商的应付款不为0,不能删除.")});
        QCOMPARE(count(c, S("select count(*) from freight")), 2);
        dm.Aqfreight->locate(S("intno"), S("0000000002"));
        // answer false declines the confirmation, so the row survives while the question is still
        // recorded.
        m_prompts.answer = false;
        typePassword(S("473"), &warning);
        f->deleteClick();
        QCOMPARE(m_prompts.questions, QStringList{S("删除后将无能恢复,确实要删除吗?")});
        QCOMPARE(count(c, S("select count(*) from freight")), 2);
        m_prompts.answer = true;
        typePassword(S("473"), &warning);
        f->deleteClick();
        QCOMPARE(count(c, S("select count(*) from freight where intno='0000000002'")), 0);
        f->close();
    }

    // The currency combo lists the hbzl names with trailing spaces trimmed, yet starts on RMB,
    // which is not in that list. The balance shows 0 read-only, and the bank dialog has no
    // CheckBox1.
    void bankDialogDefaultsAndDelete() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        c.exec(S("delete from hbzl"));
        c.exec(S("insert into hbzl (intno, name) values ('0000000001', 'USD  ')"));
        c.exec(S("insert into hbzl (intno, name) values ('0000000002', 'HKD')"));
        // With bank empty the first code is 0000000001.
        c.exec(S("delete from bank")); // an office whose accounts were all deleted, the cash account too
        QWidget main;
        dm.AQbank->open();
        auto *w = new TFrbank(dm, &main);
        w->show();
        w->addClick();
        auto *d = qobject_cast<Tfrbankedit *>(w->editDialog());
        QVERIFY(d);
        QVERIFY(!d->CheckBox1);
        QCOMPARE(d->CheckBox2->text(), S("新增时复制上一记录内容"));
        QCOMPARE(d->ComboBox1->count(), 2);
        QCOMPARE(d->ComboBox1->itemText(0), S("USD"));
        QCOMPARE(d->ComboBox1->currentText(), S("RMB"));
        QCOMPARE(d->Edit9->text(), S("0"));
        QVERIFY(d->Edit9->isReadOnly());
        QCOMPARE(d->Edit2->text(), S("0000000001"));
        d->Edit3->setText(S("现金"));
        d->Edit5->setText(S("备注"));
        d->saveClick();
        QCOMPARE(c.scalar(S("select hbzl from bank")).toString(), S("RMB"));
        QCOMPARE(c.scalar(S("select remark from bank")).toString(), S("备注"));
        // Enter in 备注 lands on 新增
        d->show();
        d->activateWindow();
        d->Edit5->setFocus();
        QTest::keyClick(d->Edit5, Qt::Key_Return);
        // QTRY_COMPARE waits for the focus move, which lands on Button2 rather than saving.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(d->Button2));
        saveShot(d, S("partners_bank_edit.png"));
        d->close();

        // Even a balance of 0.005 counts as nonzero. Answering no ends the delete at the first
        // question, and answering yes leads to a second confirmation before the row goes.
        c.exec(S("update bank set balance=0.005"));
        dm.AQbank->refresh();
        m_prompts.answer = false;
        QString warning;
        typePassword(S("473"), &warning);
        w->deleteClick();
        QCOMPARE(m_prompts.questions, QStringList{S("该银行帐户的余额不为0,是否要删除?")});
        m_prompts.answer = true;
        m_prompts.questions.clear();
        typePassword(S("473"), &warning);
        w->deleteClick();
        QCOMPARE(m_prompts.questions, (QStringList{S("该银行帐户的余额不为0,是否要删除?"), S("确实要删除记录吗?")}));
        QCOMPARE(count(c, S("select count(*) from bank")), 0);
        w->close();
    }

    // Under operator 007's rights row the bank list disables ToolButton1, 4 and 5, keeps
    // ToolButton2, and hides grid columns 2 to 9 of 13. As administrator it then searches, prints
    // the month and year statements and tries to pick.
    void bankRightsStatementsAndPicker() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        c.exec(S("delete from bank")); // the three accounts below alone, the cash account deleted
        addRow(c, S("bank"), S("0000000001"), S("01"), S("ABC工行"), {{S("pay"), 5.0}, {S("hbzl"), S("USD")}});
        addRow(c, S("bank"), S("0000000002"), S("02"), S("空帐户"), {{S("amount_y"), 9.0}});
        addRow(c, S("bank"), S("0000000003"), S("03"), S("XABC"), {{S("balance"), 100.0}, {S("amount"), 30.0}});
        c.exec(S("insert into oprhto (opno, tablename, ctablename, z, r, w, d, a, h) "
                 "values ('007', 'customer', 'x', :f, :t, :t, :t, :f, :t)"),
               {{S("f"), false}, {S("t"), true}});
        session().OperatorNo = S("007");
        QWidget main;
        dm.AQbank->open();
        auto *w = new TFrbank(dm, &main);
        w->show();
        QVERIFY(!w->ToolButton1->isEnabled());
        QVERIFY(w->ToolButton2->isEnabled());
        QVERIFY(!w->ToolButton4->isEnabled());
        QVERIFY(!w->ToolButton5->isEnabled());
        for (int col = 0; col < 13; ++col)
            QCOMPARE(w->DBGrid1->isColumnHidden(col), col >= 2 && col <= 9);
        // the handlers follow the same rights as their buttons
        bool previewed = false;
        w->preview = [&](report::Report &, QWidget *) { previewed = true; };
        // Called directly, the statement handlers neither preview nor compute rest0, and addClick
        // opens no dialog.
        w->monthClick();
        w->yearClick();
        QVERIFY(!previewed);
        QCOMPARE(c.scalar(S("select rest0 from bank where id='03'")).toDouble(), 0.0);
        w->addClick();
        QVERIFY(!w->editDialog());
        w->close();

        session().OperatorNo = kAdministratorNo;
        dm.AQbank->open();
        w = new TFrbank(dm, &main);
        w->show();
        QCOMPARE(dm.AQbank->recordCount(), 3);
        // prefix match by name
        w->ComboBox1->setCurrentText(S("名称"));
        w->Edit1->setText(S("ABC"));
        w->findClick();
        QCOMPARE(dm.AQbank->recordCount(), 1);
        // an empty option searches the clicked text column
        w->ComboBox1->setCurrentText(QString());
        w->Edit1->setText(S("BC"));
        w->setCurrentColumn(1);
        w->findClick();
        QCOMPARE(dm.AQbank->recordCount(), 2);

        // A fixed date makes the statement titles read 2009年3月.
        w->today = [] { return QDate(2009, 3, 15); };
        QString title, text;
        w->preview = [&](report::Report &r, QWidget *) {
            text = pageText(r);
            title = r.title();
        };
        w->monthClick();
        QCOMPARE(title, S("Marvix打印预览"));
        QVERIFY(text.contains(S("2009年3月现金银行月结表")));
        QVERIFY(text.contains(S("ABC工行")));
        // The month statement leaves out the account with only amount_y, which the year statement
        // then shows as 9.00; XABC's rest0 is balance 100 minus amount 30.
        QVERIFY(!text.contains(S("空帐户")));
        QVERIFY(text.contains(S("70.00"))); // rest0 of XABC: 100 - 30
        // Printing keeps the filtered dataset of two rows.
        QCOMPARE(dm.AQbank->recordCount(), 2);
        saveShot(w, S("partners_bank_list.png"));
        w->yearClick();
        QVERIFY(text.contains(S("空帐户")));
        QVERIFY(text.contains(S("9.00")));
        QVERIFY(text.contains(S("2009年3月现金银行年结表")));

        // the list opened from the menu picks for nobody (the receipt's own picker writes its line:
        // the money editors' tests)
        Dataset &line = *dm.AQoutdetail;
        line.setSql(S("SELECT * from getdetail"));
        line.open();
        line.append();
        line.setValue(S("intno"), S("G1"));
        line.post();
        dm.AQbank->locate(S("id"), S("01"));
        QPointer<TFrbank> p = w;
        w->pickClick();
        QCOMPARE(line.value(S("sphh")).toString(), QString());
        QVERIFY(p && p->isVisible());
        w->close();
    }
};

QTEST_MAIN(PartnersWindows)
#include "test_partners_windows.moc"
