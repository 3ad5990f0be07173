#pragma once
// A report: one layout, the sources it reads by name, and its prepared pages.
//
//   Report r;
//   r.loadFromFile(path);              // or r.setLayout(...) / r.layout() to edit
//   r.data().bind("RMDBDataSet1", frdm()->AQbjdetail);
//   r.prepare();                       // first pass: measures and paginates, draws nothing
//   r.pageCount();
//   r.renderPage(0, 96);               // or paintPage() onto any QPainter, or the exports
//
// Preparing keeps only where each band lands on each page; a page's texts, pictures and barcodes
// are made when the page is drawn, so a long report needs little memory.
#include "report/datasource.h"
#include "report/layout.h"

#include <QDateTime>
#include <QImage>
#include <QVariantMap>
#include <functional>
#include <memory>

class QPainter;

namespace mx::report {

// Pictures are read at this resolution of their drawn size: enough for print, and a page of
// camera pictures stays small.
inline constexpr double kPictureDpi = 300;
// The most the pictures kept between pages may take.
inline constexpr qint64 kPictureCacheBytes = 64LL * 1024 * 1024;

// One drawn element of a prepared page; geometry in mm from the page's top-left corner.
struct PageItem {
    ObjectKind kind = ObjectKind::Text;
    QString band;
    QString object;
    QRectF rect;
    QString text;       // text shown; a barcode's printed digits
    QVariant value;     // the number behind a text made of one numeric expression
    ReportObject style; // font, alignment, frame, fill, line and picture settings
    QImage image;       // picture (null when its file or field gave nothing)
    QString modules;    // barcode bars, '1' = bar
};

struct FindMatch {
    int page = 0;
    QRectF rect; // mm
    QString text;
};

class Report {
public:
    Report();
    ~Report();
    Report(const Report &) = delete;
    Report &operator=(const Report &) = delete;

    // The layout; call prepare() again after changing it.
    Layout &layout();
    const Layout &layout() const;
    void setLayout(const Layout &layout);
    // Loads a layout file. A missing or malformed file returns false with *error and leaves the
    // layout and file name as they were.
    bool loadFromFile(const QString &path, QString *error = nullptr);
    bool saveToFile(const QString &path, QString *error = nullptr);
    QString fileName() const;
    void setFileName(const QString &path);

    // Caption of the preview window ("Marvix打印预览" for the fixed forms); the layout's title
    // when not set.
    QString title() const;
    void setTitle(const QString &title);

    DataBindings &data();
    const DataBindings &data() const;
    // Variables the texts read by name ([rmxm]); names are case-insensitive.
    void setVariable(const QString &name, const QVariant &value);
    QVariant variable(const QString &name) const;

    // First pass: paginates over the bound data. Returns the page count (at least 1).
    int prepare();
    // The same, telling progress every few hundred rows laid out; when it returns false the
    // preparation stops, nothing is prepared and 0 comes back.
    int prepare(const std::function<bool(int rowsDone, int rows)> &progress);
    bool isPrepared() const;
    int pageCount() const;
    // page size in mm (orientation applied)
    QSizeF pageSize() const;

    QVector<PageItem> pageItems(int page) const;
    // Draws a page; the painter's device has dotsPerMm device units per millimetre, the page's
    // top-left corner at the painter's origin.
    void paintPage(int page, QPainter &painter, double dotsPerMm) const;
    // A page as an image of the page size at dpi (white background).
    QImage renderPage(int page, double dpi) const;
    // Every page as text, one line per drawn text or barcode:
    // "page<TAB>band<TAB>object<TAB>text" (pages from 1).
    QString dumpText() const;
    QVector<FindMatch> find(const QString &text, Qt::CaseSensitivity cs = Qt::CaseInsensitive) const;

    // What the pictures kept between pages take now (at most kPictureCacheBytes).
    qint64 cachedPictureBytes() const;

    // Problems met while preparing or drawing (unknown datasets, expression errors, pictures).
    QStringList warnings() const;

    struct Private;

private:
    std::unique_ptr<Private> d;
};

// Paints items of a page (used by paintPage and by the preview's highlight).
void paintItems(QPainter &painter, const QVector<PageItem> &items, double dotsPerMm);

// A path of a picture named by a layout: backslashes become slashes; a relative path is taken
// under the program folder and must stay inside it. Empty when refused.
QString resolvePicturePath(const QString &path);

} // namespace mx::report
