#pragma once
// The catalogue's batch actions, exports and prints, run by the catalogue's menu items through
// the command table under "kcsp:<caption>".
#include <QString>
#include <functional>

class QWidget;

namespace mx {
namespace report {
class Report;
}

// Dialog hooks of the batch actions (tests replace them).
struct BatchHooks {
    // A plain input box: the typed text on 确定, an empty text on 取消.
    std::function<QString(QWidget *parent, const QString &caption, const QString &prompt)> askText;
    // A save dialog: the chosen path, empty on 取消.
    std::function<QString(QWidget *parent, const QString &caption, const QString &folder, const QString &file,
                          const QString &filter)>
        askSaveFile;
    // Opens a written file with the desktop's program for it.
    std::function<void(const QString &path)> openFile;
    // The print preview (modal, maximised; fitWidth: zoomed to the page width, else to the page)
    // and the report designer on a layout file (modal).
    std::function<void(report::Report &r, QWidget *parent, bool fitWidth)> preview;
    std::function<void(QWidget *parent, const QString &path)> design;
    static BatchHooks &current();
};

void registerBatchCommands();

} // namespace mx
