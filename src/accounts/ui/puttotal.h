/*
 * Declares the payment summary window, a SummaryWindow that adds only a constructor.
 */
#pragma once
// 付款汇总表
#include "summarywindow.h"

namespace mx {

class Tfrputtotal : public SummaryWindow {
    Q_OBJECT
public:
    Tfrputtotal(Tfrdm &dm, QWidget *owner);
};

} // namespace mx
