/*
 * A field chooser window for the workbook export, opened over the catalogue, which it re-enables
 * when closed. Its grid shows the export table through AQexport: a tick column and a field name.
 * Clicking the tick cell or pressing Space there flips the flag in the stored row. 全选 sets every
 * flag at once. 导出, for administrators only, asks for a file, writes the chosen fields with a
 * progress dialog, then opens the finished workbook.
 */
#include "export.h"

#include "admin/ui/admindialogs.h"
#include "batch.h"
#include "catalogue/excelexport.h"
#include "data/connection.h"
#include "data/dataset.h"
#include "data/datasetmodel.h"
#include "data/dm.h"
#include "shell/session.h"
#include "shell/ui/prompts.h"
#include "shell/ui/windowkit.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace mx {

Tfrexport::Tfrexport(Tfrdm &dm, QWidget *catalogue)
    : QWidget(catalogue, Qt::Window), m_dm(dm), m_catalogue(catalogue) {
    setObjectName(QStringLiteral("TFREXPORT"));
    setWindowTitle(ExcelMsg::Caption);
    ownWindow(this, catalogue);
    Label1 = new QLabel(ExcelMsg::ChooseLabel, this);
    DBGrid1 = new QTableView(this);
    m_model = new DatasetModel(m_dm.AQexport, this);
    m_model->setColumns(
        {{QStringLiteral("szbj"), QString(), true}, {QStringLiteral("fieldnamecn"), QString(), true}});
    DBGrid1->setModel(m_model);
    DBGrid1->horizontalHeader()->hide();
    DBGrid1->verticalHeader()->hide();
    DBGrid1->setColumnWidth(0, 20);
    DBGrid1->setColumnWidth(1, 161);
    // Editing is turned off, so a tick changes only through ToggleBoolCell, from a click or the
    // Space key.
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->installEventFilter(this);
    connect(DBGrid1, &QTableView::clicked, this, [this](const QModelIndex &i) {
        if (i.column() == 0)
            runGuarded(this, "Tfrexport", [this, i] { ToggleBoolCell(i.row()); });
    });
    CheckBox1 = new QCheckBox(QStringLiteral("全选"), this);
    connect(CheckBox1, &QCheckBox::clicked, this,
            [this] { runGuarded(this, "Tfrexport", [this] { CheckBox1Click(); }); });
    Button1 = new QPushButton(QStringLiteral("导出"), this);
    Button2 = new QPushButton(QStringLiteral("关闭"), this);
    connect(Button1, &QPushButton::clicked, this,
            [this] { runGuarded(this, "Tfrexport", [this] { exportClick(); }); });
    connect(Button2, &QPushButton::clicked, this, &QWidget::close);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(Label1);
    lay->addWidget(DBGrid1, 1);
    auto *row = new QHBoxLayout;
    row->addWidget(CheckBox1);
    row->addStretch();
    row->addWidget(Button1);
    row->addWidget(Button2);
    lay->addLayout(row);
    setFixedSize(277, 446);
}

void Tfrexport::showEvent(QShowEvent *e) {
    QWidget::showEvent(e);
    // m_shown makes FormShow run on the first show only; showing the window again after hiding it
    // does not rebuild the choices.
    if (m_shown)
        return;
    m_shown = true;
    centreFrameOn(this, m_catalogue);
    runGuarded(this, "Tfrexport", [this] { FormShow(); });
}

void Tfrexport::FormShow() {
    Connection &c = m_dm.ADOCon;
    // Above the limit the choice table is not rebuilt, because rebuilding would be slow for that
    // many marked samples.
    if (markedSampleCount(c) > kExportWarnLimit) {
        // the choices of the previous export stay
        inform(this, ExcelMsg::SlowWarning);
    } else {
        rebuildExportChoices(c);
    }
    m_dm.AQexport->setSql(QStringLiteral("SELECT * from export order by intid"));
    m_dm.AQexport->open();
}

void Tfrexport::ToggleBoolCell(int row) {
    Dataset *d = m_dm.AQexport;
    if (!d->isActive() || d->isEmpty() || !d->moveTo(row))
        return;
    // Each toggle is posted at once, so the stored table always matches the grid.
    d->edit();
    d->setValue(QStringLiteral("szbj"), !d->value(QStringLiteral("szbj")).toBool());
    d->post();
}

void Tfrexport::CheckBox1Click() {
    // The flags are written through the connection, not through the dataset, so the grid needs the
    // refresh below to show them.
    setAllExportChoices(m_dm.ADOCon, CheckBox1->isChecked());
    if (m_dm.AQexport->isActive())
        m_dm.AQexport->refresh();
}

void Tfrexport::exportClick() {
    // A non-administrator gets no message; the click simply does nothing.
    if (!session().isAdministrator())
        return;
    Connection &c = m_dm.ADOCon;
    const QStringList fields = chosenExportFields(c);
    // Creates the folder so the save dialog can start inside it.
    QDir().mkpath(excelFolder());
    const QString chosen = BatchHooks::current().askSaveFile(
        this, ExcelMsg::SaveTitle, excelFolder(), QStringLiteral("book1.xlsx"), QStringLiteral("*.xlsx"));
    if (chosen.trimmed().isEmpty())
        return;
    const QString path = workbookFileName(chosen);
    // the reminder is for a workbook that is there already and may be open
    if (QFileInfo::exists(path))
        inform(this, ExcelMsg::closeFirst(path));
    // A maximum of 0 shows a busy bar until the first progress callback sets the real total; the
    // dialog appears only after 500 ms.
    QProgressDialog progress(ExcelMsg::Caption, QString(), 0, 0, this);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QString error = writeSamplesWorkbook(c, fields, path, [&progress](int done, int total) {
        progress.setMaximum(total);
        progress.setValue(done);
    });
    // The cursor and the progress dialog are reset before the error check, so a failed write also
    // leaves the normal cursor.
    QApplication::restoreOverrideCursor();
    progress.reset();
    if (!error.isEmpty()) {
        warn(this, error);
        return;
    }
    // opened only once the workbook is complete
    BatchHooks::current().openFile(path);
}

bool Tfrexport::eventFilter(QObject *o, QEvent *e) {
    if (o == DBGrid1 && e->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(e)->key() == Qt::Key_Space && DBGrid1->currentIndex().column() == 0) {
        const int row = DBGrid1->currentIndex().row();
        runGuarded(this, "Tfrexport", [this, row] { ToggleBoolCell(row); });
        // Returning true consumes the Space key, so the view does not handle it as well.
        return true;
    }
    return QWidget::eventFilter(o, e);
}

void Tfrexport::closeEvent(QCloseEvent *e) {
    if (m_catalogue)
        m_catalogue->setEnabled(true);
    m_dm.AQexport->close();
    e->accept();
    // The window deletes itself on close, so pointers to it must not be kept.
    hide();
    deleteLater();
}

} // namespace mx
