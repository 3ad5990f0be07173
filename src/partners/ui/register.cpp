#include "register.h"

#include "admin/ui/admindialogs.h"
#include "bank.h"
#include "cproduct.h"
#include "customer.h"
#include "data/dm.h"
#include "employee.h"
#include "freight.h"
#include "shell/ui/commands.h"

namespace mx {

void registerPartnersCommands() {
    CommandTable &t = CommandTable::instance();
    // the main window has disabled itself and opened the dataset; the list re-enables it on close
    t.set(QStringLiteral("M21"), [](QWidget *mw) {
        runGuarded(mw, "Tfrmain", [mw] { (new TFrbank(*frdm(), mw))->show(); });
    });
    t.set(QStringLiteral("M24"), [](QWidget *mw) {
        runGuarded(mw, "Tfrmain", [mw] { (new TFrcustomer(*frdm(), mw))->show(); });
    });
    // 客户历史报价: the main window (menu) or the quotation editor (caller code 18) has disabled
    // itself; the window enables it again when it closes
    t.set(QStringLiteral("M27"), [](QWidget *mw) {
        runGuarded(mw, "Tfrmain", [mw] { (new TFrcproduct(*frdm(), mw))->show(); });
    });
    t.set(QStringLiteral("TFrcproduct"), [](QWidget *opener, const OpenRequest &r) {
        runGuarded(opener, "TFrcproduct",
                   [opener, code = r.callerCode] { (new TFrcproduct(*frdm(), opener, code))->show(); });
    });
    t.set(QStringLiteral("M25"), [](QWidget *mw) {
        runGuarded(mw, "Tfrmain", [mw] { (new TFremployee(*frdm(), mw))->show(); });
    });
    t.set(QStringLiteral("M26"), [](QWidget *mw) {
        runGuarded(mw, "Tfrmain", [mw] { (new TFrfreight(*frdm(), mw))->show(); });
    });
}

} // namespace mx
