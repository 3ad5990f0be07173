#pragma once
#include <QDialog>

class QCheckBox;
class QPlainTextEdit;
class QPushButton;

namespace mx {

class Tfrdm;

// "如何开始": the quick-start guide, with the option that keeps it from showing at the next starts.
class TFrstart : public QDialog {
    Q_OBJECT
public:
    explicit TFrstart(Tfrdm &dm, QWidget *owner = nullptr);

    void CheckBox1Click();
    void Button1Click();
    static QString guideText();

    QPlainTextEdit *Memo1;
    QCheckBox *CheckBox1;
    QPushButton *Button1;

protected:
    void showEvent(QShowEvent *e) override;

private:
    Tfrdm &m_dm;
};

} // namespace mx
