#pragma once
// "订货明细单": the export editor of its kind.
#include "exportdetail.h"

namespace mx {

class Tfrplandetail : public ExportEditor {
    Q_OBJECT
public:
    Tfrplandetail(Tfrdm &dm, QWidget *opener, bool fromList, const OpenRequest &request)
        : ExportEditor(dm, ExportKind::Order, opener, fromList, request) {}
};

} // namespace mx
