/*
 * Drives the stock window's product list through a Dataset whose statement is rebuilt from fixed
 * fragments. Search, reset and the marked view each close it, clear its SQL and parameters, append
 * fragments and reopen it, so no earlier condition or parameter lingers. Marks live in szbj: all
 * rows are set through the connection, and the current row through the dataset. The counting
 * helpers convert the dialog's texts to numbers and back, and write the counted cartons and pieces
 * to the current row.
 */
#include "stock.h"

#include "data/connection.h"
#include "data/dataset.h"
#include "data/errors.h"
#include "data/format.h"

#include <cmath>

namespace mx {

namespace {
const QString kSelect = QStringLiteral("SELECT * from product");
// Always follows kSelect, so the search conditions start with "and".
const QString kWithManufacturer = QStringLiteral("where pvintno<>''");
const QString kBySphh = QStringLiteral("order by sphh");
} // namespace

bool searchStockList(Dataset &list, const QString &criterion, const QString &text) {
    QString condition;
    if (criterion == QStringLiteral("货号"))
        condition = QStringLiteral("and (sphh like :p1)");
    else if (criterion == QStringLiteral("品名"))
        condition = QStringLiteral("and (spmc like :p1)");
    else
        return false;
    list.close();
    list.clearSql();
    list.clearParams();
    list.addSql(kSelect);
    list.addSql(kWithManufacturer);
    const QString t = text.trimmed();
    // A blank text adds neither the condition nor p1, so the parameter is never bound without its
    // use.
    if (!t.isEmpty()) {
        list.addSql(condition);
        // For example, the text " A12 " binds "%A12%", which matches A12 anywhere in the field.
        list.setParam(QStringLiteral("p1"), QString(QLatin1Char('%') + t + QLatin1Char('%')));
    }
    list.addSql(kBySphh);
    list.open();
    return true;
}

// Adds no ordering fragment, unlike search.
void resetStockList(Dataset &list) {
    list.close();
    list.clearSql();
    list.clearParams();
    list.addSql(kSelect);
    list.addSql(kWithManufacturer);
    list.open();
}

void setAllStockMarks(Connection &c, Dataset &list, bool mark) {
    // Updates every product, including those without a manufacturer, then reopens the unchanged
    // statement so that the list shows the new marks.
    c.exec(QStringLiteral("update product set szbj=:p1"), {{QStringLiteral("p1"), mark}});
    list.close();
    list.open();
}

void showMarkedStock(Dataset &list) {
    list.close();
    list.clearSql();
    list.clearParams();
    // Leaves out the manufacturer fragment.
    list.addSql(QStringLiteral("SELECT * from product where  szbj=:p1"));
    list.setParam(QStringLiteral("p1"), true);
    list.addSql(kBySphh);
    list.open();
}

bool toggleStockMark(Dataset &list) {
    if (!list.isActive() || list.isEmpty())
        return false;
    const bool mark = list.value(QStringLiteral("szbj")).toBool();
    list.edit();
    list.setValue(QStringLiteral("szbj"), !mark);
    list.post();
    return true;
}

double stockBoxNumber(const QString &text) { return parseNumberText(text); }

QString stockWholeNumber(double v) {
    // llround rounds halves away from zero, so 2.5 gives "3".
    return QString::number(static_cast<qint64>(std::llround(v)));
}

QString stockStoredNumber(double v) {
    return QString::number(v, 'g', 15);
}

QString stockExactNumber(double v) {
    // 17 significant digits are enough to read back the same double, whereas 15 may not be.
    return QString::number(v, 'g', 17);
}

QString stockPiecesFromCartons(const QString &cartons, const QString &perCarton) {
    return stockWholeNumber(stockBoxNumber(cartons) * stockBoxNumber(perCarton));
}

std::optional<QString> stockCartonsFromPieces(const QString &pieces, const QString &perCarton) {
    // The literal "0" is checked first; then any other text worth zero, such as "0.0", also gives
    // nothing, so the division below never divides by zero.
    if (perCarton == QStringLiteral("0"))
        return std::nullopt;
    const double per = stockBoxNumber(perCarton);
    if (per == 0)
        return std::nullopt;
    // For example, pieces "25" with "12" per carton gives 25/12 ≈ 2.08, which is shown as "2".
    return stockWholeNumber(stockBoxNumber(pieces) / per);
}

void saveStockCount(Dataset &list, const QString &factss, const QString &factsl) {
    // Both conversions run before the list is checked or edited, so a conversion error leaves the
    // row untouched.
    const double cartons = stockBoxNumber(factss);
    const double pieces = stockBoxNumber(factsl);
    if (!list.isActive() || list.isEmpty())
        return;
    // the count is written only over the count as the list read it: another PC's count since is
    // refused by the update's own WHERE, never overwritten
    const QStringList before = list.checkFields();
    // The two count columns are the check fields for this post only; the previous set is restored
    // on both the success and the failure path.
    list.setCheckFields({QStringLiteral("factss"), QStringLiteral("factsl")});
    try {
        list.edit();
        list.setValue(QStringLiteral("factss"), cartons);
        list.setValue(QStringLiteral("factsl"), pieces);
        list.post();
    } catch (...) {
        // Cancel drops the pending edit so the row keeps the values it was read with, then the
        // error goes on to the caller.
        list.cancel();
        list.setCheckFields(before);
        throw;
    }
    list.setCheckFields(before);
}

} // namespace mx
