/*
 * Shows one tab of the customer window: the documents of the selected customer. The kind fixed at
 * construction picks the dataset from the data module, the grid columns, and the find and editor
 * keys. requery fills the list for the customer dataset's current id, or closes it when that list
 * is empty. findClick builds a query from the search option and text, and detailClick opens the
 * current row's document through the command table. Row colours come from each fetched row's pass
 * and cancel flags, plus awake for orders; every toolbar action runs inside runGuarded with the
 * customer window as owner.
 */
#include "docspage.h"

#include "admin/rights.h"
#include "admin/ui/admindialogs.h"
#include "customer.h"
#include "data/dataset.h"
#include "data/datasetmodel.h"
#include "data/dm.h"
#include "data/errors.h"
#include "shell/session.h"
#include "shell/ui/commands.h"
#include "shell/ui/pickdate.h"
#include "shell/ui/prompts.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace mx {

namespace {
const char *kClass = "TFrcustomer";
QString dayText(const QDate &d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }
} // namespace

CustomerDocsPage::CustomerDocsPage(TFrcustomer *customers, HistoryKind kind)
    : QWidget(customers), m_customers(customers), m_kind(kind) {
    // The object name depends on the kind, so each of the three pages of one customer window gets
    // its own name.
    setObjectName(kind == HistoryKind::Quotations ? QStringLiteral("TabSheet2")
                  : kind == HistoryKind::Orders   ? QStringLiteral("TabSheet3")
                                                  : QStringLiteral("TabSheet4"));
    ToolBar1 = new QToolBar(this);
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Four blank, disabled actions fill the toolbar's leading slots, so the working buttons start
    // after them.
    for (int i = 0; i < 4; ++i)
        ToolBar1->addAction(QStringLiteral("    "))->setEnabled(false);
    ToolButton5 = ToolBar1->addAction(QStringLiteral("查找单据"), this, [this] { findClick(); });
    ToolButton6 = ToolBar1->addAction(QStringLiteral("明细单"), this, [this] { detailClick(); });
    // 返回 closes the whole customer window, not just this page.
    ToolButton15 = ToolBar1->addAction(QStringLiteral("返回"), customers, [customers] { customers->close(); });
    ToolBar1->addSeparator();
    ComboBox1 = new QComboBox(this);
    ComboBox1->addItems(historySearchItems(kind));
    // The page opens with the date option chosen, which searchItemChosen and the double-click
    // picker treat differently from the other options.
    ComboBox1->setCurrentText(historyDateItem(kind));
    ToolBar1->addWidget(ComboBox1);
    Edit1 = new QLineEdit(this);
    Edit1->setToolTip(HistoryMsg::SearchHint);
    Edit1->setMaximumWidth(160);
    // The filter lets eventFilter open the date picker on a double-click in the find text.
    Edit1->installEventFilter(this);
    ToolBar1->addWidget(Edit1);
    connect(ComboBox1, &QComboBox::textActivated, this, [this] { searchItemChosen(); });
    connect(Edit1, &QLineEdit::returnPressed, this, [this] { findClick(); });

    DBGrid1 = new QTableView(this);
    // The model reads the dataset this page's kind selects; it is read-only, and the grid also has
    // no edit triggers.
    m_model = new DatasetModel(dataset(), this);
    m_model->setReadOnly(true);
    // Orders show an outdate column and no amount; quotations and documents show amount instead.
    if (kind == HistoryKind::Orders)
        m_model->setColumns({{QStringLiteral("intno"), QStringLiteral("订货单号"), true},
                             {QStringLiteral("billdate"), QStringLiteral("订货日期"), true},
                             {QStringLiteral("outdate"), QStringLiteral("出货日期"), true},
                             {QStringLiteral("customerid"), QStringLiteral("客户号"), true},
                             {QStringLiteral("customername"), QStringLiteral("客户名"), true},
                             {QStringLiteral("persondeal"), QStringLiteral("联系人"), true},
                             {QStringLiteral("remark"), QStringLiteral("备注"), true}});
    else
        m_model->setColumns({{QStringLiteral("intno"), QStringLiteral("单号"), true},
                             {QStringLiteral("billdate"), QStringLiteral("日期"), true},
                             {QStringLiteral("customerid"), QStringLiteral("客户号"), true},
                             {QStringLiteral("customername"), QStringLiteral("客户名"), true},
                             {QStringLiteral("amount"), QStringLiteral("金额"), true},
                             {QStringLiteral("persondeal"), QStringLiteral("联系人"), true},
                             {QStringLiteral("remark"), QStringLiteral("备注"), true}});
    // Only the text colour is styled; an invalid colour from rowColour gives an empty variant, so
    // the view keeps its default.
    m_model->rowStyle = [this](int row, int role) -> QVariant {
        if (role != Qt::ForegroundRole)
            return {};
        const QColor c = rowColour(row);
        return c.isValid() ? QVariant(c) : QVariant();
    };
    DBGrid1->setModel(m_model);
    if (kind != HistoryKind::Orders)
        DBGrid1->setToolTip(HistoryMsg::GridHint);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->verticalHeader()->setDefaultSectionSize(22);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    followCursor(DBGrid1, dataset());

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    lay->addWidget(ToolBar1);
    lay->addWidget(DBGrid1, 1);
}

Dataset *CustomerDocsPage::dataset() const {
    Tfrdm &dm = m_customers->dm();
    switch (m_kind) {
    case HistoryKind::Quotations: return dm.AQbjlist;
    case HistoryKind::Orders: return dm.AQplanlist;
    case HistoryKind::Documents: return dm.AQoutwlist;
    }
    return nullptr;
}

QColor CustomerDocsPage::rowColour(int row) const {
    Dataset *ds = dataset();
    // Rows not yet fetched, negative rows and a closed dataset get no colour, so drawing reads
    // only rows the dataset already holds.
    if (!ds->isActive() || row < 0 || row >= ds->fetchedCount())
        return {};
    // A flag field missing from the dataset counts as false, so a query without a field such as
    // awake still colours rows by the other flags.
    auto flag = [ds, row](const char *f) {
        const int c = ds->fieldIndex(QString::fromLatin1(f));
        return c >= 0 && ds->value(row, c).toBool();
    };
    // awake is asked for only on the orders page; on the other two pages the third argument is
    // false.
    return historyRowColour(flag("pass"), flag("cancel"), m_kind == HistoryKind::Orders && flag("awake"));
}

bool CustomerDocsPage::customerListEmpty() const {
    // An inactive customer dataset counts as empty, so the actions that need a customer id stop
    // before reading one.
    Dataset *customers = m_customers->dataset();
    return !customers->isActive() || customers->isEmpty();
}

// Reads id from the customer dataset's current row; requery, findClick and detailClick check
// customerListEmpty before calling it.
QString CustomerDocsPage::customerId() const { return m_customers->dataset()->value(QStringLiteral("id")).toString(); }

void CustomerDocsPage::applyRights() {
    // no figure here that the document's own list and editor hide
    const QString editor = historyEditorRights(m_kind);
    // The Amounts right is checked for this session's operator against the kind's editor key, and
    // the same key names the amount fields to hide.
    const bool z = allowed(m_customers->dm().ADOCon, session().OperatorNo, editor, Right::Amounts);
    for (const QString &f : amountsHiddenListFields(editor))
        if (const int col = m_model->columnOf(f); col >= 0)
            DBGrid1->setColumnHidden(col, !z);
}

void CustomerDocsPage::requery() {
    runGuarded(m_customers, kClass, [this] {
        // With no customer, closing the dataset empties the grid instead of leaving the previous
        // customer's documents on view.
        if (customerListEmpty()) {
            dataset()->close();
            return;
        }
        applyFind(*dataset(), historyList(m_kind, customerId()));
    });
}

void CustomerDocsPage::findClick() {
    runGuarded(m_customers, kClass, [this] {
        if (customerListEmpty())
            return;
        FindQuery q;
        try {
            // historyFind gets the chosen option, the typed text, today's date and the connection,
            // and returns the query applyFind runs.
            q = historyFind(m_kind, customerId(), ComboBox1->currentText(), Edit1->text(), QDate::currentDate(),
                            &m_customers->dm().ADOCon);
        } catch (const Refusal &) {
            Edit1->setFocus();
            throw;
        }
        applyFind(*dataset(), q);
    });
}

void CustomerDocsPage::detailClick() {
    runGuarded(m_customers, kClass, [this] {
        if (customerListEmpty())
            return;
        Dataset *ds = dataset();
        // With no current document there is nothing to open; otherwise the current row's intno
        // names the document the editor shows.
        if (!ds->isActive() || ds->isEmpty())
            return;
        OpenRequest r;
        r.billType = historyBillType(m_kind);
        r.docNo = ds->value(QStringLiteral("intno")).toString();
        // the editor disables this window and enables it again when it closes
        CommandTable::instance().run(historyEditorCommand(m_kind), m_customers, r);
    });
}

void CustomerDocsPage::searchItemChosen() {
    // Choosing the date option fills in today's date in yyyy-MM-dd form; any other option clears
    // the text.
    if (ComboBox1->currentText() == historyDateItem(m_kind))
        Edit1->setText(dayText(QDate::currentDate()));
    else
        Edit1->clear();
    // Input-method entry is turned on only for the 客户名 and 备注 options, whose text is free Chinese;
    // the other options take plain key entry.
    const bool chinese =
        ComboBox1->currentText() == QStringLiteral("客户名") || ComboBox1->currentText() == QStringLiteral("备注");
    Edit1->setAttribute(Qt::WA_InputMethodEnabled, chinese);
    Edit1->setFocus();
}

void CustomerDocsPage::pickSearchDate() {
    // Only the date option gets a picker; for other options the call does nothing.
    if (ComboBox1->currentText() != historyDateItem(m_kind))
        return;
    Tfrpickdate *p = frpickdate();
    // Text that does not parse as yyyy-MM-dd, empty text included, seeds the picker with today
    // instead.
    const QDate d = QDate::fromString(Edit1->text().trimmed(), QStringLiteral("yyyy-MM-dd"));
    p->SetDate(d.isValid() ? d : QDate::currentDate());
    // A cancelled picker leaves the text unchanged.
    if (p->exec() == QDialog::Accepted)
        Edit1->setText(dayText(p->GetDate()));
}

bool CustomerDocsPage::eventFilter(QObject *watched, QEvent *event) {
    // A double-click on the find text while the date option is chosen opens the picker and is
    // consumed; every other event goes on to QWidget.
    if (watched == Edit1 && event->type() == QEvent::MouseButtonDblClick &&
        ComboBox1->currentText() == historyDateItem(m_kind)) {
        pickSearchDate();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace mx
