/*
 * Maps a layout's font family names onto installed families and measures and wraps text in
 * millimetres. Built QFont and QFontMetricsF objects are kept in one process-wide cache keyed by
 * family, size and style flags, so makeFont, metricsFor and layoutText reuse them across calls.
 * Sizes and widths convert between millimetres and device units through kUnitsPerMm.
 */
#include "report/fonts.h"

#include <QFontMetricsF>
#include <QHash>
#include <QTextLayout>
#include <cmath>

namespace mx::report {

namespace {
// Fonts whose PDF text reads back as drawn: a PDF made with the Noto CJK collections through
// Qt's writer maps some ideographs to their radicals (页 -> ⻚) and loses text after Latin letters.
const QString kSerif = QStringLiteral("AR PL UMing CN");
const QString kKai = QStringLiteral("AR PL UKai CN");
const QString kSans = QStringLiteral("WenQuanYi Zen Hei");

// Owns the metrics objects it stores and deletes them when the static cache is destroyed.
struct FontCache {
    QHash<QString, QFont> fonts;
    QHash<QString, QFontMetricsF *> metrics;
    ~FontCache() { qDeleteAll(metrics); }
};
FontCache &cache()
{
    static FontCache c;
    return c;
}
// Two styles share cached objects exactly when their family text, point size and the three flags
// produce the same key.
QString key(const FontStyle &s)
{
    return QStringLiteral("%1|%2|%3%4%5").arg(s.family).arg(s.pointSize).arg(s.bold).arg(s.italic).arg(s.underline);
}
} // namespace

// The name is trimmed and looked up lower-cased. An unknown name is returned trimmed with its case
// kept, and an empty name gives the serif family.
QString mapFontFamily(const QString &family)
{
    static const QHash<QString, QString> map{
        {QStringLiteral("宋体"), kSerif},        {QStringLiteral("新宋体"), kSerif},
        {QStringLiteral("simsun"), kSerif},       {QStringLiteral("nsimsun"), kSerif},
        {QStringLiteral("仿宋"), kSerif},         {QStringLiteral("仿宋_gb2312"), kSerif},
        {QStringLiteral("楷体"), kKai},           {QStringLiteral("楷体_gb2312"), kKai},
        {QStringLiteral("kaiti"), kKai},          {QStringLiteral("kaiti_gb2312"), kKai},
        {QStringLiteral("黑体"), kSans},          {QStringLiteral("simhei"), kSans},
        {QStringLiteral("微软雅黑"), kSans},      {QStringLiteral("microsoft yahei"), kSans},
        {QStringLiteral("幼圆"), kSans},          {QStringLiteral("隶书"), kKai},
        {QStringLiteral("ms sans serif"), kSans}, {QStringLiteral("arial"), kSans},
        {QStringLiteral("tahoma"), kSans},        {QStringLiteral("times new roman"), kSerif},
    };
    const QString t = family.trimmed();
    if (t.isEmpty())
        return kSerif;
    return map.value(t.toLower(), t);
}

QFont makeFont(const FontStyle &style)
{
    auto &c = cache();
    const QString k = key(style);
    auto it = c.fonts.constFind(k);
    if (it != c.fonts.cend())
        return *it;
    QFont f;
    const QString fam = mapFontFamily(style.family);
    // The mapped family comes first, with the serif and sans families as fallbacks for glyphs it
    // lacks.
    f.setFamilies({fam, kSerif, kSans});
    // Points become millimetres through 25.4/72, e.g. 9 pt is 3.175 mm, and then device pixels;
    // the result is rounded and kept at least 1.
    f.setPixelSize(qMax(1, int(std::lround(style.pointSize * 25.4 / 72.0 * kUnitsPerMm))));
    f.setBold(style.bold);
    f.setItalic(style.italic);
    f.setUnderline(style.underline);
    // Without hinting or kerning, glyph advances are neither snapped to pixels nor adjusted
    // between pairs.
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(false);
    c.fonts.insert(k, f);
    return f;
}

static const QFontMetricsF &metricsFor(const FontStyle &style)
{
    auto &c = cache();
    const QString k = key(style);
    auto it = c.metrics.constFind(k);
    if (it != c.metrics.cend())
        return **it;
    // Built from the same cached font that drawing uses, so measurements match the font that is
    // drawn.
    auto *m = new QFontMetricsF(makeFont(style));
    c.metrics.insert(k, m);
    return *m;
}

TextLines layoutText(const QString &text, const FontStyle &style, double widthMm, bool wrap)
{
    TextLines out;
    const QFontMetricsF &fm = metricsFor(style);
    out.lineHeight = fm.height() / kUnitsPerMm;
    out.ascent = fm.ascent() / kUnitsPerMm;
    const double width = widthMm * kUnitsPerMm;
    // CRLF is normalised first, then every '\n' starts a paragraph; an empty paragraph yields one
    // empty line.
    const QStringList paragraphs = QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(QLatin1Char('\n'));
    for (const QString &para : paragraphs) {
        const double natural = fm.horizontalAdvance(para);
        // When wrapping is off, or the paragraph fits, the paragraph stays one line even if it is
        // wider than the box.
        if (!wrap || natural <= width || para.isEmpty()) {
            out.lines << para;
            out.widths << natural / kUnitsPerMm;
            continue;
        }
        QTextLayout tl(para, makeFont(style));
        QTextOption opt;
        opt.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        tl.setTextOption(opt);
        tl.beginLayout();
        for (;;) {
            QTextLine line = tl.createLine();
            if (!line.isValid())
                break;
            // The width is in device units. Trailing spaces are cut before measuring, so the
            // reported widths exclude them.
            line.setLineWidth(width);
            QString s = para.mid(line.textStart(), line.textLength());
            while (!s.isEmpty() && s.back().isSpace())
                s.chop(1);
            out.lines << s;
            out.widths << fm.horizontalAdvance(s) / kUnitsPerMm;
        }
        tl.endLayout();
    }
    return out;
}

} // namespace mx::report
