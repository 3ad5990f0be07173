/*
 * Sets up the manufacturer statement as a StatementListReport over the data module's AQprovider
 * and ATcompany datasets, with eight columns.
 */
#include "providerprint.h"

#include "data/dm.h"

namespace mx {

// The fourth value of a column is true on the five amount columns only, from 期初应付 to 应付累计.
Tfrrprovider::Tfrrprovider(Tfrdm &dm)
    : StatementListReport(QStringLiteral("AQprovider"), dm.AQprovider, dm.ATcompany,
                          QStringLiteral("供应商情况表"),
                          {{"编号", "id", 18, false},
                           {"供应商名称", "name", 40, false},
                           {"电话", "tel", 22, false},
                           {"期初应付", "rest", 20, true},
                           {"货款累计", "amount_y", 20, true},
                           {"增减款项", "deduck_y", 20, true},
                           {"付款累计", "pay_y", 20, true},
                           {"应付累计", "balance", 0, true}}) {}

} // namespace mx
