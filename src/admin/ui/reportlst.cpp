#include "reportlst.h"

#include "data/datasetmodel.h"
#include "data/dm.h"
#include "data/errors.h"
#include "report/engine.h"
#include "report/reportfiles.h"
#include "report/ui/designer.h"
#include "report/ui/preview.h"
#include "shell/session.h"
#include "shell/ui/prompts.h"
#include "shell/ui/windowkit.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace mx {

TFrreportlst::TFrreportlst(QWidget *owner, const QString &billType)
    : QWidget(nullptr, Qt::Dialog), m_owner(owner), m_billType(billType) {
    setObjectName(QStringLiteral("Frreportlst"));
    setWindowTitle(Texts::Caption);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);

    m_ds = frdm()->Aqreportlst;
    m_model = new DatasetModel(m_ds, this);
    m_model->setColumns({{QStringLiteral("reportname"), QStringLiteral("报表格式")},
                         {QStringLiteral("reportfile"), QStringLiteral("报表文件名")}});
    m_model->setReadOnly(true);

    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setModel(m_model);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    DBGrid1->setColumnWidth(0, 180);
    DBGrid1->verticalHeader()->setDefaultSectionSize(22);

    auto button = [this](const QString &text, const char *name) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        return b;
    };
    BitBtnOk = button(QStringLiteral("确定"), "BitBtnOk");
    BitBtnDelete = button(QStringLiteral("删除"), "BitBtnDelete");
    BitBtnAdd = button(QStringLiteral("增加"), "BitBtnAdd");
    BitBtnDesign = button(QStringLiteral("设计"), "BitBtnDesign");
    BitBtnRestore = button(QStringLiteral("恢复"), "BitBtnRestore");
    // closes like the close box: nothing is printed
    BitBtnCancel = button(QStringLiteral("取消"), "BitBtnCancel");

    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {BitBtnOk, BitBtnDelete, BitBtnAdd, BitBtnDesign, BitBtnRestore, BitBtnCancel})
        buttons->addWidget(b);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(DBGrid1);
    layout->addLayout(buttons);
    resize(460, 300);

    // every handler runs under the error window, as the events of the other windows do
    auto guarded = [this](void (TFrreportlst::*handler)()) {
        return [this, handler] {
            try {
                (this->*handler)();
            } catch (const std::exception &e) {
                reportError(e, QStringLiteral("TFrreportlst"));
            }
        };
    };
    connect(BitBtnOk, &QPushButton::clicked, this, guarded(&TFrreportlst::okClick));
    connect(BitBtnDelete, &QPushButton::clicked, this, guarded(&TFrreportlst::deleteClick));
    connect(BitBtnAdd, &QPushButton::clicked, this, guarded(&TFrreportlst::addClick));
    connect(BitBtnDesign, &QPushButton::clicked, this, guarded(&TFrreportlst::designClick));
    connect(BitBtnRestore, &QPushButton::clicked, this, guarded(&TFrreportlst::restoreClick));
    connect(BitBtnCancel, &QPushButton::clicked, this, &QWidget::close);
    connect(DBGrid1, &QTableView::doubleClicked, this,
            [f = guarded(&TFrreportlst::okClick)](const QModelIndex &i) {
                // acts as 确定 also once 增加 made the grid editable: a double click opens no cell
                if (i.isValid())
                    f();
            });
    // the dataset's current row follows the grid
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &cur) {
                if (cur.isValid() && m_ds->isActive() && cur.row() != m_ds->recNo())
                    m_ds->moveTo(cur.row());
            });

    inform = [](QWidget *parent, const QString &text) {
        QMessageBox::information(parent, Texts::Prompt, text);
    };
    confirm = [](QWidget *parent, const QString &question) {
        return Prompts::current().confirm(parent, Texts::Prompt, question);
    };
    preview = [](QWidget *parent, const QString &path) {
        // the engine prints with the report datasets as the opener pointed them; a file that
        // is there but cannot be read goes to the error window
        QString error;
        if (!report::loadReportFile(path, &error))
            throw FOpenError(error.isEmpty() ? path : error);
        report::previewReport(report::RMReport1(), parent);
        return true;
    };
    design = [](QWidget *parent, const QString &path) { designReportFile(path, parent); };

    // the row that 确定 acts on is the one shown as chosen
    if (m_ds->isActive() && !m_ds->isEmpty() && m_ds->recNo() >= 0)
        DBGrid1->setCurrentIndex(m_model->index(m_ds->recNo(), 0));

    WindowRegistry::instance().add(this, QStringLiteral("TFrreportlst"));
}

TFrreportlst::~TFrreportlst() {
    WindowRegistry::instance().remove(this);
}

bool TFrreportlst::refuseNonAdministrator() {
    if (session().isAdministrator())
        return false;
    inform(this, Texts::NoRight);
    return true;
}

QString TFrreportlst::currentReportFile() const {
    if (!m_ds->isActive() || m_ds->isEmpty() || m_ds->recNo() < 0)
        return {};
    return m_ds->value(QStringLiteral("reportfile")).toString();
}

void TFrreportlst::okClick() {
    // reportFileExists refuses names that are not bare file names, with the same message
    const QString file = currentReportFile();
    if (!reportFileExists(file)) {
        inform(this, Texts::Missing);
        return;
    }
    preview(this, reportFilePath(file));
}

void TFrreportlst::deleteClick() {
    if (refuseNonAdministrator())
        return;
    if (!confirm(this, Texts::AskDelete))
        return;
    // the layout file stays where it is
    if (m_ds->isActive() && !m_ds->isEmpty())
        m_ds->deleteRecord();
}

void TFrreportlst::addClick() {
    if (refuseNonAdministrator())
        return;
    m_ds->append();
    m_ds->setValue(QStringLiteral("reportid"), m_billType);
    m_ds->post();
    m_ds->refresh();
    // the grid stays open for typing while the window is open; a cell opens by typing, F2 or a
    // click on the chosen cell, never by a double click, which previews as 确定 does
    m_model->setReadOnly(false);
    DBGrid1->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed |
                             QAbstractItemView::SelectedClicked);
    // the name of the new row is typed first: the grid takes the focus before its cell opens,
    // so the cell's editor gets the keys
    DBGrid1->setFocus();
    const QModelIndex at = m_model->index(m_ds->recNo(), 0);
    DBGrid1->setCurrentIndex(at);
    DBGrid1->edit(at);
}

void TFrreportlst::designClick() {
    if (refuseNonAdministrator())
        return;
    const QString file = currentReportFile();
    // the designer writes where it opened: a link leading out of the folder is refused as on loading
    const QString path = writableReportFilePath(file);
    if (path.isEmpty()) {
        inform(this, Texts::Missing);
        return;
    }
    // a missing file opens a blank layout that is saved under this name
    design(this, path);
}

void TFrreportlst::restoreClick() {
    if (refuseNonAdministrator())
        return;
    if (!confirm(this, Texts::AskRestore))
        return;
    const RestoreResult r = restoreFactoryLayout(currentReportFile());
    inform(this, r == RestoreResult::Restored ? Texts::Restored : Texts::NoFactory);
}

void TFrreportlst::closeEvent(QCloseEvent *e) {
    // a row being typed is kept, empty or not, with what is typed in its open cell
    if (QWidget *cell = QApplication::focusWidget(); cell && cell != DBGrid1 && DBGrid1->isAncestorOf(cell))
        QMetaObject::invokeMethod(DBGrid1, "commitData", Q_ARG(QWidget *, cell));
    if (m_ds->state() == Dataset::Edit || m_ds->state() == Dataset::Insert) {
        try {
            m_ds->post();
        } catch (const std::exception &ex) {
            reportError(ex, QStringLiteral("TFrreportlst"));
        }
    }
    QWidget *editor = nullptr;
    const QString &bill = m_billType;
    if (bill == BillType::Quotation)
        editor = qobject_cast<QWidget *>(WindowRegistry::instance().find(QStringLiteral("Tfrbjdetail")));
    else if (bill == BillType::ExportDocs)
        editor = qobject_cast<QWidget *>(WindowRegistry::instance().find(QStringLiteral("Tfroutwdetail")));
    if (!editor)
        editor = m_owner;
    if (editor)
        editor->setEnabled(true);
    m_ds->close();
    QWidget::closeEvent(e);
}

void TFrreportlst::keyPressEvent(QKeyEvent *e) {
    // a cell being typed keeps its Esc; otherwise Esc closes the list as 取消 does
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(e);
}

TFrreportlst *openReportList(QWidget *editor, const QString &billType) {
    Dataset *ds = frdm()->Aqreportlst;
    ds->close();
    ds->clearSql();
    ds->addSql(QStringLiteral("SELECT * from reportlst"));
    ds->addSql(QStringLiteral("WHERE (reportid=:p1)"));
    ds->setParam(QStringLiteral("p1"), billType);
    ds->open();
    if (editor)
        editor->setEnabled(false);
    auto *w = new TFrreportlst(editor, billType);
    // the editor's own dialog before it first shows, so it stays above the editor; a window given
    // an owner while showing is taken down and put up again, and a window manager may never map it
    // again, leaving the disabled editor waiting for good
    if (editor) {
        ownWindow(w, editor);
        // the editor waits for it, disabled; its own window takes input
        w->setEnabled(true);
    }
    w->show();
    return w;
}

} // namespace mx
