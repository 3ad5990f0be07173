#pragma once
#include <QString>

class QMessageBox;
class QWidget;

namespace mx {

// The message and question boxes of the shell's windows, behind one interface so that the start
// and close sequences can run with given answers (Prompts::install) instead of modal boxes.
class Prompts {
public:
    enum Kind { Information, Warning, Error };
    virtual ~Prompts() = default;
    virtual void message(QWidget *parent, Kind kind, const QString &title, const QString &text);
    // Yes/No box: true for 是.
    virtual bool question(QWidget *parent, const QString &title, const QString &text);
    // OK/Cancel box of the destructive actions: true for 确定.
    virtual bool confirm(QWidget *parent, const QString &title, const QString &text);

    // The current prompts; the message boxes unless others are installed.
    static Prompts &current();
    // Installs p (not owned); nullptr goes back to the message boxes.
    static void install(Prompts *p);
};

// Widens a message box to show its whole caption (the window frame's buttons included).
void fitBoxToTitle(QMessageBox &box);
inline constexpr int kTitleBarButtons = 120;

// Plain notices titled with the application's name.
void inform(QWidget *parent, const QString &text);
void warn(QWidget *parent, const QString &text);

} // namespace mx
