/*
 * Works out the visiting-customer price from the text of eleven boxes. The container's costs are
 * summed into C and the cartons it holds into N. RMB figures follow, then their foreign
 * equivalents divided by the rate, then the margin after commission. Each figure is turned into
 * text at its shown decimals by shown() and read back by num() before the next step uses it.
 */
#include "quotepricing.h"

#include "data/format.h"
#include "data/errors.h"

namespace mx {

namespace {
double num(const QString &text) {
    // an empty box is no number here; otherwise the one rule of typed numbers (no "inf", "1e308")
    if (text.trimmed().isEmpty())
        throw ConvertError(QStringLiteral("'%1' 不是有效的数字").arg(text));
    return parseNumberText(text);
}
QString shown(double v, int decimals) {
    // -0.000 reads as 0.000
    QString s = QString::number(v, 'f', decimals);
    if (s.startsWith(QLatin1Char('-')) &&
        QString(s).remove(QLatin1Char('-')).remove(QLatin1Char('0')).remove(QLatin1Char('.')).isEmpty())
        s.remove(0, 1);
    return s;
}
} // namespace

QuotePricingResult computeQuotePricing(const QuotePricingInput &in) {
    QuotePricingResult r;
    // V, Q and R are parsed and checked before anything else, so a zero among them is refused even
    // when a later box holds no number.
    const double V = num(in.V), Q = num(in.Q), R = num(in.R);
    auto refuse = [&r] {
        QuotePricingResult x;
        x.refused = true;
        x.message = kPricingZero;
        return x;
    };
    if (V * Q * R == 0)
        return refuse();
    const double P = num(in.P), T = num(in.T), M = num(in.M), K = num(in.K);
    r.C = shown(num(in.freight) + num(in.customs) + num(in.insurance) + num(in.other), 3);
    const double C = num(r.C);
    // N keeps one decimal: T 68 over V 0.1 gives 680.0, while a T/V of 0.04 shows as 0.0 and is
    // refused below.
    r.N = shown(T / V, 1);
    const double N = num(r.N);
    if (N == 0)
        return refuse();
    r.containerCostR = shown(P * (Q * N) + C, 3);
    r.cartonCostR = shown(P * Q + C / N, 3);
    r.feeR = shown(C / (Q * N), 4);
    r.costR = shown(P + num(r.feeR), 3);
    r.priceR = shown((M + 100) * num(r.costR) / 100, 3);
    r.containerPriceR = shown((M + 100) * num(r.containerCostR) / 100, 3);
    r.containerCostW = shown(num(r.containerCostR) / R, 3);
    r.cartonCostW = shown(num(r.cartonCostR) / R, 3);
    r.costW = shown(num(r.costR) / R, 3);
    r.priceW = shown(num(r.priceR) / R, 3);
    r.containerPriceW = shown(num(r.containerPriceR) / R, 3);
    r.feeW = shown(num(r.feeR) / R, 4);
    // Commission K is a percent of the price added to the cost: 5.500 + 5 × 6.600 / 100 = 5.830,
    // leaving a margin of 0.770 and a rate of 13.208.
    r.totalCostR = shown(num(r.costR) + K * num(r.priceR) / 100, 3);
    r.totalCostW = shown(num(r.costW) + K * num(r.priceW) / 100, 3);
    if (num(r.totalCostR) == 0)
        return refuse();
    r.marginR = shown(num(r.priceR) - num(r.totalCostR), 3);
    r.marginW = shown(num(r.priceW) - num(r.totalCostW), 3);
    r.marginRate = shown(num(r.marginR) / num(r.totalCostR) * 100, 3);
    return r;
}

} // namespace mx
