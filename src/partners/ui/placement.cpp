#include "placement.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace mx {

namespace {

// The frame around the client area: the real one once the window manager has drawn it, else the
// style's idea of a title bar and border.
QMargins frameMargins(const QWidget *w) {
    if (w->isVisible()) {
        const QRect f = w->frameGeometry(), g = w->geometry();
        if (f != g)
            return {g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom()};
    }
    const int border = w->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, w);
    const int title = w->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, w);
    return {border, title + border, border, border};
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
    topLeft.setX(std::clamp(topLeft.x(), avail.left(), std::max(avail.left(), avail.right() + 1 - frame.width())));
    topLeft.setY(std::clamp(topLeft.y(), avail.top(), std::max(avail.top(), avail.bottom() + 1 - frame.height())));
    // a window's position is that of its frame
    w->move(topLeft);
}

} // namespace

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
    // once shown, the window manager's frame may differ from the estimate
    QPointer<QWidget> guard(w), a(anchor);
    QTimer::singleShot(0, w, [guard, a] {
        if (guard && guard->isVisible() && frameMargins(guard) != QMargins())
            fit(guard, a);
    });
}

} // namespace mx
