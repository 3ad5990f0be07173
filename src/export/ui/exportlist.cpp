/*
 * The list windows of quotations, orders and shipping documents. Each shows its kind's header
 * table read-only, searches it by the criterion chosen on the toolbar, and opens the kind's editor
 * on the current row or on a new document. FormShow turns the operator's list rights into
 * m_mayOpen and m_mayAdd, and the handlers test these whatever started them. Most toolbar, grid
 * and menu actions run through guarded. While an editor is open the list is disabled and refuses
 * to close. The order list also puts orders on the reminder list or takes them off, and shows
 * reminder rows in magenta.
 */
#include "exportlist.h"

#include "admin/rights.h"
#include "admin/ui/admindialogs.h"
#include "bjlist.h"
#include "data/connection.h"
#include "data/dataset.h"
#include "data/datasetmodel.h"
#include "data/dm.h"
#include "data/errors.h"
#include "exportdetail.h"
#include "exportrows.h"
#include "kit/ui/documentwindow.h"
#include "outwlist.h"
#include "planlist.h"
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
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>
#include <memory>

namespace mx {

namespace {
// Ten zeros: the padding base, and also what a blank document number pads to, which turns the
// number filter off.
const QString kZeros = QStringLiteral("0000000000");
}

// Prepends ten zeros and keeps the last ten characters: "123" gives "0000000123", "ABCDEFGHIJKL"
// gives "CDEFGHIJKL", and "" gives kZeros.
QString padExportNumber(const QString &trimmed) {
    return (kZeros + trimmed).right(10);
}

// The dataset comes from the kind: AQbjlist for quotations, AQplanlist for orders, and AQoutwlist
// otherwise.
ExportListWindow::ExportListWindow(Tfrdm &dm, ExportKind kind, QWidget *owner)
    : QWidget(owner, Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                         Qt::WindowCloseButtonHint),
      m_dm(dm), m_kind(kind),
      m_ds(kind == ExportKind::Quotation ? dm.AQbjlist
                                         : (kind == ExportKind::Order ? dm.AQplanlist : dm.AQoutwlist)),
      m_owner(owner) {
    // The window deletes itself once a close is accepted, so nothing may keep a plain pointer to
    // it past closeEvent.
    setAttribute(Qt::WA_DeleteOnClose);
    const ExportWindowInfo &info = exportWindow(kind);
    const bool order = kind == ExportKind::Order;
    // The object name is the list class name without its first character.
    setObjectName(info.listClass.mid(1));
    setWindowTitle(info.listCaption);
    // The default input box returns "" on Cancel, which N1Click then reports as not an integer;
    // the member is public, so it can be replaced.
    inputBox = [this](const QString &caption, const QString &prompt) {
        bool ok = false;
        const QString t = QInputDialog::getText(this, caption, prompt, QLineEdit::Normal, QString(), &ok);
        return ok ? t : QString();
    };

    ToolBar1 = new QToolBar(this);
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    const QStringList searchItems =
        order ? QStringList{QStringLiteral("订货日期"), QStringLiteral("订单号"), QStringLiteral("客户号"),
                            QStringLiteral("客户名"), QStringLiteral("摘要")}
              : QStringList{QStringLiteral("单据号"), QStringLiteral("日期"), QStringLiteral("客户号"),
                            QStringLiteral("客户名"), QStringLiteral("摘要")};
    // Fills ComboBox1 with the criteria and preselects the date criterion; Edit12 is the value
    // box.
    addSearchBoxes(ToolBar1, this, searchItems, order ? QStringLiteral("订货日期") : QStringLiteral("日期"),
                   ComboBox1, Edit12);
    findbill = ToolBar1->addAction(QStringLiteral("查找单据"), this,
                                   [this] { guarded([this] { findbillClick(); }); });
    ToolButton5 = ToolBar1->addAction(QStringLiteral("新开单"), this,
                                      [this] { guarded([this] { ToolButton5Click(); }); });
    detail =
        ToolBar1->addAction(QStringLiteral("明细单"), this, [this] { guarded([this] { detailClick(); }); });
    // Unlike the other actions, 返回 calls close directly, so closeEvent's own checks decide whether
    // the window goes.
    quit = ToolBar1->addAction(QStringLiteral("返回"), this, [this] { quit1Click(); });
    quit->setToolTip(QStringLiteral("退回"));
    connect(ComboBox1, &QComboBox::activated, this, [this] { ComboBox1Select(); });

    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    // The order list shows no such tip; its grid also has the reminder menu.
    if (!order)
        DBGrid1->setToolTip(QStringLiteral("双击某行进入相应单据明细表"));
    m_model = new DatasetModel(m_ds, this);
    m_model->setReadOnly(true);
    QList<DatasetModel::Column> cols;
    auto col = [&cols](const char *f, const char *t) {
        cols.append({QString::fromLatin1(f), QString::fromUtf8(t), true});
    };
    // Only the order list shows an out date, and only the shipping list shows an amount.
    if (order) {
        col("intno", "订货单号");
        col("billdate", "订货日期");
        col("outdate", "出货日期");
    } else {
        col("intno", "单号");
        col("billdate", "日期");
    }
    col("customerid", "客户号");
    col("customername", "客户名");
    if (kind == ExportKind::Shipping)
        col("amount", "金额");
    col("persondeal", "联系人");
    col("remark", "备注");
    col("summary", "摘要");
    m_model->setColumns(cols);
    // posted blue, reversed red, and on the order list a reminder fuchsia over both
    setupHeaderGrid(DBGrid1, m_model, m_ds);
    if (order) {
        // Keeps the style that setupHeaderGrid installed and delegates to it for every row or role
        // not overridden here.
        const auto posted = m_model->rowStyle;
        m_model->rowStyle = [this, posted](int row, int role) -> QVariant {
            // The row bound and the fieldIndex test keep an out-of-range row, or a dataset without
            // an awake column, on the posted/reversed colours.
            if (role == Qt::ForegroundRole && row >= 0 && row < m_ds->recordCount()) {
                const int c = m_ds->fieldIndex(QStringLiteral("awake"));
                if (c >= 0 && m_ds->value(row, c).toBool())
                    return QColor(Qt::magenta);
            }
            return posted(row, role);
        };
    }
    connect(DBGrid1, &QTableView::doubleClicked, this, [this] { guarded([this] { detailClick(); }); });
    if (order) {
        DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(DBGrid1, &QTableView::customContextMenuRequested, this, [this](const QPoint &p) {
            // A fresh menu is built for each request, so the enabled state reflects the rights at
            // that moment; unique_ptr deletes it after exec returns.
            std::unique_ptr<QMenu> m(makePopup());
            m->exec(DBGrid1->viewport()->mapToGlobal(p));
        });
    }

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    lay->addWidget(ToolBar1);
    lay->addWidget(DBGrid1, 1);

    ownWindow(this, owner);
    fitFrameToScreen(this);
    WindowRegistry::instance().track(this, info.listClass);
}

ExportListWindow::~ExportListWindow() = default;

void ExportListWindow::guarded(const std::function<void()> &f) {
    // Runs f under the window's list class name.
    runGuarded(this, exportWindow(m_kind).listClass.toLatin1().constData(), f);
}

QString ExportListWindow::selectStatement() const {
    return QStringLiteral("SELECT * from ") + exportKind(m_kind).headerTable;
}

bool ExportListWindow::isDateCriterion(const QString &c) const {
    return c == (m_kind == ExportKind::Order ? QStringLiteral("订货日期") : QStringLiteral("日期"));
}

void ExportListWindow::showEvent(QShowEvent *e) {
    QWidget::showEvent(e);
    // Only a show the program asks for applies the rights; a spontaneous show from the window
    // system, such as restoring from minimized, does not.
    if (!e->spontaneous())
        guarded([this] { FormShow(); });
}

void ExportListWindow::FormShow() {
    const Session &s = session();
    // Both rights start granted each time, and an administrator keeps them unconditionally.
    m_mayOpen = m_mayAdd = true;
    if (s.isAdministrator())
        return;
    const QString key = exportWindow(m_kind).listRights;
    auto isFalse = [this, &s, &key](Right r) { return !allowed(m_dm.ADOCon, s.OperatorNo, key, r); };
    if (isFalse(Right::View)) {
        m_mayOpen = false;
        detail->setEnabled(false);
    }
    // Opening a new document needs both the add and the modify right.
    if (isFalse(Right::Add) || isFalse(Right::Modify)) {
        m_mayAdd = false;
        ToolButton5->setEnabled(false);
    }
    // the list shows no figure its editor hides from this operator
    const QString editor = exportWindow(m_kind).editorRights;
    if (!allowed(m_dm.ADOCon, s.OperatorNo, editor, Right::Amounts))
        for (const QString &f : amountsHiddenListFields(editor))
            if (const int col = m_model->columnOf(f); col >= 0)
                DBGrid1->setColumnHidden(col, true);
}

void ExportListWindow::setReminderMode() {
    setWindowTitle(QStringLiteral("提醒订货单"));
    ToolButton5->setVisible(false);
}

void ExportListWindow::findbillClick() {
    if (m_closing || m_searching)
        return;
    m_searching = true;
    // Clears m_searching on every exit from this handler, including the Abort thrown for an
    // invalid date.
    struct Done {
        bool &f;
        ~Done() { f = false; }
    } done{m_searching};
    const bool order = m_kind == ExportKind::Order;
    const QString criterion = ComboBox1->currentText().trimmed();
    QString value = Edit12->text().trimmed();
    QDate date;
    if (isDateCriterion(criterion) && !value.isEmpty()) {
        date = parseShortDate(value);
        if (!date.isValid()) {
            inform(this, Edit12->text() + QStringLiteral("是无效日期!"));
            Edit12->setFocus();
            throw Abort();
        }
    }
    // An empty value lists every row. A date criterion with no text also gets here with an invalid
    // date, and the filter stays off.
    bool filter = !value.isEmpty();
    QString line;
    QVariant p1;
    if (isDateCriterion(criterion)) {
        line = QStringLiteral("WHERE (billdate=:p1)");
        p1 = m_dm.ADOCon.toDb(date);
    } else if (criterion == (order ? QStringLiteral("订单号") : QStringLiteral("单据号"))) {
        if (!order) {
            // right-aligned in zeros and shown so
            value = padExportNumber(value);
            Edit12->setText(value);
            // A blank number pads to all zeros, so the list is shown unfiltered rather than
            // searched for "0000000000". Order numbers are used exactly as typed.
            filter = value != kZeros;
        }
        line = QStringLiteral("WHERE (intno=:p1)");
        p1 = value;
    } else if (criterion == QStringLiteral("客户号")) {
        line = QStringLiteral("WHERE (customerid like :p1)");
    } else if (criterion == QStringLiteral("客户名")) {
        line = QStringLiteral("WHERE (customername like :p1)");
    } else if (criterion == QStringLiteral("摘要")) {
        line = QStringLiteral("WHERE (summary like :p1)");
    } else if (order && criterion == QStringLiteral("唛头")) {
        // the marks are the order lines'
        line = QStringLiteral("WHERE intno in (select mainintno from plandetail where mark like :p1)");
    } else {
        // For any criterion not matched above, nothing is queried and the grid keeps its rows.
        return;
    }
    // The date and number criteria have already set p1, so only the like criteria get the pattern:
    // "ab" becomes "%ab%".
    if (p1.isNull() && line.contains(QLatin1String("like")))
        p1 = QStringLiteral("%") + value + QStringLiteral("%");
    // Starting again from the plain select each time keeps conditions from piling up across
    // searches.
    resetToSelect(m_ds, selectStatement(), false);
    if (filter) {
        m_ds->addSql(line);
        m_ds->setParam(QStringLiteral("p1"), p1);
    }
    m_ds->open();
    if (order)
        DBGrid1->setFocus();
}

void ExportListWindow::ComboBox1Select() {
    const QString c = ComboBox1->currentText().trimmed();
    // Choosing the date criterion fills in today's date. 摘要 keeps whatever text is there, and
    // every other criterion clears the box.
    if (isDateCriterion(c))
        Edit12->setText(dateToText(QDate::currentDate()));
    else if (c != QStringLiteral("摘要"))
        Edit12->clear();
    // Only the customer-name criterion carries the session's input method name; the others get an
    // empty one.
    Edit12->setProperty("imeName", c == QStringLiteral("客户名") ? session().ImeName : QString());
    Edit12->setFocus();
}

void ExportListWindow::Edit12DblClick() {
    if (!isDateCriterion(ComboBox1->currentText().trimmed()))
        return;
    const QString text = Edit12->text();
    // Non-empty text that is not a date is reported and aborts before the picker. An empty box
    // opens the picker directly.
    if (!text.trimmed().isEmpty() && !parseShortDate(text.trimmed()).isValid()) {
        inform(this, text + QStringLiteral("是无效日期!"));
        Edit12->setFocus();
        throw Abort();
    }
    pickDateInto(Edit12);
}

bool ExportListWindow::eventFilter(QObject *o, QEvent *e) {
    if (o == Edit12) {
        if (e->type() == QEvent::KeyPress) {
            auto *k = static_cast<QKeyEvent *>(e);
            // Enter is consumed here and only moves the focus. On the order list this does not
            // search, because the focus-out branch below excludes orders.
            if (isEnterKey(k)) {
                // leaving the box searches in the quotation and shipping lists
                DBGrid1->setFocus(Qt::TabFocusReason);
                return true;
            }
        } else if (e->type() == QEvent::FocusOut && m_kind != ExportKind::Order && !m_closing &&
                   isVisible() && isEnabled()) {
            if (leavesForControl(e))
                guarded([this] { findbillClick(); });
        } else if (e->type() == QEvent::MouseButtonDblClick) {
            guarded([this] { Edit12DblClick(); });
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

void ExportListWindow::openEditor(const OpenRequest &request) {
    // fromList is true: the editor opened from the list may edit, subject to its own rights.
    ExportEditor *editor = createExportEditor(m_dm, m_kind, this, true, request);
    editor->show();
}

void ExportListWindow::detailClick() {
    // the view right holds for the button and the double click alike
    if (!m_mayOpen)
        return;
    // Without an open, non-empty dataset there is no row to open, and the operator is told so.
    if (!m_ds->isActive() || m_ds->isEmpty()) {
        inform(this, kNoDocumentToOpen);
        return;
    }
    const OpenRequest r =
        openListedDocument(exportKind(m_kind).billType, m_ds->value(QStringLiteral("intno")).toString());
    openDisablingWindow(this, [this, r] { openEditor(r); });
}

void ExportListWindow::ToolButton5Click() {
    if (!m_mayAdd || !ToolButton5->isVisible())
        return;
    // numbering reads year, month and day at fixed places of the date text
    useIsoDateFormat();
    // Disabling the list here is what closeEvent tests to see that an editor is open over it.
    setEnabled(false);
    const OpenRequest r = openNewDocument(exportKind(m_kind).billType);
    openDisablingWindow(this, [this, r] { openEditor(r); });
}

QMenu *ExportListWindow::makePopup() {
    auto *m = new QMenu(this);
    QAction *n1 =
        m->addAction(QStringLiteral("加入提醒订货单"), this, [this] { guarded([this] { N1Click(); }); });
    n1->setObjectName(QStringLiteral("N1"));
    QAction *n2 =
        m->addAction(QStringLiteral("取消提醒订货单"), this, [this] { guarded([this] { N2Click(); }); });
    n2->setObjectName(QStringLiteral("N2"));
    // a reminder changes the order: without the modify right neither item does anything
    const bool mayModify = mayChangeRows(m_dm.ADOCon, session().OperatorNo, exportKind(m_kind).headerTable);
    n1->setEnabled(mayModify);
    n2->setEnabled(mayModify);
    return m;
}

void ExportListWindow::N1Click() {
    if (m_kind != ExportKind::Order || !m_ds->isActive() || m_ds->isEmpty())
        return;
    if (!mayChangeRows(m_dm.ADOCon, session().OperatorNo, exportKind(m_kind).headerTable))
        return; // a reminder changes the order: the modify right
    // An order already on the reminder list is refused rather than given a new term.
    if (m_ds->value(QStringLiteral("awake")).toBool()) {
        inform(this, QStringLiteral("该单已为提醒单,请先取消提醒."));
        return;
    }
    const QString answer = inputBox(QStringLiteral("提示信息"), QStringLiteral("请输入期限天数:      "));
    bool ok = false;
    // The text is trimmed first, so " 7 " gives 7 days. Text that is no integer, and "" from
    // Cancel, gets the message and changes nothing.
    const int days = answer.trimmed().toInt(&ok);
    if (!ok) {
        inform(this, answer + QStringLiteral("不是整数!"));
        return;
    }
    const QString no = m_ds->value(QStringLiteral("intno")).toString();
    setOrderReminder(m_dm.ADOCon, no, true, days);
    // Re-reads just this order's row, so its awake flag, and with it the magenta colour, update
    // without a new search.
    m_ds->refreshRow(no);
}

void ExportListWindow::N2Click() {
    if (m_kind != ExportKind::Order || !m_ds->isActive() || m_ds->isEmpty())
        return;
    if (!mayChangeRows(m_dm.ADOCon, session().OperatorNo, exportKind(m_kind).headerTable))
        return;
    if (!m_ds->value(QStringLiteral("awake")).toBool()) {
        inform(this, QStringLiteral("该单不是提醒单,不能取消提醒!"));
        return;
    }
    const QString no = m_ds->value(QStringLiteral("intno")).toString();
    // Taking an order off the reminder list passes 0 days.
    setOrderReminder(m_dm.ADOCon, no, false, 0);
    m_ds->refreshRow(no);
    inform(this, QStringLiteral("该单已取消提醒."));
}

void ExportListWindow::quit1Click() {
    close();
}

void ExportListWindow::closeEvent(QCloseEvent *e) {
    if (!isEnabled()) {
        // the editor open over the list is left through its own 退回 first
        if (QWidget *front = frontOwnedWindow(this)) {
            front->raise();
            front->activateWindow();
        }
        e->ignore();
        return;
    }
    // From here on, the focus-out search and findbillClick do nothing.
    m_closing = true;
    if (m_owner)
        releaseOpener(m_owner, this);
    // Non-order lists are reset to the unfiltered select rather than closed; the order list's
    // dataset is closed.
    m_ds->cancel();
    if (m_kind != ExportKind::Order)
        resetToSelect(m_ds, selectStatement(), false);
    else
        m_ds->close();
    // The order and shipping lists re-read ATcompany as they close.
    if (m_kind != ExportKind::Quotation)
        guarded([this] {
            m_dm.ATcompany->close();
            m_dm.ATcompany->open();
        });
    e->accept();
}

ExportListWindow *createExportList(Tfrdm &dm, ExportKind kind, QWidget *owner) {
    switch (kind) {
    case ExportKind::Quotation:
        return new Tfrbjlist(dm, owner);
    case ExportKind::Order:
        return new Tfrplanlist(dm, owner);
    case ExportKind::Shipping:
        break;
    }
    // Shipping, like any other value that reaches past the switch, gets the shipping list.
    return new Tfroutwlist(dm, owner);
}

} // namespace mx
