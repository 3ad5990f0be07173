#include "admin/ui/config.h"
#include "admin/ui/opcrl.h"
#include "admindialogs.h"
#include "data/dm.h"
#include "shell/ui/commands.h"

namespace mx {

void registerOperatorCommands() {
    CommandTable &t = CommandTable::instance();
    // 操作员管理: the list and its dialogs belong to the main window; the list does not disable it
    t.set(QStringLiteral("M11"), [](QWidget *mw) {
        runGuarded(mw, "Tfrmain", [mw] {
            auto *w = new Tfropcrl(*frdm(), mw);
            w->show();
        });
    });
    // 系统选项设置
    t.set(QStringLiteral("M14"), [](QWidget *mw) {
        runGuarded(mw, "Tfrmain", [mw] {
            auto *w = new Tfrconfig(*frdm(), mw);
            if (mw)
                mw->setEnabled(false);
            w->show();
        });
    });
}

} // namespace mx
