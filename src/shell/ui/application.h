#pragma once
#include <QApplication>
#include <exception>

namespace mx {

class TFrm_ErrorMessage;

// The program's application object. Every exception that escapes an event handler ends in notify():
// the silent Abort is dropped, a Refusal shows its message, anything else goes to the error window
// (through reportError, so without installErrorWindow() it only reaches stderr).
//
//   mx::Application app(argc, argv);
//   mx::Tfrdm dm; ...
//   mx::installErrorWindow();
class Application : public QApplication {
    Q_OBJECT
public:
    Application(int &argc, char **argv);
    ~Application() override;
    bool notify(QObject *receiver, QEvent *event) override;
};

// Creates the long-lived error window and routes every reported exception to it (mx::setErrorHook),
// including the conversion errors of grid edits. Call once, after the application object exists.
// Returns the window; mx::Application deletes it when it goes.
TFrm_ErrorMessage *installErrorWindow();

// What the hook does: a Refusal shows its message in a warning box and is not logged; an Abort
// is dropped; everything else is named, logged and shown by the error window.
void showApplicationError(const std::exception &e, const QString &senderClass);

// Qt's own dialogs in Chinese: Qt's translations (qtbase_zh_CN) and the few words of the file
// dialog they leave out ("Folder"). Call once the application object exists.
void installChineseQtTexts();
// The file dialogs date their files in the system locale's manner, read when the application object
// is made: a Chinese one unless LC_ALL names another. Call before the application object exists.
void useChineseFileDates();

// The class name of the object in whose event an exception arose, without our namespace.
QString senderClassName(const QObject *o);

} // namespace mx
