#include "exportprintui.h"

#include "admin/ui/reportlst.h"
#include "data/connection.h"
#include "data/dataset.h"
#include "data/datasetmodel.h"
#include "data/dm.h"
#include "data/lastfolder.h"
#include "export/exportprint.h"
#include "exportdetail.h"
#include "ordersheet.h"
#include "report/engine.h"
#include "report/reportfiles.h"
#include "report/ui/designer.h"
#include "report/ui/preview.h"
#include "catalogue/cataloguelist.h"
#include "shell/session.h"
#include "shell/ui/prompts.h"
#include "shell/ui/windowkit.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTableView>

namespace mx {

namespace {

QString S(const char *s) { return QString::fromUtf8(s); }

void previewNow(QWidget *parent, report::Report &r) {
    if (ExportPrintHooks::preview)
        ExportPrintHooks::preview(parent, r);
    else
        report::previewReport(r, parent);
}

std::weak_ptr<report::DataSource> &boundOptions() {
    static std::weak_ptr<report::DataSource> bound;
    return bound;
}

// 刷新 before a print of what was typed since the document was shown or stored; with nothing
// typed the print is of the document as stored, and nothing is written
void recalcBeforePrint(ExportEditor *e) {
    if (e->EditMode != QStringLiteral("F") && e->typedSinceStored())
        e->refreshClick();
}

void pointAtEditor(ExportEditor *e) {
    report::pointReportDataset(1, e->lines());
    report::pointReportDataset(2, e->header());
    const ExportKindInfo &k = exportKind(e->kind());
    const double amount = e->dm().ADOCon.scalar(S("select amount from %1 where intno = :p1").arg(k.headerTable),
                                                {{S("p1"), e->docNo()}}).toDouble();
    setAmountWords(report::RMReport1(), amount);
    // the words of this document, also for one shown read-only that no recalculation wrote
    std::shared_ptr<report::DataSource> options = optionsWithWords(e->dm().ADOCon, e->kind(), e->docNo());
    reportDatasets().bind(report::reportDatasetName(4), options);
    boundOptions() = options;
}

bool refuseNonAdministrator(ExportEditor *e) {
    if (session().isAdministrator())
        return false;
    inform(e, ExportPrintMsg::NoRight);
    return true;
}

} // namespace

void exportPrintClick(ExportEditor *e) {
    Connection &c = e->dm().ADOCon;
    if (e->kind() == ExportKind::Quotation) {
        const QStringList failed =
            copyHostPictures(localPictureFolder(), hostPictureFolder(c), quotationPictureRows(c, e->docNo()));
        for (int i = 0; i < failed.size(); ++i)
            inform(e, ExportPrintMsg::HostCopyFailed);
    }
    recalcBeforePrint(e);
    pointAtEditor(e);
    // the chooser is the editor's own dialog: above it, and never behind it after a click on it
    openReportList(e, exportKind(e->kind()).billType);
}

void orderPrintClick(ExportEditor *e) {
    recalcBeforePrint(e);
    pointAtEditor(e);
    // a missing file is said, and nothing printed before is shown instead
    if (!reportFileExists(kOrderLayout)) {
        inform(e, ExportPrintMsg::MissingLayout);
        return;
    }
    QString error;
    if (!report::loadReportFile(reportFilePath(kOrderLayout), &error)) {
        inform(e, error);
        return;
    }
    previewNow(e, report::RMReport1());
}

void designOrderLayout(ExportEditor *e, const QString &file) {
    if (refuseNonAdministrator(e))
        return;
    pointAtEditor(e);
    if (file == kCustomerSheetLayout)
        report::pointReportDataset(5, e->dm().Aqcustomer);
    else if (file == kFactorySheetLayout)
        report::pointReportDataset(5, e->dm().AQprovider);
    const QString path = writableReportFilePath(file);
    if (path.isEmpty()) {
        inform(e, ExportPrintMsg::MissingLayout);
        return;
    }
    if (ExportPrintHooks::design)
        ExportPrintHooks::design(e, path);
    else
        designReportFile(path, e);
}

void restoreOrderLayout(ExportEditor *e, const QString &file) {
    if (refuseNonAdministrator(e))
        return;
    if (!Prompts::current().confirm(e, ExportPrintMsg::Prompt, ExportPrintMsg::AskRestore))
        return;
    const RestoreResult r = restoreFactoryLayout(file);
    inform(e, r == RestoreResult::Restored ? ExportPrintMsg::Restored : ExportPrintMsg::NoFactory);
}

// The prices the editor's grid hides from this operator (the customer's or the manufacturer's view
// right): the workbook leaves them out as well.
static QStringList hiddenPrices(ExportEditor *e) {
    QStringList hidden;
    const DatasetModel *m = e->lineModel();
    for (int col = 0; col < m->columnCount(); ++col) {
        const QString f = m->fieldAt(col);
        if (e->DBGrid1->isColumnHidden(col) && (f == QLatin1String("dj") || f == QLatin1String("amount") ||
                                                f == QLatin1String("dj_j")))
            hidden << f;
    }
    return hidden;
}

void exportLinesClick(ExportEditor *e) {
    QString chosen;
    if (ExportPrintHooks::askExcelFile)
        chosen = ExportPrintHooks::askExcelFile(e);
    else
        chosen = rememberFileChoice(
            QFileDialog::getSaveFileName(e, QString(), fileDialogFolder(), S("Excel文件 (*.xlsx)")));
    const QString file = excelFileName(chosen);
    if (file.isEmpty())
        return;
    // the reminder is for a workbook that is there already and may be open
    if (QFileInfo::exists(file))
        inform(e, S("若") + file + S("已打开,请先关闭!"));
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    QString error;
    bool ok = false;
    try {
        ok = exportLinesToExcel(e->dm().ADOCon, e->kind(), e->docNo(), file, e->mayAmounts(), &error,
                                hiddenPrices(e));
    } catch (...) {
        QGuiApplication::restoreOverrideCursor();
        throw;
    }
    QGuiApplication::restoreOverrideCursor();
    // success is said once the file is there
    inform(e, ok ? ExportPrintMsg::ExcelDone : error);
}

void releasePrintOptions() {
    const QString name = report::reportDatasetName(4);
    const std::shared_ptr<report::DataSource> bound = boundOptions().lock();
    if (bound && reportDatasets().sharedSource(name) == bound)
        reportDatasets().unbind(name);
    boundOptions().reset();
}

void customerSheetClick(ExportEditor *e) { openOrderSheet(e, false); }
void factorySheetClick(ExportEditor *e) { openOrderSheet(e, true); }

} // namespace mx
