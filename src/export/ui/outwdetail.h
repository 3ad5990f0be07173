#pragma once
// "出口单证明细单": the export editor of its kind.
#include "exportdetail.h"

namespace mx {

class Tfroutwdetail : public ExportEditor {
    Q_OBJECT
public:
    Tfroutwdetail(Tfrdm &dm, QWidget *opener, bool fromList, const OpenRequest &request)
        : ExportEditor(dm, ExportKind::Shipping, opener, fromList, request) {}
};

} // namespace mx
