/*
 * Turns a Layout and its bound data sources into laid-out pages and draws them. prepare() compiles
 * every band, parsing text templates, group conditions and master-detail links. paginate() then
 * walks the master rows once and records each placed band as a BandInstance with a page, y
 * position and height. Object values are not stored: items() evaluates a page's objects into
 * PageItems whenever they are asked for, and paintItems() draws them in 0.01 mm units. The
 * non-const layout and data accessors clear the prepared flag, and items() draws nothing when the
 * compiled bands no longer match the layout.
 */
#include "report/report.h"

#include "data/connection.h"
#include "report/barcode.h"
#include "report/expr.h"
#include "report/fonts.h"

#include <QBuffer>
#include <QCache>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QPen>
#include <QSet>
#include <cmath>
#include <map>
#include <tuple>

namespace mx::report {

namespace {

constexpr double kPadX = 0.5; // mm between a text and its frame
// QCache counts cost as an int, so the byte limit is held in kilobytes, and each picture's cost is
// its size in KB.
constexpr int kPictureCacheKb = int(kPictureCacheBytes / 1024);
// How many master rows are laid out between two progress reports.
constexpr int kProgressRows = 200;
// Tolerance in mm for fit and overflow tests, so that rounding in summed heights does not push a
// band that exactly fits onto the next page.
constexpr double kEps = 0.01;

// One placement of a band on a page. band indexes layout.bands, y is in mm from the page's top
// edge, and height is the measured height.
struct BandInstance {
    int band = -1;
    double y = 0;
    double height = 0;
    int row = -1;       // master row
    int detailRow = -1; // detail bands
    // For a master or detail instance, rangeBegin is the first row of the innermost group, or 0
    // without groups; aggregate() sums from there up to the instance's row.
    int rangeBegin = 0; // aggregate range of title, group and summary bands; data bands: the group's first row
    int rangeEnd = 0;
    int line = 0; // LINE#
};

// The pages list is rebuilt by each paginate call. When endRow equals firstRow, the page shows no
// master row yet.
struct PreparedPage {
    QVector<BandInstance> bands;
    int firstRow = 0; // master rows printed on the page: [firstRow, endRow)
    int endRow = 0;
};

// parts holds the split template of a text or barcode; picture holds the split path or BLOB
// expression of a picture that does not come from a fixed file.
struct CompiledObject {
    QVector<TextPart> parts;
    QVector<TextPart> picture;
};

// Kept parallel to layout.bands, index for index; items() relies on this to detect a layout
// changed since prepare().
struct CompiledBand {
    QVector<CompiledObject> objects;
    ExprPtr condition;
    DataSource *source = nullptr; // data bands
    bool measures = false;        // height depends on its texts
    // detail bands: linked rows of the detail source by link key
    int masterLinkField = -1;
    int detailLinkField = -1;
    // The key is the detail link value as defaultText gives it, so master and detail values are
    // compared as text.
    QHash<QString, QVector<int>> detailRows;
};

} // namespace

// Holds the layout, the data bindings and everything prepare() derives from them.
struct Report::Private {
    Layout layout;
    QString fileName;
    QString title;
    DataBindings data;
    // Keys are stored upper-cased by setVariable, so variable() must look them up in upper case.
    QHash<QString, QVariant> vars; // upper-case names

    bool prepared = false;
    QVector<PreparedPage> pages;
    QVector<CompiledBand> bands;
    // Index of the first MasterData band, or -1; any other master bands are ignored.
    int master = -1;
    DataSource *masterSource = nullptr;
    // 1 when the master band has no dataset (it prints once), 0 when its dataset is not bound.
    int masterRows = 0;
    // Fixed at prepare(), so DATE and TIME read the same on every page and on every redraw.
    QDateTime printTime;

    // These members are mutable because items(), measure() and aggregate() are const but still
    // warn, cache pictures and extend running totals.
    mutable QStringList warnings;
    mutable QSet<QString> warned;
    mutable QCache<QString, QImage> pictures{kPictureCacheKb}; // cost: KB
    // Aggregates already summed from a first row: a running total down a data band continues
    // from the row before instead of starting again.
    struct Running {
        int end = 0;
        int count = 0;
        double sum = 0, mn = 0, mx = 0;
    };
    // The key is the aggregate's argument expression, the detail band (-1 for master rows) and the
    // range's first row; each entry holds the totals up to end.
    mutable std::map<std::tuple<const void *, int, int>, Running> running; // (argument, detail band, first row)

    // Each distinct message is recorded once per prepare, however many rows or pages raise it.
    void warn(const QString &w) const
    {
        if (!warned.contains(w)) {
            warned.insert(w);
            warnings << w;
        }
    }

    void compile();
    // false when progress said stop; the pages laid out so far are dropped
    bool paginate(const std::function<bool(int, int)> &progress = {});
    QVector<int> detailRowsOf(int band, int masterRow) const;
    double measure(const BandInstance &inst, int page) const;
    QString evalText(const QVector<TextPart> &parts, const EvalEnv &env, const QString &format, QVariant *value) const;
    QVector<PageItem> items(int page) const;
    QImage loadPicture(const CompiledObject &co, const ReportObject &o, const QSizeF &drawn, const EvalEnv &env) const;
};

namespace {

// The expression context for one band instance on one page. aggregate() copies it and moves the
// copy's rows to evaluate an argument row by row.
class Env : public EvalEnv {
public:
    Env(const Report::Private &d, const BandInstance &inst, int page) : d(d), inst(inst), page(page)
    {
        masterRow = inst.row;
        const Band &b = d.layout.bands[inst.band];
        // A detail band reads its own source at its detail row, and names without a dataset
        // resolve to that source. Every other band resolves them to the master source.
        if (b.kind == BandKind::DetailData) {
            detailSource = d.bands[inst.band].source;
            detailRow = inst.detailRow;
            bandSource = detailSource;
        } else {
            bandSource = d.masterSource;
        }
    }

    // An empty dataset name means the band's own source; an unknown name warns and returns null.
    const DataSource *source(const QString &name) const override
    {
        if (name.isEmpty())
            return bandSource;
        const DataSource *s = d.data.source(name);
        if (!s)
            d.warn(QStringLiteral("没有数据集: %1").arg(name));
        return s;
    }

    // The detail and master sources are read at this instance's rows; any other bound source is
    // read at its current row.
    int row(const DataSource *src) const override
    {
        if (!src)
            return -1;
        if (src == detailSource)
            return detailRow;
        if (src == d.masterSource)
            return masterRow;
        return src->currentRow();
    }

    QVariant variable(const QString &name, bool *ok) const override
    {
        *ok = true;
        // Page numbers are 1-based for printing, so page index 0 reads as 1.
        if (name == QLatin1String("PAGE#") || name == QLatin1String("PAGE"))
            return double(page + 1);
        if (name == QLatin1String("TOTALPAGES"))
            // the pages laid out last: asking for the layout to print it (the print dialog's
            // page setup) must not make the count read 0
            return double(d.pages.size());
        // DATE carries the print date at midnight, so a date format string shows no time of day.
        if (name == QLatin1String("DATE"))
            return QDateTime(d.printTime.date(), QTime(0, 0));
        if (name == QLatin1String("TIME"))
            return d.printTime.time().toString(QStringLiteral("HH:mm:ss"));
        if (name == QLatin1String("LINE#"))
            return double(inst.line);
        // User variables come last, so a user variable named PAGE# or DATE is never seen.
        auto it = d.vars.constFind(name);
        if (it != d.vars.cend())
            return *it;
        *ok = false;
        return {};
    }

    // Computes SUM, COUNT, AVG, MIN or MAX of arg over a range of master rows that depends on the
    // band kind. Page bands cover the rows on their page. Data bands cover the group start up to
    // and including the current row, which gives a running total. Title, group and summary bands
    // cover their instance's range.
    QVariant aggregate(Aggregate kind, const Expr *arg, const QString &bandName) const override
    {
        const Band &b = d.layout.bands[inst.band];
        int begin = 0, end = 0;
        switch (b.kind) {
        case BandKind::PageHeader:
        case BandKind::ColumnHeader:
        case BandKind::PageFooter:
            if (page >= 0 && page < d.pages.size()) {
                begin = d.pages[page].firstRow;
                end = d.pages[page].endRow;
            }
            break;
        case BandKind::MasterData:
        case BandKind::DetailData:
            begin = inst.rangeBegin;
            end = inst.row + 1;
            break;
        default:
            begin = inst.rangeBegin;
            end = inst.rangeEnd;
        }
        // A band name limits the aggregate to that detail band's linked rows for each master row.
        // When names repeat, the last matching band is used.
        int detailBand = -1;
        if (!bandName.isEmpty()) {
            for (int i = 0; i < d.layout.bands.size(); ++i)
                if (d.layout.bands[i].kind == BandKind::DetailData
                    && d.layout.bands[i].name.compare(bandName, Qt::CaseInsensitive) == 0)
                    detailBand = i;
            if (detailBand < 0) {
                d.warn(QStringLiteral("没有明细栏目: %1").arg(bandName));
                return 0.0;
            }
        }
        // The range is clamped to existing rows. For example, a page footer evaluated on a page
        // with no rows keeps begin equal to end, and so sums nothing.
        begin = qMax(0, begin);
        end = qMin(end, d.masterRows);
        // Totals already summed from the same first row are reused. For example, a master band in
        // a group starting at row 0 asks for [0,4) at row 3; the entry left at end 3 by row 2
        // means only row 3 is added.
        Report::Private::Running &run = d.running[{arg, detailBand, begin}];
        // A request ending before the stored end, e.g. an earlier page being redrawn, cannot reuse
        // the totals and starts again from begin.
        if (run.end > end) // an earlier range: count it afresh
            run = {};
        double sum = run.sum, mn = run.mn, mx = run.mx;
        int count = run.count;
        auto take = [&](const Env &e) {
            // Rows are counted even when arg is null, which is how COUNT() with no argument counts
            // rows. The first value seeds both min and max.
            ++count;
            if (!arg)
                return;
            const double v = toNumber(arg->eval(e));
            sum += v;
            mn = count == 1 ? v : qMin(mn, v);
            mx = count == 1 ? v : qMax(mx, v);
        };
        // The copy keeps page and instance, but its rows are moved, so expressions in arg read
        // each summed row instead of the caller's row.
        Env sub(*this);
        for (int r = qMax(begin, run.end); r < end; ++r) {
            sub.masterRow = r;
            if (detailBand < 0) {
                take(sub);
                continue;
            }
            sub.detailSource = d.bands[detailBand].source;
            sub.bandSource = sub.detailSource;
            for (int dr : d.detailRowsOf(detailBand, r)) {
                sub.detailRow = dr;
                take(sub);
            }
        }
        // The stored end is never below begin, so an empty range is not mistaken for an earlier
        // one on the next call.
        run = {qMax(end, begin), count, sum, mn, mx};
        switch (kind) {
        case Aggregate::Sum:
            return sum;
        case Aggregate::Count:
            return double(count);
        case Aggregate::Avg:
            // AVG of no rows is 0 rather than a division by zero.
            return count ? sum / count : 0.0;
        case Aggregate::Min:
            return mn;
        case Aggregate::Max:
            return mx;
        }
        return {};
    }

    const Report::Private &d;
    const BandInstance &inst;
    int page;
    int masterRow = -1;
    const DataSource *bandSource = nullptr;
    const DataSource *detailSource = nullptr;
    int detailRow = -1;
};

// Text and barcode objects both take their content from a template with [expressions].
bool isTextual(ObjectKind k) { return k == ObjectKind::Text || k == ObjectKind::Barcode; }

} // namespace

// Rebuilds every CompiledBand from the current layout and data: parsed templates, group
// conditions, bound sources, the master band and row count, and the detail-row index. Parse errors
// become warnings, so a band still prints its other parts.
void Report::Private::compile()
{
    bands.clear();
    bands.resize(layout.bands.size());
    master = -1;
    masterSource = nullptr;
    for (int i = 0; i < layout.bands.size(); ++i) {
        const Band &b = layout.bands[i];
        CompiledBand &cb = bands[i];
        for (const ReportObject &o : b.objects) {
            CompiledObject co;
            if (isTextual(o.kind))
                co.parts = splitTemplate(o.text);
            // A BLOB picture may be given as a bare field name without brackets; it is wrapped in
            // brackets here, so the whole value parses as a single expression.
            if (o.kind == ObjectKind::Picture && o.pictureSource != PictureSource::File)
                co.picture = splitTemplate(o.pictureSource == PictureSource::BlobField && !o.picture.contains(QLatin1Char('['))
                                               ? QLatin1Char('[') + o.picture + QLatin1Char(']')
                                               : o.picture);
            for (const auto &p : co.parts + co.picture)
                if (!p.error.isEmpty())
                    warn(QStringLiteral("%1: 表达式错误 %2 (%3)").arg(o.name, p.text, p.error));
            cb.objects << co;
            // A band needs measuring only when it stretches and holds at least one visible
            // stretching text object; otherwise measure() returns its designed height at once.
            if (b.stretch && o.stretch && o.kind == ObjectKind::Text && o.visible)
                cb.measures = true;
        }
        if (b.kind == BandKind::GroupHeader && !b.condition.trimmed().isEmpty()) {
            QString err;
            // Outer brackets are stripped, so "[spmc]" and "spmc" parse to the same expression.
            QString cond = b.condition.trimmed();
            if (cond.startsWith(QLatin1Char('[')) && cond.endsWith(QLatin1Char(']')))
                cond = cond.mid(1, cond.size() - 2);
            cb.condition = Expr::parse(cond, &err);
            if (!cb.condition)
                warn(QStringLiteral("%1: 分组条件错误 %2 (%3)").arg(b.name, b.condition, err));
        }
        if (b.kind == BandKind::MasterData || b.kind == BandKind::DetailData) {
            if (!b.dataset.isEmpty()) {
                cb.source = data.source(b.dataset);
                if (!cb.source)
                    warn(QStringLiteral("没有数据集: %1").arg(b.dataset));
            }
        }
        if (b.kind == BandKind::MasterData && master < 0) {
            master = i;
            masterSource = cb.source;
        }
    }
    masterRows = 0;
    if (master >= 0) {
        const Band &mb = layout.bands[master];
        // A master band without a dataset yields one row; a named but unbound dataset yields none.
        masterRows = mb.dataset.isEmpty() ? 1 : (masterSource ? masterSource->rowCount() : 0);
    }
    // index the detail rows by their link to the master row
    for (int i = 0; i < layout.bands.size(); ++i) {
        const Band &b = layout.bands[i];
        CompiledBand &cb = bands[i];
        // Only detail bands with a source and both link fields are indexed; detailRowsOf handles
        // the others.
        if (b.kind != BandKind::DetailData || !cb.source || b.masterField.isEmpty() || b.detailField.isEmpty())
            continue;
        cb.detailLinkField = cb.source->fieldIndex(b.detailField);
        cb.masterLinkField = masterSource ? masterSource->fieldIndex(b.masterField) : -1;
        if (cb.detailLinkField < 0 || cb.masterLinkField < 0) {
            warn(QStringLiteral("%1: 主从关联字段不存在").arg(b.name));
            continue;
        }
        // Each detail row is filed under the text of its link value, so a master row's linked rows
        // are found in a single hash lookup.
        for (int r = 0; r < cb.source->rowCount(); ++r)
            cb.detailRows[defaultText(cb.source->value(r, cb.detailLinkField))].append(r);
    }
}

// Returns the detail rows to print under one master row. A working link gives the indexed rows.
// Link fields that are named but could not be resolved give none. A band with no link fields gets
// every row of its source.
QVector<int> Report::Private::detailRowsOf(int band, int masterRow) const
{
    const CompiledBand &cb = bands[band];
    if (!cb.source)
        return {};
    if (cb.detailLinkField >= 0 && cb.masterLinkField >= 0)
        return cb.detailRows.value(defaultText(masterSource->value(masterRow, cb.masterLinkField)));
    const Band &b = layout.bands[band];
    if (!b.masterField.isEmpty() && !b.detailField.isEmpty())
        return {}; // a broken link prints nothing rather than every row
    QVector<int> all(cb.source->rowCount());
    for (int i = 0; i < all.size(); ++i)
        all[i] = i;
    return all;
}

// Concatenates literal parts and evaluated expressions. *value receives the number only when the
// template is a single numeric, non-boolean expression, so a text such as "Total: [SUM(x)]" yields
// no value.
QString Report::Private::evalText(const QVector<TextPart> &parts, const EvalEnv &env, const QString &format,
                                  QVariant *value) const
{
    QString out;
    for (const TextPart &p : parts) {
        if (!p.expr) {
            out += p.text;
            continue;
        }
        const QVariant v = p.expr->eval(env);
        if (value && parts.size() == 1 && isNumeric(v) && v.typeId() != QMetaType::Bool)
            *value = v;
        // A format string applies to every expression in the template.
        if (!format.isEmpty()) {
            out += formatValue(format, v);
            continue;
        }
        const Expr *e = p.expr.get();
        bool isVar = false;
        // A bare name is looked up as a variable first; only a name that is not a variable is
        // treated as a field of the band's source.
        if (e->kind() == Expr::Name)
            env.variable(e->field().toUpper(), &isVar);
        if ((e->kind() == Expr::Field || (e->kind() == Expr::Name && !isVar))) {
            // a bare field shows as its dataset shows it
            const DataSource *src = env.source(e->dataset());
            const int idx = src ? src->fieldIndex(e->field()) : -1;
            if (idx >= 0) {
                // The field is shown with its dataset's own display text at this instance's row,
                // so its display format applies.
                out += src->displayText(env.row(src), idx);
                continue;
            }
            if (src)
                warn(QStringLiteral("没有字段: %1").arg(p.text));
        }
        // Any other expression, or a field that cannot be found, is shown with the default text of
        // its value.
        out += defaultText(v);
    }
    return out;
}

// The band's designed height is the minimum. Each visible stretching text object can raise it to
// its top plus the larger of its rect height and its laid-out text height. For example, an object
// at y 2 with height 5 and three lines of 4 mm gives 14.
double Report::Private::measure(const BandInstance &inst, int page) const
{
    const Band &b = layout.bands[inst.band];
    double h = b.height;
    if (!bands[inst.band].measures)
        return h;
    Env env(*this, inst, page);
    for (int i = 0; i < b.objects.size(); ++i) {
        const ReportObject &o = b.objects[i];
        if (!o.visible || !o.stretch || o.kind != ObjectKind::Text)
            continue;
        const QString t = evalText(bands[inst.band].objects[i].parts, env, o.format, nullptr);
        const TextLines tl = layoutText(t, o.font, qMax(0.0, o.rect.width() - 2 * kPadX), o.wordWrap);
        h = qMax(h, o.rect.y() + qMax(o.rect.height(), tl.height()));
    }
    return h;
}

bool Report::Private::paginate(const std::function<bool(int, int)> &progress)
{
    pages.clear();
    const PageSetup &ps = layout.page;
    const double top = ps.margins.top();
    const int pageFooter = [&] {
        for (int i = 0; i < layout.bands.size(); ++i)
            if (layout.bands[i].kind == BandKind::PageFooter)
                return i;
        return -1;
    }();
    // The footer's designed height is used, not a measured one, so the body always ends at the
    // same y on every page.
    const double footerH = pageFooter >= 0 ? layout.bands[pageFooter].height : 0;
    const double bottom = ps.height() - ps.margins.bottom() - footerH;

    // Only the first band of each of these kinds is used; any later ones never print.
    auto firstOf = [&](BandKind k) {
        for (int i = 0; i < layout.bands.size(); ++i)
            if (layout.bands[i].kind == k)
                return i;
        return -1;
    };
    const int title = firstOf(BandKind::ReportTitle);
    const int pageHeader = firstOf(BandKind::PageHeader);
    const int columnHeader = firstOf(BandKind::ColumnHeader);
    const int summary = firstOf(BandKind::Summary);

    // groups, outermost first, each with its footers
    QVector<int> groupHeaders;
    // Group headers in layout order form the levels, so the first header is the outermost group.
    for (int i = 0; i < layout.bands.size(); ++i)
        if (layout.bands[i].kind == BandKind::GroupHeader)
            groupHeaders << i;
    QVector<QVector<int>> groupFooters(groupHeaders.size());
    for (int i = 0; i < layout.bands.size(); ++i) {
        const Band &b = layout.bands[i];
        if (b.kind != BandKind::GroupFooter || groupHeaders.isEmpty())
            continue;
        // A footer without a group name closes the innermost group; one that names an unknown
        // header is warned about and never printed.
        int level = groupHeaders.size() - 1;
        if (!b.group.isEmpty()) {
            level = -1;
            for (int g = 0; g < groupHeaders.size(); ++g)
                if (layout.bands[groupHeaders[g]].name.compare(b.group, Qt::CaseInsensitive) == 0)
                    level = g;
            if (level < 0) {
                warn(QStringLiteral("%1: 没有分组头 %2").arg(b.name, b.group));
                continue;
            }
        }
        groupFooters[level] << i;
    }
    QVector<int> details;
    for (int i = 0; i < layout.bands.size(); ++i)
        if (layout.bands[i].kind == BandKind::DetailData)
            details << i;

    const int n = masterRows;
    int nextRow = 0;   // the row about to print
    double y = top;
    double bodyTop = top;
    bool bodyUsed = false;

    // Places an instance on the current last page at the running y and advances y by its height.
    auto add = [&](BandInstance inst) {
        inst.y = y;
        pages.last().bands.append(inst);
        y += inst.height;
    };
    // Opens a page with the title (first page only, with all rows as its range), page header and
    // column header. Headers are evaluated at the next row to print, clamped to the last row.
    auto startPage = [&]() {
        PreparedPage p;
        p.firstRow = p.endRow = nextRow;
        pages.append(p);
        y = top;
        const int rowNow = n > 0 ? qMin(nextRow, n - 1) : -1;
        if (pages.size() == 1 && title >= 0) {
            BandInstance t{title, 0, 0, n > 0 ? 0 : -1, -1, 0, n, 0};
            t.height = measure(t, pages.size() - 1);
            add(t);
        }
        for (int hb : {pageHeader, columnHeader}) {
            if (hb < 0)
                continue;
            BandInstance h{hb, 0, 0, rowNow, -1, 0, n, 0};
            h.height = measure(h, pages.size() - 1);
            add(h);
        }
        // bodyUsed is reset so that the first body band on a page is always placed, even when it
        // is taller than the space left.
        bodyTop = y;
        bodyUsed = false;
    };
    // The footer is placed at the fixed bottom position, and y is restored afterwards so the body
    // position is not affected. Its row is the last one printed, clamped into range.
    auto endPage = [&]() {
        if (pageFooter >= 0) {
            BandInstance f{pageFooter, 0, footerH, n > 0 ? qBound(0, nextRow - 1, n - 1) : -1, -1, 0, n, 0};
            const double keep = y;
            y = ps.height() - ps.margins.bottom() - footerH;
            add(f);
            y = keep;
        }
    };
    auto newPage = [&]() {
        endPage();
        startPage();
    };
    // places a body band, turning the page when it does not fit (a band taller than a page
    // is placed alone and clipped)
    auto place = [&](BandInstance inst) {
        inst.height = measure(inst, pages.size() - 1);
        if (inst.height <= 0)
            return;
        if (y + inst.height > bottom + kEps && bodyUsed) {
            newPage();
            inst.height = measure(inst, pages.size() - 1);
        }
        add(inst);
        bodyUsed = true;
    };

    startPage();

    // group keys per level and row
    const int levels = groupHeaders.size();
    // Group keys are computed once for every level and row by evaluating the condition as text. A
    // header without a valid condition gets an empty key for every row, so its group never changes
    // after row 0.
    QVector<QVector<QString>> keys(levels);
    for (int g = 0; g < levels; ++g) {
        const CompiledBand &cb = bands[groupHeaders[g]];
        keys[g].resize(n);
        BandInstance probe{groupHeaders[g], 0, 0, 0, -1, 0, n, 0};
        Env env(*this, probe, 0);
        for (int r = 0; r < n; ++r) {
            env.masterRow = r;
            keys[g][r] = cb.condition ? defaultText(cb.condition->eval(env)) : QString();
        }
    }
    // For example, with outer keys A, A, B and inner keys x, y, y, row 1 changes at level 1 and
    // row 2 at level 0. Row 0 returns 0, so all headers print; levels means no group changes.
    auto changedLevel = [&](int r) { // outermost level whose group changes at row r
        if (r == 0)
            return 0;
        for (int g = 0; g < levels; ++g)
            if (keys[g][r] != keys[g][r - 1])
                return g;
        return levels;
    };
    QVector<int> groupStart(levels, 0);

    for (int r = 0; r < n; ++r) {
        // Checked every kProgressRows rows starting at row 0; a false answer discards all pages
        // laid out so far.
        if (progress && r % kProgressRows == 0 && !progress(r, n)) {
            pages.clear();
            return false;
        }
        const int changed = changedLevel(r);
        if (r > 0) {
            // Before any header prints, the groups that end here are closed from the innermost
            // outwards. Each footer aggregates its group's rows, from groupStart up to this row.
            for (int g = levels - 1; g >= changed; --g)
                for (int fb : groupFooters[g])
                    place({fb, 0, 0, r - 1, -1, groupStart[g], r, 0});
        }
        // Every level from the changed one inwards restarts. The scan finds where the group ends,
        // so the header's aggregates cover the whole group, e.g. a group total printed above its
        // rows.
        for (int g = changed; g < levels; ++g) {
            groupStart[g] = r;
            int end = r + 1;
            while (end < n && changedLevel(end) > g)
                ++end;
            const Band &gb = layout.bands[groupHeaders[g]];
            // A group asks for a new page only when this is not the first row and the current page
            // already has body bands, so no blank page is produced.
            if (gb.startNewPage && r > 0 && bodyUsed) {
                nextRow = r;
                newPage();
            }
            nextRow = r;
            place({groupHeaders[g], 0, 0, r, -1, r, end, 0});
        }
        if (master >= 0) {
            nextRow = r;
            const int gs = levels ? groupStart[levels - 1] : 0;
            // LINE# counts master rows from 1 within the innermost group, and the master's
            // aggregates start at that group's first row.
            BandInstance m{master, 0, 0, r, -1, gs, r + 1, r - gs + 1};
            // the page's first row is the first master row it shows
            m.height = measure(m, pages.size() - 1);
            if (m.height > 0) {
                if (y + m.height > bottom + kEps && bodyUsed) {
                    newPage();
                    m.height = measure(m, pages.size() - 1);
                }
                // The page's first row is set when the first master row is placed on it, so page
                // aggregates skip rows whose group headers opened the page.
                if (pages.last().endRow == pages.last().firstRow)
                    pages.last().firstRow = r;
                add(m);
                bodyUsed = true;
            }
            // The row counts as printed on this page even when the master band has zero height, so
            // a page showing only detail bands still covers the row.
            pages.last().endRow = r + 1;
            nextRow = r + 1;
            for (int db : details) {
                int line = 0;
                // LINE# of detail bands restarts at 1 for each master row.
                for (int dr : detailRowsOf(db, r))
                    place({db, 0, 0, r, dr, gs, r + 1, ++line});
            }
        }
    }
    // After the last row, every open group is closed, innermost first.
    if (n > 0) {
        for (int g = levels - 1; g >= 0; --g)
            for (int fb : groupFooters[g])
                place({fb, 0, 0, n - 1, -1, groupStart[g], n, 0});
    }
    // The summary prints once after the body, with all rows as its range; with no rows its row is
    // -1.
    if (summary >= 0)
        place({summary, 0, 0, n > 0 ? n - 1 : -1, -1, 0, n, 0});
    endPage();
    return true;
}

namespace {

// Reads a picture at no more pixels than its drawn size (mm) needs at the print resolution; the
// physical size it states is kept, so a centred picture is drawn as large as before.
QImage readPicture(QImageReader &reader, const QSizeF &drawn, PictureScale scale)
{
    // reader.size() is invalid when the format cannot report a size without decoding; the picture
    // is then read at full size. need is the drawn size converted to pixels at kPictureDpi; fabs
    // handles negative rect sizes.
    const QSize full = reader.size();
    const QSizeF need(std::fabs(drawn.width()) * kPictureDpi / 25.4, std::fabs(drawn.height()) * kPictureDpi / 25.4);
    double f = 1;
    if (full.isValid() && !full.isEmpty() && scale != PictureScale::Center) {
        const double fx = need.width() / full.width(), fy = need.height() / full.height();
        // Fit shrinks by the smaller factor, so the whole picture still covers its box at print
        // resolution; Stretch uses the larger factor, because both axes are filled. The factor is
        // capped at 1, so pictures are never enlarged.
        f = qMin(1.0, scale == PictureScale::Fit ? qMin(fx, fy) : qMax(fx, fy));
        if (f < 1)
            reader.setScaledSize(QSize(qMax(1, int(std::ceil(full.width() * f))), qMax(1, int(std::ceil(full.height() * f)))));
    }
    QImage img = reader.read();
    if (img.isNull())
        return img;
    // A picture with no stated density is taken as 96 dpi.
    const double dpmX = img.dotsPerMeterX() > 0 ? img.dotsPerMeterX() : 96 / 0.0254;
    const double dpmY = img.dotsPerMeterY() > 0 ? img.dotsPerMeterY() : 96 / 0.0254;
    if (scale == PictureScale::Center) {
        // drawn at its own size: more pixels per mm than the print resolution are not needed
        f = qMin(1.0, kPictureDpi / 0.0254 / qMax(dpmX, dpmY));
        if (f < 1)
            img = img.scaled(qMax(1, int(std::ceil(img.width() * f))), qMax(1, int(std::ceil(img.height() * f))),
                             Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    // Density is scaled by the same factor, so the stated physical size stays the same. For
    // example, an image shrunk by 0.5 at 3780 dots per metre gets 1890, and keeps its width in mm.
    if (f < 1) {
        img.setDotsPerMeterX(qMax(1, int(std::lround(dpmX * f))));
        img.setDotsPerMeterY(qMax(1, int(std::lround(dpmY * f))));
    }
    return img;
}

} // namespace

// Resolves an object's picture from a fixed file, an evaluated path or BLOB bytes, and reads it at
// the size it is drawn.
QImage Report::Private::loadPicture(const CompiledObject &co, const ReportObject &o, const QSizeF &drawn,
                                    const EvalEnv &env) const
{
    QString path;
    if (o.pictureSource == PictureSource::File) {
        path = resolvePicturePath(o.picture);
    } else {
        // a lone expression may give the picture's bytes (a BLOB field)
        if (co.picture.size() == 1 && co.picture[0].expr) {
            const QVariant v = co.picture[0].expr->eval(env);
            if (v.typeId() == QMetaType::QByteArray) {
                QByteArray bytes = v.toByteArray();
                QBuffer buffer(&bytes);
                buffer.open(QIODevice::ReadOnly);
                QImageReader reader(&buffer);
                return readPicture(reader, drawn, o.pictureScale);
            }
            // A BLOB source whose value is not bytes shows nothing; a path expression falls back
            // to its evaluated text as a file path.
            if (o.pictureSource == PictureSource::BlobField)
                return {};
        }
        path = resolvePicturePath(evalText(co.picture, env, QString(), nullptr));
    }
    if (path.isEmpty())
        return {};
    // The cache key includes the scale mode and the drawn size in 0.1 mm, because readPicture
    // reduces the image to fit that size.
    const QString key = QStringLiteral("%1|%2|%3x%4")
                            .arg(path)
                            .arg(int(o.pictureScale))
                            .arg(qRound(drawn.width() * 10))
                            .arg(qRound(drawn.height() * 10));
    if (const QImage *cached = pictures.object(key))
        return *cached;
    QImage img;
    // A missing file is cached as a null image at cost 1, so it is not checked again on each page;
    // only an existing file that fails to decode gives a warning.
    if (QFileInfo::exists(path)) {
        QImageReader reader(path);
        img = readPicture(reader, drawn, o.pictureScale);
        if (img.isNull())
            warn(QStringLiteral("无法读取图片: %1").arg(path));
    }
    pictures.insert(key, new QImage(img), int(img.sizeInBytes() / 1024) + 1);
    return img;
}

// Evaluates every visible object of every band placed on a page into drawable items in page
// coordinates (mm), together with evaluated text, barcode modules and loaded pictures.
QVector<PageItem> Report::Private::items(int page) const
{
    QVector<PageItem> out;
    // pages prepared from an older layout are not drawn with a changed one
    if (page < 0 || page >= pages.size() || bands.size() != layout.bands.size())
        return out;
    // The object counts are compared too, because an object added or removed since prepare() would
    // misalign the compiled templates with the layout's objects.
    for (int i = 0; i < bands.size(); ++i)
        if (bands[i].objects.size() != layout.bands[i].objects.size())
            return out;
    const double left = layout.page.margins.left();
    int count = 0;
    for (const BandInstance &inst : pages[page].bands)
        count += layout.bands[inst.band].objects.size();
    out.reserve(count);
    for (const BandInstance &inst : pages[page].bands) {
        const Band &b = layout.bands[inst.band];
        const CompiledBand &cb = bands[inst.band];
        Env env(*this, inst, page);
        for (int i = 0; i < b.objects.size(); ++i) {
            const ReportObject &o = b.objects[i];
            if (!o.visible)
                continue;
            PageItem it;
            it.kind = o.kind;
            it.band = b.name;
            it.object = o.name;
            it.style = o;
            double h = o.rect.height();
            // A stretching object in a stretching band reaches down to the band's measured bottom,
            // so the ruled cells of a row end at the same line.
            if (o.stretch && b.stretch)
                h = qMax(h, inst.height - o.rect.y());
            // x is offset by the left margin, because object rects count x from it; inst.y is
            // already measured from the page's top edge.
            it.rect = QRectF(left + o.rect.x(), inst.y + o.rect.y(), o.rect.width(), h);
            switch (o.kind) {
            case ObjectKind::Text:
                it.text = evalText(cb.objects[i].parts, env, o.format, &it.value);
                break;
            case ObjectKind::Barcode: {
                // Barcode data is trimmed and never formatted, so stray spaces or a display format
                // cannot change the encoded symbol.
                const QString data = evalText(cb.objects[i].parts, env, QString(), nullptr).trimmed();
                QString err;
                if (o.barcodeType == BarcodeType::Ean13) {
                    QString digits;
                    it.modules = ean13Modules(data, &digits, &err);
                    // A valid EAN-13 prints the digits the encoder returned; bad data prints the
                    // raw text instead.
                    it.text = it.modules.isEmpty() ? data : digits;
                } else {
                    it.modules = code128Modules(data, &err);
                    it.text = data;
                }
                // Empty data draws no barcode without a warning; only non-empty data that fails to
                // encode is reported.
                if (it.modules.isEmpty() && !data.isEmpty())
                    warn(QStringLiteral("%1: %2").arg(o.name, err));
                break;
            }
            case ObjectKind::Picture:
                it.image = loadPicture(cb.objects[i], o, it.rect.size(), env);
                break;
            default:
                break;
            }
            out << it;
        }
    }
    return out;
}

// ---------------------------------------------------------------------------------------------

Report::Report() : d(std::make_unique<Private>()) {}
Report::~Report() = default;

// Mutable access marks the report unprepared, because the caller may edit the layout.
Layout &Report::layout()
{
    d->prepared = false;
    return d->layout;
}
const Layout &Report::layout() const { return d->layout; }

// Pages are dropped at once, so no page of the old layout is drawn before the next prepare().
void Report::setLayout(const Layout &layout)
{
    d->layout = layout;
    d->prepared = false;
    d->pages.clear();
}

// The current layout and file name change only when the load succeeds.
bool Report::loadFromFile(const QString &path, QString *error)
{
    Layout l;
    if (!Layout::load(path, &l, error))
        return false;
    setLayout(l);
    d->fileName = path;
    return true;
}

bool Report::saveToFile(const QString &path, QString *error)
{
    if (!d->layout.save(path, error))
        return false;
    d->fileName = path;
    return true;
}

QString Report::fileName() const { return d->fileName; }
void Report::setFileName(const QString &path) { d->fileName = path; }
// A title set on the report takes precedence over the layout's own title.
QString Report::title() const { return d->title.isEmpty() ? d->layout.title : d->title; }
void Report::setTitle(const QString &title) { d->title = title; }
// Mutable access to the bindings marks the report unprepared, because the bound sources may
// change.
DataBindings &Report::data()
{
    d->prepared = false;
    return d->data;
}
const DataBindings &Report::data() const { return d->data; }
// Names are stored upper-cased, so "total" and "TOTAL" refer to the same variable.
void Report::setVariable(const QString &name, const QVariant &value) { d->vars.insert(name.toUpper(), value); }
QVariant Report::variable(const QString &name) const { return d->vars.value(name.toUpper()); }

int Report::prepare()
{
    return prepare({});
}

// Clears warnings, the picture cache and the running totals, so nothing from an earlier
// preparation leaks into this one. Returns the page count, or 0 when progress cancelled.
int Report::prepare(const std::function<bool(int rowsDone, int rows)> &progress)
{
    d->warnings.clear();
    d->warned.clear();
    d->pictures.clear();
    d->running.clear();
    d->printTime = QDateTime::currentDateTime();
    d->prepared = false;
    d->compile();
    if (!d->paginate(progress))
        return 0;
    d->prepared = true;
    return d->pages.size();
}

bool Report::isPrepared() const { return d->prepared; }
int Report::pageCount() const { return d->pages.size(); }
QSizeF Report::pageSize() const { return QSizeF(d->layout.page.width(), d->layout.page.height()); }
QVector<PageItem> Report::pageItems(int page) const { return d->items(page); }
// The cache cost is in KB, so this is an estimate rounded up per picture.
qint64 Report::cachedPictureBytes() const { return qint64(d->pictures.totalCost()) * 1024; }

void Report::paintPage(int page, QPainter &painter, double dotsPerMm) const
{
    paintItems(painter, d->items(page), dotsPerMm);
}

// Renders one page at a given resolution. For example, A4 portrait at 254 dpi gives 2100 x 2970
// pixels, and the density is stored so the image states its physical size.
QImage Report::renderPage(int page, double dpi) const
{
    const QSizeF mm = pageSize();
    QImage img(qMax(1, int(std::lround(mm.width() * dpi / 25.4))), qMax(1, int(std::lround(mm.height() * dpi / 25.4))),
               QImage::Format_RGB32);
    img.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
    img.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    paintPage(page, p, dpi / 25.4);
    return img;
}

// Writes one tab-separated line per text or barcode item: page number, band, object and text.
// Newlines in the text are escaped as \n so each item stays on one line.
QString Report::dumpText() const
{
    QString out;
    for (int p = 0; p < d->pages.size(); ++p) {
        for (const PageItem &it : d->items(p)) {
            if (it.kind != ObjectKind::Text && it.kind != ObjectKind::Barcode)
                continue;
            out += QStringLiteral("%1\t%2\t%3\t%4\n")
                       .arg(p + 1)
                       .arg(it.band, it.object, QString(it.text).replace(QLatin1Char('\n'), QLatin1String("\\n")));
        }
    }
    return out;
}

// Only text objects are searched, not barcodes; an empty search text returns no matches.
QVector<FindMatch> Report::find(const QString &text, Qt::CaseSensitivity cs) const
{
    QVector<FindMatch> out;
    if (text.isEmpty())
        return out;
    for (int p = 0; p < d->pages.size(); ++p)
        for (const PageItem &it : d->items(p))
            if (it.kind == ObjectKind::Text && it.text.contains(text, cs))
                out.append({p, it.rect, it.text});
    return out;
}

QStringList Report::warnings() const { return d->warnings; }

// ---------------------------------------------------------------------------------------------

namespace {

// Flat caps and miter joins keep lines from extending past their end points, so adjoining frame
// sides meet exactly.
QPen penMm(const QColor &c, double widthMm)
{
    QPen pen(c, widthMm * kUnitsPerMm);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

// Converts mm to the painter's 0.01 mm drawing units.
QRectF units(const QRectF &mm)
{
    return QRectF(mm.x() * kUnitsPerMm, mm.y() * kUnitsPerMm, mm.width() * kUnitsPerMm, mm.height() * kUnitsPerMm);
}

// Each side is drawn as its own line, so a frame can show any combination of sides.
void drawFrame(QPainter &p, const QRectF &r, const Frame &f)
{
    if (!f.any())
        return;
    p.setPen(penMm(f.color, f.width));
    const QRectF u = units(r);
    if (f.left)
        p.drawLine(u.topLeft(), u.bottomLeft());
    if (f.top)
        p.drawLine(u.topLeft(), u.topRight());
    if (f.right)
        p.drawLine(u.topRight(), u.bottomRight());
    if (f.bottom)
        p.drawLine(u.bottomLeft(), u.bottomRight());
}

// Lays the text out within the rect's width less the padding on both sides, then aligns the block
// vertically. The drawing is clipped to the rect only when a line or the total height overflows
// it.
void drawText(QPainter &p, const QRectF &r, const QString &text, const ReportObject &s)
{
    if (text.isEmpty())
        return;
    const double inner = qMax(0.0, r.width() - 2 * kPadX);
    const TextLines tl = layoutText(text, s.font, inner, s.wordWrap);
    const double th = tl.height();
    double y0 = r.top();
    if (s.vAlign == VAlign::Center)
        y0 = r.top() + (r.height() - th) / 2;
    else if (s.vAlign == VAlign::Bottom)
        y0 = r.bottom() - th;
    bool overflow = th > r.height() + kEps;
    for (double w : tl.widths)
        overflow = overflow || w > inner + kEps;
    p.save();
    if (overflow)
        p.setClipRect(units(r), Qt::IntersectClip);
    p.setFont(makeFont(s.font));
    p.setPen(s.font.color);
    for (int i = 0; i < tl.lines.size(); ++i) {
        // Left and right alignment keep the padding; centred text is centred on the full rect
        // width.
        double x = r.left() + kPadX;
        if (s.hAlign == HAlign::Center)
            x = r.left() + (r.width() - tl.widths[i]) / 2;
        else if (s.hAlign == HAlign::Right)
            x = r.right() - kPadX - tl.widths[i];
        // Each line is drawn at its baseline: the top of its line plus the font's ascent.
        p.drawText(QPointF(x * kUnitsPerMm, (y0 + i * tl.lineHeight + tl.ascent) * kUnitsPerMm), tl.lines[i]);
    }
    p.restore();
}

// Fit scales the picture to the box, keeping its aspect ratio and centring it. Center draws it at
// its physical size from its stated density, 96 dpi when none is stated. Stretch fills the box.
// All three are clipped to the rect.
void drawPicture(QPainter &p, const QRectF &r, const QImage &img, PictureScale scale)
{
    if (img.isNull() || r.isEmpty())
        return;
    QRectF target = r;
    if (scale == PictureScale::Fit) {
        QSizeF s = QSizeF(img.size()).scaled(r.size(), Qt::KeepAspectRatio);
        target = QRectF(r.x() + (r.width() - s.width()) / 2, r.y() + (r.height() - s.height()) / 2, s.width(), s.height());
    } else if (scale == PictureScale::Center) {
        const double dpmX = img.dotsPerMeterX() > 0 ? img.dotsPerMeterX() / 1000.0 : 96 / 25.4;
        const double dpmY = img.dotsPerMeterY() > 0 ? img.dotsPerMeterY() / 1000.0 : 96 / 25.4;
        QSizeF s(img.width() / dpmX, img.height() / dpmY);
        target = QRectF(r.x() + (r.width() - s.width()) / 2, r.y() + (r.height() - s.height()) / 2, s.width(), s.height());
    }
    p.save();
    p.setClipRect(units(r), Qt::IntersectClip);
    p.drawImage(units(target), img);
    p.restore();
}

// The module width is the rect width divided by the module count. The text row takes one line
// height when showText is set, and the bars fill the rest.
void drawBarcode(QPainter &p, const PageItem &it)
{
    const ReportObject &s = it.style;
    if (it.modules.isEmpty()) { // bad data: show it as text so the reader sees why
        drawText(p, it.rect, it.text, s);
        return;
    }
    const TextLines tl = layoutText(it.text, s.font, it.rect.width(), false);
    const double textH = s.showText ? tl.lineHeight : 0;
    const double barsH = qMax(0.0, it.rect.height() - textH);
    const double mw = it.rect.width() / it.modules.size();
    const QColor ink = s.lineColor;
    for (int i = 0; i < it.modules.size();) {
        if (it.modules[i] != QLatin1Char('1')) {
            ++i;
            continue;
        }
        int j = i;
        // Adjacent dark modules are merged into one rectangle, so no hairline seams appear between
        // them when scaled.
        while (j < it.modules.size() && it.modules[j] == QLatin1Char('1'))
            ++j;
        p.fillRect(units(QRectF(it.rect.x() + i * mw, it.rect.y(), (j - i) * mw, barsH)), ink);
        i = j;
    }
    if (s.showText) {
        ReportObject ts = s;
        ts.hAlign = HAlign::Center;
        ts.vAlign = VAlign::Top;
        drawText(p, QRectF(it.rect.x(), it.rect.y() + barsH, it.rect.width(), textH), it.text, ts);
    }
}

} // namespace

// Scales the painter so that one drawing unit is 0.01 mm. For example, at 300 dpi there are about
// 11.81 dots per mm, so the scale is about 0.1181.
void paintItems(QPainter &p, const QVector<PageItem> &items, double dotsPerMm)
{
    p.save();
    const double s = dotsPerMm / kUnitsPerMm;
    p.scale(s, s);
    for (const PageItem &it : items) {
        const ReportObject &st = it.style;
        switch (it.kind) {
        case ObjectKind::Text:
            if (st.fill.alpha() > 0)
                p.fillRect(units(it.rect), st.fill);
            drawText(p, it.rect, it.text, st);
            drawFrame(p, it.rect, st.frame);
            break;
        case ObjectKind::Picture:
            if (st.fill.alpha() > 0)
                p.fillRect(units(it.rect), st.fill);
            drawPicture(p, it.rect, it.image, st.pictureScale);
            drawFrame(p, it.rect, st.frame);
            break;
        case ObjectKind::Line:
            p.setPen(penMm(st.lineColor, st.lineWidth));
            p.drawLine(units(it.rect).topLeft(), units(it.rect).bottomRight());
            break;
        case ObjectKind::Rectangle:
            p.setPen(penMm(st.lineColor, st.lineWidth));
            p.setBrush(st.fill.alpha() > 0 ? QBrush(st.fill) : Qt::NoBrush);
            p.drawRect(units(it.rect));
            // The brush is reset so later text and frames are not filled.
            p.setBrush(Qt::NoBrush);
            break;
        case ObjectKind::Barcode:
            if (st.fill.alpha() > 0)
                p.fillRect(units(it.rect), st.fill);
            drawBarcode(p, it);
            drawFrame(p, it.rect, st.frame);
            break;
        }
    }
    p.restore();
}

// Backslashes become slashes, and absolute or UNC paths are only cleaned. A relative path is
// resolved under the program folder, and one that leads outside it, e.g. "pic/../../x.jpg", gives
// an empty path.
QString resolvePicturePath(const QString &path)
{
    QString s = path.trimmed();
    if (s.isEmpty())
        return {};
    s.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (QDir::isAbsolutePath(s) || s.startsWith(QLatin1String("//")))
        return QDir::cleanPath(s);
    const QString base = QDir::cleanPath(programFolder());
    const QString full = QDir::cleanPath(base + QLatin1Char('/') + s);
    if (!full.startsWith(base + QLatin1Char('/')))
        return {}; // a stored value must not lead out of the program folder
    return full;
}

} // namespace mx::report
