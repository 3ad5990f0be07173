// Two PCs on one database save the same sample: PC B's sample editor is open when PC C saves the
// sample or its manufacturer, or posts goods that move its stock. B's 保存 is refused when C
// changed what B's editor saves, and never writes back the stock it does not edit.
#include "admin/options.h"
#include "catalogue/cataloguelist.h"
#include "catalogue/ui/kcspdetail.h"
#include "catalogue/ui/register.h"
#include "data/dm.h"
#include "shell/dateformat.h"
#include "shell/session.h"
#include "shell/ui/commands.h"
#include "support/modal.h"
#include "support/office.h"
#include "support/testhome.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

using namespace mx;

namespace {

QString S(const char *s) {
    return QString::fromUtf8(s);
}

const QString kChanged = S("该记录已被其他用户删除或修改,请刷新后重试!");

// 点率 as the data-format page of 系统选项 saves it.
void setMarkup(Tfrdm &dm, const char *markup) {
    test::setDataFormatOptions(dm, [&](DataFormatPage &p) { p.markup = S(markup); });
}

// One manufacturer with one sample in stock; returns the sample's key.
QString fill(test::TestHome &home) {
    Tfrdm &dm = home.dm();
    test::setOtherOptions(dm, [](OtherSettingsPage &p) {
        p.prefix = S("MX-");
        p.sampleTree = false;
        p.autoCode = false;
    });
    setMarkup(dm, "10");
    dm.ADOCon.exec(S("insert into ptype (intno, id, name, name1) values ('01', '01', '玩具', 'TOYS')"));
    const test::Made maker =
        test::addManufacturer(dm, S("华美玩具厂"), {{S("tel"), S("0754-1")}, {S("addr"), S("汕头")}});
    SampleForm f;
    f.gsbh = S("A12");
    f.barcode = S("1234567890128");
    f.sphh = S("H1");
    f.splbh = S("01");
    f.splb = S("玩具");
    f.spmc = S("小车");
    f.dj_j = S("5");
    f.dj = S("5.5");
    f.l = S("60");
    f.w = S("40");
    f.h = S("50");
    f.sptj = S("0.12");
    f.sl_s = S("24");
    const QString key = test::addSample(dm, maker, f);
    // the stock earlier postings gave it: 3 cartons of 24
    dm.ADOCon.exec(S("update product set ss=3, sl=72 where intno=:k"), {{S("k"), key}});
    return key;
}

} // namespace

class SampleSaves : public QObject {
    Q_OBJECT
    test::RecordingPrompts m_prompts;

private slots:
    void init() {
        session().reset();
        session().OperatorNo = kAdministratorNo;
        session().rmxm = S("张三");
        m_prompts = test::RecordingPrompts();
        Prompts::install(&m_prompts);
    }
    void cleanup() {
        Prompts::install(nullptr);
        session().reset();
    }

    void secondSaveOfTheSameSample_data() {
        QTest::addColumn<QString>("otherPC");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<bool>("phoneTyped"); // B typed the manufacturer's phone too
        QTest::addRow("the sample's name") << S("update product set spmc = 'C的名字'") << true << false;
        QTest::addRow("its manufacturer's phone, typed by B too")
            << S("update provider set tel = '020-9'") << true << true;
        // B typed nothing in the manufacturer's block: his save neither undoes C's phone nor is refused
        QTest::addRow("its manufacturer's phone") << S("update provider set tel = '020-9'") << false << false;
        QTest::addRow("its stock (a posting)")
            << S("update product set ss = ss + 1, sl = sl + 24") << false << false;
        QTest::addRow("nothing") << QString() << false << false;
    }

    void secondSaveOfTheSameSample() {
        QFETCH(QString, otherPC);
        QFETCH(bool, refused);
        QFETCH(bool, phoneTyped);
        test::TestHome home;
        const QString a12 = fill(home);
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        auto other = home.openSecondConnection();

        // B: the catalogue's sample opened, 修改 ticked, 品名 typed
        QWidget catalogue;
        openCatalogueList(*dm.Aqkcsp);
        QVERIFY(dm.Aqkcsp->locate(S("intno"), a12));
        catalogue.setEnabled(false);
        registerCatalogueCommands();
        QVERIFY(CommandTable::instance().run(S("Tfrkcspdetail"), &catalogue, OpenRequest{.rowKey = a12}));
        QPointer<Tfrkcspdetail> e = qobject_cast<Tfrkcspdetail *>(WindowRegistry::instance().find(S("Tfrkcspdetail")));
        QVERIFY(e);
        e->CheckBox1->click();
        QVERIFY(!e->Edit8->isReadOnly());
        e->Edit8->setFocus(Qt::MouseFocusReason);
        e->Edit8->selectAll();
        QTest::keyClicks(e->Edit8, S("Car2"));
        if (phoneTyped) {
            e->Edit1->setFocus(Qt::MouseFocusReason);
            e->Edit1->selectAll();
            QTest::keyClicks(e->Edit1, S("0754-2"));
        }

        if (!otherPC.isEmpty())
            other->exec(otherPC);
        m_prompts.messages.clear();
        QTest::mouseClick(e->Bpost, Qt::LeftButton);
        QApplication::processEvents();

        const QString spmc = c.scalar(S("select spmc from product")).toString();
        if (refused) {
            QVERIFY2(m_prompts.messages.contains(kChanged), qPrintable(m_prompts.messages.join(S(" | "))));
            QVERIFY(spmc != S("Car2"));
            QCOMPARE(c.scalar(S("select tel from provider")).toString(),
                     otherPC.contains(S("provider")) ? S("020-9") : S("0754-1"));
        } else {
            QVERIFY2(m_prompts.messages.join(S("|")).contains(S("数据保存完毕")),
                     qPrintable(m_prompts.messages.join(S(" | "))));
            QCOMPARE(spmc, S("Car2"));
            // the stock moved by C stays
            QCOMPARE(c.scalar(S("select sl from product")).toDouble(),
                     otherPC.contains(S("sl")) ? 96.0 : 72.0);
            // and so does the phone C stored
            QCOMPARE(c.scalar(S("select tel from provider")).toString(),
                     otherPC.contains(S("provider")) ? S("020-9") : S("0754-1"));
            // a second 保存 of the same editor saves
            e->Edit8->setFocus(Qt::MouseFocusReason);
            e->Edit8->selectAll();
            QTest::keyClicks(e->Edit8, S("Car3"));
            m_prompts.messages.clear();
            QTest::mouseClick(e->Bpost, Qt::LeftButton);
            QVERIFY2(m_prompts.messages.join(S("|")).contains(S("数据保存完毕")),
                     qPrintable(m_prompts.messages.join(S(" | "))));
            QCOMPARE(c.scalar(S("select spmc from product")).toString(), S("Car3"));
        }
        e->close();
        QApplication::processEvents();
    }
};

QTEST_MAIN(SampleSaves)
#include "test_sample_saves.moc"
