// Two PCs on one database: PC B has an unposted quotation, order or shipping document open in its
// editor while PC C posts it, reverses it (a shipping document, after posting), or saves one of its
// lines or its header (C's own connection, writing as C's editor writes); or C only opens, prints
// or copies it, which refuses nothing of B's. Whatever B does next,
// through the editor's own buttons, cells, boxes and pop-up items, writes nothing: the editor says
// once what became of the document and closes, C's values stay, and the books still close. C may
// also act while B's question of 过帐 or 作废 is still open, after the editor's checks ran. With
// nobody else at work the same actions write as they always did. An order C voided, whose number a
// new order took again, typed until its version reached the one B read, is refused the same way.
#include "admin/period.h"
#include "data/connection.h"
#include "data/dataset.h"
#include "data/datasetmodel.h"
#include "data/dm.h"
#include "data/dochold.h"
#include "export/exportdocs.h"
#include "export/ui/exportdetail.h"
#include "export/ui/historypage.h"
#include "export/ui/exportlist.h"
#include "export/ui/exportrows.h"
#include "export/ui/exportprintui.h"
#include "export/ui/ordersheet.h"
#include "export/ui/termspage.h"
#include "admin/ui/reportlst.h"
#include "export/exportprint.h"
#include "kit/ui/documentwatch.h"
#include "partners/ui/custsamplepage.h"
#include "partners/ui/customer.h"
#include "shell/dateformat.h"
#include "shell/session.h"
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
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QtTest>

using namespace mx;

Q_DECLARE_METATYPE(mx::ExportKind)

namespace {

QString S(const char *s) {
    return QString::fromUtf8(s);
}

struct Office {
    QString customer; // 客户号
    QString docNo;
};

// The header's boxes as an editor shows them from the stored row.
ExportBoxes storedBoxes(Connection &c, ExportKind kind, const QString &no) {
    QSqlQuery q = c.exec(S("select * from %1 where intno = :n").arg(exportKind(kind).headerTable), {{"n", no}});
    ExportBoxes b;
    if (!q.next())
        return b;
    auto v = [&q](const char *f) { return q.value(S(f)); };
    b.customerId = v("customerid").toString();
    b.customerName = v("customername").toString();
    b.personDeal = v("persondeal").toString();
    b.billDate = v("billdate").toDate();
    b.remark = v("remark").toString();
    b.employee = v("employee").toString();
    b.hbzl = v("hbzl").toString();
    b.hbhl = v("hbhl").toDouble();
    if (kind == ExportKind::Order) {
        b.outDate = v("outdate").toDate();
        b.djh = v("djh").toString();
    } else if (kind == ExportKind::Quotation) {
        b.trademeans = v("trademeans").toString();
        b.bgport = v("bgport").toString();
    }
    return b;
}

// A document of the kind as its editor makes one: 新开单, the customer's code left, one line per
// company code entered (one carton each), the boxes saved by 退回 and the figures by 刷新.
QString makeDocument(Connection &c, ExportKind kind, const QString &customer, const QStringList &codes) {
    const QString no = createExportDocument(c, kind, QDate::currentDate());
    if (!lookupExportCustomer(c, kind, no, customer).found)
        qFatal("no customer");
    for (const QString &code : codes) {
        const QString line = addExportLine(c, kind, no);
        const QVariantMap f = sampleLineFields(c, kind, code);
        QStringList sets;
        QVariantMap p{{S("k"), line}};
        for (auto it = f.cbegin(); it != f.cend(); ++it) {
            sets << S("%1 = :v%2").arg(it.key()).arg(p.size());
            p.insert(S("v%1").arg(p.size()), c.toDb(it.value()));
        }
        c.exec(S("update %1 set %2 where intno = :k").arg(exportKind(kind).lineTable, sets.join(S(", "))), p);
    }
    ExportBoxes b = storedBoxes(c, kind, no);
    // the boxes hold texts, empty ones too
    for (QString *text : {&b.remark, &b.trademeans, &b.bgport, &b.djh, &b.employee})
        if (text->isNull())
            *text = S("");
    b.hbzl = S("美元");
    b.hbhl = 6.5;
    b.employee = S("张三");
    if (kind == ExportKind::Order)
        b.outDate = QDate::currentDate().addDays(30);
    // the boxes typed, as 退回 stores them
    saveExportHeader(c, kind, no, b,
                     {S("customerid"), S("customername"), S("persondeal"), S("billdate"), S("remark"), S("employee"),
                      S("hbzl"), S("hbhl"), S("trademeans"), S("bgport"), S("outdate"), S("djh")});
    recalcExportDoc(c, kind, no, b, true);
    return no;
}

// A customer, two samples in stock, the customer's kept samples (left by a posted quotation) when
// asked for, and one unposted document of the kind with a line of each sample.
Office seed(Tfrdm &dm, ExportKind kind, bool keptSamples) {
    Connection &c = dm.ADOCon;
    c.exec(S("insert into hbzl (intno, name) values ('01', '美元')"));
    const test::Made customer = test::addCustomer(dm, S("甲公司"), {{"persondeal", S("李四")}, {"hbzl", S("美元")}});
    const test::Made maker = test::addManufacturer(dm, S("丙厂"));
    for (const char *code : {"G1", "G2"}) {
        SampleForm f;
        f.gsbh = S(code);
        f.barcode = S("B") + S(code);
        f.sphh = S("H") + S(code);
        f.spmc = S("茶杯") + S(code);
        f.sl_s = S("12");
        f.dj = S("5");
        f.dj_j = S("3");
        const QString key = test::addSample(dm, maker, f);
        c.exec(S("update product set sl = 100 where intno = :k"), {{"k", key}});
    }
    if (keptSamples) {
        const QString kept = makeDocument(c, ExportKind::Quotation, customer.code, {S("G1"), S("G2")});
        if (!postExportDoc(c, ExportKind::Quotation, kept, storedBoxes(c, ExportKind::Quotation, kept), true,
                           test::otherPCSession(), test::yesToAll())
                 .done())
            qFatal("the kept samples' quotation was not posted");
    }
    return {customer.code, makeDocument(c, kind, customer.code, {S("G1"), S("G2")})};
}

// C's part: posts, reverses (after posting), saves a line's cartons and price with the
// recalculation that follows, saves the header's remark and person.
QString actOnOtherPC(Connection &other, ExportKind kind, const Office &o, const QString &what) {
    const Session s = test::otherPCSession();
    if (what == S("过帐") || what == S("冲数")) {
        const ExportActionResult r =
            postExportDoc(other, kind, o.docNo, storedBoxes(other, kind, o.docNo), true, s, test::yesToAll());
        if (!r.done())
            return S("C's posting: ") + r.message;
        if (what == S("冲数")) {
            const ExportActionResult v = reverseShippingDoc(other, o.docNo, o.customer, test::yesToAll());
            if (!v.done())
                return S("C's reversal: ") + v.message;
        }
        return {};
    }
    const ExportKindInfo &k = exportKind(kind);
    // C voids the order it opened new, which gives its number back, and opens a new one, which takes
    // it; then types into it
    if (what == test::kNumberTakenAgain) {
        const qint64 readAt = documentVersion(other, k.headerTable, o.docNo);
        const ExportActionResult r = voidExportDoc(other, kind, o.docNo, s, true, test::yesToAll());
        if (!r.done())
            return S("C's void: ") + r.message;
        const QString again = createExportDocument(other, kind, QDate::currentDate());
        if (again != o.docNo)
            return S("the number was not handed out again: ") + again;
        return test::typeUpToVersion(other, k.headerTable, again, readAt, [&] {
            other.exec(S("update %1 set remark = 'C', employee = 'C' where intno = :k").arg(k.headerTable),
                       {{"k", again}});
        });
    }
    // C's editor opened the document (the opening's 刷新 shown), printed it with nothing typed, or
    // copied it: none changes a row of it
    if (what == S("打开") || what == S("打印"))
        return test::workOnOtherPC(other, k.headerTable, o.docNo,
                                   [&] { previewExportRecalc(other, kind, o.docNo); });
    if (what == S("转抄"))
        return test::workOnOtherPC(other, k.headerTable, o.docNo, [&] {
            copyExportDoc(other, kind, o.docNo, storedBoxes(other, kind, o.docNo), QDate::currentDate(),
                          s.OperatorNo);
        });
    if (what == S("存行")) {
        test::saveOnOtherPC(other, exportKind(kind).headerTable, o.docNo, [&] {
            const QString line = other.scalar(S("select min(intno) from %1 where mainintno = :n").arg(k.lineTable),
                                              {{"n", o.docNo}})
                                     .toString();
            other.exec(S("update %1 set ss = 3, dj = 9 where intno = :k").arg(k.lineTable), {{"k", line}});
            recalcExportDoc(other, kind, o.docNo, storedBoxes(other, kind, o.docNo), true);
        });
        return {};
    }
    if (what == S("存表头")) {
        test::saveOnOtherPC(other, exportKind(kind).headerTable, o.docNo, [&] {
            other.exec(S("update %1 set remark = 'C', employee = 'C' where intno = :k").arg(k.headerTable),
                       {{"k", o.docNo}});
        });
        return {};
    }
    return {};
}

// The recorded boxes; C's part may run at the first question B's editor asks.
struct QuestionPrompts : test::RecordingPrompts {
    std::function<void()> atQuestion;
    bool confirm(QWidget *w, const QString &title, const QString &text) override {
        if (auto f = std::exchange(atQuestion, {}))
            f();
        return test::RecordingPrompts::confirm(w, title, text);
    }
};

// Types the administrator's password into every password box while it lives.
class PasswordAnswer {
public:
    PasswordAnswer() {
        QObject::connect(&m_timer, &QTimer::timeout, [] {
            QWidget *m = QApplication::activeModalWidget();
            auto *edit = m ? m->findChild<QLineEdit *>(QStringLiteral("Edit")) : nullptr;
            auto *ok = m ? m->findChild<QPushButton *>(QStringLiteral("OkButton")) : nullptr;
            if (!edit || !ok || !m->isVisible())
                return;
            QTest::keyClicks(edit, QStringLiteral("473"));
            ok->click();
        });
        m_timer.start(5);
    }

private:
    QTimer m_timer;
};

// The item of the grid's pop-up menu, clicked.
void popupItem(QTableView *grid, const QString &item) {
    QTimer::singleShot(0, [item] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction *a : menu->actions())
            if (a->text() == item && a->isEnabled()) {
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
                return;
            }
        menu->hide();
    });
    const QModelIndex i = grid->model()->index(0, 0);
    emit grid->customContextMenuRequested(i.isValid() ? grid->visualRect(i).center() : QPoint(4, 4));
    QApplication::processEvents();
}

QString one(Connection &c, const QString &sql, const QString &no) {
    return c.scalar(sql, {{"n", no}}).toString();
}

} // namespace

class ExportSeveralPCs : public QObject {
    Q_OBJECT
    QuestionPrompts m_prompts;
    test::RecordingBoxes m_boxes;

private:
    // B said nothing and wrote nothing since `before`; C's typing still goes into its blank line.
    void checkOnlyLookedWhileCTypes(Connection &c, const QMap<QString, QStringList> &before,
                                    test::OtherPCEditor &pcC, Connection &other, const QString &lineTable,
                                    const QString &blank) {
        QCOMPARE(test::g_errors, QStringList());
        test::checkFateSaid(m_prompts.messages, QString());
        const QStringList changes = test::describeChanges(before, test::tableContents(c, {}, {}));
        QVERIFY2(changes.isEmpty(), qPrintable(changes.join(QLatin1Char('\n'))));
        QCOMPARE(pcC.write([&] {
            if (other.exec(S("update %1 set gsbh = 'G2', spmc = '茶杯G2', ss = 1 where intno = :k").arg(lineTable),
                           {{"k", blank}})
                    .numRowsAffected() != 1)
                throw std::runtime_error("C's new line is gone");
        }),
                 QString());
    }

private slots:
    void init() {
        test::beginRecording(m_prompts, m_boxes);
        m_prompts.atQuestion = nullptr;
        setShortDateFormat(QStringLiteral("yyyy-mm-dd"));
    }
    void cleanup() {
        m_prompts.atQuestion = nullptr;
        test::endRecording();
    }

    void actionAfterAnotherPC_data() {
        QTest::addColumn<ExportKind>("kind");
        QTest::addColumn<QString>("otherPC");
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("atQuestion");
        for (ExportKind kind : {ExportKind::Quotation, ExportKind::Order, ExportKind::Shipping}) {
            QList<const char *> others = {"", "过帐", "存行", "存表头", "打开", "打印", "转抄"};
            if (kind == ExportKind::Shipping)
                others.insert(2, "冲数");
            if (kind == ExportKind::Order) // the one export kind that gives numbers back
                others << "作废再开";
            QList<const char *> actions = {"删除", "箱数", "单价", "添加", "编号", "客户号", "刷新",
                                           "过帐", "作废", "退回", "交货日期", "导入", "样品双击", "历史价"};
            if (kind == ExportKind::Quotation)
                actions.removeOne("箱数"); // a quotation's cartons are not typed
            if (kind != ExportKind::Order)
                actions.removeOne("交货日期");
            const QByteArray name = exportKind(kind).headerTable.toUtf8();
            const char *table = name.constData();
            for (const char *other : others) {
                for (const char *a : actions)
                    QTest::addRow("%s, %s, %s", table, *other ? other : "nobody else", a)
                        << kind << S(other) << S(a) << false;
                // C acts after B's checks, while B's question is open: only the write's own hold is left
                if (!test::fateSaidAfter(S(other)).isEmpty())
                    for (const char *a : {"过帐", "作废"})
                        QTest::addRow("%s, %s at the question, %s", table, other, a)
                            << kind << S(other) << S(a) << true;
            }
        }
    }

    void actionAfterAnotherPC() {
        QFETCH(ExportKind, kind);
        QFETCH(QString, otherPC);
        QFETCH(QString, action);
        QFETCH(bool, atQuestion);
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        const bool picksKept = action == S("导入") || action == S("样品双击") || action == S("历史价");
        const Office o = seed(dm, kind, picksKept);
        const ExportKindInfo &k = exportKind(kind);
        auto other = home.openSecondConnection();
        test::Books books(c);

        // PC B: the kind's list, the row of the document, 明细单
        test::prepareList(dm, kind);
        QWidget main;
        ExportListWindow *list = createExportList(dm, kind, &main);
        list->show();
        QApplication::processEvents();
        ExportEditor *e = test::openFromList<ExportEditor>(list, list->model()->dataset(), o.docNo);
        QVERIFY(e);
        QCOMPARE(e->docNo(), o.docNo);
        QCOMPARE(e->EditMode, S("T"));
        QPointer<ExportEditor> alive(e);
        QApplication::processEvents();
        const qint64 readAt = documentVersion(c, k.headerTable, o.docNo);
        // what B had begun before C acted: a cell clicked into, the customer window opened
        if (action == S("箱数") || action == S("单价"))
            test::clickCell(e, e->DBGrid1, 0, e->lineModel()->columnOf(action == S("箱数") ? S("ss") : S("dj")));
        QPointer<TFrcustomer> samples;
        if (action == S("样品双击")) // the first line, G1's, takes the pick
            test::clickCell(e, e->DBGrid1, 0, e->lineModel()->columnOf(S("gsbh")));
        if (action == S("导入") || action == S("样品双击")) {
            popupItem(e->DBGrid1, S("到客户留底样品选取"));
            samples = test::visibleChildOf<TFrcustomer>(e);
            QVERIFY(samples);
            QVERIFY(samples->TabSheet1->list()->isActive());
            QCOMPARE(samples->TabSheet1->list()->recordCount(), 2);
            if (action == S("导入"))
                samples->TabSheet1->N4->trigger(); // 选择全部样品
        }
        if (action == S("历史价")) {
            QTabBar *tabs = e->PageControl1->tabBar();
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(e->PageControl1->indexOf(e->historyPage)).center());
            QCOMPARE(e->PageControl1->currentWidget(), e->historyPage);
            QCOMPARE(e->historyPage->DBGrid2->model()->rowCount(), 1);
        }

        // PC C; what B's action is compared with is what C left
        QMap<QString, QStringList> before;
        QString otherFailed;
        QByteArray digest;
        auto actC = [&] {
            otherFailed = actOnOtherPC(*other, kind, o, otherPC);
            before = test::tableContents(c, {}, {});
            digest = documentDigest(c, k.headerTable, o.docNo);
        };
        if (atQuestion)
            m_prompts.atQuestion = actC;
        else
            actC();
        QVERIFY2(otherFailed.isEmpty(), qPrintable(otherFailed));
        // what only looked at the document leaves its version
        if (test::kOnlyLooked.contains(otherPC))
            QCOMPARE(documentVersion(c, k.headerTable, o.docNo), readAt);
        const int linesBefore = one(c, S("select count(*) from %1 where mainintno = :n").arg(k.lineTable), o.docNo).toInt();
        m_prompts.messages.clear();
        m_prompts.answer = true;
        const PasswordAnswer password;
        qint64 afterRefresh = -1;

        test::actThenLeave(alive, action,
                           {{S("删除"), [&] {
                                 e->lines()->last();
                                 e->deleteAction->trigger();
                             }},
                            {S("箱数"), [&] { test::typeIntoCell(e, S("2")); }},
                            {S("单价"), [&] { test::typeIntoCell(e, S("7")); }},
                            {S("添加"), [&] { e->addAction->trigger(); }},
                            {S("编号"), [&] {
                                 e->activateWindow();
                                 QApplication::setActiveWindow(e);
                                 e->Edit12->setFocus();
                                 QTest::keyClicks(e->Edit12, S("G1"));
                                 QTest::keyClick(e->Edit12, Qt::Key_Return);
                             }},
                            {S("客户号"), [&] {
                                 e->activateWindow();
                                 QApplication::setActiveWindow(e);
                                 e->Edit2->setFocus(Qt::MouseFocusReason);
                                 e->Edit2->selectAll();
                                 QTest::keyClicks(e->Edit2, o.customer);
                                 e->Edit3->setFocus(Qt::TabFocusReason);
                                 QApplication::processEvents();
                             }},
                            {S("刷新"), [&] {
                                 e->refreshAction->trigger();
                                 afterRefresh = documentVersion(c, k.headerTable, o.docNo);
                             }},
                            {S("过帐"), [&] { e->postAction->trigger(); }},
                            {S("作废"), [&] { e->voidAction->trigger(); }},
                            {S("退回"), [&] { e->quitAction->trigger(); }},
                            {S("交货日期"), [&] {
                                 e->activateWindow();
                                 QApplication::setActiveWindow(e);
                                 e->outDateEdit->setFocus(Qt::MouseFocusReason);
                                 e->outDateEdit->selectAll();
                                 QTest::keyClick(e->outDateEdit, Qt::Key_Delete);
                             }},
                            {S("导入"), [&] {
                                 QAction *item = kind == ExportKind::Quotation ? samples->TabSheet1->N1
                                                 : kind == ExportKind::Order   ? samples->TabSheet1->N2
                                                                               : samples->TabSheet1->N3;
                                 item->trigger();
                             }},
                            {S("样品双击"), [&] {
                                 QTableView *grid = samples->TabSheet1->DBGrid2;
                                 const QPoint at = grid->visualRect(grid->model()->index(1, 1)).center();
                                 QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
                                 QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
                             }},
                            {S("历史价"), [&] { QTest::mouseClick(e->historyPage->Button1, Qt::LeftButton); }}});

        QCOMPARE(test::g_errors, QStringList());
        QVERIFY(!alive);
        QVERIFY(!m_prompts.atQuestion); // C acted
        QVERIFY2(otherFailed.isEmpty(), qPrintable(otherFailed));
        const QString said = test::fateSaidAfter(otherPC);
        const QStringList changes = test::describeChanges(before, test::tableContents(c, {}, {}));
        if (said.isEmpty()) {
            // nobody else at work: nothing refused, and the action wrote what it writes
            const QString lines = S("select count(*) from %1 where mainintno = :n").arg(k.lineTable);
            if (action == S("作废")) {
                QCOMPARE(one(c, S("select count(*) from %1 where intno = :n").arg(k.headerTable), o.docNo), S("0"));
                QCOMPARE(one(c, lines, o.docNo), S("0"));
            } else {
                // a row of the document changed: the version moved; a 刷新 that changes nothing
                // leaves it (退回 after it may store an emptied box)
                if (documentDigest(c, k.headerTable, o.docNo) != digest)
                    QVERIFY(documentVersion(c, k.headerTable, o.docNo) > readAt);
                if (action == S("刷新"))
                    QCOMPARE(afterRefresh, readAt);
            }
            if (action == S("删除"))
                QCOMPARE(one(c, lines, o.docNo).toInt(), linesBefore - 1);
            if (action == S("箱数"))
                QCOMPARE(one(c, lines + S(" and ss = 2"), o.docNo), S("1"));
            if (action == S("单价"))
                QCOMPARE(one(c, lines + S(" and dj = 7"), o.docNo), S("1"));
            if (action == S("编号"))
                QCOMPARE(one(c, lines + S(" and gsbh = 'G1'"), o.docNo), S("2"));
            if (action == S("导入")) // the current line and one more; the empty line left goes at closing
                QCOMPARE(one(c, lines, o.docNo).toInt(), linesBefore + 1);
            if (action == S("样品双击")) // the second kept sample, G2, into the first line
                QCOMPARE(one(c, lines + S(" and gsbh = 'G2'"), o.docNo), S("2"));
            if (action == S("过帐"))
                QVERIFY(c.scalar(S("select pass from %1 where intno = :n").arg(k.headerTable), {{"n", o.docNo}}).toBool());
            if (action == S("交货日期")) // an emptied box keeps the stored date, which the reminder reads
                QVERIFY(!c.scalar(S("select outdate from planlist where intno = :n"), {{"n", o.docNo}}).isNull());
        } else {
            // nothing of B's written, C's values kept; said once
            QVERIFY2(changes.isEmpty(), qPrintable(changes.join(QLatin1Char('\n'))));
        }
        test::checkFateSaid(m_prompts.messages, said);
        // the statements' fills write their work tables: after the rows are compared
        QVERIFY2(books.faults().isEmpty(), qPrintable(books.report()));
        QVERIFY(list->isEnabled());
        list->quit->trigger();
        test::closeLater();
    }

    // PC C has the document open and types: a line added with 添加 and not typed into yet, 箱数 and
    // 单价 typed into a line without 刷新; a third PC saved the customer's telephone meanwhile. PC
    // B opens the document from its list and only looks (打开), prints it (打印; the order its 订货单
    // and both sheets, left with 返回), opens its other pages and goes back (页面), or passes
    // through its boxes (经过), then leaves with 退回: B writes and deletes nothing, says nothing of
    // another user, and C's typing after B left goes into its blank line.
    void onlyLookingWhileAnotherPCTypes_data() {
        QTest::addColumn<ExportKind>("kind");
        QTest::addColumn<QString>("look");
        for (ExportKind kind : {ExportKind::Quotation, ExportKind::Order, ExportKind::Shipping})
            for (const char *look : {"打开", "打印", "页面", "经过"})
                QTest::addRow("%s, %s", qPrintable(exportKind(kind).headerTable), look) << kind << S(look);
    }
    void onlyLookingWhileAnotherPCTypes() {
        QFETCH(ExportKind, kind);
        QFETCH(QString, look);
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        const Office o = seed(dm, kind, false);
        const ExportKindInfo &k = exportKind(kind);
        auto other = home.openSecondConnection();
        test::OtherPCEditor pcC(*other, k.headerTable, o.docNo);
        QString blank;
        QCOMPARE(pcC.write([&] { blank = addExportLine(*other, kind, o.docNo); }), QString());
        QCOMPARE(pcC.write([&] {
            other->exec(S("update %1 set ss = 3, dj = 9 where mainintno = :n and gsbh = 'G1'").arg(k.lineTable),
                        {{"n", o.docNo}});
        }),
                 QString());
        other->exec(S("update customer set tel = 'T-9' where id = :p"), {{"p", o.customer}});
        const auto before = test::tableContents(c, {}, {});
        m_prompts.messages.clear();
        ExportPrintHooks::preview = [](QWidget *, report::Report &) {};

        // PC B
        test::prepareList(dm, kind);
        QWidget main;
        ExportListWindow *list = createExportList(dm, kind, &main);
        list->show();
        QApplication::processEvents();
        ExportEditor *e = test::openFromList<ExportEditor>(list, list->model()->dataset(), o.docNo);
        QVERIFY(e);
        QPointer<ExportEditor> alive(e);
        e->activateWindow();
        QApplication::setActiveWindow(e);
        QApplication::processEvents();
        if (look == S("打印")) {
            if (kind == ExportKind::Order) {
                e->orderSheetAction->trigger();
                test::clickCell(e, e->DBGrid1, 0, 0);
                onOrderSheetOpen = [](OrderSheet *sheet) { QTest::mouseClick(sheet->Button3, Qt::LeftButton); };
                e->customerOrderAction->trigger();
                e->factoryOrderAction->trigger();
                onOrderSheetOpen = nullptr;
            } else {
                e->printAction->trigger();
                // the layouts' list the print opened, closed again
                if (auto *chooser = e->findChild<TFrreportlst *>())
                    chooser->close();
            }
            test::closeLater();
        } else if (look == S("页面")) {
            QTabBar *tabs = e->PageControl1->tabBar();
            for (int i = 1; i < e->PageControl1->count(); ++i) {
                QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(i).center());
                if (e->PageControl1->currentWidget() == e->termsPage)
                    QTest::mouseClick(e->termsPage->Button2, Qt::LeftButton); // 取消
            }
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
        } else if (look == S("经过")) {
            for (QLineEdit *w : {e->Edit1, e->Edit2, e->Edit3, e->Edit4, e->dateEdit, e->outDateEdit, e->contractEdit,
                                 e->Edit16, e->currencyEdit, e->rateEdit, e->tradeEdit, e->portEdit, e->Edit9})
                if (w && w->isVisible()) {
                    w->setFocus(Qt::MouseFocusReason);
                    QApplication::processEvents();
                    test::press(Qt::Key_Tab);
                }
            test::clickCell(e, e->DBGrid1, 0, 0);
            for (int col = 1; col < e->lineModel()->columnCount(); ++col)
                test::press(Qt::Key_Tab);
        }
        QVERIFY(alive);
        QVERIFY(e->isEnabled());
        e->quitAction->trigger(); // 退回
        test::closeLater();
        QVERIFY(!alive);
        QVERIFY(list->isEnabled());
        list->quit->trigger();
        test::closeLater();
        ExportPrintHooks::preview = nullptr;

        checkOnlyLookedWhileCTypes(c, before, pcC, *other, k.lineTable, blank);
    }

    // PC B opens a stored document in which PC C has added a line it has not filled yet, and passes
    // Enter through every cell of the last line, as a person walks the grid; then leaves by 退回, by
    // Esc or by the close box. Nothing typed: no line added or deleted, no key drawn, the header
    // (its summary and version) as stored, and C goes on typing into its line.
    void enterThroughLastLineWhileAnotherPCTypes_data() {
        QTest::addColumn<ExportKind>("kind");
        QTest::addColumn<QString>("leave");
        for (ExportKind kind : {ExportKind::Quotation, ExportKind::Order, ExportKind::Shipping})
            for (const char *leave : {"退回", "Esc", "关闭"})
                QTest::addRow("%s, %s", qPrintable(exportKind(kind).headerTable), leave) << kind << S(leave);
    }
    void enterThroughLastLineWhileAnotherPCTypes() {
        QFETCH(ExportKind, kind);
        QFETCH(QString, leave);
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        const Office o = seed(dm, kind, false);
        const ExportKindInfo &k = exportKind(kind);
        auto other = home.openSecondConnection();
        test::OtherPCEditor pcC(*other, k.headerTable, o.docNo);
        QString blank;
        QCOMPARE(pcC.write([&] { blank = addExportLine(*other, kind, o.docNo); }), QString());
        const auto before = test::tableContents(c, {}, {});
        m_prompts.messages.clear();

        test::prepareList(dm, kind);
        QWidget main;
        ExportListWindow *list = createExportList(dm, kind, &main);
        list->show();
        QApplication::processEvents();
        ExportEditor *e = test::openFromList<ExportEditor>(list, list->model()->dataset(), o.docNo);
        QVERIFY(e);
        QPointer<ExportEditor> alive(e);
        const int rows = e->lineModel()->rowCount();
        QCOMPARE(rows, 3);
        for (int col = 0; col < e->lineModel()->columnCount(); ++col) {
            if (e->DBGrid1->isColumnHidden(col))
                continue;
            test::clickCell(e, e->DBGrid1, rows - 1, col);
            test::press(Qt::Key_Return);
            QVERIFY(alive);
        }
        QCOMPARE(e->lineModel()->rowCount(), rows);
        if (leave == S("Esc")) {
            test::clickCell(e, e->DBGrid1, rows - 1, 0);
            test::press(Qt::Key_Escape);
            if (alive && alive->isVisible())
                test::press(Qt::Key_Escape);
        } else if (leave == S("关闭")) {
            e->close();
        }
        test::closeLater();
        if (alive) {
            QVERIFY(e->isEnabled());
            e->quitAction->trigger(); // 退回
            test::closeLater();
        }
        QVERIFY(!alive);
        list->quit->trigger();
        test::closeLater();

        checkOnlyLookedWhileCTypes(c, before, pcC, *other, k.lineTable, blank);
    }

    // The 客户订单 sheet of an order opened on PC B while PC C stores its own sheet (唛头, note,
    // 交货日期): B's 返回 or print with nothing changed writes nothing over C's and says nothing of a
    // posted order (an unposted one's editor says once that C changed it, as for any command);
    // B's note changed as well is refused with the same words and nothing of B's is written.
    void orderSheetOverAnotherPCsSave_data() {
        QTest::addColumn<bool>("posted");
        QTest::addColumn<QString>("b");
        for (bool posted : {true, false})
            for (const char *b : {"返回", "打印", "改备注"})
                QTest::addRow("%s, %s", posted ? "posted" : "unposted", b) << posted << S(b);
    }
    void orderSheetOverAnotherPCsSave() {
        QFETCH(bool, posted);
        QFETCH(QString, b);
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        const Office o = seed(dm, ExportKind::Order, false);
        if (posted &&
            !postExportDoc(c, ExportKind::Order, o.docNo, storedBoxes(c, ExportKind::Order, o.docNo), true,
                           test::otherPCSession(), test::yesToAll())
                 .done())
            QFAIL("the order was not posted");
        c.exec(S("insert into mark (intno, mark, rmark) values ('0000000001', 'M-C', 'FRONT C')"));
        auto other = home.openSecondConnection();
        ExportPrintHooks::preview = [](QWidget *, report::Report &) {};
        m_prompts.messages.clear();

        test::prepareList(dm, ExportKind::Order);
        QWidget main;
        ExportListWindow *list = createExportList(dm, ExportKind::Order, &main);
        list->show();
        QApplication::processEvents();
        ExportEditor *e = test::openFromList<ExportEditor>(list, list->model()->dataset(), o.docNo);
        QVERIFY(e);
        QPointer<ExportEditor> alive(e);
        test::clickCell(e, e->DBGrid1, 0, 0);
        QMap<QString, QStringList> afterC;
        onOrderSheetOpen = [&](OrderSheet *sheet) {
            // C stores its sheet of the same line, as its 返回 does
            SheetStore cs;
            cs.docNo = o.docNo;
            cs.lineKey = sheet->lineKey();
            cs.marks.mark = S("M-C");
            cs.marks.rmark = S("FRONT C");
            cs.note = S("C's note");
            cs.outDate = QDate::currentDate().addDays(60);
            if (posted)
                QVERIFY(storeSheet(*other, cs));
            else
                test::saveOnOtherPC(*other, S("planlist"), o.docNo, [&] { QVERIFY(storeSheet(*other, cs)); });
            afterC = test::tableContents(c, {}, {});
            if (b == S("改备注")) {
                sheet->Memo1->setFocus();
                QTest::keyClicks(sheet->Memo1, S("B's"));
            }
            QTest::mouseClick(b == S("打印") ? sheet->PrintButton : sheet->Button3, Qt::LeftButton);
        };
        e->customerOrderAction->trigger();
        onOrderSheetOpen = nullptr;
        test::closeLater();
        ExportPrintHooks::preview = nullptr;
        QCOMPARE(test::g_errors, QStringList());
        const QStringList changes = test::describeChanges(afterC, test::tableContents(c, {}, {}));
        QVERIFY2(changes.isEmpty(), qPrintable(changes.join(QLatin1Char('\n'))));
        QCOMPARE(c.scalar(S("select remark1 from planlist where intno = :n"), {{"n", o.docNo}}).toString(),
                 S("C's note"));
        const bool refused = !posted || b == S("改备注");
        QCOMPARE(m_prompts.messages.count(kDocumentChanged), refused ? 1 : 0);
        if (alive)
            e->quitAction->trigger();
        test::closeLater();
        QVERIFY(!alive);
        list->quit->trigger();
        test::closeLater();
    }
};

QTEST_MAIN(ExportSeveralPCs)
#include "test_export_severalpcs.moc"
