/*
 * Draws the main window's navigator and its pictures from SVG resources. mainPicture renders a
 * named picture into a square pixmap, and hoverPicture and disabledPicture derive the lit and
 * greyed variants from it; mainIcon puts all three into one icon. NavPicture and NavSelector
 * render their variants once in the constructor and choose one in paintEvent from the enabled and
 * hover flags, while NavLine changes colour through its palette instead of painting itself. Each
 * clickable widget emits clicked only on a left-button release inside its own rect. NavColumn and
 * GroupPage paint only their backgrounds, and BackgroundPicture stretches a pixmap and offers a
 * context menu that asks for a new one.
 */
#include "mainwidgets.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QIcon>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOption>
#include <QSvgRenderer>

// The pictures live in this static library: pull them in before the first use.
static void initMainPictures() { Q_INIT_RESOURCE(mainwin); }

namespace mx {

// Renders the resource ":/mainwin/pictures/<name>.svg" scaled into a transparent size-by-size
// pixmap, so each caller gets a fresh pixmap at the size it needs.
QPixmap mainPicture(const QString &name, int size) {
    // A function-local static is initialised only once, so the comma expression registers the
    // resources on the first call and never again. The call sits outside namespace mx because
    // Q_INIT_RESOURCE cannot be used inside a namespace.
    static const bool loaded = (initMainPictures(), true);
    Q_UNUSED(loaded);
    QSvgRenderer svg(QStringLiteral(":/mainwin/pictures/%1.svg").arg(name));
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    svg.render(&p, QRectF(0, 0, size, size));
    return pm;
}

QPixmap hoverPicture(const QPixmap &normal) {
    // the picture lit up on a warm glow
    QPixmap lit = normal;
    {
        QPainter p(&lit);
        // SourceAtop paints only where the picture is already opaque, so the white wash brightens
        // the picture without filling its transparent corners.
        p.setCompositionMode(QPainter::CompositionMode_SourceAtop);
        p.fillRect(lit.rect(), QColor(255, 255, 255, 60));
    }
    QPixmap out(normal.size());
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c = QRectF(out.rect()).center();
    // The glow fills the whole square: at size 72 the centre is (36,36) and the radius is 36. It
    // fades from a strong yellow at the centre to fully transparent at the edge.
    QRadialGradient g(c, out.width() / 2.0);
    g.setColorAt(0, QColor(255, 236, 140, 230));
    g.setColorAt(0.7, QColor(255, 214, 90, 120));
    g.setColorAt(1, QColor(255, 214, 90, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(c, out.width() / 2.0, out.height() / 2.0);
    // The brightened picture is drawn 2 pixels higher than normal, so it appears to lift above the
    // glow.
    p.drawPixmap(0, -2, lit);
    return out;
}

// Lets the application style produce the greyed version, so disabled entries match the style's
// other disabled icons.
QPixmap disabledPicture(const QPixmap &normal) {
    QStyleOption opt;
    return QApplication::style()->generatedIconPixmap(QIcon::Disabled, normal, &opt);
}

// Active is the mode a toolbar or menu uses while the pointer is over an item, so toolbar buttons
// get the same glow as the navigator pictures.
QIcon mainIcon(const QString &name, int size) {
    const QPixmap pm = mainPicture(name, size);
    QIcon icon;
    icon.addPixmap(pm, QIcon::Normal);
    icon.addPixmap(hoverPicture(pm), QIcon::Active);
    icon.addPixmap(disabledPicture(pm), QIcon::Disabled);
    return icon;
}

// ---- NavPicture

NavPicture::NavPicture(const QString &pictureName, const QString &caption, QWidget *parent)
    : QWidget(parent), m_caption(caption) {
    // All three variants are rendered here once, so paintEvent only chooses one of them.
    m_normal = mainPicture(pictureName, 72);
    m_hoverPm = hoverPicture(m_normal);
    m_disabled = disabledPicture(m_normal);
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
}

QSize NavPicture::sizeHint() const { return {132, 112}; }

void NavPicture::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Disabled takes precedence over hover, so a greyed entry never lights up.
    const QPixmap &pm = !isEnabled() ? m_disabled : m_hover ? m_hoverPm : m_normal;
    // The 72-pixel picture is centred horizontally in the 132-wide widget: (132-72)/2 = 30, and it
    // spans y 4 to 76. The caption rectangle below starts at y 80 and is 32 pixels tall.
    p.drawPixmap((width() - pm.width()) / 2, 4, pm);
    QFont f = font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.15);
    p.setFont(f);
    p.setPen(!isEnabled() ? palette().color(QPalette::Disabled, QPalette::WindowText)
             : m_hover    ? QColor(0xc6, 0x28, 0x28)
                          : QColor(0x1a, 0x3c, 0x6e));
    p.drawText(QRect(0, 80, width(), height() - 80), Qt::AlignHCenter | Qt::AlignTop, m_caption);
}

void NavPicture::enterEvent(QEnterEvent *) {
    // A disabled entry does not record the hover, so it does not glow when it is enabled again
    // while the pointer is still over it.
    if (!isEnabled())
        return;
    m_hover = true;
    update();
}

void NavPicture::leaveEvent(QEvent *) {
    m_hover = false;
    update();
}

void NavPicture::mouseReleaseEvent(QMouseEvent *e) {
    // the click lands on the hover picture, which only an enabled entry shows
    if (e->button() == Qt::LeftButton && isEnabled() && rect().contains(e->position().toPoint()))
        emit clicked();
}

// When the entry is disabled, the hover flag is cleared and the cursor becomes an arrow, so a
// greyed entry neither looks nor feels clickable.
void NavPicture::changeEvent(QEvent *e) {
    if (e->type() == QEvent::EnabledChange) {
        if (!isEnabled())
            m_hover = false;
        setCursor(isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
        update();
    }
    QWidget::changeEvent(e);
}

// ---- NavSelector

NavSelector::NavSelector(const QString &pictureName, const QString &caption, QWidget *parent)
    : QWidget(parent), m_caption(caption) {
    m_normal = mainPicture(pictureName, 56);
    m_hoverPm = hoverPicture(m_normal);
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    // The selector has a fixed size of 169 by 110. Its 56-pixel picture is centred at x (169-56)/2
    // = 56 and spans y 10 to 66, and the caption strip is at y 70 to 102.
    setFixedSize(169, 110);
}

void NavSelector::setTabStyle(bool tab) {
    m_tab = tab;
    update();
}

void NavSelector::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The frame is inset by 1.5 pixels so that the 2.5-pixel tab outline is not clipped at the
    // widget's edges.
    const QRectF r = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    // The tab style takes precedence over hover: the selector of the shown group keeps its light
    // card look, and only the other selectors brighten under the pointer.
    if (m_tab) {
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        g.setColorAt(0, QColor(0xff, 0xff, 0xff));
        g.setColorAt(1, QColor(0xd6, 0xe8, 0xfa));
        QPainterPath path;
        path.addRoundedRect(r, 10, 10);
        p.fillPath(path, g);
        p.setPen(QPen(QColor(0xf5, 0xb3, 0x2b), 2.5));
        p.drawPath(path);
    } else if (m_hover) {
        QPainterPath path;
        path.addRoundedRect(r, 10, 10);
        p.fillPath(path, QColor(255, 255, 255, 40));
    }
    const QPixmap &pm = m_hover ? m_hoverPm : m_normal;
    p.drawPixmap((width() - pm.width()) / 2, 10, pm);
    QFont f = font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.2);
    p.setFont(f);
    // White captions are used on the dark column and dark blue captions on the light tab.
    p.setPen(m_tab ? QColor(0x12, 0x3a, 0x6b) : QColor(Qt::white));
    p.drawText(QRect(0, 70, width(), 32), Qt::AlignCenter, m_caption);
}

void NavSelector::enterEvent(QEnterEvent *) {
    m_hover = true;
    update();
}

void NavSelector::leaveEvent(QEvent *) {
    m_hover = false;
    update();
}

void NavSelector::mouseReleaseEvent(QMouseEvent *e) {
    // Unlike NavPicture, a selector has no enabled check, so any left release inside it emits
    // clicked.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        emit clicked();
}

// ---- NavLine

NavLine::NavLine(const QString &text, bool clickable, QWidget *parent) : QLabel(text, parent), m_clickable(clickable) {
    setWordWrap(true);
    QFont f = font();
    f.setPointSizeF(f.pointSizeF() * 1.1);
    setFont(f);
    if (m_clickable)
        setCursor(Qt::PointingHandCursor);
    paintColour();
}

// The normal colour comes from the application palette rather than the widget's own palette.
// Otherwise, once the widget palette had been set to red, it could never go back to the default.
void NavLine::paintColour() {
    QPalette pal = palette();
    const QColor normal = QApplication::palette().color(QPalette::Active, QPalette::WindowText);
    pal.setColor(QPalette::WindowText, m_red ? QColor(Qt::red) : normal);
    setPalette(pal);
}

void NavLine::enterEvent(QEnterEvent *) {
    // A disabled line does not turn red, which matches NavPicture's refusal to glow.
    if (!isEnabled())
        return;
    m_red = true;
    paintColour();
}

void NavLine::leaveEvent(QEvent *) {
    m_red = false;
    paintColour();
}

void NavLine::mouseReleaseEvent(QMouseEvent *e) {
    if (m_clickable && isEnabled() && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        emit clicked();
}

void NavLine::changeEvent(QEvent *e) {
    // If the line is disabled while it is red, the red is dropped here, because enterEvent will
    // not turn it red again and the line should not stay highlighted.
    if (e->type() == QEvent::EnabledChange && !isEnabled() && m_red) {
        m_red = false;
        paintColour();
    }
    QLabel::changeEvent(e);
}

// ---- NavColumn

NavColumn::NavColumn(QWidget *parent) : QWidget(parent) { setMouseTracking(true); }

void NavColumn::paintEvent(QPaintEvent *) {
    QPainter p(this);
    // The gradient runs diagonally from the top-left to the bottom-right, from a lighter to a
    // deeper blue. The 1-pixel line drawn at the right edge separates the column from the pages.
    QLinearGradient g(0, 0, width(), height());
    g.setColorAt(0, QColor(0x1d, 0x5a, 0x9e));
    g.setColorAt(1, QColor(0x0c, 0x2c, 0x57));
    p.fillRect(rect(), g);
    p.setPen(QColor(255, 255, 255, 40));
    p.drawLine(width() - 1, 0, width() - 1, height());
}

// ---- GroupPage

GroupPage::GroupPage(QWidget *parent) : QWidget(parent) { setMouseTracking(true); }

void GroupPage::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The card is inset by 14 pixels on every side and is mostly opaque, so a margin of the
    // background picture shows around each page.
    const QRectF r = QRectF(rect()).adjusted(14, 14, -14, -14);
    QPainterPath path;
    path.addRoundedRect(r, 12, 12);
    p.fillPath(path, QColor(255, 255, 255, 205));
    p.setPen(QPen(QColor(0x9c, 0xbf, 0xe3), 1.2));
    p.drawPath(path);
}

// ---- BackgroundPicture

BackgroundPicture::BackgroundPicture(QWidget *parent) : QWidget(parent) {
    setToolTip(QStringLiteral("右击设置背景图片"));
    setDesignPicture();
}

void BackgroundPicture::setDesignPicture() {
    // The call exists only so that the resources are registered before the background SVG is read.
    // The 1-pixel pixmap it returns is discarded.
    mainPicture(QStringLiteral("app"), 1); // the resources are there
    QSvgRenderer svg(QStringLiteral(":/mainwin/pictures/background.svg"));
    QPixmap pm(1200, 800);
    QPainter p(&pm);
    svg.render(&p);
    p.end();
    setPicture(pm);
}

void BackgroundPicture::setPicture(const QPixmap &pm) {
    m_picture = pm;
    update();
}

void BackgroundPicture::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawPixmap(rect(), m_picture); // stretched
}

void BackgroundPicture::contextMenuEvent(QContextMenuEvent *e) {
    QMenu menu(this);
    QAction *a = menu.addAction(QStringLiteral("设置背景图片"));
    // The signal is emitted only when that one action is chosen; dismissing the menu emits
    // nothing.
    if (menu.exec(e->globalPos()) == a)
        emit setPictureRequested();
}

} // namespace mx
