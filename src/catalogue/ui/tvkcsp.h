#pragma once
#include "kit/ui/grouptarget.h"

namespace mx {

class Tfrdm;

// "选择要转移的目标分组": moves the samples of the current sample group (the row of AQkcsptv),
// subgroups included, directly into a group chosen in its tree. The move rewrites the lists of the
// windows that are open: the catalogue (TFrkcsp), the manufacturer window (TFrprovider, its current
// manufacturer's samples) and the customer window (TFrcustomer, its current customer's samples).
// On closing it enables those windows again and runs their group click: the invokable
// tv_zbClick() of TFrkcsp and TFrprovider, tv_prozbClick() of TFrcustomer.
class Tfrtvkcsp : public GroupTargetDialog {
    Q_OBJECT
public:
    explicit Tfrtvkcsp(Tfrdm &dm, QWidget *owner = nullptr);

    void Button1Click() override; // 确定: the move, then the dialog closes
    void Button2Click() override; // 取消

protected:
    void closeEvent(QCloseEvent *e) override;
};

} // namespace mx
