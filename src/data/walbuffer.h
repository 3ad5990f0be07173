#pragma once

namespace mx {

// Makes SQLite's default file layer gather the write-ahead log's writes into large ones (see the
// source for when they reach the file). Called before the first connection opens; false where
// the layer below cannot be wrapped, and SQLite then writes as it always does.
bool installLogWriteBuffer();

} // namespace mx
