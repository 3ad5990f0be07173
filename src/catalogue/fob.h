#pragma once
// The FOB price of a sample: the factory price plus the sample's share of a fixed cost per
// container, with a profit margin, in a chosen currency.
#include <QString>
#include <QStringList>
#include <optional>

namespace mx {

class Connection;

namespace FobMsg {
inline const QString Title = QStringLiteral("报价计算");
inline const QString ZeroVolumeOrRate = QStringLiteral("外箱体积和货币汇率不能为0!");
inline const QString NoCurrency = QStringLiteral("查无此货币名,请重新录入！");
} // namespace FobMsg

struct ContainerType {
    QString name;  // the container length in feet, '"' and 柜 (or HQ)
    double volume; // usable volume, m³
};
// The container types in the order of the list.
const QList<ContainerType> &containerTypes();
// The type the window opens with: the 40-foot container, whose 56 m³ the calculation starts from.
inline const QString kStartContainer = QStringLiteral("40\"柜");
// The volume a container type sets; nothing for a text that is none of them.
std::optional<double> containerVolume(const QString &typeText);

struct FobInputs {
    double factoryPrice = 0;    // 出厂价格
    double piecesPerCarton = 0; // 外箱装量
    double cartonVolume = 0;    // 外箱体积, m³
    double containerVolume = 0; // 每柜体积, m³
    double containerCost = 0;   // 每柜费用
    double margin = 0;          // 利润率, %
    double rate = 1;            // 货币汇率
};
// FOB价格 with 3 decimals. A carton volume or rate of 0 is refused (Refusal with the message);
// no pieces per carton or container volume gives a division by zero (ZeroDivide).
QString fobPrice(const FobInputs &in);

// The rate of a currency by name, fixed with 2 decimals; nothing when no currency has that name.
std::optional<QString> fobCurrencyRate(Connection &c, const QString &name);

} // namespace mx
