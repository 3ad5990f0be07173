#pragma once
#include <QDialog>
#include <QString>
#include <functional>

class QLineEdit;
class QPushButton;

namespace mx {

class Dataset;

// "修改操作员密码": the logged-in operator's own name and password.
class Tfropedit : public QDialog {
    Q_OBJECT
public:
    Tfropedit(Dataset &opcrl, QWidget *owner = nullptr);

    void saveClick();   // 保存
    void cancelClick(); // 取消

    std::function<void()> onClosed;

    QLineEdit *Edit1; // 操作员:
    QLineEdit *Edit2; // 密码:
    QLineEdit *Edit3; // 重输密码:
    QLineEdit *Edit4; // rights label, hidden
    QPushButton *BitBtn1, *BitBtn2;

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void reject() override { close(); }

private:
    Dataset &m_opcrl;
    QString m_rowNumber; // the row shown when the dialog opened, which 保存 writes
};

} // namespace mx
