#pragma once
// "查询报价单": the export list of its kind.
#include "exportlist.h"

namespace mx {

class Tfrbjlist : public ExportListWindow {
    Q_OBJECT
public:
    Tfrbjlist(Tfrdm &dm, QWidget *owner) : ExportListWindow(dm, ExportKind::Quotation, owner) {}
};

} // namespace mx
