/*
 * Works out a document's line and total figures from its stored lines, and for an editable
 * document writes them back in one transaction. It also resolves the customer typed in the header
 * boxes, and stores the boxes into the header. computeFigures is the one place figures are
 * derived; previewExportRecalc and read-only orders use it without writing. recalcExportDoc also
 * uses it before updating every line and then the header. For a shipping document it also
 * refreshes the options (config) row's English words of the net amount and total quantity.
 */
#include "exportdocs.h"
#include "admin/rights.h"
#include "preparedsql.h"

#include "data/connection.h"
#include "data/errors.h"
#include "data/format.h"
#include "shell/sharedfuncs.h"

#include <QSqlQuery>
#include <QVector>

namespace mx {

// The switch names all three kinds; Shipping, and any value outside them, falls out of the switch
// to the shipping info.
const ExportKindInfo &exportKind(ExportKind kind) {
    static const ExportKindInfo q{QStringLiteral("bjlist"), QStringLiteral("bjdetail"), QStringLiteral("53"),
                                  QStringLiteral("报价单"),   QStringLiteral("报价货号:"), NumberKind::Quotation};
    static const ExportKindInfo o{QStringLiteral("planlist"), QStringLiteral("plandetail"), QStringLiteral("10"),
                                  QStringLiteral("订货单"),     QStringLiteral("订货货号:"),  NumberKind::ExportOrder};
    static const ExportKindInfo s{QStringLiteral("outwlist"), QStringLiteral("outwdetail"), QStringLiteral("51"),
                                  QStringLiteral("出口单证"),   QStringLiteral("出货货号:"),  NumberKind::ExportDocs};
    switch (kind) {
    case ExportKind::Quotation:
        return q;
    case ExportKind::Order:
        return o;
    case ExportKind::Shipping:
        break;
    }
    return s;
}

// A separator is added only when the next number is non-empty, so empty numbers leave no doubled
// separator: ["A", "", "B"] gives prefix + "A、B".
QString exportSummary(const QString &prefix, const QStringList &articleNumbers) {
    // a separator goes before every non-empty number but the first line's, so a first line without
    // number leaves "、" straight after the prefix
    QString text = prefix;
    for (int i = 0; i < articleNumbers.size(); ++i) {
        const QString no = articleNumbers[i].trimmed();
        if (!no.isEmpty())
            text += no;
        if (i + 1 < articleNumbers.size() && !articleNumbers[i + 1].trimmed().isEmpty())
            text += QStringLiteral("、");
    }
    return text;
}

// Example: 50 × 40 × 30 gives 60000 × 35.32 / 1000000 = 2.1192.
double cartonVolume(double l, double w, double h) { return l * w * h * 35.32 / 1000000; }

namespace {

// A line as read; computeFigures works on a copy and overwrites sl and sptj there, never in the
// database.
struct Line {
    QString key, sphh, spds, spmc;
    double ss = 0, sl_s = 0, sl = 0, dj = 0, l = 0, w = 0, h = 0, sptj = 0, spmz = 0, spzz = 0;
};

// The leading space lets the order clause be appended straight after the where clause.
QString lineOrder(ExportKind kind) { return QStringLiteral(" ") + exportLineOrder(kind); }

// Rows come back in exportLineOrder's order, so the figures, the summary and the updates all
// follow that order; a NULL number reads as 0.
QVector<Line> readLines(Connection &c, ExportKind kind, const QString &docNo) {
    QSqlQuery q = c.exec(QStringLiteral("select intno, sphh, spds, ss, sl_s, sl, dj, l, w, h, sptj, spmz, spzz, spmc "
                                        "from %1 where mainintno = :p1")
                                 .arg(exportKind(kind).lineTable) +
                             lineOrder(kind),
                         {{QStringLiteral("p1"), docNo}});
    QVector<Line> lines;
    while (q.next()) {
        Line l;
        l.key = q.value(0).toString();
        l.sphh = q.value(1).toString();
        l.spds = q.value(2).toString();
        l.ss = q.value(3).toDouble();
        l.sl_s = q.value(4).toDouble();
        l.sl = q.value(5).toDouble();
        l.dj = q.value(6).toDouble();
        l.l = q.value(7).toDouble();
        l.w = q.value(8).toDouble();
        l.h = q.value(9).toDouble();
        l.sptj = q.value(10).toDouble();
        l.spmz = q.value(11).toDouble();
        l.spzz = q.value(12).toDouble();
        l.spmc = q.value(13).toString();
        lines << l;
    }
    return lines;
}

// Called after the figures are computed but before the line and header updates, so an invalid bill
// date throws before either is run.
QDate requireDate(const QDate &d) {
    if (!d.isValid())
        throw ConvertError(QStringLiteral("单据日期不是有效的日期"));
    return d;
}

// an empty delivery date is stored as NULL and stays so
QVariant optionalDate(Connection &c, const QDate &d) { return d.isValid() ? c.toDb(d) : QVariant(); }

// Only the exact text "DOZ" after trimming counts; any other unit, or another letter case, uses no
// factor of 12.
bool isDozen(const QString &spds) { return spds.trimmed() == QLatin1String("DOZ"); }

// The figures of every line and the totals, from the lines as stored; writes nothing.
void computeFigures(Connection &c, ExportKind kind, const QString &docNo, ExportRecalcResult &r) {
    const QVector<Line> lines = readLines(c, kind, docNo);
    QStringList articles;
    r.lines.clear();
    r.amount = r.hjss = r.hjsl = r.hjtj = r.hjmz = r.hjzz = 0;
    const bool perCarton = kind != ExportKind::Quotation;
    for (Line l : lines) {
        // An order or shipping line missing cartons or pieces per carton keeps its stored sl; a
        // quotation line is always recomputed, so a zero gives sl = 0.
        if (!perCarton || (l.ss != 0 && l.sl_s != 0))
            l.sl = isDozen(l.spds) ? l.ss * l.sl_s * 12 : l.ss * l.sl_s;
        // kept by the rule of stored amounts; the document's amount sums the lines as kept
        const double amount = roundAmount(l.sl * l.dj);
        // Any zero dimension keeps the stored sptj instead of writing a zero volume.
        if (perCarton && l.l != 0 && l.w != 0 && l.h != 0)
            l.sptj = cartonVolume(l.l, l.w, l.h);
        // The running total is rounded after each line, so it equals the sum of the already
        // rounded line amounts.
        r.amount = roundAmount(r.amount + amount);
        r.hjss += l.ss;
        r.hjsl += l.ss * l.sl_s;
        // the quotation adds the per-carton figures once per line
        const double times = perCarton ? l.ss : 1.0;
        r.hjtj += times * l.sptj;
        r.hjmz += times * l.spmz;
        r.hjzz += times * l.spzz;
        ExportLineFigures f;
        f.key = l.key;
        f.sl = l.sl;
        f.amount = amount;
        f.sptj = l.sptj;
        // css and csl are written only for orders; csl takes the dozen factor through sl.
        f.css = l.ss;
        f.csl = l.sl;
        r.lines << f;
        // a line added and not filled yet (no sample, no name) names nothing in the summary
        if (!l.spmc.trimmed().isEmpty())
            articles << l.sphh;
    }
    r.summary = exportSummary(exportKind(kind).summaryPrefix, articles);
}

} // namespace

// intno last breaks ties, so lines with equal codes keep a fixed order.
QString exportLineOrder(ExportKind kind) {
    // a line not filled yet has no codes: it comes first on either engine
    return kind == ExportKind::Order ? QStringLiteral("order by pvid nulls first, gsbh nulls first, intno")
                                     : QStringLiteral("order by gsbh nulls first, intno");
}

// The negated range test also turns away NaN. withOnly sends two decimals, so 1234.5 goes in as
// "1234.50"; otherwise 0 decimals, so 1234.5 is rounded before the words are made.
QString wordsOf(double number, bool withOnly) {
    if (!(number >= 0.01 && number <= 1e8 - 0.01))
        return {};
    // one space between words, as the printed documents read
    return DigitToEn(QString::number(number, 'f', withOnly ? 2 : 0), withOnly).simplified();
}

// Net amount = amount − amount × yjl / 100 − preamount; example 1000, 5, 50 gives 900. No header
// row returns the default words. The amount words are cut to 120 characters, the quantity words to
// 100.
ShippingWords shippingWords(Connection &c, const QString &docNo) {
    ShippingWords w;
    QSqlQuery q = c.exec(QStringLiteral("select amount, yjl, preamount, hjsl from outwlist where intno = :p1"),
                         {{QStringLiteral("p1"), docNo}});
    if (!q.next())
        return w;
    const double amount = q.value(0).toDouble();
    w.netAmount = amount - amount * q.value(1).toDouble() / 100 - q.value(2).toDouble();
    const double quantity = q.value(3).toDouble();
    w.amount = wordsOf(w.netAmount, true).left(120);
    // a quantity the words cannot say (0 when every quantity was typed) leaves its words empty; a
    // fraction of a piece is said as the whole pieces shown in 合计数量
    w.quantity = wordsOf(QString::number(quantity, 'f', 0).toDouble(), false).left(100);
    return w;
}

// A read-only quotation returns only the boxes copied in: nothing is computed or written. A
// read-only shipping document is still recalculated and written; it only skips the customer
// lookup.
ExportRecalcResult recalcExportDoc(Connection &c, ExportKind kind, const QString &docNo, const ExportBoxes &boxes,
                                   bool editable) {
    ExportRecalcResult r;
    r.boxes = boxes;
    if (kind == ExportKind::Quotation && !editable)
        return r;
    if (kind == ExportKind::Order && !editable) {
        // a read-only order is shown with its figures, never written
        r.ran = true;
        computeFigures(c, kind, docNo, r);
        return r;
    }
    const ExportKindInfo &k = exportKind(kind);

    // css and csl are added only for orders, so the statement and its parameters differ per kind.
    QString lineSql = QStringLiteral("update %1 set sl = :sl, amount = :am, sptj = :tj, customerintno = :ci, "
                                     "customerid = :cd, customername = :cn, billdate = :bd, billname = :bn, "
                                     "billtype = :bt")
                          .arg(k.lineTable);
    if (kind == ExportKind::Order)
        lineSql += QStringLiteral(", css = :css, csl = :csl");
    // Built before runTransaction and kept outside it, as PreparedSql requires for a statement
    // that fails inside an aborted transaction.
    PreparedSql lineUpdate(c, lineSql + QStringLiteral(" where intno = :k"));

    c.runTransaction([&] {
        // Every field the body sets is reset at its start, so each run of the body builds its
        // result from nothing.
        r.ran = true;
        r.written = false;
        r.refused = false;
        r.customerMessage.clear();
        r.customerKey.clear();
        r.boxes = boxes;
        r.netAmount = 0;
        r.wordsWritten = false;

        // customer lookup by code; the code read back must equal the typed text exactly
        if (editable) {
            // The customer is taken only when the rights check allows naming it in this header and
            // the code read back equals the typed code. writeHeaderCustomer then copies its row
            // into the header.
            QSqlQuery q = c.exec(
                QStringLiteral("select intno, id, name, persondeal, tel, fax, addr from customer where id = :p1"),
                {{QStringLiteral("p1"), boxes.customerId}});
            const bool mayName = mayNameCustomerIn(c, k.headerTable, docNo, boxes.customerId);
            if (mayName && q.next() && q.value(1).toString() == boxes.customerId) {
                r.customerKey = q.value(0).toString();
                r.boxes.customerName = q.value(2).toString();
                r.boxes.personDeal = q.value(3).toString();
                writeHeaderCustomer(c, k.headerTable, docNo, q);
            } else {
                r.customerMessage = QStringLiteral("查无此客户号！");
                // An unknown order customer refuses the whole recalculation: the body returns
                // before any line or header is written.
                if (kind == ExportKind::Order) {
                    r.refused = true;
                    return;
                }
                // a customer the operator may not see is not found, and its code is never stored: the
                // header keeps its own customer, as the lookup left it
                if (!mayName) {
                    QSqlQuery hq =
                        c.exec(QStringLiteral(
                                   "select customerid, customername, persondeal from %1 where intno = :p1")
                                   .arg(k.headerTable),
                               {{QStringLiteral("p1"), docNo}});
                    if (hq.next()) {
                        r.boxes.customerId = hq.value(0).toString();
                        r.boxes.customerName = hq.value(1).toString();
                        r.boxes.personDeal = hq.value(2).toString();
                    }
                }
            }
        }

        // Read back after any writeHeaderCustomer, so the lines carry the header's current
        // customer: the new one when found, otherwise the one already stored.
        QVariant cuIntno, cuId, cuName;
        {
            QSqlQuery hq = c.exec(
                QStringLiteral("select customerintno, customerid, customername from %1 where intno = :p1").arg(k.headerTable),
                {{QStringLiteral("p1"), docNo}});
            if (hq.next()) {
                cuIntno = hq.value(0);
                cuId = hq.value(1);
                cuName = hq.value(2);
            }
        }

        computeFigures(c, kind, docNo, r);
        const QVariant billDate = c.toDb(requireDate(boxes.billDate));
        // Each line gets its figures plus the header's customer, bill date and the kind's bill
        // name and type, keyed by intno.
        for (const ExportLineFigures &f : r.lines) {
            QVariantMap p{{QStringLiteral("sl"), f.sl},       {QStringLiteral("am"), f.amount},
                          {QStringLiteral("tj"), f.sptj},     {QStringLiteral("ci"), cuIntno},
                          {QStringLiteral("cd"), cuId},       {QStringLiteral("cn"), cuName},
                          {QStringLiteral("bd"), billDate},   {QStringLiteral("bn"), k.billName},
                          {QStringLiteral("bt"), k.billType}, {QStringLiteral("k"), f.key}};
            if (kind == ExportKind::Order) {
                p.insert(QStringLiteral("css"), f.css);
                p.insert(QStringLiteral("csl"), f.csl);
            }
            lineUpdate.run(p);
        }

        // The customer boxes come from r.boxes, which may hold the found customer or the header's
        // own customer restored above, not necessarily what was typed.
        QVariantMap hp{{QStringLiteral("p1"), docNo},
                       {QStringLiteral("am"), r.amount},
                       {QStringLiteral("ss"), r.hjss},
                       {QStringLiteral("sl"), r.hjsl},
                       {QStringLiteral("tj"), r.hjtj},
                       {QStringLiteral("mz"), r.hjmz},
                       {QStringLiteral("zz"), r.hjzz},
                       {QStringLiteral("cd"), r.boxes.customerId},
                       {QStringLiteral("cn"), r.boxes.customerName},
                       {QStringLiteral("pd"), r.boxes.personDeal},
                       {QStringLiteral("bd"), billDate},
                       // the column holds 80 characters; a longer summary is cut
                       {QStringLiteral("su"), r.summary.left(80)},
                       {QStringLiteral("em"), boxes.employee},
                       {QStringLiteral("hz"), boxes.hbzl},
                       {QStringLiteral("hl"), boxes.hbhl}};
        QString sql =
            QStringLiteral("update %1 set amount = :am, hjss = :ss, hjsl = :sl, hjtj = :tj, hjmz = :mz, "
                           "hjzz = :zz, customerid = :cd, customername = :cn, persondeal = :pd, "
                           "billdate = :bd, summary = :su, employee = :em, hbzl = :hz, hbhl = :hl")
                .arg(k.headerTable);
        // the order's 备注 is stored as the other kinds' is, and prints as its REMARKS
        sql += QStringLiteral(", remark = :rm");
        hp.insert(QStringLiteral("rm"), boxes.remark);
        // Only an order stores outdate (NULL when empty) and djh; only a quotation stores
        // trademeans and bgport.
        if (kind == ExportKind::Order) {
            sql += QStringLiteral(", outdate = :od, djh = :dj");
            hp.insert(QStringLiteral("od"), optionalDate(c, boxes.outDate));
            hp.insert(QStringLiteral("dj"), boxes.djh);
        }
        if (kind == ExportKind::Quotation) {
            sql += QStringLiteral(", trademeans = :tm, bgport = :bg");
            hp.insert(QStringLiteral("tm"), boxes.trademeans);
            hp.insert(QStringLiteral("bg"), boxes.bgport);
        }
        c.exec(sql + QStringLiteral(" where intno = :p1"), hp);
        r.written = true;

        if (kind != ExportKind::Shipping)
            return;
        // the net amount and the total quantity in English words, for the print layouts; an amount
        // the words cannot say leaves them empty, never another document's
        const ShippingWords w = shippingWords(c, docNo);
        r.netAmount = w.netAmount;
        // The update has no where clause, so every config row takes this document's words; empty
        // words overwrite older ones.
        c.exec(QStringLiteral("update config set endigitje = :p1, endigitsl = :p2"),
               {{QStringLiteral("p1"), w.amount}, {QStringLiteral("p2"), w.quantity}});
        r.wordsWritten = true;
    });
    return r;
}

// Writes nothing. The net amount uses the amount just computed, not the stored one, and no words
// are made; without a header row netAmount keeps its default.
ExportRecalcResult previewExportRecalc(Connection &c, ExportKind kind, const QString &docNo) {
    ExportRecalcResult r;
    r.ran = true;
    computeFigures(c, kind, docNo, r);
    if (kind == ExportKind::Shipping) {
        // the net amount as the words would say it, of the amount worked out
        QSqlQuery q = c.exec(QStringLiteral("select yjl, preamount from outwlist where intno = :p1"),
                             {{QStringLiteral("p1"), docNo}});
        if (q.next())
            r.netAmount = r.amount - r.amount * q.value(0).toDouble() / 100 - q.value(1).toDouble();
    }
    return r;
}

// The row must be positioned on a record whose first seven columns are intno, id, name,
// persondeal, tel, fax, addr in that order; they bind to p2 to p8.
void writeHeaderCustomer(Connection &c, const QString &headerTable, const QString &docNo, const QSqlQuery &row) {
    QVariantMap p{{QStringLiteral("p1"), docNo}};
    for (int i = 0; i < 7; ++i)
        p.insert(QStringLiteral("p%1").arg(i + 2), row.value(i));
    c.exec(QStringLiteral("update %1 set customerintno = :p2, customerid = :p3, customername = :p4, "
                          "persondeal = :p5, tel = :p6, fax = :p7, addr = :p8 where intno = :p1")
               .arg(headerTable),
           p);
}

} // namespace mx
