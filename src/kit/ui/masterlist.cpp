/*
 * Implements a master-data list window and the edit dialog it opens. MasterListWindow shows a
 * read-only DatasetModel over the caller's Dataset, enables its write commands from the operator's
 * rights, and runs find, delete and pick. When opened as a picker, it writes the chosen row into
 * the owner's line or edit boxes. MasterEditDialog is a base form: subclasses add fields with
 * addEdit and addCombo, which map widgets to columns. formShow loads or clears the fields,
 * saveClick checks and writes the row, and a snapshot taken after each load or save lets
 * closeEvent ask before discarding typing. openEditor deletes any previous dialog and disables the
 * list, which dialogClosed re-enables.
 */
#include "masterlist.h"
#include "amountboxes.h"
#include "pickerline.h"
#include "placement.h"

#include "admin/ui/admindialogs.h"
#include "data/datasetmodel.h"
#include "data/dm.h"
#include "data/errors.h"
#include "shell/protocols.h"
#include "shell/session.h"
#include "shell/ui/inputbox.h"
#include "shell/ui/prompts.h"
#include "shell/ui/windowkit.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QShowEvent>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace mx {

// ---------------------------------------------------------------- list window

MasterListWindow::MasterListWindow(Tfrdm &dm, Dataset *ds, const MasterKind &kind, const QString &className,
                                   QWidget *owner, int callerCode)
    : QWidget(owner, Qt::Window), m_dm(dm), m_ds(ds), m_kind(kind), m_className(className), m_owner(owner),
      m_callerCode(callerCode) {
    setAttribute(Qt::WA_DeleteOnClose);
    resize(760, 460);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ToolButton1 = ToolBar1->addAction(QStringLiteral("新增"), this, [this] { addClick(); });
    // m_modifyCommand is true only while editClick runs. formShow runs inside that call through
    // openEditor, so it can tell the 修改 button from other ways of opening the dialog.
    ToolButton2 = ToolBar1->addAction(QStringLiteral("修改"), this, [this] {
        m_modifyCommand = true;
        editClick();
        m_modifyCommand = false;
    });
    ToolButton3 = ToolBar1->addAction(QStringLiteral("删除"), this, [this] { deleteClick(); });
    ToolButton7 = ToolBar1->addAction(QStringLiteral("选中"), this, [this] { pickClick(); });
    ToolBar1->addSeparator();
    ComboBox1 = new QComboBox(this);
    ComboBox1->setEditable(true);
    ComboBox1->setMinimumWidth(80);
    ToolBar1->addWidget(ComboBox1);
    Edit1 = new QLineEdit(this);
    Edit1->setMaximumWidth(160);
    ToolBar1->addWidget(Edit1);
    ToolButton6 = ToolBar1->addAction(QStringLiteral("查找"), this, [this] { findClick(); });
    ToolButton15 = new QAction(QStringLiteral("退出"), this);
    connect(ToolButton15, &QAction::triggered, this, [this] { backClick(); });
    ToolBar1->addAction(ToolButton15);
    // Enter in the find edit and leaving it both run the find
    connect(Edit1, &QLineEdit::editingFinished, this, [this] { findClick(); });

    DBGrid1 = new QTableView(this);
    m_model = new DatasetModel(ds, this);
    // The grid never writes; changes go through the edit dialog.
    m_model->setReadOnly(true);
    DBGrid1->setModel(m_model);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->verticalHeader()->setDefaultSectionSize(22);
    followCursor(DBGrid1, ds);
    // A double click picks, the same as 选中.
    connect(DBGrid1, &QTableView::doubleClicked, this, [this] { pickClick(); });

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setSizeGripEnabled(false);

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    lay->addWidget(ToolBar1);
    lay->addWidget(DBGrid1, 1);
    lay->addWidget(StatusBar1);
    WindowRegistry::instance().track(this, className);
}

MasterListWindow::~MasterListWindow() {
    delete m_dialog;
}

// Every command runs through runGuarded under this window's class name.
void MasterListWindow::guarded(const std::function<void()> &f) { runGuarded(this, m_className.toLatin1().constData(), f); }

void MasterListWindow::setGridColumns(const QList<GridColumn> &columns) {
    QList<DatasetModel::Column> cols;
    for (const GridColumn &c : columns)
        cols.append({c.field, c.title, true});
    m_model->setColumns(cols);
}

void MasterListWindow::setFindOptions(const QStringList &items, const QString &current) {
    ComboBox1->clear();
    ComboBox1->addItems(items);
    ComboBox1->setCurrentText(current);
}

void MasterListWindow::setCurrentColumn(int column) {
    // Row 0 when the list is empty; a negative recNo() is clamped to 0.
    const int row = m_ds->isEmpty() ? 0 : qMax(0, m_ds->recNo());
    DBGrid1->setCurrentIndex(m_model->index(row, column));
}

QString MasterListWindow::fallbackColumn() const {
    const QModelIndex i = DBGrid1->currentIndex();
    const QString field = i.isValid() ? m_model->fieldAt(i.column()) : QString();
    // The grid's current column is used as the find fallback only when its field is listed in
    // fallbackColumns(), compared without case; otherwise the result is empty.
    return fallbackColumns().contains(field, Qt::CaseInsensitive) ? field : QString();
}

void MasterListWindow::showEvent(QShowEvent *e) {
    QWidget::showEvent(e);
    // A spontaneous show, one sent by the window system, skips this; every show the program makes
    // re-reads the write rights.
    if (e->spontaneous())
        return;
    guarded([this] { applyWriteRights(); });
    // Sizing and placement happen only on the first program show.
    if (m_placed)
        return;
    m_placed = true;
    // wide enough for every column where the screen allows (a grid still wider scrolls), centred on
    // the main window, the whole frame on the screen
    int columns = DBGrid1->verticalHeader()->sizeHint().width() + 2 * DBGrid1->frameWidth() +
                  DBGrid1->verticalScrollBar()->sizeHint().width();
    for (int c = 0; c < m_model->columnCount(); ++c)
        if (!DBGrid1->isColumnHidden(c))
            columns += DBGrid1->columnWidth(c);
    if (columns > width())
        resize(columns, height());
    QWidget *main = m_owner ? ownerMainWindow(m_owner) : nullptr;
    placeCentred(this, main);
}

void MasterListWindow::placeDialog(QWidget *dialog, bool onScreen) {
    // owned by this window (its transient parent), so it stays above it; centred on the main window, or on the screen
    placeCentred(dialog, onScreen ? nullptr : ownerMainWindow(this));
}

void MasterListWindow::closeEvent(QCloseEvent *e) {
    m_closing = true; // the find edit losing focus must not reopen the dataset
    // Only when pickerClosing reports EnableMainWindow for the caller code is the opener released.
    const bool menu = pickerClosing(m_callerCode) == CloseStep::EnableMainWindow;
    if (menu && m_owner)
        releaseOpener(m_owner, this);
    // Pending edits are cancelled before the dataset is closed, and the open dialog is deleted
    // with the window.
    m_ds->cancel();
    m_ds->close();
    delete m_dialog;
    e->accept();
}

void MasterListWindow::openEditor(bool newRecord, const QString &rowKey) {
    // The list stays disabled until dialogClosed. Any earlier dialog is deleted before
    // createEditor makes the new one.
    setEnabled(false);
    delete m_dialog;
    m_dialog = createEditor();
    m_dialog->m_newRecord = newRecord;
    m_dialog->m_rowKey = rowKey;
    // formShow reads m_newRecord and m_rowKey, so both are set first. Placement comes after
    // formShow, so it sees the filled form.
    m_dialog->formShow();
    placeDialog(m_dialog, m_dialog->centredOnScreen());
    m_dialog->show();
    m_dialog->raise();
    m_dialog->activateWindow();
}

void MasterListWindow::dialogClosed() {
    setEnabled(true);
    show();
}

bool MasterListWindow::menuAllows() const {
    // An empty menu key means no menu restriction.
    return m_menuKey.isEmpty() || menuAllowed(m_dm.ADOCon, session().OperatorNo, m_menuKey);
}

bool MasterListWindow::hasRight(Right flag) const {
    // There are two layers. The rights key, when set, applies to every flag, and Add, Modify and
    // Delete also need the menu permission. With no rights key, any other flag is granted.
    if (!m_rightsKey.isEmpty() && !allowed(m_dm.ADOCon, session().OperatorNo, m_rightsKey, flag))
        return false;
    const bool writes = flag == Right::Add || flag == Right::Modify || flag == Right::Delete;
    return !writes || menuAllows();
}

void MasterListWindow::applyWriteRights() {
    ToolButton1->setEnabled(hasRight(Right::Add));
    ToolButton2->setEnabled(hasRight(Right::Modify));
    ToolButton3->setEnabled(hasRight(Right::Delete));
}

void MasterListWindow::addClick() {
    guarded([this] {
        if (!hasRight(Right::Add))
            return;
        openEditor(true, QString());
    });
}

void MasterListWindow::editClick() {
    guarded([this] {
        if (!m_ds->isActive() || m_ds->isEmpty() || !hasRight(Right::Modify))
            return;
        // The editor receives the current row's intno as its key.
        openEditor(false, m_ds->value(QStringLiteral("intno")).toString());
    });
}

void MasterListWindow::deleteClick() {
    guarded([this] {
        if (!hasRight(Right::Delete))
            return;
        // The password is asked before the dataset is checked, so it is asked even for a closed
        // list.
        if (!askOperatorPassword(this, kPasswordPromptDelete, kPasswordWrongShort))
            return;
        if (!m_ds->isActive())
            return;
        // The balance is tested only under a balance rule and only when there is a current row.
        // Refuse stops with the message; any other rule turns the message into a question the
        // operator may accept.
        const bool tested = m_kind.balanceRule != BalanceRule::None && !m_ds->isEmpty();
        if (tested && balanceNotZero(m_ds->value(QStringLiteral("balance")))) {
            if (m_kind.balanceRule == BalanceRule::Refuse) {
                inform(this, m_kind.balanceMessage);
                return;
            }
            if (!Prompts::current().confirm(this, MasterMsg::Title, m_kind.balanceMessage))
                return;
        }
        // An empty deleteConfirm skips the second question.
        if (!m_kind.deleteConfirm.isEmpty() && !Prompts::current().confirm(this, MasterMsg::Title, m_kind.deleteConfirm))
            return;
        if (!m_ds->isEmpty())
            deleteCurrentRow();
    });
}

void MasterListWindow::deleteCurrentRow() { m_ds->deleteRecord(); }

// Throws Abort, which ends the guarded pick without writing anything.
void MasterListWindow::pickInMenuMode() { throw Abort(); }

void MasterListWindow::findClick() {
    if (m_closing)
        return;
    guarded([this] {
        const FindQuery q = buildFind(m_kind, ComboBox1->currentText(), Edit1->text(), fallbackColumn());
        // buildFind decides whether a find runs; when it does not, the list and the focus are left
        // alone.
        if (!q.run)
            return;
        applyFind(*m_ds, q);
        DBGrid1->setFocus();
    });
}

void MasterListWindow::pickClick() {
    guarded([this] {
        const int code = m_callerCode;
        if (code == CallerCodes::Menu) {
            pickInMenuMode(); // opened from the menu: nothing to write into
            return;
        }
        // The caller code chooses the target. Line writes through pickIntoLine even on an empty
        // list. Edit fills the owner's named QLineEdit, and the second one when it is named, only
        // when the list has a row.
        const PickTarget t = pickTarget(code);
        bool wrote = false;
        if (t.kind == PickTarget::Line) {
            pickIntoLine();
            wrote = true;
        } else if (t.kind == PickTarget::Edit && m_owner && !m_ds->isEmpty()) {
            if (auto *e = m_owner->findChild<QLineEdit *>(t.editName))
                e->setText(pickText(*m_ds, t.fromColumn, t.trimmed));
            if (!t.secondEdit.isEmpty())
                if (auto *e = m_owner->findChild<QLineEdit *>(t.secondEdit))
                    e->setText(pickText(*m_ds, t.secondColumn, t.trimmed));
            wrote = true;
        }
        // The owner is told once, after all writes, and only when something was written.
        if (wrote && m_owner)
            notifyPickerWrote(m_owner);
        // Triggering 退出 closes the window through backClick, also when nothing was written.
        ToolButton15->trigger();
    });
}

void MasterListWindow::backClick() { close(); }

// ---------------------------------------------------------------- edit dialog

MasterEditDialog::MasterEditDialog(MasterListWindow *list, const QString &title, bool hasModifyBox)
    : QWidget(list, Qt::Dialog), m_list(list) {
    // A separate Qt::Dialog window parented to the list, so it stays above the list; it deletes
    // itself once closed.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(title);
    // the field being typed into stands out
    setStyleSheet(QStringLiteral("QLineEdit:focus, QComboBox:focus { background-color: #00ffff; }"));
    auto *outer = new QVBoxLayout(this);
    m_grid = new QGridLayout;
    m_grid->setHorizontalSpacing(8);
    outer->addLayout(m_grid);

    auto *checks = new QHBoxLayout;
    if (hasModifyBox) {
        CheckBox1 = new QCheckBox(QStringLiteral("修改"), this);
        connect(CheckBox1, &QCheckBox::toggled, this, [this] { modifyToggled(); });
        checks->addWidget(CheckBox1);
    }
    CheckBox2 = new QCheckBox(QStringLiteral("新增时复制上一记录"), this);
    checks->addWidget(CheckBox2);
    checks->addStretch();
    outer->addLayout(checks);

    auto *nav = new QHBoxLayout;
    BitBtn1 = new QPushButton(QStringLiteral("首记录"), this);
    BitBtn3 = new QPushButton(QStringLiteral("上一条"), this);
    BitBtn4 = new QPushButton(QStringLiteral("下一条"), this);
    BitBtn2 = new QPushButton(QStringLiteral("末记录"), this);
    for (QPushButton *b : {BitBtn1, BitBtn3, BitBtn4, BitBtn2})
        nav->addWidget(b);
    outer->addLayout(nav);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { firstClick(); });
    connect(BitBtn3, &QPushButton::clicked, this, [this] { priorClick(); });
    connect(BitBtn4, &QPushButton::clicked, this, [this] { nextClick(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { lastClick(); });

    auto *buttons = new QHBoxLayout;
    Button2 = new QPushButton(QStringLiteral("新增"), this);
    Button1 = new QPushButton(QStringLiteral("保存"), this);
    Button5 = new QPushButton(QStringLiteral("返回"), this);
    buttons->addStretch();
    for (QPushButton *b : {Button2, Button1, Button5}) {
        // Auto-default is off, so none of these buttons becomes the default button when it takes
        // focus.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    outer->addLayout(buttons);
    connect(Button1, &QPushButton::clicked, this, [this] { saveClick(); });
    connect(Button2, &QPushButton::clicked, this, [this] { newClick(); });
    connect(Button5, &QPushButton::clicked, this, [this] { close(); });
}

MasterEditDialog::~MasterEditDialog() = default;

bool MasterEditDialog::hasRight(Right flag) const {
    // a dialog without a key of its own follows its list
    if (m_rightsKey.isEmpty())
        return m_list->hasRight(flag);
    // With a key of its own, the dialog checks that key, and for write flags it also checks the
    // list's menu permission, the same two layers the list uses.
    if (!allowed(m_list->dm().ADOCon, session().OperatorNo, m_rightsKey, flag))
        return false;
    const bool writes = flag == Right::Add || flag == Right::Modify || flag == Right::Delete;
    return !writes || m_list->menuAllows();
}

// A new row needs Add; a stored row needs Modify.
bool MasterEditDialog::mayStore() const { return hasRight(m_newRecord ? Right::Add : Right::Modify); }

QList<QWidget *> MasterEditDialog::hiddenFigures() const {
    // a dialog without a key of its own follows its list
    const QString key = m_rightsKey.isEmpty() ? m_list->rightsKey() : m_rightsKey;
    return hiddenAmountBoxes(m_list->dm().ADOCon, session().OperatorNo, key, this);
}

void MasterEditDialog::applyRights() {
    const bool adding = m_newRecord;
    const bool store = mayStore();
    Button2->setEnabled(hasRight(Right::Add));
    Button1->setEnabled(store);
    if (CheckBox1) {
        // a stored row is unlocked only by an operator who may change it
        CheckBox1->setEnabled(adding || store);
        // A checked 修改 box is unchecked when storing is not allowed, which locks the fields again.
        if (!store && CheckBox1->isChecked())
            CheckBox1->setChecked(false);
        setEditable(CheckBox1->isChecked());
    } else {
        setEditable(store);
    }
}

// Shown-only widgets are left out of the snapshot, the key chain and setEditable.
void MasterEditDialog::markShownOnly(QWidget *w) {
    m_shownOnly.append(w);
    if (auto *e = qobject_cast<QLineEdit *>(w)) {
        e->setReadOnly(true);
        // greyed like the form, so that nobody takes it for a box to type into
        QPalette p = e->palette();
        p.setColor(QPalette::Base, p.color(QPalette::Window));
        e->setPalette(p);
    }
    // nor do Tab, Enter or a click stop in it
    w->setFocusPolicy(Qt::NoFocus);
}

void MasterEditDialog::takeSnapshot() {
    m_snapshot.clear();
    // findChildren searches recursively, so the line edit inside an editable combo box is recorded
    // too.
    const auto edits = findChildren<QLineEdit *>();
    for (QLineEdit *e : edits)
        if (!m_shownOnly.contains(e))
            m_snapshot.insert(e, e->text());
    const auto memos = findChildren<QPlainTextEdit *>();
    for (QPlainTextEdit *m : memos)
        if (!m_shownOnly.contains(m))
            m_snapshot.insert(m, m->toPlainText());
}

bool MasterEditDialog::hasUnsavedChanges() const {
    bool typed = false;
    // Stops at the first difference. A widget created after the snapshot is never compared.
    for (auto it = m_snapshot.cbegin(); it != m_snapshot.cend() && !typed; ++it) {
        if (auto *e = qobject_cast<QLineEdit *>(it.key()); e && e->text() != it.value())
            typed = true;
        if (auto *m = qobject_cast<QPlainTextEdit *>(it.key()); m && m->toPlainText() != it.value())
            typed = true;
    }
    if (!typed)
        return false;
    // typing nobody may store is no loss; rights that cannot be read (the server away) leave the
    // question to the operator rather than a second error window that keeps the dialog open
    try {
        return mayStore();
    } catch (const Exception &) {
        // Answers yes when the rights check throws, so the close question is asked.
        return true;
    }
}

void MasterEditDialog::rowSaved() {
    m_newRecord = false; // a second 保存 edits the row just added
    applyRights();
    takeSnapshot();
}

QLineEdit *MasterEditDialog::addEdit(const QString &objectName, const QString &label, const QString &column, Keys keys) {
    auto *e = new QLineEdit(this);
    e->setObjectName(objectName);
    auto *l = new QLabel(label, this);
    l->setBuddy(e);
    // Fields fill a two-pair grid. Field n goes to row n/2, with its label in column (n%2)*2 and
    // its box just to the right. For example, the fifth field (n=4) lands in row 2, columns 0–1,
    // and the sixth in row 2, columns 2–3.
    m_grid->addWidget(l, m_rows / 2, (m_rows % 2) * 2);
    m_grid->addWidget(e, m_rows / 2, (m_rows % 2) * 2 + 1);
    ++m_rows;
    // the column's width bounds what can be typed
    if (const int w = columnWidth(m_list->kind().table, column); w > 0)
        e->setMaxLength(w);
    // Digits allows only 0-9. Phone and Signed also allow '-' in any position. An empty text
    // passes every pattern.
    QString pattern;
    switch (keys) {
    case Keys::Digits: pattern = QStringLiteral("[0-9]*"); break;
    case Keys::Phone:
    case Keys::Signed: pattern = QStringLiteral("[0-9-]*"); break;
    case Keys::Any: break;
    }
    if (!pattern.isEmpty())
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), e));
    // A box without a column is neither loaded nor saved. The first boxes bound to id and name
    // become the code and name boxes that the save checks.
    if (!column.isEmpty()) {
        m_fields.append({e, column});
        if (column == QLatin1String("id") && !m_code)
            m_code = e;
        if (column == QLatin1String("name") && !m_name)
            m_name = e;
    }
    return e;
}

QComboBox *MasterEditDialog::addCombo(const QString &objectName, const QString &label, const QString &column) {
    auto *c = new QComboBox(this);
    c->setObjectName(objectName);
    c->setEditable(true);
    if (const int w = columnWidth(m_list->kind().table, column); w > 0)
        c->lineEdit()->setMaxLength(w);
    auto *l = new QLabel(label, this);
    l->setBuddy(c);
    m_grid->addWidget(l, m_rows / 2, (m_rows % 2) * 2);
    m_grid->addWidget(c, m_rows / 2, (m_rows % 2) * 2 + 1);
    ++m_rows;
    m_fields.append({c, column});
    return c;
}

void MasterEditDialog::setChain(const QList<QWidget *> &chain) {
    QList<KeyChain::Link> links;
    // Up and Down stay with a combo box's own list
    for (QWidget *w : chain)
        if (!m_shownOnly.contains(w)) // a box only shown is passed by
            links.append({w, qobject_cast<QComboBox *>(w) == nullptr});
    KeyChain::install(this, links);
}

// Only line edits and combo boxes carry text here; other widgets read as empty, and setTextOf
// leaves them alone.
static QString textOf(QWidget *w) {
    if (auto *e = qobject_cast<QLineEdit *>(w))
        return e->text();
    if (auto *c = qobject_cast<QComboBox *>(w))
        return c->currentText();
    return {};
}

static void setTextOf(QWidget *w, const QString &t) {
    if (auto *e = qobject_cast<QLineEdit *>(w))
        e->setText(t);
    else if (auto *c = qobject_cast<QComboBox *>(w))
        c->setCurrentText(t);
}

// With keepValues (copy the previous record), every field keeps its value and the defaults are
// skipped, but the code is still replaced by a fresh proposal.
void MasterEditDialog::clearFields(bool keepValues) {
    if (!keepValues)
        for (const FieldDef &f : m_fields)
            setTextOf(f.widget, QString());
    if (m_code)
        m_code->setText(codeProposal(m_list->dm().ADOCon, m_list->kind()));
    if (!keepValues)
        setDefaults();
}

QStringList MasterEditDialog::savedColumns() const {
    QStringList cols;
    for (const FieldDef &f : m_fields)
        if (!f.column.isEmpty())
            cols << f.column;
    return cols;
}

void MasterEditDialog::rereadRow(const QString &key) {
    // m_read holds the row as stored, for the saved columns only; saveClick passes it to
    // writeMasterRow when editing.
    m_read = readRow(m_list->dm().ADOCon, m_list->kind().table, key, savedColumns());
}

void MasterEditDialog::loadFields() {
    Dataset &ds = *m_list->dataset();
    m_read = RowRead();
    if (!ds.isEmpty()) {
        // the row as stored now, not as the list read it: what is shown is what the save compares
        const QString key = ds.value(QStringLiteral("intno")).toString();
        // A failed refreshRow means the row with that key is gone; the key then follows whatever
        // row the dataset now stands on, or becomes empty.
        if (!ds.refreshRow(key))
            m_rowKey = ds.isEmpty() ? QString() : ds.value(QStringLiteral("intno")).toString();
        if (!ds.isEmpty())
            rereadRow(ds.value(QStringLiteral("intno")).toString());
    }
    for (const FieldDef &f : m_fields)
        setTextOf(f.widget, ds.isEmpty() ? QString() : ds.value(f.column).toString());
    loadShown();
}

void MasterEditDialog::setEditable(bool on) {
    for (const FieldDef &f : m_fields) {
        // a balance is shown, never typed into
        if (m_shownOnly.contains(f.widget))
            continue;
        if (auto *e = qobject_cast<QLineEdit *>(f.widget))
            e->setReadOnly(!on);
        else
            f.widget->setEnabled(on);
    }
}

void MasterEditDialog::modifyToggled() {
    if (CheckBox1)
        setEditable(CheckBox1->isChecked());
}

void MasterEditDialog::formShow() {
    runGuarded(this, "MasterEditDialog", [this] {
        // The order is prepare, load or clear, set the 修改 box, apply the rights, and then take the
        // snapshot. The snapshot therefore holds the loaded values, and closing straight away asks
        // nothing.
        prepare();
        if (m_newRecord) {
            clearFields(false);
            if (CheckBox1)
                CheckBox1->setChecked(true);
            setEditable(true);
        } else {
            loadFields();
            if (CheckBox1) {
                // A stored row opens unlocked only on the dialog's first show, and only when the
                // 修改 command opened it, the subclass allows it and the operator may modify.
                // Navigating later shows each row locked.
                const bool unlock =
                    !m_shown && m_list->m_modifyCommand && unlockWhenOpenedToModify() && hasRight(Right::Modify);
                CheckBox1->setChecked(unlock);
                setEditable(unlock);
            }
        }
        applyRights();
        takeSnapshot();
        m_shown = true;
    });
}

void MasterEditDialog::newClick() {
    runGuarded(this, "MasterEditDialog", [this] {
        if (!hasRight(Right::Add))
            return;
        m_newRecord = true;
        // CheckBox2 (copy the previous record) decides whether the current values are kept.
        clearFields(CheckBox2->isChecked());
        if (m_code)
            m_code->setFocus();
        if (CheckBox1)
            CheckBox1->setChecked(true);
        setEditable(true);
        applyRights();
        takeSnapshot();
    });
}

QVariantMap MasterEditDialog::values() const {
    QVariantMap v;
    // Fields are keyed by column, so when two widgets share a column the later one's text is used.
    for (const FieldDef &f : m_fields)
        v.insert(f.column, textOf(f.widget));
    return v;
}

void MasterEditDialog::saveClick() {
    runGuarded(this, "MasterEditDialog", [this] {
        if (!mayStore())
            return;
        const MasterKind &k = m_list->kind();
        Connection &c = m_list->dm().ADOCon;
        const bool adding = m_newRecord;
        const QString code = m_code ? m_code->text() : QString();
        const QString name = m_name ? m_name->text() : QString();
        // Every refusal returns before writing; NameUsedAsk goes on only when the operator agrees.
        switch (checkSave(c, k, adding, code, name, m_rowKey)) {
        case SaveCheck::EmptyCode:
            if (k.focusCodeWhenEmpty && m_code)
                m_code->setFocus();
            inform(this, MasterMsg::EmptyCode);
            return;
        case SaveCheck::CodeUsed:
            inform(this, MasterMsg::CodeUsed);
            if (m_code)
                m_code->setFocus();
            return;
        case SaveCheck::NameUsed:
            inform(this, MasterMsg::NameUsed);
            if (m_name)
                m_name->setFocus();
            return;
        case SaveCheck::NameUsedAsk:
            if (!Prompts::current().confirm(this, MasterMsg::Title, MasterMsg::NameUsedAsk)) {
                if (m_name)
                    m_name->setFocus();
                return;
            }
            break;
        case SaveCheck::Ok:
            break;
        }
        // Editing passes the row read at load for comparison; adding passes null.
        const QString key = writeMasterRow(c, *m_list->dataset(), k, adding, values(), adding ? nullptr : &m_read);
        // The row is read again after the write, so the next save compares against what was just
        // stored. A new row's key is kept, so later saves edit it.
        rereadRow(key);
        if (adding)
            m_rowKey = key;
        rowSaved();
        inform(this, MasterMsg::Saved);
        Button2->setFocus();
    });
}

void MasterEditDialog::navigate(int how) {
    bool moved = false;
    runGuarded(this, "MasterEditDialog", [this, how, &moved] {
        Dataset &ds = *m_list->dataset();
        if (!ds.isActive())
            return;
        // how: 0 first, 1 prior, 2 next, anything else last.
        switch (how) {
        case 0: ds.first(); break;
        case 1: ds.prior(); break;
        case 2: ds.next(); break;
        default: ds.last(); break;
        }
        // Navigating always leaves new-record mode; an empty dataset gives an empty key.
        m_newRecord = false;
        m_rowKey = ds.isEmpty() ? QString() : ds.value(QStringLiteral("intno")).toString();
        moved = true;
    });
    // a move that failed (the server gone) was said once; the row shown stays
    if (moved)
        formShow();
}

void MasterEditDialog::firstClick() { navigate(0); }
void MasterEditDialog::priorClick() { navigate(1); }
void MasterEditDialog::nextClick() { navigate(2); }
void MasterEditDialog::lastClick() { navigate(3); }

void MasterEditDialog::keyPressEvent(QKeyEvent *e) {
    if (e->key() == Qt::Key_Escape) {
        // Esc goes through close(), so closeEvent can ask about unsaved typing.
        close();
        return;
    }
    QWidget::keyPressEvent(e);
}

void MasterEditDialog::closeEvent(QCloseEvent *e) {
    // Esc, the close box and 返回 all come here: typing is not thrown away without a word
    if (hasUnsavedChanges() && !Prompts::current().confirm(this, MasterMsg::Title, MasterMsg::DiscardAsk)) {
        e->ignore();
        return;
    }
    // The list is re-enabled only when the close goes ahead; an ignored close leaves it disabled.
    if (m_list)
        m_list->dialogClosed();
    e->accept();
}

} // namespace mx
