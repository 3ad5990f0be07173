#pragma once
// The hold a document editor keeps on its own document while several PCs share the office: every
// transaction the editor begins first checks, under the write lock, that the document is still
// stored, unposted and as the editor read it (otherwise nothing of the transaction is written),
// and one that changed a row of the document moves the document's version on as it commits.
#include <QString>
#include <QStringList>

#include <QtGlobal>

namespace mx {

class Connection;

// What a connection asks at the start of each outermost transaction while a hold is installed,
// and tells at its end.
class WriteHold {
public:
    virtual ~WriteHold() = default;
    // Inside the new transaction, before any write: throws to refuse the whole of it.
    virtual void begun(Connection &c) = 0;
    // Inside the transaction, just before its commit; wrote: whether any statement changed a row.
    virtual void committing(Connection &c, bool wrote) = 0;
    virtual void committed() = 0;
    virtual void rolledBack() = 0;
};

// Installs a hold on a connection for a unit of work (a handler, a dataset's write); the one
// installed before comes back at the end. A null hold installs nothing.
class HoldScope {
public:
    HoldScope(Connection &c, WriteHold *hold);
    ~HoldScope();
    HoldScope(const HoldScope &) = delete;
    HoldScope &operator=(const HoldScope &) = delete;

private:
    Connection &m_c;
    WriteHold *m_before;
    bool m_set;
};

// What became of a document since an editor read it.
enum class DocumentFate { AsRead, Gone, Posted, Reversed, Changed };

// The column every document header keeps its version in: moved on by each editor's write.
inline const QString kVersionColumn = QStringLiteral("rowver");

// A version is never used twice within a header table: each is drawn from a source that only moves
// forward (a sequence of the table on the server, a counter row of `nextno` under the write lock on
// SQLite), when a header is stored and at each move. A document made again under a number given back
// thus never carries the version an editor read of the one before.
// Inside the caller's transaction: the next version of the table's headers.
qint64 drawDocumentVersion(Connection &c, const QString &headerTable);
// The tables of the document headers, each with its version column.
QStringList documentHeaderTables();
// Makes the source of versions, started past every version stored, and has every header stored
// from now on drawn a version by the engine (numbered schema step; existing headers keep theirs).
void createDocumentVersions(Connection &c);
// Moves the source of versions past every version stored, where rows came in with versions of
// their own (an office carried over to the server); never back.
void passStoredVersions(Connection &c);

// Inside the caller's transaction: holds the header row for the writes that follow (the row lock
// on the server, the file's lock on SQLite) when the document is still stored, unposted and at
// `version`; otherwise says why. Changes nothing.
DocumentFate holdDocument(Connection &c, const QString &headerTable, const QString &docNo, qint64 version);
// Inside the caller's transaction, after holdDocument: the document takes a new version, for every
// other PC's editor to see that it changed. Returns it.
qint64 moveDocumentOn(Connection &c, const QString &headerTable, const QString &docNo);
// The same question without the hold: what became of the document since it was read at `version`.
DocumentFate documentFate(Connection &c, const QString &headerTable, const QString &docNo, qint64 version);
// The version of a stored header (-1 when the document is gone).
qint64 documentVersion(Connection &c, const QString &headerTable, const QString &docNo);
// A digest of what the document stores: its header without the version, and its lines in key
// order. Two reads give the same digest exactly when no row of the document changed, so a write
// that sets the values already stored, or writes only outside the document, moves nothing.
QByteArray documentDigest(Connection &c, const QString &headerTable, const QString &docNo);

// An editor's document held open while the editor may change it, known to this program and, on the
// server, to every other PC (a shared lock of the editor's session, which ends with the session when a
// PC goes away): the compaction's purge leaves the lines of a document someone has open.
class OpenDocument {
public:
    OpenDocument() = default;
    ~OpenDocument();
    OpenDocument(const OpenDocument &) = delete;
    OpenDocument &operator=(const OpenDocument &) = delete;
    // Holds this document open (the one held before is let go); nothing for an empty number.
    void hold(Connection &c, const QString &headerTable, const QString &docNo);
    void release();

private:
    // by its name: the editor may outlive the connection, which then holds nothing any more
    QString m_connection;
    bool m_server = false;
    QString m_table, m_docNo;
};

// Inside the caller's transaction: whether an editor has the document open (on SQLite any editor of
// this program; on the server one of this connection, or any of another PC's). When none has, the
// server keeps other PCs' editors from taking it up until the transaction ends.
bool documentHeldOpen(Connection &c, const QString &headerTable, const QString &docNo);

// Takes the hold off a connection for a write that is no part of any document (the error log),
// and puts it back at the end.
class HoldLifted {
public:
    explicit HoldLifted(Connection &c);
    ~HoldLifted();
    HoldLifted(const HoldLifted &) = delete;
    HoldLifted &operator=(const HoldLifted &) = delete;

private:
    Connection &m_c;
    WriteHold *m_before;
};

} // namespace mx
