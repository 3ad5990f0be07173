#pragma once
#include <QVariant>
#include <QWidget>
#include <functional>

class QAction;
class QComboBox;
class QLineEdit;
class QTableView;
class QToolBar;

namespace mx {

class DatasetModel;
class TFrcustomer;

// The page "相关附件" of the customer window: the current customer's attached files.
class CustomerAttachPage : public QWidget {
    Q_OBJECT
public:
    explicit CustomerAttachPage(TFrcustomer *customers);

    // Lists the current customer's attachments (nothing while the customer list is empty).
    void requery();
    void addClick();    // "  新增  "
    void openClick();   // 打开
    void deleteClick(); // 删除
    void findClick();   // 查找, every change of the search text
    void searchItemChosen();
    void pickSearchDate();
    // The customer rights: 新增 a, 删除 d.
    void applyRights();

    // The open-file dialog, replaceable so that tests can answer it: the chosen file, empty on cancel.
    static void setFileChooser(std::function<QString(QWidget *)> chooser);
    // The shell open of a stored copy, replaceable so that tests can see it.
    static void setFileOpener(std::function<void(const QString &)> opener);

    QToolBar *ToolBar1;
    QAction *ToolButton1, *ToolButton2, *ToolButton3, *ToolButton6, *ToolButton15;
    QComboBox *ComboBox1;
    QLineEdit *Edit1;
    QTableView *DBGrid1;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool customerListEmpty() const;
    TFrcustomer *m_customers;
    DatasetModel *m_model;
};

} // namespace mx
