/*
 * Installs the accounts windows in the command table under their menu keys, and sets the opener
 * the stock view uses. Each command creates its window with the data module from frdm(), parents
 * it to the main window, shows it inside runGuarded under the "Tfrmain" class name, and keeps no
 * pointer to it.
 */
#include "register.h"

#include "admin/ui/admindialogs.h"
#include "admin/ui/maintenance.h"
#include "banktotal.h"
#include "custtotal.h"
#include "custtotalist.h"
#include "data/dm.h"
#include "getlist.h"
#include "gettotal.h"
#include "inbacktotal.h"
#include "intotal.h"
#include "opening.h"
#include "outbacktotal.h"
#include "outtotal.h"
#include "provtotal.h"
#include "provtotalist.h"
#include "puttotal.h"
#include "shell/ui/commands.h"
#include "stock.h"
#include "trantotal.h"

namespace mx {
void registerAccountsCommands() {
    // Each call creates a fresh stock window for the requested view; nothing here keeps or reuses
    // it.
    setStockWindowOpener([](QWidget *mainWindow, const StockView &view) {
        auto *w = new TFrproductp(*frdm(), view, mainWindow);
        w->show();
    });
    // opening values: the main window has refused non-administrators, disabled itself and opened the dataset
    CommandTable::instance().set(QStringLiteral("M61"), [](QWidget *mw) {
        runGuarded(mw, "Tfrmain", [mw] { (new TFrproduct_b(*frdm(), mw))->show(); });
    });
    CommandTable::instance().set(QStringLiteral("M62"), [](QWidget *mw) {
        runGuarded(mw, "Tfrmain", [mw] { (new TFrbank_b(*frdm(), mw))->show(); });
    });
    CommandTable::instance().set(QStringLiteral("M63"), [](QWidget *mw) {
        runGuarded(mw, "Tfrmain", [mw] { (new TFrcustomer_b(*frdm(), mw))->show(); });
    });
    CommandTable::instance().set(QStringLiteral("M64"), [](QWidget *mw) {
        runGuarded(mw, "Tfrmain", [mw] { (new TFrprovider_b(*frdm(), mw))->show(); });
    });
    // receipts, payments, transfers: the main window has set the session, checked the view right,
    // opened AQoutlist over the kind's table and disabled itself; the list enables it again
    const QList<QPair<const char *, DocKind>> lists = {
        {"M46", DocKind::Receipt}, {"M47", DocKind::Payment}, {"M48", DocKind::Transfer}};
    for (const auto &[key, kind] : lists) {
        // The kind is copied to a plain local so the lambda can capture it by value; a lambda
        // cannot capture a structured binding before C++20.
        const DocKind k = kind;
        CommandTable::instance().set(QString::fromLatin1(key), [k](QWidget *mw) {
            runGuarded(mw, "Tfrmain", [mw, k] { createMoneyList(*frdm(), k, mw)->show(); });
        });
    }
    // 内销业务汇总: the main window has disabled itself; each window enables it again when it closes
    auto reportWindow = [](const char *key, auto make) {
        CommandTable::instance().set(QString::fromLatin1(key), [make](QWidget *mw) {
            runGuarded(mw, "Tfrmain", [mw, make] { make(mw)->show(); });
        });
    };
    // The keys run from M51 to M5C. Among the windows defined here, M53 is the payment summary,
    // M54 and M55 are the supplier ledger and statement, and M56 and M57 are the sales and
    // sales-return summaries.
    reportWindow("M51", [](QWidget *mw) { return new Tfrintotal(*frdm(), mw); });
    reportWindow("M52", [](QWidget *mw) { return new Tfrinbacktotal(*frdm(), mw); });
    reportWindow("M53", [](QWidget *mw) { return new Tfrputtotal(*frdm(), mw); });
    reportWindow("M54", [](QWidget *mw) { return new Tfrprovtotal(*frdm(), mw); });
    reportWindow("M55", [](QWidget *mw) { return new Tfrprovtotalist(*frdm(), mw); });
    reportWindow("M56", [](QWidget *mw) { return new Tfrouttotal(*frdm(), mw); });
    reportWindow("M57", [](QWidget *mw) { return new Tfroutbacktotal(*frdm(), mw); });
    reportWindow("M58", [](QWidget *mw) { return new Tfrgettotal(*frdm(), mw); });
    reportWindow("M59", [](QWidget *mw) { return new Tfrcusttotal(*frdm(), mw); });
    reportWindow("M5A", [](QWidget *mw) { return new Tfrcusttotalist(*frdm(), mw); });
    reportWindow("M5B", [](QWidget *mw) { return new Tfrtrantotal(*frdm(), mw); });
    reportWindow("M5C", [](QWidget *mw) { return new Tfrbanktotal(*frdm(), mw); });
}
} // namespace mx
