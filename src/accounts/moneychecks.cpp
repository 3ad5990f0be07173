#include "moneychecks.h"

#include "domestic/docrows.h"

#include "admin/period.h"
#include "data/connection.h"

namespace mx {

QString unknownLineAccountMessage(const QString &code) {
    return QStringLiteral("查无现金银行号%1,不能过帐！").arg(code);
}

QString moneyLineFault(Connection &c, DocKind kind, const QString &docNo) {
    return moneyLineFault(c, readLines(c, kind, docNo));
}

QString moneyLineFault(Connection &c, const QVector<LineRow> &lines) {
    for (const LineRow &l : lines) {
        if (l.sphh.isEmpty()) {
            // a transfer's incoming amount follows its outgoing one
            if (l.amount != 0)
                return kLineWithoutAccount;
            continue;
        }
        if (!codeExists(c, QStringLiteral("bank"), l.sphh))
            return unknownLineAccountMessage(l.sphh);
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
        fault = moneyLineFault(c, kind, docNo);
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
