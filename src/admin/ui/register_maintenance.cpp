#include "shell/ui/commands.h"

namespace mx {
void registerMaintenanceCommands() {}
} // namespace mx
