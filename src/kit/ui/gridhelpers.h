#pragma once
#include <QAbstractItemView>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QAbstractItemModel;
class QTableView;

namespace mx {

class Dataset;

// The selection check-box column of a member grid (samples, customers, customer samples): marked
// rows are drawn in blue, the selected cell on fuchsia, yes/no cells as check boxes; a click in the
// column runs ToggleSelected, and the column cannot be typed into. Made once the grid has its model,
// a DatasetModel over the list in which the mark column is read-only.
class MarkColumn : public QObject {
    Q_OBJECT
public:
    MarkColumn(QTableView *grid, Dataset *list, const QString &markField = QStringLiteral("szbj"));
    // The column of the mark in the grid, -1 when the grid does not show it.
    int column() const;
    // What a click in the column runs; toggleSelected on the list unless set.
    std::function<void()> onToggle;

private:
    void cellClicked(const QModelIndex &index);
    void currentChanged(const QModelIndex &current, const QModelIndex &previous);

    QPointer<QTableView> m_grid;
    QPointer<Dataset> m_list;
    QString m_field;
    QAbstractItemView::EditTriggers m_savedTriggers;
    bool m_inMarkColumn = false;
};

// The mouse wheel of a member grid (DBGrid1WndProc, DBGrid2WndProc): a wheel turn moves the list one
// row, to the next row when turned towards the user and to the previous one otherwise; the grid
// itself does not scroll.
class GridWheelStep : public QObject {
public:
    GridWheelStep(QTableView *grid, Dataset *list);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<Dataset> m_list;
};

// A member grid of samples showing `model` over `list`, with the mark column: one cell selected at
// a time, not typed into, rows 22 high, following the list's current row.
void setupMarkedSampleGrid(QTableView *grid, QAbstractItemModel *model, Dataset *list);

} // namespace mx
