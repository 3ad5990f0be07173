/*
 * Builds and wires the widgets that document lists and editors share, as free functions each
 * window calls while making itself. The list side lays out the search boxes, colours the header
 * grid, maps a search item to its condition and reads the operator's billlist rights. The editor
 * side places labelled boxes, sets up the line grid and its keys, reopens a document's header row
 * and lines, and stacks the editor's parts. LineColumnFitter is the one piece with state: it hangs
 * on a grid as its child and watches the model, the viewport and the header, resizing the named
 * columns once per burst of changes.
 */
#include "documentwindow.h"

#include "admin/rights.h"
#include "admin/ui/admindialogs.h"
#include "data/connection.h"
#include "data/dataset.h"
#include "data/datasetmodel.h"
#include "shell/session.h"
#include "shell/ui/pickdate.h"
#include "shell/ui/windowkit.h"

#include <QAction>
#include <QColor>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QSet>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace mx {

// ---------------------------------------------------------------- lists

void addSearchBoxes(QToolBar *bar, QWidget *filter, const QStringList &items, const QString &current,
                    QComboBox *&field, QLineEdit *&text) {
    // The field box is editable, so a field may be typed as well as chosen; searchFieldChosen
    // later compares its trimmed text with the items.
    field = new QComboBox(filter);
    field->setObjectName(QStringLiteral("ComboBox1"));
    field->setEditable(true);
    field->addItems(items);
    // the item itself, not only its text: an edit text that differs from the current item is
    // taken as a choice when the box is left (its select handler fills and focuses the text box),
    // so the first click elsewhere, a double click on the grid among them, would be spent on it
    if (const int i = items.indexOf(current); i >= 0)
        field->setCurrentIndex(i);
    else
        field->setCurrentText(current);
    field->setMinimumWidth(100);
    bar->addWidget(field);
    text = new QLineEdit(filter);
    text->setObjectName(QStringLiteral("Edit12"));
    text->setToolTip(QStringLiteral("当选项为日期时,双击选取日期"));
    text->setMaximumWidth(180);
    // Events of the text box pass through `filter`'s eventFilter before the box sees them, so what
    // a double click does there is decided by that window.
    text->installEventFilter(filter);
    bar->addWidget(text);
    // blank buttons that keep the search boxes' place
    for (int i = 0; i < 4; ++i)
        bar->addAction(QString())->setEnabled(false);
    bar->addSeparator();
}

void setupHeaderGrid(QTableView *grid, DatasetModel *model, Dataset *headers) {
    // Only the text colour is styled. Pass is tested before cancel, so a row with both set shows
    // red. A dataset without either column, or a row out of range, gets the default colour. Field
    // indexes are looked up again for every cell painted.
    model->rowStyle = [headers](int row, int role) -> QVariant {
        if (role != Qt::ForegroundRole || row < 0 || row >= headers->recordCount())
            return {};
        const int passCol = headers->fieldIndex(QStringLiteral("pass"));
        const int cancelCol = headers->fieldIndex(QStringLiteral("cancel"));
        QVariant colour;
        if (passCol >= 0 && headers->value(row, passCol).toBool())
            colour = QColor(Qt::blue);
        if (cancelCol >= 0 && headers->value(row, cancelCol).toBool())
            colour = QColor(Qt::red);
        return colour;
    };
    grid->setModel(model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->setDefaultSectionSize(22);
    grid->horizontalHeader()->setStretchLastSection(true);
    // the party's name whole, up to a part of the room; the summary at the end takes what is left
    fitLineColumns(grid, {QStringLiteral("customername")}, {});
    followCursor(grid, headers);
}

// The item is the field box's index. The like conditions match whatever pattern the caller binds
// to :p1, while intno and billdate are compared exactly.
QString headerSearchLine(int item) {
    switch (item) {
    case 0:
        return QStringLiteral("WHERE (intno=:p1)");
    case 1:
        return QStringLiteral("WHERE (billdate=:p1)");
    case 2:
        return QStringLiteral("WHERE (customerid like :p1)");
    case 3:
        return QStringLiteral("WHERE (customername like :p1)");
    case 4:
        return QStringLiteral("WHERE (employeename like :p1)");
    case 5:
        return QStringLiteral("WHERE (summary like :p1)");
    default:
        return {};
    }
}

// An administrator keeps both rights without any lookup. Otherwise each right is asked of
// allowed() under "billlist". Making a document needs both Add and Modify, so a false for either
// withdraws mayAdd.
ListRights documentListRights(Connection &c) {
    const Session &s = session();
    ListRights r;
    if (s.isAdministrator())
        return r;
    // the one rights reader: only a stored false restricts
    auto isFalse = [&c, &s](Right flag) {
        return !allowed(c, s.OperatorNo, QStringLiteral("billlist"), flag);
    };
    if (isFalse(Right::View))
        r.mayOpen = false;
    if (isFalse(Right::Add) || isFalse(Right::Modify))
        r.mayAdd = false;
    return r;
}

// Closes before the statement and parameters are cleared, so the dataset is never open on a
// half-built query. With `open` false it stays closed, and the caller can bind parameters first.
void resetToSelect(Dataset *ds, const QString &select, bool open) {
    ds->close();
    ds->clearSql();
    ds->clearParams();
    ds->addSql(select);
    if (open)
        ds->open();
}

// The new dataset shares the connection and name of `like` but owns its statement, so reopening it
// leaves `like` where it was.
Dataset *ownRows(Dataset *like, const QString &select, QObject *parent, int firstPage) {
    auto *ds = new Dataset(like->connection(), like->name(), select, parent);
    ds->setFetchOnDemand(like->fetchOnDemand(), firstPage);
    ds->setCheckFields(like->checkFields());
    // the formats of the kind, for the fields this window has given none of its own
    QPointer<Dataset> from(like);
    // Formats are copied at every open, when the fields are known. Only empty formats are filled,
    // so one this window set stays. The QPointer makes the copy stop quietly once `like` is
    // destroyed.
    QObject::connect(ds, &Dataset::opened, ds, [ds, from] {
        if (!from)
            return;
        for (const QString &f : ds->fieldNames())
            if (ds->displayFormat(f).isEmpty() && !from->displayFormat(f).isEmpty())
                ds->setDisplayFormat(f, from->displayFormat(f));
    });
    return ds;
}

void searchFieldChosen(QComboBox *field, QLineEdit *text, const QString &employeeItem) {
    const QString c = field->currentText().trimmed();
    // Item 3 (party name in headerSearchLine's numbering) and the caller's employee item are the
    // fields typed in Chinese. Any other field gets an empty imeName.
    const bool chinese = c == field->itemText(3) || c == employeeItem;
    text->setProperty("imeName", chinese ? session().ImeName : QString());
    text->clear();
    text->setFocus();
}

void openDisablingWindow(QWidget *window, const std::function<void()> &open) {
    // The window is enabled again here only when `open` throws; after a normal return it stays
    // disabled.
    window->setEnabled(false);
    try {
        open();
    } catch (...) {
        window->setEnabled(true);
        throw;
    }
}

// ---------------------------------------------------------------- editors

void LabelledGrid::place(QWidget *w, const QString &label, int row, int col, int span) {
    // A label takes the even column col*2 and its box the odd column after it, so a span of n
    // covers 2n-1 grid columns. With col 1 and span 2, the label sits in column 2 and the box in
    // columns 3 to 5. The buddy lets a mnemonic in the label focus the box.
    auto *l = new QLabel(label, m_owner);
    l->setBuddy(w);
    m_grid->addWidget(l, row, col * 2);
    m_grid->addWidget(w, row, col * 2 + 1, 1, span * 2 - 1);
    // hideLabelled finds the label through this shared hash. Placing the same widget twice keeps
    // only the newer label.
    m_labels.insert(w, l);
}

QLineEdit *LabelledGrid::edit(const QString &name, const QString &label, int row, int col, int span) {
    auto *e = new QLineEdit(m_owner);
    e->setObjectName(name);
    place(e, label, row, col, span);
    return e;
}

QComboBox *LabelledGrid::combo(const QString &name, const QString &label, int row, int col) {
    auto *c = new QComboBox(m_owner);
    c->setObjectName(name);
    c->setEditable(true);
    place(c, label, row, col);
    return c;
}

void hideLabelled(QWidget *w, const QHash<QWidget *, QLabel *> &labels) {
    w->hide();
    // A widget placed without a label finds none here, and only the widget hides.
    if (QLabel *l = labels.value(w))
        l->hide();
}

void setupLineGrid(QTableView *grid, Dataset *lines, int columnWidth) {
    grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->setDefaultSectionSize(22);
    // Every column starts at `columnWidth`. The edit triggers are left to setLinesEditable.
    grid->horizontalHeader()->setDefaultSectionSize(columnWidth);
    followCursor(grid, lines);
    commitCellsBeforeKeys(grid);
}

namespace {

// Parented to the grid, so it is destroyed with it. m_bySize holds the columns the operator
// dragged, m_pending folds a burst of changes into one fit, and m_fitting keeps the fitter's own
// resizes out of m_bySize.
class LineColumnFitter : public QObject {
public:
    LineColumnFitter(QTableView *grid, const QStringList &fitted, const QStringList &stretched)
        : QObject(grid), m_grid(grid), m_viewport(grid->viewport()),
          m_headerViewport(grid->horizontalHeader()->viewport()), m_fitted(fitted), m_stretched(stretched) {
        setObjectName(QStringLiteral("LineColumnFitter"));
        QHeaderView *h = grid->horizontalHeader();
        m_viewport->installEventFilter(this);
        m_headerViewport->installEventFilter(this);
        // A resize counts as the operator's only while the mouse button is down on the header and
        // the fitter is not resizing itself.
        connect(h, &QHeaderView::sectionResized, this, [this](int col, int, int) {
            if (m_dragging && !m_fitting)
                m_bySize.insert(col);
        });
        // A grid without a model at this point gets no model signals; it is fitted only now and on
        // viewport resizes.
        if (QAbstractItemModel *m = grid->model()) {
            connect(m, &QAbstractItemModel::modelReset, this, [this] {
                // A reset is a fresh read of the lines, so hand-set widths are forgotten and every
                // fitted column is measured anew.
                m_bySize.clear();
                later();
            });
            connect(m, &QAbstractItemModel::layoutChanged, this, &LineColumnFitter::later);
            connect(m, &QAbstractItemModel::rowsInserted, this, &LineColumnFitter::later);
            connect(m, &QAbstractItemModel::rowsRemoved, this, &LineColumnFitter::later);
            connect(m, &QAbstractItemModel::dataChanged, this, &LineColumnFitter::later);
        }
        later();
    }

protected:
    // Compares addresses only: the viewports' last events come while the grid is being destroyed.
    bool eventFilter(QObject *o, QEvent *e) override {
        if (o == m_viewport && e->type() == QEvent::Resize)
            later();
        else if (o == m_headerViewport) {
            if (e->type() == QEvent::MouseButtonPress)
                m_dragging = true;
            else if (e->type() == QEvent::MouseButtonRelease)
                m_dragging = false;
        }
        // Never consumes an event; the filter only watches.
        return false;
    }

private:
    // one fitting for a burst of changes (a refresh changes every row)
    void later() {
        if (m_pending)
            return;
        m_pending = true;
        // The queued call runs after control returns to the event loop, once the whole burst is
        // over; until then further calls return early.
        QMetaObject::invokeMethod(this, [this] { fit(); }, Qt::QueuedConnection);
    }

    void fit() {
        m_pending = false;
        // Field names come only from a DatasetModel, so under any other model the widths stay as
        // they are.
        auto *model = qobject_cast<DatasetModel *>(m_grid->model());
        if (!model)
            return;
        QHeaderView *h = m_grid->horizontalHeader();
        const QAbstractItemView *view = m_grid;
        const int room = m_grid->viewport()->width();
        struct Col {
            int col, width;
            bool stretched;
        };
        QList<Col> cols;
        int total = 0;
        for (int c = 0; c < model->columnCount(); ++c) {
            if (h->isSectionHidden(c))
                continue;
            const QString f = model->fieldAt(c);
            // Columns that are not fitted, or were sized by hand, count at their current width
            // toward the total.
            if (!m_fitted.contains(f) || m_bySize.contains(c)) {
                total += h->sectionSize(c);
                continue;
            }
            // Example: default 80, title hint 60, content hint 300 and room 500. The cap is
            // 500*2/5 = 200, so the width is max(80, min(300, 200)) = 200.
            const int least = std::max(h->defaultSectionSize(), h->sectionSizeHint(c));
            const int width = std::max(least, std::min(view->sizeHintForColumn(c), room * 2 / 5));
            cols.append({c, width, m_stretched.contains(f)});
            total += width;
        }
        if (cols.isEmpty())
            return;
        // the room left over goes to the names, in proportion to what they show
        if (!h->stretchLastSection() && total < room) {
            int shared = 0;
            for (const Col &c : cols)
                if (c.stretched)
                    shared += c.width;
            const int spare = room - total;
            int left = spare;
            Col *last = nullptr;
            for (Col &c : cols)
                if (c.stretched && shared > 0) {
                    const int more = int(qint64(spare) * c.width / shared);
                    c.width += more;
                    left -= more;
                    last = &c;
                }
            if (last)
                last->width += left;
        }
        // m_fitting keeps sectionResized from marking these resizes as the operator's. Only widths
        // that differ are resized.
        m_fitting = true;
        for (const Col &c : cols)
            if (h->sectionSize(c.col) != c.width)
                h->resizeSection(c.col, c.width);
        m_fitting = false;
    }

    QTableView *m_grid;
    QObject *m_viewport, *m_headerViewport;
    QStringList m_fitted, m_stretched;
    QSet<int> m_bySize;
    bool m_pending = false, m_fitting = false, m_dragging = false;
};

} // namespace

void fitLineColumns(QTableView *grid, const QStringList &fitted, const QStringList &stretched) {
    // The grid becomes the fitter's parent, so nothing needs to be kept here.
    new LineColumnFitter(grid, fitted, stretched);
}

void recalcOnColumnLeave(QTableView *grid, QObject *context, bool &busy,
                         const std::function<bool(int)> &recalcs, const std::function<void()> &recalc) {
    // `busy` is captured by reference and must outlive the connection. It is set while the grid
    // moves itself back, so that move is not taken for another column change. The first current
    // cell and moves within a column are ignored. After `recalc` the cell moved to is made current
    // again, if its row still exists.
    QObject::connect(grid->selectionModel(), &QItemSelectionModel::currentChanged, context,
                     [grid, &busy, recalcs, recalc](const QModelIndex &cur, const QModelIndex &prev) {
                         if (busy || !prev.isValid() || !cur.isValid() || cur.column() == prev.column())
                             return;
                         if (recalcs(prev.column())) {
                             const int row = cur.row(), col = cur.column();
                             recalc();
                             busy = true;
                             if (row < grid->model()->rowCount())
                                 grid->setCurrentIndex(grid->model()->index(row, col));
                             busy = false;
                         }
                     });
}

void setLinesEditable(QTableView *grid, DatasetModel *model, bool on) {
    // The model's read-only flag and the grid's triggers change together; when on, any key starts
    // an edit.
    model->setReadOnly(!on);
    grid->setEditTriggers(on ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                   QAbstractItemView::AnyKeyPressed
                             : QAbstractItemView::NoEditTriggers);
}

bool droppedGridKey(QTableView *grid, const QKeyEvent *k) {
    if (k->key() == Qt::Key_Insert)
        return true;
    // With the grid empty and no current cell, the row is -1 and the last row is -1, so Down is
    // dropped there too.
    return k->key() == Qt::Key_Down && grid->currentIndex().row() >= grid->model()->rowCount() - 1;
}

void focusGridCell(QTableView *grid, int row, int column) {
    grid->setFocus();
    // A row or column out of range gives an invalid index, which leaves no current cell.
    grid->setCurrentIndex(grid->model()->index(row, column));
}

bool isEnterKey(const QKeyEvent *k) {
    return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
}

bool leavesForControl(const QEvent *e) {
    // The event is cast without a check, so only focus events may be passed in. Focus lost to
    // another window or to a pop-up does not count.
    const Qt::FocusReason why = static_cast<const QFocusEvent *>(e)->reason();
    return why != Qt::ActiveWindowFocusReason && why != Qt::PopupFocusReason;
}

void reloadHeaderRow(Dataset *header, const QString &docNo) {
    // A closed header, or a document without a number yet, is left as it is.
    if (header->isActive() && !docNo.isEmpty())
        header->refreshRow(docNo);
}

void locateHeaderRow(Dataset *header, const QString &docNo) {
    // Locates only when the current row belongs to another document, so a cursor already on it
    // does not move.
    if (header->isActive() && header->value(QStringLiteral("intno")).toString() != docNo)
        header->locate(QStringLiteral("intno"), docNo);
}

void openDocumentLines(Dataset *lines, const QString &lineTable, const QString &docNo) {
    // The statement is rebuilt on every call, with the number bound as :p1 rather than written
    // into the text.
    lines->close();
    lines->clearSql();
    lines->clearParams();
    lines->addSql(QStringLiteral("select * from ") + lineTable);
    lines->addSql(QStringLiteral("where mainintno=:p1"));
    lines->addSql(QStringLiteral("order by intno"));
    lines->setParam(QStringLiteral("p1"), docNo);
    lines->open();
}

void fillCurrencies(Connection &c, QComboBox *box, const QString &current) {
    // The box is emptied first, so a second call refills it instead of adding to it. Names are
    // trimmed so that setCurrentText can match `current`.
    box->clear();
    QSqlQuery q = c.exec(QStringLiteral("select name from hbzl"));
    while (q.next())
        box->addItem(q.value(0).toString().trimmed());
    box->setCurrentText(current);
}

void pickDateIntoBox(QLineEdit *box) {
    // The box is made writable so the picker can fill it. Its former state comes back on both the
    // normal path and the throwing path.
    const bool ro = box->isReadOnly();
    box->setReadOnly(false);
    try {
        pickDateInto(box);
    } catch (...) {
        box->setReadOnly(ro);
        throw;
    }
    box->setReadOnly(ro);
}

void reopenWith(Dataset *ds, const QString &select) {
    // Parameters are not cleared here, unlike in resetToSelect; setSql replaces only the
    // statement.
    ds->close();
    ds->setSql(select);
    ds->open();
}

QGridLayout *boxedGrid(QWidget *owner, QWidget *&box, int verticalSpacing) {
    // The layout is made without a parent and handed to the new box, which then owns it.
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    if (verticalSpacing >= 0)
        grid->setVerticalSpacing(verticalSpacing);
    box = new QWidget(owner);
    box->setLayout(grid);
    return grid;
}

QStatusBar *twoTextStatusBar(QWidget *owner, const QString &left, const QString &right, QLabel *&leftLabel,
                             QLabel *&rightLabel) {
    auto *bar = new QStatusBar(owner);
    bar->setSizeGripEnabled(false);
    leftLabel = new QLabel(left, owner);
    rightLabel = new QLabel(right, owner);
    // Both labels stretch by 1, so they share the bar's width equally.
    bar->addWidget(leftLabel, 1);
    bar->addWidget(rightLabel, 1);
    return bar;
}

void addMirrorRow(QMenu *menu, QObject *context, const QString &text, const QAction *button,
                  const std::function<void()> &run) {
    QAction *a = menu->addAction(text, context, run);
    // Whether the row is enabled is read once, as the menu is built; a later change to the button
    // is not followed.
    a->setEnabled(button->isEnabled() && button->isVisible());
}

bool showPostedState(QWidget *editor, Dataset *header, QAction *post, QAction *reverse) {
    // Exactly one of post and reverse is left visible, chosen by the header's current row.
    if (header->value(QStringLiteral("pass")).toBool()) {
        post->setVisible(false);
        reverse->setVisible(true);
        editor->setWindowTitle(editor->windowTitle() + QStringLiteral("(已过帐)"));
        return true;
    }
    reverse->setVisible(false);
    post->setVisible(true);
    return false;
}

WaitCursor::WaitCursor() {
    // Override cursors stack, so each WaitCursor pops the one it pushed, also when an exception
    // unwinds through it.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

WaitCursor::~WaitCursor() {
    QGuiApplication::restoreOverrideCursor();
}

void stackEditor(QWidget *window, QWidget *toolBar, QWidget *head, QWidget *grid, QWidget *foot,
                 QWidget *status) {
    // The layout is parented to `window` and becomes its layout. Only the grid stretches.
    auto *lay = new QVBoxLayout(window);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(2);
    lay->addWidget(toolBar);
    lay->addWidget(head);
    lay->addWidget(grid, 1);
    lay->addWidget(foot);
    lay->addWidget(status);
}

} // namespace mx
