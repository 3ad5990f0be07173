/*
 * Describes the six lookup tables, turns the texts of a page's boxes into column values, and saves
 * them in add or change mode. readLookupRow takes the row as a page shows it, and that snapshot
 * comes back as `read` to saveLookupChange or saveLookupCurrentRow. Both convert every box before
 * touching the dataset. writeReadRow then compares the snapshot and narrows the dataset's check
 * fields to the written columns for that one write. saveLookupAdd draws the new intno inside the
 * insert's transaction.
 */
#include "lookups.h"

#include "data/connection.h"
#include "data/dataset.h"
#include "data/errors.h"
#include "data/format.h"
#include "data/numbering.h"
#include "options.h"

#include <QSqlQuery>

namespace mx {

// The list is built once, on the first call, and searched in order; a kind not found falls back to
// the first entry, the currency table.
const LookupDef &lookupDef(LookupKind kind) {
    using C = LookupColumn;
    static const QList<LookupDef> defs = {
        {LookupKind::Currency,
         QStringLiteral("hbzl"),
         {{QStringLiteral("allname")},
          {QStringLiteral("name")},
          {QStringLiteral("hbfh")},
          {QStringLiteral("hbhl"), C::Number},
          {QStringLiteral("xgdate"), C::Date},
          {QStringLiteral("opname")}}},
        {LookupKind::Freight,
         QStringLiteral("pcyh"),
         {{QStringLiteral("loadport")},
          {QStringLiteral("destport")},
          {QStringLiteral("hjtype")},
          {QStringLiteral("pcyh"), C::Number},
          {QStringLiteral("xgdate"), C::Date},
          {QStringLiteral("opname")}}},
        {LookupKind::Packing, QStringLiteral("package"), {{QStringLiteral("name")}, {QStringLiteral("name1")}}},
        {LookupKind::Category,
         QStringLiteral("ptype"),
         {{QStringLiteral("id")}, {QStringLiteral("name")}, {QStringLiteral("name1")}}},
        {LookupKind::Country,
         QStringLiteral("country"),
         {{QStringLiteral("bh")},
          {QStringLiteral("name")},
          {QStringLiteral("cybj")},
          {QStringLiteral("hgbh")},
          {QStringLiteral("nameen")},
          {QStringLiteral("zzbj")}}},
        {LookupKind::Units, QStringLiteral("units"), {{QStringLiteral("name")}}},
    };
    for (const LookupDef &s : defs)
        if (s.kind == kind)
            return s;
    return defs.first();
}

// Pads by prefixing ten zeros and keeping the last ten characters: 42 gives "000000000042" and
// then "0000000042". A number longer than ten digits keeps only its last ten.
QString padLookupKey(qint64 n) { return (QStringLiteral("0000000000") + QString::number(n)).right(10); }

namespace {

// Converts every box first, so a bad number or date stops before the row changes.
QVariantMap convert(const LookupDef &def, const LookupTexts &texts) {
    QVariantMap out;
    for (const LookupColumn &col : def.columns) {
        // A column with no box text is left out of the map, so writeRow leaves that column as it
        // is.
        if (!texts.contains(col.column))
            continue;
        const QString t = texts.value(col.column);
        switch (col.kind) {
        case LookupColumn::Number:
            out.insert(col.column, parseNumberText(t));
            break;
        case LookupColumn::Date: {
            const QDate d = parseDateBox(t);
            // A box holding only mask characters gives an invalid date, which is stored as a typed
            // NULL date-time; a valid date is stored at the start of its day.
            out.insert(col.column, d.isValid() ? QVariant(d.startOfDay()) : QVariant(QMetaType(QMetaType::QDateTime)));
            break;
        }
        case LookupColumn::Text:
            out.insert(col.column, t);
            break;
        }
    }
    return out;
}

void writeRow(Dataset &ds, const QVariantMap &values) {
    // Values are set in the map's key order. Any failure cancels the pending edit or insert before
    // rethrowing, so the dataset is not left in edit state.
    try {
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            ds.setValue(it.key(), it.value());
        ds.post();
    } catch (...) {
        ds.cancel();
        throw;
    }
}

QStringList writtenColumns(const LookupDef &def) {
    QStringList cols;
    for (const LookupColumn &col : def.columns)
        cols << col.column;
    return cols;
}

// Writes the current row only while it holds what the page read: compared here with the row as the
// dataset has it now (when it is the row read), and by the update's own WHERE with the row as stored
// at the write.
void writeReadRow(Dataset &ds, const LookupDef &def, const QVariantMap &values, const LookupRead *read) {
    // Without a snapshot nothing is compared, and the dataset's own check fields stay in force.
    if (!read) {
        ds.edit();
        writeRow(ds, values);
        return;
    }
    const LookupRead now = readLookupRow(ds, def);
    // Only a current row with the snapshot's key is compared here; for any other row, only the
    // update's own check stands.
    if (now.key == read->key && now.values != read->values)
        throw Refusal(LookupMsg::RowGone);
    // The previous check fields are restored on both the failing and the succeeding path, so later
    // writes on this dataset keep them.
    const QStringList before = ds.checkFields();
    ds.setCheckFields(writtenColumns(def));
    try {
        ds.edit();
        writeRow(ds, values);
    } catch (...) {
        ds.setCheckFields(before);
        throw;
    }
    ds.setCheckFields(before);
}

} // namespace

void saveLookupChange(Dataset &ds, const LookupDef &def, const QString &key, const LookupTexts &texts,
                      const LookupRead *read) {
    if (!ds.isActive() || ds.isEmpty())
        throw Refusal(LookupMsg::AddFirst);
    // Converting before the close keeps the dataset as it was when a box holds a bad number or
    // date.
    const QVariantMap values = convert(def, texts);
    ds.close();
    ds.setSql(def.byKeySql());
    ds.setParam(QStringLiteral("p1"), key);
    ds.open();
    if (ds.isEmpty()) {
        // another PC deleted the row: the list again, without it, and the refusal
        ds.close();
        ds.setSql(def.plainSql());
        ds.open();
        throw Refusal(LookupMsg::RowGone);
    }
    // Only a Refusal reopens the list; any other error leaves the dataset open on the single keyed
    // row.
    try {
        writeReadRow(ds, def, values, read);
    } catch (const Refusal &) {
        // another PC's save stands: the list again, on the row as stored now
        ds.close();
        ds.setSql(def.plainSql());
        ds.open();
        // The row is located by intno, so the page shows it again with its stored values.
        ds.locate(QStringLiteral("intno"), key);
        throw;
    }
}

QString saveLookupAdd(Dataset &ds, const LookupDef &def, const LookupTexts &texts) {
    const QVariantMap values = convert(def, texts);
    Connection &c = *ds.connection();
    ds.close();
    ds.setSql(def.plainSql());
    ds.open();
    QString key;
    // the key is drawn in the insert's own transaction: two PCs adding at once take two keys
    c.runTransaction([&] {
        ds.append();
        key = drawKey(c, def.table);
        QVariantMap all = values;
        all.insert(QStringLiteral("intno"), key);
        writeRow(ds, all);
    });
    return key;
}

void saveLookupCurrentRow(Dataset &ds, const LookupDef &def, const LookupTexts &texts, const LookupRead *read) {
    // Unlike saveLookupChange, an empty or closed dataset is no error here: nothing is written or
    // thrown.
    if (!ds.isActive() || ds.isEmpty())
        return;
    const QVariantMap values = convert(def, texts);
    writeReadRow(ds, def, values, read);
}

LookupRead readLookupRow(const Dataset &ds, const LookupDef &def) {
    LookupRead r;
    if (!ds.isActive() || ds.isEmpty())
        return r;
    // The key is taken as text and the values as the dataset holds them, so a later readLookupRow
    // on the same row yields an equal snapshot.
    r.key = ds.value(QStringLiteral("intno")).toString();
    for (const LookupColumn &col : def.columns)
        r.values.insert(col.column, ds.value(col.column));
    return r;
}

} // namespace mx
