#pragma once
// How windows stand to each other on the desk: an opened window stays above its opener, frames
// fit the screen, and a grid commits the cell being typed before a handler acts on its rows.
#include <QStyledItemDelegate>
#include <QWidget>

class QAbstractItemView;
class QDialog;

namespace mx {

// Makes `window` (a top-level editor, picker or dialog) owned by `opener`: it becomes a child window
// of the opener's window with its title-bar hints kept, the window manager is told it belongs to
// the opener (so it stays above it), and activating the opener while it is disabled brings its
// owned window forward instead. Call it in the constructor, before the window is shown.
void ownWindow(QWidget *window, QWidget *opener);

// The owned window that a disabled opener hands the activation to: the last shown visible one.
QWidget *frontOwnedWindow(QWidget *opener);

// Runs `dialog` modally for `window`, the window that opened it: should the window close from
// inside the dialog's loop (a refusal one of the dialog's handlers meets), it goes at once but is
// deleted only after the loop has returned, never under the dialog or the command that opened it.
// Returns the dialog's result; `windowClosed`, when given, says whether the window closed meanwhile.
int execOverWindow(QDialog *dialog, QWidget *window, bool *windowClosed = nullptr);

// A window opened over `opener` that keeps it disabled while open (a list over the main window):
// the opener is disabled now and given back only when the last window holding it closes or goes.
void holdOpener(QWidget *opener, QWidget *window);
// A window over `opener` closes: the opener is enabled again unless another window still holds it.
// A window that does not hold it (opened from the menu without disabling it) gives back only an
// opener no window holds.
void releaseOpener(QWidget *opener, QWidget *window);
// The windows that hold the opener now.
QList<QWidget *> openerHolders(QWidget *opener);

// The main-menu item a window was opened by ("M44"), kept on the window; empty for none.
void setMenuKeyOf(QWidget *window, const QString &key);
QString menuKeyOf(const QWidget *window);

// A window of the administrator's own work (operators, rights, options, restore):
// 更换操作员 closes every one left open, so the next operator never works in one.
void markAdministratorWindow(QWidget *window);
void closeAdministratorWindows();

// Sizes and places the window's frame (not only its client area) on the available screen.
void fitFrameToScreen(QWidget *window);
// Centres the window's frame on `anchor`'s frame (the screen when none), kept on the screen.
void centreFrameOn(QWidget *window, QWidget *anchor);

// Commits the text of the cell being typed in `view` (through the model, hence the numeric-cell
// rule) and closes the cell editor. True when a cell was open.
bool commitOpenCell(QAbstractItemView *view);
// Makes every key that ends a cell (Enter, Return, Tab, Backtab) commit it and close its editor
// at once, before any handler of the grid sees the key; Enter then reaches the grid's own
// handlers, Tab moves to the next cell as usual.
void commitCellsBeforeKeys(QAbstractItemView *view);
// The delegate behind commitCellsBeforeKeys: ends the cell on Enter and Tab at once, so that no
// handler of the grid runs while the typed text is still only in the cell editor. A column with a
// delegate of its own derives from it, so that its cells end as every other cell does.
class CommitFirstDelegate : public QStyledItemDelegate {
public:
    explicit CommitFirstDelegate(QAbstractItemView *view);

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
};

} // namespace mx
