/*
 * Builds the dialog for choosing the target group of a group move: a tree read from one group
 * table, plus 确定 and 取消 buttons whose handlers a subclass supplies. The target name starts as the
 * first row's trimmed indexname. Each click on a node replaces it with that node's text. However
 * the dialog ends, its finished signal closes the shared command query and then calls the virtual
 * ownerBack(). The dialog deletes itself once closed.
 */
#include "grouptarget.h"

#include "kit/groupmove.h"
#include "data/dm.h"
#include "data/errors.h"
#include "grouptreeview.h"
#include "shell/session.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace mx {

GroupTargetDialog::GroupTargetDialog(Tfrdm &dm, const QString &groupTable, const char *className,
                                     QWidget *owner)
    : QDialog(owner), m_dm(dm) {
    setWindowTitle(GroupMoveMsg::Caption);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_DeleteOnClose);
    resize(300, 420);

    tv_zb = new QTreeWidget(this);
    tv_zb->setObjectName(QStringLiteral("tv_zb"));
    tv_zb->setHeaderHidden(true);
    tv_zb->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Making the clicked item current first means tv_zbClick reads that node and not the one that
    // was current before.
    connect(tv_zb, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) {
        tv_zb->setCurrentItem(item);
        tv_zbClick();
    });

    Button1 = new QPushButton(QStringLiteral("确定"), this);
    Button2 = new QPushButton(QStringLiteral("取消"), this);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(tv_zb);
    lay->addLayout(buttons);

    // the tree, and the root as the target until a node is clicked
    try {
        // If the read throws, the tree stays empty and no target name is set. The error is
        // reported under the caller's class name.
        const QVector<GroupRow> rows = readGroupRows(dm.ADOCon, groupTable);
        fillGroupTree(tv_zb, rows);
        tv_zb->expandToDepth(0);
        // The default target is trimmed, while a clicked node gives its text exactly as shown.
        if (!rows.isEmpty())
            m_targetName = rows.first().indexname.trimmed();
    } catch (const std::exception &e) {
        reportError(e, QString::fromLatin1(className));
    }
    WindowRegistry::instance().track(this, QString::fromLatin1(className));
    // Esc and 取消 reject without a close event reaching a subclass, so the hand-back hangs on the end
    // every way of closing passes through
    connect(this, &QDialog::finished, this, [this] {
        // Closes the command query before the owner is given control again.
        m_dm.AQcom->close();
        ownerBack();
    });
}

// Here this only re-enables the owner; a dialog with no parent widget does nothing.
void GroupTargetDialog::ownerBack() {
    if (QWidget *owner = parentWidget())
        owner->setEnabled(true);
}

void GroupTargetDialog::tv_zbClick() {
    if (QTreeWidgetItem *item = tv_zb->currentItem())
        m_targetName = item->text(0);
}

} // namespace mx
