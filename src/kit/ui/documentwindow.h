#pragma once
// Pieces shared by the document lists and editors of several subsystems (goods, money): the list's
// grid and search box, the editor's labelled header grid, line grid, header row and lines.
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>

class QComboBox;
class QEvent;
class QGridLayout;
class QKeyEvent;
class QAction;
class QMenu;
class QStatusBar;
class QLabel;
class QLineEdit;
class QObject;
class QTableView;
class QToolBar;
class QWidget;

namespace mx {

class Connection;
class Dataset;
class DatasetModel;
class Tfrdm;

// ---------------------------------------------------------------- lists

// The search field box and text box at the head of a document list's tool bar, with the blank
// buttons that keep their place after them. The text box reports to `filter`'s event filter.
void addSearchBoxes(QToolBar *bar, QWidget *filter, const QStringList &items, const QString &current,
                    QComboBox *&field, QLineEdit *&text);
// A read-only grid of document headers: posted rows blue, reversed rows red (a reversed row is
// posted as well), whole rows selected, the dataset following the current row.
void setupHeaderGrid(QTableView *grid, DatasetModel *model, Dataset *headers);
// The condition of a document list's search by the field box's item (number, date, party code,
// party name, person in charge, summary), on the parameter :p1; empty for any other item.
QString headerSearchLine(int item);
// The billlist rights of the logged-in operator: opening a document (r), making one (a and w).
struct ListRights {
    bool mayOpen = true;
    bool mayAdd = true;
};
ListRights documentListRights(Connection &c);
// The dataset back on its bare select statement; opened again when `open`.
void resetToSelect(Dataset *ds, const QString &select, bool open);
// Rows of a window's own over `select`, read as the data module's dataset of their kind (`like`:
// page by page or whole, the same fields checked at a write) and shown in its formats (the
// options' decimals), so that no other window can move, close or re-point them.
Dataset *ownRows(Dataset *like, const QString &select, QObject *parent, int firstPage = 100);

// A window listing documents whose editors work on its rows: an editor opened from it takes its
// header row from the list's current row, and a document it makes lands in the list's rows.
class DocumentRowsOwner {
public:
    virtual ~DocumentRowsOwner() = default;
    virtual Dataset *documentRows() const = 0;
};
// The search text takes the operator's input method for the fields typed in Chinese; a new field
// starts the text afresh.
void searchFieldChosen(QComboBox *field, QLineEdit *text, const QString &employeeItem);
// Runs `open` with the window disabled while its editor is up; an early end enables it again.
void openDisablingWindow(QWidget *window, const std::function<void()> &open);

// ---------------------------------------------------------------- editors

// Labelled boxes in a grid, a label and its box side by side, each label kept for its box (hidden
// with it, found by labelOf).
class LabelledGrid {
public:
    LabelledGrid(QWidget *owner, QGridLayout *grid, QHash<QWidget *, QLabel *> &labels)
        : m_owner(owner), m_grid(grid), m_labels(labels) {}
    void place(QWidget *w, const QString &label, int row, int col, int span = 1);
    QLineEdit *edit(const QString &name, const QString &label, int row, int col, int span = 1);
    QComboBox *combo(const QString &name, const QString &label, int row, int col);

private:
    QWidget *m_owner;
    QGridLayout *m_grid;
    QHash<QWidget *, QLabel *> &m_labels;
};
// Hides a box with its label.
void hideLabelled(QWidget *w, const QHash<QWidget *, QLabel *> &labels);

// The line grid of a document editor: single cells selected, rows 22 high, the dataset following
// the current row and a typed cell stored before the keys that leave it.
void setupLineGrid(QTableView *grid, Dataset *lines, int columnWidth);
// The code and name columns (`fitted`, by field) of a line grid as wide as what they show, up to two
// fifths of the grid, never narrower than their default or title; the room the columns leave in a
// grid without a stretched last column goes to the `stretched` ones, so that no name is cut while
// half the grid stands empty. Fitted again as the lines are read or change and as the grid is
// resized; a column the operator sized by hand keeps his width until the lines are read again.
void fitLineColumns(QTableView *grid, const QStringList &fitted, const QStringList &stretched);
// Leaving a column of the line grid for another runs `recalc` when `recalcs(column left)` holds,
// the focus kept on the cell moved to; `busy` is set while the grid moves itself.
void recalcOnColumnLeave(QTableView *grid, QObject *context, bool &busy,
                         const std::function<bool(int)> &recalcs, const std::function<void()> &recalc);
// Whether the line grid can be typed into.
void setLinesEditable(QTableView *grid, DatasetModel *model, bool on);
// The grid's keys that the line grid drops: Insert, and Down on the last row.
bool droppedGridKey(QTableView *grid, const QKeyEvent *k);
// The grid focused on the cell at row, column.
void focusGridCell(QTableView *grid, int row, int column);
bool isEnterKey(const QKeyEvent *k);
// A focus-out that moves to another control of the window, not the window losing the focus.
bool leavesForControl(const QEvent *e);

// The header dataset's row of the document read again, and made current.
void reloadHeaderRow(Dataset *header, const QString &docNo);
void locateHeaderRow(Dataset *header, const QString &docNo);
// The document's lines, by their main number, in line order.
void openDocumentLines(Dataset *lines, const QString &lineTable, const QString &docNo);
// The currency box filled from the currency table, showing `current`.
void fillCurrencies(Connection &c, QComboBox *box, const QString &current);
// A date picked into a box that may be read-only to typing; its read-only state is kept.
void pickDateIntoBox(QLineEdit *box);

// The dataset reopened on a new select statement.
void reopenWith(Dataset *ds, const QString &select);
// A picker window over the whole of its table, opened by `opener` with its caller code (the dataset
// is opened after the window is made, as the picker's own opening expects).
template <class Picker>
void showPickerOver(Tfrdm &dm, QWidget *opener, int callerCode, Dataset *table, const QString &select) {
    auto *w = new Picker(dm, opener, callerCode);
    reopenWith(table, select);
    w->show();
}
// The same on rows of the picker's own over `select`, read as `like`: no other window moves,
// closes or re-points what it picks from.
template <typename Picker>
Picker *showOwnRowsPicker(Tfrdm &dm, QWidget *opener, int callerCode, Dataset *like, const QString &select) {
    auto *w = new Picker(dm, opener, ownRows(like, select, nullptr), callerCode);
    w->dataset()->open();
    w->show();
    return w;
}

// A grid layout in a box of its own, for the header or foot of an editor; vertical spacing -1 keeps
// the style's.
QGridLayout *boxedGrid(QWidget *owner, QWidget *&box, int verticalSpacing);
// The editor's status bar: two texts side by side, no size grip.
QStatusBar *twoTextStatusBar(QWidget *owner, const QString &left, const QString &right, QLabel *&leftLabel,
                             QLabel *&rightLabel);
// A pop-up menu row as usable as the tool bar button it repeats.
void addMirrorRow(QMenu *menu, QObject *context, const QString &text, const QAction *button,
                  const std::function<void()> &run);
// The tool bar of an opened document that is posted or not: a posted one offers reversal for
// posting and says "(已过帐)" in the caption. Returns whether it is posted.
bool showPostedState(QWidget *editor, Dataset *header, QAction *post, QAction *reverse);
// The wait cursor while a recalculation runs.
struct WaitCursor {
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

// The stack of a document editor: tool bar, header, line grid (stretching), foot, status bar.
void stackEditor(QWidget *window, QWidget *toolBar, QWidget *head, QWidget *grid, QWidget *foot,
                 QWidget *status);

} // namespace mx
