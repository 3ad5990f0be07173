#include "register.h"

#include "admin/ui/admindialogs.h"
#include "data/dm.h"
#include "provider.h"
#include "shell/ui/commands.h"

namespace mx {
void registerCatalogueCommands() {
    // the main window has tested the view right, disabled itself and opened AQprovider
    CommandTable::instance().set(QStringLiteral("M22"), [](QWidget *mw) {
        runGuarded(mw, "Tfrmain", [mw] { (new TFrprovider(*frdm(), mw))->show(); });
    });
}
} // namespace mx
