#pragma once
#include <QDate>
#include <QString>
#include <QtGlobal>

// Document numbers of every kind: ten characters, also the header's key.
namespace mx {

class Connection;

enum class NumberKind {
    Quotation,      // counter bjlist, ten digits, restarts monthly
    ExportOrder,    // counter planlist, the day of the month in places 5-6, restarts monthly
    ExportDocs,     // counter outwlist, ten digits, restarts monthly
    Purchase,       // counter inlist, "J" in place 5
    PurchaseReturn, // counter inbacklist, "J"
    DomesticOrder,  // counter dhlist, "C"
    Sales,          // counter outlist, "C"
    SalesReturn,    // counter outbacklist, "C"
    SalesFromOrder, // counter outlist, ten digits, restarts monthly (sales made from a domestic order)
    Payment,        // counter putlist, ten digits
    Transfer,       // counter tranlist, ten digits
    Receipt,        // no counter: the highest receipt number plus one
};

// The nextno row a kind draws from; empty for receipts.
QString counterTable(NumberKind kind);
// Whether the kind's counter starts again at this month's first value when it is older.
bool restartsMonthly(NumberKind kind);
// Whether voiding a newly opened document of the kind gives its number back.
bool givesNumberBack(NumberKind kind);

// The number of a counter value handed out on the given day (receipts: the value itself).
QString formatDocNumber(NumberKind kind, qint64 counterValue, const QDate &today);

// Takes the next number of a kind. Call it inside the transaction that stores the new header, so
// a rollback leaves the counter as it was.
QString takeDocNumber(Connection &c, NumberKind kind, const QDate &today);

// Gives the last number back on the kind's counter when the kind does that (see givesNumberBack),
// else does nothing. The caller decides that the voided document was newly opened.
void giveBackDocNumber(Connection &c, NumberKind kind);

} // namespace mx
