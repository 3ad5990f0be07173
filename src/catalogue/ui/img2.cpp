#include "img2.h"

namespace mx {

// The list is the opener's: a manufacturer window shows its own sample, not a customer sample that
// happens to be open elsewhere.
Tfrimg2::Tfrimg2(Dataset *openerList, QWidget *owner)
    : FloatingPicture(openerList, owner, QStringLiteral("frimg2")) {}

} // namespace mx
