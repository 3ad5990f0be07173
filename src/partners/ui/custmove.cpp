#include "custmove.h"

#include "catalogue/groupmove.h"
#include "catalogue/ui/grouptreeview.h"
#include "data/dm.h"
#include "data/errors.h"
#include "partners/custmove.h"
#include "shell/session.h"
#include "shell/ui/prompts.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace mx {

namespace {
const char *kClass = "Tfrtvcom";
}

Tfrtvcom::Tfrtvcom(Tfrdm &dm, QWidget *owner) : QDialog(owner), m_dm(dm) {
    setObjectName(QStringLiteral("frtvcom"));
    setWindowTitle(GroupMoveMsg::Caption);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_DeleteOnClose);
    resize(300, 420);

    tv_zb = new QTreeWidget(this);
    tv_zb->setObjectName(QStringLiteral("tv_zb"));
    tv_zb->setHeaderHidden(true);
    tv_zb->setEditTriggers(QAbstractItemView::NoEditTriggers);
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
        const QVector<GroupRow> rows = readGroupRows(dm.ADOCon, customerGroupTree().groupTable);
        fillGroupTree(tv_zb, rows);
        tv_zb->expandToDepth(0);
        if (!rows.isEmpty())
            m_targetName = rows.first().indexname.trimmed();
    } catch (const std::exception &e) {
        reportError(e, QString::fromLatin1(kClass));
    }
    WindowRegistry::instance().track(this, QString::fromLatin1(kClass));
}

void Tfrtvcom::tv_zbClick() {
    if (QTreeWidgetItem *item = tv_zb->currentItem())
        m_targetName = item->text(0);
}

void Tfrtvcom::Button1Click() {
    try {
        if (!Prompts::current().confirm(this, GroupMoveMsg::ConfirmTitle, GroupMoveMsg::Confirm))
            return;
        GroupRow target;
        try {
            target = findCustomerMoveTarget(m_dm.ADOCon, m_targetName);
        } catch (const Refusal &r) {
            inform(this, r.message());
            tv_zb->setFocus();
            return;
        }
        Dataset *source = m_dm.Aqcustomertv;
        const QString sourcePath = source->isActive() && !source->isEmpty() && !source->eof()
                                       ? source->value(QStringLiteral("orderid")).toString()
                                       : QString();
        moveGroupCustomers(m_dm.ADOCon, sourcePath, target);
        if (QWidget *owner = parentWidget())
            QMetaObject::invokeMethod(owner, "tv_zbClick");
    } catch (const Abort &) {
        return;
    } catch (const Refusal &r) {
        inform(this, r.message());
        return;
    } catch (const std::exception &e) {
        reportError(e, QString::fromLatin1(kClass));
        return;
    }
    close();
}

void Tfrtvcom::Button2Click() { close(); }

void Tfrtvcom::closeEvent(QCloseEvent *e) {
    m_dm.AQcom->close();
    if (QWidget *owner = parentWidget())
        owner->setEnabled(true);
    e->accept();
}

} // namespace mx
