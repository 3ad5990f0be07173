/*
 * Runs the confirmed move of one customer group's customers into the group chosen in this dialog's
 * tree. Button1Click asks first, turns the chosen name into a target group row, and moves the
 * customers under the source path given at construction. It then asks the owner to re-run its
 * group click, and closes. Any refusal or error leaves the dialog open. Button2Click only closes.
 */
#include "custmove.h"

#include "kit/groupmove.h"
#include "kit/ui/grouptreeview.h"
#include "data/dm.h"
#include "data/errors.h"
#include "partners/custmove.h"
#include "shell/session.h"
#include "shell/ui/prompts.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace mx {

namespace {
// Serves both as the base dialog's class name and as the label under which errors are reported.
const char *kClass = "Tfrtvcom";
}

Tfrtvcom::Tfrtvcom(Tfrdm &dm, const QString &sourcePath, QWidget *owner)
    : GroupTargetDialog(dm, customerGroupTree().groupTable, kClass, owner), m_sourcePath(sourcePath) {
    setObjectName(QStringLiteral("frtvcom"));
}

void Tfrtvcom::Button1Click() {
    try {
        if (!Prompts::current().confirm(this, GroupMoveMsg::ConfirmTitle, GroupMoveMsg::Confirm))
            return;
        GroupRow target;
        try {
            // A refusal here concerns the chosen target, so focus returns to the tree to pick
            // another; refusals from the move itself fall to the outer handler instead.
            target = findCustomerMoveTarget(m_dm.ADOCon, m_targetName);
        } catch (const Refusal &r) {
            inform(this, r.message());
            tv_zb->setFocus();
            return;
        }
        moveGroupCustomers(m_dm.ADOCon, m_sourcePath, target);
        // The call is made by name, so an owner with a Q_INVOKABLE tv_zbClick, such as the
        // customer window, re-reads the group it stands on; with no parent nothing is refreshed.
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

void Tfrtvcom::Button2Click() {
    close();
}

} // namespace mx
