#pragma once
// Read-only data the layouts print, reached by name at print time (RMDBDataSet1 … or a fixed
// form's own names). The engine never writes through a source.
#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <QVector>
#include <memory>

#include "data/dataset.h"

namespace mx {
class Connection;
} // namespace mx

namespace mx::report {

class DataSource {
public:
    virtual ~DataSource() = default;
    virtual QStringList fieldNames() const = 0;
    virtual int rowCount() const = 0;
    virtual QVariant value(int row, int field) const = 0;
    // The row that a reference outside this source's data band reads (a header dataset's current
    // row); -1 when there is none.
    virtual int currentRow() const { return rowCount() > 0 ? 0 : -1; }
    // The text of a value as the source shows it (its display format); the default is generic.
    virtual QString displayText(int row, int field) const;
    // Case-insensitive; -1 when unknown.
    virtual int fieldIndex(const QString &name) const;
};

// Text of a value without a format: numbers with up to 15 significant digits, dates as
// yyyy-MM-dd (with the time when it is not midnight).
QString defaultText(const QVariant &v);

// Rows kept in memory: tests, fixtures and query copies.
class TableSource : public DataSource {
public:
    TableSource() = default;
    explicit TableSource(QStringList fields) { setFields(std::move(fields)); }
    void setFields(QStringList fields);
    void addRow(QVector<QVariant> row);
    void reserve(int rows) { m_rows.reserve(rows); }
    void clear() { m_rows.clear(); }
    void setCurrentRow(int row) { m_current = row; }
    void setDisplayFormat(const QString &field, const QString &format);

    QStringList fieldNames() const override { return m_fields; }
    int rowCount() const override { return m_rows.size(); }
    QVariant value(int row, int field) const override;
    int currentRow() const override;
    QString displayText(int row, int field) const override;
    int fieldIndex(const QString &name) const override { return m_index.value(name.toLower(), -1); }

private:
    QStringList m_fields;
    QHash<QString, int> m_index;
    QHash<int, QString> m_formats;
    QVector<QVector<QVariant>> m_rows;
    int m_current = 0;
};

// A live mx::Dataset: its rows, its current row, its display formats. A closed or deleted
// dataset reads as empty.
class DatasetSource : public DataSource {
public:
    explicit DatasetSource(Dataset *ds);
    Dataset *dataset() const { return m_ds.data(); }
    QStringList fieldNames() const override;
    int rowCount() const override;
    QVariant value(int row, int field) const override;
    int currentRow() const override;
    QString displayText(int row, int field) const override;
    int fieldIndex(const QString &name) const override;

private:
    QPointer<Dataset> m_ds;
};

// Runs a query once on a connection (parameters bound) and keeps a copy of its rows.
// Throws DatabaseError when the query fails.
std::shared_ptr<TableSource> querySource(Connection &conn, const QString &sql, const QVariantMap &params = {});

// The sources of one print by name (case-insensitive).
class DataBindings {
public:
    void bind(const QString &name, std::shared_ptr<DataSource> source);
    void bind(const QString &name, Dataset *dataset);
    void unbind(const QString &name);
    void clear() { m_sources.clear(); }
    DataSource *source(const QString &name) const;
    std::shared_ptr<DataSource> sharedSource(const QString &name) const;
    bool contains(const QString &name) const { return m_sources.contains(name.toLower()); }
    QStringList names() const;

private:
    QHash<QString, std::pair<QString, std::shared_ptr<DataSource>>> m_sources; // lower -> (name, source)
};

} // namespace mx::report
