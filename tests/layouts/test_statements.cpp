// The statements as printed: the customer statement by documents carries each document's number,
// its cartons and its whole summary; the customers' month and year statements head their pages
// with the company, the title at the left and the print date and page at the right.
#include "layoutfill.h"

#include "accounts/rcusttotalist.h"
#include "accounts/statements.h"
#include "data/dataset.h"
#include "data/dm.h"
#include "partners/masterprint.h"
#include "report/fonts.h"

using namespace mx;
using namespace mx::test;

namespace {

// Every Chinese caption, summary and SQL text in these tests passes through here, so the literal's
// bytes are read as UTF-8.
QString S(const char *s) {
    return QString::fromUtf8(s);
}

// The texts printed on the first page under a column caption.
QStringList column(const report::Report &r, const QString &caption,
                   QVector<report::PageItem> *cells = nullptr) {
    // Only page 0 is searched, so a row that flows onto a second page is not returned.
    const QVector<report::PageItem> items = r.pageItems(0);
    // -1 means the caption was not found; the x >= 0 test below then gives an empty list instead
    // of matching cells at some column.
    double x = -1;
    // Both sides are simplified, so runs of blanks such as those inside 摘     要 compare equal. If
    // the caption appears more than once, the last header's x is kept.
    for (const report::PageItem &it : items)
        if (it.band == QLatin1String("ColumnHeader1") && it.text.simplified() == caption.simplified())
            x = it.rect.x();
    QStringList out;
    // A detail cell belongs to the column when its left edge is within 0.01 of the caption's.
    // Cells come back in page-item order.
    for (const report::PageItem &it : items)
        if (it.band == QLatin1String("DetailBand1") && x >= 0 && qAbs(it.rect.x() - x) < 0.01) {
            out << it.text;
            if (cells)
                *cells << it;
        }
    return out;
}

// The seven codes are joined by 、 so the summary needs several lines in its cell. The printed-text
// check splits on the same mark to look for each code.
const QString kSummary = S("出货货号:HL-1001、HL-2002、HL-3003、HL-4004、HL-5005、HL-6006、HL-7007");

TEST_F(LayoutFolder, CustomerStatementPrintsDocumentNumbersCartonsAndTheWholeSummary) {
    c.exec(S(
        "insert into customer (intno, id, name, tel, rest) values ('000001', 'C01', 'ACME', '555-0100', 0)"));
    // Both documents go in with pass true and cancel false. Each insert copies this map and adds
    // its own date, and the sale adds its summary.
    const QVariantMap flags{{S("t"), true}, {S("f"), false}};
    {
        QVariantMap p = flags;
        p.insert(S("d"), c.toDb(QDate(2026, 3, 5)));
        p.insert(S("s"), kSummary);
        c.exec(S("insert into outlist (intno, billdate, billtype, billname, customerid, customername, hjss, "
                 "hjjs, "
                 "hjsl, amount, deduck, pay, summary, pass, cancel) values ('2612000001', :d, '01', "
                 "'销售单', 'C01', "
                 "'ACME', 5, 0, 60, 300, 0, 0, :s, :t, :f)"),
               p);
    }
    {
        QVariantMap p = flags;
        p.insert(S("d"), c.toDb(QDate(2026, 3, 6)));
        c.exec(S("insert into getlist (intno, billdate, billtype, billname, customerid, customername, hjss, "
                 "hjjs, "
                 "hjsl, amount, deduck, pay, summary, pass, cancel) values ('2613000002', :d, '13', "
                 "'收款单', 'C01', "
                 "'ACME', 0, 0, 0, 100, 0, 0, '收货款', :t, :f)"),
               p);
    }
    // The statement spans the whole month for customer C01 only. The second field of the party
    // pair is left empty.
    const StatementResult res = refreshStatement(
        c, PartySide::Customer, {QDate(2026, 3, 1), QDate(2026, 3, 31)}, {S("C01"), QString()});
    Tfrdm &dm = home.dm();
    Dataset list(&c);
    // The statement's rows come back as SQL plus named parameters, which are bound one by one
    // before the dataset opens.
    list.setSql(res.rows.sql);
    for (auto it = res.rows.params.cbegin(); it != res.rows.params.cend(); ++it)
        list.setParam(it.key(), it.value());
    list.open();
    // The form reads the company dataset, so it is opened here when not already active.
    if (!dm.ATcompany->isActive())
        dm.ATcompany->open();
    report::Tfrrcusttotalist form(&list, dm.ATcompany, res.party);
    form.Qreport.prepare();

    const QStringList numbers = column(form.Qreport, S("单据号"));
    EXPECT_TRUE(numbers.contains(S("2612000001"))) << numbers.join(S("|")).toStdString();
    EXPECT_TRUE(numbers.contains(S("2613000002"))) << numbers.join(S("|")).toStdString();
    const QStringList pieces = column(form.Qreport, S("件数"));
    ASSERT_EQ(pieces.size(), 3); // the opening row, the sale, the receipt
    // Index 1 is the sale; its 5 is the value inserted into hjss.
    EXPECT_EQ(pieces[1], S("5"));
    QVector<report::PageItem> cells;
    const QStringList summaries = column(form.Qreport, S("摘     要"), &cells);
    ASSERT_EQ(summaries.size(), 3);
    EXPECT_EQ(summaries[1], kSummary);
    // the whole summary fits its cell
    const report::PageItem &cell = cells[1];
    // The cell's own text is laid out again with its font, width and wrap flag. Every line width
    // and the total height must then fit the cell, each within 0.01 for rounding.
    const report::TextLines lines =
        report::layoutText(cell.text, cell.style.font, cell.rect.width(), cell.style.wordWrap);
    for (double w : lines.widths)
        EXPECT_LE(w, cell.rect.width() + 0.01) << "a line of the summary runs out of its cell";
    EXPECT_LE(lines.height(), cell.rect.height() + 0.01) << "the summary is cut at the bottom of its cell";

    // When the text extractor is missing, printed returns this marker and the remaining checks are
    // skipped rather than failed.
    const QString text = printed(form.Qreport, S("custstatement"));
    if (text == S("<no pdftotext>"))
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    // the summary's lines come between the other columns' texts: each piece of it is there
    for (const QString &piece : kSummary.split(S("、")))
        EXPECT_TRUE(squeezed(text).contains(piece)) << piece.toStdString() << " not in\n"
                                                    << text.toStdString();
    // The document number must also survive printing, not only the page items.
    EXPECT_TRUE(squeezed(text).contains(S("2612000001"))) << text.toStdString();
}

TEST_F(LayoutFolder, CustomerStatementsHeadTheirPages) {
    Tfrdm &dm = home.dm();
    c.exec(S("update company set name = '宁波海联进出口有限公司'"));
    c.exec(S("insert into customer (intno, id, name, tel, rest, balance) values ('000001', 'C01', 'ACME', "
             "'1', 10, 10)"));
    if (!dm.ATcompany->isActive())
        dm.ATcompany->open();
    // The company row was changed after the dataset may already have been opened, so it is
    // refreshed to carry the new name into the header.
    dm.ATcompany->refresh();
    // The report reads its rows from the shared customer dataset, ordered by id.
    dm.Aqcustomer->setSql(S("SELECT * from customer order by id"));
    dm.Aqcustomer->open();
    Tfrrcustomer form(dm);
    // The title is set before prepare so it appears in the page header.
    form.setTitleLabel(S("2026年3月客户年结表"));
    form.Qreport.prepare();
    const report::Layout &l = std::as_const(form.Qreport).layout();
    EXPECT_EQ(l.page.margins, QMarginsF(10, 10, 10, 10));
    // W is the page width inside the 10-unit margins. The company line must span all of it.
    const double W = l.page.contentWidth();
    const QVector<report::PageItem> items = form.Qreport.pageItems(0);
    // Finds a PageHeader1 item by exact text. A missing text records a failure and returns a
    // default item, so the checks that follow fail instead of crashing.
    auto item = [&](const QString &text) -> report::PageItem {
        for (const report::PageItem &it : items)
            if (it.band == QLatin1String("PageHeader1") && it.text == text)
                return it;
        ADD_FAILURE() << text.toStdString() << " not in the page header";
        return {};
    };
    const report::PageItem company = item(S("宁波海联进出口有限公司"));
    EXPECT_EQ(company.style.font.family, S("楷体_GB2312"));
    EXPECT_EQ(company.style.font.pointSize, 18);
    EXPECT_TRUE(company.style.font.bold);
    EXPECT_EQ(company.style.hAlign, report::HAlign::Center);
    EXPECT_NEAR(company.rect.width(), W, 0.01);
    const report::PageItem title = item(S("2026年3月客户年结表"));
    const report::PageItem date = item(S("打印日期:"));
    // The page number is looked for as its own item holding just 1.
    const report::PageItem page = item(S("1"));
    // below the name: the title at the left, the date and page at the right
    EXPECT_GE(title.rect.top(), company.rect.bottom() - 0.01);
    EXPECT_NEAR(title.rect.left(), l.page.margins.left(), 0.01);
    EXPECT_EQ(title.style.hAlign, report::HAlign::Left);
    EXPECT_NEAR(date.rect.top(), title.rect.top(), 0.01);
    // The date must start past the middle of the content width measured from the title's left
    // edge.
    EXPECT_GT(date.rect.left(), title.rect.left() + W / 2);
    EXPECT_GT(page.rect.left(), date.rect.left());
    const QString text = printed(form.Qreport, S("custyear"));
    if (text == S("<no pdftotext>"))
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    // Page numbering shows up in the printed text as 第1页.
    EXPECT_TRUE(squeezed(text).contains(S("第1页"))) << text.toStdString();
}

} // namespace
