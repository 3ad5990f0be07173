/*
 * Builds the customer window on the shared master list: a group tree beside the grid, six pages
 * about the current customer below them, and tool bar commands for groups, printing and
 * receivables statements. The grid's dataset drives the rest. Its scroll and reset signals make
 * followCustomer re-read only the page being shown, and its row signals keep the count in the
 * status bar current. Setup that needs the database (picture folders, rights, the first find, the
 * custlevel option) waits for the first show. Closing sets m_closing, so late signals start no
 * query, and it closes the page datasets.
 */
#include "customer.h"

#include "attachpage.h"
#include "custmove.h"
#include "custsamplepage.h"
#include "docspage.h"

#include "admin/rights.h"
#include "admin/ui/admindialogs.h"
#include "catalogue/cataloguelist.h"
#include "kit/ui/gridhelpers.h"
#include "kit/ui/grouptreeview.h"
#include "customeredit.h"
#include "customerjsb.h"
#include "data/dataset.h"
#include "data/datasetmodel.h"
#include "data/dm.h"
#include "data/errors.h"
#include "partners/customer.h"
#include "partners/customerstatement.h"
#include "partners/masterprint.h"
#include "report/engine.h"
#include "report/ui/preview.h"
#include "shell/protocols.h"
#include "shell/session.h"
#include "shell/ui/prompts.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace mx {

TFrcustomer::TFrcustomer(Tfrdm &dm, QWidget *owner) : TFrcustomer(dm, owner, dm.Aqcustomer) {}

TFrcustomer::TFrcustomer(Tfrdm &dm, QWidget *owner, Dataset *rows, int callerCode)
    : MasterListWindow(dm, rows, customerKind(), QStringLiteral("TFrcustomer"), owner, callerCode) {
    // Rows other than the shared Aqcustomer are reparented to the window, so Qt deletes them along
    // with it; the shared dataset stays with the data module.
    if (rows != dm.Aqcustomer)
        rows->setParent(this);
    setObjectName(QStringLiteral("Frcustomer"));
    setWindowTitle(QStringLiteral("客户资料"));
    setRightsKey(QStringLiteral("customer"));
    // a picker writes only where 客户资料 would let the operator in
    setMenuKey(QStringLiteral("M24"));
    resize(900, 640);

    // the tool bar in its order: group commands, customer commands, find, print, statements, 返回
    ToolButton9 = new QAction(QStringLiteral("新增组"), this);
    ToolButton10 = new QAction(QStringLiteral("删除组"), this);
    ToolButton11 = new QAction(QStringLiteral("改组名"), this);
    ToolButton12 = new QAction(QStringLiteral("转移组"), this);
    ToolButton12->setToolTip(QStringLiteral("将当前组的资料转移到其它组"));
    ToolBar1->insertActions(ToolButton1, {ToolButton9, ToolButton10, ToolButton11, ToolButton12});
    ToolButton1->setText(QStringLiteral(" 新增 "));
    ToolButton1->setToolTip(QStringLiteral("添加客户资料"));
    ToolButton2->setToolTip(QStringLiteral("修改客户资料"));
    ToolButton3->setToolTip(QStringLiteral("删除客户资料"));
    ToolButton6->setToolTip(QStringLiteral("自动进行模糊查找"));
    ToolButton16 = new QAction(QStringLiteral("打印"), this);
    ToolButton16->setToolTip(QStringLiteral("打印客户资料"));
    ToolButton17 = new QAction(QStringLiteral("月报表"), this);
    ToolButton18 = new QAction(QStringLiteral("年报表"), this);
    connect(ToolButton17, &QAction::triggered, this, [this] { showStatement(true); });
    connect(ToolButton18, &QAction::triggered, this, [this] { showStatement(false); });
    preview = [](report::Report &r, QWidget *parent) { report::previewReport(r, parent); };
    ToolBar1->insertActions(ToolButton15, {ToolButton16, ToolButton17, ToolButton18});
    ToolButton15->setText(QStringLiteral("返回"));
    ToolButton15->setToolTip(QStringLiteral("退出"));
    CheckBox1 = new QCheckBox(QStringLiteral("分组表"), this);
    ToolBar1->addWidget(CheckBox1);
    Edit1->setToolTip(QStringLiteral("输入查找内容"));

    // the customer's own find and add in place of the shared ones
    disconnect(ToolButton1, &QAction::triggered, this, nullptr);
    disconnect(ToolButton6, &QAction::triggered, this, nullptr);
    disconnect(Edit1, &QLineEdit::editingFinished, this, nullptr);
    connect(ToolButton1, &QAction::triggered, this, [this] { addCustomerClick(); });
    connect(ToolButton6, &QAction::triggered, this, [this] { customerFind(); });
    connect(Edit1, &QLineEdit::editingFinished, this, [this] { customerFind(); });
    connect(ToolButton16, &QAction::triggered, this, [this] { printClick(); });
    // The box reads 分组表, and checking it hides the tree and the group commands, hence the
    // negation.
    connect(CheckBox1, &QCheckBox::toggled, this, [this](bool on) { setGroupsVisible(!on); });

    QStringList items;
    for (const auto &[item, column] : customerFindColumns())
        items << item;
    // The combo lists the find columns by their item names, with 编号 preselected. Choosing a column
    // clears the search text, so the next search starts fresh in that column.
    setFindOptions(items, QStringLiteral("编号"));
    ComboBox1->setEditable(false);
    connect(ComboBox1, &QComboBox::textActivated, this, [this] {
        Edit1->clear();
        Edit1->setFocus();
    });

    setGridColumns({{QStringLiteral("intno"), QStringLiteral("客户编号")},
                    {QStringLiteral("name"), QStringLiteral("客户名")},
                    {QStringLiteral("tel"), QStringLiteral("电话")},
                    {QStringLiteral("fax"), QStringLiteral("传真")},
                    {QStringLiteral("movetel"), QStringLiteral("手机")},
                    {QStringLiteral("persondeal"), QStringLiteral("联系人")},
                    {QStringLiteral("addr"), QStringLiteral("地址")},
                    {QStringLiteral("email"), QStringLiteral("email")}});
    DBGrid1->setToolTip(QStringLiteral("要模糊查找,先点击查找列"));
    new GridWheelStep(DBGrid1, dataset());
    connect(DBGrid1, &QTableView::clicked, this, [this] {
        // An empty list has no customer to follow. A click forces the re-read, so clicking the
        // same customer again refreshes its page.
        if (dataset()->isEmpty())
            return;
        followCustomer(true);
    });
    // the page showing follows the current customer however it changes (keys, wheel, find)
    connect(dataset(), &Dataset::scrolled, this, [this] { followCustomer(); });
    // A reset (a new find or group) also re-reads the page. The check on PageControl1 in
    // followCustomer matters because these signals are connected before the pages exist.
    connect(dataset(), &Dataset::reset, this, [this] { followCustomer(); });

    tv_zb = new GroupTreeView(customerGroupTree(), dm.ADOCon, this);
    tv_zb->setObjectName(QStringLiteral("tv_zb"));
    tv_zb->ownerClassName = className();
    tv_zb->setMinimumWidth(120);
    connect(tv_zb, &GroupTreeView::groupClicked, this, [this](bool found) { groupClicked(found); });
    // These use tv_zb as their context object, so they are disconnected if the tree is destroyed
    // before the window.
    connect(ToolButton9, &QAction::triggered, tv_zb, [this] { addGroupClick(); });
    connect(ToolButton10, &QAction::triggered, tv_zb, [this] { deleteGroupClick(); });
    connect(ToolButton11, &QAction::triggered, tv_zb, [this] { renameGroupClick(); });
    connect(ToolButton12, &QAction::triggered, this, [this] { moveGroupClick(); });

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    TabSheet1 = new CustomerSamplePage(this);
    TabSheet2 = new CustomerDocsPage(this, HistoryKind::Quotations);
    TabSheet3 = new CustomerDocsPage(this, HistoryKind::Orders);
    TabSheet4 = new CustomerDocsPage(this, HistoryKind::Documents);
    TabSheet5 = new CustomerContactPage(this);
    TabSheet6 = new CustomerAttachPage(this);
    PageControl1->addTab(TabSheet1, QStringLiteral("客户留底样品"));
    PageControl1->addTab(TabSheet2, QStringLiteral("历史报价单"));
    PageControl1->addTab(TabSheet3, QStringLiteral("历史订货单"));
    PageControl1->addTab(TabSheet4, QStringLiteral("历史出口单证"));
    PageControl1->addTab(TabSheet5, QStringLiteral("联系记事本"));
    PageControl1->addTab(TabSheet6, QStringLiteral("相关附件"));
    // Starts at the samples page, the tab shown first, so pageChanged can tell which page was just
    // left.
    m_lastPage = TabSheet1;
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { pageChanged(); });
    PageControl1->setMinimumHeight(120);

    auto *top = new QSplitter(Qt::Horizontal, this);
    top->addWidget(tv_zb);
    top->addWidget(DBGrid1);
    top->setStretchFactor(1, 1);
    top->setSizes({193, 700});
    auto *split = new QSplitter(Qt::Vertical, this);
    split->addWidget(top);
    split->addWidget(PageControl1);
    split->setSizes({300, 336});
    // The grid comes out of the base window's vertical layout, and the splitter holding the tree,
    // grid and pages takes its place at index 1, with stretch 1 so it gets the spare height.
    auto *lay = qobject_cast<QVBoxLayout *>(layout());
    lay->removeWidget(DBGrid1);
    lay->insertWidget(1, split, 1);

    StatusPanel0 = new QLabel(CustomerMsg::PickHint, this);
    StatusPanel0->setMinimumWidth(380);
    StatusPanel1 = new QLabel(this);
    StatusBar1->addWidget(StatusPanel0);
    StatusBar1->addWidget(StatusPanel1, 1);

    // the count follows the list, whatever changed it
    connect(dataset(), &Dataset::reset, this, [this] { showCount(); });
    connect(dataset(), &Dataset::rowInserted, this, [this] { showCount(); });
    connect(dataset(), &Dataset::rowRemoved, this, [this] { showCount(); });
    connect(dataset(), &Dataset::closed, this, [this] { showCount(); });

    // Only the tree is loaded here; the list itself is first read by customerFind at the first
    // show.
    guarded([this] {
        tv_zb->LoadGroupTree();
    });
}

MasterEditDialog *TFrcustomer::createEditor() { return new Tfrcustomeredit(this); }

void TFrcustomer::showEvent(QShowEvent *e) {
    MasterListWindow::showEvent(e);
    // showEvent runs on every reshow; m_shown limits the one-time setup below to the first.
    if (m_shown)
        return;
    m_shown = true;
    guarded([this] {
        Connection &c = dm().ADOCon;
        // Opened with any caller code other than the menu's (as a picker), the window hides tabs 1
        // to 3, the three history pages.
        if (callerCode() != CallerCodes::Menu)
            for (int i = 1; i <= 3; ++i)
                PageControl1->setTabVisible(i, false);
        // Both picture folders are read once and kept for the pages. A note about the host folder,
        // if there is one, is shown to the operator.
        m_hostPictureFolder = folderInUse(c.scalar(QStringLiteral("select picpath from config")).toString());
        if (const QString note = hostPictureFolderNote(m_hostPictureFolder); !note.isEmpty())
            inform(this, note);
        m_localPictureFolder = QDir(programFolder()).filePath(QStringLiteral("picture")) + QLatin1Char('/');
        // Rights are applied before the first find, and the find runs before custlevel decides
        // whether the tree is shown.
        applyRights();
        customerFind();
        // With custlevel on, the box starts unchecked (tree shown) and the tree's current group is
        // expanded. With it off, the tree and group commands are hidden, and so is the box, so the
        // operator cannot bring them back.
        m_groupsShown = c.scalar(QStringLiteral("select custlevel from config")).toBool();
        if (m_groupsShown) {
            CheckBox1->setChecked(false);
            if (tv_zb->currentItem())
                tv_zb->currentItem()->setExpanded(true);
        } else {
            setGroupsVisible(false);
        }
        CheckBox1->setVisible(m_groupsShown);
    });
}

void TFrcustomer::applyRights() {
    // the writing rights take the menu item's too: a picker opened past a closed 客户资料 writes nothing
    const bool a = hasRight(Right::Add), w = hasRight(Right::Modify), d = hasRight(Right::Delete);
    if (!a) {
        ToolButton1->setEnabled(false);
        ToolButton9->setEnabled(false);
    }
    if (!w) {
        ToolButton2->setEnabled(false);
        ToolButton11->setEnabled(false);
        ToolButton12->setEnabled(false);
    }
    if (!d) {
        ToolButton3->setEnabled(false);
        ToolButton10->setEnabled(false);
    }
    // the customer groups are the administrator's work
    if (!tv_zb->rules().mayChangeGroups())
        for (QAction *g : {ToolButton9, ToolButton10, ToolButton11, ToolButton12})
            g->setEnabled(false);
    // The other commands here are only ever disabled, but the statement buttons are set either
    // way, by the Amounts right alone.
    const bool z = hasRight(Right::Amounts);
    ToolButton17->setEnabled(z);
    ToolButton18->setEnabled(z);
    TabSheet1->applyRights();
    for (CustomerDocsPage *p : {TabSheet2, TabSheet3, TabSheet4})
        p->applyRights();
    TabSheet5->applyRights();
    TabSheet6->applyRights();
    // Without the customer view right the menu never opens this window; an editor's picker lists the
    // customers the editor would take and nothing more: no page of a customer's samples, contacts or
    // files, no editor of a customer, no print or statement of them.
    if (!mayView()) {
        for (QAction *a : {ToolButton1, ToolButton2, ToolButton3, ToolButton9, ToolButton10, ToolButton11,
                           ToolButton12, ToolButton16, ToolButton17, ToolButton18})
            a->setEnabled(false);
        for (int i = 0; i < PageControl1->count(); ++i)
            PageControl1->setTabVisible(i, false);
        PageControl1->hide();
    }
}

bool TFrcustomer::mayView() const {
    return hasRight(Right::View);
}

void TFrcustomer::setGroupsVisible(bool on) {
    tv_zb->setVisible(on);
    for (QAction *a : {ToolButton9, ToolButton10, ToolButton11, ToolButton12})
        a->setVisible(on);
}

void TFrcustomer::showCount() {
    // A closed dataset counts as 0 instead of being asked for its record count.
    StatusPanel1->setText(CustomerMsg::Count + QString::number(dataset()->isActive() ? dataset()->recordCount() : 0));
}

void TFrcustomer::tv_zbClick() { tv_zb->tv_zbClick(); }
void TFrcustomer::tv_prozbClick() {
    // Called when the sample group dialog closes, so the window is enabled again before the
    // samples page re-reads its group.
    setEnabled(true);
    TabSheet1->tv_prozbClick();
}

void TFrcustomer::groupClicked(bool found) {
    guarded([this, found] {
        // Only a found group re-queries the list, by the group path and the operator number. The
        // count is refreshed either way.
        if (found)
            applyFind(*dataset(), customerListQuery(dm().ADOCon, tv_zb->CurrentGroupPath(), session().OperatorNo));
        showCount();
    });
}

void TFrcustomer::customerFind() {
    // Once closing has begun, no new query is started, for example by the search box losing focus.
    if (m_closing)
        return;
    guarded([this] {
        // the tree's group row is the current group; one at its end lists nothing
        QString path = tv_zb->currentGroupRowPath();
        if (path.isEmpty())
            path = QStringLiteral("01");
        applyFind(*dataset(), customerListQuery(dm().ADOCon, path, session().OperatorNo, ComboBox1->currentText(),
                                                Edit1->text()));
        showCount();
        // Focus goes to the tree when it is shown, otherwise to the grid.
        if (tv_zb->isVisible())
            tv_zb->setFocus();
        else
            DBGrid1->setFocus();
    });
}

void TFrcustomer::addCustomerClick() {
    if (!hasRight(Right::Add))
        return;
    guarded([this] {
        // With groups on, the new customer's group is the tree's current item, handed over through
        // the tree's rules. A missing group row throws a refusal, which ends only this lambda
        // inside guarded.
        if (m_groupsShown) {
            if (tv_zb->rules().groupRowMissing())
                throw Refusal(CustomerMsg::GoneNoAdd);
            if (QTreeWidgetItem *item = tv_zb->currentItem())
                tv_zb->rules().CurrentGroupName = item->text(0);
        }
    });
    // groupRowMissing is asked again out here because the refusal ended only the lambda. addClick
    // runs when groups are off or the group row exists.
    if (!m_groupsShown || !tv_zb->rules().groupRowMissing())
        addClick();
}

void TFrcustomer::printClick() {
    guarded([this] {
        // The report engine's dataset 1 is pointed at this window's list, so the printout holds
        // the rows listed now.
        report::pointReportDataset(1, dataset());
        QString error;
        const QString file = QDir(programFolder()).filePath(QStringLiteral("report/customer.rmf"));
        // A failed load throws FOpenError carrying the engine's message, or the file path when the
        // engine gave none.
        if (!report::loadReportFile(file, &error))
            throw FOpenError(error.isEmpty() ? file : error);
        report::previewReport(report::RMReport1(), this);
    });
}

void TFrcustomer::showSavedCustomer(const QString &groupName, const QString &key) {
    if (m_groupsShown) {
        // Expanding first lets findNode reach a group at any depth. The click then re-reads the
        // list for that group, and the tree is expanded once more afterwards.
        tv_zb->expandAll();
        if (QTreeWidgetItem *node = tv_zb->findNode(groupName)) {
            tv_zb->setCurrentItem(node);
            tv_zb->tv_zbClick();
        }
        tv_zb->expandAll();
    } else {
        // no tree to show a group in: the list stays the whole one (and its search), read afresh
        customerFind();
    }
    // the list keeps the saved customer current, so that the editor's next save and its
    // navigation refer to it
    if (dataset()->isActive() && !dataset()->locate(QStringLiteral("intno"), key))
        dataset()->first();
}

PickTarget TFrcustomer::pickTarget(int callerCode) const {
    // Every caller code gets the same Line target; pickIntoLine decides for each caller which
    // texts go into which of its edits.
    PickTarget t;
    // written by pickIntoLine: up to three controls of the caller
    t.kind = PickTarget::Line;
    Q_UNUSED(callerCode);
    return t;
}

void TFrcustomer::pickIntoLine() {
    // The caller is the parent widget. Its edits are found by object name, and a name the caller
    // lacks is skipped without error.
    QWidget *caller = parentWidget();
    if (!caller)
        return;
    for (const auto &[editName, text] : customerPickWrites(callerCode(), *dataset()))
        if (auto *e = caller->findChild<QLineEdit *>(editName))
            e->setText(text);
}

// In menu mode, picking a row opens the editor for it.
void TFrcustomer::pickInMenuMode() { editClick(); }

void TFrcustomer::deleteCurrentRow() {
    // The key is read before the delete. Refresh then re-reads the list, and the count is updated
    // directly afterwards.
    const QString key = dataset()->value(QStringLiteral("intno")).toString();
    deleteCustomer(dm().ADOCon, key);
    dataset()->refresh();
    showCount();
}

void TFrcustomer::pageChanged() {
    // the history list of a page that is left is closed; showing a page reads it again
    for (CustomerDocsPage *p : {TabSheet2, TabSheet3, TabSheet4})
        if (m_lastPage == p && PageControl1->currentWidget() != p)
            p->dataset()->close();
    m_lastPage = PageControl1->currentWidget();
    // The contact and attachment lists are data module datasets; each is closed whenever its page
    // is not the one showing.
    if (PageControl1->currentWidget() != TabSheet5)
        dm().aqrelationjs->close();
    if (PageControl1->currentWidget() != TabSheet6)
        dm().aqrelationda->close();
    // Forced, because the page just shown was not read for m_pageCustomer even when the customer
    // is unchanged.
    followCustomer(true);
}

void TFrcustomer::followCustomer(bool force) {
    // PageControl1 is null until the constructor creates it, and the dataset signals are connected
    // earlier. Without the view right the pages are hidden and nothing is read.
    if (m_closing || !PageControl1 || !mayView())
        return;
    // A closed or empty list gives an empty key, so the page is read for no customer. Moving from
    // customer A to customer B re-reads the page. A reset that leaves A current does not, unless
    // the call is forced.
    const QString key = dataset()->isActive() && !dataset()->isEmpty()
                            ? dataset()->value(QStringLiteral("intno")).toString()
                            : QString();
    if (!force && key == m_pageCustomer)
        return;
    m_pageCustomer = key;
    QWidget *page = PageControl1->currentWidget();
    // Only the current page is read; the other pages catch up through pageChanged when they are
    // shown.
    if (page == TabSheet1)
        TabSheet1->requery();
    else if (page == TabSheet2 || page == TabSheet3 || page == TabSheet4)
        static_cast<CustomerDocsPage *>(page)->requery();
    else if (page == TabSheet5)
        TabSheet5->requery();
    else if (page == TabSheet6)
        TabSheet6->requery();
}

void TFrcustomer::showStatement(bool month) {
    guarded([this, month] {
        // Without the Amounts right nothing is prepared or shown, whatever triggered the call.
        if (!hasRight(Right::Amounts))
            return;
        if (month)
            prepareCustomerMonthStatement(dm().ADOCon, *dataset(), session().OperatorNo);
        else
            prepareCustomerYearStatement(dm().ADOCon, *dataset(), session().OperatorNo);
        // ATcompany is opened only when it is closed, before the report form is built.
        if (!dm().ATcompany->isActive())
            dm().ATcompany->open();
        // The form lives on the stack, so it and its report are destroyed when this lambda returns
        // from the preview.
        Tfrrcustomer form(dm());
        form.setTitleLabel(customerStatementTitle(today(), month));
        // Only the monthly statement binds its month fields; the title carries today's date and
        // the kind.
        if (month)
            form.bindMonth();
        preview(form.Qreport, this);
    });
}

// The group commands follow the customer rights as their buttons do.
void TFrcustomer::addGroupClick() {
    if (hasRight(Right::Add))
        tv_zb->addGroupClick();
}

void TFrcustomer::deleteGroupClick() {
    if (hasRight(Right::Delete))
        tv_zb->deleteGroupClick();
}

void TFrcustomer::renameGroupClick() {
    if (hasRight(Right::Modify))
        tv_zb->renameGroupClick();
}

void TFrcustomer::moveGroupClick() {
    // The tree's moveGroupClick makes its own checks; the dialog opens only when it returns true.
    if (!hasRight(Right::Modify) || !tv_zb->moveGroupClick())
        return;
    // The dialog is shown modeless, so the window is disabled while the dialog is open; the dialog
    // enables its owner again when it closes.
    setEnabled(false);
    // The source path is read now and copied into the dialog, so moving the tree later does not
    // change which group moves.
    auto *d = new Tfrtvcom(dm(), tv_zb->currentGroupRowPath(), this);
    placeDialog(d);
    d->show();
}

void TFrcustomer::closeEvent(QCloseEvent *e) {
    // Set first, so the signals raised by the closes below start no find and no page re-read.
    m_closing = true;
    dm().aqrelationjs->close();
    dm().aqrelationda->close();
    // The samples list is always closed. Of the history pages, only the one last shown can still
    // be open, because pageChanged closes a history list when its page is left.
    TabSheet1->list()->close();
    for (CustomerDocsPage *p : {TabSheet2, TabSheet3, TabSheet4})
        if (m_lastPage == p)
            p->dataset()->close();
    TabSheet1->windowClosing();
    dm().AQcom->close();
    MasterListWindow::closeEvent(e);
}

} // namespace mx
