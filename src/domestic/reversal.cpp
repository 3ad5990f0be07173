/*
 * Reverses (冲数) and voids (作废) goods documents. reverseDocument runs a cheap check, the operator's
 * password, a confirmation, a fresh read of the header and a stock question, then in one
 * transaction checks the codes, claims the header with a conditional update, marks the lines and
 * applies the posting's effects with factor -1. voidDocument asks once, then in one transaction
 * refuses a posted document or deletes the header and lines and may give the number back. Each
 * returns a DocActionResult whose outcome and message the caller shows.
 */
#include "reversal.h"
#include "admin/rightspolicy.h"
#include "data/writeguard.h"

#include "docrows.h"
#include "document.h"

#include "admin/period.h"
#include "data/connection.h"
#include "shell/session.h"

#include <QSqlQuery>

namespace mx {

namespace {

// With no confirm callback set, every question counts as answered yes, so callers without a
// prompter go straight on.
bool ask(const OperatorPrompts &p, const QString &question) {
    return !p.confirm || p.confirm(question);
}

DocActionResult outcome(DocOutcome o, const QString &message = {}) {
    DocActionResult r;
    r.outcome = o;
    r.message = message;
    return r;
}

} // namespace

QString notReversibleWhy(const HeaderRow &h) {
    return h.found ? QStringLiteral("该单据未过帐,不能冲数！") : QStringLiteral("该单据已被其他用户作废或删除");
}

DocActionResult reverseDocument(Connection &c, DocKind kind, const QString &docNo, const ReversalCodes &codes,
                                const Session &s, const OperatorPrompts &prompts) {
    // The scope is a local that lives to the end of the call, so it also spans the transaction
    // below.
    const RightScope scope(c, work::posting(QStringLiteral("billdetail")));
    const DocKindInfo &k = docKind(kind);
    // a document reversed already is refused before the password and the question are asked for
    // nothing; the claim below still refuses one reversed meanwhile
    const QString alreadyReversed = QStringLiteral("该单据已冲数,不能再冲数！");
    if (readHeaderForPosting(c, kind, docNo).cancel)
        return outcome(DocOutcome::Refused, alreadyReversed);
    // Without a password callback an empty string is checked, and verifyOperatorPassword decides.
    const QString typed =
        prompts.password ? prompts.password(QStringLiteral("请输入操作员密码:          ")) : QString();
    if (!verifyOperatorPassword(c, s.OperatorNo, typed))
        return outcome(DocOutcome::WrongPassword, QStringLiteral("输入操作员密码错误,请重新操作！"));
    if (!ask(prompts, QStringLiteral("确实要冲数该单据吗?")))
        return outcome(DocOutcome::Cancelled);
    // Read again after the dialogs, since another user may have posted, reversed or removed the
    // document while they were open.
    const HeaderRow before = readHeaderForPosting(c, kind, docNo);
    if (before.cancel)
        return outcome(DocOutcome::Refused, alreadyReversed);
    if (!before.pass)
        return outcome(DocOutcome::Refused, notReversibleWhy(before));

    // taking back a purchase or a sales return takes goods out of stock again
    if (kind == DocKind::SalesReturn || kind == DocKind::Purchase) {
        // Each line with a sample number that is missing from stock or short of it asks
        // separately. Declining any one of them cancels the whole reversal before anything is
        // written.
        for (const CheckedLine &l : linesWithStock(c, k, docNo)) {
            if (l.spintno.isEmpty())
                continue;
            const bool shortOfStock = !l.sampleFound || l.stock < l.sl;
            if (shortOfStock && !ask(prompts, QStringLiteral("库存不足,是否要冲数?")))
                return outcome(DocOutcome::Cancelled);
        }
    }

    DocActionResult result;
    c.runTransaction([&] {
        // Set at the start of each run of the lambda, so a run that gets past every check reports
        // Done.
        result = outcome(DocOutcome::Done);
        // The codes are checked before the first write, so a refusal here leaves the document
        // untouched.
        if (!codeExists(c, partyTable(k.party), codes.partyCode)) {
            result = outcome(DocOutcome::Refused, k.party == PartySide::Customer
                                                      ? QStringLiteral("查无此客户号,不能冲数！")
                                                      : QStringLiteral("查无此供应商号,不能冲数！"));
            return;
        }
        if (!codeExists(c, QStringLiteral("bank"), codes.bankId)) {
            result = outcome(DocOutcome::Refused, QStringLiteral("查无此银行编号,不能冲数！！"));
            return;
        }
        // marking the header first claims the reversal: a second one at the same time changes
        // nothing; only a posted document has effects to take back
        const int claimed =
            Prepared(
                c, QStringLiteral("update %1 set cancel = :p1, opno3 = :p2 where intno = :p3 and pass = :p1 "
                                  "and cancel = :p4")
                       .arg(k.headerTable))
                .run({{QStringLiteral("p1"), true},
                      {QStringLiteral("p2"), s.OperatorNo},
                      {QStringLiteral("p3"), docNo},
                      {QStringLiteral("p4"), false}});
        // Zero rows means the header is not posted, already reversed or gone. It is read again to
        // pick the message; for example, a reversal committed first by another PC shows cancel and
        // gets alreadyReversed.
        if (claimed != 1) {
            const HeaderRow now = readHeader(c, kind, docNo);
            result = outcome(DocOutcome::Refused, now.cancel ? alreadyReversed : notReversibleWhy(now));
            return;
        }
        // Read after the claim, so the effects taken back are those of the stored header and
        // lines, not the editor's copy.
        const HeaderRow h = readHeaderForPosting(c, kind, docNo);
        const QVector<LineRow> lines = readLinesForPosting(c, kind, docNo);
        Prepared(c, QStringLiteral("update %1 set cancel = :p1 where mainintno = :p2").arg(k.lineTable))
            .run({{QStringLiteral("p1"), true}, {QStringLiteral("p2"), docNo}});
        // the party and the account last, held only until the commit
        applyDocumentEffects(c, kind, h, codes.partyCode, codes.bankId, lines, -1);
    });
    return result;
}

DocActionResult voidDocument(Connection &c, DocKind kind, const QString &docNo, bool openedNew,
                             const OperatorPrompts &prompts) {
    const DocKindInfo &k = docKind(kind);
    if (!ask(prompts, QStringLiteral("单据确实要废弃吗?")))
        return outcome(DocOutcome::Cancelled);
    DocActionResult result;
    c.runTransaction([&] {
        result = outcome(DocOutcome::Done);
        // a posted document is never deleted, also when another PC posted it while this editor was open
        if (readHeader(c, kind, docNo).pass) {
            result = outcome(DocOutcome::Refused, kPostedNotVoided);
            return;
        }
        c.exec(QStringLiteral("delete from %1 where intno = :p1").arg(k.headerTable),
               {{QStringLiteral("p1"), docNo}});
        c.exec(QStringLiteral("delete from %1 where mainintno = :p1").arg(k.lineTable),
               {{QStringLiteral("p1"), docNo}});
        // The number is given back only for a document opened new in this editor and a kind whose
        // info has goods set.
        if (openedNew && k.goods)
            giveBackDocNumber(c, numberKind(kind), docNo, QDate::currentDate());
    });
    return result;
}

} // namespace mx
