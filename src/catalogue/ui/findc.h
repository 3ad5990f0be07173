#pragma once
#include "find.h"

namespace mx {

// "查找样品": one manufacturer's or one customer's samples by several fields, into the sample list
// of the window that opened it.
class Tfrfindc : public SampleSearchDialog {
    Q_OBJECT
public:
    // owner kind and list are the opener's; ownerKey gives the current manufacturer's (customer's)
    // intno at each search; showCount writes "样品记录数:" + count into the opener's status bar.
    Tfrfindc(Tfrdm &dm, SampleOwner ownerKind, Dataset *openerList, std::function<QString()> ownerKey,
             std::function<void(const QString &)> showCount, QWidget *owner);
    void FormShow();
    void Button1Click() override;

protected:
    void showEvent(QShowEvent *e) override;

private:
    SampleOwner m_kind;
    QPointer<Dataset> m_list;
    std::function<QString()> m_ownerKey;
    std::function<void(const QString &)> m_showCount;
};

} // namespace mx
