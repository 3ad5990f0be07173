#include "application.h"

#include "MyErrorMessage.h"
#include "data/errors.h"
#include "shell/errorkinds.h"
#include "pickdate.h"

#include <QMessageBox>
#include <QPointer>

namespace mx {

static QPointer<TFrm_ErrorMessage> g_errorWindow;

TFrm_ErrorMessage *errorWindow() {
    return g_errorWindow;
}

Application::Application(int &argc, char **argv) : QApplication(argc, argv) {}

Application::~Application() {
    // the run's windows go while the application still exists
    setErrorHook(nullptr);
    delete g_errorWindow;
    releasePickdate();
}

QString senderClassName(const QObject *o) {
    if (!o)
        return QStringLiteral("Application");
    QString name = QString::fromLatin1(o->metaObject()->className());
    if (name.startsWith(QLatin1String("mx::")))
        name = name.mid(4);
    return name;
}

bool Application::notify(QObject *receiver, QEvent *event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const Abort &) {
        // a refusal already told to the operator
    } catch (const std::exception &e) {
        reportError(e, senderClassName(receiver));
    } catch (...) {
        reportError(Exception(kUnknownException), senderClassName(receiver));
    }
    return false;
}

void showApplicationError(const std::exception &e, const QString &senderClass) {
    if (dynamic_cast<const Abort *>(&e))
        return;
    if (const auto *r = dynamic_cast<const Refusal *>(&e)) {
        QMessageBox::warning(QApplication::activeWindow(), QStringLiteral("提示"), r->message(),
                             QMessageBox::Ok);
        return;
    }
    if (g_errorWindow)
        g_errorWindow->MyErrorMessage(senderClass, e);
}

static void errorHook(const std::exception &e, const QString &senderClass) {
    showApplicationError(e, senderClass);
}

TFrm_ErrorMessage *installErrorWindow() {
    if (!g_errorWindow)
        g_errorWindow = new TFrm_ErrorMessage;
    setErrorHook(errorHook);
    return g_errorWindow;
}

} // namespace mx
