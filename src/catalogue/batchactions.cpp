/*
 * Carries out batch work on marked samples against the database connection: listing them,
 * importing them into an open document's lines or a customer's sample list, marking, deleting and
 * recomputing stock cartons. Sample rows are read by listRows as lowercase name-to-value maps and
 * turned into ordered column/value pairs through fixed column lists. Those pairs are then written
 * either through the editor's DocumentLines callbacks or with a parameterised update. Keys for new
 * lines come from the table's key counter, drawn inside the transaction that inserts the line.
 */
#include "batchactions.h"

#include "admin/rights.h"
#include "catalogue/cataloguelist.h"
#include "data/codelock.h"
#include "data/connection.h"
#include "data/dataset.h"
#include "data/errors.h"
#include "data/numbering.h"
#include "shell/protocols.h"
#include "shell/session.h"

namespace mx {

// A single condition line, added to the catalogue list's query, keeps only the rows whose szbj
// mark is true.
QStringList markedCondition() {
    return {QStringLiteral("and szbj=true")};
}

void openMarkedList(Dataset &list) {
    openCatalogueList(list, markedCondition(), {}, true);
}

// A closed list gives an empty vector. fetchAll runs first so that recordCount covers every row.
// Names are lowercased so that later lookups such as value("intno") match whatever case the fields
// carry.
QVector<QVariantMap> listRows(Dataset &list) {
    QVector<QVariantMap> rows;
    if (!list.isActive())
        return rows;
    list.fetchAll();
    const QStringList names = list.fieldNames();
    const int n = list.recordCount();
    rows.reserve(n);
    for (int r = 0; r < n; ++r) {
        QVariantMap m;
        for (int c = 0; c < names.size(); ++c)
            m.insert(names[c].toLower(), list.value(r, c));
        rows.push_back(m);
    }
    return rows;
}

// Each record is built once, on the first call, and returned by reference. Any value other than
// Quotation or Order falls through the switch to the export document's record.
const ImportKindInfo &importKindInfo(ImportKind kind) {
    static const ImportKindInfo q{53, QStringLiteral("bjdetail"), BatchMsg::NoQuotation,
                                  QStringLiteral("Tfrbjdetail")};
    static const ImportKindInfo o{10, QStringLiteral("plandetail"), BatchMsg::NoOrder,
                                  QStringLiteral("Tfrplandetail")};
    static const ImportKindInfo d{51, QStringLiteral("outwdetail"), BatchMsg::NoDocument,
                                  QStringLiteral("Tfroutwdetail")};
    switch (kind) {
    case ImportKind::Quotation:
        return q;
    case ImportKind::Order:
        return o;
    case ImportKind::Document:
        break;
    }
    return d;
}

namespace {

// line column <- sample column (same name when null)
struct Copy {
    const char *to;
    const char *from;
};

// Pairs keep the order of cols. A sample column missing from the map yields an invalid QVariant,
// so that line column is written as null rather than skipped.
LineFields copyFields(const QVariantMap &sample, std::initializer_list<Copy> cols) {
    LineFields out;
    for (const Copy &c : cols) {
        const QString from = QString::fromLatin1(c.from ? c.from : c.to);
        out.push_back({QString::fromLatin1(c.to), sample.value(from)});
    }
    return out;
}

// Values are bound as v0, v1 and so on, in field order. For example, the fields spintno and ss
// give "update cproduct set spintno=:v0,ss=:v1 where intno=:key".
void writeRow(Connection &c, const QString &table, const QString &key, const LineFields &fields) {
    // the column names are this file's own, never typed or stored
    QStringList sets;
    QVariantMap p{{QStringLiteral("key"), key}};
    for (int i = 0; i < fields.size(); ++i) {
        const QString name = QStringLiteral("v%1").arg(i);
        sets << fields[i].first + QStringLiteral("=:") + name;
        p.insert(name, fields[i].second);
    }
    c.exec(QStringLiteral("update %1 set %2 where intno=:key").arg(table, sets.join(QLatin1Char(','))), p);
}

} // namespace

// Quotation lines also take l1, w1 and h1. Both lists end with ss fixed at 1.0, appended after the
// copied columns.
LineFields importLineFields(ImportKind kind, const QVariantMap &s) {
    if (kind == ImportKind::Quotation)
        return copyFields(
                   s, {{"spintno", "intno"}, {"pvintno", nullptr}, {"pvid", "id"},     {"gsbh", nullptr},
                       {"sphh", nullptr},    {"spmc", nullptr},    {"spmc1", nullptr}, {"spbzxh", nullptr},
                       {"spbzxh1", nullptr}, {"units", nullptr},   {"l", nullptr},     {"w", nullptr},
                       {"h", nullptr},       {"l1", nullptr},      {"w1", nullptr},    {"h1", nullptr},
                       {"sl_s", nullptr},    {"spnh", nullptr},    {"spmz", nullptr},  {"spzz", nullptr},
                       {"sptj", nullptr},    {"dj_j", nullptr},    {"dj", nullptr},    {"splbh", nullptr}})
               << qMakePair(QStringLiteral("ss"), QVariant(1.0));
    return copyFields(s, {{"spintno", "intno"}, {"pvintno", nullptr}, {"pvid", "id"},     {"gsbh", nullptr},
                          {"sphh", nullptr},    {"spmc", nullptr},    {"spmc1", nullptr}, {"spbzxh", nullptr},
                          {"spbzxh1", nullptr}, {"units", nullptr},   {"l", nullptr},     {"w", nullptr},
                          {"h", nullptr},       {"sl_s", nullptr},    {"spnh", nullptr},  {"spmz", nullptr},
                          {"spzz", nullptr},    {"sptj", nullptr},    {"dj_j", nullptr},  {"dj", nullptr},
                          {"splbh", nullptr}})
           << qMakePair(QStringLiteral("ss"), QVariant(1.0));
}

QString nextImportLineKey(Connection &c, const QString &table) {
    // from the table's key counter, so that a key drawn and deleted by an editor is not handed out
    // again and two PCs never draw the same key
    return counterText(drawKeys(c, table));
}

// Example with two samples and no current line: line k1 is made and takes sample one, line k2 is
// made and takes sample two, then empty line k3 is made and returned. An empty sample list returns
// an empty key before any transaction opens.
QString importIntoDocument(Connection &c, ImportKind kind, const QVector<QVariantMap> &samples,
                           const DocumentLines &lines) {
    if (samples.size() > kImportLimit)
        throw Refusal(BatchMsg::TooMany);
    if (samples.isEmpty())
        return {};
    const QString table = importKindInfo(kind).table;
    QString last;
    // not retried: the editor's lines have moved along with the work
    Transaction t(c);
    // Inserts a line holding only its key and the document number, then moves the editor onto it
    // so the next writeCurrent fills that line.
    auto newLine = [&] {
        const QString key = nextImportLineKey(c, table);
        c.exec(QStringLiteral("insert into %1 (intno, mainintno) values (:p1, :p2)").arg(table),
               {{QStringLiteral("p1"), key}, {QStringLiteral("p2"), lines.docNo}});
        lines.moveTo(key);
        return key;
    };
    if (!lines.hasCurrentLine)
        last = newLine();
    for (const QVariantMap &s : samples) {
        // A refused write throws before commit, so none of the lines inserted so far are
        // committed.
        if (!lines.writeCurrent(importLineFields(kind, s)))
            throw Refusal(kNoLineGoods);
        last = newLine();
    }
    t.commit();
    return last;
}

// The right check and the size check both come before the transaction, so a refusal writes
// nothing.
int importIntoCustomerSamples(Connection &c, const QString &customerKey,
                              const QVector<QVariantMap> &samples) {
    requireRight(c, session().OperatorNo, QStringLiteral("customer"), Right::Add);
    if (samples.size() > kImportLimit)
        throw Refusal(BatchMsg::TooMany);
    int added = 0;
    c.runTransaction([&] {
        // Starts from zero each time the body runs, so the count matches the run that commits.
        added = 0;
        // a posting that adds the customer's samples at the same moment adds them first, or after
        holdCodes(c, QStringLiteral("cproduct"), customerKey);
        for (const QVariantMap &s : samples) {
            // A sample the customer already has, matched on cuintno and spintno, is skipped and
            // not counted, so repeating an import adds no duplicates.
            const QVariant has =
                c.scalar(QStringLiteral("SELECT intno from cproduct where cuintno=:p1 and spintno=:p2"),
                         {{QStringLiteral("p1"), customerKey},
                          {QStringLiteral("p2"), s.value(QStringLiteral("intno"))}});
            if (has.isValid())
                continue;
            const QString key = nextImportLineKey(c, QStringLiteral("cproduct"));
            // The row is inserted with only its key and customer, then filled by writeRow. Unlike
            // the document imports, this also copies pintno, orderid, barcode and the category,
            // date and operator columns, and sets ss to 0.
            c.exec(QStringLiteral("insert into cproduct (intno, cuintno) values (:p1, :p2)"),
                   {{QStringLiteral("p1"), key}, {QStringLiteral("p2"), customerKey}});
            LineFields f = copyFields(
                s, {{"pintno", nullptr},  {"orderid", nullptr}, {"spintno", "intno"}, {"pvintno", nullptr},
                    {"pvid", "id"},       {"gsbh", nullptr},    {"sphh", nullptr},    {"spmc", nullptr},
                    {"barcode", nullptr}, {"spmc1", nullptr},   {"spbzxh", nullptr},  {"spbzxh1", nullptr},
                    {"units", nullptr},   {"l", nullptr},       {"w", nullptr},       {"h", nullptr},
                    {"l1", nullptr},      {"w1", nullptr},      {"h1", nullptr},      {"sl_s", nullptr},
                    {"spnh", nullptr},    {"spmz", nullptr},    {"spzz", nullptr},    {"sptj", nullptr},
                    {"dj_j", nullptr},    {"dj", nullptr},      {"splbh", nullptr},   {"splb", nullptr},
                    {"splb1", nullptr},   {"spbs", nullptr},    {"spzs", nullptr},    {"spdate", nullptr},
                    {"xgdate", nullptr},  {"opname", nullptr},  {"remark", nullptr}});
            f << qMakePair(QStringLiteral("ss"), QVariant(0.0));
            writeRow(c, QStringLiteral("cproduct"), key, f);
            ++added;
        }
    });
    return added;
}

void markSamples(Connection &c, const QStringList &keys) {
    // All updates run in one transaction; an empty key list changes nothing.
    c.runTransaction([&] {
        for (const QString &k : keys)
            c.exec(QStringLiteral("update product set szbj=:p1 where intno=:p2"),
                   {{QStringLiteral("p1"), true}, {QStringLiteral("p2"), k}});
    });
}

void clearAllMarks(Connection &c) {
    // One statement with no condition, over the whole product table.
    c.exec(QStringLiteral("update product set szbj=:p1"), {{QStringLiteral("p1"), false}});
}

void deleteMarkedSamples(Connection &c, const QStringList &keys) {
    c.runTransaction([&] {
        for (const QString &k : keys) {
            const QVariantMap p{{QStringLiteral("p0"), k}, {QStringLiteral("p1"), true}};
            // a sample unmarked since the list was shown is not deleted, nor are its customer samples
            if (!c.scalar(QStringLiteral("select intno from product where intno=:p0 and szbj=:p1"), p)
                     .isValid())
                continue;
            // Customer samples made from the sample go first, then the sample itself.
            c.exec(QStringLiteral("delete from cproduct  where spintno=:p0"), {{QStringLiteral("p0"), k}});
            c.exec(QStringLiteral("delete from product where intno=:p0"), {{QStringLiteral("p0"), k}});
        }
    });
}

void computeStockCartons(Connection &c) {
    // Rows whose sl_s is 0 keep their ss. For example, sl 120 and sl_s 24 give ss 5.
    c.exec(QStringLiteral("update product set ss=sl/sl_s where sl_s<>0"));
}

} // namespace mx
