#pragma once

namespace mx {
// Puts this folder's windows into the command table.
void registerAccountsCommands();
} // namespace mx
