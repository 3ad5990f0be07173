#pragma once
#include <QDialog>

class QLabel;
class QTimer;

namespace mx {

class Tfrdm;

// The splash at start-up: a picture with "欢迎使用" for three seconds. A click on it asks whether
// it is to be shown at the next starts.
class TFrflash : public QDialog {
    Q_OBJECT
public:
    explicit TFrflash(Tfrdm &dm, QWidget *owner = nullptr);

    void Image1Click();
    void Timer1Timer();

    static QString askText() { return QStringLiteral("以后启动时是否要显示此图示?"); }

    QLabel *Image1, *Label1;
    QTimer *Timer1;

protected:
    void showEvent(QShowEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    Tfrdm &m_dm;
    bool m_asking = false;
    bool m_timeUp = false;
};

} // namespace mx
