/*
 * Checks an operator's rights and the add and password dialogs, then writes operators: appending,
 * changing one's own password and name, and deleting. Right checks throw Refusal, while dialog
 * checks return an OperatorCheck that names the message and the edit to focus. appendOperator
 * repeats checkNewOperator's duplicate test under holdCodes inside its own transaction. The
 * password and delete writes run under a RightScope, so the right is checked at the write.
 */
#include "operators.h"

#include "data/codelock.h"
#include "data/connection.h"
#include "data/dataset.h"
#include "data/errors.h"
#include "data/password.h"
#include "data/writeguard.h"
#include "rights.h"
#include "shell/session.h"

namespace mx {

void checkMayAddOperator(const QString &sessionOperator) {
    if (!isAdministrator(sessionOperator))
        throw Refusal(OperatorMsg::NoRightToAdd);
}

void checkMayDeleteOperator(const QString &sessionOperator, const QString &rowNumber) {
    if (!isAdministrator(sessionOperator))
        throw Refusal(OperatorMsg::NoRightToDelete);
    // The row number is trimmed before the comparison, so a padded stored number still matches
    // kAdministratorNo.
    if (rowNumber.trimmed() == kAdministratorNo)
        throw Refusal(OperatorMsg::CannotDeleteAdmin);
}

// The comparison is exact, with no trimming on either side.
void checkMayChangePassword(const QString &sessionOperator, const QString &rowNumber) {
    // the administrator too changes only his own password
    if (rowNumber != sessionOperator)
        throw Refusal(OperatorMsg::NotOwnPassword);
}

static bool passwordsValid(const OperatorInput &in) {
    // Both entries are trimmed before they are compared: " abc" and "abc " match, while a blank
    // entry fails.
    const QString a = in.password.trimmed(), b = in.password2.trimmed();
    return !a.isEmpty() && !b.isEmpty() && a == b;
}

// The first failing check returns. A name of 11 characters with a valid number gives NameTooLong,
// which focuses the name without emptying it. Widths are measured on trimmed text.
OperatorCheck checkNewOperator(Connection &c, const OperatorInput &in) {
    if (!passwordsValid(in))
        return {OperatorMsg::BadPassword, OperatorField::Password, true};
    const QString no = in.number.trimmed(), name = in.name.trimmed();
    if (no.isEmpty() || name.isEmpty())
        return {OperatorMsg::NumberOrNameEmpty, OperatorField::Number, true};
    if (no.size() > kOperatorNumberWidth)
        return {OperatorMsg::NumberTooLong, OperatorField::Number, true};
    if (name.size() > kOperatorNameWidth)
        return {OperatorMsg::NameTooLong, OperatorField::Name, false};
    // the number is tested as it will be stored, so " 12" finds "12"
    const QVariant n = c.scalar(QStringLiteral("select count(*) from opcrl where rtrim(bh)=:p1"),
                                {{QStringLiteral("p1"), no}});
    if (n.toInt() > 0)
        return {OperatorMsg::NumberExists, OperatorField::Number, true};
    return {};
}

void appendOperator(Dataset &opcrl, const OperatorInput &in) {
    if (!opcrl.isActive())
        opcrl.open();
    Connection &c = *opcrl.connection();
    const QString no = in.number.trimmed();
    // The hash is taken outside the transaction, from the same trimmed password the dialog
    // checked.
    const QString hash = hashPassword(in.password.trimmed());
    c.runTransaction([&] {
        // a number another PC stored since the dialog's check, under the lock of the operators' numbers
        holdCodes(c, QStringLiteral("opcrl"));
        // Repeated under the lock; throwing here leaves the transaction before any append.
        if (c.scalar(QStringLiteral("select count(*) from opcrl where rtrim(bh)=:p1"), {{QStringLiteral("p1"), no}})
                .toInt() > 0)
            throw Refusal(OperatorMsg::NumberExists);
        // the administrator's: the operators' line of the policy holds the insert, whoever opened the list
        opcrl.append();
        // A failing field or post cancels the pending append, so opcrl is not left inserting.
        try {
            opcrl.setValue(QStringLiteral("bh"), no);
            opcrl.setValue(QStringLiteral("xm"), in.name.trimmed());
            opcrl.setValue(QStringLiteral("rh"), in.label.trimmed());
            opcrl.setValue(QStringLiteral("pw"), hash);
            opcrl.post();
        } catch (...) {
            opcrl.cancel();
            throw;
        }
    });
}

// Unlike the add dialog, the name is tested first, and no number or duplicate is checked.
OperatorCheck checkPasswordChange(const OperatorInput &in) {
    const QString name = in.name.trimmed();
    if (name.isEmpty())
        return {OperatorMsg::NameEmpty, OperatorField::Name, false};
    if (!passwordsValid(in))
        return {OperatorMsg::BadPassword, OperatorField::Password, true};
    if (name.size() > kOperatorNameWidth)
        return {OperatorMsg::NameTooLong, OperatorField::Name, false};
    return {};
}

void writePasswordChange(Connection &c, const QString &rowNumber, const OperatorInput &in) {
    // the logged-in operator's own row, by its key, whatever row a window shows meanwhile
    checkMayChangePassword(session().OperatorNo, rowNumber);
    // The scope object lives until the function returns, so it spans the update's transaction.
    const RightScope own(c, work::ownOperatorRow(rowNumber));
    c.runTransaction([&] {
        // The row is matched on bh exactly as given, untrimmed.
        c.exec(QStringLiteral("update opcrl set pw=:p2, xm=:p3, rh=:p4 where bh=:p1"),
               {{QStringLiteral("p1"), rowNumber},
                {QStringLiteral("p2"), hashPassword(in.password.trimmed())},
                {QStringLiteral("p3"), in.name.trimmed()},
                {QStringLiteral("p4"), in.label.trimmed()}});
    });
    // prints made later in this session carry the new name
    session().rmxm = in.name.trimmed();
}

void deleteOperator(Dataset &opcrl) {
    Connection &c = *opcrl.connection();
    // The number is read before deleteRecord moves off the row.
    const QString no = opcrl.value(QStringLiteral("bh")).toString();
    Transaction t(c);
    // checked at the write, whoever opened the list
    const RightScope admin(c, work::Administrator);
    // Menu rights go first, then the operator row, and only then the commit, so both deletions
    // land together.
    c.exec(QStringLiteral("delete from configo\nwhere bh=:p1 "), {{QStringLiteral("p1"), no}});
    opcrl.deleteRecord();
    t.commit();
}

} // namespace mx
