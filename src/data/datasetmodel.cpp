/*
 * Shows a Dataset's held rows as a flat Qt table model and turns grid edits into dataset writes.
 * The constructor maps each dataset signal onto the matching model notification. A page fetched on
 * demand becomes one begin/end insert pair, split across rowsAboutToBeFetched and rowsFetched.
 * Columns come either straight from the dataset's fields or from a Column list, mapped by name
 * through datasetColumn. setData moves to the row, edits, converts, posts, and on failure uses
 * mayBeWrittenLater to choose between cancelling and keeping the typed value. Errors are passed to
 * reportError instead of escaping into Qt's view code.
 */
#include "datasetmodel.h"

#include "connection.h"
#include "dataset.h"
#include "dberror.h"
#include "errors.h"

namespace mx {

DatasetModel::DatasetModel(Dataset *ds, QObject *parent) : QAbstractTableModel(parent), m_ds(ds) {
    // The dataset replaces all its rows on open, refresh and close, so nothing finer than a full
    // reset can be reported.
    connect(ds, &Dataset::reset, this, [this] {
        beginResetModel();
        endResetModel();
    });
    connect(ds, &Dataset::rowChanged, this, [this](int r) {
        // A negative row is ignored so that dataChanged never gets invalid indexes.
        if (r >= 0)
            emit dataChanged(index(r, 0), index(r, columnCount() - 1));
    });
    connect(ds, &Dataset::rowInserted, this, [this](int r) {
        beginInsertRows({}, r, r);
        endInsertRows();
    });
    connect(ds, &Dataset::rowRemoved, this, [this](int r) {
        beginRemoveRows({}, r, r);
        endRemoveRows();
    });
    // The insert opened here is closed only by rowsFetched, so the dataset must emit both signals
    // around each page, in that order, with no other model change between them.
    connect(ds, &Dataset::rowsAboutToBeFetched, this, [this](int first, int last) { beginInsertRows({}, first, last); });
    connect(ds, &Dataset::rowsFetched, this, [this] { endInsertRows(); });
}

bool DatasetModel::canFetchMore(const QModelIndex &parent) const {
    // Only the root has rows; the null check covers a destroyed dataset, since m_ds is a QPointer.
    return !parent.isValid() && m_ds && m_ds->canFetchMore();
}

void DatasetModel::fetchMore(const QModelIndex &parent) {
    if (parent.isValid() || !m_ds)
        return;
    // fetchMore runs inside the view's scrolling, so a failed page read is reported here rather
    // than thrown through Qt.
    try {
        m_ds->fetchMore();
    } catch (const std::exception &e) {
        reportError(e, QStringLiteral("TDBGrid"));
    }
}

void DatasetModel::setColumns(const QList<Column> &columns) {
    // New columns change columnCount and every column mapping, so views must drop everything they
    // cached.
    beginResetModel();
    m_columns = columns;
    endResetModel();
}

// Maps a model column to a dataset field index, or -1. With no Column list the two are the same.
// Otherwise the column's field name is looked up, so a Column naming a field the query lacks maps
// to -1, as does an out-of-range column.
int DatasetModel::datasetColumn(int column) const {
    if (!m_ds)
        return -1;
    if (m_columns.isEmpty())
        return column;
    if (column < 0 || column >= m_columns.size())
        return -1;
    return m_ds->fieldIndex(m_columns[column].field);
}

QString DatasetModel::fieldAt(int column) const {
    if (m_columns.isEmpty())
        return m_ds ? m_ds->fieldNames().value(column) : QString();
    return m_columns.value(column).field;
}

int DatasetModel::columnOf(const QString &field) const {
    if (m_columns.isEmpty())
        return m_ds ? m_ds->fieldIndex(field) : -1;
    // Compared case-insensitively, like Dataset::fieldIndex, whose index is keyed by lower-case
    // name.
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].field.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int DatasetModel::rowCount(const QModelIndex &parent) const {
    if (parent.isValid() || !m_ds)
        return 0;
    // Only the rows held are counted, not recordCount; canFetchMore and fetchMore grow this as the
    // grid scrolls.
    return m_ds->fetchedCount();
}

int DatasetModel::columnCount(const QModelIndex &parent) const {
    if (parent.isValid() || !m_ds)
        return 0;
    return m_columns.isEmpty() ? m_ds->fieldCount() : m_columns.size();
}

QVariant DatasetModel::data(const QModelIndex &index, int role) const {
    const int col = datasetColumn(index.column());
    if (!index.isValid() || col < 0)
        return {};
    // The colour hook wins when it answers; an invalid result falls through to the normal
    // handling.
    if (rowStyle && (role == Qt::ForegroundRole || role == Qt::BackgroundRole)) {
        QVariant v = rowStyle(index.row(), role);
        if (v.isValid())
            return v;
    }
    // Boolean fields answer only CheckStateRole, so they show a check box with no text and no text
    // editor.
    if (m_ds->isBooleanField(col)) {
        if (role == Qt::CheckStateRole)
            return m_ds->value(index.row(), col).toBool() ? Qt::Checked : Qt::Unchecked;
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
        return m_ds->displayText(index.row(), col);
    case MaxLengthRole:
        return m_ds->fieldWidth(col);
    case Qt::EditRole: {
        const QVariant v = m_ds->value(index.row(), col);
        // Numeric fields edit as plain numbers with up to 15 significant digits, not in their
        // display format: 1234.5 shown as "1,234.50" edits as "1234.5". A null edits as empty
        // text, which setText writes back as 0.
        if (m_ds->isNumericField(col))
            return v.isNull() ? QString() : QString::number(v.toDouble(), 'g', 15);
        return m_ds->displayText(index.row(), col);
    }
    case Qt::TextAlignmentRole:
        if (m_ds->isNumericField(col))
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    default:
        return {};
    }
}

bool DatasetModel::setData(const QModelIndex &index, const QVariant &value, int role) {
    const int col = datasetColumn(index.column());
    if (!index.isValid() || col < 0)
        return false;
    // Only typed text, or a toggle of a boolean field's check box, is written.
    if (role != Qt::EditRole && !(role == Qt::CheckStateRole && m_ds->isBooleanField(col)))
        return false;
    // a cell editor left with the text it was given: nothing typed, nothing written
    if (role == Qt::EditRole && value.toString() == data(index, Qt::EditRole).toString())
        return true;
    // Only text edits are measured; fieldWidth gives 0 for columns that are not text in the update
    // table, which skips the check.
    const int width = role == Qt::EditRole ? m_ds->fieldWidth(col) : 0;
    if (width > 0 && value.toString().size() > width) {
        // a text longer than its column is refused whole, never cut short without a word
        reportError(Refusal(QStringLiteral("%1最多只能输入%2个字符")
                                     .arg(headerData(index.column(), Qt::Horizontal).toString())
                                     .arg(width)),
                    QStringLiteral("TDBGrid"));
        return false;
    }
    try {
        // Moving first makes edit buffer the clicked row; a throw from moveTo, edit, setText or
        // post lands in the catch.
        m_ds->moveTo(index.row());
        m_ds->edit();
        if (role == Qt::CheckStateRole)
            m_ds->setValueAt(col, value.toInt() == Qt::Checked);
        else
            m_ds->setText(col, value.toString()); // the conversion error leaves the field as it was
        m_ds->post();
    } catch (const std::exception &e) {
        // the engine did not take the write (the server gone, the file held or full): what was
        // typed stays in the row, unwritten, and the next write of the dataset takes it; a
        // refusal of the row itself drops it
        if (!mayBeWrittenLater(e))
            m_ds->cancel();
        else
            emit dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
        reportError(e, QStringLiteral("TDBGrid"));
        return false;
    }
    return true;
}

// Only a DatabaseError can count. A connection-lost message is recognised from its words first.
// Otherwise the code is classified with the detail, which holds the engine text, or the message
// when there is no detail.
bool DatasetModel::mayBeWrittenLater(const std::exception &e) const {
    const auto *db = dynamic_cast<const DatabaseError *>(&e);
    if (!db || !m_ds || !m_ds->connection())
        return false;
    if (saysConnectionLost(e))
        return true;
    switch (classifyDbError(m_ds->connection()->isPostgres(), db->code(),
                            db->detail().isEmpty() ? db->message() : db->detail())) {
    case DbFault::ConnectionLost:
    case DbFault::Busy:
    case DbFault::DiskFull:
    case DbFault::DiskIo:
    case DbFault::ReadOnly:
        return true;
    default:
        return false;
    }
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    if (m_columns.isEmpty())
        return m_ds ? m_ds->fieldNames().value(section) : QVariant();
    return m_columns.value(section).title;
}

Qt::ItemFlags DatasetModel::flags(const QModelIndex &index) const {
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const int col = datasetColumn(index.column());
    if (col < 0)
        return f;
    // Any one of the model, the dataset or the column being read-only makes the cell read-only.
    const bool ro = m_readOnly || m_ds->isReadOnly() ||
                    (!m_columns.isEmpty() && m_columns.value(index.column()).readOnly);
    if (!ro) {
        if (m_ds->isBooleanField(col))
            f |= Qt::ItemIsUserCheckable;
        else
            f |= Qt::ItemIsEditable;
    }
    return f;
}

} // namespace mx
