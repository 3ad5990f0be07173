/*
 * Creates and edits receipts, payments and transfers, each a header row plus line rows whose
 * lowest-keyed line is the carry-over line holding the party's balance. lookupIn finds the party
 * by its exact code and, when storing, copies it into the header and its balance into the
 * carry-over line's rest. recalcMoneyIn calls it, then runs that balance down the remaining lines,
 * stamping each line and the header. recalculateMoney, recalculateMoneyForPosting and
 * previewMoneyRecalc share recalcMoneyIn; the preview passes store false, so neither the lookup
 * nor the recalculation writes. Each public writer runs its statements in one runTransaction.
 */
#include "moneydocument.h"
#include "admin/rights.h"

#include "domestic/docrows.h"
#include "domestic/document.h"

#include "data/connection.h"
#include "data/format.h"
#include "shell/session.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <optional>

namespace mx {

namespace {

// Only the first 80 characters of the summary are written to the header; the MoneyRecalcResult
// keeps the whole text.
const int kSummaryWidth = 80; // width of the header's summary column

// The scalar takes the first row of the ordered query, so this is the document's lowest line key.
// An empty string is read as a document without lines.
QString lineKeyOfCarryOver(Connection &c, const DocKindInfo &k, const QString &docNo) {
    return c
        .scalar(QStringLiteral("select intno from %1 where mainintno = :p1 order by intno").arg(k.lineTable),
                {{QStringLiteral("p1"), docNo}})
        .toString();
}

// Returns kCarryOverLocked when the document has no lines, when lineKey is the lowest-keyed line,
// or when the line's trimmed name equals kCarryOverName even on another line. An empty result lets
// the caller go on.
QString refuseCarryOver(Connection &c, const DocKindInfo &k, const QString &docNo, const QString &lineKey) {
    const QString first = lineKeyOfCarryOver(c, k, docNo);
    if (first.isEmpty())
        return kCarryOverLocked;
    const QVariant name = c.scalar(QStringLiteral("select spmc from %1 where intno = :p1").arg(k.lineTable),
                                   {{QStringLiteral("p1"), lineKey}});
    if (lineKey == first || name.toString().trimmed() == kCarryOverName)
        return kCarryOverLocked;
    return {};
}

// pass and cancel share the placeholder :p4, so both start false. A null name gives an empty line,
// and the new key comes from nextLineKey.
QString insertLine(Connection &c, const DocKindInfo &k, const QString &docNo, const QVariant &name) {
    const QString key = nextLineKey(c, k.lineTable);
    c.exec(QStringLiteral(
               "insert into %1 (intno, mainintno, spmc, pass, cancel) values (:p1, :p2, :p3, :p4, :p4)")
               .arg(k.lineTable),
           {{QStringLiteral("p1"), key},
            {QStringLiteral("p2"), docNo},
            {QStringLiteral("p3"), name},
            {QStringLiteral("p4"), false}});
    return key;
}

// The lookup inside the caller's transaction; with `store` false the party is only read.
MoneyParty lookupIn(Connection &c, DocKind kind, const QString &docNo, const QString &typedCode, bool store = true) {
    // With store false the function ends before the header and carry-over updates, so it only
    // reads. With store true it relies on the caller's transaction.
    const DocKindInfo &k = docKind(kind);
    MoneyParty p;
    // a customer the operator's customer window does not show is not found from his editor either
    if (kind != DocKind::Transfer && !mayNamePartyIn(c, partyTable(k.party), k.headerTable, docNo, typedCode)) {
        p.message = kind == DocKind::Receipt ? QStringLiteral("查无此客户号！") : QStringLiteral("查无此供应商号！");
        return p;
    }
    // The WHERE clause may match rows whose id differs from the typed code. The loop below keeps
    // only a row whose id equals typedCode exactly, and it takes the first such row.
    QSqlQuery q = c.exec(QStringLiteral("select * from %1 where id = :p1").arg(partyTable(k.party)),
                         {{QStringLiteral("p1"), typedCode}});
    QString tel, fax, addr;
    // suppliers keep no currency of their own
    const int currencyAt = q.record().indexOf(QStringLiteral("hbzl"));
    while (q.next()) {
        if (q.value(QStringLiteral("id")).toString() != typedCode)
            continue;
        p.found = true;
        p.intno = q.value(QStringLiteral("intno")).toString();
        p.id = q.value(QStringLiteral("id")).toString();
        p.name = q.value(QStringLiteral("name")).toString();
        p.persondeal = q.value(QStringLiteral("persondeal")).toString();
        if (currencyAt >= 0)
            p.hbzl = q.value(currencyAt).toString();
        p.balance = q.value(QStringLiteral("balance")).toDouble();
        tel = q.value(QStringLiteral("tel")).toString();
        fax = q.value(QStringLiteral("fax")).toString();
        addr = q.value(QStringLiteral("addr")).toString();
        break;
    }
    if (!p.found) {
        p.message = kind == DocKind::Receipt   ? QStringLiteral("查无此客户号！")
                    : kind == DocKind::Payment ? QStringLiteral("查无此供应商号！")
                                               : QStringLiteral("查无此银行号！");
        return p;
    }
    if (!store)
        return p;
    // A transfer has no separate party key, so both customerintno and customerid get the account's
    // id. persondeal, fax and addr are not written for it.
    if (kind == DocKind::Transfer) {
        // the transfer keeps the account's code as the party key, as its recalculation writes it
        c.exec(QStringLiteral("update %1 set customerintno = :p1, customerid = :p1, customername = :p2, "
                              "tel = :p3, balance = :p4 where intno = :p5")
                   .arg(k.headerTable),
               {{QStringLiteral("p1"), p.id},
                {QStringLiteral("p2"), p.name},
                {QStringLiteral("p3"), tel},
                {QStringLiteral("p4"), p.balance},
                {QStringLiteral("p5"), docNo}});
    } else {
        c.exec(QStringLiteral(
                   "update %1 set customerintno = :p1, customerid = :p2, customername = :p3, "
                   "persondeal = :p4, tel = :p5, fax = :p6, addr = :p7, balance = :p8 where intno = :p9")
                   .arg(k.headerTable),
               {{QStringLiteral("p1"), p.intno},
                {QStringLiteral("p2"), p.id},
                {QStringLiteral("p3"), p.name},
                {QStringLiteral("p4"), p.persondeal},
                {QStringLiteral("p5"), tel},
                {QStringLiteral("p6"), fax},
                {QStringLiteral("p7"), addr},
                {QStringLiteral("p8"), p.balance},
                {QStringLiteral("p9"), docNo}});
    }
    // The carry-over line's rest gets the fresh balance, which recalcMoneyIn then starts its
    // running balance from. A document without lines skips this step.
    const QString first = lineKeyOfCarryOver(c, k, docNo);
    if (!first.isEmpty())
        c.exec(QStringLiteral("update %1 set rest = :p1 where intno = :p2").arg(k.lineTable),
               {{QStringLiteral("p1"), p.balance}, {QStringLiteral("p2"), first}});
    return p;
}

} // namespace

bool isMoneyKind(DocKind kind) {
    return kind == DocKind::Receipt || kind == DocKind::Payment || kind == DocKind::Transfer;
}

QString createMoneyDocument(Connection &c, DocKind kind, Session &s, const QDate &today) {
    const DocKindInfo &k = docKind(kind);
    QString number;
    c.runTransaction([&] {
        number = takeDocNumber(c, numberKind(kind), today);
        c.exec(QStringLiteral(
                   "insert into %1 (intno, pass, cancel, billdate, opno1) values (:p1, :p2, :p2, :p3, :p4)")
                   .arg(k.headerTable),
               {{QStringLiteral("p1"), number},
                {QStringLiteral("p2"), false},
                {QStringLiteral("p3"), today},
                {QStringLiteral("p4"), s.OperatorNo}});
        // The carry-over line is inserted before the empty line. lineKeyOfCarryOver and
        // refuseCarryOver treat the lowest key as the carry-over line.
        insertLine(c, k, number, kCarryOverName);
        insertLine(c, k, number, QVariant());
    });
    return number;
}

QString addMoneyLine(Connection &c, DocKind kind, const QString &docNo) {
    QString key;
    c.runTransaction([&] { key = insertLine(c, docKind(kind), docNo, QVariant()); });
    return key;
}

// The delete also matches mainintno, so a key from another document deletes nothing and still
// returns an empty message.
QString deleteMoneyLine(Connection &c, DocKind kind, const QString &docNo, const QString &lineKey) {
    const DocKindInfo &k = docKind(kind);
    QString message;
    c.runTransaction([&] {
        message = refuseCarryOver(c, k, docNo, lineKey);
        if (message.isEmpty())
            c.exec(QStringLiteral("delete from %1 where intno = :p1 and mainintno = :p2").arg(k.lineTable),
                   {{QStringLiteral("p1"), lineKey}, {QStringLiteral("p2"), docNo}});
    });
    return message;
}

QString setLineAccount(Connection &c, DocKind kind, const QString &docNo, const QString &lineKey,
                       const QString &accountCode) {
    const DocKindInfo &k = docKind(kind);
    QString message;
    c.runTransaction([&] {
        message = refuseCarryOver(c, k, docNo, lineKey);
        // no code is no account chosen: the line stays as it is
        if (!message.isEmpty() || lineKey.isEmpty() || accountCode.isEmpty())
            return;
        QSqlQuery q = c.exec(QStringLiteral("select id, name, hbzl from bank where id = :p1"),
                             {{QStringLiteral("p1"), accountCode}});
        // Only an exact id match is used. The account's id, name and hbzl go into sphh, spmc and
        // spec, so spec holds the sending account's currency, which defaultTransferRate compares.
        while (q.next()) {
            if (q.value(0).toString() != accountCode)
                continue;
            c.exec(QStringLiteral("update %1 set sphh = :p1, spmc = :p2, spec = :p3 where intno = :p4")
                       .arg(k.lineTable),
                   {{QStringLiteral("p1"), q.value(0)},
                    {QStringLiteral("p2"), q.value(1)},
                    {QStringLiteral("p3"), q.value(2)},
                    {QStringLiteral("p4"), lineKey}});
            return;
        }
        message = QStringLiteral("查无此银行编号！");
    });
    return message;
}

// Works on trandetail only. No update happens for an empty currency, a missing line, a currency
// mismatch, or a rate that is already non-zero.
void defaultTransferRate(Connection &c, const QString &lineKey, const QString &receivingCurrency) {
    const QString currency = receivingCurrency.trimmed();
    if (currency.isEmpty())
        return;
    c.runTransaction([&] {
        QSqlQuery q = c.exec(QStringLiteral("select spec, rebate from trandetail where intno = :p1"),
                             {{QStringLiteral("p1"), lineKey}});
        // Both sides are trimmed. For example, spec "RMB " with currency "RMB" and rebate 0 sets
        // the rebate to 1.0, while a rebate of 6.5 stays.
        if (!q.next() || q.value(0).toString().trimmed() != currency || q.value(1).toDouble() != 0)
            return;
        c.exec(QStringLiteral("update trandetail set rebate = :p1 where intno = :p2"),
               {{QStringLiteral("p1"), 1.0}, {QStringLiteral("p2"), lineKey}});
    });
}

MoneyParty lookupMoneyParty(Connection &c, DocKind kind, const QString &docNo, const QString &typedCode) {
    MoneyParty p;
    c.runTransaction([&] { p = lookupIn(c, kind, docNo, typedCode); });
    return p;
}

// Receipt and payment have their own wording, and every other kind, transfer included, takes the
// default branch.
QString moneySummary(DocKind kind, const QString &partyName, const QStringList &lineNames) {
    QString prefix;
    switch (kind) {
    case DocKind::Receipt:
        prefix = QStringLiteral("客户") + partyName.trimmed() + QStringLiteral("付款到现金银行帐:");
        break;
    case DocKind::Payment:
        prefix = QStringLiteral("付款到供应商") + partyName.trimmed() + QStringLiteral("的现金银行帐:");
        break;
    default:
        prefix = QStringLiteral("转帐到银行帐") + partyName.trimmed() + QStringLiteral("的现金银行帐:");
        break;
    }
    // a separator goes before every name but the first line's, so a first line without a name
    // leaves the summary starting with one
    QString names;
    // Example: names {"", "A", "B"} give "、A、B", while {"A", "", "B"} give "A、B". An empty name
    // adds no separator of its own.
    for (int i = 0; i < lineNames.size(); ++i) {
        const QString n = lineNames[i].trimmed();
        if (n.isEmpty())
            continue;
        if (i > 0)
            names += QStringLiteral("、");
        names += n;
    }
    return prefix + names;
}

namespace {

// The recalculation's work on the header and lines as they stand, inside the caller's transaction;
// with `store` false it only works the figures out, from the party as it stands now.
void recalcMoneyIn(Connection &c, DocKind kind, const QString &docNo, const MoneyBoxes &boxes,
                   MoneyRecalcResult &r, bool store = true) {
    // r is reset first. The box name and currency stand unless the lookup finds the party. A
    // payment always keeps the box currency, since suppliers carry none.
    const DocKindInfo &k = docKind(kind);
    r = {};
    r.partyName = boxes.partyName;
    r.currency = boxes.currency;
    {
        const MoneyParty p = lookupIn(c, kind, docNo, boxes.partyCode, store);
        if (p.found) {
            r.partyName = p.name;
            if (kind != DocKind::Payment)
                r.currency = p.hbzl;
        } else {
            r.partyMessage = p.message;
        }
        const HeaderRow h = readHeader(c, kind, docNo);
        const QVector<LineRow> lines = readLines(c, kind, docNo);
        // the carry-over line holds the party's balance: as the lookup just stored it, or would
        double run = lines.isEmpty() ? 0.0 : (p.found && !store ? p.balance : lines.first().rest);
        QStringList names;
        const bool transfer = kind == DocKind::Transfer;
        // the lines take the party as the header gets it: looked up, not as typed in the name box
        const QString partyKey = transfer ? boxes.partyCode : h.customerintno;
        const QString partyId = transfer ? boxes.partyCode : h.customerid;
        const QString partyName = transfer ? r.partyName : h.customername;
        QString lineSql =
            QStringLiteral("update %1 set amount = :am, deduck = :dd, rest = :rest, customerintno = :ci, "
                           "customerid = :cid, customername = :cn, billdate = :bd, billname = :bn, "
                           "billtype = :bt")
                .arg(k.lineTable);
        if (kind != DocKind::Payment)
            lineSql += QStringLiteral(", hbzl = :hb");
        if (transfer)
            lineSql += QStringLiteral(", pay = :pay");
        // one statement for every line
        std::optional<Prepared> lineUpdate;
        // The statement is prepared once and reused for every line. In a preview it is never
        // prepared, and the loop only adds up figures.
        if (store)
            lineUpdate.emplace(c, lineSql + QStringLiteral(" where intno = :key"));
        // Index 0, the carry-over line, is skipped; it only supplies the starting balance.
        for (int i = 1; i < lines.size(); ++i) {
            const LineRow &l = lines[i];
            // every amount the line stores kept by the rule of stored amounts, the transfer's
            // money in worked out from the amount as kept
            const double amount = roundAmount(l.amount), deduck = roundAmount(l.deduck);
            double pay = l.pay;
            if (transfer) {
                // Example transfer: run 1000, amount 100, rebate 7.1 gives pay 710 and run 1710.
                // Receipt example: run 1000, amount 300, deduck 20 gives run 680.
                pay = roundAmount(amount * l.rebate);
                run = roundAmount(run + pay - deduck);
            } else {
                run = roundAmount(run - amount - deduck);
            }
            r.amount = roundAmount(r.amount + amount);
            r.deduck = roundAmount(r.deduck + deduck);
            // Outside a transfer, pay is the line's stored value, summed without being recomputed.
            r.pay = roundAmount(r.pay + pay);
            // names[0] is the first real line's name, which matches moneySummary's rule of no
            // separator before index 0.
            names << l.spmc;
            QVariantMap params = {
                {QStringLiteral("am"), amount},         {QStringLiteral("dd"), deduck},
                {QStringLiteral("rest"), run},          {QStringLiteral("ci"), partyKey},
                {QStringLiteral("cid"), partyId},       {QStringLiteral("cn"), partyName},
                {QStringLiteral("bd"), boxes.billDate}, {QStringLiteral("bn"), k.lineBillName},
                {QStringLiteral("bt"), k.billType},     {QStringLiteral("key"), l.intno}};
            if (kind != DocKind::Payment)
                params.insert(QStringLiteral("hb"), r.currency);
            if (transfer)
                params.insert(QStringLiteral("pay"), pay);
            if (lineUpdate)
                lineUpdate->run(params);
        }
        r.rest = run;
        // The header's stored balance stands in when the party was not found.
        r.balance = p.found ? p.balance : h.balance;
        r.summary = moneySummary(kind, r.partyName, names);

        QString sql =
            QStringLiteral("update %1 set amount = :am, rest = :rest, deduck = :dd, billdate = :bd, "
                           "summary = :sm, remark = :rm, employeename = :em")
                .arg(k.headerTable);
        QVariantMap params = {{QStringLiteral("am"), r.amount},
                              {QStringLiteral("rest"), r.rest},
                              {QStringLiteral("dd"), r.deduck},
                              {QStringLiteral("bd"), boxes.billDate},
                              {QStringLiteral("sm"), r.summary.left(kSummaryWidth)},
                              {QStringLiteral("rm"), boxes.remark},
                              {QStringLiteral("em"), boxes.employee},
                              {QStringLiteral("key"), docNo}};
        if (kind != DocKind::Payment) {
            sql += QStringLiteral(", hbzl = :hb");
            params.insert(QStringLiteral("hb"), r.currency);
        }
        // A transfer's header takes the typed code as its party key and id, as the lookup also
        // stores it.
        if (transfer) {
            sql += QStringLiteral(
                ", pay = :pay, customerintno = :ci, customerid = :ci, customername = :cn, djh = :djh");
            params.insert(QStringLiteral("pay"), r.pay);
            params.insert(QStringLiteral("ci"), boxes.partyCode);
            params.insert(QStringLiteral("cn"), r.partyName);
            params.insert(QStringLiteral("djh"), boxes.djh);
        }
        if (store)
            c.exec(sql + QStringLiteral(" where intno = :key"), params);
        // done is set even for a preview or an unknown party. Only the callers' early returns
        // leave it false.
        r.done = true;
    }
}

} // namespace

MoneyRecalcResult recalculateMoney(Connection &c, DocKind kind, const QString &docNo, const MoneyBoxes &boxes,
                                   bool editable) {
    MoneyRecalcResult r;
    r.partyName = boxes.partyName;
    r.currency = boxes.currency;
    // A read-only editor gets only its own box name and currency back, with done false, and
    // nothing is read.
    if (!editable)
        return r;
    c.runTransaction([&] {
        const HeaderRow before = readHeader(c, kind, docNo);
        // The check runs inside the transaction, so a document posted or deleted by another PC is
        // left untouched and the result is reset.
        if (!before.found || before.pass) {
            r = {};
            r.partyName = boxes.partyName;
            r.currency = boxes.currency;
            return;
        }
        recalcMoneyIn(c, kind, docNo, boxes, r);
    });
    return r;
}

// Runs without a transaction and writes nothing, so the figures may differ from what a later 刷新
// stores.
MoneyRecalcResult previewMoneyRecalc(Connection &c, DocKind kind, const QString &docNo, const MoneyBoxes &boxes) {
    MoneyRecalcResult r;
    r.partyName = boxes.partyName;
    r.currency = boxes.currency;
    const HeaderRow before = readHeader(c, kind, docNo);
    if (!before.found || before.pass)
        return r;
    recalcMoneyIn(c, kind, docNo, boxes, r, false);
    return r;
}

MoneyBoxes storedMoneyBoxes(Connection &c, DocKind kind, const QString &docNo) {
    MoneyBoxes b;
    QSqlQuery q =
        c.exec(QStringLiteral("select customerid, customername, hbzl, billdate, employeename, remark, djh "
                              "from %1 where intno = :p1")
                   .arg(docKind(kind).headerTable),
               {{QStringLiteral("p1"), docNo}});
    // A missing header gives empty boxes with a null date.
    if (!q.next())
        return b;
    b.partyCode = q.value(0).toString();
    b.partyName = q.value(1).toString();
    b.currency = q.value(2).toString();
    b.billDate = q.value(3).toDate();
    b.employee = q.value(4).toString();
    b.remark = q.value(5).toString();
    b.djh = q.value(6).toString();
    return b;
}

// There is no posted check here: the posting calls this after claiming the document, which is
// already marked posted by then.
MoneyRecalcResult recalculateMoneyForPosting(Connection &c, DocKind kind, const QString &docNo,
                                             const MoneyBoxes &boxes) {
    MoneyRecalcResult r;
    c.runTransaction([&] { recalcMoneyIn(c, kind, docNo, boxes, r); });
    return r;
}

void leaveMoneyEditor(Connection &c, DocKind kind, const QString &docNo, const MoneyBoxes &boxes, bool editable,
                      const QStringList &changed, bool openedNew) {
    if (!editable)
        return;
    const DocKindInfo &k = docKind(kind);
    c.runTransaction([&] {
        // any is invalid when the document has no line rows.
        const QVariant any =
            c.scalar(QStringLiteral("select intno from %1 where mainintno = :p1").arg(k.lineTable),
                     {{QStringLiteral("p1"), docNo}});
        // a stored document goes by 作废 alone
        if (!any.isValid() && openedNew) {
            // The pass = false condition keeps a header that another PC has posted meanwhile.
            c.exec(QStringLiteral("delete from %1 where intno = :p1 and pass = :p2").arg(k.headerTable),
                   {{QStringLiteral("p1"), docNo}, {QStringLiteral("p2"), false}});
            return;
        }
        // what the operator changed stays with the document kept, not only what 刷新 would save;
        // a box left as shown writes nothing (a NULL stays NULL)
        const QList<std::pair<QString, QVariant>> columns = {{QStringLiteral("billdate"), boxes.billDate},
                                                              {QStringLiteral("djh"), boxes.djh},
                                                              {QStringLiteral("employeename"), boxes.employee},
                                                              {QStringLiteral("remark"), boxes.remark},
                                                              {QStringLiteral("hbzl"), boxes.currency}};
        QStringList sets;
        QVariantMap params = {{QStringLiteral("key"), docNo}};
        // Placeholders are numbered by position among the columns kept. Example: changed
        // {"remark", "djh"} gives "djh = :v0, remark = :v1". hbzl is dropped for payments.
        for (const auto &[column, value] : columns) {
            if (!changed.contains(column) || (column == QLatin1String("hbzl") && kind == DocKind::Payment))
                continue;
            sets << QStringLiteral("%1 = :v%2").arg(column).arg(sets.size());
            params.insert(QStringLiteral("v%1").arg(sets.size() - 1), value);
        }
        // When no listed column changed, no statement is run.
        if (!sets.isEmpty())
            c.exec(QStringLiteral("update %1 set %2 where intno = :key").arg(k.headerTable, sets.join(QStringLiteral(", "))),
                   params);
    });
}

} // namespace mx
