#pragma once
// The catalogue's work on the marked samples: imports into an open quotation, export order,
// export document or customer's sample list, marking, deleting and the stock cartons.
#include "catalogue/catalogueactions.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QVector>
#include <functional>

namespace mx {

class Connection;
class Dataset;

// An import takes at most this many marked samples.
inline constexpr int kImportLimit = 200;

namespace BatchMsg {
inline const QString TooMany = QStringLiteral("选择导出记录太多,不能导出!");
inline const QString NoQuotation = QStringLiteral("报价单没有打开,不能导入报价单!");
inline const QString NoOrder = QStringLiteral("订货单没有打开,不能导入订货单!");
inline const QString NoDocument = QStringLiteral("出口单证没有打开,不能导入出口单证!");
inline const QString NoCustomerSamples = QStringLiteral("客户样品无打开,不能导入!");
inline const QString DeletePrompt = QStringLiteral("请输入您的操作号,以防误删除...........");
inline const QString DeletePromptCaption = QStringLiteral("提示信息");
inline const QString WrongOperator = QStringLiteral("输入操作号错误,不能删除记录！");
inline const QString NothingToDelete = QStringLiteral("没有选定要删除记录!");
inline const QString DeleteMarkedConfirm = QStringLiteral("确实要删除所选如下记录?");
} // namespace BatchMsg

// The condition line that turns a catalogue list into the marked list.
QStringList markedCondition();
// Re-points the list to the marked samples (ordered by company code, so the grid, the imports
// and the picture pairing all follow one order).
void openMarkedList(Dataset &list);

// The rows of a list, each as column name -> value.
QVector<QVariantMap> listRows(Dataset &list);

enum class ImportKind { Quotation, Order, Document };
struct ImportKindInfo {
    int callerCode;  // the code the document's editor opens the catalogue with
    QString table;   // its line table
    QString notOpen; // the refusal when no such document is open
    QString editorClass; // the kind's editor, as the window registry knows it
};
const ImportKindInfo &importKindInfo(ImportKind kind);

// The columns a marked sample writes into a document line, in order; ss is 1. Unlike the picker's
// double click the imports leave spds alone.
LineFields importLineFields(ImportKind kind, const QVariantMap &sample);

// The next line key of a line table, drawn from its key counter: call it inside the transaction
// that inserts the line.
QString nextImportLineKey(Connection &c, const QString &table);

// The open document's lines as the import reaches them: through the editor's line interface.
struct DocumentLines {
    QString docNo;
    bool hasCurrentLine = false;
    // Writes the fields into the current line and posts it; false when the line may not be written.
    std::function<bool(const LineFields &fields)> writeCurrent;
    // Makes the (new) line with this key the current one.
    std::function<void(const QString &key)> moveTo;
};

// Writes the samples into a document, in one transaction: the first into the current line (a
// new line when there is none), each further one into a new line of the document, and one new
// line with only its key and document number at the end, which is returned. Refused with
// BatchMsg::TooMany beyond kImportLimit, before anything is written; a line that may not be
// written rolls the whole import back.
QString importIntoDocument(Connection &c, ImportKind kind, const QVector<QVariantMap> &samples,
                           const DocumentLines &lines);

// Adds the samples the customer has not got yet to his sample list, in one transaction; returns
// how many were added. Refused with BatchMsg::TooMany beyond kImportLimit, and (NoRightToUse)
// when the logged-in operator may not add the customer's rows (customer a).
int importIntoCustomerSamples(Connection &c, const QString &customerKey, const QVector<QVariantMap> &samples);

// 选择全部样品: marks the samples with these keys (sptime is left alone).
void markSamples(Connection &c, const QStringList &keys);
// 清除选择标记: clears the mark of every sample, listed or not.
void clearAllMarks(Connection &c);
// 删除所选样品: deletes exactly these samples (the ones listed and confirmed) and the customer
// samples made from them, in one transaction. A sample unmarked meanwhile stays.
void deleteMarkedSamples(Connection &c, const QStringList &keys);
// 计算库存箱数: cartons in stock = quantity / quantity per carton, where that is not 0.
void computeStockCartons(Connection &c);

} // namespace mx
