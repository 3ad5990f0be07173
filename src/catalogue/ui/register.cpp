#include "register.h"

#include "admin/ui/admindialogs.h"
#include "data/dataset.h"
#include "data/dm.h"
#include "findc.h"
#include "img2.h"
#include "kcsp.h"
#include "provider.h"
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
        const bool fresh = !k || !dm.Aqkcsp->isActive();
        if (fresh && !k)
            k = new TFrkcsp(dm, p);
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
                p->dm(), SampleOwner::Manufacturer, p->dm().AQproduct, [p] { return p->currentProviderKey(); },
                [p](const QString &count) { p->StatusPanel1->setText(count); }, p);
        f->show();
        f->raise();
    };
    l.showPicture = [](TFrprovider *p) {
        auto *w = p->findChild<Tfrimg2 *>();
        if (!w) {
            w = new Tfrimg2(p->dm().AQproduct, p);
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
    l.openSampleEditor = [](TFrprovider *p) {
        // the manufacturer's sample editor is run by name; until it is there the window stays usable
        if (!CommandTable::instance().run(kManufacturerSampleEditorCommand, p))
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
        runGuarded(mw, "Tfrmain", [mw] {
            session().CallerCode = 0;
            (new TFrkcsp(*frdm(), mw))->show();
        });
    });
    linkProviderWindow();
}
} // namespace mx
