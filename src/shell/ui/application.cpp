#include "application.h"

#include "MyErrorMessage.h"
#include "data/dberror.h"
#include "data/errors.h"
#include "pickdate.h"
#include "shell/errorkinds.h"

#include <QHash>
#include <QLibraryInfo>
#include <QTranslator>
#include <QMessageBox>
#include <QPointer>

namespace mx {

static QPointer<TFrm_ErrorMessage> g_errorWindow;

TFrm_ErrorMessage *errorWindow() {
    return g_errorWindow;
}

Application::Application(int &argc, char **argv) : QApplication(argc, argv) {}

namespace {
// The file dialog's words that Qt's own Chinese file does not carry under the context Qt asks by.
class FileDialogTexts : public QTranslator {
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *source, const char *, int) const override {
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0)
            return {};
        static const QHash<QByteArray, QString> words{{"Folder", QStringLiteral("文件夹")},
                                                      {"Drive", QStringLiteral("驱动器")},
                                                      {"Alias", QStringLiteral("快捷方式")}};
        return words.value(QByteArray(source));
    }
};
} // namespace

void installChineseQtTexts() {
    static QTranslator *qtTexts = nullptr;
    if (qtTexts)
        return;
    qtTexts = new QTranslator(qApp);
    if (qtTexts->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(qtTexts);
    QApplication::installTranslator(new FileDialogTexts(qApp));
}

void useChineseFileDates() {
    if (qEnvironmentVariableIsEmpty("LC_ALL"))
        qputenv("LC_TIME", "zh_CN.UTF-8");
}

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

namespace {

// What the operator does: a key, a click, a shortcut, the close box. Everything one such event sets
// off is one action.
bool isOperatorAction(const QEvent *e) {
    switch (e->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Shortcut:
    case QEvent::Wheel:
        return true;
    case QEvent::Close:
        return e->spontaneous();
    default:
        return false;
    }
}

int g_actionDepth = 0;   // operator events being handled, one inside another (a modal box's keys)
bool g_lostSaid = false; // the server's loss was said in the action under way

// The action under way, from its event until everything it set off has run.
class ActionScope {
public:
    explicit ActionScope(bool action) : m_action(action) {
        if (m_action)
            ++g_actionDepth;
    }
    ~ActionScope() {
        if (m_action && --g_actionDepth == 0)
            g_lostSaid = false;
    }
    ActionScope(const ActionScope &) = delete;
    ActionScope &operator=(const ActionScope &) = delete;

private:
    bool m_action;
};

} // namespace

bool Application::notify(QObject *receiver, QEvent *event) {
    const ActionScope scope(isOperatorAction(event));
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
    // the server gone is said once per action: every read and write after the first fails alike
    if (saysConnectionLost(e) && g_actionDepth > 0) {
        if (g_lostSaid)
            return;
        g_lostSaid = true;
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
