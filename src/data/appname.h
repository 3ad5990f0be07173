#pragma once
#include <QString>

namespace mx {

// The name every server session of the program carries (PostgreSQL application_name): the
// program's name, then the PC's, so that the server, and a restore on another PC, can tell them.
inline const QString kApplicationName = QStringLiteral("Marvix");
QString applicationName();

} // namespace mx
