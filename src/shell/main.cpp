#include "admin/rightspolicy.h"
#include "admin/ui/register.h"
#include "catalogue/ui/register.h"
#include "partners/ui/register.h"
#include "domestic/ui/register.h"
#include "export/ui/register.h"
#include "accounts/ui/register.h"
#include "data/connection.h"
#include "data/dm.h"
#include "data/errors.h"
#include "report/reportfiles.h"
#include "report/ui/preview.h"
#include "shell/session.h"
#include "shell/startup.h"
#include "shell/ui/application.h"
#include "shell/ui/main.h"
#include "shell/ui/mainwidgets.h"
#include "shell/ui/pickdate.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

int main(int argc, char **argv) {
    mx::useChineseFileDates();
    mx::Application app(argc, argv);
    QApplication::setApplicationName(mx::kApplicationTitle);
    QApplication::setWindowIcon(mx::mainIcon(QStringLiteral("app"), 64));
    // Qt's own dialogs and standard buttons (file dialog, 确定) in the program's language
    mx::installChineseQtTexts();

    // one running copy per program folder, checked before any window exists
    mx::SingleInstanceGuard guard(mx::programFolder());
    if (!mx::checkSingleInstance(guard))
        return 0;

    // factory layouts into report0, and into report where one is missing
    mx::installFactoryLayouts();
    // every write of the logged-in operator is put to the rights policy
    mx::installRightsPolicy();

    // the long-lived objects: data module (the main window holds it), main window, error window,
    // date picker
    mx::Tfrdm dm;
    mx::Tfrmain frmain(dm);
    mx::installErrorWindow();
    // saving a layout from a preview is the administrator's
    mx::report::ReportPreview::setMaySaveLayouts([] { return mx::session().isAdministrator(); });
    mx::frpickdate();
    mx::registerAdminCommands();
    mx::registerCatalogueCommands();
    mx::registerPartnersCommands();
    mx::registerDomesticCommands();
    mx::registerExportCommands();
    mx::registerAccountsCommands();

    // maximised, also where no window manager maximises it
    if (QScreen *screen = QGuiApplication::primaryScreen())
        frmain.setGeometry(screen->availableGeometry());
    frmain.showMaximized();
    try {
        if (!frmain.FormShow())
            return 0;
    } catch (const std::exception &e) {
        // start-up runs before the event loop, so its errors are reported here
        mx::reportError(e, QStringLiteral("Tfrmain"));
        return 1;
    }
    QTimer::singleShot(0, &frmain, &mx::Tfrmain::FormActivate);
    return app.exec();
}
