#pragma once
#include <QDialog>
#include <QString>

class QPushButton;
class QTreeWidget;

namespace mx {

class Tfrdm;

// "选择要转移的目标分组": moves every customer of the customer window's current customer group (the row
// of Aqcustomertv), subgroups included, directly into a group chosen in its tree. After a move it runs
// the owner's group click; closing enables the owner again.
class Tfrtvcom : public QDialog {
    Q_OBJECT
public:
    explicit Tfrtvcom(Tfrdm &dm, QWidget *owner = nullptr);

    QString targetName() const { return m_targetName; }

    void tv_zbClick();   // the target := the selected node
    void Button1Click(); // 确定: the move, then the dialog closes
    void Button2Click(); // 取消

    QTreeWidget *tv_zb;
    QPushButton *Button1, *Button2;

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    Tfrdm &m_dm;
    QString m_targetName;
};

} // namespace mx
