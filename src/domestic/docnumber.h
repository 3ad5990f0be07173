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

// Takes the next number of a kind that no header of the kind holds yet (a counter that points at a
// number in use moves past it). Call it inside the transaction that stores the new header, so a
// rollback leaves the counter as it was.
QString takeDocNumber(Connection &c, NumberKind kind, const QDate &today);

// Gives a voided document's number back on the kind's counter when the kind does that (see
// givesNumberBack), and only while the counter still stands right after that number: when another
// document of the kind was numbered in between, the counter stays. The caller decides that the
// voided document was newly opened; today is the day the number was drawn on (export orders carry
// the day). True when given back.
bool giveBackDocNumber(Connection &c, NumberKind kind, const QString &number, const QDate &today);

// Without the number: the counter goes down by one when the kind gives numbers back. A later
// draw passes over a number still in use, so this cannot lock the kind out; prefer the form above.
void giveBackDocNumber(Connection &c, NumberKind kind);

} // namespace mx
