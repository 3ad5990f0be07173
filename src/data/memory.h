#pragma once

namespace mx {

// Lets the allocator keep memory freed by one read of many rows for the next one. Handing it back
// to the system and faulting it in again page by page costs more than reading the rows: a list
// of every sample read again took a fifth longer that way.
void keepFreedMemory();

} // namespace mx
