#include "masterprint.h"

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

QString money(const QString &field) { return QStringLiteral("[FORMATFLOAT('0.00',AQbank.\"%1\")]").arg(field); }
QString moneySum(const QString &field) {
    return QStringLiteral("[FORMATFLOAT('0.00',SUM(AQbank.\"%1\"))]").arg(field);
}

void bindCommon(Report &r, Tfrdm &dm, Dataset *list, const QString &name) {
    r.data().bind(name, std::make_shared<DatasetSource>(list));
    r.data().bind(QStringLiteral("ATcompany"), std::make_shared<DatasetSource>(dm.ATcompany));
    r.setTitle(QStringLiteral("Marvix打印预览"));
}

} // namespace

Tfrrfreight::Tfrrfreight(Tfrdm &dm) {
    Layout l;
    l.page.setPaper(QStringLiteral("A4"));
    l.page.margins = QMarginsF(15, 12, 12, 12);
    const double W = l.page.contentWidth();

    Band header;
    header.name = QStringLiteral("PageHeader1");
    header.kind = BandKind::PageHeader;
    header.height = 24;
    header.objects << text(QStringLiteral("QRDBText6"), 0, 0, W, 9, QStringLiteral("[ATcompany.\"name\"]"),
                           HAlign::Center, 14, true);
    header.objects << text(QStringLiteral("QRLabel1"), 0, 11, W, 9, QStringLiteral("货运站资料"), HAlign::Center, 14, true);

    struct Col {
        const char *caption;
        const char *field;
        double width;
    };
    const Col cols[] = {{"编号", "id", 26}, {"货运站名称", "name", 52}, {"电话", "tel", 28}, {"手机", "movetel", 30},
                        {"地址", "addr", 0}};
    Band colHeader;
    colHeader.name = QStringLiteral("ColumnHeader1");
    colHeader.kind = BandKind::ColumnHeader;
    colHeader.height = 7;
    Band detail;
    detail.name = QStringLiteral("DetailBand1");
    detail.kind = BandKind::MasterData;
    detail.dataset = QStringLiteral("Aqfreight");
    detail.height = 7;
    double x = 0;
    int n = 1;
    for (const Col &c : cols) {
        const double w = c.width > 0 ? c.width : W - x;
        colHeader.objects << boxed(text(QStringLiteral("QRLabel%1").arg(n + 1), x, 0, w, 7, QString::fromUtf8(c.caption),
                                        HAlign::Center, 9, true));
        detail.objects << boxed(text(QStringLiteral("QRDBText%1").arg(n), x, 0, w, 7,
                                     QStringLiteral("[Aqfreight.\"%1\"]").arg(QLatin1String(c.field))));
        x += w;
        ++n;
    }
    l.bands << header << colHeader << detail;
    Qreport.setLayout(l);
    bindCommon(Qreport, dm, dm.Aqfreight, QStringLiteral("Aqfreight"));
}

Tfrrbank::Tfrrbank(Tfrdm &dm) {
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
    header.objects << text(QStringLiteral("QRLabel1"), 0, 10, W, 9, QStringLiteral("现金银行情况表"), HAlign::Center, 14, true);
    header.objects << text(QStringLiteral("QRLabel12"), 0, 21, 18, 6, QStringLiteral("打印日期:"));
    header.objects << text(QStringLiteral("QRSysData1"), 18, 21, 30, 6, QStringLiteral("[FORMATDATETIME('yyyy-mm-dd',DATE)]"));
    header.objects << text(QStringLiteral("QRLabel13"), W - 24, 21, 6, 6, QStringLiteral("第"), HAlign::Right);
    header.objects << text(QStringLiteral("QRSysData2"), W - 18, 21, 12, 6, QStringLiteral("[PAGE#]"), HAlign::Center);
    header.objects << text(QStringLiteral("QRLabel14"), W - 6, 21, 6, 6, QStringLiteral("页"));

    struct Col {
        const char *caption;
        const char *field;
        double width;
        bool amount;
    };
    const Col cols[] = {{"编号", "id", 20, false},        {"现金银行名称", "name", 36, false},
                        {"电话", "tel", 22, false},        {"期初结转", "rest", 20, true},
                        {"收款累计", "amount_y", 20, true}, {"增减款项", "deduck_y", 20, true},
                        {"付款累计", "pay_y", 20, true},    {"累计结余", "balance", 0, true}};
    Band colHeader;
    colHeader.name = QStringLiteral("ColumnHeader1");
    colHeader.kind = BandKind::ColumnHeader;
    colHeader.height = 7;
    Band detail;
    detail.name = QStringLiteral("DetailBand1");
    detail.kind = BandKind::MasterData;
    detail.dataset = QStringLiteral("AQbank");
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
        colHeader.objects << boxed(text(QStringLiteral("QRLabel%1").arg(n + 1), x, 0, w, 7, QString::fromUtf8(c.caption),
                                        HAlign::Center, 9, true));
        detail.objects << boxed(text(QStringLiteral("QRDBText%1").arg(n), x, 0, w, 7,
                                     c.amount ? money(field) : QStringLiteral("[AQbank.\"%1\"]").arg(field),
                                     c.amount ? HAlign::Right : HAlign::Left));
        if (c.amount)
            summary.objects << text(QStringLiteral("QRExpr%1").arg(n), x, 1, w, 6, moneySum(field), HAlign::Right);
        x += w;
        ++n;
    }
    summary.objects << text(QStringLiteral("QRLabel10"), 0, 1, 30, 6, QStringLiteral("总计："), HAlign::Left, 9, true);
    l.bands << header << colHeader << detail << summary;
    Qreport.setLayout(l);
    bindCommon(Qreport, dm, dm.AQbank, QStringLiteral("AQbank"));
}

void Tfrrbank::setTitleLabel(const QString &t) {
    if (ReportObject *o = Qreport.layout().object(QStringLiteral("QRLabel1")))
        o->text = t;
}

QString Tfrrbank::titleLabel() const {
    const ReportObject *o = Qreport.layout().object(QStringLiteral("QRLabel1"));
    return o ? o->text : QString();
}

void Tfrrbank::bindMonth() {
    // columns 4..7 of the detail band and their sums; the balance column stays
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
