#pragma once
#include "domestic/rroutdetail.h"

class QWidget;

namespace mx {

// 打印 of the five domestic editors, after their recalculation: the document's fixed form over
// the editor's header row and lines, previewed modally under "Marvix打印预览" (maximised, zoomed
// to the page).
void previewDomesticDocument(QWidget *editor, DomesticKind kind, const QString &docNo, Dataset *header,
                             Dataset *lines);

} // namespace mx
