/*
 * Backs the login dialog: it lists operator numbers from opcrl and checks a typed number and
 * password. On success it copies the number and the operator's name into the session; enterSession
 * copies whatever check it is given, so callers run checkLogin first.
 */
#include "login.h"

#include "data/connection.h"
#include "session.h"

#include <QSqlQuery>

namespace mx {

QStringList operatorNumbers(Connection &c) {
    QStringList out;
    QSqlQuery q = c.exec(QStringLiteral("select bh from opcrl order by bh"));
    while (q.next())
        out << q.value(0).toString();
    return out;
}

LoginCheck checkLogin(Connection &c, const QString &typedNumber, const QString &typedPassword) {
    LoginCheck r;
    if (!verifyOperatorPassword(c, typedNumber, typedPassword))
        return r;
    r.ok = true;
    // The name is read only once the password has matched.
    r.operatorName = c.scalar(QStringLiteral("select xm from opcrl where bh=:p1"), {{QStringLiteral("p1"), typedNumber}})
                         .toString();
    return r;
}

void enterSession(const QString &typedNumber, const LoginCheck &check) {
    session().OperatorNo = typedNumber;
    session().rmxm = check.operatorName;
}

} // namespace mx
