/*
 * Declares the supplier ledger window, a LedgerWindow that adds only a constructor.
 */
#pragma once
// 供应商汇总帐
#include "ledgerwindow.h"

namespace mx {

class Tfrprovtotal : public LedgerWindow {
    Q_OBJECT
public:
    Tfrprovtotal(Tfrdm &dm, QWidget *owner);
};

} // namespace mx
