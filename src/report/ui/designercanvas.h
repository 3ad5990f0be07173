#pragma once
#include "report/layout.h"

#include <QHash>
#include <QPointer>
#include <QWidget>
#include <optional>

namespace mx::report {

class DesignerDocument;

// The page of the designer drawn to scale: bands one under the other with their captions in a
// gutter on the left, the objects in them, the selection with its handles. Objects are added,
// chosen, moved and resized with the mouse and the keyboard; fields dropped from the data list
// become text objects.
class DesignerCanvas : public QWidget {
    Q_OBJECT
public:
    // MIME type of a dragged field; the data is the expression text ("[RMDBDataSet1."spmc"]").
    static inline const QString kFieldMime = QStringLiteral("application/x-marvix-report-field");

    explicit DesignerCanvas(DesignerDocument *doc, QWidget *parent = nullptr);

    void setZoom(double zoom);
    double zoom() const { return m_zoom; }
    // The kind of object the next click in a band places; nullopt = choose/move.
    void setTool(std::optional<ObjectKind> kind);
    std::optional<ObjectKind> tool() const { return m_tool; }
    void setSnap(double mm) { m_snap = mm; }

    // Geometry, in widget pixels, for the shell around the canvas and for tests.
    double pxPerMm() const;
    QRectF bandRect(const QString &band) const;    // the band's area on the page
    QRectF captionRect(const QString &band) const; // its caption in the gutter
    QRectF objectRect(const QString &object) const;
    QPointF toPx(const QString &band, const QPointF &mm) const;
    // The band at a widget point (page area or gutter), or empty.
    QString bandAt(const QPointF &px) const;
    // The topmost object at a widget point, or empty.
    QString objectAt(const QPointF &px) const;

    QSize sizeHint() const override;

signals:
    void toolFinished();                         // an object was placed: the toolbar goes back to choosing
    void objectActivated(const QString &object); // double-clicked: edit its contents
    void zoomChanged(double zoom);

protected:
    void paintEvent(QPaintEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;
    void dragEnterEvent(QDragEnterEvent *e) override;
    void dragMoveEvent(QDragMoveEvent *e) override;
    void dragLeaveEvent(QDragLeaveEvent *e) override;
    void dropEvent(QDropEvent *e) override;
    bool focusNextPrevChild(bool next) override;

private:
    enum class Drag { None, Move, Resize, BandHeight, Rubber, Create };
    // handle index 0..7: TL, T, TR, R, BR, B, BL, L
    int handleAt(const QPointF &px) const;
    QRectF handleRect(const QRectF &r, int i) const;
    QString bandEdgeAt(const QPointF &px) const;
    // The band at a point's height, or the first / last band above or below them all.
    QString nearestBand(const QPointF &px) const;
    // An object's rect (mm) moved back into a band and the printable width where it fits.
    QRectF keptInBand(const Band &band, QRectF r) const;
    double bandTopPx(int index) const;
    double pageLeft() const;
    double pageTop() const;
    double contentLeft() const;
    double snapMm(double v, bool free) const;
    void layoutChanged();
    void commitDrag(const QPointF &px, Qt::KeyboardModifiers mods);
    // Rect of an object in page pixels while a drag is under way.
    QRectF liveRect(const QString &band, const ReportObject &o) const;
    void drawObject(QPainter &p, const ReportObject &o, const QRectF &r) const;

    DesignerDocument *m_doc;
    double m_zoom = 1.0;
    double m_snap = 0.5; // mm
    std::optional<ObjectKind> m_tool;

    Drag m_drag = Drag::None;
    QPointF m_pressPx;
    QPointF m_curPx;
    Qt::KeyboardModifiers m_dragMods;
    int m_handle = -1;
    QString m_dragBand;                 // band being resized / created in
    QHash<QString, QRectF> m_dragStart; // object -> rect (mm) at press
    double m_bandStartHeight = 0;
    bool m_dragMoved = false;
    QString m_dropBand; // highlighted while a field is dragged over
};

} // namespace mx::report
