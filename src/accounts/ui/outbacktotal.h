/*
 * Declares the sales-return summary window, a SummaryWindow that adds only a constructor.
 */
#pragma once
// 销售退货汇总表
#include "summarywindow.h"

namespace mx {

class Tfroutbacktotal : public SummaryWindow {
    Q_OBJECT
public:
    Tfroutbacktotal(Tfrdm &dm, QWidget *owner);
};

} // namespace mx
