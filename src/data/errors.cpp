/*
 * Routes caught exceptions: an Abort, or any type derived from it, is dropped; an installed hook
 * receives the rest; otherwise the text goes to stderr.
 */
#include "errors.h"

#include <cstdio>

namespace mx {

static ErrorHook g_hook = nullptr;

void setErrorHook(ErrorHook hook) { g_hook = hook; }

void reportError(const std::exception &e, const QString &senderClass) {
    if (dynamic_cast<const Abort *>(&e))
        return;
    if (g_hook) {
        g_hook(e, senderClass);
        return;
    }
    std::fprintf(stderr, "error: %s\n", e.what());
}

} // namespace mx
