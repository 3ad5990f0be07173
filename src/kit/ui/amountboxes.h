#pragma once
// Boxes that show a row's figures, found by the column they show: the rights policy names what the
// amounts right hides by column, and each window hides or masks the boxes it finds that way.
#include <QList>
#include <QStringList>

class QTableView;
class QWidget;

namespace mx {

class Connection;

// Marks a box as showing the column (the header's or the dialog's field).
void setAmountField(QWidget *box, const QString &field);
QString amountFieldOf(const QWidget *box);
// The boxes of the window that show one of the fields.
QList<QWidget *> amountBoxes(const QWidget *window, const QStringList &fields);
// The window's own boxes that the key's amounts right hides from the operator there (by the rule of
// the key in the window, found by its object name); none while he holds the right.
QList<QWidget *> hiddenAmountBoxes(Connection &c, const QString &operatorNo, const QString &rightsKey,
                                   const QWidget *window);

// The sample columns of the window's rule under the samples' key (厂价 and the figures made from
// it) that the operator may not see: hidden by the samples' amounts right and, as the catalogue
// hides 厂价, by the manufacturer view right as well.
QStringList hiddenFactoryPrices(Connection &c, const QString &operatorNo, const QString &form);
// Hides those columns of a grid that shows them.
void hideFactoryPrices(Connection &c, const QString &operatorNo, const QString &form, QTableView *grid);

} // namespace mx
