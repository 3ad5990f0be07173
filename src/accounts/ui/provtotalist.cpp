/*
 * Sets the shared statement window to the supplier side; nothing else is added.
 */
#include "provtotalist.h"

namespace mx {

Tfrprovtotalist::Tfrprovtotalist(Tfrdm &dm, QWidget *owner)
    : StatementWindow(dm, PartySide::Supplier, owner) {}

} // namespace mx
