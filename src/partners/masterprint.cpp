/*
 * Builds three print layouts. Tfrrfreight lays out its own A4 page: a header band with the company
 * name and the title, a ruled column header, and one detail band over Aqfreight. Tfrrbank and
 * Tfrrcustomer each hand a column list to StatementListReport. bindCommon binds the list and
 * ATcompany under the names that the band texts use in their "[name.\"field\"]" expressions.
 */
#include "masterprint.h"

#include "data/dm.h"
#include "report/datasource.h"
#include "report/layout.h"
#include "report/statementlist.h"

#include <memory>

namespace mx {

using namespace report;

namespace {

void bindCommon(Report &r, Tfrdm &dm, Dataset *list, const QString &name) {
    // `name` must be the dataset name written in the detail texts, which is Aqfreight for the
    // freight layout, or those fields have nothing to read.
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

    Band header = makeBand(QStringLiteral("PageHeader1"), BandKind::PageHeader, 24);
    header.objects << formText(QStringLiteral("QRDBText6"), 0, 0, W, 9,
                               QStringLiteral("[ATcompany.\"name\"]"), HAlign::Center, 14, true);
    header.objects << formText(QStringLiteral("QRLabel1"), 0, 11, W, 9, QStringLiteral("货运站资料"),
                               HAlign::Center, 14, true);

    struct Col {
        const char *caption;
        const char *field;
        double width;
    };
    // A width of 0 makes the column take the content width that remains, so 地址 reaches the right
    // margin. With the widths above it starts at x = 26+52+28+30 = 136 and spans W − 136.
    const Col cols[] = {{"编号", "id", 26},
                        {"货运站名称", "name", 52},
                        {"电话", "tel", 28},
                        {"手机", "movetel", 30},
                        {"地址", "addr", 0}};
    Band colHeader = makeBand(QStringLiteral("ColumnHeader1"), BandKind::ColumnHeader, 7);
    Band detail = makeBand(QStringLiteral("DetailBand1"), BandKind::MasterData, 7, QStringLiteral("Aqfreight"));
    double x = 0;
    int n = 1;
    for (const Col &c : cols) {
        const double w = c.width > 0 ? c.width : W - x;
        // The header labels run from QRLabel2 to QRLabel6 because QRLabel1 is the title. The
        // detail texts run from QRDBText1 to QRDBText5, next to the header's QRDBText6.
        colHeader.objects << boxed(formText(QStringLiteral("QRLabel%1").arg(n + 1), x, 0, w, 7,
                                            QString::fromUtf8(c.caption), HAlign::Center, 9, true));
        detail.objects << boxed(formText(QStringLiteral("QRDBText%1").arg(n), x, 0, w, 7,
                                         QStringLiteral("[Aqfreight.\"%1\"]").arg(QLatin1String(c.field))));
        x += w;
        ++n;
    }
    l.bands << header << colHeader << detail;
    Qreport.setLayout(l);
    bindCommon(Qreport, dm, dm.Aqfreight, QStringLiteral("Aqfreight"));
}

Tfrrbank::Tfrrbank(Tfrdm &dm)
    : StatementListReport(QStringLiteral("AQbank"), dm.AQbank, dm.ATcompany, QStringLiteral("现金银行情况表"),
                          {{"编号", "id", 20, false},
                           {"现金银行名称", "name", 36, false},
                           {"电话", "tel", 22, false},
                           {"期初结转", "rest", 20, true},
                           {"收款累计", "amount_y", 20, true},
                           {"增减款项", "deduck_y", 20, true},
                           {"付款累计", "pay_y", 20, true},
                           {"累计结余", "balance", 0, true}}) {}

Tfrrcustomer::Tfrrcustomer(Tfrdm &dm)
    : StatementListReport(QStringLiteral("Aqcustomer"), dm.Aqcustomer, dm.ATcompany, QStringLiteral("客户资料"),
                          {{"编号", "id", 18, false},
                           {"客户名称", "name", 40, false},
                           {"电话", "tel", 22, false},
                           {"期初应收", "rest", 20, true},
                           {"货款累计", "amount_y", 20, true},
                           {"增减款项", "deduck_y", 20, true},
                           {"收款累计", "pay_y", 20, true},
                           {"应收累计", "balance", 0, true}}) {}

} // namespace mx
