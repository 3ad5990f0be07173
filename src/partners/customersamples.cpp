/*
 * Builds the queries and line values for a customer's kept samples in cproduct, the rows whose
 * cuintno holds the customer key, and carries out the actions on them: marking, deleting,
 * importing marked samples into a document's line table, exporting their pictures and saving a
 * price. The find functions return FindQuery values for a caller to run. The import path reads
 * with readMarkedSamples, which reuses customerMarkedSamples, then writes with
 * importMarkedSamples, which fills the document's current empty line and appends a new empty one
 * for each sample. The price save pairs readCustomerSamplePrice with saveCustomerSamplePrice so
 * that another PC's change is not written over.
 */
#include "customersamples.h"

#include "admin/rights.h"
#include "catalogue/samplerules.h"
#include "catalogue/samplesave.h"
#include "data/connection.h"
#include "data/dataset.h"
#include "data/errors.h"
#include "data/numbering.h"
#include "partners/customerstatement.h"
#include "shell/protocols.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>

namespace mx {

namespace {

// The base filter that every sample list here extends; its :intno parameter is filled by base().
const QString kBase = QStringLiteral("select * from cproduct\nwhere cuintno<>''\nand (cuintno=:intno)");

// Appends the gsbh order, unless ordered is false, and then the row cap.
QString limited(const QString &sql, bool ordered = true) {
    // both engines take the limit at the end, after the order
    return sql + (ordered ? QStringLiteral("\norder by gsbh") : QString()) +
           QStringLiteral("\nlimit %1").arg(kCustomerSampleLimit);
}

// Returns a runnable query holding only the key; each caller sets sql itself.
FindQuery base(const QString &customerKey) {
    // the key under the name the customer list fills, so the list follows the current customer
    FindQuery q;
    q.run = true;
    q.params.insert(QStringLiteral("intno"), customerKey);
    return q;
}

double number(const QVariant &v) { return v.isNull() ? 0.0 : v.toDouble(); }

} // namespace

// Pairs each search item's displayed name with its cproduct column, in box order; the list is
// built once, on the first call.
const QList<QPair<QString, QString>> &customerSampleFindColumns() {
    static const QList<QPair<QString, QString>> cols{{QStringLiteral("公司编号"), QStringLiteral("gsbh")},
                                                     {QStringLiteral("货号"), QStringLiteral("sphh")},
                                                     {QStringLiteral("品名"), QStringLiteral("spmc")},
                                                     {QStringLiteral("类别"), QStringLiteral("splb")},
                                                     {QStringLiteral("条码"), QStringLiteral("barcode")}};
    return cols;
}

FindQuery customerSamples(const QString &customerKey) {
    FindQuery q = base(customerKey);
    q.sql = limited(kBase);
    return q;
}

// Keeps samples whose orderid starts with groupPath: for a 4-character path, P0 is 4 and
// substr(orderid,1,4) must equal the path.
FindQuery customerGroupSamples(const QString &customerKey, const QString &groupPath) {
    FindQuery q = base(customerKey);
    q.sql = limited(kBase + QStringLiteral("\nand (substr(orderid,1,:P0)=:p2)"));
    q.params.insert(QStringLiteral("P0"), static_cast<int>(groupPath.size()));
    q.params.insert(QStringLiteral("p2"), groupPath);
    return q;
}

// Items are matched against the display names, not the columns. An unknown item or empty text
// leaves the unfiltered, ordered and limited list.
FindQuery customerSampleFind(const QString &customerKey, const QString &item, const QString &text) {
    FindQuery q = base(customerKey);
    QString sql = kBase;
    const QString typed = text.trimmed();
    if (!typed.isEmpty())
        for (const auto &[name, column] : customerSampleFindColumns())
            if (name == item) {
                sql += QStringLiteral("\nand (%1 like :p2)").arg(column);
                q.params.insert(QStringLiteral("p2"), QStringLiteral("%") + typed + QStringLiteral("%"));
            }
    q.sql = limited(sql);
    return q;
}

// With ordered false the gsbh order is dropped, but the limit is kept.
FindQuery customerMarkedSamples(const QString &customerKey, bool ordered) {
    FindQuery q = base(customerKey);
    q.sql = limited(kBase + QStringLiteral("\nand (szbj=:pm)"), ordered);
    q.params.insert(QStringLiteral("pm"), true);
    return q;
}

// A null szbj counts as unmarked.
bool sampleMarked(const QVariant &szbj) { return !szbj.isNull() && szbj.toBool(); }

// Clears the mark on the kept samples of every customer, not only the current one.
void clearCustomerSampleMarks(Connection &c) {
    c.exec(QStringLiteral("update cproduct set szbj=:p1 where cuintno<>''"), {{QStringLiteral("p1"), false}});
}

// Marks every row the list holds: all rows are fetched first and their keys gathered before the
// transaction. Afterwards the list is refreshed, so it shows the new szbj values, and moved to its
// first row. An inactive or empty list does nothing.
void markListedSamples(Connection &c, Dataset &list) {
    if (!list.isActive() || list.isEmpty())
        return;
    list.fetchAll();
    QStringList keys;
    for (int r = 0; r < list.fetchedCount(); ++r)
        keys << list.value(r, list.fieldIndex(QStringLiteral("intno"))).toString();
    // One update per key runs inside a single transaction, so the marks are written together.
    c.runTransaction([&] {
        for (const QString &k : keys)
            c.exec(QStringLiteral("update cproduct set szbj=:p1 where intno=:p2"),
                   {{QStringLiteral("p1"), true}, {QStringLiteral("p2"), k}});
    });
    list.refresh();
    list.first();
}

void deleteCustomerSample(Connection &c, const QString &intno) {
    c.exec(QStringLiteral("delete from cproduct WHERE intno=:p1"), {{QStringLiteral("p1"), intno}});
}

// Removes every kept sample of the customer in one statement, inside a transaction.
void deleteCustomerSamples(Connection &c, const QString &customerKey) {
    c.runTransaction([&] {
        c.exec(QStringLiteral("delete from cproduct where cuintno=:p1"), {{QStringLiteral("p1"), customerKey}});
    });
}

namespace {

// Copies each source column of the current row under the target name, where a null source means
// the same name. For example, {"dj_w","dj_j"} writes dj_j's value as dj_w. Each list ends with ss
// set to 1.
CustLineFields take(const Dataset &s, std::initializer_list<std::pair<const char *, const char *>> cols) {
    CustLineFields out;
    for (const auto &[to, from] : cols) {
        const QString src = QString::fromLatin1(from ? from : to);
        out.append({QString::fromLatin1(to), s.value(src)});
    }
    out.append({QStringLiteral("ss"), 1});
    return out;
}

// The columns copied under their own names for export orders and export documents.
const char *const kExportCols[] = {"spintno", "pvintno", "pvid", "gsbh", "sphh", "spmc", "spmc1", "spbzxh",
                                   "spbzxh1", "units",   "l",    "w",    "h",    "sl_s", "spds", "spnh",
                                   "spmz",    "spzz",    "sptj", "dj_j", "dj",   "splbh"};

} // namespace

// Chooses the field list by caller code. The four trading codes map the prices dj_j and dj into
// dj_w and dj_n, quotations also take the l1, w1 and h1 dimensions, and export orders and
// documents take kExportCols. An empty dataset or any other code gives an empty list.
CustLineFields customerSampleLineFields(int code, const Dataset &s) {
    using namespace CallerCodes;
    if (s.isEmpty())
        return {};
    if (code == Sales || code == Purchase || code == SalesReturn || code == PurchaseReturn)
        // djh takes the maker's code: the kept sample has no other, and the line must not keep
        // the code of the sample it held before
        return take(s, {{"pvintno", nullptr},
                        {"pvid", nullptr},
                        {"djh", "pvid"},
                        {"spintno", nullptr},
                        {"gsbh", nullptr},
                        {"sphh", nullptr},
                        {"spmc", nullptr},
                        {"sl_s", nullptr},
                        {"dj_w", "dj_j"},
                        {"dj_n", "dj"}});
    if (code == Quotation)
        return take(s, {{"spintno", nullptr}, {"pvintno", nullptr}, {"pvid", nullptr},  {"gsbh", nullptr},
                        {"sphh", nullptr},    {"spmc", nullptr},    {"spmc1", nullptr}, {"spbzxh", nullptr},
                        {"spbzxh1", nullptr}, {"units", nullptr},   {"l", nullptr},     {"w", nullptr},
                        {"h", nullptr},       {"l1", nullptr},      {"w1", nullptr},    {"h1", nullptr},
                        {"sl_s", nullptr},    {"spds", nullptr},    {"spnh", nullptr},  {"spmz", nullptr},
                        {"spzz", nullptr},    {"sptj", nullptr},    {"dj_j", nullptr},  {"dj", nullptr},
                        {"splbh", nullptr}});
    if (code == ExportOrder || code == ExportDocs) {
        CustLineFields out;
        for (const char *col : kExportCols)
            out.append({QString::fromLatin1(col), s.value(QString::fromLatin1(col))});
        out.append({QStringLiteral("ss"), 1});
        return out;
    }
    return {};
}

// Only the three document kinds that importMarkedSamples handles have a line table. An empty name
// makes importLineFields and importMarkedSamples do nothing.
QString importLineTable(int code) {
    switch (code) {
    case CallerCodes::Quotation: return QStringLiteral("bjdetail");
    case CallerCodes::ExportOrder: return QStringLiteral("plandetail");
    case CallerCodes::ExportDocs: return QStringLiteral("outwdetail");
    default: return {};
    }
}

// Builds the line columns for an imported sample from a map with lowercase keys: the shared ones,
// then l1, w1 and h1 for quotations only, then the quantities and prices, ending with ss set to 1.
// A key missing from the map gives an invalid QVariant.
CustLineFields importLineFields(int code, const QVariantMap &s) {
    CustLineFields out;
    if (importLineTable(code).isEmpty())
        return out;
    QStringList cols{QStringLiteral("spintno"), QStringLiteral("pvintno"), QStringLiteral("pvid"),
                     QStringLiteral("gsbh"),    QStringLiteral("sphh"),    QStringLiteral("spmc"),
                     QStringLiteral("spmc1"),   QStringLiteral("spbzxh"),  QStringLiteral("spbzxh1"),
                     QStringLiteral("units"),   QStringLiteral("l"),       QStringLiteral("w"),
                     QStringLiteral("h")};
    if (code == CallerCodes::Quotation)
        cols << QStringLiteral("l1") << QStringLiteral("w1") << QStringLiteral("h1");
    cols << QStringLiteral("sl_s") << QStringLiteral("spnh") << QStringLiteral("spmz") << QStringLiteral("spzz")
         << QStringLiteral("sptj") << QStringLiteral("dj_j") << QStringLiteral("dj") << QStringLiteral("splbh");
    for (const QString &col : cols)
        out.append({col, s.value(col)});
    out.append({QStringLiteral("ss"), 1});
    return out;
}

// Runs the ordered, limited marked-sample list and turns each row into a map keyed by the
// lowercased field name, which is the form importLineFields looks up.
QVector<QVariantMap> readMarkedSamples(Connection &c, const QString &customerKey) {
    const FindQuery q = customerMarkedSamples(customerKey);
    QVector<QVariantMap> out;
    QSqlQuery r = c.exec(q.sql, q.params);
    while (r.next()) {
        QVariantMap row;
        const QSqlRecord rec = r.record();
        for (int i = 0; i < rec.count(); ++i)
            row.insert(rec.fieldName(i).toLower(), r.value(i));
        out << row;
    }
    return out;
}

// Fills the document's empty line lineKey with the first sample, then inserts a fresh line after
// each sample for the next one to fill. With 3 samples and a first drawn key n, lines lineKey, n
// and n+1 get sample values, while n+2 is left empty and reported through emptyLineKey. Returns
// the number of samples.
int importMarkedSamples(Connection &c, int code, const QString &docNo, const QString &lineKey,
                        const QVector<QVariantMap> &samples, QString *emptyLineKey) {
    const QString table = importLineTable(code);
    if (table.isEmpty() || lineKey.isEmpty())
        return 0;
    // The limit is checked before the empty case and before any write, so a list that is too long
    // is refused whole.
    if (samples.size() > kCustomerSampleImportLimit)
        throw Refusal(CustSampleMsg::TooMany);
    if (samples.isEmpty())
        return 0;
    c.runTransaction([&] {
        QString current = lineKey;
        // one key per appended line, from the table's counter as every editor draws them
        qint64 next = drawKeys(c, table, int(samples.size()));
        for (const QVariantMap &s : samples) {
            const CustLineFields f = importLineFields(code, s);
            QStringList sets;
            QVariantMap p{{QStringLiteral("k"), current}};
            for (int i = 0; i < f.size(); ++i) {
                sets << QStringLiteral("%1=:v%2").arg(f[i].first).arg(i);
                p.insert(QStringLiteral("v%1").arg(i), f[i].second);
            }
            // Values are bound as :v0, :v1 and so on, while the column names come from
            // importLineFields' fixed list.
            c.exec(QStringLiteral("update %1 set %2 where intno=:k").arg(table, sets.join(',')), p);
            // the next line, which the next sample fills; the last stays empty
            current = counterText(next++);
            c.exec(QStringLiteral("insert into %1 (intno, mainintno) values (:k, :m)").arg(table),
                   {{QStringLiteral("k"), current}, {QStringLiteral("m"), docNo}});
        }
        if (emptyLineKey)
            *emptyLineKey = current;
    });
    return samples.size();
}

// An empty or blank target gives no file name; otherwise safePictureFile builds the name with an
// empty group part.
QString exportPictureFile(const QString &target, const QString &gsbh) {
    if (target.trimmed().isEmpty())
        return {};
    return safePictureFile(target, QString(), gsbh);
}

// Copies each sample's picture from the local folder to the target, replacing an older copy. A
// sample without a source picture is skipped and not counted, while a missing target name, a
// failed removal or a failed copy each count once. Returns the number of failures.
int exportSamplePictures(const QVector<QVariantMap> &samples, const QString &localFolder, const QString &target) {
    int failed = 0;
    for (const QVariantMap &s : samples) {
        const QString gsbh = s.value(QStringLiteral("gsbh")).toString();
        const QString from = safePictureFile(localFolder, s.value(QStringLiteral("splbh")).toString(), gsbh);
        if (from.isEmpty() || !QFileInfo::exists(from))
            continue;
        const QString to = exportPictureFile(target, gsbh);
        if (to.isEmpty()) {
            ++failed;
            continue;
        }
        // the picture folder chosen as target: the picture is already where it is to go, and
        // removing the "old copy" would remove the picture itself
        const QFileInfo source(from), dest(to);
        if (dest.exists() && source.canonicalFilePath() == dest.canonicalFilePath())
            continue;
        if (dest.exists() && !QFile::remove(to)) {
            ++failed;
            continue;
        }
        if (!QFile::copy(from, to))
            ++failed;
    }
    return failed;
}

// Searches the customer table by the chosen item, or by the grid column when item is empty, then
// adds the operator's visibility clause. An unknown item or an out-of-range column returns a query
// with run false.
FindQuery cproductCustomerFind(const Connection &c, const QString &operatorNo, const QString &item,
                               const QString &text, int gridColumn, QString *shownCode) {
    static const QList<QPair<QString, QString>> items{
        {QStringLiteral("编号"), QStringLiteral("id")},      {QStringLiteral("客户名"), QStringLiteral("name")},
        {QStringLiteral("电话"), QStringLiteral("tel")},     {QStringLiteral("传真"), QStringLiteral("fax")},
        {QStringLiteral("手机"), QStringLiteral("movetel")}, {QStringLiteral("联系人"), QStringLiteral("persondeal")}};
    FindQuery q;
    QString typed = text.trimmed();
    QString column;
    bool any = !typed.isEmpty();
    if (item == QStringLiteral("编号")) {
        // The id is padded with leading zeros and only its last six characters are kept, so "42"
        // becomes "000042" and "1234567" becomes "234567". All zeros, as from empty text, means no
        // filter.
        typed = (QStringLiteral("000000") + typed).right(6);
        if (shownCode)
            *shownCode = typed;
        column = QStringLiteral("id");
        any = typed != QStringLiteral("000000");
    } else if (item.isEmpty()) {
        if (gridColumn < 0 || gridColumn >= items.size())
            return q;
        column = items.at(gridColumn).second;
    } else {
        for (const auto &[name, col] : items)
            if (name == item)
                column = col;
        if (column.isEmpty())
            return q;
    }
    q.run = true;
    q.sql = QStringLiteral("SELECT * from customer where (1=1)");
    if (any) {
        q.sql += QStringLiteral(" and (%1 like :p1)").arg(column);
        q.params.insert(QStringLiteral("p1"), QStringLiteral("%") + typed + QStringLiteral("%"));
    }
    // The visibility clause is added to every query that runs, including one without a text
    // filter.
    q.sql += customerVisibilityClause(c, operatorNo, q.params);
    return q;
}

// Unlike customerSampleFind, this has no order or limit and only three items. fuzzy decides
// whether the text may match anywhere (%text%) or only at the start (text%). An unknown item
// returns a query with run false.
FindQuery cproductSampleFind(const QString &customerKey, const QString &item, const QString &text, bool fuzzy) {
    FindQuery q;
    QString column;
    if (item == QStringLiteral("公司编号"))
        column = QStringLiteral("gsbh");
    else if (item == QStringLiteral("货号"))
        column = QStringLiteral("sphh");
    else if (item == QStringLiteral("品名"))
        column = QStringLiteral("spmc");
    else
        return q;
    q.run = true;
    q.sql = QStringLiteral("SELECT * from cproduct WHERE (cuintno=:intno)");
    q.params.insert(QStringLiteral("intno"), customerKey);
    const QString typed = text.trimmed();
    if (!typed.isEmpty()) {
        q.sql += QStringLiteral(" and (%1 like :p1)").arg(column);
        q.params.insert(QStringLiteral("p1"), (fuzzy ? QStringLiteral("%") : QString()) + typed + QStringLiteral("%"));
    }
    return q;
}

// Dimension, quantity and price columns pass through number, so a null becomes 0.0; the text
// columns, spds and splbh are copied as read.
CustLineFields cproductPickFields(const Dataset &s) {
    CustLineFields out;
    for (const char *col : {"spintno", "gsbh", "sphh", "spmc", "spmc1", "units", "spbzxh", "spbzxh1"})
        out.append({QString::fromLatin1(col), s.value(QString::fromLatin1(col))});
    for (const char *col : {"l", "w", "h", "l1", "w1", "h1", "sl_s"})
        out.append({QString::fromLatin1(col), number(s.value(QString::fromLatin1(col)))});
    out.append({QStringLiteral("spds"), s.value(QStringLiteral("spds"))});
    for (const char *col : {"spnh", "spmz", "spzz", "sptj", "dj_j", "dj"})
        out.append({QString::fromLatin1(col), number(s.value(QString::fromLatin1(col)))});
    out.append({QStringLiteral("splbh"), s.value(QStringLiteral("splbh"))});
    out.append({QStringLiteral("ss"), 1});
    return out;
}

// The operator's modify right on customer is checked before the transaction. The conflict check
// and the update then share one transaction, so a refusal writes nothing.
void saveCustomerSamplePrice(Connection &c, const QString &intno, double dj, const QString &operatorNo,
                             const RowRead *read) {
    requireRight(c, operatorNo, QStringLiteral("customer"), Right::Modify);
    c.runTransaction([&] {
        // another PC's price saved since the editor showed the row is not written over
        if (read) {
            if (read->key != intno)
                throw Refusal(QString::fromUtf8(kRowChangedByOthers));
            checkRowUnchanged(c, *read);
        }
        // a row deleted on another PC (or no row at all) is no save
        const int written = intno.isEmpty() ? 0
                                            : c.exec(QStringLiteral("update cproduct set dj=:p1 where intno=:p2"),
                                                     {{QStringLiteral("p1"), dj}, {QStringLiteral("p2"), intno}})
                                                  .numRowsAffected();
        if (written < 1)
            throw Refusal(QString::fromUtf8(kRowChangedByOthers));
    });
}

// If the typed text differs from the text last shown, or nothing was shown, it is parsed and saved
// with the conflict check. If it is unchanged, no conflict check runs: dj=dj writes nothing new
// but still shows whether the row exists, so a deleted row is refused either way.
void saveCustomerSamplePrice(Connection &c, const QString &intno, const QString &typed, const ShownNumber *shown,
                             const QString &operatorNo, const RowRead *read) {
    if (!shown || typed != shown->text) {
        saveCustomerSamplePrice(c, intno, fieldNumber(typed), operatorNo, read);
        return;
    }
    requireRight(c, operatorNo, QStringLiteral("customer"), Right::Modify);
    // unchanged: the stored price stays, whatever another PC stored meanwhile; a row that is gone is
    // still no save
    const int written = intno.isEmpty() ? 0
                                        : c.exec(QStringLiteral("update cproduct set dj=dj where intno=:p2"),
                                                 {{QStringLiteral("p2"), intno}})
                                              .numRowsAffected();
    if (written < 1)
        throw Refusal(QString::fromUtf8(kRowChangedByOthers));
}

// Reads only dj, for saveCustomerSamplePrice to compare later.
RowRead readCustomerSamplePrice(Connection &c, const QString &intno) {
    return readRow(c, QStringLiteral("cproduct"), intno, {QStringLiteral("dj")});
}

} // namespace mx
