/*
 * Implements the group tree widget and its helpers. Each tree item carries a node record (key,
 * parent key, name) in custom data roles. fillGroupTree builds the items from rows, using the
 * parent indexes that arrangeGroupRows returns. GroupTreeView keeps its own Dataset of group rows
 * and a GroupTree that does the checks and the database work. Every command runs inside guarded(),
 * which ends Abort quietly, shows a Refusal as a message and reports any other exception. The name
 * input box can be swapped through GroupNameInput::install.
 */
#include "grouptreeview.h"

#include "data/dataset.h"
#include "data/errors.h"
#include "shell/session.h"
#include "shell/ui/prompts.h"

#include <QInputDialog>
#include <QStyle>

namespace mx {

namespace {

// The installed input box, not owned; while it is null, current() returns the built-in one.
GroupNameInput *g_input = nullptr;

// Roles above Qt::UserRole are free for application data, so the node record does not clash with
// the display text the item also holds.
enum Role { KeyRole = Qt::UserRole + 1, ParentRole, NameRole };

QIcon nodeIcon(const QStyle *style) {
    // image 0 for a node, image 1 while it is selected
    QIcon icon;
    icon.addPixmap(style->standardIcon(QStyle::SP_DirClosedIcon).pixmap(16, 16), QIcon::Normal);
    icon.addPixmap(style->standardIcon(QStyle::SP_DirOpenIcon).pixmap(16, 16), QIcon::Selected);
    return icon;
}

QTreeWidgetItem *makeNode(const GroupNodeData &d, const QIcon &icon) {
    auto *it = new QTreeWidgetItem(QStringList{d.Name});
    it->setIcon(0, icon);
    setGroupNodeData(it, d);
    return it;
}

} // namespace

// On 确定, value takes the typed text, even an empty one. On 取消, value keeps what it held, which was
// also the box's starting text.
bool GroupNameInput::ask(QWidget *parent, const QString &caption, const QString &prompt, QString &value) {
    bool ok = false;
    const QString typed = QInputDialog::getText(parent, caption, prompt, QLineEdit::Normal, value, &ok);
    if (ok)
        value = typed;
    return ok;
}

GroupNameInput &GroupNameInput::current() {
    // The real box is a function-local static, built on first use.
    static GroupNameInput real;
    return g_input ? *g_input : real;
}

void GroupNameInput::install(GroupNameInput *input) {
    g_input = input;
}

// A null item gives a default-constructed record; a missing role reads as 0 or as an empty string.
GroupNodeData groupNodeData(const QTreeWidgetItem *item) {
    if (!item)
        return {};
    return {item->data(0, KeyRole).toInt(), item->data(0, ParentRole).toInt(),
            item->data(0, NameRole).toString()};
}

void setGroupNodeData(QTreeWidgetItem *item, const GroupNodeData &data) {
    item->setData(0, KeyRole, data.Key);
    item->setData(0, ParentRole, data.ParentKey);
    item->setData(0, NameRole, data.Name);
}

void fillGroupTree(QTreeWidget *tree, const QVector<GroupRow> &rows) {
    tree->clear();
    QVector<GroupNodeData> nodes;
    nodes.reserve(rows.size());
    for (const GroupRow &r : rows)
        nodes << r.node();
    // parents[i] is the index of node i's parent within nodes, or negative for a top-level node.
    // Items are made in order, so a parent must come before its children for items[parents[i]] to
    // exist already. For example, nodes A, B, C with parents {-1, 0, 0} put A at the top with B
    // and C under it.
    const QVector<int> parents = arrangeGroupRows(nodes);
    const QIcon icon = nodeIcon(tree->style());
    QVector<QTreeWidgetItem *> items(nodes.size(), nullptr);
    for (int i = 0; i < nodes.size(); ++i) {
        items[i] = makeNode(nodes[i], icon);
        if (parents[i] >= 0)
            items[parents[i]]->addChild(items[i]);
        else
            tree->addTopLevelItem(items[i]);
    }
    // The first top-level item becomes current; it is the item isRootNode treats as the root.
    if (tree->topLevelItemCount() > 0)
        tree->setCurrentItem(tree->topLevelItem(0));
}

// m_groups is declared before m_rules, so the Dataset exists when the GroupTree takes it. The
// Dataset is parented to the tree, and the GroupTree is owned by the unique_ptr.
GroupTreeView::GroupTreeView(const GroupTreeDef &def, Connection &c, QWidget *parent)
    : QTreeWidget(parent),
      // the tree's own group rows: another window's tree never moves or closes them
      m_groups(new Dataset(&c, QStringLiteral("tv_zb"), QStringLiteral("SELECT * from ") + def.groupTable, this)),
      m_rules(std::make_unique<GroupTree>(def, *m_groups, c, session())) {
    setObjectName(QStringLiteral("tv_zb"));
    setHeaderHidden(true);
    setColumnCount(1);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // a mouse click runs the group click; the keyboard only moves the selection
    connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) {
        setCurrentItem(item);
        tv_zbClick();
    });
}

GroupTreeView::~GroupTreeView() = default;

QString GroupTreeView::currentGroupRowPath() const {
    const Dataset &g = *m_groups;
    // A closed dataset, an empty one, or one positioned past its end gives an empty string.
    return g.isActive() && !g.isEmpty() && !g.eof() ? g.value(QStringLiteral("orderid")).toString() : QString();
}

void GroupTreeView::guarded(const std::function<void()> &handler) {
    try {
        // The first throw skips the handler's remaining steps; nothing escapes guarded().
        handler();
    } catch (const Abort &) {
    } catch (const Refusal &r) {
        inform(window(), r.message());
    } catch (const std::exception &e) {
        reportError(e, ownerClassName);
    }
}

void GroupTreeView::LoadGroupTree() {
    // If load() throws, fillGroupTree is never reached and the old items stay.
    guarded([this] { fillGroupTree(this, m_rules->load()); });
}

bool GroupTreeView::isRootNode(const QTreeWidgetItem *item) const {
    // Only the first top-level item counts as the root; other top-level items do not.
    return item && !item->parent() && indexOfTopLevelItem(const_cast<QTreeWidgetItem *>(item)) == 0;
}

QTreeWidgetItem *GroupTreeView::findNode(const QString &name) const {
    // Matches the exact text in column 0 at any depth; when names repeat, the first match in Qt's
    // search order is returned.
    const QList<QTreeWidgetItem *> found = findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

void GroupTreeView::tv_zbClick() {
    QTreeWidgetItem *item = currentItem();
    if (!item)
        return;
    bool found = false;
    // groupClicked is emitted even when click() threw, and found is then still false.
    guarded([&] { found = m_rules->click(item->text(0)); });
    emit groupClicked(found);
}

void GroupTreeView::addGroupClick() {
    guarded([this] {
        m_rules->checkMayAdd();
        QString name;
        if (!GroupNameInput::current().ask(window(), GroupMsg::InputCaption, GroupMsg::InputPrompt, name))
            name.clear();
        const GroupRow row = m_rules->addGroup(name);
        // the new node gets its record at once, so that it can be told apart until the tree is loaded again
        QTreeWidgetItem *parent = currentItem();
        QTreeWidgetItem *node = makeNode(row.node(), nodeIcon(style()));
        if (parent) {
            parent->addChild(node);
            parent->setExpanded(true);
        } else {
            addTopLevelItem(node);
        }
    });
}

void GroupTreeView::renameGroupClick() {
    guarded([this] {
        m_rules->checkMayRename();
        QString answer = m_rules->CurrentGroupName;
        if (!GroupNameInput::current().ask(window(), GroupMsg::InputCaption, GroupMsg::InputPrompt, answer))
            answer = m_rules->CurrentGroupName; // 取消 gives the default back
        // Both the item's text and its stored name are taken from the rules after rename, so the
        // tree shows whatever name rename settled on.
        m_rules->rename(answer);
        if (QTreeWidgetItem *sel = currentItem()) {
            sel->setText(0, m_rules->CurrentGroupName);
            GroupNodeData d = groupNodeData(sel);
            d.Name = m_rules->CurrentGroupName;
            setGroupNodeData(sel, d);
        }
    });
}

bool GroupTreeView::moveGroupClick() {
    bool ok = false;
    guarded([&] {
        m_rules->checkMayMove();
        // Reached only if checkMayMove returned without throwing.
        ok = true;
    });
    return ok;
}

namespace {

// Children first, from the last to the first, each with its own subtree; then the node itself.
void collectKeys(const QTreeWidgetItem *node, QList<int> &keys) {
    // Keys come out in post-order. For a root R with children A (which has child A1) and B, the
    // list is B, A1, A, R, so every node comes before its parent.
    for (int i = node->childCount() - 1; i >= 0; --i)
        collectKeys(node->child(i), keys);
    keys << groupNodeData(node).Key;
}

} // namespace

void GroupTreeView::deleteGroupClick() {
    guarded([this] {
        QTreeWidgetItem *sel = currentItem();
        // the node that goes is the selected one, whichever group was clicked last
        QList<int> keys;
        if (sel)
            collectKeys(sel, keys);
        // With no selection, the check gets the rules' current group name, is told it is the root,
        // and gets an empty key list.
        m_rules->checkMayDelete(sel ? sel->text(0) : m_rules->CurrentGroupName, !sel || isRootNode(sel),
                                keys);
        // Declining the question returns before anything is deleted.
        if (!Prompts::current().confirm(window(), GroupMsg::ConfirmTitle, m_rules->deleteConfirmText()))
            return;
        QTreeWidgetItem *parent = sel->parent();
        // The position is taken before deletion, because the item and its index are gone
        // afterwards.
        const int at = parent ? parent->indexOfChild(sel) : indexOfTopLevelItem(sel);
        DeleteGroupNode(sel);
        // the node the view selects after the deletion: the next sibling, else the previous, else the parent
        const int count = parent ? parent->childCount() : topLevelItemCount();
        QTreeWidgetItem *next = nullptr;
        // Example: deleting index 2 of 4 siblings leaves 3, so index 2 (the old next sibling) is
        // selected. Deleting index 2 of 3 leaves 2, so min gives index 1, the previous sibling.
        if (count > 0)
            next = parent ? parent->child(std::min(at, count - 1)) : topLevelItem(std::min(at, count - 1));
        else
            next = parent;
        if (next) {
            setCurrentItem(next);
            // The click puts the new selection into the rules and tells the window through
            // groupClicked.
            tv_zbClick();
        }
    });
}

QTreeWidgetItem *GroupTreeView::DeleteGroupNode(QTreeWidgetItem *node) {
    if (!node)
        return nullptr;
    QList<int> keys;
    collectKeys(node, keys);
    // The database rows go first; if deleteGroups throws, the item is not deleted and stays in the
    // tree.
    m_rules->deleteGroups(keys);
    QTreeWidgetItem *parent = node->parent();
    const int at = parent ? parent->indexOfChild(node) : indexOfTopLevelItem(node);
    QTreeWidgetItem *previous = at > 0 ? (parent ? parent->child(at - 1) : topLevelItem(at - 1)) : nullptr;
    // Deleting a QTreeWidgetItem also deletes its child items and detaches it from its parent.
    delete node;
    return previous;
}

} // namespace mx
