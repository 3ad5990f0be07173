/*
 * Builds in code the fixed statement of a master list: a page header with the company name, the
 * title, the print date and the page number, a ruled column header, one ruled row per record of
 * the list, and a summary with the sums of the amount columns. formText, boxed and formBand make
 * the pieces, and the constructor places the columns from left to right and binds the list and the
 * company into Qreport. setTitleLabel, titleLabel and bindMonth find objects by the names the
 * constructor gives them (QRLabel1, QRDBText n, QRExpr n), so those names must not change. Their
 * edits go to the layout, which is read again by the next prepare().
 */
#include "statementlist.h"

#include "datasource.h"
#include "layout.h"

#include <memory>

namespace mx::report {

// Every text of the fixed forms is centred vertically in its box; only the horizontal alignment,
// the point size and the weight vary.
ReportObject formText(const QString &name, double x, double y, double w, double h, const QString &t,
                      HAlign align, double size, bool bold) {
    ReportObject o;
    o.name = name;
    o.kind = ObjectKind::Text;
    o.rect = QRectF(x, y, w, h);
    o.text = t;
    o.hAlign = align;
    o.vAlign = VAlign::Center;
    o.font.pointSize = size;
    o.font.bold = bold;
    return o;
}

// Takes the object by value, so the caller's object keeps its frame and the ruled copy is
// returned.
ReportObject boxed(ReportObject o) {
    o.frame.setAll(true);
    return o;
}

Band formBand(const QString &name, BandKind kind, double height, const QString &dataset) {
    Band b;
    b.name = name;
    b.kind = kind;
    b.dataset = dataset;
    b.height = height;
    return b;
}

// Places the parts as fixed widths from each edge. With width 190 the label is at 0–18 and the
// date at 18–48; "第" is at 166, the page number at 172–184 and "页" at 184–190.
void addPrintDateAndPage(Band &header, double y, double width) {
    header.objects << formText(QStringLiteral("QRLabel12"), 0, y, 18, 6, QStringLiteral("打印日期:"));
    header.objects << formText(QStringLiteral("QRSysData1"), 18, y, 30, 6,
                               QStringLiteral("[FORMATDATETIME('yyyy-mm-dd',DATE)]"));
    header.objects << formText(QStringLiteral("QRLabel13"), width - 24, y, 6, 6, QStringLiteral("第"),
                               HAlign::Right);
    header.objects << formText(QStringLiteral("QRSysData2"), width - 18, y, 12, 6, QStringLiteral("[PAGE#]"),
                               HAlign::Center);
    header.objects << formText(QStringLiteral("QRLabel14"), width - 6, y, 6, 6, QStringLiteral("页"));
}

// For dataset "AQprovider" and field "rest" this gives [FORMATFLOAT('0.00',AQprovider."rest")].
QString StatementListReport::money(const QString &field) const {
    return QStringLiteral("[FORMATFLOAT('0.00',%1.\"%2\")]").arg(m_dataset, field);
}

// It is the same as money() with SUM around the field, so the summary prints the total with two
// decimals.
QString StatementListReport::moneySum(const QString &field) const {
    return QStringLiteral("[FORMATFLOAT('0.00',SUM(%1.\"%2\"))]").arg(m_dataset, field);
}

StatementListReport::StatementListReport(const QString &dataset, Dataset *list, Dataset *company,
                                         const QString &title, std::initializer_list<StatementColumn> columns)
    : m_dataset(dataset) {
    Layout l;
    l.page.setPaper(QStringLiteral("A4"));
    l.page.margins = QMarginsF(10, 10, 10, 10);
    // Every x position and width below is measured against W.
    const double W = l.page.contentWidth();

    // the company over the full width; under it the title at the left, the print date and the
    // page number at the right
    Band header = formBand(QStringLiteral("PageHeader1"), BandKind::PageHeader, 19);
    ReportObject name = formText(QStringLiteral("QRDBText20"), 0, 0, W, 10,
                                 QStringLiteral("[ATcompany.\"name\"]"), HAlign::Center, 18, true);
    name.font.family = QStringLiteral("楷体_GB2312");
    header.objects << name;
    // The title stops 66 mm short of the right edge. That leaves room for the date label and date
    // (18 + 24) and for "第", the number and "页" (6 + 12 + 6).
    header.objects << formText(QStringLiteral("QRLabel1"), 0, 12, W - 66, 6, title, HAlign::Left, 10, true);
    header.objects << formText(QStringLiteral("QRLabel12"), W - 66, 12, 18, 6, QStringLiteral("打印日期:"));
    header.objects << formText(QStringLiteral("QRSysData1"), W - 48, 12, 24, 6,
                               QStringLiteral("[FORMATDATETIME('yyyy-mm-dd',DATE)]"));
    header.objects << formText(QStringLiteral("QRLabel13"), W - 24, 12, 6, 6, QStringLiteral("第"),
                               HAlign::Right);
    header.objects << formText(QStringLiteral("QRSysData2"), W - 18, 12, 12, 6, QStringLiteral("[PAGE#]"),
                               HAlign::Center);
    header.objects << formText(QStringLiteral("QRLabel14"), W - 6, 12, 6, 6, QStringLiteral("页"));

    Band colHeader = formBand(QStringLiteral("ColumnHeader1"), BandKind::ColumnHeader, 7);
    // Only the detail band names a dataset, so it is the band repeated once per record of the
    // list.
    Band detail = formBand(QStringLiteral("DetailBand1"), BandKind::MasterData, 7, dataset);
    Band summary = formBand(QStringLiteral("SummaryBand1"), BandKind::Summary, 8);
    double x = 0;
    int n = 1;
    for (const StatementColumn &c : columns) {
        // A width of 0 takes what is left of the line. With W 190 and x at 150 that is 40 mm. Such
        // a column belongs last, because after it x has reached W.
        const double w = c.width > 0 ? c.width : W - x;
        const QString field = QString::fromLatin1(c.field);
        // Header labels start at QRLabel2, which keeps QRLabel1 for the title. The detail texts
        // and sums use the column's own position n, which bindMonth relies on for columns 4 to 7.
        colHeader.objects << boxed(formText(QStringLiteral("QRLabel%1").arg(n + 1), x, 0, w, 7,
                                            QString::fromUtf8(c.caption), HAlign::Center, 9, true));
        detail.objects << boxed(
            formText(QStringLiteral("QRDBText%1").arg(n), x, 0, w, 7,
                     c.amount ? money(field) : QStringLiteral("[%1.\"%2\"]").arg(dataset, field),
                     c.amount ? HAlign::Right : HAlign::Left));
        // Only amount columns get a sum; other columns leave that place in the summary empty.
        if (c.amount)
            summary.objects << formText(QStringLiteral("QRExpr%1").arg(n), x, 1, w, 6, moneySum(field),
                                        HAlign::Right);
        x += w;
        ++n;
    }
    summary.objects << formText(QStringLiteral("QRLabel10"), 0, 1, 30, 6, QStringLiteral("总计："),
                                HAlign::Left, 9, true);
    // The bands are stored in printing order: header, column header, detail, summary.
    l.bands << header << colHeader << detail << summary;
    Qreport.setLayout(l);
    // The list is bound under the name its expressions use. The company is always bound as
    // "ATcompany", to match the header's [ATcompany."name"].
    Qreport.data().bind(dataset, std::make_shared<DatasetSource>(list));
    Qreport.data().bind(QStringLiteral("ATcompany"), std::make_shared<DatasetSource>(company));
    Qreport.setTitle(QStringLiteral("Marvix打印预览"));
}

// If no QRLabel1 exists, nothing changes.
void StatementListReport::setTitleLabel(const QString &t) {
    if (ReportObject *o = Qreport.layout().object(QStringLiteral("QRLabel1")))
        o->text = t;
}

QString StatementListReport::titleLabel() const {
    const ReportObject *o = Qreport.layout().object(QStringLiteral("QRLabel1"));
    return o ? o->text : QString();
}

// For i from 0 to 3 this rebinds QRDBText4 to QRDBText7 and QRExpr4 to QRExpr7. For example, i = 1
// makes column 5 show and sum "amount". An object that does not exist is skipped.
void StatementListReport::bindMonth() {
    const char *const month[] = {"rest0", "amount", "deduck", "pay"};
    for (int i = 0; i < 4; ++i) {
        const QString f = QString::fromLatin1(month[i]);
        if (ReportObject *o = Qreport.layout().object(QStringLiteral("QRDBText%1").arg(i + 4)))
            o->text = money(f);
        if (ReportObject *o = Qreport.layout().object(QStringLiteral("QRExpr%1").arg(i + 4)))
            o->text = moneySum(f);
    }
}

} // namespace mx::report
