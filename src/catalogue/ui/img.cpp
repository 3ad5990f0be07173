/*
 * Sets up the floating picture over the given rows as frimg.
 */
#include "img.h"

#include "data/dm.h"

namespace mx {

Tfrimg::Tfrimg(Dataset *rows, QWidget *owner) : FloatingPicture(rows, owner, QStringLiteral("frimg")) {}

} // namespace mx
