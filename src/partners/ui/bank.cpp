/*
 * The cash/bank account window and its edit dialog, built on MasterListWindow and
 * MasterEditDialog. The list window follows the customer rights and can pick an account into a
 * document editor's current line. It prints month or year statements through Tfrrbank after
 * preparing its own dataset. The edit dialog ties its boxes to the account fields and reloads the
 * currency list from AQhbzl each time it is prepared. It shows the balance only as a read-only
 * figure, masked when the list hides amounts from the operator.
 */
#include "bank.h"

#include "admin/rights.h"
#include "data/dataset.h"
#include "data/datasetmodel.h"
#include "data/dm.h"
#include "data/errors.h"
#include "kit/ui/amountboxes.h"
#include "kit/ui/documenteditor.h"
#include "kit/ui/pickerline.h"
#include "partners/masterprint.h"
#include "report/ui/preview.h"
#include "shell/protocols.h"
#include "shell/session.h"
#include "shell/ui/prompts.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>

namespace mx {

namespace {
const QString kRightsKey = QStringLiteral("customer"); // the accounts follow the customer rights
}

// Without a rows dataset, the window lists the data module's AQbank.
TFrbank::TFrbank(Tfrdm &dm, QWidget *owner) : TFrbank(dm, owner, dm.AQbank) {}

TFrbank::TFrbank(Tfrdm &dm, QWidget *owner, Dataset *rows, int callerCode)
    : MasterListWindow(dm, rows, bankKind(), QStringLiteral("TFrbank"), owner, callerCode) {
    // A dataset other than AQbank is made a child of the window so that it goes with the window.
    // AQbank stays with the data module that owns it.
    if (rows != dm.AQbank)
        rows->setParent(this);
    setObjectName(QStringLiteral("Frbank"));
    setWindowTitle(QStringLiteral("现金银行帐"));
    setRightsKey(kRightsKey);
    setMenuKey(QStringLiteral("M21"));
    resize(980, 480);
    setGridColumns({{QStringLiteral("id"), QStringLiteral("编号")},
                    {QStringLiteral("name"), QStringLiteral("名称")},
                    {QStringLiteral("rest"), QStringLiteral("期初结转")},
                    {QStringLiteral("amount"), QStringLiteral("本月收款")},
                    {QStringLiteral("amount_y"), QStringLiteral("本年收款")},
                    {QStringLiteral("deduck"), QStringLiteral("本月扣除")},
                    {QStringLiteral("deduck_y"), QStringLiteral("本年扣除")},
                    {QStringLiteral("pay"), QStringLiteral("本月付款")},
                    {QStringLiteral("pay_y"), QStringLiteral("本年付款")},
                    {QStringLiteral("balance"), QStringLiteral("累计余额")},
                    {QStringLiteral("tel"), QStringLiteral("电话")},
                    {QStringLiteral("persondeal"), QStringLiteral("联系人")},
                    {QStringLiteral("addr"), QStringLiteral("地址")}});
    setFindOptions({QStringLiteral("编号"), QStringLiteral("名称"), QStringLiteral("电话"), QStringLiteral("传真"),
                    QStringLiteral("手机"), QStringLiteral("联系人")},
                   QStringLiteral("编号"));
    ToolButton1->setText(QStringLiteral("添加"));
    ToolButton15->setText(QStringLiteral("返回"));
    StatusBar1->showMessage(QStringLiteral("若要选取现金银行资料到某单据，单击“选中”或双击某行即可。"));
    DBGrid1->setToolTip(QStringLiteral("要模糊查找,先点击查找列"));
    Edit1->setToolTip(QStringLiteral("选项为空,输入内容模糊查找"));
    ComboBox1->setToolTip(QStringLiteral("选项"));
    ToolButton4 = new QAction(QStringLiteral("月报表"), this);
    ToolButton4->setToolTip(QStringLiteral("打印月结表"));
    ToolButton5 = new QAction(QStringLiteral("年报表"), this);
    ToolButton5->setToolTip(QStringLiteral("打印年结表"));
    ToolBar1->insertAction(ToolButton15, ToolButton4);
    ToolBar1->insertAction(ToolButton15, ToolButton5);
    connect(ToolButton4, &QAction::triggered, this, [this] { monthClick(); });
    connect(ToolButton5, &QAction::triggered, this, [this] { yearClick(); });
    // Statements are shown through the replaceable preview member; by default it opens the report
    // preview window.
    preview = [](report::Report &r, QWidget *parent) { report::previewReport(r, parent); };
}

QStringList TFrbank::fallbackColumns() const {
    // the text columns of the grid; a money column runs no search
    return {QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("tel"), QStringLiteral("persondeal"),
            QStringLiteral("addr")};
}

void TFrbank::applyRights() {
    applyWriteRights();
    // The amounts right decides both whether the money columns are visible and whether the two
    // statement buttons are enabled.
    const bool amounts = hasRight(Right::Amounts);
    // the money columns by the rights policy's rule of the window
    if (const AmountsRule *r = amountsRule(rightsKey(), objectName()))
        for (const QString &f : r->lines)
            if (const int col = m_model->columnOf(f); col >= 0)
                DBGrid1->setColumnHidden(col, !amounts);
    // the month statement writes every account's month-start balance
    ToolButton4->setEnabled(amounts && menuAllows());
    // The year statement needs only the amounts right, not the menu permission that the month
    // statement also requires.
    ToolButton5->setEnabled(amounts);
}

void TFrbank::showEvent(QShowEvent *e) {
    MasterListWindow::showEvent(e);
    // A spontaneous show, such as the system restoring the window, skips this step. Only a show
    // made by the program re-applies the rights and re-runs the find.
    if (e->spontaneous())
        return;
    guarded([this] { applyRights(); });
    findClick();
}

MasterEditDialog *TFrbank::createEditor() { return new Tfrbankedit(this); }

void TFrbank::pickIntoLine() {
    // the line of the editor that opened the picker, never another window's
    auto *editor = qobject_cast<DocumentEditorBase *>(parentWidget());
    if (!editor || !editor->lines())
        return;
    // the list stays open over the editor, whose current line may since be the carry-over line
    Dataset &line = *editor->lines();
    if (line.isActive() && !line.isEmpty() &&
        line.value(QStringLiteral("spmc")).toString().trimmed() == kCarryOverLineName) {
        inform(this, kNoLineMoney);
        // Abort is thrown after the notice so that the pick stops without writing the account into
        // the carry-over line.
        throw Abort();
    }
    writeBankIntoLine(line, *dataset());
}

void TFrbank::showStatement(bool month) {
    guarded([this, month] {
        // The rights are checked again here, so a call that does not come through the buttons
        // still keeps the same rule.
        if (!hasRight(Right::Amounts) || (month && !menuAllows()))
            return;
        // Only the month preparation is given the connection; the year one works on the dataset
        // alone.
        if (month)
            prepareBankMonthStatement(dm().ADOCon, *dataset());
        else
            prepareBankYearStatement(*dataset());
        // The letterhead of the report reads ATcompany, so it is opened if closed and then left
        // open.
        if (!dm().ATcompany->isActive())
            dm().ATcompany->open();
        Tfrrbank form(dm());
        form.setTitleLabel(bankStatementTitle(today(), month));
        // Only the month statement rebinds the amount columns; the year statement prints the
        // layout as it was built.
        if (month)
            form.bindMonth();
        preview(form.Qreport, this);
    });
}

void TFrbank::monthClick() { showStatement(true); }
void TFrbank::yearClick() { showStatement(false); }

Tfrbankedit::Tfrbankedit(MasterListWindow *list) : MasterEditDialog(list, QStringLiteral("现金银行资料录入修改"), false) {
    setObjectName(QStringLiteral("frbankedit"));
    CheckBox2->setText(QStringLiteral("新增时复制上一记录内容"));
    Edit2 = addEdit(QStringLiteral("Edit2"), QStringLiteral("编号"), QStringLiteral("id"), Keys::Digits);
    Edit1 = addEdit(QStringLiteral("Edit1"), QStringLiteral("电话"), QStringLiteral("tel"), Keys::Phone);
    Edit3 = addEdit(QStringLiteral("Edit3"), QStringLiteral("名称"), QStringLiteral("name"), Keys::Any);
    Edit4 = addEdit(QStringLiteral("Edit4"), QStringLiteral("帐号"), QStringLiteral("accno"), Keys::Any);
    // Edit9 has no field of its own. It shows balance through setAmountField and is marked as
    // shown only, so the balance is displayed in the dialog, not edited.
    Edit9 = addEdit(QStringLiteral("Edit9"), QStringLiteral("累计余额"), QString(), Keys::Signed);
    Edit9->setReadOnly(true);
    setAmountField(Edit9, QStringLiteral("balance"));
    markShownOnly(Edit9);
    ComboBox1 = addCombo(QStringLiteral("ComboBox1"), QStringLiteral("币种"), QStringLiteral("hbzl"));
    Edit6 = addEdit(QStringLiteral("Edit6"), QStringLiteral("E-mail"), QStringLiteral("email"), Keys::Any);
    Edit7 = addEdit(QStringLiteral("Edit7"), QStringLiteral("地址"), QStringLiteral("addr"), Keys::Any);
    Edit8 = addEdit(QStringLiteral("Edit8"), QStringLiteral("联系人"), QStringLiteral("persondeal"), Keys::Any);
    Edit5 = addEdit(QStringLiteral("Edit5"), QStringLiteral("备注"), QStringLiteral("remark"), Keys::Any);
    // This is the focus order through the boxes, ending at Button2.
    setChain({Edit2, Edit1, Edit3, Edit4, Edit9, ComboBox1, Edit6, Edit7, Edit8, Edit5, Button2});
}

void Tfrbankedit::prepare() {
    Dataset *h = list()->dm().AQhbzl;
    // AQhbzl is opened only for this read and closed again if it was closed before, leaving the
    // data module as it was found.
    const bool wasOpen = h->isActive();
    if (!wasOpen)
        h->open();
    QStringList names;
    for (int r = 0; r < h->recordCount(); ++r)
        names << h->value(r, h->fieldIndex(QStringLiteral("name"))).toString().trimmed();
    if (!wasOpen)
        h->close();
    // The chosen currency is kept across the reload so that rebuilding the list does not reset the
    // box.
    const QString keep = ComboBox1->currentText();
    ComboBox1->clear();
    ComboBox1->addItems(names);
    ComboBox1->setCurrentText(keep);
}

void Tfrbankedit::setDefaults() {
    // A new account starts with a balance of 0 and the currency RMB.
    Edit9->setText(QStringLiteral("0"));
    ComboBox1->setCurrentText(QStringLiteral("RMB"));
}

void Tfrbankedit::loadShown() {
    Dataset &ds = *list()->dataset();
    // An empty list shows 0.00. Otherwise the balance is shown with two decimals; for example,
    // 1234.5 becomes "1234.50".
    const QString balance = QString::number(ds.isEmpty() ? 0.0 : ds.value(QStringLiteral("balance")).toDouble(), 'f', 2);
    // the list hides the balances from this operator: so does the dialog
    Edit9->setText(hiddenFigures().contains(Edit9) ? QString(balance.size(), QLatin1Char('$')) : balance);
}

} // namespace mx
