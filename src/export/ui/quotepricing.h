#pragma once
// The visiting-customer price of one sample: a container's costs spread over the pieces it holds,
// the mark-up, the customer's currency and the margin after commission. Each figure is rounded as
// the page shows it and the next step reads the shown text, so the shown rounding carries forward.
#include <QString>

namespace mx {

struct QuotePricingInput {
    QString P;         // 出厂价格
    QString Q;         // 每箱装量
    QString V;         // 外箱体积
    QString R;         // 货币汇率
    QString T;         // 每柜体积
    QString freight;   // 每柜运费
    QString customs;   // 报关费用
    QString insurance; // 保险费用
    QString other;     // 其它费用
    QString M;         // 销售点率 (%)
    QString K;         // 佣金率 (%)
};

struct QuotePricingResult {
    bool refused = false;
    QString message; // the refusal
    QString C, N;
    // RMB and foreign columns
    QString feeR, costR, priceR, cartonCostR, containerCostR, containerPriceR;
    QString feeW, costW, priceW, cartonCostW, containerCostW, containerPriceW;
    QString totalCostR, totalCostW, marginR, marginW, marginRate;
};

inline const QString kPricingZero = QStringLiteral("外箱材积、每箱装量和客户汇率不能为0!");

// Every divisor is checked first: a zero volume, packing or rate, a container that holds no carton
// (N rounds to 0) and a zero total cost are refused with kPricingZero and nothing is computed.
// A text that is no number throws ConvertError.
QuotePricingResult computeQuotePricing(const QuotePricingInput &in);

} // namespace mx
