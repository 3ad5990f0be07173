#pragma once

namespace mx {
// Puts this folder's windows into the command table.
void registerDomesticCommands();
} // namespace mx
