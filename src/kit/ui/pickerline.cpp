/*
 * Finds the window a picker writes into, tells a listening opener, and writes a chosen row into
 * the current line only after checking that line again.
 */
#include "pickerline.h"

#include <QWidget>

namespace mx {

PickerLineTarget *pickerLineTargetOf(QWidget *opener) {
    // The opener itself is tried first, then each parent upward.
    for (QWidget *w = opener; w; w = w->parentWidget())
        if (auto *t = dynamic_cast<PickerLineTarget *>(w))
            return t;
    return nullptr;
}

void notifyPickerWrote(QWidget *opener) {
    // Unlike the target lookup, only the opener itself is asked, never its parents.
    if (auto *t = dynamic_cast<PickedInto *>(opener))
        t->pickerWrote();
}

PickWrite writePickedLine(PickerLineTarget &target, const QVector<QPair<QString, QVariant>> &fields) {
    if (!target.pickerHasLine())
        target.pickerAddLine();
    // Tested after the add, since the add may still leave no line.
    if (!target.pickerLineWritable() || !target.pickerHasLine() || target.pickerLineKey().isEmpty())
        return PickWrite::NotWritable;
    if (target.pickerLineName().trimmed() == kCarryOverLineName)
        return PickWrite::CarryOver;
    target.setPickerLineFields(fields);
    return PickWrite::Written;
}

} // namespace mx
