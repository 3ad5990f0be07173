#pragma once
// "查询出口单证": the export list of its kind.
#include "exportlist.h"

namespace mx {

class Tfroutwlist : public ExportListWindow {
    Q_OBJECT
public:
    Tfroutwlist(Tfrdm &dm, QWidget *owner) : ExportListWindow(dm, ExportKind::Shipping, owner) {}
};

} // namespace mx
