#pragma once
// What the document editors of several subsystems (goods, money) share: a window owned by its
// list over the list's header rows and lines of its own, entered by 新开单 or 明细单 and left
// only through its own commands, its handlers guarded and acting on the lines as stored.
#include "documentwatch.h"
#include "pickerline.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <initializer_list>
#include <utility>

class QCloseEvent;
class QKeyEvent;
class QLabel;
class QTableView;

namespace mx {

class Dataset;
class DatasetModel;
class Tfrdm;
struct OperatorPrompts;

class DocumentEditorBase : public QWidget, public PickedInto {
    Q_OBJECT
public:
    ~DocumentEditorBase() override;

    // "T" while the document may be changed, "F" while it is read-only.
    QString EditMode = QStringLiteral("T");
    QString docNo() const { return m_docNo; }
    // The document's header row (the list's current row, or the editor's own) and its lines.
    Dataset *header() const { return m_header; }
    Dataset *lines() const { return m_lines; }
    DatasetModel *lineModel() const { return m_model; }
    QLabel *labelOf(QWidget *w) const { return m_labels.value(w); }

    virtual void FormShow() = 0; // opening
    // Moves the grid's focus cell.
    void moveGridCell(int row, int column);
    // Hides boxes with their labels.
    void hideWithLabels(std::initializer_list<QWidget *> boxes);
    // Hides the line grid's columns of the fields (the amounts an operator may not see).
    void hideLineFields(const QStringList &fields);
    // Hides what the key's amounts right hides from the operator in this editor: the line columns
    // and the boxes (marked with their fields) of the rule.
    void hideAmounts(const QString &rightsKey);

    QTableView *DBGrid1 = nullptr;

    // A picker opened by this editor has written: the party code is looked up at once, a line's
    // account gets what it calls for.
    void pickerWrote() override;

protected:
    // What the picker open now writes into.
    enum class Picking { Other, Party, Line };
    // Called as each picker opens.
    void picking(Picking what) { m_picking = what; }
    // The party code was written by its picker (the lookup of leaving the box).
    virtual void partyPicked() {}
    // The current line was written by the account picker.
    virtual void linePicked() {}
    // editorClass: the registry's class name ("Tfroutdetail"); headerTable, lineTable: where the
    // document is stored
    DocumentEditorBase(Tfrdm &dm, QWidget *list, const QString &editorClass, const QString &caption,
                       const QString &headerTable, const QString &lineTable);
    void showEvent(QShowEvent *e) override;
    // Owned by the opener, centred, known to the registry: the end of the constructor.
    void finishFrame();
    // A handler that finds its document gone (another PC voided or deleted it) says so once and
    // closes the editor instead of running; so does one whose write the engine refused for that.
    void guarded(const std::function<void()> &f) { m_watch.guarded(f); }
    // Whether the editor's own document is still stored, asked by key.
    virtual bool documentStored() = 0;
    // The document went under the editor: said once, closed, nothing written. `later` when called
    // from inside a write of the line dataset, which must unwind first.
    void documentGone(bool later = false) { m_watch.documentGone(later); }
    // Whether the document is gone, said and closed when it is.
    bool goneUnder() { return m_watch.goneUnder(); }
    // The closing of an editor whose document is gone: the list shows it no more, nothing written.
    // Returns whether it was such a closing.
    bool closeGone();
    // this document's header row only: the list's other rows are not the editor's business
    void reloadHeader();
    // The editor has read its document (the header row reloaded) and may change it: from now on
    // every write holds the document as read (documentwatch.h).
    void holdAsRead();
    void locateHeader();
    void openLines();
    void closeEditor();
    // whether the current line is the carry-over line "上期结转", which no command may change
    bool isCarryOverCurrent() const;
    // A close that is not the editor's own is refused; the list is enabled again otherwise.
    bool closeAllowed(QCloseEvent *e);
    OperatorPrompts prompts();
    // The line grid's keys: Insert and Down on the last row are dropped, Enter runs gridEnter.
    // Returns whether the key was taken.
    bool lineGridKey(const QKeyEvent *k);
    // Enter in the line grid: the kind's next cell or a new line.
    virtual void gridEnter() = 0;
    // Enter in a header box moves the focus to the box after it in `chain`; returns whether it moved.
    static bool enterMoves(const QObject *o, std::initializer_list<std::pair<QWidget *, QWidget *>> chain);

    Tfrdm &m_dm;
    Dataset *m_header;
    Dataset *m_lines;
    DatasetModel *m_model = nullptr;
    QWidget *m_list;
    QString m_docNo;
    bool m_allowClose = false;
    bool m_recalcBusy = false;
    QHash<QWidget *, QLabel *> m_labels;

private:
    void openOwnHeader();
    QString m_editorClass;
    QString m_headerTable;
    QString m_lineTable;
    bool m_ownHeader = false;
    bool m_shown = false;
    Picking m_picking = Picking::Other;

protected:
    DocumentWatch m_watch;
};

} // namespace mx
