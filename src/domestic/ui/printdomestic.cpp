/*
 * Previews a domestic document by handing printDomesticDocument a callback that shows the filled
 * form's report modally over the editor.
 */
#include "domestic/ui/printdomestic.h"

#include "report/ui/preview.h"

namespace mx {

void previewDomesticDocument(QWidget *editor, DomesticKind kind, const QString &docNo, Dataset *header,
                             Dataset *lines)
{
    printDomesticDocument(kind, docNo, header, lines,
                          [editor](Tfrroutdetail &form) { report::previewReport(form.Qreport, editor); });
}

} // namespace mx
