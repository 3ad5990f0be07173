/*
 * The list windows of the goods documents: a toolbar of search boxes and commands over a read-only
 * grid of the kind's header table, held in rows of the list's own. A search takes a criterion from
 * ComboBox1 and a value from Edit12, resets the rows to the whole-table select and, when
 * filtering, adds that criterion's line with parameter p1. Customer-side lists search when Enter
 * is pressed; supplier-side ones search when the box is left for another control in the window.
 * Opening and adding test the list rights read at show time and go through an editor made for the
 * kind with the list as owner, and the list will not close while such an editor is in front.
 */
#include "outlist.h"

#include "admin/rights.h"
#include "admin/ui/admindialogs.h"
#include "data/dataset.h"
#include "data/datasetmodel.h"
#include "data/dm.h"
#include "data/errors.h"
#include "kit/ui/documentwindow.h"
#include "outdetail.h"
#include "shell/dateformat.h"
#include "shell/protocols.h"
#include "shell/session.h"
#include "shell/ui/pickdate.h"
#include "shell/ui/prompts.h"
#include "shell/ui/windowkit.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace mx {

namespace {
const QString kDate = QStringLiteral("日期");
const QString kNumber = QStringLiteral("单据号");
const QString kEmployee = QStringLiteral("负责人");
const QString kSummary = QStringLiteral("摘要");
} // namespace

// Prefixes ten zeros and keeps the last ten characters: "123" gives "0000000123", "12345678901"
// gives "2345678901", and an empty value gives ten zeros, which findbillClick treats as no filter.
QString padDocNumber(const QString &trimmed) {
    const QString padded = QStringLiteral("0000000000") + trimmed;
    return padded.right(10);
}

DocumentListWindow::DocumentListWindow(Tfrdm &dm, DocKind kind, QWidget *owner,
                                       const QStringList &searchItems,
                                       const QList<DatasetModel::Column> &columns)
    : QWidget(owner, Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                         Qt::WindowCloseButtonHint),
      m_dm(dm), m_kind(kind),
      // rows of the list's own: another list, editor or report window never re-points them
      m_ds(ownRows(dm.AQoutlist, QStringLiteral("SELECT * from ") + docKind(kind).headerTable, this)),
      m_owner(owner) {
    // The window is deleted once a close is accepted, after closeEvent has released the opener and
    // reset the rows.
    setAttribute(Qt::WA_DeleteOnClose);
    const DocKindInfo &info = docKind(kind);
    setObjectName(info.listClass.mid(1));
    setWindowTitle(info.listCaption);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // The criterion box ComboBox1 and the value box Edit12 used by every search are set up here
    // with the list's search items, before the connect below uses ComboBox1.
    addSearchBoxes(ToolBar1, this, searchItems, kDate, ComboBox1, Edit12);
    // The commands run through guarded, so their errors are handled under the list class name; 返回
    // only calls close() and is left outside it.
    findbill = ToolBar1->addAction(QStringLiteral("查找单据"), this,
                                   [this] { guarded([this] { findbillClick(); }); });
    ToolButton5 = ToolBar1->addAction(QStringLiteral("新开单"), this,
                                      [this] { guarded([this] { ToolButton5Click(); }); });
    detail =
        ToolBar1->addAction(QStringLiteral("明细单"), this, [this] { guarded([this] { detailClick(); }); });
    quit = ToolBar1->addAction(QStringLiteral("返回"), this, [this] { quit1Click(); });
    connect(ComboBox1, &QComboBox::activated, this, [this] { ComboBox1Select(); });

    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setToolTip(QStringLiteral("双击某行进入相应单据明细表"));
    m_model = new DatasetModel(m_ds, this);
    // The grid only shows and opens rows; editing happens in the document editor.
    m_model->setReadOnly(true);
    m_model->setColumns(columns);
    setupHeaderGrid(DBGrid1, m_model, m_ds);
    // the open action tests the view right, whatever started it
    connect(DBGrid1, &QTableView::doubleClicked, this, [this] { guarded([this] { detailClick(); }); });

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    lay->addWidget(ToolBar1);
    lay->addWidget(DBGrid1, 1);

    ownWindow(this, owner);
    fitFrameToScreen(this);
    WindowRegistry::instance().track(this, info.listClass);
    // the whole table of the kind, as the menu opens a list
    m_ds->open();
}

DocumentListWindow::~DocumentListWindow() = default;

void DocumentListWindow::guarded(const std::function<void()> &f) {
    // The Latin-1 bytes are a temporary that lives until runGuarded returns.
    runGuarded(this, docKind(m_kind).listClass.toLatin1().constData(), f);
}

QString DocumentListWindow::selectStatement() const {
    return QStringLiteral("SELECT * from ") + docKind(m_kind).headerTable;
}

void DocumentListWindow::showEvent(QShowEvent *e) {
    QWidget::showEvent(e);
    // Only a show requested by the program re-reads the rights, not one the window system sends,
    // such as restoring a minimized window.
    if (!e->spontaneous())
        guarded([this] { FormShow(); });
}

void DocumentListWindow::FormShow() {
    // The rights are read from the connection on each show; the handlers test the stored flags
    // again because the grid's double-click reaches detailClick without the disabled action.
    const ListRights r = documentListRights(m_dm.ADOCon);
    m_mayOpen = r.mayOpen;
    m_mayAdd = r.mayAdd;
    if (!m_mayOpen)
        detail->setEnabled(false);
    if (!m_mayAdd)
        ToolButton5->setEnabled(false);
}

void DocumentListWindow::runSearch(const QString &criterion, const QString &value, const QDate &date,
                                   bool filter, bool namesByBeginning) {
    // The item index picks the parameter form: 0 (number) matches the value exactly, 1 takes the
    // date, 3 with namesByBeginning matches from the start ("abc" gives "abc%"), and any other
    // item matches anywhere ("abc" gives "%abc%").
    const int item = ComboBox1->findText(criterion);
    const QString line = headerSearchLine(item);
    if (line.isEmpty())
        return; // a criterion that is none of the items changes nothing
    QVariant p1 = QStringLiteral("%") + value + QStringLiteral("%");
    if (item == 0)
        p1 = value;
    else if (item == 1)
        p1 = date;
    else if (item == 3 && namesByBeginning)
        p1 = value + QStringLiteral("%");
    // Each search starts from the whole-table select, so a search with filter false lists every
    // document of the kind.
    resetToSelect(m_ds, selectStatement(), false);
    if (filter) {
        m_ds->addSql(line);
        m_ds->setParam(QStringLiteral("p1"), p1);
    }
    m_ds->open();
    if (enterSearches())
        DBGrid1->setFocus();
}

void DocumentListWindow::ComboBox1Select() {
    searchFieldChosen(ComboBox1, Edit12, kEmployee);
}

void DocumentListWindow::Edit12DblClick() {
    // Only the date criterion opens the date picker; other criteria ignore the double-click.
    if (ComboBox1->currentText().trimmed() != kDate)
        return;
    pickDateIntoBox(Edit12);
}

void DocumentListWindow::openEditor(const OpenRequest &request) {
    QWidget *editor = createEditor(request);
    if (request.newDocument) {
        // the editor appends to the whole table, whatever the last search showed
        resetToSelect(m_ds, selectStatement(), true);
    }
    editor->show();
}

void DocumentListWindow::detailClick() {
    if (!m_mayOpen)
        return;
    // With no active or no rows there is no intno to open, so the operator is told instead.
    if (!m_ds->isActive() || m_ds->isEmpty()) {
        inform(this, kNoDocumentToOpen);
        return;
    }
    const OpenRequest r = openListedDocument(docKind(m_kind).billType, m_ds->value(QStringLiteral("intno")).toString());
    openDisablingWindow(this, [this, r] { openEditor(r); });
}

void DocumentListWindow::ToolButton5Click() {
    if (!m_mayAdd)
        return;
    // The list is disabled before a new document's editor is opened.
    setEnabled(false);
    const OpenRequest r = openNewDocument(docKind(m_kind).billType);
    openDisablingWindow(this, [this, r] { openEditor(r); });
}

void DocumentListWindow::quit1Click() {
    close();
}

void DocumentListWindow::closeEvent(QCloseEvent *e) {
    // the editor over the list is left through its own commands first: closing the list under it
    // would take the editor and its unsaved boxes with it
    if (QWidget *editor = frontOwnedWindow(this)) {
        editor->raise();
        editor->activateWindow();
        e->ignore();
        return;
    }
    // Set first so that the focus-out search in eventFilter and findbillClick do nothing while the
    // window is being torn down.
    m_closing = true;
    if (m_owner)
        releaseOpener(m_owner, this);
    // Pending changes on the list's rows are dropped and the filter is cleared before the kind's
    // own release runs.
    m_ds->cancel();
    resetToSelect(m_ds, selectStatement(), false);
    guarded([this] { releaseOnClose(); });
    e->accept();
}

bool DocumentListWindow::eventFilter(QObject *o, QEvent *e) {
    if (o == Edit12) {
        if (e->type() == QEvent::KeyPress) {
            auto *k = static_cast<QKeyEvent *>(e);
            const bool enter = isEnterKey(k);
            if (enterSearches()) {
                if (enter) {
                    findbill->trigger();
                    return true;
                }
            } else {
                // a date is taken from the date picker only
                Edit12->setReadOnly(ComboBox1->currentText().trimmed() == kDate);
                if (enter) {
                    DBGrid1->setFocus();
                    return true;
                }
            }
        } else if (e->type() == QEvent::FocusOut && !enterSearches() && !m_closing && isVisible() &&
                   isEnabled()) {
            // leaving the box inside the window searches; switching windows does not
            if (leavesForControl(e))
                guarded([this] { findbillClick(); });
        } else if (e->type() == QEvent::MouseButtonDblClick) {
            // The double-click is consumed here so it reaches only the date picker handler.
            guarded([this] { Edit12DblClick(); });
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

namespace {
QList<DatasetModel::Column> goodsListColumns(DocKind kind, const QString &codeWord, const QString &nameWord) {
    QList<DatasetModel::Column> cols = {{QStringLiteral("intno"), QStringLiteral("单号"), true},
                                        {QStringLiteral("billdate"), kDate, true},
                                        {QStringLiteral("customerid"), codeWord, true},
                                        {QStringLiteral("customername"), nameWord, true}};
    // Only customer-side lists show the contact person column.
    if (isCustomerSide(kind))
        cols.append({QStringLiteral("persondeal"), QStringLiteral("联系人"), true});
    cols.append({QStringLiteral("employeename"), kEmployee, true});
    cols.append({QStringLiteral("summary"), kSummary, true});
    return cols;
}
QString codeWordOf(DocKind kind) {
    return isCustomerSide(kind) ? QStringLiteral("客户号") : QStringLiteral("供应商号");
}
QString nameWordOf(DocKind kind) {
    return isCustomerSide(kind) ? QStringLiteral("客户名") : QStringLiteral("供应商名");
}
} // namespace

DomesticListWindow::DomesticListWindow(Tfrdm &dm, DocKind kind, QWidget *owner)
    : DocumentListWindow(dm, kind, owner,
                         {kNumber, kDate, codeWordOf(kind), nameWordOf(kind), kEmployee, kSummary},
                         goodsListColumns(kind, codeWordOf(kind), nameWordOf(kind))) {
    quit->setToolTip(QStringLiteral("退回"));
}

DomesticListWindow::~DomesticListWindow() = default;

void DomesticListWindow::findbillClick() {
    if (m_closing)
        return;
    const QString criterion = ComboBox1->currentText().trimmed();
    const QString raw = Edit12->text();
    QString value = raw.trimmed();
    const bool customer = customerSide();
    QDate date;
    // An empty box with the date criterion skips parsing; the date stays invalid and filter is
    // false, so the whole table is listed.
    if (criterion == kDate && !raw.isEmpty()) {
        date = parseShortDate(value);
        // checked before anything is run or closed: the list stays as it stands on both sides
        if (!date.isValid()) {
            Edit12->setFocus();
            // The customer side shows its own message and aborts quietly; the supplier side throws
            // a ConvertError naming the raw text instead.
            if (customer) {
                inform(this, Edit12->text() + QStringLiteral("是无效日期!"));
                throw Abort();
            }
            throw ConvertError(QStringLiteral("'%1' 不是有效的日期").arg(raw));
        }
    }
    // The filter depends on the untrimmed text, while the value searched for is the trimmed one.
    bool filter = !raw.isEmpty();
    // Supplier-side numbers are stored zero-padded, so "42" is searched as "0000000042" and
    // written back into the box; an empty box pads to ten zeros and turns the filter off.
    if (!customer && criterion == kNumber) {
        value = padDocNumber(value);
        Edit12->setText(value);
        filter = value != QStringLiteral("0000000000");
    }
    runSearch(criterion, value, date, filter, false);
}

QWidget *DomesticListWindow::createEditor(const OpenRequest &request) {
    return createDomesticEditor(m_dm, m_kind, this, request);
}

void DomesticListWindow::releaseOnClose() {
    // Releasing differs by side: customer lists refresh the whole connection, supplier lists only
    // close and reopen ATcompany.
    if (customerSide()) {
        m_dm.refreshConnection();
    } else {
        m_dm.ATcompany->close();
        m_dm.ATcompany->open();
    }
}

bool DomesticListWindow::enterSearches() const {
    // Enter starts the search only on the customer side; the supplier side searches when the box
    // is left instead.
    return customerSide();
}

DomesticListWindow *createDomesticList(Tfrdm &dm, DocKind kind, QWidget *owner) {
    // Each goods kind has its own window class; any other kind is refused with an empty message.
    switch (kind) {
    case DocKind::Sales:
        return new Tfroutlist(dm, owner);
    case DocKind::SalesReturn:
        return new Tfroutbacklist(dm, owner);
    case DocKind::DomesticOrder:
        return new Tfrdhlist(dm, owner);
    case DocKind::Purchase:
        return new Tfrinlist(dm, owner);
    case DocKind::PurchaseReturn:
        return new Tfrinbacklist(dm, owner);
    default:
        throw Refusal(QStringLiteral("")); // money lists are not goods lists
    }
}

} // namespace mx
