#pragma once
// Writing a prepared report to files. Each export prepares the report first when needed and
// draws one page at a time, so a long report is never held in memory as pictures.
//
// Multi-file exports (HTML, JPEG, BMP) name the pages after the chosen file: "x.html" (or
// "x.jpg") for the first page, "x_2.html" … for the others. Each returns the files written, in
// page order; empty with *error on failure.
#include <QString>
#include <QStringList>

namespace mx::report {

class Report;

// The file of page `page` (0-based) of an export to `path`; alwaysNumbered gives "x_1" as well.
QString pageFilePath(const QString &path, int page, bool alwaysNumbered = false);

bool exportPdf(Report &report, const QString &path, QString *error = nullptr);
QStringList exportJpeg(Report &report, const QString &path, double dpi = 150, int quality = 90,
                       QString *error = nullptr);
QStringList exportBmp(Report &report, const QString &path, double dpi = 150, QString *error = nullptr);
// One HTML file per page, texts placed as on the page, pictures and barcodes as JPEG files
// beside the pages, and the links "第一页", "上一页", "下一页", "最后页" on every page.
QStringList exportHtml(Report &report, const QString &path, QString *error = nullptr);
// One sheet: each text of each page in a cell, rows in page order and columns by the texts'
// left edges (edges a few millimetres apart share a column where no line has texts at both);
// a text made of one number is written as a number.
bool exportXlsx(Report &report, const QString &path, QString *error = nullptr);
// The number format a layout's format string ("0,.00", "0.", "#.##") becomes in the workbook.
QString workbookNumberFormat(const QString &format);

} // namespace mx::report
