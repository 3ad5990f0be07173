/*
 * One editor window serves three kinds of export document: quotation, order and shipping. The kind
 * chosen at construction picks the data module's header and line datasets, the grid columns, the
 * header boxes, the toolbar commands and the extra pages. The first non-spontaneous show runs
 * FormShow, which applies the operator's rights and then either reads the stored document or
 * creates a new one, fills the boxes and opens the lines. Commands pass the boxes' values to
 * document-level functions and then reread this document's header row and lines. Header edits are
 * tracked by two HeaderTyping objects and line edits by m_stale and the m_linesAsRead snapshots.
 * The window closes only through closeEditor, which sets m_allowClose.
 */
#include "exportdetail.h"
#include "kit/ui/amountboxes.h"

#include "data/format.h"
#include "admin/rights.h"
#include "admin/rightspolicy.h"
#include "admin/ui/admindialogs.h"
#include "admin/ui/maintenance.h"
#include "bjdetail.h"
#include "catalogue/cataloguelist.h"
#include "catalogue/ui/kcsp.h"
#include "data/connection.h"
#include "data/dataset.h"
#include "data/schema.h"
#include "data/datasetmodel.h"
#include "data/dm.h"
#include "data/errors.h"
#include "export/shippingterms.h"
#include "export/exportprint.h"
#include "exportprintui.h"
#include "exportrows.h"
#include "kit/ui/documenteditor.h"
#include "kit/ui/documentwindow.h"
#include "kit/ui/headertyping.h"
#include "kit/ui/placement.h"
#include "historypage.h"
#include "outwdetail.h"
#include "partners/ui/customer.h"
#include "partners/ui/employee.h"
#include "plandetail.h"
#include "pricepage.h"
#include "shell/dateformat.h"
#include "shell/protocols.h"
#include "shell/session.h"
#include "shell/ui/commands.h"
#include "shell/ui/pickdate.h"
#include "shell/ui/prompts.h"
#include "shell/ui/windowkit.h"
#include "termspage.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpressionValidator>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>
#include <utility>

namespace mx {

namespace {
// The two values EditMode takes; every check here compares against F, so anything other than F
// counts as editable.
const QString T = QStringLiteral("T");
const QString F = QStringLiteral("F");
const QString kNoLine = QStringLiteral("明细表中的没有记录,请先按新增！");
const QString kEmptyGrid = QStringLiteral("明细表为空,不能删除或修改");
const QString kNoCustomer = QStringLiteral("查无此客户号！");
// Appended to the window title while a posted document is shown; copyClick cuts the title back at
// this mark.
const QString kPosted = QStringLiteral("(已过帐)");

// Fixed-point text with d decimals, so fixed(12.5, 2) gives "12.50" and fixed(3, 0) gives "3".
QString fixed(double v, int d) {
    return QString::number(v, 'f', d);
}

// Used for the rate box, so a blank or whitespace-only rate throws a ConvertError and stops the
// command instead of being read as zero; "1.5" goes on to parseNumberText.
double numberOf(const QString &text) {
    // an empty box is no number here; otherwise the one rule of typed numbers (no "inf", "1e308")
    if (text.trimmed().isEmpty())
        throw ConvertError(QStringLiteral("'%1' 不是有效的数字").arg(text));
    return parseNumberText(text);
}

// One grid column: the dataset field, its UTF-8 title, and whether the operator may type into it.
// buildGrid passes the negation as the model's read-only flag.
struct GridCol {
    const char *field;
    const char *title;
    bool edit;
};

// Three fixed column lists, one per kind, in the order the grid shows them. Later code finds
// columns by field name through columnOf, so recalcColumns, gridEnter and the rights rules depend
// on the names listed here.
const QList<GridCol> &gridColumns(ExportKind k) {
    // Quotation: only the price dj can be typed into; everything else comes from the catalogue.
    static const QList<GridCol> q = {{"gsbh", "公司编号", false}, {"sphh", "货号", false},
                                     {"spmc", "品名", false},     {"spbzxh", "包装方式", false},
                                     {"units", "单位", false},    {"l", "长", false},
                                     {"w", "宽", false},          {"h", "高", false},
                                     {"spnh", "内盒", false},     {"sl_s", "每箱装量", false},
                                     {"spds", "PCS/DOZ", false},  {"spmz", "毛重", false},
                                     {"spzz", "净重", false},     {"sptj", "体积", false},
                                     {"dj_j", "厂价", false},     {"dj", "单价", true},
                                     {"spmc1", "英文名", false},  {"spbzxh1", "英文包装方式", false}};
    // Order: customer item number, unit, packing, cartons, quantity, both prices, shipped quantity
    // and djh are editable.
    static const QList<GridCol> o = {{"pvid", "厂家编号", false},
                                     {"sphh", "客货号", true},
                                     {"gsbh", "公司编号", false},
                                     {"spmc", "品名", false},
                                     {"spbzxh", "包装方式", false},
                                     {"units", "单位", true},
                                     {"l", "长", false},
                                     {"w", "宽", false},
                                     {"h", "高", false},
                                     {"sl_s", "装箱量", true},
                                     {"spds", "PCS/DOZ", false},
                                     {"spnh", "内盒", false},
                                     {"ss", "箱数", true},
                                     {"sl", "数量", true},
                                     {"spmz", "毛重", false},
                                     {"spzz", "净重", false},
                                     {"sptj", "体积(立方英尺)", false},
                                     {"dj", "销售价", true},
                                     {"amount", "金额", false},
                                     {"dj_j", "厂价", true},
                                     {"spmc1", "英文名", false},
                                     {"spbzxh1", "英文包装方式", false},
                                     {"sl_out", "发货量", true},
                                     {"djh", "发货情况", true}};
    // Shipping: djh leads the grid under the carton-number title and is editable, as are unit,
    // packing, cartons, quantity and price.
    static const QList<GridCol> s = {{"djh", "箱号", true},
                                     {"gsbh", "公司编号", false},
                                     {"sphh", "货号", false},
                                     {"spmc", "品名", false},
                                     {"spbzxh", "包装方式", false},
                                     {"units", "单位", true},
                                     {"l", "长", false},
                                     {"w", "宽", false},
                                     {"h", "高", false},
                                     {"sl_s", "数量/箱", true},
                                     {"spds", "PCS/DOZ", false},
                                     {"spnh", "内盒", false},
                                     {"ss", "箱数", true},
                                     {"sl", "数量", true},
                                     {"spmz", "毛重", false},
                                     {"spzz", "净重", false},
                                     {"sptj", "体积(立方英尺)", false},
                                     {"dj", "销售价", true},
                                     {"amount", "金额", false},
                                     {"dj_j", "厂价", false},
                                     {"spmc1", "英文名", false},
                                     {"spbzxh1", "英文包装方式", false}};
    // Any kind other than Quotation or Order gets the shipping list.
    return k == ExportKind::Quotation ? q : (k == ExportKind::Order ? o : s);
}
} // namespace

// The header and line datasets are the data module's own, shared with the list window, and are
// picked per kind. m_watch receives lambdas rather than values, so a callback reads m_docNo,
// m_allowClose and the datasets at the moment it runs, including after copyClick has switched to a
// new number.
ExportEditor::ExportEditor(Tfrdm &dm, ExportKind kind, QWidget *opener, bool fromList, const OpenRequest &request)
    : QWidget(opener, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_dm(dm), m_kind(kind),
      m_header(kind == ExportKind::Quotation ? dm.AQbjlist
                                             : (kind == ExportKind::Order ? dm.AQplanlist : dm.AQoutwlist)),
      m_lines(kind == ExportKind::Quotation
                  ? dm.AQbjdetail
                  : (kind == ExportKind::Order ? dm.Aqplandetail : dm.AQoutwdetail)),
      m_opener(opener), m_fromList(fromList),
      m_watch({this, exportWindow(kind).editorClass, [this] { return m_docNo; },
               [this] { return isExportDocStored(m_dm.ADOCon, m_kind, m_docNo); }, [this] { return m_allowClose; },
               [this] {
                   // The cell still open in the grid is committed to the dataset first, so the
                   // post that follows writes what the operator typed.
                   commitOpenCell(DBGrid1);
                   // a cell whose write failed (the server gone) is written before the handler
                   m_lines->post();
               },
               [this] { m_lines->cancel(); }, [this] { closeEditor(); },
               &dm.ADOCon, exportKind(kind).headerTable}) {
    // After closeEvent accepts, Qt deletes the widget, which is why convertClick copies its opener
    // into a QPointer before closing.
    setAttribute(Qt::WA_DeleteOnClose);
    // a new document only from the list; the customer window opens stored ones
    m_docNo = request.docNo;
    // A request for a new document counts only when it comes from the list; any other opener is
    // treated as opening the stored document named by request.docNo.
    m_openedNew = request.newDocument && fromList;
    const ExportWindowInfo &info = exportWindow(kind);
    const bool q = kind == ExportKind::Quotation, o = kind == ExportKind::Order,
               s = kind == ExportKind::Shipping;
    // The object name is the editor class name without its first character; applyRights looks up
    // the amounts and view rules by this name.
    setObjectName(info.editorClass.mid(1));
    setWindowTitle(info.editorCaption);
    resize(900, 600);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // Each action bound to a member function runs it inside guarded, the wrapper every handler in
    // this editor uses. Passing nullptr leaves the action unconnected, for the caller to connect
    // itself.
    auto add = [this](const QString &text, const QString &hint, void (ExportEditor::*f)()) {
        QAction *a = ToolBar1->addAction(text);
        if (f)
            connect(a, &QAction::triggered, this, [this, f] { guarded([this, f] { (this->*f)(); }); });
        if (!hint.isEmpty())
            a->setToolTip(hint);
        return a;
    };
    addAction = add(QStringLiteral("添加&A"), {}, &ExportEditor::addLineClick);
    deleteAction = add(QStringLiteral("删除&D"), {}, &ExportEditor::deleteLineClick);
    refreshAction = add(QStringLiteral("刷新&R"), QStringLiteral("刷新"), &ExportEditor::refreshClick);
    // The tooltip depends on the kind; a shipping document's post button has none.
    postAction = add(QStringLiteral("过帐&O"), q ? QStringLiteral("保存历史报价") : (o ? QStringLiteral("过帐") : QString()),
                     &ExportEditor::postClick);
    // Only shipping documents get 冲数, so reverseAction stays null for the other kinds; every later
    // use checks it first.
    if (s)
        reverseAction = add(QStringLiteral("冲数"), {}, &ExportEditor::reverseClick);
    voidAction = add(QStringLiteral("作废&C"), QStringLiteral("抹帐"), &ExportEditor::voidClick);
    // the prints and order sheets are commands of their own
    if (o) {
        // Orders get three printing commands, each handled by a free function that takes the
        // editor, in place of the single print button.
        customerOrderAction = add(QStringLiteral("客户订单"), QStringLiteral("客户总订单"), nullptr);
        factoryOrderAction = add(QStringLiteral("厂家定单"), QStringLiteral("按厂家打印分定单"), nullptr);
        orderSheetAction = add(QStringLiteral("订货单"), {}, nullptr);
        connect(customerOrderAction, &QAction::triggered, this, [this] { guarded([this] { customerSheetClick(this); }); });
        connect(factoryOrderAction, &QAction::triggered, this, [this] { guarded([this] { factorySheetClick(this); }); });
        connect(orderSheetAction, &QAction::triggered, this, [this] { guarded([this] { orderPrintClick(this); }); });
    } else {
        // Quotations and shipping documents share one print command.
        printAction = add(QStringLiteral("打印"), {}, nullptr);
        connect(printAction, &QAction::triggered, this, [this] { guarded([this] { exportPrintClick(this); }); });
    }
    copyAction =
        add(QStringLiteral("转抄"),
            q ? QStringLiteral("转抄生成新报价单")
              : (s ? QStringLiteral("转抄生成新出货单") : QStringLiteral("转抄生成新订货单")),
            &ExportEditor::copyClick);
    // Quotations convert into orders and orders into shipping documents; a shipping document has
    // no conversion, so convertAction stays null for it.
    if (q)
        convertAction =
            add(QStringLiteral("转抄订单"), QStringLiteral("转抄生成新订货单"), &ExportEditor::convertClick);
    if (o)
        convertAction = add(QStringLiteral("转抄出货"), QStringLiteral("转抄生成出口单证"), &ExportEditor::convertClick);
    quitAction = add(QStringLiteral("退回&Q"), {}, &ExportEditor::quitClick);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    firstPage = new QWidget(this);
    firstPage->setObjectName(QStringLiteral("TabSheet1"));

    auto *head = new QGridLayout;
    head->setHorizontalSpacing(6);
    head->setVerticalSpacing(3);
    m_headGrid = head;
    // The document number box is never editable: it shows either the stored number or the number
    // createExportDocument returns.
    Edit1 = addField(
        QStringLiteral("Edit1"),
        q ? QStringLiteral("报价单号") : (o ? QStringLiteral("订货单号") : QStringLiteral("出口单号")), 0, 0);
    Edit1->setReadOnly(true);
    // The date box takes a different object name per kind and gets the "…" picker button
    // everywhere except on shipping documents, matching dateDblClick, which refuses shipping
    // documents.
    dateEdit = addField(o ? QStringLiteral("Edit5") : QStringLiteral("Edit6"),
                        q ? QStringLiteral("报价日期")
                          : (o ? QStringLiteral("订货日期") : QStringLiteral("货票日期")),
                        0, 1, !s);
    if (o) {
        // The input mask uses a space as its blank character, so an untouched box does not read as
        // empty text. Code that needs to know whether it is blank therefore calls isEmptyDateText
        // rather than isEmpty.
        outDateEdit = addField(QStringLiteral("MaskEdit1"), QStringLiteral("交货日期"), 0, 2, true);
        outDateEdit->setInputMask(QStringLiteral("0000-99-90; "));
        contractEdit = addField(QStringLiteral("Edit10"), QStringLiteral("合约编号"), 0, 3);
    }
    Edit2 = addField(QStringLiteral("Edit2"), QStringLiteral("客户号"), 1, 0, true);
    Edit3 = addField(QStringLiteral("Edit3"), QStringLiteral("客户名"), 1, 1);
    Edit4 = addField(QStringLiteral("Edit4"), QStringLiteral("联系人"), 1, 2);
    Edit16 = addField(QStringLiteral("Edit16"), QStringLiteral("负责人"), 1, 3, true);
    // Currency and rate sit on row 2 for orders and on row 0, columns 2 and 3, for the other
    // kinds; their object names differ per kind as well.
    const QString currencyName =
        q ? QStringLiteral("Edit17") : (o ? QStringLiteral("Edit11") : QStringLiteral("Edit18"));
    const QString rateName = o ? QStringLiteral("Edit19") : QStringLiteral("Edit10");
    currencyEdit = addField(currencyName, QStringLiteral("币种"), o ? 2 : 0, o ? 0 : 2);
    rateEdit = addField(rateName, QStringLiteral("汇率"), o ? 2 : 0, o ? 1 : 3);
    // These defaults stay only until fillFromHeader overwrites them for a stored document; a new
    // order clears the currency again in FormShow.
    currencyEdit->setText(QStringLiteral("RMB"));
    rateEdit->setText(QStringLiteral("1.0"));
    // Only digits and dots can be typed, so a minus sign never reaches numberOf.
    rateEdit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), rateEdit));
    // The trade terms and port boxes exist only on quotations; on other kinds tradeEdit and
    // portEdit stay null.
    if (q) {
        tradeEdit = addField(QStringLiteral("Edit38"), QStringLiteral("报价方式"), 2, 0);
        portEdit = addField(QStringLiteral("Edit39"), QStringLiteral("发运港"), 2, 1);
    }
    // The remark box shares row 2 and moves to its first column on shipping documents.
    Edit9 = addField(QStringLiteral("Edit9"), QStringLiteral("备注"), 2, s ? 0 : 2);
    // each header box takes at most what its column of the header holds
    for (auto [box, field] : {std::pair<QLineEdit *, const char *>{Edit2, "customerid"},
                              std::pair<QLineEdit *, const char *>{Edit3, "customername"},
                              std::pair<QLineEdit *, const char *>{Edit4, "persondeal"},
                              std::pair<QLineEdit *, const char *>{Edit16, "employee"},
                              std::pair<QLineEdit *, const char *>{currencyEdit, "hbzl"},
                              std::pair<QLineEdit *, const char *>{Edit9, "remark"},
                              std::pair<QLineEdit *, const char *>{contractEdit, "djh"},
                              std::pair<QLineEdit *, const char *>{tradeEdit, "trademeans"},
                              std::pair<QLineEdit *, const char *>{portEdit, "bgport"}})
        if (const ColumnDef *c = findColumn(exportKind(kind).headerTable, QString::fromLatin1(field));
            box && c && qstrcmp(c->kind, "t") == 0 && c->width > 0)
            box->setMaxLength(c->width);

    // The grid shows m_lines through a DatasetModel; buildGrid must run after the model is set,
    // because it configures the model and the view's selection model.
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setToolTip(QStringLiteral("要选择样品,双击某行进入商品表"));
    m_model = new DatasetModel(m_lines, this);
    DBGrid1->setModel(m_model);
    buildGrid();

    auto *foot = new QGridLayout;
    foot->setHorizontalSpacing(6);
    m_footGrid = foot;
    // The entry box for a company number or barcode. Enter in it runs Edit12Enter, which fills the
    // current line from the catalogue.
    Edit12 = new QLineEdit(this);
    Edit12->setObjectName(QStringLiteral("Edit12"));
    m_edits.insert(QStringLiteral("Edit12"), Edit12);
    foot->addWidget(new QLabel(QStringLiteral("公司编号或条形码"), this), 0, 0);
    foot->addWidget(Edit12, 0, 1);
    // Each total box is read-only and sits on the footer's second row, with its label at column
    // col*2 and the box at col*2+1. m_labels maps the box to its label so rights rules can hide
    // the two together.
    auto total = [this, foot](const QString &name, const QString &label, int col) {
        auto *e = new QLineEdit(this);
        e->setObjectName(name);
        e->setReadOnly(true);
        auto *l = new QLabel(label, this);
        foot->addWidget(l, 1, col * 2);
        foot->addWidget(e, 1, col * 2 + 1);
        m_labels.insert(e, l);
        m_edits.insert(name, e);
        return e;
    };
    // The totals use different object names and positions on orders; m_edits is keyed by these
    // names.
    if (o) {
        ssBox = total(QStringLiteral("Edit13"), QStringLiteral("合计箱数"), 0);
        slBox = total(QStringLiteral("Edit14"), QStringLiteral("合计数量"), 1);
        mzBox = total(QStringLiteral("Edit15"), QStringLiteral("合计毛重"), 2);
        zzBox = total(QStringLiteral("Edit17"), QStringLiteral("合计净重"), 3);
        tjBox = total(QStringLiteral("Edit18"), QStringLiteral("合计体积(立方英尺)"), 4);
        amountBox = total(QStringLiteral("Edit8"), QStringLiteral("金额合计"), 5);
    } else {
        amountBox = total(QStringLiteral("Edit5"), QStringLiteral("金额合计"), 0);
        ssBox = total(QStringLiteral("Edit13"), QStringLiteral("合计箱数"), 1);
        slBox = total(QStringLiteral("Edit14"), QStringLiteral("合计数量"), 2);
        mzBox = total(QStringLiteral("Edit15"), QStringLiteral("合计毛重"), 3);
        zzBox = total(QStringLiteral("Edit8"), QStringLiteral("合计净重"), 4);
        // a quotation keeps the catalogue's cubic metres, a shipping document cubic feet
        tjBox = total(QStringLiteral("Edit11"), s ? QStringLiteral("合计体积(立方英尺)") : QStringLiteral("合计体积"), 5);
    }
    // The amount label is kept separately for use elsewhere in the editor.
    amountLabel = m_labels.value(amountBox);
    setAmountField(amountBox, QStringLiteral("amount"));
    // A shipping document's net amount box is never shown; showRecalc still writes netAmount into
    // it.
    if (s) {
        netBox = new QLineEdit(this);
        netBox->setObjectName(QStringLiteral("Edit7"));
        netBox->hide();
    }
    if (q) // the quotation keeps its totals out of sight
        for (QLineEdit *e : {amountBox, ssBox, slBox, mzBox, zzBox, tjBox}) {
            e->hide();
            m_labels.value(e)->hide();
        }

    auto *headBox = new QWidget(this);
    headBox->setLayout(head);
    auto *footBox = new QWidget(this);
    footBox->setLayout(foot);
    auto *first = new QVBoxLayout(firstPage);
    first->setContentsMargins(2, 2, 2, 2);
    first->addWidget(headBox);
    first->addWidget(DBGrid1, 1);
    first->addWidget(footBox);
    PageControl1->addTab(firstPage, q ? QStringLiteral("报价单")
                                      : (o ? QStringLiteral("订货明细单") : QStringLiteral("出口货品明细")));
    // A price page exists only on quotations and a terms page only on shipping documents; every
    // kind gets the customer history page.
    if (q) {
        pricePage = new QuotePricePage(this);
        PageControl1->addTab(pricePage, QStringLiteral("见客报价"));
    }
    if (s) {
        termsPage = new ShippingTermsPage(this);
        PageControl1->addTab(termsPage, QStringLiteral("出口单证条款"));
    }
    historyPage = new CustomerHistoryPage(this);
    PageControl1->addTab(historyPage, QStringLiteral("客户历史报价"));
    // On every tab change, any page other than the history page makes the history page leave
    // first; the page now shown then gets its own show routine.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int) {
        QWidget *page = PageControl1->currentWidget();
        guarded([this, page] {
            if (page != historyPage)
                historyPage->leavePage();
            if (page == historyPage)
                historyPage->showPage();
            else if (pricePage && page == pricePage)
                pricePage->showPage();
            else if (termsPage && page == termsPage)
                termsPage->TabSheet2Show();
        });
    });

    // The hints differ per kind: the left one names the add and delete commands, the right one
    // where lines can be taken from.
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setSizeGripEnabled(false);
    const QString add1 = QStringLiteral("单击“新增或删除”按钮,则可在明细表中增加或删除商品。");
    const QString left =
        s ? QStringLiteral("单击“新增或删除”按钮,则可在明细表中增加或删除商品,右击表格显示功能菜单。") : add1;
    const QString right = q ? QStringLiteral("右击表格显示功能菜单，可到历史报价选取。")
                            : (o ? QStringLiteral("右击表格显示功能菜单，用报价单号可将报价单传到订货单。")
                                 : QStringLiteral("用订单号或到订货明细单可将订单传到出货单。"));
    StatusBar1->addWidget(new QLabel(left, this), 1);
    StatusBar1->addWidget(new QLabel(right, this), 1);

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(2);
    lay->addWidget(ToolBar1);
    lay->addWidget(PageControl1, 1);
    lay->addWidget(StatusBar1);

    // Every box registered in m_edits (header boxes, the code box and the totals) routes focus,
    // double-click and key events through eventFilter below.
    for (QLineEdit *e : m_edits)
        e->installEventFilter(this);
    connect(Edit2, &QLineEdit::textChanged, this, [this] { Edit2Changed(); });
    // a line written since the last 刷新 leaves the stored figures behind it
    connect(m_lines, &Dataset::rowChanged, this, [this] { m_stale = true; });
    connect(m_lines, &Dataset::reset, this, [this] { noteLinesAsRead(); });
    connect(m_lines, &Dataset::scrolled, this, [this] { noteLinesAsRead(); });
    connect(m_lines, &Dataset::rowRemoved, this, [this] { m_stale = true; });
    // The grid itself is filtered for keys and its viewport as well; double clicks reach
    // gridDblClick through the view's doubleClicked signal.
    DBGrid1->installEventFilter(this);
    DBGrid1->viewport()->installEventFilter(this);
    // Orders replace the arrow-key chain with just the number and code boxes.
    QList<QWidget *> arrows = {Edit1, Edit2, Edit3, Edit4, dateEdit, Edit9, Edit16, currencyEdit, rateEdit};
    if (o)
        arrows = {Edit1, Edit12};
    KeyChain::installArrows(this, arrows);

    // The menu is built anew for each right click and deleted after exec returns, so its enabled
    // states reflect the rights and EditMode at that moment.
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGrid1, &QTableView::customContextMenuRequested, this, [this](const QPoint &p) {
        std::unique_ptr<QMenu> m(makePopup());
        m->exec(DBGrid1->viewport()->mapToGlobal(p));
    });

    // The registry entry under the editor class is what other windows use to find this editor, as
    // gridDblClick finds the catalogue.
    ownWindow(this, opener);
    sizeEditor(this, info.editorClass);
    centreFrameOn(this, nullptr);
    WindowRegistry::instance().track(this, info.editorClass);
}

ExportEditor::~ExportEditor() {
    // the list's datasets outlive the editor
    m_watch.unwatch(m_lines);
    m_watch.unwatch(m_header);
}

// Marks the current header and lines as read in the watch. FormShow calls it for unposted editable
// documents and for newly created ones.
void ExportEditor::holdAsRead() {
    m_watch.holdAsRead(m_header, m_lines);
}

// Lays out a label in column col*2 and the box in col*2+1 of the header grid. With a button, "…"
// goes to the customer picker for Edit2 and the employee picker for Edit16, and for any other box
// to the date picker, so only those boxes and date boxes may pass true.
QLineEdit *ExportEditor::addField(const QString &name, const QString &label, int row, int col, bool button) {
    auto *e = new QLineEdit(this);
    e->setObjectName(name);
    auto *l = new QLabel(label, this);
    l->setBuddy(e);
    m_headGrid->addWidget(l, row, col * 2);
    if (button) {
        // "…" opens the field's picker, as its double click does
        auto *cell = new QWidget(this);
        auto *h = new QHBoxLayout(cell);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(1);
        h->addWidget(e, 1);
        auto *b = new QToolButton(cell);
        b->setText(QStringLiteral("…"));
        b->setObjectName(name + QStringLiteral("Button"));
        h->addWidget(b);
        connect(b, &QToolButton::clicked, this, [this, e] {
            guarded([this, e] {
                if (e == Edit2)
                    openCustomerPicker();
                else if (e == Edit16)
                    openEmployeePicker();
                else
                    dateDblClick(e);
            });
        });
        m_headGrid->addWidget(cell, row, col * 2 + 1);
    } else {
        m_headGrid->addWidget(e, row, col * 2 + 1);
    }
    m_labels.insert(e, l);
    m_edits.insert(name, e);
    return e;
}

// Builds the model's columns from gridColumns; a column the table marks editable becomes a
// writable model column.
void ExportEditor::buildGrid() {
    QList<DatasetModel::Column> cols;
    for (const GridCol &c : gridColumns(m_kind))
        cols.append({QString::fromLatin1(c.field), QString::fromUtf8(c.title), !c.edit});
    m_model->setColumns(cols);
    // every second row money green
    m_model->rowStyle = [](int row, int role) -> QVariant {
        if (role == Qt::BackgroundRole && row % 2 == 1)
            return QColor(192, 220, 192);
        return {};
    };
    // the carton volume with three decimals
    m_lines->setDisplayFormat(QStringLiteral("sptj"), QStringLiteral("0.000"));
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->verticalHeader()->setDefaultSectionSize(22);
    DBGrid1->horizontalHeader()->setDefaultSectionSize(64);
    // a column is never narrower than its title, which would show cut at both ends; the header
    // sets its sections back to the default whenever the lines are read again
    auto fitTitles = [this] {
        QHeaderView *h = DBGrid1->horizontalHeader();
        for (int col = 0; col < m_model->columnCount(); ++col)
            if (h->sectionSize(col) < h->sectionSizeHint(col))
                h->resizeSection(col, h->sectionSizeHint(col));
    };
    connect(m_model, &QAbstractItemModel::modelReset, this, fitTitles);
    fitTitles();
    fitLineColumns(DBGrid1,
                   {QStringLiteral("gsbh"), QStringLiteral("sphh"), QStringLiteral("spmc"), QStringLiteral("spmc1"),
                    QStringLiteral("spbzxh"), QStringLiteral("spbzxh1"), QStringLiteral("amount")},
                   {QStringLiteral("spmc"), QStringLiteral("spmc1")});
    followCursor(DBGrid1, m_lines);
    commitCellsBeforeKeys(DBGrid1);
    connect(DBGrid1, &QTableView::doubleClicked, this, [this] { guarded([this] { gridDblClick(); }); });
    // Leaving a recalculation column (dj, or ss too outside quotations) for another column, after
    // a line was written since the last 刷新, runs refreshClick and puts the cursor back on the
    // target cell. m_recalcBusy blocks the currentChanged this re-selection fires, and the row
    // check covers a refresh that left fewer rows. Moving up or down within one column
    // recalculates nothing.
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &cur, const QModelIndex &prev) {
                if (m_recalcBusy || !prev.isValid() || !cur.isValid() || cur.column() == prev.column())
                    return;
                // a column left with nothing typed since the last 刷新 recalculates nothing
                if (EditMode != F && m_stale && recalcColumns().contains(prev.column())) {
                    const int row = cur.row(), col = cur.column();
                    guarded([this] { refreshClick(); });
                    m_recalcBusy = true;
                    if (row < m_model->rowCount())
                        DBGrid1->setCurrentIndex(m_model->index(row, col));
                    m_recalcBusy = false;
                }
            });
}

// The columns whose departure triggers the recalculation: the price alone for quotations, cartons
// and price for orders and shipping documents.
QSet<int> ExportEditor::recalcColumns() const {
    if (m_kind == ExportKind::Quotation)
        return {m_model->columnOf(QStringLiteral("dj"))};
    return {m_model->columnOf(QStringLiteral("ss")), m_model->columnOf(QStringLiteral("dj"))};
}

// What the operator can put into a line (typed into a cell or picked), as it stands in a row; the
// volume is left out, which the recalculation works out from the carton.
QStringList ExportEditor::lineTypeables(int row) const {
    // The list starts with the kind's pickable columns and then adds any editable grid column not
    // already in it, so the order is fixed and two snapshots of one line compare as equal lists.
    // Fields the dataset lacks and sptj are left out, and values are compared as text.
    QStringList values;
    QStringList columns = pickableLineColumns(m_kind);
    for (const GridCol &c : gridColumns(m_kind))
        if (c.edit && !columns.contains(QLatin1String(c.field)))
            columns << QString::fromLatin1(c.field);
    for (const QString &f : std::as_const(columns))
        if (f != QLatin1String("sptj") && m_lines->hasField(f))
            values << m_lines->value(row, m_lines->fieldIndex(f)).toString();
    return values;
}

// A line is written only as the current one: noted when it first becomes current.
void ExportEditor::noteLinesAsRead() {
    // Only the first snapshot for each intno is kept, so a line is compared against how it looked
    // when first seen in this editor, not against its last visit.
    const QString key = currentLineKey();
    if (!key.isEmpty() && !m_linesAsRead.contains(key))
        m_linesAsRead.insert(key, lineTypeables(m_lines->recNo()));
}

// True when there is no current line, when the line was never snapshotted, or when its typeable
// values differ from the snapshot. For example, Enter on the price of a freshly read line whose
// values are unchanged gives false, and gridEnter adds no line.
bool ExportEditor::currentLineTyped() const {
    const QString key = currentLineKey();
    if (key.isEmpty())
        return true;
    const auto read = m_linesAsRead.constFind(key);
    return read == m_linesAsRead.cend() || *read != lineTypeables(m_lines->recNo());
}

// ---------------------------------------------------------------- the pickers' line interface

QString ExportEditor::currentLineKey() const {
    if (!m_lines->isActive() || m_lines->isEmpty())
        return {};
    return m_lines->value(QStringLiteral("intno")).toString();
}

// Writable only in edit mode and with a current line.
bool ExportEditor::lineWritable() const {
    return EditMode != F && !currentLineKey().isEmpty();
}

// Does nothing when the line is not writable. Every key is checked against the kind's pickable
// columns and the dataset before edit() is called, so one unknown key throws a Refusal and leaves
// the row untouched; all fields are then set and posted together.
void ExportEditor::setCurrentLineFields(const QVariantMap &fields) {
    if (!lineWritable())
        return;
    const QStringList &allowed = pickableLineColumns(m_kind);
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        if (!allowed.contains(it.key()) || !m_lines->hasField(it.key()))
            throw Refusal(QStringLiteral("明细表没有此栏目: %1").arg(it.key()));
    m_lines->edit();
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        m_lines->setValue(it.key(), it.value());
    m_lines->post();
}

// The code that tells pickers which editor kind they are filling.
int ExportEditor::pickerCallerCode() const {
    return exportWindow(m_kind).callerCode;
}

bool ExportEditor::pickerHasLine() const {
    return m_lines->isActive() && !m_lines->isEmpty();
}

QString ExportEditor::pickerLineName() const {
    return pickerHasLine() ? m_lines->value(QStringLiteral("spmc")).toString() : QString();
}

// Returns whether a line exists afterwards. addLineClick refuses in read-only mode or without the
// modify right, so in those cases the result stays false.
bool ExportEditor::pickerAddLine() {
    // a new document whose lines were all deleted takes the picked sample as 添加 would
    if (!pickerHasLine() && m_lines->isActive())
        guarded([this] { addLineClick(); });
    return pickerHasLine();
}

// Pairs become a map; a name given twice keeps the later value, since QVariantMap::insert
// replaces.
void ExportEditor::setPickerLineFields(const QVector<QPair<QString, QVariant>> &fields) {
    QVariantMap named;
    for (const auto &[name, value] : fields)
        named.insert(name, value);
    setCurrentLineFields(named);
}

// written is set only after write() returns, so a write that throws inside guarded reports false
// to the picker.
bool ExportEditor::pickerWrites(const std::function<void()> &write) {
    bool written = false;
    guarded([&] {
        write();
        written = true;
    });
    return written;
}

// ---------------------------------------------------------------- opening

void ExportEditor::applyRights() {
    // Every permission starts granted and an administrator keeps them all. Each right the operator
    // lacks then clears its flag and disables, hides or removes what depends on it. FormShow sets
    // EditMode before calling this, so a missing modify right overrides the editable mode of a
    // document opened from the list.
    const Session &s = session();
    m_mayPost = m_mayDelete = m_mayModify = m_mayAmounts = m_mayCustomers = true;
    m_mayCopy = m_mayConvert = true;
    if (s.isAdministrator())
        return;
    Connection &c = m_dm.ADOCon;
    const QString key = exportWindow(m_kind).editorRights;
    // A right counts as missing when allowed() refuses it for this operator on the given rights
    // key.
    auto isFalse = [&c, &s](const QString &table, Right r) { return !allowed(c, s.OperatorNo, table, r); };
    const bool q = m_kind == ExportKind::Quotation, o = m_kind == ExportKind::Order;
    // Tolerates null pages and pages already removed, since both the amounts right and the
    // customer view right remove the same pages.
    auto removePage = [this](QWidget *page) {
        if (page && PageControl1->indexOf(page) >= 0)
            PageControl1->removeTab(PageControl1->indexOf(page));
    };
    // Without the post right, reversing a shipping document is disabled as well.
    if (isFalse(key, Right::Post)) {
        m_mayPost = false;
        postAction->setEnabled(false);
        if (reverseAction)
            reverseAction->setEnabled(false);
    }
    // Without the amounts right, the rule's grid columns and total boxes are hidden, the pages
    // showing prices and terms go, and every print command is disabled.
    if (isFalse(key, Right::Amounts)) {
        m_mayAmounts = false;
        if (const AmountsRule *r = amountsRule(key, objectName())) {
            for (const QString &f : r->lines)
                DBGrid1->setColumnHidden(m_model->columnOf(f), true);
            // the header's totals of the hidden columns go with them
            for (QWidget *b : amountBoxes(this, r->fields)) {
                b->hide();
                if (QWidget *label = m_labels.value(b))
                    label->hide();
            }
        }
        removePage(pricePage);
        removePage(termsPage);
        removePage(historyPage);
        for (QAction *a : {printAction, customerOrderAction, factoryOrderAction, orderSheetAction})
            if (a)
                a->setEnabled(false);
    }
    // Without the modify right the editor becomes read-only; FormShow's setEditable call then
    // locks the grid and boxes.
    if (isFalse(key, Right::Modify)) {
        m_mayModify = false;
        EditMode = F;
        for (QAction *a : {refreshAction, postAction, addAction, copyAction, convertAction})
            if (a)
                a->setEnabled(false);
    }
    // a copy needs the rights of the list it lands in (the copying rules refuse too)
    if (!mayMakeDocumentIn(c, s.OperatorNo, exportKind(m_kind).headerTable)) {
        m_mayCopy = false;
        copyAction->setEnabled(false);
    }
    // Converting needs the right to make documents in the target list: orders for a quotation,
    // shipping documents for an order.
    if (convertAction &&
        !mayMakeDocumentIn(c, s.OperatorNo,
                           exportKind(q ? ExportKind::Order : ExportKind::Shipping).headerTable)) {
        m_mayConvert = false;
        convertAction->setEnabled(false);
    }
    // Deleting lines and voiding the document share the delete right.
    if (isFalse(key, Right::Delete)) {
        m_mayDelete = false;
        deleteAction->setEnabled(false);
        voidAction->setEnabled(false);
    }
    // Only orders have the factory order sheet, which needs the manufacturers' view right.
    if (o && isFalse(QStringLiteral("provider"), Right::View))
        factoryOrderAction->setEnabled(false);
    // what the manufacturers' and the customers' view rights hide here: the rights policy's rules
    for (const ViewRule *r : viewHiddenFor(c, s.OperatorNo, objectName())) {
        for (const QString &f : r->lines)
            DBGrid1->setColumnHidden(m_model->columnOf(f), true);
        for (QWidget *b : amountBoxes(this, r->fields)) {
            b->hide();
            if (QWidget *label = m_labels.value(b))
                label->hide();
        }
    }
    // without the customer view right the customer pages go at once, so no later click closes the
    // editor with its edits
    if (isFalse(QStringLiteral("customer"), Right::View)) {
        m_mayCustomers = false;
        removePage(historyPage);
        removePage(pricePage);
        if (o) {
            customerOrderAction->setEnabled(false);
            orderSheetAction->setEnabled(false);
        }
    }
}

// Switches the model, the grid's edit triggers and the header boxes together. The rate box is part
// of the list only on shipping documents. Add, delete, refresh and void are hidden rather than
// disabled, and the price and history tabs are hidden only if rights left them in place.
void ExportEditor::setEditable(bool on) {
    m_model->setReadOnly(!on);
    DBGrid1->setEditTriggers(on ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                      QAbstractItemView::AnyKeyPressed
                                : QAbstractItemView::NoEditTriggers);
    QList<QLineEdit *> fields = {Edit2, Edit3, Edit4, dateEdit, Edit9, Edit16, Edit12};
    if (outDateEdit)
        fields << outDateEdit << contractEdit;
    if (m_kind == ExportKind::Shipping)
        fields << rateEdit;
    for (QLineEdit *e : fields)
        e->setReadOnly(!on);
    for (QAction *a : {addAction, deleteAction, refreshAction, voidAction})
        a->setVisible(on);
    for (QWidget *page : {static_cast<QWidget *>(pricePage), static_cast<QWidget *>(historyPage)})
        if (page && PageControl1->indexOf(page) >= 0)
            PageControl1->setTabVisible(PageControl1->indexOf(page), on);
    // the terms of a read-only shipping document stay readable
    if (termsPage)
        termsPage->setReadOnlyPage(!on);
}

// With the header dataset closed, it is opened on this document's row alone. Otherwise the current
// row is kept if it is this document, then a locate is tried, and refreshRow fetches the row when
// locate fails. m_docNo must already be set.
void ExportEditor::locateHeader() {
    if (!m_header->isActive()) {
        resetToSelect(m_header, QStringLiteral("SELECT * from ") + exportKind(m_kind).headerTable, false);
        m_header->addSql(QStringLiteral("WHERE (intno=:p1)"));
        m_header->setParam(QStringLiteral("p1"), m_docNo);
        m_header->open();
        return;
    }
    if (m_header->value(QStringLiteral("intno")).toString() != m_docNo &&
        !m_header->locate(QStringLiteral("intno"), m_docNo))
        m_header->refreshRow(m_docNo);
}

// The lines are refreshed and the cursor is put back on the same row index if it still exists;
// m_recalcBusy keeps the grid's column handler from recalculating during the cursor moves.
void ExportEditor::reloadDocument() {
    // this document's header row and its lines only
    reloadHeaderRow(m_header, m_docNo);
    if (m_lines->isActive()) {
        const int row = m_lines->recNo();
        m_recalcBusy = true;
        m_lines->refresh();
        if (row >= 0 && row < m_lines->recordCount())
            m_lines->moveTo(row);
        m_recalcBusy = false;
    }
}

// A stored document's lines come in the kind's own order; a new document's come in intno order.
void ExportEditor::openLines(bool existing) {
    resetToSelect(m_lines,
                  QStringLiteral("select * from %1 where mainintno=:p1").arg(exportKind(m_kind).lineTable), false);
    if (existing)
        m_lines->addSql(exportLineOrder(m_kind));
    else
        m_lines->addSql(QStringLiteral("order by intno"));
    m_lines->setParam(QStringLiteral("p1"), m_docNo);
    m_lines->open();
}

// A null date leaves its box blank, and the rate is shown with two decimals. Orders skip the
// stored totals because showOpeningRecalc shows computed ones.
void ExportEditor::fillFromHeader() {
    auto v = [this](const char *f) { return m_header->value(QString::fromLatin1(f)); };
    Edit1->setText(v("intno").toString());
    Edit2->setText(v("customerid").toString());
    Edit3->setText(v("customername").toString());
    Edit4->setText(v("persondeal").toString());
    const QVariant d = v("billdate");
    dateEdit->setText(d.isNull() ? QString() : dateToText(d.toDate()));
    Edit9->setText(v("remark").toString());
    Edit16->setText(v("employee").toString());
    currencyEdit->setText(v("hbzl").toString());
    rateEdit->setText(fixed(v("hbhl").toDouble(), 2));
    if (tradeEdit) {
        tradeEdit->setText(v("trademeans").toString());
        portEdit->setText(v("bgport").toString());
    }
    if (outDateEdit) {
        const QVariant od = v("outdate");
        outDateEdit->setText(od.isNull() ? QString() : od.toDate().toString(QStringLiteral("yyyy-MM-dd")));
        contractEdit->setText(v("djh").toString());
    }
    if (m_kind != ExportKind::Order)
        showTotals(v("amount").toDouble(), v("hjss").toDouble(), v("hjsl").toDouble(), v("hjtj").toDouble(),
                   v("hjmz").toDouble(), v("hjzz").toDouble());
}

// The parameter order differs from the order of the boxes. Money and weights get two decimals,
// volume three, cartons and quantity none, so hjss 12.0 shows as "12".
void ExportEditor::showTotals(double amount, double hjss, double hjsl, double hjtj, double hjmz,
                              double hjzz) {
    amountBox->setText(fixed(amount, 2));
    zzBox->setText(fixed(hjzz, 2));
    mzBox->setText(fixed(hjmz, 2));
    tjBox->setText(fixed(hjtj, 3));
    ssBox->setText(fixed(hjss, 0));
    slBox->setText(fixed(hjsl, 0));
}

// FormShow runs once, on the first show the program itself triggers; spontaneous shows from the
// window system and later shows do not repeat it.
void ExportEditor::showEvent(QShowEvent *e) {
    QWidget::showEvent(e);
    if (!m_shown && !e->spontaneous()) {
        m_shown = true;
        guarded([this] { FormShow(); });
    }
}

// Decides the mode, applies rights and then reads the stored document or creates a new one. It
// fills the currency and container lists, opens the lines and starts change tracking. copyClick
// calls it again directly, which recreates m_changes.
void ExportEditor::FormShow() {
    Connection &c = m_dm.ADOCon;
    // opened from the customer window's history: read-only
    EditMode = m_fromList ? T : F;
    if (m_kind != ExportKind::Shipping) {
        // Quotations and orders warn about the picture folder when hostPictureFolderNote returns a
        // note.
        if (const QString note = hostPictureFolderNote(hostPictureFolder(c)); !note.isEmpty())
            inform(this, note);
    }
    applyRights();
    const bool isNew = m_openedNew;
    if (!isNew) {
        if (goneUnder())
            return; // voided by another PC since the list read it
        locateHeader();
        // the boxes show the stored row, not the list's older copy of it
        reloadHeaderRow(m_header, m_docNo);
        // A posted document is always read-only: posting is hidden, reversing is offered on
        // shipping documents, and the title gets its posted mark once even when FormShow runs
        // again.
        const bool posted = m_header->value(QStringLiteral("pass")).toBool();
        if (!posted && EditMode != F)
            holdAsRead();
        if (posted) {
            postAction->setVisible(false);
            if (reverseAction)
                reverseAction->setVisible(true);
            if (!windowTitle().contains(kPosted))
                setWindowTitle(windowTitle() + kPosted);
            EditMode = F;
        } else {
            postAction->setVisible(true);
            if (reverseAction)
                reverseAction->setVisible(false);
        }
    }
    // Runs only after rights and posting have settled EditMode.
    setEditable(EditMode != F);
    // setEditable(false) hides 作废, so a posted document shows it again here: a posted document can
    // still be voided.
    if (!isNew && m_header->value(QStringLiteral("pass")).toBool())
        voidAction->setVisible(true);
    // the currency lists of the pages, and the container types
    QStringList currencies;
    {
        QSqlQuery q = c.exec(QStringLiteral("select name from hbzl"));
        while (q.next())
            currencies << q.value(0).toString().trimmed();
    }
    // The price page keeps its selected currency across the refill. Signals are blocked, so
    // clearing and refilling the combo triggers none of the page's handlers.
    if (pricePage) {
        const QString keep = pricePage->cbhbzl->currentText();
        QSignalBlocker b(pricePage->cbhbzl);
        pricePage->cbhbzl->clear();
        pricePage->cbhbzl->addItems(currencies);
        pricePage->cbhbzl->setCurrentText(keep);
    }
    // Only the terms page's currency combo is blocked; the container types are read from pcyh and
    // also trimmed.
    if (termsPage) {
        QSignalBlocker b(termsPage->Cbhbzl);
        termsPage->Cbhbzl->clear();
        termsPage->Cbhbzl->addItems(currencies);
        termsPage->Cbhjtype->clear();
        QSqlQuery q = c.exec(QStringLiteral("select hjtype from pcyh"));
        while (q.next())
            termsPage->Cbhjtype->addItem(q.value(0).toString().trimmed());
    }
    if (!isNew) {
        fillFromHeader();
        openLines(true);
        showOpeningRecalc();
    } else {
        // The new document's number comes from createExportDocument; the header dataset is then
        // either opened on it or has that row refreshed.
        m_docNo = createExportDocument(c, m_kind, QDate::currentDate());
        if (!m_header->isActive())
            locateHeader();
        else
            m_header->refreshRow(m_docNo);
        holdAsRead();
        Edit1->setText(m_docNo);
        // The customer box gets a preset code, which m_partyPending has looked up when the box is
        // first left.
        Edit2->setText(QStringLiteral("1"));
        for (QLineEdit *e : {Edit3, Edit4, Edit9})
            e->clear();
        dateEdit->setText(dateToText(QDate::currentDate()));
        // Quotations and shipping documents start with zero amount and net weight; orders show no
        // totals until recalculated.
        if (m_kind != ExportKind::Order) {
            amountBox->setText(QStringLiteral("0"));
            zzBox->setText(QStringLiteral("0"));
        }
        if (tradeEdit) {
            tradeEdit->clear();
            portEdit->clear();
        }
        // A new order starts with today's delivery date, its own number as contract number, and no
        // currency or employee, which replaces the RMB default.
        if (outDateEdit) {
            outDateEdit->setText(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
            contractEdit->setText(m_docNo);
            currencyEdit->clear();
            Edit16->clear();
        }
        openLines(false);
        // A new document opens with one blank line, which addLineClick records in m_addedLines.
        addLineClick();
        // what the editor itself put into the boxes so far is no one's typing
        m_typing = new HeaderTyping(this);
        // every page's boxes: the terms page's too, which its opening fills
        QList<QWidget *> typedOnly = {Edit3, Edit4, currencyEdit, rateEdit};
        if (termsPage)
            for (QWidget *w : termsPage->findChildren<QWidget *>())
                if (qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w))
                    typedOnly << w;
        m_typing->watch({Edit2, dateEdit, outDateEdit, contractEdit, Edit9, Edit16, tradeEdit, portEdit},
                        typedOnly);
        m_typing->start();
        // the preset customer code is looked up when left, as one typed
        m_partyPending = true;
    }
    // the boxes 退回 writes: those changed since shown, and a new document's presets its header
    // does not hold yet; an empty box writes nothing over a NULL
    delete m_changes;
    // Recreated on each FormShow so tracking starts from what is now shown; after a copy only
    // later edits count.
    m_changes = new HeaderTyping(this);
    m_changes->watch({Edit2, Edit3, Edit4, dateEdit, Edit9, Edit16, currencyEdit, rateEdit, tradeEdit, portEdit,
                    outDateEdit, contractEdit},
                   {});
    m_changes->start();
    // A new document's non-empty presets are marked changed so 退回 stores them. For example, a new
    // order's contract box is touched while its cleared currency box is not.
    if (isNew)
        for (QLineEdit *e : {Edit2, currencyEdit, rateEdit, outDateEdit, contractEdit})
            if (e && !e->text().trimmed().isEmpty())
                m_changes->touch(e);
    // The lines just read count as stored, so leaving a price column does not recalculate until a
    // line changes.
    m_stale = false;
    if (termsPage && PageControl1->indexOf(termsPage) >= 0)
        termsPage->TabSheet2Show();
    else
        Edit2->setFocus();
}

// ---------------------------------------------------------------- header

void ExportEditor::Edit2Exit() {
    // a code typed, or written by the customer window, names the document's customer anew; leaving
    // the box as it was keeps the currency and rate the operator may have set since
    const bool entered = std::exchange(m_customerPicked, false) || Edit2->isModified();
    // Checked after m_customerPicked has been consumed, so a pick made in read-only mode does not
    // linger.
    if (EditMode == F)
        return;
    // passing through the box looks nothing up and writes nothing; a new document's preset code is
    // looked up once
    if (!entered && !std::exchange(m_partyPending, false))
        return;
    // The lookup receives the document number as well as the code typed.
    const ExportCustomer cu = lookupExportCustomer(m_dm.ADOCon, m_kind, m_docNo, Edit2->text());
    // An unknown code aborts an order's command with the code selected for retyping; the other
    // kinds only inform the operator.
    if (!cu.found) {
        inform(this, kNoCustomer);
        if (m_kind == ExportKind::Order) {
            Edit2->selectAll();
            throw Abort();
        }
        return;
    }
    // The header row is reread after the lookup so the dataset reflects what the lookup and the
    // boxes now hold.
    fillCustomer(cu, entered);
    if (m_header->isActive())
        m_header->refreshRow(m_docNo);
}

// Name and contact always follow the customer. Currency and rate change only when the code was
// entered, so merely passing through the box keeps what the operator set.
void ExportEditor::fillCustomer(const ExportCustomer &cu, bool entered) {
    Edit3->setText(cu.name);
    Edit4->setText(cu.persondeal);
    if (!entered)
        return;
    // as the customer window writes them: the typed and the picked customer head the document alike
    currencyEdit->setText(cu.hbzl);
    // The customer's rate is shown with two decimals, e.g. 6.8275 becomes "6.83".
    rateEdit->setText(QString::number(cu.sprate, 'f', 2));
    // Clearing the modified flag stops the next exit without typing from counting as a new entry.
    Edit2->setModified(false);
}

// Reads the header boxes into one ExportBoxes for the document functions. The bill date may come
// back invalid and is checked only where it is used. A blank rate throws through numberOf, so a
// command fails before writing anything.
ExportBoxes ExportEditor::boxes() const {
    ExportBoxes b;
    b.customerId = Edit2->text();
    b.customerName = Edit3->text();
    b.personDeal = Edit4->text();
    b.billDate = parseShortDate(dateEdit->text());
    if (outDateEdit) {
        if (isEmptyDateText(outDateEdit->text())) {
            // an emptied delivery date keeps the stored one, which the order's reminder reads;
            // the box shows it again
            const QString stored =
                m_dm.ADOCon
                    .scalar(QStringLiteral("select outdate from planlist where intno = :p1"),
                            {{QStringLiteral("p1"), m_docNo}})
                    .toString();
            // The first ten characters of the stored text are read as yyyy-MM-dd; a NULL or
            // unreadable value gives an invalid date and leaves the box unchanged.
            b.outDate = QDate::fromString(stored.left(10), QStringLiteral("yyyy-MM-dd"));
            if (b.outDate.isValid())
                outDateEdit->setText(b.outDate.toString(QStringLiteral("yyyy-MM-dd")));
        } else {
            b.outDate = parseShortDate(outDateEdit->text());
            // one that is no date stops the command before anything is written
            if (!b.outDate.isValid())
                throw ConvertError(QStringLiteral("'%1' 不是有效的日期").arg(outDateEdit->text()));
        }
    }
    b.remark = Edit9->text();
    b.employee = Edit16->text();
    b.hbzl = currencyEdit->text();
    b.hbhl = numberOf(rateEdit->text());
    if (contractEdit)
        b.djh = contractEdit->text();
    if (tradeEdit) {
        b.trademeans = tradeEdit->text();
        b.bgport = portEdit->text();
    }
    return b;
}

// Any customer message is shown first. A refusal selects the code and throws Abort. Without a run
// nothing more is shown; with a write, name and contact are updated from the result, and the
// totals always follow a run.
void ExportEditor::showRecalc(const ExportRecalcResult &r) {
    if (!r.customerMessage.isEmpty())
        inform(this, r.customerMessage);
    if (r.refused) {
        Edit2->selectAll();
        throw Abort(); // the command that ran the recalculation stops with it
    }
    if (!r.ran)
        return;
    if (r.written) {
        Edit3->setText(r.boxes.customerName);
        Edit4->setText(r.boxes.personDeal);
    }
    // a read-only order shows the figures as computed, not as stored
    showTotals(r.amount, r.hjss, r.hjsl, r.hjtj, r.hjmz, r.hjzz);
    if (netBox)
        netBox->setText(fixed(r.netAmount, 2));
}

// A read-only quotation or shipping document returns at once. An editable document without the
// modify right returns too. A read-only order goes on with empty boxes and editable false, so the
// recalculation is passed the read-only flag.
void ExportEditor::refreshClick() {
    // read-only quotations and shipping documents are shown as stored; a read-only order is
    // computed for display
    if (EditMode == F && m_kind != ExportKind::Order)
        return;
    if (EditMode != F && !m_mayModify)
        return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    struct Restore {
        ~Restore() { QGuiApplication::restoreOverrideCursor(); }
    } restore;
    ExportBoxes b;
    const bool editable = EditMode != F;
    if (editable)
        b = boxes();
    const ExportRecalcResult r = recalcExportDoc(m_dm.ADOCon, m_kind, m_docNo, b, editable);
    // After a write the document is reread first, so the grid shows stored values when the totals
    // appear. m_changes restarts so 退回 writes only later edits.
    if (r.written)
        reloadDocument();
    showRecalc(r);
    if (r.written) {
        // every box and figure is stored as shown now
        m_stale = false;
        if (m_changes)
            m_changes->start();
    }
}

// An editable document gets a preview of the figures; the read-only branch goes through
// refreshClick, which returns at once for quotations and shipping documents.
void ExportEditor::showOpeningRecalc() {
    // a read-only order is computed for display by 刷新 itself, other read-only documents show
    // their stored figures
    if (EditMode == F) {
        refreshClick();
        return;
    }
    showRecalc(previewExportRecalc(m_dm.ADOCon, m_kind, m_docNo));
}

// Maps each tracked box to its header column and lists those changed since m_changes started.
// Boxes this kind lacks are null and skipped, and before the first FormShow the list is empty.
QStringList ExportEditor::changedColumns() const {
    QStringList out;
    const std::pair<QLineEdit *, const char *> columns[] = {
        {Edit2, "customerid"},  {Edit3, "customername"},  {Edit4, "persondeal"},   {dateEdit, "billdate"},
        {Edit9, "remark"},      {Edit16, "employee"},     {currencyEdit, "hbzl"},   {rateEdit, "hbhl"},
        {tradeEdit, "trademeans"}, {portEdit, "bgport"}, {outDateEdit, "outdate"}, {contractEdit, "djh"}};
    for (const auto &[box, column] : columns)
        if (box && m_changes && m_changes->changed(box))
            out << QString::fromLatin1(column);
    return out;
}

// True when a line was written since the last refresh or any header box changed.
bool ExportEditor::typedSinceStored() const {
    return m_stale || !changedColumns().isEmpty();
}

// ---------------------------------------------------------------- lines

void ExportEditor::addLineClick() {
    if (EditMode == F || !m_mayModify)
        return;
    const QString key = addExportLine(m_dm.ADOCon, m_kind, m_docNo);
    m_addedLines << key;
    m_lines->refresh();
    m_lines->locate(QStringLiteral("intno"), key);
    Edit12->clear();
    Edit12->setFocus();
}

// Removes the current line through the dataset; an empty grid only gets a message.
void ExportEditor::deleteLineClick() {
    if (EditMode == F || !m_mayDelete)
        return;
    if (!m_lines->isActive() || m_lines->isEmpty()) {
        inform(this, kEmptyGrid);
        return;
    }
    m_lines->deleteRecord();
}

// The typed code fills the current line, the document is recalculated, and the cursor lands on the
// price of a quotation or on cartons otherwise; m_recalcBusy keeps that move from triggering the
// column handler. The code is not trimmed, so only a truly empty box is refused here.
void ExportEditor::Edit12Enter() {
    if (EditMode == F)
        return;
    const QString code = Edit12->text();
    if (code.isEmpty()) {
        inform(this, QStringLiteral("请输入公司编号或条形码！"));
        return;
    }
    if (!m_lines->isActive() || m_lines->isEmpty()) {
        inform(this, kNoLine);
        return;
    }
    const QVariantMap f = sampleLineFields(m_dm.ADOCon, m_kind, code);
    if (f.isEmpty()) {
        inform(this, QStringLiteral("查无此公司编号或产品条码！"));
        Edit12->selectAll();
        return;
    }
    setCurrentLineFields(f);
    refreshClick();
    const int row = qMax(0, m_lines->recNo());
    m_recalcBusy = true;
    DBGrid1->setCurrentIndex(m_model->index(
        row,
        m_model->columnOf(m_kind == ExportKind::Quotation ? QStringLiteral("dj") : QStringLiteral("ss"))));
    m_recalcBusy = false;
    DBGrid1->setFocus();
}

void ExportEditor::gridDblClick() {
    if (EditMode == F)
        return;
    if (!m_lines->isActive() || m_lines->isEmpty()) {
        inform(this, kNoLine);
        return;
    }
    // the catalogue is found by its class name and fills the current line through the line interface
    // one catalogue at a time: a second would share its list and empty it on closing
    if (auto *open = qobject_cast<TFrkcsp *>(WindowRegistry::instance().find(QStringLiteral("TFrkcsp")))) {
        open->pickFor(this, exportWindow(m_kind).callerCode);
        open->show();
        open->raise();
        open->activateWindow();
        return;
    }
    OpenRequest request;
    request.callerCode = exportWindow(m_kind).callerCode;
    CommandTable::instance().run(QStringLiteral("TFrkcsp"), this, request);
}

// Each call opens a new customer window on its own rows of the customer table; m_customerPicker is
// what Edit2Changed checks before taking a code written into the box as picked.
void ExportEditor::openCustomerPicker() {
    if (EditMode == F)
        return;
    if (m_kind == ExportKind::Order)
        Edit2->setFocus();
    auto *w = new TFrcustomer(m_dm, this, ownRows(m_dm.Aqcustomer, QStringLiteral("SELECT * from customer"), nullptr),
                              exportWindow(m_kind).callerCode);
    m_customerPicker = w;
    w->dataset()->open();
    w->show();
}

void ExportEditor::Edit2Changed() {
    // the code written by the customer picker is looked up at once, as leaving the box would;
    // typing into the box (which marks it modified) is looked up when it is left
    if (!m_customerPicker || Edit2->isModified() || EditMode == F)
        return;
    // Marks the change as a pick, so Edit2Exit treats it as entered and takes the customer's
    // currency and rate.
    m_customerPicked = true;
    guarded([this] { Edit2Exit(); });
}

void ExportEditor::openEmployeePicker() {
    if (EditMode == F)
        return;
    // The shared employee dataset is reset to the whole table before the window shows it.
    auto *w = new TFremployee(m_dm, this, exportWindow(m_kind).callerCode);
    m_dm.AQemployee->close();
    m_dm.AQemployee->setSql(QStringLiteral("SELECT * from employee"));
    m_dm.AQemployee->open();
    w->show();
}

void ExportEditor::openKeptSamplePicker() {
    // the customer window shows what the customer view right keeps from this operator, as the
    // customer pages do
    if (EditMode == F || !m_mayCustomers)
        return;
    if (!m_lines->isActive() || m_lines->isEmpty()) {
        inform(this, kNoLine);
        return;
    }
    auto *w = new TFrcustomer(m_dm, this, ownRows(m_dm.Aqcustomer, QStringLiteral("SELECT * from customer"), nullptr),
                              exportWindow(m_kind).callerCode);
    w->dataset()->open();
    w->show();
}

// Quotations only, editable, with a current line. The editor is disabled while the product window
// runs on the history rows; if the command does not open it, the editor is enabled again and those
// rows are closed.
void ExportEditor::openHistoryBrowser() {
    if (m_kind != ExportKind::Quotation)
        return;
    if (!m_lines->isActive() || m_lines->isEmpty()) {
        inform(this, kNoLine);
        return;
    }
    if (currentLineKey().isEmpty() || EditMode == F)
        return;
    historyPage->showPage();
    setEnabled(false);
    OpenRequest request;
    request.callerCode = CallerCodes::SupplierStatement;
    if (!CommandTable::instance().run(QStringLiteral("TFrcproduct"), this, request)) {
        setEnabled(true);
        historyPage->rows()->close();
        return;
    }
    // the prices stay out of sight there as they do in this editor: the columns of its amounts rule
    const AmountsRule *rule =
        amountsHiddenFor(m_dm.ADOCon, session().OperatorNo, exportWindow(m_kind).editorRights, objectName());
    // For each grid in the product window bound to the history rows, the amounts rule's price
    // columns are hidden; a field the grid lacks (columnOf below zero) is skipped.
    if (rule)
        for (QWidget *w : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            if (w->inherits("mx::TFrcproduct"))
                for (QTableView *grid : w->findChildren<QTableView *>())
                    if (auto *model = qobject_cast<DatasetModel *>(grid->model()); model && model->dataset() == historyPage->rows())
                        for (const QString &f : rule->lines)
                            if (const int col = model->columnOf(f); col >= 0)
                                grid->setColumnHidden(col, true);
}

// The export caption depends on the kind; the history pick exists only on quotations and the
// kept-sample pick needs edit mode. Orders add layout design and reset items, enabled only for an
// operator holding the administrator need.
QMenu *ExportEditor::makePopup() {
    auto *m = new QMenu(this);
    // the export of the lines is not governed by the grid's rights; the prices are (exportLinesClick)
    const QString excel = m_kind == ExportKind::Quotation ? QStringLiteral("导出报价单到EXCEL")
                          : m_kind == ExportKind::Order   ? QStringLiteral("导出资料到EXCEL")
                                                          : QStringLiteral("导出到EXCEL");
    m->addAction(excel, this, [this] { guarded([this] { exportLinesClick(this); }); });
    if (m_kind == ExportKind::Quotation)
        m->addAction(QStringLiteral("到历史报价选取"), this, [this] {
             guarded([this] { openHistoryBrowser(); });
         })->setEnabled(m_mayCustomers);
    m->addAction(QStringLiteral("到客户留底样品选取"), this, [this] {
         guarded([this] { openKeptSamplePicker(); });
     })->setEnabled(EditMode != F && m_mayCustomers);
    if (m_kind == ExportKind::Order) {
        m->addSeparator();
        // the office's layouts are the administrator's to design or bring back
        const bool layouts = holdsNeed(m_dm.ADOCon, session().OperatorNo, work::Administrator);
        const std::pair<const char *, QString> designs[] = {
            {"设计订货单", kOrderLayout}, {"设计客户订单", kCustomerSheetLayout}, {"设计厂家定单", kFactorySheetLayout}};
        for (const auto &[caption, file] : designs)
            m->addAction(QString::fromUtf8(caption), this, [this, file] {
                 guarded([this, file] { designOrderLayout(this, file); });
             })->setEnabled(layouts);
        const std::pair<const char *, QString> restores[] = {{"订货单使用默认样式", kOrderLayout},
                                                            {"客户订单使用默认样式", kCustomerSheetLayout},
                                                            {"厂家定单使用默认样式", kFactorySheetLayout}};
        for (const auto &[caption, file] : restores)
            m->addAction(QString::fromUtf8(caption), this, [this, file] {
                 guarded([this, file] { restoreOrderLayout(this, file); });
             })->setEnabled(layouts);
    }
    return m;
}

// The box is made writable for the picker and its read-only state restored on both the normal and
// the exception path, so a read-only box never stays writable.
void ExportEditor::dateDblClick(QLineEdit *field) {
    if (EditMode == F || m_kind == ExportKind::Shipping)
        return;
    const bool ro = field->isReadOnly();
    field->setReadOnly(false);
    try {
        pickDateInto(field);
    } catch (...) {
        field->setReadOnly(ro);
        throw;
    }
    field->setReadOnly(ro);
}

// Always accepts a read-only shipping document. Otherwise an empty or parseable date passes;
// anything else is reported and focus goes back to the box.
bool ExportEditor::checkDateField(QLineEdit *field) {
    if (m_kind == ExportKind::Shipping && EditMode == F)
        return true;
    const QString text = field->text();
    if (isEmptyDateText(text) || parseShortDate(text).isValid())
        return true;
    inform(this, text + QStringLiteral("是无效日期!"));
    field->setFocus();
    return false;
}

void ExportEditor::moveGridCell(int row, int column) {
    DBGrid1->setFocus();
    DBGrid1->setCurrentIndex(m_model->index(row, column));
}

// For quotations, Enter on volume moves to the next row's name unless on the last row, and Enter
// on a typed price adds a line. For other kinds, cartons go to price on the same row and a typed
// price adds a line. On shipping documents, quantity goes to the next row's item number. For
// example, Enter on an order's cartons in row 2 lands on row 2's price.
void ExportEditor::gridEnter() {
    if (EditMode == F)
        return;
    const QModelIndex i = DBGrid1->currentIndex();
    const QString field = m_model->fieldAt(i.column());
    const int row = qMax(0, i.row());
    const bool last = row >= m_model->rowCount() - 1;
    if (m_kind == ExportKind::Quotation) {
        if (field == QLatin1String("sptj")) {
            if (!last)
                moveGridCell(row + 1, m_model->columnOf(QStringLiteral("spmc")));
        } else if (field == QLatin1String("dj") && currentLineTyped()) {
            addLineClick();
        }
        return;
    }
    // Enter through the price of a line nothing was typed into starts no new line
    if (field == QLatin1String("ss"))
        moveGridCell(row, m_model->columnOf(QStringLiteral("dj")));
    else if (field == QLatin1String("dj") && currentLineTyped())
        addLineClick();
    else if (m_kind == ExportKind::Shipping && field == QLatin1String("sl") && !last)
        moveGridCell(row + 1, m_model->columnOf(QStringLiteral("sphh")));
}

// Saving a page counts as typing into the new document, so 退回 does not discard it as unfilled.
void ExportEditor::pageSaved() {
    if (m_typing)
        m_typing->markTyped();
}

void ExportEditor::showFirstPage() {
    PageControl1->setCurrentWidget(firstPage);
}

// ---------------------------------------------------------------- commands

OperatorPrompts ExportEditor::prompts() {
    return widgetPrompts(this);
}

// boxes() can throw before anything is posted. A refusal caused by the document being voided
// elsewhere stops without rereading; any outcome other than cancellation rereads the document
// before the messages, and a completed post closes the editor.
void ExportEditor::postClick() {
    if (!m_mayPost || !m_mayModify || !postAction->isVisible())
        return;
    const ExportActionResult r =
        postExportDoc(m_dm.ADOCon, m_kind, m_docNo, boxes(), EditMode != F, session(), prompts());
    // refused because another PC voided it meanwhile, not because it is posted
    if (r.outcome == ExportOutcome::Refused && goneUnder())
        return;
    if (r.outcome != ExportOutcome::Cancelled)
        reloadDocument();
    if (!r.lookupMessage.isEmpty())
        inform(this, r.lookupMessage);
    if (!r.message.isEmpty())
        inform(this, r.message);
    if (r.customerRefused)
        selectCustomerCode();
    if (r.done())
        closeEditor();
}

// Brings the first page forward, if rights left it, so the code box can take focus with its text
// selected.
void ExportEditor::selectCustomerCode() {
    if (PageControl1->indexOf(firstPage) >= 0)
        PageControl1->setCurrentWidget(firstPage);
    Edit2->setFocus();
    Edit2->selectAll();
}

// Shipping documents only; a completed reversal rereads the document and closes the editor.
void ExportEditor::reverseClick() {
    if (!reverseAction || !m_mayPost || !reverseAction->isVisible())
        return;
    const ExportActionResult r = reverseShippingDoc(m_dm.ADOCon, m_docNo, Edit2->text(), prompts());
    if (!r.message.isEmpty())
        inform(this, r.message);
    if (r.customerRefused)
        selectCustomerCode();
    if (r.done()) {
        reloadDocument();
        closeEditor();
    }
}

void ExportEditor::voidClick() {
    if (!m_mayDelete || !voidAction->isVisible())
        return;
    // A wrong password is shown as a warning; other messages as information. A completed void
    // closes the lines, refreshes the header row and closes the editor.
    const ExportActionResult r = voidExportDoc(m_dm.ADOCon, m_kind, m_docNo, session(), m_openedNew, prompts());
    if (r.outcome == ExportOutcome::WrongPassword)
        warn(this, r.message);
    else if (!r.message.isEmpty())
        inform(this, r.message);
    if (r.done()) {
        m_lines->close();
        if (m_header->isActive())
            m_header->refreshRow(m_docNo);
        closeEditor();
    }
}

// The copy's number becomes m_docNo, so the watch's callbacks and every later command follow the
// copy. The title loses its posted mark and the dates become today. m_openedNew is cleared, so 退回
// never discards the copy as unfilled.
void ExportEditor::copyClick() {
    if (!m_mayModify || !m_mayCopy)
        return;
    const QDate today = QDate::currentDate();
    const QString no = copyExportDoc(m_dm.ADOCon, m_kind, m_docNo, boxes(), today, session().OperatorNo);
    m_docNo = no;
    if (m_header->isActive())
        m_header->refreshRow(no);
    else
        locateHeader();
    const int posted = windowTitle().indexOf(kPosted);
    if (posted >= 0)
        setWindowTitle(windowTitle().left(posted));
    Edit1->setText(no);
    dateEdit->setText(dateToText(today));
    if (outDateEdit)
        outDateEdit->setText(today.toString(QStringLiteral("yyyy-MM-dd")));
    m_openedNew = false;
    // the copy's lines are its own, none of them this editor's blank line
    m_addedLines.clear();
    openLines(true);
    // the opening routine shows the copy as an existing, unposted document; the operator's 转抄
    // stores it worked out
    FormShow();
    // The recalculation stores the copy's figures worked out after FormShow has shown it as an
    // existing unposted document.
    refreshClick();
}

// A quotation becomes a new order and the editor stays open. An order becomes a shipping document
// and the editor closes, along with the list it was opened from. The opener is held in a QPointer
// across closeEditor, so a list already gone is skipped.
void ExportEditor::convertClick() {
    if (!m_mayModify || !m_mayConvert || !convertAction)
        return;
    const QDate today = QDate::currentDate();
    if (m_kind == ExportKind::Quotation) {
        copyQuotationToOrder(m_dm.ADOCon, m_docNo, boxes(), today, session().OperatorNo);
        inform(this, QStringLiteral("该报价单已转抄到订货单,请到订货单查询打开新单."));
        return;
    }
    if (m_kind != ExportKind::Order)
        return;
    copyOrderToShipping(m_dm.ADOCon, m_docNo, boxes(), today, session().OperatorNo);
    inform(this, QStringLiteral("该订货单已转抄到出货单,请到出货单查询打开新单."));
    QPointer<QWidget> list = m_fromList ? m_opener : nullptr;
    closeEditor();
    if (list)
        list->close();
}

// Only edit mode writes anything. A new document whose header nobody typed into, which still has
// lines, is first offered to discardUnfilledNewExportDoc. An order without lines is only reported
// and nothing is saved. A new quotation or shipping document without lines loses its header.
// Otherwise only the changed columns are written.
void ExportEditor::quitClick() {
    if (EditMode == T) {
        if (m_lines->isActive() && !m_lines->isEmpty())
            m_lines->first();
        // a new document nobody filled leaves no empty numbered document behind, where the
        // operator may delete (one whose lines were all deleted is the next case's); one whose
        // header was typed into stays as stored
        if (m_openedNew && m_mayDelete && m_typing && !m_typing->typed() &&
            exportLineCount(m_dm.ADOCon, m_kind, m_docNo) > 0 &&
            discardUnfilledNewExportDoc(m_dm.ADOCon, m_kind, m_docNo)) {
            if (m_header->isActive())
                m_header->refreshRow(m_docNo);
            closeEditor();
            return;
        }
        const bool noLines = exportLineCount(m_dm.ADOCon, m_kind, m_docNo) == 0;
        if (noLines && m_kind == ExportKind::Order)
            inform(this, QStringLiteral("该单据为空白单据！"));
        if (noLines && m_kind != ExportKind::Order && m_openedNew) {
            // a document of this editor's own making that lost every line goes; a stored one, with
            // its number, port, freight and note, goes by 作废 alone
            deleteExportHeader(m_dm.ADOCon, m_kind, m_docNo);
            if (m_header->isActive())
                m_header->refreshRow(m_docNo);
        } else if (!noLines || m_kind != ExportKind::Order) {
            if (m_lines->isActive() && !m_lines->isEmpty())
                m_lines->first();
            // what the operator changed is written, and nothing else (a NULL left as shown stays)
            const QStringList columns = changedColumns();
            if (!columns.isEmpty()) {
                ExportBoxes b = boxes();
                // An invalid bill date stops the save only when the date box is one of the changed
                // columns.
                if (columns.contains(QStringLiteral("billdate")) && !b.billDate.isValid())
                    throw ConvertError(QStringLiteral("'%1' 不是有效的日期").arg(dateEdit->text()));
                saveExportHeader(m_dm.ADOCon, m_kind, m_docNo, b, columns);
                if (m_header->isActive())
                    m_header->refreshRow(m_docNo);
            }
        }
    }
    closeEditor();
}

// Setting m_allowClose first is what lets closeEvent accept.
void ExportEditor::closeEditor() {
    m_allowClose = true;
    close();
}

// Closing re-enables the opener, releases the list's datasets from the watch, and clears gone
// during the closing's own reads so they run, restoring it afterwards. Empty lines this editor
// added are deleted only when the document was not voided meanwhile and the operator holds the
// modify right.
void ExportEditor::closeEvent(QCloseEvent *e) {
    // no close box: the editor is left through 退回 or by its commands
    if (!m_allowClose) {
        e->ignore();
        return;
    }
    m_watch.sayUnsaid();
    // the window that opened it: the list, or the customer window of the history pages
    if (m_opener)
        m_opener->setEnabled(true);
    else if (auto *w = qobject_cast<QWidget *>(editorOpener(exportWindow(m_kind).listClass)))
        w->setEnabled(true);
    // the list's datasets are the list's again; the closing's own work still holds the document
    m_watch.unwatch(m_lines);
    m_watch.unwatch(m_header);
    const bool gone = m_watch.gone;
    m_watch.gone = false; // the closing's own reads run
    guarded([this, gone] {
        if ((gone || m_openedNew) && m_header->isActive())
            m_header->refreshRow(m_docNo);
        m_lines->close();
        historyPage->rows()->close();
        // a voided document's number may already be another PC's new document; an operator who
        // may not change the document leaves its lines as they are
        if (!gone && allowed(m_dm.ADOCon, exportEditorRights(m_kind), Right::Modify))
            deleteEmptyExportLines(m_dm.ADOCon, m_kind, m_docNo, m_addedLines);
    });
    m_watch.gone = gone;
    releasePrintOptions();
    e->accept();
}

// Leaving a box for another control, while visible and not closing, runs the customer lookup, the
// date check, or sets an empty rate to "0" so numberOf does not throw later. Entering the code box
// moves to the last line. Double clicks open the pickers.
bool ExportEditor::eventFilter(QObject *o, QEvent *e) {
    const QEvent::Type t = e->type();
    if (t == QEvent::FocusOut) {
        const bool leaving = leavesForControl(e);
        if (leaving && !m_allowClose && isVisible()) {
            if (o == Edit2)
                guarded([this] { Edit2Exit(); });
            else if (o == dateEdit || o == outDateEdit)
                guarded([this, o] { checkDateField(static_cast<QLineEdit *>(o)); });
            else if (o == rateEdit && rateEdit->text().isEmpty())
                rateEdit->setText(QStringLiteral("0"));
        }
    } else if (t == QEvent::FocusIn && o == Edit12) {
        if (m_lines->isActive() && !m_lines->isEmpty())
            m_lines->last();
    } else if (t == QEvent::MouseButtonDblClick) {
        if (o == Edit2) {
            guarded([this] { openCustomerPicker(); });
            return true;
        }
        if (o == Edit16) {
            guarded([this] { openEmployeePicker(); });
            return true;
        }
        if ((o == dateEdit || o == outDateEdit) && m_kind != ExportKind::Shipping) {
            guarded([this, o] { dateDblClick(static_cast<QLineEdit *>(o)); });
            return true;
        }
    } else if (t == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        const bool enter = isEnterKey(k);
        // On the grid, Insert is swallowed, Down on the last row is swallowed, and Enter goes to
        // gridEnter; other keys reach the view.
        if (o == DBGrid1) {
            if (k->key() == Qt::Key_Insert)
                return true;
            if (k->key() == Qt::Key_Down && DBGrid1->currentIndex().row() >= m_model->rowCount() - 1)
                return true;
            if (enter) {
                guarded([this] { gridEnter(); });
                return true;
            }
            return false;
        }
        if (enter) {
            if (o == Edit12) {
                guarded([this] { Edit12Enter(); });
                return true;
            }
            // Enter moves along a fixed chain of header boxes that differs per kind; a quotation
            // goes from number to customer code to the code box. A box with no successor, such as
            // an order's contact box, falls through to the default handling.
            QWidget *to = nullptr;
            const bool order = m_kind == ExportKind::Order;
            if (o == Edit1)
                to = Edit2;
            else if (o == Edit2)
                to = Edit12;
            else if (o == Edit3)
                to = Edit4;
            else if (o == Edit4 && !order)
                to = dateEdit;
            else if (o == dateEdit && !order)
                to = Edit9;
            else if (o == Edit9)
                to = Edit1;
            else if (o == tradeEdit || o == portEdit)
                to = Edit2;
            else if (order && o == currencyEdit)
                to = Edit9;
            else if (m_kind == ExportKind::Shipping && o == rateEdit)
                to = dateEdit;
            if (to) {
                to->setFocus(Qt::TabFocusReason);
                return true;
            }
        }
    }
    return QWidget::eventFilter(o, e);
}

} // namespace mx

namespace mx {

// Shipping and any kind the switch does not name get the shipping editor.
ExportEditor *createExportEditor(Tfrdm &dm, ExportKind kind, QWidget *opener, bool fromList,
                                 const OpenRequest &request) {
    switch (kind) {
    case ExportKind::Quotation:
        return new Tfrbjdetail(dm, opener, fromList, request);
    case ExportKind::Order:
        return new Tfrplandetail(dm, opener, fromList, request);
    case ExportKind::Shipping:
        break;
    }
    return new Tfroutwdetail(dm, opener, fromList, request);
}

} // namespace mx
