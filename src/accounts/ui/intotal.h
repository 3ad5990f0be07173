/*
 * Declares the purchase summary window, a summary base fixed to purchases.
 */
#pragma once
// 进货汇总表
#include "summarywindow.h"

namespace mx {

class Tfrintotal : public SummaryWindow {
    Q_OBJECT
public:
    Tfrintotal(Tfrdm &dm, QWidget *owner);
};

} // namespace mx
