#pragma once
// "报价明细单": the export editor of its kind.
#include "exportdetail.h"

namespace mx {

class Tfrbjdetail : public ExportEditor {
    Q_OBJECT
public:
    Tfrbjdetail(Tfrdm &dm, QWidget *opener, bool fromList, const OpenRequest &request)
        : ExportEditor(dm, ExportKind::Quotation, opener, fromList, request) {}
};

} // namespace mx
