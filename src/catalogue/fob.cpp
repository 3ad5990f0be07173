/*
 * Works out the FOB price per piece of a sample, and looks up the container volumes and currency
 * rates that feed it. The window fills FobInputs from the container table and the rate lookup,
 * then fobPrice turns them into a price in the chosen currency.
 */
#include "fob.h"

#include "catalogue/samplerules.h"
#include "data/connection.h"
#include "data/errors.h"

#include <QSqlQuery>

namespace mx {

const QList<ContainerType> &containerTypes() {
    static const QList<ContainerType> types{{QStringLiteral("20\"柜"), 28},
                                            {QStringLiteral("40\"柜"), 56},
                                            {QStringLiteral("40\"HQ"), 68},
                                            {QStringLiteral("45\"柜"), 75}};
    return types;
}

std::optional<double> containerVolume(const QString &typeText) {
    for (const ContainerType &t : containerTypes())
        if (t.name == typeText)
            return t.volume;
    return std::nullopt;
}

QString fobPrice(const FobInputs &in) {
    if (in.cartonVolume == 0 || in.rate == 0)
        throw Refusal(FobMsg::ZeroVolumeOrRate);
    // Example: 56 m³ over 0.5 m³ cartons gives 112 cartons, and 12 per carton gives 1344 pieces. A
    // price of 2 plus a cost of 1344 gives 3 per piece, 3.3 at a 10% margin and 0.500 at a rate of
    // 6.6.
    const double cartons = in.containerVolume / in.cartonVolume; // not whole cartons
    const double pieces = in.piecesPerCarton * cartons;
    if (pieces == 0)
        throw ZeroDivide(QStringLiteral("Floating point division by zero"));
    const double containerValue = in.factoryPrice * pieces + in.containerCost;
    const double perPiece = containerValue / pieces;
    const double withMargin = (in.margin + 100) * perPiece / 100;
    return fixedNumber(withMargin / in.rate, 3);
}

std::optional<QString> fobCurrencyRate(Connection &c, const QString &name) {
    QSqlQuery q = c.exec(QStringLiteral("SELECT name, hbhl from hbzl WHERE (name=:p1)"),
                         {{QStringLiteral("p1"), name.trimmed()}});
    if (!q.next() || q.value(0).toString() != name.trimmed())
        return std::nullopt;
    return fixedNumber(q.value(1).toDouble(), 2);
}

} // namespace mx
