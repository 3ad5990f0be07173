#pragma once
#include "billkinds.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariantMap>
#include <QVector>

namespace mx {

class Connection;

// A document's header and lines as the rules read them back; an empty numeric cell reads as 0.
struct HeaderRow {
    bool found = false;
    QString intno;
    bool pass = false;
    bool cancel = false;
    double balance = 0, amount = 0, deduck = 0, pay = 0, rest = 0, hjss = 0, hjsl = 0, rebate = 0,
           taxrate = 0;
    QString hbzl, bankid, customerintno, customerid, customername, persondeal, summary, opno1, opno2, opno3;
    QString billtype, billname;
};

struct LineRow {
    QString intno, spintno, spmc, pvintno, pvid, gsbh, sphh;
    double ss = 0, sl_s = 0, sl = 0, rebate = 0, dj_n = 0, dj_w = 0, taxrate = 0, amount = 0, deduck = 0,
           pay = 0, rest = 0;
    bool pass = false;
    bool cancel = false;
};

// A writing statement (UPDATE, INSERT, DELETE) prepared once per database connection and run as
// often as needed with named values (":name"), bound as Connection::exec binds them. The prepared
// statement is kept with the connection's driver and goes with it when the connection closes, so
// postings after the first skip the preparing. Throws DatabaseError like Connection::exec.
class Prepared {
public:
    Prepared(Connection &c, const QString &sql);
    Prepared(const Prepared &) = delete;
    Prepared &operator=(const Prepared &) = delete;
    // Runs the statement; returns the rows it changed.
    int run(const QVariantMap &params);

private:
    Connection &m_c;
    QString m_sql;
    QSqlQuery m_own; // used when the connection's driver belongs to another thread
    QSqlQuery *m_q;
};

// Writes into the row of `table` keyed `key` (intno) only the columns whose value differs from what
// the row stores (`stored`, read when empty): an empty text over a NULL, the same figure or the same
// day is no change, so a write that changes nothing writes nothing and moves no version. Says
// whether it wrote.
bool writeChangedColumns(Connection &c, const QString &table, const QString &key,
                         const QList<std::pair<QString, QVariant>> &values, QSqlRecord stored = {});

HeaderRow readHeader(Connection &c, DocKind kind, const QString &docNo);
// The lines of a document in key order, the carry-over line first.
QVector<LineRow> readLines(Connection &c, DocKind kind, const QString &docNo);

// The lines as posting and reversal use them (key, sample, quantities, the columns a customer's
// sample entry takes, account, amount, deduction and payment), in key order: fewer columns than readLines.
QVector<LineRow> readLinesForPosting(Connection &c, DocKind kind, const QString &docNo);
// The header's figures and party as posting and reversal use them (amount, deduck, pay, rest, hbzl,
// customerintno, pass, cancel).
HeaderRow readHeaderForPosting(Connection &c, DocKind kind, const QString &docNo);
// Whether the document's header says posted; false when there is none.
bool isPosted(Connection &c, DocKind kind, const QString &docNo);

// A line with its sample's stock, read in one statement for the checks before posting or reversal.
struct CheckedLine {
    QString spintno, spmc;
    double sl = 0;
    bool sampleFound = false;
    double stock = 0;
};
QVector<CheckedLine> linesWithStock(Connection &c, const DocKindInfo &k, const QString &docNo);

// The party table of a side: customer, provider or bank.
QString partyTable(PartySide side);
// Whether a code typed into an editor names a row of the table: the row found by "=" must carry
// exactly the typed text, letter case and blanks included.
bool codeExists(Connection &c, const QString &table, const QString &code);

// Marks an unposted header posted (bill type and name, posting operator) and says whether this
// call did it: another PC posting the same document at the same time finds it posted and changes
// nothing.
bool claimForPosting(Connection &c, const DocKindInfo &k, const QString &docNo, const QString &operatorNo);

// The change posting makes to the party's balance: the document's own change of the running
// balance, worked out from its totals.
double postedBalanceChange(DocKind kind, const HeaderRow &h);

// What posting (sign +1) or reversal (sign -1) does to the party, the account and the samples of
// the lines: one UPDATE of all its columns per row, the party first, then the account, then the
// samples in key order (a sample on several lines once, with their sum), so that two postings
// sharing rows take them in the same order and cannot deadlock each other.
void applyDocumentEffects(Connection &c, DocKind kind, const HeaderRow &h, const QString &partyCode,
                          const QString &bankCode, const QVector<LineRow> &lines, int sign);

} // namespace mx
