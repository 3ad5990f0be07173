#pragma once
#include "billkinds.h"
#include "recalc.h"

#include <QString>

namespace mx {

class Connection;
struct Session;
struct OperatorPrompts;

enum class DocOutcome {
    Done,          // the editor closes
    Cancelled,     // the operator said Cancel to a question
    Refused,       // message says why
    WrongPassword, // message is the warning
};

struct DocActionResult {
    DocOutcome outcome = DocOutcome::Done;
    QString message;
    // what the purchase-side posting shows after every early end (a refusal after its own
    // message, a Cancel), leaving the editor open
    QString followUp;
    RecalcResult recalc; // the recalculation run on the way, when it ran
    bool done() const { return outcome == DocOutcome::Done; }
};

// The notice the purchase and purchase-return postings give whenever they end early, also after a
// database error the window catches.
inline const QString kPostingNotAvailable = QStringLiteral("该功能暂时不能执行，请退出系统后重新操作！");
bool postingHasCatchAll(DocKind kind);

// 过帐 of a goods document: the questions (prompts.confirm) and checks in the kind's order, a
// recalculation (saved even when a later check refuses), then in one transaction the party's
// balance and totals, the account, the header and lines marked posted by the session's operator,
// each sample's stock and counters and, for sales and domestic orders, the customer's samples.
// The party's balance moves by the document's own figures, so what other documents changed since
// the recalculation stays in it.
DocActionResult postDocument(Connection &c, DocKind kind, const QString &docNo, const EditorState &editor,
                             const Session &s, const OperatorPrompts &prompts);

} // namespace mx
