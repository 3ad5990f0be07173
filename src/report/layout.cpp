/*
 * Reads and writes the JSON form of a report layout and implements the lookup helpers of Band,
 * PageSetup and Layout. Enums are stored by name through the Names tables, colours as hex text,
 * and rects as [x, y, width, height] arrays. fromJson validates as it reads: format tag, version,
 * page size and margins, band kinds and heights, object rects, font sizes and line widths. It
 * fills a local Layout and hands it to the caller only when every check has passed. save refuses
 * protected paths before writing anything.
 */
#include "report/layout.h"

#include "report/reportfiles.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <QSet>
#include <cmath>

namespace mx::report {

namespace {

// The value every layout file must carry in "format"; fromJson rejects any other value.
const char *const kFormatTag = "marvix-report";

struct Paper {
    const char *name;
    double w, h;
};
// Portrait width and height in mm for each paper name that setPaper knows.
const Paper kPapers[] = {
    {"A4", 210, 297}, {"A3", 297, 420}, {"A5", 148, 210},      {"B5", 176, 250},
    {"Letter", 215.9, 279.4}, {"Legal", 215.9, 355.6},
};

// Each specialisation lists its enum's names in declaration order, so the array index equals the
// enum's integer value; reordering an enum without its list would mislabel stored files.
template <typename E> struct Names;
template <> struct Names<BandKind> {
    static constexpr const char *v[] = {"ReportTitle", "PageHeader", "ColumnHeader", "MasterData", "DetailData",
                                        "GroupHeader", "GroupFooter", "Summary",     "PageFooter"};
};
template <> struct Names<ObjectKind> {
    static constexpr const char *v[] = {"Text", "Picture", "Line", "Rectangle", "Barcode"};
};
template <> struct Names<HAlign> {
    static constexpr const char *v[] = {"Left", "Center", "Right"};
};
template <> struct Names<VAlign> {
    static constexpr const char *v[] = {"Top", "Center", "Bottom"};
};
template <> struct Names<PictureSource> {
    static constexpr const char *v[] = {"File", "PathExpression", "BlobField"};
};
template <> struct Names<PictureScale> {
    static constexpr const char *v[] = {"Fit", "Stretch", "Center"};
};
template <> struct Names<BarcodeType> {
    static constexpr const char *v[] = {"EAN13", "Code128"};
};

// Indexes the name table by the enum's integer value, e.g. ObjectKind::Line (2) becomes "Line".
template <typename E> QString enumName(E e) { return QString::fromLatin1(Names<E>::v[int(e)]); }

// Reads an enum by name; an unknown name is a format error.
template <typename E> bool enumFrom(const QJsonObject &o, const char *key, E *out, QString *error, E dflt)
{
    // A missing key is not an error and gives the default; a present key that is not a string
    // reads as an empty string and fails the lookup below.
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined()) {
        *out = dflt;
        return true;
    }
    const QString s = v.toString();
    int i = 0;
    // Matching ignores case, so "center" and "CENTER" both give Center; the error message names
    // the key and the rejected text.
    for (const char *n : Names<E>::v) {
        if (s.compare(QLatin1String(n), Qt::CaseInsensitive) == 0) {
            *out = E(i);
            return true;
        }
        ++i;
    }
    *error = QStringLiteral("未知的%1值: %2").arg(QLatin1String(key), s);
    return false;
}

// Opaque colours are written as #rrggbb and all others as #aarrggbb, so the alpha survives a round
// trip.
QString colorText(const QColor &c) { return c.alpha() == 255 ? c.name(QColor::HexRgb) : c.name(QColor::HexArgb); }

QColor colorFrom(const QJsonObject &o, const char *key, const QColor &dflt)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isString())
        return dflt;
    const QString s = v.toString();
    // "transparent" is accepted by name because fill defaults to it; any other text that QColor
    // cannot parse falls back to the caller's default.
    if (s == QLatin1String("transparent"))
        return Qt::transparent;
    QColor c = QColor::fromString(s);
    return c.isValid() ? c : dflt;
}

// The order x, y, width, height must match rectFrom.
QJsonArray rectJson(const QRectF &r) { return {r.x(), r.y(), r.width(), r.height()}; }

bool rectFrom(const QJsonValue &v, QRectF *r)
{
    const QJsonArray a = v.toArray();
    // The array must hold exactly four numbers; a string or null element rejects the whole rect.
    if (a.size() != 4)
        return false;
    for (const auto &x : a)
        if (!x.isDouble())
            return false;
    *r = QRectF(a[0].toDouble(), a[1].toDouble(), a[2].toDouble(), a[3].toDouble());
    return true;
}

QJsonObject fontJson(const FontStyle &f)
{
    // Family and size are always written; the flags and the colour are written only when they
    // differ from the defaults, and fontFrom restores those same defaults.
    QJsonObject o{{"family", f.family}, {"size", f.pointSize}};
    if (f.bold)
        o["bold"] = true;
    if (f.italic)
        o["italic"] = true;
    if (f.underline)
        o["underline"] = true;
    if (f.color != QColor(Qt::black))
        o["color"] = colorText(f.color);
    return o;
}

FontStyle fontFrom(const QJsonObject &o)
{
    FontStyle f;
    f.family = o.value("family").toString(f.family);
    f.pointSize = o.value("size").toDouble(f.pointSize);
    // A zero or negative size becomes 9. objectFrom then checks the upper limit separately.
    if (f.pointSize <= 0)
        f.pointSize = 9;
    f.bold = o.value("bold").toBool();
    f.italic = o.value("italic").toBool();
    f.underline = o.value("underline").toBool();
    f.color = colorFrom(o, "color", Qt::black);
    return f;
}

QJsonObject frameJson(const Frame &f)
{
    // The frame sides are packed into letters in L, T, R, B order, e.g. left and bottom become
    // "LB".
    QString sides;
    if (f.left)
        sides += QLatin1Char('L');
    if (f.top)
        sides += QLatin1Char('T');
    if (f.right)
        sides += QLatin1Char('R');
    if (f.bottom)
        sides += QLatin1Char('B');
    QJsonObject o{{"sides", sides}, {"width", f.width}};
    if (f.color != QColor(Qt::black))
        o["color"] = colorText(f.color);
    return o;
}

Frame frameFrom(const QJsonObject &o)
{
    Frame f;
    // Upper-casing makes "lb" equal to "LB"; letters other than L, T, R and B are ignored.
    const QString s = o.value("sides").toString().toUpper();
    f.left = s.contains(QLatin1Char('L'));
    f.top = s.contains(QLatin1Char('T'));
    f.right = s.contains(QLatin1Char('R'));
    f.bottom = s.contains(QLatin1Char('B'));
    // A missing width keeps the Frame default of 0.2 mm.
    f.width = o.value("width").toDouble(f.width);
    f.color = colorFrom(o, "color", Qt::black);
    return f;
}

QJsonObject objectJson(const ReportObject &ob)
{
    const ReportObject d;
    // Name, kind and rect are always written; the switch below adds only the fields that matter to
    // the object's kind.
    QJsonObject o{{"name", ob.name}, {"kind", enumName(ob.kind)}, {"rect", rectJson(ob.rect)}};
    if (!ob.visible)
        o["visible"] = false;
    if (ob.stretch)
        o["stretch"] = true;
    switch (ob.kind) {
    case ObjectKind::Text:
        o["text"] = ob.text;
        o["font"] = fontJson(ob.font);
        o["hAlign"] = enumName(ob.hAlign);
        o["vAlign"] = enumName(ob.vAlign);
        if (ob.wordWrap)
            o["wordWrap"] = true;
        if (!ob.format.isEmpty())
            o["format"] = ob.format;
        break;
    case ObjectKind::Picture:
        o["source"] = enumName(ob.pictureSource);
        o["picture"] = ob.picture;
        o["scale"] = enumName(ob.pictureScale);
        break;
    case ObjectKind::Line:
    case ObjectKind::Rectangle:
        o["lineWidth"] = ob.lineWidth;
        if (ob.lineColor != QColor(Qt::black))
            o["lineColor"] = colorText(ob.lineColor);
        break;
    case ObjectKind::Barcode:
        o["text"] = ob.text;
        o["barcode"] = enumName(ob.barcodeType);
        o["showText"] = ob.showText;
        o["font"] = fontJson(ob.font);
        break;
    }
    // The frame is written only when at least one side is on, and the fill only when it is not
    // fully transparent; objectFrom reads an absent frame or fill as these same defaults.
    if (ob.frame.any())
        o["frame"] = frameJson(ob.frame);
    if (ob.fill.alpha() != 0)
        o["fill"] = colorText(ob.fill);
    return o;
}

// The value must be finite and between least and kMaxLayoutLength. The default lower bound is the
// negative maximum because a line's rect may have a negative width or height, e.g. a line drawn up
// and to the right; widths, heights, margins and line widths pass 0.
bool withinLength(double v, double least = -kMaxLayoutLength)
{
    return std::isfinite(v) && v >= least && v <= kMaxLayoutLength;
}

bool objectFrom(const QJsonObject &o, ReportObject *ob, QString *error)
{
    // The kind is read first, but the name is read after it, so an error for an unknown kind does
    // not name the object.
    if (!enumFrom(o, "kind", &ob->kind, error, ObjectKind::Text))
        return false;
    ob->name = o.value("name").toString();
    // The rect is required; every other field has a default.
    if (!rectFrom(o.value("rect"), &ob->rect)) {
        *error = QStringLiteral("对象%1的位置不正确").arg(ob->name);
        return false;
    }
    const QRectF &r = ob->rect;
    if (!withinLength(r.x()) || !withinLength(r.y()) || !withinLength(r.width()) || !withinLength(r.height())) {
        *error = QStringLiteral("对象%1的位置或大小超出范围(最大%2毫米)").arg(ob->name).arg(kMaxLayoutLength);
        return false;
    }
    // Unlike the other flags, visible and showText default to true when absent, matching
    // ReportObject's defaults.
    ob->visible = o.value("visible").toBool(true);
    ob->stretch = o.value("stretch").toBool();
    ob->text = o.value("text").toString();
    // A missing "font" object reads as an empty object, which yields the FontStyle defaults.
    ob->font = fontFrom(o.value("font").toObject());
    if (!(ob->font.pointSize > 0 && ob->font.pointSize <= kMaxFontSize)) {
        *error = QStringLiteral("对象%1的字号超出范围(最大%2)").arg(ob->name).arg(kMaxFontSize);
        return false;
    }
    ob->wordWrap = o.value("wordWrap").toBool();
    ob->format = o.value("format").toString();
    ob->picture = o.value("picture").toString();
    ob->lineWidth = o.value("lineWidth").toDouble(ob->lineWidth);
    if (!withinLength(ob->lineWidth, 0)) {
        *error = QStringLiteral("对象%1的线宽超出范围(最大%2毫米)").arg(ob->name).arg(kMaxLayoutLength);
        return false;
    }
    ob->lineColor = colorFrom(o, "lineColor", Qt::black);
    ob->showText = o.value("showText").toBool(true);
    ob->frame = frameFrom(o.value("frame").toObject());
    ob->fill = colorFrom(o, "fill", Qt::transparent);
    // Every enum is read whatever the object's kind. Evaluation stops at the first unknown name,
    // and that name's message stays in *error.
    return enumFrom(o, "hAlign", &ob->hAlign, error, HAlign::Left)
        && enumFrom(o, "vAlign", &ob->vAlign, error, VAlign::Center)
        && enumFrom(o, "source", &ob->pictureSource, error, PictureSource::File)
        && enumFrom(o, "scale", &ob->pictureScale, error, PictureScale::Fit)
        && enumFrom(o, "barcode", &ob->barcodeType, error, BarcodeType::Code128);
}

} // namespace

// Names match without case, and the first match in the band's order wins.
ReportObject *Band::object(const QString &name)
{
    for (auto &o : objects)
        if (o.name.compare(name, Qt::CaseInsensitive) == 0)
            return &o;
    return nullptr;
}

// Reuses the non-const lookup; the const_cast only lets that lookup run, and nothing is modified.
const ReportObject *Band::object(const QString &name) const { return const_cast<Band *>(this)->object(name); }

// The canonical spelling is stored, e.g. "a4" becomes "A4" with size 210 x 297. The landscape flag
// is left as it is, because size is always held in portrait form.
bool PageSetup::setPaper(const QString &name)
{
    for (const auto &p : kPapers) {
        if (name.compare(QLatin1String(p.name), Qt::CaseInsensitive) == 0) {
            paper = QString::fromLatin1(p.name);
            size = QSizeF(p.w, p.h);
            return true;
        }
    }
    return false;
}

Band *Layout::band(const QString &name)
{
    for (auto &b : bands)
        if (b.name.compare(name, Qt::CaseInsensitive) == 0)
            return &b;
    return nullptr;
}
const Band *Layout::band(const QString &name) const { return const_cast<Layout *>(this)->band(name); }

Band *Layout::firstBand(BandKind kind)
{
    for (auto &b : bands)
        if (b.kind == kind)
            return &b;
    return nullptr;
}
const Band *Layout::firstBand(BandKind kind) const { return const_cast<Layout *>(this)->firstBand(kind); }

ReportObject *Layout::object(const QString &name)
{
    for (auto &b : bands)
        if (auto *o = b.object(name))
            return o;
    return nullptr;
}
const ReportObject *Layout::object(const QString &name) const { return const_cast<Layout *>(this)->object(name); }

// Band and object names are collected in lower case, and numbers are tried from 1 upwards. For
// example, with "text1" and "Text2" in use, prefix "Text" gives "Text3". The loop always ends
// because the used set is finite.
QString Layout::uniqueName(const QString &prefix) const
{
    QSet<QString> used;
    for (const auto &b : bands) {
        used.insert(b.name.toLower());
        for (const auto &o : b.objects)
            used.insert(o.name.toLower());
    }
    for (int n = 1;; ++n) {
        const QString s = prefix + QString::number(n);
        if (!used.contains(s.toLower()))
            return s;
    }
}

QJsonObject Layout::toJson() const
{
    // Width and height are written in portrait form, with the landscape flag beside them, as
    // PageSetup holds them.
    QJsonObject pageJson{{"paper", page.paper},
                     {"width", page.size.width()},
                     {"height", page.size.height()},
                     {"landscape", page.landscape},
                     {"margins", QJsonArray{page.margins.left(), page.margins.top(), page.margins.right(),
                                            page.margins.bottom()}}};
    QJsonArray bandArray;
    for (const auto &b : bands) {
        QJsonObject o{{"name", b.name}, {"kind", bandKindName(b.kind)}, {"height", b.height}};
        if (b.stretch)
            o["stretch"] = true;
        if (!b.dataset.isEmpty())
            o["dataset"] = b.dataset;
        if (!b.masterField.isEmpty())
            o["masterField"] = b.masterField;
        if (!b.detailField.isEmpty())
            o["detailField"] = b.detailField;
        if (!b.condition.isEmpty())
            o["condition"] = b.condition;
        if (!b.group.isEmpty())
            o["group"] = b.group;
        if (b.startNewPage)
            o["startNewPage"] = true;
        QJsonArray objs;
        for (const auto &ob : b.objects)
            objs.append(objectJson(ob));
        o["objects"] = objs;
        bandArray.append(o);
    }
    // The version written is always kLayoutVersion, not the Layout's own version field.
    return QJsonObject{{"format", QLatin1String(kFormatTag)},
                       {"version", kLayoutVersion},
                       {"title", title},
                       {"page", pageJson},
                       {"bands", bandArray}};
}

// Everything is built in the local l and copied to *out only after all checks pass, so any early
// return leaves *out unchanged.
bool Layout::fromJson(const QJsonObject &json, Layout *out, QString *error)
{
    // A null error pointer is redirected to a local string, so the code below can always write
    // *error.
    QString err;
    if (!error)
        error = &err;
    if (json.value("format").toString() != QLatin1String(kFormatTag)) {
        *error = QStringLiteral("不是报表格式文件");
        return false;
    }
    // A missing or non-numeric version reads as 0 and is rejected, as is any version newer than
    // this code writes.
    const int version = json.value("version").toInt(0);
    if (version < 1 || version > kLayoutVersion) {
        *error = QStringLiteral("报表文件版本不支持: %1").arg(version);
        return false;
    }
    Layout l;
    l.title = json.value("title").toString();
    const QJsonObject p = json.value("page").toObject();
    // Absent page keys keep PageSetup's defaults (A4, portrait, 10 mm margins).
    l.page.paper = p.value("paper").toString(l.page.paper);
    l.page.size = QSizeF(p.value("width").toDouble(l.page.size.width()), p.value("height").toDouble(l.page.size.height()));
    l.page.landscape = p.value("landscape").toBool();
    const QJsonArray m = p.value("margins").toArray();
    // Margins are taken only from an array of exactly four values; any other form keeps the
    // defaults.
    if (m.size() == 4)
        l.page.margins = QMarginsF(m[0].toDouble(), m[1].toDouble(), m[2].toDouble(), m[3].toDouble());
    if (!withinLength(l.page.size.width(), 0) || !withinLength(l.page.size.height(), 0)
        || !withinLength(l.page.margins.left(), 0) || !withinLength(l.page.margins.top(), 0)
        || !withinLength(l.page.margins.right(), 0) || !withinLength(l.page.margins.bottom(), 0)) {
        *error = QStringLiteral("纸张大小或页边距超出范围(最大%1毫米)").arg(kMaxLayoutLength);
        return false;
    }
    // Beyond the range check, the paper must be at least 10 mm each way and leave room inside the
    // margins. For example, A4 portrait with left and right margins of 105 mm has a content width
    // of 0 and is rejected. The height check uses the oriented page height.
    if (l.page.size.width() < 10 || l.page.size.height() < 10 || l.page.contentWidth() <= 0
        || l.page.height() - l.page.margins.top() - l.page.margins.bottom() <= 0) {
        *error = QStringLiteral("纸张大小或页边距不正确");
        return false;
    }
    // The bands key must be an array, but an empty array is accepted and gives a layout with no
    // bands.
    const QJsonValue bandsValue = json.value("bands");
    if (!bandsValue.isArray()) {
        *error = QStringLiteral("报表文件缺少栏目");
        return false;
    }
    for (const auto &bv : bandsValue.toArray()) {
        // A non-object entry reads as an empty object; its empty kind then fails bandKindFromName
        // below.
        const QJsonObject bo = bv.toObject();
        Band b;
        b.name = bo.value("name").toString();
        if (!bandKindFromName(bo.value("kind").toString(), &b.kind)) {
            *error = QStringLiteral("未知的栏目类型: %1").arg(bo.value("kind").toString());
            return false;
        }
        b.height = bo.value("height").toDouble(b.height);
        // A negative height gets its own message before the range check, which would also reject
        // it.
        if (b.height < 0) {
            *error = QStringLiteral("栏目%1的高度不正确").arg(b.name);
            return false;
        }
        if (!withinLength(b.height, 0)) {
            *error = QStringLiteral("栏目%1的高度超出范围(最大%2毫米)").arg(b.name).arg(kMaxLayoutLength);
            return false;
        }
        b.stretch = bo.value("stretch").toBool();
        b.dataset = bo.value("dataset").toString();
        b.masterField = bo.value("masterField").toString();
        b.detailField = bo.value("detailField").toString();
        b.condition = bo.value("condition").toString();
        b.group = bo.value("group").toString();
        b.startNewPage = bo.value("startNewPage").toBool();
        // A missing "objects" key gives a band with no objects. The first bad object aborts the
        // whole load with objectFrom's message.
        for (const auto &ov : bo.value("objects").toArray()) {
            ReportObject ob;
            if (!objectFrom(ov.toObject(), &ob, error))
                return false;
            b.objects.append(ob);
        }
        l.bands.append(b);
    }
    *out = l;
    return true;
}

bool Layout::load(const QString &path, Layout *out, QString *error)
{
    QString err;
    if (!error)
        error = &err;
    QFile f(path);
    // A missing file and an unreadable file get different messages.
    if (!f.exists()) {
        *error = QStringLiteral("报表文件不存在: %1").arg(path);
        return false;
    }
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("无法打开报表文件: %1").arg(path);
        return false;
    }
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &pe);
    // Both a JSON syntax error and a top-level value that is not an object count as a format
    // error.
    if (pe.error != QJsonParseError::NoError || !doc.isObject()) {
        *error = QStringLiteral("报表文件格式错误: %1").arg(path);
        return false;
    }
    // The message from fromJson is wrapped with the path, e.g. the file name followed by "(unknown
    // band kind: X)".
    if (!fromJson(doc.object(), out, error)) {
        *error = QStringLiteral("报表文件格式错误: %1 (%2)").arg(path, *error);
        return false;
    }
    return true;
}

bool Layout::save(const QString &path, QString *error) const
{
    // A non-empty refusal text stops the save before any file is opened, and that text becomes the
    // error.
    if (const QString refusal = protectedPathRefusal(path); !refusal.isEmpty()) {
        if (error)
            *error = refusal;
        return false;
    }
    if (const QString refusal = officeLayoutRefusal(path); !refusal.isEmpty()) {
        if (error)
            *error = refusal;
        return false;
    }
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the old layout intact.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        if (error)
            *error = QStringLiteral("无法写入报表文件: %1").arg(path);
        return false;
    }
    f.write(QJsonDocument(toJson()).toJson(QJsonDocument::Indented));
    if (!f.commit()) {
        if (error)
            *error = QStringLiteral("无法写入报表文件: %1").arg(path);
        return false;
    }
    return true;
}

// Uses the same Names table as the file format, so the names returned here are exactly those
// fromJson accepts.
QString bandKindName(BandKind k) { return enumName(k); }

// Matches enumFrom's case-insensitive lookup, but has no default: an empty or unknown name returns
// false and leaves *k untouched.
bool bandKindFromName(const QString &name, BandKind *k)
{
    int i = 0;
    for (const char *n : Names<BandKind>::v) {
        if (name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0) {
            *k = BandKind(i);
            return true;
        }
        ++i;
    }
    return false;
}

QString objectKindName(ObjectKind k) { return enumName(k); }

QString bandKindCaption(BandKind k)
{
    switch (k) {
    case BandKind::ReportTitle:
        return QStringLiteral("报表标题");
    case BandKind::PageHeader:
        return QStringLiteral("页眉");
    case BandKind::ColumnHeader:
        return QStringLiteral("栏头");
    case BandKind::MasterData:
        return QStringLiteral("主项数据");
    case BandKind::DetailData:
        return QStringLiteral("明细数据");
    case BandKind::GroupHeader:
        return QStringLiteral("分组头");
    case BandKind::GroupFooter:
        return QStringLiteral("分组尾");
    case BandKind::Summary:
        return QStringLiteral("报表合计");
    case BandKind::PageFooter:
        return QStringLiteral("页脚");
    }
    // Reached only for an integer outside the enum's values; it gives an empty caption.
    return {};
}

} // namespace mx::report
