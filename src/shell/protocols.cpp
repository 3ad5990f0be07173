#include "protocols.h"

namespace mx {

CloseStep pickerClosing(Session &s) {
    if (s.CallerCode != 0) {
        s.CallerCode = 0;
        return CloseStep::ResetCallerCode;
    }
    return CloseStep::EnableMainWindow;
}

void pickerOpening(Session &s, int callerCode) { s.CallerCode = callerCode; }

QObject *editorOpener(const QString &listClassName) {
    return WindowRegistry::instance().findFirst({listClassName, kCustomerWindowClass});
}

} // namespace mx
