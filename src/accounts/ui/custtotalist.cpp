/*
 * A customer statement window: the statement window set to the customer side.
 */
#include "custtotalist.h"

namespace mx {

Tfrcusttotalist::Tfrcusttotalist(Tfrdm &dm, QWidget *owner)
    : StatementWindow(dm, PartySide::Customer, owner) {}

} // namespace mx
