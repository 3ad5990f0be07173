/*
 * Describes each number kind: which nextno counter it draws from, whether that counter restarts
 * monthly, whether voiding gives a number back, and how a counter value becomes a ten-character
 * number. takeDocNumber and giveBackDocNumber pass formatDocNumber to the counter functions as a
 * callback with the same day, so those functions work with the numbers as stored.
 */
#include "docnumber.h"

#include "data/numbering.h"

namespace mx {

// Sales and SalesFromOrder share outlist. Receipts have no counter, and a value outside the
// enumerators also yields empty.
QString counterTable(NumberKind kind) {
    switch (kind) {
    case NumberKind::Quotation:
        return QStringLiteral("bjlist");
    case NumberKind::ExportOrder:
        return QStringLiteral("planlist");
    case NumberKind::ExportDocs:
        return QStringLiteral("outwlist");
    case NumberKind::Purchase:
        return QStringLiteral("inlist");
    case NumberKind::PurchaseReturn:
        return QStringLiteral("inbacklist");
    case NumberKind::DomesticOrder:
        return QStringLiteral("dhlist");
    case NumberKind::Sales:
    case NumberKind::SalesFromOrder:
        return QStringLiteral("outlist");
    case NumberKind::SalesReturn:
        return QStringLiteral("outbacklist");
    case NumberKind::Payment:
        return QStringLiteral("putlist");
    case NumberKind::Transfer:
        return QStringLiteral("tranlist");
    case NumberKind::Receipt:
        return {};
    }
    return {};
}

bool restartsMonthly(NumberKind kind) {
    return kind == NumberKind::Quotation || kind == NumberKind::ExportOrder ||
           kind == NumberKind::ExportDocs || kind == NumberKind::SalesFromOrder;
}

bool givesNumberBack(NumberKind kind) {
    return kind == NumberKind::Sales || kind == NumberKind::SalesReturn ||
           kind == NumberKind::DomesticOrder || kind == NumberKind::Payment || kind == NumberKind::Transfer ||
           kind == NumberKind::ExportOrder;
}

// Starts from counterText's ten characters and overwrites them by position. For purchases
// 0000000123 becomes 0000J00123, and an export order drawn on the 7th gets 07 in places 5 and 6.
QString formatDocNumber(NumberKind kind, qint64 counterValue, const QDate &today) {
    QString n = counterText(counterValue);
    switch (kind) {
    case NumberKind::ExportOrder:
        // the day of the month takes the first two digits of the sequence
        n.replace(4, 2, QStringLiteral("%1").arg(today.day(), 2, 10, QLatin1Char('0')));
        break;
    case NumberKind::Purchase:
    case NumberKind::PurchaseReturn:
        n[4] = QLatin1Char('J');
        break;
    case NumberKind::DomesticOrder:
    case NumberKind::Sales:
    case NumberKind::SalesReturn:
        n[4] = QLatin1Char('C');
        break;
    default:
        break;
    }
    return n;
}

QString takeDocNumber(Connection &c, NumberKind kind, const QDate &today) {
    // Receipts use no counter, so restartsMonthly and the formatter never apply to them.
    if (kind == NumberKind::Receipt)
        return drawReceiptNumber(c);
    // the counter is named after the header table the numbers are keys of
    const QString table = counterTable(kind);
    const qint64 n =
        drawCounter(c, table, today, restartsMonthly(kind) ? CounterRule::MonthlyRestart : CounterRule::Plain,
                    table, [kind, today](qint64 v) { return formatDocNumber(kind, v, today); });
    // The value is formatted again with the same day the callback used, so the caller gets the
    // number drawCounter checked.
    return formatDocNumber(kind, n, today);
}

bool giveBackDocNumber(Connection &c, NumberKind kind, const QString &number, const QDate &today) {
    if (!givesNumberBack(kind))
        return false;
    // The formatter gets the draw day because export orders carry that day in their number.
    return giveBackCounter(
        c, counterTable(kind), number, [kind, today](qint64 v) { return formatDocNumber(kind, v, today); },
        restartsMonthly(kind) ? CounterRule::MonthlyRestart : CounterRule::Plain);
}

void giveBackDocNumber(Connection &c, NumberKind kind) {
    if (givesNumberBack(kind))
        giveBackCounter(c, counterTable(kind));
}

} // namespace mx
