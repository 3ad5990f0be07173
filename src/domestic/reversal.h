#pragma once
#include "billkinds.h"
#include "posting.h"

#include <QString>

namespace mx {

class Connection;
struct Session;
struct OperatorPrompts;

// What 作废 says of a document posted meanwhile, goods and money documents alike.
inline const QString kPostedNotVoided = QStringLiteral("该单据已过帐,不能作废！");

struct HeaderRow;
// What 冲数 says of a document that is not reversed and has nothing to take back: gone since the
// editor read it (period work on another PC), or never posted.
QString notReversibleWhy(const HeaderRow &h);

// The codes in the editor's boxes that reversal looks up.
struct ReversalCodes {
    QString partyCode; // 客户号 / 供应商号
    QString bankId;    // 收款银行 / 付款银行
};

// 冲数 of a posted goods document: refused at once when it is reversed already, then the session
// operator's password again (prompts.password), a confirmation, the checks, then in one transaction the exact inverse of the posting's effect on
// the party, the account and the samples, and the header and lines marked reversed. A document
// that was never posted, or is gone, has nothing to take back: Refused with notReversibleWhy.
DocActionResult reverseDocument(Connection &c, DocKind kind, const QString &docNo, const ReversalCodes &codes,
                                const Session &s, const OperatorPrompts &prompts);

// 作废 of an unposted goods document: after a confirmation deletes the header and its lines in
// one transaction; a document opened new in this editor (openedNew) gives its
// number back where the kind does that. A posted document (another PC may have posted it while
// the editor was open) is never deleted: Refused with kPostedNotVoided.
DocActionResult voidDocument(Connection &c, DocKind kind, const QString &docNo, bool openedNew,
                             const OperatorPrompts &prompts);

} // namespace mx
