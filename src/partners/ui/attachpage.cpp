/*
 * The attachments page of the customer window. It lists the current customer's files in a
 * read-only grid over the data module's aqrelationda, and its add, open, delete and find actions
 * all work on that dataset. Every action runs inside runGuarded and first needs a current customer
 * row, whose intno is the owner key. The search combo switches between name search and date
 * search; the date search runs only on a whole date, on Enter, or on a day picked by
 * double-clicking the box. File choosing and file opening go through static hooks, which fall back
 * to the Qt file dialog and QDesktopServices when unset.
 */
#include "attachpage.h"

#include "admin/rights.h"
#include "admin/ui/admindialogs.h"
#include "customer.h"
#include "data/datasetmodel.h"
#include "data/dm.h"
#include "data/errors.h"
#include "data/lastfolder.h"
#include "kit/ui/grouptreeview.h"
#include "partners/attachments.h"
#include "partners/customercontacts.h"
#include "shell/ui/pickdate.h"
#include "shell/ui/prompts.h"

#include <QAction>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTableView>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

namespace mx {

namespace {
const char *kClass = "TFrcustomer";
const QString kNameItem = QStringLiteral("文档名");
const QString kDateItem = QStringLiteral("登录日期");

// The hooks are function-local statics, so every page shares one chooser and one opener. An empty
// function selects the default dialog or shell open.
std::function<QString(QWidget *)> &chooser() {
    static std::function<QString(QWidget *)> f;
    return f;
}
std::function<void(const QString &)> &opener() {
    static std::function<void(const QString &)> f;
    return f;
}
// Days are written as yyyy-MM-dd. This is the form that searchItemChosen and the date picker put
// into the search box.
QString dayText(const QDate &d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }
} // namespace

void CustomerAttachPage::setFileChooser(std::function<QString(QWidget *)> f) { chooser() = std::move(f); }
void CustomerAttachPage::setFileOpener(std::function<void(const QString &)> f) { opener() = std::move(f); }

CustomerAttachPage::CustomerAttachPage(TFrcustomer *customers) : QWidget(customers), m_customers(customers) {
    setObjectName(QStringLiteral("TabSheet6"));
    Dataset *ds = customers->dm().aqrelationda;
    ToolBar1 = new QToolBar(this);
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ToolButton1 = ToolBar1->addAction(QStringLiteral("  新增  "), this, [this] { addClick(); });
    ToolButton1->setToolTip(QStringLiteral("添加"));
    ToolButton2 = ToolBar1->addAction(QStringLiteral("打开"), this, [this] { openClick(); });
    ToolButton2->setToolTip(QStringLiteral("打开"));
    ToolButton3 = ToolBar1->addAction(QStringLiteral("删除"), this, [this] { deleteClick(); });
    ToolButton3->setToolTip(QStringLiteral("删除"));
    ToolBar1->addSeparator();
    ComboBox1 = new QComboBox(this);
    ComboBox1->addItems({kNameItem, kDateItem});
    ComboBox1->setCurrentText(kNameItem);
    ToolBar1->addWidget(ComboBox1);
    Edit1 = new QLineEdit(this);
    Edit1->setToolTip(QStringLiteral("输入查找内容"));
    Edit1->setMaximumWidth(160);
    Edit1->installEventFilter(this);
    ToolBar1->addWidget(Edit1);
    ToolButton6 = ToolBar1->addAction(QStringLiteral("查找"), this, [this] { findClick(); });
    ToolButton6->setToolTip(QStringLiteral("查找"));
    // 返回 closes the whole customer window, not only this page.
    ToolButton15 = ToolBar1->addAction(QStringLiteral("返回"), customers, [customers] { customers->close(); });
    // widgetForAction gives each action's tool button, and the shared minimum width makes the five
    // buttons line up.
    for (QAction *a : {ToolButton1, ToolButton2, ToolButton3, ToolButton6, ToolButton15})
        if (QWidget *b = ToolBar1->widgetForAction(a))
            b->setMinimumWidth(61);
    // the date item searches once the text is a whole date (typed or picked), or on Enter, where a
    // text that is no date is said once; the name item at every change
    connect(Edit1, &QLineEdit::textChanged, this, [this](const QString &text) {
        // Under the date item, an emptied box also runs the find, so clearing the text re-lists
        // without the half-typed date.
        if (ComboBox1->currentText() != kDateItem || text.trimmed().isEmpty() || contactDate(text).isValid())
            findClick();
    });
    connect(Edit1, &QLineEdit::returnPressed, this, [this] {
        if (ComboBox1->currentText() == kDateItem)
            findClick();
    });
    connect(ComboBox1, &QComboBox::textActivated, this, [this] { searchItemChosen(); });

    DBGrid1 = new QTableView(this);
    m_model = new DatasetModel(ds, this);
    m_model->setReadOnly(true);
    m_model->setColumns({{QStringLiteral("etdate"), QStringLiteral("登录日期"), true},
                         {QStringLiteral("name"), QStringLiteral("资料文档位置及名称"), true}});
    DBGrid1->setModel(m_model);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->verticalHeader()->setDefaultSectionSize(22);
    DBGrid1->setColumnWidth(0, 110);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    followCursor(DBGrid1, ds);

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    lay->addWidget(ToolBar1);
    lay->addWidget(DBGrid1, 1);
}

void CustomerAttachPage::applyRights() {
    ToolButton1->setEnabled(m_customers->hasRight(Right::Add));
    ToolButton3->setEnabled(m_customers->hasRight(Right::Delete));
}

bool CustomerAttachPage::customerListEmpty() const {
    Dataset *customers = m_customers->dataset();
    // An inactive customer list counts as empty, so every action that needs a customer does
    // nothing before that list is first opened.
    return !customers->isActive() || customers->isEmpty();
}

void CustomerAttachPage::requery() {
    runGuarded(m_customers, kClass, [this] {
        if (customerListEmpty())
            return;
        // Without an item or a text the query takes all of the current customer's attachments, as
        // opposed to findClick, which passes the combo item and the box text.
        applyFind(*m_customers->dm().aqrelationda,
                  attachmentListQuery(m_customers->dataset()->value(QStringLiteral("intno")).toString()));
    });
}

void CustomerAttachPage::findClick() {
    runGuarded(m_customers, kClass, [this] {
        if (customerListEmpty())
            return;
        applyFind(*m_customers->dm().aqrelationda,
                  attachmentListQuery(m_customers->dataset()->value(QStringLiteral("intno")).toString(),
                                      ComboBox1->currentText(), Edit1->text()));
    });
}

void CustomerAttachPage::searchItemChosen() {
    // the date item shows today's attachments, the name item all of them
    if (ComboBox1->currentText() == kDateItem)
        Edit1->setText(dayText(QDate::currentDate()));
    else
        Edit1->clear();
    Edit1->setFocus();
}

void CustomerAttachPage::pickSearchDate() {
    if (ComboBox1->currentText() != kDateItem)
        return;
    Tfrpickdate *p = frpickdate();
    const QDate d = contactDate(Edit1->text());
    p->SetDate(d.isValid() ? d : QDate::currentDate());
    // The picked day is written into the box, and its textChanged handler then runs the find
    // because the text is a whole date.
    if (p->exec() == QDialog::Accepted)
        Edit1->setText(dayText(p->GetDate()));
}

bool CustomerAttachPage::eventFilter(QObject *watched, QEvent *event) {
    // The picker opens only under the date item. Returning true keeps the line edit from also
    // handling the double click.
    if (watched == Edit1 && event->type() == QEvent::MouseButtonDblClick && ComboBox1->currentText() == kDateItem) {
        pickSearchDate();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void CustomerAttachPage::addClick() {
    runGuarded(m_customers, kClass, [this] {
        // The add right is checked here as well as through the disabled button, because the method
        // is public and can be called directly.
        if (customerListEmpty() || !m_customers->hasRight(Right::Add))
            return;
        const QString chosen =
            chooser() ? chooser()(this)
                      : rememberFileChoice(QFileDialog::getOpenFileName(this, QString(), fileDialogFolder()));
        AttachOwner owner;
        owner.customerKey = m_customers->dataset()->value(QStringLiteral("intno")).toString();
        // The attachment records the group that is current in the customer group tree at this
        // moment, along with the customer.
        owner.groupKey = m_customers->tv_zb->CurrentGroupKey();
        owner.groupPath = m_customers->tv_zb->CurrentGroupPath();
        const QVariant key = attachFile(m_customers->dm().ADOCon, chosen, owner);
        // An invalid key from attachFile means no new row to show, so the list is left as it is.
        if (!key.isValid())
            return;
        Dataset *ds = m_customers->dm().aqrelationda;
        // An open list is refreshed in place; a closed one is built by requery. The locate that
        // follows moves the grid to the new row by its intid.
        if (ds->isActive())
            ds->refresh();
        else
            requery();
        ds->locate(QStringLiteral("intid"), key);
    });
}

void CustomerAttachPage::openClick() {
    runGuarded(m_customers, kClass, [this] {
        Dataset *ds = m_customers->dm().aqrelationda;
        if (!ds->isActive() || ds->isEmpty())
            return;
        const QString stored = ds->value(QStringLiteral("name")).toString();
        const QString path = attachmentPath(stored);
        // A stored name that maps to no path and a file no longer on disk are both refused, with
        // the stored name in front of the message.
        if (path.isEmpty() || !QFileInfo(path).isFile())
            throw Refusal(stored.trimmed() + AttachMsg::Missing);
        // Only files that opensAsDocument accepts are handed to the opener or to the shell.
        if (!opensAsDocument(path))
            throw Refusal(stored.trimmed() + AttachMsg::NotDocument);
        if (opener())
            opener()(path);
        else
            QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    });
}

void CustomerAttachPage::deleteClick() {
    runGuarded(m_customers, kClass, [this] {
        Dataset *ds = m_customers->dm().aqrelationda;
        if (!ds->isActive() || ds->isEmpty() || !m_customers->hasRight(Right::Delete))
            return;
        if (!Prompts::current().confirm(this, AttachMsg::DeleteTitle, AttachMsg::DeleteAsk))
            return;
        // The row is deleted by the current row's intid only after the confirmation. The refresh
        // then re-reads the list without it.
        deleteAttachment(m_customers->dm().ADOCon, ds->value(QStringLiteral("intid")));
        ds->refresh();
    });
}

} // namespace mx
