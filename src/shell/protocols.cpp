#include "protocols.h"

#include "data/errors.h"

namespace mx {

OpenRequest openListedDocument(const QString &billType, const QString &intno) {
    if (intno.isEmpty())
        throw Refusal(kNoDocumentToOpen);
    OpenRequest r;
    r.billType = billType;
    r.docNo = intno;
    return r;
}

OpenRequest openNewDocument(const QString &billType) {
    OpenRequest r;
    r.billType = billType;
    r.newDocument = true;
    return r;
}

PickerStart fieldPickerStart(bool editable) {
    return editable ? PickerStart::Open : PickerStart::Stop;
}

PickerStart linePickerStart(bool editable, bool hasLine, bool carryOverLine, const QString &lineKey) {
    if (!editable)
        return PickerStart::Stop;
    if (!hasLine || carryOverLine)
        return PickerStart::Refuse;
    if (lineKey.trimmed().isEmpty())
        return PickerStart::Stop;
    return PickerStart::Open;
}

void pickerOpening(Session &s, int callerCode) {
    s.CallerCode = callerCode;
}

CloseStep pickerClosing(Session &s) {
    if (s.CallerCode != 0) {
        s.CallerCode = 0;
        return CloseStep::ResetCallerCode;
    }
    return CloseStep::EnableMainWindow;
}

CloseStep menuWindowClosing(Session &s) {
    s.CallerCode = 0;
    return CloseStep::EnableMainWindow;
}

QObject *editorOpener(const QString &listClassName) {
    return WindowRegistry::instance().findFirst({listClassName, kCustomerWindowClass});
}

} // namespace mx
