#pragma once
#include <QString>

namespace mx {

// Operator passwords are kept as a salted PBKDF2 hash ("pbkdf2$<iterations>$<salt>$<hash>"), never in clear.
QString hashPassword(const QString &clear);
// Checks a typed password (trimmed, as the login trims it) against the stored hash. An empty entry never matches.
bool checkPassword(const QString &typed, const QString &stored);

} // namespace mx
