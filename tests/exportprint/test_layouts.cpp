// Every factory layout of the export documents, printed for a small document to PDF: the text read
// back from the PDF holds the document's number, the customer, every line's code and the total.
#include "../export/fixture.h"
#include "export/exportprint.h"
#include "pdftext.h"
#include "report/fonts.h"
#include "report/layout.h"
#include "report/reportfiles.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QPainter>

using namespace mx;
using namespace mx::test;

namespace {

// Decodes UTF-8 literals, so the CJK company, provider and caption strings below compare
// correctly.
QString S(const char *s) { return QString::fromUtf8(s); }

// Removes every whitespace run from both the PDF text and the wanted strings. Spaced captions such
// as "第 1 页 共 1 页" then match however pdftotext spaces or breaks them.
QString squeezed(QString s) {
    static const QRegularExpression blanks(S("\\s+"));
    return s.remove(blanks);
}

// Draws, on white, an ellipse inset 20 pixels from each edge in the given colour, with the label
// centred in black, and encodes it as JPEG at quality 90 into memory. At the default 240×180 the
// ellipse is 200×140.
QByteArray jpeg(const QColor &color, const QString &label, QSize size = QSize(240, 180)) {
    QImage img(size, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setBrush(color);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRect(QPoint(20, 20), size - QSize(40, 40)));
    p.setPen(Qt::black);
    p.drawText(img.rect(), Qt::AlignCenter, label);
    p.end();
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "JPEG", 90);
    return bytes;
}

// Parent directories are created first. A file that cannot be opened is left unwritten without any
// error.
void writeFile(const QString &path, const QByteArray &bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

// One layout to print and the export kind whose tables feed it. An empty sheet binds that kind's
// line and header tables; "customer" or "factory" binds the order-sheet data instead.
struct Doc {
    const char *layout;
    ExportKind kind;
    const char *sheet; // "", "customer", "factory"
    const char *total;
};

// Seeds document 0000000007 under the quotation, order and shipping kinds with the same three
// lines, whose codes are kept in codes for the checks.
class FactoryLayouts : public ExportFixture {
protected:
    const QStringList codes{S("HL-1001"), S("HL-2002"), S("HL-3003")};
    void SetUp() override {
        // The base SetUp must run first, because the statements below use its connection c and its
        // home folder.
        ExportFixture::SetUp();
        // Gives customer 000001 the name that the non-factory checks look for in every printout.
        c.exec("update customer set name = 'ACME TRADING LLC', addr = '120 HARBOR ROAD, NEW YORK', "
               "persondeal = 'TOM SMITH', tel = '+1 212 555 0100', fax = '+1 212 555 0101' where intno = '000001'");
        // The company row gets both the Chinese and the English name, which customs.rmf and the
        // other layouts check respectively. A generated JPEG is bound as its picture.
        c.exec(S("update company set name = '宁波海联进出口有限公司', name1 = 'NINGBO HAILIAN IMPORT & EXPORT CO., LTD.', "
                 "addr = '宁波市江东区中山东路88号', addr1 = '88 ZHONGSHAN EAST ROAD, NINGBO, CHINA', "
                 "tel1 = '0574-87654321', fax = '0574-87654322', email = 'sales@hailian.example', "
                 "url = 'www.hailian.example', pic = :p1"),
               {{S("p1"), jpeg(QColor(20, 80, 160), S("HL"), QSize(200, 160))}});
        // Provider 000009 with id 'A' is the one the factory sheet is built for; every line below
        // is tied to it through pvid and pvintno.
        c.exec(S("insert into provider (intno, id, name, tel, movetel, addr, persondeal) values "
                 "('000009', 'A', '义乌明华工艺品厂', '0579-8555', '13900001111', '浙江义乌工业园', '陈明')"));
        const QColor colors[] = {QColor(200, 60, 60), QColor(60, 160, 80), QColor(220, 170, 30)};
        // Writes one picture per code, named after the code, under the home's picture folder, each
        // in its own colour and labelled with the code.
        for (int i = 0; i < codes.size(); ++i)
            writeFile(home.folder() + S("/picture/") + codes[i] + S(".jpg"), jpeg(colors[i], codes[i]));
        // the same document in the three kinds
        const struct {
            const char *sphh, *spmc, *spmc1, *pack;
            double ss, sls, dj, djj;
        } lines[] = {{"HL-1001", "陶瓷马克杯", "CERAMIC MUG 350ML", "6只/内盒", 10, 24, 1.25, 0.8},
                     {"HL-2002", "玻璃花瓶", "GLASS VASE 25CM", "1只/彩盒", 5, 48, 0.85, 0.5},
                     {"HL-3003", "木制相框", "WOODEN PHOTO FRAME 5X7", "2只/内盒", 8, 100, 0.5, 0.3}};
        for (ExportKind k : {ExportKind::Quotation, ExportKind::Order, ExportKind::Shipping}) {
            header(k, S("0000000007"));
            for (const auto &l : lines) {
                ExLine x;
                x.gsbh = x.sphh = S(l.sphh);
                x.spmc = S(l.spmc);
                // sl is ss × sl_s: 10 × 24 = 240, 5 × 48 = 240 and 8 × 100 = 800. Amounts are sl ×
                // dj: 300, 204 and 400, which sum to the 904 checked on the invoice.
                x.ss = l.ss, x.sl_s = l.sls, x.sl = l.ss * l.sls, x.dj = l.dj;
                x.l = 60, x.w = 40, x.h = 35, x.sptj = 0.084, x.spmz = 12.5, x.spzz = 11;
                const QString key = line(k, S("0000000007"), x);
                // Fields that ExLine does not carry are set by updating the row whose key line()
                // returned, in that kind's line table. dj_j is the factory price that the factory
                // sheet totals.
                c.exec(QStringLiteral("update %1 set spmc1 = :p2, spbzxh = :p3, spbzxh1 = 'EXPORT CARTON', "
                                      "dj_j = :p4, pvid = 'A', pvintno = '000009', units = 'PCS', "
                                      "amount = :p5 where intno = :p1")
                           .arg(exportKind(k).lineTable),
                       {{S("p1"), key}, {S("p2"), S(l.spmc1)}, {S("p3"), S(l.pack)}, {S("p4"), l.djj},
                        {S("p5"), l.ss * l.sls * l.dj}});
            }
            // Runs once per kind after all three of its lines are in. The test fails if the
            // recalculation reports that it did not run.
            const ExportRecalcResult r = recalcExportDoc(c, k, S("0000000007"), boxes(), true);
            EXPECT_TRUE(r.ran);
        }
        // Fills the header text fields. The newlines in rmark make a multi-line mark, and lmark
        // supplies the MADE IN CHINA checked on the factory sheet.
        c.exec(S("update outwlist set contract = 'HL26-118', loadport = 'NINGBO', destport = 'NEW YORK', "
                 "trademeans = 'FOB NINGBO', paymeans = 'T/T', "
                 "rmark = 'ACME\nNEW YORK\nC/NO.1-UP', lmark = 'MADE IN CHINA', custaddr = '120 HARBOR ROAD, NEW YORK', "
                 "hjtype = 'BY SEA', bankname = 'BANK OF CHINA NINGBO BRANCH', beneficiary = 'NINGBO HAILIAN', "
                 "etvalid = '30 DAYS' where intno = '0000000007'"));
        c.exec(S("update bjlist set trademeans = 'FOB', bgport = 'NINGBO', paymeans = 'T/T', etvalid = '30 DAYS', "
                 "remark = 'PRICES IN USD' where intno = '0000000007'"));
        c.exec(S("update planlist set remark1 = '请按样品生产', employee = '王' where intno = '0000000007'"));
        // Stores the sheet settings for the same document: six marks, of which the last two are
        // empty, the note, a fixed out date and toOptions set.
        SheetStore s;
        s.docNo = S("0000000007");
        s.marks = {S("ACME"), S("ACME\nNEW YORK\nC/NO."), S("MADE IN CHINA"), S("ITEM NO.\nQTY"), QString(), QString()};
        s.note = S("请按样品生产");
        s.outDate = QDate(2026, 3, 20);
        s.toOptions = true;
        storeSheet(c, s);
    }

    // Loads the named layout from MX_LAYOUTS and binds data sets 1–5. It then writes the matching
    // total through total, prints to PDF and returns the text read back, or "<no pdftotext>" when
    // the tool is absent. A failed load is only recorded as a failure; printing still goes on.
    QString printLayout(const Doc &d, double *total, QString *pdfOut) {
        report::Report r;
        QString error;
        const QString file = QString::fromUtf8(MX_LAYOUTS) + QLatin1Char('/') + S(d.layout);
        EXPECT_TRUE(r.loadFromFile(file, &error)) << error.toStdString();
        const ExportKindInfo &k = exportKind(d.kind);
        const QVariantMap p{{S("p1"), S("0000000007")}};
        const QString sheet = S(d.sheet);
        // A plain document binds its lines ordered by intno and its header row. The expected total
        // is the header's amount.
        if (sheet.isEmpty()) {
            r.data().bind(S("RMDBDataSet1"),
                          report::querySource(c, S("select * from %1 where mainintno = :p1 order by intno").arg(k.lineTable), p));
            r.data().bind(S("RMDBDataSet2"),
                          report::querySource(c, S("select * from %1 where intno = :p1").arg(k.headerTable), p));
            *total = c.scalar(S("select amount from %1 where intno = :p1").arg(k.headerTable), p).toDouble();
        } else {
            // An order sheet binds its own lines and header. Data set 5 becomes the provider row
            // for the factory sheet and the customer row otherwise, and the total is the sheet's
            // own amount.
            const OrderSheetData sd = sheet == S("factory") ? factorySheetData(c, S("0000000007"), S("A"))
                                                            : customerSheetData(c, S("0000000007"));
            r.data().bind(S("RMDBDataSet1"), sd.lines);
            r.data().bind(S("RMDBDataSet2"), sd.header);
            r.data().bind(S("RMDBDataSet5"),
                          sheet == S("factory")
                              ? report::querySource(c, S("select * from provider where intno = '000009'"))
                              : report::querySource(c, S("select * from customer where intno = '000001'")));
            *total = sd.totals.amount;
        }
        r.data().bind(S("RMDBDataSet3"), report::querySource(c, S("select * from company")));
        r.data().bind(S("RMDBDataSet4"), report::querySource(c, S("select * from config")));
        // The words are set from the same total the caller checks, so figure and words describe
        // one amount.
        setAmountWords(r, *total);
        r.prepare();
        // Any warning from prepare fails the test under the layout's name.
        for (const QString &w : r.warnings())
            ADD_FAILURE() << d.layout << ": " << w.toStdString();
        // MX_LAYOUT_PDF_DIR, when set, redirects the PDFs so they can be kept. The file is named
        // after the layout, so invoice.rmf yields invoice.pdf.
        const QString dir = qEnvironmentVariable("MX_LAYOUT_PDF_DIR", home.folder());
        *pdfOut = dir + QLatin1Char('/') + QFileInfo(file).completeBaseName() + S(".pdf");
        bool missing = false;
        const QString text = printedPdfText(r, *pdfOut, &missing);
        if (missing)
            return S("<no pdftotext>");
        return text;
    }
};

TEST_F(FactoryLayouts, EachLayoutPrintsNumberCustomerEveryCodeAndTotal) {
    const Doc docs[] = {
        {"bjdetail.rmf", ExportKind::Quotation, "", ""},    {"bjdetailpic.rmf", ExportKind::Quotation, "", ""},
        {"packing.rmf", ExportKind::Shipping, "", ""},      {"contract.rmf", ExportKind::Shipping, "", ""},
        {"proforma.rmf", ExportKind::Shipping, "", ""},     {"invoice.rmf", ExportKind::Shipping, "", ""},
        {"customs.rmf", ExportKind::Shipping, "", ""},      {"plandetail.rmf", ExportKind::Order, "", ""},
        {"plandetail2.rmf", ExportKind::Order, "customer", ""},
        {"plandetail3.rmf", ExportKind::Order, "factory", ""},
    };
    for (const Doc &d : docs) {
        double total = 0;
        QString pdf;
        const QString text = printLayout(d, &total, &pdf);
        if (text == S("<no pdftotext>"))
            GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
        const QString got = squeezed(text);
        // a packing list carries no money: its total is the quantity
        const QString totalText =
            S(d.layout) == S("packing.rmf")
                ? QString::number(c.scalar(S("select hjsl from outwlist where intno = '0000000007'")).toDouble())
                : QString::number(total, 'f', 2);
        QStringList want{S("0000000007"), totalText};
        // The factory sheet addresses the provider; every other layout addresses the customer.
        want << (S(d.sheet) == S("factory") ? S("义乌明华工艺品厂") : S("ACME TRADING LLC"));
        want << codes;
        // the letterhead
        want << (S(d.layout) == S("customs.rmf") ? S("宁波海联进出口有限公司") : S("NINGBO HAILIAN IMPORT & EXPORT CO., LTD."));
        want << S("第 1 页 共 1 页");
        // Each wanted string is squeezed the same way as the output, so embedded spaces, as in the
        // company name, cannot cause a miss.
        for (const QString &w : want)
            EXPECT_TRUE(got.contains(squeezed(w)))
                << d.layout << ": \"" << w.toStdString() << "\" not in\n" << text.toStdString();
    }
}

TEST_F(FactoryLayouts, ALongDocumentRepeatsItsHeadersAndNumbersItsPages) {
    // Adds 40 more shipping lines coded LX-000 to LX-039, enough that the invoice runs past one
    // page. It recalculates before printing so the header total includes them.
    for (int i = 0; i < 40; ++i) {
        ExLine x;
        x.gsbh = x.sphh = QStringLiteral("LX-%1").arg(i, 3, 10, QLatin1Char('0'));
        x.ss = 1, x.sl_s = 10, x.sl = 10, x.dj = 1;
        line(ExportKind::Shipping, S("0000000007"), x);
    }
    recalcExportDoc(c, ExportKind::Shipping, S("0000000007"), boxes(), true);
    double total = 0;
    QString pdf;
    const QString text = printLayout({"invoice.rmf", ExportKind::Shipping, "", ""}, &total, &pdf);
    if (text == S("<no pdftotext>"))
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    const QString got = squeezed(text);
    // every page repeats the title and the column captions and is numbered against the count
    const int pages = int(got.count(S("COMMERCIALINVOICE")));
    EXPECT_GE(pages, 2);
    // With 3 pages, "第3页共3页" must appear and "第4页" must not, so every page is numbered against the
    // true count and no extra page is claimed.
    EXPECT_TRUE(got.contains(S("第%1页共%1页").arg(pages))) << text.toStdString();
    EXPECT_FALSE(got.contains(S("第%1页").arg(pages + 1)));
    // The column caption appears exactly once per page, which shows that the header band repeats.
    EXPECT_EQ(got.count(S("UNITPRICE")), pages);
    // The last added line must be printed, so no line is lost at a page break.
    EXPECT_TRUE(got.contains(S("LX-039")));
    EXPECT_TRUE(got.contains(QString::number(total, 'f', 2)));
}

TEST_F(FactoryLayouts, AmountsInWordsAreThoseOfTheDocument) {
    // shipping documents: the words the recalculation kept in the options row
    const Doc invoice{"invoice.rmf", ExportKind::Shipping, "", ""};
    double total = 0;
    QString pdf;
    QString text = printLayout(invoice, &total, &pdf);
    if (text == S("<no pdftotext>"))
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    // 300 + 204 + 400 from the three lines' quantity × price.
    EXPECT_DOUBLE_EQ(total, 904);
    EXPECT_TRUE(squeezed(text).contains(S("NINEHUNDREDANDFOURONLY"))) << text.toStdString();
    // the factory sheet: its own total at factory prices
    const Doc factory{"plandetail3.rmf", ExportKind::Order, "factory", ""};
    // The invoice already proved that pdftotext is present, so this result is not checked for the
    // sentinel.
    text = printLayout(factory, &total, &pdf);
    // Factory prices are used: 240 × 0.8 + 240 × 0.5 + 800 × 0.3 = 192 + 120 + 240 = 552.
    EXPECT_DOUBLE_EQ(total, 10 * 24 * 0.8 + 5 * 48 * 0.5 + 8 * 100 * 0.3);
    EXPECT_TRUE(squeezed(text).contains(squeezed(amountInWords(total)))) << text.toStdString();
    EXPECT_TRUE(squeezed(text).contains(S("MADEINCHINA")));
}

} // namespace

namespace {

// The signature boxes of the factory layouts hold a long company or customer name whole: printed
// in their font at their width, its lines fit the box.
TEST(SignatureBoxes, ALongNameFitsItsBox) {
    // A long mixed CJK and Latin name, which forces wrapping in every box.
    const QString name = S("艾比西进口公司 ABC Imports International Trading Company Limited");
    int boxes = 0;
    // Every .rmf in MX_LAYOUTS is scanned. One that fails to load stops the test.
    for (const QString &file : QDir(S(MX_LAYOUTS)).entryList({S("*.rmf")})) {
        report::Layout layout;
        QString error;
        ASSERT_TRUE(report::Layout::load(QDir(S(MX_LAYOUTS)).filePath(file), &layout, &error))
            << file.toStdString() << ": " << error.toStdString();
        for (const report::Band &b : layout.bands)
            for (const report::ReportObject &o : b.objects) {
                if (o.kind != report::ObjectKind::Text ||
                    !(o.text.contains(S("CONFIRMED BY")) || o.text.contains(S("ACCEPTED BY")) ||
                      o.text.contains(S("ON BEHALF OF"))))
                    continue;
                ++boxes;
                // Every bracketed field is replaced by the name, so a box that names two fields
                // prints it twice.
                static const QRegularExpression field(S("\\[[^\\]]*\\]"));
                QString printed = o.text;
                printed.replace(field, name);
                const double inner = o.rect.width() - 1.0; // the text's padding on both sides
                const report::TextLines tl = report::layoutText(printed, o.font, inner, o.wordWrap);
                // Each wrapped line must fit the inner width, and all lines together must fit the
                // box height. The 0.01 allows for rounding.
                for (double w : tl.widths)
                    EXPECT_LE(w, inner + 0.01) << file.toStdString() << " " << o.name.toStdString() << ": "
                                               << tl.lines.join('|').toStdString();
                EXPECT_LE(tl.height(), o.rect.height() + 0.01)
                    << file.toStdString() << " " << o.name.toStdString() << ": " << tl.lines.join('|').toStdString();
            }
    }
    // At least 9 boxes must be found, so the test cannot pass by matching none.
    EXPECT_GE(boxes, 9);
}

// The letterhead's contact line of every factory layout holds an office's ordinary telephone, fax,
// e-mail and web address whole on its one line, not cut at both ends.
TEST(Letterhead, OrdinaryContactsFitTheLine) {
    // Sample values for the five company fields the contact line may name.
    const QMap<QString, QString> company{{S("tel1"), S("0574-87654321")},
                                         {S("fax"), S("0574-87654322")},
                                         {S("email"), S("export.sales@hailian-group.example")},
                                         {S("url"), S("www.hailian-group.example")},
                                         {S("addr"), S("宁波市江东区中山东路88号")}};
    int lines = 0;
    for (const QString &file : QDir(S(MX_LAYOUTS)).entryList({S("*.rmf")})) {
        report::Layout layout;
        QString error;
        ASSERT_TRUE(report::Layout::load(QDir(S(MX_LAYOUTS)).filePath(file), &layout, &error))
            << file.toStdString() << ": " << error.toStdString();
        for (const report::Band &b : layout.bands)
            for (const report::ReportObject &o : b.objects) {
                if (o.kind != report::ObjectKind::Text || !o.text.contains(S("RMDBDataSet3.\"tel1\"")))
                    continue;
                ++lines;
                // Matches any data set 3 field still left after the replacements. A layout that
                // names a field outside the map therefore fails.
                static const QRegularExpression field(S("\\[RMDBDataSet3\\.\"(\\w+)\"\\]"));
                QString printed = o.text;
                for (auto it = company.begin(); it != company.end(); ++it)
                    printed.replace(S("[RMDBDataSet3.\"%1\"]").arg(it.key()), it.value());
                EXPECT_FALSE(field.match(printed).hasMatch()) << file.toStdString() << ": " << printed.toStdString();
                const double inner = o.rect.width() - 1.0; // the text's padding on both sides
                const report::TextLines tl = report::layoutText(printed, o.font, inner, o.wordWrap);
                for (double w : tl.widths)
                    EXPECT_LE(w, inner + 0.01) << file.toStdString() << " " << o.name.toStdString() << ": "
                                               << tl.lines.join('|').toStdString();
                EXPECT_LE(tl.height(), o.rect.height() + 0.01)
                    << file.toStdString() << " " << o.name.toStdString() << ": " << tl.lines.join('|').toStdString();
            }
    }
    // At least 10 contact lines must be checked across the layouts.
    EXPECT_GE(lines, 10);
}

} // namespace
