// Two PCs on one database: PC B has an unposted goods document open in its editor while PC C posts
// it, reverses it, voids it, or saves one of its lines or its header (C's own connection, writing as
// C's editor writes). Whatever B does next writes nothing into the document: the editor says once
// what became of it and closes, C's values stay, and every ledger, statement, journal and stock
// figure still closes; so also when C voided it and a new document took its number again, typed
// until its version reached the one B read. With nobody else at work, or C having only opened or
// copied the document, the same actions write as they always did.
#include "admin/period.h"
#include "data/connection.h"
#include "data/dataset.h"
#include "data/datasetmodel.h"
#include "data/dm.h"
#include "data/dochold.h"
#include "domestic/billkinds.h"
#include "domestic/copying.h"
#include "domestic/document.h"
#include "domestic/posting.h"
#include "domestic/recalc.h"
#include "domestic/reversal.h"
#include "domestic/ui/outdetail.h"
#include "domestic/ui/outlist.h"
#include "kit/ui/documentwatch.h"
#include "shell/dateformat.h"
#include "shell/session.h"
#include "shell/ui/prompts.h"
#include "support/books.h"
#include "support/docwindows.h"
#include "support/editorgone.h"
#include "support/modal.h"
#include "support/office.h"
#include "support/otherpc.h"
#include "support/recorders.h"
#include "support/snapshot.h"
#include "support/testhome.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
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
    QString party;    // the document's party code
    QString line;     // the key of its line of goods
    QString docNo;
};

EditorState storedState(Connection &c, DocKind kind, const QString &no, const QString &line) {
    EditorState st;
    st.editable = true;
    st.currentLineKey = line;
    st.boxes = storedBoxes(c, kind, no);
    return st;
}

// A customer and a supplier with what postings left them, two accounts, a cup in stock, and one
// unposted document of the kind made as its editor makes one: the carry-over line and a line of
// one carton of twelve cups at 5.
Office seed(Tfrdm &dm, DocKind kind) {
    Connection &c = dm.ADOCon;
    const test::Made customer = test::addCustomer(dm, S("甲公司"), {{"id", S("1")}, {"hbzl", S("人民币")}});
    const test::Made maker = test::addManufacturer(dm, S("丙厂"));
    c.exec(S("update customer set balance = 200 where intno = :k"), {{"k", customer.key}});
    c.exec(S("update provider set balance = 300 where intno = :k"), {{"k", maker.key}});
    c.exec(S("update bank set name = '现金', balance = 1000 where id = '101'"));
    c.exec(S("insert into bank (intno, id, name, balance) values ('0000000002', '102', '中行', 50)"));
    c.exec(S("insert into hbzl (intno, name) values ('01', '人民币')"));
    SampleForm f;
    f.gsbh = S("G1");
    f.barcode = S("B1");
    f.sphh = S("H1");
    f.spmc = S("杯子");
    f.sl_s = S("12");
    f.dj = S("5");
    f.dj_j = S("3");
    const QString cup = test::addSample(dm, maker, f);
    c.exec(S("update product set sl = 100 where intno = :k"), {{"k", cup}});

    Office o;
    o.party = isCustomerSide(kind) ? customer.code : maker.code;
    Session s = test::otherPCSession();
    o.docNo = createNewDocument(c, kind, s, QDate::currentDate()).number;
    const PartyLookup p = lookupParty(c, kind, o.docNo, o.party);
    if (!p.found)
        qFatal("no party");
    // the account the editor's box presets, saved as 退回 saves it
    c.exec(S("update %1 set bankid = '101' where intno = :n").arg(docKind(kind).headerTable), {{"n", o.docNo}});
    o.line = addEmptyLine(c, kind, o.docNo);
    // as typed into the line
    c.exec(S("update %1 set spintno = :s, gsbh = 'G1', sphh = 'H1', spmc = '杯子', ss = 1, sl_s = 12, sl = 12, "
             "js = 0, dj_n = 5, dj_w = 3, rebate = 100, taxrate = 0 where intno = :k")
               .arg(docKind(kind).lineTable),
           {{"s", cup}, {"k", o.line}});
    recalculate(c, kind, o.docNo, storedState(c, kind, o.docNo, o.line));
    return o;
}

// C's part: posts, reverses (after posting), voids, saves a line's cartons with the recalculation
// that follows, saves the header's account; or only opens the document, or copies it.
QString actOnOtherPC(Connection &other, DocKind kind, const Office &o, const QString &what) {
    Session s = test::otherPCSession();
    if (what == S("过帐") || what == S("冲数")) {
        const DocActionResult r = postDocument(other, kind, o.docNo, storedState(other, kind, o.docNo, o.line), s, test::yesToAll());
        if (!r.done())
            return S("C's posting: ") + r.message;
        if (what == S("冲数")) {
            const DocActionResult v = reverseDocument(other, kind, o.docNo, {o.party, S("101")}, s, test::yesToAll());
            if (!v.done())
                return S("C's reversal: ") + v.message;
        }
        return {};
    }
    if (what == S("作废")) {
        const DocActionResult r = voidDocument(other, kind, o.docNo, false, test::yesToAll());
        return r.done() ? QString() : S("C's void: ") + r.message;
    }
    // C voids the document it opened new, which gives its number back, and opens a new one, which
    // takes it; then types into it
    if (what == test::kNumberTakenAgain) {
        const QString table = docKind(kind).headerTable;
        const qint64 readAt = documentVersion(other, table, o.docNo);
        const DocActionResult r = voidDocument(other, kind, o.docNo, true, test::yesToAll());
        if (!r.done())
            return S("C's void: ") + r.message;
        const QString again = createNewDocument(other, kind, s, QDate::currentDate()).number;
        if (again != o.docNo)
            return S("the number was not handed out again: ") + again;
        return test::typeUpToVersion(other, table, again, readAt, [&] {
            other.exec(S("update %1 set bankid = '102', employeename = 'C' where intno = :k").arg(table),
                       {{"k", again}});
        });
    }
    // C's editor opened the document: the opening's 刷新 is shown, nothing written
    if (what == S("打开"))
        return test::workOnOtherPC(other, docKind(kind).headerTable, o.docNo, [&] {
            previewRecalculation(other, kind, o.docNo, storedState(other, kind, o.docNo, o.line));
        });
    if (what == S("转抄"))
        return test::workOnOtherPC(other, docKind(kind).headerTable, o.docNo, [&] {
            CopySource src;
            src.docNo = o.docNo;
            src.editor = storedState(other, kind, o.docNo, o.line);
            copyDocument(other, kind, src, s, QDate::currentDate());
        });
    if (what == S("存行")) {
        test::saveOnOtherPC(other, docKind(kind).headerTable, o.docNo, [&] {
            other.exec(S("update %1 set ss = 3 where intno = :k").arg(docKind(kind).lineTable), {{"k", o.line}});
            recalculate(other, kind, o.docNo, storedState(other, kind, o.docNo, o.line));
        });
        return {};
    }
    if (what == S("存表头")) {
        test::saveOnOtherPC(other, docKind(kind).headerTable, o.docNo, [&] {
            other.exec(S("update %1 set bankid = '102', employeename = 'C' where intno = :k").arg(docKind(kind).headerTable),
                       {{"k", o.docNo}});
        });
        return {};
    }
    return {};
}

} // namespace

class EditorSeveralPCs : public QObject {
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
        for (DocKind kind : goodsDocKinds())
            for (const char *other : {"", "过帐", "冲数", "作废", "存行", "存表头", "打开", "转抄", "作废再开"})
                for (const char *a : {"箱数", "删除", "新增", "编号", "客户号", "折率", "刷新", "过帐", "作废", "退回"}) {
                    if (QString::fromUtf8(a) == S("折率") && kind == DocKind::PurchaseReturn)
                        continue;
                    if (QString::fromUtf8(other) == S("转抄") && !canCopy(kind))
                        continue;
                    if (QString::fromUtf8(other) == test::kNumberTakenAgain && !givesNumberBack(numberKind(kind)))
                        continue;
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
        DomesticListWindow *list = createDomesticList(dm, kind, &main);
        list->show();
        QApplication::processEvents();
        DomesticEditor *e = test::openFromList<DomesticEditor>(list, list->dataset(), o.docNo);
        QVERIFY(e);
        QPointer<DomesticEditor> alive(e);
        QApplication::processEvents();
        const int goodsRow = 1;
        if (action == S("箱数"))
            test::clickCell(e, e->DBGrid1, goodsRow, e->lineModel()->columnOf(S("ss")));

        // PC C
        const QString otherFailed = actOnOtherPC(*other, kind, o, otherPC);
        QVERIFY2(otherFailed.isEmpty(), qPrintable(otherFailed));
        const auto before = test::tableContents(c, {}, {});
        m_prompts.messages.clear();
        m_prompts.answer = true;

        test::actThenLeave(alive, action,
                           {{S("箱数"), [&] { test::typeIntoCell(e, S("2")); }},
                            {S("删除"), [&] {
                                 e->lines()->last();
                                 e->ToolButton2->trigger();
                             }},
                            {S("新增"), [&] { e->ToolButton1->trigger(); }},
                            {S("编号"), [&] {
                                 e->lines()->last();
                                 e->Edit12->setFocus();
                                 e->Edit12->setText(S("G1"));
                                 QTest::keyClick(e->Edit12, Qt::Key_Return);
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
                            {S("折率"), [&] {
                                 e->ComboBox1->setFocus(Qt::MouseFocusReason);
                                 e->ComboBox1->lineEdit()->selectAll();
                                 QTest::keyClicks(e->ComboBox1->lineEdit(), S("90"));
                             }},
                            {S("刷新"), [&] { e->ToolButton3->trigger(); }},
                            {S("过帐"), [&] { e->ToolButton4->trigger(); }},
                            {S("作废"), [&] { e->ToolButton6->trigger(); }},
                            {S("退回"), [&] { e->ToolButton11->trigger(); }}});

        test::checkAfterOtherPC(c, m_prompts.messages, otherPC, before, books, alive, list);
    }

    // PC C has the document open and types: a line added with 新增 and not typed into yet, 箱数
    // typed into the cup's line without 刷新; a third PC posted to the party meanwhile and saved
    // its telephone. PC B opens the document from its list and only looks (打开), prints it (打印),
    // passes through its boxes (经过) or opens the cup's 箱数 cell and leaves it by Tab, then by
    // Enter, nothing typed (箱数), then leaves with 退回: B writes and deletes nothing, says
    // nothing of another user, and C's typing after B left goes through into its blank line.
    void onlyLookingWhileAnotherPCTypes_data() {
        QTest::addColumn<DocKind>("kind");
        QTest::addColumn<QString>("look");
        for (DocKind kind : goodsDocKinds())
            for (const char *look : {"打开", "打印", "经过", "箱数"})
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
        QCOMPARE(pcC.write([&] { blank = addEmptyLine(*other, kind, o.docNo); }), QString());
        QCOMPARE(pcC.write([&] {
            other->exec(S("update %1 set ss = 3 where intno = :k").arg(k.lineTable), {{"k", o.line}});
        }),
                 QString());
        other->exec(S("update %1 set balance = balance + 60, tel = 'T-9' where id = :p")
                        .arg(isCustomerSide(kind) ? S("customer") : S("provider")),
                    {{"p", o.party}});
        const auto before = test::tableContents(c, {}, {});
        m_prompts.messages.clear();

        // PC B
        test::prepareList(dm, kind);
        QWidget main;
        DomesticListWindow *list = createDomesticList(dm, kind, &main);
        list->show();
        QApplication::processEvents();
        DomesticEditor *e = test::openFromList<DomesticEditor>(list, dm.AQoutlist, o.docNo);
        QVERIFY(e);
        QPointer<DomesticEditor> alive(e);
        e->activateWindow();
        QApplication::setActiveWindow(e);
        QApplication::processEvents();
        if (look == S("打印")) {
            test::onModal([](QWidget *preview) { preview->close(); });
            e->ToolButton7->trigger();
            test::closeLater();
        } else if (look == S("经过")) {
            for (QWidget *w : QList<QWidget *>{e->Edit1, e->Edit2, e->Edit3, e->Edit4, e->Edit6, e->Edit9, e->Edit10,
                                               e->Edit16, e->ComboBox1, e->ComboBox2, e->ComboBox3, e->Edit18, e->Edit19,
                                               static_cast<QWidget *>(e->Memo1), e->Edit5, e->Edit13})
                if (w && w->isVisible()) {
                    w->setFocus(Qt::MouseFocusReason);
                    QApplication::processEvents();
                    if (w != static_cast<QWidget *>(e->Memo1))
                        test::press(Qt::Key_Tab);
                }
            // through the cup's line, cell by cell
            test::clickCell(e, e->DBGrid1, 1, 0);
            for (int col = 1; col < e->lineModel()->columnCount(); ++col)
                test::press(Qt::Key_Tab);
            e->Edit2->setFocus(Qt::MouseFocusReason);
            test::press(Qt::Key_Return);
        } else if (look == S("箱数")) {
            const int col = e->lineModel()->columnOf(S("ss"));
            // (Enter in a purchase's 箱数 adds a line: no pass)
            const QList<int> keys = kind == DocKind::Purchase ? QList<int>{Qt::Key_Tab}
                                                              : QList<int>{Qt::Key_Tab, Qt::Key_Return};
            for (int key : keys) {
                test::clickCell(e, e->DBGrid1, 1, col);
                test::press(Qt::Key_F2); // the cell's editor, holding what B read
                test::press(key);
            }
        }
        QVERIFY(alive);
        e->ToolButton11->trigger(); // 退回
        test::closeLater();
        QVERIFY(!alive);
        QVERIFY(list->isEnabled());
        list->quit->trigger();
        test::closeLater();

        QCOMPARE(test::g_errors, QStringList());
        test::checkFateSaid(m_prompts.messages, QString());
        const QStringList changes = test::describeChanges(before, test::tableContents(c, {}, {}));
        QVERIFY2(changes.isEmpty(), qPrintable(changes.join(QLatin1Char('\n'))));
        // C types into its line: it is there, and C is not refused
        QCOMPARE(pcC.write([&] {
            if (other->exec(S("update %1 set gsbh = 'G1', spmc = '杯子', ss = 1 where intno = :k").arg(k.lineTable),
                            {{"k", blank}})
                    .numRowsAffected() != 1)
                throw std::runtime_error("C's new line is gone");
        }),
                 QString());
    }

    // What the operator sees: the real message box over the editor after another PC posted.
    void screenshot() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        const Office o = seed(dm, DocKind::Sales);
        auto other = home.openSecondConnection();
        test::prepareList(dm, DocKind::Sales);
        QWidget main;
        DomesticListWindow *list = createDomesticList(dm, DocKind::Sales, &main);
        list->show();
        DomesticEditor *e = test::openFromList<DomesticEditor>(list, list->dataset(), o.docNo);
        QVERIFY(e);
        QApplication::processEvents();
        QVERIFY(actOnOtherPC(*other, DocKind::Sales, o, S("过帐")).isEmpty());
        Prompts::install(nullptr);
        QString shown;
        test::onModal([&shown](QWidget *box) {
            box->grab().save(QDir::temp().filePath(S("editor_posted_box.png")));
            if (auto *mb = qobject_cast<QMessageBox *>(box)) {
                shown = mb->text();
                mb->button(QMessageBox::Ok)->click();
            }
        });
        e->ToolButton3->trigger(); // 刷新
        test::closeLater();
        QCOMPARE(shown, kDocumentPosted);
        list->close();
    }
};

QTEST_MAIN(EditorSeveralPCs)
#include "test_editor_severalpcs.moc"
