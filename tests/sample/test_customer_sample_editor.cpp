// The customer-sample editor as the customer window opens it: the keys of its form and a price
// that is no number.
#include "catalogue/samplerules.h"
#include "data/dm.h"
#include "partners/ui/cproductedit.h"
#include "partners/ui/customer.h"
#include "partners/ui/custsamplepage.h"
#include "shell/session.h"
#include "shell/ui/commands.h"
#include "support/modal.h"
#include "support/office.h"
#include "support/recorders.h"
#include "support/testhome.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

using namespace mx;

namespace {

QString S(const char *s) {
    return QString::fromUtf8(s);
}

// A customer with one sample of a manufacturer, the sample copied to the customer as a posted export
// document copies it (no simpler rule makes a customer sample).
void fill(Tfrdm &dm) {
    test::setOtherOptions(dm, [](OtherSettingsPage &p) {
        p.sampleTree = false;
        p.customerTree = false;
    });
    const test::Made customer = test::addCustomer(
        dm, S("甲公司"), {{S("tel"), S("0571-88")}, {S("movetel"), S("139")}, {S("persondeal"), S("王先生")}});
    const test::Made maker = test::addManufacturer(dm, S("华美玩具厂"));
    SampleForm f;
    f.gsbh = S("T1001");
    f.sphh = S("T1001");
    f.spmc = S("毛绒玩具");
    f.dj = S("2.5");
    f.dj_j = S("1.2");
    f.sl_s = S("24");
    const QString sample = test::addSample(dm, maker, f);
    dm.ADOCon.exec(
        S("insert into cproduct (intno, cuintno, spintno, gsbh, sphh, spmc, szbj, dj, dj_j, sl_s, orderid, "
          "pintno, pvid, pvintno) select '0000000001', :cu, intno, gsbh, sphh, spmc, :f, dj, dj_j, sl_s, orderid, "
          "pintno, :pv, pvintno from product where intno=:k"),
        {{S("cu"), customer.key}, {S("f"), false}, {S("pv"), maker.code}, {S("k"), sample}});
}

} // namespace

class CustomerSampleEditor : public QObject {
    Q_OBJECT
    test::RecordingPrompts m_prompts;
    test::RecordingBoxes m_boxes;

    Tfrcproductedit *open(Tfrdm &dm, QWidget &main, QPointer<TFrcustomer> &w) {
        dm.Aqcustomer->open();
        w = new TFrcustomer(dm, &main);
        w->show();
        w->TabSheet1->requery();
        w->TabSheet1->list()->first();
        w->TabSheet1->ToolButton7Click();
        return qobject_cast<Tfrcproductedit *>(WindowRegistry::instance().find(S("Tfrcproductedit")));
    }

private slots:
    void init() { test::beginRecording(m_prompts, m_boxes); }
    void cleanup() { test::endRecording(); }

    // Enter from 手机 goes on to 联系人 past the telephone pair this editor hides
    void enterFromTheMobileReachesTheContact() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        fill(dm);
        QWidget main;
        QPointer<TFrcustomer> w;
        QPointer<Tfrcproductedit> e = open(dm, main, w);
        QVERIFY(e);
        e->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(e));
        QTest::mouseClick(e->CheckBox1, Qt::LeftButton, {}, QPoint(4, e->CheckBox1->height() / 2));
        e->Edit1->setFocus();
        QTest::keyClick(e->Edit1, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), e->Edit4);
        QTest::keyClick(e->Edit4, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), e->Edit5);
        e->close();
        w->close();
    }

    // a price that is no number gets the project's message, never the exception window, and is not stored
    void aBadPriceIsSaidInChinese() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        fill(dm);
        QWidget main;
        QPointer<TFrcustomer> w;
        QPointer<Tfrcproductedit> e = open(dm, main, w);
        QVERIFY(e);
        e->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(e));
        QTest::mouseClick(e->CheckBox1, Qt::LeftButton, {}, QPoint(4, e->CheckBox1->height() / 2));
        QVERIFY(!e->Edit18->isReadOnly());
        e->Edit18->setFocus();
        QTest::keyClick(e->Edit18, Qt::Key_A, Qt::ControlModifier);
        QApplication::clipboard()->setText(S("abc"));
        QTest::keyClick(e->Edit18, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(e->Edit18->text(), S("abc"));
        m_prompts.messages.clear();
        QTest::mouseClick(e->Bpost, Qt::LeftButton);
        QVERIFY2(test::g_errors.isEmpty(), qPrintable(test::g_errors.join('\n')));
        QVERIFY(m_prompts.messages.contains(S("输入的数据类型错误")));
        QVERIFY(!m_prompts.messages.contains(S("数据保存完毕！ ")));
        QCOMPARE(dm.ADOCon.scalar(S("select dj from cproduct where intno='0000000001'")).toDouble(), 2.5);
        e->close();
        w->close();
    }

    // A selling price with more decimals than the box shows (as a quotation's pricing leaves it) stays
    // as stored when the row is saved unchanged; one typed anew is stored as typed.
    void savedUnchangedKeepsThePrice() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        fill(dm);
        test::setDataFormatOptions(dm, [](DataFormatPage &p) { p.priceDecimals = S("2"); });
        c.exec(S("update cproduct set dj=2.5678 where intno='0000000001'"));
        QWidget main;
        QPointer<TFrcustomer> w;
        QPointer<Tfrcproductedit> e = open(dm, main, w);
        QVERIFY(e);
        QCOMPARE(e->Edit18->text(), S("2.57"));
        QTest::mouseClick(e->CheckBox1, Qt::LeftButton, {}, QPoint(4, e->CheckBox1->height() / 2));
        m_prompts.messages.clear();
        QTest::mouseClick(e->Bpost, Qt::LeftButton);
        QVERIFY2(test::g_errors.isEmpty(), qPrintable(test::g_errors.join('\n')));
        QCOMPARE(m_prompts.messages.value(m_prompts.messages.size() - 1), S("数据保存完毕！ "));
        QCOMPARE(c.scalar(S("select dj from cproduct where intno='0000000001'")).toDouble(), 2.5678);
        e->Edit18->selectAll();
        QTest::keyClick(e->Edit18, Qt::Key_Backspace);
        QTest::keyClicks(e->Edit18, S("2.6"));
        QTest::mouseClick(e->Bpost, Qt::LeftButton);
        QCOMPARE(c.scalar(S("select dj from cproduct where intno='0000000001'")).toDouble(), 2.6);
        e->close();
        w->close();
    }

    // Another PC saved the price (7.1) while this editor showed 2.5: the price typed here is not
    // written over it; the operator is told, sees the stored price, and a 保存 then goes through.
    void anotherPCsPriceIsNotWrittenOver() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        fill(dm);
        QWidget main;
        QPointer<TFrcustomer> w;
        QPointer<Tfrcproductedit> e = open(dm, main, w);
        QVERIFY(e);
        QTest::mouseClick(e->CheckBox1, Qt::LeftButton, {}, QPoint(4, e->CheckBox1->height() / 2));
        home.openSecondConnection()->exec(S("update cproduct set dj=7.1 where intno='0000000001'"));
        e->Edit18->selectAll();
        QTest::keyClick(e->Edit18, Qt::Key_Backspace);
        QTest::keyClicks(e->Edit18, S("8"));
        m_prompts.messages.clear();
        QTest::mouseClick(e->Bpost, Qt::LeftButton);
        QVERIFY2(test::g_errors.isEmpty(), qPrintable(test::g_errors.join('\n')));
        QCOMPARE(m_prompts.messages, QStringList{S("该记录已被其他用户删除或修改,请刷新后重试!")});
        QCOMPARE(c.scalar(S("select dj from cproduct where intno='0000000001'")).toDouble(), 7.1);
        QCOMPARE(fieldNumber(e->Edit18->text()), 7.1);
        e->grab().save(QDir::temp().filePath(S("cproductedit_other_pc.png")));
        // the row shown anew: 修改 ticked again when the show left it off
        if (e->Edit18->isReadOnly())
            QTest::mouseClick(e->CheckBox1, Qt::LeftButton, {}, QPoint(4, e->CheckBox1->height() / 2));
        QVERIFY(!e->Edit18->isReadOnly());
        e->Edit18->selectAll();
        QTest::keyClick(e->Edit18, Qt::Key_Backspace);
        QTest::keyClicks(e->Edit18, S("8"));
        QTest::mouseClick(e->Bpost, Qt::LeftButton);
        QCOMPARE(m_prompts.messages.value(m_prompts.messages.size() - 1), S("数据保存完毕！ "));
        QCOMPARE(c.scalar(S("select dj from cproduct where intno='0000000001'")).toDouble(), 8.0);
        e->close();
        w->close();
    }
};

QTEST_MAIN(CustomerSampleEditor)
#include "test_customer_sample_editor.moc"
