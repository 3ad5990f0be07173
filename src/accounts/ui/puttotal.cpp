/*
 * Binds the shared summary window to payment documents; nothing else is added.
 */
#include "puttotal.h"

namespace mx {

Tfrputtotal::Tfrputtotal(Tfrdm &dm, QWidget *owner) : SummaryWindow(dm, DocKind::Payment, owner) {}

} // namespace mx
