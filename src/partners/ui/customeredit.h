#pragma once
#include "catalogue/samplerules.h"
#include "kit/ui/masterlist.h"

#include <QUrl>
#include <functional>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QToolButton;

namespace mx {

class TFrcustomer;

// "客户资料录入修改": adds and changes one customer of the customer window's list.
class Tfrcustomeredit : public MasterEditDialog {
    Q_OBJECT
public:
    explicit Tfrcustomeredit(TFrcustomer *list);

    QLineEdit *Edit1, *Edit2, *Edit3, *Edit4, *Edit5, *Edit6, *Edit7, *Edit8, *Edit9, *Edit10, *Edit11, *Edit12,
        *Edit13, *Edit14, *Edit15, *MaskEdit1;
    QComboBox *ComboBox1, *ComboBox2, *ComboBox3;
    QLabel *Label2; // 所属分组
    QPlainTextEdit *Memo1;
    QPushButton *Button3;    // 发E-mail
    QToolButton *DateButton; // "…" of 登录日期

    void customerSave();   // 保存
    void currencyChanged(); // 币种 typed or chosen
    void emailExit();       // leaving E-mail
    bool dateExit();        // leaving 登录日期: false when refused
    void mailClick();       // 发E-mail, a double click in E-mail

    // Hands a mail link to the system (tests replace it).
    static void setMailOpener(std::function<void(const QUrl &)> opener);

    // opens centred on the desktop
    bool centredOnScreen() const override { return true; }

protected:
    void prepare() override;
    // 修改 in the customer window means the operator came to change the row
    bool unlockWhenOpenedToModify() const override { return true; }
    void setDefaults() override;
    void loadShown() override;
    QStringList savedColumns() const override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void lockExtras();
    void pickDate();
    void showBalance(double balance);
    TFrcustomer *m_customers;
    bool m_amountsHidden = false;
    QString m_currencyLooked; // the text last looked up, so a choice is not looked up twice
    // 汇率 of the customer shown, as its box shows it with 2 decimals: saved unchanged it stays as stored
    ShownNumber m_rateShown;
    bool m_rateLoaded = false;
};

} // namespace mx
