// The domestic editors' grid double click opens the catalogue as the line's picker: one catalogue
// per editor, however often the grid is double clicked, and it still picks.
#include "catalogue/ui/kcsp.h"
#include "data/dm.h"
#include "domestic/billkinds.h"
#include "domestic/ui/outdetail.h"
#include "domestic/ui/outlist.h"
#include "shell/protocols.h"
#include "shell/session.h"
#include "support/modal.h"
#include "support/office.h"
#include "support/testhome.h"

#include <QPointer>
#include <QTableView>
#include <QtTest>
#include <tuple>

using namespace mx;

namespace {

// Wraps a UTF-8 literal as a QString, so the seeding and the field lookups can take plain string
// literals.
QString S(const char *s) { return QString::fromUtf8(s); }

// Seeds one customer under id "1" and exactly two samples of one maker, which is why the opened
// catalogue must list two rows.
void seed(Tfrdm &dm) {
    // the code a new sales document presets
    test::addCustomer(dm, S("ACME"), {{"id", S("1")}});
    const test::Made maker = test::addManufacturer(dm, S("MAKER"));
    // Each tuple gives code, item number, name, cost, price and carton count, in that order, into
    // the SampleForm fields below.
    for (const auto &[code, item, name, cost, price, carton] :
         {std::tuple{"MX-1", "A1", "CUP", "5", "8", "24"},
          std::tuple{"MX-2", "A2", "PLATE", "6", "9", "12"}}) {
        SampleForm f;
        f.gsbh = S(code);
        f.sphh = S(item);
        f.spmc = S(name);
        f.dj_j = S(cost);
        f.dj = S(price);
        f.sl_s = S(carton);
        test::addSample(dm, maker, f);
    }
}

// The single click makes the cell current before the double click reaches the viewport;
// processEvents lets the grid's handlers run before the caller checks anything. A failed QVERIFY
// returns from this helper only.
void doubleClickRow(QTableView *g, int row, int column) {
    const QRect cell = g->visualRect(g->model()->index(row, column));
    QVERIFY(cell.isValid());
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, cell.center());
    QApplication::processEvents();
}

// Saves a PNG named after `name` only when MX_SCREENSHOT_DIR is set; otherwise it does nothing.
void saveShot(QWidget *w, const char *name) {
    const QByteArray dir = qgetenv("MX_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        w->grab().save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + QString::fromLatin1(name) + QStringLiteral(".png"));
}

// Counts only visible catalogue children, so a hidden one left over from an earlier double click
// is not taken for an open picker.
QList<TFrkcsp *> shownCatalogues(QWidget *editor) {
    QList<TFrkcsp *> out;
    for (TFrkcsp *k : editor->findChildren<TFrkcsp *>())
        if (k->isVisible())
            out << k;
    return out;
}

} // namespace

class DomesticCatalogue : public QObject {
    Q_OBJECT
    test::RecordingPrompts m_prompts;

private slots:
    // Prompts go to the recorder, so no dialog blocks the run and every message can be checked at
    // the end.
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

    void oneCataloguePerEditor() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        seed(dm);
        // The header dataset is reopened on the sales header table so the list window starts on
        // sales documents.
        dm.AQoutlist->close();
        dm.AQoutlist->setSql(S("SELECT * from ") + docKind(DocKind::Sales).headerTable);
        dm.AQoutlist->open();
        QWidget main;
        DomesticListWindow *list = new Tfroutlist(dm, &main);
        list->show();
        list->ToolButton5->trigger(); // 新开单
        QApplication::processEvents();
        DomesticEditor *e = list->findChild<DomesticEditor *>();
        QVERIFY(e);
        Dataset *lines = e->lines();
        // A new document holds the carry-over line and a blank line, so the last row index is at
        // least 1.
        const int last = lines->recordCount() - 1;
        QVERIFY(last >= 1);
        // Three double clicks on the same cell must still leave one catalogue, as the two counts
        // below check.
        for (int i = 0; i < 3; ++i)
            doubleClickRow(e->DBGrid1, last, 3);
        QCOMPARE(shownCatalogues(e).size(), 1);
        // findChildren also counts hidden instances, so this proves no second catalogue was made
        // and hidden.
        QCOMPARE(e->findChildren<TFrkcsp *>().size(), 1);
        // QPointer because the pick may close or delete the catalogue; the later wait accepts
        // either.
        QPointer<TFrkcsp> k = shownCatalogues(e).first();
        saveShot(k, "domestic_catalogue");
        QCOMPARE(k->callerCode(), int(CallerCodes::Sales));
        // the one catalogue lists the samples and picks into the line
        QTRY_VERIFY(k->list()->isActive() && k->list()->recordCount() == 2);
        QVERIFY(k->list()->locate(S("gsbh"), S("MX-2")));
        // Double clicking the row just located picks that sample into the editor's current line.
        doubleClickRow(k->DBGrid1, k->list()->recNo(), 2);
        QTRY_VERIFY(!k || !k->isVisible());
        QVERIFY(lines->locate(S("gsbh"), S("MX-2")));
        QVERIFY2(m_prompts.messages.isEmpty(), qPrintable(m_prompts.messages.join('|')));
    }
};

QTEST_MAIN(DomesticCatalogue)
#include "test_domestic_catalogue.moc"
