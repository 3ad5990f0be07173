#include "shell/ui/commands.h"

namespace mx {
void registerReportListCommands() {}
} // namespace mx
