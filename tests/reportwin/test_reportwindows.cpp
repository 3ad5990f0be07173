// The summary, ledger, statement and journal windows over documents posted through the posting
// code: what each shows against what its fill produced, the pickers by caller code, closing, and
// the fixed forms printed to PDF.
#include "postedfixture.h"

#include "accounts/journal.h"
#include "accounts/ledgers.h"
#include "accounts/reportwindowrules.h"
#include "accounts/statements.h"
#include "accounts/summaries.h"
#include "accounts/ui/banktotal.h"
#include "accounts/ui/custtotal.h"
#include "accounts/ui/custtotalist.h"
#include "accounts/ui/outtotal.h"
#include "accounts/ui/partyreportwindow.h"
#include "accounts/ui/register.h"
#include "accounts/ui/summarywindow.h"
#include "admin/operators.h"
#include "admin/rightsadmin.h"
#include "admin/ui/admindialogs.h"
#include "catalogue/ui/provider.h"
#include "data/dataset.h"
#include "data/datasetmodel.h"
#include "data/dm.h"
#include "data/errors.h"
#include "kit/masterrecord.h"
#include "partners/ui/bank.h"
#include "partners/ui/customer.h"
#include "report/export.h"
#include "report/report.h"
#include "shell/protocols.h"
#include "shell/session.h"
#include "shell/ui/commands.h"
#include "shell/ui/prompts.h"
#include "support/office.h"
#include "support/testhome.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

using namespace mx;
using namespace mx::test;

namespace {

// The customer of the code given to the operator, as the rights window's 保存 stores it (a customer
// given to nobody is the administrator's alone).
void giveCustomer(Connection &c, const QString &no, const QString &code) {
    // The guard lives until the function returns, so both the read and the save of operator no's
    // visibility rows run as the administrator, whatever operator the session holds at the time.
    const AsAdministrator admin;
    // Only the row whose id equals code is switched on; every other row goes back as it was read,
    // so customers already given to the operator stay given and no others are added.
    QList<CustomerVisibilityRow> rows = readCustomerVisibility(c, no);
    for (CustomerVisibilityRow &r : rows)
        if (r.id == code)
            r.visible = true;
    // The whole list is written back, not just the changed row.
    saveCustomerVisibility(c, no, rows);
}

// March 2026: init stores it as the report period before any window opens, so every window is
// expected to open on it.
const ReportPeriod kMarch{QDate(2026, 3, 1), QDate(2026, 3, 31)};
// The whole year, used where a ledger, statement or journal needs its carried-forward row and
// every document posted to the party.
const ReportPeriod kYear{QDate(2026, 1, 1), QDate(2026, 12, 31)};

// Does nothing unless MARVIX_SCREENSHOTS names a folder, so an ordinary run writes no files.
void screenshot(QWidget *w, const QString &name) {
    const QString dir = qEnvironmentVariable("MARVIX_SCREENSHOTS");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    // A fixed size and a short wait let the layout and the grid paint before the grab, so each
    // image shows the same area.
    w->resize(1200, 560);
    QTest::qWait(50);
    w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// Messages and errors the windows show, caught instead of boxes.
QStringList g_shown;
// Its shown is a reference to g_shown, so m_dialogs.shown and g_shown are one list: clearing
// either clears both, and a check on either sees messages from the dialogs, the prompts and the
// error hook alike.
struct CaughtDialogs : AdminDialogs {
    QStringList &shown = g_shown;
    void message(QWidget *, const QString &text) override { shown << text; }
};
// Kind and title are dropped; only the text is kept, in the same list as the dialog messages.
struct CaughtPrompts : Prompts {
    void message(QWidget *, Kind, const QString &, const QString &text) override { g_shown << text; }
};
// Errors routed through setErrorHook are kept with the sender in front, so a failed check shows
// which window raised them.
void caughtError(const std::exception &e, const QString &sender) {
    g_shown << sender + QStringLiteral(": ") + QString::fromUtf8(e.what());
}

// Only the texts are set; no focus leaves the boxes, so no date check runs until the window
// refreshes or a box is left.
void setPeriod(ReportWindow *w, const ReportPeriod &p) {
    w->MaskEdit1->setText(periodText(p.from));
    w->MaskEdit2->setText(periodText(p.to));
}

// The table name goes into the SQL text, the id is bound; a missing row gives a null that reads as
// 0.
double storedBalance(Connection &c, const QString &table, const QString &id) {
    return c.scalar(QStringLiteral("select balance from %1 where id = :p").arg(table), {{"p", id}})
        .toDouble();
}

// Compares the grid's rows with the fill's rows, field by field as numbers or trimmed texts.
void sameRows(ReportWindow *w, const QVector<QVariantMap> &expected, const QStringList &fields) {
    // A failed QCOMPARE returns from the function, so a row-count mismatch stops before expected
    // is indexed past its end.
    QCOMPARE(w->model()->rowCount(), expected.size());
    for (int r = 0; r < expected.size(); ++r)
        for (const QString &f : fields) {
            const QVariant got = w->rows()->value(r, w->rows()->fieldIndex(f));
            const QVariant want = expected[r].value(f);
            // Dates, and billdate whatever type the fill gives it, are compared by day only, so a
            // time part on either side does not count; numbers go through num on both sides so
            // their formatting is ignored; other texts are trimmed so padded fields still match.
            if (want.typeId() == QMetaType::QDateTime || want.typeId() == QMetaType::QDate ||
                f == QLatin1String("billdate"))
                QCOMPARE(got.toDateTime().date(), want.toDateTime().date());
            else if (want.typeId() == QMetaType::Double || want.typeId() == QMetaType::Int ||
                     want.typeId() == QMetaType::LongLong)
                QCOMPARE(num(got), num(want));
            else
                QCOMPARE(got.toString().trimmed(), want.toString().trimmed());
        }
}

// Prints through the window's 打印 into a PDF and gives its text; empty with a skip note when
// pdftotext is missing.
// drawn: the texts as the engine drew them on the pages.
QString printedText(ReportWindow *w, const QString &folder, const QString &name, bool *skipped,
                    QString *drawn) {
    // The PDF is named after the window's menu key, so each form in one folder has its own file.
    const QString pdf = folder + QLatin1Char('/') + name + QStringLiteral(".pdf");
    QString error;
    // The hook stands in for the preview and captures error, pdf and drawn by reference; it is
    // reset right after the click so it never outlives these locals.
    ReportWindow::previewHook = [&](QWidget *, report::Report &r) {
        report::exportPdf(r, pdf, &error);
        *drawn = r.dumpText();
    };
    w->reportClick();
    ReportWindow::previewHook = nullptr;
    // An export that failed or left no file gives empty text without setting skipped, so the
    // caller's text checks fail rather than skip.
    if (!error.isEmpty() || !QFile::exists(pdf)) {
        qWarning() << "no PDF" << error;
        return {};
    }
    // A missing pdftotext sets skipped after the engine's text is already in drawn, so the caller
    // can still check what was drawn before it skips.
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (tool.isEmpty()) {
        *skipped = true;
        return {};
    }
    QProcess p;
    // -layout keeps the columns on their lines and "-" sends the text to standard output; after
    // twenty seconds whatever was written so far is returned.
    p.start(tool, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

// Qt Test runs init before and cleanup after each private slot, so every test starts on a new home
// with the standard posted book, a new main window and fresh hooks.
class ReportWindows : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void everyMenuItemOpensItsWindowAndClosesBackToTheMenu();
    void salesSummaryShowsWhatItsFillProduced();
    void summaryTotalsOverNoRowsReadZero();
    void ledgerStatementAndJournalCloseOnTheStoredBalance();
    void partyPickersWriteIntoTheirBoxesByCallerCode();
    void closingWithThePickerOpenTakesItAlong();
    void unknownCodesShowTheirMessage();
    void anUnknownCodeClearsWhatTheKnownOneShowed();
    void printedFormsHoldPeriodPartyAndClosingFigure();
    void periodBoxesTakeDigitsAndMoveOnEnter();
    void anEmptyPeriodBoxStopsTheRefresh();
    void salesPrintShowsWhatTheWindowShows();
    void everyWindowShowsWhatItsFillProduced();
    void partyReportsWriteTheirMemoWithoutTheMasterWindow();
    void summariesFollowTheCodeTyped();
    void aPartyTheOperatorMayNotSeeShowsNothing();
    void theMemoNeedsTheRightToChangeTheParty();
    void aSettledPartyNeverShowsMinusZero();

private:
    // m_home owns the data module and its connection; m_main is the parent of every window opened
    // through the commands, and cleanup resets it first so those windows are destroyed before the
    // home.
    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<QWidget> m_main;
    // Installed in init and removed in cleanup; both write into g_shown.
    CaughtDialogs m_dialogs;
    CaughtPrompts m_prompts;
    Tfrdm &dm() { return m_home->dm(); }
    // A second customer and a second manufacturer under the names of the first, with documents of
    // their own in March; their codes.
    std::pair<QString, QString> twinsOfOneName();
    // The connection of the home's data module; the reference fills, the stored balances and the
    // SQL checks all go through it.
    Connection &conn() { return m_home->dm().ADOCon; }
    // Runs the menu command against m_main, then scans m_main's direct children for a visible
    // widget of type W; if several match the last one found wins, and nullptr comes back when the
    // command opened none of that type, which each test checks before using the window.
    template <class W> W *open(const char *key) {
        m_main->setEnabled(false); // as the menu does
        CommandTable::instance().run(QString::fromLatin1(key), m_main.get());
        W *found = nullptr;
        for (QObject *o : m_main->children())
            if (auto *w = qobject_cast<W *>(o); w && w->isVisible())
                found = w;
        return found;
    }
};

// Builds the home, posts the standard book through its data module, stores March as the report
// period, then shows the main window and hooks the message boxes and errors; the period is stored
// before any window opens because each window reads it on opening.
void ReportWindows::init() {
    m_home = std::make_unique<TestHome>();
    // The result is discarded; the call is made once before PostedBook uses the data module.
    m_home->dm();
    PostedBook book(dm());
    book.standard();
    storeReportPeriod(conn(), kMarch);
    m_main = std::make_unique<QWidget>();
    m_main->show();
    registerAccountsCommands();
    // Clears g_shown too, so messages left by an earlier test do not count here.
    m_dialogs.shown.clear();
    AdminDialogs::install(&m_dialogs);
    Prompts::install(&m_prompts);
    setErrorHook(&caughtError);
}

// The hooks are removed before the windows and the home go, so nothing shown during teardown is
// routed into this test's objects; m_main is reset before m_home so its child windows are
// destroyed first.
void ReportWindows::cleanup() {
    AdminDialogs::install(nullptr);
    Prompts::install(nullptr);
    setErrorHook(nullptr);
    m_main.reset();
    m_home.reset();
}

void ReportWindows::everyMenuItemOpensItsWindowAndClosesBackToTheMenu() {
    // Each menu key with the window title it must open under.
    const QList<std::pair<const char *, const char *>> items = {
        {"M51", "进货汇总表"},   {"M52", "进货退货汇总表"}, {"M53", "付款汇总表"},
        {"M54", "供应商汇总帐"}, {"M55", "厂家对帐表"},     {"M56", "销售汇总表"},
        {"M57", "销售退货汇表"}, {"M58", "收款汇总表"},     {"M59", "客户汇总表"},
        {"M5A", "客户对帐表"},   {"M5B", "银行转帐汇总表"}, {"M5C", "现金银行流水帐"}};
    // For each key: the title, the stored period in both boxes, then 取消 must delete the window and
    // re-enable the main window that open disabled.
    for (const auto &[key, caption] : items) {
        auto *w = open<ReportWindow>(key);
        QVERIFY2(w, key);
        QCOMPARE(w->windowTitle(), QString::fromUtf8(caption));
        // each opens on the stored period
        QCOMPARE(w->MaskEdit1->text(), periodText(kMarch.from));
        QCOMPARE(w->MaskEdit2->text(), periodText(kMarch.to));
        QPointer<ReportWindow> p(w);
        w->cancelClick();
        // Deletion is deferred, so the posted DeferredDelete events are run before the QPointer is
        // checked for null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!p);
        QVERIFY(m_main->isEnabled());
    }
    // No message may have been shown by any of the twelve windows.
    QVERIFY2(m_dialogs.shown.isEmpty(), qPrintable(m_dialogs.shown.join('|')));
}

void ReportWindows::salesSummaryShowsWhatItsFillProduced() {
    auto *w = open<Tfrouttotal>("M56");
    QVERIFY(w);
    // the currency box starts empty with the currencies listed
    QCOMPARE(w->ComboBox1->currentText(), QString());
    QCOMPARE(w->ComboBox1->count(), 3); // the fixture's two and the new office's RMB
    // The reference fill, with an empty party filter, computed straight from the posting code over
    // March.
    const SummaryResult r = refreshSummary(conn(), DocKind::Sales, kMarch, {});
    w->refreshClick();
    sameRows(w, readRows(conn(), r.lines), {"billdate", "customerid", "sphh", "sl", "amount", "pay"});
    // Money totals show two decimals, the counts hjsl and hjss none; the figures are those of the
    // standard book for March.
    QCOMPARE(w->totalBox("amount")->text(), QStringLiteral("134.00"));
    QCOMPARE(w->totalBox("hjsl")->text(), QStringLiteral("19"));
    QCOMPARE(w->totalBox("hjss")->text(), QStringLiteral("6"));
    QCOMPARE(w->totalBox("deduck")->text(), QStringLiteral("5.00"));
    QCOMPARE(w->totalBox("pay")->text(), QStringLiteral("20.00"));
    QCOMPARE(w->totalBox("rest")->text(), QStringLiteral("134.00"));
    screenshot(w, QStringLiteral("summary"));
    // 分类汇总: one row per sample
    w->Button1Click();
    QCOMPARE(w->model()->rowCount(), 3);
    // The first per-sample row is H1, the first of the three samples.
    QCOMPARE(w->cellText(0, "sphh"), QStringLiteral("H1"));
    // leaving the code box with a known customer sets the currency, and the next refresh sums it only
    w->Edit2->setText(QStringLiteral("C02"));
    w->partyCodeLeft();
    QCOMPARE(w->ComboBox1->currentText(), QStringLiteral("美元"));
    w->refreshClick();
    // C02's lines alone: one row, 24.00 in all.
    QCOMPARE(w->model()->rowCount(), 1);
    QCOMPARE(w->totalBox("amount")->text(), QStringLiteral("24.00"));
    w->close();
}

void ReportWindows::summaryTotalsOverNoRowsReadZero() {
    auto *w = open<Tfrouttotal>("M56");
    QVERIFY(w);
    // from later than to
    setPeriod(w, {kMarch.to, kMarch.from});
    w->refreshClick();
    // A period that ends before it begins lists nothing and every total reads zero: money boxes as
    // 0.00, count boxes as 0.
    QCOMPARE(w->model()->rowCount(), 0);
    for (const char *c : {"amount", "deduck", "pay", "rest"})
        QCOMPARE(w->totalBox(c)->text(), QStringLiteral("0.00"));
    for (const char *c : {"hjss", "hjsl"})
        QCOMPARE(w->totalBox(c)->text(), QStringLiteral("0"));
    // the period was stored as typed
    QCOMPARE(storedReportPeriod(conn()).from, kMarch.to);
    w->close();
    // A reversed period is not refused with a message.
    QVERIFY(m_dialogs.shown.isEmpty());
}

void ReportWindows::ledgerStatementAndJournalCloseOnTheStoredBalance() {
    {
        auto *w = open<Tfrcusttotal>("M59");
        QVERIFY(w);
        QCOMPARE(w->model()->rowCount(), 0); // built only when asked
        setPeriod(w, kYear);
        // Leaving the code box looks the customer up and fills the name box and the memo from its
        // row before any refresh.
        w->Edit9->setText(QStringLiteral("C01"));
        w->partyCodeLeft();
        QCOMPARE(w->Edit10->text(), QStringLiteral("甲公司"));
        QCOMPARE(w->Memo1->toPlainText(), QStringLiteral("月底对帐"));
        w->refreshClick();
        // The reference ledger uses the same code and the memo the box shows; the grid is
        // refreshed again after it runs so both read the same stored state.
        const QVector<QVariantMap> want =
            readRows(conn(), refreshLedger(conn(), PartySide::Customer, kYear, {"C01", "月底对帐"}).rows);
        w->refreshClick();
        sameRows(w, want, {"billdate", "billname", "spmc", "amount", "deduck", "pay", "rest"});
        // The last row's rest, the closing figure, must equal the balance stored on the customer
        // row by posting.
        QCOMPARE(num(w->rows()->value(w->rows()->recordCount() - 1, w->rows()->fieldIndex("rest"))),
                 storedBalance(conn(), "customer", "C01"));
        // The first row is the carried-forward balance, since the year's ledger opens on it.
        QCOMPARE(w->cellText(0, "spmc"), QStringLiteral("上期结余"));
        screenshot(w, QStringLiteral("ledger"));
        w->close();
    }
    {
        auto *w = open<Tfrcusttotalist>("M5A");
        QVERIFY(w);
        setPeriod(w, kMarch);
        // The code is set without leaving the box, so the memo stays empty and the reference
        // statement is built with an empty memo.
        w->Edit9->setText(QStringLiteral("C01"));
        w->refreshClick();
        const QVector<QVariantMap> want =
            readRows(conn(), refreshStatement(conn(), PartySide::Customer, kMarch, {"C01", ""}).rows);
        sameRows(w, want, {"billdate", "billname", "balance", "amount", "deduck", "pay", "rest"});
        QCOMPARE(num(w->rows()->value(w->rows()->recordCount() - 1, w->rows()->fieldIndex("rest"))),
                 storedBalance(conn(), "customer", "C01"));
        // the memo is the party's statement remark
        QCOMPARE(conn().scalar("select remark1 from customer where id = 'C01'").toString(), QString());
        screenshot(w, QStringLiteral("statement"));
        w->close();
    }
    {
        auto *w = open<Tfrbanktotal>("M5C");
        QVERIFY(w);
        // opens on 101 and shows its journal at once
        QCOMPARE(w->Edit3->text(), QStringLiteral("101"));
        QCOMPARE(w->Edit4->text(), QStringLiteral("现金"));
        QVERIFY(w->model()->rowCount() > 1);
        setPeriod(w, kYear);
        w->refreshClick();
        // The year's journal of account 101 as the fill builds it; its closing rest must equal the
        // bank row's stored balance.
        const QVector<QVariantMap> want = readRows(conn(), refreshJournal(conn(), kYear, "101").rows);
        sameRows(w, want, {"billdate", "billname", "customername", "amount", "pay", "rest"});
        QCOMPARE(num(w->rows()->value(w->rows()->recordCount() - 1, w->rows()->fieldIndex("rest"))),
                 storedBalance(conn(), "bank", "101"));
        screenshot(w, QStringLiteral("journal"));
        w->close();
    }
    // None of the three windows showed a message.
    QVERIFY2(m_dialogs.shown.isEmpty(), qPrintable(m_dialogs.shown.join('|')));
}

void ReportWindows::partyPickersWriteIntoTheirBoxesByCallerCode() {
    {
        auto *w = open<Tfrouttotal>("M56");
        QVERIFY(w);
        // The picker is created as a child of the summary, which is how findChild finds it; it
        // carries the caller code that tells it where to write its pick.
        w->openPartyPicker();
        auto *picker = w->findChild<TFrcustomer *>();
        QVERIFY(picker);
        QCOMPARE(picker->callerCode(), int(CallerCodes::SalesSummary));
        QVERIFY(picker->isVisible());
        QVERIFY(w->isEnabled()); // the summary stays usable
        // whatever group the window shows at first: every customer
        picker->dataset()->close();
        picker->dataset()->setSql(QStringLiteral("SELECT * from customer"));
        picker->dataset()->open();
        // locate moves the picker's current row to C02; pickClick writes that code into the
        // summary's Edit2 and schedules the picker's deletion, which the posted events then run.
        QVERIFY(picker->dataset()->locate("id", "C02"));
        picker->pickClick();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(w->Edit2->text(), QStringLiteral("C02"));
        w->close();
    }
    {
        auto *w = open<Tfrbanktotal>("M5C");
        QVERIFY(w);
        w->openPartyPicker();
        auto *picker = w->findChild<TFrbank *>();
        QVERIFY(picker);
        // The bank picker is opened under the journal's caller code and its pick lands in Edit3,
        // the journal's account box.
        QCOMPARE(picker->callerCode(), int(CallerCodes::CashBankJournal));
        QVERIFY(picker->dataset()->locate("id", "102"));
        picker->pickClick();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(w->Edit3->text(), QStringLiteral("102"));
        w->close();
    }
    // the supplier window writes into the supplier ledger's Edit9 and the purchase summary's Edit1
    for (auto [key, box] : {std::pair{"M54", "Edit9"}, std::pair{"M51", "Edit1"}}) {
        auto *w = open<ReportWindow>(key);
        QVERIFY(w);
        w->openPartyPicker();
        auto *picker = w->findChild<TFrprovider *>();
        QVERIFY(picker);
        // No row is located after reopening, so the pick takes the dataset's first current row,
        // which must be kPostedMaker.
        picker->dataset()->close();
        picker->dataset()->setSql(QStringLiteral("SELECT * from provider"));
        picker->dataset()->open();
        picker->pickClick();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(w->findChild<QLineEdit *>(QString::fromLatin1(box))->text(),
                 QString::fromLatin1(kPostedMaker));
        w->close();
    }
    // the ledger and statement codes
    for (auto [key, code] :
         {std::pair{"M59", 11}, std::pair{"M54", 15}, std::pair{"M5A", 17}, std::pair{"M55", 18},
          std::pair{"M51", 20}, std::pair{"M52", 22}, std::pair{"M53", 24}, std::pair{"M57", 21},
          std::pair{"M58", 23}, std::pair{"M5B", 38}}) {
        // Each picker is looked up through the MasterListWindow base, so customer, supplier and
        // bank pickers alike; only the caller code each window passes is pinned, and each window
        // is closed without picking.
        auto *w = open<ReportWindow>(key);
        QVERIFY2(w, key);
        w->openPartyPicker();
        auto *picker = w->findChild<MasterListWindow *>();
        QVERIFY2(picker, key);
        QCOMPARE(picker->callerCode(), code);
        w->close();
    }
}

void ReportWindows::closingWithThePickerOpenTakesItAlong() {
    // The customer statement with its customer picker open.
    auto *w = open<Tfrcusttotalist>("M5A");
    QVERIFY(w);
    w->openPartyPicker();
    QPointer<TFrcustomer> picker = w->findChild<TFrcustomer *>();
    QVERIFY(picker);
    w->close();
    // The picker is a child of the window, so closing and deleting the window takes it along; once
    // the deferred deletes run the QPointer reads null and the main window is enabled again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!picker);
    QVERIFY(m_main->isEnabled());
}

void ReportWindows::unknownCodesShowTheirMessage() {
    auto *w = open<Tfrbanktotal>("M5C");
    QVERIFY(w);
    // The journal already shows account 101's rows; their count is kept to check that a failed
    // refresh leaves them.
    const int rows = w->model()->rowCount();
    w->Edit3->setText(QStringLiteral("999"));
    w->refreshClick();
    // once, and the grid keeps what it showed
    QCOMPARE(m_dialogs.shown, QStringList{QStringLiteral("查无此银行编号！")});
    QCOMPARE(w->model()->rowCount(), rows);
    m_dialogs.shown.clear();
    // An empty code gives its own message, not the unknown-code one.
    w->Edit3->setText(QString());
    w->refreshClick();
    QCOMPARE(m_dialogs.shown, QStringList{QStringLiteral("银行编号不能为空！")});
    w->close();
    m_dialogs.shown.clear();
    // The ledger checks the code as soon as the box is left, before any refresh.
    auto *l = open<Tfrcusttotal>("M59");
    l->Edit9->setText(QStringLiteral("C99"));
    l->partyCodeLeft();
    QCOMPARE(m_dialogs.shown, QStringList{QStringLiteral("查无此客户号！")});
    l->close();
}

// A summary's code box: a known code and 刷新, then an unknown code typed and left with Tab. The
// message, and neither the known party's name nor its figures stay under the new code.
void ReportWindows::anUnknownCodeClearsWhatTheKnownOneShowed() {
    // For each summary: its menu key, a code that exists, one no party has, and the message the
    // unknown one must give.
    const struct {
        const char *key, *known, *unknown, *message;
    } cases[] = {{"M58", "C01", "C99", "查无此客户编号！"},
                 {"M53", kPostedMaker, "P99", "查无此供应商号！"},
                 {"M5B", "102", "999", "查无此银行编号！"},
                 {"M56", "C01", "C99", "查无此客户号！"}};
    for (const auto &k : cases) {
        auto *w = open<SummaryWindow>(k.key);
        QVERIFY2(w, k.key);
        // The window is made active so the key clicks and the Tab reach its code box and move the
        // focus as they would for the operator.
        w->activateWindow();
        QApplication::setActiveWindow(w);
        setPeriod(w, kYear);
        // Selecting all and typing replaces what the box held; Tab leaves the box, which runs the
        // window's lookup, and processEvents lets it finish.
        const auto typeAndTab = [w](const char *code) {
            w->partyCode->setFocus(Qt::MouseFocusReason);
            w->partyCode->selectAll();
            QTest::keyClicks(w->partyCode, QString::fromUtf8(code));
            QTest::keyClick(w->partyCode, Qt::Key_Tab);
            QApplication::processEvents();
        };
        // the name box beside the code; the sales windows have none
        QLineEdit *name = w->partyCode == w->Edit1 ? w->Edit2 : nullptr;
        typeAndTab(k.known);
        QVERIFY2(g_shown.isEmpty(), qPrintable(g_shown.join('|')));
        if (name)
            QVERIFY2(!name->text().isEmpty(), k.key);
        // 刷新 is clicked as the operator clicks it; with a known code the grid must list rows and
        // the amount total must not be zero.
        QTest::mouseClick(w->refresh, Qt::LeftButton);
        QVERIFY2(w->model()->rowCount() > 0, k.key);
        QVERIFY2(num(w->totalBox(QStringLiteral("amount"))->text()) != 0, k.key);

        // The unknown code must give its message once, empty the name box, clear the grid and set
        // every total shown to zero.
        typeAndTab(k.unknown);
        QCOMPARE(g_shown, QStringList{QString::fromUtf8(k.message)});
        g_shown.clear();
        if (name)
            QCOMPARE(name->text(), QString());
        QCOMPARE(w->model()->rowCount(), 0);
        // A window without one of these total boxes returns null for it, so only the boxes it has
        // are checked.
        for (const char *c : {"amount", "deduck", "pay", "hjss", "hjsl", "rest"})
            if (QLineEdit *box = w->totalBox(QString::fromLatin1(c)))
                QVERIFY2(num(box->text()) == 0, qPrintable(QString::fromLatin1(k.key) + u' ' + box->text()));
        w->close();
        QApplication::processEvents();
    }
}

void ReportWindows::printedFormsHoldPeriodPartyAndClosingFigure() {
    QTemporaryDir out;
    // Setting MARVIX_KEEP_PRINTS keeps the temporary folder and its PDFs after the test.
    if (!qEnvironmentVariableIsEmpty("MARVIX_KEEP_PRINTS"))
        out.setAutoRemove(false);
    bool skipped = false;
    const QString march =
        QStringLiteral("汇总日期从%1到%2").arg(periodText(kMarch.from), periodText(kMarch.to));
    const QString year = QStringLiteral("汇总日期从%1到%2").arg(periodText(kYear.from), periodText(kYear.to));
    // Balances in the form's two-decimal style, e.g. 1234.5 gives "1234.50".
    auto money = [](double v) { return QString::number(v, 'f', 2); };
    struct Case {
        const char *key;
        // An empty code with a box named means the box is left empty and the window refreshes for
        // every party.
        const char *setCode; // object name of the party box, or none
        const char *code;
        ReportPeriod period;
        QStringList expected; // in the PDF's text
    };
    // The stored balances are read before any window opens; each party form must print its closing
    // figure as one of these.
    const double c01 = storedBalance(conn(), "customer", "C01");
    const double p01 = storedBalance(conn(), "provider", kPostedMaker);
    const double cash = storedBalance(conn(), "bank", "101");
    const QList<Case> cases = {
        {"M56", nullptr, nullptr, kMarch, {march, "销售统计单", "134.00", "20.00"}},
        {"M57", nullptr, nullptr, kMarch, {march, "销售退货统计单", "10.00"}},
        {"M51", "Edit1", "", kMarch, {march, "进货统计单", "30.00"}},
        {"M52", "Edit1", "", kMarch, {march, "进货退货统计单", "6.00"}},
        {"M58", "Edit1", "", kMarch, {march, "收款汇总单", "60.00"}},
        {"M53", "Edit1", "", kMarch, {march, "付款汇总单", "15.00"}},
        {"M5B", "Edit1", "", kMarch, {march, "转帐汇总单", "工行", "100.00"}},
        {"M59", "Edit9", "C01", kYear, {year, "客户汇总表", "甲公司", "021-1234", "月底对帐", money(c01)}},
        {"M54", "Edit9", kPostedMaker, kYear, {year, "供应商流水帐", "丙厂", "0571-88", money(p01)}},
        {"M5A", "Edit9", "C01", kMarch, {march, "客户对帐表", "甲公司", money(c01)}},
        {"M55", "Edit9", kPostedMaker, kYear, {year, "厂家对帐表", "丙厂", money(p01)}},
        {"M5C", "Edit3", "101", kYear, {year, "现金流水帐", "现金", money(cash)}},
    };
    for (const Case &k : cases) {
        auto *w = open<ReportWindow>(k.key);
        QVERIFY2(w, k.key);
        setPeriod(w, k.period);
        // A box is filled and left only when both its name and a non-empty code are given; the ""
        // cases refresh with the box as it opened.
        if (k.setCode && *k.code) {
            w->findChild<QLineEdit *>(QString::fromLatin1(k.setCode))->setText(QString::fromUtf8(k.code));
            w->partyCodeLeft(); // fills the name and the memo
        }
        w->refreshClick();
        QString drawn;
        const QString text = printedText(w, out.path(), QString::fromLatin1(k.key), &skipped, &drawn);
        // The window is closed before the checks, so a failed check does not leave it open.
        w->close();
        // the party's code as drawn on the page
        if (k.code && *k.code)
            QVERIFY2(drawn.contains(QLatin1Char('\t') + QString::fromUtf8(k.code) + QLatin1Char('\n')),
                     qPrintable(drawn));
        // QSKIP leaves the whole test function, so once pdftotext is missing the later forms are
        // not printed or checked.
        if (skipped)
            QSKIP("pdftotext (poppler-utils) is not installed: the printed text cannot be read back");
        // Every expected text, period line, form title, party details and figures, must appear in
        // the PDF's text.
        for (const QString &e : k.expected)
            QVERIFY2(text.contains(e), qPrintable(QStringLiteral("%1: %2 not in\n%3").arg(k.key, e, text)));
    }
    QVERIFY2(m_dialogs.shown.isEmpty(), qPrintable(m_dialogs.shown.join('|')));
}

// The ledgers and statements keep the memo in the party's row: an operator whose 客户资料 or 厂家资料
// is closed refreshes and prints them all the same, the memo stored, nothing refused.
void ReportWindows::partyReportsWriteTheirMemoWithoutTheMasterWindow() {
    const struct {
        // Menu key, party code, the party's table, and the master window's menu item closed to the
        // operator.
        const char *key, *code, *table, *closed;
    } cases[] = {
        {"M59", "C01", "customer", "M24"},
        {"M5A", "C01", "customer", "M24"},
        {"M54", kPostedMaker, "provider", "M22"},
        {"M55", kPostedMaker, "provider", "M22"},
    };
    for (const auto &k : cases) {
        // Operator 005's configo rows are deleted as the administrator before each case, so the
        // item closed for the previous case does not stay closed.
        mx::test::adminExec(conn(), QStringLiteral("delete from configo where bh='005'"));
        withoutMenuItem(conn(), QStringLiteral("005"), QString::fromLatin1(k.closed));
        // 005 is given C01, so the customer code is one the operator may see.
        giveCustomer(conn(), QStringLiteral("005"), QStringLiteral("C01"));
        session().OperatorNo = QStringLiteral("005");
        auto *w = open<ReportWindow>(k.key);
        QVERIFY2(w, k.key);
        setPeriod(w, kYear);
        w->partyCode->setText(QString::fromUtf8(k.code));
        w->partyCodeLeft();
        // All four cases are party windows; the cast gives access to the memo box, which the check
        // requires.
        auto *party = dynamic_cast<PartyReportWindow *>(w);
        QPlainTextEdit *memo = party ? party->Memo1 : nullptr;
        QVERIFY2(memo, k.key);
        // The memo text ends with the key, so the stored remark shows which window wrote it.
        memo->setPlainText(QStringLiteral("对帐备注") + QString::fromLatin1(k.key));
        QTest::mouseClick(w->refresh, Qt::LeftButton);
        QVERIFY2(w->model()->rowCount() > 0, k.key);
        bool printed = false;
        // The hook only records that 打印 reached the preview; no form is rendered.
        ReportWindow::previewHook = [&](QWidget *, report::Report &) { printed = true; };
        QTest::mouseClick(w->report, Qt::LeftButton);
        ReportWindow::previewHook = nullptr;
        QVERIFY2(printed, k.key);
        // After 刷新 and 打印 the party's remark1 holds the memo typed, though the master window's
        // menu item is closed to 005.
        QCOMPARE(
            conn()
                .scalar(
                    QStringLiteral("select remark1 from %1 where id = :p").arg(QString::fromLatin1(k.table)),
                    {{"p", QString::fromUtf8(k.code)}})
                .toString(),
            QStringLiteral("对帐备注") + QString::fromLatin1(k.key));
        w->close();
        QVERIFY2(m_dialogs.shown.isEmpty(), qPrintable(m_dialogs.shown.join('|')));
        QVERIFY2(g_shown.isEmpty(), qPrintable(g_shown.join('|')));
    }
}

void ReportWindows::periodBoxesTakeDigitsAndMoveOnEnter() {
    auto *w = open<Tfrcusttotal>("M59");
    QVERIFY(w);
    w->activateWindow();
    QApplication::setActiveWindow(w);
    w->MaskEdit1->setFocus();
    w->MaskEdit1->clear();
    // The mask drops the letter and the typed separators and keeps the digits in place, giving
    // 2026-03-01.
    QTest::keyClicks(w->MaskEdit1, QStringLiteral("2026x-03/0a1"));
    QCOMPARE(w->MaskEdit1->text(), QStringLiteral("2026-03-01"));
    w->MaskEdit1->setText(periodText(kMarch.from));
    // Return moves the focus from the from box to the to box.
    QTest::keyClick(w->MaskEdit1, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), w->MaskEdit2);
    // the ledger goes on to the party code, not to the refresh
    QTest::keyClick(w->MaskEdit2, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), w->Edit9);
    // Moving through the boxes with Return refreshed nothing.
    QCOMPARE(w->model()->rowCount(), 0);
    // 本月
    w->Button1Click();
    // The 本月 button fills the month of the day the test runs, so the expected texts are computed
    // from the current date the same way.
    QCOMPARE(w->MaskEdit1->text(), periodText(monthOf(QDate::currentDate()).from));
    QCOMPARE(w->MaskEdit2->text(), periodText(monthOf(QDate::currentDate()).to));
    // leaving a period box that holds no date says so and keeps the focus there
    w->MaskEdit1->setText(QStringLiteral("2026-02-30"));
    w->MaskEdit1->setFocus();
    g_shown.clear(); // leaving the empty code box said its message
    // Tab focus to the code box leaves the from box holding a day February does not have.
    w->Edit9->setFocus(Qt::TabFocusReason);
    QCOMPARE(g_shown, QStringList{QStringLiteral("2026-02-30是无效日期!")});
    QCOMPARE(QApplication::focusWidget(), w->MaskEdit1);
    w->close();
    // the summaries refresh on Enter in the to box
    g_shown.clear();
    auto *s = open<Tfrouttotal>("M56");
    QApplication::setActiveWindow(s);
    // The code is set without leaving the box, and Return in the to box refreshes with it: C02's
    // one row.
    s->Edit2->setText(QStringLiteral("C02"));
    s->MaskEdit2->setFocus();
    QTest::keyClick(s->MaskEdit2, Qt::Key_Return);
    QCOMPARE(s->model()->rowCount(), 1);
    s->close();
}

void ReportWindows::anEmptyPeriodBoxStopsTheRefresh() {
    auto *w = open<Tfrouttotal>("M56");
    QVERIFY(w);
    // The sales summary lists the stored period's four rows as soon as it opens.
    QCOMPARE(w->model()->rowCount(), 4);
    w->MaskEdit1->clear();
    // A cleared mask box still shows its blanks and separators, so the text holds no date.
    QCOMPARE(w->MaskEdit1->displayText(), QStringLiteral("    -  -  "));
    w->refreshClick();
    // the conversion error, and nothing else changes
    QCOMPARE(g_shown.size(), 1);
    QVERIFY2(g_shown.first().contains(QStringLiteral("不是有效的日期")), qPrintable(g_shown.first()));
    // Neither the grid nor the stored period changed.
    QCOMPARE(w->model()->rowCount(), 4);
    QCOMPARE(storedReportPeriod(conn()).from, kMarch.from);
    w->close();
}

void ReportWindows::salesPrintShowsWhatTheWindowShows() {
    auto *w = open<Tfrouttotal>("M56");
    QVERIFY(w);
    w->Button1Click();                        // one row per sample
    w->Edit2->setText(QStringLiteral("C02")); // changed, not refreshed
    QStringList codes;
    // Each drawn line holds tab-separated fields; for the sample-code field everything from the
    // fourth field on is kept, one entry per printed row.
    ReportWindow::previewHook = [&](QWidget *, report::Report &r) {
        r.prepare();
        for (const QString &line : r.dumpText().split(QLatin1Char('\n')))
            if (line.contains(QStringLiteral("\tQRDBText_sphh\t")))
                codes << line.section(QLatin1Char('\t'), 3);
    };
    w->reportClick();
    ReportWindow::previewHook = nullptr;
    // The print follows the per-sample grid as shown, not the C02 typed after it.
    QCOMPARE(codes, (QStringList{"H1", "H2", "H3"}));
    // the other summaries refresh first
    w->close();
    auto *r = open<ReportWindow>("M57");
    // A one-day period, March 31; the hook records the grid's rows at the moment of the preview,
    // and 0 means the window refreshed on the new period before printing.
    setPeriod(r, {kMarch.to, kMarch.to});
    int rows = -1;
    ReportWindow::previewHook = [&](QWidget *, report::Report &) { rows = r->model()->rowCount(); };
    r->reportClick();
    ReportWindow::previewHook = nullptr;
    QCOMPARE(rows, 0);
    r->close();
}

void ReportWindows::everyWindowShowsWhatItsFillProduced() {
    // The fields compared for every summary line against its fill.
    const QStringList lineFields{"billdate", "customername", "sphh", "spmc", "amount", "deduck", "pay"};
    for (auto [key, kind] : {std::pair{"M51", DocKind::Purchase}, std::pair{"M52", DocKind::PurchaseReturn},
                             std::pair{"M53", DocKind::Payment}, std::pair{"M56", DocKind::Sales},
                             std::pair{"M57", DocKind::SalesReturn}, std::pair{"M58", DocKind::Receipt},
                             std::pair{"M5B", DocKind::Transfer}}) {
        auto *w = open<SummaryWindow>(key);
        QVERIFY2(w, key);
        setPeriod(w, kMarch);
        w->refreshClick();
        // The same kind and period as the window, with an empty party filter, since the window's
        // code box is left as it opened.
        const SummaryResult r = refreshSummary(conn(), kind, kMarch, {});
        sameRows(w, readRows(conn(), r.lines), lineFields);
        QVERIFY2(w->model()->rowCount() > 0, key);
        // The amount box must show the fill's total formatted by totalText with two decimals.
        QCOMPARE(w->totalBox("amount")->text(), totalText(r.totals.amount, 2));
        w->close();
    }
    const QStringList rowFields{"billdate", "billname", "amount", "deduck", "pay", "rest"};
    {
        auto *w = open<ReportWindow>("M54");
        setPeriod(w, kYear);
        // The code is set without leaving the box, so the memo stays empty, as in the reference
        // ledger.
        w->findChild<QLineEdit *>("Edit9")->setText(kPostedMaker);
        w->refreshClick();
        sameRows(w,
                 readRows(conn(), refreshLedger(conn(), PartySide::Supplier, kYear, {kPostedMaker, ""}).rows),
                 rowFields);
        QCOMPARE(num(w->rows()->value(w->rows()->recordCount() - 1, w->rows()->fieldIndex("rest"))),
                 storedBalance(conn(), "provider", kPostedMaker));
        w->close();
    }
    {
        auto *w = open<ReportWindow>("M55");
        setPeriod(w, kYear);
        w->findChild<QLineEdit *>("Edit9")->setText(kPostedMaker);
        w->refreshClick();
        sameRows(
            w,
            readRows(conn(), refreshStatement(conn(), PartySide::Supplier, kYear, {kPostedMaker, ""}).rows),
            rowFields);
        QCOMPARE(num(w->rows()->value(w->rows()->recordCount() - 1, w->rows()->fieldIndex("rest"))),
                 storedBalance(conn(), "provider", kPostedMaker));
        w->close();
    }
    // None of the summaries, the ledger or the statement showed a message.
    QVERIFY2(g_shown.isEmpty(), qPrintable(g_shown.join('|')));
}

namespace {

// A box typed into as the operator does and left with Tab; an empty text empties it.
void typeAndTab(QLineEdit *box, const QString &text) {
    // Delete after selecting all empties the box even when text is empty; Tab leaves it, which
    // runs the window's lookup, and processEvents lets queued work finish.
    box->setFocus(Qt::MouseFocusReason);
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Tab);
    QApplication::processEvents();
}

// What 打印 draws: the printed rows' party codes or names (the column the form has), and the sum
// printed under the amount column.
struct Printed {
    // One count per drawn billdate field, that is per printed row.
    int rows = 0;
    // The text of the amount expression's last drawn line, from its fourth tab-separated field on.
    QString amount;
};
Printed printRows(ReportWindow *w) {
    Printed p;
    // prepare lays out the pages before dumpText, so the dump holds every drawn field.
    ReportWindow::previewHook = [&](QWidget *, report::Report &r) {
        r.prepare();
        for (const QString &line : r.dumpText().split(QLatin1Char('\n'))) {
            if (line.contains(QStringLiteral("\tQRDBText_billdate\t")))
                ++p.rows;
            if (line.contains(QStringLiteral("\tQRExpr_amount\t")))
                p.amount = line.section(QLatin1Char('\t'), 3);
        }
    };
    // 打印 is clicked as the operator clicks it, then the hook is removed.
    QTest::mouseClick(w->report, Qt::LeftButton);
    ReportWindow::previewHook = nullptr;
    return p;
}

} // namespace

std::pair<QString, QString> ReportWindows::twinsOfOneName() {
    // Customer C03, and a new manufacturer whose code is kept as given back.
    const QString customer = addCustomer(dm(), QStringLiteral("丁公司"), {{"id", QStringLiteral("C03")}}).code;
    const QString maker = addManufacturer(dm(), QStringLiteral("戊厂")).code;
    // renamed after the editor's question "该名称已存在,是否要保存这次修改?" was answered 是
    conn().exec(QStringLiteral("update customer set name = '甲公司' where id = 'C03'"));
    conn().exec(QStringLiteral("update provider set name = '丙厂' where id = :p"), {{"p", maker}});
    PostedBook book(dm());
    // Posts March documents of every kind for each twin, receipts and payments through account
    // 102, so each summary has lines under both codes that share one name.
    book.goods(DocKind::Sales, customer, {2026, 3, 15}, {{"0000000003", "托盘", 0, 1, 2, 8}});
    book.goods(DocKind::SalesReturn, customer, {2026, 3, 16}, {{"0000000003", "托盘", 0, 1, 1, 8}});
    book.money(DocKind::Receipt, customer, {2026, 3, 15}, QStringLiteral("102"), 500);
    book.goods(DocKind::Purchase, maker, {2026, 3, 15}, {{"0000000003", "托盘", 0, 1, 5, 4}});
    book.goods(DocKind::PurchaseReturn, maker, {2026, 3, 16}, {{"0000000003", "托盘", 0, 1, 1, 4}});
    book.money(DocKind::Payment, maker, {2026, 3, 15}, QStringLiteral("102"), 7);
    return {customer, maker};
}

// Each summary that takes a party code, as the operator works it: a code typed and left with Tab,
// then 刷新 and 打印. A known code and a second party of the same name list their own lines alone;
// a code no party has lists none and sums 0; an empty box says the window's message, changes
// nothing shown, and 刷新 then lists every party's lines.
void ReportWindows::summariesFollowTheCodeTyped() {
    // The twins' codes; kPostedMaker and C01 carry the same names.
    const auto [customer, maker] = twinsOfOneName();
    const QString m1 = QString::fromLatin1(kPostedMaker);
    const struct {
        const char *key;
        DocKind kind;
        QStringList codes; // known ones
        const char *message;
    } cases[] = {{"M58", DocKind::Receipt, {"C01", customer}, "查无此客户编号！"},
                 {"M56", DocKind::Sales, {"C01", customer}, "查无此客户号！"},
                 {"M57", DocKind::SalesReturn, {"C01", customer}, "查无此客户号！"},
                 {"M51", DocKind::Purchase, {m1, maker}, "查无此供应商号！"},
                 {"M52", DocKind::PurchaseReturn, {m1, maker}, "查无此供应商号！"},
                 {"M53", DocKind::Payment, {m1, maker}, "查无此供应商号！"},
                 {"M5B", DocKind::Transfer, {"102"}, "查无此银行编号！"}};
    for (const auto &k : cases) {
        auto *w = open<SummaryWindow>(k.key);
        QVERIFY2(w, k.key);
        w->activateWindow();
        QApplication::setActiveWindow(w);
        setPeriod(w, kMarch);
        // what the grid and the totals showed for every party
        QTest::mouseClick(w->refresh, Qt::LeftButton);
        // The row count and amount total for every party, kept to compare with the empty box
        // later.
        const int all = w->model()->rowCount();
        QVERIFY2(all > 0, k.key);
        const QString allAmount = w->totalBox("amount")->text();
        // The known codes, then X99 which no party has, then an empty box.
        for (const QString &code : k.codes + QStringList{QStringLiteral("X99"), QString()}) {
            const QString trace = QStringLiteral("%1 \"%2\"").arg(QLatin1String(k.key), code);
            g_shown.clear();
            const QString amountBefore = w->totalBox("amount")->text();
            const int rowsBefore = w->model()->rowCount();
            typeAndTab(w->partyCode, code);
            const bool known = k.codes.contains(code);
            QCOMPARE(g_shown, known ? QStringList() : QStringList{QString::fromUtf8(k.message)});
            // With an empty box the message is shown and neither the total nor the grid changes
            // until 刷新.
            if (code.isEmpty()) {
                // nothing else changes
                QCOMPARE(w->totalBox("amount")->text(), amountBefore);
                QCOMPARE(w->model()->rowCount(), rowsBefore);
            }
            g_shown.clear();
            QTest::mouseClick(w->refresh, Qt::LeftButton);
            QVERIFY2(g_shown.isEmpty(), qPrintable(trace + g_shown.join('|')));
            const int rows = w->model()->rowCount();
            double sum = 0;
            // Every listed row carries the typed code in customerid, so the code, not the shared
            // name, picks the lines; the amounts are summed to check the total box.
            for (int r = 0; r < rows; ++r) {
                sum += num(w->rows()->value(r, w->rows()->fieldIndex("amount")));
                if (!code.isEmpty())
                    QCOMPARE(w->rows()->value(r, w->rows()->fieldIndex("customerid")).toString(), code);
            }
            QCOMPARE(w->totalBox("amount")->text(), totalText(sum, 2));
            // A known code lists its own lines; an empty box lists every party's lines except in
            // the two sales windows, where no count is pinned; an unknown code lists none.
            if (known)
                QVERIFY2(rows > 0, qPrintable(trace));
            else if (code.isEmpty() && k.kind != DocKind::Sales && k.kind != DocKind::SalesReturn)
                QCOMPARE(rows, all);
            else if (!code.isEmpty())
                QCOMPARE(rows, 0);
            // When the empty box lists every row, the total is the one first shown.
            if (code.isEmpty() && rows == all)
                QCOMPARE(w->totalBox("amount")->text(), allAmount);
            // 打印 must draw as many rows as the grid lists and print the same amount total.
            const Printed printed = printRows(w);
            QVERIFY2(g_shown.isEmpty(), qPrintable(trace + g_shown.join('|')));
            QCOMPARE(printed.rows, rows);
            QCOMPARE(printed.amount, w->totalBox("amount")->text());
        }
        screenshot(w, QStringLiteral("summary_") + QLatin1String(k.key));
        w->close();
        QApplication::processEvents();
    }
}

// An operator to whom one customer is not given, and who lacks the manufacturers' view right: that
// customer's code, and any supplier's, answers as a code no party has in the summaries, the ledgers
// and the statements; nothing of the party is shown, printed or written.
void ReportWindows::aPartyTheOperatorMayNotSeeShowsNothing() {
    const auto [customer, maker] = twinsOfOneName();
    const QString m1 = QString::fromLatin1(kPostedMaker);
    // Operators 002 and 003 are appended as the administrator; the session's operator is put back
    // after each.
    for (const char *no : {"002", "003"}) {
        const QString was = session().OperatorNo;
        session().OperatorNo = kAdministratorNo;
        dm().ATopcrl->open();
        appendOperator(*dm().ATopcrl, {QLatin1String(no), QStringLiteral("操作员"), QStringLiteral("1"),
                                       QStringLiteral("1"), {}});
        dm().ATopcrl->close();
        session().OperatorNo = was;
    }
    {
        const AsAdministrator admin;
        QList<CustomerVisibilityRow> rows = readCustomerVisibility(conn(), QStringLiteral("003"));
        // Operator 003 is given the twin customer alone.
        for (CustomerVisibilityRow &r : rows)
            r.visible = r.id == customer;
        saveCustomerVisibility(conn(), QStringLiteral("003"), rows);
    }
    // Operator 002 loses the read right on the provider table.
    withoutRight(conn(), QStringLiteral("002"), QStringLiteral("provider"), 'r');
    // Remarks are stored first so the checks at the end can show that nothing was overwritten.
    conn().exec(QStringLiteral("update customer set remark1 = '给003的备注' where id = :p"), {{"p", customer}});
    conn().exec(QStringLiteral("update provider set remark1 = '厂家备注'"));
    session().OperatorNo = QStringLiteral("002");
    const struct {
        const char *key;
        QString code;
        const char *message;
    } cases[] = {{"M58", customer, "查无此客户编号！"}, {"M56", customer, "查无此客户号！"},
                 {"M57", customer, "查无此客户号！"},   {"M51", m1, "查无此供应商号！"},
                 {"M52", maker, "查无此供应商号！"},    {"M53", m1, "查无此供应商号！"},
                 {"M59", customer, "查无此客户号！"},   {"M5A", customer, "查无此客户号！"},
                 {"M54", m1, "查无此供应商号！"},       {"M55", maker, "查无此供应商号！"}};
    for (const auto &k : cases) {
        auto *w = open<ReportWindow>(k.key);
        QVERIFY2(w, k.key);
        w->activateWindow();
        QApplication::setActiveWindow(w);
        setPeriod(w, kYear);
        g_shown.clear();
        // Each code must answer with the unknown-code message, though the party exists.
        typeAndTab(w->partyCode, k.code);
        QCOMPARE(g_shown, QStringList{QString::fromUtf8(k.message)});
        auto *party = dynamic_cast<PartyReportWindow *>(w);
        // A party window must show no name or memo, and the memo is then changed to show that
        // refreshing writes nothing back.
        if (party) {
            QCOMPARE(party->Edit10->text(), QString());
            QCOMPARE(party->Memo1->toPlainText(), QString());
            party->Memo1->setPlainText(QStringLiteral("改了"));
        } else if (auto *summary = dynamic_cast<SummaryWindow *>(w); summary && summary->partyCode == summary->Edit1) {
            QCOMPARE(summary->Edit2->text(), QString());
        }
        g_shown.clear();
        // The summaries list nothing without a second message; the party windows refuse with the
        // same message they gave on lookup.
        QTest::mouseClick(w->refresh, Qt::LeftButton);
        // the summaries list nothing; the ledgers and statements refuse as the lookup did
        if (party)
            QCOMPARE(g_shown, QStringList{QString::fromUtf8(k.message)});
        QCOMPARE(w->model()->rowCount(), 0);
        g_shown.clear();
        // 打印 draws no rows.
        const Printed printed = printRows(w);
        QCOMPARE(printed.rows, 0);
        w->close();
        QApplication::processEvents();
    }
    // The twin's remark is as stored before, though the memo was changed in the ledger and the
    // statement.
    QCOMPARE(conn().scalar("select remark1 from customer where id = :p", {{"p", customer}}).toString(),
             QStringLiteral("给003的备注"));
    // The earlier update set the remark on every provider row; both still hold it.
    QCOMPARE(conn().scalar("select count(*) from provider where remark1 = '厂家备注'").toInt(), 2);
    // The administrator is put back for the later tests.
    session().OperatorNo = kAdministratorNo;
}

// An operator who may not change customers (or manufacturers) sees the memo and cannot type into
// it; 刷新 and 打印 leave the stored remark as it was. One who may change them stores it.
void ReportWindows::theMemoNeedsTheRightToChangeTheParty() {
    {
        // Operator 002 is appended as the administrator.
        const AsAdministrator admin;
        dm().ATopcrl->open();
        appendOperator(*dm().ATopcrl, {QStringLiteral("002"), QStringLiteral("操作员"), QStringLiteral("1"),
                                       QStringLiteral("1"), {}});
        dm().ATopcrl->close();
    }
    // 002 may see C01, but loses the write right on customers and on providers.
    giveCustomer(conn(), QStringLiteral("002"), QStringLiteral("C01"));
    withoutRight(conn(), QStringLiteral("002"), QStringLiteral("customer"), 'w');
    withoutRight(conn(), QStringLiteral("002"), QStringLiteral("provider"), 'w');
    conn().exec(QStringLiteral("update provider set remark1 = '厂家备注'"));
    // First 002, who may not change the parties, then the administrator, who may.
    for (const QString &op : {QStringLiteral("002"), QString(kAdministratorNo)}) {
        session().OperatorNo = op;
        const bool may = op == kAdministratorNo;
        for (const auto &[key, code, table, stored] :
             {std::tuple{"M59", "C01", "customer", "月底对帐"}, std::tuple{"M5A", "C01", "customer", "月底对帐"},
              std::tuple{"M54", kPostedMaker, "provider", "厂家备注"},
              std::tuple{"M55", kPostedMaker, "provider", "厂家备注"}}) {
            // Every row of the table gets the stored remark as the administrator before each
            // window, so each case starts from the same text.
            adminExec(conn(), QStringLiteral("update %1 set remark1 = :m").arg(QLatin1String(table)),
                      {{"m", QString::fromUtf8(stored)}});
            auto *w = open<PartyReportWindow>(key);
            QVERIFY2(w, key);
            w->activateWindow();
            QApplication::setActiveWindow(w);
            setPeriod(w, kYear);
            // Leaving the code box loads the memo from the party's row.
            typeAndTab(w->Edit9, QString::fromLatin1(code));
            QCOMPARE(w->Memo1->toPlainText(), QString::fromUtf8(stored));
            QCOMPARE(w->Memo1->isReadOnly(), !may);
            w->Memo1->setFocus();
            // Ctrl+End moves to the end and " ok" is typed; a read-only memo ignores the typing.
            QTest::keyClick(w->Memo1, Qt::Key_End, Qt::ControlModifier);
            QTest::keyClicks(w->Memo1, QStringLiteral(" ok"));
            QTest::mouseClick(w->refresh, Qt::LeftButton);
            QVERIFY2(w->model()->rowCount() > 0, key);
            printRows(w);
            // After 刷新 and 打印 the remark holds " ok" only for the operator who may change the
            // party; otherwise it is unchanged.
            QCOMPARE(conn()
                         .scalar(QStringLiteral("select remark1 from %1 where id = :p").arg(QLatin1String(table)),
                                 {{"p", QString::fromLatin1(code)}})
                         .toString(),
                     QString::fromUtf8(stored) + (may ? QStringLiteral(" ok") : QString()));
            w->close();
            QApplication::processEvents();
        }
    }
    QVERIFY2(g_shown.isEmpty(), qPrintable(g_shown.join('|')));
    session().OperatorNo = kAdministratorNo;
}

// A party settled by figures whose binary sum leaves a hair below 0 (a sale of 0.3, then receipts
// of 0.1 and 0.2; an account paid the same way): its ledger, statement and journal close on 0, and
// no grid or print shows "-0.00".
void ReportWindows::aSettledPartyNeverShowsMinusZero() {
    // A new customer, C03, with no documents before this test.
    const QString customer =
        addCustomer(dm(), QStringLiteral("丁公司"), {{"id", QStringLiteral("C03")}}).code;
    // The bank dataset is opened if needed before the new account is written through it.
    if (!dm().AQbank->isActive())
        dm().AQbank->open();
    // Account 103, in RMB, so the transfer and payments below settle it on its own.
    writeMasterRow(conn(), *dm().AQbank, bankKind(), true,
                   {{"id", QStringLiteral("103")},
                    {"name", QStringLiteral("农行")},
                    {"hbzl", QStringLiteral("人民币")}});
    PostedBook book(dm());
    // 0.3 owed, then receipts of 0.1 and 0.2: in doubles 0.3 - 0.1 gives 0.19999999999999998, and
    // less 0.2 gives -2.7755575615628914e-17.
    book.goods(DocKind::Sales, customer, {2026, 3, 15}, {{"", "运费", 0, 0, 1, 0.3}});
    book.money(DocKind::Receipt, customer, {2026, 3, 16}, QStringLiteral("101"), 0.1);
    book.money(DocKind::Receipt, customer, {2026, 3, 16}, QStringLiteral("101"), 0.2);
    // Account 103 is posted 0.3 by transfer against 101 and paid out 0.1 and 0.2 to kPostedMaker,
    // the same near-zero arithmetic on a bank.
    book.money(DocKind::Transfer, QStringLiteral("103"), {2026, 3, 15}, QStringLiteral("101"), 0.3);
    book.money(DocKind::Payment, QString::fromLatin1(kPostedMaker), {2026, 3, 16}, QStringLiteral("103"),
               0.1);
    book.money(DocKind::Payment, QString::fromLatin1(kPostedMaker), {2026, 3, 16}, QStringLiteral("103"),
               0.2);
    // Posting has stored exactly 0 on both.
    QCOMPARE(storedBalance(conn(), "customer", customer), 0.0);
    QCOMPARE(storedBalance(conn(), "bank", "103"), 0.0);
    for (const auto &[key, code] :
         {std::pair{"M59", customer}, std::pair{"M5A", customer}, std::pair{"M5C", QStringLiteral("103")}}) {
        auto *w = open<ReportWindow>(key);
        QVERIFY2(w, key);
        setPeriod(w, kYear);
        w->partyCode->setText(code);
        w->partyCodeLeft();
        QTest::mouseClick(w->refresh, Qt::LeftButton);
        const int rows = w->model()->rowCount();
        QVERIFY2(rows > 1, key);
        // the closing figure as stored: exactly 0
        const double closing = w->rows()->value(rows - 1, w->rows()->fieldIndex("rest")).toDouble();
        QVERIFY2(closing == 0.0 && !std::signbit(closing), qPrintable(QString::number(closing, 'g', 17)));
        // A cell beginning with "-0" passes only when it holds a digit 1 to 9, so "-0.5" passes
        // and "-0.00" fails.
        for (int r = 0; r < rows; ++r)
            for (int col = 0; col < w->model()->columnCount(); ++col) {
                const QString cell = w->model()->index(r, col).data().toString();
                QVERIFY2(
                    !cell.startsWith(QStringLiteral("-0")) || cell.contains(QRegularExpression("[1-9]")),
                    qPrintable(QStringLiteral("%1 row %2: %3").arg(QLatin1String(key)).arg(r).arg(cell)));
            }
        QString drawn;
        // The drawn text of the prepared form, checked for a field that reads exactly -0.00.
        ReportWindow::previewHook = [&](QWidget *, report::Report &r) {
            r.prepare();
            drawn = r.dumpText();
        };
        QTest::mouseClick(w->report, Qt::LeftButton);
        ReportWindow::previewHook = nullptr;
        QVERIFY2(!drawn.isEmpty(), key);
        // A tab, then -0.00, then a line end or the end of the dump: a whole drawn field, not part
        // of a longer number.
        QVERIFY2(!QRegularExpression(QStringLiteral("\\t-0\\.00(\\n|$)")).match(drawn).hasMatch(),
                 qPrintable(drawn));
        w->close();
        QApplication::processEvents();
    }
    // None of the three windows showed a message.
    QVERIFY2(g_shown.isEmpty(), qPrintable(g_shown.join('|')));
}

QTEST_MAIN(ReportWindows)
#include "test_reportwindows.moc"
