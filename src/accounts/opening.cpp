/*
 * Builds the searches of the opening-value windows as SQL lines and named parameters in an
 * OpeningQuery, which applyOpeningQuery puts into a dataset and opens; a query with run false
 * leaves the dataset untouched. The number helpers convert typed boxes and link cartons to
 * quantities. readOpeningRow takes a snapshot of the current row's key and columns, and
 * saveOpeningRow later writes only the changed boxes, guarded by that snapshot, so the update
 * reaches the row only while those columns still hold what was read. deleteKeylessRow removes a
 * row without intno by matching its values in one transaction and then refreshes the dataset.
 */
#include "opening.h"

#include "data/connection.h"
#include "data/dataset.h"
#include "data/errors.h"
#include "data/format.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <cmath>

namespace mx {

namespace {

QString S(const char *s) { return QString::fromUtf8(s); }

// Trims the text and wraps it in wildcards for a match anywhere in the column, e.g. " ab " becomes
// "%ab%".
QString anywhere(const QString &text) { return QStringLiteral("%") + text.trimmed() + QStringLiteral("%"); }

// The party search columns by criterion.
QString partyColumn(const QString &criterion) {
    // Each criterion is paired with a column name that is put into the SQL text, so only names
    // from this list ever reach the WHERE clause.
    static const QList<QPair<QString, QString>> items{
        {S("编号"), S("id")},       {S("名称"), S("name")},    {S("电话"), S("tel")},
        {S("传真"), S("fax")},      {S("手机"), S("movetel")}, {S("联系人"), S("persondeal")},
    };
    for (const auto &i : items)
        if (i.first == criterion)
            return i.second;
    // An unknown criterion gives an empty column, which its callers take as "no search" and return
    // with run false.
    return {};
}

// the numeric-cell rule: plain decimals only, never "inf", "nan" or an exponent
double strictNumber(const QString &text) { return parseNumberText(text); }

} // namespace

OpeningQuery productOpeningQuery(const QString &criterion, const QString &text) {
    OpeningQuery q;
    q.run = true;
    q.lines << QStringLiteral("SELECT * from product") << QStringLiteral("where pvintno<>''");
    // With 货号 or 品名 and an empty text, no filter is added and every sample with a manufacturer is
    // listed.
    const bool hasText = !text.trimmed().isEmpty();
    if (criterion == S("货号") && hasText) {
        q.lines << QStringLiteral("and sphh like :p1");
        q.params.insert(QStringLiteral("p1"), anywhere(text));
    } else if (criterion == S("品名") && hasText) {
        q.lines << QStringLiteral("and spmc like :p1");
        q.params.insert(QStringLiteral("p1"), anywhere(text));
    } else if (criterion == S("初值非0")) {
        q.lines << QStringLiteral("and rest<>0.0 ");
    }
    q.lines << QStringLiteral("order by sphh");
    return q;
}

OpeningQuery partyOpeningQuery(const QString &table, const QString &criterion, const QString &text) {
    OpeningQuery q;
    const QString column = partyColumn(criterion);
    if (column.isEmpty())
        return q;
    q.run = true;
    // Any table other than "provider" reads customer, so a misspelt table name never reaches the
    // SQL.
    q.lines << QStringLiteral("SELECT * from %1").arg(table == QLatin1String("provider") ? table : S("customer"));
    if (!text.trimmed().isEmpty()) {
        q.lines << QStringLiteral("WHERE (%1 like :p1)").arg(column);
        q.params.insert(QStringLiteral("p1"), anywhere(text));
    }
    q.lines << QStringLiteral("order by id");
    return q;
}

BankOpeningSearch bankOpeningQuery(const QString &criterion, const QString &text, const QString &currentField) {
    BankOpeningSearch r;
    r.shownText = text;
    OpeningQuery &q = r.query;
    const QString crit = criterion.trimmed();
    // An empty criterion searches the grid's current column, but only when that column is id or
    // name; any other column leaves run false.
    if (crit.isEmpty()) {
        if (currentField != QLatin1String("id") && currentField != QLatin1String("name"))
            return r;
        q.run = true;
        q.lines << QStringLiteral("SELECT * from bank");
        // Here the text is used untrimmed, and an empty text lists every account.
        if (!text.isEmpty()) {
            q.lines << QStringLiteral("WHERE (%1 like :p1)").arg(currentField);
            q.params.insert(QStringLiteral("p1"), anywhere(text));
        }
        return r;
    }
    const QString column = partyColumn(crit);
    if (column.isEmpty())
        return r;
    QString t = text.trimmed();
    if (column == QLatin1String("id")) {
        // The code is padded on the left to ten characters, e.g. "123" becomes "0000000123"; a
        // longer text keeps its last ten, and an empty text becomes ten zeros, so an id search
        // always runs.
        t = (QStringLiteral("0000000000") + t).right(10);
        r.shownText = t;
    }
    if (t.isEmpty())
        return r;
    // a prefix search: the rows whose column starts with the text
    q.run = true;
    q.lines << QStringLiteral("SELECT * from bank") << QStringLiteral("WHERE (%1 like :p1)").arg(column);
    q.params.insert(QStringLiteral("p1"), t + QStringLiteral("%"));
    return r;
}

OpeningQuery partyPrintQuery(const QString &table) {
    OpeningQuery q;
    q.run = true;
    q.lines << QStringLiteral("SELECT * from %1").arg(table == QLatin1String("provider") ? table : S("customer"))
            << QStringLiteral("WHERE balance<>0 or rest<>0");
    return q;
}

void applyOpeningQuery(Dataset &ds, const OpeningQuery &q) {
    if (!q.run)
        return;
    ds.close();
    // The parameters are cleared first so that a :p1 from an earlier search is not bound to a
    // query that has none.
    ds.clearParams();
    ds.setSql(q.lines.join(QLatin1Char('\n')));
    for (auto it = q.params.cbegin(); it != q.params.cend(); ++it)
        ds.setParam(it.key(), it.value());
    ds.open();
}

double openingNumber(const QString &text) { return strictNumber(text); }

// The quantity is rounded to a whole number, e.g. 1.3 cartons of 7 give 9.1, stored as 9.
double openingQuantity(double cartons, double perCarton) { return std::round(cartons * perCarton); }

std::optional<double> openingCartons(double quantity, double perCarton) {
    if (perCarton == 0)
        return std::nullopt;
    // std::round rounds halves away from zero, so 30 pieces at 12 a carton give 2.5 and then 3
    // cartons.
    return std::round(quantity / perCarton);
}

bool isKeylessRow(const Dataset &ds) {
    // A closed or empty dataset has no current row and counts as keyed, so the delete leaves it
    // alone.
    if (!ds.isActive() || ds.isEmpty())
        return false;
    const QVariant key = ds.value(QStringLiteral("intno"));
    return key.isNull() || key.toString().isEmpty();
}

void deleteKeylessRow(Dataset &ds) {
    if (!isKeylessRow(ds))
        return;
    const QString table = ds.updateTable();
    // The table name comes from the dataset, and one that is no plain identifier is refused before
    // any SQL is built.
    if (table.isEmpty() || !isPlainIdentifier(table))
        throw DatabaseError(QStringLiteral("%1: no table to delete the row from").arg(ds.name()));
    // no key: the row is told by its values, every column the engines compare alike (a date's
    // text differs between them, so dates that hold a value stay out of the test)
    QStringList where;
    QVariantMap p;
    const QStringList fields = ds.fieldNames();
    for (int col = 0; col < fields.size(); ++col) {
        const QString &f = fields.at(col);
        if (!isPlainIdentifier(f))
            continue;
        const QVariant v = ds.value(f);
        const QMetaType::Type t = ds.fieldType(col);
        // A null value matches only by "is null", because "=" never matches null; columns whose
        // names are no plain identifier are left out of the match.
        if (v.isNull()) {
            where << QStringLiteral("%1 is null").arg(f);
        } else if (f.compare(QLatin1String("intno"), Qt::CaseInsensitive) == 0) {
            where << QStringLiteral("(intno is null or intno='')");
        } else if (t != QMetaType::QDate && t != QMetaType::QDateTime && t != QMetaType::QTime) {
            // Placeholders are numbered by column position, so two columns never share a parameter
            // name.
            const QString ph = QStringLiteral("v%1").arg(col);
            where << QStringLiteral("%1=:%2").arg(f, ph);
            p.insert(ph, v);
        }
    }
    Connection &c = *ds.connection();
    c.runTransaction([&] {
        QSqlQuery q = c.exec(
            QStringLiteral("delete from %1 where %2").arg(table, where.join(QStringLiteral(" and "))), p);
        // Any count other than one throws Refusal from inside the transaction: zero when another
        // PC deleted or changed the row, more when rows alike in every compared value are matched;
        // the dataset is refreshed only after a delete of exactly one row.
        if (q.numRowsAffected() != 1)
            throw Refusal(QString::fromUtf8(kRowChangedByOthers));
    });
    ds.refresh();
}

bool isOpeningValueText(const QString &text) {
    // The pattern also accepts the empty text, a lone "." and "-.", since every part is optional;
    // only the typed shape is checked here, not whether it converts.
    static const QRegularExpression shape(QStringLiteral("^-?[0-9]*\\.?[0-9]*$"));
    return shape.match(text).hasMatch();
}

OpeningRead readOpeningRow(const Dataset &ds, const QStringList &columns) {
    OpeningRead r;
    // A closed or empty dataset gives a null key and no values; shown is never filled here.
    if (!ds.isActive() || ds.isEmpty())
        return r;
    r.key = ds.value(ds.keyField());
    for (const QString &col : columns)
        r.values.insert(col, ds.value(col));
    return r;
}

void saveOpeningRow(Dataset &ds, const OpeningRead &read, const QList<QPair<QString, QString>> &texts,
                    const QStringList &numericColumns) {
    // With no current row, nothing is checked and nothing is written.
    if (!ds.isActive() || ds.isEmpty())
        return;
    const QString table = ds.updateTable();
    const QString keyColumn = ds.keyField();
    if (!isPlainIdentifier(table) || !isPlainIdentifier(keyColumn))
        throw DatabaseError(QStringLiteral("%1: no table to write the row to").arg(ds.name()));
    // the opening balance of an account or a party is an amount the books start from, kept by the
    // rule of stored amounts; a sample's opening stock is a quantity, kept as typed
    const bool amounts = table == QLatin1String("bank") || table == QLatin1String("customer") ||
                         table == QLatin1String("provider");
    // every conversion before anything is written
    QStringList sets, where{QStringLiteral("%1 = :key").arg(keyColumn)};
    QVariantMap p{{QStringLiteral("key"), read.key}};
    // Every column is checked and every number converted in this loop, before the transaction, so
    // a bad column or a text that is no number throws with nothing written.
    for (int i = 0; i < texts.size(); ++i) {
        const QString &col = texts[i].first;
        if (!isPlainIdentifier(col) || !read.values.contains(col))
            throw DatabaseError(QStringLiteral("%1: the column %2 was not read").arg(table, col));
        // A box whose text matches the text it was shown with is skipped, so a rounded display
        // does not overwrite the precise stored value.
        if (read.shown.contains(col) && read.shown.value(col) == texts[i].second)
            continue;
        const QString v = QStringLiteral("v%1").arg(i), r = QStringLiteral("r%1").arg(i);
        sets << QStringLiteral("%1 = :%2").arg(col, v);
        if (numericColumns.contains(col)) {
            const double n = strictNumber(texts[i].second);
            // For bank, customer and provider the number goes through roundAmount; for a sample's
            // stock it is written unchanged.
            p.insert(v, amounts ? roundAmount(n) : n);
        } else {
            p.insert(v, texts[i].second);
        }
        // the row as read: another PC's save since is refused, never undone
        const QVariant was = read.values.value(col);
        // Each changed column also adds a check against its value as read, so an update after
        // another save matches no row.
        if (was.isNull()) {
            where << QStringLiteral("%1 is null").arg(col);
        } else {
            where << QStringLiteral("%1 = :%2").arg(col, r);
            p.insert(r, was);
        }
    }
    // When no box was changed, the function returns without cancelling or refreshing the dataset.
    if (sets.isEmpty())
        return;
    // Pending edits in the dataset are dropped first, so the row is changed only through the
    // update below.
    ds.cancel();
    Connection &c = *ds.connection();
    bool written = false;
    // written is true when the guarded update matched at least one row; zero means a column no
    // longer holds what was read.
    c.runTransaction([&] {
        written = c.exec(QStringLiteral("update %1 set %2 where %3")
                             .arg(table, sets.join(QLatin1Char(',')), where.join(QStringLiteral(" and "))),
                         p)
                      .numRowsAffected() > 0;
    });
    // the list shows the row as stored now, whoever wrote it
    if (!read.key.isNull())
        ds.refreshRow(read.key);
    // The row is refreshed before the refusal, so the list shows what the other save stored.
    if (!written)
        throw Refusal(QString::fromUtf8(kRowChangedByOthers));
}

} // namespace mx
