#pragma once
#include "report/layout.h"

#include <QObject>
#include <QStringList>
#include <QVector>

namespace mx::report {

// Alignment commands of the designer.
enum class AlignMode { Left, Right, Top, Bottom, HCenter, VCenter, SameWidth, SameHeight, BandCenter };

// The layout being designed: the file it came from, the selection and the undo history.
// Every change goes through here, so the canvas, the property panel and the keyboard share one
// history. Objects and bands are referred to by their names, which are unique in a layout.
class DesignerDocument : public QObject {
    Q_OBJECT
public:
    explicit DesignerDocument(QObject *parent = nullptr);

    // Opens a file; a missing file gives a blank layout that will be saved under this path.
    // A file that cannot be read is an error (the layout stays blank) and is not overwritten
    // until the user saves.
    bool open(const QString &path, QString *error = nullptr);
    bool save(QString *error = nullptr);
    bool saveAs(const QString &path, QString *error = nullptr);
    QString path() const { return m_path; }
    bool isModified() const { return m_modified; }
    bool existedOnOpen() const { return m_existed; }

    // A new layout: page header, a data band over RMDBDataSet1, page footer.
    static Layout blankLayout();

    const Layout &layout() const { return m_layout; }

    // -- selection ---------------------------------------------------------------
    QStringList selectedObjects() const { return m_selObjects; }
    QString selectedBand() const { return m_selBand; } // set when a band (not an object) is chosen
    void select(const QStringList &objects);
    void selectBand(const QString &band);
    void clearSelection();
    void toggleSelected(const QString &object);
    // The band holding an object, or null.
    const Band *bandOf(const QString &object) const;
    // The band new objects go to: the selected band, the band of the selection, else the first
    // data band, else the first band.
    QString targetBand() const;

    // -- changes (each one undo step unless merged) -------------------------------
    // Starts a change: records the state for undo. Consecutive changes with the same non-empty
    // merge key (typing in one property field) make one step.
    void beginChange(const QString &mergeKey = {});
    // Access for a change in progress; call endChange() afterwards.
    Layout &edit() { return m_layout; }
    void endChange();
    // The next change is a step of its own even when its merge key repeats.
    void startNewStep() { m_lastMergeKey.clear(); }

    QString addObject(ObjectKind kind, const QString &band, const QRectF &rectMm, const QString &text = {});
    QString addBand(BandKind kind);
    void deleteSelection();
    void moveSelection(double dxMm, double dyMm);
    void resizeSelection(double dwMm, double dhMm);
    void setObjectRect(const QString &object, const QRectF &rectMm);
    // Moves an object into another band keeping its place on the page.
    void moveObjectToBand(const QString &object, const QString &band, const QRectF &rectInNewBand);
    void setBandHeight(const QString &band, double heightMm);
    // Renames an object or a band; false when the name is empty or taken.
    bool rename(const QString &oldName, const QString &newName);
    void align(AlignMode mode);
    // Copy and paste of the selected objects within the designer.
    void copySelection();
    void paste();
    bool canPaste() const { return !m_clipboard.isEmpty(); }

    // -- history -------------------------------------------------------------------
    bool canUndo() const { return !m_undo.isEmpty(); }
    bool canRedo() const { return !m_redo.isEmpty(); }
    void undo();
    void redo();

    // Names of the objects in a band order the canvas draws them in (layout order).
    ReportObject *object(const QString &name) { return m_layout.object(name); }
    const ReportObject *object(const QString &name) const { return m_layout.object(name); }

    // Where a band of this kind goes in the list (bands are kept in printing order).
    static int kindRank(BandKind k);

signals:
    void changed();          // the layout changed (also after undo/redo and open)
    void selectionChanged(); // selection changed
    void historyChanged();   // undo/redo availability or the modified flag changed

private:
    struct Snapshot {
        Layout layout;
        QStringList objects;
        QString band;
    };
    Snapshot snapshot() const { return {m_layout, m_selObjects, m_selBand}; }
    void restore(const Snapshot &s);
    void pruneSelection();
    void setModified(bool m);

    Layout m_layout;
    QString m_path;
    bool m_existed = false;
    bool m_modified = false;
    QStringList m_selObjects;
    QString m_selBand;
    QVector<Snapshot> m_undo, m_redo;
    QString m_lastMergeKey;
    QVector<QPair<ReportObject, QString>> m_clipboard; // object and its band
    int m_pasteShift = 0;
};

} // namespace mx::report
