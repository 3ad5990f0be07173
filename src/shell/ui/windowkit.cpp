#include "windowkit.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QWindow>

namespace mx {

namespace {

const char *kOwnedOrder = "mxOwnedOrder";

// The hooks carry no meta-object of their own: they are found by name.
bool hasHook(QObject *o, const char *name) {
    return o->findChild<QObject *>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly) != nullptr;
}

// Keeps the window manager's idea of the owner in step with the widget tree, whenever the native
// window is made again.
class OwnedWindowHook : public QObject {
public:
    explicit OwnedWindowHook(QWidget *w) : QObject(w) { setObjectName(QStringLiteral("OwnedWindowHook")); }
    bool eventFilter(QObject *o, QEvent *e) override {
        auto *w = static_cast<QWidget *>(o);
        if (e->type() == QEvent::Show || e->type() == QEvent::WinIdChange) {
            QWidget *opener = w->parentWidget();
            if (opener && w->windowHandle()) {
                opener->window()->winId();
                w->windowHandle()->setTransientParent(opener->window()->windowHandle());
            }
            if (e->type() == QEvent::Show) {
                static int order = 0;
                w->setProperty(kOwnedOrder, ++order);
            }
        }
        return false;
    }
};

// A disabled opener that is activated (a click on it, a task switch) hands the activation to the
// window it waits for, so it never ends up over it.
class OpenerHook : public QObject {
public:
    explicit OpenerHook(QWidget *w) : QObject(w) { setObjectName(QStringLiteral("OpenerHook")); }
    bool eventFilter(QObject *o, QEvent *e) override {
        auto *w = static_cast<QWidget *>(o);
        if (e->type() == QEvent::EnabledChange && !w->isEnabled()) {
            // an opener waits for its windows, the windows themselves take input (unless they
            // were disabled on their own)
            for (QObject *c : w->children())
                if (auto *cw = qobject_cast<QWidget *>(c);
                    cw && cw->isWindow() && !cw->testAttribute(Qt::WA_ForceDisabled))
                    cw->setEnabled(true);
        }
        if (e->type() == QEvent::WindowActivate && !w->isEnabled()) {
            if (QWidget *front = frontOwnedWindow(w)) {
                QPointer<QWidget> f = front;
                // after the activation that is under way
                QMetaObject::invokeMethod(
                    w,
                    [f] {
                        if (!f || !f->isVisible())
                            return;
                        f->raise();
                        f->activateWindow();
                    },
                    Qt::QueuedConnection);
            }
        }
        return false;
    }
};

QRect availableFor(QWidget *w) {
    QScreen *s = w->screen();
    if (!s)
        s = QGuiApplication::primaryScreen();
    return s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
}

// The frame of the last window fitted: the next one is sized for it from the start, not laid out
// and painted a second time when its own frame arrives.
QMargins &lastFrame() {
    static QMargins m;
    return m;
}

// The frame's extra size, once the window manager has told it; before that the frame the last
// window got, else a usual title bar.
QMargins frameMargins(QWidget *w) {
    const QRect f = w->frameGeometry(), g = w->geometry();
    if (w->isVisible() && f != g) {
        const QMargins real(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom());
        if (!(w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
            lastFrame() = real;
        return real;
    }
    if (w->windowHandle() && !w->windowHandle()->frameMargins().isNull())
        return w->windowHandle()->frameMargins();
    if (!lastFrame().isNull())
        return lastFrame();
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        return {2, 2, 2, 2};
    if (QGuiApplication::platformName() == QLatin1String("minimal"))
        return {};
    return {4, 28, 4, 4};
}

void placeFitted(QWidget *w) {
    const QRect avail = availableFor(w);
    const QMargins m = frameMargins(w);
    w->resize(avail.width() - m.left() - m.right(), avail.height() - m.top() - m.bottom());
    w->move(avail.topLeft()); // a window's position is that of its frame
}

// Fits again once the real frame is known (it arrives after the first show on X11); after that
// the operator's own moves and resizes are left alone.
class FitFrameHook : public QObject {
public:
    explicit FitFrameHook(QWidget *w) : QObject(w) { setObjectName(QStringLiteral("FitFrameHook")); }
    bool eventFilter(QObject *o, QEvent *e) override {
        auto *w = static_cast<QWidget *>(o);
        if (m_done || !(e->type() == QEvent::Move || e->type() == QEvent::Resize || e->type() == QEvent::Show) ||
            !w->isVisible() || (w->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
            return false;
        const QRect avail = availableFor(w);
        const bool frameKnown = w->frameGeometry() != w->geometry() ||
                                QGuiApplication::platformName() == QLatin1String("minimal");
        if (w->frameGeometry() == avail || (frameKnown && ++m_tries > 3)) {
            m_done = true;
            return false;
        }
        if (!frameKnown && avail.contains(w->frameGeometry()))
            return false; // wait for the decoration
        if (!m_queued) {
            m_queued = true;
            QPointer<QWidget> p = w;
            QMetaObject::invokeMethod(
                w,
                [this, p] {
                    m_queued = false;
                    if (p)
                        placeFitted(p);
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    bool m_done = false;
    bool m_queued = false;
    int m_tries = 0;
};

// Centres once more when the window first shows, with the size its layout gave it.
class CentreHook : public QObject {
public:
    CentreHook(QWidget *w, QWidget *anchor) : QObject(w), m_anchor(anchor) { setObjectName(QStringLiteral("CentreHook")); }
    bool eventFilter(QObject *o, QEvent *e) override {
        if (e->type() == QEvent::Show && !m_done) {
            m_done = true;
            centreNow(static_cast<QWidget *>(o), m_anchor);
        }
        return false;
    }
    static void centreNow(QWidget *window, QWidget *anchor);

private:
    QPointer<QWidget> m_anchor;
    bool m_done = false;
};

} // namespace

CommitFirstDelegate::CommitFirstDelegate(QAbstractItemView *view) : QStyledItemDelegate(view) {}

bool CommitFirstDelegate::eventFilter(QObject *o, QEvent *e) {
    if (e->type() == QEvent::KeyPress) {
        auto *editor = qobject_cast<QWidget *>(o);
        const int key = static_cast<QKeyEvent *>(e)->key();
        if (editor && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab ||
                       key == Qt::Key_Backtab)) {
            emit commitData(editor);
            emit closeEditor(editor, QAbstractItemDelegate::NoHint);
            // the key goes on to the grid: Enter to its handlers, Tab to the next cell
            if (auto *view = qobject_cast<QAbstractItemView *>(parent())) {
                QKeyEvent copy(QEvent::KeyPress, key, static_cast<QKeyEvent *>(e)->modifiers(),
                               static_cast<QKeyEvent *>(e)->text());
                view->setFocus(Qt::OtherFocusReason);
                QCoreApplication::sendEvent(view, &copy);
            }
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(o, e);
}

void ownWindow(QWidget *window, QWidget *opener) {
    if (!window)
        return;
    // a normal top-level window is not tied to another by the window manager; a dialog is
    Qt::WindowFlags flags = window->windowFlags() & ~Qt::WindowType_Mask;
    flags |= Qt::Dialog;
    if (opener && window->parentWidget() != opener)
        window->setParent(opener, flags);
    else
        window->setWindowFlags(flags);
    if (!hasHook(window, "OwnedWindowHook"))
        window->installEventFilter(new OwnedWindowHook(window));
    if (opener) {
        QWidget *top = opener->window();
        if (!hasHook(top, "OpenerHook"))
            top->installEventFilter(new OpenerHook(top));
    }
}

QWidget *frontOwnedWindow(QWidget *opener) {
    QWidget *front = nullptr;
    int best = -1;
    for (QObject *o : opener->children()) {
        auto *w = qobject_cast<QWidget *>(o);
        if (!w || !w->isWindow() || !w->isVisible())
            continue;
        const int order = w->property(kOwnedOrder).toInt();
        if (order > best) {
            best = order;
            front = w;
        }
    }
    return front;
}

namespace {
// Ends a dialog's loop when the window it runs for goes.
class EndWithWindow : public QObject {
public:
    EndWithWindow(QWidget *window, QDialog *dialog) : QObject(window), m_dialog(dialog) {
        window->installEventFilter(this);
    }
    bool eventFilter(QObject *, QEvent *e) override {
        if (e->type() == QEvent::Hide && !e->spontaneous() && m_dialog && m_dialog->isVisible())
            m_dialog->reject();
        return false;
    }

private:
    QPointer<QDialog> m_dialog;
};
} // namespace

namespace {
// The windows that hold one opener, kept on the opener.
class OpenerHolds : public QObject {
public:
    explicit OpenerHolds(QWidget *opener) : QObject(opener) { setObjectName(QStringLiteral("OpenerHolds")); }
    struct Hold {
        const QWidget *window; // for the window's destruction, when its pointer is null already
        QPointer<QWidget> alive;
    };
    QList<Hold> holds;
    // Drops the window's hold (and the holds of windows gone or closed); whether none is left.
    bool drop(const QWidget *window) {
        holds.removeIf([window](const Hold &h) { return h.window == window || !h.alive || !h.alive->isVisible(); });
        return holds.isEmpty();
    }
    bool holding(const QWidget *window) const {
        for (const Hold &h : holds)
            if (h.window == window)
                return true;
        return false;
    }
};

OpenerHolds *holdsOf(QWidget *opener, bool make) {
    auto *h = opener->findChild<OpenerHolds *>(QStringLiteral("OpenerHolds"), Qt::FindDirectChildrenOnly);
    if (!h && make)
        h = new OpenerHolds(opener);
    return h;
}
} // namespace

void holdOpener(QWidget *opener, QWidget *window) {
    if (!opener || !window)
        return;
    OpenerHolds *h = holdsOf(opener, true);
    opener->setEnabled(false);
    if (h->holding(window))
        return;
    h->holds.append(OpenerHolds::Hold{window, QPointer<QWidget>(window)});
    // a holder that goes without its close (deleted with its own opener) lets go as it goes
    QPointer<QWidget> o(opener);
    QObject::connect(window, &QObject::destroyed, opener, [o, window] {
        if (!o)
            return;
        OpenerHolds *hs = holdsOf(o, false);
        if (hs && hs->holding(window) && hs->drop(window))
            o->setEnabled(true);
    });
}

void releaseOpener(QWidget *opener, QWidget *window) {
    if (!opener)
        return;
    OpenerHolds *h = holdsOf(opener, false);
    if (h && !h->drop(window))
        return; // another window still holds it
    opener->setEnabled(true);
}

QList<QWidget *> openerHolders(QWidget *opener) {
    QList<QWidget *> out;
    if (OpenerHolds *h = opener ? holdsOf(opener, false) : nullptr)
        for (const OpenerHolds::Hold &x : h->holds)
            if (x.alive && x.alive->isVisible())
                out << x.alive;
    return out;
}

void setMenuKeyOf(QWidget *window, const QString &key) {
    if (window)
        window->setProperty("mxMenuKey", key);
}

QString menuKeyOf(const QWidget *window) {
    return window ? window->property("mxMenuKey").toString() : QString();
}

int execOverWindow(QDialog *dialog, QWidget *window, bool *windowClosed) {
    QPointer<QWidget> w(window);
    // held for the loop: a close from inside it hides the window and ends the dialog, but leaves
    // the window in memory until the dialog and the command that runs it are done with it
    const bool deletes = window && window->testAttribute(Qt::WA_DeleteOnClose);
    if (deletes)
        window->setAttribute(Qt::WA_DeleteOnClose, false);
    QPointer<EndWithWindow> ender = window ? new EndWithWindow(window, dialog) : nullptr;
    const int result = dialog->exec();
    delete ender.data();
    const bool closed = !w || !w->isVisible();
    if (w && deletes) {
        w->setAttribute(Qt::WA_DeleteOnClose, true);
        if (closed)
            w->deleteLater();
    }
    if (windowClosed)
        *windowClosed = closed;
    return result;
}

void fitFrameToScreen(QWidget *window) {
    placeFitted(window);
    if (!hasHook(window, "FitFrameHook"))
        window->installEventFilter(new FitFrameHook(window));
}

void centreFrameOn(QWidget *window, QWidget *anchor) {
    CentreHook::centreNow(window, anchor);
    if (!hasHook(window, "CentreHook"))
        window->installEventFilter(new CentreHook(window, anchor));
}

void CentreHook::centreNow(QWidget *window, QWidget *anchor) {
    anchor = anchor ? anchor->window() : nullptr;
    const QRect avail = availableFor(anchor ? anchor : window);
    const QRect target = anchor && anchor->isVisible() ? anchor->frameGeometry() : avail;
    const QMargins m = frameMargins(window);
    const QSize frame = window->size() + QSize(m.left() + m.right(), m.top() + m.bottom());
    QPoint topLeft = target.center() - QPoint(frame.width() / 2, frame.height() / 2);
    // keep the title bar reachable
    topLeft.setX(std::clamp(topLeft.x(), avail.left(), std::max(avail.left(), avail.right() - frame.width() + 1)));
    topLeft.setY(std::clamp(topLeft.y(), avail.top(), std::max(avail.top(), avail.bottom() - frame.height() + 1)));
    window->move(topLeft);
}

bool commitOpenCell(QAbstractItemView *view) {
    if (!view)
        return false;
    const QModelIndex current = view->currentIndex();
    QWidget *editor = current.isValid() ? view->indexWidget(current) : nullptr;
    if (!editor)
        return false;
    QAbstractItemDelegate *d = view->itemDelegateForIndex(current);
    emit d->commitData(editor);
    emit d->closeEditor(editor, QAbstractItemDelegate::NoHint);
    return true;
}

void commitCellsBeforeKeys(QAbstractItemView *view) {
    view->setItemDelegate(new CommitFirstDelegate(view));
}

namespace {
const char *kAdministratorWindow = "mxAdministratorWindow";
}

void markAdministratorWindow(QWidget *window) { window->setProperty(kAdministratorWindow, true); }

void closeAdministratorWindows() {
    QList<QPointer<QWidget>> open;
    for (QWidget *w : QApplication::allWidgets())
        if (w->isWindow() && w->isVisible() && w->property(kAdministratorWindow).toBool())
            open << w;
    // a window closes the ones it opened with itself
    for (const QPointer<QWidget> &w : open)
        if (w && w->isVisible())
            w->close();
}

} // namespace mx
