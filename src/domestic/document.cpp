/*
 * Carries out the document-level actions of the goods editor: creating a numbered document with
 * its carry-over line, picking the default account and customer codes, looking up a party and
 * storing it in the header, adding blank lines, spreading a header rate over the lines, and
 * removing blank lines or a whole unfilled new document. Most actions wrap their statements in
 * Connection::runTransaction, while lookupPartyIn and deleteUnfilledUnposted run inside the
 * caller's transaction. Reads and change-only writes go through docrows (codeExists,
 * writeChangedColumns, Prepared). filledLineCondition supplies the SQL test that both deletion
 * paths share.
 */
#include "document.h"
#include "admin/rights.h"

#include "docrows.h"

#include "data/connection.h"
#include "shell/session.h"

#include <QSqlQuery>

namespace mx {

NumberKind numberKind(DocKind kind) {
    switch (kind) {
    case DocKind::Sales:
        return NumberKind::Sales;
    case DocKind::Purchase:
        return NumberKind::Purchase;
    case DocKind::DomesticOrder:
        return NumberKind::DomesticOrder;
    case DocKind::SalesReturn:
        return NumberKind::SalesReturn;
    case DocKind::PurchaseReturn:
        return NumberKind::PurchaseReturn;
    case DocKind::Receipt:
        return NumberKind::Receipt;
    case DocKind::Payment:
        return NumberKind::Payment;
    case DocKind::Transfer:
        return NumberKind::Transfer;
    }
    // Reached only for a value outside the enum.
    return NumberKind::Sales;
}

QString documentAccountCode(Connection &c) {
    const QString usual = QStringLiteral("101");
    return codeExists(c, QStringLiteral("bank"), usual) ? usual : QString();
}

QString defaultAccountCode(Connection &c) {
    const QString usual = documentAccountCode(c);
    if (!usual.isEmpty())
        return usual;
    // Takes the id of the row with the lowest intno; an empty bank table yields a null value,
    // which reads as an empty code.
    return c.scalar(QStringLiteral("select id from bank where intno = (select min(intno) from bank)"))
        .toString();
}

QString defaultCustomerCode(Connection &c) {
    const QString usual = QStringLiteral("1");
    return codeExists(c, QStringLiteral("customer"), usual) ? usual : QString();
}

NewDocument createNewDocument(Connection &c, DocKind kind, Session &s, const QDate &today) {
    const DocKindInfo &k = docKind(kind);
    NewDocument doc;
    c.runTransaction([&] {
        // Cleared at the start of the body, in case the body runs more than once, so nothing set
        // by an earlier run carries over.
        doc = {};
        // A purchase return starts with no account; every other kind takes documentAccountCode,
        // which may also be empty.
        if (kind != DocKind::PurchaseReturn)
            doc.bankId = documentAccountCode(c);
        if (k.party == PartySide::Customer)
            doc.partyCode = defaultCustomerCode(c);
        if (kind == DocKind::Sales || kind == DocKind::DomesticOrder)
            doc.note = c.scalar(QStringLiteral("select remark2 from config")).toString();
        // The line key is taken before the number, inside the same transaction as the two inserts.
        const QString lineKey = nextLineKey(c, k.lineTable);
        // the number last: every PC opening a document of the kind waits for its counter until
        // this transaction commits, so the reads above are done before it is taken
        doc.number = takeDocNumber(c, numberKind(kind), today);
        // p2 fills both pass and cancel with false; only a purchase stores its account in bankid,
        // and the other kinds store NULL even though doc.bankId still goes back to the editor.
        c.exec(QStringLiteral("insert into %1 (intno, pass, cancel, billdate, opno1, bankid) "
                              "values (:p1, :p2, :p2, :p3, :p4, :p5)")
                   .arg(k.headerTable),
               {{QStringLiteral("p1"), doc.number},
                {QStringLiteral("p2"), false},
                {QStringLiteral("p3"), today},
                {QStringLiteral("p4"), s.OperatorNo},
                {QStringLiteral("p5"), kind == DocKind::Purchase ? QVariant(doc.bankId) : QVariant()}});
        // The carry-over line is created without any figures and is marked only by its name.
        c.exec(QStringLiteral(
                   "insert into %1 (intno, mainintno, spmc, pass, cancel) values (:p1, :p2, :p3, :p4, :p4)")
                   .arg(k.lineTable),
               {{QStringLiteral("p1"), lineKey},
                {QStringLiteral("p2"), doc.number},
                {QStringLiteral("p3"), kCarryOverName},
                {QStringLiteral("p4"), false}});
    });
    return doc;
}

// The lookup's work inside the caller's transaction; with `store` false it only reads.
PartyLookup lookupPartyIn(Connection &c, DocKind kind, const QString &docNo, const QString &typedCode, bool store) {
    const DocKindInfo &k = docKind(kind);
    const bool customer = k.party == PartySide::Customer;
    PartyLookup p;
    // a party the operator's party window does not show is not found from his editor either
    if (!mayNamePartyIn(c, partyTable(k.party), k.headerTable, docNo, typedCode)) {
        p.message = customer ? QStringLiteral("查无此客户号！") : QStringLiteral("查无此供应商号！");
        p.refused = true;
        return p;
    }
    // hbzl is selected only on the customer side, which is why index 8 is read only when customer
    // is true.
    QSqlQuery q = c.exec(
        QStringLiteral("select id, intno, name, persondeal, tel, fax, addr, balance%1 from %2 where id = :p1")
            .arg(customer ? QStringLiteral(", hbzl") : QString(), partyTable(k.party)),
        {{QStringLiteral("p1"), typedCode}});
    // The first row whose id equals the typed text exactly is taken; rows the database's "="
    // matched with different text are passed over.
    while (q.next()) {
        if (q.value(0).toString() != typedCode)
            continue;
        p.found = true;
        p.id = q.value(0).toString();
        p.intno = q.value(1).toString();
        p.name = q.value(2).toString();
        p.persondeal = q.value(3).toString();
        p.tel = q.value(4).toString();
        p.fax = q.value(5).toString();
        p.addr = q.value(6).toString();
        p.balance = q.value(7).toDouble();
        if (customer)
            p.hbzl = q.value(8).toString();
        break;
    }
    if (!p.found) {
        p.message = customer ? QStringLiteral("查无此客户号！") : QStringLiteral("查无此供应商号！");
        return p;
    }
    // With store, the header takes only the party columns that changed, then the carry-over line
    // (the document's lowest intno) takes the balance as rest; the rest condition skips that
    // update when rest already holds the balance, so that run changes 0 rows.
    if (!store)
        return p;
    // only what the party changed since the document last took it
    writeChangedColumns(c, k.headerTable, docNo,
                        {{QStringLiteral("customerintno"), p.intno},
                         {QStringLiteral("customerid"), p.id},
                         {QStringLiteral("customername"), p.name},
                         {QStringLiteral("persondeal"), p.persondeal},
                         {QStringLiteral("tel"), p.tel},
                         {QStringLiteral("fax"), p.fax},
                         {QStringLiteral("addr"), p.addr},
                         {QStringLiteral("balance"), p.balance}});
    // the first line is the carry-over line
    Prepared(c,
             QStringLiteral(
                 "update %1 set rest = :p1 where intno = (select min(intno) from %1 where mainintno = :p2) "
                 "and (rest is null or rest <> :p3)")
                 .arg(k.lineTable))
        .run({{QStringLiteral("p1"), p.balance}, {QStringLiteral("p2"), docNo}, {QStringLiteral("p3"), p.balance}});
    return p;
}

QString partyNotFound(Connection &c, DocKind kind, const QString &docNo, const QString &typedCode) {
    const DocKindInfo &k = docKind(kind);
    const bool customer = k.party == PartySide::Customer;
    // Empty only when both checks pass; a refused code and an unknown code get the same message.
    if (mayNamePartyIn(c, partyTable(k.party), k.headerTable, docNo, typedCode) &&
        codeExists(c, partyTable(k.party), typedCode))
        return {};
    return customer ? QStringLiteral("查无此客户号！") : QStringLiteral("查无此供应商号！");
}

PartyLookup lookupParty(Connection &c, DocKind kind, const QString &docNo, const QString &typedCode) {
    PartyLookup p;
    c.runTransaction([&] { p = lookupPartyIn(c, kind, docNo, typedCode, true); });
    return p;
}

bool isDocumentStored(Connection &c, DocKind kind, const QString &docNo) {
    // Any count above 0 counts as stored.
    return c.scalar(QStringLiteral("select count(*) from %1 where intno = :p1").arg(docKind(kind).headerTable),
                    {{QStringLiteral("p1"), docNo}})
               .toInt() > 0;
}

QString filledLineCondition(DocKind kind) {
    const DocKindInfo &k = docKind(kind);
    // Example for a transfer, which is not goods: the texts are spmc, sphh, remark and spec, the
    // figures deduck, pay, amount and rebate, giving "(coalesce(trim(spmc),'') <> '' or … or
    // coalesce(rebate,0) <> 0)"; a text of only blanks or a NULL figure does not count as filled.
    QStringList texts = {QStringLiteral("spmc"), QStringLiteral("sphh"), QStringLiteral("remark")};
    QStringList figures = {QStringLiteral("deduck"), QStringLiteral("pay")};
    if (k.goods) {
        texts << QStringLiteral("spintno") << QStringLiteral("pvid");
        figures << QStringLiteral("ss") << QStringLiteral("sl_s") << QStringLiteral("sl") << QStringLiteral("dj_n")
                << QStringLiteral("dj_w");
    } else {
        figures << QStringLiteral("amount");
        // a transfer's line also takes the currency it sends and the rate
        if (kind == DocKind::Transfer) {
            texts << QStringLiteral("spec");
            figures << QStringLiteral("rebate");
        }
    }
    QStringList filled;
    for (const QString &col : texts)
        filled << QStringLiteral("coalesce(trim(%1),'') <> ''").arg(col);
    for (const QString &col : figures)
        filled << QStringLiteral("coalesce(%1,0) <> 0").arg(col);
    return QLatin1Char('(') + filled.join(QStringLiteral(" or ")) + QLatin1Char(')');
}

int deleteEmptyLines(Connection &c, DocKind kind, const QString &docNo, const QStringList &addedKeys) {
    const DocKindInfo &k = docKind(kind);
    // With no added keys, it returns without touching the database.
    if (addedKeys.isEmpty())
        return 0;
    QStringList keys;
    QVariantMap params{{QStringLiteral("p1"), docNo}, {QStringLiteral("p2"), false}};
    // Each key gets its own placeholder, so two keys give "intno in (:k0,:k1)" with k0 and k1
    // bound.
    for (int i = 0; i < addedKeys.size(); ++i) {
        keys << QStringLiteral(":k%1").arg(i);
        params.insert(QStringLiteral("k%1").arg(i), addedKeys[i]);
    }
    int deleted = 0;
    c.runTransaction([&] {
        // The multi-argument arg() fills %1 to %4 in order; the exists clause deletes nothing
        // unless the header's pass equals false, so a NULL pass also keeps the lines.
        deleted = c.exec(QStringLiteral("delete from %1 where mainintno = :p1 and intno in (%4) and not %3 and "
                                        "exists (select 1 from %2 where intno = :p1 and pass = :p2)")
                             .arg(k.lineTable, k.headerTable, filledLineCondition(kind), keys.join(QLatin1Char(','))),
                         params)
                      .numRowsAffected();
    });
    return deleted;
}

QString addEmptyLine(Connection &c, DocKind kind, const QString &docNo) {
    const QString table = docKind(kind).lineTable;
    QString key;
    c.runTransaction([&] {
        key = nextLineKey(c, table);
        c.exec(
            QStringLiteral("insert into %1 (intno, mainintno, rebate, taxrate) values (:p1, :p2, :p3, :p4)")
                .arg(table),
            {{QStringLiteral("p1"), key},
             {QStringLiteral("p2"), docNo},
             {QStringLiteral("p3"), 100},
             {QStringLiteral("p4"), 0}});
    });
    return key;
}

void applyRateToLines(Connection &c, DocKind kind, const QString &docNo, bool discount, double rate,
                      const QString &carryOverKey) {
    // Only these two column names can be spliced in; this runs in no transaction of its own.
    const QString column = discount ? QStringLiteral("rebate") : QStringLiteral("taxrate");
    c.exec(
        QStringLiteral("update %1 set %2=:p1 where mainintno=:p2 and intno<>:p3")
            .arg(docKind(kind).lineTable, column),
        {{QStringLiteral("p1"), rate}, {QStringLiteral("p2"), docNo}, {QStringLiteral("p3"), carryOverKey}});
}

bool deleteUnfilledUnposted(Connection &c, const QString &headerTable, const QString &lineTable, const QString &docNo,
                            const QString &filled, bool carryOver) {
    // Goes on only when exactly one header row with this key is unposted, pass false or NULL.
    if (c.scalar(QStringLiteral("select count(*) from %1 where intno = :p1 and (pass is null or pass = :p2)")
                     .arg(headerTable),
                 {{QStringLiteral("p1"), docNo}, {QStringLiteral("p2"), false}})
            .toInt() != 1)
        return false;
    const QString firstLine =
        carryOver ? QStringLiteral(" and intno <> (select min(intno) from %1 where mainintno = :p1)").arg(lineTable)
                  : QString();
    if (c.scalar(QStringLiteral("select count(*) from %1 where mainintno = :p1 and (%2)%3")
                     .arg(lineTable, filled, firstLine),
                 {{QStringLiteral("p1"), docNo}})
            .toInt() > 0)
        return false;
    // Lines are deleted before their header, both inside the caller's transaction.
    c.exec(QStringLiteral("delete from %1 where mainintno = :p1").arg(lineTable), {{QStringLiteral("p1"), docNo}});
    c.exec(QStringLiteral("delete from %1 where intno = :p1").arg(headerTable), {{QStringLiteral("p1"), docNo}});
    return true;
}

bool discardUnfilledNewDocument(Connection &c, DocKind kind, const QString &docNo, bool openedNew) {
    // Without openedNew, it returns false and reads nothing.
    if (!openedNew)
        return false;
    const DocKindInfo &k = docKind(kind);
    bool discarded = false;
    c.runTransaction([&] {
        discarded = deleteUnfilledUnposted(c, k.headerTable, k.lineTable, docNo, filledLineCondition(kind), true);
        // as 作废 of a new document, where the kind gives numbers back
        if (discarded)
            giveBackDocNumber(c, numberKind(kind), docNo, QDate::currentDate());
    });
    return discarded;
}

} // namespace mx
