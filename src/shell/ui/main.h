#pragma once
#include "shell/mainmenu.h"

#include <QDate>
#include <QHash>
#include <QMainWindow>
#include <functional>

class QAction;
class QCheckBox;
class QDialog;
class QLabel;
class QMenu;
class QSplitter;
class QToolBar;

namespace mx {

class Tfrdm;
class NavPicture;
class NavSelector;
class NavLine;
class NavColumn;
class BackgroundPicture;
class SingleInstanceGuard;

inline const QString kMainTitle = QStringLiteral("Marvix样品贸易管理(V2009)");
inline const QString kApplicationTitle = QStringLiteral("样品贸易");

// The main window: start-up and the operator's login, the menus, toolbar and navigator from which
// every action starts, the first-activation reminders and the exit backup.
//
// Windows opened from here are created with the main window as parent and shown while it is
// disabled; the main window keeps its own child windows enabled, so only the main window itself
// stops taking input until the opened window re-enables it when it closes.
class Tfrmain : public QMainWindow {
    Q_OBJECT
public:
    // What the start and close sequences take from outside: today's date, the modal show of their
    // dialogs (splash, login, quick start, about box) and the end of the run.
    struct Hooks {
        std::function<QDate()> today;
        std::function<int(QDialog &)> execModal;
        std::function<void()> terminate;
    };

    explicit Tfrmain(Tfrdm &dm, QWidget *parent = nullptr);
    ~Tfrmain() override;

    Hooks &hooks() { return m_hooks; }
    Tfrdm &dm() const { return m_dm; }

    // The start-up once the window is shown: connection, splash, year-end reminder, login, options,
    // navigator. False when the run ends (no database, wrong password or 取消).
    bool FormShow();
    // The first activation: quick start and the two reminders; later activations do nothing.
    void FormActivate();
    // A main-menu key, from the menu, the toolbar or the navigator: the rights and preparation
    // steps, then the command table.
    void runMenu(const QString &key);
    // The login dialog, at start-up and for 更换操作员; false when the run ends.
    bool login();
    // 更换操作员: refused while a window holds the main window or a master window, the catalogue
    // or an export list is open; the next operator keeps no window he may not open.
    void M12Click();
    void showQuickStart();
    void showAbout();
    void showBrochure();
    void openHelp();
    void startCalculator();
    // 设置背景图片 with a chosen file: loads the picture and keeps its name in the options.
    void setBackgroundPicture(const QString &fileName);
    // 导航窗口: the navigator column, its splitter and the group pages together.
    void setNavigatorVisible(bool visible);
    // Shows group page i (0 = 基本资料 ... 4 = 系统管理).
    void selectGroup(int index);
    int currentGroup() const { return m_group; }
    bool isLoggedIn() const { return m_loggedIn; }
    // Whether the run has been ended (wrong password, 取消, closing).
    bool hasEnded() const { return m_ended; }

    // Controls, by the names the rights speak of.
    QAction *menuItem(const QString &key) const { return m_menuItems.value(key); }
    QAction *toolButton(const QString &name) const { return m_toolButtons.value(name); }
    NavPicture *navigatorEntry(const QString &key) const { return m_entries.value(key); }
    NavLine *navigatorLine(const QString &key) const { return m_links.value(key); }
    NavSelector *groupSelector(int index) const { return m_selectors.value(index); }
    QWidget *groupPage(int index) const { return m_pages.value(index); }
    QWidget *navigatorColumn() const;
    QSplitter *splitter() const { return m_splitter; }
    BackgroundPicture *backgroundPicture() const { return Image1; }
    QLabel *statusPanel(int index) const { return m_panels.value(index); }
    QCheckBox *navigatorCheckBox() const { return CheckBox1; }

    static QString slogan() { return QStringLiteral("Marvix软件，充分体现易用性、通用性，好用好便宜。"); }

protected:
    void closeEvent(QCloseEvent *e) override;
    void changeEvent(QEvent *e) override;
    bool event(QEvent *e) override;

private:
    void buildMenus();
    void buildToolbar();
    void buildNavigator();
    void buildStatusBar();
    QWidget *buildPage(int index, const QString &caption, const QList<QPair<QString, QString>> &entries,
                       const QList<QPair<QString, QString>> &lines);
    void applyOperator();
    void applyMenuPlan(const MenuPlan &plan);
    void endProgram();
    void chooseBackgroundPicture();
    void keepChildWindowsEnabled();
    // Whether the logged-in operator may open the menu item now (its item reachable, the view
    // right of its list, the administrator's own items).
    bool operatorMayUse(const QString &key) const;
    // After 更换操作员: every window of a menu item the next operator may not open is closed.
    void closeWindowsNotForOperator();
    QDate today() const;

    Tfrdm &m_dm;
    Hooks m_hooks;
    bool m_loggedIn = false;
    bool m_ended = false;
    int m_group = 0;

    QHash<QString, QAction *> m_menuItems;   // every menu key, top menus by their menu action
    QHash<QString, QAction *> m_toolButtons; // "ToolButton1" ...
    QHash<QString, NavPicture *> m_entries;  // by menu key
    QHash<QString, NavLine *> m_links;       // by menu key
    QHash<QString, QString> m_buttonKeys;    // toolbar button name -> the menu key it runs
    QList<NavSelector *> m_selectors;        // PC01 ... PC05
    QList<QWidget *> m_pages;                // PAN1 ... PAN5
    QList<QLabel *> m_panels;                // status bar panels 1-3

    QToolBar *ToolBar1 = nullptr;
    QCheckBox *CheckBox1 = nullptr;
    BackgroundPicture *Image1 = nullptr;
    QSplitter *m_splitter = nullptr;
    NavColumn *Panel1 = nullptr;
    QWidget *Panel8 = nullptr;
};

// Puts the shell's own menu commands (更换操作员, 退出系统, 版权声明, 使用说明, 产品推介, 计算器)
// into the command table.
void registerShellCommands();

// The single-instance check at program start: false (after "该程序正在运行!") when another copy
// holds the guard.
bool checkSingleInstance(SingleInstanceGuard &guard);

} // namespace mx
