#pragma once
#include "kit/ui/grouptarget.h"

namespace mx {

class Tfrdm;

// "选择要转移的目标分组": moves the samples of its opener's current sample group (the path the
// opener's own tree stands on), subgroups included, directly into a group chosen in its tree. What
// moves is its opener's list: the catalogue (TFrkcsp) every sample of the group, the manufacturer
// window (TFrprovider) its current manufacturer's samples, the customer window (TFrcustomer) its
// current customer's samples (the key the opener passes).
// On closing it enables its opener again and runs its group click: tv_zbClick() of TFrkcsp and
// TFrprovider, tv_prozbClick() of TFrcustomer.
class Tfrtvkcsp : public GroupTargetDialog {
    Q_OBJECT
public:
    enum class Opener { Catalogue, Provider, Customer };

    // sourcePath: the opener's group (orderid); memberKey: the opener's manufacturer or customer
    Tfrtvkcsp(Tfrdm &dm, Opener opener, const QString &sourcePath, const QString &memberKey,
              QWidget *owner = nullptr);

    void Button1Click() override; // 确定: the move, then the dialog closes
    void Button2Click() override; // 取消

protected:
    void ownerBack() override;

private:
    Opener m_opener;
    QString m_sourcePath;
    QString m_memberKey;
};

} // namespace mx
