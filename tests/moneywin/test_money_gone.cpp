// Two PCs on one database: PC B has a receipt, payment or transfer open in its editor while PC C
// voids it (its own connection). Whatever B does next, the editor says once that the document is
// gone and closes, and no other document, balance or account is touched.
#include "accounts/moneyposting.h"
#include "accounts/ui/getdetail.h"
#include "accounts/ui/getlist.h"
#include "admin/period.h"
#include "data/dataset.h"
#include "data/datasetmodel.h"
#include "data/dm.h"
#include "domestic/billkinds.h"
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

// Registered so that DocKind can serve as a QTest data column and a QFETCH type.
Q_DECLARE_METATYPE(mx::DocKind)

namespace {

QString S(const char *s) {
    return QString::fromUtf8(s);
}

// The middle number is the document B opens and C voids; the outer two are neighbours that must
// stay untouched.
const QStringList kNumbers = {S("2601S00001"), S("2601S00002"), S("2601S00003")};

// X1 before D, X2 after it; each with its carry-over line and one line on account 101.
void seed(Tfrdm &dm, DocKind kind, bool neighboursPosted) {
    Connection &c = dm.ADOCon;
    test::addCustomer(dm, S("甲公司"), {{"id", S("C01")}, {"persondeal", S("张三")}, {"hbzl", S("人民币")}});
    const test::Made maker = test::addManufacturer(dm, S("丙厂"));
    // what the office is owed and owes comes from postings
    c.exec(S("update customer set balance = 1000 where id = 'C01'"));
    c.exec(S("update provider set balance = 500 where intno = :k"), {{"k", maker.key}});
    // Account 101 already exists in the home and is only renamed and given a balance; account 201
    // is added as the transfer party.
    c.exec(S("update bank set name = '现金', hbzl = '人民币', balance = 1000 where id = '101'"));
    c.exec(S("insert into bank (intno, id, name, hbzl, balance) values ('0000000002', '201', '中行', '人民币', 50)"));
    c.exec(S("insert into hbzl (intno, name) values ('01', '人民币')"));
    const DocKindInfo &k = docKind(kind);
    // The party is customer C01 for a receipt, the manufacturer's code for a payment and account
    // 201 for a transfer.
    const QString party =
        kind == DocKind::Receipt ? S("C01") : (kind == DocKind::Payment ? maker.code : S("201"));
    // The counter is shared by all three documents, so line keys run from 0000000001 to 0000000006
    // without clashing.
    int line = 0;
    for (const QString &no : kNumbers) {
        // With neighboursPosted, the first and third documents are marked posted on header and
        // lines. The middle one is never posted, so C is able to void it.
        const bool posted = neighboursPosted && no != kNumbers[1];
        c.exec(S("insert into %1 (intno, billdate, customerid, customername, pass, cancel, amount) "
                 "values (:n, :d, :c, '甲', :p, :f, 10)")
                   .arg(k.headerTable),
               {{"n", no}, {"d", QDate(2026, 1, 5)}, {"c", party}, {"p", posted}, {"f", false}});
        c.exec(S("insert into %1 (intno, mainintno, spmc, rest, amount, deduck, pass, cancel) "
                 "values (:k, :n, '上期结转', 1000, 0, 0, :p, :f)")
                   .arg(k.lineTable),
               {{"k", QString::number(++line).rightJustified(10, QLatin1Char('0'))}, {"n", no}, {"p", posted},
                {"f", false}});
        // This account line of 10 on 101 matches the header amount of 10 inserted above.
        c.exec(S("insert into %1 (intno, mainintno, sphh, spmc, hbzl, spec, amount, rebate, deduck, pass, cancel) "
                 "values (:k, :n, '101', '现金', '人民币', '人民币', 10, 1, 0, :p, :f)")
                   .arg(k.lineTable),
               {{"k", QString::number(++line).rightJustified(10, QLatin1Char('0'))}, {"n", no}, {"p", posted},
                {"f", false}});
    }
}

// Voids as PC C on its own connection, answering yes to every question, ignoring notices and
// giving an empty password.
void voidOnOtherPC(Connection &other, DocKind kind, const QString &no) {
    OperatorPrompts yes;
    yes.confirm = [](const QString &) { return true; };
    yes.inform = [](const QString &) {};
    yes.password = [](const QString &) { return QString(); };
    QVERIFY(voidMoneyDocument(other, kind, no, false, yes).done());
}

} // namespace

class MoneyEditorGone : public QObject {
    Q_OBJECT
    test::RecordingPrompts m_prompts;
    test::RecordingBoxes m_boxes;

private slots:
    void init() {
        test::beginRecording(m_prompts, m_boxes);
        setShortDateFormat(QStringLiteral("yyyy-mm-dd"));
    }
    void cleanup() { test::endRecording(); }

    // Three kinds, two neighbour states and seven editor actions give 42 rows.
    void actionAfterAnotherPCVoided_data() {
        QTest::addColumn<DocKind>("kind");
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("neighboursPosted");
        for (DocKind kind : {DocKind::Receipt, DocKind::Payment, DocKind::Transfer})
            for (bool posted : {false, true})
                for (const char *a : {"金额", "退回", "过帐", "刷新", "作废", "新增", "删除"})
                    QTest::addRow("%s, %s, %s", qPrintable(docKind(kind).headerTable), a,
                                  posted ? "posted neighbours" : "unposted neighbours")
                        << kind << S(a) << posted;
    }

    void actionAfterAnotherPCVoided() {
        QFETCH(DocKind, kind);
        QFETCH(QString, action);
        QFETCH(bool, neighboursPosted);
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        seed(dm, kind, neighboursPosted);
        const QString D = kNumbers[1];
        // The second connection is PC C, so the void reaches the database outside B's open
        // datasets.
        auto other = home.openSecondConnection();

        test::prepareList(dm, kind);
        QWidget main;
        MoneyListWindow *list = createMoneyList(dm, kind, &main);
        list->show();
        QApplication::processEvents();
        MoneyEditor *e = test::openFromList<MoneyEditor>(list, list->dataset(), D);
        QVERIFY(e);
        QCOMPARE(e->docNo(), D);
        // The QPointer becomes null once the editor is destroyed, which is how the outcome check
        // tells whether it closed.
        QPointer<MoneyEditor> alive(e);
        QApplication::processEvents();
        // B is in the amount cell of the account line when C voids D
        if (action == S("金额"))
            test::clickCell(e, e->DBGrid1, 1, e->lineModel()->columnOf(S("amount")));

        voidOnOtherPC(*other, kind, D);
        // Taken after the void, so only what B's action writes afterwards shows as a difference.
        const auto before = test::tableContents(c, {}, {});
        // Messages from the void are dropped, and every question B is asked is answered yes, so
        // the action goes as far as the editor lets it.
        m_prompts.messages.clear();
        m_prompts.answer = true;

        test::actThenLeave(alive, action,
                           {{S("金额"), [&] { test::typeIntoCell(e, S("5")); }},
                            {S("退回"), [&] { e->ToolButton7->trigger(); }},
                            {S("过帐"), [&] { e->ToolButton4->trigger(); }},
                            {S("刷新"), [&] { e->ToolButton3->trigger(); }},
                            {S("作废"), [&] { e->ToolButton6->trigger(); }},
                            {S("新增"), [&] { e->ToolButton1->trigger(); }},
                            {S("删除"), [&] {
                                 // The last line is made current so that 删除 targets a line of the
                                 // voided document.
                                 e->lines()->last();
                                 e->ToolButton2->trigger();
                             }}});

        const DocKindInfo &k = docKind(kind);
        // Passes the neighbours' numbers, the snapshot, the recorded prompts, the editor pointer
        // and the list to the shared check. That check judges the message, the closing and the
        // untouched tables.
        test::checkGoneOutcome(c, k.headerTable, k.lineTable, {kNumbers[0], kNumbers[2]}, 2, before,
                               m_prompts, alive, list);
    }
};

QTEST_MAIN(MoneyEditorGone)
#include "test_money_gone.moc"
