// Two PCs on one database: PC B has an unposted receipt, payment or transfer open in its editor
// while PC C posts it, reverses it, voids it, or saves one of its lines or its header (C's own
// connection, writing as C's editor writes). Whatever B does next writes nothing into the document:
// the editor says once what became of it and closes, C's values stay, and every ledger, statement
// and cash/bank journal still closes; so also when C voided it and a new document took its number
// again, typed until its version reached the one B read. With nobody else at work, or C having only opened the
// document, the same actions write as they always did.
#include "accounts/moneydocument.h"
#include "accounts/moneyposting.h"
#include "accounts/ui/getdetail.h"
#include "accounts/ui/getlist.h"
#include "accounts/ui/printmoney.h"
#include "admin/period.h"
#include "data/connection.h"
#include "data/dataset.h"
#include "data/datasetmodel.h"
#include "data/dm.h"
#include "data/dochold.h"
#include "domestic/billkinds.h"
#include "kit/ui/documentwatch.h"
#include "partners/ui/bank.h"
#include "shell/dateformat.h"
#include "shell/session.h"
#include "shell/ui/prompts.h"
#include "support/books.h"
#include "support/docwindows.h"
#include "support/editorgone.h"
#include "support/office.h"
#include "support/otherpc.h"
#include "support/recorders.h"
#include "support/snapshot.h"
#include "support/testhome.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>
#include <QtTest>

using namespace mx;

Q_DECLARE_METATYPE(mx::DocKind)

namespace {

QString S(const char *s) {
    return QString::fromUtf8(s);
}

struct Office {
    QString party; // the document's party code
    QString line;  // the key of its account line
    QString docNo;
};

// A customer and a supplier with what postings left them, three accounts, and one unposted
// document of the kind made as its editor makes one: the carry-over line and a line of 10 on
// account 101.
Office seed(Tfrdm &dm, DocKind kind) {
    Connection &c = dm.ADOCon;
    const test::Made customer = test::addCustomer(dm, S("甲公司"), {{"id", S("1")}, {"hbzl", S("人民币")}});
    const test::Made maker = test::addManufacturer(dm, S("丙厂"));
    c.exec(S("update customer set balance = 200 where intno = :k"), {{"k", customer.key}});
    c.exec(S("update provider set balance = 300 where intno = :k"), {{"k", maker.key}});
    c.exec(S("update bank set name = '现金', hbzl = '人民币', balance = 1000 where id = '101'"));
    c.exec(S("insert into bank (intno, id, name, hbzl, balance) values ('0000000002', '102', '中行', '人民币', 50)"));
    c.exec(S("insert into bank (intno, id, name, hbzl, balance) values ('0000000003', '201', '农行', '人民币', 70)"));
    c.exec(S("insert into hbzl (intno, name) values ('01', '人民币')"));

    Office o;
    o.party = kind == DocKind::Receipt ? customer.code : (kind == DocKind::Payment ? maker.code : S("201"));
    Session s = test::otherPCSession();
    o.docNo = createMoneyDocument(c, kind, s, QDate::currentDate());
    if (!lookupMoneyParty(c, kind, o.docNo, o.party).found)
        qFatal("no party");
    o.line = c.scalar(S("select max(intno) from %1 where mainintno = :n").arg(docKind(kind).lineTable),
                      {{"n", o.docNo}})
                 .toString();
    if (!setLineAccount(c, kind, o.docNo, o.line, S("101")).isEmpty())
        qFatal("no account");
    // as typed into the line
    c.exec(S("update %1 set amount = 10, rebate = 1 where intno = :k").arg(docKind(kind).lineTable), {{"k", o.line}});
    recalculateMoney(c, kind, o.docNo, storedMoneyBoxes(c, kind, o.docNo), true);
    return o;
}

// C's part: posts, reverses (after posting), voids, saves a line's amount with the recalculation
// that follows, saves the header's remark and person in charge; or only opens the document.
QString actOnOtherPC(Connection &other, DocKind kind, const Office &o, const QString &what) {
    Session s = test::otherPCSession();
    if (what == S("过帐") || what == S("冲数")) {
        const MoneyActionResult r =
            postMoneyDocument(other, kind, o.docNo, storedMoneyBoxes(other, kind, o.docNo), true, s, test::yesToAll());
        if (!r.done())
            return S("C's posting: ") + r.action.message;
        if (what == S("冲数")) {
            const DocActionResult v = reverseMoneyDocument(other, kind, o.docNo, o.party, s, test::yesToAll());
            if (!v.done())
                return S("C's reversal: ") + v.message;
        }
        return {};
    }
    if (what == S("作废")) {
        const DocActionResult r = voidMoneyDocument(other, kind, o.docNo, false, test::yesToAll());
        return r.done() ? QString() : S("C's void: ") + r.message;
    }
    // C voids the document it opened new (a payment's or transfer's number goes back to the
    // counter, a receipt's is the highest no longer) and opens a new one, which takes the number;
    // then types into it
    if (what == test::kNumberTakenAgain) {
        const QString table = docKind(kind).headerTable;
        const qint64 readAt = documentVersion(other, table, o.docNo);
        const DocActionResult r = voidMoneyDocument(other, kind, o.docNo, true, test::yesToAll());
        if (!r.done())
            return S("C's void: ") + r.message;
        const QString again = createMoneyDocument(other, kind, s, QDate::currentDate());
        if (again != o.docNo)
            return S("the number was not handed out again: ") + again;
        return test::typeUpToVersion(other, table, again, readAt, [&] {
            other.exec(S("update %1 set remark = 'C', employeename = 'C' where intno = :k").arg(table),
                       {{"k", again}});
        });
    }
    // C's editor opened the document: the opening's 刷新 is shown, nothing written
    if (what == S("打开"))
        return test::workOnOtherPC(other, docKind(kind).headerTable, o.docNo, [&] {
            previewMoneyRecalc(other, kind, o.docNo, storedMoneyBoxes(other, kind, o.docNo));
        });
    if (what == S("存行")) {
        test::saveOnOtherPC(other, docKind(kind).headerTable, o.docNo, [&] {
            other.exec(S("update %1 set amount = 30 where intno = :k").arg(docKind(kind).lineTable), {{"k", o.line}});
            recalculateMoney(other, kind, o.docNo, storedMoneyBoxes(other, kind, o.docNo), true);
        });
        return {};
    }
    if (what == S("存表头")) {
        test::saveOnOtherPC(other, docKind(kind).headerTable, o.docNo, [&] {
            other.exec(S("update %1 set remark = 'C', employeename = 'C' where intno = :k").arg(docKind(kind).headerTable),
                       {{"k", o.docNo}});
        });
        return {};
    }
    return {};
}

} // namespace

class MoneyEditorSeveralPCs : public QObject {
    Q_OBJECT
    test::RecordingPrompts m_prompts;
    test::RecordingBoxes m_boxes;

private slots:
    void init() {
        test::beginRecording(m_prompts, m_boxes);
        setShortDateFormat(QStringLiteral("yyyy-mm-dd"));
    }
    void cleanup() { test::endRecording(); }

    void actionAfterAnotherPC_data() {
        QTest::addColumn<DocKind>("kind");
        QTest::addColumn<QString>("otherPC");
        QTest::addColumn<QString>("action");
        for (DocKind kind : {DocKind::Receipt, DocKind::Payment, DocKind::Transfer})
            for (const char *other : {"", "过帐", "冲数", "作废", "存行", "存表头", "打开", "作废再开"})
                for (const char *a : {"金额", "删除", "新增", "选中", "客户号", "刷新", "过帐", "作废", "退回"}) {
                    QTest::addRow("%s, %s, %s", qPrintable(docKind(kind).headerTable),
                                  *other ? other : "nobody else", a)
                        << kind << S(other) << S(a);
                }
    }

    void actionAfterAnotherPC() {
        QFETCH(DocKind, kind);
        QFETCH(QString, otherPC);
        QFETCH(QString, action);
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        const Office o = seed(dm, kind);
        auto other = home.openSecondConnection();
        test::Books books(c);

        // PC B: the kind's list, the row of the document, 明细单
        test::prepareList(dm, kind);
        QWidget main;
        MoneyListWindow *list = createMoneyList(dm, kind, &main);
        list->show();
        QApplication::processEvents();
        MoneyEditor *e = test::openFromList<MoneyEditor>(list, list->dataset(), o.docNo);
        QVERIFY(e);
        QPointer<MoneyEditor> alive(e);
        QApplication::processEvents();
        const int accountRow = 1;
        if (action == S("金额"))
            test::clickCell(e, e->DBGrid1, accountRow, e->lineModel()->columnOf(S("amount")));

        // PC C
        const QString otherFailed = actOnOtherPC(*other, kind, o, otherPC);
        QVERIFY2(otherFailed.isEmpty(), qPrintable(otherFailed));
        const auto before = test::tableContents(c, {}, {});
        m_prompts.messages.clear();
        m_prompts.answer = true;

        test::actThenLeave(alive, action,
                           {{S("金额"), [&] { test::typeIntoCell(e, S("5")); }},
                            {S("删除"), [&] {
                                 e->lines()->last();
                                 e->ToolButton2->trigger();
                             }},
                            {S("新增"), [&] { e->ToolButton1->trigger(); }},
                            {S("选中"), [&] {
                                 // the account picker of the line, its 选中 on account 102
                                 test::clickCell(e, e->DBGrid1, accountRow, e->lineModel()->columnOf(S("spmc")));
                                 if (!alive)
                                     return; // leaving the amount column recalculates: said and closed
                                 QTest::mouseDClick(e->DBGrid1->viewport(), Qt::LeftButton, {},
                                                    e->DBGrid1->visualRect(e->lineModel()->index(accountRow, 1)).center());
                                 QApplication::processEvents();
                                 auto *picker = alive ? test::visibleChildOf<TFrbank>(e) : nullptr;
                                 if (!picker)
                                     return;
                                 picker->dataset()->locate(S("id"), S("102"));
                                 picker->ToolButton7->trigger();
                             }},
                            {S("客户号"), [&] {
                                 e->activateWindow();
                                 QApplication::setActiveWindow(e);
                                 e->Edit2->setFocus(Qt::MouseFocusReason);
                                 e->Edit2->selectAll();
                                 QTest::keyClicks(e->Edit2, o.party);
                                 e->Edit6->setFocus(Qt::TabFocusReason);
                                 QApplication::processEvents();
                             }},
                            {S("刷新"), [&] { e->ToolButton3->trigger(); }},
                            {S("过帐"), [&] { e->ToolButton4->trigger(); }},
                            {S("作废"), [&] { e->ToolButton6->trigger(); }},
                            {S("退回"), [&] { e->ToolButton7->trigger(); }}});

        test::checkAfterOtherPC(c, m_prompts.messages, otherPC, before, books, alive, list);
    }

    // PC C has the document open and types: an account line added with 新增 and not filled yet,
    // an amount typed into the first line without 刷新; a third PC posted to the party
    // meanwhile. PC B opens the document from its list and only looks (打开), prints its voucher
    // (打印) or passes through its boxes (经过), then leaves with 退回: B writes and deletes
    // nothing, says nothing of another user, and C's typing after B left goes into its blank line.
    void onlyLookingWhileAnotherPCTypes_data() {
        QTest::addColumn<DocKind>("kind");
        QTest::addColumn<QString>("look");
        for (DocKind kind : {DocKind::Receipt, DocKind::Payment, DocKind::Transfer})
            for (const char *look : {"打开", "打印", "经过"})
                QTest::addRow("%s, %s", qPrintable(docKind(kind).headerTable), look) << kind << S(look);
    }
    void onlyLookingWhileAnotherPCTypes() {
        QFETCH(DocKind, kind);
        QFETCH(QString, look);
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        const Office o = seed(dm, kind);
        const DocKindInfo &k = docKind(kind);
        auto other = home.openSecondConnection();
        test::OtherPCEditor pcC(*other, k.headerTable, o.docNo);
        QString blank;
        QCOMPARE(pcC.write([&] { blank = addMoneyLine(*other, kind, o.docNo); }), QString());
        QCOMPARE(pcC.write([&] {
            other->exec(S("update %1 set amount = 30 where intno = :k").arg(k.lineTable), {{"k", o.line}});
        }),
                 QString());
        const QString partyTable =
            kind == DocKind::Receipt ? S("customer") : (kind == DocKind::Payment ? S("provider") : S("bank"));
        other->exec(S("update %1 set balance = balance + 60 where id = :p").arg(partyTable), {{"p", o.party}});
        const auto before = test::tableContents(c, {}, {});
        m_prompts.messages.clear();
        MoneyPrintHooks::preview = [](report::Report &, QWidget *) {};
        MoneyPrintHooks::askPrinter = [](QWidget *, QPrinter &, int) { return false; };

        // PC B
        test::prepareList(dm, kind);
        QWidget main;
        MoneyListWindow *list = createMoneyList(dm, kind, &main);
        list->show();
        QApplication::processEvents();
        MoneyEditor *e = test::openFromList<MoneyEditor>(list, dm.AQoutlist, o.docNo);
        QVERIFY(e);
        QPointer<MoneyEditor> alive(e);
        e->activateWindow();
        QApplication::setActiveWindow(e);
        QApplication::processEvents();
        if (look == S("打印")) {
            e->ToolButton5->trigger();
        } else if (look == S("经过")) {
            for (QWidget *w : QList<QWidget *>{e->Edit1, e->Edit2, e->Edit3, e->Edit4, e->Edit6, e->Edit9, e->Edit16,
                                               e->ComboBox2, static_cast<QWidget *>(e->Memo1), e->Edit7, e->Edit5})
                if (w && w->isVisible()) {
                    w->setFocus(Qt::MouseFocusReason);
                    QApplication::processEvents();
                    if (w != static_cast<QWidget *>(e->Memo1))
                        test::press(Qt::Key_Tab);
                }
            test::clickCell(e, e->DBGrid1, 1, 0);
            for (int col = 1; col < e->lineModel()->columnCount(); ++col)
                test::press(Qt::Key_Tab);
        }
        QVERIFY(alive);
        e->ToolButton7->trigger(); // 退回
        test::closeLater();
        QVERIFY(!alive);
        QVERIFY(list->isEnabled());
        list->quit->trigger();
        test::closeLater();
        MoneyPrintHooks::preview = nullptr;
        MoneyPrintHooks::askPrinter = nullptr;

        QCOMPARE(test::g_errors, QStringList());
        test::checkFateSaid(m_prompts.messages, QString());
        const QStringList changes = test::describeChanges(before, test::tableContents(c, {}, {}));
        QVERIFY2(changes.isEmpty(), qPrintable(changes.join(QLatin1Char('\n'))));
        QCOMPARE(pcC.write([&] {
            if (!setLineAccount(*other, kind, o.docNo, blank, S("102")).isEmpty())
                throw std::runtime_error("C's new line is gone");
        }),
                 QString());
    }
};

QTEST_MAIN(MoneyEditorSeveralPCs)
#include "test_money_severalpcs.moc"
