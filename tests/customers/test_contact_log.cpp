// The contact log's editor and search box through the customer window, as an operator uses them:
// each entry shows and saves its own dates, a save of an entry another PC deleted says so and keeps
// what was typed, a contact date that is none is said in Chinese, and the date items of the search
// box pick their date by a double click, and an entry saved with the editor's defaults is never due.
#include "data/dataset.h"
#include "data/dm.h"
#include "partners/customercontacts.h"
#include "partners/ui/customer.h"
#include "partners/ui/customerjsb.h"
#include "shell/session.h"
#include "shell/startup.h"
#include "shell/ui/pickdate.h"
#include "support/modal.h"
#include "support/recorders.h"
#include "support/office.h"
#include "support/testhome.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QtTest>

using namespace mx;

namespace {

QString S(const char *s) { return QString::fromUtf8(s); }

QVariant day(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(0, 0)); }
QVariant noDay() { return QVariant(QMetaType::fromType<QDateTime>()); }

// One customer "丙贸易" with three entries: A with every date, B with a contact date only, C with none.
void fill(Tfrdm &dm) {
    Connection &c = dm.ADOCon;
    const QString key = test::addCustomer(dm, S("丙贸易"), {{S("id"), S("002")}}).key;
    const auto entry = [&c, &key](const char *title, const QVariant &js, const QVariant &feed, const QVariant &next) {
        c.exec(S("insert into relationjs (pvintno, custid, title, jsdate, feeddate, nextdate, awake) "
                 "values (:k,'002',:t,:j,:f,:n,:a)"),
               {{S("k"), key}, {S("t"), S(title)}, {S("j"), js}, {S("f"), feed}, {S("n"), next}, {S("a"), false}});
    };
    entry("A", day(2020, 1, 1), day(2020, 2, 2), day(2020, 3, 3));
    entry("B", day(2020, 1, 5), noDay(), noDay());
    entry("C", noDay(), noDay(), noDay());
}

QVariant stored(Connection &c, const char *column, const char *title) {
    return c.scalar(S("select %1 from relationjs where title=:t").arg(S(column)), {{S("t"), S(title)}});
}

void doubleClickRow(QTableView *g, int row) {
    const QRect cell = g->visualRect(g->model()->index(row, 3));
    QVERIFY(cell.isValid());
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, cell.center());
}

// The customer window on the contact log page of the one customer.
TFrcustomer *openLog(Tfrdm &dm, QWidget *main) {
    auto *w = new TFrcustomer(dm, main);
    w->show();
    w->PageControl1->setCurrentWidget(w->TabSheet5);
    return w;
}

} // namespace

class ContactLog : public QObject {
    Q_OBJECT
    test::RecordingPrompts m_prompts;
    test::RecordingBoxes m_boxes;

private slots:
    void init() { test::beginRecording(m_prompts, m_boxes); }
    void cleanup() { test::endRecording(); }

    // 修改 A, 下一条, 保存: B keeps its own empty feedback and next-contact dates.
    void eachEntryShowsAndSavesItsOwnDates() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        fill(dm);
        QWidget main;
        TFrcustomer *w = openLog(dm, &main);
        CustomerContactPage *page = w->TabSheet5;
        QCOMPARE(dm.aqrelationjs->recordCount(), 3);
        doubleClickRow(page->DBGrid1, 0);
        TFrjsb *e = page->editor();
        QVERIFY(e);
        QCOMPARE(e->Edit1->text(), S("A"));
        QCOMPARE(e->MaskEdit2->text(), S("2020-02-02"));
        QCOMPARE(e->DateTimePicker1->text(), S("2020-03-03"));

        QTest::mouseClick(e->Button4, Qt::LeftButton); // 下一条
        QCOMPARE(e->Edit1->text(), S("B"));
        QCOMPARE(e->MaskEdit1->text(), S("2020-01-05"));
        QCOMPARE(e->MaskEdit2->text(), QString());
        QCOMPARE(e->DateTimePicker1->text().trimmed(), QString());
        e->grab().save(QDir::temp().filePath(S("contact_log_empty_dates.png")));
        QTest::mouseClick(e->Button2, Qt::LeftButton); // 保存
        QVERIFY(m_prompts.messages.isEmpty());
        QVERIFY(test::g_errors.isEmpty());
        QVERIFY(stored(c, "feeddate", "B").isNull());
        QVERIFY(stored(c, "nextdate", "B").isNull());
        QCOMPARE(stored(c, "feeddate", "A").toDate(), QDate(2020, 2, 2));

        // back on A its dates show again; B stays among the entries without feedback
        QTest::mouseClick(e->Button3, Qt::LeftButton); // 上一条
        QCOMPARE(e->MaskEdit2->text(), S("2020-02-02"));
        QCOMPARE(e->DateTimePicker1->text(), S("2020-03-03"));
        e->close();
        page->ComboBox1->setCurrentText(S("未反馈记录"));
        QTest::mouseClick(page->ToolBar1->widgetForAction(page->ToolButton6), Qt::LeftButton);
        QCOMPARE(dm.aqrelationjs->recordCount(), 2);

        // a next-contact date picked for B is saved; one never picked stays empty
        doubleClickRow(page->DBGrid1, 0);
        e = page->editor();
        QVERIFY(e);
        QCOMPARE(e->Edit1->text(), S("B"));
        QCOMPARE(e->DateTimePicker1->text().trimmed(), QString());
        // the calendar of an empty date opens on this month, not on its empty value
        QDateEdit *picker = e->DateTimePicker1;
        QTest::mouseClick(picker, Qt::LeftButton, {}, QPoint(picker->width() - 6, picker->height() / 2));
        QCalendarWidget *calendar = picker->calendarWidget();
        QTRY_VERIFY(calendar->isVisible());
        QCOMPARE(calendar->monthShown(), QDate::currentDate().month());
        QCOMPARE(calendar->yearShown(), QDate::currentDate().year());
        calendar->window()->hide();
        QCOMPARE(e->DateTimePicker1->text().trimmed(), QString());
        e->DateTimePicker1->setDate(QDate(2031, 4, 5));
        QTest::mouseClick(e->Button2, Qt::LeftButton);
        QCOMPARE(stored(c, "nextdate", "B").toDate(), QDate(2031, 4, 5));
        QVERIFY(stored(c, "feeddate", "B").isNull());
        e->close();
        w->close();
    }

    // A contact date that is none (the empty mask of an entry without one) is said in Chinese.
    void contactDateThatIsNoneIsSaidInChinese() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        fill(dm);
        QWidget main;
        TFrcustomer *w = openLog(dm, &main);
        CustomerContactPage *page = w->TabSheet5;
        doubleClickRow(page->DBGrid1, 2);
        TFrjsb *e = page->editor();
        QVERIFY(e);
        QCOMPARE(e->Edit1->text(), S("C"));
        QCOMPARE(e->MaskEdit1->text(), QString());
        e->Edit1->setText(S("C2"));
        QTest::mouseClick(e->Button2, Qt::LeftButton);
        QCOMPARE(test::g_errors, QStringList{S("'' 不是有效的日期")});
        QCOMPARE(stored(c, "title", "C").toString(), S("C"));
        test::g_errors.clear();
        e->MaskEdit1->setText(S("2026-02-30"));
        QTest::mouseClick(e->Button2, Qt::LeftButton);
        QCOMPARE(test::g_errors, QStringList{S("'2026-02-30' 不是有效的日期")});
        QCOMPARE(c.scalar(S("select count(*) from relationjs")).toInt(), 3);
        e->close();
        w->close();
    }

    // Another PC saved the entry since it was shown: 保存 says so, writes nothing over it and shows
    // the entry as stored; a 保存 then goes through.
    void saveOfAnEntryAnotherPcSavedSaysSo() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        fill(dm);
        QWidget main;
        TFrcustomer *w = openLog(dm, &main);
        CustomerContactPage *page = w->TabSheet5;
        doubleClickRow(page->DBGrid1, 1);
        TFrjsb *e = page->editor();
        QVERIFY(e);
        QCOMPARE(e->Edit1->text(), S("B"));
        home.openSecondConnection()->exec(S("update relationjs set feedmemo='C 的反馈' where title='B'"));
        e->Edit1->setText(S("B 改过"));
        QTest::mouseClick(e->Button2, Qt::LeftButton);
        QCOMPARE(m_prompts.messages, QStringList{QString::fromUtf8(kRowChangedByOthers)});
        QCOMPARE(c.scalar(S("select count(*) from relationjs where title='B' and feedmemo='C 的反馈'")).toInt(), 1);
        QCOMPARE(e->Edit1->text(), S("B"));
        QCOMPARE(e->Memo2->toPlainText(), S("C 的反馈"));
        e->Edit1->setText(S("B 改过"));
        QTest::mouseClick(e->Button2, Qt::LeftButton);
        QCOMPARE(m_prompts.messages.size(), 1);
        QCOMPARE(c.scalar(S("select count(*) from relationjs where title='B 改过' and feedmemo='C 的反馈'")).toInt(), 1);
        e->close();
        w->close();
    }

    // Another PC deleted the entry: 保存 says so, writes nothing and keeps what was typed.
    void saveOfAnEntryAnotherPcDeletedSaysSo() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        fill(dm);
        QWidget main;
        TFrcustomer *w = openLog(dm, &main);
        CustomerContactPage *page = w->TabSheet5;
        doubleClickRow(page->DBGrid1, 1);
        TFrjsb *e = page->editor();
        QVERIFY(e);
        QCOMPARE(e->Edit1->text(), S("B"));
        auto other = home.openSecondConnection();
        other->exec(S("delete from relationjs where title='B'"));
        e->Edit1->setText(S("B 改过"));
        e->Memo1->setPlainText(S("打过电话"));
        QTest::mouseClick(e->Button2, Qt::LeftButton);
        QCOMPARE(m_prompts.messages, QStringList{QString::fromUtf8(kRowChangedByOthers)});
        QCOMPARE(c.scalar(S("select count(*) from relationjs")).toInt(), 2);
        QCOMPARE(c.scalar(S("select count(*) from relationjs where title like 'B%'")).toInt(), 0);
        QVERIFY(e->isVisible());
        QCOMPARE(e->Edit1->text(), S("B 改过"));
        QCOMPARE(e->Memo1->toPlainText(), S("打过电话"));
        // the neighbours that took its place in the list are not written either
        QCOMPARE(stored(c, "title", "A").toString(), S("A"));
        QCOMPARE(stored(c, "title", "C").toString(), S("C"));
        e->close();
        w->close();
    }

    // The three date items of the search box take their date from the picker by a double click.
    void searchDateItemsPickTheirDateByDoubleClick() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        fill(dm);
        QWidget main;
        TFrcustomer *w = openLog(dm, &main);
        CustomerContactPage *page = w->TabSheet5;
        const struct {
            int item;
            QDate pick;
            int found;
        } cases[] = {{1, QDate(2020, 1, 5), 1}, {2, QDate(2020, 2, 2), 1}, {3, QDate(2020, 3, 3), 1},
                     {3, QDate(2021, 3, 3), 0}};
        for (const auto &k : cases) {
            page->ComboBox1->setFocus();
            page->ComboBox1->setCurrentIndex(0);
            for (int i = 0; i < k.item; ++i)
                QTest::keyClick(page->ComboBox1, Qt::Key_Down);
            QCOMPARE(page->ComboBox1->currentIndex(), k.item);
            QCOMPARE(page->Edit1->text(), QString());
            bool shown = false;
            const QDate pick = k.pick;
            test::onModal([&shown, pick](QWidget *m) {
                auto *p = qobject_cast<Tfrpickdate *>(m);
                if (!p)
                    return;
                shown = true;
                QCOMPARE(p->GetDate(), QDate::currentDate()); // the picker opens on today
                p->SetDate(pick);
                p->accept();
            });
            QTest::mouseDClick(page->Edit1, Qt::LeftButton);
            QVERIFY(shown);
            QCOMPARE(page->Edit1->text(), k.pick.toString(S("yyyy-MM-dd")));
            QCOMPARE(dm.aqrelationjs->recordCount(), k.found);
        }
        // the subject item opens no picker
        page->ComboBox1->setCurrentIndex(0);
        page->Edit1->clear();
        QTest::mouseDClick(page->Edit1, Qt::LeftButton);
        QCOMPARE(page->Edit1->text(), QString());
        QVERIFY(m_prompts.messages.isEmpty());
        w->close();
    }

    // Typing a date into a date item searches when the date is whole, and says a wrong one once.
    void searchByTypedDateSaysAWrongOneOnce() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        fill(dm);
        QWidget main;
        TFrcustomer *w = openLog(dm, &main);
        CustomerContactPage *page = w->TabSheet5;
        page->ComboBox1->setCurrentIndex(1); // 联系日期
        page->Edit1->setFocus();
        QTest::keyClicks(page->Edit1, S("2020-01-05"));
        QVERIFY(m_prompts.messages.isEmpty());
        QCOMPARE(dm.aqrelationjs->recordCount(), 1);
        page->Edit1->clear();
        QTest::keyClicks(page->Edit1, S("2020-13-45"));
        QVERIFY(m_prompts.messages.isEmpty());
        QTest::keyClick(page->Edit1, Qt::Key_Return);
        QCOMPARE(m_prompts.messages, QStringList{S("2020-13-45是无效日期!")});
        w->close();
    }
    // 新增 → 保存 with the editor's defaults (加上提醒 ticked, the next contact today) sets the reminder
    // without a lead time: the start's check never finds it due, today or later; 加入提醒 gives one.
    void newEntryWithTheDefaultsIsNeverDue() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        fill(dm);
        QWidget main;
        TFrcustomer *w = openLog(dm, &main);
        CustomerContactPage *page = w->TabSheet5;
        QTest::mouseClick(page->ToolBar1->widgetForAction(page->ToolButton1), Qt::LeftButton); // 新增
        TFrjsb *e = page->editor();
        QVERIFY(e);
        QVERIFY(e->CheckBox1->isChecked());
        QTest::keyClicks(e->Edit1, S("D"));
        QTest::mouseClick(e->Button2, Qt::LeftButton); // 保存
        QVERIFY2(test::g_errors.isEmpty(), qPrintable(test::g_errors.join('\n')));
        QVERIFY(stored(c, "awake", "D").toBool());
        QVERIFY(stored(c, "terms", "D").isNull());
        for (const QDate &today : {QDate::currentDate(), QDate::currentDate().addDays(400)})
            QVERIFY(!contactReminderDue(c, today));
        e->close();

        // 加入提醒 with 3 days: due from three days before the next contact on
        c.exec(S("update relationjs set awake=:f, nextdate=:n where title='D'"),
               {{S("f"), false}, {S("n"), day(2031, 4, 10)}});
        addReminder(c, stored(c, "intid", "D"), S("3"));
        QVERIFY(!contactReminderDue(c, QDate(2031, 4, 6)));
        QVERIFY(contactReminderDue(c, QDate(2031, 4, 7)));
        w->close();
    }
};

QTEST_MAIN(ContactLog)
#include "test_contact_log.moc"
