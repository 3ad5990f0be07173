/*
 * Runs the four opening-balance windows. An OpeningListWindow holds a toolbar search and a
 * read-only grid over one shared dataset, and opens one edit dialog at a time; subclasses supply
 * the query, the dialog and the print. OpeningEditDialog lays out labelled boxes over columns of
 * the list's current row, fills them through readOpeningRow and writes its editable ones through
 * saveOpeningRow; stepping cancels any pending change, moves the list's dataset and refills. On
 * close the dialog calls back dialogClosed so the list is enabled again. Closing the list deletes
 * the dialog, settles a pending edit and closes the dataset.
 */
#include "opening.h"

#include "accounts/opening.h"
#include "accounts/openingprint.h"
#include "admin/ui/admindialogs.h"
#include "catalogue/providerprint.h"
#include "data/dataset.h"
#include "data/datasetmodel.h"
#include "data/errors.h"
#include "data/dm.h"
#include "data/schema.h"
#include "kit/ui/placement.h"
#include "report/ui/preview.h"
#include "shell/session.h"
#include "shell/ui/prompts.h"
#include "shell/ui/windowkit.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShowEvent>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>
#include <cmath>

namespace mx {

namespace {

// Turns UTF-8 literals into QString, so the Chinese captions come through intact.
QString S(const char *s) { return QString::fromUtf8(s); }

// The search options shared by the bank, customer and supplier windows.
const QStringList kPartyItems{S("编号"), S("名称"), S("电话"), S("传真"), S("手机"), S("联系人")};
// The characters taken by code boxes; other sets are built by adding to it.
const QString kDigits = QStringLiteral("0123456789");
// an opening value: digits, a leading sign and a point
const QString kSigned = QStringLiteral("0123456789-.");

// Rounds to a whole number with no decimals: 12.6 gives "13", and 2.5 gives "3" because std::round
// rounds halves away from zero.
QString wholeText(const QVariant &v) { return QString::number(std::round(v.toDouble()), 'f', 0); }

} // namespace

// ---- the list window

OpeningListWindow::OpeningListWindow(Tfrdm &dm, Dataset *ds, const QString &className, const QString &caption,
                                     QWidget *owner)
    : QWidget(owner, Qt::Window), m_dm(dm), m_ds(ds), m_className(className), m_owner(owner) {
    // The object name drops the first letter of the class name, so "TFrbank_b" becomes "Frbank_b".
    setObjectName(className.mid(1));
    setWindowTitle(caption);
    setAttribute(Qt::WA_DeleteOnClose);
    resize(860, 560);
    // By default the print is shown in the modal preview.
    preview = [](report::Report &r, QWidget *parent) { report::previewReport(r, parent); };

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // Editable, so a typed option that is not in the list also reaches runFind through
    // currentText.
    ComboBox1->setEditable(true);
    ComboBox1->setMinimumWidth(100);
    ToolBar1->addWidget(ComboBox1);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMaximumWidth(160);
    Edit1->setToolTip(S("选项为空,输入内容模糊查找"));
    ToolBar1->addWidget(Edit1);
    ToolButton6 = ToolBar1->addAction(S("查找"), this, [this] { findClick(); });
    ToolButton1 = ToolBar1->addAction(S("修改"), this, [this] { editClick(); });
    ToolButton5 = ToolBar1->addAction(S("打印"), this, [this] { printClick(); });
    ToolButton15 = ToolBar1->addAction(S("  退出  "), this, [this] { backClick(); });
    // Enter in the search box and leaving it both search
    connect(Edit1, &QLineEdit::editingFinished, this, [this] {
        // editingFinished also fires when the box loses focus while the window closes; m_closing
        // keeps that from starting a search.
        if (!m_closing)
            findClick();
    });

    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setToolTip(S("要模糊查找,先点击查找列"));
    // The grid never writes; edits go only through the dialog.
    m_model = new DatasetModel(ds, this);
    m_model->setReadOnly(true);
    DBGrid1->setModel(m_model);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->verticalHeader()->setDefaultSectionSize(22);
    // The filter watches Up and Down so that a row without a key can be removed.
    DBGrid1->installEventFilter(this);
    followCursor(DBGrid1, ds);

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    lay->addWidget(ToolBar1);
    lay->addWidget(DBGrid1, 1);
    WindowRegistry::instance().track(this, className);
}

// m_dialog is a QPointer, so it is null once the dialog has deleted itself on close, and deleting
// null does nothing.
OpeningListWindow::~OpeningListWindow() { delete m_dialog; }

void OpeningListWindow::showEvent(QShowEvent *e) {
    QWidget::showEvent(e);
    // Placed once, on the first show the program makes itself; shows from the window system keep
    // the place the user gave it.
    if (m_placed || e->spontaneous())
        return;
    m_placed = true;
    placeCentred(this, m_owner ? ownerMainWindow(m_owner) : nullptr);
}

void OpeningListWindow::guarded(const std::function<void()> &f) {
    // Errors raised inside f are handed to runGuarded under this window's class name.
    runGuarded(this, m_className.toLatin1().constData(), f);
}

void OpeningListWindow::setGridColumns(const QList<GridColumn> &columns) {
    QList<DatasetModel::Column> cols;
    for (const GridColumn &c : columns)
        cols.append({c.field, c.title, true});
    m_model->setColumns(cols);
}

void OpeningListWindow::setFindOptions(const QStringList &items, const QString &current) {
    ComboBox1->clear();
    ComboBox1->addItems(items);
    ComboBox1->setCurrentText(current);
}

QString OpeningListWindow::currentField() const {
    const QModelIndex i = DBGrid1->currentIndex();
    // With no current cell, the first column's field is used.
    return m_model->fieldAt(i.isValid() ? i.column() : 0);
}

void OpeningListWindow::findClick() {
    guarded([this] {
        runFind();
        DBGrid1->setFocus();
    });
}

void OpeningListWindow::editClick() {
    guarded([this] {
        // A closed or empty list has no row to edit.
        if (!m_ds->isActive() || m_ds->isEmpty())
            return;
        // The list stays disabled until dialogClosed enables it again.
        if (disablesOnEdit())
            setEnabled(false);
        // Only one dialog exists at a time; any earlier one is deleted first.
        delete m_dialog;
        m_dialog = createEditor();
        m_dialog->setWindowModality(Qt::ApplicationModal);
        // formShow fills the boxes from the current row before the dialog appears.
        m_dialog->formShow();
        // centred on the main window, owned by this window and above it
        placeCentred(m_dialog, m_owner ? ownerMainWindow(m_owner) : nullptr);
        m_dialog->show();
        m_dialog->raise();
        m_dialog->activateWindow();
    });
}

void OpeningListWindow::dialogClosed() {
    setEnabled(true);
    show();
    raise();
    activateWindow();
}

void OpeningListWindow::printClick() {
    guarded([this] {
        // the print selects its own rows; the list comes back as it was, on the same row
        const QString sql = m_ds->sql();
        const bool wasOpen = m_ds->isActive();
        QVariantMap params;
        for (const char *name : {"p1", "p2"})
            if (const QVariant v = m_ds->param(QString::fromLatin1(name)); v.isValid())
                params.insert(QString::fromLatin1(name), v);
        const QVariant key = wasOpen && !m_ds->isEmpty() ? m_ds->value(QStringLiteral("intno")) : QVariant();
        const int row = m_ds->recNo();
        auto restore = [&] {
            // If the print left the query and the open state as they were, nothing is reset and
            // the cursor stays where the print left it.
            if (m_ds->sql() == sql && m_ds->isActive() == wasOpen)
                return;
            m_ds->close();
            m_ds->clearParams();
            m_ds->setSql(sql);
            for (auto it = params.cbegin(); it != params.cend(); ++it)
                m_ds->setParam(it.key(), it.value());
            if (!wasOpen)
                return;
            m_ds->open();
            // The cursor goes back to the saved intno. If there is no key, or the key is not
            // found, it goes back to the same row number, clamped to the last row: row 7 in a list
            // that now has 5 rows becomes moveTo(4).
            if (!(key.isValid() && !key.isNull() && m_ds->locate(QStringLiteral("intno"), key)) && row >= 0)
                m_ds->moveTo(std::min(row, m_ds->recordCount() - 1));
        };
        // The list is restored even when the print throws; the error is then rethrown to guarded.
        try {
            print();
        } catch (...) {
            restore();
            throw;
        }
        restore();
    });
}

void OpeningListWindow::backClick() { close(); }

bool OpeningListWindow::eventFilter(QObject *o, QEvent *e) {
    if (o == DBGrid1 && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        // Up or Down on a row without a key asks the delete question and removes only that row.
        if ((key == Qt::Key_Up || key == Qt::Key_Down) && isKeylessRow(*m_ds)) {
            // a row without key is removed, alone and only after the question of every master delete
            bool removed = false;
            guarded([this, &removed] {
                if (!Prompts::current().confirm(this, S("提示！"), S("确实要删除记录吗?")))
                    return;
                deleteKeylessRow(*m_ds);
                removed = true;
            });
            // If the question was declined or the removal failed, the key goes on to the grid as
            // usual.
            if (removed)
                return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

void OpeningListWindow::closeEvent(QCloseEvent *e) {
    m_closing = true;
    if (m_owner)
        releaseOpener(m_owner, this);
    delete m_dialog;
    // A pending edit is posted only in windows that post on close; if the post fails, the edit is
    // cancelled.
    if (postsOnClose() && m_ds->state() == Dataset::Edit) {
        try {
            m_ds->post();
        } catch (...) {
            m_ds->cancel();
        }
    }
    // The cancel after a post drops anything still pending, so no change outlives the window.
    m_ds->cancel();
    m_ds->close();
    e->accept();
}

// ---- stock

TFrproduct_b::TFrproduct_b(Tfrdm &dm, QWidget *owner)
    : OpeningListWindow(dm, dm.AQproduct, QStringLiteral("TFrproduct_b"), S("产品资料_期初建帐"), owner) {
    setGridColumns({{QStringLiteral("gsbh"), S("公司编号")},
                    {QStringLiteral("sphh"), S("货号")},
                    {QStringLiteral("spmc"), S("品名")},
                    {QStringLiteral("spmz"), S("毛重")},
                    {QStringLiteral("spzz"), S("净重")},
                    {QStringLiteral("restss"), S("期初库存箱数")},
                    {QStringLiteral("rest"), S("期初库存量")}});
    // The third option is interpreted by productOpeningQuery.
    setFindOptions({S("货号"), S("品名"), S("初值非0")}, S("货号"));
    // The stock window's exit button reads 返回.
    ToolButton15->setText(S("  返回  "));
}

void TFrproduct_b::showEvent(QShowEvent *e) {
    OpeningListWindow::showEvent(e);
    if (!m_shown) {
        m_shown = true;
        // The stock list searches once, on its first show, with the default option and an empty
        // search text.
        findClick();
    }
}

void TFrproduct_b::runFind() { applyOpeningQuery(*dataset(), productOpeningQuery(ComboBox1->currentText(), Edit1->text())); }

OpeningEditDialog *TFrproduct_b::createEditor() { return new Tfrproductedit_b(this); }

void TFrproduct_b::print() {
    if (!dm().ATcompany->isActive())
        dm().ATcompany->open();
    Tfrrproduct_b form(dm());
    preview(form.Qreport, this);
}

// ---- cash/bank

TFrbank_b::TFrbank_b(Tfrdm &dm, QWidget *owner)
    : OpeningListWindow(dm, dm.AQbank, QStringLiteral("TFrbank_b"), S("现金银行帐_期初建帐"), owner) {
    setGridColumns({{QStringLiteral("id"), S("编号")},
                    {QStringLiteral("name"), S("名称")},
                    {QStringLiteral("accno"), S("帐号")},
                    {QStringLiteral("rest"), S("期初结余")}});
    setFindOptions(kPartyItems, QString());
    // The bank search starts with no option chosen and an empty edit text.
    ComboBox1->setCurrentIndex(-1);
    ComboBox1->setEditText(QString());
}

void TFrbank_b::runFind() {
    // The grid's current column is also passed in. The box is rewritten only when the query's
    // shown text differs, so a matching box is left untouched.
    const BankOpeningSearch s = bankOpeningQuery(ComboBox1->currentText(), Edit1->text(), currentField());
    if (Edit1->text() != s.shownText)
        Edit1->setText(s.shownText);
    applyOpeningQuery(*dataset(), s.query);
}

OpeningEditDialog *TFrbank_b::createEditor() { return new Tfrbankedit_b(this); }

// ---- customers

TFrcustomer_b::TFrcustomer_b(Tfrdm &dm, QWidget *owner)
    : OpeningListWindow(dm, dm.Aqcustomer, QStringLiteral("TFrcustomer_b"), S("客户_期初建帐"), owner) {
    setGridColumns({{QStringLiteral("id"), S("编号")},
                    {QStringLiteral("name"), S("客户名")},
                    {QStringLiteral("tel"), S("电话")},
                    {QStringLiteral("fax"), S("传真")},
                    {QStringLiteral("movetel"), S("手机")},
                    {QStringLiteral("persondeal"), S("联系人")},
                    {QStringLiteral("rest"), S("期初应收")}});
    setFindOptions(kPartyItems, S("编号"));
}

void TFrcustomer_b::runFind() {
    applyOpeningQuery(*dataset(), partyOpeningQuery(QStringLiteral("customer"), ComboBox1->currentText(), Edit1->text()));
}

OpeningEditDialog *TFrcustomer_b::createEditor() { return new Tfrcustomeredit_b(this); }

void TFrcustomer_b::print() {
    // The list query is replaced by the print query and moved to its first row; printClick
    // restores the list afterwards.
    applyOpeningQuery(*dataset(), partyPrintQuery(QStringLiteral("customer")));
    dataset()->first();
    if (!dm().ATcompany->isActive())
        dm().ATcompany->open();
    Tfrrcustomer form(dm());
    preview(form.Qreport, this);
}

// ---- suppliers

TFrprovider_b::TFrprovider_b(Tfrdm &dm, QWidget *owner)
    : OpeningListWindow(dm, dm.AQprovider, QStringLiteral("TFrprovider_b"), S("供应商_期初建帐"), owner) {
    setGridColumns({{QStringLiteral("id"), S("编号")},
                    {QStringLiteral("name"), S("名称")},
                    {QStringLiteral("tel"), S("电话")},
                    {QStringLiteral("fax"), S("传真")},
                    {QStringLiteral("movetel"), S("手机")},
                    {QStringLiteral("persondeal"), S("联系人")},
                    {QStringLiteral("rest"), S("期初应付")}});
    setFindOptions(kPartyItems, S("编号"));
    // The supplier window drops the grid tooltip and uses a plain search tooltip.
    DBGrid1->setToolTip(QString());
    Edit1->setToolTip(S("输入查找内容"));
}

void TFrprovider_b::runFind() {
    applyOpeningQuery(*dataset(), partyOpeningQuery(QStringLiteral("provider"), ComboBox1->currentText(), Edit1->text()));
}

OpeningEditDialog *TFrprovider_b::createEditor() { return new Tfrprovideredit_b(this); }

void TFrprovider_b::print() {
    applyOpeningQuery(*dataset(), partyPrintQuery(QStringLiteral("provider")));
    dataset()->first();
    if (!dm().ATcompany->isActive())
        dm().ATcompany->open();
    Tfrrprovider form(dm());
    preview(form.Qreport, this);
}

// ---- the dialog

OpeningEditDialog::OpeningEditDialog(OpeningListWindow *list, const QString &title)
    : QWidget(list, Qt::Dialog), m_list(list) {
    setWindowTitle(title);
    setAttribute(Qt::WA_DeleteOnClose);
    // The grid layout has no parent until finishLayout puts it into the dialog's layout.
    m_grid = new QGridLayout;
    Button1 = new QPushButton(S("保存"), this);
    Button2 = new QPushButton(S("取消"), this);
    Button3 = new QPushButton(S("上一条"), this);
    Button4 = new QPushButton(S("下一条"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2->setObjectName(QStringLiteral("Button2"));
    Button3->setObjectName(QStringLiteral("Button3"));
    Button4->setObjectName(QStringLiteral("Button4"));
    connect(Button1, &QPushButton::clicked, this, [this] { saveClick(); });
    connect(Button2, &QPushButton::clicked, this, [this] { cancelClick(); });
    connect(Button3, &QPushButton::clicked, this, [this] { priorClick(); });
    connect(Button4, &QPushButton::clicked, this, [this] { nextClick(); });
    // The buttons are filtered too, so Enter clicks them and Up and Down walk through them.
    for (QPushButton *b : {Button1, Button2, Button3, Button4})
        b->installEventFilter(this);
}

OpeningEditDialog::~OpeningEditDialog() = default;

QLineEdit *OpeningEditDialog::addBox(const QString &objectName, const QString &label, const QString &column,
                                     bool readOnly, const QString &accepted, bool numeric, bool whole) {
    auto *e = new QLineEdit(this);
    e->setObjectName(objectName);
    e->setReadOnly(readOnly);
    // The filter handles key acceptance, Enter, Up and Down, and leaving a box.
    e->installEventFilter(this);
    // numbers: one leading sign and one point at most, whatever keys the box takes
    if (numeric && accepted.contains(u'.'))
        e->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9]*\\.?[0-9]*")), e));
    else if (numeric)
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9]*")), e));
    // Each box takes the next grid row, with its label right-aligned in column 0 and the box in
    // column 1.
    const int row = m_grid->rowCount();
    m_grid->addWidget(new QLabel(label, this), row, 0, Qt::AlignRight);
    m_grid->addWidget(e, row, 1);
    // The column, accepted keys and flags are kept for loading, saving and key filtering.
    m_boxes.append({e, column, accepted, numeric, whole});
    return e;
}

void OpeningEditDialog::finishLayout() {
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(Button3);
    buttons->addWidget(Button4);
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(m_grid);
    lay->addSpacing(8);
    lay->addLayout(buttons);
    setMinimumWidth(380);
}

QList<QWidget *> OpeningEditDialog::controls() const {
    QList<QWidget *> out;
    for (const Box &b : m_boxes)
        out << b.edit;
    // The chain is the boxes in the order they were added, then 上一条, 下一条, 保存 and 取消; Up and Down
    // follow this order.
    out << Button3 << Button4 << Button1 << Button2;
    return out;
}

// The moc class name includes the namespace; skipping four characters turns "mx::Tfrbankedit_b"
// into "Tfrbankedit_b".
void OpeningEditDialog::guarded(const std::function<void()> &f) { runGuarded(this, metaObject()->className() + 4, f); }

QStringList OpeningEditDialog::writtenColumns() const {
    QStringList out;
    for (const Box &b : m_boxes)
        if (!b.edit->isReadOnly())
            out << b.column;
    return out;
}

void OpeningEditDialog::loadBoxes() {
    Dataset &ds = *m_list->dataset();
    // Only the editable columns are read as the values to save against.
    m_read = readOpeningRow(ds, writtenColumns());
    for (const Box &b : m_boxes) {
        const QVariant v = ds.value(b.column);
        // A whole box shows the value rounded, so a stored 61.4 shows as "61".
        b.edit->setText(b.whole ? wholeText(v) : v.toString());
        if (m_read.values.contains(b.column))
            m_read.shown.insert(b.column, b.edit->text());
    }
    // Must come after the setText calls, whose textChanged signals would otherwise leave the stock
    // dialog's change flags set.
    boxesShown();
}

void OpeningEditDialog::formShow() {
    guarded([this] { loadBoxes(); });
    // The focus is set even if loading failed.
    if (m_focusBox)
        m_focusBox->setFocus();
}

void OpeningEditDialog::showEvent(QShowEvent *e) {
    QWidget::showEvent(e);
    if (m_focusBox)
        m_focusBox->setFocus();
}

void OpeningEditDialog::saveClick() {
    guarded([this] {
        QList<QPair<QString, QString>> texts;
        QStringList numeric;
        for (const Box &b : m_boxes) {
            if (b.edit->isReadOnly())
                continue;
            texts.append({b.column, b.edit->text()});
            if (b.numeric)
                numeric << b.column;
        }
        // a box typed into is saved as typed, also when it shows the text it was shown with
        OpeningRead read = m_read;
        for (const Box &b : m_boxes)
            if (b.edit->isModified())
                read.shown.remove(b.column);
        Dataset &ds = *m_list->dataset();
        try {
            saveOpeningRow(ds, read, texts, numeric);
        } catch (const Refusal &) {
            // another PC changed or removed the row: the dialog shows it as stored, or closes
            if (!ds.isEmpty() && ds.value(ds.keyField()) == m_read.key)
                loadBoxes();
            else
                close();
            throw;
        }
        // The dialog refills with the stored values, and focus goes to 下一条 so Enter steps on.
        loadBoxes();
        Button4->setFocus();
    });
}

void OpeningEditDialog::cancelClick() { close(); }

void OpeningEditDialog::priorClick() {
    guarded([this] {
        Dataset &ds = *m_list->dataset();
        // The dataset's pending change is cancelled before moving; unsaved box texts are lost when
        // the boxes refill.
        ds.cancel();
        ds.prior();
        loadBoxes();
    });
}

void OpeningEditDialog::nextClick() {
    guarded([this] {
        Dataset &ds = *m_list->dataset();
        ds.cancel();
        ds.next();
        loadBoxes();
    });
}

bool OpeningEditDialog::eventFilter(QObject *o, QEvent *e) {
    auto *w = qobject_cast<QWidget *>(o);
    if (e->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent *>(e)->reason();
        if (auto *le = qobject_cast<QLineEdit *>(o);
            le && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            boxLeft(le);
        // Focus events always pass on to the box.
        return false;
    }
    if (e->type() != QEvent::KeyPress || !w)
        return QWidget::eventFilter(o, e);
    auto *k = static_cast<QKeyEvent *>(e);
    const QList<QWidget *> chain = controls();
    const int at = chain.indexOf(w);
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
        if (auto *b = qobject_cast<QPushButton *>(w)) {
            // Enter clicks a button or follows the m_enter entry; with no entry, Enter is still
            // swallowed.
            b->click();
        } else if (QWidget *to = m_enter.value(w)) {
            to->setFocus();
        }
        return true;
    }
    if (k->key() == Qt::Key_Up || k->key() == Qt::Key_Down) {
        // Moves one step along the chain. At either end, or for a widget not in the chain, nothing
        // moves but the key is still swallowed.
        const int to = at + (k->key() == Qt::Key_Up ? -1 : 1);
        if (at >= 0 && to >= 0 && to < chain.size())
            chain[to]->setFocus();
        return true;
    }
    if (auto *le = qobject_cast<QLineEdit *>(o)) {
        for (const Box &b : m_boxes) {
            if (b.edit != le || b.accepted.isEmpty())
                continue;
            const QString t = k->text();
            // keys without a character (Backspace, arrows, Delete) pass; characters only when accepted
            if (t.isEmpty() || !t.at(0).isPrint())
                return false;
            for (QChar c : t)
                if (!b.accepted.contains(c))
                    return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

void OpeningEditDialog::closeEvent(QCloseEvent *e) {
    // dialogClosed is called once, even if closeEvent arrives twice.
    if (!m_closed) {
        m_closed = true;
        m_list->dialogClosed();
    }
    e->accept();
}

// ---- the four dialogs

Tfrproductedit_b::Tfrproductedit_b(OpeningListWindow *list) : OpeningEditDialog(list, S("修改商品期初库存量")) {
    setObjectName(QStringLiteral("frproductedit_b"));
    Edit1 = addBox(QStringLiteral("Edit1"), S("货号"), QStringLiteral("sphh"), true, kDigits, false);
    Edit2 = addBox(QStringLiteral("Edit2"), S("品名"), QStringLiteral("spmc"), true, {}, false);
    // The carton size and both opening values show whole numbers; the quantity box also takes a
    // point, but it is always shown rounded.
    Edit3 = addBox(QStringLiteral("Edit3"), S("外箱装量"), QStringLiteral("sl_s"), true, kDigits + u'-', false, true);
    Edit4 = addBox(QStringLiteral("Edit4"), S("期初箱数"), QStringLiteral("restss"), false, kDigits + u'-', true, true);
    Edit5 = addBox(QStringLiteral("Edit5"), S("期初库存量"), QStringLiteral("rest"), false,
                   kDigits + QStringLiteral("-."), true, true);
    setEnterTo(Edit1, Edit2);
    setEnterTo(Edit2, Edit3);
    // Enter from the carton size jumps over the cartons box to the quantity; focus starts on the
    // cartons box.
    setEnterTo(Edit3, Edit5);
    setEnterTo(Edit4, Edit5);
    setEnterTo(Edit5, Button1);
    setFocusBox(Edit4);
    finishLayout();
    // These flags are raised by any text change, including setText, which is why boxesShown clears
    // them after each fill or conversion.
    connect(Edit4, &QLineEdit::textChanged, this, [this] { m_cartonsChanged = true; });
    connect(Edit5, &QLineEdit::textChanged, this, [this] { m_quantityChanged = true; });
}

void Tfrproductedit_b::boxLeft(QLineEdit *e) {
    if (e == Edit4)
        edit4Exit();
    else if (e == Edit5)
        edit5Exit();
}

void Tfrproductedit_b::boxesShown() {
    m_cartonsChanged = m_quantityChanged = false;
}

// Each box converts into the other only when it was changed since it was shown or last converted:
// passing through with Enter leaves a stored quantity of 61 beside 5 cartons of 12 as it is.
void Tfrproductedit_b::edit4Exit() {
    guarded([this] {
        if (Edit4->text().isEmpty())
            Edit4->setText(QStringLiteral("0"));
        if (!m_cartonsChanged)
            return;
        const double q = openingQuantity(openingNumber(Edit4->text()), openingNumber(Edit3->text()));
        // The quantity is shown with no decimals.
        Edit5->setText(QString::number(q, 'f', 0));
        // Clears the flag that the setText on Edit5 just raised, so leaving Edit5 next does not
        // convert back.
        boxesShown();
    });
}

void Tfrproductedit_b::edit5Exit() {
    guarded([this] {
        if (Edit5->text().isEmpty())
            Edit5->setText(QStringLiteral("0"));
        // No conversion is made while the carton size reads "0".
        if (!m_quantityChanged || Edit3->text() == QLatin1String("0"))
            return;
        // With no result, the cartons box is left as it is, but both flags are still cleared.
        if (auto c = openingCartons(openingNumber(Edit5->text()), openingNumber(Edit3->text())))
            Edit4->setText(QString::number(*c, 'f', 0));
        boxesShown();
    });
}

void OpeningEditDialog::finishWalkingTo(const QList<QLineEdit *> &boxes) {
    for (int i = 0; i < boxes.size(); ++i)
        setEnterTo(boxes[i], i + 1 < boxes.size() ? static_cast<QWidget *>(boxes[i + 1]) : Button1);
    setFocusBox(boxes.last());
    finishLayout();
}

void OpeningEditDialog::addPartyBoxes(QLineEdit *&code, QLineEdit *&name, QLineEdit *&tel, QLineEdit *&value) {
    code = addBox(QStringLiteral("Edit1"), S("编号"), QStringLiteral("id"), true, kDigits, false);
    name = addBox(QStringLiteral("Edit2"), S("名称"), QStringLiteral("name"), true, {}, false);
    tel = addBox(QStringLiteral("Edit3"), S("电话"), QStringLiteral("tel"), true, kDigits + u'-', false);
    value = addBox(QStringLiteral("Edit4"), S("期初值"), QStringLiteral("rest"), false, kSigned, true);
}

Tfrbankedit_b::Tfrbankedit_b(OpeningListWindow *list) : OpeningEditDialog(list, S("修改现金银行期初值")) {
    setObjectName(QStringLiteral("frbankedit_b"));
    // the code is kept by the account editor with its checks; here it is only shown
    Edit1 = addBox(QStringLiteral("Edit1"), S("编号"), QStringLiteral("id"), true, kDigits, false);
    Edit2 = addBox(QStringLiteral("Edit2"), S("名称"), QStringLiteral("name"), false, {}, false);
    Edit3 = addBox(QStringLiteral("Edit3"), S("帐号"), QStringLiteral("accno"), false, kDigits + u'-', false);
    Edit4 = addBox(QStringLiteral("Edit4"), S("期初值"), QStringLiteral("rest"), false, kSigned, true);
    // the boxes typed into take at most what their columns of the account hold
    for (auto [box, column] : {std::pair{Edit2, "name"}, std::pair{Edit3, "accno"}})
        if (const ColumnDef *c = findColumn(QStringLiteral("bank"), QString::fromLatin1(column)); c && c->width > 0)
            box->setMaxLength(c->width);
    finishWalkingTo({Edit1, Edit2, Edit3, Edit4});
}

Tfrcustomeredit_b::Tfrcustomeredit_b(OpeningListWindow *list) : OpeningEditDialog(list, S("修改客户应付期初值")) {
    setObjectName(QStringLiteral("frcustomeredit_b"));
    // The customer and supplier dialogs differ only in their title and object name.
    addPartyBoxes(Edit1, Edit2, Edit3, Edit4);
    finishWalkingTo({Edit1, Edit2, Edit3, Edit4});
}

Tfrprovideredit_b::Tfrprovideredit_b(OpeningListWindow *list) : OpeningEditDialog(list, S("修改供应商应付期初值")) {
    setObjectName(QStringLiteral("frprovideredit_b"));
    addPartyBoxes(Edit1, Edit2, Edit3, Edit4);
    finishWalkingTo({Edit1, Edit2, Edit3, Edit4});
}

} // namespace mx
