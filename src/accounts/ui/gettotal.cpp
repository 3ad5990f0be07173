/*
 * Builds the receipt summary window on the shared summary base.
 */
#include "gettotal.h"

namespace mx {

Tfrgettotal::Tfrgettotal(Tfrdm &dm, QWidget *owner) : SummaryWindow(dm, DocKind::Receipt, owner) {}

} // namespace mx
