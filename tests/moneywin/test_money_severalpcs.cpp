// Two PCs on one database: PC B has an unposted receipt, payment or transfer open in its editor
// while PC C posts it, reverses it, voids it, or saves one of its lines or its header (C's own
// connection, writing as C's editor writes). Whatever B does next writes nothing into the document:
// the editor says once what became of it and closes, C's values stay, and every ledger, statement
// and cash/bank journal still closes. With nobody else at work, or C having only opened the
// document, the same actions write as they always did.
#include "accounts/moneydocument.h"
#include "accounts/moneyposting.h"
#include "accounts/ui/getdetail.h"
#include "accounts/ui/getlist.h"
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
        const DocActionResult r = voidMoneyDocument(other, kind, o.docNo, s, test::yesToAll());
        return r.done() ? QString() : S("C's void: ") + r.message;
    }
    // C's editor opened the document: the opening's 刷新 writes the values already stored
    if (what == S("打开"))
        return test::workOnOtherPC(other, docKind(kind).headerTable, o.docNo, [&] {
            recalculateMoney(other, kind, o.docNo, storedMoneyBoxes(other, kind, o.docNo), true);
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
            for (const char *other : {"", "过帐", "冲数", "作废", "存行", "存表头", "打开"})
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
                                 e->Edit2->setText(o.party);
                                 e->Edit6->setFocus(Qt::TabFocusReason);
                                 QApplication::processEvents();
                             }},
                            {S("刷新"), [&] { e->ToolButton3->trigger(); }},
                            {S("过帐"), [&] { e->ToolButton4->trigger(); }},
                            {S("作废"), [&] { e->ToolButton6->trigger(); }},
                            {S("退回"), [&] { e->ToolButton7->trigger(); }}});

        test::checkAfterOtherPC(c, m_prompts.messages, otherPC, before, books, alive, list);
    }
};

QTEST_MAIN(MoneyEditorSeveralPCs)
#include "test_money_severalpcs.moc"
