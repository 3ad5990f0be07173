/*
 * Finds a UTF-16 surrogate that lacks its partner.
 */
#include "textcheck.h"

namespace mx {

bool holdsLoneSurrogate(const QString &text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        // A high surrogate followed by a low one is a valid pair and skipped whole; a low alone or
        // a high at the end counts as lone.
        if (ch.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (ch.isSurrogate())
            return true;
    }
    return false;
}

} // namespace mx
