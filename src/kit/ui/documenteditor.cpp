#include "documenteditor.h"
#include "amountboxes.h"
#include "placement.h"
#include "pickerline.h"

#include "admin/period.h"
#include "admin/rightspolicy.h"
#include "admin/ui/admindialogs.h"
#include "admin/ui/maintenance.h"
#include "data/dataset.h"
#include "data/datasetmodel.h"
#include "data/errors.h"
#include "data/dm.h"
#include "documentwindow.h"
#include "shell/session.h"
#include "shell/ui/prompts.h"
#include "shell/ui/windowkit.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QShowEvent>
#include <QTableView>

namespace mx {

namespace {
// The rows of the list the editor was opened from, or none.
Dataset *listRows(QWidget *list) {
    auto *owner = dynamic_cast<DocumentRowsOwner *>(list);
    return owner ? owner->documentRows() : nullptr;
}
} // namespace

DocumentEditorBase::DocumentEditorBase(Tfrdm &dm, QWidget *list, const QString &editorClass,
                                       const QString &caption, const QString &headerTable,
                                       const QString &lineTable)
    : QWidget(list, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_dm(dm),
      // the header row is the list's own current row (a new document lands in the list's rows);
      // an editor opened otherwise reads its header into rows of its own
      m_header(listRows(list) ? listRows(list) : ownRows(dm.AQoutlist, QStringLiteral("SELECT * from ") + headerTable, this)),
      // the lines are the editor's own: another editor's or window's reads never move them
      m_lines(ownRows(dm.AQoutdetail, QStringLiteral("select * from ") + lineTable, this, 200)), m_list(list),
      m_editorClass(editorClass), m_headerTable(headerTable), m_lineTable(lineTable),
      m_ownHeader(!listRows(list)),
      m_watch({this, editorClass, [this] { return m_docNo; }, [this] { return documentStored(); },
               [this] { return m_allowClose; },
               [this] {
                   commitOpenCell(DBGrid1);
                   // a cell whose write failed (the server gone) is written before the handler
                   m_lines->post();
               },
               [this] {
                   m_lines->cancel();
                   m_header->cancel();
               },
               [this] { closeEditor(); }, &dm.ADOCon, headerTable}) {
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(editorClass.mid(1));
    setWindowTitle(caption);
}

DocumentEditorBase::~DocumentEditorBase() {
    // the list's datasets outlive the editor
    m_watch.unwatch(m_lines);
    m_watch.unwatch(m_header);
}

void DocumentEditorBase::holdAsRead() {
    m_watch.holdAsRead(m_header, m_lines);
}

void DocumentEditorBase::finishFrame() {
    ownWindow(this, m_list);
    sizeEditor(this, m_editorClass);
    centreFrameOn(this, nullptr);
    WindowRegistry::instance().track(this, m_editorClass);
}

bool DocumentEditorBase::closeGone() {
    if (!m_watch.gone)
        return false;
    runGuarded(this, m_editorClass.toLatin1().constData(), [this] {
        m_watch.unwatch(m_lines);
        m_watch.unwatch(m_header);
        m_lines->close();
        m_dm.AQcom->close();
        // the list drops the row; its number may already be another PC's new document, whose
        // blank lines are not ours to delete
        reloadHeader();
    });
    return true;
}

void DocumentEditorBase::showEvent(QShowEvent *e) {
    QWidget::showEvent(e);
    if (!m_shown && !e->spontaneous()) {
        m_shown = true;
        guarded([this] { FormShow(); });
    }
}

void DocumentEditorBase::moveGridCell(int row, int column) {
    focusGridCell(DBGrid1, row, column);
}

void DocumentEditorBase::hideWithLabels(std::initializer_list<QWidget *> boxes) {
    for (QWidget *w : boxes)
        hideLabelled(w, m_labels);
}

void DocumentEditorBase::hideLineFields(const QStringList &fields) {
    for (const QString &f : fields)
        DBGrid1->setColumnHidden(m_model->columnOf(f), true);
}

void DocumentEditorBase::hideAmounts(const QString &rightsKey) {
    const AmountsRule *r = amountsHiddenFor(m_dm.ADOCon, session().OperatorNo, rightsKey, objectName());
    if (!r)
        return;
    hideLineFields(r->lines);
    for (QWidget *w : hiddenAmountBoxes(m_dm.ADOCon, session().OperatorNo, rightsKey, this))
        hideLabelled(w, m_labels);
}

void DocumentEditorBase::openOwnHeader() {
    // rows of its own hold this document's header alone
    if (!m_ownHeader || m_header->isActive() || m_docNo.isEmpty())
        return;
    resetToSelect(m_header, QStringLiteral("SELECT * from %1 where intno=:p1").arg(m_headerTable), false);
    m_header->setParam(QStringLiteral("p1"), m_docNo);
    m_header->open();
}

void DocumentEditorBase::reloadHeader() {
    openOwnHeader();
    reloadHeaderRow(m_header, m_docNo);
}

void DocumentEditorBase::locateHeader() {
    openOwnHeader();
    locateHeaderRow(m_header, m_docNo);
}

void DocumentEditorBase::openLines() {
    openDocumentLines(m_lines, m_lineTable, m_docNo);
}

void DocumentEditorBase::closeEditor() {
    m_allowClose = true;
    close();
}

bool DocumentEditorBase::closeAllowed(QCloseEvent *e) {
    // no close box: the editor is left through 退回, posting, reversal or voiding
    if (!m_allowClose) {
        e->ignore();
        return false;
    }
    m_watch.sayUnsaid();
    if (m_list)
        m_list->setEnabled(true);
    // the list's datasets are the list's again; the closing's own work still holds the document
    m_watch.unwatch(m_lines);
    m_watch.unwatch(m_header);
    return true;
}

bool DocumentEditorBase::lineGridKey(const QKeyEvent *k) {
    if (droppedGridKey(DBGrid1, k))
        return true;
    if (isEnterKey(k)) { // an open cell editor takes its own keys
        guarded([this] { gridEnter(); });
        return true;
    }
    return false;
}

bool DocumentEditorBase::enterMoves(const QObject *o,
                                    std::initializer_list<std::pair<QWidget *, QWidget *>> chain) {
    for (const auto &[from, to] : chain) {
        if (o == from && to) {
            to->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return false;
}

OperatorPrompts DocumentEditorBase::prompts() {
    return widgetPrompts(this);
}

void DocumentEditorBase::pickerWrote() {
    const Picking what = m_picking;
    m_picking = Picking::Other;
    guarded([this, what] {
        if (what == Picking::Party)
            partyPicked();
        else if (what == Picking::Line)
            linePicked();
    });
}

bool DocumentEditorBase::isCarryOverCurrent() const {
    return m_lines->value(QStringLiteral("spmc")).toString().trimmed() == kCarryOverLineName;
}

} // namespace mx
