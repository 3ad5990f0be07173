/*
 * Sets the shared ledger window to the supplier side; nothing else is added.
 */
#include "provtotal.h"

namespace mx {

Tfrprovtotal::Tfrprovtotal(Tfrdm &dm, QWidget *owner) : LedgerWindow(dm, PartySide::Supplier, owner) {}

} // namespace mx
