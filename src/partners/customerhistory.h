#pragma once
// The customer window's history pages: the customer's quotations, export orders and export
// documents, their finds and the colour of a row.
#include "kit/masterrecord.h"

#include <QColor>
#include <QStringList>

namespace mx {

class Connection;

enum class HistoryKind { Quotations, Orders, Documents };

namespace HistoryMsg {
inline const QString BadDate = QStringLiteral("是无效日期!");
inline const QString SearchHint = QStringLiteral("当选项为日期时,双击选取日期");
inline const QString GridHint = QStringLiteral("双击某行进入相应单据明细表");
} // namespace HistoryMsg

// Table (bjlist, planlist, outwlist), the bill type of its editor ("53", "10", "51") and the
// command key of its editor.
QString historyTable(HistoryKind k);
QString historyBillType(HistoryKind k);
QString historyEditorCommand(HistoryKind k);
// The rights key of that editor (bjdetail, plandetail, outwdetail), whose `z` hides the page's
// amountsHiddenListFields.
QString historyEditorRights(HistoryKind k);
// The search items in the box's order, and the item preset.
QStringList historySearchItems(HistoryKind k);
QString historyDateItem(HistoryKind k);

// The customer's documents (customerid = the customer's code), in the database's order.
FindQuery historyList(HistoryKind k, const QString &customerId);
// 查找单据: the customer's documents narrowed by the item ("最近要交货": the orders due as the start-up
// reminder counts them, read through `c`). A date item with a text that is no date
// throws Refusal(text + "是无效日期!"). The date matches the day, whatever the time of day stored.
FindQuery historyFind(HistoryKind k, const QString &customerId, const QString &item, const QString &text,
                      const QDate &today = QDate::currentDate(), Connection *c = nullptr);

// Row colour: fuchsia for an order with its reminder on, else red when reversed, else blue when
// posted; invalid for the default.
QColor historyRowColour(bool pass, bool cancel, bool awake);

} // namespace mx
