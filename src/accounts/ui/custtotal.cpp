/*
 * A customer summary window: the ledger window set to the customer side.
 */
#include "custtotal.h"

namespace mx {

Tfrcusttotal::Tfrcusttotal(Tfrdm &dm, QWidget *owner) : LedgerWindow(dm, PartySide::Customer, owner) {}

} // namespace mx
