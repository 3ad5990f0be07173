// Two PCs on one database: PC B has a quotation, order or shipping document open in its editor
// while PC C voids it (its own connection). Whatever B does next, the editor says once that the
// document is gone and closes, and no other document is touched.
#include "data/dataset.h"
#include "data/datasetmodel.h"
#include "data/dm.h"
#include "export/exportdocs.h"
#include "export/ui/exportdetail.h"
#include "export/ui/exportlist.h"
#include "shell/dateformat.h"
#include "shell/session.h"
#include "support/docwindows.h"
#include "support/editorgone.h"
#include "support/modal.h"
#include "support/office.h"
#include "support/recorders.h"
#include "support/snapshot.h"
#include "support/testhome.h"

#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QTableView>
#include <QtTest>

using namespace mx;

// Registering ExportKind as a metatype is what lets QTest::addColumn<ExportKind> and QFETCH carry
// the kind as a data column.
Q_DECLARE_METATYPE(mx::ExportKind)

namespace {

QString S(const char *s) {
    return QString::fromUtf8(s);
}

// The three documents are seeded in this order. The middle one, kNumbers[1], is the one voided,
// and the first and third are the neighbours that must come through untouched.
const QStringList kNumbers = {S("2601E00001"), S("2601E00002"), S("2601E00003")};

// X1 before D, X2 after it; each with one line.
void seed(Tfrdm &dm, ExportKind kind, bool neighboursPosted) {
    Connection &c = dm.ADOCon;
    const test::Made customer = test::addCustomer(dm, S("甲公司"), {{"persondeal", S("张三")}, {"hbzl", S("美元")}});
    // A currency row whose name matches the customer's hbzl, so the editor finds the customer's
    // currency.
    c.exec(S("insert into hbzl (intno, name) values ('01', '美元')"));
    const ExportKindInfo &k = exportKind(kind);
    int line = 0;
    for (const QString &no : kNumbers) {
        // The middle document is never posted. With neighboursPosted true, 2601E00001 and
        // 2601E00003 are posted and 2601E00002 is not; with it false, none is.
        const bool posted = neighboursPosted && no != kNumbers[1];
        c.exec(S("insert into %1 (intno, billdate, customerid, customerintno, customername, pass) "
                 "values (:n, :d, :c, :ck, '甲公司', :p)")
                   .arg(k.headerTable),
               {{"n", no}, {"d", QDate(2026, 1, 5)}, {"c", customer.code}, {"ck", customer.key}, {"p", posted}});
        // Line keys come from ++line padded to ten digits: "0000000001" to "0000000003", one per
        // header. Each line key is therefore unique across the line table.
        c.exec(S("insert into %1 (intno, mainintno, spmc, gsbh, ss, sl_s, dj) values (:k, :n, '茶杯', 'G1', 1, 10, 5)")
                   .arg(k.lineTable),
               {{"k", QString::number(++line).rightJustified(10, QLatin1Char('0'))}, {"n", no}});
    }
}

// What PC C's 作废 writes: the header and its lines go, in one transaction.
void voidOnOtherPC(Connection &other, ExportKind kind, const QString &no) {
    const ExportKindInfo &k = exportKind(kind);
    // Both deletes run through the second connection in one transaction. B's connection sees the
    // header and its lines vanish together, never a header without lines.
    other.runTransaction([&] {
        other.exec(S("delete from %1 where intno = :p").arg(k.headerTable), {{"p", no}});
        other.exec(S("delete from %1 where mainintno = :p").arg(k.lineTable), {{"p", no}});
    });
}

} // namespace

// init starts recording prompts and message boxes before each test function, and cleanup stops it.
// Messages from one data row therefore never reach the next.
class ExportEditorGone : public QObject {
    Q_OBJECT
    test::RecordingPrompts m_prompts;
    test::RecordingBoxes m_boxes;

private slots:
    void init() {
        test::beginRecording(m_prompts, m_boxes);
        setShortDateFormat(QStringLiteral("yyyy-mm-dd"));
    }
    void cleanup() { test::endRecording(); }

    void actionAfterAnotherPCVoided_data() {
        QTest::addColumn<ExportKind>("kind");
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("neighboursPosted");
        // There are 3 kinds × 2 neighbour states × 7 actions, giving 42 rows. Each is tagged like
        // "<headerTable>, 过帐, posted neighbours".
        for (ExportKind kind : {ExportKind::Quotation, ExportKind::Order, ExportKind::Shipping})
            for (bool posted : {false, true})
                for (const char *a : {"单价", "退回", "过帐", "刷新", "作废", "添加", "删除"})
                    QTest::addRow("%s, %s, %s", qPrintable(exportKind(kind).headerTable), a,
                                  posted ? "posted neighbours" : "unposted neighbours")
                        << kind << S(a) << posted;
    }

    void actionAfterAnotherPCVoided() {
        QFETCH(ExportKind, kind);
        QFETCH(QString, action);
        QFETCH(bool, neighboursPosted);
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        seed(dm, kind, neighboursPosted);
        const QString D = kNumbers[1];
        // The second connection plays PC C. It writes to the same database as dm.ADOCon, which
        // plays PC B.
        auto other = home.openSecondConnection();

        test::prepareList(dm, kind);
        QWidget main;
        ExportListWindow *list = createExportList(dm, kind, &main);
        list->show();
        QApplication::processEvents();
        ExportEditor *e = test::openFromList<ExportEditor>(list, list->model()->dataset(), D);
        QVERIFY(e);
        QCOMPARE(e->docNo(), D);
        // The QPointer turns null once the editor is deleted. Later steps and the outcome check
        // can then tell whether it closed, without touching a dangling pointer.
        QPointer<ExportEditor> alive(e);
        QApplication::processEvents();
        const int priceColumn = e->lineModel()->columnOf(S("dj"));
        // For 单价, the price cell is clicked before the void. The editor is then already at the
        // price when the document goes, and the typing comes only after it.
        if (action == S("单价"))
            test::clickCell(e, e->DBGrid1, 0, priceColumn);

        voidOnOtherPC(*other, kind, D);
        // The tables are snapshotted after C's void but before B acts. The outcome is compared
        // with what C left, so any write by B shows up.
        const auto before = test::tableContents(c, {}, {});
        // Messages from opening the editor are dropped so only B's action counts. Any question is
        // answered yes, so each action goes as far as it can.
        m_prompts.messages.clear();
        m_prompts.answer = true;

        test::actThenLeave(alive, action,
                           {{S("单价"), [&] { test::typeIntoCell(e, S("7")); }},
                            {S("退回"), [&] { e->quitAction->trigger(); }},
                            {S("过帐"), [&] { e->postAction->trigger(); }},
                            {S("刷新"), [&] { e->refreshAction->trigger(); }},
                            {S("作废"), [&] { e->voidAction->trigger(); }},
                            {S("添加"), [&] { e->addAction->trigger(); }},
                            {S("删除"), [&] {
                                 // The current line is moved to the last one before 删除, so there
                                 // is a line for the delete to act on.
                                 e->lines()->last();
                                 e->deleteAction->trigger();
                             }}});

        const ExportKindInfo &k = exportKind(kind);
        // Only the two neighbours are passed as documents that must still exist. The snapshot, the
        // recorded prompts, the editor pointer and the list go along for the outcome check.
        test::checkGoneOutcome(c, k.headerTable, k.lineTable, {kNumbers[0], kNumbers[2]}, 1, before,
                               m_prompts, alive, list);
    }
};

QTEST_MAIN(ExportEditorGone)
#include "test_export_gone.moc"
