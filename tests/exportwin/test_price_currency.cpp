// The 见客报价 page's currency box, typed as a person types it: a name in other letter case is the
// currency of the list at once, an unknown one is said once and never joins the list.
#include "data/dm.h"
#include "export/ui/bjdetail.h"
#include "export/ui/bjlist.h"
#include "export/ui/exportlist.h"
#include "export/ui/exportrows.h"
#include "export/ui/pricepage.h"
#include "export/ui/register.h"
#include "shell/session.h"
#include "support/docwindows.h"
#include "support/modal.h"
#include "support/office.h"
#include "support/recorders.h"
#include "support/testhome.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QtTest>

using namespace mx;

namespace {

QString S(const char *s) { return QString::fromUtf8(s); }

// The message the page raises for a currency name it cannot find; counting it in the recorded
// prompts tells how many times the page said so.
const QString kNoCurrency = S("查无此货币名,请重新录入！");

// Returns the box's entries in their order, so the list before typing can be compared with the
// list after it.
QStringList items(QComboBox *box) {
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

} // namespace

class PriceCurrency : public QObject {
    Q_OBJECT
    test::RecordingPrompts m_prompts;
    test::RecordingBoxes m_boxes;

private slots:
    // Each data row starts recording afresh, so messages from one row are never counted in the
    // next.
    void init() { test::beginRecording(m_prompts, m_boxes); }
    void cleanup() { test::endRecording(); }

    // Each row gives the typed text, the key that ends it, the text the box must show, the rate
    // expected and how often the message must be said. For example, "Usd" with Enter shows "USD"
    // and the rate "6.50" from the hbzl row with hbhl 6.5. "XYZ" has no hbzl row, so the message
    // is said once and the rate is left as it was.
    void typedCurrency_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("rate"); // empty: the rate stays as it was
        QTest::addColumn<int>("said");
        QTest::newRow("eur, Enter") << S("eur") << int(Qt::Key_Return) << S("EUR") << S("7.75") << 0;
        QTest::newRow("eur, Tab") << S("eur") << int(Qt::Key_Tab) << S("EUR") << S("7.75") << 0;
        QTest::newRow("Usd, Enter") << S("Usd") << int(Qt::Key_Return) << S("USD") << S("6.50") << 0;
        QTest::newRow("EUR, Enter") << S("EUR") << int(Qt::Key_Return) << S("EUR") << S("7.75") << 0;
        QTest::newRow("XYZ, Enter") << S("XYZ") << int(Qt::Key_Return) << S("XYZ") << QString() << 1;
        QTest::newRow("XYZ, Tab") << S("XYZ") << int(Qt::Key_Tab) << S("XYZ") << QString() << 1;
    }
    void typedCurrency() {
        QFETCH(QString, typed);
        QFETCH(int, key);
        QFETCH(QString, shown);
        QFETCH(QString, rate);
        QFETCH(int, said);
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        // Two currencies with their rates; the page shows a rate with two decimals, so 6.5 is
        // expected as "6.50".
        c.exec(S("insert into hbzl (intno, name, hbhl) values ('0000000011', 'USD', 6.5)"));
        c.exec(S("insert into hbzl (intno, name, hbhl) values ('0000000012', 'EUR', 7.75)"));
        const test::Made maker = test::addManufacturer(dm, S("丙厂"));
        SampleForm f;
        f.gsbh = S("G1");
        f.sphh = S("H1");
        f.spmc = S("茶杯");
        f.sl_s = S("10");
        f.dj_j = S("3");
        f.sptj = S("0.1");
        // A sample under a new maker, so the quotation gets a line from company code G1.
        test::addSample(dm, maker, f);

        QWidget main;
        test::prepareList(dm, ExportKind::Quotation);
        ExportListWindow *l = createExportList(dm, ExportKind::Quotation, &main);
        l->show();
        // Triggering ToolButton5 leaves a visible ExportEditor under the list, which the next line
        // finds.
        l->ToolButton5->trigger();
        ExportEditor *e = test::visibleChildOf<ExportEditor>(l);
        QVERIFY(e);
        e->setCurrentLineFields(sampleLineFields(c, ExportKind::Quotation, S("G1")));
        e->currencyEdit->setText(S("USD"));
        e->rateEdit->setText(S("7.60"));
        e->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(e));
        e->PageControl1->setCurrentWidget(e->pricePage);
        QuotePricePage *p = e->pricePage;
        const QStringList listed = items(p->cbhbzl);
        QVERIFY(listed.contains(S("EUR")));
        // Drops any message raised while the editor opened, so only those caused by the typed name
        // are counted.
        m_prompts.messages.clear();

        p->cbhbzl->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(p->cbhbzl->hasFocus());
        // Selecting all and pressing Backspace empties the box, so the typed text replaces the
        // current name instead of being added to it.
        p->cbhbzl->lineEdit()->selectAll();
        QTest::keyClick(p->cbhbzl->lineEdit(), Qt::Key_Backspace);
        // Read after the box is emptied, so rows with an unknown name compare against whatever
        // rate the page shows at that moment.
        const QString rateBefore = p->ehbhl->text();
        QTest::keyClicks(p->cbhbzl->lineEdit(), typed);
        QTest::keyClick(p->cbhbzl->lineEdit(), Qt::Key(key));
        // Enter looks the name up at once, before the box is left
        QCOMPARE(m_prompts.messages.count(kNoCurrency), said);
        QCOMPARE(p->ehbhl->text(), rate.isEmpty() ? rateBefore : rate);
        QCoreApplication::processEvents();
        // leaving the box after Enter says nothing more
        p->ehbhl->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();

        QCOMPARE(m_prompts.messages.count(kNoCurrency), said);
        QCOMPARE(p->cbhbzl->currentText(), shown);
        QCOMPARE(p->ehbhl->text(), rate.isEmpty() ? rateBefore : rate);
        // An unknown name such as "XYZ" may stay in the edit text, but the list of entries must
        // not change.
        QCOMPARE(items(p->cbhbzl), listed);
        // The editor is quit before its list is closed, and deferred closes are run after each
        // step.
        e->quitAction->trigger();
        test::closeLater();
        l->close();
        test::closeLater();
    }
};

QTEST_MAIN(PriceCurrency)
#include "test_price_currency.moc"
