#include "register.h"

namespace mx {
void registerDomesticCommands() {}
} // namespace mx
