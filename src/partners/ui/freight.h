#pragma once
#include "kit/ui/masterlist.h"

#include <functional>

namespace mx {

namespace report {
class Report;
}

// "货运站资料": the freight stations, and the freight picker of the domestic sales, domestic order
// and sales-return editors (name and phone).
class TFrfreight : public MasterListWindow {
    Q_OBJECT
public:
    TFrfreight(Tfrdm &dm, QWidget *owner, int callerCode = 0);

    void printClick(); // ToolButton5 打印
    QAction *ToolButton5;
    // Shows the prepared list (tests replace the modal preview).
    std::function<void(report::Report &r, QWidget *parent)> preview;

protected:
    MasterEditDialog *createEditor() override;
    PickTarget pickTarget(int callerCode) const override { return freightPick(callerCode); }
    QStringList fallbackColumns() const override;
    void showEvent(QShowEvent *e) override;
};

// "货运站资料录入修改"
class Tfrfreightedit : public MasterEditDialog {
    Q_OBJECT
public:
    explicit Tfrfreightedit(MasterListWindow *list);
    QLineEdit *Edit1, *Edit2, *Edit3, *Edit4, *Edit5, *Edit6, *Edit7, *Edit8;
};

} // namespace mx
