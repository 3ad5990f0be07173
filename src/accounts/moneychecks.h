#pragma once
// Checks a money document's lines before its posting: money is never posted to the party and to
// no account.
#include "moneyposting.h"

#include "domestic/docrows.h"

#include <QString>

namespace mx {

class Connection;

inline const QString kLineWithoutAccount = QStringLiteral("明细表中有金额的行没有选取现金银行,不能过帐！");
// A transfer line that sends money and receives none (its rate left at 0).
inline const QString kTransferNothingIncoming =
    QStringLiteral("明细表中有转出金额的行转入金额为0,请输入汇率,不能过帐！");
// "查无现金银行号X,不能过帐！"
QString unknownLineAccountMessage(const QString &code);

// The first line of the document that would move money without an account: an amount or a
// deduction on a line without an account code, a code that names no account (exactly as typed),
// or a transfer line sending money that arrives as nothing. Empty when none. `recalculated`: the
// lines' incoming amounts are those of the last recalculation; otherwise each is taken as the
// recalculation will make it (outgoing amount × rate).
QString moneyLineFault(Connection &c, DocKind kind, const QString &docNo, bool recalculated);
// The same check on lines already read (the posting checks the very lines it posts).
QString moneyLineFault(Connection &c, DocKind kind, const QVector<LineRow> &lines, bool recalculated);

// 过帐 as postMoneyDocument, with the lines also checked once the operator has confirmed: a
// faulty line refuses the posting before anything is written, the recalculation included (the
// receipt adds its notice after it). The posting checks them again in its own transaction.
MoneyActionResult postCheckedMoneyDocument(Connection &c, DocKind kind, const QString &docNo,
                                           const MoneyBoxes &boxes, bool editable, const Session &s,
                                           const OperatorPrompts &prompts);

} // namespace mx
