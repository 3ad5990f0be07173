#include "MyErrorMessage.h"

#include "data/dataset.h"
#include "data/dberror.h"
#include "data/datasetmodel.h"
#include "data/dm.h"
#include "data/errors.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyledItemDelegate>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace mx {

namespace {
// The grid shows of each logged message what the operator reads; the engine's words and the
// statement stay in the log.
class ShownPartDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QString displayText(const QVariant &value, const QLocale &locale) const override {
        return QStyledItemDelegate::displayText(shownPartOf(value.toString()), locale);
    }
};
} // namespace

static const QString kLogSql = QStringLiteral("select * from apperror order by mxkey");

TFrm_ErrorMessage::TFrm_ErrorMessage(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Frm_ErrorMessage"));
    setWindowTitle(QStringLiteral("异常信息"));
    // no system menu and no close box, only the maximise button; in front of the windows that
    // stay on top (数据备份恢复, 数据整理 …), whose buttons it holds while it is open
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowStaysOnTopHint);
    setModal(true);
    terminateApplication = [] { QCoreApplication::exit(0); };

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont f = Label1->font();
    f.setBold(true);
    Label1->setFont(f);

    auto makeEdit = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setReadOnly(true);
        return e;
    };
    Titl = makeEdit("Titl");
    Name = makeEdit("Name");
    Rq = makeEdit("Rq");
    Mess = makeEdit("Mess");

    MessText = new QPlainTextEdit(this);
    MessText->setObjectName(QStringLiteral("MessText"));
    MessText->setReadOnly(true);
    MessText->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    MessText->setMinimumHeight(MessText->fontMetrics().lineSpacing() * 5);

    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    DBGrid1->setWordWrap(false);

    Button1 = new QPushButton(QStringLiteral("返回"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("清空错误记录"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button3 = new QPushButton(QStringLiteral("关闭系统"), this);
    Button3->setObjectName(QStringLiteral("Button3"));
    Button1->setDefault(true);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("出错程序名"), Titl);
    form->addRow(QStringLiteral("出错位置"), Name);
    form->addRow(QStringLiteral("出错日期"), Rq);
    form->addRow(QStringLiteral("错误信息"), Mess);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    buttons->addWidget(Button3);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(Label1);
    lay->addLayout(form);
    lay->addWidget(MessText, 1);
    lay->addWidget(DBGrid1, 2);
    lay->addLayout(buttons);
    resize(720, 480);

    connect(Button1, &QPushButton::clicked, this, &TFrm_ErrorMessage::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TFrm_ErrorMessage::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TFrm_ErrorMessage::Button3Click);
}

TFrm_ErrorMessage::~TFrm_ErrorMessage() = default;

Dataset *TFrm_ErrorMessage::log() const {
    Tfrdm *dm = frdm();
    return dm ? dm->ATapperror : nullptr;
}

void TFrm_ErrorMessage::MyErrorMessage(const QString &senderClass, const std::exception &e) {
    QWidget *active = QApplication::activeWindow();
    // a window just hidden may still be reported active; with none active the row says "无标题"
    if (active && !active->isVisible())
        active = nullptr;
    // without a reporting object the application reported it
    const ErrorLogEntry entry = makeErrorLogEntry(e, active ? active->windowTitle() : QString(),
                                                  senderClass.isEmpty() ? QStringLiteral("Application") : senderClass);
    Label1->setText(entry.capt);

    m_logged = false;
    try {
        Dataset *ds = log();
        if (!ds || !ds->connection() || !ds->connection()->isOpen())
            throw DatabaseError(QStringLiteral("no database"));
        appendErrorLog(*ds->connection(), entry);
        m_logged = true;
        if (ds->isActive())
            ds->refresh();
        else {
            ds->setSql(kLogSql);
            ds->open();
        }
        if (!m_model || m_model->dataset() != ds) {
            delete m_model;
            m_model = new DatasetModel(ds, this);
            m_model->setColumns({{QStringLiteral("capt"), QStringLiteral("错误性质"), true},
                                 {QStringLiteral("titl"), QStringLiteral("出错程序"), true},
                                 {QStringLiteral("name"), QStringLiteral("出错位置"), true},
                                 {QStringLiteral("rq"), QStringLiteral("日期"), true},
                                 {QStringLiteral("mess"), QStringLiteral("出错信息"), true}});
            DBGrid1->setModel(m_model);
            DBGrid1->setItemDelegateForColumn(4, new ShownPartDelegate(DBGrid1));
            connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                    [this](const QModelIndex &cur) {
                        if (Dataset *d = log(); d && d->isActive() && cur.isValid())
                            d->moveTo(cur.row());
                        showRow();
                    });
        }
        DBGrid1->resizeColumnsToContents();
        ds->last();
        DBGrid1->selectRow(ds->recNo());
        showRow();
    } catch (const std::exception &) {
        // the log could not be written or read back: the entry is still shown, and where nothing
        // was written it promises no record
        ErrorLogEntry shown = entry;
        if (!m_logged)
            shown.shown = withoutLoggedNote(shown.shown);
        showEntry(shown);
    }

    // the exception's whole text, every line of it: the edit and the grid show its first
    MessText->setPlainText(errorWholeShownText(e));
    if (!isVisible()) {
        Button1->setFocus(); // not the first read-only edit, whose text would show selected
        exec();
    }
}

void TFrm_ErrorMessage::showRow() {
    Dataset *ds = log();
    if (!ds || !ds->isActive() || ds->isEmpty()) {
        Titl->clear();
        Name->clear();
        Rq->clear();
        Mess->clear();
        MessText->clear();
        return;
    }
    DBGrid1->show();
    Titl->setText(ds->value(QStringLiteral("titl")).toString());
    Name->setText(ds->value(QStringLiteral("name")).toString());
    Rq->setText(ds->field(QStringLiteral("rq")).asDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    const QString shown = shownPartOf(ds->value(QStringLiteral("mess")).toString());
    Mess->setText(shown);
    Mess->setCursorPosition(0); // the start of a long message, not its end
    Mess->setToolTip(shown);
    MessText->setPlainText(shown);
}

void TFrm_ErrorMessage::showEntry(const ErrorLogEntry &entry) {
    Titl->setText(entry.titl);
    Name->setText(entry.name);
    Rq->setText(entry.rq.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    Mess->setText(entry.shown);
    Mess->setCursorPosition(0);
    Mess->setToolTip(entry.shown);
    MessText->setPlainText(entry.shown);
    // no log to show (it could not be written): the message has the window's room
    DBGrid1->hide();
}

void TFrm_ErrorMessage::closeLog() {
    if (Dataset *ds = log(); ds && ds->isActive())
        ds->close();
}

void TFrm_ErrorMessage::Button1Click() {
    closeLog();
    accept();
}

void TFrm_ErrorMessage::Button2Click() {
    // no confirmation; the window stays open with an empty grid
    Dataset *ds = log();
    if (!ds || !ds->connection())
        return;
    clearErrorLog(*ds->connection());
    ds->close();
    ds->setSql(kLogSql);
    ds->open();
    showRow();
}

void TFrm_ErrorMessage::Button3Click() {
    closeLog();
    accept();
    if (terminateApplication)
        terminateApplication();
}

void TFrm_ErrorMessage::closeEvent(QCloseEvent *e) {
    closeLog();
    QDialog::closeEvent(e);
}

void TFrm_ErrorMessage::reject() {
    closeLog();
    QDialog::reject();
}

} // namespace mx
