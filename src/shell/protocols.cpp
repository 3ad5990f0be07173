#include "protocols.h"

#include "data/errors.h"

namespace mx {

bool keepsDocNoInBillType(const QString &billType) {
    return billType == BillType::Receipt || billType == BillType::Payment || billType == BillType::Transfer;
}

void openListedDocument(Session &s, const QString &billType, const QString &intno) {
    if (intno.isEmpty())
        throw Refusal(kNoDocumentToOpen);
    s.NewDocMode = QStringLiteral("F");
    if (keepsDocNoInBillType(billType))
        s.CurrentBillType = intno;
    else
        s.CurrentDocNo = intno;
}

void openNewDocument(Session &s, const QString &billType) {
    s.NewDocMode = QStringLiteral("T");
    if (billType == BillType::ExportOrder)
        s.CurrentBillType = BillType::ExportOrder;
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

CloseStep pickerClosing(int callerCode) {
    return callerCode != CallerCodes::Menu ? CloseStep::OpenerStays : CloseStep::EnableMainWindow;
}

CloseStep menuWindowClosing(int) {
    return CloseStep::EnableMainWindow;
}

QObject *editorOpener(const QString &listClassName) {
    return WindowRegistry::instance().findFirst({listClassName, kCustomerWindowClass});
}

} // namespace mx
