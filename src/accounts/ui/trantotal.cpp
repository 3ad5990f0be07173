/*
 * A summary window over transfer documents: a SummaryWindow fixed to DocKind::Transfer, with
 * nothing added.
 */
#include "trantotal.h"

namespace mx {

Tfrtrantotal::Tfrtrantotal(Tfrdm &dm, QWidget *owner) : SummaryWindow(dm, DocKind::Transfer, owner) {}

} // namespace mx
