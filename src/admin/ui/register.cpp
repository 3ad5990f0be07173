#include "register.h"

#include "shell/ui/commands.h"

namespace mx {
void registerAdminCommands() {}
} // namespace mx
