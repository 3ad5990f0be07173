#pragma once
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <vector>

namespace mx {

class Connection;
class Tfrdm;

// One item of the main menu. The key (MenuKey) names the item in configm/configo and in the
// command table; top menus have no parent.
struct MainMenuItem {
    QString key;
    QString caption;
    QString parent;
};
const std::vector<MainMenuItem> &mainMenuItems();
const MainMenuItem *findMainMenuItem(const QString &key);
// The top menu an item belongs to ("M44" -> "M4"; a top menu gives itself).
QString topMenuOf(const QString &key);

// What the main window does before it runs a key through the command table.
struct MenuStep {
    QString key;
    QString billType;            // the document kind of the list the item opens
    bool adminOnly = false;      // "该用户无权使用此功能！" for anyone but the administrator
    QString viewRight;           // rights key whose view right is tested
    QString dataset;             // data-module dataset made ready for the window
    QStringList sql;             // its new SQL lines; empty: opened with the SQL it holds
    QVariantMap params;
    QStringList alsoOpen;        // further datasets opened with the SQL they hold
    QString emptyRefusal;        // shown (dataset closed again) when the dataset comes back empty
    bool disablesMain = false;   // the window opened re-enables the main window when it closes
};
// The items whose commands are the administrator's alone (initialisation, the opening balances,
// stocktaking, the stock update, restore, month and year end).
const QStringList &administratorMenuKeys();
// Null for keys without steps of their own.
const MenuStep *findMenuStep(const QString &key);

// Dataset part of a step; false (dataset closed) when an empty result refuses the command.
bool prepareMenuDataset(Tfrdm &dm, const MenuStep &step);

// Whether the domestic and the export business are switched on in the options.
struct BusinessScope {
    bool saleIn = true;
    bool exportOn = true;
};
BusinessScope readBusinessScope(Connection &c);

// The state of the menus, toolbar and navigator for one operator: every item starts enabled,
// then the first-character rule, the operator's menu rights and the administrator's own items (not
// for the administrator) and the business scope apply.
struct MenuPlan {
    QMap<QString, bool> enabled; // every key of the main menu
    QSet<QString> hiddenMenus;   // top menus hidden by the business scope
    bool exportButtonsVisible = true;
    bool saleGroupsVisible = true;  // navigator groups 内销业务 and 帐务管理
    bool exportGroupVisible = true; // navigator group 外销业务
    int groupTop[5] = {11, 140, 268, 388, 514};

    bool isEnabled(const QString &key) const { return enabled.value(key, true); }
    // The item and its top menu are enabled, and the top menu is shown.
    bool reachable(const QString &key) const;
};
MenuPlan planMenus(const QString &operatorNo, const QMap<QString, bool> &menuRights, const BusinessScope &scope);

} // namespace mx
