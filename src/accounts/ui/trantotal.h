/*
 * Declares the transfer summary window, which only supplies a constructor and inherits everything
 * else from SummaryWindow.
 */
#pragma once
// 银行转帐汇总表
#include "summarywindow.h"

namespace mx {

class Tfrtrantotal : public SummaryWindow {
    Q_OBJECT
public:
    Tfrtrantotal(Tfrdm &dm, QWidget *owner);
};

} // namespace mx
