#pragma once
#include "kit/grouptree.h"

#include <QTreeWidget>
#include <functional>
#include <memory>

namespace mx {

class Connection;
class Dataset;

// The input box of 新增组 and 改组名, replaceable so that tests can answer it.
class GroupNameInput {
public:
    virtual ~GroupNameInput() = default;
    // True on 确定 with value := the typed text; false on 取消 (value unchanged).
    virtual bool ask(QWidget *parent, const QString &caption, const QString &prompt, QString &value);
    static GroupNameInput &current();
    static void install(GroupNameInput *input); // not owned; nullptr: the real box again
};

// The node record kept on a tree item.
GroupNodeData groupNodeData(const QTreeWidgetItem *item);
void setGroupNodeData(QTreeWidgetItem *item, const GroupNodeData &data);
// Builds the nodes of a group tree from its rows in path order (normal and selected node images).
void fillGroupTree(QTreeWidget *tree, const QVector<GroupRow> &rows);

// A group tree of a window (tv_zb): the sample groups of the catalogue and the manufacturer window,
// the customer groups and the customer window's sample groups. It runs the group commands with
// their refusals and messages; the window requeries its member list on groupClicked. Each tree
// reads its group rows into a dataset of its own, so its current group is its own.
class GroupTreeView : public QTreeWidget {
    Q_OBJECT
public:
    GroupTreeView(const GroupTreeDef &def, Connection &c, QWidget *parent = nullptr);
    ~GroupTreeView() override;

    GroupTree &rules() const { return *m_rules; }
    // The tree's group rows, standing on the current group after a group click.
    Dataset &groups() const { return *m_groups; }
    // The path (orderid) of the group row the tree stands on; empty when it stands on none.
    QString currentGroupRowPath() const;
    QString CurrentGroupKey() const { return m_rules->CurrentGroupKey; }
    QString CurrentGroupPath() const { return m_rules->CurrentGroupPath; }
    QString CurrentGroupName() const { return m_rules->CurrentGroupName; }

    // Builds the tree; the root becomes the current and the selected node; no group just added.
    void LoadGroupTree();
    // The group click for the selected node (a mouse click on a node runs it).
    void tv_zbClick();
    void addGroupClick();    // 新增组
    void renameGroupClick(); // 改组名
    // 转移组: shows the refusal and returns false, or true when the window may open the move dialog.
    bool moveGroupClick();
    void deleteGroupClick(); // 删除组
    // Deletes the node's subtree from the database (one transaction) and from the tree;
    // returns the node's previous sibling (null for a first child).
    QTreeWidgetItem *DeleteGroupNode(QTreeWidgetItem *node);
    // The root node: the first node of the top level.
    bool isRootNode(const QTreeWidgetItem *item) const;
    QTreeWidgetItem *findNode(const QString &name) const;

    // The class name the error window is given.
    QString ownerClassName = QStringLiteral("TTreeView");

signals:
    // After each group click: found is false when no group row has the node's name any more.
    void groupClicked(bool found);

private:
    void guarded(const std::function<void()> &handler);

    Dataset *m_groups;
    std::unique_ptr<GroupTree> m_rules;
};

} // namespace mx
