#include "register.h"

namespace mx {
void registerExportCommands() {}
} // namespace mx
