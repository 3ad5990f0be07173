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
#include "support/testhome.h"

#include <QPointer>
#include <QTableView>
#include <QtTest>

using namespace mx;

namespace {

QString S(const char *s) { return QString::fromUtf8(s); }

void seed(Connection &c) {
    c.exec(S("update config set picpath='hostpics'"));
    c.exec(S("insert into customer (intno, id, name) values ('000001', '1', 'ACME')"));
    c.exec(S("insert into provider (intno, id, name) values ('000001', 'F01', 'MAKER')"));
    c.exec(S("insert into product (intno, pintno, orderid, gsbh, sphh, spmc, pvintno, dj_j, dj, sl_s) values "
             "('0000000001', '000001', '000001', 'MX-1', 'A1', 'CUP', '000001', 5, 8, 24), "
             "('0000000002', '000001', '000001', 'MX-2', 'A2', 'PLATE', '000001', 6, 9, 12)"));
}

void doubleClickRow(QTableView *g, int row, int column) {
    const QRect cell = g->visualRect(g->model()->index(row, column));
    QVERIFY(cell.isValid());
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, cell.center());
    QApplication::processEvents();
}

void saveShot(QWidget *w, const char *name) {
    const QByteArray dir = qgetenv("MX_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        w->grab().save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + QString::fromLatin1(name) + QStringLiteral(".png"));
}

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
        seed(dm.ADOCon);
        session().NewDocMode = S("F");
        session().CurrentBillType = docKind(DocKind::Sales).billType;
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
        const int last = lines->recordCount() - 1;
        QVERIFY(last >= 1);
        for (int i = 0; i < 3; ++i)
            doubleClickRow(e->DBGrid1, last, 3);
        QCOMPARE(shownCatalogues(e).size(), 1);
        QCOMPARE(e->findChildren<TFrkcsp *>().size(), 1);
        QPointer<TFrkcsp> k = shownCatalogues(e).first();
        saveShot(k, "domestic_catalogue");
        QCOMPARE(session().CallerCode, int(CallerCodes::Sales));
        // the one catalogue lists the samples and picks into the line
        QTRY_VERIFY(dm.Aqkcsp->isActive() && dm.Aqkcsp->recordCount() == 2);
        QVERIFY(dm.Aqkcsp->locate(S("gsbh"), S("MX-2")));
        doubleClickRow(k->DBGrid1, dm.Aqkcsp->recNo(), 2);
        QTRY_VERIFY(!k || !k->isVisible());
        QVERIFY(lines->locate(S("gsbh"), S("MX-2")));
        QCOMPARE(session().CallerCode, 0);
        QVERIFY2(m_prompts.messages.isEmpty(), qPrintable(m_prompts.messages.join('|')));
    }
};

QTEST_MAIN(DomesticCatalogue)
#include "test_domestic_catalogue.moc"
