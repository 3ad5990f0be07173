/*
 * Drives the customer window TFrcustomer with QtTest. It covers the attachments page, whose file
 * chooser and file opener are replaced by hooks, and the two group-move dialogs the window opens:
 * Tfrtvcom for customer groups and Tfrtvkcsp for sample groups. Each test builds a fresh TestHome,
 * fills three customer groups and four customers through fill(), shows the window under a plain
 * parent, selects a group with clickGroup, then works the page or dialog through its widgets.
 * Prompts are recorded rather than shown, with answers queued in advance. Modal dialogs are
 * answered by handlers given to test::onModal before the call that opens them.
 */
#include "admin/ui/admindialogs.h"
#include "kit/ui/grouptreeview.h"
#include "data/dm.h"
#include "data/errors.h"
#include "partners/attachments.h"
#include "partners/ui/attachpage.h"
#include "partners/ui/custmove.h"
#include "partners/ui/customer.h"
#include "partners/ui/custsamplepage.h"
#include "catalogue/ui/tvkcsp.h"
#include "kit/grouptree.h"
#include "shell/session.h"
#include "shell/ui/pickdate.h"
#include "shell/ui/prompts.h"
#include "support/modal.h"
#include "support/recorders.h"
#include "support/office.h"
#include "support/testhome.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolBar>
#include <QTreeWidget>
#include <QtTest>

using namespace mx;

namespace {

QString S(const char *s) { return QString::fromUtf8(s); }

using FakePrompts = test::RecordingPrompts;
using FakeBoxes = test::RecordingBoxes;

using test::g_errors;
using test::recordError;

// The group tree's 新增组 under the group `parent`; the tree is then read again, as the window does.
void addGroup(Tfrdm &dm, const QString &parent, const QString &name) {
    // Runs the group tree's add for the customer tree, under the group named parent.
    test::addGroup(dm, customerGroupTree(), *dm.Aqcustomertv, name, parent);
}

// root > 华东 (甲 乙) > 上海 (丙); root > 华南 (丁)
void fill(Tfrdm &dm) {
    // 新增组 in the window, each under the group clicked before: keys 000003 to 000005 after the new
    // office's root and 客户资料
    addGroup(dm, S("全部客户"), S("华东"));
    // The groups get keys 000003 for 华东, 000004 for 上海 and 000005 for 华南; the tests below rely on
    // these, for example orderid 000001000005 for 华南.
    addGroup(dm, S("华东"), S("上海"));
    addGroup(dm, S("全部客户"), S("华南"));
    // the editor's saves, keys 000001 to 000004
    const struct {
        const char *id, *name, *group;
    } rows[] = {{"001", "甲", "华东"}, {"002", "乙", "华东"}, {"003", "丙", "上海"}, {"004", "丁", "华南"}};
    // 丙, key 000003, is the only customer in 上海, so a click on 上海 makes 丙 the attachment owner.
    for (const auto &r : rows)
        test::addCustomer(dm, S(r.name), {{S("id"), S(r.id)}}, S(r.group));
}

// Setting the current item only selects the node; the window's click handler is then called so
// that it loads that group, as a mouse click would.
void clickGroup(TFrcustomer *w, const QString &name) {
    w->tv_zb->setCurrentItem(w->tv_zb->findNode(name));
    w->tv_zbClick();
}

// Collects one field over every record of the dataset; an inactive dataset gives an empty list.
QStringList column(Dataset *ds, const char *name) {
    QStringList out;
    if (!ds->isActive())
        return out;
    for (int r = 0; r < ds->recordCount(); ++r)
        out << ds->value(r, ds->fieldIndex(S(name))).toString();
    return out;
}

void writeFile(const QString &path) {
    QFile f(path);
    // QVERIFY marks the test failed and returns from this helper only, so a failed open skips the
    // write.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("x");
}

} // namespace

// Each private slot runs as one test, with init before it and cleanup after it.
class CustomerExtrasWindows : public QObject {
    Q_OBJECT
    FakePrompts m_prompts;
    FakeBoxes m_boxes;
    // The path the replaced file chooser returns; empty stands for no file chosen.
    QString m_chosen;
    // Every path the replaced file opener was asked to open, in order.
    QStringList m_opened;

private slots:
    void init() {
        // Starts recording prompts and installs the chooser and opener hooks, so no real file
        // dialog or desktop launch happens unless a test removes them.
        test::beginRecording(m_prompts, m_boxes);
        m_opened.clear();
        CustomerAttachPage::setFileChooser([this](QWidget *) { return m_chosen; });
        CustomerAttachPage::setFileOpener([this](const QString &p) { m_opened << p; });
    }
    void cleanup() {
        // Empty functions remove the hooks, so a later test that sets none gets the real file
        // dialog.
        CustomerAttachPage::setFileChooser({});
        CustomerAttachPage::setFileOpener({});
        test::endRecording();
    }

    // After the click on 上海, the page belongs to 丙 (000003) in group 000004, whose path is
    // 000001000003000004. Showing the page opens the attachment list, which is empty at first.
    void attachmentsPageAddsOpensFindsAndDeletes() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        fill(dm);
        QWidget main;
        QPointer<TFrcustomer> w = new TFrcustomer(dm, &main);
        w->show();
        clickGroup(w, S("上海"));
        CustomerAttachPage *page = w->TabSheet6;
        w->PageControl1->setCurrentWidget(page);
        QVERIFY(dm.aqrelationda->isActive());
        QCOMPARE(dm.aqrelationda->recordCount(), 0);

        // no file chosen
        m_chosen.clear();
        // With no file chosen the page shows NoFile and adds nothing.
        page->addClick();
        QCOMPARE(m_prompts.messages, QStringList{AttachMsg::NoFile});

        QTemporaryDir src;
        writeFile(src.filePath(S("报价单.xls")));
        writeFile(src.filePath(S("合同.pdf")));
        m_chosen = src.filePath(S("报价单.xls"));
        page->addClick();
        m_chosen = src.filePath(S("合同.pdf"));
        page->addClick();
        QCOMPARE(column(dm.aqrelationda, "name").size(), 2);
        // The current record is the last one added, carrying the current customer's group key,
        // path and customer key.
        QCOMPARE(dm.aqrelationda->value(S("pintno")).toString(), S("000004"));
        QCOMPARE(dm.aqrelationda->value(S("orderid")).toString(), S("000001000003000004"));
        QCOMPARE(dm.aqrelationda->value(S("pvintno")).toString(), S("000003"));
        // the same name again is refused
        page->addClick();
        QCOMPARE(m_prompts.messages.last(), AttachMsg::SaveFailed);
        QCOMPARE(dm.aqrelationda->recordCount(), 2);

        // the find by name, and the date item puts today in and finds today's
        page->Edit1->setText(S("合同"));
        // Setting the text alone runs the search, here by name.
        QCOMPARE(dm.aqrelationda->recordCount(), 1);
        page->ComboBox1->setCurrentText(S("登录日期"));
        // Choosing 登录日期 fills in today's date and searches, finding both rows added today.
        page->searchItemChosen();
        QCOMPARE(page->Edit1->text(), QDate::currentDate().toString(S("yyyy-MM-dd")));
        QCOMPARE(dm.aqrelationda->recordCount(), 2);
        page->Edit1->setText(S("2001-01-01"));
        // 2001-01-01 is a whole date with no records.
        QCOMPARE(dm.aqrelationda->recordCount(), 0);
        page->Edit1->setText(S("abc"));
        // Enter on a text that is no date reports one error through the error handler, which the
        // test collects in g_errors.
        QTest::keyClick(page->Edit1, Qt::Key_Return);
        QCOMPARE(g_errors, QStringList{S("'abc' 不是有效的日期")});
        // a double click picks the date from the picker, which finds again
        test::onModal([](QWidget *m) {
            // The picker is the modal the double click opens. The handler sets it to today and
            // accepts it.
            auto *p = qobject_cast<Tfrpickdate *>(m);
            QVERIFY(p);
            p->SetDate(QDate::currentDate());
            p->accept();
        });
        page->Edit1->setText(QString());
        // The double click on the emptied box opens the picker; the chosen date is written back
        // and searched.
        QTest::mouseDClick(page->Edit1, Qt::LeftButton);
        QCOMPARE(page->Edit1->text(), QDate::currentDate().toString(S("yyyy-MM-dd")));
        QCOMPARE(dm.aqrelationda->recordCount(), 2);
        // Back on 文档名, both rows show again.
        page->ComboBox1->setCurrentText(S("文档名"));
        page->searchItemChosen();
        QCOMPARE(dm.aqrelationda->recordCount(), 2);

        // open: the stored copy; a copy gone is reported with its path
        dm.aqrelationda->first();
        // Opening hands the opener hook the copy's path in the attachment folder, not the path the
        // file came from.
        page->openClick();
        QCOMPARE(m_opened, QStringList{QDir(attachmentFolder()).filePath(S("报价单.xls"))});
        const QString stored = dm.aqrelationda->value(S("name")).toString();
        QVERIFY(QFile::remove(QDir(attachmentFolder()).filePath(S("报价单.xls"))));
        // With the copy removed, the page reports the stored name followed by Missing and does not
        // call the opener again.
        page->openClick();
        QCOMPARE(m_prompts.messages.last(), stored + AttachMsg::Missing);
        QCOMPARE(m_opened.size(), 1);

        // delete asks; Cancel keeps the row
        m_prompts.answers = {false, true};
        // Answers are used in order: the first delete gets No and keeps the row, the second gets
        // Yes and removes it. Both ask the same question.
        page->deleteClick();
        QCOMPARE(dm.aqrelationda->recordCount(), 2);
        page->deleteClick();
        QCOMPARE(dm.aqrelationda->recordCount(), 1);
        QCOMPARE(m_prompts.questions, (QStringList{AttachMsg::DeleteAsk, AttachMsg::DeleteAsk}));

        // Saves a picture of the window to the temp folder; nothing is compared against it.
        w->resize(1000, 640);
        w->grab().save(QDir::temp().filePath(S("customer_attachments.png")));

        // leaving the page closes the list; a customer click while it shows lists that customer's
        w->PageControl1->setCurrentIndex(4);
        QVERIFY(!dm.aqrelationda->isActive());
        w->PageControl1->setCurrentWidget(page);
        QCOMPARE(dm.aqrelationda->recordCount(), 1);
        w->close();
        QVERIFY(!dm.aqrelationda->isActive());
    }

    // A program or a script attached is kept as a file to read: the stored copy has no execute
    // bits, and 打开 hands only documents to the desktop; the others are refused by name, once.
    void attachedProgramsAreNeitherRunnableNorOpened() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        fill(dm);
        QWidget main;
        QPointer<TFrcustomer> w = new TFrcustomer(dm, &main);
        w->show();
        clickGroup(w, S("上海"));
        CustomerAttachPage *page = w->TabSheet6;
        w->PageControl1->setCurrentWidget(page);
        auto clickTool = [&](QAction *a) {
            QTest::mouseClick(page->ToolBar1->widgetForAction(a), Qt::LeftButton);
        };

        // All four execute bits are added to each source file before it is attached, so the checks
        // below show that the copy does not inherit them.
        const QFileDevice::Permissions run =
            QFileDevice::ExeOwner | QFileDevice::ExeUser | QFileDevice::ExeGroup | QFileDevice::ExeOther;
        QTemporaryDir src;
        const struct {
            const char *name;
            QByteArray content;
            bool opens;
        } files[] = {
            {"报价单.pdf", "%PDF-1.4\n", true}, // a document, executable where it came from
            {"价目表.txt", "price list\n", true},
            {"setup.sh", "#!/bin/sh\nrm -rf ~\n", false},
            {"清单", "#!/usr/bin/env python3\nprint(1)\n", false}, // a script without a suffix
            {"打开我.desktop", "[Desktop Entry]\nType=Application\nExec=xterm\n", false},
            {"tool",
             QByteArray("\x7f"
                        "ELF\x02\x01\x01",
                        7),
             false},
            {"install.bat", "@echo off\r\n", false},
            {"报表.exe", "MZ\x90", false},
        };
        // Each file is written, given execute bits, and attached through the toolbar's add button
        // with the chooser returning its path. All are accepted without any message.
        for (const auto &f : files) {
            QFile out(src.filePath(S(f.name)));
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(f.content);
            out.close();
            QVERIFY(out.setPermissions(out.permissions() | run));
            m_chosen = out.fileName();
            clickTool(page->ToolButton1);
        }
        QCOMPARE(dm.aqrelationda->recordCount(), int(std::size(files)));
        QVERIFY(m_prompts.messages.isEmpty());
        // Each copy is a plain, readable file with no execute bit set, whatever the source had.
        for (const auto &f : files) {
            const QString copy = QDir(attachmentFolder()).filePath(S(f.name));
            QVERIFY2(QFileInfo(copy).isFile(), f.name);
            QVERIFY2((QFile::permissions(copy) & run) == 0, f.name);
            QVERIFY2(QFileInfo(copy).isReadable(), f.name);
        }

        // Each record is located by its stored path and opened through the toolbar's open button.
        // Files marked opens reach the opener hook. The rest never reach it and are refused once,
        // with the copy's path followed by NotDocument.
        for (const auto &f : files) {
            QVERIFY(dm.aqrelationda->locate(S("name"), QDir(attachmentFolder()).filePath(S(f.name))));
            m_opened.clear();
            m_prompts.messages.clear();
            clickTool(page->ToolButton2);
            const QString copy = QDir(attachmentFolder()).filePath(S(f.name));
            if (f.opens) {
                QCOMPARE(m_opened, QStringList{copy});
                QVERIFY2(m_prompts.messages.isEmpty(), f.name);
            } else {
                QVERIFY2(m_opened.isEmpty(), f.name);
                QCOMPARE(m_prompts.messages, QStringList{copy + AttachMsg::NotDocument});
            }
        }
        w->close();
    }

    // The file dialog of 新增 opens at the program folder, then at the folder a file was last
    // chosen in; a cancelled dialog changes neither the folder nor the list.
    void attachmentDialogOpensAtTheLastFolderUsed() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        fill(dm);
        // Removes the chooser hook that init installed, so 新增 shows a real QFileDialog, which the
        // onModal handler inspects and answers.
        CustomerAttachPage::setFileChooser({});
        QWidget main;
        QPointer<TFrcustomer> w = new TFrcustomer(dm, &main);
        w->show();
        clickGroup(w, S("上海"));
        CustomerAttachPage *page = w->TabSheet6;
        w->PageControl1->setCurrentWidget(page);
        QTemporaryDir src;
        writeFile(src.filePath(S("报价单.pdf")));
        writeFile(src.filePath(S("合同.pdf")));
        // Paths are compared canonically, since the dialog may report a temporary folder under a
        // different spelling.
        auto canonical = [](const QString &folder) { return QFileInfo(folder).canonicalFilePath(); };
        // 新增 with the dialog answered: the folder it opened at, then `pick` chosen (none: 取消)
        auto add = [&](const QString &pick) {
            // The handler notes the folder the dialog opened at. It then cancels when pick is
            // empty, or selects pick and accepts.
            QString openedAt;
            test::onModal([&](QWidget *m) {
                auto *d = qobject_cast<QFileDialog *>(m);
                QVERIFY(d);
                openedAt = d->directory().absolutePath();
                if (pick.isEmpty()) {
                    d->reject();
                    return;
                }
                d->selectFile(pick);
                QMetaObject::invokeMethod(d, "accept");
            });
            QTest::mouseClick(page->ToolBar1->widgetForAction(page->ToolButton1), Qt::LeftButton);
            return canonical(openedAt);
        };
        // The first dialog opens at the home folder, and after a file is chosen in src the next
        // one opens there. A cancelled dialog leaves src as the folder and adds nothing, and the
        // third add takes the second file.
        QCOMPARE(add(src.filePath(S("报价单.pdf"))), canonical(home.folder()));
        QCOMPARE(dm.aqrelationda->recordCount(), 1);
        QCOMPARE(add(QString()), canonical(src.path()));
        QCOMPARE(dm.aqrelationda->recordCount(), 1);
        QCOMPARE(add(src.filePath(S("合同.pdf"))), canonical(src.path()));
        QCOMPARE(dm.aqrelationda->recordCount(), 2);
        w->close();
    }

    // With 登录日期 chosen the search runs once the typed text is a whole date, or on Enter, where a
    // text that is no date is said once, in Chinese.
    void attachmentsDateSearchRunsOnAWholeDate() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        fill(dm);
        // Two attachments of 丙 are dated 2024-01-05 and 2024-02-06, so neither is today's.
        dm.ADOCon.exec(S("insert into relationda (pvintno, name, etdate) values ('000003', 'a.txt', :d), "
                         "('000003', 'b.txt', :e)"),
                       {{S("d"), QDateTime(QDate(2024, 1, 5), QTime(0, 0))},
                        {S("e"), QDateTime(QDate(2024, 2, 6), QTime(0, 0))}});
        QWidget main;
        QPointer<TFrcustomer> w = new TFrcustomer(dm, &main);
        w->show();
        clickGroup(w, S("上海"));
        CustomerAttachPage *page = w->TabSheet6;
        w->PageControl1->setCurrentWidget(page);
        QCOMPARE(dm.aqrelationda->recordCount(), 2);
        // choose 登录日期 with the keyboard: today's attachments, none
        page->ComboBox1->setFocus();
        // Down moves the combo box from 文档名 to 登录日期, which searches at once with today's date and
        // finds nothing.
        QTest::keyClick(page->ComboBox1, Qt::Key_Down);
        QCOMPARE(page->ComboBox1->currentText(), S("登录日期"));
        QCOMPARE(dm.aqrelationda->recordCount(), 0);
        // Each case empties the box with select-all and Backspace, which lists both rows, then
        // types the text and presses Enter if asked. A whole date, even one with a single-digit
        // month and day such as 2024-1-5, searches as it is typed. An impossible date such as
        // 2024-13-45 stays silent until Enter, which reports it once.
        const struct {
            const char *typed;
            bool enter;
            int found;
            QStringList errors;
        } cases[] = {{"2024-01-05", false, 1, {}},
                     {"2024-02-06", false, 1, {}},
                     {"2024-1-5", false, 1, {}},
                     // a text that is no date leaves the list as the emptied box made it
                     {"2", true, 2, {S("'2' 不是有效的日期")}},
                     {"2024-13-45", false, 2, {}},
                     {"2024-13-45", true, 2, {S("'2024-13-45' 不是有效的日期")}},
                     {"", false, 2, {}}};
        for (const auto &k : cases) {
            g_errors.clear();
            page->Edit1->setFocus();
            page->Edit1->selectAll();
            QTest::keyClick(page->Edit1, Qt::Key_Backspace);
            QTest::keyClicks(page->Edit1, S(k.typed));
            if (k.enter)
                QTest::keyClick(page->Edit1, Qt::Key_Return);
            QCOMPARE(g_errors, k.errors);
            QCOMPARE(dm.aqrelationda->recordCount(), k.found);
        }
        // Date errors go through the error handler, never through the prompts.
        QVERIFY(m_prompts.messages.isEmpty());
        w->close();
    }

    // The root is refused before any dialog is made. For 华东, Tfrtvcom opens, registered under its
    // class name, and the customer window stays disabled until it closes.
    void groupMoveDialogMovesTheSubtree() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        fill(dm);
        QWidget main;
        QPointer<TFrcustomer> w = new TFrcustomer(dm, &main);
        w->show();
        QVERIFY(w->ToolButton12->isEnabled());

        // the root is refused
        w->ToolButton12->trigger();
        QCOMPARE(m_prompts.messages, QStringList{S("不能转移根节点的所有客户!")});
        QVERIFY(!WindowRegistry::instance().find(S("Tfrtvcom")));

        clickGroup(w, S("华东"));
        w->ToolButton12->trigger();
        QPointer<Tfrtvcom> d = qobject_cast<Tfrtvcom *>(WindowRegistry::instance().find(S("Tfrtvcom")));
        QVERIFY(d);
        QVERIFY(!w->isEnabled());
        QCOMPARE(d->windowTitle(), S("选择要转移的目标分组"));
        d->grab().save(QDir::temp().filePath(S("customer_group_move.png")));

        // Cancel in the confirmation moves nothing and the dialog stays
        m_prompts.answers = {false};
        // 华南 is clicked as the target. A No to the confirmation keeps the dialog open and leaves 丁
        // alone in 华南.
        d->tv_zb->setCurrentItem(d->tv_zb->findItems(S("华南"), Qt::MatchRecursive).first());
        d->tv_zbClick();
        d->Button1->click();
        QVERIFY(d);
        QCOMPARE(c.scalar(S("select count(*) from customer where orderid='000001000005'")).toInt(), 1);

        // a target renamed by another user is refused
        c.exec(S("update customertv set indexname='华南区' where intno='000005'"));
        // With the target renamed in the table, the lookup by its shown name fails: the dialog
        // reports not-found and stays open. The name is then put back.
        d->Button1->click();
        QCOMPARE(m_prompts.messages.last(), S("选择分组不存在,请重新选择!"));
        QVERIFY(d);
        c.exec(S("update customertv set indexname='华南' where intno='000005'"));

        // The move runs, and QTRY_VERIFY keeps processing events until the dialog is gone. The
        // window is enabled again, and 甲, 乙 and 丙 join 丁, making four customers in 华南.
        d->Button1->click();
        QTRY_VERIFY(!d);
        QVERIFY(w->isEnabled());
        QCOMPARE(c.scalar(S("select count(*) from customer where orderid='000001000005' and pintno='000005'")).toInt(), 4);
        // the window shows its group afresh: 华东 is empty now
        QCOMPARE(dm.Aqcustomer->recordCount(), 0);
        // The groups themselves are not touched: five rows remain.
        QCOMPARE(c.scalar(S("select count(*) from customertv")).toInt(), 5);
        w->close();
    }

    // Esc or the close box in either move dialog of the customer window (its customer groups, its
    // samples page) gives the window back, with nothing moved.
    void everyGroupMoveDialogGivesTheWindowBack() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        fill(dm);
        // A sample group 玩具 is added for the samples page's move further down.
        test::addGroup(dm, sampleGroupTree(), *dm.AQkcsptv, S("玩具"));
        QWidget main;
        QPointer<TFrcustomer> w = new TFrcustomer(dm, &main);
        w->show();
        // Both ways of closing, Esc on the tree and close(), destroy the dialog and re-enable the
        // window. Each round starts again from 华东.
        for (const bool esc : {true, false}) {
            clickGroup(w, S("华东"));
            w->ToolButton12->trigger();
            QPointer<Tfrtvcom> d = qobject_cast<Tfrtvcom *>(WindowRegistry::instance().find(S("Tfrtvcom")));
            QVERIFY(d);
            QVERIFY(!w->isEnabled());
            if (esc)
                QTest::keyClick(d->tv_zb, Qt::Key_Escape);
            else
                d->close();
            QTRY_VERIFY(!d);
            QVERIFY(w->isEnabled());
        }
        // 甲 and 乙 are still in 华东, so neither way of closing moved anything.
        QCOMPARE(c.scalar(S("select count(*) from customer c, customertv g where c.pintno=g.intno and "
                            "g.indexname='华东'"))
                     .toInt(),
                 2);

        w->PageControl1->setCurrentWidget(w->TabSheet1);
        CustomerSamplePage *page = w->TabSheet1;
        for (const bool esc : {true, false}) {
            // The sample tree is expanded before the node is looked up, then the window's
            // sample-group click handler runs as a click would.
            page->tv_zb->expandAll();
            page->tv_zb->setCurrentItem(page->tv_zb->findNode(S("玩具")));
            w->tv_prozbClick();
            page->ToolButton4->trigger();
            QPointer<Tfrtvkcsp> d = qobject_cast<Tfrtvkcsp *>(WindowRegistry::instance().find(S("Tfrtvkcsp")));
            QVERIFY(d);
            QVERIFY(!w->isEnabled());
            if (esc)
                QTest::keyClick(d->tv_zb, Qt::Key_Escape);
            else
                d->close();
            QTRY_VERIFY(!d);
            QVERIFY(w->isEnabled());
        }
        // Neither dialog raised an error through the error handler.
        QVERIFY2(g_errors.isEmpty(), qPrintable(g_errors.join('|')));
        w->close();
    }

    // The move dialog is opened for 上海 and confirmed without clicking a target. 丙 moves into the
    // root, path 000001, while 甲 in 华东 keeps 000001000003.
    void groupMoveWithoutClickTargetsTheRoot() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        fill(dm);
        QWidget main;
        QPointer<TFrcustomer> w = new TFrcustomer(dm, &main);
        w->show();
        clickGroup(w, S("上海"));
        w->moveGroupClick();
        QPointer<Tfrtvcom> d = qobject_cast<Tfrtvcom *>(WindowRegistry::instance().find(S("Tfrtvcom")));
        QVERIFY(d);
        d->Button1Click();
        QTRY_VERIFY(!d);
        QCOMPARE(c.scalar(S("select orderid from customer where intno='000003'")).toString(), S("000001"));
        QCOMPARE(c.scalar(S("select orderid from customer where intno='000001'")).toString(), S("000001000003"));
        w->close();
    }
};

// Builds the application object and runs every private slot of CustomerExtrasWindows as a test.
QTEST_MAIN(CustomerExtrasWindows)
#include "test_custextras_windows.moc"
