#include "register.h"

#include "admin/ui/admindialogs.h"
#include "data/dm.h"
#include "domestic/ui/outlist.h"
#include "shell/ui/commands.h"

namespace mx {

void registerDomesticCommands() {
    CommandTable &t = CommandTable::instance();
    // the main window has set the session, checked the view right, opened AQoutlist over the kind's
    // table and disabled itself; the list enables it again when it closes
    const QList<QPair<const char *, DocKind>> lists = {{"M41", DocKind::Purchase},
                                                       {"M42", DocKind::PurchaseReturn},
                                                       {"M43", DocKind::DomesticOrder},
                                                       {"M44", DocKind::Sales},
                                                       {"M45", DocKind::SalesReturn}};
    for (const auto &[key, kind] : lists) {
        const DocKind k = kind;
        t.set(QString::fromLatin1(key), [k](QWidget *mw) {
            runGuarded(mw, "Tfrmain", [mw, k] { createDomesticList(*frdm(), k, mw)->show(); });
        });
    }
}

} // namespace mx
