/*
 * Registers the maintenance commands with CommandTable under their menu IDs. Each handler receives
 * the main window and is wrapped by guarded, so a Refusal appears as an information box and any
 * other std::exception goes to reportError. Handlers take the connection and operator number at
 * the moment they run, and the date-dependent ones get today's date.
 */
#include "admin/backup.h"
#include "admin/period.h"
#include "admin/rights.h"
#include "admin/ui/copydir.h"
#include "admin/ui/maintenance.h"
#include "admin/ui/pack.h"
#include "data/dm.h"
#include "data/errors.h"
#include "shell/session.h"
#include "shell/ui/commands.h"
#include "shell/ui/prompts.h"

#include <QCoreApplication>
#include <QDate>

namespace mx {

namespace {

// Every handler runs under the error window.
CommandTable::PlainAction guarded(std::function<void(QWidget *)> f) {
    // The function is moved into the returned action, and the action is copied into the table.
    return [f = std::move(f)](QWidget *mainWindow) {
        try {
            f(mainWindow);
        } catch (const Refusal &e) {
            Prompts::current().message(frontWindow(mainWindow), Prompts::Information, QStringLiteral("提示"),
                                       e.message());
        } catch (const std::exception &e) {
            reportError(e, QStringLiteral("Tfrmain"));
        }
    };
}

// Both helpers read the live data module and session on each call, not at registration.
Connection &conn() { return frdm()->ADOCon; }
const QString &op() { return session().OperatorNo; }

} // namespace

void registerMaintenanceCommands() {
    CommandTable &t = CommandTable::instance();
    // 系统初始化, 月结, 年结, 年度数据备份
    t.set(QStringLiteral("M13"), guarded([](QWidget *mw) {
              // The date is taken when the command runs, not when it is registered.
              runSystemInitialisation(conn(), op(), widgetPrompts(mw), QDate::currentDate());
          }));
    t.set(QStringLiteral("M83"),
          guarded([](QWidget *mw) { runMonthEnd(conn(), op(), widgetPrompts(mw), QDate::currentDate()); }));
    t.set(QStringLiteral("M84"),
          guarded([](QWidget *mw) { runYearEnd(conn(), op(), widgetPrompts(mw), QDate::currentDate()); }));
    t.set(QStringLiteral("M85"), guarded([](QWidget *mw) {
              // The annual backup also receives the program folder and the path of the running
              // executable.
              runAnnualBackup(conn(), op(), widgetPrompts(mw), QDate::currentDate(), programFolder(),
                              QCoreApplication::applicationFilePath());
          }));

    // 库存管理: the data is prepared here, the stock window shows it once it is registered
    t.set(QStringLiteral("M71"),
          guarded([](QWidget *mw) { openStockWindow(mw, prepareStocktaking(*frdm(), op())); }));
    // Gain/loss and value preparation take no operator number, unlike stocktaking.
    t.set(QStringLiteral("M72"), guarded([](QWidget *mw) { openStockWindow(mw, prepareStockGainLoss(*frdm())); }));
    t.set(QStringLiteral("M73"), guarded([](QWidget *mw) { openStockWindow(mw, prepareStockValue(*frdm())); }));
    t.set(QStringLiteral("M74"), guarded([](QWidget *mw) { runStockUpdate(*frdm(), op(), widgetPrompts(mw)); }));

    // 数据维护
    t.set(QStringLiteral("M81"), guarded([](QWidget *mw) {
              // No pointer is kept: the window deletes itself on close, and each M81 opens a new
              // one.
              auto *w = new Tfrpack(mw);
              w->show();
          }));
    t.set(QStringLiteral("M82"), guarded([](QWidget *mw) {
              // The administrator test runs before the window is built; the Refusal reaches the
              // user through guarded.
              if (!isAdministrator(op()))
                  throw Refusal(QStringLiteral("该用户无权使用此功能！"));
              auto *w = new Tfrcopydir(mw);
              w->show();
          }));
}

} // namespace mx
