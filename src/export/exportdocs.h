#pragma once
#include "domestic/docnumber.h"

#include <QDate>
#include <QString>
#include <QVector>

class QSqlQuery;

namespace mx {

class Connection;
struct Session;
struct OperatorPrompts;

// The three export document kinds, each a header and a line table.
enum class ExportKind { Quotation, Order, Shipping };

struct ExportKindInfo {
    QString headerTable;   // bjlist, planlist, outwlist
    QString lineTable;     // bjdetail, plandetail, outwdetail
    QString billType;      // "53", "10", "51"
    QString billName;      // written into the lines
    QString summaryPrefix; // "报价货号:" ...
    NumberKind numberKind;
};
const ExportKindInfo &exportKind(ExportKind kind);

// The editor's header boxes as the commands read them; the window converts the texts, so a box
// that is no date arrives as an invalid QDate.
struct ExportBoxes {
    QString customerId;   // 客户号
    QString customerName; // 客户名
    QString personDeal;   // 联系人
    QDate billDate;       // 报价日期 / 订货日期 / 货票日期
    QDate outDate;        // 交货日期 (order)
    QString remark;       // 备注 (quotation, shipping document)
    QString employee;     // 负责人
    QString hbzl;         // 币种
    double hbhl = 0;      // 汇率
    QString djh;          // 合约编号 (order)
    QString trademeans;   // 报价方式 (quotation)
    QString bgport;       // 发运港 (quotation)
};

// One line's figures as the recalculation computes them.
struct ExportLineFigures {
    QString key;
    double sl = 0, amount = 0, sptj = 0;
    double css = 0, csl = 0; // orders: the stock cartons and quantity
};

struct ExportRecalcResult {
    bool ran = false;        // false: a read-only quotation, nothing done
    bool written = false;    // false: computed for display only (a read-only order), or refused
    bool refused = false;    // the order's customer code names no customer: nothing written
    QString customerMessage; // "查无此客户号！" when the code names no customer
    QString customerKey;     // the key of the customer the lookup found (none when it found none)
    ExportBoxes boxes;       // the boxes after the lookup
    double amount = 0, hjss = 0, hjsl = 0, hjtj = 0, hjmz = 0, hjzz = 0;
    QString summary;
    QVector<ExportLineFigures> lines; // in the order the editor shows them
    double netAmount = 0; // shipping document: amount less commission and deposit
    bool wordsWritten = false; // the shipping document's words went into the options row
};

// 刷新: customer lookup, every line's quantity, amount (and for orders and shipping documents the
// carton volume), the totals and summary into the header, in one transaction. editable is the
// editor's EditMode: a read-only quotation is left alone, a read-only order is computed for
// display only (nothing written, no lookup, no date converted).
ExportRecalcResult recalcExportDoc(Connection &c, ExportKind kind, const QString &docNo, const ExportBoxes &boxes,
                                   bool editable);

// What 刷新 would give (the lines' figures and the totals), worked out from the lines as stored,
// writing nothing: what an editor shows as it opens, stored only by the operator's own 刷新 or 过帐.
ExportRecalcResult previewExportRecalc(Connection &c, ExportKind kind, const QString &docNo);

// The order the editor shows a document's lines in ("order by ..."); the same on both engines.
QString exportLineOrder(ExportKind kind);
// Writes the customer of a `customer` row read as (intno, id, name, persondeal, tel, fax, addr)
// into the document's header.
void writeHeaderCustomer(Connection &c, const QString &headerTable, const QString &docNo, const QSqlQuery &row);

// A number in English words, single-spaced; empty outside what the words can say (below 0.01,
// from 100 million). withOnly: with cents and "ONLY", else the whole number.
QString wordsOf(double number, bool withOnly);

// The words a shipping document prints, from its stored header: the net amount (amount less
// commission and deposit) with cents and the total quantity; each empty when out of range.
struct ShippingWords {
    double netAmount = 0;
    QString amount, quantity;
};
ShippingWords shippingWords(Connection &c, const QString &docNo);

// The summary: prefix, then the lines' article numbers joined by "、" as the editors always built it.
QString exportSummary(const QString &prefix, const QStringList &articleNumbers);

// Carton volume in cubic feet from centimetres.
double cartonVolume(double l, double w, double h);

enum class ExportOutcome { Done, Cancelled, Refused, WrongPassword };

struct ExportActionResult {
    ExportOutcome outcome = ExportOutcome::Done;
    QString lookupMessage; // the customer lookup's "查无此客户号！", said before message
    QString message;
    bool customerRefused = false; // refused for the customer code: the editor selects it
    bool done() const { return outcome == ExportOutcome::Done; }
};

// 过帐: questions and refusals, a recalculation (kept even when the customer check refuses), then
// in one transaction the header and lines marked posted under the customer the check found, for
// shipping documents the order lines and the samples' stock, and the customer's samples the
// customer has none of. Lines without a name are removed by the posting and count for nothing.
ExportActionResult postExportDoc(Connection &c, ExportKind kind, const QString &docNo, const ExportBoxes &boxes,
                                 bool editable, const Session &s, const OperatorPrompts &prompts);

// 冲数 of a posted shipping document; the customer is the one the document was posted for, whose
// code the code box must still hold.
ExportActionResult reverseShippingDoc(Connection &c, const QString &docNo, const QString &customerCode,
                                      const OperatorPrompts &prompts);

// 作废: deletes the document and its lines; an order opened new in this editor (openedNew) gives
// its number back.
ExportActionResult voidExportDoc(Connection &c, ExportKind kind, const QString &docNo, const Session &s,
                                 bool openedNew, const OperatorPrompts &prompts);

// The rights key of the kind's editor, whose amounts right hides amountsHiddenFields of it.
QString exportEditorRights(ExportKind kind);

// 转抄 within a kind: a new unposted document of the source's lines at one carton each; returns
// its number. The editor then recalculates it and shows it. The copies below are refused without
// the target list's add and view rights and its menu item
// (mayMakeDocumentIn).
QString copyExportDoc(Connection &c, ExportKind kind, const QString &sourceNo, const ExportBoxes &boxes,
                      const QDate &today, const QString &operatorNo);

// 转抄订单: a new export order from a quotation; returns the order's number.
QString copyQuotationToOrder(Connection &c, const QString &quotationNo, const ExportBoxes &boxes,
                             const QDate &today, const QString &operatorNo);

// 转抄出货: a new shipping document from an order, each line linked to its order line.
QString copyOrderToShipping(Connection &c, const QString &orderNo, const ExportBoxes &boxes, const QDate &today,
                            const QString &operatorNo);

} // namespace mx
