#pragma once
#include "kit/ui/grouptarget.h"

namespace mx {

class Tfrdm;

// "选择要转移的目标分组": moves every customer of the customer window's current customer group (the
// path its own tree stands on, passed by the window), subgroups included, directly into a group
// chosen in its tree. After a move it runs the owner's group click; closing enables the owner again.
class Tfrtvcom : public GroupTargetDialog {
    Q_OBJECT
public:
    Tfrtvcom(Tfrdm &dm, const QString &sourcePath, QWidget *owner = nullptr);

    void Button1Click() override; // 确定: the move, then the dialog closes
    void Button2Click() override; // 取消

private:
    QString m_sourcePath;
};

} // namespace mx
