#pragma once
#include <QString>
#include <stdexcept>

namespace mx {

// Exception kinds the rules half throws. The error window names them in this order of
// specificity; a kind derived from another is always tested first.
class Exception : public std::runtime_error {
public:
    explicit Exception(const QString &msg) : std::runtime_error(msg.toStdString()), m_message(msg) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

// A refusal already told to the operator: stops the action, never logged or shown.
class Abort : public std::exception {
public:
    const char *what() const noexcept override { return "Operation aborted"; }
};

class ConvertError : public Exception { using Exception::Exception; };
class IntError : public Exception { using Exception::Exception; };
class DivByZero : public IntError { using IntError::IntError; };
class IntOverflow : public IntError { using IntError::IntError; };
class RangeError : public IntError { using IntError::IntError; };
class MathError : public Exception { using Exception::Exception; };
class InvalidOp : public MathError { using MathError::MathError; };
class Overflow : public MathError { using MathError::MathError; };
class Underflow : public MathError { using MathError::MathError; };
class ZeroDivide : public MathError { using MathError::MathError; };
class InvalidCast : public Exception { using Exception::Exception; };
// code: the engine's own error code where there is one (SQLSTATE on PostgreSQL, the result
// code on SQLite), so that callers can tell a lost race from a real fault.
// detail: the engine's own words and the statement, for the error log only; the message is
// then the operator's text (see dberror.h).
class DatabaseError : public Exception {
public:
    explicit DatabaseError(const QString &msg, QString code = {}, QString detail = {})
        : Exception(msg), m_code(std::move(code)), m_detail(std::move(detail)) {}
    QString code() const { return m_code; }
    QString detail() const { return m_detail; }

private:
    QString m_code;
    QString m_detail;
};
class FOpenError : public Exception { using Exception::Exception; };
class AccessViolation : public Exception { using Exception::Exception; };

// A refusal carrying the exact message for the window to show.
class Refusal : public Exception { using Exception::Exception; };

// Where an exception caught inside Qt's own call chain (a grid edit, a paint) goes: the shell
// installs the error window here; without it the message goes to stderr.
using ErrorHook = void (*)(const std::exception &e, const QString &senderClass);
void setErrorHook(ErrorHook hook);
void reportError(const std::exception &e, const QString &senderClass = QString());

} // namespace mx
