#include "moneyposting.h"
#include "admin/rightspolicy.h"
#include "data/writeguard.h"
#include "moneychecks.h"

#include "domestic/docnumber.h"
#include "domestic/docrows.h"
#include "domestic/document.h"
#include "domestic/reversal.h"

#include "admin/period.h"
#include "data/connection.h"
#include "data/errors.h"
#include "data/format.h"
#include "shell/session.h"

#include <QMap>

#include <functional>

namespace mx {

namespace {

bool ask(const OperatorPrompts &p, const QString &question) {
    return !p.confirm || p.confirm(question);
}

DocActionResult outcome(DocKind kind, DocOutcome o, const QString &message = {}) {
    DocActionResult r;
    r.outcome = o;
    r.message = message;
    // the receipt editor's guard adds its notice after every early end it catches
    if (kind == DocKind::Receipt && o != DocOutcome::Done)
        r.followUp = kReceiptNotAvailable;
    return r;
}

// What a posting or reversal says when one of its balance updates reaches no row (another PC
// deleted or re-keyed the party or the account since the checks).
struct MissingRowMessages {
    QString party;
    std::function<QString(const QString &code)> account;
};

// The posting's writes on the party and the lines' accounts: sign +1 posts, -1 reverses. Each row
// changes with one UPDATE of all its columns: the party first, then the accounts in key order (an
// account on several lines once, a transfer's receiving account among them), so that two postings
// sharing rows take them in the same order and cannot deadlock each other. An update that reaches
// no row throws a Refusal, so that the caller's transaction keeps none of the others.
void applyMoneyEffects(Connection &c, DocKind kind, const HeaderRow &h, const QString &partyCode,
                       const QVector<LineRow> &lines, int sign, const MissingRowMessages &missing) {
    struct Figures {
        double balance = 0, amount = 0, pay = 0, deduck = 0;
    };
    QMap<QString, Figures> accounts;
    // every figure moved kept by the rule of stored amounts, as the document stores them
    if (kind == DocKind::Transfer) {
        Figures &f = accounts[partyCode];
        f.balance = roundAmount(h.pay - h.deduck);
        f.amount = roundAmount(h.pay);
        f.deduck = roundAmount(h.deduck);
    } else {
        const int changed =
            Prepared(c, QStringLiteral("update %1 set %2 where id = :id")
                            .arg(partyTable(docKind(kind).party),
                                 c.addedSums({{"balance", ":b"},
                                              {"pay", ":p"},
                                              {"pay_y", ":p"},
                                              {"deduck", ":d"},
                                              {"deduck_y", ":d"}})))
                .run({{QStringLiteral("b"), -sign * roundAmount(h.amount + h.deduck)},
                      {QStringLiteral("p"), sign * roundAmount(h.amount)},
                      {QStringLiteral("d"), sign * roundAmount(h.deduck)},
                      {QStringLiteral("id"), partyCode}});
        if (changed == 0)
            throw Refusal(missing.party);
    }
    for (const LineRow &l : lines) {
        if (l.sphh.isEmpty())
            continue;
        Figures &f = accounts[l.sphh];
        const double amount = roundAmount(l.amount);
        if (kind == DocKind::Receipt) {
            f.balance = roundAmount(f.balance + amount);
            f.amount = roundAmount(f.amount + amount);
        } else {
            f.balance = roundAmount(f.balance - amount);
            f.pay = roundAmount(f.pay + amount);
        }
    }
    if (accounts.isEmpty())
        return;
    Prepared update(c, QStringLiteral("update bank set %1 where id = :id")
                           .arg(c.addedSums({{"balance", ":b"},
                                             {"amount", ":a"},
                                             {"amount_y", ":a"},
                                             {"pay", ":p"},
                                             {"pay_y", ":p"},
                                             {"deduck", ":d"},
                                             {"deduck_y", ":d"}})));
    for (auto it = accounts.cbegin(); it != accounts.cend(); ++it) {
        const int changed = update.run({{QStringLiteral("b"), sign * it->balance},
                                        {QStringLiteral("a"), sign * it->amount},
                                        {QStringLiteral("p"), sign * it->pay},
                                        {QStringLiteral("d"), sign * it->deduck},
                                        {QStringLiteral("id"), it.key()}});
        if (changed == 0)
            throw Refusal(kind == DocKind::Transfer && it.key() == partyCode ? missing.party
                                                                           : missing.account(it.key()));
    }
}

// The party's code as the document stores it (a transfer's receiving account).
QString storedParty(Connection &c, const DocKindInfo &k, const QString &docNo) {
    return c
        .scalar(QStringLiteral("select customerid from %1 where intno = :p1").arg(k.headerTable),
                {{QStringLiteral("p1"), docNo}})
        .toString();
}

} // namespace

MoneyActionResult postMoneyDocument(Connection &c, DocKind kind, const QString &docNo,
                                    const MoneyBoxes &shown, bool editable, const Session &s,
                                    const OperatorPrompts &prompts) {
    // balances move under the post right, not the accounts' or the parties' rights
    const RightScope scope(c, work::posting(QStringLiteral("billdetail")));
    const DocKindInfo &k = docKind(kind);
    // an operator who may post but not edit posts what the header stores; the figures are worked
    // out in either case, since working them out is part of posting
    const MoneyBoxes boxes = editable ? shown : storedMoneyBoxes(c, kind, docNo);
    MoneyActionResult r;
    const QString alreadyPosted = QStringLiteral("该单据已过帐,不能再过帐！");
    if (!ask(prompts, QStringLiteral("确实要过帐吗?"))) {
        r.action.outcome = DocOutcome::Cancelled;
        return r;
    }
    if (readHeader(c, kind, docNo).pass) {
        r.action = outcome(kind, DocOutcome::Refused, alreadyPosted);
        return r;
    }
    const QString code = boxes.partyCode.trimmed();
    const QString noParty = kind == DocKind::Receipt ? QStringLiteral("0000000000") : QStringLiteral("0");
    if (code.isEmpty() || code == noParty) {
        r.action = outcome(kind, DocOutcome::Refused,
                           kind == DocKind::Receipt   ? QStringLiteral("没有选取客户,不能过帐！")
                           : kind == DocKind::Payment ? QStringLiteral("没有选取供应商,不能过帐！")
                                                      : QStringLiteral("没有选取现金银行,不能过帐！"));
        return r;
    }
    const QString unknown = kind == DocKind::Receipt   ? QStringLiteral("查无此客户号！")
                            : kind == DocKind::Payment ? QStringLiteral("查无此供应商号,不能过帐！")
                                                       : QStringLiteral("查无此银行号,不能过帐！");
    // the posting's own recalculation with the boxes shown, the checks and the posting are one
    // transaction with one commit: a refusal unwinds it
    try {
        c.runTransaction([&] {
            r.action = outcome(kind, DocOutcome::Done);
            r.recalc = recalculateMoneyForPosting(c, kind, docNo, boxes);
            // the code as the lookup takes it (a customer the operator may not see is not found), and
            // the party the document then names, whatever is left in the box
            if (!r.recalc.partyMessage.isEmpty() || !codeExists(c, partyTable(k.party), boxes.partyCode))
                throw Refusal(unknown);
            const QString partyCode = storedParty(c, k, docNo);
            if (!codeExists(c, partyTable(k.party), partyCode))
                throw Refusal(unknown);
            if (!claimForPosting(c, k, docNo, s.OperatorNo))
                throw Refusal(alreadyPosted);
            // the lines are checked here, in the posting's own transaction, and exactly these lines
            // are posted: money never reaches the party without reaching an account, whoever
            // calls the posting and whatever another PC did
            const QVector<LineRow> lines = readLinesForPosting(c, kind, docNo);
            const QString fault = moneyLineFault(c, kind, lines, true);
            if (!fault.isEmpty())
                throw Refusal(fault);
            const HeaderRow h = readHeaderForPosting(c, kind, docNo);
            c.exec(QStringLiteral("update %1 set pass = :p1 where mainintno = :p2").arg(k.lineTable),
                   {{QStringLiteral("p1"), true}, {QStringLiteral("p2"), docNo}});
            // the party and the accounts last, which other PCs' postings wait for until the commit
            applyMoneyEffects(c, kind, h, partyCode, lines, 1, {unknown, unknownLineAccountMessage});
        });
    } catch (const Refusal &e) {
        r.action = outcome(kind, DocOutcome::Refused, e.message());
        // nothing of the posting was kept, its recalculation neither: an editable editor's boxes
        // are saved as its 刷新 saves them, a read-only one's not at all; the lookup's word stands
        const QString partyMessage = r.recalc.partyMessage;
        r.recalc = recalculateMoney(c, kind, docNo, boxes, editable);
        r.recalc.partyMessage = partyMessage;
    } catch (const Abort &) {
        throw;
    } catch (...) {
        // what failed is not saved either: the editor's boxes are, as before the posting began
        try {
            recalculateMoney(c, kind, docNo, boxes, editable);
        } catch (...) {
        }
        throw;
    }
    return r;
}

DocActionResult reverseMoneyDocument(Connection &c, DocKind kind, const QString &docNo,
                                     const QString &partyCode, const Session &s,
                                     const OperatorPrompts &prompts) {
    const RightScope scope(c, work::posting(QStringLiteral("billdetail")));
    const DocKindInfo &k = docKind(kind);
    DocActionResult r;
    // a document reversed already is refused before the password and the question are asked for
    // nothing; the claim below still refuses one reversed meanwhile
    const QString alreadyReversed = QStringLiteral("该单据已冲数,不能再冲数！");
    if (readHeaderForPosting(c, kind, docNo).cancel) {
        r.outcome = DocOutcome::Refused;
        r.message = alreadyReversed;
        return r;
    }
    const QString typed =
        prompts.password ? prompts.password(QStringLiteral("请输入操作员密码:          ")) : QString();
    if (!verifyOperatorPassword(c, s.OperatorNo, typed)) {
        r.outcome = DocOutcome::WrongPassword;
        r.message = QStringLiteral("输入操作员密码错误,请重新操作！");
        return r;
    }
    if (!ask(prompts, QStringLiteral("确实要冲数该单据吗?"))) {
        r.outcome = DocOutcome::Cancelled;
        return r;
    }
    const HeaderRow before = readHeaderForPosting(c, kind, docNo);
    if (before.cancel || !before.pass) {
        r.outcome = DocOutcome::Refused;
        r.message = before.cancel ? alreadyReversed : notReversibleWhy(before);
        return r;
    }
    const QString unknownParty = kind == DocKind::Receipt   ? QStringLiteral("查无此客户号,不能冲数！")
                                 : kind == DocKind::Payment ? QStringLiteral("查无此供应商号,不能冲数！")
                                                            : QStringLiteral("查无此现金银行号,不能冲数！");
    const QString unknownAccount = QStringLiteral("查无此现金银行号,不能冲数！");
    try {
    c.runTransaction([&] {
        r = {};
        if (!codeExists(c, partyTable(k.party), partyCode)) {
            r.outcome = DocOutcome::Refused;
            r.message = unknownParty;
            return;
        }
        // only a posted document that is not yet reversed; claiming it first keeps a second
        // reversal at the same time from undoing it twice
        const int claimed =
            c.exec(QStringLiteral("update %1 set cancel = :p1, opno3 = :p2 where intno = :p3 and pass = :p1 "
                                  "and cancel = :p4")
                       .arg(k.headerTable),
                   {{QStringLiteral("p1"), true},
                    {QStringLiteral("p2"), s.OperatorNo},
                    {QStringLiteral("p3"), docNo},
                    {QStringLiteral("p4"), false}})
                .numRowsAffected();
        if (claimed != 1) {
            r.outcome = DocOutcome::Refused;
            const HeaderRow now = readHeader(c, kind, docNo);
            r.message = now.cancel ? alreadyReversed : notReversibleWhy(now);
            return;
        }
        const HeaderRow h = readHeaderForPosting(c, kind, docNo);
        const QVector<LineRow> lines = readLinesForPosting(c, kind, docNo);
        c.exec(QStringLiteral("update %1 set cancel = :p1 where mainintno = :p2").arg(k.lineTable),
               {{QStringLiteral("p1"), true}, {QStringLiteral("p2"), docNo}});
        // the party and the accounts last, held only until the commit; the party the document names,
        // which its posting moved
        applyMoneyEffects(c, kind, h, storedParty(c, k, docNo), lines, -1,
                          {unknownParty, [&](const QString &) { return unknownAccount; }});
    });
    } catch (const Refusal &e) {
        r = {};
        r.outcome = DocOutcome::Refused;
        r.message = e.message();
    }
    return r;
}

DocActionResult voidMoneyDocument(Connection &c, DocKind kind, const QString &docNo, bool openedNew,
                                  const OperatorPrompts &prompts) {
    const DocKindInfo &k = docKind(kind);
    if (!ask(prompts, QStringLiteral("单据确实要废弃吗?")))
        return outcome(kind, DocOutcome::Cancelled);
    DocActionResult r;
    c.runTransaction([&] {
        r = outcome(kind, DocOutcome::Done);
        // a posted document is never deleted, also when another PC posted it while this editor was open
        if (readHeader(c, kind, docNo).pass) {
            r = outcome(kind, DocOutcome::Refused, kPostedNotVoided);
            return;
        }
        c.exec(QStringLiteral("delete from %1 where intno = :p1").arg(k.headerTable),
               {{QStringLiteral("p1"), docNo}});
        c.exec(QStringLiteral("delete from %1 where mainintno = :p1").arg(k.lineTable),
               {{QStringLiteral("p1"), docNo}});
        // receipts have no counter; payments and transfers give a new document's number back
        if (openedNew)
            giveBackDocNumber(c, numberKind(kind), docNo, QDate::currentDate());
    });
    return r;
}

} // namespace mx
