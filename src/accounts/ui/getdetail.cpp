#include "getdetail.h"

#include "accounts/moneychecks.h"
#include "accounts/moneyposting.h"
#include "admin/period.h"
#include "admin/rights.h"
#include "admin/ui/admindialogs.h"
#include "admin/ui/maintenance.h"
#include "catalogue/ui/provider.h"
#include "data/connection.h"
#include "data/dataset.h"
#include "data/datasetmodel.h"
#include "data/dm.h"
#include "data/errors.h"
#include "data/schema.h"
#include "domestic/document.h"
#include "kit/ui/amountboxes.h"
#include "kit/ui/documentwindow.h"
#include "kit/ui/headertyping.h"
#include "partners/ui/bank.h"
#include "partners/ui/customer.h"
#include "partners/ui/employee.h"
#include "printmoney.h"
#include "shell/dateformat.h"
#include "shell/protocols.h"
#include "shell/session.h"
#include "shell/ui/pickdate.h"
#include "shell/ui/prompts.h"
#include "shell/ui/windowkit.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>
#include <memory>

namespace mx {

namespace {

// The line grid: a double click on the account's code opens the account list, not the cell.
class AccountGrid : public QTableView {
public:
    using QTableView::QTableView;

protected:
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override {
        const auto *m = qobject_cast<const DatasetModel *>(model());
        if (trigger == DoubleClicked && m && index.isValid() && index.column() == m->columnOf(QStringLiteral("sphh")))
            return false;
        return QTableView::edit(index, trigger, event);
    }
};

// The account cell's typing goes to the lookup, never straight into the line; Enter and Tab end
// the cell before the grid's handlers run, as in the grid's other cells.
class AccountCodeDelegate : public CommitFirstDelegate {
public:
    AccountCodeDelegate(std::function<void(int, const QString &)> take, QAbstractItemView *view)
        : CommitFirstDelegate(view), m_take(std::move(take)) {}
    void setModelData(QWidget *editor, QAbstractItemModel *, const QModelIndex &index) const override {
        if (auto *e = qobject_cast<QLineEdit *>(editor))
            m_take(index.row(), e->text());
    }

private:
    std::function<void(int, const QString &)> m_take;
};

} // namespace


namespace {
const QString T = QStringLiteral("T");
const QString F = QStringLiteral("F");

QString fixed(double v) {
    return QString::number(v, 'f', 2);
}

int lineCallerCode(DocKind k) {
    switch (k) {
    case DocKind::Receipt:
        return CallerCodes::Receipt;
    case DocKind::Payment:
        return CallerCodes::Payment;
    default:
        return CallerCodes::Transfer;
    }
}

struct GridCol {
    const char *field;
    const char *title;
    bool ro;
};
} // namespace

MoneyEditor::MoneyEditor(Tfrdm &dm, DocKind kind, QWidget *list, const OpenRequest &request)
    : DocumentEditorBase(dm, list, docKind(kind).editorClass, docKind(kind).editorCaption,
                         docKind(kind).headerTable, docKind(kind).lineTable),
      m_kind(kind), m_openedNew(request.newDocument) {
    m_docNo = request.docNo;
    const bool receipt = kind == DocKind::Receipt;
    const bool payment = kind == DocKind::Payment;
    const bool transfer = isTransfer();
    resize(800, 540);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    auto add = [this](const QString &text, void (MoneyEditor::*f)()) {
        return ToolBar1->addAction(text, this, [this, f] { guarded([this, f] { (this->*f)(); }); });
    };
    ToolButton1 = add(QStringLiteral("新增&A"), &MoneyEditor::addLineClick);
    ToolButton2 = add(QStringLiteral("删除&D"), &MoneyEditor::deleteLineClick);
    ToolButton3 = add(QStringLiteral("刷新&R"), &MoneyEditor::refreshClick);
    ToolButton4 = add(QStringLiteral("过帐&O"), &MoneyEditor::postClick);
    ToolButton8 = add(QStringLiteral("冲数"), &MoneyEditor::reverseClick);
    ToolButton8->setVisible(false);
    ToolButton6 = add(QStringLiteral("作废&C"), &MoneyEditor::voidClick);
    ToolButton5 = add(QStringLiteral("打印&P"), &MoneyEditor::printClick);
    ToolButton7 = add(QStringLiteral("退回&Q"), &MoneyEditor::quitClick);

    // header
    QWidget *headBox = nullptr;
    QGridLayout *head = boxedGrid(this, headBox, 3);
    LabelledGrid grid(this, head, m_labels);
    auto edit = [&grid](const QString &name, const QString &label, int row, int col, int span = 1) {
        return grid.edit(name, label, row, col, span);
    };
    Edit1 = edit(QStringLiteral("Edit1"), QStringLiteral("单  号"), 0, 0);
    Edit1->setReadOnly(true);
    Edit6 = edit(QStringLiteral("Edit6"), QStringLiteral("日期"), 0, 1);
    Edit6->setToolTip(receipt ? QStringLiteral("双击某列可选取") : QStringLiteral("双击可选取日期"));
    Edit10 = edit(QStringLiteral("Edit10"), QStringLiteral("单据号"), 0, 3);
    hideWithLabels({Edit10});
    if (!payment) {
        ComboBox2 = new QComboBox(this);
        ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
        ComboBox2->setEditable(true);
        ComboBox2->setCurrentText(QStringLiteral("RMB"));
        grid.place(ComboBox2, QStringLiteral("币种"), 0, 2);
    }

    Edit2 = edit(QStringLiteral("Edit2"),
                 receipt ? QStringLiteral("客户号")
                         : (payment ? QStringLiteral("供应商号") : QStringLiteral("转入银行号")),
                 1, 0);
    Edit2->setToolTip(receipt
                          ? QStringLiteral("单击进入客户表选取")
                          : (payment ? QStringLiteral("双击进入客户表") : QStringLiteral("双击进入客户表")));
    Edit3 = edit(QStringLiteral("Edit3"),
                 receipt ? QStringLiteral("客户名")
                         : (payment ? QStringLiteral("供应商名") : QStringLiteral("转入银行名称")),
                 1, 1);
    Edit4 = edit(QStringLiteral("Edit4"), QStringLiteral("联系人"), 1, 2);
    if (!receipt) {
        hideWithLabels({Edit4});
    }
    Edit16 = edit(QStringLiteral("Edit16"), QStringLiteral("负责人"), 1, 3);
    if (receipt)
        Edit16->setToolTip(QStringLiteral("双击进入员工表"));
    Edit9 = edit(QStringLiteral("Edit9"), QStringLiteral("附加说明"), 2, 0, 2);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setMaximumHeight(44);
    grid.place(Memo1, QStringLiteral("备注"), 2, 2, 2);
    // each header box takes at most what its column of the header holds
    // (the party's code is looked up as typed, never stored as typed)
    for (auto [box, field] : {std::pair<QWidget *, const char *>{Edit16, "employeename"},
                              std::pair<QWidget *, const char *>{Edit9, "summary"},
                              std::pair<QWidget *, const char *>{ComboBox2, "hbzl"}}) {
        const ColumnDef *c = findColumn(docKind(kind).headerTable, QString::fromLatin1(field));
        if (!box || !c || qstrcmp(c->kind, "t") != 0 || c->width <= 0)
            continue;
        if (auto *e = qobject_cast<QLineEdit *>(box))
            e->setMaxLength(c->width);
        else if (auto *cb = qobject_cast<QComboBox *>(box); cb && cb->lineEdit())
            cb->lineEdit()->setMaxLength(c->width);
    }

    DBGrid1 = new AccountGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    m_model = new DatasetModel(m_lines, this);
    DBGrid1->setModel(m_model);
    buildGrid();

    QWidget *footBox = nullptr;
    QGridLayout *foot = boxedGrid(this, footBox, -1);
    LabelledGrid footGrid(this, foot, m_labels);
    auto fedit = [&footGrid](const QString &name, const QString &label, int col) {
        QLineEdit *e = footGrid.edit(name, label, 0, col);
        e->setReadOnly(true);
        return e;
    };
    Edit7 = fedit(QStringLiteral("Edit7"), QStringLiteral("上期结余"), 0);
    Edit5 = fedit(QStringLiteral("Edit5"),
                  transfer ? QStringLiteral("转入金额合计") : QStringLiteral("金额合计"), 1);
    Edit15 = fedit(QStringLiteral("Edit15"), QStringLiteral("扣除金额"), 2);
    Edit8 = fedit(QStringLiteral("Edit8"), QStringLiteral("累计结余"), 3);
    // a transfer's total is what it pays into the accounts
    for (auto [box, field] : {std::pair{Edit7, "balance"}, std::pair{Edit5, transfer ? "pay" : "amount"},
                              std::pair{Edit15, "deduck"}, std::pair{Edit8, "rest"}})
        setAmountField(box, QString::fromLatin1(field));
    if (transfer) {
        hideWithLabels({Edit15});
    }

    StatusBar1 = twoTextStatusBar(
        this,
        receipt
            ? QStringLiteral("收款明细表中的第一行为上期结转行,不能删除或输入现金银行名,否则该单应作废。")
            : (payment ? QStringLiteral(
                             "付款明细表中的第一行为上期结转行,不能删除或输入现金银行名,否则该单应作废。")
                       : QStringLiteral(
                             "转帐明细表中的第一行为上期结转行,不能删除或输入现金银行名,否则该单应作废。")),
        QStringLiteral("单击“新增或删除”按钮,则在明细表中增加或删除现金银行名。"), statusLeft, statusRight);

    stackEditor(this, ToolBar1, headBox, DBGrid1, footBox, StatusBar1);

    for (QWidget *w : QList<QWidget *>{Edit1, Edit2, Edit3, Edit4, Edit6, Edit9, Edit16})
        w->installEventFilter(this);
    DBGrid1->installEventFilter(this);
    DBGrid1->viewport()->installEventFilter(this);
    KeyChain::installArrows(this,
                            {Edit1, Edit2, Edit3, Edit4, Edit6, Edit9, Edit16, Edit7, Edit5, Edit15, Edit8});

    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGrid1, &QTableView::customContextMenuRequested, this, [this](const QPoint &p) {
        std::unique_ptr<QMenu> m(makePopup());
        m->exec(DBGrid1->viewport()->mapToGlobal(p));
    });
    // a line written since the last 刷新 leaves the stored figures behind it
    connect(m_lines, &Dataset::rowChanged, this, [this] { m_stale = true; });
    connect(m_lines, &Dataset::rowRemoved, this, [this] { m_stale = true; });

    finishFrame();
}

MoneyEditor::~MoneyEditor() = default;

QMenu *MoneyEditor::makePopup() {
    auto *m = new QMenu(this);
    // each row as usable as the tool bar button it repeats; the handlers test the rights again
    auto mirror = [this, m](const QString &text, QAction *button, void (MoneyEditor::*f)()) {
        addMirrorRow(m, this, text, button, [this, f] { guarded([this, f] { (this->*f)(); }); });
    };
    mirror(QStringLiteral("新增"), ToolButton1, &MoneyEditor::addLineClick);
    mirror(QStringLiteral("删除"), ToolButton2, &MoneyEditor::deleteLineClick);
    mirror(QStringLiteral("刷新"), ToolButton3, &MoneyEditor::refreshClick);
    mirror(QStringLiteral("过帐"), ToolButton4, &MoneyEditor::postClick);
    mirror(QStringLiteral("打印"), ToolButton5, &MoneyEditor::printClick);
    m->addAction(QStringLiteral("退回"), this, [this] { guarded([this] { quitClick(); }); });
    return m;
}

void MoneyEditor::buildGrid() {
    // the account's code takes a typed code (typedAccount); its name is the account's
    static const QList<GridCol> accounts = {{"sphh", "银行编号", false}, {"spmc", "银行名称", true},
                                            {"amount", "金额", false},  {"deduck", "增减款项", false},
                                            {"rest", "累计结余", true}, {"remark", "备注", false}};
    static const QList<GridCol> transfers = {
        {"sphh", "转出银行编号", false}, {"spmc", "转出银行名称", true}, {"spec", "转出币种", false},
        {"amount", "转出金额", false},  {"rebate", "汇率", false},      {"hbzl", "转入币种", false},
        {"pay", "转入金额", false},     {"rest", "累计结余", true},     {"remark", "备注", false}};
    QList<DatasetModel::Column> cols;
    for (const GridCol &c : isTransfer() ? transfers : accounts)
        cols.append({QString::fromUtf8(c.field), QString::fromUtf8(c.title), c.ro});
    m_model->setColumns(cols);
    setupLineGrid(DBGrid1, m_lines, isTransfer() ? 82 : 110);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    // the account's code and name whole
    fitLineColumns(DBGrid1, {QStringLiteral("sphh"), QStringLiteral("spmc")}, {});
    connect(DBGrid1, &QTableView::doubleClicked, this, [this] { guarded([this] { gridDblClick(); }); });
    // a code typed into the account cell is looked up and taken as the picker's 选中 takes it; the
    // line is re-read after the cell has closed
    DBGrid1->setItemDelegateForColumn(
        m_model->columnOf(QStringLiteral("sphh")), new AccountCodeDelegate([this](int row, const QString &code) {
            QTimer::singleShot(0, this, [this, row, code] { guarded([&] { typedAccount(row, code); }); });
        }, DBGrid1));
    recalcOnColumnLeave(
        DBGrid1, this, m_recalcBusy,
        // a column left with nothing typed since the last 刷新 recalculates nothing
        [this](int col) { return EditMode != F && m_stale && recalcColumns().contains(col); },
        [this] { guarded([this] { refreshClick(); }); });
}

QSet<int> MoneyEditor::recalcColumns() const {
    if (isTransfer())
        return {2, 3, 4, 5, 6};
    return {2, 3};
}

// ---------------------------------------------------------------- opening

void MoneyEditor::applyRights() {
    const Session &s = session();
    m_mayPost = m_mayPrint = true;
    if (s.isAdministrator())
        return;
    // the one rights reader: only a stored false restricts
    auto isFalse = [this, &s](Right flag) {
        return !allowed(m_dm.ADOCon, s.OperatorNo, QStringLiteral("billdetail"), flag);
    };
    // posting and reversal move balances: the post right for every kind
    if (isFalse(Right::Post)) {
        m_mayPost = false;
        ToolButton4->setEnabled(false);
        ToolButton8->setEnabled(false);
    }
    if (isFalse(Right::Amounts)) {
        // which columns and boxes: the rights policy's rule of the kind's editor
        hideAmounts(QStringLiteral("billdetail"));
        m_mayPrint = false;
        ToolButton5->setEnabled(false);
        if (isTransfer()) {
            m_mayPost = false;
            ToolButton4->setEnabled(false);
            ToolButton8->setEnabled(false);
        }
    }
    if (isFalse(Right::Modify))
        EditMode = F;
}

void MoneyEditor::setEditable(bool on) {
    setLinesEditable(DBGrid1, m_model, on);
    for (QLineEdit *e : {Edit2, Edit3, Edit4, Edit6, Edit16})
        e->setReadOnly(!on);
    // 附加说明 is what 刷新 and 过帐 make of the lines: it takes no typing that they would replace
    Edit9->setReadOnly(true);
    if (!on) {
        Memo1->setReadOnly(true);
        if (ComboBox2)
            ComboBox2->setEnabled(false);
    }
    for (QAction *a : {ToolButton1, ToolButton2, ToolButton3, ToolButton6})
        a->setVisible(on);
}

void MoneyEditor::reloadLines(int row) {
    m_recalcBusy = true;
    m_lines->refresh();
    if (row >= 0 && row < m_lines->recordCount())
        m_lines->moveTo(row);
    m_recalcBusy = false;
}

void MoneyEditor::fillFromHeader() {
    auto v = [this](const char *f) { return m_header->value(QString::fromLatin1(f)); };
    Edit1->setText(v("intno").toString());
    Edit2->setText(v("customerid").toString());
    Edit3->setText(v("customername").toString());
    Edit4->setText(v("persondeal").toString());
    if (ComboBox2)
        ComboBox2->setCurrentText(v("hbzl").toString());
    const QVariant d = v("billdate");
    Edit6->setText(d.isNull() ? QString() : dateToText(d.toDate()));
    Edit9->setText(v("summary").toString());
    Edit10->setText(v("djh").toString());
    Edit16->setText(v("employeename").toString());
    Memo1->setPlainText(v("remark").toString());
    showTotals();
}

void MoneyEditor::showTotals() {
    auto v = [this](const char *f) { return m_header->value(QString::fromLatin1(f)).toDouble(); };
    Edit7->setText(fixed(v("balance")));
    Edit5->setText(fixed(isTransfer() ? v("pay") : v("amount")));
    Edit8->setText(fixed(v("rest")));
    Edit15->setText(fixed(v("deduck")));
}

void MoneyEditor::FormShow() {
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
        if (showPostedState(this, m_header, ToolButton4, ToolButton8))
            EditMode = F;
        else if (EditMode != F)
            holdAsRead();
    }
    setEditable(EditMode != F);
    if (ComboBox2) {
        fillCurrencies(m_dm.ADOCon, ComboBox2, QStringLiteral("RMB"));
    }
    if (!isNew) {
        fillFromHeader();
        openLines();
        // the receipt and the transfer show what 刷新 would make of them now; stored only by the
        // operator's own 刷新 or 过帐
        if (m_kind != DocKind::Payment && EditMode != F)
            showRecalc(previewMoneyRecalc(m_dm.ADOCon, m_kind, m_docNo, boxes()));
    } else {
        // header, carry-over line and one empty line
        m_docNo = createMoneyDocument(m_dm.ADOCon, m_kind, s, QDate::currentDate());
        if (!m_header->isActive())
            m_header->open();
        reloadHeader();
        locateHeader();
        holdAsRead();
        Edit1->setText(m_docNo);
        // the usual customer where it exists, never a code that names nothing
        Edit2->setText(m_kind == DocKind::Receipt ? defaultCustomerCode(m_dm.ADOCon) : QString());
        for (QLineEdit *e : {Edit3, Edit4, Edit9, Edit16})
            e->clear();
        for (QLineEdit *e : {Edit5, Edit7, Edit8, Edit15})
            e->setText(QStringLiteral("0"));
        Edit6->setText(dateToText(QDate::currentDate()));
        openLines();
        // its blank line is this editor's: the closing removes it when it stays blank
        for (int row = 1; row < m_lines->recordCount(); ++row)
            m_addedLines << m_lines->value(row, m_lines->fieldIndex(QStringLiteral("intno"))).toString();
        m_lines->last();
        // what the editor itself put into the boxes so far is no one's typing
        m_typing = new HeaderTyping(this);
        m_typing->watch({Edit6, Edit10, Edit2, Edit16, Memo1}, {Edit3, Edit4, Edit9, ComboBox2});
        m_typing->start();
        // the preset party code is looked up when left, as one typed
        m_partyPending = true;
    }
    // the boxes 退回 writes: those changed since shown, and a new document's currency its header
    // does not hold yet; an empty box writes nothing over a NULL (the hidden 单据号 of a new receipt)
    m_edits = new HeaderTyping(this);
    m_edits->watch({Edit6, Edit10, Edit16, Memo1, ComboBox2}, {});
    m_edits->start();
    if (isNew && ComboBox2)
        m_edits->touch(ComboBox2);
    m_stale = false;
    Edit2->setFocus();
}

QStringList MoneyEditor::changedColumns() const {
    QStringList out;
    const std::pair<QWidget *, const char *> columns[] = {
        {Edit6, "billdate"}, {Edit10, "djh"}, {Edit16, "employeename"}, {Memo1, "remark"}, {ComboBox2, "hbzl"}};
    for (const auto &[box, column] : columns)
        if (box && m_edits->changed(box))
            out << QString::fromLatin1(column);
    return out;
}

bool MoneyEditor::headerTyped() const {
    return !m_typing || m_typing->typed();
}

// ---------------------------------------------------------------- party and header

bool MoneyEditor::documentStored() {
    return isDocumentStored(m_dm.ADOCon, m_kind, m_docNo);
}

void MoneyEditor::Edit2Exit() {
    if (EditMode == F)
        return;
    const MoneyParty p = lookupMoneyParty(m_dm.ADOCon, m_kind, m_docNo, Edit2->text());
    if (!p.found) {
        inform(this, p.message);
        return;
    }
    Edit3->setText(p.name);
    if (m_kind == DocKind::Receipt)
        Edit4->setText(p.persondeal);
    if (ComboBox2)
        ComboBox2->setCurrentText(p.hbzl);
    Edit7->setText(fixed(p.balance));
    Edit2->setModified(false);
    m_partyPending = false;
    reloadHeader();
    reloadLines(m_lines->recNo());
}

MoneyBoxes MoneyEditor::boxes(bool checkDate) const {
    MoneyBoxes b;
    b.partyCode = Edit2->text();
    b.partyName = Edit3->text();
    if (ComboBox2)
        b.currency = ComboBox2->currentText();
    b.billDate = parseShortDate(Edit6->text());
    if (checkDate && !b.billDate.isValid())
        throw ConvertError(QStringLiteral("'%1' 不是有效的日期").arg(Edit6->text()));
    b.employee = Edit16->text();
    b.remark = Memo1->toPlainText();
    b.djh = Edit10->text();
    return b;
}

void MoneyEditor::refreshClick() {
    if (EditMode == F)
        return;
    const WaitCursor wait;
    const int row = m_lines->recNo();
    const MoneyRecalcResult r = recalculateMoney(m_dm.ADOCon, m_kind, m_docNo, boxes(), true);
    if (r.done) {
        reloadHeader();
        reloadLines(row);
    }
    showRecalc(r);
    if (r.done) {
        // every box and figure is stored as shown now
        m_stale = false;
        m_edits->start();
    }
}

void MoneyEditor::showRecalc(const MoneyRecalcResult &r) {
    if (!r.partyMessage.isEmpty())
        inform(this, r.partyMessage);
    if (!r.done)
        return;
    Edit3->setText(r.partyName);
    if (ComboBox2)
        ComboBox2->setCurrentText(r.currency);
    Edit9->setText(r.summary);
    Edit7->setText(fixed(r.balance));
    Edit5->setText(fixed(isTransfer() ? r.pay : r.amount));
    Edit8->setText(fixed(r.rest));
    Edit15->setText(fixed(r.deduck));
}

void MoneyEditor::openPartyPicker() {
    if (fieldPickerStart(EditMode != F) != PickerStart::Open)
        return;
    // the picker writes the chosen code into Edit2 and the lookup runs at once
    picking(Picking::Party);
    switch (m_kind) {
    case DocKind::Receipt: {
        // rows of its own: no other customer window moves or closes what it picks from
        auto *w = new TFrcustomer(m_dm, this, ownRows(m_dm.Aqcustomer, QStringLiteral("SELECT * from customer"), nullptr),
                                  CallerCodes::Receipt);
        w->dataset()->open();
        w->show();
        break;
    }
    case DocKind::Payment: {
        showOwnRowsPicker<TFrprovider>(m_dm, this, CallerCodes::Payment, m_dm.AQprovider, QStringLiteral("SELECT * from provider"));
        break;
    }
    default: {
        showOwnRowsPicker<TFrbank>(m_dm, this, CallerCodes::TransferDestination, m_dm.AQbank, QStringLiteral("SELECT * from bank"));
        break;
    }
    }
}

void MoneyEditor::openEmployeePicker() {
    if (fieldPickerStart(EditMode != F) != PickerStart::Open)
        return;
    picking(Picking::Other);
    showPickerOver<TFremployee>(m_dm, this, lineCallerCode(m_kind), m_dm.AQemployee, QStringLiteral("SELECT * from employee"));
}

void MoneyEditor::partyPicked() {
    Edit2Exit();
}

void MoneyEditor::linePicked() {
    m_stale = true;
    if (!isTransfer() || EditMode == F || m_lines->isEmpty())
        return;
    const int row = m_lines->recNo();
    defaultTransferRate(m_dm.ADOCon, m_lines->value(QStringLiteral("intno")).toString(),
                        ComboBox2->currentText());
    reloadLines(row);
}

void MoneyEditor::Edit6DblClick() {
    if (EditMode == F)
        return;
    pickDateInto(Edit6);
}

// ---------------------------------------------------------------- lines

void MoneyEditor::addLineClick() {
    if (EditMode == F)
        return;
    // the receipt reports any failure of adding with its notice
    receiptGuard([this] {
        const QString key = addMoneyLine(m_dm.ADOCon, m_kind, m_docNo);
        m_addedLines << key;
        reloadLines(-1);
        m_lines->locate(QStringLiteral("intno"), key);
    });
    update();
}

void MoneyEditor::deleteLineClick() {
    if (EditMode == F)
        return;
    if (m_lines->isEmpty() || isCarryOverCurrent()) {
        inform(this, kCarryOverLocked);
        return;
    }
    const int row = m_lines->recNo();
    const QString message =
        deleteMoneyLine(m_dm.ADOCon, m_kind, m_docNo, m_lines->value(QStringLiteral("intno")).toString());
    if (!message.isEmpty()) {
        inform(this, message);
        return;
    }
    m_stale = true;
    reloadLines(qMin(row, m_lines->recordCount() - 2));
}

void MoneyEditor::gridDblClick() {
    const PickerStart start =
        linePickerStart(EditMode != F, !m_lines->isEmpty(), !m_lines->isEmpty() && isCarryOverCurrent(),
                        m_lines->isEmpty() ? QString() : m_lines->value(QStringLiteral("intno")).toString());
    if (start == PickerStart::Refuse)
        inform(this, kNoLineMoney);
    if (start != PickerStart::Open)
        return;
    // the picker writes id, name and currency into the current line
    picking(Picking::Line);
    showOwnRowsPicker<TFrbank>(m_dm, this, lineCallerCode(m_kind), m_dm.AQbank, QStringLiteral("SELECT * from bank"));
}

void MoneyEditor::typedAccount(int row, const QString &typed) {
    const QString code = typed.trimmed();
    if (EditMode == F || code.isEmpty() || row < 0 || row >= m_lines->recordCount())
        return;
    m_lines->moveTo(row);
    if (code == m_lines->value(QStringLiteral("sphh")).toString().trimmed())
        return;
    const QString refusal =
        setLineAccount(m_dm.ADOCon, m_kind, m_docNo, m_lines->value(QStringLiteral("intno")).toString(), code);
    if (!refusal.isEmpty()) {
        inform(this, refusal);
        return;
    }
    m_stale = true;
    reloadLines(row);
    linePicked();
}

void MoneyEditor::gridEnter() {
    if (EditMode == F)
        return;
    const QModelIndex i = DBGrid1->currentIndex();
    const int col = i.column();
    const int row = qMax(0, i.row());
    const bool last = row >= m_model->rowCount() - 1;
    if (m_kind == DocKind::Receipt) {
        if (col == 3)
            moveGridCell(row, 4);
        else if (col == 4)
            moveGridCell(last ? row : row + 1, 3);
        return;
    }
    if (col == 2)
        moveGridCell(row, 3);
    else if (col == 3)
        moveGridCell(last ? row : row + 1, 2);
}

// ---------------------------------------------------------------- posting, reversal, voiding, print

void MoneyEditor::receiptGuard(const std::function<void()> &f) {
    if (m_kind != DocKind::Receipt) {
        f();
        return;
    }
    // the receipt's posting and voiding follow any failure with their notice
    try {
        f();
    } catch (const Abort &) {
        throw;
    } catch (const std::exception &e) {
        if (const auto *refusal = dynamic_cast<const Refusal *>(&e))
            inform(this, refusal->message());
        else
            reportError(e, docKind(m_kind).editorClass);
        inform(this, kReceiptNotAvailable);
        throw Abort();
    }
}

void MoneyEditor::postClick() {
    if (!m_mayPost || !ToolButton4->isVisible())
        return;
    MoneyActionResult r;
    receiptGuard([&] {
        r = postCheckedMoneyDocument(m_dm.ADOCon, m_kind, m_docNo, boxes(), EditMode != F, session(),
                                     prompts());
    });
    // refused because another PC voided it meanwhile, not because it is posted
    if (r.action.outcome == DocOutcome::Refused && goneUnder())
        return;
    if (r.recalc.done && !r.done()) {
        reloadHeader();
        reloadLines(m_lines->recNo());
        showTotals();
        Edit9->setText(r.recalc.summary);
    }
    if (!r.recalc.partyMessage.isEmpty())
        inform(this, r.recalc.partyMessage);
    if (!r.action.message.isEmpty())
        inform(this, r.action.message);
    if (!r.action.followUp.isEmpty())
        inform(this, r.action.followUp);
    if (r.done()) {
        reloadHeader();
        closeEditor();
    }
}

void MoneyEditor::reverseClick() {
    if (!m_mayPost || !ToolButton8->isVisible())
        return;
    const DocActionResult r =
        reverseMoneyDocument(m_dm.ADOCon, m_kind, m_docNo, Edit2->text(), session(), prompts());
    if (r.outcome == DocOutcome::WrongPassword)
        warn(this, r.message);
    else if (!r.message.isEmpty())
        inform(this, r.message);
    if (r.done()) {
        reloadHeader();
        closeEditor();
    }
}

void MoneyEditor::voidClick() {
    if (EditMode == F)
        return;
    DocActionResult r;
    receiptGuard([&] { r = voidMoneyDocument(m_dm.ADOCon, m_kind, m_docNo, m_openedNew, prompts()); });
    if (!r.message.isEmpty())
        inform(this, r.message);
    if (!r.followUp.isEmpty())
        inform(this, r.followUp);
    if (r.done()) {
        m_lines->close();
        reloadHeader();
        closeEditor();
    }
}

void MoneyEditor::printClick() {
    if (!m_mayPrint)
        return;
    // what was typed since the last 刷新 is stored and printed; with nothing typed the voucher is
    // of the document as stored, and nothing is written
    if (m_stale || !changedColumns().isEmpty())
        refreshClick();
    locateHeader();
    previewMoneyVoucher(this, m_dm, m_kind, m_header, m_lines);
}

// ---------------------------------------------------------------- closing

void MoneyEditor::quitClick() {
    if (EditMode == T) {
        if (m_lines->isActive())
            m_lines->first();
        // a new document nobody filled leaves no empty numbered document behind, where the
        // operator may delete documents; one whose header was typed into stays as stored
        if (!headerTyped() && allowed(m_dm.ADOCon, QStringLiteral("billdetail"), Right::Delete) &&
            discardUnfilledNewDocument(m_dm.ADOCon, m_kind, m_docNo, m_openedNew)) {
            m_lines->close();
            reloadHeader();
            closeEditor();
            return;
        }
        // only what the operator changed is written; a date left as shown is not read
        const QStringList changed = changedColumns();
        leaveMoneyEditor(m_dm.ADOCon, m_kind, m_docNo, boxes(changed.contains(QStringLiteral("billdate"))), true,
                         changed, m_openedNew);
    }
    closeEditor();
}

void MoneyEditor::closeEvent(QCloseEvent *e) {
    if (!closeAllowed(e))
        return;
    if (closeGone()) {
        e->accept();
        return;
    }
    guarded([this] {
        // the list shows this document's saved values: its row alone is read again
        reloadHeader();
        m_lines->close();
        m_dm.AQcom->close();
        // an operator who may not change the document leaves its lines as they are
        if (allowed(m_dm.ADOCon, QStringLiteral("billdetail"), Right::Modify))
            deleteEmptyLines(m_dm.ADOCon, m_kind, m_docNo, m_addedLines);
    });
    e->accept();
}

bool MoneyEditor::eventFilter(QObject *o, QEvent *e) {
    const QEvent::Type t = e->type();
    if (t == QEvent::FocusOut) {
        const bool leaving = leavesForControl(e);
        // the party is looked up when its code was changed (typed, or preset in a new document):
        // passing through writes nothing
        if (o == Edit2 && leaving && !m_allowClose && isVisible() && (Edit2->isModified() || m_partyPending))
            guarded([this] { Edit2Exit(); });
    } else if (t == QEvent::MouseButtonDblClick) {
        if (o == Edit2) {
            guarded([this] { openPartyPicker(); });
            return true;
        }
        if (o == Edit16) {
            guarded([this] { openEmployeePicker(); });
            return true;
        }
        if (o == Edit6) {
            guarded([this] { Edit6DblClick(); });
            return true;
        }
    } else if (t == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        const bool enter = isEnterKey(k);
        if (o == DBGrid1)
            return lineGridKey(k);
        if (enter) {
            if (o == Edit2) {
                const int row = qMax(0, m_lines->recNo());
                const bool last = row >= m_model->rowCount() - 1;
                moveGridCell(last ? row : row + 1, 3);
                return true;
            }
            if (enterMoves(o, {{Edit1, Edit2},
                               {Edit3, m_kind == DocKind::Receipt ? Edit4 : Edit6},
                               {Edit4, Edit6},
                               {Edit6, Edit9},
                               {Edit9, Edit1}}))
                return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

MoneyEditor *createMoneyEditor(Tfrdm &dm, DocKind kind, QWidget *list, const OpenRequest &request) {
    switch (kind) {
    case DocKind::Receipt:
        return new Tfrgetdetail(dm, list, request);
    case DocKind::Payment:
        return new Tfrputdetail(dm, list, request);
    default:
        return new Tfrtrandetail(dm, list, request);
    }
}

} // namespace mx
