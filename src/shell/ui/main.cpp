/*
 * Builds and runs the program's main window: a menu bar from the menu item list, a toolbar, a
 * navigator of five group pages beside a background picture, and three status panels. FormShow
 * opens the database, shows the splash if configured and logs in. After that, applyOperator turns
 * the operator's rights into a menu plan that enables or hides menu items, buttons, pictures,
 * links and group selectors. Each of these controls ends in runMenu, which checks rights again,
 * prepares the item's dataset, runs the registered command and ties any windows it opened to the
 * main window. The shared session's FirstActivate flag and m_ended control when start-up reminders
 * run and how a close ends the program.
 */
#include "main.h"

#include "About.h"
#include "commands.h"
#include "company.h"
#include "flash.h"
#include "mainwidgets.h"
#include "password.h"
#include "prompts.h"
#include "start.h"
#include "windowkit.h"

#include "admin/backup.h"
#include "admin/rights.h"
#include "data/connection.h"
#include "data/dm.h"
#include "data/errors.h"
#include "data/lastfolder.h"
#include "shell/dateformat.h"
#include "shell/displayformats.h"
#include "shell/login.h"
#include "shell/session.h"
#include "shell/startup.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QChildEvent>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QProgressDialog>
#include <QSet>
#include <QSplitter>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

namespace mx {

namespace {

// Warning and information texts, shown through warn and inform by the menu, operator-switch,
// reminder and exit-backup code below.
const QString kNoViewRight = QStringLiteral("该用户无查看权限！");
const QString kAdminOnly = QStringLiteral("该用户无权使用此功能！");
const QString kOperatorBusy = QStringLiteral("还有程序未退出,请先退出所有程序后再交换操作员!");
const QString kContactsDue = QStringLiteral("最近有部分客户联系事务,请到客户联系记录查询!");
const QString kOrdersDue = QStringLiteral("最近有部分客户订货单即将交货,请到订单查询!");
const QString kBackupTitle = QStringLiteral("是否备份数据?");
const QString kBackupQuestion = QStringLiteral("若系统正常,则选择[是],否则选择[否]");
const QString kBanner = QStringLiteral(
    "Marvix样品贸易管理→面向贸易公司的业务管理,样品资料、样品图片、报价单、订货单、进货单、销售发货......");
const QString kSecondPanel = QStringLiteral("面向贸易公司的样品、报价、订货、进销存与帐务管理");

// These three buttons are shown or hidden together by plan.exportButtonsVisible, separately from
// whether their rights enable them.
const QStringList kExportButtons = {QStringLiteral("ToolButton4"), QStringLiteral("ToolButton5"),
                                    QStringLiteral("ToolButton6")};

// Returns null for any widget that is not the main window, so the commands below then do nothing.
Tfrmain *asMain(QWidget *w) { return qobject_cast<Tfrmain *>(w); }

} // namespace

// Each command receives the widget it is run on. Commands that need the main window do nothing
// when they are given another widget, while M19 closes whatever widget it is given.
void registerShellCommands() {
    CommandTable &t = CommandTable::instance();
    t.set(QStringLiteral("M12"), [](QWidget *w) {
        if (Tfrmain *m = asMain(w))
            m->M12Click();
    });
    t.set(QStringLiteral("M19"), [](QWidget *w) {
        if (w)
            w->close();
    });
    t.set(QStringLiteral("M91"), [](QWidget *w) {
        if (Tfrmain *m = asMain(w))
            m->showAbout();
    });
    t.set(QStringLiteral("M92"), [](QWidget *w) {
        if (Tfrmain *m = asMain(w))
            m->openHelp();
    });
    t.set(QStringLiteral("M94"), [](QWidget *w) {
        if (Tfrmain *m = asMain(w))
            m->showBrochure();
    });
    t.set(QStringLiteral("M95"), [](QWidget *w) {
        if (Tfrmain *m = asMain(w))
            m->startCalculator();
    });
}

// When the guard is already held, the error is shown without a parent window and false tells the
// caller not to go on.
bool checkSingleInstance(SingleInstanceGuard &guard) {
    if (guard.acquire())
        return true;
    Prompts::current().message(nullptr, Prompts::Error, SingleInstanceGuard::alreadyRunningTitle(),
                               guard.refusalText());
    return false;
}

// ---- construction

Tfrmain::Tfrmain(Tfrdm &dm, QWidget *parent) : QMainWindow(parent), m_dm(dm) {
    setObjectName(QStringLiteral("frmain"));
    // The default hooks use the real date, a modal exec and an application exit. today() still
    // falls back to the current date if its hook is emptied.
    m_hooks.today = [] { return QDate::currentDate(); };
    m_hooks.execModal = [](QDialog &d) { return d.exec(); };
    m_hooks.terminate = [] { QCoreApplication::exit(0); };

    setWindowTitle(kMainTitle + QStringLiteral("-操作员:"));
    setWindowIcon(mainIcon(QStringLiteral("app"), 64));
    resize(1024, 720);
    registerShellCommands();

    buildMenus();
    buildToolbar();
    buildNavigator();
    buildStatusBar();

    // FormCreate: a fresh session
    Session &s = session();
    s.OperatorNo.clear();
    s.rmxm.clear();
    // FirstActivate stays "F" until FormShow finishes a successful login, so activations before
    // that do not trigger the start-up reminders.
    s.FirstActivate = QStringLiteral("F");
}

Tfrmain::~Tfrmain() = default;

QDate Tfrmain::today() const { return m_hooks.today ? m_hooks.today() : QDate::currentDate(); }

void Tfrmain::buildMenus() {
    QMenuBar *bar = menuBar();
    QMenu *current = nullptr;
    // The list order matters: an item with an empty parent opens a new top menu, and the items
    // after it go into that menu until the next top item. An item that comes before any top menu
    // is dropped.
    for (const MainMenuItem &item : mainMenuItems()) {
        if (item.parent.isEmpty()) {
            current = bar->addMenu(item.caption);
            current->setObjectName(item.key);
            m_menuItems.insert(item.key, current->menuAction());
            continue;
        }
        if (!current)
            continue;
        if (item.key == QLatin1String("M13") || item.key == QLatin1String("M19") || item.key == QLatin1String("M61") ||
            item.key == QLatin1String("M83") || item.key == QLatin1String("M94") || item.key == QLatin1String("M46") ||
            item.key == QLatin1String("M34"))
            current->addSeparator();
        QAction *a = current->addAction(item.caption);
        // M83 is the only key whose action gets a lower-case object name; every other action is
        // named by its key.
        a->setObjectName(item.key == QLatin1String("M83") ? QStringLiteral("m83") : item.key);
        const QString key = item.key;
        connect(a, &QAction::triggered, this, [this, key] { runMenu(key); });
        // Both top menus (through their menu actions) and their items are stored by key, and
        // applyMenuPlan enables them all from that map.
        m_menuItems.insert(item.key, a);
    }
}

void Tfrmain::buildToolbar() {
    ToolBar1 = addToolBar(QStringLiteral("ToolBar1"));
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    ToolBar1->setIconSize(QSize(36, 36));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    ToolBar1->setStyleSheet(QStringLiteral(
        "QToolBar { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #fbfdff, stop:1 #dbe7f5);"
        " border-bottom: 1px solid #9fb8d6; spacing: 2px; padding: 2px 6px; }"
        "QToolButton { padding: 2px 8px; border: 1px solid transparent; border-radius: 4px; min-width: 56px; }"
        "QToolButton:hover { border-color: #e0a830; background: #fff4d0; }"
        "QToolButton:pressed { background: #ffe29a; }"));

    struct Button {
        const char *name, *caption, *picture, *key;
    };
    // The array order is the toolbar order, so ToolButton10 (如何开始, which has no menu key) sits
    // before ToolButton9.
    const Button buttons[] = {
        {"ToolButton1", "样品资料", "sample", "M23"},       {"ToolButton2", "厂家资料", "provider", "M22"},
        {"ToolButton3", "客户资料", "customer", "M24"},     {"ToolButton4", "报价单", "quotation", "M31"},
        {"ToolButton5", "订货单", "order", "M32"},          {"ToolButton6", "出口单证", "exportdoc", "M33"},
        {"ToolButton8", "计算器", "calculator", "M95"},     {"ToolButton10", "如何开始", "quickstart", nullptr},
        {"ToolButton9", "退出", "exit", "M19"},
    };
    for (const Button &b : buttons) {
        // A separator goes before the calculator button and after the last button, so the document
        // buttons, the tools and the checkbox form three groups.
        if (QLatin1String(b.name) == QLatin1String("ToolButton8"))
            ToolBar1->addSeparator();
        QAction *a = ToolBar1->addAction(mainIcon(QString::fromLatin1(b.picture), 48), QString::fromUtf8(b.caption));
        a->setObjectName(QString::fromLatin1(b.name));
        if (b.key) {
            const QString key = QString::fromLatin1(b.key);
            connect(a, &QAction::triggered, this, [this, key] { runMenu(key); });
            // 退出's menu right enables or disables its menu item only: the button stays
            if (key != QLatin1String("M19"))
                m_buttonKeys.insert(a->objectName(), key);
        } else {
            connect(a, &QAction::triggered, this, &Tfrmain::showQuickStart);
        }
        m_toolButtons.insert(QString::fromLatin1(b.name), a);
    }
    ToolBar1->addSeparator();
    CheckBox1 = new QCheckBox(QStringLiteral("导航窗口"), ToolBar1);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setChecked(true);
    // The checkbox shows and hides the navigator splitter, and setNavigatorVisible keeps the box
    // in step when it is called directly.
    connect(CheckBox1, &QCheckBox::toggled, this, &Tfrmain::setNavigatorVisible);
    ToolBar1->addWidget(CheckBox1);
}

// entries pairs a picture with "key|caption", and lines pairs a menu key with its text. A line
// with an empty key is plain text: it gets no click connection and no entry in m_links, so the
// menu plan never disables it.
QWidget *Tfrmain::buildPage(int index, const QString &caption, const QList<QPair<QString, QString>> &entries,
                            const QList<QPair<QString, QString>> &lines) {
    auto *page = new GroupPage(Panel8);
    // The pages are named PAN1 to PAN5 from their zero-based index.
    page->setObjectName(QStringLiteral("PAN%1").arg(index + 1));
    auto *v = new QVBoxLayout(page);
    v->setContentsMargins(40, 34, 40, 30);
    v->setSpacing(10);

    auto *banner = new QLabel(kBanner, page);
    banner->setWordWrap(true);
    QFont bf = banner->font();
    bf.setBold(true);
    bf.setPointSizeF(bf.pointSizeF() * 1.15);
    banner->setFont(bf);
    banner->setStyleSheet(QStringLiteral("color: #1a3c6e;"));
    v->addWidget(banner);

    auto *title = new QLabel(caption, page);
    QFont tf = title->font();
    tf.setBold(true);
    tf.setPointSizeF(tf.pointSizeF() * 1.8);
    title->setFont(tf);
    title->setStyleSheet(QStringLiteral("color: #c25400; padding-top: 6px;"));
    v->addWidget(title);

    auto *rule = new QFrame(page);
    rule->setFrameShape(QFrame::HLine);
    rule->setStyleSheet(QStringLiteral("color: #e0a830;"));
    v->addWidget(rule);

    auto *row = new QHBoxLayout;
    row->setSpacing(36);
    for (const auto &[picture, keyAndCaption] : entries) {
        const QString key = keyAndCaption.section(QLatin1Char('|'), 0, 0);
        // section from field 1 onwards keeps everything after the first '|', so a caption may
        // itself contain '|'.
        const QString cap = keyAndCaption.section(QLatin1Char('|'), 1);
        auto *e = new NavPicture(picture, cap, page);
        e->setObjectName(QStringLiteral("entry_") + key);
        connect(e, &NavPicture::clicked, this, [this, key] { runMenu(key); });
        m_entries.insert(key, e);
        row->addWidget(e);
    }
    row->addStretch(1);
    v->addSpacing(8);
    v->addLayout(row);
    v->addSpacing(14);

    for (const auto &[key, text] : lines) {
        auto *l = new NavLine(text, !key.isEmpty(), page);
        if (!key.isEmpty()) {
            l->setObjectName(QStringLiteral("link_") + key);
            connect(l, &NavLine::clicked, this, [this, key] { runMenu(key); });
            m_links.insert(key, l);
        }
        v->addWidget(l);
    }
    v->addStretch(1);
    return page;
}

// Image1 is the central widget behind a splitter. On the left is a column of five group selectors,
// and on the right a panel stacks the five pages. m_selectors and m_pages are filled in the same
// order, and selectGroup and applyMenuPlan rely on index i meaning the same group in both.
void Tfrmain::buildNavigator() {
    Image1 = new BackgroundPicture(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    connect(Image1, &BackgroundPicture::setPictureRequested, this, &Tfrmain::chooseBackgroundPicture);
    setCentralWidget(Image1);

    auto *outer = new QHBoxLayout(Image1);
    outer->setContentsMargins(0, 0, 0, 0);
    m_splitter = new QSplitter(Qt::Horizontal, Image1);
    m_splitter->setObjectName(QStringLiteral("Splitter1"));
    m_splitter->setHandleWidth(4);
    m_splitter->setChildrenCollapsible(false);
    outer->addWidget(m_splitter);

    Panel1 = new NavColumn(m_splitter);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedWidth(185);
    const char *groups[5][2] = {{"grp_basic", "基本资料"},
                                {"grp_domestic", "内销业务"},
                                {"grp_accounts", "帐务管理"},
                                {"grp_export", "外销业务"},
                                {"grp_system", "系统管理"}};
    // These are only the starting tops: applyMenuPlan moves every selector to plan.groupTop once
    // an operator is applied.
    const int tops[5] = {11, 140, 268, 388, 514};
    for (int i = 0; i < 5; ++i) {
        auto *sel = new NavSelector(QString::fromLatin1(groups[i][0]), QString::fromUtf8(groups[i][1]), Panel1);
        sel->setObjectName(QStringLiteral("PC0%1").arg(i + 1));
        sel->move(8, tops[i]);
        connect(sel, &NavSelector::clicked, this, [this, i] { selectGroup(i); });
        m_selectors << sel;
    }

    Panel8 = new QWidget(m_splitter);
    Panel8->setObjectName(QStringLiteral("Panel8"));
    Panel8->setAttribute(Qt::WA_TranslucentBackground);
    auto *stack = new QVBoxLayout(Panel8);
    stack->setContentsMargins(0, 0, 0, 0);
    auto e = [](const char *picture, const char *key, const char *caption) {
        return QPair<QString, QString>(QString::fromLatin1(picture),
                                       QString::fromLatin1(key) + QLatin1Char('|') + QString::fromUtf8(caption));
    };
    auto l = [](const char *key, const char *text) {
        return QPair<QString, QString>(QString::fromLatin1(key), QString::fromUtf8(text));
    };
    m_pages << buildPage(0, QStringLiteral("基本资料"),
                         {e("sample", "M23", "样品资料"), e("customer", "M24", "客户资料"), e("provider", "M22", "厂家资料")},
                         {l("", "◎样品资料-提供产品资料及图片录入、修改和查询"),
                          l("", "◎客户资料-提供客户资料的录入、查询；客户留底样品管理；历史报表查询；客户联系记事本和相关资料"),
                          l("", "◎厂家资料-提供厂家资料和样品的录入、查询")});
    m_pages << buildPage(1, QStringLiteral("内销业务"),
                         {e("purchase", "M41", "进货单"), e("sales", "M44", "销售单"), e("domorder", "M43", "内销订货单")},
                         {l("M51", "☆进货汇总表-对进货单进行统计汇总"), l("M56", "☆销售汇总表-对销售单进行统计汇总"),
                          l("M55", "☆厂家对帐表-对某厂家的所有业务进行统计"),
                          l("M5A", "☆客户对帐表-对某客户的所有业务进行统计")});
    m_pages << buildPage(2, QStringLiteral("帐务管理"),
                         {e("receipt", "M46", "收款单"), e("payment", "M47", "付款单"), e("transfer", "M48", "转帐单")},
                         {l("M58", "☆收款汇总表-对收款单进行统计汇总"), l("M53", "☆付款汇总表-对付款单进行统计汇总"),
                          l("M5B", "☆转帐汇总表-对转帐单进行统计汇总"),
                          l("M5C", "☆现金银行流水帐-对所有资金往来进行汇总")});
    m_pages << buildPage(3, QStringLiteral("外销业务"),
                         {e("quotation", "M31", "报价单"), e("order", "M32", "订货单"), e("exportdoc", "M33", "出口单证")},
                         {l("", "☆报价单-从样品库选择快速报价"), l("", "☆订货单-制作客户订单和厂家定货单"),
                          l("", "☆出口单证-制作产品发货时所需的报关装箱单、出口合同、形式发票和商业发票等各种单证")});
    m_pages << buildPage(4, QStringLiteral("系统管理"),
                         {e("settings", "M14", "系统设置"), e("operators", "M11", "操作员权限"), e("help", "M92", "帮助使用")},
                         {l("", "№系统设置-设置系统各种预定数据,以协助各功能的实现和提高效率"),
                          l("", "№操作员权限-提供操作员的新增、删除、修改和权限设置功能"),
                          l("", "№帮助使用-软件的祥细使用说明")});
    // Hidden widgets take no room in a layout, so the one page that selectGroup leaves visible
    // fills the panel.
    for (QWidget *p : m_pages)
        stack->addWidget(p);
    // Extra width goes to the page panel, while the navigator column keeps its fixed 185 px.
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    selectGroup(0);
}

void Tfrmain::buildStatusBar() {
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    // The first two panels have fixed widths. The third has only a minimum width and a stretch of
    // 1, so it takes the rest of the bar. FormShow writes the slogan in panel 0 and the date in
    // panel 2.
    const int widths[3] = {460, 420, 50};
    for (int i = 0; i < 3; ++i) {
        auto *panel = new QLabel(bar);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i + 1));
        if (i < 2)
            panel->setFixedWidth(widths[i]);
        else
            panel->setMinimumWidth(widths[i]);
        bar->addWidget(panel, i == 2 ? 1 : 0);
        m_panels << panel;
    }
    m_panels[1]->setText(kSecondPanel);
}

QWidget *Tfrmain::navigatorColumn() const { return Panel1; }

// ---- start-up

bool Tfrmain::FormShow() {
    Session &s = session();
    m_panels[0]->setText(slogan());
    // the date in the program's own short format, not the system's words
    m_panels[2]->setText(QStringLiteral("当前日期:") + dateToText(today()));

    try {
        if (!m_dm.ADOCon.isOpen())
            openDatabaseAtStart(m_dm, loadDbSettings(programFolder()));
    } catch (const std::exception &e) {
        reportError(e, QStringLiteral("Tfrmain"));
        endProgram();
        return false;
    }
    const DbSettings &db = m_dm.ADOCon.settings();
    // A PostgreSQL connection is recorded by its database name, any other by its file path.
    s.DatabasePath = db.isPostgres() ? db.database : db.path;

    if (configFlag(m_dm, QStringLiteral("flashbj"))) {
        TFrflash splash(m_dm, this);
        m_hooks.execModal(splash);
    }
    if (!m_dm.ATcompany->isActive())
        m_dm.ATcompany->open();
    useIsoDateFormat();
    if (isYearEndReminderDay(today()))
        inform(this, yearEndReminderText());

    if (!login())
        return false;

    const QString picture = applyConfigOptions(m_dm);
    // The date is written again because the first text was made before useIsoDateFormat and the
    // config options were applied.
    m_panels[2]->setText(QStringLiteral("当前日期:") + dateToText(today()));
    // A configured picture that is missing or unreadable is skipped with no warning, which leaves
    // the default background.
    if (!picture.isEmpty() && QFileInfo(picture).isFile()) {
        const QPixmap pm(picture);
        if (!pm.isNull())
            Image1->setPicture(pm);
    }
    selectGroup(0);
    s.FirstActivate = QStringLiteral("T");
    return true;
}

void Tfrmain::FormActivate() {
    Session &s = session();
    if (s.FirstActivate != QLatin1String("T") || m_ended)
        return;
    // The flag is cleared before any dialog opens, because the dialogs below cause new activations
    // that would otherwise run these reminders again.
    s.FirstActivate = QStringLiteral("F");
    // The quick start opens unless the "startbj" config option is true.
    if (!readConfig(m_dm, QStringLiteral("startbj")).toBool())
        showQuickStart();
    if (contactReminderDue(m_dm.ADOCon, today()))
        inform(this, kContactsDue);
    if (orderReminderDue(m_dm.ADOCon, today()))
        inform(this, kOrdersDue);
}

// ---- login and operator

bool Tfrmain::login() {
    TFrpassword dlg(m_dm, this);
    const int result = m_hooks.execModal(dlg);
    // A cancelled or failed login ends the whole program. This also applies when login is called
    // from M12Click to switch operators.
    if (result != QDialog::Accepted || !dlg.succeeded()) {
        endProgram();
        return false;
    }
    m_loggedIn = true;
    setWindowTitle(kMainTitle + QStringLiteral("-操作员:") + session().rmxm);
    applyOperator();
    return true;
}

void Tfrmain::applyOperator() {
    const QString op = session().OperatorNo;
    // An administrator is planned with an empty rights map, and planMenus decides what that means.
    const QMap<QString, bool> rights = isAdministrator(op) ? QMap<QString, bool>() : menuRights(m_dm.ADOCon, op);
    MenuPlan plan = planMenus(op, rights, readBusinessScope(m_dm.ADOCon));
    // an item whose window the view right would refuse is not offered; the window's check stays
    for (auto it = plan.enabled.begin(); it != plan.enabled.end(); ++it)
        if (const MenuStep *step = findMenuStep(it.key());
            step && !step->viewRight.isEmpty() && !allowed(m_dm.ADOCon, op, step->viewRight, Right::View))
            it.value() = false;
    applyMenuPlan(plan);
}

// Each menu item and its top menu are enabled by the plan. Visibility is set only for top menus
// and for keys missing from the menu item list, so child items keep their visibility. The buttons,
// pictures and links follow plan.reachable for the key they run.
void Tfrmain::applyMenuPlan(const MenuPlan &plan) {
    for (auto it = m_menuItems.cbegin(); it != m_menuItems.cend(); ++it) {
        it.value()->setEnabled(plan.isEnabled(it.key()));
        // the top menu itself too: enabling the main window again after a window closes enables
        // every menu it did not disable itself, and the menu its action with it
        if (QMenu *m = it.value()->menu())
            m->setEnabled(plan.isEnabled(it.key()));
        if (!findMainMenuItem(it.key()) || findMainMenuItem(it.key())->parent.isEmpty())
            it.value()->setVisible(!plan.hiddenMenus.contains(it.key()));
    }
    // a button, picture or link opens what its menu item opens, so it is usable only where that
    // item can be reached: the item and its top menu enabled
    for (auto it = m_buttonKeys.cbegin(); it != m_buttonKeys.cend(); ++it)
        if (QAction *b = m_toolButtons.value(it.key()))
            b->setEnabled(plan.reachable(it.value()));
    for (const QString &name : kExportButtons)
        if (QAction *b = m_toolButtons.value(name))
            b->setVisible(plan.exportButtonsVisible);
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it)
        it.value()->setEnabled(plan.reachable(it.key()));
    for (auto it = m_links.cbegin(); it != m_links.cend(); ++it)
        it.value()->setEnabled(plan.reachable(it.key()));

    // The basic and system groups are always shown. The domestic and accounts groups follow
    // saleGroupsVisible, and the export group follows exportGroupVisible. If the group on screen
    // becomes hidden, the navigator goes back to group 0.
    const bool shown[5] = {true, plan.saleGroupsVisible, plan.saleGroupsVisible, plan.exportGroupVisible, true};
    for (int i = 0; i < 5; ++i) {
        m_selectors[i]->setVisible(shown[i]);
        m_selectors[i]->move(m_selectors[i]->x(), plan.groupTop[i]);
    }
    if (!shown[m_group])
        selectGroup(0);
}

namespace {
// The windows whose work the operator must leave first: the customers, the manufacturers, the
// catalogue and the export lists.
const QStringList kBusyWindows = {QStringLiteral("TFrcustomer"), QStringLiteral("TFrprovider"),
                                  QStringLiteral("TFrkcsp"), QStringLiteral("Tfrplanlist"),
                                  QStringLiteral("Tfroutwlist")};
} // namespace

// A switch is refused while any window holds the main window or any of the listed windows is open.
// On success, windows the new operator may not open are closed. A cancelled login here ends the
// program, through login.
void Tfrmain::M12Click() {
    // the windows open are asked, not the rows some of them read: one that holds the main window
    // or keeps the operator's work waits to be left
    if (!openerHolders(this).isEmpty() || WindowRegistry::instance().findFirst(kBusyWindows)) {
        inform(this, kOperatorBusy);
        return;
    }
    // what the operator before left open of the administrator's work is not the next one's
    closeAdministratorWindows();
    if (!login())
        return;
    closeWindowsNotForOperator();
}

// The plan is worked out again from the database on each call, so the answer follows the current
// operator's rights. A reachable key with no menu step is allowed.
bool Tfrmain::operatorMayUse(const QString &key) const {
    const QString op = session().OperatorNo;
    const QMap<QString, bool> rights = isAdministrator(op) ? QMap<QString, bool>() : menuRights(m_dm.ADOCon, op);
    if (!planMenus(op, rights, readBusinessScope(m_dm.ADOCon)).reachable(key))
        return false;
    const MenuStep *step = findMenuStep(key);
    if (!step)
        return true;
    if (step->adminOnly && !isAdministrator(op))
        return false;
    return step->viewRight.isEmpty() || allowed(m_dm.ADOCon, op, step->viewRight, Right::View);
}

void Tfrmain::closeWindowsNotForOperator() {
    // a window of a menu item the operator may not open is none of his: it goes
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w == this || !w->isVisible())
            continue;
        // Only windows that runMenu tagged with a menu key can be judged; untagged windows are
        // left open.
        const QString key = menuKeyOf(w);
        if (!key.isEmpty() && !operatorMayUse(key))
            w->close();
    }
}

void Tfrmain::endProgram() {
    // m_ended makes closeEvent accept without the backup question and stops FormActivate from
    // running its reminders.
    m_ended = true;
    m_dm.disconnectAll();
    hide();
    if (m_hooks.terminate)
        m_hooks.terminate();
}

// ---- menu commands

void Tfrmain::runMenu(const QString &key) {
    Session &s = session();
    const MenuStep *step = findMenuStep(key);
    if (step) {
        if (step->adminOnly && !s.isAdministrator()) {
            warn(this, kAdminOnly);
            return;
        }
        // the same test whichever control started the command; a refused item leaves the session
        // as it was
        if (!step->viewRight.isEmpty() && !allowed(m_dm.ADOCon, s.OperatorNo, step->viewRight, Right::View)) {
            warn(this, kNoViewRight);
            return;
        }
    }
    CommandTable &table = CommandTable::instance();
    const bool registered = table.has(key);
    if (step && (registered || !step->emptyRefusal.isEmpty())) {
        if (!prepareMenuDataset(m_dm, *step)) {
            inform(this, step->emptyRefusal);
            return;
        }
        if (!registered) {
            // no window to show it yet: leave nothing open behind
            if (Dataset *d = m_dm.dataset(step->dataset))
                d->close();
            return;
        }
    }
    if (!registered)
        return;

    const bool disable = step && step->disablesMain;
    // the windows open before: what the command opens beside them is its own
    QSet<QWidget *> before;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible())
            before.insert(w);
    if (disable)
        setEnabled(false);
    try {
        table.run(key, this);
    } catch (...) {
        // If the command throws, the main window is enabled again unless another window still
        // holds it, and the exception passes on to the caller.
        if (disable && openerHolders(this).isEmpty())
            setEnabled(true);
        throw;
    }
    QList<QWidget *> opened;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w != this && w->isVisible() && !before.contains(w) && w->windowType() != Qt::Popup &&
            w->windowType() != Qt::ToolTip)
            opened << w;
    // each window the command opened knows its menu item, and holds the main window when the
    // command disabled it: the main window comes back with the last of them
    const bool held = !isEnabled();
    for (QWidget *w : opened) {
        setMenuKeyOf(w, key);
        if (held)
            holdOpener(this, w);
    }
    // a command that opened no window leaves the main window usable, unless others hold it
    if (held && opened.isEmpty() && openerHolders(this).isEmpty())
        setEnabled(true);
}

void Tfrmain::showQuickStart() {
    TFrstart dlg(m_dm, this);
    m_hooks.execModal(dlg);
}

void Tfrmain::showAbout() {
    TAboutBox box(this);
    m_hooks.execModal(box);
}

void Tfrmain::showBrochure() {
    // The company window is opened without waiting and parented to the main window.
    auto *w = new TFrcompany(m_dm, this);
    w->show();
}

void Tfrmain::openHelp() {
    // The help file must sit in the program folder. A missing file and a file no program can open
    // give different warnings.
    const QString file = QDir(programFolder()).filePath(QStringLiteral("mxhelp.chm"));
    if (!QFileInfo(file).isFile()) {
        warn(this, QStringLiteral("找不到帮助文件 %1").arg(QDir::toNativeSeparators(file)));
        return;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(file)))
        warn(this, QStringLiteral("没有可以打开帮助文件 %1 的程序").arg(QDir::toNativeSeparators(file)));
}

void Tfrmain::startCalculator() {
    // The candidates are tried in order, and the first one found on the path that starts detached
    // ends the search.
    const QStringList candidates = {QStringLiteral("calc.exe"), QStringLiteral("gnome-calculator"),
                                    QStringLiteral("kcalc"),    QStringLiteral("galculator"),
                                    QStringLiteral("mate-calc"), QStringLiteral("xcalc")};
    for (const QString &name : candidates) {
        const QString exe = QStandardPaths::findExecutable(name);
        if (!exe.isEmpty() && QProcess::startDetached(exe, {}))
            return;
    }
    warn(this, QStringLiteral("找不到计算器程序"));
}

// ---- navigator and background

void Tfrmain::setNavigatorVisible(bool visible) {
    m_splitter->setVisible(visible);
    // Setting the box only when it differs stops the toggled signal from calling back into this
    // method.
    if (CheckBox1->isChecked() != visible)
        CheckBox1->setChecked(visible);
}

void Tfrmain::selectGroup(int index) {
    // An index outside the pages is ignored. The loop also indexes m_selectors, which
    // buildNavigator fills to the same count.
    if (index < 0 || index >= m_pages.size())
        return;
    m_group = index;
    for (int i = 0; i < m_pages.size(); ++i) {
        m_pages[i]->setVisible(i == index);
        m_selectors[i]->setTabStyle(i == index);
    }
}

void Tfrmain::chooseBackgroundPicture() {
    const QString file = rememberFileChoice(
        QFileDialog::getOpenFileName(this, QStringLiteral("设置背景图片"), fileDialogFolder(),
                                     QStringLiteral("图片 (*.jpg *.jpeg *.bmp *.png *.gif *.svg)")));
    if (file.isEmpty())
        return; // a cancelled dialog changes nothing
    setBackgroundPicture(file);
}

// Surrounding spaces are trimmed from the name. An unreadable file shows a warning and leaves both
// the picture and the "picfilename" config as they were; only a loaded picture is shown and saved.
void Tfrmain::setBackgroundPicture(const QString &fileName) {
    const QString name = fileName.trimmed();
    const QPixmap pm(name);
    if (pm.isNull()) {
        warn(this, QStringLiteral("无法读取图片文件 %1").arg(QDir::toNativeSeparators(name)));
        return;
    }
    Image1->setPicture(pm);
    writeConfig(m_dm, QStringLiteral("picfilename"), name);
}

// ---- window events

void Tfrmain::keepChildWindowsEnabled() {
    // Windows parented to the main window follow its disabled state. Enabling them again keeps
    // them usable while they hold the main window.
    for (QObject *o : children())
        if (auto *w = qobject_cast<QWidget *>(o); w && w->isWindow() && !w->isEnabled())
            w->setEnabled(true);
}

void Tfrmain::changeEvent(QEvent *e) {
    QMainWindow::changeEvent(e);
    if (e->type() == QEvent::EnabledChange && !isEnabled())
        keepChildWindowsEnabled();
}

bool Tfrmain::event(QEvent *e) {
    switch (e->type()) {
    // A window created while the main window is disabled is enabled as soon as it is polished, for
    // the same reason.
    case QEvent::ChildPolished:
        if (!isEnabled())
            if (auto *w = qobject_cast<QWidget *>(static_cast<QChildEvent *>(e)->child()); w && w->isWindow())
                w->setEnabled(true);
        break;
    case QEvent::WindowActivate:
        if (session().FirstActivate == QLatin1String("T"))
            QTimer::singleShot(0, this, &Tfrmain::FormActivate);
        break;
    default:
        break;
    }
    return QMainWindow::event(e);
}

// An ended program closes at once. A held main window refuses to close and brings its front window
// forward instead. Otherwise the program ends: the connections are dropped, a backup is offered,
// each backup message is shown, and the terminate hook runs.
void Tfrmain::closeEvent(QCloseEvent *e) {
    if (m_ended) {
        e->accept();
        return;
    }
    if (!isEnabled()) {
        // a list, master or summary window holds the main window: it is left through that window
        if (QWidget *front = frontOwnedWindow(this)) {
            front->raise();
            front->activateWindow();
        }
        e->ignore();
        return;
    }
    m_ended = true;
    // The settings are copied before disconnectAll, because the backup needs them after the
    // connection has closed.
    const DbSettings settings = m_dm.ADOCon.settings();
    m_dm.disconnectAll();
    if (Prompts::current().question(this, kBackupTitle, kBackupQuestion)) {
        ExitBackupResult r;
        {
            // on top while the backup runs, moving with it, gone before its result is shown
            QProgressDialog progress(QStringLiteral("正在备份数据,请稍候……"), QString(), 0, 1000, this);
            progress.setObjectName(QStringLiteral("exitBackupProgress"));
            progress.setWindowTitle(kBackupTitle);
            progress.setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint);
            progress.setWindowModality(Qt::WindowModal);
            progress.setMinimumDuration(0);
            progress.setAutoClose(false);
            progress.setAutoReset(false);
            progress.setValue(0);
            progress.show();
            // A new permille value moves the bar. An unchanged value still processes events, so
            // the progress dialog stays responsive during a long step.
            r = exitBackup(settings, programFolder(), today(), [&progress](int permille) {
                if (permille != progress.value())
                    progress.setValue(permille);
                else
                    QCoreApplication::processEvents();
            });
            progress.hide();
        }
        // a failure text breaks its line with "\r", which a message box shows as a blank
        for (QString m : r.messages)
            inform(this, m.replace(QLatin1Char('\r'), QLatin1Char('\n')));
    }
    e->accept();
    if (m_hooks.terminate)
        m_hooks.terminate();
}

} // namespace mx
