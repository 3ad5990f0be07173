#include "amountboxes.h"

#include "admin/rightspolicy.h"

#include <QVariant>
#include <QWidget>

namespace mx {

namespace {
constexpr char kProperty[] = "amountField";
}

void setAmountField(QWidget *box, const QString &field) { box->setProperty(kProperty, field); }

QString amountFieldOf(const QWidget *box) { return box->property(kProperty).toString(); }

QList<QWidget *> amountBoxes(const QWidget *window, const QStringList &fields) {
    QList<QWidget *> out;
    for (QWidget *w : window->findChildren<QWidget *>())
        if (const QString f = amountFieldOf(w); !f.isEmpty() && fields.contains(f))
            out.append(w);
    return out;
}

QList<QWidget *> hiddenAmountBoxes(Connection &c, const QString &operatorNo, const QString &rightsKey,
                                   const QWidget *window) {
    QList<QWidget *> out;
    if (const AmountsRule *r = amountsHiddenFor(c, operatorNo, rightsKey, window->objectName()))
        for (QWidget *w : amountBoxes(window, r->fields))
            if (w->window() == window) // not a picker or dialog open over it
                out.append(w);
    return out;
}

} // namespace mx
