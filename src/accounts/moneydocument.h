#pragma once
#include "domestic/billkinds.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace mx {

class Connection;
struct Session;

// Receipts, payments and transfers.
bool isMoneyKind(DocKind kind);

// Stores a new money document as its editor opens it, in one transaction: the header (new number,
// dated today, not posted, created by the session's operator), the carry-over line and one empty
// line. Returns the number.
QString createMoneyDocument(Connection &c, DocKind kind, Session &s, const QDate &today);

// 新增: an empty line at the end of the document; returns its key.
QString addMoneyLine(Connection &c, DocKind kind, const QString &docNo);

// 删除 and picking an account refuse the carry-over line (and a document without lines) with this
// message; empty when done.
QString deleteMoneyLine(Connection &c, DocKind kind, const QString &docNo, const QString &lineKey);
// A line's account by its code (the picker's 选中, or a code typed into the cell): refused on the
// carry-over line, and "查无此银行编号！" when no account has the code; nothing is written then, nor
// for an empty code.
QString setLineAccount(Connection &c, DocKind kind, const QString &docNo, const QString &lineKey,
                       const QString &accountCode);

// A transfer line just given its sending account: between two accounts of one currency the rate
// starts at 1, so that the money sent arrives; a rate already typed stays. `receivingCurrency` is
// the currency box's text.
void defaultTransferRate(Connection &c, const QString &lineKey, const QString &receivingCurrency);

// The party as found by the code typed into the editor (a customer, a supplier, or the receiving
// account of a transfer).
struct MoneyParty {
    bool found = false;
    QString message; // "查无此客户号！" / "查无此供应商号！" / "查无此银行号！"
    QString intno, id, name, persondeal, hbzl;
    double balance = 0;
};

// Leaving the party code: when found, copies the party into the header and puts its balance into
// the header and the carry-over line; otherwise changes nothing.
MoneyParty lookupMoneyParty(Connection &c, DocKind kind, const QString &docNo, const QString &typedCode);

// The editor's header boxes as the recalculation and the closing read them.
struct MoneyBoxes {
    QString partyCode; // 客户号 / 供应商号 / 转入银行号
    QString partyName; // 客户名 / 供应商名 / 转入银行名称
    QString currency;  // 币种 (receipt, transfer)
    QDate billDate;    // 日期
    QString employee;  // 负责人
    QString remark;    // 备注
    QString djh;       // 单据号 (hidden)
};

struct MoneyRecalcResult {
    bool done = false;    // false: read-only editor or posted document, nothing changed
    QString partyMessage; // the lookup's message when the code was not found
    QString partyName;    // 客户名 after the lookup
    QString currency;     // 币种 after the lookup
    QString summary;      // 附加说明
    double balance = 0, amount = 0, pay = 0, deduck = 0, rest = 0;
};

// 刷新: looks the party up again, runs its balance down the lines from the carry-over line (the
// transfer converts each line at its rate first), stamps the lines with the document's data and
// writes the totals and boxes into the header, in one transaction.
MoneyRecalcResult recalculateMoney(Connection &c, DocKind kind, const QString &docNo, const MoneyBoxes &boxes,
                                   bool editable);

// What 刷新 would give, worked out from the rows as stored and the party as it stands, writing
// nothing: what the editor shows as it opens, stored only by the operator's own 刷新 or 过帐.
MoneyRecalcResult previewMoneyRecalc(Connection &c, DocKind kind, const QString &docNo, const MoneyBoxes &boxes);

// The boxes as the header stores them (what a read-only editor shows).
MoneyBoxes storedMoneyBoxes(Connection &c, DocKind kind, const QString &docNo);

// The recalculation as part of posting, with the boxes the editor shows (a read-only editor's are
// those the header stores): run inside the posting's transaction after it has claimed the
// document, posted or not.
MoneyRecalcResult recalculateMoneyForPosting(Connection &c, DocKind kind, const QString &docNo,
                                             const MoneyBoxes &boxes);

// 附加说明: the kind's words around the party's name, then the account names, each but the first
// line's after a "、".
QString moneySummary(DocKind kind, const QString &partyName, const QStringList &lineNames);

// 退回 while editable: a document the editor opened new (`openedNew`) left without any line loses
// its header; otherwise of the date, the reference number, the person in charge, the note (备注)
// and (receipt, transfer) the currency, the header columns the operator changed (`changed`:
// billdate, djh, employeename, remark, hbzl) are saved, and nothing else.
void leaveMoneyEditor(Connection &c, DocKind kind, const QString &docNo, const MoneyBoxes &boxes, bool editable,
                      const QStringList &changed, bool openedNew);

} // namespace mx
