#pragma once
#include "billkinds.h"

#include <QDate>
#include <QString>

namespace mx {

class Connection;

// The editor's header boxes as the recalculation reads them. The customer side alone has the
// currency, tax rate and freight station.
struct HeaderBoxes {
    QString partyCode;   // 客户号 / 供应商号
    QString partyName;   // 客户名 / 供货商名
    QString contact;     // 联系人
    QString currency;    // 币种
    double taxRate = 0;  // 税率(%)
    QDate billDate;      // 日期
    QString bankId;      // 收款银行 / 付款银行
    QString employee;    // 负责人
    QString ownNumber;   // 自定单号
    QString note;        // 附加说明
    QString freightName; // 货运站
    QString freightTel;  // 联系电话
};

// What the editor passes: whether it is editable (EditMode "T"), the key of its current line and
// its boxes.
struct EditorState {
    bool editable = true;
    QString currentLineKey;
    HeaderBoxes boxes;
};

enum class RecalcOutcome {
    Done,
    ReadOnly,      // the editor is read-only, or the document is posted: nothing done
    NoCurrentLine, // customer side with no current line: nothing done
};

struct RecalcResult {
    RecalcOutcome outcome = RecalcOutcome::Done;
    QString partyMessage; // the lookup's message when the party code was not found
    HeaderBoxes boxes;    // the boxes after the run (the lookup fills name, contact and currency)
    QString summary;      // 摘要
    QString discountText; // 折率(%): the discount of the last line not at 100, one decimal, else "100"
    // the header's totals as stored
    double amount = 0, balance = 0, rest = 0, pay = 0, deduck = 0, hjss = 0, hjsl = 0;
};

// 刷新: looks the party up again, works out every line's quantity, prices, amount and running
// balance from the carry-over line's balance, stamps the lines with the document's data and writes
// the totals and the boxes into the header, in one transaction.
RecalcResult recalculate(Connection &c, DocKind kind, const QString &docNo, const EditorState &editor);

// What 刷新 would give, worked out from the rows as stored and the party as it stands, writing
// nothing: what an editor shows as it opens, stored only by the operator's own 刷新 or 过帐.
RecalcResult previewRecalculation(Connection &c, DocKind kind, const QString &docNo, const EditorState &editor);

// The boxes as the header stores them (what a read-only editor shows).
HeaderBoxes storedBoxes(Connection &c, DocKind kind, const QString &docNo);

// The recalculation as part of posting, with the boxes the editor shows (a read-only editor's are
// those the header stores), whoever may edit: run inside the posting's transaction after it has
// claimed the document, posted or not.
RecalcResult recalculateForPosting(Connection &c, DocKind kind, const QString &docNo,
                                   const HeaderBoxes &boxes);

// The summary text: the kind's prefix and the names of the lines, blanks trimmed, joined by "、";
// lines without a name leave no trace.
QString summaryText(const QString &prefix, const QStringList &lineNames);

} // namespace mx
