/*
 * Shows a manufacturer list built on MasterListWindow, with a samples tab below it that lists the
 * current manufacturer's samples from its own copy of the product rows, plus the dialog that edits
 * one manufacturer. Any move on the manufacturer list (scroll, reset, click) reruns the sample
 * query through followProvider or DBGrid1CellClick, keyed by the manufacturer's intno remembered
 * in m_tabProvider. A status label counts whichever dataset setCount last named and is refreshed
 * from that dataset's signals. The catalogue, sample editor, search and picture windows are
 * reached through the static function table links(), filled elsewhere; an unset entry makes the
 * action do nothing. Rights and the first find run at the first non-spontaneous show, and most
 * actions check their right again when run.
 */
#include "provider.h"

#include "admin/rights.h"
#include "admin/ui/admindialogs.h"
#include "catalogue/cataloguelist.h"
#include "catalogue/provider.h"
#include "catalogue/providerprint.h"
#include "data/dataset.h"
#include "data/datasetmodel.h"
#include "data/dm.h"
#include "data/errors.h"
#include "kit/ui/amountboxes.h"
#include "kit/ui/documentwindow.h"
#include "kit/ui/gridhelpers.h"
#include "kit/ui/grouptreeview.h"
#include "report/engine.h"
#include "report/reportfiles.h"
#include "report/ui/preview.h"
#include "shell/protocols.h"
#include "shell/session.h"
#include "shell/ui/inputbox.h"
#include "shell/ui/prompts.h"
#include "tvkcsp.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSplitter>
#include <QStyle>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace mx {

namespace {

// One rights key shared by the list window and its edit dialog; both pass it to setRightsKey.
const QString kRightsKey = QStringLiteral("provider");

// The samples grid: the stock column in red, title included.
class SampleModel : public DatasetModel {
public:
    using DatasetModel::DatasetModel;
    QVariant data(const QModelIndex &index, int role) const override {
        // Compares the field behind the column, so the red follows the sl column wherever
        // setColumns puts it.
        if (role == Qt::ForegroundRole && fieldAt(index.column()) == QLatin1String("sl"))
            return QColor(Qt::red);
        return DatasetModel::data(index, role);
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        if (role == Qt::ForegroundRole && o == Qt::Horizontal && fieldAt(section) == QLatin1String("sl"))
            return QColor(Qt::red);
        return DatasetModel::headerData(section, o, role);
    }
};

} // namespace

TFrprovider::Links &TFrprovider::links() {
    // A function-local static: one table shared by every manufacturer window, created on first
    // use.
    static Links l;
    return l;
}

// The window opened this way works on the shared dm.AQprovider rather than on a dataset of its
// own.
TFrprovider::TFrprovider(Tfrdm &dm, QWidget *owner) : TFrprovider(dm, owner, dm.AQprovider) {}

TFrprovider::TFrprovider(Tfrdm &dm, QWidget *owner, Dataset *rows, int callerCode)
    : MasterListWindow(dm, rows, providerKind(), QStringLiteral("TFrprovider"), owner, callerCode) {
    // Any other dataset becomes this window's child and is destroyed with it; the shared one is
    // never reparented.
    if (rows != dm.AQprovider)
        rows->setParent(this);
    setObjectName(QStringLiteral("Frprovider"));
    setWindowTitle(QStringLiteral("厂家资料"));
    setRightsKey(kRightsKey);
    // a picker writes only where 厂家资料 would let the operator in
    setMenuKey(QStringLiteral("M22"));
    resize(1000, 640);
    setGridColumns({{QStringLiteral("id"), QStringLiteral("厂家编号")},
                    {QStringLiteral("name"), QStringLiteral("厂家名称")},
                    {QStringLiteral("tel"), QStringLiteral("电话1")},
                    {QStringLiteral("tel2"), QStringLiteral("电话2")},
                    {QStringLiteral("fax"), QStringLiteral("传真")},
                    {QStringLiteral("movetel"), QStringLiteral("手机1")},
                    {QStringLiteral("movetel2"), QStringLiteral("手机2")},
                    {QStringLiteral("addr"), QStringLiteral("地址")},
                    {QStringLiteral("persondeal"), QStringLiteral("联系人")},
                    {QStringLiteral("email"), QStringLiteral("email")},
                    {QStringLiteral("url"), QStringLiteral("网址")}});
    setFindOptions({QStringLiteral("编号"), QStringLiteral("厂名"), QStringLiteral("电话1"),
                    QStringLiteral("电话2"), QStringLiteral("传真"), QStringLiteral("手机1"),
                    QStringLiteral("手机2"), QStringLiteral("联系人")},
                   QStringLiteral("电话1"));
    ToolButton1->setText(QStringLiteral("  新增  "));
    ToolButton15->setText(QStringLiteral("返回"));
    ToolButton6->setToolTip(QStringLiteral("按选定列进行模糊查找"));
    ComboBox1->setToolTip(QStringLiteral("选定列名"));
    Edit1->setToolTip(QStringLiteral("输入查找内容"));
    DBGrid1->setToolTip(QStringLiteral("要模糊查找,先点击查找列"));
    StatusBar1->showMessage(QStringLiteral("若要选取供应商资料到某单据，单击“选中”或双击某行即可。"));
    StatusPanel1 = new QLabel(this);
    StatusPanel1->setMinimumWidth(220);
    StatusBar1->addPermanentWidget(StatusPanel1);

    // this window's own find: its columns, the order by code and the count
    QObject::disconnect(ToolButton6, nullptr, this, nullptr);
    QObject::disconnect(Edit1, nullptr, this, nullptr);
    connect(ToolButton6, &QAction::triggered, this, [this] { ToolButton6Click(); });
    // editingFinished also fires when Edit1 loses the focus; ToolButton6Click returns at once
    // after closeEvent has set m_closed.
    connect(Edit1, &QLineEdit::editingFinished, this, [this] { ToolButton6Click(); });
    connect(ComboBox1, &QComboBox::currentTextChanged, this, [this] {
        // the find edit starts afresh for the new column
        QSignalBlocker block(Edit1);
        Edit1->clear();
        Edit1->setFocus();
    });

    ToolButton4 = new QAction(QStringLiteral("产品资料"), this);
    ToolButton4->setToolTip(QStringLiteral("进入该厂家的产品资料"));
    ToolButton5 = new QAction(QStringLiteral("打印"), this);
    ToolButton26 = new QAction(QStringLiteral("月报表"), this);
    ToolButton27 = new QAction(QStringLiteral("年报表"), this);
    // Inserted before ToolButton15, so the return button stays last on the toolbar.
    for (QAction *a : {ToolButton4, ToolButton5, ToolButton26, ToolButton27})
        ToolBar1->insertAction(ToolButton15, a);
    connect(ToolButton4, &QAction::triggered, this, [this] { N1Click(); });
    connect(ToolButton5, &QAction::triggered, this, [this] { ToolButton5Click(); });
    connect(ToolButton26, &QAction::triggered, this, [this] { ToolButton26Click(); });
    connect(ToolButton27, &QAction::triggered, this, [this] { ToolButton27Click(); });

    PopupMenu1 = new QMenu(this);
    N1 = PopupMenu1->addAction(QStringLiteral("进入该厂家的产品资料"), this, [this] { N1Click(); });
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(p)); });
    connect(DBGrid1, &QTableView::clicked, this, [this] { DBGrid1CellClick(); });

    // the samples tab on rows of its own: a second manufacturer window (a sample editor's picker)
    // neither moves nor re-points them
    m_samples = ownRows(dm.AQproduct, dm.AQproduct->designSql(), this);
    buildSamplesTab();

    // the list above, the samples tab below
    auto *lay = qobject_cast<QVBoxLayout *>(layout());
    auto *split = new QSplitter(Qt::Vertical, this);
    // DBGrid1 moves out of the base layout into a splitter at the same place, list above with 2
    // parts of the height, tab below with 3.
    lay->removeWidget(DBGrid1);
    split->addWidget(DBGrid1);
    split->addWidget(PageControl1);
    split->setStretchFactor(0, 2);
    split->setStretchFactor(1, 3);
    lay->insertWidget(1, split, 1);

    // Each change signal of either list calls refreshCount only when that list is the one the
    // label counts, so changes to the other list leave the label alone.
    for (Dataset *ds : {dataset(), m_samples}) {
        auto follow = [this, ds] {
            if (ds == m_countDs)
                refreshCount();
        };
        connect(ds, &Dataset::reset, this, follow);
        connect(ds, &Dataset::rowInserted, this, follow);
        connect(ds, &Dataset::rowRemoved, this, follow);
        connect(ds, &Dataset::opened, this, follow);
        connect(ds, &Dataset::closed, this, follow);
    }

    // the samples tab follows the current manufacturer however it changes (keys, wheel, find)
    connect(dataset(), &Dataset::scrolled, this, [this] { followProvider(); });
    connect(dataset(), &Dataset::reset, this, [this] { followProvider(); });

    // FormCreate: the sample group tree, the wheel of both grids
    tv_zb->LoadGroupTree();
    new GridWheelStep(DBGrid1, dataset());
    new GridWheelStep(DBGrid2, m_samples);
    // Reports go through this member, so ToolButton5Click and showStatement share one way of
    // showing them.
    preview = [](report::Report &r, QWidget *parent) { report::previewReport(r, parent); };
}

TFrprovider::~TFrprovider() = default;

// Called from the constructor after m_samples is created, since the sample model and the group
// handler below use it.
void TFrprovider::buildSamplesTab() {
    Tfrdm &d = dm();
    PageControl1 = new QTabWidget(this);
    auto *page = new QWidget(PageControl1);
    PageControl1->addTab(page, QStringLiteral("厂家样品"));

    ToolBar2 = new QToolBar(page);
    ToolBar2->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The lambda captures the member-function pointer, so each action calls its own handler; a
    // null hint leaves the tooltip unset.
    auto act = [this](const char *text, const char *hint, void (TFrprovider::*slot)()) {
        QAction *a = ToolBar2->addAction(QString::fromUtf8(text), this, [this, slot] { (this->*slot)(); });
        if (hint)
            a->setToolTip(QString::fromUtf8(hint));
        return a;
    };
    ToolButton11 = act("新增组", "在选定的分类上建立新子分类", &TFrprovider::ToolButton11Click);
    ToolButton12 = act("删除组", "删除所选分类及其子类", &TFrprovider::ToolButton12Click);
    ToolButton13 = act("改组名", "对所选分类进行改名", &TFrprovider::ToolButton13Click);
    ToolButton14 = act("转移组", "将当前组的资料转移到其它组", &TFrprovider::ToolButton14Click);
    ToolBar2->addSeparator();
    ToolButton16 = act("新增", "添加新样品", &TFrprovider::ToolButton16Click);
    ToolButton17 = act("明细", "样品祥细资料", &TFrprovider::ToolButton17Click);
    ToolButton18 = act("删除", "删除选择样品", &TFrprovider::ToolButton18Click);
    // three picture-only buttons that do nothing
    for (QStyle::StandardPixmap p : {QStyle::SP_FileDialogListView, QStyle::SP_FileDialogDetailedView,
                                     QStyle::SP_FileDialogInfoView}) {
        auto *b = new QToolButton(ToolBar2);
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
        b->setIcon(style()->standardIcon(p));
        b->setEnabled(false);
        ToolBar2->addWidget(b);
    }
    ToolBar2->addSeparator();
    ComboBox3 = new QComboBox(page);
    ComboBox3->setEditable(true);
    ComboBox3->addItems({QStringLiteral("公司编号"), QStringLiteral("货号"), QStringLiteral("品名"),
                         QStringLiteral("类别"), QStringLiteral("条码")});
    ComboBox3->setCurrentText(QStringLiteral("货号"));
    ComboBox3->setToolTip(QStringLiteral("选项"));
    ToolBar2->addWidget(ComboBox3);
    Edit2 = new QLineEdit(page);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setToolTip(QStringLiteral("输入要查找内容"));
    Edit2->setMaximumWidth(150);
    ToolBar2->addWidget(Edit2);
    // Changing the sample find column empties the find text.
    connect(ComboBox3, &QComboBox::currentTextChanged, this, [this] { Edit2->clear(); });
    ToolButton22 = act("查找", nullptr, &TFrprovider::ToolButton22Click);
    ToolButton23 = act("超级查找", nullptr, &TFrprovider::ToolButton23Click);
    // The tab's own return triggers the main toolbar's ToolButton15, so both do the same thing.
    ToolButton25 = ToolBar2->addAction(QStringLiteral("返回"), this, [this] { ToolButton15->trigger(); });
    CheckBox1 = new QCheckBox(QStringLiteral("分组表"), page);
    ToolBar2->addWidget(CheckBox1);
    // toggled also fires on setChecked, but only when the state changes; showEvent therefore also
    // calls CheckBox1Click directly.
    connect(CheckBox1, &QCheckBox::toggled, this, [this] { CheckBox1Click(); });

    tv_zb = new GroupTreeView(sampleGroupTree(), d.ADOCon, page);
    tv_zb->ownerClassName = QStringLiteral("TFrprovider");
    tv_zb->setMinimumWidth(160);
    // When found is false the sample query is not rerun, but the label still switches to counting
    // the samples.
    connect(tv_zb, &GroupTreeView::groupClicked, this, [this](bool found) {
        guarded([this, found] {
            if (found)
                applyFind(*m_samples,
                                   providerGroupSamples(currentProviderKey(), tv_zb->CurrentGroupPath()));
            setCount(ProviderMsg::SampleCount, m_samples);
        });
    });
    // a mouse click on a node closes the preview first
    disconnect(tv_zb, &QTreeWidget::itemClicked, tv_zb, nullptr);
    connect(tv_zb, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) {
        tv_zb->setCurrentItem(item);
        tv_zbClick();
    });

    DBGrid2 = new QTableView(page);
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    DBGrid2->setToolTip(QStringLiteral("要模糊查找,先点击查找列"));
    auto *model = new SampleModel(m_samples, DBGrid2);
    model->setReadOnly(true);
    model->setColumns({{QStringLiteral("szbj"), QStringLiteral("选"), true},
                       {QStringLiteral("gsbh"), QStringLiteral("公司编号"), true},
                       {QStringLiteral("sphh"), QStringLiteral("货号"), true},
                       {QStringLiteral("spmc"), QStringLiteral("品名"), true},
                       {QStringLiteral("spbzxh"), QStringLiteral("包装"), true},
                       {QStringLiteral("splb"), QStringLiteral("类别"), true},
                       {QStringLiteral("spnh"), QStringLiteral("内盒"), true},
                       {QStringLiteral("sl_s"), QStringLiteral("数量/箱"), true},
                       {QStringLiteral("ss"), QStringLiteral("箱数"), true},
                       {QStringLiteral("sl"), QStringLiteral("库存量"), true},
                       {QStringLiteral("dj_j"), QStringLiteral("厂价"), true},
                       {QStringLiteral("dj"), QStringLiteral("单价"), true},
                       {QStringLiteral("l"), QStringLiteral("长"), true},
                       {QStringLiteral("w"), QStringLiteral("宽"), true},
                       {QStringLiteral("h"), QStringLiteral("高"), true},
                       {QStringLiteral("spmz"), QStringLiteral("毛重"), true},
                       {QStringLiteral("spzz"), QStringLiteral("净重"), true},
                       {QStringLiteral("sptj"), QStringLiteral("体积"), true},
                       {QStringLiteral("spmc1"), QStringLiteral("英文品名"), true},
                       {QStringLiteral("spbzxh1"), QStringLiteral("英文包装"), true},
                       {QStringLiteral("splb1"), QStringLiteral("英文类别"), true}});
    setupMarkedSampleGrid(DBGrid2, model, m_samples);
    connect(DBGrid2, &QTableView::clicked, this, [this](const QModelIndex &i) { DBGrid2CellClick(i); });
    connect(DBGrid2, &QTableView::doubleClicked, this, [this] { DBGrid2DblClick(); });
    // Focus leaving DBGrid2 is seen in this window's eventFilter.
    DBGrid2->installEventFilter(this);

    auto *split = new QSplitter(Qt::Horizontal, page);
    split->addWidget(tv_zb);
    split->addWidget(DBGrid2);
    split->setStretchFactor(1, 1);
    auto *lay = new QVBoxLayout(page);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    lay->addWidget(ToolBar2);
    lay->addWidget(split, 1);
}

QString TFrprovider::currentProviderKey() const {
    const Dataset *ds = dataset();
    // Empty when the list is closed or has no rows; followProvider treats an empty key as no
    // manufacturer and closes the samples.
    return ds->isActive() && !ds->isEmpty() ? ds->value(QStringLiteral("intno")).toString() : QString();
}

bool TFrprovider::providerListEmpty() const {
    return !dataset()->isActive() || dataset()->isEmpty();
}

bool TFrprovider::sampleListEmpty() const {
    const Dataset *p = m_samples;
    return !p->isActive() || p->isEmpty();
}

QString TFrprovider::countText() const {
    return StatusPanel1->text();
}

void TFrprovider::showSampleCount() {
    setCount(ProviderMsg::SampleCount, m_samples);
}

// The label and dataset are kept, so later changes to that dataset keep the count current through
// refreshCount.
void TFrprovider::setCount(const QString &label, Dataset *ds) {
    m_countLabel = label;
    m_countDs = ds;
    refreshCount();
}

void TFrprovider::refreshCount() {
    // the count follows its list: rows added by the editor, deleted, or a list opened anew
    if (m_countDs)
        StatusPanel1->setText(m_countLabel +
                              QString::number(m_countDs->isActive() ? m_countDs->recordCount() : 0));
}

void TFrprovider::closePicture() {
    // Does nothing when no picture handler is registered.
    if (links().closePicture)
        links().closePicture(this);
}

void TFrprovider::applyRights() {
    Connection &c = dm().ADOCon;
    const QString op = session().OperatorNo;
    applyWriteRights();
    // The monthly and yearly statements need the manufacturers' amounts right.
    const bool amounts = allowed(c, op, kRightsKey, Right::Amounts);
    ToolButton26->setEnabled(amounts);
    ToolButton27->setEnabled(amounts);
    // the samples tab writes samples and their groups: the samples' rights, and this list's menu item
    ToolButton16->setEnabled(mayWriteSamples(Right::Add));
    // the sample groups and the sample delete are the administrator's work
    const bool admin = tv_zb->rules().mayChangeGroups();
    ToolButton11->setEnabled(admin && mayWriteSamples(Right::Add));
    ToolButton12->setEnabled(admin && mayWriteSamples(Right::Delete));
    ToolButton13->setEnabled(admin && mayWriteSamples(Right::Modify));
    ToolButton14->setEnabled(admin && mayWriteSamples(Right::Modify));
    // Sample delete goes only by the group-administrator rule; ToolButton18Click checks the
    // administrator again and asks for the password.
    ToolButton18->setEnabled(admin);
    // Without the manufacturers' view right the menu never opens this window; a document's supplier
    // picker lists the manufacturers to pick, and opens no editor, print or statement of them.
    if (!hasRight(Right::View))
        for (QAction *a : {ToolButton1, ToolButton2, ToolButton3, ToolButton5, ToolButton26, ToolButton27})
            a->setEnabled(false);
    // the samples tab hides the prices the sample editor it opens masks, and what the customers' and
    // the manufacturers' view rights hide (this window is open without the latter as a picker)
    QStringList hidden;
    if (const AmountsRule *r = amountsHiddenFor(c, op, QStringLiteral("product"), objectName()))
        hidden << r->lines;
    for (const ViewRule *r : viewHiddenFor(c, op, objectName()))
        hidden << r->lines;
    // Hidden field names missing from the grid are skipped. This only hides; nothing here shows a
    // column again.
    if (auto *m = qobject_cast<DatasetModel *>(DBGrid2->model()))
        for (const QString &f : hidden)
            if (m->columnOf(f) >= 0)
                DBGrid2->setColumnHidden(m->columnOf(f), true);
}

bool TFrprovider::mayWriteSamples(Right flag) const {
    // Both the product right and this window's menu item must allow the write.
    return allowed(dm().ADOCon, session().OperatorNo, QStringLiteral("product"), flag) && menuAllows();
}

void TFrprovider::showEvent(QShowEvent *e) {
    MasterListWindow::showEvent(e);
    // Shows coming from the window system and every show after the first are skipped, so rights
    // and the first find run once per window.
    if (e->spontaneous() || m_shown)
        return;
    m_shown = true;
    // m_shown is set first because ToolButton6Click returns at once while it is false.
    guarded([this] { applyRights(); });
    ToolButton6Click();
    guarded([this] {
        // without group trees the tree and its buttons stay hidden
        const bool groups = dm().ADOCon.scalar(QStringLiteral("select prolevel from config")).toBool();
        CheckBox1->setVisible(groups);
        CheckBox1->setChecked(!groups);
        // Called directly because setChecked emits toggled only when the state actually changes.
        CheckBox1Click();
        if (groups)
            if (QTreeWidgetItem *sel = tv_zb->currentItem())
                sel->setExpanded(true);
    });
}

void TFrprovider::closeEvent(QCloseEvent *e) {
    m_closed = true; // the find edit losing the focus must not open the list again
    closePicture();
    MasterListWindow::closeEvent(e);
    dm().AQcom->close();
}

bool TFrprovider::eventFilter(QObject *watched, QEvent *event) {
    // DBGrid2Exit: leaving the grid closes the preview; another window taking the focus (the
    // preview itself, a pop-up menu) is no leaving
    if (watched == DBGrid2 && event->type() == QEvent::FocusOut) {
        // The reason tells a move inside the window from a change of active window, a pop-up or
        // the menu bar, none of which closes the picture.
        const Qt::FocusReason why = static_cast<QFocusEvent *>(event)->reason();
        if (why != Qt::ActiveWindowFocusReason && why != Qt::PopupFocusReason &&
            why != Qt::MenuBarFocusReason)
            closePicture();
    }
    return MasterListWindow::eventFilter(watched, event);
}

MasterEditDialog *TFrprovider::createEditor() {
    return new Tfrprovideredit(this);
}

PickTarget TFrprovider::pickTarget(int callerCode) const {
    PickTarget t;
    const QString edit = providerPickTarget(callerCode);
    // An empty edit name leaves the PickTarget as default-constructed.
    if (!edit.isEmpty()) {
        t.kind = PickTarget::Edit;
        t.editName = edit;
        t.fromColumn = QStringLiteral("id");
    }
    return t;
}

void TFrprovider::pickInMenuMode() {
    editClick();
}

void TFrprovider::deleteCurrentRow() {
    deleteProviderWithSamples(dm().ADOCon, *dataset());
}

void TFrprovider::ToolButton6Click() {
    // m_closed stops the find that Edit1's editingFinished fires while the window closes; m_shown
    // stops any find before showEvent has applied the rights.
    if (m_closed || !m_shown)
        return;
    guarded([this] {
        const FindQuery q = providerFind(ComboBox1->currentText(), Edit1->text());
        // When the query says not to run, the list and its count stay as they were.
        if (!q.run)
            return;
        applyFind(*dataset(), q);
        // The label now counts manufacturers.
        setCount(ProviderMsg::ProviderCount, dataset());
        if (tv_zb->isVisible())
            tv_zb->setFocus();
        else
            DBGrid1->setFocus();
    });
}

void TFrprovider::DBGrid1CellClick() {
    guarded([this] {
        if (providerListEmpty())
            return;
        // Recording the key keeps followProvider from querying again for this same manufacturer.
        m_tabProvider = currentProviderKey();
        applyFind(*m_samples, providerSamples(currentProviderKey()));
        setCount(ProviderMsg::SampleCount, m_samples);
    });
}

void TFrprovider::followProvider() {
    if (m_closed || !m_shown)
        return;
    const QString key = currentProviderKey();
    if (key == m_tabProvider)
        return;
    // a sample editor at work keeps its list
    if (WindowRegistry::instance().isOpen(QStringLiteral("Tfrproductedit")))
        return;
    guarded([this, key] {
        m_tabProvider = key;
        closePicture();
        if (key.isEmpty()) {
            // Closing the samples emits closed, which refreshes the label to 0 when it counts
            // samples.
            m_samples->close();
            return;
        }
        applyFind(*m_samples, providerSamples(key));
        // A sample count is refreshed and a manufacturer count is left alone; any other state
        // switches the label to the sample count. After a manufacturer find, the label therefore
        // keeps the manufacturer total while the tab changes.
        if (m_countDs == m_samples)
            refreshCount();
        else if (m_countDs != dataset())
            setCount(ProviderMsg::SampleCount, m_samples);
    });
}

void TFrprovider::N1Click() {
    guarded([this] {
        // A picker opened from the sample editor may not open the catalogue.
        if (callerCode() == CallerCodes::SampleEditor) {
            inform(this, ProviderMsg::PickerForSample);
            return;
        }
        if (providerListEmpty()) {
            inform(this, ProviderMsg::NoProvider);
            return;
        }
        if (!links().openCatalogue)
            return;
        links().openCatalogue(this, dataset()->value(QStringLiteral("id")).toString().trimmed());
    });
}

void TFrprovider::ToolButton5Click() {
    guarded([this] {
        // The right is tested again here even though applyRights disables the button.
        if (!hasRight(Right::View))
            return;
        // Report dataset slot 1 is pointed at the manufacturer list before the report file loads.
        report::pointReportDataset(1, dataset());
        const QString path = reportFilePath(QStringLiteral("provider.rmf"));
        QString error;
        if (!report::loadReportFile(path, &error))
            throw FOpenError(error.isEmpty() ? QStringLiteral("Cannot open file \"%1\"").arg(path) : error);
        preview(report::RMReport1(), this);
    });
}

void TFrprovider::showStatement(bool month) {
    guarded([this, month] {
        if (!hasRight(Right::Amounts))
            return;
        // The month statement also needs the connection; the year statement only the list.
        if (month)
            prepareProviderMonthStatement(dm().ADOCon, *dataset());
        else
            prepareProviderYearStatement(*dataset());
        if (!dm().ATcompany->isActive())
            dm().ATcompany->open();
        // The form is local to this call and is destroyed when the lambda returns.
        Tfrrprovider form(dm());
        form.setTitleLabel(providerStatementTitle(today(), month));
        if (month)
            form.bindMonth();
        preview(form.Qreport, this);
    });
}

void TFrprovider::ToolButton26Click() {
    // Month and year both need the view right here and the amounts right in showStatement.
    if (hasRight(Right::View))
        showStatement(true);
}
void TFrprovider::ToolButton27Click() {
    if (hasRight(Right::View))
        showStatement(false);
}

// ---------------------------------------------------------------- samples tab

void TFrprovider::tv_zbClick() {
    closePicture();
    tv_zb->tv_zbClick();
}

void TFrprovider::ToolButton11Click() {
    if (mayWriteSamples(Right::Add))
        tv_zb->addGroupClick();
}
void TFrprovider::ToolButton12Click() {
    if (mayWriteSamples(Right::Delete))
        tv_zb->deleteGroupClick();
}
void TFrprovider::ToolButton13Click() {
    if (mayWriteSamples(Right::Modify))
        tv_zb->renameGroupClick();
}

void TFrprovider::ToolButton14Click() {
    // Stops when the right is missing or the tree refuses the move; otherwise this window is
    // disabled and the move dialog, parented to it, is shown without blocking.
    if (!mayWriteSamples(Right::Modify) || !tv_zb->moveGroupClick())
        return;
    setEnabled(false);
    auto *d = new Tfrtvkcsp(dm(), Tfrtvkcsp::Opener::Provider, tv_zb->currentGroupRowPath(), currentProviderKey(), this);
    placeDialog(d);
    d->show();
}

void TFrprovider::ToolButton16Click() {
    guarded([this] {
        if (providerListEmpty())
            return;
        // A current group whose row no longer exists gets no new sample.
        if (tv_zb->rules().groupRowMissing()) {
            inform(this, ProviderMsg::GroupGoneNoSample);
            return;
        }
        // Tested before the right, so with no editor registered the button does nothing and shows
        // no message.
        if (!links().openSampleEditor)
            return;
        // a new sample needs the right to add samples
        if (!mayWriteSamples(Right::Add)) {
            inform(this, CatalogueMsg::NoRight);
            return;
        }
        // Disabled before the editor opens; Tfrproductedit names this window as the one to enable
        // again.
        setEnabled(false);
        // Designated initialiser: the fields not named keep their defaults.
        links().openSampleEditor(this, OpenRequest{.newRecord = true});
    });
}

void TFrprovider::ToolButton17Click() {
    guarded([this] {
        if (providerListEmpty())
            return;
        // The picture closes even when there is no sample to open.
        closePicture();
        if (sampleListEmpty() || !links().openSampleEditor)
            return;
        setEnabled(false);
        // The sample's intno is the row key that Tfrproductedit later locates on.
        links().openSampleEditor(this, OpenRequest{.rowKey = m_samples->value(QStringLiteral("intno")).toString()});
    });
}

void TFrprovider::ToolButton18Click() {
    guarded([this] {
        if (sampleListEmpty())
            return;
        if (!session().isAdministrator()) {
            inform(this, ProviderMsg::SampleAdminOnly);
            return;
        }
        // Administrator, password and confirmation in that order; any refusal stops the delete.
        if (!askOperatorPassword(this, kPasswordPrompt, kPasswordWrong))
            return;
        if (!Prompts::current().confirm(this, ProviderMsg::Title, ProviderMsg::SampleDeleteConfirm))
            return;
        deleteSample(dm().ADOCon, m_samples->value(QStringLiteral("intno")).toString());
        // Reruns the sample find with the present column and text, so the deleted row leaves the
        // grid and the label becomes the found count.
        ToolButton22Click();
    });
}

void TFrprovider::ToolButton22Click() {
    guarded([this] {
        applyFind(*m_samples,
                           providerSampleFind(currentProviderKey(), ComboBox3->currentText(), Edit2->text()));
        setCount(ProviderMsg::FoundCount, m_samples);
        if (tv_zb->isVisible())
            tv_zb->setFocus();
        else
            DBGrid2->setFocus();
    });
}

void TFrprovider::ToolButton23Click() {
    guarded([this] {
        if (links().openSearch)
            links().openSearch(this);
    });
}

void TFrprovider::CheckBox1Click() {
    // Checked means hide: the tree and the four group buttons follow the opposite of the box.
    const bool show = !CheckBox1->isChecked();
    tv_zb->setVisible(show);
    for (QAction *a : {ToolButton11, ToolButton12, ToolButton13, ToolButton14})
        a->setVisible(show);
}

void TFrprovider::DBGrid2CellClick(const QModelIndex &index) {
    guarded([this, index] {
        if (sampleListEmpty())
            return;
        // the mark column toggles by itself (MarkColumn); the article number shows the picture
        if (index.column() == 2) {
            if (links().showPicture)
                links().showPicture(this);
        } else if (index.column() != 0) {
            closePicture();
        }
    });
}

void TFrprovider::DBGrid2DblClick() {
    guarded([this] {
        closePicture();
        if (sampleListEmpty())
            return;
        // In menu mode a double click opens the sample editor; as a picker it only returns.
        if (callerCode() == CallerCodes::Menu)
            ToolButton17Click();
        else
            ToolButton15->trigger(); // a picker writes nothing from here
    });
}

// ---------------------------------------------------------------- editor

Tfrprovideredit::Tfrprovideredit(MasterListWindow *list)
    : MasterEditDialog(list, QStringLiteral("厂家资料录入修改"), true) {
    setObjectName(QStringLiteral("frprovideredit"));
    setRightsKey(kRightsKey);
    Edit2 = addEdit(QStringLiteral("Edit2"), QStringLiteral("厂号"), QStringLiteral("id"), Keys::Digits);
    Edit3 = addEdit(QStringLiteral("Edit3"), QStringLiteral("厂名"), QStringLiteral("name"), Keys::Any);
    Edit1 = addEdit(QStringLiteral("Edit1"), QStringLiteral("电话1"), QStringLiteral("tel"), Keys::Phone);
    Edit4 = addEdit(QStringLiteral("Edit4"), QStringLiteral("手机1"), QStringLiteral("movetel"), Keys::Phone);
    Edit6 = addEdit(QStringLiteral("Edit6"), QStringLiteral("电话2"), QStringLiteral("tel2"), Keys::Any);
    Edit7 = addEdit(QStringLiteral("Edit7"), QStringLiteral("手机2"), QStringLiteral("movetel2"), Keys::Any);
    Edit5 = addEdit(QStringLiteral("Edit5"), QStringLiteral("传真"), QStringLiteral("fax"), Keys::Phone);
    Edit8 =
        addEdit(QStringLiteral("Edit8"), QStringLiteral("联系人"), QStringLiteral("persondeal"), Keys::Any);
    Edit9 = addEdit(QStringLiteral("Edit9"), QStringLiteral("E-mail"), QStringLiteral("email"), Keys::Any);
    Edit10 = addEdit(QStringLiteral("Edit10"), QStringLiteral("地址"), QStringLiteral("addr"), Keys::Any);
    Edit11 = addEdit(QStringLiteral("Edit11"), QStringLiteral("网址"), QStringLiteral("url"), Keys::Any);
    // No column is given, so the balance is neither read by addEdit nor saved; loadShown fills it.
    Edit13 = addEdit(QStringLiteral("Edit13"), QStringLiteral("累计结余"), QString(), Keys::Any);
    setAmountField(Edit13, QStringLiteral("balance"));
    // the balance is the postings' alone: shown, never typed into, also once 修改 unlocks the rest
    markShownOnly(Edit13);
    // the note: several lines, always editable
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setMaximumHeight(70);
    auto *memoRow = new QHBoxLayout;
    memoRow->addWidget(new QLabel(QStringLiteral("备注"), this));
    memoRow->addWidget(Memo1, 1);
    // The note row goes at position 1 of the dialog's vertical layout.
    qobject_cast<QVBoxLayout *>(layout())->insertLayout(1, memoRow);
    setChain({Edit2, Edit3, Edit1, Edit4, Edit6, Edit7, Edit5, Edit8, Edit9, Edit10, Edit11, Button1});

    // this dialog's own 保存 and its messages
    QObject::disconnect(Button1, nullptr, this, nullptr);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    // Focus leaving Edit2 is handled in eventFilter, which calls Edit2Exit.
    Edit2->installEventFilter(this);
}

void Tfrprovideredit::prepare() {
    // 新增, 保存 and 修改 follow the rights in the base dialog, by the mode
    for (QWidget *w : hiddenFigures())
        if (auto *e = qobject_cast<QLineEdit *>(w)) {
            // the balance is there but cannot be read
            e->setEchoMode(QLineEdit::Password);
            e->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 36; }"));
        }
    // Deferred to the event loop, so the focus is set after the current event has finished.
    QTimer::singleShot(0, this, [this] { Edit2->setFocus(); });
}

void Tfrprovideredit::setDefaults() {
    Memo1->clear();
}

void Tfrprovideredit::loadShown() {
    Dataset &ds = *list()->dataset();
    const bool empty = !ds.isActive() || ds.isEmpty();
    // Two decimals: a balance of 1234.5 shows as 1234.50; a closed or empty list shows 0.00.
    Edit13->setText(QString::number(empty ? 0.0 : ds.value(QStringLiteral("balance")).toDouble(), 'f', 2));
    Memo1->setPlainText(empty ? QString() : ds.value(QStringLiteral("remark")).toString());
}

bool Tfrprovideredit::eventFilter(QObject *watched, QEvent *event) {
    if (watched == Edit2 && event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        // leaving the field for another control, not the window losing the focus
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && isVisible())
            Edit2Exit();
    }
    return MasterEditDialog::eventFilter(watched, event);
}

void Tfrprovideredit::Edit2Exit() {
    // m_inExit stops a nested call while the message is open and the focus moves; a non-empty code
    // needs nothing.
    if (m_inExit || !Edit2->text().isEmpty())
        return;
    m_inExit = true;
    inform(this, ProviderMsg::EmptyCode);
    Edit2->setFocus();
    m_inExit = false;
}

QStringList Tfrprovideredit::savedColumns() const {
    // The same fields Button1Click writes; the balance is not among them.
    return {QStringLiteral("tel"),  QStringLiteral("id"),       QStringLiteral("name"), QStringLiteral("movetel"),
            QStringLiteral("tel2"), QStringLiteral("movetel2"), QStringLiteral("fax"),  QStringLiteral("email"),
            QStringLiteral("addr"), QStringLiteral("url"),      QStringLiteral("persondeal"), QStringLiteral("remark")};
}

void Tfrprovideredit::Button1Click() {
    runGuarded(this, "Tfrprovideredit", [this] {
        if (!mayStore())
            return;
        Connection &c = list()->dm().ADOCon;
        const bool adding = newRecord();
        switch (checkProviderSave(c, adding, Edit2->text(), Edit3->text(), rowKey())) {
        case ProviderSaveCheck::EmptyCode:
            m_inExit = true; // one message, not a second one from leaving the field
            inform(this, ProviderMsg::EmptyCode);
            Edit2->setFocus();
            m_inExit = false;
            return;
        case ProviderSaveCheck::CodeUsedAdding:
            inform(this, ProviderMsg::CodeUsedAdding);
            Edit2->setFocus();
            return;
        case ProviderSaveCheck::CodeUsedEditing:
            inform(this, ProviderMsg::CodeUsedEditing);
            Edit2->setFocus();
            return;
        // A name already in use may still be saved once the operator confirms; declining returns
        // to the name field.
        case ProviderSaveCheck::NameUsedAsk:
            if (!Prompts::current().confirm(this, ProviderMsg::Title, ProviderMsg::NameUsedAsk)) {
                Edit3->setFocus();
                return;
            }
            break;
        case ProviderSaveCheck::Ok:
            break;
        }
        const QVariantMap values{
            {QStringLiteral("tel"), Edit1->text()},        {QStringLiteral("id"), Edit2->text()},
            {QStringLiteral("name"), Edit3->text()},       {QStringLiteral("movetel"), Edit4->text()},
            {QStringLiteral("tel2"), Edit6->text()},       {QStringLiteral("movetel2"), Edit7->text()},
            {QStringLiteral("fax"), Edit5->text()},        {QStringLiteral("email"), Edit9->text()},
            {QStringLiteral("addr"), Edit10->text()},      {QStringLiteral("url"), Edit11->text()},
            {QStringLiteral("persondeal"), Edit8->text()}, {QStringLiteral("remark"), Memo1->toPlainText()}};
        const QString key =
            writeMasterRow(c, *list()->dataset(), list()->kind(), adding, values, adding ? nullptr : &rowRead());
        rereadRow(key);
        // After an add the new key becomes this dialog's row key, so the next save updates that
        // row.
        if (adding)
            setRowKey(key);
        list()->dm().AQcom->close();
        rowSaved(); // a second 保存 edits the row just added
        inform(this, ProviderMsg::Saved);
        Button2->setFocus();
    });
}

} // namespace mx
