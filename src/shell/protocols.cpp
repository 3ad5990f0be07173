/*
 * Stateless decision helpers shared by list, editor and picker windows. They build the hand-over
 * for opening a document, decide whether a picker opens and say what a closing window re-enables;
 * editorOpener is the only one that consults the window registry.
 */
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

// The checks run in order. A read-only editor stops silently before a missing or carry-over line
// is refused, and the key is tested last: editable, a plain line, key "  " gives Stop.
PickerStart linePickerStart(bool editable, bool hasLine, bool carryOverLine, const QString &lineKey) {
    if (!editable)
        return PickerStart::Stop;
    if (!hasLine || carryOverLine)
        return PickerStart::Refuse;
    if (lineKey.trimmed().isEmpty())
        return PickerStart::Stop;
    return PickerStart::Open;
}

CloseStep pickerClosing(int callerCode) {
    // Any code other than Menu, even one shared by several callers, leaves the opener as it is.
    return callerCode != CallerCodes::Menu ? CloseStep::OpenerStays : CloseStep::EnableMainWindow;
}

CloseStep menuWindowClosing(int) {
    return CloseStep::EnableMainWindow;
}

QObject *editorOpener(const QString &listClassName) {
    return WindowRegistry::instance().findFirst({listClassName, kCustomerWindowClass});
}

} // namespace mx
