/*
 * Database reads and writes behind the export editors and lists, each aimed at the header and line
 * tables that exportKind gives for a quotation, order or shipping document. Taking a number and
 * storing the new header, adding a line, the closing delete of blank lines, the customer lookup
 * and the discard of an unfilled new document each run inside one Connection::runTransaction, so
 * their steps go together. Lookups by code (customer, sample) compare the code read back with the
 * typed text before they take a row. No widgets are touched.
 */
#include "exportrows.h"

#include "admin/rights.h"
#include "data/connection.h"
#include "domestic/billkinds.h"
#include "domestic/docnumber.h"
#include "domestic/document.h"

#include <QSqlQuery>

namespace mx {

// Each of the three descriptors is built once, on the first call, and a reference to it is
// returned, so a caller may keep that reference for the rest of the run.
const ExportWindowInfo &exportWindow(ExportKind kind) {
    static const ExportWindowInfo q{QStringLiteral("Tfrbjdetail"),
                                    QStringLiteral("报价明细单"),
                                    QStringLiteral("Tfrbjlist"),
                                    QStringLiteral("查询报价单"),
                                    QStringLiteral("bjdetail"),
                                    QStringLiteral("bjlist"),
                                    53};
    static const ExportWindowInfo o{QStringLiteral("Tfrplandetail"),
                                    QStringLiteral("订货明细单"),
                                    QStringLiteral("Tfrplanlist"),
                                    QStringLiteral("查询订货单"),
                                    QStringLiteral("plandetail"),
                                    QStringLiteral("planlist"),
                                    10};
    static const ExportWindowInfo s{QStringLiteral("Tfroutwdetail"),
                                    QStringLiteral("出口单证明细单"),
                                    QStringLiteral("Tfroutwlist"),
                                    QStringLiteral("查询出口单证"),
                                    QStringLiteral("outwdetail"),
                                    QStringLiteral("outwlist"),
                                    51};
    switch (kind) {
    case ExportKind::Quotation:
        return q;
    case ExportKind::Order:
        return o;
    case ExportKind::Shipping:
        // Shipping leaves the switch and falls to the return below, so any value not listed above
        // also yields the shipping descriptor.
        break;
    }
    return s;
}

// Only the exact texts "10" and "51" are matched; "53", an empty string or a padded "10 " all give
// Quotation.
ExportKind exportKindOfBillType(const QString &billType) {
    if (billType == QLatin1String("10"))
        return ExportKind::Order;
    if (billType == QLatin1String("51"))
        return ExportKind::Shipping;
    return ExportKind::Quotation;
}

QString createExportDocument(Connection &c, ExportKind kind, const QDate &today) {
    const ExportKindInfo &k = exportKind(kind);
    QString no;
    c.runTransaction([&] {
        no = takeDocNumber(c, k.numberKind, today);
        // :p2 is bound once and used for both pass and cancel, so the new header is stored neither
        // posted nor voided.
        c.exec(QStringLiteral("insert into %1 (intno, pass, cancel, billdate) values (:p1, :p2, :p2, :p3)")
                   .arg(k.headerTable),
               {{QStringLiteral("p1"), no},
                {QStringLiteral("p2"), false},
                {QStringLiteral("p3"), c.toDb(today)}});
    });
    return no;
}

QString addExportLine(Connection &c, ExportKind kind, const QString &docNo) {
    const QString table = exportKind(kind).lineTable;
    QString key;
    c.runTransaction([&] {
        // The key comes from the whole line table, not from this document's lines, and is taken in
        // the same transaction as the insert. Only intno and mainintno are set; every other column
        // keeps its default.
        key = nextLineKey(c, table);
        c.exec(QStringLiteral("insert into %1 (intno, mainintno) values (:p1, :p2)").arg(table),
               {{QStringLiteral("p1"), key}, {QStringLiteral("p2"), docNo}});
    });
    return key;
}

int deleteEmptyExportLines(Connection &c, ExportKind kind, const QString &docNo, const QStringList &addedKeys) {
    const ExportKindInfo &k = exportKind(kind);
    // Nothing is sent for an empty list, and that also keeps the statement from ending up with an
    // empty "in ()".
    if (addedKeys.isEmpty())
        return 0;
    QStringList keys;
    QVariantMap params{{QStringLiteral("p1"), docNo}, {QStringLiteral("p2"), false}};
    // Each key gets its own named placeholder: keys ["A","B"] give ":k0,:k1", with k0 = "A" and k1
    // = "B". Key text is bound and never written into the SQL.
    for (int i = 0; i < addedKeys.size(); ++i) {
        keys << QStringLiteral(":k%1").arg(i);
        params.insert(QStringLiteral("k%1").arg(i), addedKeys[i]);
    }
    int deleted = 0;
    c.runTransaction([&] {
        // %1 is the line table, %2 the header table and %3 the placeholder list. The exists clause
        // deletes nothing once the header is posted (pass true) or gone, and only lines whose spmc
        // is empty or null are removed.
        deleted = c.exec(QStringLiteral("delete from %1 where mainintno = :p1 and intno in (%3) and "
                                        "(spmc = '' or spmc is null) and "
                                        "exists (select 1 from %2 where intno = :p1 and "
                                        "(pass is null or pass = :p2))")
                             .arg(k.lineTable, k.headerTable, keys.join(QLatin1Char(','))),
                         params)
                      .numRowsAffected();
    });
    // This is numRowsAffected's count, which Qt gives as -1 when the driver cannot tell.
    return deleted;
}

ExportCustomer lookupExportCustomer(Connection &c, ExportKind kind, const QString &docNo,
                                    const QString &code) {
    ExportCustomer r;
    c.runTransaction([&] {
        // Cleared at the start of the body, so a refusal from mayNameCustomerIn returns found =
        // false with every field empty.
        r = {};
        // a customer given to other operators only is not found from his editor, as in the sales editor
        if (!mayNameCustomerIn(c, exportKind(kind).headerTable, docNo, code))
            return;
        QSqlQuery q = c.exec(QStringLiteral("select intno, id, name, persondeal, tel, fax, addr, hbzl, "
                                            "sprate from customer where id = :p1"),
                             {{QStringLiteral("p1"), code}});
        // The database may return rows it counts equal to the code whose text still differs; those
        // are skipped, and the first exact match ends the loop through break.
        while (q.next()) {
            if (q.value(1).toString() != code)
                continue;
            r.found = true;
            r.intno = q.value(0).toString();
            r.id = q.value(1).toString();
            r.name = q.value(2).toString();
            r.persondeal = q.value(3).toString();
            // Trailing blanks are removed from the currency before it reaches the boxes.
            r.hbzl = q.value(7).toString().trimmed();
            r.sprate = q.value(8).toDouble();
            // The whole query row goes to the header, which is why tel, fax and addr are selected
            // though r does not keep them.
            writeHeaderCustomer(c, exportKind(kind).headerTable, docNo, q);
            break;
        }
    });
    return r;
}

namespace {
QStringList sampleColumns(ExportKind kind) {
    // The order matters: sampleLineFields reads the product query's values by position in this
    // list.
    QStringList cols = {"pvintno", "gsbh", "sphh", "spmc", "spmc1", "units", "spbzxh",
                        "spbzxh1", "l",    "w",    "h",    "sl_s",  "spds",  "spnh",
                        "spmz",    "spzz", "sptj", "dj_j", "dj",    "splbh"};
    if (kind == ExportKind::Quotation)
        cols << "l1"
             << "w1"
             << "h1";
    return cols;
}
} // namespace

QVariantMap sampleLineFields(Connection &c, ExportKind kind, const QString &code) {
    const QStringList cols = sampleColumns(kind);
    QVariantMap out;
    // The company code is tried first; the barcode is queried only when that found nothing.
    for (const char *by : {"gsbh", "barcode"}) {
        const QString column = QString::fromLatin1(by);
        // Column 0 is intno, columns 1 to cols.size() are the sample columns and the last is the
        // looked-up column. For an order's 20 columns the code read back is at index 21; for a
        // quotation's 23 it is at index 24.
        QSqlQuery q = c.exec(QStringLiteral("select intno, %1, %2 from product where %2 = :p1")
                                 .arg(cols.join(QLatin1Char(',')), column),
                             {{QStringLiteral("p1"), code}});
        while (q.next()) {
            if (q.value(cols.size() + 1).toString() != code)
                continue;
            // The product's own key becomes the line's spintno; each sample column keeps its name.
            out.insert(QStringLiteral("spintno"), q.value(0));
            for (int i = 0; i < cols.size(); ++i)
                out.insert(cols[i], q.value(i + 1));
            break;
        }
        if (!out.isEmpty())
            break;
    }
    // No sample matched: the empty map is returned without the provider lookup.
    if (out.isEmpty())
        return out;
    // the manufacturer's code, when the manufacturer is still there
    const QVariant pvid = c.scalar(QStringLiteral("select id from provider where intno = :p1"),
                                   {{QStringLiteral("p1"), out.value(QStringLiteral("pvintno"))}});
    // pvid is added only when the provider row exists; otherwise the key is absent from the map,
    // not set to null.
    if (pvid.isValid())
        out.insert(QStringLiteral("pvid"), pvid);
    // One carton.
    out.insert(QStringLiteral("ss"), 1);
    return out;
}

const QStringList &pickableLineColumns(ExportKind kind) {
    static const QStringList common = {"spintno", "pvintno", "pvid",    "gsbh", "sphh", "spmc", "spmc1",
                                       "units",   "spbzxh",  "spbzxh1", "l",    "w",    "h",    "sl_s",
                                       "spds",    "spnh",    "spmz",    "spzz", "sptj", "dj_j", "dj",
                                       "splbh",   "ss",      "sl",      "djh"};
    // Besides the sample columns, a picker may set spintno, pvid, ss, sl and djh; a quotation also
    // gets l1, w1 and h1.
    static const QStringList quotation = common + QStringList{"l1", "w1", "h1"};
    return kind == ExportKind::Quotation ? quotation : common;
}

void saveExportHeader(Connection &c, ExportKind kind, const QString &docNo, const ExportBoxes &b,
                      const QStringList &columns) {
    QList<std::pair<QString, QVariant>> values = {{QStringLiteral("customerid"), b.customerId},
                                                  {QStringLiteral("customername"), b.customerName},
                                                  {QStringLiteral("persondeal"), b.personDeal},
                                                  {QStringLiteral("billdate"), c.toDb(b.billDate)},
                                                  {QStringLiteral("remark"), b.remark},
                                                  {QStringLiteral("employee"), b.employee},
                                                  {QStringLiteral("hbzl"), b.hbzl},
                                                  {QStringLiteral("hbhl"), b.hbhl}};
    if (kind == ExportKind::Quotation) {
        values.append({QStringLiteral("trademeans"), b.trademeans});
        values.append({QStringLiteral("bgport"), b.bgport});
    } else if (kind == ExportKind::Order) {
        // A delivery date left empty is written as null.
        values.append({QStringLiteral("outdate"), b.outDate.isValid() ? c.toDb(b.outDate) : QVariant()});
        values.append({QStringLiteral("djh"), b.djh});
    }
    QStringList sets;
    QVariantMap p{{QStringLiteral("p1"), docNo}};
    for (const auto &[column, value] : values) {
        if (!columns.contains(column))
            continue;
        // Placeholders are numbered by how many columns are already taken: with only remark and
        // hbzl listed, the statement sets remark = :v0, hbzl = :v1, and :p1 stays the document
        // number.
        const QString name = QStringLiteral("v%1").arg(sets.size());
        sets << QStringLiteral("%1 = :%2").arg(column, name);
        p.insert(name, value);
    }
    // When none of the candidate columns is listed, no statement is run.
    if (sets.isEmpty())
        return;
    c.exec(QStringLiteral("update %1 set %2 where intno = :p1")
               .arg(exportKind(kind).headerTable, sets.join(QStringLiteral(", "))),
           p);
}

void deleteExportHeader(Connection &c, ExportKind kind, const QString &docNo) {
    // Only the header row is deleted; the line table is not touched.
    c.exec(QStringLiteral("delete from %1 where intno = :p1").arg(exportKind(kind).headerTable),
           {{QStringLiteral("p1"), docNo}});
}

void setOrderReminder(Connection &c, const QString &docNo, bool awake, double terms) {
    // terms is written only when the reminder is turned on; turning it off keeps the stored terms.
    if (awake)
        c.exec(QStringLiteral("update planlist set awake = :p2, terms = :p3 where intno = :p1"),
               {{QStringLiteral("p1"), docNo}, {QStringLiteral("p2"), true}, {QStringLiteral("p3"), terms}});
    else
        c.exec(QStringLiteral("update planlist set awake = :p2 where intno = :p1"),
               {{QStringLiteral("p1"), docNo}, {QStringLiteral("p2"), false}});
}

bool discardUnfilledNewExportDoc(Connection &c, ExportKind kind, const QString &docNo) {
    const ExportKindInfo &k = exportKind(kind);
    bool discarded = false;
    c.runTransaction([&] {
        // A line counts as filled when it has a non-blank name, a sample key or a nonzero ss, sl
        // or dj; coalesce makes null count as blank or zero.
        discarded = deleteUnfilledUnposted(c, k.headerTable, k.lineTable, docNo,
                                           QStringLiteral("coalesce(trim(spmc),'') <> '' or coalesce(spintno,'') <> '' or "
                                                          "coalesce(ss,0) <> 0 or coalesce(sl,0) <> 0 or coalesce(dj,0) <> 0"),
                                           false);
        // as its 作废 would: a new export order gives its number back
        if (discarded && kind == ExportKind::Order)
            giveBackDocNumber(c, NumberKind::ExportOrder, docNo, QDate::currentDate());
    });
    return discarded;
}

int exportLineCount(Connection &c, ExportKind kind, const QString &docNo) {
    // An unknown document number gives 0.
    return c
        .scalar(
            QStringLiteral("select count(*) from %1 where mainintno = :p1").arg(exportKind(kind).lineTable),
            {{QStringLiteral("p1"), docNo}})
        .toInt();
}

bool isExportDocStored(Connection &c, ExportKind kind, const QString &docNo) {
    // The test is greater than zero, so duplicate header rows still count as stored.
    return c
               .scalar(QStringLiteral("select count(*) from %1 where intno = :p1").arg(exportKind(kind).headerTable),
                       {{QStringLiteral("p1"), docNo}})
               .toInt() > 0;
}

} // namespace mx
