/*
 * Turns the catalogue's one-field 查找, a group click and the two multi-row search dialogs into SQL
 * condition lines whose typed values are bound as named parameters. Each parameter is named after
 * its dialog row, so row 13 binds ":p13". Text rows are added first and the date and price rows
 * after them. A refused date or price stops the build, and the caller then drops every parameter
 * gathered so far. readSearchDate is the single reader of typed dates, used both to validate a
 * date and to bind it.
 */
#include "samplesearch.h"

#include "cataloguelist.h"
#include "data/errors.h"
#include "data/format.h"
#include "shell/dateformat.h"

#include <QHash>

namespace mx {

namespace {

// Builds the pattern for a "like" match from the trimmed text, so " A1 " becomes "%A1%" and
// matches any value containing A1.
QString likeOf(const QString &text) {
    return QLatin1Char('%') + text.trimmed() + QLatin1Char('%');
}

// The text rows of the dialogs: row -> column.
struct TextRow {
    int row;
    const char *column;
};

// Date and price rows are the same in both dialogs; false: the build stops with the row's refusal.
bool addRangeRows(const SearchInput &in, SearchBuild &b, QStringList &conds) {
    // every date is checked before anything else, as the dialogs do
    for (int r : {11, 12}) {
        const SearchRow &row = in.row(r);
        // An unticked row is never read, so a bad date in an unticked edit is ignored.
        if (row.checked && !readSearchDate(row.text).isValid()) {
            b.outcome = SearchBuild::BadDate;
            b.badRow = r;
            // The message is the raw, untrimmed text with the suffix appended.
            b.message = row.text + SearchMsg::InvalidDateSuffix;
            return false;
        }
    }
    // Rows 11 and 12 bound a registration date range and rows 13 and 14 a price range; each ticked
    // bound adds its own condition line.
    const struct {
        int row;
        const char *cond;
    } ranges[] = {{11, "and (spdate>=:p11)"},
                  {12, "and (spdate<=:p12)"},
                  {13, "and (dj_j>=:p13)"},
                  {14, "and (dj_j<=:p14)"}};
    for (const auto &r : ranges) {
        const SearchRow &row = in.row(r.row);
        if (!row.checked)
            continue;
        conds << QString::fromLatin1(r.cond);
        const QString p = QStringLiteral("p%1").arg(r.row);
        // Rows up to 12 are the date rows, which the first loop has already found valid.
        if (r.row <= 12) {
            b.params.insert(p, readSearchDate(row.text));
        } else {
            // a price is read before the list is touched; an empty edit is no number either
            try {
                if (row.text.trimmed().isEmpty())
                    throw ConvertError(QStringLiteral("'' 不是有效的数字"));
                b.params.insert(p, parseNumberText(row.text));
            } catch (const ConvertError &e) {
                b.outcome = SearchBuild::BadPrice;
                b.badRow = r.row;
                b.message = QString::fromUtf8(e.what());
                // Any condition lines already added stay in conds; both builders discard them on
                // false.
                return false;
            }
        }
    }
    return true;
}

void addTextRows(const SearchInput &in, const QList<TextRow> &rows, SearchBuild &b, QStringList &conds) {
    for (const TextRow &t : rows) {
        const SearchRow &row = in.row(t.row);
        if (!row.checked)
            continue;
        const QString p = QStringLiteral("p%1").arg(t.row);
        // For example, row 2 ticked with "A1" in fuzzy mode gives "and (sphh like :p2)" with p2 =
        // "%A1%"; in exact mode it gives "=" with p2 = "A1".
        conds << QStringLiteral("and (%1 %2 :%3)")
                     .arg(QString::fromLatin1(t.column),
                          in.exact ? QStringLiteral("=") : QStringLiteral("like"), p);
        b.params.insert(p, in.exact ? row.text.trimmed() : likeOf(row.text));
    }
}

} // namespace

QDateTime readSearchDate(const QString &text) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    // a date alone in the short date format, or a date with its time
    const QDate d = parseShortDate(t);
    // A text with a colon falls through to the formats below even if the short date reader
    // accepted it, so its time is kept.
    if (d.isValid() && !t.contains(QLatin1Char(':')))
        return QDateTime(d, QTime(0, 0));
    // The formats are tried in order and the first valid result wins; a date with a time must use
    // "-" or "/" separators to be read.
    for (const char *f :
         {"yyyy-MM-dd hh:mm:ss", "yyyy-MM-dd hh:mm", "yyyy/MM/dd hh:mm:ss", "yyyy/MM/dd hh:mm"}) {
        const QDateTime dt = QDateTime::fromString(t, QString::fromLatin1(f));
        if (dt.isValid())
            return dt;
    }
    return {};
}

QStringList catalogueFindChoices() {
    return {QStringLiteral("公司编号"), QStringLiteral("货号"),  QStringLiteral("品名"),
            QStringLiteral("厂号"),     QStringLiteral("厂名"),  QStringLiteral("电话1"),
            QStringLiteral("手机1"),    QStringLiteral("电话2"), QStringLiteral("手机2"),
            QStringLiteral("联系人"),   kChoiceCategory,         kChoiceDate,
            QStringLiteral("条码")};
}

CatalogueFind catalogueFind(const QString &choice, const QString &text, const QString &category) {
    static const QHash<QString, QString> columns{{QStringLiteral("货号"), QStringLiteral("sphh")},
                                                 {QStringLiteral("类别"), QStringLiteral("SPLB")},
                                                 {QStringLiteral("联系人"), QStringLiteral("persondeal")},
                                                 {QStringLiteral("品名"), QStringLiteral("spmc")},
                                                 {QStringLiteral("公司编号"), QStringLiteral("gsbh")},
                                                 {QStringLiteral("厂号"), QStringLiteral("id")},
                                                 {QStringLiteral("厂名"), QStringLiteral("name")},
                                                 {QStringLiteral("电话1"), QStringLiteral("tel")},
                                                 {QStringLiteral("手机1"), QStringLiteral("movetel")},
                                                 {QStringLiteral("电话2"), QStringLiteral("tel2")},
                                                 {QStringLiteral("手机2"), QStringLiteral("movetel2")},
                                                 {QStringLiteral("条码"), QStringLiteral("barcode")},
                                                 {QStringLiteral("登录日期"), QStringLiteral("spdate")}};
    CatalogueFind f;
    const QString c = choice.trimmed();
    // The date is checked before the empty-text case, but an empty text skips the check.
    if (c == kChoiceDate && !text.trimmed().isEmpty() && !readSearchDate(text).isValid()) {
        f.outcome = CatalogueFind::BadDate;
        f.message = text + SearchMsg::InvalidDateSuffix;
        return f;
    }
    // Both texts empty gives Run with no conditions, whatever the chosen field is, even one that
    // is not an item.
    if (text.isEmpty() && category.isEmpty()) {
        f.outcome = CatalogueFind::Run; // every sample
        return f;
    }
    // An unknown choice leaves the outcome at Keep.
    if (!columns.contains(c))
        return f;
    f.outcome = CatalogueFind::Run;
    const QString input = c == kChoiceCategory ? category : text;
    // For 类别 the category chooser's text is searched and the search edit is ignored; a blank
    // category gives Run with no condition.
    if (input.trimmed().isEmpty() && c == kChoiceCategory)
        return f;
    if (input.isEmpty())
        return f;
    // 登录日期 finds samples registered on or after the typed date; there is no upper bound.
    if (c == kChoiceDate) {
        f.conditions << QStringLiteral("and (spdate>=:p1)");
        f.params.insert(QStringLiteral("p1"), readSearchDate(input));
    } else {
        f.conditions << QStringLiteral("and (%1 like :p1)").arg(columns.value(c));
        f.params.insert(QStringLiteral("p1"), likeOf(input));
    }
    return f;
}

CatalogueFind catalogueGroupFind(const QString &groupPath) {
    CatalogueFind f;
    f.outcome = CatalogueFind::Run;
    // A prefix match on orderid: path "0102" binds P0 = 4, so orderids "0102" and "010203" match
    // and "0103" does not.
    f.conditions << QStringLiteral("and (substr(orderid,1,:P0)=:p1)");
    f.params = {{QStringLiteral("P0"), static_cast<int>(groupPath.size())},
                {QStringLiteral("p1"), groupPath}};
    return f;
}

SearchBuild buildCatalogueSearch(const SearchInput &in) {
    SearchBuild b;
    QStringList conds;
    addTextRows(in,
                {{1, "gsbh"},
                 {2, "sphh"},
                 {3, "spmc"},
                 {4, "id"},
                 {5, "name"},
                 {6, "tel"},
                 {7, "movetel"},
                 {8, "tel2"},
                 {9, "movetel2"},
                 {10, "persondeal"}},
                b, conds);
    // On refusal, conditions and sql stay empty and outcome, badRow and message describe the
    // refusal.
    if (!addRangeRows(in, b, conds)) {
        b.params.clear();
        return b;
    }
    b.conditions = conds;
    b.sql = catalogueListSql(conds, true);
    return b;
}

SearchBuild buildOwnerSearch(const SearchInput &in, SampleOwner owner, const QString &ownerKey) {
    SearchBuild b;
    QStringList lines;
    if (owner == SampleOwner::Manufacturer)
        lines << QStringLiteral("select * from product") << QStringLiteral(" where (pvintno<>'')")
              << QStringLiteral(" and (pvintno=:p0)");
    else
        lines << QStringLiteral("select * from cproduct") << QStringLiteral(" where (cuintno<>'')")
              << QStringLiteral(" and (cuintno=:p0)");
    // p0 is bound before the rows so the owner key sits alongside the row parameters; a refusal
    // clears it too.
    b.params.insert(QStringLiteral("p0"), ownerKey);
    QStringList conds;
    // These four rows use a different set of columns from the catalogue dialog's row 1 to 10
    // mapping.
    addTextRows(in, {{1, "gsbh"}, {2, "sphh"}, {3, "spmc"}, {4, "splb"}}, b, conds);
    if (!addRangeRows(in, b, conds)) {
        b.params.clear();
        return b;
    }
    b.conditions = conds;
    // The ticked conditions follow the owner filter, then the sort and the row limit; the lines
    // are joined with newlines.
    lines << conds << QStringLiteral("order by sphh") << QStringLiteral("limit %1").arg(kCatalogueListLimit);
    b.sql = lines.join(QLatin1Char('\n'));
    return b;
}

} // namespace mx
