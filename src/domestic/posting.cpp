#include "posting.h"

#include "docrows.h"

#include "admin/period.h"
#include "data/connection.h"
#include "data/errors.h"
#include "shell/session.h"

#include <QSqlQuery>

namespace mx {

namespace {

bool ask(const OperatorPrompts &p, const QString &question) {
    return !p.confirm || p.confirm(question);
}

DocActionResult refused(DocKind kind, const QString &message) {
    DocActionResult r;
    r.outcome = DocOutcome::Refused;
    r.message = message;
    if (postingHasCatchAll(kind))
        r.followUp = kPostingNotAvailable;
    return r;
}

DocActionResult cancelled(DocKind kind) {
    DocActionResult r;
    r.outcome = DocOutcome::Cancelled;
    if (postingHasCatchAll(kind))
        r.followUp = kPostingNotAvailable;
    return r;
}

// The columns a new customer-sample row takes from the sample itself.
const QStringList &sampleColumnsCopied() {
    static const QStringList c = {"pintno", "orderid", "barcode", "splb",   "splb1",   "l1",    "w1",
                                  "h1",     "spmc1",   "units",   "spbzxh", "spbzxh1", "l",     "w",
                                  "h",      "spnh",    "spmz",    "spzz",   "sptj",    "splbh", "spbs",
                                  "spds",   "spzs",    "spdate",  "xgdate", "opname",  "remark"};
    return c;
}

// Adds the sample of a line to the customer's samples unless the customer has it already (an
// existing entry keeps its prices).
void addCustomerSample(Connection &c, const QString &customerKey, const QString &hbzl, const LineRow &l) {
    const QVariant existing =
        c.scalar(QStringLiteral("select intno from cproduct where cuintno = :p1 and spintno = :p2"),
                 {{QStringLiteral("p1"), customerKey}, {QStringLiteral("p2"), l.spintno}});
    if (existing.isValid())
        return;
    // one lock for the whole table's keys, so two PCs cannot take the same key
    if (c.isPostgres())
        c.exec(QStringLiteral("select pg_advisory_xact_lock(hashtext('cproduct'))"));
    const QVariant last = c.scalar(QStringLiteral(
        "select intno from cproduct where intno is not null and intno <> '' order by intno desc"));
    const qint64 n = last.isValid() ? last.toString().trimmed().toLongLong() : 0;
    const QString key = QStringLiteral("%1").arg(n + 1, 10, 10, QLatin1Char('0'));

    QStringList cols = {"intno", "cuintno", "spintno", "pvintno", "pvid", "gsbh",
                        "sphh",  "spmc",    "sl_s",    "dj",      "dj_j", "hbzl"};
    QVariantList values = {key,    customerKey, l.spintno, l.pvintno, l.pvid, l.gsbh,
                           l.sphh, l.spmc,      l.sl_s,    l.dj_n,    l.dj_w, hbzl};
    {
        QSqlQuery sample = c.exec(QStringLiteral("select * from product where intno = :p1"),
                                  {{QStringLiteral("p1"), l.spintno}});
        if (sample.next()) {
            for (const QString &col : sampleColumnsCopied()) {
                cols << col;
                values << sample.value(col);
            }
        }
    }
    QStringList marks;
    QVariantMap params;
    for (int i = 0; i < cols.size(); ++i) {
        const QString name = QStringLiteral("v%1").arg(i);
        marks << QLatin1Char(':') + name;
        params.insert(name, values[i]);
    }
    c.exec(QStringLiteral("insert into cproduct (%1) values (%2)")
               .arg(cols.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
           params);
}

// Sign of a kind's posting on stock: +1 puts goods in, -1 takes them out, 0 leaves stock alone.
int stockDirection(DocKind kind) {
    switch (kind) {
    case DocKind::Sales:
    case DocKind::PurchaseReturn:
        return -1;
    case DocKind::SalesReturn:
    case DocKind::Purchase:
        return 1;
    default:
        return 0;
    }
}

} // namespace

double postedBalanceChange(DocKind kind, const HeaderRow &h) {
    switch (kind) {
    case DocKind::Sales:
    case DocKind::Purchase:
        return h.amount + h.deduck - h.pay;
    case DocKind::SalesReturn:
        return -h.amount - h.deduck - h.pay;
    case DocKind::PurchaseReturn:
        return -h.amount;
    default:
        return 0;
    }
}

bool postingHasCatchAll(DocKind kind) {
    return kind == DocKind::Purchase || kind == DocKind::PurchaseReturn;
}

// The posting's writes on the party, the account and the stock, by sign: +1 posts, -1 reverses.
// Shared with the reversal, which is their exact inverse apart from the party's balance.
void applyDocumentEffects(Connection &c, DocKind kind, const HeaderRow &h, const QString &partyCode,
                          const QString &bankCode, const QVector<LineRow> &lines, int sign) {
    const DocKindInfo &k = docKind(kind);
    if (kind == DocKind::DomesticOrder)
        return;
    const QString party = partyTable(k.party);
    auto add = [&](const QString &table, const QString &col, double delta, const QString &code) {
        c.addTo(table, col, sign * delta, QStringLiteral("id"), code);
    };
    // the party: the document's amount counts against the party on sales and purchases, for it on returns
    const double amountSign = (kind == DocKind::Sales || kind == DocKind::Purchase) ? 1.0 : -1.0;
    add(party, QStringLiteral("balance"), postedBalanceChange(kind, h), partyCode);
    add(party, QStringLiteral("amount"), amountSign * h.amount, partyCode);
    add(party, QStringLiteral("amount_y"), amountSign * h.amount, partyCode);
    if (kind != DocKind::PurchaseReturn) {
        add(party, QStringLiteral("deduck"), h.deduck, partyCode);
        add(party, QStringLiteral("deduck_y"), h.deduck, partyCode);
        add(party, QStringLiteral("pay"), h.pay, partyCode);
        add(party, QStringLiteral("pay_y"), h.pay, partyCode);
    }
    // the account: money received on the customer side, paid on the purchase
    if (kind == DocKind::Sales || kind == DocKind::SalesReturn) {
        add(QStringLiteral("bank"), QStringLiteral("balance"), h.pay, bankCode);
        add(QStringLiteral("bank"), QStringLiteral("amount"), h.pay, bankCode);
        add(QStringLiteral("bank"), QStringLiteral("amount_y"), h.pay, bankCode);
    } else if (kind == DocKind::Purchase) {
        add(QStringLiteral("bank"), QStringLiteral("balance"), -h.pay, bankCode);
        add(QStringLiteral("bank"), QStringLiteral("pay"), h.pay, bankCode);
        add(QStringLiteral("bank"), QStringLiteral("pay_y"), h.pay, bankCode);
    }
    // the samples; a sample that no longer exists is skipped
    const int dir = stockDirection(kind);
    const bool customerSide = k.party == PartySide::Customer;
    const QString month = customerSide ? QStringLiteral("sl_out_m") : QStringLiteral("sl_in_m");
    const QString year = customerSide ? QStringLiteral("sl_out_y") : QStringLiteral("sl_in_y");
    // the month/year counters count goods going out on the customer side and coming in on the other
    const int counterDir = customerSide ? -dir : dir;
    for (const LineRow &l : lines) {
        if (l.spintno.isEmpty())
            continue;
        auto stock = [&](const QString &col, double delta) {
            c.addTo(QStringLiteral("product"), col, sign * delta, QStringLiteral("intno"), l.spintno);
        };
        stock(month, counterDir * l.sl);
        stock(year, counterDir * l.sl);
        stock(QStringLiteral("ss"), dir * l.ss);
        stock(QStringLiteral("sl"), dir * l.sl);
    }
}

DocActionResult postDocument(Connection &c, DocKind kind, const QString &docNo, const EditorState &editor,
                             const Session &s, const OperatorPrompts &prompts) {
    const DocKindInfo &k = docKind(kind);
    const bool customerSide = k.party == PartySide::Customer;
    const QString partyCode = editor.boxes.partyCode;
    const QString bankCode = editor.boxes.bankId;
    const QString alreadyPosted = QStringLiteral("该单据已过帐,不能再过帐！");
    RecalcResult recalc;

    if (kind == DocKind::PurchaseReturn)
        recalc = recalculate(c, kind, docNo, editor);
    else if (customerSide && !ask(prompts, QStringLiteral("确实要过帐吗?")))
        return cancelled(kind);

    auto refuse = [&](const QString &message) {
        DocActionResult r = refused(kind, message);
        r.recalc = recalc;
        return r;
    };

    if (readHeader(c, kind, docNo).pass)
        return refuse(alreadyPosted);
    if (customerSide) {
        if (partyCode.isEmpty())
            return refuse(QStringLiteral("没有选取客户,不能过帐！"));
    } else if (partyCode.trimmed().isEmpty() || partyCode.trimmed() == QLatin1String("0")) {
        return refuse(QStringLiteral("没有选取供应商,不能过帐！"));
    }
    if (bankCode.isEmpty())
        return refuse(QStringLiteral("没有选取收款银行,不能过帐！"));
    if (kind != DocKind::PurchaseReturn)
        recalc = recalculate(c, kind, docNo, editor);

    // the lines, asking before stock goes below zero
    if (kind != DocKind::DomesticOrder) {
        const bool asksStock = kind == DocKind::Sales || kind == DocKind::PurchaseReturn;
        const QVector<LineRow> lines = readLines(c, kind, docNo);
        for (int i = 1; i < lines.size(); ++i) {
            const LineRow &l = lines[i];
            if (l.spmc.trimmed().isEmpty())
                return refuse(QStringLiteral("明细表某些行没有商品名,不能过帐！"));
            if (l.spintno.isEmpty())
                continue;
            const QVariant stock = c.scalar(QStringLiteral("select sl from product where intno = :p1"),
                                            {{QStringLiteral("p1"), l.spintno}});
            if (!stock.isValid())
                return refuse(QStringLiteral("库存中没找到商品:") + l.spmc.trimmed() +
                              QStringLiteral(",不能过帐！"));
            if (asksStock && stock.toDouble() < l.sl &&
                !ask(prompts, QStringLiteral("库存不足,是否要过帐?"))) {
                DocActionResult r = cancelled(kind);
                r.recalc = recalc;
                return r;
            }
        }
    }

    DocActionResult result;
    result.recalc = recalc;
    c.runTransaction([&] {
        result.outcome = DocOutcome::Done;
        result.message.clear();
        result.followUp.clear();
        if (!codeExists(c, partyTable(k.party), partyCode)) {
            result = refuse(customerSide ? QStringLiteral("查无此客户号,不能过帐！")
                                         : QStringLiteral("查无此供应商,不能过帐！"));
            return;
        }
        if (kind != DocKind::PurchaseReturn && !codeExists(c, QStringLiteral("bank"), bankCode)) {
            result = refuse(QStringLiteral("查无此银行编号,不能过帐！！"));
            return;
        }
        if (!claimForPosting(c, k, docNo, s.OperatorNo)) {
            result = refuse(alreadyPosted);
            return;
        }
        const HeaderRow h = readHeader(c, kind, docNo);
        const QVector<LineRow> lines = readLines(c, kind, docNo);
        // the party's balance moves by this document's figures rather than being set to its running
        // balance, so a posting by another PC since the recalculation is kept
        applyDocumentEffects(c, kind, h, partyCode, bankCode, lines, 1);
        c.exec(QStringLiteral("update %1 set pass = :p1 where mainintno = :p2").arg(k.lineTable),
               {{QStringLiteral("p1"), true}, {QStringLiteral("p2"), docNo}});
        if (kind == DocKind::Sales || kind == DocKind::DomesticOrder) {
            for (const LineRow &l : lines) {
                if (!l.spintno.isEmpty())
                    addCustomerSample(c, h.customerintno, h.hbzl, l);
            }
        }
        // lines left without a key, of any document of the kind
        c.exec(QStringLiteral("delete from %1 where intno = ''").arg(k.lineTable));
    });
    return result;
}

} // namespace mx
