#include "register.h"

#include "admin/ui/admindialogs.h"
#include "data/dm.h"
#include "export/ui/exportdetail.h"
#include "export/ui/exportlist.h"
#include "export/ui/exportrows.h"
#include "shell/session.h"
#include "shell/ui/commands.h"

namespace mx {

void registerExportCommands() {
    CommandTable &t = CommandTable::instance();
    // the main window has set the session, checked the view right, opened the kind's header dataset
    // over its table and disabled itself; the list enables it again when it closes
    const QList<QPair<const char *, ExportKind>> lists = {
        {"M31", ExportKind::Quotation}, {"M32", ExportKind::Order}, {"M33", ExportKind::Shipping}};
    for (const auto &[key, kind] : lists) {
        const ExportKind k = kind;
        t.set(QString::fromLatin1(key), [k](QWidget *mw) {
            runGuarded(mw, "Tfrmain", [mw, k] { createExportList(*frdm(), k, mw)->show(); });
        });
    }
    // 提醒订货单: the main window has opened AQplanlist on the flagged orders
    t.set(QStringLiteral("M34"), [](QWidget *mw) {
        runGuarded(mw, "Tfrmain", [mw] {
            ExportListWindow *w = createExportList(*frdm(), ExportKind::Order, mw);
            w->setReminderMode();
            w->show();
        });
    });
    // The customer window's history pages: it has set CurrentBillType ("53", "10", "51"),
    // CurrentDocNo and NewDocMode "F", and passes itself; the editor opens read-only and enables it
    // again when it closes.
    for (ExportKind k : {ExportKind::Quotation, ExportKind::Order, ExportKind::Shipping}) {
        t.set(exportWindow(k).editorClass, [k](QWidget *opener) {
            runGuarded(opener, "TFrcustomer", [opener, k] {
                session().NewDocMode = QStringLiteral("F");
                if (opener)
                    opener->setEnabled(false);
                try {
                    createExportEditor(*frdm(), k, opener, false)->show();
                } catch (...) {
                    if (opener)
                        opener->setEnabled(true);
                    throw;
                }
            });
        });
    }
}

// Opens a document of the kind the session's CurrentBillType names, read-only, for `opener`.
void openExportDocumentReadOnly(QWidget *opener, const QString &billType, const QString &docNo) {
    session().CurrentBillType = billType;
    session().CurrentDocNo = docNo;
    CommandTable::instance().run(exportWindow(exportKindOfBillType(billType)).editorClass, opener);
}

} // namespace mx
