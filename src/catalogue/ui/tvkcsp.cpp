/*
 * Handles the 确定 of the group-move dialog. Once the operator confirms, it looks up the chosen
 * target group, builds a move scope from the window that opened it, and moves the source group's
 * samples. A refused target keeps the dialog open with the focus on its tree. Any other failure is
 * reported and the dialog stays open, so in Button1Click only a completed move closes it.
 */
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

} // namespace

Tfrtvkcsp::Tfrtvkcsp(Tfrdm &dm, Opener opener, const QString &sourcePath, const QString &memberKey,
                     QWidget *owner)
    : GroupTargetDialog(dm, QStringLiteral("producttv"), kClass, owner), m_opener(opener), m_sourcePath(sourcePath),
      m_memberKey(memberKey) {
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
        // the opener's group and list alone move, whichever other windows happen to be open
        GroupMoveScope scope;
        // Catalogue moves the group's samples unfiltered; provider and customer limit the move to
        // m_memberKey.
        switch (m_opener) {
        case Opener::Catalogue:
            scope.catalogue = true;
            break;
        case Opener::Provider:
            scope.provider = true;
            scope.providerKey = m_memberKey;
            break;
        case Opener::Customer:
            scope.customer = true;
            scope.customerKey = m_memberKey;
            break;
        }
        moveGroupSamples(m_dm.ADOCon, m_sourcePath, target, scope);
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
