// A program folder as a new install leaves it (the shipped layouts and nothing else) prints the
// customer list, the manufacturer list and the pictures of a customer's marked samples through
// the windows' own buttons.
#include "catalogue/batchactions.h"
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
#include "support/office.h"
#include "support/testhome.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

using namespace mx;

namespace {

// Decodes the literal's bytes as UTF-8, which the Chinese names, captions and company data below
// need in order to keep their characters.
QString S(const char *s) {
    return QString::fromUtf8(s);
}

// What the preview shows: the report laid out, every page's texts.
QString textOf(report::Report &r) {
    // A report the preview has already prepared is read as it stands. Any other report is laid out
    // first, because pageItems only has content after prepare.
    if (!r.isPrepared())
        r.prepare();
    QStringList out;
    for (int p = 0; p < r.pageCount(); ++p)
        for (const report::PageItem &it : r.pageItems(p))
            out << it.text;
    // The '|' separator keeps the item boundaries readable in failure messages, while contains()
    // still finds each whole text.
    return out.join(QLatin1Char('|'));
}

// Returns the manufacturer's code.
QString fill(Tfrdm &dm) {
    // Adds one customer, one manufacturer and one sample of that manufacturer, copies the sample
    // into the customer's samples, and sets its print mark. The sample's item number, article
    // number and name are the texts the picture print must show later.
    Connection &c = dm.ADOCon;
    c.exec(S("update company set name = '宁波海联进出口有限公司'"));
    test::setOtherOptions(dm, [](OtherSettingsPage &p) { p.sampleTree = p.customerTree = true; });
    const test::Made customer =
        test::addCustomer(dm, S("ACME TRADING LLC"),
                          {{"id", S("C01")}, {"tel", S("+1 212 555 0100")}, {"addr", S("120 HARBOR ROAD")}});
    const test::Made maker = test::addManufacturer(dm, S("义乌明华工艺品厂"),
                                                   {{"tel", S("0579-8555")}, {"addr", S("浙江义乌工业园")}});
    SampleForm f;
    f.gsbh = S("T1001");
    f.sphh = S("HL-1001");
    f.spmc = S("陶瓷马克杯");
    f.dj = S("1.25");
    // the sample put into the customer's samples, and marked for printing
    QSqlQuery row =
        c.exec(S("select * from product where intno = :k"), {{S("k"), test::addSample(dm, maker, f)}});
    // Copies every column of the new product row into a map keyed by field name, the form
    // importIntoCustomerSamples takes. If the select finds no row, the map stays empty.
    QVariantMap sample;
    if (row.next())
        for (int i = 0; i < row.record().count(); ++i)
            sample.insert(row.record().fieldName(i), row.value(i));
    importIntoCustomerSamples(c, customer.key, {sample});
    // The update has no where clause, so every customer-sample row is marked, including the one
    // imported just above.
    c.exec(S("update cproduct set szbj = :t"), {{S("t"), true}});
    // Only the manufacturer's code goes back to the caller; manufacturerList looks for it in the
    // printed list.
    return maker.code;
}

} // namespace

// Qt Test runs init before each case and cleanup after it. Each case therefore starts with a
// freshly reset session logged in as the administrator, and its prompts go to a recorder instead
// of being shown.
class FreshPrints : public QObject {
    Q_OBJECT
    test::RecordingPrompts m_prompts;

private slots:
    void init() {
        session().reset();
        session().OperatorNo = kAdministratorNo;
        // Resetting the recorder before installing it drops any messages left over from the
        // previous case.
        m_prompts = test::RecordingPrompts();
        Prompts::install(&m_prompts);
    }
    void cleanup() {
        // The recorder is uninstalled before the session is reset, so nothing after the case ends
        // can reach it.
        Prompts::install(nullptr);
        session().reset();
    }

    void customerListAndSamplePictures() {
        test::TestHome home;
        // The case fails at once when no layout was installed, because both prints below read the
        // shipped layouts.
        QVERIFY(!installFactoryLayouts(QStringLiteral(MX_SHIPPED_REPORT0)).isEmpty());
        Tfrdm &dm = home.dm();
        fill(dm);
        // Re-read after fill, which changed the company name through plain SQL; the list print is
        // expected to carry that name.
        dm.ATcompany->refresh();
        QWidget main;
        dm.Aqcustomer->open();
        // The QPointer becomes null if the window is deleted while the test still holds it.
        QPointer<TFrcustomer> w = new TFrcustomer(dm, &main);
        w->resize(1100, 720);
        w->show();
        QTest::qWait(20);
        // Makes the customer with intno 000001 the current row, which the list print and the
        // samples page work from.
        QVERIFY(dm.Aqcustomer->locate(S("intno"), S("000001")));

        // 打印: the preview of the shipped customer list
        m_prompts.messages.clear();
        QString text;
        // The print button opens a modal preview. The callback reads that preview's report and
        // closes the dialog, so trigger() returns instead of blocking the test.
        test::onModal([&](QWidget *m) {
            if (auto *p = qobject_cast<report::ReportPreview *>(m))
                text = textOf(p->report());
            m->close();
        });
        w->ToolButton16->trigger();
        // QTRY_VERIFY keeps polling until the modal callback has filled the text, or fails when it
        // times out.
        QTRY_VERIFY(!text.isEmpty());
        QVERIFY2(text.contains(S("ACME TRADING LLC")) && text.contains(S("120 HARBOR ROAD")) &&
                     text.contains(S("宁波海联进出口有限公司")),
                 qPrintable(text));
        // A list print that raises any prompt counts as a failure, even when the text itself came
        // out right.
        QVERIFY2(m_prompts.messages.isEmpty(), qPrintable(m_prompts.messages.join('|')));

        // 显示被选样品图片 of the samples page
        CustomerSamplePage *page = w->TabSheet1;
        text.clear();
        // Replacing the page's preview hook captures the report directly, so no modal window
        // opens.
        page->preview = [&](report::Report &r, QWidget *) { text = textOf(r); };
        QAction *pictures = nullptr;
        // The action is found by its caption. If several actions share the caption, the last one
        // found is the one used.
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
        const QString maker = fill(dm);
        dm.ATcompany->refresh();
        QWidget main;
        main.setEnabled(false);
        dm.AQprovider->open();
        // Registering the catalogue commands makes M22 runnable. The test expects running it to
        // open the manufacturer window, which it then looks up in WindowRegistry by class name.
        registerCatalogueCommands();
        QVERIFY(CommandTable::instance().run(S("M22"), &main));
        QPointer<TFrprovider> w =
            qobject_cast<TFrprovider *>(WindowRegistry::instance().find(S("TFrprovider")));
        QVERIFY(w);
        QString text;
        w->preview = [&](report::Report &r, QWidget *) { text = textOf(r); };
        // The hook lambda captures nothing, so the list it appends to is static and must be
        // cleared by hand on each run.
        static QStringList errors;
        errors.clear();
        setErrorHook([](const std::exception &e, const QString &cls) {
            errors << cls + S(": ") + QString::fromUtf8(e.what());
        });
        // 查找 fills the list, 打印 prints it as it stands
        QVERIFY(w->ToolButton5->isEnabled());
        // The order matters: the print takes the list as it currently stands, so the list has to
        // be filled before it is printed.
        w->ToolButton6->trigger();
        w->ToolButton5->trigger();
        // The hook is removed before the checks run, so a failing check cannot leave it in place
        // for later code.
        setErrorHook(nullptr);
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join('|')));
        QVERIFY2(text.contains(S("义乌明华工艺品厂")) && text.contains(maker) &&
                     text.contains(S("浙江义乌工业园")),
                 qPrintable(text + m_prompts.messages.join('|')));
        w->close();
    }
};

QTEST_MAIN(FreshPrints)
#include "test_freshprints.moc"
