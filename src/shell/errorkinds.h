#pragma once
#include <QDateTime>
#include <QString>
#include <exception>

namespace mx {

class Connection;

// The Chinese name of an exception's kind; the more specific kinds are tried before their general kind.
QString errorKindName(const std::exception &e);
// The exception's message as the log keeps it.
QString errorMessageText(const std::exception &e);

// One row of apperror.
struct ErrorLogEntry {
    QString capt; // kind
    QString titl; // caption of the active window, "无标题" without one
    QString name; // class of the object that reported it
    QDateTime rq;
    QString mess;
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
