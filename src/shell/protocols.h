#pragma once
#include "session.h"

#include <QString>
#include <QStringList>

class QObject;

namespace mx {

// The caller code an opener hands to a shared list window (a picker): whose field or line the chosen
// row goes to.
// Codes are unique per picker, not across pickers, so several callers share a number.
namespace CallerCodes {
constexpr int Menu = 0;             // opened from the menu
constexpr int Sales = 1;            // sales editor
constexpr int Purchase = 2;         // purchase editor
constexpr int DomesticOrder = 3;    // domestic order editor
constexpr int Stocktaking = 4;      // 库存盘点: stocktaking window counting
constexpr int SalesReturn = 5;      // sales-return editor; 库存盈亏表
constexpr int PurchaseReturn = 6;   // purchase-return editor; 库存资产表
constexpr int ExportOrder = 10;     // export order editor
constexpr int CustomerSummary = 11; // customer summary; customer order printout (mark)
constexpr int SampleEditor = 12;    // sample editors (manufacturer); factory order printout (mark)
constexpr int Receipt = 13;         // receipt editor; the manufacturer window's 产品资料
constexpr int Payment = 14;         // payment editor
constexpr int SupplierSummary = 15;
constexpr int CashBankJournal = 16;
constexpr int CustomerStatement = 17;
constexpr int SupplierStatement = 18; // also 到历史报价选取 of the quotation and export document editors
constexpr int SalesSummary = 19;
constexpr int PurchaseSummary = 20;
constexpr int SalesReturnSummary = 21;
constexpr int PurchaseReturnSummary = 22;
constexpr int ReceiptSummary = 23;
constexpr int PaymentSummary = 24;
constexpr int Transfer = 28;            // transfer editor: line grid, staff
constexpr int TransferDestination = 37; // transfer editor: destination account
constexpr int TransferSummary = 38;
constexpr int ExportDocs = 51;
constexpr int Quotation = 53;
constexpr int CustomerImport = 55; // customer window's 导入 into the catalogue
} // namespace CallerCodes

// What an opener hands to the window it opens. The opened window copies what it needs into its
// own members when it is made; nothing of it stays anywhere else, so two windows opened by
// different openers never see each other's hand-over.
struct OpenRequest {
    int callerCode = CallerCodes::Menu; // whose field or line a picker writes into (Menu: nobody's)
    QString docNo;                      // the document an editor opens (empty with newDocument)
    bool newDocument = false;           // the editor starts a new document
    QString billType;                   // the document kind (a report list, a history page's editor)
    bool newRecord = false;             // a master-record dialog adds a row
    QString rowKey;                     // the row a master-record dialog changes
};

// ---- list -> document

// The list is empty: 明细单 and the grid's double click refuse with this.
inline const QString kNoDocumentToOpen = QStringLiteral("查无单据不能进入明细表!");

// 明细单 (or a double click): the chosen document of the kind, opened. Throws Refusal
// (kNoDocumentToOpen) when the list is empty (intno empty).
OpenRequest openListedDocument(const QString &billType, const QString &intno);
// 新开单: a new document of the kind.
OpenRequest openNewDocument(const QString &billType);

// ---- document -> picker

// What a picker handler of an editor does before it opens the picker.
enum class PickerStart {
    Open,   // open the picker with the editor's caller code
    Stop,   // nothing happens (read-only editor, or a line without key)
    Refuse, // the editor's own refusal for a missing or carry-over line, then stop
};
// An edit's picker: only while the editor is editable.
PickerStart fieldPickerStart(bool editable);
// The line grid's picker: besides, a current line that is not the carry-over line and has a key.
PickerStart linePickerStart(bool editable, bool hasLine, bool carryOverLine, const QString &lineKey);
// The refusals of linePickerStart's Refuse: goods editors and money editors.
inline const QString kNoLineGoods = QStringLiteral("明细表中的没有记录,请先按新增！");
inline const QString kNoLineMoney = QStringLiteral("明细表中的第一行为上期结转行,不能删除或修改");

// What a closing picker or master window does, by the caller code it was opened with.
enum class CloseStep {
    OpenerStays,      // opened by a document or summary: its opener stays as it is
    EnableMainWindow, // opened from the menu
};
CloseStep pickerClosing(int callerCode);
// The summary, statement, journal and stocktaking windows come from the menu whatever code they hold
// (the stocktaking modes 4-6): the main window is enabled again.
CloseStep menuWindowClosing(int callerCode);

// ---- editor closing

// The window a closing document editor re-enables: its list when that is open, else the customer
// window (the editor was opened from a history page), else none.
QObject *editorOpener(const QString &listClassName);

// Class names the registry is asked about.
inline const QString kCustomerWindowClass = QStringLiteral("TFrcustomer");

} // namespace mx
