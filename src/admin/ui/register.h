#pragma once

namespace mx {
// Puts the administration windows into the command table.
void registerAdminCommands();
} // namespace mx
