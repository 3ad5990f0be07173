#pragma once
#include <QDate>
#include <QString>
#include <QtGlobal>
#include <functional>

// Document counters, safe for several PCs on one database.
//
// A counter row of `nextno` (key `tablename`, the header table it counts for) holds in `intno`
// the next value to hand out: YYMM followed by a six-digit sequence, YYMMnnnnnn. Values of the
// 2020s exceed 32 bits, so they are handled as qint64.
//
// Each function reads the counter row under a lock (SELECT ... FOR UPDATE on PostgreSQL; on
// SQLite the transaction holds the write lock from its start), so no two connections ever get the
// same value:
// - called outside a transaction, a function runs its own and runs it again when it loses a race
//   with another PC;
// - called inside the caller's transaction, the lock lasts until the caller commits, so the new
//   header row is written under the same lock, and a rollback leaves the counter as it was. Wrap
//   the caller's work in Connection::runTransaction to have a lost race retried.
//
//   qint64 n = drawCounter(conn, "outlist", QDate::currentDate(), CounterRule::Plain);
//   QString number = counterText(n); // "2403000012"; the domestic kinds then put "C" or "J" in place 5

namespace mx {

class Connection;

enum class CounterRule {
    // the value as stored; the new counter written as plain decimal digits (domestic and money kinds)
    Plain,
    // restart the sequence at YYMM000001 when the counter's year and month are older than today's;
    // the new counter written as ten digits (quotations, export orders, export documents, and the
    // sales made from a domestic order)
    MonthlyRestart,
};

// The document number a counter value gives (a kind may put a letter or the day into it).
using NumberOf = std::function<QString(qint64 counterValue)>;

// Hands out the counter value of tableName's row and moves the counter on by one. A missing row
// is created at YYMM000001 of today. A counter text that is not a number counts as 0.
// With headerTable and numberOf given, a value whose number is already a key (`intno`) of
// headerTable is passed over, so a counter sent back (a month end run twice, a number given back
// after another PC drew the next one) never hands out a number in use.
qint64 drawCounter(Connection &c, const QString &tableName, const QDate &today, CounterRule rule,
                   const QString &headerTable = {}, const NumberOf &numberOf = {});

// The value as ten digits with leading zeros (pad10).
QString counterText(qint64 value);

// The counter's year and month YYMM of a date: 2024-03-15 gives 2403.
int counterYearMonth(const QDate &date);

// Gives a voided document's number back: only while the counter still stands right after it
// (numberOf(counter - 1) is that number), so a number drawn by another PC since is never handed
// out twice. The counter goes down by one, written as the rule writes it. True when given back.
bool giveBackCounter(Connection &c, const QString &tableName, const QString &number, const NumberOf &numberOf,
                     CounterRule rule = CounterRule::Plain);

// The unconditional form: the counter goes down by one, as plain decimal digits. Kept for callers
// that do not know the voided number; the draw above passes over a number still in use.
void giveBackCounter(Connection &c, const QString &tableName);

// Keys of line tables and other tables keyed by a numbered `intno` (ten digits, six for customers,
// manufacturers and the group trees) counted over the whole table:
// draws count consecutive keys and returns the first. The keys come from a counter row of
// `nextno` named after the table (its first 12 letters) that only moves forward, and never from
// below the table's highest key, so a key deleted by one PC is not handed to another while the
// first may still hold it. On SQLite call it inside the transaction that inserts the rows, which
// holds the file's write lock already; on PostgreSQL the keys come from the table's sequence.
qint64 drawKeys(Connection &c, const QString &table, int count = 1);
// One key of the table as its `intno` is written: drawKeys zero-padded to the column's width. Call
// it in the transaction that inserts the row.
QString drawKey(Connection &c, const QString &table);
// The name of a table's key counter in `nextno`.
QString keyCounterName(const QString &table);
// On PostgreSQL the keys of a table keyed by a numbered `intno` come from a sequence of its own
// instead of the counter row, which every PC adding a line would otherwise queue on until the
// adding transaction committed. Keys are unique and never handed out twice; a draw outside a
// transaction commits nothing, and a rolled-back one leaves a gap.
bool hasKeySequence(const QString &table);
QString keySequenceName(const QString &table);
// Makes the sequences of the tables that have one and lack it, each started past the keys in use
// and past the table's counter (numbered schema steps; nothing on SQLite). One there stays as it is.
void createKeySequences(Connection &c);

// Receipts have no counter: the highest `getlist` number plus one, as ten digits (1 when there is
// none). Run it in the transaction that inserts the receipt header, so that the lock it takes keeps
// another PC from handing out the same number before the header is there.
QString drawReceiptNumber(Connection &c);

} // namespace mx
