#include "register.h"

#include "admin/ui/admindialogs.h"
#include "batch.h"
#include "data/dataset.h"
#include "data/dm.h"
#include "findc.h"
#include "img.h"
#include "img2.h"
#include "kit/ui/documentwindow.h"
#include "kcsp.h"
#include "kcspdetail.h"
#include "mark.h"
#include "productedit.h"
#include "provider.h"
#include "shell/protocols.h"
#include "shell/session.h"
#include "shell/ui/commands.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>

namespace mx {

namespace {

// The manufacturer window's hooks into the catalogue's windows.
void linkProviderWindow() {
    TFrprovider::Links &l = TFrprovider::links();
    l.openCatalogue = [](TFrprovider *p, const QString &providerId) {
        Tfrdm &dm = p->dm();
        auto *k = qobject_cast<TFrkcsp *>(WindowRegistry::instance().find(QStringLiteral("TFrkcsp")));
        const bool fresh = !k || !k->list()->isActive();
        if (fresh && !k)
            k = new TFrkcsp(dm, p, CallerCodes::Receipt); // 13: the catalogue works for this manufacturer
        k->ComboBox1->setCurrentText(QStringLiteral("厂号"));
        k->Edit1->setText(providerId);
        if (k->isVisible())
            k->findClick();
        k->show();
        k->raise();
        k->activateWindow();
    };
    l.openSearch = [](TFrprovider *p) {
        auto *f = p->findChild<Tfrfindc *>();
        if (!f)
            f = new Tfrfindc(
                p->dm(), SampleOwner::Manufacturer, p->samples(), [p] { return p->currentProviderKey(); },
                [p](const QString &count) { p->StatusPanel1->setText(count); }, p);
        f->show();
        f->raise();
    };
    l.showPicture = [](TFrprovider *p) {
        auto *w = p->findChild<Tfrimg2 *>();
        if (!w) {
            w = new Tfrimg2(p->samples(), p);
            QPointer<TFrprovider> guard(p);
            w->onClosed = [guard] {
                // back to the name column, unless the sample editor is the one at work
                if (!guard || WindowRegistry::instance().isOpen(kManufacturerSampleEditorCommand))
                    return;
                QTableView *g = guard->DBGrid2;
                g->setCurrentIndex(g->model()->index(qMax(0, g->currentIndex().row()), 3));
                g->setFocus();
            };
        }
        w->show();
        w->reload();
    };
    l.closePicture = [](TFrprovider *p) {
        if (auto *w = p->findChild<Tfrimg2 *>())
            w->close();
    };
    l.openSampleEditor = [](TFrprovider *p, const OpenRequest &r) {
        // the manufacturer's sample editor is run by name; until it is there the window stays usable
        if (!CommandTable::instance().run(kManufacturerSampleEditorCommand, p, r))
            p->setEnabled(true);
    };
}

} // namespace

void registerCatalogueCommands() {
    CommandTable &t = CommandTable::instance();
    // the main window has tested the view right, disabled itself and opened AQprovider
    t.set(QStringLiteral("M22"), [](QWidget *mw) {
        runGuarded(mw, "Tfrmain", [mw] { (new TFrprovider(*frdm(), mw))->show(); });
    });
    // the main window has disabled itself; the catalogue enables it again when it closes
    t.set(QStringLiteral("M23"), [](QWidget *mw) {
        runGuarded(mw, "Tfrmain", [mw] { (new TFrkcsp(*frdm(), mw))->show(); });
    });
    linkProviderWindow();

    // The catalogue's sample editor for the window passed in: the opener hands over a new sample
    // (newRecord) or the list's current row (rowKey) and its own caller code, and has disabled
    // itself; the editor enables it again on closing.
    CommandTable::instance().set(QStringLiteral("Tfrkcspdetail"), [](QWidget *opener, const OpenRequest &r) {
        runGuarded(opener, "Tfrkcspdetail", [opener, r] {
            (new Tfrkcspdetail(*frdm(), opener, r.newRecord, r.rowKey, r.callerCode))->show();
        });
    });
    // The same, to view a sample: 保存, 添加, 新增 and 图片另存 off (the picture browser).
    CommandTable::instance().set(QStringLiteral("Tfrkcspdetail.view"), [](QWidget *opener, const OpenRequest &r) {
        runGuarded(opener, "Tfrkcspdetail", [opener, r] {
            auto *e = new Tfrkcspdetail(*frdm(), opener, false, r.rowKey);
            e->viewOnly();
            e->show();
        });
    });
    // The manufacturer window as the picker of a sample editor's 厂号 (the editor hands over 12).
    CommandTable::instance().set(QStringLiteral("TFrprovider.picker"), [](QWidget *editor, const OpenRequest &r) {
        runGuarded(editor, "TFrprovider", [editor, code = r.callerCode] {
            Tfrdm &dm = *frdm();
            // rows of its own: the manufacturer window from the menu keeps its row
            auto *w = new TFrprovider(dm, editor, ownRows(dm.AQprovider, dm.AQprovider->designSql(), nullptr), code);
            w->dataset()->open();
            w->show();
        });
    });

    // The catalogue as the sample picker of an editor that implements the picker line (the export
    // editors open it by name with their caller code; the editor has disabled nothing yet)
    t.set(QStringLiteral("TFrkcsp"), [](QWidget *opener, const OpenRequest &r) {
        runGuarded(opener, "TFrkcsp", [opener, code = r.callerCode] {
            // the export editors share one catalogue: an open one is shown and picks for this editor
            const bool shared = code == CallerCodes::Quotation || code == CallerCodes::ExportOrder ||
                                code == CallerCodes::ExportDocs;
            if (shared)
                if (auto *k = qobject_cast<TFrkcsp *>(WindowRegistry::instance().find(QStringLiteral("TFrkcsp")));
                    k && k->list()->isActive()) {
                    k->pickFor(opener, code);
                    k->show();
                    k->raise();
                    k->activateWindow();
                    return;
                }
            (new TFrkcsp(*frdm(), opener, code))->show();
        });
    });
    // The floating pictures the sample editors open by double clicking their picture; tracked by
    // name so the editor finds the one it opened.
    t.set(QStringLiteral("Tfrimg"), [](QWidget *opener) {
        runGuarded(opener, "Tfrimg", [opener] {
            auto *w = new Tfrimg(catalogueRowsOf(opener, *frdm()), opener);
            WindowRegistry::instance().track(w, QStringLiteral("Tfrimg"));
            w->show();
        });
    });
    t.set(QStringLiteral("Tfrimg2"), [](QWidget *opener) {
        runGuarded(opener, "Tfrimg2", [opener] {
            // the rows of the manufacturer window whose sample editor opens it
            auto *e = qobject_cast<Tfrproductedit *>(opener);
            auto *w = new Tfrimg2(e ? e->list() : frdm()->AQproduct, opener);
            WindowRegistry::instance().track(w, QStringLiteral("Tfrimg2"));
            w->show();
        });
    });
    // 新增 and 明细 of the manufacturer window's samples tab, run by name through its link
    CommandTable::instance().set(kManufacturerSampleEditorCommand, [](QWidget *opener, const OpenRequest &r) {
        if (auto *w = qobject_cast<TFrprovider *>(opener))
            runGuarded(opener, "Tfrproductedit", [w, r] {
                (new Tfrproductedit(w->dm(), w, r.newRecord, r.rowKey))->show();
            });
    });
    registerBatchCommands();
    // 唛头设置: the main window has disabled itself; the window enables it again on closing
    t.set(QStringLiteral("M17"), [](QWidget *mw) {
        runGuarded(mw, "Tfrmain", [mw] { (new TFrmark(*frdm(), mw))->show(); });
    });
    // the mark picker of an order sheet, which hands over 11 or 12 and has disabled itself
    t.set(QStringLiteral("TFrmark"), [](QWidget *sheet, const OpenRequest &r) {
        runGuarded(sheet, "TFrmark", [sheet, code = r.callerCode] { (new TFrmark(*frdm(), sheet, code))->show(); });
    });
}
} // namespace mx
