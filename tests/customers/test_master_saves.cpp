// Two PCs on one database save the same master record: PC B's edit dialog (customer,
// manufacturer, employee, freight station, cash/bank account) is open when PC C saves the row or
// posts a document that moves its balance. B's 保存 is refused when C changed what B's dialog
// saves, and never writes back a balance it does not edit.
#include "catalogue/ui/provider.h"
#include "data/dataset.h"
#include "data/dm.h"
#include "kit/ui/masterlist.h"
#include "partners/ui/bank.h"
#include "partners/ui/customer.h"
#include "partners/ui/employee.h"
#include "partners/ui/freight.h"
#include "shell/session.h"
#include "support/modal.h"
#include "support/recorders.h"
#include "support/office.h"
#include "support/testhome.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>
#include <functional>

using namespace mx;

namespace {

// Runs a data-driven Qt test over five master tables. For each Case, seed writes the row and the
// Case's open lambda builds the list window. The test then opens that row's edit dialog on the
// main connection, ticks CheckBox1 and types 222 into Edit1. A second connection then renames the
// row, adds 50 to its balance or does nothing before Button1 is clicked. A rename must bring the
// changed-record prompt and leave name and tel as they were; otherwise the save must succeed, keep
// the balance the other connection left, and a second save from the same dialog must succeed too.
QString S(const char *s) {
    return QString::fromUtf8(s);
}

// The prompt the test looks for when a save is refused; it is compared against whole entries of
// m_prompts.messages.
const QString kChanged = S("该记录已被其他用户删除或修改,请刷新后重试!");

// One master table under test: name labels the data rows, table is the SQL table seeded and read
// back, hasBalance decides whether a balance row is generated and checked, dataset returns the
// Tfrdm dataset the list shows, and open builds its list window under the given parent.
struct Case {
    const char *name;
    const char *table;
    bool hasBalance;
    std::function<Dataset *(Tfrdm &)> dataset;
    std::function<MasterListWindow *(Tfrdm &, QWidget *)> open;
};

// Built once on first call and returned by reference, so the int index stored in each data row
// points at the same Case in secondSaveOfTheSameRow_data and in the test.
const QList<Case> &cases() {
    static const QList<Case> all = {
        {"customer", "customer", true, [](Tfrdm &dm) { return dm.Aqcustomer; },
         [](Tfrdm &dm, QWidget *main) -> MasterListWindow * { return new TFrcustomer(dm, main); }},
        {"manufacturer", "provider", true, [](Tfrdm &dm) { return dm.AQprovider; },
         [](Tfrdm &dm, QWidget *main) -> MasterListWindow * {
             // Every case but customer opens its dataset before building the window.
             dm.AQprovider->open();
             return new TFrprovider(dm, main);
         }},
        {"employee", "employee", false, [](Tfrdm &dm) { return dm.AQemployee; },
         [](Tfrdm &dm, QWidget *main) -> MasterListWindow * {
             dm.AQemployee->open();
             return new TFremployee(dm, main);
         }},
        {"freight station", "freight", false, [](Tfrdm &dm) { return dm.Aqfreight; },
         [](Tfrdm &dm, QWidget *main) -> MasterListWindow * {
             dm.Aqfreight->open();
             return new TFrfreight(dm, main);
         }},
        {"account", "bank", true, [](Tfrdm &dm) { return dm.AQbank; },
         [](Tfrdm &dm, QWidget *main) -> MasterListWindow * {
             dm.AQbank->open();
             return new TFrbank(dm, main);
         }},
    };
    return all;
}

// stored() and the intno lookup read the table without a where clause, so the seeded row is the
// one they are meant to find. The bank case rewrites the existing row with id 101 rather than
// inserting; employee and freight get a plain insert with tel 111.
void seed(Tfrdm &dm, const Case &k) {
    Connection &c = dm.ADOCon;
    const QString table = QString::fromLatin1(k.table);
    // the editors' saves; the balance only postings give
    if (table == QLatin1String("customer")) {
        const test::Made m = test::addCustomer(dm, S("甲公司"), {{S("id"), S("001")}, {S("tel"), S("111")},
                                                                 {S("persondeal"), S("张三")},
                                                                 {S("custdate"), QDateTime(QDate(2026, 1, 5), QTime(0, 0))},
                                                                 {S("sprate"), 1}});
        // 100 is the starting balance the checks compare against: 150 after the other connection
        // adds 50, 100 otherwise.
        c.exec(S("update customer set balance=100 where intno=:k"), {{S("k"), m.key}});
    } else if (table == QLatin1String("provider")) {
        const test::Made m = test::addManufacturer(dm, S("华美厂"), {{S("tel"), S("111")}, {S("persondeal"), S("李明")}});
        c.exec(S("update provider set balance=100 where intno=:k"), {{S("k"), m.key}});
    } else if (table == QLatin1String("bank"))
        c.exec(S("update bank set name = '现金', tel = '111', persondeal = '王五', balance = 100 where id = '101'"));
    else
        c.exec(S("insert into %1 (intno, id, name, tel) values ('0000000001', '001', '赵六', '111')").arg(table));
}

// Reads one column of the case's table without a where clause, relying on the seeded row being the
// one returned.
QVariant stored(Connection &c, const Case &k, const char *column) {
    return c.scalar(S("select %1 from %2").arg(QString::fromLatin1(column), QString::fromLatin1(k.table)));
}

// Replaces a line edit's text the way a user would: focus, select all, Backspace, then key clicks,
// so the dialog's own edit handling runs. QVERIFY here only returns from this helper, so a missing
// box fails the test while the caller goes on.
void typeInto(QWidget *dialog, const char *box, const QString &text) {
    auto *e = dialog->findChild<QLineEdit *>(QString::fromLatin1(box));
    QVERIFY(e);
    e->setFocus(Qt::MouseFocusReason);
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Backspace);
    QTest::keyClicks(e, text);
}

} // namespace

class MasterSaves : public QObject {
    Q_OBJECT
    test::RecordingPrompts m_prompts;
    test::RecordingBoxes m_boxes;

private slots:
    // Every data row records prompts and message boxes into m_prompts and m_boxes and stops
    // afterwards, so one row's messages do not reach the next.
    void init() { test::beginRecording(m_prompts, m_boxes); }
    void cleanup() { test::endRecording(); }

    // what C does while B's dialog is open: saves the name, moves the balance, or nothing
    void secondSaveOfTheSameRow_data() {
        // One row per case and per action of the second PC. Balance rows are skipped for tables
        // without a balance, so employee and freight get two rows and the other three get three:
        // thirteen in all.
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("otherPC");
        for (int i = 0; i < cases().size(); ++i)
            for (const char *other : {"name", "balance", "nothing"}) {
                if (QLatin1String(other) == QLatin1String("balance") && !cases()[i].hasBalance)
                    continue;
                // The row is named like "customer, balance" and carries the case index and the
                // action name.
                QTest::addRow("%s, %s", cases()[i].name, other) << i << S(other);
            }
    }

    void secondSaveOfTheSameRow() {
        QFETCH(int, which);
        QFETCH(QString, otherPC);
        const Case &k = cases()[which];
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        // Seeding comes before the list opens, so the dataset the window shows already holds the
        // row.
        seed(dm, k);
        // The second connection plays PC C; its writes go past dm's datasets, as another PC's
        // would.
        auto other = home.openSecondConnection();

        // B: the list, its row, 修改, the 修改 box ticked, 电话 typed
        QWidget main;
        // Held in a QPointer so the final close is skipped if the window is gone by then.
        QPointer<MasterListWindow> list = k.open(dm, &main);
        list->show();
        QApplication::processEvents();
        // Moves the dataset cursor to the seeded row by its intno, so ToolButton2 edits that row.
        QVERIFY(k.dataset(dm)->locate(S("intno"), c.scalar(S("select intno from %1").arg(S(k.table)))));
        // ToolButton2 opens the edit dialog for the current row. CheckBox1 is clicked only when
        // the dialog has one and it is unticked.
        list->ToolButton2->trigger();
        MasterEditDialog *d = list->editDialog();
        QVERIFY(d);
        if (d->CheckBox1 && !d->CheckBox1->isChecked())
            QTest::mouseClick(d->CheckBox1, Qt::LeftButton);
        // Edit1 is the field read back as tel: 222 after the first save, 333 after the second.
        typeInto(d, "Edit1", S("222"));

        // C, on its own connection
        const QString table = QString::fromLatin1(k.table);
        // These writes land after the dialog has loaded the row and before 保存, which is the gap
        // the save must detect.
        if (otherPC == S("name"))
            other->exec(S("update %1 set name = :n").arg(table), {{S("n"), S("C改名")}});
        else if (otherPC == S("balance"))
            other->exec(S("update %1 set balance = balance + 50").arg(table));

        // Cleared right before the click, so only this save's messages are checked.
        m_prompts.messages.clear();
        QTest::mouseClick(d->Button1, Qt::LeftButton);
        QApplication::processEvents();

        if (otherPC == S("name")) {
            // refused: C's save stays, B's is not written
            QVERIFY2(m_prompts.messages.contains(kChanged), qPrintable(m_prompts.messages.join(S(" | "))));
            QVERIFY(!m_prompts.messages.join(S("|")).contains(S("数据保存完毕")));
            QCOMPARE(stored(c, k, "name").toString(), S("C改名"));
            // tel stays 111: the 222 typed in B is not written.
            QCOMPARE(stored(c, k, "tel").toString(), S("111"));
            // Saves a screenshot of the refused dialog into the temp directory, named by table; no
            // check reads it.
            d->grab().save(QDir::temp().filePath(S("master_refused_%1.png").arg(S(k.table))));
        } else {
            QVERIFY2(m_prompts.messages.join(S("|")).contains(S("数据保存完毕")),
                     qPrintable(m_prompts.messages.join(S(" | "))));
            // Neither a balance change nor no change touches tel, so B's 222 must land.
            QCOMPARE(stored(c, k, "tel").toString(), S("222"));
            if (k.hasBalance) // the balance moved by C is not written back from the form
                QCOMPARE(stored(c, k, "balance").toDouble(), otherPC == S("balance") ? 150.0 : 100.0);
            // a second 保存 in the same dialog is the same operator's: it saves
            typeInto(d, "Edit1", S("333"));
            m_prompts.messages.clear();
            QTest::mouseClick(d->Button1, Qt::LeftButton);
            QVERIFY2(m_prompts.messages.join(S("|")).contains(S("数据保存完毕")),
                     qPrintable(m_prompts.messages.join(S(" | "))));
            QCOMPARE(stored(c, k, "tel").toString(), S("333"));
        }
        // Any error collected in test::g_errors during the row fails it.
        QCOMPARE(test::g_errors, QStringList());
        // Closes the dialog before the list, processing events after each close.
        d->close();
        QApplication::processEvents();
        if (list)
            list->close();
        QApplication::processEvents();
    }
};

// Creates the QApplication the widgets need and runs MasterSaves.
QTEST_MAIN(MasterSaves)
#include "test_master_saves.moc"
