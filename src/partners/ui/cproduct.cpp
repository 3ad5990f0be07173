/*
 * A window that pairs a read-only grid of customers with a grid of the samples stored for the
 * current customer. Clicking a customer calls DBGrid1CellClick, which re-queries the samples
 * dataset with that customer's intno as a parameter. The two find rows filter the customers and
 * the samples through cproductCustomerFind and cproductSampleFind, and applyFind applies the
 * result. The samples dataset is either the opener's "CustomerHistoryRows" child or the data
 * module's Aqcproduct. Delete actions are gated by mayDelete, and every handler runs through
 * guarded. Closing the window closes both datasets.
 */
#include "cproduct.h"
#include "kit/ui/amountboxes.h"

#include "admin/rights.h"
#include "admin/ui/admindialogs.h"
#include "data/dataset.h"
#include "data/datasetmodel.h"
#include "data/dm.h"
#include "data/errors.h"
#include "kit/ui/pickerline.h"
#include "partners/customersamples.h"
#include "shell/protocols.h"
#include "shell/session.h"
#include "shell/ui/prompts.h"
#include "shell/ui/windowkit.h"

#include <QAction>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

namespace mx {

namespace {
// The name this window is tracked under in WindowRegistry, and the class name that runGuarded
// reports errors under.
const char *kClass = "TFrcproduct";
} // namespace

namespace {
// Opened by an editor, the rows its history page shows; from the menu the data module's list.
Dataset *historyRowsOf(QWidget *opener, int callerCode, Tfrdm &dm) {
    // Menu mode ignores any rows the opener has. A non-menu opener without a "CustomerHistoryRows"
    // child also falls back to Aqcproduct.
    if (opener && callerCode != CallerCodes::Menu)
        if (auto *rows = opener->findChild<Dataset *>(QStringLiteral("CustomerHistoryRows")))
            return rows;
    return dm.Aqcproduct;
}
} // namespace

// m_samples is set in the initializer list, so the samples model built below already has its
// dataset.
TFrcproduct::TFrcproduct(Tfrdm &dm, QWidget *opener, int callerCode)
    : QWidget(nullptr), m_dm(dm), m_opener(opener), m_callerCode(callerCode),
      m_samples(historyRowsOf(opener, callerCode, dm)) {
    setObjectName(QStringLiteral("FRCPRODUCT"));
    // The widget is freed after closeEvent has released the opener and closed both datasets.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("客户历史报价样品"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    resize(802, 578);
    if (opener)
        ownWindow(this, opener);
    // The window is tracked under kClass, the same name guarded uses.
    WindowRegistry::instance().track(this, QString::fromLatin1(kClass));

    DBGrid1 = new QTableView(this);
    // The customer grid shows dm.Aqcustomer directly, so finds applied to customers() change what
    // this grid shows.
    auto *cm = new DatasetModel(dm.Aqcustomer, DBGrid1);
    cm->setReadOnly(true);
    cm->setColumns({{QStringLiteral("id"), QStringLiteral("编号"), true},
                    {QStringLiteral("name"), QStringLiteral("客户名"), true},
                    {QStringLiteral("tel"), QStringLiteral("电话"), true},
                    {QStringLiteral("fax"), QStringLiteral("传真"), true},
                    {QStringLiteral("movetel"), QStringLiteral("手机"), true},
                    {QStringLiteral("persondeal"), QStringLiteral("联系人"), true},
                    {QStringLiteral("email"), QStringLiteral("email"), true},
                    {QStringLiteral("addr"), QStringLiteral("地址"), true}});
    DBGrid1->setModel(cm);
    DBGrid1->setToolTip(QStringLiteral("单击某行客户,即显示相应商品表"));
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->verticalHeader()->setDefaultSectionSize(22);
    followCursor(DBGrid1, dm.Aqcustomer);
    // DBGrid1CellClick reads the current row of Aqcustomer, so it shows the samples of whichever
    // customer is current when the click arrives.
    connect(DBGrid1, &QTableView::clicked, this, [this] { DBGrid1CellClick(); });

    ComboBox2 = new QComboBox(this);
    ComboBox2->setEditable(true);
    ComboBox2->addItems({QStringLiteral("编号"), QStringLiteral("客户名"), QStringLiteral("电话"), QStringLiteral("传真"),
                         QStringLiteral("手机"), QStringLiteral("联系人")});
    // When 编号 is the chosen column, Button7Click writes the text returned through `shown` back
    // into Edit2.
    ComboBox2->setCurrentText(QStringLiteral("编号"));
    Edit2 = new QLineEdit(this);
    Edit2->setToolTip(QStringLiteral("选项为空,输入内容模糊查找"));
    Button7 = new QPushButton(QStringLiteral("查找"), this);
    connect(Button7, &QPushButton::clicked, this, [this] { Button7Click(); });
    connect(Edit2, &QLineEdit::returnPressed, this, [this] { Button7Click(); });

    ComboBox1 = new QComboBox(this);
    ComboBox1->setEditable(true);
    ComboBox1->addItems({QStringLiteral("公司编号"), QStringLiteral("货号"), QStringLiteral("品名")});
    ComboBox1->setCurrentText(QStringLiteral("货号"));
    Edit1 = new QLineEdit(this);
    Edit1->setToolTip(QStringLiteral("选项为空,输入内容模糊查找"));
    auto *RadioGroup1 = new QGroupBox(QStringLiteral("查找方式"), this);
    RadioButton1 = new QRadioButton(QStringLiteral("快速"), RadioGroup1);
    RadioButton2 = new QRadioButton(QStringLiteral("模糊"), RadioGroup1);
    // RadioButton2's checked state is passed as the last argument of cproductSampleFind, so 快速 is
    // the default.
    RadioButton1->setChecked(true);
    auto *rg = new QHBoxLayout(RadioGroup1);
    rg->addWidget(RadioButton1);
    rg->addWidget(RadioButton2);
    Button6 = new QPushButton(QStringLiteral("查找"), this);
    connect(Button6, &QPushButton::clicked, this, [this] { Button6Click(); });
    connect(Edit1, &QLineEdit::returnPressed, this, [this] { Button6Click(); });
    Button3 = new QPushButton(QStringLiteral("删除"), this);
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    Button1 = new QPushButton(QStringLiteral("返回"), this);
    // Closing goes through closeEvent, which hands control back to the opener.
    connect(Button1, &QPushButton::clicked, this, [this] { close(); });

    DBGrid2 = new QTableView(this);
    // The sample model may wrap the opener's own dataset, so this grid and the opener's page show
    // the same rows.
    auto *sm = new DatasetModel(m_samples, DBGrid2);
    sm->setReadOnly(true);
    sm->setColumns({{QStringLiteral("spdate"), QStringLiteral("报价日期"), true},
                    {QStringLiteral("gsbh"), QStringLiteral("公司编号"), true},
                    {QStringLiteral("sphh"), QStringLiteral("货号"), true},
                    {QStringLiteral("spmc"), QStringLiteral("品名"), true},
                    {QStringLiteral("spbzxh"), QStringLiteral("包装方式"), true},
                    {QStringLiteral("dj_j"), QStringLiteral("出厂价"), true},
                    {QStringLiteral("dj"), QStringLiteral("单价"), true},
                    {QStringLiteral("hbzl"), QStringLiteral("货币种类"), true},
                    {QStringLiteral("sprate"), QStringLiteral("汇率"), true},
                    {QStringLiteral("l"), QStringLiteral("长"), true},
                    {QStringLiteral("w"), QStringLiteral("宽"), true},
                    {QStringLiteral("h"), QStringLiteral("高"), true},
                    {QStringLiteral("sl_s"), QStringLiteral("数量/箱"), true},
                    {QStringLiteral("spnh"), QStringLiteral("内盒个数"), true},
                    {QStringLiteral("spmz"), QStringLiteral("毛重"), true},
                    {QStringLiteral("spzz"), QStringLiteral("净重"), true},
                    {QStringLiteral("sptj"), QStringLiteral("材积"), true},
                    {QStringLiteral("spmc1"), QStringLiteral("英文名称"), true},
                    {QStringLiteral("spbzxh1"), QStringLiteral("英文包装方式"), true}});
    DBGrid2->setModel(sm);
    // This call needs objectName() to be "FRCPRODUCT", which was set above, and it needs the model
    // columns, which exist now that the model is set.
    hideFactoryPrices(dm.ADOCon, session().OperatorNo, objectName(), DBGrid2);
    DBGrid2->setToolTip(QStringLiteral("双击所在价格列,选取到销售单的单价。"));
    DBGrid2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid2->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid2->verticalHeader()->setDefaultSectionSize(22);
    followCursor(DBGrid2, m_samples);
    // The filter below keeps the Down key from leaving the last sample row.
    DBGrid2->installEventFilter(this);
    connect(DBGrid2, &QTableView::doubleClicked, this, [this] { DBGrid2DblClick(); });
    PopupMenu1 = new QMenu(this);
    // The menu deletes every sample of the current customer, not only the selected row.
    N1 = PopupMenu1->addAction(QStringLiteral("删除该客户的全部商品表"), this, [this] { N1Click(); });
    DBGrid2->setContextMenuPolicy(Qt::CustomContextMenu);
    // The request position is in viewport coordinates, so it is mapped to global coordinates
    // before the menu pops up.
    connect(DBGrid2, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { PopupMenu1->popup(DBGrid2->viewport()->mapToGlobal(p)); });

    auto *lay = new QVBoxLayout(this);
    // The stretch factors 2 and 3 give the samples grid the larger share of the height.
    lay->addWidget(DBGrid1, 2);
    auto *row1 = new QHBoxLayout;
    row1->addWidget(ComboBox2);
    row1->addWidget(Edit2);
    row1->addWidget(Button7);
    row1->addSpacing(20);
    row1->addWidget(ComboBox1);
    row1->addWidget(Edit1);
    row1->addWidget(RadioGroup1);
    row1->addWidget(Button6);
    row1->addStretch(1);
    row1->addWidget(Button3);
    row1->addWidget(Button1);
    lay->addLayout(row1);
    lay->addWidget(DBGrid2, 3);

    // The button and the menu item share one right check, made once here. refuseDelete checks the
    // right again at click time.
    Button3->setEnabled(mayDelete());
    N1->setEnabled(Button3->isEnabled());
    // Fetch-on-demand is set before openCustomers, because openCustomers may open the samples.
    m_samples->setFetchOnDemand(true);
    guarded([this] { openCustomers(); });
    // The window is centred on the opener's top-level window, or on nothing when there is no
    // opener.
    centreFrameOn(this, opener ? opener->window() : nullptr);
}

Dataset *TFrcproduct::customers() const { return m_dm.Aqcustomer; }
Dataset *TFrcproduct::samples() const { return m_samples; }

// The window opens on the view right of its own key; the rows are the customers' samples, which the
// customer window's samples page deletes by the customer delete right: so does this window. Opened by
// a quotation as a picker, it deletes only where its menu item would let the operator in.
bool TFrcproduct::mayDelete() const {
    return allowed(m_dm.ADOCon, QStringLiteral("customer"), Right::Delete) &&
           menuAllowed(m_dm.ADOCon, session().OperatorNo, QStringLiteral("M27"));
}

// Returns true, after telling the operator, when the delete must not go ahead. Callers stop on
// true.
bool TFrcproduct::refuseDelete() {
    if (mayDelete())
        return false;
    inform(this, QStringLiteral("该用户无权使用此功能！"));
    return true;
}

// Each handler body runs inside runGuarded under kClass, so an error raised inside it is handled
// there rather than escaping the slot.
void TFrcproduct::guarded(const std::function<void()> &f) { runGuarded(this, kClass, f); }

// The customers the operator may see; the opener's customer stays current (the quotation's).
void TFrcproduct::openCustomers() {
    Dataset *c = customers();
    // The customer to keep current comes from the samples' intno parameter if they are already
    // open (an opener's rows). Otherwise it comes from the current customer row. Otherwise it is
    // empty.
    const QString current = samples()->isActive() ? samples()->param(QStringLiteral("intno")).toString()
                            : c->isActive() && !c->isEmpty() ? c->value(QStringLiteral("intno")).toString()
                                                             : QString();
    // Column 编号 with empty text and column 0 gives the customer query with no text to match.
    const FindQuery q = cproductCustomerFind(m_dm.ADOCon, session().OperatorNo, QStringLiteral("编号"), QString(), 0,
                                             nullptr);
    applyFind(*c, q);
    // If the remembered customer is not in the new list, its samples are closed and the first
    // customer becomes current.
    if (!current.isEmpty() && !c->locate(QStringLiteral("intno"), current)) {
        // a customer he may not see: none of its samples either
        samples()->close();
        c->first();
    }
    // Samples are queried here only if they are not already open, so an opener's rows keep the
    // query they came with.
    if (!samples()->isActive() && !c->isEmpty())
        DBGrid1CellClick();
}

void TFrcproduct::DBGrid1CellClick() {
    guarded([this] {
        Dataset *s = samples();
        s->close();
        // Parameters are cleared before the SQL is replaced, so a parameter left by a sample find
        // does not carry into this query.
        s->clearParams();
        s->setSql(QStringLiteral("SELECT * from cproduct\nWHERE (cuintno=:intno) "));
        // With no customers the parameter is an empty string, so the query matches no sample rows.
        s->setParam(QStringLiteral("intno"), customers()->isEmpty() ? QString()
                                                                     : customers()->value(QStringLiteral("intno")).toString());
        s->open();
    });
}

void TFrcproduct::Button7Click() {
    guarded([this] {
        QString shown;
        // The current column of the customer grid is passed to the find, and `shown` receives the
        // text to display.
        const FindQuery q = cproductCustomerFind(m_dm.ADOCon, session().OperatorNo, ComboBox2->currentText(),
                                                 Edit2->text(), DBGrid1->currentIndex().column(), &shown);
        if (ComboBox2->currentText() == QStringLiteral("编号"))
            Edit2->setText(shown);
        applyFind(*customers(), q);
        DBGrid1->setFocus();
    });
}

void TFrcproduct::Button6Click() {
    guarded([this] {
        // The samples find is scoped to the current customer's intno. With no current customer,
        // the key is empty.
        const QString key = customers()->isActive() && !customers()->isEmpty()
                                ? customers()->value(QStringLiteral("intno")).toString()
                                : QString();
        applyFind(*samples(), cproductSampleFind(key, ComboBox1->currentText(), Edit1->text(), RadioButton2->isChecked()));
        DBGrid2->setFocus();
    });
}

void TFrcproduct::Button3Click() {
    guarded([this] {
        if (refuseDelete())
            return;
        Dataset *s = samples();
        // With nothing to delete, the operator is told so and no delete is run.
        if (!s->isActive() || s->isEmpty()) {
            inform(this, CustSampleMsg::EmptyList);
            return;
        }
        // Deletes by the selected sample's intno. The refresh then re-reads the samples so the
        // deleted row disappears.
        deleteCustomerSample(m_dm.ADOCon, s->value(QStringLiteral("intno")).toString());
        s->refresh();
    });
}

void TFrcproduct::N1Click() {
    guarded([this] {
        if (refuseDelete())
            return;
        // Deleting all of a customer's samples needs an explicit confirmation.
        if (!Prompts::current().confirm(this, CustSampleMsg::Title, CustSampleMsg::DeleteAllAsk))
            return;
        Dataset *c = customers();
        // The delete runs only with a current customer. The refresh runs only if samples are open.
        if (c->isActive() && !c->isEmpty())
            deleteCustomerSamples(m_dm.ADOCon, c->value(QStringLiteral("intno")).toString());
        if (samples()->isActive())
            samples()->refresh();
    });
}

void TFrcproduct::DBGrid2DblClick() {
    guarded([this] {
        // In menu mode a double click does nothing and the window stays open.
        if (m_callerCode == CallerCodes::Menu)
            return;
        Dataset *s = samples();
        // Only the SupplierStatement caller code writes the sample into the opener's picker line.
        // Other non-menu callers just close. A CarryOver result keeps the window open after the
        // message.
        if (m_callerCode == CallerCodes::SupplierStatement && s->isActive() && !s->isEmpty() && !s->eof()) {
            if (PickerLineTarget *t = pickerLineTargetOf(m_opener)) {
                if (writePickedLine(*t, cproductPickFields(*s)) == PickWrite::CarryOver) {
                    inform(this, CustSampleMsg::CarryOver);
                    return;
                }
            }
        }
        close();
    });
}

bool TFrcproduct::eventFilter(QObject *watched, QEvent *event) {
    // Down on the last row stays there: no empty row is ever added below it
    if (watched == DBGrid2 && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Down) {
        Dataset *s = samples();
        // Example: with 5 rows and recNo 4, recNo >= 5 - 1 holds, so the key is swallowed. The
        // event is consumed only on the last row, and every other key goes to the base filter.
        if (s->isActive() && !s->isEmpty() && s->recNo() >= s->recordCount() - 1)
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TFrcproduct::closeEvent(QCloseEvent *e) {
    // m_opener is a QPointer, so an opener that has already been destroyed is skipped.
    if (m_opener) {
        releaseOpener(m_opener, this);
        m_opener->activateWindow();
    }
    // Both datasets are closed. When m_samples is the opener's own dataset, the opener's page
    // finds it closed too.
    customers()->close();
    samples()->close();
    e->accept();
}

} // namespace mx
