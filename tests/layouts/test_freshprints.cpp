// A program folder as a new install leaves it (the shipped layouts and nothing else) prints the
// customer list, the manufacturer list and the pictures of a customer's marked samples through
// the windows' own buttons.
#include "catalogue/ui/provider.h"
#include "catalogue/ui/register.h"
#include "data/dm.h"
#include "data/errors.h"
#include "partners/ui/customer.h"
#include "partners/ui/custsamplepage.h"
#include "report/reportfiles.h"
#include "report/ui/preview.h"
#include "shell/session.h"
#include "shell/ui/commands.h"
#include "shell/ui/prompts.h"
#include "support/modal.h"
#include "support/testhome.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QtTest>

using namespace mx;

namespace {

QString S(const char *s) {
    return QString::fromUtf8(s);
}

// What the preview shows: the report laid out, every page's texts.
QString textOf(report::Report &r) {
    if (!r.isPrepared())
        r.prepare();
    QStringList out;
    for (int p = 0; p < r.pageCount(); ++p)
        for (const report::PageItem &it : r.pageItems(p))
            out << it.text;
    return out.join(QLatin1Char('|'));
}

void fill(Connection &c) {
    c.exec(S("update company set name = '宁波海联进出口有限公司'"));
    c.exec(S("update config set picpath = 'hostpics', prolevel = :t, custlevel = :t"), {{S("t"), true}});
    c.exec(S("insert into customer (intno, id, name, tel, addr, orderid, pintno, oprht) values "
             "('000001', 'C01', 'ACME TRADING LLC', '+1 212 555 0100', '120 HARBOR ROAD', '000001', "
             "'000001', '7')"));
    c.exec(S("insert into provider (intno, id, name, tel, addr) values "
             "('000001', 'P01', '义乌明华工艺品厂', '0579-8555', '浙江义乌工业园')"));
    c.exec(S("insert into cproduct (intno, cuintno, spintno, gsbh, sphh, spmc, szbj, dj, orderid, pintno) "
             "values "
             "('0000000001', '000001', '0000000001', 'T1001', 'HL-1001', '陶瓷马克杯', :t, 1.25, '000001', "
             "'000001')"),
           {{S("t"), true}});
}

} // namespace

class FreshPrints : public QObject {
    Q_OBJECT
    test::RecordingPrompts m_prompts;

private slots:
    void init() {
        session().reset();
        session().OperatorNo = kAdministratorNo;
        m_prompts = test::RecordingPrompts();
        Prompts::install(&m_prompts);
    }
    void cleanup() {
        Prompts::install(nullptr);
        session().reset();
    }

    void customerListAndSamplePictures() {
        test::TestHome home;
        QVERIFY(!installFactoryLayouts(QStringLiteral(MX_SHIPPED_REPORT0)).isEmpty());
        Tfrdm &dm = home.dm();
        fill(dm.ADOCon);
        dm.ATcompany->refresh();
        QWidget main;
        dm.Aqcustomer->open();
        QPointer<TFrcustomer> w = new TFrcustomer(dm, &main);
        w->resize(1100, 720);
        w->show();
        QTest::qWait(20);
        QVERIFY(dm.Aqcustomer->locate(S("intno"), S("000001")));

        // 打印: the preview of the shipped customer list
        m_prompts.messages.clear();
        QString text;
        test::onModal([&](QWidget *m) {
            if (auto *p = qobject_cast<report::ReportPreview *>(m))
                text = textOf(p->report());
            m->close();
        });
        w->ToolButton16->trigger();
        QTRY_VERIFY(!text.isEmpty());
        QVERIFY2(text.contains(S("ACME TRADING LLC")) && text.contains(S("120 HARBOR ROAD")) &&
                     text.contains(S("宁波海联进出口有限公司")),
                 qPrintable(text));
        QVERIFY2(m_prompts.messages.isEmpty(), qPrintable(m_prompts.messages.join('|')));

        // 显示被选样品图片 of the samples page
        CustomerSamplePage *page = w->TabSheet1;
        text.clear();
        page->preview = [&](report::Report &r, QWidget *) { text = textOf(r); };
        QAction *pictures = nullptr;
        for (QAction *a : page->findChildren<QAction *>())
            if (a->text() == S("显示被选样品图片"))
                pictures = a;
        QVERIFY(pictures);
        QVERIFY(pictures->isEnabled());
        pictures->trigger();
        QVERIFY2(text.contains(S("T1001")) && text.contains(S("HL-1001")) && text.contains(S("陶瓷马克杯")),
                 qPrintable(text + m_prompts.messages.join('|')));
        w->close();
    }

    void manufacturerList() {
        test::TestHome home;
        QVERIFY(!installFactoryLayouts(QStringLiteral(MX_SHIPPED_REPORT0)).isEmpty());
        Tfrdm &dm = home.dm();
        fill(dm.ADOCon);
        dm.ATcompany->refresh();
        QWidget main;
        main.setEnabled(false);
        dm.AQprovider->open();
        registerCatalogueCommands();
        QVERIFY(CommandTable::instance().run(S("M22"), &main));
        QPointer<TFrprovider> w =
            qobject_cast<TFrprovider *>(WindowRegistry::instance().find(S("TFrprovider")));
        QVERIFY(w);
        QString text;
        w->preview = [&](report::Report &r, QWidget *) { text = textOf(r); };
        static QStringList errors;
        errors.clear();
        setErrorHook([](const std::exception &e, const QString &cls) {
            errors << cls + S(": ") + QString::fromUtf8(e.what());
        });
        // 查找 fills the list, 打印 prints it as it stands
        QVERIFY(w->ToolButton5->isEnabled());
        w->ToolButton6->trigger();
        w->ToolButton5->trigger();
        setErrorHook(nullptr);
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join('|')));
        QVERIFY2(text.contains(S("义乌明华工艺品厂")) && text.contains(S("P01")) &&
                     text.contains(S("浙江义乌工业园")),
                 qPrintable(text + m_prompts.messages.join('|')));
        w->close();
    }
};

QTEST_MAIN(FreshPrints)
#include "test_freshprints.moc"
