#include "exportdocs.h"
#include "admin/rightspolicy.h"
#include "data/writeguard.h"
#include "preparedsql.h"

#include "admin/period.h"
#include "data/codelock.h"
#include "data/connection.h"
#include "data/errors.h"
#include "data/numbering.h"
#include "domestic/docnumber.h"
#include "shell/session.h"

#include <QSet>
#include <QSqlQuery>
#include <QVector>
#include <map>

namespace mx {

namespace {

bool ask(const OperatorPrompts &p, const QString &question) {
    return !p.confirm || p.confirm(question);
}

ExportActionResult outcome(ExportOutcome o, const QString &message = {}) {
    ExportActionResult r;
    r.outcome = o;
    r.message = message;
    return r;
}

// The customer the document is filed under: the header's customer key, as the editor's lookup by
// code wrote it, when that customer still bears the code in the box. None otherwise, also for a
// code that names no customer.
QString checkedCustomer(Connection &c, const QString &headerTable, const QString &docNo, const QString &code) {
    if (code.isEmpty())
        return {};
    const QString key = c.scalar(QStringLiteral("select customerintno from %1 where intno = :p1").arg(headerTable),
                                 {{QStringLiteral("p1"), docNo}})
                            .toString();
    if (key.isEmpty())
        return {};
    const QVariant id = c.scalar(QStringLiteral("select id from customer where intno = :p1"),
                                 {{QStringLiteral("p1"), key}});
    return id.isValid() && id.toString() == code ? key : QString();
}

bool headerFlag(Connection &c, const QString &table, const QString &column, const QString &docNo) {
    return c
        .scalar(QStringLiteral("select %1 from %2 where intno = :p1").arg(column, table),
                {{QStringLiteral("p1"), docNo}})
        .toBool();
}

// The line columns a customer-sample row copies; the quotation's lines also carry the sample's size.
QStringList historyLineColumns(ExportKind kind) {
    QStringList cols = {"spintno", "pvintno", "pvid", "gsbh", "sphh", "spmc", "spmc1", "units",
                        "spbzxh",  "spbzxh1", "l",    "w",    "h",    "sl_s", "spds",  "spnh",
                        "dj",      "dj_j",    "spmz", "spzz", "sptj", "splbh"};
    if (kind == ExportKind::Quotation)
        cols << "l1"
             << "w1"
             << "h1";
    return cols;
}

QStringList historySampleColumns(ExportKind kind) {
    QStringList cols = {"pintno", "orderid", "barcode", "splb",   "splb1", "spbs",
                        "spzs",   "spdate",  "xgdate",  "opname", "remark"};
    if (kind != ExportKind::Quotation)
        cols << "l1"
             << "w1"
             << "h1";
    return cols;
}

QString counterKey(qint64 n) {
    return QStringLiteral("%1").arg(n, 10, 10, QLatin1Char('0'));
}

// The lines a posting deletes: an empty name, or a line never filled (no name and no sample), as
// 添加 leaves it. Written without a NULL outcome, so that its negation holds for every other line.
const QString kNamelessLine =
    QStringLiteral("(trim(coalesce(spmc, '')) = '' and (spmc is not null or coalesce(spintno, '') = ''))");

// A line as the posting reads it, once: what the history row copies, and what the shipment moves.
struct PostLine {
    bool nameless = false; // the posting deletes it, so it counts for nothing
    QString planintno, spintno;
    double ss = 0, sl = 0;
    QVariantList history; // the values of historyLineColumns
};

QVector<PostLine> postingLines(Connection &c, ExportKind kind, const QString &docNo) {
    const ExportKindInfo &k = exportKind(kind);
    const QStringList historyCols = historyLineColumns(kind);
    const bool shipping = kind == ExportKind::Shipping;
    QSqlQuery q = c.exec(QStringLiteral("select spmc, %1, ss, sl, %2 from %3 where mainintno = :p1")
                                 .arg(shipping ? QStringLiteral("planintno") : QStringLiteral("''"),
                                      historyCols.join(QLatin1Char(',')), k.lineTable) +
                             // the order the editor shows, so the history keys follow it
                             QStringLiteral(" ") + exportLineOrder(kind),
                         {{QStringLiteral("p1"), docNo}});
    QVector<PostLine> lines;
    while (q.next()) {
        PostLine l;
        l.planintno = q.value(1).toString();
        l.ss = q.value(2).toDouble();
        l.sl = q.value(3).toDouble();
        for (int i = 0; i < historyCols.size(); ++i)
            l.history << q.value(4 + i);
        l.spintno = l.history.value(0).toString();
        // an empty name is deleted, and so is a line never filled (no name, no sample); a line
        // whose sample has no name stays and counts
        l.nameless =
            q.value(0).toString().trimmed().isEmpty() && (!q.value(0).isNull() || l.spintno.isEmpty());
        lines << l;
    }
    return lines;
}

// The statements a posting or reversal runs once per row, prepared once. They live outside the
// transaction: a statement of an aborted PostgreSQL transaction can be freed only after the rollback.
struct PostingStatements {
    PostingStatements(Connection &c, ExportKind kind)
        : existingHistory(c,
                          QStringLiteral("select intno from cproduct where cuintno = :p1 and spintno = :p2")),
          sample(c, QStringLiteral("select %1 from product where intno = :p1")
                        .arg(historySampleColumns(kind).join(QLatin1Char(',')))),
          insertHistory(c, insertHistorySql(kind)),
          postOrderLine(
              c, QStringLiteral("update plandetail set %1, "
                                "djh = case when coalesce(sl_out,0) + :d >= sl then :done else djh end "
                                "where intno = :k")
                     .arg(c.addedSums({{"sl_out", ":d"}}))),
          // the mark "已完成发货" goes only when what stays shipped no longer reaches the quantity
          reverseOrderLine(
              c, QStringLiteral("update plandetail set %1, "
                                "cancel = case when coalesce(csl,0) + :sl > 0 then :f else cancel end, "
                                "djh = case when coalesce(csl,0) + :sl > 0 and "
                                "coalesce(sl_out,0) - :sl < coalesce(sl,0) then ' ' else djh end "
                                "where intno = :k")
                     .arg(c.addedSums({{"css", ":ss"}, {"csl", ":sl"}, {"sl_out", "-:sl"}}))),
          // the cartons leave the stock with the quantity, so that the two keep agreeing
          stock(c, QStringLiteral("update product set %1 where intno = :k")
                       .arg(c.addedSums({{"sl_out_m", ":d"}, {"sl_out_y", ":d"}, {"sl", "-:d"}, {"ss", "-:c"}}))) {}

    static QStringList historyColumns(ExportKind kind) {
        QStringList cols = {"intno", "cuintno", "hbzl", "sprate"};
        cols << historyLineColumns(kind) << historySampleColumns(kind);
        return cols;
    }
    static QString insertHistorySql(ExportKind kind) {
        const QStringList cols = historyColumns(kind);
        QStringList marks;
        for (int i = 0; i < cols.size(); ++i)
            marks << QStringLiteral(":v%1").arg(i);
        return QStringLiteral("insert into cproduct (%1) values (%2)")
            .arg(cols.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    }

    PreparedSql existingHistory, sample, insertHistory, postOrderLine, reverseOrderLine, stock;
};

// The first of count consecutive keys of new customer-sample rows, from the same forward-only
// counter the domestic postings draw from, so the two never hand out one key twice.
qint64 firstHistoryKey(Connection &c, int count) {
    if (count == 0)
        return 0;
    return drawKeys(c, QStringLiteral("cproduct"), count);
}

// Adds the document's samples the customer has no row for to the customer's samples; an existing
// row keeps its prices.
void addCustomerSamples(Connection &c, ExportKind kind, PostingStatements &st, const QString &customerKey,
                        const QVariant &hbzl, const QVariant &hbhl, const QVector<PostLine> &lines) {
    // two PCs posting for one customer at once: the second looks once the first has stored its rows
    holdCodes(c, QStringLiteral("cproduct"), customerKey);
    QVector<const PostLine *> adding;
    QSet<QString> seen;
    for (const PostLine &l : lines) {
        if (l.nameless || l.spintno.isEmpty() || seen.contains(l.spintno))
            continue;
        seen.insert(l.spintno);
        if (!st.existingHistory.exists(
                {{QStringLiteral("p1"), customerKey}, {QStringLiteral("p2"), l.spintno}}))
            adding << &l;
    }
    const int columns = PostingStatements::historyColumns(kind).size();
    const int sampleColumns = historySampleColumns(kind).size();
    qint64 key = firstHistoryKey(c, int(adding.size()));
    for (const PostLine *l : adding) {
        QVariantList values = {counterKey(key++), customerKey, hbzl, hbhl};
        values << l->history;
        QSqlQuery &sq = st.sample.run({{QStringLiteral("p1"), l->spintno}});
        const bool found = sq.next();
        for (int i = 0; i < sampleColumns; ++i)
            values << (found ? sq.value(i) : QVariant());
        sq.finish();
        QVariantMap params;
        for (int i = 0; i < columns; ++i)
            params.insert(QStringLiteral("v%1").arg(i), c.toDb(values[i]));
        st.insertHistory.run(params);
    }
}

// What a shipping document moves, summed per order line and per sample and taken in key order,
// so that two PCs posting at once lock the rows in the same order.
struct Shipment {
    std::map<QString, std::pair<double, double>> orderLines; // planintno -> cartons, quantity
    std::map<QString, std::pair<double, double>> samples;    // spintno -> cartons, quantity
};

Shipment shipment(const QVector<PostLine> &lines) {
    Shipment m;
    for (const PostLine &l : lines) {
        if (l.nameless)
            continue;
        if (!l.planintno.isEmpty()) {
            auto &o = m.orderLines[l.planintno];
            o.first += l.ss;
            o.second += l.sl;
        }
        if (!l.spintno.isEmpty()) {
            auto &s = m.samples[l.spintno];
            s.first += l.ss;
            s.second += l.sl;
        }
    }
    return m;
}

// The shipped cartons and quantities on the samples: sign +1 posts, -1 takes back; one UPDATE per sample.
void moveStock(PostingStatements &st, const Shipment &m, int sign) {
    for (const auto &[key, moved] : m.samples)
        st.stock.run({{QStringLiteral("c"), sign * moved.first},
                      {QStringLiteral("d"), sign * moved.second},
                      {QStringLiteral("k"), key}});
}

QString postedMessage(ExportKind kind) {
    return kind == ExportKind::Quotation ? QStringLiteral("该单据已保存过,不能再保存！")
                                         : QStringLiteral("该单据已过帐,不能再过帐！");
}

const QString kReversedNoPosting = QStringLiteral("该单据已冲数,不能过帐！");
const QString kReversedAgain = QStringLiteral("该单据已冲数,不能再冲数！");
const QString kNotPosted = QStringLiteral("该单据未过帐,不能冲数！");
const QString kReverseBeforeVoid = QStringLiteral("单据必须先冲数才能废弃！");
// a quotation is posted by its 保存
QString postedNotVoided(ExportKind kind) {
    return kind == ExportKind::Quotation ? QStringLiteral("该单据已保存过,不能废弃！")
                                         : QStringLiteral("该单据已过帐,不能废弃！");
}

} // namespace

ExportActionResult postExportDoc(Connection &c, ExportKind kind, const QString &docNo,
                                 const ExportBoxes &boxes, bool editable, const Session &s,
                                 const OperatorPrompts &prompts) {
    // stock and the customer's samples move under the post right
    const RightScope scope(c, work::posting(exportEditorRights(kind)));
    const ExportKindInfo &k = exportKind(kind);
    const bool quotation = kind == ExportKind::Quotation;
    if (!ask(prompts, QStringLiteral("单据一经过帐,则不能修改,确实要过帐吗?")))
        return outcome(ExportOutcome::Cancelled);
    if (headerFlag(c, k.headerTable, QStringLiteral("pass"), docNo))
        return outcome(ExportOutcome::Refused, postedMessage(kind));
    // a document reversed before it was posted has nothing a posting could later take back
    if (headerFlag(c, k.headerTable, QStringLiteral("cancel"), docNo))
        return outcome(ExportOutcome::Refused, kReversedNoPosting);
    if (boxes.customerId.isEmpty())
        return outcome(ExportOutcome::Refused, quotation ? QStringLiteral("没有选取客户,不能保存到历史报价！")
                                                         : QStringLiteral("没有选取客户,不能过帐！"));
    // The recalculation with the boxes shown, the checks and the posting are one transaction with
    // one commit. A refusal unwinds it, and then the recalculation alone is kept, as before the
    // posting's own work began.
    struct Unwind {
        ExportActionResult result;
    };
    PostingStatements st(c, kind);
    try {
        c.runTransaction([&] {
            const ExportRecalcResult rc = recalcExportDoc(c, kind, docNo, boxes, editable);
            if (rc.refused) {
                ExportActionResult r = outcome(ExportOutcome::Refused, rc.customerMessage);
                r.customerRefused = true;
                throw Unwind{r};
            }
            // the customer the lookup by code found; a code that names nobody leaves the header without a
            // key or with an earlier customer's, which no longer bears the code
            const QString customerKey = checkedCustomer(c, k.headerTable, docNo, boxes.customerId);
            if (customerKey.isEmpty()) {
                ExportActionResult r =
                    outcome(ExportOutcome::Refused, quotation ? QStringLiteral("查无此客户号,不能保存！")
                                                              : QStringLiteral("查无此客户号,不能过帐！"));
                r.lookupMessage = rc.customerMessage;
                r.customerRefused = true;
                throw Unwind{r};
            }
            const QVariantMap p{{QStringLiteral("p1"), docNo},
                                {QStringLiteral("op"), s.OperatorNo},
                                {QStringLiteral("cu"), customerKey},
                                {QStringLiteral("t"), true},
                                {QStringLiteral("f"), false}};
            // marks the header only while it is unposted and not reversed, so two PCs cannot post it twice
            const bool claimed =
                c.exec(QStringLiteral("update %1 set pass = :t, opno2 = :op, customerintno = :cu "
                                      "where intno = :p1 and (pass is null or pass = :f) and "
                                      "(cancel is null or cancel = :f)")
                           .arg(k.headerTable),
                       p)
                    .numRowsAffected() == 1;
            if (!claimed)
                throw Unwind{outcome(ExportOutcome::Refused,
                                     headerFlag(c, k.headerTable, QStringLiteral("pass"), docNo)
                                         ? postedMessage(kind)
                                         : kReversedNoPosting)};
            // the nameless lines are left alone until the delete at the end, so a posting holds none of
            // them while it waits for an order line or a sample that another posting holds
            const QString named = QStringLiteral(" where mainintno = :p1 and not ") + kNamelessLine;
            if (quotation)
                c.exec(QStringLiteral("update bjdetail set pass = :t, customerintno = :cu, "
                                      "djh = (select djh from bjlist where intno = :p1)") +
                           named,
                       p);
            else
                c.exec(QStringLiteral("update %1 set pass = :t, customerintno = :cu").arg(k.lineTable) +
                           named,
                       p);
            const QVector<PostLine> lines = postingLines(c, kind, docNo);
            if (kind == ExportKind::Shipping) {
                const Shipment m = shipment(lines);
                for (const auto &[key, moved] : m.orderLines)
                    st.postOrderLine.run({{QStringLiteral("d"), moved.second},
                                          {QStringLiteral("done"), QStringLiteral("已完成发货")},
                                          {QStringLiteral("k"), key}});
                moveStock(st, m, +1);
            }
            QVariant hbzl, hbhl;
            {
                // read and let go, so that no open statement outlives a failure below
                QSqlQuery h = c.exec(
                    QStringLiteral("select hbzl, hbhl from %1 where intno = :p1").arg(k.headerTable), p);
                if (h.next()) {
                    hbzl = h.value(0);
                    hbhl = h.value(1);
                }
            }
            addCustomerSamples(c, kind, st, customerKey, hbzl, hbhl, lines);
            // this document's alone: another PC may be typing a line of its own unposted one
            c.exec(QStringLiteral("delete from %1 where mainintno = :p1 and ").arg(k.lineTable) +
                       kNamelessLine,
                   p);
        });
    } catch (Unwind &u) {
        recalcExportDoc(c, kind, docNo, boxes, editable);
        return u.result;
    } catch (const Abort &) {
        throw;
    } catch (...) {
        // what failed is not saved either: the editor's boxes are, as before the posting began
        try {
            recalcExportDoc(c, kind, docNo, boxes, editable);
        } catch (...) {
        }
        throw;
    }
    return outcome(ExportOutcome::Done);
}

ExportActionResult reverseShippingDoc(Connection &c, const QString &docNo, const QString &customerCode,
                                      const OperatorPrompts &prompts) {
    const RightScope scope(c, work::posting(exportEditorRights(ExportKind::Shipping)));
    // refused before the question when there is nothing to take back
    if (headerFlag(c, QStringLiteral("outwlist"), QStringLiteral("cancel"), docNo))
        return outcome(ExportOutcome::Refused, kReversedAgain);
    // an unposted document shipped nothing: there is nothing to give back to its order lines
    if (!headerFlag(c, QStringLiteral("outwlist"), QStringLiteral("pass"), docNo))
        return outcome(ExportOutcome::Refused, kNotPosted);
    if (!ask(prompts, QStringLiteral("确实要冲数该单据吗?")))
        return outcome(ExportOutcome::Cancelled);
    if (checkedCustomer(c, QStringLiteral("outwlist"), docNo, customerCode).isEmpty()) {
        ExportActionResult r = outcome(ExportOutcome::Refused, QStringLiteral("查无此客户号,不能冲数！"));
        r.customerRefused = true;
        return r;
    }

    PostingStatements st(c, ExportKind::Shipping);
    QString refusal;
    c.runTransaction([&] {
        refusal.clear();
        const QVariantMap p{
            {QStringLiteral("p1"), docNo}, {QStringLiteral("t"), true}, {QStringLiteral("f"), false}};
        const bool claimed = c.exec(QStringLiteral("update outwlist set cancel = :t where intno = :p1 and "
                                                   "pass = :t and (cancel is null or cancel = :f)"),
                                    p)
                                 .numRowsAffected() == 1;
        if (!claimed) {
            refusal = headerFlag(c, QStringLiteral("outwlist"), QStringLiteral("cancel"), docNo)
                          ? kReversedAgain
                          : kNotPosted;
            return;
        }
        c.exec(QStringLiteral("update outwdetail set cancel = :t where mainintno = :p1"), p);
        // the posting removed the nameless lines, so every line left was shipped
        const Shipment m = shipment(postingLines(c, ExportKind::Shipping, docNo));
        for (const auto &[key, moved] : m.orderLines)
            st.reverseOrderLine.run({{QStringLiteral("ss"), moved.first},
                                     {QStringLiteral("sl"), moved.second},
                                     {QStringLiteral("f"), false},
                                     {QStringLiteral("k"), key}});
        moveStock(st, m, -1);
    });
    if (!refusal.isEmpty())
        return outcome(ExportOutcome::Refused, refusal);
    return outcome(ExportOutcome::Done);
}

ExportActionResult voidExportDoc(Connection &c, ExportKind kind, const QString &docNo, const Session &s,
                                 bool openedNew, const OperatorPrompts &prompts) {
    const ExportKindInfo &k = exportKind(kind);
    // a posted document is kept: a shipping document until it is reversed, the others for good
    auto refusal = [&]() -> QString {
        if (!headerFlag(c, k.headerTable, QStringLiteral("pass"), docNo))
            return {};
        if (kind != ExportKind::Shipping)
            return postedNotVoided(kind);
        return headerFlag(c, k.headerTable, QStringLiteral("cancel"), docNo) ? QString() : kReverseBeforeVoid;
    };
    if (const QString r = refusal(); !r.isEmpty())
        return outcome(ExportOutcome::Refused, r);
    if (kind != ExportKind::Quotation) {
        const QString prompt = kind == ExportKind::Order
                                   ? QStringLiteral("请输入操作员密码:          ")
                                   : QStringLiteral("为避免误操作,请输入操作员密码:          ");
        const QString typed = prompts.password ? prompts.password(prompt) : QString();
        if (!verifyOperatorPassword(c, s.OperatorNo, typed.trimmed()))
            return outcome(ExportOutcome::WrongPassword, QStringLiteral("输入操作员密码错误,请重新操作！"));
    }
    if (!ask(prompts, QStringLiteral("单据确实要废弃吗?")))
        return outcome(ExportOutcome::Cancelled);
    QString refused;
    c.runTransaction([&] {
        // the header goes only while it may: another PC may have posted it while the questions were open
        const QVariantMap p{{QStringLiteral("p1"), docNo}, {QStringLiteral("t"), true}};
        const QString mayGo = kind == ExportKind::Shipping
                                  ? QStringLiteral(" and (pass is null or pass <> :t or cancel = :t)")
                                  : QStringLiteral(" and (pass is null or pass <> :t)");
        refused.clear();
        if (c.exec(QStringLiteral("delete from %1 where intno = :p1").arg(k.headerTable) + mayGo, p)
                .numRowsAffected() == 0) {
            refused = refusal();
            if (!refused.isEmpty())
                return;
        }
        c.exec(QStringLiteral("delete from %1 where mainintno = :p1").arg(k.lineTable), p);
        if (kind == ExportKind::Order && openedNew)
            giveBackDocNumber(c, NumberKind::ExportOrder, docNo, QDate::currentDate());
    });
    if (!refused.isEmpty())
        return outcome(ExportOutcome::Refused, refused);
    return outcome(ExportOutcome::Done);
}

} // namespace mx
