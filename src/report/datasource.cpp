/*
 * Puts report data behind one row-and-field interface. TableSource holds rows copied into memory,
 * for example by querySource from a SQL result, while DatasetSource reads a live Dataset.
 * DataBindings names each source for the report and matches names case-insensitively. displayText
 * falls back on defaultText, which renders a value by its type when no format applies.
 */
#include "report/datasource.h"

#include "data/connection.h"
#include "data/dataset.h"
#include "data/format.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QSqlRecord>

namespace mx::report {

QString defaultText(const QVariant &v)
{
    // Invalid and null values both print as empty text.
    if (!v.isValid() || v.isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        // Up to 15 significant digits with no trailing zeros, so 2.50 prints as 2.5 and 1e20 as
        // 1e+20.
        return QString::number(v.toDouble(), 'g', 15);
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        // A time of exactly midnight is taken as a date only, printed as yyyy-MM-dd; any other
        // time prints as yyyy-MM-dd HH:mm:ss.
        return dt.time() == QTime(0, 0) ? dt.toString(QStringLiteral("yyyy-MM-dd"))
                                        : dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::QByteArray:
        // Binary data prints as nothing rather than as raw bytes.
        return {};
    default:
        return v.toString();
    }
}

QString DataSource::displayText(int row, int field) const { return defaultText(value(row, field)); }

int DataSource::fieldIndex(const QString &name) const
{
    // The search is linear and ignores case; the first match wins when names differ only in case.
    const QStringList f = fieldNames();
    for (int i = 0; i < f.size(); ++i)
        if (f[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void TableSource::setFields(QStringList fields)
{
    m_fields = std::move(fields);
    m_index.clear();
    // The lowercase index is rebuilt from scratch on each call.
    for (int i = 0; i < m_fields.size(); ++i)
        m_index.insert(m_fields[i].toLower(), i);
}

void TableSource::addRow(QVector<QVariant> row)
{
    // A row is padded with invalid values or cut to the current field count.
    row.resize(m_fields.size());
    m_rows.append(std::move(row));
}

void TableSource::setDisplayFormat(const QString &field, const QString &format)
{
    const int i = fieldIndex(field);
    // A format for an unknown field is ignored.
    if (i >= 0)
        m_formats.insert(i, format);
}

QVariant TableSource::value(int row, int field) const
{
    if (row < 0 || row >= m_rows.size() || field < 0 || field >= m_fields.size())
        return {};
    return m_rows[row][field];
}

int TableSource::currentRow() const
{
    if (m_rows.isEmpty())
        return -1;
    // The stored position is clamped into range, so an out-of-range value reads as the first or
    // last row.
    return qBound(0, m_current, int(m_rows.size()) - 1);
}

QString TableSource::displayText(int row, int field) const
{
    const QVariant v = value(row, field);
    const QString fmt = m_formats.value(field);
    if (!fmt.isEmpty() && !v.isNull()) {
        // Integers are formatted through formatFloat as doubles; a QDate value gets no format and
        // falls through to defaultText.
        if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong)
            return formatFloat(fmt, v.toDouble());
        if (v.typeId() == QMetaType::QDateTime)
            return v.toDateTime().toString(fmt);
    }
    return defaultText(v);
}

DatasetSource::DatasetSource(Dataset *ds) : m_ds(ds) {}

QStringList DatasetSource::fieldNames() const { return m_ds ? m_ds->fieldNames() : QStringList(); }

// A missing or closed dataset has no rows, so every row-based accessor below returns empty.
int DatasetSource::rowCount() const { return m_ds && m_ds->isActive() ? m_ds->recordCount() : 0; }

QVariant DatasetSource::value(int row, int field) const
{
    if (!m_ds || row < 0 || row >= rowCount() || field < 0 || field >= m_ds->fieldCount())
        return {};
    return m_ds->value(row, field);
}

int DatasetSource::currentRow() const
{
    if (rowCount() == 0)
        return -1;
    // A negative recNo is read as the first row.
    return qMax(0, m_ds->recNo());
}

QString DatasetSource::displayText(int row, int field) const
{
    if (!m_ds || row < 0 || row >= rowCount() || field < 0 || field >= m_ds->fieldCount())
        return {};
    return m_ds->displayText(row, field);
}

int DatasetSource::fieldIndex(const QString &name) const { return m_ds ? m_ds->fieldIndex(name) : -1; }

std::shared_ptr<TableSource> querySource(Connection &conn, const QString &sql, const QVariantMap &params)
{
    // Every result row is copied at once, so later changes in the database do not show in the
    // returned table.
    QSqlQuery q = conn.exec(sql, params);
    auto t = std::make_shared<TableSource>();
    QStringList fields;
    const QSqlRecord rec = q.record();
    for (int i = 0; i < rec.count(); ++i)
        fields << rec.fieldName(i);
    t->setFields(fields);
    while (q.next()) {
        QVector<QVariant> row(fields.size());
        for (int i = 0; i < fields.size(); ++i)
            row[i] = q.value(i);
        t->addRow(std::move(row));
    }
    return t;
}

void DataBindings::bind(const QString &name, std::shared_ptr<DataSource> source)
{
    if (!source) {
        // Binding null removes any source under that name.
        unbind(name);
        return;
    }
    // The key is the lowercase name, and the value keeps the name as given, which names() returns.
    m_sources.insert(name.toLower(), {name, std::move(source)});
}

void DataBindings::bind(const QString &name, Dataset *dataset)
{
    if (!dataset) {
        unbind(name);
        return;
    }
    bind(name, std::make_shared<DatasetSource>(dataset));
}

void DataBindings::unbind(const QString &name) { m_sources.remove(name.toLower()); }

DataSource *DataBindings::source(const QString &name) const
{
    auto it = m_sources.constFind(name.toLower());
    // Lookups lowercase the name, so a source bound as "Items" is found by source("items").
    return it == m_sources.cend() ? nullptr : it->second.get();
}

std::shared_ptr<DataSource> DataBindings::sharedSource(const QString &name) const
{
    auto it = m_sources.constFind(name.toLower());
    return it == m_sources.cend() ? nullptr : it->second;
}

QStringList DataBindings::names() const
{
    QStringList n;
    for (const auto &p : m_sources)
        n << p.first;
    // The list is sorted case-insensitively, not in binding order.
    n.sort(Qt::CaseInsensitive);
    return n;
}

} // namespace mx::report
