#include "moneychecks.h"

#include "domestic/docrows.h"

#include "admin/period.h"
#include "data/connection.h"

namespace mx {

QString unknownLineAccountMessage(const QString &code) {
    return QStringLiteral("查无现金银行号%1,不能过帐！").arg(code);
}

QString moneyLineFault(Connection &c, DocKind kind, const QString &docNo, bool recalculated) {
    return moneyLineFault(c, kind, readLines(c, kind, docNo), recalculated);
}

QString moneyLineFault(Connection &c, DocKind kind, const QVector<LineRow> &lines, bool recalculated) {
    for (const LineRow &l : lines) {
        if (l.sphh.isEmpty()) {
            // a transfer's incoming amount follows its outgoing one; a deduction moves the party's
            // balance like an amount, and a line without an account shows in no ledger
            if (l.amount != 0 || (l.deduck != 0 && l.spmc.trimmed() != kCarryOverName))
                return kLineWithoutAccount;
            continue;
        }
        if (!codeExists(c, QStringLiteral("bank"), l.sphh))
            return unknownLineAccountMessage(l.sphh);
        const double incoming = recalculated ? l.pay : l.amount * l.rebate;
        if (kind == DocKind::Transfer && l.amount != 0 && incoming == 0)
            return kTransferNothingIncoming;
    }
    return {};
}

MoneyActionResult postCheckedMoneyDocument(Connection &c, DocKind kind, const QString &docNo,
                                           const MoneyBoxes &boxes, bool editable, const Session &s,
                                           const OperatorPrompts &prompts) {
    QString fault;
    OperatorPrompts checked = prompts;
    checked.confirm = [&](const QString &question) {
        if (prompts.confirm && !prompts.confirm(question))
            return false;
        // a posted document is refused by the posting in its own words
        if (readHeader(c, kind, docNo).pass)
            return true;
        // the posting works the incoming amounts out, whoever posts
        fault = moneyLineFault(c, kind, docNo, false);
        return fault.isEmpty();
    };
    MoneyActionResult r = postMoneyDocument(c, kind, docNo, boxes, editable, s, checked);
    if (!fault.isEmpty()) {
        r.action.outcome = DocOutcome::Refused;
        r.action.message = fault;
        r.action.followUp = kind == DocKind::Receipt ? kReceiptNotAvailable : QString();
    }
    return r;
}

} // namespace mx
