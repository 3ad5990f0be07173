#include "maintenance.h"

#include "data/errors.h"
#include "shell/session.h"
#include "shell/ui/inputbox.h"

#include <QMessageBox>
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
    p.confirm = [parent](const QString &q) {
        return QMessageBox::question(parent, kPromptTitle, q, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok) ==
               QMessageBox::Ok;
    };
    p.inform = [parent](const QString &s) { QMessageBox::information(parent, kInfoTitle, s); };
    p.warn = [parent](const QString &s) { QMessageBox::warning(parent, kWarningTitle, s, QMessageBox::Ok); };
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
