#include "register.h"

namespace mx {
void registerPartnersCommands() {}
} // namespace mx
