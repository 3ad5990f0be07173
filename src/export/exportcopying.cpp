/*
 * Creates new export documents from existing ones: a copy within a kind, a quotation into an
 * order, and an order into a shipping document. Each public copy first checks the operator's right
 * to make documents in the target header table. It then opens one transaction that takes a new
 * number, builds the header from the editor's boxes through baseHeader plus columns of its own,
 * inserts it with insertRow and copies the lines with copyLines. Each returns the new document's
 * number. exportEditorRights maps each kind to its editor's rights key.
 */
#include "exportdocs.h"

#include "admin/rights.h"
#include "data/connection.h"
#include "domestic/billkinds.h"
#include "domestic/docnumber.h"

#include <QSqlQuery>
#include <QVector>

namespace mx {

namespace {

// The line columns every copy takes over as they are.
QStringList copiedLineColumns(ExportKind from, ExportKind to) {
    // Twenty-two shared columns; only a quotation copied into a quotation adds l1, w1 and h1,
    // giving twenty-five.
    QStringList cols = {"spintno", "pvintno", "pvid",    "gsbh", "sphh", "spmc", "spmc1", "units",
                        "spbzxh",  "spbzxh1", "l",       "w",    "h",    "sl_s", "spds",  "spnh",
                        "spmz",    "spzz",    "sptj",    "dj_j", "dj",   "splbh"};
    if (from == ExportKind::Quotation && to == ExportKind::Quotation)
        cols << "l1" << "w1" << "h1";
    return cols;
}

// Binds each value as :v0, :v1 and so on in column order, converted by toDb; values must hold at
// least as many items as cols. For example, cols {intno, ss} gives "insert into T (intno,ss)
// values (:v0,:v1)".
void insertRow(Connection &c, const QString &table, const QStringList &cols, const QVariantList &values) {
    QStringList marks;
    QVariantMap params;
    for (int i = 0; i < cols.size(); ++i) {
        const QString name = QStringLiteral("v%1").arg(i);
        marks << QLatin1Char(':') + name;
        params.insert(name, c.toDb(values[i]));
    }
    c.exec(QStringLiteral("insert into %1 (%2) values (%3)")
               .arg(table, cols.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
           params);
}

// Copies the source's lines, in the order the editor shows them, into the new document. The order
// into a shipping document keeps the cartons and the link to the order line; every other copy
// starts each line at one carton.
void copyLines(Connection &c, ExportKind from, ExportKind to, const QString &sourceNo, const QString &newNo) {
    const QStringList cols = copiedLineColumns(from, to);
    const QString order = QStringLiteral(" ") + exportLineOrder(from);
    // intno and ss come first, so value 0 is the source line's key, value 1 its cartons, and the
    // copied columns start at index 2; hence the loop reads cols.size() + 2 values.
    QSqlQuery q = c.exec(QStringLiteral("select intno, ss, %1 from %2 where mainintno = :p1")
                                 .arg(cols.join(QLatin1Char(',')), exportKind(from).lineTable) +
                             order,
                         {{QStringLiteral("p1"), sourceNo}});
    // Every source line is read before the first insert runs.
    QVector<QVariantList> rows;
    while (q.next()) {
        QVariantList v;
        for (int i = 0; i < cols.size() + 2; ++i)
            v << q.value(i);
        rows << v;
    }
    // Only order to shipping keeps the source cartons and links each new line to its order line
    // through planintno.
    const bool toShipping = from == ExportKind::Order && to == ExportKind::Shipping;
    const QString lineTable = exportKind(to).lineTable;
    for (const QVariantList &v : rows) {
        QStringList names = {"intno", "mainintno", "ss"};
        // Each new line gets a fresh key from the target line table and points at the new header.
        QVariantList values = {nextLineKey(c, lineTable), newNo, toShipping ? v[1] : QVariant(1.0)};
        if (toShipping) {
            names << "planintno";
            values << v[0];
        }
        names << cols;
        // mid(2) drops intno and ss, so the remaining values line up with the copied columns
        // appended to names.
        values << v.mid(2);
        insertRow(c, lineTable, names, values);
    }
}

// The header columns every copy fills from the editor's boxes. A customer code the operator may
// not name (the lookup refused it) is never copied: the copy takes the source's own customer.
void baseHeader(Connection &c, QStringList &cols, QVariantList &values, const QString &no, ExportKind from,
                const QString &sourceNo, ExportBoxes b, const QDate &today) {
    const QString source = exportKind(from).headerTable;
    // b is a copy, so the caller's boxes stay as typed. When the source row is missing, the three
    // customer fields stay empty.
    if (!mayNameCustomerIn(c, source, sourceNo, b.customerId)) {
        QSqlQuery q =
            c.exec(QStringLiteral("select customerid, customername, persondeal from %1 where intno = :p1")
                       .arg(source),
                   {{QStringLiteral("p1"), sourceNo}});
        b.customerId = b.customerName = b.personDeal = QString();
        if (q.next()) {
            b.customerId = q.value(0).toString();
            b.customerName = q.value(1).toString();
            b.personDeal = q.value(2).toString();
        }
    }
    // Nine columns: the copy is always unposted and dated today, whatever date the box held.
    cols << "intno" << "pass" << "billdate" << "customerid" << "customername" << "persondeal" << "employee"
         << "hbzl" << "hbhl";
    values << no << false << today << b.customerId << b.customerName << b.personDeal << b.employee << b.hbzl
           << b.hbhl;
}

// The shipping marks typed on the order's sheets, one text per kind: each line's own, in the order
// the editor shows them, a text that several lines share once.
struct OrderMarks {
    QString rmark, lmark, nmark;
};
OrderMarks orderMarks(Connection &c, const QString &orderNo) {
    // The order's lines in the order the editor shows them, so each mark keeps the place of its
    // first line.
    QSqlQuery q = c.exec(QStringLiteral("select rmark, lmark, nmark from plandetail where mainintno = :p1 ") +
                             exportLineOrder(ExportKind::Order),
                         {{QStringLiteral("p1"), orderNo}});
    // One list per mark column. For example, texts "A", " A ", "" and "B" give "A\n\nB": trimmed,
    // empties skipped, repeats kept once.
    QStringList kinds[3];
    while (q.next())
        for (int i = 0; i < 3; ++i) {
            const QString t = q.value(i).toString().trimmed();
            if (!t.isEmpty() && !kinds[i].contains(t))
                kinds[i] << t;
        }
    const QString gap = QStringLiteral("\n\n");
    return {kinds[0].join(gap), kinds[1].join(gap), kinds[2].join(gap)};
}

} // namespace

QString exportEditorRights(ExportKind kind) {
    // Shipping breaks out of the switch to the outwdetail key below; the other kinds return their
    // line table's name.
    switch (kind) {
    case ExportKind::Quotation:
        return QStringLiteral("bjdetail");
    case ExportKind::Order:
        return QStringLiteral("plandetail");
    case ExportKind::Shipping:
        break;
    }
    return QStringLiteral("outwdetail");
}

QString copyExportDoc(Connection &c, ExportKind kind, const QString &sourceNo, const ExportBoxes &boxes,
                      const QDate &today, const QString &operatorNo) {
    const ExportKindInfo &k = exportKind(kind);
    // Checked before the transaction opens, so no number is taken for a refused copy.
    requireMakeDocumentIn(c, operatorNo, exportKind(kind).headerTable);
    QString no;
    c.runTransaction([&] {
        // The number is taken inside the same transaction as the header and line inserts.
        no = takeDocNumber(c, k.numberKind, today);
        QStringList cols;
        QVariantList values;
        baseHeader(c, cols, values, no, kind, sourceNo, boxes, today);
        // Each kind appends its own columns after baseHeader's nine.
        switch (kind) {
        case ExportKind::Quotation:
            cols << "remark" << "trademeans" << "bgport";
            values << boxes.remark << boxes.trademeans << boxes.bgport;
            break;
        case ExportKind::Order:
            // the copy is dated today and delivered today; the contract number goes with it
            cols << "outdate" << "djh";
            values << today << boxes.djh;
            break;
        case ExportKind::Shipping: {
            cols << "remark";
            values << boxes.remark;
            // the marks go with the terms: no window of the copy could type them again
            const QStringList terms = {"trademeans", "hph", "zsh", "hjh", "hjtype", "cph", "destport", "bgport",
                                       "tcport",     "bgh", "tch", "hyh", "orch",   "fetchh", "cofoh", "bsh",
                                       "hth",        "yhh", "rmark", "lmark", "nmark"};
            // The twenty-one terms and marks come from the source outwlist row; if that row is not
            // found, none of them is added to the insert.
            QSqlQuery q = c.exec(QStringLiteral("select %1 from outwlist where intno = :p1").arg(terms.join(',')),
                                 {{QStringLiteral("p1"), sourceNo}});
            if (q.next())
                for (int i = 0; i < terms.size(); ++i) {
                    cols << terms[i];
                    values << q.value(i);
                }
            break;
        }
        }
        // The header goes in before its lines.
        insertRow(c, k.headerTable, cols, values);
        // Source and target kinds are the same, so every line restarts at one carton and gets no
        // planintno.
        copyLines(c, kind, kind, sourceNo, no);
    });
    return no;
}

QString copyQuotationToOrder(Connection &c, const QString &quotationNo, const ExportBoxes &boxes,
                             const QDate &today, const QString &operatorNo) {
    requireMakeDocumentIn(c, operatorNo, exportKind(ExportKind::Order).headerTable);
    QString no;
    c.runTransaction([&] {
        no = takeDocNumber(c, NumberKind::ExportOrder, today);
        QStringList cols;
        QVariantList values;
        // The source kind is Quotation, so a refused customer falls back to the one in bjlist.
        baseHeader(c, cols, values, no, ExportKind::Quotation, quotationNo, boxes, today);
        // the new order's contract number is its own number
        cols << "outdate" << "djh";
        values << today << no;
        // The copied header is written into planlist, the order header table.
        insertRow(c, QStringLiteral("planlist"), cols, values);
        copyLines(c, ExportKind::Quotation, ExportKind::Order, quotationNo, no);
    });
    return no;
}

QString copyOrderToShipping(Connection &c, const QString &orderNo, const ExportBoxes &boxes, const QDate &today,
                            const QString &operatorNo) {
    requireMakeDocumentIn(c, operatorNo, exportKind(ExportKind::Shipping).headerTable);
    QString no;
    c.runTransaction([&] {
        // The shipping copy draws its number from the ExportDocs series.
        no = takeDocNumber(c, NumberKind::ExportDocs, today);
        QStringList cols;
        QVariantList values;
        baseHeader(c, cols, values, no, ExportKind::Order, orderNo, boxes, today);
        // The marks are gathered from the order's lines, since the order header has none to copy.
        const OrderMarks marks = orderMarks(c, orderNo);
        cols << "rmark" << "lmark" << "nmark";
        values << marks.rmark << marks.lmark << marks.nmark;
        insertRow(c, QStringLiteral("outwlist"), cols, values);
        // Order to shipping keeps each line's cartons and links it to its order line.
        copyLines(c, ExportKind::Order, ExportKind::Shipping, orderNo, no);
    });
    return no;
}

} // namespace mx
