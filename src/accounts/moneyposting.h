#pragma once
#include "moneydocument.h"

#include "domestic/posting.h"

#include <QString>

namespace mx {

class Connection;
struct Session;
struct OperatorPrompts;

// What the receipt editor adds after every refusal or failure of its posting and voiding.
inline const QString kReceiptNotAvailable = QStringLiteral("该功能暂时不能执行，请重新操作！");

// 过帐 of a money document: the question, an editable editor's boxes saved by a recalculation as
// 刷新 saves them, then in one transaction the posting's own recalculation, the checks (the code
// in the box as its lookup takes it), the balance and totals of the party the document names,
// every line's account, and the header and lines marked posted by the session's operator; a
// refusal writes nothing more, and from a read-only editor nothing at all. The balances move by
// the document's own figures, so what other documents changed since the recalculation stays.
// The recalculation run on the way is in recalc (action.recalc stays empty).
struct MoneyActionResult {
    DocActionResult action;
    MoneyRecalcResult recalc;
    bool done() const { return action.done(); }
};

MoneyActionResult postMoneyDocument(Connection &c, DocKind kind, const QString &docNo,
                                    const MoneyBoxes &boxes, bool editable, const Session &s,
                                    const OperatorPrompts &prompts);

// 冲数 of a posted money document: the operator's password, a confirmation, then in one
// transaction the exact inverse of the posting's effect and the header and lines marked reversed.
// partyCode is the code in the editor's party box, which must name a party; the party taken back is
// the one the document names, as its posting moved it.
DocActionResult reverseMoneyDocument(Connection &c, DocKind kind, const QString &docNo,
                                     const QString &partyCode, const Session &s,
                                     const OperatorPrompts &prompts);

// 作废 of an unposted money document: after a confirmation, the header and its lines go in one
// transaction; a payment or transfer opened new in this editor (openedNew) gives its number
// back. A posted document is never deleted.
DocActionResult voidMoneyDocument(Connection &c, DocKind kind, const QString &docNo, bool openedNew,
                                  const OperatorPrompts &prompts);

} // namespace mx
