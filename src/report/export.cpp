/*
 * Writes a report to PDF, JPEG, BMP, HTML or an xlsx workbook. Each export first calls
 * ensurePrepared, checks its target paths with mayWrite before writing, and reports failure
 * through setError with an empty or false result. PDF and images let the report paint its own
 * pages; HTML rebuilds each page from its placed items as positioned divs, JPEG picture files and
 * one SVG layer for lines and rectangles. The workbook puts page items into cells, with
 * SheetColumns turning the layout's text edges into columns and workbookNumberFormat translating
 * the number formats.
 */
#include "report/export.h"

#include "report/expr.h"
#include "report/fonts.h"
#include "report/jpeg.h"
#include "report/report.h"
#include "report/reportfiles.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QSet>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <utility>
#include <xlsxwriter.h>

namespace mx::report {

namespace {

// Prepares only when the report is not prepared yet, so pages made earlier are reused; false when
// there are no pages, which every export turns into its "no pages" error.
bool ensurePrepared(Report &r)
{
    if (!r.isPrepared())
        r.prepare();
    return r.pageCount() > 0;
}

void setError(QString *error, const QString &text)
{
    // The error text is optional; a null pointer means the caller does not want it.
    if (error)
        *error = text;
}

// An export never lands on the database, its side files or its backups.
bool mayWrite(const QString &path, QString *error)
{
    // An empty refusal from protectedPathRefusal means the path may be written; any other text
    // becomes the error.
    const QString refusal = protectedPathRefusal(path);
    if (refusal.isEmpty())
        return true;
    setError(error, refusal);
    return false;
}

QString cssColor(const QColor &c)
{
    // Opaque colours go as #rrggbb; others as rgba with alpha as a fraction to three decimals,
    // e.g. alpha 128 gives 0.502.
    if (c.alpha() == 255)
        return c.name(QColor::HexRgb);
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF(), 0, 'f', 3);
}

// Two decimals and the unit: 10.5 gives "10.50mm".
QString mm(double v) { return QString::number(v, 'f', 2) + QLatin1String("mm"); }

// A text inside a quoted CSS string: everything but letters, digits and blanks goes as a CSS
// escape, so neither the string nor the attribute around it can be closed from inside.
QString cssString(const QString &s)
{
    QString out;
    // Any other character becomes a backslash, its hex code and a space that ends the escape: an
    // apostrophe (U+0027) becomes "\27 ".
    for (const QChar ch : s) {
        if (ch.isLetterOrNumber() || ch == QLatin1Char(' '))
            out += ch;
        else
            out += QStringLiteral("\\%1 ").arg(ch.unicode(), 0, 16);
    }
    return out;
}

// A barcode as a picture, for the formats that cannot draw bars.
QImage barcodeImage(const PageItem &it, double dpi)
{
    // Millimetres to pixels, rounded and at least 1: 50.8 mm at 300 dpi gives 600 px.
    const int w = qMax(1, int(std::lround(it.rect.width() * dpi / 25.4)));
    const int h = qMax(1, int(std::lround(it.rect.height() * dpi / 25.4)));
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    // A copy moved to the origin and without its frame fills the whole image; the HTML box draws
    // the frame as a border instead.
    PageItem local = it;
    local.rect.moveTopLeft(QPointF(0, 0));
    local.style.frame = Frame();
    // The scale is pixels per millimetre, matching the mm coordinates of the item.
    paintItems(p, {local}, dpi / 25.4);
    return img;
}

QStringList exportImages(Report &report, const QString &path, const char *format, double dpi, int quality,
                         QString *error)
{
    if (!ensurePrepared(report)) {
        setError(error, QStringLiteral("报表没有页"));
        return {};
    }
    QStringList files;
    const int n = report.pageCount();
    // Every page path is checked before any page is written, so a refused path stops the export
    // before files are created.
    for (int i = 0; i < n; ++i)
        if (!mayWrite(pageFilePath(path, i), error))
            return {};
    for (int i = 0; i < n; ++i) {
        const QString file = pageFilePath(path, i);
        // One page is rendered at a time, so only a single page image is held in memory.
        const QImage img = report.renderPage(i, dpi);
        bool ok = false;
        if (qstrcmp(format, "JPEG") == 0) {
            ok = writeJpeg(file, img, quality);
        } else {
            // Non-JPEG pages go through QSaveFile, so a failed save or commit does not leave a
            // half-written page file; the first failure ends the export with an empty list.
            QSaveFile f(file);
            ok = f.open(QIODevice::WriteOnly) && img.save(&f, format) && f.commit();
        }
        if (!ok) {
            setError(error, QStringLiteral("无法写入文件: %1").arg(file));
            return {};
        }
        files << file;
    }
    return files;
}

} // namespace

QString pageFilePath(const QString &path, int page, bool alwaysNumbered)
{
    // Page 0 keeps the path unless alwaysNumbered; otherwise "_<page+1>" goes before the last
    // suffix: "out/r.html" page 2 gives "out/r_3.html", "out/r" page 1 gives "out/r_2", and
    // "a.tar.gz" page 1 gives "a.tar_2.gz".
    if (page == 0 && !alwaysNumbered)
        return path;
    const QString suffix = QFileInfo(path).suffix();
    const QString stem = suffix.isEmpty() ? path : path.left(path.size() - suffix.size() - 1);
    return stem + QLatin1Char('_') + QString::number(page + 1) + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
}

bool exportPdf(Report &report, const QString &path, QString *error)
{
    if (!ensurePrepared(report)) {
        setError(error, QStringLiteral("报表没有页"));
        return false;
    }
    if (!mayWrite(path, error))
        return false;
    const QSizeF size = report.pageSize();
    QPdfWriter writer(path);
    writer.setCreator(QStringLiteral("Marvix"));
    writer.setTitle(report.title());
    writer.setResolution(600);
    // An exact page size in millimetres with no margins and portrait orientation makes each PDF
    // page match the layout page, so items paint from the page origin.
    writer.setPageSize(QPageSize(size, QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
    writer.setPageOrientation(QPageLayout::Portrait);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    QPainter p;
    if (!p.begin(&writer)) {
        setError(error, QStringLiteral("无法写入文件: %1").arg(path));
        return false;
    }
    // Page coordinates are in millimetres; at 600 dpi one millimetre is about 23.62 device dots.
    const double dotsPerMm = writer.resolution() / 25.4;
    for (int i = 0; i < report.pageCount(); ++i) {
        // The writer already starts on a page, so a new page is opened only before the second and
        // later ones.
        if (i > 0)
            writer.newPage();
        report.paintPage(i, p, dotsPerMm);
    }
    // Ending the painter finishes the PDF file; failure here is reported like a failed open.
    if (!p.end()) {
        setError(error, QStringLiteral("无法写入文件: %1").arg(path));
        return false;
    }
    return true;
}

QStringList exportJpeg(Report &report, const QString &path, double dpi, int quality, QString *error)
{
    return exportImages(report, path, "JPEG", dpi, quality, error);
}

QStringList exportBmp(Report &report, const QString &path, double dpi, QString *error)
{
    // BMP has no quality setting; the 0 is never read because only the JPEG branch uses quality.
    return exportImages(report, path, "BMP", dpi, 0, error);
}

QStringList exportHtml(Report &report, const QString &path, QString *error)
{
    if (!ensurePrepared(report)) {
        setError(error, QStringLiteral("报表没有页"));
        return {};
    }
    const int n = report.pageCount();
    QStringList pages;
    // All page paths are checked before the first page is written.
    for (int i = 0; i < n; ++i) {
        pages << pageFilePath(path, i);
        if (!mayWrite(pages.last(), error))
            return {};
    }
    const QSizeF size = report.pageSize();
    const QString title = report.title().toHtmlEscaped();
    // The page index is clamped, so "previous" on the first page and "next" on the last point to
    // the page itself; only the file name is used, percent-encoded and HTML-escaped, so links are
    // relative to the pages' folder.
    auto link = [&](int page) {
        return QString::fromLatin1(QUrl::toPercentEncoding(QFileInfo(pages[qBound(0, page, n - 1)]).fileName())).toHtmlEscaped();
    };
    // Pictures go beside the pages as <stem>_p<k>.jpg with one counter across all pages: "r.html"
    // gives r_p1.jpg, r_p2.jpg and so on, never repeating a name.
    const QString stem = QFileInfo(path).completeBaseName();
    const QDir dir = QFileInfo(path).absoluteDir();
    int pictureNo = 0;
    for (int i = 0; i < n; ++i) {
        QString html;
        html += QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>%1</title>\n").arg(title);
        html += QStringLiteral("<style>body{margin:8px;background:#e0e0e0}.nav{margin:4px 0 8px 0;font-size:14px}"
                               ".nav a{margin-right:12px}.page{position:relative;background:#fff;overflow:hidden}"
                               ".t{position:absolute;box-sizing:border-box;overflow:hidden;display:flex;"
                               "padding:0 0.5mm}.t span{width:100%}.p{position:absolute}</style></head>\n<body>\n");
        html += QStringLiteral("<div class=\"nav\"><a href=\"%1\">第一页</a><a href=\"%2\">上一页</a>"
                               "<a href=\"%3\">下一页</a><a href=\"%4\">最后页</a> %5/%6</div>\n")
                    .arg(link(0), link(i - 1), link(i + 1), link(n - 1), QString::number(i + 1), QString::number(n));
        html += QStringLiteral("<div class=\"page\" style=\"width:%1;height:%2\">\n").arg(mm(size.width()), mm(size.height()));
        QString shapes;
        // Each item becomes an absolutely placed element in millimetres, relative to the page div.
        for (const PageItem &it : report.pageItems(i)) {
            const ReportObject &s = it.style;
            const QRectF &r = it.rect;
            QString box = QStringLiteral("left:%1;top:%2;width:%3;height:%4;")
                              .arg(mm(r.x()), mm(r.y()), mm(r.width()), mm(r.height()));
            // Lines and rectangles get neither background nor border here because they are drawn
            // in the SVG layer.
            if (s.fill.alpha() > 0 && it.kind != ObjectKind::Line && it.kind != ObjectKind::Rectangle)
                box += QStringLiteral("background:%1;").arg(cssColor(s.fill));
            if (s.frame.any() && it.kind != ObjectKind::Line && it.kind != ObjectKind::Rectangle) {
                const QString b = QStringLiteral("%1 solid %2").arg(mm(s.frame.width), cssColor(s.frame.color));
                if (s.frame.left)
                    box += QStringLiteral("border-left:%1;").arg(b);
                if (s.frame.top)
                    box += QStringLiteral("border-top:%1;").arg(b);
                if (s.frame.right)
                    box += QStringLiteral("border-right:%1;").arg(b);
                if (s.frame.bottom)
                    box += QStringLiteral("border-bottom:%1;").arg(b);
            }
            switch (it.kind) {
            case ObjectKind::Text: {
                // Vertical alignment comes from flex align-items on the box; horizontal alignment
                // from text-align on the inner span, which spans the full width.
                const char *ai = s.vAlign == VAlign::Top ? "flex-start" : (s.vAlign == VAlign::Bottom ? "flex-end" : "center");
                const char *ta = s.hAlign == HAlign::Left ? "left" : (s.hAlign == HAlign::Right ? "right" : "center");
                // The family passes through cssString so it cannot close the single-quoted CSS
                // string; the whole style is HTML-escaped again when it becomes an attribute.
                QString font = QStringLiteral("font-family:'%1',serif;font-size:%2pt;color:%3;")
                                   .arg(cssString(mapFontFamily(s.font.family)))
                                   .arg(s.font.pointSize)
                                   .arg(cssColor(s.font.color));
                if (s.font.bold)
                    font += QLatin1String("font-weight:bold;");
                if (s.font.italic)
                    font += QLatin1String("font-style:italic;");
                if (s.font.underline)
                    font += QLatin1String("text-decoration:underline;");
                // Escaping comes before the newline replacement, so the inserted <br> tags are the
                // only markup in the text.
                QString text = it.text.toHtmlEscaped();
                text.replace(QLatin1Char('\n'), QLatin1String("<br>"));
                const QString style = box + QStringLiteral("align-items:") + QLatin1String(ai) + QLatin1Char(';') + font
                                      + (s.wordWrap ? QString() : QStringLiteral("white-space:pre;"));
                html += QStringLiteral("<div class=\"t\" style=\"%1\"><span style=\"text-align:%2\">%3</span></div>\n")
                            .arg(style.toHtmlEscaped(), QLatin1String(ta), text);
                break;
            }
            case ObjectKind::Picture:
            case ObjectKind::Barcode: {
                // Barcodes are rendered to a picture at 300 dpi; pictures use their own image.
                const QImage img = it.kind == ObjectKind::Picture ? it.image : barcodeImage(it, 300);
                if (img.isNull()) {
                    // Without an image, an empty box is written only when it has a frame or a fill
                    // to show.
                    if (s.frame.any() || s.fill.alpha() > 0)
                        html += QStringLiteral("<div class=\"p\" style=\"%1box-sizing:border-box\"></div>\n").arg(box);
                    break;
                }
                const QString name = QStringLiteral("%1_p%2.jpg").arg(stem).arg(++pictureNo);
                if (!mayWrite(dir.filePath(name), error))
                    return {};
                if (!writeJpeg(dir.filePath(name), img, 90)) {
                    setError(error, QStringLiteral("无法写入文件: %1").arg(dir.filePath(name)));
                    return {};
                }
                // Barcodes and Stretch fill the box, Center keeps the natural size, and every
                // other scale fits the picture inside keeping its proportions.
                const char *fit = "contain";
                if (it.kind == ObjectKind::Barcode || s.pictureScale == PictureScale::Stretch)
                    fit = "fill";
                else if (s.pictureScale == PictureScale::Center)
                    fit = "none";
                html += QStringLiteral("<img class=\"p\" src=\"%1\" alt=\"\" style=\"%2box-sizing:border-box;object-fit:%3\">\n")
                            .arg(QString::fromLatin1(QUrl::toPercentEncoding(name)).toHtmlEscaped(), box.toHtmlEscaped(),
                                 QLatin1String(fit));
                break;
            }
            case ObjectKind::Line:
                // The SVG's viewBox equals the page size in millimetres, so raw mm numbers serve
                // as coordinates; a line runs from its rect's top-left to bottom-right corner.
                shapes += QStringLiteral("<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\" stroke=\"%5\" stroke-width=\"%6\"/>\n")
                              .arg(r.left())
                              .arg(r.top())
                              .arg(r.right())
                              .arg(r.bottom())
                              .arg(cssColor(s.lineColor))
                              .arg(s.lineWidth);
                break;
            case ObjectKind::Rectangle:
                shapes += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" stroke=\"%5\" stroke-width=\"%6\" fill=\"%7\"/>\n")
                              .arg(r.left())
                              .arg(r.top())
                              .arg(r.width())
                              .arg(r.height())
                              .arg(cssColor(s.lineColor))
                              .arg(s.lineWidth)
                              .arg(s.fill.alpha() > 0 ? cssColor(s.fill) : QStringLiteral("none"));
                break;
            }
        }
        // One SVG covers the page and comes after the other elements, so lines and rectangles
        // paint above them.
        if (!shapes.isEmpty())
            html += QStringLiteral("<svg style=\"position:absolute;left:0;top:0\" width=\"%1\" height=\"%2\" "
                                   "viewBox=\"0 0 %3 %4\">\n%5</svg>\n")
                        .arg(mm(size.width()), mm(size.height()))
                        .arg(size.width())
                        .arg(size.height())
                        .arg(shapes);
        html += QStringLiteral("</div>\n</body></html>\n");
        // QSaveFile replaces the page file only on a successful commit.
        QSaveFile f(pages[i]);
        if (!f.open(QIODevice::WriteOnly) || f.write(html.toUtf8()) < 0 || !f.commit()) {
            setError(error, QStringLiteral("无法写入文件: %1").arg(pages[i]));
            return {};
        }
    }
    return pages;
}

// A layout's number format as the workbook writes it. In a layout a "," anywhere asks for
// thousands separators and "0." means no decimals; in a workbook a "," after the digits divides
// by a thousand and "0." keeps the point: "0,.00" is written "#,##0.00" and "0." is written "0".
QString workbookNumberFormat(const QString &format)
{
    QStringList sections;
    // Each ";" section is converted on its own and the sections are joined again in order.
    for (const QString &section : format.split(QLatin1Char(';'))) {
        QString out;
        bool grouping = false;
        QChar quote;
        for (int i = 0; i < section.size(); ++i) {
            const QChar c = section[i];
            // Inside quotes characters are copied as they are and the closing quote becomes a
            // double quote, so 'kg' comes out as "kg".
            if (!quote.isNull()) {
                out += c == quote ? QChar(QLatin1Char('"')) : c;
                if (c == quote)
                    quote = QChar();
                continue;
            }
            if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
                quote = c;
                out += QLatin1Char('"');
            } else if (c == QLatin1Char(',')) {
                // A comma is dropped wherever it stands and only turns on grouping for this
                // section.
                grouping = true;
            } else if (c == QLatin1Char('.')
                       && !(i + 1 < section.size() && (section[i + 1] == QLatin1Char('0') || section[i + 1] == QLatin1Char('#')))) {
                // a point without decimals after it prints nothing
            } else {
                out += c;
            }
        }
        if (grouping) {
            int first = -1;
            quote = QChar();
            // The first 0 or # outside quotes starts the integer digits. Tracing "0,.00": the
            // first pass gives "0.00", the run "0" is padded to "###0", the comma goes before the
            // last three giving "#,##0", and the result is "#,##0.00".
            for (int i = 0; i < out.size() && first < 0; ++i) {
                if (out[i] == QLatin1Char('"'))
                    quote = quote.isNull() ? out[i] : QChar();
                else if (quote.isNull() && (out[i] == QLatin1Char('0') || out[i] == QLatin1Char('#')))
                    first = i;
            }
            if (first >= 0) { // the integer digits with a separator before the last three
                int end = first;
                // The run stops at the point, so only integer digits are grouped; "000,000"
                // becomes "000000" and then "000,000" again.
                while (end < out.size() && (out[end] == QLatin1Char('0') || out[end] == QLatin1Char('#')))
                    ++end;
                QString digits = out.mid(first, end - first);
                if (digits.size() < 4)
                    digits.prepend(QString(4 - digits.size(), QLatin1Char('#')));
                digits.insert(digits.size() - 3, QLatin1Char(','));
                out.replace(first, end - first, digits);
            }
        }
        sections << out;
    }
    return sections.join(QLatin1Char(';'));
}

namespace {

// The sheet's columns: the left edges of the layout's texts. Edges closer than kColumnMergeMm
// share one column, unless two texts of one line of a band would then meet in the same cell.
class SheetColumns {
public:
    static constexpr double kColumnMergeMm = 5;

    explicit SheetColumns(const Layout &layout)
    {
        struct Edge {
            double x;
            int band;
            double top;
        };
        QVector<Edge> edges;
        // Edges come from visible texts and barcodes of every band, in page millimetres with the
        // left margin added, sorted left to right.
        for (int b = 0; b < layout.bands.size(); ++b)
            for (const ReportObject &o : layout.bands[b].objects)
                if ((o.kind == ObjectKind::Text || o.kind == ObjectKind::Barcode) && o.visible)
                    edges.append({layout.page.margins.left() + o.rect.x(), b, o.rect.y()});
        std::sort(edges.begin(), edges.end(), [](const Edge &a, const Edge &b) { return a.x < b.x; });
        QVector<Edge> members; // of the column being built
        for (const Edge &e : edges) {
            // An edge joins when it lies within 5 mm of the column's start, not of the previous
            // edge: with a start at 10, edges 12 and 14.9 join and 15 opens a new column.
            bool join = !m_starts.isEmpty() && e.x - m_starts.last() < kColumnMergeMm;
            for (int i = 0; join && i < members.size(); ++i) {
                const Edge &m = members[i];
                // A member in the same band with a top within 1 mm and an edge more than 0.05 mm
                // to the left would share a cell with this text, so a new column starts instead.
                if (m.band == e.band && std::abs(m.top - e.top) <= kSameLineMm && e.x - m.x > kSameEdgeMm)
                    join = false;
            }
            if (!join) {
                m_starts << e.x;
                // a text is placed by its edge alone: the texts at this edge come along
                QVector<Edge> same;
                // Members and recorded edges within 0.05 mm of the new start move to the new
                // column, so equal edges never end up in two columns; walking m_edges backwards
                // works because it is ascending.
                for (const Edge &m : members)
                    if (e.x - m.x <= kSameEdgeMm)
                        same << m;
                members = same;
                for (auto it = m_edges.rbegin(); it != m_edges.rend() && e.x - it->first <= kSameEdgeMm; ++it)
                    it->second = int(m_starts.size() - 1);
            }
            members << e;
            // Edges are appended in sorted order, which keeps m_edges ascending for columnOf's
            // binary search.
            m_edges << qMakePair(e.x, int(m_starts.size() - 1));
        }
    }

    int count() const { return m_starts.size(); }
    // width in mm up to the next column (the last one gets a fixed width)
    double width(int column) const { return column + 1 < m_starts.size() ? m_starts[column + 1] - m_starts[column] : 25.0; }
    // the column of a text whose left edge is at x (mm from the page's left edge)
    int columnOf(double x) const
    {
        // The last edge at or left of x + 0.05 decides: with edges at 10 (column 0) and 16 (column
        // 1), x = 15.96 gives 1 and x = 15.9 gives 0; an x left of every edge gives column 0.
        const auto it = std::upper_bound(m_edges.cbegin(), m_edges.cend(), x + kSameEdgeMm,
                                         [](double v, const QPair<double, int> &e) { return v < e.first; });
        return it == m_edges.cbegin() ? 0 : std::prev(it)->second;
    }

    static constexpr double kSameLineMm = 1;    // tops this close print on one line of the sheet
    static constexpr double kSameEdgeMm = 0.05; // edges this close are one edge

private:
    QVector<double> m_starts;             // left edge of each column
    QVector<QPair<double, int>> m_edges;  // every text edge (ascending) and its column
};

} // namespace

bool exportXlsx(Report &report, const QString &path, QString *error)
{
    if (!ensurePrepared(report)) {
        setError(error, QStringLiteral("报表没有页"));
        return false;
    }
    if (!mayWrite(path, error))
        return false;
    // Columns come from the layout, not the pages, so every page shares one column set.
    const SheetColumns columns(std::as_const(report).layout());

    lxw_workbook_options options{};
    // In constant-memory mode rows must be written in ascending order, which is why cells are
    // gathered in maps ordered by row and column and rowBase only grows.
    options.constant_memory = 1; // rows are written in order; the sheet never sits in memory
    const QByteArray file = QFile::encodeName(path);
    lxw_workbook *wb = workbook_new_opt(file.constData(), &options);
    if (!wb) {
        setError(error, QStringLiteral("无法写入文件: %1").arg(path));
        return false;
    }
    lxw_worksheet *ws = workbook_add_worksheet(wb, "Sheet1");
    QHash<QString, lxw_format *> numberFormats;
    // One workbook format per distinct layout format string, created on first use and cached; an
    // empty string means no format.
    auto numberFormat = [&](const QString &fmt) -> lxw_format * {
        if (fmt.isEmpty())
            return nullptr;
        auto it = numberFormats.constFind(fmt);
        if (it != numberFormats.cend())
            return *it;
        lxw_format *f = workbook_add_format(wb);
        format_set_num_format(f, workbookNumberFormat(fmt).toUtf8().constData());
        numberFormats.insert(fmt, f);
        return f;
    };
    for (int i = 0; i < columns.count(); ++i)
        worksheet_set_column(ws, lxw_col_t(i), lxw_col_t(i), qBound(2.0, columns.width(i) / 2.0, 60.0), nullptr);
    int rowBase = 0;
    lxw_error writeError = LXW_NO_ERROR;
    for (int p = 0; p < report.pageCount() && writeError == LXW_NO_ERROR; ++p) {
        struct Cell {
            QString text;
            QVariant value;
            QString format;
        };
        QVector<PageItem> items = report.pageItems(p);
        // Only texts and barcodes that have text reach the sheet; the stable sort by top, then
        // left keeps the page order for equal positions.
        items.erase(std::remove_if(items.begin(), items.end(),
                                   [](const PageItem &it) {
                                       return (it.kind != ObjectKind::Text && it.kind != ObjectKind::Barcode)
                                              || it.text.isEmpty();
                                   }),
                    items.end());
        std::stable_sort(items.begin(), items.end(), [](const PageItem &a, const PageItem &b) {
            return a.rect.top() != b.rect.top() ? a.rect.top() < b.rect.top() : a.rect.left() < b.rect.left();
        });
        // tops within a millimetre of the line's first share a row
        QMap<int, QMap<int, Cell>> cells; // row -> column -> cell
        // The row starts one below rowBase, so the first item always opens row rowBase.
        int row = rowBase - 1;
        double lineTop = 0;
        for (const PageItem &it : items) {
            // A new row starts when a top lies more than 1 mm below the row's first top, not the
            // previous item's: tops 10, 10.8 and 11.5 give two rows.
            if (row < rowBase || it.rect.top() - lineTop > SheetColumns::kSameLineMm) {
                ++row;
                lineTop = it.rect.top();
            }
            Cell &c = cells[row][columns.columnOf(it.rect.left())];
            // A joined cell loses its value, so it is written as text.
            if (!c.text.isEmpty()) { // two texts in one cell: their joined text
                c.text += QLatin1Char(' ') + it.text;
                c.value = QVariant();
            } else {
                c.text = it.text;
                // Barcodes never carry a value, so they are always written as text.
                c.value = it.kind == ObjectKind::Text ? it.value : QVariant();
                c.format = it.style.format;
            }
        }
        for (auto r = cells.cbegin(); r != cells.cend() && writeError == LXW_NO_ERROR; ++r) {
            for (auto c = r->cbegin(); c != r->cend(); ++c) {
                lxw_error rc;
                // Numeric values other than booleans go as numbers with the layout's format;
                // everything else is written as its text.
                if (c->value.isValid() && isNumeric(c->value) && c->value.typeId() != QMetaType::Bool)
                    rc = worksheet_write_number(ws, lxw_row_t(r.key()), lxw_col_t(c.key()), c->value.toDouble(),
                                                numberFormat(c->format));
                else
                    rc = worksheet_write_string(ws, lxw_row_t(r.key()), lxw_col_t(c.key()), c->text.toUtf8().constData(),
                                                nullptr);
                // Only the first write error is kept; it stops the page loop after the current
                // row.
                if (rc != LXW_NO_ERROR && writeError == LXW_NO_ERROR)
                    writeError = rc;
            }
        }
        // The next page starts two rows below the last used row; a page with no texts leaves row
        // at rowBase - 1 and advances by one.
        rowBase = row + 2; // a blank row between pages
    }
    // The workbook is closed even after a write error; the write error takes precedence over the
    // close result.
    const lxw_error closed = workbook_close(wb);
    const lxw_error rc = writeError != LXW_NO_ERROR ? writeError : closed;
    if (rc != LXW_NO_ERROR) {
        setError(error, QStringLiteral("无法写入文件: %1 (%2)").arg(path, QString::fromUtf8(lxw_strerror(rc))));
        return false;
    }
    return true;
}

} // namespace mx::report
