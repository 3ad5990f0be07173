/*
 * Builds non-modal sample search dialogs. Each dialog is a grid of numbered rows, and each row
 * holds a checkbox, a comparison label, and an edit or the category box; below the grid sit a
 * fuzzy/exact choice and search and cancel buttons. Subclasses add rows by number into arrays of
 * 15 slots. input() gathers rows 1 to 14 into a SearchInput, and a subclass's Button1Click builds
 * a search from it; accepted() then either lets the search run or reports why it can't. Rows the
 * operator's rights forbid are unticked and disabled. Tfrfind adds rows 1 to 14 and opens its
 * result in the catalogue list it was given.
 */
#include "find.h"

#include "admin/rights.h"
#include "admin/ui/admindialogs.h"
#include "catalogue/cataloguelist.h"
#include "data/dataset.h"
#include "data/dm.h"
#include "data/errors.h"
#include "shell/session.h"
#include "shell/ui/pickdate.h"
#include "shell/ui/prompts.h"
#include "shell/ui/windowkit.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace mx {

SampleSearchDialog::SampleSearchDialog(Tfrdm &dm, QWidget *owner, const QString &title)
    : QDialog(owner), m_dm(dm) {
    setWindowTitle(title);
    // The opener stays usable while the dialog is open, so the operator can search again without
    // closing it.
    setModal(false);
    ownWindow(this, owner);
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    auto *lay = new QVBoxLayout(this);
    m_rows = new QGridLayout;
    lay->addLayout(m_rows);
    auto *modes = new QHBoxLayout;
    RadioButton1 = new QRadioButton(QStringLiteral("模糊查找"), this);
    RadioButton2 = new QRadioButton(QStringLiteral("精确查找"), this);
    // Fuzzy search is the starting mode; input() marks the search exact only when 精确查找 is chosen.
    RadioButton1->setChecked(true);
    modes->addWidget(RadioButton1);
    modes->addWidget(RadioButton2);
    modes->addStretch();
    lay->addLayout(modes);
    auto *buttons = new QHBoxLayout;
    Button1 = new QPushButton(QStringLiteral("查找"), this);
    Button2 = new QPushButton(QStringLiteral("取消"), this);
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    lay->addLayout(buttons);
    // The search runs through runGuarded with this dialog and its class name, so a ConvertError
    // thrown by accepted() leaves Button1Click through that wrapper.
    connect(Button1, &QPushButton::clicked, this,
            [this] { runGuarded(this, metaObject()->className(), [this] { Button1Click(); }); });
    // Cancel only hides the dialog, so the ticks and texts are still there when it is shown again.
    connect(Button2, &QPushButton::clicked, this, [this] { hide(); });
}

void SampleSearchDialog::addRow(int row, const QString &caption, const QString &comparison) {
    auto *box = new QCheckBox(caption, this);
    box->setObjectName(QStringLiteral("CheckBox%1").arg(row));
    auto *edit = new QLineEdit(this);
    edit->setObjectName(QStringLiteral("Edit%1").arg(row));
    // The filter gives the edit Up/Down focus movement and, on rows 11 and 12, the date picker on
    // double click.
    edit->installEventFilter(this);
    CheckBox[size_t(row)] = box;
    Edit[size_t(row)] = edit;
    m_rows->addWidget(box, m_nextLine, 0);
    m_rows->addWidget(new QLabel(comparison, this), m_nextLine, 1);
    m_rows->addWidget(edit, m_nextLine, 2);
    ++m_nextLine;
}

// Only the CheckBox slot is set here and the Edit slot stays null. That is why input() reads
// ComboBox2's text for row 4 when no edit exists.
void SampleSearchDialog::addCategoryRow(int row, const QString &caption) {
    auto *box = new QCheckBox(caption, this);
    box->setObjectName(QStringLiteral("CheckBox%1").arg(row));
    ComboBox2 = new QComboBox(this);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->setEditable(true); // a category may also be typed
    ComboBox2->setToolTip(QStringLiteral("先在主菜单中录入,以便选择"));
    ComboBox2->installEventFilter(this);
    CheckBox[size_t(row)] = box;
    m_rows->addWidget(box, m_nextLine, 0);
    m_rows->addWidget(new QLabel(QStringLiteral("等于"), this), m_nextLine, 1);
    m_rows->addWidget(ComboBox2, m_nextLine, 2);
    ++m_nextLine;
}

// Rows never added have a null checkbox and keep SearchInput's defaults. An added row takes its
// tick and either its edit's text or, for row 4 without an edit, the category box's current text.
SearchInput SampleSearchDialog::input() const {
    SearchInput in;
    in.exact = RadioButton2->isChecked();
    for (int r = 1; r <= 14; ++r) {
        if (!CheckBox[size_t(r)])
            continue;
        in.row(r).checked = CheckBox[size_t(r)]->isChecked();
        if (Edit[size_t(r)])
            in.row(r).text = Edit[size_t(r)]->text();
        else if (r == 4 && ComboBox2)
            in.row(r).text = ComboBox2->currentText();
    }
    return in;
}

// A Run outcome goes ahead. BadDate shows the message, focuses the offending row and stops.
// BadPrice focuses the row and throws, so the caller never reaches the search; any other outcome
// value also returns false.
bool SampleSearchDialog::accepted(const SearchBuild &b) {
    switch (b.outcome) {
    case SearchBuild::Run:
        return true;
    case SearchBuild::BadDate:
        inform(this, b.message);
        // badRow may name a slot without an edit, so the focus is only moved when one exists.
        if (QLineEdit *e = Edit[size_t(b.badRow)])
            e->setFocus();
        return false;
    case SearchBuild::BadPrice:
        if (QLineEdit *e = Edit[size_t(b.badRow)])
            e->setFocus();
        throw ConvertError(b.message); // the error window's conversion message
    }
    return false;
}

// Empty text goes straight to the picker. Non-empty text must first read as a search date: for
// text "abc" the operator sees "abc" plus the invalid-date suffix and stays in the edit.
void SampleSearchDialog::EditDblClick(int row) {
    QLineEdit *e = Edit[size_t(row)];
    if (!e)
        return;
    if (!e->text().trimmed().isEmpty() && !readSearchDate(e->text()).isValid()) {
        inform(this, e->text() + SearchMsg::InvalidDateSuffix);
        e->setFocus();
        return;
    }
    pickDateInto(e);
}

void SampleSearchDialog::closeEvent(QCloseEvent *e) {
    // closing only hides the dialog; it goes with its owner
    e->ignore();
    hide();
}

// Up and Down move focus backward or forward and are consumed, so the edit or category box never
// gets them (the box would otherwise step through its items). Only a double click on edits 11 or
// 12 opens the date picker; the filter is never installed on a null slot, so o cannot match a null
// one.
bool SampleSearchDialog::eventFilter(QObject *o, QEvent *e) {
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            focusNextPrevChild(key == Qt::Key_Down);
            return true;
        }
    }
    if (e->type() == QEvent::MouseButtonDblClick) {
        if (o == Edit[11] || o == Edit[12]) {
            const int row = o == Edit[11] ? 11 : 12;
            runGuarded(this, metaObject()->className(), [this, row] { EditDblClick(row); });
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

// ---------------------------------------------------------------- 多功能查找

Tfrfind::Tfrfind(Tfrdm &dm, Dataset *openerList, QWidget *owner)
    : SampleSearchDialog(dm, owner, QStringLiteral("多功能查找")), m_list(openerList) {
    setObjectName(QStringLiteral("frfind"));
    const QString eq = QStringLiteral("等于");
    addRow(1, QStringLiteral("公司编号"), eq);
    addRow(2, QStringLiteral("货号"), eq);
    addRow(3, QStringLiteral("品名"), eq);
    addRow(4, QStringLiteral("厂号"), eq);
    addRow(5, QStringLiteral("厂名"), eq);
    addRow(6, QStringLiteral("电话1"), eq);
    addRow(7, QStringLiteral("手机1"), eq);
    addRow(8, QStringLiteral("电话2"), eq);
    addRow(9, QStringLiteral("手机2"), eq);
    addRow(10, QStringLiteral("联系人"), eq);
    addRow(11, QStringLiteral("登录日期"), QStringLiteral("大于等于"));
    addRow(12, QStringLiteral("登录日期"), QStringLiteral("小于等于"));
    addRow(13, QStringLiteral("厂价"), QStringLiteral("大于等于"));
    addRow(14, QStringLiteral("厂价"), QStringLiteral("小于等于"));
    // Without the View right on provider, the manufacturer rows 4 to 10 are kept out of the
    // search.
    const Session &s = session();
    if (!allowed(dm.ADOCon, s.OperatorNo, QStringLiteral("provider"), Right::View))
        withholdRows({4, 5, 6, 7, 8, 9, 10});
    // The factory price rows are checked after the row set is complete, because withholdRows uses
    // their checkboxes.
    withholdFactoryPrice();
}

// Each listed row must already have been added, because its CheckBox slot is used without a null
// check. An edit is disabled only when the row has one.
void SampleSearchDialog::withholdRows(const QList<int> &rows) {
    for (int r : rows) {
        CheckBox[size_t(r)]->setChecked(false);
        CheckBox[size_t(r)]->setEnabled(false);
        if (Edit[size_t(r)])
            Edit[size_t(r)]->setEnabled(false);
    }
}

void SampleSearchDialog::withholdFactoryPrice() {
    // 厂价 found by ranges is 厂价 seen: not where the catalogue hides it
    const Session &s = session();
    // Rows 13 and 14 stay open only when the operator has both the Amounts right on product and
    // the View right on provider; missing either withholds both rows.
    if (!allowed(m_dm.ADOCon, s.OperatorNo, QStringLiteral("product"), Right::Amounts) ||
        !allowed(m_dm.ADOCon, s.OperatorNo, QStringLiteral("provider"), Right::View))
        withholdRows({13, 14});
}

void Tfrfind::Button1Click() {
    // m_list is a QPointer, so once the catalogue's list has been deleted the built search is
    // dropped instead of opened.
    const SearchBuild b = buildCatalogueSearch(input());
    if (!accepted(b) || !m_list)
        return;
    openCatalogueList(*m_list, b.conditions, b.params);
}

} // namespace mx
