#include "data/dm.h"
#include "data/errors.h"
#include "admin/ui/register.h"

#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("样品贸易"));
    mx::registerAdminCommands();
    mx::Tfrdm dm;
    try {
        dm.connectDatabase(mx::loadDbSettings(mx::programFolder()));
    } catch (const mx::Exception &e) {
        QMessageBox::critical(nullptr, QStringLiteral("Marvix软件"), e.message());
        return 1;
    }
    QMainWindow w;
    w.setWindowTitle(QStringLiteral("Marvix样品贸易管理(V2009)-操作员:"));
    w.showMaximized();
    return app.exec();
}
