// The sales summary's 打印 with a long customer name: the name prints whole, on more lines of its
// column, and the row's ruled cells grow with it.
#include "../reportwin/postedfixture.h"

#include "accounts/summariesbase.h"
#include "accounts/ui/outtotal.h"
#include "accounts/ui/register.h"
#include "data/dm.h"
#include "report/fonts.h"
#include "report/layout.h"
#include "report/report.h"
#include "shell/session.h"
#include "shell/ui/commands.h"
#include "support/docwindows.h"
#include "support/modal.h"
#include "support/testhome.h"

#include <QtTest>

using namespace mx;

class SummaryPrint : public QObject {
    Q_OBJECT
    test::RecordingPrompts m_prompts;

private slots:
    void init() { test::beginWindowTest(m_prompts); }
    void cleanup() { test::endWindowTest(); }

    void aLongCustomerNamePrintsWhole() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        test::PostedBook book(dm);
        book.standard();
        const ReportPeriod march{QDate(2026, 3, 1), QDate(2026, 3, 31)};
        storeReportPeriod(c, march);
        const QString name = QStringLiteral("艾比西进口公司 ABC Imports International Ltd");
        c.exec(QStringLiteral("update outdetail set customername = :n where customerid = 'C01'"), {{"n", name}});
        QWidget main;
        main.show();
        registerAccountsCommands();
        main.setEnabled(false); // as the menu does
        QVERIFY(CommandTable::instance().run(QStringLiteral("M56"), &main));
        Tfrouttotal *w = test::visibleChildOf<Tfrouttotal>(&main);
        QVERIFY(w);
        int rows = 0;
        ReportWindow::previewHook = [&](QWidget *, report::Report &r) {
            r.prepare();
            const report::ReportObject *o = r.layout().object(QStringLiteral("QRDBText_customername"));
            QVERIFY(o);
            for (const report::FindMatch &m : r.find(name, Qt::CaseSensitive)) {
                ++rows;
                // the text as printed in its cell: every line within the cell, all lines inside it
                const double inner = m.rect.width() - 1.0;
                const report::TextLines tl = report::layoutText(m.text, o->font, inner, o->wordWrap);
                for (double width : tl.widths)
                    QVERIFY2(width <= inner + 0.01, qPrintable(tl.lines.join('|')));
                QVERIFY2(tl.height() <= m.rect.height() + 0.01,
                         qPrintable(QStringLiteral("%1 > %2").arg(tl.height()).arg(m.rect.height())));
            }
        };
        w->reportClick();
        ReportWindow::previewHook = nullptr;
        QVERIFY(rows > 0);
        w->close();
    }
};

QTEST_MAIN(SummaryPrint)
#include "test_summary_print.moc"
