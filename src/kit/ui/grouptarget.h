#pragma once
#include <QDialog>
#include <QString>

class QPushButton;
class QTreeWidget;

namespace mx {

class Tfrdm;

// "选择要转移的目标分组": the tree of one group table to choose the target of a group move, with
// 确定 and 取消. The root is the target until a node is clicked; the moves themselves are the
// sample and customer dialogs' own. However it closes (确定, 取消, Esc, the close box), the dialog
// gives its owner back once: ownerBack().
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
    // the owner enabled again; the sample dialog also has it show its group afresh
    virtual void ownerBack();

    Tfrdm &m_dm;
    QString m_targetName;
};

} // namespace mx
