#pragma once
#include "admin/period.h"

#include <functional>

class QWidget;

namespace mx {

// The operator prompts of the maintenance functions as message boxes: the masked password box
// (caption "提示信息"), OK/Cancel questions titled "提示！", information and warning boxes, and
// failures through the error window.
OperatorPrompts widgetPrompts(QWidget *parent);

// The window a box asked from w's window must open above: a modal dialog in front, else a window
// that stays on top of the others (the active one first), else w's window itself.
QWidget *frontWindow(QWidget *w);

// The stock window (库存盘点, 库存盈亏表, 库存资产表) registers its opener here. The opener is called
// with the main window disabled and the view (which holds the window's mode); its closing enables
// the main window and refreshes the connection.
using StockWindowOpener = std::function<void(QWidget *mainWindow, const StockView &view)>;
void setStockWindowOpener(StockWindowOpener opener);
// Opens the stock window on data already prepared; false when no stock window is registered
// (nothing is shown then).
bool openStockWindow(QWidget *mainWindow, const StockView &view);

} // namespace mx
