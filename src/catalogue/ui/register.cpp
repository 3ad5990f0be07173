#include "register.h"

#include "admin/ui/admindialogs.h"
#include "data/dm.h"
#include "kcspdetail.h"
#include "productedit.h"
#include "provider.h"
#include "shell/ui/commands.h"

namespace mx {
void registerCatalogueCommands() {
    // the main window has tested the view right, disabled itself and opened AQprovider
    CommandTable::instance().set(QStringLiteral("M22"), [](QWidget *mw) {
        runGuarded(mw, "Tfrmain", [mw] { (new TFrprovider(*frdm(), mw))->show(); });
    });

    // The catalogue's sample editor for the window passed in: the opener has set NewRecordMode and
    // LookupAddMode ("T" for a new sample, "F" with CurrentRowKey for the list's current row of
    // Aqkcsp) and disabled itself; the editor enables it again on closing.
    CommandTable::instance().set(QStringLiteral("Tfrkcspdetail"), [](QWidget *opener) {
        runGuarded(opener, "Tfrkcspdetail", [opener] { (new Tfrkcspdetail(*frdm(), opener))->show(); });
    });
    // The same, to view a sample: 保存, 添加, 新增 and 图片另存 off (the picture browser).
    CommandTable::instance().set(QStringLiteral("Tfrkcspdetail.view"), [](QWidget *opener) {
        runGuarded(opener, "Tfrkcspdetail", [opener] {
            auto *e = new Tfrkcspdetail(*frdm(), opener);
            e->viewOnly();
            e->show();
        });
    });
    // The manufacturer window as the picker of a sample editor's 厂号 (CallerCode 12 set by the editor).
    CommandTable::instance().set(QStringLiteral("TFrprovider.picker"), [](QWidget *editor) {
        runGuarded(editor, "TFrprovider", [editor] {
            Tfrdm &dm = *frdm();
            dm.AQprovider->restoreDesignSql();
            dm.AQprovider->open();
            (new TFrprovider(dm, editor))->show();
        });
    });

    // 新增 and 明细 of the manufacturer window's samples tab
    TFrprovider::links().openSampleEditor = [](TFrprovider *w) { (new Tfrproductedit(w->dm(), w))->show(); };
}
} // namespace mx
