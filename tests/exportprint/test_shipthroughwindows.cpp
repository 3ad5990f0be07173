// One sale made as an office makes it, through the windows alone: a quotation, 转抄订单, the order
// with its customer sheet's marks, 转抄出货, the terms page typed in full; every layout the three
// editors' 打印 offer, and the order's 订货单, printed to PDF. Each box a layout prints must be filled, and be found in
// the PDF; a box that no window lets an operator fill has no place on the layout.
#include "admin/ui/reportlst.h"
#include "data/dataset.h"
#include "data/dm.h"
#include "export/exportprint.h"
#include "export/ui/exportdetail.h"
#include "export/ui/exportprintui.h"
#include "export/ui/bjlist.h"
#include "export/ui/exportrows.h"
#include "export/ui/ordersheet.h"
#include "export/ui/outwlist.h"
#include "export/ui/planlist.h"
#include "export/ui/termspage.h"
#include "pdftext.h"
#include "report/engine.h"
#include "report/layout.h"
#include "report/reportfiles.h"
#include "shell/ui/pickdate.h"
#include "support/docwindows.h"
#include "support/office.h"
#include "support/testhome.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QtTest>

using namespace mx;

namespace {

QString S(const char *s) { return QString::fromUtf8(s); }

QString squeezed(QString s) {
    static const QRegularExpression blanks(S("\\s+"));
    return s.remove(blanks);
}

// Types any text, Chinese too, as key presses carrying the characters.
void typeText(QWidget *w, const QString &text) {
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

// What the other windows of the office hold by then: the company page, the customer, the
// manufacturer and the sample, the currency and the company's bank account, each column one that
// its window lets an operator type.
void masterData(Tfrdm &dm) {
    Connection &c = dm.ADOCon;
    c.exec(S("update company set name = '宁波海联进出口有限公司', name1 = 'NINGBO HAILIAN IMP. & EXP. CO., LTD.', "
             "addr = '宁波市江东区中山东路88号', addr1 = '88 ZHONGSHAN ROAD EAST, NINGBO', tel1 = '0574-87001234', "
             "fax = '0574-87005678', email = 'sales@hailian.example', url = 'www.hailian.example'"));
    test::addCustomer(dm, S("ACME TRADING LLC"),
                      {{"addr", S("120 HARBOR ROAD, NEW YORK")}, {"tel", S("+1 212 555 0100")},
                       {"fax", S("+1 212 555 0199")}, {"persondeal", S("TOM BAKER")}, {"hbzl", S("USD")}, {"sprate", 6.5}});
    const test::Made maker = test::addManufacturer(dm, S("义乌明华工艺品厂"));
    c.exec(S("insert into hbzl (intno, name, hbhl) values ('1', 'USD', 6.5)"));
    SampleForm f;
    f.gsbh = S("G1");
    f.sphh = S("HL-1001");
    f.spmc = S("陶瓷马克杯");
    f.spmc1 = S("CERAMIC MUG");
    f.spbzxh = S("纸箱");
    f.spbzxh1 = S("EXPORT CARTON");
    f.units = S("PCS");
    f.l = S("50");
    f.w = S("40");
    f.h = S("30");
    f.sl_s = S("48");
    f.spnh = S("4");
    f.spds = S("PCS");
    f.spmz = S("12.5");
    f.spzz = S("11");
    f.sptj = S("0.06");
    f.dj = S("1.25");
    f.dj_j = S("6.8");
    test::addSample(dm, maker, f);
    c.exec(S("insert into bank (intno, id, name, accno, hbzl) values ('0000000001', '01', 'BANK OF NINGBO', "
             "'6222 0000 1111 2222', 'USD')"));
}

// Each box of the layout that prints a field of the document, the company or the options: its
// value as the print reads it, empty when nothing is there. Pictures are no boxes of text.
struct Box {
    QString field;
    QVariant value;
};
QList<Box> boxesOf(const QString &layoutPath) {
    QList<Box> out;
    // as the print binds them: the opener's datasets, the data module's for the rest
    const report::DataBindings bound = currentReportDatasets();
    report::Layout layout;
    QString error;
    if (!report::Layout::load(layoutPath, &layout, &error))
        return out;
    static const QRegularExpression field(S("RMDBDataSet(\\d)\\.\"(\\w+)\""));
    for (const report::Band &b : layout.bands)
        for (const report::ReportObject &o : b.objects) {
            if (o.kind != report::ObjectKind::Text)
                continue;
            auto m = field.globalMatch(o.text);
            while (m.hasNext()) {
                const auto x = m.next();
                const QString name = S("RMDBDataSet") + x.captured(1);
                const report::DataSource *src = bound.source(name);
                QVariant v;
                if (src) {
                    const int f = src->fieldIndex(x.captured(2));
                    const int row = x.captured(1) == QLatin1String("1") ? 0 : src->currentRow();
                    if (f >= 0 && row >= 0 && row < src->rowCount())
                        v = src->value(row, f);
                }
                out << Box{name + S(".") + x.captured(2), v};
            }
        }
    return out;
}

} // namespace

class ShipThroughWindows : public QObject {
    Q_OBJECT
    test::RecordingPrompts m_prompts;

private slots:
    void init() { test::beginWindowTest(m_prompts); }
    void cleanup() {
        onOrderSheetOpen = nullptr;
        test::endWindowTest();
    }

    void everyBoxOfEveryPrintIsFilled() {
        test::TestHome home;
        Tfrdm &dm = home.dm();
        Connection &c = dm.ADOCon;
        QVERIFY(!installFactoryLayouts(S(MX_LAYOUTS)).isEmpty());
        masterData(dm);
        // the main window keeps the company row open for the whole run
        if (dm.ATcompany->isActive())
            dm.ATcompany->refresh();
        else
            dm.ATcompany->open();
        QWidget main;

        QStringList printed, faults;
        QMap<QString, QString> texts;
        // A print as the chooser or the editor shows it, written to PDF and read back; each box
        // checked while the datasets are bound as that print bound them.
        auto check = [&](report::Report &r, const QString &path) {
            const QString name = QFileInfo(path).completeBaseName();
            bool missing = false;
            const QString text = test::printedPdfText(r, home.folder() + S("/") + name + S(".pdf"), &missing);
            if (missing)
                return;
            printed << name;
            texts.insert(name, text);
            if (const QString keep = qEnvironmentVariable("MX_SCREENSHOT_DIR"); !keep.isEmpty())
                QFile::copy(home.folder() + S("/") + name + S(".pdf"), keep + S("/") + name + S(".pdf"));
            for (const Box &b : boxesOf(path)) {
                const bool empty = b.value.isNull() || (b.value.typeId() == QMetaType::QString &&
                                                        b.value.toString().trimmed().isEmpty());
                if (empty)
                    faults << name + S(": the box of ") + b.field + S(" prints nothing");
                else if (b.value.typeId() == QMetaType::QString)
                    // boxes side by side share the reader's lines, and a narrow box wraps: each word of
                    // a text is looked for
                    for (const QString &word : b.value.toString().split(QRegularExpression(S("\\s+")),
                                                                      Qt::SkipEmptyParts))
                        if (!squeezed(text).contains(word))
                            faults << name + S(": ") + b.field + S(" = ") + b.value.toString() +
                                          S(" is not in the PDF");
            }
        };
        // 打印 of an editor: every layout its chooser lists
        auto printAll = [&](ExportEditor *e) {
            e->printAction->trigger();
            auto *chooser = qobject_cast<TFrreportlst *>(WindowRegistry::instance().find(S("TFrreportlst")));
            QVERIFY(chooser);
            chooser->preview = [&](QWidget *, const QString &path) {
                QString error;
                if (!report::loadReportFile(path, &error))
                    return false;
                check(report::RMReport1(), path);
                return true;
            };
            Dataset *files = dm.Aqreportlst;
            QVERIFY(files->recordCount() >= 2);
            for (int row = 0; row < files->recordCount(); ++row) {
                chooser->DBGrid1->setCurrentIndex(chooser->DBGrid1->model()->index(row, 0));
                QTest::mouseClick(chooser->BitBtnOk, Qt::LeftButton);
            }
            chooser->close();
            test::closeLater();
        };
        auto pickDate = [](ShippingTermsPage *t, const char *box) {
            test::onModal([](QWidget *w) {
                if (auto *picker = qobject_cast<Tfrpickdate *>(w)) {
                    picker->Calendar1->setSelectedDate(QDate(2026, 5, 20));
                    picker->OkBtn->click();
                }
            });
            t->pickDate(t->box(S(box)));
        };
        auto typeInto = [](QLineEdit *box, const char *text) {
            box->clear();
            typeText(box, S(text));
        };

        // --- the quotation: the customer, the currency, the terms, the person in charge, one sample
        test::prepareList(dm, ExportKind::Quotation);
        auto *ql = new Tfrbjlist(dm, &main);
        ql->show();
        ql->ToolButton5->trigger();
        ExportEditor *q = test::visibleChildOf<ExportEditor>(ql);
        QVERIFY(q);
        const QString qno = q->docNo();
        typeInto(q->Edit2, "000001");
        q->Edit2Exit();
        typeInto(q->currencyEdit, "USD");
        typeInto(q->rateEdit, "6.5");
        typeInto(q->tradeEdit, "FOB NINGBO");
        typeInto(q->portEdit, "NINGBO");
        typeInto(q->Edit9, "PRICES VALID 30 DAYS");
        typeInto(q->Edit16, "王丽");
        q->setCurrentLineFields(sampleLineFields(c, ExportKind::Quotation, S("G1")));
        q->refreshClick();
        printAll(q);
        QPointer<ExportEditor> qp = q;
        q->postClick();
        test::closeLater();
        QVERIFY(qp.isNull());

        // --- 转抄订单, then the order: its contract number, the person in charge, 10 cartons
        ql->dataset()->locate(S("intno"), qno);
        ql->detail->trigger();
        q = test::visibleChildOf<ExportEditor>(ql);
        QVERIFY(q);
        q->convertAction->trigger();
        test::closeLater();
        ql->close();
        test::closeLater();
        const QString ono = c.scalar(S("select max(intno) from planlist")).toString();
        QVERIFY(!ono.isEmpty());
        test::prepareList(dm, ExportKind::Order);
        auto *ol = new Tfrplanlist(dm, &main);
        ol->show();
        ol->dataset()->locate(S("intno"), ono);
        ol->detail->trigger();
        ExportEditor *o = test::visibleChildOf<ExportEditor>(ol);
        QVERIFY(o);
        typeInto(o->Edit16, "王丽");
        o->setCurrentLineFields({{S("ss"), 10}});
        o->refreshClick();

        // the customer sheet: the note and the three marks typed, 返回 keeps them with the line
        onOrderSheetOpen = [](OrderSheet *s) {
            s->show();
            s->Memo1->setPlainText(S("请按样品颜色生产"));
            s->Memo2->setPlainText(S("ACME\nNEW YORK\nC/NO.1-10"));
            s->Memo3->setPlainText(S("MADE IN CHINA\nG.W. 12.5KGS"));
            s->Memo4->setPlainText(S("CERAMIC MUG 12PCS"));
            QTest::mouseClick(s->Button3, Qt::LeftButton);
        };
        o->customerOrderAction->trigger();
        onOrderSheetOpen = nullptr;
        // 订货单: the order's own print
        ExportPrintHooks::preview = [&](QWidget *, report::Report &r) { check(r, reportFilePath(kOrderLayout)); };
        o->orderSheetAction->trigger();
        ExportPrintHooks::preview = nullptr;
        QVERIFY(printed.contains(S("plandetail")) || printed.isEmpty());
        QPointer<ExportEditor> op = o;
        o->postClick();
        test::closeLater();
        QVERIFY(op.isNull());

        // --- 转抄出货 from the posted order
        ol->dataset()->locate(S("intno"), ono);
        ol->detail->trigger();
        o = test::visibleChildOf<ExportEditor>(ol);
        QVERIFY(o);
        o->convertAction->trigger();
        test::closeLater();
        const QString sno = c.scalar(S("select max(intno) from outwlist")).toString();
        QVERIFY(!sno.isEmpty());

        // --- the shipping document: the case numbers in the grid, the whole terms page typed
        test::prepareList(dm, ExportKind::Shipping);
        auto *sl = new Tfroutwlist(dm, &main);
        sl->show();
        sl->dataset()->locate(S("intno"), sno);
        sl->detail->trigger();
        ExportEditor *s = test::visibleChildOf<ExportEditor>(sl);
        QVERIFY(s);
        s->setCurrentLineFields({{S("djh"), S("1-10")}});
        typeInto(s->Edit9, "SHIP BEFORE MAY 20");
        s->refreshClick();
        s->PageControl1->setCurrentWidget(s->termsPage);
        ShippingTermsPage *t = s->termsPage;
        const QList<QPair<const char *, const char *>> typed = {
            {"Ehph", "HL26-0417"},   {"Econtract", "HL-SC-0417"}, {"Ehjh", "TGHU 123456-7"},
            {"Ecph", "浙B·12345"},   {"Ecusttake", "COSU 62145"}, {"Edestport", "NEW YORK"},
            {"Ehth", "SEAL 778899"}, {"Eyhh", "LS 5566"},         {"Eloadport", "NINGBO"},
            {"Ebgport", "COSCO HOPE V.026E"}, {"Etcport", "宁波港通拖车行"}, {"Ezsh", "LC-0417"},
            {"Eyjl", "3"}, {"Epreamount", "500"}};
        for (const auto &[name, text] : typed) {
            QVERIFY2(t->box(S(name)), name);
            typeInto(t->box(S(name)), text);
        }
        t->Cbtrademeans->setCurrentText(S("C.I.F"));
        t->Cbpaymeans->setCurrentText(S("T/T"));
        t->Cbhjtype->setEditText(S("40HQ"));
        pickDate(t, "Einviddate");
        pickDate(t, "Eoutdate");
        QTest::mouseClick(t->Button1, Qt::LeftButton);
        QCOMPARE(c.scalar(S("select hph from outwlist where intno = :p1"), {{S("p1"), sno}}).toString(),
                 S("HL26-0417"));
        if (const QString keep = qEnvironmentVariable("MX_SCREENSHOT_DIR"); !keep.isEmpty())
            s->grab().save(keep + S("/outwdetail.png"));
        printAll(s);

        if (printed.isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        faults.removeDuplicates();
        for (const QString &f : faults)
            qWarning().noquote() << f;
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(S("; "))));
        for (const char *layout :
             {"bjdetail", "bjdetailpic", "plandetail", "invoice", "packing", "contract", "proforma", "customs"})
            QVERIFY2(printed.contains(S(layout)), layout);

        // the volume says what it is: cubic feet of 10 cartons of 50×40×30 cm
        QVERIFY(texts.value(S("invoice")).contains(S("CU.FT")));
        QVERIFY(texts.value(S("contract")).contains(S("21.192 CU.FT")));
        QVERIFY(!texts.value(S("contract")).contains(S("CBM")));
    }
};

QTEST_MAIN(ShipThroughWindows)
#include "test_shipthroughwindows.moc"
