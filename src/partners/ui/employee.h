#pragma once
#include "kit/ui/masterlist.h"

namespace mx {

// "员工资料": the staff list, and the staff picker of the document editors (the name goes into
// the editor's staff field).
class TFremployee : public MasterListWindow {
    Q_OBJECT
public:
    TFremployee(Tfrdm &dm, QWidget *owner, int callerCode = 0);

protected:
    MasterEditDialog *createEditor() override;
    PickTarget pickTarget(int callerCode) const override { return employeePick(callerCode); }
    void closeEvent(QCloseEvent *e) override;
};

// "员工资料录入修改"
class Tfremployeeedit : public MasterEditDialog {
    Q_OBJECT
public:
    explicit Tfremployeeedit(MasterListWindow *list);
    QLineEdit *Edit1, *Edit2, *Edit3, *Edit4, *Edit5, *Edit6, *Edit7;
};

} // namespace mx
