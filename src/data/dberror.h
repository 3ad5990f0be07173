#pragma once
#include "errors.h"

#include <QString>

class QSqlError;

namespace mx {

struct DbSettings;

// What went wrong under an engine call, as far as the operator is concerned.
enum class DbFault {
    DiskFull,       // SQLite SQLITE_FULL, PostgreSQL 53100 / "could not extend file"
    DiskIo,         // SQLite SQLITE_IOERR: a write the disk refused
    ConnectionLost, // the server went away or ended this PC's session
    ReadOnly,       // SQLite: the file or its folder cannot be written
    Busy,           // another PC holds the file longer than the wait
    Damaged,        // not a database, or a damaged one
    TextTooLong,    // PostgreSQL 22001
    BadCharacter,   // a NUL or an invalid byte in a text
    Other,
};

// Sorts an engine error by its code (SQLite result code or SQLSTATE) and, where the driver gives
// no code (a server that closed the connection), by the engine's words.
DbFault classifyDbError(bool postgres, const QString &code, const QString &engineText);

// The operator's text of a fault, in Chinese, naming the folder of the database file (SQLite) or
// the server (PostgreSQL). Never the engine's words or the statement.
QString dbFaultText(DbFault fault, const DbSettings &settings);

// The words of the operator's text of DbFault::ConnectionLost that follow the server's address.
inline const QString kConnectionLostWords = QStringLiteral("的连接已断开,本次操作没有保存。");
// Whether an exception tells the operator that the connection to the server is lost.
bool saysConnectionLost(const std::exception &e);

// The sentence that tells the operator the details went into the error log.
inline const QString kLoggedNote = QStringLiteral("详细原因已记入错误记录。");
// The text as shown when the error log could not be written: it promises no record.
QString withoutLoggedNote(const QString &text);

// The exception for a failed engine call: the operator's text as its message, the engine's words
// and the statement (with what was being done) as its detail for the error log.
DatabaseError engineError(const DbSettings &settings, const QString &code, const QString &engineText,
                          const QString &sql = {}, const QString &doing = {});
DatabaseError engineError(const DbSettings &settings, const QSqlError &err, const QString &sql = {},
                          const QString &doing = {});

// What a message box shows for an exception of the data layer: the message of one made by
// engineError, or of one whose message is already the operator's; an engine's raw words (thrown
// elsewhere without engineError) are sorted as above.
QString operatorText(const DatabaseError &e, const DbSettings &settings);

// Whether a text is already for the operator (holds Chinese).
bool isOperatorText(const QString &s);

} // namespace mx
