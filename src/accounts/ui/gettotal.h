/*
 * Declares the receipt summary window, a summary base fixed to receipts.
 */
#pragma once
// 收款汇总表
#include "summarywindow.h"

namespace mx {

class Tfrgettotal : public SummaryWindow {
    Q_OBJECT
public:
    Tfrgettotal(Tfrdm &dm, QWidget *owner);
};

} // namespace mx
