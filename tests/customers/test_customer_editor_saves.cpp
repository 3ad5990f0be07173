// The customer editor saving a stored customer as it is: its group when groups are switched off, a
// customer of an older office that has no 登录日期, and the new office's preset group, which the
// group tree keeps under its name so that every save can still find it. The customer window naming a
// host picture folder that is gone.
#include "admin/options.h"
#include "data/dm.h"
#include "kit/grouptree.h"
#include "kit/ui/grouptreeview.h"
#include "partners/customer.h"
#include "partners/ui/customer.h"
#include "partners/ui/customeredit.h"
#include "shell/session.h"
#include "support/modal.h"
#include "support/office.h"
#include "support/recorders.h"
#include "support/testhome.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QToolBar>
#include <QTreeWidget>
#include <QtTest>

using namespace mx;

namespace {

QString S(const char *s) { return QString::fromUtf8(s); }

// The customer row as stored, every column.
QVariantMap customerRow(Connection &c, const QString &key) {
    QSqlQuery q = c.exec(S("select * from customer where intno=:k"), {{S("k"), key}});
    QVariantMap out;
    if (q.next())
        for (int i = 0; i < q.record().count(); ++i)
            out.insert(q.record().fieldName(i).toLower(), q.value(i));
    return out;
}

QString groupOf(Connection &c, const QString &key) {
    return c.scalar(S("select g.indexname from customer c, customertv g where c.pintno=g.intno and c.intno=:k"),
                    {{S("k"), key}})
        .toString()
        .trimmed();
}

void clickGroup(TFrcustomer *w, const QString &name) {
    w->tv_zb->expandAll();
    QTreeWidgetItem *node = w->tv_zb->findNode(name);
    QVERIFY(node);
    const QRect r = w->tv_zb->visualItemRect(node);
    QTest::mouseClick(w->tv_zb->viewport(), Qt::LeftButton, {}, r.center());
    QCOMPARE(w->tv_zb->CurrentGroupName(), name);
}

// 修改 on the customer standing in the list.
Tfrcustomeredit *openStored(TFrcustomer *w, Tfrdm &dm, const QString &key) {
    if (!dm.Aqcustomer->locate(S("intno"), key))
        return nullptr;
    w->ToolButton2->trigger();
    return qobject_cast<Tfrcustomeredit *>(w->editDialog());
}

// The last message shown, taken off the record ("" when none was).
QString taken(QStringList &messages) { return messages.isEmpty() ? QString() : messages.takeLast(); }

struct NameAnswer : GroupNameInput {
    QString answer;
    bool ask(QWidget *, const QString &, const QString &, QString &value) override {
        value = answer;
        return true;
    }
};

} // namespace

class CustomerEditorSaves : public QObject {
    Q_OBJECT
    test::RecordingPrompts m_prompts;
    test::RecordingBoxes m_boxes;

private slots:
    void init() { test::beginRecording(m_prompts, m_boxes); }
    void cleanup() { test::endRecording(); }

    // A customer filed under 华东 is saved unchanged after customer groups were switched off (or with
    // them on): it stays in 华东, and no column changes, its rate of four decimals neither.
    void savedUnchangedKeepsItsGroup_data() {
        QTest::addColumn<bool>("groupsOn");
        QTest::newRow("客户多级分组 否") << false;
        QTest::newRow("客户多级分组 是") << true;
    }
    void savedUnchangedKeepsItsGroup() {
        QFETCH(bool, groupsOn);
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        test::addGroup(dm, customerGroupTree(), *dm.Aqcustomertv, S("华东"));
        // a rate of more decimals than its box shows
        const test::Made m =
            test::addCustomer(dm, S("乙公司"), {{S("hbzl"), S("USD")}, {S("sprate"), 6.8512}}, S("华东"));
        test::setOtherOptions(dm, [groupsOn](OtherSettingsPage &p) { p.customerTree = groupsOn; });
        const QVariantMap before = customerRow(c, m.key);
        QCOMPARE(groupOf(c, m.key), S("华东"));

        QWidget main;
        auto *w = new TFrcustomer(dm, &main);
        w->show();
        Tfrcustomeredit *d = openStored(w, dm, m.key);
        QVERIFY(d);
        QCOMPARE(d->ComboBox2->isVisible(), groupsOn);
        QTest::mouseClick(d->Button1, Qt::LeftButton);
        QCOMPARE(taken(m_prompts.messages), S("数据保存完毕！ "));
        QCOMPARE(groupOf(c, m.key), S("华东"));
        QCOMPARE(customerRow(c, m.key), before);
        // a rate typed anew is stored as typed, and so is the shown one typed back after it
        if (!d->CheckBox1->isChecked())
            QTest::mouseClick(d->CheckBox1, Qt::LeftButton);
        for (const char *typed : {"7.1", "6.85"}) {
            d->Edit14->selectAll();
            QTest::keyClick(d->Edit14, Qt::Key_Backspace);
            QTest::keyClicks(d->Edit14, S(typed));
            QTest::mouseClick(d->Button1, Qt::LeftButton);
            QCOMPARE(taken(m_prompts.messages), S("数据保存完毕！ "));
            QCOMPARE(customerRow(c, m.key).value(S("sprate")).toDouble(), S(typed).toDouble());
        }
        d->close();
        w->close();
        QVERIFY2(test::g_errors.isEmpty(), qPrintable(test::g_errors.join('|')));
    }

    // With groups off, 保存 in the editor leaves the list whole: the three customers of two groups stay
    // listed after the save, and after 查找 too.
    void saveWithGroupsOffKeepsTheWholeList() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        for (const char *g : {"华东", "华南"})
            test::addGroup(dm, customerGroupTree(), *dm.Aqcustomertv, S(g));
        const test::Made a = test::addCustomer(dm, S("甲公司"), {}, S("华东"));
        test::addCustomer(dm, S("乙公司"), {}, S("华南"));
        test::addCustomer(dm, S("丙公司"), {}, S("华南"));
        test::setOtherOptions(dm, [](OtherSettingsPage &p) { p.customerTree = false; });

        QWidget main;
        auto *w = new TFrcustomer(dm, &main);
        w->show();
        QCOMPARE(dm.Aqcustomer->recordCount(), 3);
        Tfrcustomeredit *d = openStored(w, dm, a.key);
        QVERIFY(d);
        QTest::mouseClick(d->Button1, Qt::LeftButton);
        QCOMPARE(taken(m_prompts.messages), S("数据保存完毕！ "));
        QCOMPARE(dm.Aqcustomer->recordCount(), 3);
        QCOMPARE(dm.Aqcustomer->value(S("intno")).toString(), a.key);
        d->close();
        QTest::mouseClick(w->ToolBar1->widgetForAction(w->ToolButton6), Qt::LeftButton); // 查找
        QCOMPARE(dm.Aqcustomer->recordCount(), 3);
        w->close();
        QVERIFY2(test::g_errors.isEmpty(), qPrintable(test::g_errors.join('|')));
    }

    // An older office's customer stored without 登录日期 can be changed: the name goes in, the date
    // stays none. One that has a date still needs one in the box.
    void customerWithoutDateIsChanged() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        const test::Made old = test::addCustomer(dm, S("老客户"), {{S("custdate"), QVariant()}});
        const test::Made dated = test::addCustomer(dm, S("新客户"));
        QVERIFY(customerRow(c, old.key).value(S("custdate")).isNull());

        QWidget main;
        auto *w = new TFrcustomer(dm, &main);
        w->show();
        Tfrcustomeredit *d = openStored(w, dm, old.key);
        QVERIFY(d);
        QVERIFY(d->MaskEdit1->text().trimmed().isEmpty());
        if (!d->CheckBox1->isChecked())
            QTest::mouseClick(d->CheckBox1, Qt::LeftButton);
        QVERIFY(!d->Edit3->isReadOnly());
        d->Edit3->selectAll();
        QTest::keyClick(d->Edit3, Qt::Key_Backspace);
        QTest::keyClicks(d->Edit3, S("Old Friend"));
        QTest::mouseClick(d->Button1, Qt::LeftButton);
        QVERIFY2(test::g_errors.isEmpty(), qPrintable(test::g_errors.join('|')));
        QCOMPARE(taken(m_prompts.messages), S("数据保存完毕！ "));
        const QVariantMap after = customerRow(c, old.key);
        QCOMPARE(after.value(S("name")).toString(), S("Old Friend"));
        QVERIFY(after.value(S("custdate")).isNull());
        d->close();

        // a customer with a date whose box is emptied is refused as before
        const QVariantMap datedBefore = customerRow(c, dated.key);
        d = openStored(w, dm, dated.key);
        QVERIFY(d);
        if (!d->CheckBox1->isChecked())
            QTest::mouseClick(d->CheckBox1, Qt::LeftButton);
        d->MaskEdit1->clear();
        QTest::mouseClick(d->Button1, Qt::LeftButton);
        QCOMPARE(test::g_errors, QStringList{S("'' 不是有效的日期")});
        QCOMPARE(customerRow(c, dated.key), datedBefore);
        d->close();
        w->close();
    }

    // 改组名 and 删除组 on the new office's 客户资料 are refused with a reason, its customers and name
    // stay; afterwards a new customer is saved into it with groups switched on or off.
    void presetGroupKeepsItsName_data() {
        QTest::addColumn<bool>("groupsOn");
        QTest::newRow("then 客户多级分组 否") << false;
        QTest::newRow("then 客户多级分组 是") << true;
    }
    void presetGroupKeepsItsName() {
        QFETCH(bool, groupsOn);
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        const QString presetKey =
            c.scalar(S("select intno from customertv where indexname=:n"), {{S("n"), S("客户资料")}}).toString();
        QVERIFY(!presetKey.isEmpty());
        NameAnswer answer;
        answer.answer = S("老客户组");
        GroupNameInput::install(&answer);

        QWidget main;
        auto *w = new TFrcustomer(dm, &main);
        w->show();
        clickGroup(w, S("客户资料"));
        QTest::mouseClick(w->ToolBar1->widgetForAction(w->ToolButton11), Qt::LeftButton);
        QCOMPARE(taken(m_prompts.messages), S("该分组是系统预设分组,不能改名!"));
        clickGroup(w, S("客户资料"));
        QTest::mouseClick(w->ToolBar1->widgetForAction(w->ToolButton10), Qt::LeftButton);
        QCOMPARE(taken(m_prompts.messages), S("该分组是系统预设分组,不能删除!"));
        QVERIFY(m_prompts.questions.isEmpty());
        QCOMPARE(c.scalar(S("select indexname from customertv where intno=:k"), {{S("k"), presetKey}})
                     .toString()
                     .trimmed(),
                 S("客户资料"));
        // another group is still renamed and deleted
        test::addGroup(dm, customerGroupTree(), *dm.Aqcustomertv, S("华南"));
        w->tv_zb->LoadGroupTree();
        clickGroup(w, S("华南"));
        QTest::mouseClick(w->ToolBar1->widgetForAction(w->ToolButton11), Qt::LeftButton);
        QCOMPARE(c.scalar(S("select count(*) from customertv where indexname=:n"), {{S("n"), S("老客户组")}}).toInt(), 1);
        clickGroup(w, S("老客户组"));
        QTest::mouseClick(w->ToolBar1->widgetForAction(w->ToolButton10), Qt::LeftButton);
        QCOMPARE(c.scalar(S("select count(*) from customertv where indexname=:n"), {{S("n"), S("老客户组")}}).toInt(), 0);
        w->close();
        GroupNameInput::install(nullptr);

        // a new customer from the editor's 新增, groups as the office now has them
        test::setOtherOptions(dm, [groupsOn](OtherSettingsPage &p) { p.customerTree = groupsOn; });
        w = new TFrcustomer(dm, &main);
        w->show();
        w->ToolButton1->trigger();
        auto *d = qobject_cast<Tfrcustomeredit *>(w->editDialog());
        QVERIFY(d);
        QTest::mouseClick(d->Button2, Qt::LeftButton); // 新增 inside the editor
        QTest::keyClicks(d->Edit3, S("New One"));
        QTest::mouseClick(d->Button1, Qt::LeftButton);
        QCOMPARE(taken(m_prompts.messages), S("数据保存完毕！ "));
        QCOMPARE(c.scalar(S("select g.indexname from customer c, customertv g where c.pintno=g.intno and c.name=:n"),
                          {{S("n"), S("New One")}})
                     .toString()
                     .trimmed(),
                 S("客户资料"));
        d->close();
        w->close();
        QVERIFY2(test::g_errors.isEmpty(), qPrintable(test::g_errors.join('|')));
    }

    // A host picture folder that is set but gone is named when the customer window opens, not asked
    // for as one never set.
    void aGoneHostFolderIsNamed() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        const QString gone = QDir(home.folder()).filePath(S("server/pictures"));
        QVERIFY(QDir().mkpath(gone));
        test::setOtherOptions(dm, [gone](OtherSettingsPage &p) { p.picturePath = gone; });
        QVERIFY(QDir(QDir(home.folder()).filePath(S("server"))).removeRecursively());
        const QString stored = c.scalar(S("select picpath from config")).toString().trimmed();
        QWidget main;
        auto *w = new TFrcustomer(dm, &main);
        w->show();
        QCOMPARE(m_prompts.messages,
                 QStringList{S("主机图片位置\"%1\"不存在,请检查该文件夹或到系统设置选项重新设置！")
                                 .arg(QDir::toNativeSeparators(stored))});
        w->close();
    }
};

QTEST_MAIN(CustomerEditorSaves)
#include "test_customer_editor_saves.moc"
