/*
 * Builds the purchase summary window on the shared summary base.
 */
#include "intotal.h"

namespace mx {

Tfrintotal::Tfrintotal(Tfrdm &dm, QWidget *owner) : SummaryWindow(dm, DocKind::Purchase, owner) {}

} // namespace mx
