/*
 * Implements the common report window. The constructor lays out the period boxes, the button row,
 * a read-only grid over the given dataset and an empty bottom grid; key, double-click and focus
 * handling for every box made by addBox goes through eventFilter. Subclasses add boxes, set
 * columns, the party box and Enter moves, and supply doRefresh and doPrint, which the buttons run
 * inside guarded. Double-clicking the party box opens a master-list picker, and partyCodeLeft runs
 * when the box is left or the picker writes into it. Closing releases the opener when required,
 * closes the grid's and shared datasets, lets the subclass restore its own, then reconnects or
 * reopens the company table.
 */
#include "reportwindow.h"
#include "kit/ui/documentwindow.h"

#include "accounts/reportwindowrules.h"
#include "admin/ui/admindialogs.h"
#include "catalogue/ui/provider.h"
#include "data/dataset.h"
#include "data/datasetmodel.h"
#include "data/dm.h"
#include "data/errors.h"
#include "partners/ui/bank.h"
#include "partners/ui/customer.h"
#include "report/ui/preview.h"
#include "shell/dateformat.h"
#include "shell/protocols.h"
#include "shell/session.h"
#include "shell/ui/pickdate.h"
#include "shell/ui/prompts.h"
#include "shell/ui/windowkit.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>

namespace mx {

std::function<void(QWidget *, report::Report &)> ReportWindow::previewHook =
    [](QWidget *parent, report::Report &r) { report::previewReport(r, parent); };

ReportWindow::ReportWindow(Tfrdm &dm, QWidget *owner, const QString &objectName, const QString &caption,
                           const char *className, Dataset *rows)
    : QWidget(owner, Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                         Qt::WindowCloseButtonHint),
      m_dm(dm), m_owner(owner), m_className(className), m_rows(rows) {
    // WA_DeleteOnClose frees the window once closeEvent accepts, so no owner may keep the pointer
    // past a close.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(objectName);
    setWindowTitle(caption);

    m_top = new QGridLayout;
    MaskEdit1 = addBox(m_top, 0, 0, "MaskEdit1", QStringLiteral("日期从"));
    MaskEdit2 = addBox(m_top, 0, 2, "MaskEdit2", QStringLiteral("到"));
    // the mask of the options' date format: digits for its letters, its separators as they are
    QString mask;
    // A format such as yyyy-MM-dd gives the mask 9999-99-99. The "; " suffix shows empty places as
    // spaces.
    for (const QChar ch : shortDateFormat())
        mask += ch.isLetter() ? QLatin1Char('9') : ch;
    for (QLineEdit *e : {MaskEdit1, MaskEdit2}) {
        e->setInputMask(mask + QStringLiteral("; "));
        e->setToolTip(QStringLiteral("双击选取日期"));
        e->setMaximumWidth(110);
        attachDatePicker(e);
    }

    DBGrid2 = new QTableView(this);
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    // The model stays on m_rows for the window's whole life; showView changes the dataset's query,
    // not the model.
    m_model = new DatasetModel(m_rows, this);
    m_model->setReadOnly(true);
    DBGrid2->setModel(m_model);
    DBGrid2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid2->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid2->verticalHeader()->setDefaultSectionSize(22);
    DBGrid2->horizontalHeader()->setStretchLastSection(true);
    followCursor(DBGrid2, m_rows);

    refresh = new QPushButton(QStringLiteral("刷新"), this);
    refresh->setObjectName(QStringLiteral("refresh"));
    report = new QPushButton(QStringLiteral("打印"), this);
    report->setObjectName(QStringLiteral("report"));
    cancel = new QPushButton(QStringLiteral("返回"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    connect(refresh, &QPushButton::clicked, this, [this] { refreshClick(); });
    connect(report, &QPushButton::clicked, this, [this] { reportClick(); });
    connect(cancel, &QPushButton::clicked, this, [this] { cancelClick(); });
    m_buttons = new QHBoxLayout;
    m_buttons->addStretch(1);
    m_buttons->addWidget(refresh);
    m_buttons->addWidget(report);
    m_buttons->addWidget(cancel);

    m_top->setColumnStretch(7, 1); // the boxes keep their width, the room goes to the right
    m_bottom = new QGridLayout;
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(m_top);
    lay->addLayout(m_buttons);
    lay->addWidget(DBGrid2, 1);
    lay->addLayout(m_bottom);

    ownWindow(this, owner);
    WindowRegistry::instance().track(this, QString::fromLatin1(className));
}

ReportWindow::~ReportWindow() = default;

Connection &ReportWindow::conn() {
    return m_dm.ADOCon;
}

void ReportWindow::guarded(const std::function<void()> &f) {
    runGuarded(this, m_className, f);
}

// The label goes in column col and the box in col+1, so callers step columns by two (0, 2). Boxes
// in the top grid are capped at 220 px. Each box gets this window's event filter, which is how the
// arrow, Enter, period and focus rules reach it.
QLineEdit *ReportWindow::addBox(QGridLayout *grid, int row, int col, const char *name, const QString &label,
                                bool readOnly) {
    auto *l = new QLabel(label, this);
    auto *e = new QLineEdit(this);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(readOnly);
    l->setBuddy(e);
    grid->addWidget(l, row, col, Qt::AlignRight);
    grid->addWidget(e, row, col + 1);
    if (grid == m_top)
        e->setMaximumWidth(220);
    e->installEventFilter(this);
    return e;
}

void ReportWindow::setColumns(const QList<Column> &cols) {
    QList<DatasetModel::Column> c;
    for (const Column &k : cols)
        c.append({k.field, k.title, true});
    m_model->setColumns(c);
}

// A window has one party box: a later call replaces the box, the picker and the caller code.
// closeEvent also passes that code to menuWindowClosing.
void ReportWindow::setPartyBox(QLineEdit *box, PartyPicker picker, int callerCode) {
    partyCode = box;
    m_picker = picker;
    m_callerCode = callerCode;
}

void ReportWindow::addThisMonthButton() {
    Button1 = new QPushButton(QStringLiteral("本月"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    connect(Button1, &QPushButton::clicked, this, [this] { guarded([this] { Button1Click(); }); });
    m_top->addWidget(Button1, 0, 6);
}

// Uses the model's column for the field first, which gives exactly what the grid shows. A field
// with no grid column falls back to the dataset's display text. An unknown field, or a row past
// the dataset's end, gives an empty string.
QString ReportWindow::cellText(int row, const QString &field) const {
    const int c = m_model->columnOf(field);
    if (c >= 0)
        return m_model->index(row, c).data().toString();
    const int col = m_rows->fieldIndex(field);
    return col < 0 || row >= m_rows->recordCount() ? QString() : m_rows->displayText(row, col);
}

ReportPeriod ReportWindow::period() const {
    return periodFromTexts(MaskEdit1->text(), MaskEdit2->text());
}

void ReportWindow::showPeriod(const ReportPeriod &p) {
    MaskEdit1->setText(periodText(p.from));
    MaskEdit2->setText(periodText(p.to));
}

void ReportWindow::loadStoredPeriod() {
    showPeriod(storedReportPeriod(conn()));
}

void ReportWindow::showView(const ReportView &v) {
    // The dataset is closed before its SQL and parameters change, and old parameters are cleared
    // so none carry over; open then runs the new query.
    m_rows->close();
    m_rows->setSql(v.sql);
    m_rows->clearParams();
    for (auto it = v.params.cbegin(); it != v.params.cend(); ++it)
        m_rows->setParam(it.key(), it.value());
    m_rows->open();
}

void ReportWindow::forgetShownRows() {
    m_rows->close();
}

void ReportWindow::refreshClick() {
    guarded([this] { doRefresh(); });
}
void ReportWindow::reportClick() {
    guarded([this] { doPrint(); });
}
void ReportWindow::cancelClick() {
    close();
}

void ReportWindow::Button1Click() {
    showPeriod(monthOf(QDate::currentDate()));
}

void ReportWindow::pickerWrote() {
    guarded([this] { partyCodeLeft(); });
}

void ReportWindow::openPartyPicker() {
    if (!partyCode)
        return;
    // The box takes focus first. When the picker window activates, the focus-out has
    // ActiveWindowFocusReason, which eventFilter ignores, so the lookup comes from pickerWrote
    // instead.
    partyCode->setFocus();
    // the picker writes the chosen code into the party box, which is looked up at once
    QWidget *w = nullptr;
    switch (m_picker) {
    case PartyPicker::Customer:
        // rows of its own: no other customer window moves or closes what it picks from
        w = new TFrcustomer(m_dm, this, ownRows(m_dm.Aqcustomer, QStringLiteral("SELECT * from customer"), nullptr), m_callerCode);
        static_cast<TFrcustomer *>(w)->dataset()->open();
        break;
    case PartyPicker::Provider:
        w = new TFrprovider(m_dm, this, ownRows(m_dm.AQprovider, QStringLiteral("SELECT * from provider"), nullptr), m_callerCode);
        static_cast<TFrprovider *>(w)->dataset()->open();
        break;
    case PartyPicker::Bank:
        w = new TFrbank(m_dm, this, ownRows(m_dm.AQbank, QStringLiteral("SELECT * from bank"), nullptr), m_callerCode);
        static_cast<TFrbank *>(w)->dataset()->open();
        break;
    }
    w->show();
}

// Enter moves from the from box to the to box; in the to box it moves to m_afterPeriod, or runs
// the refresh if none is set. Editing and navigation keys pass through. Other typed text is eaten
// unless every character is a digit or '-': a '/' keystroke is eaten, while '5' or '-' reaches the
// mask.
void ReportWindow::periodKey(QLineEdit *box, QKeyEvent *k, bool &eaten) {
    const int key = k->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        eaten = true;
        if (box == MaskEdit1)
            MaskEdit2->setFocus();
        else if (m_afterPeriod)
            m_afterPeriod->setFocus();
        else
            refreshClick();
        return;
    }
    if (key == Qt::Key_Backspace || key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left ||
        key == Qt::Key_Right || key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Delete ||
        key == Qt::Key_Home || key == Qt::Key_End)
        return;
    const QString t = k->text();
    if (t.isEmpty())
        return;
    for (const QChar ch : t)
        if (!ch.isDigit() && ch != QLatin1Char('-'))
            eaten = true;
}

// The checks run in order: arrows first, then the Enter map from setEnterMoves. A period box that
// is in m_enter therefore follows that map instead of periodKey on Enter.
bool ReportWindow::eventFilter(QObject *o, QEvent *e) {
    auto *box = qobject_cast<QLineEdit *>(o);
    if (box && e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        if (k->key() == Qt::Key_Up || k->key() == Qt::Key_Down) {
            // In every filtered box, Up and Down move focus through the tab order, and the box
            // never sees the key.
            k->key() == Qt::Key_Up ? focusPreviousChild() : focusNextChild();
            return true;
        }
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && m_enter.contains(box)) {
            if (QWidget *next = m_enter.value(box))
                next->setFocus();
            else
                refreshClick();
            return true;
        }
        if (box == MaskEdit1 || box == MaskEdit2) {
            bool eaten = false;
            periodKey(box, k, eaten);
            if (eaten)
                return true;
        }
    }
    // A double click opens the picker only in the party box; other boxes get the default handling.
    if (box && e->type() == QEvent::MouseButtonDblClick && box == partyCode) {
        guarded([this] { openPartyPicker(); });
        return true;
    }
    if (box && e->type() == QEvent::FocusOut && !m_refocusing) {
        // only a move to another control of this window counts as leaving the box
        const Qt::FocusReason r = static_cast<QFocusEvent *>(e)->reason();
        if (r != Qt::ActiveWindowFocusReason && r != Qt::PopupFocusReason) {
            if (box == partyCode)
                guarded([this] { partyCodeLeft(); });
            else if (m_checkPeriod && (box == MaskEdit1 || box == MaskEdit2) &&
                     !parseShortDate(box->text()).isValid()) {
                warn(this, box->displayText() + QStringLiteral("是无效日期!"));
                // the focus goes back as if it had never left: the box it went to is not left in turn
                m_refocusing = true;
                box->setFocus();
                m_refocusing = false;
            }
        }
    }
    return QWidget::eventFilter(o, e);
}

void ReportWindow::closeEvent(QCloseEvent *e) {
    // The opener is released only when menuWindowClosing, given the caller code, asks for the main
    // window to be enabled and an owner exists.
    if (menuWindowClosing(m_callerCode) == CloseStep::EnableMainWindow && m_owner)
        releaseOpener(m_owner, this);
    // The grid's dataset and the shared total and date-config tables close first; restoreDatasets
    // then resets the datasets the subclass changed.
    m_rows->close();
    m_dm.AQtotallist->close();
    m_dm.ATdateconfig->close();
    restoreDatasets();
    // By default the whole connection is refreshed; after setReconnectOnClose(false), only
    // ATcompany is closed and reopened. Either step runs inside guarded, and the close is accepted
    // afterwards.
    guarded([this] {
        if (m_reconnect) {
            m_dm.refreshConnection();
        } else {
            m_dm.ATcompany->close();
            m_dm.ATcompany->open();
        }
    });
    e->accept();
}

} // namespace mx
