/*
 * Supplies the default message boxes and file choosers behind AdminDialogs, a global hook that
 * lets another AdminDialogs answer in their place, and runGuarded, which sends a handler's
 * exceptions to those boxes or to the error window. Two event filters drive the keyboard:
 * KeyChainFilter moves focus along a fixed list of controls on Enter, Up and Down, and ArrowFilter
 * moves Up and Down along the window's own tab order. Each filter is a child of the owner it is
 * given, so it lives exactly as long as that owner. followCursor ties a grid's current row to its
 * dataset's record in both directions, with one shared flag so that neither direction echoes back
 * into the other.
 */
#include "admindialogs.h"

#include "admin/operators.h"
#include "data/dataset.h"
#include "data/errors.h"
#include "data/lastfolder.h"
#include "shell/ui/prompts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QKeyEvent>
#include <QMessageBox>
#include <QItemSelectionModel>
#include <QPlainTextEdit>
#include <QTableView>
#include <QWidget>

namespace mx {

namespace {
// g_boxes is the fallback used whenever nothing is installed; g_current is the installed
// replacement, which is not owned and is never deleted here.
AdminDialogs g_boxes;
AdminDialogs *g_current = nullptr;
} // namespace

void AdminDialogs::message(QWidget *parent, const QString &text) {
    QMessageBox box(QMessageBox::Information, QApplication::applicationName(), text, QMessageBox::Ok, parent);
    fitBoxToTitle(box);
    box.exec();
}

// Cancel is the default button, so Enter on an untouched box answers false; any way of closing the
// box other than OK also gives false.
bool AdminDialogs::okCancel(QWidget *parent, const QString &text, const QString &title) {
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Ok | QMessageBox::Cancel, parent);
    box.setDefaultButton(QMessageBox::Cancel);
    fitBoxToTitle(box);
    return box.exec() == QMessageBox::Ok;
}

// Each chooser starts in fileDialogFolder() and passes the dialog's answer, which is empty on
// cancel, through rememberFileChoice before returning it.
QString AdminDialogs::openPicture(QWidget *parent) {
    return rememberFileChoice(QFileDialog::getOpenFileName(
        parent, QString(), fileDialogFolder(),
        QStringLiteral("图片 (*.bmp *.BMP *.jpg *.JPG *.jpeg *.png);;所有文件 (*)")));
}

QString AdminDialogs::openBmp(QWidget *parent) {
    return rememberFileChoice(QFileDialog::getOpenFileName(parent, QString(), fileDialogFolder(),
                                                           QStringLiteral("BMP 图片 (*.bmp *.BMP)")));
}

// A blank or all-space start falls back to fileDialogFolder(); any other start is passed on
// untrimmed.
QString AdminDialogs::chooseFolder(QWidget *parent, const QString &caption, const QString &start) {
    return rememberFileChoice(QFileDialog::getExistingDirectory(
        parent, caption, start.trimmed().isEmpty() ? fileDialogFolder() : start));
}

// install(nullptr) empties g_current, and current() then returns the built-in boxes again.
AdminDialogs &AdminDialogs::current() { return g_current ? *g_current : g_boxes; }
void AdminDialogs::install(AdminDialogs *d) { g_current = d; }

// Abort and Refusal are caught ahead of std::exception. A throw that is not a std::exception is
// not caught and leaves runGuarded.
void runGuarded(QWidget *window, const char *className, const std::function<void()> &handler) {
    try {
        handler();
    } catch (const Abort &) {
    } catch (const Refusal &r) {
        AdminDialogs::current().message(window, r.message());
    } catch (const std::exception &e) {
        reportError(e, QString::fromLatin1(className));
    }
}

namespace {

// The filter is installed on every non-null widget of the chain. It keeps its own copy of the
// chain, so the caller's list may go away.
class KeyChainFilter : public QObject {
public:
    KeyChainFilter(QObject *owner, const QList<KeyChain::Link> &chain) : QObject(owner), m_chain(chain) {
        for (const KeyChain::Link &l : m_chain)
            if (l.widget)
                l.widget->installEventFilter(this);
    }

protected:
    // Only key presses on chain widgets are handled. Returning true consumes the key. For a chain
    // of three, Enter on link 0 focuses link 1; Enter on link 2, the last, clicks it if it is a
    // button and otherwise passes through.
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int at = indexOf(watched);
        if (at < 0)
            return false;
        auto *k = static_cast<QKeyEvent *>(event);
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        // a memo keeps Enter for its own lines
        if (enter && qobject_cast<QPlainTextEdit *>(watched))
            return false;
        if (enter && at + 1 < m_chain.size()) {
            focus(at + 1);
            return true;
        }
        // Enter on the button that ends the chain presses it
        if (enter) {
            if (auto *b = qobject_cast<QAbstractButton *>(watched)) {
                b->click();
                return true;
            }
        }
        // A link with arrows == false, or a memo, leaves Up and Down to the widget itself.
        if (!m_chain[at].arrows || qobject_cast<QPlainTextEdit *>(watched))
            return false;
        // Up on the first link and Down on the last are not consumed, so the widget still gets
        // them.
        if (k->key() == Qt::Key_Up && at > 0) {
            focus(at - 1);
            return true;
        }
        if (k->key() == Qt::Key_Down && at + 1 < m_chain.size()) {
            focus(at + 1);
            return true;
        }
        return false;
    }

private:
    // This is a linear search. If a widget appears twice, its first position counts.
    int indexOf(QObject *o) const {
        for (int i = 0; i < m_chain.size(); ++i)
            if (m_chain[i].widget == o)
                return i;
        return -1;
    }
    // A null link takes no focus, but the caller still consumes the key.
    void focus(int i) {
        if (QWidget *w = m_chain[i].widget)
            w->setFocus(Qt::TabFocusReason);
    }
    QList<KeyChain::Link> m_chain;
};

// Moves Up and Down to the previous and next control of the Qt focus chain instead of a fixed
// list.
class ArrowFilter : public QObject {
public:
    ArrowFilter(QObject *owner, const QList<QWidget *> &widgets) : QObject(owner) {
        for (QWidget *w : widgets)
            if (w)
                w->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key != Qt::Key_Up && key != Qt::Key_Down)
            return false;
        auto *w = static_cast<QWidget *>(watched);
        if (QWidget *to = neighbour(w, key == Qt::Key_Down)) {
            // Tab and Backtab focus reasons make the move behave like the Tab keys; for example, a
            // line edit selects its text.
            to->setFocus(key == Qt::Key_Down ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
        return false;
    }

private:
    // The walk skips controls in other windows and controls that are hidden, disabled or refuse
    // Tab focus. It gives null once it runs off the chain or comes back round to `from`, and the
    // key then stays with the widget.
    static QWidget *neighbour(QWidget *from, bool next) {
        QWidget *w = from;
        while (true) {
            w = next ? w->nextInFocusChain() : w->previousInFocusChain();
            if (!w || w == from)
                return nullptr;
            if (w->window() == from->window() && w->isVisible() && w->isEnabled() &&
                (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus)
                return w;
        }
    }
};

} // namespace

// The filter's only owner is `owner`. Installing twice on the same widgets adds a second filter.
void KeyChain::install(QObject *owner, const QList<Link> &chain) { new KeyChainFilter(owner, chain); }

void KeyChain::installArrows(QObject *owner, const QList<QWidget *> &widgets) { new ArrowFilter(owner, widgets); }

void followCursor(QTableView *view, Dataset *ds) {
    // The flag is shared_ptr so that both lambdas, which outlive this call, see the same value.
    auto busy = std::make_shared<bool>(false);
    auto selectCurrent = [view, ds, busy] {
        if (*busy || !view->model())
            return;
        *busy = true;
        // Dataset record r is taken as grid row r. A record outside the model's rows, such as -1
        // on an empty dataset, leaves the grid unchanged. The current column is kept, or column 0
        // when there is none.
        const int r = ds->recNo();
        if (r >= 0 && r < view->model()->rowCount()) {
            const int col = std::max(0, view->currentIndex().column());
            view->setCurrentIndex(view->model()->index(r, col));
        }
        *busy = false;
    };
    QObject::connect(ds, &Dataset::scrolled, view, selectCurrent);
    // a reset model forgets the selection: select again once the view has the new rows
    QObject::connect(ds, &Dataset::reset, view, selectCurrent, Qt::QueuedConnection);
    // Connects to the selection model the view has now; a model installed later has no such
    // connection.
    auto hook = [view, ds, busy] {
        if (!view->selectionModel())
            return;
        QObject::connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, view,
                         [ds, busy](const QModelIndex &cur) {
                             // Ignores a row change that selectCurrent caused, an invalid index,
                             // and the row the dataset is already on.
                             if (*busy || !cur.isValid() || cur.row() == ds->recNo())
                                 return;
                             *busy = true;
                             try {
                                 ds->moveTo(cur.row());
                             } catch (const std::exception &e) {
                                 reportError(e, QStringLiteral("TDBGrid"));
                             }
                             *busy = false;
                         });
    };
    hook();
}

// The two buttons are returned through the reference parameters. `owner` is the context of both
// connections, so the handlers stop once it is destroyed. The caller must add the returned layout
// itself.
QHBoxLayout *saveCancelButtons(QWidget *owner, QPushButton *&save, QPushButton *&cancel,
                               const std::function<void()> &onSave, const std::function<void()> &onCancel) {
    save = new QPushButton(QStringLiteral("保存"), owner);
    cancel = new QPushButton(QStringLiteral("取消"), owner);
    // Enter walks the key chain; it must not press 保存 on its own
    save->setAutoDefault(false);
    cancel->setAutoDefault(false);
    QObject::connect(save, &QPushButton::clicked, owner, onSave);
    QObject::connect(cancel, &QPushButton::clicked, owner, onCancel);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(save);
    row->addWidget(cancel);
    return row;
}

// The edit does not take ownership of the validator; its parent must keep it alive.
void makePasswordEdit(QLineEdit *edit, QValidator *digits) {
    edit->setEchoMode(QLineEdit::Password);
    edit->setMaxLength(kOperatorPasswordMax);
    edit->setValidator(digits);
}

} // namespace mx
