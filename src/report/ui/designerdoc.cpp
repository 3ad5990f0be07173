/*
 * Holds the report layout being edited, the current selection and an undo/redo history made of
 * whole snapshots. The selection is either a list of objects or one band, and each setter that
 * fills one side clears the other. Every edit calls beginChange before it touches the layout,
 * which pushes a snapshot unless the edit merges with the previous one by key, and endChange
 * afterwards, which prunes the selection, marks the document modified and emits changed and
 * historyChanged. Selection changes and saves clear the merge key, so the next edit always starts
 * a new undo step. Copy and paste go through an internal clipboard of object copies paired with
 * their band names.
 */
#include "report/ui/designerdoc.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

namespace mx::report {

namespace {
// At most this many snapshots are kept; beginChange drops the oldest once the list grows past it.
constexpr int kUndoLimit = 200;
// Smallest width and height of any object but a line; a line drag smaller than this in both
// directions counts as a plain click.
constexpr double kMinSize = 1.0; // mm
} // namespace

// Starting from the blank layout gives the canvas bands to draw before any file is opened.
DesignerDocument::DesignerDocument(QObject *parent) : QObject(parent), m_layout(blankLayout()) {}

// Three bands: a 20 mm page header, an 8 mm master data band bound to RMDBDataSet1 and a 10 mm
// page footer. It is also the starting point when open is given a path that does not exist.
Layout DesignerDocument::blankLayout() {
    Layout l;
    Band header = makeBand(QStringLiteral("PageHeader1"), BandKind::PageHeader, 20);
    Band data = makeBand(QStringLiteral("MasterData1"), BandKind::MasterData, 8, QStringLiteral("RMDBDataSet1"));
    Band footer = makeBand(QStringLiteral("PageFooter1"), BandKind::PageFooter, 10);
    l.bands = {header, data, footer};
    return l;
}

// Rank in printing order, used by addBand to decide where a new band goes; a kind outside the
// switch ranks with MasterData.
int DesignerDocument::kindRank(BandKind k) {
    switch (k) {
    case BandKind::ReportTitle:
        return 0;
    case BandKind::PageHeader:
        return 1;
    case BandKind::ColumnHeader:
        return 2;
    case BandKind::GroupHeader:
        return 3;
    case BandKind::MasterData:
        return 4;
    case BandKind::DetailData:
        return 5;
    case BandKind::GroupFooter:
        return 6;
    case BandKind::Summary:
        return 7;
    case BandKind::PageFooter:
        return 8;
    }
    return 4;
}

// When the file is missing the document starts blank and the call returns true; otherwise it
// returns the loader's result, and m_layout takes l either way. History, selection and the
// modified flag are all reset, and all three signals fire.
bool DesignerDocument::open(const QString &path, QString *error) {
    m_path = path;
    m_existed = QFileInfo::exists(path);
    Layout l = blankLayout();
    bool ok = true;
    if (m_existed)
        ok = Layout::load(path, &l, error);
    m_layout = l;
    m_undo.clear();
    m_redo.clear();
    m_lastMergeKey.clear();
    m_selObjects.clear();
    m_selBand.clear();
    m_modified = false;
    emit changed();
    emit selectionChanged();
    emit historyChanged();
    return ok;
}

// On a failed write nothing changes: the document stays modified and the merge key is kept.
bool DesignerDocument::save(QString *error) {
    // a layout designed from nothing may be the first file of its folder
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    if (!m_layout.save(m_path, error))
        return false;
    m_existed = true;
    setModified(false);
    // typing after a save starts a new undo step
    m_lastMergeKey.clear();
    return true;
}

// The path changes only after the write succeeds, so a failed saveAs leaves the document tied to
// its old file.
bool DesignerDocument::saveAs(const QString &path, QString *error) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!m_layout.save(path, error))
        return false;
    m_path = path;
    m_existed = true;
    setModified(false);
    m_lastMergeKey.clear();
    return true;
}

// Emits historyChanged so anything showing the modified state refreshes.
void DesignerDocument::setModified(bool m) {
    m_modified = m;
    emit historyChanged();
}

// -- selection ---------------------------------------------------------------

void DesignerDocument::select(const QStringList &objects) {
    // Names not in the layout and repeats are dropped, keeping first occurrences in order:
    // ["Memo1","Gone","Memo1"] becomes ["Memo1"] when Gone does not exist.
    QStringList valid;
    for (const QString &n : objects)
        if (m_layout.object(n) && !valid.contains(n))
            valid << n;
    // Nothing is emitted when the list is unchanged and no band was selected.
    if (valid == m_selObjects && m_selBand.isEmpty())
        return;
    m_selObjects = valid;
    m_selBand.clear();
    // A new selection breaks merging, so moving the next objects with the arrow keys is its own
    // undo step.
    m_lastMergeKey.clear();
    emit selectionChanged();
}

// An unknown band name is ignored and the selection stays as it was.
void DesignerDocument::selectBand(const QString &band) {
    if (!m_layout.band(band))
        return;
    if (m_selBand == band && m_selObjects.isEmpty())
        return;
    m_selObjects.clear();
    m_selBand = band;
    m_lastMergeKey.clear();
    emit selectionChanged();
}

void DesignerDocument::clearSelection() {
    if (m_selObjects.isEmpty() && m_selBand.isEmpty())
        return;
    m_selObjects.clear();
    m_selBand.clear();
    m_lastMergeKey.clear();
    emit selectionChanged();
}

// Goes through select, so toggling on a name missing from the layout leaves it out.
void DesignerDocument::toggleSelected(const QString &object) {
    QStringList s = m_selObjects;
    if (s.contains(object))
        s.removeAll(object);
    else
        s << object;
    select(s);
}

// Linear search; the pointer points into the layout's band list, so it should not be held across
// changes to that list.
const Band *DesignerDocument::bandOf(const QString &object) const {
    for (const Band &b : m_layout.bands)
        if (b.object(object))
            return &b;
    return nullptr;
}

// Priority: the selected band, then the band of the last object in the selection, then the first
// master data band, then the first band, otherwise empty.
QString DesignerDocument::targetBand() const {
    if (!m_selBand.isEmpty())
        return m_selBand;
    if (!m_selObjects.isEmpty())
        if (const Band *b = bandOf(m_selObjects.last()))
            return b->name;
    if (const Band *b = m_layout.firstBand(BandKind::MasterData))
        return b->name;
    return m_layout.bands.isEmpty() ? QString() : m_layout.bands.first().name;
}

// Drops selected names that an edit or an undo removed from the layout; no signal is emitted here.
void DesignerDocument::pruneSelection() {
    QStringList valid;
    for (const QString &n : std::as_const(m_selObjects))
        if (m_layout.object(n))
            valid << n;
    m_selObjects = valid;
    if (!m_selBand.isEmpty() && !m_layout.band(m_selBand))
        m_selBand.clear();
}

// -- changes -------------------------------------------------------------------

void DesignerDocument::beginChange(const QString &mergeKey) {
    // A repeated non-empty key merges into the step already on the stack, so a run of arrow-key
    // moves undoes at once. Requiring m_modified means the first edit after a save still gets its
    // own snapshot.
    if (!mergeKey.isEmpty() && mergeKey == m_lastMergeKey && !m_undo.isEmpty() && m_modified) {
        m_redo.clear();
        return;
    }
    // The snapshot is taken before the caller mutates, so undo returns to the state before the
    // edit.
    m_undo.push_back(snapshot());
    if (m_undo.size() > kUndoLimit)
        m_undo.removeFirst();
    m_redo.clear();
    // An empty key is stored too, and since empty keys never merge, the next edit always pushes.
    m_lastMergeKey = mergeKey;
}

void DesignerDocument::endChange() {
    // Pruning comes first so listeners of changed see only names that exist.
    pruneSelection();
    m_modified = true;
    emit changed();
    emit historyChanged();
}

QString DesignerDocument::addObject(ObjectKind kind, const QString &bandName, const QRectF &rectMm,
                                    const QString &text) {
    // An unknown band returns an empty name without creating an undo step.
    if (!m_layout.band(bandName))
        return {};
    beginChange();
    Band *band = m_layout.band(bandName);
    ReportObject o;
    o.kind = kind;
    switch (kind) {
    case ObjectKind::Text:
        o.name = m_layout.uniqueName(QStringLiteral("Memo"));
        o.text = text;
        break;
    case ObjectKind::Picture:
        o.name = m_layout.uniqueName(QStringLiteral("Picture"));
        o.picture = text;
        break;
    case ObjectKind::Line:
        o.name = m_layout.uniqueName(QStringLiteral("Line"));
        break;
    case ObjectKind::Rectangle:
        o.name = m_layout.uniqueName(QStringLiteral("Shape"));
        break;
    case ObjectKind::Barcode:
        o.name = m_layout.uniqueName(QStringLiteral("Barcode"));
        o.text = text.isEmpty() ? QStringLiteral("123456789012") : text;
        break;
    }
    // Normalized so a drag up or to the left still gives a positive size.
    QRectF r = rectMm.normalized();
    // A 40×5 drag gives width 40 and height 0; a click of 0.2×0.3 gets width 30, which is then
    // wider than tall, so height becomes 0.
    if (kind == ObjectKind::Line) {
        // a line is drawn as dragged; a click gives a horizontal one
        if (r.width() < kMinSize && r.height() < kMinSize)
            r.setWidth(30);
        if (r.width() >= r.height())
            r.setHeight(0);
        else
            r.setWidth(0);
    } else {
        r.setWidth(std::max(r.width(), kMinSize));
        r.setHeight(std::max(r.height(), kMinSize));
    }
    o.rect = r;
    // a new object larger than its band makes the band taller, so what is drawn is what prints
    band->height = std::max(band->height, r.bottom());
    band->objects.push_back(o);
    // The selection is set directly; selectionChanged is emitted after endChange so listeners see
    // the finished edit.
    m_selObjects = {o.name};
    m_selBand.clear();
    endChange();
    emit selectionChanged();
    return o.name;
}

QString DesignerDocument::addBand(BandKind kind) {
    beginChange();
    Band b;
    b.kind = kind;
    // The name comes from the kind's name through uniqueName.
    b.name = m_layout.uniqueName(bandKindName(kind));
    switch (kind) {
    case BandKind::MasterData:
        b.dataset = QStringLiteral("RMDBDataSet1");
        b.height = 8;
        break;
    case BandKind::DetailData:
        b.height = 8;
        break;
    case BandKind::ReportTitle:
    case BandKind::PageHeader:
        b.height = 20;
        break;
    default:
        b.height = 10;
    }
    // keep printing order: after the last band that prints before or with this kind
    int at = 0;
    // With bands ranked [1, 4, 8], a GroupHeader (rank 3) gets at = 1 and goes after the page
    // header; a second MasterData gets at = 2 and goes after the first.
    for (int i = 0; i < m_layout.bands.size(); ++i)
        if (kindRank(m_layout.bands[i].kind) <= kindRank(kind))
            at = i + 1;
    m_layout.bands.insert(at, b);
    m_selObjects.clear();
    m_selBand = b.name;
    endChange();
    emit selectionChanged();
    return b.name;
}

void DesignerDocument::deleteSelection() {
    // Selected objects take precedence; a band is deleted only when no objects are selected, and
    // its objects go with it.
    if (!m_selObjects.isEmpty()) {
        beginChange();
        for (Band &b : m_layout.bands)
            b.objects.erase(
                std::remove_if(b.objects.begin(), b.objects.end(),
                               [&](const ReportObject &o) { return m_selObjects.contains(o.name); }),
                b.objects.end());
        m_selObjects.clear();
        endChange();
        emit selectionChanged();
    } else if (!m_selBand.isEmpty()) {
        beginChange();
        m_layout.bands.erase(std::remove_if(m_layout.bands.begin(), m_layout.bands.end(),
                                            [&](const Band &b) { return b.name == m_selBand; }),
                             m_layout.bands.end());
        m_selBand.clear();
        endChange();
        emit selectionChanged();
    }
}

void DesignerDocument::moveSelection(double dx, double dy) {
    if (m_selObjects.isEmpty())
        return;
    // The key holds the selected names in selection order, so repeated moves of the same selection
    // merge into one step.
    beginChange(QStringLiteral("move:") + m_selObjects.join(QLatin1Char(',')));
    const double width = m_layout.page.contentWidth();
    for (const QString &n : std::as_const(m_selObjects)) {
        const Band *b = bandOf(n);
        ReportObject *o = m_layout.object(n);
        if (!b || !o)
            continue;
        const QRectF old = o->rect;
        QRectF r = old.translated(dx, dy);
        // stay inside the band and the printable width (an object already beyond them is not
        // pushed back, only kept from going further)
        r.moveLeft(std::clamp(r.left(), 0.0, std::max({0.0, old.left(), width - r.width()})));
        r.moveTop(std::clamp(r.top(), 0.0, std::max({0.0, old.top(), b->height - r.height()})));
        o->rect = r;
    }
    endChange();
}

void DesignerDocument::resizeSelection(double dw, double dh) {
    if (m_selObjects.isEmpty())
        return;
    beginChange(QStringLiteral("size:") + m_selObjects.join(QLatin1Char(',')));
    for (const QString &n : std::as_const(m_selObjects))
        if (ReportObject *o = m_layout.object(n)) {
            const bool line = o->kind == ObjectKind::Line;
            // A line with zero width or height keeps it at zero, so a horizontal line only changes
            // length; a line's length can shrink to 0, other objects stop at kMinSize.
            if (!line || o->rect.width() > 0)
                o->rect.setWidth(std::max(line ? 0.0 : kMinSize, o->rect.width() + dw));
            if (!line || o->rect.height() > 0)
                o->rect.setHeight(std::max(line ? 0.0 : kMinSize, o->rect.height() + dh));
            // The band grows to hold the object's new bottom edge; it never shrinks here.
            if (Band *b = m_layout.band(bandOf(n)->name))
                b->height = std::max(b->height, o->rect.bottom());
        }
    endChange();
}

// The rect is stored as given, with no clamping and no band growth; an identical rect records no
// undo step.
void DesignerDocument::setObjectRect(const QString &name, const QRectF &rect) {
    ReportObject *o = m_layout.object(name);
    if (!o || o->rect == rect)
        return;
    beginChange();
    // Looked up again after beginChange, for the same reason given in align: the snapshot is taken
    // by then.
    m_layout.object(name)->rect = rect;
    endChange();
}

void DesignerDocument::moveObjectToBand(const QString &name, const QString &bandName, const QRectF &rect) {
    Band *to = m_layout.band(bandName);
    const Band *from = bandOf(name);
    if (!to || !from)
        return;
    // A move within the same band is just a rect change.
    if (from == to) {
        setObjectRect(name, rect);
        return;
    }
    beginChange();
    // Both bands are fetched again after the snapshot so the edit reaches the live layout.
    Band *src = m_layout.band(from->name);
    to = m_layout.band(bandName);
    auto it = std::find_if(src->objects.begin(), src->objects.end(),
                           [&](const ReportObject &o) { return o.name == name; });
    ReportObject o = *it;
    src->objects.erase(it);
    o.rect = rect;
    // The object is appended after the target band's existing objects; its rect is not clamped and
    // the band does not grow.
    to->objects.push_back(o);
    endChange();
}

void DesignerDocument::setBandHeight(const QString &bandName, double h) {
    const Band *b = m_layout.band(bandName);
    if (!b || qFuzzyCompare(b->height, h))
        return;
    // Keyed per band, so one drag of a band edge undoes as one step.
    beginChange(QStringLiteral("height:") + bandName);
    // Heights below 2 mm are raised to 2.
    m_layout.band(bandName)->height = std::max(2.0, h);
    endChange();
}

bool DesignerDocument::rename(const QString &oldName, const QString &newName) {
    const QString name = newName.trimmed();
    // An all-blank name is refused; renaming to the same name succeeds without an undo step.
    if (name.isEmpty())
        return false;
    if (name == oldName)
        return true;
    // names are compared without regard to case, as the expressions and fixed forms find them
    for (const Band &b : m_layout.bands) {
        // Renaming Memo1 to MEMO1 passes, because the only clash is the object being renamed;
        // renaming Memo2 to memo1 fails.
        if (b.name.compare(name, Qt::CaseInsensitive) == 0 && b.name != oldName)
            return false;
        for (const ReportObject &o : b.objects)
            if (o.name.compare(name, Qt::CaseInsensitive) == 0 && o.name != oldName)
                return false;
    }
    beginChange();
    if (ReportObject *o = m_layout.object(oldName)) {
        o->name = name;
        // Anchored and escaped so only an exact whole-name match is replaced, even if the old name
        // holds regex characters.
        m_selObjects.replaceInStrings(QRegularExpression(QStringLiteral("^") +
                                                         QRegularExpression::escape(oldName) +
                                                         QStringLiteral("$")),
                                      name);
    } else if (Band *b = m_layout.band(oldName)) {
        b->name = name;
        // Other bands that refer to the renamed band through group follow the new name.
        for (Band &other : m_layout.bands)
            if (other.group == oldName)
                other.group = name;
        if (m_selBand == oldName)
            m_selBand = name;
    }
    endChange();
    emit selectionChanged();
    return true;
}

void DesignerDocument::align(AlignMode mode) {
    int chosen = 0;
    for (const QString &n : std::as_const(m_selObjects))
        if (m_layout.object(n))
            ++chosen;
    // Every mode needs at least two existing objects except BandCenter, which works on one.
    if (chosen == 0 || (chosen < 2 && mode != AlignMode::BandCenter))
        return;
    beginChange();
    // pointers are taken after the undo copy, so they reach the layout and not the copy
    QVector<ReportObject *> objs;
    for (const QString &n : std::as_const(m_selObjects))
        if (ReportObject *o = m_layout.object(n))
            objs << o;
    // the first object chosen is the reference, as in most designers
    const QRectF ref = m_layout.object(m_selObjects.first())->rect;
    const double width = m_layout.page.contentWidth();
    for (ReportObject *o : std::as_const(objs)) {
        QRectF &r = o->rect;
        switch (mode) {
        case AlignMode::Left:
            r.moveLeft(ref.left());
            break;
        case AlignMode::Right:
            r.moveRight(ref.right());
            break;
        case AlignMode::Top:
            r.moveTop(ref.top());
            break;
        case AlignMode::Bottom:
            r.moveBottom(ref.bottom());
            break;
        case AlignMode::HCenter:
            // Reference left 10, width 40 gives a centre of 30; a 20 mm wide object moves to left
            // 20.
            r.moveLeft(ref.center().x() - r.width() / 2);
            break;
        case AlignMode::VCenter:
            r.moveTop(ref.center().y() - r.height() / 2);
            break;
        case AlignMode::SameWidth:
            r.setWidth(ref.width());
            break;
        case AlignMode::SameHeight:
            r.setHeight(ref.height());
            break;
        case AlignMode::BandCenter:
            // Centred in the printable width: width 190 and a 50 mm object give left 70.
            r.moveLeft((width - r.width()) / 2);
            break;
        }
    }
    endChange();
}

void DesignerDocument::copySelection() {
    m_clipboard.clear();
    // Resetting the shift makes the first paste after a copy land 2 mm from the originals.
    m_pasteShift = 0;
    for (const QString &n : std::as_const(m_selObjects))
        if (const ReportObject *o = m_layout.object(n))
            m_clipboard.push_back({*o, bandOf(n)->name});
}

void DesignerDocument::paste() {
    if (m_clipboard.isEmpty())
        return;
    beginChange();
    ++m_pasteShift;
    const QString fallback = targetBand();
    QStringList added;
    // Each entry is copied, so renaming and shifting here leave the clipboard untouched.
    for (auto [o, bandName] : m_clipboard) {
        Band *b = m_layout.band(bandName);
        if (!b)
            b = m_layout.band(fallback);
        if (!b)
            continue;
        QString prefix = o.name;
        // Trailing digits are stripped to find the name prefix: Memo12 gives Memo, and an
        // all-digit name falls back to Object.
        while (!prefix.isEmpty() && prefix.back().isDigit())
            prefix.chop(1);
        o.name = m_layout.uniqueName(prefix.isEmpty() ? QStringLiteral("Object") : prefix);
        // Each paste of the same clipboard moves 2 mm further down and right: 2, 4, 6 mm and so
        // on.
        o.rect.translate(2.0 * m_pasteShift, 2.0 * m_pasteShift);
        b->height = std::max(b->height, o.rect.bottom());
        b->objects.push_back(o);
        added << o.name;
    }
    m_selObjects = added;
    m_selBand.clear();
    endChange();
    emit selectionChanged();
}

// -- history -------------------------------------------------------------------

void DesignerDocument::restore(const Snapshot &s) {
    // The restored selection may name objects the restored layout lacks, hence the prune below.
    m_layout = s.layout;
    m_selObjects = s.objects;
    m_selBand = s.band;
    pruneSelection();
    m_lastMergeKey.clear();
    // Marked modified even when this returns to the state last saved.
    m_modified = true;
    emit changed();
    emit selectionChanged();
    emit historyChanged();
}

void DesignerDocument::undo() {
    if (m_undo.isEmpty())
        return;
    // The current state goes onto the redo stack before the older one is restored.
    m_redo.push_back(snapshot());
    const Snapshot s = m_undo.takeLast();
    restore(s);
}

void DesignerDocument::redo() {
    if (m_redo.isEmpty())
        return;
    // Mirror of undo: the current state goes back onto the undo stack.
    m_undo.push_back(snapshot());
    const Snapshot s = m_redo.takeLast();
    restore(s);
}

} // namespace mx::report
