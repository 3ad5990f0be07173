#pragma once
#include <QAbstractTableModel>
#include <QPointer>
#include <QStringList>

#include <exception>

namespace mx {

class Dataset;

// Shows a Dataset in a grid and writes edits back through the dataset (one row posted, the rest
// of the table untouched). Boolean fields show as check boxes and toggle on a click.
class DatasetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Column {
        QString field;
        QString title;
        bool readOnly = false;
    };

    // the width of the cell's text column, for an editor's maxLength (0: no limit)
    static constexpr int MaxLengthRole = Qt::UserRole + 1;

    explicit DatasetModel(Dataset *ds, QObject *parent = nullptr);
    void setColumns(const QList<Column> &columns);
    void setReadOnly(bool ro) { m_readOnly = ro; }
    Dataset *dataset() const { return m_ds; }
    QString fieldAt(int column) const;
    int columnOf(const QString &field) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // rows come from the dataset page by page as the grid scrolls
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

    // row colouring hook (posted rows blue, reversed red ...)
    std::function<QVariant(int row, int role)> rowStyle;

private:
    int datasetColumn(int column) const;
    // A failed write the engine may take later (its fault passes), whose typing is kept.
    bool mayBeWrittenLater(const std::exception &e) const;
    QPointer<Dataset> m_ds;
    QList<Column> m_columns;
    bool m_readOnly = false;
};

} // namespace mx
