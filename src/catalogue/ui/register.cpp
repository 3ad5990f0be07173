#include "register.h"

namespace mx {
void registerCatalogueCommands() {}
} // namespace mx
