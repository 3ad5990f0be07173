/*
 * Declares the supplier statement window, a StatementWindow that adds only its constructor.
 */
#pragma once
// 厂家对帐表
#include "statementwindow.h"

namespace mx {

class Tfrprovtotalist : public StatementWindow {
    Q_OBJECT
public:
    Tfrprovtotalist(Tfrdm &dm, QWidget *owner);
};

} // namespace mx
