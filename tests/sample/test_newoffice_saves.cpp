// An office as the program makes it at first start saves its first samples and customers, with
// the group trees on and off: the groups the editors preset are there.
#include "admin/ui/config.h"
#include "admin/ui/lookuppage.h"
#include "catalogue/samplerules.h"
#include "catalogue/samplesave.h"
#include "catalogue/ui/kcsp.h"
#include "catalogue/ui/kcspdetail.h"
#include "catalogue/ui/productedit.h"
#include "catalogue/ui/provider.h"
#include "catalogue/ui/register.h"
#include "data/dm.h"
#include "kit/ui/grouptreeview.h"
#include "partners/ui/customer.h"
#include "partners/ui/customeredit.h"
#include "partners/ui/register.h"
#include "shell/session.h"
#include "shell/ui/commands.h"
#include "shell/protocols.h"
#include "support/modal.h"
#include "support/recorders.h"
#include "support/testhome.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QTreeWidget>
#include <QtTest>

using namespace mx;

namespace {

QString S(const char *s) { return QString::fromUtf8(s); }

// The first column of the first row, read as an int; used here for count(*) queries.
int count(Connection &c, const char *sql) { return c.scalar(S(sql)).toInt(); }

// 样品资料是否采用多级分组 and 客户资料是否采用多级分组 chosen on 其它设置 and saved with 确定.
void chooseTrees(Tfrdm &dm, bool samples, bool customers) {
    // The window deletes itself on close, and the QPointer goes null then; that is how the wait
    // below knows 确定 has finished.
    auto *w = new Tfrconfig(dm);
    w->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<Tfrconfig> alive(w);
    w->show();
    QTabBar *tabs = w->PageControl1->tabBar();
    // The tab is reached by a click at the centre of its rect, as a user would reach it, not by
    // setting the page directly.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(Tfrconfig::OtherPage).center());
    w->ComboSampleTree->setCurrentText(samples ? S("是") : S("否"));
    w->ComboCustomerTree->setCurrentText(customers ? S("是") : S("否"));
    QTest::mouseClick(w->BtnOtherOk, Qt::LeftButton);
    // Waits until 确定 has closed and deleted the window, so the config row is read only after the
    // save.
    QTRY_VERIFY(alive.isNull());
    // prolevel holds the sample-tree choice and custlevel the customer-tree choice.
    QCOMPARE(dm.ADOCon.scalar(S("select prolevel from config")).toBool(), samples);
    QCOMPARE(dm.ADOCon.scalar(S("select custlevel from config")).toBool(), customers);
}

// The catalogue from its menu item, as the main window opens it.
TFrkcsp *openCatalogue(QWidget &main) {
    main.setEnabled(false);
    // A false return means the command did not run, and the caller gets null.
    if (!CommandTable::instance().run(S("M23"), &main))
        return nullptr;
    // The opened window is found by class name; qobject_cast gives null if none is registered or
    // it has another type.
    return qobject_cast<TFrkcsp *>(WindowRegistry::instance().find(S("TFrkcsp")));
}

// The sample editor the catalogue's 新增 opens.
Tfrkcspdetail *addSample(TFrkcsp *catalogue) {
    // Triggering the toolbar action opens the editor, which is then found by name like the
    // catalogue.
    catalogue->ToolButton5->trigger();
    return qobject_cast<Tfrkcspdetail *>(WindowRegistry::instance().find(S("Tfrkcspdetail")));
}

} // namespace

class NewOfficeSaves : public QObject {
    Q_OBJECT
    test::RecordingPrompts m_prompts;
    test::RecordingBoxes m_boxes;

private slots:
    // Between init and cleanup, prompts and boxes are recorded, so each test can read
    // m_prompts.messages for what the program said.
    void init() { test::beginRecording(m_prompts, m_boxes); }
    void cleanup() { test::endRecording(); }

    void samplesFromTheCatalogueAndTheManufacturer_data() {
        QTest::addColumn<bool>("groups");
        QTest::newRow("样品多级分组 = 否") << false;
        QTest::newRow("样品多级分组 = 是") << true;
    }
    void samplesFromTheCatalogueAndTheManufacturer() {
        QFETCH(bool, groups);
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        // The customer tree stays on; only the sample tree varies with the row.
        chooseTrees(dm, groups, true);
        // The catalogue commands must be registered before "M23" can run.
        registerCatalogueCommands();
        QWidget main;

        // the catalogue's 新增, with a new manufacturer typed in
        QPointer<TFrkcsp> catalogue = openCatalogue(main);
        QVERIFY(catalogue);
        QPointer<Tfrkcspdetail> e = addSample(catalogue);
        QVERIFY(e);
        // groups off: the hidden box holds the group every sample goes to; on: the catalogue's group
        if (!groups)
            QCOMPARE(e->ComboBox4->currentText(), S("样品资料库"));
        e->Edit3->setText(S("新厂"));
        e->Edit8->setText(S("第一样"));
        QTest::mouseClick(e->Bpost, Qt::LeftButton);
        QCOMPARE(m_prompts.messages.value(m_prompts.messages.size() - 1), SampleSaveMsg::Saved);
        // The count joins product to producttv on pintno. It is 1 with groups off and 0 with
        // groups on, where the sample goes to the catalogue's current group instead.
        QCOMPARE(count(c, "select count(*) from product p, producttv g where p.pintno = g.intno and "
                          "g.indexname = '样品资料库'"),
                 groups ? 0 : 1);
        // Only the one sample row exists, whatever group it went to.
        QCOMPARE(count(c, "select count(*) from product"), 1);
        e->close();
        catalogue->close();

        // 厂家资料's samples tab: 新增 for the manufacturer just made
        main.setEnabled(false);
        // The provider query is opened first so that locate can find the manufacturer that was
        // typed into the first editor.
        dm.AQprovider->open();
        QVERIFY(CommandTable::instance().run(S("M22"), &main));
        QPointer<TFrprovider> providers =
            qobject_cast<TFrprovider *>(WindowRegistry::instance().find(S("TFrprovider")));
        QVERIFY(providers);
        QVERIFY(dm.AQprovider->locate(S("name"), S("新厂")));
        // The click handler is called directly after locate, so the window takes the located row
        // as its current manufacturer.
        providers->DBGrid1CellClick();
        // Earlier messages are cleared, so the last-message check below can only see this save.
        m_prompts.messages.clear();
        providers->ToolButton16->trigger();
        QPointer<Tfrproductedit> p =
            qobject_cast<Tfrproductedit *>(WindowRegistry::instance().find(S("Tfrproductedit")));
        QVERIFY(p);
        p->Edit8->setText(S("第二样"));
        QTest::mouseClick(p->Bpost, Qt::LeftButton);
        QCOMPARE(m_prompts.messages.value(m_prompts.messages.size() - 1), SampleSaveMsg::Saved);
        QCOMPARE(count(c, "select count(*) from product"), 2);
        p->close();
        providers->close();
    }

    void customersWithAndWithoutGroups_data() {
        QTest::addColumn<bool>("groups");
        QTest::newRow("客户多级分组 = 否") << false;
        QTest::newRow("客户多级分组 = 是") << true;
    }
    void customersWithAndWithoutGroups() {
        QFETCH(bool, groups);
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        // Sample groups stay on; only the customer tree varies.
        chooseTrees(dm, true, groups);
        registerPartnersCommands();
        QWidget main;
        main.setEnabled(false);
        QVERIFY(CommandTable::instance().run(S("M24"), &main));
        QPointer<TFrcustomer> w = qobject_cast<TFrcustomer *>(WindowRegistry::instance().find(S("TFrcustomer")));
        QVERIFY(w);
        // The toolbar's 新增 opens the edit dialog, which the window hands back from editDialog().
        w->ToolButton1->trigger();
        auto *d = qobject_cast<Tfrcustomeredit *>(w->editDialog());
        QVERIFY(d);
        d->Edit3->setText(S("甲公司"));
        QTest::mouseClick(d->Button1, Qt::LeftButton);
        QCOMPARE(m_prompts.messages.value(m_prompts.messages.size() - 1), S("数据保存完毕！ "));
        // 新增 inside the editor, then a second save
        QTest::mouseClick(d->Button2, Qt::LeftButton);
        // After 新增, the group box is back on 客户资料. The second save must go through with that
        // preset group.
        QCOMPARE(d->ComboBox2->currentText(), S("客户资料"));
        d->Edit3->setText(S("乙公司"));
        QTest::mouseClick(d->Button1, Qt::LeftButton);
        QCOMPARE(m_prompts.messages.value(m_prompts.messages.size() - 1), S("数据保存完毕！ "));
        // The whole record is searched, not just the last message, so a refusal before the final
        // save message would also fail the test.
        QVERIFY(!m_prompts.messages.contains(S("所属分组不存在,请重新选择!")));
        QCOMPARE(count(c, "select count(*) from customer"), 2);
        d->close();
        w->close();
    }

    // The currency the documents preset is there, at rate 1, as the currency page shows it.
    void theCurrencyDocumentsPresetIsThere() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        // This is set up as in chooseTrees: delete on close, plus a QPointer to wait on.
        auto *w = new Tfrconfig(dm);
        w->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<Tfrconfig> alive(w);
        w->show();
        QTabBar *tabs = w->PageControl1->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(Tfrconfig::CurrencyPage).center());
        LookupPage *page = w->lookupPage(Tfrconfig::CurrencyPage);
        QVERIFY(page);
        // Boxes are found by column name: the one preset currency RMB, its hbhl rate shown with
        // two decimals.
        QCOMPARE(page->box(S("name"))->text(), S("RMB"));
        QCOMPARE(page->box(S("hbhl"))->text(), S("1.00"));
        // The grid holds the preset currency and nothing else.
        QCOMPARE(page->DBGrid1->model()->rowCount(), 1);
        // A screenshot is saved only when MX_SCREENSHOT_DIR is set and not empty.
        if (const QByteArray dir = qgetenv("MX_SCREENSHOT_DIR"); !dir.isEmpty())
            w->grab().save(QString::fromLocal8Bit(dir) + S("/newoffice_currency.png"));
        w->close();
        QTRY_VERIFY(alive.isNull());
    }

    // 改组名 and 删除组 on the catalogue's 样品资料库 are refused with the reason; with sample groups then
    // switched off or left on, a new sample is still saved.
    void thePresetSampleGroupKeepsItsName_data() {
        QTest::addColumn<bool>("groups");
        QTest::newRow("then 样品多级分组 = 否") << false;
        QTest::newRow("then 样品多级分组 = 是") << true;
    }
    void thePresetSampleGroupKeepsItsName() {
        QFETCH(bool, groups);
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        // Both trees are on, so the catalogue shows its group tree with 样品资料库 in it.
        chooseTrees(dm, true, true);
        registerCatalogueCommands();
        // Answer replaces the group-name dialog: it returns true with 旧样品 without showing
        // anything, so only the preset-group rule can stop the rename.
        struct Answer : GroupNameInput {
            bool ask(QWidget *, const QString &, const QString &, QString &value) override {
                value = QString::fromUtf8("旧样品");
                return true;
            }
        } answer;
        GroupNameInput::install(&answer);
        QWidget main;
        QPointer<TFrkcsp> catalogue = openCatalogue(main);
        QVERIFY(catalogue);
        // The tree is expanded so the preset node has a visible rect to click.
        catalogue->tv_zb->expandAll();
        QTreeWidgetItem *node = catalogue->tv_zb->findNode(S("样品资料库"));
        QVERIFY(node);
        QTest::mouseClick(catalogue->tv_zb->viewport(), Qt::LeftButton, {},
                          catalogue->tv_zb->visualItemRect(node).center());
        QCOMPARE(catalogue->tv_zb->CurrentGroupName(), S("样品资料库"));
        // The toolbar button widget is clicked, as a user would, rather than triggering the
        // action.
        QTest::mouseClick(catalogue->ToolBar1->widgetForAction(catalogue->ToolButton3), Qt::LeftButton); // 改组名
        QCOMPARE(m_prompts.messages.value(m_prompts.messages.size() - 1), S("该分组是系统预设分组,不能改名!"));
        QTest::mouseClick(catalogue->ToolBar1->widgetForAction(catalogue->ToolButton2), Qt::LeftButton); // 删除组
        QCOMPARE(m_prompts.messages.value(m_prompts.messages.size() - 1), S("该分组是系统预设分组,不能删除!"));
        // The answer is removed with nullptr, so no later prompt gets 旧样品.
        GroupNameInput::install(nullptr);
        // Neither the rename nor the delete touched the group: it is still there, once, under its
        // name.
        QCOMPARE(count(c, "select count(*) from producttv where indexname = '样品资料库'"), 1);
        catalogue->close();

        // The sample tree is now set per row, and the catalogue is reopened so it works with the
        // new setting.
        chooseTrees(dm, groups, true);
        catalogue = openCatalogue(main);
        QVERIFY(catalogue);
        // Only with groups on is the tree shown. The preset group is clicked so that 新增 takes it
        // as the catalogue's group.
        if (groups) {
            catalogue->tv_zb->expandAll();
            node = catalogue->tv_zb->findNode(S("样品资料库"));
            QVERIFY(node);
            QTest::mouseClick(catalogue->tv_zb->viewport(), Qt::LeftButton, {},
                              catalogue->tv_zb->visualItemRect(node).center());
        }
        QPointer<Tfrkcspdetail> e = addSample(catalogue);
        QVERIFY(e);
        // The editor presets 样品资料库 in both cases.
        QCOMPARE(e->ComboBox4->currentText(), S("样品资料库"));
        e->Edit3->setText(S("新厂"));
        e->Edit8->setText(S("第一样"));
        QTest::mouseClick(e->Bpost, Qt::LeftButton);
        QCOMPARE(m_prompts.messages.value(m_prompts.messages.size() - 1), SampleSaveMsg::Saved);
        // Whichever way the tree is set, the new sample lands in the preset group.
        QCOMPARE(count(c, "select count(*) from product p, producttv g where p.pintno = g.intno and "
                          "g.indexname = '样品资料库'"),
                 1);
        e->close();
        catalogue->close();
    }

    // A new sample typed through the Enter chain keeps the category code 新增 presets: the category
    // is there, its names fill in, and the sample is saved under it.
    void thePresetCategoryIsThere() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        registerCatalogueCommands();
        QWidget main;
        QPointer<TFrkcsp> catalogue = openCatalogue(main);
        QVERIFY(catalogue);
        QPointer<Tfrkcspdetail> e = addSample(catalogue);
        QVERIFY(e);
        // The editor is shown and made active because the Enter chain works through keyboard
        // focus. The focus check retries, since focus can arrive only after events are processed.
        e->show();
        QVERIFY(QTest::qWaitForWindowExposed(e));
        e->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(e));
        QCOMPARE(e->Edit14->text(), S("00"));
        e->Edit14->setFocus();
        QTRY_VERIFY(e->Edit14->hasFocus());
        // Enter on the code box looks up 00. NoCategoryNo among the messages would mean the preset
        // code was not found.
        QTest::keyClick(e->Edit14, Qt::Key_Return);
        QVERIFY2(!m_prompts.messages.contains(SampleMsg::NoCategoryNo), qPrintable(m_prompts.messages.join('|')));
        // Both sides are compared trimmed, so padding in the stored or shown name does not matter.
        const QString name = c.scalar(S("select name from ptype where id='00'")).toString().trimmed();
        QVERIFY(!name.isEmpty());
        QCOMPARE(e->ComboBox2->currentText().trimmed(), name);
        if (const QByteArray dir = qgetenv("MX_SCREENSHOT_DIR"); !dir.isEmpty())
            e->grab().save(QString::fromLocal8Bit(dir) + S("/newoffice_category.png"));
        e->Edit3->setText(S("新厂"));
        e->Edit8->setText(S("第一样"));
        QTest::mouseClick(e->Bpost, Qt::LeftButton);
        QCOMPARE(m_prompts.messages.value(m_prompts.messages.size() - 1), SampleSaveMsg::Saved);
        // The sample is stored with the preset code in splbh and its looked-up name in splb.
        QCOMPARE(c.scalar(S("select splbh from product")).toString().trimmed(), S("00"));
        QCOMPARE(c.scalar(S("select splb from product")).toString().trimmed(), name);
        e->close();
        catalogue->close();
    }

    // A packing or category box left empty is not looked up: the sample saves without it.
    void anEmptyLookupBoxIsNotRefused() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        registerCatalogueCommands();
        QWidget main;
        QPointer<TFrkcsp> catalogue = openCatalogue(main);
        QVERIFY(catalogue);
        QPointer<Tfrkcspdetail> e = addSample(catalogue);
        QVERIFY(e);
        e->show();
        QVERIFY(QTest::qWaitForWindowExposed(e));
        e->activateWindow();
        // Each lookup box is focused while empty and left with Tab. Leaving it must not give the
        // not-found messages checked below.
        for (QComboBox *box : {e->ComboBox1, e->CBspbzxh1, e->ComboBox2}) {
            box->setFocus();
            QTRY_VERIFY(box->hasFocus());
            QTest::keyClick(box, Qt::Key_Tab);
        }
        QVERIFY2(!m_prompts.messages.contains(SampleMsg::NoPackage), qPrintable(m_prompts.messages.join('|')));
        QVERIFY2(!m_prompts.messages.contains(SampleMsg::NoCategoryName), qPrintable(m_prompts.messages.join('|')));
        e->Edit3->setText(S("新厂"));
        e->Edit8->setText(S("无包装"));
        // The sample saves with no packing and no category given.
        QTest::mouseClick(e->Bpost, Qt::LeftButton);
        QCOMPARE(m_prompts.messages.value(m_prompts.messages.size() - 1), SampleSaveMsg::Saved);
        e->close();
        catalogue->close();
    }
};

QTEST_MAIN(NewOfficeSaves)
#include "test_newoffice_saves.moc"
