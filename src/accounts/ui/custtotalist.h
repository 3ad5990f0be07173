/*
 * Declares the customer statement, a statement window that adds only its constructor.
 */
#pragma once
// 客户对帐表
#include "statementwindow.h"

namespace mx {

class Tfrcusttotalist : public StatementWindow {
    Q_OBJECT
public:
    Tfrcusttotalist(Tfrdm &dm, QWidget *owner);
};

} // namespace mx
