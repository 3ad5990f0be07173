#include "amountboxes.h"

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

} // namespace mx
