#include "lookups.h"

#include "data/connection.h"
#include "data/dataset.h"
#include "data/errors.h"
#include "data/format.h"
#include "options.h"

#include <QSqlQuery>

namespace mx {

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

QString padLookupKey(qint64 n) { return (QStringLiteral("0000000000") + QString::number(n)).right(10); }

QString nextLookupKey(Connection &c, const QString &table) {
    if (!isPlainIdentifier(table))
        throw DatabaseError(QStringLiteral("'%1' is not a table name").arg(table));
    // keys are zero-padded, so text order is number order
    QSqlQuery q = c.exec(QStringLiteral("select intno from %1 order by intno desc").arg(table));
    if (!q.next())
        return padLookupKey(1);
    const QString last = q.value(0).toString().trimmed();
    bool ok = false;
    const qint64 n = last.toLongLong(&ok);
    if (!ok)
        throw ConvertError(QStringLiteral("'%1' 不是有效的整数").arg(last));
    return padLookupKey(n + 1);
}

namespace {

// Converts every box first, so a bad number or date stops before the row changes.
QVariantMap convert(const LookupDef &def, const LookupTexts &texts) {
    QVariantMap out;
    for (const LookupColumn &col : def.columns) {
        if (!texts.contains(col.column))
            continue;
        const QString t = texts.value(col.column);
        switch (col.kind) {
        case LookupColumn::Number:
            out.insert(col.column, parseNumberText(t));
            break;
        case LookupColumn::Date: {
            const QDate d = parseDateBox(t);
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
    try {
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            ds.setValue(it.key(), it.value());
        ds.post();
    } catch (...) {
        ds.cancel();
        throw;
    }
}

} // namespace

void saveLookupChange(Dataset &ds, const LookupDef &def, const QString &key, const LookupTexts &texts) {
    if (!ds.isActive() || ds.isEmpty())
        throw Refusal(LookupMsg::AddFirst);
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
    ds.edit();
    writeRow(ds, values);
}

QString saveLookupAdd(Dataset &ds, const LookupDef &def, const LookupTexts &texts) {
    const QVariantMap values = convert(def, texts);
    Connection &c = *ds.connection();
    const QString key = nextLookupKey(c, def.table);
    ds.close();
    ds.setSql(def.plainSql());
    ds.open();
    ds.append();
    QVariantMap all = values;
    all.insert(QStringLiteral("intno"), key);
    writeRow(ds, all);
    return key;
}

void saveLookupCurrentRow(Dataset &ds, const LookupDef &def, const LookupTexts &texts) {
    if (!ds.isActive() || ds.isEmpty())
        return;
    const QVariantMap values = convert(def, texts);
    ds.edit();
    writeRow(ds, values);
}

} // namespace mx
