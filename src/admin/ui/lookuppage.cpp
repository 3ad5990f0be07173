/*
 * Builds each lookup page of the options window from a per-kind table of boxes and grid columns,
 * then wires the boxes, buttons and a read-only grid over one dataset the page owns. Handlers run
 * through acting(), whose counter lets gridRowChanged ignore cursor moves the page makes itself
 * and react only to the operator's own moves in the grid. showCurrentRow fills the boxes from the
 * current row and records its intno in m_rowKey, the row as read in m_read, and the two-decimal
 * numbers shown in m_shownNumbers. texts() and saveClick read these back, so a 保存 writes the row
 * the boxes show and an untouched rate keeps its stored precision.
 */
#include "lookuppage.h"

#include "admin/options.h"
#include "admindialogs.h"
#include "data/dataset.h"
#include "data/datasetmodel.h"
#include "data/errors.h"
#include "data/schema.h"
#include "shell/dateformat.h"
#include "shell/session.h"
#include "shell/ui/pickdate.h"

#include <QDate>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableView>
#include <QVBoxLayout>

namespace mx {

namespace {

// The class name runGuarded is given for every guarded handler of the page.
const char *kClass = "Tfrconfig";

// One text box: its column name, in Latin-1, and its caption, in UTF-8.
struct BoxDef {
    const char *column;
    const char *caption;
};

// The boxes are laid out in list order; the grid columns are listed apart and may differ in order
// (Currency and Freight put opname before xgdate).
struct PageDef {
    QList<BoxDef> boxes;
    QList<DatasetModel::Column> grid;
};

QString zh(const char *s) { return QString::fromUtf8(s); }

// A kind missing from the switch gets an empty definition: no boxes and no grid columns.
PageDef pageDef(LookupKind kind) {
    auto col = [](const char *f, const char *t) { return DatasetModel::Column{QString::fromLatin1(f), zh(t), true}; };
    switch (kind) {
    case LookupKind::Currency:
        return {{{"allname", "货币名称"}, {"name", "名称缩写"}, {"hbfh", "货币符号"}, {"hbhl", "货币汇率"},
                 {"xgdate", "修改日期"}, {"opname", "修改人"}},
                {col("allname", "货币名称"), col("name", "名称缩写"), col("hbfh", "货币符号"), col("hbhl", "货币汇率"),
                 col("opname", "修改人"), col("xgdate", "修改日期")}};
    case LookupKind::Freight:
        return {{{"loadport", "装运港"}, {"destport", "目的港"}, {"hjtype", "货柜类型"}, {"pcyh", "每车运费"},
                 {"xgdate", "修改日期"}, {"opname", "修改人"}},
                {col("loadport", "装运港"), col("destport", "目的地"), col("hjtype", "货柜类型"), col("pcyh", "每车运费"),
                 col("opname", "修改人"), col("xgdate", "修改日期")}};
    case LookupKind::Packing:
        return {{{"name", "中文名"}, {"name1", "英文名"}}, {col("name", "中文名"), col("name1", "英文名")}};
    case LookupKind::Category:
        return {{{"id", "类别号"}, {"name", "中文名"}, {"name1", "英文名"}},
                {col("id", "类别号"), col("name", "中文名"), col("name1", "英文名")}};
    case LookupKind::Country:
        return {{{"bh", "国家编号"}, {"name", "国家名称"}, {"cybj", "常用标志"}, {"hgbh", "海关编号"},
                 {"nameen", "英文名称"}, {"zzbj", "区域组织"}},
                {col("bh", "国家编号"), col("name", "国家名称"), col("cybj", "常用标志"), col("hgbh", "海关编号"),
                 col("nameen", "英文名称"), col("zzbj", "区域组织")}};
    case LookupKind::Units:
        return {{{"name", "单位名称"}}, {col("name", "单位名称")}};
    }
    return {};
}

// Only the currency rate and the per-truck freight count as numbers: they get the digits-and-dot
// validator, two-decimal display and a 0 default.
bool isNumberColumn(const QString &c) { return c == QLatin1String("hbhl") || c == QLatin1String("pcyh"); }
bool isDateColumn(const QString &c) { return c == QLatin1String("xgdate"); }

// Double click on a date box opens the picker.
class DoubleClickFilter : public QObject {
public:
    // The filter is parented to the box it watches, so it is deleted with that box.
    DoubleClickFilter(QObject *parent, std::function<void()> f) : QObject(parent), m_f(std::move(f)) {}

protected:
    // The double click is consumed so the box does not also act on it; every other event passes
    // through.
    bool eventFilter(QObject *, QEvent *e) override {
        if (e->type() == QEvent::MouseButtonDblClick) {
            m_f();
            return true;
        }
        return false;
    }

private:
    std::function<void()> m_f;
};

} // namespace

// The dataset is parented to the page and is deleted with it; m_ds only refers to it. Its SQL
// reads every column of the kind's table.
LookupPage::LookupPage(LookupKind kind, Connection &c, const QString &name, QWidget *parent)
    : QWidget(parent), m_kind(kind),
      m_ds(*new Dataset(&c, name, QStringLiteral("SELECT * from ") + lookupDef(kind).table, this)) {
    const PageDef def = pageDef(kind);
    Dataset &ds = m_ds;
    // One validator shared by the number boxes and the category id: digits and dots in any count,
    // empty allowed.
    auto *numbers = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), this);

    auto *form = new QGridLayout;
    int i = 0;
    for (const BoxDef &b : def.boxes) {
        Box box{QString::fromLatin1(b.column), zh(b.caption), new QLineEdit(this)};
        // The column name doubles as the box's object name.
        box.edit->setObjectName(box.column);
        // a text box takes at most what its column holds
        if (const ColumnDef *c = findColumn(lookupDef(kind).table, box.column);
            c && qstrcmp(c->kind, "t") == 0 && c->width > 0)
            box.edit->setMaxLength(c->width);
        if (isNumberColumn(box.column))
            box.edit->setValidator(numbers);
        if (isDateColumn(box.column)) {
            // four-digit year, month and day in the run's separator; blank until typed
            const QString sep = QString(dateSeparator());
            // In a Qt mask, 0 needs a digit, 9 allows a blank, and blanks show as _; with "-" as
            // separator the mask reads 9999-00-09.
            box.edit->setInputMask(QStringLiteral("9999") + sep + QStringLiteral("00") + sep + QStringLiteral("09;_"));
            box.edit->setToolTip(QStringLiteral("双击选取日期"));
            QLineEdit *e = box.edit;
            e->installEventFilter(new DoubleClickFilter(e, [this, e] { pickDate(e); }));
        }
        // Set after the width limit above, so the category id is capped at two digits whatever its
        // column allows.
        if (kind == LookupKind::Category && box.column == QLatin1String("id")) {
            box.edit->setMaxLength(2);
            box.edit->setValidator(numbers);
        }
        // Two boxes per grid row: i = 2 goes to row 1, label in column 0, box in column 1; i = 3
        // goes to row 1, columns 2 and 3.
        form->addWidget(new QLabel(box.caption, this), i / 2, (i % 2) * 2);
        form->addWidget(box.edit, i / 2, (i % 2) * 2 + 1);
        m_boxes << box;
        ++i;
    }

    BtnPrior = new QPushButton(QStringLiteral("上移"), this);
    BtnNext = new QPushButton(QStringLiteral("下移"), this);
    BtnAdd = new QPushButton(QStringLiteral("添加"), this);
    BtnSave = new QPushButton(QStringLiteral("保存"), this);
    BtnDelete = new QPushButton(QStringLiteral("删除"), this);
    BtnBack = new QPushButton(QStringLiteral("退回"), this);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {BtnPrior, BtnNext, BtnAdd, BtnSave, BtnDelete, BtnBack}) {
        // A focused button does not become a default that takes Enter; Enter is handled by the key
        // chain installed below.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    connect(BtnPrior, &QPushButton::clicked, this, [this] { priorClick(); });
    connect(BtnNext, &QPushButton::clicked, this, [this] { nextClick(); });
    connect(BtnAdd, &QPushButton::clicked, this, [this] { addClick(); });
    connect(BtnSave, &QPushButton::clicked, this, [this] { saveClick(); });
    connect(BtnDelete, &QPushButton::clicked, this, [this] { deleteClick(); });
    connect(BtnBack, &QPushButton::clicked, this, [this] { backClick(); });

    DBGrid1 = new QTableView(this);
    m_model = new DatasetModel(&ds, this);
    m_model->setColumns(def.grid);
    // The grid only shows rows; all changes go through the boxes.
    m_model->setReadOnly(true);
    DBGrid1->setModel(m_model);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    DBGrid1->verticalHeader()->setDefaultSectionSize(22);
    DBGrid1->setToolTip(kind == LookupKind::Units ? QStringLiteral("要模糊查找,先点击查找列")
                                                   : QStringLiteral("双击某行则可显示到上面文本框,以便修改."));
    followCursor(DBGrid1, &ds);
    connect(DBGrid1, &QTableView::clicked, this, [this](const QModelIndex &ix) { rowClicked(ix.row()); });
    // Cursor moves of the grid pass through gridRowChanged, which drops the ones the page itself
    // makes.
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &ix) { gridRowChanged(ix.row()); });
    if (kind == LookupKind::Currency)
        ds.setDisplayFormat(QStringLiteral("hbhl"), QStringLiteral("0.00#"));

    auto *lay = new QVBoxLayout(this);
    lay->addLayout(form);
    lay->addLayout(buttons);
    lay->addWidget(DBGrid1, 1);

    // Enter runs along the boxes to 保存; the changed-by box goes to 保存 too
    QList<KeyChain::Link> chain;
    // The changed-by box is kept out of the main chain and gets a chain of its own to 保存 below.
    for (const Box &b : m_boxes)
        if (b.column != QLatin1String("opname"))
            chain << KeyChain::Link{b.edit, kind != LookupKind::Units};
    chain << KeyChain::Link{BtnSave, false};
    KeyChain::install(this, chain);
    if (QLineEdit *by = box(QStringLiteral("opname"))) {
        KeyChain::install(this, {{by, false}, {BtnSave, false}});
        KeyChain::installArrows(this, {by});
    }
}

// Linear search over the boxes; null when the page has no such column, e.g. opname on the packing
// page.
QLineEdit *LookupPage::box(const QString &column) const {
    for (const Box &b : m_boxes)
        if (b.column == column)
            return b.edit;
    return nullptr;
}

// Null only when the page has no boxes or lacks the named key column.
QLineEdit *LookupPage::firstBox() const {
    switch (m_kind) {
    case LookupKind::Category:
        return box(QStringLiteral("id"));
    case LookupKind::Country:
        return box(QStringLiteral("bh"));
    default:
        return m_boxes.isEmpty() ? nullptr : m_boxes.first().edit;
    }
}

// Forgetting the shown numbers makes texts() take every box as typed. Defaults apply only to
// Currency and Freight: numbers 0, the date today, the changed-by name from the session.
void LookupPage::clearBoxes(bool defaults) {
    m_shownNumbers.clear();
    for (const Box &b : m_boxes)
        b.edit->clear();
    if (!defaults || !usesDefaults())
        return;
    for (const Box &b : m_boxes) {
        if (isNumberColumn(b.column))
            b.edit->setText(QStringLiteral("0"));
        else if (isDateColumn(b.column))
            b.edit->setText(dateBoxText(QDate::currentDate()));
        else if (b.column == QLatin1String("opname"))
            b.edit->setText(session().rmxm);
    }
}

// With no rows or no current record, the boxes, m_rowKey and m_read keep what they held.
void LookupPage::showCurrentRow() {
    if (m_ds.isEmpty() || m_ds.recNo() < 0)
        return;
    m_rowKey = m_ds.value(QStringLiteral("intno")).toString();
    m_read = readLookupRow(m_ds, lookupDef(m_kind));
    m_shownNumbers.clear();
    for (const Box &b : m_boxes) {
        const QVariant v = m_ds.value(b.column);
        if (isNumberColumn(b.column)) {
            // A stored 6.8537 shows as "6.85" and is recorded as the pair ("6.85", 6.8537) for
            // texts().
            b.edit->setText(QString::number(v.toDouble(), 'f', 2));
            m_shownNumbers.insert(b.column, {b.edit->text(), v.toDouble()});
        } else if (isDateColumn(b.column)) {
            // a row without a change date keeps what the box shows
            if (!v.isNull() && v.toDateTime().isValid())
                b.edit->setText(dateBoxText(v.toDateTime().date()));
        } else {
            // Other columns are shown trimmed of surrounding spaces.
            b.edit->setText(v.toString().trimmed());
        }
    }
}

// Reopening from the design SQL undoes the plain SQL a 保存 switches to. On an empty table, Country
// and Units leave the boxes as they were, and the other pages clear them, with defaults where
// usesDefaults holds.
void LookupPage::showPage() {
    acting([this] {
        m_ds.close();
        m_ds.restoreDesignSql();
        m_ds.open();
        setAddMode(false);
        m_rowKey.clear();
        if (!m_ds.isEmpty()) {
            showCurrentRow();
        } else if (m_kind != LookupKind::Country && m_kind != LookupKind::Units) {
            clearBoxes(true);
        }
        if (QLineEdit *f = firstBox())
            f->setFocus();
    });
}

// Rows outside the dataset are ignored. The click leaves add mode and the boxes are overwritten
// with the clicked row.
void LookupPage::rowClicked(int row) {
    acting([this, row] {
        if (row < 0 || row >= m_ds.recordCount())
            return;
        if (m_ds.recNo() != row)
            m_ds.moveTo(row);
        setAddMode(false);
        showCurrentRow();
    });
}

// A counter rather than a flag, so nested handlers (a grid move during a reopen) keep it raised
// until the outer one returns.
void LookupPage::acting(const std::function<void()> &f) {
    ++m_acting;
    runGuarded(this, kClass, f);
    --m_acting;
}

void LookupPage::gridRowChanged(int row) {
    // the grid follows the rows while a handler of the page moves them (a reopen, a delete, a
    // save), and a row the page shows already needs nothing: only the operator's move to another
    // row (the grid's arrow keys) shows it as a click does
    if (m_acting || row < 0 || !m_ds.isActive() || m_ds.isEmpty() || m_ds.state() != Dataset::Browse)
        return;
    // A row at the same position but with another key, as after a refresh, is shown again.
    if (row == m_ds.recNo() && m_ds.value(QStringLiteral("intno")).toString() == m_rowKey)
        return;
    rowClicked(row);
}

void LookupPage::priorClick() {
    acting([this] {
        if (m_ds.isEmpty())
            return;
        // The boxes then show whatever row the cursor stands on, and add mode ends.
        m_ds.prior();
        setAddMode(false);
        showCurrentRow();
    });
}

void LookupPage::nextClick() {
    acting([this] {
        if (m_ds.isEmpty())
            return;
        m_ds.next();
        setAddMode(false);
        showCurrentRow();
    });
}

// Not run through acting: it moves no rows. m_rowKey is kept, so a 删除 in add mode can show that
// row again.
void LookupPage::addClick() {
    setAddMode(true);
    // a new freight rate starts from the loading port shown: the focus goes past it
    QLineEdit *port = m_kind == LookupKind::Freight ? box(QStringLiteral("loadport")) : nullptr;
    const QString keptPort = port ? port->text() : QString();
    clearBoxes(true);
    if (port)
        port->setText(keptPort);
    QLineEdit *f = m_kind == LookupKind::Freight ? box(QStringLiteral("destport")) : firstBox();
    if (f)
        f->setFocus();
}

// In add mode every box is taken as typed.
LookupTexts LookupPage::texts() const {
    LookupTexts t;
    for (const Box &b : m_boxes) {
        // a rate shown with two decimals and not typed over is saved as stored (6.8537, not 6.85)
        const auto shown = m_shownNumbers.constFind(b.column);
        if (!addMode() && shown != m_shownNumbers.cend() && shown->first == b.edit->text())
            t.insert(b.column, QString::number(shown->second, 'f', QLocale::FloatingPointShortest));
        else
            t.insert(b.column, b.edit->text());
    }
    return t;
}

void LookupPage::saveClick() {
    acting([this] {
        const LookupDef &table = lookupDef(m_kind);
        // Units stays in add mode after its 保存, so each further 保存 adds another row.
        if (m_kind == LookupKind::Units) {
            // each 保存 in add mode adds one more unit until another row is shown
            if (addMode()) {
                m_rowKey = saveLookupAdd(m_ds, table, texts());
            } else {
                if (!m_ds.isActive() || m_ds.isEmpty())
                    return;
                try {
                    // the row the box shows, wherever the rows' cursor stands
                    if (!m_ds.locate(QStringLiteral("intno"), m_rowKey))
                        throw Refusal(LookupMsg::RowGone);
                    saveLookupCurrentRow(m_ds, table, texts(), &m_read);
                } catch (const Refusal &) {
                    // After a refusal the boxes show the row as stored now, and the rethrow lets
                    // runGuarded report why.
                    m_ds.refresh();
                    showCurrentRow();
                    throw;
                }
            }
            // Refresh, then find the saved row again by its key, so m_read matches what a
            // following 保存 compares.
            m_ds.refresh();
            m_ds.locate(QStringLiteral("intno"), m_rowKey);
            m_read = readLookupRow(m_ds, table);
            BtnAdd->setFocus();
            return;
        }
        if (addMode()) {
            m_rowKey = saveLookupAdd(m_ds, table, texts());
        } else {
            try {
                // A change is written by key, not by cursor position.
                saveLookupChange(m_ds, table, m_rowKey, texts(), &m_read);
            } catch (const Refusal &) {
                // the row as stored now, when there still is one, then why
                if (m_ds.isActive() && !m_ds.isEmpty() && m_ds.value(QStringLiteral("intno")).toString() == m_rowKey)
                    showCurrentRow();
                throw;
            }
        }
        // a number typed anew is stored as typed: its box no longer stands for the value read
        for (auto it = m_shownNumbers.begin(); it != m_shownNumbers.end();) {
            const QLineEdit *e = box(it.key());
            // Entries whose box text is unchanged are kept, so a second 保存 still writes the stored
            // precision; erase returns the next iterator.
            it = e && e->text() != it->first ? m_shownNumbers.erase(it) : std::next(it);
        }
        m_ds.close();
        // The page reads the table again with the definition's plain SQL; showPage goes back to
        // the design SQL.
        m_ds.setSql(table.plainSql());
        m_ds.open();
        // the row saved, as stored now, is the current row and what a following 保存 compares: the
        // boxes go on showing it (not the last row, which a 保存 would not write)
        if (m_ds.locate(QStringLiteral("intno"), m_rowKey))
            m_read = readLookupRow(m_ds, table);
        // Unlike Units, the other pages leave add mode after a 保存.
        setAddMode(false);
        BtnAdd->setFocus();
    });
}

void LookupPage::deleteClick() {
    acting([this] {
        if (addMode()) {
            // the row being added is not stored yet: 删除 drops it and what was typed, and the boxes
            // show the current row again, to change
            setAddMode(false);
            if (m_ds.isActive() && !m_ds.isEmpty())
                showCurrentRow();
            else if (m_kind != LookupKind::Country && m_kind != LookupKind::Units)
                clearBoxes(true);
            return;
        }
        if (!m_ds.isActive() || m_ds.isEmpty())
            return;
        // the row the boxes show, wherever the rows' cursor stands
        if (!m_rowKey.isEmpty() && m_ds.value(QStringLiteral("intno")).toString() != m_rowKey &&
            !m_ds.locate(QStringLiteral("intno"), m_rowKey))
            return;
        // With no key recorded, the row under the cursor is deleted.
        m_ds.deleteRecord();
        // After the last row goes, Country clears its boxes without defaults; the other pages
        // leave the text in them.
        if (m_ds.isEmpty()) {
            m_rowKey.clear();
            m_read = LookupRead();
            if (m_kind == LookupKind::Country)
                clearBoxes(false);
            return;
        }
        // the row shown is the one a following 保存 changes
        showCurrentRow();
    });
}

// Only Units closes its dataset on 退回; onBack may be unset, and then nothing more happens.
void LookupPage::backClick() {
    if (m_kind == LookupKind::Units)
        m_ds.close();
    if (onBack)
        onBack();
}

void LookupPage::pickDate(QLineEdit *edit) {
    acting([this, edit] {
        QDate start = parseDateBox(edit->text());
        // Blank or unreadable text starts the picker at today.
        if (!start.isValid())
            start = QDate::currentDate();
        Tfrpickdate *p = frpickdate();
        p->SetDate(start);
        // The box changes only when the picker is accepted.
        if (p->exec() == QDialog::Accepted)
            edit->setText(dateBoxText(p->GetDate()));
    });
}

} // namespace mx
