/*
 * Draws a DesignerDocument's layout as a page on screen and turns mouse, keyboard, wheel and drop
 * input into edits of that document. The layout holds positions in millimetres relative to each
 * band's top-left corner. The canvas converts them with pxPerMm and stacks the bands one under
 * another below the page's top margin, with captions in a gutter on the left. A left press picks a
 * Drag mode (create, resize, move, band height or rubber band). Moves either edit the document at
 * once (resize, band height) or only repaint a preview (move, rubber, create), and the release
 * commits the rest through commitDrag. The document's changed signal resizes and repaints the
 * canvas; selectionChanged only repaints it.
 */
#include "report/ui/designercanvas.h"

#include "report/fonts.h"
#include "report/ui/designerdoc.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>
#include <cmath>

namespace mx::report {

namespace {

// pageLeft returns this value, so the sheet starts 150 px from the widget's left edge and the
// captions fill the strip before it.
constexpr double kGutter = 150; // px, band captions
// Space above the page and, in sizeHint, to the right of and below it.
constexpr double kPad = 18;     // px around the page
// Side of the square handles; handleAt widens each by 2 px on every side to make them easier to
// catch.
constexpr double kHandle = 7;   // px, resize handles
// bandEdgeAt accepts a press up to this many pixels above or below a band's bottom edge.
constexpr double kEdgeGrab = 4; // px, band bottom edge
// One point is 1/72 inch and an inch is 25.4 mm, so a point is about 0.353 mm.
constexpr double kMmPerPt = 25.4 / 72.0;

// Tints that tell the kinds of band apart at a glance.
QColor bandTint(BandKind k) {
    switch (k) {
    case BandKind::ReportTitle:
    case BandKind::Summary:
        return QColor(255, 246, 214);
    case BandKind::PageHeader:
    case BandKind::PageFooter:
        return QColor(226, 238, 252);
    case BandKind::ColumnHeader:
        return QColor(232, 230, 250);
    case BandKind::MasterData:
    case BandKind::DetailData:
        return QColor(228, 245, 228);
    case BandKind::GroupHeader:
    case BandKind::GroupFooter:
        return QColor(252, 232, 240);
    }
    // Reached only for a kind outside the listed cases, which gets a neutral grey.
    return QColor(240, 240, 240);
}

// QColor::darker(135) divides the brightness by 1.35, so each caption is a deeper shade of its
// band's tint.
QColor captionColour(BandKind k) {
    return bandTint(k).darker(135);
}

// The pixel size follows the printed size at the current scale: pointSize × 0.353 mm × pxPerMm,
// rounded and at least 1 px. For example, 10 pt at zoom 1 (about 3.78 px/mm) gives 10 × 0.353 ×
// 3.78 ≈ 13.3, so 13 px.
QFont fontOf(const FontStyle &f, double pxPerMm) {
    // the same family the print uses, so the design looks like the page
    QFont font = makeFont(f);
    font.setPixelSize(std::max(1, int(std::lround(f.pointSize * kMmPerPt * pxPerMm))));
    font.setBold(f.bold);
    font.setItalic(f.italic);
    font.setUnderline(f.underline);
    return font;
}

// Any horizontal value other than Left or Center maps to right, and any vertical value other than
// Top or Center maps to bottom.
Qt::Alignment alignmentOf(const ReportObject &o) {
    Qt::Alignment a;
    a |= o.hAlign == HAlign::Left     ? Qt::AlignLeft
         : o.hAlign == HAlign::Center ? Qt::AlignHCenter
                                      : Qt::AlignRight;
    a |= o.vAlign == VAlign::Top      ? Qt::AlignTop
         : o.vAlign == VAlign::Center ? Qt::AlignVCenter
                                      : Qt::AlignBottom;
    return a;
}

} // namespace

DesignerCanvas::DesignerCanvas(DesignerDocument *doc, QWidget *parent) : QWidget(parent), m_doc(doc) {
    setObjectName(QStringLiteral("DesignerCanvas"));
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAcceptDrops(true);
    // Right-click shows the actions added to this widget; mousePressEvent first moves the
    // selection to what lies under the mouse, so those actions apply to it.
    setContextMenuPolicy(Qt::ActionsContextMenu);
    setAutoFillBackground(true);
    QPalette pal = palette();
    // Grey backdrop around the white sheet, painted because autoFillBackground is on.
    pal.setColor(QPalette::Window, QColor(128, 134, 142));
    setPalette(pal);
    // Edits can change band heights and the page size, so they go through layoutChanged to refresh
    // the minimum size; a selection change only needs a repaint.
    connect(doc, &DesignerDocument::changed, this, &DesignerCanvas::layoutChanged);
    connect(doc, &DesignerDocument::selectionChanged, this, qOverload<>(&QWidget::update));
    layoutChanged();
}

// The minimum size equals sizeHint, so a surrounding scroll area scrolls instead of squeezing the
// page; updateGeometry makes the parent layout recheck it.
void DesignerCanvas::layoutChanged() {
    setMinimumSize(sizeHint());
    updateGeometry();
    update();
}

// Zoom stays between 25 % and 400 %. A value fuzzily equal to the current one returns early, so
// zoomChanged is emitted only for a real change.
void DesignerCanvas::setZoom(double zoom) {
    zoom = std::clamp(zoom, 0.25, 4.0);
    if (qFuzzyCompare(zoom, m_zoom))
        return;
    m_zoom = zoom;
    layoutChanged();
    emit zoomChanged(m_zoom);
}

void DesignerCanvas::setTool(std::optional<ObjectKind> kind) {
    m_tool = kind;
    // A set kind makes the next left press inside a band's content area start a Create drag;
    // nullopt goes back to selecting.
    setCursor(kind ? Qt::CrossCursor : Qt::ArrowCursor);
}

double DesignerCanvas::pxPerMm() const {
    // 96 px per inch at zoom 1 gives 96 / 25.4 ≈ 3.78 px per mm; zoom 2 gives about 7.56.
    return m_zoom * 96.0 / 25.4;
}
double DesignerCanvas::pageLeft() const {
    return kGutter;
}
double DesignerCanvas::pageTop() const {
    return kPad;
}
double DesignerCanvas::contentLeft() const {
    return pageLeft() + m_doc->layout().page.margins.left() * pxPerMm();
}

// Top pixel of the band at index: page top plus top margin plus the heights of all earlier bands.
// An index past the end stops at the band count and gives the last band's bottom. Example: with a
// 10 mm margin and bands of 20 and 15 mm at zoom 1, index 2 gives 18 + 45 × 3.78 ≈ 188 px.
double DesignerCanvas::bandTopPx(int index) const {
    const Layout &l = m_doc->layout();
    double y = pageTop() + l.page.margins.top() * pxPerMm();
    for (int i = 0; i < index && i < l.bands.size(); ++i)
        y += l.bands[i].height * pxPerMm();
    return y;
}

QSize DesignerCanvas::sizeHint() const {
    const Layout &l = m_doc->layout();
    double bands = 0;
    for (const Band &b : l.bands)
        bands += b.height;
    // The sheet is at least as tall as the page and grows when margins plus all band heights
    // exceed it, so overflowing bands stay visible.
    const double pageH = std::max(l.page.height(), l.page.margins.top() + bands + l.page.margins.bottom());
    return QSize(int(pageLeft() + l.page.width() * pxPerMm() + kPad),
                 int(pageTop() + pageH * pxPerMm() + kPad));
}

// Band rectangles span the printable width from contentLeft. A name that matches no band gives a
// null QRectF.
QRectF DesignerCanvas::bandRect(const QString &band) const {
    const Layout &l = m_doc->layout();
    for (int i = 0; i < l.bands.size(); ++i)
        if (l.bands[i].name == band)
            return QRectF(contentLeft(), bandTopPx(i), l.page.contentWidth() * pxPerMm(),
                          l.bands[i].height * pxPerMm());
    return {};
}

QRectF DesignerCanvas::captionRect(const QString &band) const {
    const QRectF r = bandRect(band);
    if (r.isNull())
        return {};
    // The caption box starts 6 px from the widget's left and ends 6 px before the page, at the
    // band's height.
    return QRectF(6, r.top(), pageLeft() - 12, r.height());
}

QPointF DesignerCanvas::toPx(const QString &band, const QPointF &mm) const {
    const QRectF r = bandRect(band);
    return r.topLeft() + mm * pxPerMm();
}

// Returns a null rect when the name matches no object or its band can't be found.
QRectF DesignerCanvas::objectRect(const QString &object) const {
    const Band *b = m_doc->bandOf(object);
    const ReportObject *o = m_doc->object(object);
    if (!b || !o)
        return {};
    return QRectF(toPx(b->name, o->rect.topLeft()), o->rect.size() * pxPerMm());
}

// A point is in a band when its y lies in [top, bottom). x only has to lie between the widget's
// left edge and the page's right edge, so the caption gutter counts as part of its band.
QString DesignerCanvas::bandAt(const QPointF &px) const {
    for (const Band &b : m_doc->layout().bands) {
        const QRectF r = bandRect(b.name);
        if (px.y() >= r.top() && px.y() < r.bottom() && px.x() >= 0 &&
            px.x() <= pageLeft() + m_doc->layout().page.width() * pxPerMm())
            return b.name;
    }
    return {};
}

// A y inside a band returns that band. Above the first band it returns the first band, otherwise
// the last. It is empty only when there are no bands.
QString DesignerCanvas::nearestBand(const QPointF &px) const {
    const Layout &l = m_doc->layout();
    if (l.bands.isEmpty())
        return {};
    const QString at = bandAt(QPointF(pageLeft(), px.y()));
    if (!at.isEmpty())
        return at;
    return px.y() < bandTopPx(0) ? l.bands.first().name : l.bands.last().name;
}

// Only the position is clamped, never the size. An object wider than the printable width is pinned
// at left 0 and sticks out; the same holds for height within the band.
QRectF DesignerCanvas::keptInBand(const Band &band, QRectF r) const {
    // on the printable width and inside the band, as far as the object's size allows
    const double width = m_doc->layout().page.contentWidth();
    r.moveLeft(std::clamp(r.left(), 0.0, std::max(0.0, width - r.width())));
    r.moveTop(std::clamp(r.top(), 0.0, std::max(0.0, band.height - r.height())));
    return r;
}

QString DesignerCanvas::objectAt(const QPointF &px) const {
    const Layout &l = m_doc->layout();
    // Bands and objects are searched in reverse paint order, so the object drawn on top wins.
    for (int bi = l.bands.size() - 1; bi >= 0; --bi) {
        const Band &b = l.bands[bi];
        for (int oi = b.objects.size() - 1; oi >= 0; --oi) {
            const ReportObject &o = b.objects[oi];
            QRectF r = objectRect(o.name);
            // lines and thin shapes are easier to catch with a margin
            r.adjust(-3, -3, 3, 3);
            if (r.contains(px))
                return o.name;
        }
    }
    return {};
}

// Indices run clockwise from the top-left corner: 0 top-left, 1 top middle, 2 top-right, 3 right
// middle, 4 bottom-right, 5 bottom middle, 6 bottom-left, 7 left middle. The resize switch and the
// cursor hints in mouseMoveEvent depend on this order.
QRectF DesignerCanvas::handleRect(const QRectF &r, int i) const {
    const QPointF pts[8] = {r.topLeft(),     QPointF(r.center().x(), r.top()),
                            r.topRight(),    QPointF(r.right(), r.center().y()),
                            r.bottomRight(), QPointF(r.center().x(), r.bottom()),
                            r.bottomLeft(),  QPointF(r.left(), r.center().y())};
    return QRectF(pts[i] - QPointF(kHandle / 2, kHandle / 2), QSizeF(kHandle, kHandle));
}

int DesignerCanvas::handleAt(const QPointF &px) const {
    const QStringList sel = m_doc->selectedObjects();
    // Handles exist only when exactly one object is selected; otherwise, and when no handle is
    // near, the result is -1.
    if (sel.size() != 1)
        return -1;
    const QRectF r = objectRect(sel.first());
    for (int i = 0; i < 8; ++i)
        if (handleRect(r, i).adjusted(-2, -2, 2, 2).contains(px))
            return i;
    return -1;
}

QString DesignerCanvas::bandEdgeAt(const QPointF &px) const {
    for (const Band &b : m_doc->layout().bands) {
        const QRectF r = bandRect(b.name);
        // The first band, in layout order, whose bottom edge is within kEdgeGrab px wins.
        if (std::abs(px.y() - r.bottom()) <= kEdgeGrab && px.x() >= 0 && px.x() <= r.right())
            return b.name;
    }
    return {};
}

// Alt (free) or a grid of zero or less rounds to 0.1 mm, e.g. 12.34 becomes 12.3. Otherwise the
// value goes to the nearest grid multiple; with a 2.5 mm grid, 6.4 becomes 7.5.
double DesignerCanvas::snapMm(double v, bool free) const {
    if (free || m_snap <= 0)
        return std::round(v * 10) / 10; // tenths of a millimetre
    return std::round(v / m_snap) * m_snap;
}

// -- painting ---------------------------------------------------------------------

QRectF DesignerCanvas::liveRect(const QString &band, const ReportObject &o) const {
    // During a move drag past the 3 px threshold, each dragged object is shifted by the snapped
    // mouse offset from the press point. The document stays unchanged until release. Alt as held
    // at the press decides the snapping here, while commitDrag uses the modifiers at release.
    QRectF r(toPx(band, o.rect.topLeft()), o.rect.size() * pxPerMm());
    if (m_drag == Drag::Move && m_dragMoved && m_dragStart.contains(o.name)) {
        const bool free = m_dragMods & Qt::AltModifier;
        const QPointF d = m_curPx - m_pressPx;
        const double dx = snapMm(d.x() / pxPerMm(), free), dy = snapMm(d.y() / pxPerMm(), free);
        r.translate(dx * pxPerMm(), dy * pxPerMm());
    }
    return r;
}

void DesignerCanvas::drawObject(QPainter &p, const ReportObject &o, const QRectF &r) const {
    const double ppm = pxPerMm();
    p.save();
    switch (o.kind) {
    case ObjectKind::Text: {
        // A transparent fill gets half-transparent white, so the text stays readable over the band
        // tint and grid.
        if (o.fill.alpha() > 0)
            p.fillRect(r, o.fill);
        else
            p.fillRect(r, QColor(255, 255, 255, 150));
        if (!o.frame.any()) {
            // an unframed text still shows where it is
            p.setPen(QPen(QColor(150, 150, 150), 1, Qt::DotLine));
            p.drawRect(r.adjusted(0, 0, -1, -1));
        }
        QFont f = fontOf(o.font, ppm);
        p.setFont(f);
        // Text containing '[' counts as an expression. It is drawn blue only when its font colour
        // is plain black; any other colour is kept.
        const bool expression = o.text.contains(QLatin1Char('['));
        p.setPen(expression && o.font.color == QColor(Qt::black) ? QColor(20, 60, 150) : o.font.color);
        int flags = int(alignmentOf(o));
        if (o.wordWrap)
            flags |= Qt::TextWordWrap;
        // The clip keeps long text within about a pixel of its box; the text itself is inset 2 px
        // on each side.
        p.setClipRect(r.adjusted(-1, -1, 1, 1));
        p.drawText(r.adjusted(2, 0, -2, 0), flags, o.text);
        break;
    }
    case ObjectKind::Picture: {
        // A picture shows a light box with a dashed border and a cross, a label and the picture
        // reference centred inside, at least 9 px or 3 mm high.
        p.fillRect(r, QColor(246, 246, 240));
        p.setPen(QPen(QColor(120, 120, 110), 1, Qt::DashLine));
        p.drawRect(r.adjusted(0, 0, -1, -1));
        p.setPen(QPen(QColor(190, 190, 180), 1));
        p.drawLine(r.topLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomLeft());
        p.setPen(QColor(90, 90, 80));
        QFont f = font();
        f.setPixelSize(std::max(9, int(3 * ppm)));
        p.setFont(f);
        p.setClipRect(r);
        p.drawText(r.adjusted(3, 2, -3, -2), Qt::AlignCenter | Qt::TextWordWrap,
                   QStringLiteral("图片\n") + o.picture);
        break;
    }
    case ObjectKind::Line:
        // The pen width is the millimetre width in pixels, at least 1 px. A line runs from its
        // rect's top-left to bottom-right, so a zero height draws it horizontally.
        p.setPen(QPen(o.lineColor, std::max(1.0, o.lineWidth * ppm)));
        p.drawLine(r.topLeft(), r.bottomRight());
        break;
    case ObjectKind::Rectangle:
        if (o.fill.alpha() > 0)
            p.fillRect(r, o.fill);
        p.setPen(QPen(o.lineColor, std::max(1.0, o.lineWidth * ppm)));
        p.drawRect(r);
        break;
    case ObjectKind::Barcode: {
        p.fillRect(r, Qt::white);
        // The text strip takes at most a third of the height and at most 3.5 mm; without showText
        // the bars fill the box.
        const double textH = o.showText ? std::min(r.height() / 3, 3.5 * ppm) : 0;
        const QRectF bars(r.left(), r.top(), r.width(), r.height() - textH);
        // a stand-in pattern; the real bars are drawn at print time
        const QByteArray seed = o.text.toUtf8();
        // Bar widths come from the text's UTF-8 bytes and the step index. Even steps are painted
        // black and odd steps are left white, and each step adds 1 px of space.
        double x = bars.left() + 2;
        int i = 0;
        while (x < bars.right() - 2) {
            const int w = 1 + (seed.isEmpty() ? i % 3 : (seed[i % seed.size()] + i) % 3);
            if (i % 2 == 0)
                p.fillRect(QRectF(x, bars.top() + 1, w, bars.height() - 2), Qt::black);
            x += w + 1;
            ++i;
        }
        if (o.showText) {
            QFont f = font();
            f.setPixelSize(std::max(7, int(textH * 0.8)));
            p.setFont(f);
            p.setPen(Qt::black);
            p.drawText(QRectF(r.left(), bars.bottom(), r.width(), textH), Qt::AlignCenter, o.text);
        }
        break;
    }
    }
    p.restore();
    // The frame is drawn after restore, so the text clip doesn't cut it. It goes only on the
    // chosen edges and only for text objects.
    if (o.frame.any() && (o.kind == ObjectKind::Text)) {
        p.save();
        p.setPen(QPen(o.frame.color, std::max(1.0, o.frame.width * ppm)));
        if (o.frame.left)
            p.drawLine(r.topLeft(), r.bottomLeft());
        if (o.frame.top)
            p.drawLine(r.topLeft(), r.topRight());
        if (o.frame.right)
            p.drawLine(r.topRight(), r.bottomRight());
        if (o.frame.bottom)
            p.drawLine(r.bottomLeft(), r.bottomRight());
        p.restore();
    }
    // Hidden objects stay on the canvas, hatched over.
    if (!o.visible) {
        p.save();
        p.fillRect(r, QBrush(QColor(120, 120, 120, 90), Qt::BDiagPattern));
        p.restore();
    }
}

void DesignerCanvas::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    const Layout &l = m_doc->layout();
    const double ppm = pxPerMm();
    const QSize hint = sizeHint();

    // the sheet with a shadow
    const QRectF sheet(pageLeft(), pageTop(), l.page.width() * ppm, hint.height() - pageTop() - kPad);
    p.fillRect(sheet.translated(4, 4), QColor(70, 74, 80));
    p.fillRect(sheet, Qt::white);
    // margins
    p.setPen(QPen(QColor(170, 170, 170), 1, Qt::DashLine));
    // The dashed rectangle marks the margins over the full sheet height.
    const QRectF content(contentLeft(), pageTop() + l.page.margins.top() * ppm, l.page.contentWidth() * ppm,
                         sheet.height() - (l.page.margins.top() + l.page.margins.bottom()) * ppm);
    p.drawRect(content);

    QFont captionFont = font();
    captionFont.setPixelSize(12);
    QFont smallFont = captionFont;
    smallFont.setPixelSize(10);

    const QString selBand = m_doc->selectedBand();
    for (int i = 0; i < l.bands.size(); ++i) {
        const Band &b = l.bands[i];
        const QRectF r = bandRect(b.name);
        const bool chosen = b.name == selBand;
        p.fillRect(r, bandTint(b.kind));
        // millimetre grid, every 5 mm
        p.setPen(QPen(bandTint(b.kind).darker(112), 1, Qt::DotLine));
        // Dotted vertical lines every 5 mm across the printable width, starting at 5 mm.
        for (double x = 5; x < l.page.contentWidth(); x += 5)
            p.drawLine(QPointF(r.left() + x * ppm, r.top()), QPointF(r.left() + x * ppm, r.bottom()));
        // The band under a field being dragged from the data list gets a blue outline;
        // dragMoveEvent sets m_dropBand.
        if (b.name == m_dropBand) {
            p.setPen(QPen(QColor(0, 120, 215), 2));
            p.drawRect(r.adjusted(1, 1, -1, -1));
        }
        // the band's bottom edge, which can be dragged
        p.setPen(QPen(captionColour(b.kind).darker(130), 1));
        p.drawLine(QPointF(r.left() - 6, r.bottom()), QPointF(r.right(), r.bottom()));

        // caption in the gutter
        const QRectF cap = captionRect(b.name);
        QPainterPath path;
        path.addRoundedRect(cap.adjusted(0, 1, 0, -1), 4, 4);
        p.setRenderHint(QPainter::Antialiasing, true);
        // The chosen band's caption is solid blue with white text; antialiasing is switched on
        // only for the rounded shape.
        p.fillPath(path, chosen ? QColor(0, 102, 204) : captionColour(b.kind));
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(chosen ? Qt::white : QColor(30, 30, 30));
        p.setFont(captionFont);
        // The caption shows the kind, then the dataset, or the condition when there is no dataset.
        QString line = bandKindCaption(b.kind);
        if (!b.dataset.isEmpty())
            line += QStringLiteral(": ") + b.dataset;
        else if (!b.condition.isEmpty())
            line += QStringLiteral(": ") + b.condition;
        p.setClipRect(cap);
        const QRectF textRect = cap.adjusted(6, 2, -4, -2);
        // a short band shows what fits and says so
        line = QFontMetrics(captionFont).elidedText(line, Qt::ElideRight, int(textRect.width()));
        p.drawText(textRect, Qt::AlignLeft | Qt::AlignTop, line);
        // The band's name gets a second line only when the caption is taller than 28 px.
        if (cap.height() > 28) {
            p.setFont(smallFont);
            p.drawText(cap.adjusted(6, 17, -4, -2), Qt::AlignLeft | Qt::AlignTop, b.name);
        }
        p.setClipping(false);
        if (chosen) {
            p.setPen(QPen(QColor(0, 102, 204), 2));
            p.drawRect(r.adjusted(1, 1, -1, -1));
        }
    }

    // objects, clipped to their band as they print
    for (const Band &b : l.bands) {
        const QRectF br = bandRect(b.name);
        for (const ReportObject &o : b.objects) {
            p.save();
            // Each object is clipped to its band widened by the right margin. Objects being moved
            // are not clipped, so they stay visible while dragged across bands.
            if (!(m_drag == Drag::Move && m_dragStart.contains(o.name)))
                p.setClipRect(br.adjusted(0, 0, l.page.margins.right() * ppm, 0));
            drawObject(p, o, liveRect(b.name, o));
            p.restore();
        }
    }

    // selection
    const QStringList sel = m_doc->selectedObjects();
    for (const QString &n : sel) {
        const Band *b = m_doc->bandOf(n);
        const ReportObject *o = m_doc->object(n);
        if (!b || !o)
            continue;
        const QRectF r = liveRect(b->name, *o);
        p.setPen(QPen(QColor(0, 102, 204), 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r.adjusted(-1, -1, 0, 0));
        if (sel.size() == 1) {
            for (int i = 0; i < 8; ++i) {
                p.fillRect(handleRect(r, i), QColor(0, 102, 204));
                p.setPen(Qt::white);
                p.drawRect(handleRect(r, i).adjusted(0, 0, -1, -1));
            }
        } else {
            // a multiple choice shows corners only; the first one is the reference for aligning
            const QColor c = n == sel.first() ? QColor(0, 102, 204) : QColor(110, 110, 110);
            for (int i : {0, 2, 4, 6})
                p.fillRect(handleRect(r, i), c);
        }
    }

    // Rubber and create drags show the rectangle from the press point to the current mouse
    // position.
    if (m_drag == Drag::Rubber || m_drag == Drag::Create) {
        p.setPen(QPen(QColor(0, 102, 204), 1, Qt::DashLine));
        p.setBrush(QColor(0, 102, 204, 30));
        p.drawRect(QRectF(m_pressPx, m_curPx).normalized());
    }
}

// -- mouse --------------------------------------------------------------------

void DesignerCanvas::mousePressEvent(QMouseEvent *e) {
    setFocus();
    // A right press while no drag is running only changes the selection: an object outside the
    // selection replaces it, and empty band area chooses the band.
    if (e->button() == Qt::RightButton && m_drag == Drag::None) {
        // the context menu acts on what is under the mouse
        const QString obj = objectAt(e->position());
        if (!obj.isEmpty()) {
            if (!m_doc->selectedObjects().contains(obj))
                m_doc->select({obj});
        } else if (const QString band = bandAt(e->position()); !band.isEmpty()) {
            m_doc->selectBand(band);
        }
        return;
    }
    if (e->button() != Qt::LeftButton)
        return;
    const QPointF px = e->position();
    m_pressPx = m_curPx = px;
    m_dragMods = e->modifiers();
    m_dragMoved = false;
    m_dragStart.clear();
    // Ends merging with the previous change, so the edits this press leads to form their own undo
    // step.
    m_doc->startNewStep(); // a new drag is a new undo step

    // With a tool active, a press outside a band's content area does nothing and the tool stays
    // active.
    if (m_tool) {
        const QString band = bandAt(px);
        if (!band.isEmpty() && px.x() >= contentLeft()) {
            m_drag = Drag::Create;
            m_dragBand = band;
        }
        return;
    }
    // A press in the gutter chooses the band or clears the selection, and starts no drag.
    if (px.x() < pageLeft()) {
        // a caption: choose the band
        const QString band = bandAt(px);
        if (!band.isEmpty())
            m_doc->selectBand(band);
        else
            m_doc->clearSelection();
        return;
    }
    // Handles are tested before objects, so a handle that overlaps another object still resizes
    // the selected one.
    m_handle = handleAt(px);
    if (m_handle >= 0) {
        m_drag = Drag::Resize;
        const QString n = m_doc->selectedObjects().first();
        // m_dragStart holds the single object's rect at the press; each move applies the offset to
        // this saved rect.
        m_dragStart.insert(n, m_doc->object(n)->rect);
        return;
    }
    const QString obj = objectAt(px);
    if (!obj.isEmpty()) {
        // Shift or Ctrl toggles the object in the selection and starts no drag.
        if (e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)) {
            m_doc->toggleSelected(obj);
            return;
        }
        if (!m_doc->selectedObjects().contains(obj))
            m_doc->select({obj});
        m_drag = Drag::Move;
        // The start rects of every selected object are recorded so they move together.
        for (const QString &n : m_doc->selectedObjects())
            m_dragStart.insert(n, m_doc->object(n)->rect);
        return;
    }
    // A band edge is grabbed only where no object lies under the mouse.
    const QString edge = bandEdgeAt(px);
    if (!edge.isEmpty()) {
        m_drag = Drag::BandHeight;
        m_dragBand = edge;
        m_bandStartHeight = m_doc->layout().band(edge)->height;
        m_doc->selectBand(edge);
        return;
    }
    const QString band = bandAt(px);
    if (!band.isEmpty())
        m_doc->selectBand(band);
    else
        m_doc->clearSelection();
    // Anything else starts a rubber band, even outside all bands, after choosing the band or
    // clearing the selection.
    m_drag = Drag::Rubber;
}

void DesignerCanvas::mouseMoveEvent(QMouseEvent *e) {
    const QPointF px = e->position();
    if (m_drag == Drag::None) {
        // cursor hints
        if (m_tool)
            return;
        const int h = handleAt(px);
        if (h == 0 || h == 4)
            setCursor(Qt::SizeFDiagCursor);
        else if (h == 2 || h == 6)
            setCursor(Qt::SizeBDiagCursor);
        else if (h == 1 || h == 5 || !bandEdgeAt(px).isEmpty())
            setCursor(Qt::SizeVerCursor);
        else if (h == 3 || h == 7)
            setCursor(Qt::SizeHorCursor);
        else if (!objectAt(px).isEmpty())
            setCursor(Qt::SizeAllCursor);
        else
            setCursor(Qt::ArrowCursor);
        return;
    }
    m_curPx = px;
    // Once the mouse has gone 3 px (Manhattan distance) from the press, the drag counts as moved;
    // smaller jitters are treated as a click.
    if ((px - m_pressPx).manhattanLength() >= 3)
        m_dragMoved = true;
    const bool free = e->modifiers() & Qt::AltModifier;
    if (m_drag == Drag::BandHeight && m_dragMoved) {
        // The new height is the start height plus the vertical offset, snapped and at least 2 mm.
        // For example, a 20 mm band dragged 19 px down at zoom 1 (about 5 mm) becomes 25 mm.
        const double h = snapMm(m_bandStartHeight + (px.y() - m_pressPx.y()) / pxPerMm(), free);
        m_doc->setBandHeight(m_dragBand, std::max(2.0, h)); // merged into one undo step
        return;
    }
    if (m_drag == Drag::Resize && m_dragMoved) {
        const QString n = m_dragStart.constBegin().key();
        QRectF r = m_dragStart.constBegin().value();
        // The offsets come from the press point and apply to the saved rect, so snapping doesn't
        // build up over many moves.
        const double dx = snapMm((px.x() - m_pressPx.x()) / pxPerMm(), free);
        const double dy = snapMm((px.y() - m_pressPx.y()) / pxPerMm(), free);
        const bool line = m_doc->object(n)->kind == ObjectKind::Line;
        switch (m_handle) {
        case 0:
            r.setTopLeft(r.topLeft() + QPointF(dx, dy));
            break;
        case 1:
            r.setTop(r.top() + dy);
            break;
        case 2:
            r.setTopRight(r.topRight() + QPointF(dx, dy));
            break;
        case 3:
            r.setRight(r.right() + dx);
            break;
        case 4:
            r.setBottomRight(r.bottomRight() + QPointF(dx, dy));
            break;
        case 5:
            r.setBottom(r.bottom() + dy);
            break;
        case 6:
            r.setBottomLeft(r.bottomLeft() + QPointF(dx, dy));
            break;
        case 7:
            r.setLeft(r.left() + dx);
            break;
        }
        // A line keeps an inverted rect, because its rect's corners give its direction. Other
        // kinds are normalised and kept at least 1 mm wide and high.
        if (!line) {
            r = r.normalized();
            r.setWidth(std::max(1.0, r.width()));
            r.setHeight(std::max(1.0, r.height()));
        }
        // the object stays below the band's top and right of the margin; the band grows with
        // its bottom edge
        if (r.top() < 0)
            r.setTop(0);
        if (r.left() < 0)
            r.setLeft(0);
        const QString band = m_doc->bandOf(n)->name;
        // one undo step for the whole drag
        m_doc->beginChange(QStringLiteral("drag-size:") + n);
        m_doc->edit().object(n)->rect = r;
        Band *b = m_doc->edit().band(band);
        // The band grows to hold the object's bottom but never shrinks here.
        b->height = std::max(b->height, r.bottom());
        m_doc->endChange();
        return;
    }
    update();
}

void DesignerCanvas::mouseReleaseEvent(QMouseEvent *e) {
    if (e->button() != Qt::LeftButton || m_drag == Drag::None)
        return;
    m_curPx = e->position();
    commitDrag(e->position(), e->modifiers());
    m_drag = Drag::None;
    m_dragStart.clear();
    m_handle = -1;
    update();
}

void DesignerCanvas::commitDrag(const QPointF &px, Qt::KeyboardModifiers mods) {
    const bool free = mods & Qt::AltModifier;
    const double ppm = pxPerMm();
    switch (m_drag) {
    case Drag::Create: {
        const QRectF band = bandRect(m_dragBand);
        // The pixel rectangle becomes millimetres relative to the band's top-left, with the top
        // kept at 0 or more.
        QRectF r = QRectF(m_pressPx, px).normalized();
        QRectF mm((r.left() - band.left()) / ppm, (r.top() - band.top()) / ppm, r.width() / ppm,
                  r.height() / ppm);
        mm = QRectF(snapMm(mm.left(), free), snapMm(std::max(0.0, mm.top()), free), snapMm(mm.width(), free),
                    snapMm(mm.height(), free));
        // A click, or a drag under 2 mm wide or under 2 mm high (lines are exempt from the height
        // test), keeps the snapped top-left and takes a default size. A text's height is the band
        // space below the click, between 2 and 6 mm: a click 10 mm into a 12 mm band gives 2, and
        // at 3 mm gives 6.
        if (!m_dragMoved || mm.width() < 2 || (mm.height() < 2 && *m_tool != ObjectKind::Line)) {
            // a click: the usual size of the kind
            const double h =
                std::min(6.0, std::max(2.0, m_doc->layout().band(m_dragBand)->height - mm.top()));
            switch (*m_tool) {
            case ObjectKind::Text:
                mm.setSize(QSizeF(30, h));
                break;
            case ObjectKind::Picture:
                mm.setSize(QSizeF(30, 30));
                break;
            case ObjectKind::Line:
                mm.setSize(QSizeF(40, 0));
                break;
            case ObjectKind::Rectangle:
                mm.setSize(QSizeF(40, 15));
                break;
            case ObjectKind::Barcode:
                mm.setSize(QSizeF(40, 12));
                break;
            }
        }
        m_doc->addObject(*m_tool, m_dragBand, mm);
        // The tool is used for one object; toolFinished lets the dialog reset its tool actions.
        setTool(std::nullopt);
        emit toolFinished();
        break;
    }
    case Drag::Move: {
        if (!m_dragMoved)
            break;
        const QPointF d = px - m_pressPx;
        const double dx = snapMm(d.x() / ppm, free), dy = snapMm(d.y() / ppm, free);
        // All moved objects change inside one change, so a single undo restores them.
        m_doc->beginChange();
        Layout &l = m_doc->edit();
        for (auto it = m_dragStart.constBegin(); it != m_dragStart.constEnd(); ++it) {
            const Band *from = m_doc->bandOf(it.key());
            if (!from)
                continue;
            const QString fromName = from->name;
            QRectF r = it.value().translated(dx, dy);
            // the object changes band when its top lands in another one; above or below all
            // bands it goes to the nearest
            const QPointF topPx = toPx(fromName, r.topLeft());
            // The band is found half a pixel below the object's top, as it would be after the
            // move.
            QString to = nearestBand(topPx + QPointF(0, 0.5));
            if (to.isEmpty())
                to = fromName;
            if (to != fromName)
                r.moveTop(snapMm((topPx.y() - bandRect(to).top()) / ppm, free));
            r = keptInBand(*l.band(to), r);
            if (to != fromName) {
                Band *src = l.band(fromName);
                for (int i = 0; i < src->objects.size(); ++i)
                    if (src->objects[i].name == it.key()) {
                        // A moved object is appended to the target band's list, so it is painted
                        // above that band's other objects.
                        ReportObject o = src->objects.takeAt(i);
                        o.rect = r;
                        l.band(to)->objects.push_back(o);
                        break;
                    }
            } else {
                l.object(it.key())->rect = r;
            }
        }
        m_doc->endChange();
        break;
    }
    case Drag::Rubber: {
        if (!m_dragMoved)
            break;
        const QRectF area = QRectF(m_pressPx, px).normalized();
        QStringList hit;
        // Every object whose rect, widened by 1 px, touches the area is selected. With no hit the
        // selection stays as the press set it.
        for (const Band &b : m_doc->layout().bands)
            for (const ReportObject &o : b.objects)
                if (area.intersects(objectRect(o.name).adjusted(-1, -1, 1, 1)))
                    hit << o.name;
        if (!hit.isEmpty())
            m_doc->select(hit);
        break;
    }
    default:
        break;
    }
}

void DesignerCanvas::mouseDoubleClickEvent(QMouseEvent *e) {
    // a double click on a band's caption or empty area is a single click; an object's contents
    // are edited in the property panel, which the dialog focuses
    mousePressEvent(e);
    const QString obj = m_tool ? QString() : objectAt(e->position());
    if (e->button() == Qt::LeftButton && !obj.isEmpty()) {
        // Dropping the drag begun by the press makes the following release do nothing.
        m_drag = Drag::None;
        m_dragStart.clear();
        emit objectActivated(obj);
    }
}

void DesignerCanvas::wheelEvent(QWheelEvent *e) {
    if (e->modifiers() & Qt::ControlModifier) {
        // Each wheel step zooms by a factor of 1.1 in or out; only the sign of the delta counts.
        // Without Ctrl the event goes on, so a scroll area can scroll.
        setZoom(m_zoom * (e->angleDelta().y() > 0 ? 1.1 : 1 / 1.1));
        e->accept();
        return;
    }
    QWidget::wheelEvent(e);
}

// -- keyboard -------------------------------------------------------------------

bool DesignerCanvas::focusNextPrevChild(bool next) {
    // Tab walks through the objects instead of leaving the canvas
    QStringList all;
    for (const Band &b : m_doc->layout().bands)
        for (const ReportObject &o : b.objects)
            all << o.name;
    if (all.isEmpty())
        return QWidget::focusNextPrevChild(next);
    const QStringList sel = m_doc->selectedObjects();
    int i = sel.isEmpty() ? -1 : all.indexOf(sel.last());
    // The order is band order, then object order within a band, starting from the last selected
    // object and wrapping at both ends. Backwards from the first object, or with nothing selected,
    // goes to the last object.
    i = next ? (i + 1) % all.size() : (i <= 0 ? all.size() - 1 : i - 1);
    m_doc->select({all[i]});
    return true;
}

void DesignerCanvas::keyPressEvent(QKeyEvent *e) {
    // Arrows move by 1 mm, or by 0.1 mm with Ctrl; Shift resizes instead. With only a band chosen,
    // Shift+Up or Shift+Down changes its height by the step.
    const bool fine = e->modifiers() & Qt::ControlModifier;
    const double step = fine ? 0.1 : 1.0;
    const bool resize = e->modifiers() & Qt::ShiftModifier;
    switch (e->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down: {
        const double dx = e->key() == Qt::Key_Left ? -step : e->key() == Qt::Key_Right ? step : 0;
        const double dy = e->key() == Qt::Key_Up ? -step : e->key() == Qt::Key_Down ? step : 0;
        if (!m_doc->selectedObjects().isEmpty()) {
            if (resize)
                m_doc->resizeSelection(dx, dy);
            else
                m_doc->moveSelection(dx, dy);
        } else if (!m_doc->selectedBand().isEmpty() && resize && dy != 0) {
            const Band *b = m_doc->layout().band(m_doc->selectedBand());
            m_doc->setBandHeight(b->name, b->height + dy);
        }
        e->accept();
        return;
    }
    case Qt::Key_Delete:
        m_doc->deleteSelection();
        e->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // as a double click: on to the chosen object's contents
        if (m_doc->selectedObjects().size() == 1)
            emit objectActivated(m_doc->selectedObjects().first());
        e->accept();
        return;
    case Qt::Key_Escape:
        // Escape first drops an active tool; only without one does it clear the selection.
        if (m_tool) {
            setTool(std::nullopt);
            emit toolFinished();
        } else {
            m_doc->clearSelection();
        }
        e->accept();
        return;
    default:
        QWidget::keyPressEvent(e);
    }
}

// -- fields dropped from the data list ----------------------------------------------

void DesignerCanvas::dragEnterEvent(QDragEnterEvent *e) {
    // Only drags that carry field data are accepted.
    if (e->mimeData()->hasFormat(kFieldMime))
        e->acceptProposedAction();
}

void DesignerCanvas::dragMoveEvent(QDragMoveEvent *e) {
    const QString band = bandAt(e->position());
    // A field over no band is refused and the highlight is cleared.
    if (!e->mimeData()->hasFormat(kFieldMime) || band.isEmpty()) {
        m_dropBand.clear();
        e->ignore();
        update();
        return;
    }
    m_dropBand = band;
    e->acceptProposedAction();
    update();
}

void DesignerCanvas::dragLeaveEvent(QDragLeaveEvent *e) {
    m_dropBand.clear();
    update();
    QWidget::dragLeaveEvent(e);
}

void DesignerCanvas::dropEvent(QDropEvent *e) {
    m_dropBand.clear();
    const QString band = bandAt(e->position());
    if (band.isEmpty() || !e->mimeData()->hasFormat(kFieldMime)) {
        update();
        return;
    }
    const QString text = QString::fromUtf8(e->mimeData()->data(kFieldMime));
    const QRectF br = bandRect(band);
    const double bandH = m_doc->layout().band(band)->height;
    // The drop point becomes band millimetres snapped to the grid. The new text is 30 mm wide and
    // 6 mm high, or the band's height when that is less, and is moved up to fit: in an 8 mm band a
    // drop at 5 mm gives height 6 and y = min(5, 2) = 2.
    double x = snapMm(std::max(0.0, (e->position().x() - br.left()) / pxPerMm()), false);
    double y = snapMm(std::max(0.0, (e->position().y() - br.top()) / pxPerMm()), false);
    const double h = std::min(6.0, bandH);
    y = std::min(y, std::max(0.0, bandH - h));
    m_doc->addObject(ObjectKind::Text, band, QRectF(x, y, 30, h), text);
    e->acceptProposedAction();
    setFocus();
}

} // namespace mx::report
