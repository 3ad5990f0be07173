#include "providerprint.h"

#include "data/dm.h"
#include "report/datasource.h"
#include "report/layout.h"

#include <memory>

namespace mx {

using namespace report;

namespace {

ReportObject text(const QString &name, double x, double y, double w, double h, const QString &t,
                  HAlign align = HAlign::Left, double size = 9, bool bold = false) {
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

ReportObject boxed(ReportObject o) {
    o.frame.setAll(true);
    return o;
}

QString money(const QString &field) { return QStringLiteral("[FORMATFLOAT('0.00',AQprovider.\"%1\")]").arg(field); }
QString moneySum(const QString &field) {
    return QStringLiteral("[FORMATFLOAT('0.00',SUM(AQprovider.\"%1\"))]").arg(field);
}

} // namespace

Tfrrprovider::Tfrrprovider(Tfrdm &dm) {
    Layout l;
    l.page.setPaper(QStringLiteral("A4"));
    l.page.margins = QMarginsF(12, 12, 10, 12);
    const double W = l.page.contentWidth();

    Band header;
    header.name = QStringLiteral("PageHeader1");
    header.kind = BandKind::PageHeader;
    header.height = 28;
    header.objects << text(QStringLiteral("QRDBText20"), 0, 0, W, 9, QStringLiteral("[ATcompany.\"name\"]"),
                           HAlign::Center, 14, true);
    header.objects << text(QStringLiteral("QRLabel1"), 0, 10, W, 9, QStringLiteral("供应商情况表"), HAlign::Center, 14,
                           true);
    header.objects << text(QStringLiteral("QRLabel12"), 0, 21, 18, 6, QStringLiteral("打印日期:"));
    header.objects << text(QStringLiteral("QRSysData1"), 18, 21, 30, 6,
                           QStringLiteral("[FORMATDATETIME('yyyy-mm-dd',DATE)]"));
    header.objects << text(QStringLiteral("QRLabel13"), W - 24, 21, 6, 6, QStringLiteral("第"), HAlign::Right);
    header.objects << text(QStringLiteral("QRSysData2"), W - 18, 21, 12, 6, QStringLiteral("[PAGE#]"), HAlign::Center);
    header.objects << text(QStringLiteral("QRLabel14"), W - 6, 21, 6, 6, QStringLiteral("页"));

    struct Col {
        const char *caption;
        const char *field;
        double width;
        bool amount;
    };
    const Col cols[] = {{"编号", "id", 18, false},        {"供应商名称", "name", 40, false},
                        {"电话", "tel", 22, false},        {"期初应付", "rest", 20, true},
                        {"货款累计", "amount_y", 20, true}, {"增减款项", "deduck_y", 20, true},
                        {"付款累计", "pay_y", 20, true},    {"应付累计", "balance", 0, true}};
    Band colHeader;
    colHeader.name = QStringLiteral("ColumnHeader1");
    colHeader.kind = BandKind::ColumnHeader;
    colHeader.height = 7;
    Band detail;
    detail.name = QStringLiteral("DetailBand1");
    detail.kind = BandKind::MasterData;
    detail.dataset = QStringLiteral("AQprovider");
    detail.height = 7;
    Band summary;
    summary.name = QStringLiteral("SummaryBand1");
    summary.kind = BandKind::Summary;
    summary.height = 8;
    double x = 0;
    int n = 1;
    for (const Col &c : cols) {
        const double w = c.width > 0 ? c.width : W - x;
        const QString field = QString::fromLatin1(c.field);
        colHeader.objects << boxed(text(QStringLiteral("QRLabel%1").arg(n + 1), x, 0, w, 7,
                                        QString::fromUtf8(c.caption), HAlign::Center, 9, true));
        detail.objects << boxed(text(QStringLiteral("QRDBText%1").arg(n), x, 0, w, 7,
                                     c.amount ? money(field) : QStringLiteral("[AQprovider.\"%1\"]").arg(field),
                                     c.amount ? HAlign::Right : HAlign::Left));
        if (c.amount)
            summary.objects << text(QStringLiteral("QRExpr%1").arg(n), x, 1, w, 6, moneySum(field), HAlign::Right);
        x += w;
        ++n;
    }
    summary.objects << text(QStringLiteral("QRLabel10"), 0, 1, 30, 6, QStringLiteral("总计："), HAlign::Left, 9, true);
    l.bands << header << colHeader << detail << summary;
    Qreport.setLayout(l);
    Qreport.data().bind(QStringLiteral("AQprovider"), std::make_shared<DatasetSource>(dm.AQprovider));
    Qreport.data().bind(QStringLiteral("ATcompany"), std::make_shared<DatasetSource>(dm.ATcompany));
    Qreport.setTitle(QStringLiteral("Marvix打印预览"));
}

void Tfrrprovider::setTitleLabel(const QString &t) {
    if (ReportObject *o = Qreport.layout().object(QStringLiteral("QRLabel1")))
        o->text = t;
}

QString Tfrrprovider::titleLabel() const {
    const ReportObject *o = Qreport.layout().object(QStringLiteral("QRLabel1"));
    return o ? o->text : QString();
}

void Tfrrprovider::bindMonth() {
    // columns 4..7 and their totals; the balance column stays
    const char *const month[] = {"rest0", "amount", "deduck", "pay"};
    for (int i = 0; i < 4; ++i) {
        const QString f = QString::fromLatin1(month[i]);
        if (ReportObject *o = Qreport.layout().object(QStringLiteral("QRDBText%1").arg(i + 4)))
            o->text = money(f);
        if (ReportObject *o = Qreport.layout().object(QStringLiteral("QRExpr%1").arg(i + 4)))
            o->text = moneySum(f);
    }
}

} // namespace mx
