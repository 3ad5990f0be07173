#include "register.h"

namespace mx {
void registerAccountsCommands() {}
} // namespace mx
