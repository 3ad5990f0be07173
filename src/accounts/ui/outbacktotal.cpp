/*
 * Binds the shared summary window to sales-return documents; nothing else is added.
 */
#include "outbacktotal.h"

namespace mx {

Tfroutbacktotal::Tfroutbacktotal(Tfrdm &dm, QWidget *owner)
    : SummaryWindow(dm, DocKind::SalesReturn, owner) {}

} // namespace mx
