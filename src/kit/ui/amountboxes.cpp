/*
 * Tags widgets with a dynamic property naming the column they show, then finds them again by that
 * tag. The rights policy supplies the fields an amounts rule covers, and the window's own tagged
 * boxes among them are returned for hiding. Factory-price grid columns are hidden the same way, by
 * looking each rule field up in the grid's DatasetModel.
 */
#include "amountboxes.h"

#include "admin/rights.h"
#include "admin/rightspolicy.h"
#include "data/dataset.h"
#include "data/datasetmodel.h"

#include <QTableView>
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
    // findChildren searches recursively, so nested boxes are found too; untagged widgets give an
    // empty field and are skipped.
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

QStringList hiddenFactoryPrices(Connection &c, const QString &operatorNo, const QString &form) {
    const QString product = QStringLiteral("product");
    const AmountsRule *r = amountsRule(product, form);
    // A missing product amounts right or a missing provider view right is enough; holding both
    // returns an empty list.
    if (r && (!allowed(c, operatorNo, product, Right::Amounts) ||
              !allowed(c, operatorNo, QStringLiteral("provider"), Right::View)))
        return r->lines;
    return {};
}

void hideFactoryPrices(Connection &c, const QString &operatorNo, const QString &form, QTableView *grid) {
    auto *m = qobject_cast<DatasetModel *>(grid->model());
    // A grid not backed by a DatasetModel has no column names to match, so nothing is hidden.
    if (!m)
        return;
    for (const QString &f : hiddenFactoryPrices(c, operatorNo, form))
        if (m->columnOf(f) >= 0)
            grid->setColumnHidden(m->columnOf(f), true);
}

} // namespace mx
