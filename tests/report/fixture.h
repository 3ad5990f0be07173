/*
 * Builds in-memory table sources and layout parts for report tests. salesFixture fills three
 * TableSource objects (a one-row document header, `rows` line items and a one-row company name).
 * textObject and band are value constructors that listLayout combines into an A4 layout whose data
 * band reads the "name" and "amount" fields of RMDBDataSet1. listRows builds a table with those
 * columns plus "grp". Each addRow list gives its values in the same order as that table's column
 * names.
 */
#pragma once
// Small data sets shared by the report tests: a sales document (header, lines, company) and a
// layout over RMDBDataSet1.
#include "report/datasource.h"
#include "report/layout.h"

#include <QDateTime>
#include <memory>

namespace mx::test {

struct SalesFixture {
    std::shared_ptr<report::TableSource> header, lines, company;
};

// A sales document with `rows` lines, tax rate and discount as given.
inline SalesFixture salesFixture(int rows, double taxrate = 0, double rebate = 100)
{
    SalesFixture f;
    f.header = std::make_shared<report::TableSource>(
        QStringList{"intno", "customername", "tel", "customerid", "billdate", "balance", "hjss", "hjsl", "amount",
                    "deduck", "pay", "rest", "remark", "freightname", "freighttel", "taxrate", "rebate"});
    // The header totals follow from the line values: with rows = 3, hjss = 6, hjsl = 72, amount =
    // 1116 and rest = 1200.5 + 1116 - 20 - 3000 = -703.5. With rows = 0 the counts are zero and
    // rest is -1819.5.
    f.header->addRow({QStringLiteral("2412C00007"), QStringLiteral("华南贸易公司"), QStringLiteral("020-88886666"),
                      QStringLiteral("000012"), QDateTime(QDate(2024, 12, 3), QTime(0, 0)), 1200.5, 2.0 * rows,
                      24.0 * rows, 372.0 * rows, -20.0, 3000.0, 1200.5 + 372.0 * rows - 20 - 3000,
                      QStringLiteral("周五前送货"), QStringLiteral("广州货运站"), QStringLiteral("020-1234567"), taxrate,
                      rebate});
    // Only the balance column is given a display format.
    f.header->setDisplayFormat(QStringLiteral("balance"), QStringLiteral("#.##"));
    f.lines = std::make_shared<report::TableSource>(QStringList{"pvid", "sphh", "spmc", "ss", "sl_s", "sl", "dj_t", "dj_r",
                                                                "amount", "deduck", "pay", "rest"});
    // Each line carries the same quantities (2, 24) and amount 372, which matches the per-row
    // multipliers in the header. Only rest (1000 + i) and the HH-/name suffixes differ between
    // lines.
    for (int i = 0; i < rows; ++i)
        f.lines->addRow({QStringLiteral("P01"), QStringLiteral("HH-%1").arg(i), QStringLiteral("毛绒玩具熊%1").arg(i), 2.0,
                         12.0, 24.0, 15.5, 14.0, 372.0, 0.0, 0.0, 1000.0 + i});
    f.company = std::make_shared<report::TableSource>(QStringList{"name"});
    // The leading and trailing spaces are part of the stored value.
    f.company->addRow({QStringLiteral("  Marvix示范公司 ")});
    return f;
}

inline report::ReportObject textObject(const QString &name, double x, double y, double w, double h, const QString &text,
                                       const QString &format = {})
{
    report::ReportObject o;
    o.name = name;
    o.kind = report::ObjectKind::Text;
    o.rect = QRectF(x, y, w, h);
    o.text = text;
    o.format = format;
    return o;
}

inline report::Band band(const QString &name, report::BandKind kind, double height, const QString &dataset = {})
{
    report::Band b;
    b.name = name;
    b.kind = kind;
    b.height = height;
    b.dataset = dataset;
    return b;
}

// A list of `rows` rows (grp, name, amount) on A4 with a page header, a data band of 10 mm
// rows and a summary.
inline report::Layout listLayout()
{
    using namespace report;
    Layout l;
    l.page.setPaper(QStringLiteral("A4"));
    Band ph = band(QStringLiteral("PageHeader1"), BandKind::PageHeader, 12);
    // Title spans x 0–100 and PageNo spans x 100–190, so they sit side by side in the first 6
    // units of the 12-high header. PageNo's text carries the [PAGE#] and [TOTALPAGES]
    // placeholders.
    ph.objects << textObject(QStringLiteral("Title"), 0, 0, 100, 6, QStringLiteral("样品清单"))
               << textObject(QStringLiteral("PageNo"), 100, 0, 90, 6, QStringLiteral("第[PAGE#]页 共[TOTALPAGES]页"));
    Band md = band(QStringLiteral("MasterData1"), BandKind::MasterData, 10, QStringLiteral("RMDBDataSet1"));
    md.objects << textObject(QStringLiteral("Name"), 0, 0, 80, 10, QStringLiteral("[RMDBDataSet1.\"name\"]"))
               << textObject(QStringLiteral("Amount"), 80, 0, 40, 10, QStringLiteral("[RMDBDataSet1.\"amount\"]"),
                             QStringLiteral("0.00"));
    Band sm = band(QStringLiteral("Summary1"), BandKind::Summary, 10);
    // The summary uses the aggregate expressions SUM over RMDBDataSet1 "amount" and COUNT(). The
    // total has the grouped "#,##0.00" format, unlike the per-row "0.00".
    sm.objects << textObject(QStringLiteral("Total"), 0, 0, 80, 10, QStringLiteral("合计: [SUM(RMDBDataSet1.\"amount\")]"),
                             QStringLiteral("#,##0.00"))
               << textObject(QStringLiteral("Count"), 80, 0, 40, 10, QStringLiteral("共[COUNT()]行"));
    // The bands are appended in header, data, summary order.
    l.bands << ph << md << sm;
    return l;
}

inline std::shared_ptr<report::TableSource> listRows(int rows)
{
    auto t = std::make_shared<report::TableSource>(QStringList{"grp", "name", "amount"});
    for (int i = 0; i < rows; ++i)
        t->addRow({QStringLiteral("G%1").arg(i / 10), QStringLiteral("样品%1").arg(i), 1000.0 + i * 0.25});
    return t;
}

} // namespace mx::test
