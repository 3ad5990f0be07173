// 订货单 → 客户订单 on one PC while another PC saves the order: the sheet, modal as a person meets
// it, meets the refusal and the order editor closes from inside the sheet's loop. The editor is
// freed only after that loop and the command that opened the sheet have returned; nothing of the
// sheet is written over the other PC's save.
#include "data/dm.h"
#include "data/errors.h"
#include "export/exportprint.h"
#include "export/ui/exportdetail.h"
#include "export/ui/exportprintui.h"
#include "export/ui/ordersheet.h"
#include "kit/ui/documentwatch.h"
#include "shell/dateformat.h"
#include "shell/session.h"
#include "shell/ui/pickdate.h"
#include "support/modal.h"
#include "support/office.h"
#include "support/otherpc.h"
#include "support/recorders.h"
#include "support/testhome.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

using namespace mx;

namespace {

QString S(const char *s) { return QString::fromUtf8(s); }

// The office's customer, manufacturer and sample as their editors save them, and one order.
void seed(Tfrdm &dm) {
    Connection &c = dm.ADOCon;
    test::addCustomer(dm, S("ACME"), {{"tel", S("T1")}, {"fax", S("F1")}});
    const test::Made maker = test::addManufacturer(dm, S("MINGHUA"), {{"tel", S("PT")}});
    SampleForm f;
    f.gsbh = S("A-1");
    f.sphh = S("H1");
    f.spmc = S("CUP");
    const QString sample = test::addSample(dm, maker, f);
    c.exec(S("insert into planlist (intno, billdate, outdate, customerid, customerintno, customername, hbzl, hbhl, "
             "amount) values ('0000000001', :d, :d, '000001', '000001', 'ACME', 'USD', 6.5, 240)"),
           {{S("d"), c.toDb(QDate(2026, 1, 5))}});
    c.exec(S("insert into plandetail (intno, mainintno, spintno, gsbh, sphh, spmc, ss, sl_s, sl, dj, dj_j, pvid, "
             "amount) values ('0000000011', '0000000001', :s, 'A-1', 'H1', 'CUP', 10, 12, 120, 2, 1.5, :pv, 240)"),
           {{S("s"), sample}, {S("pv"), maker.code}});
}

} // namespace

class SheetModalSideBySide : public QObject {
    Q_OBJECT
    test::RecordingPrompts m_prompts;
    test::RecordingBoxes m_boxes;

private slots:
    void init() {
        test::beginRecording(m_prompts, m_boxes);
        setShortDateFormat(S("yyyy-mm-dd"));
        ExportPrintHooks::preview = [](QWidget *, report::Report &) {};
    }
    void cleanup() {
        test::dropModalWatches();
        ExportPrintHooks::preview = nullptr;
        test::endRecording();
    }

    void editorClosedUnderItsSheetIsFreedAfterTheSheet_data() {
        QTest::addColumn<QString>("act");
        QTest::newRow("返回") << S("返回");
        QTest::newRow("打印订单") << S("打印订单");
        QTest::newRow("交货日期") << S("交货日期");
    }
    void editorClosedUnderItsSheetIsFreedAfterTheSheet() {
        QFETCH(QString, act);
        test::TestHome home;
        Tfrdm &dm = home.dm();
        seed(dm);
        auto other = home.openSecondConnection();
        QWidget list;
        list.show();
        QPointer<ExportEditor> e = createExportEditor(
            dm, ExportKind::Order, &list, true, openListedDocument(exportKind(ExportKind::Order).billType, S("0000000001")));
        list.setEnabled(false);
        e->show();
        QApplication::processEvents();
        QVERIFY(e->mayModify());
        QCOMPARE(e->currentLineKey(), S("0000000011"));

        bool inCommand = true, freedInCommand = false, sheetShown = false;
        connect(e.data(), &QObject::destroyed, this, [&] { freedInCommand = inCommand; });
        // the sheet as a person meets it: modal; meanwhile the other PC saves the order
        test::onModal([&](QWidget *m) {
            auto *sheet = qobject_cast<OrderSheet *>(m);
            QVERIFY(sheet);
            sheetShown = true;
            test::saveOnOtherPC(*other, S("planlist"), S("0000000001"), [&] {
                other->exec(S("update planlist set remark1 = 'PC C' where intno = '0000000001'"));
            });
            QTest::keyClicks(sheet->Memo2, S("FRONT B"));
            if (act == S("返回")) {
                QTest::mouseClick(sheet->Button3, Qt::LeftButton);
            } else if (act == S("打印订单")) {
                QTest::mouseClick(sheet->PrintButton, Qt::LeftButton);
            } else {
                // the date picker, should it come, is left with 取消
                test::onModal([](QWidget *picker) { static_cast<QDialog *>(picker)->reject(); }, sheet);
                QTest::mouseDClick(sheet->Edit4, Qt::LeftButton);
            }
        });
        e->customerOrderAction->trigger();
        inCommand = false;
        QVERIFY(sheetShown);
        QVERIFY2(!freedInCommand, "the order editor was freed while its sheet's command still ran");
        QTRY_VERIFY(!e);
        QCOMPARE(m_prompts.messages.count(kDocumentChanged), 1);
        QVERIFY2(test::g_errors.isEmpty(), qPrintable(test::g_errors.join('|')));
        // the other PC's save stands; the sheet's marks were not stored
        QCOMPARE(dm.ADOCon.scalar(S("select remark1 from planlist where intno = '0000000001'")).toString(), S("PC C"));
        QVERIFY(!dm.ADOCon.scalar(S("select rmark from plandetail where intno = '0000000011'")).toString().contains(S("FRONT B")));
        QVERIFY(list.isEnabled());
    }
};

QTEST_MAIN(SheetModalSideBySide)
#include "test_sheet_modal_sidebyside.moc"
