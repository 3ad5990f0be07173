// 保存 of the sample editors writes, on the sample's behalf, the customers' kept copies of it and its
// manufacturer's block (a new manufacturer too): an operator whose rights offer the save is never
// refused for those writes, and 保存 is offered only while the save it would run is his.
#include "catalogue/batchactions.h"
#include "catalogue/samplesave.h"
#include "catalogue/ui/kcsp.h"
#include "catalogue/ui/kcspdetail.h"
#include "catalogue/ui/productedit.h"
#include "catalogue/ui/provider.h"
#include "catalogue/ui/register.h"
#include "data/dm.h"
#include "shell/session.h"
#include "shell/ui/commands.h"
#include "support/modal.h"
#include "support/office.h"
#include "support/recorders.h"
#include "support/testhome.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QtTest>

using namespace mx;

namespace {

QString S(const char *s) { return QString::fromUtf8(s); }

const QString kClerk = QStringLiteral("001");

struct Office {
    test::Made maker, customer;
    QString sample;
};

// A manufacturer, his sample and a customer's kept copy of it, as the editors and the customer
// window's 导入 make them; the catalogue without group trees.
Office fill(Tfrdm &dm) {
    Connection &c = dm.ADOCon;
    test::setOtherOptions(dm, [](OtherSettingsPage &p) { p.sampleTree = false; });
    Office o;
    o.maker = test::addManufacturer(dm, S("华美玩具厂"), {{S("tel"), S("0754-1")}});
    SampleForm f;
    f.gsbh = S("A12");
    f.sphh = S("H1");
    f.spmc = S("小车");
    f.dj_j = S("5");
    f.dj = S("5.5");
    o.sample = test::addSample(dm, o.maker, f);
    o.customer = test::addCustomer(dm, S("甲公司"));
    QVariantMap row;
    QSqlQuery q = c.exec(S("select * from product where intno = :k"), {{"k", o.sample}});
    q.next();
    for (int i = 0; i < q.record().count(); ++i)
        row.insert(q.record().fieldName(i).toLower(), q.value(i));
    row.insert(S("id"), o.maker.code);
    q.finish();
    importIntoCustomerSamples(c, o.customer.key, {row});
    return o;
}

void typeText(QLineEdit *box, const QString &text) {
    box->setFocus(Qt::MouseFocusReason);
    box->selectAll();
    for (const QChar ch : text) {
        QKeyEvent down(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QKeyEvent up(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(box, &down);
        QApplication::sendEvent(box, &up);
    }
    QApplication::processEvents();
}

void clickRow(QTableView *grid, int row) {
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(row, 2)).center());
    QApplication::processEvents();
}

} // namespace

class SampleSaveScope : public QObject {
    Q_OBJECT
    test::RecordingPrompts m_prompts;
    test::RecordingBoxes m_boxes;

    // 保存 clicked: what it said last.
    QString save(SampleEditor *e) {
        m_prompts.messages.clear();
        if (!e->Bpost->isEnabled())
            return S("(保存 not offered)");
        QTest::mouseClick(e->Bpost, Qt::LeftButton);
        return m_prompts.messages.value(m_prompts.messages.size() - 1);
    }

    // The catalogue (样品资料) or the manufacturer window (厂家资料) from the menu, its sample row
    // clicked, 明细: the sample's editor.
    SampleEditor *openStored(Tfrdm &dm, QWidget &main, bool fromManufacturer, QWidget *&list) {
        if (fromManufacturer) {
            dm.AQprovider->open();
            if (!CommandTable::instance().run(S("M22"), &main))
                return nullptr;
            auto *w = qobject_cast<TFrprovider *>(WindowRegistry::instance().find(S("TFrprovider")));
            list = w;
            QTest::mouseClick(w->DBGrid1->viewport(), Qt::LeftButton, {},
                              w->DBGrid1->visualRect(w->DBGrid1->model()->index(0, 1)).center());
            clickRow(w->DBGrid2, 0);
            w->ToolButton17->trigger();
            return qobject_cast<Tfrproductedit *>(WindowRegistry::instance().find(S("Tfrproductedit")));
        }
        if (!CommandTable::instance().run(S("M23"), &main))
            return nullptr;
        auto *k = qobject_cast<TFrkcsp *>(WindowRegistry::instance().find(S("TFrkcsp")));
        list = k;
        clickRow(k->DBGrid1, 0);
        k->ToolButton6->trigger();
        return qobject_cast<Tfrkcspdetail *>(WindowRegistry::instance().find(S("Tfrkcspdetail")));
    }

private slots:
    void init() {
        test::beginRecording(m_prompts, m_boxes);
        session().rmxm = S("李四");
        registerCatalogueCommands();
    }
    void cleanup() { test::endRecording(); }

    // A stored sample: 明细, 修改, 品名 changed, 保存, then 保存 again; the customer's copy takes the
    // new name, the manufacturer's block its telephone, whether or not the operator may change
    // customers or open 厂家资料.
    void storedSampleSave_data() {
        QTest::addColumn<bool>("fromManufacturer");
        QTest::addColumn<QString>("key"); // the right off: "customer" (its w) or "M22"
        QTest::newRow("catalogue, customer w off") << false << S("customer");
        QTest::newRow("catalogue, 厂家资料 off") << false << S("M22");
        QTest::newRow("manufacturer window, customer w off") << true << S("customer");
    }
    void storedSampleSave() {
        QFETCH(bool, fromManufacturer);
        QFETCH(QString, key);
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        const Office o = fill(dm);
        if (key == S("M22"))
            test::withoutMenuItem(c, kClerk, key);
        else
            test::withoutRight(c, kClerk, key, 'w');
        session().OperatorNo = kClerk;
        QWidget main;
        QWidget *list = nullptr;
        QPointer<SampleEditor> e = openStored(dm, main, fromManufacturer, list);
        QVERIFY(e);
        QVERIFY(e->Bpost->isEnabled());
        // 修改 ticked by a click on its box
        QTest::mouseClick(e->CheckBox1, Qt::LeftButton, {}, QPoint(6, e->CheckBox1->height() / 2));
        QVERIFY(e->CheckBox1->isChecked());
        typeText(e->Edit8, S("小汽车"));
        typeText(e->Edit1, S("0754-9"));
        QCOMPARE(save(e), SampleSaveMsg::Saved);
        QCOMPARE(c.scalar(S("select spmc from product where intno = :k"), {{"k", o.sample}}).toString(), S("小汽车"));
        QCOMPARE(c.scalar(S("select spmc from cproduct where spintno = :k"), {{"k", o.sample}}).toString(), S("小汽车"));
        QCOMPARE(c.scalar(S("select tel from provider where intno = :k"), {{"k", o.maker.key}}).toString(), S("0754-9"));
        typeText(e->Edit8, S("小卡车"));
        QCOMPARE(save(e), SampleSaveMsg::Saved);
        QCOMPARE(c.scalar(S("select spmc from cproduct where spintno = :k"), {{"k", o.sample}}).toString(), S("小卡车"));
        QCOMPARE(test::g_errors, QStringList());
        e->close();
        list->close();
    }

    // 新增 of the catalogue: a new sample of a new manufacturer, saved, then saved again, by an
    // operator who may not open 厂家资料 or change customers. An operator who may add samples but not
    // change them is offered no second 保存, which would change the stored sample.
    void newSampleSavedTwice_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<char>("flag");
        QTest::addColumn<bool>("againOffered");
        QTest::newRow("厂家资料 off") << S("M22") << 'r' << true;
        QTest::newRow("customer w off") << S("customer") << 'w' << true;
        QTest::newRow("product w off") << S("product") << 'w' << false;
    }
    void newSampleSavedTwice() {
        QFETCH(QString, key);
        QFETCH(char, flag);
        QFETCH(bool, againOffered);
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        fill(dm);
        if (key == S("M22"))
            test::withoutMenuItem(c, kClerk, key);
        else
            test::withoutRight(c, kClerk, key, flag);
        session().OperatorNo = kClerk;
        QWidget main;
        QVERIFY(CommandTable::instance().run(S("M23"), &main));
        QPointer<TFrkcsp> k = qobject_cast<TFrkcsp *>(WindowRegistry::instance().find(S("TFrkcsp")));
        QVERIFY(k);
        k->ToolButton5->trigger();
        QPointer<Tfrkcspdetail> e =
            qobject_cast<Tfrkcspdetail *>(WindowRegistry::instance().find(S("Tfrkcspdetail")));
        QVERIFY(e);
        QVERIFY(e->saveState().newProvider);
        typeText(e->Edit3, S("新厂"));
        typeText(e->Edit7, S("K7"));
        typeText(e->Edit8, S("新车"));
        QCOMPARE(save(e), SampleSaveMsg::Saved);
        QCOMPARE(c.scalar(S("select count(*) from provider")).toInt(), 2);
        QCOMPARE(c.scalar(S("select p.name from product s, provider p where s.pvintno = p.intno and s.spmc = '新车'"))
                     .toString(),
                 S("新厂"));
        QCOMPARE(e->Bpost->isEnabled(), againOffered);
        if (const QByteArray dir = qgetenv("MX_SCREENSHOT_DIR"); !againOffered && !dir.isEmpty())
            e->grab().save(QString::fromLocal8Bit(dir) + S("/sample_saved_without_modify_right.png"));
        typeText(e->Edit8, S("新车二"));
        const QString said = save(e);
        if (againOffered) {
            QCOMPARE(said, SampleSaveMsg::Saved);
            QCOMPARE(c.scalar(S("select count(*) from product where spmc = '新车二'")).toInt(), 1);
        } else {
            QCOMPARE(said, S("(保存 not offered)"));
            QCOMPARE(c.scalar(S("select count(*) from product where spmc = '新车'")).toInt(), 1);
        }
        QCOMPARE(test::g_errors, QStringList());
        e->close();
        k->close();
    }
};

QTEST_MAIN(SampleSaveScope)
#include "test_sample_save_scope.moc"
