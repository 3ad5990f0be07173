#pragma once
#include "partners/customerhistory.h"

#include <QWidget>

class QAction;
class QComboBox;
class QLineEdit;
class QTableView;
class QToolBar;

namespace mx {

class Dataset;
class DatasetModel;
class TFrcustomer;

// One history page of the customer window: the current customer's quotations, export orders or
// export documents, their find and 明细单, which opens the document read-only.
class CustomerDocsPage : public QWidget {
    Q_OBJECT
public:
    CustomerDocsPage(TFrcustomer *customers, HistoryKind kind);

    HistoryKind kind() const { return m_kind; }
    Dataset *dataset() const;
    // The current customer's documents (nothing while the customer list is empty).
    void requery();
    // Hides the columns the editor key's amounts right hides from the operator.
    void applyRights();
    void findClick();   // 查找单据
    void detailClick(); // 明细单
    void searchItemChosen();
    void pickSearchDate();
    // The colour of a listed row, as the grid draws it.
    QColor rowColour(int row) const;

    QToolBar *ToolBar1;
    QAction *ToolButton5, *ToolButton6, *ToolButton15; // 查找单据 明细单 返回
    QComboBox *ComboBox1;
    QLineEdit *Edit1;
    QTableView *DBGrid1;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool customerListEmpty() const;
    QString customerId() const;
    TFrcustomer *m_customers;
    HistoryKind m_kind;
    DatasetModel *m_model;
};

} // namespace mx
