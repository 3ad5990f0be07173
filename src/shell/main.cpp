#include "admin/ui/register.h"
#include "data/connection.h"
#include "data/dm.h"
#include "shell/startup.h"
#include "shell/ui/application.h"
#include "shell/ui/main.h"
#include "shell/ui/mainwidgets.h"
#include "shell/ui/pickdate.h"

#include <QTimer>

int main(int argc, char **argv) {
    mx::Application app(argc, argv);
    QApplication::setApplicationName(mx::kApplicationTitle);
    QApplication::setWindowIcon(mx::mainIcon(QStringLiteral("app"), 64));

    // one running copy per program folder, checked before any window exists
    mx::SingleInstanceGuard guard(mx::programFolder());
    if (!mx::checkSingleInstance(guard))
        return 0;

    // the long-lived objects: main window, data module, error window, date picker
    mx::Tfrdm dm;
    mx::Tfrmain frmain(dm);
    mx::installErrorWindow();
    mx::frpickdate();
    mx::registerAdminCommands();

    frmain.showMaximized();
    if (!frmain.FormShow())
        return 0;
    QTimer::singleShot(0, &frmain, &mx::Tfrmain::FormActivate);
    return app.exec();
}
