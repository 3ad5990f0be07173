/*
 * Lays out the stock sheet on A4 as four bands: a page header with the company name and title, a
 * column header and a detail band built from one column table, and a footer with two totals and
 * the page number. Detail fields read AQproduct, the company name reads ATcompany, and the footer
 * totals read AQtotallist when a totals dataset is given. Each object is named after its column,
 * so adjustForMode and leaveOut can find it by name and rewrite it later. leaveOut must run after
 * adjustForMode, because mode 6 puts new field texts into two columns that leaveOut would
 * otherwise miss.
 */
#include "stockprint.h"

#include "report/datasource.h"
#include "report/layout.h"
#include "report/statementlist.h"

#include <memory>

namespace mx::report {

namespace {
const QString kList = QStringLiteral("AQproduct");

// Gives a field expression such as [AQproduct."sphh"], the form leaveOut searches for.
QString field(const QString &name) { return QStringLiteral("[AQproduct.\"%1\"]").arg(name); }
// The format decides the decimals: '0' prints whole numbers and '0.00' prints two places.
QString number(const QString &fmt, const QString &name) {
    return QStringLiteral("[FORMATFLOAT('%1',AQproduct.\"%2\")]").arg(fmt, name);
}
} // namespace

Tfrrproduct::Tfrrproduct(Dataset *list, Dataset *company, Dataset *totals) {
    Layout l;
    l.page.setPaper(QStringLiteral("A4"));
    l.page.margins = QMarginsF(10, 12, 10, 12);
    // Every x position and the width left for the last column are measured inside this content
    // width.
    const double W = l.page.contentWidth();

    Band header = makeBand(QStringLiteral("PageHeader1"), BandKind::PageHeader, 22);
    header.objects << formText(QStringLiteral("QRDBText1"), 0, 0, W, 9, QStringLiteral("[ATcompany.\"name\"]"),
                               HAlign::Center, 14, true);
    header.objects << formText(QStringLiteral("QRLabel1"), 0, 11, W, 9, QStringLiteral("库存商品情况表"),
                               HAlign::Center, 14, true);

    struct Col {
        const char *name;
        const char *caption;
        double width;
        QString text;
        HAlign align;
    };
    const QList<Col> cols = {
        {"sphh", "产品货号", 24, field(QStringLiteral("sphh")), HAlign::Left},
        {"spmc", "产品名称", 36, field(QStringLiteral("spmc")), HAlign::Left},
        {"sl_s", "数量/箱", 14, number(QStringLiteral("0"), QStringLiteral("sl_s")), HAlign::Right},
        {"spbzxh", "包装", 18, field(QStringLiteral("spbzxh")), HAlign::Left},
        {"spnh", "内盒", 12, number(QStringLiteral("0"), QStringLiteral("spnh")), HAlign::Right},
        {"dj_j", "进货价", 16, number(QStringLiteral("0.00"), QStringLiteral("dj_j")), HAlign::Right},
        {"sl", "帐面库存", 16, number(QStringLiteral("0"), QStringLiteral("sl")), HAlign::Right},
        {"factsl", "盘点库存", 16, number(QStringLiteral("0"), QStringLiteral("factsl")), HAlign::Right},
        {"balance", "差额数量", 16, number(QStringLiteral("0"), QStringLiteral("balance")), HAlign::Right},
        {"remark", "备   注", 0, QString(), HAlign::Left},
    };
    Band colHeader = makeBand(QStringLiteral("ColumnHeader1"), BandKind::ColumnHeader, 7);
    Band detail = makeBand(QStringLiteral("DetailBand1"), BandKind::MasterData, 7, kList);
    double x = 0;
    for (const Col &c : cols) {
        // A width of 0 takes whatever is left of W. The fixed widths total 168, so with a content
        // width of 190 the remark column gets 22.
        const double w = c.width > 0 ? c.width : W - x;
        const QString n = QString::fromLatin1(c.name);
        // Header and detail objects are named QRLabel_<name> and QRDBText_<name>; adjustForMode
        // addresses them by these names.
        colHeader.objects << boxed(formText(QStringLiteral("QRLabel_") + n, x, 0, w, 7, QString::fromUtf8(c.caption),
                                            HAlign::Center, 9, true));
        detail.objects << boxed(formText(QStringLiteral("QRDBText_") + n, x, 0, w, 7, c.text, c.align));
        x += w;
    }

    Band footer = makeBand(QStringLiteral("PageFooter1"), BandKind::PageFooter, 8);
    footer.objects << formText(QStringLiteral("QRLabel2"), 0, 1, 26, 6, QStringLiteral("库存数量合计:"));
    footer.objects << formText(QStringLiteral("QRDBText2"), 26, 1, 30, 6,
                               QStringLiteral("[FORMATFLOAT('0',AQtotallist.\"hjsl\")]"));
    footer.objects << formText(QStringLiteral("QRLabel3"), 60, 1, 26, 6, QStringLiteral("库存金额合计:"));
    footer.objects << formText(QStringLiteral("QRDBText3"), 86, 1, 34, 6,
                               QStringLiteral("[FORMATFLOAT('0.00',AQtotallist.\"rest\")]"));
    // The three page-number objects are placed back from W, so the last one ends exactly at the
    // right edge.
    footer.objects << formText(QStringLiteral("QRLabel4"), W - 24, 1, 6, 6, QStringLiteral("第"), HAlign::Right);
    footer.objects << formText(QStringLiteral("QRSysData1"), W - 18, 1, 12, 6, QStringLiteral("[PAGE#]"),
                               HAlign::Center);
    footer.objects << formText(QStringLiteral("QRLabel5"), W - 6, 1, 6, 6, QStringLiteral("页"));

    l.bands << header << colHeader << detail << footer;
    Qreport.setLayout(l);
    Qreport.data().bind(kList, std::make_shared<DatasetSource>(list));
    Qreport.data().bind(QStringLiteral("ATcompany"), std::make_shared<DatasetSource>(company));
    // With no totals dataset, AQtotallist is not bound at all.
    if (totals)
        Qreport.data().bind(QStringLiteral("AQtotallist"), std::make_shared<DatasetSource>(totals));
    Qreport.setTitle(QStringLiteral("Marvix打印预览"));
}

void Tfrrproduct::setText(const QString &object, const QString &t) {
    // An unknown object name changes nothing.
    if (ReportObject *o = Qreport.layout().object(object))
        o->text = t;
}

QString Tfrrproduct::text(const QString &object) const {
    const ReportObject *o = Qreport.layout().object(object);
    return o ? o->text : QString();
}

void Tfrrproduct::adjustForMode(int mode) {
    // Mode 6 retitles the sheet and turns the counted and difference columns into box count (ss)
    // and amount, keeping the footer totals.
    if (mode == 6) {
        setText(QStringLiteral("QRLabel1"), QStringLiteral("库存资产表"));
        setText(QStringLiteral("QRLabel_factsl"), QStringLiteral("库存箱数"));
        setText(QStringLiteral("QRDBText_factsl"), number(QStringLiteral("0"), QStringLiteral("ss")));
        setText(QStringLiteral("QRLabel_balance"), QStringLiteral("库存金额"));
        setText(QStringLiteral("QRDBText_balance"), number(QStringLiteral("0.00"), QStringLiteral("amount")));
        return;
    }
    if (mode == 5)
        setText(QStringLiteral("QRLabel1"), QStringLiteral("库存盈亏表"));
    // Every mode other than 6 reaches here and blanks both footer totals with their labels.
    for (const char *o : {"QRLabel2", "QRDBText2", "QRLabel3", "QRDBText3"})
        setText(QString::fromLatin1(o), QString());
}

void Tfrrproduct::leaveOut(const QStringList &fields) {
    for (Band &b : Qreport.layout().bands)
        for (ReportObject &o : b.objects)
            for (const QString &f : fields)
                if (o.text.contains(QStringLiteral("%1.\"%2\"").arg(kList, f)))
                    o.text.clear();
    // The stock value total reads AQtotallist, not AQproduct, so the loop never reaches it; it is
    // cleared here together with the amount.
    if (fields.contains(QStringLiteral("amount")))
        setText(QStringLiteral("QRDBText3"), QString());
}

} // namespace mx::report
