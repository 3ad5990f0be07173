#pragma once
#include <QDateTime>
#include <QString>
#include <exception>

namespace mx {

class Connection;

// The Chinese name of an exception's kind; the more specific kinds are tried before their general kind.
QString errorKindName(const std::exception &e);
// The exception's message as the log keeps it: the operator's text, then, for an engine error,
// the engine's words and the statement on the lines after it.
QString errorMessageText(const std::exception &e);
// What the operator reads of it: Chinese only, never the engine's words or SQL (the first line
// of the logged text).
QString errorShownText(const std::exception &e);
// The operator's whole text of it, every line (the log and its grid keep the first).
QString errorWholeShownText(const std::exception &e);
// The first line of a logged text: what the error window shows of a row.
QString shownPartOf(const QString &loggedText);
// The message of an exception of no known kind.
inline const QString kUnknownException = QStringLiteral("发生了无法识别的程序异常");

// One row of apperror.
struct ErrorLogEntry {
    QString capt; // kind
    QString titl; // caption of the active window, "无标题" without one
    QString name; // class of the object that reported it
    QDateTime rq;
    QString mess;  // as logged
    QString shown; // what the window shows
};

inline const QString kNoCaption = QStringLiteral("无标题");

ErrorLogEntry makeErrorLogEntry(const std::exception &e, const QString &activeCaption,
                                const QString &senderClass,
                                const QDateTime &now = QDateTime::currentDateTime());

// Appends the row (texts cut to their column widths); throws DatabaseError when it cannot.
void appendErrorLog(Connection &c, const ErrorLogEntry &entry);
// 清空错误记录.
void clearErrorLog(Connection &c);

} // namespace mx
