/*
 * Tests the fixed domestic document forms by building each one from a sales fixture, laying out
 * its report, and finding drawn page items by object name. printed() runs createDomesticForm, then
 * prepareDomesticForm, then prepare, in that order, so every check reads a laid-out report. The
 * checks cover the page count and page number texts on each page, the titles and captions chosen
 * by kind and tax rate, and the discount relabel that also moves the price column. The last test
 * prints from the shared header and line datasets: the carry-over line is left out while the form
 * prints and put back afterwards, even when the preview throws.
 */
#include "fixture.h"
#include "support/testhome.h"

#include "data/errors.h"
#include "domestic/rroutdetail.h"
#include "shell/session.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace mx;
using namespace mx::report;
using namespace mx::test;

namespace {

// Prepares a form for a fixture document and returns it drawn (the preview prepares it again
// after the relabels).
std::unique_ptr<Tfrroutdetail> printed(DomesticKind kind, const SalesFixture &f, const QString &op = QStringLiteral("张三"))
{
    // Only the first header row is read. The kinds test shows the kind and this rate together
    // choose the form: a purchase at 17 still gets the form without tax.
    const double taxrate = f.header->value(0, f.header->fieldIndex(QStringLiteral("taxrate"))).toDouble();
    auto form = createDomesticForm(kind, taxrate);
    prepareDomesticForm(*form, kind, f.header, f.lines, f.company, op);
    // Lays out the pages now, so pageItems() is filled as soon as the form comes back.
    form->Qreport.prepare();
    return form;
}

// Collects the text of every item with that object name, page by page in order. An object that is
// drawn once per page therefore yields one entry per page, and an object never drawn yields an
// empty list.
QStringList texts(const Report &r, const QString &object)
{
    QStringList out;
    for (int p = 0; p < r.pageCount(); ++p)
        for (const PageItem &it : r.pageItems(p))
            if (it.object == object)
                out << it.text;
    return out;
}

// Searches one page only and returns the first match, or nullptr. The pointer points into `items`,
// so it is valid only while that vector lives.
const PageItem *item(const QVector<PageItem> &items, const QString &object)
{
    for (const PageItem &it : items)
        if (it.object == object)
            return &it;
    return nullptr;
}

} // namespace

TEST(DomesticForms, PageCountTextAndPageNumbersOnEveryPage)
{
    // 60 lines at 25 a page give pages of 25, 25 and 10 lines, so the report has three pages and
    // not four.
    const SalesFixture f = salesFixture(60); // 25 rows a page, the summary fits under the last 10
    auto form = printed(DomesticKind::Sales, f);
    Report &r = form->Qreport;
    ASSERT_EQ(r.pageCount(), 3);
    // The total-pages label is drawn on each page, so it appears three times with the same total.
    EXPECT_EQ(texts(r, QStringLiteral("QRLabel22")), QStringList(3, QStringLiteral("共  3 页")));
    // every page: its header with 第 n 页 and the document number
    for (int p = 0; p < 3; ++p) {
        const QVector<PageItem> items = r.pageItems(p);
        ASSERT_TRUE(item(items, QStringLiteral("QRSysData1")));
        EXPECT_EQ(item(items, QStringLiteral("QRLabel9"))->text, QStringLiteral("第"));
        // pageItems() counts from 0, while the printed page number counts from 1.
        EXPECT_EQ(item(items, QStringLiteral("QRSysData1"))->text, QString::number(p + 1));
        EXPECT_EQ(item(items, QStringLiteral("QRLabel10"))->text, QStringLiteral("页"));
        EXPECT_EQ(item(items, QStringLiteral("QRDBText11"))->text, QStringLiteral("2412C00007"));
        EXPECT_EQ(item(items, QStringLiteral("QRLabel15"))->text, QStringLiteral("Marvix示范公司销售单"));
        EXPECT_TRUE(item(items, QStringLiteral("QRLabel1"))); // column header
    }
    // One text per detail line across all three pages, and none is repeated on a later page.
    EXPECT_EQ(texts(r, QStringLiteral("QRDBText3")).size(), 60);
    // The summary items are drawn only once, below the last lines.
    EXPECT_EQ(texts(r, QStringLiteral("QRLabel19")), QStringList(QStringLiteral("上期余额:")));
    EXPECT_EQ(texts(r, QStringLiteral("QRDBText40")), QStringList(QStringLiteral("1200.5")));
    EXPECT_EQ(texts(r, QStringLiteral("QRLabel25")), QStringList(QStringLiteral("张三")));
    EXPECT_EQ(r.title(), QStringLiteral("Marvix打印预览"));
    // The page setup comes from the form's layout, not from any printer default.
    EXPECT_TRUE(r.layout().page.landscape);
    EXPECT_EQ(r.layout().page.paper, QStringLiteral("Letter"));
}

TEST(DomesticForms, DocumentWithoutLinesPrintsHeaderAndSummaryOnOnePage)
{
    // Zero lines still lay out one page, holding the header and the summary.
    auto form = printed(DomesticKind::Sales, salesFixture(0));
    Report &r = form->Qreport;
    ASSERT_EQ(r.pageCount(), 1);
    EXPECT_EQ(texts(r, QStringLiteral("QRLabel22")), QStringList(QStringLiteral("共  1 页")));
    EXPECT_TRUE(texts(r, QStringLiteral("QRDBText3")).isEmpty());
    EXPECT_EQ(texts(r, QStringLiteral("QRLabel33")), QStringList(QStringLiteral("收货人签名：")));
}

TEST(DomesticForms, KindsChooseTheirFormTitleAndLabels)
{
    // Each case gives a kind and a tax rate as input, and the expected form type and captions as
    // output. In the table, the sales return title drops 单 on the form without tax, and the
    // purchase return column caption alone keeps a colon.
    struct Case {
        DomesticKind kind;
        double taxrate;
        bool withTax;
        const char *title;
        const char *paid;     // QRLabel20
        const char *paidCol;  // QRLabel35
        const char *party;    // QRLabel26
        const char *priceField; // what QRDBText27 shows: dj_t 15.5 or dj_r 14
    } cases[] = {
        {DomesticKind::Sales, 0, false, "销售单", "本次收款:", "收款金额", "客户名称:", "15.5"},
        {DomesticKind::Sales, 10, true, "销售单", "本次收款:", "收款金额", "客户名称:", "15.5"},
        {DomesticKind::SalesReturn, 0, false, "销售退货", "本次收款:", "收款金额", "客户名称:", "15.5"},
        {DomesticKind::SalesReturn, 13, true, "销售退货单", "本次收款:", "收款金额", "客户名称:", "15.5"},
        {DomesticKind::DomesticOrder, 17, true, "订货单", "本次收款:", "收款金额", "客户名称:", "15.5"},
        {DomesticKind::Purchase, 17, false, "进货单", "付款合计:", "付款金额", "厂家名称:", "14"},
        {DomesticKind::PurchaseReturn, 0, false, "进货退货单", "付款合计:", "付款金额:", "厂家名称:", "14"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        auto form = printed(c.kind, salesFixture(2, c.taxrate));
        EXPECT_EQ(form->withTax(), c.withTax);
        // The form with tax is the derived Tfrroutdetail2, so the flag and the concrete type must
        // agree.
        EXPECT_EQ(dynamic_cast<Tfrroutdetail2 *>(form.get()) != nullptr, c.withTax);
        const QVector<PageItem> items = form->Qreport.pageItems(0);
        // The title is the company name followed by the kind's title.
        EXPECT_EQ(item(items, QStringLiteral("QRLabel15"))->text, QStringLiteral("Marvix示范公司") + QString::fromUtf8(c.title));
        EXPECT_EQ(item(items, QStringLiteral("QRLabel20"))->text, QString::fromUtf8(c.paid));
        EXPECT_EQ(item(items, QStringLiteral("QRLabel35"))->text, QString::fromUtf8(c.paidCol));
        EXPECT_EQ(item(items, QStringLiteral("QRLabel26"))->text, QString::fromUtf8(c.party));
        EXPECT_EQ(item(items, QStringLiteral("QRDBText27"))->text, QString::fromUtf8(c.priceField));
        // the form with tax shows the discounted price beside the price with tax
        EXPECT_EQ(item(items, QStringLiteral("QRDBText28")) != nullptr, c.withTax);
        if (c.withTax) {
            // On the form with tax, QRLabel18 captions the price with tax, so the discounted price
            // moves to QRDBText28.
            EXPECT_EQ(item(items, QStringLiteral("QRDBText28"))->text, QStringLiteral("14"));
            EXPECT_EQ(item(items, QStringLiteral("QRLabel18"))->text, QStringLiteral("税后价"));
        }
    }
}

TEST(DomesticForms, DiscountRelabelsAndMovesThePriceColumn)
{
    // Millimetres per pixel at 96 dpi, about 0.2646. Object positions are in millimetres, so 630
    // px is about 166.69 mm and 572 px is about 151.34 mm.
    const double unit = 25.4 / 96;
    {
        // The third argument is the discount rate; at 100 there is no discount and the caption
        // stays 单价.
        auto form = printed(DomesticKind::Sales, salesFixture(1, 0, 100));
        EXPECT_EQ(form->caption(QStringLiteral("QRLabel18")), QStringLiteral("单价"));
    }
    {
        auto form = printed(DomesticKind::Sales, salesFixture(1, 0, 95));
        EXPECT_EQ(form->caption(QStringLiteral("QRLabel18")), QStringLiteral("折后价"));
        // A discount below 100 renames the price caption and moves it to x = 630 px.
        EXPECT_NEAR(form->Qreport.layout().object(QStringLiteral("QRLabel18"))->rect.x(), 630 * unit, 0.01);
    }
    {
        // With both tax and a discount, the discounted caption goes to QRLabel29 at 572 px, and
        // QRLabel18 keeps the price-with-tax caption.
        auto form = printed(DomesticKind::Sales, salesFixture(1, 10, 95));
        EXPECT_EQ(form->caption(QStringLiteral("QRLabel29")), QStringLiteral("折后价"));
        EXPECT_EQ(form->caption(QStringLiteral("QRLabel18")), QStringLiteral("税后价"));
        EXPECT_NEAR(form->Qreport.layout().object(QStringLiteral("QRLabel29"))->rect.x(), 572 * unit, 0.01);
    }
    {
        // Purchases follow the same discount rule as sales.
        auto form = printed(DomesticKind::Purchase, salesFixture(1, 0, 80));
        EXPECT_EQ(form->caption(QStringLiteral("QRLabel18")), QStringLiteral("折后价"));
    }
}

TEST(DomesticForms, PrintFromTheSharedDatasetsLeavesOutTheCarryOverLine)
{
    TestHome home;
    Tfrdm &dm = home.dm();
    Connection &c = dm.ADOCon;
    const QString doc = QStringLiteral("2412C00001");
    // The document lives in the test home database. Its balance of 500 is what the summary must
    // print as 上期余额.
    c.exec(QStringLiteral("insert into outlist (intno, customername, taxrate, rebate, balance, remark) "
                          "values (:p1, :p2, :p3, :p4, :p5, :p6)"),
           {{"p1", doc}, {"p2", QStringLiteral("华南贸易公司")}, {"p3", 0.0}, {"p4", 100.0}, {"p5", 500.0},
            {"p6", QStringLiteral("说明")}});
    struct Line {
        const char *intno, *spmc;
        double rest;
    } lines[] = {{"0000000001", "上期结转", 500}, {"0000000002", "毛绒熊", 620}, {"0000000003", "布娃娃", 700}};
    for (const Line &l : lines)
        c.exec(QStringLiteral("insert into outdetail (intno, mainintno, spmc, rest, dj_t) values (:p1, :p2, :p3, :p4, :p5)"),
               {{"p1", QString::fromLatin1(l.intno)}, {"p2", doc}, {"p3", QString::fromUtf8(l.spmc)}, {"p4", l.rest}, {"p5", 12.0}});
    // A line of a different document, so a print that took every detail row would show it.
    c.exec(QStringLiteral("insert into outdetail (intno, mainintno, spmc) values (:p1, :p2, :p3)"),
           {{"p1", QStringLiteral("0000000009")}, {"p2", QStringLiteral("OTHER")}, {"p3", QStringLiteral("别的单")}});
    // The trailing blank is there on purpose: the expected title at the end has no blank between
    // the company name and the kind.
    c.exec(QStringLiteral("update company set name=:p1"), {{"p1", QStringLiteral("示范公司 ")}});
    dm.AQoutlist->setSql(QStringLiteral("SELECT * from outlist"));
    dm.AQoutlist->open();
    // printDomesticDocument reads the header from the shared dataset's current row, so the cursor
    // is placed on the document first.
    dm.AQoutlist->first();
    // The session's operator is what the form prints in QRLabel25.
    session().rmxm = QStringLiteral("李四");

    QString dump;
    // Starts at -1 so that the check below fails if the callback never runs.
    int linesWhilePrinting = -1;
    printDomesticDocument(DomesticKind::Sales, doc, dm.AQoutlist, dm.AQoutdetail, [&](Tfrroutdetail &form) {
        EXPECT_EQ(form.Qreport.title(), QStringLiteral("Marvix打印预览"));
        // Prepares inside the callback, because the dump and the record count must be read while
        // the print still hides the carry-over line.
        form.Qreport.prepare();
        dump = form.Qreport.dumpText();
        linesWhilePrinting = dm.AQoutdetail->recordCount();
    });
    // Only the two goods lines of this document remain during the print.
    EXPECT_EQ(linesWhilePrinting, 2);
    EXPECT_FALSE(dump.contains(QStringLiteral("上期结转")));
    EXPECT_FALSE(dump.contains(QStringLiteral("别的单")));
    // Each dump line is tab-separated, with the object name followed by its text.
    EXPECT_TRUE(dump.contains(QStringLiteral("\tQRDBText3\t毛绒熊\n")));
    EXPECT_TRUE(dump.contains(QStringLiteral("\tQRLabel15\t示范公司销售单\n")));
    EXPECT_TRUE(dump.contains(QStringLiteral("\tQRLabel25\t李四\n")));
    // 上期余额 is the header's balance, in the amount format of a new office
    EXPECT_TRUE(dump.contains(QStringLiteral("\tQRDBText40\t500.00\n"))) << dump.toStdString();
    // Two lines fit on one page.
    EXPECT_TRUE(dump.contains(QStringLiteral("\tQRLabel22\t共  1 页\n"))) << dump.toStdString();
    // afterwards the editor's grid has every line again, the carry-over line first
    ASSERT_EQ(dm.AQoutdetail->recordCount(), 3);
    dm.AQoutdetail->first();
    EXPECT_EQ(dm.AQoutdetail->field(QStringLiteral("spmc")).asString(), QStringLiteral("上期结转"));

    // an error inside the preview still gives the grid its lines back
    EXPECT_THROW(printDomesticDocument(DomesticKind::Sales, doc, dm.AQoutlist, dm.AQoutdetail,
                                       [](Tfrroutdetail &) { throw Refusal(QStringLiteral("x")); }),
                 Refusal);
    // The line dataset is back to three rows after the throw as well.
    EXPECT_EQ(dm.AQoutdetail->recordCount(), 3);
}
