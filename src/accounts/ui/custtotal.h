/*
 * Declares the customer summary, a ledger window with no members of its own.
 */
#pragma once
// 客户汇总表
#include "ledgerwindow.h"

namespace mx {

class Tfrcusttotal : public LedgerWindow {
    Q_OBJECT
public:
    Tfrcusttotal(Tfrdm &dm, QWidget *owner);
};

} // namespace mx
