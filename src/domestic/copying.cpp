/*
 * Makes new domestic documents from an open one. copyDocument duplicates a sales, order or
 * purchase document within its own kind, and convertOrderToSales turns a domestic order into a
 * sale. Both check the operator's rights before opening a transaction. Inside it they take a new
 * number, insert a header built from the editor's boxes and copy the lines through copyLines under
 * freshly drawn keys, so a refusal or failure at any step rolls back the number with the rows.
 * Only copyDocument, for an editable source, recalculates the result.
 */
#include "copying.h"

#include "document.h"

#include "admin/rights.h"
#include "data/connection.h"
#include "data/errors.h"
#include "data/numbering.h"
#include "shell/session.h"

#include <QSqlQuery>

namespace mx {

namespace {

// The line columns a copy takes over; the supplier side has no selling prices or tax rate.
const QStringList &copiedLineColumns(bool customerSide) {
    // The customer list adds the selling prices dj_n, dj_r and dj_t and the tax rate. The column
    // order fixes the positions of the :vN placeholders below.
    static const QStringList customer = {"spintno", "pvintno", "pvid", "djh",    "gsbh", "sphh",   "spmc",
                                         "remark",  "dj_n",    "dj_w", "dj_r",   "dj_t", "rebate", "taxrate",
                                         "ss",      "sl",      "sl_s", "deduck", "pay"};
    static const QStringList supplier = {"spintno", "pvintno", "pvid",   "djh",    "gsbh",
                                         "sphh",    "spmc",    "remark", "dj_w",   "rebate",
                                         "ss",      "sl",      "sl_s",   "deduck", "pay"};
    return customerSide ? customer : supplier;
}

// Copies the lines of a document, in key order, under new keys of the target line table: every
// line, or with namedOnly the carry-over line and the lines with a name.
// Returns the key of the first copy (the carry-over line), empty when there was no line.
QString copyLines(Connection &c, const QString &fromTable, const QString &sourceNo, const QString &toTable,
                  const QString &targetNo, bool customerSide, bool namedOnly = false) {
    const QStringList &cols = copiedLineColumns(customerSide);
    QSqlQuery q = c.exec(QStringLiteral("select %1 from %2 where mainintno = :p1 order by intno")
                             .arg(cols.join(QStringLiteral(", ")), fromTable),
                         {{QStringLiteral("p1"), sourceNo}});
    QList<QVariantList> rows;
    while (q.next()) {
        QVariantList r;
        for (int i = 0; i < cols.size(); ++i)
            r << q.value(i);
        // With namedOnly the first row is always kept, because rows is still empty at that point;
        // later rows whose spmc trims to nothing are dropped. For names carry-over, blank, Widget,
        // the first and third rows are kept.
        if (namedOnly && !rows.isEmpty() &&
            r[cols.indexOf(QStringLiteral("spmc"))].toString().trimmed().isEmpty())
            continue;
        rows << r;
    }
    QStringList marks;
    for (int i = 0; i < cols.size(); ++i)
        marks << QStringLiteral(":v%1").arg(i);
    // Copies are inserted unposted and uncancelled: pass and cancel both take :no, which is bound
    // to false.
    const QString sql =
        QStringLiteral(
            "insert into %1 (intno, mainintno, pass, cancel, %2) values (:key, :main, :no, :no, %3)")
            .arg(toTable, cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    QString first;
    // one draw for all the lines' keys
    qint64 next = rows.isEmpty() ? 0 : drawKeys(c, toTable, int(rows.size()));
    for (const QVariantList &r : rows) {
        const QString key = counterText(next++);
        if (first.isEmpty())
            first = key;
        QVariantMap p = {
            {QStringLiteral("key"), key}, {QStringLiteral("main"), targetNo}, {QStringLiteral("no"), false}};
        for (int i = 0; i < cols.size(); ++i)
            p.insert(QStringLiteral("v%1").arg(i), r[i]);
        c.exec(sql, p);
    }
    return first;
}

} // namespace

// Every domestic kind lands in the lists of one rights key.
static const QString kListRights = QStringLiteral("billlist");

bool canCopy(DocKind kind) {
    return kind == DocKind::Sales || kind == DocKind::DomesticOrder || kind == DocKind::Purchase;
}

CopyResult copyDocument(Connection &c, DocKind kind, const CopySource &src, Session &s, const QDate &today) {
    // Only the three kinds canCopy allows get through; any other is refused with an empty message.
    if (!canCopy(kind))
        throw Refusal(QString());
    // Rights are checked before the transaction, so a refused operator draws no number.
    requireMakeInList(c, s.OperatorNo, kListRights);
    const DocKindInfo &k = docKind(kind);
    const bool customer = isCustomerSide(kind);
    const HeaderBoxes &b = src.editor.boxes;
    CopyResult out;
    c.runTransaction([&] {
        out = {};
        // a copy whose party the recalculation would not find is refused before anything is
        // written, rather than leaving a second empty document beside the source
        if (src.editor.editable) {
            const QString notFound = partyNotFound(c, kind, src.docNo, b.partyCode);
            if (!notFound.isEmpty())
                throw Refusal(notFound);
        }
        // The number is drawn inside the transaction, so a later refusal or failure rolls the
        // counter back along with the rows.
        out.number = takeDocNumber(c, numberKind(kind), today);
        QVariantMap p = {{QStringLiteral("no"), out.number},  {QStringLiteral("f"), false},
                         {QStringLiteral("bd"), today},       {QStringLiteral("cid"), b.partyCode},
                         {QStringLiteral("cn"), b.partyName}, {QStringLiteral("pd"), b.contact},
                         {QStringLiteral("emp"), b.employee}, {QStringLiteral("bank"), b.bankId},
                         {QStringLiteral("reb"), src.rebate}, {QStringLiteral("rem"), b.note}};
        QString cols = QStringLiteral("intno, pass, cancel, billdate, customerid, customername, persondeal, "
                                      "employeename, bankid, rebate, remark");
        QString vals = QStringLiteral(":no, :f, :f, :bd, :cid, :cn, :pd, :emp, :bank, :reb, :rem");
        // Only customer-side kinds store a tax rate, as only their copied lines carry one.
        if (customer) {
            cols += QStringLiteral(", taxrate");
            vals += QStringLiteral(", :tax");
            p.insert(QStringLiteral("tax"), b.taxRate);
        }
        c.exec(QStringLiteral("insert into %1 (%2) values (%3)").arg(k.headerTable, cols, vals), p);
        // Source and target share the kind's line table. The returned first key, the carry-over
        // line, becomes the recalculation's current line.
        const QString carryOver = copyLines(c, k.lineTable, src.docNo, k.lineTable, out.number, customer);

        // an editable source recalculates the copy with its own boxes, the date now today's
        if (src.editor.editable) {
            // This works on a copy of the editor state, so the source's state is untouched. An
            // outcome other than Done still keeps the copy and only leaves recalculated false.
            EditorState e = src.editor;
            e.currentLineKey = carryOver;
            e.boxes.billDate = today;
            out.recalc = recalculate(c, kind, out.number, e);
            out.recalculated = out.recalc.outcome == RecalcOutcome::Done;
        }
    });
    return out;
}

QString convertOrderToSales(Connection &c, const CopySource &order, Session &s, const QDate &today) {
    // Needs both the lists' make right and the right to make a document in the sales header table,
    // and both are checked before the transaction.
    requireMakeInList(c, s.OperatorNo, kListRights);
    requireMakeDocumentIn(c, s.OperatorNo, docKind(DocKind::Sales).headerTable);
    const DocKindInfo &sales = docKind(DocKind::Sales);
    const HeaderBoxes &b = order.editor.boxes;
    QString number;
    c.runTransaction([&] {
        // a customer the order's lookup refuses the operator is not made the sale's either
        if (!mayNameCustomerIn(c, docKind(DocKind::DomesticOrder).headerTable, order.docNo, b.partyCode))
            throw Refusal(QStringLiteral("查无此客户号！"));
        // SalesFromOrder draws from the outlist counter that Sales uses, but it restarts monthly
        // and is formatted as plain digits.
        number = takeDocNumber(c, NumberKind::SalesFromOrder, today);
        // Unlike a copy, the header also takes the order's summary, currency, own number and
        // freight fields, and always a tax rate, since sales is customer-side.
        c.exec(
            QStringLiteral("insert into %1 (intno, pass, cancel, billdate, customerid, customername, "
                           "persondeal, employeename, bankid, rebate, taxrate, remark, summary, hbzl, djh, "
                           "freightname, freighttel) values (:no, :f, :f, :bd, :cid, :cn, :pd, :emp, :bank, "
                           ":reb, :tax, :rem, :sum, :hb, :djh, :fn, :ft)")
                .arg(sales.headerTable),
            {{QStringLiteral("no"), number},
             {QStringLiteral("f"), false},
             {QStringLiteral("bd"), today},
             {QStringLiteral("cid"), b.partyCode},
             {QStringLiteral("cn"), b.partyName},
             {QStringLiteral("pd"), b.contact},
             {QStringLiteral("emp"), b.employee},
             {QStringLiteral("bank"), b.bankId},
             {QStringLiteral("reb"), order.rebate},
             {QStringLiteral("tax"), b.taxRate},
             {QStringLiteral("rem"), b.note},
             {QStringLiteral("sum"), order.summary},
             {QStringLiteral("hb"), b.currency},
             {QStringLiteral("djh"), b.ownNumber},
             {QStringLiteral("fn"), b.freightName},
             {QStringLiteral("ft"), b.freightTel}});
        // Lines go from the order's line table into the sales one with the customer columns,
        // keeping only the carry-over line and named lines. Nothing is recalculated and the order
        // itself is not written.
        copyLines(c, docKind(DocKind::DomesticOrder).lineTable, order.docNo, sales.lineTable, number, true,
                  true);
    });
    return number;
}

} // namespace mx
