#include "register.h"

#include "admin/ui/admindialogs.h"
#include "admin/ui/maintenance.h"
#include "data/dm.h"
#include "getlist.h"
#include "opening.h"
#include "shell/ui/commands.h"
#include "stock.h"

namespace mx {
void registerAccountsCommands() {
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
        const DocKind k = kind;
        CommandTable::instance().set(QString::fromLatin1(key), [k](QWidget *mw) {
            runGuarded(mw, "Tfrmain", [mw, k] { createMoneyList(*frdm(), k, mw)->show(); });
        });
    }
}
} // namespace mx
