#pragma once
// The rights policy's hook in the data layer: every write a connection runs for the logged-in
// operator is put to the guard first, whatever window, picker, dialog or import asked for it.
// The guard itself lives in the admin rules (the policy); the data layer only asks.
#include <QString>
#include <QStringList>

#include <optional>

namespace mx {

class Connection;

enum class WriteKind { Add, Change, Delete };

// One statement's write: the table, and for a change the columns it sets.
struct WriteAttempt {
    WriteKind kind = WriteKind::Change;
    QString table;    // lower case
    QStringList columns; // lower case; a change's SET columns
};

// The table and columns an INSERT, UPDATE or DELETE writes; nothing for any other statement.
std::optional<WriteAttempt> writeAttemptOf(const QString &sql);

class WriteGuard {
public:
    virtual ~WriteGuard() = default;
    // Throws Refusal when the logged-in operator may not make the write.
    virtual void check(Connection &c, const WriteAttempt &w) = 0;
    // Throws Refusal when the operator does not hold the right that allows a whole piece of work.
    virtual void enter(Connection &c, const QString &right) = 0;
};

// The guard every connection asks (none: nothing is checked, as before the login).
void installWriteGuard(WriteGuard *guard);
WriteGuard *writeGuard();

// The need of the administrator's own work (his number): the operators, the rights, a restore,
// the office's layouts.
inline const QString kAdministratorWork = QStringLiteral("473");
// The program's own work that any operator's session runs (the schema, housekeeping).
inline const QString kProgramWork = QStringLiteral("-");
// Throws Refusal unless the logged-in operator may do the administrator's work; a write that is
// no table's (a layout file of the office) asks here, as the tables' writes ask the guard.
void requireAdministratorWork(Connection &c);

// A piece of work that one right allows as a whole: posting moves stock and balances under the
// post right, not under the rights of the tables it touches. The right is checked once here; the
// writes inside are the work's own. Scopes nest; the outermost decides.
class RightScope {
public:
    RightScope(Connection &c, const QString &right);
    ~RightScope();
    RightScope(const RightScope &) = delete;
    RightScope &operator=(const RightScope &) = delete;

private:
    Connection &m_c;
};

} // namespace mx
