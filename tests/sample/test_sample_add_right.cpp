// The sample editors as an operator who may add samples but not change them: a new sample is typed
// and saved, a stored one stays as it is, and 保存 never stays silent.
#include "admin/rightsadmin.h"
#include "catalogue/cataloguelist.h"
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
#include "support/recorders.h"
#include "support/office.h"
#include "support/testhome.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

using namespace mx;

namespace {

QString S(const char *s) {
    return QString::fromUtf8(s);
}

struct Office {
    test::Made maker; // 华美
    QString a12;      // its sample's key
};

Office fill(test::TestHome &home) {
    Tfrdm &dm = home.dm();
    test::setOtherOptions(dm, [](OtherSettingsPage &p) {
        p.prefix = S("MX-");
        p.sampleTree = false;
    });
    Office o;
    o.maker = test::addManufacturer(dm, S("华美玩具厂"));
    SampleForm f;
    f.gsbh = S("A12");
    f.sphh = S("H1");
    f.spmc = S("小车");
    f.dj_j = S("5");
    f.dj = S("5.5");
    o.a12 = test::addSample(dm, o.maker, f);
    // operator 001 may view and add samples, not change them
    const test::AsAdministrator admin;
    dm.ADOCon.exec(S("insert into oprhto (opno, tablename, z, r, w, d, a, h) values "
                     "('001', 'product', :t, :t, :f, :t, :t, :t)"),
                   {{S("t"), true}, {S("f"), false}});
    return o;
}

void saveShot(QWidget *w, const char *name) {
    const QByteArray dir = qgetenv("MX_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        w->grab().save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + QString::fromLatin1(name) + QStringLiteral(".png"));
}

int samples(Connection &c) {
    return c.scalar(S("select count(*) from product")).toInt();
}

// Every row of the tables a sample save writes.
QString rowsOf(Connection &c) {
    QString out;
    for (const char *t : {"product", "provider"}) {
        QSqlQuery q = c.exec(S("select * from ") + S(t) + S(" order by intno"));
        while (q.next())
            for (int i = 0; i < q.record().count(); ++i)
                out += q.value(i).toString() + QLatin1Char('|');
        out += QLatin1Char('\n');
    }
    return out;
}

} // namespace

class SampleAddRight : public QObject {
    Q_OBJECT
    test::RecordingPrompts m_prompts;
    test::RecordingBoxes m_boxes; // the refusals the guarded handlers show

    // A new sample typed as a person types it, then 保存.
    void typeAndSave(SampleEditor *e, const char *name) {
        QVERIFY(e->CheckBox1->isChecked());
        QVERIFY(e->Bpost->isEnabled());
        QVERIFY(e->Button5->isEnabled()); // 选择图片
        QVERIFY(!e->Edit7->isReadOnly());
        QVERIFY(!e->Edit8->isReadOnly());
        e->Edit7->setFocus();
        QTest::keyClicks(e->Edit7, S("K7"));
        e->Edit8->setFocus();
        QTest::keyClicks(e->Edit8, S(name));
        saveShot(e, name);
        m_prompts.messages.clear();
        QTest::mouseClick(e->Bpost, Qt::LeftButton);
        QCOMPARE(m_prompts.messages.value(m_prompts.messages.size() - 1), SampleSaveMsg::Saved);
    }

private slots:
    void init() {
        session().reset();
        session().OperatorNo = S("001");
        session().rmxm = S("李四");
        m_prompts = test::RecordingPrompts();
        Prompts::install(&m_prompts);
        m_boxes.prompts = &m_prompts;
        AdminDialogs::install(&m_boxes);
        registerCatalogueCommands();
    }
    void cleanup() {
        AdminDialogs::install(nullptr);
        Prompts::install(nullptr);
        session().reset();
    }

    // 新增 of the catalogue, then 新增 again inside the editor
    void catalogueNewSample() {
        test::TestHome home;
        const Office o = fill(home);
        Tfrdm &dm = home.dm();
        QWidget main;
        QVERIFY(CommandTable::instance().run(S("M23"), &main));
        QPointer<TFrkcsp> k = qobject_cast<TFrkcsp *>(WindowRegistry::instance().find(S("TFrkcsp")));
        QVERIFY(k);
        QVERIFY(k->ToolButton5->isEnabled());
        QVERIFY(!k->ToolButton6->isEnabled()); // 明细 needs the modify right
        k->ToolButton5->trigger();
        QPointer<Tfrkcspdetail> e =
            qobject_cast<Tfrkcspdetail *>(WindowRegistry::instance().find(S("Tfrkcspdetail")));
        QVERIFY(e);
        typeAndSave(e, "NEWCAT");
        QCOMPARE(samples(dm.ADOCon), 2);
        QCOMPARE(dm.ADOCon.scalar(S("select sphh from product where spmc='NEWCAT'")).toString(), S("K7"));
        // the editor's own 新增: a second new sample
        QTest::mouseClick(e->Button1, Qt::LeftButton);
        typeAndSave(e, "NEWCAT2");
        QCOMPARE(samples(dm.ADOCon), 3);
        e->close();
        k->close();
    }

    // The catalogue's 新增 starts on a new manufacturer: 保存 is offered only with the manufacturers'
    // add right, and reached all the same it writes nothing; a stored manufacturer's number typed in
    // instead lets the sample be saved under it.
    void newManufacturerNeedsTheManufacturersAddRight_data() {
        QTest::addColumn<QString>("flag");
        QTest::addColumn<bool>("offered");
        QTest::newRow("provider a off") << S("a") << false;
        QTest::newRow("provider w off") << S("w") << true;
        QTest::newRow("provider d off") << S("d") << true;
    }
    void newManufacturerNeedsTheManufacturersAddRight() {
        QFETCH(QString, flag);
        QFETCH(bool, offered);
        test::TestHome home;
        const Office o = fill(home);
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        // this operator may change samples too
        {
            const test::AsAdministrator admin;
            c.exec(S("update oprhto set w=:t where opno='001'"), {{S("t"), true}});
        }
        test::withoutRight(c, S("001"), S("provider"), flag.at(0).toLatin1());
        QWidget main;
        QVERIFY(CommandTable::instance().run(S("M23"), &main));
        QPointer<TFrkcsp> k = qobject_cast<TFrkcsp *>(WindowRegistry::instance().find(S("TFrkcsp")));
        QVERIFY(k);
        k->ToolButton5->trigger(); // 新增
        QPointer<Tfrkcspdetail> e =
            qobject_cast<Tfrkcspdetail *>(WindowRegistry::instance().find(S("Tfrkcspdetail")));
        QVERIFY(e);
        QVERIFY(e->saveState().newProvider);
        const QString before = rowsOf(c);
        QCOMPARE(e->Bpost->isEnabled(), offered);
        if (offered) {
            typeAndSave(e, "NEWMAKER");
            QCOMPARE(c.scalar(S("select count(*) from provider")).toInt(), 2);
            e->close();
            k->close();
            return;
        }
        e->Edit3->setText(S("新厂"));
        e->Edit7->setText(S("K7"));
        e->Edit8->setText(S("NEWMAKER"));
        m_prompts.messages.clear();
        QTest::mouseClick(e->Bpost, Qt::LeftButton);
        QCOMPARE(m_prompts.messages, QStringList());
        QCOMPARE(rowsOf(c), before);
        // reached all the same: refused, nothing written
        e->Bpost->setEnabled(true);
        QTest::mouseClick(e->Bpost, Qt::LeftButton);
        QCOMPARE(m_prompts.messages, QStringList{S("该用户无权使用此功能！")});
        QCOMPARE(rowsOf(c), before);
        // a stored manufacturer picked instead (a double click on its number): saved under it
        QTest::mouseDClick(e->Edit25, Qt::LeftButton);
        QPointer<TFrprovider> picker =
            qobject_cast<TFrprovider *>(WindowRegistry::instance().find(S("TFrprovider")));
        QVERIFY(picker);
        QVERIFY(dm.AQprovider->locate(S("id"), o.maker.code));
        picker->pickClick();
        QTRY_VERIFY(!picker);
        QVERIFY(!e->saveState().newProvider);
        QVERIFY(e->Bpost->isEnabled());
        m_prompts.messages.clear();
        QTest::mouseClick(e->Bpost, Qt::LeftButton);
        QCOMPARE(m_prompts.messages.value(m_prompts.messages.size() - 1), SampleSaveMsg::Saved);
        QCOMPARE(c.scalar(S("select count(*) from provider")).toInt(), 1);
        QCOMPARE(c.scalar(S("select pvintno from product where spmc='NEWMAKER'")).toString(), o.maker.key);
        e->close();
        k->close();
    }

    // 新增 of the manufacturer window's samples tab
    void manufacturerTabNewSample() {
        test::TestHome home;
        const Office o = fill(home);
        Tfrdm &dm = home.dm();
        QWidget main;
        dm.AQprovider->open();
        QVERIFY(CommandTable::instance().run(S("M22"), &main));
        QPointer<TFrprovider> w = qobject_cast<TFrprovider *>(WindowRegistry::instance().find(S("TFrprovider")));
        QVERIFY(w);
        QVERIFY(dm.AQprovider->locate(S("id"), o.maker.code));
        w->DBGrid1CellClick();
        w->ToolButton16->trigger();
        QPointer<Tfrproductedit> e =
            qobject_cast<Tfrproductedit *>(WindowRegistry::instance().find(S("Tfrproductedit")));
        QVERIFY(e);
        typeAndSave(e, "NEWTAB");
        QCOMPARE(dm.ADOCon.scalar(S("select p.id from product s, provider p where s.pvintno=p.intno and "
                                    "s.spmc='NEWTAB'"))
                     .toString()
                     .trimmed(),
                 o.maker.code);
        e->close();

        // a stored sample stays as it is: 保存 and 修改 off, and 保存 reached all the same says why
        QVERIFY(w->samples()->locate(S("intno"), o.a12));
        w->ToolButton17->setEnabled(true);
        w->ToolButton17->trigger(); // 明细
        e = qobject_cast<Tfrproductedit *>(WindowRegistry::instance().find(S("Tfrproductedit")));
        if (e) {
            QVERIFY(!e->Bpost->isEnabled());
            QVERIFY(!e->CheckBox1->isEnabled());
            QVERIFY(e->Edit8->isReadOnly());
            e->Bpost->setEnabled(true);
            m_prompts.messages.clear();
            QTest::mouseClick(e->Bpost, Qt::LeftButton);
            QCOMPARE(m_prompts.messages, QStringList{S("该用户无权使用此功能！")});
            QCOMPARE(dm.ADOCon.scalar(S("select spmc from product where intno=:k"), {{S("k"), o.a12}}).toString(),
                     S("小车"));
            e->close();
        }
        w->close();
    }
};

QTEST_MAIN(SampleAddRight)
#include "test_sample_add_right.moc"
