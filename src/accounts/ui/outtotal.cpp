/*
 * Binds the shared summary window to sales documents; nothing else is added.
 */
#include "outtotal.h"

namespace mx {

Tfrouttotal::Tfrouttotal(Tfrdm &dm, QWidget *owner) : SummaryWindow(dm, DocKind::Sales, owner) {}

} // namespace mx
