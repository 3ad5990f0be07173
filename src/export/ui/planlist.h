#pragma once
// "查询订货单": the export list of its kind.
#include "exportlist.h"

namespace mx {

class Tfrplanlist : public ExportListWindow {
    Q_OBJECT
public:
    Tfrplanlist(Tfrdm &dm, QWidget *owner) : ExportListWindow(dm, ExportKind::Order, owner) {}
};

} // namespace mx
