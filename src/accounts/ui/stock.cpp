/*
 * Holds the stock list window and its counting dialog, both working on the shared product dataset
 * AQproduct. The window shows it in a grid with a mark column and offers search, print, mark
 * commands and count entry, each handler passed through guarded to runGuarded. Count entry opens
 * the dialog on the same dataset and disables the toolbar and grid until the dialog is destroyed.
 * The dialog edits the current row's counted cartons and pieces, converting one into the other on
 * leaving a box and stepping rows with prior and next. Closing the window cancels and closes its
 * datasets, then refreshes the connection.
 */
#include "stock.h"

#include "accounts/stock.h"
#include "accounts/stockprint.h"
#include "admin/ui/admindialogs.h"
#include "admin/ui/maintenance.h"
#include "data/connection.h"
#include "data/dataset.h"
#include "data/datasetmodel.h"
#include "data/dm.h"
#include "data/errors.h"
#include "kit/ui/amountboxes.h"
#include "kit/ui/gridhelpers.h"
#include "report/ui/preview.h"
#include "shell/protocols.h"
#include "shell/session.h"
#include "shell/ui/windowkit.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace mx {

// ToolButton7Click calls the hook and resets the counting lists only after it returns, so a
// replacement must finish with the report before returning.
std::function<void(QWidget *, report::Tfrrproduct &)> TFrproductp::previewHook =
    [](QWidget *parent, report::Tfrrproduct &r) { report::previewReport(r.Qreport, parent); };

TFrproductp::TFrproductp(Tfrdm &dm, const StockView &view, QWidget *owner)
    : QWidget(owner, Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                         Qt::WindowCloseButtonHint),
      m_dm(dm), m_view(view), m_ds(dm.AQproduct), m_owner(owner) {
    // The window is deleted once closed, so closeEvent is where its datasets are released.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("Frproductp"));
    setWindowTitle(view.caption.isEmpty() ? QStringLiteral("产品库存管理") : view.caption);

    ToolBar1 = new QToolBar(this);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    ComboBox1->addItems({QStringLiteral("货号"), QStringLiteral("品名")});
    ComboBox1->setCurrentText(QStringLiteral("货号"));
    ComboBox1->setMinimumWidth(90);
    ToolBar1->addWidget(ComboBox1);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setToolTip(QStringLiteral("选项为空,输入内容模糊查找"));
    Edit1->setMaximumWidth(180);
    ToolBar1->addWidget(Edit1);
    // A search runs on the button, on every change of Edit1 and on Return.
    ToolButton6 = ToolBar1->addAction(QStringLiteral("  查找  "), this, [this] { guarded([this] { ToolButton6Click(); }); });
    ToolButton7 = ToolBar1->addAction(QStringLiteral("  打印 "), this, [this] { guarded([this] { ToolButton7Click(); }); });
    ToolButton2 = ToolBar1->addAction(QStringLiteral("盘点录入"), this, [this] { guarded([this] { ToolButton2Click(); }); });
    // The count entry button shows only when the view names one.
    ToolButton2->setVisible(!view.shownButton.isEmpty());
    ToolButton15 = ToolBar1->addAction(QStringLiteral("退出"), this, [this] { ToolButton15Click(); });
    connect(Edit1, &QLineEdit::textChanged, this, [this] { guarded([this] { ToolButton6Click(); }); });
    connect(Edit1, &QLineEdit::returnPressed, this, [this] { guarded([this] { ToolButton6Click(); }); });

    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setToolTip(QStringLiteral("双击所在价格列,则选取该价格到销售单的单价。"));
    m_model = new DatasetModel(m_ds, this);
    QList<DatasetModel::Column> cols = {
        {QStringLiteral("szbj"), QStringLiteral("选"), true},
        {QStringLiteral("gsbh"), QStringLiteral("公司编号"), true},
        {QStringLiteral("sphh"), QStringLiteral("货号"), true},
        {QStringLiteral("spmc"), QStringLiteral("品名"), true},
        {QStringLiteral("spbzxh"), QStringLiteral("包装方式"), true},
        {QStringLiteral("dj_j"), QStringLiteral("进货价"), true},
        {QStringLiteral("sl_s"), QStringLiteral("数量/箱"), true},
        {QStringLiteral("ss"), QStringLiteral("箱数"), true},
        {QStringLiteral("sl"), QStringLiteral("库存量"), true},
        {QStringLiteral("factss"), QStringLiteral("盘点库存箱数"), true},
        {QStringLiteral("factsl"), QStringLiteral("盘点库存量"), true}};
    // At most one extra column, chosen by view.shownColumn: the stock value or the difference
    // quantity. Any other value adds none.
    if (view.shownColumn == QStringLiteral("amount"))
        cols.append({QStringLiteral("amount"), QStringLiteral("库存金额"), true});
    else if (view.shownColumn == QStringLiteral("balance"))
        cols.append({QStringLiteral("balance"), QStringLiteral("差额数量"), true});
    m_model->setColumns(cols);
    DBGrid1->setModel(m_model);
    // the purchase price and the stock value are the catalogue's 厂价, in the grid and the print
    m_hidden = hiddenFactoryPrices(dm.ADOCon, session().OperatorNo, objectName());
    hideFactoryPrices(dm.ADOCon, session().OperatorNo, objectName(), DBGrid1);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->verticalHeader()->setDefaultSectionSize(22);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    followCursor(DBGrid1, m_ds);
    m_mark = new MarkColumn(DBGrid1, m_ds);
    m_mark->setParent(this);
    // A click on the mark column and Space on it (see eventFilter) both end in ToggleBoolCell.
    m_mark->onToggle = [this] { guarded([this] { ToggleBoolCell(); }); };
    DBGrid1->installEventFilter(this);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->addAction(QStringLiteral("清除选择标记"), this, [this] { guarded([this] { N6Click(); }); });
    PopupMenu1->addAction(QStringLiteral("选择所有商品"), this, [this] { guarded([this] { N5Click(); }); });
    PopupMenu1->addAction(QStringLiteral("显示所选商品"), this, [this] { guarded([this] { N1Click(); }); });
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(p)); });

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    lay->addWidget(ToolBar1);
    lay->addWidget(DBGrid1, 1);
    ownWindow(this, owner);
    fitFrameToScreen(this);
    WindowRegistry::instance().track(this, QStringLiteral("TFrproductp"));
}

// An open count dialog goes with the window: it must not re-enable controls already gone.
TFrproductp::~TFrproductp() {
    // Only this window's connections are removed, so the destroyed handler that touches ToolBar1
    // and DBGrid1 cannot run against deleted widgets.
    for (Tfrproductpedit *d : findChildren<Tfrproductpedit *>())
        disconnect(d, nullptr, this, nullptr);
}

// Each handler gets the class name with it, so errors from the window and from its dialog are told
// apart.
void TFrproductp::guarded(const std::function<void()> &f) { runGuarded(this, "TFrproductp", f); }

// The field is ComboBox1's text. Because the combo is editable, it can be text typed by the
// operator as well as 货号 or 品名.
void TFrproductp::ToolButton6Click() { searchStockList(*m_ds, ComboBox1->currentText(), Edit1->text()); }

// The print is shaped for the window's mode and leaves out m_hidden, so a column the grid hides is
// hidden on paper as well.
void TFrproductp::ToolButton7Click() {
    report::Tfrrproduct r(m_ds, m_dm.ATcompany, m_dm.AQtotallist);
    r.adjustForMode(mode());
    r.leaveOut(m_hidden);
    previewHook(this, r);
    if (mode() == StockCounting || mode() == StockGainLoss)
        resetStockList(*m_ds);
}

void TFrproductp::ToolButton2Click() {
    // With an inactive or empty list no dialog opens and the controls stay enabled.
    if (!m_ds->isActive() || m_ds->isEmpty())
        return;
    // the dialog is a child window: disable the window's own controls, not the window
    ToolBar1->setEnabled(false);
    DBGrid1->setEnabled(false);
    auto *d = new Tfrproductpedit(m_ds, this);
    d->setAttribute(Qt::WA_DeleteOnClose);
    connect(d, &QDialog::finished, d, &QObject::deleteLater); // Escape as well
    // Re-enabling on destroyed rather than finished covers every way the dialog ends. The window
    // is then raised and activated because the dialog had the focus.
    connect(d, &QObject::destroyed, this, [this] {
        ToolBar1->setEnabled(true);
        DBGrid1->setEnabled(true);
        raise();
        activateWindow();
    });
    d->show();
}

void TFrproductp::ToolButton15Click() { close(); }

// Setting and clearing marks covers the whole list and goes through the connection, not only the
// dataset.
void TFrproductp::N6Click() { setAllStockMarks(m_dm.ADOCon, *m_ds, false); }
void TFrproductp::N5Click() { setAllStockMarks(m_dm.ADOCon, *m_ds, true); }
void TFrproductp::N1Click() { showMarkedStock(*m_ds); }

void TFrproductp::ToggleBoolCell() { toggleStockMark(*m_ds); }

bool TFrproductp::eventFilter(QObject *o, QEvent *e) {
    // Space acts only on the grid, with a valid current cell in the mark column. Returning true
    // keeps the grid from also handling the key; every other event passes on.
    if (o == DBGrid1 && e->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(e)->key() == Qt::Key_Space && DBGrid1->currentIndex().isValid() &&
        DBGrid1->currentIndex().column() == m_mark->column()) {
        guarded([this] { ToggleBoolCell(); });
        return true;
    }
    return QWidget::eventFilter(o, e);
}

void TFrproductp::closeEvent(QCloseEvent *e) {
    // The opener is released only when menuWindowClosing answers EnableMainWindow for this mode
    // and an owner was given.
    if (menuWindowClosing(mode()) == CloseStep::EnableMainWindow && m_owner)
        releaseOpener(m_owner, this);
    // Pending edits are cancelled before the list closes, so an unsaved row is dropped rather than
    // posted.
    m_ds->cancel();
    m_ds->close();
    m_dm.AQtotallist->close();
    // The connection is refreshed only after every dataset the window used is closed.
    guarded([this] { m_dm.refreshConnection(); });
    e->accept();
}

// ---- counting dialog

Tfrproductpedit::Tfrproductpedit(Dataset *list, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_ds(list) {
    setObjectName(QStringLiteral("frproductpedit"));
    setWindowTitle(QStringLiteral("录入实际库存量"));
    setModal(true);
    // Each box gets its own validator, owned by the box, and this dialog as event filter, so Edit4
    // and Edit5 convert on losing focus.
    auto box = [this](const char *name, bool ro, const QString &pattern) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setReadOnly(ro);
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), e));
        e->installEventFilter(this);
        return e;
    };
    // Edit1 to Edit3 only show the product and its pieces per carton; only the two count boxes
    // take input.
    Edit1 = box("Edit1", true, QStringLiteral("[0-9]*"));
    Edit2 = box("Edit2", true, QStringLiteral(".*"));
    Edit3 = box("Edit3", true, QStringLiteral("[0-9.]*"));
    Edit4 = box("Edit4", false, QStringLiteral("[0-9.]*"));
    Edit4->setToolTip(QStringLiteral("等于盘点量-预订量"));
    // The pieces box accepts a minus sign; the cartons box does not.
    Edit5 = box("Edit5", false, QStringLiteral("[0-9-]*"));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("货  号"), Edit1);
    form->addRow(QStringLiteral("产品名称"), Edit2);
    form->addRow(QStringLiteral("数量/箱"), Edit3);
    form->addRow(QStringLiteral("盘点库存箱数"), Edit4);
    form->addRow(QStringLiteral("盘点库存数量"), Edit5);
    Button3 = new QPushButton(QStringLiteral("上一条"), this);
    Button4 = new QPushButton(QStringLiteral("下一条"), this);
    Button1 = new QPushButton(QStringLiteral("保存"), this);
    Button2 = new QPushButton(QStringLiteral("取消"), this);
    auto *buttons = new QHBoxLayout;
    // With auto-default off, Return in a box does not press 保存 or any other button.
    for (QPushButton *b : {Button3, Button4, Button1, Button2}) {
        b->setAutoDefault(false);
        b->installEventFilter(this);
        buttons->addWidget(b);
    }
    connect(Button1, &QPushButton::clicked, this, [this] { guarded([this] { Button1Click(); }); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(Button3, &QPushButton::clicked, this, [this] { guarded([this] { Button3Click(); }); });
    connect(Button4, &QPushButton::clicked, this, [this] { guarded([this] { Button4Click(); }); });
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(form);
    lay->addLayout(buttons);
    KeyChain::install(this, {{Edit1}, {Edit2}, {Edit3}, {Edit4}, {Edit5}, {Button1}});
    // textEdited fires only for the operator's edits, not for setText, so the conversions in
    // Edit4Exit and Edit5Exit never mark a box as typed into.
    for (QLineEdit *e : {Edit4, Edit5})
        connect(e, &QLineEdit::textEdited, this, [this, e] { m_typed.insert(e); });
}

void Tfrproductpedit::guarded(const std::function<void()> &f) { runGuarded(this, "Tfrproductpedit", f); }

void Tfrproductpedit::showEvent(QShowEvent *e) {
    QDialog::showEvent(e);
    // FormShow runs on every show, loading whatever row the list is on.
    guarded([this] { FormShow(); });
}

void Tfrproductpedit::FormShow() {
    // On an empty list the boxes keep their previous text, and the shown-text record is not
    // renewed.
    if (m_ds->isEmpty())
        return;
    Edit1->setText(m_ds->value(QStringLiteral("sphh")).toString());
    Edit2->setText(m_ds->value(QStringLiteral("spmc")).toString());
    // the numbers as stored: a count shown rounded would be saved rounded
    Edit3->setText(stockStoredNumber(m_ds->value(QStringLiteral("sl_s")).toDouble()));
    Edit4->setText(stockStoredNumber(m_ds->value(QStringLiteral("factss")).toDouble()));
    Edit5->setText(stockStoredNumber(m_ds->value(QStringLiteral("factsl")).toDouble()));
    // This row's snapshot is what countToSave compares against; clearing m_typed makes the new row
    // count as untouched.
    m_shownText = {{Edit4, Edit4->text()}, {Edit5, Edit5->text()}};
    m_typed.clear();
    Edit4->setFocus();
}

void Tfrproductpedit::Edit4Exit() {
    // An emptied cartons box counts as 0. The pieces are then recomputed from the cartons and
    // Edit3's pieces per carton.
    if (Edit4->text().isEmpty())
        Edit4->setText(QStringLiteral("0"));
    Edit5->setText(stockPiecesFromCartons(Edit4->text(), Edit3->text()));
}

void Tfrproductpedit::Edit5Exit() {
    if (Edit5->text().isEmpty())
        Edit5->setText(QStringLiteral("0"));
    // The cartons box changes only when a carton count comes back for these pieces; otherwise it
    // keeps its text.
    if (const auto cartons = stockCartonsFromPieces(Edit5->text(), Edit3->text()))
        Edit4->setText(*cartons);
}

QString Tfrproductpedit::countToSave(QLineEdit *box, const char *column) const {
    // If the box was never typed into and still reads its shown text, the stored column value
    // itself is saved. A box changed only by conversion, with different text, saves that text.
    if (!m_typed.contains(box) && box->text() == m_shownText.value(box))
        return stockExactNumber(m_ds->value(QString::fromLatin1(column)).toDouble());
    return box->text();
}

void Tfrproductpedit::Button1Click() {
    try {
        // Both counts are saved in one call, each chosen separately by countToSave.
        saveStockCount(*m_ds, countToSave(Edit4, "factss"), countToSave(Edit5, "factsl"));
    } catch (const Refusal &) {
        // another PC's count stands: shown as stored now, then why
        m_ds->refresh();
        FormShow();
        // Rethrown after the stored values are shown, so guarded still reports the refusal.
        throw;
    }
    // After a save the focus goes to 下一条, ready to step to the next product.
    Button4->setFocus();
}

void Tfrproductpedit::Button2Click() { close(); }

void Tfrproductpedit::Button3Click() {
    // Moving drops any typed but unsaved counts of the row being left, since FormShow overwrites
    // the boxes and clears m_typed.
    m_ds->prior();
    FormShow();
}

void Tfrproductpedit::Button4Click() {
    m_ds->next();
    FormShow();
}

// The boxes lose the focus while they are destroyed: no leaving checks then.
Tfrproductpedit::~Tfrproductpedit() {
    for (QLineEdit *e : {Edit1, Edit2, Edit3, Edit4, Edit5})
        e->removeEventFilter(this);
}

bool Tfrproductpedit::eventFilter(QObject *o, QEvent *e) {
    // a box converts into the other only when the operator changed it since it was shown or
    // last converted: passing through keeps the stored counts
    if (e->type() == QEvent::FocusOut && (o == Edit4 || o == Edit5) && static_cast<QLineEdit *>(o)->isModified()) {
        // The flag is cleared before converting, so leaving the box again without typing does not
        // convert a second time.
        static_cast<QLineEdit *>(o)->setModified(false);
        if (o == Edit4)
            guarded([this] { Edit4Exit(); });
        else
            guarded([this] { Edit5Exit(); });
    }
    return QDialog::eventFilter(o, e);
}

} // namespace mx
