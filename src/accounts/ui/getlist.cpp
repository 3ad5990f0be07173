#include "getlist.h"

#include "admin/rights.h"
#include "admin/ui/admindialogs.h"
#include "data/dataset.h"
#include "data/datasetmodel.h"
#include "data/dm.h"
#include "data/errors.h"
#include "domestic/ui/outlist.h"
#include "getdetail.h"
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
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    ComboBox1->addItems({kNumber, kDate, codeItem, nameItem, kEmployee, kSummary});
    ComboBox1->setCurrentText(kDate);
    ComboBox1->setMinimumWidth(100);
    ToolBar1->addWidget(ComboBox1);
    Edit12 = new QLineEdit(this);
    Edit12->setObjectName(QStringLiteral("Edit12"));
    Edit12->setToolTip(QStringLiteral("当选项为日期时,双击选取日期"));
    Edit12->setMaximumWidth(180);
    Edit12->installEventFilter(this);
    ToolBar1->addWidget(Edit12);
    // blank buttons that keep their place
    for (int i = 0; i < 4; ++i)
        ToolBar1->addAction(QString())->setEnabled(false);
    ToolBar1->addSeparator();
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
    // posted rows blue, reversed rows red (a reversed row is posted as well)
    m_model->rowStyle = [this](int row, int role) -> QVariant {
        if (role != Qt::ForegroundRole || row < 0 || row >= m_ds->recordCount())
            return {};
        const int passCol = m_ds->fieldIndex(QStringLiteral("pass"));
        const int cancelCol = m_ds->fieldIndex(QStringLiteral("cancel"));
        QVariant colour;
        if (passCol >= 0 && m_ds->value(row, passCol).toBool())
            colour = QColor(Qt::blue);
        if (cancelCol >= 0 && m_ds->value(row, cancelCol).toBool())
            colour = QColor(Qt::red);
        return colour;
    };
    DBGrid1->setModel(m_model);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->verticalHeader()->setDefaultSectionSize(22);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    followCursor(DBGrid1, m_ds);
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
    const Session &s = session();
    m_mayOpen = m_mayAdd = true;
    if (s.isAdministrator())
        return;
    // the one rights reader: only a stored false restricts
    auto isFalse = [this, &s](Right flag) {
        return !allowed(m_dm.ADOCon, s.OperatorNo, QStringLiteral("billlist"), flag);
    };
    if (isFalse(Right::View)) {
        m_mayOpen = false;
        detail->setEnabled(false);
    }
    if (isFalse(Right::Add) || isFalse(Right::Modify)) {
        m_mayAdd = false;
        ToolButton5->setEnabled(false);
    }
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
    QString line;
    QVariant p1;
    const int item = ComboBox1->findText(criterion);
    switch (item) {
    case 0:
        line = QStringLiteral("WHERE (intno=:p1)");
        p1 = value;
        break;
    case 1:
        line = QStringLiteral("WHERE (billdate=:p1)");
        p1 = date;
        break;
    case 2:
        line = QStringLiteral("WHERE (customerid like :p1)");
        p1 = QStringLiteral("%") + value + QStringLiteral("%");
        break;
    case 3:
        line = QStringLiteral("WHERE (customername like :p1)");
        // the payment and transfer lists find names by their beginning
        p1 = (receipt ? QStringLiteral("%") : QString()) + value + QStringLiteral("%");
        break;
    case 4:
        line = QStringLiteral("WHERE (employeename like :p1)");
        p1 = QStringLiteral("%") + value + QStringLiteral("%");
        break;
    case 5:
        line = QStringLiteral("WHERE (summary like :p1)");
        p1 = QStringLiteral("%") + value + QStringLiteral("%");
        break;
    default:
        return; // a field that is none of the items changes nothing
    }
    m_ds->close();
    m_ds->clearSql();
    m_ds->clearParams();
    m_ds->addSql(selectStatement());
    if (filter) {
        m_ds->addSql(line);
        m_ds->setParam(QStringLiteral("p1"), p1);
    }
    m_ds->open();
    if (!receipt)
        DBGrid1->setFocus();
}

void MoneyListWindow::ComboBox1Select() {
    const QString c = ComboBox1->currentText().trimmed();
    const bool chinese = c == ComboBox1->itemText(3) || c == kEmployee;
    Edit12->setProperty("imeName", chinese ? session().ImeName : QString());
    Edit12->clear();
    Edit12->setFocus();
}

void MoneyListWindow::Edit12DblClick() {
    if (ComboBox1->currentText().trimmed() != kDate)
        return;
    const bool ro = Edit12->isReadOnly();
    Edit12->setReadOnly(false);
    try {
        pickDateInto(Edit12);
    } catch (...) {
        Edit12->setReadOnly(ro);
        throw;
    }
    Edit12->setReadOnly(ro);
}

bool MoneyListWindow::eventFilter(QObject *o, QEvent *e) {
    if (o == Edit12) {
        const bool receipt = m_kind == DocKind::Receipt;
        if (e->type() == QEvent::KeyPress) {
            auto *k = static_cast<QKeyEvent *>(e);
            const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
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
            const Qt::FocusReason why = static_cast<QFocusEvent *>(e)->reason();
            if (why != Qt::ActiveWindowFocusReason && why != Qt::PopupFocusReason)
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
        m_ds->close();
        m_ds->clearSql();
        m_ds->clearParams();
        m_ds->addSql(selectStatement());
        m_ds->open();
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
    setEnabled(false);
    try {
        openEditor();
    } catch (...) {
        setEnabled(true);
        throw;
    }
}

void MoneyListWindow::ToolButton5Click() {
    if (!m_mayAdd)
        return;
    setEnabled(false);
    openNewDocument(session(), docKind(m_kind).billType);
    try {
        openEditor();
    } catch (...) {
        setEnabled(true);
        throw;
    }
}

void MoneyListWindow::quit1Click() {
    close();
}

void MoneyListWindow::closeEvent(QCloseEvent *e) {
    m_closing = true;
    if (m_owner)
        m_owner->setEnabled(true);
    m_ds->cancel();
    m_ds->close();
    m_ds->clearSql();
    m_ds->clearParams();
    m_ds->addSql(selectStatement());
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
