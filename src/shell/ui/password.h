#pragma once
#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace mx {

class Tfrdm;

// "登录验证": identifies the operator at start-up and for 更换操作员. Accepted only on a good
// number and password; a wrong one is told and the dialog is rejected, which ends the run.
class TFrpassword : public QDialog {
    Q_OBJECT
public:
    explicit TFrpassword(Tfrdm &dm, QWidget *owner = nullptr);

    void BokClick();
    void Button2Click();
    bool succeeded() const { return m_ok; }

    static QString wrongPasswordText() { return QStringLiteral("密码错误,非法用户！"); }

    QLabel *Label2, *Label1, *Label3;
    QComboBox *ComboBox1;
    QLineEdit *Edit1;
    QPushButton *Bok, *Button2;

public slots:
    void done(int r) override;

private:
    Tfrdm &m_dm;
    bool m_ok = false;
};

} // namespace mx
