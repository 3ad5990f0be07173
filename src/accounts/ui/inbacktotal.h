/*
 * Declares the purchase-return summary window, a summary base fixed to returns.
 */
#pragma once
// 进货退货汇总表
#include "summarywindow.h"

namespace mx {

class Tfrinbacktotal : public SummaryWindow {
    Q_OBJECT
public:
    Tfrinbacktotal(Tfrdm &dm, QWidget *owner);
};

} // namespace mx
