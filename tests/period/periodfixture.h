#pragma once
#include "admin/period.h"
#include "data/connection.h"

#include <QStringList>
#include <QVariantMap>

namespace mx::test {

// Inserts one row with bound values.
void insertRow(Connection &c, const QString &table, const QVariantMap &values);

// Samples, customers, manufacturers, accounts, a freight station, one row in each document
// table, a contact-log entry and an attachment, every counter at "0912000123", and a second
// operator "001" (password "abc") who is not the administrator.
void fillPeriodFixture(Connection &c);
inline const QString kOldCounter = QStringLiteral("0912000123");

// Why the backup copy at path could not be restored on this engine ("" when it could).
QString whyNotRestorable(const DbSettings &settings, const QString &path);

// Every row of the tables period work reads or writes, as text, to compare before and after.
QStringList snapshot(Connection &c, const QStringList &skipTables = {});

// Scripted answers to the operator prompts; every prompt and message goes into log in order.
struct Script {
    QString typed = QStringLiteral("473");
    bool answer = true;
    QStringList log;
    OperatorPrompts prompts();
};

} // namespace mx::test
