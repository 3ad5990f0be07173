/*
 * Tfroprights edits one operator's rights in three tabs: table rights as six check columns, menu
 * rights as a two-level tree, and customer visibility. The constructor loads all three, keeping
 * each row's key and stored, default and admin-only flags in item data roles next to what is
 * shown. saveClick rebuilds the row structs from the widgets and writes all three sets in one
 * transaction, then closes. Every close calls onClosed; the window does not delete itself on
 * close, so its owner deletes it.
 */
#include "oprights.h"

#include "admin/rightsadmin.h"
#include "admindialogs.h"
#include "data/connection.h"
#include "data/errors.h"
#include "shell/ui/windowkit.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace mx {

namespace {

const char *kClass = "Tfroprights";
// These roles carry each row's key and flags from load to save without showing them.
const int kKeyRole = Qt::UserRole;
const int kStoredRole = Qt::UserRole + 1;
const int kDefaultRole = Qt::UserRole + 2;
const int kAdminOnlyRole = Qt::UserRole + 3;

// The item has no editable flag, so its text is read-only.
QTableWidgetItem *textItem(const QString &text) {
    auto *it = new QTableWidgetItem(text);
    it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return it;
}

// The item is checkable but not editable, so only the check box changes.
QTableWidgetItem *checkItem(bool on) {
    auto *it = new QTableWidgetItem;
    it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    it->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    it->setTextAlignment(Qt::AlignCenter);
    return it;
}

// A missing item counts as unchecked.
bool checked(const QTableWidgetItem *it) { return it && it->checkState() == Qt::Checked; }

QTableWidget *makeGrid(QWidget *parent, const QStringList &titles) {
    auto *g = new QTableWidget(0, titles.size(), parent);
    g->setHorizontalHeaderLabels(titles);
    g->verticalHeader()->setVisible(false);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->verticalHeader()->setDefaultSectionSize(22);
    return g;
}

} // namespace

Tfroprights::Tfroprights(Connection &c, const QString &operatorNo, QWidget *owner)
    : QWidget(owner, Qt::Window), m_c(c), m_op(operatorNo) {
    setObjectName(QStringLiteral("froprights"));
    markAdministratorWindow(this);
    setWindowTitle(QStringLiteral("权限设置"));
    resize(560, 520);
    ownWindow(this, owner);
    // When the owner sits in a window that has a parent, the frame is centred on that parent;
    // otherwise it is centred on the owner itself.
    centreFrameOn(this, owner && owner->window()->parentWidget() ? owner->window()->parentWidget() : owner);

    Label1 = new QLabel(this);
    PageControl1 = new QTabWidget(this);

    TableGrid = makeGrid(this, {QStringLiteral("名称"), QStringLiteral("查"), QStringLiteral("增"), QStringLiteral("改"),
                                QStringLiteral("删"), QStringLiteral("帐"), QStringLiteral("核")});
    TableGrid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int i = 1; i <= 6; ++i)
        TableGrid->horizontalHeader()->setSectionResizeMode(i, QHeaderView::ResizeToContents);
    PageControl1->addTab(TableGrid, QStringLiteral("表权限"));

    MenuTree = new QTreeWidget(this);
    MenuTree->setHeaderLabels({QStringLiteral("菜单"), QStringLiteral("编号")});
    MenuTree->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    MenuTree->header()->setStretchLastSection(false);
    PageControl1->addTab(MenuTree, QStringLiteral("菜单权限"));

    CustomerGrid = makeGrid(this, {QStringLiteral("可查看"), QStringLiteral("客户编号"), QStringLiteral("客户名称")});
    CustomerGrid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    CustomerGrid->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    PageControl1->addTab(CustomerGrid, QStringLiteral("客户权限"));

    auto *buttons = saveCancelButtons(this, BitBtn1, BitBtn2, [this] { saveClick(); }, [this] { cancelClick(); });

    auto *lay = new QVBoxLayout(this);
    lay->addWidget(Label1);
    lay->addWidget(PageControl1);
    lay->addLayout(buttons);

    // Loading runs under runGuarded, so a failed read leaves the window open with whatever was
    // filled before the error.
    runGuarded(this, kClass, [this] { load(); });
}

void Tfroprights::load() {
    // The name is read with a single scalar query and trimmed.
    const QString name =
        m_c.scalar(QStringLiteral("select xm from opcrl where bh=:p1"), {{QStringLiteral("p1"), m_op}}).toString().trimmed();
    Label1->setText(QStringLiteral("操作员:") + m_op.trimmed() + QStringLiteral("  ") + name);

    const QList<TableRightRow> tables = readTableRights(m_c, m_op);
    TableGrid->setRowCount(tables.size());
    for (int i = 0; i < tables.size(); ++i) {
        const TableRightRow &r = tables[i];
        // An empty caption shows the key instead; the key is also kept in the role and the
        // tooltip.
        QTableWidgetItem *cap = textItem(r.caption.isEmpty() ? r.key : r.caption);
        cap->setData(kKeyRole, r.key);
        cap->setData(kStoredRole, r.stored);
        cap->setToolTip(r.key);
        TableGrid->setItem(i, 0, cap);
        // This order fills columns 1 to 6 and matches both the column titles and kFlagColumns.
        const bool flags[6] = {r.r, r.a, r.w, r.d, r.z, r.h};
        for (int f = 0; f < 6; ++f)
            TableGrid->setItem(i, f + 1, checkItem(flags[f]));
    }

    MenuTree->clear();
    QTreeWidgetItem *top = nullptr;
    for (const MenuRightRow &r : readMenuRights(m_c, m_op)) {
        const bool isTop = r.topLevel();
        // A top-level row starts a new branch, and each later row goes under the last top-level
        // row; a row that comes before any top-level row is placed at the top itself. For example,
        // A(top), a1, B(top), b1 gives A{a1} and B{b1}.
        auto *it = isTop || !top ? new QTreeWidgetItem(MenuTree) : new QTreeWidgetItem(top);
        if (isTop)
            top = it;
        it->setText(0, r.caption);
        it->setText(1, r.key);
        it->setData(0, kKeyRole, r.key);
        it->setData(0, kStoredRole, r.stored);
        it->setData(0, kDefaultRole, r.byDefault);
        // the administrator's own items show as the login gives them: off, and not to be ticked
        it->setFlags(r.adminOnly ? Qt::ItemIsSelectable
                                 : Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        // The admin-only flag is kept so that save hands it back unchanged.
        it->setData(0, kAdminOnlyRole, r.adminOnly);
        // Admin-only items lack ItemIsEnabled, so the check state set here cannot be changed by
        // the user.
        it->setCheckState(0, r.enabled ? Qt::Checked : Qt::Unchecked);
    }
    MenuTree->expandAll();

    const QList<CustomerVisibilityRow> customers = readCustomerVisibility(m_c, m_op);
    CustomerGrid->setRowCount(customers.size());
    for (int i = 0; i < customers.size(); ++i) {
        const CustomerVisibilityRow &r = customers[i];
        QTableWidgetItem *mark = checkItem(r.visible);
        // The customer's intno is kept only in the role of the check item; the id and name are
        // shown as text.
        mark->setData(kKeyRole, r.intno);
        CustomerGrid->setItem(i, 0, mark);
        CustomerGrid->setItem(i, 1, textItem(r.id));
        CustomerGrid->setItem(i, 2, textItem(r.name));
    }
}

void Tfroprights::saveClick() {
    runGuarded(this, kClass, [this] {
        QList<TableRightRow> tables;
        for (int i = 0; i < TableGrid->rowCount(); ++i) {
            TableRightRow r;
            // Column 0 always has an item, because load fills every cell of each row.
            r.key = TableGrid->item(i, 0)->data(kKeyRole).toString();
            // The caption is read back from the shown text, so a row whose caption was empty comes
            // back with its key as the caption.
            r.caption = TableGrid->item(i, 0)->text();
            r.stored = TableGrid->item(i, 0)->data(kStoredRole).toBool();
            r.r = checked(TableGrid->item(i, 1));
            r.a = checked(TableGrid->item(i, 2));
            r.w = checked(TableGrid->item(i, 3));
            r.d = checked(TableGrid->item(i, 4));
            r.z = checked(TableGrid->item(i, 5));
            r.h = checked(TableGrid->item(i, 6));
            tables << r;
        }
        QList<MenuRightRow> menus;
        // The iterator visits each parent before its children, so the tree is flattened in display
        // order.
        for (QTreeWidgetItemIterator it(MenuTree); *it; ++it) {
            MenuRightRow r;
            r.key = (*it)->data(0, kKeyRole).toString();
            r.caption = (*it)->text(0);
            r.stored = (*it)->data(0, kStoredRole).toBool();
            r.byDefault = (*it)->data(0, kDefaultRole).toBool();
            r.enabled = (*it)->checkState(0) == Qt::Checked;
            r.adminOnly = (*it)->data(0, kAdminOnlyRole).toBool();
            menus << r;
        }
        QList<CustomerVisibilityRow> customers;
        for (int i = 0; i < CustomerGrid->rowCount(); ++i) {
            CustomerVisibilityRow r;
            r.intno = CustomerGrid->item(i, 0)->data(kKeyRole).toString();
            r.id = CustomerGrid->item(i, 1)->text();
            r.name = CustomerGrid->item(i, 2)->text();
            r.visible = checked(CustomerGrid->item(i, 0));
            customers << r;
        }
        // all three or nothing
        Transaction t(m_c);
        saveTableRights(m_c, m_op, tables);
        saveMenuRights(m_c, m_op, menus);
        saveCustomerVisibility(m_c, m_op, customers);
        t.commit();
        // The window closes only after the commit.
        close();
    });
}

void Tfroprights::cancelClick() { close(); }

// The close box, 取消 and a successful save all pass through here.
void Tfroprights::closeEvent(QCloseEvent *e) {
    QWidget::closeEvent(e);
    if (onClosed)
        onClosed();
}

} // namespace mx
