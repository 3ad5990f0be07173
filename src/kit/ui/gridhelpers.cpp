/*
 * Adds mark-column and wheel behaviour to a member grid's QTableView. MarkColumn installs a
 * MarkDelegate that paints every cell. It sends clicks in the mark column to the list's toggle,
 * and it turns the grid's edit triggers off while the current cell is in that column, restoring
 * the saved triggers when the cell leaves it. GridWheelStep filters wheel events on the grid's
 * viewport, turns each one into a single next() or prior() on the dataset, and swallows the event.
 * setupMarkedSampleGrid sets the model and the grid options, makes the grid follow the list's
 * cursor, and only then creates the MarkColumn, whose constructor needs the model and selection
 * model already in place.
 */
#include "gridhelpers.h"

#include "admin/ui/admindialogs.h"
#include "kit/marks.h"
#include "data/dataset.h"
#include "data/datasetmodel.h"
#include "data/errors.h"

#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QWheelEvent>

namespace mx {

namespace {

// Paints a cell in layers. The text turns blue when the row's mark field is true, and a fuchsia
// fill replaces the style's selection highlight. After that the cell gets either a centred check
// box, when it has a check state, or the style's normal item drawing.
class MarkDelegate : public QStyledItemDelegate {
public:
    MarkDelegate(Dataset *list, QString field, QObject *parent)
        : QStyledItemDelegate(parent), m_list(list), m_field(std::move(field)) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        // The mark is read from the dataset by row number, not through the model. The
        // recordCount() bound covers a row the view still shows after the list got shorter, and a
        // closed or destroyed list marks nothing.
        const bool marked = m_list && m_list->isActive() && index.row() < m_list->recordCount() &&
                            m_list->value(index.row(), m_list->fieldIndex(m_field)).toBool();
        if (marked) {
            opt.palette.setColor(QPalette::Text, Qt::blue);
            opt.palette.setColor(QPalette::HighlightedText, Qt::blue);
        }
        const bool selected = opt.state & QStyle::State_Selected;
        if (selected) {
            // focused or not, the selected cell is fuchsia
            painter->fillRect(opt.rect, QColor(0xFF, 0x00, 0xFF));
            // Clearing the selected state and the background brush stops the style from painting
            // its own highlight over the fuchsia fill.
            opt.state &= ~QStyle::State_Selected;
            opt.backgroundBrush = Qt::NoBrush;
        }
        const QVariant check = index.data(Qt::CheckStateRole);
        if (check.isValid()) {
            // a yes/no cell: a check box in the middle of the cell
            if (!selected)
                painter->fillRect(opt.rect, opt.palette.base());
            QStyleOptionButton box;
            box.state =
                QStyle::State_Enabled | (check.toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off);
            // Uses the view widget's style when there is a widget, otherwise the application
            // style.
            const QStyle *style = opt.widget ? opt.widget->style() : QApplication::style();
            const QRect r = style->subElementRect(QStyle::SE_CheckBoxIndicator, &box, opt.widget);
            // Centres the style's indicator rectangle in the cell. For example, a cell
            // QRect(0,0,100,22) has its centre at (49,10), so a 13×13 indicator gets its top-left
            // at (43,4).
            box.rect = QRect(opt.rect.center() - QPoint(r.width() / 2, r.height() / 2), r.size());
            style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, opt.widget);
            // Returning here skips the style's item drawing, so a yes/no cell shows only the box
            // and no text.
            return;
        }
        const QStyle *style = opt.widget ? opt.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
    }

private:
    // A QPointer becomes null if the dataset is destroyed before the grid, and the null check
    // above then marks nothing.
    QPointer<Dataset> m_list;
    QString m_field;
};

} // namespace

// Parented to the grid, so it is destroyed with it. The new delegate replaces whatever item
// delegate the grid had.
MarkColumn::MarkColumn(QTableView *grid, Dataset *list, const QString &markField)
    : QObject(grid), m_grid(grid), m_list(list), m_field(markField) {
    // Starting value only; currentChanged saves the triggers again each time the current cell
    // enters the mark column.
    m_savedTriggers = grid->editTriggers();
    grid->setItemDelegate(new MarkDelegate(list, markField, grid));
    connect(grid, &QAbstractItemView::clicked, this, &MarkColumn::cellClicked);
    // The hook runs now and after every model reset. Each time it connects currentChanged to the
    // selection model the grid has at that moment, and Qt::UniqueConnection keeps the same
    // selection model from being connected twice.
    auto hook = [this] {
        if (m_grid && m_grid->selectionModel())
            connect(m_grid->selectionModel(), &QItemSelectionModel::currentChanged, this,
                    &MarkColumn::currentChanged, Qt::UniqueConnection);
    };
    hook();
    // The reset hook is attached only to the model set at construction time.
    if (grid->model())
        connect(grid->model(), &QAbstractItemModel::modelReset, this, hook);
}

// Looked up afresh on every call. A destroyed grid, or a model that is not a DatasetModel, gives
// -1, which no valid index column matches.
int MarkColumn::column() const {
    auto *model = m_grid ? qobject_cast<DatasetModel *>(m_grid->model()) : nullptr;
    return model ? model->columnOf(m_field) : -1;
}

void MarkColumn::cellClicked(const QModelIndex &index) {
    if (!m_list || !m_list->isActive() || m_list->isEmpty())
        return;
    if (!index.isValid() || index.column() != column())
        return;
    try {
        // The list moves to the clicked row first, so the toggle acts on that row and not on the
        // previous current one.
        m_list->moveTo(index.row());
        // When onToggle is set, it replaces the default toggleSelected(*m_list) completely.
        if (onToggle)
            onToggle();
        else
            toggleSelected(*m_list);
    } catch (const Abort &) {
    } catch (const std::exception &e) {
        // Abort ends the click silently; any other exception goes to the error window under the
        // class name TDBGrid.
        reportError(e, QStringLiteral("TDBGrid"));
    }
}

void MarkColumn::currentChanged(const QModelIndex &current, const QModelIndex &) {
    if (!m_grid)
        return;
    const bool inMark = current.isValid() && current.column() == column();
    // Only a crossing into or out of the mark column does anything. If every move saved the
    // triggers, a move inside the column would save NoEditTriggers over the real ones.
    if (inMark == m_inMarkColumn)
        return;
    if (inMark) {
        m_savedTriggers = m_grid->editTriggers();
        m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    } else {
        // Restores the triggers that were saved when the current cell entered the column.
        m_grid->setEditTriggers(m_savedTriggers);
    }
    m_inMarkColumn = inMark;
}

GridWheelStep::GridWheelStep(QTableView *grid, Dataset *list) : QObject(grid), m_list(list) {
    // Wheel events of a scroll area reach its viewport, not the table itself, so the filter goes
    // on the viewport.
    grid->viewport()->installEventFilter(this);
}

bool GridWheelStep::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() != QEvent::Wheel)
        return QObject::eventFilter(watched, event);
    auto *wheel = static_cast<QWheelEvent *>(event);
    if (m_list && m_list->isActive()) {
        try {
            // A negative vertical delta (the wheel turned towards the user, e.g. -120) steps
            // next(). A positive one steps prior(), and so does zero, such as a purely horizontal
            // turn.
            if (wheel->angleDelta().y() < 0)
                m_list->next();
            else
                m_list->prior();
        } catch (const std::exception &e) {
            reportError(e, QStringLiteral("TDBGrid"));
        }
    }
    // Every wheel event is consumed, even when the list is closed or the move threw, so the grid
    // never scrolls by wheel.
    return true;
}

// The model is set before MarkColumn is created, so its constructor finds the selection model and
// the model to hook. The NoEditTriggers set here is what MarkColumn saves and later restores. The
// bare new is owned by the grid through its QObject parent.
void setupMarkedSampleGrid(QTableView *grid, QAbstractItemModel *model, Dataset *list) {
    grid->setModel(model);
    grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->setDefaultSectionSize(22);
    followCursor(grid, list);
    new MarkColumn(grid, list);
}

} // namespace mx
