/*
 * Describes the main menu and what running one of its items needs. There are three parts: a fixed
 * table of items and their top menus, a table of per-key preparation steps (rights, dataset SQL,
 * refusals), and the plan that decides what one operator may reach. Both tables are built once, on
 * first use, and handed out by reference, so the pointers the find functions return stay valid for
 * the whole run. Before it runs an item, a caller looks up its step, readies the dataset with
 * prepareMenuDataset and asks the MenuPlan built by planMenus from the operator number, his menu
 * rights and the business scope.
 */
#include "mainmenu.h"

#include "data/connection.h"
#include "data/dm.h"
#include "session.h"

#include <QSqlQuery>

namespace mx {

const std::vector<MainMenuItem> &mainMenuItems() {
    // A function-local static, so the table is built on the first call and shared by every later
    // one.
    static const std::vector<MainMenuItem> items = [] {
        std::vector<MainMenuItem> v;
        auto top = [&v](const char *key, const char *caption) {
            v.push_back({QString::fromLatin1(key), QString::fromUtf8(caption), QString()});
        };
        auto item = [&v](const char *key, const char *caption) {
            // The parent is the key's first two characters ("M5A" gives "M5"), so an item key must
            // be its top key plus one character.
            QString parent = QString::fromLatin1(key).left(2);
            v.push_back({QString::fromLatin1(key), QString::fromUtf8(caption), parent});
        };
        // The order of these calls is the menu order; the letter after "&" is the top menu's
        // accelerator.
        top("M1", "&S 系统管理");
        item("M11", "操作员管理");
        item("M12", "更换操作员");
        item("M13", "系统初始化");
        item("M14", "系统选项设置");
        item("M17", "唛头设置");
        item("M19", "退出系统");
        top("M2", "&L 基本资料");
        item("M21", "现金银行");
        item("M22", "厂家资料");
        item("M23", "样品资料");
        item("M24", "客户资料");
        item("M25", "员工资料");
        item("M26", "货运站资料");
        item("M27", "客户历史报价");
        top("M3", "&W 外销业务");
        item("M31", "查录报价单");
        item("M32", "查录订货单");
        item("M33", "查录出口单证");
        item("M34", "提醒订货单");
        top("M4", "&N 内销业务");
        item("M41", "进货单");
        item("M42", "进货退货单");
        item("M43", "内销订货单");
        item("M44", "销售单");
        item("M45", "销售退货单");
        item("M46", "收款单");
        item("M47", "付款单");
        item("M48", "转帐单");
        top("M5", "&T 内销业务汇总");
        item("M51", "进货汇总表");
        item("M52", "进货退货汇总");
        item("M53", "付款汇总表");
        item("M54", "厂家汇总表");
        item("M55", "厂家对帐表");
        item("M56", "销售汇总表");
        item("M57", "销售退货汇总表");
        item("M58", "收款汇总表");
        item("M59", "客户汇总表");
        item("M5A", "客户对帐表");
        item("M5B", "转帐汇总表");
        item("M5C", "现金银行流水帐");
        top("M6", "&Q 期初建帐");
        item("M61", "期初商品库存");
        item("M62", "期初现金银行");
        item("M63", "期初客户应收");
        item("M64", "期初供应商应付");
        top("M7", "&K 库存管理");
        item("M71", "库存盘点");
        item("M72", "库存盈亏表");
        item("M73", "库存资产表");
        item("M74", "更新库存量");
        top("M8", "&D 数据维护");
        item("M81", "数据索引整理");
        item("M82", "数据备份恢复");
        item("M83", "月度数据处理(月结)");
        item("M84", "年度数据处理(年结)");
        item("M85", "年度数据备份");
        top("M9", "&H 帮  助");
        item("M91", "版权声明");
        item("M92", "使用说明");
        item("M94", "产品推介");
        item("M95", "计算器");
        return v;
    }();
    return items;
}

// Linear search over the table; an unknown key gives nullptr.
const MainMenuItem *findMainMenuItem(const QString &key) {
    for (const MainMenuItem &i : mainMenuItems())
        if (i.key == key)
            return &i;
    return nullptr;
}

QString topMenuOf(const QString &key) {
    const MainMenuItem *i = findMainMenuItem(key);
    if (!i)
        return QString();
    // "M5A" gives its parent "M5"; "M3" has no parent and gives itself; an unknown key has already
    // given an empty string.
    return i->parent.isEmpty() ? i->key : i->parent;
}

namespace {

// Called only once, from findMenuStep's static; a key not pushed here has no step and findMenuStep
// returns null for it.
std::vector<MenuStep> buildSteps() {
    std::vector<MenuStep> v;
    // A step that disables the main window, optionally naming a dataset opened with the SQL it
    // holds and a rights key whose view right is tested.
    auto modeless = [&v](const char *key, const char *dataset = nullptr, const char *viewRight = nullptr) {
        MenuStep s;
        s.key = QString::fromLatin1(key);
        s.disablesMain = true;
        if (dataset)
            s.dataset = QString::fromLatin1(dataset);
        if (viewRight)
            s.viewRight = QString::fromLatin1(viewRight);
        v.push_back(s);
    };
    // A document list's step: the table name doubles as the view-right key. With a dataset, e.g.
    // ("M31", "53", "bjlist", "AQbjlist"), the step's SQL becomes {"SELECT * from bjlist"}, so
    // prepareMenuDataset resets and reopens AQbjlist.
    auto docList = [&v](const char *key, const char *billType, const char *table, const char *dataset) {
        MenuStep s;
        s.key = QString::fromLatin1(key);
        s.billType = QString::fromLatin1(billType);
        s.viewRight = QString::fromLatin1(table);
        // a list of its own rows opens them itself
        if (dataset) {
            s.dataset = QString::fromLatin1(dataset);
            s.sql = {QStringLiteral("SELECT * from ") + QString::fromLatin1(table)};
        }
        s.disablesMain = true;
        v.push_back(s);
    };

    // 系统管理
    modeless("M14");
    modeless("M17");
    // 基本资料
    modeless("M21", "AQbank");
    modeless("M22", "AQprovider", "provider");
    modeless("M23");
    modeless("M24", nullptr, "customer");
    modeless("M25", "AQemployee");
    modeless("M26", "Aqfreight");
    modeless("M27", "Aqcustomer", "cproduct");
    // v.back() is the M27 step just pushed; Aqcproduct is opened alongside with its own SQL.
    v.back().alsoOpen = {QStringLiteral("Aqcproduct")};
    // 外销业务
    docList("M31", "53", "bjlist", "AQbjlist");
    docList("M32", "10", "planlist", "AQplanlist");
    docList("M33", "51", "outwlist", "AQoutwlist");
    {
        // The reminder list shows export orders like 查录订货单, so it asks the same view right.
        MenuStep s;
        s.key = QStringLiteral("M34");
        s.viewRight = QStringLiteral("planlist");
        s.dataset = QStringLiteral("AQplanlist");
        // The two entries become two SQL lines with p1 bound to true. emptyRefusal makes
        // prepareMenuDataset refuse when no order is flagged for reminding.
        s.sql = {QStringLiteral("SELECT * from planlist"), QStringLiteral("WHERE awake=:p1")};
        s.params = {{QStringLiteral("p1"), true}};
        s.emptyRefusal = QStringLiteral("查无提醒订货单!");
        s.disablesMain = true;
        v.push_back(s);
    }
    // 内销业务: each list reads its own kind's rows
    docList("M41", "02", "inlist", nullptr);
    docList("M42", "06", "inbacklist", nullptr);
    docList("M43", "03", "dhlist", nullptr);
    docList("M44", "01", "outlist", nullptr);
    docList("M45", "05", "outbacklist", nullptr);
    docList("M46", "13", "getlist", nullptr);
    docList("M47", "14", "putlist", nullptr);
    docList("M48", "28", "tranlist", nullptr);
    // 内销业务汇总: no rights test
    for (const char *k : {"M51", "M52", "M53", "M54", "M55", "M56", "M57", "M58", "M59", "M5A", "M5B", "M5C"})
        modeless(k);
    // 期初建帐: administrator only
    {
        MenuStep s;
        s.key = QStringLiteral("M61");
        s.adminOnly = true;
        s.dataset = QStringLiteral("AQproduct");
        // Only products whose pvintno is not empty are loaded.
        s.sql = {QStringLiteral("SELECT * from product"), QStringLiteral("where pvintno<>''")};
        s.disablesMain = true;
        v.push_back(s);
    }
    // Each pair goes through modeless, then the step it just pushed is marked administrator-only.
    for (auto [key, ds] : {std::pair{"M62", "AQbank"}, std::pair{"M63", "Aqcustomer"}, std::pair{"M64", "AQprovider"}}) {
        modeless(key, ds);
        v.back().adminOnly = true;
    }
    // 数据维护
    {
        // M82 has no dataset and leaves disablesMain false; its step only carries the
        // administrator test.
        MenuStep s;
        s.key = QStringLiteral("M82");
        s.adminOnly = true;
        v.push_back(s);
    }
    // 帮助: the brochure is shown with the main window disabled
    modeless("M94");
    return v;
}

} // namespace

// planMenus disables these keys for every operator but the administrator, after his menu rights
// are applied, so no rights row can enable them.
const QStringList &administratorMenuKeys() {
    static const QStringList keys = {QStringLiteral("M13"), QStringLiteral("M61"), QStringLiteral("M62"),
                                     QStringLiteral("M63"), QStringLiteral("M64"), QStringLiteral("M71"),
                                     QStringLiteral("M74"), QStringLiteral("M82"), QStringLiteral("M83"),
                                     QStringLiteral("M84")};
    return keys;
}

const MenuStep *findMenuStep(const QString &key) {
    static const std::vector<MenuStep> steps = buildSteps();
    for (const MenuStep &s : steps)
        if (s.key == key)
            return &s;
    return nullptr;
}

// Returns true without touching anything when the step names no dataset or the data module has
// none by that name. With SQL lines, the dataset is closed and its SQL and parameters are replaced
// before opening. Without them it is opened only if inactive, so an already open dataset keeps its
// rows.
bool prepareMenuDataset(Tfrdm &dm, const MenuStep &step) {
    if (step.dataset.isEmpty())
        return true;
    Dataset *ds = dm.dataset(step.dataset);
    if (!ds)
        return true;
    if (!step.sql.isEmpty()) {
        ds->close();
        ds->clearSql();
        for (const QString &line : step.sql)
            ds->addSql(line);
        ds->clearParams();
        for (auto it = step.params.cbegin(); it != step.params.cend(); ++it)
            ds->setParam(it.key(), it.value());
    }
    if (!ds->isActive())
        ds->open();
    // Only steps with an emptyRefusal can refuse; their alsoOpen datasets are then left unopened.
    if (!step.emptyRefusal.isEmpty() && ds->isEmpty()) {
        ds->close();
        return false;
    }
    // Names the data module does not know are skipped.
    for (const QString &name : step.alsoOpen)
        if (Dataset *more = dm.dataset(name); more && !more->isActive())
            more->open();
    return true;
}

// With no config row both switches keep their default of true.
BusinessScope readBusinessScope(Connection &c) {
    BusinessScope s;
    QSqlQuery q = c.exec(QStringLiteral("select saleinbj, exportbj from config"));
    if (q.next()) {
        // a missing value counts as switched on, as on a new system
        s.saleIn = q.value(0).isNull() || q.value(0).toBool();
        s.exportOn = q.value(1).isNull() || q.value(1).toBool();
    }
    return s;
}

// "M44" is checked under "M4": false if M4 is hidden, else both M44 and M4 must be enabled. An
// unknown key gets an empty top, which is never hidden, and isEnabled defaults to true, so it
// counts as reachable.
bool MenuPlan::reachable(const QString &key) const {
    const QString top = topMenuOf(key);
    if (hiddenMenus.contains(top))
        return false;
    return isEnabled(key) && isEnabled(top);
}

MenuPlan planMenus(const QString &operatorNo, const QMap<QString, bool> &menuRights, const BusinessScope &scope) {
    MenuPlan p;
    // Every key starts enabled; the rules below only switch keys off, or set them from rights
    // rows.
    for (const MainMenuItem &i : mainMenuItems())
        p.enabled.insert(i.key, true);

    // An operator whose number does not start like the administrator's loses both businesses.
    if (operatorNo.left(1) != kAdministratorNo.left(1)) {
        p.exportButtonsVisible = false;
        p.enabled[QStringLiteral("M3")] = false;
        p.enabled[QStringLiteral("M4")] = false;
    }

    // The administrator ignores rights rows and keeps his own items. For everyone else, rows apply
    // after the first-character rule and can set M3 or M4 again; rows for keys outside the menu
    // are ignored.
    if (operatorNo != kAdministratorNo) {
        for (auto it = menuRights.cbegin(); it != menuRights.cend(); ++it)
            if (p.enabled.contains(it.key()))
                p.enabled[it.key()] = it.value();
        // what only the administrator runs is never offered to another operator, whatever his rows
        for (const QString &key : administratorMenuKeys())
            p.enabled[key] = false;
    }

    // Visible navigator groups fill the slots from the top, in their order.
    const bool groupShown[5] = {true, scope.saleIn, scope.saleIn, scope.exportOn, true};
    if (!scope.saleIn)
        for (const char *k : {"M4", "M5", "M6", "M7"})
            p.hiddenMenus.insert(QString::fromLatin1(k));
    if (!scope.exportOn) {
        p.hiddenMenus.insert(QStringLiteral("M3"));
        p.exportButtonsVisible = false;
    }
    p.saleGroupsVisible = scope.saleIn;
    p.exportGroupVisible = scope.exportOn;
    // Shown groups take the slots in order. With domestic off and export on, groups 0, 3 and 4 get
    // 11, 140 and 268; the hidden groups 1 and 2 keep the struct's defaults.
    static const int slotTops[5] = {11, 140, 268, 388, 514};
    int slot = 0;
    for (int g = 0; g < 5; ++g)
        if (groupShown[g])
            p.groupTop[g] = slotTops[slot++];
    return p;
}

} // namespace mx
