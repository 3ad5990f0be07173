// Receipts, payments and transfers filled and left with 退回, then posted through 过帐 by an
// operator who may post but not modify: the posting works the figures out, and the books close.
#include "accounts/ui/getdetail.h"
#include "accounts/ui/getlist.h"
#include "data/dataset.h"
#include "data/datasetmodel.h"
#include "data/dm.h"
#include "domestic/billkinds.h"
#include "domestic/reversal.h"
#include "partners/ui/bank.h"
#include "shell/session.h"
#include "shell/ui/prompts.h"
#include "support/books.h"
#include "support/docwindows.h"
#include "support/office.h"
#include "support/snapshot.h"
#include "support/testhome.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QLineEdit>
#include <QPointer>
#include <QtTest>
#include <stdexcept>

using namespace mx;

namespace {

QString S(const char *s) {
    return QString::fromUtf8(s);
}

// This operator number gets a rights row in seed and becomes the session operator for the second
// half of each test.
const QString kPoster = QStringLiteral("007");

// The code the manufacturer editor proposes for an office's first manufacturer.
const QString kMaker = QStringLiteral("000001");

// Sets up one customer, one manufacturer, and cash account 101 and bank 201 with balance equal to
// rest. It also adds a rights row for kPoster on billdetail with every flag set except w.
void seed(Tfrdm &dm) {
    Connection &c = dm.ADOCon;
    test::addCustomer(dm, S("甲公司"), {{"id", S("C01")}, {"persondeal", S("张三")}, {"hbzl", S("人民币")}});
    // The payment data rows query provider id 000001, so a different first code aborts the test by
    // throwing.
    if (test::addManufacturer(dm, S("丙厂")).code != kMaker)
        throw std::logic_error("the first manufacturer's code");
    // what the office is owed and owes comes from postings
    c.exec(S("update customer set balance = 1000, rest = 1000 where id = 'C01'"));
    c.exec(S("update provider set balance = 300, rest = 300 where id = :p"), {{"p", kMaker}});
    c.exec(S("update bank set name = '现金', hbzl = '人民币', balance = 1000, rest = 1000 where id = '101'"));
    c.exec(S("insert into bank (intno, id, name, hbzl, balance, rest) values "
             "('0000000003', '201', '中行', '人民币', 5000, 5000)"));
    c.exec(S("insert into hbzl (intno, name) values ('1', '人民币')"));
    c.exec(S("insert into oprhto (opno, tablename, r, a, w, d, h, z) values "
             "(:o, 'billdetail', :t, :t, :f, :t, :t, :t)"),
           {{"o", kPoster}, {"t", true}, {"f", false}});
}

double number(Connection &c, const QString &sql, const QVariantMap &p = {}) {
    return c.scalar(sql, p).toDouble();
}

} // namespace

class MoneyPostingRights : public QObject {
    Q_OBJECT
    test::RecordingPrompts m_prompts;

private slots:
    void init() { test::beginWindowTest(m_prompts); }
    void cleanup() { test::endWindowTest(); }

    // Expected figures after posting 80 on account 101. A receipt takes C01 from 1000 to 920 and
    // cash from 1000 to 1080. A payment takes the supplier from 300 to 220 and cash to 920. A
    // transfer takes bank 201 from 5000 to 5080 and cash to 920.
    void leftThenPostedWithoutTheModifyRight_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("party");
        QTest::addColumn<QString>("partySql");
        QTest::addColumn<double>("partyAfter");
        QTest::addColumn<double>("cashAfter");
        QTest::newRow("receipt") << int(DocKind::Receipt) << S("C01")
                                 << S("select balance from customer where id = 'C01'") << 920.0 << 1080.0;
        QTest::newRow("payment") << int(DocKind::Payment) << kMaker
                                 << S("select balance from provider where id = '000001'") << 220.0 << 920.0;
        QTest::newRow("transfer") << int(DocKind::Transfer) << S("201")
                                  << S("select balance from bank where id = '201'") << 5080.0 << 920.0;
    }
    // Runs in two halves on one home: the administrator creates and leaves the document, then
    // kPoster reopens and posts it. The books are checked after each half.
    void leftThenPostedWithoutTheModifyRight() {
        QFETCH(int, kind);
        QFETCH(QString, party);
        QFETCH(QString, partySql);
        QFETCH(double, partyAfter);
        QFETCH(double, cashAfter);
        const DocKind k = DocKind(kind);
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        seed(dm);
        // The books are made before any document exists, so their faults cover everything the
        // editor and the posting write.
        test::Books books(c);
        QWidget main;

        // the administrator fills a line of 80 on account 101 and leaves with 退回
        test::prepareList(dm, k);
        MoneyListWindow *list = createMoneyList(dm, k, &main);
        list->show();
        // The list's ToolButton5 opens a new document in an editor that is a child of the list.
        list->ToolButton5->trigger();
        MoneyEditor *e = list->findChild<MoneyEditor *>();
        QVERIFY(e);
        const QString no = e->docNo();
        e->Edit2->setText(party);
        // Edit2Exit runs as leaving the party box would, so the header takes the party from the
        // typed code.
        e->Edit2Exit();
        e->lines()->last();
        // Double-clicking the last line opens the account picker, TFrbank, as a child of the
        // editor.
        e->gridDblClick();
        auto *bank = e->findChild<TFrbank *>();
        QVERIFY(bank);
        QVERIFY(bank->dataset()->locate(S("id"), S("101")));
        bank->pickClick();
        // Picking 101 writes it into the current line. The event loop runs so that the queued
        // updates land before the amount is set.
        QCoreApplication::processEvents();
        const int row = e->lines()->recNo();
        QVERIFY(
            e->lineModel()->setData(e->lineModel()->index(row, e->lineModel()->columnOf(S("amount"))), 80.0));
        if (k == DocKind::Transfer)
            QVERIFY(e->lineModel()->setData(e->lineModel()->index(row, e->lineModel()->columnOf(S("rebate"))),
                                            1.0));
        QPointer<MoneyEditor> alive(e);
        // 退回 leaves the editor; closeLater lets the deferred deletion happen, after which alive
        // must be null.
        e->ToolButton7->trigger();
        test::closeLater();
        QVERIFY(!alive);
        list->close();
        test::closeLater();
        QVERIFY2(books.faults().isEmpty(), qPrintable(books.report()));

        // the operator who may post but not modify opens it from the list and posts it
        session().OperatorNo = kPoster;
        test::prepareList(dm, k);
        list = createMoneyList(dm, k, &main);
        list->show();
        QVERIFY(list->dataset()->locate(S("intno"), no));
        list->detail->trigger();
        e = list->findChild<MoneyEditor *>();
        QVERIFY(e);
        // For kPoster the editor must open in mode F.
        QCOMPARE(e->EditMode, S("F"));
        alive = e;
        e->ToolButton4->trigger();
        test::closeLater();
        // A successful posting closes the editor; if it stays open, the recorded messages are
        // printed to show why.
        QVERIFY2(!alive, qPrintable(m_prompts.messages.join(QLatin1Char('|'))));
        QVERIFY(c.scalar(S("select pass from %1 where intno = :n").arg(docKind(k).headerTable), {{"n", no}})
                    .toBool());
        QCOMPARE(number(c, partySql), partyAfter);
        QCOMPARE(number(c, S("select balance from bank where id = '101'")), cashAfter);
        // The header amount is 80, worked out by the posting from the single line even though this
        // operator may not modify.
        QCOMPARE(
            number(c, S("select amount from %1 where intno = :n").arg(docKind(k).headerTable), {{"n", no}}),
            80.0);
        QVERIFY2(books.faults().isEmpty(), qPrintable(books.report()));
        list->close();
    }

    // 过帐 by the operator who may post but not modify, refused because the party's code names no
    // row any more: the recalculation the posting ran goes with the refusal, nothing is written.
    void refusedPostingWritesNothing_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("party");
        QTest::addColumn<QString>("rename");
        QTest::addColumn<QString>("said");
        QTest::newRow("receipt") << int(DocKind::Receipt) << S("C01")
                                 << S("update customer set id = 'C09' where id = 'C01'") << S("查无此客户号！");
        QTest::newRow("payment") << int(DocKind::Payment) << kMaker
                                 << S("update provider set id = 'P09' where id = '000001'")
                                 << S("查无此供应商号,不能过帐！");
        QTest::newRow("transfer") << int(DocKind::Transfer) << S("201")
                                  << S("update bank set id = '209' where id = '201'") << S("查无此银行号,不能过帐！");
    }
    // Repeats the first half of the previous test, then zeroes the header totals and renames the
    // party, so that the posting both recalculates and is refused.
    void refusedPostingWritesNothing() {
        QFETCH(int, kind);
        QFETCH(QString, party);
        QFETCH(QString, rename);
        QFETCH(QString, said);
        const DocKind k = DocKind(kind);
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        seed(dm);
        QWidget main;

        // the administrator fills a line of 80 on account 101 and leaves with 退回
        test::prepareList(dm, k);
        MoneyListWindow *list = createMoneyList(dm, k, &main);
        list->show();
        list->ToolButton5->trigger();
        MoneyEditor *e = list->findChild<MoneyEditor *>();
        QVERIFY(e);
        const QString no = e->docNo();
        e->Edit2->setText(party);
        e->Edit2Exit();
        e->lines()->last();
        e->gridDblClick();
        auto *bank = e->findChild<TFrbank *>();
        QVERIFY(bank);
        QVERIFY(bank->dataset()->locate(S("id"), S("101")));
        bank->pickClick();
        QCoreApplication::processEvents();
        const int row = e->lines()->recNo();
        QVERIFY(
            e->lineModel()->setData(e->lineModel()->index(row, e->lineModel()->columnOf(S("amount"))), 80.0));
        if (k == DocKind::Transfer)
            QVERIFY(e->lineModel()->setData(e->lineModel()->index(row, e->lineModel()->columnOf(S("rebate"))),
                                            1.0));
        QPointer<MoneyEditor> alive(e);
        e->ToolButton7->trigger();
        test::closeLater();
        QVERIFY(!alive);
        list->close();
        test::closeLater();
        // what the header stored before is not what a recalculation gives; the party is re-keyed
        c.exec(S("update %1 set amount = 0, rest = 0 where intno = :n").arg(docKind(k).headerTable), {{"n", no}});
        // The party's row keeps its data under a new code, so the document's stored code matches
        // nothing.
        c.exec(rename);

        session().OperatorNo = kPoster;
        test::prepareList(dm, k);
        list = createMoneyList(dm, k, &main);
        list->show();
        QVERIFY(list->dataset()->locate(S("intno"), no));
        list->detail->trigger();
        e = list->findChild<MoneyEditor *>();
        QVERIFY(e);
        QCOMPARE(e->EditMode, S("F"));
        // The snapshot is taken after the editor opened, so whatever opening writes stays outside
        // the comparison.
        const auto before = test::tableContents(c, {}, {});
        m_prompts.messages.clear();
        alive = e;
        e->ToolButton4->trigger();
        test::closeLater();
        // A refused posting leaves the editor open.
        QVERIFY(alive);
        QVERIFY2(m_prompts.messages.contains(said), qPrintable(m_prompts.messages.join(QLatin1Char('|'))));
        // Every table must be as before, including the header with its zeroed totals.
        const QStringList changed = test::describeChanges(before, test::tableContents(c, {}, {}));
        QVERIFY2(changed.isEmpty(), qPrintable(changed.join(QLatin1Char('\n'))));
        // Leaves the still-open editor so that the list can be closed.
        e->ToolButton7->trigger();
        test::closeLater();
        list->close();
    }

    // 作废 of a document another PC posted meanwhile says it was posted (the receipt adds its
    // notice after it); 冲数 of one reversed already is refused before the password and the question;
    // 新开单 then 退回 at once leaves no numbered document in the list.
    void refusalsSayWhyAndAnEmptyDocumentGoes_data() {
        QTest::addColumn<int>("kind");
        QTest::newRow("receipt") << int(DocKind::Receipt);
        QTest::newRow("payment") << int(DocKind::Payment);
        QTest::newRow("transfer") << int(DocKind::Transfer);
    }
    void refusalsSayWhyAndAnEmptyDocumentGoes() {
        QFETCH(int, kind);
        const DocKind k = DocKind(kind);
        const DocKindInfo &info = docKind(k);
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        seed(dm);
        QWidget main;

        // new and left at once: gone
        test::prepareList(dm, k);
        MoneyListWindow *list = createMoneyList(dm, k, &main);
        list->show();
        list->ToolButton5->trigger();
        MoneyEditor *e = list->findChild<MoneyEditor *>();
        QVERIFY(e);
        QString no = e->docNo();
        // Leaving a new document at once must remove its header and lines and keep its number out
        // of the list.
        e->ToolButton7->trigger();
        test::closeLater();
        QCOMPARE(c.scalar(S("select count(*) from %1 where intno = :n").arg(info.headerTable), {{"n", no}}).toInt(),
                 0);
        QCOMPARE(c.scalar(S("select count(*) from %1 where mainintno = :n").arg(info.lineTable), {{"n", no}}).toInt(),
                 0);
        QVERIFY(!test::listedNumbers(list->dataset()).contains(no));

        // new again, and another PC posts it while the editor is open: 作废 says so
        list->ToolButton5->trigger();
        e = test::visibleChildOf<MoneyEditor>(list);
        QVERIFY(e);
        no = e->docNo();
        // Setting pass directly, behind the open editor's back, is how the other PC's posting is
        // made here.
        c.exec(S("update %1 set pass = :t where intno = :n").arg(info.headerTable), {{"t", true}, {"n", no}});
        m_prompts.messages.clear();
        e->ToolButton6->trigger();
        test::closeLater();
        QVERIFY(!m_prompts.messages.isEmpty());
        // The posted notice must come first; for a receipt, further messages follow it.
        QCOMPARE(m_prompts.messages.first(), kDocumentPosted);
        // The header still exists, so 作废 wrote no void.
        QCOMPARE(c.scalar(S("select count(*) from %1 where intno = :n").arg(info.headerTable), {{"n", no}}).toInt(),
                 1);
        // The editor may or may not stay open after the refusal; if it does, it is left with 退回.
        if (MoneyEditor *still = test::visibleChildOf<MoneyEditor>(list)) {
            still->ToolButton7->trigger();
            test::closeLater();
        }
        list->close();
        test::closeLater();

        // reversed already: 冲数 asks for nothing
        c.exec(S("update %1 set cancel = :t where intno = :n").arg(info.headerTable), {{"t", true}, {"n", no}});
        test::prepareList(dm, k);
        list = createMoneyList(dm, k, &main);
        list->show();
        QVERIFY(list->dataset()->locate(S("intno"), no));
        list->detail->trigger();
        e = test::visibleChildOf<MoneyEditor>(list);
        QVERIFY(e);
        QVERIFY(e->ToolButton8->isVisible());
        m_prompts.messages.clear();
        m_prompts.questions.clear();
        QStringList modals;
        {
            // Every 5 ms the timer records and rejects any modal dialog, so a password box or
            // question would be caught and closed instead of blocking the test.
            QTimer watch;
            connect(&watch, &QTimer::timeout, [&modals] {
                if (auto *m = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                    modals << m->windowTitle();
                    m->reject();
                }
            });
            watch.start(5);
            e->ToolButton8->trigger();
            test::closeLater();
        }
        // No modal opened and no question was asked; the only message is the already-reversed
        // refusal.
        QCOMPARE(modals, QStringList());
        QCOMPARE(m_prompts.questions, QStringList());
        QCOMPARE(m_prompts.messages, QStringList{S("该单据已冲数,不能再冲数！")});
        e->ToolButton7->trigger();
        test::closeLater();
        list->close();
        test::closeLater();
    }
};

QTEST_MAIN(MoneyPostingRights)
#include "test_money_posting_rights.moc"
