/*
 * Shows the contact log of the customer that the customer list stands on, and edits one contact
 * entry in a separate dialog. CustomerContactPage puts the contacts dataset (aqrelationjs) in a
 * read-only grid, with search by subject or date, add, edit, delete and reminder on or off. Each
 * action runs through runGuarded and checks the operator's rights first. Opening an entry builds a
 * TFrjsb, deleting any editor made before, and disables the customer window until the editor's
 * closeEvent enables it again. The editor keeps the key of the entry it shows and what was read
 * for it, so a save writes that entry, then refreshes the list and moves it to the saved row.
 */
#include "customerjsb.h"

#include "admin/rights.h"
#include "admin/ui/admindialogs.h"
#include "kit/ui/grouptreeview.h"
#include "customer.h"
#include "partners/customer.h"
#include "data/datasetmodel.h"
#include "data/dm.h"
#include "data/errors.h"
#include "partners/customercontacts.h"
#include "shell/session.h"
#include "shell/ui/pickdate.h"
#include "shell/ui/prompts.h"

#include <QAction>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QCloseEvent>
#include <QColor>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace mx {

namespace {

// Days are shown, typed and picked as a four-digit year, month and day joined by dashes.
QString dayText(const QDate &d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }
// The lowest date the next-contact picker accepts; the picker holds it when an entry has no next
// date, and nextDate turns it back into an invalid QDate.
const QDate kNoNextDate(1900, 1, 1);

// Opens the shared picker on the day the edit holds, or on today when the text is not a date. The
// picked day is written back only when the dialog is accepted, so cancelling leaves the text
// unchanged.
void pickInto(QLineEdit *edit) {
    Tfrpickdate *p = frpickdate();
    const QDate d = contactDate(edit->text());
    p->SetDate(d.isValid() ? d : QDate::currentDate());
    if (p->exec() == QDialog::Accepted)
        edit->setText(dayText(p->GetDate()));
}
} // namespace

// ---------------------------------------------------------------- page

CustomerContactPage::CustomerContactPage(TFrcustomer *customers) : QWidget(customers), m_customers(customers) {
    setObjectName(QStringLiteral("TabSheet5"));
    // Both the grid and every action on this page read and move this dataset of the current
    // customer's contacts.
    Dataset *ds = customers->dm().aqrelationjs;
    ToolBar1 = new QToolBar(this);
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ToolButton1 = ToolBar1->addAction(QStringLiteral(" 新增 "), this, [this] { addClick(); });
    ToolButton1->setToolTip(QStringLiteral("添加"));
    ToolButton2 = ToolBar1->addAction(QStringLiteral("修改"), this, [this] { editClick(); });
    ToolButton2->setToolTip(QStringLiteral("修改"));
    ToolButton3 = ToolBar1->addAction(QStringLiteral("删除"), this, [this] { deleteClick(); });
    ToolButton3->setToolTip(QStringLiteral("删除"));
    ToolBar1->addSeparator();
    ComboBox1 = new QComboBox(this);
    ComboBox1->addItems({QStringLiteral("主题"), QStringLiteral("联系日期"), QStringLiteral("反馈日期"),
                         QStringLiteral("下次联系日期"), QStringLiteral("未反馈记录")});
    ToolBar1->addWidget(ComboBox1);
    Edit1 = new QLineEdit(this);
    Edit1->setToolTip(QStringLiteral("输入查找内容"));
    Edit1->setMaximumWidth(160);
    ToolBar1->addWidget(Edit1);
    ToolButton6 = ToolBar1->addAction(QStringLiteral("查找"), this, [this] { findClick(); });
    ToolButton6->setToolTip(QStringLiteral("查找"));
    // 返回 closes the whole customer window, not only this page.
    ToolButton15 = ToolBar1->addAction(QStringLiteral("返回"), customers, [customers] { customers->close(); });
    // The filter turns a double click in the search box into a date pick when a date item is
    // chosen (see eventFilter).
    Edit1->installEventFilter(this);
    // a date item searches once the text is a whole date, or on Enter, where one that is none is said
    connect(Edit1, &QLineEdit::textEdited, this, [this](const QString &text) {
        // Items other than dates search on every keystroke. Date items search only while the box
        // is empty or once the text parses, so a half-typed date starts no search.
        if (!dateItemChosen() || text.trimmed().isEmpty() || contactDate(text).isValid())
            findClick();
    });
    // Only date items need this: for them Enter searches even with a partial date, so
    // contactListQuery can refuse it. Other items have already searched while typing.
    connect(Edit1, &QLineEdit::returnPressed, this, [this] {
        if (dateItemChosen())
            findClick();
    });
    // Choosing an item empties the box and searches at once, so the list matches the new item with
    // no filter text.
    connect(ComboBox1, &QComboBox::textActivated, this, [this] {
        Edit1->clear();
        Edit1->setFocus();
        findClick();
    });

    DBGrid1 = new QTableView(this);
    m_model = new DatasetModel(ds, this);
    // Rows are never changed in the grid; every change goes through the editor.
    m_model->setReadOnly(true);
    m_model->setColumns({{QStringLiteral("jsdate"), QStringLiteral("联系日期"), true},
                         {QStringLiteral("feeddate"), QStringLiteral("反馈日期"), true},
                         {QStringLiteral("nextdate"), QStringLiteral("下次联系日期"), true},
                         {QStringLiteral("title"), QStringLiteral("主题"), true}});
    // entries with their reminder on stand out
    m_model->rowStyle = [ds](int row, int role) -> QVariant {
        // The lookup happens only for foreground colour and only for rows that the active dataset
        // has. Every other role returns an empty QVariant and keeps the default look.
        if (role == Qt::ForegroundRole && ds->isActive() && row < ds->recordCount() &&
            ds->value(row, ds->fieldIndex(QStringLiteral("awake"))).toBool())
            return QColor(Qt::magenta);
        return {};
    };
    DBGrid1->setModel(m_model);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->verticalHeader()->setDefaultSectionSize(22);
    // Column 3 is 主题, the fourth column set above, so it gets the widest space.
    DBGrid1->setColumnWidth(3, 396);
    followCursor(DBGrid1, ds);
    connect(DBGrid1, &QTableView::doubleClicked, this, [this] { editClick(); });
    // Both menu actions act on the entry the dataset stands on, through currentKey.
    auto *menu = new QMenu(this);
    N1 = menu->addAction(QStringLiteral("加入提醒"), this, [this] { addReminderClick(); });
    N2 = menu->addAction(QStringLiteral("取消提醒"), this, [this] { cancelReminderClick(); });
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
            [this, menu](const QPoint &at) { menu->popup(DBGrid1->viewport()->mapToGlobal(at)); });

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    lay->addWidget(ToolBar1);
    lay->addWidget(DBGrid1, 1);
}

// Null when no TFrjsb is held.
TFrjsb *CustomerContactPage::editor() const { return qobject_cast<TFrjsb *>(m_editor); }

// Three of the five search items are dates. 主题 and 未反馈记录 take neither the date picker nor the
// whole-date rule for typing.
bool CustomerContactPage::dateItemChosen() const {
    const QString item = ComboBox1->currentText();
    return item == QStringLiteral("联系日期") || item == QStringLiteral("反馈日期") || item == QStringLiteral("下次联系日期");
}

bool CustomerContactPage::eventFilter(QObject *watched, QEvent *event) {
    // A double click picks a date only for date items, and it searches only when the picked day
    // differs from the text before. The event is consumed, so the line edit does not also act on
    // the double click.
    if (watched == Edit1 && event->type() == QEvent::MouseButtonDblClick && dateItemChosen()) {
        const QString before = Edit1->text();
        pickInto(Edit1);
        if (Edit1->text() != before)
            findClick();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Adding, deleting and both reminder actions follow the operator's rights.
void CustomerContactPage::applyRights() {
    ToolButton1->setEnabled(m_customers->hasRight(Right::Add));
    const bool w = m_customers->hasRight(Right::Modify);
    // 修改 opens an entry for anyone: read-only without the modify right
    ToolButton2->setEnabled(true);
    N1->setEnabled(w);
    N2->setEnabled(w);
    ToolButton3->setEnabled(m_customers->hasRight(Right::Delete));
}

// Returns the intid of the current contact row, or an invalid QVariant when the list is closed or
// empty. Every caller treats an invalid key as nothing to act on.
QVariant CustomerContactPage::currentKey() const {
    Dataset *ds = m_customers->dm().aqrelationjs;
    return ds->isActive() && !ds->isEmpty() ? ds->value(QStringLiteral("intid")) : QVariant();
}

// Reloads the contacts of the current customer, looked up by its intno, with no search item or
// text. Nothing happens when there is no current customer.
void CustomerContactPage::requery() {
    runGuarded(m_customers, "TFrcustomer", [this] {
        Dataset *customers = m_customers->dataset();
        if (!customers->isActive() || customers->isEmpty())
            return;
        applyFind(*m_customers->dm().aqrelationjs,
                  contactListQuery(customers->value(QStringLiteral("intno")).toString()));
    });
}

// Works like requery, but it passes the chosen item and the search text to contactListQuery.
void CustomerContactPage::findClick() {
    runGuarded(m_customers, "TFrcustomer", [this] {
        Dataset *customers = m_customers->dataset();
        if (!customers->isActive() || customers->isEmpty())
            return;
        FindQuery q;
        try {
            q = contactListQuery(customers->value(QStringLiteral("intno")).toString(), ComboBox1->currentText(),
                                 Edit1->text());
        } catch (const Refusal &) {
            Edit1->setFocus();
            throw;
        }
        applyFind(*m_customers->dm().aqrelationjs, q);
    });
}

// Needs a current customer, the add right when adding, and a current entry when changing one. If
// any of these is missing, it returns without a word.
void CustomerContactPage::openEditor(bool adding) {
    Dataset *customers = m_customers->dataset();
    if (!customers->isActive() || customers->isEmpty())
        return;
    if (adding && !m_customers->hasRight(Right::Add))
        return;
    Dataset *ds = m_customers->dm().aqrelationjs;
    if (!adding && (!ds->isActive() || ds->isEmpty()))
        return;
    // The customer window stays disabled while the editor is open; TFrjsb::closeEvent enables it
    // again.
    m_customers->setEnabled(false);
    // Only one editor exists at a time: the one made before is deleted before the new one is
    // built.
    delete m_editor;
    auto *e = new TFrjsb(m_customers, this, adding);
    m_editor = e;
    // The title is the customer's trimmed name followed by the contact caption.
    e->setWindowTitle(customers->value(QStringLiteral("name")).toString().trimmed() + ContactMsg::Caption);
    // The fields are filled and rights applied before the dialog is placed and shown.
    e->formShow();
    m_customers->placeDialog(e);
    e->show();
}

void CustomerContactPage::addClick() {
    runGuarded(m_customers, "TFrcustomer", [this] { openEditor(true); });
}

void CustomerContactPage::editClick() {
    runGuarded(m_customers, "TFrcustomer", [this] { openEditor(false); });
}

void CustomerContactPage::deleteClick() {
    runGuarded(m_customers, "TFrcustomer", [this] {
        const QVariant key = currentKey();
        // Deleting needs a current entry, the delete right and the operator's confirmation. After
        // the delete, the list is refreshed so the row disappears.
        if (!key.isValid() || !m_customers->hasRight(Right::Delete))
            return;
        if (!Prompts::current().confirm(this, QStringLiteral("提示！"), ContactMsg::DeleteAsk))
            return;
        deleteContact(m_customers->dm().ADOCon, key);
        m_customers->dm().aqrelationjs->refresh();
    });
}

void CustomerContactPage::addReminderClick() {
    runGuarded(m_customers, "TFrcustomer", [this] {
        const QVariant key = currentKey();
        if (!key.isValid() || !m_customers->hasRight(Right::Modify))
            return;
        Connection &c = m_customers->dm().ADOCon;
        // The stored awake flag is read from the database rather than from the grid, so a reminder
        // another session has already turned on is refused too.
        if (c.scalar(QStringLiteral("select awake from relationjs where intid=:k"), {{QStringLiteral("k"), key}}).toBool())
            throw Refusal(ContactMsg::AlreadyOn);
        QString days;
        // The number of days the operator types goes to addReminder as text, just as it was
        // entered.
        GroupNameInput::current().ask(this, QStringLiteral("提示信息"), ContactMsg::DaysPrompt, days);
        addReminder(c, key, days);
        m_customers->dm().aqrelationjs->refresh();
    });
}

void CustomerContactPage::cancelReminderClick() {
    runGuarded(m_customers, "TFrcustomer", [this] {
        const QVariant key = currentKey();
        if (!key.isValid() || !m_customers->hasRight(Right::Modify))
            return;
        // The reminder is turned off without first checking whether it was on. The list is then
        // refreshed and the operator told.
        cancelReminder(m_customers->dm().ADOCon, key);
        m_customers->dm().aqrelationjs->refresh();
        inform(this, ContactMsg::Cancelled);
    });
}

// ---------------------------------------------------------------- editor

TFrjsb::TFrjsb(TFrcustomer *customers, CustomerContactPage *page, bool adding)
    : QWidget(customers, Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_customers(customers), m_page(page), m_adding(adding) {
    setObjectName(QStringLiteral("Frjsb"));
    // The dialog deletes itself when closed, so the page's next openEditor builds a fresh one.
    setAttribute(Qt::WA_DeleteOnClose);
    setStyleSheet(QStringLiteral("QLineEdit:focus, QPlainTextEdit:focus, QDateEdit:focus { background-color: #00ffff; }"));
    MaskEdit1 = new QLineEdit(this);
    MaskEdit2 = new QLineEdit(this);
    // Both date boxes hold exactly the ten characters of a day, and a double click on either opens
    // the picker (see eventFilter).
    for (QLineEdit *m : {MaskEdit1, MaskEdit2}) {
        m->setMaxLength(10);
        m->setPlaceholderText(QStringLiteral("    -  -  "));
        m->setToolTip(QStringLiteral("双击选取日期"));
        m->installEventFilter(this);
    }
    Edit1 = new QLineEdit(this);
    Edit1->setMaxLength(50);
    DateTimePicker1 = new QDateEdit(this);
    DateTimePicker1->setCalendarPopup(true);
    DateTimePicker1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    DateTimePicker1->setToolTip(QStringLiteral("单击下拉选取日期"));
    // an entry without a next contact shows none: the lowest date stands for it
    DateTimePicker1->setMinimumDate(kNoNextDate);
    // The special text shows whenever the value equals the minimum, so kNoNextDate appears blank.
    DateTimePicker1->setSpecialValueText(QStringLiteral(" "));
    // The calendar is watched so that, for an empty next date, it opens on the current month.
    DateTimePicker1->calendarWidget()->installEventFilter(this);
    Memo1 = new QPlainTextEdit(this);
    Memo2 = new QPlainTextEdit(this);
    Memo3 = new QPlainTextEdit(this);
    for (QPlainTextEdit *m : {Memo1, Memo2, Memo3}) {
        m->setMaximumHeight(70);
        m->setLineWrapMode(QPlainTextEdit::NoWrap);
    }
    Edit2 = new QLineEdit(this);
    Edit2->setReadOnly(true);
    CheckBox1 = new QCheckBox(QStringLiteral("加上提醒"), this);
    CheckBox1->setChecked(true);

    auto *form = new QFormLayout;
    auto *dates = new QHBoxLayout;
    dates->addWidget(MaskEdit1);
    dates->addWidget(new QLabel(QStringLiteral("反馈日期"), this));
    dates->addWidget(MaskEdit2);
    form->addRow(QStringLiteral("联系日期"), dates);
    form->addRow(QStringLiteral("主题"), Edit1);
    form->addRow(QStringLiteral("下次联系时间"), DateTimePicker1);
    form->addRow(QStringLiteral("联系内容"), Memo1);
    form->addRow(QStringLiteral("反馈内容"), Memo2);
    form->addRow(QStringLiteral("下次联系内容"), Memo3);
    auto *code = new QHBoxLayout;
    code->addWidget(Edit2);
    code->addWidget(CheckBox1);
    form->addRow(QStringLiteral("客户代码"), code);

    Button1 = new QPushButton(QStringLiteral("添加"), this);
    Button2 = new QPushButton(QStringLiteral("保存"), this);
    Button3 = new QPushButton(QStringLiteral("上一条"), this);
    Button4 = new QPushButton(QStringLiteral("下一条"), this);
    Button5 = new QPushButton(QStringLiteral("返回"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton *b : {Button1, Button2, Button3, Button4, Button5}) {
        // Auto-default is off, so Enter in a field does not press any of these buttons.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    connect(Button1, &QPushButton::clicked, this, [this] { addClick(); });
    connect(Button2, &QPushButton::clicked, this, [this] { saveClick(); });
    connect(Button3, &QPushButton::clicked, this, [this] { priorClick(); });
    connect(Button4, &QPushButton::clicked, this, [this] { nextClick(); });
    connect(Button5, &QPushButton::clicked, this, [this] { close(); });
    // A feedback date is checked as soon as the operator leaves its box, not only when saving.
    connect(MaskEdit2, &QLineEdit::editingFinished, this, [this] { feedbackExit(); });

    auto *lay = new QVBoxLayout(this);
    lay->addLayout(form);
    lay->addLayout(buttons);
    resize(560, 460);
}

void TFrjsb::applyRights() {
    // a new entry needs the add right, a change of one the modify right
    Button1->setEnabled(m_customers->hasRight(Right::Add));
    // The same right decides whether the save button is enabled and whether every field is
    // editable. Switching mode, for example through 添加, therefore needs applyRights again.
    const bool writable = m_customers->hasRight(m_adding ? Right::Add : Right::Modify);
    Button2->setEnabled(writable);
    // an entry the operator may not change is shown to be read, not typed into
    for (QLineEdit *e : {MaskEdit1, MaskEdit2, Edit1})
        e->setReadOnly(!writable);
    for (QPlainTextEdit *m : {Memo1, Memo2, Memo3})
        m->setReadOnly(!writable);
    DateTimePicker1->setReadOnly(!writable);
    CheckBox1->setEnabled(writable);
}

void TFrjsb::formShow() {
    // Fills the customer code from the customer's id, then shows either a blank new entry or the
    // current one. Rights come last, so read-only state matches the mode just set.
    runGuarded(this, "TFrjsb", [this] {
        Dataset *customers = m_customers->dataset();
        if (customers->isActive() && !customers->isEmpty())
            Edit2->setText(customers->value(QStringLiteral("id")).toString());
        if (m_adding) {
            m_key = QVariant();
            clearForNew();
        } else {
            showCurrent();
        }
        applyRights();
    });
}

// Maps the picker's none value back to an invalid date. setNextDate does the reverse, so an empty
// next date stays empty when saved unchanged.
QDate TFrjsb::nextDate() const {
    const QDate d = DateTimePicker1->date();
    return d == kNoNextDate ? QDate() : d;
}

void TFrjsb::setNextDate(const QDate &d) { DateTimePicker1->setDate(d.isValid() ? d : kNoNextDate); }

void TFrjsb::showCurrent() {
    Dataset *ds = m_customers->dm().aqrelationjs;
    if (!ds->isActive() || ds->isEmpty())
        return;
    // The key and read state taken here are what saveClick later writes to and passes along when
    // changing this entry.
    m_key = ds->value(QStringLiteral("intid"));
    m_read = readContact(m_customers->dm().ADOCon, m_key);
    Edit1->setText(ds->value(QStringLiteral("title")).toString());
    // For an existing entry, this overwrites the customer id that formShow put in the box with the
    // entry's own custid.
    Edit2->setText(ds->value(QStringLiteral("custid")).toString());
    Memo1->setPlainText(ds->value(QStringLiteral("jsmemo")).toString());
    Memo2->setPlainText(ds->value(QStringLiteral("feedmemo")).toString());
    Memo3->setPlainText(ds->value(QStringLiteral("nextmemo")).toString());
    CheckBox1->setChecked(ds->value(QStringLiteral("awake")).toBool());
    // each entry shows its own dates, an empty one empty: never the entry shown before
    const auto shown = [ds](const char *column) {
        const QDate d = storedDate(ds->value(QLatin1String(column)));
        return d.isValid() ? dayText(d) : QString();
    };
    MaskEdit1->setText(shown("jsdate"));
    MaskEdit2->setText(shown("feeddate"));
    setNextDate(storedDate(ds->value(QStringLiteral("nextdate"))));
}

void TFrjsb::addClick() {
    // Switches the open dialog to a new blank entry. Nothing is written until 保存.
    if (!m_customers->hasRight(Right::Add))
        return;
    m_adding = true;
    m_key = QVariant();
    clearForNew();
    applyRights();
}

void TFrjsb::clearForNew() {
    Edit1->clear();
    Memo1->clear();
    Memo2->clear();
    Memo3->clear();
    // A new entry starts with today as its contact, feedback and next-contact dates.
    const QString today = dayText(QDate::currentDate());
    MaskEdit1->setText(today);
    MaskEdit2->setText(today);
    setNextDate(QDate::currentDate());
}

// Empty or valid text passes. Invalid text is reported, cleared and given focus again, and false
// is returned; the editingFinished connection ignores that result.
bool TFrjsb::feedbackExit() {
    const QString t = MaskEdit2->text().trimmed();
    if (t.isEmpty() || contactDate(t).isValid())
        return true;
    inform(this, MaskEdit2->text() + ContactMsg::BadDate);
    MaskEdit2->clear();
    MaskEdit2->setFocus();
    return false;
}

void TFrjsb::saveClick() {
    runGuarded(this, "TFrjsb", [this] {
        Dataset *customers = m_customers->dataset();
        Dataset *ds = m_customers->dm().aqrelationjs;
        if (!customers->isActive() || customers->isEmpty())
            return;
        if (!m_customers->hasRight(m_adding ? Right::Add : Right::Modify))
            return;
        ContactEntry e;
        // a contact date that is none stops the save before anything is written
        e.jsdate = contactDate(MaskEdit1->text());
        // This ConvertError is thrown inside runGuarded, which deals with it, so nothing is
        // written.
        if (!e.jsdate.isValid())
            throw ConvertError(QStringLiteral("'%1' 不是有效的日期").arg(MaskEdit1->text()));
        // A feedback date is optional. A non-empty one that does not parse is reported and left
        // invalid in the entry, and the save goes on.
        if (!MaskEdit2->text().trimmed().isEmpty()) {
            e.feeddate = contactDate(MaskEdit2->text());
            if (!e.feeddate.isValid())
                inform(this, MaskEdit2->text() + ContactMsg::BadDate);
        }
        e.title = Edit1->text();
        e.jsmemo = Memo1->toPlainText();
        e.feedmemo = Memo2->toPlainText();
        e.nextmemo = Memo3->toPlainText();
        e.custid = Edit2->text();
        e.awake = CheckBox1->isChecked();
        e.nextdate = nextDate();
        // Mode and key are copied before saving, because the steps after it change m_adding and
        // m_key.
        const bool adding = m_adding;
        // the entry shown is the one saved, not whichever row the list stands on now
        const QVariant key = adding ? QVariant() : m_key;
        QVariant saved;
        try {
            saved = saveContact(m_customers->dm().ADOCon, customers->value(QStringLiteral("intno")).toString(), key,
                                e, adding ? nullptr : &m_read);
        } catch (const Refusal &) {
            // another PC's save stands: the entry as stored now, then why
            if (ds->isActive()) {
                // The refresh shows the stored row. When the entry is found again, it is shown
                // anew, giving a fresh key and read state before the refusal is reported.
                ds->refresh();
                if (ds->locate(QStringLiteral("intid"), key))
                    showCurrent();
            }
            throw;
        }
        // After a save, the open list is refreshed, or a closed one requeried. The cursor is moved
        // to the saved intid, and that entry becomes the one shown, with a fresh read. Leaving
        // adding mode means a second save changes this entry instead of adding another.
        if (ds->isActive())
            ds->refresh();
        else
            m_page->requery();
        ds->locate(QStringLiteral("intid"), saved);
        m_key = saved;
        m_read = readContact(m_customers->dm().ADOCon, saved);
        m_adding = false;
        applyRights();
    });
}

// Moves the list cursor one row and shows that entry as an existing one, and the rights follow.
// What happens at the first or last row is up to Dataset::next and prior.
void TFrjsb::move(bool forward) {
    runGuarded(this, "TFrjsb", [this, forward] {
        Dataset *ds = m_customers->dm().aqrelationjs;
        if (!ds->isActive() || ds->isEmpty())
            return;
        forward ? ds->next() : ds->prior();
        m_adding = false;
        showCurrent();
        applyRights();
    });
}

void TFrjsb::priorClick() { move(false); }
void TFrjsb::nextClick() { move(true); }

bool TFrjsb::eventFilter(QObject *watched, QEvent *event) {
    // A double click on either date box opens the picker into that box and is consumed there.
    if (event->type() == QEvent::MouseButtonDblClick && (watched == MaskEdit1 || watched == MaskEdit2)) {
        pickInto(static_cast<QLineEdit *>(watched));
        return true;
    }
    // the calendar of an empty next-contact date opens on this month, not on the date standing for none
    if (event->type() == QEvent::Show && watched == DateTimePicker1->calendarWidget() && !nextDate().isValid())
        DateTimePicker1->calendarWidget()->setCurrentPage(QDate::currentDate().year(), QDate::currentDate().month());
    // Every other event goes on to the usual handling; the calendar's show event is not consumed.
    return QWidget::eventFilter(watched, event);
}

void TFrjsb::closeEvent(QCloseEvent *e) {
    // Undoes the disabling done by openEditor, and brings the customer window to the front once
    // the editor is gone.
    if (m_customers) {
        m_customers->setEnabled(true);
        m_customers->raise();
    }
    e->accept();
}

} // namespace mx
