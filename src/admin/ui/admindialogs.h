#pragma once
#include <QList>
#include <QPointer>
#include <QString>
#include <functional>

class QObject;
class QWidget;

namespace mx {

// The message boxes and file dialogs of the operator, rights and options windows, behind one
// interface so that tests can answer them (AdminDialogs::install).
class AdminDialogs {
public:
    virtual ~AdminDialogs() = default;
    // A notice titled like the application.
    virtual void message(QWidget *parent, const QString &text);
    // OK/Cancel box: true for OK.
    virtual bool okCancel(QWidget *parent, const QString &text, const QString &title);
    // A file to open; empty when cancelled.
    virtual QString openPicture(QWidget *parent);
    // A BMP picture to open (the only kind the company logo takes); empty when cancelled.
    virtual QString openBmp(QWidget *parent);
    // A folder; empty when cancelled.
    virtual QString chooseFolder(QWidget *parent, const QString &caption, const QString &start);

    static AdminDialogs &current();
    static void install(AdminDialogs *d); // not owned; nullptr: the real boxes again
};

// Runs a handler: a Refusal shows its message, an Abort ends it silently, any other exception
// goes to the error window (reportError) with the window's class name.
void runGuarded(QWidget *window, const char *className, const std::function<void()> &handler);

// Enter, Up and Down between the controls of a window: Enter moves to the next control of the
// chain (the last one usually a button, which Enter then presses), Up and Down to the previous
// and next.
class KeyChain {
public:
    struct Link {
        QWidget *widget;
        bool arrows = true; // Up/Down move too
    };
    static void install(QObject *owner, const QList<Link> &chain);
    // Up and Down only, to the previous and next control of the window's tab order.
    static void installArrows(QObject *owner, const QList<QWidget *> &widgets);
};

} // namespace mx

class QTableView;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QValidator;

namespace mx {
class Dataset;

// The 保存 / 取消 pair at the bottom right of the operator and rights windows.
QHBoxLayout *saveCancelButtons(QWidget *owner, QPushButton *&save, QPushButton *&cancel,
                               const std::function<void()> &onSave, const std::function<void()> &onCancel);
// A password box of the operator dialogs: masked, digits only, as long as the column allows.
void makePasswordEdit(QLineEdit *edit, QValidator *digits);

// Keeps a grid's current row and its dataset's current row together, both ways.
void followCursor(QTableView *view, Dataset *ds);
} // namespace mx
