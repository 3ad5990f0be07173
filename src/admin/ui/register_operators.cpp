#include "shell/ui/commands.h"

namespace mx {
void registerOperatorCommands() {}
} // namespace mx
