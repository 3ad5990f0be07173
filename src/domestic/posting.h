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
    Failed,        // an error ended it early (see error); only where the kind has a catch-all
};

struct DocActionResult {
    DocOutcome outcome = DocOutcome::Done;
    QString message;
    // what the purchase-side posting shows after a failure (a conversion or database error),
    // leaving the editor open; a refusal says only why
    QString followUp;
    // Failed: the error's own text, for a log; the operator is shown only followUp
    QString error;
    // the recalculation run on the way; its outcome is Done only when one ran and was saved
    RecalcResult recalc;
    bool done() const { return outcome == DocOutcome::Done; }
};

// The notice the purchase and purchase-return postings give when a failure (not a refusal) ends
// them early, also after a database error the window catches.
inline const QString kPostingNotAvailable = QStringLiteral("该功能暂时不能执行，请退出系统后重新操作！");
bool postingHasCatchAll(DocKind kind);

// 过帐 of a goods document: the questions (prompts.confirm) and checks in the kind's order around
// a recalculation, then the party's balance and totals, the account, the header and lines marked
// posted by the session's operator, each sample's stock and counters and, for sales and domestic
// orders, the customer's samples. The party's balance moves by the document's own figures, so what
// other documents changed since the recalculation stays in it. The recalculation with the boxes
// the editor shows, the checks and the posting are one transaction with one commit; lines short of
// stock roll it back before the stock question, which is asked with no transaction open. A refusal,
// a No or a failure leaves an editable editor's boxes saved as its 刷新 saves them, and from a
// read-only editor nothing at all. For purchases and purchase returns (postingHasCatchAll) nothing
// is thrown: an error, a conversion error of the boxes included, comes back as Failed with
// followUp set.
DocActionResult postDocument(Connection &c, DocKind kind, const QString &docNo, const EditorState &editor,
                             const Session &s, const OperatorPrompts &prompts);

} // namespace mx
