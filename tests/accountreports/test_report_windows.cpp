// The ledger, statement and journal windows as the operator works them: the boxes typed and left,
// the buttons clicked, the prints looked at.
#include "accounts/ui/banktotal.h"
#include "accounts/ui/custtotal.h"
#include "accounts/ui/custtotalist.h"
#include "accounts/ui/provtotal.h"
#include "accounts/ui/provtotalist.h"
#include "admin/ui/admindialogs.h"
#include "data/dataset.h"
#include "data/datasetmodel.h"
#include "data/dm.h"
#include "partners/ui/bank.h"
#include "partners/ui/customer.h"
#include "report/export.h"
#include "report/report.h"
#include "shell/session.h"
#include "support/docwindows.h"
#include "support/modal.h"
#include "support/office.h"
#include "support/testhome.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QtTest>
#include <stdexcept>

using namespace mx;

namespace {

// Builds a QString from a UTF-8 literal; every Chinese name, memo and message the tests type or
// compare goes through it.
QString S(const char *s) {
    return QString::fromUtf8(s);
}

// The code the manufacturer editor proposes for an office's first manufacturer.
constexpr const char *kMaker = "000001";

// Adds customer C01 with a contact person and one manufacturer. It throws if that manufacturer did
// not get the code kMaker, because the supplier cases type kMaker as the party code. It then gives
// every customer and provider the same old remark1, so each memo box opens with a value that a
// typed memo must replace.
void seed(Tfrdm &dm) {
    test::addCustomer(dm, S("甲公司"), {{"id", S("C01")}, {"persondeal", S("张三")}});
    if (test::addManufacturer(dm, S("丙厂")).code != QLatin1String(kMaker))
        throw std::logic_error("the first manufacturer's code");
    // the memo an earlier statement left
    dm.ADOCon.exec(S("update customer set remark1 = '旧备注'"));
    dm.ADOCon.exec(S("update provider set remark1 = '旧备注'"));
}

// Shows the window and makes it the active one, then lets the events run, so focus, typed keys and
// Tab reach it as they would for the operator.
void activate(QWidget *w) {
    w->show();
    w->activateWindow();
    QApplication::setActiveWindow(w);
    QApplication::processEvents();
}

// A box typed into and left with Tab.
void typeAndTab(QLineEdit *box, const QString &text) {
    // Select-all before typing makes the keys replace what the box held instead of adding to it.
    // Tab then leaves the box, and processEvents lets the window react to that before the caller
    // checks anything.
    box->setFocus(Qt::MouseFocusReason);
    box->selectAll();
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Tab);
    QApplication::processEvents();
}

// What 打印 draws on its pages, as text.
QString printed(ReportWindow *w) {
    // The hook takes the report in place of a preview. It exports a PDF so the pages are really
    // drawn, then keeps their text. The lambda holds the local drawn by reference, so the hook is
    // cleared before returning. If the click never reaches the hook, the result is empty.
    QString drawn;
    ReportWindow::previewHook = [&](QWidget *, report::Report &r) {
        report::exportPdf(r, QDir::temp().filePath(QStringLiteral("mx_report_window_print.pdf")));
        drawn = r.dumpText();
    };
    // The text is read right after the click, so the hook must run during it.
    QTest::mouseClick(w->report, Qt::LeftButton);
    ReportWindow::previewHook = nullptr;
    return drawn;
}

} // namespace

// The refusals a guarded handler shows, kept with the other messages.
struct RecordedDialogs : AdminDialogs {
    // Points at the prompts' list once init has run, so refusals and prompts are checked in one
    // list. It is null before that, and message() writes through it.
    QStringList *messages = nullptr;
    void message(QWidget *, const QString &text) override { *messages << text; }
};

class AccountReportWindows : public QObject {
    Q_OBJECT
    test::RecordingPrompts m_prompts;
    RecordedDialogs m_dialogs;

private slots:
    // Sets the dialogs up in this order, and cleanup takes them down in the reverse order.
    void init() {
        test::beginWindowTest(m_prompts);
        m_dialogs.messages = &m_prompts.messages;
        AdminDialogs::install(&m_dialogs);
    }
    void cleanup() {
        AdminDialogs::install(nullptr);
        test::endWindowTest();
    }

    // The ledgers and statements print the memo as it was just typed, not the remark before it.
    void printsShowTheMemoJustTyped() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        seed(dm);
        QWidget main;
        // Four windows, each paired with the code of a party it shows. Parenting them to main
        // means they are deleted with it at the end of the test.
        const struct {
            PartyReportWindow *w;
            const char *code;
        } cases[] = {{new Tfrcusttotal(dm, &main), "C01"},
                     {new Tfrprovtotal(dm, &main), kMaker},
                     {new Tfrcusttotalist(dm, &main), "C01"},
                     {new Tfrprovtotalist(dm, &main), kMaker}};
        for (const auto &k : cases) {
            // A case's print may store its typed memo as the party's remark1, so each case
            // restores the old memo first.
            dm.ADOCon.exec(S("update customer set remark1 = '旧备注'"));
            dm.ADOCon.exec(S("update provider set remark1 = '旧备注'"));
            activate(k.w);
            // Leaving the code box loads the party, and the memo box then shows the stored remark.
            typeAndTab(k.w->Edit9, S(k.code));
            QCOMPARE(k.w->Memo1->toPlainText(), S("旧备注"));
            k.w->Memo1->setFocus();
            k.w->Memo1->selectAll();
            // The memo box is typed into but never left, so the print must take the box's current
            // text, not the stored remark.
            QTest::keyClicks(k.w->Memo1, S("new memo"));
            const QString text = printed(k.w);
            QVERIFY2(text.contains(S("new memo")), qPrintable(k.w->windowTitle()));
            QVERIFY2(!text.contains(S("旧备注")), qPrintable(k.w->windowTitle()));
            k.w->cancel->click();
            QApplication::processEvents();
        }
    }

    // an ordinary customer's or supplier's name shows whole in the statements' and ledgers' name box
    void partyNameShowsWhole() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        seed(dm);
        // One long Latin name and one long Chinese name, so both kinds of text are measured.
        dm.ADOCon.exec(S("update customer set name = 'ACME INTERNATIONAL TRADING LLC'"));
        dm.ADOCon.exec(S("update provider set name = '宁波海联进出口贸易有限公司'"));
        QWidget main;
        const struct {
            PartyReportWindow *w;
            const char *code;
        } cases[] = {{new Tfrcusttotal(dm, &main), "C01"},
                     {new Tfrprovtotal(dm, &main), kMaker},
                     {new Tfrcusttotalist(dm, &main), "C01"},
                     {new Tfrprovtotalist(dm, &main), kMaker}};
        for (const auto &k : cases) {
            activate(k.w);
            typeAndTab(k.w->Edit9, S(k.code));
            QLineEdit *box = k.w->Edit10;
            QVERIFY(!box->text().isEmpty());
            // An optional screenshot of each window, saved only when the variable names a
            // directory.
            if (const QByteArray dir = qgetenv("MX_SCREENSHOT_DIR"); !dir.isEmpty())
                k.w->grab().save(QString::fromLocal8Bit(dir) + u'/' + k.w->objectName() + S(".png"));
            // the box's frame and its inner margins, then the text
            const int frame = box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, box);
            const QMargins m = box->textMargins();
            const int room = box->width() - 2 * frame - m.left() - m.right() - 4;
            // On failure, the message names the window, the text, the width it needs and the width
            // there is.
            QVERIFY2(box->fontMetrics().horizontalAdvance(box->text()) <= room,
                     qPrintable(S("%1: \"%2\" needs %3, %4 there")
                                    .arg(k.w->windowTitle(), box->text())
                                    .arg(box->fontMetrics().horizontalAdvance(box->text()))
                                    .arg(room)));
            k.w->cancel->click();
            QApplication::processEvents();
        }
    }

    // 刷新 of the supplier ledger with a code no supplier has says so, then shows what it found.
    void supplierLedgerSaysAnUnknownCode() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        seed(dm);
        QWidget main;
        auto *w = new Tfrprovtotal(dm, &main);
        activate(w);
        // setText sends no Tab, so only the refresh click looks the code up.
        w->Edit9->setText(S("P99"));
        // Clearing the list leaves only the refresh's own message to compare.
        m_prompts.messages.clear();
        QTest::mouseClick(w->refresh, Qt::LeftButton);
        QCOMPARE(m_prompts.messages, QStringList{S("查无此供应商号！")});
        // Even after the refusal, the grid keeps a single row.
        QCOMPARE(w->model()->rowCount(), 1); // the opening row at 0
        w->cancel->click();
        QApplication::processEvents();
    }

    // The journal opens on the office's first account (a new office's cash account 101), and on
    // nothing when there is none, without a message either way.
    void journalOpensOnAnAccountThatExists() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        QWidget main;
        // A new office opens on its cash account with no prompt.
        auto *w = new Tfrbanktotal(dm, &main);
        activate(w);
        QCOMPARE(w->Edit3->text(), S("101"));
        QCOMPARE(w->Edit4->text(), S("现金"));
        QVERIFY(m_prompts.messages.isEmpty());
        w->cancel->click();
        QApplication::processEvents();

        // With no accounts at all, the journal opens with an empty code and still shows no
        // message.
        dm.ADOCon.exec(S("delete from bank"));
        w = new Tfrbanktotal(dm, &main);
        activate(w);
        QCOMPARE(w->Edit3->text(), QString());
        QVERIFY(m_prompts.messages.isEmpty());
        w->cancel->click();
        QApplication::processEvents();

        // With two accounts, the window picks the lower-numbered one and shows a single row.
        dm.ADOCon.exec(S("insert into bank (intno, id, name, balance, rest) values "
                         "('0000000001', '0000000001', '现金', 0, 0)"));
        dm.ADOCon.exec(S("insert into bank (intno, id, name, balance, rest) values "
                         "('0000000002', '0000000002', '工行', 0, 0)"));
        w = new Tfrbanktotal(dm, &main);
        activate(w);
        QCOMPARE(w->Edit3->text(), S("0000000001"));
        QCOMPARE(w->Edit4->text(), S("现金"));
        QVERIFY(m_prompts.messages.isEmpty());
        QCOMPARE(w->model()->rowCount(), 1);
        w->cancel->click();
        QApplication::processEvents();
    }

    // Picking the account with "…" fills its name at once, without leaving the box.
    void journalPickerFillsTheNameAtOnce() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        // Names account 101 and zeroes its figures, then adds 102 for the picker to choose.
        dm.ADOCon.exec(S("update bank set name = '现金', balance = 0, rest = 0 where id = '101'"));
        dm.ADOCon.exec(S("insert into bank (intno, id, name, balance, rest) values "
                         "('0000000002', '102', '工行', 0, 0)"));
        QWidget main;
        auto *w = new Tfrbanktotal(dm, &main);
        activate(w);
        // The picker opens as a child of the journal, which is why findChild finds it.
        QTest::mouseClick(w->SpeedButton1, Qt::LeftButton);
        auto *bank = w->findChild<TFrbank *>();
        QVERIFY(bank);
        // Moves the picker's current row to 102 before choosing it.
        QVERIFY(bank->dataset()->locate(S("id"), S("102")));
        bank->ToolButton7->trigger(); // 选中
        QApplication::processEvents();
        // Both boxes are filled with no Tab sent.
        QCOMPARE(w->Edit3->text(), S("102"));
        QCOMPARE(w->Edit4->text(), S("工行"));
        w->cancel->click();
        QApplication::processEvents();
    }

    // Every column of the journal can be brought into view at 1280×800 and at 1920×1080: a grid
    // wider than its window scrolls.
    void journalColumnsFitOrScroll() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        dm.ADOCon.exec(S("update bank set name = '现金', balance = 0, rest = 0 where id = '101'"));
        QWidget main;
        for (const QSize size : {QSize(1280, 800), QSize(1920, 1080)}) {
            auto *w = new Tfrbanktotal(dm, &main);
            activate(w);
            // qMin only shrinks a window larger than the screen size; a smaller window keeps its
            // size.
            w->resize(qMin(w->width(), size.width()), qMin(w->height(), size.height()));
            QApplication::processEvents();
            QTableView *g = w->DBGrid2;
            const int rest = w->model()->columnOf(S("rest"));
            QVERIFY(rest >= 0);
            // After scrolling to the rest column, its cell must lie inside the viewport. A grid
            // that could not scroll would leave the cell's right edge past the viewport width.
            g->scrollTo(w->model()->index(0, rest));
            QApplication::processEvents();
            const QRect cell = g->visualRect(w->model()->index(0, rest));
            QVERIFY2(cell.left() >= 0 && cell.right() <= g->viewport()->width(),
                     qPrintable(QStringLiteral("%1 %2").arg(cell.right()).arg(g->viewport()->width())));
            // A second optional screenshot, saved one per screen width.
            const QString dir = qEnvironmentVariable("MARVIX_SCREENSHOTS");
            if (!dir.isEmpty()) {
                QDir().mkpath(dir);
                w->grab().save(dir + QStringLiteral("/journal_%1.png").arg(size.width()));
            }
            w->cancel->click();
            QApplication::processEvents();
        }
    }
};

// The moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(AccountReportWindows)
#include "test_report_windows.moc"
