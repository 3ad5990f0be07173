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
    // The customer window's history pages: it passes itself and hands over the document's number;
    // the editor opens the stored document read-only and enables it again when it closes.
    for (ExportKind k : {ExportKind::Quotation, ExportKind::Order, ExportKind::Shipping}) {
        t.set(exportWindow(k).editorClass, [k](QWidget *opener, const OpenRequest &request) {
            runGuarded(opener, "TFrcustomer", [opener, k, request] {
                OpenRequest stored = request;
                stored.newDocument = false;
                if (opener)
                    opener->setEnabled(false);
                try {
                    createExportEditor(*frdm(), k, opener, false, stored)->show();
                } catch (...) {
                    if (opener)
                        opener->setEnabled(true);
                    throw;
                }
            });
        });
    }
}

// Opens the document of the kind and number, read-only, for `opener`.
void openExportDocumentReadOnly(QWidget *opener, const QString &billType, const QString &docNo) {
    OpenRequest r;
    r.billType = billType;
    r.docNo = docNo;
    CommandTable::instance().run(exportWindow(exportKindOfBillType(billType)).editorClass, opener, r);
}

} // namespace mx
