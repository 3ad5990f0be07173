#pragma once
// The line a picker writes into: an editor with a line grid (the domestic editors, the export
// editors, the customer samples) implements this, and the sample picker writes the chosen row
// through it. The picker checks again at write time, since the line may have changed (saved,
// posted, moved to the carry-over line) while the picker was open.
#include <QPair>
#include <QString>
#include <QVariant>
#include <QVector>

#include <functional>

class QWidget;

namespace mx {

// The carry-over line of a domestic or money document, which no picker may change.
inline const QString kCarryOverLineName = QStringLiteral("上期结转");

class PickerLineTarget {
public:
    virtual ~PickerLineTarget() = default;
    // The caller code the editor opens pickers with (1 sales, 2 purchase, 53 quotation ...).
    virtual int pickerCallerCode() const = 0;
    // Whether the editor has a current line, and its key and name (spmc) when it has.
    virtual bool pickerHasLine() const = 0;
    virtual QString pickerLineKey() const = 0;
    virtual QString pickerLineName() const = 0;
    // Whether the document may be changed now (not read-only, not posted).
    virtual bool pickerLineWritable() const = 0;
    // The number of the document the lines belong to; empty when the editor does not say.
    virtual QString pickerDocNo() const { return {}; }
    // A document with no line yet gets one for the picker to fill, where the editor adds lines
    // itself; returns whether there is a current line now.
    virtual bool pickerAddLine() { return pickerHasLine(); }
    // Puts the current line into edit state, sets the columns in this order and posts the line.
    virtual void setPickerLineFields(const QVector<QPair<QString, QVariant>> &fields) = 0;
    // A line the picker's import added to the document for the editor (left empty for the next
    // sample): the editor's own, as one its 新增 added.
    virtual void pickerLineAdded(const QString &key) { Q_UNUSED(key); }
    // Runs a picker's or an import's writes into the document as the editor's own run: each of
    // their transactions holds the document as the editor read it. False when the document was no
    // longer so: nothing was written, and the editor says why and closes.
    virtual bool pickerWrites(const std::function<void()> &write) {
        write();
        return true;
    }
};

// The target of a picker opened by `opener`: the opener itself or the first window above it
// that implements the interface; null when none does.
PickerLineTarget *pickerLineTargetOf(QWidget *opener);

// A window that a picker writes into (a code into a box, an account into the current line): told
// once the picker has written, before the picker closes, it does at once what the written value
// calls for, such as the lookup that leaving the box runs, so that the row fills without a Tab.
class PickedInto {
public:
    virtual ~PickedInto() = default;
    virtual void pickerWrote() = 0;
};
// Tells the picker's opener, when it listens, that the picker has written into it.
void notifyPickerWrote(QWidget *opener);

enum class PickWrite {
    Written,
    NotWritable, // read-only document, or no current line with a key
    CarryOver,   // the current line is the carry-over line
};
// Writes through the target after checking it again; nothing is written unless Written.
PickWrite writePickedLine(PickerLineTarget &target, const QVector<QPair<QString, QVariant>> &fields);

} // namespace mx
