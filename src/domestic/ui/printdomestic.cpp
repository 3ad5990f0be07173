#include "domestic/ui/printdomestic.h"

#include "report/ui/preview.h"

namespace mx {

void previewDomesticDocument(QWidget *editor, DomesticKind kind, const QString &docNo)
{
    printDomesticDocument(kind, docNo, [editor](Tfrroutdetail &form) { report::previewReport(form.Qreport, editor); });
}

} // namespace mx
