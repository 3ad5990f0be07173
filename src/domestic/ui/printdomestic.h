#pragma once
#include "domestic/rroutdetail.h"

class QWidget;

namespace mx {

// 打印 of the five domestic editors, after their recalculation: the document's fixed form over
// the shared datasets, previewed modally under "Marvix打印预览" (maximised, zoomed to the page).
void previewDomesticDocument(QWidget *editor, DomesticKind kind, const QString &docNo);

} // namespace mx
