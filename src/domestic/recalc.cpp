/*
 * Recalculates a goods document. recalcIn reads the header and lines, looks the party up, then
 * works out each line's quantity, prices, amount and running balance, starting from the carry-over
 * line. With store set it writes only the columns that change on the lines and the header;
 * otherwise it only works the figures out. recalculate runs it in its own transaction for an
 * editable editor and leaves a posted document alone. previewRecalculation runs it without
 * storing, recalculateForPosting runs it with only a date check, and storedBoxes reads the
 * header's boxes back for callers that have no editor values.
 */
#include "recalc.h"

#include "docrows.h"
#include "document.h"

#include "data/connection.h"
#include "data/errors.h"
#include "data/format.h"

#include <QSqlQuery>
#include <QSqlRecord>


namespace mx {

namespace {
// The width of the header's summary column.
constexpr int kSummaryWidth = 80;
} // namespace

// Trims each line name, drops the blank ones and joins the rest after the prefix with "、", so that
// blank lines leave no doubled separators: prefix "P" with names {" a ", "", "b"} gives "Pa、b".
QString summaryText(const QString &prefix, const QStringList &lineNames) {
    QStringList names;
    for (const QString &n : lineNames) {
        if (!n.trimmed().isEmpty())
            names << n.trimmed();
    }
    return prefix + names.join(QStringLiteral("、"));
}

namespace {

// The recalculation's work on the header and lines as they stand, inside the caller's transaction;
// with `store` false it only works the figures out, from the party as it stands now.
void recalcIn(Connection &c, DocKind kind, const QString &docNo, const HeaderBoxes &boxes, RecalcResult &r,
              bool store = true) {
    const DocKindInfo &k = docKind(kind);
    const bool customerSide = k.party == PartySide::Customer;
    // Resets every field of the result, then starts the boxes from the caller's, so that a box the
    // party lookup does not fill keeps what the editor passed.
    r = {};
    r.boxes = boxes;
    HeaderRow header;
    {
        // The stored header is read before the lookup, because it is what a refused party code
        // falls back to; with no header row, found stays false and the fields stay empty.
        QSqlQuery q = c.exec(QStringLiteral("select customerintno, customerid, customername, balance from %1 "
                                            "where intno = :p1")
                                 .arg(k.headerTable),
                             {{QStringLiteral("p1"), docNo}});
        if (q.next()) {
            header.found = true;
            header.customerintno = q.value(0).toString();
            header.customerid = q.value(1).toString();
            header.customername = q.value(2).toString();
            header.balance = q.value(3).toDouble();
        }
    }
    // The lookup gets the same store flag that decides whether this function writes anything.
    const PartyLookup party = lookupPartyIn(c, kind, docNo, boxes.partyCode, store);
    if (party.found) {
        r.boxes.partyName = party.name;
        r.boxes.contact = party.persondeal;
        // Only the customer side takes its currency from the party; the supplier side keeps the
        // currency from the boxes.
        if (customerSide)
            r.boxes.currency = party.hbzl;
        // the header as the lookup has just written it
        header.customerintno = party.intno;
        header.customerid = party.id;
        header.customername = party.name;
        header.balance = party.balance;
    } else {
        r.partyMessage = party.message;
        // a refused code never heads the document, or the next lookup would take it as its own
        if (party.refused) {
            // The refused code and name are replaced by the ones the header already stores.
            r.boxes.partyCode = header.customerid;
            r.boxes.partyName = header.customername;
        }
    }
    QVector<LineRow> lines;
    // Filled only when storing; it is pushed in the same loop as lines, so storedLines[i] is the
    // stored form of lines[i].
    QVector<QSqlRecord> storedLines; // each line as stored, for writing only what changes
    {
        QSqlQuery q = c.exec(QStringLiteral("select * from %1 where mainintno = :p1 order by intno").arg(k.lineTable),
                             {{QStringLiteral("p1"), docNo}});
        const QSqlRecord rec = q.record();
        // Column positions are looked up once from the result's record, not by name on every row.
        const QList<int> at = {rec.indexOf(QStringLiteral("intno")),   rec.indexOf(QStringLiteral("ss")),
                               rec.indexOf(QStringLiteral("sl_s")),    rec.indexOf(QStringLiteral("sl")),
                               rec.indexOf(QStringLiteral("rebate")),  rec.indexOf(QStringLiteral("dj_n")),
                               rec.indexOf(QStringLiteral("dj_w")),    rec.indexOf(QStringLiteral("taxrate")),
                               rec.indexOf(QStringLiteral("deduck")),  rec.indexOf(QStringLiteral("pay")),
                               rec.indexOf(QStringLiteral("spmc")),    rec.indexOf(QStringLiteral("rest"))};
        while (q.next()) {
            if (store)
                storedLines.push_back(q.record());
            LineRow l;
            l.intno = q.value(at[0]).toString();
            l.ss = q.value(at[1]).toDouble();
            l.sl_s = q.value(at[2]).toDouble();
            l.sl = q.value(at[3]).toDouble();
            l.rebate = q.value(at[4]).toDouble();
            l.dj_n = q.value(at[5]).toDouble();
            l.dj_w = q.value(at[6]).toDouble();
            l.taxrate = q.value(at[7]).toDouble();
            l.deduck = q.value(at[8]).toDouble();
            l.pay = q.value(at[9]).toDouble();
            l.spmc = q.value(at[10]).toString();
            l.rest = q.value(at[11]).toDouble();
            lines.push_back(l);
        }
    }

    // the carry-over line holds the party's balance: as the lookup just stored it, or would
    double running = lines.isEmpty() ? 0.0 : (party.found && !store ? party.balance : lines.first().rest);
    // The totals cover the document lines only; the carry-over line at index 0 just seeds the
    // running balance.
    double amount = 0, deduck = 0, pay = 0, cartons = 0, quantity = 0;
    QString discount = QStringLiteral("100");
    QStringList names;
    // Index 0 is the carry-over line: it is never rewritten, and its rest is only read as the
    // starting balance.
    for (int i = 1; i < lines.size(); ++i) {
        const LineRow &l = lines[i];
        double ss = l.ss;
        double sl = l.sl;
        // With both cartons and per-carton quantity set, the quantity is their product: 3 cartons
        // of 12 give sl 36. If either is zero, the typed sl stays and the line counts no cartons.
        if (l.ss != 0 && l.sl_s != 0)
            sl = l.ss * l.sl_s;
        else
            ss = 0;
        // The header's discount is taken from the last line whose rebate is not 100, with one
        // decimal (95 gives "95.0"); it stays "100" when every line is at 100.
        if (l.rebate != 100)
            discount = QString::number(l.rebate, 'f', 1);
        // prices as computed; every amount the line stores kept by the rule of stored amounts, so
        // that the totals, the posting and the ledgers all add the same figures
        double djR = 0, djT = 0, lineAmount = 0;
        // Customer side: the discount applies to dj_n and then tax is added. With dj_n 10, rebate
        // 90 and taxrate 13, djR is 9, djT is 10.17, and 36 pieces give 366.12. Supplier side: the
        // discount applies to dj_w, with no tax.
        if (customerSide) {
            djR = l.rebate / 100 * l.dj_n;
            djT = (100 + l.taxrate) / 100 * djR;
            lineAmount = roundAmount(sl * djT);
        } else {
            djR = l.rebate / 100 * l.dj_w;
            lineAmount = roundAmount(sl * djR);
        }
        const double lineDeduck = roundAmount(l.deduck), linePay = roundAmount(l.pay);
        // The running balance uses the same signs as postedBalanceChange. For the default kinds,
        // starting at 100 with amount 366.12, deduck 0 and pay 200 gives 266.12. Sales returns
        // subtract all three figures; purchase returns subtract only the amount.
        switch (kind) {
        case DocKind::SalesReturn:
            running = roundAmount(running - lineAmount - lineDeduck - linePay);
            break;
        case DocKind::PurchaseReturn:
            running = roundAmount(running - lineAmount);
            break;
        default:
            running = roundAmount(running + lineAmount + lineDeduck - linePay);
            break;
        }
        amount = roundAmount(amount + lineAmount);
        cartons += ss;
        quantity += sl;
        // Purchase returns leave the header's deduck and pay totals at zero, while each line still
        // stores its own rounded figures.
        if (kind != DocKind::PurchaseReturn) {
            deduck = roundAmount(deduck + lineDeduck);
            pay = roundAmount(pay + linePay);
        }
        // only the columns whose figure or stamp really changes
        QList<std::pair<QString, QVariant>> values = {{QStringLiteral("ss"), ss},
                                                      {QStringLiteral("sl"), sl},
                                                      {QStringLiteral("dj_r"), djR},
                                                      {QStringLiteral("amount"), lineAmount},
                                                      {QStringLiteral("deduck"), lineDeduck},
                                                      {QStringLiteral("pay"), linePay},
                                                      {QStringLiteral("rest"), running},
                                                      {QStringLiteral("bankid"), boxes.bankId},
                                                      {QStringLiteral("customerintno"), header.customerintno},
                                                      {QStringLiteral("customerid"), header.customerid},
                                                      {QStringLiteral("customername"), header.customername},
                                                      {QStringLiteral("billdate"), boxes.billDate},
                                                      {QStringLiteral("billname"), k.lineBillName},
                                                      {QStringLiteral("billtype"), k.billType}};
        if (customerSide) {
            values.append({QStringLiteral("dj_t"), djT});
            values.append({QStringLiteral("hbzl"), r.boxes.currency});
        }
        // Each line is compared against its stored record, so only columns whose values differ are
        // written; a preview writes nothing.
        if (store)
            writeChangedColumns(c, k.lineTable, l.intno, values, storedLines[i]);
        names << l.spmc;
    }
    // The summary is cut to the width of the header's column.
    r.summary = summaryText(k.summaryPrefix, names).left(kSummaryWidth);
    r.discountText = discount;

    QList<std::pair<QString, QVariant>> values = {{QStringLiteral("amount"), amount},
                                                  {QStringLiteral("rest"), running},
                                                  {QStringLiteral("deduck"), deduck},
                                                  {QStringLiteral("pay"), pay},
                                                  {QStringLiteral("hjss"), cartons},
                                                  {QStringLiteral("hjsl"), quantity},
                                                  {QStringLiteral("customerid"), r.boxes.partyCode},
                                                  {QStringLiteral("customername"), r.boxes.partyName},
                                                  {QStringLiteral("persondeal"), r.boxes.contact},
                                                  {QStringLiteral("rebate"), discount.toDouble()},
                                                  {QStringLiteral("billdate"), r.boxes.billDate},
                                                  {QStringLiteral("summary"), r.summary},
                                                  {QStringLiteral("bankid"), r.boxes.bankId},
                                                  {QStringLiteral("employeename"), r.boxes.employee},
                                                  {QStringLiteral("djh"), r.boxes.ownNumber},
                                                  {QStringLiteral("remark"), r.boxes.note}};
    // These header columns exist only on the customer side, as in storedBoxes.
    if (customerSide) {
        values.append({QStringLiteral("hbzl"), r.boxes.currency});
        values.append({QStringLiteral("taxrate"), r.boxes.taxRate});
        values.append({QStringLiteral("freightname"), r.boxes.freightName});
        values.append({QStringLiteral("freighttel"), r.boxes.freightTel});
    }
    // the header as it stands after the lookup's write: only what this run changes is written
    if (store)
        writeChangedColumns(c, k.headerTable, docNo, values);

    // the totals as just stored (or as they would be)
    r.amount = amount;
    // balance is the party's balance from the lookup, or the header's stored one; rest is the
    // running balance after the last line.
    r.balance = header.balance;
    r.rest = running;
    r.pay = pay;
    r.deduck = deduck;
    r.hjss = cartons;
    r.hjsl = quantity;
}

} // namespace

// A read-only editor gets ReadOnly, and a customer-side editor with no current line gets
// NoCurrentLine, both without touching the database. An invalid date throws ConvertError before
// any transaction starts.
RecalcResult recalculate(Connection &c, DocKind kind, const QString &docNo, const EditorState &editor) {
    const DocKindInfo &k = docKind(kind);
    RecalcResult r;
    r.boxes = editor.boxes;
    if (!editor.editable) {
        r.outcome = RecalcOutcome::ReadOnly;
        return r;
    }
    if (k.party == PartySide::Customer && editor.currentLineKey.isEmpty()) {
        r.outcome = RecalcOutcome::NoCurrentLine;
        return r;
    }
    if (!editor.boxes.billDate.isValid())
        throw ConvertError(QStringLiteral("日期无效"));
    c.runTransaction([&] {
        // a document posted meanwhile by another PC keeps the figures it was posted with
        if (isPosted(c, kind, docNo)) {
            r = {};
            r.boxes = editor.boxes;
            r.outcome = RecalcOutcome::ReadOnly;
            return;
        }
        recalcIn(c, kind, docNo, editor.boxes, r);
    });
    return r;
}

// Runs no transaction and no date check, and stores nothing; a posted document or a non-editable
// editor gets ReadOnly, with the boxes passed back unchanged.
RecalcResult previewRecalculation(Connection &c, DocKind kind, const QString &docNo, const EditorState &editor) {
    RecalcResult r;
    r.boxes = editor.boxes;
    if (!editor.editable || isPosted(c, kind, docNo)) {
        r.outcome = RecalcOutcome::ReadOnly;
        return r;
    }
    recalcIn(c, kind, docNo, editor.boxes, r, false);
    return r;
}

// A missing header row gives default boxes. The customer side selects four more columns, which are
// read at positions 8 to 11.
HeaderBoxes storedBoxes(Connection &c, DocKind kind, const QString &docNo) {
    const DocKindInfo &k = docKind(kind);
    const bool customerSide = k.party == PartySide::Customer;
    HeaderBoxes b;
    QSqlQuery q =
        c.exec(QStringLiteral("select customerid, customername, persondeal, billdate, bankid, "
                              "employeename, djh, remark%1 from %2 where intno = :p1")
                   .arg(customerSide ? QStringLiteral(", hbzl, taxrate, freightname, freighttel") : QString(),
                        k.headerTable),
               {{QStringLiteral("p1"), docNo}});
    if (!q.next())
        return b;
    b.partyCode = q.value(0).toString();
    b.partyName = q.value(1).toString();
    b.contact = q.value(2).toString();
    b.billDate = q.value(3).toDate();
    b.bankId = q.value(4).toString();
    b.employee = q.value(5).toString();
    b.ownNumber = q.value(6).toString();
    b.note = q.value(7).toString();
    if (customerSide) {
        b.currency = q.value(8).toString();
        b.taxRate = q.value(9).toDouble();
        b.freightName = q.value(10).toString();
        b.freightTel = q.value(11).toString();
    }
    return b;
}

// Unlike recalculate, this does no editable, current-line or posted check, only the date check,
// which throws ConvertError. The result is whatever recalcIn leaves in it.
RecalcResult recalculateForPosting(Connection &c, DocKind kind, const QString &docNo,
                                   const HeaderBoxes &boxes) {
    RecalcResult r;
    if (!boxes.billDate.isValid())
        throw ConvertError(QStringLiteral("日期无效"));
    c.runTransaction([&] { recalcIn(c, kind, docNo, boxes, r); });
    return r;
}

} // namespace mx
