#include "maintenance.h"

#include "data/errors.h"
#include "shell/session.h"
#include "shell/ui/inputbox.h"
#include "shell/ui/prompts.h"

#include <QWidget>

namespace mx {

namespace {
const QString kPromptTitle = QStringLiteral("提示！");
const QString kInfoTitle = QStringLiteral("提示");

StockWindowOpener &stockOpener() {
    static StockWindowOpener o;
    return o;
}
} // namespace

OperatorPrompts widgetPrompts(QWidget *parent) {
    OperatorPrompts p;
    p.password = [parent](const QString &prompt) { return InputBoxps(kPasswordCaption, prompt, QString(), parent); };
    // the shell's boxes: OK/Cancel read 确定/取消 whatever the installed translations
    p.confirm = [parent](const QString &q) { return Prompts::current().confirm(parent, kPromptTitle, q); };
    p.inform = [parent](const QString &s) { Prompts::current().message(parent, Prompts::Information, kInfoTitle, s); };
    p.warn = [parent](const QString &s) { Prompts::current().message(parent, Prompts::Warning, kWarningTitle, s); };
    p.error = [](const QString &s) { reportError(DatabaseError(s), QStringLiteral("Tfrmain")); };
    return p;
}

void setStockWindowOpener(StockWindowOpener opener) { stockOpener() = std::move(opener); }

bool openStockWindow(QWidget *mainWindow, const StockView &view) {
    if (!stockOpener()) {
        session().CallerCode = 0;
        return false;
    }
    if (mainWindow)
        mainWindow->setEnabled(false);
    session().CallerCode = view.callerCode;
    stockOpener()(mainWindow, view);
    return true;
}

} // namespace mx
