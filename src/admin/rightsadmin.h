#pragma once
#include <QList>
#include <QString>

namespace mx {

class Connection;

// The administrator's rights window reads and writes these. An operator's rights are shown as
// they act: a key without a row shows every flag on (nothing restricted), and a row is written
// only where it restricts something or was there already.

struct TableRightRow {
    QString key;     // RightsKey (oprhtm.tablename)
    QString caption; // oprhtm.ctablename
    bool z = true, r = true, w = true, d = true, a = true, h = true;
    bool stored = false;
    bool restricts() const { return !(z && r && w && d && a && h); }
};
QList<TableRightRow> readTableRights(Connection &c, const QString &operatorNo);
void saveTableRights(Connection &c, const QString &operatorNo, const QList<TableRightRow> &rows);

struct MenuRightRow {
    QString key;     // MenuKey (configm.intno)
    QString caption; // configm.name
    bool enabled = true;
    bool byDefault = true; // what the login gives the item when no row is stored
    bool stored = false;
    // the administrator's own item: off for this operator at every login, whatever a row says; shown
    // off and never stored
    bool adminOnly = false;
    bool topLevel() const { return key.size() <= 2; }
};
QList<MenuRightRow> readMenuRights(Connection &c, const QString &operatorNo);
void saveMenuRights(Connection &c, const QString &operatorNo, const QList<MenuRightRow> &rows);

struct CustomerVisibilityRow {
    QString intno, id, name;
    bool visible = false;
};
QList<CustomerVisibilityRow> readCustomerVisibility(Connection &c, const QString &operatorNo);
// Adds or removes the operator's number in each changed customer's oprht; refuses, before
// writing anything, a list that would pass the column's 50 characters.
void saveCustomerVisibility(Connection &c, const QString &operatorNo, const QList<CustomerVisibilityRow> &rows);

// The "、"-joined list with the number added (once) or removed (every whole occurrence).
QString withOperator(const QString &oprht, const QString &operatorNo);
QString withoutOperator(const QString &oprht, const QString &operatorNo);

constexpr int kOprhtWidth = 50;
namespace RightsMsg {
inline const QString AdminOnly = QStringLiteral("该用户无权使用此功能！");
inline const QString ListTooLong = QStringLiteral("客户%1的可查看操作员已满,不能再增加!");
} // namespace RightsMsg

} // namespace mx
