#pragma once
// 现金银行流水帐: every posted movement of money through one cash or bank account with its
// running balance.
#include "reportwindow.h"

class QToolButton;

namespace mx {

class Tfrbanktotal : public ReportWindow {
    Q_OBJECT
public:
    Tfrbanktotal(Tfrdm &dm, QWidget *owner);
    void FormShow();
    void partyCodeLeft() override; // Edit3Exit

    QLineEdit *Edit3, *Edit4;
    QToolButton *SpeedButton1;

protected:
    void doRefresh() override;
    void doPrint() override;
    void restoreDatasets() override;
    void showEvent(QShowEvent *e) override;

private:
    ReportParty m_account;
    bool m_shown = false;
};

} // namespace mx
