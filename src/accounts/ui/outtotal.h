/*
 * Declares the sales summary window, a SummaryWindow that adds only its constructor.
 */
#pragma once
// 销售汇总表
#include "summarywindow.h"

namespace mx {

class Tfrouttotal : public SummaryWindow {
    Q_OBJECT
public:
    Tfrouttotal(Tfrdm &dm, QWidget *owner);
};

} // namespace mx
