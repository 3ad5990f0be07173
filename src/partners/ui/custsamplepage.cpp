/*
 * Shows the current customer's kept samples in a grid beside the sample group tree, and runs every
 * toolbar, menu and click action for them. Most actions run inside runGuarded with the customer
 * window and kClass, load a query into the page's own dataset m_list through applyFind, then write
 * a count to the customer window's status panel. The customer window supplies the customer
 * dataset, rights, data module and caller code, and most actions stop while its list is empty. A
 * floating picture window is made on the first article-number click and closed by group clicks,
 * details, double clicks and leaving the grid. When the window was opened as a picker, the double
 * click and the import menu write samples into the opener's lines and then close the window.
 */
#include "custsamplepage.h"
#include "kit/ui/amountboxes.h"

#include "cproductedit.h"
#include "customer.h"

#include "admin/rights.h"
#include "admin/ui/admindialogs.h"
#include "catalogue/catalogueactions.h"
#include "catalogue/cataloguelist.h"
#include "kit/grouptree.h"
#include "catalogue/samplesave.h"
#include "catalogue/samplesearch.h"
#include "catalogue/ui/findc.h"
#include "kit/ui/gridhelpers.h"
#include "kit/ui/grouptreeview.h"
#include "catalogue/ui/img2.h"
#include "catalogue/ui/kcsp.h"
#include "catalogue/ui/tvkcsp.h"
#include "data/dataset.h"
#include "data/datasetmodel.h"
#include "data/dm.h"
#include "data/errors.h"
#include "data/lastfolder.h"
#include "kit/ui/documentwindow.h"
#include "kit/ui/pickerline.h"
#include "partners/customersamples.h"
#include "report/engine.h"
#include "report/ui/preview.h"
#include "shell/protocols.h"
#include "shell/session.h"
#include "shell/ui/commands.h"
#include "shell/ui/inputbox.h"
#include "shell/ui/prompts.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFocusEvent>
#include <QShowEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSplitter>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace mx {

namespace {
// Class name handed to every runGuarded call and set as the group tree's ownerClassName.
const char *kClass = "TFrcustomer";

// Copies every row of the dataset into maps keyed by lower-cased field name, so callers can read
// "splbh" or "gsbh" whatever case the database reports. A closed or empty dataset gives an empty
// vector.
QVector<QVariantMap> rowsOf(Dataset &ds) {
    QVector<QVariantMap> out;
    if (!ds.isActive() || ds.isEmpty())
        return out;
    // Fetching everything first makes fetchedCount cover every record, not only the ones fetched
    // so far; the constructor turns on fetch on demand.
    ds.fetchAll();
    for (int r = 0; r < ds.fetchedCount(); ++r) {
        QVariantMap row;
        for (int c = 0; c < ds.fieldCount(); ++c)
            row.insert(ds.fieldNames().at(c).toLower(), ds.value(r, c));
        out << row;
    }
    return out;
}
} // namespace

CustomerSamplePage::CustomerSamplePage(TFrcustomer *customers) : QWidget(customers), m_customers(customers) {
    setObjectName(QStringLiteral("TabSheet1"));
    Tfrdm &d = customers->dm();
    // Fetch on demand means rows arrive as they are needed, which is why rowsOf has to fetchAll
    // before it copies.
    d.Aqcproduct->setFetchOnDemand(true);
    // the samples in rows of its own, from the menu as well as a picker: another customer window, an
    // editor's history page or the customer samples picker moving or closing theirs leaves them be
    m_list = ownRows(d.Aqcproduct, QStringLiteral("SELECT * from cproduct"), this);
    // The default preview; printFile always goes through this member rather than calling the
    // report preview itself.
    preview = [](report::Report &r, QWidget *parent) { report::previewReport(r, parent); };

    ToolBar1 = new QToolBar(this);
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Adds a text-only action that calls the given member through a pointer-to-member. The tooltip
    // is set only when a hint is given, and the button is held to at least 59 pixels wide.
    auto act = [this](const char *text, const char *hint, void (CustomerSamplePage::*slot)()) {
        QAction *a = ToolBar1->addAction(QString::fromUtf8(text), this, [this, slot] { (this->*slot)(); });
        if (hint)
            a->setToolTip(QString::fromUtf8(hint));
        if (QWidget *b = ToolBar1->widgetForAction(a))
            b->setMinimumWidth(59);
        return a;
    };
    ToolButton1 = act("新增组", "在选定的分类上建立新子分类", &CustomerSamplePage::ToolButton1Click);
    ToolButton2 = act("删除组", "删除所选分类及其子类", &CustomerSamplePage::ToolButton2Click);
    ToolButton3 = act("改组名", "对所选分类进行改名", &CustomerSamplePage::ToolButton3Click);
    ToolButton4 = act("转移组", "将当前组的资料转移到其它组", &CustomerSamplePage::ToolButton4Click);
    ToolButton5 = act("导入", "从样品库导入到客户样品", &CustomerSamplePage::ToolButton5Click);
    ToolButton7 = act("明细", "样品祥细资料", &CustomerSamplePage::ToolButton7Click);
    ToolButton8 = act("删除", "删除选择样品", &CustomerSamplePage::ToolButton8Click);
    // Three disabled blank actions act as spacing before the search controls.
    for (int i = 0; i < 3; ++i)
        ToolBar1->addAction(QStringLiteral("  "))->setEnabled(false);
    ToolBar1->addSeparator();
    ComboBox1 = new QComboBox(this);
    // Only the item texts go into the combo; ToolButton12Click passes the chosen text to
    // customerSampleFind, which picks the column from it.
    for (const auto &[item, column] : customerSampleFindColumns())
        ComboBox1->addItem(item);
    ComboBox1->setCurrentText(QStringLiteral("货号"));
    ToolBar1->addWidget(ComboBox1);
    Edit1 = new QLineEdit(this);
    Edit1->setToolTip(QStringLiteral("输入要查找内容"));
    Edit1->setMaximumWidth(150);
    ToolBar1->addWidget(Edit1);
    // Choosing another search column clears the old search text, so it is never applied to the
    // wrong column.
    connect(ComboBox1, &QComboBox::textActivated, this, [this] { Edit1->clear(); });
    // Enter in the search box runs the same find as the 查找 button.
    connect(Edit1, &QLineEdit::returnPressed, this, [this] { ToolButton12Click(); });
    ToolButton12 = act("查找", nullptr, &CustomerSamplePage::ToolButton12Click);
    ToolButton13 = act("超级查找", nullptr, &CustomerSamplePage::ToolButton13Click);
    ToolButton14 = act("报价单", "快捷报价", &CustomerSamplePage::ToolButton14Click);
    // 返回 closes the whole customer window, not just this page.
    ToolButton15 = ToolBar1->addAction(QStringLiteral("返回"), customers, [customers] { customers->close(); });
    CheckBox2 = new QCheckBox(QStringLiteral("分组表"), this);
    ToolBar1->addWidget(CheckBox2);
    connect(CheckBox2, &QCheckBox::toggled, this, [this] { CheckBox2Click(); });

    tv_zb = new GroupTreeView(customerSampleGroupTree(), d.ADOCon, this);
    tv_zb->setObjectName(QStringLiteral("tv_prozb"));
    tv_zb->ownerClassName = QString::fromLatin1(kClass);
    tv_zb->setMinimumWidth(120);
    // found is false when the click hit no group; then nothing is queried. The picture is closed
    // before any query, because the grid's rows are about to change.
    connect(tv_zb, &GroupTreeView::groupClicked, this, [this](bool found) {
        closePicture();
        runGuarded(m_customers, kClass, [this, found] {
            if (!found || customerListEmpty())
                return;
            applyFind(*list(), customerGroupSamples(customerKey(), tv_zb->CurrentGroupPath()));
            showCount(CustSampleMsg::Count);
        });
    });

    DBGrid2 = new QTableView(this);
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    DBGrid2->setToolTip(QStringLiteral("要模糊查找,先点击查找列"));
    auto *model = new DatasetModel(m_list, DBGrid2);
    model->setReadOnly(true);
    // The column order matters elsewhere: szbj (the mark) is column 0, sphh (货号) is column 2,
    // which DBGrid2CellClick uses for the picture, and spmc (品名) is column 3, where pictureClosed
    // puts the cursor back.
    model->setColumns({{QStringLiteral("szbj"), QStringLiteral("选"), true},
                       {QStringLiteral("gsbh"), QStringLiteral("公司编号"), true},
                       {QStringLiteral("sphh"), QStringLiteral("货号"), true},
                       {QStringLiteral("spmc"), QStringLiteral("品名"), true},
                       {QStringLiteral("dj_j"), QStringLiteral("厂价"), true},
                       {QStringLiteral("dj"), QStringLiteral("销售价"), true},
                       {QStringLiteral("sl_s"), QStringLiteral("数量/箱"), true},
                       {QStringLiteral("spbzxh"), QStringLiteral("包装"), true},
                       {QStringLiteral("spnh"), QStringLiteral("内盒"), true},
                       {QStringLiteral("splb"), QStringLiteral("类别"), true},
                       {QStringLiteral("l"), QStringLiteral("长"), true},
                       {QStringLiteral("w"), QStringLiteral("宽"), true},
                       {QStringLiteral("h"), QStringLiteral("高"), true},
                       {QStringLiteral("sptj"), QStringLiteral("体积"), true},
                       {QStringLiteral("spmz"), QStringLiteral("毛重"), true},
                       {QStringLiteral("spzz"), QStringLiteral("净重"), true},
                       {QStringLiteral("spmc1"), QStringLiteral("英文名"), true},
                       {QStringLiteral("spbzxh1"), QStringLiteral("英文包装"), true},
                       {QStringLiteral("splb1"), QStringLiteral("英文类别"), true}});
    setupMarkedSampleGrid(DBGrid2, model, m_list);
    new GridWheelStep(DBGrid2, m_list);
    connect(DBGrid2, &QTableView::clicked, this, [this](const QModelIndex &i) { DBGrid2CellClick(i); });
    connect(DBGrid2, &QTableView::doubleClicked, this, [this] { DBGrid2DblClick(); });
    // The filter watches the grid's FocusOut so that leaving the grid closes the picture.
    DBGrid2->installEventFilter(this);

    PopupMenu1 = new QMenu(this);
    N1 = PopupMenu1->addAction(QStringLiteral("将选中样品导入报价单"), this,
                               [this] { importMarkedClick(CallerCodes::Quotation); });
    N2 = PopupMenu1->addAction(QStringLiteral("将选中样品导入订货单"), this,
                               [this] { importMarkedClick(CallerCodes::ExportOrder); });
    N3 = PopupMenu1->addAction(QStringLiteral("将选中样品导入出口单证"), this,
                               [this] { importMarkedClick(CallerCodes::ExportDocs); });
    N4 = PopupMenu1->addAction(QStringLiteral("选择全部样品"), this, [this] { selectAllClick(); });
    N5 = PopupMenu1->addAction(QStringLiteral("清除选中标记"), this, [this] { clearMarksClick(); });
    N6 = PopupMenu1->addAction(QStringLiteral("显示选中样品"), this, [this] { showMarkedClick(); });
    N7 = PopupMenu1->addAction(QStringLiteral("显示被选样品图片"), this, [this] { printPicturesClick(); });
    N8 = PopupMenu1->addAction(QStringLiteral("导出选中样品图片"), this, [this] { exportPicturesClick(); });
    DBGrid2->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu opens at the click point, which is mapped from the grid's viewport to screen
    // coordinates.
    connect(DBGrid2, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { PopupMenu1->popup(DBGrid2->viewport()->mapToGlobal(p)); });

    auto *split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(tv_zb);
    split->addWidget(DBGrid2);
    // Stretch factor 1 on the grid gives it every extra pixel when the page widens; the tree
    // starts at 169.
    split->setStretchFactor(1, 1);
    split->setSizes({169, 700});
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    lay->addWidget(ToolBar1);
    lay->addWidget(split, 1);

    // The tree load and the config option run under runGuarded, so a database error is reported
    // instead of breaking construction. prolevel decides whether the tree, the four group buttons
    // and the 分组表 box show at all.
    runGuarded(customers, kClass, [this, &d] {
        tv_zb->LoadGroupTree();
        m_groupsOption = d.ADOCon.scalar(QStringLiteral("select prolevel from config")).toBool();
        setGroupsVisible(m_groupsOption);
        CheckBox2->setVisible(m_groupsOption);
    });
}

Dataset *CustomerSamplePage::list() const { return m_list; }

bool CustomerSamplePage::customerListEmpty() const {
    Dataset *c = m_customers->dataset();
    // A closed customer dataset counts as empty, like one with no rows.
    return !c->isActive() || c->isEmpty();
}

bool CustomerSamplePage::sampleListEmpty() const { return !list()->isActive() || list()->isEmpty(); }

QString CustomerSamplePage::customerKey() const {
    // The key is the intno of the customer dataset's current row, read each time it is called so
    // it always follows the customer list.
    return m_customers->dataset()->value(QStringLiteral("intno")).toString();
}

void CustomerSamplePage::showCount(const QString &label) {
    // A closed list shows 0; for example, 12 loaded rows show the label followed by 12.
    m_customers->StatusPanel1->setText(label + QString::number(list()->isActive() ? list()->recordCount() : 0));
}

void CustomerSamplePage::applyRights() {
    // a, w and d are the customer window's add, modify and delete rights; the group buttons and
    // the sample delete also need the tree's rule for changing groups.
    const bool a = m_customers->hasRight(Right::Add), w = m_customers->hasRight(Right::Modify),
               d = m_customers->hasRight(Right::Delete);
    // the groups and the sample delete are the administrator's work
    const bool admin = tv_zb->rules().mayChangeGroups();
    ToolButton1->setEnabled(a && admin);
    ToolButton5->setEnabled(a);
    ToolButton3->setEnabled(w && admin);
    ToolButton4->setEnabled(w && admin);
    ToolButton2->setEnabled(d && admin);
    ToolButton8->setEnabled(d && admin);
    // both prints show 销售价 and 厂价: the catalogue's price prints' rights
    const bool print = mayPrintPrices();
    ToolButton14->setEnabled(print);
    N7->setEnabled(print);
    // Factory-price hiding runs for this operator and this window's object name, before the
    // opener's own hidden columns are applied.
    hideFactoryPrices(m_customers->dm().ADOCon, session().OperatorNo, m_customers->objectName(), DBGrid2);
    // opened by an editor as its picker (到客户留底样品选取, 客户号): no column that editor hides, and
    // neither the prints nor the sample's editor, which show both prices
    if (auto *m = qobject_cast<DatasetModel *>(DBGrid2->model()))
        for (const QString &f : openerHides())
            if (m->columnOf(f) >= 0)
                DBGrid2->setColumnHidden(m->columnOf(f), true);
    // The sample editor shows both prices, so it is blocked when the opener hides either one.
    if (openerHidesPrices())
        ToolButton7->setEnabled(false);
}

QStringList CustomerSamplePage::openerHides() const {
    // The opener is the customer window's parent widget, and its object name is what
    // pickerHiddenColumns is keyed on. Without a parent, which is menu mode, nothing is hidden.
    QWidget *opener = m_customers->parentWidget();
    return opener ? pickerHiddenColumns(m_customers->dm().ADOCon, session().OperatorNo, opener->objectName())
                  : QStringList();
}

bool CustomerSamplePage::openerHidesPrices() const {
    const QStringList hidden = openerHides();
    // dj is 销售价 and dj_j is 厂价 in the grid's columns; hiding either counts as hiding prices.
    return hidden.contains(QStringLiteral("dj")) || hidden.contains(QStringLiteral("dj_j"));
}

bool CustomerSamplePage::mayPrintPrices() const {
    return catalogueRights(m_customers->dm().ADOCon, session().OperatorNo).print && !openerHidesPrices();
}

void CustomerSamplePage::setGroupsVisible(bool on) {
    // The four group buttons always show or hide together with the tree.
    tv_zb->setVisible(on);
    for (QAction *a : {ToolButton1, ToolButton2, ToolButton3, ToolButton4})
        a->setVisible(on);
}

// The box works inversely: checked hides the tree and the group buttons, unchecked shows them.
void CustomerSamplePage::CheckBox2Click() { setGroupsVisible(!CheckBox2->isChecked()); }

void CustomerSamplePage::requery() {
    runGuarded(m_customers, kClass, [this] {
        // With no customer the list is closed rather than queried, so the grid empties and the
        // count reads 0.
        if (customerListEmpty()) {
            list()->close();
            showCount(CustSampleMsg::Count);
            return;
        }
        applyFind(*list(), customerSamples(customerKey()));
        showCount(CustSampleMsg::Count);
    });
}

void CustomerSamplePage::windowClosing() { closePicture(); }

void CustomerSamplePage::closePicture() {
    // m_picture is a QPointer, so it is null once the picture window is gone and this does
    // nothing.
    if (m_picture)
        m_picture->close();
}

void CustomerSamplePage::tv_prozbClick() {
    // the group click closes the preview itself
    tv_zb->tv_zbClick();
}

// Spontaneous shows come from the window system, such as restoring a minimized window; only shows
// the application makes, like switching to this tab, reload the tree.
void CustomerSamplePage::showEvent(QShowEvent *e) {
    QWidget::showEvent(e);
    if (e->spontaneous())
        return;
    // the tree as it stands now (another PC may have changed the groups), at its root
    runGuarded(m_customers, kClass, [this] {
        tv_zb->LoadGroupTree();
    });
}

bool CustomerSamplePage::eventFilter(QObject *watched, QEvent *event) {
    // leaving the grid closes the preview; another window taking the focus (the preview
    // itself, a pop-up menu) is no leaving
    if (watched == DBGrid2 && event->type() == QEvent::FocusOut) {
        // Focus moving to another window, a pop-up or a menu bar keeps the picture open; any other
        // reason, like tabbing within the window, closes it.
        const Qt::FocusReason why = static_cast<QFocusEvent *>(event)->reason();
        if (why != Qt::ActiveWindowFocusReason && why != Qt::PopupFocusReason && why != Qt::MenuBarFocusReason)
            closePicture();
    }
    return QWidget::eventFilter(watched, event);
}

// With the customer-sample editor registered, the cursor and focus are left where they are.
// Otherwise the current row is kept, or row 0 without a current index, and the cursor moves to
// column 3. On an empty model row 0 is not below rowCount 0, so only the focus moves.
void CustomerSamplePage::pictureClosed() {
    // the grid back on 品名, unless the customer-sample editor is open over the window
    if (WindowRegistry::instance().find(QStringLiteral("Tfrcproductedit")))
        return;
    const int row = DBGrid2->currentIndex().isValid() ? DBGrid2->currentIndex().row() : 0;
    if (DBGrid2->model() && row < DBGrid2->model()->rowCount())
        DBGrid2->setCurrentIndex(DBGrid2->model()->index(row, 3));
    DBGrid2->setFocus();
}

void CustomerSamplePage::ToolButton1Click() {
    if (m_customers->hasRight(Right::Add))
        tv_zb->addGroupClick();
}

void CustomerSamplePage::ToolButton2Click() {
    // the group check asks the database for any sample or customer sample in the subtree
    if (m_customers->hasRight(Right::Delete))
        tv_zb->deleteGroupClick();
}

void CustomerSamplePage::ToolButton3Click() {
    if (m_customers->hasRight(Right::Modify))
        tv_zb->renameGroupClick();
}

void CustomerSamplePage::ToolButton4Click() {
    // moveGroupClick must agree before the dialog opens. The dialog gets the current group's row
    // path and the customer key, and the customer window is disabled before it shows.
    if (!m_customers->hasRight(Right::Modify) || !tv_zb->moveGroupClick())
        return;
    runGuarded(m_customers, kClass, [this] {
        m_customers->setEnabled(false);
        auto *dlg = new Tfrtvkcsp(m_customers->dm(), Tfrtvkcsp::Opener::Customer, tv_zb->currentGroupRowPath(),
                                  customerKey(), m_customers);
        m_customers->placeDialog(dlg);
        dlg->show();
    });
}

void CustomerSamplePage::ToolButton5Click() {
    runGuarded(m_customers, kClass, [this] {
        if (customerListEmpty() || !m_customers->hasRight(Right::Add))
            return;
        // A group row that has gone from the database stops the import with a refusal message.
        if (tv_zb->rules().groupRowMissing())
            throw Refusal(CustSampleMsg::GroupGone);
        // one catalogue at a time: a second would share its list and empty it on closing
        if (auto *open = qobject_cast<TFrkcsp *>(WindowRegistry::instance().find(QStringLiteral("TFrkcsp")))) {
            // The catalogue already open is pointed at this customer window and brought to the
            // front instead of opening a second one.
            open->pickFor(m_customers, CallerCodes::CustomerImport);
            open->show();
            open->raise();
            open->activateWindow();
            return;
        }
        OpenRequest request;
        request.callerCode = CallerCodes::CustomerImport;
        CommandTable::instance().run(QStringLiteral("TFrkcsp"), m_customers, request);
    });
}

void CustomerSamplePage::ToolButton7Click() {
    runGuarded(m_customers, kClass, [this] {
        // Blocked when the opener hides prices, since the editor shows them; the picture closes
        // even when no sample is listed.
        if (customerListEmpty() || openerHidesPrices())
            return;
        closePicture();
        if (sampleListEmpty())
            return;
        // The customer window is disabled while the editor shows the current sample row.
        m_customers->setEnabled(false);
        auto *editor = new Tfrcproductedit(m_customers);
        editor->show();
        editor->showRow();
    });
}

void CustomerSamplePage::ToolButton8Click() {
    runGuarded(m_customers, kClass, [this] {
        if (sampleListEmpty() || !m_customers->hasRight(Right::Delete))
            return;
        // Only an administrator may delete, and only after the operator password and a
        // confirmation, in that order.
        if (!session().isAdministrator()) {
            inform(this, CustSampleMsg::AdminOnly);
            return;
        }
        if (!askOperatorPassword(this, kPasswordPrompt, kPasswordWrong))
            return;
        if (!Prompts::current().confirm(this, CustSampleMsg::Title, CustSampleMsg::DeleteAsk))
            return;
        // The sample deleted is the current row of the page's list, found by its intno. The find
        // runs again afterwards, so the grid keeps the current search.
        deleteCustomerSample(m_customers->dm().ADOCon, list()->value(QStringLiteral("intno")).toString());
        ToolButton12Click();
    });
}

void CustomerSamplePage::ToolButton12Click() {
    runGuarded(m_customers, kClass, [this] {
        if (customerListEmpty())
            return;
        // Searches the current customer's samples by the chosen column's text and the search text.
        // Focus then goes to the tree if it shows, otherwise to the grid.
        applyFind(*list(), customerSampleFind(customerKey(), ComboBox1->currentText(), Edit1->text()));
        showCount(CustSampleMsg::FoundCount);
        if (tv_zb->isVisible())
            tv_zb->setFocus();
        else
            DBGrid2->setFocus();
    });
}

void CustomerSamplePage::ToolButton13Click() {
    runGuarded(m_customers, kClass, [this] {
        if (customerListEmpty())
            return;
        // The key is passed as a callback, so the find dialog reads whichever customer is current
        // when it runs its search, not the one current when it opened.
        auto *dlg = new Tfrfindc(
            m_customers->dm(), SampleOwner::Customer, list(), [this] { return customerKey(); },
            [this](const QString &text) { m_customers->StatusPanel1->setText(text); }, m_customers);
        dlg->show();
    });
}

void CustomerSamplePage::printFile(const QString &name) {
    Tfrdm &d = m_customers->dm();
    // Report dataset 1 is pointed at the page's list, so the report prints whatever rows the list
    // holds at that moment.
    report::pointReportDataset(1, list());
    QString error;
    const QString file = QDir(programFolder()).filePath(QStringLiteral("report/") + name);
    if (!report::loadReportFile(file, &error))
        throw FOpenError(error.isEmpty() ? file : error);
    if (!d.Atconfig->isActive())
        d.Atconfig->open();
    preview(report::RMReport1(), m_customers);
}

void CustomerSamplePage::ToolButton14Click() {
    runGuarded(m_customers, kClass, [this] {
        // The price-print right is checked before the customer list, so an operator without it is
        // told even when no customer is listed.
        if (!mayPrintPrices()) {
            inform(this, CatalogueMsg::NoRight);
            return;
        }
        if (customerListEmpty())
            return;
        // Only the customer's marked samples are printed; when none are marked the operator is
        // told and nothing prints.
        applyFind(*list(), customerMarkedSamples(customerKey()));
        if (list()->isEmpty()) {
            inform(this, CustSampleMsg::NoneMarked);
            return;
        }
        printFile(QStringLiteral("kcsp2.rmf"));
    });
}

void CustomerSamplePage::DBGrid2CellClick(const QModelIndex &index) {
    if (sampleListEmpty())
        return;
    // the mark column is the MarkColumn's; the article number shows the picture
    if (index.column() == 2) {
        // The picture window is made once and reused; later clicks on 货号 only show it again and
        // reload it for the current row.
        if (!m_picture) {
            auto *p = new Tfrimg2(list(), m_customers);
            p->onClosed = [this] { pictureClosed(); };
            m_picture = p;
        }
        m_picture->show();
        m_picture->reload();
    } else if (index.column() != 0) {
        closePicture();
    }
}

void CustomerSamplePage::DBGrid2DblClick() {
    closePicture();
    runGuarded(m_customers, kClass, [this] {
        // a kept sample and its prices are the customer view right's
        if (sampleListEmpty() || !m_customers->mayView())
            return;
        const int code = m_customers->callerCode();
        if (code == CallerCodes::Menu) {
            ToolButton7Click();
            return;
        }
        const CustLineFields fields = customerSampleLineFields(code, *list());
        if (!fields.isEmpty()) {
            PickerLineTarget *target = pickerLineTargetOf(m_customers->parentWidget());
            // Fields are written only when the opener is a picker target with the same caller
            // code. A CarryOver result keeps the window open with a message; every other path
            // closes the customer window, even when nothing was written.
            if (target && target->pickerCallerCode() == code) {
                if (writePickedLine(*target, fields) == PickWrite::CarryOver) {
                    inform(this, CustSampleMsg::CarryOver);
                    return;
                }
            }
        }
        m_customers->close();
    });
}

void CustomerSamplePage::selectAllClick() {
    runGuarded(m_customers, kClass, [this] {
        if (sampleListEmpty())
            return;
        // Grid repaints stay off while every listed sample is marked; the catch turns them back on
        // before passing the error on, so the grid does not stay frozen.
        DBGrid2->setUpdatesEnabled(false);
        try {
            markListedSamples(m_customers->dm().ADOCon, *list());
        } catch (...) {
            DBGrid2->setUpdatesEnabled(true);
            throw;
        }
        DBGrid2->setUpdatesEnabled(true);
    });
}

void CustomerSamplePage::clearMarksClick() {
    runGuarded(m_customers, kClass, [this] {
        // Clears the marks without a customer check, then reruns the current find so the mark
        // column refreshes.
        clearCustomerSampleMarks(m_customers->dm().ADOCon);
        ToolButton12Click();
    });
}

void CustomerSamplePage::showMarkedClick() {
    runGuarded(m_customers, kClass, [this] {
        if (customerListEmpty())
            return;
        applyFind(*list(), customerMarkedSamples(customerKey()));
        showCount(CustSampleMsg::Count);
    });
}

void CustomerSamplePage::printPicturesClick() {
    runGuarded(m_customers, kClass, [this] {
        if (!mayPrintPrices()) {
            inform(this, CatalogueMsg::NoRight);
            return;
        }
        if (customerListEmpty())
            return;
        applyFind(*list(), customerMarkedSamples(customerKey()));
        const QString local = m_customers->localPictureFolder(), host = m_customers->hostPictureFolder();
        // Each marked sample's picture is fetched from the host folder into the local one. Every
        // failed copy shows its own message, and the loop goes on to the rest.
        for (const QVariantMap &row : rowsOf(*list())) {
            const HostPicture r = fetchHostPicture(local, host, row.value(QStringLiteral("splbh")).toString(),
                                                   row.value(QStringLiteral("gsbh")).toString(), true);
            if (r == HostPicture::CopyFailed)
                inform(this, CustSampleMsg::HostCopyFailed);
        }
        // The emptiness check comes after the loop, which does nothing on an empty list; first
        // puts the report back on the first row.
        list()->first();
        if (list()->isEmpty()) {
            inform(this, CustSampleMsg::NoneMarked);
            return;
        }
        printFile(QStringLiteral("prodpic.rmf"));
    });
}

void CustomerSamplePage::exportPicturesClick() {
    runGuarded(m_customers, kClass, [this] {
        if (customerListEmpty())
            return;
        // Only the chosen file's folder is used. For example, accepting the default jpg/11.jpg
        // under the program folder exports into that jpg folder.
        const QString chosen = chooseExportFile
                                   ? chooseExportFile(this)
                                   : rememberFileChoice(QFileDialog::getSaveFileName(
                                         this, QStringLiteral("选择图片存放位置"),
                                         QDir(programFolder()).filePath(QStringLiteral("jpg/11.jpg")),
                                         QStringLiteral("jpg (*.jpg)")));
        applyFind(*list(), customerMarkedSamples(customerKey(), false));
        // A cancelled dialog gives an empty name; the marked samples are still loaded into the
        // grid before the operator is told.
        if (chosen.isEmpty()) {
            inform(this, CustSampleMsg::ExportNoFolder);
            return;
        }
        DBGrid2->setUpdatesEnabled(false);
        const int failed =
            exportSamplePictures(rowsOf(*list()), m_customers->localPictureFolder(), QFileInfo(chosen).absolutePath());
        DBGrid2->setUpdatesEnabled(true);
        // One message is shown for each picture that failed, and the done message only when none
        // failed.
        for (int i = 0; i < failed; ++i)
            inform(this, CustSampleMsg::ExportFailed);
        // done only when every picture reached the folder
        if (failed == 0)
            inform(this, CustSampleMsg::ExportDone);
    });
}

void CustomerSamplePage::importMarkedClick(int code) {
    runGuarded(m_customers, kClass, [this, code] {
        if (!m_customers->mayView())
            return;
        Tfrdm &d = m_customers->dm();
        // 报价单 uses AQbjdetail and 订货单 uses Aqplandetail; any other code falls to AQoutwdetail, the
        // 出口单证 lines.
        Dataset *lines = code == CallerCodes::Quotation     ? d.AQbjdetail
                         : code == CallerCodes::ExportOrder ? d.Aqplandetail
                                                            : d.AQoutwdetail;
        if (!lines->isActive()) {
            inform(this, code == CallerCodes::Quotation     ? QStringLiteral("报价单没有打开,不能导入报价单!")
                         : code == CallerCodes::ExportOrder ? QStringLiteral("订货单没有打开,不能导入订货单!")
                                                            : QStringLiteral("出口单证没有打开,不能导入出口单证!"));
            return;
        }
        if (customerListEmpty())
            return;
        applyFind(*list(), customerMarkedSamples(customerKey()));
        // More marked samples than kCustomerSampleImportLimit stops the import before anything is
        // written.
        if (list()->recordCount() > kCustomerSampleImportLimit) {
            inform(this, CustSampleMsg::TooMany);
            return;
        }
        // Samples are written only when the window was opened as this same document's picker, and
        // the editor has a document number, lets lines be added and has a writable line. In every
        // other case the customer window just closes.
        if (m_customers->callerCode() == code) {
            PickerLineTarget *target = pickerLineTargetOf(m_customers->parentWidget());
            if (target && target->pickerCallerCode() == code && !target->pickerDocNo().isEmpty() &&
                target->pickerAddLine() && target->pickerLineWritable()) {
                // A carry-over line, as its name shows, refuses the import and keeps the window
                // open.
                if (target->pickerLineName().trimmed() == kCarryOverLineName) {
                    inform(this, CustSampleMsg::CarryOver);
                    return;
                }
                QString emptyLine;
                // the number of the editor whose picker this is, whatever document was opened since
                const QString docNo = target->pickerDocNo(), lineKey = target->pickerLineKey();
                const auto rows = rowsOf(*list());
                // The write runs inside the editor's pickerWrites, which returns false when the
                // editor refused it.
                if (!target->pickerWrites(
                        [&] { importMarkedSamples(d.ADOCon, code, docNo, lineKey, rows, &emptyLine); }))
                    return; // the editor said why and closes
                if (!emptyLine.isEmpty())
                    target->pickerLineAdded(emptyLine);
                // the editor's lines, on the empty line the import leaves for the next sample
                lines->refresh();
                // After the refresh the cursor goes to the empty line the import left; if it
                // cannot be found, the last line is used.
                if (!lines->locate(QStringLiteral("intno"), emptyLine))
                    lines->last();
            }
        }
        m_customers->close();
    });
}

} // namespace mx
