#pragma once
#include "billkinds.h"
#include "recalc.h"

#include <QDate>
#include <QString>

namespace mx {

class Connection;
struct Session;

// What a copy or an order-to-sales conversion reads from the editor of the source document.
struct CopySource {
    QString docNo;       // the document shown
    EditorState editor;  // editable (EditMode "T") and the header boxes; the line key is not used
    double rebate = 100; // 折率(%), already read as a number
    QString summary;     // 摘要 (the conversion's summary)
};

struct CopyResult {
    QString number; // the new document
    bool recalculated = false;
    RecalcResult recalc; // the recalculation of a copy made from an editable source
};

// Whether the kind's editor has 转抄: sales, domestic order and purchase.
bool canCopy(DocKind kind);

// 转抄: a new unposted document of the same kind dated today, with the party, account, person in
// charge, rates and note of the boxes and a copy of every source line (the carry-over line without
// its balance), under the kind's next number. From an editable source the new document is then
// recalculated with the source's boxes; a posted source leaves that to the editor's reopening.
// All in one transaction; the editor goes on with the copy's number. Refused without the
// lists' add and view rights (mayMakeInList).
CopyResult copyDocument(Connection &c, DocKind kind, const CopySource &src, Session &s, const QDate &today);

// 转抄到销售: a new sales document from a domestic order, numbered as sales made from an order, with
// the order's header boxes and lines, not recalculated. One transaction; the order is unchanged.
// Returns the sale's number. Refused as a copy is.
QString convertOrderToSales(Connection &c, const CopySource &order, Session &s, const QDate &today);

// The notice after a conversion.
inline const QString kConvertedToSales = QStringLiteral("该订货单已转抄到销售单,请到销售单查询打开新单.");

} // namespace mx
