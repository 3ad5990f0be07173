#pragma once
// The report layout model.
//
// A Layout is a page setup and a list of bands; each band holds objects. Every length is in
// millimetres (double): an object's rect is relative to its band, x from the page's left margin,
// y from the band's top. Font sizes are in points, line widths in millimetres.
//
// Bands print in this order: report title (first page), page header (every page, also when
// there are no rows), column header (every page), then for each row of the master data band's
// dataset: the group headers whose condition changed, the master band, each detail band once per
// linked detail row; group footers as their group ends; the summary after the last row; the page
// footer at the bottom of every page. One master data band is used (the first).
//
// Text objects mix static text with [expressions] (expr.h): dataset fields [RMDBDataSet1."spmc"]
// or [spmc] (the band's dataset), variables [PAGE#] [TOTALPAGES] [DATE] [TIME] [LINE#],
// aggregates [SUM(RMDBDataSet1."amount")] [COUNT()], arithmetic, IIF(...) and FORMATFLOAT(...).
// A numeric value prints with the object's format string ("0.00", "#.##", "0,.00"), else with
// the display format of its dataset field.
//
// The file (extension ".rmf" as the callers name it) is JSON: {"format":"marvix-report",
// "version":1, "page":{...}, "bands":[...]}; it holds data only, never scripts.
#include <QColor>
#include <QJsonObject>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVector>

namespace mx::report {

inline constexpr int kLayoutVersion = 1;
// The largest page, band or object a layout may ask for, in mm: a page beyond it would make
// images of many gigabytes on export.
inline constexpr double kMaxLayoutLength = 2000;
// The largest font size, in points.
inline constexpr double kMaxFontSize = 1000;

enum class BandKind {
    ReportTitle,
    PageHeader,
    ColumnHeader,
    MasterData,
    DetailData,
    GroupHeader,
    GroupFooter,
    Summary,
    PageFooter,
};

enum class ObjectKind { Text, Picture, Line, Rectangle, Barcode };
enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Center, Bottom };
// Picture source: a fixed file, a path expression (e.g. 'picture/'+[RMDBDataSet1."gsbh"]+'.jpg'),
// or a BLOB field holding the image bytes ([RMDBDataSet3."pic"]).
enum class PictureSource { File, PathExpression, BlobField };
enum class PictureScale { Fit, Stretch, Center };
enum class BarcodeType { Ean13, Code128 };

struct FontStyle {
    QString family = QStringLiteral("宋体"); // mapped to an installed CJK font when drawn
    double pointSize = 9;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QColor color = Qt::black;
    bool operator==(const FontStyle &) const = default;
};

// Frame lines around an object (text or rectangle).
struct Frame {
    bool left = false, top = false, right = false, bottom = false;
    double width = 0.2; // mm
    QColor color = Qt::black;
    bool any() const { return left || top || right || bottom; }
    void setAll(bool on) { left = top = right = bottom = on; }
    bool operator==(const Frame &) const = default;
};

struct ReportObject {
    QString name; // unique in the layout; fixed forms relabel and rebind by it
    ObjectKind kind = ObjectKind::Text;
    QRectF rect; // mm, relative to the band (x from the left margin)
    bool visible = true;
    // Text grows with its content and every stretch object takes the band's final height, so
    // the ruled cells of a row stay joined.
    bool stretch = false;

    // text
    QString text; // static text with [expressions]
    FontStyle font;
    HAlign hAlign = HAlign::Left;
    VAlign vAlign = VAlign::Center;
    bool wordWrap = false;
    QString format; // number or date display format; empty: the field's own
    Frame frame;
    QColor fill = Qt::transparent;

    // picture
    PictureSource pictureSource = PictureSource::File;
    QString picture; // file path, path expression or [dataset."field"] of a BLOB
    PictureScale pictureScale = PictureScale::Fit;

    // line: from rect.topLeft() to rect.bottomRight() (width 0 = vertical, height 0 = horizontal)
    double lineWidth = 0.2; // mm, also the rectangle's outline
    QColor lineColor = Qt::black;

    // barcode: its data is `text` (expressions allowed); showText prints the digits under it
    BarcodeType barcodeType = BarcodeType::Code128;
    bool showText = true;

    bool operator==(const ReportObject &) const = default;
};

struct Band {
    QString name; // unique in the layout, e.g. "MasterData1"
    BandKind kind = BandKind::MasterData;
    double height = 10; // mm; the least height when it stretches
    bool stretch = false;
    // MasterData, DetailData: the bound source's name (RMDBDataSet1 …). A master band without a
    // dataset prints once.
    QString dataset;
    // DetailData: rows whose detailField equals the master row's masterField; both empty: all rows.
    QString masterField;
    QString detailField;
    // GroupHeader: an expression; a new group starts where its value changes.
    QString condition;
    // GroupFooter: the name of its group header; empty = the innermost group header.
    QString group;
    // GroupHeader: start each group but the first on a new page.
    bool startNewPage = false;
    QVector<ReportObject> objects;

    ReportObject *object(const QString &name);
    const ReportObject *object(const QString &name) const;
    bool operator==(const Band &) const = default;
};

// A band as the built-in forms start one: its name, kind, height and, for a data band, its source.
inline Band makeBand(const QString &name, BandKind kind, double height, const QString &dataset = {}) {
    Band b;
    b.name = name;
    b.kind = kind;
    b.height = height;
    b.dataset = dataset;
    return b;
}

struct PageSetup {
    QString paper = QStringLiteral("A4"); // "A4", "A3", "A5", "B5", "Letter", "Legal" or "Custom"
    QSizeF size = QSizeF(210, 297);      // portrait width x height in mm
    bool landscape = false;
    QMarginsF margins = QMarginsF(10, 10, 10, 10); // mm
    // the page as printed (orientation applied)
    double width() const { return landscape ? size.height() : size.width(); }
    double height() const { return landscape ? size.width() : size.height(); }
    double contentWidth() const { return width() - margins.left() - margins.right(); }
    // Sets paper and size from a known paper name (returns false for an unknown one).
    bool setPaper(const QString &name);
    bool operator==(const PageSetup &) const = default;
};

struct Layout {
    int version = kLayoutVersion;
    QString title; // shown in the preview's caption when set
    PageSetup page;
    QVector<Band> bands;

    Band *band(const QString &name);
    const Band *band(const QString &name) const;
    // the first band of a kind, or null
    Band *firstBand(BandKind kind);
    const Band *firstBand(BandKind kind) const;
    // an object by name in any band, or null
    ReportObject *object(const QString &name);
    const ReportObject *object(const QString &name) const;
    // a name "<prefix><n>" not yet used by a band or object
    QString uniqueName(const QString &prefix) const;

    QJsonObject toJson() const;
    // Reads a layout; on an error returns false, sets *error and leaves *out unchanged.
    static bool fromJson(const QJsonObject &json, Layout *out, QString *error);
    // Load/save a layout file. load() leaves *out unchanged when the file is missing or malformed.
    static bool load(const QString &path, Layout *out, QString *error = nullptr);
    bool save(const QString &path, QString *error = nullptr) const;

    bool operator==(const Layout &) const = default;
};

QString bandKindName(BandKind k);                       // "PageHeader" …
bool bandKindFromName(const QString &name, BandKind *k); // case-insensitive
QString objectKindName(ObjectKind k);
// Caption of a band kind as the preview and designer show it ("页眉" …).
QString bandKindCaption(BandKind k);

} // namespace mx::report
