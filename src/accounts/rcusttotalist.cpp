/*
 * Builds the customer and supplier statement forms through one shared constructor. It fills a
 * Design with the AQoutlist binding, a landscape page, a three-pair party line, eleven ruled
 * columns ending in the running balance, and a remark line. It then lets ReportForm::build lay out
 * and bind the report, and afterwards adjusts the built detail band. The two public classes differ
 * only in the customer flag they pass down, which switches the title, the party captions and the
 * pay column's caption.
 */
#include "rcusttotalist.h"

namespace mx::report {

StatementForm::StatementForm(Dataset *list, Dataset *company, const ReportParty &party, bool customer) {
    Design s;
    s.dataset = QStringLiteral("AQoutlist");
    m_dataset = s.dataset;
    s.list = list;
    s.company = company;
    s.title = customer ? QStringLiteral("客户对帐表") : QStringLiteral("厂家对帐表");
    s.landscape = true;
    s.party = {{customer ? QStringLiteral("客户号:") : QStringLiteral("厂家号:"), party.id},
               {customer ? QStringLiteral("客户名称:") : QStringLiteral("厂家名称:"), party.name},
               {QStringLiteral("电话:"), party.tel}};
    // The last column has width 0, so build gives it whatever remains of the line. The other
    // widths add up to 240 mm; on a 277 mm landscape line (297 less the two 10 mm margins) the
    // balance column gets 37 mm.
    s.columns = {{QStringLiteral("日期"), QStringLiteral("billdate"), 24, FormCell::Date},
                 // the document's own number, not its type code
                 {QStringLiteral("单据号"), QStringLiteral("intno"), 22},
                 {QStringLiteral("单据名称"), QStringLiteral("billname"), 26},
                 {QStringLiteral("摘     要"), QStringLiteral("summary"), 46},
                 {QStringLiteral("上期结转"), QStringLiteral("balance"), 24, FormCell::Money},
                 // the cartons the documents carry (no editor writes hjjs)
                 {QStringLiteral("件数"), QStringLiteral("hjss"), 14, FormCell::Whole},
                 {QStringLiteral("数量"), QStringLiteral("hjsl"), 14, FormCell::Whole},
                 {QStringLiteral("金额"), QStringLiteral("amount"), 24, FormCell::Money},
                 {QStringLiteral("增减款项"), QStringLiteral("deduck"), 22, FormCell::Money},
                 {customer ? QStringLiteral("收款金额") : QStringLiteral("付款金额"), QStringLiteral("pay"),
                  24, FormCell::Money},
                 {QStringLiteral("累计结余"), QStringLiteral("rest"), 0, FormCell::Money}};
    s.sumCaption = QStringLiteral("总计：");
    // The closing balance is computed here from the list's last row and stored as a fixed text
    // under the rest column, rather than as an expression of the engine.
    s.sums = {{QStringLiteral("rest"), closingText(list)}};
    s.remarkCaption = QStringLiteral("备注：");
    s.remarkText = party.remark1;
    build(s);
    // a long summary wraps, and the row's ruled cells grow with it
    if (Band *detail = Qreport.layout().band(QStringLiteral("DetailBand1"))) {
        detail->stretch = true;
        for (ReportObject &o : detail->objects) {
            o.stretch = true;
            // Every object of the row stretches, so the ruled cells keep one height. The summary
            // cell is also set to wrap and is aligned to the top, so its extra lines run downward
            // from the row's first line.
            if (o.name == QLatin1String("QRDBText_summary")) {
                o.wordWrap = true;
                o.vAlign = VAlign::Top;
            }
        }
    }
}

Tfrrcusttotalist::Tfrrcusttotalist(Dataset *list, Dataset *company, const ReportParty &party)
    : StatementForm(list, company, party, true) {}
Tfrrprovtotalist::Tfrrprovtotalist(Dataset *list, Dataset *company, const ReportParty &party)
    : StatementForm(list, company, party, false) {}

} // namespace mx::report
