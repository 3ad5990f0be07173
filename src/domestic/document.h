#pragma once
#include "billkinds.h"
#include "docnumber.h"

#include <QDate>
#include <QString>

namespace mx {

class Connection;
struct Session;

// The numbering of a document kind as its own editor opens it.
NumberKind numberKind(DocKind kind);

struct NewDocument {
    QString number;
    QString note; // the note a new sales or domestic order document starts with (config.remark2)
    QString bankId;    // the account the document starts on (see documentAccountCode)
    QString partyCode; // the party code the editor starts with (see defaultCustomerCode)
};

// The account a new document starts on: "101" where that account exists, else none, so that no
// money goes to an account nobody chose.
QString documentAccountCode(Connection &c);
// The account the journal opens on, which only shows it: "101" where that account exists, else
// the office's first account (the lowest key), else none. A window never starts on a code that
// names no account.
QString defaultAccountCode(Connection &c);
// The customer code a new customer-side document starts with: "1" where that customer exists,
// else none.
QString defaultCustomerCode(Connection &c);

// Stores a new goods document as its editor opens it: a header (new number, not posted, dated
// today, created by the session's operator; a purchase pays from the default account) and its
// carry-over line, in one transaction.
NewDocument createNewDocument(Connection &c, DocKind kind, Session &s, const QDate &today);

// The party as found by a code typed into the editor.
struct PartyLookup {
    bool found = false;
    QString message; // "查无此客户号！" / "查无此供应商号！" when not found
    bool refused = false; // a customer given to other operators only: its code is not the document's
    QString intno, id, name, persondeal, hbzl, tel, fax, addr;
    double balance = 0;
};

// Leaving the party code of a goods document: looks the code up (exact match) and, when found,
// copies the party into the header, sets the header's balance and the carry-over line's running
// balance to the party's current balance. Not found: nothing changes.
PartyLookup lookupParty(Connection &c, DocKind kind, const QString &docNo, const QString &typedCode);
// The same inside the caller's transaction; with `store` false the party is only read.
PartyLookup lookupPartyIn(Connection &c, DocKind kind, const QString &docNo, const QString &typedCode, bool store);

// What the lookup of the code would say, read only: the not-found message, or empty when the code
// names a party the operator may put into the document.
QString partyNotFound(Connection &c, DocKind kind, const QString &docNo, const QString &typedCode);

// Whether the document's header is still stored: another PC may have voided it.
bool isDocumentStored(Connection &c, DocKind kind, const QString &docNo);

// What marks a line of the kind as filled, an SQL condition on its line table: a name, a sample or
// an account, a figure, or a text the operator typed (a note, an article number).
QString filledLineCondition(DocKind kind);

// Closing an editor: the lines it added to its document (`addedKeys`) that nobody filled (see
// filledLineCondition) go, and only while the document is unposted; a line holding only a note
// stays. Lines of other documents, and lines other PCs' editors added to this one, are never
// touched: on another PC a line is blank between 新增 and the code typed into it. Returns the
// lines deleted.
int deleteEmptyLines(Connection &c, DocKind kind, const QString &docNo, const QStringList &addedKeys);

// Inside the caller's transaction: deletes an unposted document and its lines when no line (the
// carry-over line left aside where carryOver) meets `filled`, an SQL condition on the line table.
// Returns whether it went.
bool deleteUnfilledUnposted(Connection &c, const QString &headerTable, const QString &lineTable, const QString &docNo,
                            const QString &filled, bool carryOver);

// 退回 of a document opened new in this editor (openedNew) that nobody filled: no line but the
// carry-over is filled (see filledLineCondition). Such a
// document goes with its lines, unposted only, and gives its number back where 作废 would, so that
// no empty numbered document stays in every PC's list. Returns whether it went.
bool discardUnfilledNewDocument(Connection &c, DocKind kind, const QString &docNo, bool openedNew);

// 新增: one empty line (no discount, no tax) under a new key of the whole line table; returns the key.
QString addEmptyLine(Connection &c, DocKind kind, const QString &docNo);

// A discount (rebate) or tax rate chosen in the header goes to every line of the document but the
// carry-over line (its key `carryOverKey`).
void applyRateToLines(Connection &c, DocKind kind, const QString &docNo, bool discount, double rate,
                      const QString &carryOverKey);

} // namespace mx
