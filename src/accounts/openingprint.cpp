/*
 * Builds the opening stock list 产品期初情况表 as a StatementListReport over AQproduct, with the company
 * taken from ATcompany and eleven columns, then removes every summary band from its layout so no
 * totals print.
 */
#include "openingprint.h"

#include "data/dm.h"

namespace mx {

Tfrrproduct_b::Tfrrproduct_b(Tfrdm &dm)
    : StatementListReport(QStringLiteral("AQproduct"), dm.AQproduct, dm.ATcompany,
                          QStringLiteral("产品期初情况表"),
                          {{"货号", "sphh", 20, false},
                           {"品名", "spmc", 34, false},
                           {"包装", "spbzxh", 16, false},
                           {"单价", "dj", 14, false},
                           {"打数", "spds", 10, false},
                           {"数量/箱", "sl_s", 14, false},
                           {"内盒", "spnh", 10, false},
                           {"毛重", "spmz", 12, false},
                           {"净重", "spzz", 12, false},
                           {"体积", "sptj", 12, false},
                           {"期初库存", "rest", 0, false}}) {
    report::Layout l = Qreport.layout();
    // Walking from the last band down means removeAt never shifts a band that has not been visited
    // yet.
    for (qsizetype i = l.bands.size() - 1; i >= 0; --i)
        if (l.bands[i].kind == report::BandKind::Summary)
            l.bands.removeAt(i);
    Qreport.setLayout(l);
}

} // namespace mx
