#include "placement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHash>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace mx {

namespace {

// The frame around the client area as the window system has drawn it (none before that).
QMargins frameMargins(const QWidget *w) {
    const QRect f = w->frameGeometry(), g = w->geometry();
    return {g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom()};
}

QScreen *screenOf(QWidget *w, QWidget *anchor) {
    if (anchor && anchor->screen())
        return anchor->screen();
    if (w->screen())
        return w->screen();
    return QGuiApplication::primaryScreen();
}

void fit(QWidget *w, QWidget *anchor) {
    QScreen *screen = screenOf(w, anchor);
    if (!screen)
        return;
    const QRect avail = screen->availableGeometry();
    const QMargins m = frameMargins(w);
    // a window never sized takes its layout's size when it shows: place that one
    if (!w->testAttribute(Qt::WA_Resized) && !w->isVisible())
        w->adjustSize();
    // the frame, not the client area, is what must fit
    QSize client = w->size();
    const int maxW = std::max(w->minimumWidth(), avail.width() - m.left() - m.right());
    const int maxH = std::max(w->minimumHeight(), avail.height() - m.top() - m.bottom());
    if (client.width() > maxW || client.height() > maxH) {
        client = client.boundedTo(QSize(maxW, maxH));
        w->resize(client);
    }
    const QSize frame(client.width() + m.left() + m.right(), client.height() + m.top() + m.bottom());
    const QPoint centre = anchor && anchor->isVisible() ? anchor->frameGeometry().center() : avail.center();
    QPoint topLeft(centre.x() - frame.width() / 2, centre.y() - frame.height() / 2);
    topLeft.setX(
        std::clamp(topLeft.x(), avail.left(), std::max(avail.left(), avail.right() + 1 - frame.width())));
    topLeft.setY(
        std::clamp(topLeft.y(), avail.top(), std::max(avail.top(), avail.bottom() + 1 - frame.height())));
    // a window's position is that of its frame
    w->move(topLeft);
}

// Places the window again once the window manager has put its frame around it, so that the real
// frame, title bar included, is the one kept on the screen.
class FrameWatch : public QObject {
public:
    FrameWatch(QWidget *w, QWidget *anchor) : QObject(w), m_w(w), m_anchor(anchor), m_used(frameMargins(w)) {
        w->installEventFilter(this);
        // a window system without frames never sends one
        QTimer::singleShot(3000, this, [this] { deleteLater(); });
    }

protected:
    bool eventFilter(QObject *o, QEvent *e) override {
        if (o == m_w &&
            (e->type() == QEvent::Move || e->type() == QEvent::Resize || e->type() == QEvent::Show) &&
            m_w->isVisible()) {
            const QMargins now = frameMargins(m_w);
            if (now != m_used) {
                m_used = now;
                fit(m_w, m_anchor);
                if (now != QMargins())
                    deleteLater();
            }
        }
        return false;
    }

private:
    QPointer<QWidget> m_w, m_anchor;
    QMargins m_used;
};

// The share of a large screen's available area an editor opens on the first time.
constexpr double kEditorShare = 0.8;

struct EditorSize {
    QSize size;
    bool maximised = false;
};

// What the operator left each editor class at, for the editors opened after it in this session.
QHash<QString, EditorSize> &editorSizes() {
    static QHash<QString, EditorSize> sizes;
    return sizes;
}

class EditorSizeKeeper : public QObject {
public:
    EditorSizeKeeper(QWidget *w, const QString &editorClass) : QObject(w), m_w(w), m_class(editorClass) {
        setObjectName(QStringLiteral("EditorSizeKeeper"));
        w->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *o, QEvent *e) override {
        if (o == m_w && e->type() == QEvent::Hide && m_w->isWindow()) {
            EditorSize &kept = editorSizes()[m_class];
            kept.maximised = m_w->isMaximized();
            // a maximised window comes back to the size it had before
            kept.size = kept.maximised ? m_w->normalGeometry().size() : m_w->size();
        }
        return false;
    }

private:
    QWidget *m_w;
    QString m_class;
};

} // namespace

void sizeEditor(QWidget *w, const QString &editorClass) {
    if (!w)
        return;
    const auto kept = editorSizes().constFind(editorClass);
    if (kept != editorSizes().constEnd()) {
        if (kept->size.isValid())
            w->resize(kept->size);
        if (kept->maximised)
            w->setWindowState(w->windowState() | Qt::WindowMaximized);
    } else if (QScreen *screen = screenOf(w, nullptr)) {
        const QSize avail = screen->availableGeometry().size();
        w->resize(w->size().expandedTo(QSize(int(avail.width() * kEditorShare), int(avail.height() * kEditorShare)))
                      .boundedTo(avail));
    }
    if (!w->findChild<QObject *>(QStringLiteral("EditorSizeKeeper"), Qt::FindDirectChildrenOnly))
        new EditorSizeKeeper(w, editorClass);
}

QWidget *ownerMainWindow(QWidget *w) {
    QWidget *top = w;
    while (top && top->parentWidget())
        top = top->parentWidget();
    return top;
}

void placeCentred(QWidget *w, QWidget *anchor) {
    if (!w)
        return;
    fit(w, anchor);
    if (frameMargins(w) == QMargins())
        new FrameWatch(w, anchor);
}

} // namespace mx
