/*
 * Tfropcrl is a separate window that lists the operators (number and name) from its own Dataset
 * over the opcrl table. Its toolbar, its context menu and a double click all lead to five
 * handlers. The add and password dialogs are built once, share the list's dataset by reference,
 * and disable the list while they are shown; their onClosed callback enables it again. The rights
 * window is rebuilt on every click for the current row's number. Closing the list cancels and
 * closes the dataset, detaches and deletes the dialogs, and removes the window from
 * WindowRegistry.
 */
#include "opcrl.h"

#include "admin/operators.h"
#include "admin/rightsadmin.h"
#include "admin/rights.h"
#include "admindialogs.h"
#include "data/dataset.h"
#include "data/datasetmodel.h"
#include "data/dm.h"
#include "data/errors.h"
#include "opadd.h"
#include "opedit.h"
#include "oprights.h"
#include "shell/session.h"
#include "shell/ui/windowkit.h"

#include <QAction>
#include <QCloseEvent>
#include <QHeaderView>
#include <QMenu>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace mx {

namespace {
// Name passed to runGuarded by every handler and registered with WindowRegistry for this window.
const char *kClass = "Tfropcrl";
}

Tfropcrl::Tfropcrl(Tfrdm &dm, QWidget *mainWindow) : QWidget(mainWindow, Qt::Window), m_dm(dm), m_main(mainWindow) {
    setObjectName(QStringLiteral("fropcrl"));
    markAdministratorWindow(this);
    setWindowTitle(QStringLiteral("操作员管理"));
    // The window is deleted after it closes, so closeEvent does all the teardown of the dataset
    // and dialogs itself.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(420, 360);
    ownWindow(this, mainWindow);
    centreFrameOn(this, mainWindow);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The toolbar actions and the popup entries below call the same handlers, so both paths get
    // the same checks.
    ToolAdd = ToolBar1->addAction(QStringLiteral("新增"), this, [this] { addClick(); });
    ToolDelete = ToolBar1->addAction(QStringLiteral("删除"), this, [this] { deleteClick(); });
    ToolPassword = ToolBar1->addAction(QStringLiteral("修改密码"), this, [this] { passwordClick(); });
    ToolRights = ToolBar1->addAction(QStringLiteral("权限设置"), this, [this] { rightsClick(); });
    ToolBack = ToolBar1->addAction(QStringLiteral("退回"), this, [this] { backClick(); });

    DBGrid1 = new QTableView(this);
    // each list its own rows: a second list opened from the menu never moves this one's row
    m_ds = new Dataset(&dm.ADOCon, QStringLiteral("ATopcrl"), QStringLiteral("select * from opcrl"), this);
    m_model = new DatasetModel(m_ds, this);
    m_model->setColumns({{QStringLiteral("bh"), QStringLiteral("编号"), true}, {QStringLiteral("xm"), QStringLiteral("用户名"), true}});
    m_model->setReadOnly(true);
    DBGrid1->setModel(m_model);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    followCursor(DBGrid1, m_ds);
    // A double click goes through passwordClick, so the empty-list and permission checks apply
    // there too.
    connect(DBGrid1, &QTableView::doubleClicked, this, [this] { passwordClick(); });

    PopupMenu1 = new QMenu(this);
    QAction *popAdd = PopupMenu1->addAction(QStringLiteral("新增"), this, [this] { addClick(); });
    QAction *popDelete = PopupMenu1->addAction(QStringLiteral("删除"), this, [this] { deleteClick(); });
    PopupMenu1->addAction(QStringLiteral("修改"), this, [this] { passwordClick(); });
    QAction *popRights = PopupMenu1->addAction(QStringLiteral("权限设置"), this, [this] { rightsClick(); });
    // adding, deleting and rights are the administrator's: another operator sees them disabled
    const bool admin = holdsNeed(dm.ADOCon, session().OperatorNo, work::Administrator);
    // 修改密码, 修改 and 退回 are not in this list and stay enabled for every operator.
    for (QAction *a : {ToolAdd, ToolDelete, ToolRights, popAdd, popDelete, popRights})
        a->setEnabled(admin);
    PopupMenu1->addAction(QStringLiteral("退回"), this, [this] { backClick(); });
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(p)); });

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    lay->addWidget(ToolBar1);
    lay->addWidget(DBGrid1);

    // the dialogs belong to the list that they keep waiting, and stay above it
    m_add = new TFropadd(*m_ds, this);
    ownWindow(m_add, this);
    // The callback is the only thing that enables the list again after a handler disables it.
    m_add->onClosed = [this] { dialogClosed(); };
    m_edit = new Tfropedit(*m_ds, this);
    ownWindow(m_edit, this);
    m_edit->onClosed = [this] { dialogClosed(); };
}

// After closeEvent has deleted the dialogs, the QPointers are null and these deletes do nothing.
Tfropcrl::~Tfropcrl() {
    delete m_add;
    delete m_edit;
    delete m_rights;
}

// The dataset is opened only if it is not already active, so showing the window again does not run
// the query again.
void Tfropcrl::showEvent(QShowEvent *e) {
    QWidget::showEvent(e);
    runGuarded(this, kClass, [this] {
        if (!m_ds->isActive())
            m_ds->open();
    });
    WindowRegistry::instance().add(this, QString::fromLatin1(kClass));
}

void Tfropcrl::closeEvent(QCloseEvent *e) {
    if (m_main)
        releaseOpener(m_main, this);
    // A pending edit is cancelled before the dataset is closed.
    m_ds->cancel();
    m_ds->close();
    // The callbacks are cleared first so that nothing calls back into this list while it is being
    // torn down.
    if (m_add)
        m_add->onClosed = nullptr;
    if (m_edit)
        m_edit->onClosed = nullptr;
    delete m_add;
    delete m_edit;
    delete m_rights;
    WindowRegistry::instance().remove(this);
    e->accept();
}

TFropadd *Tfropcrl::addDialog() const { return m_add; }
Tfropedit *Tfropcrl::passwordDialog() const { return m_edit; }
Tfroprights *Tfropcrl::rightsWindow() const { return m_rights; }

// Enables the list again after any of the dialogs closes.
void Tfropcrl::dialogClosed() { setEnabled(true); }

void Tfropcrl::addClick() {
    runGuarded(this, kClass, [this] {
        // If the check throws, the lambda ends before the list is disabled, so a refusal never
        // leaves the list locked.
        checkMayAddOperator(session().OperatorNo);
        setEnabled(false);
        m_add->show();
        m_add->raise();
        m_add->activateWindow();
    });
}

void Tfropcrl::deleteClick() {
    runGuarded(this, kClass, [this] {
        Dataset &ds = *m_ds;
        // On an empty list the number is an empty string, and it is still passed to the permission
        // check, which runs before the empty test.
        const QString no = ds.isEmpty() ? QString() : ds.value(QStringLiteral("bh")).toString();
        checkMayDeleteOperator(session().OperatorNo, no);
        if (ds.isEmpty())
            return;
        // Cancel leaves the row untouched.
        if (!AdminDialogs::current().okCancel(this, OperatorMsg::ConfirmDelete, OperatorMsg::ConfirmTitle))
            return;
        deleteOperator(ds);
    });
}

void Tfropcrl::passwordClick() {
    runGuarded(this, kClass, [this] {
        Dataset &ds = *m_ds;
        // An empty list returns quietly, without any check.
        if (ds.isEmpty())
            return;
        // The check uses the number of the current row, the row the dialog will show.
        checkMayChangePassword(session().OperatorNo, ds.value(QStringLiteral("bh")).toString());
        setEnabled(false);
        m_edit->show();
        m_edit->raise();
        m_edit->activateWindow();
    });
}

void Tfropcrl::rightsClick() {
    runGuarded(this, kClass, [this] {
        // The handler can be called directly, not only through the disabled action, so the
        // administrator test is made again here.
        if (!isAdministrator(session().OperatorNo))
            throw Refusal(RightsMsg::AdminOnly);
        const QString no = m_ds->isEmpty() ? QString() : m_ds->value(QStringLiteral("bh")).toString();
        // Only one rights window exists at a time: the previous one is deleted before the new one
        // is built for the current row, or for an empty number when the list is empty.
        delete m_rights;
        m_rights = new Tfroprights(m_dm.ADOCon, no, this);
        m_rights->onClosed = [this] { setEnabled(true); };
        setEnabled(false);
        m_rights->show();
    });
}

// Closing goes through closeEvent, which tears down the dataset and the dialogs.
void Tfropcrl::backClick() { close(); }

} // namespace mx
