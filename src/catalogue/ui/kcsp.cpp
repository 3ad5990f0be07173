/*
 * Shows the sample catalogue: a group tree beside a grid over the window's own copy of the Aqkcsp
 * rows, a menu whose items mostly run named commands, and a toolbar with group, sample and
 * quick-search actions. The constructor builds menu, toolbar, tree, grid and status bar and loads
 * the tree. The first program show fills the category box, sets the stock columns from config,
 * applies rights, runs the default search and sets the group mode. Tree clicks, toolbar searches
 * and Tfrfind all reopen list() through openCatalogueList, while grid signals keep the status
 * counts current. Closing cancels and closes the list and three shared lookups.
 */
#include "kcsp.h"

#include "admin/rights.h"
#include "admin/ui/admindialogs.h"
#include "catalogue/cataloguelist.h"
#include "catalogue/categories.h"
#include "kit/ui/documentwindow.h"
#include "kit/grouptree.h"
#include "catalogue/samplesearch.h"
#include "data/connection.h"
#include "data/dataset.h"
#include "data/datasetmodel.h"
#include "data/dm.h"
#include "data/errors.h"
#include "find.h"
#include "kit/ui/gridhelpers.h"
#include "kit/ui/grouptreeview.h"
#include "img.h"
#include "kcspdetail.h"
#include "kcspimage.h"
#include "kit/ui/pickerline.h"
#include "shell/dateformat.h"
#include "shell/protocols.h"
#include "shell/session.h"
#include "shell/ui/commands.h"
#include "shell/ui/inputbox.h"
#include "shell/ui/pickdate.h"
#include "shell/ui/prompts.h"
#include "shell/ui/windowkit.h"
#include "tvkcsp.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QShowEvent>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace mx {

namespace {

struct Col {
    const char *field;
    const char *title;
    int width; // 0: the field's own width
};
// The array order is the model's column order: column 0 is the szbj mark column and column 3 is
// 品名, the column the picture's onClosed moves back to.
const Col kColumns[] = {
    {"szbj", "选", 20},
    {"gsbh", "公司编号", 84},
    {"sphh", "货号", 75},
    {"spmc", "品名", 117},
    {"id", "厂家号", 0},
    {"name", "厂家名", 58},
    {"tel", "电话1", 68},
    {"movetel", "手机1", 82},
    {"tel2", "电话2", 66},
    {"movetel2", "手机2", 81},
    {"persondeal", "联系人", 40},
    {"ss", "箱数", 28},
    {"sl", "库存量", 50},
    {"dj", "售价", 49},
    {"dj_j", "厂价", 50},
    {"spbzxh", "包装方式", 54},
    {"splb", "产品类别", 53},
    {"l", "长", 34},
    {"w", "宽", 31},
    {"h", "高", 29},
    {"sptj", "体积", 60},
    {"sl_s", "外箱装量", 50},
    {"spds", "单位", 39},
    {"spzs", "内盒装量", 51},
    {"spnh", "内盒个数", 37},
    {"spmz", "毛重", 56},
    {"spzz", "净重", 55},
    {"barcode", "条形码", 0},
    {"spbs", "记录本数", 0},
    {"spdate", "登录日期", 0},
    {"spmc1", "英文品名", 116},
    {"spbzxh1", "英文包装方式", 77},
    {"splb1", "英文类别名", 71},
    {"remark", "备注", 0},
};
// the cells whose typed values are stored in the sample (with the product modify right)
const QStringList kEditable{QStringLiteral("ss"), QStringLiteral("sl"), QStringLiteral("dj"),
                            QStringLiteral("remark")};
// These manufacturer columns, the factory price included, are hidden from an operator without the
// View right on provider.
const QStringList kProviderColumns{QStringLiteral("id"),         QStringLiteral("name"),
                                   QStringLiteral("tel"),        QStringLiteral("movetel"),
                                   QStringLiteral("tel2"),       QStringLiteral("movetel2"),
                                   QStringLiteral("persondeal"), QStringLiteral("dj_j")};

// The stock column in red, title included.
class KcspModel : public DatasetModel {
public:
    using DatasetModel::DatasetModel;
    // Stock cells are drawn red. The 厂家号 cell is taken straight from the row as text and
    // left-aligned; every other cell and role goes to DatasetModel.
    QVariant data(const QModelIndex &index, int role) const override {
        if (role == Qt::ForegroundRole && fieldAt(index.column()) == QLatin1String("sl"))
            return QColor(Qt::red);
        // the manufacturer's code is text; the list's field types follow the sample table, which
        // has no column of that name
        if (fieldAt(index.column()) == QLatin1String("id") && dataset()) {
            if (role == Qt::DisplayRole || role == Qt::EditRole)
                return dataset()->value(index.row(), dataset()->fieldIndex(QStringLiteral("id"))).toString();
            if (role == Qt::TextAlignmentRole)
                return int(Qt::AlignLeft | Qt::AlignVCenter);
        }
        return DatasetModel::data(index, role);
    }
    // The 库存量 header is drawn red too, matching its cells.
    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        if (role == Qt::ForegroundRole && o == Qt::Horizontal && fieldAt(section) == QLatin1String("sl"))
            return QColor(Qt::red);
        return DatasetModel::headerData(section, o, role);
    }
    // Editability comes from the third field of each Column, which applyRights sets to !typed. The
    // all-true columns of buildGrid therefore leave every cell closed until the rights are
    // applied.
    bool setData(const QModelIndex &index, const QVariant &value, int role) override {
        // only the cells the rights leave open store what is typed
        if (role == Qt::EditRole && !(flags(index) & Qt::ItemIsEditable))
            return false;
        return DatasetModel::setData(index, value, role);
    }
};

// Sets the display formats of the prices, volume, weights and the size and count fields of the
// list, before the model reads them.
void setListFormats(Dataset *ds) {
    for (const char *f : {"dj_j", "dj"})
        ds->setDisplayFormat(QString::fromLatin1(f), QStringLiteral("0.00#"));
    ds->setDisplayFormat(QStringLiteral("sptj"), QStringLiteral("0.000"));
    for (const char *f : {"spmz", "spzz"})
        ds->setDisplayFormat(QString::fromLatin1(f), QStringLiteral("0.00"));
    for (const char *f : {"l", "w", "h", "l1", "w1", "h1", "sl_s", "spnh", "ss", "spzs"})
        ds->setDisplayFormat(QString::fromLatin1(f), QStringLiteral("0.#"));
}

} // namespace

// The window owns its rows, a dataset on Aqkcsp's design SQL, so several catalogues can each have
// their own list. Edits and marks are written back to product, keyed by intno.
TFrkcsp::TFrkcsp(Tfrdm &dm, QWidget *owner, int callerCode)
    : QWidget(owner, Qt::Window), m_dm(dm), m_list(ownRows(dm.Aqkcsp, dm.Aqkcsp->designSql(), this)),
      m_opener(owner), m_callerCode(callerCode) {
    setObjectName(QStringLiteral("Frkcsp"));
    // its typed cells and marks are the samples' own
    m_list->setUpdateTable(QStringLiteral("product"), QStringLiteral("intno"));
    setAttribute(Qt::WA_DeleteOnClose);
    // With no owner the window is left unowned.
    if (owner)
        ownWindow(this, owner);
    setWindowTitle(KcspMsg::Caption);
    resize(1000, 620);

    buildMenu();
    buildToolBar();

    tv_zb = new GroupTreeView(sampleGroupTree(), dm.ADOCon, this);
    tv_zb->ownerClassName = QStringLiteral("TFrkcsp");
    tv_zb->setMinimumWidth(120);
    // A found group reopens the list on that group's conditions. In both cases StatusPanel1 shows
    // the group count, which the grid's follow keeps current afterwards.
    connect(tv_zb, &GroupTreeView::groupClicked, this, [this](bool found) {
        guarded([this, found] {
            if (found) {
                const CatalogueFind f = catalogueGroupFind(tv_zb->CurrentGroupPath());
                openCatalogueList(*list(), f.conditions, f.params);
            }
            updateCount(SearchMsg::GroupCount, StatusPanel1);
        });
    });
    // a mouse click on a node closes the picture first
    disconnect(tv_zb, &QTreeWidget::itemClicked, tv_zb, nullptr);
    connect(tv_zb, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) {
        tv_zb->setCurrentItem(item);
        tv_zbClick();
    });

    buildGrid();

    auto *split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(tv_zb);
    split->addWidget(DBGrid1);
    split->setStretchFactor(1, 1);
    split->setSizes({149, 850});

    auto *status = new QStatusBar(this);
    status->setSizeGripEnabled(false);
    StatusPanel0 = new QLabel(QStringLiteral("右击显示功能菜单，双击选择样品到已打开单据。"), status);
    StatusPanel0->setFixedWidth(260);
    StatusPanel1 = new QLabel(
        QStringLiteral("第一列为设置要进行处理的样品，单击工具栏的‘清除标记’可全部清空。"), status);
    StatusPanel1->setMinimumWidth(398);
    StatusPanel2 = new QLabel(status);
    StatusPanel2->setObjectName(QStringLiteral("StatusPanel2"));
    StatusPanel2->setMinimumWidth(50);
    status->addWidget(StatusPanel0);
    status->addWidget(StatusPanel1);
    status->addWidget(StatusPanel2, 1);

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    lay->setMenuBar(MainMenu1);
    lay->addWidget(ToolBar1);
    lay->addWidget(split, 1);
    lay->addWidget(status);

    // The window is tracked under its class name in the window registry.
    WindowRegistry::instance().track(this, QStringLiteral("TFrkcsp"));
    // FormCreate: the tree, the wheel of the grid
    guarded([this] { tv_zb->LoadGroupTree(); });
    // GridWheelStep is attached to the grid and the window's list.
    new GridWheelStep(DBGrid1, list());
}

TFrkcsp::~TFrkcsp() {
    // an editor that goes away takes its picker with it, without a close
    if (!m_closing) {
        list()->cancel();
        list()->close();
    }
}

// Gives the rows of whichever catalogue-type window is passed (catalogue, picture browser or
// sample detail), or the shared dm.Aqkcsp for any other widget. TFrinput uses it to find its
// opener's list.
Dataset *catalogueRowsOf(const QWidget *w, Tfrdm &dm) {
    if (auto *k = qobject_cast<const TFrkcsp *>(w))
        return k->list();
    if (auto *b = qobject_cast<const Tfrkcspimage *>(w))
        return b->list();
    if (auto *e = qobject_cast<const Tfrkcspdetail *>(w))
        return e->list();
    return dm.Aqkcsp;
}

Dataset *TFrkcsp::list() const {
    return m_list;
}

void TFrkcsp::guarded(const std::function<void()> &f) {
    runGuarded(this, "TFrkcsp", f);
}

// An inactive list counts as empty, so handlers never read a current row that does not exist.
bool TFrkcsp::listEmpty() const {
    return !list()->isActive() || list()->isEmpty();
}

// The action runs the command "kcsp:" plus its caption, with this window as opener. For example,
// 删除所选样品 runs "kcsp:删除所选样品". Each run goes through guarded, so errors stay inside this window.
QAction *TFrkcsp::linkedItem(QMenu *menu, const QString &caption) {
    // the batch actions, prints and exports are windows of their own, found by their caption
    return menu->addAction(caption, this, [this, caption] {
        guarded([this, caption] { CommandTable::instance().run(QStringLiteral("kcsp:") + caption, this); });
    });
}

void TFrkcsp::buildMenu() {
    MainMenu1 = new QMenuBar(this);
    QMenu *quick = MainMenu1->addMenu(QStringLiteral("快捷报表"));
    // printItems, designItems and restoreItems are collected so applyRights can enable them by the
    // print right, the provider view and administrator status.
    for (const char *c : {"快捷客户报价单", "快捷内部报价单"})
        printItems << linkedItem(quick, QString::fromUtf8(c));
    // the picture prints show 销售价 too
    printItems << linkedItem(quick, QStringLiteral("显示打印图象集"));
    printItems << linkedItem(quick, QStringLiteral("浏览选中样品图片"));
    for (const char *c : {"打印月报表", "打印年报表"})
        printItems << linkedItem(quick, QString::fromUtf8(c));
    QMenu *design = MainMenu1->addMenu(QStringLiteral("设计报表格式"));
    designItems << linkedItem(design, QStringLiteral("设计客户报价单"));
    designItems << linkedItem(design, QStringLiteral("设计内部报价单"));
    design->addSeparator();
    restoreItems << linkedItem(design, QStringLiteral("恢复客户报价单默认样式"));
    restoreItems << linkedItem(design, QStringLiteral("恢复内部报价单默认样式"));
    QMenu *io = MainMenu1->addMenu(QStringLiteral("导入/导出"));
    for (const char *c : {"将选中样品导入报价单", "将选中样品导入订货单", "将选中样品导入出口单证",
                          "将选中样品导入客户样品", "导出选中样品图片"}) {
        QAction *a = linkedItem(io, QString::fromUtf8(c));
        // The customer-import item is kept so applyRights can tie it to the customer add right.
        if (QString::fromUtf8(c) == QStringLiteral("将选中样品导入客户样品"))
            N_importCustomer = a;
    }
    // a menu shows its items' hints only when told to
    io->setToolTipsVisible(true);
    N_importPictures = linkedItem(io, QStringLiteral("批量导入图片到选中样品"));
    N_importPictures->setToolTip(QStringLiteral("先选中要导入图片的样品"));
    QMenu *extra = MainMenu1->addMenu(QStringLiteral("附加功能"));
    // 多功能查找, 进货价显示/隐藏 and 浏览样品图像 call members directly instead of running named commands.
    N_multiFind = extra->addAction(QStringLiteral("多功能查找"), this, [this] { superFindClick(); });
    for (const char *c : {"选择全部样品", "清除选择标记", "显示被选中样品"})
        linkedItem(extra, QString::fromUtf8(c));
    N_priceToggle = extra->addAction(QStringLiteral("进货价显示/隐藏"), this, [this] { priceToggleClick(); });
    N_deleteMarked = linkedItem(extra, QStringLiteral("删除所选样品"));
    N_stockCartons = linkedItem(extra, QStringLiteral("计算库存箱数"));
    N_browse = extra->addAction(QStringLiteral("浏览样品图像"), this, [this] { browseClick(); });
}

void TFrkcsp::buildToolBar() {
    ToolBar1 = new QToolBar(this);
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Makes a toolbar action that calls a member handler; the hint becomes a tooltip only when one
    // is given.
    auto act = [this](const char *text, const char *hint, void (TFrkcsp::*slot)()) {
        QAction *a = ToolBar1->addAction(QString::fromUtf8(text), this, [this, slot] { (this->*slot)(); });
        if (hint)
            a->setToolTip(QString::fromUtf8(hint));
        return a;
    };
    ToolButton1 = act("新增组", "在选定的分类上建立新子分类", &TFrkcsp::addGroupClick);
    ToolButton2 = act("删除组", "删除所选分类及其子类", &TFrkcsp::deleteGroupClick);
    ToolButton3 = act("改组名", "对所选分类进行改名", &TFrkcsp::renameGroupClick);
    ToolButton4 = act("转移组", "将当前组的资料转移到其它组", &TFrkcsp::moveGroupClick);
    ToolButton5 = act("新增", "添加新样品", &TFrkcsp::addClick);
    ToolButton6 = act("明细", "样品祥细资料", &TFrkcsp::detailClick);
    ToolButton7 = act("删除", "删除选择样品", &TFrkcsp::deleteClick);
    ToolBar1->addSeparator();
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    // The box is editable, so a choice may be typed; findClick ignores a typed choice that
    // applyRights removed.
    ComboBox1->addItems(catalogueFindChoices());
    ComboBox1->setCurrentText(QStringLiteral("货号"));
    ComboBox1->setToolTip(QStringLiteral("选项"));
    ToolBar1->addWidget(ComboBox1);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setToolTip(QStringLiteral("输入要查找内容"));
    Edit1->setFixedWidth(120);
    Edit1->installEventFilter(this);
    ComboBox2 = new QComboBox(this);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->setEditable(true);
    ComboBox2->setToolTip(QStringLiteral("先在主菜单中录入,以便选择"));
    ComboBox2->setFixedWidth(120);
    // the search text and the category chooser share one place
    auto *searchPlace = new QWidget(this);
    auto *searchLay = new QHBoxLayout(searchPlace);
    searchLay->setContentsMargins(0, 0, 0, 0);
    searchLay->addWidget(Edit1);
    searchLay->addWidget(ComboBox2);
    // The category box replaces Edit1 only while 产品类别 is the chosen field (see ComboBox1Change).
    ComboBox2->setVisible(false);
    searchPlace->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    ToolBar1->addWidget(searchPlace);
    connect(ComboBox1, &QComboBox::currentTextChanged, this, [this] { ComboBox1Change(); });
    connect(Edit1, &QLineEdit::returnPressed, this, [this] { findClick(); });
    ToolButton11 = act("查找", nullptr, &TFrkcsp::findClick);
    ToolButton12 = act("超级查找", nullptr, &TFrkcsp::superFindClick);
    ToolButton13 = act("导出", "导出Excel", &TFrkcsp::exportClick);
    ToolButton14 = act("返回", "退出", &TFrkcsp::backClick);
    CheckBox1 = new QCheckBox(QStringLiteral("分组表"), this);
    ToolBar1->addWidget(CheckBox1);
    // When 分组表 is ticked the tree and the four group buttons are hidden.
    connect(CheckBox1, &QCheckBox::toggled, this, [this] { CheckBox1Click(); });
}

void TFrkcsp::buildGrid() {
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    // The formats must be set before the model is built on the list.
    setListFormats(list());
    m_model = new KcspModel(list(), DBGrid1);
    QList<DatasetModel::Column> cols;
    for (const Col &c : kColumns)
        cols.append({QString::fromLatin1(c.field), QString::fromUtf8(c.title), true});
    m_model->setColumns(cols);
    DBGrid1->setModel(m_model);
    for (int i = 0; i < int(std::size(kColumns)); ++i)
        if (kColumns[i].width)
            DBGrid1->setColumnWidth(i, kColumns[i].width + 8);
    // the manufacturer's name and telephone whole, wider than their design widths
    fitLineColumns(DBGrid1, {QStringLiteral("name"), QStringLiteral("tel")}, {});
    // A single cell is selected at a time.
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    // a double click picks, so cells are typed into, not opened by the mouse
    DBGrid1->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed);
    DBGrid1->verticalHeader()->setDefaultSectionSize(22);
    // followCursor, MarkColumn and commitCellsBeforeKeys are attached to the grid and the list.
    // MarkColumn handles clicks in the mark column.
    followCursor(DBGrid1, list());
    new MarkColumn(DBGrid1, list());
    commitCellsBeforeKeys(DBGrid1);
    // The window's eventFilter handles the grid's Insert, Down and Space keys.
    DBGrid1->installEventFilter(this);
    connect(DBGrid1, &QTableView::clicked, this, [this](const QModelIndex &i) { DBGrid1CellClick(i); });
    connect(DBGrid1, &QTableView::doubleClicked, this, [this] { DBGrid1DblClick(); });
    // follow refreshes the counts on scrolling, row changes and resets. It does nothing once
    // closing has begun, while the list is being cancelled and closed.
    auto follow = [this] {
        if (m_closing)
            return;
        updateCount(SearchMsg::FoundCountRow, StatusPanel2);
        // once a group click put 记录数 there, it names the list shown, not the one before a search
        if (StatusPanel1->text().startsWith(SearchMsg::GroupCount))
            updateCount(SearchMsg::GroupCount, StatusPanel1);
    };
    connect(list(), &Dataset::scrolled, this, follow);
    connect(list(), &Dataset::rowChanged, this, follow);
    connect(list(), &Dataset::reset, this, follow);
}

// An inactive list counts 0, so the panel reads the label followed by "0".
void TFrkcsp::updateCount(const QString &label, QLabel *panel) {
    panel->setText(label + QString::number(list()->isActive() ? list()->recordCount() : 0));
}

QString TFrkcsp::countText() const {
    return StatusPanel2->text();
}

// A field missing from the model counts as not shown.
bool TFrkcsp::columnShown(const QString &field) const {
    const int c = m_model->columnOf(field);
    return c >= 0 && !DBGrid1->isColumnHidden(c);
}

void TFrkcsp::setColumnShown(const QString &field, bool shown) {
    const int c = m_model->columnOf(field);
    if (c >= 0)
        DBGrid1->setColumnHidden(c, !shown);
}

// ---------------------------------------------------------------- showing

void TFrkcsp::showEvent(QShowEvent *e) {
    QWidget::showEvent(e);
    if (e->spontaneous() || m_shown)
        return;
    m_shown = true;
    FormShow();
}

// Reads the operator's rights into m_rights, then sets which actions are enabled, which columns
// are hidden, which search choices remain and which cells are typed into. The handlers check
// m_rights again, so a hidden path cannot skip them.
void TFrkcsp::applyRights() {
    m_rights = catalogueRights(m_dm.ADOCon, session().OperatorNo);
    ToolButton13->setEnabled(m_rights.exportAllowed);
    // the sample groups and deleting samples are the administrator's work
    const bool admin = tv_zb->rules().mayChangeGroups();
    ToolButton5->setEnabled(m_rights.add);
    ToolButton1->setEnabled(m_rights.add && admin);
    ToolButton6->setEnabled(m_rights.modify);
    ToolButton3->setEnabled(m_rights.modify && admin);
    ToolButton4->setEnabled(m_rights.modify && admin);
    ToolButton7->setEnabled(m_rights.remove && admin);
    ToolButton2->setEnabled(m_rights.remove && admin);
    N_deleteMarked->setEnabled(m_rights.remove && admin);
    // the import writes the samples' pictures
    N_importPictures->setEnabled(m_rights.modify);
    // Print and design items need the print right; those for 内部报价单 also need the manufacturer view
    // right.
    for (QAction *a : printItems + designItems)
        a->setEnabled(m_rights.print &&
                      (m_rights.providerView || !a->text().contains(QStringLiteral("内部报价单"))));
    for (QAction *a : restoreItems)
        a->setEnabled(session().isAdministrator());
    // the cartons in stock rewrite every sample
    N_stockCartons->setEnabled(m_rights.modify);
    // the import adds the customer's sample rows, as the samples page's own 导入 does
    N_importCustomer->setEnabled(m_rights.customerAdd);
    // the shared flag of a column the manufacturer view right hides
    N_priceToggle->setEnabled(m_rights.providerView);
    // The manufacturer columns are only ever hidden here, so a later applyRights never shows them
    // again.
    for (const QString &f : kProviderColumns)
        if (!m_rights.providerView)
            setColumnShown(f, false);
    // nor is the list narrowed by the manufacturer's data he may not see
    if (!m_rights.providerView)
        for (const char *c : {"厂号", "厂名", "电话1", "手机1", "电话2", "手机2", "联系人"})
            if (const int i = ComboBox1->findText(QString::fromUtf8(c)); i >= 0)
                ComboBox1->removeItem(i);
    // The sale price column needs the customer view right.
    if (!m_rights.customerView)
        setColumnShown(QStringLiteral("dj"), false);
    // the columns the sample amounts right hides, as the sample editor masks them
    QStringList amountsHidden;
    if (const AmountsRule *r =
            amountsHiddenFor(m_dm.ADOCon, session().OperatorNo, QStringLiteral("product"), objectName()))
        amountsHidden = r->lines;
    for (const QString &f : amountsHidden)
        setColumnShown(f, false);
    // typed cells need the modify right of the samples
    QList<DatasetModel::Column> cols;
    // A cell is open to typing only with the modify right and only in ss, sl, dj or remark, and
    // never in a column the amounts rule hides. dj also needs the amounts right. With modify but
    // no amounts, ss, sl and remark are open and dj stays closed.
    for (const Col &c : kColumns) {
        const QString f = QString::fromLatin1(c.field);
        const bool typed = m_rights.modify && kEditable.contains(f) &&
                           (f != QLatin1String("dj") || m_rights.amounts) && !amountsHidden.contains(f);
        cols.append({f, QString::fromUtf8(c.title), !typed});
    }
    // Each column's hidden flag is recorded before setColumns and restored after it, so the
    // columns hidden above stay hidden.
    QVector<bool> hidden;
    for (int i = 0; i < m_model->columnCount(); ++i)
        hidden << DBGrid1->isColumnHidden(i);
    m_model->setColumns(cols);
    for (int i = 0; i < hidden.size(); ++i)
        DBGrid1->setColumnHidden(i, hidden[i]);
}

// The order matters. The config's stock columns are set before applyRights, which may hide more.
// Then findClick runs the first search with the default 货号 choice, before the group mode from
// config is set. findClick is called outside guarded because it guards itself.
void TFrkcsp::FormShow() {
    guarded([this] {
        ComboBox2->clear();
        ComboBox2->addItems(categoryNames(m_dm.ADOCon, true));
        // The category box starts empty, so the first search is not narrowed to a category.
        ComboBox2->setCurrentText(QString());
        const bool saleIn = m_dm.ADOCon.scalar(QStringLiteral("select saleinbj from config")).toBool();
        setColumnShown(QStringLiteral("ss"), saleIn);
        setColumnShown(QStringLiteral("sl"), saleIn);
        N_stockCartons->setVisible(saleIn);
        applyRights();
    });
    findClick();
    guarded([this] {
        const bool groups = m_dm.ADOCon.scalar(QStringLiteral("select prolevel from config")).toBool();
        // With groups configured, the box is shown unticked and the tree stays visible. Without
        // them the box is ticked and hidden, so CheckBox1Click hides the tree and its buttons.
        CheckBox1->setChecked(!groups);
        CheckBox1->setVisible(groups);
        CheckBox1Click();
        if (groups)
            if (QTreeWidgetItem *sel = tv_zb->currentItem())
                sel->setExpanded(true);
    });
}

// ---------------------------------------------------------------- search

void TFrkcsp::findClick() {
    // Keep leaves the list as it is, while BadDate returns the operator to Edit1 with the message.
    // Any other outcome reopens the list and puts the found count in StatusPanel2.
    guarded([this] {
        // no search by what the operator's rights hide: a choice left out of the box, typed anyway
        if (ComboBox1->findText(ComboBox1->currentText().trimmed()) < 0 &&
            catalogueFindChoices().contains(ComboBox1->currentText().trimmed()))
            return;
        const CatalogueFind f =
            catalogueFind(ComboBox1->currentText(), Edit1->text(), ComboBox2->currentText());
        if (f.outcome == CatalogueFind::BadDate) {
            inform(this, f.message);
            Edit1->setFocus();
            return;
        }
        if (f.outcome == CatalogueFind::Keep)
            return;
        openCatalogueList(*list(), f.conditions, f.params);
        updateCount(SearchMsg::FoundCount, StatusPanel2);
        // Focus goes to the tree when it is visible, so the keyboard can move on to a group;
        // otherwise it goes to the grid.
        if (tv_zb->isVisible())
            tv_zb->setFocus();
        else
            DBGrid1->setFocus();
    });
}

// Switching the field clears the typed text and the category. The category choice shows ComboBox2
// instead of Edit1. The code choice starts from the configured prefix, and the date choice starts
// 30 days before today.
void TFrkcsp::ComboBox1Change() {
    guarded([this] {
        const QString c = ComboBox1->currentText().trimmed();
        Edit1->clear();
        ComboBox2->setCurrentText(QString());
        const bool category = c == kChoiceCategory;
        ComboBox2->setVisible(category);
        Edit1->setVisible(!category);
        if (category) {
            ComboBox2->setFocus();
            return;
        }
        // the names are typed in Chinese, the codes and numbers not
        const bool chinese =
            c == QLatin1String("品名") || c == QLatin1String("厂名") || c == QLatin1String("联系人");
        // Only the name fields get the session's input method; for the other choices the property
        // is cleared.
        Edit1->setProperty("imeName", chinese ? session().ImeName : QString());
        if (c == kChoiceCode)
            Edit1->setText(
                m_dm.ADOCon.scalar(QStringLiteral("select prechar from config")).toString().trimmed());
        else if (c == kChoiceDate)
            Edit1->setText(dateToText(QDate::currentDate().addDays(-30)));
        Edit1->setFocus();
    });
}

// Only the date choice opens the picker. Text that does not read as a date is reported, and the
// picker is not opened over it.
void TFrkcsp::Edit1DblClick() {
    guarded([this] {
        if (ComboBox1->currentText().trimmed() != kChoiceDate)
            return;
        if (!Edit1->text().trimmed().isEmpty() && !readSearchDate(Edit1->text()).isValid()) {
            inform(this, Edit1->text() + SearchMsg::InvalidDateSuffix);
            return;
        }
        pickDateInto(Edit1);
    });
}

void TFrkcsp::superFindClick() {
    guarded([this] {
        // One Tfrfind per window is created on first use and reused. closeEvent deletes it, and it
        // searches into this window's list.
        if (!m_find)
            m_find = new Tfrfind(m_dm, list(), this);
        m_find->show();
        m_find->raise();
    });
}

// ---------------------------------------------------------------- groups

void TFrkcsp::tv_zbClick() {
    closePicture();
    tv_zb->tv_zbClick();
}

// Each group action checks its right again, because the toolbar only hides or disables the
// buttons.
void TFrkcsp::addGroupClick() {
    if (m_rights.add)
        tv_zb->addGroupClick();
}
void TFrkcsp::deleteGroupClick() {
    if (m_rights.remove)
        tv_zb->deleteGroupClick();
}
void TFrkcsp::renameGroupClick() {
    if (m_rights.modify)
        tv_zb->renameGroupClick();
}
void TFrkcsp::moveGroupClick() {
    // A move that tv_zb declines leaves the window enabled. Otherwise the window stays disabled
    // here while Tfrtvkcsp is open on the current group's path.
    if (!m_rights.modify || !tv_zb->moveGroupClick())
        return;
    setEnabled(false);
    auto *d = new Tfrtvkcsp(m_dm, Tfrtvkcsp::Opener::Catalogue, tv_zb->currentGroupRowPath(), QString(), this);
    ownWindow(d, this);
    centreFrameOn(d, this);
    d->show();
}

void TFrkcsp::CheckBox1Click() {
    // A ticked 分组表 hides the tree and the four group buttons; unticked shows them again.
    const bool show = !CheckBox1->isChecked();
    tv_zb->setVisible(show);
    for (QAction *a : {ToolButton1, ToolButton2, ToolButton3, ToolButton4})
        a->setVisible(show);
}

// ---------------------------------------------------------------- samples

bool TFrkcsp::openSampleEditor(bool adding) {
    // the sample editor is a window of its own, run by name
    CommandTable &t = CommandTable::instance();
    // When the editor command is not registered, nothing opens and the window stays enabled.
    if (!t.has(kSampleEditorCommand))
        return false;
    setEnabled(false);
    OpenRequest r;
    r.newRecord = adding;
    if (!adding)
        r.rowKey = list()->value(QStringLiteral("intno")).toString();
    r.callerCode = callerCode(); // 13: the new sample is the chosen manufacturer's
    // If running the editor throws, the window is enabled again before the error goes on, so a
    // failed open never leaves it locked.
    try {
        t.run(kSampleEditorCommand, this, r);
    } catch (...) {
        setEnabled(true);
        throw;
    }
    return true;
}

void TFrkcsp::addClick() {
    guarded([this] {
        if (!m_rights.add)
            return;
        closePicture();
        // A new sample needs its group's row, so adding stops with a message when that row is
        // missing.
        if (tv_zb->rules().groupRowMissing()) {
            inform(this, KcspMsg::GroupGone);
            return;
        }
        openSampleEditor(true);
    });
}

void TFrkcsp::detailClick() {
    guarded([this] {
        if (!m_rights.modify)
            return;
        closePicture();
        if (listEmpty())
            return;
        openSampleEditor(false);
    });
}

// Deleting needs the remove right, a current sample and an administrator session. The operator's
// password and a confirmation are also required. The current sample is deleted by its intno, and
// findClick then reruns the toolbar's search to refresh the list.
void TFrkcsp::deleteClick() {
    guarded([this] {
        if (!m_rights.remove || listEmpty())
            return;
        if (!session().isAdministrator()) {
            inform(this, KcspMsg::AdminOnly);
            return;
        }
        if (!askOperatorPassword(this, kPasswordPrompt, kPasswordWrong))
            return;
        if (!Prompts::current().confirm(this, KcspMsg::Title, KcspMsg::DeleteConfirm))
            return;
        deleteCatalogueSample(m_dm.ADOCon, list()->value(QStringLiteral("intno")).toString());
        findClick();
    });
}

void TFrkcsp::exportClick() {
    guarded([this] {
        // When the export is not allowed or the command is missing, the window stays enabled;
        // otherwise it disables itself before the export window opens.
        if (!m_rights.exportAllowed || !CommandTable::instance().has(QStringLiteral("kcsp:导出")))
            return;
        setEnabled(false);
        CommandTable::instance().run(QStringLiteral("kcsp:导出"), this);
    });
}

void TFrkcsp::priceToggleClick() {
    guarded([this] {
        if (!m_rights.providerView) {
            inform(this, CatalogueMsg::NoRight);
            return;
        }
        // The shared hidden flag is toggled in the database. The column shows only when the flag
        // is off and both the manufacturer view and amounts rights are held, and the menu text
        // names the next action.
        const bool hidden = toggleFactoryPriceHidden(m_dm.ADOCon);
        // the flag never shows what the manufacturer view right hides
        setColumnShown(QStringLiteral("dj_j"), !hidden && m_rights.providerView && m_rights.amounts);
        N_priceToggle->setText(hidden ? KcspMsg::ShowPrice : KcspMsg::HidePrice);
    });
}

void TFrkcsp::browseClick() {
    guarded([this] {
        // The window is disabled while the picture browser opens over its rows.
        setEnabled(false);
        auto *b = new Tfrkcspimage(m_dm, this);
        b->show();
    });
}

// ---------------------------------------------------------------- grid

void TFrkcsp::closePicture() {
    if (m_picture)
        m_picture->close();
}

// A click on 货号 shows the floating picture of the current sample, creating it on first use and
// reloading it each time. A click on the mark column leaves the picture as it is, and any other
// column closes it.
void TFrkcsp::DBGrid1CellClick(const QModelIndex &index) {
    guarded([this, index] {
        if (listEmpty())
            return;
        // the mark column toggles by itself (MarkColumn)
        if (m_model->fieldAt(index.column()) == QLatin1String("sphh")) {
            if (!m_picture) {
                m_picture = new Tfrimg(list(), this);
                // When the picture closes, the current row's 品名 cell takes focus. This is skipped
                // while the window is closing or the sample editor is open, and qMax keeps a row
                // number of -1 at row 0.
                m_picture->onClosed = [this] {
                    if (m_closing || WindowRegistry::instance().isOpen(kSampleEditorCommand))
                        return;
                    DBGrid1->setCurrentIndex(m_model->index(qMax(0, list()->recNo()), 3));
                    DBGrid1->setFocus();
                };
            }
            m_picture->show();
            m_picture->reload();
        } else if (m_model->fieldAt(index.column()) != QLatin1String("szbj")) {
            closePicture();
        }
    });
}

// A double click closes the picture, then acts by caller code. Menu and receipt callers open the
// sample's detail. Callers that take a line get the picked fields written into the opener's
// document; a carry-over or unwritable line is reported and the window stays open. After a written
// line, or for any other code, the window closes.
void TFrkcsp::DBGrid1DblClick() {
    guarded([this] {
        closePicture();
        if (listEmpty())
            return;
        const int code = callerCode();
        if (code == CallerCodes::Menu || code == CallerCodes::Receipt) {
            detailClick();
            return;
        }
        if (pickerWritesLine(code)) {
            PickerLineTarget *target = pickerLineTargetOf(pickerOpener());
            // Without a target document the double click does nothing, and the window stays open.
            if (!target)
                return;
            switch (writePickedLine(*target, pickedLineFields(code, *list()))) {
            case PickWrite::Written:
                break;
            case PickWrite::CarryOver:
                inform(this, kNoLineMoney);
                return;
            case PickWrite::NotWritable:
                inform(this, kNoLineGoods);
                return;
            }
        }
        backClick();
    });
}

void TFrkcsp::backClick() {
    close();
}

bool TFrkcsp::eventFilter(QObject *o, QEvent *e) {
    if (o == Edit1 && e->type() == QEvent::MouseButtonDblClick) {
        Edit1DblClick();
        return true;
    }
    if (o == DBGrid1 && e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        // the grid never adds rows
        if (k->key() == Qt::Key_Insert)
            return true;
        // Down on the last row is swallowed so the grid does not move past the end. With 10 rows,
        // Down at row 9 is ignored.
        if (k->key() == Qt::Key_Down && !listEmpty() && list()->recNo() >= list()->recordCount() - 1)
            return true;
        // Space in the check column marks the sample, as a click there does
        if (k->key() == Qt::Key_Space && !listEmpty() &&
            m_model->fieldAt(DBGrid1->currentIndex().column()) == QLatin1String("szbj")) {
            guarded([this] { toggleSelected(*list()); });
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

void TFrkcsp::closeEvent(QCloseEvent *e) {
    // m_closing is set first so follow, onClosed and the destructor skip their work on a list
    // being torn down.
    m_closing = true;
    closePicture();
    if (m_find)
        m_find->deleteLater();
    // opened from the menu, the main window waits for it
    if (pickerClosing(m_callerCode) == CloseStep::EnableMainWindow && m_opener)
        releaseOpener(m_opener, this);
    // Pending edits are cancelled before the list closes, so nothing typed is posted on close.
    list()->cancel();
    list()->close();
    // The shared category, package and company lookups are closed as well.
    for (Dataset *d : {m_dm.AQptype, m_dm.AQpackage, m_dm.AQcom})
        d->close();
    e->accept();
}

} // namespace mx
