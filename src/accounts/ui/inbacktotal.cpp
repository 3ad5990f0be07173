/*
 * Builds the purchase-return summary window on the shared summary base.
 */
#include "inbacktotal.h"

namespace mx {

Tfrinbacktotal::Tfrinbacktotal(Tfrdm &dm, QWidget *owner)
    : SummaryWindow(dm, DocKind::PurchaseReturn, owner) {}

} // namespace mx
