#include "posting.h"
#include "admin/rights.h"
#include "admin/rightspolicy.h"
#include "data/writeguard.h"

#include "docrows.h"

#include "admin/period.h"
#include "data/codelock.h"
#include "data/connection.h"
#include "data/errors.h"
#include "data/format.h"
#include "shell/session.h"

#include "data/numbering.h"

#include <QMap>
#include <QSet>
#include <QSqlQuery>

namespace mx {

namespace {

bool ask(const OperatorPrompts &p, const QString &question) {
    return !p.confirm || p.confirm(question);
}

// A refusal says why and a Cancel says nothing more: the restart notice of the purchase side is
// for failures only.
DocActionResult refused(DocKind, const QString &message) {
    DocActionResult r;
    r.outcome = DocOutcome::Refused;
    r.message = message;
    return r;
}

DocActionResult cancelled(DocKind) {
    DocActionResult r;
    r.outcome = DocOutcome::Cancelled;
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

// Adds the samples of the lines to the customer's samples where the customer lacks them (an
// existing entry keeps its prices; a sample on several lines takes the first line's values): one
// look-up of what the customer has, one draw of keys, and one INSERT ... SELECT per new entry, which
// copies the rest from the sample itself.
void addCustomerSamples(Connection &c, const DocKindInfo &k, const QString &docNo, const QString &customerKey,
                        const QString &hbzl, const QVector<LineRow> &lines) {
    // a quotation or order posted for the customer at the same moment adds its samples first, or after
    holdCodes(c, QStringLiteral("cproduct"), customerKey);
    QSet<QString> have;
    {
        QSqlQuery q = c.exec(QStringLiteral("select spintno from cproduct where cuintno = :p1 and spintno in "
                                            "(select spintno from %1 where mainintno = :p2)")
                                 .arg(k.lineTable),
                             {{QStringLiteral("p1"), customerKey}, {QStringLiteral("p2"), docNo}});
        while (q.next())
            have.insert(q.value(0).toString());
    }
    QVector<const LineRow *> added;
    for (const LineRow &l : lines) {
        if (l.spintno.isEmpty() || have.contains(l.spintno))
            continue;
        have.insert(l.spintno);
        added << &l;
    }
    if (added.isEmpty())
        return;
    qint64 key = drawKeys(c, QStringLiteral("cproduct"), int(added.size()));
    QStringList fromSample;
    for (const QString &col : sampleColumnsCopied())
        fromSample << QStringLiteral("p.") + col;
    // the typed values carry their column's type, so that PostgreSQL takes them in a select list
    const QString text = QStringLiteral("cast(%1 as varchar)");
    const QString number = QStringLiteral("cast(%1 as double precision)");
    Prepared insert(
        c, QStringLiteral(
               "insert into cproduct (intno, cuintno, spintno, pvintno, pvid, gsbh, sphh, spmc, sl_s, "
               "dj, dj_j, hbzl, %1) select %2, %3, %4, %5, %6, %7, %8, %9, %10, %11, %12, %13, %14 "
               "from (select 1 as one) o left join product p on p.intno = :sp")
               .arg(sampleColumnsCopied().join(QLatin1Char(',')), text.arg(":k"), text.arg(":cu"),
                    text.arg(":sp"), text.arg(":pv"), text.arg(":pvid"), text.arg(":gsbh"), text.arg(":sphh"),
                    text.arg(":spmc"))
               .arg(number.arg(":sls"), number.arg(":dj"), number.arg(":djj"), text.arg(":hb"),
                    fromSample.join(QLatin1Char(','))));
    for (const LineRow *l : added) {
        insert.run({{QStringLiteral("k"), counterText(key++)},
                    {QStringLiteral("cu"), customerKey},
                    {QStringLiteral("sp"), l->spintno},
                    {QStringLiteral("pv"), l->pvintno},
                    {QStringLiteral("pvid"), l->pvid},
                    {QStringLiteral("gsbh"), l->gsbh},
                    {QStringLiteral("sphh"), l->sphh},
                    {QStringLiteral("spmc"), l->spmc},
                    {QStringLiteral("sls"), l->sl_s},
                    {QStringLiteral("dj"), l->dj_n},
                    {QStringLiteral("djj"), l->dj_w},
                    {QStringLiteral("hb"), hbzl}});
    }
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
    // kept by the rule of stored amounts, as the figures it is made of
    switch (kind) {
    case DocKind::Sales:
    case DocKind::Purchase:
        return roundAmount(h.amount + h.deduck - h.pay);
    case DocKind::SalesReturn:
        return roundAmount(-h.amount - h.deduck - h.pay);
    case DocKind::PurchaseReturn:
        return roundAmount(-h.amount);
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
    // The samples first, the party and the account last: those are the rows most other PCs'
    // postings wait for, held from here to the commit.
    // the samples, each once in key order; a sample that no longer exists is skipped
    struct Stock {
        double ss = 0, sl = 0;
    };
    QMap<QString, Stock> samples;
    for (const LineRow &l : lines) {
        if (l.spintno.isEmpty())
            continue;
        Stock &s = samples[l.spintno];
        s.ss += l.ss;
        s.sl += l.sl;
    }
    if (!samples.isEmpty()) {
        const int dir = stockDirection(kind);
        const bool customerSide = k.party == PartySide::Customer;
        // the month/year counters count goods going out on the customer side and coming in on the other
        const int counterDir = customerSide ? -dir : dir;
        Prepared update(c, QStringLiteral("update product set %1 where intno = :k")
                               .arg(c.addedSums({{"ss", ":ss"},
                                                 {"sl", ":sl"},
                                                 {customerSide ? "sl_out_m" : "sl_in_m", ":n"},
                                                 {customerSide ? "sl_out_y" : "sl_in_y", ":n"}})));
        for (auto it = samples.cbegin(); it != samples.cend(); ++it) {
            update.run({{QStringLiteral("ss"), sign * dir * it->ss},
                        {QStringLiteral("sl"), sign * dir * it->sl},
                        {QStringLiteral("n"), sign * counterDir * it->sl},
                        {QStringLiteral("k"), it.key()}});
        }
    }
    const QString party = partyTable(k.party);
    // the party: the document's amount counts against the party on sales and purchases, for it on returns
    const double amountSign = (kind == DocKind::Sales || kind == DocKind::Purchase) ? 1.0 : -1.0;
    const double amount = sign * amountSign * roundAmount(h.amount);
    std::vector<std::pair<QString, QString>> partySums = {
        {"balance", ":b"}, {"amount", ":a"}, {"amount_y", ":a"}};
    QVariantMap partyParams{{QStringLiteral("b"), sign * postedBalanceChange(kind, h)},
                            {QStringLiteral("a"), amount},
                            {QStringLiteral("id"), partyCode}};
    if (kind != DocKind::PurchaseReturn) {
        partySums.insert(partySums.end(), {{"deduck", ":d"}, {"deduck_y", ":d"}, {"pay", ":p"}, {"pay_y", ":p"}});
        partyParams.insert(QStringLiteral("d"), sign * roundAmount(h.deduck));
        partyParams.insert(QStringLiteral("p"), sign * roundAmount(h.pay));
    }
    Prepared(c, QStringLiteral("update %1 set %2 where id = :id").arg(party, c.addedSums(partySums))).run(partyParams);
    // the account: money received on the customer side, paid on the purchase
    if (kind == DocKind::Sales || kind == DocKind::SalesReturn) {
        Prepared(c, QStringLiteral("update bank set %1 where id = :id")
                        .arg(c.addedSums({{"balance", ":p"}, {"amount", ":p"}, {"amount_y", ":p"}})))
            .run({{QStringLiteral("p"), sign * roundAmount(h.pay)}, {QStringLiteral("id"), bankCode}});
    } else if (kind == DocKind::Purchase) {
        Prepared(c, QStringLiteral("update bank set %1 where id = :id")
                        .arg(c.addedSums({{"balance", "-:p"}, {"pay", ":p"}, {"pay_y", ":p"}})))
            .run({{QStringLiteral("p"), sign * roundAmount(h.pay)}, {QStringLiteral("id"), bankCode}});
    }
}

namespace {

// The posting up to its end; recalc receives the recalculation as soon as it has run, so that a
// failure after it still reports what was saved.
// What the editor passes, or for an operator who may post but not edit, what the header stores:
// the figures are worked out in either case, since working them out is part of posting.
EditorState postingState(Connection &c, DocKind kind, const QString &docNo, const EditorState &editor) {
    if (editor.editable)
        return editor;
    EditorState e;
    e.boxes = storedBoxes(c, kind, docNo);
    e.currentLineKey =
        c.scalar(
             QStringLiteral("select min(intno) from %1 where mainintno = :p1").arg(docKind(kind).lineTable),
             {{QStringLiteral("p1"), docNo}})
            .toString();
    return e;
}

// A nameless line without sample or figures, beside the carry-over line.
QString namelessWithoutFigures(const DocKindInfo &k) {
    QStringList empty;
    for (const char *col : {"ss", "sl_s", "sl", "dj_n", "dj_w", "deduck", "pay"})
        empty << QStringLiteral("coalesce(%1,0) = 0").arg(QLatin1String(col));
    return QStringLiteral("mainintno = :p1 and (spmc is null or trim(spmc) = '') and "
                          "(spintno is null or spintno = '') and %2 and "
                          "intno <> (select min(intno) from %1 where mainintno = :p1)")
        .arg(k.lineTable, empty.join(QStringLiteral(" and ")));
}

// What the operator types into a line besides its name and figures.
const QString kTypedText =
    QStringLiteral("(coalesce(trim(pvid),'') <> '' or coalesce(trim(sphh),'') <> '' or "
                   "coalesce(trim(remark),'') <> '')");

// Lines the editor added that nobody filled (no name, no sample, no figures, no text) go at
// posting, so that a blank line left by line entry does not refuse it; a line with figures or
// typed text but no name is still refused by the checks.
void deleteUnfilledLines(Connection &c, const DocKindInfo &k, const QString &docNo) {
    Prepared(c, QStringLiteral("delete from %1 where %2 and not %3")
                    .arg(k.lineTable, namelessWithoutFigures(k), kTypedText))
        .run({{QStringLiteral("p1"), docNo}});
}

// The row, as the grid counts it (the carry-over line first), of the first nameless line that
// holds only typed text; 0 when there is none.
int typedNamelessRow(Connection &c, const DocKindInfo &k, const QString &docNo) {
    const QVariant key = c.scalar(QStringLiteral("select min(intno) from %1 where %2 and %3")
                                      .arg(k.lineTable, namelessWithoutFigures(k), kTypedText),
                                  {{QStringLiteral("p1"), docNo}});
    if (key.isNull() || key.toString().isEmpty())
        return 0;
    return c
        .scalar(
            QStringLiteral("select count(*) from %1 where mainintno = :p1 and intno <= :p2").arg(k.lineTable),
            {{QStringLiteral("p1"), docNo}, {QStringLiteral("p2"), key}})
        .toInt();
}

// Thrown inside the posting's transaction to end it with nothing written.
struct Unwind {
    DocActionResult result;
};
// Thrown inside the posting's transaction when lines are short of stock and the operator has not
// been asked yet.
struct AskFirst {};

DocActionResult postSteps(Connection &c, DocKind kind, const QString &docNo, const EditorState &shown,
                          const Session &s, const OperatorPrompts &prompts, RecalcResult &recalc) {
    const DocKindInfo &k = docKind(kind);
    const EditorState editor = postingState(c, kind, docNo, shown);
    const bool customerSide = k.party == PartySide::Customer;
    const QString partyCode = editor.boxes.partyCode;
    const QString bankCode = editor.boxes.bankId;
    const QString alreadyPosted = QStringLiteral("该单据已过帐,不能再过帐！");

    if (customerSide && !ask(prompts, QStringLiteral("确实要过帐吗?")))
        return cancelled(kind);

    // What a posting that does not go through leaves: an editable editor's boxes saved as its 刷新
    // saves them; a read-only editor's nothing. A posting that goes through saves them inside its
    // own transaction instead, by its recalculation with the same boxes.
    RecalcResult saved;
    saved.outcome = RecalcOutcome::ReadOnly;
    auto saveShown = [&] {
        if (!shown.editable)
            return;
        const bool noParty = customerSide ? partyCode.isEmpty()
                                          : partyCode.trimmed().isEmpty() || partyCode.trimmed() == QLatin1String("0");
        if (kind == DocKind::PurchaseReturn || (!noParty && !bankCode.isEmpty()))
            saved = recalculate(c, kind, docNo, editor);
    };

    // The recalculation, the checks and the posting are one transaction: a refusal (another PC
    // changed something meanwhile included) unwinds all of it. Lines short of stock end it before
    // anything is claimed, so that the question is asked while no transaction holds a row; a Yes
    // runs it again without counting them.
    auto refuse = [&](const QString &message) { throw Unwind{refused(kind, message)}; };
    auto recalcOnce = [&] {
        if (recalc.outcome == RecalcOutcome::ReadOnly)
            recalc = recalculateForPosting(c, kind, docNo, editor.boxes);
    };
    // the checks on the document as the recalculation leaves it; the lines short of stock counted
    auto checks = [&](int *shortLines) {
        recalc = RecalcResult();
        recalc.outcome = RecalcOutcome::ReadOnly;
        deleteUnfilledLines(c, k, docNo);
        if (kind == DocKind::PurchaseReturn)
            recalcOnce();
        if (isPosted(c, kind, docNo))
            refuse(alreadyPosted);
        if (customerSide) {
            if (partyCode.isEmpty())
                refuse(QStringLiteral("没有选取客户,不能过帐！"));
            // the party as the lookup takes it: a customer given to other operators only is not found
            if (!mayNameCustomerIn(c, k.headerTable, docNo, partyCode))
                refuse(QStringLiteral("查无此客户号！"));
        } else if (partyCode.trimmed().isEmpty() || partyCode.trimmed() == QLatin1String("0")) {
            refuse(QStringLiteral("没有选取供应商,不能过帐！"));
        } else if (!mayNamePartyIn(c, partyTable(k.party), k.headerTable, docNo, partyCode)) {
            refuse(QStringLiteral("查无此供应商号！"));
        }
        if (bankCode.isEmpty())
            refuse(QStringLiteral("没有选取收款银行,不能过帐！"));
        recalcOnce();
        if (kind != DocKind::DomesticOrder) {
            const bool asksStock = kind == DocKind::Sales || kind == DocKind::PurchaseReturn;
            const QVector<CheckedLine> lines = linesWithStock(c, k, docNo);
            for (int i = 1; i < lines.size(); ++i) {
                const CheckedLine &l = lines[i];
                if (l.spmc.trimmed().isEmpty()) {
                    // a line holding only a typed note or article number is named, as no figure
                    // points the operator to it
                    if (const int row = typedNamelessRow(c, k, docNo))
                        refuse(QStringLiteral("明细表第%1行没有商品名,不能过帐！").arg(row));
                    refuse(QStringLiteral("明细表某些行没有商品名,不能过帐！"));
                }
                if (l.spintno.isEmpty())
                    continue;
                if (!l.sampleFound)
                    refuse(QStringLiteral("库存中没找到商品:") + l.spmc.trimmed() + QStringLiteral(",不能过帐！"));
                if (asksStock && l.stock < l.sl && shortLines)
                    ++*shortLines;
            }
        }
        if (!codeExists(c, partyTable(k.party), partyCode))
            refuse(customerSide ? QStringLiteral("查无此客户号,不能过帐！") : QStringLiteral("查无此供应商,不能过帐！"));
        if (kind != DocKind::PurchaseReturn && !codeExists(c, QStringLiteral("bank"), bankCode))
            refuse(QStringLiteral("查无此银行编号,不能过帐！！"));
    };
    auto unwound = [&](Unwind &u) {
        // nothing of the posting was kept, its recalculation neither
        saveShown();
        DocActionResult r = std::move(u.result);
        r.recalc = saved;
        return r;
    };

    DocActionResult result;
    bool stockAnswered = false;
    for (;;) {
        int shortLines = 0;
        try {
            c.runTransaction([&] {
                result = DocActionResult();
                shortLines = 0;
                checks(stockAnswered ? nullptr : &shortLines);
                if (shortLines > 0)
                    throw AskFirst{};
                // a second posting of the same document at the same time waits here, then finds it posted
                if (!claimForPosting(c, k, docNo, s.OperatorNo))
                    refuse(alreadyPosted);
                const HeaderRow h = readHeaderForPosting(c, kind, docNo);
                const QVector<LineRow> lines = readLinesForPosting(c, kind, docNo);
                Prepared(c, QStringLiteral("update %1 set pass = :p1 where mainintno = :p2").arg(k.lineTable))
                    .run({{QStringLiteral("p1"), true}, {QStringLiteral("p2"), docNo}});
                // lines left without a key, of any document of the kind: no editor can reach them
                c.exec(QStringLiteral("delete from %1 where intno = ''").arg(k.lineTable));
                // the rows other PCs' postings need too (the party, the account, the key counter)
                // are taken last, so that they are held only until the commit; the party's balance
                // moves by this document's figures rather than being set to its running balance, so
                // a posting by another PC since the recalculation is kept
                applyDocumentEffects(c, kind, h, partyCode, bankCode, lines, 1);
                // after the party's row: two PCs posting to one customer add a sample once
                if (kind == DocKind::Sales || kind == DocKind::DomesticOrder)
                    addCustomerSamples(c, k, docNo, h.customerintno, h.hbzl, lines);
            });
            break;
        } catch (Unwind &u) {
            return unwound(u);
        } catch (const AskFirst &) {
            for (int i = 0; i < shortLines; ++i)
                if (!ask(prompts, QStringLiteral("库存不足,是否要过帐?"))) {
                    saveShown();
                    DocActionResult r = cancelled(kind);
                    r.recalc = saved;
                    return r;
                }
            stockAnswered = true;
        } catch (const Abort &) {
            throw;
        } catch (...) {
            // what failed is not saved either: the editor's boxes are, as before the posting began
            try {
                saveShown();
            } catch (...) {
            }
            throw;
        }
    }
    result.recalc = recalc;
    return result;
}

} // namespace

DocActionResult postDocument(Connection &c, DocKind kind, const QString &docNo, const EditorState &editor,
                             const Session &s, const OperatorPrompts &prompts) {
    // stock, balances and the price history move under the post right, not their tables' rights
    const RightScope scope(c, work::posting(QStringLiteral("billdetail")));
    RecalcResult recalc;
    recalc.outcome = RecalcOutcome::ReadOnly; // until a recalculation has run
    if (!postingHasCatchAll(kind))
        return postSteps(c, kind, docNo, editor, s, prompts, recalc);
    // the purchase side's catch-all: whatever ends the posting early is followed by its notice
    try {
        return postSteps(c, kind, docNo, editor, s, prompts, recalc);
    } catch (const Abort &) {
        DocActionResult r;
        r.outcome = DocOutcome::Failed;
        r.followUp = kPostingNotAvailable;
        r.recalc = recalc;
        return r;
    } catch (const std::exception &e) {
        DocActionResult r;
        r.outcome = DocOutcome::Failed;
        if (const auto *mine = dynamic_cast<const Exception *>(&e))
            r.error = mine->message();
        else
            r.error = QString::fromLocal8Bit(e.what());
        r.followUp = kPostingNotAvailable;
        r.recalc = recalc;
        return r;
    }
}

} // namespace mx
