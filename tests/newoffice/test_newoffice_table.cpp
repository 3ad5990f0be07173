// A new office as the program makes it at first start, with 系统选项 set through its window to
// each value of each choice: the operator's first manufacturer, sample, customer, employee and
// account are saved through their windows, and a purchase and a sale of the sample are posted.
// Then stored rows saved again through their editors after an option changed: they stay as stored.
#include "admin/ui/config.h"
#include "catalogue/samplesave.h"
#include "catalogue/ui/kcsp.h"
#include "catalogue/ui/kcspdetail.h"
#include "catalogue/ui/provider.h"
#include "catalogue/ui/register.h"
#include "data/dm.h"
#include "domestic/billkinds.h"
#include "domestic/ui/outdetail.h"
#include "domestic/ui/outlist.h"
#include "kit/ui/masterlist.h"
#include "partners/ui/bank.h"
#include "partners/ui/customer.h"
#include "partners/ui/employee.h"
#include "shell/protocols.h"
#include "shell/session.h"
#include "shell/ui/commands.h"
#include "support/docwindows.h"
#include "support/modal.h"
#include "support/office.h"
#include "support/recorders.h"
#include "support/testhome.h"
#include "kit/grouptree.h"
#include "partners/ui/customeredit.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QCheckBox>
#include <QRadioButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

using namespace mx;

namespace {

// Reads a UTF-8 literal into a QString, so the Chinese literals in this file reach the widgets and
// the SQL as written.
QString S(const char *s) { return QString::fromUtf8(s); }

// How the picture folder option is left: Set leaves the field as the office made it, Empty clears
// it, and Gone points it at a folder that is deleted once the options are saved.
enum class Pictures { Set, Empty, Gone };

// One data row's 系统选项 choices. The defaults are what the row "as the office starts" runs with;
// every other row copies them and turns only some fields.
struct Options {
    bool sampleGroups = false, customerGroups = true, autoCode = false, thousands = false;
    // Typed as text into both the amount and the price decimal fields.
    QString decimals = S("2");
    Pictures pictures = Pictures::Set;
};

} // namespace

// Registered so QTest::addColumn<Options> and QFETCH can carry the struct through QVariant.
Q_DECLARE_METATYPE(Options)

namespace {

// Any text, Chinese too, as key presses carrying the characters.
void typeText(QWidget *w, const QString &text) {
    // Each character goes out as its own key event, with Key_unknown and the character as the
    // event text, so the widget takes the character from the text rather than from a key code.
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

// Replaces a line edit's contents as a user would: focus, select all, Backspace, then typing. An
// empty text leaves the box empty after the Backspace.
void retype(QLineEdit *e, const QString &text) {
    e->setFocus();
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Backspace);
    // Pure ASCII such as "TOY-1" goes through keyClicks. Any character at or above 128, as in
    // "华美玩具厂", sends the whole text through typeText.
    bool ascii = true;
    for (const QChar ch : text)
        ascii = ascii && ch.unicode() < 128;
    if (ascii)
        QTest::keyClicks(e, text);
    else
        typeText(e, text);
}

// 系统选项: 其它设置 and 数据设置 as the row says, saved with 确定.
void setOptions(Tfrdm &dm, const Options &o, const QString &programFolder) {
    auto *w = new Tfrconfig(dm);
    // The window deletes itself on close. The QPointer then turns null, which is how the wait at
    // the end knows that 确定 closed it.
    w->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<Tfrconfig> alive(w);
    w->show();
    QTabBar *tabs = w->PageControl1->tabBar();
    // Pages are switched by clicking the tab's centre, as the user does, before the fields on that
    // page are touched.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(Tfrconfig::DataPage).center());
    retype(w->EditAmount, o.decimals);
    retype(w->EditPrice, o.decimals);
    w->ComboAmountSep->setCurrentText(o.thousands ? S("是") : S("否"));
    w->ComboPriceSep->setCurrentText(o.thousands ? S("是") : S("否"));
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(Tfrconfig::OtherPage).center());
    w->ComboSampleTree->setCurrentText(o.sampleGroups ? S("是") : S("否"));
    w->ComboCustomerTree->setCurrentText(o.customerGroups ? S("是") : S("否"));
    (o.autoCode ? w->RadioCode2 : w->RadioCode1)->setChecked(true);
    // The prefix MX- is typed in every row. The autoCode check in firstDayUnderEveryOption expects
    // codes that start with it.
    retype(w->EditOtherPrefix, S("MX-"));
    const QString gone = QDir(programFolder).filePath(S("gonepictures"));
    // With Set, the picture field is left untouched.
    if (o.pictures == Pictures::Empty)
        retype(w->EditPicPath, QString());
    else if (o.pictures == Pictures::Gone) {
        // The folder exists while 确定 is pressed and is removed only after the window has closed.
        // The saved option therefore names a folder that is missing for the rest of the test.
        QDir().mkpath(gone);
        retype(w->EditPicPath, gone);
    }
    QTest::mouseClick(w->BtnOtherOk, Qt::LeftButton);
    // Polls until the window is destroyed. If it stays open after 确定, the test fails here.
    QTRY_VERIFY(alive.isNull());
    if (o.pictures == Pictures::Gone)
        QVERIFY(QDir(gone).removeRecursively());
}

// 新增 of a master list, the name typed, 保存: the row the dialog proposed is stored.
QString addMaster(Tfrdm &dm, MasterListWindow *list, const QString &table, const QString &name) {
    // 新增 is ToolButton1. An empty return, when no dialog or no Edit3 is found, makes the caller's
    // QVERIFY2 fail and print the recorded prompts.
    list->show();
    list->ToolButton1->trigger();
    auto *d = list->editDialog();
    if (!d)
        return {};
    auto *box = d->findChild<QLineEdit *>(S("Edit3"));
    if (!box)
        return {};
    retype(box, name);
    QTest::mouseClick(d->Button1, Qt::LeftButton);
    // The id is read back from the table by name rather than from the dialog, so an empty result
    // also means no row was stored. It is trimmed before callers type it into other fields or
    // compare it.
    const QString id = dm.ADOCon
                           .scalar(S("select id from %1 where name=:n").arg(table), {{S("n"), name}})
                           .toString()
                           .trimmed();
    d->close();
    list->close();
    return id;
}

// 新开单 of a goods list, the party and the sample typed, 过帐.
bool postDocument(Tfrdm &dm, QWidget *main, DocKind kind, const QString &party, const QString &code) {
    // The list is prepared for this kind before its window is created.
    test::prepareList(dm, kind);
    DomesticListWindow *list = createDomesticList(dm, kind, main);
    list->show();
    // 新开单 opens the editor as a child of the list, which is why findChild finds it.
    list->ToolButton5->trigger();
    QPointer<DomesticEditor> e = list->findChild<DomesticEditor *>();
    if (!e)
        return false;
    // The editor is made active and Edit2 gets focus with MouseFocusReason, so the keys land in
    // Edit2 as after a user's click.
    e->activateWindow();
    QApplication::setActiveWindow(e);
    e->Edit2->setFocus(Qt::MouseFocusReason);
    QTest::keyClicks(e->Edit2, party);
    // Tab leaves the party field, so the editor can fill fields from the party, Edit10 among them.
    QTest::keyClick(e->Edit2, Qt::Key_Tab);
    // an office without an account "101": the operator types the account the document pays from
    if (e->Edit10->text().isEmpty()) {
        e->Edit10->setFocus(Qt::MouseFocusReason);
        // Uses the lowest id in bank. In firstDayUnderEveryOption that is the one account added
        // there, 现金.
        QTest::keyClicks(e->Edit10, dm.ADOCon.scalar(S("select min(id) from bank")).toString());
    }
    e->Edit12->setFocus(Qt::MouseFocusReason);
    QTest::keyClicks(e->Edit12, code);
    // Return enters the typed sample code into the document.
    QTest::keyClick(e->Edit12, Qt::Key_Return);
    // The document number is read before 过帐, because the editor goes away after it.
    const QString no = e->docNo();
    e->ToolButton4->trigger();
    // Waits up to 2000 ms for the editor to be destroyed. Success is judged only from the stored
    // pass column below.
    QTest::qWaitFor([&] { return e.isNull(); }, 2000);
    list->close();
    // Takes the pass column of the header row with this number, as a bool.
    return dm.ADOCon.scalar(S("select pass from %1 where intno=:p").arg(docKind(kind).headerTable), {{S("p"), no}})
        .toBool();
}

// One row as stored, every column.
QVariantMap storedRow(Connection &c, const QString &table, const QString &key) {
    // Column names are lower-cased, so comparisons don't depend on the case in which the driver
    // reports them. No matching row gives an empty map.
    QSqlQuery q = c.exec(S("select * from %1 where intno=:k").arg(table), {{S("k"), key}});
    QVariantMap out;
    if (q.next())
        for (int i = 0; i < q.record().count(); ++i)
            out.insert(q.record().fieldName(i).toLower(), q.value(i));
    return out;
}

} // namespace

// Each test function builds its own TestHome, so the options and rows of one data row don't carry
// into the next.
class NewOfficeTable : public QObject {
    Q_OBJECT
    test::RecordingPrompts m_prompts;
    test::RecordingBoxes m_boxes;

private slots:
    // Runs before each data row: recording starts and the short date format is set.
    void init() {
        test::beginRecording(m_prompts, m_boxes);
        setShortDateFormat(S("yyyy-mm-dd"));
    }
    // Runs after each data row, failed ones too, and stops the recording.
    void cleanup() { test::endRecording(); }

    // Each row starts from base and turns one choice.
    void firstDayUnderEveryOption_data() {
        QTest::addColumn<Options>("o");
        Options base;
        QTest::newRow("as the office starts") << base;
        Options o = base;
        o.sampleGroups = true;
        QTest::newRow("样品多级分组 是") << o;
        o = base;
        o.customerGroups = false;
        QTest::newRow("客户多级分组 否") << o;
        o = base;
        o.autoCode = true;
        QTest::newRow("编号: 前导字符+厂家号+产品货号") << o;
        o = base;
        o.thousands = true;
        o.decimals = S("3");
        QTest::newRow("千分位, 3 位小数") << o;
        o = base;
        o.decimals = S("0");
        QTest::newRow("0 位小数") << o;
        o = base;
        o.pictures = Pictures::Empty;
        QTest::newRow("图片位置 空") << o;
        o = base;
        o.pictures = Pictures::Gone;
        QTest::newRow("图片位置 已不存在") << o;
        // "all turned" builds on the Gone row without resetting it. It keeps pictures Gone and
        // decimals "2" and turns the four other choices.
        o.sampleGroups = true;
        o.customerGroups = false;
        o.autoCode = true;
        o.thousands = true;
        QTest::newRow("all turned") << o;
    }

    void firstDayUnderEveryOption() {
        QFETCH(Options, o);
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        // Options are saved before any command is registered or window opened, so every window
        // opens under them.
        setOptions(dm, o, home.folder());
        registerCatalogueCommands();
        QWidget main;

        // The provider, employee and bank datasets are opened before their lists. The customer
        // list is created without that step.
        dm.AQprovider->open();
        const QString maker = addMaster(dm, new TFrprovider(dm, &main), S("provider"), S("华美玩具厂"));
        QVERIFY2(!maker.isEmpty(), qPrintable(m_prompts.messages.join('|')));
        const QString customer = addMaster(dm, new TFrcustomer(dm, &main), S("customer"), S("甲公司"));
        QVERIFY2(!customer.isEmpty(), qPrintable(m_prompts.messages.join('|')));
        dm.AQemployee->open();
        QVERIFY2(!addMaster(dm, new TFremployee(dm, &main), S("employee"), S("张三")).isEmpty(),
                 qPrintable(m_prompts.messages.join('|')));
        dm.AQbank->open();
        QVERIFY2(!addMaster(dm, new TFrbank(dm, &main), S("bank"), S("现金")).isEmpty(),
                 qPrintable(m_prompts.messages.join('|')));

        // the sample, from the catalogue's 新增, of that manufacturer
        main.setEnabled(false);
        // M23 opens the catalogue; it and its editor are then found by class name in
        // WindowRegistry.
        QVERIFY(CommandTable::instance().run(S("M23"), &main));
        QPointer<TFrkcsp> catalogue = qobject_cast<TFrkcsp *>(WindowRegistry::instance().find(S("TFrkcsp")));
        QVERIFY(catalogue);
        // 新增 on the catalogue opens the sample editor.
        catalogue->ToolButton5->trigger();
        QPointer<Tfrkcspdetail> e =
            qobject_cast<Tfrkcspdetail *>(WindowRegistry::instance().find(S("Tfrkcspdetail")));
        QVERIFY(e);
        e->activateWindow();
        QApplication::setActiveWindow(e);
        QVERIFY(QTest::qWaitForWindowActive(e));
        // "…" beside 厂号, the manufacturer chosen in the list, 选中
        QTest::mouseClick(e->SpeedButton1, Qt::LeftButton);
        QPointer<TFrprovider> picker =
            qobject_cast<TFrprovider *>(WindowRegistry::instance().find(S("TFrprovider")));
        QVERIFY(picker);
        // The maker's row is made current in the picker before 选中 (ToolButton7), which closes the
        // picker; QTRY_VERIFY waits until it is destroyed.
        QVERIFY(picker->dataset()->locate(S("id"), maker));
        picker->ToolButton7->trigger();
        QTRY_VERIFY(!picker);
        // Edit25 is used only in the failure text. The check itself is that Edit3 shows the
        // maker's name.
        const QString typedMaker = e->Edit25->text();
        QVERIFY2(e->Edit3->text() == S("华美玩具厂"), qPrintable(typedMaker + S(": ") + m_prompts.messages.join('|')));
        retype(e->Edit7, S("TOY-1"));
        // Tab leaves the article number field before the name and Edit17 are typed.
        QTest::keyClick(e->Edit7, Qt::Key_Tab);
        retype(e->Edit8, S("小车"));
        retype(e->Edit17, S("3"));
        // Cleared so that only this save's messages are searched for SampleSaveMsg::Saved.
        m_prompts.messages.clear();
        QTest::mouseClick(e->Bpost, Qt::LeftButton);
        QVERIFY2(m_prompts.messages.contains(SampleSaveMsg::Saved), qPrintable(m_prompts.messages.join('|')));
        // The stored code is looked up by the sample's name.
        const QString code = c.scalar(S("select gsbh from product where spmc='小车'")).toString().trimmed();
        QVERIFY(!code.isEmpty());
        if (o.autoCode)
            QCOMPARE(code, S("MX-") + maker + S("-TOY-1"));
        e->close();
        catalogue->close();

        // bought, then sold
        QVERIFY2(postDocument(dm, &main, DocKind::Purchase, maker, code), qPrintable(m_prompts.messages.join('|')));
        QVERIFY2(postDocument(dm, &main, DocKind::Sales, customer, code), qPrintable(m_prompts.messages.join('|')));
        // g_errors gathers errors from the whole data row.
        QVERIFY2(test::g_errors.isEmpty(), qPrintable(test::g_errors.join('|')));
    }

    // A customer and a sample filed in groups of their own, with prices of three decimals, saved
    // again unchanged through their editors after 系统选项 changed: every column as stored.
    void storedRowsAfterAnOptionChanges_data() {
        // Each row pairs the same grouped starting options with a changed copy.
        QTest::addColumn<Options>("before");
        QTest::addColumn<Options>("after");
        Options grouped;
        grouped.sampleGroups = true;
        grouped.customerGroups = true;
        grouped.decimals = S("3");
        Options o = grouped;
        o.customerGroups = false;
        QTest::newRow("客户多级分组 是 → 否") << grouped << o;
        o = grouped;
        o.sampleGroups = false;
        QTest::newRow("样品多级分组 是 → 否") << grouped << o;
        o = grouped;
        o.decimals = S("2");
        QTest::newRow("3 位小数 → 2 位") << grouped << o;
        // This row continues from the "2 位" row, with decimals set to 0 and thousands separators
        // turned on.
        o.decimals = S("0");
        o.thousands = true;
        QTest::newRow("3 位小数 → 0 位, 千分位") << grouped << o;
        // "all turned" keeps 0 decimals and thousands from the row before, turns both grouping
        // options off and turns on autoCode.
        o.sampleGroups = o.customerGroups = false;
        o.autoCode = true;
        QTest::newRow("all turned") << grouped << o;
    }

    void storedRowsAfterAnOptionChanges() {
        QFETCH(Options, before);
        QFETCH(Options, after);
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        setOptions(dm, before, home.folder());
        registerCatalogueCommands();
        // The groups, the customer and the sample are made under the before options. The rows are
        // snapshotted before the options change.
        test::addGroup(dm, customerGroupTree(), *dm.Aqcustomertv, S("华东"));
        test::addGroup(dm, sampleGroupTree(), *dm.AQkcsptv, S("玩具"));
        const test::Made customer = test::addCustomer(dm, S("乙公司"), {}, S("华东"));
        SampleForm f;
        f.gsbh = S("A12");
        f.sphh = S("H1");
        f.spmc = S("小车");
        // Three-decimal prices. For example, at 2 decimals 3.456 would show as 3.46, yet the
        // stored row must keep 3.456.
        f.dj_j = S("3.456");
        f.dj = S("5.185");
        f.group = S("玩具");
        const QString sample = test::addSample(dm, test::addManufacturer(dm, S("华美玩具厂")), f);
        const QVariantMap customerBefore = storedRow(c, S("customer"), customer.key);
        const QVariantMap sampleBefore = storedRow(c, S("product"), sample);
        setOptions(dm, after, home.folder());
        QWidget main;

        // 客户资料: 修改 on the customer, 保存
        auto *w = new TFrcustomer(dm, &main);
        w->show();
        // The customer's row is made current in the list's dataset before 修改 (ToolButton2).
        QVERIFY(dm.Aqcustomer->locate(S("intno"), customer.key));
        w->ToolButton2->trigger();
        auto *d = qobject_cast<Tfrcustomeredit *>(w->editDialog());
        QVERIFY(d);
        m_prompts.messages.clear();
        QTest::mouseClick(d->Button1, Qt::LeftButton);
        // value() on an empty list gives an empty string, so a save that reported nothing fails
        // the comparison.
        QCOMPARE(m_prompts.messages.value(m_prompts.messages.size() - 1), S("数据保存完毕！ "));
        QCOMPARE(storedRow(c, S("customer"), customer.key), customerBefore);
        d->close();
        w->close();

        // 样品资料: 明细 on the sample, 修改, 保存
        main.setEnabled(false);
        QVERIFY(CommandTable::instance().run(S("M23"), &main));
        QPointer<TFrkcsp> catalogue = qobject_cast<TFrkcsp *>(WindowRegistry::instance().find(S("TFrkcsp")));
        QVERIFY(catalogue);
        // The sample's row is made current in the catalogue list before 明细 (ToolButton6).
        QVERIFY(catalogue->list()->locate(S("intno"), sample));
        catalogue->ToolButton6->trigger();
        QPointer<Tfrkcspdetail> e =
            qobject_cast<Tfrkcspdetail *>(WindowRegistry::instance().find(S("Tfrkcspdetail")));
        QVERIFY(e);
        // 修改 is turned on by checking CheckBox1. It is clicked only when unchecked, 4 px from its
        // left edge at half its height, where the box is.
        if (!e->CheckBox1->isChecked())
            QTest::mouseClick(e->CheckBox1, Qt::LeftButton, {}, QPoint(4, e->CheckBox1->height() / 2));
        m_prompts.messages.clear();
        QTest::mouseClick(e->Bpost, Qt::LeftButton);
        QCOMPARE(m_prompts.messages.value(m_prompts.messages.size() - 1), SampleSaveMsg::Saved);
        // Every column, keyed by lower-cased name, must equal the snapshot taken before the
        // options changed.
        QCOMPARE(storedRow(c, S("product"), sample), sampleBefore);
        e->close();
        catalogue->close();
        QVERIFY2(test::g_errors.isEmpty(), qPrintable(test::g_errors.join('|')));
    }
};

// QTEST_MAIN provides main and a QApplication, so the windows can be shown.
QTEST_MAIN(NewOfficeTable)
#include "test_newoffice_table.moc"
