#include "maintenance.h"

#include "data/errors.h"
#include "shell/session.h"
#include "shell/ui/inputbox.h"
#include "shell/ui/prompts.h"

#include <QApplication>
#include <QPointer>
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

QWidget *frontWindow(QWidget *w) {
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    QWidget *top = w ? w->window() : nullptr;
    if (top && (top->windowFlags() & Qt::WindowStaysOnTopHint))
        return top;
    // a window kept on top of the others (数据整理, 数据备份恢复, 系统选项 ...) would hide a box that
    // belongs to the main window: the box goes to that window, the active one when there are several
    QWidgetList windows = QApplication::topLevelWidgets();
    if (top)
        windows += top->findChildren<QWidget *>();
    QWidget *front = nullptr;
    for (QWidget *c : windows) {
        if (c == top || !c->isWindow() || !c->isVisible() || !(c->windowFlags() & Qt::WindowStaysOnTopHint))
            continue;
        const Qt::WindowType type = c->windowType();
        if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::SplashScreen)
            continue;
        if (c == QApplication::activeWindow())
            return c;
        if (!front)
            front = c;
    }
    return front ? front : (top ? top : w);
}

OperatorPrompts widgetPrompts(QWidget *parent) {
    OperatorPrompts p;
    // each box finds its window when it opens: a window may have been opened in the meantime
    QPointer<QWidget> at(parent);
    p.password = [at](const QString &prompt) {
        return InputBoxps(kPasswordCaption, prompt, QString(), frontWindow(at));
    };
    // the shell's boxes: OK/Cancel read 确定/取消 whatever the installed translations
    p.confirm = [at](const QString &q) { return Prompts::current().confirm(frontWindow(at), kPromptTitle, q); };
    p.inform = [at](const QString &s) {
        Prompts::current().message(frontWindow(at), Prompts::Information, kInfoTitle, s);
    };
    p.warn = [at](const QString &s) { Prompts::current().message(frontWindow(at), Prompts::Warning, kWarningTitle, s); };
    p.error = [](const QString &s) { reportError(DatabaseError(s), QStringLiteral("Tfrmain")); };
    p.failed = [](const std::exception &e) { reportError(e, QStringLiteral("Tfrmain")); };
    return p;
}

void setStockWindowOpener(StockWindowOpener opener) { stockOpener() = std::move(opener); }

bool openStockWindow(QWidget *mainWindow, const StockView &view) {
    if (!stockOpener())
        return false;
    if (mainWindow)
        mainWindow->setEnabled(false);
    stockOpener()(mainWindow, view);
    return true;
}

} // namespace mx
