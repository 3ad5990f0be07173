#pragma once
#include <QString>

namespace mx {

// True when the text holds half of a UTF-16 pair without its other half: no engine stores that as
// typed (one keeps another character and drops the next, the other a "?").
bool holdsLoneSurrogate(const QString &text);

} // namespace mx
