#pragma once
#include <QDialog>
#include <functional>

class QLineEdit;
class QPushButton;

namespace mx {

class Dataset;

// "新增操作员": number, name and the password twice.
class TFropadd : public QDialog {
    Q_OBJECT
public:
    TFropadd(Dataset &opcrl, QWidget *owner = nullptr);

    void saveClick();   // 保存
    void cancelClick(); // 取消

    // Called on every close, by a button or the close box.
    std::function<void()> onClosed;

    QLineEdit *Edit1;  // 编号
    QLineEdit *Edit2;  // 姓名
    QLineEdit *Edit3;  // 密码
    QLineEdit *Edit4;  // 重输密码
    QLineEdit *Edit5;  // rights label, hidden
    QPushButton *BitBtn1, *BitBtn2;

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void reject() override { close(); }

private:
    Dataset &m_opcrl;
};

} // namespace mx
