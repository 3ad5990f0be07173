#pragma once
#include <QDialog>
#include <QString>

class QPushButton;
class QTreeWidget;

namespace mx {

class Tfrdm;

// "选择要转移的目标分组": the tree of one group table to choose the target of a group move, with
// 确定 and 取消. The root is the target until a node is clicked; the moves themselves are the
// sample and customer dialogs' own.
class GroupTargetDialog : public QDialog {
    Q_OBJECT
public:
    GroupTargetDialog(Tfrdm &dm, const QString &groupTable, const char *className, QWidget *owner);

    QString targetName() const { return m_targetName; }

    void tv_zbClick(); // the target := the selected node
    virtual void Button1Click() = 0;
    virtual void Button2Click() = 0;

    QTreeWidget *tv_zb;
    QPushButton *Button1, *Button2;

protected:
    Tfrdm &m_dm;
    QString m_targetName;
};

} // namespace mx
