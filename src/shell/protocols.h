#pragma once
#include "session.h"

#include <QString>
#include <QStringList>

class QObject;

namespace mx {

// What a closing picker (or master window) does, by the session's caller code.
enum class CloseStep {
    ResetCallerCode,  // opened by a document or summary: its opener stays as it is
    EnableMainWindow, // opened from the menu
};
// Applies the close protocol to the session and says what the window must still do.
CloseStep pickerClosing(Session &s);

// Opens a picker for a caller: sets the caller code the picker will write back for.
void pickerOpening(Session &s, int callerCode);

// The window a closing document editor re-enables: its list when that is open, else the customer
// window (the editor was opened from a history page), else none.
QObject *editorOpener(const QString &listClassName);

// Class names the registry is asked about.
inline const QString kCustomerWindowClass = QStringLiteral("TFrcustomer");

} // namespace mx
