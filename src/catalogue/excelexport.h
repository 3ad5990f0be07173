#pragma once
// 导出Excel: the marked samples, in the order they were ticked, into a workbook with the columns
// chosen in the table export.
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

namespace mx {

class Connection;

namespace ExcelMsg {
inline const QString Caption = QStringLiteral("导出Excel");
inline const QString ChooseLabel = QStringLiteral("请选择要导出数据选项");
inline const QString SlowWarning =
    QStringLiteral("你选择导出记录超过200条,导出速度可能很慢,请采用多次小批量导出!");
inline const QString SaveTitle = QStringLiteral("选择导出Excel文件存放位置及文件名");
inline QString closeFirst(const QString &file) {
    return QStringLiteral("若") + file + QStringLiteral("已打开,请先关闭!");
}
} // namespace ExcelMsg

struct ExportColumn {
    QString field;
    QString caption;
};
// The exportable columns in their order, each with the caption that heads it.
const QVector<ExportColumn> &exportColumns();
// The caption of a known field (remark included); the field itself otherwise.
QString exportCaption(const QString &field);

// More marked samples than this only warn that the export may be slow.
inline constexpr int kExportWarnLimit = 200;
int markedSampleCount(Connection &c);

// Rebuilds the column chooser: one unticked row per exportable column, keys from 1.
void rebuildExportChoices(Connection &c);
// 全选 on or off.
void setAllExportChoices(Connection &c, bool chosen);
// The workbook's fields: gsbh first, then the ticked rows in their order. Only the known column
// names are taken from the table, so a stored name never reaches the statement.
QStringList chosenExportFields(Connection &c);
QString exportSql(const QStringList &fields);

// The name the workbook is saved under: trimmed, with ".xlsx" unless it ends so already (a name
// typed as "book.xls" becomes "book.xlsx").
QString workbookFileName(const QString &typed);
// The default folder: the program folder's "excel".
QString excelFolder();

// Writes the rows of the statement for the fields into the workbook at path: captions in row 1
// (height 28), one row per sample; the text columns and every text value as strings, numbers as
// numbers, never a formula; grid lines printed. Written beside the target first, so a failed
// export leaves no half-written file (and an older file of that name as it was).
// progress(done, total) is called every so many rows. Returns "" or the reason of the failure.
QString writeSamplesWorkbook(Connection &c, const QStringList &fields, const QString &path,
                             const std::function<void(int, int)> &progress = {});

} // namespace mx
