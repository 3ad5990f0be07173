/*
 * Flips the selection mark of a list's current row and stamps its time in one edit, cancelling
 * that edit if either value or the post fails.
 */
#include "marks.h"

#include "data/dataset.h"

#include <QDateTime>

namespace mx {

void toggleSelected(Dataset &list) {
    if (!list.isActive() || list.isEmpty())
        return;
    list.edit();
    try {
        list.setValue(QStringLiteral("szbj"), !list.value(QStringLiteral("szbj")).toBool());
        list.setValue(QStringLiteral("sptime"), QDateTime::currentDateTime());
        list.post();
    } catch (...) {
        list.cancel();
        throw;
    }
}

} // namespace mx
