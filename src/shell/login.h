#pragma once
#include <QString>
#include <QStringList>

namespace mx {

class Connection;

// Every operator number, in the order of the table's key, for the login's number list.
QStringList operatorNumbers(Connection &c);

struct LoginCheck {
    bool ok = false;
    QString operatorName; // opcrl.xm
};

// The number is looked up exactly as typed (a leading blank finds nobody); the password is
// trimmed and checked against the stored hash.
LoginCheck checkLogin(Connection &c, const QString &typedNumber, const QString &typedPassword);

// Puts a successful login into the session.
void enterSession(const QString &typedNumber, const LoginCheck &check);

} // namespace mx
