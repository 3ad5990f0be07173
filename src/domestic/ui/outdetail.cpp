/*
 * Provides the editor window for the five domestic document kinds (sales, sales return, domestic
 * order, purchase and purchase return), with the header boxes on top, a grid over the line dataset
 * m_lines in the middle, and the totals in the footer. Labels, boxes and grid columns depend on
 * customerSide() and on the kind. FormShow opens a stored document or creates a new one, applies
 * the operator's rights and sets the editable state. Tool bar, menu and key handlers all run
 * through guarded(). Shared flags tie the steps together: m_stale marks lines written since the
 * last 刷新, and m_edits and m_typing track which header boxes the operator changed. quitClick
 * writes the changed boxes back, and closeEvent removes the empty lines this editor added.
 */
#include "outdetail.h"

#include "admin/period.h"
#include "admin/rights.h"
#include "admin/ui/admindialogs.h"
#include "admin/ui/maintenance.h"
#include "kit/ui/combochoice.h"
#include "catalogue/ui/kcsp.h"
#include "catalogue/ui/provider.h"
#include "data/connection.h"
#include "data/dataset.h"
#include "data/datasetmodel.h"
#include "data/dm.h"
#include "data/errors.h"
#include "data/format.h"
#include "data/schema.h"
#include "domestic/copying.h"
#include "domestic/document.h"
#include "domestic/posting.h"
#include "domestic/reversal.h"
#include "domestic/ui/printdomestic.h"
#include "kit/ui/amountboxes.h"
#include "kit/ui/documentwindow.h"
#include "kit/ui/headertyping.h"
#include "partners/ui/bank.h"
#include "partners/ui/customer.h"
#include "partners/ui/employee.h"
#include "partners/ui/freight.h"
#include "shell/dateformat.h"
#include "shell/protocols.h"
#include "shell/session.h"
#include "shell/ui/pickdate.h"
#include "shell/ui/prompts.h"
#include "shell/ui/windowkit.h"

#include <QAction>
#include <QApplication>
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
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

namespace mx {

namespace {
// EditMode holds T or F. F makes every handler that checks it return early and leaves the grid and
// boxes read-only.
const QString T = QStringLiteral("T");
const QString F = QStringLiteral("F");
// Shown when code entry or a customer-side double click finds the grid empty or finds the
// carry-over line current.
const QString kNoLine = QStringLiteral("明细表中的没有记录,请先按新增！");

// Fixed-point text with the given decimals. For example, fixed(12.5, 2) gives "12.50" and
// fixed(12.0, 0) gives "12". Money totals use 2 decimals, counts use 0 and rates use 1.
QString fixed(double v, int decimals) {
    return QString::number(v, 'f', decimals);
}

// The code handed to every picker this editor opens, so that the picker knows which kind of editor
// called it. Any other kind gives 0.
int callerCodeOf(DocKind k) {
    switch (k) {
    case DocKind::Sales:
        return CallerCodes::Sales;
    case DocKind::Purchase:
        return CallerCodes::Purchase;
    case DocKind::DomesticOrder:
        return CallerCodes::DomesticOrder;
    case DocKind::SalesReturn:
        return CallerCodes::SalesReturn;
    case DocKind::PurchaseReturn:
        return CallerCodes::PurchaseReturn;
    default:
        return 0;
    }
}

// Maps the document kind to the print layout. Sales, and any kind not listed, print as sales.
DomesticKind printKindOf(DocKind k) {
    switch (k) {
    case DocKind::Purchase:
        return DomesticKind::Purchase;
    case DocKind::DomesticOrder:
        return DomesticKind::DomesticOrder;
    case DocKind::SalesReturn:
        return DomesticKind::SalesReturn;
    case DocKind::PurchaseReturn:
        return DomesticKind::PurchaseReturn;
    default:
        return DomesticKind::Sales;
    }
}

// Uses the same parser that rateChanged calls, and rateChanged catches a ConvertError from it.
// Callers that don't catch that error leave it to the surrounding guarded() call.
double numberOf(const QString &text) { return parseNumberText(text); }

// One column of the line grid: the dataset field it shows, its header title, and whether the cell
// is read-only.
struct GridCol {
    const char *field;
    const char *title;
    bool ro;
};
} // namespace

// Builds the whole window but reads no document. FormShow does that later, deciding from
// m_openedNew whether to open the number in m_docNo or to create a new document.
DomesticEditor::DomesticEditor(Tfrdm &dm, DocKind kind, QWidget *list, const OpenRequest &request)
    : DocumentEditorBase(dm, list, docKind(kind).editorClass, docKind(kind).editorCaption,
                         docKind(kind).headerTable, docKind(kind).lineTable),
      m_kind(kind), m_openedNew(request.newDocument) {
    m_docNo = request.docNo;
    const bool cust = customerSide();
    const bool purchase = kind == DocKind::Purchase;
    const bool purchaseReturn = kind == DocKind::PurchaseReturn;
    resize(800, 562);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // Wraps each tool bar handler in guarded(). An exception from a handler then goes to guarded's
    // handling and never leaves the Qt slot; pickerWrites relies on guarded returning after a
    // throw.
    auto add = [this](const QString &text, const QString &hint, void (DomesticEditor::*f)()) {
        QAction *a = ToolBar1->addAction(text, this, [this, f] { guarded([this, f] { (this->*f)(); }); });
        if (!hint.isEmpty())
            a->setToolTip(hint);
        return a;
    };
    ToolButton1 =
        add(kind == DocKind::DomesticOrder ? QStringLiteral("  新增&A ") : QStringLiteral("  新增&A  "),
            QStringLiteral("新增"), &DomesticEditor::addLineClick);
    ToolButton2 = add(QStringLiteral("删除&D"), {}, &DomesticEditor::deleteLineClick);
    ToolButton3 = add(QStringLiteral("刷新&R"), {}, &DomesticEditor::refreshClick);
    ToolButton4 = add(QStringLiteral("过帐&O"), {}, &DomesticEditor::postClick);
    ToolButton9 = add(QStringLiteral("冲数"), {}, &DomesticEditor::reverseClick);
    // Hidden at first. FormShow hands it to showPostedState together with the 过帐 button, so the
    // posted state decides which of the two is offered.
    ToolButton9->setVisible(false);
    ToolButton6 = add(QStringLiteral("作废&C"), QStringLiteral("抹帐"), &DomesticEditor::voidClick);
    ToolButton7 = add(QStringLiteral("打印&P"), {}, &DomesticEditor::printClick);
    // what 转抄 and 转抄到销售 read from the boxes; a rate that is no number stops them before any write
    auto copySource = [this] {
        // The lambda is copied into both copy actions and runs at click time. It therefore
        // captures the boxes as they are when clicked, not as they were when the window was built.
        CopySource src;
        src.docNo = m_docNo;
        src.editor = editorState();
        src.rebate = numberOf(ComboBox1->currentText());
        src.summary = Edit9->text();
        return src;
    };
    ToolButton8 = ToolBar1->addAction(QStringLiteral("转抄"), this, [this, copySource] {
        guarded([this, copySource] {
            // applyRights clears m_mayCopy when the operator may not edit or may not make
            // documents in the lists. The handler checks it as well as relying on the disabled
            // button.
            if (!m_mayCopy)
                return;
            CopyResult r;
            try {
                // A Refusal is answered here. Any other exception leaves through guarded(), and
                // the editor stays on the source document.
                r = copyDocument(m_dm.ADOCon, m_kind, copySource(), session(), QDate::currentDate());
            } catch (const Refusal &refusal) {
                inform(this, refusal.message()); // nothing written
                return;
            }
            // From here on the editor shows the copy. Clearing m_openedNew keeps quitClick and
            // closeEvent from treating the copy as a new document of this editor's making.
            m_docNo = r.number;
            m_openedNew = false;
            Edit1->setText(m_docNo);
            Edit6->setText(dateToText(QDate::currentDate()));
            reloadHeader();
            openLines();
            // Drops the posted mark from the title. For example, a title ending in "(已过帐)" loses
            // that suffix, because the copy is unposted.
            const int posted = windowTitle().indexOf(QStringLiteral("(已过帐)"));
            if (posted >= 0)
                setWindowTitle(windowTitle().left(posted));
            if (!r.recalc.partyMessage.isEmpty())
                inform(this, r.recalc.partyMessage);
            // reopened on the copy: unposted, so editable
            FormShow();
        });
    });
    // Only kinds that canCopy accepts show 转抄. The button exists for every kind, so applyRights
    // can always disable it.
    ToolButton8->setVisible(canCopy(kind));
    if (kind == DocKind::DomesticOrder) {
        ToolButton10 = ToolBar1->addAction(QStringLiteral("转抄到销售"), this, [this, copySource] {
            guarded([this, copySource] {
                if (!m_mayConvert)
                    return;
                convertOrderToSales(m_dm.ADOCon, copySource(), session(), QDate::currentDate());
                // a closed header dataset is not refreshed by the closing, so both windows go
                m_header->close();
                inform(this, kConvertedToSales);
                // The list pointer is read before closeEditor, and the list is closed after the
                // editor.
                QWidget *list = m_list;
                closeEditor();
                if (list)
                    list->close();
            });
        });
    }
    ToolButton11 = add(QStringLiteral("退回&Q"), {}, &DomesticEditor::quitClick);

    // header
    QWidget *headBox = nullptr;
    QGridLayout *head = boxedGrid(this, headBox, 3);
    // m_labels collects the label placed beside each box, which lets hideWithLabels hide a box
    // together with its label further down.
    LabelledGrid grid(this, head, m_labels);
    auto edit = [&grid](const QString &name, const QString &label, int row, int col, int span = 1) {
        return grid.edit(name, label, row, col, span);
    };
    auto combo = [&grid](const QString &name, const QString &label, int row, int col) {
        return grid.combo(name, label, row, col);
    };
    Edit1 = edit(QStringLiteral("Edit1"), QStringLiteral("单  号"), 0, 0);
    Edit1->setReadOnly(true);
    Edit6 = edit(QStringLiteral("Edit6"), QStringLiteral("日期"), 0, 1);
    Edit6->setToolTip(cust ? QStringLiteral("双击可选取日期") : QStringLiteral("双击选取日期"));
    // Stays read-only until setEditable opens it. A double click opens the date picker through the
    // event filter.
    Edit6->setReadOnly(true);
    Edit17 = edit(QStringLiteral("Edit17"), QStringLiteral("自定单号"), 0, 2);
    Edit17->setReadOnly(true);
    // ComboBox3 exists only on the customer side. Every later use tests it for null.
    if (cust)
        ComboBox3 = combo(QStringLiteral("ComboBox3"), QStringLiteral("币种"), 0, 3);

    Edit2 = edit(QStringLiteral("Edit2"), cust ? QStringLiteral("客户号") : QStringLiteral("供应商号"), 1, 0);
    Edit2->setToolTip(cust ? QStringLiteral("双击进入客户表") : QStringLiteral("双击进入供应商表"));
    if (cust) {
        // the customer picker opens from here and from a double click
        partyButton = new QToolButton(this);
        partyButton->setText(QStringLiteral("…"));
        auto *cell = new QWidget(this);
        auto *h = new QHBoxLayout(cell);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(1);
        // Edit2 is taken out of the grid and put back inside a cell together with the picker
        // button, so the two share one grid cell.
        head->removeWidget(Edit2);
        h->addWidget(Edit2, 1);
        h->addWidget(partyButton);
        head->addWidget(cell, 1, 1);
    }
    Edit3 = edit(QStringLiteral("Edit3"),
                 purchase ? QStringLiteral("供货商名")
                          : (cust ? QStringLiteral("客户名") : QStringLiteral("供应商名")),
                 1, 1);
    Edit4 = edit(QStringLiteral("Edit4"), cust ? QStringLiteral("联系人") : QStringLiteral("结帐号"), 1, 2);
    Edit16 = edit(QStringLiteral("Edit16"), QStringLiteral("负责人"), 1, 3);
    Edit16->setToolTip(QStringLiteral("双击进入员工表"));

    Edit9 = edit(QStringLiteral("Edit9"), QStringLiteral("摘要"), 2, 0, 2);
    ComboBox1 = combo(QStringLiteral("ComboBox1"), QStringLiteral("折率(%)"), 2, 2);
    ComboBox1->addItems({"100", "98", "95", "90", "85", "80", "60", "50"});
    ComboBox1->setCurrentText(QStringLiteral("100"));
    Edit10 =
        edit(QStringLiteral("Edit10"), cust ? QStringLiteral("收款银行") : QStringLiteral("付款银行"), 2, 3);
    // A purchase return starts with an empty bank box. Other kinds show this preset until FormShow
    // replaces it with the new document's bank id.
    Edit10->setText(purchaseReturn ? QString() : QStringLiteral("101"));
    if (cust) {
        ComboBox2 = combo(QStringLiteral("ComboBox2"), QStringLiteral("税率(%)"), 3, 3);
        if (kind == DocKind::SalesReturn)
            ComboBox2->addItems({"1", "2", "3", "5"});
        else
            ComboBox2->addItems({"0", "1", "2", "3", "5", "10", "15", "20"});
        ComboBox2->setCurrentText(QStringLiteral("0"));
    }
    // ComboBox2 is null on the supplier side and is skipped. The validator allows only digits and
    // dots, so text such as "1..5" still gets through; rateChanged catches the ConvertError that
    // such text raises.
    for (QComboBox *c : {ComboBox1, ComboBox2}) {
        if (!c)
            continue;
        c->lineEdit()->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), c));
        // The filters let a focus change leaving an empty box reach rateLeft, which puts "0"
        // there.
        c->installEventFilter(this);
        c->lineEdit()->installEventFilter(this);
        keepChoiceOnEnter(c);
        const bool discount = c == ComboBox1;
        // only the operator's own rate goes to the lines (typed, or chosen from the list): a rate
        // the program shows ("0" in a box left empty, the rate 刷新 finds) rewrites none
        auto chosen = [this, discount] { guarded([this, discount] { rateChanged(discount); }); };
        // In Qt, activated and textEdited fire only on user action. That is why setCurrentText
        // calls from fillFromHeader, showRecalc and rateLeft never rewrite the lines.
        connect(c, &QComboBox::activated, this, chosen);
        connect(c->lineEdit(), &QLineEdit::textEdited, this, chosen);
    }

    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setToolTip(cust ? QStringLiteral("要选择商品,双击某行进入商品表")
                             : QStringLiteral("双击某列可进入下级表"));
    // The model reads and writes m_lines directly. Its columns come from buildGrid, which runs
    // next.
    m_model = new DatasetModel(m_lines, this);
    DBGrid1->setModel(m_model);
    buildGrid();

    QWidget *footBox = nullptr;
    QGridLayout *foot = boxedGrid(this, footBox, 3);
    LabelledGrid footGrid(this, foot, m_labels);
    auto fedit = [&footGrid](const QString &name, const QString &label, int row, int col) {
        return footGrid.edit(name, label, row, col);
    };
    if (cust) {
        Edit18 = fedit(QStringLiteral("Edit18"), QStringLiteral("货运站"), 0, 0);
        Edit19 = fedit(QStringLiteral("Edit19"), QStringLiteral("联系电话"), 0, 1);
    }
    // each header box takes at most what its column of the header holds
    for (auto [box, field] : {std::pair<QWidget *, const char *>{Edit2, cust ? "customerid" : "providerid"},
                              std::pair<QWidget *, const char *>{Edit3, "customername"},
                              std::pair<QWidget *, const char *>{Edit4, "persondeal"},
                              std::pair<QWidget *, const char *>{Edit9, "summary"},
                              std::pair<QWidget *, const char *>{Edit16, "employeename"},
                              std::pair<QWidget *, const char *>{Edit10, "bankid"},
                              std::pair<QWidget *, const char *>{ComboBox3, "hbzl"},
                              std::pair<QWidget *, const char *>{Edit18, "freightname"},
                              std::pair<QWidget *, const char *>{Edit19, "freighttel"}}) {
        // Only text columns ("t") with a positive width limit a box. For example, a text column of
        // width 20 lets the box take 20 characters. Boxes that are null on the supplier side
        // (ComboBox3, Edit18, Edit19) are skipped.
        const ColumnDef *c = findColumn(docKind(kind).headerTable, QString::fromLatin1(field));
        if (!box || !c || qstrcmp(c->kind, "t") != 0 || c->width <= 0)
            continue;
        if (auto *e = qobject_cast<QLineEdit *>(box))
            e->setMaxLength(c->width);
        else if (auto *cb = qobject_cast<QComboBox *>(box); cb && cb->lineEdit())
            cb->lineEdit()->setMaxLength(c->width);
    }
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setMaximumHeight(44);
    foot->addWidget(new QLabel(QStringLiteral("附加说明"), this), 0, 4);
    foot->addWidget(Memo1, 0, 5, 1, 3);
    Edit12 = fedit(QStringLiteral("Edit12"), QStringLiteral("公司编号或条形码"), 1, 0);
    Edit12->setToolTip(cust ? QStringLiteral("输入货号后按回车键则自动录入商品,单价为标准价")
                            : QStringLiteral("输入货品代码后按回车键则自动录入商品,单价为默认进货价"));
    Edit7 = fedit(QStringLiteral("Edit7"), QStringLiteral("上期结余"), 1, 1);
    Edit5 =
        fedit(QStringLiteral("Edit5"), cust ? QStringLiteral("金额合计") : QStringLiteral("合计金额"), 1, 2);
    Edit11 =
        fedit(QStringLiteral("Edit11"), cust ? QStringLiteral("收款合计") : QStringLiteral("付款合计"), 1, 3);
    Edit15 = fedit(QStringLiteral("Edit15"),
                   purchase ? QStringLiteral("增减款项") : QStringLiteral("扣除金额"), 2, 0);
    Edit8 = fedit(QStringLiteral("Edit8"), QStringLiteral("累计结余"), 2, 1);
    Edit13 = fedit(QStringLiteral("Edit13"), QStringLiteral("合计箱数"), 2, 2);
    Edit14 = fedit(QStringLiteral("Edit14"), QStringLiteral("合计数量"), 2, 3);
    for (auto [box, field] : {std::pair{Edit5, "amount"}, std::pair{Edit7, "balance"}, std::pair{Edit8, "rest"},
                              std::pair{Edit11, "pay"}, std::pair{Edit15, "deduck"}, std::pair{Edit13, "hjss"},
                              std::pair{Edit14, "hjsl"}})
        setAmountField(box, QString::fromLatin1(field));
    // The totals are written only by showTotals and showRecalc. Edit13 is left typeable here and
    // is closed only when setEditable(false) runs.
    for (QLineEdit *e : {Edit5, Edit7, Edit8, Edit11, Edit14, Edit15})
        e->setReadOnly(true);
    if (!cust) {
        // The supplier side has no contact box, so the box is hidden together with its label.
        hideWithLabels({Edit4});
    }
    if (purchaseReturn) {
        hideWithLabels({Edit15});
    }

    StatusBar1 = twoTextStatusBar(
        this,
        cust ? QStringLiteral("单击“新增或删除”按钮,则可在明细表中增加或删除行。")
             : QStringLiteral("商品明细表中的第一行为上期结转行,不能删除或输入商品,否则该单应作废。"),
        cust ? QStringLiteral("双击明细表的某行,可选择商品资料")
             : QStringLiteral("单击“新增或删除”按钮,则可在明细表中增加或删除商品。"),
        statusLeft, statusRight);

    // Stacks the tool bar, header box, grid, footer box and status bar vertically.
    stackEditor(this, ToolBar1, headBox, DBGrid1, footBox, StatusBar1);

    // The filter handles Edit2's focus-out lookup, the double clicks that open pickers, and the
    // Enter key chain between header boxes.
    for (QWidget *w : QList<QWidget *>{Edit1, Edit2, Edit3, Edit4, Edit6, Edit9, Edit10, Edit12, Edit16})
        w->installEventFilter(this);
    if (Edit18)
        Edit18->installEventFilter(this);
    DBGrid1->installEventFilter(this);
    DBGrid1->viewport()->installEventFilter(this);
    KeyChain::installArrows(this, {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Edit7, Edit8, Edit9, Edit11,
                                   Edit13, Edit14, Edit15, Edit16, Edit17});
    if (partyButton)
        connect(partyButton, &QToolButton::clicked, this, [this] { guarded([this] { openPartyPicker(); }); });

    // Only purchase and purchase return get a context menu, which matches makePopup returning null
    // for the other kinds. The unique_ptr deletes the menu once exec returns.
    if (purchase || purchaseReturn) {
        DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(DBGrid1, &QTableView::customContextMenuRequested, this, [this](const QPoint &p) {
            std::unique_ptr<QMenu> m(makePopup());
            m->exec(DBGrid1->viewport()->mapToGlobal(p));
        });
    }

    // a line written since the last 刷新 leaves the stored figures behind it
    connect(m_lines, &Dataset::rowChanged, this, [this] { m_stale = true; });
    // The reset happens only in FormShow and after a 刷新 that ends Done.
    connect(m_lines, &Dataset::rowRemoved, this, [this] { m_stale = true; });

    finishFrame();
}

DomesticEditor::~DomesticEditor() = default;

// Returns a new menu that the caller owns, or null for any kind other than purchase and purchase
// return.
QMenu *DomesticEditor::makePopup() {
    if (m_kind != DocKind::Purchase && m_kind != DocKind::PurchaseReturn)
        return nullptr;
    auto *m = new QMenu(this);
    if (m_kind == DocKind::Purchase) {
        // Purchase rows turn the current line into a charge line through chargeLine. The "+" or
        // "-" goes into sphh and the row's name goes into spmc.
        m->addAction(QStringLiteral("装车费"), this, [this] { guarded([this] { chargeLine("+", "装车费"); }); });
        m->addAction(QStringLiteral("运费"), this, [this] { guarded([this] { chargeLine("+", "运费"); }); });
        m->addAction(QStringLiteral("退货款项"), this, [this] { guarded([this] { chargeLine("-", "退货款项"); }); });
        m->addAction(QStringLiteral("付款金额"), this, [this] { guarded([this] { chargeLine("-", "付款金额"); }); });
    } else {
        // each row as usable as the tool bar button it repeats
        auto mirror = [this, m](const QString &text, QAction *button, void (DomesticEditor::*f)()) {
            // The mirrored row follows the state of the tool bar button it copies, and runs the
            // same handler through guarded().
            addMirrorRow(m, this, text, button, [this, f] { guarded([this, f] { (this->*f)(); }); });
        };
        mirror(QStringLiteral("新增"), ToolButton1, &DomesticEditor::addLineClick);
        mirror(QStringLiteral("删除"), ToolButton2, &DomesticEditor::deleteLineClick);
        mirror(QStringLiteral("刷新"), ToolButton3, &DomesticEditor::refreshClick);
        mirror(QStringLiteral("过帐"), ToolButton4, &DomesticEditor::postClick);
        mirror(QStringLiteral("打印"), ToolButton7, &DomesticEditor::printClick);
    }
    // Both menus end with 退回.
    m->addAction(QStringLiteral("退回"), this, [this] { guarded([this] { quitClick(); }); });
    return m;
}

void DomesticEditor::buildGrid() {
    // One column set serves all customer-side kinds. The position of a column in the chosen list
    // is its grid column index, which recalcColumns and gridEnter count by.
    static const QList<GridCol> customer = {
        {"pvid", "厂商号", false},     {"sphh", "货号", true},     {"spmc", "品名", true},
        {"ss", "箱数", false},         {"sl_s", "数量/箱", false}, {"sl", "数量", false},
        {"dj_n", "单价", false},       {"rebate", "打折%", false}, {"dj_r", "折后价", false},
        {"taxrate", "税率%", true},    {"dj_t", "税后价", false},  {"amount", "金额", false},
        {"deduck", "增减款项", false}, {"pay", "收款金额", false}, {"rest", "累计结余", false},
        {"remark", "备注", false}};
    static const QList<GridCol> purchase = {
        {"pvid", "厂商号", false},  {"sphh", "货号", false},    {"spmc", "品名", false},
        {"ss", "箱数", false},      {"sl_s", "数量/箱", false}, {"dj_w", "进货价", false},
        {"rebate", "打折%", false}, {"amount", "金额", true},   {"deduck", "增减款项", false},
        {"pay", "付款金额", false}, {"rest", "累计结余", true}, {"remark", "备注", false}};
    static const QList<GridCol> purchaseReturn = {
        {"sphh", "货号", true},     {"spmc", "品名", true},        {"ss", "箱数", false},
        {"sl_s", "数量/箱", false}, {"dj_w", "进货价", false},     {"rebate", "打折%", false},
        {"amount", "金额", true},   {"deduck", "增减款项", false}, {"pay", "付款金额", false},
        {"rest", "累计结余", true}, {"remark", "备注", false}};
    // The chosen list is static. The model copies it into its own columns, so later edits to the
    // model never touch it.
    const QList<GridCol> &set =
        customerSide() ? customer : (m_kind == DocKind::Purchase ? purchase : purchaseReturn);
    QList<DatasetModel::Column> cols;
    for (const GridCol &c : set)
        cols.append({QString::fromUtf8(c.field), QString::fromUtf8(c.title), c.ro});
    m_model->setColumns(cols);
    setupLineGrid(DBGrid1, m_lines, 72);
    fitLineColumns(DBGrid1, {QStringLiteral("pvid"), QStringLiteral("sphh"), QStringLiteral("spmc")},
                   {QStringLiteral("spmc")});
    connect(DBGrid1, &QTableView::doubleClicked, this, [this] { guarded([this] { gridDblClick(); }); });
    // m_recalcBusy is passed so that when the editor moves the grid itself (in refreshClick and
    // Edit12Enter), leaving a column starts no recalculation.
    recalcOnColumnLeave(
        DBGrid1, this, m_recalcBusy,
        // a column left with nothing typed since the last 刷新 recalculates nothing
        [this](int col) { return EditMode != F && m_stale && recalcColumns().contains(col); },
        [this] { guarded([this] { refreshClick(); }); });
}

// Grid column indexes whose leaving triggers 刷新. On the customer side these are ss, sl_s, sl,
// dj_n, rebate, taxrate, deduck and pay. In the purchase set, 3 to 6 are ss, sl_s, dj_w and
// rebate, and 8 and 9 are deduck and pay.
QSet<int> DomesticEditor::recalcColumns() const {
    if (customerSide())
        return {3, 4, 5, 6, 7, 9, 12, 13};
    return {3, 4, 5, 6, 8, 9};
}

// ---------------------------------------------------------------- opening

void DomesticEditor::applyRights() {
    const Session &s = session();
    // All four permissions are reset on each call, because FormShow calls this again after a 转抄.
    // An administrator keeps them all.
    m_mayPost = m_mayPrint = m_mayCopy = m_mayConvert = true;
    if (s.isAdministrator())
        return;
    // the one rights reader: only a stored false restricts
    auto isFalse = [this, &s](char flag) {
        return !allowed(m_dm.ADOCon, s.OperatorNo, QStringLiteral("billdetail"), static_cast<Right>(flag));
    };
    // Without this right, both 过帐 and 冲数 are disabled, and postClick and reverseClick return at
    // once.
    if (isFalse('h')) {
        m_mayPost = false;
        ToolButton4->setEnabled(false);
        ToolButton9->setEnabled(false);
    }
    if (isFalse('z')) {
        // which columns and boxes: the rights policy's rule of the kind's editor
        hideAmounts(QStringLiteral("billdetail"));
        ToolButton7->setEnabled(false);
        m_mayPrint = false;
    }
    // both copies make a document in the lists, which they need the rights of (the rule refuses too)
    const bool mayMake = mayMakeInList(m_dm.ADOCon, s.OperatorNo, QStringLiteral("billlist"));
    // 转抄到销售 does not need the modify right, but it adds a sales document
    if ((isFalse('a') || !mayMake ||
         !mayMakeDocumentIn(m_dm.ADOCon, s.OperatorNo, docKind(DocKind::Sales).headerTable)) &&
        ToolButton10) {
        m_mayConvert = false;
        ToolButton10->setEnabled(false);
    }
    if (isFalse('w')) {
        // Makes the document read-only. FormShow set EditMode to T just before calling this, so
        // this result stands unless the posted check also sets F.
        EditMode = F;
        m_mayCopy = false;
        ToolButton8->setEnabled(false);
    }
    if (!mayMake) {
        m_mayCopy = false;
        ToolButton8->setEnabled(false);
    }
}

void DomesticEditor::setEditable(bool on) {
    // Switching on opens only the boxes listed. Memo1, the rate boxes, Edit13 and the freight
    // boxes are not re-enabled here; they start usable and are closed only by switching off.
    setLinesEditable(DBGrid1, m_model, on);
    if (on) {
        for (QLineEdit *e : {Edit2, Edit3, Edit4, Edit6, Edit9, Edit10, Edit12, Edit16})
            e->setReadOnly(false);
    } else {
        for (QLineEdit *e :
             {Edit2, Edit3, Edit4, Edit6, Edit9, Edit10, Edit12, Edit13, Edit16, Edit18, Edit19})
            if (e)
                e->setReadOnly(true);
        Memo1->setReadOnly(true);
        ComboBox1->setEnabled(false);
        if (ComboBox2)
            ComboBox2->setEnabled(false);
    }
    // Read-only mode hides 新增, 删除, 刷新 and 作废 rather than disabling them.
    for (QAction *a : {ToolButton1, ToolButton2, ToolButton3, ToolButton6})
        a->setVisible(on);
}

void DomesticEditor::fillFromHeader() {
    // m_filling is held true while the editor itself fills boxes from the stored header.
    m_filling = true;
    auto v = [this](const char *f) { return m_header->value(QString::fromLatin1(f)); };
    Edit1->setText(v("intno").toString());
    Edit2->setText(v("customerid").toString());
    Edit3->setText(v("customername").toString());
    Edit4->setText(v("persondeal").toString());
    const QVariant d = v("billdate");
    Edit6->setText(d.isNull() ? QString() : dateToText(d.toDate()));
    Edit9->setText(v("summary").toString());
    Edit10->setText(v("bankid").toString());
    if (ComboBox3)
        ComboBox3->setCurrentText(v("hbzl").toString());
    // Rates come back with one decimal. For example, a stored 95 shows as "95.0", and
    // setCurrentText does not fire activated or textEdited.
    ComboBox1->setCurrentText(fixed(v("rebate").toDouble(), 1));
    if (ComboBox2)
        ComboBox2->setCurrentText(fixed(v("taxrate").toDouble(), 1));
    Edit16->setText(v("employeename").toString());
    Edit17->setText(v("djh").toString());
    Memo1->setPlainText(v("remark").toString());
    if (Edit18) {
        Edit18->setText(v("freightname").toString());
        Edit19->setText(v("freighttel").toString());
    }
    m_filling = false;
    showTotals();
}

void DomesticEditor::showTotals() {
    auto v = [this](const char *f) { return m_header->value(QString::fromLatin1(f)).toDouble(); };
    Edit5->setText(fixed(v("amount"), 2));
    Edit7->setText(fixed(v("balance"), 2));
    Edit8->setText(fixed(v("rest"), 2));
    Edit11->setText(fixed(v("pay"), 2));
    Edit15->setText(fixed(v("deduck"), 2));
    Edit13->setText(fixed(v("hjss"), 0));
    Edit14->setText(fixed(v("hjsl"), 0));
}

// Runs in a fixed order: EditMode is set to T, applyRights may set it to F, and the posted check
// may set F for a stored document; only then is the editability applied. A stored document is
// checked for voiding elsewhere, read again, and filled. A new document is created, preset and
// given a first empty line.
void DomesticEditor::FormShow() {
    Session &s = session();
    EditMode = T;
    applyRights();
    const bool isNew = m_openedNew;
    if (!isNew) {
        if (goneUnder())
            return; // voided by another PC since the list read it
        locateHeader();
        // the boxes show the stored row, not the list's older copy of it
        reloadHeader();
        // A posted document becomes read-only. Otherwise holdAsRead runs only if the rights left
        // the document editable.
        if (showPostedState(this, m_header, ToolButton4, ToolButton9))
            EditMode = F;
        else if (EditMode != F)
            holdAsRead();
    }
    setEditable(EditMode != F);
    if (ComboBox3) {
        // The currency list is filled before fillFromHeader, so the header's currency can be
        // selected from it.
        fillCurrencies(m_dm.ADOCon, ComboBox3, QString());
    }
    if (!isNew) {
        fillFromHeader();
        openLines();
        // the customer side shows what 刷新 would make of it now; stored only by the operator's
        // own 刷新 or 过帐
        if (customerSide() && EditMode != F)
            showRecalc(previewRecalculation(m_dm.ADOCon, m_kind, m_docNo, editorState()));
    } else {
        // createNewDocument supplies the number, the note, the preset party code and the bank id
        // used below.
        const NewDocument doc = createNewDocument(m_dm.ADOCon, m_kind, s, QDate::currentDate());
        m_docNo = doc.number;
        if (m_kind == DocKind::Sales || m_kind == DocKind::DomesticOrder)
            Memo1->setPlainText(doc.note);
        // The header dataset is opened if needed, so that reloadHeader and holdAsRead have a row
        // to work on.
        if (!m_header->isActive())
            m_header->open();
        reloadHeader();
        holdAsRead();
        Edit1->setText(m_docNo);
        // never a code that names nothing: the usual customer and account where they exist
        Edit2->setText(doc.partyCode);
        for (QLineEdit *e : {Edit3, Edit4, Edit9, Edit16})
            e->clear();
        if (m_kind != DocKind::PurchaseReturn)
            Edit10->setText(doc.bankId);
        Edit6->setText(dateToText(QDate::currentDate()));
        for (QLineEdit *e : {Edit5, Edit7, Edit8})
            e->setText(QStringLiteral("0"));
        if (customerSide())
            for (QLineEdit *e : {Edit11, Edit14, Edit15, Edit17})
                e->setText(QStringLiteral("0"));
        openLines();
        // The first empty line is added before m_typing exists, so neither the presets nor this
        // line count as typing.
        addLineClick();
        // what the editor itself put into the boxes so far is no one's typing
        m_typing = new HeaderTyping(this);
        m_typing->watch({Edit6, Edit17, Edit2, Edit16, Edit10, Edit18, Edit19, Memo1},
                        {Edit3, Edit4, Edit9, ComboBox1, ComboBox2, ComboBox3});
        m_typing->start();
        // the preset party code is looked up when left, as one typed
        m_partyPending = true;
    }
    // the boxes 退回 writes: those changed since shown, and a new document's presets its header
    // does not hold yet (the account, the note, the rates); an empty box writes nothing over a NULL
    m_edits = new HeaderTyping(this);
    m_edits->watch({Edit6, Edit10, Edit16, Edit18, Edit19, Memo1, ComboBox1, ComboBox2, ComboBox3}, {});
    m_edits->start();
    if (isNew) {
        // These touches mark the presets as changed, so quitClick writes them even if the operator
        // never edits them. For example, the rate boxes write "100" and "0". A purchase document's
        // bank preset is not touched.
        if (!Edit10->text().isEmpty() && m_kind != DocKind::Purchase)
            m_edits->touch(Edit10);
        if (!Memo1->toPlainText().isEmpty())
            m_edits->touch(Memo1);
        for (QComboBox *rate : {ComboBox1, ComboBox2})
            if (rate)
                m_edits->touch(rate);
    }
    // Clears the stale mark that opening the lines and adding the first line may have set through
    // rowChanged.
    m_stale = false;
    Edit2->setFocus();
}

bool DomesticEditor::boxesChanged() const {
    // Checks the same nine boxes that m_edits watches. Before FormShow has run, m_edits is null
    // and the result is false.
    for (QWidget *w : QList<QWidget *>{Edit6, Edit10, Edit16, Edit18, Edit19, Memo1, ComboBox1, ComboBox2, ComboBox3})
        if (w && m_edits && m_edits->changed(w))
            return true;
    return false;
}

bool DomesticEditor::headerTyped() const {
    // A document that was opened rather than created has no m_typing and counts as typed, so
    // quitClick never discards it as unfilled.
    return !m_typing || m_typing->typed();
}

// ---------------------------------------------------------------- party and header

bool DomesticEditor::documentStored() {
    return isDocumentStored(m_dm.ADOCon, m_kind, m_docNo);
}

void DomesticEditor::partyPicked() {
    // A picker's choice runs the same lookup as leaving Edit2 after typing a code.
    Edit2Exit();
}

void DomesticEditor::Edit2Exit() {
    if (EditMode == F)
        return;
    // When the code is not found, the box keeps its text and m_partyPending stays set, so the next
    // time the box is left the lookup is tried again.
    const PartyLookup p = lookupParty(m_dm.ADOCon, m_kind, m_docNo, Edit2->text());
    if (!p.found) {
        inform(this, p.message);
        return;
    }
    Edit3->setText(p.name);
    Edit4->setText(p.persondeal);
    if (ComboBox3)
        ComboBox3->setCurrentText(p.hbzl);
    Edit7->setText(fixed(p.balance, 2));
    // Clearing the modified flag keeps the next focus-out from looking up the same code again.
    Edit2->setModified(false);
    m_partyPending = false;
    // The header and lines are read again after the lookup, which is given the document number.
    // The cursor then goes back to the first line.
    reloadHeader();
    m_lines->refresh();
    if (!m_lines->isEmpty())
        m_lines->first();
}

// This snapshot of the header boxes feeds the recalculation, posting and copy rules. A tax rate
// that is not a number throws from numberOf here.
HeaderBoxes DomesticEditor::boxes() const {
    HeaderBoxes b;
    b.partyCode = Edit2->text();
    b.partyName = Edit3->text();
    b.contact = Edit4->text();
    if (ComboBox3)
        b.currency = ComboBox3->currentText();
    if (ComboBox2)
        b.taxRate = numberOf(ComboBox2->currentText());
    b.billDate = parseShortDate(Edit6->text());
    b.bankId = Edit10->text();
    b.employee = Edit16->text();
    b.ownNumber = Edit17->text();
    b.note = Memo1->toPlainText();
    if (Edit18) {
        b.freightName = Edit18->text();
        b.freightTel = Edit19->text();
    }
    return b;
}

EditorState DomesticEditor::editorState() const {
    EditorState st;
    st.editable = EditMode != F;
    if (m_lines->isActive() && !m_lines->isEmpty())
        st.currentLineKey = m_lines->value(QStringLiteral("intno")).toString();
    st.boxes = boxes();
    return st;
}

void DomesticEditor::showRecalc(const RecalcResult &r) {
    // The party message is shown whatever the outcome. Only a Done result changes the boxes.
    if (!r.partyMessage.isEmpty())
        inform(this, r.partyMessage);
    if (r.outcome != RecalcOutcome::Done)
        return;
    m_filling = true;
    Edit3->setText(r.boxes.partyName);
    Edit4->setText(r.boxes.contact);
    if (ComboBox3)
        ComboBox3->setCurrentText(r.boxes.currency);
    Edit9->setText(r.summary);
    ComboBox1->setCurrentText(r.discountText);
    m_filling = false;
    // The totals are written after m_filling is cleared, because they are plain read-only boxes.
    Edit5->setText(fixed(r.amount, 2));
    Edit7->setText(fixed(r.balance, 2));
    Edit8->setText(fixed(r.rest, 2));
    Edit11->setText(fixed(r.pay, 2));
    Edit15->setText(fixed(r.deduck, 2));
    Edit13->setText(fixed(r.hjss, 0));
    Edit14->setText(fixed(r.hjsl, 0));
}

void DomesticEditor::refreshClick() {
    if (EditMode == F)
        return;
    const WaitCursor wait;
    // Remembers the row number. For example, a cursor on row 4 returns to row 4 if the refreshed
    // lines still have at least 5 rows; otherwise it stays where refresh left it.
    const int row = m_lines->recNo();
    const RecalcResult r = recalculate(m_dm.ADOCon, m_kind, m_docNo, editorState());
    // A read-only or no-current-line result reloads nothing, but showRecalc still shows its party
    // message.
    if (r.outcome != RecalcOutcome::ReadOnly && r.outcome != RecalcOutcome::NoCurrentLine) {
        reloadHeader();
        // m_recalcBusy stops the column-leave hook from starting another 刷新 while the grid is
        // refreshed and moved.
        m_recalcBusy = true;
        m_lines->refresh();
        if (row >= 0 && row < m_lines->recordCount())
            m_lines->moveTo(row);
        m_recalcBusy = false;
    }
    showRecalc(r);
    if (r.outcome == RecalcOutcome::Done) {
        // every box and figure is stored as shown now
        m_stale = false;
        // Restarting m_edits treats every box as shown now, so quitClick writes none of the values
        // this 刷新 just stored.
        m_edits->start();
    }
}

void DomesticEditor::rateChanged(bool discount) {
    if (EditMode == F || m_docNo.isEmpty())
        return;
    QComboBox *box = discount ? ComboBox1 : ComboBox2;
    // Returns on an empty box, so clearing a box to type a new rate leaves the lines unchanged.
    if (box->currentText().trimmed().isEmpty())
        return; // a box being emptied to type a new rate
    double v = 0;
    // Each accepted keystroke applies the rate. Typing "95" first applies 9 to the lines, then 95.
    try {
        v = parseNumberText(box->currentText());
    } catch (const ConvertError &) {
        return; // half typed; leaving the box or saving says what is wrong
    }
    // every line but the carry-over line takes the rate
    applyRateToLines(m_dm.ADOCon, m_kind, m_docNo, discount, v,
                     m_lines->isEmpty()
                         ? QString()
                         : m_lines->value(0, m_lines->fieldIndex(QStringLiteral("intno"))).toString());
    m_stale = true;
    const int row = m_lines->recNo();
    m_lines->refresh();
    if (row >= 0 && row < m_lines->recordCount())
        m_lines->moveTo(row);
}

void DomesticEditor::rateLeft(QComboBox *box) {
    // Sets "0" through setCurrentText, which fires no textEdited, so the lines keep their rates.
    if (box->currentText().isEmpty())
        box->setCurrentText(QStringLiteral("0"));
}

void DomesticEditor::openPartyPicker() {
    // fieldPickerStart decides from the editable state whether a picker opens at all. Anything
    // other than Open stops here.
    if (fieldPickerStart(EditMode != F) != PickerStart::Open)
        return;
    // the picker writes the chosen code into Edit2 and the lookup runs at once
    picking(Picking::Party);
    if (customerSide()) {
        // rows of its own: no other customer window moves or closes what it picks from
        auto *w = new TFrcustomer(m_dm, this, ownRows(m_dm.Aqcustomer, QStringLiteral("SELECT * from customer"), nullptr),
                                  callerCodeOf(m_kind));
        w->dataset()->open();
        w->show();
    } else {
        showOwnRowsPicker<TFrprovider>(m_dm, this, callerCodeOf(m_kind), m_dm.AQprovider,
                                       QStringLiteral("SELECT * from provider"));
    }
}

void DomesticEditor::openEmployeePicker() {
    if (fieldPickerStart(EditMode != F) != PickerStart::Open)
        return;
    picking(Picking::Other);
    showPickerOver<TFremployee>(m_dm, this, callerCodeOf(m_kind), m_dm.AQemployee, QStringLiteral("SELECT * from employee"));
}

void DomesticEditor::openBankPicker() {
    if (fieldPickerStart(EditMode != F) != PickerStart::Open)
        return;
    picking(Picking::Other);
    showOwnRowsPicker<TFrbank>(m_dm, this, callerCodeOf(m_kind), m_dm.AQbank, QStringLiteral("SELECT * from bank"));
}

void DomesticEditor::openFreightPicker() {
    // The freight picker exists only on the customer side, where Edit18 is created.
    if (fieldPickerStart(EditMode != F) != PickerStart::Open || !Edit18)
        return;
    picking(Picking::Other);
    showPickerOver<TFrfreight>(m_dm, this, callerCodeOf(m_kind), m_dm.Aqfreight, QStringLiteral("SELECT * from freight"));
}

void DomesticEditor::Edit6DblClick() {
    if (EditMode == F)
        return;
    pickDateIntoBox(Edit6);
}

// ---------------------------------------------------------------- lines

void DomesticEditor::addLineClick() {
    if (EditMode == F)
        return;
    // the editor's own document: a history page the pickers open moves the session's number
    const QString key = addEmptyLine(m_dm.ADOCon, m_kind, m_docNo);
    m_addedLines << key;
    m_lines->refresh();
    // The line is located by its key, but the cursor ends on the last row.
    m_lines->locate(QStringLiteral("intno"), key);
    update();
    // Focus moves to the code entry box so that a product code can be typed for the new line at
    // once.
    Edit12->clear();
    Edit12->setFocus();
    m_lines->last();
}

void DomesticEditor::deleteLineClick() {
    if (EditMode == F)
        return;
    // An empty grid and the carry-over line are both refused with the same message.
    if (m_lines->isEmpty() || isCarryOverCurrent()) {
        inform(this, kCarryOverLocked);
        return;
    }
    m_lines->deleteRecord();
}

void DomesticEditor::Edit12Enter() {
    if (Edit12->isReadOnly())
        return;
    const QString code = Edit12->text();
    if (code.isEmpty()) {
        inform(this, QStringLiteral("请输入公司编号或条形码！"));
        return;
    }
    if (m_lines->isEmpty() || isCarryOverCurrent()) {
        inform(this, kNoLine);
        return;
    }
    Connection &c = m_dm.ADOCon;
    QVariantMap found;
    // Looks up the code as a company number first and as a barcode second. Within each query the
    // first row whose text equals the code exactly wins. For example, a code that matches no gsbh
    // but does match a barcode fills the line from the barcode's product.
    for (const char *col : {"gsbh", "barcode"}) {
        const QString column = QString::fromLatin1(col);
        QSqlQuery q = c.exec(QStringLiteral("SELECT * from product where %1=:p1").arg(column),
                             {{QStringLiteral("p1"), code}});
        while (q.next()) {
            if (q.value(column).toString() == code) {
                for (const char *f : {"intno", "pvintno", "gsbh", "sphh", "spmc", "sl_s", "dj_j", "dj"})
                    found.insert(QString::fromLatin1(f), q.value(QString::fromLatin1(f)));
                break;
            }
        }
        if (!found.isEmpty())
            break;
    }
    if (found.isEmpty()) {
        inform(this, QStringLiteral("查无此公司编号或产品条码！"));
        Edit12->selectAll();
        return;
    }
    // Fills the current line. The provider's id goes into both djh and pvid, dj_j becomes the
    // purchase price dj_w, dj becomes dj_n, and the box count starts at 1. The customer side also
    // zeroes js and sl.
    m_lines->edit();
    m_lines->setValue(QStringLiteral("spintno"), found.value("intno"));
    QSqlQuery pv = c.exec(QStringLiteral("SELECT * from provider where intno=:p1"),
                          {{QStringLiteral("p1"), found.value("pvintno")}});
    if (pv.next()) {
        m_lines->setValue(QStringLiteral("djh"), pv.value(QStringLiteral("id")));
        m_lines->setValue(QStringLiteral("pvid"), pv.value(QStringLiteral("id")));
    }
    // no read left open across the line's write: another PC's write would lock SQLite out
    pv.finish();
    m_lines->setValue(QStringLiteral("pvintno"), found.value("pvintno"));
    m_lines->setValue(QStringLiteral("gsbh"), found.value("gsbh"));
    m_lines->setValue(QStringLiteral("sphh"), found.value("sphh"));
    m_lines->setValue(QStringLiteral("spmc"), found.value("spmc"));
    m_lines->setValue(QStringLiteral("sl_s"), found.value("sl_s"));
    m_lines->setValue(QStringLiteral("dj_w"), found.value("dj_j"));
    m_lines->setValue(QStringLiteral("dj_n"), found.value("dj"));
    m_lines->setValue(QStringLiteral("ss"), 1);
    if (customerSide()) {
        m_lines->setValue(QStringLiteral("js"), 0);
        m_lines->setValue(QStringLiteral("sl"), 0);
    }
    m_lines->post();
    // The posted line is recalculated at once. The cursor is then put on the same row, in column 2
    // (spmc) on the customer side or column 3 on the supplier side, under m_recalcBusy so the move
    // itself recalculates nothing.
    refreshClick();
    const int row = qMax(0, m_lines->recNo());
    m_recalcBusy = true;
    DBGrid1->setCurrentIndex(m_model->index(row, customerSide() ? 2 : 3));
    m_recalcBusy = false;
    DBGrid1->setFocus();
}

void DomesticEditor::gridDblClick() {
    if (EditMode == F)
        return;
    if (m_lines->isEmpty() || isCarryOverCurrent()) {
        inform(this, customerSide() ? kNoLine : kCarryOverLocked);
        return;
    }
    // A line without a key has nowhere for the catalogue's choice to go, so nothing opens.
    if (m_lines->value(QStringLiteral("intno")).toString().isEmpty())
        return;
    // one catalogue at a time: a second would share its list and empty it on closing
    if (auto *open = qobject_cast<TFrkcsp *>(WindowRegistry::instance().find(QStringLiteral("TFrkcsp")))) {
        // pickFor retargets the catalogue that is already open to this editor, so its next choice
        // writes here.
        open->pickFor(this, callerCodeOf(m_kind));
        open->show();
        open->raise();
        open->activateWindow();
        return;
    }
    // the catalogue opens its list when shown; its double click writes through the picker interface
    auto *w = new TFrkcsp(m_dm, this, callerCodeOf(m_kind));
    w->show();
}

int DomesticEditor::pickerCallerCode() const {
    return callerCodeOf(m_kind);
}

// The picker interface: the catalogue reads the current line's key and name through these methods
// and asks whether it may write.
bool DomesticEditor::pickerHasLine() const {
    return m_lines->isActive() && !m_lines->isEmpty();
}

QString DomesticEditor::pickerLineKey() const {
    return pickerHasLine() ? m_lines->value(QStringLiteral("intno")).toString() : QString();
}

QString DomesticEditor::pickerLineName() const {
    return pickerHasLine() ? m_lines->value(QStringLiteral("spmc")).toString() : QString();
}

bool DomesticEditor::pickerLineWritable() const {
    return EditMode != F;
}

// Writes every field in one edit. Any exception cancels the edit before rethrowing, so the line is
// not left in edit state.
void DomesticEditor::setPickerLineFields(const QVector<QPair<QString, QVariant>> &fields) {
    m_lines->edit();
    try {
        for (const auto &f : fields)
            m_lines->setValue(f.first, f.second);
        m_lines->post();
    } catch (...) {
        m_lines->cancel();
        throw;
    }
}

// Reports whether the picker's write ran to its end inside guarded(). After a throw the flag stays
// false.
bool DomesticEditor::pickerWrites(const std::function<void()> &write) {
    bool written = false;
    guarded([&] {
        write();
        written = true;
    });
    return written;
}

// Rewrites the current line as a charge. For example, 运费 gives sphh "+" and spmc "运费". An empty
// grid or a read-only document returns without a message.
void DomesticEditor::chargeLine(const QString &sign, const QString &name) {
    if (EditMode == F || m_lines->isEmpty())
        return;
    if (isCarryOverCurrent()) {
        inform(this, kCarryOverLocked);
        return;
    }
    m_lines->edit();
    m_lines->setValue(QStringLiteral("sphh"), sign);
    m_lines->setValue(QStringLiteral("spmc"), name);
    m_lines->post();
}

// Moves the cursor to the next column to fill. In the purchase set, Enter on columns 4 to 8 steps
// through dj_w, rebate, amount and deduck to pay, then on to remark. Enter on ss (column 3)
// recalculates if needed and adds a line. On the customer side, Enter on spmc adds a line and
// Enter on ss goes to the next row's spmc.
void DomesticEditor::gridEnter() {
    if (EditMode == F)
        return;
    const QModelIndex i = DBGrid1->currentIndex();
    const int col = i.column();
    const int row = qMax(0, i.row());
    const bool last = row >= m_model->rowCount() - 1;
    if (customerSide()) {
        if (col == 2)
            addLineClick();
        else if (col == 3)
            moveGridCell(last ? row : row + 1, 2);
        return;
    }
    const QMap<int, int> moves = m_kind == DocKind::Purchase
                                     ? QMap<int, int>{{4, 5}, {5, 6}, {6, 7}, {7, 8}, {8, 10}, {10, 11}}
                                     : QMap<int, int>{{4, 5}, {5, 6}, {6, 7}, {7, 10}};
    if (col == 3) {
        // Enter leaves the column as Tab does: a recalculating column recalculates first
        if (m_stale && recalcColumns().contains(col))
            refreshClick();
        addLineClick();
    } else if (moves.contains(col))
        moveGridCell(row, moves.value(col));
    else if (m_kind == DocKind::PurchaseReturn && col == 10)
        moveGridCell(last ? row : row + 1, 3);
}

// ---------------------------------------------------------------- posting, reversal, voiding, print

void DomesticEditor::postClick() {
    // The hidden-button check keeps the handler from posting when showPostedState has withdrawn
    // 过帐.
    if (!m_mayPost || !ToolButton4->isVisible())
        return;
    DocActionResult r;
    try {
        r = postDocument(m_dm.ADOCon, m_kind, m_docNo, editorState(), session(), prompts());
    } catch (const Abort &) {
        throw;
    } catch (const std::exception &e) {
        // Kinds without a catch-all in posting let other exceptions pass on to guarded().
        if (!postingHasCatchAll(m_kind))
            throw;
        // the purchase side follows a failure with its notice; a refusal says only why
        if (const auto *refusal = dynamic_cast<const Refusal *>(&e)) {
            inform(this, refusal->message());
            return;
        }
        reportError(e, docKind(m_kind).editorClass);
        inform(this, kPostingNotAvailable);
        return;
    }
    // refused because another PC voided it meanwhile, not because it is posted
    if (r.outcome == DocOutcome::Refused && goneUnder())
        return;
    // When the rule recalculated but did not post, the editor shows the stored figures anyway.
    if (r.recalc.outcome == RecalcOutcome::Done && r.outcome != DocOutcome::Done) {
        reloadHeader();
        m_lines->refresh();
        showRecalc(r.recalc);
    }
    if (!r.message.isEmpty())
        inform(this, r.message);
    // an error the rule caught still reaches the error window and its log before the notice
    if (r.outcome == DocOutcome::Failed && !r.error.isEmpty())
        reportError(DatabaseError(r.error), docKind(m_kind).editorClass);
    if (!r.followUp.isEmpty())
        inform(this, r.followUp);
    // After a successful post the editor reads the header once more and closes.
    if (r.done()) {
        reloadHeader();
        closeEditor();
    }
}

void DomesticEditor::reverseClick() {
    if (!m_mayPost || !ToolButton9->isVisible())
        return;
    // The rule gets the party code and bank box as they are shown. A wrong password gets a warning
    // instead of a notice.
    const DocActionResult r =
        reverseDocument(m_dm.ADOCon, m_kind, m_docNo, {Edit2->text(), Edit10->text()}, session(), prompts());
    if (r.outcome == DocOutcome::WrongPassword)
        warn(this, r.message);
    else if (!r.message.isEmpty())
        inform(this, r.message);
    if (r.done()) {
        reloadHeader();
        closeEditor();
    }
}

void DomesticEditor::voidClick() {
    if (EditMode == F)
        return;
    const DocActionResult r = voidDocument(m_dm.ADOCon, m_kind, m_docNo, m_openedNew, prompts());
    if (!r.message.isEmpty())
        inform(this, r.message);
    if (r.done()) {
        // m_voided keeps closeEvent from deleting lines under a number that no longer belongs to
        // this document. The lines are closed before the header is read again.
        m_voided = true;
        m_lines->close();
        reloadHeader();
        closeEditor();
    }
}

void DomesticEditor::printClick() {
    if (!m_mayPrint)
        return;
    // what was typed since the last 刷新 is stored and printed; with nothing typed the print is
    // of the document as stored, and nothing is written
    if (m_stale || boxesChanged())
        refreshClick();
    previewDomesticDocument(this, printKindOf(m_kind), m_docNo, m_header, m_lines);
}

// ---------------------------------------------------------------- closing

void DomesticEditor::quitClick() {
    // Only an editable document writes anything on quitting. A read-only one just closes.
    if (EditMode == T) {
        locateHeader();
        // the header row written is this document's, never the list's row beside it
        if (m_header->value(QStringLiteral("intno")).toString() != m_docNo) {
            documentGone();
            return;
        }
        // a document of this editor's own making that lost every line goes; a stored one goes by
        // 作废 alone
        if (m_openedNew && m_lines->isActive() && m_lines->isEmpty()) {
            // Deletes the header row of a document this editor made once it has lost every line.
            m_header->deleteRecord();
        } else {
            if (m_lines->isActive())
                m_lines->first();
            // a new document nobody filled leaves no empty numbered document behind, where the
            // operator may delete documents; one whose header was typed into stays as stored
            if (!headerTyped() && allowed(m_dm.ADOCon, QStringLiteral("billdetail"), Right::Delete) &&
                discardUnfilledNewDocument(m_dm.ADOCon, m_kind, m_docNo, m_openedNew)) {
                m_voided = true;
                m_lines->close();
                reloadHeader();
                closeEditor();
                return;
            }
            // what the operator changed stays with the document kept, not only what 刷新 would
            // save; what he left as shown is not written (a NULL stays NULL)
            QList<QPair<QString, QVariant>> values;
            auto put = [this, &values](QWidget *box, const char *column, const std::function<QVariant()> &value) {
                if (box && m_edits && m_edits->changed(box))
                    values.append({QString::fromLatin1(column), value()});
            };
            put(Edit6, "billdate", [this] {
                const QDate date = parseShortDate(Edit6->text());
                if (!date.isValid())
                    throw ConvertError(QStringLiteral("'%1' 不是有效的日期").arg(Edit6->text()));
                return QVariant(date);
            });
            put(ComboBox1, "rebate", [this] { return QVariant(numberOf(ComboBox1->currentText())); });
            put(ComboBox2, "taxrate", [this] { return QVariant(numberOf(ComboBox2->currentText())); });
            put(ComboBox3, "hbzl", [this] { return QVariant(ComboBox3->currentText()); });
            put(Edit10, "bankid", [this] { return QVariant(Edit10->text()); });
            put(Edit16, "employeename", [this] { return QVariant(Edit16->text()); });
            put(Memo1, "remark", [this] { return QVariant(Memo1->toPlainText()); });
            put(Edit18, "freightname", [this] { return QVariant(Edit18->text()); });
            put(Edit19, "freighttel", [this] { return QVariant(Edit19->text()); });
            // Only the changed boxes are written. For example, when only Memo1 changed, the remark
            // column is the one column posted.
            if (!values.isEmpty()) {
                m_header->edit();
                for (const auto &[column, value] : values)
                    m_header->setValue(column, value);
                m_header->post();
            }
        }
    }
    closeEditor();
}

void DomesticEditor::closeEvent(QCloseEvent *e) {
    // closeAllowed decides first whether the close goes on at all; a document found gone is
    // accepted without cleanup.
    if (!closeAllowed(e))
        return;
    if (closeGone()) {
        e->accept();
        return;
    }
    guarded([this] {
        // the list shows the new document's saved values
        if (m_openedNew)
            reloadHeader();
        m_lines->close();
        // Only keys in m_addedLines are candidates, so lines that were stored before this editor
        // opened are never deleted here.
        m_dm.AQcom->close();
        // a voided document took its lines with it; its number may already be another PC's
        // new document, whose blank line is not ours to delete; an operator who may not change
        // the document leaves its lines as they are
        if (!m_voided && allowed(m_dm.ADOCon, QStringLiteral("billdetail"), Right::Modify))
            deleteEmptyLines(m_dm.ADOCon, m_kind, m_docNo, m_addedLines);
    });
    e->accept();
}

bool DomesticEditor::eventFilter(QObject *o, QEvent *e) {
    const QEvent::Type t = e->type();
    if (t == QEvent::FocusOut) {
        const bool leaving = leavesForControl(e);
        // the party is looked up when its code was changed (typed, or preset in a new document):
        // passing through writes nothing
        if (o == Edit2 && leaving && !m_allowClose && isVisible() && (Edit2->isModified() || m_partyPending))
            guarded([this] { Edit2Exit(); });
        // Leaving either rate box, or its line edit, puts "0" into a box left empty.
        if (leaving && (o == ComboBox1 || o == ComboBox1->lineEdit()))
            rateLeft(ComboBox1);
        if (leaving && ComboBox2 && (o == ComboBox2 || o == ComboBox2->lineEdit()))
            rateLeft(ComboBox2);
    } else if (t == QEvent::FocusIn && o == Edit12) {
        // entering the code entry moves to the last line
        if (m_lines->isActive() && !m_lines->isEmpty())
            m_lines->last();
    } else if (t == QEvent::MouseButtonDblClick) {
        if (o == Edit2) {
            guarded([this] { openPartyPicker(); });
            // Each double click is consumed after its picker starts, so the box gets no
            // double-click selection of its own.
            return true;
        }
        if (o == Edit16) {
            guarded([this] { openEmployeePicker(); });
            return true;
        }
        if (o == Edit10) {
            guarded([this] { openBankPicker(); });
            return true;
        }
        if (o == Edit18) {
            guarded([this] { openFreightPicker(); });
            return true;
        }
        if (o == Edit6) {
            guarded([this] { Edit6DblClick(); });
            return true;
        }
    } else if (t == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        const bool enter = isEnterKey(k);
        // Every key pressed on the grid goes to lineGridKey, which decides whether it is consumed.
        if (o == DBGrid1)
            return lineGridKey(k);
        if (enter) {
            if (o == Edit12) {
                guarded([this] { Edit12Enter(); });
                return true;
            }
            const bool cust = customerSide();
            // The Enter chain goes Edit1, Edit2, then Edit13 on the customer side or Edit12 on the
            // supplier side. Edit3 leads to Edit4 or Edit6, Edit4 to Edit6, Edit6 to Edit9, and
            // Edit9 wraps back to Edit1.
            if (enterMoves(o, {{Edit1, Edit2},
                               {Edit2, cust ? Edit13 : Edit12},
                               {Edit3, cust ? Edit4 : Edit6},
                               {Edit4, Edit6},
                               {Edit6, Edit9},
                               {Edit9, Edit1}}))
                return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

DomesticEditor *createDomesticEditor(Tfrdm &dm, DocKind kind, QWidget *list, const OpenRequest &request) {
    // Each of the five domestic kinds has its own editor subclass. Any other kind throws a
    // Refusal.
    switch (kind) {
    case DocKind::Sales:
        return new Tfroutdetail(dm, list, request);
    case DocKind::SalesReturn:
        return new Tfroutbackdetail(dm, list, request);
    case DocKind::DomesticOrder:
        return new Tfrdhdetail(dm, list, request);
    case DocKind::Purchase:
        return new Tfrindetail(dm, list, request);
    case DocKind::PurchaseReturn:
        return new Tfrinbackdetail(dm, list, request);
    default:
        throw Refusal(QStringLiteral("")); // money documents have editors of their own
    }
}

} // namespace mx
