#include "tvkcsp.h"

#include "kit/groupmove.h"
#include "data/dm.h"
#include "data/errors.h"
#include "kit/ui/grouptreeview.h"
#include "shell/protocols.h"
#include "shell/session.h"
#include "shell/ui/prompts.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace mx {

namespace {

const char *kClass = "Tfrtvkcsp";

struct Refreshed {
    const char *className;
    const char *groupClick;
};
// the windows this dialog moves for, in the order they are refreshed
const Refreshed kWindows[] = {
    {"TFrkcsp", "tv_zbClick"}, {"TFrprovider", "tv_zbClick"}, {"TFrcustomer", "tv_prozbClick"}};

QString currentKey(Dataset *ds) {
    return ds && ds->isActive() && !ds->isEmpty() ? ds->value(QStringLiteral("intno")).toString() : QString();
}

} // namespace

Tfrtvkcsp::Tfrtvkcsp(Tfrdm &dm, QWidget *owner)
    : GroupTargetDialog(dm, QStringLiteral("producttv"), kClass, owner) {
    setObjectName(QStringLiteral("frtvkcsp"));
}

void Tfrtvkcsp::Button1Click() {
    try {
        if (!Prompts::current().confirm(this, GroupMoveMsg::ConfirmTitle, GroupMoveMsg::Confirm))
            return;
        GroupRow target;
        try {
            target = findMoveTarget(m_dm.ADOCon, m_targetName);
        } catch (const Refusal &r) {
            inform(this, r.message());
            tv_zb->setFocus();
            return;
        }
        Dataset *source = m_dm.AQkcsptv;
        const QString sourcePath = source->isActive() && !source->isEmpty()
                                       ? source->value(QStringLiteral("orderid")).toString()
                                       : QString();
        const WindowRegistry &windows = WindowRegistry::instance();
        GroupMoveScope scope;
        scope.catalogue = windows.isOpen(QStringLiteral("TFrkcsp"));
        scope.provider = windows.isOpen(QStringLiteral("TFrprovider"));
        scope.providerKey = currentKey(m_dm.AQprovider);
        scope.customer = windows.isOpen(kCustomerWindowClass);
        scope.customerKey = currentKey(m_dm.Aqcustomer);
        moveGroupSamples(m_dm.ADOCon, sourcePath, target, scope);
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

void Tfrtvkcsp::Button2Click() {
    close();
}

void Tfrtvkcsp::closeEvent(QCloseEvent *e) {
    // FormClose: the windows this dialog moved for are enabled again and show their group afresh
    for (const Refreshed &w : kWindows) {
        QObject *window = WindowRegistry::instance().find(QString::fromLatin1(w.className));
        if (!window || window == this)
            continue;
        if (auto *widget = qobject_cast<QWidget *>(window))
            widget->setEnabled(true);
        QMetaObject::invokeMethod(window, w.groupClick);
    }
    m_dm.AQcom->close();
    e->accept();
}

} // namespace mx
