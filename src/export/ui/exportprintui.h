#pragma once
// The print commands of the export editors: 打印 through the report-format chooser, 订货单, the
// order's layout design and restore, the Excel export of the lines, and the two order sheets.
#include <QString>
#include <functional>

class QWidget;

namespace mx {

class ExportEditor;

namespace report {
class Report;
}

// Dialogs and windows of these commands, replaceable by tests.
struct ExportPrintHooks {
    // the save dialog of the Excel export; empty for Cancel
    static inline std::function<QString(QWidget *parent)> askExcelFile;
    // the preview of 订货单 and the order sheets
    static inline std::function<void(QWidget *parent, report::Report &report)> preview;
    // the designer on a layout file (a missing file starts a blank layout under that name)
    static inline std::function<void(QWidget *parent, const QString &path)> design;
};

// 打印 of the quotation and the shipping documents.
void exportPrintClick(ExportEditor *e);
// 订货单 of the order: "plandetail.rmf" with the order's lines and header.
void orderPrintClick(ExportEditor *e);
// 设计订货单, 设计客户订单, 设计厂家定单 (the administrator's).
void designOrderLayout(ExportEditor *e, const QString &file);
// 订货单使用默认样式 … (the administrator's).
void restoreOrderLayout(ExportEditor *e, const QString &file);
// 导出…到EXCEL
void exportLinesClick(ExportEditor *e);
// 客户订单 / 厂家定单
void customerSheetClick(ExportEditor *e);
void factorySheetClick(ExportEditor *e);
// The options copy with an editor's words goes with the editor, so no later print reads it.
void releasePrintOptions();

} // namespace mx
