#include "tvkcsp.h"

#include "kit/groupmove.h"
#include "data/dm.h"
#include "data/errors.h"
#include "kit/ui/grouptreeview.h"
#include "shell/session.h"
#include "shell/ui/prompts.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace mx {

namespace {

const char *kClass = "Tfrtvkcsp";

QString currentKey(Dataset *ds) {
    return ds && ds->isActive() && !ds->isEmpty() ? ds->value(QStringLiteral("intno")).toString() : QString();
}

} // namespace

Tfrtvkcsp::Tfrtvkcsp(Tfrdm &dm, Opener opener, QWidget *owner)
    : GroupTargetDialog(dm, QStringLiteral("producttv"), kClass, owner), m_opener(opener) {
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
        // the opener's list alone moves, whichever other windows happen to be open
        GroupMoveScope scope;
        switch (m_opener) {
        case Opener::Catalogue:
            scope.catalogue = true;
            break;
        case Opener::Provider:
            scope.provider = true;
            scope.providerKey = currentKey(m_dm.AQprovider);
            break;
        case Opener::Customer:
            scope.customer = true;
            scope.customerKey = currentKey(m_dm.Aqcustomer);
            break;
        }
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

void Tfrtvkcsp::ownerBack() {
    // only the opener was disabled for this dialog: another window disabled by its own editor stays so
    GroupTargetDialog::ownerBack();
    if (QWidget *owner = parentWidget())
        QMetaObject::invokeMethod(owner, m_opener == Opener::Customer ? "tv_prozbClick" : "tv_zbClick");
}

} // namespace mx
