#pragma once
#include "catalogue/ui/sampleeditor.h"
#include "kit/masterrecord.h"

#include <QPointer>

namespace mx {

class TFrcustomer;

// "客户样品修改": one kept sample of the customer window's samples page with its customer, in the
// layout of the sample editors; every field may be typed over, but only the sales price is saved.
class Tfrcproductedit : public SampleEditor {
    Q_OBJECT
public:
    // Shows the samples page's current row; the customer window has disabled itself.
    explicit Tfrcproductedit(TFrcustomer *customers);
    Dataset *list() const override;

    void showRow();          // the show of the row Aqcproduct stands on
    void saveClick();        // 保存: dj and nothing else
    void moveClick(int to);  // 首记录 -1, 上一条 -2, 下一条 -3, 末记录 -4
    void customerCodeExit(); // 客号 left

protected:
    void loadManufacturer() override;
    void startManufacturer() override {}
    GroupTreeView *groupTree() const override;
    void refreshList() override {}
    QWidget *windowToEnable() const override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyCustomerRights();
    void fillCustomer(const QVariantMap &row);
    void lockCustomer();
    TFrcustomer *m_customers;
    bool m_customerHidden = false;
    bool m_inCodeExit = false;
    QPointer<QWidget> m_preview; // the picture's preview while it is open
    RowRead m_read;              // the price as the row was shown, which 保存 compares
};

} // namespace mx
