/*
 * Drives the manufacturer list window TFrprovider, its edit dialog Tfrprovideredit and the group
 * move dialog through their widgets and click handlers, on a fresh test home per test. A test
 * opens the window either by the menu command M22 (openFromMenu) or directly with a caller widget
 * and a caller code, then triggers tool buttons, types into edits or calls the handlers. It checks
 * the data module's datasets, the stored rows and what FakePrompts recorded. init installs the
 * recording prompts and makes the administrator the operator before each test, so each question is
 * answered by m_prompts.answer and not by a dialog. Printing tests replace w->preview and read the
 * page text instead of showing a preview.
 */
#include "kit/grouptree.h"
#include "kit/groupmove.h"
#include "kit/ui/grouptreeview.h"
#include "catalogue/ui/kcsp.h"
#include "catalogue/ui/provider.h"
#include "catalogue/ui/tvkcsp.h"
#include "catalogue/ui/register.h"
#include "data/dm.h"
#include "data/errors.h"
#include "data/password.h"
#include "report/layout.h"
#include "report/report.h"
#include "report/reportfiles.h"
#include "shell/protocols.h"
#include "shell/session.h"
#include "shell/ui/commands.h"
#include "shell/ui/prompts.h"
#include "support/office.h"
#include "support/testhome.h"

#include "support/layouts.h"
#include "support/modal.h"
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

using namespace mx;

namespace {

using test::onModal;
using test::typePassword;

// Turns a UTF-8 literal into a QString for the Chinese captions, options and messages compared
// below.
QString S(const char *s) {
    return QString::fromUtf8(s);
}

using FakePrompts = test::RecordingPrompts;



// One insert with placeholders v0, v1 and so on in the map's key order; the values are bound, and
// the table and column names go into the SQL text as they are.
void insertRow(Connection &c, const QString &table, const QVariantMap &values) {
    QStringList cols, ph;
    QVariantMap p;
    int n = 0;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        cols << it.key();
        const QString pn = QStringLiteral("v%1").arg(n++);
        ph << QLatin1Char(':') + pn;
        p.insert(pn, it.value());
    }
    c.exec(QStringLiteral("insert into %1 (%2) values (%3)").arg(table, cols.join(','), ph.join(',')), p);
}

// 新增组 of the sample tree as the administrator: `name` under the group `parent`.
void addSampleGroup(Tfrdm &dm, const char *parent, const char *name) {
    // Adds the group under the parent group named by its caption, through the same tree operation
    // the window's 新增组 uses.
    test::addGroup(dm, sampleGroupTree(), *dm.AQkcsptv, S(name), S(parent));
}

// Saves a sample through the editors' save, so keys and group paths come out as they would in use;
// the product name is 样品 plus the company code, for example 样品HM-001, and the price is 1.5.
void addSample(Tfrdm &dm, const test::Made &maker, const char *gsbh, const char *group, const char *sphh) {
    SampleForm f;
    f.gsbh = S(gsbh);
    f.sphh = S(sphh);
    f.spmc = S("样品") + f.gsbh;
    f.dj = S("1.5");
    f.group = S(group);
    test::addSample(dm, maker, f);
}

int count(Connection &c, const QString &sql) {
    return c.scalar(sql).toInt();
}

// Reads by row index and does not move the dataset's cursor, so checking a list does not change
// which manufacturer the window stands on.
QStringList column(Dataset &ds, const char *field) {
    QStringList out;
    for (int r = 0; r < ds.recordCount(); ++r)
        out << ds.value(r, ds.fieldIndex(QString::fromLatin1(field))).toString().trimmed();
    return out;
}

struct Office {
    test::Made hm, jx, hd; // 华美, 金星, 宏达
};

// Three manufacturers; the first has three samples in the groups 全部样品 > 玩具 > 小车.
Office fill(Tfrdm &dm) {
    // The groups are made before any sample so that addSample can name them: 玩具 under 全部样品, and 小车
    // under 玩具.
    addSampleGroup(dm, "全部样品", "玩具");
    addSampleGroup(dm, "玩具", "小车");
    Office o;
    o.hm = test::addManufacturer(
        dm, S("华美玩具厂"), {{S("tel"), S("0754-88123")}, {S("persondeal"), S("李明")}, {S("addr"), S("汕头澄海")}});
    o.jx = test::addManufacturer(dm, S("金星塑胶厂"), {{S("tel"), S("0754-55667")}});
    o.hd = test::addManufacturer(dm, S("宏达工艺厂"), {{S("tel"), S("020-8812")}});
    // what the postings would have left: 华美 owed 250 with 100 of goods in the month, 宏达 30
    dm.ADOCon.exec(S("update provider set balance=250, amount=100 where intno=:k"), {{S("k"), o.hm.key}});
    dm.ADOCon.exec(S("update provider set rest=30 where intno=:k"), {{S("k"), o.hd.key}});
    // Added out of company code order, so each sorted sample list below shows the window's own
    // ordering.
    addSample(dm, o.hm, "HM-003", "小车", "A3");
    addSample(dm, o.hm, "HM-001", "玩具", "A1");
    addSample(dm, o.hm, "HM-002", "全部样品", "A2");
    addSample(dm, o.jx, "JX-001", "玩具", "B1");
    return o;
}

using test::pageText;

} // namespace

class ProviderWindows : public QObject {
    Q_OBJECT

    FakePrompts m_prompts;

    // main is disabled first because the window gives its opener back on close;
    // menuOpensListsAndSamples checks that main is enabled again. The window is found by class
    // name in the registry, and nullptr is returned when the command does not run.
    TFrprovider *openFromMenu(Tfrdm &dm, QWidget &main) {
        main.setEnabled(false);
        dm.AQprovider->open();
        registerCatalogueCommands();
        if (!CommandTable::instance().run(S("M22"), &main))
            return nullptr;
        return qobject_cast<TFrprovider *>(WindowRegistry::instance().find(S("TFrprovider")));
    }

private slots:
    // Every test starts as the administrator with empty recordings; m_prompts is reset before it
    // is installed again.
    void init() {
        session().reset();
        session().OperatorNo = kAdministratorNo;
        m_prompts = FakePrompts();
        Prompts::install(&m_prompts);
    }
    // Removes the recording prompts so that no prompt outlives the test's m_prompts state.
    void cleanup() {
        Prompts::install(nullptr);
        session().reset();
    }

    // With main at 60,40 and 500x360 its frame centre is about (310, 220). The window's top left
    // should be that centre minus half its frame, clamped so that the whole frame stays inside the
    // available screen area.
    void countFollowsTheListAndWindowsOpenCentred() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        QWidget main;
        main.setGeometry(60, 40, 500, 360);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QPointer<TFrprovider> w = openFromMenu(dm, main);
        QVERIFY(w);
        QCOMPARE(w->countText(), S("厂家记录数:0"));
        // The frame geometry is only final once the window manager has placed the window.
        QTest::qWait(20);
        // the whole frame on the screen, its centre on the main window's
        const QRect avail = w->screen()->availableGeometry();
        QVERIFY2(avail.contains(w->frameGeometry()), qPrintable(S("%1,%2 %3x%4")
                                                                    .arg(w->frameGeometry().x())
                                                                    .arg(w->frameGeometry().y())
                                                                    .arg(w->frameGeometry().width())
                                                                    .arg(w->frameGeometry().height())));
        const QRect f = w->frameGeometry();
        const QPoint mc = main.frameGeometry().center();
        // avail.right() + 1 - width is the largest left edge that keeps the frame on screen; for
        // example, an 800-pixel frame centred at x 310 would start at -90 and is clamped to
        // avail.left().
        const QPoint want(std::clamp(mc.x() - f.width() / 2, avail.left(), avail.right() + 1 - f.width()),
                          std::clamp(mc.y() - f.height() / 2, avail.top(), avail.bottom() + 1 - f.height()));
        // Two pixels of slack allow for rounding in the halving.
        QVERIFY((f.topLeft() - want).manhattanLength() <= 2);

        // a manufacturer added by the editor is counted at once
        w->ToolButton1->trigger();
        auto *d = qobject_cast<Tfrprovideredit *>(w->editDialog());
        QVERIFY(d);
        // owned by the list window, so it stays above it, and centred on the main window
        QCOMPARE(d->parentWidget(), w.data());
        QVERIFY(d->isWindow());
        QVERIFY(!(d->windowFlags() & Qt::WindowStaysOnTopHint));
        QTest::qWait(20); // the real frame is known once shown
        QVERIFY(avail.contains(d->frameGeometry()));
        QVERIFY((main.frameGeometry().center() - d->frameGeometry().center()).manhattanLength() <= 2);
        d->Edit3->setText(S("新厂"));
        d->Button1->click();
        // The count follows a save at once, with no new find.
        QCOMPARE(w->countText(), S("厂家记录数:1"));
        d->close();
        // and a deleted one goes from the count
        QString warning;
        // Answers the password dialog that the coming delete opens; any warning that dialog shows
        // lands in warning.
        typePassword(S("473"), &warning);
        w->deleteClick();
        // The only row, the one just added, is gone, and the count says so.
        QCOMPARE(count(dm.ADOCon, S("select count(*) from provider")), 0);
        QCOMPARE(w->countText(), S("厂家记录数:0"));
        w->close();
    }

    void menuOpensListsAndSamples() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        const Office o = fill(dm);
        test::setOtherOptions(dm, [](OtherSettingsPage &p) { p.sampleTree = true; });
        QWidget main;
        QPointer<TFrprovider> w = openFromMenu(dm, main);
        QVERIFY(w);
        QCOMPARE(w->parentWidget(), &main);
        QVERIFY(w->isVisible());
        // the show ran the find: every manufacturer by code
        QCOMPARE(column(*dm.AQprovider, "id"), (QStringList{o.hm.code, o.jx.code, o.hd.code}));
        QCOMPARE(w->countText(), S("厂家记录数:3"));
        QVERIFY(w->CheckBox1->isVisible());
        QVERIFY(!w->CheckBox1->isChecked());
        QVERIFY(w->tv_zb->isVisible());

        // "电话1" with 88, by Enter in the find edit
        w->ComboBox1->setCurrentText(S("电话1"));
        w->Edit1->setText(S("88"));
        // Enter in the find edit runs the find, as the find button does: 电话1 containing 88 matches
        // the first and the third maker.
        emit w->Edit1->editingFinished();
        QCOMPARE(column(*dm.AQprovider, "id"), (QStringList{o.hm.code, o.hd.code}));
        QCOMPARE(w->countText(), S("厂家记录数:2"));
        // choosing another column empties the find edit
        w->ComboBox1->setCurrentText(S("厂名"));
        // Choosing another find column clears the edit, so the following find is empty and brings
        // back all three.
        QVERIFY(w->Edit1->text().isEmpty());
        w->ToolButton6->trigger();
        QCOMPARE(dm.AQprovider->recordCount(), 3);

        // a click on a manufacturer lists its samples by company code
        dm.AQprovider->first();
        // The click lists the current maker's samples sorted by company code, although they were
        // added as 003, 001, 002.
        w->DBGrid1CellClick();
        QCOMPARE(column(*w->samples(), "gsbh"), (QStringList{S("HM-001"), S("HM-002"), S("HM-003")}));
        QCOMPARE(w->countText(), S("样品记录数:3"));
        QCOMPARE(w->samplesProvider(), o.hm.key);

        // a group click narrows to the group and its subgroups of this manufacturer
        QTreeWidgetItem *toys = w->tv_zb->findNode(S("玩具"));
        QVERIFY(toys);
        w->tv_zb->setCurrentItem(toys);
        // Calls the slot by name, as a click on the tree would.
        QMetaObject::invokeMethod(w, "tv_zbClick");
        // 玩具 and its subgroup 小车 give HM-001 and HM-003; HM-002 in 全部样品 is left out.
        QCOMPARE(column(*w->samples(), "gsbh"), (QStringList{S("HM-001"), S("HM-003")}));
        QCOMPARE(w->countText(), S("样品记录数:2"));

        // 查找 with an empty edit: the whole manufacturer, whatever group
        w->ComboBox3->setCurrentText(S("货号"));
        // An empty find edit ignores the chosen group and shows all three samples, under the
        // find's own count caption.
        w->ToolButton22->trigger();
        QCOMPARE(w->samples()->recordCount(), 3);
        QCOMPARE(w->countText(), S("查找到产品记录数:3"));
        // typed in small letters, stored in capitals: found on both engines
        w->Edit2->setText(S("a2"));
        w->ToolButton22->trigger();
        QCOMPARE(column(*w->samples(), "gsbh"), QStringList{S("HM-002")});

        // the mark column toggles the mark
        w->ToolButton22->trigger();
        // The edit is cleared and the find run again, so the whole maker is listed and HM-001 is
        // the first row.
        w->Edit2->clear();
        w->ToolButton22->trigger();
        w->samples()->first();
        const QModelIndex mark = w->DBGrid2->model()->index(0, 0);
        w->DBGrid2->setCurrentIndex(mark);
        // A click on column 0 of the sample grid toggles szbj on the stored product row.
        emit w->DBGrid2->clicked(mark);
        QVERIFY(dm.ADOCon.scalar(S("select szbj from product where gsbh='HM-001'")).toBool());

        // 分组表 ticked hides the tree and its buttons
        w->CheckBox1->setChecked(true);
        // Ticking 分组表 hides the tree and the group buttons; unticking shows the tree again.
        QVERIFY(!w->tv_zb->isVisible());
        QVERIFY(!w->ToolButton11->isVisible());
        w->CheckBox1->setChecked(false);
        QVERIFY(w->tv_zb->isVisible());

        w->resize(1100, 680);
        w->DBGrid1->selectRow(0);
        // Saves a picture of the window in the temp folder; nothing is compared against it.
        w->grab().save(QDir::temp().filePath(S("provider_window.png")));

        w->close();
        // Closing gives the disabled opener back and closes the provider dataset.
        QVERIFY(main.isEnabled());
        QVERIFY(!dm.AQprovider->isActive());
    }

    void withoutGroupTreesTheTreeIsHidden() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        test::setOtherOptions(dm, [](OtherSettingsPage &p) { p.sampleTree = false; });
        QWidget main;
        QPointer<TFrprovider> w = openFromMenu(dm, main);
        QVERIFY(w);
        // Without sample trees in the options, 分组表 is forced on and hidden, so the tree can never
        // be shown.
        QVERIFY(w->CheckBox1->isChecked());
        QVERIFY(!w->CheckBox1->isVisible());
        QVERIFY(!w->tv_zb->isVisible());
        w->close();
    }

    void pickerWritesTheCodeForItsCaller() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        const Office o = fill(dm);
        const struct {
            int code;
            const char *edit;
        } cases[] = {{CallerCodes::Purchase, "Edit2"},
                     {CallerCodes::SampleEditor, "Edit25"},
                     {CallerCodes::SupplierStatement, "Edit9"},
                     {CallerCodes::PaymentSummary, "Edit1"},
                     {CallerCodes::Receipt, ""}}; // 13: the catalogue of 产品资料 is open; nothing written
        for (const auto &k : cases) {
            QWidget caller;
            QLineEdit target(&caller);
            // The Receipt case has no target name, so the edit is still named Edit2; its staying
            // empty shows that nothing is written for that caller.
            target.setObjectName(k.edit[0] ? S(k.edit) : S("Edit2"));
            dm.AQprovider->open();
            // Opened directly as a picker for the caller, with the caller code deciding which edit
            // takes the code.
            QPointer<TFrprovider> w = new TFrprovider(dm, &caller, dm.AQprovider, k.code);
            w->show();
            QVERIFY(dm.AQprovider->locate(S("id"), o.jx.code));
            // Double-clicks the row the dataset stands on, column 1.
            emit w->DBGrid1->doubleClicked(w->DBGrid1->model()->index(dm.AQprovider->recNo(), 1));
            QCOMPARE(target.text(), k.edit[0] ? o.jx.code : QString());
            // A pick closes the picker and gives its caller back, whether anything was written or
            // not.
            QVERIFY(!w || !w->isVisible());
            QVERIFY(caller.isEnabled());
        }
    }

    void menuModeChoosingOpensTheEditorAndSampleDoubleClickInPickerCloses() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        const Office o = fill(dm);
        QWidget main;
        QPointer<TFrprovider> w = openFromMenu(dm, main);
        QVERIFY(w);
        QVERIFY(dm.AQprovider->locate(S("id"), o.hd.code));
        // In menu mode, 选中 opens the editor on the current maker with 修改 unticked and the name
        // read-only, and the list window stays open.
        w->pickClick();
        auto *d = qobject_cast<Tfrprovideredit *>(w->editDialog());
        QVERIFY(d);
        QVERIFY(w->isVisible());
        QCOMPARE(d->Edit2->text(), o.hd.code);
        QVERIFY(!d->CheckBox1->isChecked());
        QVERIFY(d->Edit3->isReadOnly());
        d->close();
        // Closing the editor gives the list window back.
        QVERIFY(w->isEnabled());
        w->close();

        // a picker: a sample double click closes the window and fills nothing
        QWidget caller;
        QLineEdit target(&caller);
        target.setObjectName(S("Edit2"));
        dm.AQprovider->open();
        // As a picker for Purchase, a double click on a sample closes the window but writes no
        // code into the caller's Edit2.
        w = new TFrprovider(dm, &caller, dm.AQprovider, CallerCodes::Purchase);
        w->show();
        dm.AQprovider->first();
        w->DBGrid1CellClick();
        QVERIFY(!w->samples()->isEmpty());
        w->DBGrid2DblClick();
        QVERIFY(!w || !w->isVisible());
        QVERIFY(target.text().isEmpty());
    }

    // 累计结余 is only shown: with 修改 ticked it still takes no typing, looks so and takes no focus;
    // Tab from 网址 passes it by, and 保存 keeps the stored balance.
    void balanceIsShownOnlyAlsoWhenUnlocked() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        const Office o = fill(dm);
        QWidget main;
        QPointer<TFrprovider> w = openFromMenu(dm, main);
        QVERIFY(w);
        QVERIFY(dm.AQprovider->locate(S("id"), o.hm.code));
        w->pickClick();
        auto *d = qobject_cast<Tfrprovideredit *>(w->editDialog());
        QVERIFY(d);
        d->activateWindow();
        // Makes the dialog the active window, so that the mouse click, the Tab and setFocus below
        // act on its widgets.
        QApplication::setActiveWindow(d);
        QTest::mouseClick(d->CheckBox1, Qt::LeftButton); // 修改
        QVERIFY(d->CheckBox1->isChecked());
        QVERIFY(!d->Edit3->isReadOnly());
        // Shows the stored balance of 250 with two decimals.
        QCOMPARE(d->Edit13->text(), S("250.00"));
        QVERIFY(d->Edit13->isReadOnly());
        QCOMPARE(d->Edit13->focusPolicy(), Qt::NoFocus);
        // The read-only balance has a different background from the name edit that 修改 unlocked.
        QVERIFY(d->Edit13->palette().color(QPalette::Base) != d->Edit3->palette().color(QPalette::Base));
        d->Edit11->setFocus();
        // Tab from 网址 must skip the balance, and the click after it must not focus it either.
        QTest::keyClick(d->Edit11, Qt::Key_Tab);
        QVERIFY(QApplication::focusWidget() != d->Edit13);
        QTest::mouseClick(d->Edit13, Qt::LeftButton);
        QVERIFY(QApplication::focusWidget() != d->Edit13);
        // Even with focus forced onto it, typing changes nothing.
        d->Edit13->setFocus();
        QTest::keyClicks(d->Edit13, S("9"));
        QCOMPARE(d->Edit13->text(), S("250.00"));
        d->Button1->click();
        // Saving with 修改 ticked writes no balance from the dialog; 250 stays.
        QCOMPARE(dm.ADOCon.scalar(S("select balance from provider where intno=:k"), {{S("k"), o.hm.key}}).toDouble(),
                 250.0);
        d->close();
        w->close();
    }

    void catalogueRefusals() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        QWidget main;
        QPointer<TFrprovider> w = openFromMenu(dm, main);
        QVERIFY(w);
        // With no manufacturer in the list, ToolButton4 only shows the refusal.
        w->ToolButton4->trigger();
        QCOMPARE(m_prompts.messages, QStringList{S("没有厂家记录,不能显示产品资料！")});
        w->close();
        const Office o = fill(dm);
        QWidget caller;
        dm.AQprovider->open();
        w = new TFrprovider(dm, &caller, dm.AQprovider, CallerCodes::SampleEditor);
        w->show();
        m_prompts.messages.clear();
        // Opened from the sample editor, the window refuses to open another maker's catalogue.
        w->N1->trigger();
        QCOMPARE(m_prompts.messages, QStringList{S("由产品修改状态不能进入其它供应商产品表！")});
        w->close();
        // from the menu, the catalogue opens for the code of the row
        QString opened;
        // The link is set back to nullptr after use, so no later window calls a lambda that
        // captures this test's local.
        TFrprovider::links().openCatalogue = [&opened](TFrprovider *, const QString &id) { opened = id; };
        dm.AQprovider->open();
        // With no caller code given, the window takes the menu path, and N1Click hands the code of
        // the current row to the link.
        w = new TFrprovider(dm, &caller);
        w->show();
        QVERIFY(dm.AQprovider->locate(S("id"), o.hm.code));
        w->N1Click();
        TFrprovider::links().openCatalogue = nullptr;
        QCOMPARE(opened, o.hm.code);
        w->close();
    }

    void deleteAsksPasswordAndTakesTheSamples() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        const Office o = fill(dm);
        QWidget main;
        QPointer<TFrprovider> w = openFromMenu(dm, main);
        QVERIFY(w);

        // a wrong password deletes nothing
        QString warning;
        QVERIFY(dm.AQprovider->locate(S("id"), o.hm.code));
        // A wrong password gives the warning and asks no question; all three makers stay.
        typePassword(S("999"), &warning);
        w->ToolButton3->trigger();
        QCOMPARE(warning, S("输入操作员密码错误！"));
        QCOMPARE(count(dm.ADOCon, S("select count(*) from provider")), 3);

        // balance 250: the question, Cancel keeps the row
        m_prompts.answer = false;
        typePassword(S("473"), &warning);
        w->ToolButton3->trigger();
        QCOMPARE(m_prompts.questions, QStringList{S("该客户应付结余不为0,是否要删除?")});
        QCOMPARE(count(dm.ADOCon, S("select count(*) from provider")), 3);

        m_prompts.answer = true;
        m_prompts.questions.clear();
        // Each delete needs the password again.
        typePassword(S("473"), &warning);
        w->ToolButton3->trigger();
        QCOMPARE(m_prompts.questions,
                 (QStringList{S("该客户应付结余不为0,是否要删除?"), S("确实要删除记录吗?")}));
        QCOMPARE(count(dm.ADOCon, S("select count(*) from provider")), 2);
        // The first maker's three samples go with it; only JX-001 remains.
        QCOMPARE(count(dm.ADOCon, S("select count(*) from product")), 1);

        // balance 0: only the password and the confirmation
        m_prompts.questions.clear();
        QVERIFY(dm.AQprovider->locate(S("id"), o.jx.code));
        typePassword(S("473"), &warning);
        w->ToolButton3->trigger();
        // With a zero balance only the confirmation is asked, and the one sample of that maker
        // goes too.
        QCOMPARE(m_prompts.questions, QStringList{S("确实要删除记录吗?")});
        QCOMPARE(count(dm.ADOCon, S("select count(*) from product")), 0);
        w->close();
    }

    // 删除 takes the manufacturer's samples with it under the manufacturer delete right, whatever the
    // sample rights say: one with samples and one without, asked only the password and the question.
    void deleteUnderTheManufacturerDeleteRightTakesTheSamples() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        const Office o = fill(dm);
        // Operator 001 is stored with a hashed password; withoutRight then takes away the 'd'
        // right on product, leaving the delete right on provider.
        c.exec(S("insert into opcrl (bh, xm, pw, rh) values ('001', '操作员', :p, '')"),
               {{S("p"), hashPassword(S("001"))}});
        test::withoutRight(c, S("001"), S("product"), 'd');
        session().OperatorNo = S("001");
        QWidget main;
        QPointer<TFrprovider> w = openFromMenu(dm, main);
        QVERIFY(w);
        QString warning;
        // One maker with a sample and one without; both are deleted without any rights message.
        for (const test::Made &m : {o.jx, o.hd}) {
            QVERIFY(dm.AQprovider->locate(S("id"), m.code));
            QVERIFY(w->ToolButton3->isEnabled());
            m_prompts.questions.clear();
            m_prompts.messages.clear();
            typePassword(S("001"), &warning);
            w->ToolButton3->trigger();
            QCOMPARE(m_prompts.questions, QStringList{S("确实要删除记录吗?")});
            QCOMPARE(m_prompts.messages, QStringList{});
            QCOMPARE(c.scalar(S("select count(*) from provider where intno=:k"), {{S("k"), m.key}}).toInt(),
                     0);
        }
        // Only JX-001 of the four samples is gone, and only the first maker is left.
        QCOMPARE(count(c, S("select count(*) from product")), 3);
        QCOMPARE(count(c, S("select count(*) from provider")), 1);
        w->close();
    }

    void sampleDeleteIsForTheAdministratorWithPassword() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        const Office o = fill(dm);
        QWidget main;
        QPointer<TFrprovider> w = openFromMenu(dm, main);
        QVERIFY(w);
        dm.AQprovider->first();
        w->DBGrid1CellClick();
        QCOMPARE(w->samples()->recordCount(), 3);

        // A non-administrator is refused before any password dialog, and all four samples stay.
        session().OperatorNo = S("001");
        w->ToolButton18->trigger();
        QCOMPARE(m_prompts.messages, QStringList{S("该用户无此权限,请用473登录系统！")});
        QCOMPARE(count(dm.ADOCon, S("select count(*) from product")), 4);

        session().OperatorNo = kAdministratorNo;
        w->samples()->first();
        QString warning;
        typePassword(S("473"), &warning);
        w->ToolButton18->trigger();
        QVERIFY(warning.isEmpty());
        // After the right password, only the single confirmation is asked before HM-001 goes.
        QCOMPARE(m_prompts.questions, QStringList{S("确实要删除当前记录?")});
        QCOMPARE(count(dm.ADOCon, S("select count(*) from product where gsbh='HM-001'")), 0);
        // the find ran again
        QCOMPARE(w->samples()->recordCount(), 2);
        QCOMPARE(w->countText(), S("查找到产品记录数:2"));
        w->close();
    }

    void editorAddsWithTheNextKeyAndItsOwnMessages() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        // the 厂号 an operator typed for it
        const test::Made old = test::addManufacturer(dm, S("旧厂"), {{S("id"), S("500")}});
        QWidget main;
        QPointer<TFrprovider> w = openFromMenu(dm, main);
        QVERIFY(w);
        w->ToolButton1->trigger();
        auto *d = qobject_cast<Tfrprovideredit *>(w->editDialog());
        QVERIFY(d);
        QVERIFY(!w->isEnabled());
        QCOMPARE(old.key, S("000001"));
        QCOMPARE(d->Edit2->text(), S("000002"));
        QVERIFY(d->CheckBox1->isChecked());
        QCOMPARE(d->windowTitle(), S("厂家资料录入修改"));

        // 厂号 takes digits only; 电话1 digits and "-"; 电话2 anything
        d->Edit2->clear();
        // The code edit drops everything but digits and the first telephone edit everything but
        // digits and "-", so 5-0a0 becomes 500 and 0754-8x8 becomes 0754-88.
        QTest::keyClicks(d->Edit2, S("5-0a0"));
        QCOMPARE(d->Edit2->text(), S("500"));
        QTest::keyClicks(d->Edit1, S("0754-8x8"));
        QCOMPARE(d->Edit1->text(), S("0754-88"));
        QTest::keyClicks(d->Edit6, S("ext 12"));
        QCOMPARE(d->Edit6->text(), S("ext 12"));
        d->Edit3->setText(S("新厂"));
        d->Memo1->setPlainText(S("第一行\n第二行"));

        // 500 is the code of the existing maker, so the add is refused and nothing is stored.
        d->Button1->click();
        QCOMPARE(m_prompts.messages, QStringList{S("新增的厂家编号已存在,不能保存！")});
        QCOMPARE(count(dm.ADOCon, S("select count(*) from provider")), 1);

        m_prompts.messages.clear();
        // The stored messages have a trailing space, as compared.
        d->Edit2->setText(S("777"));
        d->Button1->click();
        QCOMPARE(m_prompts.messages, QStringList{S("数据保存完毕！ ")});
        // the key follows the last key whatever code was typed
        QCOMPARE(dm.ADOCon.scalar(S("select intno from provider where id='777'")).toString(), S("000002"));
        QCOMPARE(dm.ADOCon.scalar(S("select remark from provider where id='777'")).toString(),
                 S("第一行\n第二行"));
        QCOMPARE(dm.ADOCon.scalar(S("select tel2 from provider where id='777'")).toString(), S("ext 12"));
        // The dialog now holds the saved row's key, so the next 保存 edits that row instead of
        // adding one.
        QCOMPARE(d->rowKey(), S("000002"));

        // a second 保存 edits the row; its own unchanged name asks nothing
        m_prompts.messages.clear();
        // Cancel is set so that any name question would stop the save; none is asked, because the
        // name is the row's own.
        m_prompts.answer = false;
        d->Edit8->setText(S("张三"));
        d->Button1->click();
        QVERIFY(m_prompts.questions.isEmpty());
        m_prompts.answer = true;
        QCOMPARE(count(dm.ADOCon, S("select count(*) from provider")), 2);
        QCOMPARE(dm.ADOCon.scalar(S("select persondeal from provider where id='777'")).toString(), S("张三"));

        // another row's code, editing
        m_prompts.messages.clear();
        // While editing, another row's code gets its own message, not the one for adding.
        d->Edit2->setText(S("500"));
        d->Button1->click();
        QCOMPARE(m_prompts.messages, QStringList{S("该厂家编号已存在,不能再录入！ ")});

        // adding a name that exists asks, and Cancel saves nothing
        d->Button2->click();
        // 新增 proposes the next key, 000003, and clears the name and the remark.
        QCOMPARE(d->Edit2->text(), S("000003"));
        QVERIFY(d->Edit3->text().isEmpty());
        QVERIFY(d->Memo1->toPlainText().isEmpty());
        d->Edit3->setText(S("旧厂"));
        m_prompts.answer = false;
        m_prompts.questions.clear();
        d->Button1->click();
        // An existing name while adding asks the question; Cancel stores nothing, and two rows
        // remain.
        QCOMPARE(m_prompts.questions, QStringList{S("该名称已存在,是否要保存这次修改?")});
        QCOMPARE(count(dm.ADOCon, S("select count(*) from provider")), 2);

        // an empty code: its own message on save and on leaving the field
        m_prompts.messages.clear();
        d->Edit2->clear();
        d->Button1->click();
        QCOMPARE(m_prompts.messages, QStringList{S("厂家号不能为空,请输入厂家号！")});
        m_prompts.messages.clear();
        // Leaving the empty code field shows the same message as 保存.
        d->Edit2Exit();
        QCOMPARE(m_prompts.messages, QStringList{S("厂家号不能为空,请输入厂家号！")});

        d->show();
        d->grab().save(QDir::temp().filePath(S("provider_edit.png")));
        // The answer yes lets close throw the typing away without saving.
        m_prompts.answer = true; // the typing is thrown away
        d->close();
        QVERIFY(w->isEnabled());
        w->close();
    }

    void rightsOfAnOperator() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        const Office o = fill(dm);
        // Operator 001 gets r, a and h on provider and lacks w, d and z; no other rights row is
        // stored for that operator here.
        insertRow(dm.ADOCon, S("oprhto"),
                  {{S("opno"), S("001")},
                   {S("tablename"), S("provider")},
                   {S("r"), true},
                   {S("a"), true},
                   {S("w"), false},
                   {S("d"), false},
                   {S("z"), false},
                   {S("h"), true}});
        session().OperatorNo = S("001");
        QWidget main;
        QPointer<TFrprovider> w = openFromMenu(dm, main);
        QVERIFY(w);
        // Of the buttons checked, only add (ToolButton1) and print (ToolButton5) stay enabled with
        // these rights.
        QVERIFY(w->ToolButton1->isEnabled());
        QVERIFY(!w->ToolButton2->isEnabled());
        QVERIFY(!w->ToolButton3->isEnabled());
        QVERIFY(!w->ToolButton26->isEnabled());
        QVERIFY(!w->ToolButton27->isEnabled());
        QVERIFY(w->ToolButton5->isEnabled());
        QVERIFY(dm.AQprovider->locate(S("id"), o.hm.code));
        // 选中, a double click and 修改 itself follow the modify right of 修改
        w->pickClick();
        w->editClick();
        const QModelIndex cell = w->DBGrid1->model()->index(dm.AQprovider->recNo(), 1);
        QTest::mouseDClick(w->DBGrid1->viewport(), Qt::LeftButton, {}, w->DBGrid1->visualRect(cell).center());
        QVERIFY(!w->editDialog());
        QVERIFY(w->isEnabled());
        // the statements follow the amounts right
        bool previewed = false;
        // Neither statement is previewed, and rest0 stays 0, so the month preparation did not run
        // either.
        w->preview = [&](report::Report &, QWidget *) { previewed = true; };
        w->ToolButton26Click();
        w->ToolButton27Click();
        QVERIFY(!previewed);
        QCOMPARE(dm.ADOCon.scalar(S("select rest0 from provider where id=:c"), {{S("c"), o.hm.code}}).toDouble(), 0.0);
        // the delete asks nothing without the delete right
        w->deleteClick();
        QVERIFY(m_prompts.questions.isEmpty());
        QCOMPARE(count(dm.ADOCon, S("select count(*) from provider")), 3);

        // adding is allowed and a new manufacturer is saved; the dialog shows the balance masked,
        // and a stored row needs the modify right
        w->addClick();
        auto *d = qobject_cast<Tfrprovideredit *>(w->editDialog());
        QVERIFY(d);
        // Without the amounts right the balance is masked.
        QCOMPARE(d->Edit13->echoMode(), QLineEdit::Password);
        QVERIFY(d->Button1->isEnabled());
        QVERIFY(d->Button2->isEnabled());
        d->Edit3->setText(S("新厂"));
        d->Button1Click();
        QCOMPARE(count(dm.ADOCon, S("select count(*) from provider")), 4);
        // Once the new row is stored, saving it again would need the modify right, so 保存 and 修改
        // are disabled and a second save writes nothing.
        QVERIFY(!d->Button1->isEnabled());
        QVERIFY(!d->CheckBox1->isEnabled());
        d->Edit3->setText(S("不该存"));
        d->Button1Click();
        QCOMPARE(count(dm.ADOCon, S("select count(*) from provider where name='不该存'")), 0);
        // browsing still works: the list after an add is the whole table in the engine's order
        d->BitBtn1->click();
        dm.AQprovider->first();
        QCOMPARE(d->Edit2->text(), dm.AQprovider->value(S("id")).toString().trimmed());
        for (int moves = 0; moves < 4 && d->Edit2->text() != o.hm.code; ++moves)
            d->BitBtn4->click();
        QCOMPARE(d->Edit2->text(), o.hm.code);
        QCOMPARE(d->Edit13->text(), S("250.00"));
        d->close();
        w->close();
    }

    void groupDeleteIsRefusedWhileAnyMakerHasSamplesInIt() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        const Office o = fill(dm);
        test::setOtherOptions(dm, [](OtherSettingsPage &p) { p.sampleTree = true; });
        QWidget main;
        QPointer<TFrprovider> w = openFromMenu(dm, main);
        QVERIFY(w);
        // 宏达工艺厂 has no sample in 玩具, the others have: the group stays with their samples
        QVERIFY(dm.AQprovider->locate(S("id"), o.hd.code));
        w->DBGrid1CellClick();
        // The third maker has no sample in 玩具, so its list is empty, but the delete looks at every
        // maker's samples in the group.
        w->tv_zb->setCurrentItem(w->tv_zb->findNode(S("玩具")));
        w->tv_zbClick();
        QVERIFY(w->samples()->isEmpty());
        w->ToolButton12->trigger();
        QVERIFY(m_prompts.questions.isEmpty());
        // The refusal comes without any question; the four groups and four samples stay.
        QCOMPARE(m_prompts.messages, QStringList{S("该分组中存在商品资料,不能删除该分组!")});
        QCOMPARE(count(dm.ADOCon, S("select count(*) from producttv")), 4);
        QCOMPARE(count(dm.ADOCon, S("select count(*) from product")), 4);

        // once every maker's samples are out of it, it goes
        GroupRow toys, root;
        QVERIFY(findGroupByName(dm.ADOCon, S("producttv"), S("玩具"), &toys));
        QVERIFY(findGroupByName(dm.ADOCon, S("producttv"), S("全部样品"), &root));
        // Moves every catalogue sample of 玩具 to 全部样品, so that no maker has samples left in it.
        moveGroupSamples(dm.ADOCon, toys.orderid, root, GroupMoveScope{.catalogue = true});
        w->tv_zb->setCurrentItem(w->tv_zb->findNode(S("玩具")));
        w->tv_zbClick();
        m_prompts.messages.clear();
        w->ToolButton12->trigger();
        // One question, and 玩具 goes together with its subgroup 小车, leaving 全部样品 and 样品资料库; no
        // sample is removed.
        QCOMPARE(m_prompts.questions.size(), 1);
        QCOMPARE(count(dm.ADOCon, S("select count(*) from producttv")), 2); // 全部样品 and 样品资料库
        QCOMPARE(count(dm.ADOCon, S("select count(*) from product")), 4);

        w->close();
    }

    void groupMoveDialogRefreshesTheTab() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        const Office o = fill(dm);
        test::setOtherOptions(dm, [](OtherSettingsPage &p) { p.sampleTree = true; });
        QWidget main;
        QPointer<TFrprovider> w = openFromMenu(dm, main);
        QVERIFY(w);
        dm.AQprovider->first();
        w->DBGrid1CellClick();
        w->tv_zb->setCurrentItem(w->tv_zb->findNode(S("小车")));
        w->tv_zbClick();
        QCOMPARE(column(*w->samples(), "gsbh"), QStringList{S("HM-003")});
        // The move dialog opens as a child named frtvkcsp and disables the list window while it is
        // open.
        w->ToolButton14->trigger();
        QVERIFY(!w->isEnabled());
        auto *mover = w->findChild<QDialog *>(S("frtvkcsp"));
        QVERIFY(mover);
        // target: 玩具
        auto *tree = mover->findChild<QTreeWidget *>(S("tv_zb"));
        const QList<QTreeWidgetItem *> toys =
            tree->findItems(S("玩具"), Qt::MatchExactly | Qt::MatchRecursive);
        QCOMPARE(toys.size(), 1);
        tree->setCurrentItem(toys.first());
        emit tree->itemClicked(toys.first(), 0);
        // The dialog's first push button confirms the move.
        mover->findChild<QPushButton *>()->click(); // 确定
        QVERIFY(w->isEnabled());
        GroupRow toysRow;
        QVERIFY(findGroupByName(dm.ADOCon, S("producttv"), S("玩具"), &toysRow));
        // HM-003 now carries the group path of 玩具.
        QCOMPARE(dm.ADOCon.scalar(S("select orderid from product where gsbh='HM-003'")).toString(),
                 toysRow.orderid);
        // the tab shows 小车 again, now empty
        QVERIFY(w->samples()->isEmpty());
        w->close();
    }

    // 转移组 from the samples tab moves the current manufacturer's samples of the group alone, also
    // with the catalogue open; the dialog gives back only the window that opened it (the catalogue,
    // disabled by its own editor, stays so), however it closes: 确定, Esc, the close box.
    void groupMoveIsTheTabsOwnAndGivesBackOnlyItsOpener() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        const Office o = fill(dm);
        test::setOtherOptions(dm, [](OtherSettingsPage &p) { p.sampleTree = true; });
        QWidget main, catalogueOwner;
        QPointer<TFrprovider> w = openFromMenu(dm, main);
        QVERIFY(w);
        QPointer<TFrkcsp> catalogue = new TFrkcsp(dm, &catalogueOwner);
        catalogue->show();
        // Disabled here as its sample editor would leave it, to show that the move dialog gives
        // back only the window that opened it.
        catalogue->setEnabled(false); // as while its sample editor is open
        QVERIFY(dm.AQprovider->locate(S("id"), o.hm.code));
        w->DBGrid1CellClick();
        // Each opening first selects 玩具 in the tab and lists its samples, so the dialog works on
        // that group of the current maker.
        const auto openMover = [&]() -> Tfrtvkcsp * {
            w->tv_zb->setCurrentItem(w->tv_zb->findNode(S("玩具")));
            w->tv_zbClick();
            w->ToolButton14->trigger();
            return qobject_cast<Tfrtvkcsp *>(WindowRegistry::instance().find(S("Tfrtvkcsp")));
        };
        const auto groupOf = [&](const char *gsbh) {
            return dm.ADOCon
                .scalar(S("select g.indexname from product p, producttv g where p.pintno=g.intno and p.gsbh=:p"),
                        {{S("p"), S(gsbh)}})
                .toString()
                .trimmed();
        };

        // Esc, then the close box: nothing moves, the tab is back, the catalogue still waits
        for (const bool esc : {true, false}) {
            QPointer<Tfrtvkcsp> d = openMover();
            QVERIFY(d);
            QVERIFY(!w->isEnabled());
            if (esc)
                QTest::keyClick(d->tv_zb, Qt::Key_Escape);
            else
                d->close();
            // The dialog is deleted on close; QTRY waits until the QPointer turns null.
            QTRY_VERIFY(!d);
            QVERIFY(w->isEnabled());
            QVERIFY(!catalogue->isEnabled());
            QCOMPARE(groupOf("HM-001"), S("玩具"));
        }

        // 确定 into 全部样品: 华美's samples of 玩具 (小车's too) move, 金星's stays
        QPointer<Tfrtvkcsp> d = openMover();
        QVERIFY(d);
        // The first top-level item of the dialog's tree is 全部样品.
        d->tv_zb->setCurrentItem(d->tv_zb->topLevelItem(0));
        d->tv_zbClick();
        QCOMPARE(d->targetName(), S("全部样品"));
        QTest::mouseClick(d->Button1, Qt::LeftButton);
        QTRY_VERIFY(!d);
        QCOMPARE(groupOf("HM-001"), S("全部样品"));
        // HM-003 of the subgroup 小车 moves as well.
        QCOMPARE(groupOf("HM-003"), S("全部样品"));
        // The other maker's sample in 玩具 stays where it is.
        QCOMPARE(groupOf("JX-001"), S("玩具"));
        QVERIFY(w->isEnabled());
        QVERIFY(!catalogue->isEnabled());
        // Re-enabled here so that the catalogue's close is not kept from running.
        catalogue->setEnabled(true);
        catalogue->close();
        w->close();
    }

    void listPrintLoadsTheLayoutFile() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        const Office o = fill(dm);
        QWidget main;
        QPointer<TFrprovider> w = openFromMenu(dm, main);
        QVERIFY(w);
        int shown = 0;
        QString text;
        w->preview = [&](report::Report &r, QWidget *) {
            ++shown;
            text = pageText(r, S("provider_list.png"));
        };
        // no layout file: the error handler, no preview
        static QStringList errors;
        errors.clear();
        setErrorHook([](const std::exception &e, const QString &cls) {
            errors << cls + S(": ") + QString::fromUtf8(e.what());
        });
        // With no provider.rmf, printing reports one error under the window's class name and never
        // calls preview.
        w->ToolButton5->trigger();
        QCOMPARE(shown, 0);
        QCOMPARE(errors.size(), 1);
        QVERIFY(errors.first().startsWith(S("TFrprovider")));

        // a layout over RMDBDataSet1 prints the list as it stands
        const report::Layout l = test::oneFieldLayout(S("RMDBDataSet1"), S("name"));
        QDir().mkpath(QFileInfo(reportFilePath(S("provider.rmf"))).path());
        QVERIFY(l.save(reportFilePath(S("provider.rmf"))));
        w->ComboBox1->setCurrentText(S("电话1"));
        w->Edit1->setText(S("88"));
        // The list is narrowed to the makers whose 电话1 contains 88, and the print shows just those
        // two.
        w->ToolButton6->trigger();
        w->ToolButton5->trigger();
        setErrorHook(nullptr);
        QCOMPARE(shown, 1);
        QVERIFY2(text.contains(S("华美玩具厂")) && text.contains(S("宏达工艺厂")), qPrintable(text));
        QVERIFY(!text.contains(S("金星塑胶厂")));
        w->close();
    }

    void statements() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        const Office o = fill(dm);
        QWidget main;
        QPointer<TFrprovider> w = openFromMenu(dm, main);
        QVERIFY(w);
        QString text;
        // The date is fixed, so the title shows 2009 and the third month.
        w->today = [] { return QDate(2009, 3, 15); };
        w->preview = [&text](report::Report &r, QWidget *) { text = pageText(r, S("provider_month.png")); };
        w->ToolButton26->trigger();
        QVERIFY2(text.contains(S("2009年3月供应商月结表")), qPrintable(text));
        QVERIFY(text.contains(S("华美玩具厂")));
        // Nothing in the month for the second maker, so it is not printed; the list then holds the
        // other two.
        QVERIFY(!text.contains(S("金星塑胶厂"))); // nothing in the month
        QVERIFY(text.contains(S("150.00")));      // rest0 = 250 - 100
        // The month statement stored rest0 = 250 - 100 = 150 for the first maker.
        QCOMPARE(dm.ADOCon.scalar(S("select rest0 from provider where id=:c"), {{S("c"), o.hm.code}}).toDouble(),
                 150.0);
        QCOMPARE(dm.AQprovider->recordCount(), 2);

        w->ToolButton27->trigger();
        // The year statement reuses the same date for its title and shows the yearly columns.
        QVERIFY(text.contains(S("2009年3月供应商年结表")));
        QVERIFY(text.contains(S("宏达工艺厂")));
        QVERIFY(text.contains(S("货款累计")));

        // nothing anywhere: an empty statement with 0.00 totals, and an empty list
        dm.ADOCon.exec(S("update provider set balance=0,rest=0,amount=0,deduck=0,pay=0"));
        w->ToolButton26->trigger();
        // With every month figure at zero the statement still prints, with zero totals and no
        // maker, and it leaves the list empty.
        QVERIFY(text.contains(S("0.00")));
        QVERIFY(!text.contains(S("华美玩具厂")));
        QVERIFY(dm.AQprovider->isEmpty());
        // the next find gives the list back
        w->ToolButton6->trigger();
        // A plain find replaces the statement's narrowing and lists all three again.
        QCOMPARE(dm.AQprovider->recordCount(), 3);
        w->close();
    }
};

QTEST_MAIN(ProviderWindows)
#include "test_provider_windows.moc"
