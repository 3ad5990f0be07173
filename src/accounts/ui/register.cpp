#include "register.h"

#include "admin/ui/admindialogs.h"
#include "admin/ui/maintenance.h"
#include "data/dm.h"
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
}
} // namespace mx
