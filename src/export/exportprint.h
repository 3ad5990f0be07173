#pragma once
// Printing the export documents through their layout files, the Excel export of their lines and
// the figures of the customer and factory order sheets.
#include "export/exportdocs.h"
#include "report/datasource.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <memory>

namespace mx {

class Connection;
namespace report {
class Report;
}

namespace ExportPrintMsg {
inline const QString HostCopyFailed = QStringLiteral("无法从主机复制图片,可能主机图片位置不对或网络不稳定造成！");
inline const QString AskRestore = QStringLiteral("是否恢复默认报表?");
inline const QString Prompt = QStringLiteral("提示！");
inline const QString Restored = QStringLiteral("默认报表恢复完毕！ ");
inline const QString NoFactory = QStringLiteral("请检查本系统的默认报表是否存在！ ");
inline const QString MissingLayout = QStringLiteral("报表文件不存在,请先建立报表文件.");
inline const QString NoRight = QStringLiteral("该用户无权使用此功能！");
inline const QString ExcelDone = QStringLiteral("数据库到Excel的数据传输完毕!");
inline const QString EmptyLineOrder = QStringLiteral("当前行为空行,不能制作订单!");
inline const QString EmptyLineFactory = QStringLiteral("当前行为空行,不能制作定单!");
inline const QString BadPicture = QStringLiteral("必须选择BMP或JPG图片!");
} // namespace ExportPrintMsg

// The order's three layouts.
inline const QString kOrderLayout = QStringLiteral("plandetail.rmf");          // 订货单
inline const QString kCustomerSheetLayout = QStringLiteral("plandetail2.rmf"); // 客户订单
inline const QString kFactorySheetLayout = QStringLiteral("plandetail3.rmf");  // 厂家定单

// ---- pictures of a quotation's samples

struct SamplePictureRow {
    QString splbh, gsbh;
};
// Copies each missing local picture from the host folder (category subfolders are created).
// Returns the company codes whose copy failed, one per failed line, in line order.
QStringList copyHostPictures(const QString &localFolder, const QString &hostFolder,
                             const QVector<SamplePictureRow> &rows);
QVector<SamplePictureRow> quotationPictureRows(Connection &c, const QString &docNo);

// ---- Excel export of the lines

struct ExcelColumn {
    QString field;
    QString caption; // the header cell
};
// The sheet's columns in order. Without the amounts right the price and amount columns are left out.
QVector<ExcelColumn> excelColumns(ExportKind kind, bool mayAmounts);
// The chosen file name trimmed, with ".xlsx" added unless it has it (a ".xls" name becomes ".xlsx":
// the file written is a workbook of that format).
QString excelFileName(const QString &chosen);
// Writes the document's lines into a new workbook at path: a header row, then one row per line;
// numbers as numbers, texts as texts (a text starting with "=" stays a text). False with *error
// when nothing could be written.
// leftOut: columns left out besides (the prices the editor's grid hides from the operator).
bool exportLinesToExcel(Connection &c, ExportKind kind, const QString &docNo, const QString &path, bool mayAmounts,
                        QString *error = nullptr, const QStringList &leftOut = {});

// ---- the amount in English words of the quotation and order layouts ([AMOUNTWORDS]); the
// shipping documents' words are kept in the options row by their recalculation

// Empty outside what the words can say (below 0.01, from 100 million).
QString amountInWords(double amount);
void setAmountWords(report::Report &r, double amount);

// The options row as a print of one document reads it: the stored options with the amount and
// quantity words of that document (a shipping document: its net amount), whatever document the
// options row last took words from; for a shipping document also the company's bank account
// (bank name and number, an account in the document's currency first). Nothing is written.
std::shared_ptr<report::TableSource> optionsWithWords(Connection &c, ExportKind kind, const QString &docNo);
inline const QString kOptionsBankName = QStringLiteral("bankname");
inline const QString kOptionsBankAccount = QStringLiteral("bankaccno");

// ---- order sheets

struct SheetTotals {
    double amount = 0, hjss = 0, hjsl = 0, hjtj = 0, hjmz = 0, hjzz = 0;
};
// What an order sheet prints: copies of the order's header and lines (the factory sheet: one
// manufacturer's lines at factory prices). The stored order is never changed by it.
struct OrderSheetData {
    std::shared_ptr<report::TableSource> header;
    std::shared_ptr<report::TableSource> lines;
    SheetTotals totals;
    QString lastLine; // the sheet's line: the last one in print order
};
// The customer sheet: every line "order by pvid,gsbh".
OrderSheetData customerSheetData(Connection &c, const QString &docNo);
// The factory sheet of manufacturer pvid: its lines "order by pvid,gsbh" with sl = ss × sl_s (no
// dozen factor), amount = ss × sl_s × dj_j (a line without cartons keeps its amount), css = ss,
// csl = ss × sl_s; the header's totals are this manufacturer's part at factory prices.
OrderSheetData factorySheetData(Connection &c, const QString &docNo, const QString &pvid);

// The marks of one sheet line.
struct SheetMarks {
    QString mark, rmark, lmark, nmark, rpicpath, npicpath;
};
// A mark template by name; a name that matches none gives empty marks and paths.
SheetMarks markTemplate(Connection &c, const QString &name);
// What the print and 返回 store, in one transaction: the marks into the line (the factory sheet's
// note into the line's remark), the delivery date (and the customer sheet's note) into the header,
// and with toOptions the marks and paths into the options row.
struct SheetStore {
    QString docNo, lineKey;
    SheetMarks marks;
    bool factory = false;
    QString note;
    QDate outDate;
    bool toOptions = false;
    bool toHeader = true; // false: the line alone (leaving the mark box)
    // What the sheet showed (as it opened, or as it last stored): with `asShown` only what differs
    // from it is written, and only over a stored value still as shown; the options' marks only
    // when the marks changed.
    bool asShown = false;
    SheetMarks shownMarks;
    QString shownNote;
    QDate shownOutDate;
};
// Whether it was written; false (nothing written) when another PC stored something the sheet
// changed since the sheet showed it.
bool storeSheet(Connection &c, const SheetStore &s);
// A picture chosen for a mark: only ".bmp" and ".jpg" files.
bool acceptableMarkPicture(const QString &path);

} // namespace mx
