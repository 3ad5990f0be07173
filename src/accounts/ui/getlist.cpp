#include "getlist.h"

#include "admin/rights.h"
#include "admin/ui/admindialogs.h"
#include "data/dataset.h"
#include "data/datasetmodel.h"
#include "data/dm.h"
#include "data/errors.h"
#include "domestic/ui/outlist.h"
#include "getdetail.h"
#include "kit/ui/documentwindow.h"
#include "shell/dateformat.h"
#include "shell/protocols.h"
#include "shell/session.h"
#include "shell/ui/pickdate.h"
#include "shell/ui/prompts.h"
#include "shell/ui/windowkit.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace mx {

namespace {
const QString kDate = QStringLiteral("日期");
const QString kNumber = QStringLiteral("单据号");
const QString kEmployee = QStringLiteral("负责人");
const QString kSummary = QStringLiteral("摘要");
} // namespace

MoneyListWindow::MoneyListWindow(Tfrdm &dm, DocKind kind, QWidget *owner)
    : QWidget(owner, Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                         Qt::WindowCloseButtonHint),
      m_dm(dm), m_kind(kind), m_ds(dm.AQoutlist), m_owner(owner) {
    setAttribute(Qt::WA_DeleteOnClose);
    const DocKindInfo &info = docKind(kind);
    setObjectName(info.listClass.mid(1));
    setWindowTitle(info.listCaption);
    QString codeTitle, nameTitle, codeItem, nameItem;
    switch (kind) {
    case DocKind::Receipt:
        codeTitle = codeItem = QStringLiteral("客户号");
        nameTitle = nameItem = QStringLiteral("客户名");
        break;
    case DocKind::Payment:
        codeTitle = codeItem = QStringLiteral("供应商号");
        nameTitle = QStringLiteral("供应商名称");
        nameItem = QStringLiteral("供应商名");
        break;
    default:
        codeTitle = codeItem = QStringLiteral("转入银行号");
        nameTitle = QStringLiteral("转入银行名称");
        nameItem = QStringLiteral("转入银行名");
        break;
    }

    ToolBar1 = new QToolBar(this);
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    addSearchBoxes(ToolBar1, this, {kNumber, kDate, codeItem, nameItem, kEmployee, kSummary}, kDate,
                   ComboBox1, Edit12);
    findbill = ToolBar1->addAction(QStringLiteral("查找单据"), this,
                                   [this] { guarded([this] { findbillClick(); }); });
    ToolButton5 = ToolBar1->addAction(QStringLiteral("新开单"), this,
                                      [this] { guarded([this] { ToolButton5Click(); }); });
    detail =
        ToolBar1->addAction(QStringLiteral("明细单"), this, [this] { guarded([this] { detailClick(); }); });
    quit = ToolBar1->addAction(QStringLiteral("返回"), this, [this] { quit1Click(); });
    connect(ComboBox1, &QComboBox::activated, this, [this] { ComboBox1Select(); });
    if (kind == DocKind::Payment) {
        // the payment list starts the search text afresh on every change of the field
        connect(ComboBox1, &QComboBox::currentTextChanged, this, [this] {
            Edit12->clear();
            Edit12->setFocus();
        });
    }

    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setToolTip(QStringLiteral("双击某行进入相应单据明细表"));
    m_model = new DatasetModel(m_ds, this);
    m_model->setReadOnly(true);
    m_model->setColumns({{QStringLiteral("intno"), QStringLiteral("单号"), true},
                         {QStringLiteral("billdate"), kDate, true},
                         {QStringLiteral("customerid"), codeTitle, true},
                         {QStringLiteral("customername"), nameTitle, true},
                         {QStringLiteral("employeename"), kEmployee, true},
                         {QStringLiteral("summary"), kSummary, true}});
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
}

MoneyListWindow::~MoneyListWindow() = default;

void MoneyListWindow::guarded(const std::function<void()> &f) {
    runGuarded(this, docKind(m_kind).listClass.toLatin1().constData(), f);
}

QString MoneyListWindow::selectStatement() const {
    return QStringLiteral("SELECT * from ") + docKind(m_kind).headerTable;
}

void MoneyListWindow::showEvent(QShowEvent *e) {
    QWidget::showEvent(e);
    if (!e->spontaneous())
        guarded([this] { FormShow(); });
}

void MoneyListWindow::FormShow() {
    const ListRights r = documentListRights(m_dm.ADOCon);
    m_mayOpen = r.mayOpen;
    m_mayAdd = r.mayAdd;
    if (!m_mayOpen)
        detail->setEnabled(false);
    if (!m_mayAdd)
        ToolButton5->setEnabled(false);
}

void MoneyListWindow::findbillClick() {
    if (m_closing)
        return;
    const bool receipt = m_kind == DocKind::Receipt;
    const QString criterion = ComboBox1->currentText().trimmed();
    const QString raw = Edit12->text();
    QString value = raw.trimmed();
    QDate date;
    if (criterion == kDate && !value.isEmpty()) {
        date = parseShortDate(value);
        if (!date.isValid()) {
            if (!receipt) {
                inform(this, Edit12->text() + QStringLiteral("是无效日期!"));
                Edit12->setFocus();
                throw Abort();
            }
            // the receipt list reports the conversion error
            throw ConvertError(QStringLiteral("'%1' 不是有效的日期").arg(raw));
        }
    }
    bool filter = !value.isEmpty();
    if (criterion == kNumber) {
        value = padDocNumber(value);
        Edit12->setText(value);
        filter = value != QStringLiteral("0000000000");
    }
    const int item = ComboBox1->findText(criterion);
    const QString line = headerSearchLine(item);
    if (line.isEmpty())
        return; // a field that is none of the items changes nothing
    QVariant p1 = QStringLiteral("%") + value + QStringLiteral("%");
    if (item == 0)
        p1 = value;
    else if (item == 1)
        p1 = date;
    else if (item == 3 && !receipt)
        p1 = value + QStringLiteral("%"); // the payment and transfer lists find names by their beginning
    resetToSelect(m_ds, selectStatement(), false);
    if (filter) {
        m_ds->addSql(line);
        m_ds->setParam(QStringLiteral("p1"), p1);
    }
    m_ds->open();
    if (!receipt)
        DBGrid1->setFocus();
}

void MoneyListWindow::ComboBox1Select() {
    searchFieldChosen(ComboBox1, Edit12, kEmployee);
}

void MoneyListWindow::Edit12DblClick() {
    if (ComboBox1->currentText().trimmed() != kDate)
        return;
    pickDateIntoBox(Edit12);
}

bool MoneyListWindow::eventFilter(QObject *o, QEvent *e) {
    if (o == Edit12) {
        const bool receipt = m_kind == DocKind::Receipt;
        if (e->type() == QEvent::KeyPress) {
            auto *k = static_cast<QKeyEvent *>(e);
            const bool enter = isEnterKey(k);
            if (!receipt) {
                if (enter) {
                    findbill->trigger();
                    return true;
                }
            } else {
                // the receipt list takes a date from the date picker only
                Edit12->setReadOnly(ComboBox1->currentText().trimmed() == kDate);
                if (enter) {
                    DBGrid1->setFocus();
                    return true;
                }
            }
        } else if (e->type() == QEvent::FocusOut && receipt && !m_closing && isVisible() && isEnabled()) {
            // leaving the box inside the window searches; switching windows does not
            if (leavesForControl(e))
                guarded([this] { findbillClick(); });
        } else if (e->type() == QEvent::MouseButtonDblClick) {
            guarded([this] { Edit12DblClick(); });
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

void MoneyListWindow::openEditor() {
    QWidget *editor = createMoneyEditor(m_dm, m_kind, this);
    if (session().NewDocMode == QStringLiteral("T")) {
        // the editor appends to the whole table, whatever the last search showed
        resetToSelect(m_ds, selectStatement(), true);
    }
    editor->show();
}

void MoneyListWindow::detailClick() {
    if (!m_mayOpen)
        return;
    if (!m_ds->isActive() || m_ds->isEmpty()) {
        inform(this, kNoDocumentToOpen);
        return;
    }
    openListedDocument(session(), docKind(m_kind).billType, m_ds->value(QStringLiteral("intno")).toString());
    openDisablingWindow(this, [this] { openEditor(); });
}

void MoneyListWindow::ToolButton5Click() {
    if (!m_mayAdd)
        return;
    setEnabled(false);
    openNewDocument(session(), docKind(m_kind).billType);
    openDisablingWindow(this, [this] { openEditor(); });
}

void MoneyListWindow::quit1Click() {
    close();
}

void MoneyListWindow::closeEvent(QCloseEvent *e) {
    m_closing = true;
    if (m_owner)
        m_owner->setEnabled(true);
    m_ds->cancel();
    resetToSelect(m_ds, selectStatement(), false);
    guarded([this] { m_dm.refreshConnection(); });
    e->accept();
}

MoneyListWindow *createMoneyList(Tfrdm &dm, DocKind kind, QWidget *owner) {
    switch (kind) {
    case DocKind::Receipt:
        return new Tfrgetlist(dm, owner);
    case DocKind::Payment:
        return new Tfrputlist(dm, owner);
    default:
        return new Tfrtranlist(dm, owner);
    }
}

} // namespace mx
