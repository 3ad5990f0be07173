#pragma once
#include <QString>

class QWidget;

namespace mx {
// Puts this folder's windows into the command table: the lists (M31-M34) and the editors opened
// read-only by class name (Tfrbjdetail, Tfrplandetail, Tfroutwdetail) for the customer window.
void registerExportCommands();

// The customer window's history: the document of the kind ("53", "10", "51") and number, read-only,
// with `opener` disabled until the editor closes.
void openExportDocumentReadOnly(QWidget *opener, const QString &billType, const QString &docNo);
} // namespace mx
